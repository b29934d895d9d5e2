#pragma once
// OdGsEntityNode: the cache of one entity. It keeps what the entity drew as counted recordings
// (Metafile: a list of layer portions with extents and awareness flags), one for every viewport,
// one per regeneration type or one per viewport as the awareness requires, plus recordings held
// across a full regeneration, the entity's extents, its spatial-index entry, its highlight branch
// and the largest lineweight it drew. An update regenerates the recording for the pass's view when
// it is missing or out of date; display plays it.

#include "geometry/values/OdGeExtents3d.h"
#include "graphics/system/nodes/OdGsHighlightBranch.h"
#include "graphics/system/nodes/OdGsNode.h"
#include "runtime/containers/OdArray.h"
#include "spatialindex/OdSiSpatialIndex.h"

#include <atomic>
#include <cstddef>
#include <memory>

class OdGsBaseVectorizer;
class OdGsLayerNode;
class OdGsUpdateContext;
class OdSiSelBaseVisitor;

class OdGsEntityNode : public OdGsNode, public OdSiEntity {
  OD_RX_DECLARE_CLASS(OdGsEntityNode);

public:
  enum Flags : OdUInt32 {
    kSkipDisplay = 0x20,
    kExtentsValid = 0x80,
    kInSpatialIndex = 0x100,
    kInWorkSet = 0x200,
    kSingleThreadOnly = 0x400,
    kInContainerList = 0x800,
    kRegenOptionUsed = 0x1000,
    kDrawOrderPending = 0x2000,
    kLineweightIndexShift = 15, // bits 15 to 19
    kLineweightIndexMask = 0xF8000,
    kUnboundedExtents = 0x100000,
    kNotHit = 0x200000,
    kPendingRemoval = 0x800000,
  };

  // Modes of a recording slot.
  enum SlotMode : OdUInt8 {
    kSlotArray = 0x1,
    kSlotPerViewport = 0x2,
    kSlotRegenTypeAware = 0x4,
    kSlotRegenType2 = 0x8, // 0x8 << (type - 2)
    kSlotRegenType3 = 0x10,
    kSlotRegenType4 = 0x20,
    kSlotRegenTypeBits = 0x38,
  };

  // Nothing drawn: 2147483647, every thread bit set.
  static constexpr OdInt32 kIdleWorkTag = 2147483647;

  // One recording: (layer, geometry) portions in drawing order.
  class Metafile : public OdRxObject {
  public:
    struct LayerPortion {
      OdGsLayerNode* layer = nullptr; // not counted
      OdRxObjectPtr geometry;         // the device's recorded geometry
      LayerPortion* next = nullptr;   // heap-allocated from the second on
    };

    Metafile() = default;
    ~Metafile() override;
    Metafile(const Metafile&) = delete;
    Metafile& operator=(const Metafile&) = delete;

    // Storage in the node table's recording allocator.
    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;

    // A portion appended after the last; the first portion is part of the metafile.
    LayerPortion& appendPortion();
    bool hasGeometry() const;
    // A portion names a layer (its geometry may have been dropped there: a frozen layer).
    bool namesLayer() const;
    // False with kAwareNoReuse, or when a portion's layer has no traits taken.
    bool layersValid() const;
    // A portion's layer has no valid traits for the viewport.
    bool layersStale(OdUInt32 viewportId) const;
    // A portion's layer is hidden in some view of the model.
    bool hasPerViewportLayer() const;
    // Plays the portions whose layers show in the vectorizer's view (mode 2: those on layers that
    // are off); stops when the vectorizer aborts. Whether one played. A per-viewport layer record
    // beyond the layer's entries throws OdError_InvalidIndex.
    bool play(OdGsBaseVectorizer& vectorizer, OdInt32 mode) const;
    // Where what the recording draws lies within one device pixel of the view (drawn with the
    // lineweight): the first portion that shows is drawn as that pixel and true is answered;
    // otherwise nothing is done.
    bool playAsPixel(OdGsBaseVectorizer& vectorizer, OdInt32 lineweight) const;
    // Whether `play` would play a portion.
    bool wouldPlay(OdGsBaseVectorizer& vectorizer, OdInt32 mode) const;
    // Whether none, some or all of the portions with geometry would play.
    enum class Shown { kNone, kSome, kAll };
    Shown portionsShown(OdGsBaseVectorizer& vectorizer, OdInt32 mode) const;

