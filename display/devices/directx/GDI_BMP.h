#pragma once
// GDI_BMP: a 24-bit DIB section in a memory device context, seen as a raster image. Objects that
// draw themselves onto a device context draw into it; the Direct3D view then draws it as an image.

#include "graphics/vectorise/OdGiRasterImage.h"
#include "platform/fonts/WinGdiObjects.h"

class GDI_BMP : public OdGiRasterImage {
public:
  GDI_BMP();
  ~GDI_BMP() override;
  GDI_BMP(const GDI_BMP&) = delete;
  GDI_BMP& operator=(const GDI_BMP&) = delete;
  static OdSmartPtr<GDI_BMP> createObject();

  // Replaces an earlier bitmap and context with a new context holding a width × height section;
  // false (and nothing held) when the section cannot be made.
  bool create(OdInt32 width, OdInt32 height);
  // Null until created.
  HDC dc() const { return m_dc; }
  const OdUInt8* bits() const { return static_cast<const OdUInt8*>(m_bits); }

  OdUInt32 pixelWidth() const override;
  OdUInt32 pixelHeight() const override;
  OdUInt32 colorDepth() const override { return 24; }
  OdGiPixelFormat pixelFormat() const override { return OdGiPixelFormat::bgr24(); }
  OdUInt32 scanLinesAlignment() const override { return 4; }
  // Rows padded to 4 bytes.
  OdUInt32 scanLineSize() const override;
  // Bottom-up, as the section stores them; OdError 5 beyond the height.
  void scanLines(OdUInt8* buffer, OdUInt32 first, OdUInt32 count) const override;
  const OdUInt8* scanLinesData() const override { return bits(); }

private:
  void destroy();

  HDC m_dc = nullptr;
  BITMAPINFOHEADER m_header{};
  HBITMAP m_bitmap = nullptr;
  void* m_bits = nullptr;
};
using GDI_BMPPtr = OdSmartPtr<GDI_BMP>;
