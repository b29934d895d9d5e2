// Starting GDI+; pictures loaded, their facts and frames; thumbnails and HBITMAPs.

#include "platform/gdiplus/GdiPlusFlat.h"

#include "platform/gdi/WinGdi.h"
#include "platform/gdiplus/internal/Image.h"
#include "platform/win32/WinFileName.h"
#include "platform/win32/file/WinFileIo.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>

// dimensionOf gives FrameDimensionTime for a GIF and this one for the rest, thumbnails and bitmaps
// from HBITMAPs included, since their format stays FIF_UNKNOWN.
const GUID FrameDimensionPage = {
    0x7462DC86, 0x6180, 0x4C7E, {0x8E, 0x3F, 0xEE, 0x73, 0x33, 0xA7, 0xA4, 0x83}};
const GUID FrameDimensionTime = {
    0x6AEDBD6D, 0x3FB5, 0x418A, {0x83, 0xA6, 0x7F, 0x45, 0x22, 0x9D, 0xC8, 0x72}};

namespace {

using namespace Gdiplus;
using lumdex::gdiplus::Bitmap;
using lumdex::gdiplus::Frame;
using lumdex::gdiplus::Image;
using lumdex::gdiplus::imageOf;

// The largest encoded picture: FreeImage's memory streams count bytes in 32 bits.
constexpr std::uint64_t kLargestFile = 0xFFFFFFFFu;
constexpr UINT kDefaultThumbnail = 120;
constexpr UINT kLargestSide = 65535;
// The largest picture decoded: 256 MiB of pixels, counted at 32 bits (as they are drawn) or at
// the picture's own depth when that is more.
constexpr std::uint64_t kLargestPixelBytes = std::uint64_t(256) << 20;

// The mutex guards the tokens and the last token. The flag is true exactly while tokens remain; it
// is written under the mutex too, but being atomic it can be read without it.
struct Starts {
  std::mutex mutex;
  std::set<ULONG_PTR> tokens;
  ULONG_PTR lastToken = 0;
  std::atomic<bool> started{false};
};

// Built on the first call, once even when threads race for it, so it does not depend on the order
// in which static objects are initialised.
Starts& starts() {
  static Starts instance;
  return instance;
}

// Prints "gdiplus: PNG: message", or "gdiplus: message" when the format is unknown or has no name.
// FreeImage calls it once GdiplusStartup has registered it.
void logMessage(FREE_IMAGE_FORMAT format, const char* message) {
  const char* name = format == FIF_UNKNOWN ? nullptr : FreeImage_GetFormatFromFIF(format);
  std::fprintf(stderr, "gdiplus: %s%s%s\n", name ? name : "", name ? ": " : "", message);
}

// The hooks have nothing to start or stop: the token 0 set here is ignored by noUnhook.
Status noHook(ULONG_PTR* token) {
  if (token)
    *token = 0;
  return Ok;
}

void noUnhook(ULONG_PTR) {}

// The formats GDI+ decodes.
bool decodable(FREE_IMAGE_FORMAT format) {
  return format == FIF_BMP || format == FIF_ICO || format == FIF_JPEG || format == FIF_PNG ||
         format == FIF_GIF || format == FIF_TIFF;
}

// Whether a picture of the size and depth fits the bound; an empty one is left to the decoder.
bool pixelsFit(std::uint64_t width, std::uint64_t height, std::uint64_t bitsPerPixel) {
  // Depths below 32 count as 32 bits, which allows 67108864 pixels: 8192 x 8192 just fits, 8193 x
  // 8192 does not. A 48-bit picture counts 6 bytes a pixel.
  const std::uint64_t bytes = std::max<std::uint64_t>(bitsPerPixel, 32) / 8;
  // Dividing the bound instead of multiplying the sides cannot overflow, and testing the height
  // first keeps zero out of the division.
  return height == 0 || width <= kLargestPixelBytes / bytes / height;
}

// Ok when the GIF may be played: its logical screen and each frame fit the bound (OutOfMemory
// otherwise), and every frame lies within the screen, onto which the playback composes it
// (UnknownImageFormat otherwise, as for a descriptor cut short). Blocks after one that breaks
// the structure are the decoder's to refuse.
GpStatus gifFits(const std::string& bytes) {
  constexpr std::size_t kScreen = 13;
  constexpr std::size_t kDescriptor = 10;
  const std::size_t size = bytes.size();
  if (size < kScreen)
    return UnknownImageFormat;
  // A plain char may be signed; the cast keeps bytes from 0x80 up from becoming negative.
  const auto byteAt = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  // Little-endian: the bytes 0x90 0x01 give 400. The range is not checked here, so a caller must
  // know that both bytes exist.
  const auto u16At = [&](std::size_t at) { return unsigned(byteAt(at)) | byteAt(at + 1) << 8; };
  // The top bit says that a table follows, the low three bits how long it is: 0x87 gives 3 << 8 =
  // 768 bytes for 256 colours, 0x07 gives 0.
  const auto colourTable = [](unsigned packed) {
    return (packed & 0x80) != 0 ? std::size_t(3) << ((packed & 7) + 1) : 0;
  };
  // Past the sub-blocks that start at `at` and their terminator; `size` when the bytes end first.
  const auto pastSubBlocks = [&](std::size_t at) {
    // Each sub-block is a length byte and that many bytes, and a length of 0 ends the chain. A
    // length may lead past the end, and the start may already lie there; the result is then the
    // size, which also ends the caller's loop.
    while (at < size) {
      const unsigned length = byteAt(at);
      at += 1 + length;
      if (length == 0)
        return at;
    }
    return size;
  };
  const unsigned screenWidth = u16At(6);
  const unsigned screenHeight = u16At(8);
  // The screen counts even when the frames are small, since playback makes each frame as large as
  // the screen. 10000 x 10000 is refused: 67108864 / 10000 leaves room for 6710 columns.
  if (!pixelsFit(screenWidth, screenHeight, 32))
    return OutOfMemory;
  std::size_t at = kScreen + colourTable(byteAt(10));
  while (at < size) {
    const unsigned block = byteAt(at);
    // An extension: the introducer and its label are two bytes, then come sub-blocks, which are
    // skipped unread.
    if (block == 0x21) {
      at = pastSubBlocks(at + 2);
    } else if (block == 0x2C) {
      // The whole descriptor must be present before its fields are read, up to the packed byte at
      // offset 9.
      if (at + kDescriptor > size)
        return UnknownImageFormat;
      const unsigned left = u16At(at + 1);
      const unsigned top = u16At(at + 3);
      const unsigned width = u16At(at + 5);
      const unsigned height = u16At(at + 7);
      if (!pixelsFit(width, height, 8))
        return OutOfMemory;
      // Both terms are 16-bit values, so the sums cannot overflow. On a screen 100 wide, a frame
      // at 60 that is 50 wide ends at 110 and is refused.
      if (left + width > screenWidth || top + height > screenHeight)
        return UnknownImageFormat;
      // The local colour table and the code size, then the image data.
      at = pastSubBlocks(at + kDescriptor + colourTable(byteAt(at + 9)) + 1);
    } else {
      // The trailer ends the walk here, as does any other byte that starts neither an extension
      // nor a frame; the frames met so far have passed.
      break;
    }
  }
  return Ok;
}

// Ok when each picture of the bytes fits the bound, read from its header alone (OutOfMemory
// otherwise); a header the decoder cannot read alone is left to the decoder.
GpStatus headersFit(const Image& image) {
  if (image.format == FIF_GIF)
    return gifFits(image.bytes);
  if (!FreeImage_FIFSupportsNoPixels(image.format))
    return Ok;
  // A null header passes, so that an unreadable picture is reported by the decoder as a bad format
  // and not as too large.
  const auto fits = [](FIBITMAP* header) {
    return !header || pixelsFit(FreeImage_GetWidth(header), FreeImage_GetHeight(header),
                                FreeImage_GetBPP(header));
  };
  // A second stream over the same bytes: reading headers through it leaves the position of the
  // image's own stream alone for the real load.
  FIMEMORY* memory =
      FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(image.bytes.data())),
                           static_cast<DWORD>(image.bytes.size()));
  if (!memory)
    return OutOfMemory;
  bool fit = true;
  if (image.format == FIF_TIFF) {
    if (FIMULTIBITMAP* pages =
            FreeImage_LoadMultiBitmapFromMemory(image.format, memory, FIF_LOAD_NOPIXELS)) {
      const int count = FreeImage_GetPageCount(pages);
      // Pages may differ in size, so each is measured, up to the first that is too large. Each
      // page is unlocked as unchanged before the next is locked.
      for (int page = 0; fit && page < count; ++page) {
        FIBITMAP* header = FreeImage_LockPage(pages, page);
        fit = fits(header);
        if (header)
          FreeImage_UnlockPage(pages, header, FALSE);
      }
      // Closed before the stream, from which the pages are read.
      FreeImage_CloseMultiBitmap(pages, 0);
    }
  } else {
    Bitmap header(FreeImage_LoadFromMemory(image.format, memory, FIF_LOAD_NOPIXELS));
    fit = fits(header.get());
  }
  FreeImage_CloseMemory(memory);
  return fit ? Ok : OutOfMemory;
}

