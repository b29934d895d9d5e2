// Spline: control and fit data, planarity, curve operations, drawing, DWG and DXF filing, audit
// and the round trip of its flags through older releases.

#include "database/entities/curves/OdDbCurves.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/curves/OdDbCurvePE.h"
#include "database/entities/curves/OdDbCurvesImpl.h"
#include "database/entities/internal/OdDbDxfExtrusion.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/surfaces/OdGePlaneFit.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/OdMutex.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Slack for comparing parameters and for telling a usable tangent or a separate fit point from a
// negligible one. The range checks of the curve operations, the fit data setters and both file
// readers share it, so a change moves them all.
constexpr double kParamTol = 1e-10;
constexpr double kFarFitPoint = 1e31;
constexpr double kFitPointGap = 1e16;
// Knot parameterization value that stands for "described by control data". From kAC1027 on, the
// DWG fields take the control data layout exactly when this value is stored, and composeForLoad
// rebuilds no fit data while it is set.
constexpr OdInt32 kControlDataParameterization = 15;
// Counts of a file only size the first allocation, and never beyond this.
constexpr OdInt64 kReserveCap = 4096;

// Room for `count` items (capped) in an array that has less.
template <class Array>
void reserveHint(Array& array, OdInt64 count) {
  // A negative count becomes 0 and a huge one 4096, so a damaged count cannot force a large
  // allocation. The arrays still grow past the hint as items are appended: a count of 10000
  // reserves 4096 and the rest is allocated on the way.
  const OdUInt32 hint = OdUInt32(std::clamp<OdInt64>(count, 0, kReserveCap));
  if (hint > array.physicalLength())
    array.setCapacity(hint);
}
const OdChar kSplineMarker[] = u"AcDbSpline";
// Extended data applications that carry the flags through older DWG versions. decomposeForSave
// writes them and composeForLoad reads and clears them, so both must keep the same names and tags.
const OdChar kSplineData[] = u"ACAD_SPLINE_DATA";
const OdChar kSplineData2[] = u"ACAD_SPLINE_DATA2";

// Whether a fit point may follow `previous` (null for the first): 144 for one too far away.
void checkFitPoint(const OdGePoint3d& point, const OdGePoint3d* previous) {
  // The negated comparison also rejects NaN: a NaN length is not less than or equal to the limit,
  // whereas a plain "greater than" test would let it through.
  if (!(point.asVector().length() <= kFarFitPoint))
    throw OdError(eGeneralModelingFailure);
  if (previous && !(point.distanceTo(*previous) <= kFitPointGap))
    throw OdError(eGeneralModelingFailure);
}

// The spline class's extension, looked up on every call.
OdDbSplinePEPtr splineExtensionOf(const OdDbSpline* spline) {
  OdRxClass* extensionClass = OdDbSplinePE::classDescriptor();
  // Without a registered extension class the result is a null pointer, and getParamAtPoint and
  // getArea then fall back to their own calculation.
  if (!extensionClass)
    return OdDbSplinePEPtr();
  return OdDbSplinePE::cast(spline->queryProtocol(extensionClass).get());
}

// Holds the spline's mutex from its database's pool while the engine runs several threads and
// the database regenerates on several threads.
class DrawLock {
public:
  // Either early return leaves m_pool null, and the destructor then does nothing. The thread
  // counter is tested first, so single-threaded drawing does not even look up the database.
  DrawLock(const OdDbObject* spline) {
    if (odThreadsCounter().load() < 2)
      return;
    OdDbDatabase* database = spline->database();
    if (!database || !database->isMultiThreadedMode())
      return;
    m_pool = &OdDbDatabaseImpl::getImpl(database)->mutexPool();
    // The key is the spline's own address, so threads drawing the same spline meet at one mutex
    // while different splines use different keys. It is kept because the pool needs the same key
    // again on release.
    m_key = spline;
    m_mutex = m_pool->acquireMutex(m_key);
    if (m_mutex)
      m_mutex->lock();
  }
  ~DrawLock() {
    // Unlocking must come before the release, since after it the pool is free to reuse or drop the
    // mutex. The release depends on m_pool and not on m_mutex, so it balances acquireMutex even
    // when that returned null.
    if (m_mutex)
      m_mutex->unlock();
    if (m_pool)
      m_pool->releaseMutex(m_key);
  }
  // A copy would unlock and release the same mutex a second time.
  DrawLock(const DrawLock&) = delete;
  DrawLock& operator=(const DrawLock&) = delete;

private:
  OdMutexPool* m_pool = nullptr;
  const void* m_key = nullptr;
  OdMutex* m_mutex = nullptr;
};

// What `get` answers of the spline's curve; eDegenerateGeometry while it has no control points.
template <class T, class Get>
OdResult curveValue(const OdDbSplineImpl* impl, T& value, Get get) {
  // The check comes before `get` runs, so the callbacks may assume a curve with control points. On
  // failure `value` keeps what the caller put there.
  if (impl->OdGeNurbCurve3d::numControlPoints() == 0)
    return eDegenerateGeometry;
  value = get(static_cast<const OdGeNurbCurve3d&>(*impl));
  return eOk;
}