    OdGeExtents3d m_extents;
    LayerPortion m_first;
    // Last, so that the counted form's reference count takes the padding behind it.
    OdUInt32 m_awareFlags = 0;
  };
  using MetafilePtr = OdSmartPtr<Metafile>;
  using LayerIdArray = OdArray<OdDbStub*, OdMemoryAllocator<OdDbStub*>>;
  using MetafileArray = OdArray<MetafilePtr>;

  // A mode and a single recording or an array of them.
  struct MetafileSlot {
    MetafilePtr single;
    MetafileArray array;
    OdUInt8 mode = 0;
    bool hasContent() const { return !single.isNull() || (mode & kSlotArray) != 0; }
    void clear();
  };

  OdGsEntityNode(OdGsBaseModel* model, const OdGiDrawable* drawable);
  ~OdGsEntityNode() override;

  // OdGsNode
  NodeType nodeType() const override { return kEntityNodeType; }
  // For the node and for the spatial index: valid bounded extents only.
  bool extents(OdGeExtents3d& extents) const override;
  // Without a view the recordings go; with one, those whose awareness meets the mask.
  void invalidate(OdGsContainerNode* parent, OdGsViewImpl* view, OdUInt32 mask) override;
  // Regenerates the recording for the context's view when it is missing or out of date.
  void update(OdGsUpdateContext& context, OdGsContainerNode* parent,
              OdSiSpatialIndex* spatialIndex) override;
  void display(OdGsDisplayContext& context) override;
  // Drops the view's recording when one of its layers has no valid traits there.
  void applyLayerChanges(OdGsViewImpl& view) override;
  // With a view (OdError_NotThatKindOfClass for one of another class): its recording's extents.
  bool viewExtents(const OdGsView* view, OdGeExtents3d& extents) const override;
  void highlight(bool on, bool whole) override;
  OdInt32 maxLineweightUsed() const override;

  // The awareness of the recording for the viewport: a single recording's (0 when none); 6 or 4
  // for an array by regeneration type; a per-viewport entry's (0 for an empty entry; an id beyond
  // the array throws OdError_InvalidIndex).
  virtual OdUInt32 awareFlags(OdUInt32 viewportId) const;
  virtual bool isReference() const { return false; }
  // The block node a reference shows; null for other kinds.
  virtual OdGsNode* blockNode() const { return nullptr; }
  virtual bool isLight() const { return false; }
  // No valid extents and no recording with geometry.
  virtual bool isEmpty() const;
  // Moves the recordings aside for reuse across a full regeneration; the number kept.
  virtual int holdMetafile();
  virtual void releaseHeldMetafile();
  virtual void checkHeldMetafile();

  // The hit test of the selection walk: kNotHit when nothing of the node reaches the vectorizer
  // (its recording played for a drawing pass, or else the drawable drawn).
  void hitTest(OdGsBaseVectorizer& vectorizer);
  // The hit test of a reference in the selection walk of a drawing pass; false when it settled
  // nothing, and the walk draws the drawable. Other kinds answer false.
  virtual bool hitTest(OdGsBaseVectorizer& vectorizer, OdSiSelBaseVisitor& visitor, OdInt32 mode);
  // Drops every recording, held ones included, with a portion on the layer node (which goes).
  void dropRecordingsOnLayer(const OdGsLayerNode* layer);
  // Whether the recording for the view has a layer without valid traits there.
  bool hasStaleLayers(OdGsViewImpl& view) const;
  // Plays the recording for selection (mode 2 skips unbounded or unsectionable ones on request).
  virtual void select(OdGsBaseVectorizer& vectorizer, OdInt32 mode);

