/*
 * Turns grip drags and property edits into a base and an end point whose distance and angle each
 * pass through a value set. The impl class holds the data, and the public accessors check the open
 * mode before reaching it through polarImpl. evaluate handles drags and may move either point,
 * while setPropertyValue moves only the end; propertyValue then measures the same updated points.
 * The definition points are left alone by all three and supply the definition distance and angle
 * handed to the value sets. Angle zero for properties comes from m_referencePoint, which files do
 * not carry, so both readers rebuild it once the two-point fields are in.
 */
#include "modules/dynblocks/elements/OdDbBlockPolarParameter.h"

#include "modules/dynblocks/elements/OdDbBlock2PtParameterImpl.h"
#include "modules/dynblocks/elements/OdDbBlockGripImpl.h"
#include "modules/dynblocks/elements/OdDbBlockParamValueSet.h"

#include "database/core/values/OdDbFiler.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>

// Extends the two-point state with the labels, the two value sets and the reference point. Edits
// go to the updated points, so the definition points remain available as the starting values for
// snapping and for the property descriptors.
class OdDbBlockPolarParameterImpl : public OdDbBlock2PtParameterImpl {
public:
  static OdDbBlockPolarParameterImpl* getImpl(const OdDbBlockPolarParameter* parameter) {
    // The downcast is unchecked. It relies on the class definition macro below pairing
    // OdDbBlockPolarParameter with this impl type.
    return static_cast<OdDbBlockPolarParameterImpl*>(OdDbObjectImpl::getImpl(parameter));
  }

  // The end grip, then the base grip: each one's displacement moves its point, distance and
  // angle (from +X about +Z) snapped; a moved base takes the reference point with it.
  bool evaluate(OdDbBlockElement* element, const OdDbEvalContext* context) override;
  OdResult transformBy(OdDbBlockElement* element, const OdGeMatrix3d& xform) override;
  // After the two-point entries: the reference point (group 10).
  bool loadInstanceState(OdDbBlockElement* element, OdResBufPtr& chain) override;
  OdResBufPtr saveInstanceState(const OdDbBlockElement* element) const override;
  // "UpdatedDistance", "UpdatedAngle", then the hidden "Origin".
  void describeProperties(OdDbBlockPropertyDescriptorArray& descriptors) const override;
  // The distance scaled by the block transform, the angle from the reference direction about the
  // normal, "Origin" the base point as authored.
  OdResBufPtr propertyValue(const OdString& name, const OdGeMatrix3d& blockXform) const override;
  // "UpdatedAngle" turns the end point at its distance; "UpdatedDistance" (above 1e-10 in size)
  // moves it along its direction; both snapped. "Origin" is accepted and changes nothing.
  bool setPropertyValue(const OdString& name, const OdResBuf* value,
                        const OdGeMatrix3d& blockXform) override;

  // Measured between the definition points, so it stays the same while drags and property edits
  // move the updated points.
  double definitionDistance() const { return m_definitionBase.distanceTo(m_definitionEnd); }
  // Works from the definition base, so call it only after the two-point fields have been read. A
  // base of (3, 4, 0) gives the reference point (13, 4, 0).
  void resetReferencePoint() { m_referencePoint = m_definitionBase + OdGeVector3d(10, 0, 0); }

  OdString m_distanceName;
  OdString m_distanceDescription;
  OdString m_angleName;
  OdString m_angleDescription;
  double m_storedValue = 0.0; // filed, read by nothing here
  OdStaticRxObject<OdDbBlockParamValueSet> m_distanceSet;
  OdStaticRxObject<OdDbBlockParamValueSet> m_angleSet;
  // 10 along +X from the default base point until a file or an instance state sets it.
  OdGePoint3d m_referencePoint{10, 0, 0};

  // The direction of angle zero; +X while the reference point is the base point.
  OdGeVector3d referenceDirection() const {
    // The result is not normalized: a base at the origin with the default reference point gives
    // (10, 0, 0). propertyValue needs only its direction, while setPropertyValue normalizes it
    // before scaling. The fallback to +X means that normalizing never meets a zero vector.
    const OdGeVector3d direction = m_referencePoint - m_updatedBase;
    return direction.isZeroLength() ? OdGeVector3d::kXAxis : direction;
  }
};

