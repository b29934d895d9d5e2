/*
 * Decodes Windows bitmaps from a stream into OdExGiRasterImage objects and writes images back out
 * as uncompressed bitmaps. Reading checks the headers, takes the bytes before the pixel data as
 * palette or bit masks, tests the promised size against the stream and the limit, and then
 * allocates. Run-length data goes through decodeRle, bit-field pixels are spread to 32 bits
 * through Mask, and other pixels are kept as stored. Rows are held bottom line first, the order in
 * which the writer puts them out.
 */
#include "modules/rasterservices/ExBmpCodec.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

// The largest pixel array a bitmap may ask for.
constexpr OdUInt64 kMaxPixelBytes = kExRasterMaxPixelBytes;

OdUInt32 u32(const OdUInt8* b) {
  return OdUInt32(b[0]) | OdUInt32(b[1]) << 8 | OdUInt32(b[2]) << 16 | OdUInt32(b[3]) << 24;
}
OdUInt16 u16(const OdUInt8* b) {
  return OdUInt16(b[0] | b[1] << 8);
}

// Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
// gives 4 words, so 16 bytes.
OdUInt64 lineSizeOf(OdUInt64 width, OdUInt32 depth) {
  return (width * depth + 31) / 32 * 4;
}

// Reads up to `count` bytes; the number read.
OdUInt64 readSome(OdStreamBuf* stream, OdUInt8* buffer, OdUInt64 count) {
  // Measures what is left before reading, so a short stream gives a smaller count instead of a
  // read past its end.
  const OdUInt64 position = stream->tell();
  const OdUInt64 length = stream->length();
  const OdUInt64 available = length > position ? std::min(count, length - position) : 0;
  if (available > 0)
    stream->getBytes(buffer, OdUInt32(available));
  return available;
}

// One colour channel of a bit-field pixel, widened to 8 bits by a whole factor. For the mask
// 0x7C00 the shift is 10 and the scale 255 / 31 = 8, so a full channel becomes 248.
struct Mask {
  OdUInt32 mask = 0;
  OdUInt32 shift = 0;
  OdUInt32 scale = 0;
  explicit Mask(OdUInt32 value = 0) : mask(value) {
    if (mask != 0) {
      // A zero mask must skip this, as the shift by 32 and the division by 0 would be undefined.
      shift = OdUInt32(std::countr_zero(mask));
      scale = 255 / (mask >> shift);
    }
  }
  OdUInt8 of(OdUInt32 pixel) const {
    return mask ? OdUInt8(std::min<OdUInt32>(255, scale * ((pixel & mask) >> shift))) : 0;
  }
};

