#pragma once
// The module "WinDirectX.txv" with its bitmap device of 100 × 80 pixels on black and one view
// looking down the z axis at a field 5 units wide (20 pixels a unit, the origin at the centre);
// drawables added through a model are recorded in display lists and played again at later
// updates. Pixels are read back from the device's raster image.

#include "display/devices/directx/ExGsDirectXView.h"
#include "display/devices/directx/WinDirectXModule.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "platform/d3d9/D3d9TestHooks.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxStaticModuleTable.h"
#include "runtime/values/OdPalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

// A drawing context whose fading percentage and lineweight end and join styles are chosen.
class D3dBitmapGiContext : public OdTestGiContext {
public:
  OdInt32 objectKindCode(OdInt32 value) const override {
    return value == 1 ? endStyle : value == 2 ? joinStyle : 1;
  }
  OdInt32 hostSettingC() const override { return fading; }
  OdInt32 endStyle = 2;
  OdInt32 joinStyle = 2;
  OdInt32 fading = 50;
};

// The side of a cylinder about y of radius 2 from y = -1.5 to 1.5, swept `sweep` radians from
// +x towards +z in `facets` filled facets with radial vertex normals.
inline void d3dDrawCylinderSide(OdGiWorldDraw* worldDraw, int facets, double sweep) {
  std::vector<OdGePoint3d> points;
  std::vector<OdGeVector3d> normals;
  std::vector<OdInt32> faces;
  for (int i = 0; i <= facets; ++i) {
    const double a = sweep * i / facets;
    const OdGeVector3d n(std::cos(a), 0.0, std::sin(a));
    for (const double y : {-1.5, 1.5}) {
      points.push_back(OdGePoint3d(2.0 * n.x, y, 2.0 * n.z));
      normals.push_back(n);
    }
  }
  for (int i = 0; i < facets; ++i)
    faces.insert(faces.end(), {4, 2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
  OdGiVertexData vertexData;
  vertexData.setNormals(normals.data());
  worldDraw->subEntityTraits().setFillType(kOdGiFillAlways);
  worldDraw->geometry().shell(OdInt32(points.size()), points.data(), OdInt32(faces.size()),
                              faces.data(), nullptr, nullptr, &vertexData);
}

class D3dBitmapFixture : public ::testing::Test {
protected:
  static constexpr int kWidth = 100;
  static constexpr int kHeight = 80;

  D3dBitmapFixture() : m_previousTable(odrxStaticModuleTable()) {
    lumdex::d3d9::resetTestHooks();
    odrxSetStaticModuleTable(kModules);
    m_module = OdGsBaseModule::cast(odrxGetDynamicLinker()->loadModule(u"WinDirectX.txv").get());
    m_context = OdRxObjectImpl<D3dBitmapGiContext>::createObject();
    m_model.setOpenDrawableFn(&odTestGsOpen);
  }
  ~D3dBitmapFixture() override {
    if (m_view)
      m_view->eraseAll();
    m_model.deleteAllNodes();
    m_view = nullptr;
    m_device.release();
    m_module.release();
    odrxGetDynamicLinker()->unloadModule(u"WinDirectX.txv");
    odrxSetStaticModuleTable(m_previousTable);
  }

  // An entity of one true colour drawing what `draw` draws.
  static OdTestGsDrawablePtr entity(OdUInt32 rgb, std::function<void(OdGiWorldDraw*)> draw) {
    OdTestGsDrawablePtr drawable = odTestNewGsDrawable();
    drawable->m_setAttributes = [rgb](OdGiDrawableTraits* traits) -> OdUInt32 {
      if (auto* entityTraits = dynamic_cast<OdGiSubEntityTraits*>(traits)) {
        OdCmPackedColor color;
        color.setRGB(OdUInt8(rgb >> 16), OdUInt8(rgb >> 8), OdUInt8(rgb));
        entityTraits->setTrueColor(color);
      }
      return 1;
    };
    drawable->m_worldDraw = [draw](OdGiWorldDraw* worldDraw) {
      draw(worldDraw);
      return true;
    };
    return drawable;
  }

  // A new device and view in the render mode showing the drawables (through the model when
  // `cached`), drawn once.
  void render(const std::vector<OdGiDrawable*>& drawables, OdInt32 mode, bool cached,
              const std::function<void(OdGsView&)>& setUpView = {}) {
    if (m_view)
      m_view->eraseAll();
    m_device = OdGsBaseVectorizeDevice::cast(m_module->createBitmapDevice().get());
    const OdUInt32* palette = odcmPaletteForBackground(0);
    std::vector<OdUInt32> colours(palette, palette + 256);
    colours[0] = m_background;
    m_device->setLogicalPalette(colours.data(), 256);
    m_device->setBackgroundColor(m_background);
    m_device->onSize(OdGsDeviceRect{0, kHeight, kWidth, 0});
    m_device->setUserGiContext(m_context.get());
    OdGsViewPtr view = m_device->createView();
    m_device->addView(view.get());
    view->setViewport(OdGsDeviceRect{0, kHeight, kWidth, 0});
    view->setView(OdGePoint3d(0, 0, 10), OdGePoint3d::kOrigin, OdGeVector3d::kYAxis, 5.0, 4.0);
    view->setMode(OdGsView::RenderMode(mode));
    if (setUpView)
      setUpView(*view);
    for (OdGiDrawable* drawable : drawables) {
      m_drawables.emplace_back(drawable);
      view->add(drawable, cached ? &m_model : nullptr);
    }
    m_view = dynamic_cast<ExGsDirectXView*>(view.get());
    ASSERT_NE(m_view, nullptr);
    m_device->update();
  }
  void redraw() {
    m_device->invalidate();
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
  // The device pixel a world point lands on.
  void devicePixel(const OdGePoint3d& point, int& x, int& y) const {
    const OdGePoint3d device = m_view->worldToDeviceMatrix() * point;
    x = int(std::floor(device.x));
    y = int(std::floor(device.y));
  }
  // The pixels of the square of `side` pixels whose corner is the world point that equal `rgb`.
  int countAround(const OdGePoint3d& corner, int side, OdUInt32 rgb) const {
    int x0 = 0, y0 = 0;
    devicePixel(corner, x0, y0);
    int found = 0;
    for (int y = y0; y < y0 + side; ++y)
      for (int x = x0; x < x0 + side; ++x)
        found += pixel(x, y) == rgb;
    return found;
  }
  // The run of `rgb` pixels in the column through the world point, within 12 pixels of it.
  int columnRun(const OdGePoint3d& point, OdUInt32 rgb) const {
    int x = 0, y = 0;
    devicePixel(point, x, y);
    int run = 0;
    for (int dy = -12; dy <= 12; ++dy)
      run += pixel(x, y + dy) == rgb;
    return run;
  }

  static constexpr OdRxStaticModuleEntry kModules[] = {
      {WinDirectXModule::kModuleName, &WinDirectXModule::createModule}, {nullptr, nullptr}};

  OdTestGsSystemScope m_system;
  const OdRxStaticModuleEntry* m_previousTable;
  OdUInt32 m_background = 0; // COLORREF
  OdGsBaseModulePtr m_module;
  OdSmartPtr<D3dBitmapGiContext> m_context;
  // Kept until the model's nodes are gone.
  std::vector<OdGiDrawablePtr> m_drawables;
  OdStaticRxObject<OdGsBaseModel> m_model;
  OdGsBaseVectorizeDevicePtr m_device;
  ExGsDirectXView* m_view = nullptr;
};
