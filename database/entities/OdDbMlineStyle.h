#pragma once
// OdDbMlineStyle: the style object of multilines.

#include "database/core/classes/OdObjectWithImpl.h"
#include "database/core/objects/OdDbObject.h"

OD_DB_DECLARE_LEAST_CLASS(OdDbMlineStyle, OdDbObject)
