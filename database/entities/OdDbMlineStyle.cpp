/*
 * Defines the run-time class of the multiline style and pairs it with its implementation.
 */
#include "database/entities/OdDbMlineStyle.h"

#include "database/entities/OdDbMlineStyleImpl.h"

OD_DB_DEFINE_CONCRETE_CLASS(OdDbMlineStyle, OdDbObject, OdDbMlineStyleImpl)
