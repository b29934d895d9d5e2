/*
 * Holds a plane as a root, a normal and a u direction, and answers projection from these values
 * directly. The engine plane is derived from them on first request, serves both geSurface and
 * toNurbs, and is dropped when read or set changes the values.
 */
#include "modeler/acis/surfaces/PlaneDef.h"

#include "modeler/acis/geom/ABc_NURBSSurface.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

#include "geometry/surfaces/OdGePlane.h"

namespace ACIS {

namespace {

constexpr OdInt32 kUDirectionVersion = 103;

} // namespace

PlaneDef::PlaneDef(File* file)
    : SurfaceDef(file), m_normal(OdGeVector3d::kZAxis), m_uDirection(OdGeVector3d::kXAxis) {}

PlaneDef::PlaneDef(File* file, const OdGePoint3d& root, const OdGeVector3d& normal)
    : SurfaceDef(file), m_root(root), m_normal(normal.normal()),
      m_uDirection(m_normal.perpVector()) {}

PlaneDef::~PlaneDef() = default;

void PlaneDef::read(AUXStreamIn& in) {
  in.readPosition(m_root);
  in.readVector(m_normal);
  // Below version 103 the u direction and the logical keep the values they had; for a newly made
  // plane the direction is the x axis.
  if (in.version() >= kUDirectionVersion) {
    in.readVector(m_uDirection);
    if (m_uDirection.isZeroLength())
      m_uDirection = m_normal.perpVector();
    in.readLogical(m_vReversed);
  }
  m_plane.reset();
  SurfaceDef::read(in);
}

void PlaneDef::write(AUXStreamOut& out) {
  out.writePosition(m_root);
  out.writeVector(m_normal);
  if (out.version() >= kUDirectionVersion) {
    out.writeVector(m_uDirection);
    out.writeLogical(m_vReversed);
  }
  SurfaceDef::write(out);
}

AUXEntityName PlaneDef::factoryName(OdInt32) const {
  return AUXEntityName("plane");
}

OdInt32 PlaneDef::surfaceType() const {
  return kPlane;
}

bool PlaneDef::projectPoint(const OdGePoint3d& point, OdGePoint3d& result) const {
  // Adds the signed distance to the plane times the normal. For a root at the origin, normal (0,
  // 0, 1) and point (1, 2, 5) the distance is -5 and the result (1, 2, 0).
  result = point + m_normal * (m_root - point).dotProduct(m_normal);
  return true;
}

bool PlaneDef::toNurbs(OdGeNurbSurface& surface, const OdGeInterval& uRange,
                       const OdGeInterval& vRange) const {
  // A patch needs finite corners, so one open range is enough to refuse.
  if (!uRange.isBounded() || !vRange.isBounded())
    return false;
  return planePatch(plane(), uRange, vRange, surface);
}

const OdGePlane& PlaneDef::plane() const {
  if (m_plane)
    return *m_plane;
  OdGeVector3d uAxis = m_uDirection;
  OdGeVector3d vAxis = m_normal.crossProduct(uAxis);
  if (vAxis.isZeroLength()) {
    // Damaged data (a zero normal, or a u direction along it): the axes of the normal alone, or
    // of the xy plane.
    const OdGeVector3d normal = m_normal.isZeroLength() ? OdGeVector3d::kZAxis : m_normal;
    uAxis = normal.perpVector();
    vAxis = normal.crossProduct(uAxis);
  }
  // The cross product carries the length of its factors: normal (0, 0, 2) and u (1, 0, 0) give (0,
  // 2, 0), which becomes (0, 1, 0).
  vAxis.normalize();
  m_plane = std::make_unique<OdGePlane>(m_root, uAxis, vAxis);
  return *m_plane;
}

const OdGeSurface* PlaneDef::geSurface() const {
  return &plane();
}

void PlaneDef::set(const OdGePoint3d& root, const OdGeVector3d& normal,
                   const OdGeVector3d& uDirection) {
  m_root = root;
  m_normal = normal;
  m_uDirection = uDirection;
  // Without this, geSurface and toNurbs would go on using the plane of the former values.
  m_plane.reset();
}

} // namespace ACIS
