// libFuzzer entry of the GDI+ picture load (built with -DLUMDEX_BUILD_FUZZERS=ON under clang, and
// replayed on its inputs by CTest): the bytes as a stream, as the picture window loads a file,
// then each use of the image the viewer makes: its facts, its frames, a thumbnail, an HBITMAP
// and a draw.

#include "platform/gdiplus/GdiPlusFlat.h"

#include "platform/gdi/WinGdi.h"
#include "platform/win32/com/WinCom.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

void useFrame(GpImage* image, HDC dc) {
  UINT width = 0;
  UINT height = 0;
  GdipGetImageWidth(image, &width);
  GdipGetImageHeight(image, &height);
  GpImage* thumbnail = nullptr;
  if (GdipGetImageThumbnail(image, 16, 16, &thumbnail, nullptr, nullptr) == Gdiplus::Ok)
    GdipDisposeImage(thumbnail);
  HBITMAP bitmap = nullptr;
  if (GdipCreateHBITMAPFromBitmap(static_cast<GpBitmap*>(image), &bitmap, 0xFFFFFFFF) ==
      Gdiplus::Ok)
    DeleteObject(bitmap);
  GpGraphics* graphics = nullptr;
  if (GdipCreateFromHDC(dc, &graphics) == Gdiplus::Ok) {
    GdipDrawImageRectI(graphics, image, 0, 0, 16, 16);
    GdipDeleteGraphics(graphics);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    return GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }();
  if (!started)
    return 0;
  IStream* stream = nullptr;
  if (CreateStreamOnHGlobal(nullptr, TRUE, &stream) != S_OK)
    return 0;
  stream->Write(data, static_cast<UINT>(size), nullptr);
  LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  GpImage* image = nullptr;
  if (GdipLoadImageFromStream(stream, &image) == Gdiplus::Ok && image) {
    const HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 16;
    info.bmiHeader.biHeight = 16;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    const HBITMAP target = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = SelectObject(dc, target);
    GUID dimension{};
    UINT frames = 1;
    if (GdipImageGetFrameDimensionsList(image, &dimension, 1) == Gdiplus::Ok)
      GdipImageGetFrameCount(image, &dimension, &frames);
    // The first frames: each selection composes or decodes one.
    for (UINT frame = 0; frame < std::min(frames, 4u); ++frame)
      if (GdipImageSelectActiveFrame(image, &dimension, frame) == Gdiplus::Ok)
        useFrame(image, dc);
    SelectObject(dc, previous);
    DeleteObject(target);
    DeleteDC(dc);
    GdipDisposeImage(image);
  }
  stream->Release();
  return 0;
}
