// Lightweight polylines: thin runs, wide quadrilaterals and strips with mitred joints, thickness.

#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"

#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLine2d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGeVector2d.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiPolyline.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Widths and width differences up to this size count as zero.
constexpr double kWidthTol = 1e-10;
// Radians. A joint whose angle is this close to pi runs straight on, so square ends already meet
// there and no mitre is computed.
constexpr double kStraightJointTol = 0.01;
// The smallest corner, in radians, that a constant width polyline still mitres. A mitre reaches
// width / 2 / sin(angle / 2) from the vertex, and here sin(0.2527) is 0.25, so the longest one
// reaches two full widths.
constexpr double kMitreAngle = 0.50536052;
// The matching limit for varying widths: a side crossing this many times the larger joint width
// from the vertex, or more, is declined.
constexpr double kVaryingJointRatio = 2.0;
// With this draw context flag set, and outside plot generation, segments get their own selection
// markers instead of being merged into runs.
constexpr OdUInt32 kMarkerPerSegmentFlag = 0x40;

// The offset that widens a sampled line or arc at sample i.
class WidthEvaluator {
public:
  virtual ~WidthEvaluator() = default;
  virtual OdGeVector3d offsetAt(OdUInt32 index) const = 0;
};

// Radial offsets of half the width at each sample, the width running linearly from the start
// width to the end width.
class ArcWidthEval : public WidthEvaluator {
public:
  // The factors are half widths divided by the radius, so they scale the vector from the centre to
  // a sample. Radius 10, widths 2 to 4 and five samples give 0.1 rising by 0.025 to 0.2, which is
  // an offset of 2 at the end. Because they are ratios, they also hold for samples that were
  // transformed, as long as width and radius are both untransformed.
  ArcWidthEval(double startWidth, double endWidth, double radius, const OdGePoint3dArray& points,
               const OdGePoint3d& center)
      : m_first(startWidth * 0.5 / radius),
        m_increment(points.length() > 1
                        ? (endWidth - startWidth) * 0.5 / radius / double(points.length() - 1)
                        : 0.0),
        m_pPoints(&points), m_center(center) {}

  // OdError 28 for an index beyond the samples.
  OdGeVector3d offsetAt(OdUInt32 index) const override {
    if (index >= m_pPoints->length())
      throw OdError(eInvalidIndex);
    return ((*m_pPoints)[index] - m_center) * (m_first + double(index) * m_increment);
  }

private:
  double m_first;
  double m_increment;
  // Not owned. applyArcWidth resizes and overwrites this same array, so the step above is fixed at
  // construction, while the array still holds just the samples.
  const OdGePoint3dArray* m_pPoints;
  OdGePoint3d m_center;
};

// The n samples become the closed outline of 2n points: the outer side forward, the inner side
// backward.
void applyArcWidth(OdGePoint3dArray& points, const WidthEvaluator& evaluator) {
  // Taken before the resize. With three samples the outer side fills 0, 1, 2 and the inner side 5,
  // 4, 3, so sample i faces point 2n - 1 - i.
  const OdUInt32 n = points.length();
  points.resize(2 * n);
  for (OdUInt32 i = 0; i < n; ++i) {
    // The evaluator reads points[i] from this array, so the offset has to be taken first, and the
    // inner point written before points[i] is replaced by the outer one.
    const OdGeVector3d offset = evaluator.offsetAt(i);
    points[2 * n - 1 - i] = points[i] - offset;
    points[i] = points[i] + offset;
  }
}

// Whether c lies between a and b: by x when their x differ, else by y.
bool isBetween(const OdGePoint2d& c, const OdGePoint2d& a, const OdGePoint2d& b) {
  // One coordinate is enough because callers pass a point already on the line through a and b; y
  // takes over for a vertical line. The ends count as inside.
  if (std::fabs(a.x - b.x) > 1e-10)
    return c.x >= std::min(a.x, b.x) && c.x <= std::max(a.x, b.x);
  return c.y >= std::min(a.y, b.y) && c.y <= std::max(a.y, b.y);
}

bool nearZero(double width) {
  return std::fabs(width) <= kWidthTol;
}

} // namespace

