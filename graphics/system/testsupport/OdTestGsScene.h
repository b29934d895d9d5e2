#pragma once
// A scene on a recording device for tests of the graphics cache: the device 200 × 200 with block
// caching, one view of world (0, 0)-(100, 100) at two pixels to the unit, the test context, a
// model whose accessor the test tells the kinds of drawables, and a model-space block listing
// m_topLevel in order. Its end erases the view and deletes the model's nodes: a fixture declares
// it after the drawables that must outlive the nodes.

#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "runtime/objects/RxObjectImpl.h"

#include <functional>
#include <vector>

class OdTestGsDevice;

class OdTestGsScene {
public:
  explicit OdTestGsScene(OdTestGsDevice& device);
  ~OdTestGsScene();
  // The model-space block draws this object's list: it stays where it was made.
  OdTestGsScene(const OdTestGsScene&) = delete;
  OdTestGsScene& operator=(const OdTestGsScene&) = delete;

  // Makes `reference` a block reference (attributes 0x1 | 0x4, so told to the accessor) drawing
  // the block under the transform; `before` (when given) draws first.
  void makeReference(OdTestDrawable& reference, const OdGiDrawable* block,
                     const OdGeMatrix3d& transform,
                     std::function<void(OdGiWorldDraw*)> before = nullptr);
  // Makes `grid` a multiple insert drawing the block in `columns` and `rows` (3 and 2 unless
  // given), `spacing` apart, under `insert`; then `attributes` (when given) draws in the attribute
  // segment.
  void makeGrid(OdTestDrawable& grid, const OdGiDrawable* block, const OdGeMatrix3d& insert,
                const OdGeVector3d& spacing,
                std::function<void(OdGiWorldDraw*)> attributes = nullptr, int columns = 3,
                int rows = 2);

  OdStaticRxObject<OdTestGiContext> m_context;
  OdStaticRxObject<OdTestGsAccessor> m_accessor;
  OdStaticRxObject<OdGsBaseModel> m_model;
  OdGsViewImplPtr m_view;
  OdTestGsDrawablePtr m_modelSpace;
  std::vector<OdTestGsDrawablePtr> m_topLevel;

private:
  OdTestGsDevice& m_device;
};
