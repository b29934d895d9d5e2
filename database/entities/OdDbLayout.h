#pragma once
// Plot settings, layouts and viewport entities.

#include "database/entities/OdDbEntity.h"

// "AcDbPlotSettings" (parent "AcDbObject"), no pseudo-constructor.
OD_DB_DECLARE_BASE_CLASS(OdDbPlotSettings, OdDbObject)
OD_DB_DECLARE_LEAST_CLASS(OdDbLayout, OdDbPlotSettings)
OD_DB_DECLARE_LEAST_CLASS(OdDbViewport, OdDbEntity)