// The state of one lightweight polyline being drawn.
struct OdGiGeometrySimplifier::PlineDrawer {
  OdGiGeometrySimplifier& s;
  const OdGiPolyline& polyline;
  const OdGeMatrix3d* transform;
  // Takes polyline plane coordinates, with the elevation as z, to output space, the caller's
  // transform included.
  OdGeMatrix3d toWorld;
  OdGeVector3d outputNormalValue;
  // Points at the member above, or is null when the transform flattens the plane and no normal
  // exists. A copied drawer would still point into the original.
  const OdGeVector3d* outputNormal = nullptr;
  OdGeVector3d extrusionValue;
  // Null when the thickness is within tolerance of zero; the thickness is already in output space
  // here.
  const OdGeVector3d* extrusion = nullptr;
  // Also true for a polyline without widths, which then uses a width of about zero throughout.
  bool constantWidth = false;
  double width = 0.0;
  double elevation = 0.0;
  bool closed = false;
  OdUInt32 segmentTotal = 0;
  // Output points of the thin run gathered so far. Whatever draws something else must flush it
  // first, or the drawing order changes.
  OdGePoint3dArray buffer;
  OdGePoint3dArray samples;
  // The marker handed over with the pending run. Markers count from 1, so a run that begins after
  // segment i gets i + 2.
  OdGsMarker runningMarker = 0;
  // Thin segments are merged across segment borders until a wide one interrupts them.
  bool runMode = false;
  // Thin lines with thickness are gathered into one mesh strip that has a marker for each face.
  bool thickStrip = false;
  // The pending strip holds a repeated point that the flush must leave out.
  bool coincident = false;
  // Start corners for the next wide line, right side first and then left, in the order of corners
  // 0 and 1.
  OdGePoint2d startJoint[2];
  bool startJointValid = false;

  PlineDrawer(OdGiGeometrySimplifier& simplifier, const OdGiPolyline& source,
              const OdGeMatrix3d* caller)
      : s(simplifier), polyline(source), transform(caller) {}

  OdGePoint3d placed(const OdGePoint2d& point) const {
    return toWorld * OdGePoint3d(point.x, point.y, elevation);
  }

  void widthsAt(OdUInt32 index, double& startWidth, double& endWidth) const {
    if (constantWidth) {
      startWidth = endWidth = width;
      return;
    }
    polyline.getWidthsAt(index, startWidth, endWidth);
  }

  // False, with the polyline stopped, when the draw context asks to stop; otherwise the
  // selection marker of segment i is set when asked.
  bool goOn(OdUInt32 i, bool mark) {
    // Raising stopped is what ends the loop in draw; the segment methods themselves just return.
    if (s.regenAborted()) {
      stopped = true;
      return false;
    }
    if (mark && s.m_pDrawCtx)
      setMarker(OdGsMarker(i) + 1);
    return true;
  }

  void setMarker(OdGsMarker marker) const {
    if (s.m_pTraits)
      s.m_pTraits->setSelectionMarker(marker);
  }

  void flushPolyline(OdGsMarker marker) {
    if (buffer.isEmpty())
      return;
    s.polylineProc(OdInt32(buffer.length()), buffer.asArrayPtr(), outputNormal, extrusion, marker);
    buffer.clear();
  }

  void flushThickPolyline(OdGsMarker marker) {
    if (buffer.isEmpty()) {
      coincident = false;
      return;
    }
    // Each point gives a mesh row of two vertices, the point and its extruded twin, so
    // neighbouring rows bound one wall face.
    const OdGeVector3d e = extrusion ? *extrusion : OdGeVector3d();
    OdGePoint3dArray strip;
    std::vector<OdGsMarker> markers;
    strip.append(buffer[0]);
    strip.append(buffer[0] + e);
    OdGePoint3d last = buffer[0];
    for (OdUInt32 i = 1; i < buffer.length(); ++i) {
      // Skipping a repeat avoids a face of no area. The marker below still counts by i, so later
      // faces keep the marker of their own segment.
      if (coincident && buffer[i].isEqualTo(last))
        continue;
      strip.append(buffer[i]);
      strip.append(buffer[i] + e);
      markers.push_back(marker + OdGsMarker(i) - 1);
      last = buffer[i];
    }
    // A single distinct point leaves one row and no face, so nothing is drawn. Otherwise there is
    // one marker fewer than rows, and the vector must outlive the mesh call that reads it.
    if (strip.length() > 2) {
      OdGiFaceData faceData;
      faceData.setSelectionMarkers(markers.data());
      s.meshProc(OdInt32(strip.length() / 2), 2, strip.asArrayPtr(), nullptr, &faceData, nullptr);
    }
    buffer.clear();
    coincident = false;
  }

