/*
 * Keeps the point of a block parameter through evaluation, grip edits, property changes, instance
 * state and filing. The changes all go to m_updated: evaluate adds the grip's displacement,
 * setPropertyValue writes one coordinate and transformBy moves the whole point. m_current stays
 * behind until onEvaluationEnd copies m_updated into it, so during an evaluation the two together
 * tell how far the point has moved. m_location changes only through setLocation and reading, and
 * is the base from which updateGrips places the grip. The database classes further down check
 * access and file the data, while the Impl classes hold it.
 */
#include "modules/dynblocks/elements/OdDbBlock1PtParameter.h"

#include "modules/dynblocks/elements/OdDbBlock1PtParameterImpl.h"
#include "modules/dynblocks/elements/OdDbBlockGrip.h"

#include "database/core/values/OdDbFiler.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeVector3d.h"

namespace {

const OdChar k1PtMarker[] = u"AcDbBlock1PtParameter";
const OdChar kPointMarker[] = u"AcDbBlockPointParameter";

// Gives a writable implementation even for a const parameter, so access is not checked here: the
// public getters and setters call requireOpenForRead or requireOpenForWrite before they use it.
OdDbBlock1PtParameterImpl* onePointImpl(const OdDbBlock1PtParameter* parameter) {
  return OdDbBlock1PtParameterImpl::getImpl(parameter);
}

OdDbBlockPointParameterImpl* pointImpl(const OdDbBlockPointParameter* parameter) {
  return OdDbBlockPointParameterImpl::getImpl(parameter);
}

// The grip of the node, opened for write; null when there is no such node.
OdDbBlockGripPtr openGrip(const OdDbBlockElement* element, OdDbEvalNodeId gripNodeId) {
  const OdDbEvalExprPtr node =
      OdDbBlockElementImpl::openGraphNode(element, gripNodeId, OdDb::kForWrite);
  return node.isNull() ? OdDbBlockGripPtr() : OdDbBlockGrip::castChecked(node.get());
}

} // namespace

OD_DB_DEFINE_CLASS(OdDbBlock1PtParameter, OdDbBlockParameter)

OdRxObjectPtr OdDbBlock1PtParameter::pseudoConstructor() {
  // Null because the one-point class is only a base and has no object of its own to make;
  // OdDbBlockPointParameter is the concrete class.
  return OdRxObjectPtr();
}

OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockPointParameter, OdDbBlock1PtParameter,
                            OdDbBlockPointParameterImpl)

// --- one-point implementation ---

void OdDbBlock1PtParameterImpl::connectionNames(OdArray<OdString>& names) const {
  // The two delta names are spelled again in connectionValue and have to stay the same there, as
  // names compare exactly.
  for (const OdChar* name : {u"X", u"Y", u"UpdatedX", u"UpdatedY", u"XDelta", u"YDelta"})
    names.append(OdString(name));
}

OdResBufPtr OdDbBlock1PtParameterImpl::connectionValue(const OdString& name) const {
  return pointValue(name, m_current, m_updated, u"XDelta", u"YDelta");
}

void OdDbBlock1PtParameterImpl::appendGripPoints(OdGePoint3dArray& points) const {
  points.append(m_updated);
}

void OdDbBlock1PtParameterImpl::moveGripPoints(OdDbBlockElement* element,
                                               const OdGeIntArray& /*indices*/,
                                               const OdGeVector3d& offset) {
  // Going through transformBy makes the grip follow the point. m_current is not touched, so the
  // move still counts as a change until the evaluation ends.
  transformBy(element, OdGeMatrix3d::translation(offset));
}

bool OdDbBlock1PtParameterImpl::loadInstanceState(OdDbBlockElement* element, OdResBufPtr& chain) {
  // The base class reads its header first and moves the chain on, so the group code tested here is
  // that of the item behind the header. On failure the points keep their values.
  if (!OdDbBlockParameterImpl::loadInstanceState(element, chain) || chain->groupCode() != 10)
    return false;
  // Both points take the saved one, so a restored reference starts with no pending movement. The
  // chain is then moved past the point, ready for whoever reads on.
  m_current = m_updated = chain->getPoint3d();
  chain = chain->next();
  return true;
}

