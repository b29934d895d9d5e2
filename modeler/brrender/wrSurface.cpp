/*
 * Lays grid lines over the parameter rectangle of planes, spheres, cylinders, cones and tori, and
 * draws them as lines, arcs, circles or polylines. Grid spacing comes either from isoline counts
 * through gridFromCounts or, through gridFromSteps, from cached steps that fillSteps derives on
 * first use. Closed directions, seam jumps and sides that collapse to a point differ by surface,
 * so each kind answers for itself and wrSeamInfo collects the answers for classifying points. The
 * last part appends mesh vertices and finds the period of curves.
 */
#include "modeler/brrender/wrSurface.h"

#include "modeler/brrender/wrRenderParams.h"

#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeGbl.h"
#include "geometry/values/OdGeInterval.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 6.283185307179586;
// An absolute tolerance, applied alike to angles, lengths and parameters.
constexpr double kEqual = 1e-10;
// A whole turn less the equality tolerance.
constexpr double kFullTurn = 6.283185307079586;

// False when either value is not a number, and also for two equal infinities, because their
// difference is not a number.
bool near(double a, double b, double tol = kEqual) {
  return std::fabs(a - b) <= tol;
}

// θ(ρ) = 2·asin(L/(2ρ))/√2 when L has a limit and |L/(2ρ)| ≤ 1; else +∞.
double angleStep(double diagonal, double radius) {
  // An infinite diagonal means there is no chord limit, and a zero radius would divide by zero
  // below.
  if (!std::isfinite(diagonal) || radius == 0.0)
    return wrInfinity;
  const double ratio = diagonal / (2.0 * radius);
  // The negated test also catches a ratio that is not a number. A chord longer than the diameter
  // cannot limit the step.
  if (!(std::fabs(ratio) <= 1.0))
    return wrInfinity;
  // Dividing by √2 turns the diagonal of a square cell into its side. With diagonal 1 and radius 1
  // the ratio is 0.5, the chord angle 1.0472 and the step 0.7405. The absolute value covers a
  // negative radius.
  return std::fabs(2.0 * std::asin(ratio)) / std::numbers::sqrt2;
}

// A step that stays +∞ (or is not a number) means no grid lines.
double finiteOrZero(double step) {
  return std::isfinite(step) ? step : 0.0;
}

OdInt32 countU(const wrIsolineOptions* options) {
  return options ? options->uCount : 0;
}
OdInt32 countV(const wrIsolineOptions* options) {
  return options ? options->vCount : 0;
}
bool surfaceIsolines(const wrIsolineOptions* options) {
  return options && options->surfaceIsolines;
}

// Both intervals are replaced before the query, so whatever bounds the caller passed in are
// discarded.
void envelopeOf(const OdGeSurface& surface, OdGeInterval& u, OdGeInterval& v) {
  u = OdGeInterval(1e-12);
  v = OdGeInterval(1e-12);
  surface.getEnvelope(u, v);
}

// The two runs of a pole segment at u: from π down to −π, or from −π up to π, stepping by s;
// then the loop is closed. A step that is not finite and positive gives the two ends only.
void appendPoleRun(OdGePoint2dArray& loop, double u, double s, bool downward) {
  const double sign = downward ? -1.0 : 1.0;
  const double from = downward ? kPi : -kPi;
  const double to = -from;
  loop.append(OdGePoint2d(u, from));
  if (std::isfinite(s) && s > 0.0) {
    // A tenth of a step sets the extra point beside each end and stops the stepping before it
    // crowds the far end. Upwards with s = 1 the run is −3.1416, −3.0416, −2.1416 and so on to
    // 2.8584, then 3.0416 and 3.1416.
    const double margin = 0.1 * s;
    loop.append(OdGePoint2d(u, from + sign * margin));
    double w = from + sign * s;
    do {
      loop.append(OdGePoint2d(u, w));
      w += sign * s;
    } while (downward ? w > to + margin : w < to - margin);
    loop.append(OdGePoint2d(u, to - sign * margin));
  }
  loop.append(OdGePoint2d(u, to));
  // Copied first, since a reference into the array could dangle if append moves its storage. The
  // loop closes on the first point of the whole array, which is the start of this run only if the
  // array came in empty.
  const OdGePoint2d first = loop[0];
  loop.append(first);
}

} // namespace

// wrSurface

wrSurface::~wrSurface() = default;

bool wrSurface::hasNoIsolinesU(const wrIsolineOptions* options) const {
  return isolineCountU(options) == 0;
}

bool wrSurface::hasNoIsolinesV(const wrIsolineOptions* options) const {
  return isolineCountV(options) == 0;
}

// The base version leaves the loop untouched; cones and tori below replace it.
void wrSurface::appendPoleSegment(const OdGePoint3d&, OdGePoint2dArray*, const wrIsolineOptions*) {}

