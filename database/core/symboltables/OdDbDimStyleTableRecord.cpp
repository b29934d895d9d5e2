// Dimension style records: DWG, DXF and R12 DXF filing of the dimension-variable block, the
// binding of names a DXF file gives before its blocks, the erase rule of the current style, the
// audit, the arrowhead look-up and the change count.

#include "database/core/symboltables/OdDbSymbolTableRecord.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbDxfLoader.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdAnsiString.h"

#include <atomic>

namespace {

using Impl = OdDbDimStyleTableRecordImpl;

// Marks the part of a DXF record that readDxfFields reads; a record without it ends after the base
// fields with eOk.
const OdChar kSubclass[] = u"AcDbDimStyleTableRecord";

// How the resolver binds the text style after loading.
enum class TextStyleBinding : OdUInt8 {
  // Still goes to the resolver when arrowhead names wait: resolve then leaves DIMTXSTY alone and
  // binds only the names.
  kKeep = 0,     // the file named it
  // Chosen by readDxfFields when no group 340 came.
  kStandard = 1, // the file did not: the drawing's first text style
  // Chosen by readDxfFieldsR12 for each record, as its loop takes no text style group.
  kCurrent = 2,  // R12 files: the drawing's current text style (TEXTSTYLE)
};

// DXF defaults left out from R2000 on while the filer omits defaults.
constexpr double kDefaultJogAngle = 0.7853981633974483;
// Shared by groups 371 and 372. It is negative, so lineweights have to be filed as signed values.
constexpr OdInt16 kDefaultLineWeight = -2;

// The bits of the R13/R14 flag byte, first (most significant) to last.
OdUInt8 OdDimensionInfo::*const kR14FlagBits[8] = {
    &OdDimensionInfo::m_DIMTOL, &OdDimensionInfo::m_DIMLIM, &OdDimensionInfo::m_DIMTIH,
    &OdDimensionInfo::m_DIMTOH, &OdDimensionInfo::m_DIMSE1, &OdDimensionInfo::m_DIMSE2,
    &OdDimensionInfo::m_DIMALT, &OdDimensionInfo::m_DIMTOFL};

// The 17 reals of R13/R14 files, in file order.
double OdDimensionInfo::*const kR14Reals[17] = {
    &OdDimensionInfo::m_DIMSCALE, &OdDimensionInfo::m_DIMASZ,  &OdDimensionInfo::m_DIMEXO,
    &OdDimensionInfo::m_DIMDLI,   &OdDimensionInfo::m_DIMEXE,  &OdDimensionInfo::m_DIMRND,
    &OdDimensionInfo::m_DIMDLE,   &OdDimensionInfo::m_DIMTP,   &OdDimensionInfo::m_DIMTM,
    &OdDimensionInfo::m_DIMTXT,   &OdDimensionInfo::m_DIMCEN,  &OdDimensionInfo::m_DIMTSZ,
    &OdDimensionInfo::m_DIMALTF,  &OdDimensionInfo::m_DIMLFAC, &OdDimensionInfo::m_DIMTVP,
    &OdDimensionInfo::m_DIMTFAC,  &OdDimensionInfo::m_DIMGAP};

// R2000 and later: the reals before the flags, and those after them.
double OdDimensionInfo::*const kReals2000First[9] = {
    &OdDimensionInfo::m_DIMSCALE, &OdDimensionInfo::m_DIMASZ, &OdDimensionInfo::m_DIMEXO,
    &OdDimensionInfo::m_DIMDLI,   &OdDimensionInfo::m_DIMEXE, &OdDimensionInfo::m_DIMRND,
    &OdDimensionInfo::m_DIMDLE,   &OdDimensionInfo::m_DIMTP,  &OdDimensionInfo::m_DIMTM};
// The DXF code indexes this table by group code minus 140, so its order is bound to the DXF groups
// as well as to the DWG stream. Entry 8, DIMALTRND, is group 148, which the R12 to R14 writers
// leave out.
double OdDimensionInfo::*const kReals2000Second[9] = {
    &OdDimensionInfo::m_DIMTXT,  &OdDimensionInfo::m_DIMCEN,  &OdDimensionInfo::m_DIMTSZ,
    &OdDimensionInfo::m_DIMALTF, &OdDimensionInfo::m_DIMLFAC, &OdDimensionInfo::m_DIMTVP,
    &OdDimensionInfo::m_DIMTFAC, &OdDimensionInfo::m_DIMGAP,  &OdDimensionInfo::m_DIMALTRND};
// Also the order of DXF groups 71 to 76: group 73 is entry 2, DIMTIH.
OdUInt8 OdDimensionInfo::*const kFlags2000[6] = {
    &OdDimensionInfo::m_DIMTOL, &OdDimensionInfo::m_DIMLIM, &OdDimensionInfo::m_DIMTIH,
    &OdDimensionInfo::m_DIMTOH, &OdDimensionInfo::m_DIMSE1, &OdDimensionInfo::m_DIMSE2};
// Filed in this order between the three colours and DIMSD1. DXF gives each of these its own group
// code, so only the two DWG functions for R2000 and later use the table.
OdInt16 OdDimensionInfo::*const kShorts2000[11] = {
    &OdDimensionInfo::m_DIMADEC,  &OdDimensionInfo::m_DIMDEC,   &OdDimensionInfo::m_DIMTDEC,
    &OdDimensionInfo::m_DIMALTU,  &OdDimensionInfo::m_DIMALTTD, &OdDimensionInfo::m_DIMAUNIT,
    &OdDimensionInfo::m_DIMFRAC,  &OdDimensionInfo::m_DIMLUNIT, &OdDimensionInfo::m_DIMDSEP,
    &OdDimensionInfo::m_DIMTMOVE, &OdDimensionInfo::m_DIMJUST};
// Bytes in memory that R2000 and later DWG files hold as 16-bit values, hence the cast on reading.
OdUInt8 OdDimensionInfo::*const kBytes2000[4] = {
    &OdDimensionInfo::m_DIMTOLJ, &OdDimensionInfo::m_DIMTZIN, &OdDimensionInfo::m_DIMALTZ,
    &OdDimensionInfo::m_DIMALTTZ};
// Entry i is DXF group 5 + i when given by name and group 342 + i when given by id; DWG files keep
// the same order.
OdDbObjectId OdDimensionInfo::*const kArrowIds[3] = {
    &OdDimensionInfo::m_DIMBLK, &OdDimensionInfo::m_DIMBLK1, &OdDimensionInfo::m_DIMBLK2};

Impl* implOf(const OdDbDimStyleTableRecord* record) {
  return Impl::getImpl(record);
}

// Keeps flags at 0 or 1, so that a DXF value such as 5 comes in as 1.
OdUInt8 flagOf(bool value) {
  return value ? 1 : 0;
}

// --- references ---

// The name of the block record of the id; empty for a null id or another kind of object.
OdString blockName(const OdDbObjectId& id) {
  if (id.isNull())
    return OdString();
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(id.openObjectOrNull(OdDb::kForRead, true).get());
  return block.isNull() ? OdString() : block->getName();
}

// A record that is not yet in a drawing has no database of its own; the filer's then serves for
// look-ups and text conversion.
OdDbDatabase* databaseOf(const Impl* impl, const OdDbFiler* filer) {
  return impl->database() ? impl->database() : filer->database();
}

// The text style and the arrowheads a DXF file names before the drawing can bind them.
class DimStyleDxfLoadResolver : public DxfLoadResolver {
public:
  // Finishes a style once the drawing can answer: first the text style by the binding, then the
  // arrowheads by name, where a block that does not exist yet may be created.
  void resolve() override {
    // The style may have been erased since it was read, or have no id; it is then skipped rather
    // than opened, which would throw.
    if (m_styleId.isNull() || m_styleId.isErased())
      return;
    const OdDbObjectPtr object = m_styleId.openObjectOrThrow(OdDb::kForWrite);
    const OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::castChecked(object.get());
    OdDbDatabase* database = style->database();
    // A reference into the open record: the assignments below change the style itself, which is
    // why it was opened for write.
    OdDimensionInfo& block = implOf(style.get())->m_dimInfo;
    if (m_binding == TextStyleBinding::kStandard)
      block.m_DIMTXSTY = database->getTextStyleStandardId();
    else if (m_binding == TextStyleBinding::kCurrent)
      block.m_DIMTXSTY = database->getTEXTSTYLE();
    // An empty name leaves the arrowhead as the read left it, so an id given by groups 342 to 344
    // stays.
    for (int i = 0; i < 3; ++i) {
      if (!m_arrowNames[i].isEmpty())
        block.*kArrowIds[i] = oddbFindOrCreateArrowBlock(m_arrowNames[i], database);
    }
  }

