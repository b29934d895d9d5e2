// The module "WinDirectX.txv" and its view: what the start registers and the factories make, and
// the pictures its bitmap device renders of a cube and of lines in the render modes, clipped to
// the view's viewport.

#include "display/devices/base/ExGsScreenDevice.h"
#include "display/devices/base/tests/DeviceTestSupport.h"
#include "display/devices/directx/D3dMaterials.h"
#include "display/devices/directx/ExGiDirectXGeometry.h"
#include "display/devices/directx/ExGsDirectXBitmapDevice.h"
#include "display/devices/directx/ExGsDirectXDevice.h"
#include "display/devices/directx/ExGsDirectXView.h"
#include "display/devices/directx/WinDirectXModule.h"
#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/memory/OdGiChunkAllocator.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleValues.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "platform/d3d9/D3d9TestHooks.h"
#include "platform/win32/module/WinModule.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxStaticModuleTable.h"
#include "runtime/values/OdPalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <tuple>
#include <vector>

namespace {

const OdRxStaticModuleEntry kModules[] = {
    {WinDirectXModule::kModuleName, &WinDirectXModule::createModule}, {nullptr, nullptr}};

constexpr int kWidth = 100;
constexpr int kHeight = 80;

OdTestDrawablePtr coloredDrawable(OdUInt8 red, OdUInt8 green, OdUInt8 blue,
                                  std::function<void(OdGiWorldDraw*)> draw) {
  OdTestDrawablePtr drawable = odTestNewDrawable();
  drawable->m_setAttributes = [red, green, blue](OdGiDrawableTraits* traits) -> OdUInt32 {
    if (auto* entityTraits = dynamic_cast<OdGiSubEntityTraits*>(traits)) {
      OdCmPackedColor color;
      color.setRGB(red, green, blue);
      entityTraits->setTrueColor(color);
    }
    return 0;
  };
  drawable->m_worldDraw = [draw](OdGiWorldDraw* worldDraw) {
    draw(worldDraw);
    return true;
  };
  return drawable;
}

// The cube [-1, 1]³ as a shell of six outward quads.
const OdGePoint3d kCubeCorners[8] = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
                                     {-1, -1, 1},  {1, -1, 1},  {-1, 1, 1},  {1, 1, 1}};
const OdInt32 kCubeFaces[30] = {4, 0, 2, 3, 1, 4, 4, 5, 7, 6, 4, 0, 1, 5, 4,
                                4, 2, 6, 7, 3, 4, 0, 4, 6, 2, 4, 1, 3, 7, 5};

OdTestDrawablePtr cubeDrawable() {
  return coloredDrawable(200, 200, 200, [](OdGiWorldDraw* worldDraw) {
    worldDraw->geometry().shell(8, kCubeCorners, 30, kCubeFaces);
  });
}

// A drawing context whose lineweight end and join styles are chosen (2, 2 is round).
class StyledGiContext : public OdTestGiContext {
public:
  OdInt32 objectKindCode(OdInt32 value) const override {
    return value == 1 ? endStyle : value == 2 ? joinStyle : 1;
  }
  OdInt32 endStyle = 2;
  OdInt32 joinStyle = 2;
};

class D3dView : public ::testing::Test {
protected:
  D3dView() : m_previousTable(odrxStaticModuleTable()) {
    lumdex::d3d9::resetTestHooks();
    odrxSetStaticModuleTable(kModules);
    m_module = OdGsBaseModule::cast(odrxGetDynamicLinker()->loadModule(u"WinDirectX.txv").get());
  }
  ~D3dView() override {
    m_view = nullptr;
    m_device.release();
    m_module.release();
    odrxGetDynamicLinker()->unloadModule(u"WinDirectX.txv");
    odrxSetStaticModuleTable(m_previousTable);
  }