// Samples the curve at 16 points, which makes 15 equal spans, so both ends are included. From 0 to
// 3 the points lie 0.2 apart, however strongly the surface curves.
void wrSurface::drawIsoV(double v, double uFrom, double uTo, OdGiCommonDraw* draw) {
  OdGePoint3d points[16];
  for (int i = 0; i < 16; ++i)
    points[i] = surface().evalPoint(OdGePoint2d(uFrom + i * (uTo - uFrom) / 15.0, v));
  draw->geometry().polyline(16, points, nullptr, -1);
}

void wrSurface::drawIsoU(double u, double vFrom, double vTo, OdGiCommonDraw* draw) {
  OdGePoint3d points[16];
  for (int i = 0; i < 16; ++i)
    points[i] = surface().evalPoint(OdGePoint2d(u, vFrom + i * (vTo - vFrom) / 15.0));
  draw->geometry().polyline(16, points, nullptr, -1);
}

void wrSurface::paramOf(OdGePoint2d& uv, const OdGePoint3d& point) {
  paramOfTol(uv, point, OdGeTol(1e-4, 1e-4));
}

void wrSurface::paramOfTol(OdGePoint2d& uv, const OdGePoint3d& point, const OdGeTol& tol) {
  uv = surface().paramOf(point, tol);
}

// The parameter curve is preferred because it knows on which side of a seam the vertex lies;
// inverting the 3D point is the fallback, and its result is not shifted.
void wrSurface::vertexParam(OdGePoint2d& uv, const OdGeCurve2d* pcurve, double t,
                            const OdGePoint3d& point) {
  OdGePoint2d p;
  if (pcurve)
    p = pcurve->evalPoint(t);
  else
    paramOf(p, point);
  // A curve value with x at −∞ is passed on as it is, without being moved into the envelope.
  if (pcurve && p.x != -wrInfinity) {
    const OdGeSurface& geSurface = surface();
    OdGeInterval u;
    OdGeInterval v;
    envelopeOf(geSurface, u, v);
    // Whole periods only when the period is finite and positive and the values finite.
    const auto shift = [](double& value, const OdGeInterval& range) {
      const double period = range.length();
      // Both loops below would run for ever on a zero period or an infinite value.
      if (!(std::isfinite(period) && period > 0.0) || !std::isfinite(value))
        return;
      // With the range −π to π, a value of 4 becomes −2.2832. A value exactly on either bound
      // stays there, so the two seam lines remain distinct.
      while (value < range.lowerBound())
        value += period;
      while (value > range.upperBound())
        value -= period;
    };
    // Shifting is limited to closed directions; in an open one a whole envelope length leads to a
    // different point of the surface.
    if (geSurface.isClosedInU())
      shift(p.x, u);
    if (geSurface.isClosedInV())
      shift(p.y, v);
  }
  uv = p;
}

// Returns true when extents are needed but were not given; the grid is then left as it was. False
// means the grid has been set.
bool wrSurface::gridFromCounts(const wrParamExtents* extents, wrParamGrid& grid,
                               const wrIsolineOptions* options) {
  const OdInt32 a = isolineCountU(options);
  const OdInt32 b = isolineCountV(options);
  if (!extents) {
    if (a != 0 || b != 0)
      return true;
    grid = wrParamGrid();
    return false;
  }
  grid = wrParamGrid();
  // A zero count keeps the default origin and step and avoids dividing by zero. Extents 0 to 10
  // with a count of 4 give a step of 2.5.
  if (a != 0) {
    grid.uOrigin = extents->uMin;
    grid.uStep = (extents->uMax - extents->uMin) / a;
  }
  if (b != 0) {
    grid.vOrigin = extents->vMin;
    grid.vStep = (extents->vMax - extents->vMin) / b;
  }
  return false;
}

namespace {

// Makes the extent w a whole number of steps s: the step grows to (w + 2e-9)/k.
double wholeSteps(double s, double w) {
  // A step of practically zero becomes the whole extent, giving a single cell.
  if (std::fabs(s) <= 1e-10)
    s = w;
  const double ratio = w / s;
  // Negative steps, −∞ among them, and ratios that are not finite go back unchanged.
  if (!(s > 0.0) || !std::isfinite(ratio))
    return s;
  double k = std::trunc(ratio);
  // k is zero when one step already exceeds the extent, and the step is then kept.
  if (k != 0.0) {
    const double widened = w + 2e-9;
    // Rounds up unless the division is exact to within 1e-8. For w = 10 and s = 3, k goes from 3
    // to 4 and the step shrinks to about 2.5; for w = 9 and s = 3, k stays 3 and the step grows by
    // less than 1e-9.
    if (widened / k - s > 1e-8)
      k += 1.0;
    s = widened / k;
  }
  return s;
}

} // namespace

