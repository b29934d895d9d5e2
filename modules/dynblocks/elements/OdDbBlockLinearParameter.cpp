/*
 * Keeps a distance between two points, which can be changed by dragging either grip or by setting
 * the property "UpdatedDistance". Both ways pass the wanted length through the value set and then
 * write only the updated points. With m_baseLocation 0 one point stays fixed, otherwise both move
 * about the midpoint. evaluate takes the drags from the grips, moves the points and then has
 * updateGrips settle the grips and turn them along the new line. The rest files the parameter and
 * its grip, base class fields first.
 */
#include "modules/dynblocks/elements/OdDbBlockLinearParameter.h"

#include "modules/dynblocks/elements/OdDbBlockLinearParameterImpl.h"

#include "database/core/values/OdDbFiler.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <cmath>

namespace {

const OdChar kLinearMarker[] = u"AcDbBlockLinearParameter";
const OdChar kLinearGripMarker[] = u"AcDbBlockLinearGrip";

// Below this a distance counts as zero.
constexpr double kZeroDistance = 1e-10;

OdDbBlockLinearParameterImpl* linearImpl(const OdDbBlockLinearParameter* parameter) {
  return OdDbBlockLinearParameterImpl::getImpl(parameter);
}

OdDbBlockLinearGripImpl* linearGripImpl(const OdDbBlockLinearGrip* grip) {
  return OdDbBlockLinearGripImpl::getImpl(grip);
}

// The linear grip of the slot, opened for write; null when the slot is empty or names no node.
OdDbBlockLinearGripPtr slotGrip(const OdDbBlockElement* element, OdDbEvalNodeId gripId) {
  if (gripId == 0)
    return OdDbBlockLinearGripPtr();
  const OdDbEvalExprPtr node =
      OdDbBlockElementImpl::openGraphNode(element, gripId, OdDb::kForWrite);
  // A node that is missing counts as an empty slot, but a node of another class makes castChecked
  // throw.
  return node.isNull() ? OdDbBlockLinearGripPtr() : OdDbBlockLinearGrip::castChecked(node.get());
}

} // namespace

OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockLinearParameter, OdDbBlock2PtParameter,
                            OdDbBlockLinearParameterImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockLinearGrip, OdDbBlockGrip, OdDbBlockLinearGripImpl)

// --- implementation ---

void OdDbBlockLinearParameterImpl::updateGrips(OdDbBlockElement* element) {
  // The base class step runs first; the orientation is the only thing added for linear grips.
  OdDbBlock2PtParameterImpl::updateGrips(element);
  // Each grip points away from the opposite end, and the vector keeps its full length. For base
  // (0,0) and end (10,0), slot 0 gets (-10,0) and slot 1 gets (10,0).
  if (const OdDbBlockLinearGripPtr grip = slotGrip(element, m_gripIds[0]))
    grip->setOrientation(m_updatedBase - m_updatedEnd);
  if (const OdDbBlockLinearGripPtr grip = slotGrip(element, m_gripIds[1]))
    grip->setOrientation(m_updatedEnd - m_updatedBase);
}

bool OdDbBlockLinearParameterImpl::evaluate(OdDbBlockElement* element,
                                            const OdDbEvalContext* /*context*/) {
  // The authored length, handed to the value set as its reference when snapping.
  const double definitionDistance = m_definitionBase.distanceTo(m_definitionEnd);
  // The grip of `moved` (the base or the end point) moved; `fixed` is the other point.
  const auto follow = [&](OdDbEvalNodeId gripId, OdGePoint3d& moved, OdGePoint3d& fixed) {
    const OdDbBlockLinearGripPtr grip = slotGrip(element, gripId);
    if (grip.isNull())
      return;
    // Taken before the tests below, so the drag is used up even when the points cannot follow it.
    const OdGeVector3d displacement = grip->takeDisplacement();
    const OdGeVector3d line = moved - fixed;
    const double current = m_base.distanceTo(m_end);
    // Besides skipping idle grips, this keeps the two divisions below from dividing by zero.
    if (displacement.isZeroLength() || line.isZeroLength() || current <= kZeroDistance)
      return;
    const OdGeVector3d direction = line / line.length();
    // Only the part of the drag along the line counts. With the fixed point at (0,0), the moved
    // one at (10,0) and a drag of (3,4), the dot product is 3 and the target is (13,0); the
    // sideways 4 is dropped.
    const OdGePoint3d target = moved + direction * displacement.dotProduct(direction);
    // The snapped length becomes a factor on the line: in that example, if the value set leaves 13
    // unchanged, the factor is 13 / 10 = 1.3.
    const double factor =
        m_valueSet.snapValue(target.distanceTo(fixed), definitionDistance) / current;
    if (m_baseLocation == 0) {
      // Scaling from the fixed point puts the moved one at 1.3 times (10,0), which is (13,0).
      moved = fixed + line * factor;
      return;
    }
    // The centre must be computed before either point is assigned, as it depends on both. In the
    // same example it is (5,0), and half of 1.3 times the line to each side gives (11.5,0) and
    // (-1.5,0). This branch is why both points are passed as writable references.
    const OdGePoint3d centre = fixed + line / 2.0;
    moved = centre + line * (factor / 2.0);
    fixed = centre - line * (factor / 2.0);
  };
  // The base grip is handled first, so the call for the end grip already sees updated points
  // changed by it.
  follow(m_gripIds[0], m_updatedBase, m_updatedEnd);
  follow(m_gripIds[1], m_updatedEnd, m_updatedBase);
  // Comes last and runs even without a drag, because the grips are placed and oriented from the
  // final updated points.
  updateGrips(element);
  return true;
}