OdResBufPtr OdDbBlock1PtParameterImpl::saveInstanceState(const OdDbBlockElement* element) const {
  OdResBufPtr chain = OdDbBlockParameterImpl::saveInstanceState(element);
  // Appended behind the base class's items, in the order in which loadInstanceState takes them.
  // Only the updated point is saved, since loading gives it to both.
  appendToChain(chain, OdResBuf::newRbPoint(10, m_updated));
  return chain;
}

void OdDbBlock1PtParameterImpl::updateGrips(OdDbBlockElement* element) {
  // Node 0 means the parameter has no grip, so there is nothing to open.
  if (m_gripNodeId == 0)
    return;
  const OdDbBlockGripPtr grip = openGrip(element, m_gripNodeId);
  if (grip.isNull())
    return;
  // Keeps the authored distance between grip and parameter. With the location at (2, 0), the
  // grip's location at (2, 1) and the updated point at (5, 0), the grip goes to (5, 1).
  grip->setPosition(m_updated + (grip->location() - m_location));
}

OdResult OdDbBlock1PtParameterImpl::transformBy(OdDbBlockElement* element,
                                                const OdGeMatrix3d& xform) {
  // The point has to change first, because updateGrips reads m_updated to place the grip.
  m_updated.transformBy(xform);
  updateGrips(element);
  return eOk;
}

OdInt32 OdDbBlock1PtParameterImpl::gripIndex(OdDbEvalNodeId gripNodeId) const {
  return gripNodeId == m_gripNodeId ? 0 : 4;
}

// --- point implementation ---

bool OdDbBlockPointParameterImpl::evaluate(OdDbBlockElement* element,
                                           const OdDbEvalContext* /*context*/) {
  // Having no grip is not a failure: the evaluation succeeds and the point stays. The same holds
  // below for a node that is no longer in the graph.
  if (m_gripNodeId == 0)
    return true;
  // An updated point of (5, 0) and a displacement of (1, 2) give (6, 2). m_current still holds the
  // point from before, as onEvaluationEnd has not run yet.
  if (const OdDbBlockGripPtr grip = openGrip(element, m_gripNodeId))
    m_updated += grip->takeDisplacement();
  return true;
}

void OdDbBlockPointParameterImpl::describeProperties(
    OdDbBlockPropertyDescriptorArray& descriptors) const {
  // The two arrays run in step: each suffix is what the user sees, and the connection name beside
  // it is the key that propertyValue and setPropertyValue expect. A label "Position" gives
  // "Position X" and "Position Y", the names BlockMoveCmd looks for.
  const OdChar* const suffixes[] = {u" X", u" Y"};
  const OdChar* const connections[] = {u"UpdatedX", u"UpdatedY"};
  for (int i = 0; i < 2; ++i) {
    OdDbBlockPropertyDescriptor descriptor;
    descriptor.propertyName = m_positionName;
    descriptor.propertyName += suffixes[i];
    descriptor.connectionName = OdString(connections[i]);
    // Has to agree with the group code made in propertyValue and demanded in setPropertyValue.
    descriptor.valueType = 40;
    descriptor.readOnly = false;
    descriptor.show = m_showProperties;
    descriptor.description = m_positionDescription;
    descriptor.unitsType = OdDbBlockPropertyDescriptor::kDistance;
    descriptors.append(descriptor);
  }
}

// Turns a coordinate from the block's own units into the drawing's by the scale of the block
// transform: x = 2 in a block scaled by 3 is reported as 6. Rotation and translation play no part.
// Names other than the two published ones give null.
OdResBufPtr OdDbBlockPointParameterImpl::propertyValue(const OdString& name,
                                                       const OdGeMatrix3d& blockXform) const {
  const double scale = blockXform.scale();
  if (name == u"UpdatedX")
    return OdResBuf::newRbDouble(40, m_updated.x * scale);
  if (name == u"UpdatedY")
    return OdResBuf::newRbDouble(40, m_updated.y * scale);
  return OdResBufPtr();
}

