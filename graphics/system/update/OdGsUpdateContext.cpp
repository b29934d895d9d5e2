#include "graphics/system/update/OdGsUpdateContext.h"

#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsAwareFlags.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "runtime/objects/OdError.h"
#include "spatialindex/OdSiShapes.h"

// --- Update states ------------------------------------------------------------------------------

OdGsUpdateState::OdGsUpdateState(OdGsSharedUpdateData& sharedData, OdGsUpdateState* parent)
    : m_pSharedData(&sharedData), m_parent(parent) {
  if (parent) {
    m_depth = parent->m_depth + 1;
    m_flags |= parent->m_flags & kNoSharedRefs;
    m_pTraits = parent->m_pTraits;
  }
}

OdGsUpdateState::~OdGsUpdateState() = default;

void OdGsUpdateState::releaseReference() noexcept {
  if (m_refCount.fetch_sub(1) == 1) {
    complete();
    delete this;
  }
}

void OdGsUpdateState::addCompletion(CompletionFn function, void* argument) {
  const OdMutexAutoLock<OdMutexAux> lock(m_completionLock);
  m_completion.append(Completion{argument, function});
}

void OdGsUpdateState::complete() noexcept {
  for (OdUInt32 i = m_completion.length(); i-- > 0;)
    m_completion[i].function(m_completion[i].argument, *this);
  m_completion.clear();
}

void OdGsUpdateState::recordTraits(OdGsBaseVectorizer& vectorizer) {
  if (vectorizer.traitsChanged() || !m_parent) {
    m_ownTraits = std::make_unique<OdGiSubEntityTraitsValues>(vectorizer.effectiveTraits());
    m_pTraits = m_ownTraits.get();
    m_flags |= kOwnsTraits;
  } else {
    m_pTraits = m_parent->m_pTraits;
  }
  vectorizer.clearTraitsChanged();
}

void OdGsUpdateState::mergeFrom(OdGsUpdateContext& context) {
  const OdMutexAutoLock<OdMutexAux> lock(m_lock);
  m_awareFlags |= context.m_awareFlags;
  if (context.m_extents.isValidExtents())
    m_extents.addExt(context.m_extents);
  if (context.m_maxLineweightIndex > m_maxLineweightIndex)
    m_maxLineweightIndex = context.m_maxLineweightIndex;
  context.m_awareFlags = 0;
  context.m_extents = OdGeExtents3d();
  context.m_maxLineweightIndex = 0;
}

OdGsRootState::OdGsRootState(OdGsSharedUpdateData& sharedData, OdGsNode* root)
    : OdGsUpdateState(sharedData, nullptr) {
  if (root && root->hasFlag(OdGsContainerNode::kContainerNode))
    setSpatialIndex(static_cast<OdGsContainerNode*>(root)->spatialIndex());
}

void OdGsRootState::recordTraits(OdGsBaseVectorizer& vectorizer) {
  vectorizer.getModelToWorldTransform(m_modelToWorld);
  OdGsUpdateState::recordTraits(vectorizer);
}

// --- Shared update data -------------------------------------------------------------------------

OdGsSharedUpdateData::OdGsSharedUpdateData(OdGsNode& root, OdGsViewImpl& view)
    : m_pViewList(&m_ownViewList), m_pView(&view), m_pRoot(&root) {
  m_rootState = OdSmartPtr<OdGsRootState>(new OdGsRootState(*this, &root), kOdRxObjAttach);
  OdGsBaseModel* model = root.baseModel();
  if (root.hasFlag(OdGsContainerNode::kContainerNode)) {
    auto& container = static_cast<OdGsContainerNode&>(root);
    m_pViewList = &container.viewList();
    if (!container.heldViewState().records.isEmpty())
      m_pHeldViewState = &container.heldViewState();
    m_pRootBlockId = container.drawableId();
  } else if (model) {
    const auto& views = model->views();
    for (OdUInt32 i = views.length(); i-- > 0;)
      m_ownViewList.addRef(views[i].view->localViewId(model));
  }
  for (OdUInt32 i = m_pViewList->length(); i-- > 0;) {
    if (m_pViewList->count(i) != 0) {
      m_nMaxViewportId = OdInt32(i);
      break;
    }
  }
}

