/*
 * Works out a radius line made of two parallel pieces joined by a jog, together with its text, the
 * break around the text and an extension arc, all in a flat plane with z at zero. transformToPlane
 * has to run first; computeJogGeometry then sets lineDir, both jog corners and the back of the
 * arrow, which the text placing and the line break read. jogTextDirection has to precede the text
 * offset, which is taken at right angles to textDirection. textOnLine carries the outcome of the
 * placing on to computeTextGap.
 */
#include "modules/recomputedimblock/radial/OdRadialLargeRecomputorEngine.h"

#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

OdGeVector3d perp(const OdGeVector3d& v) {
  return OdGeVector3d(-v.y, v.x, 0.0);
}

// A unit vector; OdError 5 for one of no length.
OdGeVector3d unit(const OdGeVector3d& v) {
  const double length = std::hypot(v.x, v.y);
  if (length <= 1e-10)
    throw OdError(eInvalidInput);
  return OdGeVector3d(v.x / length, v.y / length, 0.0);
}

// The counter-clockwise angle from u to v, 0 to 2 pi.
double ccwAngle(const OdGeVector3d& u, const OdGeVector3d& v) {
  double a = std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
  if (a < 0.0)
    a += 2.0 * kPi;
  return a;
}

OdGeVector3d turned(const OdGeVector3d& v, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return OdGeVector3d(v.x * c - v.y * s, v.x * s + v.y * c, 0.0);
}

// The crossing of two infinite lines; false when parallel.
bool intersectLines(const OdGePoint3d& p0, const OdGeVector3d& d0, const OdGePoint3d& p1,
                    const OdGeVector3d& d1, OdGePoint3d& crossing) {
  const double det = d0.x * d1.y - d0.y * d1.x;
  const double scale = std::hypot(d0.x, d0.y) * std::hypot(d1.x, d1.y);
  // The limit grows with both lengths, so long but nearly parallel vectors are still caught; the
  // first test keeps a zero vector out of the division.
  if (scale <= 1e-300 || std::fabs(det) <= 1e-12 * scale)
    return false;
  const double t = ((p1.x - p0.x) * d1.y - (p1.y - p0.y) * d1.x) / det;
  crossing = OdGePoint3d(p0.x + d0.x * t, p0.y + d0.y * t, 0.0);
  return true;
}

// The crossing of two segments (ends included).
bool intersectSegments(const OdGePoint3d& a0, const OdGePoint3d& a1, const OdGePoint3d& b0,
                       const OdGePoint3d& b1, OdGePoint3d& crossing) {
  const OdGeVector3d d0 = a1 - a0;
  const OdGeVector3d d1 = b1 - b0;
  const double det = d0.x * d1.y - d0.y * d1.x;
  if (std::fabs(det) <= 1e-20)
    return false;
  const double t = ((b0.x - a0.x) * d1.y - (b0.y - a0.y) * d1.x) / det;
  const double u = ((b0.x - a0.x) * d0.y - (b0.y - a0.y) * d0.x) / det;
  if (t < -1e-10 || t > 1 + 1e-10 || u < -1e-10 || u > 1 + 1e-10)
    return false;
  crossing = OdGePoint3d(a0.x + d0.x * t, a0.y + d0.y * t, 0.0);
  return true;
}

OdGePoint3d flat(const OdGePoint3d& p, const OdGeMatrix3d& m) {
  OdGePoint3d q = p;
  q.transformBy(m);
  q.z = 0.0;
  return q;
}

} // namespace

void OdRadialLargeRecomputorEngine::transformToPlane(const OdGeMatrix3d& worldToPlane) {
  trueCentre = flat(trueCentre, worldToPlane);
  curvePoint = flat(curvePoint, worldToPlane);
  displayedCentre = flat(displayedCentre, worldToPlane);
  jogLocation = flat(jogLocation, worldToPlane);
}

