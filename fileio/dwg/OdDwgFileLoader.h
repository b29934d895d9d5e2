#pragma once
// OdDwgFileLoader: reads DWG files of release R13 to 2000 (version codes 17 to 23) into a
// database, and is the base of the later releases' loaders. Loading the drawing reads the file
// header, the object map, the classes and the header variables; every object of the map gets an
// id whose stub holds a load resolver, and objects are read when first opened or when
// endDbLoading walks the queue of owned references.

#include "fileio/dwg/OdDwgClassListRebuild.h"
#include "fileio/dwg/OdDwgInController.h"
#include "fileio/dwg/OdObjLoadResolver.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "runtime/objects/OdError.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class OdDbHandle;
class OdDbObject;
class OdDwgFileSplitStream;
class OdDwgFileStream;
class OdObjMTLoadResolver;

class OdDwgFileLoader : public OdDwgInController {
  OD_RX_DECLARE_CLASS(OdDwgFileLoader);

public:
  // Every object read is converted at once (readObject).
  bool convertsObjectsAsRead() const override { return true; }
  // While the file is read on demand: a resolver that reads the object again at the position.
  OdRxObjectPtr newUnloadResolver(const OdDbObjectId& id, OdUInt64 position, OdGsCache* gsNode,
                                  void* extra) const override;
  // Section-locator record numbers of the file header.
  enum Section {
    kHeader = 0,
    kClasses = 1,
    kObjectMap = 2,
    kFreeSpace = 3,
    kTemplate = 4,
    kSixth = 5,
    kSectionCount = 6
  };
  struct SectionLocator {
    OdInt64 address = 0;
    OdInt64 size = 0;
  };

  // Reusable byte buffers of object reading, one per nesting level.
  class ObjectBuffers {
  public:
    // A buffer given back larger than this is emptied.
    static constexpr OdUInt32 kKeptBytes = 0x4000;

    OdBinaryData& take();
    void giveBack();

  private:
    std::vector<std::unique_ptr<OdBinaryData>> m_buffers;
    std::size_t m_next = 0;
  };

  // Split streams of the records read on the loading thread, one per nesting level: kept for the
  // next record of that level for the releases whose records the loader's own stream class reads
  // (before AC1021), unless still referred to elsewhere when given back.
  class RecordStreams {
  public:
    OdDwgFileSplitStream* take(OdDwgFileLoader& loader);
    void giveBack(const OdDwgFileLoader& loader);

  private:
    std::vector<OdSmartPtr<OdDwgFileSplitStream>> m_streams;
    std::size_t m_next = 0;
  };

  // Per-thread buffers (and, in the later releases' contexts, streams) of a multi-threaded load.
  class MTContext {
  public:
    explicit MTContext(OdInt32 threadCount)
        : m_buffers(static_cast<std::size_t>(threadCount > 0 ? threadCount : 0)) {}
    virtual ~MTContext() = default;
    OdInt32 threadCount() const { return static_cast<OdInt32>(m_buffers.size()); }
    // OdError 28 for an index beyond the threads.
    ObjectBuffers& buffers(OdInt32 threadIndex);

    std::vector<ObjectBuffers> m_buffers;
    OdInt32 m_batchSize = 1;
  };

  // The context of the paged releases: each thread has its own cursor over the objects section
  // and its own CRC stream over that cursor (null where the objects carry no CRC).
  class CursorMTContext : public MTContext {
  public:
    using MTContext::MTContext;
    std::vector<OdStreamBufPtr> m_objectStreams;
    std::vector<OdSmartPtr<OdStreamWithCrc16>> m_crcStreams;
  };

  OdDwgFileLoader();
  ~OdDwgFileLoader() override;