  // Kept as an id, so that resolve opens the record itself, for write, at the time it runs.
  OdDbObjectId m_styleId;
  TextStyleBinding m_binding = TextStyleBinding::kKeep;
  // Same order as kArrowIds: DIMBLK, DIMBLK1, DIMBLK2.
  OdString m_arrowNames[3];
};

void addResolver(OdDbDxfFiler* filer, const OdDbObjectId& styleId, TextStyleBinding binding,
                 const OdString (&names)[3]) {
  // The loader is found as the filer's controller. A filer driven by something else queues
  // nothing, and the style keeps the references it has.
  const OdDbDxfLoaderPtr loader = OdDbDxfLoader::cast(filer->controller());
  if (loader.isNull())
    return;
  OdSmartPtr<DimStyleDxfLoadResolver> resolver =
      OdRxObjectImpl<DimStyleDxfLoadResolver>::createObject();
  resolver->m_styleId = styleId;
  resolver->m_binding = binding;
  // Copied, because the caller's array is local to its read and is gone when the loader calls
  // resolve.
  for (int i = 0; i < 3; ++i)
    resolver->m_arrowNames[i] = names[i];
  loader->addLoadResolver(resolver.get());
}

// --- values in files ---

// DIMPOST and DIMAPOST as files before AC1021 hold them.
OdString filedPostText(const OdString& text, const Impl* impl, const OdDbFiler* filer) {
  // From AC1021 on the text is filed as it stands. Older files get the narrow form, converted with
  // the help of the database and the dimension text style; an empty text needs neither.
  if (filer->dwgVersion() >= OdDb::kAC1021 || text.isEmpty())
    return text;
  return OdString(
      oddbConvertToNarrowText(text, databaseOf(impl, filer), impl->m_dimInfo.m_DIMTXSTY));
}

// An R13/R14 colour index: negative reads as by block, beyond 257 as by layer.
OdCmColor colorOfR14Index(OdInt16 index, OdDbFiler* filer, const OdDbObject* record) {
  // Raised to 0 before the cast below, which would turn -1 into 65535.
  if (index < 0)
    index = 0;
  oddbCheckColorIndex(index, filer, record);
  OdCmColor color;
  color.setColorIndex(static_cast<OdUInt16>(index));
  return color;
}

// A DXF colour index after the range check.
OdCmColor colorOfDxfIndex(OdDbDxfFiler* filer, const OdDbObject* record) {
  OdInt16 index = filer->readInt16();
  oddbCheckColorIndex(index, filer, record);
  OdCmColor color;
  color.setColorIndex(static_cast<OdUInt16>(index));
  return color;
}

// Reads the R13/R14 layout. The stream carries no tags, so each read must match writeR14Fields in
// order and width; one field too many or too few shifts all that follow.
void readR14Fields(OdDimensionInfo& b, OdDbDwgFiler* filer, OdDbDatabase* database,
                   const OdDbObject* record) {
  // Eight flags share this byte, the first table entry in the top bit: 0xA0 sets entries 0 and 2,
  // DIMTOL and DIMTIH, and clears the other six.
  const OdUInt8 flags = filer->readUInt8();
  for (int bit = 0; bit < 8; ++bit)
    b.*kR14FlagBits[bit] = (flags >> (7 - bit)) & 1;
  b.m_DIMSAH = flagOf(filer->readBool());
  b.m_DIMTIX = flagOf(filer->readBool());
  b.m_DIMSOXD = flagOf(filer->readBool());
  b.m_DIMALTD = filer->readUInt8();
  b.m_DIMZIN = filer->readUInt8();
  b.m_DIMSD1 = flagOf(filer->readBool());
  b.m_DIMSD2 = flagOf(filer->readBool());
  b.m_DIMTOLJ = filer->readUInt8();
  b.m_DIMJUST = filer->readUInt8();
  // These releases file one DIMFIT value; setDimfit takes it into the block's own fields and
  // dimfit composes it again for writing. DIMUNIT below is handled the same way.
  b.setDimfit(filer->readUInt8());
  b.m_DIMUPT = flagOf(filer->readBool());
  b.m_DIMTZIN = filer->readUInt8();
  b.m_DIMALTZ = filer->readUInt8();
  b.m_DIMALTTZ = filer->readUInt8();
  b.m_DIMTAD = filer->readUInt8();
  b.setDimunit(filer->readInt16());
  // The list is in file order, which differs from kShorts2000: there DIMADEC comes first and
  // DIMAUNIT sixth.
  for (OdInt16 OdDimensionInfo::*value :
       {&OdDimensionInfo::m_DIMAUNIT, &OdDimensionInfo::m_DIMDEC, &OdDimensionInfo::m_DIMTDEC,
        &OdDimensionInfo::m_DIMALTU, &OdDimensionInfo::m_DIMALTTD})
    b.*value = filer->readInt16();
  for (double OdDimensionInfo::*value : kR14Reals)
    b.*value = filer->readDouble();
  b.m_DIMPOST = filer->readString();
  b.m_DIMAPOST = filer->readString();
  // These files give arrowheads by block name. The look-up may create a missing block, so reading
  // a style can add to the block table; an empty name becomes the null id.
  for (OdDbObjectId OdDimensionInfo::*arrow : kArrowIds) {
    const OdString name = filer->readString();
    b.*arrow = name.isEmpty() ? OdDbObjectId() : oddbFindOrCreateArrowBlock(name, database);
  }
  b.m_DIMCLRD = colorOfR14Index(filer->readInt16(), filer, record);
  b.m_DIMCLRE = colorOfR14Index(filer->readInt16(), filer, record);
  b.m_DIMCLRT = colorOfR14Index(filer->readInt16(), filer, record);
}

// The mirror of readR14Fields. Fields held wider in memory, such as DIMALTD, DIMJUST and DIMTAD,
// are cut to the single byte this layout gives them.
void writeR14Fields(const OdDimensionInfo& b, const Impl* impl, OdDbDwgFiler* filer) {
  OdUInt8 flags = 0;
  for (int bit = 0; bit < 8; ++bit) {
    // With only DIMTOL and DIMTOFL set this gives 0x80 | 0x01 = 0x81, which the reader's shift by
    // 7 - bit takes apart again.
    if (b.*kR14FlagBits[bit])
      flags |= static_cast<OdUInt8>(0x80 >> bit);
  }
  filer->writeUInt8(flags);
  filer->writeBool(b.m_DIMSAH != 0);
  filer->writeBool(b.m_DIMTIX != 0);
  filer->writeBool(b.m_DIMSOXD != 0);
  filer->writeUInt8(static_cast<OdUInt8>(b.m_DIMALTD));
  filer->writeUInt8(b.m_DIMZIN);
  filer->writeBool(b.m_DIMSD1 != 0);
  filer->writeBool(b.m_DIMSD2 != 0);
  filer->writeUInt8(b.m_DIMTOLJ);
  filer->writeUInt8(static_cast<OdUInt8>(b.m_DIMJUST));
  filer->writeUInt8(static_cast<OdUInt8>(b.dimfit()));
  filer->writeBool(b.m_DIMUPT != 0);
  filer->writeUInt8(b.m_DIMTZIN);
  filer->writeUInt8(b.m_DIMALTZ);
  filer->writeUInt8(b.m_DIMALTTZ);
  filer->writeUInt8(static_cast<OdUInt8>(b.m_DIMTAD));
  filer->writeInt16(static_cast<OdInt16>(b.dimunit()));
  for (OdInt16 value : {b.m_DIMAUNIT, b.m_DIMDEC, b.m_DIMTDEC, b.m_DIMALTU, b.m_DIMALTTD})
    filer->writeInt16(value);
  for (double OdDimensionInfo::*value : kR14Reals)
    filer->writeDouble(b.*value);
  filer->writeString(filedPostText(b.m_DIMPOST, impl, filer));
  filer->writeString(filedPostText(b.m_DIMAPOST, impl, filer));
  // A null id goes out as an empty name, which readR14Fields turns back into a null id.
  for (OdDbObjectId OdDimensionInfo::*arrow : kArrowIds)
    filer->writeString(blockName(b.*arrow));
  // This layout has room for the colour index alone; from R2000 on the colour object files itself.
  for (const OdCmColor* color : {&b.m_DIMCLRD, &b.m_DIMCLRE, &b.m_DIMCLRT})
    filer->writeInt16(static_cast<OdInt16>(color->colorIndex()));
}

// Reads the layout from R2000 on. Later releases put their additions in the middle of the stream,
// so the version tests must be the same, and stand at the same places, as in write2000Fields.
// AC1021 meets the first test but not the second.
void read2000Fields(OdDimensionInfo& b, OdDbDwgFiler* filer) {
  const OdDb::DwgVersion version = filer->dwgVersion();
  const bool from2007 = version > OdDb::kAC1018b;
  const bool from2010 = version > OdDb::kAC1021;
  b.m_DIMPOST = filer->readString();
  b.m_DIMAPOST = filer->readString();
  for (double OdDimensionInfo::*value : kReals2000First)
    b.*value = filer->readDouble();
  // These four come between the two runs of reals, not at the end; an older file goes straight on
  // to the flags.
  if (from2007) {
    b.m_DIMFXL = filer->readDouble();
    b.m_DIMJOGANG = filer->readDouble();
    b.m_DIMTFILL = filer->readInt16();
    b.m_DIMTFILLCLR.dwgInColor(filer);
  }
  for (OdUInt8 OdDimensionInfo::*flag : kFlags2000)
    b.*flag = flagOf(filer->readBool());
  // DIMTAD and DIMZIN take 16 bits here, though the R13/R14 layout gives them one byte each.
  b.m_DIMTAD = filer->readInt16();
  b.m_DIMZIN = static_cast<OdUInt8>(filer->readInt16());
  b.m_DIMAZIN = filer->readInt16();
  if (from2007)
    b.m_DIMARCSYM = filer->readInt16();
  for (double OdDimensionInfo::*value : kReals2000Second)
    b.*value = filer->readDouble();
  b.m_DIMALT = flagOf(filer->readBool());
  b.m_DIMALTD = filer->readInt16();
  b.m_DIMTOFL = flagOf(filer->readBool());
  b.m_DIMSAH = flagOf(filer->readBool());
  b.m_DIMTIX = flagOf(filer->readBool());
  b.m_DIMSOXD = flagOf(filer->readBool());
  b.m_DIMCLRD.dwgInColor(filer);
  b.m_DIMCLRE.dwgInColor(filer);
  b.m_DIMCLRT.dwgInColor(filer);
  for (OdInt16 OdDimensionInfo::*value : kShorts2000)
    b.*value = filer->readInt16();
  b.m_DIMSD1 = flagOf(filer->readBool());
  b.m_DIMSD2 = flagOf(filer->readBool());
  for (OdUInt8 OdDimensionInfo::*value : kBytes2000)
    b.*value = static_cast<OdUInt8>(filer->readInt16());
  b.m_DIMUPT = flagOf(filer->readBool());
  // Together with DIMTMOVE, read with kShorts2000, this takes the place of the single DIMFIT value
  // of R13/R14 files.
  b.m_DIMATFIT = filer->readInt16();
  if (from2007)
    b.m_DIMFXLON = flagOf(filer->readBool());
  if (from2010) {
    b.m_DIMTXTDIRECTION = flagOf(filer->readBool());
    b.m_DIMALTMZF = filer->readDouble();
    b.m_DIMALTMZS = filer->readString();
    b.m_DIMMZF = filer->readDouble();
    b.m_DIMMZS = filer->readString();
  }
  // Lineweights travel as 16 bits, sign-extended back.
  b.m_DIMLWD = filer->readInt16();
  // The lineweights end the value block; the references follow in readDwgFields.
  b.m_DIMLWE = filer->readInt16();
}

// Writes what read2000Fields reads, field for field. A field added to one of the two needs its
// twin in the other, under the same version test.
void write2000Fields(const OdDimensionInfo& b, const Impl* impl, OdDbDwgFiler* filer) {
  const OdDb::DwgVersion version = filer->dwgVersion();
  const bool from2007 = version > OdDb::kAC1018b;
  const bool from2010 = version > OdDb::kAC1021;
  // Of the versions that come here, only those before AC1021 have the two texts converted.
  filer->writeString(filedPostText(b.m_DIMPOST, impl, filer));
  filer->writeString(filedPostText(b.m_DIMAPOST, impl, filer));
  for (double OdDimensionInfo::*value : kReals2000First)
    filer->writeDouble(b.*value);
  if (from2007) {
    filer->writeDouble(b.m_DIMFXL);
    filer->writeDouble(b.m_DIMJOGANG);
    filer->writeInt16(b.m_DIMTFILL);
    b.m_DIMTFILLCLR.dwgOutColor(filer);
  }
  for (OdUInt8 OdDimensionInfo::*flag : kFlags2000)
    filer->writeBool(b.*flag != 0);
  filer->writeInt16(b.m_DIMTAD);
  filer->writeInt16(b.m_DIMZIN);
  filer->writeInt16(b.m_DIMAZIN);
  if (from2007)
    filer->writeInt16(b.m_DIMARCSYM);
  for (double OdDimensionInfo::*value : kReals2000Second)
    filer->writeDouble(b.*value);
  filer->writeBool(b.m_DIMALT != 0);
  filer->writeInt16(b.m_DIMALTD);
  filer->writeBool(b.m_DIMTOFL != 0);
  filer->writeBool(b.m_DIMSAH != 0);
  filer->writeBool(b.m_DIMTIX != 0);
  filer->writeBool(b.m_DIMSOXD != 0);
  b.m_DIMCLRD.dwgOutColor(filer);
  b.m_DIMCLRE.dwgOutColor(filer);
  b.m_DIMCLRT.dwgOutColor(filer);
  for (OdInt16 OdDimensionInfo::*value : kShorts2000)
    filer->writeInt16(b.*value);
  filer->writeBool(b.m_DIMSD1 != 0);
  filer->writeBool(b.m_DIMSD2 != 0);
  for (OdUInt8 OdDimensionInfo::*value : kBytes2000)
    filer->writeInt16(b.*value);
  filer->writeBool(b.m_DIMUPT != 0);
  filer->writeInt16(b.m_DIMATFIT);
  if (from2007)
    filer->writeBool(b.m_DIMFXLON != 0);
  if (from2010) {
    filer->writeBool(b.m_DIMTXTDIRECTION != 0);
    filer->writeDouble(b.m_DIMALTMZF);
    // Filed without filedPostText: this branch runs only above AC1021, where that function would
    // return the text unchanged.
    filer->writeString(b.m_DIMALTMZS);
    filer->writeDouble(b.m_DIMMZF);
    filer->writeString(b.m_DIMMZS);
  }
  // Narrowed to 16 bits with its sign, so -2 comes back as -2.
  filer->writeInt16(static_cast<OdInt16>(b.m_DIMLWD));
  filer->writeInt16(static_cast<OdInt16>(b.m_DIMLWE));
}

// --- DXF groups ---

// The groups every release writes alike: 40-48, 140-147, 71-78, 170-175, 176-178, each always.
void writeOldDxfValues(const OdDimensionInfo& b, OdDbDxfFiler* filer) {
  // The DWG tables give the group codes too: entry 3, DIMDLI, is group 43.
  for (int i = 0; i < 9; ++i)
    filer->writeDouble(40 + i, b.*kReals2000First[i]);
  // Stops at 147, one entry short of the table: 148, DIMALTRND, is not written for these releases,
  // and the R12 reader passes over it as well.
  for (int i = 0; i < 8; ++i)
    filer->writeDouble(140 + i, b.*kReals2000Second[i]);
  for (int i = 0; i < 6; ++i)
    filer->writeInt16(71 + i, b.*kFlags2000[i]);
  filer->writeInt16(77, b.m_DIMTAD);
  filer->writeInt16(78, b.m_DIMZIN);
  filer->writeInt16(170, b.m_DIMALT);
  filer->writeInt16(171, b.m_DIMALTD);
  filer->writeInt16(172, b.m_DIMTOFL);
  filer->writeInt16(173, b.m_DIMSAH);
  filer->writeInt16(174, b.m_DIMTIX);
  filer->writeInt16(175, b.m_DIMSOXD);
  filer->writeInt16(176, static_cast<OdInt16>(b.m_DIMCLRD.colorIndex()));
  filer->writeInt16(177, static_cast<OdInt16>(b.m_DIMCLRE.colorIndex()));
  filer->writeInt16(178, static_cast<OdInt16>(b.m_DIMCLRT.colorIndex()));
}

void writeDxfPostTexts(const OdDimensionInfo& b, const Impl* impl, OdDbDxfFiler* filer,
                       bool omitEmpty) {
  // An empty text is left out only if the caller allows it and the filer does not ask for default
  // values. The R12 to R14 writers pass false and so file both groups even when they are empty.
  const bool omit = omitEmpty && !filer->includesDefaultValues();
  if (!(omit && b.m_DIMPOST.isEmpty()))
    filer->writeString(3, filedPostText(b.m_DIMPOST, impl, filer));
  if (!(omit && b.m_DIMAPOST.isEmpty()))
    filer->writeString(4, filedPostText(b.m_DIMAPOST, impl, filer));
}

void writeDxfArrowNames(const OdDimensionInfo& b, OdDbDxfFiler* filer) {
  // These groups carry names, not ids, so a reader may have to hold them back until the block
  // table exists.
  for (int i = 0; i < 3; ++i)
    filer->writeString(5 + i, oddbArrowBlockDxfName(b.*kArrowIds[i]));
}

void writeIdUnlessNull(OdDbDxfFiler* filer, int groupCode, const OdDbObjectId& id) {
  // A filer that includes default values gets the null id as well; otherwise a missing group
  // stands for it.
  if (!id.isNull() || filer->includesDefaultValues())
    filer->writeObjectId(groupCode, id);
}

// The groups of R2000 and later.
void writeNewDxfFields(const OdDimensionInfo& b, const Impl* impl, OdDbDxfFiler* filer) {
  // A bag filer gets groups that a file does not: the arrowhead names (5 to 7), colours even when
  // they are by block, and the composed DIMUNIT (270).
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  const bool from2007 = filer->dwgVersion() > OdDb::kAC1018b;
  writeDxfPostTexts(b, impl, filer, true);
  if (bag)
    writeDxfArrowNames(b, filer);
  constexpr double kFirstDefaults[9] = {1.0, 0.18, 0.0625, 0.38, 0.18, 0.0, 0.0, 0.0, 0.0};
  // Each default stands at the index of its field: kFirstDefaults[3], 0.38, belongs to group 43,
  // DIMDLI.
  for (int i = 0; i < 9; ++i)
    filer->writeDoubleUnlessDefault(40 + i, b.*kReals2000First[i], kFirstDefaults[i]);
  if (from2007) {
    filer->writeDoubleUnlessDefault(49, b.m_DIMFXL, 1.0);
    filer->writeDoubleUnlessDefault(50, b.m_DIMJOGANG, kDefaultJogAngle);
    // The fill colour has to follow directly: readDxfFields takes a 70 as the fill colour only
    // when it is the very next item after 69, and as the record's flags anywhere else. With
    // DIMTFILL 0 no colour is written.
    filer->writeInt16UnlessDefault(69, b.m_DIMTFILL, 0);
    // The fill colour in full: its index (70) and, for a colour by colour, 428 and 438.
    if (b.m_DIMTFILL != 0)
      b.m_DIMTFILLCLR.dxfOutColor(filer, 8);
    filer->writeInt32UnlessDefault(90, b.m_DIMARCSYM, 0);
    filer->writeBoolUnlessDefault(290, b.m_DIMFXLON != 0, false);
  }
  // DIMTIH and DIMTOH, groups 73 and 74, are on by default, so for them it is the value 0 that
  // differs and must be filed.
  constexpr OdInt16 kFlagDefaults[6] = {0, 0, 1, 1, 0, 0};
  for (int i = 0; i < 6; ++i)
    filer->writeInt16UnlessDefault(71 + i, b.*kFlags2000[i], kFlagDefaults[i]);
  filer->writeInt16UnlessDefault(77, b.m_DIMTAD, 0);
  filer->writeInt16UnlessDefault(78, b.m_DIMZIN, 0);
  filer->writeInt16UnlessDefault(79, b.m_DIMAZIN, 0);
  constexpr double kSecondDefaults[9] = {0.18, 0.09, 0.0, 25.4, 1.0, 0.0, 1.0, 0.09, 0.0};
  // Goes on to 148, DIMALTRND, one group further than writeOldDxfValues. The default 25.4 at index
  // 3 belongs to group 143, DIMALTF.
  for (int i = 0; i < 9; ++i)
    filer->writeDoubleUnlessDefault(140 + i, b.*kReals2000Second[i], kSecondDefaults[i]);
  filer->writeInt16UnlessDefault(170, b.m_DIMALT, 0);
  filer->writeInt16UnlessDefault(171, b.m_DIMALTD, 2);
  filer->writeInt16UnlessDefault(172, b.m_DIMTOFL, 0);
  filer->writeInt16UnlessDefault(173, b.m_DIMSAH, 0);
  filer->writeInt16UnlessDefault(174, b.m_DIMTIX, 0);
  filer->writeInt16UnlessDefault(175, b.m_DIMSOXD, 0);
  int code = 176;
  for (const OdCmColor* color : {&b.m_DIMCLRD, &b.m_DIMCLRE, &b.m_DIMCLRT}) {
    // By block counts as the default of all three colours and is left out of a file, whether or
    // not the filer includes default values.
    if (!color->isByBlock() || bag)
      filer->writeInt16(code, static_cast<OdInt16>(color->colorIndex()));
    // Moves on even when a colour was left out; otherwise DIMCLRE would go out as 176 after a
    // by-block DIMCLRD.
    ++code;
  }
  filer->writeInt16UnlessDefault(179, b.m_DIMADEC, 0);
  if (bag)
    filer->writeInt16(270, static_cast<OdInt16>(b.dimunit()));
  filer->writeInt16UnlessDefault(271, b.m_DIMDEC, 4);
  filer->writeInt16UnlessDefault(272, b.m_DIMTDEC, 4);
  filer->writeInt16UnlessDefault(273, b.m_DIMALTU, 2);
  filer->writeInt16UnlessDefault(274, b.m_DIMALTTD, 2);
  filer->writeInt16UnlessDefault(275, b.m_DIMAUNIT, 0);
  filer->writeInt16UnlessDefault(276, b.m_DIMFRAC, 0);
  filer->writeInt16UnlessDefault(277, b.m_DIMLUNIT, 2);
  filer->writeInt16UnlessDefault(278, b.m_DIMDSEP, 46);
  filer->writeInt16UnlessDefault(279, b.m_DIMTMOVE, 0);
  // Groups 280 to 289 travel as 8-bit values, so fields held wider, such as DIMJUST and DIMATFIT,
  // are narrowed here.
  filer->writeInt8UnlessDefault(280, static_cast<OdInt8>(b.m_DIMJUST), 0);
  filer->writeInt8UnlessDefault(281, static_cast<OdInt8>(b.m_DIMSD1), 0);
  filer->writeInt8UnlessDefault(282, static_cast<OdInt8>(b.m_DIMSD2), 0);
  filer->writeInt8UnlessDefault(283, static_cast<OdInt8>(b.m_DIMTOLJ), 1);
  filer->writeInt8UnlessDefault(284, static_cast<OdInt8>(b.m_DIMTZIN), 0);
  filer->writeInt8UnlessDefault(285, static_cast<OdInt8>(b.m_DIMALTZ), 0);
  filer->writeInt8UnlessDefault(286, static_cast<OdInt8>(b.m_DIMALTTZ), 0);
  filer->writeInt8UnlessDefault(288, static_cast<OdInt8>(b.m_DIMUPT), 0);
  // 289 and 279 carry what R13 and R14 put into group 287, which is therefore not written for
  // these releases.
  filer->writeInt8UnlessDefault(289, static_cast<OdInt8>(b.m_DIMATFIT), 3);
  // Written even when null: if the group were missing, readDxfFields would have the drawing's
  // first text style bound in its place.
  filer->writeObjectId(340, b.m_DIMTXSTY);
  writeIdUnlessNull(filer, 341, b.m_DIMLDRBLK);
  // Files of these releases refer to arrowheads by id, in groups 342 to 344; the names in 5 to 7
  // are kept for the bag filer.
  for (int i = 0; i < 3; ++i)
    writeIdUnlessNull(filer, 342 + i, b.*kArrowIds[i]);
  filer->writeInt16UnlessDefault(371, static_cast<OdInt16>(b.m_DIMLWD), kDefaultLineWeight);
  filer->writeInt16UnlessDefault(372, static_cast<OdInt16>(b.m_DIMLWE), kDefaultLineWeight);
  if (from2007) {
    writeIdUnlessNull(filer, 345, b.m_DIMLTYPE);
    writeIdUnlessNull(filer, 346, b.m_DIMLTEX1);
    writeIdUnlessNull(filer, 347, b.m_DIMLTEX2);
  }
}

// The groups of R13 and R14: every group, DIMFIT and DIMUNIT composed.
void writeR14DxfFields(const OdDimensionInfo& b, const Impl* impl, OdDbDxfFiler* filer) {
  writeDxfPostTexts(b, impl, filer, false);
  writeDxfArrowNames(b, filer);
  writeOldDxfValues(b, filer);
  // Of the groups listed in this function only 179 and 287 may be left out at their default; the
  // rest go out whatever their value.
  filer->writeInt16UnlessDefault(179, b.m_DIMADEC, 0);
  // Composed by dimunit from the block's unit fields; setDimunit takes the value apart again on
  // reading.
  filer->writeInt16(270, static_cast<OdInt16>(b.dimunit()));
  filer->writeInt16(271, b.m_DIMDEC);
  filer->writeInt16(272, b.m_DIMTDEC);
  filer->writeInt16(273, b.m_DIMALTU);
  filer->writeInt16(274, b.m_DIMALTTD);
  filer->writeObjectId(340, b.m_DIMTXSTY);
  filer->writeInt16(275, b.m_DIMAUNIT);
  filer->writeInt8(280, static_cast<OdInt8>(b.m_DIMJUST));
  filer->writeInt8(281, static_cast<OdInt8>(b.m_DIMSD1));
  filer->writeInt8(282, static_cast<OdInt8>(b.m_DIMSD2));
  filer->writeInt8(283, static_cast<OdInt8>(b.m_DIMTOLJ));
  filer->writeInt8(284, static_cast<OdInt8>(b.m_DIMTZIN));
  filer->writeInt8(285, static_cast<OdInt8>(b.m_DIMALTZ));
  filer->writeInt8(286, static_cast<OdInt8>(b.m_DIMALTTZ));
  filer->writeInt8UnlessDefault(287, static_cast<OdInt8>(b.dimfit()), 0);
  filer->writeInt8(288, static_cast<OdInt8>(b.m_DIMUPT));
}

// One group of the values every release reads alike (40-48, 71-78, 140-148, 170-178); false for
// any other code.
bool readCommonDxfGroup(OdDimensionInfo& b, int code, OdDbDxfFiler* filer,
                        const OdDbObject* record) {
  // The code becomes a table index: 142 is kReals2000Second[2], DIMTSZ. The ranges must not run
  // past the tables, which have 9, 6 and 9 entries here.
  if (code >= 40 && code <= 48) {
    b.*kReals2000First[code - 40] = filer->readDouble();
  } else if (code >= 71 && code <= 76) {
    b.*kFlags2000[code - 71] = flagOf(filer->readInt16() != 0);
  } else if (code >= 140 && code <= 148) {
    b.*kReals2000Second[code - 140] = filer->readDouble();
  } else {
    switch (code) {
    case 77:
      b.m_DIMTAD = filer->readInt16();
      break;
    case 78:
      b.m_DIMZIN = static_cast<OdUInt8>(filer->readInt16());
      break;
    case 170:
      b.m_DIMALT = flagOf(filer->readInt16() != 0);
      break;
    case 171:
      b.m_DIMALTD = filer->readInt16();
      break;
    case 172:
      b.m_DIMTOFL = flagOf(filer->readInt16() != 0);
      break;
    case 173:
      b.m_DIMSAH = flagOf(filer->readInt16() != 0);
      break;
    case 174:
      b.m_DIMTIX = flagOf(filer->readInt16() != 0);
      break;
    case 175:
      b.m_DIMSOXD = flagOf(filer->readInt16() != 0);
      break;
    case 176:
      b.m_DIMCLRD = colorOfDxfIndex(filer, record);
      break;
    case 177:
      b.m_DIMCLRE = colorOfDxfIndex(filer, record);
      break;
    case 178:
      b.m_DIMCLRT = colorOfDxfIndex(filer, record);
      break;
    default:
      // No value has been read at this point, so the caller's own switch can still take it.
      return false;
    }
  }
  return true;
}

} // namespace

