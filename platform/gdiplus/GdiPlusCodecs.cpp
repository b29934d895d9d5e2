// The five encoders and pictures saved with them.

#include "platform/gdiplus/GdiPlusFlat.h"

#include "platform/gdiplus/internal/Image.h"
#include "platform/win32/WinFileName.h"
#include "platform/win32/file/WinFileIo.h"

#include <cstring>
#include <string_view>

const GUID ImageFormatBMP = {
    0xB96B3CAB, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatJPEG = {
    0xB96B3CAE, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatGIF = {
    0xB96B3CB0, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatTIFF = {
    0xB96B3CB1, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatPNG = {
    0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

namespace {

using namespace Gdiplus;
using lumdex::gdiplus::Bitmap;
using lumdex::gdiplus::Frame;
using lumdex::gdiplus::Image;

// The encoders' class ids differ in their first field alone; the remaining fields are shared.
constexpr CLSID encoderClsid(std::uint32_t first) {
  return CLSID{first, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
}

// The texts are views without a terminator of their own in the count; GdipGetImageEncoders adds
// one to each when it copies them out.
struct Encoder {
  CLSID clsid;
  const GUID* format;
  FREE_IMAGE_FORMAT freeImageFormat;
  std::u16string_view name;
  std::u16string_view description;
  std::u16string_view extensions;
  std::u16string_view mimeType;
};

// The order here is the order callers see. Each class id must stay distinct, since
// GdipSaveImageToFile finds the encoder by it.
const Encoder kEncoders[] = {
    {encoderClsid(0x557CF400), &ImageFormatBMP, FIF_BMP, u"Lumdex BMP Encoder", u"BMP",
     u"*.BMP;*.DIB;*.RLE", u"image/bmp"},
    {encoderClsid(0x557CF401), &ImageFormatJPEG, FIF_JPEG, u"Lumdex JPEG Encoder", u"JPEG",
     u"*.JPG;*.JPEG;*.JPE;*.JFIF", u"image/jpeg"},
    {encoderClsid(0x557CF402), &ImageFormatGIF, FIF_GIF, u"Lumdex GIF Encoder", u"GIF", u"*.GIF",
     u"image/gif"},
    {encoderClsid(0x557CF405), &ImageFormatTIFF, FIF_TIFF, u"Lumdex TIFF Encoder", u"TIFF",
     u"*.TIF;*.TIFF", u"image/tiff"},
    {encoderClsid(0x557CF406), &ImageFormatPNG, FIF_PNG, u"Lumdex PNG Encoder", u"PNG", u"*.PNG",
     u"image/png"},
};
constexpr UINT kEncoderCount = sizeof kEncoders / sizeof kEncoders[0];

// Code units of the texts after the array, terminators included.
std::size_t textUnits() {
  std::size_t units = 0;
  // The 4 stands for one terminator per text. The BMP entry takes 18 + 3 + 17 + 9 + 4 = 51 units.
  // A text added to the structure must be counted here too, or the copies would run past the
  // caller's buffer.
  for (const Encoder& encoder : kEncoders)
    units += encoder.name.size() + encoder.description.size() + encoder.extensions.size() +
             encoder.mimeType.size() + 4;
  return units;
}

// Both encoder calls take the size from here, so the size reported and the size demanded agree.
UINT encodersSize() {
  return static_cast<UINT>(kEncoderCount * sizeof(ImageCodecInfo) + textUnits() * sizeof(WCHAR));
}

// The frame in a depth the format writes: JPEG in 8-bit grey or 24 bits, GIF quantised to a
// palette from 24 bits, the others in their own depth when they write it, else in 24 bits or,
// with transparency, 32. A new bitmap; null when it cannot be made.
FIBITMAP* savable(FIBITMAP* frame, bool opaque, FREE_IMAGE_FORMAT format) {
  const unsigned depth = FreeImage_GetBPP(frame);
  // Pictures of other types, such as 16 bits per channel or floating point, skip both clone
  // branches and are converted below, even if their depth looks suitable.
  const bool standard = FreeImage_GetImageType(frame) == FIT_BITMAP;
  // A palette picture keeps its depth and colours: an 8-bit picture saved as GIF is cloned, not
  // quantised again. JPEG is left out because it has no palette.
  if (standard && depth <= 8 && format != FIF_JPEG && FreeImage_FIFSupportsExportBPP(format, depth))
    return FreeImage_Clone(frame);
  // For JPEG only 8-bit grey with black at 0 passes unchanged; colour palettes and inverted grey
  // go through the 24-bit path.
  if (standard && depth == 8 && format == FIF_JPEG &&
      FreeImage_GetColorType(frame) == FIC_MINISBLACK)
    return FreeImage_Clone(frame);
  Bitmap full(lumdex::gdiplus::to32Bits(frame, opaque));
  if (!full)
    return nullptr;
  // Alpha survives only here. JPEG and GIF are kept out whatever the picture holds, and an opaque
  // picture falls through to the smaller 24-bit form.
  if (format != FIF_JPEG && format != FIF_GIF && lumdex::gdiplus::hasTransparency(full.get()) &&
      FreeImage_FIFSupportsExportBPP(format, 32))
    return full.release();
  Bitmap rgb(FreeImage_ConvertTo24Bits(full.get()));
  // A failed conversion leaves here as null, and for formats other than GIF the 24-bit bitmap is
  // the result.
  if (!rgb || format != FIF_GIF)
    return rgb.release();
  // The quantiser makes a new palette bitmap from the 24-bit one, which its owner frees on return.
  return FreeImage_ColorQuantize(rgb.get(), FIQ_WUQUANT);
}

} // namespace

// First of two calls: the caller allocates this many bytes and passes the same count and size to
// GdipGetImageEncoders.
GpStatus GdipGetImageEncodersSize(UINT* count, UINT* size) {
  if (!lumdex::gdiplus::started())
    return GdiplusNotInitialized;
  if (!count || !size)
    return InvalidParameter;
  *count = kEncoderCount;
  *size = encodersSize();
  return Ok;
}

GpStatus GdipGetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders) {
  if (!lumdex::gdiplus::started())
    return GdiplusNotInitialized;
  // The exact match is what bounds the writes below, which do no checks of their own.
  if (!encoders || count != kEncoderCount || size != encodersSize())
    return InvalidParameter;
  auto* text = reinterpret_cast<WCHAR*>(encoders + kEncoderCount);
  // Copies one text, ends it with a zero and moves the shared position on, so successive calls
  // pack the texts without gaps. The result points into the caller's buffer and is valid as long
  // as that buffer.
  auto put = [&text](std::u16string_view value) {
    const WCHAR* start = text;
    std::memcpy(text, value.data(), value.size() * sizeof(WCHAR));
    text += value.size();
    *text++ = 0;
    return start;
  };
  for (UINT i = 0; i < kEncoderCount; ++i) {
    const Encoder& encoder = kEncoders[i];
    ImageCodecInfo& info = encoders[i];
    // Clears the caller's memory first, so the fields not set below, such as the DLL name and the
    // signature data, read as null or 0.
    info = ImageCodecInfo{};
    info.Clsid = encoder.clsid;
    info.FormatID = *encoder.format;
    info.CodecName = put(encoder.name);
    info.FormatDescription = put(encoder.description);
    info.FilenameExtension = put(encoder.extensions);
    info.MimeType = put(encoder.mimeType);
    info.Flags = ImageCodecFlagsEncoder | ImageCodecFlagsSupportBitmap | ImageCodecFlagsBuiltin;
    info.Version = 1;
  }
  return Ok;
}

GpStatus GdipSaveImageToFile(GpImage* image, const WCHAR* fileName, const CLSID* encoder,
                             const EncoderParameters* parameters) {
  if (!lumdex::gdiplus::started())
    return GdiplusNotInitialized;
  if (!image || !fileName || !encoder)
    return InvalidParameter;
  // A parameter block with a count of 0 asks for nothing and is treated like null.
  if (parameters && parameters->Count != 0)
    return NotImplemented;
  const Encoder* chosen = nullptr;
  for (const Encoder& candidate : kEncoders)
    if (candidate.clsid == *encoder)
      chosen = &candidate;
  if (!chosen)
    return UnknownImageFormat;
  Image& picture = lumdex::gdiplus::imageOf(image);
  Bitmap written;
  {
    // The frame is needed only until savable has made a bitmap of its own; the block ends its life
    // before the encoding starts.
    const Frame frame(picture);
    if (!frame)
      return UnknownImageFormat;
    written.reset(savable(frame.get(), picture.opaque, chosen->freeImageFormat));
  }
  if (!written)
    return OutOfMemory;
  // The picture is encoded in memory first, so a failing encoder never touches the file on disk.
  FIMEMORY* memory = FreeImage_OpenMemory(nullptr, 0);
  if (!memory)
    return OutOfMemory;
  // This status stands when encoding fails or the encoded bytes cannot be had.
  GpStatus status = GenericError;
  BYTE* bytes = nullptr;
  DWORD size = 0;
  if (FreeImage_SaveToMemory(chosen->freeImageFormat, written.get(), memory, 0) &&
      FreeImage_AcquireMemory(memory, &bytes, &size)) {
    // The bytes lie in the memory stream's own buffer, so the file has to be written before the
    // stream is closed.
    const DWORD error = lumdex::replaceFile(
        lumdex::systemPath(fileName), std::string_view(reinterpret_cast<const char*>(bytes), size),
        0666, false);
    if (error == ERROR_SUCCESS) {
      status = Ok;
    } else {
      SetLastError(error);
      status = Win32Error;
    }
  }
  FreeImage_CloseMemory(memory);
  return status;
}
