#include "database/core/dbimpl/OdDbHandleTree.h"

#include "database/core/objects/OdDbStub.h"
#include "runtime/objects/OdError.h"

#include <queue>

namespace {

OdUInt64 keyOf(const OdDbStub* stub) noexcept {
  return static_cast<OdUInt64>(stub->handle());
}

constexpr int kFirstSlotBits = 6;

} // namespace

std::size_t OdDbHandleTree::slotOf(OdUInt64 key, int bits) noexcept {
  // Fibonacci hashing: handles are mostly consecutive numbers, which it spreads evenly.
  return std::size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

void OdDbHandleTree::placeStub(std::vector<Slot>& slots, int bits, OdDbStub* stub) noexcept {
  const std::size_t mask = slots.size() - 1;
  std::size_t at = slotOf(keyOf(stub), bits);
  while (slots[at])
    at = (at + 1) & mask;
  slots[at] = stub;
}

void OdDbHandleTree::growSlots() {
  if ((std::size_t(m_nCount) + 1) * 8 <= m_slots.size() * 5)
    return;
  const int bits = m_slots.empty() ? kFirstSlotBits : m_slotBits + 1;
  std::vector<Slot> grown(std::size_t(1) << bits);
  for (OdDbStub* stub : m_slots) {
    if (stub)
      placeStub(grown, bits, stub);
  }
  m_slots.swap(grown);
  m_slotBits = bits;
}

OdDbHandleTree::OdDbHandleTree(OdDbStubExtFactory* factory) : m_pFactory(factory) {
  if (m_pFactory)
    m_pFactory->addRef();
}

OdDbHandleTree::~OdDbHandleTree() {
  freeNodes(m_pRoot, m_pFactory);
  if (m_pFactory)
    for (OdDbStub* stub : m_retired)
      m_pFactory->freeStub(stub);
  if (m_pFactory)
    m_pFactory->release();
}

void OdDbHandleTree::freeNodes(Node* root, OdDbStubExtFactory* factory) noexcept {
  if (!root)
    return;
  // Breadth first: a node's first child, then the right child of each of its stubs.
  std::queue<Node*> pending;
  pending.push(root);
  while (!pending.empty()) {
    Node* node = pending.front();
    pending.pop();
    if (node->m_children[0])
      pending.push(node->m_children[0]);
    for (int i = 0; i < node->m_nCount; ++i) {
      if (node->m_children[i + 1])
        pending.push(node->m_children[i + 1]);
      if (factory)
        factory->freeStub(node->m_stubs[i]);
    }
    delete node;
  }
}

int OdDbHandleTree::position(const Node* node, OdUInt64 key) noexcept {
  int index = node->m_nCount;
  while (index > 0 && node->m_keys[index - 1] >= key)
    --index;
  return index;
}

OdDbStub* OdDbHandleTree::find(const OdDbHandle& handle) const {
  if (m_slots.empty())
    return nullptr;
  const OdUInt64 key = handle;
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t at = slotOf(key, m_slotBits);; at = (at + 1) & mask) {
    OdDbStub* stub = m_slots[at];
    if (!stub || keyOf(stub) == key)
      return stub;
  }
}

OdDbHandleTree::Insert OdDbHandleTree::insert(Node* node, OdDbStub* stub, OdUInt64 key,
                                              Split& split) {
  int index = position(node, key);
  if (index < node->m_nCount && node->m_keys[index] == key)
    return Insert::kDuplicate;

  OdDbStub* entering = stub;
  OdUInt64 enteringKey = key;
  Node* enteringRight = nullptr;
  if (Node* child = node->m_children[index]) {
    Split childSplit;
    const Insert result = insert(child, stub, key, childSplit);
    if (result != Insert::kSplit)
      return result;
    entering = childSplit.m_pMedian;
    enteringKey = childSplit.m_medianKey;
    enteringRight = childSplit.m_pRight;
    index = position(node, enteringKey);
  }

  if (node->m_nCount < kMaxStubs) {
    for (int i = node->m_nCount; i > index; --i) {
      node->m_keys[i] = node->m_keys[i - 1];
      node->m_stubs[i] = node->m_stubs[i - 1];
      node->m_children[i + 1] = node->m_children[i];
    }
    node->m_keys[index] = enteringKey;
    node->m_stubs[index] = entering;
    node->m_children[index + 1] = enteringRight;
    ++node->m_nCount;
    return Insert::kDone;
  }

  // 23 stubs with 24 children: the left 11 stay, the 12th goes up, the right 11 move.
  OdUInt64 keys[kMaxStubs + 1];
  OdDbStub* stubs[kMaxStubs + 1];
  Node* children[kMaxStubs + 2];
  children[0] = node->m_children[0];
  for (int i = 0, from = 0; i <= kMaxStubs; ++i) {
    if (i == index) {
      keys[i] = enteringKey;
      stubs[i] = entering;
      children[i + 1] = enteringRight;
    } else {
      keys[i] = node->m_keys[from];
      stubs[i] = node->m_stubs[from];
      children[i + 1] = node->m_children[from + 1];
      ++from;
    }
  }
  Node* right = new Node;
  for (int i = 0; i < kMinStubs; ++i) {
    node->m_keys[i] = keys[i];
    node->m_stubs[i] = stubs[i];
    node->m_children[i] = children[i];
    right->m_keys[i] = keys[kMinStubs + 1 + i];
    right->m_stubs[i] = stubs[kMinStubs + 1 + i];
    right->m_children[i] = children[kMinStubs + 1 + i];
  }
  node->m_children[kMinStubs] = children[kMinStubs];
  right->m_children[kMinStubs] = children[kMaxStubs + 1];
  for (int i = kMinStubs; i < kMaxStubs; ++i) {
    node->m_keys[i] = 0;
    node->m_stubs[i] = nullptr;
    node->m_children[i + 1] = nullptr;
  }
  node->m_nCount = kMinStubs;
  right->m_nCount = kMinStubs;
  split.m_pMedian = stubs[kMinStubs];
  split.m_medianKey = keys[kMinStubs];
  split.m_pRight = right;
  return Insert::kSplit;
}

