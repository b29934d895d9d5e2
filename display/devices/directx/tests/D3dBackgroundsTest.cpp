// Background images of the Direct3D view as textured quads (the textures made from images, the
// image background on the bitmap device), and objects that draw themselves into a bitmap, clipped
// to the view, which goes to the geometry as a raster image.

#include "display/devices/directx/D3dBackgroundTextures.h"
#include "display/devices/directx/ExGiDirectXGeometry.h"
#include "display/devices/directx/ExGsDirectXBitmapDevice.h"
#include "display/devices/directx/ExGsDirectXView.h"
#include "display/devices/directx/GDI_BMP.h"
#include "display/devices/directx/WinDirectXModule.h"
#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "graphics/vectorise/OdGiSelfGdiDrawable.h"
#include "graphics/vectorise/raster/OdRasterConvertPE.h"
#include "graphics/vectorise/render/OdGiRasterImageLoader.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/traits/OdGiRenderTraits.h"
#include "platform/d3d9/D3d9TestHooks.h"
#include "platform/gdi/WinGdi.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxStaticModuleTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace {

const OdRxStaticModuleEntry kModules[] = {
    {WinDirectXModule::kModuleName, &WinDirectXModule::createModule}, {nullptr, nullptr}};

constexpr int kWidth = 100;
constexpr int kHeight = 80;

// A 32-bit BGRA image; words are 0xAARRGGBB, rows bottom-up.
class WordImage : public OdGiRasterImage {
public:
  OdUInt32 pixelWidth() const override { return m_width; }
  OdUInt32 pixelHeight() const override { return m_height; }
  OdUInt32 colorDepth() const override { return 32; }
  OdGiPixelFormat pixelFormat() const override { return OdGiPixelFormat::bgra32(); }
  OdUInt32 scanLineSize() const override { return m_width * 4; }
  void scanLines(OdUInt8* buffer, OdUInt32 first, OdUInt32 count) const override {
    std::memcpy(buffer, m_words.data() + std::size_t(first) * m_width,
                std::size_t(count) * m_width * 4);
  }

  OdUInt32 m_width = 0;
  OdUInt32 m_height = 0;
  std::vector<OdUInt32> m_words;
};

// An image whose pixel (x, y) is `word(x, y)`.
OdGiRasterImagePtr wordImage(OdUInt32 width, OdUInt32 height,
                             const std::function<OdUInt32(OdUInt32, OdUInt32)>& word) {
  auto image = OdRxObjectImpl<WordImage>::createObject();
  image->m_width = width;
  image->m_height = height;
  for (OdUInt32 y = 0; y < height; ++y)
    for (OdUInt32 x = 0; x < width; ++x)
      image->m_words.push_back(word(x, y));
  return OdGiRasterImagePtr(image.get());
}

// Column in the green byte, row in the blue byte: a texel names the pixel it came from.
OdUInt32 positionWord(OdUInt32 x, OdUInt32 y) {
  return 0xFF000000u | x << 8 | y;
}

// Hands the image back when it already has the asked layout, keeping the background colour.
class PassingConverter : public OdRasterConvertPE {
public:
  void addReference() override {}
  void releaseReference() override {}
  OdGiRasterImagePtr convertImage(const OdGiRasterImage* source, bool, double brightness,
                                  double contrast, double fade, OdUInt32 background, bool, bool,
                                  bool, const OdGiRasterImage* target, bool) const override {
    ++m_calls;
    m_background = background;
    m_neutral = brightness == 50.0 && contrast == 50.0 && fade == 0.0;
    if (!target || target->colorDepth() != 32 || !target->pixelFormat().isBgra32() ||
        !source->pixelFormat().isBgra32())
      return OdGiRasterImagePtr();
    return OdGiRasterImagePtr(const_cast<OdGiRasterImage*>(source));
  }
  void setColorAdjustMode(OdUInt32) override {}
  OdUInt32 colorAdjustMode() const override { return 0; }

  mutable int m_calls = 0;
  mutable OdUInt32 m_background = 0;
  mutable bool m_neutral = false;
};

