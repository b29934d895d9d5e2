#pragma once
// Point, face, solid, trace and shape entities, tolerances, multilines and hatches.

#include "database/entities/OdDbEntity.h"

ODDB_DECLARE_LEAST_CLASS(OdDbPoint, OdDbEntity)
ODDB_DECLARE_LEAST_CLASS(OdDbFace, OdDbEntity)
ODDB_DECLARE_LEAST_CLASS(OdDbSolid, OdDbEntity)
ODDB_DECLARE_LEAST_CLASS(OdDbTrace, OdDbEntity)
ODDB_DECLARE_LEAST_CLASS(OdDbShape, OdDbEntity)
ODDB_DECLARE_LEAST_CLASS(OdDbFcf, OdDbEntity)
ODDB_DECLARE_LEAST_CLASS(OdDbMline, OdDbEntity)
ODDB_DECLARE_LEAST_CLASS(OdDbHatch, OdDbEntity)
