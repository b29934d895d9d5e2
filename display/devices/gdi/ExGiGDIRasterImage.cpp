// Raster images through GDI: an upright image stretched by GDI in one call, a view zoomed into at
// most two image pixels each way painted as up to four rectangles, any other orientation
// resampled pixel by pixel; transparency through an AND mask and an OR colour image.

#include "display/devices/gdi/ExGiGDIGeometry.h"

#include "geometry/values/OdGeMatrix2d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGiBitonalRasterTransformer.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdRasterProcessingServices.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/system/RxDynamicLinker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Brightness and contrast count as neutral within this distance of 50, fade within this distance
// of 0.
constexpr double kAdjustmentTolerance = 1e-10;

// Rounds half up, saturating at the 32-bit range.
OdInt32 roundSaturated(double value) {
  // NaN is the one value unequal to itself. It would pass both range checks below and reach the
  // integer cast, whose result is then undefined, so it becomes 0 here.
  if (!(value == value))
    return 0;
  // Halves go towards positive infinity on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
  const double rounded = std::floor(value + 0.5);
  // The limits are tested before the cast because converting a double outside the 32-bit range is
  // undefined.
  if (rounded >= double(std::numeric_limits<OdInt32>::max()))
    return std::numeric_limits<OdInt32>::max();
  if (rounded <= double(std::numeric_limits<OdInt32>::min()))
    return std::numeric_limits<OdInt32>::min();
  return OdInt32(rounded);
}

// The image's pixels and palette, read once.
struct ImagePixels {
  // Takes a private copy of everything the drawing needs, so color() and index() work on plain
  // memory and never go back to the image object.
  explicit ImagePixels(const OdGiRasterImage& image)
      : width(image.pixelWidth()), height(image.pixelHeight()), depth(image.colorDepth()),
        lineSize(image.scanLineSize()) {
    const OdUInt8* direct = image.scanLinesData();
    if (direct) {
      // The product is formed in size_t, so a large image does not overflow 32 bits.
      bits.assign(direct, direct + std::size_t(lineSize) * height);
    } else {
      bits.resize(std::size_t(lineSize) * height);
      if (height && lineSize)
        image.scanLines(bits.data(), 0, height);
    }
    // An entry takes four bytes, so 8 bytes of palette data give two colours. An image without a
    // palette leaves the vector empty, and color() then returns black for its indices.
    palette.resize(image.paletteDataSize() / 4);
    if (!palette.empty())
      image.paletteData(reinterpret_cast<OdUInt8*>(palette.data()));
  }