  // The recording that serves the view, or null. With a context, one whose awareness meets the
  // view's changes does not serve; with `check` a per-viewport gap borrows a compatible one.
  Metafile* getMetafile(OdGsViewImpl& view, OdGsUpdateContext* context, bool check);
  // Another viewport's recording valid for the view, stored for it; null when none.
  Metafile* findCompatibleMetafile(OdGsViewImpl& view);
  // Stores a new recording for the context's view: single, by regeneration type or per viewport.
  void setMetafile(OdGsUpdateContext& context, Metafile* metafile);
  // The slot becomes a per-viewport array over the pass's viewports.
  void makePerViewport(OdGsUpdateContext& context);
  // Puts a held recording back for the context's view when one is compatible.
  bool reuseHeldMetafile(OdGsUpdateContext& context);
  // Enters, moves or removes the node in the index after its extents changed.
  void updateSpatialIndex(OdSiSpatialIndex& index, const OdGeExtents3d& previous);
  // A node for the drawable when its setAttributes asks for one (bit 0), else null.
  static OdGsEntityNode* createEntityNode(OdGsBaseModel* model, const OdGiDrawable* drawable);
  // Without the portions on the sorted frozen layers (a shared empty recording when none is left).
  static MetafilePtr
  filterFrozenLayers(Metafile* metafile,
                     const OdArray<OdDbStub*, OdMemoryAllocator<OdDbStub*>>& frozenLayers);

  // Whether a recording made with the sorted frozen layers `from` serves a viewport with `to`; a
  // recording that depends on them, or any when `to` freezes layers, is narrowed to `to`.
  static bool frozenLayersCompatible(MetafilePtr& metafile, const LayerIdArray& from,
                                     const LayerIdArray& to);

  // Recording storage.
  void storeForRegenType(Metafile* metafile, OdInt32 regenType);
  void setViewportMetafile(OdUInt32 viewportId, Metafile* metafile);
  const MetafileSlot& metafileSlot() const noexcept { return m_metafile; }
  // An empty slot while nothing is held.
  const MetafileSlot& heldMetafileSlot() const noexcept;

  // The shared empty recording of awareness within 0x20006 (null for any other).
  static MetafilePtr sharedEmptyMetafile(OdUInt32 awareFlags);

  void setExtents(const OdGeExtents3d& extents) { m_extents = extents; }
  const OdGeExtents3d& nodeExtents() const noexcept { return m_extents; }
  void recomputeExtentFlags();
  void raiseLineweightIndex(OdInt32 index);
  OdInt32 lineweightIndex() const noexcept {
    return OdInt32((flags() & kLineweightIndexMask) >> kLineweightIndexShift);
  }

  OdGsHighlightBranch* highlightBranch() const noexcept {
    return m_extras ? m_extras->highlightBranch.get() : nullptr;
  }
  void setHighlightBranch(OdGsHighlightBranch* branch);
  OdGsEntityNode* nextEntity() const noexcept { return m_pNextEntity; }
  void setNextEntity(OdGsEntityNode* next) noexcept { m_pNextEntity = next; }
  // Asks the cache for what display reads first of a single recording, without waiting: the
  // recording (`device` false), or the start of its first portion's device geometry (true; the
  // recording should be in the cache by then). A display loop does this a few entities ahead.
  void prefetchRecording(bool device) const noexcept;
  // Asks for the node's own lines that a display reads.
  void prefetchNode() const noexcept {
    __builtin_prefetch(this);
    __builtin_prefetch(&m_pNextEntity);
    __builtin_prefetch(&m_metafile);
  }
  std::atomic<OdInt32>& workTag() noexcept { return m_workTag; }

  // The blocks (by drawable key) whose entities a recording of the node drew in place, without
  // block nodes of their own: a change inside one of them makes the node draw again.
  void noteDrawnBlock(const void* blockKey);
  bool drewBlock(const void* blockKey) const;
  bool drewBlocks() const noexcept { return m_extras && m_extras->firstDrawnBlock; }

private:
  // What few nodes keep: recordings held across a full regeneration, the highlight branch and
  // the blocks drawn in place (the first inline: most nodes that draw blocks draw one). Made on
  // first use in the node allocator, gone when all are empty.
  struct Extras {
    MetafileSlot held;
    OdGsHighlightBranchPtr highlightBranch;
    const void* firstDrawnBlock = nullptr;
    OdArray<const void*, OdMemoryAllocator<const void*>> moreDrawnBlocks;

    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;
  };

  // The slot becomes an array (a single recording with a regeneration-type bit at its entry).
  void switchToArray(MetafileSlot& slot);
  int validateHeld();
  Extras& extras();
  void dropEmptyExtras() noexcept;

  OdGsEntityNode* m_pNextEntity = nullptr;
  OdGeExtents3d m_extents;
  // The work tag takes the slot's padding.
  [[no_unique_address]] MetafileSlot m_metafile;
  std::atomic<OdInt32> m_workTag{kIdleWorkTag};
  std::unique_ptr<Extras> m_extras;
};
