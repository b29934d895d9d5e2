/*
 * Implements the grips of a block reference and their filing. A grip keeps an authored location
 * plus a current and an updated position, and the gap between the last two is the drag still to be
 * handled. takeDisplacement hands that gap over and closes it. The owning parameter is reached
 * through the evaluation graph, and the slot it gives the grip's node selects the point that
 * parameterPoint returns. Filing runs the base class first and then adds the grip's own fields, so
 * each read must keep the order of its write. The static orientation helpers serve derived grips
 * that have a direction.
 */
#include "modules/dynblocks/elements/OdDbBlockGrip.h"

#include "modules/dynblocks/elements/OdDbBlock1PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlock2PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlock2PtParameterImpl.h"
#include "modules/dynblocks/elements/OdDbBlockGripImpl.h"

#include "database/core/values/OdDbFiler.h"

namespace {

const OdChar kGripMarker[] = u"AcDbBlockGrip";
const OdChar kXYGripMarker[] = u"AcDbBlockXYGrip";
const OdChar kGripExprMarker[] = u"AcDbBlockGripExpr";

// The array length must agree with the point count 1 in the base template of
// OdDbBlockGripExprImpl.
const OdDbConnectionPointName kGripExprPoints[] = {{u"DeltaX", 40}};

OdDbBlockGripImpl* gripImpl(const OdDbBlockGrip* grip) {
  return OdDbBlockGripImpl::getImpl(grip);
}

} // namespace

OD_DB_DEFINE_CLASS(OdDbBlockGrip, OdDbBlockElement)

OdRxObjectPtr OdDbBlockGrip::pseudoConstructor() {
  // The base grip yields no object when created through its class; the concrete grips are the ones
  // that can be created.
  return OdRxObjectPtr();
}

// The XY grip has no data of its own, so it runs on the implementation class of the base grip.
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockXYGrip, OdDbBlockGrip, OdDbBlockGripImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockGripExpr, OdDbEvalExpr, OdDbBlockGripExprImpl)

OdDbBlockGripExprImpl::OdDbBlockGripExprImpl() : OdDbConnectionPointsImpl(kGripExprPoints) {}

// --- grip implementation ---

void OdDbBlockGripImpl::connectionNames(OdArray<OdString>& names) const {
  // Only these four names are listed, although connectionValue answers the two updated coordinates
  // as well.
  for (const OdChar* name : {u"X", u"Y", u"DisplacementX", u"DisplacementY"})
    names.append(OdString(name));
}

OdResBufPtr OdDbBlockGripImpl::connectionValue(const OdString& name) const {
  return pointValue(name, m_current, m_updated, u"DisplacementX", u"DisplacementY");
}

// The three doubles carry no tags in DWG, so x, y, z must be read in exactly the order
// writeOrientationDwg emits them.
void OdDbBlockGripImpl::readOrientationDwg(OdDbDwgFiler* filer, OdGeVector3d& orientation) {
  orientation.x = filer->readDouble();
  orientation.y = filer->readDouble();
  orientation.z = filer->readDouble();
}

void OdDbBlockGripImpl::writeOrientationDwg(OdDbDwgFiler* filer, const OdGeVector3d& orientation) {
  filer->writeDouble(orientation.x);
  filer->writeDouble(orientation.y);
  filer->writeDouble(orientation.z);
}

// Consumes the rest of the subclass, so a caller has to read any other groups of that subclass
// itself instead of calling this. A component whose group is absent keeps the value it had, and
// unknown groups are skipped.
void OdDbBlockGripImpl::readOrientationDxf(OdDbDxfFiler* filer, OdGeVector3d& orientation) {
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 140:
      orientation.x = filer->readDouble();
      break;
    case 141:
      orientation.y = filer->readDouble();
      break;
    case 142:
      orientation.z = filer->readDouble();
      break;
    default:
      break;
    }
  }
}

void OdDbBlockGripImpl::writeOrientationDxf(OdDbDxfFiler* filer, const OdGeVector3d& orientation) {
  filer->writeDouble(140, orientation.x);
  filer->writeDouble(141, orientation.y);
  filer->writeDouble(142, orientation.z);
}

// --- grip ---

