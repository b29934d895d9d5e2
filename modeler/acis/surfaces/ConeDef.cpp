/*
 * Describes a family of surfaces by one base ellipse and a sine and cosine, and decides from these
 * values which kind it is. Reading or setting the values drops the cached engine surface, which is
 * rebuilt on the next request according to surfaceType. The NURBS form does not use that cache: it
 * places sections of the cone at both ends of the u range and joins them by straight lines, with
 * the apex standing in for a section that has shrunk to nothing.
 */
#include "modeler/acis/surfaces/ConeDef.h"

#include "modeler/acis/geom/ABc_NURBSEllipse.h"
#include "modeler/acis/geom/ABc_NURBSSurface.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/nurbs/OdGeNurbSurface.h"
#include "geometry/surfaces/OdGeCone.h"
#include "geometry/surfaces/OdGeCylinder.h"
#include "geometry/surfaces/OdGeEllipCone.h"
#include "geometry/surfaces/OdGeEllipCylinder.h"
#include "geometry/surfaces/OdGePlane.h"

#include <cmath>

namespace ACIS {

namespace {

constexpr OdInt32 kReversalVersion = 103;
constexpr OdInt32 kUScaleVersion = 400;
constexpr double kKindTolerance = 1e-8;
// Applies to x·sine - 1, a ratio without units, so the apex test does not depend on the size of
// the cone.
constexpr double kApexTolerance = 1e-10;
constexpr double kPi = 3.14159265358979323846;
constexpr OdInt32 kAngleRange = 1;

bool isZero(double value) {
  return std::fabs(value) <= kKindTolerance;
}

} // namespace

ConeDef::ConeDef(File* file) : SurfaceDef(file), m_ellipse(file) {}

ConeDef::~ConeDef() = default;

// The order of the fields is the stream format and must match write.
void ConeDef::read(AUXStreamIn& in) {
  m_ellipse.read(in);
  in.readDouble(m_sine);
  in.readDouble(m_cosine);
  // The older form has no u scale, so it comes from the ellipse, which must have been read by
  // then.
  if (in.version() >= kUScaleVersion)
    in.readDouble(m_uScale);
  else
    m_uScale = m_ellipse.arc().majorRadius();
  // Cleared first so that a stream below version 103 does not leave the reversal of an earlier
  // read in place.
  m_reversal.setValue(false);
  if (in.version() >= kReversalVersion)
    in.readLogical(m_reversal);
  m_surface.reset();
  SurfaceDef::read(in);
}

void ConeDef::write(AUXStreamOut& out) {
  m_ellipse.write(out);
  out.writeDouble(m_sine);
  out.writeDouble(m_cosine);
  if (out.version() >= kUScaleVersion)
    out.writeDouble(m_uScale);
  if (out.version() >= kReversalVersion)
    out.writeLogical(m_reversal);
  SurfaceDef::write(out);
}

AUXEntityName ConeDef::factoryName(OdInt32) const {
  return AUXEntityName("cone");
}

bool ConeDef::isCylindrical() const {
  return isZero(m_sine);
}

// The cosine is tested first, so a plane is reported whatever the ellipse looks like. With sine
// 0.6 and cosine 0.8, radii 2 and 2 give a cone and radii 2 and 1 an elliptical cone; with sine 0
// and cosine 1 the same radii give a cylinder and an elliptical cylinder.
OdInt32 ConeDef::surfaceType() const {
  if (isZero(m_cosine))
    return kPlane;
  const bool circular = m_ellipse.arc().isCircular(OdGeTol(kKindTolerance, kKindTolerance));
  if (!isCylindrical())
    return circular ? kCone : kEllipCone;
  return circular ? kCylinder : kEllipCylinder;
}

// The u scale follows the new major radius, while the reversal keeps its value.
void ConeDef::set(const OdGeEllipArc3d& base, double sine, double cosine) {
  m_ellipse.setArc(base);
  m_sine = sine;
  m_cosine = cosine;
  m_uScale = base.majorRadius();
  m_surface.reset();
}

// The parameter x counts in major radii. With radii 2 and 1, sine 0.6, cosine 0.8 and x = 0.5, the
// factor is 0.7, the radii become 1.4 and 0.7, and the centre moves 0.8 against the normal.
OdGeEllipArc3d ConeDef::section(double x) const {
  const OdGeEllipArc3d& base = m_ellipse.arc();
  const double major = base.majorRadius();
  const double scaledMajor = major * (1.0 - x * m_sine);
  // The minor radius keeps its ratio to the major one; a zero major radius gives zero here instead
  // of a division by zero.
  const double scaledMinor = major != 0.0 ? base.minorRadius() * scaledMajor / major : 0.0;
  const OdGePoint3d centre = base.center() - base.normal() * (x * m_cosine * major);
  return OdGeEllipArc3d(centre, base.majorAxis(), base.minorAxis(), scaledMajor, scaledMinor, -kPi,
                        kPi);
}

OdGePoint3d ConeDef::apex() const {
  const OdGeEllipArc3d& base = m_ellipse.arc();
  return base.center() - base.normal() * (base.majorRadius() * m_cosine / m_sine);
}

const OdGeSurface* ConeDef::geSurface() const {
  // The definition owns the surface; the pointer handed out is good only until the next read or
  // set.
  if (m_surface)
    return m_surface.get();
  const OdGeEllipArc3d& base = m_ellipse.arc();
  const OdGePoint3d centre = base.center();
  const OdGeVector3d normal = base.normal();
  const OdGeVector3d major = base.majorAxis();
  const double majorRadius = base.majorRadius();
  const double minorRadius = base.minorRadius();
  const OdGeInterval height(1e-12);
  switch (surfaceType()) {
  case kPlane:
    m_surface = std::make_unique<OdGePlane>(centre, major, base.minorAxis());
    break;
  case kCylinder: {
    auto cylinder =
        std::make_unique<OdGeCylinder>(majorRadius, centre, normal, major, height, -kPi, kPi);
    // The cylinder constructor takes no angle, so the sign of the cosine has to be passed on as
    // the side the normal points to.
    cylinder->setIsOuterNormal(m_cosine >= 0.0);
    m_surface = std::move(cylinder);
    break;
  }
  case kCone:
    m_surface = std::make_unique<OdGeCone>(m_cosine, m_sine, centre, majorRadius, normal, major,
                                           height, -kPi, kPi);
    break;
  case kEllipCone:
    // The minor radius goes before the major one here and in the elliptical cylinder; both are
    // doubles, so a swap would compile.
    m_surface = std::make_unique<OdGeEllipCone>(m_cosine, m_sine, centre, minorRadius, majorRadius,
                                                normal, major, height, -kPi, kPi);
    break;
  // Only the elliptical cylinder is left for this branch, since surfaceType returns no other kind.
  default: {
    auto cylinder = std::make_unique<OdGeEllipCylinder>(minorRadius, majorRadius, centre, normal,
                                                        major, height, -kPi, kPi);
    cylinder->setIsOuterNormal(m_cosine >= 0.0);
    m_surface = std::move(cylinder);
    break;
  }
  }
  return m_surface.get();
}

bool ConeDef::projectPoint(const OdGePoint3d& point, OdGePoint3d& result) const {
  return geSurface()->project(point, result);
}

bool ConeDef::toNurbs(OdGeNurbSurface& surface, const OdGeInterval& uRange,
                      const OdGeInterval& vRange) const {
  const OdGeEllipArc3d& base = m_ellipse.arc();
  if (isZero(m_cosine)) {
    if (!uRange.isBounded() || !vRange.isBounded())
      return false;
    return planePatch(OdGePlane(base.center(), base.majorAxis(), base.minorAxis()), uRange, vRange,
                      surface);
  }
  if (!uRange.isBounded())
    return false;
  double lower = uRange.lowerBound();
  double upper = uRange.upperBound();
  // Section centres move by -x·cosine·R, so for a cosine that is not negative x is the negated u,
  // which makes positive u lie along the normal for both signs. The bounds swap to stay in order:
  // u from 1 to 3 becomes x from -3 to -1.
  if (m_cosine >= 0.0) {
    lower = -uRange.upperBound();
    upper = -uRange.lowerBound();
  }

  // The section at x = 0 sets the control point count, weights and v knots for both rows; scaling
  // the radii does not change the weights.
  OdGeNurbCurve3d baseSection;
  if (!ABc_NURBSEllipse(section(0.0), -kPi, kPi, kAngleRange, -kPi, kPi, 1)
           .toNurbCurve3d(baseSection))
    return false;
  const int count = baseSection.numControlPoints();
  OdGeDoubleArray weights;
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < count; ++i)
      weights.append(baseSection.weightCount() > 0 ? baseSection.weightAtIndex(i) : 1.0);
  }

  // A row past the apex of a true cone collapses into the apex.
  const auto isApexRow = [this](double x) {
    // The radius factor 1 - x·sine has reached zero or gone negative. With sine 0.5, x = 1 is an
    // ordinary row, while x = 2 and x = 3 are apex rows.
    return !isCylindrical() && x * m_sine - 1.0 >= -kApexTolerance;
  };
  OdGePoint3dArray points;
  bool apexAt[2] = {false, false};
  const double rows[2] = {lower, upper};
  for (int row = 0; row < 2; ++row) {
    const double x = rows[row];
    apexAt[row] = isApexRow(x);
    if (apexAt[row]) {
      const OdGePoint3d top = apex();
      // The apex is repeated once for each control point so that the grid stays 2 by count and the
      // weights still line up.
      for (int i = 0; i < count; ++i)
        points.append(top);
      continue;
    }
    OdGeNurbCurve3d sectionCurve;
    // A section with another number of control points would not fit the weights and knots of the
    // base section, so the conversion gives up.
    if (!ABc_NURBSEllipse(section(x), -kPi, kPi, kAngleRange, -kPi, kPi, 1)
             .toNurbCurve3d(sectionCurve) ||
        sectionCurve.numControlPoints() != count)
      return false;
    for (int i = 0; i < count; ++i)
      points.append(sectionCurve.controlPointAt(i));
  }

  int uProperties = OdGeNurbSurface::kOpen;
  if (apexAt[0])
    uProperties = OdGeNurbSurface::kOpen | OdGeNurbSurface::kPoleAtMin;
  if (apexAt[1])
    uProperties += OdGeNurbSurface::kPoleAtMax;
  if (!apexAt[0] && !apexAt[1])
    uProperties += OdGeNurbSurface::kNoPoles;
  const int vProperties = OdGeNurbSurface::kClosed | OdGeNurbSurface::kPeriodic |
                          OdGeNurbSurface::kRational | OdGeNurbSurface::kNoPoles;

  const double unitKnots[4] = {0.0, 0.0, 1.0, 1.0};
  // Degree 1 with two rows needs four knots; stretched to the range they become lower, lower,
  // upper, upper, such as -3, -3, -1, -1.
  OdGeKnotVector uKnots(4, unitKnots, 1e-9);
  uKnots.setRange(lower, upper);
  int degree = 0;
  bool rational = false;
  bool periodic = false;
  OdGeKnotVector vKnots;
  OdGePoint3dArray sectionPoints;
  OdGeDoubleArray sectionWeights;
  baseSection.getDefinitionData(degree, rational, periodic, vKnots, sectionPoints, sectionWeights);
  vKnots.setRange(-kPi, kPi);
  // Points and weights are stored row by row, the lower row first, which is the layout of 2 by
  // count given here. The fixed degree 2 around the cone relies on the base section being
  // quadratic.
  surface.set(1, 2, uProperties, vProperties, 2, count, points, weights, uKnots, vKnots);
  return true;
}

} // namespace ACIS
