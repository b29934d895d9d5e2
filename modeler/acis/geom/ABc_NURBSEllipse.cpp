/*
 * Builds the points, weights and knots of an elliptical arc, all in the constructor. The angles
 * are first brought to a positive sweep, which fixes the segment count and with it the number of
 * points; points and knots are then laid out from that count. Angles that are not finite leave the
 * curve with no segments.
 */
#include "modeler/acis/geom/ABc_NURBSEllipse.h"

#include "geometry/curves/OdGeEllipArc3d.h"

#include <algorithm>
#include <cmath>

namespace ACIS {

namespace {

constexpr double kDegenerateSweep = 1e-8;
constexpr double kTwoPi = 6.283185307179586476925286766559;
// Neighbouring segments share an end point, so n segments need 2n + 1 points.
constexpr OdInt32 kPointsForSegments[4] = {3, 5, 7, 9};

} // namespace

ABc_NURBSEllipse::ABc_NURBSEllipse(const OdGeEllipArc3d& ellipse, double startAngle,
                                   double endAngle, OdInt32 rangeMode, double lower, double upper,
                                   OdInt32 minSegments)
    : m_startAngle(startAngle), m_endAngle(endAngle) {
  if (!std::isfinite(startAngle) || !std::isfinite(endAngle))
    return;
  // A minimum beyond the four-entry table is clamped to it.
  const OdInt32 minimum = std::clamp<OdInt32>(minSegments, 1, 4);
  if (std::fabs(startAngle - endAngle) <= kDegenerateSweep) {
    // The segment angle stays 0, so the weight is 1 and all the points fall on the start point.
    m_segmentCount = minimum;
  } else {
    // fmod keeps the sign of its first argument, so the sweep is brought into (0, 2π]: from 0 to
    // -π/2 gives 3π/2, and a difference of exactly one turn gives 0 and then a full turn.
    double sweep = std::fmod(endAngle - startAngle, kTwoPi);
    if (sweep <= 0.0)
      sweep += kTwoPi;
    m_endAngle = startAngle + sweep;
    m_segmentCount = std::max(segmentsForAngle(sweep), minimum);
    m_segmentAngle = sweep / m_segmentCount;
  }
  m_numControlPoints = kPointsForSegments[m_segmentCount - 1];
  setKnotVector(m_numControlPoints - 1, 3, nullptr);
  allocate();

  // E(a) = C + A cos a + B sin a; the tangents at the ends of a segment of at most a quarter turn
  // meet at C + (A cos m + B sin m) / cos(φ/2), m the middle angle.
  const OdGePoint3d centre = ellipse.center();
  const OdGeVector3d major = ellipse.majorAxis() * ellipse.majorRadius();
  const OdGeVector3d minor = ellipse.minorAxis() * ellipse.minorRadius();
  const auto at = [&](double angle) {
    return centre + major * std::cos(angle) + minor * std::sin(angle);
  };
  const double w = std::cos(m_segmentAngle / 2.0);
  pointRef(0) = AUXpPoint(at(startAngle), 1.0);
  for (OdInt32 i = 0; i < m_segmentCount; ++i) {
    const double a = startAngle + (i + 1) * m_segmentAngle;
    const double middle = a - m_segmentAngle / 2.0;
    const OdGePoint3d apex = centre + (major * std::cos(middle) + minor * std::sin(middle)) / w;
    pointRef(2 * i + 1) = AUXpPoint(apex, w);
    pointRef(2 * i + 2) = AUXpPoint(at(a), 1.0);
  }

  std::vector<double> knots = {0.0, 0.0, 0.0};
  for (OdInt32 i = 1; i < m_segmentCount; ++i) {
    // Inner knots are doubled so that the curve passes through the joints; two segments give 0 0 0
    // ½ ½ 1 1 1, eight knots for five points of order 3.
    knots.push_back(static_cast<double>(i) / m_segmentCount);
    knots.push_back(static_cast<double>(i) / m_segmentCount);
  }
  knots.insert(knots.end(), {1.0, 1.0, 1.0});
  setKnotVector(m_numControlPoints - 1, 3, knots.data());
  if (rangeMode == 2) {
    if (upper > lower)
      m_knotVector->setRange(lower, upper);
  } else if (rangeMode == 1) {
    m_knotVector->setRange(m_startAngle, m_endAngle);
  }
}

ABc_NURBSEllipse::~ABc_NURBSEllipse() = default;

} // namespace ACIS
