/*
 * Serves dynamic-block parameters that span two points: it answers named values computed from the
 * points, moves the points under grips and transforms, and files them. Moves and transforms change
 * the updated points while the current points stay as the reference, so deltas, scales and the
 * angle change compare the two until onEvaluationEnd copies updated over current. Grips follow
 * through updateGrips, which must run after the updated points have changed. DXF and DWG files
 * carry just the authored points, from which the current and updated ones are reset on reading;
 * other DWG filers also carry the working points and the normal.
 */
#include "modules/dynblocks/elements/OdDbBlock2PtParameter.h"

#include "modules/dynblocks/elements/OdDbBlock2PtParameterImpl.h"
#include "modules/dynblocks/elements/OdDbBlockGrip.h"
#include "modules/dynblocks/elements/OdDbBlockParamValueSet.h"

#include "database/core/values/OdDbFiler.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <initializer_list>

namespace {

const OdChar k2PtMarker[] = u"AcDbBlock2PtParameter";

// Below this a length or distance counts as zero.
constexpr double kZeroLength = 1e-10;

// connectionNames lists these in this order and connectionValue has a branch for each. A name
// added here without a branch there would be offered but answer null.
const OdChar* const kConnectionNames[] = {u"Base",
                                          u"End",
                                          u"UpdatedBase",
                                          u"UpdatedEnd",
                                          u"BaseX",
                                          u"BaseY",
                                          u"EndX",
                                          u"EndY",
                                          u"Distance",
                                          u"Angle",
                                          u"UpdatedBaseX",
                                          u"UpdatedBaseY",
                                          u"UpdatedEndX",
                                          u"UpdatedEndY",
                                          u"UpdatedDistance",
                                          u"UpdatedAngle",
                                          u"BaseXDelta",
                                          u"BaseYDelta",
                                          u"EndXDelta",
                                          u"EndYDelta",
                                          u"AngleDelta",
                                          u"DistanceDelta",
                                          u"Scale",
                                          u"XScale",
                                          u"YScale",
                                          u"UpdatedDistanceX",
                                          u"UpdatedDistanceY",
                                          u"Normal",
                                          u"Origin"};

// The values that the grip of each slot changes.
const std::initializer_list<const OdChar*> kSlotDrives[OdDbBlock2PtParameter::kGripSlots] = {
    {u"BaseXDelta", u"BaseYDelta", u"UpdatedBase", u"UpdatedBaseX", u"UpdatedBaseY", u"Scale",
     u"XScale", u"YScale"},
    {u"UpdatedEnd", u"UpdatedEndX", u"UpdatedEndY", u"UpdatedDistance", u"UpdatedAngle",
     u"EndXDelta", u"EndYDelta", u"AngleDelta", u"DistanceDelta", u"UpdatedDistanceX",
     u"UpdatedDistanceY", u"Scale", u"XScale", u"YScale"},
    {u"BaseXDelta", u"EndYDelta", u"UpdatedBaseX", u"UpdatedEndY", u"Scale", u"XScale", u"YScale"},
    {u"EndXDelta", u"BaseYDelta", u"UpdatedEndX", u"UpdatedBaseY", u"Scale", u"XScale", u"YScale"}};

// The result is writable even for a const parameter, so the compiler does not stop a const method
// from changing the points through it.
OdDbBlock2PtParameterImpl* twoPointImpl(const OdDbBlock2PtParameter* parameter) {
  return OdDbBlock2PtParameterImpl::getImpl(parameter);
}

// The angle from `from` to `to` about the normal, 0 to 2π.
double angleAbout(const OdGeVector3d& from, const OdGeVector3d& to, const OdGeVector3d& normal) {
  // The normal decides the turning direction: from +X to +Y is π/2 about +Z but 3π/2 about -Z.
  return from.angleTo(to, normal);
}

// A quotient of two differences; `zero` when the divisor is not above the tolerance.
double ratio(double numerator, double divisor, double zero) {
  // The magnitude is tested, so negative divisors still divide: ratio(6, -3, 1) is -2, while
  // ratio(6, 0, 1) is 1.
  return std::fabs(divisor) <= kZeroLength ? zero : numerator / divisor;
}

// Guards the array access in gripId and setGripId by throwing; gripDrivesAction tests the same
// range itself and answers false.
OdInt32 checkedSlot(OdInt32 slot) {
  if (slot < 0 || slot >= OdDbBlock2PtParameter::kGripSlots)
    throw OdError_InvalidIndex();
  return slot;
}

} // namespace