namespace {

const OdChar kPolarMarker[] = u"AcDbBlockPolarParameter";
const OdChar kPolarGripMarker[] = u"AcDbBlockPolarGrip";

// Below this a distance counts as zero.
constexpr double kZeroDistance = 1e-10;

OdDbBlockPolarParameterImpl* polarImpl(const OdDbBlockPolarParameter* parameter) {
  return OdDbBlockPolarParameterImpl::getImpl(parameter);
}

OdDbBlockGripPtr slotGrip(const OdDbBlockElement* element, OdDbEvalNodeId gripId) {
  // Id 0 marks a slot without a grip. evaluate then skips that slot, and the other one can still
  // be processed.
  if (gripId == 0)
    return OdDbBlockGripPtr();
  // Opened for write because evaluate both takes the displacement from the grip and sets its
  // position.
  const OdDbEvalExprPtr node =
      OdDbBlockElementImpl::openGraphNode(element, gripId, OdDb::kForWrite);
  return node.isNull() ? OdDbBlockGripPtr() : OdDbBlockGrip::castChecked(node.get());
}

} // namespace

// The parameter gets an impl of its own, while the grip adds no data and is backed by the plain
// OdDbBlockGripImpl.
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockPolarParameter, OdDbBlock2PtParameter,
                            OdDbBlockPolarParameterImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockPolarGrip, OdDbBlockGrip, OdDbBlockGripImpl)

// --- implementation ---

bool OdDbBlockPolarParameterImpl::evaluate(OdDbBlockElement* element,
                                           const OdDbEvalContext* /*context*/) {
  // The snapped offset from `from` towards `target`, measured from +X about +Z.
  const auto snapped = [this](const OdGePoint3d& from, const OdGePoint3d& target) {
    // Distance and angle are snapped independently and combined again below. From (0, 0, 0)
    // towards (3, 4, 0) the distance is 5; if the set turns it into 6, the offset keeps the
    // direction and becomes (3.6, 4.8, 0), provided the angle is left as it is.
    const double distance = m_distanceSet.snapValue(from.distanceTo(target), definitionDistance());
    const OdGeVector3d line = target - from;
    // Coinciding points have no direction to measure, so the value set is asked about angle 0
    // instead.
    const double angle = m_angleSet.snapValue(
        line.isZeroLength() ? 0.0 : OdGeVector3d::kXAxis.angleTo(line, OdGeVector3d::kZAxis),
        definitionAngle());
    return OdGeVector3d(distance, 0, 0).rotateBy(angle, OdGeVector3d::kZAxis);
  };
  // The end slot goes first, so when both grips were dragged, the base step below already works
  // with the new end point.
  if (const OdDbBlockGripPtr grip = slotGrip(element, m_gripIds[1])) {
    const OdGeVector3d displacement = grip->takeDisplacement();
    if (!displacement.isZeroLength()) {
      // The displacement is added to the current end, not the definition end. With the base at (0,
      // 0, 0), the end at (10, 0, 0) and a displacement of (0, 10, 0), the target is (10, 10, 0),
      // and value sets that change nothing put the end there.
      m_updatedEnd = m_updatedBase + snapped(m_updatedBase, m_updatedEnd + displacement);
      // Snapping can leave the end away from where it was dropped, so the grip is put back on the
      // point.
      grip->setPosition(m_updatedEnd);
    }
  }
  if (const OdDbBlockGripPtr grip = slotGrip(element, m_gripIds[0])) {
    const OdGeVector3d displacement = grip->takeDisplacement();
    if (!displacement.isZeroLength()) {
      const OdGePoint3d target = m_updatedBase + displacement;
      // The offset is taken from the dropped base to the end, so subtracting it from the end keeps
      // the end fixed and lets the base absorb the snapping. With the end at (10, 0, 0) and the
      // base dropped at (4, 0, 0), the distance is 6; if that snaps to 5, the base lands at (5, 0,
      // 0).
      const OdGeVector3d offset = snapped(target, m_updatedEnd);
      m_updatedBase = m_updatedEnd - offset;
      // Angle zero is +X again after a base move. Leaving the reference point behind would change
      // the direction of angle zero, since it is measured from the updated base.
      m_referencePoint = m_updatedBase + OdGeVector3d(10, 0, 0);
      grip->setPosition(m_updatedBase);
    }
  }
  return true;
}

