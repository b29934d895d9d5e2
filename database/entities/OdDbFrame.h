#pragma once
// Frames of embedded OLE items.

#include "database/entities/OdDbEntity.h"

// "AcDbFrame" (parent "AcDbEntity"), no pseudo-constructor.
ODDB_DECLARE_BASE_CLASS(OdDbFrame, OdDbEntity)
ODDB_DECLARE_LEAST_CLASS(OdDbOleFrame, OdDbFrame)
ODDB_DECLARE_LEAST_CLASS(OdDbOle2Frame, OdDbOleFrame)
