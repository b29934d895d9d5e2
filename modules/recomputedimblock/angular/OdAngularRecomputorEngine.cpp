/*
 * Computes where the arc, arrowheads, extension line ends and text of angular and arc-length
 * dimensions go, in a flat plane with z at 0. The layout step derives directions, radius, sweep
 * and line ends from the definition points; the fit, text placement and arc splitting then read
 * and change the same members, so the order of calls matters. Arrow angles need the radius, the
 * fit needs arrow angles and sweep, placement needs the fit flags, and the arrow sides need the
 * final arrowsInside. The derived engines differ in how they find the arc and, for arc length, in
 * the symbol that goes with the text.
 */
#include "modules/recomputedimblock/angular/OdAngularRecomputorEngine.h"

#include "database/entities/text/OdDbMText.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double kPi = std::numbers::pi;
const OdGeVector3d kZAxis(0, 0, 1);

// Looks at x and y only, so a vector along Z counts as having no length. The tolerance is an
// absolute length, not a ratio.
bool isZeroLength(const OdGeVector3d& v, double tol = 1e-10) {
  return std::hypot(v.x, v.y) <= tol;
}

// The counter-clockwise angle from u to v, 0 to 2 pi.
double ccwAngle(const OdGeVector3d& u, const OdGeVector3d& v) {
  // The cross product serves as sine and the dot product as cosine, so neither vector has to be a
  // unit vector. From (1,0) to (0,-1) atan2 gives -90 degrees, which becomes 270.
  double a = std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
  if (a < 0.0)
    a += 2.0 * kPi;
  return a;
}

// The direction of an in-plane vector, 0 to 2 pi.
double directionOf(const OdGeVector3d& v) {
  double a = std::atan2(v.y, v.x);
  if (a < 0.0)
    a += 2.0 * kPi;
  return a;
}

// A unit vector, or `fallback` for one of no length.
OdGeVector3d unit(const OdGeVector3d& v, const OdGeVector3d& fallback = OdGeVector3d(0, 1, 0)) {
  const double length = std::hypot(v.x, v.y);
  // The limit is barely above zero, so even a very short vector is scaled to length 1. The
  // fallback avoids a division by zero and is +Y unless the caller passes another.
  return length <= 1e-300 ? fallback : OdGeVector3d(v.x / length, v.y / length, 0.0);
}

// v turned a quarter turn counter-clockwise.
OdGeVector3d perp(const OdGeVector3d& v) {
  return OdGeVector3d(-v.y, v.x, 0.0);
}

// Turns v by `angle` radians, counter-clockwise when positive. The length is kept and z is
// dropped.
OdGeVector3d turned(const OdGeVector3d& v, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return OdGeVector3d(v.x * c - v.y * s, v.x * s + v.y * c, 0.0);
}

// The result lies at z = 0 whatever z the point or the centre had, which keeps later distances
// planar.
OdGePoint3d turnedAbout(const OdGePoint3d& p, const OdGePoint3d& centre, double angle) {
  const OdGeVector3d v = turned(OdGeVector3d(p.x - centre.x, p.y - centre.y, 0.0), angle);
  return OdGePoint3d(centre.x + v.x, centre.y + v.y, 0.0);
}

// Whether the segments a-b and c-d meet.
bool segmentsMeet(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c,
                  const OdGePoint3d& d) {
  auto cross = [](const OdGePoint3d& o, const OdGePoint3d& p, const OdGePoint3d& q) {
    return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
  };
  // The sign of each value tells on which side of one segment's line an end of the other lies.
  // Opposite signs in both pairs mean a true crossing.
  const double d1 = cross(c, d, a);
  const double d2 = cross(c, d, b);
  const double d3 = cross(a, b, c);
  const double d4 = cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
    return true;
  // Called for points already found to be on the line p-q, so a bounding box test, widened by
  // 1e-12, is enough to tell whether r lies between the ends.
  auto onSegment = [](const OdGePoint3d& p, const OdGePoint3d& q, const OdGePoint3d& r) {
    return std::min(p.x, q.x) - 1e-12 <= r.x && r.x <= std::max(p.x, q.x) + 1e-12 &&
           std::min(p.y, q.y) - 1e-12 <= r.y && r.y <= std::max(p.y, q.y) + 1e-12;
  };
  const double eps = 1e-20;
  // Touching ends and overlapping segments on one line count as meeting too, so a text that just
  // touches a guard line does not fit.
  return (std::fabs(d1) <= eps && onSegment(c, d, a)) ||
         (std::fabs(d2) <= eps && onSegment(c, d, b)) ||
         (std::fabs(d3) <= eps && onSegment(a, b, c)) ||
         (std::fabs(d4) <= eps && onSegment(a, b, d));
}

// The crossings of a circle with the infinite line through p along d: 0, 1 or 2.
int circleLine(const OdGePoint3d& centre, double r, const OdGePoint3d& p, const OdGeVector3d& d,
               OdGePoint3d& first, OdGePoint3d& second) {
  // Puts p + t * d into the circle's equation and solves the quadratic for t. d need not be a unit
  // vector, and t is not limited to 0 to 1: a caller that wants a segment has to check that
  // itself.
  const double dd = d.x * d.x + d.y * d.y;
  if (dd <= 1e-300)
    return 0;
  const double fx = p.x - centre.x;
  const double fy = p.y - centre.y;
  const double b = 2.0 * (fx * d.x + fy * d.y);
  const double c = fx * fx + fy * fy - r * r;
  const double disc = b * b - 4.0 * dd * c;
  // On a miss `first` and `second` stay untouched, so the count has to be checked before they are
  // read.
  if (disc < 0.0)
    return 0;
  const double root = std::sqrt(disc);
  const double t1 = (-b - root) / (2.0 * dd);
  const double t2 = (-b + root) / (2.0 * dd);
  first = OdGePoint3d(p.x + d.x * t1, p.y + d.y * t1, 0.0);
  second = OdGePoint3d(p.x + d.x * t2, p.y + d.y * t2, 0.0);
  // `first` is the crossing with the smaller t. At a tangent point both outputs are set to the
  // same point and the count is 1.
  return root == 0.0 ? 1 : 2;
}

// Extension directions from a vertex (Z-turn factor for a missing second origin).
void directionsFromVertex(const OdGePoint3d& first, const OdGePoint3d& second,
                          const OdGePoint3d& arc, const OdGePoint3d& vertex, double secondFactor,
                          OdGeVector3d& dir1, OdGeVector3d& dir2) {
  // An origin that lies on the vertex gives no direction of its own, so one is made up by turning
  // the other origin's direction towards the arc point and past it.
  const OdGeVector3d d1 = first - vertex;
  const OdGeVector3d d2 = second - vertex;
  const OdGeVector3d a = arc - vertex;
  const OdGeVector3d up(0, 1, 0);
  // The smaller turn from `from` to `a` as a signed angle (positive about +Z).
  auto smallerTurn = [&](const OdGeVector3d& from) {
    // A counter-clockwise angle of 270 degrees becomes -90, so the made-up direction is turned the
    // short way towards the arc point.
    const double ccw = ccwAngle(from, a);
    return ccw <= kPi ? ccw : -(2.0 * kPi - ccw);
  };
  if (isZeroLength(d1)) {
    if (isZeroLength(d2) || isZeroLength(a)) {
      // With nothing left to tell a direction, both become +Y and the sweep comes out as 0.
      dir1 = dir2 = up;
    } else {
      dir1 = turned(d2, 3.0 * smallerTurn(d2));
      dir2 = d2;
    }
  } else if (isZeroLength(d2)) {
    if (isZeroLength(a)) {
      dir1 = dir2 = up;
    } else {
      // With the first direction at 0 degrees and the arc point at 30, a factor of 1.5 puts the
      // second direction at 45 degrees and a factor of 3 puts it at 90. Both factors exceed 1, so
      // the arc point stays between the two directions.
      dir2 = turned(d1, secondFactor * smallerTurn(d1));
      dir1 = d1;
    }
  } else {
    dir1 = d1;
    dir2 = d2;
  }
  dir1 = unit(dir1);
  dir2 = unit(dir2);
}

} // namespace

