// Edges mapped into the parameter plane of a face for the isoline renderer: each edge sampled
// once in 3D into the edge cache, its samples turned into parameters on the face, and the jumps
// across seams refined.

#include "modeler/brrender/wrEdgeCache.h"
#include "modeler/brrender/wrSurface.h"

#include "geometry/curves/OdGeCurve2d.h"
#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/entities/OdGeEntityKind.h"
#include "geometry/surfaces/OdGeSurface.h"
#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "geometry/values/OdGeTol.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

// Guard for the loops below that add or subtract a length until a bound is passed. With a step of
// zero, NaN or infinity such a loop would not end properly.
bool finiteStep(double step) {
  return std::isfinite(step) && step > 0.0;
}

// A failed inversion shows as -wrInfinity in x, so testing x alone is enough.
bool failed(const OdGePoint2d& uv) {
  return uv.x == -wrInfinity;
}

// The surface holds its cache as a plain pointer that may be null. The mapping routines that need
// samples go through here, so a null cache throws instead of being dereferenced.
wrEdgeCache& cacheOf(wrEdgeCache* cache) {
  if (!cache)
    throw OdError(eNullObjectPointer);
  return *cache;
}

// The curve's own samples from t0 to t1 appended to the cache arrays.
void appendCurveSamples(const OdGeCurve3d& curve, double t0, double t1, double approxTol,
                        OdArray<OdGePoint3d>& points, OdArray<double>& params) {
  OdGePoint3dArray samples;
  OdGeDoubleArray at;
  curve.appendSamplePoints(t0, t1, approxTol, samples, &at);
  // Points and parameters are paired by index everywhere, so a surplus in one array is dropped.
  const OdUInt32 n = std::min(samples.length(), at.length());
  for (OdUInt32 i = 0; i < n; ++i) {
    points.append(samples[i]);
    params.append(at[i]);
  }
}

// Six samples, evenly spaced from t0 to t1, in place of too few.
void refillUniformly(const OdGeCurve3d& curve, double t0, double t1, bool halfStepSlack,
                     OdArray<OdGePoint3d>& points, OdArray<double>& params) {
  // Whatever the curve gave before is thrown away, so even and uneven samples do not mix.
  points.clear();
  params.clear();
  points.setCapacity(6);
  params.setCapacity(6);
  // Five intervals make six points: from 0 to 10, h is 2 and the samples are 0, 2, 4, 6, 8 and
  // finally 10. When t0 equals t1 the loop adds nothing and the sample at t1 stands alone.
  const double h = (t1 - t0) / 5.0;
  // g is a running sum, so rounding could leave it just short of t1 and give two nearly equal last
  // samples. Stopping half a step early prevents that.
  const double stop = halfStepSlack ? t1 - h / 2.0 : t1;
  double g = t0;
  for (int j = 0; j < 5 && g < stop; ++j, g += h) {
    points.append(curve.evalPoint(g));
    params.append(g);
  }
  points.append(curve.evalPoint(t1));
  params.append(t1);
}

// The curve's own samples into an empty cache entry, or six even ones when it gives fewer.
void sampleAtLeastSix(const OdGeCurve3d& curve, double t0, double t1, double approxTol,
                      bool halfStepSlack, OdArray<OdGePoint3d>& points, OdArray<double>& params) {
  // A filled entry means that an earlier call has sampled this edge. Sampling again would give the
  // next face different points along it.
  if (!points.isEmpty())
    return;
  appendCurveSamples(curve, t0, t1, approxTol, points, params);
  if (points.length() < 6 || params.length() != points.length())
    refillUniformly(curve, t0, t1, halfStepSlack, points, params);
}

// Wraps a coordinate into a closed direction's interval by whole lengths.
void wrapInto(double& x, const OdGeInterval& range) {
  // Values on either bound stay as they are, so a point on the seam keeps its side. With the
  // interval 0 to 10, -1 becomes 9 and 12 becomes 2.
  const double length = range.length();
  if (!finiteStep(length) || !std::isfinite(x))
    return;
  while (x < range.lowerBound())
    x += length;
  while (x > range.upperBound())
    x -= length;
}

