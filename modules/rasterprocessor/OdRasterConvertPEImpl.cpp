/*
 * Converts a raster image to another size, pixel layout or palette, with brightness, contrast,
 * fade and mirroring applied on the way. convertImage first settles the target layout and which
 * palette to keep, then loads the source once into SourcePixels. Each target pixel is looked up at
 * its nearest source position, adjusted through a 256-entry table and the fade, and written as
 * colour bytes or as a palette index. The result is an OdRasterImageImpl that owns its palette and
 * pixels. The only state shared between conversions is the atomic adjust mode, which selects the
 * curves of the table.
 */
#include "modules/rasterprocessor/OdRasterConvertPEImpl.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

OD_RX_DEFINE_CLASS(OdRasterConvertPEImpl, OdRasterConvertPE, nullptr)

namespace {

// Distance within which brightness and contrast count as the neutral 50 and fade counts as 0.
constexpr double kTolerance = 1e-10;
// The largest pixel array a conversion makes (OdArray lengths are 32-bit).
constexpr OdUInt64 kMaxPixelBytes = 0x7FFFFFFF;

// One value for all converter objects in the process. Mode 1 selects the linear curves, any other
// value the piecewise ones.
std::atomic<OdUInt32> g_colorAdjustMode{0};

// Above 255 gives 255, below 0 gives 0, then truncation toward zero.
int clampChannel(double value) {
  // Written as a negated comparison so that NaN, which fails every comparison, also gives 0 and
  // does not reach the conversion to int.
  if (!(value > 0.0))
    return 0;
  if (value > 255.0)
    return 255;
  return int(value);
}

// Bytes of one line, rounded up first to whole bytes and then to the alignment. Five pixels of 24
// bits take 15 bytes, which alignment 4 makes 16. An alignment of 0 counts as 1.
OdUInt32 lineSizeOf(OdUInt32 width, OdUInt32 depth, OdUInt32 alignment) {
  const OdUInt64 bits = OdUInt64(width) * depth;
  // An empty line has to leave here, because bits - 1 would wrap around for an unsigned 0.
  if (bits == 0)
    return 0;
  const OdUInt64 bytes = (bits - 1) / 8 + 1;
  const OdUInt64 a = alignment == 0 ? 1 : alignment;
  const OdUInt64 size = (bytes + a - 1) / a * a;
  if (size > kMaxPixelBytes)
    throw OdError(eOutOfMemory);
  return OdUInt32(size);
}

// The reverse of kindOr. The numbers in braces are pairs of bit offset and bit count for red,
// green, blue and alpha, followed by the bits per pixel, and they have to match the byte order
// that writeEntry uses.
OdGiPixelFormat formatOfKind(int kind) {
  switch (kind) {
  case 1:
    return {0, 8, 8, 8, 16, 8, 0, 0, 24};
  case 2:
    return OdGiPixelFormat::bgr24();
  case 3:
    return {0, 8, 8, 8, 16, 8, 24, 8, 32};
  default:
    return OdGiPixelFormat::bgra32();
  }
}

// The layout kind of a format, or `fallback` when it has none.
int kindOr(const OdGiPixelFormat& format, int fallback) {
  if (format.isRgb24())
    return 1;
  if (format.isBgr24())
    return 2;
  if (format.isRgba32())
    return 3;
  if (format.isBgra32())
    return 4;
  return fallback;
}

struct Rgba {
  int r, g, b, a;
};

// Kinds 1 and 3 keep red in byte 0, 2 and 4 in byte 2; only 3 and 4 have alpha in byte 3.
Rgba readEntry(const OdUInt8* p, int kind) {
  // The bytes 10, 20, 30 read as kind 1 give red 10 and blue 30, as kind 2 red 30 and blue 10.
  // Kinds without alpha come out opaque.
  const bool redFirst = kind == 1 || kind == 3;
  const bool alpha = kind == 3 || kind == 4;
  return {redFirst ? p[0] : p[2], p[1], redFirst ? p[2] : p[0], alpha ? p[3] : 255};
}

// Moves the caller's pointer on by 3 or 4 bytes, so repeated calls fill a palette or a line
// without gaps. The channels must already lie in 0 to 255, since the casts keep only the low byte.
void writeEntry(OdUInt8*& p, int kind, const Rgba& c) {
  const bool redFirst = kind == 1 || kind == 3;
  *p++ = OdUInt8(redFirst ? c.r : c.b);
  *p++ = OdUInt8(c.g);
  *p++ = OdUInt8(redFirst ? c.b : c.r);
  if (kind == 3 || kind == 4)
    *p++ = OdUInt8(c.a);
}

int bytesOfKind(int kind) {
  return kind == 3 || kind == 4 ? 4 : 3;
}

enum class SourceKind { Palette, Bgr555, Bgr, Rgb, Bgra, Rgba };

// The colour count is tested first: an image with colours in its palette is accepted only as 1, 2,
// 4 or 8-bit indices. For 24-bit pixels a 32-bit format is accepted too, because the order of its
// first three bytes is the same.
SourceKind sourceKindOf(const OdGiRasterImage& image) {
  const OdGiPixelFormat f = image.pixelFormat();
  const OdUInt32 depth = image.colorDepth();
  if (image.numColors() != 0) {
    if (depth == 1 || depth == 2 || depth == 4 || depth == 8)
      return SourceKind::Palette;
  } else if (depth == 16 && f.isBgr555()) {
    return SourceKind::Bgr555;
  } else if (depth == 24 && (f.isBgr24() || f.isBgra32())) {
    return SourceKind::Bgr;
  } else if (depth == 24 && (f.isRgb24() || f.isRgba32())) {
    return SourceKind::Rgb;
  } else if (depth == 32 && f.isBgra32()) {
    return SourceKind::Bgra;
  } else if (depth == 32 && f.isRgba32()) {
    return SourceKind::Rgba;
  }
  throw OdError(eNotImplementedYet);
}

// The source's pixels and palette, read once, with the decoding of one pixel.
struct SourcePixels {
  // The size checks come before anything is read, so index() and pixel() can address lines without
  // checking again. Their callers must keep column and line inside width and height.
  SourcePixels(const OdGiRasterImage& image, bool premultiply)
      : kind(sourceKindOf(image)), width(image.pixelWidth()), height(image.pixelHeight()),
        depth(image.colorDepth()), lineSize(image.scanLineSize()),
        transparent(image.transparentColor()), premultiply(premultiply) {
    const OdUInt64 needed = (OdUInt64(width) * depth + 7) / 8;
    if (width && height && OdUInt64(lineSize) < needed)
      throw OdError(eInvalidInput);
    const OdUInt64 total = OdUInt64(lineSize) * height;
    if (total > kMaxPixelBytes)
      throw OdError(eOutOfMemory);
    // A source that exposes its lines is used in place and must outlive this object. Otherwise the
    // lines are fetched into copy, and data points into that vector.
    data = image.scanLinesData();
    if (!data && total) {
      copy.resize(std::size_t(total));
      image.scanLines(copy.data(), 0, height);
      data = copy.data();
    }
    palette.resize(image.paletteDataSize());
    if (!palette.empty())
      image.paletteData(palette.data());
    paletteKind = kindOr(image.pixelFormat(), 4);
  }