// The parameters where the spline starts and ends; eDegenerateGeometry without control points.
OdResult paramRangeOf(const OdDbSpline* spline, double& start, double& end) {
  // The open-for-read check happens inside getStartParam, which is why callers such as
  // getPointAtParam do not repeat it. If the start fails, the end is not asked for.
  OdResult result = spline->getStartParam(start);
  if (result == eOk)
    result = spline->getEndParam(end);
  return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// OdDbSplineImpl

OdDbSplineImpl::OdDbSplineImpl() {
  // A new spline is a valid curve from the start: a fit spline along the X axis from (0,0,0) to
  // (1,0,0), with both end tangents on that axis. It is therefore not degenerate before its real
  // data are set.
  OdGePoint3dArray points;
  points.append(OdGePoint3d(0, 0, 0));
  points.append(OdGePoint3d(1, 0, 0));
  OdGeNurbCurve3d::setFitData(points, OdGeVector3d::kXAxis, OdGeVector3d::kXAxis,
                              OdGeTol(1e-10, 1e-10));
}

OdDbSplineImpl* OdDbSplineImpl::getImpl(const OdDbSpline* spline) {
  return static_cast<OdDbSplineImpl*>(OdDbObjectImpl::getImpl(spline));
}

int OdDbSplineImpl::curveDegree() const {
  // An empty curve has no degree of its own, so the cubic default is reported. writeDwg and
  // writeDxfFields rely on this to file a usable degree for a spline without control points.
  return numControlPoints() > 0 ? OdGeNurbCurve3d::degree() : 3;
}

// Closed here means that the ends meet, whatever kClosedSpline says. Fit points take precedence
// over control points, and the ends must lie less than 1e-6 apart. A spline with neither throws
// eDegenerateGeometry, so callers that must go on, such as the DWG and DXF writers, catch it.
bool OdDbSplineImpl::closedTest() const {
  const int fitCount = fitPointCount();
  OdGePoint3d first;
  OdGePoint3d last;
  if (fitCount > 0) {
    fitPointAt(0, first);
    fitPointAt(fitCount - 1, last);
  } else {
    const int count = numControlPoints();
    if (count == 0)
      throw OdError(eDegenerateGeometry);
    first = controlPointAt(0);
    last = controlPointAt(count - 1);
  }
  return first.distanceTo(last) < 1e-6;
}

// Refreshes the cached planarity and normal, and returns at once unless the state is marked
// kRecompute. Code that changes the geometry has to call invalidatePlanarity, or isPlanar,
// getPlane and the DXF output keep using the old plane.
void OdDbSplineImpl::updatePlanarity() {
  if ((m_planarity & kLinear) != kRecompute)
    return;
  OdGePoint3dArray points;
  OdGeTol fitTol;
  bool tangentsExist = false;
  OdGeVector3d startTangent;
  OdGeVector3d endTangent;
  if (getFitData(points, fitTol, tangentsExist, startTangent, endTangent) && !points.isEmpty()) {
    // A tangent can lead the curve out of the plane of its fit points, so each one takes part as
    // an extra point. With fit points in the XY plane and a start tangent of (0,0,1), the added
    // point lies above the plane and the spline counts as non-planar.
    if (!startTangent.isZeroLength())
      points.append(points[0] + startTangent);
    // When a start tangent was added, the last point is the one made from it and not the last fit
    // point. The plane test comes out the same, because adding a direction to any point of a plane
    // stays in the plane only if the direction does.
    if (!endTangent.isZeroLength())
      points.append(points[points.length() - 1] + endTangent);
  } else {
    points.clear();
    for (int i = 0; i < numControlPoints(); ++i)
      points.append(controlPointAt(i));
  }
  OdGeVector3d normal;
  const OdGeStatus status = odgeComputePlaneNormal(points, &normal);
  if (status == kGeStatusOk) {
    m_planarity = kPlanar;
    // A normal of exactly -Z is stored as +Z. The plane is the same, and a flat spline drawn
    // clockwise in XY gets the same normal as one drawn counterclockwise.
    m_normal = normal == -OdGeVector3d::kZAxis ? OdGeVector3d::kZAxis : normal;
  } else if (status == kGeStatusNonCoplanar) {
    m_planarity = 0;
  } else {
    // Any other status means the points fix no single plane, as when they all lie on one line.
    // m_normal is not updated here, so it must not be read for a linear spline.
    m_planarity = kLinear;
  }
}

// Looks for two defects, control points that all coincide and knots that decrease, and reports one
// of them at most. Neither can be repaired from the data at hand, so fix mode erases the entity.
void OdDbSplineImpl::audit(OdDbEntity* entity, OdAuditInfo* auditInfo) {
  OdDbCurveImpl::audit(entity, auditInfo);
  int degree = 0;
  bool rational = false;
  bool periodic = false;
  OdGeKnotVector knots;
  OdGePoint3dArray points;
  OdGeDoubleArray weights;
  if (numControlPoints() > 0)
    getDefinitionData(degree, rational, periodic, knots, points, weights);
  bool apart = false;
  // One pair of neighbours more than 1e-8 apart is enough to pass. With no control points, or just
  // one, the loop finds no such pair and the spline is reported as coincident.
  for (OdUInt32 i = 1; i < points.length() && !apart; ++i)
    apart = points[i].distanceTo(points[i - 1]) > 1e-8;
  OdUInt32 message = 0;
  if (!apart) {
    message = eControlPointsOfSplineAreCoincident;
  } else {
    for (OdInt32 i = 1; i < knots.length(); ++i) {
      // Equal neighbours are allowed, since repeated knots are normal in a NURBS curve. The knots
      // 0,0,0,0,1,1,1,1 pass, while 0,0,1,0.5 is reported at the last value.
      if (knots[i] < knots[i - 1]) {
        message = eKnotVectorOfSpline;
        break;
      }
    }
  }
  if (message == 0)
    return;
  // A spline outside any database has no host services, and the messages are then formatted with a
  // null host.
  OdDbHostAppServices* host = m_pDatabase ? m_pDatabase->appServices() : nullptr;
  auditInfo->addErrorsFound(1);
  auditInfo->printError(entity, oddbFormatMessage(host, message), oddbFormatMessage(host, eInvalid),
                        oddbFormatMessage(host, eRemoved));
  if (auditInfo->isFixMode()) {
    entity->erase(true);
    auditInfo->addErrorsFixed(1);
  }
}

// Stores flags that the DWG fields up to kAC1024 have no room for as extended data, which
// composeForLoad turns back into flags. Versions above kAC1024 write the flags and the
// parameterization directly, and versions up to kAC1009 get no spline at all, so both are left
// out.
void OdDbSplineImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                      OdDb::DwgVersion version) {
  OdDbCurveImpl::decomposeForSave(object, format, version);
  OdDbDatabase* owningDatabase = database();
  OdDbHostAppServices* host = owningDatabase ? owningDatabase->appServices() : nullptr;
  if (format != OdDb::kDwg || version <= OdDb::kAC1009 || version > OdDb::kAC1024 || !host ||
      !host->getSAVEROUNDTRIP() || object->objectId().isNull())
    return;
  const bool closed = (m_splineFlags & OdDbSpline::kClosedSpline) != 0;
  const bool fitMethod = (m_splineFlags & OdDbSpline::kFitMethod) != 0;
  // writeDwg files fit data for these versions just when the parameterization is 0. A fit spline
  // with parameterization 1 is written as control data, so without this record the reader could
  // not tell that it was a fit spline.
  const bool first = closed || (fitMethod && m_knotParameterization != 0);
  // Data already attached under the application name are left as they are, so an existing record
  // is not overwritten.
  const bool needData = first && object->getXData(kSplineData).isNull();
  const bool needData2 = closed && object->getXData(kSplineData2).isNull();
  if (!needData && !needData2)
    return;
  OdResBufPtr head;
  OdResBufPtr tail;
  // The items form one singly linked list. `head` keeps the start for setXData, while `tail` lets
  // each new item be linked without walking the list.
  auto append = [&](const OdResBufPtr& item) {
    if (tail)
      tail->setNext(item.get());
    else
      head = item;
    tail = item;
  };
  if (needData) {
    // The application name has to be registered in the database before extended data may refer to
    // it.
    owningDatabase->newRegApp(kSplineData);
    append(OdResBuf::newRbFromOdString(1001, kSplineData));
    append(OdResBuf::newRbInt16(1070, 100));
    // The sense is inverted: tag 100 holds 0 for the fit method and 1 for control vertices.
    // composeForLoad applies the same inversion, so the two must be changed together.
    append(OdResBuf::newRbInt16(1070, fitMethod ? 0 : 1));
    append(OdResBuf::newRbInt16(1070, 101));
    append(OdResBuf::newRbInt16(1070, (m_splineFlags & OdDbSpline::kShowControlFrame) ? 1 : 0));
    append(OdResBuf::newRbInt16(1070, 102));
    append(OdResBuf::newRbInt16(1070, OdInt16(m_knotParameterization)));
  }
  if (needData2) {
    owningDatabase->newRegApp(kSplineData2);
    append(OdResBuf::newRbFromOdString(1001, kSplineData2));
    append(OdResBuf::newRbInt16(1070, 103));
    append(OdResBuf::newRbInt16(1070, 1));
    append(OdResBuf::newRbInt16(1070, 104));
    append(OdResBuf::newRbInt16(1070, OdInt16(m_knotParameterization)));
  }
  object->setXData(head.get());
}