// A new image of the picture that `bytes` encode.
GpStatus decode(std::string bytes, Image*& decoded) {
  decoded = nullptr;
  if (bytes.empty())
    return UnknownImageFormat;
  if (bytes.size() > kLargestFile)
    return OutOfMemory;
  // The stream opened below points into the image's string and does not copy it. The bytes are
  // therefore moved into place first, and must not be changed or moved while the stream is open.
  auto image = std::make_unique<Image>();
  image->bytes = std::move(bytes);
  image->memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(image->bytes.data()),
                                       static_cast<DWORD>(image->bytes.size()));
  if (!image->memory)
    return OutOfMemory;
  image->format = FreeImage_GetFileTypeFromMemory(image->memory, 0);
  if (!decodable(image->format))
    return UnknownImageFormat;
  image->opaque = image->format == FIF_BMP;
  // This has to precede the loads below, which allocate the pixels that the bound is meant to
  // limit.
  if (const GpStatus fits = headersFit(*image); fits != Ok)
    return fits;
  if (image->format == FIF_TIFF || image->format == FIF_GIF) {
    // GIF frames are composed as the animation plays them, each on the whole logical screen.
    image->frames = FreeImage_LoadMultiBitmapFromMemory(
        image->format, image->memory, image->format == FIF_GIF ? GIF_PLAYBACK : 0);
    if (!image->frames)
      return UnknownImageFormat;
    image->frameCount = FreeImage_GetPageCount(image->frames);
    if (image->frameCount < 1)
      return UnknownImageFormat;
  } else {
    // A single picture is decoded whole at once, so its encoded form can go: first the stream,
    // then the bytes it reads. The swap gives back the string's storage, which clear() could keep.
    image->picture = FreeImage_LoadFromMemory(image->format, image->memory, 0);
    FreeImage_CloseMemory(image->memory);
    image->memory = nullptr;
    std::string().swap(image->bytes);
    if (!image->picture)
      return UnknownImageFormat;
  }
  {
    // Tries frame 0, the active one, and takes the size from it; later frames are first decoded
    // when selected. The block ends the lock before the image is handed over.
    const Frame frame(*image);
    if (!frame)
      return UnknownImageFormat;
    image->width = FreeImage_GetWidth(frame.get());
    image->height = FreeImage_GetHeight(frame.get());
  }
  decoded = image.release();
  return Ok;
}

