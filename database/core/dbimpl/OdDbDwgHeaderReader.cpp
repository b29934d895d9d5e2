// The header section of DWG files of release R13 to 2013, read straight into the database's
// fields and written from them. One sequence serves every release and both directions; the
// filer's version decides which fields it holds.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdDwgStream.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

// Signed bounds of the releases, by DWG version value.
constexpr OdInt32 kLastR14 = 21;
// Each bound is the highest version value of its release, so "greater than" selects the releases
// after it. A version of 25 is above 23 and not above 25: it gets the 2004 fields but not the 2007
// ones.
constexpr OdInt32 kLast2000 = 23;
constexpr OdInt32 kLast2004 = 25;
constexpr OdInt32 kLast2007 = 27;
constexpr OdInt32 kLast2010 = 29;

// Lineweights by their DWG index.
constexpr OdInt32 kLineWeightByIndex[32] = {0,   5,   9,  13, 15, 18, 20,  25,  30,  35,  40,
                                            50,  53,  60, 70, 80, 90, 100, 106, 120, 140, 158,
                                            200, 211, 0,  0,  0,  0,  -1,  -1,  -2,  -3};

// Flags are held as OdUInt8 with the value 0 or 1, so a bool from the filer is normalised here
// before it is stored.
OdUInt8 readFlag(OdDbDwgFiler* filer) {
  return filer->readBool() ? 1 : 0;
}

// Keeps bits 0 to 7 of a 16-bit value for fields that are one byte wide. 8 stays 8, 300 becomes 44
// and -1 becomes 255.
OdUInt8 lowByte(OdInt16 value) {
  return static_cast<OdUInt8>(value & 0xFF);
}

} // namespace

