// Block references cached by a graphics model on the GDI bitmap device: shared contents play
// through each reference's placement into the picture.

#include "display/devices/base/tests/DeviceTestSupport.h"
#include "display/devices/gdi/ExGsGDIBitmapVectorizeDevice.h"
#include "display/devices/gdi/WinGDIModule.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsBlockReferenceNode.h"
#include "graphics/system/nodes/OdGsReferenceImpl.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxStaticModuleTable.h"
#include "runtime/values/OdPalette.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Maps the module's name to its entry function, which lets the linker load it from the table; the
// null entry ends the list.
const OdRxStaticModuleEntry kModules[] = {{WinGDIModule::kModuleName, &WinGDIModule::createModule},
                                          {nullptr, nullptr}};

class GdiBlockReference : public ::testing::Test {
protected:
  GdiBlockReference() : m_previousTable(odrxStaticModuleTable()) {
    // The table has to be in place before loadModule() looks the name up. The previous one is kept
    // and put back at the end.
    odrxSetStaticModuleTable(kModules);
    m_module = OdGsBaseModule::cast(odrxGetDynamicLinker()->loadModule(u"WinGDI.txv").get());
  }
  ~GdiBlockReference() override {
    // View, device and module references go before the module is unloaded, so that none of them
    // outlives it. The table is restored last, after the unload.
    m_view.release();
    m_device.release();
    m_module.release();
    odrxGetDynamicLinker()->unloadModule(u"WinGDI.txv");
    odrxSetStaticModuleTable(m_previousTable);
  }

  // A 100 × 80 bitmap on black whose view shows world 0..10 × 0..8 (10 px per unit), caching the
  // drawable in the model.
  void render(OdGiDrawable* drawable) {
    m_device = OdGsBaseVectorizeDevice::cast(m_module->createBitmapDevice().get());
    const OdUInt32* palette = odcmPaletteForBackground(0);
    std::vector<OdUInt32> colours(palette, palette + 256);
    // Entry 0 is made black, the same value as the background set below.
    colours[0] = 0;
    m_device->setLogicalPalette(colours.data(), 256);
    m_device->setBackgroundColor(0);
    m_device->onSize(OdGsDeviceRect{0, 80, 100, 0});
    // update() copies this property into the device's flags, so it has to be set before the update
    // at the end.
    m_device->properties()->putByKey(u"BlocksCache", odTestBoolValue(true).get());
    m_device->setUserGiContext(&m_context);
    OdGsViewPtr view = m_device->createView();
    m_device->addView(view.get());
    view->setViewport(OdGsDeviceRect{0, 80, 100, 0});
    // The camera looks straight down at (5, 4) with a field of 10 × 8, which gives x 0..10 and y
    // 0..8; 100 pixels over 10 units is 10 pixels a unit.
    view->setView(OdGePoint3d(5, 4, 10), OdGePoint3d(5, 4, 0), OdGeVector3d(0, 1, 0), 10, 8);
    view->add(drawable, &m_model);
    m_device->properties()->putByKey(u"BitPerPixel", odTestIntValue(24).get());
    m_device->update();
    // Kept so that release() can still empty the view after the picture has been read.
    m_view = view;
  }
  COLORREF pixel(int x, int y) const {
    const auto& bitmap = dynamic_cast<const ExGsGDIBitmapVectorizeDevice&>(*m_device);
    // The image is bottom-up, so device row y is image row 79 - y, and each pixel is stored as
    // blue, green, red. Pixel (25, 55) is in row 24; with rows of 300 bytes it starts at byte 24 *
    // 300 + 75 = 7275.
    const OdUInt8* p = bitmap.scanLinesData() + (79 - y) * bitmap.scanLineSize() + x * 3;
    return RGB(p[2], p[1], p[0]);
  }
  // The nodes go while their drawables live.
  void release() {
    // The drawables are locals of the test, so the fixture's destructor would be too late for
    // this. The view lets go of its contents first, then the model deletes its nodes.
    if (!m_view.isNull())
      m_view->eraseAll();
    m_model.deleteAllNodes();
    m_model.setEntityAccessor(nullptr);
  }

  OdTestGsSystemScope m_system;
  const OdRxStaticModuleEntry* m_previousTable;
  OdGsBaseModulePtr m_module;
  OdGsBaseVectorizeDevicePtr m_device;
  OdGsViewPtr m_view;
  // The device, view and model use these objects by address. They live as long as the fixture,
  // whose destructor body releases the view and device before its members go.
  OdStaticRxObject<OdTestGiContext> m_context;
  OdStaticRxObject<OdTestGsAccessor> m_accessor;
  OdStaticRxObject<OdGsBaseModel> m_model;
};

