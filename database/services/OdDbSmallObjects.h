#pragma once
// Small database objects: the VBA project, groups, place holders, long transactions and the id
// buffer base. Their operations come with their own code; here they are the class tree.

#include "database/core/classes/OdObjectWithImpl.h"
#include "database/core/objects/OdDbObject.h"

OD_DB_DECLARE_UNREAD_CLASS(OdDbVbaProject, OdDbObject)
OD_DB_DECLARE_UNREAD_CLASS(OdDbGroup, OdDbObject)
OD_DB_DECLARE_LEAST_CLASS(OdDbPlaceHolder, OdDbObject)
OD_DB_DECLARE_UNREAD_CLASS(OdDbLongTransaction, OdDbObject)
// "AcDbIdBuffer" (parent "AcDbObject"), registered as a base.
OD_DB_DECLARE_BASE_CLASS(OdDbIdBuffer, OdDbObject)