bool wrSurface::gridFromSteps(const wrParamExtents* extents, wrParamGrid& grid,
                              const wrIsolineOptions* options) {
  if (!extents)
    return true;
  // Starting 1e-9 below the extents matches the 2e-9 that wholeSteps adds to the width, so a whole
  // number of steps ends 1e-9 beyond the far side and the outer grid lines miss the border itself.
  grid.uOrigin = extents->uMin - 1e-9;
  grid.vOrigin = extents->vMin - 1e-9;
  grid.uStep = wholeSteps(stepU(false, options), extents->uMax - extents->uMin);
  grid.vStep = wholeSteps(stepV(false, options), extents->vMax - extents->vMin);
  return false;
}

bool wrSurface::genericInversion() const {
  // In isoline mode the surface's own flag decides and the render parameters are not consulted;
  // outside it, missing parameters mean false.
  if (m_isolineMode)
    return m_isolineInversion;
  return m_pRenderParams && m_pRenderParams->flagParamB;
}

// Evaluates just the two ends, so it suits directions in which the surface is straight, such as a
// plane or the rulings of a cylinder or cone.
void wrSurface::drawLine(const OdGePoint2d& a, const OdGePoint2d& b, OdGiCommonDraw* draw) const {
  const OdGePoint3d points[2] = {surface().evalPoint(a), surface().evalPoint(b)};
  draw->geometry().polyline(2, points, nullptr, -1);
}

// The middle point b decides which way round the arc goes. The arc argument is working storage
// that the call overwrites.
void wrSurface::drawArcThrough(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c,
                               OdGeCircArc3d& arc, OdGiCommonDraw* draw) const {
  const OdGePoint3d points[3] = {surface().evalPoint(a), surface().evalPoint(b),
                                 surface().evalPoint(c)};
  OdGeStatus status = kGeStatusOk;
  arc.set(points[0], points[1], points[2], status);
  // Collinear or coincident points define no arc, so the three points are joined by straight
  // pieces instead.
  if (status != kGeStatusOk) {
    draw->geometry().polyline(3, points, nullptr, -1);
    return;
  }
  // The arc is given by its start vector from the centre and a sweep, hence the difference of the
  // angles rather than the end angle.
  draw->geometry().circularArc(arc.center(), arc.radius(), arc.normal(), points[0] - arc.center(),
                               arc.endAng() - arc.startAng(), kOdGiArcSimple);
}

void wrSurface::drawCircleThrough(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c,
                                  OdGiCommonDraw* draw) const {
  const OdGePoint3d first = surface().evalPoint(a);
  const OdGePoint3d third = surface().evalPoint(c);
  // Callers pass a and c as opposite ends of a diameter, so half their distance is the radius. A
  // circle shrunk to a point, as at a sphere's pole, is not drawn.
  if (near(first.distanceTo(third) / 2.0, 0.0))
    return;
  draw->geometry().circle(first, surface().evalPoint(b), third);
}

// wrSurfaceImpl

void wrSurfaceImpl::fillSteps(const wrIsolineOptions* options) {
  if (m_isolineMode)
    stepsFromCounts(m_uStep, m_vStep, options);
  else
    computeSteps(m_uStep, m_vStep);
}

double wrSurfaceImpl::stepU(bool reduced, const wrIsolineOptions* options) {
  // A u step of −1 marks both steps as not yet computed. The options of the call that fills them
  // fix the cached values; later calls get those whatever options they pass.
  if (m_uStep == -1.0)
    fillSteps(options);
  // The reduced step is a tenth and a further 1e-9 shorter, so 1 becomes 0.899999999. Zero means
  // no grid lines and must stay zero rather than turn negative.
  return m_uStep != 0.0 && reduced ? 0.9 * m_uStep - 1e-9 : m_uStep;
}

double wrSurfaceImpl::stepV(bool reduced, const wrIsolineOptions* options) {
  // Tests the u step because fillSteps sets both together; m_vStep carries no mark of its own.
  if (m_uStep == -1.0)
    fillSteps(options);
  return m_vStep != 0.0 && reduced ? 0.9 * m_vStep - 1e-9 : m_vStep;
}

void wrSurfaceImpl::stepsFromCounts(double& uStep, double& vStep,
                                    const wrIsolineOptions* options) const {
  const OdGeSurface& geSurface = surface();
  const bool closedU = geSurface.isClosedInU();
  const bool closedV = geSurface.isClosedInV();
  OdGeInterval u;
  OdGeInterval v;
  envelopeOf(geSurface, u, v);
  const double lenU = u.length();
  const double lenV = v.length();
  if (surfaceIsolines(options)) {
    const OdInt32 a = isolineCountU(options);
    const OdInt32 b = isolineCountV(options);
    // A closed direction takes nine tenths of the period less the seam jump. An open one divides
    // its length by the count, so length 10 and count 4 give 2.5, while a count of zero gives +∞.
    uStep = closedU ? (lenU - jumpU()) * 0.9 : a == 0 ? wrInfinity : lenU / a;
    vStep = closedV ? (lenV - jumpV()) * 0.9 : b == 0 ? wrInfinity : lenV / b;
    return;
  }
  // Without surface isolines an open direction gets −∞, which wholeSteps hands back unchanged
  // because it is not positive.
  uStep = closedU ? (lenU - jumpU()) * 0.9 : -wrInfinity;
  vStep = closedV ? (lenV - jumpV()) * 0.9 : -wrInfinity;
}

