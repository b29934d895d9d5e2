/*
 * Tests whether primitives touch an axis-aligned rectangle in x and y, optionally limited in z,
 * and reports a hit to the destination as an empty polyline instead of passing the geometry on.
 * Outlines are classified by the zones of their points; segments the zone table cannot decide go
 * to an ortho prism intersector that writes to the same destination. Areas whose outline gives no
 * hit are compared, in their own plane, with the footprint of the box there. Without an extent or
 * a limit the box is inactive and sources are linked straight to the destination.
 */
#include "graphics/vectorise/select/OdGiRectIntersDetector.h"

#include "geometry/polygon/OdGePolygon.h"
#include "geometry/surfaces/OdGePlaneFit.h"
#include "geometry/values/OdGeExtents2d.h"
#include "geometry/values/OdGeGbl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "graphics/vectorise/vectorizer/OdGiDrawableDesc.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>
#include <cstdlib>
#include <vector>

OD_RX_DEFINE_CLASS(OdGiRectIntersDetector, OdGiConveyorNode,
                   OdGiRectIntersDetectorImpl::pseudoConstructor)

namespace {

// Serves as a distance for points and segments and, scaled by lengths, as the bound for parallel
// directions.
constexpr double kTol = 1e-10;

using Point2dArray = OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>;

double cross(const OdGeVector2d& a, const OdGeVector2d& b) {
  return a.x * b.y - a.y * b.x;
}

bool onSegment(const OdGePoint2d& point, const OdGePoint2d& a, const OdGePoint2d& b) {
  const OdGeVector2d ab = b - a;
  const double length = ab.length();
  // A segment this short is treated as a point, which also keeps the divisions by length below
  // from using zero.
  if (length <= kTol)
    return point.distanceTo(a) <= kTol;
  // The projection of the point onto the segment, as a distance from a. The cross product divided
  // by the length is the distance from the line.
  const double along = (point - a).dotProduct(ab) / length;
  return along >= -kTol && along <= length + kTol &&
         std::fabs(cross(ab, point - a)) / length <= kTol;
}

// Whether two segments share a point (touching and collinear overlaps included).
bool segmentsMeet(const OdGePoint2d& p1, const OdGePoint2d& p2, const OdGePoint2d& q1,
                  const OdGePoint2d& q2) {
  const OdGeVector2d d1 = p2 - p1;
  const OdGeVector2d d2 = q2 - q1;
  const double l1 = d1.length();
  const double l2 = d2.length();
  // A segment without length has no direction to solve with, so its point is tested against the
  // other segment.
  if (l1 <= kTol || l2 <= kTol)
    return l1 <= kTol ? onSegment(p1, q1, q2) : onSegment(q1, p1, p2);
  const double denominator = cross(d1, d2);
  // Divided by both lengths, the cross product is the sine of the angle, so the bound does not
  // depend on segment size. Parallel segments share a point just when an end of one lies on the
  // other.
  if (std::fabs(denominator) <= kTol * l1 * l2)
    return onSegment(q1, p1, p2) || onSegment(q2, p1, p2) || onSegment(p1, q1, q2) ||
           onSegment(p2, q1, q2);
  // Solves p1 + t * d1 = q1 + u * d2. For (0,0)-(2,0) and (1,-1)-(1,1) the denominator is 4 and w
  // is (1,-1), which gives t = 2/4 and u = 2/4, a crossing in both middles. Dividing kTol by a
  // length turns the distance into a step of that parameter.
  const OdGeVector2d w = q1 - p1;
  const double t = cross(w, d2) / denominator;
  const double u = cross(w, d1) / denominator;
  return t >= -kTol / l1 && t <= 1.0 + kTol / l1 && u >= -kTol / l2 && u <= 1.0 + kTol / l2;
}

// The point of segment a-b at height z (a.z != b.z).
OdGePoint3d atHeight(const OdGePoint3d& a, const OdGePoint3d& b, double z) {
  const double t = (z - a.z) / (b.z - a.z);
  return a + (b - a) * t;
}

// Keeps the part of a closed polygon on the side of z = limit that `above` names.
std::vector<OdGePoint3d> cutByHeight(const std::vector<OdGePoint3d>& polygon, double limit,
                                     bool above) {
  std::vector<OdGePoint3d> result;
  const std::size_t n = polygon.size();
  // A point exactly on the limit counts as kept.
  auto inside = [&](const OdGePoint3d& p) { return above ? p.z >= limit : p.z <= limit; };
  for (std::size_t i = 0; i < n; ++i) {
    const OdGePoint3d& current = polygon[i];
    const OdGePoint3d& next = polygon[(i + 1) % n];
    if (inside(current))
      result.push_back(current);
    // Ends on different sides have different heights, so atHeight() does not divide by zero. With
    // limit 0, an edge from z = -1 to z = 1 adds its midpoint. A kept vertex lying on the limit
    // before a dropped one is added twice.
    if (inside(current) != inside(next))
      result.push_back(atHeight(current, next, limit));
  }
  return result;
}

} // namespace

