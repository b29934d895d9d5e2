#pragma once
// OdRasterConvertPEImpl: the conversion of raster images into OdRasterImageImpl copies, with
// brightness, contrast, fade, flips, palette mapping and resampling; OdRasterImageImpl, the
// in-memory image it makes.

#include "graphics/vectorise/raster/OdGiRasterImageParam.h"
#include "graphics/vectorise/raster/OdRasterConvertPE.h"
#include "runtime/containers/OdArray.h"

class OdRasterImageImpl : public OdGiRasterImageParam {
public:
  static OdSmartPtr<OdRasterImageImpl> createObject();

  OdUInt32 pixelWidth() const override { return m_width; }
  OdUInt32 pixelHeight() const override { return m_height; }
  OdUInt32 colorDepth() const override { return m_depth; }
  OdUInt32 numColors() const override { return m_numColors; }
  // The entry's four palette bytes as a little-endian word; OdError 4 beyond the palette.
  OdUInt32 color(OdUInt32 index) const override;
  OdUInt32 paletteDataSize() const override { return m_palette.length(); }
  void paletteData(OdUInt8* buffer) const override;
  OdGiPixelFormat pixelFormat() const override { return m_format; }
  OdUInt32 scanLinesAlignment() const override { return m_alignment; }
  OdUInt32 scanLineSize() const override;
  void scanLines(OdUInt8* buffer, OdUInt32 first, OdUInt32 count) const override;
  const OdUInt8* scanLinesData() const override;
  OdInt32 imageSource() const override { return m_imageSource; }
  OdInt32 rasterParamB() const override { return m_rasterParamB; }
  OdUInt32 supportedParams() const override { return kImageSource | kRasterParamB; }
  void setImageSource(OdInt32 source) override { m_imageSource = source; }
  void setRasterParamB(OdInt32 value) override { m_rasterParamB = value; }

  // A new image sharing both arrays.
  OdRxObjectPtr cloneObject() const override;
  // Takes everything from any image; OdError_NotThatKindOfClass for another object.
  void copyFromObject(const OdRxObject* source) override;

  OdUInt32 m_width = 0;
  OdUInt32 m_height = 0;
  OdArray<OdUInt8> m_palette;
  OdUInt32 m_numColors = 0;
  OdUInt32 m_depth = 0;
  OdUInt32 m_alignment = 0;
  OdArray<OdUInt8> m_pixels;
  OdGiPixelFormat m_format;
  OdInt32 m_imageSource = -1;
  OdInt32 m_rasterParamB = -1;
};
using OdRasterImageImplPtr = OdSmartPtr<OdRasterImageImpl>;

class OdRasterConvertPEImpl : public OdRasterConvertPE {
  OD_RX_DECLARE_CLASS(OdRasterConvertPEImpl);

public:
  OdGiRasterImagePtr convertImage(const OdGiRasterImage* source, bool convertPaletteToRgb,
                                  double brightness, double contrast, double fade,
                                  OdUInt32 backgroundColor, bool flipX, bool flipY, bool rotate90,
                                  const OdGiRasterImage* target,
                                  bool premultiplyAlpha) const override;
  void setColorAdjustMode(OdUInt32 mode) override;
  OdUInt32 colorAdjustMode() const override;

  // The 256 results of the brightness and then the contrast curve (only those that differ from
  // 50), in the current colour adjustment mode.
  static void adjustmentTable(double brightness, double contrast, OdUInt8 (&table)[256]);
  // Channel c moved `fade` per cent towards `background`, rounded half up.
  static OdUInt8 fadeChannel(OdUInt8 c, OdUInt8 background, double fade);
  // The entry of `palette` nearest to the colour (red in bits 0-7) by 30/59/11-weighted squared
  // distance; the first minimum wins, 0 for an empty palette.
  static OdUInt32 nearestPaletteIndex(const OdGiRasterImage& palette, OdUInt32 rgb);
};
