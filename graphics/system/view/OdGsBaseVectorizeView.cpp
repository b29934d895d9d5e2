/*
 * Runs the update, regeneration, screen, extents and selection work of a view through a vectorizer
 * that is borrowed for the length of one call. In the update, regeneration and screen passes the
 * borrow is the outer scope and the begin and end of vectorization the inner one; an update nests
 * the passes of its models inside both, so the models are closed first and the vectorizer goes
 * back last. The view's flags carry the outcome: update clears them only when its pass was neither
 * aborted nor overtaken by changes to a model.
 */
#include "graphics/system/view/OdGsBaseVectorizeView.h"

#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/values/OdGeContext.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsAwareFlags.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/vectorise/contextual/OdGiIndirectEntityAccessor.h"
#include "graphics/vectorise/conveyor/OdGiEmptyGeometry.h"

#include <vector>

OdGsVectorizerScope::OdGsVectorizerScope(OdGsBaseVectorizeView& view, bool forUpdate)
    : m_view(view), m_pVectorizer(view.getVectorizer(forUpdate)) {}

OdGsVectorizerScope::~OdGsVectorizerScope() {
  m_view.releaseVectorizer(m_pVectorizer);
}

OdGsBaseVectorizeView::OdGsBaseVectorizeView() = default;

OdGsBaseVectorizeView::~OdGsBaseVectorizeView() {
  // The drawables go before the context: eraseAll opens persistent roots through the user context,
  // which must still be held then.
  eraseAll();
  m_userContext.release();
}

OdGiContext* OdGsBaseVectorizeView::userGiContext() const {
  if (!m_userContext.isNull())
    return m_userContext.get();
  // The borrow ends with the return, so the caller gets a bare pointer to the context of a
  // vectorizer that is already given back, and owns nothing.
  auto& self = const_cast<OdGsBaseVectorizeView&>(*this);
  OdGsVectorizerScope vectorizer(self, false);
  return vectorizer->context();
}

void OdGsBaseVectorizeView::setUserGiContext(OdGiContext* context) {
  m_userContext = context;
  // The filter is the same context seen through another interface, so the two must change
  // together.
  m_drawableFilter =
      context ? OdRxObjectPtr(OdGiIndirectEntityAccessor::cast(context)) : OdRxObjectPtr();
  invalidate();
}

void OdGsBaseVectorizeView::giveBack(OdGsBaseVectorizer* vectorizer) {
  vectorizer->setThreadSlot(0);
  OdGsBaseVectorizeDevice* device = baseDevice();
  // During a parallel display other vectorizers may still be drawing numbers from the counter; a
  // reset would hand out a slot twice.
  if (device && !(device->flags() & OdGsBaseVectorizeDevice::kParallelDisplay))
    device->threadSlotCounter().store(0);
}

void OdGsBaseVectorizeView::assignThreadSlot(OdGsBaseVectorizer& vectorizer, bool counted,
                                             OdInt32 slot) {
  OdGsBaseVectorizeDevice* device = baseDevice();
  // Not counted does more than clear the slot: giveBack may reset the device's counter too.
  if (!counted) {
    giveBack(&vectorizer);
    return;
  }
  // With the counter at 2, a call without a slot gets 2 and leaves 3; a slot passed in is used as
  // it is and the counter does not move.
  if (slot >= 0)
    vectorizer.setThreadSlot(slot);
  else
    vectorizer.setThreadSlot(device ? device->threadSlotCounter().fetch_add(1) : 0);
}

