/*
 * Samples the edges of a brep once in 3D and finds the parameters of those samples on the faces
 * that use them. build walks faces, loops and edges; for a new edge, sampleCurve puts points into
 * the shared vertex list, shareEndSamples joins the corner vertices, and Sampler::run then treats
 * one face use after another. An entry's vertex indices, curve parameters and the uv array of its
 * uses run in parallel, so a sample added for one face has to be added for the others too. Loops
 * that have no edges are recorded apart, as a single vertex with its parameters.
 */
#include "modeler/brrender/wrEdgeTable.h"

#include "modeler/brrender/wrEdgeCache.h"
#include "modeler/brrender/wrFaceTable.h"
#include "modeler/brrender/wrRenderParams.h"
#include "modeler/brrender/wrSurface.h"

#include "modeler/br/OdBrBrep.h"
#include "modeler/br/OdBrEnums.h"

#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/entities/OdGeEntityKind.h"
#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double kTwoPi = 6.28318530717958647692;
// Marks a sample not yet inverted on the face. It must differ from the mark of a failed inversion,
// -wrInfinity in x, since run inverts unset samples but removes failed ones.
const OdGePoint2d kUnsetUv(wrInfinity, wrInfinity);

bool isUnset(const OdGePoint2d& uv) {
  return uv.x == wrInfinity && uv.y == wrInfinity;
}
bool failed(const OdGePoint2d& uv) {
  return uv.x == -wrInfinity;
}
// Access by number, 0 for x and 1 for y, lets the seam and pole code be written once for both
// directions.
double coord(const OdGePoint2d& p, int c) {
  return c == 0 ? p.x : p.y;
}
double& coord(OdGePoint2d& p, int c) {
  return c == 0 ? p.x : p.y;
}

// The parameter rectangle of a surface; ±∞ on unbounded sides.
struct Bounds {
  double low[2];
  double high[2];
};
Bounds boundsOf(const OdGeSurface& surface) {
  OdGeInterval u(1e-12);
  OdGeInterval v(1e-12);
  surface.getEnvelope(u, v);
  Bounds b;
  // With an infinite bound, the nearness tests below are false for any finite value, so an open
  // side is not mistaken for a seam or a pole.
  b.low[0] = u.isBoundedBelow() ? u.lowerBound() : -wrInfinity;
  b.high[0] = u.isBoundedAbove() ? u.upperBound() : wrInfinity;
  b.low[1] = v.isBoundedBelow() ? v.lowerBound() : -wrInfinity;
  b.high[1] = v.isBoundedAbove() ? v.upperBound() : wrInfinity;
  return b;
}

// The collapsed sides of a surface, by coordinate: low[c], high[c].
struct Collapsed {
  bool low[2] = {false, false};
  bool high[2] = {false, false};
  // Lets run and refine skip the pole steps on surfaces that have no collapsed side.
  bool any = false;
};
Collapsed collapsedOf(wrSurface& surface) {
  Collapsed c;
  c.low[0] = surface.isSideCollapsed(wrSurface::kULow);
  c.high[0] = surface.isSideCollapsed(wrSurface::kUHigh);
  c.low[1] = surface.isSideCollapsed(wrSurface::kVLow);
  c.high[1] = surface.isSideCollapsed(wrSurface::kVHigh);
  c.any = c.low[0] || c.high[0] || c.low[1] || c.high[1];
  return c;
}

// A reduced grid step; one that is not positive and finite counts as no limit (0).
double usableStep(double step) {
  // run tests for 0 before it compares, so a step that cannot be used leaves the pair length in
  // that direction free.
  return std::isfinite(step) && step > 0.0 ? step : 0.0;
}

// Samples carry the 3D curve's parameter, while the pcurve may lie whole periods away. With an
// offset of 6.28, t = 7.28 is looked up at 1.0. The curve pointer is null for a use without a
// matching pcurve.
OdGePoint2d invert(wrSurface& surface, const wrEdgeUse& use, double t, const OdGePoint3d& point) {
  OdGePoint2d uv;
  surface.vertexParam(uv, use.paramCurve.get(), t - use.paramOffset, point);
  return uv;
}

} // namespace

// The sampling of one edge on the faces of its loops.
class wrEdgeTable::Sampler {
public:
  // One sampler serves one edge and is run once per use. It keeps references to the table, the
  // entry and the curve, which must all outlive it.
  Sampler(wrEdgeTable& table, wrEdgeEntry& entry, const OdGeCurve3d& curve, double t0)
      : m_table(table), m_entry(entry), m_curve(curve), m_t0(t0),
        m_ellipArc(wrIsEllipticalArc(curve)) {}

