/*
 * Turns image resources and icons into pixels that the GDI layer can use. Bitmap loads run from a
 * resource lookup through a QImage, optional scaling and recolouring to a new 32-bit DIB section,
 * while icon and cursor loads are passed to their own loaders. Icon drawing takes the other route:
 * the handle's pixels or image file become a QImage, which is scaled and then set on the device
 * context pixel by pixel.
 */
#include "platform/user/widgets/WinImages.h"

#include "platform/gdi/WinGdi.h"
#include "platform/user/WinCursor.h"
#include "platform/user/WinResources.h"

#include <QImage>

#include <cstring>

namespace {

// A missing resource, a null path and a file Qt cannot read all end as a null image, so callers
// need only one check.
QImage resourceImage(const lumdex::user::ImageResource* image) {
  if (!image || !image->path)
    return {};
  return QImage(QString::fromUtf8(image->path)).convertToFormat(QImage::Format_ARGB32);
}

// A width or height of zero or less keeps that side as it is: a 32 by 32 image asked for as 16 by
// 0 becomes 16 by 32, since the aspect ratio is ignored.
QImage scaled(const QImage& image, int width, int height) {
  if (image.isNull() ||
      ((width <= 0 || width == image.width()) && (height <= 0 || height == image.height())))
    return image;
  return image.scaled(width > 0 ? width : image.width(), height > 0 ? height : image.height(),
                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// COLORREF keeps red in its lowest byte and QRgb keeps blue there, so the channels are repacked
// rather than copied. The result has alpha 255.
QRgb qtColour(int index) {
  const COLORREF colour = GetSysColor(index);
  return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// A top-down 32-bit DIB section holding the image.
HBITMAP bitmapOf(const QImage& image) {
  if (image.isNull())
    return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = image.width();
  // The negative height puts row 0 first in memory, the same order as QImage's scan lines.
  info.bmiHeader.biHeight = -image.height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits)
    return bitmap;
  // At 32 bits a pixel, DIB rows need no padding, so row y starts at y * width * 4.
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(static_cast<BYTE*>(bits) + static_cast<std::size_t>(y) * image.width() * 4,
                image.constScanLine(y), static_cast<std::size_t>(image.width()) * 4);
  return bitmap;
}

} // namespace

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  // Zero for both sizes keeps the bitmap's own dimensions.
  return static_cast<HBITMAP>(
      static_cast<void*>(LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags) {
  if (type == IMAGE_ICON)
    return reinterpret_cast<HANDLE>(LoadIconW(instance, name));
  if (type == IMAGE_CURSOR)
    return reinterpret_cast<HANDLE>(LoadCursorW(instance, name));
  const auto* resource =
      lumdex::user::findImage(lumdex::user::ImageKind::Bitmap, lumdex::user::resourceId(name));
  QImage image = scaled(resourceImage(resource), width, height);
  if (image.isNull()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Read before the loop, because the loop may overwrite this very pixel and later ones are still
  // compared with it.
  const QRgb corner = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // Alpha is forced to 255 so that only the colour decides a match; qRgb values are opaque
      // too.
      const QRgb pixel = line[x] | 0xFF000000u;
      // The corner colour wins over the grey mapping: with both flags set and a corner of 192,
      // 192, 192, that grey becomes the window colour, not the button face.
      if ((flags & LR_LOADTRANSPARENT) && pixel == (corner | 0xFF000000u)) {
        line[x] = qtColour(COLOR_WINDOW);
      } else if (flags & LR_LOADMAP3DCOLORS) {
        if (pixel == qRgb(128, 128, 128))
          line[x] = qtColour(COLOR_BTNSHADOW);
        else if (pixel == qRgb(192, 192, 192))
          line[x] = qtColour(COLOR_BTNFACE);
        else if (pixel == qRgb(223, 223, 223))
          line[x] = qtColour(COLOR_3DLIGHT);
      }
    }
  }
  // GDI leaves the fourth byte of a drawn pixel 0.
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      line[x] &= 0x00FFFFFFu;
  }
  return reinterpret_cast<HANDLE>(bitmapOf(image));
}

QImage lumdex::widgets::iconImage(HICON icon) {
  lumdex::user::CursorInfo info;
  if (!icon || !lumdex::user::cursorInfo(icon, info))
    return {};
  // Stored pixels take precedence over the image path, and are used only when there are enough of
  // them for every row copied below.
  if (info.pixels && info.width > 0 && info.height > 0 &&
      info.pixels->size() >= static_cast<std::size_t>(info.width) * info.height) {
    QImage image(info.width, info.height, QImage::Format_ARGB32);
    for (int y = 0; y < info.height; ++y)
      std::memcpy(image.scanLine(y), info.pixels->data() + static_cast<std::size_t>(y) * info.width,
                  static_cast<std::size_t>(info.width) * 4);
    return image;
  }
  if (info.imagePath.empty())
    return {};
  return QImage(QString::fromStdString(info.imagePath)).convertToFormat(QImage::Format_ARGB32);
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH background,
                UINT flags) {
  const QImage image = scaled(lumdex::widgets::iconImage(icon), width, height);
  if (image.isNull())
    return FALSE;
  // The fill covers the scaled size and comes before the flag test, so a call without DI_IMAGE
  // still paints the background.
  if (background) {
    const RECT area{x, y, x + image.width(), y + image.height()};
    FillRect(hdc, &area, background);
  }
  if (!(flags & DI_IMAGE))
    return TRUE;
  for (int row = 0; row < image.height(); ++row) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
    for (int column = 0; column < image.width(); ++column) {
      // Nothing is blended: alpha 128 is drawn solid, and alpha 127 leaves what is already there.
      if (qAlpha(line[column]) >= 128)
        SetPixel(hdc, x + column, y + row,
                 RGB(qRed(line[column]), qGreen(line[column]), qBlue(line[column])));
    }
  }
  return TRUE;
}
