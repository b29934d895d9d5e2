// The file header of the R12 family: section locators, table descriptors and header variables at
// fixed offsets (those of AC1009; older releases leave out the groups named below), then the
// header CRC from AC1007 on.

#include "fileio/dwg/r12/OdDwgR12FileLoader.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "fileio/dwg/r12/OdR12DwgFiler.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

// The numbers rise with the release, so readR12Header can decide with plain comparisons whether a
// group of fields is in the file. A new constant must keep that order.
constexpr OdInt32 kAC1002 = 9;
constexpr OdInt32 kAC1003 = 10;
constexpr OdInt32 kAC1004 = 11;
constexpr OdInt32 kAC1005 = 12;
constexpr OdInt32 kAC1006 = 13;
constexpr OdInt32 kAC1007 = 14;

// The header's fields, read in file order.
class HeaderReader {
public:
  // Both objects are held by reference and must outlive the reader. Each read moves the shared
  // filer forward, so the order of the calls is the file layout.
  HeaderReader(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer)
      : m_loader(loader), m_filer(filer) {}

  OdInt16 rs() { return m_filer.readInt16(); }
  OdUInt8 rc() { return m_filer.readUInt8(); }
  double rd() { return m_filer.readDouble(); }
  OdGePoint2d point2d() { return m_filer.readPoint2d(); }
  OdGeVector2d vector2d() { return m_filer.readVector2d(); }
  OdGePoint3d point3d() { return m_filer.readPoint3d(); }
  OdGeVector3d vector3d() { return m_filer.readVector3d(); }
  // Takes two bytes where byteFlag takes one; both turn a nonzero value into 1. Swapping them
  // shifts the fields that follow by a byte.
  OdUInt8 flag() { return rs() != 0 ? 1 : 0; }
  OdUInt8 byteFlag() { return rc() != 0 ? 1 : 0; }
  OdString text(OdUInt32 size) { return m_loader.readFixedString(m_filer, size); }
  OdCmColor color() {
    OdCmColor value;
    // The signed value is passed on as unsigned: -1 becomes 65535.
    value.setColorIndex(static_cast<OdUInt16>(rs()));
    return value;
  }
  // Reads the bytes instead of seeking past them, so that they pass through the stream and count
  // in the header CRC. Sizes above the buffer go in pieces: 148 is read as 146, then 2.
  void skip(OdUInt32 size) {
    OdUInt8 bytes[146];
    while (size > 0) {
      const OdUInt32 chunk = size < sizeof bytes ? size : OdUInt32(sizeof bytes);
      m_filer.readBytes(bytes, chunk);
      size -= chunk;
    }
  }
  // RS record size, RL record count, RL offset; with `shortCount` only the low 16 bits of the
  // count.
  DwgR12FileInfo::TableDescriptor descriptor(bool shortCount) {
    // Takes ten bytes (2 + 4 + 4). The count's four bytes are consumed even when its high half is
    // dropped, which keeps the offset in place: with `shortCount`, 0x00030005 gives 5 records.
    DwgR12FileInfo::TableDescriptor result;
    result.recordSize = static_cast<OdUInt16>(rs());
    result.recordCount = static_cast<OdUInt32>(m_filer.readInt32());
    if (shortCount)
      result.recordCount &= 0xFFFF;
    result.offset = static_cast<OdUInt32>(m_filer.readInt32());
    return result;
  }

private:
  OdDwgR12FileLoader& m_loader;
  OdR12DwgFiler& m_filer;
};

} // namespace

