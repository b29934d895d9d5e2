#pragma once
// Implementations of the curve entities.

#include "database/entities/OdDbEntityImpl.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"

class OdDbCircleImpl : public OdDbCurveImpl, public OdDb2dEntityImpl {};

class OdDbArcImpl : public OdDbCircleImpl {
public:
  double m_startAngle = 0.0;
  double m_endAngle = 0.0;
};

OD_DB_DECLARE_LEAST_IMPL(OdDbLineImpl, OdDbCurveImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbEllipseImpl, OdDbCurveImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbSplineImpl, OdDbCurveImpl)

// Base point at the origin, unit direction along Z.
class OdDbRayImpl : public OdDbCurveImpl {
public:
  OdGePoint3d m_basePoint;
  OdGeVector3d m_unitDir = OdGeVector3d::kZAxis;
};

// A construction line keeps the data of a ray.
OD_DB_DECLARE_LEAST_IMPL(OdDbXlineImpl, OdDbRayImpl)

OD_DB_DECLARE_LEAST_IMPL(OdDbLeaderImpl, OdDbCurveImpl)