// The start, the parameters of the inner samples and the end, leaving out failed inversions; the
// start alone for a single sample.
void appendSampleParams(wrSurface& surface, const OdGePoint2d& start, const OdGePoint2d& end,
                        const OdArray<OdGePoint3d>& points, OdGePoint2dArray& out) {
  // The first and last samples are not inverted: their parameters come in as start and end, which
  // the caller has worked out already.
  const OdUInt32 n = points.length();
  if (n == 0)
    return;
  out.setCapacity(out.length() + n);
  if (!failed(start))
    out.append(start);
  if (n == 1)
    return;
  for (OdUInt32 i = 1; i + 1 < n; ++i) {
    OdGePoint2d uv;
    surface.paramOf(uv, points[i]);
    // Leaving a sample out makes the result shorter than the sample arrays; refineSeams compares
    // the lengths and then does nothing.
    if (!failed(uv))
      out.append(uv);
  }
  if (!failed(end))
    out.append(end);
}

} // namespace

// Both parameters move together, so their difference is kept. The upper bound is enforced last and
// wins: in an interval from 0 to 6.28, the pair -1 and 1 is first raised to 5.28 and 7.28, then
// lowered again to -1 and 1.
void wrWrapArcParams(double& t0, double& t1, const OdGeCurve3d& curve) {
  if (!wrIsEllipticalArc(curve) || !std::isfinite(t0) || !std::isfinite(t1))
    return;
  OdGeInterval range;
  curve.getInterval(range);
  const double low = range.lowerBound();
  const double high = range.upperBound();
  if (!std::isfinite(low) || !std::isfinite(high))
    return;
  while (low > t0) {
    t0 += kTwoPi;
    t1 += kTwoPi;
  }
  while (low > t1) {
    t0 += kTwoPi;
    t1 += kTwoPi;
  }
  while (high < t0) {
    t0 -= kTwoPi;
    t1 -= kTwoPi;
  }
  while (high < t1) {
    t0 -= kTwoPi;
    t1 -= kTwoPi;
  }
}

// First finds the curve parameters of the two ends and their points on the face, then fills the
// result. With a pcurve the cached parameters are evaluated on it; without one the 3D samples are
// inverted on the surface by a routine chosen by curve type. A null out still fills the cache for
// later faces.
void wrSurface::mapEdge(const OdGePoint3d& p0, const OdGePoint3d& p1, bool sameSense,
                        bool loopSense, const OdGeCurve3d& curve, const OdGeCurve2d* pcurve,
                        OdGePoint2dArray* out) {
  // A period of 0 stands for a curve without one; canStep is then false and no loop below steps by
  // it.
  double period = 0.0;
  if (!wrCurvePeriod(curve, &period))
    period = 0.0;
  const bool canStep = finiteStep(period);
  const OdGeTol tol(1e-8);
  double t0 = 0.0;
  double t1 = 0.0;
  OdGePoint2d start;
  OdGePoint2d end;
  // Equal end points mean a closed edge. Inverting the point twice would give an empty range, so
  // t1 is set one whole period after t0; without a period the two stay equal.
  if (p0.isEqualTo(p1, tol)) {
    t0 = curve.paramOf(p0, tol);
    t1 = t0 + period;
    if (canStep && std::isfinite(t0)) {
      OdGeInterval range;
      curve.getInterval(range);
      if (range.isBoundedBelow()) {
        while (range.lowerBound() > t0) {
          t0 += period;
          t1 += period;
        }
      }
      // Done after the lower bound, so t1 ends within the upper bound even if t0 then falls below
      // the lower one.
      if (range.isBoundedAbove()) {
        while (range.upperBound() < t1) {
          t0 -= period;
          t1 -= period;
        }
      }
    }
    if (pcurve) {
      // The pcurve may cover another period of the same parameter than the 3D curve, so the pair
      // is moved into its interval before it is evaluated.
      wrShiftIntoRange(*pcurve, period, t0, t1);
      start = pcurve->evalPoint(t0);
    } else {
      paramOf(start, p0);
    }
    end = start;
  } else {
    // a and b are the ends in the curve's own direction, so that t0 to t1 runs upwards along the
    // curve whichever way the edge is oriented.
    const OdGePoint3d& a = sameSense ? p0 : p1;
    const OdGePoint3d& b = sameSense ? p1 : p0;
    t0 = curve.paramOf(a, tol);
    t1 = curve.paramOf(b, tol);
    // The edge runs over the point where the parameter starts again. With a period of 6.28, t0 = 5
    // and t1 = 1 become 5 and 7.28, the part of the curve that the edge covers.
    if (t1 < t0 && canStep && std::isfinite(t0) && std::isfinite(t1)) {
      while (t1 < t0)
        t1 += period;
    }
    wrWrapArcParams(t0, t1, curve);
    if (pcurve) {
      wrShiftIntoRange(*pcurve, period, t0, t1);
      start = pcurve->evalPoint(t0);
      end = pcurve->evalPoint(t1);
    } else {
      paramOf(start, a);
      paramOf(end, b);
    }
  }
  // The samples run in curve direction. The loop does too when both senses agree, also when both
  // are false, as two reversals cancel out.
  const bool forward = loopSense == sameSense;

  if (pcurve) {
    // The caller must have selected the edge's entry with addEdge before, since the samples are
    // read from and written to the current one.
    wrEdgeCache& cache = cacheOf(m_pEdgeCache);
    OdArray<OdGePoint3d>& points = cache.currentPoints();
    OdArray<double>& params = cache.currentParams();
    sampleAtLeastSix(curve, t0, t1, m_approxTol, false, points, params);
    if (!out)
      return;
    out->setCapacity(out->length() + points.length());
    double first = params[0];
    double last = params.last();
    wrShiftIntoRange(*pcurve, period, first, last);
    // The shift found for the range goes to all parameters. It is added on the fly, because the
    // cached values are shared with other faces and must stay unshifted.
    const double shift = first - params[0];
    for (double p : params)
      out->append(pcurve->evalPoint(p + shift));
    OdGeInterval u;
    OdGeInterval v;
    u = OdGeInterval(1e-12);
    v = OdGeInterval(1e-12);
    surface().getEnvelope(u, v);
    const bool closedU = surface().isClosedInU();
    const bool closedV = surface().isClosedInV();
    // This loop and the reversal at the end run over the whole array, including points that were
    // in it before the call.
    for (OdGePoint2d& p : *out) {
      if (closedU)
        wrapInto(p.x, u);
      if (closedV)
        wrapInto(p.y, v);
    }
  } else {
    // The arc test goes before type(), so a curve it accepts is mapped as an arc whatever type it
    // reports.
    switch (wrIsEllipticalArc(curve) ? kEllipArc3d : curve.type()) {
    case kEllipArc3d:
      mapEllipticalArc(t0, t1, start, end, curve, out);
      break;
    case kLineSeg3d:
      mapLineSegment(t0, t1, start, end, curve, out);
      break;
    case kNurbCurve3d:
    case kCompositeCrv3d:
    case kExternalCurve3d:
      if (t0 <= t1) {
        mapSampledCurve(t0, t1, start, end, curve, out);
      } else {
        // Sampled upwards from t1: the polyline runs from the end point to the start point.
        mapSampledCurve(t1, t0, end, start, curve, out);
        // The test is the opposite of the one at the end of the method, because this polyline
        // starts at the end point. The early return keeps that second reversal from undoing this
        // one.
        if (out && forward)
          std::reverse(out->begin(), out->end());
        return;
      }
      break;
    // Other curve types leave out as it was.
    default:
      return;
    }
  }
  if (out && !forward)
    std::reverse(out->begin(), out->end());
}