// Shared by both calls that load from a file. The image is null unless the result is Ok.
GpStatus loadFile(const WCHAR* fileName, Image*& image) {
  image = nullptr;
  if (!lumdex::gdiplus::started())
    return GdiplusNotInitialized;
  if (!fileName)
    return InvalidParameter;
  std::string bytes;
  const DWORD error =
      lumdex::readWholeFile(lumdex::systemPathForReading(fileName, false), kLargestFile, bytes);
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
    return FileNotFound;
  if (error != ERROR_SUCCESS) {
    // Win32Error sends the caller to GetLastError, so the code of the failed read is stored there.
    SetLastError(error);
    return Win32Error;
  }
  return decode(std::move(bytes), image);
}

const GUID& dimensionOf(const Image& image) {
  return image.format == FIF_GIF ? FrameDimensionTime : FrameDimensionPage;
}

} // namespace

namespace lumdex::gdiplus {

bool started() {
  return starts().started.load();
}

} // namespace lumdex::gdiplus

// Each successful start adds a token of its own, the first being 1, and the flat calls work while
// at least one token is left. The hooks are filled in whenever an output is given.
GpStatus GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                        GdiplusStartupOutput* output) {
  if (!token || !input)
    return InvalidParameter;
  if (input->GdiplusVersion != 1 && input->GdiplusVersion != 2)
    return UnsupportedGdiplusVersion;
  // A caller that suppresses the background thread must receive the hooks, and they are returned
  // only through the output.
  if (input->SuppressBackgroundThread && !output)
    return InvalidParameter;
  if (output) {
    output->NotificationHook = noHook;
    output->NotificationUnhook = noUnhook;
  }
  Starts& state = starts();
  std::lock_guard lock(state.mutex);
  FreeImage_SetOutputMessage(logMessage);
  *token = ++state.lastToken;
  state.tokens.insert(*token);
  state.started = true;
  return Ok;
}

