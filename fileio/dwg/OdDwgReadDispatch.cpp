#include "fileio/dwg/OdDwgReadDispatch.h"

#include "database/core/contexts/OdDbObjectContextData.h"
#include "database/core/dbimpl/OdDbDataStorage.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dbimpl/OdDbHeaderConversion.h"
#include "database/core/dbimpl/OdDbLayoutUpdater.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/dbimpl/OdDbReadReport.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/events/OdRxEventImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/host/OdDbReleaseCodes.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbDxfLoader.h"
#include "database/core/values/OdDbPreviewData.h"
#include "database/services/OdDbVariableConversion.h"
#include "fileio/dwg/OdDwgFileController.h"
#include "fileio/dwg/OdDwgFileLoader.h"
#include "fileio/dwg/internal/OdDwgDetailedError.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/OdErrorContext.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/text/OdCodePage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The name of the file behind a stream; empty for a stream that is no file (a memory block).
OdString streamFileName(OdStreamBuf* stream) {
  try {
    return stream->fileName();
  } catch (const OdError& error) {
    if (error.code() != eNotApplicable)
      throw;
    return OdString();
  }
}

constexpr char kBinaryDxfSentinel[] = "AutoCAD Binary DXF";
constexpr std::size_t kSentinelLength = 18;
constexpr std::size_t kProbeLength = 24;

// A new instance of the class registered under the name; OdError 254 when there is none.
OdDbFilerControllerPtr createByClassName(const OdChar* name) {
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  const OdRxObjectPtr entry =
      classes.isNull() ? OdRxObjectPtr() : classes->getByKey(OdString(name));
  auto* objectClass = dynamic_cast<OdRxClass*>(entry.get());
  if (!objectClass)
    throw OdError(eNotInitializedYet);
  const OdDbFilerControllerPtr loader = OdDbFilerController::cast(objectClass->createInstance());
  if (loader.isNull())
    throw OdError(eNotInitializedYet);
  return loader;
}

// A reader of the named class; while no such reader is registered (its library has not come
// yet), the not-supported error with the format or release named.
OdDbFilerControllerPtr createReader(const OdChar* name, OdResult unsupported,
                                    const OdString& what) {
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  if (classes.isNull() || classes->getByKey(OdString(name)).isNull())
    throw unsupported == eUnsupportedEarlyDwgFileVersion
        ? oddwgVersionError(unsupported, what, what)
        : oddwgDetailedError(unsupported, what);
  return createByClassName(name);
}

// Whether the controller's class is the named class or derives from it.
bool isOfClassNamed(const OdDbFilerController* controller, const char16_t* name) {
  const OdString wanted(name);
  for (const OdRxClass* c = controller->getRxClass(); c; c = c->parentClass()) {
    if (c->name() == wanted)
      return true;
  }
  return false;
}

// Files before 2007 store narrow text in the drawing's code page: without its table the text
// cannot be converted, which the system services are told.
void warnMissingCodePage(OdDbDatabase* database, OdInt32 fileVersion) {
  if (fileVersion >= OdDb::kAC1021)
    return;
  const auto codePage = static_cast<OdCodePageIndex>(database->getDWGCODEPAGE());
  if (odrxIsValidCodePage(codePage))
    return;
  OdRxSystemServices* system = odrxSystemServices();
  const OdChar* name = odrxCodePageExternalName(codePage);
  if (system)
    system->warning(oddbFormatMessage(database->appServices(),
                                      eCodePageConversionIsImpossibleBecauseConvers,
                                      OdString(name ? name : u"")));
}

// The first owner of the object, or of an owner of it, that is erased; null when none is. An
// erased owner whose id holds no object was lost in the read (a damaged record the read skipped,
// or one it took in); the save's conversion and the user leave an erased owner its object.
OdDbObjectId erasedOwner(const OdDbObject* object) {
  OdDbObjectId ownerId = object->ownerId();
  for (int depth = 0; depth < 64 && !ownerId.isNull(); ++depth) {
    if (ownerId.isErased())
      return ownerId;
    const OdDbObjectPtr owner = ownerId.openObjectOrNull();
    if (owner.isNull())
      return OdDbObjectId();
    ownerId = owner->ownerId();
  }
  return OdDbObjectId();
}

// Whether the object's owners end in none: neither the database nor one of its roots holds it
// (an owner that holds no object, one a damaged read lost, ends the walk as held).
bool heldByNothing(OdDbDatabase* database, const OdDbObjectId& id) {
  const OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  OdDbObjectId current = id;
  for (int depth = 0; depth < 64; ++depth) {
    const OdDbObjectId owner = current.stub()->owner();
    if (owner.isNull())
      return !impl->isRootObject(current);
    if (owner == database->objectId() || !owner.stub()->object())
      return false;
    current = owner;
  }
  return false;
}