// --- Base ----------------------------------------------------------------------------------------

void OdAngularRecomputorEngine::transformToPlane(const OdGeMatrix3d& worldToPlane) {
  // The base moves its own points; the vertex and the arc point are added here and flattened to z
  // = 0, because distances such as the radius are taken from them.
  OdRecomputorEngine::transformToPlane(worldToPlane);
  center.transformBy(worldToPlane);
  center.z = 0.0;
  arcPoint.transformBy(worldToPlane);
  arcPoint.z = 0.0;
}

// Besides the lengths, keeps each arrow as an angle on the arc. The angles are taken with the
// radius at the time of the call, so the radius has to be settled first and a later change of it
// does not reach them.
void OdAngularRecomputorEngine::setArrowParams(double arrow1, double arrow2, double fitArrow,
                                               OdUInt8 flipped1, OdUInt8 flipped2) {
  OdRecomputorEngine::setArrowParams(arrow1, arrow2, fitArrow, flipped1, flipped2);
  arrow1Angle = chordAngle(arrow1Size, radius);
  arrow2Angle = chordAngle(arrow2Size, radius);
}

// The direction whose y sign decides, in placeTextBeyondArcEnd, whether the level line beyond the
// arc runs left or right. Arc length overrides it for narrow arcs.
OdGeVector3d OdAngularRecomputorEngine::referenceDirection() {
  return textRadialDirection;
}

// Called by computeArcGeometry to fill auxDir1 and auxDir2; the base leaves both as they are.
void OdAngularRecomputorEngine::extensionDirections() {}
void OdAngularRecomputorEngine::layoutArc() {}

double OdAngularRecomputorEngine::measure() {
  return 0.0;
}

void OdAngularRecomputorEngine::computeArcGeometry() {
  // The directions come first, since both the sector test and the swap work on them.
  extensionDirections();
  const OdGeVector3d a = arcPoint - center;
  // The arc point lies in the counter-clockwise sector from the first to the second direction just
  // when the two partial turns add up to the whole. With directions at 0 and 90 degrees, an arc
  // point at 45 gives 45 + 45 = 90 and nothing changes; one at 180 gives 180 + 270 = 450, so the
  // sides are exchanged and the sector becomes the 270 degrees from 90 to 360.
  const double s = ccwAngle(auxDir1, a) + ccwAngle(a, auxDir2);
  const double c = ccwAngle(auxDir1, auxDir2);
  if (std::fabs(s - c) > 1e-10) {
    std::swap(defPoint1, defPoint2);
    std::swap(auxDir1, auxDir2);
  }
  auxDir1 = unit(auxDir1);
  auxDir2 = unit(auxDir2);
  // Measured after the swap, so it belongs to the origin that is now first. Later code compares it
  // with the radius to see whether the origins lie inside or outside the arc.
  secondaryRadius = center.distanceTo(defPoint1);
  radius = center.distanceTo(arcPoint);
}

// Needs the extension line ends, the arc centre and the default text position, so the layout has
// to run before it.
void OdAngularRecomputorEngine::computeArcAngles() {
  startAngle = directionOf(xLine1End - arcCenter);
  endAngle = directionOf(xLine2End - arcCenter);
  // With the default text on the centre there is no radial direction to take, so the opposite of
  // the summed extension directions is used instead.
  if (defaultTextPosition.isEqualTo(arcCenter))
    textRadialDirection = unit(-(auxDir1 + auxDir2));
  else
    textRadialDirection = unit(defaultTextPosition - arcCenter);
}

OdGeVector3d OdAngularRecomputorEngine::bisector(const OdGePoint3d& a, const OdGePoint3d& b,
                                                 const OdGePoint3d& c, const OdGePoint3d& d) const {
  // The sum of two unit vectors halves the angle between them, but the smaller one: for directions
  // at 0 and 270 degrees it points to -45. Callers with a sweep above 180 degrees negate the
  // result, here to 135, the middle of the arc.
  OdGeVector3d sum = unit(auxDir1) + unit(auxDir2);
  if (isZeroLength(sum)) {
    // Opposite directions cancel out, so the bisector is taken square to the line a-b, or to c-d
    // if a and b coincide. With a = (1,0) and b = (-1,0) this gives +Y, the middle of the arc from
    // 0 to 180 degrees.
    sum = perp(a - b);
    if (isZeroLength(sum))
      sum = perp(c - d);
  }
  return unit(sum);
}

// --- Fit -----------------------------------------------------------------------------------------

OdUInt8 OdAngularRecomputorEngine::textFitsBetween(const OdGePoint3d& p, const OdGePoint3d& q) {
  // Through p and q run two guard lines square to the chord between the extension line ends, each
  // reaching two radii to both sides. The text fits when its box touches neither; without a chord
  // there is no guard direction and the answer is 0.
  const OdGeVector3d chord = xLine1End - xLine2End;
  if (isZeroLength(chord))
    return 0;
  const OdGeVector3d across = unit(perp(chord)) * (2.0 * radius);
  const double w = textWidth(1) / 2.0;
  const double h = textHeight(1) / 2.0;
  // The corners are stored as two diagonal pairs, 0-1 and 2-3. A line through a rectangle crosses
  // at least one diagonal, so the four sides need no test.
  OdGePoint3d corners[4] = {
      OdGePoint3d(textPosition.x - w, textPosition.y - h, 0.0),
      OdGePoint3d(textPosition.x + w, textPosition.y + h, 0.0),
      OdGePoint3d(textPosition.x + w, textPosition.y - h, 0.0),
      OdGePoint3d(textPosition.x - w, textPosition.y + h, 0.0),
  };
  // With dimTih set the box is tested level; otherwise it is turned with the text about its
  // middle.
  if (!dimTih) {
    const OdGePoint3d middle(textPosition.x, textPosition.y, 0.0);
    for (OdGePoint3d& corner : corners)
      corner = turnedAbout(corner, middle, textRotation);
  }
  for (const OdGePoint3d& guard : {p, q}) {
    const OdGePoint3d g(guard.x, guard.y, 0.0);
    for (int diagonal = 0; diagonal < 2; ++diagonal)
      if (segmentsMeet(corners[2 * diagonal], corners[2 * diagonal + 1], g - across, g + across))
        return 0;
  }
  return 1;
}

void OdAngularRecomputorEngine::testFit(OdUInt8 checkText, OdUInt8 checkArrows,
                                        OdUInt8 reserveGap) {
  // The flags are cleared first, so whatever is not checked or does not fit ends as 0. The order
  // of tests goes from text and arrows together to each of them alone.
  arrowsFit = allFit = textFits = 0;
  gapAngle = chordAngle(textGap, radius);
  const double g = reserveGap ? gapAngle : 0.0;
  computeFrameBox(0);
  if (checkArrows) {
    // With arrows of 10 degrees each and a gap of 2, the sweep has to exceed 24 degrees, and the
    // guards then stand 12 degrees inside each end of the arc.
    if (checkText && arrow1Angle + arrow2Angle + 2.0 * g < sweepAngle) {
      const OdGePoint3d p = turnedAbout(xLine1End, arcCenter, g + arrow1Angle);
      const OdGePoint3d q = turnedAbout(xLine2End, arcCenter, -(g + arrow2Angle));
      if (textFitsBetween(p, q)) {
        arrowsFit = allFit = textFits = 1;
        // Leaves before the text-only test, so textWide is set only when text and arrows did not
        // fit together.
        return;
      }
    }
    if (arrow1Angle + arrow2Angle < sweepAngle)
      arrowsFit = 1;
  }
  if (checkText) {
    const OdGePoint3d p = turnedAbout(xLine1End, arcCenter, g);
    const OdGePoint3d q = turnedAbout(xLine2End, arcCenter, -g);
    textFits = textFitsBetween(p, q);
    textWide = 1;
  }
}

