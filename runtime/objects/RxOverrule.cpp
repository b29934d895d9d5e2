/*
 * Keeps overrules in singly linked chains that hang off class descriptors, one chain per kind, and
 * holds the process-wide switch for them. Adding and removing both go through a checked lookup
 * that yields the chain's head by reference, so they can edit it in place. Reading the head
 * answers null where the lookup throws.
 */
#include "runtime/objects/RxOverrule.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxClassImpl.h"

#include <atomic>

OD_RX_DEFINE_CLASS(OdRxOverrule, OdRxObject, nullptr)

namespace {

constinit std::atomic<bool> g_overrulingEnabled{false};

OdRxOverruleNode*& chainHead(const OdRxClass* descriptor, int kind) {
  auto* impl = dynamic_cast<OdRxBaseClassImpl*>(const_cast<OdRxClass*>(descriptor));
  // A null descriptor also gives a null cast result, so this one test covers it.
  if (!impl || kind < 0 || kind >= OdRxOverrule::kKindCount)
    throw OdError(eInvalidInput);
  return impl->overruleChain(kind);
}

} // namespace

bool OdRxOverrule::isOverruling() {
  return g_overrulingEnabled.load(std::memory_order_relaxed);
}

void OdRxOverrule::setIsOverruling(bool on) {
  g_overrulingEnabled.store(on, std::memory_order_relaxed);
}

void OdRxOverrule::addOverrule(OdRxClass* descriptor, int kind, OdRxOverrule* overrule) {
  if (!overrule)
    throw OdError(eInvalidInput);
  OdRxOverruleNode** link = &chainHead(descriptor, kind);
  for (; *link; link = &(*link)->m_next) {
    // A second node would make the dispatch's chain of next links circular.
    if ((*link)->m_overrule == overrule)
      throw OdError(eDuplicateKey);
  }
  *link = new OdRxOverruleNode{nullptr, overrule};
  // Counted only once the node is linked: if the allocation throws, the overrule's count is
  // unchanged.
  overrule->addReference();
}

bool OdRxOverrule::removeOverrule(OdRxClass* descriptor, int kind, OdRxOverrule* overrule) {
  for (OdRxOverruleNode** link = &chainHead(descriptor, kind); *link; link = &(*link)->m_next) {
    OdRxOverruleNode* node = *link;
    if (node->m_overrule == overrule) {
      *link = node->m_next;
      delete node;
      // Comes last because it may destroy the overrule, which by then no node of this entry refers
      // to.
      overrule->releaseReference();
      return true;
    }
  }
  return false;
}

const OdRxOverruleNode* OdRxOverrule::firstOverrule(const OdRxClass* descriptor, int kind) {
  if (!descriptor || kind < 0 || kind >= kKindCount)
    return nullptr;
  auto* impl = dynamic_cast<OdRxBaseClassImpl*>(const_cast<OdRxClass*>(descriptor));
  return impl ? impl->overruleChain(kind) : nullptr;
}