bool OdDbHandleTree::enter(OdDbStub* stub) {
  if (!m_pRoot) {
    m_pRoot = new Node;
    m_pRoot->m_keys[0] = keyOf(stub);
    m_pRoot->m_stubs[0] = stub;
    m_pRoot->m_nCount = 1;
    return true;
  }
  Split split;
  const Insert result = insert(m_pRoot, stub, keyOf(stub), split);
  if (result == Insert::kDuplicate)
    return false;
  if (result == Insert::kSplit) {
    Node* root = new Node;
    root->m_keys[0] = split.m_medianKey;
    root->m_stubs[0] = split.m_pMedian;
    root->m_children[0] = m_pRoot;
    root->m_children[1] = split.m_pRight;
    root->m_nCount = 1;
    m_pRoot = root;
  }
  return true;
}

OdDbStub* OdDbHandleTree::addStub(OdDbDatabase* database, const OdDbHandle& handle) {
  OdDbStub* stub = m_pFactory->newStub(handle, database);
  try {
    // The slots grow before the tree takes the stub: a failure leaves both as they were.
    growSlots();
    if (!enter(stub))
      throw OdError(eHandleAlreadyExists);
  } catch (...) {
    m_pFactory->freeStub(stub);
    throw;
  }
  placeStub(m_slots, m_slotBits, stub);
  ++m_nCount;
  // A damaged file may carry the all-ones handle; wrapping the seed to 0 would hand out the
  // null handle next.
  const OdUInt64 key = handle;
  if (key >= static_cast<OdUInt64>(m_handleSeed) && key != ~OdUInt64(0))
    m_handleSeed = key + 1;
  return stub;
}

void OdDbHandleTree::retireFrom(const OdDbHandle& seed) {
  const OdUInt64 from = seed;
  std::vector<OdDbStub*> kept;
  std::vector<OdDbStub*> retiring;
  kept.reserve(std::size_t(m_nCount));
  for (OdDbHandleTreeIterator it(*this); !it.done(); it.next())
    (keyOf(it.stub()) >= from ? retiring : kept).push_back(it.stub());
  if (retiring.empty())
    return;
  m_retired.reserve(m_retired.size() + retiring.size());
  int bits = kFirstSlotBits;
  while ((std::size_t(1) << bits) * 5 < kept.size() * 8)
    ++bits;
  std::vector<Slot> slots(std::size_t(1) << bits);
  for (OdDbStub* stub : kept)
    placeStub(slots, bits, stub);
  // The map is built again from the stubs kept, in handle order; the old nodes go once it stands.
  Node* oldRoot = m_pRoot;
  m_pRoot = nullptr;
  try {
    for (OdDbStub* stub : kept)
      enter(stub);
  } catch (...) {
    freeNodes(m_pRoot, nullptr);
    m_pRoot = oldRoot;
    throw;
  }
  freeNodes(oldRoot, nullptr);
  m_slots.swap(slots);
  m_slotBits = bits;
  m_retired.insert(m_retired.end(), retiring.begin(), retiring.end());
  m_nCount = OdInt32(kept.size());
  m_handleSeed = seed;
}

OdDbHandleTreeIterator::OdDbHandleTreeIterator(const OdDbHandleTree& tree) {
  if (tree.root())
    descendFirst(tree.root());
}

void OdDbHandleTreeIterator::descendFirst(const OdDbHandleTree::Node* node) {
  while (node->m_children[0]) {
    m_stack.push_back({node, 0});
    node = node->m_children[0];
  }
  m_pNode = node;
  m_nIndex = 0;
}

void OdDbHandleTreeIterator::next() {
  if (done())
    return;
  ++m_nIndex;
  if (const OdDbHandleTree::Node* child = m_pNode->m_children[m_nIndex]) {
    m_stack.push_back({m_pNode, m_nIndex});
    descendFirst(child);
    return;
  }
  while (m_nIndex >= m_pNode->m_nCount && !m_stack.empty()) {
    m_pNode = m_stack.back().m_pNode;
    m_nIndex = m_stack.back().m_nIndex;
    m_stack.pop_back();
  }
}