  // Pixels are packed from the high bits down, and depth must divide 8. At depth 4, column 1
  // starts at bit 4, so the shift is 8 - 4 - 4 = 0 and the low half of byte 0 is the index.
  OdUInt32 index(OdUInt32 column, OdUInt32 line) const {
    const OdUInt8* row = data + std::size_t(line) * lineSize;
    const OdUInt64 bit = OdUInt64(column) * depth;
    return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
  }

  Rgba pixel(OdUInt32 column, OdUInt32 line) const {
    const OdUInt8* row = data + std::size_t(line) * lineSize;
    switch (kind) {
    case SourceKind::Palette: {
      const OdUInt32 i = index(column, line);
      const std::size_t entry = std::size_t(i) * bytesOfKind(paletteKind);
      // An index past the end of the palette gives this opaque black instead of reading beyond the
      // data.
      Rgba c{0, 0, 0, 255};
      if (entry + bytesOfKind(paletteKind) <= palette.size()) {
        c = readEntry(palette.data() + entry, paletteKind);
        // The fourth byte of a palette entry is not used as alpha. Only the transparent index
        // below makes a pixel clear, and a negative transparent colour matches no index.
        c.a = 255;
      }
      if (OdInt32(i) == transparent)
        c.a = 0;
      return c;
    }
    case SourceKind::Bgr555: {
      // The low byte comes first. Each 5-bit channel is multiplied by 8, so the brightest value is
      // 31 * 8 = 248 and not 255.
      const OdUInt32 v = row[column * 2] | OdUInt32(row[column * 2 + 1]) << 8;
      return {int((v >> 10) & 31) * 8, int((v >> 5) & 31) * 8, int(v & 31) * 8, 255};
    }
    case SourceKind::Bgr: {
      const OdUInt8* p = row + std::size_t(column) * 3;
      return {p[2], p[1], p[0], 255};
    }
    case SourceKind::Rgb: {
      const OdUInt8* p = row + std::size_t(column) * 3;
      return {p[0], p[1], p[2], 255};
    }
    case SourceKind::Bgra:
    case SourceKind::Rgba: {
      const OdUInt8* p = row + std::size_t(column) * 4;
      Rgba c =
          kind == SourceKind::Bgra ? Rgba{p[2], p[1], p[0], p[3]} : Rgba{p[0], p[1], p[2], p[3]};
      // Only sources with an alpha channel are scaled by it. Red 200 with alpha 128 becomes 200 *
      // 128 / 255 = 100, rounded down.
      if (premultiply) {
        c.r = c.r * c.a / 255;
        c.g = c.g * c.a / 255;
        c.b = c.b * c.a / 255;
      }
      return c;
    }
    }
    return {0, 0, 0, 255};
  }

