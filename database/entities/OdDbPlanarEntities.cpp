/*
 * Pairs the point, face, solid, trace, shape, tolerance, multiline and hatch entities with their
 * implementations; solid and trace are siblings here, although the solid's implementation derives
 * from the trace's.
 */
#include "database/entities/OdDbPlanarEntities.h"

#include "database/entities/OdDbPlanarEntitiesImpl.h"

ODDB_DEFINE_CLASS(OdDbPoint, OdDbEntity, OdDbPointImpl)
ODDB_DEFINE_CLASS(OdDbFace, OdDbEntity, OdDbFaceImpl)
ODDB_DEFINE_CLASS(OdDbSolid, OdDbEntity, OdDbSolidImpl)
ODDB_DEFINE_CLASS(OdDbTrace, OdDbEntity, OdDbTraceImpl)
ODDB_DEFINE_CLASS(OdDbShape, OdDbEntity, OdDbShapeImpl)
ODDB_DEFINE_CLASS(OdDbFcf, OdDbEntity, OdDbFcfImpl)
ODDB_DEFINE_CLASS(OdDbMline, OdDbEntity, OdDbMlineImpl)
ODDB_DEFINE_CLASS(OdDbHatch, OdDbEntity, OdDbHatchImpl)
