#pragma once
// OdGsLight: the interface of lights that a graphics view takes besides the drawing's light
// entities (the legacy render lights). Its descriptor is the run time's root slot.

#include "runtime/objects/RxObject.h"

class OdGsLight : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGsLight);
};
using OdGsLightPtr = OdSmartPtr<OdGsLight>;