  SourceKind kind;
  OdUInt32 width, height, depth, lineSize;
  OdInt32 transparent;
  bool premultiply;
  const OdUInt8* data = nullptr;
  std::vector<OdUInt8> copy;
  std::vector<OdUInt8> palette;
  int paletteKind = 4;
};

} // namespace

// --- The converted image ------------------------------------------------------------------------

OdSmartPtr<OdRasterImageImpl> OdRasterImageImpl::createObject() {
  return OdRxObjectImpl<OdRasterImageImpl>::createObject();
}

OdUInt32 OdRasterImageImpl::color(OdUInt32 index) const {
  // Entries are taken as 4 bytes each, with the first byte in the low bits of the word. When the
  // palette ends inside an entry, the bytes that do not exist stay 0.
  const OdUInt64 offset = OdUInt64(index) * 4;
  if (m_palette.isEmpty() || offset >= m_palette.length())
    throw OdError(eNotApplicable);
  OdUInt32 word = 0;
  for (OdUInt64 i = 0; i < 4 && offset + i < m_palette.length(); ++i)
    word |= OdUInt32(m_palette[OdUInt32(offset + i)]) << (8 * i);
  return word;
}

void OdRasterImageImpl::paletteData(OdUInt8* buffer) const {
  if (!m_palette.isEmpty())
    std::memcpy(buffer, m_palette.asArrayPtr(), m_palette.length());
}

OdUInt32 OdRasterImageImpl::scanLineSize() const {
  return lineSizeOf(m_width, m_depth, m_alignment);
}

void OdRasterImageImpl::scanLines(OdUInt8* buffer, OdUInt32 first, OdUInt32 count) const {
  const OdUInt64 size = scanLineSize();
  // The requested lines must lie within the height and also within the bytes really held. The sums
  // are made in 64 bits so that a large first plus count cannot wrap around and pass.
  if (OdUInt64(first) + count > m_height || size * (first + OdUInt64(count)) > m_pixels.length())
    throw OdError(eInvalidInput);
  if (count)
    std::memcpy(buffer, m_pixels.asArrayPtr() + size * first, std::size_t(size * count));
}

const OdUInt8* OdRasterImageImpl::scanLinesData() const {
  return m_pixels.isEmpty() ? nullptr : m_pixels.asArrayPtr();
}

