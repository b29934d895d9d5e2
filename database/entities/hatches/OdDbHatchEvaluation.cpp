// The evaluation of a hatch: its loops flattened into segments, the fill triangulated and the
// pattern laid over them as dashes within the density limit, kept in the hatch's cache; the count
// of evaluated dashes and the subentity operations built on it.

#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectMutexLock.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "geometry/curves/OdGeCurve2d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeSegmentChain2d.h"
#include "geometry/hatch/OdGeHatchStrokes.h"
#include "geometry/hatch/OdGeSolidFillShell.h"
#include "geometry/values/OdGeExtents2d.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <algorithm>

namespace {

// Turns the hatch's loops into flat 2D segments, triangulates them for a solid fill or a
// background colour, and lays the pattern over them as dashes kept in the hatch's cache.
// evaluateHatch drives this: flattenLoops first, then the tolerances, then the triangles, and the
// pattern last. Three arrays travel together: entry i of segmentLoops gives, for segment i, a
// position in loopTypes, so a segment and its loop index are appended as a pair. The subentity
// methods go through evaluatedSegmentCount, which fills the cache on demand, and then use the
// 1-based dash index.
constexpr double kToleranceBase = 2e-11;

// Collects the dashes of the pattern generator, moved back by the centre the loops were moved
// by; refuses once more dashes arrive than the limit allows.
class DashTaker : public OdGeHatchDashTaker {
public:
  // Holds references to the two arrays, so they must outlive the taker; the limit and the centre
  // are copied.
  DashTaker(OdGePoint2dArray& starts, OdGePoint2dArray& ends, OdUInt32 limit,
            const OdGeVector2d& centre)
      : m_starts(starts), m_ends(ends), m_limit(limit), m_centre(centre) {}

  bool addDash(const OdGePoint2d& start, const OdGePoint2d& end) override {
    // Counts before comparing: with a limit of 3 the fourth dash is refused, with 0 the first.
    if (++m_count > m_limit)
      return false;
    // Growing the arrays can throw; the error becomes a refusal here so that it does not pass
    // through the pattern generator.
    try {
      m_starts.append(start + m_centre);
      m_ends.append(end + m_centre);
    } catch (const OdError&) {
      return false;
    }
    return true;
  }

private:
  OdGePoint2dArray& m_starts;
  OdGePoint2dArray& m_ends;
  OdUInt32 m_limit;
  // Wider than the limit, so the count cannot wrap round to 0 even at the largest limit.
  OdUInt64 m_count = 0;
  OdGeVector2d m_centre;
};

// The segments of a chain of sample points, leaving out pairs of equal points.
void appendChain(const OdGePoint2dArray& samples, OdInt32 loopIndex, OdGeLineSeg2dArray& segments,
                 OdGeIntArray& segmentLoops) {
  // Begins at the second sample, so an empty array or a single sample gives no segments. Samples
  // A, B, B, C give the segments AB and BC.
  for (OdUInt32 i = 1; i < samples.length(); ++i) {
    if (samples[i - 1] == samples[i])
      continue;
    segments.append(OdGeLineSeg2d(samples[i - 1], samples[i]));
    segmentLoops.append(loopIndex);
  }
}

// For a solid fill: a segment from the end of the loop's last segment to `start` when they
// differ.
void joinTo(const OdGePoint2d& start, OdUInt32 loopStart, OdInt32 loopIndex,
            OdGeLineSeg2dArray& segments, OdGeIntArray& segmentLoops) {
  // Nothing of this loop is stored yet; without this test last() would be the previous loop's
  // segment and the two loops would be tied together.
  if (segments.length() == loopStart)
    return;
  // Taken by value, because the append below may move the array's storage.
  const OdGePoint2d end = segments.last().endPoint();
  if (end.isEqualTo(start))
    return;
  segments.append(OdGeLineSeg2d(end, start));
  segmentLoops.append(loopIndex);
}

// A copy of the points whose capacity is their number.
OdGePoint2dArray trimmed(const OdGePoint2dArray& points) {
  if (points.isEmpty())
    return OdGePoint2dArray();
  OdGePoint2dArray copy(points.length());
  copy.append(points);
  return copy;
}

} // namespace

