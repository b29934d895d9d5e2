/*
 * Moves chosen points of entities and of other block elements by one offset built from two
 * connected reals. Evaluation gets both reals, maps the listed definition entities to their
 * counterparts in the representation and moves their stretch points, then moves the grip points of
 * the listed elements. Entities come first because a failed mapping has to end the evaluation
 * before anything has moved. The rest stores the lists, the frame and the offset settings, and
 * files them in an order that the read and write methods share.
 */
#include "modules/dynblocks/elements/OdDbBlockStretchAction.h"

#include "modules/dynblocks/elements/OdDbBlockActionWithBasePtImpl.h"
#include "modules/dynblocks/elements/OdDbBlockParameter.h"
#include "modules/dynblocks/reference/OdDbBlockRepresentationContext.h"

#include "database/core/values/OdDbFiler.h"
#include "database/entities/base/OdDbEntity.h"

// The angle-offset base supplies displacement() and the multiplier and angle fields behind the
// accessors below.
class OdDbBlockStretchActionImpl
    : public OdDbConnectionPointsImpl<2, OdDbBlockAngleOffsetActionImpl> {
public:
  static OdDbBlockStretchActionImpl* getImpl(const OdDbBlockStretchAction* action) {
    return static_cast<OdDbBlockStretchActionImpl*>(OdDbObjectImpl::getImpl(action));
  }

  OdDbBlockStretchActionImpl();

  // The listed points move by the connected displacement; false when a connection is unset or
  // answers no real, or when the representation lacks a listed entity (then no element moves
  // either). True at once for an empty selection.
  bool evaluate(OdDbBlockElement* element, const OdDbEvalContext* context) override;

  // Ids of entities in the block definition, each with the indices of its points to move; evaluate
  // maps them to the representation's entities before touching any.
  OdDbBlockStretchEntityArray m_entities;
  OdDbBlockStretchElementArray m_elements;
  // Kept for callers and for filing; evaluate picks its points from the two lists above and does
  // not consult the frame.
  OdArray<OdGePoint2d> m_frame;
};

namespace {

const OdChar kStretchMarker[] = u"AcDbBlockStretchAction";

const OdDbConnectionPointName kStretchPoints[] = {{u"DeltaX", 40}, {u"DeltaY", 40}};

OdDbBlockStretchActionImpl* stretchImpl(const OdDbBlockStretchAction* action) {
  return OdDbBlockStretchActionImpl::getImpl(action);
}

// The count of the next group as the number of indices, then up to that many group-94 values;
// the first other group goes back to the filer.
OdGeIntArray readDxfIndices(OdDbDxfFiler* filer) {
  OdGeIntArray indices;
  if (filer->atSubclassDataEnd())
    return indices;
  // The code is not looked at because it differs by caller: 74 after an entity, 76 after an
  // element.
  filer->nextItem();
  const OdInt16 count = filer->readInt16();
  // The count is an upper limit. A count of 3 followed by two 94 groups and a 331 gives two
  // indices, and the 331 goes back so that the caller's loop can start its next entry with it.
  for (OdInt16 i = 0; i < count && !filer->atSubclassDataEnd(); ++i) {
    if (filer->nextItem() != 94) {
      filer->pushBackItem();
      break;
    }
    indices.append(filer->readInt32());
  }
  return indices;
}

void writeDxfIndices(OdDbDxfFiler* filer, int countCode, const OdGeIntArray& indices) {
  filer->writeInt16(countCode, OdInt16(indices.length()));
  for (const OdInt32 index : indices)
    filer->writeInt32(94, index);
}

} // namespace

OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockStretchAction, OdDbBlockAction, OdDbBlockStretchActionImpl)

OdDbBlockStretchActionImpl::OdDbBlockStretchActionImpl()
    : OdDbConnectionPointsImpl(kStretchPoints) {}