// --- the implementation ---

void OdDbDimStyleTableRecordImpl::setModified(bool modified) {
  OdDbSymbolTableRecordImpl::setModified(modified);
  // Clearing the modified state also ends the count of variable changes, so oddbIsChangedDimStyle
  // then answers for what happens from here on. Setting the state to true leaves the count alone.
  if (!modified)
    m_dimVarsChanged = 0;
}

namespace {

// Borrowed, not owned: nothing here deletes the object, so whoever sets it must keep it alive
// while drawings may be loaded or saved. Null, the start value, means that the base steps are all
// there is.
std::atomic<const OdDbDimStyleConversion*> s_conversion{nullptr};

} // namespace

// Replaces the earlier conversion for all drawings at once, as the pointer is shared by the whole
// process; null switches the conversion off.
void oddbSetDimStyleConversion(const OdDbDimStyleConversion* conversion) {
  s_conversion.store(conversion);
}

void OdDbDimStyleTableRecordImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                                   OdDb::DwgVersion version) {
  OdDbSymbolTableRecordImpl::decomposeForSave(object, format, version);
  // Loaded once into a local, so that another thread setting null cannot come between the test and
  // the call.
  if (const OdDbDimStyleConversion* conversion = s_conversion.load())
    conversion->decomposeForSave(object, format, version);
}

void OdDbDimStyleTableRecordImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                                 OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  // The base step comes before the conversion, as on saving. The audit info goes to the base
  // alone.
  OdDbSymbolTableRecordImpl::composeForLoad(object, format, version, auditInfo);
  if (const OdDbDimStyleConversion* conversion = s_conversion.load())
    conversion->composeForLoad(object, format, version);
}

namespace {

// Handles are looked up in the record's own drawing. A record outside a drawing gets the null id,
// and the setters below store that over the old reference.
OdDbObjectId idOfHandle(const Impl* impl, OdUInt64 handle) {
  OdDbDatabase* database = impl->database();
  return database ? database->getObjectIdByHandle(OdDbHandle(handle), false) : OdDbObjectId();
}

} // namespace

void OdDbDimStyleTableRecordImpl::setDimblkFromHandle(OdUInt64 handle) {
  m_dimInfo.m_DIMBLK = idOfHandle(this, handle);
}

void OdDbDimStyleTableRecordImpl::setDimldrblkFromHandle(OdUInt64 handle) {
  m_dimInfo.m_DIMLDRBLK = idOfHandle(this, handle);
}

void OdDbDimStyleTableRecordImpl::setDimblk1FromHandle(OdUInt64 handle) {
  m_dimInfo.m_DIMBLK1 = idOfHandle(this, handle);
}

