#pragma once
// Curve entities: arcs, circles, lines, ellipses, splines, rays, construction lines and leaders.

#include "database/entities/OdDbEntity.h"

OD_DB_DECLARE_LEAST_CLASS(OdDbArc, OdDbCurve)
OD_DB_DECLARE_LEAST_CLASS(OdDbCircle, OdDbCurve)
OD_DB_DECLARE_LEAST_CLASS(OdDbLine, OdDbCurve)
OD_DB_DECLARE_LEAST_CLASS(OdDbEllipse, OdDbCurve)
OD_DB_DECLARE_LEAST_CLASS(OdDbSpline, OdDbCurve)
OD_DB_DECLARE_LEAST_CLASS(OdDbRay, OdDbCurve)
OD_DB_DECLARE_LEAST_CLASS(OdDbXline, OdDbCurve)
OD_DB_DECLARE_LEAST_CLASS(OdDbLeader, OdDbCurve)