// Loads every name as the image given.
class ImageLoader : public OdGiRasterImageLoaderPE {
public:
  OdGiRasterImagePtr loadRasterImage(const OdString&, OdRxObject*, OdUInt32) override {
    return m_image;
  }
  OdGiRasterImagePtr m_image;
};

// A raster image call that reached the geometry: the corners and the image's pixels.
struct RasterCall {
  OdGePoint3d origin;
  OdGeVector3d u, v;
  OdUInt32 width = 0, height = 0;
  std::vector<OdUInt8> pixels;
};
std::vector<RasterCall> g_rasterCalls;

// The view's geometry, keeping the raster images it is given.
class RecordingGeometry : public ExGiDirectXGeometry {
public:
  void rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                       const OdGiRasterImage* image, const OdGePoint2d*, OdUInt32, bool, double,
                       double, double) override {
    RasterCall call{origin, u, v, image->pixelWidth(), image->pixelHeight(), {}};
    call.pixels.resize(std::size_t(image->scanLineSize()) * call.height);
    image->scanLines(call.pixels.data(), 0, call.height);
    g_rasterCalls.push_back(std::move(call));
  }
  static OdRxObjectPtr create() { return OdRxObjectImpl<RecordingGeometry>::createObject(); }
};

// Paints its whole rectangle green, keeping the rectangles it was given.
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

// Ids of the scene's drawables.
enum SceneId : std::uintptr_t { kViewport = 100, kImageBackground = 101, kSolidBackground = 102 };

class D3dBackgrounds : public ::testing::Test {
protected:
  D3dBackgrounds() : m_previousTable(odrxStaticModuleTable()) {
    lumdex::d3d9::resetTestHooks();
    g_rasterCalls.clear();
    odrxSetStaticModuleTable(kModules);
    m_module = OdGsBaseModule::cast(odrxGetDynamicLinker()->loadModule(u"WinDirectX.txv").get());
    OdGiRasterImage::classDescriptor()->attachExtension(OdRasterConvertPE::classDescriptor(),
                                                        &m_converter);
    OdGiRasterImageLoader::classDescriptor()->attachExtension(
        OdGiRasterImageLoaderPE::classDescriptor(), &m_loader);
    m_context = OdRxObjectImpl<OdTestGiContext>::createObject();
  }
  ~D3dBackgrounds() override {
    m_view = nullptr;
    m_device.release();
    m_context.release();
    OdGiRasterImageLoader::classDescriptor()->detachExtension(
        OdGiRasterImageLoaderPE::classDescriptor());
    OdGiRasterImage::classDescriptor()->detachExtension(OdRasterConvertPE::classDescriptor());
    m_module.release();
    odrxGetDynamicLinker()->unloadModule(u"WinDirectX.txv");
    odrxSetStaticModuleTable(m_previousTable);
    lumdex::d3d9::resetTestHooks();
  }

