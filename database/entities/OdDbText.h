#pragma once
// Text entities: single-line text, attributes, attribute definitions and multi-line text.

#include "database/entities/OdDbEntity.h"

ODDB_DECLARE_LEAST_CLASS(OdDbText, OdDbEntity)
ODDB_DECLARE_LEAST_CLASS(OdDbAttribute, OdDbText)
ODDB_DECLARE_LEAST_CLASS(OdDbAttributeDefinition, OdDbText)
ODDB_DECLARE_LEAST_CLASS(OdDbMText, OdDbEntity)
