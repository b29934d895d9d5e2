/*
 * Carries a move of a two-point parameter's end over to entities and other block elements, first
 * as a rotation and then as a stretch. evaluate compares the parameter's updated values with its
 * definition values, turns everything listed about the definition base point, then shifts the
 * indexed points along the new direction. The lists, multiplier and offset it needs are held by
 * the impl class, filled by the setters or the DWG and DXF readers. The two DXF list helpers are
 * bounded by a count and push back a foreign group, so that the main read loop can carry on with
 * it.
 */
#include "modules/dynblocks/elements/OdDbBlockPolarStretchAction.h"

#include "modules/dynblocks/elements/OdDbBlock2PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockActionWithBasePtImpl.h"
#include "modules/dynblocks/elements/OdDbBlockParameter.h"
#include "modules/dynblocks/reference/OdDbBlockRepresentationContext.h"

#include "database/core/values/OdDbFiler.h"
#include "database/entities/base/OdDbEntity.h"
#include "geometry/values/OdGeMatrix3d.h"

// The template argument 6 is the number of connection points and has to agree with the entries of
// kPolarStretchPoints, which the constructor passes on.
class OdDbBlockPolarStretchActionImpl
    : public OdDbConnectionPointsImpl<6, OdDbBlockAngleOffsetActionImpl> {
public:
  static OdDbBlockPolarStretchActionImpl* getImpl(const OdDbBlockPolarStretchAction* action) {
    return static_cast<OdDbBlockPolarStretchActionImpl*>(OdDbObjectImpl::getImpl(action));
  }

  OdDbBlockPolarStretchActionImpl();

  bool keepsPropertyHistory() const override { return true; }
  // Nothing to do while the driving parameter's end stays; false without a driving parameter or
  // representation, or when the representation lacks a listed entity.
  bool evaluate(OdDbBlockElement* element, const OdDbEvalContext* context) override;

  // Stored and filed only; evaluate takes the affected points from the index lists, not from this
  // frame.
  OdArray<OdGePoint2d> m_frame;
  // These entities are turned with the parameter but have no points moved afterwards.
  OdDbObjectIdArray m_rotateOnly;
  // Each entry pairs an entity with the indices of its stretch points. The entity is first turned
  // as a whole, then the indexed points are moved.
  OdDbBlockStretchEntityArray m_entities;
  // The counterpart for elements of the block's graph, identified by node id, with indices of grip
  // points.
  OdDbBlockStretchElementArray m_nodes;
};