// The ids of the drawing's objects that are neither erased, written nor noted in the report:
// collected first, as opening an object may add ids to the map. What the conversion made (from
// the seed on) is the save's own, not the drawing's.
std::vector<OdDbObjectId> objectsNotWritten(OdDbDatabase* database, const OdDbHandle& seed,
                                            const OdDbNotSavedReport& report) {
  std::vector<OdDbObjectId> left;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  if (!map)
    return left;
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    OdDbStub* stub = it.stub();
    if (stub->hasFlag(OdDbStub::kWritten | OdDbStub::kPermanentlyErased) || !stub->object() ||
        stub->object() == database || OdUInt64(stub->handle()) >= OdUInt64(seed) ||
        report.contains(OdUInt64(stub->handle())))
      continue;
    const OdDbObjectId id(stub);
    if (!id.isErased())
      left.push_back(id);
  }
  return left;
}

// The objects of the drawing that a writer of R13 or later neither wrote nor queued (writers
// reach objects through their owners), noted in the save's report with the reason. Erased
// objects and those of owners erased with their objects kept, objects a saved dictionary does
// not list, ids without an object, the viewport-entity and font tables (which not every file
// keeps) and the entities of external-reference blocks are not.
void noteObjectsNotWritten(OdDbDatabase* database, const OdDbHandle& seed,
                           OdDbNotSavedReport& report) {
  for (const OdDbObjectId& id : objectsNotWritten(database, seed, report)) {
    const OdDbObjectPtr object = id.openObjectOrNull();
    if (object.isNull())
      continue;
    const OdRxClass* original = OdDbObjectImpl::getImpl(object.get())->proxyOriginalClass();
    const OdString name = (original ? original : object->getRxClass())->name();
    if (name == u"AcDbVXTable" || name == u"AcDbVXTableRecord" || name == u"AcDbFontTable" ||
        name == u"AcDbFontTableRecord")
      continue;
    // An object whose owner the save's conversion erased goes with that owner. A sequence end
    // without owner, or of an owner written with the one it holds, closes nothing (a polyline
    // made lightweight left it): leaving it out loses nothing.
    const OdDbObjectId ownerId = object->ownerId();
    const OdDbObjectId erased = erasedOwner(object);
    if (!erased.isNull() && !erased.openObjectOrNull(OdDb::kForRead, /*openErased=*/true).isNull())
      continue;
    // What an object the read took in owned went with it.
    if (report.goesWithTakenIn(id))
      continue;
    const OdDbObjectPtr owner = ownerId.openObjectOrNull();
    if (name == u"AcDbSequenceEnd" &&
        (ownerId.isNull() || ownerId.stub()->hasFlag(OdDbStub::kWritten)))
      continue;
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(owner);
    if (!block.isNull() && (block->isFromExternalReference() || block->isFromOverlayReference()))
      continue;
    // What nothing holds (its owners end in none) is no part of the drawing a save writes.
    if (heldByNothing(database, id))
      continue;
    OdString why = OdDbNotSavedReport::kOwnerNotSaved;
    if (!erased.isNull())
      why = OdDbNotSavedReport::ownerGone(erased);
    else if (owner.isNull())
      why = OdDbNotSavedReport::ownerGone(ownerId);
    else if (ownerId.stub()->hasFlag(OdDbStub::kWritten)) {
      // A dictionary that does not list the object let it go (before the save, or in its
      // conversion for the release).
      if (!OdDbDictionary::cast(owner).isNull())
        continue;
      why = OdDbNotSavedReport::kNotHeld;
    }
    report.add(object.get(), why);
  }
}

// The objects of a drawing whose read lost records, or mended parts of its file (a class list
// rebuilt, whose objects of no known class stay proxies), that the save's conversion let go of
// (an extension dictionary it emptied and erased, a dictionary entry it replaced or dropped): what
// the read lost or mended may have made them go. Back once the conversion is undone, those neither
// written nor noted whose owner was written and holds them are noted in the save's report.
// Before 2010 per-scale data goes by design: a read makes it again from the scale layers the
// save gives its entities, but not data whose scale the read lost.
void noteObjectsLetGoByConversion(OdDbDatabase* database, const OdDbHandle& seed,
                                  OdDb::DwgVersion version, OdDbNotSavedReport& report) {
  const auto madeAgainOnRead = [](const OdDbObject* object) {
    if (OdDbObjectContextData::cast(object).isNull())
      return false;
    const OdDbAnnotScaleObjectContextDataPtr scaled = OdDbAnnotScaleObjectContextData::cast(object);
    return scaled.isNull() || !scaled->annotationScaleId().openObjectOrNull().isNull();
  };
  for (const OdDbObjectId& id : objectsNotWritten(database, seed, report)) {
    const OdDbObjectPtr object = id.openObjectOrNull();
    if (object.isNull() || report.goesWithTakenIn(id) ||
        (version < OdDb::kAC1024 && madeAgainOnRead(object.get())))
      continue;
    const OdDbObjectId ownerId = object->ownerId();
    if (ownerId.isNull() || !ownerId.stub()->hasFlag(OdDbStub::kWritten))
      continue;
    const OdDbObjectPtr owner = ownerId.openObjectOrNull();
    if (owner.isNull())
      continue;
    const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(owner);
    const bool holds =
        dictionary.isNull() ? owner->extensionDictionary() == id : dictionary->hasEntryWithId(id);
    if (holds && !heldByNothing(database, id))
      report.add(object.get(), OdDbNotSavedReport::kLetGoByConversion);
  }
}