// The inverse of propertyValue: 6 entered for a block scaled by 3 is stored as 2. The checks come
// before the assignment, so a false answer means the point is unchanged. The other coordinate is
// kept, and the grip is not moved here; that is left to updateGrips.
bool OdDbBlockPointParameterImpl::setPropertyValue(const OdString& name, const OdResBuf* value,
                                                   const OdGeMatrix3d& blockXform) {
  if (!value || value->groupCode() != 40)
    return false;
  const bool isX = name == u"UpdatedX";
  if (!isX && name != u"UpdatedY")
    return false;
  // A transform that collapses the block has no length to divide by.
  const double scale = blockXform.scale();
  // Written as a negated comparison so that a scale that is not a number is refused along with
  // zero.
  if (!(scale > 0.0))
    return false;
  (isX ? m_updated.x : m_updated.y) = value->getDouble() / scale;
  return true;
}

// --- one-point parameter ---

void OdDbBlock1PtParameter::onEvaluationEnd(bool /*active*/) {
  OdDbBlock1PtParameterImpl* impl = onePointImpl(this);
  impl->m_current = impl->m_updated;
}

OdGePoint3d OdDbBlock1PtParameter::location() const {
  requireOpenForRead();
  return onePointImpl(this)->m_location;
}

void OdDbBlock1PtParameter::setLocation(const OdGePoint3d& location) {
  requireOpenForWrite();
  OdDbBlock1PtParameterImpl* impl = onePointImpl(this);
  // With the three points equal, the next updateGrips puts the grip exactly at its own location.
  // The grip is not moved by this call.
  impl->m_location = impl->m_current = impl->m_updated = location;
}

OdDbEvalNodeId OdDbBlock1PtParameter::gripNodeId() const {
  requireOpenForRead();
  return onePointImpl(this)->m_gripNodeId;
}

void OdDbBlock1PtParameter::setGripNodeId(OdDbEvalNodeId gripNodeId) {
  requireOpenForWrite();
  // Setting 0 detaches the grip: evaluate and updateGrips then return without opening a node.
  onePointImpl(this)->m_gripNodeId = gripNodeId;
}

OdResult OdDbBlock1PtParameter::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlockParameter::readDwgFields(filer);
  // Stops before touching the filer, since after a failed base read the next field could not be
  // trusted to be the location.
  if (result != eOk)
    return result;
  OdDbBlock1PtParameterImpl* impl = onePointImpl(this);
  // DWG fields carry no codes, so this order has to be that of writeDwgFields exactly; one field
  // added or moved on one side only shifts everything read after it.
  impl->m_location = filer->readPoint3d();
  OdDbBlockParameterImpl::readConnectionsDwg(filer, impl->m_listA);
  OdDbBlockParameterImpl::readConnectionsDwg(filer, impl->m_listB);
  impl->m_gripNodeId = filer->readUInt32();
  // A file holds only the authored point, so a parameter read from one starts unmoved. Other
  // filers carry the updated point and then the current one, which lets copying or undo keep a
  // state in the middle of a change.
  if (filer->filerType() == OdDb::kFileFiler) {
    impl->m_current = impl->m_updated = impl->m_location;
  } else {
    impl->m_updated = filer->readPoint3d();
    impl->m_current = filer->readPoint3d();
  }
  return eOk;
}

void OdDbBlock1PtParameter::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlockParameter::writeDwgFields(filer);
  const OdDbBlock1PtParameterImpl* impl = onePointImpl(this);
  filer->writePoint3d(impl->m_location);
  OdDbBlockParameterImpl::writeConnectionsDwg(filer, impl->m_listA);
  OdDbBlockParameterImpl::writeConnectionsDwg(filer, impl->m_listB);
  filer->writeUInt32(impl->m_gripNodeId);
  // The same test as in readDwgFields; if the two differed, the derived class would read its label
  // from the wrong place.
  if (filer->filerType() != OdDb::kFileFiler) {
    filer->writePoint3d(impl->m_updated);
    filer->writePoint3d(impl->m_current);
  }
}

