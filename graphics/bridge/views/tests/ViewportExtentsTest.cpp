// A paper-space viewport measures what it shows with a device-less view of the graphics system:
// zooming to fit centres the model in the viewport.

#include "graphics/bridge/tests/OdTestBridgeEngine.h"

#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
#include "geometry/entities/OdGeBoundBlock3d.h"

namespace {

using ViewportExtents = OdTestBridgeEngine;

// Opens the block for writing just for the append; the returned id lets the tests reopen the
// entity later.
OdDbObjectId appendTo(const OdDbObjectId& blockId, OdDbEntity* entity) {
  return OdDbBlockTableRecord::cast(blockId.openObjectOrThrow(OdDb::kForWrite).get())
      ->appendEntity(entity);
}

// Measures a viewport's extents, then zooms to fit and checks target, height and width against the
// same line.
TEST_F(ViewportExtents, ZoomToFitCentresTheModelInTheViewport) {
  const OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  line->setEndPoint(OdGePoint3d(100, 50, 0));
  appendTo(m_database->getModelSpaceId(), line.get());
  m_database->setCurrentLayoutByName(u"Layout1");
  OdDbViewportPtr viewport = OdDbViewport::createObject();
  viewport->setCenterPoint(OdGePoint3d(5, 4, 0));
  viewport->setWidth(4.0);
  viewport->setHeight(2.0);
  // With a 4 × 2 viewport this shows an area of only 2 × 1, much smaller than the line, so the
  // extents checked below cannot come from the visible window.
  viewport->setViewHeight(1.0);
  const OdDbObjectId id = appendTo(m_database->getPaperSpaceId(), viewport.get());
  // Lets go of the new viewport so that it can be opened again through its id.
  viewport.release();
  // Number 1 would be the sheet's own viewport; this one has to be an ordinary viewport that looks
  // into model space.
  ASSERT_GT(OdDbViewport::cast(id.openObjectOrThrow().get())->number(), 1);

  const OdDbViewportPtr open = OdDbViewport::cast(id.openObjectOrThrow(OdDb::kForWrite).get());
  OdGeBoundBlock3d extents;
  ASSERT_TRUE(OdAbstractViewPE::cast(open.get())->viewExtents(open.get(), extents));
  // A plan view: the line's box in eye coordinates is 100 wide and 50 high.
  OdGePoint3d low;
  OdGePoint3d high;
  extents.getMinMaxPoints(low, high);
  EXPECT_NEAR(high.x - low.x, 100.0, 1e-6);
  EXPECT_NEAR(high.y - low.y, 50.0, 1e-6);

  // The line's middle, (50, 25), becomes the target. Its box and the viewport share the proportion
  // 2 to 1, so both directions fit equally: the height is 50 plus 2 percent, 51, and the width
  // twice that, 102.
  open->setStandardScale(OdDbViewport::kScaleToFit);
  const OdAbstractViewPEPtr view = OdAbstractViewPE::cast(open.get());
  EXPECT_TRUE(view->target(open.get()).isEqualTo(OdGePoint3d(50, 25, 0), OdGeTol(1e-6)));
  EXPECT_NEAR(open->viewHeight(), 51.0, 1e-6);
  EXPECT_NEAR(view->fieldWidth(open.get()), 102.0, 1e-6);
}

// Nothing in model space: the drawing limits stand for the extents.
TEST_F(ViewportExtents, AnEmptyModelMeasuresTheLimits) {
  m_database->setCurrentLayoutByName(u"Layout1");
  m_database->setLIMMIN(OdGePoint2d(10, 10));
  m_database->setLIMMAX(OdGePoint2d(30, 20));
  OdDbViewportPtr viewport = OdDbViewport::createObject();
  viewport->setWidth(4.0);
  viewport->setHeight(2.0);
  viewport->setViewHeight(1.0);
  // Model space gets no entity in this test; the viewport goes into paper space and so does not
  // count as model content.
  const OdDbObjectId id = appendTo(m_database->getPaperSpaceId(), viewport.get());
  viewport.release();
  // Read access is enough here, as the extents are measured and the view is left as it was.
  const OdDbViewportPtr open = OdDbViewport::cast(id.openObjectOrThrow().get());
  OdGeBoundBlock3d extents;
  ASSERT_TRUE(OdAbstractViewPE::cast(open.get())->viewExtents(open.get(), extents));
  OdGePoint3d low;
  OdGePoint3d high;
  extents.getMinMaxPoints(low, high);
  // The limits run from (10, 10) to (30, 20), hence 20 by 10. The viewport's own visible area
  // would be 2 by 1.
  EXPECT_NEAR(high.x - low.x, 20.0, 1e-9);
  EXPECT_NEAR(high.y - low.y, 10.0, 1e-9);
}

} // namespace
