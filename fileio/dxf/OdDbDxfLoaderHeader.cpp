// The HEADER section of DXF files: the pre-scan (release, handle seed, where the section is), the
// reading of every variable by its name (OdDxfHeaderVars.def) and the resolution of the names
// it gives once the tables are read.

#include "fileio/dxf/OdDbDxfLoaderImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/host/OdDbReleaseCodes.h"
#include "database/core/objects/OdDbDatabaseSummaryInfo.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdResBuf.h"
#include "database/services/OdDbSummaryInfoImpl.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "graphics/vectorise/OdTextIterator.h"
#include "runtime/objects/OdError.h"
#include "runtime/values/OdJulianDateTime.h"

#include <string_view>
#include <unordered_map>

namespace {

// One run of the HEADER reader: the loader's filer and database, the summary information once a
// variable needs it, the pending custom-property tag and the colour the dimension colours share.
class HeaderReader {
public:
  explicit HeaderReader(OdDbDxfLoaderImpl& loader)
      : m_loader(loader), m_filer(loader.filer()), m_db(loader.database()),
        m_dbImpl(OdDbDatabaseImpl::getImpl(m_db)), m_host(m_db->appServices()),
        m_work(loader.headerWorkArea()) {}

  void read();

  // Values of the current group.
  OdInt16 readInt16() { return m_filer->readInt16(); }
  bool readInt16Flag() { return m_filer->readInt16() != 0; }
  OdUInt16 readUInt16() { return m_filer->readUInt16(); }
  OdInt8 readInt8() { return m_filer->readInt8(); }
  bool readInt8Flag() { return m_filer->readInt8() != 0; }
  bool readBool() { return m_filer->readBool(); }
  OdInt64 readInt64() { return m_filer->readInt64(); }
  double readReal() { return m_filer->readDouble(); }
  double readAngle() { return m_filer->readAngle(); }
  OdString readString() { return m_filer->readStringValue(); }
  OdGePoint2d readPoint2d() {
    OdGePoint2d point;
    m_filer->readPoint2d(point);
    return point;
  }
  OdGePoint3d readPoint3d() {
    OdGePoint3d point;
    m_filer->readPoint3d(point);
    return point;
  }
  OdGeVector3d readVector3d() { return readPoint3d().asVector(); }
  void readNothing() {}

  // The setter with the value in its own type; a value it rejects is reported, and kept out.
  template <class T, class V>
  void set(void (OdDbDatabase::*setter)(T), const V& value) {
    try {
      (m_db->*setter)(static_cast<T>(value));
    } catch (const OdError_InvalidSysvarValue& rejected) {
      reportRejected(rejected);
    }
  }
  template <class Field, class V>
  static void store(Field& field, const V& value) {
    field = static_cast<Field>(value);
  }
  static void store(OdGeVector3d& field, const OdGePoint3d& value) { field = value.asVector(); }
  void storeId(OdDbObjectId& field) {
    // A zero handle leaves the variable at the null id.
    const OdDbHandle handle = m_filer->readHandle();
    field = handle.isNull() ? OdDbObjectId() : m_db->getObjectIdByHandle(handle, true);
  }
  void storeDate(OdJulianDateTime& field, bool local);
  OdDbDatabaseSummaryInfo* summary() {
    if (m_summary.isNull())
      m_summary = oddbGetSummaryInfo(m_db);
    return m_summary.get();
  }
  void setDimColor(void (OdDbDatabase::*setter)(OdCmColor)) {
    m_dimColor.setColorIndex(readInt16());
    set(setter, m_dimColor);
  }

  // Handlers of their own.
  void readHyperlinkBase();
  void readCurrentColor();
  void readInterfereColor();
  void readMaintenanceRelease();
  void readCodePage();
  void readXclipFrame();
  void readMeasurement();
  void readDimfit();
  void readDimunit();
  void readCustomPropertyTag() { m_tag = readString(); }
  void readCustomProperty() { summary()->appendCustom(m_tag, readString()); }

