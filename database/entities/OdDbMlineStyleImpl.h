#pragma once
// OdDbMlineStyleImpl: the implementation of OdDbMlineStyle.

#include "database/core/classes/OdObjectWithImpl.h"
#include "database/core/objects/OdDbObjectImpl.h"

OD_DB_DECLARE_LEAST_IMPL(OdDbMlineStyleImpl, OdDbObjectImpl)