bool OdDbBlockStretchActionImpl::evaluate(OdDbBlockElement* element,
                                          const OdDbEvalContext* context) {
  if (m_selection.isEmpty())
    return true;
  OdDbBlockRepresentationContext* representation = representationContext(context);
  double dx = 0.0;
  double dy = 0.0;
  // Both reals must be available before anything moves. The null test stands first since the
  // representation is dereferenced further down.
  if (!representation || !connectedReal(element, m_points[0].nodeId, m_points[0].otherName, dx) ||
      !connectedReal(element, m_points[1].nodeId, m_points[1].otherName, dy))
    return false;
  const OdGeVector3d offset = displacement(dx, dy);
  if (!m_entities.isEmpty()) {
    OdDbObjectIdArray ids;
    for (const OdDbBlockStretchEntity& entry : m_entities)
      ids.append(entry.entityId);
    OdDbEntityPtrArray entities;
    // Entities and list entries are paired by position below, so a result of another length cannot
    // be used and ends the evaluation while nothing has moved yet.
    if (!representation->mapDefinitionEntities(ids, entities) ||
        entities.length() != m_entities.length())
      return false;
    // Entry i holds the indices for entity i, the ids having been gathered in list order.
    for (unsigned i = 0; i < entities.length(); ++i)
      entities[i]->moveStretchPointsAt(m_entities[i].indices, offset);
  }
  for (const OdDbBlockStretchElement& entry : m_elements) {
    const OdDbEvalExprPtr node = representation->getNode(entry.nodeId);
    // A missing node is passed over and the remaining elements still move, unlike a missing
    // entity, which fails the whole evaluation.
    if (node.isNull())
      continue;
    const OdDbBlockElementPtr stretched = OdDbBlockElement::castChecked(node.get());
    stretched->moveGripPoints(entry.indices, offset);
    // An element need not be a parameter: cast then gives null, where castChecked above insists on
    // its class. The closing call goes to parameters that do not chain actions.
    const OdDbBlockParameterPtr parameter = OdDbBlockParameter::cast(stretched.get());
    if (!parameter.isNull() && !parameter->chainsActions())
      parameter->onEvaluationEnd(true);
  }
  return true;
}

OdUInt8 OdDbBlockStretchAction::xyKind() const {
  requireOpenForRead();
  // evaluate asks for both connected reals whatever this kind is.
  return stretchImpl(this)->m_modeByte;
}

void OdDbBlockStretchAction::setXYKind(OdUInt8 kind) {
  requireOpenForWrite();
  stretchImpl(this)->m_modeByte = kind;
}

double OdDbBlockStretchAction::distanceMultiplier() const {
  requireOpenForRead();
  return stretchImpl(this)->m_distanceMultiplier;
}

void OdDbBlockStretchAction::setDistanceMultiplier(double multiplier) {
  requireOpenForWrite();
  stretchImpl(this)->m_distanceMultiplier = multiplier;
}

double OdDbBlockStretchAction::angleOffset() const {
  requireOpenForRead();
  return stretchImpl(this)->m_angleOffset;
}

void OdDbBlockStretchAction::setAngleOffset(double angle) {
  requireOpenForWrite();
  OdDbBlockStretchActionImpl* impl = stretchImpl(this);
  // The current angle restarts from the newly authored one, so the two agree after this call.
  impl->m_angleOffset = impl->m_currentAngleOffset = angle;
}

double OdDbBlockStretchAction::currentAngleOffset() const {
  requireOpenForRead();
  return stretchImpl(this)->m_currentAngleOffset;
}

OdDbBlockStretchEntityArray OdDbBlockStretchAction::stretchedEntities() const {
  requireOpenForRead();
  // Returned by value, as the other lists are: changing the result leaves the action alone until
  // it is passed to the setter.
  return stretchImpl(this)->m_entities;
}

void OdDbBlockStretchAction::setStretchedEntities(const OdDbBlockStretchEntityArray& entities) {
  requireOpenForWrite();
  stretchImpl(this)->m_entities = entities;
}

OdDbBlockStretchElementArray OdDbBlockStretchAction::stretchedElements() const {
  requireOpenForRead();
  return stretchImpl(this)->m_elements;
}

void OdDbBlockStretchAction::setStretchedElements(const OdDbBlockStretchElementArray& elements) {
  requireOpenForWrite();
  stretchImpl(this)->m_elements = elements;
}

OdArray<OdGePoint2d> OdDbBlockStretchAction::stretchFrame() const {
  requireOpenForRead();
  return stretchImpl(this)->m_frame;
}

void OdDbBlockStretchAction::setStretchFrame(const OdArray<OdGePoint2d>& frame) {
  requireOpenForWrite();
  stretchImpl(this)->m_frame = frame;
}