  // The corners of a wide line at the elevation: start -/+ w0/2 n, end +/- w1/2 n with n the
  // segment's direction turned left. False (corners untouched) when both widths are 0 or less.
  static bool wideSegmentCorners(double w0, double w1, const OdGeLineSeg2d& segment,
                                 OdGePoint2d corners[4]) {
    if (w0 <= 0.0 && w1 <= 0.0)
      return false;
    // Going through the angle gives a unit direction without dividing by the segment's length.
    // From (0,0) to (10,0) with widths 2 and 4 the corners are (0,-1), (0,1), (10,2), (10,-2): 0
    // and 3 lie on the right side, 1 and 2 on the left. The joint methods rely on this order.
    const double angle = (segment.endPoint() - segment.startPoint()).angle();
    const OdGeVector2d n(std::cos(angle), std::sin(angle));
    const OdGeVector2d side(-n.y, n.x);
    corners[0] = segment.startPoint() - side * (w0 / 2.0);
    corners[1] = segment.startPoint() + side * (w0 / 2.0);
    corners[2] = segment.endPoint() + side * (w1 / 2.0);
    corners[3] = segment.endPoint() - side * (w1 / 2.0);
    return true;
  }

  // The crossing of the lines through a1, a2 and b1, b2 (global tolerance).
  bool crossing(const OdGePoint2d& a1, const OdGePoint2d& a2, const OdGePoint2d& b1,
                const OdGePoint2d& b2, OdGePoint2d& point) const {
    // Two equal points define no line, so a side or radius that has shrunk to a point declines the
    // joint.
    if (a1.isEqualTo(a2) || b1.isEqualTo(b2))
      return false;
    OdGeLine2d& first = s.tempLine2d(0);
    OdGeLine2d& second = s.tempLine2d(1);
    first.set(a1, a2);
    second.set(b1, b2);
    return first.intersectWith(second, point);
  }

