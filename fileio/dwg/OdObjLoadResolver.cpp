#include "fileio/dwg/OdObjLoadResolver.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecordImpl.h"
#include "database/core/values/OdDbFilerController.h"
#include "fileio/dwg/OdDwgFileLoader.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// The controller as a DWG loader, or null; by its class's line rather than a dynamic_cast, which
// costs more than the rest of a small object's read.
OdDwgFileLoader* dwgLoaderOf(OdRxObject* controller) {
  if (!controller)
    return nullptr;
  const OdRxClass* loaderClass = OdDwgFileLoader::classDescriptor();
  const OdRxClass* objectClass = controller->getRxClass();
  if (!loaderClass || !objectClass)
    return dynamic_cast<OdDwgFileLoader*>(controller);
  return objectClass->isDerivedFrom(loaderClass) ? static_cast<OdDwgFileLoader*>(controller)
                                                 : nullptr;
}

// The database's controller as a filer controller, or null; as dwgLoaderOf.
OdDbFilerControllerPtr filerControllerOf(OdRxObject* controller) {
  if (!controller)
    return OdDbFilerControllerPtr();
  const OdRxClass* filerClass = OdDbFilerController::classDescriptor();
  const OdRxClass* objectClass = controller->getRxClass();
  if (!filerClass || !objectClass || !objectClass->isDerivedFrom(filerClass))
    return OdDbFilerController::cast(controller);
  return OdDbFilerControllerPtr(static_cast<OdDbFilerController*>(controller));
}

} // namespace

// A resolver in a cell of OdObjLoadResolverCells: counted as OdRxObjectImpl counts, and given
// back to its block when the count returns to 0.
template <class T>
class OdCellResolver final : public T {
public:
  OdCellResolver(const OdDbObjectId& id, OdUInt64 offset) : T(id, offset) {}

  void addReference() override { m_nRefCounter.increment(); }
  void releaseReference() override {
    if (m_nRefCounter.decrement() == 0) {
      void* cell = this;
      this->~OdCellResolver();
      OdObjLoadResolverCells::giveBack(cell);
    }
  }
  OdInt32 getReferenceCount() const override { return m_nRefCounter.value(); }

private:
  OdAtomicCounter m_nRefCounter{1};
};

namespace {

// Blocks are aligned to their size, so that a cell finds its block by its address.
constexpr std::size_t kCellBlockSize = 64 * 1024;

template <class T>
OdRxObjectPtr carve(OdObjLoadResolverCells& cells, const OdDbObjectId& id, OdUInt64 offset) {
  static_assert(sizeof(OdCellResolver<T>) <= OdObjLoadResolverCells::kMaxCell);
  void* cell = cells.take(sizeof(OdCellResolver<T>));
  return OdRxObjectPtr(new (cell) OdCellResolver<T>(id, offset), kOdRxObjAttach);
}

} // namespace

// The block's head: the cells carved and not given back, plus one while the source carves here.
struct OdObjLoadResolverCells::Block {
  std::atomic<std::size_t> live{1};
};

OdObjLoadResolverCells::~OdObjLoadResolverCells() {
  release(m_pBlock);
}