OD_DB_DEFINE_CLASS(OdDbBlock2PtParameter, OdDbBlockParameter)

OdRxObjectPtr OdDbBlock2PtParameter::pseudoConstructor() {
  // There is no plain two-point parameter to create, so the class yields null here; objects come
  // from derived classes, which reach the protected constructor.
  return OdRxObjectPtr();
}

// --- implementation ---

OdGePoint3d OdDbBlock2PtParameterImpl::slotPoint(const OdGePoint3d& base, const OdGePoint3d& end,
                                                 OdInt32 slot) {
  switch (slot) {
  case 0:
    return base;
  case 1:
    return end;
  case 2:
    // The corners mix the two points and keep the base's z: base (1, 2, 0) and end (5, 8, 0) give
    // (1, 8, 0) for slot 2 and (5, 2, 0) for slot 3.
    return OdGePoint3d(base.x, end.y, base.z);
  case 3:
    return OdGePoint3d(end.x, base.y, base.z);
  default:
    return OdGePoint3d::kOrigin;
  }
}

// Appends without clearing, so names the caller has already gathered stay in front.
void OdDbBlock2PtParameterImpl::connectionNames(OdArray<OdString>& names) const {
  for (const OdChar* name : kConnectionNames)
    names.append(OdString(name));
}

// Computes the answer from the stored points at each call, so nothing has to be refreshed when
// they move. Points leave as group 10 and numbers as group 40, and connected nodes can tell the
// kinds apart by that code.
OdResBufPtr OdDbBlock2PtParameterImpl::connectionValue(const OdString& name) const {
  const auto point = [](const OdGePoint3d& value) { return OdResBuf::newRbPoint(10, value); };
  const auto real = [](double value) { return OdResBuf::newRbDouble(40, value); };
  const double distance = m_base.distanceTo(m_end);
  const double updatedDistance = m_updatedBase.distanceTo(m_updatedEnd);
  if (name == u"Base")
    return point(m_base);
  if (name == u"End")
    return point(m_end);
  if (name == u"UpdatedBase")
    return point(m_updatedBase);
  if (name == u"UpdatedEnd")
    return point(m_updatedEnd);
  // These four coordinates come from the authored points, whereas Base and End above come from the
  // current ones. Once a move has been accepted, BaseX can therefore differ from the x of Base.
  if (name == u"BaseX")
    return real(m_definitionBase.x);
  if (name == u"BaseY")
    return real(m_definitionBase.y);
  if (name == u"EndX")
    return real(m_definitionEnd.x);
  if (name == u"EndY")
    return real(m_definitionEnd.y);
  if (name == u"Distance")
    return real(distance);
  if (name == u"Angle")
    return real(angleAbout(OdGeVector3d::kXAxis, m_end - m_base, m_normal));
  if (name == u"UpdatedBaseX")
    return real(m_updatedBase.x);
  if (name == u"UpdatedBaseY")
    return real(m_updatedBase.y);
  if (name == u"UpdatedEndX")
    return real(m_updatedEnd.x);
  if (name == u"UpdatedEndY")
    return real(m_updatedEnd.y);
  if (name == u"UpdatedDistance")
    return real(updatedDistance);
  if (name == u"UpdatedAngle")
    return real(angleAbout(OdGeVector3d::kXAxis, m_updatedEnd - m_updatedBase, m_normal));
  // The deltas are updated minus current, so they are nonzero only between a change and
  // onEvaluationEnd: a base moved from x 2 to x 5 reads 3.
  if (name == u"BaseXDelta")
    return real(m_updatedBase.x - m_base.x);
  if (name == u"BaseYDelta")
    return real(m_updatedBase.y - m_base.y);
  if (name == u"EndXDelta")
    return real(m_updatedEnd.x - m_end.x);
  if (name == u"EndYDelta")
    return real(m_updatedEnd.y - m_end.y);
  // Measured from the current line to the updated one, so it is a turn from 0 to 2π and not a
  // signed difference of two angles: a clockwise quarter turn about +Z reads 3π/2, not -π/2.
  if (name == u"AngleDelta")
    return real(angleAbout(m_end - m_base, m_updatedEnd - m_updatedBase, m_normal));
  if (name == u"DistanceDelta")
    return real(updatedDistance - distance);
  // Without a distance there is nothing to scale: 1, where a quotient would be infinite or not
  // a number and would wreck the entities an action scales by it.
  if (name == u"Scale")
    return real(ratio(updatedDistance, distance, 1.0));
  // Signed, unlike Scale, because it divides coordinate differences: an x extent going from 4 to
  // -2, with the end crossing the base, gives -0.5. An extent that counts as zero answers 0 here,
  // not 1.
  if (name == u"XScale")
    return real(ratio(m_updatedEnd.x - m_updatedBase.x, m_end.x - m_base.x, 0.0));
  if (name == u"YScale")
    return real(ratio(m_updatedEnd.y - m_updatedBase.y, m_end.y - m_base.y, 0.0));
  if (name == u"UpdatedDistanceX")
    return real(m_updatedEnd.x - m_updatedBase.x);
  if (name == u"UpdatedDistanceY")
    return real(m_updatedEnd.y - m_updatedBase.y);
  // The vector goes out as the point it reaches from the origin, so that it fits group 10; +Z is
  // answered as (0, 0, 1).
  if (name == u"Normal")
    return point(OdGePoint3d::kOrigin + m_normal);
  if (name == u"Origin")
    return point(m_definitionBase);
  // A name outside the list answers null, which a caller can tell from a real value of 0.
  return OdResBufPtr();
}

