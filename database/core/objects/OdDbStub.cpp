#include "database/core/objects/OdDbStub.h"

#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "runtime/memory/OdAlloc.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <bit>
#include <new>

// One node per extension kind present when there are two or more, in ascending kind order.
struct OdDbStub::ExtNode {
  OD_RX_HEAP_OPERATORS()
  void* m_value = nullptr;
  ExtNode* m_pNext = nullptr;
};

namespace {

// Nodes to pass before the value of `kind`: one per lower kind bit that is set.
int nodeIndex(OdUInt32 flags, OdUInt32 kind) {
  return std::popcount(flags & OdDbStub::kExtKinds & (kind - 1));
}

} // namespace

OdDbStub::~OdDbStub() {
  if (!hasFlag(kExtSingleValue)) {
    ExtNode* node = static_cast<ExtNode*>(m_pExt);
    while (node) {
      ExtNode* next = node->m_pNext;
      delete node;
      node = next;
    }
  }
  m_pExt = nullptr;
}

void* OdDbStub::extValue(OdUInt32 kind) const noexcept {
  kind &= kExtKinds;
  if (std::popcount(kind) != 1 || !hasFlag(kind))
    return nullptr;
  if (hasFlag(kExtSingleValue))
    return m_pExt;
  const ExtNode* node = static_cast<const ExtNode*>(m_pExt);
  for (int skip = nodeIndex(m_flags, kind); skip > 0 && node; --skip)
    node = node->m_pNext;
  return node ? node->m_value : nullptr;
}

void OdDbStub::setExtValue(OdUInt32 kind, void* value) {
  kind &= kExtKinds;
  // A value belongs to exactly one kind; the chain position is counted from that one bit.
  if (std::popcount(kind) != 1)
    throw OdError(eInvalidInput);
  if (hasFlag(kind)) {
    if (hasFlag(kExtSingleValue)) {
      m_pExt = value;
      return;
    }
    ExtNode* node = static_cast<ExtNode*>(m_pExt);
    for (int skip = nodeIndex(m_flags, kind); skip > 0; --skip)
      node = node->m_pNext;
    node->m_value = value;
    return;
  }
  if ((m_flags & kExtKinds) == 0) {
    m_pExt = value;
    m_flags |= kind | kExtSingleValue;
    return;
  }
  // A second kind turns the single value into a chain.
  if (hasFlag(kExtSingleValue)) {
    ExtNode* first = new ExtNode;
    first->m_value = m_pExt;
    m_pExt = first;
  }
  ExtNode* added = new ExtNode;
  added->m_value = value;
  ExtNode** link = reinterpret_cast<ExtNode**>(&m_pExt);
  for (int skip = nodeIndex(m_flags, kind); skip > 0; --skip)
    link = &(*link)->m_pNext;
  added->m_pNext = *link;
  *link = added;
  m_flags = (m_flags & ~kExtSingleValue) | kind;
}

void OdDbStub::removeExt(OdUInt32 kind) noexcept {
  kind &= kExtKinds;
  if (std::popcount(kind) != 1 || !hasFlag(kind))
    return;
  if (hasFlag(kExtSingleValue)) {
    m_pExt = nullptr;
    m_flags &= ~(kind | kExtSingleValue);
    return;
  }
  ExtNode** link = reinterpret_cast<ExtNode**>(&m_pExt);
  for (int skip = nodeIndex(m_flags, kind); skip > 0; --skip)
    link = &(*link)->m_pNext;
  ExtNode* removed = *link;
  *link = removed->m_pNext;
  delete removed;
  m_flags &= ~kind;
  // One kind left: its value goes back into the field.
  if (std::popcount(m_flags & kExtKinds) == 1) {
    ExtNode* last = static_cast<ExtNode*>(m_pExt);
    m_pExt = last->m_value;
    delete last;
    m_flags |= kExtSingleValue;
  }
}

void OdDbStub::setObject(OdRxObject* object) {
  if (object == this->object())
    return;
  if (object)
    object->addReference();
  OdRxObject* old = slot(m_pObject).exchange(object, std::memory_order_acq_rel);
  if (old)
    old->releaseReference();
}

