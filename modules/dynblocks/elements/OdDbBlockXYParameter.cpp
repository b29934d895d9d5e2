/*
 * Keeps a rectangle between two points and lets a grip drag or a property write resize it, with
 * width and height each snapped through its own value set. The definition points fix the sign of
 * each axis and the reference distance handed to the snap, while the updated points carry the
 * current shape. evaluate and setPropertyValue move the updated points; propertyValue and the
 * updatedDistance calls read them back with the same sign. The public accessors pass a read or
 * write gate before they touch the shared implementation object. The field order of each DWG
 * reader and writer pair has to stay identical.
 */
#include "modules/dynblocks/elements/OdDbBlockXYParameter.h"

#include "modules/dynblocks/elements/OdDbBlock2PtParameterImpl.h"
#include "modules/dynblocks/elements/OdDbBlockGrip.h"
#include "modules/dynblocks/elements/OdDbBlockParamValueSet.h"

#include "database/core/values/OdDbFiler.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>

class OdDbBlockXYParameterImpl : public OdDbBlock2PtParameterImpl {
public:
  // The cast is unchecked and relies on the class definition macro below naming this
  // implementation for OdDbBlockXYParameter. It also hands out a mutable implementation for a
  // const parameter, so the compiler will not catch a const method that changes a field.
  static OdDbBlockXYParameterImpl* getImpl(const OdDbBlockXYParameter* parameter) {
    return static_cast<OdDbBlockXYParameterImpl*>(OdDbObjectImpl::getImpl(parameter));
  }

  // The four grips in slot order move the sides their corner touches, each distance snapped;
  // then every grip is placed.
  bool evaluate(OdDbBlockElement* element, const OdDbEvalContext* context) override;
  // "UpdatedDistanceX", "UpdatedDistanceY", then the hidden "Origin".
  void describeProperties(OdDbBlockPropertyDescriptorArray& descriptors) const override;
  // The signed distances scaled by the block transform; "Origin" the base point as authored.
  OdResBufPtr propertyValue(const OdString& name, const OdGeMatrix3d& blockXform) const override;
  // A distance above 1e-10 in size, divided by the scale and snapped, moves the end point's
  // coordinate. "Origin" is accepted and changes nothing.
  bool setPropertyValue(const OdString& name, const OdResBuf* value,
                        const OdGeMatrix3d& blockXform) override;

  // Taken from the definition points, not the updated ones, so dragging a corner past its opposite
  // makes the distance negative instead of flipping the sign. Equal coordinates count as positive.
  double signX() const { return m_definitionBase.x <= m_definitionEnd.x ? 1.0 : -1.0; }
  double signY() const { return m_definitionBase.y <= m_definitionEnd.y ? 1.0 : -1.0; }
  // The signed snapped width or height for a signed value t.
  double snapX(double t) const {
    // The sign is applied twice: t and the reference distance go into the value set as positive
    // for the authored order, and the result comes back as an offset from base to end. With
    // definition x from 10 to 4 the sign is -1 and the reference 6; t = 8, if the set leaves it
    // alone, gives -8, which puts the end at 2.
    return signX() *
           m_horizontalSet.snapValue(t, signX() * (m_definitionEnd.x - m_definitionBase.x));
  }
  double snapY(double t) const {
    return signY() * m_verticalSet.snapValue(t, signY() * (m_definitionEnd.y - m_definitionBase.y));
  }

  OdString m_horizontalName;
  OdString m_horizontalDescription;
  OdString m_verticalName;
  OdString m_verticalDescription;
  // Element 0 is filed under DXF group 141 and element 1 under 140, so the codes run against the
  // indexes.
  double m_storedValues[2] = {0.0, 0.0}; // filed, read by nothing here
  OdStaticRxObject<OdDbBlockParamValueSet> m_horizontalSet;
  OdStaticRxObject<OdDbBlockParamValueSet> m_verticalSet;
};

