// The module "WinGDI.txv" and its view: what the factories make, the picture an update of the
// screen device leaves in a window, an aborted regeneration, a screen that is not cleared, render
// modes, the perspective front clip, the device transform stack and the dragging colour.

#include "display/devices/base/ExGsScreenDevice.h"
#include "display/devices/base/tests/DeviceTestSupport.h"
#include "display/devices/gdi/ExGDIVectorizeView.h"
#include "display/devices/gdi/ExGsGDIBitmapVectorizeDevice.h"
#include "display/devices/gdi/WinGDIModule.h"
#include "display/devices/gdi/tests/GdiMetafileFixtures.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/properties/OdGsProperties.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGiPathNode.h"
#include "graphics/vectorise/OdGiSelfGdiDrawable.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/perspective/OdGiPerspectivePreprocessor.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleValues.h"
#include "graphics/vectorise/testsupport/OdTestBoxFont.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/traits/OdGiRenderTraits.h"
#include "platform/fonts/WinGdiRecords.h"
#include "platform/user/WinUser.h"
#include "platform/win32/WinHandleTable.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxStaticModuleTable.h"
#include "runtime/values/OdPalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using ScreenDevice = ExGsScreenDevice<ExGsGDIVectorizeDevice>;

const OdRxStaticModuleEntry kModules[] = {{WinGDIModule::kModuleName, &WinGDIModule::createModule},
                                          {nullptr, nullptr}};

// A drawable painting a polygon of the points in the colour, filled.
OdTestDrawablePtr polygonDrawable(std::vector<OdGePoint3d> points, OdUInt8 red, OdUInt8 green,
                                  OdUInt8 blue) {
  OdTestDrawablePtr drawable = odTestNewDrawable();
  drawable->m_setAttributes = [red, green, blue](OdGiDrawableTraits* traits) -> OdUInt32 {
    if (auto* entityTraits = dynamic_cast<OdGiSubEntityTraits*>(traits)) {
      OdCmPackedColor color;
      color.setRGB(red, green, blue);
      entityTraits->setTrueColor(color);
    }
    return 0;
  };
  drawable->m_worldDraw = [points](OdGiWorldDraw* draw) {
    draw->subEntityTraits().setFillType(kOdGiFillAlways);
    draw->geometry().polygon(OdInt32(points.size()), points.data());
    return true;
  };
  return drawable;
}

// A red filled polygon drawn with the vectorizer's state bits set.
OdTestDrawablePtr polygonWithState(std::vector<OdGePoint3d> points, OdUInt32 stateBits) {
  OdTestDrawablePtr drawable = polygonDrawable(points, 255, 0, 0);
  drawable->m_worldDraw = [points, stateBits](OdGiWorldDraw* draw) {
    auto* view = dynamic_cast<ExGDIVectorizeView*>(draw);
    if (view)
      view->setStateFlags(view->stateFlags() | stateBits);
    draw->subEntityTraits().setFillType(kOdGiFillAlways);
    draw->geometry().polygon(OdInt32(points.size()), points.data());
    if (view)
      view->setStateFlags(view->stateFlags() & ~stateBits);
    return true;
  };
  return drawable;
}

// An object that draws itself: keeps the rectangles it was given and paints them green.
class SelfDrawn : public OdGiSelfGdiDrawable {
public:
  void draw(OdRxObject*, HDC__* dc, const OdGsDeviceRect& rect) const override {
    m_rects.push_back(rect);
    const RECT area{rect.x0, rect.y0, rect.x1, rect.y1};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &area, green);
    DeleteObject(green);
  }
  mutable std::vector<OdGsDeviceRect> m_rects;
};

// A drawable handing the self-drawn object the world square 2..6 × 2..6.
OdTestDrawablePtr ownerDrawn(const OdSmartPtr<SelfDrawn>& self) {
  OdTestDrawablePtr drawable = odTestNewDrawable();
  drawable->m_worldDraw = [](OdGiWorldDraw*) { return false; };
  drawable->m_viewportDraw = [self](OdGiViewportDraw* draw) {
    draw->geometry().ownerDrawDc(OdGePoint3d(2, 2, 0), OdGeVector3d(4, 0, 0), OdGeVector3d(0, 4, 0),
                                 self.get());
  };
  return drawable;
}

// The same polygon drawable, keeping the cache node it is given.
OdTestGsDrawablePtr cachedPolygon(std::vector<OdGePoint3d> points, OdUInt8 red, OdUInt8 green,
                                  OdUInt8 blue) {
  const OdTestDrawablePtr plain = polygonDrawable(points, red, green, blue);
  OdTestGsDrawablePtr drawable = odTestNewGsDrawable();
  drawable->m_setAttributes = plain->m_setAttributes;
  drawable->m_worldDraw = plain->m_worldDraw;
  return drawable;
}

std::vector<OdGePoint3d> square(double x, double y, double side) {
  return {OdGePoint3d(x, y, 0), OdGePoint3d(x + side, y, 0), OdGePoint3d(x + side, y + side, 0),
          OdGePoint3d(x, y + side, 0)};
}

// A context whose texts fill every character's cell (text fill on), measured as that cell.
class CellGlyphContext : public OdTestGiContext {
public:
  CellGlyphContext() {
    m_textFill = true;
    m_textBox = TextBox{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(1, 0, 0)};
  }
  void drawText(OdGiConveyorGeometry* geometry, const OdGePoint3d& position, const OdGeVector3d& u,
                const OdGeVector3d& v, const OdChar*, OdInt32, bool, const OdGiTextStyle*,
                const OdGeVector3d*) override {
    const OdGePoint3d cell[4] = {position, position + u, position + u + v, position + v};
    geometry->polygonProc(4, cell, nullptr, nullptr);
  }
};

// A context whose texts draw each character as the diagonal of its cell, measured as that cell.
class DiagonalGlyphContext : public OdTestGiContext {
public:
  DiagonalGlyphContext() {
    m_textBox = TextBox{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(1, 0, 0)};
  }
  void drawText(OdGiConveyorGeometry* geometry, const OdGePoint3d& position, const OdGeVector3d& u,
                const OdGeVector3d& v, const OdChar*, OdInt32, bool, const OdGiTextStyle*,
                const OdGeVector3d*) override {
    const OdGePoint3d diagonal[2] = {position, position + u + v};
    geometry->polylineProc(2, diagonal, nullptr, nullptr, -1);
  }
};

class GdiView : public ::testing::Test {
protected:
  GdiView() : m_previousTable(odrxStaticModuleTable()) {
    odrxSetStaticModuleTable(kModules);
    m_module = OdGsBaseModule::cast(odrxGetDynamicLinker()->loadModule(u"WinGDI.txv").get());
  }
  ~GdiView() override {
    m_module.release();
    odrxGetDynamicLinker()->unloadModule(u"WinGDI.txv");
    odrxSetStaticModuleTable(m_previousTable);
  }