// Returns 1 when a vertex of p lies in q or two of the compared edges meet, 2 when neither holds
// but q[0] lies in p, and 0 otherwise. The order of the arguments matters: a large square p around
// a small square q gives 2, and swapping them gives 1. Fewer than three points or a null pointer
// gives 0.
OdInt32 odgiPolygonsOverlap(const OdGePoint2d* p, OdUInt32 n, const OdGePoint2d* q, OdUInt32 m) {
  if (n <= 2 || m <= 2 || !p || !q)
    return 0;
  OdGeExtents2d boxP;
  OdGeExtents2d boxQ;
  for (OdUInt32 i = 0; i < n; ++i)
    boxP.addPoint(p[i]);
  for (OdUInt32 j = 0; j < m; ++j)
    boxQ.addPoint(q[j]);
  // Boxes that are apart settle the question without the pairwise edge loop. The tolerance lets
  // touching boxes through to the exact tests.
  if (boxP.maxPoint().x < boxQ.minPoint().x - kTol ||
      boxQ.maxPoint().x < boxP.minPoint().x - kTol ||
      boxP.maxPoint().y < boxQ.minPoint().y - kTol || boxQ.maxPoint().y < boxP.minPoint().y - kTol)
    return 0;
  for (OdUInt32 i = 0; i < n; ++i)
    if (odgePointInPolygon(p[i], q, m) != 0)
      return 1;
  for (OdUInt32 i = 0; i + 1 < n; ++i)
    for (OdUInt32 j = 0; j + 1 < m; ++j)
      if (segmentsMeet(p[i], p[i + 1], q[j], q[j + 1]))
        return 1;
  return odgePointInPolygon(q[0], p, n) != 0 ? 2 : 0;
}

OdGiRectIntersDetectorImpl::OdGiRectIntersDetectorImpl()
    : m_pIntersector(OdGiOrthoPrismIntersector::createObject()) {
  // The connector feeds the intersector and the intersector's output goes to this node's own
  // destination, so hits from either route arrive at one place.
  m_pIntersector->input().addSourceNode(m_connector);
  m_pIntersector->output().setDestGeometry(destGeometry());
  buildSegmentTable();
}

OdGiRectIntersDetectorImpl::~OdGiRectIntersDetectorImpl() {
  // The connector belongs to this object, so the intersector must let go of it before it is
  // destroyed.
  m_pIntersector->input().removeSourceNode(m_connector);
}

OdRxObjectPtr OdGiRectIntersDetectorImpl::pseudoConstructor() {
  return OdRxObjectPtr(
      static_cast<OdGiRectIntersDetector*>(
          new OdRxObjectImpl<OdGiRectIntersDetectorImpl, OdGiRectIntersDetectorImpl>()),
      kOdRxObjAttach);
}

