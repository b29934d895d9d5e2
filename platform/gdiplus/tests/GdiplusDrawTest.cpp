// Pictures drawn into device contexts; thumbnails and HBITMAPs.

#include "platform/gdiplus/tests/GdiplusTestSupport.h"

#define _WINDOWS_
#include <FreeImage.h>

#include <algorithm>
#include <array>

#include <sys/resource.h>

namespace gdiplustest {
namespace {

using namespace Gdiplus;

class GdiplusDraw : public GdiplusTest {
protected:
  // The 400 x 300 picture, left half red, right half blue, as a PNG loaded from a file.
  void loadHalves(Picture& picture) {
    writeFile(pathOf("halves.png"), encodeAndFree(halves(400, 300), FIF_PNG));
    ASSERT_EQ(GdipLoadImageFromFile(widePathOf("halves.png").c_str(), picture.out()), Ok);
  }
};

TEST_F(GdiplusDraw, ScaledPictureKeepsItsHalvesInEveryMode) {
  Picture picture;
  loadHalves(picture);
  Section target(200, 150, 24);
  for (const InterpolationMode mode :
       {InterpolationModeDefault, InterpolationModeLowQuality, InterpolationModeHighQuality,
        InterpolationModeBilinear, InterpolationModeBicubic, InterpolationModeNearestNeighbor,
        InterpolationModeHighQualityBilinear, InterpolationModeHighQualityBicubic}) {
    SCOPED_TRACE(mode);
    drawInto(target, picture, 0, 0, 200, 150, mode);
    EXPECT_EQ(target.color(50, 75), kRed);
    EXPECT_EQ(target.color(150, 75), kBlue);
    EXPECT_EQ(target.color(0, 0), kRed);
    EXPECT_EQ(target.color(199, 149), kBlue);
  }
  target.savePng("GdiplusHalves200x150");
}

TEST_F(GdiplusDraw, NearestNeighbourPutsTheEdgeWhereItBelongs) {
  Picture picture;
  loadHalves(picture);
  Section target(800, 600, 24);
  drawInto(target, picture, 0, 0, 800, 600, InterpolationModeNearestNeighbor);
  for (int y : {0, 300, 599}) {
    EXPECT_EQ(target.color(399, y), kRed);
    EXPECT_EQ(target.color(400, y), kBlue);
  }
  target.savePng("GdiplusHalvesNearest800x600");
  // Filters blend across the edge but keep it there.
  drawInto(target, picture, 0, 0, 800, 600, InterpolationModeHighQualityBicubic);
  EXPECT_EQ(target.color(396, 300), kRed);
  EXPECT_EQ(target.color(404, 300), kBlue);
  EXPECT_NE(target.color(399, 300), kBlue);
  EXPECT_NE(target.color(400, 300), kRed);
}

TEST_F(GdiplusDraw, PlacesMirrorsAndClipsTheRectangle) {
  Picture picture;
  loadHalves(picture);
  Section target(100, 60, 24);
  // Placed at (10, 5), 40 x 30: nothing outside.
  drawInto(target, picture, 10, 5, 40, 30);
  EXPECT_EQ(target.color(9, 20), kWhite);
  EXPECT_EQ(target.color(10, 20), kRed);
  EXPECT_EQ(target.color(49, 20), kBlue);
  EXPECT_EQ(target.color(50, 20), kWhite);
  EXPECT_EQ(target.color(30, 4), kWhite);
  EXPECT_EQ(target.color(30, 35), kWhite);
  // A negative width mirrors: the rectangle runs left from x.
  drawInto(target, picture, 50, 5, -40, 30, InterpolationModeNearestNeighbor);
  EXPECT_EQ(target.color(12, 20), kBlue);
  EXPECT_EQ(target.color(47, 20), kRed);
  EXPECT_EQ(target.color(50, 20), kWhite);
  // Only the clip box is drawn; partly off the surface is fine.
  target.fill(kWhite);
  IntersectClipRect(target, 0, 0, 30, 60);
  drawInto(target, picture, -20, 0, 80, 60, InterpolationModeNearestNeighbor);
  EXPECT_EQ(target.color(19, 30), kRed);
  EXPECT_EQ(target.color(29, 30), kBlue);
  EXPECT_EQ(target.color(31, 30), kWhite);
  SelectClipRgn(target, nullptr);

  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipCreateFromHDC(target, &graphics), Ok);
  EXPECT_EQ(GdipDrawImageRectI(graphics, picture, 0, 0, 0, 10), Ok);
  EXPECT_EQ(GdipDrawImageRectI(graphics, nullptr, 0, 0, 10, 10), InvalidParameter);
  EXPECT_EQ(GdipDeleteGraphics(graphics), Ok);
  EXPECT_EQ(GdipCreateFromHDC(nullptr, &graphics), OutOfMemory);
  EXPECT_EQ(graphics, nullptr);
}

TEST_F(GdiplusDraw, ModesAreKeptAndOnlyKnownValuesTaken) {
  Section target(4, 4, 24);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipCreateFromHDC(target, &graphics), Ok);
  InterpolationMode interpolation = InterpolationModeInvalid;
  PixelOffsetMode offset = PixelOffsetModeInvalid;
  CompositingQuality compositing = CompositingQualityInvalid;
  SmoothingMode smoothing = SmoothingModeInvalid;
  EXPECT_EQ(GdipGetInterpolationMode(graphics, &interpolation), Ok);
  EXPECT_EQ(interpolation, InterpolationModeDefault);
  // The fast modes of large pictures.
  EXPECT_EQ(GdipSetPixelOffsetMode(graphics, PixelOffsetModeHalf), Ok);
  EXPECT_EQ(GdipSetCompositingQuality(graphics, CompositingQualityHighSpeed), Ok);
  EXPECT_EQ(GdipSetInterpolationMode(graphics, InterpolationModeNearestNeighbor), Ok);
  EXPECT_EQ(GdipSetSmoothingMode(graphics, SmoothingModeNone), Ok);
  EXPECT_EQ(GdipGetPixelOffsetMode(graphics, &offset), Ok);
  EXPECT_EQ(GdipGetCompositingQuality(graphics, &compositing), Ok);
  EXPECT_EQ(GdipGetInterpolationMode(graphics, &interpolation), Ok);
  EXPECT_EQ(GdipGetSmoothingMode(graphics, &smoothing), Ok);
  EXPECT_EQ(offset, PixelOffsetModeHalf);
  EXPECT_EQ(compositing, CompositingQualityHighSpeed);
  EXPECT_EQ(interpolation, InterpolationModeNearestNeighbor);
  EXPECT_EQ(smoothing, SmoothingModeNone);
  EXPECT_EQ(GdipSetInterpolationMode(graphics, InterpolationModeInvalid), InvalidParameter);
  EXPECT_EQ(GdipSetInterpolationMode(graphics, static_cast<InterpolationMode>(8)),
            InvalidParameter);
  EXPECT_EQ(GdipSetPixelOffsetMode(graphics, static_cast<PixelOffsetMode>(5)), InvalidParameter);
  EXPECT_EQ(GdipGetInterpolationMode(graphics, &interpolation), Ok);
  EXPECT_EQ(interpolation, InterpolationModeNearestNeighbor);
  EXPECT_EQ(GdipDeleteGraphics(graphics), Ok);
}