  // A screen device of the module on a hidden 100 × 80 window, with a view whose eye field is the
  // square 0..10 × 0..8 of world units (10 px per unit), on the background colour.
  void openScreen(COLORREF background) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = u"GdiViewTestWindow";
    RegisterClassExW(&windowClass);
    m_window = CreateWindowExW(0, u"GdiViewTestWindow", u"", WS_POPUP, 0, 0, 100, 80,
                               GetDesktopWindow(), nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(m_window, nullptr);
    m_device = OdGsBaseVectorizeDevice::cast(m_module->createDevice().get());
    m_device->properties()->putByKey(
        u"WindowHWND", odTestIntValue(static_cast<OdInt32>(lumdex::handleId(m_window))).get());
    const OdUInt32* palette = odcmPaletteForBackground(background);
    std::vector<OdUInt32> colours(palette, palette + 256);
    colours[0] = background;
    m_device->setLogicalPalette(colours.data(), 256);
    m_device->setBackgroundColor(background);
    m_device->onSize(OdGsDeviceRect{0, 80, 100, 0});
    m_context = OdRxObjectImpl<OdTestGiContext>::createObject();
    m_device->setUserGiContext(m_context.get());
    OdGsViewPtr view = m_device->createView();
    m_device->addView(view.get());
    view->setViewport(OdGsDeviceRect{0, 80, 100, 0});
    view->setView(OdGePoint3d(5, 4, 10), OdGePoint3d(5, 4, 0), OdGeVector3d(0, 1, 0), 10, 8);
    m_view = &dynamic_cast<ExGDIVectorizeView&>(*view);
  }
  // The module's bitmap device, 100 × 80 on black, with a view like openScreen's drawing the
  // drawable; answers the picture's pixel reader.
  OdSmartPtr<ExGsGDIBitmapVectorizeDevice>
  renderBitmap(OdGiDrawable* drawable, OdInt32 bitsPerPixel = 24, OdGiDrawable* second = nullptr,
               const std::function<void(OdTestGiContext&)>& setUp = {}, OdGsModel* model = nullptr,
               const std::function<void(OdGsView&)>& setUpView = {}) {
    OdGsBaseVectorizeDevicePtr device =
        OdGsBaseVectorizeDevice::cast(m_module->createBitmapDevice().get());
    auto* bitmap = dynamic_cast<ExGsGDIBitmapVectorizeDevice*>(device.get());
    const OdUInt32* palette = odcmPaletteForBackground(0);
    std::vector<OdUInt32> colours(palette, palette + 256);
    colours[0] = 0;
    device->setLogicalPalette(colours.data(), 256);
    device->setBackgroundColor(0);
    device->onSize(OdGsDeviceRect{0, 80, 100, 0});
    m_context = m_makeContext ? m_makeContext() : OdRxObjectImpl<OdTestGiContext>::createObject();
    if (setUp)
      setUp(*m_context);
    device->setUserGiContext(m_context.get());
    OdGsViewPtr view = device->createView();
    device->addView(view.get());
    view->setViewport(OdGsDeviceRect{0, 80, 100, 0});
    view->setView(OdGePoint3d(5, 4, 10), OdGePoint3d(5, 4, 0), OdGeVector3d(0, 1, 0), 10, 8);
    if (setUpView)
      setUpView(*view);
    view->add(drawable, model);
    if (second)
      view->add(second, model);
    device->properties()->putByKey(u"BitPerPixel", odTestIntValue(bitsPerPixel).get());
    device->update();
    return OdSmartPtr<ExGsGDIBitmapVectorizeDevice>(bitmap);
  }
  static COLORREF bitmapPixel(const ExGsGDIBitmapVectorizeDevice& device, int x, int y) {
    const OdUInt8* p = device.scanLinesData() + (79 - y) * device.scanLineSize() + x * 3;
    return RGB(p[2], p[1], p[0]);
  }

  void closeScreen() {
    m_view = nullptr;
    m_device.release();
    if (m_window)
      DestroyWindow(m_window);
    m_window = nullptr;
    UnregisterClassW(u"GdiViewTestWindow", GetModuleHandleW(nullptr));
  }
  void TearDown() override { closeScreen(); }

  // The window's backing image at a pixel (y down).
  COLORREF windowPixel(int x, int y) const {
    const std::shared_ptr<lumdex::BitmapObject> image = lumdex::windowImage(m_window);
    const BYTE* p = image->row(y) + x * (image->bitsPerPixel / 8);
    return RGB(p[2], p[1], p[0]);
  }

  OdTestGsSystemScope m_system;
  const OdRxStaticModuleEntry* m_previousTable;
  OdGsBaseModulePtr m_module;
  HWND m_window = nullptr;
  OdGsBaseVectorizeDevicePtr m_device;
  OdSmartPtr<OdTestGiContext> m_context;
  std::function<OdSmartPtr<OdTestGiContext>()> m_makeContext;
  ExGDIVectorizeView* m_view = nullptr;
};

TEST_F(GdiView, TheModuleMakesTheScreenDeviceTheBitmapDeviceAndTheView) {
  ASSERT_FALSE(m_module.isNull());
  EXPECT_EQ(m_module->moduleName(), OdString(u"WinGDI.txv"));
  EXPECT_EQ(odrxGetDynamicLinker()->loadModule(u"WinGDI.txv").get(), m_module.get());

  const OdGsDevicePtr screen = m_module->createDevice();
  EXPECT_NE(dynamic_cast<ScreenDevice*>(screen.get()), nullptr);
  EXPECT_EQ(screen->properties()->entryCount(), 11u);
  const OdGsDevicePtr bitmap = m_module->createBitmapDevice();
  EXPECT_NE(dynamic_cast<ExGsGDIBitmapVectorizeDevice*>(bitmap.get()), nullptr);
  EXPECT_FALSE(bitmap->queryProtocol(OdGiRasterImage::classDescriptor()).isNull());
  EXPECT_EQ(bitmap->properties()->keyOf(8), OdString(u"RasterImage"));

  const OdGsViewPtr view = dynamic_cast<OdGsBaseVectorizeDevice&>(*screen).createView();
  EXPECT_NE(dynamic_cast<ExGDIVectorizeView*>(view.get()), nullptr);
  EXPECT_NE(dynamic_cast<ExGDIVectorizeView*>(m_module->createBitmapViewObject().get()), nullptr);
}