// The order fixes the indices that moveGripPoints expects: 0 for the base and 1 for the end.
void OdDbBlock2PtParameterImpl::appendGripPoints(OdGePoint3dArray& points) const {
  points.append(m_updatedBase);
  points.append(m_updatedEnd);
}

void OdDbBlock2PtParameterImpl::moveGripPoints(OdDbBlockElement* element,
                                               const OdGeIntArray& indices,
                                               const OdGeVector3d& offset) {
  // With no index nothing moves and the grips are left untouched. Two indices are taken to mean
  // both points without looking at their values, which shifts the parameter and keeps its
  // distance; a single one stretches it.
  if (indices.isEmpty())
    return;
  if (indices.length() == 2) {
    m_updatedBase += offset;
    m_updatedEnd += offset;
  } else if (indices[0] == 0) {
    m_updatedBase += offset;
  } else {
    m_updatedEnd += offset;
  }
  // Must follow the changes above, since the grip positions are computed from the updated points.
  updateGrips(element);
}

bool OdDbBlock2PtParameterImpl::loadInstanceState(OdDbBlockElement* element, OdResBufPtr& chain) {
  // The base class consumes its own entries first and leaves the chain at the first of the three
  // points read below.
  if (!OdDbBlockParameterImpl::loadInstanceState(element, chain))
    return false;
  for (int entry = 0; entry < 3; ++entry) {
    // A chain that ends early or holds another group code fails the load; points taken before that
    // entry keep their new values.
    if (chain.isNull() || chain->groupCode() != 10)
      return false;
    const OdGePoint3d value = chain->getPoint3d();
    // Current and updated both take the stored point, so a restored parameter starts with zero
    // deltas. The third entry is the normal, negated back from the form saveInstanceState writes.
    if (entry == 0)
      m_base = m_updatedBase = value;
    else if (entry == 1)
      m_end = m_updatedEnd = value;
    else
      m_normal = -(value - OdGePoint3d::kOrigin);
    chain = chain->next();
  }
  return true;
}