  // The module's bitmap device, 100 × 80 on black, with one view drawing the drawable from the
  // direction, fitted to the field; its viewport the whole device unless given.
  void render(OdGiDrawable* drawable, OdInt32 mode, const OdGeVector3d& direction,
              double field = 5.0, const OdGsDeviceRect& viewport = {0, kHeight, kWidth, 0},
              const std::function<void(OdGsView&)>& setUpView = {}) {
    m_device = OdGsBaseVectorizeDevice::cast(m_module->createBitmapDevice().get());
    const OdUInt32* palette = odcmPaletteForBackground(0);
    std::vector<OdUInt32> colours(palette, palette + 256);
    colours[0] = m_paletteZero;
    m_device->setLogicalPalette(colours.data(), 256);
    m_device->setBackgroundColor(0);
    m_device->properties()->putByKey(u"DiscardBackFaces",
                                     odTestBoolValue(m_discardBackFaces).get());
    m_device->onSize(OdGsDeviceRect{0, kHeight, kWidth, 0});
    auto context = OdRxObjectImpl<StyledGiContext>::createObject();
    context->endStyle = m_endStyle;
    context->joinStyle = m_joinStyle;
    m_context = context;
    m_device->setUserGiContext(m_context.get());
    OdGsViewPtr view = m_device->createView();
    m_device->addView(view.get());
    view->setViewport(viewport);
    const OdGeVector3d up = direction.isParallelTo(OdGeVector3d::kZAxis)
                                ? OdGeVector3d::kYAxis
                                : OdGeVector3d::kZAxis.orthoProject(direction).normal();
    view->setView(OdGePoint3d::kOrigin + direction * 10.0, OdGePoint3d::kOrigin, up, field,
                  field * kHeight / kWidth);
    view->setMode(OdGsView::RenderMode(mode));
    if (setUpView)
      setUpView(*view);
    view->add(drawable, nullptr);
    m_view = dynamic_cast<ExGsDirectXView*>(view.get());
    ASSERT_NE(m_view, nullptr);
    m_device->update();
  }
  // The rendered pixel (y down) as 0xRRGGBB.
  OdUInt32 pixel(int x, int y) const {
    const auto* image = dynamic_cast<const OdGiRasterImage*>(m_device.get());
    std::vector<OdUInt8> row(image->scanLineSize());
    image->scanLines(row.data(), OdUInt32(kHeight - 1 - y), 1);
    const OdUInt8* p = row.data() + x * 3;
    return OdUInt32(p[2]) << 16 | OdUInt32(p[1]) << 8 | p[0];
  }
  // The pixel a world point lands on.
  OdUInt32 pixelAt(const OdGePoint3d& point) const {
    const OdGePoint3d device = m_view->worldToDeviceMatrix() * point;
    return pixel(int(std::floor(device.x)), int(std::floor(device.y)));
  }
  // Whether every pixel of the 5 × 5 square around the point is within 6 per channel of `value`.
  bool uniformAround(const OdGePoint3d& point, OdUInt32 value) const {
    const OdGePoint3d device = m_view->worldToDeviceMatrix() * point;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const OdUInt32 found =
            pixel(int(std::floor(device.x)) + dx, int(std::floor(device.y)) + dy);
        for (int shift = 0; shift < 24; shift += 8)
          if (std::abs(int(found >> shift & 0xFF) - int(value >> shift & 0xFF)) > 6)
            return false;
      }
    return true;
  }

  OdTestGsSystemScope m_system;
  const OdRxStaticModuleEntry* m_previousTable;
  bool m_discardBackFaces = false;
  OdInt32 m_endStyle = 2;
  OdInt32 m_joinStyle = 2;
  // The palette's entry 0 (the background stays black).
  OdUInt32 m_paletteZero = 0;
  OdGsBaseModulePtr m_module;
  OdGsBaseVectorizeDevicePtr m_device;
  OdSmartPtr<OdTestGiContext> m_context;
  ExGsDirectXView* m_view = nullptr;
};