OdGePoint3d OdDbBlockGrip::location() const {
  requireOpenForRead();
  return gripImpl(this)->m_location;
}

void OdDbBlockGrip::setLocation(const OdGePoint3d& location) {
  requireOpenForWrite();
  gripImpl(this)->m_location = location;
}

OdGePoint3d OdDbBlockGrip::currentPosition() const {
  requireOpenForRead();
  return gripImpl(this)->m_current;
}

OdGePoint3d OdDbBlockGrip::updatedPosition() const {
  return gripImpl(this)->m_updated;
}

// Setting both positions together leaves no pending drag: a takeDisplacement right after this
// returns a zero vector.
void OdDbBlockGrip::setPosition(const OdGePoint3d& position) {
  requireOpenForWrite();
  OdDbBlockGripImpl* impl = gripImpl(this);
  impl->m_current = impl->m_updated = position;
}

// Leaves the current position alone; that difference is what records the drag.
void OdDbBlockGrip::setUpdatedPosition(const OdGePoint3d& position) {
  requireOpenForWrite();
  gripImpl(this)->m_updated = position;
}

OdGeVector3d OdDbBlockGrip::takeDisplacement() {
  requireOpenForRead();
  const OdDbBlockGripImpl* impl = gripImpl(this);
  // Must be computed before setPosition overwrites the current position. With current (2,0,0) and
  // updated (5,1,0) the result is (3,1,0), and a second call gives zero.
  const OdGeVector3d displacement = impl->m_updated - impl->m_current;
  // The argument refers to m_updated itself, so that member keeps its value and only m_current
  // changes. This call also brings in the write gate, which makes open-for-write the real
  // precondition.
  setPosition(impl->m_updated);
  return displacement;
}

OdDbBlockParameterPtr OdDbBlockGrip::ownerParameter(OdDb::OpenMode mode) const {
  const OdDbEvalGraphPtr graph = owningGraph();
  if (graph.isNull())
    return OdDbBlockParameterPtr();
  OdDbEvalEdgeInfoArray edges;
  // Only the edge at index 0 is followed, so the order in which a grip's outgoing edges are stored
  // decides its owner.
  graph->outEdges(gripImpl(this)->m_nodeId, edges);
  if (edges.isEmpty())
    return OdDbBlockParameterPtr();
  // The cast gives null when the edge ends at a node that is not a parameter, so callers have to
  // test the result.
  return OdDbBlockParameter::cast(graph->openNode(edges[0].to, mode).get());
}

OdInt32 OdDbBlockGrip::slotInParameter() const {
  const OdDbBlockParameterPtr parameter = ownerParameter(OdDb::kForRead);
  // The same 4 covers a grip without graph, without outgoing edge, or with an edge to something
  // other than a parameter.
  return parameter.isNull() ? 4 : parameter->gripIndex(gripImpl(this)->m_nodeId);
}

OdGePoint3d OdDbBlockGrip::parameterPoint() const {
  const OdDbBlockParameterPtr parameter = ownerParameter(OdDb::kForRead);
  if (parameter.isNull())
    return OdGePoint3d::kOrigin;
  // The one-point kind is tried with a cast that may fail quietly; whatever is left must be a
  // two-point parameter, since castChecked throws otherwise.
  if (const OdDbBlock1PtParameterPtr onePoint = OdDbBlock1PtParameter::cast(parameter.get()))
    return onePoint->location();
  const OdDbBlock2PtParameterPtr twoPoint = OdDbBlock2PtParameter::castChecked(parameter.get());
  // Uses the definition points, not the updated ones, so the answer does not follow a drag in
  // progress.
  return OdDbBlock2PtParameterImpl::slotPoint(twoPoint->definitionBasePoint(),
                                              twoPoint->definitionEndPoint(),
                                              twoPoint->gripIndex(gripImpl(this)->m_nodeId));
}

OdGeVector3d OdDbBlockGrip::offsetFromParameter() const {
  // Both terms are authored positions, so the offset stays the same while the grip is dragged.
  return location() - parameterPoint();
}