// The references of the object that its data give: an object whose data cannot be read (an
// xrecord a recover removed for its invalid group codes) gives those read before the damage.
void collectReferences(OdIdCollectFiler& filer, const OdDbObject* object) {
  try {
    filer.collect(object);
  } catch (const OdError&) {
  }
}

// A DWG reader of R13 and later erases every anonymous block that no object of its file names
// by a hard pointer: a block written that only objects left out name goes with them, and with
// it what it holds. Each of those is noted in the save's report too.
void noteBlocksOfObjectsNotSaved(OdDbDatabase* database, OdDbNotSavedReport& report) {
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  if (!map || report.isEmpty())
    return;
  // The anonymous blocks written that the objects left out name.
  const OdSmartPtr<OdIdCollectFiler> named =
      OdIdCollectFiler::createObject(database, 1u << OdDb::kHardPointerRef);
  for (const OdDbNotSavedReport::Entry& entry : report.entries()) {
    const OdDbObjectPtr object = database->getObjectIdByHandle(OdDbHandle(entry.handle))
                                     .openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
    if (!object.isNull())
      collectReferences(*named, object.get());
  }
  std::unordered_set<const OdDbStub*> purged;
  for (const OdDbObjectId& id : named->ids()) {
    if (!id.stub()->hasFlag(OdDbStub::kWritten))
      continue;
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(id.openObjectOrNull());
    if (!block.isNull() && block->isAnonymous())
      purged.insert(id.stub());
  }
  if (purged.empty())
    return;
  // Those an object written names stay.
  std::vector<OdDbObjectId> written;
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    if (it.stub()->hasFlag(OdDbStub::kWritten) && !OdDbObjectId(it.stub()).isErased())
      written.emplace_back(it.stub());
  }
  const OdSmartPtr<OdIdCollectFiler> kept =
      OdIdCollectFiler::createObject(database, 1u << OdDb::kHardPointerRef);
  for (const OdDbObjectId& id : written) {
    if (const OdDbObjectPtr object = id.openObjectOrNull())
      collectReferences(*kept, object.get());
  }
  for (const OdDbObjectId& id : kept->ids())
    purged.erase(id.stub());
  if (purged.empty())
    return;
  // The blocks, then what they hold by the owners the ids keep, in handle order.
  for (const OdDbObjectId& id : written) {
    if (!purged.count(id.stub()))
      continue;
    if (const OdDbObjectPtr object = id.openObjectOrNull())
      report.add(object.get(), OdDbNotSavedReport::kUsersNotSaved);
  }
  for (const OdDbObjectId& id : written) {
    const OdDbStub* owner = id.stub()->owner().stub();
    for (int depth = 0; owner && depth < 64; ++depth) {
      if (purged.count(owner)) {
        if (const OdDbObjectPtr object = id.openObjectOrNull())
          report.add(object.get(), OdDbNotSavedReport::kInPurgedBlock);
        break;
      }
      owner = owner->owner().stub();
    }
  }
}

// Whether an error that ends the plain read of a DWG file comes of its damaged data (not of its
// release, a password or the file's access).
bool isDamageOfTheFile(OdResult code) {
  switch (code) {
  case eInvalidInput:
  case eNullObjectId:
  case eIllegalEntityType:
  case eInvalidIndex:
  case eFileInternalError:
  case eNotThatKindOfClass:
  case eObjectWasErased:
  case eObjectWasPermanentlyErased:
  case eInvalidRegApp:
  case eBadDwgFile:
    return true;
  default:
    return false;
  }
}

// The later error with the earlier one attached as its previous error.
OdError chainedError(const OdError& later, const OdError& earlier) {
  return OdError(OdRxObjectImpl<OdDefaultErrorContext, OdErrorContext>::createObject(
      later.code(), earlier.context().get()));
}

