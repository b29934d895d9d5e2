/*
 * Keeps, files and computes the state shared by actions that work about a base point and by
 * actions that scale and turn a displacement. For the first kind, computeBasePoint derives the
 * working point from two connected nodes, while an independent point is copied from the fixed one
 * when it is set or read. For the second, displacement applies the multiplier and the current
 * angle offset. In both, the working value is separate from the defined one: it follows
 * transformBy, travels in the instance-state chain, and goes only to DWG filers that are not file
 * filers. Each reader takes its fields in the order its writer puts them, so the two must change
 * together.
 */
#include "modules/dynblocks/elements/OdDbBlockActionWithBasePt.h"

#include "modules/dynblocks/elements/OdDbBlockActionWithBasePtImpl.h"

#include "database/core/values/OdDbFiler.h"
#include "geometry/values/OdGeMatrix3d.h"

namespace {

const OdChar kBasePtMarker[] = u"AcDbBlockActionWithBasePt";

// The order fixes the indices: 0 is BaseX and 1 is BaseY, as computeBasePoint and
// setBaseConnections assume.
const OdDbConnectionPointName kBasePoints[] = {{u"BaseX", 40}, {u"BaseY", 40}};

OdDbBlockActionWithBasePtImpl* basePtImpl(const OdDbBlockActionWithBasePt* action) {
  return OdDbBlockActionWithBasePtImpl::getImpl(action);
}

} // namespace

OD_DB_DEFINE_CLASS(OdDbBlockActionWithBasePt, OdDbBlockAction)

OdRxObjectPtr OdDbBlockActionWithBasePt::pseudoConstructor() {
  // Null, because this class is only a base and has no implementation object of its own to create.
  return OdRxObjectPtr();
}

// --- action with base point ---

OdDbBlockActionWithBasePtImpl::OdDbBlockActionWithBasePtImpl()
    : OdDbConnectionPointsImpl(kBasePoints) {}

OdResult OdDbBlockActionWithBasePtImpl::transformBy(OdDbBlockElement* /*element*/,
                                                    const OdGeMatrix3d& xform) {
  // A dependent point is left alone, since computeBasePoint rebuilds it from the connected values
  // and would overwrite anything done here.
  if (m_independent)
    m_computedBasePoint.transformBy(xform);
  return eOk;
}

bool OdDbBlockActionWithBasePtImpl::loadInstanceState(OdDbBlockElement* element,
                                                      OdResBufPtr& chain) {
  // The base runs first because it moves the chain past its own items; only then can the next item
  // be tested. The null test must stay ahead of groupCode(). On failure the computed point keeps
  // its value.
  if (!OdDbBlockActionImpl::loadInstanceState(element, chain) || chain.isNull() ||
      chain->groupCode() != 10)
    return false;
  m_computedBasePoint = chain->getPoint3d();
  chain = chain->next();
  return true;
}

OdResBufPtr
OdDbBlockActionWithBasePtImpl::saveInstanceState(const OdDbBlockElement* element) const {
  OdResBufPtr chain = OdDbBlockActionImpl::saveInstanceState(element);
  // Appended after the base's items, the order in which loadInstanceState takes them off again.
  appendToChain(chain, OdResBuf::newRbPoint(10, m_computedBasePoint));
  return chain;
}

void OdDbBlockActionWithBasePtImpl::computeBasePoint() {
  if (m_independent)
    return;
  // Both values are gathered here before the member is touched, so an early return never leaves a
  // point with a new x and an old y.
  double coordinates[2] = {0.0, 0.0};
  for (int i = 0; i < 2; ++i) {
    const OdDbConnectionPoint& connection = baseConnection(i);
    // Node id 0 means not connected; one unconnected coordinate is enough to keep the previous
    // point.
    if (connection.nodeId == 0)
      return;
    const OdDbEvalExprPtr node = OdDbEvalExprImpl::openGraphNode(connection.nodeId, OdDb::kForRead);
    if (node.isNull())
      return;
    const OdResBufPtr value =
        OdDbEvalConnectable::castChecked(node.get())->connectionValue(connection.otherName);
    if (!isRealValue(value))
      return;
    coordinates[i] = value->getDouble();
  }
  // The offset's z is the point's z: adding it to the z of before would raise the point on every
  // evaluation.
  m_computedBasePoint =
      OdGePoint3d(coordinates[0] + m_offset.x, coordinates[1] + m_offset.y, m_offset.z);
}

// --- angle-offset base ---

