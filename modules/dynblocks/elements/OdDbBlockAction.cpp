/*
 * Carries the behaviour shared by block actions: finding the parameter that drives an action,
 * transforming selected objects and filing the location, the selection and a list of integers.
 * transformIds splits the ids in two: graph elements are transformed through their counterpart
 * nodes in the representation context, and the other objects through the entities the context maps
 * them to. The driver is looked up in the evaluation graph by drivingNodeId, and drivingParameter
 * opens the node it names.
 */
#include "modules/dynblocks/elements/OdDbBlockAction.h"

#include "modules/dynblocks/elements/OdDbBlockActionImpl.h"
#include "modules/dynblocks/elements/OdDbBlockParameter.h"
#include "modules/dynblocks/graph/OdDbEvalGraph.h"
#include "modules/dynblocks/reference/OdDbBlockRepresentationContext.h"

#include "database/core/values/OdDbFiler.h"
#include "database/entities/base/OdDbEntity.h"
#include "geometry/values/OdGeMatrix3d.h"

namespace {

const OdChar kActionMarker[] = u"AcDbBlockAction";

OdDbBlockActionImpl* actionImpl(const OdDbBlockAction* action) {
  return OdDbBlockActionImpl::getImpl(action);
}

// A count filed in 32 bits of which the low 16 count, sign-extended.
OdUInt32 readShortCount(OdDbDwgFiler* filer, OdUInt32 minBitsPerItem,
                        OdDbDwgFiler::RecordPart part) {
  // The high 16 bits are discarded: 0x00010003 reads as 3, and 0x0000FFFF as -1, which counts as
  // no items. The largest count that can be read is thus 32767.
  const OdInt16 count = OdInt16(filer->readInt32());
  return count <= 0 ? 0 : filer->checkedCount(count, minBitsPerItem, part);
}

} // namespace

OD_DB_DEFINE_CLASS(OdDbBlockAction, OdDbBlockElement)

OdRxObjectPtr OdDbBlockAction::pseudoConstructor() {
  return OdRxObjectPtr();
}

// --- implementation ---

OdDbBlockRepresentationContext*
OdDbBlockActionImpl::representationContext(const OdDbEvalContext* context) {
  // Evaluation data of another type gives null, which transformIds answers with false.
  return dynamic_cast<OdDbBlockRepresentationContext*>(evaluationData(context));
}

bool OdDbBlockActionImpl::transformIds(OdDbBlockRepresentationContext* context,
                                       const OdDbObjectIdArray& ids, const OdGeMatrix3d& xform) {
  if (!context)
    return false;
  OdDbObjectIdArray entities;
  for (const OdDbObjectId& id : ids) {
    // The object is opened only for reading, to learn what it is; the transform goes to its
    // counterpart. An id that cannot be opened throws and ends the whole run.
    const OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForRead);
    const OdDbBlockElementPtr element = OdDbBlockElement::cast(object.get());
    if (element.isNull()) {
      entities.append(id);
      continue;
    }
    const OdDbEvalExprPtr node = context->getNode(element->nodeId());
    // An element without a node in the context is skipped and does not make the result false.
    if (node.isNull())
      continue;
    const OdDbBlockElementPtr counterpart = OdDbBlockElement::castChecked(node.get());
    counterpart->transformBy(xform);
    const OdDbBlockParameterPtr parameter = OdDbBlockParameter::cast(counterpart.get());
    // A parameter that does not chain actions accepts the move at once, so a two-point parameter's
    // current points catch up and its deltas return to 0. One that chains keeps the difference
    // between its current and updated points.
    if (!parameter.isNull() && !parameter->chainsActions())
      parameter->onEvaluationEnd(true);
  }
  // A selection made up only of graph elements is finished here and counts as success.
  if (entities.isEmpty())
    return true;
  OdDbEntityPtrArray counterparts;
  // The entities are mapped together before the first of them is transformed, so a failure leaves
  // them all unmoved, although elements handled in the loop above have already been transformed.
  if (!context->mapDefinitionEntities(entities, counterparts))
    return false;
  for (const OdDbEntityPtr& entity : counterparts)
    entity->transformBy(xform);
  return true;
}

bool OdDbBlockActionImpl::connectedReal(const OdDbEvalExpr* self, OdDbEvalNodeId nodeId,
                                        const OdString& valueName, double& value) {
  // On every path that returns false `value` is left alone, so a caller can preset a default. 0
  // stands for an input that is not connected.
  if (nodeId == 0)
    return false;
  const OdDbEvalExprPtr node = openGraphNode(self, nodeId, OdDb::kForRead);
  if (node.isNull())
    return false;
  const OdResBufPtr answer =
      OdDbEvalConnectable::castChecked(node.get())->connectionValue(valueName);
  // A value of another kind is refused, such as the point a two-point parameter answers for
  // "UpdatedEnd".
  if (!isRealValue(answer))
    return false;
  value = answer->getDouble();
  return true;
}

// --- action ---

bool OdDbBlockAction::canActivate() const {
  return actionImpl(this)->m_modeByte != 0;
}

OdGePoint3d OdDbBlockAction::location() const {
  return actionImpl(this)->m_location;
}

void OdDbBlockAction::setLocation(const OdGePoint3d& location) {
  actionImpl(this)->m_location = location;
}

