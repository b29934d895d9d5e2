/*
 * Decodes a Photoshop document's merged image into a bottom-up, 24-bit blue-green-red pixel
 * buffer. A load walks the file's sections strictly in order, as each step leaves the stream where
 * the next one starts: header, colour mode data, image resources, layers (passed over), image
 * data. The first three fill members that the last one needs to decode samples and convert them to
 * RGB. Negative results are errors, while 0 can also come back without a picture, so m_bPicture
 * tells whether pixels exist. A bounded reader underneath turns a short file into a flag instead
 * of an exception.
 */
#include "graphics/vectorise/raster/PsdImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "runtime/objects/OdError.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/streams/OdStreamBuf.h"

namespace {

// Colour modes of the header.
constexpr OdInt16 kModeGrey = 1;
constexpr OdInt16 kModeIndexed = 2;
constexpr OdInt16 kModeRgb = 3;
constexpr OdInt16 kModeCmyk = 4;
constexpr OdInt16 kModeMultichannel = 7;
constexpr OdInt16 kModeDuotone = 8;
constexpr OdInt16 kModeLab = 9;

// The largest buffer or DIB section a load makes.
constexpr OdInt64 kMaxBytes = std::numeric_limits<OdInt32>::max();

// Single-precision power by repeated squaring.
float floatPower(float base, int exponent) {
  // Each set bit of the exponent multiplies in the matching square of the base: 2 to the 8th
  // squares through 4 and 16 to 256 and takes only that last one.
  float result = 1.0f;
  while (exponent > 0) {
    if (exponent & 1)
      result *= base;
    base *= base;
    exponent >>= 1;
  }
  return result;
}

BYTE clampByte(double value) {
  // Written as a negated test so that NaN also ends up as 0. Fractions are cut off, not rounded:
  // 254.9 gives 254.
  if (!(value > 0.0))
    return 0;
  return value >= 255.0 ? BYTE(255) : BYTE(value);
}

} // namespace