  // Computes the samples' parameters on the use's face, refining and splitting the samples of
  // all uses alike; false when the edge fails the build.
  bool run(OdUInt32 useIndex, double uStep, double vStep);

private:
  OdUInt32 count() const { return m_entry.params.length(); }
  wrEdgeUse& use() { return m_entry.uses[m_use]; }
  // Returned by value, so the point stays valid when addVertex makes the vertex list grow.
  OdGePoint3d vertexOf(OdUInt32 j) const {
    return (*m_table.m_vertices)[OdUInt32(m_entry.vertexIndices[j])];
  }
  OdInt32 addVertex(const OdGePoint3d& point) { return m_table.m_vertices->add(point); }
  void setup(OdUInt32 useIndex);
  bool invertSample(OdUInt32 j, OdUInt32& k);
  void removeSample(OdUInt32 j);
  void insertSample(OdUInt32 pos, OdInt32 index, double t, const OdGePoint2d& uv);
  void snapToCollapsed(OdGePoint2d& uv) const;
  bool onCollapsedSide(const OdGePoint2d& uv, int c) const;
  // A pair longer than the grid step; false when the build fails.
  bool refine(OdUInt32& i, bool tooLongU, bool tooLongV);
  void crossSeam(OdUInt32& i, int c);
  bool findSeamCrossing(int c, double ta, double tb, bool side, double& t, OdGePoint3d& point,
                        OdGePoint2d& uv);

  wrEdgeTable& m_table;
  wrEdgeEntry& m_entry;
  const OdGeCurve3d& m_curve;
  double m_t0;
  bool m_ellipArc; // crossings are brought past t0 by whole turns
  // From here on the fields belong to the use in hand; setup and run replace them for the next
  // one.
  OdUInt32 m_use = 0;
  wrSurface* m_surface = nullptr;
  Bounds m_bounds{};
  Collapsed m_collapsed;
  // Longest allowed difference between neighbours in each direction; 0 means no limit.
  double m_step[2] = {0.0, 0.0};
  // A difference above this is taken as a crossing of the seam; wrInfinity turns the test off.
  double m_jump[2] = {wrInfinity, wrInfinity};
};

void wrEdgeTable::Sampler::setup(OdUInt32 useIndex) {
  m_use = useIndex;
  m_surface = use().face->surface;
  m_bounds = boundsOf(m_surface->surface());
  m_collapsed = collapsedOf(*m_surface);
  m_jump[0] = m_surface->jumpU();
  m_jump[1] = m_surface->jumpV();
}

bool wrEdgeTable::Sampler::onCollapsedSide(const OdGePoint2d& uv, int c) const {
  const double value = coord(uv, c);
  return (m_collapsed.low[c] && std::fabs(value - m_bounds.low[c]) <= 1e-6) ||
         (m_collapsed.high[c] && std::fabs(value - m_bounds.high[c]) <= 1e-6);
}

// Moves a value within 1e-6 of a collapsed side exactly onto it, so that samples at the same pole
// do not differ by rounding.
void wrEdgeTable::Sampler::snapToCollapsed(OdGePoint2d& uv) const {
  for (int c = 0; c < 2; ++c) {
    double& value = coord(uv, c);
    if (m_collapsed.low[c] && std::fabs(value - m_bounds.low[c]) <= 1e-6)
      value = m_bounds.low[c];
    else if (m_collapsed.high[c] && std::fabs(value - m_bounds.high[c]) <= 1e-6)
      value = m_bounds.high[c];
  }
}

// Takes the sample out of every use, since later code finds a sample by one index in all arrays.
// The point itself stays in the vertex list, where other edges may refer to it.
void wrEdgeTable::Sampler::removeSample(OdUInt32 j) {
  m_entry.vertexIndices.removeAt(j);
  m_entry.params.removeAt(j);
  for (wrEdgeUse& u : m_entry.uses)
    u.uv.removeAt(j);
}

// The given uv belongs to the current surface. Uses on the same surface object take it as it is;
// for the others the point is inverted on their own surface.
void wrEdgeTable::Sampler::insertSample(OdUInt32 pos, OdInt32 index, double t,
                                        const OdGePoint2d& uv) {
  m_entry.vertexIndices.insertAt(pos, index);
  m_entry.params.insertAt(pos, t);
  const OdGeSurface* own = &m_surface->surface();
  const OdGePoint3d point = (*m_table.m_vertices)[OdUInt32(index)];
  for (wrEdgeUse& u : m_entry.uses) {
    wrSurface* surface = u.face->surface;
    u.uv.insertAt(pos, &surface->surface() == own ? uv : invert(*surface, u, t, point));
  }
}