  // Line a followed by line b: the end corners of a moved to the joint. False when declined.
  bool lineToLineJoint(OdUInt32 a, OdUInt32 b, OdGePoint2d cornersA[4]) const {
    double a0 = 0.0, a1 = 0.0, b0 = 0.0, b1 = 0.0;
    widthsAt(a, a0, a1);
    widthsAt(b, b0, b1);
    // Local segments, because lineSegment still holds a reference to the simplifier's scratch
    // segment while it asks for a joint; loading that one here would change the line being drawn.
    OdGeLineSeg2d segmentA;
    OdGeLineSeg2d segmentB;
    polyline.getLineSegAt(a, segmentA);
    polyline.getLineSegAt(b, segmentB);
    OdGePoint2d cornersB[4];
    wideSegmentCorners(b0, b1, segmentB, cornersB);
    wideSegmentCorners(a0, a1, segmentA, cornersA);
    if ((nearZero(a0) && nearZero(a1)) || (nearZero(b0) && nearZero(b1)))
      return false;
    const OdGeVector2d directionA = segmentA.endPoint() - segmentA.startPoint();
    const OdGeVector2d directionB = segmentB.endPoint() - segmentB.startPoint();
    if (directionA.isZeroLength() || directionB.isZeroLength())
      return false;
    // The angle between the two lines at the vertex: pi when b runs straight on, near 0 when it
    // doubles back.
    const double angle = directionA.angleTo(-directionB);
    if (std::fabs(angle - std::numbers::pi) <= kStraightJointTol)
      return false;
    const OdGePoint2d& vertex = segmentA.endPoint();
    if (constantWidth) {
      if (angle <= kMitreAngle)
        return false;
      const OdGeVector2d unitA = directionA / directionA.length();
      const OdGeVector2d unitB = directionB / directionB.length();
      const OdGeVector2d perpA = unitA.perpVector();
      const OdGeVector2d perpB = unitB.perpVector();
      // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
      // The cross product then supplies the sign: positive for a left turn.
      double turn = std::acos(std::clamp(perpA.dotProduct(perpB), -1.0, 1.0));
      if (!(perpA.crossProduct(perpB) > 0.0))
        turn = -turn;
      OdGeVector2d bisector = perpA;
      bisector.rotateBy(turn / 2.0);
      // The sine equals cos(turn / 2) and stretches the half width to the mitre length. Width 2
      // and a left turn from +x to +y give a turn of 90 degrees, a sine of 0.707 and a mitre of
      // (-1, 1), so the left corner moves back by 1 and the right one forward by 1.
      const double sine = unitA.crossProduct(bisector);
      if (std::fabs(sine) <= 1e-10)
        return false;
      const OdGeVector2d mitre = bisector * (width * 0.5 / sine);
      cornersA[2] = vertex + mitre;
      cornersA[3] = vertex - mitre;
      return true;
    }
    OdGePoint2d firstSides;
    OdGePoint2d secondSides;
    // With varying widths the sides are not parallel to the centre line, so right is crossed with
    // right and left with left. Any pair without a crossing declines the joint.
    if (!crossing(cornersA[0], cornersA[3], cornersB[0], cornersB[3], firstSides) ||
        !crossing(cornersA[1], cornersA[2], cornersB[1], cornersB[2], secondSides))
      return false;
    // The farther crossing decides. Widths 2 and 1 at the joint allow less than 4 from the vertex.
    const double distance =
        std::max((firstSides - vertex).length(), (secondSides - vertex).length());
    if (distance / std::max(a1, b0) >= kVaryingJointRatio)
      return false;
    cornersA[2] = secondSides;
    cornersA[3] = firstSides;
    return true;
  }

  // The crossings of the arc's radial line through `onArc` with the two side lines of a wide
  // line, checked against the joint's limits (D = larger width at the joint, V the vertex).
  bool radialJoint(const OdGeCircArc2d& arc, const OdGePoint2d& onArc, const OdGePoint2d corners[4],
                   const OdGePoint2d& vertex, double largerWidth, OdGePoint2d& f,
                   OdGePoint2d& h) const {
    // f lies on the line's right side and h on its left. When line and arc are tangent the radius
    // is square to the line, so f and h coincide with the square corners and their middle with the
    // vertex.
    if (!crossing(arc.center(), onArc, corners[0], corners[3], f) ||
        !crossing(arc.center(), onArc, corners[1], corners[2], h))
      return false;
    const OdGePoint2d middle((f.x + h.x) / 2.0, (f.y + h.y) / 2.0);
    // For a larger width of 4, each crossing must lie within 8 of the vertex and their middle
    // within 1, which rejects strongly skewed joints.
    if ((vertex - f).length() > 2.0 * largerWidth || (vertex - h).length() > 2.0 * largerWidth ||
        (vertex - middle).length() > largerWidth / 4.0)
      return false;
    return true;
  }

  // Line a followed by arc b: the four corners of a, the end ones on the arc's radial line.
  bool lineToArcJoint(OdUInt32 a, OdUInt32 b, OdGePoint2d cornersA[4]) const {
    double a0 = 0.0, a1 = 0.0, b0 = 0.0, b1 = 0.0;
    widthsAt(a, a0, a1);
    widthsAt(b, b0, b1);
    OdGeLineSeg2d segmentA;
    polyline.getLineSegAt(a, segmentA);
    wideSegmentCorners(a0, a1, segmentA, cornersA);
    // Only constant widths on both segments are joined this way; the corners filled in above stay
    // square otherwise.
    if (std::fabs(a0 - a1) > kWidthTol || std::fabs(b0 - b1) > kWidthTol || nearZero(a1))
      return false;
    OdGeCircArc2d arc;
    polyline.getArcSegAt(b, arc);
    OdGePoint2d f;
    OdGePoint2d h;
    if (!radialJoint(arc, arc.startPoint(), cornersA, segmentA.endPoint(), std::max(a1, b0), f, h))
      return false;
    // A skewed joint may shorten one side and lengthen the other, so it is declined only when both
    // crossings fall outside their sides.
    if (!isBetween(f, cornersA[0], cornersA[3]) && !isBetween(h, cornersA[1], cornersA[2]))
      return false;
    cornersA[2] = h;
    cornersA[3] = f;
    return true;
  }

