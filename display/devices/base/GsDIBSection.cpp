/*
 * Keeps a memory device context and at most one DIB section selected into it. The first create
 * makes the context, which then lives until destruction; later calls replace the section when its
 * size or depth changes. Dimensions are read back from the bitmap on request, so they follow the
 * section and fall to 0 after release. The colour table belongs to the current section and has to
 * be set again once that section is replaced.
 */
#include "display/devices/base/GsDIBSection.h"

#include "platform/gdi/WinGdi.h"
#include "runtime/objects/OdError.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

bool isSectionDepth(int bitsPerPixel) {
  switch (bitsPerPixel) {
  case 1:
  case 2:
  case 4:
  case 8:
  case 16:
  case 24:
  case 32:
    return true;
  default:
    return false;
  }
}

} // namespace

GsDIBSection::~GsDIBSection() {
  if (m_dc) {
    // The section is deselected and deleted while the context still exists, because release needs
    // the context to put the previous bitmap back.
    release();
    DeleteDC(m_dc);
  }
}

void GsDIBSection::create(int width, int height, int bitsPerPixel) {
  if (width <= 0 || height <= 0 || !isSectionDepth(bitsPerPixel))
    throw OdError(eInvalidInput);
  if (!m_dc)
    m_dc = CreateCompatibleDC(nullptr);
  if (m_section) {
    // An unchanged request keeps the section with its pixels, bits pointer and colour table.
    if (this->width() == width && this->height() == height && this->bitsPerPixel() == bitsPerPixel)
      return;
    release();
  }
  std::unique_ptr<BITMAPINFO256> info(new (std::nothrow) BITMAPINFO256());
  if (!info)
    throw OdError(eOutOfMemory);
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = width;
  // A positive height makes the rows bottom-up, so row 0 of the bits is the lowest one.
  info->bmiHeader.biHeight = height;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
  info->bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP section =
      CreateDIBSection(m_dc, reinterpret_cast<const BITMAPINFO*>(info.get()),
                       bitsPerPixel < 16 ? DIB_PAL_COLORS : DIB_RGB_COLORS, &bits, nullptr, 0);
  info.reset();
  if (!section)
    throw OdError(eExtendedError);
  m_section = section;
  m_bits = bits;
  // The bitmap that was selected before is kept, because release has to select it again.
  m_previous = SelectObject(m_dc, m_section);
}

void GsDIBSection::release() {
  if (!m_section)
    return;
  // GDI does not delete a bitmap properly while it is selected into a device context, so the old
  // one goes back first.
  if (m_dc && m_previous)
    SelectObject(m_dc, m_previous);
  DeleteObject(m_section);
  m_section = nullptr;
  m_previous = nullptr;
  m_bits = nullptr;
  m_colorTable.clear();
}

int GsDIBSection::width() const {
  BITMAP bitmap{};
  return m_section && GetObjectW(m_section, sizeof(bitmap), &bitmap) ? bitmap.bmWidth : 0;
}

int GsDIBSection::height() const {
  BITMAP bitmap{};
  return m_section && GetObjectW(m_section, sizeof(bitmap), &bitmap) ? bitmap.bmHeight : 0;
}

int GsDIBSection::bitsPerPixel() const {
  BITMAP bitmap{};
  return m_section && GetObjectW(m_section, sizeof(bitmap), &bitmap) ? bitmap.bmBitsPixel : 0;
}

OdUInt32 GsDIBSection::scanLineSize() const {
  // Ten pixels of 24 bits are 240 bits, hence 30 bytes, padded to 32. The product is taken in 64
  // bits so that it cannot overflow.
  const OdUInt64 bitsPerRow =
      static_cast<OdUInt64>(width()) * static_cast<OdUInt64>(bitsPerPixel());
  return static_cast<OdUInt32>(((bitsPerRow + 7) / 8 + 3) / 4 * 4);
}

void GsDIBSection::copyScanLines(OdUInt8* destination, OdUInt32 first, OdUInt32 count) const {
  const OdUInt64 rows = static_cast<OdUInt64>(height());
  // The sum is formed in 64 bits, so a large first row plus count cannot wrap round and pass the
  // check.
  if (!m_bits || static_cast<OdUInt64>(first) + count > rows || (count && !destination))
    throw OdError(eInvalidInput);
  const OdUInt64 rowSize = scanLineSize();
  std::memcpy(destination, bits() + rowSize * first, rowSize * count);
}

void GsDIBSection::setColorTable(HPALETTE palette) {
  WORD count = 0;
  if (!palette || !GetObjectW(palette, sizeof(count), &count))
    return;
  std::vector<PALETTEENTRY> entries(count);
  count = static_cast<WORD>(GetPaletteEntries(palette, 0, count, entries.data()));
  m_colorTable.assign(count, 0);
  for (WORD index = 0; index < count; ++index) {
    const PALETTEENTRY& entry = entries[index];
    // A palette entry stores red first and a colour table entry blue first, so red 1, green 2,
    // blue 3 becomes 0x00010203.
    m_colorTable[index] =
        static_cast<OdUInt32>(entry.peBlue) | static_cast<OdUInt32>(entry.peGreen) << 8 |
        static_cast<OdUInt32>(entry.peRed) << 16 | static_cast<OdUInt32>(entry.peFlags) << 24;
  }
  if (m_dc && count)
    SetDIBColorTable(m_dc, 0, count, reinterpret_cast<const RGBQUAD*>(m_colorTable.data()));
}