OdResult OdDbBlockStretchAction::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlockAction::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockStretchActionImpl* impl = stretchImpl(this);
  // Connections, frame, entities, elements and offset follow each other untagged, so this order
  // must stay the same as in writeDwgFields.
  impl->readPointsDwg(filer);
  impl->readFrameDwg(filer, impl->m_frame);
  impl->readStretchEntitiesDwg(filer, impl->m_entities);
  impl->readStretchElementsDwg(filer, impl->m_elements);
  // The form flag has to be the same here and in writeDwgFields, since both sides must agree on
  // the layout.
  impl->readAngleOffsetDwg(filer, /*polarForm=*/false);
  return eOk;
}

void OdDbBlockStretchAction::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlockAction::writeDwgFields(filer);
  const OdDbBlockStretchActionImpl* impl = stretchImpl(this);
  impl->writePointsDwg(filer);
  impl->writeFrameDwg(filer, impl->m_frame);
  impl->writeStretchEntitiesDwg(filer, impl->m_entities);
  impl->writeStretchElementsDwg(filer, impl->m_elements);
  impl->writeAngleOffsetDwg(filer, /*polarForm=*/false);
}

OdResult OdDbBlockStretchAction::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlockAction::readDxfFields(filer), filer, kStretchMarker))
    return result;
  OdDbBlockStretchActionImpl* impl = stretchImpl(this);
  impl->readPointsDxf(filer, 92, 301);
  // The loop below appends, so without clearing, an object read a second time would keep its old
  // entries in front of the new ones.
  impl->m_frame.clear();
  impl->m_entities.clear();
  impl->m_elements.clear();
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 72: {
      const OdInt16 count = filer->readInt16();
      // As with the indices, the count is an upper limit: the first group that is not a 1011 goes
      // back to the filer and is handled by the outer switch.
      for (OdInt16 i = 0; i < count && !filer->atSubclassDataEnd(); ++i) {
        if (filer->nextItem() != 1011) {
          filer->pushBackItem();
          break;
        }
        OdGePoint2d point;
        filer->readPoint2d(point);
        impl->m_frame.append(point);
      }
      break;
    }
    case 73: {
      const OdInt16 count = filer->readInt16();
      // Each round takes one id and its whole index list, which leaves the next 331 at the head of
      // the loop. The groups 73=2, 331, 74=1, 94=0, 331, 74=2, 94=1, 94=3 give two entries with
      // the indices {0} and {1, 3}.
      for (OdInt16 i = 0; i < count && !filer->atSubclassDataEnd(); ++i) {
        if (filer->nextItem() != 331) {
          filer->pushBackItem();
          break;
        }
        OdDbBlockStretchEntity entry;
        entry.entityId = filer->readObjectId();
        entry.indices = readDxfIndices(filer);
        impl->m_entities.append(entry);
      }
      break;
    }
    case 75: {
      const OdInt16 count = filer->readInt16();
      // Same nesting as for entities, with a node id in group 95 starting each entry and its index
      // count in group 76.
      for (OdInt16 i = 0; i < count && !filer->atSubclassDataEnd(); ++i) {
        if (filer->nextItem() != 95) {
          filer->pushBackItem();
          break;
        }
        OdDbBlockStretchElement entry;
        entry.nodeId = filer->readUInt32();
        entry.indices = readDxfIndices(filer);
        impl->m_elements.append(entry);
      }
      break;
    }
    case 140:
      // The offset reader starts at group 140 itself, so the item is returned to it. Reading
      // finishes with it, which means that the lists have to stand before this group.
      filer->pushBackItem();
      impl->readAngleOffsetDxf(filer);
      return eOk;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbBlockStretchAction::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockAction::writeDxfFields(filer);
  const OdDbBlockStretchActionImpl* impl = stretchImpl(this);
  filer->writeSubclassMarker(OdString(kStretchMarker));
  impl->writePointsDxf(filer, 92, 301);
  filer->writeInt16(72, OdInt16(impl->m_frame.length()));
  for (const OdGePoint2d& point : impl->m_frame)
    filer->writePoint2d(1011, point);
  filer->writeInt16(73, OdInt16(impl->m_entities.length()));
  for (const OdDbBlockStretchEntity& entry : impl->m_entities) {
    filer->writeObjectId(331, entry.entityId);
    writeDxfIndices(filer, 74, entry.indices);
  }
  filer->writeInt16(75, OdInt16(impl->m_elements.length()));
  for (const OdDbBlockStretchElement& entry : impl->m_elements) {
    filer->writeUInt32(95, entry.nodeId);
    writeDxfIndices(filer, 76, entry.indices);
  }
  // Has to stay last: readDxfFields returns after the offset, so a list written behind it would
  // not be read.
  impl->writeAngleOffsetDxf(filer);
}