// The stream from its position on: counts the bytes read and remembers when a read ran past its
// end. Reads never ask the stream for more than it holds.
class CPsdImage::Reader {
public:
  explicit Reader(OdStreamBuf& stream) : m_stream(stream) {
    const OdUInt64 length = stream.length();
    const OdUInt64 position = stream.tell();
    // A position at or past the end counts as no data instead of a negative size.
    m_size = length > position ? OdInt64(length - position) : 0;
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  bool ended() const { return m_ended; }
  OdInt64 count() const { return m_count; }
  OdInt64 remaining() const { return m_size > m_position ? m_size - m_position : 0; }

  // Up to `size` bytes; false when fewer were there.
  bool read(void* target, std::size_t size) {
    // The request is cut to what remains, so a short file shows up as fewer bytes and a set flag,
    // not as a stream error.
    const std::size_t got = std::size_t(std::min<OdInt64>(OdInt64(size), remaining()));
    std::size_t done = 0;
    try {
      while (done < got) {
        // getBytes is given a 32-bit count, so a longer read goes in parts of at most 1 GiB.
        const OdUInt32 part = OdUInt32(std::min<std::size_t>(got - done, 0x40000000));
        m_stream.getBytes(static_cast<std::uint8_t*>(target) + done, part);
        done += part;
      }
    } catch (const OdError&) {
      // After a stream error the data is taken to end at the last complete part, which makes
      // remaining() 0 for later calls.
      m_size = m_position + OdInt64(done);
    }
    m_count += OdInt64(done);
    m_position += OdInt64(done);
    if (done < size) {
      m_ended = true;
      return false;
    }
    return true;
  }
  // A big-endian value of `size` bytes (at most 4); missing bytes read as 0.
  std::uint32_t readBigEndian(int size) {
    std::uint8_t bytes[4] = {};
    read(bytes, std::size_t(size));
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
      value = (value << 8) | bytes[i];
    return value;
  }
  OdInt16 int16() { return OdInt16(std::uint16_t(readBigEndian(2))); }
  OdInt32 int32() { return OdInt32(readBigEndian(4)); }
  // Passes over `size` bytes, or to the end of the data.
  void skip(OdInt64 size) {
    if (size <= 0)
      return;
    OdInt64 step = size < remaining() ? size : remaining();
    try {
      m_stream.seek(step, 1);
    } catch (const OdError&) {
      // A failed seek is treated as the end of the data: nothing is counted as passed and nothing
      // remains.
      step = 0;
      m_size = m_position;
    }
    m_position += step;
    m_count += step;
    if (step < size)
      m_ended = true;
  }

private:
  OdStreamBuf& m_stream;
  OdInt64 m_size = 0;
  OdInt64 m_position = 0;
  OdInt64 m_count = 0;
  bool m_ended = false;
};

CPsdImage::~CPsdImage() {
  deletePixels();
}

void CPsdImage::deletePixels() {
  m_pixels = std::vector<std::uint8_t>();
  m_bPicture = false;
}

int CPsdImage::Load(const OdString& path) {
  // The old picture goes before the file is opened, so a failed open leaves no stale pixels
  // behind.
  deletePixels();
  OdSmartPtr<OdRdFileBuf> file;
  try {
    file = OdRdFileBuf::createObject();
    file->open(path, OdFile::kDenyNo, OdFile::kRead, OdFile::kOpenExisting);
  } catch (const OdError&) {
    return -1;
  }
  return Load(file.get());
}

int CPsdImage::Load(OdStreamBuf* stream) {
  deletePixels();
  if (!stream)
    return -1;
  try {
    Reader in(*stream);
    return LoadFrom(in);
  } catch (const OdError&) {
    deletePixels();
    return -1;
  }
}

int CPsdImage::LoadFrom(Reader& in) {
  // Any result other than 0 stops the load, since the later sections could not be located or
  // decoded.
  if (int result = ReadHeader(in))
    return result;
  if (int result = ReadColourModeData(in))
    return result;
  if (int result = ReadImageResources(in))
    return result;
  SkipLayerAndMaskInfo(in);
  return ReadImageData(in);
}

OdInt32 CPsdImage::xPelsPerMeter() const {
  // Pixels per inch to pixels per metre, cut to a whole number: 300 × 10000 / 254 = 11811.02 gives
  // 11811.
  return m_bResolutionPresent ? OdInt32(m_nHorizontalResolution * 10000.0 / 254.0) : 3780;
}

OdInt32 CPsdImage::yPelsPerMeter() const {
  return m_bResolutionPresent ? OdInt32(m_nVerticalResolution * 10000.0 / 254.0) : 3780;
}

int CPsdImage::ReadHeader(Reader& in) {
  std::uint8_t header[26];
  if (!in.read(header, sizeof header))
    return -2;
  // Big-endian field at an offset of the header: bytes 01 02 give 0x0102.
  auto big = [&](int offset, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
      value = (value << 8) | header[offset + i];
    return value;
  };
  if (std::memcmp(header, "8BPS", 4) != 0 || big(4, 2) != 1)
    return -2;
  for (int i = 6; i < 12; ++i)
    if (header[i] != 0)
      return -2;
  // Sizes and depth are stored unchecked. A width or height above 0x7FFFFFFF turns negative here
  // and is refused by ReadImageData.
  m_nChannels = OdInt16(big(12, 2));
  m_nHeight = OdInt32(big(14, 4));
  m_nWidth = OdInt32(big(18, 4));
  m_nDepth = OdInt16(big(22, 2));
  m_nColourMode = OdInt16(big(24, 2));
  return 0;
}

int CPsdImage::ReadColourModeData(Reader& in) {
  m_colourModeData.clear();
  m_nColourModeDataLength = in.int32();
  if (m_nColourModeDataLength > 0) {
    // Only what the file holds is kept: a length beyond its end leaves a shorter table.
    OdInt64 present = in.remaining();
    std::size_t size =
        std::size_t(m_nColourModeDataLength < present ? m_nColourModeDataLength : present);
    try {
      m_colourModeData.assign(size, 0xFE);
    } catch (const std::bad_alloc&) {
      return -3;
    }
    in.read(m_colourModeData.data(), size);
    // The read above asked only for what was there, so it did not notice the shortage itself.
    if (size < std::size_t(m_nColourModeDataLength))
      in.skip(1); // marks the end of the file
  }
  return 0;
}

int CPsdImage::ReadImageResources(Reader& in) {
  std::uint32_t length = in.readBigEndian(4);
  if (in.ended())
    return -4;
  OdInt64 start = in.count();
  auto counted = [&] { return in.count() - start; };
  // The count of bytes passed has to meet the section length exactly; a block running over it
  // makes the result -4.
  while (!in.ended() && counted() < OdInt64(length)) {
    char signature[4] = {};
    in.read(signature, 4);
    // Without the signature only these four bytes are used up, and the search goes on with the
    // next four.
    if (std::memcmp(signature, "8BIM", 4) != 0)
      continue;
    OdInt16 id = in.int16();
    int nameLength = int(in.readBigEndian(1));
    // The length byte and the name together fill an even number of bytes: a name of 4 passes 5
    // more (6 in all), a name of 3 passes 3 (4 in all).
    in.skip(nameLength % 2 == 0 ? nameLength + 1 : nameLength);
    OdInt32 size = in.int32();
    // Block data is padded to an even length. The limit is itself odd, so the test keeps the
    // increment from overflowing.
    if (size % 2 != 0 && size < std::numeric_limits<OdInt32>::max())
      ++size;
    if (size <= 0)
      continue;
    switch (id) {
    case 1000:
      for (OdInt16& value : m_oldHeader)
        value = in.int16();
      m_bOldHeaderPresent = true;
      break;
    case 1005:
      // Of each 8-byte half only the leading 16 bits are kept, the whole part of the resolution;
      // its fraction and units are passed over.
      m_nHorizontalResolution = in.int16();
      in.skip(6);
      m_nVerticalResolution = in.int16();
      in.skip(6);
      m_bResolutionPresent = true;
      break;
    case 1007:
      in.skip(14);
      m_bDisplayInfoPresent = true;
      break;
    case 1033:
    case 1036:
      if (size < 28)
        return -4;
      for (OdInt32& value : m_thumbnailHeader)
        value = in.int32();
      in.skip(4);
      m_bThumbnailPresent = true;
      // The older thumbnail is read in groups of three bytes.
      in.skip(id == 1033 ? (OdInt64(size) - 28 + 2) / 3 * 3 : OdInt64(size) - 28);
      break;
    case 1034:
      m_bFlag1034 = in.readBigEndian(2) == 1;
      break;
    case 1037:
      m_nGlobalAngle = in.int32();
      break;
    case 1046:
      m_nIndexedColourCount = in.int16();
      break;
    case 1047:
      m_nTransparencyIndex = in.int16();
      break;
    default:
      in.skip(size);
      break;
    }
  }
  return counted() == OdInt64(length) ? 0 : -4;
}

void CPsdImage::SkipLayerAndMaskInfo(Reader& in) {
  in.skip(OdInt64(in.readBigEndian(4)));
}

int CPsdImage::ReadImageData(Reader& in) {
  // Data that ends before the pixels is not an error: the load succeeds without a picture.
  if (in.ended())
    return 0;
  std::uint32_t compression = in.readBigEndian(2);
  if (in.ended())
    return 0;
  if (compression == 2)
    return -10;
  if (compression == 3)
    return -11;
  if (compression > 1)
    return -12;
  if (m_nDepth != 8 && m_nDepth != 16)
    return -9;
  if (m_nWidth <= 0 || m_nHeight <= 0 || m_nChannels <= 0)
    return -9;

  // 1 or 2, as other depths were refused above.
  const int bytesPerSample = m_nDepth / 8;
  // Each product counted once the one before it is known to be small: none overflows.
  const OdInt64 pixels = OdInt64(m_nWidth) * m_nHeight;
  if (pixels > kMaxBytes)
    return -6;
  const OdInt64 total = OdInt64(m_nChannels) * pixels * bytesPerSample;
  // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and occupy 16.
  const OdInt64 dibBytes = (OdInt64(m_nWidth) * 3 + 3) / 4 * 4 * m_nHeight;
  if (total > kMaxBytes || dibBytes > kMaxBytes)
    return -6;

  // The channels the colour mode reads.
  int used = 0;
  // Further channels, such as alpha, do not affect the colour, so no sample plane is made for
  // them.
  switch (m_nColourMode) {
  case kModeGrey:
  case kModeDuotone:
  case kModeIndexed:
    used = 1;
    break;
  case kModeRgb:
  case kModeLab:
  case kModeMultichannel:
    used = m_nChannels < 3 ? m_nChannels : 3;
    break;
  case kModeCmyk:
    used = m_nChannels < 4 ? m_nChannels : 4;
    break;
  default:
    break;
  }
  if (m_nColourMode == kModeMultichannel && m_nChannels > 3)
    used = 4;

  // One plane of sample values per channel used.
  std::vector<std::uint16_t> samples;
  try {
    const OdInt64 planeBytes = pixels * bytesPerSample;
    // Widens a plane to 16-bit samples; two-byte samples are stored high byte first.
    auto store = [&](int channel, const std::uint8_t* bytes) {
      std::uint16_t* plane = samples.data() + OdInt64(channel) * pixels;
      for (OdInt64 p = 0; p < pixels; ++p)
        plane[p] =
            bytesPerSample == 2 ? std::uint16_t((bytes[2 * p] << 8) | bytes[2 * p + 1]) : bytes[p];
    };
    if (compression == 0) {
      // Raw planes in channel order; a mode without a reader reads nothing and makes no picture.
      if (used == 0 || m_nColourMode == kModeMultichannel)
        return 0;
      // Checked before the planes are allocated, so a short file cannot ask for large buffers.
      if (in.remaining() < planeBytes * used)
        return 0;
      samples.assign(std::size_t(pixels * used), 0);
      std::vector<std::uint8_t> plane(static_cast<std::size_t>(planeBytes));
      for (int c = 0; c < used; ++c) {
        if (!in.read(plane.data(), plane.size()))
          return 0;
        store(c, plane.data());
      }
    } else {
      // PackBits runs, the write position running on from channel to channel and never past
      // the buffer; the decoding stops at the end of the file.
      in.skip(OdInt64(m_nChannels) * m_nHeight * 2);
      // Every byte of a run gives at most 128: data too short for the picture is refused before
      // its buffers are made.
      if (total > (in.remaining() + 1) * 128)
        return -6;
      // Bytes the file does not supply keep this fill value.
      std::vector<std::uint8_t> planar(std::size_t(total), 0xFE);
      OdInt64 position = 0;
      for (int c = 0; c < m_nChannels && !in.ended(); ++c) {
        const OdInt64 channelEnd = (c + 1) * planeBytes;
        // A run may cross the channel's end; position then already lies in the next channel, which
        // goes on from there.
        while (position < channelEnd && !in.ended()) {
          std::uint8_t control = 0;
          if (!in.read(&control, 1))
            break;
          // Below 128 the control byte is followed by control + 1 literal bytes: 2 copies 3 bytes.
          if (control < 128) {
            for (int i = 0; i <= control; ++i) {
              std::uint8_t byte = 0;
              if (!in.read(&byte, 1))
                break;
              if (position < total)
                planar[std::size_t(position)] = byte;
              ++position;
            }
          } else if (control > 128) {
            std::uint8_t byte = 0;
            if (!in.read(&byte, 1))
              break;
            for (int i = 0; i < 257 - control; ++i, ++position)
              if (position < total)
                planar[std::size_t(position)] = byte;
          }
        }
      }
      samples.assign(std::size_t(pixels * used), 0);
      for (int c = 0; c < used; ++c)
        store(c, planar.data() + c * planeBytes);
    }
    // Made only after the samples are decoded, so a data error above returns before any picture
    // exists.
    if (CreatePixels() != 0)
      return -9;
    ConvertToPixels(samples, pixels);
  } catch (const std::bad_alloc&) {
    deletePixels();
    return -6;
  }
  return 0;
}

int CPsdImage::CreatePixels() {
  // White where a colour mode paints nothing.
  m_pixels.assign(std::size_t(OdInt64(pitch()) * m_nHeight), 0xFF);
  m_bPicture = true;
  return 0;
}

void CPsdImage::ConvertToPixels(const std::vector<std::uint16_t>& samples, OdInt64 pixels) {
  // 256 or 65536, one more than the largest sample, so a full sample divided by it stays just
  // below 1.
  const float full = floatPower(2.0f, m_nDepth);
  // 16-bit samples keep their high byte: 0xABCD becomes 0xAB.
  const int shift = m_nDepth == 16 ? 8 : 0;
  auto sample = [&](int channel, OdInt64 p) { return samples[std::size_t(channel * pixels + p)]; };
  // Ink is stored inverted: sample 0 is full ink (1.0), and 255 at 8 bits leaves 1/256.
  auto ink = [&](int channel, OdInt64 p) {
    return double(1.0f - float(sample(channel, p)) / full);
  };
  // The palette is used only when it is complete, 768 bytes; otherwise the pixels stay white.
  const bool indexed =
      m_nColourMode == kModeIndexed && m_colourModeData.size() == 768 && m_nIndexedColourCount >= 1;
  const std::size_t rowBytes = pitch();
  for (OdInt32 y = 0; y < m_nHeight; ++y) {
    // The first row of the file is the top one: the last row of the bottom-up layout.
    std::uint8_t* row = m_pixels.data() + std::size_t(m_nHeight - 1 - y) * rowBytes;
    for (OdInt32 x = 0; x < m_nWidth; ++x) {
      const OdInt64 p = OdInt64(y) * m_nWidth + x;
      COLORREF colour = 0;
      switch (m_nColourMode) {
      case kModeGrey:
      case kModeDuotone: {
        BYTE g = BYTE(sample(0, p) >> shift);
        colour = RGB(g, g, g);
        break;
      }
      case kModeIndexed: {
        if (!indexed)
          continue;
        BYTE i = BYTE(sample(0, p) >> shift);
        // The table is stored by component: 256 reds, then 256 greens, then 256 blues.
        colour = RGB(m_colourModeData[i], m_colourModeData[256 + i], m_colourModeData[512 + i]);
        break;
      }
      case kModeRgb:
        if (m_nChannels < 3)
          continue;
        colour = RGB(BYTE(sample(0, p) >> shift), BYTE(sample(1, p) >> shift),
                     BYTE(sample(2, p) >> shift));
        break;
      case kModeCmyk:
        if (m_nChannels < 4)
          continue;
        colour = CmykToRgb(ink(0, p), ink(1, p), ink(2, p), ink(3, p));
        break;
      case kModeMultichannel:
        if (m_nChannels < 3)
          continue;
        // With three channels there is no black plane to read, so black ink is taken as 0.
        colour = CmykToRgb(ink(0, p), ink(1, p), ink(2, p), m_nChannels == 3 ? 0.0 : ink(3, p));
        break;
      case kModeLab: {
        if (m_nChannels < 3)
          continue;
        // Lightness is scaled to 0 to 99, a and b to -128 to 127. At 8 bits, samples 128, 128, 128
        // give 50, 0, 0.
        int l = int(float(sample(0, p)) / (full / 100.0f));
        int a = int(float(sample(1, p)) / (full / 256.0f) - 128.0f);
        int b = int(float(sample(2, p)) / (full / 256.0f) - 128.0f);
        colour = LabToRgb(l, a, b);
        break;
      }
      default:
        continue;
      }
      std::uint8_t* pixel = row + std::size_t(x) * 3;
      pixel[0] = GetBValue(colour);
      pixel[1] = GetGValue(colour);
      pixel[2] = GetRValue(colour);
    }
  }
}

COLORREF CPsdImage::CmykToRgb(double c, double m, double y, double k) {
  auto channel = [k](double ink) {
    // Black covers its share first and the ink darkens what is left: k = 0.5 and ink = 0.5 leave
    // 0.25 of the light, which rounds to 64.
    return clampByte(std::floor((1.0 - (k + (1.0 - k) * ink)) * 255.0 + 0.5));
  };
  return RGB(channel(c), channel(m), channel(y));
}

COLORREF CPsdImage::LabToRgb(int l, int a, int b) {
  double fy = (l + 16) / 116.0;
  double fx = a / 500.0 + fy;
  double fz = fy - b / 200.0;
  // Inverse of the CIE Lab curve, cubic except near black, where a straight line takes over. The
  // factors below are the D65 white point, so l = 100 with a = b = 0 gives white.
  auto finish = [](double f) {
    double cube = f * f * f;
    return cube > 0.008856 ? cube : (f - 16.0 / 116.0) / 7.787;
  };
  return XyzToRgb(finish(fx) * 95.047, finish(fy) * 100.0, finish(fz) * 108.883);
}

COLORREF CPsdImage::XyzToRgb(double x, double y, double z) {
  x /= 100.0;
  y /= 100.0;
  z /= 100.0;
  double rgb[3] = {3.2406 * x - 1.5372 * y - 0.4986 * z, -0.9689 * x + 1.8758 * y + 0.0415 * z,
                   0.0557 * x - 0.2040 * y + 1.0570 * z};
  BYTE out[3];
  for (int i = 0; i < 3; ++i) {
    double v = rgb[i];
    // The sRGB transfer curve. Negative values, from colours outside sRGB, take the linear branch,
    // so pow never sees a negative base.
    v = v > 0.0031308 ? 1.055 * std::pow(v, 1.0 / 2.4) - 0.055 : 12.92 * v;
    // Linear 0.5 becomes 0.735 and then 188. Scaling by 256 takes 1.0 to 256, which the clamp
    // brings back to 255.
    out[i] = clampByte(std::trunc(v * 256.0));
  }
  return RGB(out[0], out[1], out[2]);
}