namespace {

// Ends vectorization and gives the vectorizer back on every way out.
class VectorizationScope {
public:
  // The method comes in as a pointer because giveBack is protected: the view's own methods can
  // name it, this class cannot.
  VectorizationScope(OdGsBaseVectorizeView& view, OdGsBaseVectorizer& vectorizer,
                     void (OdGsBaseVectorizeView::*giveBack)(OdGsBaseVectorizer*))
      : m_view(view), m_vectorizer(vectorizer), m_giveBack(giveBack) {
    m_vectorizer.beginVectorization();
  }
  ~VectorizationScope() {
    // Vectorization ends while the vectorizer still has its thread slot, which giveBack clears.
    m_vectorizer.endVectorization();
    (m_view.*m_giveBack)(&m_vectorizer);
  }
  VectorizationScope(const VectorizationScope&) = delete;
  VectorizationScope& operator=(const VectorizationScope&) = delete;

private:
  OdGsBaseVectorizeView& m_view;
  OdGsBaseVectorizer& m_vectorizer;
  void (OdGsBaseVectorizeView::*m_giveBack)(OdGsBaseVectorizer*);
};

// A regeneration pass over each model of the view: what a model was asked to drop while no pass
// could is dropped first; changes notified while the passes run are noticed.
class ModelPasses {
public:
  explicit ModelPasses(const OdGsViewImpl& view) {
    view.cachingModels(m_models);
    // The count is read last, so that what the deferred invalidation and the start of the pass
    // change is not taken for a change made meanwhile.
    for (OdGsBaseModel* model : m_models) {
      model->applyDeferredInvalidation();
      model->beginPass();
      m_counts.push_back(model->changeCount());
    }
  }
  ~ModelPasses() {
    for (OdGsBaseModel* model : m_models)
      model->endPass();
  }
  ModelPasses(const ModelPasses&) = delete;
  ModelPasses& operator=(const ModelPasses&) = delete;

  bool changedMeanwhile() const {
    for (std::size_t i = 0; i < m_counts.size(); ++i)
      if (m_models[OdUInt32(i)]->changeCount() != m_counts[i])
        return true;
    return false;
  }

private:
  OdArray<OdGsBaseModel*, OdMemoryAllocator<OdGsBaseModel*>> m_models;
  // Entry i is the change count that m_models[i] had when its pass began.
  std::vector<OdUInt32> m_counts;
};

} // namespace

void OdGsBaseVectorizeView::update() {
  // Comes first because it may invalidate the view; only a view still valid after it takes the
  // short way out.
  updateFrozenLayers();
  if (!(viewFlags() & kInvalid)) {
    setViewFlags(kRegenNeeded, false);
    return;
  }
  // Old marks are cleared before the pass, so that marks found later were set by the pass or
  // during it.
  setModelsValid();
  OdGsVectorizerScope vectorizer(*this, true);
  assignThreadSlot(*vectorizer, true);
  VectorizationScope pass(*this, *vectorizer, &OdGsBaseVectorizeView::giveBack);
  ModelPasses passes(*this);
  updateModelViewProps();
  vectorizer->vectorizeView();
  const bool aborted = vectorizer->regenAbort();
  // Building a container's list marks it out of date again; a completed pass leaves it valid,
  // unless changes were notified while it ran: they are kept for the next update.
  const bool changed = passes.changedMeanwhile();
  if (!aborted && !changed)
    setModelsValid();
  // One condition sets or clears both flags, so an aborted or overtaken pass leaves the view
  // invalid and the next update runs in full.
  setViewFlags(kInvalid | kRegenNeeded, aborted || changed);
}

void OdGsBaseVectorizeView::regenerate() {
  // Unlike update, this takes no slot number from the counter and leaves the view's valid flags
  // alone.
  OdGsVectorizerScope vectorizer(*this, false);
  VectorizationScope pass(*this, *vectorizer, &OdGsBaseVectorizeView::giveBack);
  updateModelViewProps();
  vectorizer->regenerateDrawables(true);
}

void OdGsBaseVectorizeView::display() {
  OdGsVectorizerScope vectorizer(*this, true);
  assignThreadSlot(*vectorizer, true);
  VectorizationScope pass(*this, *vectorizer, &OdGsBaseVectorizeView::giveBack);
  vectorizer->deviceHookA();
  vectorizer->displayDrawables(false);
  vectorizer->drawViewportBorder();
}

void OdGsBaseVectorizeView::updateDeviceGeometry() {
  if (OdGsBaseVectorizeDevice* device = baseDevice())
    device->updateGeometry();
}