// Inverts sample j and tells run how to go on. k counts the samples inserted, by which run moves
// its position. The result is true when the pair has to be looked at afresh, because the sample
// was removed or a new one follows it.
bool wrEdgeTable::Sampler::invertSample(OdUInt32 j, OdUInt32& k) {
  k = 0;
  OdGePoint2d& uv = use().uv[j];
  uv = invert(*m_surface, use(), m_entry.params[j], vertexOf(j));
  if (failed(uv)) {
    removeSample(j);
    return true;
  }
  if (!wrIsSeamCorner(m_surface->surface(), uv, 1e-9))
    return false;
  // A corner of a surface closed both ways: a neighbour sample off the corner on each side.
  const auto tryAt = [&](double t, OdGePoint3d& point, OdGePoint2d& found) {
    point = m_curve.evalPoint(t);
    found = invert(*m_surface, use(), t, point);
    return !failed(found);
  };
  OdGePoint3d point;
  OdGePoint2d found;
  if (j >= 1) {
    const double from = m_entry.params[j - 1];
    // Goes back from the corner in tenths of the gap until an inversion succeeds: between
    // parameters 0 and 1 it tries 0.9, then 0.8, and so on. A gap that is not positive is skipped,
    // as the loop could not move through it.
    const double step = (m_entry.params[j] - from) / 10.0;
    if (std::isfinite(step) && step > 0.0) {
      bool ok = false;
      for (double t = m_entry.params[j] - step; t > from; t -= step) {
        if (tryAt(t, point, found)) {
          insertSample(j, addVertex(point), t, found);
          ok = true;
          break;
        }
      }
      if (ok) {
        // The insertion moved the corner sample up by one, and j has to follow it for the search
        // on the other side.
        ++k;
        ++j;
      }
    }
  }
  // The last sample has no gap after it to search.
  if (j + 1 >= count())
    return false;
  const double to = m_entry.params[j + 1];
  const double step = (to - m_entry.params[j]) / 10.0;
  if (!(std::isfinite(step) && step > 0.0))
    return false;
  for (double t = m_entry.params[j] + step; t < to; t += step) {
    if (tryAt(t, point, found)) {
      insertSample(j + 1, addVertex(point), t, found);
      ++k;
      return true;
    }
  }
  return false;
}

// Walks along the samples in pairs. A pair is left behind once both ends are inverted, no seam
// lies between them and neither step is exceeded; otherwise samples are inserted and the same
// position is tested again. Returns false when the walk gets too long or refine gives up.
bool wrEdgeTable::Sampler::run(OdUInt32 useIndex, double uStep, double vStep) {
  setup(useIndex);
  m_step[0] = usableStep(uStep);
  m_step[1] = usableStep(vStep);
  OdUInt32 k = 0;
  // A failed first sample is removed and the next one takes its place, so this repeats until one
  // can be inverted or none is left.
  while (count() > 0 && isUnset(use().uv[0]))
    invertSample(0, k);
  if (count() > 0 && m_collapsed.any)
    snapToCollapsed(use().uv[0]);

  OdUInt32 i = 0;
  while (i + 1 < count()) {
    // Each insertion makes the walk longer, so this limit ends a refinement that would go on and
    // on.
    if (i > kWalkLimit)
      return false;
    if (isUnset(use().uv[i + 1])) {
      const bool again = invertSample(i + 1, k);
      i += k;
      if (again)
        continue;
      if (m_collapsed.any) {
        // A pole sample takes the other coordinate of its neighbour.
        OdGePoint2d& a = use().uv[i];
        // At a pole the free coordinate has no meaning of its own, and an arbitrary value would
        // look like a long step or a seam jump. With y collapsed at 1.57, a = (0, 1.57) and b =
        // (2, 1.2) turn a into (2, 1.57).
        const OdGePoint2d& b = use().uv[i + 1];
        if (onCollapsedSide(a, 0))
          a.y = b.y;
        if (onCollapsedSide(a, 1))
          a.x = b.x;
        snapToCollapsed(use().uv[i + 1]);
      }
    }
    // Copies, because crossSeam and refine insert into the array these come from.
    const OdGePoint2d a = use().uv[i];
    const OdGePoint2d b = use().uv[i + 1];
    // Seams go before the step test: a jump from one end of the interval to the other is no real
    // distance and must not be subdivided as one.
    if (std::fabs(a.x - b.x) > m_jump[0]) {
      crossSeam(i, 0);
      continue;
    }
    if (std::fabs(a.y - b.y) > m_jump[1]) {
      crossSeam(i, 1);
      continue;
    }
    const bool tooLongU = m_step[0] != 0.0 && std::fabs(a.x - b.x) > m_step[0];
    const bool tooLongV = m_step[1] != 0.0 && std::fabs(a.y - b.y) > m_step[1];
    if (!tooLongU && !tooLongV) {
      ++i;
      continue;
    }
    if (!refine(i, tooLongU, tooLongV))
      return false;
  }
  return true;
}

