// The HEADER section of written DXF files: the variables of OdDxfHeaderOut.def in its order, each
// a group 9 with its name and the groups of its value, for the releases its row names.

#include "fileio/dxf/OdDbDxfWriter.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/host/OdDbReleaseCodes.h"
#include "database/core/objects/OdDbDatabaseSummaryInfo.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbFiler.h"
#include "database/services/OdDbSummaryInfoImpl.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdCodePage.h"
#include "runtime/values/OdJulianDateTime.h"

namespace {

// Decimal places of a date in days: 1e-9 of a day is about 0.09 ms, finer than the millisecond the
// value holds.
constexpr int kDatePrecision = 9;
constexpr int kDurationPrecision = 10;
constexpr int kUcsPrecision = 16;
constexpr OdInt32 kLastCodePage = CP_CNT;
// The CEPSNTYPE value for which plotStyleByName answers true.
constexpr OdInt32 kByName = 3;

// One run of the HEADER writer: the filer, the database, the release and the summary
// information once a row needs it.
class HeaderWriter {
public:
  // Both pointers are used at once, so neither may be null.
  HeaderWriter(OdDbDxfFiler* filer, OdDbDatabase* database)
      : m_filer(filer), m_db(database), m_dbImpl(OdDbDatabaseImpl::getImpl(database)),
        m_host(database->appServices()), m_version(filer->dwgVersion(&m_maintenance)) {}

  // Values by kind.
  void putInt16(int group, OdInt64 value) { m_filer->writeInt16(group, OdInt16(value)); }
  // The wide parameter lets rows pass getters of different integer types; the value is narrowed
  // here.
  void putInt8(int group, OdInt64 value) { m_filer->writeInt8(group, OdInt8(value)); }
  void putBool(int group, OdInt64 value) { m_filer->writeBool(group, value != 0); }
  void putReal(int group, double value) { m_filer->writeDouble(group, value); }
  void putAngle(int group, double value) { m_filer->writeAngle(group, value); }
  // The cast keeps the bits, as the filer takes a signed number.
  void putInt64(int group, OdUInt64 value) { m_filer->writeInt64(group, OdInt64(value)); }
  void putText(int group, const OdString& value) { m_filer->writeString(group, value); }
  // Just the colour index goes out, whatever else the colour holds.
  void putColour(int group, const OdCmColor& value) {
    m_filer->writeInt16(group, OdInt16(value.colorIndex()));
  }
  void putPoint2d(int group, const OdGePoint2d& value) { m_filer->writePoint2d(group, value); }
  void putPoint3d(int group, const OdGePoint3d& value) { m_filer->writePoint3d(group, value); }
  // Written with 16 decimal places whatever precision the filer was given.
  void putPoint3dP16(int group, const OdGePoint3d& value) {
    m_filer->writePoint3d(group, value, kUcsPrecision);
  }
  void putVector3dP16(int group, const OdGeVector3d& value) {
    m_filer->writePoint3d(group, OdGePoint3d(value.x, value.y, value.z), kUcsPrecision);
  }
  void putDate(int group, const OdJulianDateTime& value) {
    m_filer->writeDouble(group, days(value), kDatePrecision);
  }
  void putDuration(int group, const OdJulianDateTime& value) {
    m_filer->writeDouble(group, days(value), kDurationPrecision);
  }

