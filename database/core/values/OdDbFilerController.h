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

#include <atomic>
#include <deque>
#include <utility>
#include <vector>

class DxfLoadResolver;
class OdAuditInfo;
class OdDbDatabase;
class OdDbDwgFiler;
class OdDbHostAppProgressMeter;
class OdDbHostAppServices;
class OdDbPreviewData;
class OdGsCache;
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
  OD_RX_DECLARE_CLASS(OdDbFilerController);

public:
  // The reference collection below would hide the count's addReference, which smart pointers
  // need.
  using OdRxObject::addReference;

  // No database, no stream, release 31 maintenance 8, no queued objects, no audit information,
  // one loading thread.
  OdDbFilerController();
  // The database may be gone already when its attached controller goes: its ids' marks are
  // cleared where a load or save starts, not here.
  ~OdDbFilerController() override;
  OdDbFilerController(const OdDbFilerController&) = delete;
  OdDbFilerController& operator=(const OdDbFilerController&) = delete;

  // Reads the object of a load resolver on a loading thread (index -1: the main thread); the base
  // has no multi-threaded loading and answers eUnsupportedMethod (13) without doing anything.
  virtual OdResult loadObjectInThread(OdSmartPtr<OdDbObject>& result, OdRxObject* resolver,
                                      OdInt32 threadIndex);
  // Reads the object at the file offset; controllers that read no objects answer null.
  virtual void loadObjectAt(OdSmartPtr<OdDbObject>& result, OdUInt64 offset);
  // The file stream (counted); the same stream again changes nothing.
  virtual void setStream(OdStreamBuf* stream);
  // The stream as setStream, and the preview images a writer stores with the file.
  virtual void setStreamAndPreview(OdStreamBuf* stream, OdDbPreviewData* preview);
  OdStreamBuf* stream() const { return m_pStream.get(); }
  OdDbPreviewData* previewData() const { return m_pPreview; }
  // Preview reading of the loaders: from the remembered preview address, and from the file's
  // own header; nothing by default.
  virtual void readPreviewImage(OdDbPreviewData* preview);
  virtual void loadPreviewImage(OdDbPreviewData* preview);
  // Remembers the database and becomes its attached controller (the previous one is released),
  // keeps the meter. A null database only forgets the one remembered.
  virtual void startDbLoading(OdDbDatabase* database, OdDbHostAppProgressMeter* meter = nullptr);
  // Loads what is still unloaded; nothing by default.
  virtual void endDbLoading();
  // Whether each object is converted for the current release as soon as it is read (the DWG
  // loaders), so that the owners' conversion after the load leaves their entities alone; false
  // by default.
  virtual bool convertsObjectsAsRead() const { return false; }
  // The start of writing: the database's release and maintenance release become the
  // controller's, the database is remembered, its ids' marks are cleared and the meter starts
  // with "Saving to %ls ...".
  virtual void startDbSaving(OdDbDatabase* database);
  // The solid-model data the save put into the database's data storage goes again; then
  // stopProgress.
  virtual void endDbSaving();
  // A writer writes the whole database to its stream (given by setStreamAndPreview first); other
  // controllers write nothing: OdError eNotApplicable.
  virtual void writeDatabase(OdDbDatabase* database);
  // The DXF form a DXF writer writes: binary or text, and the decimal places of text reals (the
  // caller's save precision). Nothing by default.
  virtual void setDxfFormat(bool binary, int precision);
  // Takes a meter from the database's host services at the first start (there may be none),
  // starts it with the text and sets its limit to the database's number of object ids.
  virtual void startProgress(OdDbDatabase* database, const OdString& text);
  // Stops the meter and gives it back to the host services; nothing without a meter.
  virtual void stopProgress();
  // Whether objects may be left unread until first opened; true by default.
  virtual bool supportsPartialLoading() const;
  // The audit information of a recover or audit run; recover controllers refuse null (OdError 20).
  virtual void setAuditInfo(OdAuditInfo* auditInfo);
  virtual OdAuditInfo* getAuditInfo() const;
  // The whole audit of a database with the audit information: its objects are finished loading,
  // its header, every object reached from the symbol tables and the named-objects dictionary
  // through ownership references, and its block references checked for cycles. The audit
  // controller ("OdDbAuditController") implements it; OdError 4 (not applicable) by default.
  virtual void auditDatabase(OdDbDatabase* database, OdAuditInfo* auditInfo);
  // Audits the object of `startId` and every object queued while auditing (the objects it owns,
  // directly or not) with the audit filer; OdError 4 by default.
  virtual void auditObjects(const OdDbObjectId& startId, OdAuditInfo* auditInfo,
                            OdDbDwgFiler* auditFiler);
  // The password of a protected file; ignored by default.
  virtual void setPassword(const OdString& password);
  // A new database holding only the file's header variables; null by default.
  virtual void loadDbHeader(OdSmartPtr<OdDbDatabase>& result, OdDbHostAppServices* services);

  OdDbDatabase* database() const { return m_pDatabase; }

  // The release of the file read or written (a DWG version value) and its maintenance release.
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintRelease = nullptr) const;
  void setDwgVersion(OdDb::DwgVersion version, OdDb::MaintReleaseVer maintRelease);

  // Whether the database is loaded on demand (objects read when first opened).
  bool isPartialLoading() const { return m_partial != 0; }
  void setPartialLoading(bool on) { m_partial = on ? 1 : 0; }

  // The queue of ids to load: owned references recorded while objects were read, and objects a
  // loading thread handed back. Appended under the queue's lock.
  void appendTypedId(const OdDbObjectId& id, OdInt32 type);
  const std::deque<OdDbTypedId>& typedIds() const { return m_typedIds; }
  // Takes the first queued id; false when the queue is empty.
  bool popTypedId(OdDbTypedId& result);
  void clearTypedIds();
  OdMutex& typedIdLock() { return m_typedIdLock; }

  // The proxies whose restore to their classes waits for the end of a load. While the flag is
  // set a restore only queues its proxy; the queue's lock is always taken (loading threads fill
  // it whatever the engine's thread count).
  bool isRestoreDeferred() const { return m_restoreDeferred.load() != 0; }
  void setRestoreDeferred(bool on) { m_restoreDeferred.store(on ? 1 : 0); }
  void appendRestoreId(const OdDbObjectId& id);
  // The queued ids in their order; the queue is left empty.
  std::vector<OdDbObjectId> takeRestoreIds();
  OdMutex& loaderLock() { return m_loaderLock; }
  OdMutex& threadLock() { return m_threadLock; }

  // Multi-threaded loading requested (by the database's file reading when the host offers more
  // than one loading thread) and active (while the loading threads run).
  bool isMultiThreadedLoading() const { return m_multiThreadedLoading != 0; }
  void setMultiThreadedLoading(bool on) { m_multiThreadedLoading = on ? 1 : 0; }
  bool isMultiThreadedLoadingActive() const { return m_multiThreadedActive != 0; }
  void setMultiThreadedLoadingActive(bool on) { m_multiThreadedActive = on ? 1 : 0; }
  OdInt32 loadingThreadCount() const { return m_loadingThreads; }
  void setLoadingThreadCount(OdInt32 count) { m_loadingThreads = count; }

  // Reference collection: a hard pointer marks its object's stub (0x40, erased objects too); an
  // owner reference to an object that is not erased queues the id once, unless the no-queue
  // flag is set or multi-threaded loading is active, and marks the stub with OdDbStub::kWritten.
  // Soft pointers change nothing.
  virtual void addReference(const OdDbObjectId& id, OdDb::ReferenceType referenceType);
  // While set, owned references are marked but not queued.
  bool isOwnedQueueOff() const { return m_noOwnedQueue; }
  void setOwnedQueueOff(bool off) { m_noOwnedQueue = off; }
  // For a DXF loader, the id of the object it is reading; the null id for other controllers.
  virtual OdDbObjectId dxfLoaderObjectId() const;
  // An object read from a file gave a null owner while it had none: a file loader reads queued
  // objects until one of them claims it. Nothing by default.
  virtual void requestOwnerRepair(const OdDbObjectId& id);
  // The meter of the running load or save; null for none.
  virtual OdDbHostAppProgressMeter* progressMeter() const;
  // For a DXF loader, reads the next object of the file (group 0 names its class, then its
  // fields) and returns it; null for other controllers and when no object results.
  virtual OdSmartPtr<OdDbObject> loadObject();
  // Whether a damaged file is being read in recover mode; false by default.
  virtual bool isRecovering() const;
  // A DXF loader keeps the resolver until loading ends (OdDbDxfLoader); any other controller
  // resolves it at once.
  virtual void addLoadResolver(DxfLoadResolver* resolver);
  // The resolver an object pager leaves in the stub of an object it unloads, which reads the
  // object again from the file at the position and gives it back the graphics node (and, for a
  // viewport, the extra value); null (the object cannot be unloaded) by default.
  virtual OdRxObjectPtr newUnloadResolver(const OdDbObjectId& id, OdUInt64 position,
                                          OdGsCache* gsNode, void* extra) const;

  // 500 plus the position of the class's item in the database's classes dictionary;
  // OdError_InvalidKey for a class the database does not know.
  OdUInt16 classNumber(const OdRxClass* objectClass) const;
  // The class a file's class record stands for: the class registered under the record's name,
  // after an attempt to load the module its application name gives ("\"Module|..." quoted or
  // not, the part before "|") when there is none yet; else the record itself.
  static OdRxClass* registeredClassOf(OdRxClass* record);
  // Adds that class to the end of the database's classes dictionary and returns it.
  OdRxClass* addClass(OdRxClass* record);

  // A writer leaves out the entity: the format written has no form for it. The save's report
  // of what it left out (OdDbNotSavedReport.h) names it.
  void noteEntityNotSaved(const OdDbObject* entity);

