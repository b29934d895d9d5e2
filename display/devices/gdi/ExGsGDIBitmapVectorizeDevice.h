#pragma once
// The GDI bitmap device: the GDI device drawing into a DIB section of its own, which it exposes
// as an OdGiRasterImage (the property "RasterImage"): a bottom-up image of "BitPerPixel" bits (24
// by default). Each update paints everything straight into the image (no back buffer).

#include "display/devices/base/ExGsBitmapDevice.h"
#include "display/devices/base/GsDIBSection.h"
#include "display/devices/gdi/ExGsGDIVectorizeDevice.h"

class ExGsGDIBitmapVectorizeDevice : public ExGsBitmapDevice<ExGsGDIVectorizeDevice> {
public:
  ExGsGDIBitmapVectorizeDevice() { m_offScreen = true; }
  ~ExGsGDIBitmapVectorizeDevice() override;

  OdRxDictionaryPtr propertyMap() const override;
  // After the common and window properties: "RasterImage", "BitPerPixel", "EnableSoftwareHLR".
  void fillPropertyMap(OdRxDictionary* map) const override;

  // The image sized to the output and the colour depth, then the GDI device's full update.
  void update(OdGsDeviceRect* updatedRect = nullptr) override;
  // The rectangle with its y values top-down, then the GDI device's.
  void onSize(const OdGsDeviceRect& outputRect) override;
  using ExGsGDIVectorizeDevice::onSize;
  bool supportPartialUpdate() const override { return false; }
  // The image's memory device context is the window device context.
  void createContext() override;
  // The logical palette, copied into the image's colour table.
  void createPalette(const OdUInt32* entries, OdUInt32 count) override;

  // "BitPerPixel": the depth for the next update (palette mode below 16 bits); a new depth
  // rebuilds the context. Reads give the current image's depth, 0 before the first update.
  OdInt32 imageBitsPerPixel() const { return m_image.bitsPerPixel(); }
  void setBitsPerPixel(OdInt32 bitsPerPixel);
  const GsDIBSection& image() const { return m_image; }

  // OdGiRasterImage.
  OdUInt32 pixelWidth() const override;
  OdUInt32 pixelHeight() const override;
  OdUInt32 colorDepth() const override;
  using ExGsBitmapDevice<ExGsGDIVectorizeDevice>::colorDepth;
  OdGiPixelFormat pixelFormat() const override;
  OdUInt32 scanLinesAlignment() const override { return 4; }
  OdUInt32 scanLineSize() const override;
  OdUInt32 numColors() const override { return paletteDataSize() / 4; }
  OdUInt32 color(OdUInt32 index) const override;
  OdUInt32 paletteDataSize() const override;
  void paletteData(OdUInt8* buffer) const override;
  void scanLines(OdUInt8* buffer, OdUInt32 first, OdUInt32 count) const override;
  const OdUInt8* scanLinesData() const override;

private:
  GsDIBSection m_image;
};