// Either steps over the pair by advancing i, or inserts samples and lets run test the shorter
// pairs.
bool wrEdgeTable::Sampler::refine(OdUInt32& i, bool tooLongU, bool tooLongV) {
  const OdGePoint2d a = use().uv[i];
  const OdGePoint2d b = use().uv[i + 1];
  // A segment leaving a pole needs no subdivision along the pole.
  if (m_collapsed.any) {
    const bool tooLong[2] = {tooLongU, tooLongV};
    for (int c = 0; c < 2; ++c) {
      if (tooLong[c])
        continue;
      // When one end lies on a collapsed side, the excess is in the other coordinate, which runs
      // along the pole and covers no distance there.
      for (const double bound : {m_bounds.low[c], m_bounds.high[c]}) {
        const bool collapsed = bound == m_bounds.low[c] ? m_collapsed.low[c] : m_collapsed.high[c];
        if (collapsed &&
            (std::fabs(coord(a, c) - bound) <= 1e-6 || std::fabs(coord(b, c) - bound) <= 1e-6)) {
          ++i;
          return true;
        }
      }
    }
  }
  const double ti = m_entry.params[i];
  const double tj = m_entry.params[i + 1];
  // Equal curve parameters with distant uv points mean that the edge is a single point in 3D but a
  // line on the face.
  const bool sameParam = std::fabs(ti - tj) <= 1e-10;
  if (sameParam && m_surface->surface().type() == kNurbSurface) {
    // The points made below go into this use alone, so with more uses the arrays would fall out of
    // step.
    if (m_entry.uses.length() != 1) {
      ++i;
      return true;
    }
    // Linear subdivision of a degenerate edge: points of one 3D vertex along the segment.
    const double cu = tooLongU ? (std::fabs(a.x - b.x) + m_step[0] / 2.0) / m_step[0] : 0.0;
    const double cv = tooLongV ? (std::fabs(a.y - b.y) + m_step[1] / 2.0) / m_step[1] : 0.0;
    const double c = std::max(cu, cv);
    // Written as a negated comparison so that NaN fails too; the check has to come before the
    // conversion to int.
    if (!(c <= double(kWalkLimit)))
      return false;
    // A difference of 1.0 with a step of 0.3 gives 1.15 / 0.3 = 3.83, cut to 3, and so m = 5
    // points.
    const OdUInt32 m = OdUInt32(int(c) + 2);
    const OdGeLineSeg2d segment(a, b);
    OdGePoint2dArray points;
    segment.getSamplePoints(int(m), points);
    if (points.length() != m)
      return false;
    const OdInt32 index = m_entry.vertexIndices[i];
    for (OdUInt32 j = 0; j < m; ++j) {
      m_entry.vertexIndices.insertAt(i + 1 + j, index);
      m_entry.params.insertAt(i + 1 + j, ti);
      use().uv.insertAt(i + 1 + j, points[j]);
    }
    // i now stands at the last inserted point, so the pair from there to the old sample is tested
    // next.
    i += m;
    return true;
  }
  // On other surfaces there is no parameter between the two to evaluate, so the build fails here.
  if (sameParam)
    return false;
  // Bisection, for every use of the edge alike.
  const double tm = (ti + tj) / 2.0;
  const OdGePoint3d point = m_curve.evalPoint(tm);
  OdUInt32 done = 0;
  // All uses have to accept the midpoint before it counts. done is the number of uses that have
  // received it.
  for (; done < m_entry.uses.length(); ++done) {
    wrEdgeUse& u = m_entry.uses[done];
    const OdGePoint2d uv = invert(*u.face->surface, u, tm, point);
    if (failed(uv))
      break;
    u.uv.insertAt(i + 1, uv);
  }
  if (done < m_entry.uses.length()) {
    // One face could not invert the point: it is taken back from the uses before it, and the pair
    // stays as long as it was.
    for (OdUInt32 j = 0; j < done; ++j)
      m_entry.uses[j].uv.removeAt(i + 1);
    ++i;
    return true;
  }
  // i does not move, so both halves are tested next. On an even curve with a step of 0.25, a
  // difference of 1 is halved twice and gains three samples.
  m_entry.params.insertAt(i + 1, tm);
  m_entry.vertexIndices.insertAt(i + 1, addVertex(point));
  return true;
}

