#include "database/services/OdDbSmallObjects.h"

#include "database/services/OdDbSmallObjectsImpl.h"

ODDB_DEFINE_CLASS(OdDbVbaProject, OdDbObject, OdDbVbaProjectImpl)
ODDB_DEFINE_CLASS(OdDbGroup, OdDbObject, OdDbGroupImpl)
ODDB_DEFINE_CLASS(OdDbPlaceHolder, OdDbObject, OdDbPlaceHolderImpl)
ODDB_DEFINE_CLASS(OdDbLongTransaction, OdDbObject, OdDbLongTransactionImpl)
ODDB_DEFINE_MEMBERS(OdDbIdBuffer, OdDbObject, .dwgVersion = 19, .className = u"AcDbIdBuffer")