void OdGiRectIntersDetectorImpl::buildSegmentTable() {
  // A zone code is 9x + 3y + z, with a digit of 0 before the box, 1 within it and 2 beyond it on
  // that axis. Two ends that share a digit 0 or 2 on one axis lie beyond the same face, so the
  // segment between them misses.
  for (OdInt32 a = 0; a < 27; ++a) {
    const OdInt32 ax = a / 9, ay = a / 3 % 3, az = a % 3;
    for (OdInt32 b = 0; b < 27; ++b) {
      const OdInt32 bx = b / 9, by = b / 3 % 3, bz = b % 3;
      const bool beyondSameFace =
          (ax == bx && ax != 1) || (ay == by && ay != 1) || (az == bz && az != 1);
      m_segmentTable[a][b] = beyondSameFace ? kMisses : kUndecided;
    }
  }
  // Code 13 is (1, 1, 1), the inside of the box: a segment with an end there meets the box
  // wherever its other end lies.
  for (OdInt32 k = 0; k < 27; ++k)
    m_segmentTable[13][k] = m_segmentTable[k][13] = kMeets;
  // These pairs face each other across the box, for example 4 = (0, 1, 1) and 22 = (2, 1, 1). Such
  // a segment stays within the box on the other two axes and must pass through it. A pair like 4
  // and 10 = (1, 0, 1) may cut the corner or go around it, so it stays undecided.
  const OdInt32 crossings[][2] = {{4, 22}, {10, 16}, {12, 14}};
  for (const auto& pair : crossings)
    m_segmentTable[pair[0]][pair[1]] = m_segmentTable[pair[1]][pair[0]] = kMeets;
}

// --- set up ---

bool OdGiRectIntersDetectorImpl::isActive() const {
  // Corners that coincide still make an active box when a limit is on.
  return m_min.distanceTo(m_max) > kTol || m_lowerEnabled || m_upperEnabled;
}

OdGiConveyorGeometry& OdGiRectIntersDetectorImpl::inputGeometry() {
  // While inactive, sources draw directly into the destination and none of the tests here run.
  if (isActive())
    return *this;
  return destGeometry();
}

void OdGiRectIntersDetectorImpl::set(const Point2dArray& corners, bool lowerEnabled, double lowerZ,
                                     bool upperEnabled, double upperZ) {
  // Two opposite corners are needed; further points in the array are not read.
  if (corners.length() < 2)
    throw OdError(eInvalidIndex);
  set(corners.asArrayPtr(), lowerEnabled, lowerZ, upperEnabled, upperZ);
}

void OdGiRectIntersDetectorImpl::set(const OdGePoint2d* corners, bool lowerEnabled, double lowerZ,
                                     bool upperEnabled, double upperZ) {
  if (!corners)
    throw OdError(eInvalidInput);
  // Read before the fields change, since afterSet() compares the old state with the new one.
  const bool wasActive = isActive();
  m_min = corners[0];
  m_max = corners[1];
  m_lowerZ = lowerZ;
  m_upperZ = upperZ;
  m_lowerEnabled = lowerEnabled;
  m_upperEnabled = upperEnabled;
  // Each axis is ordered by itself, so corners (5, 1) and (2, 7) become (2, 1) and (5, 7). zone()
  // and footprint() rely on min not exceeding max.
  if (m_max.x < m_min.x)
    std::swap(m_min.x, m_max.x);
  if (m_max.y < m_min.y)
    std::swap(m_min.y, m_max.y);
  const OdGePoint2d ordered[] = {m_min, m_max};
  m_pIntersector->set(2, ordered, lowerEnabled, lowerZ, upperEnabled, upperZ);
  afterSet(wasActive);
}

void OdGiRectIntersDetectorImpl::afterSet(bool wasActive) {
  m_pIntersector->input().removeSourceNode(m_connector);
  m_pIntersector->input().addSourceNode(m_connector);
  m_pIntersector->output().setDestGeometry(destGeometry());
  // The geometry that sources draw into depends on the active state, so they are linked again just
  // when that state flips.
  if (wasActive != isActive())
    relinkSources(inputGeometry());
}

