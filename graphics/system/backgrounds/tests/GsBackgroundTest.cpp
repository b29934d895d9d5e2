/*
 * Checks the background drawers and the diagnostic grid by drawing whole frames of a test scene.
 * Results are read in two ways: from the frame recorded by the test device, which can be painted
 * on a pixel grid, and from a direct output that records the polygons, gradients and images handed
 * to it. The image tests attach their own loader to the raster image loader class, so no file is
 * read and the image's size can be chosen per test. Most expected numbers follow from a view of
 * 100 by 100 device pixels.
 */
#include "graphics/system/backgrounds/OdGsBackground.h"

#include "graphics/system/properties/tests/GsPropertiesScene.h"
#include "graphics/vectorise/render/OdGiRasterImageLoader.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An image with only a size and a resolution. The default resolution of 0 sends the drawer through
// its replacement value of 100.
class GsTestImage : public OdGiRasterImage {
public:
  OdUInt32 pixelWidth() const override { return m_width; }
  OdUInt32 pixelHeight() const override { return m_height; }
  OdInt32 defaultResolution(double& x, double& y) const override {
    x = m_resolution;
    y = m_resolution;
    return 0;
  }
  OdUInt32 m_width = 0;
  OdUInt32 m_height = 0;
  double m_resolution = 0.0;
};

// Loads every name as an image of the chosen size and resolution.
class GsTestImageLoader : public OdGiRasterImageLoaderPE {
public:
  OdGiRasterImagePtr loadRasterImage(const OdString&, OdRxObject*, OdUInt32) override {
    ++m_loads;
    // A null image needs both sizes to be 0 and m_failing set. Zero sizes alone still give an
    // image object, one without pixels, which is a different case for the drawer.
    if (!m_width && !m_height && m_failing)
      return OdGiRasterImagePtr();
    auto image = OdRxObjectImpl<GsTestImage>::createObject();
    image->m_width = m_width;
    image->m_height = m_height;
    image->m_resolution = m_resolution;
    return OdGiRasterImagePtr(image.get());
  }
  OdUInt32 m_width = 100;
  OdUInt32 m_height = 50;
  double m_resolution = 0.0;
  bool m_failing = false;
  // Counts every call, failed ones included, so tests can tell a kept image from one loaded again.
  int m_loads = 0;
};

class GsBackground : public GsPropertiesScene {
protected:
  // The frame painted on a device-sized grid.
  OdTestRasterizer paint() const {
    OdTestRasterizer grid(100, 100);
    m_device->paint(grid);
    return grid;
  }
  // Pixels of the grid inside (true) or outside (false) the view rectangle that are lit.
  static int litCount(const OdTestRasterizer& grid, bool inside) {
    int count = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        // The bounds are those set by useSmallerView, with the upper ones excluded: 80 by 80
        // pixels.
        const bool in = x >= 10 && x < 90 && y >= 10 && y < 90;
        if (in == inside && grid.isLit(x, y))
          ++count;
      }
    return count;
  }
  void useSmallerView() { m_view->setViewport(OdGsDeviceRect{10, 90, 90, 10}); }
  // Swaps the lowest and the third byte of the colour and drops the top one, to match the order of
  // the grid's pixels: 0x00112233 becomes 0x332211.
  static OdUInt32 word(const OdCmPackedColor& color) {
    const OdUInt32 value = color.color();
    return (value >> 16 & 0xFF) | (value & 0xFF00) | (value & 0xFF) << 16;
  }
};

// The position in the list is the kind, so this fails if the table in createForKind and the
// backgroundKind of a class drift apart. Both neighbours of the valid range, -1 and 5, must give
// null.
TEST_F(GsBackground, DrawersOfTheFiveKinds) {
  const char16_t* names[] = {u"OdGsSolidBackgroundImpl", u"OdGsGradientBackgroundImpl",
                             u"OdGsImageBackgroundImpl", u"OdGsGroundPlaneBackgroundImpl",
                             u"OdGsSkyBackgroundImpl"};
  for (OdInt32 kind = 0; kind < 5; ++kind) {
    OdGsBackgroundPtr drawer = OdGsBackgroundImpl::createForKind(kind);
    ASSERT_FALSE(drawer.isNull());
    EXPECT_EQ(drawer->backgroundKind(), kind);
    EXPECT_EQ(drawer->getRxClass()->name(), OdString(names[kind]));
    EXPECT_EQ(drawer->getRxClass()->parentClass(), OdGsBackground::classDescriptor());
  }
  EXPECT_TRUE(OdGsBackgroundImpl::createForKind(5).isNull());
  EXPECT_TRUE(OdGsBackgroundImpl::createForKind(-1).isNull());
}

