#pragma once
// OdGsBaseVectorizer: the graphics system's vectorizer, bound to one vectorize view. It runs the
// passes over the view's root drawables (regenerate, display, extents), draws the viewport
// border, and offers the hooks display devices override: recordings, lights, device transforms
// and option queries, which do nothing here.

#include "graphics/system/cache/OdGsExtAccum.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/vectorizer/OdGiBaseVectorizerImpl.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGiClipBoundary.h"
#include "runtime/system/OdMutex.h"

#include <memory>

class OdGsBaseModel;
class OdGsBaseVectorizeView;
class OdGsEntityNode;
class OdGsLayerNode;
class OdGsMtContext;
class OdGsPropertiesDirectRenderOutput;
class OdGsSelectionReactor;
class OdGsUpdateState;
class OdError;
class OdGiMetafile;

class OdGsBaseVectorizer : public OdGiBaseVectorizerImpl {
public:
  // Bits of stateFlags used by the passes.
  enum StateFlags : OdUInt32 {
    kProcessingModelNode = 0x4,
    kDrawingBorder = 0x8,
    kRegenOption = 0x100,
    kPerLoopRecording = 0x200,
    kHighlighted = 0x400,
    kNoAbort = 0x800,
    kStopSelection = 0x2000,
    kExtentsPass = 0x4000,
    kOutsideWorkSet = 0x8000,
    kSelectionGeomHidden = 0x10000, // selection-only geometry goes nowhere
    kUnselectable = 0x20000,        // geometry with selection flags 1 does not reach selection
    kContainerExtents = 0x80000,
    kSectionPass = 0x200000,
    kSectionTransparency = 0x400000,
    kTransformRecording = 0x800000,
  };

  // The model transforms and clip boundaries pushed and popped while recording, so that another
  // vectorizer can replay or undo them.
  class TransformRecorder {
  public:
    enum Entry : OdInt32 {
      kTransformPushed = 0,
      kTransformPopped = 1, // popped a transform pushed before recording began
      kClipPushed = 2,
      kClipPopped = 3, // popped a boundary pushed before recording began
    };
    struct ClipCopy {
      OdGiClipBoundary boundary;
      std::shared_ptr<OdGiAbstractClipBoundary> extension; // shared by copies of the recorder
    };
    using EntryArray = OdArray<OdInt32, OdMemoryAllocator<OdInt32>>;

    TransformRecorder() = default;
    // The entries, matrices and boundaries; the lock is the copy's own.
    TransformRecorder(const TransformRecorder& other)
        : m_entries(other.m_entries), m_transforms(other.m_transforms),
          m_boundaries(other.m_boundaries) {}
    TransformRecorder& operator=(const TransformRecorder&) = delete;

    void pushTransform(const OdGeMatrix3d& transform);
    void popTransform();
    void pushClip(const OdGiClipBoundary& boundary, const OdGiAbstractClipBoundary* extension);
    void popClip();
    const EntryArray& entries() const noexcept { return m_entries; }
    const OdArray<OdGeMatrix3d>& transforms() const noexcept { return m_transforms; }
    const OdArray<ClipCopy>& boundaries() const noexcept { return m_boundaries; }
    // Guards the arrays where another thread reads them.
    OdMutexAux& lock() noexcept { return m_lock; }

  private:
    EntryArray m_entries;
    OdArray<OdGeMatrix3d> m_transforms;
    OdArray<ClipCopy> m_boundaries;
    OdMutexAux m_lock;
  };

  ~OdGsBaseVectorizer() override;

  // Binds the vectorizer to a view.
  virtual void setView(OdGsBaseVectorizeView* view);
  OdGsBaseVectorizeView& vectorizeView() const;