  // The module's bitmap device, 100 × 80 on `background` (0x00BBGGRR), with one top view of the
  // field 5 × 4 around the target in the mode, drawing the drawable.
  void render(OdGiDrawable* drawable, OdInt32 mode, OdUInt32 background = 0,
              OdDbStub* viewportId = nullptr, const OdGePoint3d& target = OdGePoint3d::kOrigin,
              const std::function<void(OdGsView&)>& setUpView = {}) {
    m_device = OdGsBaseVectorizeDevice::cast(m_module->createBitmapDevice().get());
    m_device->setBackgroundColor(background);
    m_device->onSize(OdGsDeviceRect{0, kHeight, kWidth, 0});
    m_device->setUserGiContext(m_context.get());
    OdGsViewPtr view = m_device->createView();
    m_device->addView(view.get());
    view->setViewport(OdGsDeviceRect{0, kHeight, kWidth, 0});
    view->setView(target + OdGeVector3d(0, 0, 10), target, OdGeVector3d::kYAxis, 5.0, 4.0);
    view->setMode(OdGsView::RenderMode(mode));
    m_view = dynamic_cast<ExGsDirectXView*>(view.get());
    ASSERT_NE(m_view, nullptr);
    m_view->clientInfo().viewportObjectId = viewportId;
    if (setUpView)
      setUpView(*view);
    if (drawable)
      view->add(drawable, nullptr);
    m_device->update();
  }
  void update() {
    m_view->invalidate();
    m_device->update();
  }
  // The Direct3D device of an empty bitmap device after its first update.
  IDirect3DDevice9* d3d() {
    m_device = OdGsBaseVectorizeDevice::cast(m_module->createBitmapDevice().get());
    m_device->onSize(OdGsDeviceRect{0, kHeight, kWidth, 0});
    m_device->update();
    auto* device = dynamic_cast<ExGsDirectXDevice*>(m_device.get());
    return device && device->deviceCreated() ? device->stateCache().device : nullptr;
  }
  // The rendered pixel (y down) as 0xRRGGBB.
  OdUInt32 pixel(int x, int y) const {
    const auto* image = dynamic_cast<const OdGiRasterImage*>(m_device.get());
    std::vector<OdUInt8> row(image->scanLineSize());
    image->scanLines(row.data(), OdUInt32(kHeight - 1 - y), 1);
    const OdUInt8* p = row.data() + x * 3;
    return OdUInt32(p[2]) << 16 | OdUInt32(p[1]) << 8 | p[0];
  }
  OdTestDrawablePtr addDrawable(std::uintptr_t id, OdInt32 type) {
    OdTestDrawablePtr drawable = odTestNewDrawable();
    drawable->m_id = odTestStub(id);
    drawable->m_type = type;
    m_context->m_drawables[drawable->m_id] = drawable;
    return drawable;
  }

  OdTestGsSystemScope m_system;
  const OdRxStaticModuleEntry* m_previousTable;
  PassingConverter m_converter;
  OdStaticRxObject<ImageLoader> m_loader;
  OdGsBaseModulePtr m_module;
  OdSmartPtr<OdTestGiContext> m_context;
  OdGsBaseVectorizeDevicePtr m_device;
  ExGsDirectXView* m_view = nullptr;
};

// The texels of level 0, row after row.
std::vector<OdUInt32> texels(IDirect3DTexture9* texture, UINT& width, UINT& height) {
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  width = desc.Width;
  height = desc.Height;
  D3DLOCKED_RECT locked{};
  std::vector<OdUInt32> words;
  if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
    return words;
  for (UINT y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const OdUInt32*>(static_cast<const OdUInt8*>(locked.pBits) +
                                                        std::size_t(y) * locked.Pitch);
    words.insert(words.end(), row, row + width);
  }
  texture->UnlockRect(0);
  return words;
}

TEST_F(D3dBackgrounds, ImagesBecomePowerOfTwoTexturesFilledByNearestNeighbour) {
  IDirect3DDevice9* device = d3d();
  ASSERT_NE(device, nullptr);
  struct Case {
    OdUInt32 width, height;
    unsigned limit, extraPitch;
    UINT textureWidth, textureHeight;
  };
  const Case cases[] = {
      {3, 5, 0, 0, 4, 8},  // grown: trunc(j × 2 / 3) and trunc(i × 4 / 7)
      {1, 3, 0, 0, 1, 4},  // one column: column 0 throughout
      {4, 4, 0, 12, 4, 4}, // the same size, copied at a larger pitch
      {10, 6, 4, 0, 4, 4}, // larger than the device's largest texture: scaled down
      {300, 200, 256, 0, 256, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " limit " << c.limit);
    lumdex::d3d9::setMaxTextureSize(c.limit);
    lumdex::d3d9::setExtraLockPitch(c.extraPitch);
    const OdGiRasterImagePtr image = wordImage(c.width, c.height, positionWord);
    IDirect3DTexture9* texture = d3dTextureFromImage(device, *image, 0x00102030);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(m_converter.m_background, 0x00102030u);
    EXPECT_TRUE(m_converter.m_neutral);
    UINT width = 0, height = 0;
    const std::vector<OdUInt32> words = texels(texture, width, height);
    texture->Release();
    EXPECT_EQ(width, c.textureWidth);
    EXPECT_EQ(height, c.textureHeight);
    ASSERT_EQ(words.size(), std::size_t(width) * height);
    for (UINT i = 0; i < height; ++i)
      for (UINT j = 0; j < width; ++j) {
        const OdUInt32 x = width > 1 ? j * (c.width - 1) / (width - 1) : 0;
        const OdUInt32 y = height > 1 ? i * (c.height - 1) / (height - 1) : 0;
        ASSERT_EQ(words[i * width + j], positionWord(x, y)) << "texel " << j << "," << i;
      }
  }
}

