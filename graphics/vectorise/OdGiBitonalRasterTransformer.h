#pragma once
// OdGiBitonalRasterTransformer: a 1-bit image shown in two new colours. Its palette holds two
// entries blue, green, red, 0; sizes, depth and pixels are those of the wrapped image.

#include "graphics/vectorise/raster/OdGiRasterImageWrappers.h"

class OdGiBitonalRasterTransformer : public OdGiRasterImageWrapperItl {
public:
  // A transformer of nothing (reference count 1).
  static OdSmartPtr<OdGiBitonalRasterTransformer> createObject();

  // Wraps a two-colour image: its darker colour (by 30 R + 59 G + 11 B) shows `foreground`, the
  // other `background` (colour 1 when both are equally light); with `transparent` the entry of
  // the background becomes the transparent index. Colours are 0x00BBGGRR words. OdError 4 when
  // the image has not exactly two colours (it stays wrapped).
  void setWrappedImage(const OdGiRasterImage* image, OdUInt32 foreground, OdUInt32 background,
                       bool transparent);
  // The display devices' form: index 0 the background, index 1 the foreground, whatever the
  // image's own colours.
  void setOriginal(const OdGiRasterImage* image, OdUInt32 foreground, OdUInt32 background,
                   bool transparent);
  const OdGiRasterImage* original() const { return wrappedImage(); }
  OdUInt32 foreground() const { return m_foreground; }
  OdUInt32 background() const { return m_background; }
  bool isTransparent() const { return m_transparent; }

  OdUInt32 numColors() const override { return 2; }
  // Entry `index` as red + green × 256 + blue × 65536.
  OdUInt32 color(OdUInt32 index) const override;
  OdUInt32 paletteDataSize() const override { return 8; }
  void paletteData(OdUInt8* buffer) const override;
  OdInt32 transparentColor() const override { return m_transparentIndex; }
  OdGiPixelFormat pixelFormat() const override { return OdGiPixelFormat::bgra32(); }
  OdRxObjectPtr cloneObject() const override;

private:
  // Entries blue, green, red, 0.
  OdUInt8 m_palette[8] = {};
  OdInt32 m_transparentIndex = -1;
  OdUInt32 m_foreground = 0;
  OdUInt32 m_background = 0;
  bool m_transparent = false;

  void setEntry(int index, OdUInt32 rgb);
};
using OdGiBitonalRasterTransformerPtr = OdSmartPtr<OdGiBitonalRasterTransformer>;
