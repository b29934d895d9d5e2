// The DXF loader's order of work: the file structure, the section loops, progress, the preview
// scan and the passes after the sections.

#include "fileio/dxf/OdDbDxfLoaderImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dbimpl/OdDbReadReport.h"
#include "database/core/events/OdRxEventImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/host/OdDbReleaseCodes.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbPreviewData.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/services/OdDbVariableConversion.h"
#include "fileio/dwg/OdDwgAnonymousBlocks.h"
#include "fileio/dwg/OdDwgReadDispatch.h"
#include "fileio/dxf/OdDbAsciiDxfFilerImpl.h"
#include "fileio/dxf/OdDbBinaryDxfFilerImpl.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/OdErrorContext.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr OdInt32 kMeterLimit = 100;
constexpr OdUInt64 kPreviewBlock = 1024;
constexpr OdUInt64 kPreviewOverlap = 20;
constexpr std::size_t kMaxPreviewCodeLine = 10;

// A PNG image by its signature, else a bitmap.
void storePreview(OdDbPreviewData& preview, const OdBinaryData& bytes) {
  if (bytes.isEmpty())
    return;
  static constexpr OdUInt8 kPngSignature[] = {0x89, 'P', 'N', 'G'};
  const bool png = bytes.length() >= sizeof kPngSignature &&
                   std::memcmp(bytes.begin(), kPngSignature, sizeof kPngSignature) == 0;
  (png ? preview.m_png : preview.m_bmp) = bytes;
}

// The class registered under the name, or null.
OdRxClass* registeredClass(const OdChar* name) {
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  if (classes.isNull())
    return nullptr;
  return dynamic_cast<OdRxClass*>(classes->getByKey(OdString(name)).get());
}

} // namespace

OdDbDxfLoaderImpl::OdDbDxfLoaderImpl() {
  if (const OdRxDictionaryPtr classes = odrxGetClassDictionary()) {
    // Where classes share a DXF name the last one met wins; the names below choose anyway.
    for (OdRxDictionaryIteratorPtr it = classes->newIterator(kOdRxDictIdOrder); !it->isDone();
         it->advance()) {
      auto* objectClass = dynamic_cast<OdRxClass*>(it->object().get());
      if (objectClass && !objectClass->dxfClassName().isEmpty())
        setClassForDxfName(objectClass->dxfClassName(), objectClass);
    }
  }
  // The record names of several classes go to their wrappers; an old line record reads as a
  // line, and underlays written under the names of their classes read as underlays.
  static constexpr const OdChar* kChosen[][2] = {{u"DIMENSION", u"OdDbDxfDimension"},
                                                 {u"INSERT", u"OdDbDxfInsert"},
                                                 {u"VERTEX", u"OdDbDxfVertex"},
                                                 {u"POLYLINE", u"OdDbDxfPolyline"},
                                                 {u"3DLINE", u"AcDbLine"},
                                                 {u"PDFREFERENCE", u"AcDbPdfReference"},
                                                 {u"DWFREFERENCE", u"AcDbDwfReference"},
                                                 {u"DGNREFERENCE", u"AcDbDgnReference"}};
  for (const auto& chosen : kChosen) {
    if (OdRxClass* objectClass = registeredClass(chosen[1]))
      setClassForDxfName(OdString(chosen[0]), objectClass);
  }
  static constexpr const OdChar* kDataStorage[][2] = {{u"ACDSRECORD", u"OdDs::Record"},
                                                      {u"ACDSSCHEMA", u"OdDs::Schema"}};
  for (const auto& entry : kDataStorage) {
    if (OdRxClass* objectClass = registeredClass(entry[1]))
      m_dataStorageItems.push_back({OdString(entry[0]), objectClass});
  }
}

OdDbDxfLoaderImpl::~OdDbDxfLoaderImpl() {
  if (m_pFiler && m_pFiler->controller() == this)
    m_pFiler->setController(nullptr);
}

OdRxObjectPtr OdDbDxfLoaderImpl::pseudoConstructor() {
  return OdRxObjectImpl<OdDbDxfLoaderImpl, OdDbFilerController>::createObject();
}

void OdDbDxfLoaderImpl::setFiler(OdDbCommonDxfFilerImpl* filer) {
  if (m_pFiler && m_pFiler->controller() == this)
    m_pFiler->setController(nullptr);
  m_pFiler = filer;
  if (filer)
    filer->setController(this);
}

