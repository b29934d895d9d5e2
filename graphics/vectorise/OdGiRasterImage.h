#pragma once
// A raster image handed between the graphics layers, for example the picture a bitmap device
// drew in its last update. The run time registers its descriptor at start-up; pixel access comes
// with the raster code.

#include "runtime/objects/RxObject.h"

class OdGiRasterImage : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiRasterImage);
};

using OdGiRasterImagePtr = OdSmartPtr<OdGiRasterImage>;
