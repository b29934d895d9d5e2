/*
 * Builds the five surface records and gives them their type names. A constructor hands the file to
 * the base and to the definition the record holds by value, and typeName puts the record's own
 * word in front of the name the base gives for that version.
 */
#include "modeler/acis/surfaces/SurfaceRecords.h"

#include "modeler/acis/streams/AUXStreamIn.h"

#include "geometry/surfaces/OdGePlane.h"

namespace ACIS {

namespace {

// The limit is inclusive: a version 102 record has the extra long, a version 103 record does not.
constexpr OdInt32 kSplineLongLastVersion = 102;

} // namespace

Plane::Plane(File* file) : Surface(file), m_definition(file) {}

Plane::Plane(File* file, const OdGePlane& plane)
    : Surface(file), m_definition(file, plane.pointOnPlane(), plane.normal()) {}

OdAnsiString Plane::typeName(OdInt32 version) const {
  return joinTypeName("plane", Surface::typeName(version));
}

Cone::Cone(File* file) : Surface(file), m_definition(file) {}

OdAnsiString Cone::typeName(OdInt32 version) const {
  return joinTypeName("cone", Surface::typeName(version));
}

Sphere::Sphere(File* file) : Surface(file), m_definition(file) {}

OdAnsiString Sphere::typeName(OdInt32 version) const {
  return joinTypeName("sphere", Surface::typeName(version));
}

Torus::Torus(File* file) : Surface(file), m_definition(file) {}

OdAnsiString Torus::typeName(OdInt32 version) const {
  return joinTypeName("torus", Surface::typeName(version));
}

Spline::Spline(File* file) : Surface(file), m_definition(file) {}

OdAnsiString Spline::typeName(OdInt32 version) const {
  return joinTypeName("spline", Surface::typeName(version));
}

void Spline::readBeforeDefinition(AUXStreamIn& in) {
  if (in.version() <= kSplineLongLastVersion) {
    // Read only to move the stream forward; otherwise the definition would take this long as its
    // first value.
    OdInt32 skipped = 0;
    in.readLong(skipped);
  }
}

} // namespace ACIS
