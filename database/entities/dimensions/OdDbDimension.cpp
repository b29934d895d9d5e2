#include "database/entities/dimensions/OdDbDimension.h"

#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "geometry/values/OdGeMatrix3d.h"

OD_DB_DEFINE_CLASS(OdDbDimension, OdDbEntity, .dwgVersion = 19, .className = u"AcDbDimension")
OD_DB_DEFINE_CONCRETE_CLASS(OdDbOrdinateDimension, OdDbDimension, OdDbOrdinateDimensionImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbRotatedDimension, OdDbDimension, OdDbRotatedDimensionImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbAlignedDimension, OdDbDimension, OdDbAlignedDimensionImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDb3PointAngularDimension, OdDbDimension,
                            OdDb3PointAngularDimensionImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDb2LineAngularDimension, OdDbDimension, OdDb2LineAngularDimensionImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbRadialDimension, OdDbDimension, OdDbRadialDimensionImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbDiametricDimension, OdDbDimension, OdDbDiametricDimensionImpl)

void oddbR12ArcPointToWorld(OdDbDimensionImpl* impl) {
  if (impl->m_normal != OdGeVector3d::kZAxis)
    impl->m_arcPoint.transformBy(OdGeMatrix3d::planeToWorld(impl->m_normal));
}