// A parameter of zero means no limit and becomes +∞, so that taking the minimum of two limits
// needs no special case. Default parameters stand in when none are set.
void wrSurfaceImpl::limits(double& diagonal, double& angle) const {
  const wrRenderParams defaults;
  const wrRenderParams& params = m_pRenderParams ? *m_pRenderParams : defaults;
  diagonal = near(params.realParamA, 0.0) ? wrInfinity : params.realParamA;
  // Converts degrees to radians, so 15 becomes 0.2618, and holds the result between zero and one
  // whole turn.
  angle = near(params.realParamB, 0.0)
              ? wrInfinity
              : std::clamp(params.realParamB / 360.0 * kTwoPi, 0.0, kTwoPi);
}

// wrPlane

OdInt32 wrPlane::isolineCountU(const wrIsolineOptions* options) const {
  // One more than the requested count, since the count divides the extents into cells: 3 lines
  // need 4 cells, and over 0 to 10 they fall at 2.5, 5 and 7.5.
  return surfaceIsolines(options) ? countU(options) + 1 : 0;
}

OdInt32 wrPlane::isolineCountV(const wrIsolineOptions* options) const {
  return surfaceIsolines(options) ? countV(options) + 1 : 0;
}

void wrPlane::drawIsoV(double v, double uFrom, double uTo, OdGiCommonDraw* draw) {
  drawLine(OdGePoint2d(uFrom, v), OdGePoint2d(uTo, v), draw);
}

void wrPlane::drawIsoU(double u, double vFrom, double vTo, OdGiCommonDraw* draw) {
  drawLine(OdGePoint2d(u, vFrom), OdGePoint2d(u, vTo), draw);
}

void wrPlane::computeSteps(double& uStep, double& vStep) {
  double diagonal = 0.0;
  double angle = 0.0;
  limits(diagonal, angle);
  // A plane has no curvature, so the angle limit is ignored. A diagonal of 10 gives square cells
  // with sides of 7.0711; no limit gives zero.
  uStep = vStep = finiteOrZero(diagonal / std::numbers::sqrt2);
}

// wrSphere

bool wrSphere::isSideCollapsed(OdUInt32 bits) {
  // Negative means not yet worked out; the result is then kept. A sphere can collapse only at its
  // u sides, and only where the envelope reaches a pole at ±π/2.
  if (m_collapsedSides < 0) {
    OdGeInterval u;
    OdGeInterval v;
    envelopeOf(surface(), u, v);
    m_collapsedSides = (near(u.lowerBound(), -kPi / 2.0) ? kULow : 0) |
                       (near(u.upperBound(), kPi / 2.0) ? kUHigh : 0);
  }
  return (OdUInt32(m_collapsedSides) & bits) != 0;
}

// An open direction has no seam, so the threshold is infinite and no finite difference exceeds it.
double wrSphere::jumpV() const {
  return surface().isClosedInV() ? wrSeamJump : wrInfinity;
}

OdInt32 wrSphere::isolineCountU(const wrIsolineOptions* options) const {
  const OdInt32 n = countU(options);
  const OdInt32 m = countV(options);
  if (surfaceIsolines(options))
    return surface().isClosedInU() ? n : n + 1;
  // Without surface isolines the number of parallels follows from the v count by integer division:
  // 8 gives 4 − 0 + 1 = 5, and 20 gives 10 − 2 + 1 = 9.
  return m / 2 - m / 10 + 1;
}

OdInt32 wrSphere::isolineCountV(const wrIsolineOptions* options) const {
  const OdInt32 m = countV(options);
  return surfaceIsolines(options) && !surface().isClosedInV() ? m + 1 : m;
}

// Works on the whole sphere and ignores the extents, so it does not need to ask for them and
// returns false.
bool wrSphere::gridFromCounts(const wrParamExtents*, wrParamGrid& grid,
                              const wrIsolineOptions* options) {
  const OdInt32 a = isolineCountU(options);
  const OdInt32 b = isolineCountV(options);
  grid = wrParamGrid();
  if (a != 0) {
    grid.uOrigin = -kPi / 2.0;
    // Dividing by a + 1 keeps the lines off the poles: 5 parallels lie π/6 apart between −π/2 and
    // π/2.
    grid.uStep = kPi / (a + 1);
  }
  if (b != 0) {
    grid.vOrigin = -kPi;
    // Divides by b itself, because the lines at −π and π are the same meridian.
    grid.vStep = kTwoPi / b;
  }
  return false;
}

