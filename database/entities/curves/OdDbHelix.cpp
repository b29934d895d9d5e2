// Helix: its parameters, filing, the spline rebuilt from the parameters, explode and the plain
// spline written in its place to older DXF files.
#include "database/entities/curves/OdDbHelix.h"

#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/curves/OdDbCurvesImpl.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/values/OdRoundToInt.h"

#include <cmath>

// Stores a helix as a NURBS spline plus the parameters it can be rebuilt from, both held in one
// OdDbHelixImpl. Reading fills the spline first through the base class, then the parameters, and
// marks them as loaded. A transform changes the parameters and then calls rebuildCurve, which
// samples them in fitData and replaces the inherited curve; it does nothing until the loaded mark
// is set. Exploding and saving to certain DXF versions both go through toSpline, which copies the
// curve without the parameters.
OD_RX_DEFINE_CLASS(OdDbHelix, OdDbSpline, &OdDbHelix::pseudoConstructor, .dwgVersion = 27,
                   .maintVersion = 1, .proxyFlags = 4095, .dxfName = u"HELIX",
                   .appName = u"ObjectDBX Classes", .customFlags = 131, .className = u"AcDbHelix")

void OdDbHelix::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbHelix, OdDbHelixImpl)

namespace {

const OdChar kHelixMarker[] = u"AcDbHelix";
constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kHeightTol = 1e-10;

// These filers get the spline's own data but not the helix parameters. The parameters hold no
// object ids, so a filer that only follows or translates references loses nothing. Reader and
// writer both ask this function, which keeps their streams in step.
bool isCompactFiler(const OdDbDwgFiler* filer) {
  const OdDb::FilerType type = filer->filerType();
  return type == OdDb::kIdXlateFiler || type == OdDb::kIdFiler || type == OdDb::kPurgeFiler;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// OdDbHelixImpl

OdDbHelixImpl* OdDbHelixImpl::getImpl(const OdDbHelix* helix) {
  return static_cast<OdDbHelixImpl*>(OdDbObjectImpl::getImpl(helix));
}

// Samples the helix in a frame whose z axis is the helix axis, then maps each point back to world
// space. The angle s runs from 0 to the total turning angle, and radius and height both change
// linearly with it. When there are too few turns for two points, it returns false and leaves the
// outputs untouched.
bool OdDbHelixImpl::fitData(OdGePoint3dArray& points, OdGeVector3d& startTangent,
                            OdGeVector3d& endTangent) const {
  // Eight steps per turn plus the closing point: 2.5 turns give 21 points, 45 degrees apart. Below
  // about 1/16 of a turn the count rounds to 1 and the helix is refused, which also keeps count -
  // 1 from being zero in the division below.
  const int count = odrxRoundToInt(m_turns * 8.0 + 1.0);
  const double total = m_turns * kTwoPi;
  if (count < 2 || total == 0.0)
    return false;
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(m_axisVector);
  const OdGeMatrix3d toLocal = toWorld.inverse();
  const OdGePoint3d base = toLocal * m_axisBasePoint;
  const OdGePoint3d start = toLocal * m_startPoint;
  const bool ccw = counterClockwise();
  // A clockwise helix runs in the mirror image (y negated) of its local frame.
  const double side = ccw ? 1.0 : -1.0;
  // Measured in the mirrored frame, so the angle grows along the helix for both senses. A
  // clockwise start at (0, 1) from the axis gets -90 degrees; a quarter turn later the angle is 0
  // and, at constant radius, the point is (1, 0).
  const double a0 = std::atan2(side * (start.y - base.y), start.x - base.x);
  // The start radius: giving the start point the base point's z leaves only the distance across
  // the axis.
  const double d = OdGePoint3d(start.x, start.y, base.z).distanceTo(base);
  const double step = total / double(count - 1);
  points.clear();
  points.setCapacity(OdUInt32(count));
  for (int k = 0; k < count; ++k) {
    const double s = k * step;
    // Goes from d at s = 0 to m_endRadius at s = total: a start radius of 2 and an end radius of 4
    // give 3 halfway.
    const double r = d + s * (m_endRadius - d) / total;
    // Height starts at the axis base point and gains m_turnHeight per full turn, since s / kTwoPi
    // is the number of turns made so far.
    const OdGePoint3d local(base.x + r * std::cos(a0 + s), base.y + side * r * std::sin(a0 + s),
                            base.z + s * m_turnHeight / kTwoPi);
    points.append(toWorld * local);
  }
  const double dr = m_endRadius - d;
  const double a1 = a0 + total;
  const double rise = m_turnHeight * m_turns;
  // Both tangents are derivatives of the formula above by the fraction of the helix covered, from
  // 0 to 1. That is why the whole radius change, angle and rise appear as factors; only the
  // direction survives the normalising.
  const OdGeVector3d startLocal(dr * std::cos(a0) - d * total * std::sin(a0),
                                side * (dr * std::sin(a0) + d * total * std::cos(a0)), rise);
  const OdGeVector3d endLocal(dr * std::cos(a1) - m_endRadius * total * std::sin(a1),
                              side * (dr * std::sin(a1) + m_endRadius * total * std::cos(a1)),
                              rise);
  const OdGeTol tangentTol(1e-10);
  OdGeStatus status = kGeStatusOk;
  startTangent = (toWorld * startLocal).normalize(tangentTol, status);
  endTangent = (toWorld * endLocal).normalize(tangentTol, status);
  return true;
}

// Fits a new curve through the sampled points. If fitData yields no samples, the existing curve
// stays.
void OdDbHelixImpl::rebuildCurve() {
  if (!paramsLoaded())
    return;
  OdGePoint3dArray points;
  OdGeVector3d startTangent;
  OdGeVector3d endTangent;
  if (!fitData(points, startTangent, endTangent))
    return;
  OdGeNurbCurve3d curve;
  curve.setFitData(points, startTangent, endTangent);
  curve.dropFitData();
  // The cast limits the assignment to the curve base, so the helix parameters keep their values.
  static_cast<OdGeNurbCurve3d&>(*this) = curve;
  invalidatePlanarity();
}

void OdDbHelixImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                     OdDb::DwgVersion version) {
  OdDbSplineImpl::decomposeForSave(object, format, version);
  // Only DXF saves with a version value from 17 to 21 get the replacement, and an object without
  // an id has no database identity to hand over.
  if (format != OdDb::kDxf || version < 17 || version > 21 || object->objectId().isNull())
    return;
  OdDbSplinePtr spline = static_cast<OdDbHelix*>(object)->toSpline();
  object->transferIdentityTo(spline.get(), true, true);
}

// ---------------------------------------------------------------------------------------------
// Parameters

OdGePoint3d OdDbHelix::axisPoint() const {
  requireOpenForRead();
  return OdDbHelixImpl::getImpl(this)->m_axisBasePoint;
}

OdGePoint3d OdDbHelix::startPoint() const {
  requireOpenForRead();
  return OdDbHelixImpl::getImpl(this)->m_startPoint;
}

OdGeVector3d OdDbHelix::axisVector() const {
  requireOpenForRead();
  return OdDbHelixImpl::getImpl(this)->m_axisVector;
}

double OdDbHelix::endRadius() const {
  requireOpenForRead();
  return OdDbHelixImpl::getImpl(this)->m_endRadius;
}

double OdDbHelix::turns() const {
  requireOpenForRead();
  return OdDbHelixImpl::getImpl(this)->m_turns;
}

double OdDbHelix::turnHeight() const {
  requireOpenForRead();
  return OdDbHelixImpl::getImpl(this)->m_turnHeight;
}

bool OdDbHelix::twist() const {
  requireOpenForRead();
  return OdDbHelixImpl::getImpl(this)->counterClockwise();
}

// ---------------------------------------------------------------------------------------------
// Entity operations

OdDbSplinePtr OdDbHelix::toSpline() const {
  requireOpenForRead();
  const OdDbHelixImpl* impl = OdDbHelixImpl::getImpl(this);
  // A fresh object, so the caller can change it without touching the helix.
  OdDbSplinePtr spline = OdDbSpline::createObject();
  OdDbSplineImpl* target = OdDbSplineImpl::getImpl(spline.get());
  // The NURBS data only: the helix's fit data, if any, is not part of it.
  static_cast<OdGeNurbCurve3d&>(*target) = static_cast<const OdGeNurbCurve3d&>(*impl);
  if (target->hasFitData())
    target->dropFitData();
  target->m_controlPtTol = impl->m_controlPtTol;
  target->invalidatePlanarity();
  spline->setPropertiesFrom(this);
  return spline;
}

OdResult OdDbHelix::subExplode(OdRxObjectPtrArray& entitySet) const {
  requireOpenForRead();
  // Appends, so entities already in the array stay there.
  entitySet.append(toSpline());
  return eOk;
}

OdResult OdDbHelix::subTransformBy(const OdGeMatrix3d& transform) {
  // Tested before opening for write, so a refused matrix leaves the helix unmodified. Non-uniform
  // scaling could turn the round coils elliptical, which a single end radius cannot describe.
  if (!transform.isUniformOrthogonal())
    return eCannotTransformByNonUniformScalingMatrix;
  requireOpenForWrite();
  OdDbHelixImpl* impl = OdDbHelixImpl::getImpl(this);
  impl->m_axisBasePoint.transformBy(transform);
  impl->m_startPoint.transformBy(transform);
  OdGeStatus status = kGeStatusOk;
  OdGeVector3d axis = impl->m_axisVector;
  axis.normalize(OdGeTol(1e-300), status);
  const bool hasHeight = std::fabs(impl->m_turnHeight) > kHeightTol;
  // Stretching the unit axis to the height of one turn lets one transform give both new values:
  // axis (0, 0, 1) with height 5 under a scale of 2 becomes (0, 0, 10), read back as height 10 and
  // axis (0, 0, 1). A height near zero would wipe out the direction, so then the axis travels
  // alone.
  if (hasHeight)
    axis *= impl->m_turnHeight;
  axis.transformBy(transform);
  if (hasHeight)
    impl->m_turnHeight = axis.length();
  axis.normalize(OdGeContext::tol, status);
  impl->m_axisVector = axis;
  // Without an axis there is no perpendicular to measure with, so the radius takes the matrix's
  // scale directly.
  if (axis.isZeroLength()) {
    impl->m_endRadius *= transform.scale();
  } else {
    // The radius travels as a vector across the axis and is read back as its length: 3 under a
    // scale of 2 becomes 6.
    OdGeVector3d radial = axis.perpVector();
    radial.normalize(OdGeContext::tol, status);
    radial *= impl->m_endRadius;
    radial.transformBy(transform);
    impl->m_endRadius = radial.length();
  }
  // A mirroring matrix reverses handedness, so the sense must flip or the rebuilt curve would wind
  // the wrong way.
  if (transform.determinant() < 0.0)
    impl->setCounterClockwise(!impl->counterClockwise());
  // Must follow all the parameter updates, because the curve is sampled from them.
  impl->rebuildCurve();
  transformXDataBy(transform);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Filing

void OdDbHelix::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbSpline::writeDwgFields(filer);
  if (!isCompactFiler(filer))
    OdDbHelixImpl::getImpl(this)->writeDwg(filer);
}

// The values carry no tags, so readDwg has to take them in this same order and with the same
// types.
void OdDbHelixImpl::writeDwg(OdDbDwgFiler* filer) const {
  filer->writeInt32(m_majorRelease);
  filer->writeInt32(m_maintenanceRelease);
  filer->writePoint3d(m_axisBasePoint);
  filer->writePoint3d(m_startPoint);
  filer->writeVector3d(m_axisVector);
  filer->writeDouble(m_endRadius);
  filer->writeDouble(m_turns);
  filer->writeDouble(m_turnHeight);
  filer->writeBool(counterClockwise());
  filer->writeUInt8(m_helixOption);
}

OdResult OdDbHelix::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbSpline::readDwgFields(filer);
  if (result != eOk || isCompactFiler(filer))
    return result;
  OdDbHelixImpl::getImpl(this)->readDwg(filer);
  return eOk;
}

