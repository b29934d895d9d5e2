#pragma once
// The registration data of the core database classes, read from their one table
// (database/core/scheme/CoreClasses.def), for the classes that register themselves.

#include "runtime/objects/RxClass.h"

// The row of the core class whose C++ name is `className` ("OdDbDictionary"): its DWG version,
// maintenance release, proxy and custom flags, DXF name, application name and the registered name
// ("AcDbDictionary"). A class without a row gets the empty data.
OdRxClassInfo oddbCoreClassInfo(const OdChar* className);
