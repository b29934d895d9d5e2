#pragma once
// Implementations of the OLE frames.

#include "database/entities/OdDbEntityImpl.h"

OD_DB_DECLARE_LEAST_IMPL(OdDbFrameImpl, OdDbEntityImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbOleFrameImpl, OdDbFrameImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbOle2FrameImpl, OdDbOleFrameImpl)