// Splits a pair that jumps in coordinate c so that one part ends at one side of the interval and
// the next begins at the other. i stays in place after an insertion, and run then examines the new
// pairs.
void wrEdgeTable::Sampler::crossSeam(OdUInt32& i, int c) {
  const int o = 1 - c;
  const OdGePoint2d a = use().uv[i];
  const OdGePoint2d b = use().uv[i + 1];
  // The other coordinate does not jump and the pair touches a collapsed side of it. There the jump
  // in c is only a change of angle at the pole, so no samples are added.
  if (std::fabs(coord(a, o) - coord(b, o)) <= m_jump[o]) {
    const auto near = [&](double bound) {
      return std::fabs(coord(a, o) - bound) <= 1e-9 || std::fabs(coord(b, o) - bound) <= 1e-9;
    };
    if ((m_collapsed.low[o] && near(m_bounds.low[o])) ||
        (m_collapsed.high[o] && near(m_bounds.high[o]))) {
      ++i;
      return;
    }
  }
  const double low = m_bounds.low[c];
  const double high = m_bounds.high[c];
  const double period = high - low;
  OdGePoint2d a1 = a;
  OdGePoint2d b1 = b;
  // The larger value is moved down by one period, which brings both samples close to the low
  // bound. In an interval from 0 to 10, a = 9.8 and b = 0.3 become -0.2 and 0.3, with the seam at
  // 0 between them.
  const bool up = coord(b, c) > coord(a, c);
  if (up)
    coord(b1, c) -= period;
  else
    coord(a1, c) -= period;
  bool onA = std::fabs(coord(a1, c) - low) <= 1e-9;
  bool onB = std::fabs(coord(b1, c) - low) <= 1e-9;
  // Both samples lie on the seam, at opposite ends of the interval. This is how a pair inserted by
  // an earlier split looks, and stepping over it ends the splitting.
  if (onA && onB) {
    ++i;
    return;
  }
  // On a sphere, a sample on a bound of x also counts as a seam sample, whichever coordinate
  // jumps. The test uses the original values, not the shifted ones.
  if (!onA && !onB && m_surface->surface().type() == kSphere) {
    const auto onUBound = [&](const OdGePoint2d& p) {
      return std::fabs(p.x - m_bounds.low[0]) <= 1e-10 ||
             std::fabs(p.x - m_bounds.high[0]) <= 1e-10;
    };
    onA = onUBound(a);
    onB = onUBound(b);
  }

  // Noted before the insertions move sample i + 1, as the loop over the other uses needs the
  // former ends.
  const OdInt32 formerI = m_entry.vertexIndices[i];
  const OdInt32 formerNext = m_entry.vertexIndices[i + 1];
  OdUInt32 inserted = 0;
  if (onA || onB) {
    // The seam sample is repeated with the other end of the interval.
    const OdUInt32 seam = onA ? i : i + 1;
    const double t = m_entry.params[seam];
    OdGePoint2d repeat = onA ? a : b;
    // The copy takes the bound on the far side of the seam. In an interval from 0 to 10, a = 0 and
    // b = 9.7 become 0, 10, 9.7; with a = 0.3 and b = 10 the copy is 0 and stands between them.
    coord(repeat, c) = (onA == up) ? high : low;
    m_entry.params.insertAt(i + 1, t);
    m_entry.vertexIndices.insertAt(i + 1, addVertex(m_curve.evalPoint(t)));
    use().uv.insertAt(i + 1, repeat);
    inserted = 1;
  } else {
    double t = 0.0;
    OdGePoint3d point;
    OdGePoint2d w;
    // Tells the search in which half of the interval the first sample lies, and so when it has
    // passed the seam.
    const bool side = (low + high) / 2.0 < coord(a, c);
    // Without a crossing point the pair is left with its jump and the walk goes on.
    if (!findSeamCrossing(c, m_entry.params[i], m_entry.params[i + 1], side, t, point, w)) {
      ++i;
      return;
    }
    // Inserted parameters have to fit the range that starts at t0: with t0 = 5, a crossing at 0.2
    // is stored as 6.48. Values within 1e-10 of t0 are set to t0 itself.
    if (m_ellipArc && std::isfinite(t) && std::isfinite(m_t0)) {
      while (t < m_t0 - 1e-10)
        t += kTwoPi;
      if (std::fabs(t - m_t0) <= 1e-10)
        t = m_t0;
    }
    const OdInt32 index = addVertex(point);
    OdGePoint2d first = w;
    OdGePoint2d second = w;
    coord(first, c) = up ? low : high;
    coord(second, c) = up ? high : low;
    // Both new samples share one parameter and one vertex and differ only in uv. From a = 0.2 to b
    // = 6.1 in an interval up to 6.28, the sequence becomes 0.2, 0, 6.28, 6.1.
    m_entry.params.insertAt(i + 1, t);
    m_entry.params.insertAt(i + 1, t);
    m_entry.vertexIndices.insertAt(i + 1, index);
    m_entry.vertexIndices.insertAt(i + 1, index);
    // Inserted at the same place, the later one comes first, so the second point goes in before
    // the first.
    use().uv.insertAt(i + 1, second);
    use().uv.insertAt(i + 1, first);
    inserted = 2;
  }

  // The other uses take their own parameters of the new samples.
  const wrEdgeUse& current = use();
  const OdGePoint3d pointI = (*m_table.m_vertices)[OdUInt32(formerI)];
  const OdGePoint3d pointNext = (*m_table.m_vertices)[OdUInt32(formerNext)];
  const OdBrLoopEdgeTraverser currentCoedge = current.coedge;
  for (OdUInt32 j = 0; j < m_entry.uses.length(); ++j) {
    if (j == m_use || m_entry.uses[j].isSameCoedge(currentCoedge))
      continue;
    wrEdgeUse& other = m_entry.uses[j];
    const OdGePoint3d point = vertexOf(i + 1);
    const double t = m_entry.params[i + 1];
    OdGePoint2d uv;
    // A new point that coincides with a former end takes that end's uv, which saves an inversion
    // and keeps the two equal on this face.
    if (point.isEqualTo(pointI))
      uv = other.uv[i];
    else if (point.isEqualTo(pointNext))
      uv = other.uv[i + 1]; // the former sample i + 1, not yet moved
    else
      uv = invert(*other.face->surface, other, t, point);
    // The seam belongs to the current face alone. Here the same uv is repeated as often as samples
    // were added, to keep the arrays the same length.
    for (OdUInt32 n = 0; n < inserted; ++n)
      other.uv.insertAt(i + 1, uv);
  }
}