void OdDbDimStyleTableRecordImpl::setDimblk2FromHandle(OdUInt64 handle) {
  m_dimInfo.m_DIMBLK2 = idOfHandle(this, handle);
}

void OdDbDimStyleTableRecordImpl::auditRecord(OdDbDimStyleTableRecord* record,
                                              OdAuditInfo* auditInfo) {
  OdDbDatabase* owningDatabase = database();
  // In fix mode the object audit has opened the record for write.
  m_dimInfo.audit(auditInfo, owningDatabase, record);
  // Only an exact zero is an error here; a negative factor passes.
  if (m_dimInfo.m_DIMLFAC != 0.0)
    return;
  OdDbAuditReport report(record, auditInfo, owningDatabase);
  report.error(OdString(u"Dimlfac"), report.text(eNot0), report.text(eSetTo, 1.0));
  // Without fixing, the error is reported and the value stays. The record is opened for repair
  // before the field changes.
  if (report.fix()) {
    oddbOpenForRepair(record);
    m_dimInfo.m_DIMLFAC = 1.0;
  }
}

// --- the record ---

OdDbObjectId OdDbDimStyleTableRecord::arrowBlockId(int arrowIndex) const {
  const OdDimensionInfo& b = static_cast<const Impl*>(requireOpenForRead())->m_dimInfo;
  // With DIMSAH on, index 0 gives DIMBLK1 and index 1 gives DIMBLK2. If that one is null, if the
  // index is another, or if DIMSAH is off, the answer is DIMBLK, which may itself be null.
  if (b.m_DIMSAH) {
    if (arrowIndex == 0 && !b.m_DIMBLK1.isNull())
      return b.m_DIMBLK1;
    if (arrowIndex == 1 && !b.m_DIMBLK2.isNull())
      return b.m_DIMBLK2;
  }
  return b.m_DIMBLK;
}

