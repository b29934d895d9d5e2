#pragma once
// OdRasterConvertPE: the conversion of raster images, a protocol extension that the module
// "RasterProcessor" attaches to the OdGiRasterImage class. The run time registers its descriptor.

#include "graphics/vectorise/OdGiRasterImage.h"

class OdRasterConvertPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdRasterConvertPE);

public:
  // A copy of `source` laid out as `target` (null: as the source). Brightness and contrast run 0
  // to 100 (50 unchanged), fade 0 to 100 per cent towards `backgroundColor` (red in bits 0-7).
  // Null for a null source; the source itself when nothing would change.
  virtual OdGiRasterImagePtr convertImage(const OdGiRasterImage* source, bool convertPaletteToRgb,
                                          double brightness, double contrast, double fade,
                                          OdUInt32 backgroundColor, bool flipX, bool flipY,
                                          bool rotate90, const OdGiRasterImage* target,
                                          bool premultiplyAlpha) const = 0;
  // 1 selects the linear brightness and contrast curves, anything else the default ones; one
  // value for the process.
  virtual void setColorAdjustMode(OdUInt32 mode) = 0;
  virtual OdUInt32 colorAdjustMode() const = 0;
};
using OdRasterConvertPEPtr = OdSmartPtr<OdRasterConvertPE>;
