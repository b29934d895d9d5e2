/*
 * Holds an ellipse in two forms that must agree: an engine arc, used for evaluation and
 * conversion, and the normal, major axis and ratio that write puts out. Reading and setArc each
 * replace both forms together and drop the cached NURBS curve. That curve is built from the arc
 * when nurbsCurve first needs it, so the pointer handed out lasts only until the next read or
 * setArc.
 */
#include "modeler/acis/curves/EllipseDef.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/geom/ABc_NURBSEllipse.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

#include "geometry/nurbs/OdGeNurbCurve3d.h"

#include <cmath>

namespace ACIS {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// Range mode of the NURBS ellipse: knots over the angles.
constexpr OdInt32 kAngleRange = 1;

} // namespace

// The axes set here and the ratio of 1 describe the same circle as the default arc, because write
// takes the centre from the arc but the rest from these fields.
EllipseDef::EllipseDef(File* file)
    : CurveDef(file), m_normal(OdGeVector3d::kZAxis), m_major(OdGeVector3d::kXAxis) {}

EllipseDef::~EllipseDef() = default;

void EllipseDef::read(AUXStreamIn& in) {
  OdGePoint3d centre;
  OdGeVector3d normal;
  OdGeVector3d major;
  double ratio = 1.0;
  in.readPosition(centre);
  in.readVector(normal);
  in.readVector(major);
  in.readDouble(ratio);
  // The order of the product fixes the sense of rotation: normal (0,0,1) and major (2,0,0) give
  // minor (0,2,0), counter-clockwise about the normal. Only the direction of minor counts, since
  // its radius is passed separately: with ratio 0.5 the radii are 2 and 1.
  const OdGeVector3d minor = normal.crossProduct(major);
  // The arc normalises both axes: neither may vanish.
  if (major.isZeroLength() || minor.isZeroLength())
    throw ABException(ABException::kMalformedData);
  const double majorRadius = major.length();
  m_arc.set(centre, major, minor, majorRadius, majorRadius * ratio);
  m_nurbs.reset();
  m_normal = normal;
  m_major = major;
  m_ratio = ratio;
  CurveDef::read(in);
}

void EllipseDef::write(AUXStreamOut& out) {
  out.writePosition(m_arc.center());
  out.writeVector(m_normal);
  out.writeVector(m_major);
  out.writeDouble(m_ratio);
  CurveDef::write(out);
}

AUXEntityName EllipseDef::factoryName(OdInt32) const {
  return AUXEntityName("ellipse");
}

// At 0 the point lies one major radius along the major axis, at π/2 one minor radius along the
// minor axis.
OdGePoint3d EllipseDef::evalPoint(double param) const {
  return m_arc.center() + m_arc.majorAxis() * (m_arc.majorRadius() * std::cos(param)) +
         m_arc.minorAxis() * (m_arc.minorRadius() * std::sin(param));
}

double EllipseDef::startParam() const {
  return 0.0;
}

double EllipseDef::endParam() const {
  return kTwoPi;
}

bool EllipseDef::isPeriodic() const {
  return true;
}

double EllipseDef::period() const {
  return kTwoPi;
}

double EllipseDef::paramOf(const OdGePoint3d& point) const {
  return m_arc.paramOf(point);
}

bool EllipseDef::toNurbs(OdGeNurbCurve3d& curve, const OdGeInterval& interval) const {
  // An interval with a single bound counts as unbounded: that bound is ignored and the full turn
  // is used.
  const bool bounded = interval.isBounded();
  const double start = bounded ? interval.lowerBound() : 0.0;
  const double end = bounded ? interval.upperBound() : kTwoPi;
  const ABc_NURBSEllipse nurbs(m_arc, start, end, kAngleRange, start, end, 1);
  return nurbs.toNurbCurve3d(curve);
}

const OdGeNurbCurve3d* EllipseDef::nurbsCurve() const {
  if (m_nurbs)
    return m_nurbs.get();
  const bool bounded = m_interval.isBounded();
  // The default turn starts at -π, unlike that of toNurbs, so the ends of the closed curve meet
  // opposite the major axis point instead of on it.
  const double start = bounded ? m_interval.lowerBound() : -kPi;
  const double end = bounded ? m_interval.upperBound() : kPi;
  const ABc_NURBSEllipse nurbs(m_arc, start, end, kAngleRange, start, end, 1);
  auto curve = std::make_unique<OdGeNurbCurve3d>();
  // A failed conversion is not cached, so the next call tries again.
  if (!nurbs.toNurbCurve3d(*curve))
    return nullptr;
  m_nurbs = std::move(curve);
  return m_nurbs.get();
}

OdGeCurve3d* EllipseDef::createGeCurve(const OdGeInterval& interval) const {
  auto* arc = new OdGeEllipArc3d(m_arc);
  // Without a bounded interval the copy keeps the angles of the stored arc, which after setArc may
  // span less than a full turn. The caller owns the copy.
  if (interval.isBounded())
    arc->setAngles(interval.lowerBound(), interval.upperBound());
  return arc;
}

OdGeVector3d EllipseDef::majorAxis() const {
  return m_arc.majorAxis();
}

OdGeVector3d EllipseDef::minorAxis() const {
  return m_arc.minorAxis();
}

OdGeVector3d EllipseDef::normal() const {
  return m_arc.normal();
}

void EllipseDef::setArc(const OdGeEllipArc3d& arc) {
  m_arc = arc;
  m_nurbs.reset();
  m_normal = m_arc.normal().normal();
  // The vector's length carries the major radius, as read expects. Radii 4 and 1 give a major
  // vector of length 4 and a ratio of 0.25; a zero major radius takes ratio 1 to avoid dividing by
  // zero.
  m_major = m_arc.majorAxis() * m_arc.majorRadius();
  m_ratio = m_arc.majorRadius() != 0.0 ? m_arc.minorRadius() / m_arc.majorRadius() : 1.0;
}

} // namespace ACIS