OdResult OdDbDimStyleTableRecord::handleErase(bool erasing) {
  if (erasing) {
    OdDbDatabase* database = implOf(this)->database();
    // The style that DIMSTYLE refers to has to stay, or the drawing would be left without its
    // current style. Bringing a style back, or erasing one outside a drawing, goes straight to the
    // base rule.
    if (database && objectId() == database->getDIMSTYLE())
      return eObjectCantBeErased;
  }
  return OdDbSymbolTableRecord::handleErase(erasing);
}

void OdDbDimStyleTableRecord::audit(OdAuditInfo* auditInfo) {
  OdDbSymbolTableRecord::audit(auditInfo);
  implOf(this)->auditRecord(this, auditInfo);
}

// An object of another class answers false, so callers need not check the class first.
bool oddbIsChangedDimStyle(const OdDbObject* object) {
  const OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::cast(object);
  return !style.isNull() && implOf(style.get())->dimVarsChanged();
}

// --- DWG ---

OdResult OdDbDimStyleTableRecord::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbSymbolTableRecord::readDwgFields(filer); result != eOk)
    return result;
  Impl* impl = implOf(this);
  OdDimensionInfo& b = impl->m_dimInfo;
  const OdDb::DwgVersion version = filer->dwgVersion();
  // Only filer types ordered before kIdXlateFiler count as a change of the variables; a pass that
  // translates ids reads the same fields but leaves the count alone.
  if (filer->filerType() < OdDb::kIdXlateFiler)
    impl->countChange();
  // The R13/R14 layout needs a database because it looks arrowheads up by name; the later layout
  // gets them as ids further down.
  if (version <= OdDb::kAC1014)
    readR14Fields(b, filer, databaseOf(impl, filer), this);
  else
    read2000Fields(b, filer);
  // Read and dropped; writeDwgFields puts false here. The bit has to be consumed, or what follows
  // would be read out of step.
  filer->readBool();
  b.m_DIMTXSTY = filer->readHardPointerId();
  // R13 and R14 files have already given the arrowheads by name in the value block and hold no
  // leader arrowhead, so the text style is their only reference here.
  if (version > OdDb::kAC1014) {
    b.m_DIMLDRBLK = filer->readHardPointerId();
    for (OdDbObjectId OdDimensionInfo::*arrow : kArrowIds)
      b.*arrow = filer->readHardPointerId();
  }
  // Older files say nothing about these linetypes, and the three fields keep the values they had.
  if (version > OdDb::kAC1018b) {
    b.m_DIMLTYPE = filer->readHardPointerId();
    b.m_DIMLTEX1 = filer->readHardPointerId();
    b.m_DIMLTEX2 = filer->readHardPointerId();
  }
  return eOk;
}