OdResult OdDbBlockPolarParameterImpl::transformBy(OdDbBlockElement* element,
                                                  const OdGeMatrix3d& xform) {
  const OdResult result = OdDbBlock2PtParameterImpl::transformBy(element, xform);
  // The reference point goes through the same matrix as the parameter, so the zero direction turns
  // along with it. This happens whatever the base class returned; its result is still the one
  // reported.
  m_referencePoint.transformBy(xform);
  return result;
}

bool OdDbBlockPolarParameterImpl::loadInstanceState(OdDbBlockElement* element, OdResBufPtr& chain) {
  // The base class call has to come first, because it advances the chain past its own entries.
  // Only then should the current entry be the reference point, and a missing entry or another
  // group code makes the load fail.
  if (!OdDbBlock2PtParameterImpl::loadInstanceState(element, chain) || chain.isNull() ||
      chain->groupCode() != 10)
    return false;
  m_referencePoint = chain->getPoint3d();
  // The chain is passed by reference, so stepping past the consumed entry lets the caller continue
  // with what follows.
  chain = chain->next();
  return true;
}

OdResBufPtr OdDbBlockPolarParameterImpl::saveInstanceState(const OdDbBlockElement* element) const {
  OdResBufPtr chain = OdDbBlock2PtParameterImpl::saveInstanceState(element);
  // Appended last, which is the position loadInstanceState expects it in.
  appendToChain(chain, OdResBuf::newRbPoint(10, m_referencePoint));
  return chain;
}

void OdDbBlockPolarParameterImpl::describeProperties(
    OdDbBlockPropertyDescriptorArray& descriptors) const {
  // Both value descriptors are given the definition distance and angle, not the updated ones;
  // current values come from propertyValue.
  descriptors.append(valueDescriptor(m_distanceName, m_distanceDescription, u"UpdatedDistance",
                                     OdDbBlockPropertyDescriptor::kDistance, m_distanceSet,
                                     definitionDistance()));
  descriptors.append(valueDescriptor(m_angleName, m_angleDescription, u"UpdatedAngle",
                                     OdDbBlockPropertyDescriptor::kAngular, m_angleSet,
                                     definitionAngle()));

  descriptors.append(originDescriptor());
}

OdResBufPtr OdDbBlockPolarParameterImpl::propertyValue(const OdString& name,
                                                       const OdGeMatrix3d& blockXform) const {
  // Lengths are reported at the size of the inserted block: points 5 apart under a block scale of
  // 2 give 10. setPropertyValue divides by the same scale, so a value that was read can be written
  // back.
  if (name == u"UpdatedDistance")
    return OdResBuf::newRbDouble(40, m_updatedBase.distanceTo(m_updatedEnd) * blockXform.scale());
  if (name == u"UpdatedAngle")
    return OdResBuf::newRbDouble(
        40, referenceDirection().angleTo(m_updatedEnd - m_updatedBase, m_normal));
  if (name == u"Origin")
    return OdResBuf::newRbPoint(11, m_definitionBase);
  // An empty pointer tells the caller that the name is not one of this parameter's properties.
  return OdResBufPtr();
}