namespace {

const OdChar kXYMarker[] = u"AcDbBlockXYParameter";

// Below this a distance counts as zero.
constexpr double kZeroDistance = 1e-10;

OdDbBlockXYParameterImpl* xyImpl(const OdDbBlockXYParameter* parameter) {
  return OdDbBlockXYParameterImpl::getImpl(parameter);
}

} // namespace

OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockXYParameter, OdDbBlock2PtParameter, OdDbBlockXYParameterImpl)

// --- implementation ---

bool OdDbBlockXYParameterImpl::evaluate(OdDbBlockElement* element,
                                        const OdDbEvalContext* /*context*/) {
  // Slots are handled in turn on the same updated points, so a later grip starts from the
  // rectangle an earlier one left. Dragging slot 0 by 3 in x with base 0 and end 10 asks for a
  // width of 7; if the set allows it, the base lands at 10 - 7 = 3 and the end stays.
  for (OdInt32 slot = 0; slot < OdDbBlock2PtParameter::kGripSlots; ++slot) {
    // An id of 0 marks a slot without a grip.
    if (m_gripIds[slot] == 0)
      continue;
    const OdDbEvalExprPtr node = openGraphNode(element, m_gripIds[slot], OdDb::kForWrite);
    if (node.isNull())
      continue;
    const OdGeVector3d d = OdDbBlockGrip::castChecked(node.get())->takeDisplacement();
    // Without this skip, a grip that was not dragged would still send both distances through the
    // snap again. A drag along one axis alone does snap the other axis too.
    if (d.isZeroLength())
      continue;
    // Slots 0 and 2 move the base's x, 1 and 3 the end's; slots 0 and 3 the base's y.
    if (slot == 0 || slot == 2)
      m_updatedBase.x = m_updatedEnd.x - snapX(signX() * (m_updatedEnd.x - m_updatedBase.x - d.x));
    else
      m_updatedEnd.x = m_updatedBase.x + snapX(signX() * (m_updatedEnd.x - m_updatedBase.x + d.x));
    // The y pairing differs from the x pairing: slot 2 moves the base's x but the end's y, and
    // slot 3 the end's x but the base's y. The corner opposite the dragged one therefore stays
    // put.
    if (slot == 0 || slot == 3)
      m_updatedBase.y = m_updatedEnd.y - snapY(signY() * (m_updatedEnd.y - m_updatedBase.y - d.y));
    else
      m_updatedEnd.y = m_updatedBase.y + snapY(signY() * (m_updatedEnd.y - m_updatedBase.y + d.y));
  }
  // Runs after the loop because one drag shifts the neighbouring corners as well, and it runs even
  // when no grip moved.
  updateGrips(element);
  return true;
}

void OdDbBlockXYParameterImpl::describeProperties(
    OdDbBlockPropertyDescriptorArray& descriptors) const {
  // The distance given here comes from the definition points, so it does not follow later
  // resizing. The property names must match those tested in propertyValue and setPropertyValue.
  descriptors.append(valueDescriptor(m_horizontalName, m_horizontalDescription, u"UpdatedDistanceX",
                                     OdDbBlockPropertyDescriptor::kDistance, m_horizontalSet,
                                     std::fabs(m_definitionEnd.x - m_definitionBase.x)));
  descriptors.append(valueDescriptor(m_verticalName, m_verticalDescription, u"UpdatedDistanceY",
                                     OdDbBlockPropertyDescriptor::kDistance, m_verticalSet,
                                     std::fabs(m_definitionEnd.y - m_definitionBase.y)));
  descriptors.append(originDescriptor());
}

OdResBufPtr OdDbBlockXYParameterImpl::propertyValue(const OdString& name,
                                                    const OdGeMatrix3d& blockXform) const {
  if (name == u"UpdatedDistanceX")
    return OdResBuf::newRbDouble(40,
                                 blockXform.scale() * signX() * (m_updatedEnd.x - m_updatedBase.x));
  if (name == u"UpdatedDistanceY")
    return OdResBuf::newRbDouble(40,
                                 blockXform.scale() * signY() * (m_updatedEnd.y - m_updatedBase.y));
  if (name == u"Origin")
    return OdResBuf::newRbPoint(11, m_definitionBase);
  // An unknown name yields a null pointer.
  return OdResBufPtr();
}

