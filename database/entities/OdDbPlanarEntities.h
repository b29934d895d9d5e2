#pragma once
// Point, face, solid, trace and shape entities, tolerances, multilines and hatches.

#include "database/entities/OdDbEntity.h"

OD_DB_DECLARE_UNREAD_CLASS(OdDbPoint, OdDbEntity)
OD_DB_DECLARE_UNREAD_CLASS(OdDbFace, OdDbEntity)
OD_DB_DECLARE_UNREAD_CLASS(OdDbSolid, OdDbEntity)
OD_DB_DECLARE_UNREAD_CLASS(OdDbTrace, OdDbEntity)
OD_DB_DECLARE_UNREAD_CLASS(OdDbShape, OdDbEntity)
OD_DB_DECLARE_UNREAD_CLASS(OdDbFcf, OdDbEntity)
OD_DB_DECLARE_UNREAD_CLASS(OdDbMline, OdDbEntity)
OD_DB_DECLARE_UNREAD_CLASS(OdDbHatch, OdDbEntity)
