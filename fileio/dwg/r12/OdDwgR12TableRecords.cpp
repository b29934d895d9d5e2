// The readers of each R12 table's own record fields, after the record head: the loader installs
// them in its reader table at start-up.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbStandardStyleIds.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDbUCSTableRecord.h"
#include "database/core/symboltables/OdDbVXTableRecord.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "fileio/dwg/r12/OdDwgR12EntityReaders.h"
#include "fileio/dwg/r12/OdR12DwgFiler.h"

#include <cmath>

namespace {

// Below this version readView stops after the view direction.
constexpr OdInt32 kAC1005 = 12;
constexpr OdInt32 kAC1007 = 14;
// Upper bound for the dash count taken from a record: a count byte of 200 makes readLinetype set
// and read 12 dashes.
constexpr int kMaxDashes = 12;

// The cast is unchecked, so the caller must name the Impl class that belongs to the record's own
// class. A wrong one compiles and then writes to the wrong members.
template <class Impl>
Impl* implOf(const OdDbObject* object) {
  return static_cast<Impl*>(OdDbObjectImpl::getImpl(object));
}

// The low 26 bits of the 32-bit value are the offset, so 0x40000123 gives 0x123. The offset goes
// to the loader, and the record itself is left untouched.
void readBlock(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer, OdDbSymbolTableRecord*) {
  loader.keepR12BlockOffset(filer.readUInt32() & 0x03FFFFFFu);
}

// Like the other readers here it takes fields in stream order, and nothing marks where a field
// begins. Adding, dropping or swapping a read therefore shifts all fields after it.
void readLinetype(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer, OdDbSymbolTableRecord* record) {
  OdDbLinetypeTableRecord* linetype = static_cast<OdDbLinetypeTableRecord*>(record);
  linetype->setComments(loader.readFixedString(filer, 48));
  linetype->setAlignment(filer.readUInt8());
  // Reading stops after the capped number of dashes, and what the record holds beyond them is not
  // consumed here.
  const int count = std::min<int>(filer.readUInt8(), kMaxDashes);
  // The length stands before the dashes in the record, so it is read now and held back until the
  // dashes are set.
  const double length = filer.readDouble();
  linetype->setNumDashes(count);
  for (int i = 0; i < count; ++i)
    linetype->setDashLengthAt(i, filer.readDouble());
  // A length of 0 leaves the pattern length computed from the dashes.
  linetype->setPatternLength(std::fabs(length) > 1e-10 ? length : 0.0);
}

// Colour and linetype are both read before either is used, since the linetype index follows the
// colour directly in the stream.
void readLayer(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer, OdDbSymbolTableRecord* record) {
  OdDbLayerTableRecordImpl* impl = implOf<OdDbLayerTableRecordImpl>(record);
  // The sign carries the on/off state and the magnitude the colour: -3 means the layer is off with
  // colour 3, and 3 means it is on with the same colour.
  OdInt16 color = filer.readInt16();
  const OdInt16 linetype = filer.readInt16();
  impl->m_isOff = color < 0;
  if (color < 0)
    color = static_cast<OdInt16>(-color);
  // A record with flag 0x80 gets colour 7 whatever the file says, but keeps the off state taken
  // from the sign above.
  if (impl->getFlags() & 0x80)
    color = 7;
  else
    oddbLayerCheckColorIndex(color, nullptr, record);
  impl->m_color.setColorIndex(static_cast<OdUInt16>(color));

  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(loader.database());
  // 32766 and 32767 are not record positions but stand for the ByBlock and ByLayer linetypes.
  // Other values are looked up as positions in table 2, the linetypes.
  OdDbObjectId linetypeId;
  if (linetype == 32766)
    linetypeId = dbImpl->m_linetypeByBlockId;
  else if (linetype == 32767)
    linetypeId = dbImpl->m_linetypeByLayerId;
  else
    loader.getR12RecordId(2, linetype, linetypeId);
  // The bar must have at least one character before it: "X|WALLS" counts as dependent, "|WALLS"
  // does not.
  const bool dependentName = impl->m_name.findChar(u'|') >= 1;
  // With VISRETAIN at 0 a dependent layer does not take the linetype from this file and keeps the
  // one it has. Colour and off state are set in either case.
  if (dbImpl->m_header.m_VISRETAIN != 0 || !dependentName)
    impl->setLinetypeId(linetypeId);
}

// The flags from the record head matter here, because whether the style is a shape file decides
// how much is read.
void readTextStyle(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer,
                   OdDbSymbolTableRecord* record) {
  OdDbTextStyleTableRecord* style = static_cast<OdDbTextStyleTableRecord*>(record);
  style->setTextSize(filer.readDouble());
  style->setXScale(filer.readDouble());
  style->setObliquingAngle(filer.readDouble());
  // Two bits of one byte are used: 2 mirrors the text and 4 turns it over, so a value of 6 sets
  // both.
  const OdUInt8 generation = filer.readUInt8();
  style->setIsBackwards((generation & 2) != 0);
  style->setIsUpsideDown((generation & 4) != 0);
  style->setLastHeightUsed(filer.readDouble());
  style->setFileName(loader.readFixedString(filer, 64));
  // For a shape file the second 64-byte name stays unread. The filer then stands 64 bytes earlier
  // than for a text font, so a field read after this point would need to allow for that.
  if (!style->isShapeFile())
    style->setBigFontFileName(loader.readFixedString(filer, 64));
}

// The first four fields are common to the versions handled here. The later ones depend on the
// version check in the middle.
void readView(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer, OdDbSymbolTableRecord* record) {
  OdDbViewTableRecordImpl* impl = implOf<OdDbViewTableRecordImpl>(record);
  impl->m_viewHeight = filer.readDouble();
  impl->m_viewCenter = filer.readPoint2d();
  impl->m_viewWidth = filer.readDouble();
  impl->m_viewDirection = filer.readVector3d();
  // For older files the remaining members keep the values the record was created with.
  if (loader.dwgVersion() < kAC1005)
    return;
  // The stored number is in DXF form and has to be converted before it fits m_viewMode.
  impl->m_viewMode = OdViInfo::viewModeFromDxf(filer.readInt16());
  impl->m_target = filer.readPoint3d();
  impl->m_lensLength = filer.readDouble();
  impl->m_twistAngle = filer.readDouble();
  impl->m_frontClipDistance = filer.readDouble();
  impl->m_backClipDistance = filer.readDouble();
  // The file holds 16 bits, of which the low byte is passed on as the render mode.
  impl->setRenderMode(static_cast<OdUInt8>(filer.readInt16()));
}

void readUcs(OdDwgR12FileLoader&, OdR12DwgFiler& filer, OdDbSymbolTableRecord* record) {
  OdDbUCSTableRecordImpl* impl = implOf<OdDbUCSTableRecordImpl>(record);
  impl->m_origin = filer.readPoint3d();
  impl->m_xAxis = filer.readVector3d();
  impl->m_yAxis = filer.readVector3d();
}

// Unlike readView this has no version check, so the whole field list is read for any file that has
// this table.
void readViewport(OdDwgR12FileLoader&, OdR12DwgFiler& filer, OdDbSymbolTableRecord* record) {
  OdDbViewportTableRecordImpl* impl = implOf<OdDbViewportTableRecordImpl>(record);
  impl->m_lowerLeft = filer.readPoint2d();
  impl->m_upperRight = filer.readPoint2d();
  impl->m_target = filer.readPoint3d();
  impl->m_viewDirection = filer.readVector3d();
  impl->m_twistAngle = filer.readDouble();
  impl->m_viewHeight = filer.readDouble();
  impl->m_viewCenter = filer.readPoint2d();
  // The file stores a ratio instead of a width. A ratio within 1e-10 of zero is not divided by,
  // and the width then equals the height.
  const double ratio = filer.readDouble();
  impl->m_viewWidth = std::fabs(ratio) > 1e-10 ? impl->m_viewHeight / ratio : impl->m_viewHeight;
  impl->m_lensLength = filer.readDouble();
  impl->m_frontClipDistance = filer.readDouble();
  impl->m_backClipDistance = filer.readDouble();
  impl->m_viewMode = OdViInfo::viewModeFromDxf(filer.readInt16());
  impl->m_circleSides = static_cast<OdUInt16>(filer.readInt16());
  impl->m_fastZoom = filer.readInt16() != 0;
  // Bit 1 shows the icon and bit 2 places it at the origin, so 3 sets both and 2 sets the origin
  // flag while the icon stays off.
  const OdInt16 icon = filer.readInt16();
  impl->m_iconOn = (icon & 1) != 0;
  impl->m_iconAtOrigin = (icon & 2) != 0;
  impl->m_snapOn = filer.readInt16() != 0;
  impl->m_gridOn = filer.readInt16() != 0;
  impl->m_isometricSnap = filer.readInt16() != 0;
  impl->m_snapIsoPair = filer.readInt16();
  impl->m_snapAngle = filer.readDouble();
  impl->m_snapBase = filer.readPoint2d();
  impl->m_snapSpacing = filer.readVector2d();
  impl->m_gridSpacing = filer.readVector2d();
}

// Nothing is read from the stream. Bits 0x30 of the flags are cleared and the others kept, so 0x75
// becomes 0x45.
void readRegApp(OdDwgR12FileLoader&, OdR12DwgFiler&, OdDbSymbolTableRecord* record) {
  OdDbSymbolTableRecordImpl* impl = OdDbSymbolTableRecordImpl::getImpl(record);
  impl->setFlags(static_cast<OdUInt8>(impl->getFlags() & ~0x30));
}

void readDimStyle(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer, OdDbSymbolTableRecord* record) {
  OdDimensionInfo& b = implOf<OdDbDimStyleTableRecordImpl>(record)->m_dimInfo;
  // The list order is the order of the doubles in the record. Swapping two entries would still
  // compile but exchange their values without any error.
  for (double* value : {&b.m_DIMSCALE, &b.m_DIMASZ, &b.m_DIMEXO, &b.m_DIMDLI, &b.m_DIMEXE,
                        &b.m_DIMRND, &b.m_DIMDLE, &b.m_DIMTP, &b.m_DIMTM, &b.m_DIMTXT, &b.m_DIMCEN,
                        &b.m_DIMTSZ, &b.m_DIMALTF, &b.m_DIMLFAC, &b.m_DIMTVP})
    *value = filer.readDouble();
  for (auto* value : {&b.m_DIMTOL, &b.m_DIMLIM, &b.m_DIMTIH, &b.m_DIMTOH, &b.m_DIMSE1, &b.m_DIMSE2})
    *value = filer.readUInt8() != 0;
  // DIMTAD, DIMZIN and DIMALTD keep the number in their byte, while the switches around them are
  // reduced to true or false.
  b.m_DIMTAD = filer.readUInt8();
  b.m_DIMZIN = filer.readUInt8();
  b.m_DIMALT = filer.readUInt8() != 0;
  b.m_DIMALTD = filer.readUInt8();
  b.m_DIMTOFL = filer.readUInt8() != 0;
  b.m_DIMSAH = filer.readUInt8() != 0;
  b.m_DIMTIX = filer.readUInt8() != 0;
  b.m_DIMSOXD = filer.readUInt8() != 0;
  b.m_DIMPOST = loader.readFixedString(filer, 16);
  b.m_DIMAPOST = loader.readFixedString(filer, 16);
  OdDbDatabase* db = loader.database();
  // Three names of 33 bytes each follow, and each is turned into a block id of this database
  // before the next is read.
  OdDbObjectId* arrows[3] = {&b.m_DIMBLK, &b.m_DIMBLK1, &b.m_DIMBLK2};
  for (OdDbObjectId* arrow : arrows)
    *arrow = oddbFindOrCreateArrowBlock(loader.readFixedString(filer, 33), db);
  for (OdCmColor* color : {&b.m_DIMCLRD, &b.m_DIMCLRE, &b.m_DIMCLRT})
    color->setColorIndex(static_cast<OdUInt16>(filer.readInt16()));
  b.m_DIMTFAC = filer.readDouble();
  b.m_DIMGAP = filer.readDouble();
  // The record names no text style, so the database's standard one is used.
  b.m_DIMTXSTY = oddbStandardTextStyleId(db);
}

// A VX record: the address of its VIEWPORT record and, as its name, the position of the VX
// record it links to.
void readVx(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer, OdDbSymbolTableRecord* record) {
  // Both fields are read before either is judged, so the stream position does not depend on their
  // values.
  const OdInt32 raw = filer.readInt32();
  const OdInt16 linked = filer.readInt16();
  OdUInt32 address = static_cast<OdUInt32>(raw);
  // With the top bit set, the low 31 bits count from the start of the extra section: 0x80000040
  // with m_extraStart 0x5000 gives 0x5040. The value -1 also has that bit set but means there is
  // no address, so it is excluded here and queues nothing below.
  if (raw < 0 && raw != -1)
    address = (address & 0x7FFFFFFFu) + loader.m_extraStart;
  if (raw != -1)
    loader.m_viewportHeaders.emplace_back(address, record->objectId());
  // A link of 0 leaves the record's name as it is; 5 makes the name "5".
  if (linked != 0) {
    OdString name;
    name.format(u"%d", int(linked));
    static_cast<OdDbVXTableRecord*>(record)->setName(name);
  }
}

// The position in the array is the table number used in the file, with layers at 3 and
// applications at 8. Tables count from 1, so slot 0 stays null, and a new entry must go at its own
// number.
constexpr OdDwgR12RecordReader kRecordReaders[11] = {
    nullptr,  &readBlock,    &readLinetype, &readLayer,    &readTextStyle, &readView,
    &readUcs, &readViewport, &readRegApp,   &readDimStyle, &readVx,
};

} // namespace

// Numbers outside 1 to 10 give null instead of reading past the array.
OdDwgR12RecordReader oddwgR12TableRecordReader(OdInt32 table) {
  return table >= 1 && table <= 10 ? kRecordReaders[table] : nullptr;
}

void oddwgInstallR12RecordReaders() {
  for (OdInt32 table = 1; table <= 10; ++table)
    oddwgSetR12RecordReader(table, kRecordReaders[table]);
}

// Clears the ten entries whatever reader stands in them at that moment, including one that has
// replaced a reader installed above.
void oddwgRemoveR12RecordReaders() {
  for (OdInt32 table = 1; table <= 10; ++table)
    oddwgSetR12RecordReader(table, nullptr);
}
