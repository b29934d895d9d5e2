#pragma once
// OdGsContainerNode: the cache of one block's contents (model space, a layout's paper space or a
// block definition): one state word per viewport, the count of views that show the block per
// viewport, the union of its entities' extents and the spatial index over them. Collecting,
// updating and displaying the entities come with the container's regeneration.

#include "geometry/values/OdGeExtents3d.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsNode.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/SmartPtr.h"

class OdSiSpatialIndex;

class OdGsContainerNode : public OdGsNode {
  OD_RX_DECLARE_CLASS(OdGsContainerNode);

public:
  enum Flags : OdUInt32 {
    kContainerNode = 0x2,
    kListBuilt = 0x80,             // the entity list was collected from the block
    kLongTransactionBlock = 0x200, // the block edited in place in a long transaction
    kMetafilesHeld = 0x400,
  };

  // Bit 31 of a viewport's state word: the contents are out of date there.
  static constexpr OdUInt32 kViewportInvalid = 0x80000000;

  // Per viewport id, how many times a view of that id shows the block; and how many ids count.
  class ViewCounter {
  public:
    void addRef(OdUInt32 viewportId);
    // OdError_InvalidIndex for an id beyond the counts.
    void release(OdUInt32 viewportId);
    OdUInt32 count(OdUInt32 viewportId) const {
      return viewportId < m_counts.length() ? m_counts[viewportId] : 0;
    }
    OdUInt32 length() const noexcept { return m_counts.length(); }
    OdUInt32 nonZeroCount() const noexcept { return m_nNonZero; }

  private:
    OdArray<OdUInt32, OdMemoryAllocator<OdUInt32>> m_counts;
    OdUInt32 m_nNonZero = 0;
  };

  // The view state when the entities' recordings were held for reuse across a full
  // regeneration: the views that showed the block, the model's view records, the device class.
  struct HeldViewState {
    ViewCounter viewList;
    OdArray<OdGsBaseModel::ViewPropsRecord> records;
    const OdRxClass* deviceClass = nullptr;
  };

  // Binds itself to the block drawable.
  OdGsContainerNode(OdGsBaseModel* model, OdGiDrawable* block);
  ~OdGsContainerNode() override;

  NodeType nodeType() const override { return kContainerNodeType; }
  bool extents(OdGeExtents3d& extents) const override;
  void invalidate(OdGsContainerNode* parent, OdGsViewImpl* view, OdUInt32 mask) override;
  // Marks every viewport out of date.
  void applyLayerChanges(OdGsViewImpl& view) override;

  ViewCounter& viewList() noexcept { return m_viewList; }
  const ViewCounter& viewList() const noexcept { return m_viewList; }
  OdSiSpatialIndex* spatialIndex() const noexcept { return m_spatialIndex.get(); }
  HeldViewState& heldViewState() noexcept { return m_heldViewState; }
  const HeldViewState& heldViewState() const noexcept { return m_heldViewState; }

  // Viewport state words: 0xFFFFFFFF where there is no data.
  OdUInt32 viewportStateCount() const noexcept { return m_viewportState.length(); }
  OdUInt32 viewportState(OdUInt32 viewportId) const {
    return viewportId < m_viewportState.length() ? m_viewportState[viewportId] : 0xFFFFFFFF;
  }
  // Keeps bit 31 and stores the low 31 bits.
  void setViewportAwareness(OdUInt32 viewportId, OdUInt32 awareness);
  // Without an id every word gets bit 31; with one, bit 31 cleared when valid, set otherwise.
  void setViewportValid(bool valid);
  void setViewportValid(bool valid, OdUInt32 viewportId);
  // No word, bit 31 set, or awareness meeting the model's changes for the viewport.
  bool needsUpdate(OdUInt32 viewportId) const;

private:
  void growViewportState(OdUInt32 viewportId);

  OdSmartPtr<OdSiSpatialIndex> m_spatialIndex;
  OdArray<OdUInt32, OdMemoryAllocator<OdUInt32>> m_viewportState;
  OdGeExtents3d m_extents;
  ViewCounter m_viewList;
  HeldViewState m_heldViewState;
};
