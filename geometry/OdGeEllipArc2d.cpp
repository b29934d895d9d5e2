/*
 * Holds an elliptical arc in the plane as a center, two normalized axes with their radii, a start
 * angle and a sweep, and computes points and bounding extents from them. The public class forwards
 * its work to an implementation object, which the constructors create before they fill it. Both
 * implementation set methods reduce their input to the same fields, so evaluation and extents
 * treat circular and elliptical sources alike.
 */
#include "geometry/OdGeEllipArc2d.h"

#include "geometry/OdGeCircArc2d.h"
#include "geometry/OdGeExtents2d.h"
#include "geometry/internal/OdGeCircArc2dImpl.h"
#include "geometry/internal/OdGeEllipArc2dImpl.h"
#include "geometry/internal/OdGeEntityPriv.h"

#include <cmath>
#include <numbers>

ODGE_DEFINE_POOLED(OdGeEllipArc2dImpl)

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Gives a mutable reference even from a const arc, so getters and setters share this one way in.
OdGeEllipArc2dImpl& arcImpl(const OdGeEllipArc2d& arc) {
  return OdGeEntityPriv::implAs<OdGeEllipArc2dImpl>(arc, kEllipArc2d);
}

} // namespace

// OdGeEllipArc2dImpl

bool OdGeEllipArc2dImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kEllipArc2d || OdGeCurve2dImpl::isKindOf(kind);
}

OdGeEntityKind OdGeEllipArc2dImpl::type() const {
  return kEllipArc2d;
}

OdGeEntity2dImpl* OdGeEllipArc2dImpl::copy() const {
  return new OdGeEllipArc2dImpl(*this);
}

void OdGeEllipArc2dImpl::appendSamplePoints(double, double, double, OdGePoint2dArray&,
                                            OdGeDoubleArray*) const {
  notImplemented("OdGeEllipArc2dImpl::appendSamplePoints");
}

OdGeEllipArc2dImpl& OdGeEllipArc2dImpl::set(const OdGeCircArc2dImpl& arc) {
  m_center = arc.center();
  m_majorAxis = arc.refVec().normal(OdGeContext::tol);
  // The angles of a clockwise arc read clockwise from its reference vector.
  m_minorAxis = arc.isClockwise() ? OdGeVector2d(m_majorAxis.y, -m_majorAxis.x)
                                  : OdGeVector2d(-m_majorAxis.y, m_majorAxis.x);
  // Equal radii make the ellipse a circle.
  m_majorRadius = m_minorRadius = arc.radius();
  // The angles are copied unchanged because the minor axis carries the direction: a clockwise arc
  // with major axis (1, 0) gets minor axis (0, -1), so a quarter turn leads to center + (0,
  // -radius).
  m_startAngle = arc.startAng();
  m_sweep = arc.endAng() - arc.startAng();
  return *this;
}

// The axes are normalized but not made perpendicular, and the side on which the minor axis lies
// decides which way the angles run.
OdGeEllipArc2dImpl& OdGeEllipArc2dImpl::set(const OdGePoint2d& center,
                                            const OdGeVector2d& majorAxis,
                                            const OdGeVector2d& minorAxis, double majorRadius,
                                            double minorRadius, double startAng, double endAng) {
  m_center = center;
  m_majorAxis = majorAxis;
  m_majorAxis.normalize(OdGeContext::tol);
  m_minorAxis = minorAxis;
  m_minorAxis.normalize(OdGeContext::tol);
  m_majorRadius = majorRadius;
  m_minorRadius = minorRadius;
  // Whole turns at once: a start far above the end is not walked turn by turn.
  if (endAng < startAng)
    endAng += std::ceil((startAng - endAng) / kTwoPi) * kTwoPi;
  // Rounding in the sum above can leave the end just below the start; one more turn keeps the
  // sweep from being negative.
  if (endAng < startAng)
    endAng += kTwoPi;
  m_startAngle = startAng;
  // From 3π/2 to π/2 the end becomes 5π/2 and the sweep π. Equal angles give a sweep of zero, not
  // a full turn.
  m_sweep = endAng - startAng;
  return *this;
}

