/*
 * Keeps the cached nodes of drawables in step with the drawables and with the views that show
 * them. Change notifications find a drawable's node, ask the views to redraw its region and
 * invalidate the node or its container, while changed layers wait in a queue until they are
 * applied or flushed. Each view has a local id that indexes its properties record, and comparing
 * records tells which recordings a view change affects. Nodes hang in one linked list per type,
 * guarded by a lock when linked or unlinked. Invalidations that would destroy data used by a
 * running pass are deferred until applyDeferredInvalidation runs outside a pass.
 */
#include "graphics/system/model/OdGsBaseModel.h"

#include "graphics/system/model/OdGiLayerTraitsTakerView.h"

#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/model/OdGsCheckDrawableTraits.h"
#include "graphics/system/model/OdGsIndirectEntityAccessorStubImpl.h"
#include "graphics/system/model/OdGsPathNodeFromCache.h"
#include "graphics/system/model/OdGsStubQueries.h"
#include "graphics/system/nodes/OdGsAwareFlags.h"
#include "graphics/system/nodes/OdGsBlockNode.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/nodes/OdGsLightNode.h"
#include "graphics/system/properties/OdGsProperties.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/visualstyle/OdGiVisualStyle.h"
#include "runtime/objects/OdError.h"

#include <limits>
#include <new>
#include <vector>

OdGsBaseModel::OdGsBaseModel()
    : m_pAccessor(&OdGsIndirectEntityAccessorStubImpl::instance()), m_support(this),
      m_localIds(odgsCreateModelLocalIds()), m_materialCache(OdGsMaterialCache::create(this)) {}

// Nodes go first, while the material cache still exists, and the cache is cleared afterwards.
OdGsBaseModel::~OdGsBaseModel() {
  deleteAllNodes();
  m_materialCache->clear();
}

void OdGsBaseModel::setOpenDrawableFn(OpenDrawableFn openDrawable) {
  m_openDrawableFn = openDrawable;
}

// Gives an empty pointer for a null id or while no open function is set, so callers test the
// result before use. The notification overloads that take a parent id rely on this: an id that
// cannot be opened becomes a null parent.
OdGiDrawablePtr OdGsBaseModel::open(OdDbStub* id) const {
  if (!m_openDrawableFn || !id)
    return OdGiDrawablePtr();
  return m_openDrawableFn(id);
}

// A null accessor puts the stub back rather than leaving the member empty, because the other
// methods call it without a check.
void OdGsBaseModel::setEntityAccessor(OdGiIndirectEntityAccessor* accessor) {
  m_pAccessor = accessor ? accessor : &OdGsIndirectEntityAccessorStubImpl::instance();
}

// --- Views and local ids ----------------------------------------------------------------------

void OdGsBaseModel::assignLocalViewId(OdGsViewImpl* view, OdGsViewImpl* shareWith) {
  // The view takes over the id of shareWith only when that view has one and this view has none
  // yet; an id already given is never replaced. If shareWith has no id, the view gets one of its
  // own below.
  if (shareWith) {
    const OdInt32 shared = m_localIds->viewId(shareWith);
    if (shared >= 0) {
      if (m_localIds->viewId(view) < 0)
        m_localIds->setViewId(view, OdUInt32(shared));
      return;
    }
  }
  localViewId(view);
}

// A negative lookup result means no id yet, and then one is made. Asking for the id can therefore
// change the model's id table.
OdUInt32 OdGsBaseModel::localViewId(OdGsViewImpl* view) {
  const OdInt32 id = m_localIds->viewId(view);
  return id >= 0 ? OdUInt32(id) : m_localIds->newViewId(view);
}

OdUInt32 OdGsBaseModel::localViewIdCount() const {
  return m_localIds->maxViewId();
}

// Views and their modules are counted, so a view added twice must be removed twice before it
// leaves the list. Two views on one module give that module a count of 2.
void OdGsBaseModel::addView(OdGsViewImpl* view) {
  const auto countIn = [](auto& refs, auto key, auto make) {
    for (auto& ref : refs) {
      if (make(ref) == key) {
        ++ref.count;
        return;
      }
    }
    refs.append({key, 1});
  };
  countIn(m_views, view, [](const ViewRef& ref) { return ref.view; });
  countIn(m_modules, static_cast<const void*>(view->module()),
          [](const ModuleRef& ref) { return ref.module; });
  assignLocalViewId(view, nullptr);
  // A view's drawable filter is adopted as the entity accessor only while the stub is in place, so
  // an accessor set explicitly, or adopted from an earlier view, is kept.
  if (OdGsIndirectEntityAccessorStubImpl::isAccessorStub(m_pAccessor.get())) {
    auto* accessor = dynamic_cast<OdGiIndirectEntityAccessor*>(view->drawableFilter());
    if (accessor && accessor != m_pAccessor.get())
      m_pAccessor = accessor;
  }
}

// Lowers the counts that addView raised and drops an entry at zero. The view must still report the
// module it was added with, or that module's count is not lowered. The local id is not given back
// here.
void OdGsBaseModel::removeView(OdGsViewImpl* view) {
  for (OdUInt32 i = 0; i < m_views.length(); ++i) {
    if (m_views[i].view == view) {
      if (--m_views[i].count == 0)
        m_views.removeAt(i);
      break;
    }
  }
  const void* module = view->module();
  for (OdUInt32 i = 0; i < m_modules.length(); ++i) {
    if (m_modules[i].module == module) {
      if (--m_modules[i].count == 0)
        m_modules.removeAt(i);
      break;
    }
  }
}

// --- View-properties records ------------------------------------------------------------------

void OdGsBaseModel::ViewPropsRecord::set(const OdGsViewImpl& view) {
  // Takes a snapshot of the view; the changes member is left for updateViewProps to fill in.
  viewId = OdInt32(view.viewId());
  regenKind = view.regenerationKind();
  renderMode = view.mode();
  worldToEye = view.worldToEyeMatrix();
  position = view.position();
  target = view.target();
  upVector = view.upVector();
  eyeVector = view.eyeVector();
  // The field is a rectangle around the target in eye coordinates. With the target at (2, 1)
  // there, a width of 10 and a height of 6, the corners are (-3, -2) and (7, 4).
  const OdGePoint3d eyeTarget = worldToEye * target;
  const OdGeVector2d half(view.fieldWidth() * 0.5, view.fieldHeight() * 0.5);
  fieldLowerLeft = OdGePoint2d(eyeTarget.x, eyeTarget.y) - half;
  fieldUpperRight = OdGePoint2d(eyeTarget.x, eyeTarget.y) + half;
  // Deviations are sampled at the world origin in a parallel view. In perspective they depend on
  // the distance from the eye, so the eye-space origin, carried into world coordinates, is used
  // instead.
  OdGePoint3d sample = OdGePoint3d::kOrigin;
  if (view.isPerspective())
    sample = view.eyeToWorldMatrix() * sample;
  for (OdInt32 kind = 0; kind < 5; ++kind)
    deviations[kind] = view.deviation(kind, sample, true);
  // A plane that is off is stored as the largest double, so two unclipped views compare equal
  // whatever distances they hold, and switching a plane on or off shows up as a change.
  frontClip = view.isFrontClipped() ? view.frontClip() : std::numeric_limits<double>::max();
  backClip = view.isBackClipped() ? view.backClip() : std::numeric_limits<double>::max();
  frozenLayers = view.frozenLayers();
  linetypeScaleMultiplier = view.linetypeScaleMultiplier();
  module = view.module();
}