void OdGiRectIntersDetectorImpl::get(Point2dArray& corners, bool& lowerEnabled, double& lowerZ,
                                     bool& upperEnabled, double& upperZ) const {
  // The corners come back ordered, not as they were passed to set(). The z of a disabled limit
  // leaves the caller's variable as it was.
  corners.resize(2);
  corners[0] = m_min;
  corners[1] = m_max;
  lowerEnabled = m_lowerEnabled;
  upperEnabled = m_upperEnabled;
  if (m_lowerEnabled)
    lowerZ = m_lowerZ;
  if (m_upperEnabled)
    upperZ = m_upperZ;
}

// The simplifier and the intersector get the same deviation, because the pieces of one primitive
// can pass through both.
void OdGiRectIntersDetectorImpl::setDeviation(const OdGiDeviation* deviation) {
  OdGiGeometrySimplifier::setDeviation(deviation);
  m_pIntersector->setDeviation(deviation);
}

void OdGiRectIntersDetectorImpl::setDeviation(const OdGeDoubleArray& deviations) {
  OdGiGeometrySimplifier::setDeviation(deviations);
  m_pIntersector->setDeviation(deviations);
}

void OdGiRectIntersDetectorImpl::setDrawContext(OdGiConveyorContext* drawContext) {
  // Both bases and the intersector take the context; drawableSelected() reads the simplifier's.
  OdGiConveyorNodeImpl::setDrawContext(drawContext);
  OdGiGeometrySimplifier::setDrawContext(drawContext);
  m_pIntersector->setDrawContext(drawContext);
}

void OdGiRectIntersDetectorImpl::setDestGeometry(OdGiConveyorGeometry& destGeometry) {
  OdGiConveyorNodeImpl::setDestGeometry(destGeometry);
  // The intersector has its own output, which must follow the destination or its hits would go to
  // the former one.
  m_pIntersector->output().setDestGeometry(destGeometry);
}

void OdGiRectIntersDetectorImpl::replaceDestGeometry(OdGiConveyorGeometry& destGeometry) {
  OdGiConveyorNodeImpl::replaceDestGeometry(destGeometry);
  m_pIntersector->output().setDestGeometry(destGeometry);
}

// --- tests ---

OdInt32 OdGiRectIntersDetectorImpl::zone(const OdGePoint3d& point) const {
  // Points on a face count as within, and a disabled limit leaves the z digit at 1. For a box from
  // (0, 0) to (10, 5) without limits, the point (12, 3, 7) has digits 2, 1, 1 and code 18 + 3 + 1
  // = 22.
  const OdInt32 zx = m_min.x > point.x ? 0 : (point.x > m_max.x ? 2 : 1);
  const OdInt32 zy = m_min.y > point.y ? 0 : (point.y > m_max.y ? 2 : 1);
  const OdInt32 zz =
      m_lowerEnabled && m_lowerZ > point.z ? 0 : (m_upperEnabled && point.z > m_upperZ ? 2 : 1);
  return 9 * zx + 3 * zy + zz;
}

bool OdGiRectIntersDetectorImpl::drawableSelected() const {
  // The intersector writes straight to the destination and returns nothing to polylineTest(),
  // which therefore looks at this flag after each piece. Without a context or a current drawable
  // the answer is false.
  const OdGiConveyorContext* context = OdGiGeometrySimplifier::drawContext();
  const OdGiDrawableDesc* desc = context ? context->currentDrawableDesc() : nullptr;
  return desc && (desc->m_nSelectionFlags & OdGiDrawableDesc::kSelected);
}

void OdGiRectIntersDetectorImpl::signalHit() {
  // The call itself is the message: it carries no points and null pointers, so the destination
  // must accept a polyline of zero points.
  destGeometry().polylineProc(0, nullptr, nullptr, nullptr, -1);
}