bool OdGsBaseVectorizeView::eyeExtents(OdGeBoundBlock3d& extents) {
  OdGeExtents3d world;
  if (!worldExtents(world))
    return false;
  extents.set(world.minPoint(), world.maxPoint());
  // As a general block the box turns with the view without growing; setToBox(true) then takes the
  // box round it along the eye axes. A unit square turned by 45 degrees about z ends up about
  // 1.414 wide.
  extents.setToBox(false);
  extents.transformBy(worldToEyeMatrix());
  extents.setToBox(true);
  const OdGeVector3d size = extents.maxPoint() - extents.minPoint();
  // The three sizes are added, so a flat or straight content passes and only one shrunk to a point
  // counts as none.
  return size.x + size.y + size.z > OdGeContext::tol.equalPoint();
}

bool OdGsBaseVectorizeView::worldExtents(OdGeExtents3d& world) {
  OdGsBaseVectorizeDevice* device = baseDevice();
  // Runs before the guard below reads the device's state, so a device made valid here is also kept
  // valid.
  if (device && !device->isValid() && device->supportPartialUpdate())
    updateDeviceGeometry();
  // The device's valid state survives the extents pass.
  DeviceValidityGuard validity(*this);
  OdGsVectorizerScope vectorizer(*this, false);
  {
    // Nothing reaches the device; the flags and the branch come back on every way out.
    const OdUInt32 savedFlags = vectorizer->stateFlags();
    OdGiConveyorOutput& branch = vectorizer->embranchmentBranchOutput();
    struct Restore {
      OdGsBaseVectorizer& vectorizer;
      OdUInt32 flags;
      OdGiConveyorOutput& branch;
      OdGiConveyorGeometry& destination;
      ~Restore() {
        vectorizer.setStateFlags(flags);
        branch.setDestGeometry(destination);
      }
    } restore{*vectorizer, savedFlags, branch, branch.destGeometry()};
    branch.setDestGeometry(odgiEmptyGeometry);
    vectorizer->setStateFlags(savedFlags | OdGsBaseVectorizer::kExtentsPass |
                              OdGsBaseVectorizer::kProcessingModelNode);
    vectorizer->beginVectorization();
    // Declared after the restoring object and so destroyed before it: vectorization ends while the
    // output still leads to the empty geometry and the flags still name the extents pass.
    struct EndScope {
      OdGsBaseVectorizer& vectorizer;
      ~EndScope() { vectorizer.endVectorization(); }
    } end{*vectorizer};
    updateModelViewProps();
    vectorizer->regenerateDrawables(false);
  }
  // The walk returns nothing; the answer is read back from the extents stored on the view.
  world = OdGeExtents3d();
  getViewExtents(world);
  return world.isValidExtents();
}

bool OdGsBaseVectorizeView::cachedWorldExtents(OdDbStub* drawableId, OdGeExtents3d& extents) {
  // With a second drawable on the view, the view's extents would no longer be those of the one
  // asked for.
  if (!drawableId || drawables().length() != 1 || drawables()[0].drawableId != drawableId)
    return false;
  auto* node = static_cast<OdGsNode*>(rootNode(drawables()[0]));
  if (!node || node->nodeType() != OdGsNode::kContainerNodeType)
    return false;
  auto& container = static_cast<OdGsContainerNode&>(*node);
  OdGsBaseModel* model = container.baseModel();
  if (!model || !container.hasFlag(OdGsContainerNode::kListBuilt))
    return false;
  const OdUInt32 id = localViewId(model);
  if (container.needsUpdate(id) || (container.viewportState(id) & kAwareUnbounded))
    return false;
  extents = OdGeExtents3d();
  worldExtents(extents);
  return true;
}

void OdGsBaseVectorizeView::selectImpl(const OdGePoint2d* points, OdInt32 count,
                                       OdGsSelectionReactor* reactor, OdInt32 mode) {
  OdGsBaseVectorizeDevice* device = baseDevice();
  if (!isValid() && device && device->supportPartialUpdate())
    updateDeviceGeometry();
  OdGsBaseVectorizer* vectorizer = getVectorizer(false);
  struct GiveBack {
    OdGsBaseVectorizeView& view;
    OdGsBaseVectorizer* vectorizer;
    ~GiveBack() { view.releaseVectorizer(vectorizer); }
  } giveBack{*this, vectorizer};
  vectorizer->selectByArea(points, count, reactor, mode);
}
