#pragma once
// Curve entities: arcs, circles, lines, ellipses, splines, rays, construction lines and leaders.

#include "database/entities/OdDbEntity.h"

ODDB_DECLARE_LEAST_CLASS(OdDbArc, OdDbCurve)
ODDB_DECLARE_LEAST_CLASS(OdDbCircle, OdDbCurve)
ODDB_DECLARE_LEAST_CLASS(OdDbLine, OdDbCurve)
ODDB_DECLARE_LEAST_CLASS(OdDbEllipse, OdDbCurve)
ODDB_DECLARE_LEAST_CLASS(OdDbSpline, OdDbCurve)
ODDB_DECLARE_LEAST_CLASS(OdDbRay, OdDbCurve)
ODDB_DECLARE_LEAST_CLASS(OdDbXline, OdDbCurve)
ODDB_DECLARE_LEAST_CLASS(OdDbLeader, OdDbCurve)