void OdDbBlockLinearParameterImpl::describeProperties(
    OdDbBlockPropertyDescriptorArray& descriptors) const {
  // "UpdatedDistance" is the key that propertyValue and setPropertyValue compare against, so the
  // three must change together.
  descriptors.append(valueDescriptor(m_distanceName, m_distanceDescription, u"UpdatedDistance",
                                     OdDbBlockPropertyDescriptor::kDistance, m_valueSet,
                                     m_definitionBase.distanceTo(m_definitionEnd)));

  descriptors.append(originDescriptor());
}

OdResBufPtr OdDbBlockLinearParameterImpl::propertyValue(const OdString& name,
                                                        const OdGeMatrix3d& blockXform) const {
  // Reported in the space of the block reference: a distance of 10 under a transform of scale 2
  // reads as 20.
  if (name == u"UpdatedDistance")
    return OdResBuf::newRbDouble(40, m_updatedBase.distanceTo(m_updatedEnd) * blockXform.scale());
  if (name == u"Origin")
    return OdResBuf::newRbPoint(11, m_definitionBase);
  // A null buffer tells the caller that the name is not a property of this parameter.
  return OdResBufPtr();
}

bool OdDbBlockLinearParameterImpl::setPropertyValue(const OdString& name, const OdResBuf* value,
                                                    const OdGeMatrix3d& blockXform) {
  if (name == u"Origin")
    return true;
  // Another name, a missing buffer or a group code other than 40 is refused before any point
  // changes.
  if (name != u"UpdatedDistance" || !value || value->groupCode() != 40)
    return false;
  const double requested = value->getDouble();
  // A transform that collapses the block has no length to divide by.
  const double scale = blockXform.scale();
  // The comparisons are written negated so that NaN, which fails every ordering test, is refused
  // too.
  if (!(std::fabs(requested) > kZeroDistance) || !(scale > 0.0))
    return false;
  // Undoes the scaling of propertyValue before snapping, since the value set works in block units:
  // a request of 24 at scale 2 is snapped as 12.
  const double snapped =
      m_valueSet.snapValue(requested / scale, m_definitionBase.distanceTo(m_definitionEnd));
  const double current = m_updatedBase.distanceTo(m_updatedEnd);
  // A line of zero length cannot be scaled to a new one, so the ratio falls back to 1 instead of
  // dividing by zero.
  const double ratio = std::fabs(current) <= kZeroDistance ? 1.0 : snapped / current;
  const OdGeVector3d line = m_end - m_base;
  if (m_baseLocation == 0) {
    // With base (0,0), end (10,0) and a snapped length of 12, the ratio is 1.2 and the updated end
    // becomes (12,0).
    m_updatedEnd = m_updatedBase + line * ratio;
  } else {
    // Grows both ways from the middle: the same 1.2 gives (-1,0) and (11,0).
    const OdGePoint3d middle = m_base + line / 2.0;
    m_updatedBase = middle - line * (ratio / 2.0);
    m_updatedEnd = middle + line * (ratio / 2.0);
  }
  return true;
}

// --- parameter ---

OdString OdDbBlockLinearParameter::distanceName() const {
  requireOpenForRead();
  return linearImpl(this)->m_distanceName;
}

void OdDbBlockLinearParameter::setDistanceName(const OdString& name) {
  requireOpenForWrite();
  linearImpl(this)->m_distanceName = name;
}

