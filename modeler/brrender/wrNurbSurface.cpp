/*
 * Derives a face's meshing grid, isolines and pole boundaries from the knots, poles and closedness
 * of a NURBS surface. Knots closer together than the average span are thinned first, and both the
 * step sizes and the grid lines start from that thinning, so the two agree. Grid lines are clipped
 * to the face's loops as hatch strokes, sorted, stored as rows, and their ends recorded with the
 * boundary segments they meet. Average spans and collapsed sides are computed on first request and
 * then kept, so they don't follow later changes to the surface.
 */
#include "modeler/brrender/wrSurface.h"

#include "modeler/brrender/wrFaceLoops.h"
#include "modeler/brrender/wrMesh.h"
#include "modeler/brrender/wrRenderParams.h"

#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>

namespace {

bool near(double a, double b, double tol) {
  return std::fabs(a - b) <= tol;
}

void envelope(const OdGeSurface& surface, OdGeInterval& u, OdGeInterval& v) {
  surface.getEnvelope(u, v);
  u.setTolerance(1e-12);
  v.setTolerance(1e-12);
}

} // namespace

// Fills out with the distinct knots in ascending order, drops those closer than threshold, and
// returns the smallest gap it accepted. End knots win over inner ones: with threshold 0.5, the
// knots 0, 0.1, 1, 1.9, 2 become 0, 1, 2. With fewer than two knots there is no gap and the result
// is wrInfinity.
double wrThinKnots(const OdGeKnotVector& knots, OdGeDoubleArray& out, double threshold) {
  knots.getDistinctKnots(out);
  std::sort(out.begin(), out.end());
  double r = wrInfinity;
  OdUInt32 i = 0;
  while (out.length() > 1 && i < out.length() - 1) {
    const double g = out[i + 1] - out[i];
    // Restarts the minimum while still at the first knot, so a short gap removed there is
    // forgotten once a wider one is measured.
    if (i == 0)
      r = g;
    if (g < threshold) {
      if (i == 0)
        out.removeAt(1);
      else if (i + 1 == out.length() - 1)
        out.removeAt(i);
      else
        out.removeAt(i + 1);
      // The index stays put so that the widened gap from the same knot is tested next. After the
      // last-knot case it already equals the new last index, which ends the loop.
      continue;
    }
    ++i;
    r = std::min(r, g);
  }
  return r;
}

// A closed direction gets a jump of three quarters of its parameter range, for example 3 for a
// range of 0 to 4; an open one keeps the member's initial value. The surface must not be null.
wrNurbSurface::wrNurbSurface(OdGeNurbSurface* surface) : wrGeSurfaceImpl(surface) {
  const bool cu = surface->isClosedInU();
  const bool cv = surface->isClosedInV();
  if (!cu && !cv)
    return;
  OdGeInterval u;
  OdGeInterval v;
  envelope(*surface, u, v);
  if (cu)
    m_uJump = 0.75 * u.length();
  if (cv)
    m_vJump = 0.75 * v.length();
}

// True when at least one of the sides in bits is collapsed to a pole. A negative m_collapsedSides
// means not yet computed.
bool wrNurbSurface::isSideCollapsed(OdUInt32 bits) {
  if (m_collapsedSides < 0) {
    const OdInt32 pu = m_geSurface->propertiesInU();
    const OdInt32 pv = m_geSurface->propertiesInV();
    OdInt32 sides = 0;
    const OdInt32 minPole = OdGeNurbSurface::kPoleAtMin | OdGeNurbSurface::kPoleAtBoth;
    const OdInt32 maxPole = OdGeNurbSurface::kPoleAtMax | OdGeNurbSurface::kPoleAtBoth;
    if (!(pu & OdGeNurbSurface::kNoPoles)) {
      if (pu & minPole)
        sides |= kULow;
      if (pu & maxPole)
        sides |= kUHigh;
    }
    if (!(pv & OdGeNurbSurface::kNoPoles)) {
      if (pv & minPole)
        sides |= kVLow;
      if (pv & maxPole)
        sides |= kVHigh;
    }
    m_collapsedSides = sides;
  }
  return (OdUInt32(m_collapsedSides) & bits) != 0;
}

// With surfaceIsolines an open surface needs one line more than its count, since its two ends are
// separate lines: 4 gives 5, but 4 when closed. Otherwise two control points, a straight
// direction, give no isolines. Null options count as 0.
OdInt32 wrNurbSurface::isolineCountU(const wrIsolineOptions* options) const {
  const OdInt32 n = options ? options->uCount : 0;
  if (options && options->surfaceIsolines)
    return surface().isClosedInU() ? n : n + 1;
  return m_geSurface->numControlPointsInU() == 2 ? 0 : n;
}

OdInt32 wrNurbSurface::isolineCountV(const wrIsolineOptions* options) const {
  const OdInt32 m = options ? options->vCount : 0;
  if (options && options->surfaceIsolines)
    return surface().isClosedInV() ? m : m + 1;
  return m_geSurface->numControlPointsInV() == 2 ? 0 : m;
}