OdResBufPtr OdDbBlock2PtParameterImpl::saveInstanceState(const OdDbBlockElement* element) const {
  OdResBufPtr chain = OdDbBlockParameterImpl::saveInstanceState(element);
  // Only the updated points are saved, so a difference from the current points that has not been
  // accepted yet is lost in a save and load.
  appendToChain(chain, OdResBuf::newRbPoint(10, m_updatedBase));
  appendToChain(chain, OdResBuf::newRbPoint(10, m_updatedEnd));
  // Stored reversed, +Z as (0, 0, -1). loadInstanceState negates once more, so the sign may change
  // only in both places together.
  appendToChain(chain, OdResBuf::newRbPoint(10, OdGePoint3d::kOrigin - m_normal));
  return chain;
}

void OdDbBlock2PtParameterImpl::updateGrips(OdDbBlockElement* element) {
  for (OdInt32 slot = 0; slot < OdDbBlock2PtParameter::kGripSlots; ++slot) {
    // An id of 0 marks an empty slot. An id whose node cannot be opened is passed over as well, so
    // the remaining grips still move.
    if (m_gripIds[slot] == 0)
      continue;
    const OdDbEvalExprPtr node = openGraphNode(element, m_gripIds[slot], OdDb::kForWrite);
    if (node.isNull())
      continue;
    const OdDbBlockGripPtr grip = OdDbBlockGrip::castChecked(node.get());
    // Keeps the grip as far from its slot point as it was authored. With the authored base at (0,
    // 0, 0), the grip's location at (0, -1, 0) and the updated base at (3, 0, 0), the offset is
    // (0, -1, 0) and the grip goes to (3, -1, 0).
    const OdGeVector3d offset =
        grip->location() - slotPoint(m_definitionBase, m_definitionEnd, slot);
    grip->setPosition(slotPoint(m_updatedBase, m_updatedEnd, slot) + offset);
  }
}

OdResult OdDbBlock2PtParameterImpl::transformBy(OdDbBlockElement* element,
                                                const OdGeMatrix3d& xform) {
  // The current points stay behind on purpose of the deltas: until onEvaluationEnd they still show
  // how far the transform carried the parameter.
  m_updatedBase.transformBy(xform);
  m_updatedEnd.transformBy(xform);
  // A negative determinant means mirroring. Taking x to -x has determinant -1 and turns a +Z
  // normal into -Z, so angles are measured the other way round from then on.
  if (xform.determinant() < 0.0)
    m_normal = -m_normal;
  updateGrips(element);
  return eOk;
}

// The lowest matching slot wins. Since empty slots hold 0, looking up 0 finds the first empty
// slot, so the answer is meaningful only for the id of a real node.
OdInt32 OdDbBlock2PtParameterImpl::gripIndex(OdDbEvalNodeId gripNodeId) const {
  for (OdInt32 slot = 0; slot < OdDbBlock2PtParameter::kGripSlots; ++slot) {
    if (m_gripIds[slot] == gripNodeId)
      return slot;
  }
  // One past the last slot, so it can never be taken for a real one: slotPoint gives the origin
  // for it and gripId throws.
  return 4;
}

double OdDbBlock2PtParameterImpl::definitionAngle() const {
  const OdGeVector3d line = m_definitionEnd - m_definitionBase;
  // A zero-length line has no direction to measure, hence the test first. Points authored at (0,
  // 0, 0) and (0, 5, 0) give π/2 about +Z.
  return line.isZeroLength() ? 0.0 : angleAbout(OdGeVector3d::kXAxis, line, m_normal);
}

OdDbBlockPropertyDescriptor OdDbBlock2PtParameterImpl::valueDescriptor(
    const OdString& name, const OdString& description, const OdChar* connection,
    OdDbBlockPropertyDescriptor::UnitsType unitsType, const OdDbBlockParamValueSet& valueSet,
    double definitionValue) const {
  OdDbBlockPropertyDescriptor descriptor;
  descriptor.propertyName = name;
  descriptor.connectionName = OdString(connection);
  // The same code under which connectionValue answers its real numbers, so the connection named
  // here must be one of those and not a point.
  descriptor.valueType = 40;
  descriptor.readOnly = false;
  descriptor.show = m_showProperties;
  descriptor.description = description;
  descriptor.unitsType = unitsType;
  descriptor.listRestricted = valueSet.hasValueList();
  // The authored value is added so that the definition's own size stays selectable: with a list of
  // 10 and 20 and an authored 15, 15 is allowed too. Without a list, no allowed values are filled
  // in.
  if (descriptor.listRestricted)
    appendAsValues(valueSet.valuesIncluding(definitionValue), descriptor.allowedValues);
  return descriptor;
}