void wrSphere::drawIsoV(double v, double uFrom, double uTo, OdGiCommonDraw* draw) {
  drawArcThrough(OdGePoint2d(uFrom, v), OdGePoint2d((uFrom + uTo) / 2.0, v), OdGePoint2d(uTo, v),
                 m_arc, draw);
}

void wrSphere::drawIsoU(double u, double vFrom, double vTo, OdGiCommonDraw* draw) {
  // The ends of a full turn coincide and cannot define an arc. The points at v = 0 and v = π are
  // opposite each other, as drawCircleThrough expects.
  if (vTo - vFrom >= kFullTurn) {
    drawCircleThrough(OdGePoint2d(u, 0.0), OdGePoint2d(u, kPi / 2.0), OdGePoint2d(u, kPi), draw);
    return;
  }
  drawArcThrough(OdGePoint2d(u, vFrom), OdGePoint2d(u, (vFrom + vTo) / 2.0), OdGePoint2d(u, vTo),
                 m_arc, draw);
}

void wrSphere::computeSteps(double& uStep, double& vStep) {
  double diagonal = 0.0;
  double angle = 0.0;
  limits(diagonal, angle);
  // The tighter of the chord and angle limits wins: with diagonal 1, radius 1 and 15 degrees it is
  // 0.2618 rather than 0.7405.
  uStep = vStep = finiteOrZero(std::min(angleStep(diagonal, geSurface().radius()), angle));
}

// Surfaces of revolution (cylinders and cones)

template <class T>
double wrRevolvedSurface<T>::jumpV() const {
  return this->surface().isClosedInV() ? wrSeamJump : wrInfinity;
}

template <class T>
OdInt32 wrRevolvedSurface<T>::isolineCountU(const wrIsolineOptions* options) const {
  // Rings across the axis appear only with surface isolines; otherwise just the rulings counted by
  // isolineCountV remain.
  if (!surfaceIsolines(options))
    return 0;
  return this->surface().isClosedInU() ? countU(options) : countU(options) + 1;
}

template <class T>
OdInt32 wrRevolvedSurface<T>::isolineCountV(const wrIsolineOptions* options) const {
  const OdInt32 m = countV(options);
  return surfaceIsolines(options) && !this->surface().isClosedInV() ? m + 1 : m;
}

template <class T>
bool wrRevolvedSurface<T>::gridFromCounts(const wrParamExtents* extents, wrParamGrid& grid,
                                          const wrIsolineOptions* options) {
  const OdInt32 a = isolineCountU(options);
  const OdInt32 b = isolineCountV(options);
  // Extents matter only for u, which has no natural length here, while v covers a whole turn.
  if (a != 0 && !extents)
    return true;
  grid = wrParamGrid();
  if (a != 0 && extents)
    grid.uStep = (extents->uMax - extents->uMin) / a;
  if (b != 0)
    grid.vStep = kTwoPi / b;
  return false;
}

template <class T>
void wrRevolvedSurface<T>::drawIsoV(double v, double uFrom, double uTo, OdGiCommonDraw* draw) {
  this->drawLine(OdGePoint2d(uFrom, v), OdGePoint2d(uTo, v), draw);
}

namespace {

// The radius of a surface of revolution, and the length along its axis of one unit of u: the
// circular kinds measure u in multiples of the radius (times the cosine of a cone's half angle),
// the elliptical kinds in units of length.
double radiusOf(const OdGeCylinder& surface) {
  return surface.radius();
}
double radiusOf(const OdGeEllipCylinder& surface) {
  // The larger radius yields the smaller angle step, so the chord limit is judged where it is
  // tightest.
  return surface.majorRadius();
}
double radiusOf(const OdGeCone& surface) {
  return surface.baseRadius();
}
double radiusOf(const OdGeEllipCone& surface) {
  return surface.majorRadius();
}
double heightPerU(const OdGeCylinder& surface) {
  return surface.radius();
}
double heightPerU(const OdGeCone& cone) {
  double cosine = 0.0;
  double sine = 0.0;
  cone.getHalfAngle(cosine, sine);
  // With base radius 2 and a half angle of 60 degrees, one unit of u rises by 1 along the axis.
  return cone.baseRadius() * cosine;
}
double heightPerU(const OdGeEllipCylinder&) {
  return 1.0;
}
double heightPerU(const OdGeEllipCone&) {
  return 1.0;
}

} // namespace

template <class T>
void wrRevolvedSurface<T>::computeSteps(double& uStep, double& vStep) {
  double diagonal = 0.0;
  double angle = 0.0;
  this->limits(diagonal, angle);
  const double radius = radiusOf(this->geSurface());
  // Dividing by the height per unit turns a length into u: on a cylinder of radius 2, diagonal 1
  // gives 0.5/√2 = 0.3536. The rulings are straight, so the angle limit applies to v alone.
  uStep = finiteOrZero(std::fabs(diagonal / heightPerU(this->geSurface())) / std::numbers::sqrt2);
  vStep = finiteOrZero(std::min(angleStep(diagonal, radius), angle));
}

