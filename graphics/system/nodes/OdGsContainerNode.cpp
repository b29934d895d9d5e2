/*
 * Keeps the entities a block draws in a singly linked list, with a spatial index and a light list
 * beside it, and updates and plays them for each viewport. An update drops pending removals,
 * restores draw order, lists the block's drawables through worldDraw if needed, updates them here
 * or on pool threads, and merges their extents, lineweight and awareness into the container.
 * Display queries the index, marks due entities in their work tags and plays them in list order,
 * highlighted ones last. One state word per viewport, holding awareness bits and an invalid bit,
 * decides whether an update is due. The entity counts must change together with the links.
 */
#include "graphics/system/nodes/OdGsContainerNode.h"

#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/device/OdGsLineweight.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/model/OdGsStubQueries.h"
#include "graphics/system/mt/OdGsMtContext.h"
#include "graphics/system/nodes/OdGsAwareFlags.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/nodes/OdGsLightNode.h"
#include "graphics/system/query/OdGsViewQueryShape.h"
#include "graphics/system/update/OdGsRegenDrawers.h"
#include "graphics/system/update/OdGsUpdateContext.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/contextual/OdGiIndirectEntityAccessor.h"
#include "graphics/vectorise/traits/OdGiLightTraitsImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "spatialindex/OdSiShapes.h"
#include "spatialindex/OdSiSpatialIndex.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <variant>

OD_RX_DEFINE_CLASS(OdGsContainerNode, OdGsNode, nullptr)

void OdGsContainerNode::ViewCounter::addRef(OdUInt32 viewportId) {
  if (viewportId >= m_counts.length()) {
    // Growing fills the skipped ids with zero. The viewport itself is new here, so it counts as
    // nonzero without a test.
    m_counts.resize(viewportId + 1, 0);
    ++m_nNonZero;
  } else if (m_counts[viewportId] == 0) {
    ++m_nNonZero;
  }
  ++m_counts[viewportId];
}

// Each release must pair with an earlier addRef of the same viewport. An id beyond the array
// throws, and that includes any id after the last reference has gone, because the array is emptied
// then.
void OdGsContainerNode::ViewCounter::release(OdUInt32 viewportId) {
  if (viewportId >= m_counts.length())
    throw OdError(eInvalidIndex);
  // The second decrement runs only when this viewport's count has just reached zero. With counts
  // {1, 0, 1}, release(0) leaves m_nNonZero at 1 and keeps the array; release(2) then brings it to
  // 0 and clears the array.
  if (--m_counts[viewportId] == 0 && --m_nNonZero == 0)
    m_counts.clear();
}

OdGsContainerNode::OdGsContainerNode(OdGsBaseModel* model, OdGiDrawable* block)
    : OdGsNode(model, block),
      m_spatialIndex(OdSiSpatialIndex::createObject(false, 0, 30, 20, 1e-10)) {
  setFlags(kContainerNode);
  if (block)
    setToDrawable(block);
  // The flag is decided while the node is built: a container made when the model has no active
  // long transaction does not get it here. update() reads it to know whether to mark the work set.
  if (model && model->longTransactionActive() && isLongTransactionBlock(drawableId()))
    setFlags(kLongTransactionBlock);
}

namespace {

using LongTransactionData = OdGiIndirectEntityDataForLongTransaction;

// The database's long transaction when it opens and is one, with its data.
OdGiDrawablePtr openLongTransaction(const OdGsBaseModel& model, OdRxObject* database,
                                    OdGiIndirectEntityDataBasePtr& data) {
  // The data is asked for twice. Data requested without an object serves only to find the
  // transaction's id for the database; the opened transaction then supplies its own data, which
  // the callers read.
  OdGiIndirectEntityAccessor* accessor = model.entityAccessor();
  const OdGiIndirectEntityDataBasePtr query =
      accessor->kindData(nullptr, OdGiIndirectEntityAccessor::kLongTransaction);
  const auto* queries = dynamic_cast<const LongTransactionData*>(query.get());
  if (!queries)
    return OdGiDrawablePtr();
  OdGiDrawablePtr transaction = model.open(queries->transactionOf(database));
  if (transaction.isNull() ||
      !accessor->isKind(transaction.get(), OdGiIndirectEntityAccessor::kLongTransaction))
    return OdGiDrawablePtr();
  // The caller's data is written before its type is checked, so on failure it may hold something
  // of another type. Callers must judge success by the returned pointer and not by data.
  data = accessor->kindData(transaction.get(), OdGiIndirectEntityAccessor::kLongTransaction);
  if (!dynamic_cast<LongTransactionData*>(data.get()))
    return OdGiDrawablePtr();
  return transaction;
}

} // namespace

// True when blockId is the block of the long transaction of its own database. A null id, no model
// or no open transaction gives false.
bool OdGsContainerNode::isLongTransactionBlock(OdDbStub* blockId) const {
  const OdGsBaseModel* model = baseModel();
  if (!model || !blockId)
    return false;
  OdGiIndirectEntityDataBasePtr data;
  if (openLongTransaction(*model, odgsStubDatabase(blockId), data).isNull())
    return false;
  // The static cast relies on openLongTransaction, which returns a transaction only after the same
  // dynamic cast has succeeded.
  return static_cast<LongTransactionData*>(data.get())->block() == blockId;
}

// Flags the nodes of the objects in the transaction's work set. Objects that do not open, or that
// have no node yet, are skipped, so it has to run after the update has given the entities their
// nodes.
void OdGsContainerNode::markWorkSet(OdRxObject* database) {
  const OdGsBaseModel* model = baseModel();
  OdGiIndirectEntityDataBasePtr data;
  if (!model || openLongTransaction(*model, database, data).isNull())
    return;
  auto* transaction = static_cast<LongTransactionData*>(data.get());
  for (transaction->startWorkSet(); !transaction->workSetDone(); transaction->stepWorkSet()) {
    const OdGiDrawablePtr object = model->open(transaction->workSetId());
    if (object.isNull())
      continue;
    if (auto* node = dynamic_cast<OdGsNode*>(object->gsNode()))
      node->setFlags(OdGsEntityNode::kInWorkSet);
  }
}

