/*
 * Keeps the table from view to local id and takes its ids from the inherited slot manager. A new
 * view borrows the id of a matching view or gets a fresh slot, and a slot goes back only with its
 * last holder.
 */
#include "graphics/system/model/OdGsBaseModelLocalIds.h"

#include "graphics/system/view/OdGsViewImpl.h"
#include "runtime/objects/RxObjectImpl.h"

OdUInt32 OdSlotManager::newSlot() {
  if (!m_freeSlots.isEmpty()) {
    const OdUInt32 slot = m_freeSlots.last();
    m_freeSlots.removeAt(m_freeSlots.length() - 1);
    return slot;
  }
  return m_nSlotCount++;
}

// With slots 0, 1 and 2 out, releasing 2 lowers the count to 2, while releasing 0 lists it for
// reuse.
void OdSlotManager::releaseSlot(OdUInt32 slot) {
  if (slot + 1 == m_nSlotCount)
    --m_nSlotCount;
  else
    m_freeSlots.append(slot);
}

void OdGsBaseModelLocalIdsImpl::releaseViewId(OdGsViewImpl* view) {
  const auto found = m_viewIds.find(view);
  if (found == m_viewIds.end())
    return;
  const OdUInt32 id = found->second;
  OdUInt32 holders = 0;
  for (const auto& entry : m_viewIds)
    holders += entry.second == id ? 1 : 0;
  // Holders were counted before this erase, so 1 means the view was alone.
  m_viewIds.erase(found);
  if (holders == 1)
    releaseSlot(id);
}

OdUInt32 OdGsBaseModelLocalIdsImpl::setViewId(OdGsViewImpl* view, OdUInt32 id) {
  m_viewIds[view] = id;
  return id;
}

OdInt32 OdGsBaseModelLocalIdsImpl::viewId(const OdGsViewImpl* view) const {
  const auto found = m_viewIds.find(view);
  return found == m_viewIds.end() ? -1 : OdInt32(found->second);
}

OdUInt32 OdGsBaseModelLocalIdsImpl::newViewId(OdGsViewImpl* view) {
  OdUInt32 id = 0;
  bool shared = false;
  for (const auto& [other, otherId] : m_viewIds) {
    if (other->isSameView(view) || view->isSameView(other)) {
      id = otherId;
      shared = true;
      break;
    }
  }
  if (!shared)
    id = newSlot();
  setViewId(view, id);
  view->addLocalIdOwner(this);
  return id;
}

OdUInt32 OdGsBaseModelLocalIdsImpl::maxViewId() const {
  // An empty table also answers 0, so the result does not prove that id 0 is held.
  return slotCount() ? slotCount() - 1 : 0;
}

OdGsBaseModelLocalIdsPtr odgsCreateModelLocalIds() {
  return OdRxObjectImpl<OdGsBaseModelLocalIdsImpl, OdGsBaseModelLocalIds>::createObject();
}