OdUInt32 OdGsBaseModel::ViewPropsRecord::compare(const ViewPropsRecord& a,
                                                 const ViewPropsRecord& b) {
  // With an invalid record on either side there is nothing to compare, so everything counts as
  // changed.
  if (!a.isValid() || !b.isValid())
    return kAwareEverything;
  OdUInt32 bits = 0;
  const auto mark = [&bits](bool differs, OdUInt32 bit) {
    if (differs)
      bits |= bit;
  };
  mark(a.viewId != b.viewId, kAwareViewport);
  mark(a.regenKind != b.regenKind, kAwareRegenType);
  mark(a.renderMode != b.renderMode, kAwareRenderMode);
  mark(a.worldToEye != b.worldToEye, kAwareWorldToEye);
  mark(!a.position.isEqualTo(b.position), kAwareCameraLocation);
  mark(!a.target.isEqualTo(b.target), kAwareCameraTarget);
  mark(!a.upVector.isEqualTo(b.upVector), kAwareCameraUpVector);
  mark(!a.eyeVector.isEqualTo(b.eyeVector), kAwareViewDirection);
  mark(!a.fieldLowerLeft.isEqualTo(b.fieldLowerLeft) ||
           !a.fieldUpperRight.isEqualTo(b.fieldUpperRight),
       kAwareViewportCorners);
  mark(a.deviations[0] != b.deviations[0], kAwareDeviation0);
  mark(a.frontClip != b.frontClip || a.backClip != b.backClip, kAwareClipPlanes);
  // The comparison goes by position: the same layers in another order count as a change. Unequal
  // lengths stop the loop before it reads an element.
  bool sameLayers = a.frozenLayers.length() == b.frozenLayers.length();
  for (OdUInt32 i = 0; sameLayers && i < a.frozenLayers.length(); ++i)
    sameLayers = a.frozenLayers[i] == b.frozenLayers[i];
  mark(!sameLayers, kAwareFrozenLayers);
  mark(a.linetypeScaleMultiplier != b.linetypeScaleMultiplier, kAwareLinetypeScale);
  mark(a.module != b.module, kAwareViewModule);
  return bits;
}

// Brings the view's record up to date and tells the block nodes what changed. A first record
// reports everything as changed and returns early, without notifying the block nodes.
void OdGsBaseModel::updateViewProps(OdGsViewImpl* view) {
  const OdUInt32 id = localViewId(view);
  if (m_viewProps.length() <= id)
    m_viewProps.resize(id + 1);
  ViewPropsRecord& stored = m_viewProps[id];
  if (!stored.isValid()) {
    stored.set(*view);
    stored.changes = kAwareEverything;
    return;
  }
  ViewPropsRecord fresh;
  fresh.set(*view);
  OdUInt32 changes = ViewPropsRecord::compare(fresh, stored);
  // The record keeps the field's corners in eye coordinates: a new world-to-eye transform moves
  // the field in the world all the same.
  if (changes & kAwareWorldToEye)
    changes |= kAwareViewportCorners;
  fresh.changes = changes;
  // A camera change that moves the field (a pan or zoom) reaches the recordings aware of the
  // field (rays and construction lines drawn to its corners), as a change of regeneration type
  // or render mode reaches every recording aware of it.
  if (changes & (kAwareRegenType | kAwareRenderMode | kAwareViewportCorners | kAwareWorldToEye))
    stored = fresh;
  else
    stored.changes = 0;
  if (stored.changes != 0)
    for (OdGsNode* node = m_nodes[OdGsNode::kBlockNodeType]; node; node = node->nextNode())
      static_cast<OdGsBlockNode*>(node)->invalidateSharedForViewport(id, stored.changes);
}

bool OdGsBaseModel::isViewPropsValid(OdUInt32 localId) const {
  return localId < m_viewProps.length() && m_viewProps[localId].isValid();
}

// Throws for an id beyond the records, unlike isViewPropsValid and isViewMarkedInvalid, which
// accept any id.
const OdGsBaseModel::ViewPropsRecord& OdGsBaseModel::viewProps(OdUInt32 localId) const {
  if (localId >= m_viewProps.length())
    throw OdError(eInvalidIndex);
  return m_viewProps[localId];
}

OdUInt32 OdGsBaseModel::viewChanges(OdUInt32 localId) const {
  return viewProps(localId).changes;
}

// A view without a record counts as marked, so it is treated as out of date until updateViewProps
// has made one. The mark itself is put on every record by onLayerModified.
bool OdGsBaseModel::isViewMarkedInvalid(OdUInt32 localId) const {
  return localId >= m_viewProps.length() ||
         (m_viewProps[localId].changes & ViewPropsRecord::kInvalidMark) != 0;
}

void OdGsBaseModel::clearViewInvalidMark(OdUInt32 localId) {
  if (localId < m_viewProps.length())
    m_viewProps[localId].changes &= ~ViewPropsRecord::kInvalidMark;
}

void OdGsBaseModel::invalidateForView(OdGsViewImpl* view, OdUInt32 mask) {
  // Block nodes are invalidated by the state key their shared contents are kept under, not by view
  // alone. A view without a key leaves them untouched.
  if (m_nodes[OdGsNode::kBlockNodeType])
    if (OdDbStub* key = viewKey(*view))
      for (OdGsNode* node = m_nodes[OdGsNode::kBlockNodeType]; node; node = node->nextNode())
        static_cast<OdGsBlockNode*>(node)->invalidateSharedForState(*view, mask, key);
  for (int type = 0; type < OdGsNode::kNodeTypeCount; ++type) {
    if (type == OdGsNode::kBlockNodeType)
      continue;
    for (OdGsNode* node = m_nodes[type]; node; node = node->nextNode())
      node->invalidate(nullptr, view, mask);
  }
  // Only a full invalidation also drops the view's record. A partial mask keeps it, so the next
  // update can still compare against it.
  if (mask != kAwareEverything)
    return;
  const OdUInt32 id = localViewId(view);
  // Removing a record from the middle would shift the others away from their local ids. With
  // records 0 to 3, the one at 3 is removed, while the one at 1 stays in place and only has its
  // regeneration kind zeroed.
  if (id + 1 == m_viewProps.length())
    m_viewProps.removeAt(id);
  else if (id < m_viewProps.length())
    m_viewProps[id].regenKind = 0;
}

// --- Notifications ------------------------------------------------------------------------------

