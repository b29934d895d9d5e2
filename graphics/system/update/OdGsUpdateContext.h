#pragma once
// The objects a pass over one root node carries: the shared update data of the pass, the update
// context of the vectorizer that works in it, and the counted update states that record where the
// pass stands (the root state here). Beside them the update of one node inside a container with
// its error handling, the display of one node, and the spatial-index visitor of a display.

#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/vectorise/OdGiPathNode.h"
#include "graphics/vectorise/traits/OdGiSubEntityTraitsValues.h"
#include "graphics/vectorise/vectorizer/OdGiDrawableDesc.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/system/OdMutex.h"
#include "spatialindex/OdSiSpatialIndex.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class OdGsBaseModel;
class OdGsBaseVectorizer;
class OdGsEntityNode;
class OdGsMtContext;
class OdGsSharedReferenceImpl;
class OdGsSharedUpdateData;
class OdGsUpdateContext;
class OdGsViewImpl;

// Where a pass stands; counted, completed when the last reference goes.
class OdGsUpdateState {
public:
  enum Flags : OdUInt32 {
    kNoSharedRefs = 0x1,
    kOwnsTraits = 0x2,
    kOwnsByBlockTraits = 0x4,
    kHasPoint = 0x8,
    kInherit = 0x10,
  };
  using CompletionFn = void (*)(void* argument, OdGsUpdateState& state);
  using ResumeFn = void (*)(void* argument, OdGsUpdateContext& context);
  using Recorder = OdGsBaseVectorizer::TransformRecorder;

  // A link of the chain of shared references that enclose a state, outwards.
  struct OwnerLink {
    OwnerLink(OwnerLink* enclosing, OdGsSharedReferenceImpl* owner);
    OwnerLink* next;      // the enclosing link; null for the outermost
    OwnerLink* outermost; // the outermost link (itself without next)
    OdGsSharedReferenceImpl* reference;
    std::atomic<OdInt32> cancelWord{0}; // not 0: the shared work of the chain was given up
    OdMutexAux lock;
    // Marks the definitions of the chain with the section side; false (nothing changed) when one
    // of them is already marked with another side.
    static bool claimSectionSide(OwnerLink* link, OdInt32 side);
  };

  // The descriptor of the block reference a child state stands for, kept off the vectorizer's
  // chain: a thread that takes the state up draws under it.
  struct Descriptor : OdGiDrawableDesc, OdGiPathNode {
    const OdGiPathNode* parent() const override {
      return static_cast<const Descriptor*>(m_pParent);
    }
    OdDbStub* persistentDrawableId() const override { return m_persistId; }
    const OdGiDrawable* transientDrawable() const override {
      return m_persistId ? nullptr : m_pDrawable;
    }
    OdGsMarker selectionMarker() const override { return m_marker; }
    OdGsMarker m_marker = 0;
  };

  // A child of the context's current state (none for a root state).
  OdGsUpdateState(OdGsSharedUpdateData& sharedData, OdGsUpdateState* parent);
  // A child of the context's current state; with a shared reference a new owner link leads the
  // parent's chain.
  explicit OdGsUpdateState(OdGsUpdateContext& context,
                           OdGsSharedReferenceImpl* reference = nullptr);
  virtual ~OdGsUpdateState();

  // Storage in the work table.
  static void* operator new(std::size_t size);
  static void operator delete(void* block) noexcept;
  OdGsUpdateState(const OdGsUpdateState&) = delete;
  OdGsUpdateState& operator=(const OdGsUpdateState&) = delete;

  void addReference() noexcept { m_refCount.fetch_add(1); }
  void releaseReference() noexcept;
  OdInt32 referenceCount() const noexcept { return m_refCount.load(); }

  // In a multithreaded run the calling thread's context first goes to the parent; then the
  // completion callbacks run, newest first (they must not throw), and the states that waited for
  // this one are queued again.
  void complete() noexcept;
  void addCompletion(CompletionFn function, void* argument);
  // The call that continues the state's work when it comes back as a state-only unit.
  void setResumeCall(ResumeFn function, void* argument) noexcept {
    m_resume = ResumeCall{argument, function};
  }
  bool hasResumeCall() const noexcept { return m_resume.function != nullptr; }
  // Valid again, then the resume call in the context.
  void resume(OdGsUpdateContext& context);
  // A state (counted) that waits for this one's work; queued again when this one completes.
  void addPendingItem(OdGsUpdateState* state);
  // The definition of the innermost shared reference around the state, null without one.
  const void* ownerKey() const noexcept;
  // The vectorizer's traits at the state: a root state copies them and the model transform.
  virtual void recordTraits(OdGsBaseVectorizer& vectorizer);
  // Takes the context's results (aware flags, extents, lineweight index) under the state's lock.
  void mergeFrom(OdGsUpdateContext& context);