// The stream has no tags: a value is known only by its position, so one read too many or too few
// shifts all that follows. A change to the order, the width or the condition of a read needs the
// same change in writeDwgHeader. arrowNames may be null; otherwise it must have room for three
// strings, and it is filled only for releases up to R14, whose headers name the arrow blocks
// instead of giving ids.
OdResult OdDbDatabaseImpl::readDwgHeader(OdDbDwgFiler* filer, OdString* arrowNames) {
  const OdInt32 version = filer->dwgVersion();
  const bool fileFiler = filer->filerType() == OdDb::kFileFiler;
  const bool upToR14 = version <= kLastR14;
  // The two kinds of test overlap. A 2000 file, version 23, satisfies both upTo2000 and from2000,
  // while upToR14 and from2000 exclude each other. That is why an else can follow from2000 or
  // upToR14 but not upTo2000.
  const bool upTo2000 = version <= kLast2000;
  const bool from2000 = version > kLastR14;
  const bool from2004 = version > kLast2000;
  const bool from2007 = version > kLast2004;
  const bool from2010 = version > kLast2007;
  const bool from2013 = version > kLast2010;
  OdDbHeaderBlock& h = m_header;

  // This value comes ahead of the leading ones, so a wrong version test here would already
  // misplace the first double.
  if (from2013)
    h.m_REQUIREDVERSIONS = static_cast<OdUInt64>(filer->readInt64());
  // The lengths of the m_leading arrays are part of the file layout, because these loops read as
  // many values as the arrays hold. Resizing one moves the rest of the header.
  for (double& value : m_leadingDoubles)
    value = filer->readDouble();
  for (OdString& value : m_leadingStrings)
    value = filer->readString();
  for (OdInt32& value : m_leadingInt32)
    value = filer->readInt32();
  if (upToR14)
    m_leadingInt16 = filer->readInt16();
  // This id is still present in a 2000 file, unlike the 16-bit value before it, which ends with
  // R14.
  if (upTo2000)
    m_leadingId = filer->readHardPointerId();

  // Values of the file that have no header variable here are held in m_dwgHeaderKept, so that
  // writeDwgHeader can put them back in the same places. A read that skips one because of the
  // version leaves its earlier content untouched.
  OdDbDwgHeaderKeptValues& kept = m_dwgHeaderKept;
  h.m_DIMASO = readFlag(filer);
  h.m_DIMSHO = readFlag(filer);
  if (upToR14)
    kept.m_r14Flags[0] = readFlag(filer);
  // The order inside the braces is the order in the file. The same holds for the other lists of
  // pointers below, so they can't be sorted or grouped by meaning.
  for (OdUInt8* flag : {&h.m_PLINEGEN, &h.m_ORTHOMODE, &h.m_REGENMODE, &h.m_FILLMODE,
                        &h.m_QTEXTMODE, &h.m_PSLTSCALE, &h.m_LIMCHECK})
    *flag = readFlag(filer);
  if (upToR14)
    kept.m_r14Flags[1] = readFlag(filer);
  // This flag sits between LIMCHECK and USRTIMER, the same gap where an R14 header has one of its
  // own. No release has both.
  if (from2004)
    kept.m_flag2004 = readFlag(filer);
  for (OdUInt8* flag : {&h.m_USRTIMER, &h.m_SKPOLY, &h.m_ANGDIR, &h.m_SPLFRAME})
    *flag = readFlag(filer);
  // Two kept flags lie side by side here. Their array indexes, 2 and 3, follow the order in the
  // file, and the writer uses the same indexes.
  if (upToR14) {
    kept.m_r14Flags[2] = readFlag(filer);
    kept.m_r14Flags[3] = readFlag(filer);
  }
  h.m_MIRRTEXT = readFlag(filer);
  h.m_WORLDVIEW = readFlag(filer);
  if (upToR14)
    kept.m_r14Flags[4] = readFlag(filer);
  for (OdUInt8* flag : {&h.m_TILEMODE, &h.m_PLIMCHECK, &h.m_VISRETAIN})
    *flag = readFlag(filer);
  if (upToR14)
    kept.m_r14Flags[5] = readFlag(filer);
  h.m_DISPSILH = readFlag(filer);
  h.m_PELLIPSE = readFlag(filer);
  // From here the values are 16-bit integers instead of flags. The four kept R14 shorts are
  // interleaved with them, one after each of PROXYGRAPHICS, AUPREC, ATTMODE and PDMODE.
  h.m_PROXYGRAPHICS = filer->readInt16();
  if (upToR14)
    kept.m_r14Shorts[0] = filer->readInt16();
  for (OdInt16* value : {&h.m_TREEDEPTH, &h.m_LUNITS, &h.m_LUPREC, &h.m_AUNITS, &h.m_AUPREC})
    *value = filer->readInt16();
  if (upToR14)
    kept.m_r14Shorts[1] = filer->readInt16();
  h.m_ATTMODE = filer->readInt16();
  if (upToR14)
    kept.m_r14Shorts[2] = filer->readInt16();
  h.m_PDMODE = filer->readInt16();
  if (upToR14)
    kept.m_r14Shorts[3] = filer->readInt16();
  if (from2004) {
    // Only the first half of the six kept integers is stored here. Indexes 3 to 5 come after the
    // update date.
    for (int i = 0; i < 3; ++i)
      kept.m_ints2004[i] = filer->readInt32();
  }
  for (OdInt16* value : {&h.m_USERI1, &h.m_USERI2, &h.m_USERI3, &h.m_USERI4, &h.m_USERI5,
                         &h.m_SPLINESEGS, &h.m_SURFU, &h.m_SURFV, &h.m_SURFTYPE, &h.m_SURFTAB1,
                         &h.m_SURFTAB2, &h.m_SPLINETYPE, &h.m_SHADEDGE, &h.m_SHADEDIF,
                         &h.m_UNITMODE, &h.m_MAXACTVP, &h.m_ISOLINES, &h.m_CMLJUST, &h.m_TEXTQLTY})
    *value = filer->readInt16();
  for (double* value :
       {&h.m_LTSCALE,  &h.m_TEXTSIZE, &h.m_TRACEWID, &h.m_SKETCHINC, &h.m_FILLETRAD, &h.m_THICKNESS,
        &h.m_ANGBASE,  &h.m_PDSIZE,   &h.m_PLINEWID, &h.m_USERR1,    &h.m_USERR2,    &h.m_USERR3,
        &h.m_USERR4,   &h.m_USERR5,   &h.m_CHAMFERA, &h.m_CHAMFERB,  &h.m_CHAMFERC,  &h.m_CHAMFERD,
        &h.m_FACETRES, &h.m_CMLSCALE, &h.m_CELTSCALE})
    *value = filer->readDouble();
  h.m_MENUNAME = filer->readString();
  h.m_TDUCREATE = oddbReadJulianDate(filer);
  h.m_TDUUPDATE = oddbReadJulianDate(filer);
  if (from2004) {
    // The second half of m_ints2004, placed between the creation and update dates and the two time
    // values that follow.
    for (int i = 3; i < 6; ++i)
      kept.m_ints2004[i] = filer->readInt32();
  }
  h.m_TDINDWG = oddbReadJulianDate(filer);
  h.m_TDUSRTIMER = oddbReadJulianDate(filer);
  h.m_CECOLOR.dwgInColor(filer);
  // Only a file carries a handle seed. With other filers there is nothing to read at this place
  // and m_handseed keeps its value, which matches the file-only write in writeDwgHeader.
  if (filer->filerType() == OdDb::kFileFiler)
    m_handseed = filer->readDbHandle();
  h.m_CLAYER = filer->readHardPointerId();
  h.m_TEXTSTYLE = filer->readHardPointerId();
  h.m_CELTYPE = filer->readHardPointerId();
  // The material id stands between the linetype and the dimension style, so for older files it has
  // to be skipped without a read, and CMATERIAL keeps the value it had.
  if (from2007)
    h.m_CMATERIAL = filer->readHardPointerId();
  h.m_DIMSTYLE = filer->readHardPointerId();
  h.m_CMLSTYLE = filer->readHardPointerId();
  if (from2000)
    h.m_PSVPSCALE = filer->readDouble();

  // The paper space values come first, then the same run of values for model space from INSBASE
  // on. Both runs have the same shape, so a change to one usually concerns the other.
  h.m_PINSBASE = filer->readPoint3d();
  h.m_PEXTMIN = filer->readPoint3d();
  h.m_PEXTMAX = filer->readPoint3d();
  h.m_PLIMMIN = filer->readPoint2d();
  h.m_PLIMMAX = filer->readPoint2d();
  h.m_PELEVATION = filer->readDouble();
  h.m_PUCSORG = filer->readPoint3d();
  // The file stores a direction as a point. asVector takes its coordinates as they are, and no
  // length or right angle is checked here.
  h.m_PUCSXDIR = filer->readPoint3d().asVector();
  h.m_PUCSYDIR = filer->readPoint3d().asVector();
  h.m_PUCSNAME = filer->readHardPointerId();
  // The orthographic UCS data begins with release 2000. For older files these fields are not
  // touched, so they hold whatever the database had before the read.
  if (from2000) {
    m_curPUcsOrthoRefId = filer->readHardPointerId();
    h.m_PUCSORTHOVIEW = filer->readInt16();
    h.m_PUCSBASE = filer->readHardPointerId();
    // The six origins come in the order top, bottom, left, right, front, back.
    for (OdGePoint3d* point : {&h.m_PUCSORGTOP, &h.m_PUCSORGBOTTOM, &h.m_PUCSORGLEFT,
                               &h.m_PUCSORGRIGHT, &h.m_PUCSORGFRONT, &h.m_PUCSORGBACK})
      *point = filer->readPoint3d();
  }

  h.m_INSBASE = filer->readPoint3d();
  h.m_EXTMIN = filer->readPoint3d();
  h.m_EXTMAX = filer->readPoint3d();
  h.m_LIMMIN = filer->readPoint2d();
  h.m_LIMMAX = filer->readPoint2d();
  h.m_ELEVATION = filer->readDouble();
  h.m_UCSORG = filer->readPoint3d();
  h.m_UCSXDIR = filer->readPoint3d().asVector();
  h.m_UCSYDIR = filer->readPoint3d().asVector();
  h.m_UCSNAME = filer->readHardPointerId();
  if (from2000) {
    m_curUcsOrthoRefId = filer->readHardPointerId();
    h.m_UCSORTHOVIEW = filer->readInt16();
    h.m_UCSBASE = filer->readHardPointerId();
    for (OdGePoint3d* point : {&h.m_UCSORGTOP, &h.m_UCSORGBOTTOM, &h.m_UCSORGLEFT, &h.m_UCSORGRIGHT,
                               &h.m_UCSORGFRONT, &h.m_UCSORGBACK})
      *point = filer->readPoint3d();
    // From 2000 on these two strings open the dimension variables. In R13 and R14 headers they
    // come much later, just before the arrow names.
    m_DIMPOST = filer->readString();
    m_DIMAPOST = filer->readString();
  } else {
    // Up to R14 most of the dimension switches and small numbers sit together here, the numbers
    // largely as single bytes. From 2000 on the same members are read further down, in another
    // order and with the numbers as 16-bit integers, so each member is read in one of the two
    // places.
    for (OdUInt8* flag : {&m_DIMTOL, &m_DIMLIM, &m_DIMTIH, &m_DIMTOH, &m_DIMSE1, &m_DIMSE2,
                          &m_DIMALT, &m_DIMTOFL, &m_DIMSAH, &m_DIMTIX, &m_DIMSOXD})
      *flag = readFlag(filer);
    m_DIMALTD = filer->readUInt8();
    m_DIMZIN = filer->readUInt8();
    m_DIMSD1 = readFlag(filer);
    m_DIMSD2 = readFlag(filer);
    m_DIMTOLJ = filer->readUInt8();
    m_DIMJUST = filer->readUInt8();
    // DIMFIT has no field that is filled directly: the setter turns the one old value into the
    // current settings, and the writer gets it back through dimfit(). Newer headers hold DIMATFIT
    // and DIMTMOVE instead.
    setDimfit(filer->readUInt8());
    m_DIMUPT = readFlag(filer);
    m_DIMTZIN = filer->readUInt8();
    m_DIMALTZ = filer->readUInt8();
    m_DIMALTTZ = filer->readUInt8();
    m_DIMTAD = filer->readUInt8();
    // DIMUNIT is handled like DIMFIT, through a setter here and dimunit() when writing. From 2000
    // on the header gives DIMLUNIT and DIMFRAC instead.
    setDimunit(filer->readInt16());
    for (OdInt16* value : {&m_DIMAUNIT, &m_DIMDEC, &m_DIMTDEC, &m_DIMALTU, &m_DIMALTTD})
      *value = filer->readInt16();
    // The text style closes the old block. In newer headers it leads the group of ids that follows
    // the dimension values.
    m_DIMTXSTY = filer->readHardPointerId();
  }

  for (double* value : {&m_DIMSCALE, &m_DIMASZ, &m_DIMEXO, &m_DIMDLI, &m_DIMEXE, &m_DIMRND,
                        &m_DIMDLE, &m_DIMTP, &m_DIMTM})
    *value = filer->readDouble();
  if (from2007) {
    m_DIMFXL = filer->readDouble();
    m_DIMJOGANG = filer->readDouble();
    m_DIMTFILL = filer->readInt16();
    // The colour is read into a local first, so the member changes only after the whole colour has
    // been read.
    OdCmColor fill;
    fill.dwgInColor(filer);
    m_DIMTFILLCLR = fill;
  }
  if (from2000) {
    for (OdUInt8* flag : {&m_DIMTOL, &m_DIMLIM, &m_DIMTIH, &m_DIMTOH, &m_DIMSE1, &m_DIMSE2})
      *flag = readFlag(filer);
    // These are 16-bit in the file but one byte in memory. The writer widens them again.
    m_DIMTAD = lowByte(filer->readInt16());
    m_DIMZIN = lowByte(filer->readInt16());
    m_DIMAZIN = lowByte(filer->readInt16());
  }
  if (from2007)
    m_DIMARCSYM = filer->readInt16();
  for (double* value :
       {&m_DIMTXT, &m_DIMCEN, &m_DIMTSZ, &m_DIMALTF, &m_DIMLFAC, &m_DIMTVP, &m_DIMTFAC, &m_DIMGAP})
    *value = filer->readDouble();
  // In an R13 or R14 header the affixes and arrow names take the place that the alternate rounding
  // and four-flag group has in later ones.
  if (upToR14) {
    m_DIMPOST = filer->readString();
    m_DIMAPOST = filer->readString();
    for (int i = 0; i < 3; ++i) {
      // The names stand for DIMBLK, DIMBLK1 and DIMBLK2, in that order. They are kept for writing
      // even when the caller passes no array. The three ids themselves are not set in this branch;
      // a caller that wants them has to look the names up.
      kept.m_arrowNames[i] = filer->readString();
      if (arrowNames)
        arrowNames[i] = kept.m_arrowNames[i];
    }
  } else {
    m_DIMALTRND = filer->readDouble();
    m_DIMALT = readFlag(filer);
    m_DIMALTD = lowByte(filer->readInt16());
    for (OdUInt8* flag : {&m_DIMTOFL, &m_DIMSAH, &m_DIMTIX, &m_DIMSOXD})
      *flag = readFlag(filer);
  }
  m_DIMCLRD.dwgInColor(filer);
  m_DIMCLRE.dwgInColor(filer);
  m_DIMCLRT.dwgInColor(filer);
  if (from2000) {
    // The order differs from the one used up to R14: DIMAUNIT comes sixth here but first there.
    // The two lists can't be shared.
    for (OdInt16* value : {&m_DIMADEC, &m_DIMDEC, &m_DIMTDEC, &m_DIMALTU, &m_DIMALTTD, &m_DIMAUNIT,
                           &m_DIMFRAC, &m_DIMLUNIT, &m_DIMDSEP, &m_DIMTMOVE})
      *value = filer->readInt16();
    m_DIMJUST = lowByte(filer->readInt16());
    m_DIMSD1 = readFlag(filer);
    m_DIMSD2 = readFlag(filer);
    for (OdUInt8* value : {&m_DIMTOLJ, &m_DIMTZIN, &m_DIMALTZ, &m_DIMALTTZ})
      *value = lowByte(filer->readInt16());
    m_DIMUPT = readFlag(filer);
    m_DIMATFIT = lowByte(filer->readInt16());
  }
  if (from2007)
    m_DIMFXLON = readFlag(filer);
  // The suffix strings and factors for sub-units sit between the DIMFXLON flag and the ids, and
  // only from 2010 on.
  if (from2010) {
    m_DIMTXTDIRECTION = readFlag(filer);
    m_DIMALTMZF = filer->readDouble();
    m_DIMALTMZS = filer->readString();
    m_DIMMZF = filer->readDouble();
    m_DIMMZS = filer->readString();
  }
  // From 2000 on arrowheads are given as block ids, so no lookup by name is needed and arrowNames
  // stays untouched.
  if (from2000) {
    for (OdDbObjectId* id : {&m_DIMTXSTY, &m_DIMLDRBLK, &m_DIMBLK, &m_DIMBLK1, &m_DIMBLK2})
      *id = filer->readHardPointerId();
  }
  if (from2007) {
    for (OdDbObjectId* id : {&m_DIMLTYPE, &m_DIMLTEX1, &m_DIMLTEX2})
      *id = filer->readHardPointerId();
  }
  if (from2000) {
    m_DIMLWD = filer->readInt16();
    m_DIMLWE = filer->readInt16();
  }

  // These ids replace the database's own table ids, and the rest of the load reaches the tables
  // through them. They are owning references, unlike the pointers to the group and multiline style
  // dictionaries below.
  for (OdDbObjectId* id :
       {&m_blockTableId, &m_layerTableId, &m_textStyleTableId, &m_linetypeTableId, &m_viewTableId,
        &m_ucsTableId, &m_viewportTableId, &m_regAppTableId, &m_dimStyleTableId})
    *id = filer->readHardOwnershipId();
  // This table id is in the header of files up to 2000 only. Reading it for another filer would
  // consume the group dictionary's id, since the writer gives it to none of the filers that are
  // read back except the file filer.
  if (upTo2000 && fileFiler)
    m_vxTableId = filer->readHardOwnershipId();
  m_groupDictionaryId = filer->readHardPointerId();
  m_mlineStyleDictionaryId = filer->readHardPointerId();
  // Only the named objects dictionary is owned by the database directly. The other dictionaries
  // are entries below it, so their ids are plain pointers.
  m_namedObjectsDictionaryId = filer->readHardOwnershipId();
  if (from2000) {
    h.m_TSTACKALIGN = filer->readInt16();
    h.m_TSTACKSIZE = filer->readInt16();
    h.m_HYPERLINKBASE = filer->readString();
    h.m_STYLESHEET = filer->readString();
    m_layoutDictionaryId = filer->readHardPointerId();
    m_plotSettingsDictionaryId = filer->readHardPointerId();
    m_plotStyleNameDictionaryId = filer->readHardPointerId();
  }
  if (from2004) {
    m_materialDictionaryId = filer->readHardPointerId();
    m_colorDictionaryId = filer->readHardPointerId();
  }
  if (from2007)
    m_visualStyleDictionaryId = filer->readHardPointerId();
  if (from2013)
    m_ac1027HeaderId = filer->readHardPointerId();
  if (from2000) {
    // One word packs the lineweight and several switches. 0x0A9D gives index 29, so CELWEIGHT -1;
    // ENDCAPS 0; JOINSTYLE 1; LWDISPLAY 0, because 0x200 is set; XEDIT 1, because 0x400 is clear;
    // EXTNAMES 1; and 0 for PSTYLEMODE and OLESTARTUP. The unsigned type keeps the shifts free of
    // sign bits.
    const auto flags = static_cast<OdUInt32>(filer->readInt32());
    // The whole word is kept because some of its bits, such as 0x1000, go to no field, and because
    // several indexes mean the same lineweight. The fields alone could not restore it.
    kept.m_lineweightFlags = static_cast<OdInt32>(flags);
    // The mask limits the index to 0 to 31, which is exactly the size of the table, so a damaged
    // word can't read past its end.
    h.m_CELWEIGHT = kLineWeightByIndex[flags & 0x1F];
    h.m_ENDCAPS = static_cast<OdInt32>((flags >> 5) & 3);
    h.m_JOINSTYLE = static_cast<OdInt32>((flags >> 7) & 3);
    // This bit and the next are stored inverted: a set bit means off. The bits after them mean on
    // when set.
    h.m_LWDISPLAY = (flags & 0x200) ? 0 : 1;
    h.m_XEDIT = (flags & 0x400) ? 0 : 1;
    h.m_EXTNAMES = (flags & 0x800) ? 1 : 0;
    h.m_PSTYLEMODE = (flags & 0x2000) ? 1 : 0;
    h.m_OLESTARTUP = (flags & 0x4000) ? 1 : 0;
    h.m_INSUNITS = filer->readInt16();
    h.m_CEPSNTYPE = filer->readInt16();
    // The id is present only for type 3. The writer tests the same value; if the two tests
    // differed, the strings that follow would be read from the wrong place.
    if (h.m_CEPSNTYPE == 3)
      h.m_CEPSNID = filer->readHardPointerId();
    h.m_FINGERPRINTGUID = filer->readString();
    h.m_VERSIONGUID = filer->readString();
  }
  if (from2004) {
    h.m_SORTENTS = filer->readUInt8();
    h.m_INDEXCTL = filer->readUInt8();
    // Any value but zero counts as 1, so the field holds a clean switch even when the byte in the
    // file is larger.
    h.m_HIDETEXT = filer->readUInt8() != 0 ? 1 : 0;
    h.m_XCLIPFRAME = filer->readInt8();
    h.m_DIMASSOC = filer->readUInt8();
    h.m_HALOGAP = filer->readUInt8();
    h.m_OBSCUREDCOLOR = filer->readInt16();
    h.m_INTERSECTIONCOLOR = filer->readInt16();
    h.m_OBSCUREDLTYPE = filer->readUInt8() != 0 ? 1 : 0;
    h.m_INTERSECTIONDISPLAY = filer->readUInt8() != 0 ? 1 : 0;
    h.m_PROJECTNAME = filer->readString();
  }
  // The id is read for all filers, since it takes up a place in the stream, but it is remembered
  // only when it comes from a file.
  const OdDbObjectId paperSpaceId = filer->readHardPointerId();
  if (filer->filerType() == OdDb::kFileFiler)
    m_filePaperSpaceId = paperSpaceId;
  for (OdDbObjectId* id :
       {&m_modelSpaceId, &m_linetypeByLayerId, &m_linetypeByBlockId, &m_linetypeContinuousId})
    *id = filer->readHardPointerId();
  // The last group mixes signed bytes, integers, doubles and ids. The width of each read matters
  // here: SOLIDHIST is one byte, LOFTPARAM two and TIMEZONE four.
  if (from2007) {
    h.m_CAMERADISPLAY = readFlag(filer);
    kept.m_ints2007[0] = filer->readInt32();
    kept.m_ints2007[1] = filer->readInt32();
    kept.m_double2007 = filer->readDouble();
    for (double* value :
         {&h.m_STEPSPERSEC, &h.m_STEPSIZE, &h.m_3DDWFPREC, &h.m_LENSLENGTH, &h.m_CAMERAHEIGHT})
      *value = filer->readDouble();
    h.m_SOLIDHIST = filer->readInt8();
    h.m_SHOWHIST = filer->readInt8();
    for (double* value : {&h.m_PSOLWIDTH, &h.m_PSOLHEIGHT, &h.m_LOFTANG1, &h.m_LOFTANG2,
                          &h.m_LOFTMAG1, &h.m_LOFTMAG2})
      *value = filer->readDouble();
    h.m_LOFTPARAM = filer->readInt16();
    h.m_LOFTNORMALS = filer->readInt8();
    for (double* value : {&h.m_LATITUDE, &h.m_LONGITUDE, &h.m_NORTHDIRECTION})
      *value = filer->readDouble();
    h.m_TIMEZONE = filer->readInt32();
    for (OdInt8* value :
         {&h.m_LIGHTGLYPHDISPLAY, &h.m_TILEMODELIGHTSYNCH, &h.m_DWFFRAME, &h.m_DGNFRAME})
      *value = filer->readInt8();
    kept.m_flag2007 = readFlag(filer);
    OdCmColor interfere;
    interfere.dwgInColor(filer);
    h.m_INTERFERECOLOR = interfere;
    for (OdDbObjectId* id : {&h.m_INTERFEREOBJVS, &h.m_INTERFEREVPVS, &h.m_DRAGVS})
      *id = filer->readHardPointerId();
    h.m_CSHADOW = filer->readInt8();
    h.m_SHADOWPLANELOCATION = filer->readDouble();
  }
  return eOk;
}