TEST_F(GdiView, AnUpdatePaintsTheViewsPolygonIntoTheWindow) {
  openScreen(RGB(0, 0, 96));
  // World 2..6 × 2..6 is device x 20..60, y 20..60 from the top (y up in the world).
  m_view->add(polygonDrawable(square(2, 2, 4), 255, 0, 0).get(), nullptr);
  m_device->update();
  const COLORREF red = RGB(255, 0, 0);
  const COLORREF background = RGB(0, 0, 96);
  for (const auto& [x, y] : {std::pair{22, 22}, {40, 40}, {58, 22}, {22, 58}, {57, 57}})
    EXPECT_EQ(windowPixel(x, y), red) << x << ", " << y;
  for (const auto& [x, y] : {std::pair{0, 0}, {99, 79}, {10, 40}, {70, 40}, {40, 10}, {40, 70}})
    EXPECT_EQ(windowPixel(x, y), background) << x << ", " << y;

  // An aborted regeneration leaves the window as it was.
  m_view->eraseAll();
  m_view->add(polygonDrawable(square(6, 1, 3), 0, 255, 0).get(), nullptr);
  m_context->m_regenAbort = true;
  m_device->update();
  EXPECT_EQ(windowPixel(40, 40), red);
  EXPECT_EQ(windowPixel(75, 55), background);
}

TEST_F(GdiView, ViewsClipToTheirRectangleOrClipRegion) {
  openScreen(RGB(0, 0, 96));
  // The view covers the left half; a polygon far larger than the field fills only that half.
  m_view->setViewport(OdGsDeviceRect{0, 80, 50, 0});
  m_view->add(polygonDrawable(square(-100, -100, 200), 255, 0, 0).get(), nullptr);
  m_device->update();
  EXPECT_EQ(windowPixel(10, 40), RGB(255, 0, 0));
  EXPECT_EQ(windowPixel(48, 40), RGB(255, 0, 0));
  EXPECT_EQ(windowPixel(52, 40), RGB(0, 0, 96));
  EXPECT_EQ(windowPixel(90, 10), RGB(0, 0, 96));

  // A triangular clip region (device pixels): what lies outside it stays background.
  const OdInt32 counts[] = {3};
  const OdGsDevicePoint triangle[] = {{0, 0}, {50, 0}, {0, 80}};
  m_view->setViewportClipRegion(1, counts, triangle);
  m_view->invalidate();
  m_device->update();
  EXPECT_EQ(windowPixel(5, 5), RGB(255, 0, 0));
  EXPECT_EQ(windowPixel(45, 70), RGB(0, 0, 96));
}

TEST_F(GdiView, MultithreadAndPlotGenerationDrawTheSamePolygon) {
  // With "EnableMultithread" the device lock is taken and left again (a second update does not
  // wait); a plot goes through the device's plot generator.
  for (const auto& [multithread, plot] : {std::pair{true, false}, {false, true}, {true, true}}) {
    openScreen(RGB(0, 0, 96));
    m_device->properties()->putByKey(u"EnableMultithread", odTestBoolValue(multithread).get());
    m_context->setPlotGeneration(plot);
    m_view->add(polygonDrawable(square(2, 2, 4), 255, 0, 0).get(), nullptr);
    m_device->update();
    m_view->invalidate();
    m_device->update();
    EXPECT_EQ(windowPixel(40, 40), RGB(255, 0, 0)) << multithread << plot;
    EXPECT_EQ(windowPixel(10, 40), RGB(0, 0, 96)) << multithread << plot;
    closeScreen();
  }
}

TEST_F(GdiView, WithoutClearScreenWhatNoViewDrewKeepsItsColour) {
  openScreen(RGB(0, 0, 96));
  m_view->add(polygonDrawable(square(2, 2, 4), 255, 0, 0).get(), nullptr);
  m_device->update();
  m_device->properties()->putByKey(u"ClearScreen", odTestBoolValue(false).get());
  m_device->setBackgroundColor(RGB(255, 255, 255));
  m_view->eraseAll();
  m_view->add(polygonDrawable(square(5, 1, 4), 0, 255, 0).get(), nullptr);
  m_device->update();
  // The new polygon (device x 50..90, y 30..70) is green; the old one stays red where the new one
  // does not cover it, the old background stays too.
  EXPECT_EQ(windowPixel(70, 50), RGB(0, 255, 0));
  EXPECT_EQ(windowPixel(30, 40), RGB(255, 0, 0));
  EXPECT_EQ(windowPixel(5, 5), RGB(0, 0, 96));
}

TEST_F(GdiView, DraggingDrawsTheColourExclusiveOrTheBackground) {
  for (const auto& [background, expected] :
       {std::pair{RGB(255, 255, 255), RGB(0, 255, 255)}, {RGB(0, 0, 0), RGB(255, 0, 0)}}) {
    openScreen(background);
    m_device->properties()->putByKey(u"DrawDragging", odTestBoolValue(true).get());
    m_view->add(polygonDrawable(square(2, 2, 4), 255, 0, 0).get(), nullptr);
    m_device->update();
    EXPECT_EQ(windowPixel(40, 40), expected);
    EXPECT_EQ(windowPixel(5, 5), background);
    closeScreen();
  }
}

TEST_F(GdiView, HighlightedFillsTakeThePatternAndFadedColoursTheBackground) {
  // Plain: solid red inside. Highlighted: the highlight pattern (22 55 88 55 twice: its 24 set
  // bits of a cell show the background, the other 40 red).
  // Faded by the context's 50 per cent (factor 128) toward black: half red.
  const struct {
    OdUInt32 state;
    int redPixels;
    COLORREF colour;
  } cases[] = {{0, 64, RGB(255, 0, 0)},
               {ExGDIVectorizeView::kHighlighted, 40, RGB(255, 0, 0)},
               {ExGDIVectorizeView::kFaded, 64, RGB(128, 0, 0)}};
  for (const auto& c : cases) {
    const OdTestDrawablePtr drawable = polygonWithState(square(2, 2, 4), c.state);
    const auto device = renderBitmap(drawable.get());
    ASSERT_FALSE(device.isNull());
    // An 8 × 8 cell well inside the polygon (device 20..60).
    int coloured = 0;
    for (int y = 32; y < 40; ++y)
      for (int x = 32; x < 40; ++x) {
        const COLORREF pixel = bitmapPixel(*device, x, y);
        EXPECT_TRUE(pixel == c.colour || pixel == 0) << c.state << ": " << x << ", " << y;
        coloured += pixel == c.colour;
      }
    EXPECT_EQ(coloured, c.redPixels) << c.state;
    EXPECT_EQ(bitmapPixel(*device, 5, 5), 0u);
  }
}