  // Arc a followed by line b: the two start corners of b on the arc's radial line.
  bool arcToLineJoint(OdUInt32 a, OdUInt32 b, OdGePoint2d start[2]) const {
    double a0 = 0.0, a1 = 0.0, b0 = 0.0, b1 = 0.0;
    widthsAt(b, b0, b1);
    widthsAt(a, a0, a1);
    if (nearZero(b0) || std::fabs(b0 - b1) > kWidthTol || std::fabs(a0 - a1) > kWidthTol)
      return false;
    OdGeLineSeg2d segmentB;
    polyline.getLineSegAt(b, segmentB);
    OdGePoint2d cornersB[4];
    wideSegmentCorners(b0, b1, segmentB, cornersB);
    OdGeCircArc2d arc;
    polyline.getArcSegAt(a, arc);
    OdGePoint2d f;
    OdGePoint2d h;
    if (!radialJoint(arc, arc.endPoint(), cornersB, segmentB.startPoint(), std::max(b0, a1), f, h))
      return false;
    if (!isBetween(f, cornersB[0], cornersB[3]) && !isBetween(h, cornersB[1], cornersB[2]))
      return false;
    // Right then left, so the pair can replace corners 0 and 1 of the following line directly.
    start[0] = f;
    start[1] = h;
    return true;
  }

  void draw(OdUInt32 firstSegment, OdUInt32 numSegments);
  void arcSegment(OdUInt32 i, OdUInt32 end, OdGiFillTraitsSaver& saver);
  void lineSegment(OdUInt32 i, OdUInt32 end, OdGiFillTraitsSaver& saver);
  // Whether drawing goes on (false once the draw context asks to stop).
  bool segment(OdUInt32 i, OdUInt32 end, OdGiFillTraitsSaver& saver);
  bool stopped = false;
};