void OdAngularRecomputorEngine::fitTextAndArrows(OdInt16 fitMode, bool textInsideForced) {
  textPosition = defaultTextPosition;
  // For these justifications the text goes along an extension line, not between the lines, so only
  // the arrows are tested and decideFit is not asked.
  if (dimJust > 2) {
    arrowsFit = allFit = textFits = 0;
    gapAngle = chordAngle(textGap, radius);
    computeFrameBox(0);
    arrowsFit = arrow1Angle + arrow2Angle < sweepAngle ? 1 : 0;
    if (!arrowsFit)
      arrowsInside = 0;
    return;
  }
  // The gap beside the text is reserved only with dimTad 0, where the text interrupts the arc;
  // raised text needs none.
  testFit(1, 1, dimTad == 0 ? 1 : 0);
  // Forced text stays between the lines whatever the test says, and the arrows follow their own
  // result.
  if (textInsideForced) {
    textInside = 1;
    arrowsInside = arrowsFit;
  } else {
    decideFit(fitMode);
  }
  // A text with its own rotation is left alone; dimTih and dimToh can make only an unrotated text
  // level.
  if (textRotated)
    return;
  if ((textInside && dimTih) || (!textInside && dimToh))
    textHorizontal = 1;
  if (textHorizontal) {
    textRotation = 0.0;
    textDirection = horizontalX;
  }
}

// --- What is drawn on the arc --------------------------------------------------------------------

void OdAngularRecomputorEngine::resolveArrowSides() {
  // A flipped arrow points to the side opposite to the common arrowsInside. The directions, the
  // trimming and the outside arcs all read these two flags, so this has to run before them and
  // after the last change of arrowsInside.
  arrow1Inward = arrow1Flipped ? !arrowsInside : arrowsInside;
  arrow2Inward = arrow2Flipped ? !arrowsInside : arrowsInside;
}

void OdAngularRecomputorEngine::computeArrowDirections() {
  const double s1 = arrow1Inward ? 1.0 : -1.0;
  const double s2 = arrow2Inward ? -1.0 : 1.0;
  // The tangent is turned by half the arrow's angle so that the arrow follows the chord of the arc
  // it covers. At a start direction of 0 degrees an inward arrow of 10 degrees gets 90 + 5 = 95,
  // the direction of the chord from 0 to 10; an outward one gets 270 - 5 = 265.
  arrow1Dir = turned(perp(unit(auxDir1)) * s1, s1 * arrow1Angle / 2.0);
  arrow2Dir = turned(perp(unit(auxDir2)) * s2, s2 * arrow2Angle / 2.0);
  // A flipped arrow of no size is turned a further quarter turn, from the tangent to the radius.
  if (arrow1Flipped && std::fabs(arrow1Size) <= 1e-10)
    arrow1Dir = perp(arrow1Dir);
  if (arrow2Flipped && std::fabs(arrow2Size) <= 1e-10)
    arrow2Dir = perp(arrow2Dir);
}

void OdAngularRecomputorEngine::trimArcForArrows() {
  // An inward arrow covers part of the arc, which is shortened by that much; an outward one leaves
  // its end alone. The results are not brought back to 0 to 2 pi.
  trimmedStartAngle = arrow1Inward ? startAngle + arrow1Angle : startAngle;
  trimmedEndAngle = arrow2Inward ? endAngle - arrow2Angle : endAngle;
}

// The arc runs counter-clockwise from `from` to `to`, so callers pass the smaller angle first.
// `from` may be negative, and a second call for the same arc replaces the first.
void OdAngularRecomputorEngine::setOutsideArc(OdGeCircArc2d& arc, OdUInt8& flag, double from,
                                              double to) {
  arc.set(OdGePoint2d(arcCenter.x, arcCenter.y), radius, from, to);
  flag = 1;
}

void OdAngularRecomputorEngine::computeOutsideArcs(double arrowLength, bool suppressOutside) {
  const double o = chordAngle(arrowLength, radius);
  // A text placed by the user needs no arc here; computeExtensionArc deals with it.
  const bool textOutside = !textInside && !userTextPosition;
  // With the arcs beyond the arrows suppressed, only the one leading to an outside text remains.
  // It begins at the extension line itself and is 2 * o long. dimJust 0 and 2 put it at the start
  // of the arc, 1 at the end.
  if (!arrowsInside && suppressOutside) {
    if (textOutside) {
      if ((dimJust == 0 || dimJust == 2) && !arrow1Inward)
        setOutsideArc(outsideArc1, drawOutsideArc1, startAngle - 2.0 * o, startAngle);
      if (dimJust == 1 && !arrow2Inward)
        setOutsideArc(outsideArc2, drawOutsideArc2, endAngle, endAngle + 2.0 * o);
    }
  } else if (!arrowsInside) {
    if (std::fabs(arrow1Size) <= 1e-10 && std::fabs(arrow2Size) <= 1e-10)
      return;
    // The piece starts behind the arrow: with the arc starting at 30 degrees, an arrow of 5 and o
    // of 5, it runs from 20 to 25.
    if (!arrow1Inward)
      setOutsideArc(outsideArc1, drawOutsideArc1, startAngle - arrow1Angle - o,
                    startAngle - arrow1Angle);
    if (!arrow2Inward)
      setOutsideArc(outsideArc2, drawOutsideArc2, endAngle + arrow2Angle,
                    endAngle + arrow2Angle + o);
  } else if (textOutside) {
    if (dimJust == 0 || dimJust == 2)
      setOutsideArc(outsideArc1, drawOutsideArc1, startAngle - o, startAngle);
    if (dimJust == 1)
      setOutsideArc(outsideArc2, drawOutsideArc2, endAngle, endAngle + o);
  }
  // An arrow can point outwards by its own flip although arrowsInside is set, so it gets its piece
  // here, replacing any arc the cases above set on that side.
  if (arrow1Flipped && !arrow1Inward && std::fabs(arrow1Angle) > 1e-10)
    setOutsideArc(outsideArc1, drawOutsideArc1, startAngle - arrow1Angle - o,
                  startAngle - arrow1Angle);
  if (arrow2Flipped && !arrow2Inward && std::fabs(arrow2Angle) > 1e-10)
    setOutsideArc(outsideArc2, drawOutsideArc2, endAngle + arrow2Angle, endAngle + arrow2Angle + o);
}

void OdAngularRecomputorEngine::computeHalfLineLimits() {
  // A split arc has its gap already worked out. Otherwise the limits are laid around the text's
  // direction: text at 90 degrees with a half width of 8 and a gap of 2 gives 80 and 100.
  if (lineSegmentCount == 2) {
    afterTextAngle = gapEndAngle;
    beforeTextAngle = gapStartAngle;
    return;
  }
  const double t = directionOf(textPosition - arcCenter);
  const double w = chordAngle(textWidth(0) / 2.0, radius);
  gapAngle = chordAngle(textGap, radius);
  afterTextAngle = t + gapAngle + w;
  beforeTextAngle = t - gapAngle - w;
}

// --- Three-point and two-line --------------------------------------------------------------------

void Od3PointAngularRecomputorEngine::extensionDirections() {
  // The factor 1.5 is used when the second origin lies on the vertex: the made-up direction goes
  // half as far again as the arc point.
  directionsFromVertex(defPoint1, defPoint2, arcPoint, center, 1.5, auxDir1, auxDir2);
}

// Returns the sweep in radians. It works out the directions itself, so it does not need layoutArc
// first, but it may exchange the two origins.
double Od3PointAngularRecomputorEngine::measure() {
  computeArcGeometry();
  sweepAngle = ccwAngle(auxDir1, auxDir2);
  return sweepAngle;
}

