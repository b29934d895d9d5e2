#pragma once
// Dimension entities.

#include "database/entities/OdDbEntity.h"

// "AcDbDimension" (parent "AcDbEntity"), no pseudo-constructor.
ODDB_DECLARE_BASE_CLASS(OdDbDimension, OdDbEntity)
ODDB_DECLARE_LEAST_CLASS(OdDbOrdinateDimension, OdDbDimension)
ODDB_DECLARE_LEAST_CLASS(OdDbRotatedDimension, OdDbDimension)
ODDB_DECLARE_LEAST_CLASS(OdDbAlignedDimension, OdDbDimension)
ODDB_DECLARE_LEAST_CLASS(OdDb3PointAngularDimension, OdDbDimension)
ODDB_DECLARE_LEAST_CLASS(OdDb2LineAngularDimension, OdDbDimension)
ODDB_DECLARE_LEAST_CLASS(OdDbRadialDimension, OdDbDimension)
ODDB_DECLARE_LEAST_CLASS(OdDbDiametricDimension, OdDbDimension)
