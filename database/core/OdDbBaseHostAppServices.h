#pragma once
// OdDbBaseHostAppServices: the root of the host-application services, the parent of the database's
// host services.

#include "runtime/objects/RxObject.h"

class OdDbBaseHostAppServices : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbBaseHostAppServices);
};

using OdDbBaseHostAppServicesPtr = OdSmartPtr<OdDbBaseHostAppServices>;
