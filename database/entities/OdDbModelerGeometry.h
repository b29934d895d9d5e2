#pragma once
// Entities defined by a solid-modeler body: regions, 3D solids and bodies.

#include "database/entities/OdDbEntity.h"

OD_DB_DECLARE_UNREAD_CLASS(OdDbRegion, OdDbEntity)
OD_DB_DECLARE_UNREAD_CLASS(OdDb3dSolid, OdDbEntity)
OD_DB_DECLARE_UNREAD_CLASS(OdDbBody, OdDbEntity)
