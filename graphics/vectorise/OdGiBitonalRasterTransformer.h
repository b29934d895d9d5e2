#pragma once
// OdGiBitonalRasterTransformer: a 1-bit image shown in two given colours: index 0 the background,
// index 1 the foreground, with the transparency flag of the image it draws for.

#include "graphics/vectorise/OdGiRasterImage.h"

class OdGiBitonalRasterTransformer : public OdGiRasterImage {
public:
  // A transformer of nothing (reference count 1).
  static OdSmartPtr<OdGiBitonalRasterTransformer> createObject();

  // Colours are 0x00BBGGRR words.
  void setOriginal(const OdGiRasterImage* image, OdUInt32 foreground, OdUInt32 background,
                   bool transparent);
  const OdGiRasterImage* original() const { return m_original.get(); }
  OdUInt32 foreground() const { return m_foreground; }
  OdUInt32 background() const { return m_background; }
  bool isTransparent() const { return m_transparent; }

  // The original's size, alignment and pixels; 1 bit with the two colours as palette.
  OdUInt32 pixelWidth() const override;
  OdUInt32 pixelHeight() const override;
  OdUInt32 colorDepth() const override { return 1; }
  OdUInt32 scanLinesAlignment() const override;
  OdUInt32 numColors() const override { return 2; }
  OdUInt32 color(OdUInt32 index) const override;
  OdUInt32 paletteDataSize() const override { return 8; }
  void paletteData(OdUInt8* buffer) const override;
  void scanLines(OdUInt8* buffer, OdUInt32 first, OdUInt32 count) const override;
  const OdUInt8* scanLines() const override;

private:
  OdSmartPtr<OdGiRasterImage> m_original;
  OdUInt32 m_foreground = 0;
  OdUInt32 m_background = 0;
  bool m_transparent = false;
};
using OdGiBitonalRasterTransformerPtr = OdSmartPtr<OdGiBitonalRasterTransformer>;
