#pragma once
// The objects a pass over one root node carries: the shared update data of the pass, the update
// context of the vectorizer that works in it, and the counted update states that record where the
// pass stands (the root state here). Beside them the update of one node inside a container with
// its error handling, the display of one node, and the spatial-index visitor of a display.

#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/vectorise/traits/OdGiSubEntityTraitsValues.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/system/OdMutex.h"
#include "spatialindex/OdSiSpatialIndex.h"

#include <atomic>
#include <memory>

class OdGsBaseModel;
class OdGsBaseVectorizer;
class OdGsEntityNode;
class OdGsMtContext;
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

  // A child of the context's current state (none for a root state).
  OdGsUpdateState(OdGsSharedUpdateData& sharedData, OdGsUpdateState* parent);
  virtual ~OdGsUpdateState();
  OdGsUpdateState(const OdGsUpdateState&) = delete;
  OdGsUpdateState& operator=(const OdGsUpdateState&) = delete;

  void addReference() noexcept { m_refCount.fetch_add(1); }
  void releaseReference() noexcept;
  OdInt32 referenceCount() const noexcept { return m_refCount.load(); }

  // Runs the completion callbacks, newest first; they must not throw.
  void complete() noexcept;
  void addCompletion(CompletionFn function, void* argument);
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
  bool isValid() const noexcept { return m_valid; }
  void setValid(bool valid) noexcept { m_valid = valid; }
  const OdGiSubEntityTraitsValues* traits() const noexcept { return m_pTraits; }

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
  bool m_valid = true;
  const OdGiSubEntityTraitsValues* m_pTraits = nullptr; // own copy with kOwnsTraits
  std::unique_ptr<OdGiSubEntityTraitsValues> m_ownTraits;

private:
  struct Completion {
    void* argument;
    CompletionFn function;
  };
  std::atomic<OdInt32> m_refCount{1};
  OdArray<Completion, OdMemoryAllocator<Completion>> m_completion;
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

// One per pass over a root node for a view.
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
  void setCurrentState(OdGsUpdateState* state);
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