void OdDbHelixImpl::readDwg(OdDbDwgFiler* filer) {
  m_majorRelease = filer->readInt32();
  m_maintenanceRelease = filer->readInt32();
  m_axisBasePoint = filer->readPoint3d();
  m_startPoint = filer->readPoint3d();
  m_axisVector = filer->readVector3d();
  m_endRadius = filer->readDouble();
  m_turns = filer->readDouble();
  m_turnHeight = filer->readDouble();
  setCounterClockwise(filer->readBool());
  m_helixOption = filer->readUInt8();
  setParamsLoaded();
}

void OdDbHelix::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbSpline::writeDxfFields(filer);
  const OdDbHelixImpl* impl = OdDbHelixImpl::getImpl(this);
  filer->writeSubclassMarker(OdString(kHelixMarker));
  filer->writeInt32(90, impl->m_majorRelease);
  filer->writeInt32(91, impl->m_maintenanceRelease);
  filer->writePoint3d(10, impl->m_axisBasePoint);
  filer->writePoint3d(11, impl->m_startPoint);
  filer->writeVector3d(12, impl->m_axisVector);
  filer->writeDouble(40, impl->m_endRadius);
  filer->writeDouble(41, impl->m_turns);
  filer->writeDouble(42, impl->m_turnHeight);
  filer->writeBool(290, impl->counterClockwise());
  // The option is filed as a signed byte and cast back on reading: 200 goes out as -56 and becomes
  // 200 again.
  filer->writeInt8(280, OdInt8(impl->m_helixOption));
}

