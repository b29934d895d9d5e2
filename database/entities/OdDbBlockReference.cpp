#include "database/entities/OdDbBlockReference.h"

#include "database/entities/OdDbBlockReferenceImpl.h"

ODDB_DEFINE_CLASS(OdDbBlockBegin, OdDbEntity, OdDbBlockBeginImpl)
ODDB_DEFINE_CLASS(OdDbBlockEnd, OdDbEntity, OdDbBlockEndImpl)
ODDB_DEFINE_CLASS(OdDbSequenceEnd, OdDbEntity, OdDbSequenceEndImpl)
ODDB_DEFINE_CLASS(OdDbBlockReference, OdDbEntity, OdDbBlockReferenceImpl)
ODDB_DEFINE_CLASS(OdDbMInsertBlock, OdDbBlockReference, OdDbMInsertBlockImpl)
