// The surfaces that the surface of revolution, the sum surface and the sub surface build from
// their own fields instead of the approximation stored in the record.

#include "modeler/acis/curves/EllipseDef.h"
#include "modeler/acis/curves/StraightDef.h"
#include "modeler/acis/definitions/CurveDef.h"
#include "modeler/acis/definitions/SurfaceDef.h"
#include "modeler/acis/geom/ABc_NURBSCurve.h"
#include "modeler/acis/geom/ABc_NURBSEllipse.h"
#include "modeler/acis/geom/ABc_NURBSSurface.h"
#include "modeler/acis/geom/SplSurSubtypes.h"
#include "modeler/acis/surfaces/SplineDef.h"

#include "runtime/objects/OdError.h"

#include "geometry/nurbs/OdGeNurbCurve3d.h"

#include <cmath>
#include <memory>

namespace ACIS {

namespace {

constexpr double kTwoPi = 2.0 * M_PI;

// The definition's own NURBS curve as a toolkit curve; null without one.
std::unique_ptr<ABc_NURBSCurve> splineOf(const CurveDef& curve) {
  const OdGeNurbCurve3d* nurbs = curve.nurbsCurve();
  if (nurbs == nullptr)
    return nullptr;
  return std::make_unique<ABc_NURBSCurve>(*nurbs);
}

// The profile of a surface of revolution as a spline over the u range where that is bounded.
std::unique_ptr<ABc_NURBSCurve> profileAsSpline(const CurveDef& profile,
                                                const OdGeInterval& rangeU) {
  if (const auto* ellipse = dynamic_cast<const EllipseDef*>(&profile)) {
    double start = 0.0;
    double end = kTwoPi;
    bool mirrored = false;
    applyIntervalBounds(rangeU, start, end, mirrored);
    return std::make_unique<ABc_NURBSEllipse>(ellipse->arc(), start, end, 2, start, end, 1);
  }
  if (const auto* straight = dynamic_cast<const StraightDef*>(&profile)) {
    const OdGeInterval& own = straight->interval();
    if (own.isBounded())
      return ABc_NURBSCurve::line(straight->startPoint(), straight->endPoint(), &own);
    // A line bounded by neither range has no finite profile.
    if (!rangeU.isBounded())
      return nullptr;
    return ABc_NURBSCurve::line(straight->evalPoint(rangeU.lowerBound()),
                                straight->evalPoint(rangeU.upperBound()), &rangeU);
  }
  return splineOf(profile);
}

// A sum curve as a spline (none for a straight line) and the parameter range it is used over.
// False when the range cannot be known.
bool curveAsSpline(const CurveDef& curve, const OdGeInterval& range,
                   std::unique_ptr<ABc_NURBSCurve>& spline, double& start, double& end) {
  spline.reset();
  if (dynamic_cast<const StraightDef*>(&curve) != nullptr) {
    const OdGeInterval& bounds = range.isBounded() ? range : curve.interval();
    if (!bounds.isBounded())
      return false;
    start = bounds.lowerBound();
    end = bounds.upperBound();
    return true;
  }
  spline = splineOf(curve);
  if (!spline)
    return true;
  start = spline->startParam();
  end = spline->endParam();
  bool mirrored = false;
  applyIntervalBounds(range, start, end, mirrored);
  if (mirrored) {
    spline->reverse();
    spline->setKnotRange(start, end);
  }
  return true;
}

// The ends of a straight (or degree-1 NURBS) curve at t0 and t1, less the sum point.
bool straightEnds(const CurveDef& curve, double t0, double t1, const OdGePoint3d& sumPoint,
                  OdGeVector3d& a, OdGeVector3d& b) {
  if (dynamic_cast<const StraightDef*>(&curve) != nullptr) {
    a = curve.evalPoint(t0) - sumPoint;
    b = curve.evalPoint(t1) - sumPoint;
    return true;
  }
  const OdGeNurbCurve3d* nurbs = curve.nurbsCurve();
  if (nurbs == nullptr || nurbs->degree() != 1)
    return false;
  a = nurbs->evalPoint(t0) - sumPoint;
  b = nurbs->evalPoint(t1) - sumPoint;
  return true;
}

} // namespace

bool Rot_spl_sur::copyApproximationTo(BS3_Surface& target) const {
  if (!profile)
    return false;
  try {
    std::unique_ptr<ABc_NURBSCurve> spline = profileAsSpline(*profile, rangeU());
    if (!spline)
      return false;
    double s = spline->startParam();
    double e = spline->endParam();
    bool mirrored = false;
    applyIntervalBounds(rangeU(), s, e, mirrored);
    if (mirrored) {
      spline->reverse();
      spline->setKnotRange(s, e);
    }
    double g0 = 0.0;
    double g1 = kTwoPi;
    applyIntervalBounds(rangeV(), g0, g1, mirrored);
    const ABc_NURBSSurface surface(axisRoot, axisDirection, *spline, s, e, g0, g1);
    return surface.toNurbSurface(target);
  } catch (const OdError&) {
    return false;
  }
}

bool Sum_spl_sur::copyApproximationTo(BS3_Surface& target) const {
  if (!curve1 || !curve2)
    return false;
  try {
    std::unique_ptr<ABc_NURBSCurve> c1;
    std::unique_ptr<ABc_NURBSCurve> c2;
    double u0 = 0.0;
    double u1 = 0.0;
    double w0 = 0.0;
    double w1 = 0.0;
    if (!curveAsSpline(*curve1, rangeU(), c1, u0, u1) ||
        !curveAsSpline(*curve2, rangeV(), c2, w0, w1) || (!c1 && !c2))
      return false;
    OdGeVector3d a;
    OdGeVector3d b;
    std::unique_ptr<ABc_NURBSSurface> surface;
    if (straightEnds(*curve1, u0, u1, sumPoint, a, b)) {
      if (!c2)
        return false;
      surface = std::make_unique<ABc_NURBSSurface>(a, b, u0, u1, *c2);
    } else if (straightEnds(*curve2, w0, w1, sumPoint, a, b)) {
      if (!c1)
        return false;
      surface = std::make_unique<ABc_NURBSSurface>(*c1, a, b, w0, w1);
    } else {
      if (!c1 || !c2)
        return false;
      surface = std::make_unique<ABc_NURBSSurface>(*c1, *c2, sumPoint);
    }
    return surface->toNurbSurface(target);
  } catch (const OdError&) {
    return false;
  }
}

bool Sub_spl_sur::copyApproximationTo(BS3_Surface& target) const {
  const auto* spline = dynamic_cast<const SplineDef*>(baseSurface.get());
  if (spline == nullptr)
    return false;
  auto* subtype = dynamic_cast<Spl_sur*>(spline->subtype());
  // Shared subtypes can refer back to this one: the cycle has no surface.
  if (subtype == nullptr || m_evaluating)
    return false;
  m_evaluating = true;
  const OdGeNurbSurface* surface = nullptr;
  try {
    surface = subtype->evaluatedSurface();
  } catch (...) {
    m_evaluating = false;
    throw;
  }
  m_evaluating = false;
  if (surface == nullptr)
    return false;
  static_cast<OdGeNurbSurface&>(target) = *surface;
  return true;
}

} // namespace ACIS