void OdDbDimStyleTableRecord::writeDwgFields(OdDbDwgFiler* filer) const {
  const Impl* impl = static_cast<const Impl*>(requireOpenForRead());
  OdDbSymbolTableRecord::writeDwgFields(filer);
  const OdDimensionInfo& b = impl->m_dimInfo;
  const OdDb::DwgVersion version = filer->dwgVersion();
  if (version <= OdDb::kAC1014)
    writeR14Fields(b, impl, filer);
  else
    write2000Fields(b, impl, filer);
  // Holds the place of the bit that readDwgFields drops.
  filer->writeBool(false);
  // The references go in the order in which readDwgFields takes them: text style, leader
  // arrowhead, the three arrowheads, then the linetypes. Hard pointers mark the objects as needed
  // by the style.
  filer->writeHardPointerId(b.m_DIMTXSTY);
  if (version > OdDb::kAC1014) {
    filer->writeHardPointerId(b.m_DIMLDRBLK);
    for (OdDbObjectId OdDimensionInfo::*arrow : kArrowIds)
      filer->writeHardPointerId(b.*arrow);
  }
  if (version > OdDb::kAC1018b) {
    filer->writeHardPointerId(b.m_DIMLTYPE);
    filer->writeHardPointerId(b.m_DIMLTEX1);
    filer->writeHardPointerId(b.m_DIMLTEX2);
  }
}

// --- DXF ---

void OdDbDimStyleTableRecord::writeDxfFields(OdDbDxfFiler* filer) const {
  const Impl* impl = static_cast<const Impl*>(requireOpenForRead());
  OdDbSymbolTableRecord::writeDxfFields(filer);
  if (filer->dwgVersion() > OdDb::kAC1014)
    writeNewDxfFields(impl->m_dimInfo, impl, filer);
  else
    writeR14DxfFields(impl->m_dimInfo, impl, filer);
}