OdGsContainerNode::~OdGsContainerNode() = default;

// Leaves the output untouched and returns false until an update has merged valid extents into the
// container.
bool OdGsContainerNode::extents(OdGeExtents3d& extents) const {
  if (!m_extents.isValidExtents())
    return false;
  extents = m_extents;
  return true;
}

// With a view, this only marks state, and only when the viewport's awareness shares a bit with
// mask; the list stays. Without a view, the list, index, extents and lineweight are all reset, and
// the next update lists the block again.
void OdGsContainerNode::invalidate(OdGsContainerNode*, OdGsViewImpl* view, OdUInt32 mask) {
  if (view) {
    const OdUInt32 id = baseModel() ? baseModel()->localViewId(view) : 0;
    if ((viewportState(id) & mask & ~kViewportInvalid) == 0)
      return;
    // Awareness is widened because it is no longer known what the next update will depend on. The
    // setViewportValid overload without an id then marks every viewport's word, not just this one.
    setViewportAwareness(id, kAwareEverything);
    setViewportValid(false);
    return;
  }
  m_viewportState.clear();
  // This walks the entity list to reach each node, so it has to come before unlinkAll() empties
  // that list.
  releaseHeldMetafiles();
  setFlags(kListBuilt, false);
  // The flags are cleared while the links still exist. A node left with kInContainerList would
  // make addEntity return early, and the rebuilt list would lack that entity.
  for (OdGsEntityNode* node = m_pFirstEntity; node; node = node->nextEntity())
    node->setFlags(OdGsEntityNode::kInContainerList | OdGsEntityNode::kPendingRemoval |
                       OdGsEntityNode::kInSpatialIndex,
                   false);
  unlinkAll();
  m_spatialIndex->clear();
  m_maxLineweightIndex = 0;
  m_extents = OdGeExtents3d();
}

// --- The entity list -----------------------------------------------------------------------------

void OdGsContainerNode::unlinkAll() {
  // Nodes stay in the model; their links must not name each other once out of the list.
  OdGsEntityNode* node = m_pFirstEntity;
  // The next link is read before it is cleared; otherwise the walk would end at the first node.
  while (node) {
    OdGsEntityNode* next = node->nextEntity();
    node->setNextEntity(nullptr);
    node = next;
  }
  m_pFirstEntity = m_pLastEntity = nullptr;
  m_pDisplayResume = nullptr; // the entity it named left the list
  m_nEntities = m_nPendingRemovals = m_nSingleThread = 0;
  setHighlightedCount(0);
}

// Applies a change in the number of highlighted entities and returns true only when the
// container's own highlight is switched. It goes on with the first highlighted entity and off only
// when the count is back at zero. With a count of 3, turning 1 off leaves 2 and the container
// stays highlighted, but a whole highlight is reduced to a partial one.
bool OdGsContainerNode::adjustHighlightedCount(OdUInt32 delta, bool on, bool whole) {
  if (on)
    m_nHighlighted += delta;
  else
    m_nHighlighted = m_nHighlighted > delta ? m_nHighlighted - delta : 0;
  const bool highlighted = hasFlag(kHighlighted);
  if (on != highlighted) {
    if (on || m_nHighlighted == 0) {
      highlight(on, whole);
      return true;
    }
    if (whole && hasFlag(kHighlightedWhole))
      highlight(true, false);
    return false;
  }
  // The container is already highlighted for some entities and is now highlighted as a whole, so
  // only the kind of highlight changes and the result is still false.
  if (highlighted && whole && !hasFlag(kHighlightedWhole))
    highlight(on, whole);
  return false;
}

void OdGsContainerNode::setHighlightedCount(OdUInt32 count) {
  // The container's highlight goes with the last of its highlighted entities.
  const bool lastGone = m_nHighlighted != 0 && count == 0;
  // The count is stored before the base highlight call, so the new value is in place by then.
  // Setting zero over zero does nothing more, even if the container is highlighted.
  m_nHighlighted = count;
  if (lastGone && hasFlag(kHighlighted))
    OdGsNode::highlight(false, false);
}

// The new tail's link is cleared first: a walk ends at a null link, and a link left over from an
// earlier list would lead it astray. It does not touch the counts, which are the caller's task.
void OdGsContainerNode::appendEntity(OdGsEntityNode* node) {
  node->setNextEntity(nullptr);
  if (m_pLastEntity)
    m_pLastEntity->setNextEntity(node);
  else
    m_pFirstEntity = node;
  m_pLastEntity = node;
}

// Lists a drawable's node, reusing the one it has or creating one. A null drawable and one already
// listed are no-ops as far as the list goes, so a block that draws the same object twice gets one
// entry. With drawOrder the node goes to the front, marked as pending, and the next update puts it
// in its real place.
void OdGsContainerNode::addEntity(OdGiDrawable* drawable, bool drawOrder) {
  if (!drawable)
    return;
  setFlags(kInvalid);
  OdGsBaseModel* model = baseModel();
  auto* node = dynamic_cast<OdGsEntityNode*>(drawable->gsNode());
  // A node that belongs to another model is not reused; this model gets one of its own.
  if (node && node->baseModel() != model)
    node = nullptr;
  if (node) {
    if (node->hasFlag(OdGsEntityNode::kInContainerList))
      return;
    // A reused node may carry a tag and a link from an earlier listing, so both are reset before
    // it is linked again.
    node->workTag().store(OdGsEntityNode::kIdleWorkTag);
    node->setNextEntity(nullptr);
    // A reused node can arrive already highlighted. It has to be counted here, because
    // removeEntity subtracts it again on the strength of the same flag.
    if (node->hasFlag(kHighlighted)) {
      ++m_nHighlighted;
      if (!hasFlag(kHighlighted))
        OdGsNode::highlight(true, false);
    }
  } else {
    const OdInt32 type = drawable->drawableType();
    if (type == 1 || type == 2 || type == 3 || type == 10) {
      auto* light = new OdGsLightNode(model, drawable);
      // Lights are kept in m_lights as well as in the entity list: the list updates them, while
      // addLightsToVectorizer reads the array.
      m_lights.append(light);
      node = light;
    } else {
      node = OdGsEntityNode::createEntityNode(model, drawable);
      if (!node)
        return;
      node->setToDrawable(drawable);
    }
  }
  node->setFlags(OdGsEntityNode::kDrawOrderPending, drawOrder);
  // Bit 0 of the regen flags clear means the entity must stay on one thread. The flag is kept on
  // the node because later unlinking tests it to keep m_nSingleThread right.
  node->setFlags(OdGsEntityNode::kSingleThreadOnly, !(drawable->regenFlags() & 0x1));
  node->setFlags(OdGsEntityNode::kInContainerList);
  if (drawOrder) {
    // Nodes with pending order go in front, so update() needs to test only the first node to know
    // whether relinking is due.
    node->setNextEntity(m_pFirstEntity);
    m_pFirstEntity = node;
    if (!m_pLastEntity)
      m_pLastEntity = node;
  } else {
    appendEntity(node);
  }
  if (node->hasFlag(OdGsEntityNode::kSingleThreadOnly))
    ++m_nSingleThread;
  ++m_nEntities;
  setViewportValid(false);
}

