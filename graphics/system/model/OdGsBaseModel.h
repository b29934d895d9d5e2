#pragma once
// OdGsBaseModel: the graphics cache of one set of drawables. It owns the cache nodes of its
// drawables in one list per node type, opens drawables by id through the function the drawing
// context gives it, keeps the model-wide settings and reaches the databases of its drawables
// through an indirect entity accessor (a stub until a view brings a real one) and its support
// data.

#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/system/model/OdGsBaseModelLocalIds.h"
#include "graphics/system/model/OdGsModelSupport.h"
#include "graphics/system/nodes/OdGsLayerNode.h"
#include "graphics/system/nodes/OdGsMaterialNode.h"
#include "graphics/system/nodes/OdGsNode.h"
#include "graphics/vectorise/OdGsModel.h"
#include "graphics/vectorise/contextual/OdGiIndirectEntityAccessor.h"

#include <atomic>

class OdGsBaseVectorizeDevice;
class OdGsBaseVectorizer;
class OdGsBlockNode;
class OdGsVisualStyleProperties;

class OdGsBaseModel : public OdGsModel {
public:
  // Flag of block nodes whose database was unloaded.
  static constexpr OdUInt32 kBlockUnloaded = 0x80;

  // The properties of one view as the model last took them; one per local view id.
  struct ViewPropsRecord {
    // Bit 31 of `changes`: the view is marked invalid (a layer of the model was modified).
    static constexpr OdUInt32 kInvalidMark = 0x80000000;

    OdInt32 viewId = 0;
    OdInt32 regenKind = 0; // 0: never filled
    OdInt32 renderMode = 0;
    OdGeMatrix3d worldToEye;
    OdGePoint3d position;
    OdGePoint3d target;
    OdGeVector3d upVector;
    OdGeVector3d eyeVector;
    OdGePoint2d fieldLowerLeft;
    OdGePoint2d fieldUpperRight;
    double deviations[5] = {};
    double frontClip = 0.0;
    double backClip = 0.0;
    OdArray<OdDbStub*, OdMemoryAllocator<OdDbStub*>> frozenLayers; // shared with the view
    double linetypeScaleMultiplier = 0.0;
    const void* module = nullptr;
    OdUInt32 changes = 0;

    bool isValid() const noexcept { return regenKind != 0; }
    void set(const OdGsViewImpl& view);
    // The awareness bits in which the records differ; everything when either is not valid.
    static OdUInt32 compare(const ViewPropsRecord& a, const ViewPropsRecord& b);
  };

  // The material cache is made through its registered class: OdError 254 before the
  // graphics-system module started.
  OdGsBaseModel();
  ~OdGsBaseModel() override;
  OdGsBaseModel(const OdGsBaseModel&) = delete;
  OdGsBaseModel& operator=(const OdGsBaseModel&) = delete;

  // OdGsModel
  void setOpenDrawableFn(OpenDrawableFn openDrawable) override;
  void onAdded(OdGiDrawable* added, OdDbStub* parentId) override;
  void onAdded(OdGiDrawable* added, OdGiDrawable* parent) override;
  void onModified(OdGiDrawable* modified, OdDbStub* parentId) override;
  void onModified(OdGiDrawable* modified, OdGiDrawable* parent) override;
  void onErased(OdGiDrawable* erased, OdDbStub* parentId) override;
  void onErased(OdGiDrawable* erased, OdGiDrawable* parent) override;
  void invalidate(OdGsView* view) override;
  void invalidate(InvalidationHint hint) override;
  void setTransform(const OdGeMatrix3d& transform) override;
  OdGeMatrix3d transform() const override;
  void highlight(const OdGiPathNode& path, bool highlightOn, const OdGsView* view) override;
  void setRenderType(OdInt32 renderType) override;
  OdInt32 renderType() const override;
  void setRenderModeOverride(OdInt32 renderMode = kNoRenderModeOverride) override;
  void setInsertionMode(OdInt32 mode) override;
  OdInt32 insertionMode() const override;
  void setVisualStyle(const OdGiVisualStyle& visualStyle) override;
  void setVisualStyle(OdDbStub* visualStyleId) override;
  bool visualStyle(OdGiVisualStyle& visualStyle) const override;
  OdDbStub* visualStyle() const override;

  OdInt32 renderModeOverride() const noexcept { return m_nRenderModeOverride; }
  void setOptionWordB(OdInt32 value) { m_nOptionWordB = value; }
  OdInt32 optionWordB() const { return m_nOptionWordB; }
  virtual void modelHookA(OdRxObject*, OdRxObject*) {}

  // The drawable of an id; null without an open function or when it does not open.
  OdGiDrawablePtr open(OdDbStub* id) const;
  OpenDrawableFn openDrawableFn() const noexcept { return m_openDrawableFn; }

