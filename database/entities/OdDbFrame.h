#pragma once
// Frames of embedded OLE items.

#include "database/entities/OdDbEntity.h"

// "AcDbFrame" (parent "AcDbEntity"), no pseudo-constructor.
OD_DB_DECLARE_BASE_CLASS(OdDbFrame, OdDbEntity)
OD_DB_DECLARE_UNREAD_CLASS(OdDbOleFrame, OdDbFrame)
OD_DB_DECLARE_UNREAD_CLASS(OdDbOle2Frame, OdDbOleFrame)