OdResult OdDbHelix::readDxfFields(OdDbDxfFiler* filer) {
  const OdResult result = OdDbSpline::readDxfFields(filer);
  if (result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kHelixMarker)))
    return eOk;
  OdDbHelixImpl* impl = OdDbHelixImpl::getImpl(this);
  // Reads to the end of the object, not just of one subclass section. Groups may come in any
  // order, and unlisted codes are passed over.
  while (!filer->atEndOfObject()) {
    switch (filer->nextItem()) {
    case 90:
      impl->m_majorRelease = filer->readInt32();
      break;
    case 91:
      impl->m_maintenanceRelease = filer->readInt32();
      break;
    case 10:
      filer->readPoint3d(impl->m_axisBasePoint);
      break;
    case 11:
      filer->readPoint3d(impl->m_startPoint);
      break;
    case 12:
      filer->readVector3d(impl->m_axisVector);
      break;
    case 40:
      impl->m_endRadius = filer->readDouble();
      break;
    case 41:
      impl->m_turns = filer->readDouble();
      break;
    case 42:
      impl->m_turnHeight = filer->readDouble();
      break;
    case 290:
      impl->setCounterClockwise(filer->readBool());
      break;
    case 280:
      impl->m_helixOption = OdUInt8(filer->readInt8());
      break;
    default:
      break;
    }
  }
  impl->setParamsLoaded();
  return eOk;
}
