#pragma once
// Implementations of the OLE frames.

#include "database/entities/OdDbEntityImpl.h"

ODDB_DECLARE_LEAST_IMPL(OdDbFrameImpl, OdDbEntityImpl)
ODDB_DECLARE_LEAST_IMPL(OdDbOleFrameImpl, OdDbFrameImpl)
ODDB_DECLARE_LEAST_IMPL(OdDbOle2FrameImpl, OdDbOleFrameImpl)
