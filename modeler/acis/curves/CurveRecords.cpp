/*
 * Turns engine curves into curve records and reverses engine curves in place. The conversion picks
 * a record class by the engine curve's type, creates it for the given file and fills the
 * definition inside it, which holds its own copy of the geometry. The caller receives a raw
 * pointer to the new record. Reversal needs no record and works on the engine curve alone.
 */
#include "modeler/acis/curves/CurveRecords.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/geom/IntCurveSubtypes.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"

#include <memory>
#include <new>

namespace ACIS {

namespace {

constexpr double kIntervalTolerance = 1e-12;

} // namespace

Straight::Straight(File* file) : Curve(file), m_definition(file) {}

OdAnsiString Straight::typeName(OdInt32 version) const {
  return joinTypeName("straight", Curve::typeName(version));
}

Ellipse::Ellipse(File* file) : Curve(file), m_definition(file) {}

OdAnsiString Ellipse::typeName(OdInt32 version) const {
  return joinTypeName("ellipse", Curve::typeName(version));
}

Intcurve::Intcurve(File* file) : Curve(file), m_definition(file) {}

OdAnsiString Intcurve::typeName(OdInt32 version) const {
  return joinTypeName("intcurve", Curve::typeName(version));
}

Curve* acisCurveFromGeCurve(File* file, const OdGeCurve3d& curve) {
  try {
    switch (curve.type()) {
    case kLineSeg3d: {
      const auto& segment = static_cast<const OdGeLineSeg3d&>(curve);
      auto* straight = new Straight(file);
      straight->straightDef().set(segment.pointOnLine(), segment.direction());
      return straight;
    }
    case kCircArc3d: {
      auto* ellipse = new Ellipse(file);
      ellipse->ellipseDef().setArc(OdGeEllipArc3d(static_cast<const OdGeCircArc3d&>(curve)));
      return ellipse;
    }
    case kEllipArc3d: {
      auto* ellipse = new Ellipse(file);
      ellipse->ellipseDef().setArc(static_cast<const OdGeEllipArc3d&>(curve));
      return ellipse;
    }
    case kNurbCurve3d: {
      // The file owns subtype objects: without one the subtype would have no owner.
      if (file == nullptr)
        throw ABException(ABException::kUnresolved);
      // Building the subtype copies the whole NURBS curve and may throw, so the record stays in a
      // unique_ptr until the subtype is in place.
      auto intcurve = std::make_unique<Intcurve>(file);
      intcurve->intcurveDef().setSubtype(
          new Exact_int_cur(file, static_cast<const OdGeNurbCurve3d&>(curve)));
      return intcurve.release();
    }
    default:
      throw ABException(ABException::kMalformedData);
    }
  } catch (const std::bad_alloc&) {
    throw ABException(ABException::kCannotCreate);
  }
}

// The same points are covered in the opposite sense. With point 0, direction (2,0,0) and interval
// [1, 3] the segment runs from x = 2 to x = 6; afterwards the direction is (-2,0,0) and the
// interval [-3, -1], which runs from x = 6 to x = 2.
void reverseGeLineSegment(OdGeLineSeg3d& segment) {
  OdGeInterval interval;
  segment.getInterval(interval);
  const OdGePoint3d origin = segment.pointOnLine();
  // The length from parameter 0 to 1 restores the scale that a unit direction lacks; without it
  // the negated interval would cover a different stretch of the line.
  const OdGeVector3d direction = segment.direction() * segment.length(0.0, 1.0);
  segment.set(origin, -direction);
  segment.setInterval(
      OdGeInterval(-interval.upperBound(), -interval.lowerBound(), kIntervalTolerance));
}

void acisReverseGeCurve(OdGeCurve3d& curve) {
  switch (curve.type()) {
  case kLineSeg3d:
    reverseGeLineSegment(static_cast<OdGeLineSeg3d&>(curve));
    break;
  case kEllipArc3d:
  case kNurbCurve3d:
    curve.reverseParam();
    break;
  default:
    break;
  }
}

} // namespace ACIS