// Adds a light that is not an entity of the list: it is never linked or counted, only kept in
// m_lights with its transform. A drawable that already has a node is left alone.
void OdGsContainerNode::addLight(OdGiDrawable* drawable, const OdGeMatrix3d& transform) {
  if (!drawable || drawable->gsNode())
    return;
  auto* light = new OdGsLightNode(baseModel(), drawable);
  light->setLightTransform(transform);
  m_lights.append(light);
}

namespace {

// A light traits object over a light node's record, for the vectorizer's light hooks.
template <class Impl>
class LightRecord : public OdStaticRxObject<Impl> {
public:
  // The record takes a copy of the data, so the transformed position or direction set on it does
  // not change the light node's stored values, and the same transform can be applied afresh on
  // each display.
  explicit LightRecord(const typename Impl::DataType& data) { this->m_data = data; }
};

} // namespace

void OdGsContainerNode::addLightsToVectorizer(OdGsBaseVectorizer& vectorizer) const {
  if (vectorizer.view().mode() < 3)
    return;
  for (const OdGsLightNode* light : m_lights) {
    const OdGeMatrix3d& transform = light->lightTransform();
    const OdGsLightNode::LightData& data = light->lightData();
    if (const auto* distant = std::get_if<OdGiDistantLightTraitsData>(&data)) {
      LightRecord<OdGiDistantLightTraitsImpl> record(*distant);
      // A direction is transformed as a vector, while the other lights transform their positions
      // as points, so a translation moves those lights but leaves a distant light as it is.
      record.setLightDirection(OdGeVector3d(distant->m_direction).transformBy(transform));
      vectorizer.addDistantLight(&record);
    } else if (const auto* point = std::get_if<OdGiPointLightTraitsData>(&data)) {
      LightRecord<OdGiPointLightTraitsImpl> record(*point);
      record.setPosition(transform * point->m_position);
      vectorizer.addPointLight(&record);
    } else if (const auto* web = std::get_if<OdGiWebLightTraitsData>(&data)) {
      LightRecord<OdGiWebLightTraitsImpl> record(*web);
      record.setPosition(transform * web->m_position);
      vectorizer.addWebLight(&record);
    } else if (const auto* spot = std::get_if<OdGiSpotLightTraitsData>(&data)) {
      LightRecord<OdGiSpotLightTraitsImpl> record(*spot);
      record.setPosition(transform * spot->m_position);
      record.setTargetLocation(transform * spot->m_target);
      vectorizer.addSpotLight(&record);
    }
  }
}

// Only the first node can be unlinked at once, since a singly linked list gives no way back to the
// node before. Any other node, and any node while a pass runs, is flagged and stays linked until
// purgePendingRemovals. A node unlinked here is not deleted.
void OdGsContainerNode::removeEntity(OdGsEntityNode* node) {
  if (!node)
    return;
  setFlags(kInvalid);
  // While a pass runs the node may be the one being drawn: it stays listed until the next update.
  const OdGsBaseModel* model = baseModel();
  if (node == m_pFirstEntity && !(model && model->passRunning())) {
    // An interrupted play resumes its marking from this node, so the resume point moves on before
    // the node leaves the list.
    if (m_pDisplayResume == node)
      m_pDisplayResume = node->nextEntity();
    m_pFirstEntity = node->nextEntity();
    if (!m_pFirstEntity)
      m_pLastEntity = nullptr;
    node->setNextEntity(nullptr);
    if (node->hasFlag(OdGsEntityNode::kSingleThreadOnly))
      --m_nSingleThread;
    --m_nEntities;
  } else if (m_pFirstEntity) {
    // For A, B, C, removing B sets m_nPendingRemovals to 1 and leaves m_nEntities at 3; the purge
    // at the next update brings them to 0 and 2.
    node->setFlags(OdGsEntityNode::kPendingRemoval);
    ++m_nPendingRemovals;
  }
  node->setFlags(OdGsEntityNode::kInContainerList, false);
  if (node->hasFlag(OdGsEntityNode::kInSpatialIndex)) {
    // The index entry goes at once even when the unlinking waits, so index queries stop finding
    // the node.
    m_spatialIndex->remove(node);
    node->setFlags(OdGsEntityNode::kInSpatialIndex, false);
  }
  if (node->hasFlag(kHighlighted) && m_nHighlighted > 0)
    setHighlightedCount(m_nHighlighted - 1);
  if (node->isLight())
    for (OdUInt32 i = 0; i < m_lights.length(); ++i)
      if (m_lights[i] == node) {
        m_lights.removeAt(i);
        break;
      }
}