TEST_F(D3dView, TheModuleRegistersItsClassesAndMakesDirect3dObjects) {
  ASSERT_FALSE(m_module.isNull());
  auto* module = dynamic_cast<WinDirectXModule*>(m_module.get());
  ASSERT_NE(module, nullptr);
  EXPECT_NE(module->d3d9Library(), nullptr);
  EXPECT_NE(ExGiDirectXGeometry::classDescriptor(), nullptr);
  EXPECT_NE(ExGiDirectXMetafile::classDescriptor(), nullptr);
  EXPECT_NE(ExD3dMaterialCacheEntry::classDescriptor(), nullptr);
  EXPECT_NE(ExGiD3dMaterialTextureData::classDescriptor(), nullptr);
  EXPECT_NE(odgiChunkAllocator(1), nullptr);

  const OdGsDevicePtr screen = m_module->createDevice();
  EXPECT_NE(dynamic_cast<ExGsScreenDevice<ExGsDirectXDevice>*>(screen.get()), nullptr);
  const OdRxDictionaryPtr properties = screen->properties();
  const OdUInt32 count = properties->entryCount();
  ASSERT_GE(count, 4u);
  const char16_t* added[] = {u"DiscardBackFaces", u"D3DSurface", u"LockableBackBuffer",
                             u"RegenCoef"};
  for (OdUInt32 i = 0; i < 4; ++i)
    EXPECT_EQ(properties->keyOf(count - 4 + i), OdString(added[i]));
  EXPECT_EQ(dynamic_cast<ExGsDirectXDevice*>(screen.get())->d3d9Library(), module->d3d9Library());

  const OdGsDevicePtr bitmap = m_module->createBitmapDevice();
  EXPECT_NE(dynamic_cast<ExGsDirectXBitmapDevice*>(bitmap.get()), nullptr);
  const OdGsViewPtr view = bitmap->createView();
  EXPECT_NE(dynamic_cast<ExGsDirectXView*>(view.get()), nullptr);
}

TEST_F(D3dView, StoppingTheModuleUnregistersItsClassesAndAStartDoesNotRegisterThemTwice) {
  m_module->uninitApp();
  EXPECT_EQ(ExGiDirectXGeometry::classDescriptor(), nullptr);
  EXPECT_EQ(ExGiDirectXMetafile::classDescriptor(), nullptr);
  EXPECT_EQ(ExD3dMaterialCacheEntry::classDescriptor(), nullptr);
  EXPECT_EQ(ExGiD3dMaterialTextureData::classDescriptor(), nullptr);
  EXPECT_EQ(dynamic_cast<WinDirectXModule*>(m_module.get())->d3d9Library(), nullptr);
  m_module->initApp();
  EXPECT_NO_THROW(m_module->initApp());
  EXPECT_NE(ExGiDirectXGeometry::classDescriptor(), nullptr);
}

TEST_F(D3dView, WithoutTheD3d9LibraryTheFirstUpdateRaisesTheInternalError) {
  m_module->uninitApp();
  lumdex::setModuleEnabled(u"d3d9", false);
  m_module->initApp();
  try {
    render(cubeDrawable().get(), 1, OdGeVector3d(1, -1, 1));
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.description(),
              OdString(u"WinDirectX vectorizer internal error (Invalid pointer (HRESULT: "
                       u"0x80004003 (E_POINTER)))"));
  }
  lumdex::setModuleEnabled(u"d3d9", true);
}

// The three faces seen from (1, -1, 1) in the shaded mode: three distinct shades, each uniform
// around its face's centre.
TEST_F(D3dView, TheShadedCubeShowsThreeShades) {
  render(cubeDrawable().get(), 6, OdGeVector3d(1, -1, 1));
  const OdGePoint3d centres[3] = {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}};
  OdUInt32 shades[3];
  for (int i = 0; i < 3; ++i) {
    shades[i] = pixelAt(centres[i]);
    EXPECT_NE(shades[i], 0u) << i;
    EXPECT_TRUE(uniformAround(centres[i], shades[i])) << i;
  }
  EXPECT_NE(shades[0], shades[1]);
  EXPECT_NE(shades[0], shades[2]);
  EXPECT_NE(shades[1], shades[2]);
  EXPECT_EQ(pixel(2, 2), 0u) << "the corner stays background";
}

