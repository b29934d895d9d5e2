/*
 * Hands out fixed-size storage and takes it back for reuse. A node sits in one of its pool's two
 * doubly linked lists, live or free; acquire and release move it between the list heads under the
 * pool's mutex and adjust both counts. A registry of all pools lets one call trim every free list.
 * Where both locks are held, the registry's is taken first; the destructor drops the pool's lock
 * before it takes the registry's, so the order is never reversed.
 */
#include "geometry/entities/OdGeImplPool.h"

#include "runtime/memory/OdAlloc.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ODGE_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define ODGE_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define ODGE_POISON(address, size) ((void)(address), (void)(size))
#define ODGE_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

// The object follows the two links, aligned as any allocation is, so the node is found back from
// the object's address by a fixed distance.
struct alignas(alignof(std::max_align_t)) OdGeImplPool::Node {
  Node* prev;
  Node* next;

  // With 8-byte pointers and 16-byte maximum alignment a node header is 16 bytes, so the object
  // starts at offset 16 and fromStorage steps back by the same 16.
  void* storage() { return this + 1; }
  static Node* fromStorage(void* storage) { return static_cast<Node*>(storage) - 1; }
};

namespace {

// Every pool in existence, in order of creation. It grows with the number of pooled classes;
// created before the first pool finishes its constructor, it outlives every pool.
struct PoolRegistry {
  std::mutex lock;
  std::vector<OdGeImplPool*> pools;
};

PoolRegistry& registry() {
  static PoolRegistry instance;
  return instance;
}

} // namespace

OdGeImplPool::OdGeImplPool(const char* className, std::size_t objectSize)
    : m_className(className), m_objectSize(objectSize) {
  PoolRegistry& pools = registry();
  std::lock_guard<std::mutex> guard(pools.lock);
  pools.pools.push_back(this);
}

OdGeImplPool::~OdGeImplPool() {
  freeUnusedNodes();
  PoolRegistry& pools = registry();
  std::lock_guard<std::mutex> guard(pools.lock);
  auto found = std::find(pools.pools.begin(), pools.pools.end(), this);
  if (found != pools.pools.end())
    pools.pools.erase(found);
}

void* OdGeImplPool::acquire() {
  std::lock_guard<std::mutex> guard(m_lock);
  // The node released last is reused first. With free nodes A and B, A is taken, B becomes the
  // head with no predecessor, and the free count drops from 2 to 1.
  Node* node = m_freeHead;
  if (node) {
    m_freeHead = node->next;
    if (m_freeHead)
      m_freeHead->prev = nullptr;
    --m_freeCount;
    // Must precede the return, since the caller constructs its object in this storage.
    ODGE_UNPOISON(node->storage(), m_objectSize);
  } else {
    // Links and object share one block. A failure throws before either list or count has changed.
    node = static_cast<Node*>(odrxAllocateMemory(sizeof(Node) + m_objectSize));
    if (!node)
      throw OdError(eOutOfMemory);
  }
  node->prev = nullptr;
  node->next = m_liveHead;
  if (m_liveHead)
    m_liveHead->prev = node;
  m_liveHead = node;
  ++m_liveCount;
  return node->storage();
}

void OdGeImplPool::release(void* storage) noexcept {
  if (!storage)
    return;
  Node* node = Node::fromStorage(storage);
  std::lock_guard<std::mutex> guard(m_lock);
  // A node without a predecessor is the head of the live list, so the head itself has to move on.
  if (node->prev)
    node->prev->next = node->next;
  else
    m_liveHead = node->next;
  if (node->next)
    node->next->prev = node->prev;
  --m_liveCount;

  node->prev = nullptr;
  node->next = m_freeHead;
  if (m_freeHead)
    m_freeHead->prev = node;
  m_freeHead = node;
  ++m_freeCount;
  // Only the object's bytes are poisoned; the links stay accessible because the free list still
  // runs through them.
  ODGE_POISON(node->storage(), m_objectSize);
}

void OdGeImplPool::freeUnusedNodes() noexcept {
  std::lock_guard<std::mutex> guard(m_lock);
  while (m_freeHead) {
    Node* node = m_freeHead;
    m_freeHead = node->next;
    // The poison is lifted before the block goes back to the heap, which may give it to unrelated
    // code.
    ODGE_UNPOISON(node->storage(), m_objectSize);
    odrxFreeMemory(node);
  }
  m_freeCount = 0;
}

OdUInt32 OdGeImplPool::liveCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_liveCount;
}

OdUInt32 OdGeImplPool::freeCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_freeCount;
}

OdUInt32 OdGeImplPool::registeredCount() {
  PoolRegistry& pools = registry();
  std::lock_guard<std::mutex> guard(pools.lock);
  return static_cast<OdUInt32>(pools.pools.size());
}

void odgeTrimImplPools() {
  PoolRegistry& pools = registry();
  std::lock_guard<std::mutex> guard(pools.lock);
  // The registry lock is held throughout, so no pool can join or leave while the list is walked.
  for (OdGeImplPool* pool : pools.pools)
    pool->freeUnusedNodes();
}

void odgeFreePooledMemory() {
  odgeTrimImplPools();
}

void* odgeAcquirePooled(OdGeImplPool& pool, std::size_t size) {
  // A class derived from a pooled class without a pool of its own would overrun the node.
  if (size > pool.objectSize())
    throw OdError(eInvalidInput);
  return pool.acquire();
}