// The tolerance matters to the generic inversion alone; the closest-point search ignores it.
void wrNurbSurface::paramOfTol(OdGePoint2d& uv, const OdGePoint3d& point, const OdGeTol& tol) {
  if (genericInversion())
    uv = surface().paramOf(point, tol);
  else
    uv = m_geSurface->closestParamTo(point);
}

double wrNurbSurface::knotSpan(bool inU) {
  if (near(m_uKnotSpan, kSpanUnset, 1e-10) || near(m_vKnotSpan, kSpanUnset, 1e-10)) {
    const auto span = [](const OdGeKnotVector& knots) {
      OdGeDoubleArray distinct;
      knots.getDistinctKnots(distinct);
      if (distinct.isEmpty())
        return 0.0;
      std::sort(distinct.begin(), distinct.end());
      // Divides by the number of knots, not of gaps, so the result stays below an even spacing: 0,
      // 1, 2, 3 gives 0.75, and thinning with it keeps all four.
      return (distinct.last() - distinct[0]) / double(distinct.length());
    };
    OdGeKnotVector u(1e-9);
    OdGeKnotVector v(1e-9);
    m_geSurface->getUKnots(u);
    m_geSurface->getVKnots(v);
    u.setTolerance(1e-9);
    v.setTolerance(1e-9);
    m_uKnotSpan = span(u);
    m_vKnotSpan = span(v);
  }
  return inU ? m_uKnotSpan : m_vKnotSpan;
}

OdInt16 wrNurbSurface::extraLines() const {
  return m_pRenderParams ? m_pRenderParams->shortParam : wrRenderParams().shortParam;
}

// Each step is the smallest thinned knot gap split by the extra lines: a gap of 1 with 3 extra
// lines gives 0.25.
void wrNurbSurface::computeSteps(double& uStep, double& vStep) {
  // A negative count of extra lines counts as none, as in gridStrokes.
  const double k = double(std::max<OdInt32>(extraLines(), 0)) + 1.0;
  OdGeKnotVector knots(1e-9);
  OdGeDoubleArray thinned;
  m_geSurface->getUKnots(knots);
  knots.setTolerance(1e-9);
  uStep = wrThinKnots(knots, thinned, knotSpan(true)) / k;
  thinned.clear();
  m_geSurface->getVKnots(knots);
  knots.setTolerance(1e-9);
  vStep = wrThinKnots(knots, thinned, knotSpan(false)) / k;
}

// Draws the curve at constant u (inU) or constant v; from and to are parameters of the other
// direction.
void wrNurbSurface::drawIso(bool inU, double at, double from, double to, OdGiCommonDraw* draw) {
  OdGeKnotVector knots(1e-9);
  if (inU)
    m_geSurface->getUKnots(knots);
  else
    m_geSurface->getVKnots(knots);
  if (knots.isEmpty())
    return;
  const double first = knots.startParam();
  const double last = knots.endParam();
  // Rounding may put the parameter just outside the knots, so up to 1e-10 is snapped to the end;
  // anything farther draws nothing.
  if (at > last || at < first) {
    if (near(at, last, 1e-10))
      at = last;
    else if (near(at, first, 1e-10))
      at = first;
    else
      return;
  }
  OdGeNurbCurve3d curve;
  if (inU)
    m_geSurface->isoCurveAtU(at, curve);
  else
    m_geSurface->isoCurveAtV(at, curve);
  if (curve.numControlPoints() == 0)
    return;
  const double d = draw->deviation(1, curve.controlPointAt(0));
  OdGeMatrix3d toWorld;
  draw->geometry().getModelToWorldTransform(toWorld);
  double s = toWorld.scale();
  // The deviation is divided by this scale to get a model-space tolerance, so zero, NaN or
  // infinity is replaced by 1.
  if (!(s > 0.0) || !std::isfinite(s))
    s = 1.0;
  OdGePoint3dArray points;
  curve.appendSamplePoints(from, to, d / s, points);
  if (points.length() > 0)
    draw->geometry().polyline(OdInt32(points.length()), points.asArrayPtr(), nullptr, -1);
}

void wrNurbSurface::drawIsoU(double u, double vFrom, double vTo, OdGiCommonDraw* draw) {
  drawIso(true, u, vFrom, vTo, draw);
}

void wrNurbSurface::drawIsoV(double v, double uFrom, double uTo, OdGiCommonDraw* draw) {
  drawIso(false, v, uFrom, uTo, draw);
}

