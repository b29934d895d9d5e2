// Exploding a hatch through the hatch explode drawer.

#include "database/entities/planar/OdDbPlanarEntities.h"

#include "database/entities/explode/OdGiDrawObjectForExplode.h"

// Runs the hatch through a local drawer that puts the resulting entities in the caller's array;
// subExplode forwards here.
OdResult OdDbHatch::explodeGeometry(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  OdGiDrawObjectForExplodeHatch drawer;
  return drawer.explode(this, entities);
}

OdResult OdDbHatch::subExplode(OdRxObjectPtrArray& entities) const {
  return explodeGeometry(entities);
}