// Returns true once it has signalled a hit itself or the drawable is flagged as selected. False
// does not rule out that the intersector has sent something to the destination.
bool OdGiRectIntersDetectorImpl::polylineTest(OdInt32 count, const OdGePoint3d* points,
                                              bool closed) {
  if (count <= 0 || !points)
    return false;
  if (count == 1) {
    if (zone(points[0]) != 13)
      return false;
    signalHit();
    return true;
  }
  std::vector<OdInt32> zones(static_cast<std::size_t>(count));
  for (OdInt32 i = 0; i < count; ++i)
    zones[std::size_t(i)] = zone(points[i]);
  // A closed outline has one more segment, from the last point back to the first, which end()
  // finds by wrapping the index.
  const OdInt32 segments = closed ? count : count - 1;
  auto end = [&](OdInt32 i) { return (i + 1) % count; };
  // The table is searched over the whole outline first, so one certain segment settles the matter
  // before the intersector is given any piece.
  for (OdInt32 i = 0; i < segments; ++i)
    if (m_segmentTable[zones[std::size_t(i)]][zones[std::size_t(end(i))]] == kMeets) {
      signalHit();
      return true;
    }
  // Segments known to miss are skipped. The others go out one by one, and the loop stops as soon
  // as the drawable is selected.
  for (OdInt32 i = 0; i < segments; ++i) {
    if (m_segmentTable[zones[std::size_t(i)]][zones[std::size_t(end(i))]] != kUndecided)
      continue;
    const OdGePoint3d segment[] = {points[i], points[end(i)]};
    toIntersector().polylineProc(2, segment, nullptr, nullptr, -1);
    if (drawableSelected())
      return true;
  }
  return false;
}

void OdGiRectIntersDetectorImpl::footprint(const OdGePoint3d& origin, const OdGeVector3d& normal,
                                           const OdGeMatrix3d& toPlane,
                                           Point2dArray& result) const {
  // Leaves in result the part of the plane through origin that lies in the box, in plane
  // coordinates, or nothing when the limits exclude it. The normal must have a z component, as the
  // heights are divided by it; callers handle edge-on areas before.
  result.clear();
  const OdGePoint2d corners[] = {
      {m_min.x, m_min.y}, {m_min.x, m_max.y}, {m_max.x, m_max.y}, {m_max.x, m_min.y}};
  std::vector<OdGePoint3d> polygon;
  for (const OdGePoint2d& corner : corners) {
    // The height at which the plane passes over the corner. With normal (1, 0, 1) through the zero
    // point, the corner (2, 5) gets z = -2.
    const double z =
        origin.z - (normal.x * (corner.x - origin.x) + normal.y * (corner.y - origin.y)) / normal.z;
    polygon.emplace_back(corner.x, corner.y, z);
  }
  const bool alongZ = std::fabs(normal.x) <= kTol && std::fabs(normal.y) <= kTol;
  // A level plane has one height, so the limits keep the whole rectangle or none of it. A tilted
  // one is cut at each limit.
  if (alongZ) {
    if ((m_lowerEnabled && origin.z < m_lowerZ) || (m_upperEnabled && origin.z > m_upperZ))
      return;
  } else {
    if (m_lowerEnabled)
      polygon = cutByHeight(polygon, m_lowerZ, true);
    if (m_upperEnabled && !polygon.empty())
      polygon = cutByHeight(polygon, m_upperZ, false);
  }
  // Taken by value because transformBy() changes the point. In plane coordinates the points share
  // one z, which is dropped.
  for (OdGePoint3d point : polygon) {
    point.transformBy(toPlane);
    result.append(OdGePoint2d(point.x, point.y));
  }
}