void Od3PointAngularRecomputorEngine::layoutArc() {
  computeArcGeometry();
  sweepAngle = ccwAngle(auxDir1, auxDir2);
  arcCenter = center;
  // Taken after computeArcGeometry, because a swap of the origins reverses the fallback for a
  // sweep of 180 degrees.
  OdGeVector3d b = bisector(defPoint1, defPoint2, defPoint1, defPoint2);
  xLine1End = arcCenter + auxDir1 * radius;
  xLine2End = arcCenter + auxDir2 * radius;
  // Beyond 180 degrees the bisector points into the part the arc leaves out, so it is reversed.
  if (sweepAngle > kPi)
    b.negate();
  arrow1Point = xLine1End;
  arrow2Point = xLine2End;
  defaultTextPosition = arcCenter + b * radius;
}

// Unlike the three-point layout, this takes the vertex, the radius, the extension line ends and
// the start and end angles as already set, and only orders them and derives the rest.
void Od2LineAngularRecomputorEngine::deriveDefaultGeometry() {
  arcCenter = center;
  const OdGeVector3d a = arcPoint - center;
  auxDir1 = defPoint1 - center;
  // An origin on the vertex gives no direction, so the end of its extension line stands in.
  if (isZeroLength(auxDir1, 1e-6))
    auxDir1 = xLine1End - center;
  auxDir2 = defPoint2 - center;
  if (isZeroLength(auxDir2, 1e-6))
    auxDir2 = xLine2End - center;
  if (std::fabs(ccwAngle(auxDir1, a) + ccwAngle(a, auxDir2) - ccwAngle(auxDir1, auxDir2)) > 1e-6) {
    // Everything kept per side is exchanged together; leaving one out would pair a line with the
    // other side's angle or flag. sidesSwapped records the exchange for later steps.
    std::swap(defPoint1, defPoint2);
    std::swap(xLine1End, xLine2End);
    std::swap(auxDir1, auxDir2);
    std::swap(startAngle, endAngle);
    std::swap(extensionLine1Needed, extensionLine2Needed);
    sidesSwapped = 1;
  }
  sweepAngle = ccwAngle(auxDir1, auxDir2);
  const OdGeVector3d b = bisector(defPoint1, defPoint2, xLine1End, xLine2End);
  arrow1Point = xLine1End;
  arrow2Point = xLine2End;
  defaultTextPosition = arcCenter + b * radius;
  // Half the radius keeps the origins counted as inside the arc, so dimTad 2 moves the text away
  // from the centre in applyVerticalPlacement.
  secondaryRadius = radius / 2.0;
  auxDir1 = unit(auxDir1);
  auxDir2 = unit(auxDir2);
  if (defaultTextPosition.isEqualTo(arcCenter))
    textRadialDirection = unit(-(auxDir1 + auxDir2));
  else
    textRadialDirection = unit(defaultTextPosition - arcCenter);
}

// --- Arc length ----------------------------------------------------------------------------------

void OdArcLenRecomputorEngine::extensionDirections() {
  // With the second origin on the vertex the factor here is 3, the same as directionsFromVertex
  // uses for a missing first origin.
  directionsFromVertex(defPoint1, defPoint2, arcPoint, center, 3.0, auxDir1, auxDir2);
}

double OdArcLenRecomputorEngine::measure() {
  computeArcGeometry();
  sweepAngle = ccwAngle(auxDir1, auxDir2);
  // The length is that of the arc through the first origin, not of the drawn one: a sweep of pi /
  // 2 at a secondary radius of 10 gives about 15.71 however far out the dimension arc lies.
  return sweepAngle * secondaryRadius;
}

void OdArcLenRecomputorEngine::layoutArc() {
  computeArcGeometry();
  sweepAngle = ccwAngle(auxDir1, auxDir2);
  arcCenter = center;
  double g = radius - secondaryRadius;
  OdGeVector3d b = bisector(defPoint1, defPoint2, defPoint1, defPoint2);
  // Below 90 degrees the extension lines run parallel to the bisector; from 90 degrees on they run
  // radially, as in the three-point layout.
  if (sweepAngle < kPi / 2.0) {
    // The arc point is nearer to the vertex than the origins. The arc then keeps the origins'
    // radius and its centre slides along the bisector until the arc passes through the arc point.
    // With origins at 10 and the arc point 8 out on the bisector, the candidates are -2 and 18; -2
    // is nearer to the vertex, so radius is 10 and g is 2.
    if (g < 0.0) {
      OdGePoint3d first, second;
      if (circleLine(arcPoint, secondaryRadius, center, b, first, second) > 0) {
        arcCenter = first.distanceTo(center) <= second.distanceTo(center) ? first : second;
        arcCenter.z = 0.0;
      }
      radius = secondaryRadius;
      g = arcCenter.distanceTo(center);
    }
    xLine1End = defPoint1 + b * g;
    xLine2End = defPoint2 + b * g;
    // Shifting an origin by g along the bisector does not in general land on the arc, so each end
    // is moved along its own line to the nearer crossing. With g = 0 the line has no direction,
    // circleLine returns 0 and the end stays on the origin.
    for (auto [end, origin] : {std::pair<OdGePoint3d*, const OdGePoint3d*>{&xLine1End, &defPoint1},
                               {&xLine2End, &defPoint2}}) {
      OdGePoint3d first, second;
      if (circleLine(arcCenter, radius, *origin, *end - *origin, first, second) > 0)
        *end = first.distanceTo(*end) <= second.distanceTo(*end) ? first : second;
    }
    // Directions and sweep are taken again from the arc's centre, so from here on sweepAngle
    // describes the drawn arc and may differ from the measured angle.
    auxDir1 = xLine1End - arcCenter;
    auxDir2 = xLine2End - arcCenter;
    sweepAngle = ccwAngle(auxDir1, auxDir2);
    defaultTextPosition = turnedAbout(xLine1End, arcCenter, sweepAngle / 2.0);
  } else {
    xLine1End = arcCenter + auxDir1 * radius;
    xLine2End = arcCenter + auxDir2 * radius;
    if (sweepAngle > kPi)
      b.negate();
    defaultTextPosition = arcCenter + b * radius;
  }
  arrow1Point = xLine1End;
  arrow2Point = xLine2End;
  auxDir1 = unit(auxDir1);
  auxDir2 = unit(auxDir2);
}

// The symbol is sized and placed from the text's height and width, so it is built after the base
// has measured them.
void OdArcLenRecomputorEngine::measureText(OdDbMText* text, OdUInt8 remeasure) {
  OdAngularRecomputorEngine::measureText(text, remeasure);
  buildArcSymbol();
}

// Label and rate change the measured size, so the symbol is built once more afterwards.
void OdArcLenRecomputorEngine::measureInspectionTexts(OdDbMText* label, OdDbMText* rate,
                                                      OdUInt8 remeasure) {
  OdAngularRecomputorEngine::measureInspectionTexts(label, rate, remeasure);
  buildArcSymbol();
}

void OdArcLenRecomputorEngine::buildArcSymbol() {
  const double x = textPosition.x;
  const double y = textPosition.y;
  const double h = textHeight(0);
  const double w = textWidth(0);
  if (arcSymbolKind == 0) {
    // The symbol stands in front of the text as a half circle of radius 0.8 * h. With h = 1, w = 4
    // and no label or rate, k is 0.2, the centre lies 3 left of the text's middle and the symbol
    // spans 3.8 to 2.2 left of it.
    const bool inspectionTexts = labelShown || rateShown;
    const double width = inspectionTexts ? w - h : w;
    const double k = inspectionTexts ? 0.7 * h : 0.2 * h;
    symbolArc =
        OdGeCircArc2d(OdGePoint2d(x - width / 2.0 - k - 0.8 * h, y - 0.4 * h), 0.8 * h, 0.0, kPi);
  } else if (arcSymbolKind == 1) {
    // The symbol stands above the text: an arc from about 46 to 134 degrees about a point near the
    // text's middle, with its top 1.1 * h above that middle.
    symbolArc = OdGeCircArc2d(OdGePoint2d(x, y + h / 80.0), 1.0875 * h, 0.809784, 2.33181);
  }
}