OdDbCommonDxfFilerImpl* OdDbDxfLoaderImpl::filer() {
  if (m_pFiler)
    return m_pFiler.get();
  OdStreamBuf* file = stream();
  if (!file)
    throw OdError(eInvalidFiler);
  // The sentinel and the first two bytes after it, which tell the width of the group codes.
  std::array<OdUInt8, OdDbBinaryDxfFilerImpl::kSentinelLength + 2> head{};
  const OdUInt64 position = file->tell();
  const auto available = static_cast<std::size_t>(std::min<OdUInt64>(file->length(), head.size()));
  if (available > 0) {
    file->seek(0, OdSeek::kFromStart);
    file->getBytes(head.data(), static_cast<OdUInt32>(available));
    file->seek(static_cast<OdInt64>(position), OdSeek::kFromStart);
  }
  if (oddbIsBinaryDxfSentinel(head.data(), available)) {
    // The binary filer by its class name: OdError 254 while it is not registered.
    const OdDbBinaryDxfFilerImplPtr made = OdDbBinaryDxfFilerImpl::cast(
        odrxCreateObjectByClassName(OdString(u"OdDbBinaryDxfFilerImpl")).get());
    if (made.isNull())
      throw OdError(eNotInitializedYet);
    made->setGroupCodeWidth(OdDbBinaryDxfFilerImpl::groupCodeWidthOf(head.data(), available));
    // Reading starts after the sentinel.
    if (position < OdDbBinaryDxfFilerImpl::kSentinelLength)
      file->seek(OdDbBinaryDxfFilerImpl::kSentinelLength, OdSeek::kFromStart);
    setFiler(made.get());
  } else {
    setFiler(oddbCreateAsciiDxfFiler().get());
  }
  return m_pFiler.get();
}

void OdDbDxfLoaderImpl::startDbLoading(OdDbDatabase* database, OdDbHostAppProgressMeter* meter) {
  OdDbFilerController::startDbLoading(database, meter);
  if (database)
    loadDatabase();
}

bool OdDbDxfLoaderImpl::supportsPartialLoading() const {
  return false;
}

void OdDbDxfLoaderImpl::loadPreviewImage(OdDbPreviewData* preview) {
  if (!preview)
    return;
  OdBinaryData bytes;
  readThumbnail(bytes);
  storePreview(*preview, bytes);
}

void OdDbDxfLoaderImpl::warn(const OdString& text) const {
  OdDbDatabase* db = database();
  if (OdDbHostAppServices* host = db ? db->appServices() : nullptr)
    host->warning(text);
}

// ---------------------------------------------------------------------------------------------
// Loading

namespace {

// An error's code with its own text (and, once positioned, the place in the file where reading
// stopped).
// An error's own text with its place in the file; the part and version it named stay with it.
class PositionedErrorContext : public OdFileReadErrorContext {
public:
  PositionedErrorContext(OdResult code, const OdString& text, const OdString& part,
                         const OdString& version, OdErrorContext* previous)
      : OdFileReadErrorContext(code, OdString(), part, version, previous), m_text(text) {}
  OdString description() const override { return m_text; }

private:
  OdString m_text;
};

} // namespace

