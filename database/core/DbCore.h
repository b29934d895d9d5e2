#pragma once
// The database object model core.
// Umbrella header: includes every public header of the library.

#include "database/core/OdDbBaseDatabasePE.h"
#include "database/core/OdDbBaseHostAppServices.h"
#include "database/core/OdDbBaseLayerPE.h"
#include "database/core/OdDbBaseLayoutPE.h"
#include "database/core/OdDbBaseRootClasses.h"
#include "database/core/OdDbObjectId.h"
#include "database/core/OdDbUndoController.h"
#include "database/core/OdMutexPool.h"