void OdArcLenRecomputorEngine::alignArcSymbol(const OdDbMText* text) {
  // The symbol is rebuilt level at the current text position before it is turned, so repeated
  // calls do not add up their turns. Without a text the turn is 0.
  buildArcSymbol();
  if (arcSymbolKind != 0 && arcSymbolKind != 1)
    return;
  const double turn = text ? text->rotation() : 0.0;
  const OdGePoint3d centre(symbolArc.center().x, symbolArc.center().y, 0.0);
  const OdGePoint3d moved =
      turnedAbout(centre, OdGePoint3d(textPosition.x, textPosition.y, 0.0), turn);
  symbolArc = OdGeCircArc2d(OdGePoint2d(moved.x, moved.y), symbolArc.radius(),
                            symbolArc.startAng() + turn, symbolArc.endAng() + turn);
}

void OdArcLenRecomputorEngine::computeFrameBox(OdUInt8 withSymbol) {
  if (labelShown || rateShown) {
    OdAngularRecomputorEngine::computeFrameBox(withSymbol);
    return;
  }
  // Without a measured text the frame is reset to empty, so an older frame cannot be taken for a
  // current one.
  if (!textBox.isValidExtents()) {
    frameBox = OdGeExtents3d();
    return;
  }
  OdGePoint3d low = textBox.minPoint();
  OdGePoint3d high = textBox.maxPoint();
  // The half circle ends at 180 degrees, its leftmost point, so the frame is stretched left to
  // take it in. For the symbol above, the frame's top goes to the height of the arc's start.
  if (withSymbol && arcSymbolKind == 0)
    low.x = symbolArc.endPoint().x;
  else if (withSymbol && arcSymbolKind == 1)
    high.y = symbolArc.startPoint().y;
  frameBox.set(OdGePoint3d(low.x - textGap, low.y - textGap, low.z),
               OdGePoint3d(high.x + textGap, high.y + textGap, high.z));
}

// Reverses textFits when the arrows leave no room on the arc and the straight line between the
// arrow points runs through the text box. It reverses the flag rather than setting it, so a second
// call in the same state undoes the first.
void OdArcLenRecomputorEngine::flipArrowsIfChordCrossesText() {
  const double arrows = arrow1Angle + arrow2Angle;
  // From 90 degrees on the arrows are compared with the sweep; below that, with the angle
  // chordAngle gives for the distance between the arrow points.
  const bool crowded =
      (sweepAngle >= kPi / 2.0 && arrows >= sweepAngle) ||
      (sweepAngle < kPi / 2.0 && chordAngle(arrow1Point.distanceTo(arrow2Point), radius) <= arrows);
  if (!crowded)
    return;
  const double hw = textWidth(1) / 2.0;
  const double hh = textHeight(1) / 2.0;
  const double xs[4] = {-hw, hw, hw, -hw};
  const double ys[4] = {-hh, -hh, hh, hh};
  OdGePoint3d corners[4];
  for (int i = 0; i < 4; ++i)
    corners[i] = turnedAbout(OdGePoint3d(textPosition.x + xs[i], textPosition.y + ys[i], 0.0),
                             OdGePoint3d(textPosition.x, textPosition.y, 0.0), textRotation);
  OdGePoint3d a = arrow1Point;
  OdGePoint3d b = arrow2Point;
  a.z = b.z = 0.0;
  bool crosses = false;
  for (int i = 0; i < 4 && !crosses; ++i)
    crosses = segmentsMeet(a, b, corners[i], corners[(i + 1) % 4]);
  // A line lying wholly inside the box meets none of its sides; the diagonals can still catch it.
  crosses = crosses || segmentsMeet(a, b, corners[0], corners[2]) ||
            segmentsMeet(a, b, corners[1], corners[3]);
  if (crosses)
    textFits = textFits ? 0 : 1;
}

// On a narrow arc the extension lines are parallel, so their direction counts instead of the
// radius. It is reversed when it lies more than 90 degrees from the text's radial direction, as
// when the line runs inwards.
OdGeVector3d OdArcLenRecomputorEngine::referenceDirection() {
  if (sweepAngle >= kPi / 2.0)
    return textRadialDirection;
  const OdGeVector3d v = xLine1End - defPoint1;
  double a = ccwAngle(v, textRadialDirection);
  if (a > kPi)
    a = 2.0 * kPi - a;
  return a > kPi / 2.0 ? -v : v;
}

// --- Text placement ------------------------------------------------------------------------------

namespace {

// v × Z: v turned a quarter turn clockwise.
OdGeVector3d crossZ(const OdGeVector3d& v) {
  return OdGeVector3d(v.y, -v.x, 0.0);
}

// The unsigned angle, 0 to pi: the absolute value of the cross product drops the sense of the
// turn.
double angleBetween(const OdGeVector3d& u, const OdGeVector3d& v) {
  return std::atan2(std::fabs(u.x * v.y - u.y * v.x), u.x * v.x + u.y * v.y);
}

// Whether the direction `angle` lies on the counter-clockwise arc from `from` to `to`.
bool onArc(double angle, double from, double to, double tol = 1e-10) {
  // Works with turns counted from `from`, so an arc across the X axis needs no special case. From
  // 350 to 10 degrees the sweep is 20, and 5 degrees lies at 15, on the arc. fmod keeps the sign,
  // hence the added full turn.
  double sweep = std::fmod(to - from, 2.0 * kPi);
  if (sweep < 0.0)
    sweep += 2.0 * kPi;
  double at = std::fmod(angle - from, 2.0 * kPi);
  if (at < 0.0)
    at += 2.0 * kPi;
  // The second test accepts a direction just before `from`, which rounding turns into nearly a
  // full turn.
  return at <= sweep + tol || at >= 2.0 * kPi - tol;
}

// The corners of a box of the given half sizes about `middle`, turned by `rotation`.
void turnedBox(const OdGePoint3d& middle, double halfWidth, double halfHeight, double rotation,
               OdGePoint3d (&corners)[4]) {
  // The corners go round the box, so neighbours in the array share a side; boxArcHits relies on
  // that.
  const double signs[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}; // left, top, right, bottom
  const OdGePoint3d m(middle.x, middle.y, 0.0);
  for (int i = 0; i < 4; ++i)
    corners[i] =
        turnedAbout(OdGePoint3d(m.x + signs[i][0] * halfWidth, m.y + signs[i][1] * halfHeight, 0.0),
                    m, rotation);
}

} // namespace

int OdAngularRecomputorEngine::boxArcHits(const OdGePoint3d (&corners)[4], double from, double to,
                                          OdGePoint3d* hits, int capacity) const {
  // Cuts the line of each side with the circle and keeps the points that lie on the side and on
  // the given arc. The returned count can exceed `capacity`, while only that many points are
  // stored; callers pass 8, enough for four sides with two hits each. A hit on a corner counts
  // once for each of the two sides.
  int count = 0;
  for (int i = 0; i < 4; ++i) {
    const OdGePoint3d& a = corners[i];
    const OdGePoint3d& b = corners[(i + 1) % 4];
    OdGePoint3d first, second;
    const int n = circleLine(arcCenter, radius, a, b - a, first, second);
    const double len2 = (b - a).lengthSqrd();
    for (int k = 0; k < n; ++k) {
      const OdGePoint3d& hit = k == 0 ? first : second;
      const double t = len2 > 0.0 ? ((hit - a).dotProduct(b - a)) / len2 : -1.0;
      if (t < -1e-10 || t > 1.0 + 1e-10)
        continue;
      if (!onArc(directionOf(hit - arcCenter), from, to))
        continue;
      if (count < capacity)
        hits[count] = hit;
      ++count;
    }
  }
  return count;
}