// Puts the jog corners where the slanted line through jogLocation crosses the parallel lines
// through the curve point and the displayed centre. With true centre (0,0), curve point (10,0),
// displayed centre (4,3), jog location (7,1.5) and a right-angle jog, the corners are (7,0) and
// (7,3). A curve point on the true centre makes unit() throw.
void OdRadialLargeRecomputorEngine::computeJogGeometry() {
  OdGeVector3d v = trueCentre - curvePoint;
  v.z = 0.0;
  const double radius = trueCentre.distanceTo(curvePoint);
  // The line is reversed when the displayed centre lies more than a radius out on the curve
  // point's side. Centre (0,0), curve point (10,0) and displayed centre (25,3) give the foot (0,3)
  // and w (-25,0), which points the same way as v, so v becomes (10,0).
  if (radius < trueCentre.distanceTo(displayedCentre)) {
    OdGePoint3d foot;
    if (intersectLines(trueCentre, perp(v), displayedCentre, v, foot) &&
        foot.distanceTo(displayedCentre) > radius) {
      const OdGeVector3d w = foot - displayedCentre;
      if (std::hypot(w.x, w.y) > 1e-10 && w.x * v.x + w.y * v.y > 0.0 &&
          std::fabs(w.x * v.y - w.y * v.x) <= 1e-10 * std::hypot(w.x, w.y) * std::hypot(v.x, v.y))
        v = -v;
    }
  }
  lineDir = unit(v);
  // An angle over pi means the true centre lies clockwise of the line direction; the jog then
  // turns clockwise too, which mirrors the layout for the other side.
  const double t = ccwAngle(v, trueCentre - displayedCentre);
  const double j = t > kPi ? -jogAngle : jogAngle;
  const OdGeVector3d jog = turned(v, j);
  if (!intersectLines(curvePoint, v, jogLocation, jog, curveJogPoint))
    curveJogPoint = jogLocation;
  if (!intersectLines(displayedCentre, v, jogLocation, jog, centreJogPoint))
    centreJogPoint = jogLocation;
  arrowBackPoint = curvePoint + lineDir * arrow1Size;
}

// The result keeps the length of the radius vector, so jogTextOffset scales it to a unit itself. A
// line at 135 degrees is read at 315.
void OdRadialLargeRecomputorEngine::jogTextDirection() {
  if (textRotated || textHorizontal)
    return;
  OdGeVector3d v = trueCentre - curvePoint;
  v.z = 0.0;
  const double a = ccwAngle(horizontalX, v);
  if (a > kPi / 2.0 && a < 4.71238898038469)
    v = -v;
  textDirection = v;
}

// A dimTad of 4 picks the opposite side of the line. Aligned text moves by half its height plus
// the gap, with the gap counted twice in a box: height 2 and gap 0.5 give 1.5, or 2 when boxed. An
// early return leaves textOnLine as it was.
void OdRadialLargeRecomputorEngine::jogTextOffset(OdUInt16 textMove) {
  OdGeVector3d d;
  double distance = 0.0;
  if (!textRotated && !textHorizontal) {
    if (dimTad == 0)
      return;
    d = unit(perp(textDirection));
    if (dimTad == 4)
      d = -d;
    distance = textHeight(0) / 2.0 + textGap + (boxedText ? textGap : 0.0);
  } else {
    if (textMove >= 2 || dimTad == 0 || !textHorizontal)
      return;
    const OdGeVector3d v = trueCentre - curvePoint;
    d = unit(perp(v));
    if (dimTad == 4)
      d = -d;
    const double t = std::atan2(std::fabs(v.y), v.x);
    distance = std::cos(t) * textHeight(1) / 2.0 + std::sin(t) * textWidth(1) / 2.0;
  }
  textPosition += d * distance;
  textOnLine = 0;
}

// Needs lineDir and curveJogPoint from computeJogGeometry. With the corner 20 from the curve point
// and an arrow of 4, the text centre lies 4 + 8 = 12 from the curve point before any offset.
void OdRadialLargeRecomputorEngine::placeDefaultJogText(OdUInt16 textMove) {
  const double b = curveJogPoint.distanceTo(curvePoint);
  textPosition = curvePoint + lineDir * (arrow1Size + (b - arrow1Size) / 2.0);
  jogTextOffset(textMove);
  // Raised again even after a horizontal text was moved, so that computeTextGap still tests its
  // box against the line.
  if (dimTad == 0 || textRotated || textHorizontal)
    textOnLine = 1;
}

