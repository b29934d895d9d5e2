#pragma once
// Graphics an entity's file gave it are written back only to a release of the same graphics form:
// R14 and older, before 2007 (narrow texts), 2007 and later.

#include "database/core/values/OdDbConstants.h"

class OdDbDatabase;

// Whether graphics read from the database's file suit a save at `version`.
bool oddbKeptGraphicsFitRelease(const OdDbDatabase* database, OdDb::DwgVersion version);