// Unlinks and deletes the flagged nodes, stopping as soon as the pending count is used up. It
// needs a time when no pass is walking the list, which is why update() calls it before any entity
// work.
void OdGsContainerNode::purgePendingRemovals() {
  if (m_nPendingRemovals == 0)
    return;
  OdGsEntityNode* previous = nullptr;
  OdGsEntityNode* node = m_pFirstEntity;
  while (node && m_nPendingRemovals > 0) {
    OdGsEntityNode* next = node->nextEntity();
    if (!node->hasFlag(OdGsEntityNode::kPendingRemoval)) {
      // previous moves only over nodes that stay. In A, B, C, D with B and C flagged it remains A,
      // so A is linked first to C and then to D.
      previous = node;
      node = next;
      continue;
    }
    if (previous)
      previous->setNextEntity(next);
    else
      m_pFirstEntity = next;
    if (m_pLastEntity == node)
      m_pLastEntity = previous;
    if (m_pDisplayResume == node)
      m_pDisplayResume = next;
    node->setNextEntity(nullptr);
    if (node->hasFlag(OdGsEntityNode::kSingleThreadOnly))
      --m_nSingleThread;
    --m_nPendingRemovals;
    --m_nEntities;
    if (node->hasFlag(OdGsEntityNode::kInSpatialIndex)) {
      m_spatialIndex->remove(node);
      node->setFlags(OdGsEntityNode::kInSpatialIndex, false);
    }
    // All links, counts and the index have let go of the node by now; next was read earlier
    // because the node may not be used after this call.
    if (OdGsBaseModel* model = baseModel())
      model->deleteNode(node);
    node = next;
  }
  m_nPendingRemovals = 0;
}

// Unlike unlinkAll(), this deletes the nodes through the model. The index and the light array are
// emptied first, as they hold pointers to nodes about to go.
void OdGsContainerNode::clearEntities() {
  m_viewportState.clear();
  setFlags(kListBuilt, false);
  OdGsEntityNode* node = m_pFirstEntity;
  m_pFirstEntity = m_pLastEntity = nullptr;
  m_pDisplayResume = nullptr;
  m_spatialIndex->clear();
  m_lights.clear();
  OdGsBaseModel* model = baseModel();
  while (node) {
    OdGsEntityNode* next = node->nextEntity();
    node->destroySubitems();
    if (model)
      model->deleteNode(node);
    node = next;
  }
  m_nEntities = m_nPendingRemovals = m_nSingleThread = 0;
  setHighlightedCount(0);
}

// Keeps the entities' present recordings, with a snapshot of the view properties and the device
// class they were made for. Nothing is held without a view, without a device, or when every
// viewport is already invalid.
void OdGsContainerNode::holdMetafiles() {
  releaseHeldMetafiles();
  OdGsBaseModel* model = baseModel();
  if (!model || model->viewPropsCount() == 0)
    return;
  const OdRxClass* deviceClass = nullptr;
  for (const auto& ref : model->views())
    if (OdGsBaseVectorizeDevice* device = ref.view->baseDevice()) {
      deviceClass = device->getRxClass();
      break;
    }
  if (!deviceClass)
    return;
  bool someValid = false;
  for (OdUInt32 id = 0; id < model->viewPropsCount() && !someValid; ++id)
    someValid = !(model->viewProps(id).changes & kViewportInvalid);
  if (!someValid)
    return;
  m_heldViewState.viewList = m_viewList;
  m_heldViewState.records.clear();
  for (OdUInt32 id = 0; id < model->viewPropsCount(); ++id)
    m_heldViewState.records.append(model->viewProps(id));
  m_heldViewState.deviceClass = deviceClass;
  // A list that is only partly built is dropped and built anew. A complete one is kept and just
  // loses its viewport words, which makes needsUpdate() true for every viewport.
  if (!hasFlag(kListBuilt))
    invalidate(nullptr, nullptr, 0);
  else
    m_viewportState.clear();
  for (OdGsEntityNode* node = m_pFirstEntity; node; node = node->nextEntity())
    node->holdMetafile();
  // The flag is set last. Set before the invalidate call above, it would make that call release
  // the held state that was just stored.
  setFlags(kMetafilesHeld);
}

void OdGsContainerNode::releaseHeldMetafiles() {
  if (!hasFlag(kMetafilesHeld))
    return;
  m_heldViewState = HeldViewState();
  for (OdGsEntityNode* node = m_pFirstEntity; node; node = node->nextEntity())
    node->releaseHeldMetafile();
  setFlags(kMetafilesHeld, false);
}

// --- Update --------------------------------------------------------------------------------------

// Lists every drawable the block draws.
class WorldDrawDisplayContainer : public WorldDrawDummy {
public:
  WorldDrawDisplayContainer(OdGsBaseVectorizer& vectorizer, OdGsContainerNode& container,
                            OdGsContainerNode::ListListener* listener)
      : WorldDrawDummy(vectorizer), m_container(container), m_pListener(listener) {}
  void draw(const OdGiDrawable* drawable) override { drawNested(drawable); }
  bool drawNested(const OdGiDrawable* drawable) override {
    m_container.addEntity(const_cast<OdGiDrawable*>(drawable), false);
    // The listener is told of every drawable the block hands over, including one that addEntity
    // skipped as null or already listed.
    if (m_pListener)
      m_pListener->entityListed();
    return true;
  }

private:
  OdGsContainerNode& m_container;
  OdGsContainerNode::ListListener* m_pListener;
};

// Collects the listed nodes of what the block draws, in its order.
class WorldDrawDisplayContainerForDrawOrder : public WorldDrawDummy {
public:
  WorldDrawDisplayContainerForDrawOrder(OdGsBaseVectorizer& vectorizer,
                                        const OdGsContainerNode& container)
      : WorldDrawDummy(vectorizer), m_container(container) {}
  void draw(const OdGiDrawable* drawable) override { drawNested(drawable); }
  bool drawNested(const OdGiDrawable* drawable) override {
    auto* node = drawable ? dynamic_cast<OdGsEntityNode*>(drawable->gsNode()) : nullptr;
    if (!node || node->baseModel() != m_container.baseModel() ||
        !node->hasFlag(OdGsEntityNode::kInContainerList) ||
        !node->hasFlag(OdGsEntityNode::kDrawOrderPending | kVisited))
      return false;
    // Clearing both marks makes a second meeting with the same drawable return false, so each node
    // enters the order once. The nodes that still carry kVisited afterwards are those the block
    // did not draw.
    node->setFlags(OdGsEntityNode::kDrawOrderPending, false);
    node->setFlags(kVisited, false);
    m_order.append(node);
    return true;
  }
  // Marks the listed nodes as not yet met.
  static constexpr OdUInt32 kVisited = 0x4000000;
  OdArray<OdGsEntityNode*, OdMemoryAllocator<OdGsEntityNode*>> m_order;

private:
  const OdGsContainerNode& m_container;
};