// Edges only in wireframe; the hidden-line mode leaves out the back edges behind the faces; the
// shaded mode with edges draws the edges over the shades.
TEST_F(D3dView, EdgesByRenderMode) {
  // A point of the top face off its diagonals (seen along the cube's diagonal, the face centres
  // fall on the back edges' middles).
  const OdGePoint3d facePoint(0.5, 0, 1);
  // The back edge from (-1, 1, -1) to (-1, 1, 1) projects inside the front faces.
  const OdGePoint3d hiddenEdgeMiddle(-1, 1, 0);
  const OdGePoint3d frontEdgeMiddle(1, -1, 0);

  render(cubeDrawable().get(), 1, OdGeVector3d(1, -1, 1));
  EXPECT_EQ(pixelAt(facePoint), 0u);
  EXPECT_NE(pixelAt(frontEdgeMiddle), 0u);
  EXPECT_NE(pixelAt(hiddenEdgeMiddle), 0u) << "wireframe shows the back edges";

  render(cubeDrawable().get(), 2, OdGeVector3d(1, -1, 1));
  EXPECT_NE(pixelAt(frontEdgeMiddle), 0u);
  EXPECT_EQ(pixelAt(hiddenEdgeMiddle), 0u);

  render(cubeDrawable().get(), 6, OdGeVector3d(1, -1, 1));
  const OdUInt32 shade = pixelAt(OdGePoint3d(1, 0, 0));
  render(cubeDrawable().get(), 5, OdGeVector3d(1, -1, 1));
  EXPECT_NE(pixelAt(OdGePoint3d(1, 0, 0)), 0u);
  EXPECT_NE(pixelAt(frontEdgeMiddle), shade);
  EXPECT_EQ(pixelAt(frontEdgeMiddle), 0xC8C8C8u) << "the edge, unlit, lies over the faces";
}

// A red line in the 2D mode: its pixels on its path, nothing beside it; a viewport over the left
// half of the device keeps the line out of the right half.
TEST_F(D3dView, LinesAreClippedToTheViewport) {
  const OdTestDrawablePtr line = coloredDrawable(255, 0, 0, [](OdGiWorldDraw* worldDraw) {
    const OdGePoint3d points[2] = {{-2.4, 0, 0}, {2.4, 0, 0}};
    worldDraw->geometry().polyline(2, points);
  });
  render(line.get(), 0, OdGeVector3d(0, 0, 1));
  EXPECT_EQ(pixelAt(OdGePoint3d(-1, 0, 0)), 0xFF0000u);
  EXPECT_EQ(pixelAt(OdGePoint3d(1.5, 0, 0)), 0xFF0000u);
  EXPECT_EQ(pixelAt(OdGePoint3d(1.5, 0.5, 0)), 0u);

  render(line.get(), 0, OdGeVector3d(0, 0, 1), 2.5, OdGsDeviceRect{0, kHeight, kWidth / 2, 0});
  const OdGeMatrix3d toDevice = m_view->worldToDeviceMatrix();
  const int row = int(std::floor((toDevice * OdGePoint3d(0, 0, 0)).y));
  EXPECT_EQ(pixel(25, row), 0xFF0000u);
  for (int x = 52; x < kWidth; x += 6)
    EXPECT_EQ(pixel(x, row), 0u) << x;
}