namespace {

const OdChar kPolarStretchMarker[] = u"AcDbBlockPolarStretchAction";

// The numbers are group codes: 40 for the two deltas and 10 for the four points.
const OdDbConnectionPointName kPolarStretchPoints[] = {{u"DeltaX", 40},      {u"DeltaY", 40},
                                                       {u"Base", 10},        {u"End", 10},
                                                       {u"UpdatedBase", 10}, {u"UpdatedEnd", 10}};

constexpr double kZeroLength = 1e-10;

OdDbBlockPolarStretchActionImpl* polarStretchImpl(const OdDbBlockPolarStretchAction* action) {
  return OdDbBlockPolarStretchActionImpl::getImpl(action);
}

// The next group as the count, then up to that many group-76 indices; the first other group goes
// back to the filer.
OdGeIntArray readDxfIndices(OdDbDxfFiler* filer) {
  OdGeIntArray indices;
  if (filer->atSubclassDataEnd())
    return indices;
  // The group code is not checked, so one function serves both the stretch entities, which write
  // their count under 75, and the stretch nodes, which use 79.
  filer->nextItem();
  const OdInt16 count = filer->readInt16();
  // A zero or negative count gives an empty list. With a count of 3 followed by two 76 groups and
  // a 332, two indices are kept and the 332 is pushed back, where readDxfList picks it up as the
  // next entity.
  for (OdInt16 i = 0; i < count && !filer->atSubclassDataEnd(); ++i) {
    if (filer->nextItem() != 76) {
      filer->pushBackItem();
      break;
    }
    indices.append(filer->readInt16());
  }
  return indices;
}

void writeDxfIndices(OdDbDxfFiler* filer, int countCode, const OdGeIntArray& indices) {
  // The count is written even for an empty list, because readDxfIndices takes the next group to be
  // the count whatever its code.
  filer->writeInt16(countCode, OdInt16(indices.length()));
  for (const OdInt32 index : indices)
    filer->writeInt16(76, OdInt16(index));
}

// Up to `count` entries that each start with the group; the first other group goes back.
template <class Take>
void readDxfList(OdDbDxfFiler* filer, OdInt16 count, int entryCode, const Take& take) {
  for (OdInt16 i = 0; i < count && !filer->atSubclassDataEnd(); ++i) {
    if (filer->nextItem() != entryCode) {
      filer->pushBackItem();
      return;
    }
    // The filer stands on the entry's first group here. The callback reads that value and may
    // consume further groups belonging to the entry, such as its index list.
    take();
  }
}

// The element of the node, opened for write; OdError_NotThatKindOfClass for another kind.
OdDbBlockElementPtr openElement(const OdDbBlockElement* self, OdDbEvalNodeId nodeId) {
  const OdDbEvalExprPtr node = OdDbBlockElementImpl::openGraphNode(self, nodeId, OdDb::kForWrite);
  // A missing node gives a null pointer, which the loops in evaluate skip.
  return node.isNull() ? OdDbBlockElementPtr() : OdDbBlockElement::castChecked(node.get());
}

// A parameter that does not chain actions takes its moved values at once.
void acceptUnchained(OdDbBlockElement* element) {
  // The plain cast gives null for elements that are not parameters, so these pass through without
  // effect, whereas a checked cast would raise an error for them.
  const OdDbBlockParameterPtr parameter = OdDbBlockParameter::cast(element);
  if (!parameter.isNull() && !parameter->chainsActions())
    parameter->onEvaluationEnd(true);
}

} // namespace

OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockPolarStretchAction, OdDbBlockAction,
                            OdDbBlockPolarStretchActionImpl)

OdDbBlockPolarStretchActionImpl::OdDbBlockPolarStretchActionImpl()
    : OdDbConnectionPointsImpl(kPolarStretchPoints) {}

