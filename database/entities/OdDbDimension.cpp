/*
 * Defines the dimension base and the concrete dimension classes directly below it, each concrete
 * one paired with its own implementation class.
 */
#include "database/entities/OdDbDimension.h"

#include "database/entities/OdDbDimensionImpl.h"

// No implementation class is named for the base: OdDbDimensionImpl has a pure virtual method and
// cannot be instantiated.
ODDB_DEFINE_MEMBERS(OdDbDimension, OdDbEntity, .dwgVersion = 19, .className = u"AcDbDimension")
ODDB_DEFINE_CLASS(OdDbOrdinateDimension, OdDbDimension, OdDbOrdinateDimensionImpl)
ODDB_DEFINE_CLASS(OdDbRotatedDimension, OdDbDimension, OdDbRotatedDimensionImpl)
ODDB_DEFINE_CLASS(OdDbAlignedDimension, OdDbDimension, OdDbAlignedDimensionImpl)
ODDB_DEFINE_CLASS(OdDb3PointAngularDimension, OdDbDimension, OdDb3PointAngularDimensionImpl)
ODDB_DEFINE_CLASS(OdDb2LineAngularDimension, OdDbDimension, OdDb2LineAngularDimensionImpl)
ODDB_DEFINE_CLASS(OdDbRadialDimension, OdDbDimension, OdDbRadialDimensionImpl)
ODDB_DEFINE_CLASS(OdDbDiametricDimension, OdDbDimension, OdDbDiametricDimensionImpl)