TEST_F(GdiplusDraw, TransparentPartsLeaveWhatIsUnder) {
  // Left half transparent magenta, right half green at full alpha, one column at half alpha.
  FIBITMAP* picture = FreeImage_Allocate(40, 20, 32);
  for (int y = 0; y < 20; ++y) {
    BYTE* row = FreeImage_GetScanLine(picture, y);
    for (int x = 0; x < 40; ++x) {
      BYTE* pixel = row + x * 4;
      pixel[FI_RGBA_RED] = x < 20 ? 255 : 0;
      pixel[FI_RGBA_GREEN] = x < 20 ? 0 : 255;
      pixel[FI_RGBA_BLUE] = x < 20 ? 255 : 0;
      pixel[FI_RGBA_ALPHA] = x < 20 ? 0 : x == 39 ? 128 : 255;
    }
  }
  IStream* stream = streamOf(encodeAndFree(picture, FIF_PNG));
  Picture image;
  ASSERT_EQ(GdipLoadImageFromStream(stream, image.out()), Ok);
  stream->Release();
  for (int depth : {24, 32}) {
    Section target(80, 40, depth);
    drawInto(target, image, 0, 0, 80, 40);
    EXPECT_EQ(target.color(10, 20), kWhite);
    // Filtered with premultiplied colours: the transparent pixels lend no colour of theirs.
    const COLORREF edge = target.color(39, 20);
    EXPECT_GE(GetGValue(edge), 250);
    EXPECT_NEAR(GetRValue(edge), 191, 6);
    EXPECT_NEAR(GetBValue(edge), 191, 6);
    EXPECT_EQ(target.color(60, 20), kGreen);
    EXPECT_EQ(target.color(79, 20), RGB(127, 255, 127));
    target.savePng("GdiplusTransparentHalf" + std::to_string(depth));
  }
}

long peakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST_F(GdiplusDraw, FarZoomNeedsMemoryOfThePartDrawnOnly) {
  // 4000 x 3000, left half red, right half blue.
  IStream* stream = streamOf(encodeAndFree(halves(4000, 3000), FIF_BMP));
  Picture picture;
  ASSERT_EQ(GdipLoadImageFromStream(stream, picture.out()), Ok);
  stream->Release();
  Section target(800, 600, 24);
  const long before = peakResidentKilobytes();
  // Drawn at 40000 x 30000 with the middle of the picture in the middle of the device context.
  drawInto(target, picture, -19600, -14700, 40000, 30000);
  // The whole drawing would take 4.8 GB; its visible part less than 2 MB.
  EXPECT_LT(peakResidentKilobytes() - before, 64 * 1024);
  EXPECT_EQ(target.color(390, 300), kRed);
  EXPECT_EQ(target.color(410, 300), kBlue);
  target.savePng("GdiplusFarZoom");
  // As far as the rectangle's size goes: each source pixel a million pixels wide.
  drawInto(target, picture, -1500249600, -1000000, 2000000000, 1500000000,
           InterpolationModeHighQualityBicubic);
  EXPECT_EQ(target.color(400, 300), kBlue);
  EXPECT_LT(peakResidentKilobytes() - before, 64 * 1024);
}

TEST_F(GdiplusDraw, FiltersStaySmoothFarAboveSixteenTimes) {
  // Two pixels, red and blue, each drawn 1000 pixels wide: the filters ramp between their
  // centres, and the 400 pixels shown of the ramp change in many small steps, not in blocks.
  IStream* stream = streamOf(encodeAndFree(halves(2, 2), FIF_BMP));
  Picture picture;
  ASSERT_EQ(GdipLoadImageFromStream(stream, picture.out()), Ok);
  stream->Release();
  Section target(400, 4, 24);
  for (const InterpolationMode mode :
       {InterpolationModeBilinear, InterpolationModeHighQualityBicubic}) {
    SCOPED_TRACE(mode);
    drawInto(target, picture, -800, -1000, 2000, 2000, mode);
    int steps = 0;
    int longest = 0;
    int run = 0;
    for (int x = 1; x < 400; ++x) {
      const COLORREF left = target.color(x - 1, 2);
      const COLORREF right = target.color(x, 2);
      EXPECT_LE(GetRValue(right), GetRValue(left)) << x;
      EXPECT_GE(GetBValue(right), GetBValue(left)) << x;
      if (right != left) {
        ++steps;
        run = 0;
      } else {
        longest = std::max(longest, ++run);
      }
    }
    EXPECT_GT(steps, 60);
    EXPECT_LT(longest, 10);
    EXPECT_GT(GetRValue(target.color(0, 2)), GetRValue(target.color(399, 2)) + 60);
  }
}

class GdiplusHbitmap : public GdiplusTest {};

TEST_F(GdiplusHbitmap, ThumbnailsHaveExactlyTheSizeAsked) {
  IStream* stream = streamOf(encodeAndFree(halves(400, 300), FIF_JPEG));
  Picture picture;
  ASSERT_EQ(GdipLoadImageFromStream(stream, picture.out()), Ok);
  stream->Release();
  // The browser's tile sizes, stretched.
  for (const auto& [width, height] : {std::pair{133u, 100u}, {182u, 100u}, {73u, 40u}}) {
    Picture thumbnail;
    ASSERT_EQ(GdipGetImageThumbnail(picture, width, height, thumbnail.out(), nullptr, nullptr), Ok);
    UINT w = 0;
    UINT h = 0;
    GdipGetImageWidth(thumbnail, &w);
    GdipGetImageHeight(thumbnail, &h);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    Section target(static_cast<int>(width), static_cast<int>(height), 24);
    drawInto(target, thumbnail, 0, 0, static_cast<int>(width), static_cast<int>(height));
    EXPECT_EQ(target.color(static_cast<int>(width / 4), static_cast<int>(height / 2)) & 0xE0E0E0,
              kRed & 0xE0E0E0);
    EXPECT_EQ(target.color(static_cast<int>(width * 3 / 4), static_cast<int>(height / 2)) &
                  0xE0E0E0,
              kBlue & 0xE0E0E0);
  }
  Picture thumbnail;
  ASSERT_EQ(GdipGetImageThumbnail(picture, 0, 0, thumbnail.out(), nullptr, nullptr), Ok);
  UINT side = 0;
  GdipGetImageWidth(thumbnail, &side);
  EXPECT_EQ(side, 120u);
}

