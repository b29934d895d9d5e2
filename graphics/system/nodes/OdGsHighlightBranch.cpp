/*
 * Builds a tree of highlighted items in which each branch is identified either by a database id or
 * by a drawable pointer and carries a sorted set of markers. Children are kept sorted too, so
 * lookup, insertion and removal go through one binary search, and adding an existing key gives
 * back the branch already there. A parent holds its children by counted pointers, while callers of
 * the find and add methods get plain pointers.
 */
#include "graphics/system/nodes/OdGsHighlightBranch.h"

#include "graphics/vectorise/OdGiDrawable.h"

#include <algorithm>
#include <functional>
#include <type_traits>
#include <utility>

OdGsHighlightBranchPtr OdGsHighlightBranch::create(OdDbStub* drawableId, OdGsMarker marker) {
  if (!drawableId)
    return OdGsHighlightBranchPtr();
  // Attaching lets the smart pointer take over the reference the new object starts with instead of
  // adding another.
  return OdGsHighlightBranchPtr(new OdGsHighlightBranch(drawableId, nullptr, marker),
                                kOdRxObjAttach);
}

OdGsHighlightBranchPtr OdGsHighlightBranch::create(const OdGiDrawable* drawable,
                                                   OdGsMarker marker) {
  if (!drawable)
    return OdGsHighlightBranchPtr();
  return OdGsHighlightBranchPtr(new OdGsHighlightBranch(nullptr, drawable, marker), kOdRxObjAttach);
}

OdGsHighlightBranch::OdGsHighlightBranch(OdDbStub* drawableId, const OdGiDrawable* drawable,
                                         OdGsMarker marker)
    : m_pDrawableId(drawableId), m_pDrawable(drawable) {
  // Only a branch made by pointer keeps its drawable alive, through this reference, which the
  // destructor gives back; an id is merely stored. The cast is needed because counting changes the
  // object.
  if (m_pDrawable)
    const_cast<OdGiDrawable*>(m_pDrawable)->addReference();
  // A zero or negative marker leaves the set empty, so the branch starts without markers.
  if (marker > 0)
    m_markers.append(marker);
}

OdGsHighlightBranch::~OdGsHighlightBranch() {
  if (m_pDrawable)
    const_cast<OdGiDrawable*>(m_pDrawable)->releaseReference();
}

void OdGsHighlightBranch::releaseReference() noexcept {
  // fetch_sub answers the count before the decrement, so 1 means this was the last reference. The
  // acquire-release order makes other threads' earlier writes to the branch visible before it is
  // deleted.
  if (m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete this;
}

bool OdGsHighlightBranch::hasMarker(OdGsMarker marker) const {
  return std::binary_search(m_markers.begin(), m_markers.end(), marker);
}

bool OdGsHighlightBranch::addMarker(OdGsMarker marker) {
  // Inserting at the lower bound keeps the array ascending and free of duplicates, which the
  // binary searches rely on: adding 5 to 2, 7 puts it at index 1.
  const OdGsMarker* place = std::lower_bound(m_markers.begin(), m_markers.end(), marker);
  if (place != m_markers.end() && *place == marker)
    return false;
  m_markers.insertAt(OdUInt32(place - m_markers.begin()), marker);
  return true;
}

bool OdGsHighlightBranch::removeMarker(OdGsMarker marker) {
  const OdGsMarker* place = std::lower_bound(m_markers.begin(), m_markers.end(), marker);
  if (place == m_markers.end() || *place != marker)
    return false;
  m_markers.removeAt(OdUInt32(place - m_markers.begin()));
  return true;
}

// Answers the index of the matching child or, with found false, the index where it must be
// inserted to keep the order. With ids 0x10 and 0x30 followed by pointer 0x20, looking for id 0x20
// gives 1 and not found, while looking for pointer 0x20 gives 2 and found.
OdUInt32 OdGsHighlightBranch::childPlace(const void* key, bool byId, bool& found) const {
  // Branches made by id come first, sorted by id; those made by pointer follow, sorted by
  // address. std::less orders any two pointers.
  const auto before = [](const OdGsHighlightBranchPtr& child,
                         const std::pair<bool, const void*>& k) {
    const bool childById = child->drawableId() != nullptr;
    if (childById != k.first)
      return childById;
    const void* childKey = childById ? static_cast<const void*>(child->drawableId())
                                     : static_cast<const void*>(child->drawable());
    return std::less<const void*>()(childKey, k.second);
  };
  const std::pair<bool, const void*> wanted(byId, key);
  const OdGsHighlightBranchPtr* first = m_children.begin();
  const OdGsHighlightBranchPtr* last = m_children.end();
  const OdGsHighlightBranchPtr* place = std::lower_bound(first, last, wanted, before);
  found = place != last && (byId ? static_cast<const void*>((*place)->drawableId()) == key
                                 : ((*place)->drawableId() == nullptr &&
                                    static_cast<const void*>((*place)->drawable()) == key));
  return OdUInt32(place - first);
}

OdGsHighlightBranch* OdGsHighlightBranch::findChild(OdDbStub* drawableId) const {
  bool found = false;
  const OdUInt32 index = childPlace(drawableId, true, found);
  return found ? m_children[index].get() : nullptr;
}

OdGsHighlightBranch* OdGsHighlightBranch::findChild(const OdGiDrawable* drawable) const {
  bool found = false;
  const OdUInt32 index = childPlace(drawable, false, found);
  return found ? m_children[index].get() : nullptr;
}

// The key's static type selects the id or the pointer group, so one body serves both overloads.
// The index stays right for the insertion because nothing changes the children in between.
template <class Key>
OdGsHighlightBranch* OdGsHighlightBranch::addChildOf(Key key) {
  bool found = false;
  const OdUInt32 index = childPlace(key, std::is_same_v<Key, OdDbStub*>, found);
  if (found)
    return m_children[index].get();
  const OdGsHighlightBranchPtr child = create(key);
  if (child.isNull())
    return nullptr;
  m_children.insertAt(index, child);
  return child.get();
}

OdGsHighlightBranch* OdGsHighlightBranch::addChild(OdDbStub* drawableId) {
  return addChildOf(drawableId);
}

OdGsHighlightBranch* OdGsHighlightBranch::addChild(const OdGiDrawable* drawable) {
  return addChildOf(drawable);
}

void OdGsHighlightBranch::removeChild(const OdGsHighlightBranch* branch) {
  if (!branch)
    return;
  const bool byId = branch->drawableId() != nullptr;
  const void* key = byId ? static_cast<const void*>(branch->drawableId())
                         : static_cast<const void*>(branch->drawable());
  bool found = false;
  const OdUInt32 index = childPlace(key, byId, found);
  // Another branch can carry the same key, so the child goes only if it is this very object.
  // Removal drops the parent's reference, which may delete the branch.
  if (found && m_children[index].get() == branch)
    m_children.removeAt(index);
}
