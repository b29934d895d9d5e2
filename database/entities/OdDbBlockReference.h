#pragma once
// Block references and the marker entities of block definitions and entity sequences.

#include "database/entities/OdDbEntity.h"

OD_DB_DECLARE_LEAST_CLASS(OdDbBlockBegin, OdDbEntity)
OD_DB_DECLARE_LEAST_CLASS(OdDbBlockEnd, OdDbEntity)
OD_DB_DECLARE_LEAST_CLASS(OdDbSequenceEnd, OdDbEntity)
OD_DB_DECLARE_LEAST_CLASS(OdDbBlockReference, OdDbEntity)
OD_DB_DECLARE_LEAST_CLASS(OdDbMInsertBlock, OdDbBlockReference)