  // Handlers.
  void putReleaseName() { putText(1, OdString(oddbDwgReleaseName(m_version))); }
  void putMaintenanceRelease() { putInt16(70, m_maintenance); }
  void putCodePage();
  void putTitle() { putText(1, summary()->getTitle()); }
  void putSubject() { putText(1, summary()->getSubject()); }
  void putAuthor() { putText(1, summary()->getAuthor()); }
  void putKeywords() { putText(1, summary()->getKeywords()); }
  void putComments() { putText(1, summary()->getComments()); }
  void putLastSavedBy() { putText(1, summary()->getLastSavedBy()); }
  void putRevisionNumber() { putText(1, summary()->getRevisionNumber()); }
  // As a row's condition, this is asked before the name is written, so an empty text leaves out
  // the whole variable and not just its value.
  bool hasTitle() { return !summary()->getTitle().isEmpty(); }
  bool hasSubject() { return !summary()->getSubject().isEmpty(); }
  bool hasAuthor() { return !summary()->getAuthor().isEmpty(); }
  bool hasKeywords() { return !summary()->getKeywords().isEmpty(); }
  bool hasComments() { return !summary()->getComments().isEmpty(); }
  bool hasLastSavedBy() { return !summary()->getLastSavedBy().isEmpty(); }
  bool hasRevisionNumber() { return !summary()->getRevisionNumber().isEmpty(); }
  void putCustomProperties();
  // Below release 12 the z is dropped and a 2D point is written; the extents below make the same
  // change at 14.
  void putInsertionBase() { putPoint(m_db->getINSBASE(), m_version >= 12); }
  void putExtentsMin() { putPoint(m_db->getEXTMIN(), m_version >= 14); }
  void putExtentsMax() { putPoint(m_db->getEXTMAX(), m_version >= 14); }
  void putHostDragMode() { putInt16(70, m_host->getDRAGMODE()); }
  void putHostOsMode() { putInt16(70, m_host->getOSMODE()); }
  void putHostDelObj() { putInt16(70, m_host->getDELOBJ() ? 1 : 0); }
  void putHostCoords() { putInt16(70, m_host->getCOORDS()); }
  void putHostAttDia() { putInt16(70, m_host->getATTDIA() ? 1 : 0); }
  void putHostAttReq() { putInt16(70, m_host->getATTREQ() ? 1 : 0); }
  void putHostPickStyle() { putInt16(70, m_host->getPICKSTYLE()); }
  bool hostBlipModeOn() { return m_host->getBLIPMODE(); }
  void putOne() { putInt16(70, 1); }
  void putTextStyleName() { putText(7, nameOr(m_db->getTEXTSTYLE(), u"Standard")); }
  void putLayerName() { putText(8, nameOr(m_db->getCLAYER(), u"0")); }
  void putLinetypeName();
  void putDimStyleName() {
    // Without a current style the measurement picks the name: 0 gives Standard, other values
    // ISO-25. A style that is set but does not open gives empty text, not this fallback.
    putText(2, nameOr(m_db->getDIMSTYLE(), m_db->getMEASUREMENT() == 0 ? u"Standard" : u"ISO-25"));
  }
  void putDimTextStyleName() { putText(7, nameOr(m_db->getDIMTXSTY(), u"Standard")); }
  void putDimLinetypeName() { putText(6, nameOr(m_db->getDIMLTYPE(), u"")); }
  void putDimLinetype1Name() { putText(6, nameOr(m_db->getDIMLTEX1(), u"")); }
  void putDimLinetype2Name() { putText(6, nameOr(m_db->getDIMLTEX2(), u"")); }
  void putArrowDimblk() { putText(1, arrowName(m_db->getDIMBLK())); }
  void putArrowDimblk1() { putText(1, arrowName(m_db->getDIMBLK1())); }
  void putArrowDimblk2() { putText(1, arrowName(m_db->getDIMBLK2())); }
  void putArrowDimldrblk() { putText(1, arrowName(m_db->getDIMLDRBLK())); }
  // The seed is read when this runs; a handle given out later in the save is not reflected in the
  // number written.
  void putHandleSeed() { m_filer->writeHandle(5, m_db->handseed()); }
  void putUcsBaseName() { putText(2, nameOr(m_db->getUCSBASE(), u"")); }
  void putUcsName() { putText(2, nameOr(m_db->getUCSNAME(), u"")); }
  // This id is read from the implementation object's field, unlike the two names above, which come
  // from database getters.
  void putUcsOrthoRefName() { putText(2, nameOr(m_dbImpl->m_curUcsOrthoRefId, u"")); }
  void putPaperUcsBaseName() { putText(2, nameOr(m_db->getPUCSBASE(), u"")); }
  void putPaperUcsName() { putText(2, nameOr(m_db->getPUCSNAME(), u"")); }
  void putPaperUcsOrthoRefName() { putText(2, nameOr(m_dbImpl->m_curPUcsOrthoRefId, u"")); }
  void putMlineStyleName();
  bool plotStyleByName() { return m_db->getCEPSNTYPE() == kByName; }
  void putPlotStyleId() { m_filer->writeObjectId(390, m_db->getCEPSNID()); }
  void putXclipFrame();
  // Whether a reference names an object: a null one, or one of an erased or missing object
  // (which the filer writes as 0), leaves its row out.
  static bool names(const OdDbObjectId& id) { return !id.isNull() && !id.isErased(); }
  bool hasMaterial() { return names(m_db->getCMATERIAL()); }
  void putMaterial() { m_filer->writeObjectId(347, m_db->getCMATERIAL()); }
  bool hasInterfereObjectStyle() { return names(m_db->getINTERFEREOBJVS()); }
  void putInterfereObjectStyle() { m_filer->writeObjectId(345, m_db->getINTERFEREOBJVS()); }
  bool hasInterfereViewportStyle() { return names(m_db->getINTERFEREVPVS()); }
  void putInterfereViewportStyle() { m_filer->writeObjectId(346, m_db->getINTERFEREVPVS()); }
  bool hasDragStyle() { return names(m_db->getDRAGVS()); }
  void putDragStyle() { m_filer->writeObjectId(349, m_db->getDRAGVS()); }

