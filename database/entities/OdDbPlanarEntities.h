#pragma once
// Point, face, solid, trace and shape entities, tolerances, multilines and hatches.

#include "database/entities/OdDbEntity.h"

OD_DB_DECLARE_LEAST_CLASS(OdDbPoint, OdDbEntity)
OD_DB_DECLARE_LEAST_CLASS(OdDbFace, OdDbEntity)
OD_DB_DECLARE_LEAST_CLASS(OdDbSolid, OdDbEntity)
OD_DB_DECLARE_LEAST_CLASS(OdDbTrace, OdDbEntity)
OD_DB_DECLARE_LEAST_CLASS(OdDbShape, OdDbEntity)
OD_DB_DECLARE_LEAST_CLASS(OdDbFcf, OdDbEntity)
OD_DB_DECLARE_LEAST_CLASS(OdDbMline, OdDbEntity)
OD_DB_DECLARE_LEAST_CLASS(OdDbHatch, OdDbEntity)

// The class name "OdDbHatchPE" (parent OdRxObject, no constructor): 312 when registered already,
// 254 on removal when not registered.
void oddbRegisterHatchPEClass();
void oddbUnregisterHatchPEClass();
