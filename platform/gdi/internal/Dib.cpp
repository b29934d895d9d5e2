/*
 * Checks a caller's BITMAPINFO, copies its header fields and colour table into a DibFormat, and
 * then describes the pixel bits as a SourceImage. dibSource relies on the limits readDibFormat has
 * enforced, so that call has to succeed first. Uncompressed and bit-field data are used in place,
 * so the caller's bits must outlast the source image, while RLE data is decoded into a buffer the
 * image owns. defaultColors stands apart and builds starting colour tables by depth.
 */
#include "platform/gdi/internal/Dib.h"

#include "platform/gdi/WinGdi.h"

#include <algorithm>
#include <cstring>

namespace lumdex::gdi {
namespace {

constexpr LONG kLargestSide = 32767;
// A header larger than this is no header.
constexpr DWORD kLargestHeader = 4096;
// Decoded RLE images larger than this are refused.
constexpr std::size_t kMostDecodedPixels = std::size_t{1} << 26;

// COLORREF keeps red in its low byte and RGBQUAD stores blue first, so 0x000000FF becomes {0, 0,
// 255, 0}.
RGBQUAD quadOf(COLORREF color) {
  return RGBQUAD{GetBValue(color), GetGValue(color), GetRValue(color), 0};
}

// Decodes RLE8 or RLE4 data into 8-bit indices of `area`: rows from the bottom as the data runs,
// each run cut at its row's end and at the area.
void decodeRle(const BYTE* data, std::size_t size, bool fourBits, LONG width, LONG height,
               const RECT& area, std::vector<BYTE>& pixels) {
  const LONG areaWidth = area.right - area.left;
  // Pixels outside the area are dropped here rather than skipped in the data, because each
  // position depends on the codes before it. With an area at left 10, top 5 and 20 wide, the pixel
  // x 12, y 6 lands at index 1 * 20 + 2 = 22.
  auto put = [&](LONG x, LONG rowFromBottom, BYTE value) {
    const LONG y = height - 1 - rowFromBottom; // top-down
    if (x < area.left || x >= area.right || y < area.top || y >= area.bottom)
      return;
    pixels[static_cast<std::size_t>(y - area.top) * areaWidth + (x - area.left)] = value;
  };
  std::size_t at = 0;
  LONG x = 0;
  LONG row = 0;
  // Each code takes two bytes, so a lone last byte ends the decoding.
  while (at + 1 < size && row < height) {
    const BYTE count = data[at];
    const BYTE value = data[at + 1];
    at += 2;
    // A run never wraps: what passes the width is lost, and only an end-of-line or delta code
    // changes the row. In RLE4, count 5 with value 0x3A gives 3, A, 3, A, 3.
    if (count > 0) {
      // An encoded run; in RLE4 the two nibbles alternate.
      for (int i = 0; i < count && x < width; ++i, ++x)
        put(x, row, fourBits ? static_cast<BYTE>(i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
      continue;
    }
    switch (value) {
    case 0: // end of line
      x = 0;
      ++row;
      break;
    case 1: // end of bitmap
      return;
    case 2: // delta
      if (at + 1 >= size)
        return;
      // Moves right and up the image, since rows count from the bottom; the pixels passed over
      // keep the index 0 the buffer was filled with.
      x += data[at];
      row += data[at + 1];
      at += 2;
      break;
    default: { // an absolute run of `value` pixels, padded to a word
      // RLE4 packs two pixels to a byte, rounded up: 5 pixels take 3 bytes.
      const std::size_t bytes = fourBits ? (value + 1u) / 2 : value;
      if (at + bytes > size)
        return;
      for (int i = 0; i < value && x < width; ++i, ++x) {
        const BYTE byte = data[at + (fourBits ? i / 2 : i)];
        put(x, row, fourBits ? static_cast<BYTE>(i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
      }
      // Steps over the whole run even if the row's end cut it short, or the next code would be
      // read from pixel data. 3 bytes of pixels advance by 4.
      at += (bytes + 1) & ~std::size_t{1};
      break;
    }
    }
  }
}

} // namespace

PixelFormat DibFormat::pixelFormat() const {
  return PixelFormat(bitsPerPixel, compression, masks.data(), colors);
}

// Every refusal comes before `format` is reset, so a false return leaves it as it was. The memory
// behind `info` must hold the full header and the masks or colour table it announces, as no size
// is passed to check against.
bool readDibFormat(const BITMAPINFO* info, UINT usage, const DeviceContext* context, bool twoBits,
                   DibFormat& format) {
  if (!info)
    return false;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > kLargestHeader ||
      header.biWidth <= 0 || header.biWidth > kLargestSide || header.biHeight == 0 ||
      header.biHeight < -kLargestSide || header.biHeight > kLargestSide)
    return false;
  const WORD depth = header.biBitCount;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32 &&
      !(twoBits && depth == 2))
    return false;
  const DWORD compression = header.biCompression;
  const bool topDown = header.biHeight < 0;
  switch (compression) {
  case BI_RGB:
    break;
  case BI_RLE8:
  case BI_RLE4:
    // RLE rows run from the bottom, so a top-down height is refused. The data size is required
    // because it is the only bound decodeRle has on its reads.
    if (depth != (compression == BI_RLE8 ? 8 : 4) || topDown || header.biSizeImage == 0)
      return false;
    break;
  case BI_BITFIELDS:
    if (depth != 16 && depth != 32)
      return false;
    break;
  default:
    return false;
  }
  if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)
    return false;
  format = DibFormat{};
  format.width = header.biWidth;
  // The range check above makes this negation safe from overflow.
  format.height = topDown ? -header.biHeight : header.biHeight;
  format.topDown = topDown;
  format.bitsPerPixel = depth;
  format.compression = compression;
  format.stride = dibStride(format.width, depth);
  format.imageSize = header.biSizeImage;
  const auto* afterHeader = reinterpret_cast<const BYTE*>(info) + header.biSize;
  if (compression == BI_BITFIELDS) {
    // The masks follow a 40-byte header; larger headers hold them at the same offset.
    std::memcpy(format.masks.data(), reinterpret_cast<const BYTE*>(info) + sizeof(BITMAPINFOHEADER),
                sizeof format.masks);
    if (header.biSize == sizeof(BITMAPINFOHEADER))
      afterHeader += sizeof format.masks;
  }
  if (depth <= 8) {
    const DWORD most = 1u << depth;
    // Zero means a full table, and larger counts are cut to what the depth can index: at 4 bits,
    // 300 becomes 16.
    const DWORD entries = header.biClrUsed != 0 ? std::min(header.biClrUsed, most) : most;
    if (usage == DIB_RGB_COLORS) {
      const auto* quads = reinterpret_cast<const RGBQUAD*>(afterHeader);
      format.quads.assign(quads, quads + entries);
    } else {
      const auto* indices = reinterpret_cast<const WORD*>(afterHeader);
      static const PaletteObject none;
      const PaletteObject& palette = context ? selectedPalette(*context) : none;
      for (DWORD i = 0; i < entries; ++i) {
        const WORD index = indices[i];
        // An index past the palette's end takes its first entry; with an empty palette, or no
        // context, every colour is black.
        const PALETTEENTRY entry = index < palette.entries.size() ? palette.entries[index]
                                   : palette.entries.empty()      ? PALETTEENTRY{0, 0, 0, 0}
                                                                  : palette.entries.front();
        format.quads.push_back(RGBQUAD{entry.peBlue, entry.peGreen, entry.peRed, 0});
      }
    }
    format.colors = colorsOf(format.quads);
  }
  return true;
}

bool dibSource(const DibFormat& format, const void* bits, const RECT& area, SourceImage& source) {
  source = SourceImage{};
  source.width = format.width;
  source.height = format.height;
  source.topDown = format.topDown;
  source.format = format.pixelFormat();
  if (format.compression != BI_RLE8 && format.compression != BI_RLE4) {
    source.bits = static_cast<const BYTE*>(bits);
    source.stride = format.stride;
    // For data used in place `area` plays no part, and null bits give false though the other
    // fields are already set.
    return bits != nullptr;
  }
  if (!bits)
    return false;
  // Decoded as an 8-bit image of the area alone.
  const RECT inside{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0),
                    std::min<LONG>(area.right, format.width),
                    std::min<LONG>(area.bottom, format.height)};
  if (inside.left >= inside.right || inside.top >= inside.bottom)
    return false;
  const auto areaWidth = static_cast<std::size_t>(inside.right - inside.left);
  const auto areaHeight = static_cast<std::size_t>(inside.bottom - inside.top);
  // An area of 8192 x 8192 is exactly the limit and still passes.
  if (areaWidth * areaHeight > kMostDecodedPixels)
    return false;
  source.owned.assign(areaWidth * areaHeight, 0);
  decodeRle(static_cast<const BYTE*>(bits), format.imageSize, format.compression == BI_RLE4,
            format.width, format.height, inside, source.owned);
  // The buffer holds only the clipped area, so its offset within the full bitmap is recorded.
  source.left = inside.left;
  source.top = inside.top;
  source.width = static_cast<int>(areaWidth);
  source.height = static_cast<int>(areaHeight);
  // decodeRle has already flipped the rows and packs them without padding, hence a stride equal to
  // the width.
  source.topDown = true;
  source.stride = static_cast<LONG>(areaWidth);
  source.bits = source.owned.data();
  // RLE4 becomes 8 bits too, as each decoded index has its own byte.
  source.format = PixelFormat(8, BI_RGB, nullptr, format.colors);
  return true;
}

std::vector<RGBQUAD> defaultColors(int bitsPerPixel) {
  switch (bitsPerPixel) {
  case 1:
    return {quadOf(0), quadOf(0x00FFFFFF)};
  case 2:
    return {quadOf(0), quadOf(0x00808080), quadOf(0x00C0C0C0), quadOf(0x00FFFFFF)};
  case 4:
  case 8: {
    std::vector<PALETTEENTRY> system(20);
    GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, 20, system.data());
    auto quad = [](const PALETTEENTRY& entry) {
      return RGBQUAD{entry.peBlue, entry.peGreen, entry.peRed, 0};
    };
    if (bitsPerPixel == 4) {
      // The sixteen colours of VGA: the system colours without the four light tones.
      std::vector<RGBQUAD> colors;
      for (std::size_t i = 0; i < system.size(); ++i)
        if (i < 8 || i >= 12)
          colors.push_back(quad(system[i]));
      return colors;
    }
    // The table adds up to 256: ten system colours, a 6 x 6 x 6 cube (216), twenty greys, then the
    // other ten system colours.
    std::vector<RGBQUAD> colors;
    for (std::size_t i = 0; i < 10; ++i)
      colors.push_back(quad(system[i]));
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          colors.push_back(quadOf(RGB(static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51),
                                      static_cast<BYTE>(b * 51))));
    for (int i = 1; i <= 20; ++i) {
      // Runs from 12 to 242, leaving out black and white, which the cube already holds.
      const auto grey = static_cast<BYTE>(i * 255 / 21);
      colors.push_back(quadOf(RGB(grey, grey, grey)));
    }
    for (std::size_t i = 10; i < 20; ++i)
      colors.push_back(quad(system[i]));
    return colors;
  }
  default:
    return {};
  }
}

} // namespace lumdex::gdi
