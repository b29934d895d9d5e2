#include "modeler/acis/geom/ABc_NURBSEllipse.h"

#include "modeler/acis/internal/AcisNurbs.h"

#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"

#include <cmath>

namespace ACIS {

namespace {

constexpr double kDegenerateSweep = 1e-8;
constexpr double kTwoPi = 6.283185307179586476925286766559;

} // namespace

ABc_NURBSEllipse::ABc_NURBSEllipse(const OdGeEllipArc3d& ellipse, double startAngle,
                                   double endAngle, OdInt32 rangeMode, double lower, double upper,
                                   OdInt32 minSegments)
    : m_startAngle(startAngle), m_endAngle(endAngle) {
  if (std::fabs(startAngle - endAngle) <= kDegenerateSweep)
    return;
  while (m_endAngle <= m_startAngle)
    m_endAngle += kTwoPi;
  OdGeEllipArc3d arc(ellipse);
  arc.setAngles(m_startAngle, m_endAngle);
  auto curve = std::make_unique<OdGeNurbCurve3d>(arc, minSegments);
  if (curve->numControlPoints() == 0)
    return;
  double rangeLower = m_startAngle;
  double rangeUpper = m_endAngle;
  if (rangeMode == 2 && upper > lower) {
    rangeLower = lower;
    rangeUpper = upper;
  } else if (rangeMode != 1) {
    rangeLower = 0.0;
    rangeUpper = 1.0;
  }
  acisSetKnotRange(*curve, rangeLower, rangeUpper);
  m_curve = std::move(curve);
}

ABc_NURBSEllipse::~ABc_NURBSEllipse() = default;

OdInt32 ABc_NURBSEllipse::numControlPoints() const {
  return m_curve ? m_curve->numControlPoints() : 0;
}

bool ABc_NURBSEllipse::toNurbCurve3d(OdGeNurbCurve3d& curve) const {
  if (!m_curve)
    return false;
  curve = *m_curve;
  return true;
}

} // namespace ACIS