TEST_F(D3dBackgrounds, ATextureThatCannotBeMadeIsLeftOut) {
  IDirect3DDevice9* device = d3d();
  ASSERT_NE(device, nullptr);
  const OdGiRasterImagePtr image = wordImage(3, 5, positionWord);
  lumdex::d3d9::failNextCreateTexture();
  EXPECT_EQ(d3dTextureFromImage(device, *image, 0), nullptr);
  lumdex::d3d9::failNextLockRect();
  EXPECT_EQ(d3dTextureFromImage(device, *image, 0), nullptr);
  // Without a conversion into 32-bit BGRA.
  OdGiRasterImage::classDescriptor()->detachExtension(OdRasterConvertPE::classDescriptor());
  EXPECT_EQ(d3dTextureFromImage(device, *image, 0), nullptr);
  EXPECT_EQ(d3dTextureFromImage(device, *wordImage(0, 0, positionWord), 0), nullptr);
}

// A viewport object whose background is `m_backgroundId`: a fitted image of four colours (red
// lower left, green lower right, blue upper left, white upper right) or a solid colour.
class D3dBackgroundsImage : public D3dBackgrounds {
protected:
  D3dBackgroundsImage() {
    m_loader.m_image = wordImage(2, 2, [](OdUInt32 x, OdUInt32 y) -> OdUInt32 {
      return y == 0 ? (x == 0 ? 0xFFFF0000 : 0xFF00FF00) : (x == 0 ? 0xFF0000FF : 0xFFFFFFFF);
    });
    addDrawable(kViewport, 0)->m_setAttributes = [this](OdGiDrawableTraits* traits) -> OdUInt32 {
      if (auto* viewportTraits = dynamic_cast<OdGiViewportTraits*>(traits))
        viewportTraits->setBackground(m_backgroundId);
      return 0;
    };
    addDrawable(kImageBackground, 7)->m_setAttributes =
        [this](OdGiDrawableTraits* traits) -> OdUInt32 {
      if (auto* image = dynamic_cast<OdGiImageBackgroundTraits*>(traits)) {
        image->setImageFileName(u"corners.png");
        image->setFlag(0, m_tileScale == 0.0); // fit to the view
        image->setFlag(2, m_tileScale != 0.0); // tiled
        image->setValue(2, m_tileScale);
        image->setValue(3, m_tileScale);
      }
      return 0;
    };
    addDrawable(kSolidBackground, 5)->m_setAttributes = [](OdGiDrawableTraits* traits) -> OdUInt32 {
      if (auto* solid = dynamic_cast<OdGiSolidBackgroundTraits*>(traits)) {
        OdCmPackedColor color;
        color.setRGB(0x40, 0x50, 0x60);
        solid->setColor(color);
      }
      return 0;
    };
  }
  // The four corner pixels of the view show the image's corners.
  void expectImageCorners() const {
    EXPECT_EQ(pixel(2, 77), 0xFF0000u) << "lower left";
    EXPECT_EQ(pixel(97, 77), 0x00FF00u) << "lower right";
    EXPECT_EQ(pixel(2, 2), 0x0000FFu) << "upper left";
    EXPECT_EQ(pixel(97, 2), 0xFFFFFFu) << "upper right";
  }

  OdDbStub* m_backgroundId = odTestStub(kImageBackground);
  // Device pixels of an image pixel in tiles; 0 fits the image to the view.
  double m_tileScale = 0.0;
  OdTestDrawablePtr m_nothing = odTestNewDrawable();
};

