/*
 * Defines the run-time classes of the OLE frames, the two concrete ones each paired with an
 * implementation class and OdDbFrame with none.
 */
#include "database/entities/OdDbFrame.h"

#include "database/entities/OdDbFrameImpl.h"

OD_DB_DEFINE_CLASS(OdDbFrame, OdDbEntity, .dwgVersion = 19, .className = u"AcDbFrame")
OD_DB_DEFINE_CONCRETE_CLASS(OdDbOleFrame, OdDbFrame, OdDbOleFrameImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbOle2Frame, OdDbOleFrame, OdDbOle2FrameImpl)