TEST_F(GdiView, TraitsUnchangedSinceTheLastNotificationAreGivenAgainOnlyToAChangedGeometry) {
  OdUInt64 serials[2] = {0, 0};
  COLORREF colours[4] = {0, 0, 0, 0};
  OdUInt32 linetypes[2] = {0, 0};
  OdTestDrawablePtr drawable = polygonDrawable(square(2, 2, 4), 255, 0, 0);
  drawable->m_worldDraw = [&](OdGiWorldDraw* draw) {
    auto* view = dynamic_cast<ExGDIVectorizeView*>(draw);
    if (!view || !view->gdiDevice())
      return true;
    ExGiGDIGeometry& geometry = view->gdiDevice()->geometry();
    view->onTraitsModified();
    colours[0] = geometry.color();
    // The same traits again: nothing is set.
    serials[0] = geometry.stateSerial();
    view->onTraitsModified();
    serials[1] = geometry.stateSerial();
    // A colour set past the view is replaced by the traits' again.
    geometry.setColor(RGB(0, 0, 255));
    colours[1] = geometry.color();
    view->onTraitsModified();
    colours[2] = geometry.color();
    // So is a fill style (the traits fill nothing).
    geometry.setFillStyle(ExGiGDIGeometry::kFillSolid);
    view->onTraitsModified();
    colours[3] = geometry.fillStyle();
    // The highlight state is an input of its own.
    view->setStateFlags(view->stateFlags() | ExGDIVectorizeView::kHighlighted);
    view->onTraitsModified();
    linetypes[0] = geometry.linetype();
    view->setStateFlags(view->stateFlags() & ~OdUInt32(ExGDIVectorizeView::kHighlighted));
    view->onTraitsModified();
    linetypes[1] = geometry.linetype();
    return true;
  };
  renderBitmap(drawable.get());
  EXPECT_EQ(colours[0], RGB(255, 0, 0));
  EXPECT_EQ(serials[1], serials[0]);
  EXPECT_EQ(colours[1], RGB(0, 0, 255));
  EXPECT_EQ(colours[2], RGB(255, 0, 0));
  EXPECT_EQ(colours[3], ExGiGDIGeometry::kFillNone);
  EXPECT_EQ(linetypes[0], ExGiGDIGeometry::kHighlightLinetype);
  EXPECT_EQ(linetypes[1], 0u);
}

TEST_F(GdiView, OwnerDrawnObjectsDrawInTheirDeviceBoxUnlessSelectionIsDrawn) {
  const OdGsDeviceRect box{20, 20, 60, 60};
  // Recorded by the screen device's regeneration, played at its display.
  openScreen(RGB(0, 0, 96));
  const auto self = OdRxObjectImpl<SelfDrawn>::createObject();
  m_view->add(ownerDrawn(self).get(), nullptr);
  m_device->update();
  ASSERT_EQ(self->m_rects.size(), 1u);
  EXPECT_EQ(self->m_rects[0], box);
  EXPECT_EQ(windowPixel(40, 40), RGB(0, 255, 0));
  EXPECT_EQ(windowPixel(10, 10), RGB(0, 0, 96));
  // Drawn directly by the bitmap device.
  const auto direct = OdRxObjectImpl<SelfDrawn>::createObject();
  const auto bitmap = renderBitmap(ownerDrawn(direct).get());
  ASSERT_EQ(direct->m_rects.size(), 1u);
  EXPECT_EQ(direct->m_rects[0], box);
  EXPECT_EQ(bitmapPixel(*bitmap, 40, 40), RGB(0, 255, 0));
  // With "DrawSelection" nothing is drawn.
  self->m_rects.clear();
  m_device->properties()->putByKey(u"DrawSelection", odTestBoolValue(true).get());
  m_view->invalidate();
  m_device->update();
  EXPECT_TRUE(self->m_rects.empty());
}

TEST_F(GdiView, EmbeddedMetafilesPlayDirectlyAndFromRecordingsInRenderModeZeroOnly) {
  // The world square 2..6 × 2..6 is the device box 20..60 × 20..60; the metafile paints its left
  // half blue on the window colour.
  const OdSmartPtr<OdTestMetafile> metafile = odTestMetafile(odTestBlueLeftHalfEmf());
  const auto drawMetafile = [metafile](OdGiViewportDraw* draw) {
    draw->geometry().metafileDc(OdGePoint3d(2, 2, 0), OdGeVector3d(4, 0, 0), OdGeVector3d(0, 4, 0),
                                metafile.get());
  };
  const auto expectMetafile = [](const ExGsGDIBitmapVectorizeDevice& bitmap) {
    EXPECT_EQ(bitmapPixel(bitmap, 25, 40), RGB(0, 0, 255));
    EXPECT_EQ(bitmapPixel(bitmap, 55, 40), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(bitmapPixel(bitmap, 18, 40), 0u);
    EXPECT_EQ(bitmapPixel(bitmap, 40, 62), 0u);
  };
  const OdTestDrawablePtr direct = odTestNewDrawable();
  direct->m_worldDraw = [](OdGiWorldDraw*) { return false; };
  direct->m_viewportDraw = drawMetafile;
  expectMetafile(*renderBitmap(direct.get()));

  const OdTestGsDrawablePtr recorded = odTestNewGsDrawable();
  recorded->m_worldDraw = [](OdGiWorldDraw*) { return false; };
  recorded->m_viewportDraw = drawMetafile;
  OdStaticRxObject<OdGsBaseModel> model;
  {
    const auto cached = renderBitmap(recorded.get(), 24, nullptr, {}, &model);
    const auto* node = dynamic_cast<OdGsEntityNode*>(recorded->gsNode());
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->metafileSlot().hasContent());
    expectMetafile(*cached);
    // The recording played again.
    cached->invalidate();
    cached->update();
    expectMetafile(*cached);
    cached->viewAt(0)->eraseAll();
  }
  model.deleteAllNodes();

  const auto wireframe3d = renderBitmap(direct.get(), 24, nullptr, {}, nullptr,
                                        [](OdGsView& view) { view.setMode(OdGsView::kWireframe); });
  for (const auto& [x, y] : {std::pair{25, 40}, {55, 40}})
    EXPECT_EQ(bitmapPixel(*wireframe3d, x, y), 0u) << x << ", " << y;
}

TEST_F(GdiView, AnEightBitPictureThroughItsColourTableIsTheTwentyFourBitPicture) {
  const OdTestDrawablePtr red = polygonDrawable(square(2, 2, 4), 255, 0, 0);
  const OdTestDrawablePtr green = polygonDrawable(square(5, 1, 3), 0, 255, 0);
  const auto full = renderBitmap(red.get(), 24, green.get());
  const auto indexed = renderBitmap(red.get(), 8, green.get());
  ASSERT_EQ(indexed->colorDepth(), 8u);
  ASSERT_EQ(indexed->numColors(), 256u);
  int drawn = 0;
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 100; ++x) {
      const OdUInt8 index = indexed->scanLinesData()[(79 - y) * indexed->scanLineSize() + x];
      const COLORREF expected = bitmapPixel(*full, x, y);
      ASSERT_EQ(indexed->color(index) & 0x00FFFFFFu, expected) << x << ", " << y;
      drawn += expected != 0;
    }
  }
  EXPECT_GT(drawn, 1600);
}