  // Not for this release: OdError 13.
  OdResult loadObjectInThread(OdSmartPtr<OdDbObject>& result, OdRxObject* resolver,
                              OdInt32 threadIndex) override;
  void loadObjectAt(OdSmartPtr<OdDbObject>& result, OdUInt64 offset) override;
  // Takes in an object a loading thread read (its resolver holds it): bound to its id, the
  // ownership references its read recorded queued and its after-load conversion run, as a read
  // on this thread at this point leaves it. The object, or the one that replaced it.
  OdSmartPtr<OdDbObject> takeInThreadRead(OdObjMTLoadResolver& resolver);
  // Keeps the ownership references a loading thread's read of the stub's object recorded until
  // the object is taken in (callable from any loading thread; an object without any has none).
  void keepThreadReferences(OdDbStub* stub, std::vector<OdDbTypedId>&& references);
  // While loading threads run, the ownership references of a thread's read are kept for its
  // object (the queue and its marks are this thread's); everything else as the controller does.
  void addReference(const OdDbObjectId& id, OdDb::ReferenceType referenceType) override;
  void startDbLoading(OdDbDatabase* database, OdDbHostAppProgressMeter* meter = nullptr) override;
  void endDbLoading() override;
  void loadDbHeader(OdSmartPtr<OdDbDatabase>& result, OdDbHostAppServices* services) override;
  // Reads queued objects until the stub has an owner; a nested call returns at once. Nothing for
  // a database root, in a partial load, with an audit info or while threads load.
  void requestOwnerRepair(const OdDbObjectId& id) override;
  // Reads the objects of the map that the queue of a complete load did not reach.
  void readUnreachedObjects();
  // The end of a complete plain read: an entry of a root that a damaged record left as a proxy
  // (a record of a symbol table, an entry of the named-objects dictionary: what the engine takes
  // from them by name it takes as of their class) is OdError 169 naming it. One dropped is a
  // missing entry.
  void refuseDamagedRootEntries();

  virtual void loadVbaProject() {}
  // File header, object map, classes, header variables, template, preview (when asked).
  virtual void loadDrawing();
  virtual void loadHeader();
  virtual void loadClasses();
  virtual void loadObjFreeSpace();
  // Sets the batch size and makes multi-threaded loading active; the later releases create their
  // context first. OdError 5 without a context.
  virtual void prepareMTLoading(OdInt32 threadCount);
  // Sets the controller's and the database's multi-threaded-active flags; true also empties the
  // queue.
  void setMTLoadingActive(bool active);
  MTContext* mtContext() const { return m_pMTContext.get(); }

  // The file header: maintenance version, preview address, code page and section locators,
  // checked against the header CRC (OdError 81).
  virtual void readFileHeader();
  // Every object-map entry becomes an id with a load resolver.
  virtual void loadObjectMap();
  // Reads queued objects until `stub` has an owner or the queue is empty.
  void loadQueuedUntilOwned(OdDbStub* stub);

  const Locator& section(SectionNumber which) const { return m_sections[which]; }
  // The section the object records lie in (the file before 2004); null until it is known.
  virtual OdStreamBuf* objectsStream() const { return nullptr; }
  // The end of the objects area: offsets at or past it give null objects.
  OdUInt64 objectsEnd() const { return m_objectsEnd; }
  void setObjectsEnd(OdUInt64 end) { m_objectsEnd = end; }
  ObjectBuffers& objectBuffers() { return m_buffers; }

  // The number of object-map entries read.
  OdUInt32 objectMapCount() const { return m_objectMapCount; }
  // Told on the loading thread once a complete load has read every record, before the load
  // completes the drawing (entity chains, anonymous blocks, the proxies' restores).
  class RecordsReadObserver {
  public:
    virtual void recordsRead(OdDwgFileLoader& loader) = 0;

  protected:
    ~RecordsReadObserver() = default;
  };
  // The observer of the loads on the calling thread, null for none; the caller keeps it.
  static RecordsReadObserver*& recordsReadObserverOnThread();
  // The number of objects read from the file so far (bound to their ids, proxies included; an
  // object a loading thread handed back counts again when the main thread reads it), and the
  // bytes of their records' data.
  OdUInt32 objectsRead() const { return m_objectsRead.load(std::memory_order_relaxed); }
  OdUInt64 objectBytesRead() const { return m_objectBytesRead.load(std::memory_order_relaxed); }