OdGsSharedUpdateData::~OdGsSharedUpdateData() = default;

void OdGsSharedUpdateData::checkViewIsLast() {
  m_viewIsLast = OdInt32(m_pView->localViewId(model())) == m_nMaxViewportId;
}

// --- Update context -----------------------------------------------------------------------------

OdGsUpdateContext::OdGsUpdateContext(OdGsBaseVectorizer& vectorizer,
                                     OdGsSharedUpdateData& sharedData)
    : m_pVectorizer(&vectorizer), m_pSharedData(&sharedData) {
  constexpr OdUInt32 kBoth =
      OdGsBaseVectorizeDevice::kModelFlag3 | OdGsBaseVectorizeDevice::kModelFlag4;
  const OdGsBaseVectorizeDevice* device = sharedData.view().baseDevice();
  if (device && (device->flags() & kBoth) == kBoth)
    m_flags |= kHighlightWhole;
  sharedData.setStContext(this);
  sharedData.rootState().recordTraits(vectorizer);
  setCurrentState(&sharedData.rootState());
  // Only threads that replay another's state need the transforms recorded.
  vectorizer.setTransformRecording(odThreadsCounter().load() >= 2);
  OdGsBaseModel* model = sharedData.model();
  OdDbStub* section = model && sharedData.rootBlockId()
                          ? model->support().cachedLiveSection(sharedData.rootBlockId())
                          : nullptr;
  const OdGiDrawablePtr sectionObject = section ? model->open(section) : OdGiDrawablePtr();
  vectorizer.setSectionGeometry(sectionObject.get(), sharedData.viewList().nonZeroCount() > 1);
}

OdGsUpdateContext::~OdGsUpdateContext() {
  m_pVectorizer->setSectionGeometry(nullptr, false);
  m_pVectorizer->setTransformRecording(false);
  setCurrentState(nullptr);
  if (m_pSharedData->stContext() == this)
    m_pSharedData->setStContext(nullptr);
}

void OdGsUpdateContext::setCurrentState(OdGsUpdateState* state) {
  if (state == m_currentState.get())
    return;
  if (!m_currentState.isNull())
    mergeIntoState(*m_currentState);
  m_currentState = state;
  if (state)
    m_flags = (m_flags & ~OdUInt32(kInheritFlag)) |
              ((state->flags() & OdGsUpdateState::kInherit) ? kInheritFlag : 0);
}

void OdGsUpdateContext::mergeIntoState(OdGsUpdateState& state) {
  state.mergeFrom(*this);
}

void OdGsUpdateContext::addExtents(const OdGeExtents3d& extents) {
  if (extents.isValidExtents())
    m_extents.addExt(extents);
}

void OdGsUpdateContext::raiseLineweightIndex(OdInt32 index) noexcept {
  if (index > m_maxLineweightIndex)
    m_maxLineweightIndex = index;
}

OdGsDisplayContext::OdGsDisplayContext(OdGsBaseVectorizer& owner) : vectorizer(owner) {
  constexpr OdUInt32 kBoth =
      OdGsBaseVectorizeDevice::kModelFlag3 | OdGsBaseVectorizeDevice::kModelFlag4;
  const OdGsBaseVectorizeDevice* device = owner.view().baseDevice();
  highlightWhole = device && (device->flags() & kBoth) == kBoth;
}

// --- Node update and display --------------------------------------------------------------------

