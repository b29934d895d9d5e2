/*
 * Swaps closed objects for small resolvers and builds them again when a stub is next asked for its
 * object. Loading and touching move a stub to the end of the queue, and a paging pass starts from
 * the other end, trying to unload an object before it tries to write it out. Both ways put a
 * resolver into the stub and set kLoadPending; pageInObject undoes the second. The paging node's
 * marks, the releasing depth and the kept reactors tie these steps together, all under one
 * recursive lock because the steps call each other. The functions at the end connect a database to
 * its pager and do nothing while it has none.
 */
#include "database/core/dbimpl/OdDbObjectPager.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbUndoSuspension.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecordImpl.h"
#include "database/core/values/OdDbFilerController.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <optional>

namespace {

// The page filer (filer type 5): the copy-filer encoding, ids and addresses at pointer width.
class OdDbPageFiler : public OdDbPagedDwgFiler {
public:
  explicit OdDbPageFiler(OdDbDatabase* database) : OdDbPagedDwgFiler(database) {}
  OdDb::FilerType filerType() const override { return OdDb::kPageFiler; }
};

using PageFiler = OdStaticRxObject<OdDbPageFiler>;

// Objects let go by the pager do not queue themselves again while it works.
class ReleasingScope {
public:
  explicit ReleasingScope(int& depth) : m_depth(depth) { ++m_depth; }
  ~ReleasingScope() { --m_depth; }
  ReleasingScope(const ReleasingScope&) = delete;
  ReleasingScope& operator=(const ReleasingScope&) = delete;

private:
  // A counter and not a flag: a scope that ends inside another one leaves the outer one in force.
  int& m_depth;
};

} // namespace

// --- OdDbObjectPager ---

OdDbObjectPager::OdDbObjectPager(OdDbDatabase* database, OdDbPageStore* store, OdUInt32 modes)
    : m_pDatabase(database), m_pStore(store), m_modes(modes) {
  m_pSentinel = new OdDbStub(OdDbHandle(), database);
  OdDbPagingNode* node = attachNode(m_pSentinel);
  // A sentinel linked to itself is the empty queue, so linking and unlinking need no special case
  // for the first or last stub.
  node->m_pPrev = node->m_pNext = m_pSentinel;
}

OdDbObjectPager::~OdDbObjectPager() {
  const std::lock_guard<std::recursive_mutex> lock(m_lock);
  OdDbStub* stub = nodeOf(m_pSentinel)->m_pNext;
  while (stub && stub != m_pSentinel) {
    // Read before the node is deleted. The neighbours' links are not mended, since the whole list
    // goes.
    OdDbStub* next = nodeOf(stub)->m_pNext;
    delete nodeOf(stub);
    stub->removeExt(OdDbStub::kExtPaging);
    stub = next;
  }
  // Paged-out stubs keep their nodes out of the queue.
  for (OdDbStub* pagedOut : m_pagedOut)
    removeFromQueue(pagedOut);
  delete nodeOf(m_pSentinel);
  m_pSentinel->removeExt(OdDbStub::kExtPaging);
  delete m_pSentinel;
}

OdDbPagingNode* OdDbObjectPager::nodeOf(const OdDbStub* stub) {
  return static_cast<OdDbPagingNode*>(stub->extValue(OdDbStub::kExtPaging));
}

// Gives the stub's node, making one at first use. If the stub can't take the new node, nobody owns
// it yet, so it is freed here before the error goes on.
OdDbPagingNode* OdDbObjectPager::attachNode(OdDbStub* stub) {
  if (OdDbPagingNode* node = nodeOf(stub))
    return node;
  auto* node = new OdDbPagingNode;
  try {
    stub->setExtValue(OdDbStub::kExtPaging, node);
  } catch (...) {
    delete node;
    throw;
  }
  return node;
}

void OdDbObjectPager::unlink(OdDbStub* stub) {
  OdDbPagingNode* node = nodeOf(stub);
  // A null m_pNext marks a node that is outside the queue, such as that of a paged-out stub, so
  // unlinking twice does no harm. With the queue S, A, B, where S is the sentinel, unlinking A
  // makes S and B neighbours and clears both links of A.
  if (!node || !node->m_pNext)
    return;
  nodeOf(node->m_pPrev)->m_pNext = node->m_pNext;
  nodeOf(node->m_pNext)->m_pPrev = node->m_pPrev;
  node->m_pPrev = node->m_pNext = nullptr;
}