OdDbBlockPropertyDescriptor OdDbBlock2PtParameterImpl::originDescriptor() {
  OdDbBlockPropertyDescriptor origin;
  origin.propertyName = OdString(u"Origin");
  // Connects the property to the "Origin" value of connectionValue, which is the authored base
  // point and does not follow the updated base.
  origin.connectionName = OdString(u"Origin");
  origin.valueType = 11;
  origin.readOnly = false;
  origin.show = false;
  return origin;
}

// --- parameter ---

void OdDbBlock2PtParameter::onEvaluationEnd(bool /*active*/) {
  OdDbBlock2PtParameterImpl* impl = twoPointImpl(this);
  // Makes the updated points the new reference. Afterwards the deltas read 0 and Scale reads 1
  // until the updated points change again, so anything that needs the difference must read it
  // before this call.
  impl->m_base = impl->m_updatedBase;
  impl->m_end = impl->m_updatedEnd;
}

// Lags behind updatedBasePoint from a move until onEvaluationEnd accepts it; endPoint does the
// same for the end.
OdGePoint3d OdDbBlock2PtParameter::basePoint() const {
  return twoPointImpl(this)->m_base;
}

OdGePoint3d OdDbBlock2PtParameter::endPoint() const {
  return twoPointImpl(this)->m_end;
}

OdGePoint3d OdDbBlock2PtParameter::updatedBasePoint() const {
  return twoPointImpl(this)->m_updatedBase;
}

OdGePoint3d OdDbBlock2PtParameter::updatedEndPoint() const {
  return twoPointImpl(this)->m_updatedEnd;
}

OdGePoint3d OdDbBlock2PtParameter::definitionBasePoint() const {
  return twoPointImpl(this)->m_definitionBase;
}

OdGePoint3d OdDbBlock2PtParameter::definitionEndPoint() const {
  return twoPointImpl(this)->m_definitionEnd;
}

OdGeVector3d OdDbBlock2PtParameter::normal() const {
  return twoPointImpl(this)->m_normal;
}

// Repeats the formula behind the "Distance" value of connectionValue, as the three methods after
// it do for their values; a change to one side has to be made on the other.
double OdDbBlock2PtParameter::distance() const {
  const OdDbBlock2PtParameterImpl* impl = twoPointImpl(this);
  return impl->m_base.distanceTo(impl->m_end);
}

double OdDbBlock2PtParameter::angle() const {
  const OdDbBlock2PtParameterImpl* impl = twoPointImpl(this);
  return angleAbout(OdGeVector3d::kXAxis, impl->m_end - impl->m_base, impl->m_normal);
}

double OdDbBlock2PtParameter::updatedDistance() const {
  const OdDbBlock2PtParameterImpl* impl = twoPointImpl(this);
  return impl->m_updatedBase.distanceTo(impl->m_updatedEnd);
}

double OdDbBlock2PtParameter::updatedAngle() const {
  const OdDbBlock2PtParameterImpl* impl = twoPointImpl(this);
  return angleAbout(OdGeVector3d::kXAxis, impl->m_updatedEnd - impl->m_updatedBase, impl->m_normal);
}

bool OdDbBlock2PtParameter::gripDrivesAction(OdInt32 slot, const OdDbBlockElement* action) const {
  // A bad slot or a null action is answered with false instead of the exception that gripId
  // throws, so callers may probe freely.
  if (slot < 0 || slot >= kGripSlots || !action)
    return false;
  const OdDbEvalNodeId own = twoPointImpl(this)->m_nodeId;
  OdArray<OdString> names;
  action->connectionNames(names);
  // Follows each of the action's inputs back to its source and compares the value read there with
  // the slot's list. An action that reads "EndXDelta" from this parameter is driven by slots 1 and
  // 3, but not by 0 or 2.
  for (const OdString& name : names) {
    OdDbEvalNodeIdArray nodes;
    action->connectedNodes(name, nodes);
    OdUInt32 found = 0;
    // An action may take other inputs from other nodes, and those say nothing about this
    // parameter's grips.
    if (!nodes.find(own, found))
      continue;
    OdArray<OdString> read;
    action->connectedNames(name, own, read);
    for (const OdString& value : read) {
      for (const OdChar* driven : kSlotDrives[slot]) {
        if (value == driven)
          return true;
      }
    }
  }
  return false;
}