  // --- Device hooks ---------------------------------------------------------------------------
  // A new recording object; null here: the base records nothing.
  virtual OdRxObjectPtr newGsMetafile();
  virtual void beginMetafile(OdRxObject* metafile);
  virtual void endMetafile(OdRxObject* metafile);
  virtual void playMetafile(const OdRxObject* metafile);
  // Whether what a recording with these extents (lineweight `lineweight`) draws at the current
  // view lies within one device pixel, which the device then draws as that pixel; its device
  // point. False here: recordings are played.
  virtual bool withinPixel(const OdGeExtents3d& extents, OdInt32 lineweight, OdGePoint3d& pixel);
  // Draws the pixel at the device point in the colour the recording starts with, its geometry
  // left out. Here the recording is played.
  virtual void playAsPixel(const OdRxObject* metafile, const OdGePoint3d& pixel);
  // Called before each display pass.
  virtual void deviceHookA() {}
  // True makes entity nodes keep one recording per viewport.
  virtual bool deviceQueryA() const { return false; }
  virtual bool isViewCacheEmpty() const;
  virtual void drawViewportBorder();
  // Regenerates and draws the root drawables, then the border.
  virtual void vectorizeView();
  virtual void materialHook(OdDbStub*, OdRxObject*) {}
  virtual void addPointLight(const OdRxObject*) {}
  virtual void addSpotLight(const OdRxObject*) {}
  virtual void addDistantLight(const OdRxObject*) {}
  virtual void addWebLight(const OdRxObject* light) { addPointLight(light); }
  // Kinds of placement (the device transform of shared block contents): recordings played for
  // display or hit testing go through the product of the display and hit-test placements; a
  // regeneration placement is kept for what the device needs to know while recording.
  enum PlacementKind : OdInt32 {
    kPlacementNone = 0,
    kPlacementDisplay = 1,
    kPlacementRegen = 3,
    kPlacementHitTest = 5,
  };
  virtual void pushPlacementTransform(const OdGeMatrix3d& placement, OdInt32 kind);
  virtual void popPlacementTransform(OdInt32 kind);
  // A placement pushed for the scope.
  class PlacementScope {
  public:
    PlacementScope(OdGsBaseVectorizer& vectorizer, const OdGeMatrix3d& placement, OdInt32 kind)
        : m_vectorizer(vectorizer), m_kind(kind) {
      vectorizer.pushPlacementTransform(placement, kind);
    }
    ~PlacementScope() { m_vectorizer.popPlacementTransform(m_kind); }
    PlacementScope(const PlacementScope&) = delete;
    PlacementScope& operator=(const PlacementScope&) = delete;

  private:
    OdGsBaseVectorizer& m_vectorizer;
    OdInt32 m_kind;
  };
  // A model transform pushed for the scope.
  class ModelTransformScope {
  public:
    ModelTransformScope(OdGsBaseVectorizer& vectorizer, const OdGeMatrix3d& transform)
        : m_vectorizer(vectorizer) {
      vectorizer.pushModelTransform(transform);
    }
    ~ModelTransformScope() { m_vectorizer.popModelTransform(); }
    ModelTransformScope(const ModelTransformScope&) = delete;
    ModelTransformScope& operator=(const ModelTransformScope&) = delete;

  private:
    OdGsBaseVectorizer& m_vectorizer;
  };
  // Where played recordings go in world coordinates: the identity without placements.
  const OdGeMatrix3d& placementTransform() const { return m_placement; }
  // Changes with every change of the placement transform (a pop gives back the stamp of the
  // placement it restores): what was worked out from it still holds while the stamp stays.
  OdUInt64 placementStamp() const { return m_placementStamp; }
  virtual void pushDeviceTransform() {}
  virtual void popDeviceTransform() {}
  virtual bool deviceQueryB() const { return true; }
  // True lets the extents pass reuse cached container extents.
  virtual bool deviceQueryC() const { return false; }
  // The embranchment's first output, where what measures or records the geometry attaches.
  virtual OdGiConveyorOutput& drawContextOfBase() { return embranchment().output(); }
  virtual void setDeviceTransform(const OdGeMatrix3d&) {}
  virtual OdGeMatrix3d deviceTransform() const { return OdGeMatrix3d(); }
  // Reports a drawable that failed to draw.
  virtual void deviceHookB(OdDbStub* drawableId, const OdError& error);
  // Has the view's properties display themselves into this vectorizer for the kinds of the
  // flags; false when the view has none.
  virtual bool drawViewBackground(OdGsPropertiesDirectRenderOutput* directOutput, OdUInt32 flags);
  // Sets the view's visual style by id, then displays its visual-style properties.
  void setVisualStyleId(OdDbStub* visualStyleId);
  // The selection walk: the area in device units (one point picks a square of one unit, none
  // selects everything) is turned into eye coordinates, a selection node is put at the end of the
  // conveyor and the view's root drawables are drawn through it; the vectorizer is left as it was
  // found. Errors of the pipeline, the nodes and the reactor pass through.
  virtual void selectByArea(const OdGePoint2d* points, OdInt32 count, OdGsSelectionReactor* reactor,
                            OdInt32 mode);
  // The selection node of a running selection walk; null otherwise.
  OdGiConveyorNode* selectionNode() const { return m_selectionNode; }
  // The embranchment's branch output, where the device attaches.
  virtual OdGiConveyorOutput& viewHelperQuery() { return embranchmentBranchOutput(); }
  OdGiConveyorOutput& embranchmentBranchOutput() { return embranchment().secondOutput(); }
  virtual void displayDrawables(bool regenerate);
  virtual void regenerateDrawables(bool regenerate);
  virtual void setRenderType(OdInt32 renderType) { m_renderType = renderType; }
  // The linetyper's two options: analytic circles (A sets, B answers) and analytic curves (C
  // sets, D answers).
  virtual void conveyorHookA(bool analytic) { linetyper().setCirclesAnalytic(analytic); }
  virtual bool conveyorHookB() const { return linetyper().circlesAnalytic(); }
  virtual void conveyorHookC(bool analytic) { linetyper().setCurvesAnalytic(analytic); }
  virtual bool conveyorHookD() const { return linetyper().curvesAnalytic(); }
  OdInt32 renderType() const { return m_renderType; }

