#include "database/entities/OdDbLayout.h"

#include "database/entities/OdDbLayoutImpl.h"

ODDB_DEFINE_MEMBERS(OdDbPlotSettings, OdDbObject, .dwgVersion = 19,
                    .className = u"AcDbPlotSettings")
ODDB_DEFINE_CLASS(OdDbLayout, OdDbPlotSettings, OdDbLayoutImpl)
ODDB_DEFINE_CLASS(OdDbViewport, OdDbEntity, OdDbViewportImpl)
