// Raster images on a memory device context through the GDI geometry: upright images fill their
// pixel blocks, zoomed-in images their view, rotated images only their parallelogram, and
// transparent pixels leave the device as it was.

#include "display/devices/base/GsDIBSection.h"
#include "display/devices/gdi/ExGiGDIGeometry.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "platform/gdi/WinGdi.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// An image of given depth whose pixels and palette the test sets.
class TestImage : public OdGiRasterImage {
public:
  void setUp(OdUInt32 width, OdUInt32 height, OdUInt32 depth) {
    m_width = width;
    m_height = height;
    m_depth = depth;
    m_bits.assign(std::size_t(scanLineSize()) * height, 0);
  }
  OdUInt32 pixelWidth() const override { return m_width; }
  OdUInt32 pixelHeight() const override { return m_height; }
  OdUInt32 colorDepth() const override { return m_depth; }
  OdUInt32 paletteDataSize() const override { return OdUInt32(m_palette.size() * 4); }
  void paletteData(OdUInt8* buffer) const override {
    std::memcpy(buffer, m_palette.data(), m_palette.size() * 4);
  }
  void scanLines(OdUInt8* buffer, OdUInt32 first, OdUInt32 count) const override {
    std::memcpy(buffer, m_bits.data() + std::size_t(first) * scanLineSize(),
                std::size_t(count) * scanLineSize());
  }
  // Scan line 0 is the bottom row.
  void setPixel24(OdUInt32 column, OdUInt32 scanLine, COLORREF color) {
    OdUInt8* p = m_bits.data() + std::size_t(scanLine) * scanLineSize() + column * 3;
    p[0] = GetBValue(color);
    p[1] = GetGValue(color);
    p[2] = GetRValue(color);
  }
  void setPixel32(OdUInt32 column, OdUInt32 scanLine, COLORREF color, OdUInt8 alpha) {
    OdUInt8* p = m_bits.data() + std::size_t(scanLine) * scanLineSize() + column * 4;
    p[0] = GetBValue(color);
    p[1] = GetGValue(color);
    p[2] = GetRValue(color);
    p[3] = alpha;
  }
  void setBit(OdUInt32 column, OdUInt32 scanLine) {
    m_bits[std::size_t(scanLine) * scanLineSize() + column / 8] |= OdUInt8(0x80 >> (column % 8));
  }

  std::vector<OdUInt32> m_palette; // blue, green, red, flags bytes
  OdUInt32 m_width = 0;
  OdUInt32 m_height = 0;
  OdUInt32 m_depth = 24;
  std::vector<OdUInt8> m_bits;
};

// The colour of image pixel (column, scan line) of the 4 × 4 test image.
COLORREF colourOf(OdUInt32 column, OdUInt32 scanLine) {
  return RGB(40 + column * 50, 30 + scanLine * 60, 200 - column * 20 - scanLine * 10);
}

class GdiRasterImages : public ::testing::Test {
protected:
  GdiRasterImages() {
    m_device.create(64, 64, 32);
    const RECT all{0, 0, 64, 64};
    HBRUSH white = CreateSolidBrush(kWhite);
    FillRect(m_device.memoryDC(), &all, white);
    DeleteObject(white);
    m_palette = {kBlue, RGB(255, 0, 0)};
    m_geometry.setPalette(m_palette.data(), OdUInt16(m_palette.size()));
    m_geometry.setOutputRect(0, 64, 64, 0);
    m_geometry.attachDC(m_device.memoryDC());
    m_image.setUp(4, 4, 24);
    for (OdUInt32 s = 0; s < 4; ++s)
      for (OdUInt32 c = 0; c < 4; ++c)
        m_image.setPixel24(c, s, colourOf(c, s));
  }
  ~GdiRasterImages() override { m_geometry.detachDC(); }

  COLORREF pixel(int x, int y) const {
    const OdUInt8* p = m_device.bits() + (63 - y) * m_device.scanLineSize() + x * 4;
    return RGB(p[2], p[1], p[0]);
  }
  void draw(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
            bool transparent = false) {
    m_geometry.rasterImageProc(origin, u, v, &m_image, nullptr, 0, transparent, 50.0, 50.0, 0.0);
  }

  GsDIBSection m_device;
  ExGiGDIGeometry m_geometry;
  std::vector<OdUInt32> m_palette;
  OdStaticRxObject<TestImage> m_image;
};

TEST_F(GdiRasterImages, AnUprightImageFillsEachPixelsBlock) {
  // 10 device pixels per image pixel, the bottom-left corner at (10, 50).
  draw(OdGePoint3d(10, 50, 0), OdGeVector3d(10, 0, 0), OdGeVector3d(0, -10, 0));
  for (OdUInt32 s = 0; s < 4; ++s) {
    for (OdUInt32 c = 0; c < 4; ++c) {
      const int left = 10 + int(c) * 10;
      const int top = 50 - int(s + 1) * 10;
      for (int y = top + 1; y < top + 9; ++y)
        for (int x = left + 1; x < left + 9; ++x)
          ASSERT_EQ(pixel(x, y), colourOf(c, s)) << x << ", " << y;
    }
  }
  EXPECT_EQ(pixel(5, 5), kWhite);
  EXPECT_EQ(pixel(55, 55), kWhite);
  EXPECT_EQ(m_geometry.clipDepth(), 0u);
}