// A visible border of width 1 is drawn around the viewport, over the stencil clip.
TEST_F(D3dView, TheViewportBorderFramesTheView) {
  for (OdInt32 mode : {0, 6}) {
    SCOPED_TRACE(mode);
    render(cubeDrawable().get(), mode, OdGeVector3d(1, -1, 1), 5.0, OdGsDeviceRect{10, 70, 90, 10},
           [](OdGsView& view) {
             view.setViewportBorderVisibility(true);
             view.setViewportBorderProperties(0x0000FF00u, 1); // green
           });
    auto greenNear = [this](int x0, int y0, bool alongX) {
      for (int d = -2; d <= 2; ++d)
        if (pixel(alongX ? x0 + d : x0, alongX ? y0 : y0 + d) == 0x00FF00u)
          return true;
      return false;
    };
    EXPECT_TRUE(greenNear(50, 10, false)) << "top";
    EXPECT_TRUE(greenNear(50, 70, false)) << "bottom";
    EXPECT_TRUE(greenNear(10, 40, true)) << "left";
    EXPECT_TRUE(greenNear(90, 40, true)) << "right";
    EXPECT_EQ(pixel(4, 40), 0u);
    EXPECT_EQ(pixel(96, 40), 0u);
  }
}

// A border 5 pixels wide: quads of that width along the sides, round joints at the corners.
TEST_F(D3dView, AWideBorderIsDrawnWithItsWidth) {
  render(cubeDrawable().get(), 0, OdGeVector3d(1, -1, 1), 5.0, OdGsDeviceRect{10, 70, 90, 10},
         [](OdGsView& view) {
           view.setViewportBorderVisibility(true);
           view.setViewportBorderProperties(0x0000FF00u, 5);
         });
  auto greenRun = [this](int x, int y, bool alongX) {
    int run = 0;
    for (int d = -5; d <= 5; ++d)
      run += pixel(alongX ? x + d : x, alongX ? y : y + d) == 0x00FF00u;
    return run;
  };
  for (auto [x, y, alongX] : {std::tuple{50, 10, false}, std::tuple{50, 70, false},
                              std::tuple{10, 40, true}, std::tuple{90, 40, true}}) {
    EXPECT_GE(greenRun(x, y, alongX), 4) << x << ", " << y;
    EXPECT_LE(greenRun(x, y, alongX), 6) << x << ", " << y;
  }
  EXPECT_EQ(pixel(10, 10), 0x00FF00u) << "the corner joint";
  EXPECT_EQ(pixel(40, 40), 0u) << "the inside of the frame";
}

// A highlighted thin line is dashed: gaps of the background in the 2D and wireframe modes,
// of palette entry 0 from the hidden-line mode on.
TEST_F(D3dView, HighlightedLinesAreDashed) {
  const OdTestDrawablePtr line = coloredDrawable(255, 0, 0, [](OdGiWorldDraw* worldDraw) {
    auto* vectorizer = dynamic_cast<OdGsBaseVectorizer*>(worldDraw);
    ASSERT_NE(vectorizer, nullptr);
    vectorizer->setHighlighted(true);
    const OdGePoint3d points[2] = {{-2.4, 0, 0}, {2.4, 0, 0}};
    worldDraw->geometry().polyline(2, points);
    vectorizer->setHighlighted(false);
  });
  m_paletteZero = 0x00FF0000u; // blue
  const struct {
    OdInt32 mode;
    OdUInt32 gap;
  } cases[] = {{0, 0u}, {1, 0u}, {2, 0x0000FFu}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    render(line.get(), c.mode, OdGeVector3d(0, 0, 1));
    const int row = int(std::floor((m_view->worldToDeviceMatrix() * OdGePoint3d::kOrigin).y));
    int red = 0;
    int gaps = 0;
    for (int x = 10; x < 90; ++x) {
      const OdUInt32 found = pixel(x, row);
      red += found == 0xFF0000u;
      gaps += found == c.gap;
      EXPECT_TRUE(found == 0xFF0000u || found == c.gap) << x << ": " << std::hex << found;
    }
    EXPECT_GT(red, 25);
    EXPECT_GT(gaps, 25);
  }
}

