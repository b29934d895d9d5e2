/*
 * Offers a host the grips of a block reference, then draws, drags, flips or opens menus on them.
 * The starting point is getGripPointsWithInfo, which gives each record an OdDbSBAppData; the later
 * callbacks and moveGripPointsWithInfo learn from that object alone which grip they serve. Dynamic
 * grips work on a representation context's graph copy: an operation changes the grip element or
 * parameter there and then evaluates from its node, inside a transaction. Attribute grips are
 * known by a number, so listing and moving must count the attributes alike. A menu choice arrives
 * without a grip, so showGripMenu leaves the app data in a static pointer for applyGripMenuChoice.
 */
#include "modules/dynblocks/grips/OdDbDynBlockReferenceGripPointsPE.h"

#include "modules/dynblocks/commands/DynBlockCommands.h"
#include "modules/dynblocks/elements/OdDbBlock2PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockAction.h"
#include "modules/dynblocks/elements/OdDbBlockFlipParameter.h"
#include "modules/dynblocks/elements/OdDbBlockLinearParameter.h"
#include "modules/dynblocks/elements/OdDbBlockLookupAction.h"
#include "modules/dynblocks/elements/OdDbBlockRotationParameter.h"
#include "modules/dynblocks/elements/OdDbBlockVisibilityParameter.h"
#include "modules/dynblocks/graph/OdDbEvalGraph.h"
#include "modules/dynblocks/reference/OdDbDynBlockReference.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "platform/user/WinMenu.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>
#include <string>

namespace {

// The factory handed to the class definition below, through which the runtime class can create an
// instance by itself.
OdRxObjectPtr newAppData() {
  return OdRxObjectImpl<OdDbSBAppData>::createObject();
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbSBAppData, OdRxObject, &newAppData)

namespace {

constexpr double kPi = 3.141592653589793;
const OdChar kGraphKey[] = u"ACAD_ENHANCEDBLOCK";
// fillMenu picks one of these two names by the grip's kind and stores it in the app data, so the
// current value is read and the chosen one written under the same name.
const OdChar kLookupProperty[] = u"lookupString";
const OdChar kVisibilityProperty[] = u"VisibilityState";

// The app data of the grip a host remembers between a right click and the menu choice.
OdDbSBAppDataPtr& rememberedMenuAppData() {
  // The static smart pointer keeps the app data alive even after the grip's record has let go of
  // it. A later menu replaces it, and applyGripMenuChoice empties it.
  static OdDbSBAppDataPtr appData;
  return appData;
}

OdDbSBAppDataPtr newSBAppData() {
  return OdRxObjectImpl<OdDbSBAppData>::createObject();
}

// Also accepts classes derived from T, and is false for a null object, so callers need no null
// test of their own.
template <class T>
bool kindOf(const OdRxObject* object) {
  return dynamic_cast<const T*>(object) != nullptr;
}

// Null for a missing grip, for a record without app data and for app data of another class, which
// lets the callbacks treat foreign records as having nothing to do.
OdDbSBAppData* appDataOf(const OdDbGripInfo* grip) {
  return grip ? dynamic_cast<OdDbSBAppData*>(grip->appDataObject()) : nullptr;
}

bool isMenuGrip(const OdDbBlockGrip* grip) {
  return kindOf<OdDbBlockVisibilityGrip>(grip) || kindOf<OdDbBlockLookupGrip>(grip);
}

// A transaction on the database (none without one), aborted when an exception leaves the scope.
class TransactionScope {
public:
  // With a null database the whole scope does nothing, so callers can pass on whatever databaseOf
  // answers.
  explicit TransactionScope(OdDbDatabase* database) : m_database(database) {
    if (m_database)
      m_database->startTransaction();
  }
  ~TransactionScope() {
    // Reached with a database whenever end() did not complete, so a plain early return rolls back
    // just as an exception does.
    if (m_database)
      m_database->abortTransaction();
  }
  TransactionScope(const TransactionScope&) = delete;
  TransactionScope& operator=(const TransactionScope&) = delete;