bool OdGiRectIntersDetectorImpl::edgeOnAreaTest(OdInt32 count, const OdGePoint3d* points) {
  // Seen along z, an upright area is just a line, so it is reduced to the two outermost xy points
  // of its edge parts between the limits, and that segment is tested as an outline.
  std::vector<OdGePoint2d> span;
  auto add = [&span](const OdGePoint2d& p) {
    if (span.size() < 2) {
      span.push_back(p);
      return;
    }
    const OdGePoint2d a = span[0];
    const OdGePoint2d b = span[1];
    // A negative or zero product places p between a and b, where it adds nothing. With a at 0 and
    // b at 4 on a line, 6 replaces b and -1 replaces a.
    if ((p - a).dotProduct(p - b) <= 0.0)
      return;
    if ((a - p).dotProduct(a - b) > 0.0)
      span[1] = p;
    else
      span[0] = p;
  };
  for (OdInt32 i = 0; i + 1 < count; ++i) {
    OdGePoint3d low = points[i];
    OdGePoint3d high = points[i + 1];
    if (high.z < low.z)
      std::swap(low, high);
    if ((m_lowerEnabled && high.z < m_lowerZ) || (m_upperEnabled && low.z > m_upperZ))
      continue;
    // Both cuts are measured on the uncut edge. For an edge from z = 0 to z = 10 and limits 2 and
    // 6, they fall at 0.2 and 0.6 of its length.
    const OdGePoint3d from = low;
    const OdGePoint3d to = high;
    if (m_lowerEnabled && low.z < m_lowerZ && to.z != from.z)
      low = atHeight(from, to, m_lowerZ);
    if (m_upperEnabled && high.z > m_upperZ && to.z != from.z)
      high = atHeight(from, to, m_upperZ);
    add(OdGePoint2d(low.x, low.y));
    add(OdGePoint2d(high.x, high.y));
  }
  if (span.empty())
    return false;
  // The limits have been applied already, so the segment is placed at a height between them and x
  // and y alone decide. Limits 2 and 6 give 4; a lower limit of 2 alone gives 1002.
  double z = 0.0;
  if (m_lowerEnabled && m_upperEnabled)
    z = (m_lowerZ + m_upperZ) / 2.0;
  else if (m_lowerEnabled)
    z = m_lowerZ + 1000.0;
  else if (m_upperEnabled)
    z = m_upperZ - 1000.0;
  std::vector<OdGePoint3d> placed;
  for (const OdGePoint2d& p : span)
    placed.emplace_back(p.x, p.y, z);
  return polylineTest(OdInt32(placed.size()), placed.data(), true);
}

bool OdGiRectIntersDetectorImpl::areaTest(OdInt32 count, const OdGePoint3d* points) {
  // A hit on the outline spares the plane work. What remains is mainly a box that pierces the area
  // without touching its border.
  if (polylineTest(count, points, true))
    return true;
  if (count <= 0 || !points)
    return false;
  OdGeVector3d normal;
  // Points that define no plane, such as collinear ones, have no interior, so the outline's answer
  // stands.
  if (odgeComputePlaneNormal(points, count, &normal) != kGeStatusOk)
    return false;
  // The plane contains the z direction, and footprint() would divide by a zero z component.
  if (std::fabs(normal.dotProduct(OdGeVector3d::kZAxis)) <= kTol)
    return edgeOnAreaTest(count, points);
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(normal);
  Point2dArray print;
  footprint(points[0], normal, toPlane, print);
  if (print.isEmpty())
    return false;
  // The same matrix as for the footprint, so both polygons lie in one 2D system.
  Point2dArray polygon;
  for (OdInt32 i = 0; i < count; ++i) {
    OdGePoint3d point = points[i];
    point.transformBy(toPlane);
    polygon.append(OdGePoint2d(point.x, point.y));
  }
  // Both 1 and 2 are hits here: an outline that surrounds the whole footprint still covers the
  // box.
  if (odgiPolygonsOverlap(polygon.asArrayPtr(), polygon.length(), print.asArrayPtr(),
                          print.length()) == 0)
    return false;
  signalHit();
  return true;
}

// --- primitives ---

