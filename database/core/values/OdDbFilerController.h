#pragma once
// The file reader or writer that drives a filer while it works: the base of the DWG and DXF
// loaders and writers, the recover, audit and purge controllers. It knows the database it reads
// or writes, the file stream, the release, the objects a multi-threaded load queued, and the
// audit information of a recovery. Filers and objects ask it for the reference collection, the
// object a DXF loader is reading, the loading of the next object, the deferred resolvers, the
// owner repair of a loader and the progress meter of a writer.

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdDbConstants.h"
#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxObject.h"
#include "runtime/system/OdMutex.h"

#include <list>
#include <utility>

class DxfLoadResolver;
class OdAuditInfo;
class OdDbDatabase;
class OdDbHostAppProgressMeter;
class OdDbObject;
class OdRxClass;
class OdStreamBuf;
class OdString;
using OdStreamBufPtr = OdSmartPtr<OdStreamBuf>;

// An object queued by a loader with a type code (2: loaded by a loading thread).
struct OdDbTypedId {
  OdDbObjectId m_id;
  OdInt32 m_type = 0;
};

class OdDbFilerController : public OdRxObject {
public:
  // The reference collection below would hide the count's addReference, which smart pointers
  // need.
  using OdRxObject::addReference;

  // No database, no stream, release 31 maintenance 8, no queued objects, no audit information,
  // one loading thread.
  OdDbFilerController();
  ~OdDbFilerController() override;
  OdDbFilerController(const OdDbFilerController&) = delete;
  OdDbFilerController& operator=(const OdDbFilerController&) = delete;

  // Loads the object on a loading thread; the base has no multi-threaded loading and answers
  // eUnsupportedMethod (13) without doing anything.
  virtual OdResult loadObjectThreaded(OdDbObject* object, OdRxObject* resolver,
                                      OdInt32 threadIndex);
  // The file stream (counted); the same stream again changes nothing.
  virtual void setStream(OdStreamBuf* stream);
  // The stream as setStream, and the value that goes with it (stored in every case).
  virtual void attachStream(OdStreamBuf* stream, OdUInt32 value);
  OdStreamBuf* stream() const { return m_pStream.get(); }
  OdUInt32 streamValue() const { return m_streamValue; }
  // Remembers the database, becomes its file controller (the previous one is released) and stores
  // the value. A null database only forgets the one remembered.
  virtual void setDatabase(OdDbDatabase* database, OdInt32 value = 0);
  OdDbDatabase* database() const { return m_pDatabase; }
  OdInt32 databaseValue() const { return m_databaseValue; }
  // The start of writing: the database's release and maintenance release become the
  // controller's, and the database is remembered.
  virtual void beginWriting(OdDbDatabase* database);
  // The audit information of a recover or audit run; recover controllers refuse null (OdError 20).
  virtual void setAuditInfo(OdAuditInfo* auditInfo);
  virtual OdAuditInfo* getAuditInfo() const;

  // The release of the file read or written (a DWG version value) and its maintenance release.
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintRelease = nullptr) const;
  void setDwgVersion(OdDb::DwgVersion version, OdDb::MaintReleaseVer maintRelease);

  // Objects queued by the loading threads, appended under the queue's lock.
  void appendTypedId(const OdDbObjectId& id, OdInt32 type);
  const std::list<OdDbTypedId>& typedIds() const { return m_typedIds; }
  OdMutex& typedIdLock() { return m_typedIdLock; }
  OdMutex& loaderLock() { return m_loaderLock; }
  OdMutex& threadLock() { return m_threadLock; }

  // Set by the database's file reading when the host offers more than one loading thread.
  bool isMultiThreadedLoading() const { return m_multiThreadedLoading != 0; }
  void setMultiThreadedLoading(bool on) { m_multiThreadedLoading = on ? 1 : 0; }
  OdInt32 loadingThreadCount() const { return m_loadingThreads; }
  void setLoadingThreadCount(OdInt32 count) { m_loadingThreads = count; }
  // The loaders' working values (0, 0, 0, 16, 0 after construction).
  const OdInt32* loaderValues() const { return m_loaderValues; }

  // Reference collection: a hard pointer marks its object's stub (0x40, erased objects too); an
  // owner reference to an object that is not erased queues the pair once, unless the no-queue
  // flag is set, and marks the stub with OdDbStub::kWritten. Soft pointers change nothing.
  virtual void addReference(const OdDbObjectId& id, OdDb::ReferenceType referenceType);
  // The owned references queued, in the order they came.
  const std::list<std::pair<OdDbObjectId, OdDb::ReferenceType>>& ownedReferences() const {
    return m_ownedReferences;
  }
  void clearOwnedReferences() { m_ownedReferences.clear(); }
  // While set, owned references are marked but not queued.
  bool isOwnedQueueOff() const { return m_noOwnedQueue; }
  void setOwnedQueueOff(bool off) { m_noOwnedQueue = off; }
  // For a DXF loader, the id of the object it is reading; the null id for other controllers.
  virtual OdDbObjectId dxfLoaderObjectId() const;
  // An object read from a file gave a null owner while it had none: a loader in its plain loading
  // state notes it and finds the owner later. Nothing by default.
  virtual void requestOwnerRepair(const OdDbObjectId& id);
  // The meter a writer advances once per object written; null (the default) for none.
  virtual OdDbHostAppProgressMeter* progressMeter() const;
  // For a DXF loader, reads the next object of the file (group 0 names its class, then its
  // fields) and returns it; null for other controllers and when no object results.
  virtual OdSmartPtr<OdDbObject> loadObject();
  // Whether a damaged file is being read in recover mode; false by default.
  virtual bool isRecovering() const;
  // A DXF loader keeps the resolver until loading ends (OdDbDxfLoader); any other controller
  // resolves it at once.
  virtual void addLoadResolver(DxfLoadResolver* resolver);

  // 500 plus the position of the class's item in the database's classes dictionary;
  // OdError_InvalidKey for a class the database does not know.
  OdUInt16 classNumber(const OdRxClass* objectClass) const;
  // Calls stopProgress.
  virtual void finishFiling();
  // Takes a meter from the database's host services at the first start (there may be none),
  // starts it with the text and sets its limit to the database's number of object ids.
  virtual void startProgress(OdDbDatabase* database, const OdString& text);
  // Stops the meter and gives it back to the host services; nothing without a meter.
  virtual void stopProgress();

private:
  OdDbDatabase* m_pDatabase = nullptr;
  OdStreamBufPtr m_pStream;
  OdInt32 m_version;
  OdInt32 m_maintenance;
  OdInt16 m_shortValue = 0;
  std::list<OdDbTypedId> m_typedIds;
  OdUInt32 m_streamValue = 0;
  OdAuditInfo* m_pAuditInfo = nullptr;
  OdInt32 m_databaseValue = 0;
  OdInt32 m_spareValue = 0;
  OdUInt8 m_multiThreadedLoading = 0;
  OdUInt8 m_spareFlag = 0;
  OdMutex m_typedIdLock;
  OdMutex m_loaderLock;
  OdInt32 m_loaderValues[5] = {0, 0, 0, 16, 0};
  OdMutex m_threadLock;
  OdInt32 m_loadingThreads = 1;
  // Taken from the host services by startProgress, given back by stopProgress.
  OdDbHostAppProgressMeter* m_pProgressMeter = nullptr;
  std::list<std::pair<OdDbObjectId, OdDb::ReferenceType>> m_ownedReferences;
  bool m_noOwnedQueue = false;
};
using OdDbFilerControllerPtr = OdSmartPtr<OdDbFilerController>;