// At a pole one point stands for a whole side of the parameter rectangle, so both corners of that
// side are appended to keep the loop continuous in uv.
void wrNurbSurface::appendPoleSegment(const OdGePoint3d& point, OdGePoint2dArray* loop,
                                      const wrIsolineOptions*) {
  if (!loop)
    return;
  OdGeInterval uRange;
  OdGeInterval vRange;
  envelope(*m_geSurface, uRange, vRange);
  const double uMin = uRange.lowerBound();
  const double uMax = uRange.upperBound();
  const double vMin = vRange.lowerBound();
  const double vMax = vRange.upperBound();
  OdGePoint2d uv;
  paramOf(uv, point);
  if (uv.x == -wrInfinity)
    return;
  const bool nr = !m_reversed;
  if (isSideCollapsed(kUHigh) || isSideCollapsed(kULow)) {
    const bool atMax = near(uv.x, uMax, 1e-10);
    const bool atMin = near(uv.x, uMin, 1e-10);
    if (atMax || atMin) {
      const double c = atMax ? uMax : uMin;
      // Corners run clockwise round the rectangle, or counter-clockwise when m_reversed is set. On
      // a unit square, the uMax side gives (1,1) then (1,0) when not reversed.
      if ((nr && atMax) || (!nr && atMin)) {
        loop->append(OdGePoint2d(c, vMax));
        loop->append(OdGePoint2d(c, vMin));
      } else {
        loop->append(OdGePoint2d(c, vMin));
        loop->append(OdGePoint2d(c, vMax));
      }
    }
  }
  if (isSideCollapsed(kVHigh) || isSideCollapsed(kVLow)) {
    const bool atMax = near(uv.y, vMax, 1e-10);
    const bool atMin = near(uv.y, vMin, 1e-10);
    if (atMax || atMin) {
      const double c = atMax ? vMax : vMin;
      if ((nr && atMin) || (!nr && atMax)) {
        loop->append(OdGePoint2d(uMax, c));
        loop->append(OdGePoint2d(uMin, c));
      } else {
        loop->append(OdGePoint2d(uMin, c));
        loop->append(OdGePoint2d(uMax, c));
      }
    }
  }
}

// Pass 0 builds the lines of constant u, pass 1 those of constant v.
void wrNurbSurface::gridStrokes(wrFaceLoops& loops, wrStrokeRows& uRows, wrStrokeRows& vRows,
                                wrStrokeEnds& ends) {
  const wrExtents2d& e = loops.extents();
  const OdInt32 extra = std::max<OdInt32>(extraLines(), 0);
  OdGeLineSeg2dArray segments;
  OdGeIntArray segmentLoops;
  OdGeIntArray loopFlags;
  wrLoopSegments(loops, segments, segmentLoops, loopFlags);
  const OdGeTol tol(1e-10, 1e-10);
  for (int k = 0; k < 2; ++k) {
    OdGeKnotVector knots(1e-9);
    if (k == 0)
      m_geSurface->getUKnots(knots);
    else
      m_geSurface->getVKnots(knots);
    knots.setTolerance(1e-9);
    OdGeDoubleArray thinned;
    wrThinKnots(knots, thinned, knotSpan(k == 0));
    if (thinned.isEmpty())
      throw OdError_InvalidIndex();
    // Counted in double before anything is allocated; the negated comparison also rejects NaN.
    if (!(double(thinned.length()) * double(extra + 1) <= wrGridLineLimit))
      throw OdError(eOutOfRange);
    OdGeDoubleArray positions(thinned.length() * OdUInt32(extra + 1), -100);
    for (OdUInt32 i = 0; i < thinned.length(); ++i) {
      positions.append(thinned[i]);
      if (i + 1 == thinned.length())
        break;
      const double spacing = (thinned[i + 1] - thinned[i]) / double(extra + 1);
      for (OdInt32 j = 1; j <= extra; ++j)
        positions.append(thinned[i] + j * spacing);
    }
    const double low = k == 0 ? e.minU : e.minV;
    const double high = k == 0 ? e.maxU : e.maxV;
    // Lines within 1e-4 of the extents are dropped, as they would nearly coincide with the
    // boundary. For extents 0 to 1, knots 0, 0.5, 1 and one extra line, 0.25, 0.5 and 0.75 remain.
    while (!positions.isEmpty() && positions[0] - low <= 1e-4)
      positions.removeAt(0);
    while (!positions.isEmpty() && positions.last() >= high - 1e-4)
      positions.removeAt(positions.length() - 1);
    if (positions.isEmpty())
      continue;
    OdGeNonEqualStepHatchStrokes generator(positions[0], positions);
    OdGeLineSeg2dArray strokes;
    OdGeHatchStrokePairArray pairs;
    odgeComputeHatchStrokes(segments, segmentLoops, loopFlags, generator, 0, false, strokes, tol,
                            &pairs, nullptr, k);
    // Sorting must come before addStrokes, which groups neighbouring strokes into rows, and must
    // carry the pairs along, because collect matches them to strokes by row order.
    wrOrderStrokes(strokes, pairs, k);
    wrStrokeRows& rows = k == 0 ? uRows : vRows;
    rows.addStrokes(strokes, k);
    ends.collect(loops, rows, pairs);
  }
}

// The base class works on the approximation, which must not be null because its constructor reads
// the closedness from it.
wrUnkSurface::wrUnkSurface(OdGeSurface* ownSurface, OdGeNurbSurface* approximation)
    : wrNurbSurface(approximation), m_ownSurface(ownSurface) {}