// Gives the tolerance a part that grows with the drawing: the box of the start points, measured as
// width plus height, times the base, with the size held at 1 or more. With a base of 2e-11 and a
// box of 100 by 50 the second value is 150 * 2e-11 = 3e-9. The box is also a result: evaluateHatch
// takes the centre from it.
void oddbHatchTolerances(OdGeTol& tolerance, double base, const OdGeLineSeg2dArray& segments,
                         OdGeExtents2d& extents) {
  for (const OdGeLineSeg2d& segment : segments)
    extents.addPoint(segment.startPoint());
  double size = 0.0;
  if (extents.isValidExtents())
    size = (extents.maxPoint().x - extents.minPoint().x) +
           (extents.maxPoint().y - extents.minPoint().y);
  tolerance = OdGeTol(base / 3.0, std::max(1.0, size) * base);
}

// True for exactly three edges of which one is a closed curve and two are line segments, in
// whatever order. A circle with two lines matches; an open arc with two lines does not, since the
// arc is counted in neither group. The deviation is the tolerance for calling a curve closed.
bool OdDbHatchImpl::isCurveWithTwoLinesLoop(const std::vector<std::unique_ptr<OdGeCurve2d>>& edges,
                                            double deviation) {
  if (edges.size() != 3)
    return false;
  int closedCurves = 0;
  int lines = 0;
  for (const auto& edge : edges) {
    if (!edge)
      return false;
    if (edge->type() == kLineSeg2d)
      ++lines;
    else if (edge->isClosed(OdGeTol(deviation, deviation)))
      ++closedCurves;
  }
  return closedCurves == 1 && lines == 2;
}

