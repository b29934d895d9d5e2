#pragma once
// The Direct3D bitmap device: renders off screen on a hidden popup window of its own and hands
// the frame over as a 24-bit bottom-up raster image (the property "RasterImage"), converted to
// another colour depth when "BitPerPixel" asks for one.

#include "display/devices/base/ExGsBitmapDevice.h"
#include "display/devices/base/GsDIBSection.h"
#include "display/devices/directx/ExGsDirectXDevice.h"

#include <vector>

class ExGsDirectXBitmapDevice : public ExGsBitmapDevice<ExGsDirectXDevice> {
public:
  ExGsDirectXBitmapDevice() = default;
  ~ExGsDirectXBitmapDevice() override;

  OdRxDictionaryPtr propertyMap() const override;
  // After the window properties: "RasterImage", "BitPerPixel", "DiscardBackFaces", "D3DSurface".
  void fillPropertyMap(OdRxDictionary* map) const override;

  // OdError 3 unless the colour depth is 24. Renders the frame on the hidden window and reads the
  // back buffer into the image (DXError when it cannot be read), then converts it when another
  // depth was asked for.
  void update(OdGsDeviceRect* updatedRect = nullptr) override;
  bool supportPartialUpdate() const override { return false; }
  // The image's memory device context, then the Direct3D device.
  void createContext() override;

  // "RasterImage": the converted image when there is one, else the device itself.
  OdGiRasterImagePtr rasterImage() const;
  // "BitPerPixel": reads the depth of the image handed over; writes the depth to convert to.
  OdInt32 imageBitsPerPixel() const;
  void setBitsPerPixel(OdInt32 bitsPerPixel);

  // OdGiRasterImage: the 24-bit frame, or, while a converted image exists, that image.
  OdUInt32 pixelWidth() const override;
  OdUInt32 pixelHeight() const override;
  OdUInt32 colorDepth() const override;
  using ExGsBitmapDevice<ExGsDirectXDevice>::colorDepth;
  OdGiPixelFormat pixelFormat() const override;
  OdUInt32 scanLinesAlignment() const override;
  OdUInt32 scanLineSize() const override;
  OdUInt32 numColors() const override;
  OdUInt32 color(OdUInt32 index) const override;
  OdUInt32 paletteDataSize() const override;
  void paletteData(OdUInt8* buffer) const override;
  // OdError 5 for rows beyond the image.
  void scanLines(OdUInt8* buffer, OdUInt32 first, OdUInt32 count) const override;
  const OdUInt8* scanLinesData() const override;

private:
  void createHiddenWindow(int width, int height);
  void readBackBuffer(int width, int height);
  void convert();

  bool m_windowCreated = false;
  bool m_classRegistered = false;
  std::vector<OdUInt8> m_pixels;
  OdInt32 m_bitsPerPixel = 24;
  OdGiRasterImagePtr m_convertedImage;
  GsDIBSection m_image;
};
