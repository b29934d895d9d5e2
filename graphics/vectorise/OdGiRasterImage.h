#pragma once
// A raster image handed between the engine's layers: a decoded picture file, the picture a bitmap
// device drew in its last update. The run time registers its descriptor at start-up. Every
// operation answers an empty image by default (no pixels, no palette).

#include "runtime/objects/RxObject.h"

class OdGiRasterImage : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiRasterImage);

public:
  virtual OdUInt32 pixelWidth() const { return 0; }
  virtual OdUInt32 pixelHeight() const { return 0; }
  // Bits per pixel.
  virtual OdUInt32 colorDepth() const { return 0; }
  // The palette's size in bytes, and its bytes copied into `bytes` (room for that many).
  virtual OdUInt32 paletteDataSize() const { return 0; }
  virtual void paletteData(OdUInt8* bytes) const;
  // Bytes per scan line: the width's bits rounded up to bytes, then to the alignment.
  virtual OdUInt32 scanLineSize() const;
  // Copies `count` whole scan lines from `first` into `bytes`.
  virtual void scanLines(OdUInt8* bytes, OdUInt32 first, OdUInt32 count) const;
  // The alignment of scan lines in bytes.
  virtual OdUInt32 scanLinesAlignment() const { return 4; }
};

using OdGiRasterImagePtr = OdSmartPtr<OdGiRasterImage>;