  OdUInt32 flags() const noexcept { return m_flags; }
  OdInt32 depth() const noexcept { return m_depth; }
  OdGsSharedUpdateData& sharedData() const noexcept { return *m_pSharedData; }
  OdGsUpdateState* parent() const noexcept { return m_parent.get(); }
  OdSiSpatialIndex* spatialIndex() const noexcept { return m_pSpatialIndex; }
  void setSpatialIndex(OdSiSpatialIndex* index) noexcept { m_pSpatialIndex = index; }
  const OdGeExtents3d& extents() const noexcept { return m_extents; }
  OdInt32 maxLineweightIndex() const noexcept { return m_maxLineweightIndex; }
  OdUInt32 awareFlags() const noexcept { return m_awareFlags; }
  bool isValid() const noexcept { return m_valid.load(); }
  void setValid(bool valid) noexcept { m_valid = valid; }
  const OdGiSubEntityTraitsValues* traits() const noexcept { return m_pTraits; }
  // Null for a root state.
  Descriptor* descriptor() noexcept { return m_parent.isNull() ? nullptr : &m_descriptor; }
  const Descriptor* descriptor() const noexcept {
    return m_parent.isNull() ? nullptr : &m_descriptor;
  }
  void addFlags(OdUInt32 mask) noexcept { m_flags |= mask; }
  // Adds a finished child's results (aware flags, extents, lineweight index) under the lock.
  void mergeState(const OdGsUpdateState& child);
  // The calling thread's context in a multithreaded run; else the context that made the state,
  // else the pass's single-thread context.
  OdGsUpdateContext* updateContext() const noexcept;
  // The block whose contents are regenerated under the state (its id or the drawable), or null.
  const void* blockKey() const noexcept { return m_pBlockKey; }
  void setBlockKey(const void* key) noexcept { m_pBlockKey = key; }
  OwnerLink* ownerChain() const noexcept { return m_pOwnerChain; }
  // The outermost link's cancel word is set.
  bool isCancelled() const noexcept;
  // The transforms and clips that lead from the parent to this state.
  Recorder* recorder() const noexcept { return m_recorder.get(); }
  std::unique_ptr<Recorder>& recorderSlot() noexcept { return m_recorder; }

  // The deepest state that is an ancestor of both (or one of them).
  static OdGsUpdateState* commonAncestor(OdGsUpdateState* a, OdGsUpdateState* b);
  // Redoes the recorded operations on the vectorizer (OdError_InvalidIndex past the records).
  static void replay(const Recorder& recorder, OdGsBaseVectorizer& vectorizer);
  // Undoes the pushes that the recording left in force.
  static void unwind(Recorder& recorder, OdGsBaseVectorizer& vectorizer);
  // A copy with deep copies of the boundaries (the extension objects shared).
  static std::unique_ptr<Recorder> copyRecorder(const Recorder& recorder);

protected:
  OdUInt32 m_flags = 0;
  OdInt32 m_depth = 0;
  OdGsSharedUpdateData* m_pSharedData;
  OdSmartPtr<OdGsUpdateState> m_parent;
  OdSiSpatialIndex* m_pSpatialIndex = nullptr;
  OdGeExtents3d m_extents;
  OdInt32 m_maxLineweightIndex = 0;
  OdUInt32 m_awareFlags = 0;
  OdMutexAux m_lock;
  std::atomic<bool> m_valid{true};
  const OdGiSubEntityTraitsValues* m_pTraits = nullptr; // own copy with kOwnsTraits
  std::unique_ptr<OdGiSubEntityTraitsValues> m_ownTraits;
  OwnerLink* m_pOwnerChain = nullptr;
  bool m_ownsLink = false;
  std::unique_ptr<Recorder> m_recorder;
  const void* m_pBlockKey = nullptr;
  OdGsUpdateContext* m_pContext = nullptr;
  Descriptor m_descriptor;

private:
  // Adds results under the state's lock.
  void addResults(OdUInt32 awareFlags, const OdGeExtents3d& extents, OdInt32 lineweightIndex);