TEST_F(GdiBlockReference, SharedContentsFillTheirSquareAtEveryPlacement) {
  m_model.setEntityAccessor(&m_accessor);
  // The block: a red unit square at the origin, filled.
  OdTestGsDrawablePtr square = odTestNewGsDrawable();
  square->m_setAttributes = [](OdGiDrawableTraits* traits) -> OdUInt32 {
    if (auto* entityTraits = dynamic_cast<OdGiSubEntityTraits*>(traits)) {
      OdCmPackedColor color;
      color.setRGB(255, 0, 0);
      entityTraits->setTrueColor(color);
    }
    return 1;
  };
  square->m_worldDraw = [](OdGiWorldDraw* draw) {
    // Set before the polygon is drawn, so that its inside is painted and the pixels tested at the
    // squares' centres are red.
    draw->subEntityTraits().setFillType(kOdGiFillAlways);
    const OdGePoint3d points[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    draw->geometry().polygon(4, points);
    return true;
  };
  OdTestGsDrawablePtr block = odTestNewGsDrawable();
  block->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 0x2; };
  block->m_worldDraw = [square](OdGiWorldDraw* draw) {
    draw->geometry().draw(square.get());
    return true;
  };
  // Two references placed at (2, 2) and (6, 4); the second turned a quarter.
  std::vector<OdTestGsDrawablePtr> references;
  // The rotation applies first: the quarter turn takes the unit square to x -1..0, y 0..1, and
  // moving it by (7, 4) gives x 6..7, y 4..5. Without the turn it would cover x 7..8, which the
  // black pixel at (75, 35) rules out.
  const OdGeMatrix3d placements[2] = {
      OdGeMatrix3d::translation(OdGeVector3d(2, 2, 0)),
      OdGeMatrix3d::translation(OdGeVector3d(7, 4, 0)) *
          OdGeMatrix3d::rotation(1.5707963267948966, OdGeVector3d::kZAxis)};
  for (const OdGeMatrix3d& placement : placements) {
    OdTestGsDrawablePtr reference = odTestNewGsDrawable();
    reference->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 0x5; };
    // A plain pointer, so the lambda doesn't keep the block alive; the test's own variable does
    // until release() has run.
    OdGiDrawable* target = block.get();
    reference->m_worldDraw = [target, placement](OdGiWorldDraw* draw) {
      // The placement applies only to the block drawn between push and pop, so it doesn't leak
      // into what follows.
      draw->geometry().pushModelTransform(placement);
      draw->geometry().draw(target);
      draw->geometry().popModelTransform();
      return true;
    };
    // The accessor reports this drawable as a block reference, and the node checked after
    // rendering is expected to be of the matching class.
    m_accessor.setKind(reference.get(), OdGiIndirectEntityAccessor::kBlockReference);
    references.push_back(reference);
  }
  OdTestGsDrawablePtr modelSpace = odTestNewGsDrawable();
  modelSpace->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 0x2; };
  modelSpace->m_worldDraw = [references](OdGiWorldDraw* draw) {
    for (const OdTestGsDrawablePtr& reference : references)
      draw->geometry().draw(reference.get());
    return true;
  };
  render(modelSpace.get());

  auto* node = dynamic_cast<OdGsBlockReferenceNode*>(references[0]->gsNode());
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->impl(), nullptr);
  // Shared contents are the point of the test: two references are drawn, yet the square's
  // worldDraw runs once.
  EXPECT_TRUE(node->impl()->isShared());
  EXPECT_EQ(square->m_worldDraws, 1);
  const COLORREF red = RGB(255, 0, 0);
  // Device y runs down: world (x, y) is pixel (10x, 80 - 10y).
  EXPECT_EQ(pixel(25, 55), red);          // (2.5, 2.5) in the first square
  EXPECT_EQ(pixel(65, 35), red);          // (6.5, 4.5) in the turned square: x 6..7, y 4..5
  EXPECT_EQ(pixel(5, 75), RGB(0, 0, 0));  // the block's own place stays empty
  EXPECT_EQ(pixel(75, 35), RGB(0, 0, 0)); // unturned, the second square would be here
  int lit = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x)
      lit += pixel(x, y) == red;
  // A 10-pixel square covers 9 × 9 = 81 pixels with both edges left out and 11 × 11 = 121 with
  // both included, so two squares give 162 to 242. A missing square or a spurious third one falls
  // outside that range.
  EXPECT_GE(lit, 2 * 81); // two 10 × 10 squares, their edges counted once or twice
  EXPECT_LE(lit, 2 * 121);
  release();
}

} // namespace