  // Reads the class records of the classes section and registers each under its number: the
  // registered class of its name (after loading the module its application names, silently),
  // else the class record itself, whose objects then load as proxies. The section's CRC (over
  // its size and data) failing is OdError 169 naming the section; while recovering, the class
  // entries are rebuilt (rebuildClassEntries), and a section whose CRC holds is checked against
  // the objects of its numbers (OdDwgClassListRebuild): records they contradict are named in a
  // finding and their numbers rebuilt. A plain read checks the list the same way (R13 to 2000
  // through the file, 2004 to 2013 through the objects section, whose pages it decompresses then):
  // one that does not match the objects is OdError 169 naming the classes.
  void readClasses();
  using ClassRecord = OdDwgClassEntry;
  // While recovering a classes section that is damaged (`damage` says how) or lost: the records
  // read before the damage are kept while the objects of their numbers bear them out, the other
  // type numbers of the objects rebuilt from their records (OdDwgClassListRebuild). One finding
  // names the entries rebuilt and the type numbers whose objects are kept as proxies.
  // `highest`: the highest class number the section gives, 0 when it gave none.
  void rebuildClassEntries(const std::vector<ClassRecord>& read, const OdString& damage,
                           OdUInt32 highest = 0);
  // Reads the header variables (CRC checked) and the writer signature after them.
  void readHeaderSection();
  // While recovering header variables whose CRC fails: the variables read before the first read
  // that shows the damage (a value no undamaged header gives, a root that names a record of
  // another class, or the end of the data) are kept, the others keep their defaults (named), and
  // the roots are taken from the objects.
  void readDamagedHeader();
  // The auxiliary header section at the stream's position: 123 bytes, read and checked.
  void readAuxHeader();
  // The summary information section at the stream's position: eight texts, three times (not
  // kept) and the custom properties, stored as the database's summary information.
  void readSummaryInfo();
  // One object from its split stream: type, handle, class, fields; proxies for what the class
  // cannot read. eNullObjectId for a handle the map does not know. With `expected` given (the id
  // the object map places the record under), a record whose handle names another object is read
  // as that one, with a warning.
  OdResult loadObjectFromStream(OdDwgFileSplitStream* objectStream, OdSmartPtr<OdDbObject>& result,
                                const OdDbObjectId& expected = OdDbObjectId());
  // The id whose record the next read of readObjectAt is for (its resolver's), for the scope's
  // life; nested reads set their own.
  class ExpectedObjectScope {
  public:
    ExpectedObjectScope(OdDwgFileLoader* loader, const OdDbObjectId& id);
    ~ExpectedObjectScope();
    ExpectedObjectScope(const ExpectedObjectScope&) = delete;
    ExpectedObjectScope& operator=(const ExpectedObjectScope&) = delete;

  private:
    OdDwgFileLoader* m_pLoader;
    OdDbObjectId m_previous;
  };