TEST_F(GsBackground, TheGradientBandsCoverTheViewExactly) {
  useSmallerView();
  m_device->onSize(OdGsDeviceRect{0, 100, 100, 0});
  drawFrame();
  // On this path flat extensions would be shells as well, so a count of two shows that the bands
  // alone reach across the view.
  ASSERT_EQ(gsPropertiesLog().shells.size(), 2u);
  // The bands reach beyond the view; a display device clips to its viewport, so the frame is
  // painted on a grid of the view's rectangle.
  OdTestRasterizer viewGrid(80, 80);
  // Moves the view's corner from (10, 10) to the grid's origin, so that every one of the 80 by 80
  // pixels belongs to the view.
  viewGrid.setTransform(OdGeMatrix3d::translation(OdGeVector3d(-10.0, -10.0, 0.0)));
  m_device->paint(viewGrid);
  EXPECT_EQ(int(viewGrid.litPixels().size()), 80 * 80);
  // Every primitive is a filled band part.
  for (const OdTestGsDrawn& drawn : m_device->frame())
    EXPECT_NE(drawn.primitive.kind, OdTestSimplifiedPrimitive::kPolyline);

  // Plotting: no band, no pixel.
  gsPropertiesLog().shells.clear();
  m_context.m_plotGeneration = true;
  drawFrame();
  EXPECT_TRUE(gsPropertiesLog().shells.empty());
  EXPECT_TRUE(m_device->frame().empty());
}

TEST_F(GsBackground, GradientWithoutHeightIsOneQuadOfTwoColours) {
  // 0x60 combines the polygon and gradient bits, so bands and flat parts are recorded separately.
  GsDirectOutput direct(0x60);
  gsPropertiesLog().directOutput = &direct;
  m_height = 0.0;
  drawFrame();
  ASSERT_EQ(direct.m_gradients.size(), 1u);
  EXPECT_TRUE(direct.m_polygons.empty());
  const GsShellCall& band = direct.m_gradients[0];
  const OdCmPackedColor expected[4] = {m_bottom, m_bottom, m_top, m_top};
  for (int index = 0; index < 4; ++index)
    EXPECT_EQ(band.colors[index], expected[index]) << index;
  // The band spans twice the view's height, centred on it: bottom edge 100 below the centre.
  const double centre = (band.points[0].y + band.points[2].y) / 2.0;
  EXPECT_NEAR(std::fabs(band.points[2].y - band.points[0].y), 200.0, 1e-6);
  EXPECT_NEAR(centre, 50.0, 1e-6);

  // Horizon 0.75 moves the band by a quarter of twice the extent and adds a bottom quad.
  direct.m_gradients.clear();
  // The centre moves by 0.25 * 2 * 50 = 25 and each band is 50 high. One band edge therefore stops
  // 25 short of the view and needs a flat quad, while the opposite edge lies 25 outside and needs
  // none.
  m_horizon = 0.75;
  m_height = 0.5;
  drawFrame();
  ASSERT_EQ(direct.m_gradients.size(), 2u);
  const GsShellCall& lower = direct.m_gradients[0];
  // Point 2 of the lower band lies on the line where the bands meet, so its distance from the
  // middle of the view is the horizon's shift.
  EXPECT_NEAR(std::fabs(lower.points[2].y - 50.0), 25.0, 1e-6);
  ASSERT_EQ(direct.m_polygons.size(), 1u);
  EXPECT_EQ(direct.m_polygons[0].colors[0], m_bottom);
}

TEST_F(GsBackground, ARotatedGradientTurnsItsBands) {
  GsDirectOutput direct(0x60);
  gsPropertiesLog().directOutput = &direct;
  m_height = 0.0;
  m_rotation = 90.0;
  drawFrame();
  ASSERT_EQ(direct.m_gradients.size(), 1u);
  // The colours now change along the view's x axis: bottom and top corners differ in x.
  const GsShellCall& band = direct.m_gradients[0];
  // Points 0 and 3 are the bottom and top ends of the same side of the band. After a quarter turn
  // they share y and lie 200 apart in x, twice the view's height.
  EXPECT_NEAR(band.points[0].y, band.points[3].y, 1e-6);
  EXPECT_NEAR(std::fabs(band.points[3].x - band.points[0].x), 200.0, 1e-6);
}