// With tokens 1 and 2 out, shutting down 1 leaves the library started. An unknown or repeated
// token erases nothing. Images have to be disposed of before the last shutdown, because
// GdipDisposeImage refuses afterwards.
void GdiplusShutdown(ULONG_PTR token) {
  Starts& state = starts();
  std::lock_guard lock(state.mutex);
  state.tokens.erase(token);
  state.started = !state.tokens.empty();
}

GpStatus GdipLoadImageFromFile(const WCHAR* fileName, GpImage** image) {
  if (!image)
    return InvalidParameter;
  Image* loaded = nullptr;
  const GpStatus status = loadFile(fileName, loaded);
  *image = loaded;
  return status;
}

// The same load as GdipLoadImageFromFile: an Image is a GpBitmap, so only the pointer type
// differs.
GpStatus GdipCreateBitmapFromFile(const WCHAR* fileName, GpBitmap** bitmap) {
  if (!bitmap)
    return InvalidParameter;
  Image* loaded = nullptr;
  const GpStatus status = loadFile(fileName, loaded);
  *bitmap = loaded;
  return status;
}

GpStatus GdipLoadImageFromStream(IStream* stream, GpImage** image) {
  if (!lumdex::gdiplus::started())
    return GdiplusNotInitialized;
  if (!stream || !image)
    return InvalidParameter;
  *image = nullptr;
  std::string bytes;
  std::unique_ptr<char[]> buffer(new char[65536]);
  // Reads from the stream's current position, not its start, until a read yields no bytes; a short
  // read is not taken for the end. The size is tested before appending, so the string stays within
  // the limit.
  for (;;) {
    UINT read = 0;
    if (FAILED(stream->Read(buffer.get(), 65536, &read)))
      return GenericError;
    if (read == 0)
      break;
    if (bytes.size() + read > kLargestFile)
      return OutOfMemory;
    bytes.append(buffer.get(), read);
  }
  Image* loaded = nullptr;
  const GpStatus status = decode(std::move(bytes), loaded);
  *image = loaded;
  return status;
}

GpStatus GdipDisposeImage(GpImage* image) {
  if (!lumdex::gdiplus::started())
    return GdiplusNotInitialized;
  if (!image)
    return InvalidParameter;
  // Deleted as the Image it was created as, so that its destructor closes the frames and the
  // stream or unloads the picture.
  delete &imageOf(image);
  return Ok;
}

GpStatus GdipGetImageWidth(GpImage* image, UINT* width) {
  if (!lumdex::gdiplus::started())
    return GdiplusNotInitialized;
  if (!image || !width)
    return InvalidParameter;
  *width = imageOf(image).width;
  return Ok;
}

GpStatus GdipGetImageHeight(GpImage* image, UINT* height) {
  if (!lumdex::gdiplus::started())
    return GdiplusNotInitialized;
  if (!image || !height)
    return InvalidParameter;
  *height = imageOf(image).height;
  return Ok;
}

GpStatus GdipGetImageBounds(GpImage* image, GpRectF* bounds, GpUnit* unit) {
  if (!lumdex::gdiplus::started())
    return GdiplusNotInitialized;
  if (!image || !bounds || !unit)
    return InvalidParameter;
  const Image& picture = imageOf(image);
  *bounds = RectF{0, 0, static_cast<float>(picture.width), static_cast<float>(picture.height)};
  *unit = UnitPixel;
  return Ok;
}

