#pragma once
// Small database objects: the VBA project, groups, place holders, long transactions and the id
// buffer base. Their operations come with their own code; here they are the class tree.

#include "database/core/classes/OdObjectWithImpl.h"
#include "database/core/objects/OdDbObject.h"

ODDB_DECLARE_LEAST_CLASS(OdDbVbaProject, OdDbObject)
ODDB_DECLARE_LEAST_CLASS(OdDbGroup, OdDbObject)
ODDB_DECLARE_LEAST_CLASS(OdDbPlaceHolder, OdDbObject)
ODDB_DECLARE_LEAST_CLASS(OdDbLongTransaction, OdDbObject)
// "AcDbIdBuffer" (parent "AcDbObject"), registered as a base.
ODDB_DECLARE_BASE_CLASS(OdDbIdBuffer, OdDbObject)
