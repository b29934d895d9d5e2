#pragma once
// OdDbStub: the one record per handle that the database's handle map owns. An id points at it; it
// holds the loaded object (or the file loader's resolver of an object not read yet), the owner's
// id, the database and per-handle flags.

#include "database/core/OdDbObjectId.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "runtime/OdTypes.h"

#include <atomic>

class OdDbDatabase;
class OdDbObject;
class OdRxObject;

class OdDbStub {
public:
  enum Flags : OdUInt32 {
    kModifiedAtClose = 0x1, // closed after a modification
    kErased = 0x2,
    kAuditVisited = 0x4,        // met in the current dictionary or table audit pass
    kBeingLoaded = 0x8,         // its object is being read from the file
    kLongXrefNames = 0x10,      // xref block whose dependent records have long names (old saves)
    kWritten = 0x20,            // already written to the DXF file being saved, or converted for it;
                                // also: reported as owned to a filer controller
    kHardPointerTarget = 0x40,  // reported to a filer controller as a hard pointer's target
    kDimensionBlock = 0x80,     // block of a dimension, marked when the dimension is loaded
    kRedirected = 0x100,        // stands for an object of another database
    kNoLock = 0x200,            // exempt from per-object locking (drawn in a multithreaded pass)
    kKeptOpenForRead = 0x400,   // holds one extra reference to its object
    kExtAssociated = 0x20000,   // extension kind: redirection target or clone's stub
    kExtPaging = 0x40000,       // extension kind: object paging
    kExtKinds = 0x7F0000,       // every extension kind bit
    kExtSingleValue = 0x800000, // the extension field holds the one value itself
    // The id mapping that lists the stub as a key (OdDbIdMappingImpl): listed, has a live entry,
    // the entry's owner-translated and cloned flags. The entry's value is the kExtAssociated one.
    kIdMapListed = 0x1000000,
    kIdMapMapped = 0x2000000,
    kIdMapOwnerXlated = 0x4000000,
    kIdMapCloned = 0x8000000,
    kPermanentlyErased = 0x10000000,
    kLoadPending = 0x20000000,       // object field holds the loader's deferred-load resolver
    kTouched = 0x40000000,           // cleared whenever the object is closed or erased
    kConversionPending = 0x80000000, // object field holds a deferred-conversion resolver
  };

  OdDbStub(const OdDbHandle& handle, OdDbDatabase* database) noexcept
      : m_handle(handle), m_pDatabase(database) {}
  // Frees the extension chain; the object is the factory's business (OdDbStubExtFactory).
  ~OdDbStub();
  OdDbStub(const OdDbStub&) = delete;
  OdDbStub& operator=(const OdDbStub&) = delete;

  // The flags are read and changed atomically: the loading threads of a multi-threaded load mark
  // and claim stubs side by side.
  OdUInt32 flags() const noexcept { return atomicFlags().load(std::memory_order_acquire); }
  bool hasFlag(OdUInt32 mask) const noexcept { return (flags() & mask) != 0; }
  void setFlags(OdUInt32 mask) noexcept { atomicFlags().fetch_or(mask, std::memory_order_acq_rel); }
  void clearFlags(OdUInt32 mask) noexcept {
    atomicFlags().fetch_and(~mask, std::memory_order_acq_rel);
  }
  // Claims a stub whose object is still in the file for one loading thread: sets 0x8 (being
  // loaded) when 0x20000000 (not loaded) is set and 0x8 is not. Of several threads claiming the
  // same stub, exactly one gets true.
  bool claimForLoading() noexcept {
    OdUInt32 current = flags();
    for (;;) {
      if ((current & kLoadPending) == 0 || (current & kBeingLoaded) != 0)
        return false;
      if (atomicFlags().compare_exchange_weak(current, current | kBeingLoaded,
                                              std::memory_order_acq_rel))
        return true;
    }
  }
  void setFlags(OdUInt32 mask, bool on) noexcept { on ? setFlags(mask) : clearFlags(mask); }

  // Extension values, one per kind bit (0x10000 up to 0x400000); the chain runs in ascending
  // kind order. A missing kind answers null; a kind must be one bit (setting: OdError 5 else).
  void* extValue(OdUInt32 kind) const noexcept;
  void setExtValue(OdUInt32 kind, void* value);
  void removeExt(OdUInt32 kind) noexcept;
  // The redirection target or the stub associated by the id mapping (kind 0x20000).
  OdDbStub* associatedStub() const noexcept {
    return static_cast<OdDbStub*>(extValue(kExtAssociated));
  }
  void setAssociatedStub(OdDbStub* stub) { setExtValue(kExtAssociated, stub); }