bool OdDbBlockPolarStretchActionImpl::evaluate(OdDbBlockElement* element,
                                               const OdDbEvalContext* context) {
  const OdDbBlockParameterPtr driving =
      OdDbBlockAction::cast(element)->drivingParameter(OdDb::kForRead);
  // Without a driving parameter there is no movement to follow, which counts as a failure, unlike
  // an unmoved end point below.
  if (driving.isNull())
    return false;
  // A driving parameter has to be a two-point one, since the angle, distance and both points are
  // read from it; the checked cast rejects other kinds.
  const OdDbBlock2PtParameterPtr parameter = OdDbBlock2PtParameter::castChecked(driving.get());
  // Only the end points are compared, within 1e-10. This early return comes before the
  // representation is requested, so an unmoved parameter succeeds even without one.
  if (parameter->updatedEndPoint().isEqualTo(parameter->endPoint(), OdGeTol(kZeroLength)))
    return true;
  OdDbBlockRepresentationContext* representation = representationContext(context);
  if (!representation)
    return false;
  if (m_rotateOnly.isEmpty() && m_entities.isEmpty() && m_nodes.isEmpty())
    return true;

  // The turn is the change from the definition angle, about the definition base point. If the
  // angle goes from 0 to a quarter turn about +Z with the base at the origin, a point at (10, 0,
  // 0) goes to (0, 10, 0).
  const OdGeMatrix3d rotation = OdGeMatrix3d::rotation(
      parameter->updatedAngle() - parameter->angle(), parameter->normal(), parameter->basePoint());
  if (!transformIds(representation, m_rotateOnly, rotation))
    return false;
  // Collected in the order of m_entities, which the stretch step below depends on to match
  // entities with their indices.
  OdDbObjectIdArray stretched;
  for (const OdDbBlockStretchEntity& entry : m_entities)
    stretched.append(entry.entityId);
  if (!transformIds(representation, stretched, rotation))
    return false;
  for (const OdDbBlockStretchElement& entry : m_nodes) {
    if (const OdDbBlockElementPtr node = openElement(element, entry.nodeId)) {
      node->transformBy(rotation);
      // The rotation is accepted at once by a parameter that does not chain actions, before the
      // stretch moves its grip points.
      acceptUnchained(node);
    }
  }
  if (m_entities.isEmpty())
    return true;

  // Measured from the same base point the rotation used, so the stretch runs along the line the
  // turned geometry now lies on. If the updated end falls on that base, the vector stays zero and
  // nothing is stretched.
  OdGeVector3d vector = parameter->updatedEndPoint() - parameter->basePoint();
  if (!vector.isZeroLength(OdGeTol(kZeroLength)))
    vector.normalize(OdGeTol(kZeroLength));
  // The length is the change in distance times the multiplier. Going from (10, 0, 0) to (0, 15, 0)
  // with the base at the origin, the rotation takes the old end to (0, 10, 0), and with multiplier
  // 1 and no offset the vector (0, 5, 0) completes the move. A shorter distance gives a negative
  // factor and pulls the points back towards the base.
  vector *= (parameter->updatedDistance() - parameter->distance()) * m_distanceMultiplier;
  // Turns only the stretch vector; the rotation applied earlier does not include the offset.
  vector.rotateBy(m_currentAngleOffset, OdGeVector3d::kZAxis);

  OdDbEntityPtrArray entities;
  // Results are matched with m_entities by position, so a list of another length would apply
  // indices to the wrong entity or run past the end.
  if (!representation->mapDefinitionEntities(stretched, entities) ||
      entities.length() != m_entities.length())
    return false;
  for (unsigned i = 0; i < entities.length(); ++i)
    entities[i]->moveStretchPointsAt(m_entities[i].indices, vector);
  for (const OdDbBlockStretchElement& entry : m_nodes) {
    if (const OdDbBlockElementPtr node = openElement(element, entry.nodeId)) {
      // The element was already turned above, so this adds the stretch to its turned position,
      // using the same vector as for the entities.
      node->moveGripPoints(entry.indices, vector);
      acceptUnchained(node);
    }
  }
  return true;
}

// --- public class ---

double OdDbBlockPolarStretchAction::distanceMultiplier() const {
  requireOpenForRead();
  return polarStretchImpl(this)->m_distanceMultiplier;
}

void OdDbBlockPolarStretchAction::setDistanceMultiplier(double multiplier) {
  requireOpenForWrite();
  polarStretchImpl(this)->m_distanceMultiplier = multiplier;
}

double OdDbBlockPolarStretchAction::angleOffset() const {
  requireOpenForRead();
  return polarStretchImpl(this)->m_angleOffset;
}

void OdDbBlockPolarStretchAction::setAngleOffset(double angle) {
  requireOpenForWrite();
  OdDbBlockPolarStretchActionImpl* impl = polarStretchImpl(this);
  // evaluate reads only the current offset, so setting the authored one alone would have no effect
  // on the stretch.
  impl->m_angleOffset = impl->m_currentAngleOffset = angle;
}

double OdDbBlockPolarStretchAction::currentAngleOffset() const {
  requireOpenForRead();
  return polarStretchImpl(this)->m_currentAngleOffset;
}

OdInt32 OdDbBlockPolarStretchAction::xyKind() const {
  requireOpenForRead();
  return polarStretchImpl(this)->m_modeByte;
}

void OdDbBlockPolarStretchAction::setXYKind(OdInt32 kind, OdInt32 first, OdInt32 second) {
  requireOpenForWrite();
  OdDbBlockPolarStretchActionImpl* impl = polarStretchImpl(this);
  // Only the low eight bits of the kind are kept. Both values are stored whatever the kind, but
  // writeDxfFields files one for kind 1, two for kind 2 and none otherwise.
  impl->m_modeByte = OdUInt8(kind);
  impl->m_polarValues[0] = first;
  impl->m_polarValues[1] = second;
}

