#pragma once
// OdDbEntity and OdDbCurve: the abstract bases of every drawable database object and of every
// curve. Their operations come with the entity code; here they are the class tree.

#include "database/core/classes/OdObjectWithImpl.h"
#include "database/core/objects/OdDbObject.h"

// "AcDbEntity" (parent "AcDbObject") and "AcDbCurve" (parent "AcDbEntity"), DWG version 19,
// no pseudo-constructor.
OD_DB_DECLARE_BASE_CLASS(OdDbEntity, OdDbObject)
OD_DB_DECLARE_BASE_CLASS(OdDbCurve, OdDbEntity)