void OdGsBaseModel::onAdded(OdGiDrawable* added, OdDbStub* parentId) {
  // The smart pointer keeps the parent open for the whole call. If the id does not open, the other
  // overload handles the drawable as one without a parent.
  const OdGiDrawablePtr parent = open(parentId);
  onAdded(added, parent.get());
}

namespace {

// The container of the block a long transaction edits, when the drawable is one with data.
OdGsContainerNode* longTransactionContainer(const OdGsBaseModel& model,
                                            const OdGiDrawable* drawable) {
  OdGiIndirectEntityAccessor* accessor = model.entityAccessor();
  if (!accessor->isKind(drawable, OdGiIndirectEntityAccessor::kLongTransaction))
    return nullptr;
  const OdGiIndirectEntityDataBasePtr data =
      accessor->kindData(drawable, OdGiIndirectEntityAccessor::kLongTransaction);
  const auto* transaction = dynamic_cast<OdGiIndirectEntityDataForLongTransaction*>(data.get());
  // Data of another type ends the search, as does a block that cannot be opened. The block's node
  // must also be a container of this model, because a drawable can carry the node of a different
  // one.
  if (!transaction)
    return nullptr;
  const OdGiDrawablePtr block = model.open(transaction->block());
  auto* container = block.isNull() ? nullptr : dynamic_cast<OdGsContainerNode*>(block->gsNode());
  return container && container->baseModel() == &model ? container : nullptr;
}

} // namespace

// With a parent, the new drawable joins the parent's container; without one, only a long
// transaction has an effect. A null drawable is ignored and not counted as a change.
void OdGsBaseModel::onAdded(OdGiDrawable* added, OdGiDrawable* parent) {
  if (!added)
    return;
  countChange();
  if (!parent) {
    // Only a long transaction counts: its block is edited in place.
    if (!m_pAccessor->isKind(added, OdGiIndirectEntityAccessor::kLongTransaction) ||
        m_pAccessor->kindData(added, OdGiIndirectEntityAccessor::kLongTransaction).isNull())
      return;
    if (OdGsContainerNode* container = longTransactionContainer(*this, added))
      container->setFlags(OdGsContainerNode::kLongTransactionBlock);
    m_longTransactionActive = true;
    return;
  }
  // Done before the container checks, because references to the block must redraw even when this
  // model has no container node for it.
  invalidateBlockReferences(parent);
  auto* container = dynamic_cast<OdGsContainerNode*>(parent->gsNode());
  if (!container || container->baseModel() != this)
    return;
  // A built list takes the entity at once, and the flag passed along is true only for insertion
  // mode 1.
  if (container->hasFlag(OdGsContainerNode::kListBuilt))
    container->addEntity(added, m_nInsertionMode == 1);
  else // picks the drawable up at its next update, which the views showing it must run
    container->setFlags(OdGsNode::kInvalid);
}

void OdGsBaseModel::onModified(OdGiDrawable* modified, OdDbStub* parentId) {
  const OdGiDrawablePtr parent = open(parentId);
  onModified(modified, parent.get());
}

// Works from the outside in: references to the parent block first, then the drawable's region in
// the views, then its own node. Drawables without a node in this model go to onModifiedUncached,
// and layers are only queued, since their effect is worked out later by applyChangedLayers.
void OdGsBaseModel::onModified(OdGiDrawable* modified, OdGiDrawable* parent) {
  if (!modified)
    return;
  countChange();
  // The references of the block draw the entity again (their contents may hold its node).
  invalidateBlockReferences(parent);
  OdGsNode* node = dynamic_cast<OdGsNode*>(modified->gsNode());
  if (!node || node->baseModel() != this) {
    onModifiedUncached(modified, parent);
    return;
  }
  m_support.onModification(node, modified, parent);
  if (auto* layer = dynamic_cast<OdGsLayerNode*>(node)) {
    onLayerModified(layer);
    return;
  }
  OdGsContainerNode* container =
      parent ? dynamic_cast<OdGsContainerNode*>(parent->gsNode()) : nullptr;
  // Comes before the node is invalidated, because it needs the extents from the last drawing to
  // find the area to redraw.
  invalidateDrawableRegion(modified, parent, container != nullptr);
  // The drawable is asked for its attribute bits alone, with no traits receiver. An entity whose
  // node carries the flag but which no longer reports the matching bit puts its container out of
  // date too. A container already invalid needs no second mark.
  if (container && !container->isInvalid() && dynamic_cast<OdGsEntityNode*>(node) &&
      node->hasFlag(0x4000) && !(modified->setAttributes(nullptr) & 0x10))
    container->setFlags(OdGsNode::kInvalid);
  OdUInt32 mask = 0;
  // Container nodes skip this step and are invalidated with an empty mask. A block node gets the
  // mask that makes its references redraw, unless its data sets blockFlagA, in which case the node
  // itself is left as it is. Other nodes are first checked for a change of kind.
  if (!node->hasFlag(OdGsContainerNode::kContainerNode)) {
    if (node->nodeType() == OdGsNode::kBlockNodeType) {
      const OdGiIndirectEntityDataBasePtr data =
          m_pAccessor->kindData(modified, OdGiIndirectEntityAccessor::kBlock);
      if (auto* block = dynamic_cast<OdGiIndirectEntityDataForBlock*>(data.get())) {
        if (block->blockFlagA())
          return;
        mask = OdGsBlockNode::kRedrawReferences;
      }
    } else if (nodeKindChanged(modified, node)) {
      // Treated as erased and added again: the next update makes the node of the new kind.
      onErased(modified, parent);
      onAdded(modified, parent);
      return;
    }
  }
  node->invalidate(container, nullptr, mask);
}

