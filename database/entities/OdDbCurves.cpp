/*
 * Defines the concrete curve classes, each a direct child of OdDbCurve and paired with the
 * implementation class that holds its data.
 */
#include "database/entities/OdDbCurves.h"

#include "database/entities/OdDbCurvesImpl.h"

ODDB_DEFINE_CLASS(OdDbArc, OdDbCurve, OdDbArcImpl)
ODDB_DEFINE_CLASS(OdDbCircle, OdDbCurve, OdDbCircleImpl)
ODDB_DEFINE_CLASS(OdDbLine, OdDbCurve, OdDbLineImpl)
ODDB_DEFINE_CLASS(OdDbEllipse, OdDbCurve, OdDbEllipseImpl)
ODDB_DEFINE_CLASS(OdDbSpline, OdDbCurve, OdDbSplineImpl)
ODDB_DEFINE_CLASS(OdDbRay, OdDbCurve, OdDbRayImpl)
ODDB_DEFINE_CLASS(OdDbXline, OdDbCurve, OdDbXlineImpl)
ODDB_DEFINE_CLASS(OdDbLeader, OdDbCurve, OdDbLeaderImpl)
