#pragma once
// A memory device context on a bitmap whose pixels the tests read.

#include "platform/gdi/WinGdi.h"
#include "platform/mfc/AfxWin.h"

#include <cstdint>

namespace apptest {

// A 32-bit top-down bitmap of `width` x `height` in a memory device context, white at first.
class Canvas {
public:
  Canvas(int width, int height) : m_width(width) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    m_hdc = CreateCompatibleDC(nullptr);
    m_bitmap = CreateDIBSection(m_hdc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits),
                                nullptr, 0);
    m_old = SelectObject(m_hdc, m_bitmap);
    m_dc.Attach(m_hdc);
    m_dc.FillSolidRect(CRect(0, 0, width, height), RGB(255, 255, 255));
  }
  ~Canvas() {
    m_dc.Detach();
    SelectObject(m_hdc, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_hdc);
  }
  CDC* dc() { return &m_dc; }
  COLORREF at(int x, int y) const {
    const std::uint32_t pixel = m_bits[y * m_width + x]; // 0x00RRGGBB
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  }

private:
  int m_width;
  HDC m_hdc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
  std::uint32_t* m_bits = nullptr;
  CDC m_dc;
};

} // namespace apptest
