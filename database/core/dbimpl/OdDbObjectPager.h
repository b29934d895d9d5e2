#pragma once
// OdDbObjectPager: one per database whose host gives a page store (OdDbDatabaseImpl::initPaging).
// Closed objects queue in least-recently-used order; a paging pass walks the queue and, as the
// store allows, unloads objects that can be read again from the drawing file (the stub then holds
// the file loader's unload resolver) or writes them into the store (the stub then holds an
// OdObjPageResolver). Opening such a stub brings the object back. Every operation takes the
// pager's re-entrant lock.
//
// The queue is a circular doubly linked list of stubs threaded through a node that each queued
// stub carries as its extension value of kind OdDbStub::kExtPaging; the sentinel is a stub of the
// pager's own. A paged-out stub keeps its node, unlinked, marked paged out.
//
// Page image (copy-filer encoding, filer type 5): class descriptor, stub and graphics node at
// pointer width, the object's fields as dwgOut writes them, the count of transient reactors
// (32-bit) and each reactor at pointer width (the pager keeps them alive meanwhile).

#include "database/core/host/OdDbPageStore.h"

#include "database/core/objects/OdDbObjectReactor.h"
#include "runtime/containers/OdArray.h"

#include <map>
#include <mutex>
#include <set>

class OdDbDatabase;
class OdDbObject;
class OdDbStub;

// The queue node of a stub (its kExtPaging extension value).
struct OdDbPagingNode {
  enum State : OdUInt32 {
    kReloadable = 0x1, // read on demand from the drawing file: may be unloaded
    kPagedOut = 0x2,   // written into the store; the stub holds a page resolver
  };
  OdDbStub* m_pPrev = nullptr;
  OdDbStub* m_pNext = nullptr;
  OdUInt64 m_position = 0; // the load position the file loader registered
  OdUInt32 m_state = 0;
};

class OdDbObjectPager {
public:
  OdDbObjectPager(OdDbDatabase* database, OdDbPageStore* store, OdUInt32 modes);
  // Unlinks and frees every node, the sentinel's included.
  ~OdDbObjectPager();
  OdDbObjectPager(const OdDbObjectPager&) = delete;
  OdDbObjectPager& operator=(const OdDbObjectPager&) = delete;

  OdUInt32 pagingModes() const noexcept { return m_modes; }
  OdDbPageStore* pageStore() const noexcept { return m_pStore.get(); }
  OdDbDatabase* database() const noexcept { return m_pDatabase; }

  // Unload mode only: queues the stub at the end and keeps the position, marking it reloadable.
  void registerLoadedObject(OdDbStub* stub, OdUInt64 position);
  // Queues the stub at the end (not while the pager itself lets an object go).
  void touchObject(OdDbStub* stub);
  // A paging pass; "Not initialized yet" without a queue.
  OdResult pageObjects();
  // eInvalidOpenState for an object in use; the store's refusal unchanged; else 0.
  OdResult tryPageObject(OdDbStub* stub);
  // Both true when the object went.
  bool unloadObject(OdDbStub* stub);
  bool pageOutObject(OdDbStub* stub);
  // Rebuilds the object stored under the key ("Invalid input" when the store has no such page).
  OdSmartPtr<OdDbObject> pageInObject(OdUInt64 key);

  // The queue as it stands, first to last (for checks).
  void queuedStubs(void (*visit)(OdDbStub*, void*), void* context) const;

private:
  static OdDbPagingNode* nodeOf(const OdDbStub* stub);
  OdDbPagingNode* attachNode(OdDbStub* stub);
  void unlink(OdDbStub* stub);
  void moveToEnd(OdDbStub* stub);
  void removeFromQueue(OdDbStub* stub);

  OdDbDatabase* m_pDatabase;
  OdDbPageStorePtr m_pStore;
  OdUInt32 m_modes;
  OdDbStub* m_pSentinel = nullptr;
  mutable std::recursive_mutex m_lock;
  int m_releasing = 0; // objects let go by the pager do not queue again
  std::set<OdDbStub*> m_pagedOut;
  // The transient reactors of each page, kept alive until it is paged in.
  std::map<OdUInt64, OdArray<OdDbObjectReactorPtr>> m_pagedReactors;
};

// The stub of a paged-out object holds this resolver: asked for the object protocol it pages the
// object in.
class OdObjPageResolver : public OdRxObject {
public:
  static OdRxObjectPtr create(OdDbObjectPager* pager, OdUInt64 key);

  OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override;
  OdUInt64 key() const noexcept { return m_key; }

protected:
  OdObjPageResolver(OdDbObjectPager* pager, OdUInt64 key) : m_pPager(pager), m_key(key) {}

  OdDbObjectPager* m_pPager;
  OdUInt64 m_key;
};
