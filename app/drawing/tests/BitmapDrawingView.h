#pragma once
// A database's model space on the bitmap device of "WinGDI.txv" (from the application's module
// table): one view of width × height pixels on black with the palette of a black background, y
// down from the top; the tests place the camera and read the picture's pixels.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/module/OdGsModule.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/values/OdPalette.h"

#include <algorithm>

namespace apptest {

class BitmapDrawingView {
public:
  explicit BitmapDrawingView(OdDbDatabase* database, OdInt32 width = 400, OdInt32 height = 300)
      : m_width(width), m_height(height) {
    const OdGsModulePtr module = odrxGetDynamicLinker()->loadModule(u"WinGDI.txv");
    m_device = OdGsBaseVectorizeDevice::cast(module->createBitmapDevice().get());
    OdUInt32 palette[256];
    std::copy(odcmPaletteForBackground(0), odcmPaletteForBackground(0) + 256, palette);
    palette[0] = 0;
    m_device->setLogicalPalette(palette, 256);
    m_device->setBackgroundColor(0);
    m_context = OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
    m_context->setDatabase(database);
    m_device->setUserGiContext(m_context.get());
    m_view = m_device->createView();
    m_device->addView(m_view.get());
    m_view->setViewport(OdGePoint2d(0.0, 0.0), OdGePoint2d(1.0, 1.0));
    m_device->onSize(OdGsDeviceRect{0, height, width, 0});
    m_view->setLineweightToDcScale(0.0);
    const OdDbObjectPtr modelSpace = database->getModelSpaceId().openObjectOrThrow();
    m_view->add(OdGiDrawable::cast(modelSpace.get()).get(), nullptr);
    lookAt(0.0, 0.0);
  }
  ~BitmapDrawingView() {
    m_view.release();
    m_device.release();
    m_context->setDatabase(nullptr);
  }
  BitmapDrawingView(const BitmapDrawingView&) = delete;
  BitmapDrawingView& operator=(const BitmapDrawingView&) = delete;

  OdGsView* view() const { return m_view.get(); }
  // The database's active viewport record answers this view as its graphics view; its id.
  OdDbObjectId linkActiveViewport(OdDbDatabase* database) {
    const OdDbObjectId id = database->activeViewportId();
    const OdDbObjectPtr record = id.openObjectOrThrow(OdDb::kForWrite);
    OdDbAbstractViewportData::cast(record.get())->setGsView(record.get(), m_view.get());
    return id;
  }
  OdGsDevice* device() const { return m_device.get(); }

  // World (x, y) at the centre of the picture, `unitsPerPixel` world units to a pixel, looking
  // down the z axis with y up.
  void lookAt(double x, double y, double unitsPerPixel = 1.0) {
    m_x = x;
    m_y = y;
    m_unitsPerPixel = unitsPerPixel;
    m_view->setView(OdGePoint3d(x, y, 10.0), OdGePoint3d(x, y, 0.0), OdGeVector3d(0.0, 1.0, 0.0),
                    m_width * unitsPerPixel, m_height * unitsPerPixel);
  }
  // The world point of the middle of a pixel, and the pixel of a world point.
  OdGePoint3d worldAt(double px, double py) const {
    return OdGePoint3d(m_x + (px - m_width / 2.0) * m_unitsPerPixel,
                       m_y - (py - m_height / 2.0) * m_unitsPerPixel, 0.0);
  }

  ExRenderedImage render() {
    m_device->invalidate();
    m_device->update();
    ExRenderedImage image;
    const OdSmartPtr<OdGiRasterImage> raster =
        OdGiRasterImage::cast(m_device->properties()->getByKey(u"RasterImage").get());
    if (raster.isNull())
      return image;
    image.width = raster->pixelWidth();
    image.height = raster->pixelHeight();
    image.scanLineSize = raster->scanLineSize();
    image.bits.resize(std::size_t(image.scanLineSize) * image.height);
    raster->scanLines(image.bits.data(), 0, image.height);
    return image;
  }

private:
  OdInt32 m_width;
  OdInt32 m_height;
  double m_x = 0.0;
  double m_y = 0.0;
  double m_unitsPerPixel = 1.0;
  OdSmartPtr<OdGiContextForDbDatabase> m_context;
  OdGsBaseVectorizeDevicePtr m_device;
  OdGsViewPtr m_view;
};

} // namespace apptest