  // The pixel's palette index (1, 4 and 8 bits) or its bytes (16, 24, 32 bits) as a COLORREF;
  // `alpha` takes the fourth byte of a 32-bit pixel (255 otherwise).
  COLORREF color(OdUInt32 column, OdUInt32 scanLine, OdUInt8* alpha = nullptr) const {
    // Rows are lineSize bytes apart, padding included, so the step must not be derived from the
    // width.
    const OdUInt8* line = bits.data() + std::size_t(scanLine) * lineSize;
    if (alpha)
      *alpha = 255;
    switch (depth) {
    case 1:
    case 4:
    case 8: {
      // The leftmost pixel sits in the highest bits of its byte. At 4 bits, column 3 starts at bit
      // 12: byte 1, shift 8 - 4 - 4 = 0, mask 15, which is the low half of that byte.
      const OdUInt32 bit = column * depth;
      const OdUInt32 index = (line[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
      // An index past the end of a short palette is drawn black instead of reading outside the
      // vector.
      if (index >= palette.size())
        return 0;
      const RGBQUAD& entry = palette[index];
      return RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
    }
    case 16: {
      // Low byte first, five bits per channel with the top bit ignored. Each channel is widened to
      // 0..255 in integers: 31 becomes 255 and 16 becomes 131.
      const OdUInt32 value = line[column * 2] | (OdUInt32(line[column * 2 + 1]) << 8);
      return RGB(((value >> 10) & 0x1F) * 255 / 31, ((value >> 5) & 0x1F) * 255 / 31,
                 (value & 0x1F) * 255 / 31);
    }
    case 32: {
      const OdUInt8* p = line + column * 4;
      if (alpha)
        *alpha = p[3];
      return RGB(p[2], p[1], p[0]);
    }
    // Bytes are stored blue, green, red. Any depth not listed above is also read this way, three
    // bytes to a pixel.
    default: {
      const OdUInt8* p = line + column * 3;
      return RGB(p[2], p[1], p[0]);
    }
    }
  }
  // The raw index without the palette lookup, found as in color(). It has a meaning only for 1, 4
  // and 8 bits; the one caller uses it for masked 1-bit images.
  OdUInt32 index(OdUInt32 column, OdUInt32 scanLine) const {
    const OdUInt8* line = bits.data() + std::size_t(scanLine) * lineSize;
    const OdUInt32 bit = column * depth;
    return (line[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
  }

  OdUInt32 width;
  OdUInt32 height;
  OdUInt32 depth;
  OdUInt32 lineSize;
  std::vector<OdUInt8> bits;
  std::vector<RGBQUAD> palette;
};

// Image coordinates (column, scan line from the bottom) of device points.
struct ImageMapping {
  // The matrix columns are u, v and the origin, so image point (c, s) lands on origin + c * u + s
  // * v. The stored inverse leads from device points back to image points.
  ImageMapping(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v) {
    OdGeMatrix2d toDevice;
    toDevice.entry[0][0] = u.x;
    toDevice.entry[1][0] = u.y;
    toDevice.entry[0][1] = v.x;
    toDevice.entry[1][1] = v.y;
    toDevice.entry[0][2] = origin.x;
    toDevice.entry[1][2] = origin.y;
    toImage = toDevice.inverse();
  }
  // The pixel under the device point: false outside the image.
  bool pixelAt(double x, double y, const ImagePixels& image, OdUInt32& column,
               OdUInt32& scanLine) const {
    const OdGePoint2d point = OdGePoint2d(x, y).transformBy(toImage);
    // Subtracting 0.5 and then rounding half up amounts to taking the floor, with saturation: 2.0
    // and 2.9 both give column 2, so pixel c covers c up to but not including c + 1.
    const OdInt32 c = roundSaturated(point.x - 0.5);
    const OdInt32 s = roundSaturated(point.y - 0.5);
    // The sign is tested before the unsigned comparison. The output arguments are written only
    // when the point is inside.
    if (c < 0 || s < 0 || OdUInt32(c) >= image.width || OdUInt32(s) >= image.height)
      return false;
    column = OdUInt32(c);
    scanLine = OdUInt32(s);
    return true;
  }

  OdGeMatrix2d toImage;
};

// A 32-bit bottom-up header of the size.
BITMAPINFO256 header32(OdInt32 width, OdInt32 height) {
  // A positive height makes the rows bottom-up. Rows of 32-bit pixels are already aligned to four
  // bytes, so a plain vector of OdUInt32 can be passed as the bits with no padding.
  BITMAPINFO256 info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// COLORREF keeps red in the low byte while a 32-bit DIB pixel keeps blue there: pure red 0x0000FF
// becomes 0xFF0000.
OdUInt32 bgr(COLORREF color) {
  return (OdUInt32(GetRValue(color)) << 16) | (OdUInt32(GetGValue(color)) << 8) | GetBValue(color);
}

} // namespace

// u and v are the device steps for one image pixel, and origin is the outer corner of the
// bottom-left pixel. The steps are: adjust the colours, copy the pixels, push the boundary as a
// clip, draw by one of three paths, pop the clip. All early returns come before the push, which
// keeps push and pop paired.
void ExGiGDIGeometry::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                      const OdGeVector3d& v, const OdGiRasterImage* image,
                                      const OdGePoint2d* boundary, OdUInt32 numBoundary,
                                      bool transparency, double brightness, double contrast,
                                      double fade) {
  if (!m_dc || !image || m_drawDragging)
    return;
  // Lengths in the device plane, z ignored: device pixels per image pixel along each axis. An
  // image collapsed to nothing along either axis is dropped here.
  const double uLength = std::hypot(u.x, u.y);
  const double vLength = std::hypot(v.x, v.y);
  if (uLength <= OdGeContext::tol.equalPoint() || vLength <= OdGeContext::tol.equalPoint())
    return;
  // Adjusted images: 1-bit ones in the pen colour on the background, others through the raster
  // processing module when there is one (drawn unadjusted without it).
  OdGiRasterImagePtr adjusted;
  if (std::fabs(brightness - 50.0) > kAdjustmentTolerance ||
      std::fabs(contrast - 50.0) > kAdjustmentTolerance || std::fabs(fade) > kAdjustmentTolerance) {
    // Entry 0 of the device palette serves as the background, with its top byte cleared to form a
    // plain COLORREF; without a palette it is black.
    const COLORREF deviceBackground = m_paletteSize ? COLORREF(m_palette[0] & 0xFFFFFF) : 0;
    if (image->colorDepth() == 1) {
      COLORREF imageBackground = deviceBackground;
      if (!transparency && traits() && (traits()->drawFlags() & 0x8000)) {
        const OdCmPackedColor secondary = traits()->secondaryTrueColor();
        const auto method = secondary.colorMethod();
        const OdUInt32 word = secondary.color();
        // These two methods carry an index into the device palette. An index beyond the palette
        // leaves the device background in place.
        if (method == OdCmPackedColor::kByACI || method == OdCmPackedColor::kLayerFrozen) {
          if (secondary.colorIndex() < m_paletteSize)
            imageBackground = COLORREF(m_palette[secondary.colorIndex()] & 0xFFFFFF);
        } else {
          imageBackground = RGB(BYTE(word >> 16), BYTE(word >> 8), BYTE(word));
        }
      }
      const OdGiBitonalRasterTransformerPtr bitonal = OdGiBitonalRasterTransformer::createObject();
      // The three settings only decide whether this branch is entered; their amounts are not
      // passed on. A 1-bit image therefore looks the same at brightness 60 and at 90.
      bitonal->setOriginal(image, color(), imageBackground, transparency);
      adjusted = bitonal.get();
    } else {
      const OdSmartPtr<OdRasterProcessingServices> services = OdRasterProcessingServices::cast(
          odrxGetDynamicLinker()->loadModule(u"RasterProcessor", true).get());
      if (!services.isNull()) {
        // The result is requested with the size, depth, pixel format and row alignment of the
        // source.
        const OdGiRasterImageDescPtr target = OdGiRasterImageDesc::createObject();
        target->setPixelWidth(image->pixelWidth());
        target->setPixelHeight(image->pixelHeight());
        target->setColorDepth(image->colorDepth());
        target->setPixelFormat(image->pixelFormat());
        target->setScanLinesAlignment(image->scanLinesAlignment());
        adjusted =
            services->adjustedImage(*image, brightness, contrast, fade, *target, deviceBackground);
      }
    }
    // The smart pointer is declared outside this block because image points into the object it
    // holds until the pixels have been copied.
    if (!adjusted.isNull())
      image = adjusted.get();
  }
  // Must follow the adjustment: the colours drawn and the palette compared with the background
  // below are those of the adjusted image.
  const ImagePixels pixels(*image);
  if (pixels.width == 0 || pixels.height == 0)
    return;
  const double w = pixels.width;
  const double h = pixels.height;

  // The boundary, in image pixels counted from the top row.
  std::vector<OdGePoint2d> outline;
  if (numBoundary == 0) {
    // Boundary coordinates have whole numbers at pixel centres, so the full image runs from -0.5
    // to w - 0.5 and from -0.5 to h - 0.5.
    outline = {{-0.5, -0.5}, {-0.5, h - 0.5}, {w - 0.5, h - 0.5}, {w - 0.5, -0.5}};
  } else if (numBoundary == 2) {
    // Two points are opposite corners of a rectangle, expanded here to its four corners.
    const OdGePoint2d& a = boundary[0];
    const OdGePoint2d& b = boundary[1];
    outline = {{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}};
  } else {
    outline.assign(boundary, boundary + numBoundary);
  }
  std::vector<POINT> clip;
  for (const OdGePoint2d& point : outline) {
    // Adding 0.5 moves from pixel centres to pixel edges, and h - y turns rows counted from the
    // top into steps along v from the bottom. With h = 100, y = -0.5 gives 100 steps, the top
    // edge, and y = 99.5 gives 0, the origin.
    const double x = origin.x + u.x * (point.x + 0.5) + v.x * (h - point.y - 0.5);
    const double y = origin.y + u.y * (point.x + 0.5) + v.y * (h - point.y - 0.5);
    clip.push_back({roundSaturated(x), roundSaturated(y)});
  }
  const INT clipCount = INT(clip.size());
  // From here to popClip() there must be no return, or the clip would stay in force for later
  // drawing.
  pushClipPolygon(clip.data(), &clipCount, 1);

  const ImageMapping mapping(origin, u, v);
  // Absolute values, because the output rectangle may store its corners in either order.
  const OdInt32 viewWidth = std::abs(m_outputRect[2] - m_outputRect[0]);
  const OdInt32 viewHeight = std::abs(m_outputRect[1] - m_outputRect[3]);
  // The transparent index of a 1-bit image: 1 when its colour 1 is the background.
  const COLORREF background = m_paletteSize ? COLORREF(m_palette[0] & 0xFFFFFF) : 0;
  OdUInt32 transparentIndex = 0;
  if (pixels.depth == 1 && pixels.palette.size() > 1) {
    const RGBQUAD& one = pixels.palette[1];
    transparentIndex = RGB(one.rgbRed, one.rgbGreen, one.rgbBlue) == background ? 1 : 0;
  }
  // Transparency is honoured for 1-bit and 32-bit images only; at other depths the flag has no
  // effect and the image is drawn opaque.
  const bool masked = transparency && (pixels.depth == 1 || pixels.depth == 32);

  // Upright means u points along +x and v along -y, which is up on the device. The tolerance is
  // scaled by the vector's length, so the test is on direction and not on zoom.
  const bool upright = std::fabs(u.y) <= OdGeContext::tol.equalVector() * uLength && u.x > 0.0 &&
                       std::fabs(v.x) <= OdGeContext::tol.equalVector() * vLength && v.y < 0.0;
  if (upright) {
    // Three view corners taken back into the image show how many pixels the view spans. Edges at
    // 7.3 and 8.9 lie in columns 7 and 8, a difference of 1, so the view shows two columns. The
    // rectangles below are filled solid, hence masked images take the other branch.
    const OdGePoint2d at0 = OdGePoint2d(0.0, 0.0).transformBy(mapping.toImage);
    const OdGePoint2d atW = OdGePoint2d(viewWidth, 0.0).transformBy(mapping.toImage);
    const OdGePoint2d atH = OdGePoint2d(0.0, viewHeight).transformBy(mapping.toImage);
    const bool extremeZoom =
        std::abs(roundSaturated(atW.x - 0.5) - roundSaturated(at0.x - 0.5)) <= 1 &&
        std::abs(roundSaturated(atH.y - 0.5) - roundSaturated(at0.y - 0.5)) <= 1 && !masked;
    if (extremeZoom) {
      // At most two image pixels each way: the column and row splits, then up to four solid
      // rectangles in the colours under their outer corners.
      auto columnAt = [&](double x, double y) {
        return roundSaturated(OdGePoint2d(x, y).transformBy(mapping.toImage).x - 0.5);
      };
      auto scanLineAt = [&](double x, double y) {
        return roundSaturated(OdGePoint2d(x, y).transformBy(mapping.toImage).y - 0.5);
      };
      // Starts at the full width: when no column change is found, the right-hand rectangles are
      // empty and get skipped.
      OdInt32 split = viewWidth;
      for (OdInt32 x = 0; x < viewWidth; ++x) {
        // Sampled at device pixel centres, as the pixelAt() call below does, so the split and the
        // colour picked for a rectangle refer to the same image pixel.
        if (columnAt(x + 0.5, 0.5) != columnAt(0.5, 0.5)) {
          split = x;
          break;
        }
      }
      OdInt32 rowSplit = viewHeight;
      for (OdInt32 y = 0; y < viewHeight; ++y) {
        if (scanLineAt(0.5, y + 0.5) != scanLineAt(0.5, 0.5)) {
          rowSplit = y;
          break;
        }
      }
      const RECT rectangles[4] = {{0, 0, split, rowSplit},
                                  {split, 0, viewWidth, rowSplit},
                                  {0, rowSplit, split, viewHeight},
                                  {split, rowSplit, viewWidth, viewHeight}};
      for (const RECT& rect : rectangles) {
        if (rect.right <= rect.left || rect.bottom <= rect.top)
          continue;
        OdUInt32 column = 0;
        OdUInt32 scanLine = 0;
        // A rectangle whose first device pixel lies off the image is not painted, which leaves the
        // device as it was.
        if (!mapping.pixelAt(rect.left + 0.5, rect.top + 0.5, pixels, column, scanLine))
          continue;
        HBRUSH brush = CreateSolidBrush(pixels.color(column, scanLine));
        // FillRect leaves out the right and bottom edges, so rectangles sharing a split neither
        // overlap nor leave a gap.
        FillRect(m_dc, &rect, brush);
        DeleteObject(brush);
      }
    } else {
      const OdInt32 x = roundSaturated(origin.x);
      // The origin is the bottom edge and GDI wants the top one. With origin.y = 500, two device
      // pixels per image pixel and h = 100, the top is 300 and the height 200.
      const OdInt32 y = roundSaturated(origin.y - vLength * h);
      const OdInt32 width = roundSaturated(uLength * w);
      const OdInt32 height = roundSaturated(vLength * h);
      BITMAPINFO256 info{};
      info.bmiHeader.biSize = 40;
      info.bmiHeader.biWidth = OdInt32(pixels.width);
      info.bmiHeader.biHeight = OdInt32(pixels.height);
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = WORD(pixels.depth);
      info.bmiHeader.biCompression = BI_RGB;
      // At most 256 entries are copied, however large the image's palette is.
      std::copy(pixels.palette.begin(),
                pixels.palette.begin() + std::min<std::size_t>(pixels.palette.size(), 256),
                info.bmiColors);
      const auto* header = reinterpret_cast<const BITMAPINFO*>(&info);
      if (!masked) {
        StretchDIBits(m_dc, x, y, width, height, 0, 0, OdInt32(pixels.width),
                      OdInt32(pixels.height), pixels.bits.data(), header, DIB_RGB_COLORS, SRCCOPY);
      } else if (pixels.depth == 32) {
        // Alpha 0 is transparent, any other alpha opaque.
        std::vector<OdUInt32> mask(std::size_t(pixels.width) * pixels.height);
        std::vector<OdUInt32> colour(mask.size());
        for (OdUInt32 s = 0; s < pixels.height; ++s) {
          for (OdUInt32 c = 0; c < pixels.width; ++c) {
            OdUInt8 alpha = 0;
            const COLORREF value = pixels.color(c, s, &alpha);
            const std::size_t at = std::size_t(s) * pixels.width + c;
            mask[at] = alpha == 0 ? 0xFFFFFF : 0;
            colour[at] = alpha == 0 ? 0 : bgr(value);
          }
        }
        const BITMAPINFO256 info32 = header32(OdInt32(pixels.width), OdInt32(pixels.height));
        const auto* header32Info = reinterpret_cast<const BITMAPINFO*>(&info32);
        // The AND pass has to come first; after the OR pass it would wipe out the colours just
        // drawn.
        StretchDIBits(m_dc, x, y, width, height, 0, 0, OdInt32(pixels.width),
                      OdInt32(pixels.height), mask.data(), header32Info, DIB_RGB_COLORS, SRCAND);
        StretchDIBits(m_dc, x, y, width, height, 0, 0, OdInt32(pixels.width),
                      OdInt32(pixels.height), colour.data(), header32Info, DIB_RGB_COLORS,
                      SRCPAINT);
      } else {
        // A 1-bit image needs no separate mask: the same bits are drawn twice through different
        // colour tables. The first table is white for the transparent index and black for the
        // other one.
        const OdUInt32 other = 1 - transparentIndex;
        const RGBQUAD kept = info.bmiColors[other];
        info.bmiColors[transparentIndex] = RGBQUAD{255, 255, 255, 0};
        info.bmiColors[other] = RGBQUAD{0, 0, 0, 0};
        StretchDIBits(m_dc, x, y, width, height, 0, 0, OdInt32(pixels.width),
                      OdInt32(pixels.height), pixels.bits.data(), header, DIB_RGB_COLORS, SRCAND);
        // For the OR pass the transparent index turns black, which changes nothing, and the other
        // index gets back the colour saved before the first pass.
        info.bmiColors[transparentIndex] = RGBQUAD{0, 0, 0, 0};
        info.bmiColors[other] = kept;
        StretchDIBits(m_dc, x, y, width, height, 0, 0, OdInt32(pixels.width),
                      OdInt32(pixels.height), pixels.bits.data(), header, DIB_RGB_COLORS, SRCPAINT);
      }
    }
  } else {
    // Resampled over the part of the image's bounding box inside the view. Device pixels whose
    // image pixel lies outside the image are left as they are (masked out), whatever the clip.
    const OdGePoint2d corners[4] = {
        OdGePoint2d(origin.x, origin.y), OdGePoint2d(origin.x + w * u.x, origin.y + w * u.y),
        OdGePoint2d(origin.x + h * v.x, origin.y + h * v.y),
        OdGePoint2d(origin.x + w * u.x + h * v.x, origin.y + w * u.y + h * v.y)};
    // Under rotation or mirroring any corner may be the outermost one, so all four are compared.
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const OdGePoint2d& corner : corners) {
      minX = std::min(minX, corner.x);
      maxX = std::max(maxX, corner.x);
      minY = std::min(minY, corner.y);
      maxY = std::max(maxY, corner.y);
    }
    // Clamping limits the work to visible pixels. A box from -30 to 121 in a view 100 wide gives
    // x0 = 0, x1 = 100 and dw = 100; a box wholly outside gives a size of 0 and nothing is drawn.
    const OdInt32 x0 = std::clamp(roundSaturated(minX), 0, viewWidth);
    const OdInt32 y0 = std::clamp(roundSaturated(minY), 0, viewHeight);
    const OdInt32 x1 = std::clamp(roundSaturated(maxX), 0, viewWidth);
    const OdInt32 y1 = std::clamp(roundSaturated(maxY), 0, viewHeight);
    const OdInt32 dw = x1 - x0;
    const OdInt32 dh = y1 - y0;
    if (dw > 0 && dh > 0) {
      // The starting values, white mask and black colour, mean "leave the device pixel alone".
      // Both continue statements below rely on this.
      std::vector<OdUInt32> mask(std::size_t(dw) * dh, 0xFFFFFF);
      std::vector<OdUInt32> colour(mask.size(), 0);
      for (OdInt32 row = 0; row < dh; ++row) {
        for (OdInt32 column = 0; column < dw; ++column) {
          OdUInt32 c = 0;
          OdUInt32 s = 0;
          if (!mapping.pixelAt(x0 + column + 0.5, y0 + row + 0.5, pixels, c, s))
            continue;
          OdUInt8 alpha = 255;
          const COLORREF value = pixels.color(c, s, &alpha);
          // A 1-bit pixel is tested by index and not by colour, so a palette with two equal
          // colours still hides only one of the indices.
          if (masked && (pixels.depth == 32 ? alpha == 0 : pixels.index(c, s) == transparentIndex))
            continue;
          // Bottom-up rows: device row y0 is the last one.
          const std::size_t at = std::size_t(dh - 1 - row) * dw + column;
          // With dh = 4, device row 0 is written to buffer row 3, as the bottom-up header
          // requires.
          mask[at] = 0;
          colour[at] = bgr(value);
        }
      }
      const BITMAPINFO256 info32 = header32(dw, dh);
      const auto* header = reinterpret_cast<const BITMAPINFO*>(&info32);
      // Source and target have the same size, so GDI does no scaling here; the resampling was done
      // in the loop above.
      StretchDIBits(m_dc, x0, y0, dw, dh, 0, 0, dw, dh, mask.data(), header, DIB_RGB_COLORS,
                    SRCAND);
      StretchDIBits(m_dc, x0, y0, dw, dh, 0, 0, dw, dh, colour.data(), header, DIB_RGB_COLORS,
                    SRCPAINT);
    }
  }
  // Restores the clip that was in force before the boundary was pushed.
  popClip();
}