// Run-length data into rows of `lineSize` bytes, scan line 0 first; writes past the array are
// dropped.
void decodeRle(OdStreamBuf* stream, std::vector<OdUInt8>& pixels, OdUInt64 lineSize, bool rle4) {
  OdUInt64 row = 0;
  OdUInt64 column = 0;
  bool low = false;
  // The column test keeps a run that is too long from spilling into the next row. In 4-bit data
  // the high half overwrites the byte and the low half is merged into it, so the high half has to
  // come first.
  const auto put = [&](OdUInt8 value, bool half) {
    const OdUInt64 at = row * lineSize + column;
    if (column < lineSize && at < pixels.size()) {
      if (!rle4)
        pixels[at] = value;
      else if (!half)
        pixels[at] = OdUInt8(value & 0xF0);
      else
        pixels[at] = OdUInt8(pixels[at] | (value & 0x0F));
    }
  };
  const auto advance = [&]() {
    if (!rle4) {
      ++column;
    } else if (low) {
      low = false;
      ++column;
    } else {
      low = true;
    }
  };
  try {
    while (!stream->isEof()) {
      // Data comes in byte pairs. A count above 0 repeats the code; a count of 0 makes the code an
      // escape: 0 ends the row, 1 ends the picture, 2 moves the position, and 3 or more starts
      // that many literal pixels.
      const OdUInt8 count = stream->getByte();
      const OdUInt8 code = stream->getByte();
      if (count > 0) {
        for (OdUInt32 i = 0; i < count; ++i) {
          // A 4-bit run alternates the halves of its code: count 3 with code 0x12, begun on a
          // whole byte, writes 0x12 and then 0x10.
          const OdUInt8 value = rle4 ? (low ? OdUInt8(code & 0x0F) : OdUInt8(code & 0xF0)) : code;
          put(value, low);
          advance();
        }
        continue;
      }
      if (code == 0) {
        ++row;
        column = 0;
        low = false;
      } else if (code == 1) {
        return;
      } else if (code == 2) {
        const OdUInt8 dx = stream->getByte();
        const OdUInt8 dy = stream->getByte();
        column += rle4 ? dx / 2 : dx;
        row += dy;
      } else {
        OdUInt8 value = 0;
        for (OdUInt32 i = 0; i < code; ++i) {
          if (!rle4) {
            value = stream->getByte();
            put(value, false);
          } else {
            // Two literal pixels share a byte, so a new one is fetched at even steps.
            if (i % 2 == 0)
              value = stream->getByte();
            const OdUInt8 half = i % 2 == 0 ? OdUInt8(value & 0xF0) : OdUInt8(value << 4);
            put(low ? OdUInt8(half >> 4) : half, low);
          }
          advance();
        }
        // Literal data is padded to an even number of bytes. Five 4-bit pixels take 3 bytes, so
        // one more is read and dropped; otherwise the next pair would start one byte early.
        const OdUInt32 bytes = rle4 ? (code + 1) / 2 : code;
        if (bytes % 2 == 1)
          stream->getByte();
      }
    }
  } catch (const OdError&) {
    // Data that ends early keeps what was decoded.
  }
}

} // namespace