// Reads the header in one forward pass, so a field that a release stores but the database should
// not take is still read, then dropped. Drawing variables go to the database; section addresses,
// table descriptors, the active view and the table indices stay in the loader for later steps. The
// release must be known before the call.
void OdDwgR12FileLoader::readR12Header() {
  OdDbDatabase* db = database();
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  OdDbHeaderBlock& h = dbImpl->m_header;
  const OdInt32 version = dwgVersion();

  // The code page set before this call has to outlast the reset to defaults. It is replaced
  // further down if the header holds an accepted one.
  const auto codePage = h.m_DWGCODEPAGE;
  dbImpl->setHeaderDefaults(0);
  h.m_DWGCODEPAGE = codePage;

  // The release string again, so that the CRC covers the header from its first byte.
  OdStreamBuf* file = stream();
  file->seek(0, OdDb::kSeekFromStart);
  if (OdStreamWithCrc16* crc = crcStream())
    crc->setCrc(0);
  OdStaticRxObject<OdR12DwgFiler> filer;
  filer.attach(file, this);
  HeaderReader in(*this, filer);
  // These 17 bytes put the header size at offset 17; with the byte skipped after it, the section
  // addresses start at 20.
  in.skip(6 + 11);

  m_headerSize = static_cast<OdUInt16>(in.rs());
  const bool earlyLevel = version == kAC1005 || version == kAC1006;
  // AC1005 and AC1006 files with a smaller size count as 160 in the `level` tests, so a size of 74
  // still passes `level > 80` and MIRRTEXT is kept. Tests on m_headerSize see the stored value.
  const OdUInt16 level = earlyLevel && m_headerSize < 160 ? OdUInt16(160) : m_headerSize;
  in.skip(1);
  m_entitiesStart = static_cast<OdUInt32>(filer.readInt32());
  m_entitiesEnd = static_cast<OdUInt32>(filer.readInt32());
  m_blocksStart = static_cast<OdUInt32>(filer.readInt32());
  // The top two bits are not part of the size: 0x40000200 gives 0x200.
  m_blocksSize = static_cast<OdUInt32>(filer.readInt32()) & 0x3FFFFFFF;
  m_extraStart = static_cast<OdUInt32>(filer.readInt32());
  m_extraSize = static_cast<OdUInt32>(filer.readInt32()) & 0x3FFFFFFF;
  // With no address stored, the extra section is taken to start where the blocks end: 0x1000 plus
  // size 0x200 gives 0x1200.
  if (m_extraStart == 0)
    m_extraStart = m_blocksStart + m_blocksSize;

  // Block, layer, text style, linetype and view descriptors.
  const bool shortCounts = version <= kAC1003;
  // The list is in file order, not in table number order. Five descriptors of ten bytes from
  // offset 44 end at 94, where INSBASE starts.
  for (int table : {1, 3, 4, 2, 5})
    m_tables[table] = in.descriptor(shortCounts);

  h.m_INSBASE = in.point3d();
  // Read for each release to keep the position, but stored from AC1007 on; older files keep the
  // default.
  const OdUInt8 plineGen = in.flag();
  if (version >= kAC1007)
    h.m_PLINEGEN = plineGen;
  h.m_EXTMIN = in.point3d();
  h.m_EXTMAX = in.point3d();
  h.m_LIMMIN = in.point2d();
  h.m_LIMMAX = in.point2d();
  m_activeView.center = in.point2d();
  in.skip(8);
  m_activeView.height = in.rd();
  m_activeView.snapMode = in.rs();
  m_activeView.snapUnit = in.vector2d();
  m_activeView.snapBase = in.point2d();
  m_activeView.snapAngle = in.rd();
  m_activeView.snapStyle = in.rs();
  m_activeView.snapIsoPair = in.rs();
  m_activeView.gridMode = in.rs();
  m_activeView.gridUnit = in.vector2d();
  h.m_ORTHOMODE = in.flag();
  h.m_REGENMODE = in.flag();
  h.m_FILLMODE = in.flag();
  h.m_QTEXTMODE = in.flag();
  in.skip(2);
  h.m_LTSCALE = in.rd();
  h.m_TEXTSIZE = in.rd();
  h.m_TRACEWID = in.rd();
  // Kept as an index, because the layer table is reached through the descriptors above and has not
  // been read yet. The text style, linetype, UCS and dimension style indices are held the same
  // way.
  m_layerIndex = in.rs();
  in.skip(10);
  const OdUInt8 paperLinetypeScale = in.byteFlag();
  h.m_PSLTSCALE = version == OdDb::kAC1009 ? paperLinetypeScale : OdUInt8(0);
  in.skip(1);
  const OdInt16 treeDepth = in.rs();
  // A zero depth, or a release other than AC1009, gives 3020.
  h.m_TREEDEPTH = version == OdDb::kAC1009 && treeDepth != 0 ? treeDepth : OdInt16(3020);
  in.skip(10);
  h.m_LUNITS = in.rs();
  h.m_LUPREC = in.rs();
  in.skip(2 + 16);
  h.m_SKETCHINC = in.rd();
  h.m_FILLETRAD = in.rd();
  h.m_AUNITS = in.rs();
  h.m_AUPREC = in.rs();
  m_textStyleIndex = in.rs();
  in.skip(2);
  h.m_ATTMODE = in.rs();
  // The menu name is stored in two pieces, 15 bytes here and 45 after LIMCHECK, so it is joined
  // before it goes to MENUNAME.
  OdString menu = in.text(15);
  // The pointers stand in file order, ten doubles or 80 bytes. Reordering the list would put
  // values into the wrong variables without any error.
  for (double* value : {&dbImpl->m_DIMSCALE, &dbImpl->m_DIMASZ, &dbImpl->m_DIMEXO,
                        &dbImpl->m_DIMDLI, &dbImpl->m_DIMEXE, &dbImpl->m_DIMTP, &dbImpl->m_DIMTM,
                        &dbImpl->m_DIMTXT, &dbImpl->m_DIMCEN, &dbImpl->m_DIMTSZ})
    *value = in.rd();
  for (OdUInt8* value : {&dbImpl->m_DIMTOL, &dbImpl->m_DIMLIM, &dbImpl->m_DIMTIH, &dbImpl->m_DIMTOH,
                         &dbImpl->m_DIMSE1, &dbImpl->m_DIMSE2})
    *value = in.byteFlag();
  // Kept as the raw byte, not reduced to 0 or 1 like the flags before it.
  dbImpl->m_DIMTAD = in.rc();
  h.m_LIMCHECK = in.flag();
  menu += in.text(45);
  h.m_MENUNAME = menu;
  h.m_ELEVATION = in.rd();
  h.m_THICKNESS = in.rd();
  m_activeView.direction = in.vector3d();
  in.skip(146 + 2);
  dbImpl->m_DIMZIN = in.rc();
  dbImpl->m_DIMRND = in.rd();
  dbImpl->m_DIMDLE = in.rd();
  m_arrowNames[0] = in.text(31);
  in.skip(4 + 2);
  h.m_CECOLOR = in.color();
  m_linetypeIndex = in.rs();
  h.m_TDUCREATE = oddbReadJulianDate(&filer);
  h.m_TDUUPDATE = oddbReadJulianDate(&filer);
  h.m_TDINDWG = oddbReadJulianDate(&filer);
  h.m_TDUSRTIMER = oddbReadJulianDate(&filer);
  h.m_USRTIMER = in.flag();
  m_activeView.fastZoom = in.rs();
  h.m_SKPOLY = in.flag();
  in.skip(14);
  h.m_ANGBASE = in.rd();
  h.m_ANGDIR = in.flag();
  h.m_PDMODE = in.rs();
  h.m_PDSIZE = in.rd();
  h.m_PLINEWID = in.rd();

  // The user variables are left out of early files with a small header.
  if (version > kAC1002 || m_headerSize > 104) {
    for (OdInt16* value : {&h.m_USERI1, &h.m_USERI2, &h.m_USERI3, &h.m_USERI4, &h.m_USERI5})
      *value = in.rs();
    for (double* value : {&h.m_USERR1, &h.m_USERR2, &h.m_USERR3, &h.m_USERR4, &h.m_USERR5})
      *value = in.rd();
  } else {
    // Nothing is read in this case, so the next field follows PLINEWID directly.
    for (OdInt16* value : {&h.m_USERI1, &h.m_USERI2, &h.m_USERI3, &h.m_USERI4, &h.m_USERI5})
      *value = 0;
    for (double* value : {&h.m_USERR1, &h.m_USERR2, &h.m_USERR3, &h.m_USERR4, &h.m_USERR5})
      *value = 0.0;
  }
  if (version >= kAC1003) {
    dbImpl->m_DIMALT = in.byteFlag();
    dbImpl->m_DIMALTD = in.rc();
    h.m_DIMASO = in.byteFlag();
    h.m_DIMSHO = in.byteFlag();
    dbImpl->m_DIMPOST = in.text(16);
    dbImpl->m_DIMAPOST = in.text(16);
    dbImpl->m_DIMALTF = in.rd();
    dbImpl->m_DIMLFAC = in.rd();
  }
  if (version >= kAC1004) {
    h.m_SPLINESEGS = in.rs();
    h.m_SPLFRAME = in.flag();
    in.skip(2 + 2);
    h.m_CHAMFERA = in.rd();
    h.m_CHAMFERB = in.rd();
    // The two bytes are consumed whether or not the level lets the value be stored.
    const OdUInt8 mirrorText = in.flag();
    if (level > 80)
      h.m_MIRRTEXT = mirrorText;
  }
  if (version >= kAC1005) {
    m_tables[6] = in.descriptor(false);
    const OdInt16 drawingCodePage = in.rs();
    // A number outside 1 to 44, such as 0 or 45, leaves the code page saved at the top in force.
    if (version >= kAC1007 && drawingCodePage >= 1 && drawingCodePage <= 44)
      h.m_DWGCODEPAGE = drawingCodePage;
    h.m_UCSORG = in.point3d();
    h.m_UCSXDIR = in.vector3d();
    h.m_UCSYDIR = in.vector3d();
    m_activeView.target = in.point3d();
    m_activeView.lensLength = in.rd();
    m_activeView.twist = in.rd();
    m_activeView.frontClip = in.rd();
    m_activeView.backClip = in.rd();
    in.skip(2);
    dbImpl->m_DIMTOFL = in.byteFlag();
    m_arrowNames[1] = in.text(32);
    in.skip(1);
    m_arrowNames[2] = in.text(32);
    in.skip(1);
    dbImpl->m_DIMSAH = in.byteFlag();
    dbImpl->m_DIMTIX = in.byteFlag();
    dbImpl->m_DIMSOXD = in.byteFlag();
    dbImpl->m_DIMTVP = in.rd();
    in.skip(32 + 1);
    // In AC1009 these two bytes and the eight of the seed start at 0x4EC, where checkR12Layout
    // reads them again. A zero here gives a null seed, though its bytes are still consumed.
    const OdInt16 handles = in.rs();
    const OdDbHandle seed = filer.readDbHandle();
    dbImpl->m_handseed = handles != 0 ? seed : OdDbHandle();
    for (OdInt16* value : {&h.m_SURFU, &h.m_SURFV, &h.m_SURFTYPE, &h.m_SURFTAB1, &h.m_SURFTAB2})
      *value = in.rs();
    m_tables[7] = in.descriptor(false);
    in.skip(2);
    h.m_SPLINETYPE = in.rs();
    m_activeView.iconMode = in.rs();
    m_ucsIndex = in.rs();
    // Read into a local first: AC1005 and AC1006 have these ten bytes, but their values must not
    // reach m_tables.
    const DwgR12FileInfo::TableDescriptor regApps = in.descriptor(false);
    if (version >= kAC1007 && level > 159)
      m_tables[8] = regApps;
    in.skip(2);
  }
  if (version >= kAC1007) {
    in.skip(2 + 2);
    m_tables[9] = in.descriptor(false);
    m_dimStyleIndex = in.rs();
    in.skip(3);
    dbImpl->m_DIMCLRD = in.color();
    dbImpl->m_DIMCLRE = in.color();
    dbImpl->m_DIMCLRT = in.color();
    h.m_SHADEDGE = in.rs();
    h.m_SHADEDIF = in.rs();
    h.m_UNITMODE = in.rs();
    in.skip(2);
    // The lengths of this array and of the string array below set how many bytes are read, so
    // resizing either one moves the fields after them.
    for (double& value : dbImpl->m_leadingDoubles)
      value = in.rd();
    for (OdString& value : dbImpl->m_leadingStrings)
      value = in.text(32);
    dbImpl->m_DIMTFAC = in.rd();
    h.m_PUCSORG = in.point3d();
    h.m_PUCSXDIR = in.vector3d();
    h.m_PUCSYDIR = in.vector3d();
    m_paperUcsIndex = in.rs();
    h.m_TILEMODE = in.flag();
    h.m_PLIMCHECK = in.flag();
    // A viewport's id number, not a table index; in AC1009 it stands at 0x635.
    m_currentViewportNumber = in.rs();
    h.m_PEXTMIN = in.point3d();
    h.m_PEXTMAX = in.point3d();
    h.m_PLIMMIN = in.point2d();
    h.m_PLIMMAX = in.point2d();
    h.m_PINSBASE = in.point3d();
    m_tables[10] = in.descriptor(false);
    h.m_MAXACTVP = in.rs();
    dbImpl->m_DIMGAP = in.rd();
    h.m_PELEVATION = in.rd();
    const OdUInt8 visRetain = in.flag();
    if (level > 204)
      h.m_VISRETAIN = visRetain;

    OdStreamWithCrc16* crc = crcStream();
    // The XOR has to come after the last covered field and before the two stored CRC bytes, since
    // skip runs those through the stream as well. The check itself is made for a header size of
    // 205.
    if (crc)
      crc->setCrc(static_cast<OdUInt16>(crc->crc() ^ 0x6718));
    in.skip(2);
    if (m_headerSize == 205)
      checkR12Crc(u"Header");
  }
}
