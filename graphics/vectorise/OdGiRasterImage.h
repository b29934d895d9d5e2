#pragma once
// A raster image handed between the graphics layers, for example the picture a bitmap device
// drew in its last update. The run time registers its descriptor at start-up; pixel access comes
// with the raster code. The base has no pixels.

#include "runtime/objects/RxObject.h"

class OdGiRasterImage : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiRasterImage);

public:
  virtual OdUInt32 pixelWidth() const { return 0; }
  virtual OdUInt32 pixelHeight() const { return 0; }
  // Bytes per scan line; 0 for an image without pixels.
  virtual OdUInt32 scanLineSize() const { return 0; }
};

using OdGiRasterImagePtr = OdSmartPtr<OdGiRasterImage>;
