/*
 * Turns the circles and arcs that a grabber intercepts into wires of three points and appends them
 * to the caller's list. The recording geometry calls the record functions, which go through
 * newWire, so a wire gets the selection marker and colour in force at that moment. Constructing
 * the grabber hooks its geometry and traits onto those of the wrapped draw.
 */
#include "database/entities/solids/OdGeomGrabber.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/values/OdGeInterval.h"

template <class TDraw, class TGeometry>
OdGeomGrabber<TDraw, TGeometry>::OdGeomGrabber(wrWireArray& wires, TDraw& draw)
    : m_draw(draw), m_geometry(*this), m_traits(*this), m_wires(wires) {
  m_geometry.setWrapped(&draw.geometry());
  m_traits.setWrapped(&draw.subEntityTraits());
}

template <class TDraw, class TGeometry>
wrWire& OdGeomGrabber<TDraw, TGeometry>::newWire() {
  wrWire wire;
  wire.m_selectionMarker = wrWire::storedMarkerOf(m_marker);
  wire.m_color = m_traits.wrapped().trueColor();
  m_wires.append(wire);
  // The reference points into the list itself, so it is good only until the next append.
  return m_wires.last();
}

template <class TDraw, class TGeometry>
void OdGeomGrabber<TDraw, TGeometry>::recordPoints(OdUInt8 type,
                                                   std::initializer_list<OdGePoint3d> points) {
  wrWire& wire = newWire();
  wire.m_type = type;
  for (const OdGePoint3d& point : points)
    wire.m_points.append(point);
}

template <class TDraw, class TGeometry>
void OdGeomGrabber<TDraw, TGeometry>::recordCircle(const OdGePoint3d& center, double radius,
                                                   const OdGeVector3d& normal) {
  // Three points a third of a turn apart, at -pi, -pi/3 and pi/3, fix the circle.
  const OdGeCircArc3d circle(center, normal, radius);
  recordPoints(wrWire::kCircle,
               {circle.evalPoint(-3.141592653589793), circle.evalPoint(-1.0471975511965979),
                circle.evalPoint(1.0471975511965974)});
}

template <class TDraw, class TGeometry>
void OdGeomGrabber<TDraw, TGeometry>::recordArc(const OdGePoint3d& center, double radius,
                                                const OdGeVector3d& normal,
                                                const OdGeVector3d& startVector,
                                                double sweepAngle) {
  const OdGeCircArc3d arc(center, normal, startVector, radius, 0.0, sweepAngle);
  // Sampled at both ends and the middle parameter: a sweep of 2.0 gives points at 0, 1 and 2.
  OdGeInterval interval(1e-12);
  arc.getInterval(interval);
  const double start = interval.lowerBound();
  const double end = interval.upperBound();
  recordPoints(wrWire::kArc,
               {arc.evalPoint(start), arc.evalPoint((start + end) / 2.0), arc.evalPoint(end)});
}

template class OdGeomGrabber<OdGiWorldDraw, OdGiWorldGeometry>;
template class OdGeomGrabber<OdGiViewportDraw, OdGiViewportGeometry>;