  // The head of the list of nodes of a type.
  OdGsNode* firstNode(OdGsNode::NodeType type) const noexcept { return m_nodes[type]; }
  // The drawable's node of this model, or a new one of the kind the drawable asks for (container,
  // light, material or entity), bound to it; null when none can be allocated.
  virtual OdGsNode* newNode(OdGiDrawable* drawable);
  // Makes the node the head of the list of its type.
  void linkNode(OdGsNode* node);
  // Takes the node out of its list without destroying it.
  void unlinkNode(OdGsNode* node);
  // Unlinks and destroys the node.
  virtual void deleteNode(OdGsNode* node);
  virtual void deleteAllNodes();
  OdInt32 layerNodeCount() const noexcept { return m_nLayerNodeCount; }
  // Recordings kept for reuse across a full regeneration, and those put back.
  void addHeldMetafiles(OdInt32 count) noexcept { m_nHeldMetafileCount += count; }
  OdInt32 heldMetafileCount() const noexcept { return m_nHeldMetafileCount; }
  OdInt32 reusedMetafileCount() const noexcept { return m_nReusedMetafileCount; }
  void addReusedMetafile() noexcept { ++m_nReusedMetafileCount; }

  // The device of the first view registered with the model; null without views.
  OdGsBaseVectorizeDevice* firstViewDevice() const;
  // The root block whose shared definitions the view draws with: the owner of its viewport
  // object, or the model-space block for a view outside a paper layout whose viewport is not in
  // paper space; null without a viewport object.
  OdDbStub* viewKey(const OdGsViewImpl& view) const;

  // Region invalidation. The views redraw the region the node (or the drawable's node) covers;
  // a node without valid extents marks its container out of date instead (when a view shows the
  // container), as does a region no view could tell when `markParent` (`parentIsContainer`).
  void invalidateNodeRegion(OdGsNode* node, OdGsContainerNode* parent, bool markParent);
  void invalidateDrawableRegion(OdGiDrawable* drawable, OdGiDrawable* parent,
                                bool parentIsContainer);

  // The block node of the model for a block (also of a block shown as a root, whose own node is
  // its container, or drawn first by another model, whose block node it keeps); null when no
  // reference of the model draws the block.
  OdGsBlockNode* blockNodeOf(const OdGiDrawable* block) const;
  // What changed inside a block reaches its references: they regenerate their contents and the
  // views redraw them.
  void invalidateBlockReferences(const OdGiDrawable* block);

  // Block nodes of the database's objects are marked unloaded and drop what they hold.
  void unloadBlocksOfDatabase(OdRxObject* database);
  // When a display starts: the shared definitions of the view's root key that depend on the
  // regeneration option are out of date for the view.
  void invalidateSharedDefinitionsForView(OdGsViewImpl& view, OdDbStub* key);
  // Drops the shared definitions a live section marked.
  void purgeSharedDefinitions();
  // Drops what the block's container drew sectioned (and the marked shared definitions).
  void purgeSectioned(OdGiDrawable* block);

  // Local view ids. A view given another's id when it has none (and the other has one); else its
  // own id, made when it has none.
  virtual void assignLocalViewId(OdGsViewImpl* view, OdGsViewImpl* shareWith = nullptr);
  virtual OdUInt32 localViewId(OdGsViewImpl* view);
  // The highest local id issued, not the number of ids.
  virtual OdUInt32 localViewIdCount() const;
  OdGsBaseModelLocalIds& localIds() const noexcept { return *m_localIds; }

  // A view registers once per root drawable it shows of the model; with its module.
  void addView(OdGsViewImpl* view);
  void removeView(OdGsViewImpl* view);
  struct ViewRef {
    OdGsViewImpl* view;
    OdInt32 count;
  };
  struct ModuleRef {
    const void* module;
    OdInt32 count;
  };
  const OdArray<ViewRef, OdMemoryAllocator<ViewRef>>& views() const noexcept { return m_views; }
  const OdArray<ModuleRef, OdMemoryAllocator<ModuleRef>>& modules() const noexcept {
    return m_modules;
  }

  // View-properties records. The first update of a view fills its record (every bit changed);
  // later ones replace it only when the regeneration kind or render mode changed, else report
  // no change.
  virtual void updateViewProps(OdGsViewImpl* view);
  virtual bool isViewPropsValid(OdUInt32 localId) const;
  // OdError_InvalidIndex for an id at or beyond the record count.
  const ViewPropsRecord& viewProps(OdUInt32 localId) const;
  OdUInt32 viewChanges(OdUInt32 localId) const;
  OdUInt32 viewPropsCount() const noexcept { return m_viewProps.length(); }
  // Every node drops what it cached for the view where its awareness meets the mask; with every
  // bit, the view's record goes (the last) or is made invalid.
  void invalidateForView(OdGsViewImpl* view, OdUInt32 mask);
  // Bit 31 of the record's changes, or true for an id beyond the records.
  bool isViewMarkedInvalid(OdUInt32 localId) const;
  void clearViewInvalidMark(OdUInt32 localId);