  void putName(const OdChar* name) { m_filer->writeString(9, OdString(name)); }

  // The raw pointers are borrowed for the run; nothing here frees them.
  OdDbDxfFiler* m_filer;
  OdDbDatabase* m_db;
  OdDbDatabaseImpl* m_dbImpl;
  OdDbHostAppServices* m_host;
  // Must stay declared before m_version: members initialise in this order, so the zero is set
  // first and the dwgVersion call that initialises m_version then fills in the real number.
  // Swapped, the zero would overwrite it.
  OdDb::MaintReleaseVer m_maintenance = 0;
  OdDb::DwgVersion m_version;

private:
  static double days(const OdJulianDateTime& value) {
    // Day number plus the elapsed part of the day: day 2451545 with 43200000 ms past midnight
    // gives 2451545.5.
    return double(value.julianDay()) + double(value.msecsPastMidnight()) / 86400000.0;
  }
  // Both forms use group 10; just the number of coordinates differs.
  void putPoint(const OdGePoint3d& point, bool threeD) {
    if (threeD)
      putPoint3d(10, point);
    else
      putPoint2d(10, OdGePoint2d(point.x, point.y));
  }
  OdDbDatabaseSummaryInfo* summary() {
    // Fetched on first need and then kept, so conditions and handlers of one run read the same
    // object, and a run whose rows need no summary never asks for it.
    if (m_summary.isNull())
      m_summary = oddbGetSummaryInfo(m_db);
    // The pointer is borrowed from m_summary and must not outlive this writer.
    return m_summary.get();
  }
  // The name of the record of the id (erased records too); the fallback for the null id, empty
  // text for an id that does not open.
  static OdString nameOr(const OdDbObjectId& id, const OdChar* fallback) {
    if (id.isNull())
      return OdString(fallback);
    // The cast also gives null for an object that is no symbol table record, which then ends as
    // empty text like an id that does not open.
    const OdDbSymbolTableRecordPtr record =
        OdDbSymbolTableRecord::cast(id.openObjectOrNull(OdDb::kForRead, /*openErased=*/true));
    return record.isNull() ? OdString() : record->getName();
  }
  // The arrow block's name without its leading underscore; empty for none.
  static OdString arrowName(const OdDbObjectId& id) {
    OdString name = nameOr(id, u"");
    // One underscore goes at most: _DOT becomes DOT, while __DOT keeps its second one.
    if (!name.isEmpty() && name.charAt(0) == u'_')
      name = name.midPart(1, name.length() - 1);
    return name;
  }