void OdDbObjectPager::moveToEnd(OdDbStub* stub) {
  OdDbPagingNode* node = attachNode(stub);
  unlink(stub);
  OdDbPagingNode* sentinel = nodeOf(m_pSentinel);
  // Must be read after unlink(). If the stub is already last, as B in S, A, B, unlinking makes A
  // the last one and B is linked behind A again; an earlier reading would link B to itself.
  OdDbStub* last = sentinel->m_pPrev;
  node->m_pPrev = last;
  node->m_pNext = m_pSentinel;
  nodeOf(last)->m_pNext = stub;
  sentinel->m_pPrev = stub;
}

// The node takes the load position and the reloadable mark with it. A stub touched again later
// gets a fresh node without that mark, so its object can be written to the store but not unloaded
// until registerLoadedObject marks it anew.
void OdDbObjectPager::removeFromQueue(OdDbStub* stub) {
  OdDbPagingNode* node = nodeOf(stub);
  if (!node)
    return;
  unlink(stub);
  stub->removeExt(OdDbStub::kExtPaging);
  delete node;
}

void OdDbObjectPager::registerLoadedObject(OdDbStub* stub, OdUInt64 position) {
  if (!stub || (m_modes & OdDbPageStore::kUnload) == 0)
    return;
  const std::lock_guard<std::recursive_mutex> lock(m_lock);
  moveToEnd(stub);
  OdDbPagingNode* node = nodeOf(stub);
  node->m_position = position;
  node->m_state |= OdDbPagingNode::kReloadable;
}

void OdDbObjectPager::touchObject(OdDbStub* stub) {
  if (!stub || stub == m_pSentinel)
    return;
  const std::lock_guard<std::recursive_mutex> lock(m_lock);
  // An object being let go may report itself as used; queueing it then would bring back a stub
  // that has just been taken out.
  if (m_releasing != 0)
    return;
  const OdDbPagingNode* node = nodeOf(stub);
  // A paged-out stub holds a resolver and no object that a pass could let go, so it stays outside
  // the queue until pageInObject clears the mark.
  if (node && (node->m_state & OdDbPagingNode::kPagedOut) != 0)
    return;
  moveToEnd(stub);
}

// The visitor runs under the lock and must not take the stub it is given out of the queue, because
// the loop reads that stub's node afterwards to find the next one.
void OdDbObjectPager::queuedStubs(void (*visit)(OdDbStub*, void*), void* context) const {
  const std::lock_guard<std::recursive_mutex> lock(m_lock);
  for (OdDbStub* stub = nodeOf(m_pSentinel)->m_pNext; stub != m_pSentinel;
       stub = nodeOf(stub)->m_pNext)
    visit(stub, context);
}

OdResult OdDbObjectPager::pageObjects() {
  const std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (!m_pSentinel || !nodeOf(m_pSentinel))
    throw OdError(eNotInitializedYet);
  OdDbStub* stub = nodeOf(m_pSentinel)->m_pNext;
  while (stub && stub != m_pSentinel) {
    // Taken before the stub is handled, since paging may unlink its node or delete it.
    OdDbStub* next = nodeOf(stub)->m_pNext;
    if (stub->hasFlag(OdDbStub::kPermanentlyErased)) {
      removeFromQueue(stub);
    } else if (tryPageObject(stub) == ePagingIsStoped) {
      // Only this answer from the store ends the pass. After other refusals, such as an object in
      // use, the stub keeps its place in the queue and the walk goes on.
      break;
    }
    stub = next;
  }
  return eOk;
}

