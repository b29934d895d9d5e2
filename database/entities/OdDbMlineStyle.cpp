#include "database/entities/OdDbMlineStyle.h"

#include "database/entities/OdDbMlineStyleImpl.h"

ODDB_DEFINE_CLASS(OdDbMlineStyle, OdDbObject, OdDbMlineStyleImpl)