OdDbObjectIdArray OdDbBlockPolarStretchAction::rotateOnlyEntities() const {
  requireOpenForRead();
  return polarStretchImpl(this)->m_rotateOnly;
}

void OdDbBlockPolarStretchAction::setRotateOnlyEntities(const OdDbObjectIdArray& entities) {
  requireOpenForWrite();
  polarStretchImpl(this)->m_rotateOnly = entities;
}

OdDbBlockStretchEntityArray OdDbBlockPolarStretchAction::stretchEntities() const {
  requireOpenForRead();
  return polarStretchImpl(this)->m_entities;
}

void OdDbBlockPolarStretchAction::setStretchEntities(const OdDbBlockStretchEntityArray& entities) {
  requireOpenForWrite();
  polarStretchImpl(this)->m_entities = entities;
}

OdDbBlockStretchElementArray OdDbBlockPolarStretchAction::stretchNodes() const {
  requireOpenForRead();
  return polarStretchImpl(this)->m_nodes;
}

void OdDbBlockPolarStretchAction::setStretchNodes(const OdDbBlockStretchElementArray& nodes) {
  requireOpenForWrite();
  polarStretchImpl(this)->m_nodes = nodes;
}

OdArray<OdGePoint2d> OdDbBlockPolarStretchAction::stretchFrame() const {
  requireOpenForRead();
  return polarStretchImpl(this)->m_frame;
}

void OdDbBlockPolarStretchAction::setStretchFrame(const OdArray<OdGePoint2d>& frame) {
  requireOpenForWrite();
  polarStretchImpl(this)->m_frame = frame;
}

OdResult OdDbBlockPolarStretchAction::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlockAction::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockPolarStretchActionImpl* impl = polarStretchImpl(this);
  // The reads from here on follow writeDwgFields step by step. DWG fields have no tags, so adding
  // or moving one means changing both methods together.
  impl->readPointsDwg(filer);
  impl->readFrameDwg(filer, impl->m_frame);
  // Cleared first because the loop appends; reading into an object that already has entries would
  // otherwise keep the old ones.
  impl->m_rotateOnly.clear();
  const OdUInt32 rotateOnly = impl->readCountDwg(filer, 8, OdDbDwgFiler::RecordPart::kReferences);
  for (OdUInt32 i = 0; i < rotateOnly; ++i)
    impl->m_rotateOnly.append(filer->readSoftPointerId());
  impl->readStretchEntitiesDwg(filer, impl->m_entities);
  impl->readStretchElementsDwg(filer, impl->m_nodes);
  impl->readAngleOffsetDwg(filer, /*polarForm=*/true);
  return eOk;
}

void OdDbBlockPolarStretchAction::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlockAction::writeDwgFields(filer);
  const OdDbBlockPolarStretchActionImpl* impl = polarStretchImpl(this);
  impl->writePointsDwg(filer);
  impl->writeFrameDwg(filer, impl->m_frame);
  // The count goes ahead of the ids because the reader needs it to know how many to take.
  filer->writeInt32(OdInt32(impl->m_rotateOnly.length()));
  for (const OdDbObjectId& id : impl->m_rotateOnly)
    filer->writeSoftPointerId(id);
  impl->writeStretchEntitiesDwg(filer, impl->m_entities);
  impl->writeStretchElementsDwg(filer, impl->m_nodes);
  impl->writeAngleOffsetDwg(filer, /*polarForm=*/true);
}