// Appends the segments loop by loop, sampling curves to within the cached pixel size. For a solid
// fill it also leaves out unsuitable loops, bridges gaps between edges and closes the outline; for
// a pattern the loops stay as open or closed as they are.
void OdDbHatchImpl::flattenLoops(OdGeLineSeg2dArray& segments, OdGeIntArray& segmentLoops,
                                 OdGeIntArray& loopTypes) const {
  const double deviation = m_cachedPixelSize;
  for (const Loop& loop : m_loops) {
    if (loop.isEmpty())
      continue;
    const OdInt32 type = loop.loopType;
    if (m_solidFill) {
      // A solid fill leaves out loops flagged as not closed or as duplicates, and those carrying
      // both the text island and the textbox flag; a pattern hatch keeps them.
      if ((type & (kNotClosedLoop | kDuplicateLoop)) != 0 ||
          ((type & kTextIslandLoop) && (type & kTextboxLoop)))
        continue;
      if (!loop.isPolyline() && isCurveWithTwoLinesLoop(loop.edges, deviation))
        continue;
    }
    // The position among the kept loops, not in m_loops: if the first two loops are skipped, the
    // third gets index 0. It must be taken before the type is appended.
    const OdInt32 loopIndex = OdInt32(loopTypes.length());
    loopTypes.append(type);
    const OdUInt32 loopStart = segments.length();
    bool singleSpline = false;
    if (loop.isPolyline()) {
      // The type is already in loopTypes, so a missing chain leaves an entry without segments and
      // the later indices still agree.
      if (!loop.polyline)
        continue;
      OdGePoint2dArray samples(128, -100);
      OdGeInterval interval;
      loop.polyline->getInterval(interval);
      loop.polyline->appendSamplePoints(interval.lowerBound(), interval.upperBound(), deviation,
                                        samples);
      if (!m_offsetVector.isZeroLength())
        for (OdGePoint2d& sample : samples)
          sample += m_offsetVector;
      appendChain(samples, loopIndex, segments, segmentLoops);
    } else {
      // Remembered for the closing step below, which treats a loop made of one spline differently.
      singleSpline = loop.edges.size() == 1 && loop.edges.front() &&
                     loop.edges.front()->type() == kNurbCurve2d;
      for (const auto& edge : loop.edges) {
        if (!edge)
          continue;
        switch (edge->type()) {
        case kLineSeg2d: {
          const auto& line = static_cast<const OdGeLineSeg2d&>(*edge);
          // Bridges a gap between the previous edge's end and this line, so the outline has no
          // break inside the loop.
          if (m_solidFill)
            joinTo(line.startPoint(), loopStart, loopIndex, segments, segmentLoops);
          segments.append(line);
          segmentLoops.append(loopIndex);
          break;
        }
        case kCircArc2d:
        case kEllipArc2d:
        case kNurbCurve2d: {
          OdGeInterval interval;
          edge->getInterval(interval);
          OdGePoint2dArray samples;
          edge->appendSamplePoints(interval.lowerBound(), interval.upperBound(), deviation,
                                   samples);
          if (samples.isEmpty())
            break;
          // Puts the curve's own end point in place of the last sample, so that the next join and
          // the closing test compare true ends.
          samples.last() = edge->evalPoint(interval.upperBound());
          if (m_solidFill)
            joinTo(samples[0], loopStart, loopIndex, segments, segmentLoops);
          appendChain(samples, loopIndex, segments, segmentLoops);
          break;
        }
        // Other curve types add no segments; in a solid fill the next edge's joinTo then bridges
        // the space they leave.
        default:
          break;
        }
      }
    }
    // A pattern hatch is not closed here, and a loop without segments has no first or last end to
    // bring together.
    if (!m_solidFill || segments.length() == loopStart)
      continue;
    // Close the loop: the last end moves onto the first start; a single spline gets a segment.
    const OdGePoint2d first = segments[loopStart].startPoint();
    // Copied, since the append for a single spline may move the storage that last() refers to.
    const OdGePoint2d last = segments.last().endPoint();
    // A gap within the deviation counts as closed and is left as it is.
    if ((last - first).isZeroLength(OdGeTol(deviation, deviation)))
      continue;
    // Moving the end of the last chord would bend the spline's final stretch, so the gap gets its
    // own segment instead.
    if (singleSpline) {
      segments.append(OdGeLineSeg2d(last, first));
      segmentLoops.append(loopIndex);
    } else {
      // With a first start of (0,0), a last segment from (9,0) to (0,0.5) becomes (9,0) to (0,0).
      OdGeLineSeg2d& closing = segments.last();
      closing.set(closing.startPoint(), first);
    }
  }
}