OdResult OdDbBlockAngleOffsetActionImpl::transformBy(OdDbBlockElement* /*element*/,
                                                     const OdGeMatrix3d& xform) {
  // A negative determinant means the matrix mirrors, which reverses the sense of rotation. An
  // offset of π/2 becomes 3π/2, the same direction as -π/2, and a second mirroring brings back
  // π/2. Plain rotations and moves change nothing, and m_angleOffset keeps the defined value.
  if (xform.determinant() < 0.0)
    m_currentAngleOffset = kFullTurn - m_currentAngleOffset;
  return eOk;
}

bool OdDbBlockAngleOffsetActionImpl::loadInstanceState(OdDbBlockElement* element,
                                                       OdResBufPtr& chain) {
  // As with the base point, the base consumes its items first, and a missing or different group
  // leaves the current offset as it was.
  if (!OdDbBlockActionImpl::loadInstanceState(element, chain) || chain.isNull() ||
      chain->groupCode() != 40)
    return false;
  m_currentAngleOffset = chain->getDouble();
  chain = chain->next();
  return true;
}

OdResBufPtr
OdDbBlockAngleOffsetActionImpl::saveInstanceState(const OdDbBlockElement* element) const {
  OdResBufPtr chain = OdDbBlockActionImpl::saveInstanceState(element);
  appendToChain(chain, OdResBuf::newRbDouble(40, m_currentAngleOffset));
  return chain;
}

OdGeVector3d OdDbBlockAngleOffsetActionImpl::displacement(double dx, double dy) const {
  OdGeVector3d vector(dx, dy, 0.0);
  // Scaling comes before turning, though the order does not affect the result. With multiplier 2
  // and a current offset of π/2, (3, 0) becomes (6, 0, 0) and then (0, 6, 0).
  vector *= m_distanceMultiplier;
  return vector.rotateBy(m_currentAngleOffset, OdGeVector3d::kZAxis);
}

void OdDbBlockAngleOffsetActionImpl::readAngleOffsetDwg(OdDbDwgFiler* filer, bool polarForm) {
  m_distanceMultiplier = filer->readDouble();
  m_angleOffset = filer->readDouble();
  // A file holds only the defined offset, so the current one starts equal to it. Other filers
  // carry both, which lets an offset changed by mirroring survive the round trip.
  m_currentAngleOffset =
      filer->filerType() == OdDb::kFileFiler ? m_angleOffset : filer->readDouble();
  if (!polarForm) {
    m_modeByte = filer->readUInt8();
    return;
  }
  const OdInt32 kind = filer->readInt32();
  m_modeByte = OdUInt8(kind);
  // The number of values that follow depends on the kind: none for 0, one for 1, two for 2.
  // Reading a different number would shift every later field of the record.
  if (kind == 1 || kind == 2)
    m_polarValues[0] = filer->readInt32();
  if (kind == 2)
    m_polarValues[1] = filer->readInt32();
}

void OdDbBlockAngleOffsetActionImpl::writeAngleOffsetDwg(OdDbDwgFiler* filer,
                                                         bool polarForm) const {
  filer->writeDouble(m_distanceMultiplier);
  filer->writeDouble(m_angleOffset);
  // Must use the same filer test as readAngleOffsetDwg, or the reader would take the mode for an
  // angle.
  if (filer->filerType() != OdDb::kFileFiler)
    filer->writeDouble(m_currentAngleOffset);
  if (!polarForm) {
    filer->writeUInt8(m_modeByte);
    return;
  }
  filer->writeInt32(m_modeByte);
  if (m_modeByte == 1 || m_modeByte == 2)
    filer->writeInt32(m_polarValues[0]);
  if (m_modeByte == 2)
    filer->writeInt32(m_polarValues[1]);
}

void OdDbBlockAngleOffsetActionImpl::readAngleOffsetDxf(OdDbDxfFiler* filer) {
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 140:
      m_distanceMultiplier = filer->readDouble();
      break;
    case 141:
      // DXF carries no separate current offset, so both members take the defined one.
      m_angleOffset = m_currentAngleOffset = filer->readDouble();
      break;
    case 280:
      m_modeByte = filer->readUInt8();
      break;
    default:
      // The group has already been taken from the filer, so it is put back for the caller, whose
      // own fields follow these.
      filer->pushBackItem();
      return;
    }
  }
}

void OdDbBlockAngleOffsetActionImpl::writeAngleOffsetDxf(OdDbDxfFiler* filer) const {
  filer->writeDouble(140, m_distanceMultiplier);
  filer->writeDouble(141, m_angleOffset);
  filer->writeUInt8(280, m_modeByte);
}

