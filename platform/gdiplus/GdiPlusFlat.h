#pragma once
// The GDI+ flat API for images, over FreeImage: pictures loaded from files and memory streams
// (BMP, ICO, JPEG, PNG, and TIFF and GIF with their frames), their facts, drawing into GDI device
// contexts, thumbnails, HBITMAPs both ways and the five encoders. Every call but GdiplusStartup
// answers GdiplusNotInitialized while GDI+ is not started. Images and graphics serve one thread
// (the user-interface thread).

#include "platform/fonts/WinGdiTypes.h"
#include "platform/win32/WinTypes.h"
#include "platform/win32/com/WinCom.h"

namespace Gdiplus {

enum Status {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
  PropertyNotSupported = 20,
};

enum Unit {
  UnitWorld = 0,
  UnitDisplay = 1,
  UnitPixel = 2,
  UnitPoint = 3,
  UnitInch = 4,
  UnitDocument = 5,
  UnitMillimeter = 6,
};

// Only the interpolation changes what is drawn: nearest neighbour; bilinear for the default, the
// low-quality and the bilinear modes; Catmull-Rom for the others.
enum InterpolationMode {
  InterpolationModeInvalid = -1,
  InterpolationModeDefault = 0,
  InterpolationModeLowQuality = 1,
  InterpolationModeHighQuality = 2,
  InterpolationModeBilinear = 3,
  InterpolationModeBicubic = 4,
  InterpolationModeNearestNeighbor = 5,
  InterpolationModeHighQualityBilinear = 6,
  InterpolationModeHighQualityBicubic = 7,
};

enum PixelOffsetMode {
  PixelOffsetModeInvalid = -1,
  PixelOffsetModeDefault = 0,
  PixelOffsetModeHighSpeed = 1,
  PixelOffsetModeHighQuality = 2,
  PixelOffsetModeNone = 3,
  PixelOffsetModeHalf = 4,
};

enum CompositingQuality {
  CompositingQualityInvalid = -1,
  CompositingQualityDefault = 0,
  CompositingQualityHighSpeed = 1,
  CompositingQualityHighQuality = 2,
  CompositingQualityGammaCorrected = 3,
  CompositingQualityAssumeLinear = 4,
};

enum SmoothingMode {
  SmoothingModeInvalid = -1,
  SmoothingModeDefault = 0,
  SmoothingModeHighSpeed = 1,
  SmoothingModeHighQuality = 2,
  SmoothingModeNone = 3,
  SmoothingModeAntiAlias = 4,
};

struct RectF {
  float X;
  float Y;
  float Width;
  float Height;
};

using DebugEventProc = void (*)(int level, char* message);
using NotificationHookProc = Status (*)(ULONG_PTR* token);
using NotificationUnhookProc = void (*)(ULONG_PTR token);

// Version 1 (or 2), no debug callback, nothing suppressed by default.
struct GdiplusStartupInput {
  UINT GdiplusVersion = 1;
  DebugEventProc DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};

struct GdiplusStartupOutput {
  NotificationHookProc NotificationHook;
  NotificationUnhookProc NotificationUnhook;
};

inline constexpr DWORD ImageCodecFlagsEncoder = 0x00000001;
inline constexpr DWORD ImageCodecFlagsSupportBitmap = 0x00000004;
inline constexpr DWORD ImageCodecFlagsBuiltin = 0x00010000;

// An encoder's description; its texts lie in the same buffer, after the array.
struct ImageCodecInfo {
  CLSID Clsid;
  GUID FormatID;
  const WCHAR* CodecName;
  const WCHAR* DllName;
  const WCHAR* FormatDescription;
  const WCHAR* FilenameExtension;
  const WCHAR* MimeType;
  DWORD Flags;
  DWORD Version;
  DWORD SigCount;
  DWORD SigSize;
  const BYTE* SigPattern;
  const BYTE* SigMask;
};

struct EncoderParameter {
  GUID Guid;
  UINT NumberOfValues;
  UINT Type;
  void* Value;
};

struct EncoderParameters {
  UINT Count;
  EncoderParameter Parameter[1];
};

using GetThumbnailImageAbort = BOOL (*)(void* callbackData);

} // namespace Gdiplus

// Images: every image is a bitmap here. Reached only through the calls below.
class GpImage {
public:
  GpImage(const GpImage&) = delete;
  GpImage& operator=(const GpImage&) = delete;

protected:
  GpImage() = default;
  ~GpImage() = default;
};

class GpBitmap : public GpImage {
protected:
  GpBitmap() = default;
  ~GpBitmap() = default;
};

class GpGraphics;

using GpStatus = Gdiplus::Status;
using GpUnit = Gdiplus::Unit;
using GpRectF = Gdiplus::RectF;
using ARGB = DWORD;

// Frame dimensions: the pages of a TIFF file (and of every single-frame picture), the frames of
// a GIF file.
extern const GUID FrameDimensionPage;
extern const GUID FrameDimensionTime;
// Picture formats, as the encoders name them.
extern const GUID ImageFormatBMP;
extern const GUID ImageFormatJPEG;
extern const GUID ImageFormatGIF;
extern const GUID ImageFormatTIFF;
extern const GUID ImageFormatPNG;

