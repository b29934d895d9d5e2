#include "database/entities/OdDbLayout.h"

#include "database/entities/OdDbLayoutImpl.h"

OD_DB_DEFINE_CLASS(OdDbPlotSettings, OdDbObject, .dwgVersion = 19,
                    .className = u"AcDbPlotSettings")
OD_DB_DEFINE_CONCRETE_CLASS(OdDbLayout, OdDbPlotSettings, OdDbLayoutImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbViewport, OdDbEntity, OdDbViewportImpl)
