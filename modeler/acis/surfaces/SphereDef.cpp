/*
 * Keeps an engine sphere as its only geometry, so reading fills it, writing takes the fields back
 * out of it, and geSurface hands it out directly with no cache to refresh. A negative radius is
 * kept as it is for storage, while projection and the NURBS form work with its magnitude.
 */
#include "modeler/acis/surfaces/SphereDef.h"

#include "modeler/acis/geom/ABc_NURBSEllipse.h"
#include "modeler/acis/geom/ABc_NURBSSurface.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"

#include <cmath>

namespace ACIS {

namespace {

constexpr OdInt32 kDirectionsVersion = 103;
constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2.0;
constexpr OdInt32 kAngleRange = 1;

} // namespace

SphereDef::SphereDef(File* file) : SurfaceDef(file) {}

SphereDef::~SphereDef() = default;

void SphereDef::read(AUXStreamIn& in) {
  OdGePoint3d centre;
  double radius = 1.0;
  in.readPosition(centre);
  in.readDouble(radius);
  if (in.version() >= kDirectionsVersion) {
    OdGeVector3d reference;
    OdGeVector3d pole;
    in.readVector(reference);
    in.readVector(pole);
    in.readLogical(m_vReversed);
    // The stream gives the reference direction before the pole, but the sphere takes the pole
    // first. The angles cover the whole sphere: -π/2 to π/2 between the poles and -π to π around
    // them.
    m_sphere.set(radius, centre, pole, reference, -kHalfPi, kHalfPi, -kPi, kPi);
  } else {
    m_sphere.set(radius, centre);
  }
  SurfaceDef::read(in);
}

void SphereDef::write(AUXStreamOut& out) {
  out.writePosition(m_sphere.center());
  out.writeDouble(m_sphere.radius());
  if (out.version() >= kDirectionsVersion) {
    out.writeVector(m_sphere.refAxis().normal());
    out.writeVector(m_sphere.northAxis().normal());
    out.writeLogical(m_vReversed);
  }
  SurfaceDef::write(out);
}

AUXEntityName SphereDef::factoryName(OdInt32) const {
  return AUXEntityName("sphere");
}

OdInt32 SphereDef::surfaceType() const {
  return kSphere;
}

bool SphereDef::projectPoint(const OdGePoint3d& point, OdGePoint3d& result) const {
  const OdGePoint3d centre = m_sphere.center();
  // The centre is equally far from the whole surface and gives no direction to normalise.
  if (point.isEqualTo(centre))
    return false;
  // A negative radius only turns the normals inward: the surface lies at its magnitude.
  result = centre + (point - centre).normal() * std::fabs(m_sphere.radius());
  // For a centre at the origin and radius -2, the point (0, 0, 5) lands on (0, 0, 2).
  return true;
}

bool SphereDef::toNurbs(OdGeNurbSurface& surface, const OdGeInterval&, const OdGeInterval&) const {
  const OdGePoint3d centre = m_sphere.center();
  const OdGeVector3d reference = m_sphere.refAxis();
  const OdGeVector3d pole = m_sphere.northAxis();
  // Half a circle is enough, because the revolution below makes a full turn from -π to π; a full
  // circle would cover the sphere twice.
  const OdGeCircArc3d meridian(centre, reference, pole.crossProduct(reference),
                               std::fabs(m_sphere.radius()), -kHalfPi, kHalfPi);
  const OdGeEllipArc3d profileArc(meridian);
  const ABc_NURBSEllipse profile(profileArc, -kHalfPi, kHalfPi, kAngleRange, -kHalfPi, kHalfPi, 1);
  const ABc_NURBSSurface revolution(centre, -pole, profile, -kHalfPi, kHalfPi, -kPi, kPi);
  return revolution.toNurbSurface(surface);
}

const OdGeSurface* SphereDef::geSurface() const {
  // Points at the member itself, so a later read or setSphere shows through pointers already
  // handed out.
  return &m_sphere;
}

} // namespace ACIS