// Rebuilds the list in the order in which the block draws. If C was added in front as C, A, B and
// the block draws A, B, C, the list becomes A, B, C. Pending removals must be purged first,
// because the counts are rebuilt here while the pending count is not. Without a drawable the list
// stays as it is.
void OdGsContainerNode::relinkInDrawOrder(OdGsUpdateContext& context) {
  const OdGiDrawablePtr block = underlyingDrawable();
  if (block.isNull())
    return;
  using Sink = WorldDrawDisplayContainerForDrawOrder;
  for (OdGsEntityNode* node = m_pFirstEntity; node; node = node->nextEntity())
    node->setFlags(Sink::kVisited);
  Sink sink(context.vectorizer(), *this);
  block->worldDraw(&sink);
  // What the block no longer draws drops out of the list.
  for (OdGsEntityNode* node = m_pFirstEntity; node; node = node->nextEntity()) {
    if (!node->hasFlag(Sink::kVisited))
      continue;
    node->setFlags(Sink::kVisited | OdGsEntityNode::kDrawOrderPending |
                       OdGsEntityNode::kInContainerList,
                   false);
    if (node->hasFlag(OdGsEntityNode::kInSpatialIndex)) {
      m_spatialIndex->remove(node);
      node->setFlags(OdGsEntityNode::kInSpatialIndex, false);
    }
  }
  OdGsEntityNode* node = m_pFirstEntity;
  // Every old link is cut, also those of nodes that dropped out, which would otherwise still point
  // into the new list.
  while (node) {
    OdGsEntityNode* next = node->nextEntity();
    node->setNextEntity(nullptr);
    node = next;
  }
  m_pFirstEntity = m_pLastEntity = m_pDisplayResume = nullptr;
  m_nEntities = m_nSingleThread = 0;
  OdUInt32 highlighted = 0;
  for (OdGsEntityNode* each : sink.m_order) {
    appendEntity(each);
    ++m_nEntities;
    if (each->hasFlag(OdGsEntityNode::kSingleThreadOnly))
      ++m_nSingleThread;
    if (each->hasFlag(kHighlighted))
      ++highlighted;
  }
  setHighlightedCount(highlighted);
}

void OdGsContainerNode::buildEntityList(OdGsBaseVectorizer& vectorizer, ListListener* listener) {
  if (const OdGiDrawablePtr block = underlyingDrawable(); !block.isNull()) {
    WorldDrawDisplayContainer sink(vectorizer, *this, listener);
    block->worldDraw(&sink);
  }
  // The list counts as built even when there is no drawable to ask, so an empty container is not
  // listed again at every update.
  setFlags(kListBuilt);
}

// An aborted regeneration leaves a list with only some of the entities. It is thrown away so that
// the next update starts from nothing instead of taking the partial list for the whole.
bool OdGsContainerNode::collectEntities(OdGsUpdateContext& context) {
  buildEntityList(context.vectorizer());
  if (context.vectorizer().regenAbort()) {
    invalidate(nullptr, nullptr, 0);
    return false;
  }
  return true;
}

void OdGsContainerNode::updateEntities(OdGsUpdateContext& context) {
  OdGsEntityNode* node = m_pFirstEntity;
  OdGsViewPartFilter* part = context.sharedData().viewPartFilter();
  const OdGsBaseVectorizeDevice* device = context.view().baseDevice();
  // A pass of a view's part with few entities left to draw stays on this thread: starting the
  // pool's threads over the whole list costs more than drawing those. On pool threads every
  // entity counts as processed (what was not is reported).
  if ((part && device && part->fewKeptMeetTheView(device->viewPartOneThreadLimit())) ||
      !odgsUpdateEntitiesMultithreaded(context, *this)) {
    // The loop stops at the first entity whose update fails, and node then names it for
    // finishEntities. Entities the part filter does not admit are passed over without stopping.
    while (node) {
      if ((!part || part->admits(context, *node)) &&
          !odgsUpdateNode(context, *node, this, m_spatialIndex.get()))
        break;
      node = node->nextEntity();
    }
  } else {
    node = nullptr;
  }
  finishEntities(context, node);
}

// Closes an update: a null node means the walk reached the end, otherwise node is the first entity
// that was not updated. In that case the rest of the list is invalidated for this view and the
// container does not become valid.
void OdGsContainerNode::finishEntities(OdGsUpdateContext& context, OdGsEntityNode* node) {
  OdGsViewImpl& view = context.view();
  OdGsBaseModel* model = baseModel();
  const OdUInt32 id = view.localViewId(model);
  // What the entities reported. Merging into the state empties the context: the container takes
  // the context's part first, or, at the root state, which also holds every pool thread's part,
  // the state's after the merge.
  OdGsUpdateState* state = context.currentState();
  if (state && state == &context.sharedData().rootState()) {
    context.mergeIntoState(*state);
    mergeResults(state->extents(), state->maxLineweightIndex(), state->awareFlags(), id);
  } else {
    mergeResults(context.extents(), context.maxLineweightIndex(), context.awareFlags(), id);
    if (state)
      context.mergeIntoState(*state);
  }
  if (!node) {
    // Changes notified while the entities were updated are kept for the next update, and so are
    // the entities a first pass of the view's part left out and those a stopped pass on the pool's
    // threads did not reach.
    const OdGsViewPartFilter* part = context.sharedData().viewPartFilter();
    // All three conditions are needed. A change that arrived during the pass, an entity left out
    // by the filter or an abort each leaves something undone, and a valid viewport would not come
    // back for it.
    const bool valid = model->changeCount() == m_nChangesAtUpdate &&
                       (!part || part->leftOut() == 0) && !context.vectorizer().regenAbort();
    setViewportValid(valid, id);
    // The view's part is drawn whole: what the passes of parts measured is of no more use.
    if (valid && !part && &context.sharedData().root() == this)
      if (OdGsBaseVectorizeDevice* device = view.baseDevice())
        device->dropViewPartExtents();
    return;
  }
  if (id >= model->viewPropsCount())
    throw OdError(eInvalidIndex);
  const OdUInt32 changes = model->viewChanges(id);
  for (; node; node = node->nextEntity())
    node->invalidate(nullptr, &view, changes);
  // The awareness merged above covers only the entities that were reached, so it is replaced with
  // everything until a full pass reports the real set.
  setViewportAwareness(id, kAwareEverything);
}