TEST_F(D3dBackgroundsImage, TheImageFillsTheViewAndGoesWithItsBackground) {
  render(m_nothing.get(), 1, 0x00302010, odTestStub(kViewport));
  ASSERT_EQ(m_view->backgroundTextures().size(), 1u);
  EXPECT_EQ(m_view->backgroundTextures()[0].kind, 7);
  EXPECT_NE(m_view->backgroundTextures()[0].texture, nullptr);
  EXPECT_EQ(m_converter.m_background, 0x00302010u) << "converted over the device's background";
  expectImageCorners();

  // The next frame uses the texture made for the first.
  const int conversions = m_converter.m_calls;
  update();
  EXPECT_EQ(m_converter.m_calls, conversions);
  EXPECT_EQ(pixel(2, 2), 0x0000FFu);

  // A new Direct3D device gets a texture of its own.
  dynamic_cast<ExGsDirectXDevice*>(m_device.get())->releaseContext();
  update();
  ASSERT_EQ(m_view->backgroundTextures().size(), 1u);
  EXPECT_EQ(m_converter.m_calls, conversions + 1);
  expectImageCorners();

  m_backgroundId = odTestStub(kSolidBackground);
  update();
  EXPECT_TRUE(m_view->backgroundTextures().empty());
  EXPECT_EQ(pixel(2, 2), 0x405060u);
  EXPECT_EQ(pixel(97, 77), 0x405060u);
}

// The entry stays without a texture and nothing is drawn: the view keeps its background colour.
TEST_F(D3dBackgroundsImage, AnImageWhoseTextureCannotBeMadeLeavesTheBackground) {
  lumdex::d3d9::failNextCreateTexture();
  render(m_nothing.get(), 1, 0x00302010, odTestStub(kViewport));
  ASSERT_EQ(m_view->backgroundTextures().size(), 1u);
  EXPECT_EQ(m_view->backgroundTextures()[0].texture, nullptr);
  EXPECT_EQ(pixel(2, 2), 0x102030u);
  EXPECT_EQ(pixel(97, 77), 0x102030u);
}

