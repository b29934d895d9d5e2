#pragma once
// OdGsContainerNode: the cache of one block's contents (model space, a layout's paper space or a
// block definition): one state word per viewport, the count of views that show the block per
// viewport, the union of its entities' extents and the spatial index over them. An update
// collects the entity list from the block the first time and updates each entity; a display plays
// the entities the view can see, through one spatial-index query per region to redraw.

#include "geometry/values/OdGeExtents3d.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsNode.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/SmartPtr.h"

struct OdGsDisplayContext;
class OdGeMatrix3d;
class OdGsBaseVectorizer;
class OdGsEntityNode;
class OdGsLightNode;
class OdGsUpdateContext;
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
  // With a view: marks every viewport out of date when the view's awareness meets the mask.
  // Without one: the list goes back to unbuilt; the entity nodes stay in the model.
  void invalidate(OdGsContainerNode* parent, OdGsViewImpl* view, OdUInt32 mask) override;
  // Collects the list the first time, re-links it in draw order, drops pending removals and
  // updates the entities for the context's viewport when it is out of date.
  void update(OdGsUpdateContext& context, OdGsContainerNode* parent,
              OdSiSpatialIndex* spatialIndex) override;
  // Plays the entities the view can see; highlighted ones after the others.
  void display(OdGsDisplayContext& context) override;
  // Marks every viewport out of date.
  void applyLayerChanges(OdGsViewImpl& view) override;
  void destroySubitems() override { clearEntities(); }
  OdInt32 maxLineweightUsed() const override { return 0; }

  // Lists the drawable's node (made when missing); with drawOrder at the head of the list.
  void addEntity(OdGiDrawable* drawable, bool drawOrder);
  // A light node for the drawable (none when it has one), placed by the transform.
  void addLight(OdGiDrawable* drawable, const OdGeMatrix3d& transform);
  // Gives the vectorizer the block's lights, placed, in a render mode of 3 or above.
  void addLightsToVectorizer(OdGsBaseVectorizer& vectorizer) const;
  // Unlinks the first entity at once; any other is flagged and unlinked at the next update.
  void removeEntity(OdGsEntityNode* node);
  // Unlinks the flagged entities and hands them to the model for deletion.
  void purgePendingRemovals();
  // Empties the list; the model deletes the entity nodes.
  void clearEntities();
  // Before a full regeneration: moves the entities' recordings aside with the view state they
  // were made for, when some view record of the model is valid.
  void holdMetafiles();
  // Drops what holdMetafiles kept and was not reused.
  void releaseHeldMetafiles();
  // Whether the block is the one its database's long transaction edits in place.
  bool isLongTransactionBlock(OdDbStub* blockId) const;
  // Marks the nodes of the long transaction's work set (kInWorkSet).
  void markWorkSet(OdRxObject* database);
  // Plays every listed entity until the vectorizer aborts.
  void displayEntities(OdGsDisplayContext& context);

  // Hears every entity the block lists while the entity list is built.
  class ListListener {
  public:
    virtual void entityListed() = 0;

  protected:
    ~ListListener() = default;
  };
  // Lets the block list its entities through the vectorizer and sets kListBuilt.
  void buildEntityList(OdGsBaseVectorizer& vectorizer, ListListener* listener = nullptr);

  OdGsEntityNode* firstEntity() const noexcept { return m_pFirstEntity; }
  OdGsEntityNode* lastEntity() const noexcept { return m_pLastEntity; }
  OdGsEntityNode* displayResume() const noexcept { return m_pDisplayResume; }
  OdUInt32 entityCount() const noexcept { return m_nEntities; }
  OdUInt32 pendingRemovalCount() const noexcept { return m_nPendingRemovals; }
  OdUInt32 singleThreadCount() const noexcept { return m_nSingleThread; }
  OdUInt32 highlightedCount() const noexcept { return m_nHighlighted; }
  // The highlight walk: the count of highlighted entities grows (on) or shrinks (not below 0) by
  // the delta; the container switches on, or off when no entity stays highlighted (then true);
  // switching off while entities stay highlighted drops only its whole flag when asked whole.
  bool adjustHighlightedCount(OdUInt32 delta, bool on, bool whole);
  OdInt32 maxLineweightIndex() const noexcept { return m_maxLineweightIndex; }
  const OdArray<OdGsLightNode*, OdMemoryAllocator<OdGsLightNode*>>& lights() const noexcept {
    return m_lights;
  }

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
  void appendEntity(OdGsEntityNode* node);
  void unlinkAll();
  bool collectEntities(OdGsUpdateContext& context);
  void relinkInDrawOrder(OdGsUpdateContext& context);
  void updateContents(OdGsUpdateContext& context, bool stale);
  void updateEntities(OdGsUpdateContext& context);
  // After the entities were updated up to `stoppedAt` (null: all of them).
  void finishEntities(OdGsUpdateContext& context, OdGsEntityNode* stoppedAt);
  void mergeResults(const OdGeExtents3d& extents, OdInt32 maxLineweightIndex, OdUInt32 awareFlags,
                    OdUInt32 viewId);
  // Plays the entities whose work tag lacks the bit, setting it again; stops at an abort.
  void displayRemaining(OdGsDisplayContext& context, OdInt32 threadBit);
  // Plays what passes the filter in list order (highlighted ones second) from `from`; leaves
  // the resume point where an abort stopped it.
  template <class Filter>
  void playInOrder(OdGsDisplayContext& context, Filter&& filter);
  void displayThroughIndex(OdGsDisplayContext& context, const OdGeExtents3d& queryExtents);
  void setHighlightedCount(OdUInt32 count);

  OdGsEntityNode* m_pFirstEntity = nullptr;
  OdGsEntityNode* m_pLastEntity = nullptr;
  OdGsEntityNode* m_pDisplayResume = nullptr;
  OdUInt32 m_nEntities = 0;
  OdUInt32 m_nPendingRemovals = 0;
  OdUInt32 m_nChangesAtUpdate = 0; // the model's change count when the entities began updating
  OdUInt32 m_nSingleThread = 0;
  OdUInt32 m_nHighlighted = 0;
  OdInt32 m_maxLineweightIndex = 0;
  OdArray<OdGsLightNode*, OdMemoryAllocator<OdGsLightNode*>> m_lights;

  OdSmartPtr<OdSiSpatialIndex> m_spatialIndex;
  OdArray<OdUInt32, OdMemoryAllocator<OdUInt32>> m_viewportState;
  OdGeExtents3d m_extents;
  ViewCounter m_viewList;
  HeldViewState m_heldViewState;
};