  OdDbDatabaseSummaryInfoPtr m_summary;
};

void HeaderWriter::putCodePage() {
  const OdInt32 id = m_dbImpl->m_header.m_DWGCODEPAGE;
  // Tested before the cast to the code page index, since the number comes straight from the header
  // data; a value outside the range ends the save with an OdError.
  if (id < 0 || id > kLastCodePage)
    throw OdError(eInvalidInput);
  OdString name(odrxCodePageExternalName(OdCodePageIndex(id)));
  // From release 20 the name is written in upper case, so ansi_1252 would go out as ANSI_1252;
  // earlier releases get the spelling the lookup returned.
  if (m_version >= 20)
    name.convertToUpper();
  putText(3, name);
}

// Writes two named variables per property, so its row has to be self-named; otherwise the row's
// own name would stand before the first tag without a value.
void HeaderWriter::putCustomProperties() {
  OdDbDatabaseSummaryInfo* info = summary();
  const OdInt32 count = info->customCount();
  for (OdInt32 index = 0; index < count; ++index) {
    OdString key;
    OdString value;
    info->getCustomAt(index, key, value);
    // Without a key the value is skipped too, which keeps tags and values in pairs.
    if (key.isEmpty())
      continue;
    putName(u"$CUSTOMPROPERTYTAG");
    putText(1, key);
    putName(u"$CUSTOMPROPERTY");
    putText(1, value);
  }
}

void HeaderWriter::putLinetypeName() {
  const OdDbObjectId id = m_db->getCELTYPE();
  // A null current linetype counts as ByLayer, so the name comes from that record instead of a
  // fixed text.
  OdString name = nameOr(id.isNull() ? m_db->getLinetypeByLayerId() : id, u"");
  // Up to release 21 a name such as ByLayer is written as BYLAYER; other names keep their case,
  // ByBlock included.
  if (m_version <= 21 && name.compareIgnoringCase(u"BYLAYER") == 0)
    name.convertToUpper();
  putText(6, name);
}

void HeaderWriter::putMlineStyleName() {
  // Asking for the dictionary may create it, so this handler can change the database while it is
  // being saved.
  const OdDbObjectPtr object =
      m_db->getMLineStyleDictionaryId(/*createIfNotFound=*/true).openObjectOrNull(OdDb::kForRead);
  const OdDbDictionaryPtr dictionary =
      object.isNull() ? OdDbDictionaryPtr() : OdDbDictionary::castChecked(object.get());
  // The style's name is its key in the dictionary, found by searching for the id; nameOr would not
  // do, as it reads names from symbol table records.
  putText(2, dictionary.isNull() ? OdString() : dictionary->nameOfEntry(m_db->getCMLSTYLE()));
}

void HeaderWriter::putXclipFrame() {
  const OdInt16 value = m_db->getXCLIPFRAME();
  // Before AC1024 the variable is a boolean that is true just for 1, so a value of 2 is written as
  // false in group 290. Later releases get the number itself, 2, in group 280.
  if (m_version < OdDb::kAC1024)
    putBool(290, value == 1);
  else
    putInt8(280, value);
}

// One variable of the table.
struct Row {
  const OdChar* name;
  // Both ends belong to the range: a row with 12 and 21 is written for release 12 and for release
  // 21.
  OdInt16 first;
  OdInt16 last;
  // Null: always written within the releases.
  bool (*condition)(HeaderWriter&);
  // The lambdas in the table capture nothing, which is what lets them convert to these plain
  // function pointers; whatever a handler needs has to come through the HeaderWriter.
  void (*write)(HeaderWriter&);
  // The handler writes the names itself.
  bool selfNamed;
};

// clang-format off
const Row kRows[] = {
#define OD_DXF_OUT(name, group, first, last, kind)                                                 \
  {u"$" #name, first, last, nullptr,                                                               \
   [](HeaderWriter& w) { w.put##kind(group, w.m_db->get##name()); }, false},
#define OD_DXF_OUT_AS(name, getter, group, first, last, kind)                                      \
  {u"$" #name, first, last, nullptr,                                                               \
   [](HeaderWriter& w) { w.put##kind(group, w.m_db->get##getter()); }, false},
#define OD_DXF_OUT_CALL(name, first, last, handler)                                                \
  {u"$" #name, first, last, nullptr, [](HeaderWriter& w) { w.put##handler(); }, false},
#define OD_DXF_OUT_IF(name, first, last, condition, handler)                                       \
  {u"$" #name, first, last, [](HeaderWriter& w) { return w.condition(); },                          \
   [](HeaderWriter& w) { w.put##handler(); }, false},
#define OD_DXF_OUT_SELF(name, first, last, handler)                                                \
  {u"$" #name, first, last, nullptr, [](HeaderWriter& w) { w.put##handler(); }, true},
#include "fileio/dxf/OdDxfHeaderOut.def"
};
// clang-format on

} // namespace

void OdDbDxfWriter::writeHeaderSection() {
  // One writer serves all rows, so the release and the summary are looked up once for the section.
  HeaderWriter writer(m_pFiler.get(), database());
  const OdInt32 version = writer.m_version;
  beginSection(u"HEADER");
  for (const Row& row : kRows) {
    // The release is tested before the condition, since a condition may fetch the summary or look
    // up objects, which a row outside its releases has no need of.
    if (version < row.first || version > row.last)
      continue;
    if (row.condition && !row.condition(writer))
      continue;
    // The name must come directly before its value groups, and only after the condition has
    // passed.
    if (!row.selfNamed)
      writer.putName(row.name);
    row.write(writer);
  }
  // Not reached when a handler throws; the section then stays open in the stream.
  endSection();
}