// Extents and lineweight index only grow here; they shrink when an invalidation without a view
// resets them. Awareness is replaced for the viewport, not added to.
void OdGsContainerNode::mergeResults(const OdGeExtents3d& extents, OdInt32 maxLineweightIndex,
                                     OdUInt32 awareFlags, OdUInt32 viewId) {
  if (extents.isValidExtents())
    m_extents.addExt(extents);
  if (maxLineweightIndex > m_maxLineweightIndex)
    m_maxLineweightIndex = maxLineweightIndex;
  setViewportAwareness(viewId, awareFlags);
}

void OdGsContainerNode::update(OdGsUpdateContext& context, OdGsContainerNode*, OdSiSpatialIndex*) {
  OdGsBaseModel* model = baseModel();
  OdGsViewImpl& view = context.view();
  const OdUInt32 id = view.localViewId(model);
  // Viewports that show the block get words; none of them is valid yet.
  for (OdUInt32 viewport = 0; viewport < m_viewList.length(); ++viewport)
    if (m_viewList.count(viewport) != 0)
      growViewportState(viewport);

  // The order matters: layer changes and removals come before the validity test below, and the
  // purge comes before relinking, which counts the nodes afresh and must not meet flagged ones.
  model->applyChangedLayers(view.baseDevice());
  purgePendingRemovals();
  if (m_pFirstEntity && m_pFirstEntity->hasFlag(OdGsEntityNode::kDrawOrderPending))
    relinkInDrawOrder(context);

  context.sharedData().checkViewIsLast();
  const bool stale = needsUpdate(id);
  // Read now because building the list sets kListBuilt. The work set is thus marked only after the
  // update that first lists the block, not after each one.
  const bool markWork = hasFlag(kLongTransactionBlock) && !hasFlag(kListBuilt);
  // A valid viewport is updated all the same when its word depends on the regen option and the
  // view does not have this flag set.
  const bool regenOption = !(view.viewFlags() & 0x2000) && id < m_viewportState.length() &&
                           (m_viewportState[id] & kAwareRegenOption);
  if (!hasFlag(kListBuilt) || stale || regenOption)
    updateContents(context, stale);
  if (markWork && drawableId())
    markWorkSet(odgsStubDatabase(drawableId()));
}