  void end() {
    if (m_database)
      m_database->endTransaction();
    // Cleared after the transaction has ended, so that the destructor does not abort as well. If
    // ending throws, the pointer is still set and the destructor aborts.
    m_database = nullptr;
  }

private:
  OdDbDatabase* m_database;
};

OdDbDatabase* databaseOf(const OdDbBlockRepresentationContext* context) {
  return context ? context->referenceId().database() : nullptr;
}

// Whether the attribute gets a grip: visible and not lock-positioned.
bool isMovableAttribute(const OdDbAttribute* attribute) {
  // Listing and moving both use this test. Their counts must agree, or an attribute grip would
  // move a different attribute than the one it was drawn on.
  return attribute && !attribute->isInvisible() && !attribute->isPositionLocked();
}

OdDbGripInfoPtr newRecord(const OdGePoint3d& point, OdDbSBAppData* appData, OdUInt32 flags) {
  OdDbGripInfoPtr record(new OdDbGripInfo());
  record->setGripPoint(point);
  record->setAppDataObject(appData);
  // releaseGripAppData compares this class before it clears anything, so a record without it would
  // keep its app data.
  record->setAppDataClass(OdDbSBAppData::classDescriptor());
  record->setViewportDraw(&OdDbDynBlockReferenceGripPointsPE::drawGripGlyph);
  record->setGripStatus(&OdDbDynBlockReferenceGripPointsPE::releaseGripAppData);
  record->setFlags(flags);
  return record;
}

// The parameter a visibility or lookup grip drives: the first target of its node's outgoing
// edges in the graph copy that is a parameter.
OdDbBlockParameterPtr drivenParameter(OdDbBlockRepresentationContext* context,
                                      const OdDbBlockGrip* grip) {
  // The edges come from the reference's graph copy and their targets are fetched through the same
  // context, so the parameter found is the one whose change affects this reference, not the
  // definition.
  const OdDbEvalGraph* graph = context->graphCopy();
  if (!graph)
    return OdDbBlockParameterPtr();
  OdDbEvalEdgeInfoArray edges;
  graph->outEdges(grip->nodeId(), edges);
  for (const OdDbEvalEdgeInfo& edge : edges) {
    OdDbBlockParameterPtr parameter = OdDbBlockParameter::cast(context->getNode(edge.to).get());
    if (!parameter.isNull())
      return parameter;
  }
  return OdDbBlockParameterPtr();
}

// Fills in the parameter, the property name and the menu texts. When the grip drives no parameter
// the texts stay empty, and showGripMenu then passes over the grip.
void fillMenu(OdDbSBAppData* appData, OdDbBlockRepresentationContext* context,
              const OdDbBlockGrip* grip) {
  appData->parameter = drivenParameter(context, grip);
  if (appData->parameter.isNull())
    return;
  appData->propertyName =
      OdString(kindOf<OdDbBlockLookupGrip>(grip) ? kLookupProperty : kVisibilityProperty);
  OdDbBlockPropertyDescriptorArray descriptors;
  appData->parameter->describeProperties(descriptors);
  // Only the first described property supplies entries.
  if (!descriptors.isEmpty())
    for (const OdResBufPtr& value : descriptors[0].allowedValues)
      appData->values.append(oddbDynBlockValueText(value.get()));
  // The current value must appear in the menu even if it is not among the allowed ones. With
  // allowed values A and B, a current value C gives A, B, C, while a current value B leaves the
  // two entries as they are.
  const OdResBufPtr current =
      appData->parameter->propertyValue(appData->propertyName, OdGeMatrix3d::kIdentity);
  if (current.isNull())
    return;
  const OdString text = oddbDynBlockValueText(current.get());
  for (const OdString& value : appData->values)
    if (value == text)
      return;
  appData->values.append(text);
}

// Appends the grips of a dynamic block reference; `coincides` becomes true when one of them lies
// on the insertion point.
void addDynamicGrips(OdDbBlockReference* reference, bool& coincides,
                     const OdGePoint3d& insertionPoint, const OdDbDynBlockReference& dynamic,
                     OdDbGripDataPtrArray& grips) {
  // Each early return in this function leaves the grips and `coincides` untouched, so the caller
  // still adds the insertion grip and the reference can be picked up and moved.
  const OdDbObjectId definitionId = dynamic.dynamicBlockTableRecord();
  if (definitionId.isNull())
    return;
  const OdDbObjectPtr definition = definitionId.openObjectOrNull(OdDb::kForRead);
  if (definition.isNull())
    return;
  const OdDbEvalGraphPtr graph = OdDbEvalGraph::graphOf(definition, OdString(kGraphKey));
  if (graph.isNull())
    return;
  // A context the reference already has is used again; otherwise a new one is attached to it. If
  // attaching throws an OdError, the reference simply gets no dynamic grips.
  OdDbBlockRepresentationContextPtr context =
      OdDbBlockRepresentationContext::getRepresentationContext(reference);
  if (context.isNull()) {
    context = OdDbBlockRepresentationContext::createRepresentationContext();
    try {
      context->attach(dynamic, reference, graph);
    } catch (const OdError&) {
      return;
    }
  }
  // Grip elements hold positions in block coordinates; this matrix takes them to where the
  // reference stands.
  const OdGeMatrix3d transform = reference->blockTransform();
  OdDbEvalNodeIdArray nodeIds;
  graph->listNodeIds(nodeIds);
  // The ids are listed from the definition's graph, but each element is fetched from the context,
  // so its position reflects this reference's own parameter values.
  for (const OdDbEvalNodeId nodeId : nodeIds) {
    const OdDbBlockGripPtr grip = OdDbBlockGrip::cast(context->getNode(nodeId).get());
    if (!OdDbDynBlockReferenceGripPointsPE::gripIsShown(grip))
      continue;
    OdGePoint3d point = grip->currentPosition();
    point.transformBy(transform);
    // Compared after the transform, since the insertion point is not in block coordinates.
    if (point.isEqualTo(insertionPoint))
      coincides = true;
    const OdDbSBAppDataPtr appData = newSBAppData();
    appData->gripNode = grip;
    appData->context = context;
    OdUInt32 flags = OdDbDynBlockReferenceGripPointsPE::kDynamicGripFlags;
    const bool menu = isMenuGrip(grip);
    if (menu) {
      // The two flag sets share no bits, so adding works like a bitwise or: 0x5 + 0x42 = 0x47.
      flags += OdDbDynBlockReferenceGripPointsPE::kMenuGripFlags;
      fillMenu(appData, context, grip);
    }
    const OdDbGripInfoPtr record = newRecord(point, appData, flags);
    if (menu)
      record->setRightClick(&OdDbDynBlockReferenceGripPointsPE::showGripMenu);
    if (kindOf<OdDbBlockFlipGrip>(grip))
      record->setHotGrip(&OdDbDynBlockReferenceGripPointsPE::flipGripHotGrip);
    grips.append(record);
  }
}

// A zero vector comes back as zero instead of being normalised. drawGripGlyph tests for that and
// falls back to a square.
OdGeVector3d scaledTo(OdGeVector3d vector, double length) {
  if (vector.isZeroLength())
    return OdGeVector3d();
  return vector.normal() * length;
}

void polygon(OdGiViewportDraw* viewportDraw, std::initializer_list<OdGePoint3d> points) {
  // The elements of an initializer list lie in one contiguous array that lives until the call is
  // over, so its first element serves as a plain point array.
  const OdGePoint3d* first = points.begin();
  viewportDraw->geometry().polygonEye(static_cast<OdUInt32>(points.size()), first);
}

// Here s is half the side: p = (10, 20) and s = 5 give corners from (5, 15) to (15, 25).
void square(OdGiViewportDraw* viewportDraw, const OdGePoint3d& p, double s) {
  polygon(viewportDraw, {OdGePoint3d(p.x - s, p.y - s, p.z), OdGePoint3d(p.x - s, p.y + s, p.z),
                         OdGePoint3d(p.x + s, p.y + s, p.z), OdGePoint3d(p.x + s, p.y - s, p.z)});
}

} // namespace

// --- grips as records ---

OdResult OdDbDynBlockReferenceGripPointsPE::getGripPointsWithInfo(
    const OdDbEntity* entity, OdDbGripDataPtrArray& grips, double /*viewUnitSize*/,
    OdInt32 /*gripSize*/, const OdGeVector3d& /*viewDirection*/, OdInt32 /*flags*/) const {
  if (!entity)
    return eInvalidInput;
  // The checked cast throws for an entity of another class, so no error code is returned for that
  // case.
  auto* reference = const_cast<OdDbBlockReference*>(
      OdDbBlockReference::castChecked(entity).get()); // the entity lives on with its caller
  const OdGePoint3d insertionPoint = reference->position();
  const OdDbDynBlockReference dynamic(reference);
  bool coincides = false;
  if (dynamic.isDynamicBlock())
    addDynamicGrips(reference, coincides, insertionPoint, dynamic, grips);
  // Can be decided only after the dynamic grips are placed, which is why the insertion grip
  // follows them.
  if (!coincides)
    grips.append(newRecord(insertionPoint, newSBAppData(), kInsertionGripFlags));
  OdInt32 count = 0;
  for (OdDbObjectIteratorPtr it = reference->attributeIterator(); !it->done(); it->step()) {
    const OdDbAttributePtr attribute = OdDbAttribute::cast(it->entity(OdDb::kForRead).get());
    if (!isMovableAttribute(attribute))
      continue;
    const OdDbSBAppDataPtr appData = newSBAppData();
    // The number advances for movable attributes only. For a visible, a position-locked and
    // another visible attribute, the grips get 0, none and 1.
    appData->attributeIndex = count++;
    grips.append(newRecord(attribute->position(), appData, kInsertionGripFlags));
  }
  return eOk;
}

bool OdDbDynBlockReferenceGripPointsPE::gripIsShown(const OdDbBlockGrip* grip) {
  if (!grip || !grip->isEnabled())
    return false;
  const OdDbBlockParameterPtr parameter = grip->ownerParameter();
  if (parameter.isNull())
    return false;
  // A menu grip is shown without looking at actions, because choosing a state is useful even when
  // nothing else hangs on the parameter.
  if (isMenuGrip(grip))
    return true;
  const OdDbEvalGraphPtr graph = parameter->owningGraph();
  if (graph.isNull())
    return false;
  // The raw pointer stays valid because `parameter` holds the object for the rest of the function.
  const OdDbBlock2PtParameter* twoPoint = OdDbBlock2PtParameter::cast(parameter).get();
  // True for parameters that are not two-point ones and for flip parameters: one outgoing edge to
  // an action is then enough. For other two-point parameters the action must be driven by this
  // grip's own point, so one end can be shown while the other is hidden.
  const bool anyAction = !twoPoint || kindOf<OdDbBlockFlipParameter>(parameter);
  OdDbEvalEdgeInfoArray edges;
  graph->outEdges(parameter->nodeId(), edges);
  for (const OdDbEvalEdgeInfo& edge : edges) {
    const OdDbBlockActionPtr action = OdDbBlockAction::cast(graph->openNode(edge.to).get());
    if (action.isNull())
      continue;
    // twoPoint is used only when anyAction is false, which implies that it is not null.
    if (anyAction || twoPoint->gripDrivesAction(grip->slotInParameter(), action))
      return true;
  }
  return false;
}

// --- moving ---

OdResult OdDbDynBlockReferenceGripPointsPE::moveGripPointsWithInfo(OdDbEntity* entity,
                                                                   const OdDbVoidPtrArray& grips,
                                                                   const OdGeVector3d& offset,
                                                                   OdInt32 /*flags*/) const {
  // Tested before the entity, so an empty list succeeds even with a null entity.
  if (grips.isEmpty())
    return eOk;
  if (!entity)
    return eInvalidInput;
  // With several grips the app data is not looked at: the entity is moved as a whole and no
  // parameter changes.
  if (grips.length() > 1)
    return entity->transformBy(OdGeMatrix3d::translation(offset));
  // The entry must be the OdDbSBAppData of a record made here; this cast cannot check it.
  const auto* appData = reinterpret_cast<const OdDbSBAppData*>(grips[0]);
  if (!appData)
    return eInvalidInput;
  OdDbBlockReference* reference = OdDbBlockReference::castChecked(entity).get();
  if (!appData->gripNode.isNull()) {
    // Opened before the context is looked up, so the return for a missing context aborts it.
    TransactionScope transaction(entity->database());
    // The grip element belongs to the graph copy of the context the grip was made with.
    const OdDbBlockRepresentationContextPtr context =
        appData->context.isNull()
            ? OdDbBlockRepresentationContext::getRepresentationContext(reference)
            : appData->context;
    if (context.isNull())
      return eInvalidInput;
    // The offset arrives in the coordinates of the reference's position, while the grip element
    // works in block coordinates. For an unrotated reference scaled by 2, an offset of (10, 0, 0)
    // becomes (5, 0, 0).
    OdGeVector3d blockOffset = offset;
    blockOffset.transformBy(reference->blockTransform().inverse());
    OdDbBlockGrip* grip = appData->gripNode.get();
    // The new position must be set before the evaluation, which starts at this grip's node.
    grip->setUpdatedPosition(grip->updatedPosition() + blockOffset);
    const OdResult result = context->evaluateFromNode(grip->nodeId());
    // The transaction is ended whatever the evaluation answers; the result code is passed on to
    // the caller.
    transaction.end();
    return result;
  }
  const OdGeMatrix3d translation = OdGeMatrix3d::translation(offset);
  if (appData->attributeIndex < 0) {
    // The attributes are entities of their own, so each is moved by the same translation to keep
    // its place relative to the block.
    reference->setPosition(reference->position() + offset);
    for (OdDbObjectIteratorPtr it = reference->attributeIterator(); !it->done(); it->step())
      OdDbEntity::cast(it->entity(OdDb::kForWrite).get())->transformBy(translation);
    return eOk;
  }
  OdInt32 count = 0;
  // Repeats the counting of getGripPointsWithInfo. The comparison comes before the increment: with
  // visible, locked, visible and index 1, the first is compared as 0, the second is skipped and
  // the third matches. If none matches, nothing moves and the answer is still eOk.
  for (OdDbObjectIteratorPtr it = reference->attributeIterator(); !it->done(); it->step()) {
    if (!isMovableAttribute(OdDbAttribute::cast(it->entity(OdDb::kForRead).get())))
      continue;
    if (count++ == appData->attributeIndex) {
      // Only the attribute that is really moved gets opened for writing; the search itself opens
      // them for reading.
      OdDbEntity::cast(it->entity(OdDb::kForWrite).get())->transformBy(translation);
      break;
    }
  }
  return eOk;
}

// --- the operations without a form here ---

OdResult OdDbDynBlockReferenceGripPointsPE::getGripPoints(const OdDbEntity*,
                                                          OdGePoint3dArray&) const {
  // Here and in the seven functions below, the arguments are not touched, so output arrays keep
  // what they held.
  return eNotImplementedYet;
}

OdResult OdDbDynBlockReferenceGripPointsPE::moveGripPointsAt(OdDbEntity*, const OdGeIntArray&,
                                                             const OdGeVector3d&) const {
  return eNotImplementedYet;
}

OdResult OdDbDynBlockReferenceGripPointsPE::getStretchPoints(const OdDbEntity*,
                                                             OdGePoint3dArray&) const {
  return eNotImplementedYet;
}

OdResult OdDbDynBlockReferenceGripPointsPE::moveStretchPointsAt(OdDbEntity*, const OdGeIntArray&,
                                                                const OdGeVector3d&) const {
  return eNotImplementedYet;
}

OdResult OdDbDynBlockReferenceGripPointsPE::getOsnapPoints(const OdDbEntity*, OdDb::OsnapMode,
                                                           OdGsMarker, const OdGePoint3d&,
                                                           const OdGePoint3d&, const OdGeMatrix3d&,
                                                           OdGePoint3dArray&,
                                                           const OdGeMatrix3d&) const {
  return eNotImplementedYet;
}

OdResult OdDbDynBlockReferenceGripPointsPE::getOsnapPointsWithTransform(
    const OdDbEntity*, OdDb::OsnapMode, OdGsMarker, const OdGePoint3d&, const OdGePoint3d&,
    const OdGeMatrix3d&, OdGePoint3dArray&) const {
  return eNotImplementedYet;
}

OdResult OdDbDynBlockReferenceGripPointsPE::getSubentGripPoints(const OdDbEntity*,
                                                                const OdDbSubentityPath&,
                                                                OdDbGripDataPtrArray&, double,
                                                                OdInt32, const OdGeVector3d&,
                                                                OdInt32) const {
  return eNotImplementedYet;
}

OdResult OdDbDynBlockReferenceGripPointsPE::moveSubentGripPoints(OdDbEntity*,
                                                                 const OdDbSubentityPathArray&,
                                                                 const OdDbVoidPtrArray&,
                                                                 const OdGeVector3d&,
                                                                 OdInt32) const {
  return eNotImplementedYet;
}

// --- the records' operations ---

void OdDbDynBlockReferenceGripPointsPE::drawGripGlyph(OdDbGripInfo* grip,
                                                      OdGiViewportDraw* viewportDraw,
                                                      const OdDbObjectId& entityId,
                                                      OdInt32 drawType, const OdGePoint3d* point,
                                                      OdInt32 gripSize) {
  if (!grip || !viewportDraw)
    return;
  const OdGiViewport& viewport = viewportDraw->viewport();
  // A point passed by the caller takes precedence over the one stored in the record.
  const OdGePoint3d world = point ? *point : grip->gripPoint();
  const OdGeMatrix3d worldToEye = viewport.getWorldToEyeTransform();
  const OdGePoint3d p = OdGePoint3d(world).transformBy(worldToEye);
  OdGePoint2d density;
  viewport.getPixelDensity(world, density);
  // Guards the division below. Written as a negated comparison, it also rejects a density that is
  // not a number.
  if (!(std::fabs(density.x) > 1e-12))
    return;
  // Turns the grip size from pixels into a length in eye coordinates, which keeps the glyph
  // equally large on screen at any zoom. A size of 10 at 4 pixels per unit gives 2.5 units, times
  // whatever scale the eye transform has.
  const double s = OdGeVector3d(gripSize / density.x, 0.0, 0.0).transformBy(worldToEye).length();

  const OdDbSBAppData* appData = appDataOf(grip);
  const OdDbBlockGrip* node = appData ? appData->gripNode.get() : nullptr;
  // Draw type 0 alone tells dynamic grips from the others. Types without a case, such as 3, take
  // the plain colour.
  OdUInt16 color = kPlainGripColor;
  switch (drawType) {
  case 0:
    color = node ? kDynamicGripColor : kPlainGripColor;
    break;
  case 1:
    color = kHoverGripColor;
    break;
  case 2:
    color = kHotGripColor;
    break;
  default:
    color = kPlainGripColor;
    break;
  }
  OdGiSubEntityTraits& traits = viewportDraw->subEntityTraits();
  // The traits apply to what is drawn after them, so they are set before the first polygon.
  traits.setColor(color);
  traits.setFillType(kOdGiFillAlways);

  const OdGeVector3d zAxis = OdGeVector3d::kZAxis;
  // Insertion and attribute grips have no grip element, so this test has to come before those on
  // the element's kind.
  if (!node) {
    square(viewportDraw, p, s);
  } else if (kindOf<OdDbBlockRotationGrip>(node)) {
    OdGePoint3d circle[8];
    for (int i = 0; i < 8; ++i) {
      // Steps of 45 degrees: i = 0 is the point to the right of the centre, i = 2 the one above
      // it.
      const double angle = 2.0 * kPi * i / 8.0;
      circle[i] = OdGePoint3d(p.x + s * std::cos(angle), p.y + s * std::sin(angle), p.z);
    }
    viewportDraw->geometry().polygonEye(8, circle);
  } else if (const OdDbBlockLinearGrip* linear = OdDbBlockLinearGrip::cast(node).get()) {
    // The orientation is in block coordinates, so it goes through the reference's transform and
    // then to the eye. If the entity cannot be opened as a block reference, the first step is left
    // out.
    OdGeVector3d d = linear->orientation();
    if (const OdDbBlockReferencePtr reference =
            OdDbBlockReference::cast(entityId.openObjectOrNull(OdDb::kForRead).get());
        !reference.isNull())
      d.transformBy(reference->blockTransform());
    d.transformBy(worldToEye);
    // Scaled after both transforms, so neither the block's scale nor the view's changes the size
    // of the triangle.
    d = scaledTo(d, s);
    if (d.isZeroLength()) {
      square(viewportDraw, p, s);
    } else {
      // The tip lies at d and the other corners at 135 and 225 degrees from it. For d = (s, 0)
      // they are about (-0.71s, 0.71s) and (-0.71s, -0.71s).
      polygon(viewportDraw, {p + d, p + OdGeVector3d(d).rotateBy(3.0 * kPi / 4.0, zAxis),
                             p + OdGeVector3d(d).rotateBy(5.0 * kPi / 4.0, zAxis)});
    }
  } else if (isMenuGrip(node)) {
    // With s = 6 the bar reaches from 1 below to 1 above the point, and the triangle runs from 3
    // below it down to its tip at 12 below.
    polygon(viewportDraw,
            {OdGePoint3d(p.x - s, p.y - s / 6.0, p.z), OdGePoint3d(p.x - s, p.y + s / 6.0, p.z),
             OdGePoint3d(p.x + s, p.y + s / 6.0, p.z), OdGePoint3d(p.x + s, p.y - s / 6.0, p.z)});
    polygon(viewportDraw,
            {OdGePoint3d(p.x - s, p.y - s / 2.0, p.z), OdGePoint3d(p.x + s, p.y - s / 2.0, p.z),
             OdGePoint3d(p.x, p.y - 2.0 * s, p.z)});
  } else if (const OdDbBlockFlipGrip* flip = OdDbBlockFlipGrip::cast(node).get()) {
    const OdGeVector3d v = scaledTo(flip->orientation(), s);
    if (v.isZeroLength()) {
      square(viewportDraw, p, s);
    } else {
      // w stands across the arrow at three quarters of its length. For v = (s, 0) the head has its
      // tip at (s, 0) and its base from (0, 0.75s) to (0, -0.75s), and the shaft, 0.75s wide, runs
      // back to x = -s.
      const OdGeVector3d w = OdGeVector3d(v).rotateBy(kPi / 2.0, zAxis) * 0.75;
      polygon(viewportDraw,
              {p + w / 2.0, p + w, p + v, p - w, p - w / 2.0, p - v - w / 2.0, p - v + w / 2.0});
    }
  } else {
    square(viewportDraw, p, s);
  }
}

void OdDbDynBlockReferenceGripPointsPE::releaseGripAppData(OdDbGripInfo* grip,
                                                           const OdDbObjectId& /*entityId*/,
                                                           OdInt32 status) {
  // The class is compared first, so app data that another extension put into a record stays alone.
  if (grip && grip->appDataClass() == OdDbSBAppData::classDescriptor() &&
      (status == 1 || status == 2))
    grip->setAppData(0);
}

OdResult OdDbDynBlockReferenceGripPointsPE::showGripMenu(const OdDbGripDataPtrArray& grips,
                                                         const OdDbObjectId& /*entityId*/,
                                                         HMENU__*& menu,
                                                         OdDbGripMenuCallback& callback) {
  for (const OdDbGripInfoPtr& grip : grips) {
    OdDbSBAppData* appData = appDataOf(grip.get());
    if (!appData || appData->values.isEmpty())
      continue;
    // Replaced on every pass together with the menu, so that the remembered app data belongs to
    // the menu that is handed out.
    rememberedMenuAppData() = appData;
    callback = &applyGripMenuChoice;
    // Only the last menu reaches the host.
    if (menu)
      DestroyMenu(menu);
    menu = CreatePopupMenu();
    // Ids start at 1 because applyGripMenuChoice takes 0 as no choice. The insert position is
    // counted from 0, hence id - 1 below.
    UINT id = 1;
    for (const OdString& value : appData->values) {
      // A copy, because the menu item structure takes a pointer to text that is not const.
      std::u16string text(value.wideChars());
      MENUITEMINFOW item{};
      item.cbSize = sizeof(item);
      item.fMask = MIIM_ID | MIIM_STRING | MIIM_FTYPE;
      item.fType = MFT_STRING;
      item.wID = id;
      item.dwTypeData = text.data();
      item.cch = static_cast<UINT>(text.size());
      InsertMenuItemW(menu, id - 1, TRUE, &item);
      ++id;
    }
  }
  return eOk;
}

void OdDbDynBlockReferenceGripPointsPE::applyGripMenuChoice(OdUInt32 menuItemId) {
  const OdDbSBAppDataPtr appData = rememberedMenuAppData();
  // Released before the checks, so that no return leaves a stale grip behind; the local pointer
  // keeps the object alive until the end.
  rememberedMenuAppData().release();
  // Valid ids run from 1 to the number of entries, and id 1 stands for values[0].
  if (appData.isNull() || menuItemId == 0 || menuItemId > appData->values.length() ||
      appData->parameter.isNull() || appData->context.isNull())
    return;
  TransactionScope transaction(databaseOf(appData->context));
  // The value has to be in place before the evaluation, which starts at the parameter's node, not
  // at the grip's.
  appData->parameter->setPropertyValue(
      appData->propertyName, OdGeMatrix3d::kIdentity,
      OdResBuf::newRbFromOdString(0, appData->values[menuItemId - 1]));
  appData->context->evaluateFromNode(appData->parameter->nodeId());
  transaction.end();
}

OdResult OdDbDynBlockReferenceGripPointsPE::flipGripHotGrip(OdDbGripInfo* grip,
                                                            const OdDbObjectId& /*entityId*/,
                                                            OdInt32 contextFlags) {
  if (contextFlags & 1)
    return eOk;
  const OdDbSBAppData* appData = appDataOf(grip);
  OdDbBlockFlipGrip* flip =
      appData ? dynamic_cast<OdDbBlockFlipGrip*>(appData->gripNode.get()) : nullptr;
  // A record whose app data holds no flip grip is left unchanged, and eOk is returned.
  if (!flip)
    return eOk;
  if (appData->context.isNull())
    return eInvalidInput;
  TransactionScope transaction(databaseOf(appData->context));
  // Any state other than 0 becomes 0, and 0 becomes 1, so two clicks restore the first state.
  flip->setUpdatedState(flip->updatedState() ? 0 : 1);
  const OdResult result = appData->context->evaluateFromNode(flip->nodeId());
  transaction.end();
  // After a successful flip the grips may lie elsewhere, so the host is asked to fetch them again.
  return result != eOk ? result : eGetNewGripPoints;
}
