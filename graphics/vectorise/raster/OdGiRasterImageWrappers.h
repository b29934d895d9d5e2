#pragma once
// Images that hold another image (the wrapped image) and change one aspect of it: nothing
// (OdGiRasterImageWrapper), a rectangle of it (OdGiRasterImageCropWrapper), its image-source code
// (OdGiRasterImageSourceWrapper). They report the parameter interface's class; a wrapper without
// a wrapped image answers like an empty image.

#include "graphics/vectorise/raster/OdGiRasterImageParam.h"

class OdGiRasterImageWrapperItl : public OdGiRasterImageParam {
public:
  // Holds `image` (counted); nothing happens when it is the one held.
  void setWrappedImage(const OdGiRasterImage* image);
  const OdGiRasterImage* wrappedImage() const { return m_wrapped.get(); }

  OdUInt32 pixelWidth() const override;
  OdUInt32 pixelHeight() const override;
  OdInt32 defaultResolution(double& xPerUnit, double& yPerUnit) const override;
  OdUInt32 colorDepth() const override;
  OdUInt32 numColors() const override;
  OdInt32 transparentColor() const override;
  OdUInt32 color(OdUInt32 index) const override;
  OdUInt32 paletteDataSize() const override;
  void paletteData(OdUInt8* buffer) const override;
  OdUInt32 scanLineSize() const override;
  void scanLines(OdUInt8* buffer, OdUInt32 first, OdUInt32 count) const override;
  const OdUInt8* scanLinesData() const override;
  OdGiPixelFormat pixelFormat() const override;
  OdUInt32 scanLinesAlignment() const override;
  OdInt32 imageSource() const override;
  OdInt32 rasterParamB() const override;
  OdUInt32 rasterQueryA() const override;

  // The wrapped image's parameters (0 when it has no parameter interface); the setters go to it
  // when it has one and are ignored otherwise.
  OdUInt32 supportedParams() const override;
  void setImageSource(OdInt32 source) override;
  void setRasterParamB(OdInt32 value) override;

protected:
  // The wrapped image's clone as an image; OdError_NotThatKindOfClass when the clone is not one.
  OdGiRasterImagePtr clonedWrapped() const;

  OdGiRasterImagePtr m_wrapped;
};

// Changes nothing: every answer is the wrapped image's.
class OdGiRasterImageWrapper : public OdGiRasterImageWrapperItl {
public:
  static OdSmartPtr<OdGiRasterImageWrapper> createObject();
  OdRxObjectPtr cloneObject() const override;
};
using OdGiRasterImageWrapperPtr = OdSmartPtr<OdGiRasterImageWrapper>;

// The rectangle (x, y, width, height) of the wrapped image.
class OdGiRasterImageCropWrapper : public OdGiRasterImageWrapperItl {
public:
  static OdSmartPtr<OdGiRasterImageCropWrapper> createObject();
  // A crop of `image`, the rectangle clamped to it (a width beyond the image's right edge ends
  // there, likewise the height).
  static OdGiRasterImagePtr create(const OdGiRasterImage* image, OdUInt32 x, OdUInt32 y,
                                   OdUInt32 width, OdUInt32 height);

  OdUInt32 pixelWidth() const override { return m_width; }
  OdUInt32 pixelHeight() const override { return m_height; }
  OdUInt32 scanLineSize() const override;
  // The crop's lines, shifted to start at its left edge.
  void scanLines(OdUInt8* buffer, OdUInt32 first, OdUInt32 count) const override;
  // The wrapped image's block when the crop is the whole image, else null.
  const OdUInt8* scanLinesData() const override;
  OdRxObjectPtr cloneObject() const override;

  OdUInt32 x() const { return m_x; }
  OdUInt32 y() const { return m_y; }

private:
  OdUInt32 m_x = 0;
  OdUInt32 m_y = 0;
  OdUInt32 m_width = 0;
  OdUInt32 m_height = 0;
};
using OdGiRasterImageCropWrapperPtr = OdSmartPtr<OdGiRasterImageCropWrapper>;

// Reports an image-source code of its own.
class OdGiRasterImageSourceWrapper : public OdGiRasterImageWrapperItl {
public:
  static OdSmartPtr<OdGiRasterImageSourceWrapper> createObject();
  static OdGiRasterImagePtr create(const OdGiRasterImage* image, OdInt32 source);

  OdInt32 imageSource() const override { return m_source; }
  // The wrapped image's mask with bit 0 added.
  OdUInt32 supportedParams() const override;
  void setImageSource(OdInt32 source) override { m_source = source; }
  OdRxObjectPtr cloneObject() const override;

private:
  OdInt32 m_source = -1;
};
using OdGiRasterImageSourceWrapperPtr = OdSmartPtr<OdGiRasterImageSourceWrapper>;