  // --- Services for cache nodes ---------------------------------------------------------------
  using LayerPortion = OdGsEntityNode::Metafile::LayerPortion;

  // The model whose node is processed (null outside one); setting it forgets the cached layer.
  OdGsBaseModel* currentModel() const { return m_pCurrentModel; }
  void setCurrentModel(OdGsBaseModel* model);
  // With a current model a layer's traits come from its layer node for the view.
  OdDbStub* openDrawable(OdDbStub* id) override;
  const OdGiLayerTraitsData& effectiveLayerTraits() const override;
  // The layer node of the id in the model, its traits brought up to date; null when the layer
  // does not open.
  OdGsLayerNode* nodeForDrawable(OdDbStub* layerId, OdGsBaseModel& model);
  void setTraitsChangedFlags(OdUInt32 mask, bool on) override;
  void setAllTraitsChanged() override;
  // Starts a node's awareness afresh: flags that held frozen layers have every trait read again.
  void resetAwareFlags();
  bool traitsChanged() const { return m_traitsChanged; }
  bool byBlockTraitsChanged() const { return m_byBlockTraitsChanged; }
  void clearTraitsChanged() {
    m_traitsChanged = false;
    m_byBlockTraitsChanged = false;
  }
  // Sets the traits of a record, in the setters' fixed order, then the fill plane.
  void applyTraitsRecord(const OdGiSubEntityTraitsValues& record, const OdGeVector3d* fillPlane);
  // Records into portions split by layer while a portion is current.
  void onTraitsModified() override;
  // Starts recording into the portion list whose first portion is given (null stops). The
  // cached layer is forgotten, so that the first primitive opens its layer's node. What lies on
  // layers that are off is recorded too, into the layer's portions, which play only while the
  // layer is on: a layer switched on after a regeneration shows without another one.
  void beginPortions(LayerPortion* first);
  LayerPortion* currentPortion() const { return m_pCurrentPortion; }
  // Closes the current portion's recording (released when empty) and forgets the portion; layers
  // that are off hide their geometry again.
  void endPortions();
  // Plays a recording with the value in force meanwhile.
  void playWithValue(const OdRxObject* recording, OdInt32 value);
  OdInt32 playValue() const { return m_playValue; }
  // Highlighted drawing (state bit 0x400).
  void setHighlighted(bool on);
  bool isHighlighted() const { return (m_stateFlags & kHighlighted) != 0; }
  // The highlighted drawing before the subentity marker's change that the traits notification
  // under way reports; otherwise isHighlighted. A recording begun by that notification starts
  // from this state.
  bool highlightBeforeMarkerChange() const {
    return m_markerHighlightChange ? !isHighlighted() : isHighlighted();
  }
  OdGsHighlightBranch* highlightBranch() const { return m_highlightBranch.get(); }
  void setHighlightBranch(OdGsHighlightBranch* branch) { m_highlightBranch = branch; }
  // The child of the current branch for the drawable being drawn; null without either.
  OdGsHighlightBranch* childHighlightBranch() const;
  // A change of marker highlights it when the current branch lists it.
  void setSelectionMarker(OdGsMarker marker) override;
  // Recording of transforms and clips (state bit 0x800000); off deletes the recorder.
  void setTransformRecording(bool on);
  TransformRecorder* transformRecorder() const { return m_recorder.get(); }
  std::unique_ptr<TransformRecorder> takeTransformRecorder() { return std::move(m_recorder); }
  void setTransformRecorder(std::unique_ptr<TransformRecorder> recorder) {
    m_recorder = std::move(recorder);
  }
  // Brings the traits in step with an update state entered from `previous`: the state's traits
  // record applied when it owns one and the move crosses it, or the traits changed meanwhile.
  void beginNodeTraits(const OdGsUpdateState* node, const OdGsUpdateState* previous);
  void pushModelTransform(const OdGeVector3d& normal) override;
  void pushModelTransform(const OdGeMatrix3d& transform) override;
  void popModelTransform() override;
  void pushClipBoundary(OdGiClipBoundary* boundary, OdGiAbstractClipBoundary* extension) override;
  void pushClipBoundary(OdGiClipBoundary* boundary) override;
  void popClipBoundary() override;