// Handles drawables that affect the picture without a node of their own here. A sort-order change
// invalidates the block it belongs to, a long transaction updates work-set flags, and the rest
// goes to the support object with a null node.
void OdGsBaseModel::onModifiedUncached(OdGiDrawable* modified, OdGiDrawable* parent) {
  using Accessor = OdGiIndirectEntityAccessor;
  if (m_pAccessor->isKind(modified, Accessor::kSortents)) {
    const OdGiIndirectEntityDataBasePtr data = m_pAccessor->kindData(modified, Accessor::kSortents);
    if (auto* sortents = dynamic_cast<OdGiIndirectEntityDataForSortents*>(data.get())) {
      const OdGiDrawablePtr block = open(sortents->owner());
      if (auto* node = block.isNull() ? nullptr : dynamic_cast<OdGsNode*>(block->gsNode())) {
        node->setFlags(OdGsNode::kInvalid);
        node->invalidate(nullptr, nullptr, 0);
      }
    }
    return;
  }
  if (m_pAccessor->isKind(modified, Accessor::kLongTransaction)) {
    const OdGiIndirectEntityDataBasePtr data =
        m_pAccessor->kindData(modified, Accessor::kLongTransaction);
    auto* transaction = dynamic_cast<OdGiIndirectEntityDataForLongTransaction*>(data.get());
    OdGsContainerNode* container = longTransactionContainer(*this, modified);
    if (!transaction || !container)
      return;
    const OdGiDrawablePtr block = container->underlyingDrawable();
    // Two passes bring the flags in line with the current work set and redraw only what changed.
    // If the set was A and B and is now B and C, this pass clears A, the next one flags C, and B
    // is touched by neither.
    for (OdGsEntityNode* entity = container->firstEntity(); entity; entity = entity->nextEntity()) {
      if (!entity->hasFlag(OdGsEntityNode::kInWorkSet) ||
          transaction->holds(modified, entity->drawableId()))
        continue;
      entity->setFlags(OdGsEntityNode::kInWorkSet, false);
      if (const OdGiDrawablePtr drawable = entity->underlyingDrawable(); !drawable.isNull())
        invalidateDrawableRegion(drawable.get(), block.get(), false);
    }
    for (transaction->startWorkSet(); !transaction->workSetDone(); transaction->stepWorkSet()) {
      const OdGiDrawablePtr object = open(transaction->workSetId());
      auto* node = object.isNull() ? nullptr : dynamic_cast<OdGsNode*>(object->gsNode());
      // Objects without a node have nothing to flag, and those already flagged were in the set
      // before.
      if (!node || node->hasFlag(OdGsEntityNode::kInWorkSet))
        continue;
      node->setFlags(OdGsEntityNode::kInWorkSet);
      invalidateDrawableRegion(object.get(), block.get(), false);
    }
    return;
  }
  m_support.onModification(nullptr, modified, parent);
}

// Tells whether the drawable now needs another class of node than the one it has. It passes a
// checker to setAttributes that notes which traits classes the drawable asks for: a layer or
// material node is wrong once its own class is no longer asked for.
bool OdGsBaseModel::nodeKindChanged(const OdGiDrawable* drawable, const OdGsNode* node) const {
  const OdRxClass* const layerAndMaterial[] = {OdGiLayerTraits::classDescriptor(),
                                               OdGiMaterialTraits::classDescriptor()};
  switch (node->nodeType()) {
  case OdGsNode::kLayerNodeType: {
    OdGsCheckDrawableTraits<OdGiDrawableTraits> checker(layerAndMaterial, 1);
    drawable->setAttributes(&checker);
    return checker.askedBits() == 0;
  }
  case OdGsNode::kMaterialNodeType: {
    OdGsCheckDrawableTraits<OdGiDrawableTraits> checker(layerAndMaterial + 1, 1);
    drawable->setAttributes(&checker);
    return checker.askedBits() == 0;
  }
  case OdGsNode::kEntityNodeType: {
    OdGsCheckDrawableTraits<OdGiDrawableTraits> checker(layerAndMaterial, 2);
    drawable->setAttributes(&checker);
    // An entity node is wrong as soon as the drawable asks for layer or material traits. It is
    // also wrong when the drawable's light status differs from the node's; types 1, 2, 3 and 10
    // are the ones newNode makes light nodes for.
    if (checker.askedBits() != 0)
      return true;
    const auto* entity = dynamic_cast<const OdGsEntityNode*>(node);
    if (!entity)
      return false;
    const OdInt32 type = drawable->drawableType();
    const bool light = type == 1 || type == 2 || type == 3 || type == 10;
    if (light != entity->isLight())
      return true;
    // Whether the drawable is a block reference matters only if the first view's device has the
    // flag set. With no view or no device, the difference is ignored.
    const OdGsBaseVectorizeDevice* device = firstViewDevice();
    return device && (device->flags() & OdGsBaseVectorizeDevice::kModelFlag6) &&
           m_pAccessor->isBlockReference(drawable) != entity->isReference();
  }
  default:
    return false;
  }
}

void OdGsBaseModel::onErased(OdGiDrawable* erased, OdDbStub* parentId) {
  const OdGiDrawablePtr parent = open(parentId);
  onErased(erased, parent.get());
}

void OdGsBaseModel::onErased(OdGiDrawable* erased, OdGiDrawable* parent) {
  if (!erased)
    return;
  countChange();
  // The references of the block let go of their contents first: a node of the entity in them
  // goes with them (the drawable's node is then another one, or none). The erased drawable no
  // longer opens by its id, so the nodes that go clear its link through it meanwhile.
  {
    // Puts the previous value back when the block ends, also when an exception leaves it, so a
    // nested erase does not lose the outer one's drawable.
    struct Erasing {
      OdGiDrawable*& slot;
      OdGiDrawable* previous;
      ~Erasing() { slot = previous; }
    } erasing{m_pErasing, m_pErasing};
    m_pErasing = erased;
    invalidateBlockReferences(parent);
  }
  OdGsNode* node = dynamic_cast<OdGsNode*>(erased->gsNode());
  if (!node) {
    // A long transaction ends: its block's entities leave the work set.
    if (!m_pAccessor->isKind(erased, OdGiIndirectEntityAccessor::kLongTransaction) ||
        m_pAccessor->kindData(erased, OdGiIndirectEntityAccessor::kLongTransaction).isNull())
      return;
    OdGsContainerNode* container = longTransactionContainer(*this, erased);
    if (container && container->hasFlag(OdGsContainerNode::kLongTransactionBlock)) {
      for (OdGsEntityNode* entity = container->firstEntity(); entity; entity = entity->nextEntity())
        entity->setFlags(OdGsEntityNode::kInWorkSet, false);
      container->setFlags(OdGsContainerNode::kLongTransactionBlock, false);
    }
    m_longTransactionActive = false;
    return;
  }
  if (node->baseModel() != this)
    return;
  // Removal by drawable id is tried first, and only if that removes nothing is the node itself
  // taken out of the cache.
  if (auto* material = dynamic_cast<OdGsMaterialNode*>(node)) {
    if (!m_materialCache->removeMaterial(material->drawableId()))
      m_materialCache->remove(material);
  }
  if (auto* layer = dynamic_cast<OdGsLayerNode*>(node)) {
    // The queue links layer nodes by plain pointers, so a node deleted while still queued would
    // leave a dangling link for the next applyChangedLayers.
    unqueueChangedLayer(layer);
    // Portions name their layer node without holding it: recordings on it go with it.
    for (OdGsNode* each = m_nodes[OdGsNode::kEntityNodeType]; each; each = each->nextNode())
      if (auto* entity = dynamic_cast<OdGsEntityNode*>(each))
        entity->dropRecordingsOnLayer(layer);
  }
  // A listed entity leaves its container; one flagged for removal goes at the container's next
  // update.
  bool keep = false;
  // The container may not be able to drop the entity at once; it then leaves the pending-removal
  // flag set, and the node must survive this call. A container whose list is not built or is empty
  // is not asked.
  auto* entity = dynamic_cast<OdGsEntityNode*>(node);
  if (entity && entity->hasFlag(OdGsEntityNode::kInContainerList)) {
    auto* container = parent ? dynamic_cast<OdGsContainerNode*>(parent->gsNode()) : nullptr;
    if (container && container->baseModel() == this &&
        container->hasFlag(OdGsContainerNode::kListBuilt) && container->firstEntity()) {
      container->removeEntity(entity);
      keep = entity->hasFlag(OdGsEntityNode::kPendingRemoval);
    }
  }
  // Must come before the drawable's link to its node is cleared, because the region is found
  // through that link.
  invalidateDrawableRegion(erased, parent, false);
  node->destroySubitems();
  // The link is cut from both sides, so a node that is kept no longer refers to the erased
  // drawable.
  erased->setGsNode(nullptr);
  node->forgetDrawable();
  if (!keep)
    deleteNode(node);
}

