#pragma once
// OdDbBaseHostAppServices: the root of the host-application services, the parent of the database's
// host services.

#include "runtime/objects/RxObject.h"

class OdDbBaseHostAppServices : public OdRxObject {
  ODRX_DECLARE_MEMBERS(OdDbBaseHostAppServices);
};

using OdDbBaseHostAppServicesPtr = OdSmartPtr<OdDbBaseHostAppServices>;