// Starts GDI+ (version 1 or 2, else UnsupportedGdiplusVersion): a new pointer-sized token, whose
// GdiplusShutdown ends this start. With a suppressed background thread the output must be given
// and gets hooks that do nothing.
GpStatus GdiplusStartup(ULONG_PTR* token, const Gdiplus::GdiplusStartupInput* input,
                        Gdiplus::GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);

// Loading. A file's UTF-16 name is opened as the file calls open names; FileNotFound when it does
// not exist, Win32Error (last error set) when it cannot be read, UnknownImageFormat for bytes of
// no format read here or a picture that cannot be decoded. A stream is read from its position to
// its end and not kept.
GpStatus GdipLoadImageFromFile(const WCHAR* fileName, GpImage** image);
GpStatus GdipCreateBitmapFromFile(const WCHAR* fileName, GpBitmap** bitmap);
GpStatus GdipLoadImageFromStream(IStream* stream, GpImage** image);
GpStatus GdipDisposeImage(GpImage* image);

// Facts of the active frame.
GpStatus GdipGetImageWidth(GpImage* image, UINT* width);
GpStatus GdipGetImageHeight(GpImage* image, UINT* height);
// (0, 0, width, height) in UnitPixel.
GpStatus GdipGetImageBounds(GpImage* image, GpRectF* bounds, GpUnit* unit);

// Frames: one dimension, Time for GIF files, Page otherwise; single-frame pictures have 1 frame.
GpStatus GdipImageGetFrameDimensionsCount(GpImage* image, UINT* count);
GpStatus GdipImageGetFrameDimensionsList(GpImage* image, GUID* dimensions, UINT count);
GpStatus GdipImageGetFrameCount(GpImage* image, const GUID* dimension, UINT* count);
// InvalidParameter for another dimension or an index beyond the count; a frame that cannot be
// decoded answers UnknownImageFormat and keeps the active one.
GpStatus GdipImageSelectActiveFrame(GpImage* image, const GUID* dimension, UINT index);

// Graphics over a device context (platform/gdi/WinGdi.h), which must outlive it.
GpStatus GdipCreateFromHDC(HDC hdc, GpGraphics** graphics);
GpStatus GdipDeleteGraphics(GpGraphics* graphics);
GpStatus GdipSetInterpolationMode(GpGraphics* graphics, Gdiplus::InterpolationMode mode);
GpStatus GdipGetInterpolationMode(GpGraphics* graphics, Gdiplus::InterpolationMode* mode);
GpStatus GdipSetPixelOffsetMode(GpGraphics* graphics, Gdiplus::PixelOffsetMode mode);
GpStatus GdipGetPixelOffsetMode(GpGraphics* graphics, Gdiplus::PixelOffsetMode* mode);
GpStatus GdipSetCompositingQuality(GpGraphics* graphics, Gdiplus::CompositingQuality quality);
GpStatus GdipGetCompositingQuality(GpGraphics* graphics, Gdiplus::CompositingQuality* quality);
GpStatus GdipSetSmoothingMode(GpGraphics* graphics, Gdiplus::SmoothingMode mode);
GpStatus GdipGetSmoothingMode(GpGraphics* graphics, Gdiplus::SmoothingMode* mode);

// Draws the active frame into the rectangle (negative sizes mirror), resampled by the
// interpolation mode: only the part inside the device context's clip box is computed, so the
// memory needed follows the clip box whatever the size drawn. Pictures with transparency are
// blended over what is there.
GpStatus GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width,
                            INT height);

// A new bitmap of exactly width x height (0 x 0: 120 x 120), the active frame stretched
// bilinearly. The abort callback is not called.
GpStatus GdipGetImageThumbnail(GpImage* image, UINT width, UINT height, GpImage** thumbnail,
                               Gdiplus::GetThumbnailImageAbort callback, void* callbackData);
// A 32-bit bottom-up DIB section of the active frame over the background colour (0xAARRGGBB),
// its colours premultiplied by its alpha; the caller deletes it.
GpStatus GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* hbitmap, ARGB background);
// A bitmap holding a copy of the bitmap's pixels, which it never reads again: 1, 4 and 8 bits with
// their colour table, 24 and 32 bits (the fourth byte taken for no alpha), other depths as 24
// bits. The palette is not read.
GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP hbitmap, HPALETTE palette, GpBitmap** bitmap);

// Encoders: BMP, JPEG, GIF, TIFF and PNG in that order. The size is that of the array and the
// texts after it; GdipGetImageEncoders wants exactly the count and the size.
GpStatus GdipGetImageEncodersSize(UINT* count, UINT* size);
GpStatus GdipGetImageEncoders(UINT count, UINT size, Gdiplus::ImageCodecInfo* encoders);
// Writes the active frame with the encoder (UnknownImageFormat for another CLSID): JPEG without
// alpha, GIF quantised to 256 colours. The file is written under a temporary name and renamed, so
// an old file stays whole on failure (Win32Error, last error set). Encoder parameters are not
// taken (NotImplemented).
GpStatus GdipSaveImageToFile(GpImage* image, const WCHAR* fileName, const CLSID* encoder,
                             const Gdiplus::EncoderParameters* parameters);
