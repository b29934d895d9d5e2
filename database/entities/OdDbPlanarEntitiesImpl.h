#pragma once
// Implementations of the point, face, solid, trace, shape, tolerance, multiline and hatch
// entities.

#include "database/entities/OdDbEntityImpl.h"

class OdDbPointImpl : public OdDbEntityImpl, public OdDb2dEntityImpl {};
OD_DB_DECLARE_LEAST_IMPL(OdDbFaceImpl, OdDbEntityImpl)
class OdDbTraceImpl : public OdDbEntityImpl, public OdDb2dEntityImpl {};
// A solid is built as a trace.
OD_DB_DECLARE_LEAST_IMPL(OdDbSolidImpl, OdDbTraceImpl)
class OdDbShapeImpl : public OdDbEntityImpl, public OdDb2dEntityImpl {};
OD_DB_DECLARE_LEAST_IMPL(OdDbFcfImpl, OdDbEntityImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbMlineImpl, OdDbEntityImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbHatchImpl, OdDbEntityImpl)