// Runs `convert` with the database's undo recording suspended.
template <typename F>
void withUndoSuspended(OdDbDatabase* database, F convert) {
  database->suspendUndoRecording(true);
  try {
    convert();
  } catch (...) {
    database->suspendUndoRecording(false);
    throw;
  }
  database->suspendUndoRecording(false);
}

// Tells the event reactors a save started; when it goes, that the save ended or, while the save
// is still pending, that it was abandoned.
class OdDbSaveEventGuard {
public:
  OdDbSaveEventGuard(OdDbDatabase* database, const OdString& fileName)
      : m_pDatabase(database), m_fileName(fileName), m_pEvent(odrxGetEventImpl()) {
    if (!m_pEvent.isNull())
      m_pEvent->fireSaveBegin(m_pDatabase, m_fileName);
  }
  ~OdDbSaveEventGuard() {
    if (m_pEvent.isNull())
      return;
    try {
      if (m_pending)
        m_pEvent->fireSaveAbort(m_pDatabase);
      else
        m_pEvent->fireSaveEnd(m_pDatabase, m_fileName);
    } catch (...) {
      // A reactor failing on the way out cannot undo the save.
    }
  }
  OdDbSaveEventGuard(const OdDbSaveEventGuard&) = delete;
  OdDbSaveEventGuard& operator=(const OdDbSaveEventGuard&) = delete;

  void finished(const OdString& fileName) {
    m_fileName = fileName;
    m_pending = false;
  }

private:
  bool m_pending = true;
  OdDbDatabase* m_pDatabase;
  OdString m_fileName;
  OdRxEventImplPtr m_pEvent;
};

// The conversion of a save is recorded in an undo record of its own and undone from it: the
// caller's undo and redo steps and the caller's suspension of undo recording are what they were
// before the save, whatever that state was.
class OdDbSaveUndoScope {
public:
  explicit OdDbSaveUndoScope(OdDbDatabaseImpl* dbImpl)
      : m_pImpl(dbImpl), m_undo(dbImpl->m_pUndoFiler),
        m_suspension(dbImpl->m_nUndoSuspended.load()) {
    m_pImpl->m_pUndoFiler.release();
    m_pImpl->m_nUndoSuspended = 0;
  }
  ~OdDbSaveUndoScope() {
    m_pImpl->m_pUndoFiler = m_undo;
    m_pImpl->m_nUndoSuspended = m_suspension;
  }
  OdDbSaveUndoScope(const OdDbSaveUndoScope&) = delete;
  OdDbSaveUndoScope& operator=(const OdDbSaveUndoScope&) = delete;

private:
  OdDbDatabaseImpl* m_pImpl;
  OdDbUndoFilerPtr m_undo;
  OdInt32 m_suspension;
};

// The data storage as the save found it comes back when the save ends: the conversion for the
// release and the writers may add solid-model data and rebuild the schemas, and the drawing's own
// data (which solid-model entities have not taken yet) must stay as it was.
class OdDbSaveDataStorageScope {
public:
  explicit OdDbSaveDataStorageScope(OdDbDatabaseImpl* dbImpl) : m_pImpl(dbImpl) {
    if (const OdDbDataStorage* storage = dbImpl->dataStorageIfAny())
      m_kept = *storage;
  }
  ~OdDbSaveDataStorageScope() {
    // Made during the save when it did not exist before (nothing to allocate here).
    if (m_pImpl->dataStorageIfAny())
      std::swap(m_pImpl->dataStorage(), m_kept);
  }
  OdDbSaveDataStorageScope(const OdDbSaveDataStorageScope&) = delete;
  OdDbSaveDataStorageScope& operator=(const OdDbSaveDataStorageScope&) = delete;

private:
  OdDbDatabaseImpl* m_pImpl;
  OdDbDataStorage m_kept;
};

// The DWG writer of each release it writes.
const OdChar* dwgWriterClassName(OdDb::DwgVersion version) {
  switch (version) {
  case OdDb::kAC1009:
    return u"OdDwgR12FileWriter";
  case OdDb::kAC1012:
  case OdDb::kAC1014:
  case OdDb::kAC1015:
    return u"OdDwgFileWriter";
  // Both codes of the 2004 release write its file.
  case OdDb::kAC1018:
  case OdDb::kAC1018b:
    return u"OdDwgR18FileWriter";
  case OdDb::kAC1021:
    return u"OdDwgR21FileWriter";
  case OdDb::kAC1024:
    return u"OdDwgR24FileWriter";
  case OdDb::kAC1027:
    return u"OdDwgR27FileWriter";
  default:
    return nullptr;
  }
}