OdResult OdDbBlockGrip::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlockElement::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockGripImpl* impl = gripImpl(this);
  impl->m_valueA = filer->readInt32();
  impl->m_valueB = filer->readInt32();
  impl->m_location = filer->readPoint3d();
  impl->m_gripFlag = filer->readBool();
  impl->m_gripValue = filer->readInt32();
  // A file holds no running positions. Starting both at the authored location means a freshly read
  // grip has no displacement to take.
  if (filer->filerType() == OdDb::kFileFiler) {
    impl->m_current = impl->m_updated = impl->m_location;
  } else {
    // The updated position comes before the current one, as in writeDwgFields; swapping the two
    // would reverse the sign of a pending displacement.
    impl->m_updated = filer->readPoint3d();
    impl->m_current = filer->readPoint3d();
  }
  return eOk;
}

void OdDbBlockGrip::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlockElement::writeDwgFields(filer);
  const OdDbBlockGripImpl* impl = gripImpl(this);
  filer->writeInt32(impl->m_valueA);
  filer->writeInt32(impl->m_valueB);
  filer->writePoint3d(impl->m_location);
  filer->writeBool(impl->m_gripFlag);
  filer->writeInt32(impl->m_gripValue);
  if (filer->filerType() != OdDb::kFileFiler) {
    filer->writePoint3d(impl->m_updated);
    filer->writePoint3d(impl->m_current);
  }
}

OdResult OdDbBlockGrip::readDxfFields(OdDbDxfFiler* filer) {
  // The base class read runs first, as the argument, and its result is passed on through the
  // marker check. The if relies on eOk being zero.
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlockElement::readDxfFields(filer), filer, kGripMarker))
    return result;
  OdDbBlockGripImpl* impl = gripImpl(this);
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 91:
      impl->m_valueA = filer->readInt32();
      break;
    case 92:
      impl->m_valueB = filer->readInt32();
      break;
    case 93:
      impl->m_gripValue = filer->readInt32();
      break;
    case 280:
      impl->m_gripFlag = filer->readInt8() != 0;
      break;
    case 1010:
      filer->readPoint3d(impl->m_location);
      break;
    default:
      break;
    }
  }
  // As a file read in DWG does: the grip stands where it was authored.
  impl->m_current = impl->m_updated = impl->m_location;
  return eOk;
}

void OdDbBlockGrip::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockElement::writeDxfFields(filer);
  const OdDbBlockGripImpl* impl = gripImpl(this);
  // The marker has to precede the groups, because the reader checks it before it starts its loop.
  filer->writeSubclassMarker(OdString(kGripMarker));
  filer->writeInt32(91, impl->m_valueA);
  filer->writeInt32(92, impl->m_valueB);
  filer->writePoint3d(1010, impl->m_location);
  filer->writeInt8(280, impl->m_gripFlag ? 1 : 0);
  filer->writeInt32(93, impl->m_gripValue);
}

// --- XY grip ---

OdResult OdDbBlockXYGrip::readDxfFields(OdDbDxfFiler* filer) {
  // The base read stops at the end of its own subclass, which leaves the filer in front of this
  // marker.
  return OdDbEvalExprImpl::readSubclassStart(OdDbBlockGrip::readDxfFields(filer), filer,
                                             kXYGripMarker);
}

void OdDbBlockXYGrip::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockGrip::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kXYGripMarker));
}

// --- grip-location expression ---

OdResult OdDbBlockGripExpr::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbEvalExpr::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockGripExprImpl::getImpl(this)->readPointsDwg(filer);
  return eOk;
}

void OdDbBlockGripExpr::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbEvalExpr::writeDwgFields(filer);
  OdDbBlockGripExprImpl::getImpl(this)->writePointsDwg(filer);
}

OdResult OdDbBlockGripExpr::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbEvalExpr::readDxfFields(filer), filer, kGripExprMarker))
    return result;
  // The two numbers are the starting groups for node id and name, and must equal those given to
  // writePointsDxf.
  OdDbBlockGripExprImpl::getImpl(this)->readPointsDxf(filer, 91, 300);
  return eOk;
}

void OdDbBlockGripExpr::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbEvalExpr::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kGripExprMarker));
  OdDbBlockGripExprImpl::getImpl(this)->writePointsDxf(filer, 91, 300);
}