OdGiRasterImagePtr exRasterReadBmp(OdStreamBuf* stream, OdUInt64 start) {
  // The two letters are already consumed: these are the 12 remaining bytes of the file header and
  // the 4-byte size of the next one. Positions are 2 less than in the file, so the data offset at
  // 10 is read from 8.
  OdUInt8 fileHeader[16] = {};
  if (readSome(stream, fileHeader, 16) < 16)
    return OdGiRasterImagePtr();
  const OdUInt64 dataOffset = u32(fileHeader + 8);
  const OdUInt32 headerSize = u32(fileHeader + 12);
  if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 &&
      headerSize != 108 && headerSize != 124)
    return OdGiRasterImagePtr();
  OdUInt8 header[124] = {};
  // The size field has been read, so positions in this buffer are 4 less than in the format's
  // structure.
  if (readSome(stream, header, headerSize - 4) < headerSize - 4)
    return OdGiRasterImagePtr();
  OdSmartPtr<OdExGiRasterImage> image = OdRxObjectImpl<OdExGiRasterImage>::createObject();
  OdInt64 width = 0;
  OdInt64 height = 0;
  bool topDown = false;
  OdUInt32 compression = 0;
  const bool core = headerSize == 12;
  if (core) {
    width = OdInt16(u16(header));
    height = OdInt16(u16(header + 2));
    image->m_depth = OdUInt8(u16(header + 6));
  } else {
    width = OdInt32(u32(header));
    height = OdInt32(u32(header + 4));
    image->m_depth = OdUInt8(u16(header + 10));
    compression = u32(header + 12);
    image->m_xResolution = OdInt32(u32(header + 20));
    image->m_yResolution = OdInt32(u32(header + 24));
    image->m_units = 3;
  }
  // A negative height means the top row is stored first. Negating in 64 bits also works for
  // -2147483648, which has no positive 32-bit counterpart.
  if (height < 0) {
    topDown = true;
    height = -height;
  }
  if (compression > 3 || width <= 0 || height <= 0)
    return OdGiRasterImagePtr();
  const OdUInt32 depth = image->m_depth;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
    return OdGiRasterImagePtr();
  if (compression == 3 && depth != 16 && depth != 32)
    return OdGiRasterImagePtr();
  if ((compression == 1 && depth != 8) || (compression == 2 && depth != 4))
    return OdGiRasterImagePtr();

  // The palette: what lies between the end of the headers and the pixel data.
  const OdUInt64 headersEnd = stream->tell();
  const OdUInt64 length = stream->length();
  // The offset counts from the "BM", hence start; 0 is taken as data directly after the headers.
  // An offset pointing back into the headers leaves no palette, and pixels are read from where the
  // headers end.
  const OdUInt64 dataStart = dataOffset == 0 ? headersEnd : start + dataOffset;
  OdUInt64 paletteBytes = dataStart > headersEnd ? dataStart - headersEnd : 0;
  paletteBytes = std::min(paletteBytes, length > headersEnd ? length - headersEnd : 0);
  std::vector<OdUInt8> palette(static_cast<std::size_t>(paletteBytes));
  if (paletteBytes > 0)
    stream->getBytes(palette.data(), OdUInt32(paletteBytes));
  if (dataStart > stream->tell())
    stream->seek(OdInt64(std::min(dataStart, length)), 0);

  // The order is red, green, blue, alpha. Headers of 52 bytes and more carry the masks themselves;
  // after a 40-byte header they lie before the pixels and have just been read as the palette.
  OdUInt32 masks[4] = {};
  if (compression == 3) {
    if (headerSize >= 52) {
      masks[0] = u32(header + 36);
      masks[1] = u32(header + 40);
      masks[2] = u32(header + 44);
      if (headerSize >= 56)
        masks[3] = u32(header + 48);
    } else {
      if (palette.size() < 12)
        return OdGiRasterImagePtr();
      for (int i = 0; i < 3; ++i)
        masks[i] = u32(palette.data() + 4 * i);
      if (palette.size() >= 16 && palette.size() <= 19)
        masks[3] = u32(palette.data() + 12);
    }
    if (masks[0] == 0 && masks[1] == 0 && masks[2] == 0)
      return OdGiRasterImagePtr();
    palette.clear();
  } else if (core) {
    // Entries of three bytes become blue, green, red, 0.
    std::vector<OdUInt8> expanded;
    for (std::size_t i = 0; i + 3 <= palette.size(); i += 3)
      expanded.insert(expanded.end(), {palette[i], palette[i + 1], palette[i + 2], OdUInt8(0)});
    palette.swap(expanded);
  } else if (depth > 8) {
    // Pixels above 8 bits hold their own colours, and a palette left here would make pixelFormat()
    // report a 32-bit layout.
    palette.clear();
  }

  const OdUInt64 lineSize = lineSizeOf(OdUInt64(width), depth);
  const OdUInt64 pixelBytes = lineSize * OdUInt64(height);
  const OdUInt64 remaining = length > stream->tell() ? length - stream->tell() : 0;
  // A plain bitmap must bring at least half of its pixels, a run-length one what its runs can
  // expand to: headers that promise more give no image.
  const OdUInt64 reachable = compression == 0 ? remaining * 2 : remaining * 128 + 4096;
  // With 1000 bytes left, plain data may claim 2000 bytes and other data 132096. A two-byte run
  // yields at most 255 bytes, below 128 for each byte read. The test has to come before the
  // allocation.
  if (pixelBytes > kMaxPixelBytes || pixelBytes > reachable || width > 0x7FFFFFFF)
    return OdGiRasterImagePtr();
  image->m_width = OdUInt32(width);
  image->m_height = OdUInt32(height);
  std::vector<OdUInt8> pixels(static_cast<std::size_t>(pixelBytes), 0);
  if (compression == 1 || compression == 2) {
    decodeRle(stream, pixels, lineSize, compression == 2);
  } else {
    const OdUInt64 read = readSome(stream, pixels.data(), pixelBytes);
    (void)read;
    // Images are kept bottom row first, so a top-down file is reversed: with 3 rows, row 0 goes to
    // 2 and row 2 to 0.
    if (topDown) {
      std::vector<OdUInt8> flipped(pixels.size());
      for (OdUInt64 row = 0; row < OdUInt64(height); ++row)
        std::memcpy(flipped.data() + (OdUInt64(height) - 1 - row) * lineSize,
                    pixels.data() + row * lineSize, std::size_t(lineSize));
      pixels.swap(flipped);
    }
  }
  if (compression == 3) {
    const Mask channels[4] = {Mask(masks[0]), Mask(masks[1]), Mask(masks[2]), Mask(masks[3])};
    const OdUInt64 outLine = lineSizeOf(OdUInt64(width), 32);
    // Tested again because 16-bit pixels double in size here: 200 MiB of rows would become 400.
    if (outLine * OdUInt64(height) > kMaxPixelBytes)
      return OdGiRasterImagePtr();
    std::vector<OdUInt8> converted(std::size_t(outLine * OdUInt64(height)));
    for (OdUInt64 row = 0; row < OdUInt64(height); ++row) {
      for (OdUInt64 x = 0; x < OdUInt64(width); ++x) {
        const OdUInt8* source = pixels.data() + row * lineSize + x * (depth / 8);
        const OdUInt32 pixel = depth == 16 ? u16(source) : u32(source);
        OdUInt8* target = converted.data() + row * outLine + x * 4;
        // Stored as blue, green, red, alpha. With 5-6-5 masks the pixel 0xF800 becomes 0, 0, 248,
        // 255, since a missing alpha mask means opaque.
        target[0] = channels[2].of(pixel);
        target[1] = channels[1].of(pixel);
        target[2] = channels[0].of(pixel);
        target[3] = masks[3] ? channels[3].of(pixel) : 255;
      }
    }
    pixels.swap(converted);
    image->m_depth = 32;
  }
  image->m_pixels.resize(OdUInt32(pixels.size()));
  if (!pixels.empty())
    std::memcpy(image->m_pixels.asArrayPtr(), pixels.data(), pixels.size());
  image->m_palette.resize(OdUInt32(palette.size()));
  if (!palette.empty())
    std::memcpy(image->m_palette.asArrayPtr(), palette.data(), palette.size());
  return image;
}