void OdAngularRecomputorEngine::keepTextReadable() {
  if (!textRotated && !textHorizontal && dimJust <= 2) {
    // True when the default text position lies below the centre. The tangent there runs right to
    // left: at 270 degrees it points to 180, and reversing it lets the text read left to right.
    if (ccwAngle(defaultTextPosition - arcCenter, horizontalX) < kPi)
      textDirection.negate();
  } else if (dimJust > 2) {
    const double a = ccwAngle(textDirection, horizontalX);
    // Text along an extension line is reversed when it points more than 90 degrees away from
    // horizontalX; exactly vertical text is kept.
    if (a > kPi / 2.0 && a < 3.0 * kPi / 2.0)
      textDirection.negate();
  }
}

void OdAngularRecomputorEngine::placeTextByJustification(double extension) {
  const double half = textWidth(1) / 2.0;
  // The offset points away from the centre and the text runs along the tangent, clockwise, so at
  // the top of the arc it reads to the right.
  auto alongArc = [&] {
    textOffsetDir = unit(textPosition - arcCenter);
    textDirection = unit(crossZ(textPosition - arcCenter));
  };
  switch (dimJust) {
  case 0:
    textPosition = defaultTextPosition;
    alongArc();
    break;
  case 1:
  case 2: {
    const bool level = textRotated || textHorizontal;
    const double w = level ? rotatedFrameWidth() / 2.0 : half;
    // The turn from the extension line to the text's middle: half the text, two gaps and an arrow.
    // The check on the radius avoids a division by zero.
    double h =
        chordAngle(w, radius) + (radius > 1e-10 ? 2.0 * textGap / radius : 0.0) + arrow2Angle;
    // Raised text needs no gaps beside it on the arc, so they are taken off again.
    if (dimTad != 0 && !level)
      h -= chordAngle(2.0 * textGap, radius);
    // Both turns lead from the extension line into the arc: counter-clockwise from the first end,
    // clockwise from the second.
    textPosition =
        dimJust == 2 ? turnedAbout(xLine1End, arcCenter, h) : turnedAbout(xLine2End, arcCenter, -h);
    alongArc();
    break;
  }
  case 3:
  case 4: {
    const OdGePoint3d& end = dimJust == 3 ? xLine1End : xLine2End;
    const OdGePoint3d& origin = dimJust == 3 ? defPoint1 : defPoint2;
    // Text goes along the extension line, beyond its end as seen from the origin. With half = 4,
    // extension = 2 and the end at radius 10, an origin at 5 puts the text's middle at 16, an
    // origin at 15 puts it at 4.
    OdGeVector3d u = unit(end - arcCenter) * (half + extension);
    textOffsetDir = unit(crossZ(u));
    if (origin.distanceTo(arcCenter) > radius)
      u.negate();
    textPosition = end + u;
    textDirection = u;
    // The text is off the arc, so the arc stays in one piece.
    lineSegmentCount = 1;
    break;
  }
  default:
    break;
  }
  textDirection = unit(textDirection, OdGeVector3d(1, 0, 0));
  keepTextReadable();
}

void Od3PointAngularRecomputorEngine::placeTextByJustification(double extension) {
  // Refreshes the frame box before the shared placement runs, which does not do so itself.
  computeFrameBox(1);
  OdAngularRecomputorEngine::placeTextByJustification(extension);
}

void OdAngularRecomputorEngine::lengthenExtensionLineForText() {
  if (dimJust != 3 && dimJust != 4)
    return;
  OdGePoint3d& end = dimJust == 3 ? xLine1End : xLine2End;
  const OdGePoint3d& origin = dimJust == 3 ? defPoint1 : defPoint2;
  OdGeVector3d u = unit(end - arcCenter);
  const OdGeVector3d along = end - origin;
  // The line has to grow away from its origin, so a radial direction pointing back is reversed. If
  // the product is still not positive, as when end and origin coincide, there is no such direction
  // and the line stays as it is.
  if (u.dotProduct(along) <= 0.0)
    u.negate();
  if (u.dotProduct(along) <= 0.0)
    return;
  end += u * (textWidth(0) + textGap);
}

void OdAngularRecomputorEngine::applyVerticalPlacement() {
  if (dimTad > 4)
    return;
  // A boxed text needs one more gap, because the box stands off from the letters by textGap.
  const double k = boxedText ? textGap : 0.0;
  // The text stays on the arc; textOnLine makes gapArcAroundText open the arc for it.
  if (dimTad == 0) {
    textOnLine = 1;
    return;
  }
  if (textRotated && !textHorizontal && dimJust > 2)
    return;
  double d = 0.0;
  if (dimTad == 2) {
    // dimTad 2 puts the text on the side away from the origins. With the origins at 12 and the arc
    // at 10, the radial offset is reversed and points to the centre.
    if ((dimJust < 3 && secondaryRadius >= radius) || (dimJust > 2 && secondaryRadius < radius))
      textOffsetDir.negate();
    textOffsetDir = unit(textOffsetDir);
    d = k + textHeight(0) / 2.0 + textGap;
    if (dimJust < 3 && textHorizontal) {
      // Together the two reversals leave the offset pointing upwards, or to the right when it is
      // level.
      if (textOffsetDir.x > 0.0)
        textOffsetDir.negate();
      if (!(textOffsetDir.y > 1e-10))
        textOffsetDir.negate();
      const double theta = angleBetween(textOffsetDir, OdGeVector3d(0, 1, 0));
      // The reach of a level box along a slanted offset: straight up it is half the height,
      // sideways half the width, and between them a mix, so the text clears the arc at any slope.
      d = std::cos(theta) * textHeight(1) / 2.0 + std::sin(theta) * textWidth(1) / 2.0 + k;
    }
  } else {
    d = textHeight(0) / 2.0 + textGap + k;
    // Taken from the text's own direction, so an aligned text moves to the side above its letters.
    if (dimJust < 3)
      textOffsetDir = perp(textDirection);
    textOffsetDir = unit(textOffsetDir);
    if (dimJust > 2 && defaultTextPosition.y - arcCenter.y > 0.0)
      textOffsetDir.negate();
    if (dimJust < 3 && textHorizontal) {
      // Starting from the radial offset, the text is sent upwards: above the centre it moves away
      // from it, below it moves towards it. With the default position level with the centre the
      // offset ends up pointing left.
      if (dimTad == 3) {
        const OdGeVector3d v = defaultTextPosition - arcCenter;
        if (std::fabs(v.y) <= 1e-10) {
          if (v.x > 0.0)
            textOffsetDir.negate();
        } else if (!(v.y > 1e-10)) {
          textOffsetDir.negate();
        }
        const double theta = angleBetween(textOffsetDir, OdGeVector3d(0, 1, 0));
        d = std::cos(theta) * textHeight(1) / 2.0 + std::sin(theta) * textWidth(1) / 2.0 + k;
      } else if (dimTad == 1) {
        textOffsetDir = horizontalY;
      }
    }
    // dimTad 4 is the opposite of the side chosen above, so this comes after all the other
    // choices.
    if (dimTad == 4)
      textOffsetDir.negate();
  }
  textPosition += textOffsetDir * d;
  // Raised text no longer interrupts the arc, so gapArcAroundText leaves the arc whole.
  textOnLine = 0;
  if (!textRotated || textHorizontal)
    lengthenExtensionLineForText();
}

void OdAngularRecomputorEngine::placeTextMovingDimLine(double) {
  computeFrameBox(1);
  textDirection = dimTih ? horizontalX : unit(crossZ(textPosition - arcCenter));
  if (dimTad == 2) {
    // For dimTad 2 the offset is taken before the text is reversed, so for aligned text it stays
    // radial. In the other branch it is taken afterwards and points above the letters: at 270
    // degrees the first gives down, the second up.
    textOffsetDir = perp(textDirection);
    if (textDirection.x < 0.0)
      textDirection.negate();
  } else {
    if (textDirection.x < 0.0)
      textDirection.negate();
    textOffsetDir = perp(textDirection);
  }
  if (dimTad != 0 && !textRotated && !textHorizontal) {
    const double k = boxedText ? textGap : 0.0;
    textPosition += textOffsetDir * (textHeight(1) / 2.0 + k);
    textOnLine = 0;
  }
  // Inside when the counter-clockwise turn from the arc's start to the text lies strictly within
  // the arc's sweep, also for an arc across the X-axis direction.
  double sweep = std::fmod(endAngle - startAngle, 2.0 * kPi);
  if (sweep < 0.0)
    sweep += 2.0 * kPi;
  double at = std::fmod(directionOf(textPosition - arcCenter) - startAngle, 2.0 * kPi);
  if (at < 0.0)
    at += 2.0 * kPi;
  // The flag is only ever set here; a text outside the sweep leaves the earlier value standing.
  if (at > 0.0 && at < sweep)
    textInside = 1;
}