// Reverses decomposeForSave after a load: reads the tags back into the flags, removes the extended
// data, then rebuilds fit data where the flags ask for it. The rebuild must come last because it
// depends on the flags and on the parameterization found in the tags.
void OdDbSplineImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                    OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbCurveImpl::composeForLoad(object, format, version, auditInfo);
  // The value after each tag of the application's 1070 items.
  auto apply = [&](const OdChar* application, auto&& onTag) {
    const OdResBufPtr data = object->getXData(application);
    if (data.isNull())
      return;
    // Starts after the 1001 item and reads tag and value in pairs. For the items 100, 0, 101, 1 it
    // calls onTag(100, 0) and onTag(101, 1). An item of another type in the tag position is
    // skipped, but one in the value position ends the reading.
    for (OdResBufPtr item = data->next(); item; item = item->next()) {
      if (item->groupCode() != 1070)
        continue;
      const OdInt16 tag = item->getInt16();
      const OdResBufPtr value = item->next();
      if (value.isNull() || value->groupCode() != 1070)
        break;
      onTag(tag, value->getInt16());
      // Moves to the value, so that the loop's own step lands on the next tag. Without it the
      // value would be taken for a tag.
      item = value;
    }
    // A list holding just the application name removes that application's data. The flags then
    // live in the spline alone, and a later save writes a fresh record instead of finding a stale
    // one.
    OdResBufPtr remove = OdResBuf::newRbFromOdString(1001, application);
    object->setXData(remove.get());
  };
  apply(kSplineData, [&](OdInt16 tag, OdInt16 value) {
    if (tag == 100)
      m_splineFlags = value ? (m_splineFlags & ~OdDbSpline::kFitMethod)
                            : (m_splineFlags | OdDbSpline::kFitMethod);
    else if (tag == 101)
      m_splineFlags = value ? (m_splineFlags | OdDbSpline::kShowControlFrame)
                            : (m_splineFlags & ~OdDbSpline::kShowControlFrame);
    else if (tag == 102)
      m_knotParameterization = value;
  });
  apply(kSplineData2, [&](OdInt16 tag, OdInt16 value) {
    if (tag == 103)
      m_splineFlags = value ? (m_splineFlags | OdDbSpline::kClosedSpline)
                            : (m_splineFlags & ~OdDbSpline::kClosedSpline);
  });
  // A fit spline written as control data gets its fit data back for the parameterisation.
  if ((m_splineFlags & OdDbSpline::kFitMethod) && !hasFitData() &&
      m_knotParameterization != kControlDataParameterization && numControlPoints() > 0) {
    // A curve that cannot be turned into fit data is no reason to fail the load: the spline stays
    // usable with its control points.
    try {
      buildFitData(FitKnotRule(m_knotParameterization));
    } catch (const OdError&) {
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Data

int OdDbSpline::degree() const {
  requireOpenForRead();
  return OdDbSplineImpl::getImpl(this)->curveDegree();
}

bool OdDbSpline::isRational() const {
  requireOpenForRead();
  const OdDbSplineImpl* impl = OdDbSplineImpl::getImpl(this);
  return impl->numControlPoints() > 0 && impl->OdGeNurbCurve3d::isRational();
}

bool OdDbSpline::hasFitData() const {
  requireOpenForRead();
  return OdDbSplineImpl::getImpl(this)->OdGeNurbCurve3d::hasFitData();
}

int OdDbSpline::numControlPoints() const {
  requireOpenForRead();
  return OdDbSplineImpl::getImpl(this)->OdGeNurbCurve3d::numControlPoints();
}

int OdDbSpline::numFitPoints() const {
  requireOpenForRead();
  return OdDbSplineImpl::getImpl(this)->fitPointCount();
}

OdResult OdDbSpline::controlPointAt(int index, OdGePoint3d& point) const {
  requireOpenForRead();
  const OdDbSplineImpl* impl = OdDbSplineImpl::getImpl(this);
  if (index < 0 || index >= impl->OdGeNurbCurve3d::numControlPoints())
    return eInvalidIndex;
  point = impl->OdGeNurbCurve3d::controlPointAt(index);
  return eOk;
}

// The curve is built in a local first, so an error thrown by set leaves the spline as it was. The
// assignment through the geometry base replaces the curve but not the spline flags or the knot
// parameterization. Weights are ignored unless `rational` is set.
void OdDbSpline::setNurbsData(int degree, bool rational, bool closed, bool periodic,
                              const OdGePoint3dArray& controlPoints, const OdGeKnotVector& knots,
                              const OdGeDoubleArray& weights, double controlPtTol) {
  requireOpenForWrite();
  OdDbSplineImpl* impl = OdDbSplineImpl::getImpl(this);
  OdGeNurbCurve3d curve;
  curve.set(degree, knots, controlPoints, rational ? weights : OdGeDoubleArray(), periodic);
  if (closed)
    curve.closeCurve();
  static_cast<OdGeNurbCurve3d&>(*impl) = curve;
  impl->m_controlPtTol = controlPtTol;
  impl->invalidatePlanarity();
}

void OdDbSpline::setNurbsData(int degree, bool rational, bool closed, bool periodic,
                              const OdGePoint3dArray& controlPoints, const OdGeDoubleArray& knots,
                              const OdGeDoubleArray& weights, double controlPtTol, double knotTol) {
  setNurbsData(degree, rational, closed, periodic, controlPoints, OdGeKnotVector(knots, knotTol),
               weights, controlPtTol);
}

void OdDbSpline::getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic,
                              OdGePoint3dArray& controlPoints, OdGeKnotVector& knots,
                              OdGeDoubleArray& weights, double& controlPtTol) const {
  requireOpenForRead();
  const OdDbSplineImpl* impl = OdDbSplineImpl::getImpl(this);
  // closedTest throws for an empty spline and runs before the other outputs are filled. The answer
  // tells whether the ends meet, so it can differ from the `closed` argument's effect on the
  // flags.
  closed = impl->closedTest();
  impl->getDefinitionData(degree, rational, periodic, knots, controlPoints, weights);
  controlPtTol = impl->m_controlPtTol;
}

void OdDbSpline::getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic,
                              OdGePoint3dArray& controlPoints, OdGeDoubleArray& knots,
                              OdGeDoubleArray& weights, double& controlPtTol,
                              double& knotTol) const {
  // The knot tolerance travels inside OdGeKnotVector, so this form unpacks the vector into plain
  // values and hands the tolerance back separately.
  OdGeKnotVector vector;
  getNurbsData(degree, rational, closed, periodic, controlPoints, vector, weights, controlPtTol);
  knots.clear();
  for (OdInt32 i = 0; i < vector.length(); ++i)
    knots.append(vector[i]);
  knotTol = vector.tolerance();
}

