#pragma once
// Run-time start-up and shutdown, and the accessors of the started run time. Starts nest: each
// start after the first adds a use, each stop removes one, and the stop of the last use shuts the
// run time down. Every accessor throws OdError 254 while the run time is stopped.

#include "runtime/objects/RxObject.h"

class OdRxDictionary;
class OdString;
class OdRxSystemServices;

// Starts the run time on the host's services (which must outlive it): the root classes, the
// system registry with "ClassDictionary", "ServiceDictionary" and "ODRX_REGISTERED_COMMANDS",
// the service "ProtocolReactorManager" and the code-page table. True when it started the run
// time, false when it was running already (one use more).
bool odrxStartRuntime(OdRxSystemServices* services);

// Removes one use; the last unloads every module and unregisters the root classes. Modules that
// are still referenced make it throw an OdError whose text starts "Can't unload locked modules\n"
// and leave the run time started.
void odrxStopRuntime();

// The linker's system registry (not counted).
OdRxDictionary* odrxGetSystemRegistry();
OdSmartPtr<OdRxDictionary> odrxGetServiceDictionary();
OdRxSystemServices* odrxGetSystemServices();
// The same function for module code.
OdRxSystemServices* odrxGetSystemServicesThunk();

// The system-registry key of the font services object, "OdDbFontServices" (empty while stopped).
const OdString& odrxFontServicesKey();