  // Batch size of a multi-threaded load: object count / threads, clamped to 1..100.
  static OdInt32 batchSizeFor(OdUInt32 objectCount, OdInt32 threadCount);

protected:
  // The file header's versions into the database: the release read and its maintenance version
  // (current and as loaded), the saving application's release and maintenance release, and the
  // drawing code page. Nothing without a database.
  void storeFileVersions(OdUInt8 maintenance, OdUInt8 savedRelease, OdUInt8 savedMaintenance,
                         OdInt16 codePage);
  // Reads the object at the offset from the file (the object record: size, data, CRC).
  virtual void readObjectAt(OdSmartPtr<OdDbObject>& result, OdUInt64 offset);
  // A loading thread's read of the object record at the offset of its own cursor over the objects
  // section (CRC checked through `crc` when given), with the thread's buffers: eInvalidInput past
  // the objects, eWrongObjectType for an object a thread may not read.
  OdResult readObjectWithCursor(OdSmartPtr<OdDbObject>& result, OdStreamBuf* objects,
                                OdStreamWithCrc16* crc, OdUInt64 offset, OdInt32 threadIndex,
                                const OdDbObjectId& expected = OdDbObjectId());
  // The load of a resolver's object for the paged releases: on the main thread (index -1) as
  // loadObjectAt, else through the thread's cursor of the CursorMTContext (OdError 28 for a
  // thread beyond it); eInvalidInput for a resolver that is no object-load resolver.
  OdResult loadObjectWithThreadCursor(OdSmartPtr<OdDbObject>& result, OdRxObject* resolver,
                                      OdInt32 threadIndex);
  // Called by readObjectAt once the record at the offset has been read and checked; paged
  // releases let the pages go that no unread record needs. Nothing by default.
  virtual void objectRecordRead(OdUInt64 /*offset*/) {}
  // While read pages of the objects section are let go: the page of the record at `offset`.
  // False by default.
  virtual bool objectRecordPage(OdUInt64 /*offset*/, std::size_t& /*page*/) const { return false; }
  // Whether pages of the objects section are let go once read. False by default.
  virtual bool objectPagesLetGo() const { return false; }
  // Whether that page is held decompressed now. False by default.
  virtual bool objectPageHeld(std::size_t /*page*/) const { return false; }
  // The loading threads are done: the pages they loaded that a read on this thread would not
  // hold go again, and read pages are let go from here on. Nothing by default.
  virtual void threadCursorsDone() {}
  // Reads the bytes of the object record at the offset on this thread, as readObjectAt reads
  // them before the object, so that pages go as they go for a read here (objectRecordRead).
  virtual void touchObjectRecord(OdUInt64 offset);
  // A record of `bytes` bytes at `offset` that a loading thread read, taken in: paged releases
  // count the pages they lie in as held and the record as read, as a read here leaves them,
  // without reading it again. False where nothing was done (touchObjectRecord then).
  virtual bool threadRecordTaken(OdUInt64 /*offset*/, OdUInt64 /*bytes*/) { return false; }
  // Block records and block begins open each other while they are read (a record its begin, a
  // begin its record): a loading thread leaves them to the main thread without reading them.
  bool readOpensOtherObjects(OdUInt32 type) const;
  // A split stream of the release for one object record.
  virtual OdSmartPtr<OdDwgFileSplitStream> createObjectStream();
  // The stream through which the classes and the header variables are read.
  virtual OdSmartPtr<OdDwgFileStream> createSectionStream();
  // The records of the object map by handle and offset (of a handle listed twice the last), and
  // a reader of the record at an offset of `objects`, for a rebuild of the class list.
  std::vector<std::pair<OdUInt64, OdUInt64>> mappedRecords() const;
  OdDwgClassListRebuild::RecordOpener recordOpener(OdStreamBuf* objects);
  // The type number of the record at the offset of the objects section (0 when it has none).
  OdUInt32 recordTypeAt(OdStreamBuf* objects, OdUInt64 offset);
  // The same for many records: one reader of the records' heads, which keeps its buffers.
  OdDwgClassListRebuild::TypeReader recordTypeReader(OdStreamBuf* objects);
  // The handle the record at the offset of the objects section carries (0 when it has none).
  OdUInt64 recordHandleAt(OdStreamBuf* objects, OdUInt64 offset);
  // A complete plain read met the record of `handle` where the object map lists `name` (its
  // class and the entry's handle): OdError 169 naming the object map when the map is at fault (it
  // lists `listed`, the record's own handle, elsewhere, or another finding made the map suspect
  // before); a record of a damaged handle alone only makes the map suspect.
  void refuseDamagedObjectMap(const OdString& name, const OdDbHandle& handle,
                              const OdDbObjectId& listed);
  // A complete plain read of an R13 to 2000 file met what a damaged record or a damaged map
  // explains (no record at an offset of the map): the first such finding makes the map suspect,
  // the second is OdError 169 naming the map.
  void noteMapSuspect(const OdString& finding);
  // OdError 169 naming the object map with the finding as its detail; the error ends the read.
  [[noreturn]] void objectMapNeedsRecovery(const OdString& finding);
  // The size of the header-variables or classes section (RL, and from 2010 on with maintenance
  // versions above 3 an RL high half that must be 0: 169 otherwise).
  OdUInt32 readSectionSize(OdStreamBuf* file);
  // MS: the object size in bytes, in at most objectSizeWords words.
  OdUInt64 readObjectSize(OdStreamBuf* file);
  int objectSizeWords() const;
  // From AC1024 on, the MC after the object size: the size in bits of the record's handle area
  // (0 before AC1024, nothing read).
  OdUInt64 readHandleAreaBits(OdStreamBuf* file);
  // From AC1024 on, tells the object stream where the handle area of a record of `size` bytes
  // starts; a handle area larger than the record is OdError 169.
  void setHandleArea(OdDwgFileSplitStream* objectStream, OdUInt64 size, OdUInt64 handleBits) const;
  // The CRC register of the wrapped file stream (nothing when the host wants no CRC checks).
  void setCrcSeed(OdUInt16 seed);
  void xorCrc(OdUInt16 value);
  // OdError 81 unless the register is 0.
  void checkCrc() const;
  // The class check of a plain read is about to read the head of each record (handle, offset) of
  // the objects section: paged releases whose load runs on several threads decompress the pages
  // of those heads on the loading threads first. Nothing by default.
  virtual void recordHeadsToRead(const std::vector<std::pair<OdUInt64, OdUInt64>>& /*records*/) {}
  // Runs `work(threadIndex)` once on each of the loading threads of the "ThreadPool" module, index
  // 0 on this thread, with the engine's thread count raised meanwhile; `work` throws nothing.
  // False, nothing run, without the module or with fewer than two threads.
  bool runOnLoadingThreads(const std::function<void(OdInt32)>& work);
  // The parallel phase of a complete load: the loading threads of the "ThreadPool" module read
  // what they may and leave each object read in its id's resolver; the queue is then as it was,
  // and the load's walk on this thread takes them in.
  void loadMultiThreaded();
  // The next queued id for a complete read. While pages are let go, ids whose record lies in a
  // page held now come first, so that a page is read out while it is decompressed.
  bool popIdToRead(OdDbTypedId& next);