GpStatus GdipImageGetFrameDimensionsCount(GpImage* image, UINT* count) {
  if (!lumdex::gdiplus::started())
    return GdiplusNotInitialized;
  if (!image || !count)
    return InvalidParameter;
  *count = 1;
  return Ok;
}

GpStatus GdipImageGetFrameDimensionsList(GpImage* image, GUID* dimensions, UINT count) {
  if (!lumdex::gdiplus::started())
    return GdiplusNotInitialized;
  if (!image || !dimensions || count != 1)
    return InvalidParameter;
  dimensions[0] = dimensionOf(imageOf(image));
  return Ok;
}

GpStatus GdipImageGetFrameCount(GpImage* image, const GUID* dimension, UINT* count) {
  if (!lumdex::gdiplus::started())
    return GdiplusNotInitialized;
  // The dimension must be the image's own: asking a GIF for its pages is an invalid parameter, not
  // a count of 0.
  if (!image || !dimension || !count || !(*dimension == dimensionOf(imageOf(image))))
    return InvalidParameter;
  *count = static_cast<UINT>(imageOf(image).frameCount);
  return Ok;
}

GpStatus GdipImageSelectActiveFrame(GpImage* image, const GUID* dimension, UINT index) {
  if (!lumdex::gdiplus::started())
    return GdiplusNotInitialized;
  if (!image || !dimension)
    return InvalidParameter;
  Image& picture = imageOf(image);
  if (!(*dimension == dimensionOf(picture)) || index >= static_cast<UINT>(picture.frameCount))
    return InvalidParameter;
  // Frame picks the page by the active index, so the index is set before the attempt and put back
  // when it fails. The image then keeps its previous frame and the size that belongs to it.
  const int previous = picture.active;
  picture.active = static_cast<int>(index);
  const Frame frame(picture);
  if (!frame) {
    picture.active = previous;
    return UnknownImageFormat;
  }
  // The pages of a TIFF may differ in size, so the stored size follows the selection.
  picture.width = FreeImage_GetWidth(frame.get());
  picture.height = FreeImage_GetHeight(frame.get());
  return Ok;
}

// Scales the active frame to exactly the size asked, without keeping its proportions. The abort
// callback is never called. The caller disposes of the thumbnail like any other image.
GpStatus GdipGetImageThumbnail(GpImage* image, UINT width, UINT height, GpImage** thumbnail,
                               GetThumbnailImageAbort, void*) {
  if (!lumdex::gdiplus::started())
    return GdiplusNotInitialized;
  if (!image || !thumbnail)
    return InvalidParameter;
  *thumbnail = nullptr;
  // Only both sides at 0 ask for the default of 120 x 120; 0 x 50 is refused below.
  if (width == 0 && height == 0)
    width = height = kDefaultThumbnail;
  if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide)
    return InvalidParameter;
  Image& source = imageOf(image);
  const Frame frame(source);
  if (!frame)
    return UnknownImageFormat;
  Bitmap whole(lumdex::gdiplus::to32Bits(frame.get(), source.opaque));
  if (!whole)
    return OutOfMemory;
  // Filtered with premultiplied colours, so transparent pixels lend none of theirs.
  const bool transparent = lumdex::gdiplus::hasTransparency(whole.get());
  if (transparent)
    FreeImage_PreMultiplyWithAlpha(whole.get());
  Bitmap scaled(FreeImage_Rescale(whole.get(), static_cast<int>(width), static_cast<int>(height),
                                  FILTER_BILINEAR));
  if (!scaled)
    return OutOfMemory;
  if (transparent)
    lumdex::gdiplus::unpremultiply(scaled.get());
  *thumbnail = lumdex::gdiplus::imageOfPicture(scaled.release(), false);
  return Ok;
}

