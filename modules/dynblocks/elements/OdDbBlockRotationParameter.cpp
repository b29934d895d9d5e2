/*
 * Keeps an end point on a circle around a base point and publishes its angle from a base-angle
 * direction. Grip drags and property writes both end in turnEndTo, which snaps the angle and
 * rebuilds the end point from the current base-angle point; reading the property measures the
 * angle back from the points. The authored base-angle point goes to files, while the current one
 * takes part in transforms, instance state and evaluation. The grip class adds just its DXF marker
 * to the base grip's data.
 */
#include "modules/dynblocks/elements/OdDbBlockRotationParameter.h"

#include "modules/dynblocks/elements/OdDbBlock2PtParameterImpl.h"
#include "modules/dynblocks/elements/OdDbBlockGripImpl.h"
#include "modules/dynblocks/elements/OdDbBlockParamValueSet.h"

#include "database/core/values/OdDbFiler.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/RxObjectImpl.h"

class OdDbBlockRotationParameterImpl : public OdDbBlock2PtParameterImpl {
public:
  static OdDbBlockRotationParameterImpl* getImpl(const OdDbBlockRotationParameter* parameter) {
    return static_cast<OdDbBlockRotationParameterImpl*>(OdDbObjectImpl::getImpl(parameter));
  }

  // The end grip's displacement turns the end point about the base, the angle snapped, at the
  // radius of the current base-angle point; the grip follows.
  bool evaluate(OdDbBlockElement* element, const OdDbEvalContext* context) override;
  // The two-point transform, then the current base-angle point.
  OdResult transformBy(OdDbBlockElement* element, const OdGeMatrix3d& xform) override;
  // After the two-point entries: the current base-angle point (group 10).
  bool loadInstanceState(OdDbBlockElement* element, OdResBufPtr& chain) override;
  OdResBufPtr saveInstanceState(const OdDbBlockElement* element) const override;
  // "UpdatedAngle" (an angle, listed with the value set's list when it has one), then the hidden
  // "Origin".
  void describeProperties(OdDbBlockPropertyDescriptorArray& descriptors) const override;
  // "UpdatedAngle" from the base-angle direction (40, not scaled), "Origin" the base point as
  // authored (11).
  OdResBufPtr propertyValue(const OdString& name, const OdGeMatrix3d& blockXform) const override;
  // "UpdatedAngle": a real, snapped, puts the end point at that angle from the base-angle
  // direction, at the base-angle point's radius. "Origin" is accepted and changes nothing.
  bool setPropertyValue(const OdString& name, const OdResBuf* value,
                        const OdGeMatrix3d& blockXform) override;

  // The end point at the angle (snapped) from the base-angle direction.
  void turnEndTo(double angle);

  OdString m_angleName;
  OdString m_angleDescription;
  // Held by value: the static wrapper lets a reference-counted class live as a member, for as long
  // as this object does.
  OdStaticRxObject<OdDbBlockParamValueSet> m_valueSet;
  // The authored point, the one written to DWG files and DXF. Instance state saves and restores
  // the current point instead.
  OdGePoint3d m_baseAnglePoint;
  double m_storedValue = 0.0; // filed, read by nothing here
  // Gives both the direction of angle zero and the radius of the circle. It equals the authored
  // point after setBaseAnglePoint, a DWG file read or a DXF read, and can differ once the
  // reference is transformed or its state loaded.
  OdGePoint3d m_currentBaseAnglePoint;
};

namespace {

const OdChar kRotationMarker[] = u"AcDbBlockRotationParameter";
const OdChar kRotationGripMarker[] = u"AcDbBlockRotationGrip";

OdDbBlockRotationParameterImpl* rotationImpl(const OdDbBlockRotationParameter* parameter) {
  return OdDbBlockRotationParameterImpl::getImpl(parameter);
}

} // namespace

OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockRotationParameter, OdDbBlock2PtParameter,
                            OdDbBlockRotationParameterImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockRotationGrip, OdDbBlockGrip, OdDbBlockGripImpl)

// --- implementation ---

void OdDbBlockRotationParameterImpl::turnEndTo(double angle) {
  // This vector supplies the length as well as the start direction, so the end point's former
  // distance from the base has no influence on the result.
  const OdGeVector3d radius = m_currentBaseAnglePoint - m_updatedBase;
  // Snapping sits here so that grip drags and property writes obey the same value set.
  const double snapped = m_valueSet.snapValue(angle, definitionAngle());
  // rotateBy changes its vector in place, hence the copy. With base (0,0,0), base-angle point
  // (2,0,0), normal +Z and a snapped angle of pi/2, the end point becomes (0,2,0).
  m_updatedEnd = m_updatedBase + OdGeVector3d(radius).rotateBy(snapped, m_normal);
}

