/*
 * Keeps one 24-bit pixel block that GDI paints through a device context and that readers copy out
 * as raster rows. create() builds the context and section together; destroy() drops both in the
 * destructor, before a rebuild and after a failed section. The size queries depend on m_bits, so
 * an object without a section reports 0 × 0.
 */
#include "display/devices/directx/GDI_BMP.h"

#include "platform/gdi/WinGdi.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cstring>

GDI_BMP::GDI_BMP() = default;

GDI_BMP::~GDI_BMP() {
  destroy();
}

OdSmartPtr<GDI_BMP> GDI_BMP::createObject() {
  return OdRxObjectImpl<GDI_BMP, OdGiRasterImage>::createObject();
}

void GDI_BMP::destroy() {
  // The context first: a bitmap selected into one cannot be deleted.
  if (m_dc)
    DeleteDC(m_dc);
  if (m_bitmap)
    DeleteObject(m_bitmap);
  m_bitmap = nullptr;
  m_dc = nullptr;
  m_bits = nullptr;
  m_header = BITMAPINFOHEADER{};
}

bool GDI_BMP::create(OdInt32 width, OdInt32 height) {
  destroy();
  if (width <= 0 || height <= 0)
    return false;
  m_dc = CreateCompatibleDC(nullptr);
  if (!m_dc)
    return false;
  m_header.biSize = 40;
  m_header.biWidth = width;
  m_header.biHeight = height;
  m_header.biPlanes = 1;
  m_header.biBitCount = 24;
  m_header.biCompression = BI_RGB;
  BITMAPINFO info{};
  info.bmiHeader = m_header;
  m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
  if (!m_bitmap || !m_bits) {
    destroy();
    return false;
  }
  if (HGDIOBJ replaced = SelectObject(m_dc, m_bitmap))
    DeleteObject(replaced);
  return true;
}

OdUInt32 GDI_BMP::pixelWidth() const {
  return m_bits ? OdUInt32(m_header.biWidth) : 0;
}

OdUInt32 GDI_BMP::pixelHeight() const {
  return m_bits ? OdUInt32(m_header.biHeight) : 0;
}

OdUInt32 GDI_BMP::scanLineSize() const {
  return odgiScanLineSizeAligned4(pixelWidth(), 24);
}

void GDI_BMP::scanLines(OdUInt8* buffer, OdUInt32 first, OdUInt32 count) const {
  // Summed in 64 bits because a 32-bit sum could wrap: first 0xFFFFFFFF with count 2 would give 1
  // and pass the height check.
  const std::uint64_t end = std::uint64_t(first) + count;
  if (!buffer || end > pixelHeight())
    throw OdError(eInvalidInput);
  const std::size_t size = scanLineSize();
  std::memcpy(buffer, static_cast<const OdUInt8*>(m_bits) + std::size_t(first) * size,
              std::size_t(count) * size);
}