bool OdDbBlockPolarParameterImpl::setPropertyValue(const OdString& name, const OdResBuf* value,
                                                   const OdGeMatrix3d& blockXform) {
  // Tested before the check for a real value, because "Origin" is a point and would otherwise be
  // refused.
  if (name == u"Origin")
    return true;
  if (!isRealValue(value))
    return false;
  const double requested = value->getDouble();
  if (name == u"UpdatedAngle") {
    // Builds a vector along angle zero as long as the current distance, then turns it, so changing
    // the angle keeps the distance. With the base at the origin, +X as zero, +Z as normal and a
    // distance of 5, a snapped angle of a quarter turn puts the end at (0, 5, 0).
    OdGeVector3d radius = referenceDirection().normalize();
    radius *= m_updatedBase.distanceTo(m_updatedEnd);
    radius.rotateBy(m_angleSet.snapValue(requested, definitionAngle()), m_normal);
    m_updatedEnd = m_updatedBase + radius;
    return true;
  }
  if (name != u"UpdatedDistance")
    return false;
  // A transform that collapses the block has no length to divide by.
  const double scale = blockXform.scale();
  // The comparisons are negated so that NaN is refused too, since it fails both of them. The size
  // test uses the absolute value, so a negative request gets through and is left to the value set.
  if (!(std::fabs(requested) > kZeroDistance) || !(scale > 0.0))
    return false;
  OdGeVector3d direction = m_updatedEnd - m_updatedBase;
  if (!direction.isZeroLength())
    direction.normalize();
  // The request is brought back to block units before snapping, because the value set and the
  // definition distance are in those units. Under a scale of 2 a request of 10 is snapped as 5.
  m_updatedEnd =
      m_updatedBase + direction * m_distanceSet.snapValue(requested / scale, definitionDistance());
  return true;
}

// --- parameter ---

OdString OdDbBlockPolarParameter::distanceName() const {
  requireOpenForRead();
  return polarImpl(this)->m_distanceName;
}

void OdDbBlockPolarParameter::setDistanceName(const OdString& name) {
  requireOpenForWrite();
  polarImpl(this)->m_distanceName = name;
}

OdString OdDbBlockPolarParameter::distanceDescription() const {
  requireOpenForRead();
  return polarImpl(this)->m_distanceDescription;
}

void OdDbBlockPolarParameter::setDistanceDescription(const OdString& description) {
  requireOpenForWrite();
  polarImpl(this)->m_distanceDescription = description;
}

OdString OdDbBlockPolarParameter::angleName() const {
  requireOpenForRead();
  return polarImpl(this)->m_angleName;
}

void OdDbBlockPolarParameter::setAngleName(const OdString& name) {
  requireOpenForWrite();
  polarImpl(this)->m_angleName = name;
}

OdString OdDbBlockPolarParameter::angleDescription() const {
  requireOpenForRead();
  return polarImpl(this)->m_angleDescription;
}

void OdDbBlockPolarParameter::setAngleDescription(const OdString& description) {
  requireOpenForWrite();
  polarImpl(this)->m_angleDescription = description;
}

const OdDbBlockParamValueSet& OdDbBlockPolarParameter::distanceValueSet() const {
  requireOpenForRead();
  // This is a reference to the member, not a copy, so a later setDistanceValueSet shows through
  // it, and it must not outlive the parameter.
  return polarImpl(this)->m_distanceSet;
}

void OdDbBlockPolarParameter::setDistanceValueSet(const OdDbBlockParamValueSet& valueSet) {
  requireOpenForWrite();
  // The cast selects the assignment of OdDbBlockParamValueSet itself, so only the value set's
  // contents are replaced and the static object wrapper around them stays in place.
  static_cast<OdDbBlockParamValueSet&>(polarImpl(this)->m_distanceSet) = valueSet;
}

const OdDbBlockParamValueSet& OdDbBlockPolarParameter::angleValueSet() const {
  requireOpenForRead();
  return polarImpl(this)->m_angleSet;
}

void OdDbBlockPolarParameter::setAngleValueSet(const OdDbBlockParamValueSet& valueSet) {
  requireOpenForWrite();
  static_cast<OdDbBlockParamValueSet&>(polarImpl(this)->m_angleSet) = valueSet;
}

OdGePoint3d OdDbBlockPolarParameter::referencePoint() const {
  requireOpenForRead();
  return polarImpl(this)->m_referencePoint;
}