// Tries the cheaper way first: unloading writes nothing, while paging out needs an image in the
// store. An object that fails the unload conditions can still be paged out if the modes include
// it.
OdResult OdDbObjectPager::tryPageObject(OdDbStub* stub) {
  const std::lock_guard<std::recursive_mutex> lock(m_lock);
  OdRxObject* held = stub->object();
  if (!held || stub->hasFlag(OdDbStub::kLoadPending | OdDbStub::kConversionPending |
                             OdDbStub::kBeingLoaded | OdDbStub::kKeptOpenForRead)) {
    // Nothing loaded to let go of.
    removeFromQueue(stub);
    return eOk;
  }
  auto* object = static_cast<OdDbObject*>(held);
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object);
  // Open, or held by someone besides the stub: in use.
  if (impl->openMode() != OdDb::kNotOpen || object->getReferenceCount() > 1)
    return eInvalidOpenState;
  if (const OdResult allowed = m_pStore->allowPaging(stub); allowed != eOk)
    return allowed;
  const OdDbPagingNode* node = nodeOf(stub);
  const bool reloadable = node && (node->m_state & OdDbPagingNode::kReloadable) != 0;
  // The unload resolver is given the position, the graphics node and a view, but no reactors, so
  // an object with transient reactors would lose them. With both modes set, such an object goes to
  // the store instead, where the pager keeps its reactors.
  if ((m_modes & OdDbPageStore::kUnload) != 0 && reloadable &&
      impl->m_transientReactors.isEmpty() && unloadObject(stub))
    return eOk;
  // A page the store refuses is not reported: the object stays loaded and queued, and the result
  // is still eOk.
  if ((m_modes & OdDbPageStore::kPage) != 0)
    pageOutObject(stub);
  return eOk;
}

bool OdDbObjectPager::unloadObject(OdDbStub* stub) {
  const std::lock_guard<std::recursive_mutex> lock(m_lock);
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(m_pDatabase);
  const OdDbFilerController* controller =
      static_cast<const OdDbFilerController*>(dbImpl->m_pFilerController.get());
  const OdDbPagingNode* node = nodeOf(stub);
  // Without a filer controller there is nobody to make a resolver. The false result lets
  // tryPageObject go on to the store.
  if (!controller || !node || stub->hasFlag(OdDbStub::kLoadPending))
    return false;
  auto* object = static_cast<OdDbObject*>(stub->object());
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object);
  // A viewport record also hands over its graphics view; for other objects this stays null.
  void* extra = nullptr;
  if (OdDbViewportTableRecord* record = OdDbViewportTableRecord::cast(object).get())
    extra =
        static_cast<OdDbViewportTableRecordImpl*>(OdDbAbstractViewTableRecordImpl::getImpl(record))
            ->m_pGsView;
  const OdRxObjectPtr resolver =
      controller->newUnloadResolver(OdDbObjectId(stub), node->m_position, impl->m_pGsNode, extra);
  if (resolver.isNull())
    return false;
  // The resolver keeps the graphics node for the object read again.
  impl->m_pGsNode = nullptr;
  // Comes after the resolver is made, because this deletes the node that holds the load position.
  removeFromQueue(stub);
  // Replacing the object in the stub drops what is normally its last reference, so it may be
  // destroyed inside setObject; the scope keeps it from queueing its stub again meanwhile.
  const ReleasingScope releasing(m_releasing);
  stub->setFlags(OdDbStub::kLoadPending);
  stub->setObject(resolver.get());
  return true;
}

