#pragma once
// A test fixture with the graphics system started, a test module and one recording device.

#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class OdTestGsFixture : public testing::Test {
protected:
  OdTestGsFixture()
      : m_module(OdTestGsModule::create()),
        m_device(dynamic_cast<OdTestGsDevice*>(m_module->createDevice().get())) {}

  // A view of the device, added to it, covering the given device rectangle.
  OdGsViewImplPtr addView(const OdGsDeviceRect& rect) {
    OdGsViewImplPtr view = OdGsViewImpl::cast(m_device->createView().get());
    m_device->addView(view.get());
    view->setViewport(rect);
    return view;
  }
  static OdTestGsDeviceView& joinOf(const OdGsViewImplPtr& view) {
    return dynamic_cast<OdTestGsDeviceView&>(*view);
  }

  // A closed square polyline from the corner with the side, on the layer.
  static OdTestDrawablePtr square(const OdGePoint3d& corner, double side,
                                  OdDbStub* layer = nullptr) {
    OdTestDrawablePtr drawable = odTestNewDrawable();
    drawable->m_setAttributes = [layer](OdGiDrawableTraits* traits) -> OdUInt32 {
      if (auto* entityTraits = dynamic_cast<OdGiSubEntityTraits*>(traits))
        if (layer)
          entityTraits->setLayer(layer);
      return 0;
    };
    auto points = std::make_shared<std::vector<OdGePoint3d>>();
    *points = {corner, corner + OdGeVector3d(side, 0.0, 0.0),
               corner + OdGeVector3d(side, side, 0.0), corner + OdGeVector3d(0.0, side, 0.0),
               corner};
    drawable->m_worldDraw = [points](OdGiWorldDraw* draw) {
      draw->geometry().polyline(OdInt32(points->size()), points->data());
      return true;
    };
    return drawable;
  }

  OdTestGsSystemScope m_system;
  OdSmartPtr<OdTestGsModule> m_module;
  OdTestGsDevicePtr m_device;
};
