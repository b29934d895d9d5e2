/*
 * Represents a missing surface by answering each geometric query with null or false, so callers
 * must test the result before using it.
 */
#include "modeler/acis/surfaces/NullSurfaceDef.h"

#include "geometry/entities/OdGeEntityKind.h"

namespace ACIS {

Null_surfaceDef::Null_surfaceDef(File* file) : SurfaceDef(file) {}

// The base class read is not called, so the stream does not move; write skips its counterpart as
// well, which keeps the two in step.
void Null_surfaceDef::read(AUXStreamIn&) {}

void Null_surfaceDef::write(AUXStreamOut&) {}

AUXEntityName Null_surfaceDef::factoryName(OdInt32) const {
  return AUXEntityName("null_surface");
}

OdInt32 Null_surfaceDef::surfaceType() const {
  return kExternalBoundedSurface;
}

OdGeSurface* Null_surfaceDef::createGeSurface() const {
  return nullptr;
}

bool Null_surfaceDef::projectPoint(const OdGePoint3d&, OdGePoint3d&) const {
  return false;
}

bool Null_surfaceDef::toNurbs(OdGeNurbSurface&, const OdGeInterval&, const OdGeInterval&) const {
  return false;
}

const OdGeSurface* Null_surfaceDef::geSurface() const {
  return nullptr;
}

} // namespace ACIS
