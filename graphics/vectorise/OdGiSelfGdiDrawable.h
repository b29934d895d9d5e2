#pragma once
// OdGiSelfGdiDrawable: an object that draws itself onto a device context of its own, outside the
// vectorisation pipeline (embedded OLE items).

#include "runtime/objects/RxObject.h"

class OdGiSelfGdiDrawable : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiSelfGdiDrawable);
};