void OdDbStub::bindObject(OdDbObject* object) {
  setObject(object);
  clearFlags(kErased | kPermanentlyErased);
  if (object) {
    OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object);
    impl->m_id = OdDbObjectId(this);
    impl->m_pDatabase = m_pDatabase;
  }
}

OdRxObject* OdDbStub::detachObject() {
  OdRxObject* object = m_pObject;
  if (!object)
    return nullptr;
  if (object->getReferenceCount() < 2 || hasFlag(kLoadPending | kConversionPending))
    return object;
  // Someone else still holds the object: it survives, but no longer as part of the database.
  if (OdDbObjectPtr dbObject = OdDbObject::cast(object)) {
    OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(dbObject);
    if (impl->m_id.stub() == this) {
      impl->m_id.setNull();
      impl->m_pDatabase = nullptr;
      impl->m_pXDicOrFields = nullptr;
    }
  }
  // The field is cleared with the release, so that freeing the stub later finds nothing more to
  // release: the survivor keeps exactly the references its holders own.
  slot(m_pObject).store(nullptr, std::memory_order_release);
  object->releaseReference();
  return nullptr;
}

void OdDbStub::erasePermanently() {
  setFlags(kPermanentlyErased);
  detachObject();
}

void OdDbStub::keepOpenForRead() {
  if (m_pObject)
    m_pObject->addReference();
  setFlags(kKeptOpenForRead);
}

void OdDbStub::releaseKeptOpen() {
  if (!hasFlag(kKeptOpenForRead))
    return;
  clearFlags(kKeptOpenForRead);
  if (m_pObject)
    m_pObject->releaseReference();
}

OdDbStubFactory::~OdDbStubFactory() = default;

namespace {

// A block holds 64 stubs at first, twice as many as the one before up to 4096.
constexpr OdUInt32 kFirstBlockCells = 64;
constexpr OdUInt32 kLargestBlockCells = 4096;

} // namespace

OdDbStubExtFactory::~OdDbStubExtFactory() {
  for (OdUInt32 i = 0; i < m_nBlocks; ++i)
    odrxFreeMemory(m_pBlocks[i]);
  odrxFreeMemory(m_pBlocks);
}

void* OdDbStubExtFactory::takeCell() {
  if (FreeCell* cell = m_pFree) {
    m_pFree = cell->m_pNext;
    return cell;
  }
  if (m_nUsedInLast == m_nLastCells) {
    if (m_nBlocks == m_nBlocksAllocated) {
      const OdUInt32 grown = m_nBlocksAllocated ? m_nBlocksAllocated * 2 : 16;
      auto** blocks = static_cast<void**>(odrxAllocOrThrow(grown * sizeof(void*)));
      for (OdUInt32 i = 0; i < m_nBlocks; ++i)
        blocks[i] = m_pBlocks[i];
      odrxFreeMemory(m_pBlocks);
      m_pBlocks = blocks;
      m_nBlocksAllocated = grown;
    }
    const OdUInt32 cells =
        m_nLastCells ? std::min(m_nLastCells * 2, kLargestBlockCells) : kFirstBlockCells;
    m_pBlocks[m_nBlocks] = odrxAllocOrThrow(std::size_t(cells) * sizeof(OdDbStub));
    ++m_nBlocks;
    m_nLastCells = cells;
    m_nUsedInLast = 0;
  }
  return static_cast<OdDbStub*>(m_pBlocks[m_nBlocks - 1]) + m_nUsedInLast++;
}

OdDbStub* OdDbStubExtFactory::newStub(const OdDbHandle& handle, OdDbDatabase* database) {
  void* block = m_bPooled ? takeCell() : odrxAllocOrThrow(sizeof(OdDbStub));
  return ::new (block) OdDbStub(handle, database);
}

void OdDbStubExtFactory::freeStub(OdDbStub* stub) {
  if (!stub)
    return;
  if (OdRxObject* object = stub->detachObject()) {
    stub->m_pObject = nullptr;
    object->releaseReference();
  }
  stub->~OdDbStub();
  if (!m_bPooled) {
    odrxFreeMemory(stub);
    return;
  }
  auto* cell = ::new (static_cast<void*>(stub)) FreeCell;
  cell->m_pNext = m_pFree;
  m_pFree = cell;
}

OdDbStubExtFactory* oddbCreateStubFactory(bool pooled) {
  return new OdDbStubExtFactory(pooled);
}
