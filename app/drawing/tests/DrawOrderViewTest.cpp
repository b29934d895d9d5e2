// Draw order in the viewer: the open view, drawing through the shared graphics model, shows a
// reorder of the model space's draw-order table at its next update, without the drawing being
// opened again.

#include "app/drawing/tests/ViewGraphicsFixture.h"

#include "database/core/symboltables/OdDbSortentsTable.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/values/OdPalette.h"

namespace apptest {
namespace {

class DrawOrderView : public ViewGraphicsTest {
protected:
  // A filled square of side 100 with its lower left corner at (x, y).
  OdDbObjectId AddSquare(double x, double y, OdUInt16 colorIndex) {
    const OdDbSolidPtr solid = OdDbSolid::createObject();
    solid->setPointAt(0, OdGePoint3d(x, y, 0));
    solid->setPointAt(1, OdGePoint3d(x + 100, y, 0));
    solid->setPointAt(2, OdGePoint3d(x, y + 100, 0));
    solid->setPointAt(3, OdGePoint3d(x + 100, y + 100, 0));
    const OdDbObjectId id = AddEntity(solid.get());
    OdDbEntity::cast(id.openObjectOrThrow(OdDb::kForWrite))->setColorIndex(colorIndex);
    return id;
  }
  void Reorder(const OdDbObjectId& first, const OdDbObjectId& second) {
    OdDbObjectIdArray ids;
    ids.append(first);
    ids.append(second);
    OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
        ->getSortentsTable(OdDb::kForWrite, true)
        ->reorderEntities(ids);
  }
  // The colour of a device pixel after an update of the view's graphics (no regeneration asked).
  OdUInt32 PixelAfterUpdate(int x, int y) {
    helper->update();
    const OdSmartPtr<OdGiRasterImage> raster = OdGiRasterImage::cast(
        helper->underlyingDevice()->properties()->getByKey(u"RasterImage").get());
    if (raster.isNull())
      return 0xFFFFFFFFu;
    ExRenderedImage image;
    image.width = raster->pixelWidth();
    image.height = raster->pixelHeight();
    image.scanLineSize = raster->scanLineSize();
    image.bits.resize(std::size_t(image.scanLineSize) * image.height);
    raster->scanLines(image.bits.data(), 0, image.height);
    return image.pixel(OdUInt32(x), OdUInt32(y));
  }
};

TEST_F(DrawOrderView, AReorderShowsAtTheNextUpdate) {
  // Blue appended before red; they overlap around the world point (75, 75).
  const OdDbObjectId blue = AddSquare(0, 0, 5);
  const OdDbObjectId red = AddSquare(50, 50, 1);
  ShowDrawing();
  // The palette of a black background, as the viewer's model space has it.
  const OdGsBaseVectorizeDevicePtr device =
      OdGsBaseVectorizeDevice::cast(helper->underlyingDevice().get());
  ASSERT_FALSE(device.isNull());
  device->setLogicalPalette(odcmPaletteForBackground(0), 256);
  device->setBackgroundColor(0);
  const OdGePoint3d overlap = DeviceOf(OdGePoint3d(75, 75, 0));
  const int x = int(overlap.x), y = int(overlap.y);
  EXPECT_EQ(PixelAfterUpdate(x, y), 0xFF0000u) << "list order: red last";

  Reorder(red, blue);
  EXPECT_EQ(PixelAfterUpdate(x, y), 0x0000FFu) << "the table's order: blue last";
  Reorder(blue, red);
  EXPECT_EQ(PixelAfterUpdate(x, y), 0xFF0000u);
}

} // namespace
} // namespace apptest