// Lays the active frame over the background colour and returns a 32-bit section with premultiplied
// colours, which the caller deletes with DeleteObject.
GpStatus GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* hbitmap, ARGB background) {
  if (!lumdex::gdiplus::started())
    return GdiplusNotInitialized;
  if (!bitmap || !hbitmap)
    return InvalidParameter;
  *hbitmap = nullptr;
  Image& image = imageOf(bitmap);
  const Frame frame(image);
  if (!frame)
    return UnknownImageFormat;
  Bitmap pixels(lumdex::gdiplus::to32Bits(frame.get(), image.opaque));
  if (!pixels)
    return OutOfMemory;
  FreeImage_PreMultiplyWithAlpha(pixels.get());
  const unsigned width = FreeImage_GetWidth(pixels.get());
  const unsigned height = FreeImage_GetHeight(pixels.get());
  BITMAPINFO info{};
  // Bottom-up, as FreeImage's rows.
  info.bmiHeader =
      lumdex::gdiplus::dibHeader(static_cast<int>(width), static_cast<int>(height), 32);
  void* bits = nullptr;
  const HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section)
    return OutOfMemory;
  // The background premultiplied, blue, green, red, alpha.
  const unsigned alpha = background >> 24;
  // Adding 127 rounds the division to the nearest. For 0x800000FF the alpha is 128 and blue
  // becomes (255 * 128 + 127) / 255 = 128.
  const unsigned under[4] = {((background & 0xFF) * alpha + 127) / 255,
                             ((background >> 8 & 0xFF) * alpha + 127) / 255,
                             ((background >> 16 & 0xFF) * alpha + 127) / 255, alpha};
  for (unsigned y = 0; y < height; ++y) {
    const BYTE* from = FreeImage_GetScanLine(pixels.get(), static_cast<int>(y));
    // Four bytes a pixel need no row padding, so a row is width * 4 bytes; both sides are
    // bottom-up, so row y goes to row y.
    BYTE* to = static_cast<BYTE*>(bits) + static_cast<std::size_t>(y) * width * 4;
    for (unsigned x = 0; x < width * 4; x += 4) {
      // The background shows through by what the pixel leaves uncovered: at alpha 128 over opaque
      // white it adds (255 * 127 + 127) / 255 = 127. A premultiplied colour is at most its alpha,
      // so the sum stays within 255.
      const unsigned cover = from[x + FI_RGBA_ALPHA];
      for (unsigned channel = 0; channel < 4; ++channel)
        to[x + channel] =
            static_cast<BYTE>(from[x + channel] + (under[channel] * (255 - cover) + 127) / 255);
    }
  }
  *hbitmap = section;
  return Ok;
}

GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP hbitmap, HPALETTE, GpBitmap** bitmap) {
  if (!lumdex::gdiplus::started())
    return GdiplusNotInitialized;
  if (!bitmap)
    return InvalidParameter;
  *bitmap = nullptr;
  BITMAP description{};
  if (!hbitmap || GetObjectW(hbitmap, sizeof description, &description) == 0)
    return InvalidParameter;
  const int width = description.bmWidth;
  const int height = std::abs(description.bmHeight);
  int depth = description.bmBitsPixel;
  // Other depths, such as 16 bits, are read as 24; GetDIBits converts the pixels to the depth in
  // the header.
  if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32)
    depth = 24;
  Bitmap picture(FreeImage_Allocate(width, height, depth));
  if (!picture)
    return OutOfMemory;
  // FreeImage keeps its rows bottom-up with the DIB layout: the bits are copied straight in.
  BITMAPINFO256 info{};
  info.bmiHeader = lumdex::gdiplus::dibHeader(width, height, depth);
  const HDC dc = CreateCompatibleDC(nullptr);
  // Also fills the colour table for depths up to 8. Fewer rows than asked count as failure, and
  // the allocated picture is then freed by its wrapper.
  const int lines =
      GetDIBits(dc, hbitmap, 0, static_cast<UINT>(height), FreeImage_GetBits(picture.get()),
                reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  DeleteDC(dc);
  if (lines != height)
    return InvalidParameter;
  // The indices mean nothing without their colours: 2, 16 or 256 entries for 1, 4 or 8 bits.
  if (depth <= 8)
    std::copy_n(info.bmiColors, 1u << depth, FreeImage_GetPalette(picture.get()));
  *bitmap = lumdex::gdiplus::imageOfPicture(picture.release(), true);
  return Ok;
}