void OdDbDxfLoaderImpl::loadDatabase() {
  OdDbDatabase* db = database();
  if (!db)
    throw OdError(eNoDatabase);
  OdDbCommonDxfFilerImpl* dxf = filer();
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  OdDbHostAppServices* host = db->appServices();
  const OdRxEventImplPtr event = odrxGetEventImpl();
  if (!event.isNull())
    event->fireDxfInBegin(db);
  OdDbDatabaseImpl::loadRecomputeDimBlockModule(host);
  try {
    // 1. Progress in at most 100 steps.
    OdDbHostAppProgressMeter* progress = meter();
    if (progress)
      progress->start(oddbFormatMessage(host, eLoadingDxfFile));
    m_stepsDone = 0;
    m_proxyRead = false;
    m_classNumberLeftEmpty = false;
    m_damagedHeaderPlace.makeEmpty();
    m_bytesPerStep = std::max<OdUInt64>(1, stream()->length() / 100);
    if (progress)
      progress->setLimit(kMeterLimit);

    // 2. A database with a block table gets the file added; its header stays.
    const bool fresh = db->getBlockTableId().isNull();

    // 3. The pre-scan, from where the file starts.
    OdUInt64 startPosition = 0;
    OdUInt64 startLine = 0;
    dxf->restorePoint(startPosition, startLine);
    OdInt32 version = OdDb::kAC1009;
    OdDbHandle handseed;
    OdUInt64 headerPosition = 0;
    OdUInt64 headerLine = 0;
    try {
      prescanHeader(version, handseed, headerPosition, headerLine);
    } catch (const OdError&) {
      warn(oddbFormatMessage(host, eErrorInDrawingHeaderOnLineOffset,
                             static_cast<int>(dxf->lineNumber())));
      throw;
    }
    dxf->restore(startPosition, startLine);

    // A HEADER whose head is damaged may have lost $ACADVER with it: records with subclass
    // markers are of release 13 on, read as the newest so that their handles and groups stay.
    if (fresh && m_versionName.isEmpty() && !m_damagedHeaderPlace.isEmpty() &&
        version == OdDb::kAC1009) {
      const OdString markerPlace = firstSubclassMarkerPlace();
      dxf->restore(startPosition, startLine);
      if (!markerPlace.isEmpty()) {
        version = OdDb::kCurrentVersion;
        const OdString what =
            OdString(u"no $ACADVER; the subclass marker at ") + markerPlace +
            OdString(u" is of release 13 on: the records keep the handles they give") +
            OdString(handseed.isNull() ? u", the handle seed follows the largest" : u"");
        reportDamage(OdString(u"HEADER (") + m_damagedHeaderPlace + OdString(u")"), what,
                     oddbFormatMessage(host, eSetTo_504,
                                       OdString(oddbDwgReleaseName(OdDb::kCurrentVersion))));
      }
    }

    m_fileHandseed = handseed;

    // 4. The release. One the reader does not know is named, with the line it stands on.
    if (version == OdDb::kUnknownVersion) {
      dxf->restore(m_versionPosition, m_versionLine);
      throw OdError(OdRxObjectImpl<OdFileReadErrorContext, OdErrorContext>::createObject(
          eInvalidFileVersion,
          m_versionName + OdString(u" (the newest release read is ") +
              OdString(oddbDwgReleaseName(OdDb::kCurrentVersion)) + OdString(u", 2013)"),
          OdString(), m_versionName));
    }
    setDwgVersion(static_cast<OdDb::DwgVersion>(version), 0);

    // 5. The header of a fresh database.
    if (fresh) {
      const OdInt32 codePage = dbImpl->m_header.m_DWGCODEPAGE;
      dbImpl->m_version = version;
      dbImpl->m_maintenanceVersion = 0;
      dbImpl->m_loadedFileVersion = version;
      dbImpl->m_loadedFileMaintenance = 0;
      if (!handseed.isNull())
        dbImpl->m_handseed = handseed;
      if (version <= OdDb::kAC1009)
        db->initializeDefaults(db->getMEASUREMENT());
      if (headerPosition != 0) {
        dxf->restore(headerPosition, headerLine);
        try {
          readHeaderSection();
        } catch (const OdError&) {
          warn(oddbFormatMessage(host, eErrorInDrawingHeaderOnLineOffset,
                                 static_cast<int>(dxf->lineNumber())));
          throw;
        }
        dxf->restore(startPosition, startLine);
      }
      if (dbImpl->m_header.m_DWGCODEPAGE == 0 || dbImpl->m_header.m_DWGCODEPAGE == 1)
        dbImpl->m_header.m_DWGCODEPAGE = codePage;
    }

    // 6. The sections.
    notePreexistingObjects();
    m_unknownRecords.clear();
    m_unknownRecordIndex.clear();
    try {
      if (version > OdDb::kAC1009 || !fresh)
        loadSections();
      else
        loadSectionsR12();
    } catch (const OdError& error) {
      OdAuditInfo* auditInfo = getAuditInfo();
      // A stream that showed no section is no DXF file, recovering or not.
      if (!auditInfo || error.code() != eUnexpectedEndOfFile || !m_sectionFound) {
        warn(oddbFormatMessage(host, eSyntaxErrorOrPrematureEndOfFileOnLineOffset,
                               static_cast<int>(dxf->lineNumber())));
        throw;
      }
      // A file that ends early keeps what was read.
      auditInfo->addErrorsFound(1);
      auditInfo->addErrorsFixed(1);
      auditInfo->printError(oddbFormatMessage(host, eDwgFile),
                            oddbFormatMessage(host, eFileTooShort), OdString(), OdString());
    }
    m_currentId = OdDbObjectId();
    reportUnknownRecords();

    // 7. Completion of a fresh database.
    const OdDbObjectId blockTableId = db->getBlockTableId();
    if (fresh) {
      addMissingTables();
      // Before the default records: an old header's view makes the missing "*Active" viewport.
      addActiveViewport();
      dbImpl->checkRequiredRecords(getAuditInfo(), /*fix=*/true);
      if (version > OdDb::kAC1014) {
        // The layouts' check rebuilds their viewport lists from the entities of a DXF drawing:
        // the file kind is known now (the read dispatch records it again after the load).
        dbImpl->m_readFlag = 1;
        oddbSyncLayouts(db);
      }
      resolveHeaderReferences();
    }

    // 8. The deferred references, the newest first; proxies that name an anonymous block by
    // group 2 keep a hard pointer to it, which a DWG save writes, and every proxy of DXF data
    // the references its groups give (a fresh drawing that read no proxy has none).
    resolveLoadResolvers();
    if (m_proxyRead || !fresh) {
      oddbAddProxyBlockReferences(db);
      oddbAddProxyDxfReferences(db);
    }

    // 9. Records that depend on external references find their block.
    bindDependentRecords(blockTableId);
    // The numbers a damaged CLASS record left without a class go: the classes after them take
    // the next numbers, as a save files them.
    if (m_classNumberLeftEmpty) {
      oddbDropClassCopies(db);
      m_classNumberLeftEmpty = false;
    }

    // 10.
    if (progress)
      progress->stop();
  } catch (const OdError& error) {
    if (!event.isNull()) {
      try {
        event->fireDxfInAbort(db);
      } catch (...) {
        // The load's own error is the one that goes on.
      }
    }
    throw positionedError(error);
  } catch (...) {
    if (!event.isNull()) {
      try {
        event->fireDxfInAbort(db);
      } catch (...) {
        // The load's own error is the one that goes on.
      }
    }
    throw;
  }
  if (!event.isNull())
    event->fireDxfInEnd(db);
}