OdUInt32 OdDbBlockAngleOffsetActionImpl::readCountDwg(OdDbDwgFiler* filer, OdUInt32 minBitsPerItem,
                                                      OdDbDwgFiler::RecordPart part) {
  const OdInt32 count = filer->readInt32();
  // Zero and negative counts give an empty list without reaching checkedCount. For the rest,
  // minBitsPerItem is the smallest size of one entry, so a count too large for the remaining data
  // is caught before the loop runs.
  return count <= 0 ? 0 : filer->checkedCount(count, minBitsPerItem, part);
}

namespace {

OdGeIntArray readIndicesDwg(OdDbDwgFiler* filer) {
  OdGeIntArray indices;
  // A bit long takes 2 bits at least.
  const OdUInt32 count = OdDbBlockAngleOffsetActionImpl::readCountDwg(filer, 2);
  for (OdUInt32 i = 0; i < count; ++i)
    indices.append(filer->readInt32());
  return indices;
}

void writeIndicesDwg(OdDbDwgFiler* filer, const OdGeIntArray& indices) {
  filer->writeInt32(OdInt32(indices.length()));
  for (const OdInt32 index : indices)
    filer->writeInt32(index);
}

} // namespace

void OdDbBlockAngleOffsetActionImpl::readFrameDwg(OdDbDwgFiler* filer,
                                                  OdArray<OdGePoint2d>& frame) {
  frame.clear();
  // A 2D point is two 64-bit doubles, hence 128 bits for each entry.
  const OdUInt32 count = readCountDwg(filer, 128);
  for (OdUInt32 i = 0; i < count; ++i)
    frame.append(filer->readPoint2d());
}

void OdDbBlockAngleOffsetActionImpl::writeFrameDwg(OdDbDwgFiler* filer,
                                                   const OdArray<OdGePoint2d>& frame) {
  filer->writeInt32(OdInt32(frame.length()));
  for (const OdGePoint2d& point : frame)
    filer->writePoint2d(point);
}

void OdDbBlockAngleOffsetActionImpl::readStretchEntitiesDwg(OdDbDwgFiler* filer,
                                                            OdDbBlockStretchEntityArray& entities) {
  // Cleared first, so that reading into a filled object replaces its entries instead of adding to
  // them.
  entities.clear();
  // The minimum of 2 bits covers the count of the entry's index list, which is present even when
  // that list is empty; the pointer is not reckoned in.
  const OdUInt32 count = readCountDwg(filer, 2);
  for (OdUInt32 i = 0; i < count; ++i) {
    OdDbBlockStretchEntity entry;
    entry.entityId = filer->readSoftPointerId();
    entry.indices = readIndicesDwg(filer);
    entities.append(entry);
  }
}

void OdDbBlockAngleOffsetActionImpl::writeStretchEntitiesDwg(
    OdDbDwgFiler* filer, const OdDbBlockStretchEntityArray& entities) {
  filer->writeInt32(OdInt32(entities.length()));
  for (const OdDbBlockStretchEntity& entry : entities) {
    filer->writeSoftPointerId(entry.entityId);
    writeIndicesDwg(filer, entry.indices);
  }
}

void OdDbBlockAngleOffsetActionImpl::readStretchElementsDwg(
    OdDbDwgFiler* filer, OdDbBlockStretchElementArray& elements) {
  elements.clear();
  // An entry has at least a node id and an index count, 2 bits each, hence 4.
  const OdUInt32 count = readCountDwg(filer, 4);
  for (OdUInt32 i = 0; i < count; ++i) {
    OdDbBlockStretchElement entry;
    entry.nodeId = filer->readUInt32();
    entry.indices = readIndicesDwg(filer);
    elements.append(entry);
  }
}

void OdDbBlockAngleOffsetActionImpl::writeStretchElementsDwg(
    OdDbDwgFiler* filer, const OdDbBlockStretchElementArray& elements) {
  filer->writeInt32(OdInt32(elements.length()));
  for (const OdDbBlockStretchElement& entry : elements) {
    filer->writeUInt32(entry.nodeId);
    writeIndicesDwg(filer, entry.indices);
  }
}

// --- public class ---

OdGePoint3d OdDbBlockActionWithBasePt::basePoint() const {
  requireOpenForRead();
  return basePtImpl(this)->m_basePoint;
}

void OdDbBlockActionWithBasePt::setBasePoint(const OdGePoint3d& basePoint) {
  requireOpenForWrite();
  OdDbBlockActionWithBasePtImpl* impl = basePtImpl(this);
  impl->m_basePoint = basePoint;
  // Only an independent point is copied over; a dependent one goes on following its connections,
  // and the fixed point is merely stored.
  if (impl->m_independent)
    impl->m_computedBasePoint = basePoint;
}

bool OdDbBlockActionWithBasePt::isIndependent() const {
  requireOpenForRead();
  return basePtImpl(this)->m_independent;
}