OdResult OdDbBlockPolarParameter::readDwgFields(OdDbDwgFiler* filer) {
  // The two-point fields come first in the stream, and they also supply the definition base that
  // resetReferencePoint needs below.
  const OdResult result = OdDbBlock2PtParameter::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockPolarParameterImpl* impl = polarImpl(this);
  impl->m_distanceName = filer->readString();
  impl->m_distanceDescription = filer->readString();
  impl->m_angleName = filer->readString();
  impl->m_angleDescription = filer->readString();
  impl->m_storedValue = filer->readDouble();
  impl->m_distanceSet.readDwg(filer);
  impl->m_angleSet.readDwg(filer);
  // File filers leave the reference point out, so it is derived from the base point. Other filers
  // carry it, which preserves a point set by an instance state or a transform.
  if (filer->filerType() != OdDb::kFileFiler)
    impl->m_referencePoint = filer->readPoint3d();
  else
    impl->resetReferencePoint();
  return eOk;
}

void OdDbBlockPolarParameter::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlock2PtParameter::writeDwgFields(filer);
  const OdDbBlockPolarParameterImpl* impl = polarImpl(this);
  filer->writeString(impl->m_distanceName);
  filer->writeString(impl->m_distanceDescription);
  filer->writeString(impl->m_angleName);
  filer->writeString(impl->m_angleDescription);
  filer->writeDouble(impl->m_storedValue);
  impl->m_distanceSet.writeDwg(filer);
  impl->m_angleSet.writeDwg(filer);
  // This condition must match the one in readDwgFields, or reader and writer would disagree about
  // where the record ends.
  if (filer->filerType() != OdDb::kFileFiler)
    filer->writePoint3d(impl->m_referencePoint);
}

OdResult OdDbBlockPolarParameter::readDxfFields(OdDbDxfFiler* filer) {
  // The base class read runs first as an argument, and its result is handed on to the marker
  // check. Using the result as a condition relies on eOk being zero.
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlock2PtParameter::readDxfFields(filer), filer, kPolarMarker))
    return result;
  OdDbBlockPolarParameterImpl* impl = polarImpl(this);
  while (!filer->atSubclassDataEnd()) {
    // Groups are accepted in whatever order they arrive, and unknown ones are passed over. A group
    // that is absent leaves its member unchanged.
    switch (filer->nextItem()) {
    case 305:
      impl->m_distanceName = filer->readStringValue();
      break;
    case 306:
      impl->m_distanceDescription = filer->readStringValue();
      break;
    case 307:
      impl->m_angleName = filer->readStringValue();
      break;
    case 308:
      impl->m_angleDescription = filer->readStringValue();
      break;
    case 140:
      impl->m_storedValue = filer->readDouble();
      break;
    case 309:
      // The value set starts with this group, so it is pushed back for readDxf to find. The codes
      // passed have to be the same as those in writeDxfFields.
      filer->pushBackItem();
      impl->m_distanceSet.readDxf(filer, 96, 141, 175, 309);
      break;
    case 410:
      filer->pushBackItem();
      impl->m_angleSet.readDxf(filer, 97, 145, 176, 410);
      break;
    default:
      break;
    }
  }
  // DXF has no group for the reference point, so it is rebuilt here, after the base class has read
  // the base point.
  impl->resetReferencePoint();
  return eOk;
}

void OdDbBlockPolarParameter::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlock2PtParameter::writeDxfFields(filer);
  const OdDbBlockPolarParameterImpl* impl = polarImpl(this);
  filer->writeSubclassMarker(OdString(kPolarMarker));
  filer->writeString(305, impl->m_distanceName);
  filer->writeString(306, impl->m_distanceDescription);
  filer->writeString(307, impl->m_angleName);
  filer->writeString(308, impl->m_angleDescription);
  filer->writeDouble(140, impl->m_storedValue);
  impl->m_distanceSet.writeDxf(filer, 96, 141, 175, 309);
  impl->m_angleSet.writeDxf(filer, 97, 145, 176, 410);
}

// --- grip ---

OdResult OdDbBlockPolarGrip::readDxfFields(OdDbDxfFiler* filer) {
  // The grip's own section consists of the marker alone, so the result of checking it is the
  // result of the whole read.
  return OdDbEvalExprImpl::readSubclassStart(OdDbBlockGrip::readDxfFields(filer), filer,
                                             kPolarGripMarker);
}

void OdDbBlockPolarGrip::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockGrip::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kPolarGripMarker));
}
