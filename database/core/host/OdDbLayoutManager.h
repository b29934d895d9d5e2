#pragma once
// OdDbLayoutManager: the host's manager of the layouts of its drawings. The host services make
// one through this class's descriptor on first use.

#include "runtime/objects/RxObject.h"

class OdDbLayoutManager : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbLayoutManager);

public:
  // OdError 312 when registered already; unregisterClass: 254 when not registered.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }
};

using OdDbLayoutManagerPtr = OdSmartPtr<OdDbLayoutManager>;