// The 32-bit pixel (blue, green, red, alpha) at (x, y) from the top of a bottom-up section.
std::array<BYTE, 4> sectionPixel(const DIBSECTION& section, int x, int y) {
  const auto* bits = static_cast<const BYTE*>(section.dsBm.bmBits);
  const BYTE* pixel =
      bits + static_cast<std::size_t>(section.dsBm.bmHeight - 1 - y) * section.dsBm.bmWidthBytes +
      x * 4;
  return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

TEST_F(GdiplusHbitmap, BitmapsBecomeDibSectionsOverTheirBackground) {
  // Left half transparent, right half red.
  FIBITMAP* picture = FreeImage_Allocate(20, 10, 32);
  for (int y = 0; y < 10; ++y) {
    BYTE* row = FreeImage_GetScanLine(picture, y);
    for (int x = 0; x < 20; ++x) {
      row[x * 4 + FI_RGBA_RED] = 255;
      row[x * 4 + FI_RGBA_GREEN] = 0;
      row[x * 4 + FI_RGBA_BLUE] = 0;
      row[x * 4 + FI_RGBA_ALPHA] = x < 10 ? 0 : 255;
    }
  }
  writeFile(pathOf("half.png"), encodeAndFree(picture, FIF_PNG));
  Picture bitmap;
  ASSERT_EQ(GdipCreateBitmapFromFile(widePathOf("half.png").c_str(), bitmap.outBitmap()), Ok);
  struct Row {
    ARGB background;
    std::array<BYTE, 4> left;
  } rows[] = {
      {0x00000000, {0, 0, 0, 0}},         // transparent black, as tiles ask
      {0xFFFFFFFF, {255, 255, 255, 255}}, // opaque white
      {0x800000FF, {128, 0, 0, 128}},     // blue at half alpha, premultiplied
  };
  for (const Row& row : rows) {
    HBITMAP hbitmap = nullptr;
    ASSERT_EQ(GdipCreateHBITMAPFromBitmap(reinterpret_cast<GpBitmap*>(bitmap.get()), &hbitmap,
                                          row.background),
              Ok);
    DIBSECTION section{};
    ASSERT_EQ(GetObjectW(hbitmap, sizeof section, &section), static_cast<int>(sizeof section));
    EXPECT_EQ(section.dsBmih.biBitCount, 32);
    EXPECT_EQ(section.dsBmih.biWidth, 20);
    EXPECT_EQ(section.dsBmih.biHeight, 10) << "bottom-up";
    EXPECT_EQ(sectionPixel(section, 2, 3), row.left);
    EXPECT_EQ(sectionPixel(section, 15, 3), (std::array<BYTE, 4>{0, 0, 255, 255}));
    DeleteObject(hbitmap);
  }
}

TEST_F(GdiplusHbitmap, BitmapsFromSectionsKeepTheirPixelsAfterTheSectionIsGone) {
  for (int depth : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(depth);
    // Colour table: index 1 red; pixel (x, y) red left of x = 6, else index 0 black.
    Picture bitmap;
    {
      Section section(12, 8, depth);
      section.fill(kBlack);
      const RECT left{0, 0, 6, 8};
      HBRUSH red = CreateSolidBrush(kRed);
      FillRect(section, &left, red);
      DeleteObject(red);
      if (depth == 32) {
        // The fourth byte is no alpha: a 0 there does not make the picture transparent.
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 12; ++x)
            section.bits()[y * section.stride() + x * 4 + 3] = 0;
      }
      ASSERT_EQ(GdipCreateBitmapFromHBITMAP(section.bitmap(), nullptr, bitmap.outBitmap()), Ok);
    }
    Section target(12, 8, 24);
    drawInto(target, bitmap, 0, 0, 12, 8);
    EXPECT_EQ(target.color(2, 4), gditest::stored(kRed, depth));
    EXPECT_EQ(target.color(9, 4), kBlack);
  }
  GpBitmap* bitmap = nullptr;
  EXPECT_EQ(GdipCreateBitmapFromHBITMAP(nullptr, nullptr, &bitmap), InvalidParameter);
  EXPECT_EQ(bitmap, nullptr);
}

} // namespace
} // namespace gdiplustest
