#pragma once
// Database services: the database module and the small objects of cloning, undo and indexes.
// Umbrella header: includes every public header of the library.

#include "database/services/ExHostAppServices.h"
#include "database/services/OdDbDwgClassMap.h"
#include "database/services/OdDbHostAppServices2.h"
#include "database/services/OdDbIdMappingImpl.h"
#include "database/services/OdDbModuleExtensions.h"
#include "database/services/OdDbProxy.h"
#include "database/services/OdDbRootModule.h"
#include "database/services/OdDbSmallObjects.h"
#include "database/services/OdDbSmallObjectsImpl.h"
#include "database/services/OdDbSummaryInfoImpl.h"
#include "database/services/OdDbSysVarCallbacks.h"
#include "database/services/OdDbVariableConversion.h"
#include "database/services/OdDwgModule.h"
#include "database/services/xref/OdDbXrefResolve.h"