namespace {

// The node's results for the viewport merged into the context; unbounded extents stay out of a
// merge for a parent.
void mergeIntoContext(OdGsUpdateContext& context, OdGsNode& node, OdUInt32 viewportId,
                      bool forParent) {
  auto* entity = dynamic_cast<OdGsEntityNode*>(&node);
  if (!entity)
    return;
  const OdUInt32 aware = entity->awareFlags(viewportId);
  context.addAwareFlags(aware);
  OdGeExtents3d extents;
  if (entity->viewExtents(nullptr, extents) &&
      (entity->isReference() || !forParent || !(aware & kAwareUnbounded)))
    context.addExtents(extents);
  context.raiseLineweightIndex(entity->lineweightIndex());
}

} // namespace

bool odgsUpdateNode(OdGsUpdateContext& context, OdGsNode& node, OdGsContainerNode* parent,
                    OdSiSpatialIndex* spatialIndex) {
  OdGsBaseVectorizer& vectorizer = context.vectorizer();
  if (parent)
    vectorizer.subEntityTraits().setSelectionMarker(-1);
  try {
    node.update(context, parent, spatialIndex);
    mergeIntoContext(context, node, context.view().localViewId(node.baseModel()),
                     parent != nullptr);
  } catch (const OdError& error) {
    if (!parent)
      throw;
    vectorizer.deviceHookB(node.drawableId(), error);
  } catch (...) {
    if (!parent)
      throw;
  }
  if (vectorizer.regenAbort()) {
    context.addAwareFlags(vectorizer.awareFlags());
    return false;
  }
  if (parent)
    if (auto* entity = dynamic_cast<OdGsEntityNode*>(&node))
      entity->workTag().store(OdGsEntityNode::kIdleWorkTag);
  return true;
}

void odgsDisplayNode(OdGsDisplayContext& context, bool highlightWhole, OdGsNode& node) {
  if (!highlightWhole || node.hasFlag(OdGsNode::kHighlighted)) {
    node.display(context);
    return;
  }
  node.highlight(true, true);
  try {
    node.display(context);
  } catch (...) {
    // The highlight goes; the error goes with it.
  }
  node.highlight(false, true);
}

void odgsDisplayEntity(OdGsDisplayContext& context, OdGsContainerNode& container,
                       OdGsEntityNode& node) {
  OdGsBaseVectorizer& vectorizer = context.vectorizer;
  const bool whole = container.hasFlag(OdGsNode::kHighlightedWhole) &&
                     (vectorizer.stateFlags() & OdGsBaseVectorizer::kHighlighted);
  const OdGsBaseModel* model = node.baseModel();
  if (!model || !model->longTransactionActive() || node.hasFlag(OdGsEntityNode::kInWorkSet)) {
    odgsDisplayNode(context, whole, node);
    return;
  }
  struct Restore {
    OdGsBaseVectorizer& vectorizer;
    OdUInt32 saved;
    ~Restore() { vectorizer.setStateFlags(saved); }
  } restore{vectorizer, vectorizer.stateFlags()};
  vectorizer.setStateFlags(restore.saved | OdGsBaseVectorizer::kOutsideWorkSet);
  odgsDisplayNode(context, whole, node);
}

void SpIndxQueryResult::visit(OdSiEntity* entity, bool completelyInside) {
  auto* node = static_cast<OdGsEntityNode*>(entity);
  if (!(node->workTag().load() & m_visibilityBit))
    return;
  if (!completelyInside && node->hasFlag(OdGsEntityNode::kExtentsValid) &&
      !node->hasFlag(OdGsEntityNode::kUnboundedExtents)) {
    OdGeExtents3d extents;
    if (node->extents(extents) && !m_shape.intersects(extents, false, m_tolerance))
      return;
  }
  node->workTag().fetch_and(~m_visibilityBit);
}

const OdSiShape& transformedQueryShape(const OdSiShape& shape, std::unique_ptr<OdSiShape>& holder,
                                       const OdGeMatrix3d& matrix) {
  if (&shape == &OdSi::NoSpace::instance() || &shape == &OdSi::OverallSpace::instance())
    return shape;
  holder.reset(shape.clone());
  if (!holder) // a shape that cannot be copied queries everything rather than miss entities
    return OdSi::OverallSpace::instance();
  holder->transformBy(matrix);
  return *holder;
}