// In the hidden-line mode faces hide what lies behind them with the viewport's background, not
// the device's: a face in front of a line, on a solid background.
TEST_F(D3dBackgroundsImage, HiddenLineFacesShowTheBackground) {
  m_backgroundId = odTestStub(kSolidBackground);
  const OdTestDrawablePtr scene = odTestNewDrawable();
  scene->m_worldDraw = [](OdGiWorldDraw* draw) {
    const OdGePoint3d face[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const OdInt32 faces[5] = {4, 0, 1, 2, 3};
    draw->geometry().shell(4, face, 5, faces);
    const OdGePoint3d behind[2] = {{-2, 0.5, -1}, {2, 0.5, -1}};
    draw->geometry().polyline(2, behind);
    return true;
  };
  render(scene.get(), 2, 0, odTestStub(kViewport));
  EXPECT_EQ(pixel(50, 40), 0x405060u) << "inside the face";
  EXPECT_EQ(pixel(40, 30), 0x405060u) << "the hidden line";
  EXPECT_NE(pixel(15, 30), 0x405060u) << "the line beside the face";
  EXPECT_EQ(pixel(5, 5), 0x405060u);
}

// A half transparent face leaves its screen-door texture and stage states behind it: the next
// frame's background image is whole again.
TEST_F(D3dBackgroundsImage, TheImageIsWholeAfterAScreenedFace) {
  const OdTestDrawablePtr scene = odTestNewDrawable();
  scene->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 1; }; // an entity
  scene->m_worldDraw = [](OdGiWorldDraw* draw) {
    OdCmPackedTransparency half;
    half.setAlphaFraction(0.5);
    draw->subEntityTraits().setTransparency(half);
    draw->subEntityTraits().setFillType(kOdGiFillAlways);
    const OdGePoint3d face[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const OdInt32 faces[5] = {4, 0, 1, 2, 3};
    draw->geometry().shell(4, face, 5, faces);
    return true;
  };
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    if (frame == 0)
      render(scene.get(), 6, 0, odTestStub(kViewport));
    else
      update();
    expectImageCorners();
    // The face (pixels 30..70 × 20..60, one lit grey where drawn, the commonest value) shows the
    // image's gradient through its screen.
    std::map<OdUInt32, int> values;
    for (int y = 32; y < 48; ++y)
      for (int x = 42; x < 58; ++x)
        ++values[pixel(x, y)];
    const auto face =
        std::max_element(values.begin(), values.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    const int screened = 16 * 16 - face->second;
    EXPECT_GE(screened, 16 * 16 * 2 / 5);
    EXPECT_LE(screened, 16 * 16 * 3 / 5);
  }
}

// A view far from the origin draws relative to its captured eye frame: so does its background.
TEST_F(D3dBackgroundsImage, AViewFarFromTheOriginKeepsTheImageOnIt) {
  render(m_nothing.get(), 6, 0, odTestStub(kViewport), OdGePoint3d(3e8, -2e8, 0));
  ASSERT_TRUE(m_view->offsetMode());
  expectImageCorners();
}

// A square handed to an object that draws itself onto a device context.
OdTestDrawablePtr ownerDrawn(const OdGiSelfGdiDrawable* self, const OdGePoint3d& origin,
                             const OdGeVector3d& u, const OdGeVector3d& v) {
  OdTestDrawablePtr drawable = odTestNewDrawable();
  drawable->m_worldDraw = [](OdGiWorldDraw*) { return false; };
  drawable->m_viewportDraw = [=](OdGiViewportDraw* draw) {
    draw->geometry().ownerDrawDc(origin, u, v, self);
  };
  return drawable;
}

class D3dBackgroundsOwnerDrawn : public D3dBackgrounds {
protected:
  D3dBackgroundsOwnerDrawn() {
    m_constructor = ExGiDirectXGeometry::classDescriptor()->pseudoConstructor();
    ExGiDirectXGeometry::classDescriptor()->setPseudoConstructor(&RecordingGeometry::create);
  }
  ~D3dBackgroundsOwnerDrawn() override {
    m_view = nullptr;
    m_device.release();
    ExGiDirectXGeometry::classDescriptor()->setPseudoConstructor(m_constructor);
  }

  OdPseudoConstructorType m_constructor = nullptr;
  OdStaticRxObject<SelfDrawn> m_self;
};

// The view's field is x -2.5..2.5, y -2..2 on 100 × 80 pixels: 20 pixels a unit.
TEST_F(D3dBackgroundsOwnerDrawn, TheObjectDrawsTheBoxPartInsideTheView) {
  struct Case {
    const char* name;
    OdGePoint3d origin;
    OdGeVector3d u, v;
    OdGsDeviceRect whole;   // given to the object
    OdUInt32 width, height; // of the bitmap
    OdGePoint3d lowerLeft;  // of the image
  };
  const Case cases[] = {
      {"inside", {-1, -1, 0}, {2, 0, 0}, {0, 2, 0}, {30, 20, 70, 60}, 40, 40, {-1, -1, 0}},
      {"across the right side",
       {1, 0, 0},
       {3, 0, 0},
       {0, 3, 0},
       {70, -20, 130, 40},
       30,
       40,
       {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_rasterCalls.clear();
    m_self.m_rects.clear();
    const OdTestDrawablePtr drawable = ownerDrawn(&m_self, c.origin, c.u, c.v);
    render(drawable.get(), 0);
    ASSERT_EQ(m_self.m_rects.size(), 1u);
    const OdGsDeviceRect& whole = m_self.m_rects[0];
    EXPECT_EQ(whole.x0, c.whole.x0);
    EXPECT_EQ(whole.y0, c.whole.y0);
    EXPECT_EQ(whole.x1, c.whole.x1);
    EXPECT_EQ(whole.y1, c.whole.y1);
    ASSERT_EQ(g_rasterCalls.size(), 1u);
    const RasterCall& call = g_rasterCalls[0];
    EXPECT_EQ(call.width, c.width);
    EXPECT_EQ(call.height, c.height);
    EXPECT_TRUE(call.origin.isEqualTo(c.lowerLeft, OdGeTol(1e-9)));
    EXPECT_TRUE(call.u.isEqualTo(OdGeVector3d(0.05, 0, 0), OdGeTol(1e-9)));
    EXPECT_TRUE(call.v.isEqualTo(OdGeVector3d(0, 0.05, 0), OdGeTol(1e-9)));
    // The object's paint fills the bitmap: blue, green, red bytes of each pixel.
    const std::size_t stride = odgiScanLineSizeAligned4(call.width, 24);
    for (OdUInt32 y : {0u, call.height - 1})
      for (OdUInt32 x : {0u, call.width - 1}) {
        const OdUInt8* p = call.pixels.data() + y * stride + x * 3;
        EXPECT_EQ(OdUInt32(p[0]) << 16 | OdUInt32(p[1]) << 8 | p[2], 0x00FF00u) << x << "," << y;
      }
  }
}

TEST_F(D3dBackgroundsOwnerDrawn, AnObjectOutsideTheViewDrawsNothing) {
  struct Case {
    const char* name;
    OdGePoint3d origin;
    OdGeVector3d u, v;
  };
  const Case cases[] = {
      {"beyond the field", {3, 3, 0}, {1, 0, 0}, {0, 1, 0}},
      // A slanted strip past the field's upper right corner, its box overlapping the view.
      {"slanted beside the corner", {1.8, 2.8, 0}, {1.1, -1.1, 0}, {0.1, 0.1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_rasterCalls.clear();
    m_self.m_rects.clear();
    const OdTestDrawablePtr drawable = ownerDrawn(&m_self, c.origin, c.u, c.v);
    render(drawable.get(), 0);
    EXPECT_TRUE(m_self.m_rects.empty());
    EXPECT_TRUE(g_rasterCalls.empty());
  }
}

// A view whose viewport reaches beyond the device (pixels 0..200 of 100): an object inside its
// field but right of the device is not drawn, in a parallel and in a perspective view.
TEST_F(D3dBackgroundsOwnerDrawn, AnObjectBeyondTheDeviceDrawsNothing) {
  for (const bool perspective : {false, true}) {
    SCOPED_TRACE(perspective);
    const OdTestDrawablePtr beyond =
        ownerDrawn(&m_self, {1, -0.5, 0}, OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0));
    const OdTestDrawablePtr inside =
        ownerDrawn(&m_self, {-3, -0.5, 0}, OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0));
    for (const auto& [drawable, drawn] : {std::pair{beyond, false}, std::pair{inside, true}}) {
      g_rasterCalls.clear();
      m_self.m_rects.clear();
      render(drawable.get(), 0, 0, nullptr, OdGePoint3d::kOrigin, [perspective](OdGsView& view) {
        view.setViewport(OdGsDeviceRect{0, kHeight, 2 * kWidth, 0});
        view.setView(OdGePoint3d(0, 0, 10), OdGePoint3d::kOrigin, OdGeVector3d::kYAxis, 10.0, 4.0,
                     perspective ? OdGsView::kPerspective : OdGsView::kParallel);
      });
      EXPECT_EQ(!m_self.m_rects.empty(), drawn);
      EXPECT_EQ(!g_rasterCalls.empty(), drawn);
    }
  }
}

// Paints the upper half of its rectangle red, the lower half green.
class TwoToneDrawn : public OdGiSelfGdiDrawable {
public:
  void draw(OdRxObject*, HDC__* dc, const OdGsDeviceRect& rect) const override {
    const LONG middle = (rect.y0 + rect.y1) / 2;
    const RECT upper{rect.x0, rect.y0, rect.x1, middle}, lower{rect.x0, middle, rect.x1, rect.y1};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &upper, red);
    FillRect(dc, &lower, green);
    DeleteObject(red);
    DeleteObject(green);
  }
};

// Through the Direct3D geometry: the object's paint, the right way up, where its box lies inside
// the view; nothing beside it.
TEST_F(D3dBackgrounds, AnOwnerDrawnObjectIsDrawnAsAnImage) {
  OdStaticRxObject<TwoToneDrawn> self;
  using Probes = std::vector<std::pair<int, int>>;
  struct Case {
    const char* name;
    OdGePoint3d origin;
    double side;
    Probes red, green, black;
    OdGePoint3d target;
  };
  const Case cases[] = {
      // Pixels 30..70 × 20..60, red above y 40.
      {"inside",
       {-1, -1, 0},
       2.0,
       {{32, 22}, {50, 30}},
       {{50, 50}, {67, 57}},
       {{27, 40}, {50, 63}, {72, 40}}},
      // Pixels 70..130 × -20..40, red above y 10; the view ends at x 100 and y 0.
      {"across the right side",
       {1, 0, 0},
       3.0,
       {{72, 2}, {85, 5}},
       {{85, 20}, {97, 38}},
       {{67, 20}, {85, 43}}},
      // Drawn relative to the view's captured eye frame.
      {"far from the origin",
       {3e8 - 1, -2e8 - 1, 0},
       2.0,
       {{32, 22}, {50, 30}},
       {{50, 50}, {67, 57}},
       {{27, 40}, {50, 63}, {72, 40}},
       {3e8, -2e8, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OdTestDrawablePtr drawable = odTestNewDrawable();
    drawable->m_worldDraw = [](OdGiWorldDraw*) { return false; };
    drawable->m_viewportDraw = [&self, &c](OdGiViewportDraw* draw) {
      draw->geometry().ownerDrawDc(c.origin, OdGeVector3d(c.side, 0, 0), OdGeVector3d(0, c.side, 0),
                                   &self);
    };
    render(drawable.get(), 0, 0, nullptr, c.target);
    EXPECT_EQ(m_view->offsetMode(), c.target != OdGePoint3d::kOrigin);
    for (const auto& [probes, colour] :
         {std::pair{c.red, 0xFF0000u}, std::pair{c.green, 0x00FF00u}, std::pair{c.black, 0u}})
      for (const auto& [x, y] : probes)
        EXPECT_EQ(pixel(x, y), colour) << x << "," << y;
  }
}

TEST(D3dBackgroundsGdiBmp, ASectionOf24BitRowsBottomUp) {
  OdTestGsSystemScope system;
  const GDI_BMPPtr bitmap = GDI_BMP::createObject();
  EXPECT_EQ(bitmap->pixelWidth(), 0u);
  EXPECT_FALSE(bitmap->create(0, 3));
  ASSERT_TRUE(bitmap->create(3, 2));
  EXPECT_EQ(bitmap->pixelWidth(), 3u);
  EXPECT_EQ(bitmap->pixelHeight(), 2u);
  EXPECT_EQ(bitmap->colorDepth(), 24u);
  EXPECT_EQ(bitmap->scanLineSize(), 12u);
  // The top row of the device context is the last scan line.
  const RECT top{0, 0, 3, 1};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(bitmap->dc(), &top, red);
  DeleteObject(red);
  std::vector<OdUInt8> rows(24);
  bitmap->scanLines(rows.data(), 0, 2);
  EXPECT_EQ(rows[0] | rows[1] << 8 | rows[2] << 16, 0);
  EXPECT_EQ(rows[12] | rows[13] << 8 | rows[14] << 16, 0xFF0000);
  EXPECT_THROW(bitmap->scanLines(rows.data(), 1, 2), OdError);
}

// Whether the pixel is within 16 of the colour in each channel.
bool closeTo(OdUInt32 found, OdUInt32 expected) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int(found >> shift & 0xFF) - int(expected >> shift & 0xFF)) > 16)
      return false;
  return true;
}

// Tiles of 20 × 20 pixels, one centred on the view (x 40..60, y 30..50): the image repeats every
// 20 pixels across the whole view. Probes sit on the texel centres, 5 pixels into a tile half.
TEST_F(D3dBackgroundsImage, TiledImagesRepeatAcrossTheView) {
  m_tileScale = 10.0;
  render(m_nothing.get(), 1, 0, odTestStub(kViewport));
  for (int x = 5; x < kWidth; x += 20)
    for (int y = 5; y < kHeight; y += 20) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      EXPECT_TRUE(closeTo(pixel(x, y), 0xFF0000u)) << std::hex << pixel(x, y); // lower left
      EXPECT_TRUE(closeTo(pixel(x + 10, y), 0x00FF00u))
          << std::hex << pixel(x + 10, y); // lower right
      EXPECT_TRUE(closeTo(pixel(x, y + 10), 0x0000FFu))
          << std::hex << pixel(x, y + 10); // upper left
    }
}

} // namespace
