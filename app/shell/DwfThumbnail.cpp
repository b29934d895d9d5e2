/*
 * Supplies the shell with pictures for DWF files. Once registered, the provider takes the PNG
 * bytes out of the package, has GDI+ decode them from a memory stream, and copies the resulting
 * bitmap into the caller's pixel array. Each step that fails releases what it holds and returns
 * false, leaving the picture unfilled.
 */
#include "app/shell/DwfThumbnail.h"

#include "platform/dwf/DwfPackage.h"
#include "platform/fonts/WinGdiObjects.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdiplus/GdiPlusFlat.h"
#include "platform/shell/WinShellFolder.h"
#include "platform/win32/com/WinCom.h"
#include "platform/win32/memory/WinMemory.h"

#include <cstring>
#include <vector>

namespace lumdex::app {

namespace {

// A GDI+ picture of the PNG bytes, or null.
GpImage* decodedPng(const std::vector<std::uint8_t>& png) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, png.size());
  if (!block)
    return nullptr;
  std::memcpy(GlobalLock(block), png.data(), png.size());
  GlobalUnlock(block);
  IStream* stream = nullptr;
  // TRUE hands the block to the stream, whose last release frees it; only when no stream was made
  // must it be freed here.
  if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {
    GlobalFree(block);
    return nullptr;
  }
  GpImage* image = nullptr;
  if (GdipLoadImageFromStream(stream, &image) != Gdiplus::Ok)
    image = nullptr;
  stream->Release();
  return image;
}

bool dwfThumbnail(const std::u16string& path, int, int, lumdex::shell::ThumbnailPicture& picture) {
  std::vector<std::uint8_t> png;
  if (!lumdex::dwf::packageThumbnail(path, png))
    return false;
  GpImage* image = decodedPng(png);
  if (!image)
    return false;
  // Over white, as the shell shows pictures; a bottom-up 32-bit section.
  HBITMAP bitmap = nullptr;
  // The last argument is the opaque white laid behind transparent pixels.
  const bool made = GdipCreateHBITMAPFromBitmap(static_cast<GpBitmap*>(image), &bitmap,
                                                0xFFFFFFFF) == Gdiplus::Ok &&
                    bitmap;
  GdipDisposeImage(image);
  DIBSECTION section{};
  // GetObjectW fills a whole DIBSECTION only for a bitmap whose bits are in memory, so this size
  // test must pass before bmBits is read.
  if (!made || GetObjectW(bitmap, sizeof section, &section) != int(sizeof section) ||
      !section.dsBm.bmBits || section.dsBm.bmBitsPixel != 32) {
    if (bitmap)
      DeleteObject(bitmap);
    return false;
  }
  picture.width = section.dsBm.bmWidth;
  picture.height = section.dsBm.bmHeight;
  picture.pixels.resize(std::size_t(picture.width) * std::size_t(picture.height));
  const auto* bits = static_cast<const std::uint8_t*>(section.dsBm.bmBits);
  for (int y = 0; y < picture.height; ++y) {
    // Stored rows run from the bottom up, so they are read in reverse: with height 3, picture row
    // 0 comes from stored row 2. The step is bmWidthBytes, the stored length of a row.
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        bits + std::size_t(picture.height - 1 - y) * std::size_t(section.dsBm.bmWidthBytes));
    for (int x = 0; x < picture.width; ++x)
      picture.pixels[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)] =
          0xFF000000u | (row[x] & 0xFFFFFFu);
  }
  DeleteObject(bitmap);
  return true;
}

} // namespace

void registerDwfThumbnailProvider() {
  lumdex::shell::setThumbnailProvider(u"dwf", dwfThumbnail);
}

} // namespace lumdex::app