bool OdDbBlockXYParameterImpl::setPropertyValue(const OdString& name, const OdResBuf* value,
                                                const OdGeMatrix3d& blockXform) {
  // Answered before the value is looked at, so its type does not matter.
  if (name == u"Origin")
    return true;
  const bool horizontal = name == u"UpdatedDistanceX";
  // Past this test a name that is not horizontal can only be the vertical one.
  if ((!horizontal && name != u"UpdatedDistanceY") || !isRealValue(value))
    return false;
  const double requested = value->getDouble();
  // A transform that collapses the block has no length to divide by.
  const double scale = blockXform.scale();
  // Written as negated comparisons so that a NaN request or scale is refused too. The size test
  // applies to the requested value before the division; negative requests pass.
  if (!(std::fabs(requested) > kZeroDistance) || !(scale > 0.0))
    return false;
  // Only the end moves. With scale 2, base x 0 and a positive sign, a request of 10 becomes 5
  // block units, and if the set keeps 5, propertyValue reports 10 again. The grips are not placed
  // here but in evaluate.
  if (horizontal)
    m_updatedEnd.x = m_updatedBase.x + snapX(requested / scale);
  else
    m_updatedEnd.y = m_updatedBase.y + snapY(requested / scale);
  return true;
}

// --- parameter ---

OdString OdDbBlockXYParameter::horizontalName() const {
  requireOpenForRead();
  return xyImpl(this)->m_horizontalName;
}

void OdDbBlockXYParameter::setHorizontalName(const OdString& name) {
  requireOpenForWrite();
  xyImpl(this)->m_horizontalName = name;
}

OdString OdDbBlockXYParameter::horizontalDescription() const {
  requireOpenForRead();
  return xyImpl(this)->m_horizontalDescription;
}

void OdDbBlockXYParameter::setHorizontalDescription(const OdString& description) {
  requireOpenForWrite();
  xyImpl(this)->m_horizontalDescription = description;
}

OdString OdDbBlockXYParameter::verticalName() const {
  requireOpenForRead();
  return xyImpl(this)->m_verticalName;
}

void OdDbBlockXYParameter::setVerticalName(const OdString& name) {
  requireOpenForWrite();
  xyImpl(this)->m_verticalName = name;
}

OdString OdDbBlockXYParameter::verticalDescription() const {
  requireOpenForRead();
  return xyImpl(this)->m_verticalDescription;
}

void OdDbBlockXYParameter::setVerticalDescription(const OdString& description) {
  requireOpenForWrite();
  xyImpl(this)->m_verticalDescription = description;
}

// The reference points into the implementation, so it shows later changes to the set and must not
// outlive the object.
const OdDbBlockParamValueSet& OdDbBlockXYParameter::horizontalValueSet() const {
  requireOpenForRead();
  return xyImpl(this)->m_horizontalSet;
}

void OdDbBlockXYParameter::setHorizontalValueSet(const OdDbBlockParamValueSet& valueSet) {
  requireOpenForWrite();
  // The cast selects the assignment of OdDbBlockParamValueSet itself, leaving the member's wrapper
  // type out of it. The updated points are not snapped to the new set here.
  static_cast<OdDbBlockParamValueSet&>(xyImpl(this)->m_horizontalSet) = valueSet;
}

const OdDbBlockParamValueSet& OdDbBlockXYParameter::verticalValueSet() const {
  requireOpenForRead();
  return xyImpl(this)->m_verticalSet;
}

void OdDbBlockXYParameter::setVerticalValueSet(const OdDbBlockParamValueSet& valueSet) {
  requireOpenForWrite();
  static_cast<OdDbBlockParamValueSet&>(xyImpl(this)->m_verticalSet) = valueSet;
}