OdString OdDbBlockLinearParameter::distanceDescription() const {
  requireOpenForRead();
  return linearImpl(this)->m_distanceDescription;
}

void OdDbBlockLinearParameter::setDistanceDescription(const OdString& description) {
  requireOpenForWrite();
  linearImpl(this)->m_distanceDescription = description;
}

const OdDbBlockParamValueSet& OdDbBlockLinearParameter::valueSet() const {
  requireOpenForRead();
  // The reference leads into the parameter's implementation, so it shows later changes and must
  // not outlive the parameter.
  return linearImpl(this)->m_valueSet;
}

void OdDbBlockLinearParameter::setValueSet(const OdDbBlockParamValueSet& valueSet) {
  requireOpenForWrite();
  // Assigning through the base reference replaces only the OdDbBlockParamValueSet part of the
  // member.
  static_cast<OdDbBlockParamValueSet&>(linearImpl(this)->m_valueSet) = valueSet;
}

OdResult OdDbBlockLinearParameter::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlock2PtParameter::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockLinearParameterImpl* impl = linearImpl(this);
  impl->m_distanceName = filer->readString();
  impl->m_distanceDescription = filer->readString();
  // Carried from read to write so that it survives a round trip; the evaluation here works from
  // the points instead.
  impl->m_storedValue = filer->readDouble();
  impl->m_valueSet.readDwg(filer);
  return eOk;
}

void OdDbBlockLinearParameter::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlock2PtParameter::writeDwgFields(filer);
  const OdDbBlockLinearParameterImpl* impl = linearImpl(this);
  filer->writeString(impl->m_distanceName);
  filer->writeString(impl->m_distanceDescription);
  filer->writeDouble(impl->m_storedValue);
  impl->m_valueSet.writeDwg(filer);
}

OdResult OdDbBlockLinearParameter::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlock2PtParameter::readDxfFields(filer), filer, kLinearMarker))
    return result;
  OdDbBlockLinearParameterImpl* impl = linearImpl(this);
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 305:
      impl->m_distanceName = filer->readStringValue();
      break;
    case 306:
      impl->m_distanceDescription = filer->readStringValue();
      break;
    case 140:
      impl->m_storedValue = filer->readDouble();
      break;
    case 307:
      // The group is put back so that the value set's reader meets 307 itself.
      filer->pushBackItem();
      impl->m_valueSet.readDxf(filer, 96, 141, 175, 307);
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbBlockLinearParameter::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlock2PtParameter::writeDxfFields(filer);
  const OdDbBlockLinearParameterImpl* impl = linearImpl(this);
  filer->writeSubclassMarker(OdString(kLinearMarker));
  filer->writeString(305, impl->m_distanceName);
  filer->writeString(306, impl->m_distanceDescription);
  filer->writeDouble(140, impl->m_storedValue);
  // These four group codes must match the ones given to readDxf.
  impl->m_valueSet.writeDxf(filer, 96, 141, 175, 307);
}

// --- grip ---

OdGeVector3d OdDbBlockLinearGrip::orientation() const {
  requireOpenForRead();
  return linearGripImpl(this)->m_orientation;
}

void OdDbBlockLinearGrip::setOrientation(const OdGeVector3d& orientation) {
  requireOpenForWrite();
  linearGripImpl(this)->m_orientation = orientation;
}

OdResult OdDbBlockLinearGrip::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlockGrip::readDwgFields(filer);
  if (result != eOk)
    return result;
  // Filed for every kind of filer, after the base grip's fields, whose number depends on the filer
  // type.
  OdDbBlockGripImpl::readOrientationDwg(filer, linearGripImpl(this)->m_orientation);
  return eOk;
}

void OdDbBlockLinearGrip::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlockGrip::writeDwgFields(filer);
  OdDbBlockGripImpl::writeOrientationDwg(filer, linearGripImpl(this)->m_orientation);
}

OdResult OdDbBlockLinearGrip::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlockGrip::readDxfFields(filer), filer, kLinearGripMarker))
    return result;
  // Reads on to the end of the subclass, so a further group for this grip would have to be handled
  // in that shared loop.
  OdDbBlockGripImpl::readOrientationDxf(filer, linearGripImpl(this)->m_orientation);
  return eOk;
}

void OdDbBlockLinearGrip::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockGrip::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kLinearGripMarker));
  OdDbBlockGripImpl::writeOrientationDxf(filer, linearGripImpl(this)->m_orientation);
}