// Takes the curve's samples without a minimum count. Cached samples must run from t0 to t1, since
// start and end are put at the first and last of them.
void wrSurface::mapSampledCurve(double t0, double t1, const OdGePoint2d& start,
                                const OdGePoint2d& end, const OdGeCurve3d& curve,
                                OdGePoint2dArray* out) {
  wrEdgeCache& cache = cacheOf(m_pEdgeCache);
  OdArray<OdGePoint3d>& points = cache.currentPoints();
  OdArray<double>& params = cache.currentParams();
  if (points.isEmpty())
    appendCurveSamples(curve, t0, t1, 0.0, points, params);
  if (!out)
    return;
  appendSampleParams(*this, start, end, points, *out);
  refineSeams(*out, points, params, curve);
}

// Two samples describe a straight edge in 3D; refineSeams adds more where its image on the face
// jumps. A failed end is appended too, which keeps the arrays paired, and refineSeams passes over
// it.
void wrSurface::mapLineSegment(double t0, double t1, const OdGePoint2d& start,
                               const OdGePoint2d& end, const OdGeCurve3d& curve,
                               OdGePoint2dArray* out) {
  wrEdgeCache& cache = cacheOf(m_pEdgeCache);
  OdArray<OdGePoint3d>& points = cache.currentPoints();
  OdArray<double>& params = cache.currentParams();
  if (points.isEmpty()) {
    points.append(curve.evalPoint(t0));
    points.append(curve.evalPoint(t1));
    params.append(t0);
    params.append(t1);
  }
  if (!out)
    return;
  out->append(start);
  out->append(end);
  refineSeams(*out, points, params, curve);
}

