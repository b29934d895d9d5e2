#pragma once
// Entities defined by a solid-modeler body: regions, 3D solids and bodies.

#include "database/entities/OdDbEntity.h"

ODDB_DECLARE_LEAST_CLASS(OdDbRegion, OdDbEntity)
ODDB_DECLARE_LEAST_CLASS(OdDb3dSolid, OdDbEntity)
ODDB_DECLARE_LEAST_CLASS(OdDbBody, OdDbEntity)
