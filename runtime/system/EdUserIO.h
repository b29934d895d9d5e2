#pragma once
// OdEdUserIO: the interface through which commands ask the user for input. The database's user
// input implements it.

#include "runtime/objects/RxObject.h"

class OdEdUserIO : public OdRxObject {
  ODRX_DECLARE_MEMBERS(OdEdUserIO);
};

using OdEdUserIOPtr = OdSmartPtr<OdEdUserIO>;