bool OdDbBlockRotationParameterImpl::evaluate(OdDbBlockElement* element,
                                              const OdDbEvalContext* /*context*/) {
  // Index 1 is the end point's grip. Having no grip, or a node that cannot be opened, counts as
  // success with nothing to do.
  const OdDbEvalNodeId gripId = m_gripIds[1];
  if (gripId == 0)
    return true;
  // Opened for write because the grip is repositioned below.
  const OdDbEvalExprPtr node = openGraphNode(element, gripId, OdDb::kForWrite);
  if (node.isNull())
    return true;
  const OdDbBlockGripPtr grip = OdDbBlockGrip::castChecked(node.get());
  const OdGeVector3d displacement = grip->takeDisplacement();
  // Without a drag the end point stays exactly where it is and is not snapped anew.
  if (displacement.isZeroLength())
    return true;
  const OdGeVector3d radius = m_currentBaseAnglePoint - m_updatedBase;
  // Where the drag would put the end point, seen from the base. Its direction is used and its
  // length dropped: with base (0,0,0), base-angle point and end point both (2,0,0), a displacement
  // of (-2,5,0) gives the target (0,5,0), so the angle is pi/2 and, if snapping leaves that alone,
  // the end point is (0,2,0).
  const OdGeVector3d target = m_updatedEnd + displacement - m_updatedBase;
  turnEndTo(radius.angleTo(target, m_normal));
  // Puts the grip on the snapped point rather than where it was dragged, (0,2,0) and not (0,5,0)
  // in the example above.
  grip->setPosition(m_updatedEnd);
  return true;
}

OdResult OdDbBlockRotationParameterImpl::transformBy(OdDbBlockElement* element,
                                                     const OdGeMatrix3d& xform) {
  const OdResult result = OdDbBlock2PtParameterImpl::transformBy(element, xform);
  // Has to move along with the base and end points, or the next radius would join points from
  // before and after the transform. It is done whatever the two-point transform returned.
  m_currentBaseAnglePoint.transformBy(xform);
  return result;
}

bool OdDbBlockRotationParameterImpl::loadInstanceState(OdDbBlockElement* element,
                                                       OdResBufPtr& chain) {
  // The two-point part takes its entries off the front of the chain first, so the next one must be
  // the group-10 point. On a false return here the two-point state may already be loaded, while
  // the current base-angle point is unchanged.
  if (!OdDbBlock2PtParameterImpl::loadInstanceState(element, chain) || chain.isNull() ||
      chain->groupCode() != 10)
    return false;
  m_currentBaseAnglePoint = chain->getPoint3d();
  // The chain is passed by reference: stepping past the point leaves the caller at the first entry
  // not yet used.
  chain = chain->next();
  return true;
}

OdResBufPtr
OdDbBlockRotationParameterImpl::saveInstanceState(const OdDbBlockElement* element) const {
  OdResBufPtr chain = OdDbBlock2PtParameterImpl::saveInstanceState(element);
  // Appended after the two-point entries, the place where loadInstanceState looks for it.
  appendToChain(chain, OdResBuf::newRbPoint(10, m_currentBaseAnglePoint));
  return chain;
}

void OdDbBlockRotationParameterImpl::describeProperties(
    OdDbBlockPropertyDescriptorArray& descriptors) const {
  descriptors.append(valueDescriptor(m_angleName, m_angleDescription, u"UpdatedAngle",
                                     OdDbBlockPropertyDescriptor::kAngular, m_valueSet,
                                     definitionAngle()));

  descriptors.append(originDescriptor());
}

OdResBufPtr
OdDbBlockRotationParameterImpl::propertyValue(const OdString& name,
                                              const OdGeMatrix3d& /*blockXform*/) const {
  // Measured counterclockwise about the normal from 0 up to a full turn, so an end point a quarter
  // turn clockwise from the base-angle direction reads as 3pi/2, not -pi/2.
  if (name == u"UpdatedAngle")
    return OdResBuf::newRbDouble(
        40,
        (m_currentBaseAnglePoint - m_updatedBase).angleTo(m_updatedEnd - m_updatedBase, m_normal));
  if (name == u"Origin")
    return OdResBuf::newRbPoint(11, m_definitionBase);
  // A null result tells the caller that the name is not a property of this parameter.
  return OdResBufPtr();
}

bool OdDbBlockRotationParameterImpl::setPropertyValue(const OdString& name, const OdResBuf* value,
                                                      const OdGeMatrix3d& /*blockXform*/) {
  // Tested before the value is looked at, so whatever value comes with this name is accepted.
  if (name == u"Origin")
    return true;
  if (name != u"UpdatedAngle" || !isRealValue(value))
    return false;
  // A later read can differ from the value passed in, through snapping or because the angle is
  // measured again: -pi/2, if not snapped, reads back as 3pi/2.
  turnEndTo(value->getDouble());
  return true;
}

// --- parameter ---

OdString OdDbBlockRotationParameter::angleName() const {
  // In these accessors the open-state check precedes any access to the implementation.
  requireOpenForRead();
  return rotationImpl(this)->m_angleName;
}

void OdDbBlockRotationParameter::setAngleName(const OdString& name) {
  requireOpenForWrite();
  rotationImpl(this)->m_angleName = name;
}

OdString OdDbBlockRotationParameter::angleDescription() const {
  requireOpenForRead();
  return rotationImpl(this)->m_angleDescription;
}