void OdGiGeometrySimplifier::PlineDrawer::arcSegment(OdUInt32 i, OdUInt32 end,
                                                     OdGiFillTraitsSaver& saver) {
  double w0 = 0.0, w1 = 0.0;
  widthsAt(i, w0, w1);
  if (!runMode) {
    if (thickStrip) {
      flushThickPolyline(runningMarker);
      runningMarker = OdGsMarker(i) + 2;
    } else {
      flushPolyline(runningMarker);
    }
    if (!goOn(i, true))
      return;
  }
  OdGeCircArc3d& arc3d = s.tempCircArc3d();
  polyline.getArcSegAt(i, arc3d);
  OdGeEllipArc3d& arc = s.tempEllipArc3d();
  // Held as an ellipse because a transform with unequal scales turns the circle into one. The
  // untransformed arc is kept for its radius, which is in the same units as the widths.
  arc = OdGeEllipArc3d(arc3d);
  if (transform)
    arc.transformBy(*transform);
  const OdGePoint3d center = arc.center();
  const double chordDeviation = s.deviation(0, center);
  samples.clear();
  arc.appendSamplePoints(arc.startAng(), arc.endAng(), chordDeviation, samples);
  // The saver answers with the fill type it saved, not the one in force, so this test gives the
  // same result for each segment even after a thin one has switched filling off.
  const bool filled = saver.fillType() == kOdGiFillAlways;
  if (w0 <= 0.0 && w1 <= 0.0) {
    // Filling stays on for thin segments with thickness in render modes above 1.
    if (s.m_pTraits && filled && (s.m_renderMode <= 1 || !extrusion))
      saver.set(saver.lineWeight(), kOdGiFillNever, nullptr);
    const OdUInt32 flags = s.m_pDrawCtx ? s.m_pDrawCtx->drawContextFlags() : 0;
    if (s.keepArcsOfPlines(flags)) {
      // The arc goes out as its own primitive, so the points before it must be drawn first.
      flushPolyline(runningMarker);
      if (std::fabs(arc.majorRadius() - arc.minorRadius()) <= OdGeContext::tol.equalPoint()) {
        double sweep = arc.endAng() - arc.startAng();
        // An arc that passes angle zero has its end below its start: 5.5 to 0.5 gives -5, which
        // becomes about 1.28.
        if (sweep < -1e-10)
          sweep += 2.0 * std::numbers::pi;
        s.circularArcProc(center, arc.majorRadius(), arc.normal(), arc.startPoint() - center, sweep,
                          kOdGiArcSimple, extrusion);
      } else {
        s.ellipArcProc(arc, nullptr, kOdGiArcSimple, extrusion);
      }
    } else {
      for (OdUInt32 k = 0; k < samples.length(); ++k)
        buffer.append(samples[k]);
    }
  } else {
    if (runMode) {
      flushPolyline(runningMarker);
      runningMarker = OdGsMarker(i) + 2;
      if (!goOn(i, false))
        return;
    }
    if (s.m_pTraits && filled)
      saver.set(saver.lineWeight(), kOdGiFillAlways, saver.fillPlane());
    const double radius = arc3d.radius();
    // Half the width may not exceed the radius, or the inner side would pass through the centre
    // and come out beyond it. Radius 3 and width 10 are drawn with width 6, the inner side meeting
    // at the centre.
    const double limit = 2.0 * radius;
    const ArcWidthEval evaluator(std::min(w0, limit), std::min(w1, limit), radius, samples, center);
    const OdUInt32 n = samples.length();
    applyArcWidth(samples, evaluator);
    // Each step between samples is one quadrilateral across the band. With n = 3 the first is 0,
    // 1, 4, 5 and the second 1, 2, 3, 4.
    for (OdUInt32 k = 0; k + 1 < n; ++k) {
      const OdGePoint3d quad[4] = {samples[k], samples[k + 1], samples[2 * n - 2 - k],
                                   samples[2 * n - 1 - k]};
      s.polygonProc(4, quad, outputNormal, extrusion);
    }
  }
  // An arc uses no start joint itself, so an old one is dropped before the joint for a following
  // line is tried.
  startJointValid = false;
  if (i + 1 < end && polyline.segType(i + 1) == OdGiPolyline::kLine)
    startJointValid = arcToLineJoint(i, i + 1, startJoint);
  // Samples of a thin arc are drawn at once as an extruded polyline, not mixed into the strip,
  // whose markers assume one point per segment.
  if (thickStrip) {
    if (!buffer.isEmpty())
      s.polylineProc(OdInt32(buffer.length()), buffer.asArrayPtr(), outputNormal, extrusion, -1);
    buffer.clear();
    goOn(i, false);
  }
}

