/*
 * Reads, writes, projects onto and converts a torus, with m_torus as the one holder of its
 * geometry. Reading and setTorus both end by narrowing the tube range, which depends only on the
 * two radii, so the radii must be in place first. Signs of the radii carry meaning: a negative
 * major radius selects the lemon, and a negative minor radius flips the revolution axis in the
 * plain and lemon conversions.
 */
#include "modeler/acis/surfaces/TorusDef.h"

#include "modeler/acis/geom/ABc_NURBSEllipse.h"
#include "modeler/acis/geom/ABc_NURBSSurface.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"

#include <algorithm>
#include <cmath>

namespace ACIS {

namespace {

constexpr OdInt32 kReferenceVersion = 103;
constexpr double kPi = 3.14159265358979323846;
// Lets a negative major radius whose size equals the minor one up to rounding still count as a
// lemon.
constexpr double kShapeTolerance = 1e-10;
constexpr double kProjectionTolerance = 1e-6;
constexpr OdInt32 kAngleRange = 1;

// The half width d = arccos |R / r| of the narrowed tube range, kept in [0, π/2].
double tubeHalfAngle(double major, double minor) {
  // Avoids dividing by zero for a tube without thickness.
  if (minor == 0.0)
    return 0.0;
  // The cap at 1 keeps acos in its domain when |R| exceeds |r|. R = 1, r = 2 gives arccos 0.5 =
  // π/3.
  return std::acos(std::min(1.0, std::fabs(major / minor)));
}

} // namespace

TorusDef::TorusDef(File* file) : SurfaceDef(file) {}

TorusDef::~TorusDef() = default;

void TorusDef::read(AUXStreamIn& in) {
  OdGePoint3d centre;
  OdGeVector3d axis;
  double major = 0.0;
  double minor = 0.0;
  in.readPosition(centre);
  in.readVector(axis);
  in.readDouble(major);
  in.readDouble(minor);
  if (in.version() >= kReferenceVersion) {
    OdGeVector3d reference;
    in.readVector(reference);
    in.readLogical(m_vReversed);
    if (reference.isZeroLength())
      reference = axis.perpVector();
    reference.normalize();
    m_torus.set(major, minor, centre, axis, reference, -kPi, kPi, -kPi, kPi);
  } else {
    m_torus.set(major, minor, centre, axis);
    m_torus.setAnglesInV(-kPi, kPi);
  }
  // Must follow the set calls above, which supply the radii and the full ranges it may replace.
  narrowTubeRange();
  SurfaceDef::read(in);
}

void TorusDef::narrowTubeRange() {
  const double major = m_torus.majorRadius();
  const double minor = m_torus.minorRadius();
  const double d = tubeHalfAngle(major, minor);
  // With r = 2, R = -1 gives the lemon range -π/3 to π/3 and R = 1 the apple range -2π/3 to 2π/3.
  // Other tori, including R = 0, keep the range they have.
  if (major < 0.0 && std::fabs(major) < std::fabs(minor) + kShapeTolerance)
    m_torus.setAnglesInU(-d, d);
  else if (major > 0.0 && major < std::fabs(minor))
    m_torus.setAnglesInU(d - kPi, kPi - d);
}

void TorusDef::setTorus(const OdGeTorus& torus) {
  m_torus = torus;
  narrowTubeRange();
}

void TorusDef::write(AUXStreamOut& out) {
  out.writePosition(m_torus.center());
  out.writeVector(m_torus.axisOfSymmetry().normal());
  out.writeDouble(m_torus.majorRadius());
  out.writeDouble(m_torus.minorRadius());
  if (out.version() >= kReferenceVersion) {
    out.writeVector(m_torus.refAxis().normal());
    out.writeLogical(m_vReversed);
  }
  SurfaceDef::write(out);
}

AUXEntityName TorusDef::factoryName(OdInt32) const {
  return AUXEntityName("torus");
}

OdInt32 TorusDef::surfaceType() const {
  return kTorus;
}

bool TorusDef::projectPoint(const OdGePoint3d& point, OdGePoint3d& result) const {
  const OdGePoint3d centre = m_torus.center();
  const OdGeVector3d axis = m_torus.axisOfSymmetry().normal();
  const OdGeVector3d offset = point - centre;
  // Taking out the axial part leaves the direction from the axis to the point. For R = 3, r = 1
  // about z at the origin, (5, 0, 0) gives tube centre (3, 0, 0) and result (4, 0, 0).
  const OdGeVector3d radial = offset - axis * offset.dotProduct(axis);
  if (radial.length() < kProjectionTolerance)
    return false;
  const OdGePoint3d tubeCentre = centre + radial.normal() * m_torus.majorRadius();
  if (point.distanceTo(tubeCentre) < kProjectionTolerance)
    return false;
  result = tubeCentre + (point - tubeCentre).normal() * std::fabs(m_torus.minorRadius());
  return true;
}

bool TorusDef::toNurbs(OdGeNurbSurface& surface, const OdGeInterval&, const OdGeInterval&) const {
  const double major = m_torus.majorRadius();
  const double minor = m_torus.minorRadius();
  const OdGePoint3d centre = m_torus.center();
  const OdGeVector3d axis = m_torus.axisOfSymmetry().normal();
  const OdGeVector3d reference = m_torus.refAxis().normal();
  const OdGeCircArc3d tube(centre + reference * std::fabs(major), reference.crossProduct(axis),
                           reference, std::fabs(minor), -kPi, kPi);
  OdGeEllipArc3d profileArc(tube);
  double start = -kPi;
  double end = kPi;
  // The tube circle is built with |r|, so the sign of the minor radius has to be carried by the
  // axis instead.
  OdGeVector3d revolutionAxis = minor < 0.0 ? -axis : axis;
  const double e = tubeHalfAngle(major, minor);
  if (major < 0.0 && std::fabs(major) < std::fabs(minor) + kShapeTolerance) {
    start = -e;
    end = e;
    profileArc.reverseParam();
  } else if (major > 0.0 && major < std::fabs(minor)) {
    // For R = 1, r = 2 this runs from π/3 to 5π/3, as wide as the range narrowTubeRange sets.
    start = e;
    end = 2.0 * kPi - e;
    profileArc.reverseParam();
    revolutionAxis = minor > 0.0 ? -axis : axis;
  }
  const ABc_NURBSEllipse profile(profileArc, start, end, kAngleRange, start, end, 1);
  const ABc_NURBSSurface revolution(centre, revolutionAxis, profile, start, end, -kPi, kPi);
  return revolution.toNurbSurface(surface);
}

const OdGeSurface* TorusDef::geSurface() const {
  return &m_torus;
}

} // namespace ACIS