// Without the dash texture (its creation refused) a highlighted line is drawn whole.
TEST_F(D3dView, AHighlightedLineWithoutItsDashTextureIsDrawnWhole) {
  const OdTestDrawablePtr line = coloredDrawable(255, 0, 0, [](OdGiWorldDraw* worldDraw) {
    auto* vectorizer = dynamic_cast<OdGsBaseVectorizer*>(worldDraw);
    ASSERT_NE(vectorizer, nullptr);
    vectorizer->setHighlighted(true);
    const OdGePoint3d points[2] = {{-2.4, 0, 0}, {2.4, 0, 0}};
    worldDraw->geometry().polyline(2, points);
    vectorizer->setHighlighted(false);
  });
  lumdex::d3d9::failNextCreateTexture();
  render(line.get(), 0, OdGeVector3d(0, 0, 1));
  const int row = int(std::floor((m_view->worldToDeviceMatrix() * OdGePoint3d::kOrigin).y));
  for (int x = 10; x < 90; x += 3)
    EXPECT_EQ(pixel(x, row), 0xFF0000u) << x;
}

// A 2D view whose target lies far from the drawing's plane (as a saved view may) still draws it:
// depth does not clip in the 2D mode.
TEST_F(D3dView, The2dModeDrawsAtAnyDepth) {
  const OdTestDrawablePtr line = coloredDrawable(255, 0, 0, [](OdGiWorldDraw* worldDraw) {
    const OdGePoint3d points[2] = {{-2.4, 0, 0}, {2.4, 0, 0}};
    worldDraw->geometry().polyline(2, points);
  });
  render(line.get(), 0, OdGeVector3d(0, 0, 1), 5.0, OdGsDeviceRect{0, kHeight, kWidth, 0},
         [](OdGsView& view) {
           view.setView(OdGePoint3d(0, 0, -346), OdGePoint3d(0, 0, -347), OdGeVector3d::kYAxis, 5.0,
                        4.0);
         });
  EXPECT_EQ(pixelAt(OdGePoint3d(1, 0, 0)), 0xFF0000u);
}

// A square facing +z with its face normal, seen from below in the shaded mode: lit on both sides
// unless "DiscardBackFaces" is set, then nothing shows from behind.
TEST_F(D3dView, DiscardBackFacesHidesTheBackOfShadedShells) {
  const OdTestDrawablePtr square = coloredDrawable(200, 200, 200, [](OdGiWorldDraw* worldDraw) {
    static const OdGePoint3d corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    static const OdInt32 faces[5] = {4, 0, 1, 2, 3};
    static const OdGeVector3d normal(0, 0, 1);
    OdGiFaceData faceData;
    faceData.setNormals(&normal);
    worldDraw->subEntityTraits().setFillType(kOdGiFillAlways);
    worldDraw->geometry().shell(4, corners, 5, faces, nullptr, &faceData);
  });
  for (bool discard : {false, true}) {
    SCOPED_TRACE(discard);
    m_discardBackFaces = discard;
    render(square.get(), 6, OdGeVector3d(0.3, -0.2, -1));
    const OdUInt32 centre = pixelAt(OdGePoint3d(0.5, 0.3, 0));
    if (discard)
      EXPECT_EQ(centre, 0u);
    else
      EXPECT_NE(centre, 0u);
  }
}

// The regeneration coefficient ("RegenCoef") measures where the view's world matrix puts the world
// origin: 1000 units left of the target at 20 pixels a unit is about 20,000 pixels away (15 bits:
// 2^-9).
TEST_F(D3dView, RegenCoefMeasuresTheWorldOriginOnTheDevice) {
  const OdTestDrawablePtr line = coloredDrawable(255, 0, 0, [](OdGiWorldDraw* worldDraw) {
    const OdGePoint3d points[2] = {{998, 0, 0}, {1002, 0, 0}};
    worldDraw->geometry().polyline(2, points);
  });
  render(line.get(), 0, OdGeVector3d(0, 0, 1), 5.0, OdGsDeviceRect{0, kHeight, kWidth, 0},
         [](OdGsView& view) {
           view.setView(OdGePoint3d(1000, 0, 1), OdGePoint3d(1000, 0, 0), OdGeVector3d::kYAxis, 5.0,
                        4.0);
         });
  EXPECT_EQ(pixelAt(OdGePoint3d(1001, 0, 0)), 0xFF0000u);
  // The bitmap device has no "RegenCoef" property; its screen twin answers the same value.
  const auto* device = dynamic_cast<ExGsDirectXDevice*>(m_device.get());
  ASSERT_NE(device, nullptr);
  EXPECT_DOUBLE_EQ(device->regenCoefficient(), std::ldexp(1.0, -9));
}

} // namespace