protected:
  OdDbHostAppProgressMeter* meter() const { return m_pProgressMeter; }
  // Remembers the database without becoming its attached controller (an audit).
  void setDatabase(OdDbDatabase* database) { m_pDatabase = database; }
  void setMeter(OdDbHostAppProgressMeter* meter) { m_pProgressMeter = meter; }

private:
  OdDbDatabase* m_pDatabase = nullptr;
  OdStreamBufPtr m_pStream;
  OdInt32 m_version;
  OdInt32 m_maintenance;
  OdUInt8 m_partial = 0;
  std::deque<OdDbTypedId> m_typedIds;
  OdDbPreviewData* m_pPreview = nullptr;
  OdAuditInfo* m_pAuditInfo = nullptr;
  // Taken from the host services by startProgress or given to startDbLoading.
  OdDbHostAppProgressMeter* m_pProgressMeter = nullptr;
  OdUInt8 m_multiThreadedLoading = 0;
  OdUInt8 m_multiThreadedActive = 0;
  OdMutex m_typedIdLock;
  OdMutex m_restoreLock;
  std::vector<OdDbObjectId> m_restoreIds;
  std::atomic<OdUInt8> m_restoreDeferred{0};
  OdMutex m_loaderLock;
  OdMutex m_threadLock;
  OdInt32 m_loadingThreads = 1;
  bool m_noOwnedQueue = false;
};
using OdDbFilerControllerPtr = OdSmartPtr<OdDbFilerController>;

// Clears the load and save marks (OdDbStub::kWritten and kHardPointerTarget) of every id of the
// database; a null database is ignored.
void oddbClearIdMarks(OdDbDatabase* database);