// The degree argument is ignored and the fit is built as a cubic. Every point is checked before
// the spline is touched, so a rejected list throws and leaves it unchanged. Each point after the
// first is also measured against its predecessor.
void OdDbSpline::setFitData(const OdGePoint3dArray& fitPoints, int /*degree*/, double fitTolerance,
                            const OdGeVector3d& startTangent, const OdGeVector3d& endTangent) {
  for (OdUInt32 i = 0; i < fitPoints.length(); ++i)
    checkFitPoint(fitPoints[i], i ? &fitPoints[i - 1] : nullptr);
  requireOpenForWrite();
  OdDbSplineImpl* impl = OdDbSplineImpl::getImpl(this);
  const OdGeTol tolerance(fitTolerance, fitTolerance);
  OdGeVector3d start = startTangent;
  OdGeVector3d end = endTangent;
  // A tangent shorter than 1e-10 means "not given", and the fit is told so through the two flags.
  // Others are scaled to unit length, so (0,5,0) and (0,1,0) give the same curve. The test has to
  // come before normalize, which has no direction to work with for a zero vector.
  const bool hasStart = !start.isZeroLength(OdGeTol(kParamTol));
  const bool hasEnd = !end.isZeroLength(OdGeTol(kParamTol));
  if (hasStart)
    start.normalize(OdGeTol(kParamTol));
  if (hasEnd)
    end.normalize(OdGeTol(kParamTol));
  OdGeNurbCurve3d curve;
  curve.set(3, OdGeKnotVector(), OdGePoint3dArray(), OdGeDoubleArray(), fitPoints,
            hasStart ? start : OdGeVector3d(), hasEnd ? end : OdGeVector3d(), hasStart, hasEnd,
            false, tolerance);
  static_cast<OdGeNurbCurve3d&>(*impl) = curve;
  impl->invalidatePlanarity();
}