// --- Invalidation -------------------------------------------------------------------------------

OdGsBlockNode* OdGsBaseModel::blockNodeOf(const OdGiDrawable* block) const {
  // A drawable that has no node at all gives null without a search. The common case is answered
  // from its own node; otherwise the list of block nodes is walked, comparing keys and passing
  // over unloaded ones.
  if (!block || !block->gsNode())
    return nullptr;
  auto* node = dynamic_cast<OdGsBlockNode*>(block->gsNode());
  if (node && node->baseModel() == this)
    return node;
  // The drawable's node is a container (a block shown as a root) or another model's block node:
  // this model's block node is in its list.
  const void* key = OdGsNode::drawableKeyOf(block);
  for (OdGsNode* each = m_nodes[OdGsNode::kBlockNodeType]; each; each = each->nextNode())
    if (each->drawableKey() == key && !each->hasFlag(OdGsBlockNode::kBlockUnloaded))
      return static_cast<OdGsBlockNode*>(each);
  return nullptr;
}

void OdGsBaseModel::invalidateBlockReferences(const OdGiDrawable* block) {
  // Null is accepted, so the notifications pass their parent on without a check.
  if (!block)
    return;
  if (OdGsBlockNode* node = blockNodeOf(block)) {
    node->invalidate(nullptr, nullptr, OdGsBlockNode::kRedrawReferences);
    return;
  }
  // Without a block node the references drew the block in place into their own recordings
  // (blocks not cached): each node that drew it draws again, where it was redrawn first.
  const void* key = OdGsNode::drawableKeyOf(block);
  for (OdGsNode* each = m_nodes[OdGsNode::kEntityNodeType]; each; each = each->nextNode()) {
    auto* entity = static_cast<OdGsEntityNode*>(each);
    // The general flag is tested first, which spares the lookup by key for entities that drew no
    // block in place.
    if (!entity->drewBlocks() || !entity->drewBlock(key))
      continue;
    OdGsContainerNode* container = nullptr;
    if (entity->isDrawableById()) {
      // The container comes from the owner of the entity's id. An entity without an id, or one
      // whose container belongs to another model, is handled with a null container.
      const OdGiDrawablePtr owner = open(odgsStubOwner(entity->drawableId()));
      container = owner.isNull() ? nullptr : dynamic_cast<OdGsContainerNode*>(owner->gsNode());
      if (container && container->baseModel() != this)
        container = nullptr;
    }
    invalidateNodeRegion(entity, container, true);
    entity->invalidate(container, nullptr, 0);
  }
}

OdGsBaseVectorizeDevice* OdGsBaseModel::firstViewDevice() const {
  return m_views.isEmpty() ? nullptr : m_views[0].view->baseDevice();
}

// Finds the block whose contents the view shows, used as the key of shared block contents. A
// dependent viewport gives its own owner. Otherwise a viewport owned by the paper space block
// gives that block, and one owned by any other block gives model space. No viewport object means
// no key.
OdDbStub* OdGsBaseModel::viewKey(const OdGsViewImpl& view) const {
  const OdGsClientViewInfo& info = view.clientInfo();
  OdDbStub* viewport = info.viewportObjectId;
  if (!viewport)
    return nullptr;
  OdDbStub* owner = odgsStubOwner(viewport);
  if (info.viewportFlags & OdGsClientViewInfo::kDependentViewport)
    return owner;
  OdRxObject* database = odgsStubDatabase(viewport);
  if (owner != m_pAccessor->paperSpaceBlockId(database))
    return m_pAccessor->modelSpaceBlockId(database);
  return owner;
}

namespace {

// Marks a container out of date when some view shows it.
void markShownContainer(OdGsContainerNode* container) {
  if (container && container->viewList().nonZeroCount() != 0)
    container->setFlags(OdGsNode::kInvalid);
}

bool redrawnByViews(
    const OdGsNode* node, const OdGiPathNode& path,
    const OdArray<OdGsBaseModel::ViewRef, OdMemoryAllocator<OdGsBaseModel::ViewRef>>& views) {
  const auto* entity = dynamic_cast<const OdGsEntityNode*>(node);
  bool redrawn = false;
  for (const OdGsBaseModel::ViewRef& ref : views) {
    OdGeExtents3d extents;
    // A reference is sent to every view without an extents test. Other nodes go only to views
    // where they have extents, so a null node is sent to none and the result is false, which lets
    // callers mark the container instead.
    if ((entity && entity->isReference()) || (node && node->viewExtents(ref.view, extents))) {
      ref.view->invalidateDrawable(path);
      redrawn = true;
    }
  }
  return redrawn;
}

} // namespace

void OdGsBaseModel::invalidateNodeRegion(OdGsNode* node, OdGsContainerNode* parent,
                                         bool markParent) {
  if (!node)
    return;
  // Without valid extents there is no area to redraw, so the whole container is put out of date,
  // provided some view shows it.
  if (markParent && parent && !node->hasFlag(OdGsEntityNode::kExtentsValid)) {
    markShownContainer(parent);
    return;
  }
  // Drawables are fetched only for nodes without an id; the others are named in the path by id
  // alone. The local pointers keep the fetched ones alive while the views use the path.
  const OdGiDrawablePtr drawable =
      node->drawableId() ? OdGiDrawablePtr() : node->underlyingDrawable();
  const OdGiDrawablePtr parentDrawable =
      parent && !parent->drawableId() ? parent->underlyingDrawable() : OdGiDrawablePtr();
  PathNodeFromCache parentPath(parent ? parent->drawableId() : nullptr, parentDrawable.get());
  PathNodeFromCache path(node->drawableId(), drawable.get(), parent ? &parentPath : nullptr);
  // If no view took the path, the container is marked so that its next update picks up the change.
  if (!redrawnByViews(node, path, m_views) && markParent && parent)
    parent->setFlags(OdGsNode::kInvalid);
}

