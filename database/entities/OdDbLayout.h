#pragma once
// Plot settings, layouts and viewport entities.

#include "database/entities/OdDbEntity.h"

// "AcDbPlotSettings" (parent "AcDbObject"), no pseudo-constructor.
ODDB_DECLARE_BASE_CLASS(OdDbPlotSettings, OdDbObject)
ODDB_DECLARE_LEAST_CLASS(OdDbLayout, OdDbPlotSettings)
ODDB_DECLARE_LEAST_CLASS(OdDbViewport, OdDbEntity)