bool OdDbObjectPager::pageOutObject(OdDbStub* stub) {
  const std::lock_guard<std::recursive_mutex> lock(m_lock);
  const ReleasingScope releasing(m_releasing);
  // Keeps the object alive after the stub has let it go. Being declared after the scope, it is
  // released first, so an object that dies here still does so while m_releasing is raised.
  const OdDbObjectPtr object(static_cast<OdDbObject*>(stub->object()));
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object.get());

  PageFiler filer(m_pDatabase);
  // The mode is set directly for the length of the write and put back on success and on an
  // exception alike; otherwise the object would look open and later passes would skip it.
  impl->setOpenMode(OdDb::kForRead);
  try {
    // pageInObject reads these three addresses in the same order before the object's fields, so
    // both must change together. Being raw addresses, they mean something only in this process and
    // while the stub and the graphics node exist.
    filer.writeAddress(object->getRxClass());
    filer.writeAddress(stub);
    filer.writeAddress(impl->m_pGsNode);
    object->dwgOut(&filer);
    filer.writeInt32(static_cast<OdInt32>(impl->m_transientReactors.length()));
    for (const OdDbObjectReactorPtr& reactor : impl->m_transientReactors)
      filer.writeAddress(reactor.get());
  } catch (...) {
    impl->setOpenMode(OdDb::kNotOpen);
    throw;
  }
  impl->setOpenMode(OdDb::kNotOpen);
  filer.rewind();
  // A refused page leaves the object as it was, graphics node included.
  OdUInt64 key = 0;
  if (!m_pStore->write(filer.stream(), key))
    return false;
  // The page image names the graphics node; the object taken back receives it.
  impl->m_pGsNode = nullptr;
  // The pager keeps the reactors while the image names them; the object lets them go without a
  // goodbye.
  if (!impl->m_transientReactors.isEmpty())
    m_pagedReactors[key] = std::move(impl->m_transientReactors);
  // A move alone does not promise an empty source array. Pages of objects without reactors get no
  // entry in m_pagedReactors, which pageInObject takes as having none.
  impl->m_transientReactors.clear();
  // The destructor can't reach an unlinked node through the queue; this set is how it finds the
  // nodes of stubs still paged out.
  m_pagedOut.insert(stub);

  const OdRxObjectPtr resolver = OdObjPageResolver::create(this, key);
  OdDbPagingNode* node = attachNode(stub);
  unlink(stub);
  // A state of 0x1 (reloadable) becomes 0x2 (paged out), and 0 after paging in. Without the
  // reloadable mark the object goes to the store next time and is not read again from the drawing
  // file.
  node->m_state = (node->m_state & ~OdDbPagingNode::kReloadable) | OdDbPagingNode::kPagedOut;
  stub->setFlags(OdDbStub::kLoadPending);
  stub->setObject(resolver.get());
  return true;
}

// Builds a new object of the stored class, binds it to the same stub, so ids that point to the
// stub stay valid, and fills it from the image. The bookkeeping for the page is dropped only at
// the very end, after everything that can fail.
OdDbObjectPtr OdDbObjectPager::pageInObject(OdUInt64 key) {
  const std::lock_guard<std::recursive_mutex> lock(m_lock);
  const OdSmartPtr<OdStreamBuf> stream = m_pStore->read(key);
  if (stream.isNull())
    throw OdError(eInvalidInput);
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(m_pDatabase);
  // Reading the fields back is no change to the drawing, so neither the database nor, further
  // down, the object may record it for undo.
  const OdDbUndoSuspension noDatabaseUndo(dbImpl);

  PageFiler filer(m_pDatabase);
  stream->copyDataTo(filer.stream());
  filer.rewind();
  auto* objectClass = static_cast<const OdRxClass*>(filer.readAddress());
  auto* stub = static_cast<OdDbStub*>(filer.readAddress());
  auto* gsNode = static_cast<OdGsCache*>(filer.readAddress());
  const OdDbObjectPtr object = OdDbObject::cast(OdRxClassMembers::createInstanceOf(objectClass));
  if (object.isNull() || !stub)
    throw OdError(eInvalidInput);
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object.get());
  {
    const ReleasingScope releasing(m_releasing);
    // The resolver in the stub goes with the object's binding: keep it until done.
    const OdRxObjectPtr resolver(stub->object());
    // Saved across the binding so that an object erased before it was paged out comes back erased.
    const OdUInt32 erased = stub->flags() & OdDbStub::kErased;
    stub->bindObject(object.get());
    stub->setFlags(erased);
    const OdDbUndoSuspension noObjectUndo(impl);
    impl->setOpenMode(OdDb::kForWrite);
    OdResult result = eOk;
    try {
      result = object->dwgIn(&filer);
      // The reactors come back from the pager's own list; the addresses the stored image ends
      // with are never read (a store may hand back a damaged page).
      if (const auto kept = m_pagedReactors.find(key); kept != m_pagedReactors.end()) {
        for (const OdDbObjectReactorPtr& reactor : kept->second) {
          OdUInt32 index = 0;
          // dwgIn may have attached the same reactor already; it must not be notified twice.
          if (!impl->m_transientReactors.find(reactor, index))
            impl->m_transientReactors.append(reactor);
        }
      }
    } catch (...) {
      impl->setOpenMode(OdDb::kNotOpen);
      // With its resolver back, the stub no longer refers to the half-read object. The kept
      // reactors and the entry in m_pagedOut have not been touched yet, so they still belong to
      // the page.
      stub->setObject(resolver.get());
      throw;
    }
    if (result != eOk) {
      impl->setOpenMode(OdDb::kNotOpen);
      stub->setObject(resolver.get());
      throw OdError(result);
    }
    // Given over only after a good read, so an object abandoned on an error never held the
    // graphics node.
    impl->m_pGsNode = gsNode;
    // Binding and reading can leave the object looking new or changed; it must come back looking
    // as it did when it was closed.
    impl->clearFlags(OdDbObjectImpl::kNew | OdDbObjectImpl::kModifiedGraphics);
    impl->setModified(false);
    impl->setOpenMode(OdDb::kNotOpen);
    // Clearing the mark does not link the node: the stub joins the queue again when it is next
    // touched.
    if (OdDbPagingNode* node = nodeOf(stub))
      node->m_state &= ~OdDbPagingNode::kPagedOut;
    stub->clearFlags(OdDbStub::kLoadPending);
    m_pagedReactors.erase(key);
    m_pagedOut.erase(stub);
  }
  return object;
}

