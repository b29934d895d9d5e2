#include "graphics/system/mt/OdGsMtDeferredIndex.h"

#include "graphics/system/nodes/OdGsEntityNode.h"

#include <algorithm>
#include <functional>

namespace {

// How many entities of the list a replay walks between two calls of its serving function.
constexpr std::size_t kServeEvery = 4096;

} // namespace

void OdGsMtDeferredIndex::insert(OdSiEntity* entity) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_operations.push_back({entity, true});
}

bool OdGsMtDeferredIndex::remove(OdSiEntity* entity) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_operations.push_back({entity, false});
  return true;
}

void OdGsMtDeferredIndex::clear() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_operations.clear();
  m_target.clear();
}

// The operations are sorted by entity in place and looked up from the list: the replay needs no
// table of the list's nodes, which at the end of a large regeneration is the peak of its memory.
void OdGsMtDeferredIndex::replay(OdGsEntityNode* first, void (*serve)(void*), void* argument) {
  std::vector<Operation> operations;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    operations.swap(m_operations);
  }
  if (operations.empty())
    return;
  for (std::size_t i = 0; i < operations.size(); ++i)
    operations[i].order = OdUInt32(i);
  const std::less<const OdSiEntity*> before;
  std::sort(operations.begin(), operations.end(), [&](const Operation& a, const Operation& b) {
    return before(a.entity, b.entity) || (a.entity == b.entity && a.order < b.order);
  });
  const auto apply = [this](Operation& operation) {
    operation.replayed = true;
    if (operation.insert)
      m_target.insert(operation.entity);
    else
      m_target.remove(operation.entity);
  };
  std::size_t walked = 0;
  for (OdGsEntityNode* node = first; node; node = node->nextEntity()) {
    if (serve && ++walked % kServeEvery == 0)
      serve(argument);
    OdSiEntity* entity = node;
    auto at = std::lower_bound(operations.begin(), operations.end(), entity,
                               [&](const Operation& operation, const OdSiEntity* key) {
                                 return before(operation.entity, key);
                               });
    for (; at != operations.end() && at->entity == entity && !at->replayed; ++at)
      apply(*at);
  }
  operations.erase(std::remove_if(operations.begin(), operations.end(),
                                  [](const Operation& operation) { return operation.replayed; }),
                   operations.end());
  std::sort(operations.begin(), operations.end(),
            [](const Operation& a, const Operation& b) { return a.order < b.order; });
  for (Operation& operation : operations)
    apply(operation);
}