  // The current drawable descriptor slot, for nodes that push a descriptor.
  OdGiDrawableDesc*& drawableDescSlot() { return m_pCurrentDrawableDesc; }

  bool isLastRecordingEmpty() const { return m_lastRecordingEmpty; }
  void setLastRecordingEmpty(bool empty) { m_lastRecordingEmpty = empty; }
  // The multithreaded run whose worker draws with this vectorizer (null outside one).
  void setMtContext(OdGsMtContext* context) { m_pMtContext = context; }
  OdGsMtContext* mtContext() const { return m_pMtContext; }
  // The current state of the update context that drives the vectorizer (null outside a pass).
  void setUpdateState(OdGsUpdateState* state) { m_pUpdateState = state; }
  OdGsUpdateState* updateState() const { return m_pUpdateState; }
  // The placements of the shared references around the current state, outermost applied last
  // (the identity without any).
  OdGeMatrix3d composePathTransform() const;
  OdInt32 threadSlot() const { return m_threadSlot; }
  void setThreadSlot(OdInt32 slot) { m_threadSlot = slot; }
  OdGsExtAccum& regenAccumulator() const { return *m_regenAccumulator; }
  // A worker's regeneration: body(argument) runs set up as updateNode sets up the update of a
  // root node of the model (state 0x204, the model current, the regeneration accumulator fed,
  // every trait marked changed). The thread that drives the run begins and ends vectorization
  // around it, as both write to the shared view.
  void regenerateItem(OdGsBaseModel* model, void (*body)(void*), void* argument);

  void beginVectorization() override;
  void endVectorization() override;
  // A worker inside shared work: true once that work was given up, and it is given up by a drawable
  // that depends on its model transform. Then false while state bit 0x800 is set; during selection,
  // whether the walk is done with the drawable (its descriptor selected, or state 0x2000); else the
  // drawing context's answer.
  bool regenAbort() const override;
  using OdGiBaseVectorizerImpl::setVisualStyleHook;
  // Hands the style to the view.
  void setVisualStyleHook(const OdGiVisualStyle& visualStyle) override;
  // The section transparency override of the third section list: markers 5, 9, 13 ... take the
  // first transparency, 6, 10, 14 ... the second.
  void vectorizerHookB(OdUInt32 value) override;
  // Draws the drawable (unless the context's drawable test refuses it); an error it raises goes
  // to deviceHookB with its id ("Unknown error" for one of another kind) and drawing goes on.
  bool doDraw(OdUInt32 drawableFlags, const OdGiDrawable* drawable) override;
  // After a drawable: the selection node settles its hits; a drawable the selection found (its
  // descriptor's stop flag) sets state 0x2000.
  void afterDraw();

