/*
 * Wires one view, a context, a model and a model-space block to the device handed in. A test fills
 * m_topLevel and turns drawables into references or grids, whose draw functions and accessor
 * entries are set here. The destructor undoes the wiring, since the device is only borrowed and
 * outlives the scene.
 */
#include "graphics/system/testsupport/OdTestGsScene.h"

#include "graphics/system/testsupport/OdTestGsDevice.h"

OdTestGsScene::OdTestGsScene(OdTestGsDevice& device) : m_device(device) {
  m_device.onSize(OdGsDeviceRect{0, 200, 200, 0});
  m_device.setFlags(OdGsBaseVectorizeDevice::kModelFlag6, true);
  m_view = OdGsViewImpl::cast(m_device.createView().get());
  m_device.addView(m_view.get());
  m_view->setViewport(OdGsDeviceRect{0, 200, 200, 0});
  m_view->setView(OdGePoint3d(50, 50, 1), OdGePoint3d(50, 50, 0), OdGeVector3d(0, 1, 0), 100, 100);
  m_device.setUserGiContext(&m_context);
  m_model.setEntityAccessor(&m_accessor);
  m_modelSpace = odTestNewGsDrawable();
  m_modelSpace->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 0x2; };
  // The list is read at draw time, so drawables appended to m_topLevel after construction are
  // drawn too.
  m_modelSpace->m_worldDraw = [this](OdGiWorldDraw* draw) {
    for (const OdTestGsDrawablePtr& drawable : m_topLevel)
      draw->geometry().draw(drawable.get());
    return true;
  };
}

OdTestGsScene::~OdTestGsScene() {
  // The view lets go of its drawables before their nodes are deleted. The accessor and context are
  // members of the scene, so both pointers are withdrawn before the members die.
  m_view->eraseAll();
  m_model.deleteAllNodes();
  m_model.setEntityAccessor(nullptr);
  m_device.setUserGiContext(nullptr);
}

void OdTestGsScene::makeReference(OdTestDrawable& reference, const OdGiDrawable* block,
                                  const OdGeMatrix3d& transform,
                                  std::function<void(OdGiWorldDraw*)> before) {
  reference.m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 0x1 | 0x4; };
  // The block is captured as a bare pointer and must outlive the reference's draws; `before` runs
  // outside the pushed transform.
  reference.m_worldDraw = [block, transform, before](OdGiWorldDraw* draw) {
    if (before)
      before(draw);
    draw->geometry().pushModelTransform(transform);
    draw->geometry().draw(block);
    draw->geometry().popModelTransform();
    return true;
  };
  m_accessor.setKind(&reference, OdGiIndirectEntityAccessor::kBlockReference);
}

void OdTestGsScene::makeGrid(OdTestDrawable& grid, const OdGiDrawable* block,
                             const OdGeMatrix3d& insert, const OdGeVector3d& spacing,
                             std::function<void(OdGiWorldDraw*)> attributes, int columns,
                             int rows) {
  grid.m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 0x1 | 0x4; };
  grid.m_worldDraw = [block, insert, spacing, attributes, columns, rows](OdGiWorldDraw* draw) {
    draw->geometry().pushModelTransform(insert);
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < columns; ++column) {
        // Pushed inside `insert`, so the spacing is measured in the insert's own coordinates: with
        // spacing (10, 5), column 2 of row 1 lands at (20, 5). The z of the spacing is not used.
        draw->geometry().pushModelTransform(
            OdGeMatrix3d::translation(OdGeVector3d(column * spacing.x, row * spacing.y, 0)));
        draw->geometry().draw(block);
        draw->geometry().popModelTransform();
      }
    draw->geometry().popModelTransform();
    if (attributes) {
      draw->geometry().beginAttributeSegment();
      attributes(draw);
    }
    return true;
  };
  m_accessor.setKind(&grid, OdGiIndirectEntityAccessor::kBlockReference);
  m_accessor.m_mInserts.insert(&grid);
}