// Lines with a lineweight of 11 pixels are drawn 11 pixels wide: with round ends the ink reaches
// half the width beyond the end points and a point becomes a dot; butt ends stop at them, square
// ends reach beyond like round ones, and a mitred corner fills its outer square.
TEST_F(D3dView, WideLinesHaveTheirWidthEndsAndJoins) {
  const OdTestDrawablePtr lines = coloredDrawable(255, 0, 0, [](OdGiWorldDraw* worldDraw) {
    worldDraw->subEntityTraits().setLineWeight(OdDb::LineWeight(200));
    const OdGePoint3d straight[2] = {{-1, 0, 0}, {1, 0, 0}};
    worldDraw->geometry().polyline(2, straight);
    const OdGePoint3d corner[3] = {{-1.5, -1, 0}, {1.5, -1, 0}, {1.5, -0.5, 0}};
    worldDraw->geometry().polyline(3, corner);
    const OdGePoint3d dot[1] = {{0, 1, 0}};
    worldDraw->geometry().polyline(1, dot);
  });
  struct Case {
    OdInt32 end, join;
    bool beyondEnd, outerCorner;
  };
  for (const Case& c : {Case{2, 2, true, false}, Case{0, 0, false, true}, Case{1, 0, true, true},
                        Case{0, 1, false, false}}) {
    SCOPED_TRACE(testing::Message() << "end " << c.end << " join " << c.join);
    m_endStyle = c.end;
    m_joinStyle = c.join;
    // 20 pixels a unit; 2 mm at 0.055 pixels per hundredth is 11 pixels.
    render(lines.get(), 0, OdGeVector3d(0, 0, 1), 5.0, OdGsDeviceRect{0, kHeight, kWidth, 0},
           [](OdGsView& view) { view.setLineweightToDcScale(0.055); });
    const OdGeMatrix3d toDevice = m_view->worldToDeviceMatrix();
    const OdGePoint3d middle = toDevice * OdGePoint3d(0, 0, 0);
    const int x = int(std::floor(middle.x));
    const int y = int(std::floor(middle.y));
    int run = 0;
    for (int dy = -10; dy <= 10; ++dy)
      run += pixel(x, y + dy) == 0xFF0000u;
    EXPECT_GE(run, 10);
    EXPECT_LE(run, 12);
    const OdGePoint3d end = toDevice * OdGePoint3d(1, 0, 0);
    EXPECT_EQ(pixel(int(end.x) + 2, y) == 0xFF0000u, c.beyondEnd);
    EXPECT_EQ(pixel(int(end.x) + 8, y), 0u);
    // The corner at (1.5, −1): its outer square reaches 5.5 pixels right and below.
    const OdGePoint3d corner = toDevice * OdGePoint3d(1.5, -1, 0);
    EXPECT_EQ(pixel(int(corner.x) + 4, int(corner.y) + 4) == 0xFF0000u, c.outerCorner);
    EXPECT_EQ(pixel(int(corner.x), int(corner.y)), 0xFF0000u);
    // The point: a dot of the width round it.
    const OdGePoint3d dot = toDevice * OdGePoint3d(0, 1, 0);
    for (auto [dx, dy] :
         {std::pair{0, 0}, std::pair{2, 0}, std::pair{-2, 0}, std::pair{0, 2}, std::pair{0, -2}})
      EXPECT_EQ(pixel(int(dot.x) + dx, int(dot.y) + dy), 0xFF0000u) << dx << ", " << dy;
    EXPECT_EQ(pixel(int(dot.x) + 8, int(dot.y)), 0u);
  }
}

