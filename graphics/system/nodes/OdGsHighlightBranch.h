#pragma once
// One drawable on a highlighted path: the selection markers of its subentities to highlight and
// the branches of the nested drawables below it. A branch names its drawable by id, or by
// pointer for a drawable outside a database. Branches count their own references.

#include "graphics/vectorise/OdGiTypes.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/SmartPtr.h"

#include <atomic>

class OdDbStub;
class OdGiDrawable;
class OdGsHighlightBranch;

using OdGsHighlightBranchPtr = OdSmartPtr<OdGsHighlightBranch>;

class OdGsHighlightBranch {
public:
  // A branch with one reference for a drawable id; null for a null id. A marker above 0 is the
  // first marker.
  static OdGsHighlightBranchPtr create(OdDbStub* drawableId, OdGsMarker marker = 0);
  // A branch holding (with a reference) a drawable outside a database; null for null.
  static OdGsHighlightBranchPtr create(const OdGiDrawable* drawable, OdGsMarker marker = 0);

  OdGsHighlightBranch(const OdGsHighlightBranch&) = delete;
  OdGsHighlightBranch& operator=(const OdGsHighlightBranch&) = delete;

  void addReference() noexcept { m_nRefCount.fetch_add(1, std::memory_order_relaxed); }
  void releaseReference() noexcept;
  OdInt32 getReferenceCount() const noexcept { return m_nRefCount.load(std::memory_order_relaxed); }

  // The id, or null for a branch made by pointer.
  OdDbStub* drawableId() const noexcept { return m_pDrawableId; }
  // The drawable of a branch made by pointer, else null.
  const OdGiDrawable* drawable() const noexcept { return m_pDrawable; }

  // Ascending, without duplicates.
  const OdArray<OdGsMarker, OdMemoryAllocator<OdGsMarker>>& markers() const noexcept {
    return m_markers;
  }
  bool hasMarker(OdGsMarker marker) const;
  // False when the marker is there already.
  bool addMarker(OdGsMarker marker);
  // False when the marker is not there.
  bool removeMarker(OdGsMarker marker);

  // Sorted by id, and branches made by pointer by address.
  const OdArray<OdGsHighlightBranchPtr>& children() const noexcept { return m_children; }
  OdGsHighlightBranch* findChild(OdDbStub* drawableId) const;
  OdGsHighlightBranch* findChild(const OdGiDrawable* drawable) const;
  // The child of that key, made when there is none.
  OdGsHighlightBranch* addChild(OdDbStub* drawableId);
  OdGsHighlightBranch* addChild(const OdGiDrawable* drawable);
  // Removes the entry of the branch's key when it is that very branch.
  void removeChild(const OdGsHighlightBranch* branch);

private:
  OdGsHighlightBranch(OdDbStub* drawableId, const OdGiDrawable* drawable, OdGsMarker marker);
  ~OdGsHighlightBranch();

  template <class Key>
  OdGsHighlightBranch* addChildOf(Key key);
  // Where a child of the key is or belongs.
  OdUInt32 childPlace(const void* key, bool byId, bool& found) const;

  std::atomic<OdInt32> m_nRefCount{1};
  OdDbStub* m_pDrawableId = nullptr;
  const OdGiDrawable* m_pDrawable = nullptr; // counted
  OdArray<OdGsMarker, OdMemoryAllocator<OdGsMarker>> m_markers;
  OdArray<OdGsHighlightBranchPtr> m_children;
};
