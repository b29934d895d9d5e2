/*
 * Stores an infinite line as a root and a direction and evaluates it through a temporary segment
 * built from the two. Reading goes through set, which fills the line and the separate direction
 * together, and then hands over to the base class for the interval. Evaluation and its inverse
 * ignore that interval; it only supplies the start and end parameters. Conversions take their
 * range from the caller's interval instead.
 */
#include "modeler/acis/curves/StraightDef.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/internal/AcisNurbs.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"

#include <limits>

namespace ACIS {

StraightDef::StraightDef(File* file) : CurveDef(file) {}

void StraightDef::read(AUXStreamIn& in) {
  OdGePoint3d root;
  OdGeVector3d direction;
  in.readPosition(root);
  in.readVector(direction);
  set(root, direction);
  CurveDef::read(in);
}

void StraightDef::write(AUXStreamOut& out) {
  out.writePosition(root());
  out.writeVector(direction());
  CurveDef::write(out);
}

AUXEntityName StraightDef::factoryName(OdInt32) const {
  return AUXEntityName("straight");
}

OdGePoint3d StraightDef::root() const {
  return m_line.pointOnLine();
}

// The two members must change together: root() is taken from m_line and direction() from
// m_direction, and workingSegment combines them.
void StraightDef::set(const OdGePoint3d& root, const OdGeVector3d& direction) {
  m_line.set(root, direction);
  m_direction = direction;
}

// With root (1, 0, 0) and direction (2, 0, 0), parameter 0.5 evaluates to (2, 0, 0), and paramOf
// turns that point back into 0.5.
OdGeLineSeg3d StraightDef::workingSegment() const {
  return OdGeLineSeg3d(root(), direction());
}

OdGePoint3d StraightDef::evalPoint(double param) const {
  return workingSegment().evalPoint(param);
}

// Each side is tested on its own, so a half-bounded interval gives one finite and one infinite
// parameter.
double StraightDef::startParam() const {
  return m_interval.isBoundedBelow() ? m_interval.lowerBound()
                                     : -std::numeric_limits<double>::infinity();
}

double StraightDef::endParam() const {
  return m_interval.isBoundedAbove() ? m_interval.upperBound()
                                     : std::numeric_limits<double>::infinity();
}

bool StraightDef::isPeriodic() const {
  return false;
}

double StraightDef::period() const {
  return 0.0;
}

double StraightDef::paramOf(const OdGePoint3d& point) const {
  return workingSegment().paramOf(point);
}

// An interval that is not bounded on both sides yields the segment from the root to root +
// direction. Both new end points are evaluated before set changes the segment they come from.
bool StraightDef::toNurbs(OdGeNurbCurve3d& curve, const OdGeInterval& interval) const {
  OdGeLineSeg3d segment = workingSegment();
  if (interval.isBounded())
    segment.set(segment.evalPoint(interval.lowerBound()), segment.evalPoint(interval.upperBound()));
  OdGeNurbCurve3d nurbs(segment);
  // Keeps the parameters of the line on the new curve. With the root at the origin, direction (2,
  // 0, 0) and interval [1, 3], the ends are (2, 0, 0) and (6, 0, 0) and the knots run from 1 to 3.
  if (interval.isBounded())
    acisSetKnotRange(nurbs, interval.lowerBound(), interval.upperBound());
  curve = nurbs;
  return true;
}

// Throws where the null and degenerate definitions return null; toNurbs builds the form on
// request.
const OdGeNurbCurve3d* StraightDef::nurbsCurve() const {
  throw ABException(ABException::kNotSupported);
}

OdGeCurve3d* StraightDef::createGeCurve(const OdGeInterval& interval) const {
  auto* segment = new OdGeLineSeg3d(root(), direction());
  if (interval.isBounded())
    segment->setInterval(interval);
  return segment;
}

} // namespace ACIS
