#pragma once
// Hooks of the run-time start-up and shutdown: they install what the engine's accessors answer.

#include "runtime/objects/RxObject.h"

class OdRxDictionary;
class OdRxModule;
class OdRxSystemServices;

// Installs the system services (not counted; the host keeps them); null uninstalls them.
void odrxSetSystemServices(OdRxSystemServices* services);

// A new dictionary of the kind of the system registry, "ClassDictionary" and "ServiceDictionary":
// case-insensitive keys, locked on every operation.
OdSmartPtr<OdRxDictionary> odrxCreateSyncDictionary();

// Caches the class dictionary (not counted): from then on class registrations enter it. Null
// clears the cache at shutdown.
void odrxSetClassDictionary(OdRxDictionary* classDictionary);

// Records the module whose initialisation runs (null outside it); registration takes it as owner.
void odrxSetCurrentModule(OdRxModule* module);