// Does the same work as invalidateNodeRegion but starts from the drawable, which may have no node.
// Then no view redraws it, and the container is marked when parentIsContainer is set. Without that
// argument nothing replaces the missing redraw.
void OdGsBaseModel::invalidateDrawableRegion(OdGiDrawable* drawable, OdGiDrawable* parent,
                                             bool parentIsContainer) {
  if (!drawable)
    return;
  auto* node = dynamic_cast<OdGsNode*>(drawable->gsNode());
  auto* container = parent ? dynamic_cast<OdGsContainerNode*>(parent->gsNode()) : nullptr;
  if (parentIsContainer && parent) {
    const auto* entity = dynamic_cast<const OdGsEntityNode*>(node);
    if (entity && !entity->hasFlag(OdGsEntityNode::kExtentsValid)) {
      markShownContainer(container);
      return;
    }
  }
  PathNodeFromCache parentPath(parent ? parent->id() : nullptr, parent);
  PathNodeFromCache path(drawable->id(), drawable, parent ? &parentPath : nullptr);
  if (!redrawnByViews(node, path, m_views) && parentIsContainer && container)
    container->setFlags(OdGsNode::kInvalid);
}

// A null view means all views of the model. A view of a foreign class raises an error, as the
// per-view work needs the implementation class.
void OdGsBaseModel::invalidate(OdGsView* view) {
  if (view) {
    auto* viewImpl = dynamic_cast<OdGsViewImpl*>(view);
    if (!viewImpl)
      throw OdError(eNotThatKindOfClass);
    invalidateForView(viewImpl, kAwareEverything);
    return;
  }
  // A copy: a view's invalidation does not change the list, but the list is not ours to trust.
  const OdArray<ViewRef, OdMemoryAllocator<ViewRef>> views = m_views;
  for (const ViewRef& ref : views)
    invalidate(ref.view);
}

bool OdGsBaseModel::applyDeferredInvalidation() {
  if ((!m_invalidateAllDeferred && !m_viewPropsDeferred) || passRunning())
    return false;
  // The request is read and both flags cleared before the call. A full invalidation also clears
  // the view records, so it covers a pending request for them. The passRunning test above
  // guarantees that the call is carried out and not deferred again.
  const bool all = m_invalidateAllDeferred;
  m_invalidateAllDeferred = m_viewPropsDeferred = false;
  invalidate(all ? kInvalidateAll : kInvalidateViewProps);
  return true;
}

// Every case returns, so a value outside the enumeration falls through to the error at the end.
void OdGsBaseModel::invalidate(InvalidationHint hint) {
  if (hint != kInvalidateNothing)
    countChange();
  switch (hint) {
  case kInvalidateNothing:
    return;
  case kInvalidateViewProps:
    if (passRunning()) {
      // The records are read until the pass ends; the next pass makes them again.
      m_viewPropsDeferred = true;
      return;
    }
    // With the records gone, updateViewProps finds none for a view and reports everything as
    // changed.
    m_viewProps.clear();
    return;
  case kInvalidateAll:
    if (passRunning()) {
      // Nodes and records in use by the pass stay until the next pass begins; the views
      // showing the model are out of date.
      m_invalidateAllDeferred = true;
      for (const ViewRef& ref : m_views)
        ref.view->invalidate();
      return;
    }
    // Block nodes only release their shared definitions here, while the nodes of the later types
    // are invalidated one by one.
    for (OdGsNode* node = m_nodes[OdGsNode::kBlockNodeType]; node; node = node->nextNode())
      static_cast<OdGsBlockNode*>(node)->releaseSharedDefinitions();
    for (int type = OdGsNode::kBlockNodeType + 1; type < OdGsNode::kNodeTypeCount; ++type) {
      for (OdGsNode* node = m_nodes[type]; node; node = node->nextNode())
        node->invalidate(nullptr, nullptr, 0);
    }
    // The views' linetype caches are cleared through the same function, as part of the full
    // invalidation.
    invalidate(kInvalidateLinetypes);
    m_viewProps.clear();
    return;
  case kInvalidateMaterials:
    m_materialCache->invalidateAll();
    return;
  case kInvalidateLinetypes:
    for (const ViewRef& ref : m_views)
      ref.view->clearLinetypeCache();
    return;
  }
  throw OdError(eInvalidInput);
}

// --- Settings -----------------------------------------------------------------------------------

void OdGsBaseModel::setTransform(const OdGeMatrix3d& transform) {
  m_modelTransform = transform;
}

OdGeMatrix3d OdGsBaseModel::transform() const {
  return m_modelTransform;
}

void OdGsBaseModel::setRenderType(OdInt32 renderType) {
  m_nRenderType = renderType;
}

OdInt32 OdGsBaseModel::renderType() const {
  return m_nRenderType;
}

void OdGsBaseModel::setRenderModeOverride(OdInt32 renderMode) {
  m_nRenderModeOverride = renderMode;
}

// onAdded compares this value with 1 when it puts an entity into a built container list.
void OdGsBaseModel::setInsertionMode(OdInt32 mode) {
  m_nInsertionMode = mode;
}

OdInt32 OdGsBaseModel::insertionMode() const {
  return m_nInsertionMode;
}

// The visual style lives in visual-style properties made by an id: without them setting a style
// object does nothing and the queries answer none.
void OdGsBaseModel::setVisualStyle(const OdGiVisualStyle& visualStyle) {
  if (!m_visualStyleProperties.isNull())
    m_visualStyleProperties->setVisualStyle(&visualStyle);
}

void OdGsBaseModel::setVisualStyle(OdDbStub* visualStyleId) {
  // A null id drops the properties, which returns the model to having no visual style of its own.
  // Any other id starts with a new properties object, so nothing of the former style carries over.
  if (!visualStyleId) {
    m_visualStyleProperties.release();
    return;
  }
  m_visualStyleProperties = OdGsVisualStyleProperties::createObject();
  const OdGiDrawablePtr drawable = open(visualStyleId);
  m_visualStyleProperties->update(drawable.get(), nullptr, OdGsProperties::kKindVisualStyle);
}

// True means that the properties exist. If they hold no style, the argument is left unchanged.
bool OdGsBaseModel::visualStyle(OdGiVisualStyle& visualStyle) const {
  if (m_visualStyleProperties.isNull())
    return false;
  if (const OdGiVisualStyle* held = m_visualStyleProperties->visualStyle())
    visualStyle.copyFrom(*held);
  return true;
}

OdDbStub* OdGsBaseModel::visualStyle() const {
  return m_visualStyleProperties.isNull() ? nullptr
                                          : m_visualStyleProperties->underlyingDrawableId();
}

// --- Layers -------------------------------------------------------------------------------------

OdGsLayerNode* OdGsBaseModel::gsLayerNode(OdDbStub* layerId, OdGsBaseVectorizer& vectorizer) {
  const OdGiDrawablePtr layer = open(layerId);
  if (layer.isNull())
    return nullptr;
  // A node counts only if it is a layer node of this model, as the drawable may carry a cache
  // object of another one.
  const auto usable = [this](OdGsCache* cache) -> OdGsLayerNode* {
    auto* node = dynamic_cast<OdGsLayerNode*>(cache);
    return node && node->baseModel() == this ? node : nullptr;
  };
  OdGsCache* seen = layer->gsNode();
  OdGsLayerNode* node = usable(seen);
  if (!node) {
    // The first look was made without the lock, so another thread may have attached a node since.
    // The drawable's cache is compared again under the lock: if unchanged, a node is made,
    // otherwise the one found now is used, provided it belongs to this model. Without the second
    // look two threads could each make a node for the same layer.
    const OdMutexAutoLock<OdMutexAux> lock(m_support.layersLock());
    if (layer->gsNode() == seen) {
      node = new OdGsLayerNode(this, layer.get());
      ++m_nLayerNodeCount;
    } else {
      node = usable(layer->gsNode());
    }
  }
  // Runs outside the lock, for new and existing nodes alike, to take the layer's traits for the
  // calling vectorizer.
  if (node)
    node->takeTraits(vectorizer);
  return node;
}