OdString OdDbDxfLoaderImpl::positionText() {
  OdString where;
  OdDbCommonDxfFilerImpl* dxf = filer();
  if (!dxf)
    return where;
  if (dynamic_cast<OdDbBinaryDxfFilerImpl*>(dxf)) {
    // The filer's position: the stream's runs ahead by what the filer holds.
    where.format(u"byte offset %llu", static_cast<unsigned long long>(dxf->tell()));
  } else {
    where.format(u"line %llu", static_cast<unsigned long long>(dxf->lineNumber()));
  }
  return where;
}

OdError OdDbDxfLoaderImpl::positionedError(const OdError& error) {
  const OdSmartPtr<OdErrorContext> context = error.context();
  const OdString where = positionText();
  if (context.isNull() || where.isEmpty())
    return error;
  OdString own = context->description();
  own += u" (";
  own += where;
  own += u")";
  const auto* read = dynamic_cast<const OdFileReadErrorContext*>(context.get());
  return OdError(OdRxObjectImpl<PositionedErrorContext, OdErrorContext>::createObject(
      error.code(), own, read ? read->damagedPart() : OdString(),
      read ? read->fileVersion() : OdString(), context->getPreviousError()));
}

void OdDbDxfLoaderImpl::notePreexistingObjects() {
  m_preexisting.clear();
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database())->objectMap();
  if (!map)
    return;
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    if (it.stub()->object())
      m_preexisting.insert(it.stub());
  }
}

