#pragma once
// Implementations of the dimension entities.

#include "database/entities/base/OdDbEntityImpl.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"

class OdDbDimensionImpl : public OdDbEntityImpl {
public:
  // The dimension-type value of DXF group 70.
  enum DimensionType : OdUInt8 {
    kRotated = 0,
    kAligned = 1,
    kTwoLineAngular = 2,
    kDiametric = 3,
    kRadial = 4,
    kThreePointAngular = 5,
    kOrdinate = 6,
  };

  virtual OdUInt8 dimensionType() const = 0;

  const OdGeVector3d& normal() const { return m_normal; }
  void setNormal(const OdGeVector3d& normal) { m_normal = normal; }
  // The point that fixes where the arc of a two-line angular dimension lies, in world
  // coordinates.
  const OdGePoint3d& arcPoint() const { return m_arcPoint; }
  void setArcPoint(const OdGePoint3d& point) { m_arcPoint = point; }

  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  OdGePoint3d m_arcPoint;
};

// R12 files keep the arc point of a two-line angular dimension in the plane of its normal:
// moved to world coordinates (plane-to-world of the normal) unless the normal is (0, 0, 1)
// within the global tolerance.
void oddbR12ArcPointToWorld(OdDbDimensionImpl* impl);

#define OD_DB_DECLARE_DIMENSION_IMPL(ImplClass, type)                                              \
  class ImplClass : public OdDbDimensionImpl {                                                     \
  public:                                                                                          \
    OdUInt8 dimensionType() const override { return type; }                                        \
  };

OD_DB_DECLARE_DIMENSION_IMPL(OdDbOrdinateDimensionImpl, kOrdinate)
OD_DB_DECLARE_DIMENSION_IMPL(OdDbRotatedDimensionImpl, kRotated)
OD_DB_DECLARE_DIMENSION_IMPL(OdDbAlignedDimensionImpl, kAligned)
OD_DB_DECLARE_DIMENSION_IMPL(OdDb3PointAngularDimensionImpl, kThreePointAngular)
OD_DB_DECLARE_DIMENSION_IMPL(OdDb2LineAngularDimensionImpl, kTwoLineAngular)
OD_DB_DECLARE_DIMENSION_IMPL(OdDbRadialDimensionImpl, kRadial)
OD_DB_DECLARE_DIMENSION_IMPL(OdDbDiametricDimensionImpl, kDiametric)

#undef OD_DB_DECLARE_DIMENSION_IMPL