void OdAngularRecomputorEngine::placeTextWithLeader(double arrowLength, double) {
  const bool hasBox = textBox.isValidExtents();
  if (hasBox)
    computeFrameBox(1);
  textOnLine = 0;
  textDirection = OdGeVector3d(1, 0, 0);
  leaderPresent = 1;
  // The text is closer to the arc than its own height, so a leader would have no room and is
  // dropped.
  if (textHeight(1) > std::fabs(radius - textPosition.distanceTo(arcCenter))) {
    leaderPresent = 0;
    return;
  }
  // Without a valid frame the leader attaches to the text's position itself.
  double x0 = textPosition.x, x1 = textPosition.x, y0 = textPosition.y;
  if (hasBox && frameBox.isValidExtents()) {
    x0 = frameBox.minPoint().x;
    x1 = frameBox.maxPoint().x;
    y0 = frameBox.minPoint().y;
  }
  if (dimTad < 2 || textRotated || textHorizontal) {
    // The leader meets the text on the side facing the arc, with a level piece of arrowLength
    // before it. With a frame from 16 to 24 and the default position at x = 5, it ends at 16 and
    // bends at 14 for an arrowLength of 2.
    if (defaultTextPosition.x > textPosition.x) {
      leaderEnd = OdGePoint3d(x1, textPosition.y, 0.0);
      leaderBend = leaderEnd + OdGeVector3d(arrowLength, 0, 0);
    } else {
      leaderEnd = OdGePoint3d(x0, textPosition.y, 0.0);
      leaderBend = leaderEnd - OdGeVector3d(arrowLength, 0, 0);
    }
  } else {
    // For raised text the last piece of the leader runs along the bottom of the frame and
    // underlines the text.
    leaderEnd = OdGePoint3d(x1 - textGap, y0, 0.0);
    leaderBend = OdGePoint3d(x0, y0, 0.0);
  }
  leaderStart = defaultTextPosition;
}

void OdAngularRecomputorEngine::placeTextWithoutLeader(double) {
  computeFrameBox(1);
  // On the centre there is no tangent to follow, so the text is made level there as well.
  if (dimTih || textPosition.isEqualTo(arcCenter)) {
    textDirection = horizontalX;
    textHorizontal = 1;
  } else {
    textDirection = unit(crossZ(textPosition - arcCenter));
  }
  if (!textRotated && !textHorizontal && textDirection.x < 0.0)
    textDirection.negate();
}

void OdAngularRecomputorEngine::placeDefaultText(OdUInt16 textMovement, double extension) {
  if (textInside) {
    placeTextByJustification(extension);
    if (!textRotated && !textHorizontal) {
      applyVerticalPlacement();
    } else {
      const OdGeVector3d span = defPoint1 - defPoint2;
      // The cross product is compared with a limit that grows with the distance of the origins, so
      // a long span is not judged more strictly than a short one.
      const bool parallel = std::fabs(span.x * horizontalX.y - span.y * horizontalX.x) <=
                            1e-10 * std::max(1.0, std::hypot(span.x, span.y));
      // Level or rotated text is not raised by default. dimTad 1 raises a level text only when the
      // origins lie level with each other.
      if (dimJust > 2 || (textHorizontal && (dimTad > 1 || (dimTad == 1 && parallel))))
        applyVerticalPlacement();
    }
    if (dimJust > 2)
      textInside = 0;
  } else {
    textOnLine = 0;
    if (dimJust < 3 && (textMovement == 1 || textMovement == 2)) {
      moveTextOutsideRadially(textMovement);
      // Counted as inside from here on, so computeOutsideArcs draws no arc towards a text that has
      // its own line or leader.
      textInside = 1;
    } else if (dimJust <= 2) {
      // With the arrows outside as well, the text has to clear them, so the turn past the
      // extension line is doubled.
      const double turn = chordAngle(fitArrowLength, radius) * (arrowsInside ? 1.0 : 2.0);
      placeTextBeyondArcEnd(std::max(arrow1Size, arrow2Size), turn);
    }
  }
  if (textHorizontal)
    textDirection = horizontalX;
}

void OdAngularRecomputorEngine::placeTextBeyondArcEnd(double lead, double turn) {
  OdGeVector3d v;
  OdGeVector3d t;
  if (dimJust == 1) {
    // textRadialDirection is the middle of the arc, so half the sweep leads to its end and `turn`
    // beyond it. With the middle at 90 degrees, a sweep of 60 and a turn of 10, v points to 130,
    // or to 50 on the other side.
    v = unit(turned(textRadialDirection, turn + sweepAngle / 2.0));
    t = unit(OdGeVector3d(-v.y, v.x, 0.0)); // v × −Z
  } else {
    v = unit(turned(textRadialDirection, -(turn + sweepAngle / 2.0)));
    t = unit(crossZ(v));
  }
  const OdGePoint3d p = arcCenter + v * radius;
  textPosition = p + t * (textWidth(0) / 2.0 + textGap);
  textOffsetDir = v;
  textDirection = unit(crossZ(v));
  keepTextReadable();
  if (!textRotated && !textHorizontal) {
    if (dimTad != 0) {
      applyVerticalPlacement();
      // The line runs along the tangent under the whole text, with a gap at either end.
      lineExtPresent = 1;
      lineExtStart = p;
      lineExtEnd = p + t * (textWidth(0) + 2.0 * textGap);
    }
    return;
  }
  lineExtStart = p;
  lineExtPresent = 1;
  OdGeVector3d d = horizontalX;
  const OdGeVector3d reference = referenceDirection();
  // The level line has to lead away from the arc: past the end of an arc at the top that is to the
  // left, past its start to the right. Below the centre it is the other way round.
  if (dimJust == 1 ? reference.y > 0.0 : reference.y < 0.0)
    d.negate();
  // With lead = 2, a width of 8 and a gap of 1, the line ends at 2 and the text's middle lies at
  // 7. Raised level text sits above the line, which is then lengthened to 12 to underline it.
  textPosition = p + d * (lead + textWidth(0) / 2.0 + textGap);
  lineExtEnd = p + d * lead;
  if (textHorizontal && dimTad != 0) {
    const double k = boxedText ? textGap : 0.0;
    textPosition += horizontalY * (k + textHeight(0) / 2.0 + textGap);
    lineExtEnd += d * (textWidth(0) + 2.0 * textGap);
  }
}