OdRxObjectPtr OdRasterImageImpl::cloneObject() const {
  OdRasterImageImplPtr copy = createObject();
  *copy.get() = *this;
  return OdRxObjectPtr(copy.get());
}

// Takes over any OdGiRasterImage through its public methods, not just another OdRasterImageImpl. A
// null source or one of another class throws before a member has changed.
void OdRasterImageImpl::copyFromObject(const OdRxObject* source) {
  const OdGiRasterImagePtr image = OdGiRasterImage::cast(source);
  if (image.isNull())
    throw OdError_NotThatKindOfClass(source ? source->getRxClass() : nullptr,
                                     OdGiRasterImage::classDescriptor());
  m_width = image->pixelWidth();
  m_height = image->pixelHeight();
  m_palette.resize(image->paletteDataSize());
  if (!m_palette.isEmpty())
    image->paletteData(m_palette.asArrayPtr());
  m_numColors = image->numColors();
  m_depth = image->colorDepth();
  m_alignment = image->scanLinesAlignment();
  // Width, depth and alignment have been copied by now. They must belong to these pixels, because
  // scanLineSize() of this object is worked out from them and later finds the lines.
  const OdUInt64 total = OdUInt64(image->scanLineSize()) * m_height;
  if (total > kMaxPixelBytes)
    throw OdError(eOutOfMemory);
  m_pixels.resize(OdUInt32(total));
  if (total)
    image->scanLines(m_pixels.asArrayPtr(), 0, m_height);
  m_format = image->pixelFormat();
  m_imageSource = image->imageSource();
  m_rasterParamB = image->rasterParamB();
}

// --- The conversion -----------------------------------------------------------------------------

void OdRasterConvertPEImpl::setColorAdjustMode(OdUInt32 mode) {
  g_colorAdjustMode.store(mode);
}

OdUInt32 OdRasterConvertPEImpl::colorAdjustMode() const {
  return g_colorAdjustMode.load();
}

// Fills a lookup from old to new channel value, with contrast applied to the result of brightness.
// When both are 50 the table maps each value to itself.
void OdRasterConvertPEImpl::adjustmentTable(double brightness, double contrast,
                                            OdUInt8 (&table)[256]) {
  // Read once, so a mode change from another thread cannot mix two curves in one table.
  const bool linear = g_colorAdjustMode.load() == 1;
  const bool adjustBrightness = std::fabs(brightness - 50.0) > kTolerance;
  const bool adjustContrast = std::fabs(contrast - 50.0) > kTolerance;
  for (int input = 0; input < 256; ++input) {
    int v = input;
    if (adjustBrightness) {
      const double b = brightness;
      if (linear) {
        // Brightness 60 adds 0.2 * 127 = 25.4, so 100 becomes 125.
        v = clampChannel(v + (b - 50.0) / 50.0 * 127.0);
      } else if (b < 50.0) {
        // Pure white stays white while everything else is darkened, except that linear mode does
        // not get here. Brightness 25 subtracts 0.5 * 200 = 100, so 150 becomes 50, and brightness
        // 0 turns every value but 255 black.
        if (v != 255)
          v = b == 0.0 ? 0 : clampChannel(v - (1.0 - b / 50.0) * 200.0);
      } else if (b == 100.0) {
        v = 255;
      } else if (v != 255) {
        // Brightness 75 adds 63.5, so 100 becomes 163 while 200 would pass 255. It is held at 254,
        // which leaves 255 to pixels that were white before. Only brightness 100, handled above,
        // makes everything white.
        v = clampChannel(v + (b - 50.0) / 50.0 * 127.0);
        if (v == 255)
          v = 254;
      }
    }
    if (adjustContrast) {
      const double c = contrast;
      if (linear) {
        // Scales the distance from 127. Up to contrast 50 the factor runs from 0 to 1; above that
        // it is 1 + 127 * ((c - 50) / 100)^8, which reaches about 1.5 at 100.
        const double k =
            c <= 50.0 ? c / 50.0 : std::pow(std::pow(127.0, 0.125) * (c - 50.0) / 100.0, 8) + 1.0;
        v = clampChannel(127.0 + k * (v - 127.0));
      } else if (c > 50.0) {
        // Pushes values away from 127 by a fixed step. Contrast 75 gives f = 0.25 and a step of
        // 31.75, so 150 becomes 181. The middle value 127 itself counts as dark and drops to 95.
        // At 100 the step is 127 and only 0 and 255 remain.
        double f = c / 50.0 - 1.0;
        if (c != 100.0)
          f *= f;
        double d = v - 127.0;
        d += d > 0.0 ? 127.0 * f : -127.0 * f;
        v = clampChannel(d + 127.0);
      } else {
        // Pulls values toward 127.5 without crossing it. Contrast 25 gives f = 0.25 and a step of
        // 31.875, so 200 becomes 168. Pure black and white, 127.5 from the middle, are left alone
        // until the contrast is 0, when every value becomes 127.
        const double k = c / 50.0;
        double f = 1.0 - k;
        if (k != 0.0)
          f *= f;
        double d = v - 127.5;
        if (std::fabs(k) <= kTolerance || std::fabs(d) < 127.0)
          d = d > 0.0 ? std::max(0.0, d - 127.5 * f) : std::min(0.0, d + 127.5 * f);
        v = clampChannel(d + 127.5);
      }
    }
    table[input] = OdUInt8(v);
  }
}