// Steps from ta towards tb, starting with half the range. A step that lands in the other half of
// the interval has passed the seam, so it is halved and tried again from the same place; otherwise
// the search moves on to the new point. ta has to be the smaller parameter. When nothing is found,
// t, point and uv stay untouched.
bool wrEdgeTable::Sampler::findSeamCrossing(int c, double ta, double tb, bool side, double& t,
                                            OdGePoint3d& point, OdGePoint2d& uv) {
  const double low = m_bounds.low[c];
  const double high = m_bounds.high[c];
  const double period = high - low;
  const double mid = (low + high) / 2.0;
  double s = std::fabs(ta - tb) / 2.0;
  while (std::fabs(s) > 1e-11 && std::fabs(ta - tb) > 1e-10) {
    const double next = std::min(tb, ta + s);
    const OdGePoint3d p = m_curve.evalPoint(next);
    const OdGePoint2d w = invert(*m_surface, use(), next, p);
    // Values in the upper half are moved down by a period, so closeness to the seam is measured
    // against the low bound from either side: in 0 to 10, both 9.9999999 and 0.0000001 count as on
    // it.
    const double x = coord(w, c) >= mid ? coord(w, c) - period : coord(w, c);
    if (std::fabs(x - low) <= 1e-6) {
      t = next;
      point = p;
      uv = w;
      return true;
    }
    if (side ? coord(w, c) < mid : coord(w, c) >= mid)
      s /= 2.0;
    else
      ta = next;
  }
  return false;
}

// wrLoopVertexTable

bool wrLoopVertexTable::find(const OdBrLoop& loop, OdUInt32 start, OdUInt32& index) const {
  // An empty table gives a plain "not found" for any start, while in a filled one a start beyond
  // the end is an error.
  if (isEmpty())
    return false;
  if (start >= length())
    throw OdError_InvalidIndex();
  for (OdUInt32 i = start; i < length(); ++i) {
    if ((*this)[i].loop.isEqualTo(loop)) {
      index = i;
      return true;
    }
  }
  return false;
}

// wrEdgeTable

wrEdgeTable::wrEdgeTable(wrMeshVertices* vertices) : m_vertices(vertices) {}

wrEdgeTable::~wrEdgeTable() = default;

// Gives null without a face table, for a null face or for one not in the table; callers then pass
// over that loop. The pointer leads into the face table's own array and is kept in the uses, so
// that array must not change while they are in use.
const wrFaceEntry* wrEdgeTable::faceEntry(const OdBrFace& face) const {
  OdUInt32 index = 0;
  if (!m_faces || face.isNull() || !m_faces->findFace(face, index))
    return nullptr;
  return &m_faces->entries()[index];
}

// index is written only on success. Entries whose edge is null are passed over.
bool wrEdgeTable::findEdge(const OdBrEdge& edge, OdUInt32& index, OdUInt32 start) const {
  for (OdUInt32 i = start; i < m_entries.length(); ++i) {
    const OdBrEdge& present = m_entries[i].edge;
    if (!present.isNull() && present.isEqualTo(edge)) {
      index = i;
      return true;
    }
  }
  return false;
}

// Returns false only when an edge could not be sampled. A brep that cannot be walked yields true
// with nothing added, and loops that cannot be walked are skipped.
bool wrEdgeTable::build(const OdBrBrep& brep, const wrFaceTable* faces,
                        const wrRenderParams* params, const wrIsolineOptions* options) {
  if (!m_vertices)
    throw OdError(eNullObjectPointer);
  m_faces = faces;
  // The map holds indices of corner vertices for a single brep walk, so it starts empty.
  m_vertexSamples.clear();
  OdBrBrepFaceTraverser faceWalk;
  if (faceWalk.setBrep(brep) != eOk)
    return true;
  for (; !faceWalk.done(); faceWalk.next()) {
    OdBrFaceLoopTraverser loopWalk;
    if (loopWalk.setFace(faceWalk.getFace()) != eOk)
      continue;
    for (; !loopWalk.done(); loopWalk.next()) {
      const OdBrLoop loop = loopWalk.getLoop();
      OdBrLoopEdgeTraverser loopEdges;
      const OdResult status = loopEdges.setLoop(loop);
      // This status marks a loop without edges, which still has a vertex to be recorded.
      if (status == brErrTopologyUnsuited) {
        addVertexLoop(loop);
        continue;
      }
      if (status != eOk)
        continue;
      if (!sampleLoopEdges(loopEdges, params, options))
        return false;
    }
  }
  return true;
}

