/*
 * Defines the seven concrete curve entity classes, tying each to OdDbCurve and to its own
 * implementation type from OdDbCurvesImpl.h; the methods themselves are not defined here.
 */
#include "database/entities/curves/OdDbCurves.h"

#include "database/entities/curves/OdDbCurvesImpl.h"

OD_DB_DEFINE_CONCRETE_CLASS(OdDbArc, OdDbCurve, OdDbArcImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbCircle, OdDbCurve, OdDbCircleImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbLine, OdDbCurve, OdDbLineImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbEllipse, OdDbCurve, OdDbEllipseImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbSpline, OdDbCurve, OdDbSplineImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbRay, OdDbCurve, OdDbRayImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbXline, OdDbCurve, OdDbXlineImpl)