OdResult OdDbDimStyleTableRecord::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbSymbolTableRecord::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kSubclass)))
    return eOk;
  Impl* impl = implOf(this);
  OdDimensionInfo& b = impl->m_dimInfo;
  // Counted for any filer once the subclass is there, while the DWG read looks at the filer's type
  // first.
  impl->countChange();
  OdDbDatabase* database = databaseOf(impl, filer);
  // The tables of a DXF file come before its blocks: names wait for the block table.
  const bool deferNames = !database || database->getBlockTableId().isNull();
  // An entry left empty means that no name waits for that arrowhead.
  OdString pendingNames[3];
  bool textStyleRead = false;
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    // The shared groups go first. False means that the group's value is still unread, so the
    // switch below may take it.
    if (readCommonDxfGroup(b, code, filer, this))
      continue;
    switch (code) {
    case 2: {
      OdString name;
      filer->readString(name);
      impl->setNameRaw(name);
      break;
    }
    case 3:
      filer->readString(b.m_DIMPOST);
      break;
    case 4:
      filer->readString(b.m_DIMAPOST);
      break;
    case 5:
    case 6:
    case 7: {
      OdString name;
      filer->readString(name);
      if (deferNames)
        pendingNames[code - 5] = name;
      else
        b.*kArrowIds[code - 5] = oddbFindOrCreateArrowBlock(name, database);
      break;
    }
    case 49:
      b.m_DIMFXL = filer->readDouble();
      break;
    case 50:
      b.m_DIMJOGANG = filer->readDouble();
      break;
    case 69:
      b.m_DIMTFILL = filer->readInt16();
      // Looks one item ahead and pushes it back, so that dxfInColor meets the 70 itself. The
      // offset 8 moves the usual colour groups: 62 becomes 70, 420 becomes 428 and 430 becomes
      // 438. At the end of the subclass there is nothing to look at.
      if (!filer->atSubclassDataEnd()) {
        const int next = filer->nextItem();
        filer->pushBackItem();
        if (next == 70)
          b.m_DIMTFILLCLR.dxfInColor(filer, 8);
      }
      break;
    // Reached only by a 70 that does not directly follow a 69; that one has been taken as the fill
    // colour.
    case 70:
      impl->setFlags(static_cast<OdUInt8>(filer->readInt16()));
      break;
    case 79:
      b.m_DIMAZIN = filer->readInt16();
      break;
    // A 32-bit value in DXF, though the field and the DWG layout have 16 bits.
    case 90:
      b.m_DIMARCSYM = static_cast<OdInt16>(filer->readInt32());
      break;
    case 179:
      b.m_DIMADEC = filer->readInt16();
      break;
    // Comes from R13/R14 files and bag filers; groups 276 and 277 give the parts one by one in
    // later files.
    case 270:
      b.setDimunit(filer->readInt16());
      break;
    case 271:
      b.m_DIMDEC = filer->readInt16();
      break;
    case 272:
      b.m_DIMTDEC = filer->readInt16();
      break;
    case 273:
      b.m_DIMALTU = filer->readInt16();
      break;
    case 274:
      b.m_DIMALTTD = filer->readInt16();
      break;
    case 275:
      b.m_DIMAUNIT = filer->readInt16();
      break;
    case 276:
      b.m_DIMFRAC = filer->readInt16();
      break;
    case 277:
      b.m_DIMLUNIT = filer->readInt16();
      break;
    case 278:
      b.m_DIMDSEP = filer->readInt16();
      break;
    case 279:
      b.m_DIMTMOVE = filer->readInt16();
      break;
    case 280:
      b.m_DIMJUST = static_cast<OdUInt8>(filer->readInt8());
      break;
    case 281:
      b.m_DIMSD1 = flagOf(filer->readInt8() != 0);
      break;
    case 282:
      b.m_DIMSD2 = flagOf(filer->readInt8() != 0);
      break;
    case 283:
      b.m_DIMTOLJ = static_cast<OdUInt8>(filer->readInt8());
      break;
    case 284:
      b.m_DIMTZIN = static_cast<OdUInt8>(filer->readInt8());
      break;
    case 285:
      b.m_DIMALTZ = static_cast<OdUInt8>(filer->readInt8());
      break;
    case 286:
      b.m_DIMALTTZ = static_cast<OdUInt8>(filer->readInt8());
      break;
    // The DIMFIT value of R13/R14 files, taken apart as in readR14Fields.
    case 287:
      b.setDimfit(static_cast<OdUInt8>(filer->readInt8()));
      break;
    case 288:
      b.m_DIMUPT = flagOf(filer->readInt8() != 0);
      break;
    case 289:
      b.m_DIMATFIT = static_cast<OdUInt8>(filer->readInt8());
      break;
    case 290:
      b.m_DIMFXLON = flagOf(filer->readBool());
      break;
    case 340:
      b.m_DIMTXSTY = filer->readObjectId();
      // Kept apart from the id itself: a null id in the file still counts as given, and the first
      // text style is then not bound over it.
      textStyleRead = true;
      break;
    case 341:
      b.m_DIMLDRBLK = filer->readObjectId();
      break;
    // Ids need no waiting: 343 is entry 1, DIMBLK1. If a name for the same arrowhead is pending
    // from groups 5 to 7, resolve later replaces the id given here.
    case 342:
    case 343:
    case 344:
      b.*kArrowIds[code - 342] = filer->readObjectId();
      break;
    case 345:
      b.m_DIMLTYPE = filer->readObjectId();
      break;
    case 346:
      b.m_DIMLTEX1 = filer->readObjectId();
      break;
    case 347:
      b.m_DIMLTEX2 = filer->readObjectId();
      break;
    case 371:
      b.m_DIMLWD = filer->readInt16();
      break;
    case 372:
      b.m_DIMLWE = filer->readInt16();
      break;
    default:
      break;
    }
  }
  const bool namesPending =
      !pendingNames[0].isEmpty() || !pendingNames[1].isEmpty() || !pendingNames[2].isEmpty();
  // Nothing is left to bind, so no resolver is queued.
  if (textStyleRead && !namesPending)
    return eOk;
  // Two cases get here. A style with a 340 and a waiting name in group 6 goes in with kKeep, and
  // only DIMBLK1 is bound later; a style without a 340 goes in with kStandard, with or without
  // names.
  addResolver(filer, objectId(),
              textStyleRead ? TextStyleBinding::kKeep : TextStyleBinding::kStandard, pendingNames);
  return eOk;
}

// R12 knows only the oldest variables: after the base fields come the two texts, the arrowhead
// names and the common groups. Units, text style and everything added later are not written.
void OdDbDimStyleTableRecord::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  const Impl* impl = static_cast<const Impl*>(requireOpenForRead());
  OdDbSymbolTableRecord::writeDxfFieldsR12(filer);
  const OdDimensionInfo& b = impl->m_dimInfo;
  writeDxfPostTexts(b, impl, filer, false);
  writeDxfArrowNames(b, filer);
  writeOldDxfValues(b, filer);
}

OdResult OdDbDimStyleTableRecord::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  // The base class read is not called for R12, so the loop below also takes the record's name (2)
  // and flags (70).
  Impl* impl = implOf(this);
  OdDimensionInfo& b = impl->m_dimInfo;
  OdString pendingNames[3];
  // R12 has no subclass markers; the record's groups run until its extended data or the end of the
  // object.
  while (!filer->atExtendedData() && !filer->atEndOfObject()) {
    const int code = filer->nextItem();
    // 148 is kept from the shared reader, which would store it in DIMALTRND, and falls through to
    // the default case below unread.
    if (code != 148 && readCommonDxfGroup(b, code, filer, this))
      continue;
    switch (code) {
    case 2: {
      OdString name;
      filer->readString(name);
      impl->setNameRaw(name);
      break;
    }
    case 3:
      filer->readString(b.m_DIMPOST);
      break;
    case 4:
      filer->readString(b.m_DIMAPOST);
      break;
    case 5:
    case 6:
    case 7:
      // Held back in every case, without asking for the block table as readDxfFields does; resolve
      // binds the names.
      filer->readString(pendingNames[code - 5]);
      break;
    case 70:
      impl->setFlags(static_cast<OdUInt8>(filer->readInt16()));
      break;
    default:
      break;
    }
  }
  // Queued even when no arrowhead was named, since the text style must still be set to the
  // drawing's current one, and that is settled only when the load is done.
  addResolver(filer, objectId(), TextStyleBinding::kCurrent, pendingNames);
  return eOk;
}