TEST_F(GdiView, AViewportObjectsSolidBackgroundFillsTheViewBehindItsDrawables) {
  openScreen(RGB(0, 0, 0));
  // The viewport object names a solid background of colour (10, 20, 200).
  OdTestDrawablePtr viewport = odTestNewDrawable();
  viewport->m_id = odTestStub(100);
  viewport->m_setAttributes = [](OdGiDrawableTraits* traits) -> OdUInt32 {
    if (auto* viewportTraits = dynamic_cast<OdGiViewportTraits*>(traits))
      viewportTraits->setBackground(odTestStub(101));
    return 0;
  };
  OdTestDrawablePtr background = odTestNewDrawable();
  background->m_id = odTestStub(101);
  background->m_type = 5; // a solid background
  background->m_setAttributes = [](OdGiDrawableTraits* traits) -> OdUInt32 {
    if (auto* solid = dynamic_cast<OdGiSolidBackgroundTraits*>(traits)) {
      OdCmPackedColor color;
      color.setRGB(10, 20, 200);
      solid->setColor(color);
    }
    return 0;
  };
  m_context->m_drawables[viewport->m_id] = viewport;
  m_context->m_drawables[background->m_id] = background;
  m_view->clientInfo().viewportObjectId = odTestStub(100);
  m_view->updateProperties(OdGsProperties::kKindViewport | OdGsProperties::kKindBackground);
  m_view->add(polygonDrawable(square(2, 2, 4), 255, 0, 0).get(), nullptr);
  m_device->update();
  EXPECT_EQ(windowPixel(40, 40), RGB(255, 0, 0));
  for (const auto& [x, y] : {std::pair{2, 2}, {97, 77}, {70, 40}})
    EXPECT_EQ(windowPixel(x, y), RGB(10, 20, 200)) << x << ", " << y;
}

