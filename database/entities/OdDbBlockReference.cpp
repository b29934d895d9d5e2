/*
 * Defines the block reference classes and the marker entities, pairing each with its
 * implementation class; the parent named here repeats the one in the header's declaration.
 */
#include "database/entities/OdDbBlockReference.h"

#include "database/entities/OdDbBlockReferenceImpl.h"

OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockBegin, OdDbEntity, OdDbBlockBeginImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockEnd, OdDbEntity, OdDbBlockEndImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbSequenceEnd, OdDbEntity, OdDbSequenceEndImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockReference, OdDbEntity, OdDbBlockReferenceImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbMInsertBlock, OdDbBlockReference, OdDbMInsertBlockImpl)