// The conversion of the database to the written release, kept as one undo step; on an error
// the conversion is undone and the error passes on.
void convertForSave(OdDbDatabase* database, OdDb::SaveType saveType, OdDb::DwgVersion version) {
  database->startUndoRecord();
  database->startTransaction();
  try {
    oddbConvertHeaderForVersion(database, version, saveType, /*afterLoad=*/false);
    if (version > OdDb::kAC1015)
      oddbSaveHeaderVariables(database);
    database->endTransaction();
  } catch (const OdError& error) {
    database->abortTransaction();
    oddbClearIdMarks(database);
    try {
      if (database->hasUndo())
        withUndoSuspended(database, [&] { database->undo(); });
    } catch (const OdError& undoError) {
      throw chainedError(undoError, error);
    }
    throw;
  }
}

} // namespace

OdDb::DwgVersion oddbDwgVersionOfHeader(const OdUInt8* firstBytes, std::size_t count) {
  std::array<char, 7> name{};
  for (std::size_t i = 0; i < 6 && i < count; ++i)
    name[i] = static_cast<char>(firstBytes[i]);
  // Compared as a zero-terminated string: a zero byte ends the name.
  return oddbDwgReleaseFromName(OdAnsiString(name.data()));
}

const OdChar* oddbDwgLoaderClassName(OdDb::DwgVersion version, bool recover) {
  if (version >= 28)
    return u"OdDwgR24FileLoader";
  if (version >= 26)
    return u"OdDwgR21FileLoader";
  if (version >= 24)
    return u"OdDwgR18FileLoader";
  if (version >= 17)
    return recover ? u"OdDwgRecover" : u"OdDwgFileLoader";
  return recover ? u"OdDwgR12Recover" : u"OdDwgR12Loader";
}

bool oddbIsBinaryDxfSentinel(const OdUInt8* firstBytes, std::size_t count) {
  if (count < kSentinelLength)
    return false;
  for (std::size_t i = 0; i < kSentinelLength; ++i) {
    if (std::tolower(firstBytes[i]) !=
        std::tolower(static_cast<unsigned char>(kBinaryDxfSentinel[i])))
      return false;
  }
  return true;
}

OdDbFilerControllerPtr oddbCreateLoader(OdStreamBuf* stream, bool recover) {
  if (!stream)
    throw OdError(eInvalidInput);
  std::array<OdUInt8, kProbeLength> head{};
  stream->seek(0, OdDb::kSeekFromStart);
  const OdUInt64 available = std::min<OdUInt64>(stream->length(), kProbeLength);
  if (available > 0)
    stream->getBytes(head.data(), static_cast<OdUInt32>(available));
  stream->seek(0, OdDb::kSeekFromStart);

  OdDbFilerControllerPtr loader;
  if (available >= 2 && head[0] == 'A' && head[1] == 'C') {
    const OdDb::DwgVersion version = oddbDwgVersionOfHeader(head.data(), available);
    if (version == OdDb::kUnknownVersion) {
      // The release the file names, and the newest one read.
      OdString found;
      for (std::size_t i = 0; i < 6 && i < available && head[i] >= 0x20 && head[i] < 0x7F; ++i)
        found += OdChar(head[i]);
      throw oddwgVersionError(
          eInvalidFileVersion, found,
          (found.isEmpty() ? OdString(u"?") : found) + OdString(u" (the newest release read is ") +
              OdString(oddbDwgReleaseName(OdDb::kCurrentVersion)) + OdString(u", 2013)"));
    }
    const OdChar* className = oddbDwgLoaderClassName(version, recover);
    if (version < OdDb::kAC1010) {
      // Releases before R13 have a reader of their own.
      OdString release;
      for (std::size_t i = 0; i < 6 && i < available && head[i] != 0; ++i)
        release += OdChar(head[i]);
      loader = createReader(className, eUnsupportedEarlyDwgFileVersion, release);
    } else {
      loader = createByClassName(className);
    }
    loader->setDwgVersion(version, 0);
  } else if (oddbIsBinaryDxfSentinel(head.data(), available)) {
    // The DXF reader is not part of this library: its loader class is created by name.
    loader = createReader(u"OdDbDxfLoader", eUnsupportedFileFormat, OdString(u"binary DXF"));
    stream->seek(22, OdDb::kSeekFromStart);
  } else {
    loader = createReader(u"OdDbDxfLoader", eUnsupportedFileFormat, OdString(u"DXF"));
  }
  if (loader.isNull())
    throw OdError(eUnknownFileType);
  loader->setStream(stream);
  return loader;
}

void oddbReadPreviewImage(OdStreamBuf* stream, OdDbPreviewData* preview) {
  const OdDbFilerControllerPtr loader = oddbCreateLoader(stream, false);
  loader->loadPreviewImage(preview);
}

