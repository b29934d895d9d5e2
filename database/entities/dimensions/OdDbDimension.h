#pragma once
// Dimension entities.

#include "database/entities/base/OdDbEntity.h"

// "AcDbDimension" (parent "AcDbEntity"), no pseudo-constructor.
OD_DB_DECLARE_BASE_CLASS(OdDbDimension, OdDbEntity)
OD_DB_DECLARE_UNREAD_CLASS(OdDbOrdinateDimension, OdDbDimension)
OD_DB_DECLARE_UNREAD_CLASS(OdDbRotatedDimension, OdDbDimension)
OD_DB_DECLARE_UNREAD_CLASS(OdDbAlignedDimension, OdDbDimension)
OD_DB_DECLARE_UNREAD_CLASS(OdDb3PointAngularDimension, OdDbDimension)
OD_DB_DECLARE_UNREAD_CLASS(OdDb2LineAngularDimension, OdDbDimension)
OD_DB_DECLARE_UNREAD_CLASS(OdDbRadialDimension, OdDbDimension)
OD_DB_DECLARE_UNREAD_CLASS(OdDbDiametricDimension, OdDbDimension)
