#pragma once
// A test fixture with the graphics system started, a test module and one recording device.

#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

// A drawable that draws a closed square polyline from the corner with the side, on the layer
// when one is given.
inline OdTestDrawablePtr odTestGsSquare(const OdGePoint3d& corner, double side,
                                        OdDbStub* layer = nullptr) {
  OdTestDrawablePtr drawable = odTestNewDrawable();
  drawable->m_setAttributes = [layer](OdGiDrawableTraits* traits) -> OdUInt32 {
    if (auto* entityTraits = dynamic_cast<OdGiSubEntityTraits*>(traits))
      if (layer)
        entityTraits->setLayer(layer);
    return 0;
  };
  const std::vector<OdGePoint3d> points = {corner, corner + OdGeVector3d(side, 0.0, 0.0),
                                           corner + OdGeVector3d(side, side, 0.0),
                                           corner + OdGeVector3d(0.0, side, 0.0), corner};
  drawable->m_worldDraw = [points](OdGiWorldDraw* draw) {
    draw->geometry().polyline(OdInt32(points.size()), points.data());
    return true;
  };
  return drawable;
}

// A drawable whose world draw throws the error of the code, or, for eOk, an exception that is no
// OdError.
inline OdTestDrawablePtr odTestGsFailingDrawable(OdResult code) {
  OdTestDrawablePtr drawable = odTestNewDrawable();
  drawable->m_worldDraw = [code](OdGiWorldDraw*) -> bool {
    if (code == eOk)
      throw std::runtime_error("not an engine error");
    throw OdError(code);
  };
  return drawable;
}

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

  static OdTestDrawablePtr square(const OdGePoint3d& corner, double side,
                                  OdDbStub* layer = nullptr) {
    return odTestGsSquare(corner, side, layer);
  }

  OdTestGsSystemScope m_system;
  OdSmartPtr<OdTestGsModule> m_module;
  OdTestGsDevicePtr m_device;
};