TEST_F(GdiView, PlotStylesColourAndFillByPen) {
  // Drawn directly by the bitmap device and played from a model's recordings (which keep the
  // colour before plot-style settlement). Pen 1 gives its own colour (green) and keeps the
  // object's fill: a polygon of colour index 1 is filled green. Pen 2 fills with the cross hatch
  // (style 66), its gaps left black; the TrueType fill mode makes the same
  // style solid for the glyphs of a TrueType text, also when the recording plays.
  const struct {
    OdUInt16 index;
    OdInt16 fillStyle;
    bool trueTypeText;
    bool solid;
  } cases[] = {{1, OdPsPlotStyleValues::kObjectFillStyle, false, true},
               {2, 66, false, false},
               {2, 66, true, true}};
  for (const bool cached : {false, true}) {
    for (const auto& c : cases) {
      OdPsPlotStyleValues style;
      style.m_colorPolicy = OdPsPlotStyleValues::kUseStyleColor;
      style.m_color = OdCmPackedColor(0xC200FF00u);
      style.m_fillStyle = c.fillStyle;
      OdTestGsDrawablePtr drawable = cachedPolygon(square(2, 2, 4), 255, 0, 0);
      const OdUInt16 index = c.index;
      drawable->m_setAttributes = [index](OdGiDrawableTraits* traits) -> OdUInt32 {
        if (auto* entityTraits = dynamic_cast<OdGiSubEntityTraits*>(traits))
          entityTraits->setColor(index);
        return 0;
      };
      if (c.trueTypeText) {
        // One character of size 4 at (2, 2), whose glyph the context draws as its full cell.
        drawable->m_worldDraw = [](OdGiWorldDraw* draw) {
          OdGiTextStyle trueType;
          trueType.setIsShxFont(false);
          trueType.setTextSize(4.0);
          draw->geometry().text(OdGePoint3d(2, 2, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis,
                                u"A", 1, true, &trueType);
          return true;
        };
      }
      m_makeContext = [] {
        return OdSmartPtr<OdTestGiContext>(OdRxObjectImpl<CellGlyphContext>::createObject());
      };
      OdStaticRxObject<OdGsBaseModel> model;
      {
        const auto device = renderBitmap(
            drawable.get(), 24, nullptr,
            [&](OdTestGiContext& context) {
              context.m_plotStyleType = 1;
              context.m_plotStylesByIndex[c.index] = style;
            },
            cached ? &model : nullptr);
        int green = 0;
        for (int y = 32; y < 40; ++y)
          for (int x = 32; x < 40; ++x)
            green += bitmapPixel(*device, x, y) == RGB(0, 255, 0);

        if (c.solid)
          EXPECT_EQ(green, 64) << cached << " " << c.index << " " << c.trueTypeText;
        else
          EXPECT_TRUE(green > 0 && green < 64) << cached << " " << c.index << ": " << green;
        device->viewAt(0)->eraseAll();
      }
      model.deleteAllNodes();
    }
  }
}

TEST_F(GdiView, DrawSelectionFillsWithTheHighlightPattern) {
  openScreen(RGB(0, 0, 96));
  m_device->properties()->putByKey(u"DrawSelection", odTestBoolValue(true).get());
  m_view->add(polygonDrawable(square(2, 2, 4), 255, 0, 0).get(), nullptr);
  m_device->update();
  int red = 0;
  for (int y = 32; y < 40; ++y)
    for (int x = 32; x < 40; ++x)
      red += windowPixel(x, y) == RGB(255, 0, 0);
  EXPECT_EQ(red, 40); // the 24 set bits of pattern 74 are not red
  EXPECT_EQ(windowPixel(5, 5), RGB(0, 0, 96));
}

TEST_F(GdiView, HiddenLinesNeedSoftwareHiddenLinesAndShadedModesDrawAsWireframe) {
  openScreen(RGB(0, 0, 0));
  const struct {
    OdInt32 mode;
    bool softwareHlr;
    OdInt32 expected;
  } cases[] = {{0, false, 0}, {1, false, 1}, {2, false, 1}, {2, true, 2}, {3, true, 1},
               {4, false, 1}, {5, true, 1},  {6, false, 1}, {6, true, 1}, {7, false, 1}};
  for (const auto& c : cases) {
    m_device->properties()->putByKey(u"EnableSoftwareHLR", odTestBoolValue(c.softwareHlr).get());
    m_view->setMode(c.mode);
    EXPECT_EQ(m_view->mode(), c.expected) << c.mode << " " << c.softwareHlr;
  }
}

// Without lighting or depth order the device draws a planar face's outline only, in wireframe
// and in every shaded mode.
TEST_F(GdiView, ShadedModesDrawPlanarFacesAsTheirOutline) {
  const OdTestDrawablePtr face = odTestNewDrawable();
  face->m_worldDraw = [](OdGiWorldDraw* draw) {
    OdCmPackedColor color;
    color.setRGB(255, 0, 0);
    draw->subEntityTraits().setTrueColor(color);
    const std::vector<OdGePoint3d> corners = square(2, 2, 4);
    draw->geometry().polygon(OdInt32(corners.size()), corners.data());
    return true;
  };
  for (const OdGsView::RenderMode mode :
       {OdGsView::kWireframe, OdGsView::kFlatShaded, OdGsView::kGouraudShaded,
        OdGsView::kFlatShadedWithWireframe, OdGsView::kGouraudShadedWithWireframe}) {
    SCOPED_TRACE(int(mode));
    const auto bitmap = renderBitmap(face.get(), 24, nullptr, {}, nullptr,
                                     [mode](OdGsView& view) { view.setMode(mode); });
    // The face covers world 2..6 × 2..6: pixels 20..60 across, rows 20..60.
    EXPECT_NE(bitmapPixel(*bitmap, 40, 40), RGB(255, 0, 0));
    EXPECT_EQ(bitmapPixel(*bitmap, 20, 40), RGB(255, 0, 0));
    bitmap->viewAt(0)->eraseAll();
  }
}

// Hidden lines on the bitmap device: a line in front of a filled face stays, one behind it is
// hidden where the face covers it, seen from either side of the face.
TEST_F(GdiView, HiddenLinesHideWhatLiesBehindAFaceFromEitherSide) {
  // A face 2..6 × 2..6 at z = 0, a green line across it at z = 1, a blue one at z = -1.
  const OdTestDrawablePtr scene = odTestNewDrawable();
  scene->m_worldDraw = [](OdGiWorldDraw* draw) {
    OdGiSubEntityTraits& traits = draw->subEntityTraits();
    OdCmPackedColor color;
    color.setRGB(255, 0, 0);
    traits.setTrueColor(color);
    traits.setFillType(kOdGiFillAlways);
    const std::vector<OdGePoint3d> face = square(2, 2, 4);
    draw->geometry().polygon(OdInt32(face.size()), face.data());
    traits.setFillType(kOdGiFillNever);
    const struct {
      double y, z;
      OdUInt8 green, blue;
    } lines[] = {{4.0, 1.0, 255, 0}, {5.0, -1.0, 0, 255}};
    for (const auto& line : lines) {
      color.setRGB(0, line.green, line.blue);
      traits.setTrueColor(color);
      const OdGePoint3d ends[2] = {OdGePoint3d(0.5, line.y, line.z),
                                   OdGePoint3d(9.5, line.y, line.z)};
      draw->geometry().polyline(2, ends);
    }
    return true;
  };
  const COLORREF green = RGB(0, 255, 0);
  const COLORREF blue = RGB(0, 0, 255);
  for (const double side : {1.0, -1.0}) {
    SCOPED_TRACE(side > 0 ? "camera at +z" : "camera at -z");
    const auto bitmap = renderBitmap(scene.get(), 24, nullptr, {}, nullptr, [side](OdGsView& view) {
      dynamic_cast<OdGsViewImpl&>(view).baseDevice()->properties()->putByKey(
          u"EnableSoftwareHLR", odTestBoolValue(true).get());
      view.setView(OdGePoint3d(5, 4, 10 * side), OdGePoint3d(5, 4, 0), OdGeVector3d(0, 1, 0), 10,
                   8);
      view.setMode(OdGsView::kHiddenLine);
      ASSERT_EQ(view.mode(), OdGsView::kHiddenLine);
    });
    // World x 5 lies over the face (pixel column 50 from either side); x 9 beside it (pixel 90,
    // or 10 seen from behind). The green line is row 40, the blue one row 30.
    const int beside = side > 0 ? 90 : 10;
    const COLORREF nearer = side > 0 ? green : blue;
    const COLORREF farther = side > 0 ? blue : green;
    const int nearRow = side > 0 ? 40 : 30;
    const int farRow = side > 0 ? 30 : 40;
    EXPECT_EQ(bitmapPixel(*bitmap, 50, nearRow), nearer);
    EXPECT_NE(bitmapPixel(*bitmap, 50, farRow), farther);
    EXPECT_EQ(bitmapPixel(*bitmap, beside, 40), green);
    EXPECT_EQ(bitmapPixel(*bitmap, beside, 30), blue);
  }
}

TEST_F(GdiView, APerspectiveViewClipsInFrontOfTheCamera) {
  openScreen(RGB(0, 0, 0));
  static_cast<OdGsView&>(*m_view).setView(OdGePoint3d(5, 4, 10), OdGePoint3d(5, 4, 0),
                                          OdGeVector3d(0, 1, 0), 10, 8, OdGsView::kPerspective);
  m_view->add(polygonDrawable(square(2, 2, 4), 255, 0, 0).get(), nullptr);
  const double limit = 0.9 * m_view->focalLength();
  ASSERT_GT(limit, 0.0);
  double front = 0.0;
  m_device->update();
  ASSERT_TRUE(m_view->frontClipUsed(front));
  EXPECT_DOUBLE_EQ(front, limit);
  EXPECT_TRUE(m_view->perspectiveNode().enabled());

  // A front clip beyond that distance is held at it; one nearer is kept.
  for (const auto& [set, expected] : {std::pair{limit * 2, limit}, {limit / 2, limit / 2}}) {
    m_view->setEnableFrontClip(true);
    m_view->setFrontClip(set);
    m_view->invalidate();
    m_device->update();
    ASSERT_TRUE(m_view->frontClipUsed(front));
    EXPECT_DOUBLE_EQ(front, expected);
  }
}

TEST_F(GdiView, DeviceTransformsStackUnlessKept) {
  openScreen(RGB(0, 0, 0));
  const OdGeMatrix3d shift = OdGeMatrix3d::translation(OdGeVector3d(3, 0, 0));
  const OdGeMatrix3d scale = OdGeMatrix3d::scaling(2.0);
  m_view->pushDeviceTransform(shift, 0);
  m_view->pushDeviceTransform(scale, 0);
  EXPECT_EQ(m_view->deviceTransformDepth(), 2u);
  EXPECT_TRUE(m_view->effectiveDeviceTransform().isEqualTo(shift * scale));
  // Kept: neither the push nor its pop changes the stack.
  m_view->pushDeviceTransform(scale, ExGDIVectorizeView::kKeepDeviceTransform);
  m_view->popDeviceTransform(ExGDIVectorizeView::kKeepDeviceTransform);
  EXPECT_EQ(m_view->deviceTransformDepth(), 2u);
  // A stored device transform goes before the stack's top.
  m_view->setDeviceTransform(scale);
  EXPECT_TRUE(m_view->effectiveDeviceTransform().isEqualTo(scale * shift * scale));
  m_view->popDeviceTransform(0);
  m_view->popDeviceTransform(0);
  m_view->popDeviceTransform(0);
  EXPECT_EQ(m_view->deviceTransformDepth(), 0u);
  EXPECT_TRUE(m_view->effectiveDeviceTransform().isEqualTo(scale));
}

} // namespace