// --- OdObjPageResolver ---

OdRxObjectPtr OdObjPageResolver::create(OdDbObjectPager* pager, OdUInt64 key) {
  return OdRxObjectPtr(new OdRxObjectImpl<OdObjPageResolver>(pager, key), kOdRxObjAttach);
}

// A request for OdDbObject or a class derived from it brings the object in. Other protocols are
// answered by the resolver itself, so asking for them loads nothing.
OdRxObjectPtr OdObjPageResolver::queryProtocol(const OdRxClass* protocolClass) const {
  OdRxClass* objectClass = OdDbObject::classDescriptor();
  if (protocolClass && objectClass && protocolClass->isDerivedFrom(objectClass)) {
    // The stub lets this resolver go while the object is bound.
    const OdRxObjectPtr self(const_cast<OdObjPageResolver*>(this));
    return m_pPager->pageInObject(m_key);
  }
  return OdRxObject::queryProtocol(protocolClass);
}

// --- The database's hooks ---

void OdDbDatabaseImpl::initPaging() {
  if (m_pObjectPager || !m_pAppServices)
    return;
  const OdDbPageStorePtr store = m_pAppServices->newPageStore();
  if (store.isNull())
    return;
  OdDbDatabase* owner = m_pDatabase;
  if (!owner)
    return;
  store->setDatabase(owner);
  const OdUInt32 modes = store->pagingModes();
  const auto* controller = static_cast<const OdDbFilerController*>(m_pFilerController.get());
  const bool onDemand = controller && controller->isPartialLoading();
  // Unloading alone is worth a pager only if objects can be read again on demand, so kUnload
  // counts only with a partially loading controller. kPage is enough by itself, as the store then
  // holds the image.
  if ((modes & OdDbPageStore::kPage) == 0 && !((modes & OdDbPageStore::kUnload) != 0 && onDemand))
    return;
  m_pObjectPager = new OdDbObjectPager(owner, store.get(), modes);
}

void OdDbDatabaseImpl::destroyPager() {
  delete m_pObjectPager;
  // The hooks below test this pointer, so calls that arrive after the pager is gone do nothing.
  m_pObjectPager = nullptr;
}

void OdDbDatabaseImpl::registerLoadedObject(OdDbStub* stub, OdUInt64 position) {
  if (m_pObjectPager)
    m_pObjectPager->registerLoadedObject(stub, position);
}

void OdDbDatabaseImpl::touchObject(OdDbStub* stub) {
  if (m_pObjectPager)
    m_pObjectPager->touchObject(stub);
}

void oddbPageOutObjects(OdDbDatabase* database) {
  // A null database is an error, but one without a pager is not: there is simply nothing to page
  // out.
  if (!database)
    throw OdError(eInvalidInput);
  if (OdDbObjectPager* pager = OdDbDatabaseImpl::getImpl(database)->objectPager())
    pager->pageObjects();
}