  struct Completion {
    void* argument;
    CompletionFn function;
  };
  struct ResumeCall {
    void* argument = nullptr;
    ResumeFn function = nullptr;
  };
  std::atomic<OdInt32> m_refCount{1};
  OdArray<Completion, OdMemoryAllocator<Completion>> m_completion;
  ResumeCall m_resume;
  std::vector<OdSmartPtr<OdGsUpdateState>> m_pendingItems;
  OdMutexAux m_completionLock;
};
using OdGsUpdateStatePtr = OdSmartPtr<OdGsUpdateState>;

// The state a pass starts from: the root container's spatial index and the model transform.
class OdGsRootState : public OdGsUpdateState {
public:
  OdGsRootState(OdGsSharedUpdateData& sharedData, OdGsNode* root);
  void recordTraits(OdGsBaseVectorizer& vectorizer) override;
  const OdGeMatrix3d& modelToWorld() const noexcept { return m_modelToWorld; }

private:
  OdGeMatrix3d m_modelToWorld;
};

// World extents of entity nodes by node, kept between passes of a view's part (the device's
// OdGsBaseVectorizeDevice::viewPartExtents): ordered by node, read by a pass's threads at once and
// added to between passes. A search starts where the thread's last one ended: nodes made one after
// the other along a container's list follow each other in memory too. Each box is kept in floats
// rounded outwards.
class OdGsViewPartExtents {
public:
  struct Entry {
    const OdGsEntityNode* node = nullptr;
    float lo[3] = {0.0f, 0.0f, 0.0f};
    float hi[3] = {0.0f, 0.0f, 0.0f};
  };
  using Measured = std::vector<std::pair<const OdGsEntityNode*, OdGeExtents3d>>;
  // False when the node has no extents kept; `place` is where the search starts and ends.
  bool find(const OdGsEntityNode& node, OdGeExtents3d& extents, std::size_t& place) const;
  // Adds the measured extents of nodes not kept yet, each list in the order it was measured (a box
  // that floats cannot hold is left out).
  void add(const std::vector<const Measured*>& measured);
  std::size_t size() const noexcept { return m_entries.size(); }
  const std::vector<Entry>& entries() const noexcept { return m_entries; }

private:
  std::vector<Entry> m_entries;
};

// One per pass over a root node for a view.
// The entities the first pass of a view's part updates (OdGsBaseVectorizeDevice::
// setViewPartFirst): those whose world drawing, measured in the pass's drawing context, meets the
// view's rectangle widened by a few pixels, those that draw nothing measurable and those that
// hold a recording for the view already (the update finds them current); every entity in a
// perspective view. The extents `known` holds are taken instead of measuring. Asked from the
// pass's threads at once, each measuring with a calculator of its own; counts what it leaves out
// and keeps what it measured of those.
class OdGsViewPartFilter {
public:
  explicit OdGsViewPartFilter(const OdGsViewImpl& view, const OdGsViewPartExtents* known = nullptr);
  ~OdGsViewPartFilter();
  OdGsViewPartFilter(const OdGsViewPartFilter&) = delete;
  OdGsViewPartFilter& operator=(const OdGsViewPartFilter&) = delete;

  // False for an entity of the context's pass left out (then counted).
  bool admits(const OdGsUpdateContext& context, OdGsEntityNode& node);
  OdUInt32 leftOut() const noexcept { return m_nLeftOut.load(); }
  // Once the pass's threads are done: the extents measured of the entities left out, into `kept`.
  void keepMeasured(OdGsViewPartExtents& kept);
  // Whether at most `limit` of the extents kept from earlier passes meet the view: few entities
  // are left to draw, which the calling thread draws sooner than the pool's threads start.
  bool fewKeptMeetTheView(std::size_t limit) const;

private:
  class Calculator;
  // The calling thread's calculator, made on its first question.
  Calculator& calculator(OdGiContext* context);
  // Whether a box of world coordinates meets the rectangle.
  bool meetsTheView(const OdGePoint3d& lo, const OdGePoint3d& hi) const;

  std::mutex m_calculatorsLock;
  std::vector<std::unique_ptr<Calculator>> m_calculators;
  const OdGsViewPartExtents* m_pKnown;
  OdUInt64 m_serial;
  OdGeMatrix3d m_worldToEye;
  // The rectangle in eye coordinates.
  double m_lo[2] = {0.0, 0.0};
  double m_hi[2] = {0.0, 0.0};
  bool m_all = false;
  bool m_affine = false;
  std::atomic<OdUInt32> m_nLeftOut{0};
};