  const OdDbHandle& handle() const noexcept { return m_handle; }
  OdDbDatabase* database() const noexcept { return m_pDatabase; }
  // The owner and the object field are read and written atomically as well: a loading thread
  // binds the object it read while others test the field, and the readers of an owner and of
  // the object it owns may both set the owner.
  OdDbObjectId owner() const noexcept {
    return OdDbObjectId(slot(m_pOwner).load(std::memory_order_acquire));
  }
  void setOwner(const OdDbObjectId& owner) noexcept {
    slot(m_pOwner).store(owner.stub(), std::memory_order_release);
  }
  // Sets the owner of a stub that has none; false (and nothing changed) when it has one.
  bool setOwnerIfNone(const OdDbObjectId& owner) noexcept {
    OdDbStub* none = nullptr;
    return slot(m_pOwner).compare_exchange_strong(none, owner.stub(), std::memory_order_acq_rel);
  }

  // The object field without a reference added: the object, a deferred resolver, or null.
  OdRxObject* object() const noexcept { return slot(m_pObject).load(std::memory_order_acquire); }
  // Replaces the object field (one reference added to the new, the old released).
  void setObject(OdRxObject* object);

  // Stores the object (unless it is the one stored), clears 0x2 and 0x10000000 and makes the
  // object resident with this stub as its id and the stub's database.
  void bindObject(OdDbObject* object);
  // Lets go of the object when others still hold it: the survivor loses its id and database and
  // the stub's reference is released and the field cleared; returns null then. When the stub is
  // the only holder, or the field holds a resolver, returns the object and keeps it.
  OdRxObject* detachObject();
  // Flags the stub permanently erased, then detaches the object.
  void erasePermanently();
  // One extra reference so that the object stays open for read (0x400).
  void keepOpenForRead();
  // Releases the extra reference of keepOpenForRead and clears 0x400.
  void releaseKeptOpen();

private:
  friend class OdDbStubExtFactory;
  struct ExtNode;

  std::atomic_ref<OdUInt32> atomicFlags() const noexcept {
    return std::atomic_ref<OdUInt32>(const_cast<OdUInt32&>(m_flags));
  }
  template <class T>
  static std::atomic_ref<T*> slot(T* const& field) noexcept {
    return std::atomic_ref<T*>(const_cast<T*&>(field));
  }

  alignas(std::atomic_ref<OdUInt32>::required_alignment) OdUInt32 m_flags = 0;
  void* m_pExt = nullptr;
  OdDbHandle m_handle;
  alignas(std::atomic_ref<OdRxObject*>::required_alignment) OdRxObject* m_pObject = nullptr;
  alignas(std::atomic_ref<OdDbStub*>::required_alignment) OdDbStub* m_pOwner = nullptr;
  OdDbDatabase* m_pDatabase = nullptr;
};

// Makes and frees the stubs of one handle map.
class OdDbStubFactory {
public:
  virtual ~OdDbStubFactory();
  // A stub with every field zero but handle and database; std::bad_alloc when memory runs out.
  virtual OdDbStub* newStub(const OdDbHandle& handle, OdDbDatabase* database) = 0;
  // Detaches and releases the object, frees the extension chain and the stub. Null does nothing.
  virtual void freeStub(OdDbStub* stub) = 0;
};

// Makes each stub on the heap, or, pooled, carves them from blocks it frees when it goes itself:
// a handle map's million stubs cost a few hundred allocations. A pooled factory frees only the
// stubs it made, and none outlives it.
class OdDbStubExtFactory : public OdDbStubFactory {
public:
  explicit OdDbStubExtFactory(bool pooled = false) noexcept : m_bPooled(pooled) {}
  ~OdDbStubExtFactory() override;
  OdDbStubExtFactory(const OdDbStubExtFactory&) = delete;
  OdDbStubExtFactory& operator=(const OdDbStubExtFactory&) = delete;

  OdDbStub* newStub(const OdDbHandle& handle, OdDbDatabase* database) override;
  void freeStub(OdDbStub* stub) override;

  // Users share one factory by a plain use count; the last release deletes it.
  void addRef() noexcept { ++m_nUses; }
  void release() noexcept {
    if (--m_nUses == 0)
      delete this;
  }

private:
  // A freed stub's memory, until a new stub takes it.
  struct FreeCell {
    FreeCell* m_pNext;
  };
  void* takeCell();

  OdInt32 m_nUses = 1;
  bool m_bPooled = false;
  FreeCell* m_pFree = nullptr;
  // The blocks, each of m_nBlockCells cells but the last, filled up to m_nUsedInLast.
  void** m_pBlocks = nullptr;
  OdUInt32 m_nBlocks = 0;
  OdUInt32 m_nBlocksAllocated = 0;
  OdUInt32 m_nUsedInLast = 0;
  OdUInt32 m_nLastCells = 0;
};

// A new factory (use count 1) on every call; `pooled` as OdDbStubExtFactory's.
OdDbStubExtFactory* oddbCreateStubFactory(bool pooled = false);
