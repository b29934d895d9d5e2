/*
 * Loads, saves, converts and identifies raster images, mostly through FreeImage working on engine
 * streams. The io callbacks wrap a stream in an ExRasterIoHandle, and imageOf and bitmapOf copy
 * between FreeImage bitmaps and raster images. Loading looks at the first bytes: bitmaps go to
 * exRasterReadBmp, Photoshop files to readPsd, and the rest is identified by FreeImage and has to
 * pass decodable before it is decoded. These checks move the stream, so the picture's start is
 * remembered and sought again before decoding. initApp has to run before the FreeImage calls.
 */
#include "modules/rasterservices/ExRasterModule.h"

#include "modules/rasterservices/ExBmpCodec.h"

#include "graphics/vectorise/raster/PsdImage.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFlatMemStream.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/system/RxModule.h"
#include "runtime/text/OdCodePage.h"

#include <FreeImage.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

const OdChar* const ExRasterModule::kModuleName = u"RxRasterServices";

namespace {

// Packs four characters with the first in the lowest byte, so "BMP " becomes 0x20504D42. The array
// size of 5 makes a text of another length fail to compile.
constexpr OdUInt32 code(const char (&text)[5]) {
  return OdUInt32(OdUInt8(text[0])) | OdUInt32(OdUInt8(text[1])) << 8 |
         OdUInt32(OdUInt8(text[2])) << 16 | OdUInt32(OdUInt8(text[3])) << 24;
}

// By FreeImage format number.
constexpr OdUInt32 kFormatCodes[] = {
    code("BMP "), code("ICO "), code("JPEG"), code("JNG "), code("KOAL"), code("LBM "),
    code("MNG "), code("PBM "), code("PBMR"), code("PCD "), code("PCX "), code("PGM "),
    code("PGMR"), code("PNG "), code("PPM "), code("PPMR"), code("RAS "), code("TGA "),
    code("TIFF"), code("WBMP"), code("PSD "), code("CUT "), code("XBM "), code("XPM "),
    code("DDS "), code("GIF "), code("HDR "), code("FXG3"), code("SGI "), code("EXR "),
    code("J2K "), code("JP2 "), code("PFM "), code("PICT"), code("RAW ")};

// Options are pairs of key and value ended by a key of 0, and a null list holds none. The first
// match wins. The value is left untouched when the key is missing, so callers set their default
// beforehand.
bool hasOption(const OdUInt32* options, OdUInt32 key, OdUInt32* value = nullptr) {
  for (; options && options[0] != 0; options += 2) {
    if (options[0] == key) {
      if (value)
        *value = options[1];
      return true;
    }
  }
  return false;
}

// Maps the options to FreeImage's save flags. A TIFF without a compression option, or with one not
// listed, is stored uncompressed; formats other than TIFF and JPEG get 0.
int saveFlags(OdUInt32 type, const OdUInt32* options) {
  OdUInt32 value = 0;
  if (type == ExRasterModule::kTIFF) {
    if (!hasOption(options, ExRasterModule::kTiffCompression, &value))
      return TIFF_NONE;
    switch (value) {
    case ExRasterModule::kZip:
      return TIFF_DEFLATE;
    case ExRasterModule::kLzw:
      return TIFF_LZW;
    case ExRasterModule::kJPEG:
      return TIFF_JPEG;
    default:
      return TIFF_NONE;
    }
  }
  // The bounds are exclusive: quality 79 gives GOOD and 80 gives SUPERB. Without the option a JPEG
  // falls through to 0, FreeImage's default.
  if (type == ExRasterModule::kJPEG && hasOption(options, ExRasterModule::kJpegQuality, &value)) {
    if (value < 20)
      return JPEG_QUALITYBAD | JPEG_SUBSAMPLING_420;
    if (value < 40)
      return JPEG_QUALITYAVERAGE | JPEG_SUBSAMPLING_420;
    if (value < 60)
      return JPEG_QUALITYNORMAL | JPEG_SUBSAMPLING_420;
    if (value < 80)
      return JPEG_QUALITYGOOD | JPEG_SUBSAMPLING_420;
    return JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_420;
  }
  return 0;
}

// The FreeImage I/O over an engine stream.
struct ExRasterIoHandle {
  // FreeImage receives io and the address of the whole structure, which comes back to the
  // callbacks as their handle. The stream is borrowed and has to outlive the call.
  FreeImageIO io;
  OdStreamBuf* stream;
  bool writing;
};

ExRasterIoHandle* handleOf(fi_handle handle) {
  return static_cast<ExRasterIoHandle*>(handle);
}

// Delivers whole items, as fread does: with items of 4 bytes, 10 wanted and 30 bytes left, 28
// bytes are read and 7 is returned. Errors become a count of 0, because an exception must not
// travel through FreeImage's code.
unsigned DLL_CALLCONV ioRead(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  if (size == 0)
    return 0;
  OdStreamBuf* stream = handleOf(handle)->stream;
  try {
    const OdUInt64 position = stream->tell();
    const OdUInt64 length = stream->length();
    const OdUInt64 left = length > position ? length - position : 0;
    const OdUInt64 wanted = std::min<OdUInt64>(OdUInt64(size) * count, left);
    const OdUInt64 whole = wanted - wanted % size;
    if (whole > 0)
      stream->getBytes(buffer, OdUInt32(whole));
    return unsigned(whole / size);
  } catch (const OdError&) {
    return 0;
  }
}

unsigned DLL_CALLCONV ioWrite(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  if (size == 0)
    return 0;
  OdStreamBuf* stream = handleOf(handle)->stream;
  try {
    // The count comes from how far the stream moved, not from what was asked.
    const OdUInt64 before = stream->tell();
    stream->putBytes(buffer, size * count);
    return unsigned((stream->tell() - before) / size);
  } catch (const OdError&) {
    return 0;
  }
}

// 0 on success, as fseek: FreeImage's format checks test the answer against 0.
int DLL_CALLCONV ioSeek(fi_handle handle, long offset, int origin) {
  ExRasterIoHandle* io = handleOf(handle);
  OdStreamBuf* stream = io->stream;
  try {
    // A writer may seek past the end, and the gap is then filled with zeros: at length 100, a seek
    // to 120 appends 20 bytes. A seek relative to the end counts as target 0 and appends nothing.
    if (io->writing) {
      const OdUInt64 position = stream->tell();
      const OdInt64 target = origin == SEEK_SET   ? offset
                             : origin == SEEK_CUR ? OdInt64(position) + offset
                                                  : 0;
      const OdUInt64 length = stream->length();
      if (target > 0 && OdUInt64(target) > length) {
        stream->seek(0, 2);
        const std::string zeros(std::size_t(OdUInt64(target) - length), '\0');
        stream->putBytes(zeros.data(), OdUInt32(zeros.size()));
        // Back to the old position, since the final seek applies the offset again and a relative
        // one has to start from there.
        stream->seek(OdInt64(position), 0);
      }
    }
    stream->seek(offset, origin);
    return 0;
  } catch (const OdError&) {
    return 1;
  }
}

long DLL_CALLCONV ioTell(fi_handle handle) {
  try {
    return long(handleOf(handle)->stream->tell());
  } catch (const OdError&) {
    return -1;
  }
}

// The callbacks stand in the order FreeImageIO declares: read, write, seek, tell. The writing flag
// turns on the zero filling in ioSeek.
ExRasterIoHandle makeHandle(OdStreamBuf* stream, bool writing) {
  return ExRasterIoHandle{{&ioRead, &ioWrite, &ioSeek, &ioTell}, stream, writing};
}

// Lets Bitmap own a FreeImage bitmap, so early returns release it.
struct BitmapDeleter {
  void operator()(FIBITMAP* bitmap) const {
    if (bitmap)
      FreeImage_Unload(bitmap);
  }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// The orientation tag (274) of the first directory of TIFF data at `start`; 1 when there is
// none. The directory is read from the stream: FreeImage keeps no such tag of a TIFF's main
// directory here.
OdUInt16 tiffOrientation(OdStreamBuf* stream, OdUInt64 start) {
  const OdUInt64 length = stream->length();
  OdUInt16 result = 1;
  try {
    OdUInt8 header[8] = {};
    if (length < start + 8)
      return result;
    stream->seek(OdInt64(start), 0);
    stream->getBytes(header, 8);
    // The first letter gives the byte order, 'I' for low byte first, and the two helpers below
    // follow it.
    const bool little = header[0] == 'I';
    const auto u16 = [little](const OdUInt8* b) {
      return OdUInt16(little ? b[0] | b[1] << 8 : b[1] | b[0] << 8);
    };
    const auto u32 = [little](const OdUInt8* b) {
      return little ? OdUInt32(b[0]) | OdUInt32(b[1]) << 8 | OdUInt32(b[2]) << 16 |
                          OdUInt32(b[3]) << 24
                    : OdUInt32(b[3]) | OdUInt32(b[2]) << 8 | OdUInt32(b[1]) << 16 |
                          OdUInt32(b[0]) << 24;
    };
    // Offsets inside TIFF data count from its own start, which need not be the start of the
    // stream.
    const OdUInt64 directory = start + u32(header + 4);
    if (directory + 2 > length)
      return result;
    OdUInt8 countBytes[2];
    stream->seek(OdInt64(directory), 0);
    stream->getBytes(countBytes, 2);
    // Entries that the data cannot hold are not read.
    const OdUInt64 count = std::min<OdUInt64>(u16(countBytes), (length - directory - 2) / 12);
    // An entry is 12 bytes: tag, type, count, value. Type 3 is a 16-bit number, which stands in
    // the first two bytes of the value field in either byte order. If the tag is repeated, the
    // last value wins.
    for (OdUInt64 i = 0; i < count; ++i) {
      OdUInt8 entry[12];
      stream->getBytes(entry, 12);
      if (u16(entry) == 274 && u16(entry + 2) == 3)
        result = u16(entry + 8);
    }
  } catch (const OdError&) {
  }
  stream->seek(OdInt64(start), 0);
  return result;
}

// The orientation applied (FreeImage turns counter-clockwise); a bitmap FreeImage cannot turn
// (4 and 16 bits) stays as it is.
Bitmap oriented(Bitmap bitmap, OdUInt16 value) {
  // Gives back the unturned bitmap when FreeImage returns none. It may move the bitmap out, so a
  // case calls it once and goes on with the result.
  const auto turned = [&](double angle) {
    Bitmap result(FreeImage_Rotate(bitmap.get(), angle));
    return result ? std::move(result) : std::move(bitmap);
  };
  // Value 6 asks for a quarter turn clockwise, hence -90. Values 5 and 7 are mirrored across a
  // diagonal and take a quarter turn plus a flip: for 5, the pixel at row r, column c ends at row
  // c, column r. Value 1 and values outside the list change nothing.
  switch (value) {
  case 2:
    FreeImage_FlipHorizontal(bitmap.get());
    return bitmap;
  case 3:
    return turned(180.0);
  case 4:
    FreeImage_FlipVertical(bitmap.get());
    return bitmap;
  case 5: {
    Bitmap result = turned(90.0);
    FreeImage_FlipVertical(result.get());
    return result;
  }
  case 6:
    return turned(-90.0);
  case 7: {
    Bitmap result = turned(-90.0);
    FreeImage_FlipVertical(result.get());
    return result;
  }
  case 8:
    return turned(90.0);
  default:
    return bitmap;
  }
}

OdGiRasterImagePtr imageOf(FIBITMAP* bitmap) {
  // Copies pixels and palette, so the caller keeps the bitmap and may free it afterwards. Rows
  // stay in FreeImage's order, bottom line first.
  const BITMAPINFOHEADER* header = FreeImage_GetInfoHeader(bitmap);
  OdSmartPtr<OdExGiRasterImage> image = OdRxObjectImpl<OdExGiRasterImage>::createObject();
  image->m_units = 3;
  image->m_xResolution = header->biXPelsPerMeter;
  image->m_yResolution = header->biYPelsPerMeter;
  image->m_width = FreeImage_GetWidth(bitmap);
  image->m_height = FreeImage_GetHeight(bitmap);
  image->m_depth = OdUInt16(FreeImage_GetBPP(bitmap));
  if (const RGBQUAD* palette = FreeImage_GetPalette(bitmap)) {
    const OdUInt32 bytes = FreeImage_GetColorsUsed(bitmap) * 4;
    image->m_palette.resize(bytes);
    std::memcpy(image->m_palette.asArrayPtr(), palette, bytes);
  }
  const OdUInt32 pitch = FreeImage_GetPitch(bitmap);
  // Width and depth are set above because the line size is asked of the image itself. FreeImage's
  // pitch need not equal it, so the shorter of the two is copied.
  const OdUInt32 lineSize = image->scanLineSize();
  image->m_pixels.resize(lineSize * image->m_height);
  for (OdUInt32 row = 0; row < image->m_height; ++row)
    std::memcpy(image->m_pixels.asArrayPtr() + std::size_t(row) * lineSize,
                FreeImage_GetScanLine(bitmap, int(row)), std::min(pitch, lineSize));
  return image;
}

// The bitmap as the format's writer takes it: a GIF holds 8 bits at most (colour pictures are
// quantised, not turned grey), and FreeImage's PNG writer reads a 16-bit (5-5-5 or 5-6-5) bitmap
// as if it had 24 bits a pixel, past its rows, so that one goes as 24 bits. Null when the
// conversion fails.
Bitmap forWriter(Bitmap bitmap, int format) {
  const unsigned depth = FreeImage_GetBPP(bitmap.get());
  if (format == FIF_GIF && depth > 8) {
    // A 24-bit picture goes to the quantiser directly, others by way of a temporary 24-bit copy.
    // If that copy fails, the original is tried instead.
    Bitmap colour(depth == 24 ? nullptr : FreeImage_ConvertTo24Bits(bitmap.get()));
    return Bitmap(FreeImage_ColorQuantize(colour ? colour.get() : bitmap.get(), FIQ_WUQUANT));
  }
  // The type test lets true 16-bit grey pictures through unchanged: they have the same depth but
  // are not of type FIT_BITMAP.
  if (format == FIF_PNG && depth == 16 && FreeImage_GetImageType(bitmap.get()) == FIT_BITMAP)
    return Bitmap(FreeImage_ConvertTo24Bits(bitmap.get()));
  return bitmap;
}

// A FreeImage bitmap of the image as the format's writer takes it; null when FreeImage cannot
// hold it.
Bitmap bitmapOf(const OdGiRasterImage* image, int format) {
  const OdUInt32 width = image->pixelWidth();
  const OdUInt32 height = image->pixelHeight();
  const OdUInt32 depth = image->colorDepth();
  Bitmap bitmap(FreeImage_Allocate(int(width), int(height), int(depth)));
  if (!bitmap)
    return bitmap;
  const OdUInt32 lineSize = image->scanLineSize();
  const OdUInt32 pitch = FreeImage_GetPitch(bitmap.get());
  std::string line(lineSize, '\0');
  // Rows are fetched through the public interface, so the source need not be the module's own
  // class. Both sides count rows from the bottom, and no turning is needed.
  for (OdUInt32 row = 0; row < height; ++row) {
    image->scanLines(reinterpret_cast<OdUInt8*>(line.data()), row, 1);
    std::memcpy(FreeImage_GetScanLine(bitmap.get(), int(row)), line.data(),
                std::min(pitch, lineSize));
  }
  if (RGBQUAD* palette = FreeImage_GetPalette(bitmap.get())) {
    const OdUInt32 own = image->paletteDataSize();
    if (own > 0) {
      std::string bytes(own, '\0');
      image->paletteData(reinterpret_cast<OdUInt8*>(bytes.data()));
      std::memcpy(palette, bytes.data(),
                  std::min<std::size_t>(own, FreeImage_GetColorsUsed(bitmap.get()) * 4));
    } else {
      // An indexed image without a palette gets an even grey ramp: for 16 colours the step is 255
      // / 15 = 17. The lower bound of 1 avoids dividing by 0 when there is a single colour.
      for (unsigned i = 0; i < FreeImage_GetColorsUsed(bitmap.get()); ++i)
        palette[i] =
            RGBQUAD{BYTE(i * 255 / std::max(1u, FreeImage_GetColorsUsed(bitmap.get()) - 1)),
                    BYTE(i * 255 / std::max(1u, FreeImage_GetColorsUsed(bitmap.get()) - 1)),
                    BYTE(i * 255 / std::max(1u, FreeImage_GetColorsUsed(bitmap.get()) - 1)), 0};
    }
  }
  return forWriter(std::move(bitmap), format);
}

std::string narrow(const OdString& text) {
  // The UTF-8 form serves FreeImage's look-up by extension; the files themselves are opened by
  // their wide names.
  OdAnsiCharArray utf8;
  odrxWideToUtf8(text.wideChars(), text.length(), utf8);
  return std::string(utf8.asArrayPtr(), utf8.length());
}

OdString wide(const std::string& text) {
  OdWideCharArray units;
  odrxUtf8ToWide(text.data(), OdInt32(text.size()), units);
  return OdString(units.asArrayPtr(), int(units.length()));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The image

OdRxObjectPtr OdExGiRasterImage::cloneObject() const {
  // Copies field by field: a field added to the class has to be added here too, or clones lose it.
  OdSmartPtr<OdExGiRasterImage> copy = OdRxObjectImpl<OdExGiRasterImage>::createObject();
  copy->m_width = m_width;
  copy->m_height = m_height;
  copy->m_depth = m_depth;
  copy->m_xResolution = m_xResolution;
  copy->m_yResolution = m_yResolution;
  copy->m_units = m_units;
  copy->m_pixels = m_pixels;
  copy->m_palette = m_palette;
  return copy;
}

// The numbers are pairs of bit offset and width for red, green, blue and alpha, then the bits per
// pixel. With a palette the 32-bit layout describes its 4-byte entries, whatever the pixel depth.
// Lower depths without a palette get the default format.
OdGiPixelFormat OdExGiRasterImage::pixelFormat() const {
  if (!m_palette.isEmpty() || m_depth == 32)
    return OdGiPixelFormat{16, 8, 8, 8, 0, 8, 24, 8, 32};
  if (m_depth == 24)
    return OdGiPixelFormat{16, 8, 8, 8, 0, 8, 0, 0, 24};
  if (m_depth == 16)
    return OdGiPixelFormat{10, 5, 5, 5, 0, 5, 0, 0, 16};
  return OdGiPixelFormat();
}

OdInt32 OdExGiRasterImage::defaultResolution(double& xPerUnit, double& yPerUnit) const {
  xPerUnit = m_xResolution;
  yPerUnit = m_yResolution;
  return m_units;
}

// Entries are stored blue first, while the result has red in its lowest byte: 0x10, 0x20, 0x30, 0
// becomes 0x00102030. The bound is computed in 64 bits, as index 0x3FFFFFFF would wrap to 0 in 32.
OdUInt32 OdExGiRasterImage::color(OdUInt32 index) const {
  if (OdUInt64(index) * 4 + 4 > m_palette.length())
    throw OdError_InvalidIndex();
  const OdUInt8* entry = m_palette.asArrayPtr() + std::size_t(index) * 4;
  return OdUInt32(entry[2]) | OdUInt32(entry[1]) << 8 | OdUInt32(entry[0]) << 16 |
         OdUInt32(entry[3]) << 24;
}

void OdExGiRasterImage::paletteData(OdUInt8* buffer) const {
  if (!m_palette.isEmpty())
    std::memcpy(buffer, m_palette.asArrayPtr(), m_palette.length());
}

// The buffer has to hold count rows. The sum is taken in 64 bits so that a large first row cannot
// wrap past the check. A count of 0 copies nothing and is accepted even when first equals the
// height.
void OdExGiRasterImage::scanLines(OdUInt8* buffer, OdUInt32 first, OdUInt32 count) const {
  const OdUInt64 lineSize = scanLineSize();
  if (OdUInt64(first) + count > m_height)
    throw OdError(eInvalidInput);
  if (count > 0)
    std::memcpy(buffer, m_pixels.asArrayPtr() + first * lineSize, std::size_t(count * lineSize));
}

// Null tells a caller such as exRasterWriteBmp to fetch the rows through scanLines instead.
const OdUInt8* OdExGiRasterImage::scanLinesData() const {
  return m_pixels.isEmpty() ? nullptr : m_pixels.asArrayPtr();
}

// ---------------------------------------------------------------------------------------------
// The module

OdRxModule* ExRasterModule::createModule(const OdString& moduleName) {
  return OdRxStaticModule<ExRasterModule>::createModule(moduleName);
}

// Paired with uninitApp. FALSE lets FreeImage load external plugins besides its built-in ones.
void ExRasterModule::initApp() {
  FreeImage_Initialise(FALSE);
}

void ExRasterModule::uninitApp() {
  FreeImage_DeInitialise();
}

// Numbers outside the table, among them FIF_UNKNOWN (-1), give kUnknown, so the result of a failed
// identification can be passed straight in.
OdUInt32 ExRasterModule::formatToType(int format) {
  return format >= 0 && format < int(std::size(kFormatCodes)) ? kFormatCodes[format] : kUnknown;
}

// Narrower than formatToType: six types have a way back. For others the result is -1, and saving,
// converting and mapTypeToExtension refuse them.
int ExRasterModule::typeToFormat(OdUInt32 type) {
  switch (type) {
  case kBMP:
    return FIF_BMP;
  case kJPEG:
    return FIF_JPEG;
  case kPNG:
    return FIF_PNG;
  case kTGA:
    return FIF_TARGA;
  case kTIFF:
    return FIF_TIFF;
  case kGIF:
    return FIF_GIF;
  default:
    return -1;
  }
}

OdGiRasterImagePtr ExRasterModule::loadRasterImage(const OdString& fileName,
                                                   const OdUInt32* options) {
  // Turns stream errors into a null image; the stream overload called here lets them through.
  try {
    OdRxSystemServices* system = odrxSystemServices();
    if (!system)
      return OdGiRasterImagePtr();
    const OdStreamBufPtr stream =
        system->createFile(fileName, OdFile::kRead, OdFile::kDenyNo, OdFile::kOpenExisting);
    return loadRasterImage(stream.get(), options);
  } catch (const OdError&) {
    return OdGiRasterImagePtr();
  }
}

namespace {

OdUInt32 bigEndian32(const OdUInt8* bytes) {
  return OdUInt32(bytes[0]) << 24 | OdUInt32(bytes[1]) << 16 | OdUInt32(bytes[2]) << 8 | bytes[3];
}

// Whether every chunk of the PNG from `start`, up to its end chunk, lies within the stream: a
// chunk whose length runs past the stream's end is damage that the decoder would first allocate.
bool pngChunksFit(OdStreamBuf* stream, OdUInt64 start) {
  constexpr OdUInt64 kSignatureSize = 8;
  constexpr OdUInt64 kChunkFrame = 12; // length, type and CRC
  const OdUInt64 length = stream->length();
  // Walks from chunk to chunk by their length fields, starting after the signature. The position
  // grows by at least 12 bytes a step, so the walk ends even on chunks of size 0.
  OdUInt64 at = start + kSignatureSize;
  while (at + kChunkFrame <= length) {
    OdUInt8 head[8];
    stream->seek(OdInt64(at), 0);
    stream->getBytes(head, 8);
    const OdUInt64 size = bigEndian32(head);
    // The loop condition keeps the subtraction from going below zero. In a stream of 100 bytes
    // with a chunk at 8, 80 bytes may follow its frame, so a chunk claiming 200 is refused.
    if (size > 0x7FFFFFFF || size > length - at - kChunkFrame)
      return false;
    if (std::memcmp(head + 4, "IEND", 4) == 0)
      return true;
    at += kChunkFrame + size;
  }
  // A file cut short: what is there the decoder reads and refuses by itself.
  return true;
}

// Whether a Targa picture from `start` holds together: its identification and colour map lie
// within the stream, and no run-length packet reaches past the picture's last pixel (FreeImage
// writes such a packet past its buffer). A picture whose data ends before its last pixel is cut
// to the whole rows the data holds, into `cut` (header, identification, colour map and data; a
// packet across the last kept row shortened): FreeImage would make the whole picture the header
// declares for what may be a few bytes. One that holds no whole row is refused. `cut` stays empty
// for a whole picture.
bool tgaHeld(OdStreamBuf* stream, OdUInt64 start, std::vector<OdUInt8>& cut) {
  constexpr OdUInt64 kHeaderSize = 18;
  const OdUInt64 length = stream->length();
  if (length < start + kHeaderSize)
    return false;
  OdUInt8 header[kHeaderSize];
  stream->seek(OdInt64(start), 0);
  stream->getBytes(header, OdUInt32(kHeaderSize));
  const auto u16 = [&](int at) { return OdUInt64(header[at] | header[at + 1] << 8); };
  // Map entries are rounded up to whole bytes: 256 entries of 15 bits take 256 * 2 = 512. The map
  // counts towards the data position when header[1] says there is one.
  const OdUInt64 mapBytes = u16(5) * ((OdUInt64(header[7]) + 7) / 8);
  const OdUInt64 data = start + kHeaderSize + header[0] + (header[1] != 0 ? mapBytes : 0);
  if (data > length)
    return false;
  // Types 9 to 11 are the run-length forms of 1 to 3. Other types are not judged here and go on to
  // the decoder.
  const OdUInt8 type = header[2];
  const bool runLength = type == 9 || type == 10 || type == 11;
  if (!runLength && type != 1 && type != 2 && type != 3)
    return true;
  const OdUInt64 pixelBytes = (OdUInt64(header[16]) + 7) / 8;
  const OdUInt64 width = u16(12);
  const OdUInt64 pixels = width * u16(14);
  if (pixelBytes == 0)
    return false;
  if (pixels == 0)
    return true;
  const auto packetAt = [&](OdUInt64 at) {
    OdUInt8 packet = 0;
    stream->seek(OdInt64(at), 0);
    stream->getBytes(&packet, 1);
    return packet;
  };
  // The high bit marks a run, which stores one pixel; otherwise the packet holds its pixels in
  // full. With 3-byte pixels, 0x84 stands for 5 pixels in 4 bytes and 0x04 for 5 pixels in 16.
  const auto packetSize = [&](OdUInt8 packet) {
    return 1 + ((packet & 0x80) != 0 ? pixelBytes : ((packet & 0x7F) + 1) * pixelBytes);
  };
  // The pixels whose data the stream holds.
  OdUInt64 count = 0;
  if (runLength) {
    // Reads just the packet headers. A packet that reaches past the last pixel refuses the
    // picture, while one whose data runs past the stream ends the count, and the picture may still
    // be cut.
    for (OdUInt64 at = data; count < pixels && at < length;) {
      const OdUInt8 packet = packetAt(at);
      const OdUInt64 run = OdUInt64(packet & 0x7F) + 1;
      if (count + run > pixels)
        return false;
      if (at + packetSize(packet) > length)
        break;
      count += run;
      at += packetSize(packet);
    }
  } else {
    count = std::min(pixels, (length - data) / pixelBytes);
  }
  if (count == pixels)
    return true;
  // Rounded down to whole rows: 250 pixels at width 100 keep 200. The width cannot be 0 here,
  // since the pixel count is not.
  const OdUInt64 kept = count / width * width;
  if (kept == 0)
    return false;

  // The copy holds at least the 18 header bytes from here on. decodeChecked relies on that to tell
  // a cut picture from a whole one.
  cut.resize(std::size_t(data - start));
  stream->seek(OdInt64(start), 0);
  stream->getBytes(cut.data(), OdUInt32(cut.size()));
  const OdUInt64 rows = kept / width;
  // The height field is lowered to the rows kept, so that the header agrees with the data that
  // follows.
  cut[14] = OdUInt8(rows & 0xFF);
  cut[15] = OdUInt8(rows >> 8);
  const auto append = [&](OdUInt64 at, OdUInt64 size) {
    const std::size_t end = cut.size();
    cut.resize(end + std::size_t(size));
    stream->seek(OdInt64(at), 0);
    stream->getBytes(cut.data() + end, OdUInt32(size));
  };
  if (!runLength) {
    append(data, kept * pixelBytes);
    return true;
  }
  for (OdUInt64 at = data, done = 0; done < kept;) {
    const OdUInt8 packet = packetAt(at);
    // The last packet may cross the end of the kept rows: with 3 pixels to go, a run of 8 (0x87)
    // is written as 0x82. The source position still advances by the packet's original size.
    const OdUInt64 take = std::min<OdUInt64>((packet & 0x7F) + 1, kept - done);
    cut.push_back(OdUInt8((packet & 0x80) | (take - 1)));
    append(at + 1, (packet & 0x80) != 0 ? pixelBytes : take * pixelBytes);
    done += take;
    at += packetSize(packet);
  }
  return true;
}

// What decoding a picture of these dimensions takes at its peak: the decoder's rows, each padded
// to 4 bytes, and a pointer to each row.
OdUInt64 decodePeakBytes(OdUInt64 width, OdUInt64 height, OdUInt64 bitsPerPixel) {
  // The pointers matter for narrow pictures: a row of one 8-bit pixel takes 4 bytes, and its
  // pointer 8 more on a 64-bit platform.
  const OdUInt64 pitch = (width * bitsPerPixel + 31) / 32 * 4;
  return pitch * height + height * sizeof(void*);
}

// Whether every frame of the GIF at `start` may be decoded: the logical screen at 32 bits and
// each image descriptor's size at 8 bits within the module's limit, and each frame within the
// screen. A file that ends or breaks its block structure first is left to the decoder.
bool gifFramesFit(OdStreamBuf* stream, OdUInt64 start) {
  const OdUInt64 length = stream->length();
  const auto byteAt = [&](OdUInt64 at) {
    OdUInt8 byte = 0;
    stream->seek(OdInt64(at), 0);
    stream->getBytes(&byte, 1);
    return byte;
  };
  const auto u16At = [&](OdUInt64 at) {
    return OdUInt64(byteAt(at)) | OdUInt64(byteAt(at + 1)) << 8;
  };
  const auto fits = [](OdUInt64 width, OdUInt64 height) {
    return decodePeakBytes(width, height, 8) <= kExRasterMaxPixelBytes;
  };
  // The low three bits give the size: 7 means 3 << 8 = 768 bytes, or 256 colours. Without the high
  // bit there is no table to skip.
  const auto colourTable = [](OdUInt8 packed) {
    return (packed & 0x80) != 0 ? OdUInt64(3) << ((packed & 7) + 1) : 0;
  };
  // The sub-blocks from `at` up to and past their terminator: where the next block starts, or 0.
  const auto pastSubBlocks = [&](OdUInt64 at) -> OdUInt64 {
    // Returning 0 can mean that the data ended, since a real position lies beyond the 13 bytes of
    // the screen header.
    while (at < length) {
      const OdUInt8 size = byteAt(at);
      at += 1 + OdUInt64(size);
      if (size == 0)
        return at;
    }
    return 0;
  };
  constexpr OdUInt64 kScreen = 13;
  if (length < start + kScreen)
    return true;
  const OdUInt64 screenWidth = u16At(start + 6);
  const OdUInt64 screenHeight = u16At(start + 8);
  if (decodePeakBytes(screenWidth, screenHeight, 32) > kExRasterMaxPixelBytes)
    return false;
  OdUInt64 at = start + kScreen + colourTable(byteAt(start + 10));
  while (at < length) {
    const OdUInt8 block = byteAt(at);
    if (block == 0x21) {
      // Steps over the introducer and the label, then over the extension's sub-blocks.
      at = at + 2 < length ? pastSubBlocks(at + 2) : 0;
    } else if (block == 0x2C) {
      constexpr OdUInt64 kDescriptor = 10;
      if (at + kDescriptor > length)
        return true;
      const OdUInt64 width = u16At(at + 5);
      const OdUInt64 height = u16At(at + 7);
      // A frame also has to lie inside the screen: at left 60 with width 50 it would need 110
      // columns, which a screen of 100 does not have.
      if (!fits(width, height) || u16At(at + 1) + width > screenWidth ||
          u16At(at + 3) + height > screenHeight)
        return false;
      // The local colour table, the code size, then the image data.
      at += kDescriptor + colourTable(byteAt(at + 9)) + 1;
      at = pastSubBlocks(at);
    } else {
      // The trailer ends the walk here, and so does a block of unknown kind.
      return true;
    }
    if (at == 0)
      return true;
  }
  return true;
}

// Whether the picture of the format at `start` may be decoded: a PNG whose chunks fit the stream,
// a Targa picture that holds together (cut into `cut` when its data ends early), a GIF none of
// whose frames is too large, and a picture whose header asks for no more than the module reads,
// counted as the decoder holds it (one whose header its decoder cannot read alone passes). The
// stream is back at `start` afterwards.
bool decodable(FREE_IMAGE_FORMAT format, OdStreamBuf* stream, OdUInt64 start,
               ExRasterIoHandle& handle, std::vector<OdUInt8>& cut) {
  bool fits = format == FIF_PNG     ? pngChunksFit(stream, start)
              : format == FIF_TARGA ? tgaHeld(stream, start, cut)
              : format == FIF_GIF   ? gifFramesFit(stream, start)
                                    : true;
  // The format checks leave the stream wherever they stopped, so it is moved back before the
  // header is loaded.
  stream->seek(OdInt64(start), 0);
  if (fits && FreeImage_FIFSupportsNoPixels(format)) {
    // Loads the header without its pixels, so the size can be judged before rows are allocated. A
    // Targa picture that is to be cut is measured here by the size its original header declares.
    Bitmap header(FreeImage_LoadFromHandle(format, &handle.io, &handle, FIF_LOAD_NOPIXELS));
    if (header) {
      fits = decodePeakBytes(FreeImage_GetWidth(header.get()), FreeImage_GetHeight(header.get()),
                             FreeImage_GetBPP(header.get())) <= kExRasterMaxPixelBytes;
    }
    stream->seek(OdInt64(start), 0);
  }
  return fits;
}

// The picture of the format at `start` through FreeImage once it may be decoded (a picture cut
// short from its cut copy); null otherwise.
Bitmap decodeChecked(FREE_IMAGE_FORMAT format, OdStreamBuf* stream, OdUInt64 start,
                     ExRasterIoHandle& handle) {
  std::vector<OdUInt8> cut;
  if (!decodable(format, stream, start, handle, cut))
    return Bitmap();
  if (cut.empty())
    return Bitmap(FreeImage_LoadFromHandle(format, &handle.io, &handle, 0));
  // The cut bytes, their stream and its handle stay alive until the load has finished; the
  // returned bitmap has its own pixels.
  const OdSmartPtr<OdFlatMemStream> copy = OdFlatMemStream::createNew(cut.data(), cut.size());
  ExRasterIoHandle copied = makeHandle(copy.get(), false);
  return Bitmap(FreeImage_LoadFromHandle(format, &copied.io, &copied, 0));
}

// A Photoshop picture at `start` through the program's own decoder (FreeImage's faults on damaged
// files); null when it cannot be decoded or its pixels would exceed the module's limit.
OdGiRasterImagePtr readPsd(OdStreamBuf* stream, OdUInt64 start) {
  OdUInt8 header[26] = {};
  if (stream->length() < start + sizeof header)
    return OdGiRasterImagePtr();
  stream->seek(OdInt64(start), 0);
  stream->getBytes(header, sizeof header);
  const OdUInt64 height = bigEndian32(header + 14);
  const OdUInt64 width = bigEndian32(header + 18);
  // Each factor below 2^34: the rows' bytes are counted without overflow.
  const OdUInt64 row = (width * 3 + 3) / 4 * 4;
  // Dividing the limit avoids multiplying unchecked sizes. At width 10000 a row takes 30000 bytes,
  // so up to 8947 rows pass. A width of 0 skips the division and is left to the decoder.
  if (row != 0 && height > kExRasterMaxPixelBytes / row)
    return OdGiRasterImagePtr();
  stream->seek(OdInt64(start), 0);
  CPsdImage psd;
  if (psd.Load(stream) != 0 || !psd.hasPicture())
    return OdGiRasterImagePtr();
  OdSmartPtr<OdExGiRasterImage> image = OdRxObjectImpl<OdExGiRasterImage>::createObject();
  image->m_units = 3;
  image->m_xResolution = psd.xPelsPerMeter();
  image->m_yResolution = psd.yPelsPerMeter();
  image->m_width = OdUInt32(psd.width());
  image->m_height = OdUInt32(psd.height());
  image->m_depth = 24;
  const OdUInt32 lineSize = image->scanLineSize();
  image->m_pixels.resize(lineSize * image->m_height);
  // The two row sizes may differ, so rows are addressed by their own pitch on either side and the
  // shorter length is copied.
  for (OdUInt32 row = 0; row < image->m_height; ++row)
    std::memcpy(image->m_pixels.asArrayPtr() + std::size_t(row) * lineSize,
                psd.pixels() + std::size_t(row) * psd.pitch(), std::min(lineSize, psd.pitch()));
  return image;
}

} // namespace

// The picture may begin in the middle of a stream, at its current position. Errors thrown by the
// stream pass to the caller, unlike in the overload that takes a file name.
OdGiRasterImagePtr ExRasterModule::loadRasterImage(OdStreamBuf* stream, const OdUInt32* options) {
  if (!stream)
    return OdGiRasterImagePtr();
  const OdUInt64 start = stream->tell();
  OdUInt8 magic[4] = {};
  const OdUInt64 left = stream->length() - start;
  stream->getBytes(magic, OdUInt32(std::min<OdUInt64>(left, 4)));
  stream->seek(OdInt64(start), 0);
  OdUInt32 expected = kUnknown;
  // A caller may name the format it expects, and a picture of another format then gives no image.
  // The value kUnknown counts as no expectation.
  const bool checked = hasOption(options, kFormatKey, &expected) && expected != kUnknown;
  if (magic[0] == 'B' && magic[1] == 'M') {
    if (checked && expected != kBMP)
      return OdGiRasterImagePtr();
    stream->seek(OdInt64(start) + 2, 0);
    return exRasterReadBmp(stream, start);
  }
  if (std::memcmp(magic, "8BPS", 4) == 0) {
    // Compared as a type code, because typeToFormat has no entry for Photoshop files.
    if (checked && expected != formatToType(FIF_PSD))
      return OdGiRasterImagePtr();
    return readPsd(stream, start);
  }
  const bool tiff = (magic[0] == 'I' && magic[1] == 'I' && magic[2] == 0x2A && magic[3] == 0) ||
                    (magic[0] == 'M' && magic[1] == 'M' && magic[2] == 0 && magic[3] == 0x2A);
  const OdUInt16 orientation = tiff ? tiffOrientation(stream, start) : 1;
  ExRasterIoHandle handle = makeHandle(stream, false);
  const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(&handle.io, &handle, 16);
  if (checked && typeToFormat(expected) != int(format))
    return OdGiRasterImagePtr();
  stream->seek(OdInt64(start), 0);
  if (format == FIF_UNKNOWN || format == FIF_PSD)
    return OdGiRasterImagePtr();
  // Damaged or oversized pictures give no image before the decoder allocates for them.
  Bitmap bitmap = decodeChecked(format, stream, start, handle);
  if (!bitmap)
    return OdGiRasterImagePtr();
  // The turn comes after decoding and before the copy, so the image's width and height are those
  // of the turned picture.
  if (orientation != 1)
    bitmap = oriented(std::move(bitmap), orientation);
  return imageOf(bitmap.get());
}

bool ExRasterModule::saveRasterImage(const OdGiRasterImage* image, OdUInt32 type,
                                     OdStreamBuf* stream, const OdUInt32* options) {
  const int format = typeToFormat(type);
  if (!image || !stream || format < 0)
    return false;
  // Type kBMP also goes through FreeImage here; the overload that takes a file name and a type
  // uses exRasterWriteBmp for it.
  Bitmap bitmap = bitmapOf(image, format);
  if (!bitmap)
    return false;
  ExRasterIoHandle handle = makeHandle(stream, true);
  return FreeImage_SaveToHandle(FREE_IMAGE_FORMAT(format), bitmap.get(), &handle.io, &handle,
                                saveFlags(type, options)) != FALSE;
}

bool ExRasterModule::saveRasterImage(const OdGiRasterImage* image, const OdString& fileName,
                                     OdUInt32 type, const OdUInt32* options) {
  // Tested before the file is opened, because kCreateAlways would already have emptied an existing
  // file.
  if (!image || typeToFormat(type) < 0)
    return false;
  try {
    OdRxSystemServices* system = odrxSystemServices();
    if (!system)
      return false;
    const OdStreamBufPtr stream =
        system->createFile(fileName, OdFile::kWrite, OdFile::kDenyNo, OdFile::kCreateAlways);
    // Bitmap files by the module's own writer.
    if (type == kBMP)
      return exRasterWriteBmp(image, stream.get());
    return saveRasterImage(image, type, stream.get(), options);
  } catch (const OdError&) {
    return false;
  }
}

bool ExRasterModule::saveRasterImage(const OdGiRasterImage* image, const OdString& fileName,
                                     const OdUInt32* options) {
  // Picks the type from the name's ending: .bmp directly, whatever its letter case, and others by
  // FreeImage's look-up. An ending whose type typeToFormat does not list is refused by the
  // overload called last.
  const std::string name = narrow(fileName);
  OdUInt32 type = kUnknown;
  if (name.size() >= 4) {
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (tail == ".bmp")
      type = kBMP;
  }
  if (type == kUnknown)
    type = formatToType(int(FreeImage_GetFIFFromFilename(name.c_str())));
  if (type == kUnknown)
    return false;
  return saveRasterImage(image, fileName, type, options);
}

bool ExRasterModule::convertRasterImage(OdStreamBuf* source, OdStreamBuf* destination,
                                        OdUInt32 type, const OdUInt32* sourceOptions,
                                        const OdUInt32* destinationOptions) {
  const int format = typeToFormat(type);
  if (format < 0 || !source || !destination)
    return false;
  try {
    // Decodes and encodes without a raster image in between, except for Photoshop input. Bitmap
    // files are read by FreeImage here, unlike in loadRasterImage.
    const OdUInt64 start = source->tell();
    ExRasterIoHandle in = makeHandle(source, false);
    const FREE_IMAGE_FORMAT identified = FreeImage_GetFileTypeFromHandle(&in.io, &in, 16);
    source->seek(OdInt64(start), 0);
    OdUInt32 expected = kUnknown;
    if (hasOption(sourceOptions, kFormatKey, &expected) && expected != kUnknown &&
        typeToFormat(expected) != int(identified))
      return false;
    if (identified == FIF_UNKNOWN)
      return false;
    Bitmap bitmap;
    if (identified == FIF_PSD) {
      // Through the program's own decoder, never FreeImage's.
      const OdGiRasterImagePtr image = readPsd(source, start);
      if (image.isNull())
        return false;
      bitmap = bitmapOf(image.get(), format);
    } else {
      bitmap = decodeChecked(identified, source, start, in);
    }
    if (!bitmap)
      return false;
    // For Photoshop input this is a second pass after the one in bitmapOf. It changes nothing
    // then, as the picture already has a depth the writer takes.
    bitmap = forWriter(std::move(bitmap), format);
    if (!bitmap)
      return false;
    ExRasterIoHandle out = makeHandle(destination, true);
    if (!FreeImage_SaveToHandle(FREE_IMAGE_FORMAT(format), bitmap.get(), &out.io, &out,
                                saveFlags(type, destinationOptions)))
      return false;
    // Rewound to the very beginning, so the caller can read the result at once.
    destination->seek(0, 0);
    return true;
  } catch (const OdError&) {
    return false;
  }
}

OdUInt32 ExRasterModule::getImageFormat(OdStreamBuf* stream) const {
  if (!stream)
    return kUnknown;
  try {
    // Looks for the letters "BM" before asking FreeImage, the same order as in loadRasterImage,
    // and then returns the stream to where the picture starts so that it can be loaded next.
    const OdUInt64 start = stream->tell();
    OdUInt8 magic[2] = {};
    if (stream->length() - start >= 2)
      stream->getBytes(magic, 2);
    stream->seek(OdInt64(start), 0);
    if (magic[0] == 'B' && magic[1] == 'M')
      return kBMP;
    ExRasterIoHandle handle = makeHandle(stream, false);
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(&handle.io, &handle, 16);
    stream->seek(OdInt64(start), 0);
    return formatToType(int(format));
  } catch (const OdError&) {
    return kUnknown;
  }
}

OdUInt32 ExRasterModule::getImageFormat(const OdString& fileName) const {
  try {
    OdRxSystemServices* system = odrxSystemServices();
    if (!system)
      return kUnknown;
    const OdStreamBufPtr stream =
        system->createFile(fileName, OdFile::kRead, OdFile::kDenyNo, OdFile::kOpenExisting);
    return getImageFormat(stream.get());
  } catch (const OdError&) {
    return kUnknown;
  }
}

OdArray<OdUInt32> ExRasterModule::getRasterImageTypes() const {
  OdArray<OdUInt32> types;
  // Bitmaps are listed unconditionally, as the module has its own codec for them. The loop covers
  // 1 to 34, the remaining entries of kFormatCodes. The comparison with 1 matters because
  // FreeImage answers -1 for a number it does not know.
  types.append(kBMP);
  for (int format = 1; format <= 34; ++format)
    if (FreeImage_IsPluginEnabled(FREE_IMAGE_FORMAT(format)) == 1)
      types.append(formatToType(format));
  return types;
}

bool ExRasterModule::isRasterImageTypeSupported(OdUInt32 type) const {
  const OdArray<OdUInt32> types = getRasterImageTypes();
  return std::find(types.begin(), types.end(), type) != types.end();
}

OdString ExRasterModule::mapTypeToExtension(OdUInt32 type, OdString* filter) const {
  // Cleared first, so a type without a format leaves no old text behind.
  if (filter)
    *filter = OdString();
  const int format = typeToFormat(type);
  if (format < 0)
    return OdString();
  std::string extensions;
  if (const char* list = FreeImage_GetFIFExtensionList(FREE_IMAGE_FORMAT(format)))
    extensions = list;
  std::transform(extensions.begin(), extensions.end(), extensions.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  std::string description;
  if (const char* text = FreeImage_GetFIFDescription(FREE_IMAGE_FORMAT(format)))
    description = text;
  if (description.empty()) {
    description = extensions;
    std::transform(description.begin(), description.end(), description.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
  }
  if (!extensions.empty())
    extensions = "." + extensions;
  if (!description.empty()) {
    std::string patterns;
    // Turns the list into file patterns: "tif,tiff" has become ".tif,tiff" and gives "
    // (*.tif;*.tiff)".
    for (const char c : extensions)
      patterns += c == ',' ? std::string(";*.") : std::string(1, c);
    description += " (*" + patterns + ")";
  }
  // Cut to the first extension after the patterns were built, since they need the whole list. A
  // comma at position 1 would leave nothing but the dot.
  if (const std::size_t comma = extensions.find(','); comma != std::string::npos && comma > 1)
    extensions.resize(comma);
  OdString result = wide(extensions);
  OdString described = wide(description);
  // Fixed texts for the case that FreeImage supplies no extension list.
  if (extensions.empty()) {
    switch (type) {
    case kTGA:
      result = u".tga", described = u"Targa (*.tga)";
      break;
    case kGIF:
      result = u".gif", described = u"GIF (*.gif)";
      break;
    case kPNG:
      result = u".png", described = u"PNG (*.png)";
      break;
    case kBMP:
      result = u".bmp", described = u"Bitmap (*.bmp)";
      break;
    case kTIFF:
      result = u".tif", described = u"TIFF (*.tif;*tiff)";
      break;
    case kJPEG:
      result = u".jpg", described = u"JPEG (*.jpg;*.jpeg)";
      break;
    default:
      break;
    }
  }
  if (filter)
    *filter = described;
  return result;
}

OdUInt32 ExRasterModule::mapExtensionToType(const OdString& extension) const {
  std::string name = narrow(extension);
  // FreeImage's look-up expects a file name, so "png" becomes "a.png", while ".png" already has
  // its dot and goes in as it is.
  if (name.find('.') == std::string::npos)
    name = "a." + name;
  return formatToType(int(FreeImage_GetFIFFromFilename(name.c_str())));
}

OdRxModule* odrxCreateRasterServicesModule(const OdString& moduleName) {
  return ExRasterModule::createModule(moduleName);
}
