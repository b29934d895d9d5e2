#pragma once
// Text entities: single-line text, attributes, attribute definitions and multi-line text.

#include "database/entities/OdDbEntity.h"

OD_DB_DECLARE_UNREAD_CLASS(OdDbText, OdDbEntity)
OD_DB_DECLARE_UNREAD_CLASS(OdDbAttribute, OdDbText)
OD_DB_DECLARE_UNREAD_CLASS(OdDbAttributeDefinition, OdDbText)
OD_DB_DECLARE_UNREAD_CLASS(OdDbMText, OdDbEntity)
