#include "database/entities/OdDbFrame.h"

#include "database/entities/OdDbFrameImpl.h"

ODDB_DEFINE_MEMBERS(OdDbFrame, OdDbEntity, .dwgVersion = 19, .className = u"AcDbFrame")
ODDB_DEFINE_CLASS(OdDbOleFrame, OdDbFrame, OdDbOleFrameImpl)
ODDB_DEFINE_CLASS(OdDbOle2Frame, OdDbOleFrame, OdDbOle2FrameImpl)