// Rebuilds the cache from the loops, the pattern and the background colour. The limit bounds the
// dashes and is also handed to the gradient. Hatches with no loops or no usable segments return
// eOk with an empty cache.
OdResult OdDbHatchImpl::evaluateHatch(OdUInt32 limit) {
  OdGePoint2dArray starts(1024, -100);
  OdGePoint2dArray ends(1024, -100);
  m_segmentStartPoints.clear();
  m_segmentEndPoints.clear();
  // Set before the work, so an empty or too dense hatch also counts as evaluated and
  // evaluatedSegmentCount does not repeat the attempt until the flag is reset.
  m_cacheValid = true;
  m_cachedGeometry = SharedOwningPtr<FillShell>();
  if (m_loops.empty())
    return eOk;

  OdGeLineSeg2dArray segments(1024, 256);
  OdGeIntArray segmentLoops(1024, 256);
  OdGeIntArray loopTypes(OdUInt32(m_loops.size()));
  flattenLoops(segments, segmentLoops, loopTypes);
  // A solid area needs at least three sides; a pattern goes on with fewer.
  if (segments.isEmpty() || (m_solidFill && segments.length() < 3))
    return eOk;

  OdGeTol tolerance;
  OdGeExtents2d extents;
  oddbHatchTolerances(tolerance, kToleranceBase, segments, extents);

  // Kept until the end, so that a gradient that is too dense does not stop the pattern and the
  // caching of the dashes.
  bool gradientTooDense = false;
  // A pattern hatch with a background colour needs the triangles too, to fill the area behind its
  // dashes.
  if (m_solidFill || !backgroundColor().isNone()) {
    OdGeSolidFillShell triangles;
    // This call is made for the triangles alone; the strokes have a zero step and their output
    // array is not read.
    OdGeEqualStepHatchStrokes noStrokes(0.0, 0.0);
    OdGeLineSeg2dArray unused;
    odgeComputeHatchStrokesX(segments, segmentLoops, loopTypes, noStrokes, OdInt32(m_hatchStyle),
                             true, unused, tolerance, nullptr, &triangles);
    odgeFlagShellBoundaryEdges(segments, triangles, tolerance);
    m_cachedGeometry = SharedOwningPtr<FillShell>(new FillShell());
    m_cachedGeometry->vertices = triangles.vertices;
    m_cachedGeometry->faceList = triangles.faceList;
    m_cachedGeometry->edgeVisibility = triangles.edgeFlags;
    if (m_hatchObjectType == 1 && !m_cachedGeometry->faceList.isEmpty())
      gradientTooDense = evaluateGradient(limit);
  }

  if (!m_solidFill) {
    // Moves the loops and the pattern to the origin, where doubles resolve finer steps: a box from
    // 1000000 to 1000010 becomes -5 to 5. The triangles were built before this, so they keep the
    // original coordinates, and DashTaker adds the centre back to the dashes.
    const OdGeVector2d centre((extents.minPoint().x + extents.maxPoint().x) * 0.5,
                              (extents.minPoint().y + extents.maxPoint().y) * 0.5);
    for (OdGeLineSeg2d& segment : segments)
      segment.set(segment.startPoint() - centre, segment.endPoint() - centre);
    // A copy, because the base points are moved with the loops while the hatch's own pattern must
    // keep its place.
    OdHatchPattern pattern = m_patternLines;
    for (OdHatchPatternLine& line : pattern)
      line.basePoint -= centre;
    DashTaker taker(starts, ends, limit, centre);
    OdResult result = eOk;
    try {
      result = odgeEvaluateHatchPattern(pattern, segments, segmentLoops, loopTypes, tolerance,
                                        OdInt32(m_hatchStyle), limit, taker);
    } catch (const OdError& error) {
      // Running out of memory is reported as too dense a hatch; other errors keep their code. The
      // cached dashes stay empty on these early returns.
      return error.code() == eOutOfMemory ? eHatchIsTooDenseIgnoring : error.code();
    }
    if (result == eExtendedError)
      return eHatchIsTooDenseIgnoring;
    if (result != eOk)
      return result;
  }

  // Reached when the pattern succeeded or there was none. The working arrays start with room for
  // 1024 points, which the trimmed copies do not carry into the cache.
  m_segmentStartPoints = trimmed(starts);
  m_segmentEndPoints = trimmed(ends);
  return gradientTooDense ? eHatchIsTooDenseIgnoring : eOk;
}

// Reads the background from the extended data: after the leading item comes the colour value in
// group 1071, then optionally two 1000 strings with the colour and book names. Without a 1071
// value the colour is kNone, which evaluateHatch takes as no background.
OdCmColor OdDbHatchImpl::backgroundColor() const {
  OdCmColor color(OdCmPackedColor::kNone);
  const OdResBufPtr xdata = getXData(OdLiteralString(u"HATCHBACKGROUNDCOLOR"), false);
  const OdResBufPtr value = xdata.isNull() ? OdResBufPtr() : xdata->next();
  if (value.isNull() || value->groupCode() != 1071)
    return color;
  color.setColor(OdUInt32(value->getInt32()));
  const OdResBufPtr colorName = value->next();
  const OdResBufPtr bookName = colorName.isNull() ? OdResBufPtr() : colorName->next();
  // Both names must be present; with one of them missing the plain colour value stands.
  if (!colorName.isNull() && !bookName.isNull() && colorName->groupCode() == 1000 &&
      bookName->groupCode() == 1000)
    color.setNames(colorName->getString(), bookName->getString());
  return color;
}