// In a perspective view a wide line keeps its width in pixels where it lies.
TEST_F(D3dView, AWideLineKeepsItsWidthInPerspective) {
  const OdTestDrawablePtr line = coloredDrawable(255, 0, 0, [](OdGiWorldDraw* worldDraw) {
    worldDraw->subEntityTraits().setLineWeight(OdDb::LineWeight(200));
    const OdGePoint3d points[2] = {{-1, 0, 0}, {1, 0, 1}};
    worldDraw->geometry().polyline(2, points);
  });
  render(line.get(), 0, OdGeVector3d(0, 0, 1), 5.0, OdGsDeviceRect{0, kHeight, kWidth, 0},
         [](OdGsView& view) {
           view.setView(OdGePoint3d(0, 0, 10), OdGePoint3d::kOrigin, OdGeVector3d::kYAxis, 5.0, 4.0,
                        OdGsView::kPerspective);
           view.setLineweightToDcScale(0.055);
         });
  ASSERT_TRUE(static_cast<const OdGsView&>(*m_view).isPerspective());
  for (double x : {-0.5, 0.0, 0.5}) {
    const OdGePoint3d device = m_view->worldToDeviceMatrix() * OdGePoint3d(x, 0, (x + 1) / 2);
    int run = 0;
    for (int dy = -10; dy <= 10; ++dy)
      run += pixel(int(std::floor(device.x)), int(std::floor(device.y)) + dy) == 0xFF0000u;
    EXPECT_GE(run, 10) << x;
    EXPECT_LE(run, 12) << x;
  }
}

// Plot styles in the 2D mode: a line of colour index 1 takes its style's colour, lineweight
// (2 mm: 11 pixels at 0.055 pixels a hundredth) and end style.
TEST_F(D3dView, PlotStylesGiveTheLineItsColourWidthAndEnds) {
  const OdTestDrawablePtr line = odTestNewDrawable();
  line->m_setAttributes = [](OdGiDrawableTraits* traits) -> OdUInt32 {
    if (auto* entityTraits = dynamic_cast<OdGiSubEntityTraits*>(traits))
      entityTraits->setColor(1);
    return 0;
  };
  line->m_worldDraw = [](OdGiWorldDraw* worldDraw) {
    const OdGePoint3d points[2] = {{-1, 0, 0}, {1, 0, 0}};
    worldDraw->geometry().polyline(2, points);
    return true;
  };
  for (const OdInt16 end : {OdInt16(0), OdInt16(2)}) {
    SCOPED_TRACE(end);
    OdPsPlotStyleValues style;
    style.m_colorPolicy = OdPsPlotStyleValues::kUseStyleColor;
    style.m_color = OdCmPackedColor(0xC200FF00u);
    style.m_lineweight = 2.0;
    style.m_endStyle = end;
    render(line.get(), 0, OdGeVector3d(0, 0, 1), 5.0, OdGsDeviceRect{0, kHeight, kWidth, 0},
           [this, &style](OdGsView& view) {
             view.setLineweightToDcScale(0.055);
             m_context->m_plotStyleType = 1;
             m_context->m_plotStylesByIndex[1] = style;
           });
    const OdGeMatrix3d toDevice = m_view->worldToDeviceMatrix();
    const OdGePoint3d middle = toDevice * OdGePoint3d(0, 0, 0);
    const int x = int(std::floor(middle.x)), y = int(std::floor(middle.y));
    int run = 0;
    for (int dy = -10; dy <= 10; ++dy)
      run += pixel(x, y + dy) == 0x00FF00u;
    EXPECT_GE(run, 10);
    EXPECT_LE(run, 12);
    const OdGePoint3d endPoint = toDevice * OdGePoint3d(1, 0, 0);
    EXPECT_EQ(pixel(int(endPoint.x) + 2, y) == 0x00FF00u, end == 2) << "ink beyond the end";
  }
}
