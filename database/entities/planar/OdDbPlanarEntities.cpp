/*
 * Defines the runtime classes of six planar entities, from point to hatch, each derived from
 * OdDbEntity and paired with its own Impl class.
 */
#include "database/entities/planar/OdDbPlanarEntities.h"

#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"

OD_DB_DEFINE_CONCRETE_CLASS(OdDbPoint, OdDbEntity, OdDbPointImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbFace, OdDbEntity, OdDbFaceImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbSolid, OdDbEntity, OdDbSolidImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbTrace, OdDbEntity, OdDbTraceImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbShape, OdDbEntity, OdDbShapeImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbHatch, OdDbEntity, OdDbHatchImpl)