TEST_F(GsBackground, ASolidBackgroundFillsTheViewBeforeTheDrawables) {
  m_backgroundId = odTestStub(kGsOtherBackground);
  useSmallerView();
  m_view->add(odTestGsSquare(OdGePoint3d(2, 2, 0), 6).get(), nullptr);
  drawFrame();
  ASSERT_GE(m_device->frame().size(), 2u);
  EXPECT_EQ(m_device->frame().front().primitive.kind, OdTestSimplifiedPrimitive::kPolygon);
  // Only the first primitive is painted on this separate grid, so the square added to the view
  // cannot cover the background's pixels.
  OdTestRasterizer grid(100, 100);
  grid.fillPolygon(m_device->frame().front().primitive.points,
                   grid.colourOf(m_device->frame().front().primitive.traits));
  EXPECT_EQ(litCount(grid, false), 0);
  for (int y = 10; y < 90; ++y)
    for (int x = 10; x < 90; ++x)
      ASSERT_EQ(grid.pixel(x, y), word(m_solidColor)) << x << "," << y;

  // Through a direct output taking polygons.
  GsDirectOutput direct(0x20);
  gsPropertiesLog().directOutput = &direct;
  drawFrame();
  ASSERT_EQ(direct.m_polygons.size(), 1u);
  EXPECT_EQ(direct.m_polygons[0].points.size(), 4u);
  EXPECT_EQ(direct.m_polygons[0].colors[0], m_solidColor);
}

TEST_F(GsBackground, GroundPlaneAndSkyDrawNothing) {
  for (OdInt32 type : {8, 11}) {
    m_gradient->m_type = type;
    // Emptied by hand so that anything found afterwards comes from this type's own drawing.
    m_device->m_frame.clear();
    drawFrame();
    EXPECT_TRUE(m_device->frame().empty()) << type;
  }
}

TEST_F(GsBackground, TheDiagnosticGridColours) {
  // The index is (row + column + 3) % 5: cell (0, 0) gives 3, (0, 2) wraps round to 0 and (1, 0)
  // gives 4. These five checks reach every entry of the table.
  EXPECT_EQ(odgsDiagnosticGridColor(0, 0), gsRgb(128, 128, 128));
  EXPECT_EQ(odgsDiagnosticGridColor(0, 2), gsRgb(0, 128, 0));
  EXPECT_EQ(odgsDiagnosticGridColor(0, 3), gsRgb(0, 0, 128));
  EXPECT_EQ(odgsDiagnosticGridColor(0, 4), gsRgb(0, 0, 0));
  EXPECT_EQ(odgsDiagnosticGridColor(1, 0), gsRgb(128, 0, 0));

  // Without a background the frame holds nothing but the grid, which makes the count of 8 * 8 = 64
  // polygons exact.
  m_backgroundId = nullptr;
  m_renderSettingsId = odTestStub(kGsRenderSettings);
  m_grid = true;
  drawFrame(16 | 1);
  ASSERT_EQ(m_device->frame().size(), 64u);
  const OdTestRasterizer grid = paint();
  // Cell (i, j) spans 12.5 device pixels; its centre has the cell's colour. Row 0 is at the
  // bottom of the viewport.
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      // Adding 6 lands near the middle of a 12.5 pixel cell, away from borders where rounding
      // decides the colour. Pixel rows count downwards, hence the 99 - : row 0 is sampled at y =
      // 93 and row 7 at y = 6.
      const int x = int(12.5 * j + 6.0);
      const int y = 99 - int(12.5 * i + 6.0);
      EXPECT_EQ(grid.pixel(x, y), word(odgsDiagnosticGridColor(i, j))) << i << "," << j;
    }
}

class GsImageBackground : public GsBackground {
protected:
  GsImageBackground() {
    // The extension is attached to the class itself, which outlives the fixture. The destructor
    // must detach it, or the class would keep pointing to a loader that no longer exists.
    OdGiRasterImageLoader::classDescriptor()->attachExtension(
        OdGiRasterImageLoaderPE::classDescriptor(), &m_loader);
    m_gradient->m_type = 7;
    // The callback reads the flags and values through `this` when the traits are asked for, so a
    // test can change them after construction and before drawFrame.
    m_gradient->m_setAttributes = [this](OdGiDrawableTraits* traits) -> OdUInt32 {
      if (auto* image = dynamic_cast<OdGiImageBackgroundTraits*>(traits)) {
        image->setImageFileName(u"sky.png");
        for (OdUInt32 index = 0; index < 3; ++index)
          image->setFlag(index, m_flags[index]);
        for (OdUInt32 index = 0; index < 4; ++index)
          image->setValue(index, m_values[index]);
      }
      return 0;
    };
    gsPropertiesLog().directOutput = &m_direct;
  }
  ~GsImageBackground() override {
    OdGiRasterImageLoader::classDescriptor()->detachExtension(
        OdGiRasterImageLoaderPE::classDescriptor());
  }