void OdGsBaseModel::onLayerModified(OdGsLayerNode* node) {
  // The flag keeps a node from being queued twice. Pushing the head again would make it point to
  // itself, and walking the queue would never end.
  if (!node->hasFlag(OdGsLayerNode::kLayerChanged)) {
    node->setFlags(OdGsLayerNode::kLayerChanged);
    node->m_pNextChanged = m_pChangedLayers;
    m_pChangedLayers = node;
  }
  // Every view may show the layer, so all records get the mark that isViewMarkedInvalid reports.
  for (ViewPropsRecord& record : m_viewProps)
    record.changes |= ViewPropsRecord::kInvalidMark;
}

// Walks the links themselves instead of the nodes, so the head and a middle node are removed in
// the same way. A node that is not queued changes nothing.
void OdGsBaseModel::unqueueChangedLayer(OdGsLayerNode* node) {
  for (OdGsLayerNode** link = &m_pChangedLayers; *link; link = &(*link)->m_pNextChanged) {
    if (*link == node) {
      *link = node->m_pNextChanged;
      node->m_pNextChanged = nullptr;
      node->setFlags(OdGsLayerNode::kLayerChanged, false);
      return;
    }
  }
}

// Empties the queue by invalidating each layer without comparing traits, unlike
// applyChangedLayers.
void OdGsBaseModel::flushChangedLayers() {
  OdGsLayerNode* node = m_pChangedLayers;
  m_pChangedLayers = nullptr;
  while (node) {
    OdGsLayerNode* next = node->m_pNextChanged;
    node->invalidate(nullptr, nullptr, 0);
    node->setFlags(OdGsLayerNode::kLayerChanged, false);
    node->m_pNextChanged = nullptr;
    node = next;
  }
}

namespace {

// Whether a layer's cached record differs from what the layer reports now in more than its
// visibility or plottability (transparency is not compared).
bool layerRecordDiffers(const OdGiLayerTraitsData& record, const OdGiLayerTraitsData& now) {
  // The plot style id counts only when the style name type is 3; for other types a differing id is
  // ignored.
  if (record.m_color.color() != now.m_color.color() || record.m_lineweight != now.m_lineweight ||
      record.m_linetype != now.m_linetype ||
      record.m_plotStyleNameType != now.m_plotStyleNameType ||
      (record.m_plotStyleNameType == 3 && record.m_plotStyleNameId != now.m_plotStyleNameId) ||
      record.m_material != now.m_material)
    return true;
  // The exclusive or leaves just the bits that changed, and the off and plottable bits are then
  // masked out. Turning a layer off therefore gives no difference here, and applyChangedLayers can
  // settle it with a redraw.
  const OdUInt32 changed = now.m_flags ^ record.m_flags;
  return changed == 0xFFFFFFFF ||
         (changed & ~OdUInt32(OdGiLayerTraitsData::kOff | OdGiLayerTraitsData::kPlottable)) != 0;
}

} // namespace

// Decides for each queued layer whether recordings must be made again or a redraw is enough. It
// compares the node's cached records with what the layer reports now. One real difference in one
// layer is enough to run the regeneration step over all nodes in all views.
void OdGsBaseModel::applyChangedLayers(OdGsBaseVectorizeDevice* device) {
  if (!m_pChangedLayers)
    return;
  OdGiLayerTraitsTaker taker;
  bool regenerate = false;
  bool redraw = false;
  // The views by local id: per-viewport records compare with what the layer draws there.
  std::vector<OdGsViewImpl*> byId;
  for (const ViewRef& ref : m_views) {
    const OdUInt32 id = localViewId(ref.view);
    if (id >= byId.size())
      byId.resize(id + 1, nullptr);
    byId[id] = ref.view;
  }
  // The queue is detached first, so the loop owns the chain, and each node's successor is read
  // before its link is cleared.
  OdGsLayerNode* node = m_pChangedLayers;
  m_pChangedLayers = nullptr;
  while (node) {
    OdGsLayerNode* next = node->m_pNextChanged;
    node->m_pNextChanged = nullptr;
    const OdGiDrawablePtr layer = node->isDrawableById() ? open(node->drawableId()) : nullptr;
    if (!layer.isNull()) {
      // One taker serves all layers, so it must be reset or traits of the previous layer would
      // leak into this comparison.
      taker.resetLayerTraitsData();
      const OdUInt32 flags = layer->setAttributes(static_cast<OdGiLayerTraits*>(&taker));
      taker.m_flags = flags;
      // A true result means the layer looks the same in every viewport, and one set of traits
      // serves all records. Otherwise each record is compared with a separate viewport draw in its
      // view.
      const bool sameEverywhere = layer->worldDraw(static_cast<OdGiWorldDraw*>(&taker));
      const OdUInt32 records =
          node->hasFlag(OdGsLayerNode::kPerViewportTraits) ? node->viewportTraitsCount() + 1 : 1;
      for (OdUInt32 i = 0; i < records; ++i) {
        OdGiLayerTraitsData& record = node->traitsFor(i);
        // A record never filled in has been used by no recording, so it cannot be out of date.
        if (record.m_flags == OdGsLayerNode::kNotTaken)
          continue;
        bool differs = true; // a record whose view left the model counts as changed
        if (sameEverywhere) {
          differs = layerRecordDiffers(record, taker);
        } else if (i < byId.size() && byId[i]) {
          OdGiLayerTraitsTakerView inView(*byId[i]);
          layer->viewportDraw(static_cast<OdGiViewportDraw*>(&inView));
          differs = layerRecordDiffers(record, inView);
        }
        // The first difference invalidates the whole node, so its remaining records need no look.
        // Without a difference only the flags are refreshed, which is how a layer switched on or
        // off takes effect.
        if (differs) {
          node->invalidate(nullptr, nullptr, 0);
          regenerate = true;
          break;
        }
        record.m_flags = flags;
        redraw = true;
      }
    }
    node->setFlags(OdGsLayerNode::kLayerChanged, false);
    node = next;
  }
  if (regenerate) {
    for (const ViewRef& ref : m_views) {
      for (OdGsNode* list : m_nodes) {
        for (OdGsNode* each = list; each; each = each->nextNode())
          each->applyLayerChanges(*ref.view);
      }
    }
  } else if (redraw) {
    // Remembering the last device avoids repeated calls for neighbouring views on one device. With
    // device D1 passed in and views on D1, D1 and D2, each device is invalidated once.
    OdGsBaseVectorizeDevice* last = device;
    if (device)
      device->invalidate();
    for (const ViewRef& ref : m_views) {
      OdGsBaseVectorizeDevice* viewDevice = ref.view->baseDevice();
      if (viewDevice && viewDevice != last) {
        viewDevice->invalidate();
        last = viewDevice;
      }
    }
  }
}