void OdGiRectIntersDetectorImpl::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                              const OdGeVector3d* normal,
                                              const OdGeVector3d* extrusion,
                                              OdGsMarker baseSubEntMarker) {
  // Without limits, an extrusion along z does not change what is seen in x and y, so the base
  // polyline is enough. Any other extrusion goes to the simplifier.
  if (extrusion &&
      (extrusion->x != 0.0 || extrusion->y != 0.0 || m_lowerEnabled || m_upperEnabled)) {
    OdGiGeometrySimplifier::polylineProc(numPoints, vertexList, normal, extrusion,
                                         baseSubEntMarker);
    return;
  }
  polylineTest(numPoints, vertexList, false);
}

void OdGiRectIntersDetectorImpl::polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                             const OdGeVector3d* normal,
                                             const OdGeVector3d* extrusion) {
  if (normal && (normal->x != 0.0 || normal->y != 0.0 || m_lowerEnabled || m_upperEnabled)) {
    OdGiGeometrySimplifier::polygonProc(numPoints, vertexList, normal, extrusion);
    return;
  }
  areaTest(numPoints, vertexList);
}

void OdGiRectIntersDetectorImpl::polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) {
  polylineTest(numPoints, vertexList, false);
}

void OdGiRectIntersDetectorImpl::triangleOut(const OdInt32* vertexIndices, const OdGeVector3d*) {
  if (!vertexIndices || !m_pVertices)
    return;
  OdGePoint3d triangle[3];
  for (int k = 0; k < 3; ++k) {
    // Indices are checked against the vertex count before use, and a bad one throws instead of
    // being skipped.
    if (vertexIndices[k] < 0 || vertexIndices[k] >= m_numVertices)
      throw OdError(eInvalidIndex);
    triangle[k] = m_pVertices[vertexIndices[k]];
  }
  areaTest(3, triangle);
}

void OdGiRectIntersDetectorImpl::shellFaceOut(OdInt32 faceListSize, const OdInt32* faceList,
                                              const OdGeVector3d* normal) {
  if (faceListSize <= 0 || !faceList || !m_pVertices)
    return;
  // The loops of the face: outer first, then holes, each as points.
  std::vector<std::vector<OdGePoint3d>> loops;
  // Each loop is a count followed by that many vertex indices, and the sign of the count is
  // ignored. The list 4, 0, 1, 2, 3, -3, 4, 5, 6 gives an outer loop of four points and a hole of
  // three.
  for (OdInt32 at = 0; at < faceListSize;) {
    const OdInt32 count = std::abs(faceList[at++]);
    // A zero count or one that runs past the list ends the reading; the loops gathered so far are
    // still tested.
    if (count == 0 || count > faceListSize - at)
      break;
    std::vector<OdGePoint3d> loop;
    for (OdInt32 i = 0; i < count; ++i) {
      const OdInt32 index = faceList[at + i];
      if (index < 0 || index >= m_numVertices)
        throw OdError(eInvalidIndex);
      loop.push_back(m_pVertices[index]);
    }
    at += count;
    loops.push_back(std::move(loop));
  }
  if (loops.empty())
    return;
  const std::vector<OdGePoint3d>& outer = loops[0];
  if (polylineTest(OdInt32(outer.size()), outer.data(), true))
    return;
  OdGeVector3d faceNormal;
  if (normal)
    faceNormal = *normal;
  else if (odgeComputePlaneNormal(outer.data(), int(outer.size()), &faceNormal) != kGeStatusOk)
    return;
  // The supplied normal may have any length, so the tolerance is scaled by it. Edge-on faces have
  // no footprint and go to the intersector as a shell of this one face.
  if (std::fabs(faceNormal.dotProduct(OdGeVector3d::kZAxis)) <= kTol * faceNormal.length()) {
    toIntersector().shellProc(m_numVertices, m_pVertices, faceListSize, faceList);
    return;
  }
  // footprint() compares the components with a fixed tolerance, which suits a unit normal.
  faceNormal.normalize();
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(faceNormal);
  Point2dArray print;
  footprint(outer[0], faceNormal, toPlane, print);
  if (print.isEmpty())
    return;
  auto toPlane2d = [&toPlane](const std::vector<OdGePoint3d>& loop) {
    Point2dArray result;
    for (OdGePoint3d point : loop) {
      point.transformBy(toPlane);
      result.append(OdGePoint2d(point.x, point.y));
    }
    return result;
  };
  const Point2dArray outer2d = toPlane2d(outer);
  const OdInt32 result = odgiPolygonsOverlap(outer2d.asArrayPtr(), outer2d.length(),
                                             print.asArrayPtr(), print.length());
  if (result == 0)
    return;
  // Holes matter only when the footprint was found inside the outer loop. A hole that surrounds it
  // in turn leaves no face there, so there is no hit; a hole that merely crosses the footprint
  // leaves part of the face in it.
  if (result == 2)
    for (std::size_t h = 1; h < loops.size(); ++h) {
      const Point2dArray hole = toPlane2d(loops[h]);
      if (odgiPolygonsOverlap(hole.asArrayPtr(), hole.length(), print.asArrayPtr(),
                              print.length()) == 2)
        return;
    }
  signalHit();
}