// Moves the channel toward the background by fade percent and rounds halves up. Going from 101 to
// background 0 at fade 50 gives 50.5 and so 51; fade 100 gives the background itself.
OdUInt8 OdRasterConvertPEImpl::fadeChannel(OdUInt8 c, OdUInt8 background, double fade) {
  const double value = c + fade / 100.0 * (double(background) - c);
  const double whole = std::floor(value);
  return OdUInt8(clampChannel(whole + (value - whole >= 0.5 ? 1.0 : 0.0)));
}

// Compares by squared channel differences weighted 30, 59 and 11, with red in the low byte of both
// words. On a tie the lower index wins, because only a smaller distance replaces the best one. An
// empty palette gives 0.
OdUInt32 OdRasterConvertPEImpl::nearestPaletteIndex(const OdGiRasterImage& palette, OdUInt32 rgb) {
  const int r = int(rgb & 0xFF), g = int((rgb >> 8) & 0xFF), b = int((rgb >> 16) & 0xFF);
  OdUInt32 best = 0;
  OdInt64 bestDistance = std::numeric_limits<OdInt64>::max();
  const OdUInt32 count = palette.numColors();
  for (OdUInt32 i = 0; i < count; ++i) {
    const OdUInt32 entry = palette.color(i);
    const OdInt64 dr = r - int(entry & 0xFF), dg = g - int((entry >> 8) & 0xFF),
                  db = b - int((entry >> 16) & 0xFF);
    const OdInt64 distance = 30 * dr * dr + 59 * dg * dg + 11 * db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
      if (distance == 0)
        break;
    }
  }
  return best;
}

