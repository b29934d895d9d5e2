#pragma once
// OdGiSelfGdiDrawable: an object that draws itself onto a device context of its own, outside the
// vectorisation pipeline (embedded OLE items).

#include "graphics/vectorise/OdGsDeviceRect.h"
#include "runtime/objects/RxObject.h"

// A device context of the platform's drawing layer (its HDC).
struct HDC__;

class OdGiSelfGdiDrawable : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiSelfGdiDrawable);

public:
  // Draws `object` onto the device context within the pixel rectangle (clipped to it); nothing
  // here.
  virtual void draw(OdRxObject* object, HDC__* dc, const OdGsDeviceRect& rect) const;
};