void OdGiGeometrySimplifier::PlineDrawer::lineSegment(OdUInt32 i, OdUInt32,
                                                      OdGiFillTraitsSaver& saver) {
  double w0 = 0.0, w1 = 0.0;
  widthsAt(i, w0, w1);
  // Without merging, each segment first sends out what came before it, then sets its own marker.
  if (!runMode && !thickStrip) {
    flushPolyline(runningMarker);
    if (!goOn(i, true))
      return;
  }
  OdGeLineSeg2d& segment = s.tempLineSeg2d();
  polyline.getLineSegAt(i, segment);
  const bool filled = saver.fillType() == kOdGiFillAlways;
  if (w0 <= 0.0 && w1 <= 0.0) {
    if (s.m_pTraits && filled && (s.m_renderMode <= 1 || !extrusion))
      saver.set(saver.lineWeight(), kOdGiFillNever, nullptr);
    // The start is needed only for a new run; later lines share the previous end, so a run of
    // three lines holds four points.
    if (buffer.isEmpty())
      buffer.append(placed(segment.startPoint()));
    buffer.append(placed(segment.endPoint()));
    startJointValid = false;
    return;
  }
  if (thickStrip) {
    flushThickPolyline(runningMarker);
    runningMarker = OdGsMarker(i) + 2;
    if (!goOn(i, true))
      return;
  }
  if (runMode) {
    flushPolyline(runningMarker);
    runningMarker = OdGsMarker(i) + 2;
    if (!goOn(i, false))
      return;
  }
  if (s.m_pTraits && filled)
    saver.set(saver.lineWeight(), kOdGiFillAlways, saver.fillPlane());

  OdGePoint2d corners[4] = {};
  OdUInt32 next = i + 1;
  bool hasNext = true;
  // Compared with the whole polyline, not the requested range, so the last line of a partial range
  // is still joined towards its neighbour. A closed polyline wraps round to segment 0.
  if (next >= segmentTotal) {
    next = 0;
    hasNext = closed;
  }
  bool joined = false;
  bool lineJoint = false;
  if (hasNext) {
    const OdGiPolyline::SegType nextType = polyline.segType(next);
    if (nextType == OdGiPolyline::kArc) {
      joined = lineToArcJoint(i, next, corners);
    } else if (nextType == OdGiPolyline::kLine) {
      joined = lineToLineJoint(i, next, corners);
      lineJoint = joined;
    }
  }
  // A declined joint falls back to square ends.
  if (!joined)
    wideSegmentCorners(w0, w1, segment, corners);
  // This comes after the end joint, since those methods write all four corners, and before
  // startJoint is reused for the next line.
  if (startJointValid) {
    corners[0] = startJoint[0];
    corners[1] = startJoint[1];
  }
  // The next line starts where this one ends: its right start corner is this right end corner, 3,
  // and its left one is 2. Sharing the points leaves no gap between them.
  if (lineJoint) {
    startJoint[0] = corners[3];
    startJoint[1] = corners[2];
    startJointValid = true;
  } else {
    startJointValid = false;
  }
  OdGePoint3d points[8];
  // Joints are solved in the flat polyline plane; only the finished corners are moved to output
  // space.
  for (int k = 0; k < 4; ++k)
    points[k] = placed(corners[k]);
  if (!extrusion) {
    static const OdInt32 kQuad[5] = {4, 0, 1, 2, 3};
    s.shellProc(4, points, 5, kQuad, nullptr, nullptr, nullptr);
    return;
  }
  for (int k = 0; k < 4; ++k)
    points[k + 4] = points[k] + *extrusion;
  // Six faces, each a count of 4 and its indices, which makes 30 entries. Vertex k + 4 is corner k
  // moved by the extrusion.
  static const OdInt32 kBox[30] = {4, 0, 1, 2, 3, 4, 0, 1, 5, 4, 4, 4, 5, 6, 7,
                                   4, 2, 3, 7, 6, 4, 0, 3, 7, 4, 4, 1, 2, 6, 5};
  s.shellProc(8, points, 30, kBox, nullptr, nullptr, nullptr);
}

bool OdGiGeometrySimplifier::PlineDrawer::segment(OdUInt32 i, OdUInt32 end,
                                                  OdGiFillTraitsSaver& saver) {
  switch (polyline.segType(i)) {
  case OdGiPolyline::kCoincident: {
    OdGePoint2d vertex;
    polyline.getPointAt(i, vertex);
    const OdGePoint3d point = placed(vertex);
    if (thickStrip) {
      // A segment without length still adds one point, so that markers stay in step: line,
      // coincident, line gives P0, P1, P1, P2, and the last face gets the third marker. At the
      // start of a strip the point goes in twice for the same reason.
      if (buffer.isEmpty())
        buffer.append(point);
      buffer.append(point);
      coincident = true;
    } else if (buffer.isEmpty() || !buffer.last().isEqualTo(point)) {
      buffer.append(point);
    }
    break;
  }
  case OdGiPolyline::kArc:
    arcSegment(i, end, saver);
    break;
  case OdGiPolyline::kLine:
    lineSegment(i, end, saver);
    break;
  default:
    break;
  }
  return !stopped;
}

