// The surfaces that the surface of revolution, the sum, sub and pipe surfaces and the rolling-ball
// blend build from their own fields instead of the approximation stored in the record.

#include "modeler/acis/ABException.h"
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

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace ACIS {

namespace {

constexpr double kTwoPi = 2.0 * M_PI;

// The definition's own NURBS curve as a toolkit curve (a bounded straight line as itself); null
// without one.
std::unique_ptr<ABc_NURBSCurve> splineOf(const CurveDef& curve) {
  if (dynamic_cast<const StraightDef*>(&curve) != nullptr) {
    if (!curve.interval().isBounded())
      return nullptr;
    return ABc_NURBSCurve::line(curve.startPoint(), curve.endPoint(), &curve.interval());
  }
  const OdGeNurbCurve3d* nurbs = nullptr;
  try {
    nurbs = curve.nurbsCurve();
  } catch (const ABException&) {
    return nullptr;
  }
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
  const OdGeNurbCurve3d* nurbs = nullptr;
  try {
    nurbs = curve.nurbsCurve();
  } catch (const ABException&) {
    return false;
  }
  if (nurbs == nullptr || nurbs->degree() != 1)
    return false;
  a = nurbs->evalPoint(t0) - sumPoint;
  b = nurbs->evalPoint(t1) - sumPoint;
  return true;
}

// A new curve with a knot inserted at each of the n − 1 inner steps of [a, b] that has no knot
// within a tenth of a step.
std::unique_ptr<ABc_NURBSCurve> refineSpline(const ABc_NURBSCurve& curve, double a, double b,
                                             OdInt32 n) {
  auto result = std::make_unique<ABc_NURBSCurve>(curve);
  if (n <= 1 || !(b > a))
    return result;
  const double h = (b - a) / n;
  for (OdInt32 i = 1; i < n; ++i) {
    const double d = a + i * h;
    if (!(d > result->startParam() && d < result->endParam()))
      continue;
    const double* knots = result->knots();
    const OdInt32 count = result->numKnots();
    const bool near = std::any_of(knots, knots + count,
                                  [&](double knot) { return std::fabs(knot - d) < h / 10.0; });
    if (!near)
      result = std::make_unique<ABc_NURBSCurve>(*result, d, 0);
  }
  return result;
}

struct BallArc {
  OdGeCircArc3d circle;
  double a0 = 0.0;
  double a1 = 0.0;
};

// The ball's circle at t of the path and the angles of its two contact points, the shorter way
// round (widened to 0.001 rad each side when narrower than 0.001 rad).
bool rollingBallCircle(const Rb_Blend_spl_sur& blend, const ABc_NURBSCurve& path, double t,
                       BallArc& arc) {
  if (!blend.support1 || !blend.support2)
    return false;
  const double r = std::fabs(blend.supportOffset1);
  OdGePoint3d c;
  if (!path.pointAt(t, c))
    return false;
  OdGePoint3d p1;
  OdGePoint3d p2;
  if (!blend.support1->closestPoint(c, p1) || !blend.support2->closestPoint(c, p2))
    return false;
  const OdGeVector3d tangent = path.unitTangentAt(t);
  OdGeVector3d n = (c - p1).crossProduct(c - p2);
  const double tol = std::fabs(blend.fitTolerance()) > 1e-10 ? blend.fitTolerance() : 1e-10;
  if (n.isZeroLength(OdGeTol(tol, tol))) {
    n = tangent;
  } else {
    n.normalize();
    if (n.dotProduct(tangent) < 0.0)
      n = -n;
  }
  if (n.isZeroLength() || !(r > 0.0))
    return false;
  arc.circle = OdGeCircArc3d(c, n, r);
  arc.a0 = arc.circle.paramOf(p1);
  arc.a1 = arc.circle.paramOf(p2);
  double& a0 = arc.a0;
  double& a1 = arc.a1;
  if (a1 < a0 && a0 - a1 > M_PI) {
    a1 += kTwoPi;
  } else if ((a1 < a0 && a0 - a1 <= M_PI) || (a1 >= a0 && a1 - a0 > M_PI)) {
    arc.circle.reverseParam();
    a0 = arc.circle.paramOf(p1);
    a1 = arc.circle.paramOf(p2);
    if (a1 < a0)
      a1 += kTwoPi;
  }
  if (a1 >= a0 && a1 - a0 < 0.001) {
    a0 -= 0.001;
    a1 += 0.001;
  }
  return true;
}

// The elliptical spine over blendRangeV (or rangeV) refined over rangeV into 20 spans.
std::unique_ptr<ABc_NURBSCurve> spineEllipseSpline(const Rb_Blend_spl_sur& blend,
                                                   const EllipseDef& spine) {
  double start = 0.0;
  double end = kTwoPi;
  bool mirrored = false;
  applyIntervalBounds(blend.blendRangeV.isBounded() ? blend.blendRangeV : blend.rangeV(), start,
                      end, mirrored);
  double b0 = start;
  double b1 = end;
  applyIntervalBounds(blend.rangeV(), b0, b1, mirrored);
  const ABc_NURBSEllipse ellipse(spine.arc(), start, end, 2, start, end, 1);
  return refineSpline(ellipse, b0, b1, 20);
}

} // namespace

bool Rot_spl_sur::copyApproximationTo(BS3_Surface& target) const {
  // The record's own approximation stands in where the exact surface cannot be built.
  const auto exact = [&]() -> bool {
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
  };
  return exact() || Spl_sur::copyApproximationTo(target);
}

bool Sum_spl_sur::copyApproximationTo(BS3_Surface& target) const {
  // The record's own approximation stands in where the exact surface cannot be built.
  const auto exact = [&]() -> bool {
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
  };
  return exact() || Spl_sur::copyApproximationTo(target);
}

std::unique_ptr<ABc_NURBSCurve> Pipe_spl_sur::crossSection(const ABc_NURBSCurve& path,
                                                           double t) const {
  const std::unique_ptr<ABc_NURBSCurve> reference =
      referenceCurve ? splineOf(*referenceCurve) : nullptr;
  OdGePoint3d q;
  if (!reference || !reference->pointAt(t, q))
    return nullptr;
  try {
    double a0 = -M_PI;
    double a1 = M_PI;
    bool mirrored = false;
    applyIntervalBounds(pipeRange, a0, a1, mirrored);
    OdGePoint3d p;
    if (!path.pointAt(t, p))
      return nullptr;
    OdGeVector3d tangent = path.unitTangentAt(t);
    if (radius < 0.0)
      tangent = -tangent;
    const OdGeCircArc3d circle(p, tangent, q - p, std::fabs(radius), 0.0, kTwoPi);
    return std::make_unique<ABc_NURBSEllipse>(OdGeEllipArc3d(circle), a0, a1, 2, a0, a1, 1);
  } catch (const OdError&) {
    return nullptr;
  }
}

bool Pipe_spl_sur::copyApproximationTo(BS3_Surface& target) const {
  // The record's own approximation stands in where the exact surface cannot be built.
  const auto exact = [&]() -> bool {
    if (!spine || !referenceCurve || !splineOf(*referenceCurve))
      return false;
    try {
      const std::unique_ptr<ABc_NURBSCurve> path = splineOf(*spine);
      if (!path)
        return false;
      const std::unique_ptr<ABc_NURBSSurface> surface = sweptSurfaceFromSections(*path);
      return surface && surface->toNurbSurface(target);
    } catch (const OdError&) {
      return false;
    }
  };
  return exact() || Spl_sur::copyApproximationTo(target);
}

void Rb_Blend_spl_sur::updateSpanCount(const ABc_NURBSCurve& path) const {
  const double* knots = path.knots();
  const OdInt32 count = path.numKnots();
  for (OdInt32 i = 0; i < count;) {
    const double t = knots[i];
    BallArc arc;
    if (!rollingBallCircle(*this, path, t, arc))
      return;
    double d = std::fabs(arc.a1 - arc.a0);
    if (d > M_PI)
      d = kTwoPi - d;
    spanCount = std::max(spanCount, segmentsForAngle(d));
    while (i < count && knots[i] == t)
      ++i;
  }
}

std::unique_ptr<ABc_NURBSCurve> Rb_Blend_spl_sur::crossSection(const ABc_NURBSCurve& path,
                                                               double t) const {
  try {
    BallArc arc;
    if (!rollingBallCircle(*this, path, t, arc))
      return nullptr;
    return std::make_unique<ABc_NURBSEllipse>(OdGeEllipArc3d(arc.circle), arc.a0, arc.a1, 0, 0.0,
                                              1.0, std::max<OdInt32>(spanCount, 1));
  } catch (const OdError&) {
    return nullptr;
  }
}

bool Rb_Blend_spl_sur::copyApproximationTo(BS3_Surface& target) const {
  // The record's own approximation stands in where the exact surface cannot be built.
  const auto exact = [&]() -> bool {
    if (!spine)
      return false;
    try {
      std::unique_ptr<ABc_NURBSCurve> path;
      if (const auto* ellipse = dynamic_cast<const EllipseDef*>(spine.get()))
        path = spineEllipseSpline(*this, *ellipse);
      else
        path = splineOf(*spine);
      if (!path)
        return false;
      updateSpanCount(*path);
      if (spanCount == 0)
        return false;
      const std::unique_ptr<ABc_NURBSSurface> surface = sweptSurfaceFromSections(*path);
      return surface && surface->toNurbSurface(target);
    } catch (const OdError&) {
      return false;
    }
  };
  return exact() || Spl_sur::copyApproximationTo(target);
}

bool Sub_spl_sur::copyApproximationTo(BS3_Surface& target) const {
  // The record's own approximation stands in where the exact surface cannot be built.
  const auto exact = [&]() -> bool {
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
  };
  return exact() || Spl_sur::copyApproximationTo(target);
}

} // namespace ACIS