  // Layer nodes. The node of a layer id (made when the layer's node is not this model's), its
  // traits brought up to date for the vectorizer; null when the layer does not open.
  virtual OdGsLayerNode* gsLayerNode(OdDbStub* layerId, OdGsBaseVectorizer& vectorizer);
  // The queue of layer nodes whose layer changed, newest first.
  OdGsLayerNode* changedLayers() const noexcept { return m_pChangedLayers; }
  // Every queued node drops its traits; the queue is emptied.
  virtual void flushChangedLayers();
  // Applies the queued changes: a change of visibility or plottability only redraws (the
  // devices are invalidated), any other makes the layer node and, in every view, every node
  // drop what depends on the layer.
  virtual void applyChangedLayers(OdGsBaseVectorizeDevice* device);

  // Regeneration passes. A view's update runs a pass over each model it shows (nested passes
  // count). Changes notified while a pass runs are counted, so that the pass does not take its
  // results as up to date; a full invalidation is deferred until the next pass begins, and nodes
  // leaving a container stay listed until the container's next update.
  void beginPass() noexcept { m_nPassDepth.fetch_add(1); }
  void endPass() noexcept { m_nPassDepth.fetch_sub(1); }
  bool passRunning() const noexcept { return m_nPassDepth.load() > 0; }
  OdUInt32 changeCount() const noexcept { return m_nChanges.load(); }
  void countChange() noexcept { m_nChanges.fetch_add(1); }
  // Carries out a full invalidation asked for while a pass ran; false when none was.
  bool applyDeferredInvalidation();
  // The drawable whose erasure the model is handling (its nodes going meanwhile clear its link
  // without opening it), or null.
  OdGiDrawable* drawableBeingErased() const noexcept { return m_pErasing; }

  // A long transaction (in-place editing of a block) is in progress.
  bool longTransactionActive() const noexcept { return m_longTransactionActive; }
  void setLongTransactionActive(bool active) noexcept { m_longTransactionActive = active; }

  OdGiIndirectEntityAccessor* entityAccessor() const noexcept { return m_pAccessor.get(); }
  void setEntityAccessor(OdGiIndirectEntityAccessor* accessor);
  OdGsMaterialCache& materialCache() const noexcept { return *m_materialCache; }
  OdGsModelSupport& support() noexcept { return m_support; }
  const OdGsModelSupport& support() const noexcept { return m_support; }

protected:
  OdGsNode* m_nodes[OdGsNode::kNodeTypeCount] = {};
  OdInt32 m_nLayerNodeCount = 0;

private:
  // A drawable without a node of the model: a draw-order table, a long transaction, or what the
  // live section watch sees.
  void onModifiedUncached(OdGiDrawable* modified, OdGiDrawable* parent);
  // Whether the drawable now asks for traits that make another kind of node than the node's.
  bool nodeKindChanged(const OdGiDrawable* drawable, const OdGsNode* node) const;
  // Queues a changed layer's node and marks every view invalid.
  void onLayerModified(OdGsLayerNode* node);
  void unqueueChangedLayer(OdGsLayerNode* node);

  OpenDrawableFn m_openDrawableFn = nullptr;
  OdGsLayerNode* m_pChangedLayers = nullptr;
  OdInt32 m_nHeldMetafileCount = 0;
  OdInt32 m_nReusedMetafileCount = 0;
  OdInt32 m_nRenderModeOverride = kNoRenderModeOverride;
  OdGeMatrix3d m_modelTransform;
  OdInt32 m_nInsertionMode = 0;
  OdInt32 m_nOptionWordB = 0;
  OdInt32 m_nRenderType = 0;
  bool m_longTransactionActive = false;
  OdGiDrawable* m_pErasing = nullptr;
  bool m_invalidateAllDeferred = false;
  bool m_viewPropsDeferred = false;
  std::atomic<OdInt32> m_nPassDepth{0};
  std::atomic<OdUInt32> m_nChanges{0};
  OdArray<ViewRef, OdMemoryAllocator<ViewRef>> m_views;
  OdArray<ViewPropsRecord> m_viewProps;
  OdArray<ModuleRef, OdMemoryAllocator<ModuleRef>> m_modules;
  OdGiIndirectEntityAccessorPtr m_pAccessor;
  OdGsModelSupport m_support;
  OdGsBaseModelLocalIdsPtr m_localIds;
  OdGsMaterialCachePtr m_materialCache;
  OdSmartPtr<OdGsVisualStyleProperties> m_visualStyleProperties;
};
