#pragma once
// The transient manager of the graphics system (its implementation comes with the graphics
// system's cache) and the protocol extension through which a drawing gives its manager. Only the
// names, descriptors and protocol query are fixed here.

#include "runtime/objects/RxObject.h"

class OdGiTransientManager : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiTransientManager);
};
using OdGiTransientManagerPtr = OdSmartPtr<OdGiTransientManager>;

class OdGiTransientManagerPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiTransientManagerPE);
};
using OdGiTransientManagerPEPtr = OdSmartPtr<OdGiTransientManagerPE>;