  OdDbDxfLoaderImpl& m_loader;
  OdDbCommonDxfFilerImpl* m_filer;
  OdDbDatabase* m_db;
  OdDbDatabaseImpl* m_dbImpl;
  OdDbHostAppServices* m_host;
  OdDbDxfLoaderImpl::HeaderWorkArea& m_work;
  OdDbDatabaseSummaryInfoPtr m_summary;
  OdString m_tag;
  OdCmColor m_dimColor;

private:
  void reportUnknown(const OdString& name);
  // Damage met in the groups read from `start` (`what`, with where reading stands unless
  // `placed`): reported, and reading goes on at the next variable or record.
  void reportDamage(const OdString& what, OdUInt64 start, bool placed = false);
  void reportRejected(const OdError_InvalidSysvarValue& rejected);
  // A finding: to the audit information, else a warning of `warning`.
  void report(const OdString& what, const OdString& validation, const OdString& warning);
};

using Apply = void (*)(HeaderReader&);

// Dates of the file's local time, and dates kept as read.
constexpr bool Local = true;
constexpr bool AsRead = false;

// The variables by their name, dollar sign included.
const std::unordered_map<std::u16string_view, Apply>& headerVariables() {
  static const std::unordered_map<std::u16string_view, Apply> kVariables = {
#define OD_DXF_HEADER_SET(name, how, setter)                                                       \
  {u"$" #name, [](HeaderReader& r) { r.set(&OdDbDatabase::set##setter, r.read##how()); }},
#define OD_DXF_HEADER_DIMCOLOR(name)                                                               \
  {u"$" #name, [](HeaderReader& r) { r.setDimColor(&OdDbDatabase::set##name); }},
#define OD_DXF_HEADER_STORE(name, how, field)                                                      \
  {u"$" #name,                                                                                     \
   [](HeaderReader& r) { HeaderReader::store(r.m_dbImpl->m_header.m_##field, r.read##how()); }},
#define OD_DXF_HEADER_STOREID(name, field)                                                         \
  {u"$" #name, [](HeaderReader& r) { r.storeId(r.m_dbImpl->m_header.m_##field); }},
#define OD_DXF_HEADER_STOREDATE(name, field, zone)                                                 \
  {u"$" #name, [](HeaderReader& r) { r.storeDate(r.m_dbImpl->m_header.m_##field, zone); }},
#define OD_DXF_HEADER_SUMMARY(name, field)                                                         \
  {u"$" #name, [](HeaderReader& r) { r.summary()->set##field(r.readString()); }},
#define OD_DXF_HEADER_KEEP(name, how, member)                                                      \
  {u"$" #name, [](HeaderReader& r) { r.m_work.member = r.read##how(); }},
#define OD_DXF_HEADER_VIEW(name, how, member)                                                      \
  {u"$" #name, [](HeaderReader& r) {                                                               \
     r.m_work.member = r.read##how();                                                              \
     r.m_work.hasView = true;                                                                      \
   }},
#define OD_DXF_HEADER_DROP(name, how) {u"$" #name, [](HeaderReader& r) { r.read##how(); }},
#define OD_DXF_HEADER_CALL(name, handler) {u"$" #name, [](HeaderReader& r) { r.read##handler(); }},
#include "fileio/dxf/OdDxfHeaderVars.def"
  };
  return kVariables;
}

void HeaderReader::read() {
  m_work.viewHeight = 0.0;
  m_work.snapAngle = 0.0;
  m_work.snapMode = 0;
  m_work.snapStyle = 0;
  m_work.snapIsoPair = 0;
  m_work.gridMode = 0;
  m_work.fastZoom = 0;
  const auto& variables = headerVariables();
  OdString name;
  for (;;) {
    name = OdString();
    const OdUInt64 start = m_loader.readingPosition();
    try {
      const int code = m_filer->nextItem();
      if (code == 0) {
        // The section's end, or the next record; a group 0 that names no record is damage.
        const OdString value = readString();
        if (oddbDxfNamesRecord(value.wideChars(), static_cast<std::size_t>(value.length()))) {
          m_filer->pushBackItem();
          break;
        }
        reportDamage(OdString(u"group 0 \"") + value + OdString(u"\" names no record"), start);
        continue;
      }
      if (code != 9) {
        OdString what;
        what.format(u"group %d where a variable must start", code);
        reportDamage(what, start);
        continue;
      }
      name = readString();
      m_filer->nextItem();
      const bool shortName = name.length() < 2;
      name.trimTrailingSpaces();
      name.convertToUpper();
      const auto found = shortName
                             ? variables.end()
                             : variables.find(std::u16string_view(name.wideChars(), name.length()));
      if (found == variables.end()) {
        reportUnknown(name);
        // The value's groups go up to the next name or the end of the section.
        for (;;) {
          const int valueCode = m_filer->nextItem();
          if (valueCode == 0 || valueCode == 9) {
            m_filer->pushBackItem();
            break;
          }
        }
        continue;
      }
      found->second(*this);
    } catch (const OdError& error) {
      // Damage costs the variable it is in (or the groups up to the next one).
      if (error.code() == eUnexpectedEndOfFile || error.code() == eOutOfMemory)
        throw;
      const OdString what =
          (name.isEmpty() ? OdString() : name + OdString(u": ")) + m_loader.damageText(error);
      reportDamage(what, start, /*placed=*/true);
    }
  }
  if (!m_summary.isNull())
    oddbPutSummaryInfo(m_summary.get());
}

void HeaderReader::reportDamage(const OdString& what, OdUInt64 start, bool placed) {
  const OdString text =
      placed ? what : what + OdString(u" (") + m_loader.positionText() + OdString(u")");
  report(text, oddbFormatMessage(m_host, eInvalid),
         oddbFormatMessage(m_host, eDatabaseHeader) + OdString(u": ") + text + OdString(u" - ") +
             oddbFormatMessage(m_host, eIgnored));
  if (!m_filer->resyncAfter(start))
    throw OdError(eUnexpectedEndOfFile);
}

void HeaderReader::report(const OdString& what, const OdString& validation,
                          const OdString& warning) {
  if (OdAuditInfo* auditInfo = m_loader.getAuditInfo()) {
    auditInfo->addErrorsFound(1);
    auditInfo->addErrorsFixed(1);
    auditInfo->printError(oddbFormatMessage(m_host, eDatabaseHeader), what, validation,
                          oddbFormatMessage(m_host, eIgnored));
  } else if (m_host) {
    m_host->warning(warning);
  }
}

void HeaderReader::reportUnknown(const OdString& name) {
  const OdString what = oddbFormatMessage(m_host, eUnknownSystemVariable, name);
  report(what, oddbFormatMessage(m_host, eInvalid),
         oddbFormatMessage(m_host, eDatabaseHeader) + OdString(u": ") + what);
}

void HeaderReader::reportRejected(const OdError_InvalidSysvarValue& rejected) {
  const OdString what = oddbFormatMessage(m_host, eSystemVariable, rejected.name());
  OdString range = oddbFormatMessage(m_host, eInvalid);
  const OdResBufPtr lower = rejected.lowerLimit();
  const OdResBufPtr upper = rejected.upperLimit();
  if (!lower.isNull() && !upper.isNull()) {
    switch (oddbDxfCodeValueType(lower->groupCode())) {
    case OdDxfValueKind::Int8:
    case OdDxfValueKind::Int16:
    case OdDxfValueKind::Int32:
    case OdDxfValueKind::Int64:
      // A 64-bit limit is shown by its low 32 bits.
      range = oddbFormatMessage(m_host, eNot_492, static_cast<int>(lower->getInt64()),
                                static_cast<int>(upper->getInt64()));
      break;
    case OdDxfValueKind::Real:
    case OdDxfValueKind::Angle:
      range = oddbFormatMessage(m_host, eNot_493, lower->getDouble(), upper->getDouble());
      break;
    default:
      break;
    }
  }
  report(what, range,
         oddbFormatMessage(m_host, eDatabaseHeader) + OdString(u": ") + what + OdString(u" - ") +
             oddbFormatMessage(m_host, eInvalid));
}

void HeaderReader::storeDate(OdJulianDateTime& field, bool local) {
  const double days = readReal();
  // A negative value gives day 0; setJulianDouble leaves such a value alone.
  OdJulianDateTime date;
  date.setJulianDouble(days);
  if (local && date.julianDay() != 0) {
    try {
      date.localToUniversal();
    } catch (const OdError&) {
      // A date the time-zone rules cannot place stays as the file gives it.
    }
  }
  field = date;
}

void HeaderReader::readHyperlinkBase() {
  const OdString base = readString();
  set(&OdDbDatabase::setHYPERLINKBASE, base);
  if (!m_summary.isNull())
    m_summary->setHyperlinkBase(base);
}

void HeaderReader::readCurrentColor() {
  const OdInt16 index = readInt16();
  if (static_cast<OdUInt16>(index) <= 256) {
    OdCmColor color;
    color.setColorIndex(index);
    set(&OdDbDatabase::setCECOLOR, color);
    return;
  }
  const OdString what = oddbFormatMessage(m_host, eSystemVariable, OdString(u"$CECOLOR"));
  report(what, oddbFormatMessage(m_host, eNot_492, 0, 256),
         oddbFormatMessage(m_host, eDatabaseHeader) + OdString(u": ") + what + OdString(u" = ") +
             oddbFormatMessage(m_host, eNot_487, static_cast<int>(index)) + OdString(u" - ") +
             oddbFormatMessage(m_host, eInvalid));
}

void HeaderReader::readInterfereColor() {
  const OdInt16 index = readInt16();
  if (static_cast<OdUInt16>(index) > 256)
    return;
  OdCmColor color;
  color.setColorIndex(index);
  set(&OdDbDatabase::setINTERFERECOLOR, color);
}

void HeaderReader::readMaintenanceRelease() {
  const OdInt16 maintenance = readInt16();
  m_dbImpl->m_maintenanceVersion = maintenance;
  m_dbImpl->m_loadedFileMaintenance = maintenance;
  m_loader.setDwgVersion(m_loader.dwgVersion(), maintenance);
}

void HeaderReader::readCodePage() {
  m_dbImpl->m_header.m_DWGCODEPAGE = odCodePageIdFromName(readString());
}

void HeaderReader::readXclipFrame() {
  // A switch before release 29, a number from 29 on.
  m_dbImpl->m_header.m_XCLIPFRAME = m_filer->dwgVersion() < OdDb::kAC1024
                                        ? static_cast<OdInt16>(readBool() ? 1 : 0)
                                        : static_cast<OdInt16>(readInt8());
}

void HeaderReader::readMeasurement() {
  if (readInt16() == 1)
    set(&OdDbDatabase::setMEASUREMENT, 1);
}

void HeaderReader::readDimfit() {
  m_db->setDIMFIT(readInt16());
}

void HeaderReader::readDimunit() {
  m_db->setDIMUNIT(readInt16());
}

// The record of the name in the table, or null; OdError_NotThatKindOfClass for a table object
// of another class.
OdDbSymbolTablePtr openTable(const OdDbObjectId& tableId, OdDb::OpenMode mode = OdDb::kForRead) {
  const OdDbObjectPtr object = tableId.openObjectOrNull(mode);
  return object.isNull() ? OdDbSymbolTablePtr() : OdDbSymbolTable::castChecked(object.get());
}

OdDbObjectId recordOf(const OdDbSymbolTable* table, const OdString& name) {
  return table && !name.isEmpty() ? table->getAt(name) : OdDbObjectId();
}

OdDbObjectId firstRecordOf(const OdDbSymbolTable* table) {
  if (!table)
    return OdDbObjectId();
  const OdDbSymbolTableIteratorPtr it = table->newIterator();
  return it->done() ? OdDbObjectId() : it->getRecordId();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Pre-scan

void OdDbDxfLoaderImpl::prescanHeader(OdInt32& version, OdDbHandle& handseed,
                                      OdUInt64& headerPosition, OdUInt64& headerLine) {
  OdDbCommonDxfFilerImpl* dxf = filer();
  // Damage is passed over here (a code line that is no code gives -1): the HEADER reader
  // reports it.
  const auto next = [dxf] {
    try {
      return dxf->nextItem();
    } catch (const OdError& error) {
      if (error.code() != eInvalidGroupCode)
        throw;
      dxf->clearInvalidCodeLine();
      return -1;
    }
  };
  bool inHeader = false;
  for (;;) {
    int code = 0;
    try {
      code = next();
    } catch (const OdError& error) {
      // A file that ends here keeps what was found; its sections say the rest.
      if (error.code() == eUnexpectedEndOfFile)
        return;
      throw;
    }
    if (code == 0) {
      const OdString value = dxf->readStringValue();
      if (!oddbDxfNamesRecord(value.wideChars(), static_cast<std::size_t>(value.length()))) {
        if (inHeader)
          continue;
        return;
      }
      // The header's end, or the first record of a file whose first section is another.
      if (inHeader)
        return;
      // The HEADER section opens the file; a damaged SECTION word is known by the name after it,
      // a damaged name by the variables after it.
      const int nameCode = next();
      if (nameCode == 9)
        dxf->pushBackItem();
      if (nameCode == 9 || nameCode < 0)
        continue;
      if (nameCode != 2)
        return;
      const OdString sectionName = oddbDxfUpperCase(dxf->readStringValue());
      if (sectionName != u"HEADER") {
        static constexpr const char16_t* kSectionNames[] = {
            u"CLASSES", u"TABLES",         u"BLOCKS",  u"ENTITIES",
            u"OBJECTS", u"THUMBNAILIMAGE", u"ACDSDATA"};
        if (std::none_of(std::begin(kSectionNames), std::end(kSectionNames),
                         [&](const char16_t* known) { return sectionName == known; }))
          m_damagedHeaderPlace = positionText();
        // A damaged name is known by the variables after it.
        if (next() != 9)
          return;
        dxf->pushBackItem();
        dxf->restorePoint(headerPosition, headerLine);
        inHeader = true;
        continue;
      }
      headerPosition = dxf->tell();
      headerLine = dxf->lineNumber();
      inHeader = true;
      continue;
    }
    if (code != 9)
      continue;
    if (!inHeader) {
      // The variables of a HEADER whose head is damaged: the header starts at the first one.
      if (m_damagedHeaderPlace.isEmpty())
        m_damagedHeaderPlace = positionText();
      dxf->pushBackItem();
      dxf->restorePoint(headerPosition, headerLine);
      dxf->nextItem();
      inHeader = true;
    }
    OdString name = dxf->readStringValue();
    name.trimTrailingSpaces();
    if (next() < 0)
      continue;
    if (name.compareIgnoringCase(u"$ACADVER") == 0) {
      m_versionName = dxf->readStringValue();
      dxf->restorePoint(m_versionPosition, m_versionLine);
      version = oddbDwgReleaseFromName(OdAnsiString(m_versionName, CP_ASCII));
    } else if (name.compareIgnoringCase(u"$HANDSEED") == 0) {
      handseed = dxf->readHandle();
    }
  }
}

OdString OdDbDxfLoaderImpl::firstSubclassMarkerPlace() {
  OdDbCommonDxfFilerImpl* dxf = filer();
  try {
    for (;;) {
      int code = 0;
      try {
        code = dxf->nextItem();
      } catch (const OdError& error) {
        if (error.code() != eInvalidGroupCode)
          throw;
        dxf->clearInvalidCodeLine();
        continue;
      }
      if (code == 100)
        return positionText();
      if (code == 0 && dxf->readStringValue() == u"EOF")
        return OdString();
    }
  } catch (const OdError&) {
    return OdString();
  }
}

// ---------------------------------------------------------------------------------------------
// Reading

void OdDbDxfLoaderImpl::readHeaderSection() {
  HeaderReader(*this).read();
}

// ---------------------------------------------------------------------------------------------
// Resolution

void OdDbDxfLoaderImpl::resolveHeaderReferences() {
  OdDbDatabase* db = database();
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  HeaderReader setter(*this);
  const HeaderWorkArea& names = m_header;

  // 1, 2. Layer and linetype; a name no record has gives the table's first record.
  {
    const OdDbSymbolTablePtr layers = openTable(db->getLayerTableId());
    OdDbObjectId layer = recordOf(layers.get(), names.clayer);
    if (layer.isNull())
      layer = firstRecordOf(layers.get());
    if (!layer.isNull())
      setter.set(&OdDbDatabase::setCLAYER, layer);
  }
  {
    const OdDbSymbolTablePtr linetypes = openTable(db->getLinetypeTableId());
    OdDbObjectId linetype = recordOf(linetypes.get(), names.celtype);
    if (linetype.isNull())
      linetype = firstRecordOf(linetypes.get());
    if (!linetype.isNull())
      setter.set(&OdDbDatabase::setCELTYPE, linetype);
  }
  // 3. The multiline style, when the dictionary has it.
  if (!names.cmlstyle.isEmpty()) {
    const OdDbObjectPtr object =
        db->getMLineStyleDictionaryId(/*createIfNotFound=*/true).openObjectOrNull();
    if (!object.isNull()) {
      const OdDbObjectId style =
          OdDbDictionary::castChecked(object.get())->getEntryId(names.cmlstyle);
      if (!style.isNull())
        setter.set(&OdDbDatabase::setCMLSTYLE, style);
    }
  }
  // 4. Arrow blocks; "." stands for the default arrow.
  const std::pair<const OdString*, void (OdDbDatabase::*)(OdDbObjectId)> arrows[] = {
      {&names.dimblk, &OdDbDatabase::setDIMBLK},
      {&names.dimblk1, &OdDbDatabase::setDIMBLK1},
      {&names.dimblk2, &OdDbDatabase::setDIMBLK2},
      {&names.dimldrblk, &OdDbDatabase::setDIMLDRBLK}};
  for (const auto& [name, set] : arrows) {
    if (name->isEmpty() || *name == u".")
      continue;
    const OdDbObjectId block = oddbFindOrCreateArrowBlock(*name, db);
    if (!block.isNull())
      setter.set(set, block);
  }
  // 5. The dimension style, stored directly.
  if (!names.dimstyle.isEmpty()) {
    const OdDbSymbolTablePtr styles = openTable(db->getDimStyleTableId());
    const OdDbObjectId style = recordOf(styles.get(), names.dimstyle);
    if (!style.isNull())
      dbImpl->m_header.m_DIMSTYLE = style;
  }
  // 6. Text styles: TEXTSTYLE, then DIMTXSTY.
  {
    const OdDbSymbolTablePtr styles = openTable(db->getTextStyleTableId());
    const std::pair<const OdString*, void (OdDbDatabase::*)(OdDbObjectId)> textStyles[] = {
        {&names.textstyle, &OdDbDatabase::setTEXTSTYLE},
        {&names.dimtxsty, &OdDbDatabase::setDIMTXSTY}};
    for (const auto& [name, set] : textStyles) {
      if (name->isEmpty())
        continue;
      OdDbObjectId style = recordOf(styles.get(), *name);
      if (style.isNull())
        style = firstRecordOf(styles.get());
      if (!style.isNull())
        setter.set(set, style);
    }
  }
  // 7. UCSs: null ids for names no record has.
  {
    const OdDbSymbolTablePtr ucss = openTable(db->getUCSTableId());
    const std::pair<const OdString*, void (OdDbDatabase::*)(OdDbObjectId)> ucsNames[] = {
        {&names.ucsname, &OdDbDatabase::setUCSNAME},
        {&names.ucsbase, &OdDbDatabase::setUCSBASE},
        {&names.pucsname, &OdDbDatabase::setPUCSNAME},
        {&names.pucsbase, &OdDbDatabase::setPUCSBASE}};
    for (const auto& [name, set] : ucsNames)
      setter.set(set, recordOf(ucss.get(), *name));
    dbImpl->m_curUcsOrthoRefId = recordOf(ucss.get(), names.ucsorthoref);
    dbImpl->m_curPUcsOrthoRefId = recordOf(ucss.get(), names.pucsorthoref);
  }
  // 8. Dimension linetypes, when found.
  {
    const OdDbSymbolTablePtr linetypes = openTable(db->getLinetypeTableId());
    const std::pair<const OdString*, void (OdDbDatabase::*)(OdDbObjectId)> dimLinetypes[] = {
        {&names.dimltype, &OdDbDatabase::setDIMLTYPE},
        {&names.dimltex1, &OdDbDatabase::setDIMLTEX1},
        {&names.dimltex2, &OdDbDatabase::setDIMLTEX2}};
    for (const auto& [name, set] : dimLinetypes) {
      const OdDbObjectId linetype = recordOf(linetypes.get(), *name);
      if (!linetype.isNull())
        setter.set(set, linetype);
    }
  }
  // 9. An "*Active" viewport from the view values of old headers.
  addActiveViewport();
}

void OdDbDxfLoaderImpl::addActiveViewport() {
  OdDbDatabase* db = database();
  const HeaderWorkArea& names = m_header;
  const OdDbSymbolTablePtr viewports = openTable(db->getViewportTableId(), OdDb::kForWrite);
  if (viewports.isNull())
    return;
  const auto* viewportTable = dynamic_cast<const OdDbViewportTable*>(viewports.get());
  if (viewportTable && !viewportTable->getActiveViewportId().isNull())
    return;
  if (!viewportTable && !viewports->getAt(OdString(u"*Active")).isNull())
    return;
  // Without view values the completion of the default records makes a standard one.
  if (!names.hasView)
    return;
  const OdDbViewportTableRecordPtr active = OdDbViewportTableRecord::createObject();
  active->setName(OdString(u"*Active"));
  viewports->add(active.get());
  // A value the record refuses (a height of 0) leaves the record's own.
  const auto apply = [](auto set) {
    try {
      set();
    } catch (const OdError&) {
    }
  };
  apply([&] { active->setCenterPoint(names.viewCenter); });
  apply([&] { active->setHeight(names.viewHeight); });
  // A zero $VIEWDIR looks along nothing: the drawing is seen from above.
  apply([&] {
    active->setViewDirection(names.viewDirection.isZeroLength() ? OdGeVector3d::kZAxis
                                                                : names.viewDirection);
  });
  apply([&] { active->setSnapEnabled(names.snapMode != 0); });
  apply([&] { active->setSnapIncrements(names.snapUnit.asVector()); });
  apply([&] { active->setSnapBase(names.snapBase); });
  apply([&] { active->setSnapAngle(names.snapAngle); });
  apply([&] { active->setIsometricSnapEnabled(names.snapStyle != 0); });
  apply([&] { active->setSnapPair(names.snapIsoPair); });
  apply([&] { active->setGridEnabled(names.gridMode != 0); });
  apply([&] { active->setGridIncrements(names.gridUnit.asVector()); });
  apply([&] { active->setFastZoomsEnabled(names.fastZoom != 0); });
}