// The read; `dwgFile` tells once the loader is made whether a DWG loader of any release reads the
// file (recover mode included), and `dwgVersion` of which release.
static void readDrawing(OdDbDatabase* database, OdStreamBuf* stream, bool partialLoad,
                        OdAuditInfo* auditInfo, const OdString& password, bool& dwgFile,
                        OdDb::DwgVersion& dwgVersion) {
  if (!stream)
    throw OdError(eInvalidInput);
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database);
  OdDbHostAppServices* services = database->appServices();
  const OdRxEventImplPtr event = odrxGetEventImpl();

  OdDbDatabaseImpl::loadRecomputeDimBlockModule(services);
  dbImpl->m_pAuditInfo = auditInfo;
  dbImpl->setLoading(true);
  dbImpl->m_fileName = streamFileName(stream);
  if (dbImpl->m_blockTableId.isNull()) {
    dbImpl->m_header.m_INSUNITS = 0;
    if (OdRxSystemServices* system = odrxSystemServices())
      dbImpl->m_header.m_DWGCODEPAGE = system->systemCodePage();
  }

  const OdDbFilerControllerPtr loader = oddbCreateLoader(stream, auditInfo != nullptr);
  dwgFile = !OdDwgFileController::cast(loader.get()).isNull();
  dwgVersion = loader->dwgVersion();
  loader->setAuditInfo(auditInfo);
  loader->setPassword(password);

  const bool partial = partialLoad && loader->supportsPartialLoading() && !auditInfo;
  loader->setPartialLoading(partial);
  if (partial) {
    if (!event.isNull())
      event->firePartialOpen(database);
  } else if (!auditInfo && loader->dwgVersion() >= OdDb::kAC1018b &&
             OdDwgFileLoader::cast(loader.get()).get() && services) {
    const OdInt32 threads = services->numThreads(2);
    if (threads > 1) {
      loader->setLoadingThreadCount(threads);
      loader->setMultiThreadedLoading(true);
      database->setThreadingMode(2);
    }
  }

  OdDbHostAppProgressMeter* meter = services ? services->newProgressMeter() : nullptr;
  try {
    loader->startDbLoading(database, meter);
  } catch (...) {
    if (meter && services)
      services->releaseProgressMeter(meter);
    throw;
  }
  const bool dxfLoader = !OdDbDxfLoader::cast(loader.get()).isNull();
  dbImpl->m_readFlag = dxfLoader ? 1 : 0;
  bool hasHeader = !dbImpl->m_blockTableId.isNull();
  OdDb::MaintReleaseVer maintenance = 0;
  const OdDb::DwgVersion fileVersion = loader->dwgVersion(&maintenance);
  const bool oldLinetypeScale =
      fileVersion < OdDb::kAC1021 || (fileVersion == OdDb::kAC1021 && maintenance < 15);

  // Header round trip: what the file's release cannot hold in its header comes back from the
  // dictionaries that kept it.
  if (loader->supportsPartialLoading() && hasHeader) {
    loader->startProgress(database, oddbFormatMessage(services, eResolvingHeaderRoundTrip));
    if (oldLinetypeScale)
      dbImpl->m_header.m_MSLTSCALE = 0;
    if (fileVersion <= OdDb::kAC1014)
      oddbReadHeaderRoundTrip(database);
    if (fileVersion <= OdDb::kAC1015)
      oddbLoadHeaderVariablesPre2004(database, OdDb::kDwg);
    else
      oddbLoadHeaderVariables(database);
    if (fileVersion < OdDb::kAC1021)
      oddbLoad2007HeaderVariables(database);
    loader->stopProgress();
  }

  if (!partial) {
    database->finishLoading();
    // A recover reads the whole file only now.
    hasHeader = !dbImpl->m_blockTableId.isNull();
    OdDbLayoutUpdater* updater = OdDbLayoutUpdater::instance();
    const bool attached =
        std::any_of(dbImpl->m_reactors.begin(), dbImpl->m_reactors.end(),
                    [updater](const OdDbDatabaseReactorPtr& r) { return r.get() == updater; });
    if (!attached)
      database->addReactor(updater);
  }
  if (meter && services)
    services->releaseProgressMeter(meter);
  if (hasHeader)
    warnMissingCodePage(database, fileVersion);

  if (hasHeader) {
    // The scale list: a cached id of an erased dictionary is forgotten, a missing list made.
    if (dbImpl->m_scaleListDictionaryId.isErased())
      dbImpl->m_scaleListDictionaryId = OdDbObjectId();
    database->getScaleListDictionaryId(/*createIfNotFound=*/true);
  }

  // Conversion of what was read to the in-memory release, by the kind of loader.
  const bool dwgLoader = !OdDwgFileLoader::cast(loader.get()).isNull() ||
                         isOfClassNamed(loader.get(), u"OdDwgRecover");
  if (dwgLoader) {
    // Each object was converted as it was read, on one thread or on several: a load on several
    // threads holds what a load on one does, so it converts nothing more (a second conversion
    // would set converted values back, such as the cell margins of table styles).
  } else if (dxfLoader) {
    if (hasHeader)
      withUndoSuspended(database, [&] {
        if (oldLinetypeScale)
          dbImpl->m_header.m_MSLTSCALE = 0;
        if (fileVersion > OdDb::kAC1015)
          oddbLoadHeaderVariables(database);
        oddbConvertHeaderForVersion(database, OdDb::kCurrentVersion, OdDb::kDxf, true);
      });
  } else if (isOfClassNamed(loader.get(), u"OdDwgR12FileLoader") ||
             isOfClassNamed(loader.get(), u"OdDwgR12Loader") ||
             isOfClassNamed(loader.get(), u"OdDwgR12Recover")) {
    if (hasHeader)
      withUndoSuspended(database, [&] {
        oddbConvertHeaderForVersion(database, OdDb::kCurrentVersion, OdDb::kDwg, true);
      });
  } else {
    throw OdError(eUnknownFileType);
  }
  // Every drawing read holds the default materials and visual styles: those the file lacks are
  // made.
  if (hasHeader)
    withUndoSuspended(database, [&] {
      oddbEnsureDefaultMaterials(database);
      oddbEnsureDefaultVisualStyles(database);
      oddbChooseViewVisualStylesAfterLoad(database, fileVersion);
    });
  if (auditInfo) {
    auditInfo->printInfo(oddbFormatMessage(services, eAuditRecoveredDatabase));
    database->audit(auditInfo);
  }
  if (dwgLoader) {
    if (!event.isNull())
      event->fireDwgFileRead(database, dbImpl->m_fileName);
    // The in-memory form is the newest release; the file's stays the original version.
    dbImpl->m_version = OdDb::kCurrentVersion;
    dbImpl->m_maintenanceVersion = OdDb::kCurrentMaintRelease;
    if (hasHeader && !partial)
      oddbSyncLayouts(database);
  }
  if (!partial && hasHeader) {
    database->recomposeData();
    dbImpl->m_recomposeIds.clear();
  }

  // As-loaded markers: model space's last entity, model space and the handle seed.
  dbImpl->m_loadedLastEntityId = OdDbObjectId();
  if (!partial && hasHeader) {
    const OdDbBlockTableRecordPtr modelSpace =
        OdDbBlockTableRecord::cast(dbImpl->m_modelSpaceId.openObjectOrNull());
    if (!modelSpace.isNull()) {
      const OdDbObjectIteratorPtr it = modelSpace->newIterator(/*atBeginning=*/false);
      if (!it->done())
        dbImpl->m_loadedLastEntityId = it->objectId();
    }
  }
  dbImpl->m_loadedModelSpaceId = dbImpl->m_modelSpaceId;
  dbImpl->m_loadedHandseed = database->handseed();

  database->suspendUndoRecording(false);
  if (!event.isNull())
    event->fireFileReadComplete(database);
  dbImpl->m_pAuditInfo = nullptr;
  dbImpl->setLoading(false);
}