// The target serves as a description: its size, layout and palette are used, but its pixels are
// not read. A null source gives a null pointer, and a request that changes nothing gives the
// source itself back instead of a copy.
OdGiRasterImagePtr
OdRasterConvertPEImpl::convertImage(const OdGiRasterImage* source, bool convertPalette,
                                    double brightness, double contrast, double fade,
                                    OdUInt32 backgroundColor, bool flipX, bool flipY, bool rotate90,
                                    const OdGiRasterImage* target, bool premultiplyAlpha) const {
  if (!source)
    return OdGiRasterImagePtr();

  // The target layout: the descriptor's, else the source's written in its own byte order.
  OdUInt32 width = source->pixelWidth();
  OdUInt32 height = source->pixelHeight();
  OdUInt32 depth = source->colorDepth();
  OdUInt32 alignment = source->scanLinesAlignment();
  OdGiPixelFormat format = source->pixelFormat();
  OdUInt32 targetPaletteSize = 0;
  int writerKind = kindOr(format, 1);
  if (target) {
    width = target->pixelWidth();
    height = target->pixelHeight();
    format = target->pixelFormat();
    depth = target->colorDepth();
    alignment = target->scanLinesAlignment();
    targetPaletteSize = target->paletteDataSize();
    writerKind = odgiPixelLayoutCode(format);
  }

  const OdGiPixelFormat sourceFormat = source->pixelFormat();
  const bool sourcePalette = source->paletteDataSize() != 0;
  const bool sameSize = width == source->pixelWidth() && height == source->pixelHeight();
  const bool flip = flipX || flipY;
  const bool adjustBrightnessOrContrast =
      std::fabs(brightness - 50.0) > kTolerance || std::fabs(contrast - 50.0) > kTolerance;
  const bool fadeOn = std::fabs(fade) > kTolerance;
  const bool adjust = adjustBrightnessOrContrast || fadeOn;
  // Every option has to be neutral here. The returned pointer refers to the caller's own image, so
  // changing the result would change the source.
  if (sameSize && format == sourceFormat && (!sourcePalette || !convertPalette) && !flip &&
      !rotate90 && !adjust && alignment == source->scanLinesAlignment() &&
      depth == source->colorDepth() && !premultiplyAlpha)
    return OdGiRasterImagePtr(const_cast<OdGiRasterImage*>(source));

  enum class PaletteMode { None, Target, Source } mode = PaletteMode::None;
  // The target's palette takes precedence over the source's. With neither there are no indices to
  // keep, so the pixels are written as colours although the caller did not ask for it.
  if (!convertPalette) {
    if (targetPaletteSize)
      mode = PaletteMode::Target;
    else if (sourcePalette)
      mode = PaletteMode::Source;
    else
      convertPalette = true;
  }
  if (rotate90)
    throw OdError(eNotImplementedYet);

  const SourcePixels pixels(*source, premultiplyAlpha);
  OdRasterImageImplPtr result = OdRasterImageImpl::createObject();

  OdUInt8 table[256];
  adjustmentTable(brightness, contrast, table);
  const OdUInt8 background[3] = {OdUInt8(backgroundColor), OdUInt8(backgroundColor >> 8),
                                 OdUInt8(backgroundColor >> 16)};
  // The table comes first and the fade works on its result. Alpha is left as it is. Channels are
  // used as table indices, so they must lie in 0 to 255.
  const auto adjusted = [&](Rgba c) {
    if (!adjust)
      return c;
    int* channels[3] = {&c.r, &c.g, &c.b};
    for (int k = 0; k < 3; ++k) {
      *channels[k] = table[*channels[k]];
      if (fadeOn)
        *channels[k] = fadeChannel(OdUInt8(*channels[k]), background[k], fade);
    }
    return c;
  };

  // The palette of the new image.
  bool paletteKept = false;
  if (mode == PaletteMode::Target) {
    result->m_palette.resize(targetPaletteSize);
    target->paletteData(result->m_palette.asArrayPtr());
    result->m_numColors = target->numColors();
  } else if (mode == PaletteMode::Source) {
    const int sourceBytes = bytesOfKind(pixels.paletteKind);
    const int targetBytes = bytesOfKind(writerKind);
    // The count is limited to the entries whose bytes are really there, so the loop below cannot
    // read past the palette data.
    const OdUInt32 count =
        std::min<OdUInt32>(source->numColors(), OdUInt32(pixels.palette.size() / sourceBytes));
    result->m_numColors = count;
    // With the same format and no adjustment the palette bytes are copied as they are. Otherwise
    // each entry is adjusted and rewritten in the byte order of the writer.
    if (format == sourceFormat && !adjust) {
      result->m_palette.resize(OdUInt32(pixels.palette.size()));
      if (!pixels.palette.empty())
        std::memcpy(result->m_palette.asArrayPtr(), pixels.palette.data(), pixels.palette.size());
    } else {
      result->m_palette.resize(count * targetBytes);
      OdUInt8* out = result->m_palette.asArrayPtr();
      for (OdUInt32 i = 0; i < count; ++i)
        writeEntry(
            out, writerKind,
            adjusted(readEntry(pixels.palette.data() + i * sourceBytes, pixels.paletteKind)));
    }
    // From here on the colours are already adjusted in the palette, so source indices can be
    // carried over without being decoded.
    paletteKept = true;
  }

  // Written pixels have the writer's bytes; indices the target depth.
  if (convertPalette) {
    // An 8-bit target becomes true colour; any other depth that is not the writer's as well.
    if (depth != OdUInt32(bytesOfKind(writerKind)) * 8) {
      // Depth and format change together, so that the result describes the bytes writeEntry puts
      // down. Depth 8 with kind 1 becomes 24 bits in red, green, blue order.
      depth = bytesOfKind(writerKind) * 8;
      format = formatOfKind(writerKind);
    }
  } else if (depth != 1 && depth != 2 && depth != 4 && depth != 8) {
    throw OdError(eNotImplementedYet);
  }
  result->m_width = width;
  result->m_height = height;
  result->m_depth = depth;
  result->m_format = format;
  result->m_alignment = alignment;
  result->m_imageSource = source->imageSource();
  result->m_rasterParamB = source->rasterParamB();
  // Valid only after width, depth and alignment have been set above, because the size is
  // calculated from them.
  const OdUInt32 lineSize = result->scanLineSize();
  const OdUInt64 total = OdUInt64(lineSize) * height;
  if (total > kMaxPixelBytes)
    throw OdError(eOutOfMemory);
  result->m_pixels.resize(OdUInt32(total), 0);
  // With an empty source there is no pixel to sample, so the image is returned with the zeros it
  // was filled with.
  if (total == 0 || pixels.width == 0 || pixels.height == 0)
    return OdGiRasterImagePtr(result.get());
  OdUInt8* out = result->m_pixels.asArrayPtr();

  if (paletteKept && alignment == source->scanLinesAlignment() && sameSize && !flip) {
    // The adjustment went into the palette.
    const std::size_t n = std::min<std::size_t>(lineSize, pixels.lineSize);
    for (OdUInt32 i = 0; i < height; ++i)
      std::memcpy(out + std::size_t(i) * lineSize, pixels.data + std::size_t(i) * pixels.lineSize,
                  n);
    return OdGiRasterImagePtr(result.get());
  }

  for (OdUInt32 i = 0; i < height; ++i) {
    OdUInt32 line = OdUInt32(OdUInt64(i) * pixels.height / height);
    if (flipY)
      line = pixels.height - 1 - line;
    OdUInt8* row = out + std::size_t(i) * lineSize;
    OdUInt8* cursor = row;
    for (OdUInt32 j = 0; j < width; ++j) {
      // Columns are scaled like the lines, with the mirroring applied after the scaling.
      OdUInt32 column = OdUInt32(OdUInt64(j) * pixels.width / width);
      if (flipX)
        column = pixels.width - 1 - column;
      if (convertPalette) {
        writeEntry(cursor, writerKind, adjusted(pixels.pixel(column, line)));
        continue;
      }
      OdUInt32 index = 0;
      // A kept palette still fits the source's indices, so they go through unchanged. Otherwise
      // the pixel's adjusted colour is matched against the target's palette.
      if (paletteKept && pixels.kind == SourceKind::Palette) {
        index = pixels.index(column, line);
      } else {
        const Rgba c = adjusted(pixels.pixel(column, line));
        index = target ? nearestPaletteIndex(*target, OdUInt32(c.r) | OdUInt32(c.g) << 8 |
                                                          OdUInt32(c.b) << 16)
                       : 0;
      }
      // Most significant bits first; the field is cleared before the index goes in.
      const OdUInt64 bit = OdUInt64(j) * depth;
      // At depth 2, pixel 1 starts at bit 2, so the shift is 8 - 2 - 2 = 4 and the mask 0x30. The
      // depths 1, 2, 4 and 8 all divide 8, so an index does not cross into the next byte.
      const unsigned shift = unsigned(8 - bit % 8 - depth);
      const OdUInt8 mask = OdUInt8(((1u << depth) - 1) << shift);
      OdUInt8& byte = row[bit / 8];
      byte = OdUInt8((byte & ~mask) | ((index << shift) & mask));
    }
  }
  return OdGiRasterImagePtr(result.get());
}