  OdUInt64 m_objectsEnd = 0;
  ObjectBuffers m_buffers;
  RecordStreams m_recordStreams;
  std::unique_ptr<MTContext> m_pMTContext;
  // The references of keepThreadReferences, from a multi-threaded load to the end of its walk.
  struct ThreadReferences;
  struct ThreadReferencesDeleter {
    void operator()(ThreadReferences* references) const;
  };
  std::unique_ptr<ThreadReferences, ThreadReferencesDeleter> m_pThreadReferences;
  OdUInt32 m_objectMapCount = 0;
  // The object map's resolvers are carved here.
  OdObjLoadResolverCells m_resolverCells;
  std::atomic<OdUInt32> m_objectsRead{0};
  std::atomic<OdUInt64> m_objectBytesRead{0};
  // The record offsets of the object map, gathered by loadObjectMap while set.
  bool m_gatherRecordOffsets = false;
  std::vector<OdUInt64> m_recordOffsets;
  // A plain read's handles of those records, until the classes are checked (mappedRecords).
  std::vector<OdUInt64> m_recordHandles;
  // While set, the offsets of the records loadObjectAt reads.
  std::vector<OdUInt64>* m_readsNoted = nullptr;
  bool m_inOwnerRepair = false;
  // Queued ids taken by popIdToRead, by the page their record lies in.
  std::vector<std::vector<OdDbTypedId>> m_idsByPage;
  std::size_t m_idsInPages = 0;
  std::size_t m_lastIdPage = 0;
  OdSmartPtr<OdStreamWithCrc16> m_pCrcStream;
  OdInt32 m_writerSignature = 0;
  OdDbObjectId m_expectedId;
  // Set when a plain read meets damage it cannot go on with (a page of the file's container that
  // fails its checks, an object the drawing cannot do without): the error ends the read, whatever
  // object's read met it.
  bool m_damageEndsRead = false;
  // A plain read: the first finding that made the object map suspect.
  OdString m_mapSuspect;
  // A plain read: the objects whose damaged records are kept as proxies, with the finding.
  std::vector<std::pair<OdDbObjectId, OdString>> m_damagedProxies;
  // While recovering: the object map could not be read; its records are found by walking the
  // objects (rebuildObjectMap).
  bool m_objectMapLost = false;
  // While recovering: the header variables could not be read; the roots are taken from the
  // objects (readRootCandidates, takeRootsFromObjects).
  bool m_headerLost = false;
  // While recovering: the ids of the records the walk of the objects found (rebuildObjectMap).
  std::vector<OdDbObjectId> m_walkedIds;
  // While recovering: the walk of the objects has rebuilt the object map; while the classes are
  // unknown (both sections lost), it takes records of the drawing's own classes by their form.
  bool m_objectMapRebuilt = false;
  bool m_classesUnknown = false;
  // While recovering: the header was read up to its damage (readDamagedHeader), and the variables
  // the damage took, which keep their defaults.
  bool m_headerPartlyRead = false;
  std::vector<std::string> m_headerDefaulted;
  // The ids such a read kept, set again once the roots are taken from the objects.
  std::vector<std::pair<OdDbObjectId*, OdDbObjectId>> m_deferredHeaderIds;

