#pragma once
// A raster image handed between the graphics layers, for example the picture a bitmap device
// drew in its last update. The run time registers its descriptor at start-up; pixel access comes
// with the raster code.

#include "runtime/objects/RxObject.h"

class OdGiRasterImage : public OdRxObject {
  ODRX_DECLARE_MEMBERS(OdGiRasterImage);
};

using OdGiRasterImagePtr = OdSmartPtr<OdGiRasterImage>;