class OdGsSharedUpdateData {
public:
  OdGsSharedUpdateData(OdGsNode& root, OdGsViewImpl& view);
  ~OdGsSharedUpdateData();
  OdGsSharedUpdateData(const OdGsSharedUpdateData&) = delete;
  OdGsSharedUpdateData& operator=(const OdGsSharedUpdateData&) = delete;

  // Whether the view of the pass has the highest local id among the views that show the root.
  void checkViewIsLast();

  const OdGsContainerNode::ViewCounter& viewList() const noexcept { return *m_pViewList; }
  OdDbStub* rootBlockId() const noexcept { return m_pRootBlockId; }
  // The root container's held view state when it holds view records; null otherwise.
  const OdGsContainerNode::HeldViewState* heldViewState() const noexcept {
    return m_pHeldViewState;
  }
  OdInt32 maxViewportId() const noexcept { return m_nMaxViewportId; }
  bool viewIsLast() const noexcept { return m_viewIsLast; }
  OdGsViewImpl& view() const noexcept { return *m_pView; }
  OdGsNode& root() const noexcept { return *m_pRoot; }
  OdGsBaseModel* model() const noexcept { return m_pRoot->baseModel(); }
  OdGsRootState& rootState() const noexcept { return *m_rootState; }
  OdGsUpdateContext* stContext() const noexcept { return m_pStContext; }
  void setStContext(OdGsUpdateContext* context) noexcept { m_pStContext = context; }
  // The multithreaded run of the pass while one is going, else null.
  OdGsMtContext* mtContext() const noexcept { return m_pMtContext.load(); }
  void setMtContext(OdGsMtContext* context) noexcept { m_pMtContext = context; }
  // The filter of the root container's entities while a first pass of the view's part runs,
  // else null.
  OdGsViewPartFilter* viewPartFilter() const noexcept { return m_pViewPartFilter; }
  void setViewPartFilter(OdGsViewPartFilter* filter) noexcept { m_pViewPartFilter = filter; }

private:
  const OdGsContainerNode::ViewCounter* m_pViewList;
  OdGsContainerNode::ViewCounter m_ownViewList;
  const OdGsContainerNode::HeldViewState* m_pHeldViewState = nullptr;
  OdDbStub* m_pRootBlockId = nullptr;
  OdInt32 m_nMaxViewportId = -1;
  bool m_viewIsLast = false;
  OdGsViewImpl* m_pView;
  OdGsNode* m_pRoot;
  OdSmartPtr<OdGsRootState> m_rootState;
  OdGsUpdateContext* m_pStContext = nullptr;
  std::atomic<OdGsMtContext*> m_pMtContext{nullptr};
  OdGsViewPartFilter* m_pViewPartFilter = nullptr;
};

// One per vectorizer working in a pass: collects what the updated nodes report.
class OdGsUpdateContext {
public:
  enum Flags : OdUInt32 {
    kInheritFlag = 0x1,
    kHighlightWhole = 0x2, // the device has both options 0x8 and 0x10
  };

  OdGsUpdateContext(OdGsBaseVectorizer& vectorizer, OdGsSharedUpdateData& sharedData);
  ~OdGsUpdateContext();
  OdGsUpdateContext(const OdGsUpdateContext&) = delete;
  OdGsUpdateContext& operator=(const OdGsUpdateContext&) = delete;

  // Merges into the state that stops being current; the state moves in (null leaves none).
  // With transfer the vectorizer's transform recorder goes down into a child, or comes back up
  // from the state left (copied when others hold it), with its traits-changed marks.
  void setCurrentState(OdGsUpdateState* state, bool transfer = false);
  // Back to the parent: the recorded operations undone, the parent's traits begun.
  void popState();
  // Down from the ancestor `from` to `to`: traits begun and recorders replayed on the way.
  void pushStates(OdGsUpdateState* from, OdGsUpdateState* to);
  // To any state of the pass, up to the common ancestor and down again.
  void switchToState(OdGsUpdateState* state);
  void mergeIntoState(OdGsUpdateState& state);
  OdGsUpdateState* currentState() const noexcept { return m_currentState.get(); }

  // What a node reports to the context.
  void addAwareFlags(OdUInt32 flags) noexcept { m_awareFlags |= flags; }
  void addExtents(const OdGeExtents3d& extents);
  void raiseLineweightIndex(OdInt32 index) noexcept;