namespace {

// The DWG index of a lineweight: the first index of the table that gives it, by-layer 29.
OdUInt32 lineWeightIndex(OdInt32 lineWeight) {
  // The table gives -1 at index 28 as well as at 29, and a plain search would stop at 28. This
  // test makes by-layer come out as 29.
  if (lineWeight == -1)
    return 29;
  for (OdUInt32 index = 0; index < 32; ++index) {
    if (kLineWeightByIndex[index] == lineWeight)
      return index;
  }
  // A weight the table lacks, such as 17, is written as by-layer. A known one gives its place: 25
  // gives 7.
  return 29;
}

// The word of lineweight and drawing flags for the header's values. The word a file gave is kept
// while it stands for the same values.
OdUInt32 lineWeightFlags(const OdDbHeaderBlock& h, OdInt32 kept) {
  // Repeats the decoding of readDwgHeader and compares it with the current fields. A new bit
  // decoded there must be added here too, or a kept word would be written although its value has
  // changed.
  const auto decodes = [&h](OdUInt32 flags) {
    return kLineWeightByIndex[flags & 0x1F] == h.m_CELWEIGHT &&
           static_cast<OdInt32>((flags >> 5) & 3) == h.m_ENDCAPS &&
           static_cast<OdInt32>((flags >> 7) & 3) == h.m_JOINSTYLE &&
           ((flags & 0x200) ? 0 : 1) == (h.m_LWDISPLAY ? 1 : 0) &&
           ((flags & 0x400) ? 0 : 1) == (h.m_XEDIT ? 1 : 0) &&
           ((flags & 0x800) ? 1 : 0) == (h.m_EXTNAMES ? 1 : 0) &&
           ((flags & 0x2000) ? 1 : 0) == (h.m_PSTYLEMODE ? 1 : 0) &&
           ((flags & 0x4000) ? 1 : 0) == (h.m_OLESTARTUP ? 1 : 0);
  };
  // -1 stands for no kept word. A kept word with lineweight index 28 goes back as it was while
  // CELWEIGHT is still -1, whereas building it anew would give 29 and clear the bits that have no
  // field.
  if (kept != -1 && decodes(static_cast<OdUInt32>(kept)))
    return static_cast<OdUInt32>(kept);
  // Builds the word from the fields alone. CELWEIGHT 25, ENDCAPS 1, JOINSTYLE 2, LWDISPLAY 0,
  // XEDIT 1 and the other switches 0 give 7 + 0x20 + 0x100 + 0x200 = 0x327.
  OdUInt32 flags = lineWeightIndex(h.m_CELWEIGHT);
  // The mask keeps a value in its two bits: 5 would be written as 1 instead of spilling into the
  // join style.
  flags |= (static_cast<OdUInt32>(h.m_ENDCAPS) & 3) << 5;
  flags |= (static_cast<OdUInt32>(h.m_JOINSTYLE) & 3) << 7;
  if (!h.m_LWDISPLAY)
    flags |= 0x200;
  if (!h.m_XEDIT)
    flags |= 0x400;
  if (h.m_EXTNAMES)
    flags |= 0x800;
  if (h.m_PSTYLEMODE)
    flags |= 0x2000;
  if (h.m_OLESTARTUP)
    flags |= 0x4000;
  return flags;
}

// The name an R13 or R14 header gives an arrowhead: the name the file gave while it still leads
// to the same block, else the block's own name (empty for none). Writing makes no block: a
// standard name the drawing lacks would lead to a new block, not to the default arrowhead.
OdString arrowName(const OdDbObjectId& arrow, const OdString& keptName, OdDbDatabase* database) {
  // Without a database no name can be looked up, so the block's own name is used.
  if (database) {
    try {
      const OdDbObjectId found = oddbFindArrowBlock(keptName, database);
      const bool wouldBeMade = found.isNull() && !oddbStandardArrowBlockName(keptName).isEmpty();
      // When the lookup finds nothing and there is no arrow block either, both ids are null and
      // equal, so a name that is not a standard one is still written back as it was read.
      if (found == arrow && !wouldBeMade)
        return keptName;
    } catch (const OdError&) {
      // A name that cannot be looked up is replaced by the block's.
    }
  }
  // An id that is null or can't be opened, or that belongs to something other than a block record,
  // ends as the empty string.
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(arrow.openObjectOrNull());
  return block.isNull() ? OdString() : block->getName();
}

} // namespace