void OdAngularRecomputorEngine::moveTextOutsideRadially(OdUInt16 mode) {
  if (mode == 2) {
    // Mode 2 moves the text two arrow lengths outwards and draws nothing between it and the arc.
    textPosition = defaultTextPosition + textRadialDirection * (2.0 * fitArrowLength);
    if (!textRotated && !textHorizontal) {
      textDirection = unit(crossZ(textRadialDirection));
      keepTextReadable();
    }
    return;
  }
  if (mode != 1)
    return;
  textPosition = center + textRadialDirection * (2.0 * fitArrowLength + radius);
  const double w = textWidth(0);
  const double h = textHeight(0);
  if (textHorizontal) {
    leaderBend = textPosition;
    leaderPresent = 1;
    OdGeVector3d d = horizontalX;
    if (textRadialDirection.x < 0.0)
      d.negate();
    if (dimTad != 0) {
      textPosition += d * (w / 2.0 + textGap);
      leaderEnd = leaderBend + d * (w + textGap);
      // g keeps the single gap for the shift up or down, because textGap itself is doubled for a
      // boxed text and stays so after the return.
      const double g = textGap;
      if (boxedText)
        textGap *= 2.0;
      // With the origins at or beyond the arc, dimTad 2 puts the text below its line; the other
      // raised placements put it above.
      if (dimTad == 2 && secondaryRadius >= radius) {
        textPosition -= horizontalY * (g + h / 2.0);
        return;
      }
      textPosition += horizontalY * (g + h / 2.0);
    } else {
      textPosition += d * fitArrowLength;
      leaderEnd = textPosition;
      textPosition += d * (w / 2.0 + textGap);
    }
    return;
  }
  lineExtStart = defaultTextPosition;
  lineExtEnd = textPosition;
  lineExtPresent = 1;
  if (!textRotated) {
    textDirection = unit(crossZ(textRadialDirection));
    keepTextReadable();
  }
  // The line ends at the old position, so the text is pushed out by half its height and a gap to
  // clear it.
  textPosition += textRadialDirection * (h / 2.0 + textGap);
}

void OdAngularRecomputorEngine::fitArcToText() {
  // Runs with the old arc point, which decides the sector; only then are the radius and the arc
  // point replaced, so that the arc passes through the text.
  computeArcGeometry();
  radius = textPosition.distanceTo(center);
  const double s = ccwAngle(auxDir1, auxDir2);
  // The new arc point goes a third of the sweep in from one side, so it stays in the same sector,
  // and on the side farther from the text. In a sector from 0 to 90 degrees with the text at 20,
  // 30 and 60 are offered and 60 is taken.
  const OdGeVector3d q = turned(auxDir1, s / 3.0);
  const OdGeVector3d r = turned(auxDir2, -s / 3.0);
  const OdGeVector3d v = textPosition - center;
  arcPoint = center + (angleBetween(v, r) > angleBetween(v, q) ? r : q) * radius;
}

void OdAngularRecomputorEngine::placeArcPointAwayFromText() {
  const OdGePoint3d p1 = turnedAbout(arrow1Point, arcCenter, sweepAngle / 3.0);
  const OdGePoint3d p2 = turnedAbout(arrow2Point, arcCenter, -sweepAngle / 3.0);
  const double d1 = textPosition.distanceTo(p1);
  const double d2 = textPosition.distanceTo(p2);
  // On a tie within 1e-10 the point near the first side wins, so rounding does not make the choice
  // jump.
  arcPoint = (d2 >= d1 && std::fabs(d2 - d1) > 1e-10) ? p2 : p1;
}

void OdAngularRecomputorEngine::gapArcAroundText(OdUInt8 remeasure) {
  if (!textOnLine) {
    // An arc without a gap is written as a gap from its end to its start, with one segment.
    gapStartAngle = endAngle;
    gapEndAngle = startAngle;
    lineSegmentCount = 1;
    return;
  }
  computeFrameBox(remeasure);
  OdGePoint3d hits[8];
  int count = 0;
  if (frameBox.isValidExtents()) {
    const OdGePoint3d& low = frameBox.minPoint();
    const OdGePoint3d& high = frameBox.maxPoint();
    const OdGePoint3d middle(textPosition.x, textPosition.y, 0.0);
    OdGePoint3d corners[4] = {OdGePoint3d(low.x, low.y, 0.0), OdGePoint3d(low.x, high.y, 0.0),
                              OdGePoint3d(high.x, high.y, 0.0), OdGePoint3d(high.x, low.y, 0.0)};
    // The frame is kept level, so its corners are turned with the text before the arc is cut.
    for (OdGePoint3d& corner : corners)
      corner = turnedAbout(corner, middle, textRotation);
    count = boxArcHits(corners, startAngle, endAngle, hits, 8);
  }
  // A gap needs exactly one way in and one way out. With no hit, a single one or more than two, as
  // when the arc clips a corner twice, the arc stays whole.
  if (count != 2) {
    gapStartAngle = endAngle;
    gapEndAngle = startAngle;
    lineSegmentCount = 1;
    return;
  }
  const OdGeVector3d u0 = unit(hits[0] - arcCenter);
  const OdGeVector3d u1 = unit(hits[1] - arcCenter);
  // Puts the hits in counter-clockwise order, so the gap starts at the one nearer to the arc's
  // start.
  if (u0.x * u1.y - u0.y * u1.x < 0.0)
    std::swap(hits[0], hits[1]);
  gapStartAngle = directionOf(hits[0] - arcCenter);
  gapEndAngle = directionOf(hits[1] - arcCenter);
  // An arrow longer than the piece left between its extension line and the text does not fit, so
  // both arrows go outside. The arrow sides have to be resolved after this to follow.
  if (arrow1Size > xLine1End.distanceTo(hits[0]) || arrow2Size > xLine2End.distanceTo(hits[1]))
    arrowsInside = 0;
}

OdUInt8 OdAngularRecomputorEngine::computeExtensionArc(OdUInt16 textMovement) {
  // The arc is prolonged only towards a text the user placed beyond its ends, and not when a
  // leader already connects it. A return of 0 means nothing is to be drawn, even if
  // extensionArcStart or extensionArcEnd has been changed.
  if (!userTextPosition || leaderPresent)
    return 0;
  const OdGePoint3d p = arcCenter + unit(textPosition - arcCenter) * radius;
  // When moving the text does not move the arc, the text has to reach the circle for the
  // prolongation to meet it.
  if (textMovement != 0 &&
      std::fabs(radius - textPosition.distanceTo(arcCenter)) > textHeight(1) / 2.0)
    return 0;
  if (onArc(directionOf(p - arcCenter), startAngle, endAngle))
    return 0;
  double b = 0.0;
  double q = 0.0;
  OdGePoint3d r;
  // The prolongation starts from the end of the arc nearer to the text: clockwise from the start
  // (q = -1) or counter-clockwise from the end (q = 1).
  if (p.distanceTo(arrow2Point) > p.distanceTo(arrow1Point)) {
    b = p.distanceTo(arrow1Point);
    extensionArcStart = startAngle;
    q = -1.0;
    r = arrow1Point;
  } else {
    b = p.distanceTo(arrow2Point);
    extensionArcStart = endAngle;
    q = 1.0;
    r = arrow2Point;
  }
  if (textMovement == 0) {
    const double half = textWidth(1) / 2.0;
    // Stops at the near side of the text. From a start at 30 degrees, with the text 20 away and
    // half its width worth 6, it reaches 16 and after the swap is stored as 16 to 30.
    extensionArcEnd = extensionArcStart + q * chordAngle(b, radius) - q * chordAngle(half, radius);
    if (dimTad != 0 && !textRotated && half < b) {
      if (extensionArcStart > extensionArcEnd)
        std::swap(extensionArcStart, extensionArcEnd);
      return 1;
    }
  }
  computeFrameBox(1);
  OdGePoint3d corners[4];
  turnedBox(textPosition, textWidth(1) / 2.0, textHeight(1) / 2.0, textRotation, corners);
  OdGePoint3d hits[8];
  // Looks along the rest of the circle, from the arc's end round to its start, since the text has
  // been found to lie off the arc itself.
  const int count = boxArcHits(corners, endAngle, startAngle, hits, 8);
  if (count < 2)
    return 0;
  // The prolongation ends at the crossing nearest to the arc, where it meets the text box. With
  // fewer than two crossings the circle does not pass through the box.
  double m = std::min(r.distanceTo(hits[0]), r.distanceTo(hits[1]));
  if (count > 2)
    m = std::min(m, r.distanceTo(hits[2]));
  extensionArcEnd = extensionArcStart + q * chordAngle(m, radius);
  if (extensionArcStart > extensionArcEnd)
    std::swap(extensionArcStart, extensionArcEnd);
  return 1;
}