// Adds the loop's point to the vertex list and its parameters on the loop's face. Nothing is
// recorded for a face outside the table or a loop without a vertex.
void wrEdgeTable::addVertexLoop(const OdBrLoop& loop) {
  const wrFaceEntry* face = faceEntry(loop.getFace());
  if (!face)
    return;
  OdBrLoopVertexTraverser vertexWalk;
  if (vertexWalk.setLoop(loop) != eOk || vertexWalk.done())
    return;
  const OdGePoint3d point = vertexWalk.getVertex().getPoint();
  wrVertexLoopFace record;
  record.face = face;
  record.loop = loop;
  OdGePoint2d uv;
  face->surface->paramOf(uv, point);
  record.uv.append(uv);
  wrVertexLoop vertexLoop;
  vertexLoop.vertexIndices.append(m_vertices->add(point));
  vertexLoop.loop = loop;
  vertexLoop.faces.append(record);
  m_vertexLoops.append(vertexLoop);
}

// One face with a step above 1e-10 in either direction is enough to make this false. Faces outside
// the table do not count, and an edge whose loops cannot be walked passes as flat.
bool wrEdgeTable::allFacesFlat(const OdBrEdge& edge, const wrIsolineOptions* options) const {
  OdBrEdgeLoopTraverser loops;
  if (loops.setEdge(edge) != eOk)
    return true;
  for (; !loops.done(); loops.next()) {
    const wrFaceEntry* face = faceEntry(loops.getLoop().getFace());
    if (!face)
      continue;
    if (std::fabs(face->surface->stepU(false, options)) > 1e-10 ||
        std::fabs(face->surface->stepV(false, options)) > 1e-10)
      return false;
  }
  return true;
}

// Sets the starting samples that the sampler later refines. If a face around the edge is curved,
// six even ones are enough to begin with; if all are flat, the density comes from the parameters
// or, when they give 0, from the curve itself.
void wrEdgeTable::sampleCurve(wrEdgeEntry& entry, const OdGeCurve3d& curve, double t0, double t1,
                              const wrRenderParams* params, const wrIsolineOptions* options) {
  const auto sample = [&](double t) {
    entry.vertexIndices.append(m_vertices->add(curve.evalPoint(t)));
    entry.params.append(t);
  };
  // The two ends describe a straight edge completely.
  if (curve.type() == kLineSeg3d) {
    sample(t0);
    sample(t1);
    return;
  }
  OdInt32 n = 6;
  if (allFacesFlat(entry.edge, options)) {
    n = params ? params->intParam : 0;
    if (n == 0) {
      OdGePoint3dArray points;
      OdGeDoubleArray at;
      curve.getSamplePoints(t0, t1, 0.0, points, at);
      const OdUInt32 count = std::min(points.length(), at.length());
      for (OdUInt32 j = 0; j < count; ++j) {
        entry.vertexIndices.append(m_vertices->add(points[j]));
        entry.params.append(at[j]);
      }
      return;
    }
    // Counts below six are raised: 3 becomes 6, while 10 stays.
    n = std::max(n, OdInt32(6));
  }
  // n samples have n - 1 gaps: from 0 to 10 with n = 6, the step is 2. The end is sampled
  // separately, so that it is exactly t1 and not a rounded sum.
  const double step = (t1 - t0) / double(n - 1);
  sample(t0);
  // At most the n − 2 inner samples, whatever rounding does to the sum.
  double t = t0 + step;
  for (OdInt32 j = 0; j < n && t < t1; ++j, t += step)
    sample(t);
  sample(t1);
}