void oddbDwgReadStream(OdDbDatabase* database, OdStreamBuf* stream, bool partialLoad,
                       OdAuditInfo* auditInfo, const OdString& password) {
  bool dwgFile = false;
  OdDb::DwgVersion dwgVersion = OdDb::kUnknownVersion;
  try {
    readDrawing(database, stream, partialLoad, auditInfo, password, dwgFile, dwgVersion);
  } catch (const OdError& error) {
    // A DWG file whose data does not hold together (references that lead nowhere or to objects of
    // other classes, counts and indexes past what a section holds, records of no known kind) is
    // one for the recover, whatever step met the damage; what was met is the detail.
    const OdResult code = error.code();
    if (dwgFile && !auditInfo && isDamageOfTheFile(code))
      throw oddwgDetailedError(eDwgFileNeedsRecovery, error.description(), error.context().get());
    // A recover that cannot go on asks for no recovery: it failed, and says at what.
    if (dwgFile && auditInfo && (code == eDwgFileNeedsRecovery || code == eUnexpectedEndOfFile))
      throw oddwgDetailedError(eRecoveryFailed, error.description());
    throw;
  }
}

void oddbDwgWriteDrawing(OdDbDatabase* database, OdStreamBuf* stream, OdDb::SaveType saveType,
                         OdDb::DwgVersion version, bool saveThumbnail, int dxfPrecision) {
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database);
  const bool thumbnail =
      saveThumbnail && (saveType == OdDb::kDwg ? version > OdDb::kAC1009 : version > OdDb::kAC1014);
  OdDbPreviewData* preview = thumbnail ? dbImpl->buildPreviewImage() : nullptr;
  // Releases before 2013 carry a bitmap: a PNG-only preview is converted in a copy, so that the
  // drawing keeps its own preview whatever the conversion gives.
  OdDbPreviewData converted;
  if (preview && version < OdDb::kAC1027 && !preview->m_png.isEmpty() && preview->m_bmp.isEmpty()) {
    converted = *preview;
    if (converted.convertPngToBitmap())
      preview = &converted;
  }
  if (!stream)
    throw OdError(eInvalidInput);
  if (saveType != OdDb::kDwg && saveType != OdDb::kDxf && saveType != OdDb::kDxb)
    throw OdError(eInvalidInput);
  OdDbSaveEventGuard guard(database, streamFileName(stream));
  warnMissingCodePage(database, version);

  database->finishLoading();
  dbImpl->m_header.m_TDUUPDATE = OdJulianDateTime(OdJulianDateTime::kInitUniversalTime);
  // A layer filed without a material names the standard "Global" one and makes it when it is
  // missing: made now, a layer's undo record never makes objects while it is being written.
  withUndoSuspended(database, [&] { database->getMaterialGlobalId(); });
  const OdDbSaveUndoScope undoScope(dbImpl);
  const OdDbSaveDataStorageScope storageScope(dbImpl);
  // The objects the conversion makes are erased by its roll-back; their handles go back too.
  const OdDbHandle seed = dbImpl->nextHandle();

  // The conversion marks each object it converts with the bit a load leaves on every object it
  // queued: it starts from clear marks, and the writer's queue starts from clear marks again.
  // What the conversion and the write leave out is noted as they go, and told once at the end.
  OdDbNotSavedReport& report = oddbNotSavedReport(database);
  report.clear();
  oddbClearIdMarks(database);
  convertForSave(database, saveType, version);
  oddbClearIdMarks(database);

  // The write; its error is kept until the conversion is undone.
  std::optional<OdError> writeError;
  try {
    OdDbFilerControllerPtr writer;
    if (saveType == OdDb::kDwg) {
      const OdChar* writerName = dwgWriterClassName(version);
      if (!writerName)
        throw OdError(eInvalidFileVersion);
      writer = createByClassName(writerName);
    } else {
      // The DXF writer comes with the DXF library.
      writer = createByClassName(u"OdDbDxfWriter");
      writer->setDxfFormat(saveType == OdDb::kDxb, dxfPrecision);
      if (saveType == OdDb::kDxb) {
        static constexpr OdUInt8 kTail[] = {0x0D, 0x0A, 0x1A, 0x00};
        stream->putBytes(kBinaryDxfSentinel, kSentinelLength);
        stream->putBytes(kTail, sizeof kTail);
      }
    }
    writer->setStreamAndPreview(stream, preview);
    writer->writeDatabase(database);
    if (version > OdDb::kAC1009) {
      noteObjectsNotWritten(database, seed, report);
      if (saveType == OdDb::kDwg)
        noteBlocksOfObjectsNotSaved(database, report);
    }
    dbImpl->m_lastSavedAsVersion = version;
    dbImpl->m_lastSavedAsMaintenance = dbImpl->m_maintenanceVersion;
    dbImpl->m_pFilerController.release();
  } catch (const OdError& error) {
    oddbClearIdMarks(database);
    writeError = error;
  }

  if (database->hasUndo()) {
    try {
      withUndoSuspended(database, [&] { database->undo(); });
    } catch (const OdError& undoError) {
      if (writeError)
        throw chainedError(undoError, *writeError);
      throw;
    }
  }
  dbImpl->clearRecomposeIds();
  dbImpl->retireErasedHandlesFrom(seed);
  if (writeError)
    throw *writeError;
  if (version > OdDb::kAC1009 &&
      (dbImpl->m_objectsSkippedOnRead != 0 || !oddbReadReport(database).parts().empty()))
    noteObjectsLetGoByConversion(database, seed, version, report);
  report.tell(database->appServices());
  // What a damage made the read skip is not in the file written either.
  if (const OdUInt32 skipped = dbImpl->m_objectsSkippedOnRead) {
    if (OdDbHostAppServices* host = database->appServices()) {
      OdString text;
      text.format(u"%u objects not saved: they were damaged in the file read", skipped);
      host->warning(text);
    }
  }
  dbImpl->m_fileName = streamFileName(stream);
  guard.finished(dbImpl->m_fileName);
}