void wrSurface::mapEllipticalArc(double t0, double t1, const OdGePoint2d& start,
                                 const OdGePoint2d& end, const OdGeCurve3d& curve,
                                 OdGePoint2dArray* out) {
  wrEdgeCache& cache = cacheOf(m_pEdgeCache);
  OdArray<OdGePoint3d>& points = cache.currentPoints();
  OdArray<double>& params = cache.currentParams();
  sampleAtLeastSix(curve, t0, t1, m_approxTol, true, points, params);
  if (!out)
    return;
  appendSampleParams(*this, start, end, points, *out);
  refineSeams(*out, points, params, curve);
}

// Bisects the 3D curve between neighbours whose parameters jump by more than the seam threshold.
// New samples also go into the cache arrays, so later faces get them as well. A threshold of
// wrInfinity switches a direction off.
void wrSurface::refineSeams(OdGePoint2dArray& out, OdArray<OdGePoint3d>& points,
                            OdArray<double>& params, const OdGeCurve3d& curve) {
  const double jump[2] = {jumpU(), jumpV()};
  const bool active[2] = {jump[0] != wrInfinity, jump[1] != wrInfinity};
  if (!active[0] && !active[1])
    return;
  if (out.isEmpty() || points.isEmpty() || params.isEmpty())
    return;
  // Left-out failed inversions put the arrays out of step: nothing to pair then.
  if (out.length() != points.length() || points.length() != params.length())
    return;
  OdGeInterval range[2] = {OdGeInterval(1e-12), OdGeInterval(1e-12)};
  surface().getEnvelope(range[0], range[1]);
  // A difference of nearly the whole interval means that the two points lie at its opposite ends,
  // where bisection gains nothing. With an interval from 0 to 10 the limit is 9.9999, so 0.00001
  // and 9.99999 are set to 0 and 10.
  const double span[2] = {0.99999 * range[0].length(), 0.99999 * range[1].length()};
  OdGePoint3d low(1e20, 1e20, 1e20);
  OdGePoint3d high(-1e20, -1e20, -1e20);
  for (const OdGePoint3d& p : points) {
    low.set(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    high.set(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
  }
  // Tied to the diagonal of the samples' box, so that bisection stops at the same relative
  // fineness for small and large edges: 0.002 for a diagonal of 200.
  const double eps = 1e-5 * low.distanceTo(high);
  const OdGeTol tol(eps, eps);
  bool grown = false;
  for (OdUInt32 i = 0; i + 1 < out.length();) {
    if (failed(out[i]) || failed(out[i + 1])) {
      ++i;
      continue;
    }
    bool inserted = false;
    for (int x = 0; x < 2 && !inserted; ++x) {
      // These references point into out and must not be used after insertAt, which may move its
      // elements; the break below sees to that.
      OdGePoint2d& a = out[i];
      OdGePoint2d& b = out[i + 1];
      double& ax = x == 0 ? a.x : a.y;
      double& bx = x == 0 ? b.x : b.y;
      if (!active[x] || !(std::fabs(ax - bx) > jump[x]))
        continue;
      const double m = (params[i] + params[i + 1]) / 2.0;
      // Bisection also ends when the midpoint equals one of its ends, as happens once the two
      // parameters are neighbouring doubles.
      if (std::fabs(ax - bx) <= span[x] && !points[i + 1].isEqualTo(points[i], tol) &&
          m != params[i] && m != params[i + 1]) {
        const OdGePoint3d q3 = curve.evalPoint(m);
        OdGePoint2d q;
        paramOfTol(q, q3, tol);
        // If the midpoint cannot be inverted, the pair keeps its jump and the walk moves on.
        if (!failed(q)) {
          // Room is doubled once, before the first insertion, and trimmed again after the walk.
          if (!grown) {
            out.setCapacity(out.length() * 2);
            points.setCapacity(points.length() * 2);
            params.setCapacity(params.length() * 2);
            grown = true;
          }
          out.insertAt(i + 1, q);
          points.insertAt(i + 1, q3);
          params.insertAt(i + 1, m);
          inserted = true; // the pair (a, q) comes next
        }
        break;
      }
      // Along the seam or a collapsed side: stretched over the whole interval.
      if (bx <= ax) {
        bx = range[x].lowerBound();
        ax = range[x].upperBound();
      } else {
        ax = range[x].lowerBound();
        bx = range[x].upperBound();
      }
    }
    if (!inserted)
      ++i;
  }
  if (grown) {
    out.setCapacity(out.length());
    points.setCapacity(points.length());
    params.setCapacity(params.length());
  }
}