OdDbEvalNodeId OdDbBlockAction::drivingNodeId() const {
  requireOpenForRead();
  const OdDbEvalGraphPtr graph = owningGraph();
  if (graph.isNull())
    return 0;
  OdDbEvalEdgeInfoArray edges;
  graph->inEdges(actionImpl(this)->m_nodeId, edges);
  for (const OdDbEvalEdgeInfo& edge : edges) {
    // Edges flagged as traversed in reverse do not make their source the driver. The first other
    // incoming edge decides, so with several of them the graph's edge order matters.
    if (!(edge.flags & OdDbEvalGraph::kTraversedReverse))
      return edge.from;
  }
  return 0;
}

OdDbObjectIdArray& OdDbBlockAction::selectedEntities(OdDbObjectIdArray& entities) const {
  const OdDbBlockActionImpl* impl = actionImpl(this);
  const OdDbObjectId owner = impl->ownerId();
  for (const OdDbObjectId& id : impl->m_selection) {
    // Inside a database, an object with the same owner as this action is taken for a graph element
    // and left out. The remaining ids are appended to whatever the caller's array already holds.
    const OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForRead);
    // An action outside a database (of a graph copy) has no owner: every element is of a graph.
    const bool element =
        owner.isNull() ? !OdDbEvalExpr::cast(object.get()).isNull() : object->ownerId() == owner;
    if (!element)
      entities.append(id);
  }
  return entities;
}

OdDbBlockParameterPtr OdDbBlockAction::drivingParameter(OdDb::OpenMode mode) const {
  const OdDbEvalNodeId driving = drivingNodeId();
  if (driving == 0)
    return OdDbBlockParameterPtr();
  const OdDbEvalExprPtr node = OdDbBlockElementImpl::openGraphNode(this, driving, mode);
  // No driver or no such node gives null, but a driving node that is not a parameter is an error
  // raised by castChecked.
  return node.isNull() ? OdDbBlockParameterPtr() : OdDbBlockParameter::castChecked(node.get());
}

OdDbObjectIdArray OdDbBlockAction::selection() const {
  requireOpenForRead();
  return actionImpl(this)->m_selection;
}

void OdDbBlockAction::setSelection(const OdDbObjectIdArray& selection) {
  requireOpenForWrite();
  actionImpl(this)->m_selection = selection;
}

// --- filing ---

OdResult OdDbBlockAction::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlockElement::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockActionImpl* impl = actionImpl(this);
  impl->m_location = filer->readPoint3d();
  const OdUInt32 selected = readShortCount(filer, 8, OdDbDwgFiler::RecordPart::kReferences);
  // Emptied first, so that reading into an object that already has a selection replaces it; the
  // integer list below is treated the same way.
  impl->m_selection.clear();
  for (OdUInt32 i = 0; i < selected; ++i)
    impl->m_selection.append(filer->readSoftPointerId());
  const OdUInt32 values = readShortCount(filer, 2, OdDbDwgFiler::RecordPart::kData);
  impl->m_idList.clear();
  for (OdUInt32 i = 0; i < values; ++i)
    impl->m_idList.append(filer->readInt32());
  return eOk;
}

void OdDbBlockAction::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlockElement::writeDwgFields(filer);
  const OdDbBlockActionImpl* impl = actionImpl(this);
  filer->writePoint3d(impl->m_location);
  // Written as a full 32-bit number, of which readShortCount uses the low 16 bits.
  filer->writeInt32(OdInt32(impl->m_selection.length()));
  for (const OdDbObjectId& id : impl->m_selection)
    filer->writeSoftPointerId(id);
  filer->writeInt32(OdInt32(impl->m_idList.length()));
  for (const OdInt32 value : impl->m_idList)
    filer->writeInt32(value);
}

OdResult OdDbBlockAction::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlockElement::readDxfFields(filer), filer, kActionMarker))
    return result;
  OdDbBlockActionImpl* impl = actionImpl(this);
  // Cleared once before the loop, because the groups below append and may come in either order.
  impl->m_idList.clear();
  impl->m_selection.clear();
  // Up to `count` groups of the entry code; the first other group goes back to the filer.
  const auto readList = [filer](OdInt16 count, int entryCode, const auto& take) {
    // Stops at the announced count even if more entries follow, and at the end of the subclass
    // data if there are fewer; a count of 0 or below reads nothing.
    for (OdInt16 i = 0; i < count && !filer->atSubclassDataEnd(); ++i) {
      if (filer->nextItem() != entryCode) {
        filer->pushBackItem();
        return;
      }
      take();
    }
  };
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 70:
      readList(filer->readInt16(), 91, [&] { impl->m_idList.append(filer->readInt32()); });
      break;
    case 71:
      readList(filer->readInt16(), 330, [&] { impl->m_selection.append(filer->readObjectId()); });
      break;
    case 1010:
      filer->readPoint3d(impl->m_location);
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbBlockAction::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockElement::writeDxfFields(filer);
  const OdDbBlockActionImpl* impl = actionImpl(this);
  filer->writeSubclassMarker(OdString(kActionMarker));
  // The integer list comes before the selection here, the reverse of the DWG order. Codes 70 and
  // 71 tell the reader which list follows, so each count must directly precede its entries.
  filer->writeInt16(70, OdInt16(impl->m_idList.length()));
  for (const OdInt32 value : impl->m_idList)
    filer->writeInt32(91, value);
  filer->writeInt16(71, OdInt16(impl->m_selection.length()));
  for (const OdDbObjectId& id : impl->m_selection)
    filer->writeObjectId(330, id);
  filer->writePoint3d(1010, impl->m_location);
}