void OdDbBlockActionWithBasePt::setIndependent(bool independent) {
  requireOpenForWrite();
  // Changes the flag alone. To make the fixed point the computed one at once, call setBasePoint
  // after this.
  basePtImpl(this)->m_independent = independent;
}

OdGeVector3d OdDbBlockActionWithBasePt::offset() const {
  requireOpenForRead();
  return basePtImpl(this)->m_offset;
}

void OdDbBlockActionWithBasePt::setOffset(const OdGeVector3d& offset) {
  requireOpenForWrite();
  basePtImpl(this)->m_offset = offset;
}

OdGePoint3d OdDbBlockActionWithBasePt::computedBasePoint() const {
  requireOpenForRead();
  return basePtImpl(this)->m_computedBasePoint;
}

void OdDbBlockActionWithBasePt::setBaseConnections(OdDbEvalNodeId xNodeId, const OdString& xName,
                                                   OdDbEvalNodeId yNodeId, const OdString& yName) {
  requireOpenForWrite();
  OdDbBlockActionWithBasePtImpl* impl = basePtImpl(this);
  // baseConnection reaches the points of this level even when a concrete action has connection
  // points of its own. Passing 0 for either node stops computeBasePoint from changing the point.
  impl->baseConnection(0).nodeId = xNodeId;
  impl->baseConnection(0).otherName = xName;
  impl->baseConnection(1).nodeId = yNodeId;
  impl->baseConnection(1).otherName = yName;
}

OdResult OdDbBlockActionWithBasePt::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlockAction::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockActionWithBasePtImpl* impl = basePtImpl(this);
  impl->m_basePoint = filer->readPoint3d();
  // The qualified call picks the BaseX and BaseY points of this level, not those a derived action
  // adds.
  impl->OdDbConnectionPointsImpl<2, OdDbBlockActionImpl>::readPointsDwg(filer);
  // The filed flag means dependent, so it is inverted on reading and again on writing.
  impl->m_independent = !filer->readBool();
  impl->m_offset = filer->readVector3d();
  if (filer->filerType() != OdDb::kFileFiler)
    impl->m_computedBasePoint = filer->readPoint3d();
  else if (impl->m_independent)
    impl->m_computedBasePoint = impl->m_basePoint;
  return eOk;
}

void OdDbBlockActionWithBasePt::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlockAction::writeDwgFields(filer);
  const OdDbBlockActionWithBasePtImpl* impl = basePtImpl(this);
  filer->writePoint3d(impl->m_basePoint);
  impl->OdDbConnectionPointsImpl<2, OdDbBlockActionImpl>::writePointsDwg(filer);
  filer->writeBool(!impl->m_independent);
  filer->writeVector3d(impl->m_offset);
  if (filer->filerType() != OdDb::kFileFiler)
    filer->writePoint3d(impl->m_computedBasePoint);
}

OdResult OdDbBlockActionWithBasePt::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlockAction::readDxfFields(filer), filer, kBasePtMarker))
    return result;
  OdDbBlockActionWithBasePtImpl* impl = basePtImpl(this);
  // The connections come ahead of the other groups, as writeDxfFields puts them, and are read
  // before the loop, which would skip them as unknown.
  impl->OdDbConnectionPointsImpl<2, OdDbBlockActionImpl>::readPointsDxf(filer, 92, 301);
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 280:
      impl->m_independent = filer->readInt8() == 0;
      break;
    case 1011:
      filer->readPoint3d(impl->m_basePoint);
      break;
    case 1012: {
      OdGePoint3d offset;
      filer->readPoint3d(offset);
      // The filer delivers a point, so the offset is taken as its difference from the origin; the
      // writer adds the origin back.
      impl->m_offset = offset - OdGePoint3d::kOrigin;
      break;
    }
    default:
      break;
    }
  }
  // Done after the loop because the flag and the base point are separate groups, and the writer
  // puts 1011 before 280: inside the loop one of them could still be unread.
  if (impl->m_independent)
    impl->m_computedBasePoint = impl->m_basePoint;
  return eOk;
}

void OdDbBlockActionWithBasePt::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockAction::writeDxfFields(filer);
  const OdDbBlockActionWithBasePtImpl* impl = basePtImpl(this);
  filer->writeSubclassMarker(OdString(kBasePtMarker));
  impl->OdDbConnectionPointsImpl<2, OdDbBlockActionImpl>::writePointsDxf(filer, 92, 301);
  filer->writePoint3d(1011, impl->m_basePoint);
  filer->writeInt8(280, impl->m_independent ? 0 : 1);
  filer->writePoint3d(1012, OdGePoint3d::kOrigin + impl->m_offset);
}