// Cones

template <class T>
bool wrConicSurface<T>::isSideCollapsed(OdUInt32 bits) {
  if (m_collapsedSides < 0) {
    const OdGeSurface& surface = this->surface();
    OdGeInterval u;
    OdGeInterval v;
    envelopeOf(surface, u, v);
    // Inverting the apex gives the u at which the cone shrinks to a point. At most one side can
    // match, and the lower one is tested first.
    const double apexU = surface.paramOf(this->geSurface().apex()).x;
    m_collapsedSides = near(apexU, u.lowerBound())   ? wrSurface::kULow
                       : near(apexU, u.upperBound()) ? wrSurface::kUHigh
                                                     : 0;
  }
  return (OdUInt32(m_collapsedSides) & bits) != 0;
}

template <class T>
void wrConicSurface<T>::appendPoleSegment(const OdGePoint3d& point, OdGePoint2dArray* loop,
                                          const wrIsolineOptions* options) {
  if (!loop)
    return;
  // Only u is taken from the inversion; at the apex every v is the same point, so its v says
  // nothing.
  const double u = this->surface().paramOf(point).x;
  const double s = this->stepV(false, options);
  // Runs downwards for a non-negative half angle on a surface that is not reversed. Changing
  // either one turns the run round, and changing both restores it.
  appendPoleRun(*loop, u, s, (this->geSurface().halfAngle() < 0.0) != !this->m_reversed);
}

template <class T>
void wrRevolvedSurface<T>::drawRingOrArc(double u, double vFrom, double vTo, OdGeCircArc3d& arc,
                                         OdGiCommonDraw* draw) const {
  // The points at v = 0 and v = π are opposite, so their midpoint is the centre and half their
  // distance the radius: (3, 0, 0) and (−3, 0, 0) give radius 3 about the origin.
  if (near(vFrom, -kPi) && near(vTo, kPi)) {
    const OdGePoint3d p = this->surface().evalPoint(OdGePoint2d(u, 0.0));
    const OdGePoint3d q = this->surface().evalPoint(OdGePoint2d(u, kPi));
    draw->geometry().circle(p + (q - p) / 2.0, p.distanceTo(q) / 2.0,
                            this->geSurface().axisOfSymmetry());
    return;
  }
  this->drawArcThrough(OdGePoint2d(u, vFrom), OdGePoint2d(u, (vFrom + vTo) / 2.0),
                       OdGePoint2d(u, vTo), arc, draw);
}

void wrCylinder::drawIsoU(double u, double vFrom, double vTo, OdGiCommonDraw* draw) {
  drawRingOrArc(u, vFrom, vTo, m_arc, draw);
}

void wrCone::drawIsoU(double u, double vFrom, double vTo, OdGiCommonDraw* draw) {
  drawRingOrArc(u, vFrom, vTo, m_arc, draw);
}

// wrTorus

bool wrTorus::isSideCollapsed(OdUInt32 bits) {
  if (m_collapsedSides < 0) {
    const double major = geSurface().majorRadius();
    const double minor = geSurface().minorRadius();
    // The tube reaches over the axis, so the surface meets the axis at two values of u. A negative
    // major radius, tested next, leaves the inner, lemon-shaped part.
    const bool spindle = 0.0 < major && major < std::fabs(minor);
    const bool innerSpindle = major < 0.0 && std::fabs(minor) + kEqual > std::fabs(major);
    const bool horn = std::fabs(std::fabs(major) - std::fabs(minor)) <= kEqual;
    if (!spindle && !innerSpindle) {
      // With equal radii the tube just touches the axis at u = ±π, which makes both u sides the
      // same point. Otherwise the torus is a plain ring with no collapsed side.
      m_collapsedSides = horn ? kULow | kUHigh : 0;
    } else {
      // Solves major + minor·cos u = 0. Radii 1 and 2 give t = 1.0472 and poles at ±2.0944; radii
      // −1 and 2 give poles at ±1.0472. A side is collapsed only if the surface's own u range ends
      // there.
      const double t =
          spindle ? std::acos(std::fabs(major) / minor) : std::acos(std::fabs(major / minor));
      const double lo = spindle ? t - kPi : -t;
      const double hi = spindle ? kPi - t : t;
      double a0 = 0.0;
      double a1 = 0.0;
      geSurface().getAnglesInU(a0, a1);
      m_collapsedSides = (near(a0, lo) ? kULow : 0) + (near(a1, hi) ? kUHigh : 0);
    }
  }
  return (OdUInt32(m_collapsedSides) & bits) != 0;
}

double wrTorus::jumpU() const {
  return surface().isClosedInU() ? wrSeamJump : wrInfinity;
}

double wrTorus::jumpV() const {
  return surface().isClosedInV() ? wrSeamJump : wrInfinity;
}

