#pragma once
// OdGiRasterImageParam: an image whose image source and second parameter can be set, and
// OdGiRasterImageDesc, the description of an image still to be made. The run time registers the
// parameter interface's descriptor; the descriptor class and the wrappers report it as theirs.

#include "graphics/vectorise/OdGiRasterImage.h"

class OdGiRasterImageParam : public OdGiRasterImage {
  OD_RX_DECLARE_CLASS(OdGiRasterImageParam);

public:
  enum ParamType : OdUInt32 { kImageSource = 1, kRasterParamB = 2 };
  // Bit 0: the image source can be set; bit 1: the second parameter can be set.
  virtual OdUInt32 supportedParams() const = 0;
  virtual void setImageSource(OdInt32 source) = 0;
  virtual void setRasterParamB(OdInt32 value) = 0;
};
using OdGiRasterImageParamPtr = OdSmartPtr<OdGiRasterImageParam>;

// Sizes, depth, palette, pixel format and resolution, and no pixels: what a conversion is asked
// to produce. The palette is referenced, not copied.
class OdGiRasterImageDesc : public OdGiRasterImageParam {
public:
  // An empty description (alignment 1, sources -1; reference count 1).
  static OdSmartPtr<OdGiRasterImageDesc> createObject();
  // One of this size and resolution.
  static OdSmartPtr<OdGiRasterImageDesc> createObject(OdUInt32 width, OdUInt32 height,
                                                      OdInt32 units = 0, double xPelsPerUnit = 0.0,
                                                      double yPelsPerUnit = 0.0);

  OdUInt32 pixelWidth() const override { return m_width; }
  OdUInt32 pixelHeight() const override { return m_height; }
  OdUInt32 colorDepth() const override { return m_colorDepth; }
  OdGiPixelFormat pixelFormat() const override { return m_pixelFormat; }
  OdUInt32 scanLinesAlignment() const override { return m_alignment; }
  OdInt32 defaultResolution(double& xPerUnit, double& yPerUnit) const override;
  // Palette bytes × 8 / the format's bits per pixel (0 without bits per pixel).
  OdUInt32 numColors() const override;
  // Entry `index` with red in bits 0-7, green 8-15, blue 16-23 and alpha 24-31, read with the
  // pixel format's offsets; OdError_InvalidIndex beyond the palette.
  OdUInt32 color(OdUInt32 index) const override;
  OdUInt32 paletteDataSize() const override { return m_paletteSize; }
  void paletteData(OdUInt8* buffer) const override;
  // 0: a description has no scan lines.
  OdUInt32 scanLineSize() const override { return 0; }
  // OdError 4.
  void scanLines(OdUInt8* buffer, OdUInt32 first, OdUInt32 count) const override;
  OdInt32 imageSource() const override { return m_imageSource; }
  OdInt32 rasterParamB() const override { return m_rasterParamB; }

  OdUInt32 supportedParams() const override { return kImageSource | kRasterParamB; }
  void setImageSource(OdInt32 source) override { m_imageSource = source; }
  void setRasterParamB(OdInt32 value) override { m_rasterParamB = value; }

  // Copies every field, the palette pointer included.
  OdRxObjectPtr cloneObject() const override;

  void setPixelWidth(OdUInt32 width) { m_width = width; }
  void setPixelHeight(OdUInt32 height) { m_height = height; }
  void setColorDepth(OdUInt32 depth) { m_colorDepth = depth; }
  void setPixelFormat(const OdGiPixelFormat& format) { m_pixelFormat = format; }
  void setScanLinesAlignment(OdUInt32 alignment) { m_alignment = alignment; }
  // The palette bytes are not copied: the caller keeps them alive as long as the description.
  void setPalette(OdUInt32 size, const OdUInt8* data) {
    m_paletteSize = data ? size : 0;
    m_palette = data;
  }

private:
  OdUInt32 m_width = 0;
  OdUInt32 m_height = 0;
  OdUInt32 m_colorDepth = 0;
  OdUInt32 m_paletteSize = 0;
  OdUInt32 m_alignment = 1;
  OdGiPixelFormat m_pixelFormat;
  OdInt32 m_units = 0;
  double m_xPelsPerUnit = 0.0;
  double m_yPelsPerUnit = 0.0;
  const OdUInt8* m_palette = nullptr;
  OdInt32 m_imageSource = -1;
  OdInt32 m_rasterParamB = -1;
};
using OdGiRasterImageDescPtr = OdSmartPtr<OdGiRasterImageDesc>;