OdResult OdDbSpline::getFitData(OdGePoint3dArray& fitPoints, int& degree, double& fitTolerance,
                                bool& tangentsExist, OdGeVector3d& startTangent,
                                OdGeVector3d& endTangent) const {
  requireOpenForRead();
  const OdDbSplineImpl* impl = OdDbSplineImpl::getImpl(this);
  // Results are gathered in locals and copied out at the end, so the caller's variables stay
  // untouched when there are no fit data.
  OdGePoint3dArray points;
  OdGeTol tolerance;
  bool exist = false;
  OdGeVector3d start;
  OdGeVector3d end;
  if (!impl->OdGeNurbCurve3d::getFitData(points, tolerance, exist, start, end) || points.isEmpty())
    return eDegenerateGeometry;
  fitPoints = points;
  degree = impl->curveDegree();
  fitTolerance = tolerance.equalPoint();
  tangentsExist = exist;
  startTangent = start;
  endTangent = end;
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Planarity

bool OdDbSpline::isPlanar() const {
  requireOpenForRead();
  OdDbSplineImpl* impl = OdDbSplineImpl::getImpl(this);
  // Works on a spline open for read, because updatePlanarity changes just the cached state. The
  // first call after a geometry change does the calculation and later ones reuse it.
  impl->updatePlanarity();
  return (impl->m_planarity & OdDbSplineImpl::kPlanar) != 0;
}

// `planarity` is set in all three outcomes: 2 for a line, 0 for a curve out of plane, 1 for a
// planar one. `plane` is set just for the last. The linear case must be tested first, as a line
// lies in many planes and has no normal to offer.
OdResult OdDbSpline::getPlane(OdGePlane& plane, OdInt32& planarity) const {
  requireOpenForRead();
  OdDbSplineImpl* impl = OdDbSplineImpl::getImpl(this);
  impl->updatePlanarity();
  if (impl->isLinear()) {
    planarity = 2;
    return eDegenerateGeometry;
  }
  if (!(impl->m_planarity & OdDbSplineImpl::kPlanar)) {
    planarity = 0;
    return eNonCoplanarGeometry;
  }
  OdGePoint3d origin;
  // Any point of the curve's plane will do as origin. The first fit point is preferred, then the
  // first control point, and the world origin is left for a spline with neither.
  if (!impl->fitPointAt(0, origin))
    origin = impl->OdGeNurbCurve3d::numControlPoints() > 0
                 ? impl->OdGeNurbCurve3d::controlPointAt(0)
                 : OdGePoint3d::kOrigin;
  plane.set(origin, impl->m_normal);
  planarity = 1;
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Curve operations

bool OdDbSpline::isClosed() const {
  OdGePoint3d start;
  OdGePoint3d end;
  // A spline without control points counts as open instead of raising an error. The ends come from
  // evaluating the curve and are compared with the default tolerance, unlike closedTest, which
  // compares stored points within 1e-6.
  if (getStartPoint(start) != eOk || getEndPoint(end) != eOk)
    return false;
  return start.isEqualTo(end);
}

bool OdDbSpline::isPeriodic() const {
  return false;
}

OdResult OdDbSpline::getStartParam(double& startParam) const {
  requireOpenForRead();
  return curveValue(OdDbSplineImpl::getImpl(this), startParam, [](const OdGeNurbCurve3d& curve) {
    return curve.OdGeNurbCurve3d::startParam();
  });
}

OdResult OdDbSpline::getEndParam(double& endParam) const {
  requireOpenForRead();
  return curveValue(OdDbSplineImpl::getImpl(this), endParam,
                    [](const OdGeNurbCurve3d& curve) { return curve.OdGeNurbCurve3d::endParam(); });
}

OdResult OdDbSpline::getStartPoint(OdGePoint3d& startPoint) const {
  requireOpenForRead();
  return curveValue(OdDbSplineImpl::getImpl(this), startPoint, [](const OdGeNurbCurve3d& curve) {
    return curve.OdGeNurbCurve3d::startPoint();
  });
}

OdResult OdDbSpline::getEndPoint(OdGePoint3d& endPoint) const {
  requireOpenForRead();
  return curveValue(OdDbSplineImpl::getImpl(this), endPoint,
                    [](const OdGeNurbCurve3d& curve) { return curve.OdGeNurbCurve3d::endPoint(); });
}

OdResult OdDbSpline::getPointAtParam(double param, OdGePoint3d& point) const {
  double start = 0.0;
  double end = 0.0;
  if (const OdResult result = paramRangeOf(this, start, end); result != eOk)
    return result;
  // Rounding may carry a parameter just past an end, so 1e-10 of slack is allowed. On a range of 0
  // to 1, the value 1.00000000005 is evaluated and 1.001 is refused.
  if (param < start - kParamTol || param > end + kParamTol)
    return eInvalidInput;
  point = OdDbSplineImpl::getImpl(this)->evalPoint(param);
  return eOk;
}

OdResult OdDbSpline::getParamAtPoint(const OdGePoint3d& point, double& param) const {
  requireOpenForRead();
  // A registered extension replaces the built-in search completely, including its error codes.
  if (const OdDbSplinePEPtr extension = splineExtensionOf(this))
    return extension->getParamAtPoint(this, point, param);
  double start = 0.0;
  double end = 0.0;
  if (const OdResult result = paramRangeOf(this, start, end); result != eOk)
    return result;
  const OdDbSplineImpl* impl = OdDbSplineImpl::getImpl(this);
  // paramOf yields a parameter for a point off the curve too, so the curve is evaluated there and
  // compared with the point. `param` is written before that check and holds the found value even
  // when eInvalidInput is returned.
  const double t = impl->paramOf(point);
  param = t;
  if (t < start - kParamTol || t > end + kParamTol || !impl->evalPoint(t).isEqualTo(point))
    return eInvalidInput;
  return eOk;
}

OdResult OdDbSpline::getDistAtParam(double param, double& dist) const {
  double start = 0.0;
  double end = 0.0;
  if (const OdResult result = paramRangeOf(this, start, end); result != eOk)
    return result;
  // Parameters out of range are clamped here, not refused as in getPointAtParam. On a range of 0
  // to 10, a parameter of 12 gives the full length and -3 gives 0.
  dist = OdDbSplineImpl::getImpl(this)->length(start, std::clamp(param, start, end));
  return eOk;
}

OdResult OdDbSpline::getParamAtDist(double dist, double& param) const {
  double start = 0.0;
  OdResult result = getStartParam(start);
  if (result != eOk)
    return result;
  try {
    // The geometry code reports a distance it cannot place by throwing, and callers of this method
    // expect a result code, so the exception is turned into one.
    param = OdDbSplineImpl::getImpl(this)->paramAtLength(start, dist, true);
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

OdResult OdDbSpline::getFirstDeriv(double param, OdGeVector3d& firstDeriv) const {
  double start = 0.0;
  double end = 0.0;
  if (const OdResult result = paramRangeOf(this, start, end); result != eOk)
    return result;
  if (param < start - kParamTol || param > end + kParamTol)
    return eInvalidInput;
  OdGeVector3dArray derivatives;
  OdDbSplineImpl::getImpl(this)->evalPoint(param, 1, derivatives);
  // The array holds derivatives without the point itself: index 0 is the first derivative, and
  // index 1, used by getSecondDeriv, the second.
  firstDeriv = derivatives[0];
  return eOk;
}

OdResult OdDbSpline::getSecondDeriv(double param, OdGeVector3d& secondDeriv) const {
  double start = 0.0;
  double end = 0.0;
  if (const OdResult result = paramRangeOf(this, start, end); result != eOk)
    return result;
  if (param < start - kParamTol || param > end + kParamTol)
    return eInvalidInput;
  OdGeVector3dArray derivatives;
  OdDbSplineImpl::getImpl(this)->evalPoint(param, 2, derivatives);
  secondDeriv = derivatives[1];
  return eOk;
}

OdResult OdDbSpline::getArea(double& area) const {
  requireOpenForRead();
  if (const OdDbSplinePEPtr extension = splineExtensionOf(this))
    return extension->getArea(this, area);
  const OdDbSplineImpl* impl = OdDbSplineImpl::getImpl(this);
  const int count = impl->OdGeNurbCurve3d::numControlPoints();
  if (count == 0)
    return eNotApplicable;
  OdGeExtents3d box;
  for (int i = 0; i < count; ++i)
    box.addPoint(impl->OdGeNurbCurve3d::controlPointAt(i));
  // The tolerance follows the size of the drawing: one ten-thousandth of the diagonal of the
  // control point box, and at least 1e-10. A diagonal of 50 gives 0.005. The floor keeps it above
  // zero when all control points coincide.
  const double tol = std::max(1e-4 * box.minPoint().distanceTo(box.maxPoint()), 1e-10);
  double value = 0.0;
  try {
    if (!impl->area(impl->OdGeNurbCurve3d::startParam(), impl->OdGeNurbCurve3d::endParam(), value,
                    OdGeTol(tol, tol)))
      return eNotApplicable;
  } catch (const OdError&) {
    return eNotApplicable;
  }
  area = value;
  return eOk;
}

// Cuts the curve from start to end: each parameter splits the remaining part, the head becomes a
// new spline, and the tail is cut further. For a range of 0 to 1 and the parameters 0.7, 0.2 and
// 1, the pieces are 0 to 0.2, 0.2 to 0.7 and 0.7 to 1. Pieces are appended, so existing entries of
// curveSegments stay.
OdResult OdDbSpline::getSplitCurves(const OdGeDoubleArray& params,
                                    OdDbEntityPtrArray& curveSegments) const {
  requireOpenForRead();
  const OdDbSplineImpl* impl = OdDbSplineImpl::getImpl(this);
  if (impl->OdGeNurbCurve3d::numControlPoints() == 0)
    return eDegenerateGeometry;
  OdGeDoubleArray sorted = params;
  // Ascending order is required, because after a cut only the part beyond the parameter is left to
  // split. The caller's array is not reordered, as a copy is sorted.
  std::sort(sorted.begin(), sorted.end());
  // A piece takes this spline's entity properties and the cut curve. The spline flags, the
  // parameterization and the control point tolerance are not copied and keep the values of a new
  // spline.
  auto newSpline = [&](const OdGeNurbCurve3d& curve) {
    OdDbSplinePtr piece = OdDbSpline::createObject();
    piece->setPropertiesFrom(this);
    static_cast<OdGeNurbCurve3d&>(*OdDbSplineImpl::getImpl(piece.get())) = curve;
    OdDbSplineImpl::getImpl(piece.get())->invalidatePlanarity();
    curveSegments.append(OdDbEntityPtr(piece));
  };
  OdGeNurbCurve3d working(*impl);
  const double knotTol = working.knots().tolerance();
  bool havePrevious = false;
  double previous = 0.0;
  for (const double param : sorted) {
    // Cuts at or beyond the ends of the remaining part would give an empty piece and are skipped.
    // Later parameters are compared with the tail unchanged, which relies on a tail keeping the
    // parameters of the whole curve.
    if (param <= working.startParam() + knotTol || param >= working.endParam() - knotTol)
      continue;
    if (havePrevious && std::fabs(param - previous) <= kParamTol)
      continue;
    previous = param;
    havePrevious = true;
    OdGeCurve3d* head = nullptr;
    OdGeCurve3d* tail = nullptr;
    working.getSplitCurves(param, head, tail);
    // getSplitCurves hands over ownership of both parts. They are copied into the new spline and
    // into `working` before the owners delete them at the end of the pass, on every way out of it.
    std::unique_ptr<OdGeCurve3d> headOwner(head);
    std::unique_ptr<OdGeCurve3d> tailOwner(tail);
    if (head && tail) {
      newSpline(static_cast<const OdGeNurbCurve3d&>(*head));
      working = static_cast<const OdGeNurbCurve3d&>(*tail);
    } else if (tail) {
      // With no head there is no piece to add, and cutting goes on with the tail. With no tail the
      // loop stops, and the curve that is left becomes the last piece.
      working = static_cast<const OdGeNurbCurve3d&>(*tail);
    } else {
      break;
    }
  }
  // The remainder is added in any case, so an empty or unusable parameter list gives one spline
  // equal to the whole curve.
  newSpline(working);
  return eOk;
}

void OdDbSpline::reverseCurve() {
  requireOpenForWrite();
  // Reversing leaves the points in the same plane, so the cached planarity stays usable and is not
  // invalidated.
  OdDbSplineImpl::getImpl(this)->reverseParam();
}

// ---------------------------------------------------------------------------------------------
// Entity operations

void OdDbSpline::convertForSave(OdDb::DwgVersion version, OdDbObjectPtr& replacement,
                                OdDbObjectId& /*replacementId*/, bool& /*exchangeXData*/) {
  // These old formats have no spline entity, so the spline is saved as an anonymous block of
  // simpler entities. For newer versions `replacement` stays untouched and the spline is saved as
  // itself.
  if (version <= OdDb::kAC1009)
    replacement = oddbExplodeIntoAnonymousBlock(this, version, false);
}

bool OdDbSpline::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  // Taken before the curve is read and held until the method returns, so it covers the control
  // points as well as the curve.
  DrawLock lock(this);
  const OdDbSplineImpl* impl = OdDbSplineImpl::getImpl(this);
  worldDraw->geometry().nurbs(*impl);
  if (impl->m_splineFlags & kShowControlFrame) {
    for (int i = 0; i < impl->OdGeNurbCurve3d::numControlPoints(); ++i) {
      const OdGePoint3d point = impl->OdGeNurbCurve3d::controlPointAt(i);
      // A polyline with two equal points draws a single dot, which marks the control point.
      const OdGePoint3d points[2] = {point, point};
      worldDraw->geometry().polyline(2, points, nullptr, -1);
    }
  }
  return true;
}

OdResult OdDbSpline::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  OdDbSplineImpl* impl = OdDbSplineImpl::getImpl(this);
  impl->OdGeNurbCurve3d::transformBy(transform);
  // The cached normal belongs to the old position, so it has to be worked out again after a
  // rotation or a skew.
  impl->invalidatePlanarity();
  transformXDataBy(transform);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// DWG filing

void OdDbSpline::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbCurve::writeDwgFields(filer);
  const OdDb::FilerType type = filer->filerType();
  // These filers deal with object ids, and writeDwg files none. readDwgFields leaves out the same
  // three types, and the two lists must match or the reader would expect data that were not
  // written.
  if (type == OdDb::kIdXlateFiler || type == OdDb::kIdFiler || type == OdDb::kPurgeFiler)
    return;
  OdDbSplineImpl::getImpl(this)->writeDwg(filer);
}

// Files one of two layouts, fit data or control data, and readDwg must read the same fields in the
// same order. Up to kAC1024 the leading number names the layout, 2 for fit and 1 for control.
// Later versions write 1 there, and the parameterization decides.
void OdDbSplineImpl::writeDwg(OdDbDwgFiler* filer) const {
  const OdDbSplineImpl* impl = this;
  const OdDb::DwgVersion version = filer->dwgVersion();
  const bool hasFit = impl->fitPointCount() > 0;
  bool fitScenario = false;
  if (version <= OdDb::kAC1024) {
    fitScenario = hasFit && impl->m_knotParameterization == 0;
    filer->writeInt32(fitScenario ? 2 : 1);
  } else {
    filer->writeInt32(1);
    const OdInt32 fitBits = OdDbSpline::kFitMethod | OdDbSpline::kFitParameterization;
    // The two fit bits are made to agree with the data actually present, so a flag left over from
    // earlier fit data does not reach the file.
    filer->writeInt32(hasFit ? (impl->m_splineFlags | fitBits) : (impl->m_splineFlags & ~fitBits));
    OdInt32 parameterization = impl->m_knotParameterization;
    // Without fit points the value must be the control data one, since readDwg would otherwise
    // expect the fit layout. This also ensures that fitScenario below implies that fit points
    // exist.
    if (parameterization != kControlDataParameterization && !hasFit)
      parameterization = kControlDataParameterization;
    filer->writeInt32(parameterization);
    fitScenario = parameterization != kControlDataParameterization;
  }
  filer->writeInt32(impl->curveDegree());
  if (fitScenario) {
    OdGePoint3dArray points;
    OdGeTol tolerance;
    bool exist = false;
    OdGeVector3d start;
    OdGeVector3d end;
    OdGeNurbCurve3d::FitKnotRule rule = OdGeNurbCurve3d::kFitChord;
    impl->OdGeNurbCurve3d::getFitData(points, tolerance, exist, start, end, rule);
    bool startDefined = false;
    bool endDefined = false;
    impl->fitTangents(start, end, startDefined, endDefined);
    filer->writeDouble(tolerance.equalPoint());
    // An undefined tangent is written as a zero vector, which readDwg takes as "not given". The
    // layout has no separate flag for it.
    filer->writeVector3d(startDefined ? start : OdGeVector3d());
    filer->writeVector3d(endDefined ? end : OdGeVector3d());
    filer->writeInt32(OdInt32(points.length()));
    for (const OdGePoint3d& point : points)
      filer->writePoint3d(point);
    return;
  }
  int degree = 0;
  bool rational = false;
  bool periodic = false;
  OdGeKnotVector knots;
  OdGePoint3dArray points;
  OdGeDoubleArray weights;
  if (impl->OdGeNurbCurve3d::numControlPoints() > 0)
    impl->getDefinitionData(degree, rational, periodic, knots, points, weights);
  bool closed = false;
  // closedTest throws when there are no points at all. Such a spline is filed as open, with counts
  // of zero, and the save goes on.
  try {
    closed = impl->closedTest();
  } catch (const OdError&) {
  }
  filer->writeBool(rational);
  filer->writeBool(closed);
  filer->writeBool(periodic);
  filer->writeDouble(knots.tolerance());
  filer->writeDouble(impl->m_controlPtTol);
  filer->writeInt32(knots.length());
  filer->writeInt32(OdInt32(points.length()));
  filer->writeBool(rational);
  for (OdInt32 i = 0; i < knots.length(); ++i)
    filer->writeDouble(knots[i]);
  for (OdUInt32 i = 0; i < points.length(); ++i) {
    filer->writePoint3d(points[i]);
    // A missing weight is written as 1, the neutral value. The reader expects one weight after
    // each point once the flag says so, and a gap would shift all that follows.
    if (rational)
      filer->writeDouble(i < weights.length() ? weights[i] : 1.0);
  }
}

OdResult OdDbSpline::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbCurve::readDwgFields(filer);
  if (result != eOk)
    return result;
  const OdDb::FilerType type = filer->filerType();
  if (type == OdDb::kIdXlateFiler || type == OdDb::kIdFiler || type == OdDb::kPurgeFiler)
    return eOk;
  try {
    OdDbSplineImpl::getImpl(this)->readDwg(filer);
  } catch (const OdError&) {
    // Data that make no spline: a file's spline is dropped, and the host hears which one (the
    // save counts it among the objects damaged in the file read). A loading thread leaves the
    // object to the loading thread of the file.
    if (type == OdDb::kFileFiler) {
      if (OdDbDatabase* database = filer->database()) {
        // While several threads are loading, the error is passed on before the counter, the
        // warning or the erase is reached.
        if (OdDbDatabaseImpl::getImpl(database)->m_mtLoadingActive.load())
          throw;
        ++OdDbDatabaseImpl::getImpl(database)->m_objectsSkippedOnRead;
        if (OdDbHostAppServices* host = database->appServices())
          host->warning(oddbFormatMessage(host, eObjectHasInvalidData, oddbFormatObject(this)));
      }
    }
    // For filers other than the file filer, the spline is erased without a warning. The returned
    // code tells the caller that the object is gone, not that reading succeeded.
    erase(true);
    return eObjectWasErased;
  }
  return eOk;
}

void OdDbSplineImpl::readDwg(OdDbDwgFiler* filer) {
  OdDbSplineImpl* impl = this;
  const OdDb::DwgVersion version = filer->dwgVersion();
  {
    // Versions before kAC1027 choose the layout by this number. From kAC1027 on, it is read to
    // keep the position in the stream and then replaced by a choice based on the parameterization.
    // An old fit spline gets parameterization 0, the one value for which writeDwg files fit data
    // in those versions.
    OdInt32 scenario = filer->readInt32();
    OdInt32 flags = 0;
    OdInt32 parameterization = 0;
    if (version >= OdDb::kAC1027) {
      flags = filer->readInt32();
      parameterization = filer->readInt32();
      scenario = parameterization == kControlDataParameterization ? 1 : 2;
    } else if (scenario == 2) {
      flags = OdDbSpline::kFitMethod;
    } else {
      parameterization = kControlDataParameterization;
    }
    const int degree = filer->readInt32();
    OdGeNurbCurve3d curve;
    bool closed = false;
    if (scenario == 2) {
      const double fitTol = filer->readDouble();
      const OdGeVector3d start = filer->readVector3d();
      const OdGeVector3d end = filer->readVector3d();
      const OdUInt32 count = filer->checkedCount(filer->readInt32(), 6);
      OdGePoint3dArray points;
      reserveHint(points, count);
      for (OdUInt32 i = 0; i < count; ++i) {
        const OdGePoint3d point = filer->readPoint3d();
        const OdGePoint3d* previous = points.isEmpty() ? nullptr : &points[points.length() - 1];
        // The check uses the last point kept, and it runs before the duplicate test, so a point
        // that is invalid throws instead of being skipped.
        checkFitPoint(point, previous);
        // A point within 1e-10 of the last one kept is dropped, so the fit gets no zero-length
        // span. The array may therefore end up shorter than `count`.
        if (previous && point.distanceTo(*previous) <= kParamTol)
          continue;
        points.append(point);
      }
      // A closed fit spline may be stored without its last point repeated. A, B, C becomes A, B,
      // C, A here, so that the fit itself runs back to the start; a list that already ends at its
      // first point is left alone.
      if (version >= OdDb::kAC1027 && (flags & OdDbSpline::kClosedSpline) &&
          (flags & OdDbSpline::kFitMethod) && points.length() > 1 &&
          points[0] != points[points.length() - 1])
        points.append(OdGePoint3d(points[0]));
      // The copy is made before appending, because growing the array may move its storage and
      // leave a reference to the first point dangling.
      curve.set(degree, OdGeKnotVector(), OdGePoint3dArray(), OdGeDoubleArray(), points, start, end,
                !start.isZeroLength(), !end.isZeroLength(), false, OdGeTol(fitTol, fitTol));
    } else {
      const bool rational = filer->readBool();
      closed = filer->readBool();
      const bool periodic = filer->readBool();
      // A periodic curve has no ends, so it is flagged as closed even if the stored flags do not
      // say so.
      if (periodic)
        flags |= OdDbSpline::kClosedSpline;
      const double knotTol = filer->readDouble();
      const double controlTol = filer->readDouble();
      const OdUInt32 knotCount = filer->checkedCount(filer->readInt32(), 2);
      const OdUInt32 pointCount = filer->checkedCount(filer->readInt32(), 6);
      // Decides whether a weight follows each point in the stream, while `rational` decides
      // whether the weights are used. The weights must be read whenever this is set, or the next
      // point would start at the wrong place.
      const bool weighted = filer->readBool();
      OdGeDoubleArray knotValues;
      reserveHint(knotValues, knotCount);
      for (OdUInt32 i = 0; i < knotCount; ++i)
        knotValues.append(filer->readDouble());
      OdGePoint3dArray points;
      OdGeDoubleArray weights;
      reserveHint(points, pointCount);
      for (OdUInt32 i = 0; i < pointCount; ++i) {
        points.append(filer->readPoint3d());
        if (weighted)
          weights.append(filer->readDouble());
      }
      curve.set(degree, OdGeKnotVector(knotValues, knotTol), points,
                rational ? weights : OdGeDoubleArray(), periodic);
      impl->m_controlPtTol = controlTol;
    }
    // The fit above was made with the curve's default knot rule, so a stored rule is applied
    // afterwards. Versions before kAC1027 file no such flag and keep the default.
    if (scenario == 2 && (flags & OdDbSpline::kFitParameterization))
      curve.changeFitKnotRule(OdGeNurbCurve3d::FitKnotRule(parameterization));
    if (scenario != 2 && (flags & OdDbSpline::kFitMethod)) {
      try {
        curve.buildFitData(OdGeNurbCurve3d::FitKnotRule(parameterization));
      } catch (const OdError&) {
      }
    }
    if (closed || (version >= OdDb::kAC1027 && (flags & OdDbSpline::kClosedSpline)))
      curve.closeCurve();
    // The finished curve replaces the old one together with its flags and parameterization. An
    // error thrown while reading or building leaves these three as they were.
    static_cast<OdGeNurbCurve3d&>(*impl) = curve;
    impl->m_splineFlags = flags;
    impl->m_knotParameterization = parameterization;
    impl->invalidatePlanarity();
  }
}

// ---------------------------------------------------------------------------------------------
// DXF filing

void OdDbSpline::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbCurve::writeDxfFields(filer);
  OdDbSplineImpl* impl = OdDbSplineImpl::getImpl(this);
  filer->writeSubclassMarker(OdString(kSplineMarker));
  // Must run before the first use of m_planarity, m_normal and isLinear below, as the cached state
  // may be out of date.
  impl->updatePlanarity();
  const bool planar = (impl->m_planarity & OdDbSplineImpl::kPlanar) != 0;
  if (planar)
    filer->writeVector3d(210, impl->m_normal, 16);
  int degree = 0;
  bool rational = false;
  bool periodic = false;
  OdGeKnotVector knots;
  OdGePoint3dArray points;
  OdGeDoubleArray weights;
  // getDefinitionData is asked just when there are control points. An empty spline is filed with
  // the default degree and with counts of zero.
  if (impl->OdGeNurbCurve3d::numControlPoints() > 0)
    impl->getDefinitionData(degree, rational, periodic, knots, points, weights);
  else
    degree = impl->curveDegree();
  bool closed = false;
  try {
    closed = impl->closedTest();
  } catch (const OdError&) {
  }
  OdGePoint3dArray fitPoints;
  OdGeTol fitTol;
  bool tangentsExist = false;
  OdGeVector3d start;
  OdGeVector3d end;
  impl->OdGeNurbCurve3d::getFitData(fitPoints, fitTol, tangentsExist, start, end);
  bool startDefined = false;
  bool endDefined = false;
  impl->fitTangents(start, end, startDefined, endDefined);
  // The bits add up: a closed, planar, rational spline gives 8 + 4 + 3 = 15. Closed sets bits 1
  // and 2 together, and readDxfFields looks at bit 2.
  const OdInt16 flags = OdInt16((impl->isLinear() ? 16 : 0) + (planar ? 8 : 0) +
                                (rational ? 4 : 0) + (closed ? 3 : 0));
  filer->writeInt16(70, flags);
  filer->writeInt16(71, OdInt16(degree));
  // The three counts go out before the lists they describe, so a reader can reserve room for them
  // in advance.
  filer->writeInt32(72, knots.length());
  filer->writeInt32(73, OdInt32(points.length()));
  filer->writeInt32(74, OdInt32(fitPoints.length()));
  if (!knots.isEmpty())
    filer->writeDouble(42, knots.tolerance(), 16);
  if (!points.isEmpty())
    filer->writeDouble(43, impl->m_controlPtTol, 16);
  if (!fitPoints.isEmpty())
    filer->writeDouble(44, fitTol.equalPoint(), 16);
  const OdGeVector3d zero(0, 0, 0);
  // An undefined tangent equals the zero default and is left out, so the reader finds no group and
  // keeps the tangent as not given.
  filer->writeVector3dUnlessDefault(12, startDefined ? start : zero, zero, 16);
  filer->writeVector3dUnlessDefault(13, endDefined ? end : zero, zero, 16);
  for (OdInt32 i = 0; i < knots.length(); ++i)
    filer->writeDouble(40, knots[i], 16);
  for (OdUInt32 i = 0; i < points.length(); ++i) {
    filer->writePoint3d(10, points[i], 16);
    if (rational)
      filer->writeDouble(41, i < weights.length() ? weights[i] : 1.0, 16);
  }
  for (const OdGePoint3d& point : fitPoints)
    filer->writePoint3d(11, point, 16);
}

