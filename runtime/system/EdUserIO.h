#pragma once
// OdEdUserIO: the interface through which commands ask the user for input. The database's user
// input implements it.

#include "runtime/objects/RxObject.h"

class OdEdUserIO : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdEdUserIO);
};

using OdEdUserIOPtr = OdSmartPtr<OdEdUserIO>;