  OdStaticRxObject<GsTestImageLoader> m_loader;
  // 0x80 is the image bit alone: images are recorded here.
  GsDirectOutput m_direct{0x80};
  // Fit to screen, keep aspect ratio, tile.
  bool m_flags[3] = {false, false, false};
  // x and y offset, x and y scale.
  double m_values[4] = {0.0, 0.0, 1.0, 1.0};
};

TEST_F(GsImageBackground, AFittedImageKeepingItsAspectOverflowsEquallyAboveAndBelow) {
  // One image pixel would be 1 wide but only 0.5 high in the 100 by 100 view, so the height is
  // doubled to 200 and stays centred on 50. The width remains 100.
  m_flags[0] = m_flags[1] = true;
  m_loader.m_width = 100;
  m_loader.m_height = 200;
  drawFrame();
  ASSERT_EQ(m_direct.m_images.size(), 1u);
  const auto& corners = m_direct.m_images[0].corners;
  const double low = std::min(corners[0].y, corners[2].y);
  const double high = std::max(corners[0].y, corners[2].y);
  EXPECT_NEAR(high - low, 200.0, 1e-6);
  EXPECT_NEAR((high + low) / 2.0, 50.0, 1e-6);
  EXPECT_NEAR(std::fabs(corners[1].x - corners[0].x), 100.0, 1e-6);
}

TEST_F(GsImageBackground, AViewOneTileWideDrawsTwoColumns) {
  m_flags[2] = true;
  drawFrame();
  ASSERT_EQ(m_direct.m_images.size(), 1u);
  // The image of 100 by 50 gives ceil(100 / 100) + 1 = 2 columns and ceil(100 / 50) + 1 = 3 rows.
  // The added one counts even where the tiles already line up with the view's edge.
  EXPECT_EQ(m_direct.m_images[0].columns, 2u);
  EXPECT_EQ(m_direct.m_images[0].rows, 3u);
  EXPECT_EQ(m_loader.m_loads, 1);
  // The image is kept: the next display does not load it again.
  drawFrame();
  EXPECT_EQ(m_loader.m_loads, 1);
}

TEST_F(GsImageBackground, DegenerateImagesAndTilesDrawNothing) {
  struct Case {
    const char* name;
    OdUInt32 width, height;
    double xScale;
  };
  // The cases stop at different checks. A scale of 0 or NaN fails the tile size test. A scale of
  // 1e-9 gives a tile 1e-7 wide, which passes that test, but about 1e9 columns exceed the limit of
  // 10804 tiles for 100 by 100 pixels.
  const Case cases[] = {
      {"tile with x scale 0", 100, 50, 0.0},
      {"image without pixel width", 0, 50, 1.0},
      {"image without pixel height", 100, 0, 1.0},
      {"tile with NaN scale", 100, 50, std::nan("")},
      {"tile far below a device pixel", 100, 50, 1e-9},
  };
  m_flags[2] = true;
  for (const Case& each : cases) {
    m_loader.m_width = each.width;
    m_loader.m_height = each.height;
    m_values[2] = each.xScale;
    m_direct.m_images.clear();
    // Each case is drawn through both paths: first without a direct output, looking at the
    // device's frame, then with it, looking at the recorded images.
    gsPropertiesLog().directOutput = nullptr;
    drawFrame();
    EXPECT_TRUE(m_device->frame().empty()) << each.name;
    gsPropertiesLog().directOutput = &m_direct;
    drawFrame();
    EXPECT_TRUE(m_direct.m_images.empty()) << each.name;
    // A new image for the next case.
    m_view->updateProperties(0);
    // The drawer keeps the image it has loaded, so without dropping the data the next case would
    // be drawn with the previous size.
    auto background = OdGsBackgroundProperties::cast(m_view->viewProperties(2).get());
    background->dropData();
  }
}

TEST_F(GsImageBackground, TheViewportCanHideItsImageBackground) {
  // The same scene is drawn with both answers, so the missing image in the first half is due to
  // the viewport's answer and not to the setup.
  m_viewportAnswer = 1;
  drawFrame();
  EXPECT_TRUE(m_direct.m_images.empty());
  m_viewportAnswer = 0;
  drawFrame();
  EXPECT_EQ(m_direct.m_images.size(), 1u);
}

TEST_F(GsImageBackground, AnImageThatDoesNotLoadIsTriedAgain) {
  // The loader answers null only with both sizes at 0 and m_failing set. Two frames must then
  // cause two loads, which shows that a failure is not remembered.
  m_loader.m_width = m_loader.m_height = 0;
  m_loader.m_failing = true;
  drawFrame();
  drawFrame();
  EXPECT_EQ(m_loader.m_loads, 2);
  EXPECT_TRUE(m_direct.m_images.empty());
}

} // namespace