  // The entity node whose recording is being made: blocks drawn in place into it are noted on it.
  class RecordingNodeScope {
  public:
    RecordingNodeScope(OdGsBaseVectorizer& vectorizer, OdGsEntityNode* node)
        : m_vectorizer(vectorizer), m_previous(vectorizer.m_pRecordingNode) {
      vectorizer.m_pRecordingNode = node;
    }
    ~RecordingNodeScope() { m_vectorizer.m_pRecordingNode = m_previous; }
    RecordingNodeScope(const RecordingNodeScope&) = delete;
    RecordingNodeScope& operator=(const RecordingNodeScope&) = delete;

  private:
    OdGsBaseVectorizer& m_vectorizer;
    OdGsEntityNode* m_previous;
  };
  OdGsEntityNode* recordingNode() const noexcept { return m_pRecordingNode; }
  // The node of the layer opened last when that layer is frozen in the view (what was drawn on
  // it was dropped); null otherwise.
  OdGsLayerNode* frozenLayerNode();

protected:
  // Makes the regeneration accumulator (OdError 254 while "OdGsExtAccum" is not registered).
  OdGsBaseVectorizer();

  // Draws the drawable with the output in world coordinates into the accumulator.
  void accumulateWorldExtents(const OdGiDrawable* drawable, OdGsExtAccum& accumulator);
  OdGsExtAccum& extentsAccumulator();

private:
  void setView(OdGsViewImpl* view) override;
  // Lets a root node of a model update itself in a pass of its own, recording in world
  // coordinates.
  void updateNode(OdGsNode& node);
  void regenerateUnmodelled(OdGsViewImpl::DrawableHolder& holder, bool regenerate);

  // Draws the section geometry of a sectionable drawable when the view's accessor or the shared
  // map has some; whether it did, and the drawing's answer.
  bool drawSectioned(const OdGiDrawable* drawable, bool& result);
  // Selection-only geometry is not drawn (without a selection node): the device output goes to
  // the null geometry while the traits say so.
  void switchSelectionGeometry(bool selectionGeom);
  // With a selection node: geometry with selection flags 1 does not reach it.
  void switchUnselectable(bool unselectable);
  // Starts a recording for the layer in the current portion, or a portion after it.
  void switchPortionLayer(OdDbStub* layerId);

  OdGsBaseModel* m_pCurrentModel = nullptr;
  OdGsEntityNode* m_pRecordingNode = nullptr;
  LayerPortion* m_pCurrentPortion = nullptr;
  OdDbStub* m_pPortionLayerId = nullptr;
  // Whether kDrawLayerOff was set before the portions began.
  bool m_drewLayerOffBeforePortions = false;
  const OdGiLayerTraitsData* m_pCurrentTraits = nullptr;
  OdGsLayerNode* m_pCurrentNode = nullptr;
  OdGsHighlightBranchPtr m_highlightBranch;
  // The recorder while recording transforms; made by the first recorded operation.
  TransformRecorder* recorderForRecording();

  std::unique_ptr<TransformRecorder> m_recorder;
  struct PlacementEntry {
    OdInt32 kind;
    OdGeMatrix3d before; // the placement in force before the push
    OdUInt64 beforeStamp;
  };
  OdArray<PlacementEntry> m_placements;
  OdGeMatrix3d m_placement;
  OdUInt64 m_placementStamp = 0;
  // The last stamp given to a pushed placement.
  OdUInt64 m_lastPlacementStamp = 0;
  OdGiConveyorGeometry* m_pSavedTraitsOutput = nullptr;
  OdGiConveyorGeometry* m_pSavedSelectionOutput = nullptr;
  double m_sectionTransparency[2] = {0.0, 0.0}; // alpha fractions
  bool m_traitsChanged = false;
  bool m_byBlockTraitsChanged = false;
  bool m_lastRecordingEmpty = false;
  OdGsExtAccumPtr m_regenAccumulator;
  OdInt32 m_playValue = 0;
  OdInt32 m_renderType = 0;
  bool m_contextOption = false;
  OdGsExtAccumPtr m_extentsAccumulator;
  OdInt32 m_threadSlot = 0;
  OdGsMtContext* m_pMtContext = nullptr;
  OdGsUpdateState* m_pUpdateState = nullptr;
  OdGiConveyorNode* m_selectionNode = nullptr;
  bool m_markerHighlightChange = false;
};