namespace {

TEST_F(GdiView, DrawablesOfAModelPlayTheirRecordingsIntoTheSamePicture) {
  // A red square and a green one over it, drawn directly and from a model's recordings, with and
  // without a front clip (the recordings then play in eye coordinates).
  for (const bool clipped : {false, true}) {
    const auto setUpView = [clipped](OdGsView& view) {
      view.setEnableFrontClip(clipped);
      view.setFrontClip(5.0);
    };
    const OdTestGsDrawablePtr red = cachedPolygon(square(2, 2, 4), 255, 0, 0);
    const OdTestGsDrawablePtr green = cachedPolygon(square(4, 3, 4), 0, 255, 0);
    const auto direct = renderBitmap(red.get(), 24, green.get(), {}, nullptr, setUpView);
    std::vector<COLORREF> expected;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x)
        expected.push_back(bitmapPixel(*direct, x, y));

    OdStaticRxObject<OdGsBaseModel> model;
    {
      const auto cached = renderBitmap(red.get(), 24, green.get(), {}, &model, setUpView);
      const auto* node = dynamic_cast<OdGsEntityNode*>(red->gsNode());
      ASSERT_NE(node, nullptr);
      EXPECT_TRUE(node->metafileSlot().hasContent());
      const auto* view = dynamic_cast<const ExGDIVectorizeView*>(cached->viewAt(0));
      ASSERT_NE(view, nullptr);
      EXPECT_EQ(view->cachedDrawablesCount(), 2);
      std::size_t index = 0;
      int redPixels = 0;
      for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x, ++index) {
          ASSERT_EQ(bitmapPixel(*cached, x, y), expected[index])
              << clipped << " " << x << ", " << y;
          redPixels += expected[index] == RGB(255, 0, 0);
        }
      EXPECT_GT(redPixels, 100);
      cached->viewAt(0)->eraseAll();
    }
    model.deleteAllNodes();
  }
}

} // namespace

namespace {

// The recordings of a model play through each new view of later redraws: a pan moves the eye, a
// zoom the eye and the eye-to-output transform, a view moved on the device the eye-to-output
// transform alone; each picture is the one drawn directly in that view.
TEST_F(GdiView, RecordingsPlayThroughEachNewViewOfARedraw) {
  struct Camera {
    OdGePoint3d target;
    double width;
    OdGsDeviceRect viewport;
  };
  const OdGsDeviceRect whole{0, 80, 100, 0};
  const Camera cameras[] = {{{5, 4, 0}, 10, whole},
                            {{7, 3, 0}, 10, whole},
                            {{7, 3, 0}, 5, whole},
                            {{7, 3, 0}, 5, OdGsDeviceRect{0, 80, 60, 20}},
                            {{7, 3, 0}, 5, OdGsDeviceRect{30, 60, 100, 0}},
                            {{4, 5, 0}, 20, whole},
                            {{5, 4, 0}, 10, whole}};
  const auto viewOf = [](const Camera& camera) {
    return [camera](OdGsView& view) {
      view.setViewport(camera.viewport);
      view.setView(camera.target + OdGeVector3d(0, 0, 10), camera.target, OdGeVector3d(0, 1, 0),
                   camera.width, camera.width * 0.8);
    };
  };
  const OdTestGsDrawablePtr red = cachedPolygon(square(2, 2, 4), 255, 0, 0);
  const OdTestGsDrawablePtr green = cachedPolygon(square(4, 3, 3), 0, 255, 0);
  OdStaticRxObject<OdGsBaseModel> model;
  {
    const auto cached = renderBitmap(red.get(), 24, green.get(), {}, &model);
    for (const Camera& camera : cameras) {
      const auto direct = renderBitmap(red.get(), 24, green.get(), {}, nullptr, viewOf(camera));
      viewOf(camera)(*cached->viewAt(0));
      cached->update();
      int coloured = 0;
      for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) {
          ASSERT_EQ(bitmapPixel(*cached, x, y), bitmapPixel(*direct, x, y))
              << camera.target.x << " " << camera.width << " " << camera.viewport.x0 << " at " << x
              << ", " << y;
          coloured += bitmapPixel(*direct, x, y) != 0;
        }
      EXPECT_GT(coloured, 50) << camera.target.x << " " << camera.width << " "
                              << camera.viewport.x0;
    }
    cached->viewAt(0)->eraseAll();
  }
  model.deleteAllNodes();
}

} // namespace

namespace {

// A path of one element: the root drawable with a marker.
class RootPath : public OdGiPathNode {
public:
  RootPath(const OdGiDrawable* drawable, OdGsMarker marker)
      : m_drawable(drawable), m_marker(marker) {}
  const OdGiPathNode* parent() const override { return nullptr; }
  OdDbStub* persistentDrawableId() const override { return nullptr; }
  const OdGiDrawable* transientDrawable() const override { return m_drawable; }
  OdGsMarker selectionMarker() const override { return m_marker; }

private:
  const OdGiDrawable* m_drawable;
  OdGsMarker m_marker;
};

TEST_F(GdiView, AHighlightedSubentityIsRecordedHighlightedAndPlaysSo) {
  // Two red squares of one drawable, markers 5 (2..5 × 2..5) and 6 (6..9 × 2..5).
  OdTestGsDrawablePtr drawable = cachedPolygon(square(2, 2, 3), 255, 0, 0);
  drawable->m_worldDraw = [](OdGiWorldDraw* draw) {
    draw->subEntityTraits().setFillType(kOdGiFillAlways);
    const std::vector<OdGePoint3d> five = square(2, 2, 3);
    const std::vector<OdGePoint3d> six = square(6, 2, 3);
    draw->subEntityTraits().setSelectionMarker(5);
    draw->geometry().polygon(4, five.data());
    draw->subEntityTraits().setSelectionMarker(6);
    draw->geometry().polygon(4, six.data());
    return true;
  };
  OdStaticRxObject<OdGsBaseModel> model;
  {
    const auto device = renderBitmap(drawable.get(), 24, nullptr, {}, &model);
    // Red pixels of an 8 × 8 cell inside each square (device y 45..53 is world y 2.7..3.5).
    const auto redIn = [&device](int x0) {
      int red = 0;
      for (int y = 46; y < 54; ++y)
        for (int x = x0; x < x0 + 8; ++x)
          red += bitmapPixel(*device, x, y) == RGB(255, 0, 0);
      return red;
    };
    EXPECT_EQ(redIn(30), 64);
    EXPECT_EQ(redIn(70), 64);

    const RootPath path(drawable.get(), 5);
    const int draws = drawable->m_worldDraws;
    model.highlight(path, true, nullptr);
    device->update();
    EXPECT_EQ(drawable->m_worldDraws, draws + 1) << "regenerated";
    EXPECT_EQ(redIn(30), 40) << "the highlight pattern";
    EXPECT_EQ(redIn(70), 64);
    // Played again from the same recording.
    device->invalidate();
    device->update();
    EXPECT_EQ(redIn(30), 40);
    EXPECT_EQ(redIn(70), 64);

    model.highlight(path, false, nullptr);
    device->update();
    EXPECT_EQ(redIn(30), 64);
    device->viewAt(0)->eraseAll();
  }
  model.deleteAllNodes();
}

} // namespace