TEST_F(GdiRasterImages, ARotatedImageTouchesNothingOutsideItsParallelogram) {
  const double angle = 30.0 * 3.14159265358979323846 / 180.0;
  const OdGeVector3d u(10 * std::cos(angle), -10 * std::sin(angle), 0);
  const OdGeVector3d v(-10 * std::sin(angle), -10 * std::cos(angle), 0);
  const OdGePoint3d origin(20, 58, 0);
  // A boundary larger than the image still shows nothing beyond it.
  const OdGePoint2d boundary[2] = {OdGePoint2d(-3, -3), OdGePoint2d(7, 7)};
  m_geometry.rasterImageProc(origin, u, v, &m_image, boundary, 2, false, 50.0, 50.0, 0.0);
  int inside = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Image coordinates of the pixel centre: (x, y) = origin + u a + v b.
      const double dx = x + 0.5 - origin.x;
      const double dy = y + 0.5 - origin.y;
      const double det = u.x * v.y - u.y * v.x;
      const double a = (dx * v.y - dy * v.x) / det;
      const double b = (u.x * dy - u.y * dx) / det;
      const double margin = 0.15;
      if (a < -margin || a > 4 + margin || b < -margin || b > 4 + margin) {
        EXPECT_EQ(pixel(x, y), kWhite) << x << ", " << y;
      } else if (a > margin && a < 4 - margin && b > margin && b < 4 - margin) {
        EXPECT_EQ(pixel(x, y), colourOf(OdUInt32(a), OdUInt32(b))) << x << ", " << y;
        ++inside;
      }
    }
  }
  EXPECT_GT(inside, 800);
}

TEST_F(GdiRasterImages, AViewInsideOnePixelIsThatPixelsColour) {
  m_image.setUp(100, 100, 24);
  m_image.setPixel24(50, 50, RGB(10, 200, 30));
  // 1000 device pixels per image pixel: pixel (50, 50) covers the whole view.
  draw(OdGePoint3d(-50100, 50500, 0), OdGeVector3d(1000, 0, 0), OdGeVector3d(0, -1000, 0));
  for (int y = 0; y < 64; y += 7)
    for (int x = 0; x < 64; x += 7)
      EXPECT_EQ(pixel(x, y), RGB(10, 200, 30)) << x << ", " << y;
}

TEST_F(GdiRasterImages, TransparentPixelsLeaveTheDeviceAsItWas) {
  // 32 bits: alpha 0 is transparent, any other alpha opaque.
  m_image.setUp(2, 1, 32);
  m_image.setPixel32(0, 0, RGB(200, 0, 0), 0);
  m_image.setPixel32(1, 0, RGB(0, 200, 0), 1);
  draw(OdGePoint3d(0, 20, 0), OdGeVector3d(10, 0, 0), OdGeVector3d(0, -10, 0), true);
  EXPECT_EQ(pixel(5, 15), kWhite);
  EXPECT_EQ(pixel(15, 15), RGB(0, 200, 0));

  // 1 bit whose colour 1 is the device background (blue): index 1 is transparent.
  m_image.setUp(2, 1, 1);
  m_image.m_palette = {0x000000u, 0x0000FFu}; // black, then blue as blue-green-red bytes
  m_image.m_palette[1] = OdUInt32(GetBValue(kBlue)) | (OdUInt32(GetGValue(kBlue)) << 8) |
                         (OdUInt32(GetRValue(kBlue)) << 16);
  m_image.setBit(1, 0);
  draw(OdGePoint3d(0, 50, 0), OdGeVector3d(10, 0, 0), OdGeVector3d(0, -10, 0), true);
  EXPECT_EQ(pixel(5, 45), RGB(0, 0, 0));
  EXPECT_EQ(pixel(15, 45), kWhite);
}

// An adjusted 1-bit image is drawn in the pen colour on the background; unadjusted, in its own
// palette.
TEST_F(GdiRasterImages, AdjustedBitonalImagesTakeThePenAndTheBackground) {
  m_image.setUp(2, 1, 1);
  m_image.m_palette = {0x00FF00u, 0x000000u}; // green, black (blue-green-red bytes)
  m_image.setBit(1, 0);
  m_geometry.setColor(RGB(255, 0, 0));
  draw(OdGePoint3d(0, 20, 0), OdGeVector3d(10, 0, 0), OdGeVector3d(0, -10, 0));
  EXPECT_EQ(pixel(5, 15), RGB(0, 255, 0));
  EXPECT_EQ(pixel(15, 15), RGB(0, 0, 0));
  m_geometry.rasterImageProc(OdGePoint3d(0, 50, 0), OdGeVector3d(10, 0, 0), OdGeVector3d(0, -10, 0),
                             &m_image, nullptr, 0, false, 60.0, 50.0, 0.0);
  EXPECT_EQ(pixel(5, 45), kBlue);
  EXPECT_EQ(pixel(15, 45), RGB(255, 0, 0));
}

} // namespace