OdResult OdDbBlock1PtParameter::readDxfFields(OdDbDxfFiler* filer) {
  // The base class reads its part first, then the marker is checked. Any result that is not zero
  // counts as failure and is passed on.
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlockParameter::readDxfFields(filer), filer, k1PtMarker))
    return result;
  OdDbBlock1PtParameterImpl* impl = onePointImpl(this);
  // Items are told apart by code, so their order does not matter, and unknown codes are passed
  // over.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 1010:
      filer->readPoint3d(impl->m_location);
      break;
    case 93:
      impl->m_gripNodeId = filer->readUInt32();
      break;
    // Code 170 opens the first list and 171 below the second. Each has its own pair of item codes,
    // so the lists cannot be mixed up.
    case 170:
      OdDbBlockParameterImpl::readConnectionsDxf(filer, 91, 301, impl->m_listA);
      break;
    case 171:
      OdDbBlockParameterImpl::readConnectionsDxf(filer, 92, 302, impl->m_listB);
      break;
    default:
      break;
    }
  }
  // Done after the loop because the location may come at any place among the items. DXF holds no
  // updated or current point.
  impl->m_current = impl->m_updated = impl->m_location;
  return eOk;
}

void OdDbBlock1PtParameter::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockParameter::writeDxfFields(filer);
  const OdDbBlock1PtParameterImpl* impl = onePointImpl(this);
  filer->writeSubclassMarker(OdString(k1PtMarker));
  // The updated and current points are left out, so what a reference has moved is not kept in DXF.
  filer->writePoint3d(1010, impl->m_location);
  filer->writeUInt32(93, impl->m_gripNodeId);
  OdDbBlockParameterImpl::writeConnectionsDxf(filer, 170, 91, 301, impl->m_listA);
  OdDbBlockParameterImpl::writeConnectionsDxf(filer, 171, 92, 302, impl->m_listB);
}

// --- point parameter ---

OdString OdDbBlockPointParameter::positionName() const {
  requireOpenForRead();
  return pointImpl(this)->m_positionName;
}

void OdDbBlockPointParameter::setPositionName(const OdString& name) {
  requireOpenForWrite();
  // Renames both published properties at once, as describeProperties builds their names from this
  // label. Code that finds them by name, such as BlockMoveCmd, then no longer matches the old one.
  pointImpl(this)->m_positionName = name;
}

OdString OdDbBlockPointParameter::positionDescription() const {
  requireOpenForRead();
  return pointImpl(this)->m_positionDescription;
}

void OdDbBlockPointParameter::setPositionDescription(const OdString& description) {
  requireOpenForWrite();
  pointImpl(this)->m_positionDescription = description;
}

OdResult OdDbBlockPointParameter::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlock1PtParameter::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockPointParameterImpl* impl = pointImpl(this);
  // Follows directly on the one-point fields, which have a different length for files and for
  // other filers; the base class must have read all of its own first. The order matches
  // writeDwgFields.
  impl->m_positionName = filer->readString();
  impl->m_positionDescription = filer->readString();
  impl->m_auxiliaryPoint = filer->readPoint3d();
  return eOk;
}

void OdDbBlockPointParameter::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlock1PtParameter::writeDwgFields(filer);
  const OdDbBlockPointParameterImpl* impl = pointImpl(this);
  filer->writeString(impl->m_positionName);
  filer->writeString(impl->m_positionDescription);
  filer->writePoint3d(impl->m_auxiliaryPoint);
}

OdResult OdDbBlockPointParameter::readDxfFields(OdDbDxfFiler* filer) {
  // The one-point class reads up to the end of its own subclass data, so the next thing expected
  // is this class's marker.
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlock1PtParameter::readDxfFields(filer), filer, kPointMarker))
    return result;
  OdDbBlockPointParameterImpl* impl = pointImpl(this);
  // An item that is absent leaves its member as it was, and there is nothing to derive after the
  // loop.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 303:
      impl->m_positionName = filer->readStringValue();
      break;
    case 304:
      impl->m_positionDescription = filer->readStringValue();
      break;
    case 1011:
      filer->readPoint3d(impl->m_auxiliaryPoint);
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbBlockPointParameter::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlock1PtParameter::writeDxfFields(filer);
  const OdDbBlockPointParameterImpl* impl = pointImpl(this);
  // The marker separates these items from the one-point ones and has to come between them, because
  // the reader checks for it before it takes any of the codes below.
  filer->writeSubclassMarker(OdString(kPointMarker));
  filer->writeString(303, impl->m_positionName);
  filer->writeString(304, impl->m_positionDescription);
  filer->writePoint3d(1011, impl->m_auxiliaryPoint);
}