namespace {

// A TrueType text recorded in the cache plays as the same text drawn directly does, at every
// size: its glyphs, filled only while the text is a few pixels high (never a filled box), and
// the same records draw the text at its new size after a zoom.
TEST_F(GdiView, ARecordedTrueTypeTextPlaysAsItDrawsDirectly) {
  // A TrueType character at (2, 2) whose glyph is its cell's diagonal; 10 pixels to the unit.
  for (const double height : {0.3, 4.0}) {
    OdTestGsDrawablePtr drawable = odTestNewGsDrawable();
    drawable->m_worldDraw = [height](OdGiWorldDraw* draw) {
      OdGiTextStyle trueType;
      trueType.setIsShxFont(false);
      trueType.setTextSize(height);
      draw->geometry().text(OdGePoint3d(2, 2, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, u"A",
                            1, true, &trueType);
      return true;
    };
    m_makeContext = [] {
      return OdSmartPtr<OdTestGiContext>(OdRxObjectImpl<DiagonalGlyphContext>::createObject());
    };
    std::vector<COLORREF> direct;
    {
      const auto device = renderBitmap(drawable.get());
      for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
          direct.push_back(bitmapPixel(*device, x, y));
      device->viewAt(0)->eraseAll();
    }
    const int side = static_cast<int>(std::lround(height * 10));
    const auto lit = std::count_if(direct.begin(), direct.end(), [](COLORREF c) { return c; });
    EXPECT_TRUE(lit > 0 && lit <= 2 * side) << height << ": " << lit;

    OdStaticRxObject<OdGsBaseModel> model;
    {
      const auto device = renderBitmap(drawable.get(), 24, nullptr, {}, &model);
      std::vector<COLORREF> cached;
      for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
          cached.push_back(bitmapPixel(*device, x, y));
      EXPECT_EQ(cached, direct) << height;
      // Zoomed in to 100 pixels to the unit the same records draw the diagonal: 30 pixels.
      device->viewAt(0)->setView(OdGePoint3d(2.15, 2.15, 10), OdGePoint3d(2.15, 2.15, 0),
                                 OdGeVector3d(0, 1, 0), 1.0, 0.8);
      device->update();
      int zoomedLit = 0;
      for (int y = 26; y < 54; ++y)
        for (int x = 36; x < 64; ++x)
          zoomedLit += bitmapPixel(*device, x, y) != 0;
      if (height < 1.0)
        EXPECT_TRUE(zoomedLit > 20 && zoomedLit <= 60) << zoomedLit;
      device->viewAt(0)->eraseAll();
    }
    model.deleteAllNodes();
  }
}

} // namespace

namespace {

// Vector glyphs: a line along the text, a fifth of the height below its baseline.
class UnderlineGlyphContext : public OdTestGiContext {
public:
  UnderlineGlyphContext() {
    m_textBox = TextBox{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(1, 0, 0)};
  }
  void drawText(OdGiConveyorGeometry* geometry, const OdGePoint3d& position, const OdGeVector3d& u,
                const OdGeVector3d& v, const OdChar*, OdInt32, bool, const OdGiTextStyle*,
                const OdGeVector3d*) override {
    const OdGePoint3d line[2] = {position - v * 0.2, position - v * 0.2 + u};
    geometry->polylineProc(2, line, nullptr, nullptr, -1);
  }
};

// Characters half the cell wide on average, for the device's fonts.
class AverageWidthFont : public OdTestBoxFont {
public:
  double getAverageWidth() const override { return 0.5; }
};

TEST_F(GdiView, UseTextOutDrawsRecordedTrueTypeTextByTheDeviceAlone) {
  // A text 40 pixels high at (20, 60), laid out 40 pixels wide; its vector glyph is the line at
  // y 68. Only a recorded flat text with "UseTextOut" on, free of control codes ("%%" unless raw,
  // "\U+", "\M+"), is drawn by the device's text calls, and then without its vector glyphs. The
  // device's "%%" is wider than the layout: it may reach to the right edge.
  const struct {
    bool useTextOut;
    bool cached;
    const char16_t* text;
    bool raw;
    double thickness;
    bool textOut;
  } cases[] = {
      {true, true, u"H", true, 0.0, true},         {false, true, u"H", true, 0.0, false},
      {true, false, u"H", true, 0.0, false},       {true, true, u"H", true, 0.5, false},
      {true, true, u"%%", true, 0.0, true},        {true, true, u"%%", false, 0.0, false},
      {true, true, u"\\U+0048", true, 0.0, false}, {true, true, u"\\M+18140", true, 0.0, false},
  };
  for (const auto& c : cases) {
    OdTestGsDrawablePtr drawable = odTestNewGsDrawable();
    OdStaticRxObject<AverageWidthFont> font;
    drawable->m_worldDraw = [&font, &c](OdGiWorldDraw* draw) {
      OdGiTextStyle trueType;
      trueType.setIsShxFont(false);
      trueType.setTypeface(u"Arial", false, false, 0, 34);
      trueType.setFont(&font);
      trueType.setTextSize(4.0);
      draw->subEntityTraits().setThickness(c.thickness);
      draw->geometry().text(OdGePoint3d(2, 2, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis,
                            c.text, -1, c.raw, &trueType);
      return true;
    };
    m_makeContext = [] {
      return OdSmartPtr<OdTestGiContext>(OdRxObjectImpl<UnderlineGlyphContext>::createObject());
    };
    OdStaticRxObject<OdGsBaseModel> model;
    {
      const bool useTextOut = c.useTextOut;
      const auto device = renderBitmap(drawable.get(), 24, nullptr, {}, c.cached ? &model : nullptr,
                                       [useTextOut](OdGsView& view) {
                                         dynamic_cast<ExGsGDIVectorizeDevice&>(
                                             *dynamic_cast<OdGsViewImpl&>(view).baseDevice())
                                             .setUseTextOut(useTextOut);
                                       });
      const int right = OdString(c.text) == u"%%" ? 99 : 62;
      int inside = 0;
      int underline = 0;
      int elsewhere = 0;
      for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 100; ++x) {
          if (bitmapPixel(*device, x, y) == 0)
            continue;
          if (y >= 66 && y <= 70)
            ++underline;
          else if (x >= 18 && x <= right && y >= 18 && y <= 62)
            ++inside;
          else
            ++elsewhere;
        }
      }
      SCOPED_TRACE(testing::Message()
                   << c.useTextOut << " " << c.cached << " " << OdString(c.text).ansiChars() << " "
                   << c.raw << " " << c.thickness);
      EXPECT_EQ(elsewhere, 0);
      if (c.textOut) {
        EXPECT_GT(inside, 100);
        EXPECT_EQ(underline, 0);
      } else {
        EXPECT_EQ(inside, 0);
        EXPECT_GE(underline, 38);
      }
      device->viewAt(0)->eraseAll();
    }
    model.deleteAllNodes();
  }
}

} // namespace