// Crosses the four edges of the turned text box with the piece from the curve point to its jog
// corner. Only one or two hits give a break; otherwise textGapPresent goes to 0 while the gap
// points and gapHitCount keep their old values, so the flag has to be read first.
void OdRadialLargeRecomputorEngine::computeTextGap() {
  if (!textOnLine) {
    textGapPresent = 0;
    return;
  }
  const double w = textWidth(1) / 2.0;
  const double h = textHeight(1) / 2.0;
  const OdGePoint3d p(textPosition.x, textPosition.y, 0.0);
  const double x0 = p.x - w, x1 = p.x + w, y0 = p.y - h, y1 = p.y + h;
  const OdGeMatrix3d turn = OdGeMatrix3d::rotation(textRotation, OdGeVector3d(0, 0, 1), p);
  auto at = [&](double x, double y) { return OdGePoint3d(x, y, 0.0).transformBy(turn); };
  const OdGePoint3d edges[4][2] = {{at(x0, y0), at(x0, y1)},
                                   {at(x0, y1), at(x1, y1)},
                                   {at(x1, y1), at(x1, y0)},
                                   {at(x1, y0), at(x0, y0)}};
  std::vector<OdGePoint3d> hits;
  for (const auto& edge : edges) {
    OdGePoint3d hit;
    if (intersectSegments(edge[0], edge[1], curvePoint, curveJogPoint, hit))
      hits.push_back(hit);
  }
  if (hits.size() == 2) {
    textGapPresent = 1;
    gapHitCount = 2;
    const double d0 = hits[0].distanceTo(curvePoint);
    const double d1 = hits[1].distanceTo(curvePoint);
    // Sorting by distance makes gapStart the hit on the jog side and gapEnd the one on the arrow
    // side, whatever the order of the edges.
    if (d0 > d1) {
      gapStart = hits[0];
      gapEnd = hits[1];
    } else {
      gapStart = hits[1];
      gapEnd = hits[0];
    }
  } else if (hits.size() == 1) {
    // With one hit the box covers an end of the piece. gapStart becomes whichever end is farther
    // from the hit: the jog corner, or the back of the arrow.
    textGapPresent = 1;
    gapHitCount = 1;
    gapEnd = hits[0];
    gapStart = hits[0].distanceTo(curveJogPoint) > hits[0].distanceTo(curvePoint) ? curveJogPoint
                                                                                  : arrowBackPoint;
  } else {
    textGapPresent = 0;
  }
}

bool OdRadialLargeRecomputorEngine::computeExtensionArc(double startAngle, double endAngle,
                                                        double extension, double offset) {
  if (std::fabs(endAngle - startAngle) <= 1e-10)
    return false;
  const double r = curvePoint.distanceTo(trueCentre);
  if (r <= 1e-10)
    return false;
  // The curve point on the arc (counter-clockwise from start to end) gives none.
  double sweep = std::fmod(endAngle - startAngle, 2.0 * kPi);
  // A difference of one full turn leaves a remainder of zero, which has to count as the whole
  // circle.
  if (sweep <= 0.0)
    sweep += 2.0 * kPi;
  double at = std::fmod(
      std::atan2(curvePoint.y - trueCentre.y, curvePoint.x - trueCentre.x) - startAngle, 2.0 * kPi);
  if (at < 0.0)
    at += 2.0 * kPi;
  if (at <= sweep + 1e-10 || at >= 2.0 * kPi - 1e-10)
    return false;
  const double end = startAngle + sweep;
  const OdGePoint3d first(trueCentre.x + r * std::cos(startAngle),
                          trueCentre.y + r * std::sin(startAngle), 0.0);
  const OdGePoint3d last(trueCentre.x + r * std::cos(end), trueCentre.y + r * std::sin(end), 0.0);
  const double d0 = curvePoint.distanceTo(first);
  const double d1 = curvePoint.distanceTo(last);
  double a0, d, k;
  // The extension grows from the nearer end of the arc, away from it. For an arc from 0 to 90
  // degrees, a curve point at 135 extends upward from 90, and one at 330 downward from 0.
  if (d1 > d0) {
    a0 = startAngle;
    d = d0;
    k = -1.0;
  } else {
    a0 = end;
    d = d1;
    k = 1.0;
  }
  extArcEnd = a0 + k * (chordAngle(d, r) + chordAngle(extension, r));
  extArcStart = a0;
  if (offset < d)
    extArcStart += k * chordAngle(offset, r);
  // Growing backward from the start angle leaves the end below the start; the swap restores
  // counter-clockwise order.
  if (extArcEnd < extArcStart)
    std::swap(extArcStart, extArcEnd);
  return true;
}