OdInt32 wrTorus::isolineCountU(const wrIsolineOptions* options) const {
  // Without surface isolines the v count serves both directions.
  if (!surfaceIsolines(options))
    return countV(options);
  return surface().isClosedInU() ? countU(options) : countU(options) + 1;
}

OdInt32 wrTorus::isolineCountV(const wrIsolineOptions* options) const {
  const OdInt32 m = countV(options);
  return surfaceIsolines(options) && !surface().isClosedInV() ? m + 1 : m;
}

// Both directions span a whole turn whatever the extents, so they are not consulted and the result
// is false.
bool wrTorus::gridFromCounts(const wrParamExtents*, wrParamGrid& grid,
                             const wrIsolineOptions* options) {
  const OdInt32 a = isolineCountU(options);
  const OdInt32 b = isolineCountV(options);
  grid = wrParamGrid();
  if (a != 0)
    grid.uStep = kTwoPi / a;
  if (b != 0)
    grid.vStep = kTwoPi / b;
  return false;
}

void wrTorus::appendPoleSegment(const OdGePoint3d& point, OdGePoint2dArray* loop,
                                const wrIsolineOptions* options) {
  if (!loop)
    return;
  const double u = surface().paramOf(point).x;
  const double s = stepV(false, options);
  // The sign of u tells the two poles apart: the one at negative u is run upwards, the other
  // downwards, so the two sides are walked in opposite directions.
  appendPoleRun(*loop, u, s, !(u < 0.0));
}

void wrTorus::drawIsoV(double v, double uFrom, double uTo, OdGiCommonDraw* draw) {
  // The ends of a full turn coincide, so three separate points round the tube define the circle
  // instead.
  if (near(uFrom, -kPi) && near(uTo, kPi)) {
    draw->geometry().circle(surface().evalPoint(OdGePoint2d(0.0, v)),
                            surface().evalPoint(OdGePoint2d(kPi, v)),
                            surface().evalPoint(OdGePoint2d(-kPi / 2.0, v)));
    return;
  }
  drawArcThrough(OdGePoint2d(uFrom, v), OdGePoint2d((uFrom + uTo) / 2.0, v), OdGePoint2d(uTo, v),
                 m_arc, draw);
}

void wrTorus::drawIsoU(double u, double vFrom, double vTo, OdGiCommonDraw* draw) {
  // A span this short has its three points practically on one another.
  if (std::fabs(vFrom - vTo) <= 1e-6)
    return;
  if (near(vFrom, -kPi) && near(vTo, kPi)) {
    const OdGePoint3d points[3] = {surface().evalPoint(OdGePoint2d(u, 0.0)),
                                   surface().evalPoint(OdGePoint2d(u, kPi)),
                                   surface().evalPoint(OdGePoint2d(u, -kPi / 2.0))};
    OdGeStatus status = kGeStatusOk;
    // The arc is set only to test the points. On a ring shrunk onto the axis they coincide, and
    // the polyline is drawn instead.
    m_arc.set(points[0], points[1], points[2], status);
    if (status == kGeStatusOk)
      draw->geometry().circle(points[0], points[1], points[2]);
    else
      draw->geometry().polyline(3, points, nullptr, -1);
    return;
  }
  drawArcThrough(OdGePoint2d(u, vFrom), OdGePoint2d(u, (vFrom + vTo) / 2.0), OdGePoint2d(u, vTo),
                 m_arc, draw);
}

void wrTorus::computeSteps(double& uStep, double& vStep) {
  double diagonal = 0.0;
  double angle = 0.0;
  limits(diagonal, angle);
  const double major = geSurface().majorRadius();
  const double minor = geSurface().minorRadius();
  uStep = finiteOrZero(std::min(angleStep(diagonal, minor), angle));
  // Uses the outermost radius, where one step of v covers the longest chord, so the limit holds
  // further in as well. Radii 3 and 1 with diagonal 1 give 0.1772 for v against 0.7405 for u, if
  // the angle limit is wider.
  vStep = finiteOrZero(std::min(angleStep(diagonal, major + minor), angle));
}

// wrSeamInfo

void wrSeamInfo::initFrom(wrSurface& wrapper) {
  // Takes a snapshot, so it has to be called again if the surface changes.
  const OdGeSurface& geSurface = wrapper.surface();
  closedU = geSurface.isClosedInU();
  closedV = geSurface.isClosedInV();
  jumpV = wrapper.jumpV();
  jumpU = wrapper.jumpU();
  OdGeInterval u;
  OdGeInterval v;
  envelopeOf(geSurface, u, v);
  // An unbounded side has no bound to clamp or snap to.
  uLow = u.isBoundedBelow() ? u.lowerBound() : -wrInfinity;
  uHigh = u.isBoundedAbove() ? u.upperBound() : wrInfinity;
  vLow = v.isBoundedBelow() ? v.lowerBound() : -wrInfinity;
  vHigh = v.isBoundedAbove() ? v.upperBound() : wrInfinity;
  // The envelope length is stored for open directions too, and is a true period only where the
  // matching closed flag is set.
  periodU = u.length();
  periodV = v.length();
  collapsedULow = wrapper.isSideCollapsed(wrSurface::kULow);
  collapsedUHigh = wrapper.isSideCollapsed(wrSurface::kUHigh);
  collapsedVLow = wrapper.isSideCollapsed(wrSurface::kVLow);
  collapsedVHigh = wrapper.isSideCollapsed(wrSurface::kVHigh);
  anyCollapsed = collapsedULow || collapsedUHigh || collapsedVLow || collapsedVHigh;
  simpleSurface = geSurface.type() == kNurbSurface || geSurface.type() == kPlane;
}