void OdDbDxfLoaderImpl::bindDependentRecords(const OdDbObjectId& blockTableId) {
  OdDbDatabase* db = database();
  const OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(blockTableId.openObjectOrNull().get());
  const OdDbObjectId tables[] = {db->getBlockTableId(),  db->getLinetypeTableId(),
                                 db->getLayerTableId(),  db->getTextStyleTableId(),
                                 db->getViewTableId(),   db->getUCSTableId(),
                                 db->getRegAppTableId(), db->getDimStyleTableId()};
  for (const OdDbObjectId& tableId : tables) {
    const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(tableId.openObjectOrNull().get());
    if (table.isNull())
      continue;
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
      const OdDbSymbolTableRecordPtr record =
          OdDbSymbolTableRecord::cast(it->getRecordId().openObjectOrNull(OdDb::kForWrite).get());
      if (record.isNull() || !record->isDependent())
        continue;
      const OdString name = record->getName();
      const int bar = name.findChar(u'|');
      if (bar <= 0)
        continue;
      const OdDbObjectId xrefBlock =
          blocks.isNull() ? OdDbObjectId() : blocks->getAt(name.leftPart(bar));
      static_cast<OdDbSymbolTableRecordImpl*>(OdDbObjectImpl::getImpl(record.get()))
          ->setXrefBlockId(record.get(), xrefBlock);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Sections

namespace {

constexpr const OdChar* kSections[] = {u"HEADER",   u"CLASSES", u"TABLES",   u"BLOCKS",
                                       u"ENTITIES", u"OBJECTS", u"ACDSDATA", u"THUMBNAILIMAGE"};

// The names of the sections a file may hold.
bool isSectionName(const OdString& name) {
  const OdString upper = oddbDxfUpperCase(name);
  return std::any_of(std::begin(kSections), std::end(kSections),
                     [&](const OdChar* section) { return upper == section; });
}

// One of those names as written.
bool isExactSectionName(const OdString& name) {
  return std::any_of(std::begin(kSections), std::end(kSections),
                     [&](const OdChar* section) { return name == section; });
}

} // namespace

bool OdDbDxfLoaderImpl::findNextSection(OdString& name) {
  OdDbCommonDxfFilerImpl* dxf = filer();
  OdDbHostAppServices* host = database()->appServices();
  // Every section read, the file may end without its EOF record.
  const auto endsWithoutEof = [&] {
    if (!m_sectionFound)
      throw OdError(eUnexpectedEndOfFile);
    reportDamage(OdString(u"EOF"),
                 OdString(u"the file ends without it (") + positionText() + OdString(u")"),
                 oddbFormatMessage(host, eIgnored));
    return false;
  };
  for (;;) {
    const OdUInt64 start = readingPosition();
    int code = 0;
    try {
      code = dxf->nextItem();
    } catch (const OdError& error) {
      if (error.code() == eUnexpectedEndOfFile)
        return endsWithoutEof();
      // A file that names no release and has shown no section is no DXF file to read on in.
      if (error.code() != eInvalidGroupCode || (!m_sectionFound && m_versionName.isEmpty()))
        throw;
      // In a section passed over, damage goes unreported.
      if (m_passingOverSection)
        dxf->clearInvalidCodeLine();
      else
        reportDamage(OdString(u"DXF"), damageText(error));
      if (!dxf->resyncAfter(start))
        return endsWithoutEof();
      continue;
    }
    if (code != 0)
      continue;
    const OdString value = dxf->readStringValue();
    const OdString record = oddbDxfUpperCase(value);
    if (record == u"EOF")
      return false;
    if (record == u"ENDSEC") {
      m_passingOverSection = false;
      continue;
    }
    if (record == u"SECTION") {
      const OdUInt64 nameStart = readingPosition();
      int nameCode = -1;
      try {
        nameCode = dxf->nextItem();
      } catch (const OdError& error) {
        if (error.code() == eUnexpectedEndOfFile)
          return endsWithoutEof();
        if (error.code() != eInvalidGroupCode)
          throw;
        dxf->clearInvalidCodeLine();
      }
      if (nameCode == 2) {
        name = dxf->readStringValue();
        m_passingOverSection = false;
        if (name.isEmpty())
          continue;
        m_sectionFound = true;
        return true;
      }
      // A section that lost its name is known by its first record; else it is passed over.
      if (nameCode >= 0)
        dxf->pushBackItem();
      const OdString what = OdString(u"no name at ") + positionText();
      if (!dxf->resyncAfter(nameStart)) {
        reportDamage(OdString(u"SECTION"), what);
        return endsWithoutEof();
      }
      name = sectionOfRecord();
      if (name.isEmpty()) {
        reportDamage(OdString(u"SECTION"), what);
        m_passingOverSection = true;
        continue;
      }
      reportDamage(OdString(u"SECTION"), what, oddbFormatMessage(host, eSetTo_504, name));
      m_sectionFound = true;
      return true;
    }
    if (m_passingOverSection)
      continue;
    // A record outside any section: when a section's name follows, it is that section (its
    // SECTION record damaged); otherwise it is passed over.
    const OdString where = OdString(u"Record ") + OdString(u"\"") + value + OdString(u"\"");
    const OdString what = OdString(u"outside a section (") + positionText() + OdString(u")");
    const OdUInt64 next = readingPosition();
    try {
      if (dxf->nextItem() == 2 && isSectionName(dxf->readStringValue())) {
        name = dxf->readStringValue();
        reportDamage(where, what, oddbFormatMessage(host, eSetTo_504, OdString(u"SECTION")));
        m_sectionFound = true;
        return true;
      }
      dxf->pushBackItem();
    } catch (const OdError& error) {
      if (error.code() != eInvalidGroupCode && error.code() != eUnexpectedEndOfFile)
        throw;
      dxf->clearInvalidCodeLine();
      reportDamage(where, what);
      if (error.code() == eUnexpectedEndOfFile)
        return endsWithoutEof();
      if (!dxf->resyncAfter(next))
        return endsWithoutEof();
      continue;
    }
    reportDamage(where, what);
  }
}

bool OdDbDxfLoaderImpl::nextIsVariable() {
  OdDbCommonDxfFilerImpl* dxf = filer();
  try {
    const int code = dxf->nextItem();
    dxf->pushBackItem();
    return code == 9;
  } catch (const OdError& error) {
    if (error.code() != eInvalidGroupCode && error.code() != eUnexpectedEndOfFile)
      throw;
    dxf->clearInvalidCodeLine();
    return false;
  }
}

OdString OdDbDxfLoaderImpl::sectionOfRecord() {
  OdDbCommonDxfFilerImpl* dxf = filer();
  const int code = dxf->nextItem();
  const OdString record = oddbDxfUpperCase(dxf->readStringValue());
  dxf->pushBackItem();
  if (code == 9)
    return OdString(u"HEADER");
  if (code != 0)
    return OdString();
  static constexpr const OdChar* kFirstRecords[][2] = {
      {u"CLASS", u"CLASSES"}, {u"TABLE", u"TABLES"}, {u"BLOCK", u"BLOCKS"}};
  for (const auto& [first, section] : kFirstRecords) {
    if (record == first)
      return OdString(section);
  }
  const OdRxClass* objectClass = findClass(record);
  if (!objectClass)
    return OdString();
  return OdString(objectClass->isDerivedFrom(OdDbEntity::classDescriptor()) ? u"ENTITIES"
                                                                            : u"OBJECTS");
}

bool OdDbDxfLoaderImpl::readSection(const OdString& name) {
  // Section names are compared exactly; any other (HEADER, and ACDSDATA of old files, included)
  // is passed over by the next search.
  m_passingOverSection = false;
  if (name == u"CLASSES")
    readClassesSection();
  else if (name == u"TABLES")
    readTablesSection();
  else if (name == u"BLOCKS")
    readBlocksSection();
  else if (name == u"ENTITIES")
    readEntitiesSection();
  else if (name == u"OBJECTS")
    readObjectsSection();
  else if (name == u"ACDSDATA" && filer()->dwgVersion() > OdDb::kAC1009)
    readAcDsDataSection();
  else {
    OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database());
    if (name == u"THUMBNAILIMAGE" && dbImpl->isStateFlag(OdDbDatabaseImpl::kReadPreview)) {
      OdBinaryData bytes;
      readThumbnailSection(bytes);
      storePreview(dbImpl->m_previewData, bytes);
      return false;
    }
    // A name no section has (a damaged one) costs the records of that section: said. Variables
    // after it make it the HEADER, which the pre-scan found and the header read took.
    if (!isExactSectionName(name)) {
      const OdString where = OdString(u"SECTION \"") + name + OdString(u"\"");
      const OdString place = positionText();
      if (nextIsVariable()) {
        reportDamage(where, OdString(u"no section has this name (") + place + OdString(u")"),
                     oddbFormatMessage(database()->appServices(), eSetTo_504, OdString(u"HEADER")));
      } else {
        reportDamage(where, OdString(u"no section has this name (") + place +
                                OdString(u"); its records are passed over"));
        oddbReadReport(database()).notePart(name, eSkip);
      }
    }
    m_passingOverSection = true;
    return false;
  }
  return true;
}

void OdDbDxfLoaderImpl::loadSections() {
  m_sectionsStarted = true;
  OdString name;
  while (findNextSection(name)) {
    if (readSection(name))
      updateProgress();
  }
}

void OdDbDxfLoaderImpl::loadSectionsR12() {
  m_sectionsStarted = true;
  bool defaultsAdded = false;
  const auto addDefaults = [&] {
    if (!defaultsAdded)
      addDefaultRecords();
    defaultsAdded = true;
  };
  OdString name;
  while (findNextSection(name)) {
    // The default records come after the tables and before anything that refers to them.
    if (name == u"BLOCKS" || name == u"ENTITIES" || name == u"OBJECTS")
      addDefaults();
    const bool known = readSection(name);
    if (name == u"TABLES")
      addDefaults();
    if (known)
      updateProgress();
  }
  addDefaults();
}

void OdDbDxfLoaderImpl::updateProgress() {
  OdDbHostAppProgressMeter* progress = meter();
  if (!progress)
    return;
  const OdUInt64 target = filer()->tell() / m_bytesPerStep;
  while (m_stepsDone < kMeterLimit && OdUInt64(m_stepsDone) < target) {
    progress->meterProgress();
    ++m_stepsDone;
  }
}

// ---------------------------------------------------------------------------------------------
// The preview alone

void OdDbDxfLoaderImpl::readThumbnail(OdBinaryData& bytes) {
  OdStreamBuf* file = stream();
  if (!file || file->length() < kPreviewBlock)
    return;
  OdDbCommonDxfFilerImpl* dxf = filer();

  // 2. The first section must be a HEADER of a release that keeps previews.
  bool scan = false;
  while (!scan) {
    if (dxf->nextItem() != 0)
      continue;
    const OdString record = oddbDxfUpperCase(dxf->readStringValue());
    if (record == u"EOF") {
      scan = true;
      break;
    }
    if (record != u"SECTION")
      continue;
    if (dxf->nextItem() != 2)
      throw OdError(eBadDxfSequence);
    if (oddbDxfUpperCase(dxf->readStringValue()) != u"HEADER")
      return;
    for (;;) {
      const int code = dxf->nextItem();
      if (code == 0)
        return;
      if (code == 9 && dxf->readStringValue() == u"$ACADVER") {
        dxf->nextItem();
        const OdString name = dxf->readStringValue();
        if (oddbDwgReleaseFromName(OdAnsiString(name, CP_ASCII)) <= OdDb::kAC1014)
          return;
        scan = true;
        break;
      }
    }
  }

  // 3. The last section, found backwards in blocks of 1024 bytes overlapping by 20.
  const OdUInt64 length = file->length();
  OdUInt64 blockStart = length - kPreviewBlock;
  std::array<char, kPreviewBlock> block{};
  const auto readBlock = [&](OdUInt64 start) {
    file->seek(static_cast<OdInt64>(start), OdSeek::kFromStart);
    file->getBytes(block.data(), static_cast<OdUInt32>(block.size()));
    block.back() = '\0';
  };
  static constexpr char kSection[] = "SECTION";
  constexpr std::size_t kSectionLength = sizeof kSection - 1;
  for (;;) {
    readBlock(blockStart);
    const char* found = std::search(block.data(), block.data() + block.size() - 1, kSection,
                                    kSection + kSectionLength);
    std::size_t at = static_cast<std::size_t>(found - block.data());
    if (at + kSectionLength < block.size()) {
      if (at < kMaxPreviewCodeLine) {
        if (blockStart < kMaxPreviewCodeLine)
          return;
        blockStart -= kMaxPreviewCodeLine;
        readBlock(blockStart);
        at += kMaxPreviewCodeLine;
      }
      if (block[at - 1] != '\n' && block[at - 1] != '\r')
        return;
      std::size_t end = at - 1;
      if (block[end] == '\n' && end > 0 && block[end - 1] == '\r')
        --end;
      // The group-code line: at most 10 characters after the line end before it.
      std::size_t lineStart = end;
      std::size_t count = 0;
      while (lineStart > 0 && block[lineStart - 1] != '\n' && block[lineStart - 1] != '\r') {
        --lineStart;
        if (++count > kMaxPreviewCodeLine)
          return;
      }
      if (lineStart == 0)
        return;
      dxf->seek(static_cast<OdInt64>(blockStart + lineStart), OdDb::kSeekFromStart);
      if (dxf->nextItem() == 0 && dxf->readStringValue() == u"SECTION")
        break;
    }
    if (blockStart + kPreviewOverlap < kPreviewBlock)
      return;
    blockStart = blockStart - kPreviewBlock + kPreviewOverlap;
  }

  // 4. Only a THUMBNAILIMAGE section gives the preview.
  if (dxf->nextItem() == 2 && dxf->readStringValue() == u"THUMBNAILIMAGE")
    readThumbnailSection(bytes);
}