// Runs one pass over the contents: sets up the context, a part filter where one applies, and
// optional timing, then lists and updates the entities. The inherit flag is on only for a pass
// over a viewport that was not stale, and is off again at the end.
void OdGsContainerNode::updateContents(OdGsUpdateContext& context, bool stale) {
  if (const OdGsBaseModel* model = baseModel())
    m_nChangesAtUpdate = model->changeCount();
  OdGsViewImpl& view = context.view();
  OdGsBaseVectorizer& vectorizer = context.vectorizer();
  vectorizer.regenAccumulator().setExtents(OdGeExtents3d());
  context.setInheritFlag(!stale);
  OdGsBaseVectorizeDevice* device = view.baseDevice();
  const bool timed = device && (device->options() & OdGsBaseVectorizeDevice::kTimedUpdate);
  const auto start = std::chrono::steady_clock::now();
  // The root of a view's pass on a device that asks for the view's part first.
  std::optional<OdGsViewPartFilter> part;
  OdGsSharedUpdateData& shared = context.sharedData();
  // Only the root container creates the filter, and only when none is set; nested containers work
  // with the root's through the shared data.
  if (device && device->viewPartFirst() && &shared.root() == this && !shared.viewPartFilter())
    part.emplace(view, device->viewPartExtents());
  struct PartScope {
    OdGsSharedUpdateData& shared;
    OdGsViewPartFilter* filter;
    OdGsBaseVectorizeDevice* device;
    // The destructor detaches the filter on a normal end and on an exception alike, so the shared
    // data never keeps a pointer to the local filter. part is declared earlier and so is destroyed
    // later, which keeps the filter alive here.
    ~PartScope() {
      if (!filter)
        return;
      shared.setViewPartFilter(nullptr);
      device->addViewPartLeftOut(filter->leftOut());
      // An exception that left this destructor would end the program, so a failure to keep the
      // measurements is handled on the spot.
      try {
        filter->keepMeasured(device->keptViewPartExtents());
      } catch (...) {
        // Without them the next pass of a part measures again.
        device->dropViewPartExtents();
      }
    }
  } partScope{shared, part ? &*part : nullptr, device};
  if (part)
    shared.setViewPartFilter(&*part);
  // A list not built yet is built by the first pool thread while the others update.
  if (!hasFlag(kListBuilt) && odgsUpdateEntitiesMultithreaded(context, *this))
    finishEntities(context, nullptr);
  else if (hasFlag(kListBuilt) || collectEntities(context))
    updateEntities(context);
  if (timed)
    device->addContainerTiming(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  context.setInheritFlag(false);
}

// --- Display -------------------------------------------------------------------------------------

template <class Filter>
void OdGsContainerNode::playInOrder(OdGsDisplayContext& context, Filter&& filter) {
  // Highlighted entities are put off to a second walk so that they are drawn after the others.
  // With A, B, C, D where B and D are highlighted, the play is A, C, B, D. The filter is asked
  // once per entity, right before it would be played, so it may also change the entity's work tag.
  OdGsBaseVectorizer& vectorizer = context.vectorizer;
  const bool highlighted = hasFlag(kHighlighted);
  OdGsEntityNode* firstHighlighted = nullptr;
  OdUInt32 highlightedLeft = 0;
  OdGsEntityNode* node = m_pFirstEntity;
  for (; node; node = node->nextEntity()) {
    if (vectorizer.regenAbort())
      break;
    // Three nodes ahead the node is fetched, two ahead its recording, one ahead the start of
    // the device's geometry: each is a pointer that would stall the play when reached.
    if (OdGsEntityNode* next = node->nextEntity()) {
      next->prefetchRecording(true);
      if (OdGsEntityNode* second = next->nextEntity()) {
        second->prefetchRecording(false);
        if (const OdGsEntityNode* third = second->nextEntity())
          third->prefetchNode();
      }
    }
    if (highlighted && node->hasFlag(kHighlighted)) {
      if (!firstHighlighted)
        firstHighlighted = node;
      ++highlightedLeft;
      continue;
    }
    if (filter(*node))
      odgsDisplayEntity(context, *this, *node);
  }
  // A walk cut short leaves node at the first entity not reached, and that becomes the resume
  // point. A complete walk without highlighting leaves it null, meaning nothing is left over.
  if (node || !highlighted) {
    m_pDisplayResume = node;
    return;
  }
  if (!firstHighlighted)
    return;
  // Starts at the first highlighted entity and ends when all that were counted have had their
  // turn, so the ends of the list without any are not walked twice.
  for (node = firstHighlighted; node && highlightedLeft > 0; node = node->nextEntity()) {
    if (vectorizer.regenAbort())
      break;
    if (!node->hasFlag(kHighlighted))
      continue;
    --highlightedLeft;
    if (filter(*node))
      odgsDisplayEntity(context, *this, *node);
  }
  // An abort leaves the count above zero, with node at the place where the play stopped; a
  // finished play leaves zero and clears the resume point.
  m_pDisplayResume = highlightedLeft > 0 ? node : nullptr;
}

void OdGsContainerNode::displayEntities(OdGsDisplayContext& context) {
  playInOrder(context, [](OdGsEntityNode&) { return true; });
}

// Plays the entities whose bit for this thread is clear and sets it again, so each is played once
// per query however many regions found it. The bit is known to be clear, so adding it equals
// setting it: for thread slot 2 the bit is 4, and a tag of 3 becomes 7.
void OdGsContainerNode::displayRemaining(OdGsDisplayContext& context, OdInt32 threadBit) {
  playInOrder(context, [threadBit](OdGsEntityNode& node) {
    if (node.workTag().load() & threadBit)
      return false;
    node.workTag().fetch_add(threadBit);
    return true;
  });
}

namespace {

// Plays each entity a display query finds inside the shape.
class DisplayNode : public OdSiVisitor {
public:
  DisplayNode(const OdSiShape& shape, const OdGeTol& tolerance, OdGsDisplayContext& context,
              OdGsContainerNode& container)
      : m_shape(shape), m_tolerance(tolerance), m_context(context), m_container(container) {}
  // The index may report an entity whose box only shares a cell with the shape, so one not
  // completely inside is tested by its own extents. Without valid extents, or with unbounded ones,
  // there is nothing to test and it is played.
  void visit(OdSiEntity* entity, bool completelyInside) override {
    auto* node = static_cast<OdGsEntityNode*>(entity);
    if (!completelyInside && node->hasFlag(OdGsEntityNode::kExtentsValid) &&
        !node->hasFlag(OdGsEntityNode::kUnboundedExtents)) {
      OdGeExtents3d extents;
      if (node->extents(extents) && !m_shape.intersects(extents, false, m_tolerance))
        return;
    }
    odgsDisplayEntity(m_context, m_container, *node);
  }

private:
  const OdSiShape& m_shape;
  OdGeTol m_tolerance;
  OdGsDisplayContext& m_context;
  OdGsContainerNode& m_container;
};

} // namespace

void OdGsContainerNode::display(OdGsDisplayContext& context) {
  OdGsBaseVectorizer& vectorizer = context.vectorizer;
  const bool wasHighlighted = vectorizer.isHighlighted();
  // Inside another drawable, the highlight applies only if the vectorizer was already highlighted;
  // at the top level the container's own flag is enough.
  vectorizer.setHighlighted(hasFlag(kHighlighted) &&
                            (!vectorizer.currentDrawableDesc() || wasHighlighted));
  // Restoring in a destructor covers early returns and exceptions. The query shape must not
  // outlive this call, since it may refer to storage local to displayThroughIndex.
  struct Restore {
    OdGsBaseVectorizer& vectorizer;
    bool highlighted;
    OdGsDisplayContext& context;
    const OdSiShape* shape;
    ~Restore() {
      vectorizer.setHighlighted(highlighted);
      context.queryShape = shape;
    }
  } restore{vectorizer, wasHighlighted, context, context.queryShape};
  addLightsToVectorizer(vectorizer);

  OdGeExtents3d queryExtents;
  // An index without extents gives no box to build a query from, so every listed entity is played.
  if (!m_spatialIndex->extents(queryExtents) || !queryExtents.isValidExtents()) {
    displayEntities(context);
    return;
  }
  displayThroughIndex(context, queryExtents);
}

// Finds what to play by querying the index. A set thread bit in a work tag means not due; the
// query leaves found entities due, and displayRemaining plays those and sets their bits again. The
// index's extents are joined with the container's, so the query box covers both.
void OdGsContainerNode::displayThroughIndex(OdGsDisplayContext& context,
                                            const OdGeExtents3d& indexExtents) {
  OdGsBaseVectorizer& vectorizer = context.vectorizer;
  OdGsViewImpl& view = vectorizer.view();
  OdGeExtents3d queryExtents(indexExtents);
  if (m_extents.isValidExtents())
    queryExtents.addExt(m_extents);
  // Each thread slot owns one bit of the tag, so several threads can play the same list without
  // disturbing each other's marks.
  const OdInt32 threadBit = OdInt32(1) << vectorizer.threadSlot();
  const OdGeTol tolerance = m_spatialIndex->tolerance();
  OdGsQueryShapeStorage storage;
  const auto regions = view.invalidRects();

  if (view.mode() != 0 && regions.isEmpty()) {
    const OdSiShape& shape =
        odgsViewQueryShapeFromDevicePoints(storage, view, queryExtents, 0, nullptr);
    context.queryShape = &shape;
    // Without highlighting, entities are played straight from the query, in the order the index
    // yields them. With it, the query only marks them, since the highlighted ones must come last.
    if (!hasFlag(kHighlighted)) {
      DisplayNode visitor(shape, tolerance, context, *this);
      m_spatialIndex->query(shape, visitor);
      return;
    }
    SpIndxQueryResult visitor(shape, tolerance, threadBit);
    m_spatialIndex->query(shape, visitor);
    displayRemaining(context, threadBit);
    return;
  }

  // Every entity from the resume point on is marked as not due.
  for (OdGsEntityNode* node = m_pDisplayResume; node; node = node->nextEntity())
    node->workTag().fetch_or(threadBit);
  m_pDisplayResume = nullptr;
  if (vectorizer.regenAbort())
    return;
  // Half the pixel width of the widest lineweight, rounded up, when above one pixel.
  OdInt32 widen = 0;
  const OdInt32 pixels = view.lineweightToPixels(lineweightByIndex(m_maxLineweightIndex));
  // Geometry is indexed without its line width, so a thick line can reach into a region that its
  // extents miss. A width of 5 pixels widens the region by 3 on each side; a width of 1 leaves it
  // alone.
  if (pixels > 1)
    widen = (pixels + 1) / 2;
  auto regionShape = [&](const OdGsDeviceRect& region) -> const OdSiShape& {
    // Normalizing first puts the lower corner at x0, y0, so that widening always goes outwards.
    // With widen 3, a region from 20 to 10 becomes 7 to 23.
    const OdGsDeviceRect wide = region.normalized();
    const OdGsDevicePoint corners[2] = {{wide.x0 - widen, wide.y0 - widen},
                                        {wide.x1 + widen, wide.y1 + widen}};
    return odgsViewQueryShapeFromDevicePoints(storage, view, queryExtents, 2, corners);
  };
  if (regions.length() < 2) {
    const OdSiShape& shape =
        regions.isEmpty()
            ? odgsViewQueryShapeFromDevicePoints(storage, view, queryExtents, 0, nullptr)
            : regionShape(regions[0]);
    context.queryShape = &shape;
    // The index's box is a cube, often far larger than what the entities cover: a shape around
    // the entities' extents finds every entity in the index all the same.
    if (&shape == &OdSi::OverallSpace::instance() ||
        shape.contains(queryExtents, false, tolerance) ||
        (m_extents.isValidExtents() && shape.contains(m_extents, false, tolerance))) {
      // With everything inside the shape, the entities need no further test against it, so the
      // context gets the shape that covers all space and the index is not queried.
      context.queryShape = &OdSi::OverallSpace::instance();
      // Everything is due: the marks go back to idle (written only where one is not), each as
      // its entity is reached, which reads the entity's node once; an interrupted play leaves
      // the rest to the marking from its resume point. Highlighted entities, played after the
      // others, are marked first.
      const auto idle = [threadBit](OdGsEntityNode& node) {
        if (!(node.workTag().load(std::memory_order_relaxed) & threadBit))
          node.workTag().fetch_or(threadBit);
        return true;
      };
      if (!hasFlag(kHighlighted)) {
        playInOrder(context, idle);
        return;
      }
      // playInOrder calls the filter for highlighted entities only in its second walk, so an abort
      // in the first would leave their marks untouched. Marking the whole list beforehand avoids
      // that.
      for (OdGsEntityNode* node = m_pFirstEntity; node; node = node->nextEntity())
        idle(*node);
      displayEntities(context);
      return;
    }
    SpIndxQueryResult visitor(shape, tolerance, threadBit);
    m_spatialIndex->query(shape, visitor);
  } else {
    // The queries add up in the work tags. Each region is queried before the next shape is built,
    // because the shapes share one storage.
    for (const OdGsDeviceRect& region : regions) {
      const OdSiShape& shape = regionShape(region);
      SpIndxQueryResult visitor(shape, tolerance, threadBit);
      m_spatialIndex->query(shape, visitor);
    }
  }
  displayRemaining(context, threadBit);
}

// Layer changes are not tracked per view here, so all viewports are marked for an update.
void OdGsContainerNode::applyLayerChanges(OdGsViewImpl&) {
  setViewportValid(false);
}

// New words have all bits set, which means invalid and aware of everything. Growing from length 1
// for id 3 gives a length of 4, and viewports 1 and 2 get such words too.
void OdGsContainerNode::growViewportState(OdUInt32 viewportId) {
  if (viewportId >= m_viewportState.length())
    m_viewportState.resize(viewportId + 1, 0xFFFFFFFF);
}

// Replaces the awareness bits and keeps the invalid bit as it was, so recording what a viewport
// depends on does not make it valid.
void OdGsContainerNode::setViewportAwareness(OdUInt32 viewportId, OdUInt32 awareness) {
  growViewportState(viewportId);
  OdUInt32& word = m_viewportState[viewportId];
  word = (word & kViewportInvalid) | (awareness & ~kViewportInvalid);
}

// The argument is ignored: this overload only invalidates. Viewports without a word need no mark,
// as needsUpdate() already returns true for them.
void OdGsContainerNode::setViewportValid(bool) {
  for (OdUInt32& word : m_viewportState)
    word |= kViewportInvalid;
}

void OdGsContainerNode::setViewportValid(bool valid, OdUInt32 viewportId) {
  growViewportState(viewportId);
  OdUInt32& word = m_viewportState[viewportId];
  word = valid ? (word & ~kViewportInvalid) : (word | kViewportInvalid);
}

// An update is due when the viewport has no word yet, when its invalid bit is set, or when the
// model reports a change of a kind the contents depend on. A change outside the word's awareness
// bits is ignored.
bool OdGsContainerNode::needsUpdate(OdUInt32 viewportId) const {
  if (viewportId >= m_viewportState.length())
    return true;
  const OdUInt32 word = m_viewportState[viewportId];
  if (word & kViewportInvalid)
    return true;
  const OdGsBaseModel* model = baseModel();
  return model && viewportId < model->viewPropsCount() &&
         (word & model->viewChanges(viewportId) & ~kViewportInvalid) != 0;
}