OdResult OdDbSpline::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbCurve::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Without the spline's own section there is nothing to read, and the spline keeps its present
  // curve.
  if (!filer->atSubclassData(OdString(kSplineMarker)))
    return eOk;
  OdDbSplineImpl* impl = OdDbSplineImpl::getImpl(this);
  // Values for groups the file may leave out. The groups are collected into locals in whatever
  // order they come, and the curve is built once at the end, when all of them are known.
  double knotTol = 1e-7;
  double controlTol = 1e-7;
  double fitTol = 1e-10;
  int degree = 3;
  bool periodic = false;
  OdGeDoubleArray knots;
  OdGeDoubleArray weights;
  OdGePoint3dArray points;
  OdGePoint3dArray fitPoints;
  OdGeVector3d start;
  OdGeVector3d end;
  bool hasStart = false;
  bool hasEnd = false;
  OdBinaryData graphics;
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 10: {
      OdGePoint3d point;
      filer->readPoint3d(point);
      points.append(point);
      break;
    }
    case 11: {
      OdGePoint3d point;
      filer->readPoint3d(point);
      // A fit point repeating the one before it, within 1e-10, is skipped. The first and last
      // points of a closed spline are not neighbours in the list, so both are kept.
      if (fitPoints.isEmpty() || point.distanceTo(fitPoints[fitPoints.length() - 1]) > kParamTol)
        fitPoints.append(point);
      break;
    }
    case 12:
    case 13: {
      OdGeVector3d tangent;
      filer->readVector3d(tangent);
      // A zero tangent is read as "not given". The length is tested first because a zero vector
      // cannot be normalized, and tested again below to set the flag.
      if (!tangent.isZeroLength(OdGeTol(kParamTol)))
        tangent.normalize(OdGeTol(kParamTol));
      (groupCode == 12 ? start : end) = tangent;
      (groupCode == 12 ? hasStart : hasEnd) = !tangent.isZeroLength(OdGeTol(kParamTol));
      break;
    }
    case 40:
      knots.append(filer->readDouble());
      break;
    case 41:
      weights.append(filer->readDouble());
      break;
    case 42:
      knotTol = filer->readDouble();
      break;
    case 43:
      controlTol = filer->readDouble();
      break;
    case 44:
      fitTol = filer->readDouble();
      break;
    case 70: {
      const OdInt16 flags = filer->readInt16();
      if (flags & 2) {
        periodic = true;
        impl->m_splineFlags |= kClosedSpline;
      }
      // The file's planar and linear bits go straight into the cached state. The planarity is not
      // invalidated at the end of this method, so these bits and the normal of group 210 stay in
      // effect.
      impl->m_planarity = OdUInt8((flags & 8) ? (impl->m_planarity | OdDbSplineImpl::kPlanar)
                                              : (impl->m_planarity & ~OdDbSplineImpl::kPlanar));
      impl->m_planarity = OdUInt8((flags & 16) ? (impl->m_planarity | OdDbSplineImpl::kRecompute)
                                               : (impl->m_planarity & ~OdDbSplineImpl::kRecompute));
      break;
    }
    case 71:
      degree = filer->readInt16();
      break;
    case 72:
      // The stated count reserves room and nothing more. The number of knots is the number of 40
      // groups found, so a wrong count does no harm.
      reserveHint(knots, filer->readInt32());
      break;
    case 73: {
      const OdInt32 count = filer->readInt32();
      reserveHint(points, count);
      reserveHint(weights, count);
      break;
    }
    case 74: {
      const OdInt32 count = filer->readInt32();
      reserveHint(fitPoints, count);
      // The count also settles the method: with no fit points the spline is marked as control
      // data, otherwise the fit flag is set.
      if (count < 1)
        impl->m_knotParameterization = kControlDataParameterization;
      else
        impl->m_splineFlags |= kFitMethod;
      break;
    }
    case 210:
      impl->m_normal = oddbReadDxfExtrusion(filer, objectId());
      break;
    default:
      // Groups that are not the spline's own go to the shared handler, which gathers any graphics
      // data in `graphics`.
      impl->readDxfGroup(this, filer, groupCode, graphics);
      break;
    }
  }
  OdGeNurbCurve3d curve;
  try {
    // Fit data win when a file holds both kinds: the knots and control points just read are
    // ignored, and the curve is computed anew from the fit points.
    if (!fitPoints.isEmpty())
      curve.set(degree, OdGeKnotVector(), OdGePoint3dArray(), OdGeDoubleArray(), fitPoints,
                hasStart ? start : OdGeVector3d(), hasEnd ? end : OdGeVector3d(), hasStart, hasEnd,
                periodic, OdGeTol(fitTol, fitTol));
    else
      curve.set(degree, OdGeKnotVector(knots, knotTol), points,
                weights.length() == points.length() ? weights : OdGeDoubleArray(), periodic);
  } catch (const OdError&) {
    // Data that make no curve leave a default-constructed one behind, and the method still returns
    // eOk. The entity stays in the drawing, unlike in readDwgFields, which erases it.
    curve = OdGeNurbCurve3d();
  }
  static_cast<OdGeNurbCurve3d&>(*impl) = curve;
  impl->m_controlPtTol = controlTol;
  // Graphics data already held are kept when the file brings none.
  if (!graphics.isEmpty())
    impl->m_graphicsData = graphics;
  return eOk;
}