void OdDbBlock2PtParameter::setDefinitionPoints(const OdGePoint3d& basePoint,
                                                const OdGePoint3d& endPoint) {
  requireOpenForWrite();
  OdDbBlock2PtParameterImpl* impl = twoPointImpl(this);
  // All three generations start equal, so the deltas are zero. The grips are not moved here; with
  // the points equal, updateGrips would put a grip at its own location.
  impl->m_definitionBase = impl->m_base = impl->m_updatedBase = basePoint;
  impl->m_definitionEnd = impl->m_end = impl->m_updatedEnd = endPoint;
}

OdInt16 OdDbBlock2PtParameter::baseLocation() const {
  return twoPointImpl(this)->m_baseLocation;
}

void OdDbBlock2PtParameter::setBaseLocation(OdInt16 baseLocation) {
  requireOpenForWrite();
  // Only stores the mode; points already set are not recomputed for it.
  twoPointImpl(this)->m_baseLocation = baseLocation;
}

OdDbEvalNodeId OdDbBlock2PtParameter::gripId(OdInt32 slot) const {
  return twoPointImpl(this)->m_gripIds[checkedSlot(slot)];
}

void OdDbBlock2PtParameter::setGripId(OdInt32 slot, OdDbEvalNodeId gripNodeId) {
  requireOpenForWrite();
  // Storing 0 empties the slot. The slot is checked before anything is written, so a bad one
  // leaves the ids unchanged.
  twoPointImpl(this)->m_gripIds[checkedSlot(slot)] = gripNodeId;
}

// --- filing ---

OdResult OdDbBlock2PtParameter::readDwgFields(OdDbDwgFiler* filer) {
  // The base class's fields come first in the stream, so a failure there must stop the read before
  // this class takes data from a wrong position.
  const OdResult result = OdDbBlockParameter::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlock2PtParameterImpl* impl = twoPointImpl(this);
  impl->m_definitionBase = filer->readPoint3d();
  impl->m_definitionEnd = filer->readPoint3d();
  // Here the connection lists precede the grip ids; in DXF it is the other way round. The order
  // must match writeDwgFields, since DWG data carries no group codes to sort it out.
  for (OdDbBlockConnectionList& list : impl->m_gripLists)
    OdDbBlockParameterImpl::readConnectionsDwg(filer, list);
  for (OdDbEvalNodeId& gripId : impl->m_gripIds)
    gripId = filer->readUInt32();
  impl->m_baseLocation = filer->readInt16();
  // A file holds no working points, so both pairs restart from the authored ones and the normal
  // keeps the value it had, +Z in a new object.
  if (filer->filerType() == OdDb::kFileFiler) {
    impl->m_base = impl->m_updatedBase = impl->m_definitionBase;
    impl->m_end = impl->m_updatedEnd = impl->m_definitionEnd;
  } else {
    // For each end the updated point comes before the current one. Swapping them would still read
    // without error but reverse the deltas.
    impl->m_updatedBase = filer->readPoint3d();
    impl->m_base = filer->readPoint3d();
    impl->m_updatedEnd = filer->readPoint3d();
    impl->m_end = filer->readPoint3d();
    impl->m_normal = filer->readVector3d();
  }
  return eOk;
}

void OdDbBlock2PtParameter::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlockParameter::writeDwgFields(filer);
  const OdDbBlock2PtParameterImpl* impl = twoPointImpl(this);
  filer->writePoint3d(impl->m_definitionBase);
  filer->writePoint3d(impl->m_definitionEnd);
  for (const OdDbBlockConnectionList& list : impl->m_gripLists)
    OdDbBlockParameterImpl::writeConnectionsDwg(filer, list);
  for (const OdDbEvalNodeId gripId : impl->m_gripIds)
    filer->writeUInt32(gripId);
  filer->writeInt16(impl->m_baseLocation);
  // Must be the same test as in readDwgFields: writing these five values where the reader does not
  // expect them would shift everything filed after them.
  if (filer->filerType() != OdDb::kFileFiler) {
    filer->writePoint3d(impl->m_updatedBase);
    filer->writePoint3d(impl->m_base);
    filer->writePoint3d(impl->m_updatedEnd);
    filer->writePoint3d(impl->m_end);
    filer->writeVector3d(impl->m_normal);
  }
}