// Mirrors readDwgHeader step by step. Ids are written to filer and the values before the last
// group to out. For filers that are not id-only both are the same object, so the two kinds keep
// their order in the stream.
void OdDbDatabaseImpl::writeDwgHeader(OdDbDwgFiler* filer) const {
  const OdInt32 version = filer->dwgVersion();
  const OdDb::FilerType filerType = filer->filerType();
  const bool fileFiler = filerType == OdDb::kFileFiler;
  // Id-only filers (id collection, purge) get the ids alone: the values before the last group
  // go to a stream that is dropped.
  const bool idOnly = filerType == OdDb::kIdFiler || filerType == OdDb::kPurgeFiler;
  // Declared before the stream that writes into it, so it is destroyed after it.
  OdBinaryData dropped;
  OdStaticRxObject<OdDwgStream> sink;
  if (idOnly)
    sink.openForWrite(&dropped);
  OdDbDwgFiler* const out = idOnly ? static_cast<OdDbDwgFiler*>(&sink) : filer;
  const bool upToR14 = version <= kLastR14;
  const bool upTo2000 = version <= kLast2000;
  const bool from2000 = version > kLastR14;
  const bool from2004 = version > kLast2000;
  const bool from2007 = version > kLast2004;
  const bool from2010 = version > kLast2007;
  const bool from2013 = version > kLast2010;
  const OdDbHeaderBlock& h = m_header;
  const OdDbDwgHeaderKeptValues& kept = m_dwgHeaderKept;

  if (from2013)
    out->writeInt64(static_cast<OdInt64>(h.m_REQUIREDVERSIONS));
  for (double value : m_leadingDoubles)
    out->writeDouble(value);
  for (const OdString& value : m_leadingStrings)
    out->writeString(value);
  for (OdInt32 value : m_leadingInt32)
    out->writeInt32(value);
  if (upToR14)
    out->writeInt16(m_leadingInt16);
  // This id is withheld from id-only filers, unlike the other ids of the header, so an id walk
  // does not follow it.
  if (upTo2000 && !idOnly)
    filer->writeHardPointerId(m_leadingId);

  out->writeBool(h.m_DIMASO != 0);
  out->writeBool(h.m_DIMSHO != 0);
  if (upToR14)
    out->writeBool(kept.m_r14Flags[0] != 0);
  for (OdUInt8 flag : {h.m_PLINEGEN, h.m_ORTHOMODE, h.m_REGENMODE, h.m_FILLMODE, h.m_QTEXTMODE,
                       h.m_PSLTSCALE, h.m_LIMCHECK})
    out->writeBool(flag != 0);
  if (upToR14)
    out->writeBool(kept.m_r14Flags[1] != 0);
  if (from2004)
    out->writeBool(kept.m_flag2004 != 0);
  for (OdUInt8 flag : {h.m_USRTIMER, h.m_SKPOLY, h.m_ANGDIR, h.m_SPLFRAME})
    out->writeBool(flag != 0);
  if (upToR14) {
    out->writeBool(kept.m_r14Flags[2] != 0);
    out->writeBool(kept.m_r14Flags[3] != 0);
  }
  out->writeBool(h.m_MIRRTEXT != 0);
  out->writeBool(h.m_WORLDVIEW != 0);
  if (upToR14)
    out->writeBool(kept.m_r14Flags[4] != 0);
  for (OdUInt8 flag : {h.m_TILEMODE, h.m_PLIMCHECK, h.m_VISRETAIN})
    out->writeBool(flag != 0);
  if (upToR14)
    out->writeBool(kept.m_r14Flags[5] != 0);
  out->writeBool(h.m_DISPSILH != 0);
  out->writeBool(h.m_PELLIPSE != 0);
  out->writeInt16(h.m_PROXYGRAPHICS);
  if (upToR14)
    out->writeInt16(kept.m_r14Shorts[0]);
  for (OdInt16 value : {h.m_TREEDEPTH, h.m_LUNITS, h.m_LUPREC, h.m_AUNITS, h.m_AUPREC})
    out->writeInt16(value);
  if (upToR14)
    out->writeInt16(kept.m_r14Shorts[1]);
  out->writeInt16(h.m_ATTMODE);
  if (upToR14)
    out->writeInt16(kept.m_r14Shorts[2]);
  out->writeInt16(h.m_PDMODE);
  if (upToR14)
    out->writeInt16(kept.m_r14Shorts[3]);
  if (from2004) {
    for (int i = 0; i < 3; ++i)
      out->writeInt32(kept.m_ints2004[i]);
  }
  for (OdInt16 value :
       {h.m_USERI1, h.m_USERI2, h.m_USERI3, h.m_USERI4, h.m_USERI5, h.m_SPLINESEGS, h.m_SURFU,
        h.m_SURFV, h.m_SURFTYPE, h.m_SURFTAB1, h.m_SURFTAB2, h.m_SPLINETYPE, h.m_SHADEDGE,
        h.m_SHADEDIF, h.m_UNITMODE, h.m_MAXACTVP, h.m_ISOLINES, h.m_CMLJUST, h.m_TEXTQLTY})
    out->writeInt16(value);
  for (double value :
       {h.m_LTSCALE,  h.m_TEXTSIZE, h.m_TRACEWID, h.m_SKETCHINC, h.m_FILLETRAD, h.m_THICKNESS,
        h.m_ANGBASE,  h.m_PDSIZE,   h.m_PLINEWID, h.m_USERR1,    h.m_USERR2,    h.m_USERR3,
        h.m_USERR4,   h.m_USERR5,   h.m_CHAMFERA, h.m_CHAMFERB,  h.m_CHAMFERC,  h.m_CHAMFERD,
        h.m_FACETRES, h.m_CMLSCALE, h.m_CELTSCALE})
    out->writeDouble(value);
  out->writeString(h.m_MENUNAME);
  oddbWriteJulianDate(out, h.m_TDUCREATE);
  oddbWriteJulianDate(out, h.m_TDUUPDATE);
  if (from2004) {
    for (int i = 3; i < 6; ++i)
      out->writeInt32(kept.m_ints2004[i]);
  }
  oddbWriteJulianDate(out, h.m_TDINDWG);
  oddbWriteJulianDate(out, h.m_TDUSRTIMER);
  h.m_CECOLOR.dwgOutColor(out);
  // The value is taken from nextHandle(), not from m_handseed directly. A later read of the file
  // stores it as the seed.
  if (fileFiler)
    out->writeDbHandle(nextHandle());
  // Written to filer and not to out: through out, an id-only filer would lose the reference to the
  // sink. A new id added to this method needs the same care.
  filer->writeHardPointerId(h.m_CLAYER);
  filer->writeHardPointerId(h.m_TEXTSTYLE);
  filer->writeHardPointerId(h.m_CELTYPE);
  if (from2007)
    filer->writeHardPointerId(h.m_CMATERIAL);
  filer->writeHardPointerId(h.m_DIMSTYLE);
  filer->writeHardPointerId(h.m_CMLSTYLE);
  if (from2000)
    out->writeDouble(h.m_PSVPSCALE);

  out->writePoint3d(h.m_PINSBASE);
  out->writePoint3d(h.m_PEXTMIN);
  out->writePoint3d(h.m_PEXTMAX);
  out->writePoint2d(h.m_PLIMMIN);
  out->writePoint2d(h.m_PLIMMAX);
  out->writeDouble(h.m_PELEVATION);
  out->writePoint3d(h.m_PUCSORG);
  // The inverse of asVector in the reader: the direction is added to the origin to make a point
  // with the same coordinates.
  out->writePoint3d(OdGePoint3d::kOrigin + h.m_PUCSXDIR);
  out->writePoint3d(OdGePoint3d::kOrigin + h.m_PUCSYDIR);
  filer->writeHardPointerId(h.m_PUCSNAME);
  if (from2000) {
    filer->writeHardPointerId(m_curPUcsOrthoRefId);
    out->writeInt16(h.m_PUCSORTHOVIEW);
    filer->writeHardPointerId(h.m_PUCSBASE);
    for (const OdGePoint3d& point : {h.m_PUCSORGTOP, h.m_PUCSORGBOTTOM, h.m_PUCSORGLEFT,
                                     h.m_PUCSORGRIGHT, h.m_PUCSORGFRONT, h.m_PUCSORGBACK})
      out->writePoint3d(point);
  }

  out->writePoint3d(h.m_INSBASE);
  out->writePoint3d(h.m_EXTMIN);
  out->writePoint3d(h.m_EXTMAX);
  out->writePoint2d(h.m_LIMMIN);
  out->writePoint2d(h.m_LIMMAX);
  out->writeDouble(h.m_ELEVATION);
  out->writePoint3d(h.m_UCSORG);
  out->writePoint3d(OdGePoint3d::kOrigin + h.m_UCSXDIR);
  out->writePoint3d(OdGePoint3d::kOrigin + h.m_UCSYDIR);
  filer->writeHardPointerId(h.m_UCSNAME);
  if (from2000) {
    filer->writeHardPointerId(m_curUcsOrthoRefId);
    out->writeInt16(h.m_UCSORTHOVIEW);
    filer->writeHardPointerId(h.m_UCSBASE);
    for (const OdGePoint3d& point : {h.m_UCSORGTOP, h.m_UCSORGBOTTOM, h.m_UCSORGLEFT,
                                     h.m_UCSORGRIGHT, h.m_UCSORGFRONT, h.m_UCSORGBACK})
      out->writePoint3d(point);
    out->writeString(m_DIMPOST);
    out->writeString(m_DIMAPOST);
  } else {
    for (OdUInt8 flag : {m_DIMTOL, m_DIMLIM, m_DIMTIH, m_DIMTOH, m_DIMSE1, m_DIMSE2, m_DIMALT,
                         m_DIMTOFL, m_DIMSAH, m_DIMTIX, m_DIMSOXD})
      out->writeBool(flag != 0);
    // Up to R14 the file has one byte for this value, so the 16-bit writes used for newer releases
    // further down can't be shared with this branch.
    out->writeUInt8(static_cast<OdUInt8>(m_DIMALTD));
    out->writeUInt8(m_DIMZIN);
    out->writeBool(m_DIMSD1 != 0);
    out->writeBool(m_DIMSD2 != 0);
    out->writeUInt8(m_DIMTOLJ);
    out->writeUInt8(static_cast<OdUInt8>(m_DIMJUST));
    out->writeUInt8(static_cast<OdUInt8>(dimfit()));
    out->writeBool(m_DIMUPT != 0);
    out->writeUInt8(m_DIMTZIN);
    out->writeUInt8(m_DIMALTZ);
    out->writeUInt8(m_DIMALTTZ);
    out->writeUInt8(static_cast<OdUInt8>(m_DIMTAD));
    out->writeInt16(static_cast<OdInt16>(dimunit()));
    for (OdInt16 value : {m_DIMAUNIT, m_DIMDEC, m_DIMTDEC, m_DIMALTU, m_DIMALTTD})
      out->writeInt16(value);
    filer->writeHardPointerId(m_DIMTXSTY);
  }

  for (double value :
       {m_DIMSCALE, m_DIMASZ, m_DIMEXO, m_DIMDLI, m_DIMEXE, m_DIMRND, m_DIMDLE, m_DIMTP, m_DIMTM})
    out->writeDouble(value);
  if (from2007) {
    out->writeDouble(m_DIMFXL);
    out->writeDouble(m_DIMJOGANG);
    out->writeInt16(m_DIMTFILL);
    m_DIMTFILLCLR.dwgOutColor(out);
  }
  if (from2000) {
    for (OdUInt8 flag : {m_DIMTOL, m_DIMLIM, m_DIMTIH, m_DIMTOH, m_DIMSE1, m_DIMSE2})
      out->writeBool(flag != 0);
    // Written with 16 bits, of which the reader takes the low byte. A member that fits in a byte
    // therefore comes back unchanged.
    out->writeInt16(m_DIMTAD);
    out->writeInt16(m_DIMZIN);
    out->writeInt16(m_DIMAZIN);
  }
  if (from2007)
    out->writeInt16(m_DIMARCSYM);
  for (double value :
       {m_DIMTXT, m_DIMCEN, m_DIMTSZ, m_DIMALTF, m_DIMLFAC, m_DIMTVP, m_DIMTFAC, m_DIMGAP})
    out->writeDouble(value);
  if (upToR14) {
    out->writeString(m_DIMPOST);
    out->writeString(m_DIMAPOST);
    // The order must match m_arrowNames, since each id is paired with the name kept at the same
    // index. An arrow changed since the read no longer matches its kept name and gets the name of
    // its new block.
    const OdDbObjectId arrows[3] = {m_DIMBLK, m_DIMBLK1, m_DIMBLK2};
    for (int i = 0; i < 3; ++i)
      out->writeString(arrowName(arrows[i], kept.m_arrowNames[i], m_pDatabase));
  } else {
    out->writeDouble(m_DIMALTRND);
    out->writeBool(m_DIMALT != 0);
    out->writeInt16(m_DIMALTD);
    for (OdUInt8 flag : {m_DIMTOFL, m_DIMSAH, m_DIMTIX, m_DIMSOXD})
      out->writeBool(flag != 0);
  }
  m_DIMCLRD.dwgOutColor(out);
  m_DIMCLRE.dwgOutColor(out);
  m_DIMCLRT.dwgOutColor(out);
  if (from2000) {
    for (OdInt16 value : {m_DIMADEC, m_DIMDEC, m_DIMTDEC, m_DIMALTU, m_DIMALTTD, m_DIMAUNIT,
                          m_DIMFRAC, m_DIMLUNIT, m_DIMDSEP, m_DIMTMOVE})
      out->writeInt16(value);
    out->writeInt16(m_DIMJUST);
    out->writeBool(m_DIMSD1 != 0);
    out->writeBool(m_DIMSD2 != 0);
    for (OdUInt8 value : {m_DIMTOLJ, m_DIMTZIN, m_DIMALTZ, m_DIMALTTZ})
      out->writeInt16(value);
    out->writeBool(m_DIMUPT != 0);
    out->writeInt16(m_DIMATFIT);
  }
  if (from2007)
    out->writeBool(m_DIMFXLON != 0);
  if (from2010) {
    out->writeBool(m_DIMTXTDIRECTION != 0);
    out->writeDouble(m_DIMALTMZF);
    out->writeString(m_DIMALTMZS);
    out->writeDouble(m_DIMMZF);
    out->writeString(m_DIMMZS);
  }
  if (from2000) {
    for (const OdDbObjectId& id : {m_DIMTXSTY, m_DIMLDRBLK, m_DIMBLK, m_DIMBLK1, m_DIMBLK2})
      filer->writeHardPointerId(id);
  }
  if (from2007) {
    for (const OdDbObjectId& id : {m_DIMLTYPE, m_DIMLTEX1, m_DIMLTEX2})
      filer->writeHardPointerId(id);
  }
  if (from2000) {
    out->writeInt16(m_DIMLWD);
    out->writeInt16(m_DIMLWE);
  }

  // The reader takes all nine table ids in one run. The list is split here only so that the font
  // table can be put in after the text styles for id walks; for other filers the sequence is the
  // same nine ids.
  for (const OdDbObjectId& id : {m_blockTableId, m_layerTableId, m_textStyleTableId})
    filer->writeHardOwnershipId(id);
  // The font table is reached by the id walks only.
  if (idOnly) {
    // Without a database, or without a font table, a null id is written instead, so the number of
    // ids in a walk does not depend on it.
    const OdSmartPtr<OdDbFontTable> fonts =
        m_pDatabase ? oddbOpenFontTable(m_pDatabase) : OdSmartPtr<OdDbFontTable>();
    filer->writeHardOwnershipId(fonts.isNull() ? OdDbObjectId() : fonts->objectId());
  }
  for (const OdDbObjectId& id : {m_linetypeTableId, m_viewTableId, m_ucsTableId, m_viewportTableId,
                                 m_regAppTableId, m_dimStyleTableId})
    filer->writeHardOwnershipId(id);
  // Id walks get this table whatever the version, while a file holds it only up to 2000. Other
  // filers get nothing here, just as the reader expects nothing from them.
  if (idOnly || (upTo2000 && fileFiler))
    filer->writeHardOwnershipId(m_vxTableId);
  filer->writeHardPointerId(m_groupDictionaryId);
  filer->writeHardPointerId(m_mlineStyleDictionaryId);
  filer->writeHardOwnershipId(m_namedObjectsDictionaryId);
  if (from2000) {
    out->writeInt16(h.m_TSTACKALIGN);
    out->writeInt16(h.m_TSTACKSIZE);
    out->writeString(h.m_HYPERLINKBASE);
    out->writeString(h.m_STYLESHEET);
    filer->writeHardPointerId(m_layoutDictionaryId);
    filer->writeHardPointerId(m_plotSettingsDictionaryId);
    filer->writeHardPointerId(m_plotStyleNameDictionaryId);
  }
  if (from2004) {
    filer->writeHardPointerId(m_materialDictionaryId);
    filer->writeHardPointerId(m_colorDictionaryId);
  }
  if (from2007)
    filer->writeHardPointerId(m_visualStyleDictionaryId);
  if (from2013)
    filer->writeHardPointerId(m_ac1027HeaderId);
  if (from2000) {
    // The kept word is used again only if it still stands for the current fields, so a changed
    // CELWEIGHT or switch does reach the file.
    out->writeInt32(static_cast<OdInt32>(lineWeightFlags(h, kept.m_lineweightFlags)));
    out->writeInt16(static_cast<OdInt16>(h.m_INSUNITS));
    out->writeInt16(static_cast<OdInt16>(h.m_CEPSNTYPE));
    if (h.m_CEPSNTYPE == 3)
      filer->writeHardPointerId(h.m_CEPSNID);
    out->writeString(h.m_FINGERPRINTGUID);
    out->writeString(h.m_VERSIONGUID);
  }
  if (from2004) {
    out->writeUInt8(static_cast<OdUInt8>(h.m_SORTENTS));
    out->writeUInt8(static_cast<OdUInt8>(h.m_INDEXCTL));
    out->writeUInt8(h.m_HIDETEXT);
    out->writeInt8(static_cast<OdInt8>(h.m_XCLIPFRAME));
    out->writeUInt8(static_cast<OdUInt8>(h.m_DIMASSOC));
    out->writeUInt8(static_cast<OdUInt8>(h.m_HALOGAP));
    out->writeInt16(h.m_OBSCUREDCOLOR);
    out->writeInt16(h.m_INTERSECTIONCOLOR);
    out->writeUInt8(static_cast<OdUInt8>(h.m_OBSCUREDLTYPE));
    out->writeUInt8(h.m_INTERSECTIONDISPLAY);
    out->writeString(h.m_PROJECTNAME);
  }
  // With a database the current paper space is asked for, which may differ from the one the file
  // named. The remembered id serves only when no database is attached.
  filer->writeHardPointerId(m_pDatabase ? m_pDatabase->getPaperSpaceId() : m_filePaperSpaceId);
  for (const OdDbObjectId& id :
       {m_modelSpaceId, m_linetypeByLayerId, m_linetypeByBlockId, m_linetypeContinuousId})
    filer->writeHardPointerId(id);
  // From here plain values go to filer as well, so id-only filers receive them too and the sink is
  // no longer used.
  if (from2007) {
    filer->writeBool(h.m_CAMERADISPLAY != 0);
    filer->writeInt32(kept.m_ints2007[0]);
    filer->writeInt32(kept.m_ints2007[1]);
    filer->writeDouble(kept.m_double2007);
    for (double value :
         {h.m_STEPSPERSEC, h.m_STEPSIZE, h.m_3DDWFPREC, h.m_LENSLENGTH, h.m_CAMERAHEIGHT})
      filer->writeDouble(value);
    filer->writeInt8(h.m_SOLIDHIST);
    filer->writeInt8(h.m_SHOWHIST);
    for (double value :
         {h.m_PSOLWIDTH, h.m_PSOLHEIGHT, h.m_LOFTANG1, h.m_LOFTANG2, h.m_LOFTMAG1, h.m_LOFTMAG2})
      filer->writeDouble(value);
    filer->writeInt16(static_cast<OdInt16>(h.m_LOFTPARAM));
    filer->writeInt8(static_cast<OdInt8>(h.m_LOFTNORMALS));
    for (double value : {h.m_LATITUDE, h.m_LONGITUDE, h.m_NORTHDIRECTION})
      filer->writeDouble(value);
    filer->writeInt32(h.m_TIMEZONE);
    for (OdInt8 value : {h.m_LIGHTGLYPHDISPLAY, h.m_TILEMODELIGHTSYNCH, h.m_DWFFRAME, h.m_DGNFRAME})
      filer->writeInt8(value);
    filer->writeBool(kept.m_flag2007 != 0);
    h.m_INTERFERECOLOR.dwgOutColor(filer);
    for (const OdDbObjectId& id : {h.m_INTERFEREOBJVS, h.m_INTERFEREVPVS, h.m_DRAGVS})
      filer->writeHardPointerId(id);
    filer->writeInt8(static_cast<OdInt8>(h.m_CSHADOW));
    filer->writeDouble(h.m_SHADOWPLANELOCATION);
  }
  // A wblock clone copies the registered application "ACAD" with the header.
  if (filerType == OdDb::kWblockCloneFiler) {
    // The stored id is preferred, and the database is asked only when it is null. readDwgHeader
    // has no matching read: this is an added reference, not a field of the header.
    OdDbObjectId acad = m_acadRegAppId;
    if (acad.isNull() && m_pDatabase)
      acad = m_pDatabase->getRegAppAcadId();
    filer->addReference(acad, OdDb::kHardPointerRef);
  }
}