// --- Nodes --------------------------------------------------------------------------------------

OdGsNode* OdGsBaseModel::newNode(OdGiDrawable* drawable) {
  if (!drawable)
    return nullptr;
  if (auto* existing = dynamic_cast<OdGsNode*>(drawable->gsNode()))
    if (existing->baseModel() == this)
      return existing;
  const OdRxClass* const material[] = {OdGiMaterialTraits::classDescriptor()};
  OdGsCheckDrawableTraits<OdGiDrawableTraits> checker(material, 1);
  const OdUInt32 attributes = drawable->setAttributes(&checker);
  const OdInt32 type = drawable->drawableType();
  // Container, light and material nodes bind themselves; entity nodes are bound here. Linking
  // takes the node lock.
  try {
    if (attributes & 0x2)
      return new OdGsContainerNode(this, drawable);
    if (type == 1 || type == 2 || type == 3 || type == 10)
      return new OdGsLightNode(this, drawable);
    if (checker.askedBits() != 0)
      return new OdGsMaterialNode(this, drawable);
    auto* node = new OdGsEntityNode(this, drawable);
    node->setToDrawable(drawable);
    return node;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Puts the node at the head of the list for its type, so the newest comes first. The old head's
// back link must be set before the head is replaced.
void OdGsBaseModel::linkNode(OdGsNode* node) {
  const OdMutexAutoLock<OdMutexAux> lock(m_support.nodesLock());
  OdGsNode*& head = m_nodes[node->nodeType()];
  if (head)
    head->m_pPrev = node;
  node->m_pNext = head;
  node->m_pPrev = nullptr;
  head = node;
}

// A node without a predecessor is either the head or not linked at all; the head test tells them
// apart. As both links are cleared at the end, unlinking a node a second time changes nothing.
void OdGsBaseModel::unlinkNode(OdGsNode* node) {
  const OdMutexAutoLock<OdMutexAux> lock(m_support.nodesLock());
  if (node->m_pNext)
    node->m_pNext->m_pPrev = node->m_pPrev;
  if (node->m_pPrev)
    node->m_pPrev->m_pNext = node->m_pNext;
  else if (m_nodes[node->nodeType()] == node)
    m_nodes[node->nodeType()] = node->m_pNext;
  node->m_pPrev = nullptr;
  node->m_pNext = nullptr;
}

// Unlinking comes before deletion, so no list is left pointing at freed memory. The layer count
// drops here to match the increment in gsLayerNode.
void OdGsBaseModel::deleteNode(OdGsNode* node) {
  if (!node)
    return;
  unlinkNode(node);
  if (node->nodeType() == OdGsNode::kLayerNodeType)
    --m_nLayerNodeCount;
  delete node;
}

void OdGsBaseModel::deleteAllNodes() {
  const OdMutexAutoLock<OdMutexAux> lock(m_support.nodesLock());
  // Tells the nodes' destructors, for as long as this scope lasts, that the whole model is being
  // torn down.
  const OdGsNode::TeardownScope teardown;
  for (OdGsNode*& head : m_nodes) {
    OdGsNode* node = head;
    while (node) {
      // The successor is read before the node is deleted, since its link goes with it.
      OdGsNode* next = node->m_pNext;
      delete node;
      node = next;
    }
    head = nullptr;
  }
  m_nLayerNodeCount = 0;
}

void OdGsBaseModel::invalidateSharedDefinitionsForView(OdGsViewImpl& view, OdDbStub* key) {
  const OdUInt32 id = localViewId(&view);
  for (OdGsNode* node = m_nodes[OdGsNode::kBlockNodeType]; node; node = node->nextNode())
    static_cast<OdGsBlockNode*>(node)->invalidateRegenOptionShared(id, key);
}

void OdGsBaseModel::purgeSharedDefinitions() {
  for (OdGsNode* node = m_nodes[OdGsNode::kBlockNodeType]; node; node = node->nextNode())
    static_cast<OdGsBlockNode*>(node)->dropClippedDefinitions();
}

// Makes the entities draw again whose recordings depend on the section of the given block, then
// drops the clipped shared definitions. If no viewport showing the block depends on the section,
// it returns with the definitions untouched.
void OdGsBaseModel::purgeSectioned(OdGiDrawable* block) {
  auto* container = block ? dynamic_cast<OdGsContainerNode*>(block->gsNode()) : nullptr;
  if (!container || container->baseModel() != this)
    return;
  // The first viewport showing the block whose contents depend on the section.
  const OdGsContainerNode::ViewCounter& views = container->viewList();
  OdUInt32 first = views.length();
  // A shown viewport without a stored state is taken as dependent. With view counts 1, 0 and 2 and
  // only the state of viewport 2 sectionable, first becomes 2 and the entity loop skips the lower
  // ids.
  for (OdUInt32 id = 0; id < views.length(); ++id)
    if (views.count(id) != 0 && (id >= container->viewportStateCount() ||
                                 (container->viewportState(id) & kAwareSectionable))) {
      first = id;
      break;
    }
  if (first == views.length())
    return;
  for (OdGsEntityNode* entity = container->firstEntity(); entity; entity = entity->nextEntity()) {
    bool sectioned = false;
    for (OdUInt32 id = first; id < views.length() && !sectioned; ++id) {
      if (views.count(id) == 0)
        continue;
      // awareFlags may throw when the entity has no recording for the viewport; the search then
      // goes on with the next one.
      try {
        sectioned = (entity->awareFlags(id) & kAwareSectionable) != 0;
      } catch (const OdError&) {
        // no recording for that viewport
      }
    }
    if (!sectioned)
      continue;
    // An invalid container is updated as a whole anyway, so no region is requested for the single
    // entity.
    if (!container->isInvalid())
      invalidateNodeRegion(entity, container, true);
    entity->invalidate(container, nullptr, 0);
  }
  purgeSharedDefinitions();
}

// Marks the block nodes of one database as unloaded and destroys their subitems, while the nodes
// stay in the list. blockNodeOf passes over marked nodes, and a repeated call skips them. Nodes
// not drawn by id are left alone, as their database is looked up from the id.
void OdGsBaseModel::unloadBlocksOfDatabase(OdRxObject* database) {
  for (OdGsNode* node = m_nodes[OdGsNode::kBlockNodeType]; node; node = node->nextNode()) {
    if (node->hasFlag(kBlockUnloaded) || !node->isDrawableById() ||
        odgsStubDatabase(node->drawableId()) != database)
      continue;
    node->setFlags(kBlockUnloaded);
    node->destroySubitems();
  }
}
