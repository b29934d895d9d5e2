#pragma once
// OdDbObjectContextManager: the annotation-scale context collections of a database. A database
// makes one through its registered class, so the class must be registered before any database
// is built.

#include "runtime/objects/RxObject.h"

class OdDbObjectContextManager : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbObjectContextManager);
};

using OdDbObjectContextManagerPtr = OdSmartPtr<OdDbObjectContextManager>;