// ---------------------------------------------------------------------------------------------
// The count of evaluated dashes and the subentities built on it

OdUInt32 OdDbHatch::evaluatedSegmentCount() const {
  // A solid hatch reports 0 dashes without being evaluated.
  requireOpenForRead();
  OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  if (impl->m_solidFill)
    return 0;
  // The method is const but fills the cache, so the test and the evaluation stay under one lock; a
  // second thread that waited here finds the cache filled.
  OdDbObjectMutexLock lock(impl, database());
  if (!impl->m_cacheValid) {
    const double pixelSize = impl->m_cachedPixelSize;
    // A pixel size of 1e10 would make the curves far too coarse, so 0 is used for this evaluation
    // and the mark is put back afterwards.
    const bool neverDrawn = pixelSize == 1e10;
    if (neverDrawn)
      impl->m_cachedPixelSize = 0.0;
    impl->evaluateHatch(oddbHatchDensityLimit(database()));
    if (neverDrawn)
      impl->m_cachedPixelSize = pixelSize;
  }
  return impl->m_segmentStartPoints.length();
}

OdResult OdDbHatch::subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                                OdGsMarkerArray& markers) const {
  return gsMarkersOfSubentity(path, markers);
}

OdDbEntityPtr OdDbHatch::subSubentityAsEntity(const OdDbSubentityPath& path) const {
  return subentityCopy(path);
}

// The marker of a dash is its 1-based index. The index is tested before the type, so a path wrong
// in both gives eInvalidIndex.
OdResult OdDbHatch::gsMarkersOfSubentity(const OdDbSubentityPath& path,
                                         OdGsMarkerArray& markers) const {
  requireOpenForRead();
  if (OdDbHatchImpl::getImpl(this)->m_solidFill)
    return eInvalidInput;
  // The test for values below 1 must come first: 0 would pass the unsigned comparison.
  if (path.index() < 1 || OdUInt32(path.index()) > evaluatedSegmentCount())
    return eInvalidIndex;
  if (path.type() != OdDb::kEdgeSubentType)
    return eWrongSubentityType;
  markers.append(path.index());
  return eOk;
}

// Builds a new line entity from a cached dash, or returns a null pointer for a solid hatch,
// another subentity type or an index out of range.
OdDbEntityPtr OdDbHatch::subentityCopy(const OdDbSubentityPath& path) const {
  requireOpenForRead();
  const OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  if (impl->m_solidFill || path.type() != OdDb::kEdgeSubentType || path.index() < 1 ||
      OdUInt32(path.index()) > evaluatedSegmentCount())
    return OdDbEntityPtr();
  const OdUInt32 index = OdUInt32(path.index() - 1);
  // The count comes from the start points, so the end points are checked separately before
  // indexing.
  if (index >= impl->m_segmentEndPoints.length())
    return OdDbEntityPtr();
  const OdGePoint2d& start = impl->m_segmentStartPoints[index];
  const OdGePoint2d& end = impl->m_segmentEndPoints[index];
  const OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(OdGePoint3d(start.x, start.y, 0.0));
  line->setEndPoint(OdGePoint3d(end.x, end.y, 0.0));
  // The rightmost matrix acts first: a dash end (1,2) at elevation 5 becomes (1,2,5) in the
  // hatch's plane and is then carried to world coordinates.
  line->transformBy(OdGeMatrix3d::planeToWorld(impl->m_normal) *
                    OdGeMatrix3d::translation(OdGeVector3d(0.0, 0.0, impl->m_elevation)));
  return line;
}