void OdGiGeometrySimplifier::PlineDrawer::draw(OdUInt32 firstSegment, OdUInt32 numSegments) {
  const OdUInt32 vertices = polyline.numVerts();
  closed = polyline.isClosed();
  segmentTotal = closed ? vertices : (vertices > 0 ? vertices - 1 : 0);
  OdUInt32 count = numSegments;
  // A count of 0 asks for the whole polyline.
  if (count == 0) {
    if (vertices == 0)
      return;
    count = segmentTotal;
  }
  const OdGeVector3d normal = polyline.normal();
  toWorld = OdGeMatrix3d::planeToWorld(normal);
  outputNormalValue = normal;
  outputNormal = &outputNormalValue;
  if (transform) {
    toWorld = *transform * toWorld;
    // The normal is rebuilt from the transformed axes, because transforming it as a plain vector
    // would not keep it perpendicular under unequal scales.
    const OdGeVector3d across =
        (toWorld * OdGeVector3d::kXAxis).crossProduct(toWorld * OdGeVector3d::kYAxis);
    outputNormal = nullptr;
    if (!across.isZeroLength(OdGeContext::tol)) {
      outputNormalValue = across.normal(OdGeContext::tol);
      outputNormal = &outputNormalValue;
    }
  }
  const double thickness = polyline.thickness();
  if (std::fabs(thickness) > OdGeContext::tol.equalPoint()) {
    extrusionValue = normal * thickness;
    if (transform)
      extrusionValue.transformBy(*transform);
    extrusion = &extrusionValue;
  }

  // Widths, elevation and closing, then the joint the last segment leaves for the first.
  width = polyline.getConstantWidth();
  constantWidth = std::fabs(width) > kWidthTol || !polyline.hasWidth();
  elevation = polyline.elevation();
  // The first line's start depends on the last segment of a closed polyline, which is drawn last,
  // so that joint is worked out ahead. When the last line is drawn it computes the same joint for
  // its end.
  if (closed && firstSegment == 0 && vertices > 1 && polyline.segType(0) == OdGiPolyline::kLine) {
    const OdUInt32 last = vertices - 1;
    if (polyline.segType(last) == OdGiPolyline::kArc) {
      startJointValid = arcToLineJoint(last, 0, startJoint);
    } else if (polyline.segType(last) == OdGiPolyline::kLine) {
      OdGePoint2d corners[4] = {};
      if (lineToLineJoint(last, 0, corners)) {
        startJoint[0] = corners[3];
        startJoint[1] = corners[2];
        startJointValid = true;
      }
    }
  }

  // Lives until draw returns, so the caller's traits come back on the early exits too.
  OdGiFillTraitsSaver saver(s.m_pDrawCtx, s.m_pTraits, OdDb::LineWeight(0), kOdGiFillNever);
  runningMarker = OdGsMarker(firstSegment) + 1;
  if (s.m_pDrawCtx) {
    const OdGiContext* context = s.m_pDrawCtx->giContext();
    // Without a draw context this stays false and segments are sent out one by one.
    runMode = (context && context->isPlotGeneration()) ||
              !(s.m_pDrawCtx->drawContextFlags() & kMarkerPerSegmentFlag);
  }
  thickStrip = !runMode && extrusion && !extrusion->isZeroLength() && s.m_renderMode >= 3;
  buffer.setCapacity(count + 1);

  // A lone vertex has no segments for the loop, so it is drawn as a polyline of one point,
  // extruded if there is thickness.
  if (vertices == 1 && numSegments == 0) {
    OdGePoint2d vertex;
    polyline.getPointAt(0, vertex);
    const OdGePoint3d point = placed(vertex);
    s.polylineProc(1, &point, outputNormal, extrusion, -1);
    return;
  }
  const OdUInt32 end = firstSegment + count;
  // When the draw context asks to stop, the pending run is dropped undrawn.
  for (OdUInt32 i = firstSegment; i < end; ++i)
    if (!segment(i, end, saver))
      return;
  // The last run has no later segment to push it out.
  if (thickStrip)
    flushThickPolyline(runningMarker);
  else
    flushPolyline(runningMarker);
}

void OdGiGeometrySimplifier::plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform,
                                       OdUInt32 firstSegment, OdUInt32 numSegments) {
  PlineDrawer drawer(*this, polyline, transform);
  drawer.draw(firstSegment, numSegments);
}