void* OdObjLoadResolverCells::take(std::size_t size) {
  constexpr std::size_t kFirst =
      (sizeof(Block) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
  size = (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
  if (!m_pBlock || m_nNext + size > kCellBlockSize) {
    void* memory = std::aligned_alloc(kCellBlockSize, kCellBlockSize);
    if (!memory)
      throw std::bad_alloc();
    release(m_pBlock);
    m_pBlock = new (memory) Block;
    m_nNext = kFirst;
  }
  m_pBlock->live.fetch_add(1, std::memory_order_relaxed);
  void* cell = reinterpret_cast<char*>(m_pBlock) + m_nNext;
  m_nNext += size;
  return cell;
}

void OdObjLoadResolverCells::giveBack(void* cell) noexcept {
  release(reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(cell) &
                                   ~std::uintptr_t(kCellBlockSize - 1)));
}

void OdObjLoadResolverCells::release(Block* block) noexcept {
  if (block && block->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    block->~Block();
    std::free(block);
  }
}

OdRxObjectPtr OdObjLoadResolver::create(const OdDbObjectId& id, OdUInt64 offset, bool multiThreaded,
                                        OdObjLoadResolverCells* cells) {
  if (cells)
    return multiThreaded ? carve<OdObjMTLoadResolver>(*cells, id, offset)
                         : carve<OdObjLoadResolver>(*cells, id, offset);
  if (multiThreaded)
    return OdRxObjectPtr(new OdRxObjectImpl<OdObjMTLoadResolver>(id, offset), kOdRxObjAttach);
  return OdRxObjectPtr(new OdRxObjectImpl<OdObjLoadResolver>(id, offset), kOdRxObjAttach);
}

OdRxObjectPtr OdObjLoadResolver::queryProtocol(const OdRxClass* protocolClass) const {
  OdRxClass* objectClass = OdDbObject::classDescriptor();
  if (protocolClass && objectClass && protocolClass->isDerivedFrom(objectClass))
    return load();
  return OdRxObject::queryProtocol(protocolClass);
}

OdResult OdObjLoadResolver::loadInThread(OdDbFilerController* controller, OdInt32 threadIndex) {
  if (!controller)
    return eNullObjectPointer;
  OdDbObjectPtr object;
  const OdRxObjectPtr self(this);
  return controller->loadObjectInThread(object, this, threadIndex);
}

OdRxObjectPtr OdObjLoadResolver::load() const {
  OdDbStub* stub = m_id.stub();
  if (!stub)
    return OdRxObjectPtr();
  OdDbDatabase* owner = stub->database();
  if (owner && OdDbDatabaseImpl::getImpl(owner)->m_mtLoadingActive.load())
    throw OdError(eWrongObjectType);
  // The stub's reference is the only one: keep this resolver alive while the stub lets it go.
  const OdRxObjectPtr self(const_cast<OdObjLoadResolver*>(this));
  if (stub->object() == this)
    stub->setObject(nullptr);
  stub->setFlags(OdDbStub::kBeingLoaded);
  OdDbObjectPtr object;
  OdDbDatabase* database = stub->database();
  const OdDbFilerControllerPtr controller =
      database ? filerControllerOf(OdDbDatabaseImpl::getImpl(database)->m_pFilerController.get())
               : OdDbFilerControllerPtr();
  try {
    if (!controller.isNull()) {
      const OdDwgFileLoader::ExpectedObjectScope expected(dwgLoaderOf(controller.get()), m_id);
      controller->loadObjectAt(object, m_offset);
    }
  } catch (...) {
    stub->clearFlags(OdDbStub::kBeingLoaded);
    // The object stays in the file: the resolver goes back for a later attempt.
    if (!stub->object()) {
      stub->setObject(self.get());
      stub->setFlags(OdDbStub::kLoadPending);
    }
    throw;
  }
  stub->clearFlags(OdDbStub::kBeingLoaded);
  // An object read on demand may be unloaded again by the database's pager.
  if (!object.isNull() && database)
    OdDbDatabaseImpl::getImpl(database)->registerLoadedObject(stub, m_offset);
  return object;
}

OdObjMTLoadResolver::~OdObjMTLoadResolver() = default;

OdRxObjectPtr OdObjMTLoadResolver::load() const {
  if (m_read.isNull())
    return OdObjLoadResolver::load();
  OdDbStub* stub = m_id.stub();
  OdDbDatabase* database = stub ? stub->database() : nullptr;
  if (!database)
    return OdRxObjectPtr();
  if (OdDbDatabaseImpl::getImpl(database)->m_mtLoadingActive.load())
    throw OdError(eWrongObjectType);
  // The stub's reference is the only one: keep this resolver alive while the stub lets it go.
  const OdRxObjectPtr self(const_cast<OdObjMTLoadResolver*>(this));
  OdDwgFileLoader* loader =
      dwgLoaderOf(OdDbDatabaseImpl::getImpl(database)->m_pFilerController.get());
  auto& taken = const_cast<OdObjMTLoadResolver&>(*this);
  if (loader)
    return loader->takeInThreadRead(taken);
  // The load ended before its walk came here: the object stays as it was read.
  const OdDbObjectPtr object = taken.m_read;
  taken.m_read.release();
  stub->setObject(object.get());
  stub->clearFlags(OdDbStub::kLoadPending);
  return object;
}

OdRxObjectPtr OdObjUnloadResolver::create(const OdDbObjectId& id, OdUInt64 offset,
                                          OdGsCache* gsNode) {
  return OdRxObjectPtr(new OdRxObjectImpl<OdObjUnloadResolver>(id, offset, gsNode), kOdRxObjAttach);
}

OdRxObjectPtr OdObjUnloadResolver::load() const {
  // The stub lets this resolver go while loading: keep it alive until the node is handed back.
  const OdRxObjectPtr self(const_cast<OdObjUnloadResolver*>(this));
  const OdRxObjectPtr loaded = OdObjLoadResolver::load();
  const OdDbObjectPtr object = OdDbObject::cast(loaded);
  if (!object.isNull())
    OdDbObjectImpl::getImpl(object)->m_pGsNode = m_pGsNode;
  return loaded;
}

OdRxObjectPtr OdObjUnloadResolverEx::create(const OdDbObjectId& id, OdUInt64 offset,
                                            OdGsCache* gsNode, void* extra) {
  return OdRxObjectPtr(new OdRxObjectImpl<OdObjUnloadResolverEx>(id, offset, gsNode, extra),
                       kOdRxObjAttach);
}

OdRxObjectPtr OdObjUnloadResolverEx::load() const {
  const OdRxObjectPtr self(const_cast<OdObjUnloadResolverEx*>(this));
  const OdRxObjectPtr loaded = OdObjUnloadResolver::load();
  const OdDbViewportTableRecordPtr record = OdDbViewportTableRecord::cast(loaded);
  if (!record.isNull())
    static_cast<OdDbViewportTableRecordImpl*>(OdDbAbstractViewTableRecordImpl::getImpl(record))
        ->m_pGsView = static_cast<OdGsView*>(m_pExtra);
  return loaded;
}