// A seam exists only in a closed direction, and both of its lines count, since they are the same
// curve in space.
bool wrSeamInfo::onUSeam(const OdGePoint2d& p, double tol) const {
  return closedU && (std::fabs(p.x - uLow) <= tol || std::fabs(p.x - uHigh) <= tol);
}

bool wrSeamInfo::onVSeam(const OdGePoint2d& p, double tol) const {
  return closedV && (std::fabs(p.y - vLow) <= tol || std::fabs(p.y - vHigh) <= tol);
}

bool wrSeamInfo::onSeam(const OdGePoint2d& p, double tol) const {
  if (closedU)
    return onUSeam(p, tol);
  return onVSeam(p, tol);
}

// Gives 1 on a seam, 2 on a collapsed side, 3 on both and 4 on neither. On a full sphere u = π/2
// gives 3 at v = π but 2 at v = 0. The tolerance passed in applies to the seam; collapsed sides
// use the fixed 1e-10.
int wrSeamInfo::classify(const OdGePoint2d& p, double tol) const {
  constexpr double kSide = 1e-10;
  const bool collapsed = (collapsedULow && std::fabs(p.x - uLow) <= kSide) ||
                         (collapsedUHigh && std::fabs(p.x - uHigh) <= kSide) ||
                         (collapsedVLow && std::fabs(p.y - vLow) <= kSide) ||
                         (collapsedVHigh && std::fabs(p.y - vHigh) <= kSide);
  const bool seam = onSeam(p, tol);
  if (seam)
    return collapsed ? 3 : 1;
  return collapsed ? 2 : 4;
}

// wrMeshVertices

OdInt32 wrMeshVertices::add(const OdGePoint3d& point) {
  // Equal points are not merged; each call makes a new vertex, and the index is its position.
  append(point);
  return OdInt32(length()) - 1;
}

void wrMeshVertices::addPoints(const OdArray<OdGePoint3d>& points, OdArray<OdInt32>& indices) {
  // New indices follow those already present, in the order of the points.
  indices.setCapacity(indices.length() + points.length());
  for (const OdGePoint3d& point : points)
    indices.append(add(point));
}

// wrCurvePeriod

bool wrIsEllipticalArc(const OdGeCurve3d& curve) {
  return curve.type() == kEllipArc3d || curve.type() == kCircArc3d;
}

// Returns whether the curve is closed. The period may be null, and for an open curve that is
// neither NURBS nor an arc it is left untouched, so callers should set it beforehand.
bool wrCurvePeriod(const OdGeCurve3d& curve, double* period) {
  const OdGeTol tol(1e-4, 1e-4);
  double length = 0.0;
  bool closed = false;
  if (wrIsEllipticalArc(curve)) {
    // Arcs count as closed with a period of 2π even when they cover only part of the turn, because
    // their parameter is an angle.
    length = kTwoPi;
    closed = true;
  } else if (curve.type() == kNurbCurve3d) {
    // Over the full parameter range, on a copy so that the caller's curve is left alone.
    OdGeNurbCurve3d full(static_cast<const OdGeNurbCurve3d&>(curve));
    const double start = full.startParam();
    const double end = full.endParam();
    full.setInterval(OdGeInterval(start, end, 1e-12));
    closed = full.isClosed(tol);
    length = end - start;
  } else {
    closed = curve.isClosed(tol);
    if (closed) {
      OdGeInterval interval;
      curve.getInterval(interval);
      length = interval.length();
    }
  }
  // An open NURBS curve still reports its parameter length: over 0 to 5 the period is 5 while the
  // result is false.
  if (period && (closed || curve.type() == kNurbCurve3d || wrIsEllipticalArc(curve)))
    *period = length;
  return closed;
}

// The template members are defined in this source file, so other units can link only to the kinds
// instantiated here. A further kind needs its own line as well as overloads of radiusOf and
// heightPerU.
template class wrRevolvedSurface<OdGeCylinder>;
template class wrRevolvedSurface<OdGeEllipCylinder>;
template class wrRevolvedSurface<OdGeCone>;
template class wrRevolvedSurface<OdGeEllipCone>;
template class wrConicSurface<OdGeCone>;
template class wrConicSurface<OdGeEllipCone>;
