/*
 * Breaks a wide polyline into convex polygons and dots and passes them to polygonOut and dotOut.
 * process finds the first and last usable directions, then emits the start cap, for each usable
 * segment its joint and then its body, and finally the end cap; a closed line gets a joint in
 * place of the caps. The polygons are built in the shared m_buffer, so a client has to use the
 * points before it returns.
 */
#include "display/devices/base/OdExExtendedLineWeightStyleClient.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kAngleTolerance = 1e-10;

} // namespace

OdExExtendedLineWeightStyleClient::OdExExtendedLineWeightStyleClient(double width,
                                                                     OdInt32 joinStyle,
                                                                     OdInt32 endStyle)
    : m_endStyle(endStyle), m_joinStyle(joinStyle) {
  setWidth(width);
}

void OdExExtendedLineWeightStyleClient::setWidth(double width) {
  m_width = width;
  m_halfWidth = width / 2.0;
}

OdGeVector3d OdExExtendedLineWeightStyleClient::side(const OdGeVector3d& direction) const {
  // For direction X and normal Z this is -Y, the right-hand side. The normal must have unit
  // length, or the offsets would not equal the half width.
  return direction.crossProduct(m_normal);
}

bool OdExExtendedLineWeightStyleClient::direction(const OdGePoint3d& from, const OdGePoint3d& to,
                                                  OdGeVector3d& result) const {
  // The part along the normal is removed: with normal Z, a step of (3, 4, 5) becomes (3, 4, 0) and
  // gives (0.6, 0.8, 0). A segment parallel to the normal has no direction left.
  OdGeVector3d along = to - from;
  const double lengthSqrd = m_normal.lengthSqrd();
  if (lengthSqrd > 0.0)
    along -= m_normal * (along.dotProduct(m_normal) / lengthSqrd);
  if (along.isZeroLength())
    return false;
  result = along / along.length();
  return true;
}

bool OdExExtendedLineWeightStyleClient::capOut(const OdGePoint3d& point,
                                               const OdGeVector3d& outward) {
  const double h = m_halfWidth;
  const OdGeVector3d s = side(outward);
  switch (m_endStyle) {
  case kEndSquare:
    m_buffer[0] = point + outward * h + s * h;
    m_buffer[1] = point + s * h;
    m_buffer[2] = point - s * h;
    m_buffer[3] = point + outward * h - s * h;
    return polygonOut(m_buffer, 4);
  case kEndRound:
    return dotOut(point, m_normal, h);
  case kEndDiamond:
    m_buffer[0] = point + outward * h;
    m_buffer[1] = point + s * h;
    m_buffer[2] = point - s * h;
    return polygonOut(m_buffer, 3);
  // A butt end needs no piece; true lets the generator go on.
  default:
    return true;
  }
}

bool OdExExtendedLineWeightStyleClient::joinOut(const OdGePoint3d& point,
                                                const OdGeVector3d& incoming,
                                                const OdGeVector3d& direction) {
  const double h = m_halfWidth;
  if (m_joinStyle == kJoinRound)
    return dotOut(point, m_normal, h);
  if (m_joinStyle != kJoinMiter && m_joinStyle != kJoinBevel && m_joinStyle != kJoinDiamond)
    return true;
  const OdGeVector3d s0 = side(incoming);
  const OdGeVector3d s = side(direction);
  // The turn, positive when the outer side is that of the side vectors.
  double turn = std::atan2(s.dotProduct(incoming), s.dotProduct(s0));
  // Nearly collinear bodies already meet edge to edge, so there is no gap to fill.
  if (std::fabs(turn) <= kAngleTolerance)
    return true;
  double g = 1.0;
  // On a right turn the outer side is opposite the side vectors. Taking off a full turn adds a
  // half turn to turn / 2, which moves the tip across: -90 degrees becomes -450, and half of that,
  // -225, points between -s0 and -s.
  if (turn < 0.0) {
    g = -1.0;
    turn -= 2.0 * std::numbers::pi;
  }
  if (m_joinStyle == kJoinBevel) {
    m_buffer[0] = point;
    m_buffer[1] = point + s0 * (g * h);
    m_buffer[2] = point + s * (g * h);
    return polygonOut(m_buffer, 3);
  }
  OdGeVector3d tip = s0 * h;
  tip.rotateBy(turn / 2.0, m_normal);
  // The miter tip is lengthened to where the outer edges meet: for a 90 degree turn the cosine is
  // 0.707, so the tip lies 1.414 h from the point. Near a full reversal the cosine approaches 0
  // and the tip stays at h, as it does for a diamond.
  if (m_joinStyle == kJoinMiter && h > 0.0) {
    const double cosine = direction.crossProduct(tip / h).length();
    if (cosine > kAngleTolerance)
      tip /= cosine;
  }
  m_buffer[0] = point;
  m_buffer[1] = point + s0 * (g * h);
  m_buffer[2] = point + tip;
  m_buffer[3] = point + s * (g * h);
  return polygonOut(m_buffer, 4);
}

bool OdExExtendedLineWeightStyleClient::bodyOut(const OdGePoint3d& from, const OdGePoint3d& to,
                                                const OdGeVector3d& direction) {
  const OdGeVector3d s = side(direction) * m_halfWidth;
  m_buffer[0] = from + s;
  m_buffer[1] = to + s;
  m_buffer[2] = to - s;
  m_buffer[3] = from - s;
  return polygonOut(m_buffer, 4);
}

bool OdExExtendedLineWeightStyleClient::process(const OdGePoint3d* points, OdInt32 count) {
  if (!points || count < 2)
    return false;
  // A closed triangle needs four points, the last repeating the first; shorter input is treated as
  // open.
  const bool closed = count > 3 && points[0].isEqualTo(points[count - 1]);

  // The first and last segments that have a direction.
  OdGeVector3d first;
  OdGeVector3d last;
  bool anySegment = false;
  for (OdInt32 index = 0; index + 1 < count; ++index) {
    OdGeVector3d d;
    if (!direction(points[index], points[index + 1], d))
      continue;
    if (!anySegment)
      first = d;
    last = d;
    anySegment = true;
  }
  if (!anySegment) {
    first = m_normal.perpVector();
    last = -first;
  }

  if (!closed && !capOut(points[0], -first))
    return false;
  // A closed line starts with the last direction as incoming, so its closing joint is drawn at the
  // first usable segment.
  bool hasIncoming = closed && anySegment;
  OdGeVector3d incoming = last;
  for (OdInt32 index = 0; index + 1 < count; ++index) {
    OdGeVector3d d;
    // Skipping leaves incoming untouched, so the points A, B, B, C still get one joint at B.
    if (!direction(points[index], points[index + 1], d))
      continue;
    if (hasIncoming && !joinOut(points[index], incoming, d))
      return false;
    if (!bodyOut(points[index], points[index + 1], d))
      return false;
    incoming = d;
    hasIncoming = true;
  }
  if (!closed && !capOut(points[count - 1], last))
    return false;
  return true;
}