void wrEdgeTable::shareEndSamples(wrEdgeEntry& entry, const OdBrEdge& edge) {
  const OdUInt32 n = entry.vertexIndices.length();
  if (n < 2)
    return;
  // The first edge's sample at a vertex stands for it.
  const auto shared = [&](const OdGePoint3d& point, OdInt32 own) {
    const std::array<double, 3> key{point.x, point.y, point.z};
    return m_vertexSamples.emplace(key, own).first->second;
  };
  OdGePoint3d ends[2];
  if (!wrEdgeEndPoints(edge, ends[0], ends[1])) {
    // A closed edge ends where it starts: one vertex, so that faces meet there exactly.
    const OdInt32 first = entry.vertexIndices[0];
    // An edge of just two samples is left out, as joining them would leave it with a single
    // vertex.
    if (n > 2 && (*m_vertices)[OdUInt32(first)].isEqualTo(
                     (*m_vertices)[OdUInt32(entry.vertexIndices.last())], OdGeTol(1e-10)))
      entry.vertexIndices.last() = first;
    return;
  }
  // The end samples at one brep vertex (the curves' own ends may miss it by rounding) become one,
  // so that the edges meeting at a corner share one vertex there.
  for (const OdUInt32 at : {0u, n - 1}) {
    const OdGePoint3d sample = (*m_vertices)[OdUInt32(entry.vertexIndices[at])];
    // Rounding grows with the distance from the origin, and the tolerance with it: 1e-9 up to a
    // distance of 1, but 5e-6 at 5000.
    const double tol = 1e-9 * std::max(1.0, sample.asVector().length());
    // The nearer vertex is chosen, because the edge's vertices need not come in the order in which
    // the curve runs.
    const OdUInt32 near = sample.distanceTo(ends[0]) <= sample.distanceTo(ends[1]) ? 0 : 1;
    if (sample.distanceTo(ends[near]) <= tol)
      entry.vertexIndices[at] = shared(ends[near], entry.vertexIndices[at]);
  }
}

// An edge is handled completely, for all loops that use it, when it is first met; the other loops
// then find it in the table and skip it.
bool wrEdgeTable::sampleLoopEdges(OdBrLoopEdgeTraverser& loopEdges, const wrRenderParams* params,
                                  const wrIsolineOptions* options) {
  for (; !loopEdges.done(); loopEdges.next()) {
    const OdBrEdge edge = loopEdges.getEdge();
    OdUInt32 found = 0;
    if (findEdge(edge, found))
      continue;
    wrEdgeEntry entry;
    std::unique_ptr<OdGeCurve3d> curve(edge.getCurve());
    // An edge without a curve still takes a place in the table, with no samples and no edge set.
    if (!curve) {
      m_entries.append(entry);
      continue;
    }
    double t0 = 0.0;
    double t1 = 0.0;
    wrEdgeParamRange(edge, *curve, t0, t1);
    entry.isNurbs = curve->type() == kNurbCurve3d;
    wrCurvePeriod(*curve, &entry.period);
    entry.edge = edge; // read by the flatness test; kept below
    sampleCurve(entry, *curve, t0, t1, params, options);
    shareEndSamples(entry, edge);

    // The sampler works on this local entry, which joins the table only after its last use is
    // done.
    Sampler sampler(*this, entry, *curve, t0);
    OdBrEdgeLoopTraverser loops;
    if (loops.setEdge(edge) == eOk) {
      // Once the samples are gone there is nothing left to map, so the remaining loops are not
      // visited.
      for (; !loops.done() && !entry.params.isEmpty(); loops.next()) {
        const wrFaceEntry* face = faceEntry(loops.getLoop().getFace());
        if (!face)
          continue;
        wrSurface* surface = face->surface;
        const double uStep = surface->stepU(true, options);
        const double vStep = surface->stepV(true, options);
        wrEdgeUse use;
        use.face = face;
        if (use.coedge.setEdgeLoop(loops) != eOk)
          continue;
        OdResult status = eOk;
        // The pcurve is checked only on faces marked as usable. Without a match the use keeps a
        // null curve, and its samples are inverted from their 3D points.
        if (face->paramCurvesUsable &&
            wrCheckEdgeParamCurve(use.coedge, edge, curve.get(), surface->surface(), m_scratchCurve,
                                  status)) {
          // The scratch curve is overwritten for the next use, so this use keeps its own copy.
          use.paramCurve = std::make_shared<OdGeNurbCurve2d>(m_scratchCurve);
          double first = entry.params[0];
          double last = entry.params.last();
          // The call changes its arguments, hence the two copies; the sample parameters stay as
          // they are. Moving 7.28 to 1.0 gives an offset of 6.28, which invert subtracts again.
          use.paramOffset = wrShiftAmount(*use.paramCurve, entry.period, first, last);
        }
        // As many unset marks as there are samples now, including those added for earlier faces.
        // run fills them in as it goes.
        use.uv.resize(entry.params.length(), kUnsetUv);
        // The use must be in the entry before run starts, because run reaches it by index and
        // keeps it in step with the others.
        entry.uses.append(use);
        const OdUInt32 current = entry.uses.length() - 1;
        if (!sampler.run(current, uStep, vStep))
          return false;
        const OdGePoint2dArray& uv = entry.uses[current].uv;
        if (uv.length() == 1 && isUnset(uv[0])) {
          // Dropped for this and every later face; the uses stay in step with the samples.
          entry.vertexIndices.clear();
          entry.params.clear();
          for (wrEdgeUse& u : entry.uses)
            u.uv.clear();
        }
      }
    }
    entry.edge = edge;
    m_entries.append(entry);
  }
  return true;
}