  // While recovering: a part of the file (a section, the "page map" ...) found damaged, reported
  // as 'File section "NAME" has invalid data' with the detail as validation and the action text;
  // `fixed` counts it as repaired too.
  void reportSectionDamage(const OdChar* name, OdResult action, const OdString& detail = OdString(),
                           bool fixed = false);
  // Runs a step; while recovering, its error is reported under `name` with "Removed" and loading
  // goes on.
  template <class Step>
  void guardedStep(const OdChar* name, Step step) {
    try {
      step();
    } catch (const OdError& error) {
      if (!getAuditInfo())
        throw;
      reportSectionDamage(name, eRemoved, error.description());
    }
  }
  // Runs the step that reads a section whose loss a recover makes good from the objects (the
  // object map, the header variables); `present`: the file has the section with data. Answers
  // whether the section was read. A plain read ends with OdError 169 naming the section
  // (sectionNeedsRecovery); while recovering, the loss is reported under `name` with
  // "Reconstruct".
  template <class Step>
  bool reconstructibleStep(const OdChar* name, bool present, Step step) {
    if (present) {
      try {
        step();
        return true;
      } catch (const OdError& error) {
        if (!getAuditInfo())
          sectionNeedsRecovery(name, error);
        reportSectionDamage(name, eReconstruct, error.description());
        return false;
      }
    }
    if (!getAuditInfo())
      throw OdError(eDwgFileNeedsRecovery);
    reportSectionDamage(name, eReconstruct, OdString(u"the file has no such section"));
    return false;
  }
  // Runs the step that reads a section the drawing can do without (the auxiliary header, the
  // template, the summary information):
  // its error is reported under `name`, as a finding while recovering ("Removed"), else as a
  // warning of the host that names the section, and loading goes on.
  template <class Step>
  void optionalStep(const OdChar* name, Step step) {
    try {
      step();
    } catch (const OdError& error) {
      // Damage of that section's pages is no damage of the objects.
      m_damageEndsRead = false;
      if (getAuditInfo())
        reportSectionDamage(name, eRemoved, error.description());
      else
        warnSectionSkipped(name, error);
    }
  }
  void warnSectionSkipped(const OdChar* name, const OdError& error);
  // A plain read that cannot read a section it cannot do without: OdError 169 whose description
  // names the section and what the read met (a page that fails its checks names it already).
  [[noreturn]] void sectionNeedsRecovery(const OdChar* name, const OdError& error);
  // While recovering, when the object map could not be read: the object records found by walking
  // the whole objects section `objects` (positioned anywhere) get ids whose stubs hold load
  // resolvers, unless the map gave the handle one; damaged stretches are reported. No record
  // found is OdError 170.
  void rebuildObjectMap(OdStreamBuf* objects);
  // While recovering: every object of the object map read (those no reference reaches any more
  // too), then the roots the damage took made again.
  void readEveryObject();
  // While recovering a 2004 or later file, once its objects are read: each entity the walk of the
  // objects found whose owner, a block record, does not list it (a record the drawing had
  // dropped) is named and removed.
  void dropUnlistedEntities();
  // While recovering a drawing whose header variables could not be read: one finding that counts
  // the variables left at their defaults and names the first, those a user notices first.
  void reportHeaderDefaults();
  // While recovering: the roots of the database (the symbol tables, the named-objects dictionary,
  // the spaces, the layouts' dictionary) that the header does not give are taken from the objects
  // read (takeRootsFromObjects), those the damage took are made again under their ids, each with
  // a finding: a table with the records that name it as owner, a space (or the block a layout
  // names) with the objects it owned, the layouts' dictionary with the layouts found, the
  // named-objects dictionary with the standard dictionaries the header names.
  void recoverRootObjects();
  // While recovering: each root whose id the header does not give (it could not be read) is
  // taken from the objects read, with a finding that names it: a
  // symbol table or the named-objects dictionary that no object owns, the spaces the block table
  // names (or by their names), the standard dictionaries the named-objects dictionary holds, the
  // linetypes ByBlock, ByLayer and Continuous of the linetype table.
  void takeRootsFromObjects();
  // While recovering, before the objects are read: each root whose id names an object of another
  // class (a symbol table, the named-objects dictionary or a standard dictionary, a space, a
  // standard linetype) is named in a finding and forgotten, so that it is taken by its class
  // from the objects read or made again. Answers whether any was.
  bool dropRootsOfOtherClasses();
  // While recovering without the header variables, before any other object: the objects that
  // may be roots (symbol tables, dictionaries, by the type of their records) are read, and the
  // roots taken from them, so that the objects read after them find the roots their readers ask
  // the database for.
  void readRootCandidates();
  // A root id of a drawing that names a record of another class: the field of the database that
  // holds it, the id and the finding "<root>: <class>(<handle>)".
  struct RootOfOtherClass {
    using Field = std::function<OdDbObjectId&(OdDbDatabase*)>;
    Field field;
    OdDbObjectId id;
    OdString finding;
  };
  // Those of a drawing whose header was read into `read` (the symbol tables, the named-objects
  // and standard dictionaries, the spaces, the standard linetypes), by the records' types.
  std::vector<RootOfOtherClass> rootsNamingOtherClasses(OdDbDatabase* read);
  // The class of the object record at the offset of `objects` by its type; null when the record
  // cannot give one.
  OdRxClass* recordClassAt(OdStreamBuf* objects, OdUInt64 offset);
  // A new object of the class under the root's id (a new id when it has none, or when it holds an
  // object of another class), unless the root opens as of the class; null then. The finding names
  // the root by `root`, else by the class.
  OdSmartPtr<OdDbObject> recreateRootObject(OdDbObjectId& field, OdRxClass* objectClass,
                                            const OdString& root = OdString());
  // The finding of a root made again (its message with the argument, when there is one; the
  // detail as its validation).
  void reportRootCreated(OdResult finding, const OdString& argument = OdString(),
                         const OdString& detail = OdString());
  // Whether the drawing cannot do without the object: a symbol table, the named-objects
  // dictionary, the layouts' dictionary, the block record of a space (as the header names them).
  bool isIndispensable(const OdDbObjectId& id) const;
  // A plain read that cannot read an object the drawing cannot do without ends with OdError 169,
  // the finding as its detail; nothing for any other object, or while recovering.
  void refuseIndispensable(const OdDbObjectId& id, const OdString& finding);
  // A section the drawing cannot do without is missing or unreadable: OdError 169 for a plain
  // read; while recovering, reported with "Failed", then OdError 170.
  [[noreturn]] void requiredSectionMissing(const OdChar* name);

  // A record that cannot be read as it is: a finding of the audit information with the action
  // (and the error met as its validation), else a warning of the host; the finding names the
  // object ("Class(handle)" or "(handle)"). `skipped`: the object is not kept (the database
  // counts it for the save, and its read report names it with `objectClass` when known).
  void reportDamagedObject(const OdString& finding, OdResult action, bool skipped,
                           const OdString& detail = OdString(),
                           const OdRxClass* objectClass = nullptr);
  // Whether the record of `size` bytes just read at `offset` carries the CRC stored after it.
  bool recordCrcMatches(OdUInt64 offset, OdUInt64 size);
};
using OdDwgFileLoaderPtr = OdSmartPtr<OdDwgFileLoader>;