  OdGsBaseVectorizer& vectorizer() const noexcept { return *m_pVectorizer; }
  OdGsSharedUpdateData& sharedData() const noexcept { return *m_pSharedData; }
  OdGsViewImpl& view() const noexcept { return m_pSharedData->view(); }
  OdUInt32 flags() const noexcept { return m_flags; }
  // Set while only entities recorded with the regeneration option are to be updated.
  void setInheritFlag(bool on) noexcept {
    m_flags = on ? (m_flags | kInheritFlag) : (m_flags & ~OdUInt32(kInheritFlag));
  }
  const OdGeExtents3d& extents() const noexcept { return m_extents; }
  OdInt32 maxLineweightIndex() const noexcept { return m_maxLineweightIndex; }
  OdUInt32 awareFlags() const noexcept { return m_awareFlags; }

private:
  friend class OdGsUpdateState;

  OdGeExtents3d m_extents;
  OdInt32 m_maxLineweightIndex = 0;
  OdUInt32 m_awareFlags = 0;
  OdMutexAux m_lock;
  OdGsBaseVectorizer* m_pVectorizer;
  OdGsSharedUpdateData* m_pSharedData;
  OdUInt32 m_flags = 0;
  OdGsUpdateStatePtr m_currentState;
  // The vectorizer's descriptor when the context began (states may replace it meanwhile).
  OdGiDrawableDesc* m_pEnteredDesc = nullptr;
};

// Makes a new child state current (with transfer) for the scope; at its end the previous state
// is current again and the child is released, which completes it when no one else holds it.
class OdGsChildStateScope {
public:
  OdGsChildStateScope(OdGsUpdateContext& context, OdGsUpdateState* child)
      : m_context(context), m_previous(context.currentState()), m_child(child) {
    m_context.setCurrentState(child, true);
  }
  ~OdGsChildStateScope() {
    m_context.setCurrentState(m_previous.get(), true);
    m_child->releaseReference();
  }
  OdGsChildStateScope(const OdGsChildStateScope&) = delete;
  OdGsChildStateScope& operator=(const OdGsChildStateScope&) = delete;
  OdGsUpdateState& state() const noexcept { return *m_child; }

private:
  OdGsUpdateContext& m_context;
  OdGsUpdateStatePtr m_previous;
  OdGsUpdateState* m_child;
};

// What a display pass hands the nodes.
struct OdGsDisplayContext {
  OdGsDisplayContext(OdGsBaseVectorizer& vectorizer);
  const OdSiShape* queryShape = nullptr; // the shape a container display queried with
  OdGsBaseVectorizer& vectorizer;
  bool highlightWhole = false; // the device has both options 0x8 and 0x10
};

// Updates an entity node inside its container (or as the root, without a parent) and merges its
// results into the context. With a parent an OdError of the node goes to the vectorizer's
// deviceHookB and the update goes on; without one it passes. False when the pass was aborted.
bool odgsUpdateNode(OdGsUpdateContext& context, OdGsNode& node, OdGsContainerNode* parent,
                    OdSiSpatialIndex* spatialIndex);
// Merges an entity node's results for the viewport (awareness, extents, lineweight) into the
// context, under a block reference's results lock; unbounded extents of an entity that is not a
// reference stay out of a merge for a parent.
void odgsMergeNodeIntoContext(OdGsUpdateContext& context, OdGsNode& node, OdUInt32 viewportId,
                              bool forParent);
// Displays a node, highlighted as a whole for the time when asked (errors then swallowed).
void odgsDisplayNode(OdGsDisplayContext& context, bool highlightWhole, OdGsNode& node);
// Displays an entity of a container; outside a long transaction's work set with state 0x8000.
void odgsDisplayEntity(OdGsDisplayContext& context, OdGsContainerNode& container,
                       OdGsEntityNode& node);

// Visits what a display query finds: clears the visibility bit in the work tags of the entities
// whose extents touch the shape.
class SpIndxQueryResult : public OdSiVisitor {
public:
  SpIndxQueryResult(const OdSiShape& shape, const OdGeTol& tolerance, OdInt32 visibilityBit)
      : m_shape(shape), m_tolerance(tolerance), m_visibilityBit(visibilityBit) {}
  void visit(OdSiEntity* entity, bool completelyInside) override;

private:
  const OdSiShape& m_shape;
  OdGeTol m_tolerance;
  OdInt32 m_visibilityBit;
};

// NoSpace and OverallSpace as they are; any other shape copied into the holder and transformed
// (OverallSpace for a shape without a copy).
const OdSiShape& transformedQueryShape(const OdSiShape& shape, std::unique_ptr<OdSiShape>& holder,
                                       const OdGeMatrix3d& matrix);