double OdDbBlockXYParameter::updatedDistanceX() const {
  requireOpenForRead();
  const OdDbBlockXYParameterImpl* impl = xyImpl(this);
  return impl->signX() * (impl->m_updatedEnd.x - impl->m_updatedBase.x);
}

double OdDbBlockXYParameter::updatedDistanceY() const {
  requireOpenForRead();
  const OdDbBlockXYParameterImpl* impl = xyImpl(this);
  return impl->signY() * (impl->m_updatedEnd.y - impl->m_updatedBase.y);
}

OdResult OdDbBlockXYParameter::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlock2PtParameter::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockXYParameterImpl* impl = xyImpl(this);
  // These fields carry no tags, so position alone tells them apart: vertical comes before
  // horizontal for the strings, but horizontal before vertical for the value sets.
  impl->m_verticalName = filer->readString();
  impl->m_horizontalName = filer->readString();
  impl->m_verticalDescription = filer->readString();
  impl->m_horizontalDescription = filer->readString();
  impl->m_storedValues[0] = filer->readDouble();
  impl->m_storedValues[1] = filer->readDouble();
  impl->m_horizontalSet.readDwg(filer);
  impl->m_verticalSet.readDwg(filer);
  return eOk;
}

void OdDbBlockXYParameter::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlock2PtParameter::writeDwgFields(filer);
  const OdDbBlockXYParameterImpl* impl = xyImpl(this);
  filer->writeString(impl->m_verticalName);
  filer->writeString(impl->m_horizontalName);
  filer->writeString(impl->m_verticalDescription);
  filer->writeString(impl->m_horizontalDescription);
  filer->writeDouble(impl->m_storedValues[0]);
  filer->writeDouble(impl->m_storedValues[1]);
  impl->m_horizontalSet.writeDwg(filer);
  impl->m_verticalSet.writeDwg(filer);
}

OdResult OdDbBlockXYParameter::readDxfFields(OdDbDxfFiler* filer) {
  // The two-point fields are read first, while the argument is evaluated, and their result is
  // passed on; a nonzero outcome ends the read before any field of this class changes.
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlock2PtParameter::readDxfFields(filer), filer, kXYMarker))
    return result;
  OdDbBlockXYParameterImpl* impl = xyImpl(this);
  // Groups may come in any order, unknown ones are skipped, and a field whose group is absent
  // keeps its present value.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 305:
      impl->m_verticalName = filer->readStringValue();
      break;
    case 306:
      impl->m_horizontalName = filer->readStringValue();
      break;
    case 307:
      impl->m_verticalDescription = filer->readStringValue();
      break;
    case 308:
      impl->m_horizontalDescription = filer->readStringValue();
      break;
    case 141:
      impl->m_storedValues[0] = filer->readDouble();
      break;
    case 140:
      impl->m_storedValues[1] = filer->readDouble();
      break;
    case 309:
      // The group just taken opens the value set, so it goes back for the set's own reader to
      // start on. The same holds for 410 below.
      filer->pushBackItem();
      impl->m_verticalSet.readDxf(filer, 97, 146, 176, 309);
      break;
    case 410:
      filer->pushBackItem();
      impl->m_horizontalSet.readDxf(filer, 96, 142, 175, 410);
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbBlockXYParameter::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlock2PtParameter::writeDxfFields(filer);
  const OdDbBlockXYParameterImpl* impl = xyImpl(this);
  filer->writeSubclassMarker(OdString(kXYMarker));
  filer->writeString(305, impl->m_verticalName);
  filer->writeString(306, impl->m_horizontalName);
  filer->writeString(307, impl->m_verticalDescription);
  filer->writeString(308, impl->m_horizontalDescription);
  filer->writeDouble(141, impl->m_storedValues[0]);
  filer->writeDouble(140, impl->m_storedValues[1]);
  // In DXF the vertical set goes first, the reverse of the DWG order.
  impl->m_verticalSet.writeDxf(filer, 97, 146, 176, 309);
  impl->m_horizontalSet.writeDxf(filer, 96, 142, 175, 410);
}
