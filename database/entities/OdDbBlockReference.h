#pragma once
// Block references and the marker entities of block definitions and entity sequences.

#include "database/entities/OdDbEntity.h"

ODDB_DECLARE_LEAST_CLASS(OdDbBlockBegin, OdDbEntity)
ODDB_DECLARE_LEAST_CLASS(OdDbBlockEnd, OdDbEntity)
ODDB_DECLARE_LEAST_CLASS(OdDbSequenceEnd, OdDbEntity)
ODDB_DECLARE_LEAST_CLASS(OdDbBlockReference, OdDbEntity)
ODDB_DECLARE_LEAST_CLASS(OdDbMInsertBlock, OdDbBlockReference)
