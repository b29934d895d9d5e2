#pragma once
// Local view ids of a model: the views that show a model are numbered densely from 0, and views
// that count as the same view (OdGsViewImpl::isSameView) share one id, and with it the data the
// model and its nodes keep per view.

#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"
#include "runtime/objects/SmartPtr.h"

#include <map>

class OdGsViewImpl;

// Hands out dense ids: an id given back is reused (the last given back first); the highest id
// given back lowers the count instead.
class OdSlotManager {
public:
  OdUInt32 newSlot();
  void releaseSlot(OdUInt32 slot);
  OdUInt32 slotCount() const noexcept { return m_nSlotCount; }
  const OdArray<OdUInt32, OdMemoryAllocator<OdUInt32>>& freeSlots() const noexcept {
    return m_freeSlots;
  }

private:
  OdArray<OdUInt32, OdMemoryAllocator<OdUInt32>> m_freeSlots;
  OdUInt32 m_nSlotCount = 0;
};

class OdGsBaseModelLocalIds : public OdRxObject {
public:
  // Removes the view's entry; its id is given back when no other view holds it.
  virtual void releaseViewId(OdGsViewImpl* view) = 0;
  virtual OdUInt32 setViewId(OdGsViewImpl* view, OdUInt32 id) = 0;
  // The view's id, or -1.
  virtual OdInt32 viewId(const OdGsViewImpl* view) const = 0;
  // The id of a view that is the same view, else a new one; the table joins the view's owners.
  virtual OdUInt32 newViewId(OdGsViewImpl* view) = 0;
  // The highest id issued (0 when none was).
  virtual OdUInt32 maxViewId() const = 0;
};
using OdGsBaseModelLocalIdsPtr = OdSmartPtr<OdGsBaseModelLocalIds>;

class OdGsBaseModelLocalIdsImpl : public OdGsBaseModelLocalIds, public OdSlotManager {
public:
  void releaseViewId(OdGsViewImpl* view) override;
  OdUInt32 setViewId(OdGsViewImpl* view, OdUInt32 id) override;
  OdInt32 viewId(const OdGsViewImpl* view) const override;
  OdUInt32 newViewId(OdGsViewImpl* view) override;
  OdUInt32 maxViewId() const override;

private:
  std::map<const OdGsViewImpl*, OdUInt32> m_viewIds;
};

// A new counted table.
OdGsBaseModelLocalIdsPtr odgsCreateModelLocalIds();