void OdDbBlockRotationParameter::setAngleDescription(const OdString& description) {
  requireOpenForWrite();
  rotationImpl(this)->m_angleDescription = description;
}

OdGePoint3d OdDbBlockRotationParameter::baseAnglePoint() const {
  requireOpenForRead();
  return rotationImpl(this)->m_baseAnglePoint;
}

void OdDbBlockRotationParameter::setBaseAnglePoint(const OdGePoint3d& point) {
  requireOpenForWrite();
  OdDbBlockRotationParameterImpl* impl = rotationImpl(this);
  // Setting both keeps the radius used by evaluation in step with the newly authored point; a
  // current point set earlier by a transform is lost.
  impl->m_baseAnglePoint = impl->m_currentBaseAnglePoint = point;
}

OdGePoint3d OdDbBlockRotationParameter::currentBaseAnglePoint() const {
  requireOpenForRead();
  return rotationImpl(this)->m_currentBaseAnglePoint;
}

const OdDbBlockParamValueSet& OdDbBlockRotationParameter::valueSet() const {
  requireOpenForRead();
  return rotationImpl(this)->m_valueSet;
}

void OdDbBlockRotationParameter::setValueSet(const OdDbBlockParamValueSet& valueSet) {
  requireOpenForWrite();
  // The cast selects the plain value set's assignment, so the contents are copied into the member
  // while its static wrapper stays in place.
  static_cast<OdDbBlockParamValueSet&>(rotationImpl(this)->m_valueSet) = valueSet;
}

OdResult OdDbBlockRotationParameter::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlock2PtParameter::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockRotationParameterImpl* impl = rotationImpl(this);
  // The fields carry no tags in DWG, so this order has to match writeDwgFields exactly.
  impl->m_baseAnglePoint = filer->readPoint3d();
  impl->m_angleName = filer->readString();
  impl->m_angleDescription = filer->readString();
  impl->m_storedValue = filer->readDouble();
  impl->m_valueSet.readDwg(filer);
  // A file holds no current point, so it starts at the authored one. The filer-type test must
  // agree with the one in writeDwgFields, or the two would disagree on where the data ends.
  impl->m_currentBaseAnglePoint =
      filer->filerType() == OdDb::kFileFiler ? impl->m_baseAnglePoint : filer->readPoint3d();
  return eOk;
}

void OdDbBlockRotationParameter::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlock2PtParameter::writeDwgFields(filer);
  const OdDbBlockRotationParameterImpl* impl = rotationImpl(this);
  filer->writePoint3d(impl->m_baseAnglePoint);
  filer->writeString(impl->m_angleName);
  filer->writeString(impl->m_angleDescription);
  filer->writeDouble(impl->m_storedValue);
  impl->m_valueSet.writeDwg(filer);
  // Other filer types need the current point too, since it may have left the authored one.
  if (filer->filerType() != OdDb::kFileFiler)
    filer->writePoint3d(impl->m_currentBaseAnglePoint);
}

OdResult OdDbBlockRotationParameter::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlock2PtParameter::readDxfFields(filer), filer, kRotationMarker))
    return result;
  OdDbBlockRotationParameterImpl* impl = rotationImpl(this);
  // Groups may come in any order and unknown ones are skipped; a field whose group is absent keeps
  // the value it had.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 305:
      impl->m_angleName = filer->readStringValue();
      break;
    case 306:
      impl->m_angleDescription = filer->readStringValue();
      break;
    case 1011:
      filer->readPoint3d(impl->m_baseAnglePoint);
      break;
    case 140:
      impl->m_storedValue = filer->readDouble();
      break;
    case 307:
      // The value set's own reader wants to meet its leading group 307 itself, so the item is
      // handed back first.
      filer->pushBackItem();
      impl->m_valueSet.readDxf(filer, 96, 141, 175, 307);
      break;
    default:
      break;
    }
  }
  // DXF has no group for the current point. Copying after the loop makes it right wherever 1011
  // stood in the data.
  impl->m_currentBaseAnglePoint = impl->m_baseAnglePoint;
  return eOk;
}

void OdDbBlockRotationParameter::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlock2PtParameter::writeDxfFields(filer);
  const OdDbBlockRotationParameterImpl* impl = rotationImpl(this);
  filer->writeSubclassMarker(OdString(kRotationMarker));
  filer->writeString(305, impl->m_angleName);
  filer->writeString(306, impl->m_angleDescription);
  filer->writePoint3d(1011, impl->m_baseAnglePoint);
  filer->writeDouble(140, impl->m_storedValue);
  impl->m_valueSet.writeDxf(filer, 96, 141, 175, 307);
}

// --- grip ---

OdResult OdDbBlockRotationGrip::readDxfFields(OdDbDxfFiler* filer) {
  // The grip has no fields of its own, so reading ends once its marker has been passed.
  return OdDbEvalExprImpl::readSubclassStart(OdDbBlockGrip::readDxfFields(filer), filer,
                                             kRotationGripMarker);
}

void OdDbBlockRotationGrip::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockGrip::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kRotationGripMarker));
}