void OdGiRectIntersDetectorImpl::xlineProc(const OdGePoint3d& firstPoint,
                                           const OdGePoint3d& secondPoint) {
  // Lines and rays without two end points cannot be looked up in the zone table, so they go to the
  // intersector directly.
  toIntersector().xlineProc(firstPoint, secondPoint);
}

void OdGiRectIntersDetectorImpl::rayProc(const OdGePoint3d& basePoint,
                                         const OdGePoint3d& throughPoint) {
  toIntersector().rayProc(basePoint, throughPoint);
}

void OdGiRectIntersDetectorImpl::xlineDirProc(const OdGePoint3d& point,
                                              const OdGeVector3d& direction) {
  toIntersector().xlineDirProc(point, direction);
}

void OdGiRectIntersDetectorImpl::rayDirProc(const OdGePoint3d& point,
                                            const OdGeVector3d& direction) {
  toIntersector().rayDirProc(point, direction);
}

void OdGiRectIntersDetectorImpl::setExtentsProc(const OdGePoint3d* points, bool transform) {
  // Extents are passed on without a test.
  destGeometry().setExtentsProc(points, transform);
}

void OdGiRectIntersDetectorImpl::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                                 const OdGeVector3d& v,
                                                 const OdGiRasterImage* image,
                                                 const OdGePoint2d* boundary, OdUInt32 numBoundary,
                                                 bool, double, double, double) {
  // The image counts as a flat area framed by its boundary: none means the full image, two points
  // are opposite corners, and otherwise the points are the polygon itself.
  std::vector<OdGePoint2d> frame;
  auto rectangle = [&frame](const OdGePoint2d& a, const OdGePoint2d& b) {
    frame = {{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}};
  };
  if (numBoundary == 0 || !boundary) {
    if (!image)
      return;
    // Whole pixel coordinates lie at pixel centres, so the frame reaches half a pixel further: a 4
    // by 3 image spans -0.5 to 3.5 and -0.5 to 2.5.
    rectangle(OdGePoint2d(-0.5, -0.5),
              OdGePoint2d(double(image->pixelWidth()) - 0.5, double(image->pixelHeight()) - 0.5));
  } else if (numBoundary == 2) {
    rectangle(boundary[0], boundary[1]);
  } else {
    frame.assign(boundary, boundary + numBoundary);
  }
  // u and v are the steps of one pixel, which carry the frame from pixel to model coordinates.
  std::vector<OdGePoint3d> corners;
  for (const OdGePoint2d& p : frame)
    corners.push_back(origin + u * p.x + v * p.y);
  areaTest(OdInt32(corners.size()), corners.data());
}

void OdGiRectIntersDetectorImpl::metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                              const OdGeVector3d& v, const OdGiMetafile*, bool,
                                              bool) {
  // The parallelogram spanned by u and v stands for the metafile; its content is not examined, so
  // an empty spot in it also gives a hit.
  const OdGePoint3d corners[] = {origin, origin + u, origin + u + v, origin + v};
  areaTest(4, corners);
}