OdResult OdDbBlockPolarStretchAction::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlockAction::readDxfFields(filer), filer, kPolarStretchMarker))
    return result;
  OdDbBlockPolarStretchActionImpl* impl = polarStretchImpl(this);
  // Read ahead of the loop, so the connections must come directly after the marker, as
  // writeDxfFields puts them. The two codes are the first of each run: six connections use 92 to
  // 97 and 301 to 306.
  impl->readPointsDxf(filer, 92, 301);
  // The loop below appends to these lists, so they start empty; a list whose group is absent from
  // the file therefore ends up empty too.
  impl->m_frame.clear();
  impl->m_rotateOnly.clear();
  impl->m_entities.clear();
  impl->m_nodes.clear();
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 73:
      // The count is read from the current group while the arguments are evaluated, before
      // readDxfList moves the filer on to the first point.
      readDxfList(filer, filer->readInt16(), 1011, [&] {
        OdGePoint2d point;
        filer->readPoint2d(point);
        impl->m_frame.append(point);
      });
      break;
    case 72:
      readDxfList(filer, filer->readInt16(), 331,
                  [&] { impl->m_rotateOnly.append(filer->readObjectId()); });
      break;
    case 74:
      readDxfList(filer, filer->readInt16(), 332, [&] {
        OdDbBlockStretchEntity entry;
        // The id has to be read before the indices, because readDxfIndices advances the filer to
        // the next group.
        entry.entityId = filer->readObjectId();
        entry.indices = readDxfIndices(filer);
        impl->m_entities.append(entry);
      });
      break;
    case 78:
      readDxfList(filer, filer->readInt16(), 98, [&] {
        OdDbBlockStretchElement entry;
        entry.nodeId = filer->readUInt32();
        entry.indices = readDxfIndices(filer);
        impl->m_nodes.append(entry);
      });
      break;
    case 141:
      impl->m_distanceMultiplier = filer->readDouble();
      break;
    case 140:
      // DXF holds a single angle offset, so the current one starts out equal to the authored one.
      impl->m_angleOffset = impl->m_currentAngleOffset = filer->readDouble();
      break;
    case 77: {
      const OdInt16 kind = filer->readInt16();
      impl->m_modeByte = OdUInt8(kind);
      // Kind 1 is followed by one value, kind 2 by two and other kinds by none, so the index never
      // exceeds 1. The groups are taken by position, without checking their code.
      for (int i = 0; i < (kind == 1 ? 1 : kind == 2 ? 2 : 0) && !filer->atSubclassDataEnd(); ++i) {
        filer->nextItem();
        impl->m_polarValues[i] = filer->readInt32();
      }
      break;
    }
    default:
      break;
    }
  }
  return eOk;
}

void OdDbBlockPolarStretchAction::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockAction::writeDxfFields(filer);
  const OdDbBlockPolarStretchActionImpl* impl = polarStretchImpl(this);
  filer->writeSubclassMarker(OdString(kPolarStretchMarker));
  impl->writePointsDxf(filer, 92, 301);
  // Each list is preceded by its count, which readDxfList uses as its upper limit.
  filer->writeInt16(73, OdInt16(impl->m_frame.length()));
  for (const OdGePoint2d& point : impl->m_frame)
    filer->writePoint2d(1011, point);
  filer->writeInt16(72, OdInt16(impl->m_rotateOnly.length()));
  for (const OdDbObjectId& id : impl->m_rotateOnly)
    filer->writeObjectId(331, id);
  filer->writeInt16(74, OdInt16(impl->m_entities.length()));
  for (const OdDbBlockStretchEntity& entry : impl->m_entities) {
    filer->writeObjectId(332, entry.entityId);
    // The indices follow their entity directly, since the reader takes them as part of the entry
    // it has just begun. Nodes below work the same way with 79 as the count code.
    writeDxfIndices(filer, 75, entry.indices);
  }
  filer->writeInt16(78, OdInt16(impl->m_nodes.length()));
  for (const OdDbBlockStretchElement& entry : impl->m_nodes) {
    filer->writeUInt32(98, entry.nodeId);
    writeDxfIndices(filer, 79, entry.indices);
  }
  filer->writeDouble(141, impl->m_distanceMultiplier);
  // Only the authored offset is written, so a current offset that differs from it does not survive
  // a DXF round trip.
  filer->writeDouble(140, impl->m_angleOffset);
  // The kind has to precede the 91 groups, because it tells the reader how many of them to take.
  filer->writeInt16(77, impl->m_modeByte);
  if (impl->m_modeByte == 1 || impl->m_modeByte == 2)
    filer->writeInt32(91, impl->m_polarValues[0]);
  if (impl->m_modeByte == 2)
    filer->writeInt32(91, impl->m_polarValues[1]);
}