bool exRasterWriteBmp(const OdGiRasterImage* image, OdStreamBuf* stream) {
  if (!image || !stream)
    return false;
  const OdUInt64 lineSize = image->scanLineSize();
  const OdUInt32 height = image->pixelHeight();
  const OdUInt32 paletteBytes = image->paletteDataSize();
  // The total goes into a 32-bit file field, so larger images are refused before anything is
  // written. The 54 is the 14-byte file header plus the 40-byte information header.
  const OdUInt64 total = lineSize * height + paletteBytes + 54;
  if (total > 0xFFFFFFFFu)
    return false;
  double xResolution = 0.0;
  double yResolution = 0.0;
  image->defaultResolution(xResolution, yResolution);
  OdUInt8 header[54] = {'B', 'M'};
  const auto put32 = [&header](int offset, OdUInt32 value) {
    for (int i = 0; i < 4; ++i)
      header[offset + i] = OdUInt8(value >> (8 * i));
  };
  put32(2, OdUInt32(total));
  put32(10, paletteBytes + 54);
  put32(14, 40);
  put32(18, image->pixelWidth());
  // A positive height tells readers that the bottom row comes first, which matches the order of
  // the scan lines.
  put32(22, height);
  header[26] = 1;
  header[28] = OdUInt8(image->colorDepth());
  header[29] = OdUInt8(image->colorDepth() >> 8);
  put32(38, OdUInt32(OdInt32(xResolution)));
  put32(42, OdUInt32(OdInt32(yResolution)));
  try {
    stream->putBytes(header, 54);
    if (paletteBytes > 0) {
      std::vector<OdUInt8> palette(paletteBytes);
      image->paletteData(palette.data());
      stream->putBytes(palette.data(), paletteBytes);
    }
    if (const OdUInt8* data = image->scanLinesData(); data && lineSize * height > 0) {
      stream->putBytes(data, OdUInt32(lineSize * height));
    } else {
      std::vector<OdUInt8> line(static_cast<std::size_t>(lineSize));
      for (OdUInt32 row = 0; row < height; ++row) {
        image->scanLines(line.data(), row, 1);
        stream->putBytes(line.data(), OdUInt32(lineSize));
      }
    }
  } catch (const OdError&) {
    return false;
  }
  return true;
}