OdResult OdDbBlock2PtParameter::readDxfFields(OdDbDxfFiler* filer) {
  // The base class's result goes through readSubclassStart along with this class's marker, and
  // anything other than eOk, which is zero, ends the read.
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlockParameter::readDxfFields(filer), filer, k2PtMarker))
    return result;
  OdDbBlock2PtParameterImpl* impl = twoPointImpl(this);
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 1010:
      filer->readPoint3d(impl->m_definitionBase);
      break;
    case 1011:
      filer->readPoint3d(impl->m_definitionEnd);
      break;
    case 170: {
      const OdInt16 count = filer->readInt16();
      if (count == 0)
        throw OdError(eBadDxfSequence);
      // A negative count reads no ids and leaves the slots as they were.
      if (count < 0)
        break;
      // n ids fill the last n slots; ids beyond the four slots are read and dropped.
      const OdInt32 first = count <= kGripSlots ? kGripSlots - count : 0;
      // A count of 1 gives first = 3, so the single id lands in slot 3; a count of 2 fills slots 2
      // and 3; a count of 6 gives first = 0 and drops the last two ids.
      for (OdInt32 i = 0; i < count; ++i) {
        if (filer->nextItem() != 91) {
          // Fewer ids than announced: the group goes back so that the outer loop can still handle
          // it.
          filer->pushBackItem();
          break;
        }
        const OdDbEvalNodeId gripId = filer->readUInt32();
        if (first + i < kGripSlots)
          impl->m_gripIds[first + i] = gripId;
      }
      break;
    }
    case 171:
      // The four lists follow one another; each is read only when its count comes next.
      for (OdInt32 slot = 0; slot < kGripSlots; ++slot) {
        // The switch has already taken group 171 for slot 0, so only the later slots fetch their
        // own count group. If 172 is absent and 173 comes next, slot 1 pushes it back and slot 2
        // then takes it.
        if (slot > 0 && filer->nextItem() != 171 + slot) {
          filer->pushBackItem();
          continue;
        }
        OdDbBlockParameterImpl::readConnectionsDxf(filer, 92 + slot, 301 + slot,
                                                   impl->m_gripLists[slot]);
      }
      break;
    case 177:
      impl->m_baseLocation = filer->readInt16();
      break;
    default:
      break;
    }
  }
  // Done after the loop because the point groups may come anywhere in it.
  impl->m_base = impl->m_updatedBase = impl->m_definitionBase;
  impl->m_end = impl->m_updatedEnd = impl->m_definitionEnd;
  return eOk;
}

void OdDbBlock2PtParameter::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockParameter::writeDxfFields(filer);
  const OdDbBlock2PtParameterImpl* impl = twoPointImpl(this);
  filer->writeSubclassMarker(OdString(k2PtMarker));
  filer->writePoint3d(1010, impl->m_definitionBase);
  filer->writePoint3d(1011, impl->m_definitionEnd);
  // The count is always four, with 0 written for empty slots, so that on reading first is 0 and
  // the ids return to the slots they came from.
  filer->writeInt16(170, OdInt16(kGripSlots));
  for (const OdDbEvalNodeId gripId : impl->m_gripIds)
    filer->writeUInt32(91, gripId);
  // The three codes step together with the slot: slot 2 uses 173 for the count, 94 for ids and 303
  // for names, as readDxfFields expects.
  for (OdInt32 slot = 0; slot < kGripSlots; ++slot)
    OdDbBlockParameterImpl::writeConnectionsDxf(filer, 171 + slot, 92 + slot, 301 + slot,
                                                impl->m_gripLists[slot]);
  filer->writeInt16(177, impl->m_baseLocation);
}