OdGePoint2d OdGeEllipArc2dImpl::center() const {
  return m_center;
}

// The parameter is not the polar angle unless the radii are equal: with radii 2 and 1 on the x and
// y axes, π/4 gives an offset of about (1.41, 0.71), which lies at some 27 degrees.
OdGePoint2d OdGeEllipArc2dImpl::pointAt(double param) const {
  return m_center + m_majorAxis * (std::cos(param) * m_majorRadius) +
         m_minorAxis * (std::sin(param) * m_minorRadius);
}

void OdGeEllipArc2dImpl::getGeomExtents(OdGeExtents2d& extents) const {
  extents = OdGeExtents2d();
  const double start = m_startAngle;
  const double end = m_startAngle + m_sweep;
  extents.addPoint(pointAt(start));
  extents.addPoint(pointAt(end));
  // Each coordinate is extreme where its derivative vanishes: at the angle below and half a turn
  // from it.
  for (unsigned int axis = 0; axis < 2; ++axis) {
    // A coordinate varies as A cos t + B sin t, so atan2(B, A) is its maximum and half a turn
    // further its minimum.
    const double extreme =
        std::atan2(m_minorRadius * m_minorAxis[axis], m_majorRadius * m_majorAxis[axis]);
    for (double base : {extreme, extreme + kPi}) {
      // The first time the arc reaches that angle; later turns give the same point.
      const double param = base + std::ceil((start - base) / kTwoPi) * kTwoPi;
      // The parameter is already at or past the start, so only the end is tested. For a quarter
      // arc from 0 to π/2 on the x and y axes, 0 and π/2 are added, while π and 3π/2 are skipped.
      if (param <= end)
        extents.addPoint(pointAt(param));
    }
  }
}

// OdGeEllipArc2d

OdGeEllipArc2d::OdGeEllipArc2d() : OdGeCurve2d(new OdGeEllipArc2dImpl()) {}

OdGeEllipArc2d::OdGeEllipArc2d(const OdGeEllipArc2d& source)
    : OdGeCurve2d(new OdGeEllipArc2dImpl(arcImpl(source))) {}

OdGeEllipArc2d::OdGeEllipArc2d(const OdGeCircArc2d& arc) : OdGeEllipArc2d() {
  arcImpl(*this).set(OdGeEntityPriv::implAs<OdGeCircArc2dImpl>(arc, kCircArc2d));
}

OdGeEllipArc2d::OdGeEllipArc2d(const OdGePoint2d& center, const OdGeVector2d& majorAxis,
                               const OdGeVector2d& minorAxis, double majorRadius,
                               double minorRadius)
    : OdGeEllipArc2d() {
  // Without angles the arc is the whole ellipse, with a sweep of 2π.
  arcImpl(*this).set(center, majorAxis, minorAxis, majorRadius, minorRadius, 0.0, kTwoPi);
}

OdGeEllipArc2d::OdGeEllipArc2d(const OdGePoint2d& center, const OdGeVector2d& majorAxis,
                               const OdGeVector2d& minorAxis, double majorRadius,
                               double minorRadius, double startAng, double endAng)
    : OdGeEllipArc2d() {
  arcImpl(*this).set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAng, endAng);
}

OdGeEllipArc2d& OdGeEllipArc2d::operator=(const OdGeEllipArc2d& arc) {
  OdGeEntity2d::operator=(arc);
  return *this;
}

OdGeEllipArc2d& OdGeEllipArc2d::set(const OdGePoint2d& center, const OdGeVector2d& majorAxis,
                                    const OdGeVector2d& minorAxis, double majorRadius,
                                    double minorRadius, double startAng, double endAng) {
  arcImpl(*this).set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAng, endAng);
  return *this;
}

OdGePoint2d OdGeEllipArc2d::center() const {
  return arcImpl(*this).center();
}

void OdGeEllipArc2d::getGeomExtents(OdGeExtents2d& extents) const {
  arcImpl(*this).getGeomExtents(extents);
}
