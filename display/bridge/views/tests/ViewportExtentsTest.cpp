// A paper-space viewport measures what it shows with a device-less view of the graphics system:
// zooming to fit centres the model in the viewport.

#include "display/bridge/tests/OdTestBridgeEngine.h"

#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "graphics/vectorise/OdGsView.h"

#include <cmath>

namespace {

using ViewportExtents = OdTestBridgeEngine;

// Appends the entity to the block and returns its new id. The block is open for write only within
// this statement, but the entity stays open through the caller's pointer, which has to be released
// before the entity is opened again by id.
OdDbObjectId appendTo(const OdDbObjectId& blockId, OdDbEntity* entity) {
  return OdDbBlockTableRecord::cast(blockId.openObjectOrThrow(OdDb::kForWrite).get())
      ->appendEntity(entity);
}

// Checks the measuring and the fitting in turn: first the extents of a 100 by 50 line seen through
// a 4 by 2 viewport, then the target and field that scaling to fit derives from them.
TEST_F(ViewportExtents, ZoomToFitCentresTheModelInTheViewport) {
  const OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  line->setEndPoint(OdGePoint3d(100, 50, 0));
  appendTo(m_database->getModelSpaceId(), line.get());
  // Layout1 is made current before the paper space id is asked for, so that the viewport lands on
  // its sheet.
  m_database->setCurrentLayoutByName(u"Layout1");
  OdDbViewportPtr viewport = OdDbViewport::createObject();
  viewport->setCenterPoint(OdGePoint3d(5, 4, 0));
  viewport->setWidth(4.0);
  viewport->setHeight(2.0);
  viewport->setViewHeight(1.0);
  const OdDbObjectId id = appendTo(m_database->getPaperSpaceId(), viewport.get());
  // Closes the viewport, still open for write since its creation, so that it can be opened again
  // by id below.
  viewport.release();
  // Number 1 belongs to the layout's overall viewport; a higher one shows that this is an active
  // floating viewport.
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

  open->setStandardScale(OdDbViewport::kScaleToFit);
  const OdAbstractViewPEPtr view = OdAbstractViewPE::cast(open.get());
  EXPECT_TRUE(view->target(open.get()).isEqualTo(OdGePoint3d(50, 25, 0), OdGeTol(1e-6)));
  // The fitted height is the box's 50 plus a margin of 2 %, which gives 51. The viewport is twice
  // as wide as high, so the field is 102 wide, and the line's width of 100 fits with the same
  // margin.
  EXPECT_NEAR(open->viewHeight(), 51.0, 1e-6);
  EXPECT_NEAR(view->fieldWidth(open.get()), 102.0, 1e-6);
}

// A new UCS from the active viewport turns the UCS-follow viewports to its plan view, zoomed to
// what they show.
TEST_F(ViewportExtents, UcsFollowViewportsZoomToThePlanOfANewUcs) {
  const OdDbLinePtr line = OdDbLine::createObject();
  // The start point keeps its default, the origin, so the line has the same 100 by 50 box as in
  // the test above.
  line->setEndPoint(OdGePoint3d(100, 50, 0));
  appendTo(m_database->getModelSpaceId(), line.get());
  m_database->setCurrentLayoutByName(u"Layout1");
  OdDbViewportPtr viewport = OdDbViewport::createObject();
  viewport->setWidth(4.0);
  viewport->setHeight(2.0);
  viewport->setViewHeight(1.0);
  viewport->setUcsFollowModeOn();
  const OdDbObjectId id = appendTo(m_database->getPaperSpaceId(), viewport.get());
  viewport.release();
  // The viewport is made the layout's active one before its UCS is set, since the new UCS has to
  // come from the active viewport for the database's UCS and the following views to change with
  // it.
  OdDbLayout::cast(m_database->findLayoutNamed(u"Layout1").openObjectOrThrow(OdDb::kForWrite).get())
      ->setActiveViewport(id);
  // A UCS turned a quarter: its x axis is the world's y.
  OdDbViewport::cast(id.openObjectOrThrow(OdDb::kForWrite).get())
      ->setUcs(OdGePoint3d::kOrigin, OdGeVector3d::kYAxis, -OdGeVector3d::kXAxis);
  const OdDbViewportPtr followed = OdDbViewport::cast(id.openObjectOrThrow().get());
  EXPECT_EQ(m_database->getUCSXDIR(), OdGeVector3d::kYAxis);
  // The absolute sine accepts a quarter turn either way. Seen so, the box is 50 wide and 100 high;
  // the height decides the fit, because 100 plus 2 % gives a field 102 high and 204 wide.
  EXPECT_NEAR(std::fabs(std::sin(followed->twistAngle())), 1.0, 1e-9);
  // The line's box turned a quarter is 50 wide and 100 high in the 2:1 viewport.
  EXPECT_NEAR(followed->viewHeight(), 102.0, 1e-6);
}

// A viewport record measures model space the same way; an empty drawing whose limits are a
// point has no extents.
TEST_F(ViewportExtents, ViewportRecordsMeasureModelSpace) {
  const OdDbObjectPtr record =
      OdDbViewportTable::cast(m_database->getViewportTableId().openObjectOrThrow().get())
          ->getActiveViewportId()
          .openObjectOrThrow();
  const OdAbstractViewPEPtr view = OdAbstractViewPE::cast(record.get());
  OdGeBoundBlock3d extents;
  // Both limits are the same point, so the limits that would stand in for an empty model have no
  // size either, and the call reports false. The point also lies inside the box of the line added
  // later, where it could not enlarge the result.
  m_database->setLIMMIN(OdGePoint2d(1, 1));
  m_database->setLIMMAX(OdGePoint2d(1, 1));
  EXPECT_FALSE(view->viewExtents(record.get(), extents));
  const OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(OdGePoint3d(-5, 0, 0));
  line->setEndPoint(OdGePoint3d(15, 8, 0));
  // The record stays open while the model changes; the next call must measure model space anew and
  // find the line's 20 by 8.
  appendTo(m_database->getModelSpaceId(), line.get());
  ASSERT_TRUE(view->viewExtents(record.get(), extents));
  OdGePoint3d low;
  OdGePoint3d high;
  extents.getMinMaxPoints(low, high);
  EXPECT_NEAR(high.x - low.x, 20.0, 1e-6);
  EXPECT_NEAR(high.y - low.y, 8.0, 1e-6);
}

// Nothing in model space: the drawing limits stand for the extents.
TEST_F(ViewportExtents, AnEmptyModelMeasuresTheLimits) {
  m_database->setCurrentLayoutByName(u"Layout1");
  // Limits of 20 by 10, the size expected from the extents because nothing is drawn in model
  // space.
  m_database->setLIMMIN(OdGePoint2d(10, 10));
  m_database->setLIMMAX(OdGePoint2d(30, 20));
  OdDbViewportPtr viewport = OdDbViewport::createObject();
  viewport->setWidth(4.0);
  viewport->setHeight(2.0);
  viewport->setViewHeight(1.0);
  const OdDbObjectId id = appendTo(m_database->getPaperSpaceId(), viewport.get());
  viewport.release();
  const OdDbViewportPtr open = OdDbViewport::cast(id.openObjectOrThrow().get());
  OdGeBoundBlock3d extents;
  ASSERT_TRUE(OdAbstractViewPE::cast(open.get())->viewExtents(open.get(), extents));
  OdGePoint3d low;
  OdGePoint3d high;
  extents.getMinMaxPoints(low, high);
  EXPECT_NEAR(high.x - low.x, 20.0, 1e-9);
  EXPECT_NEAR(high.y - low.y, 10.0, 1e-9);
}

// A floating viewport of 4 × 2 at the point, on Layout1's sheet.
OdDbObjectId addFloating(OdDbDatabase* database, const OdGePoint3d& centre) {
  OdDbViewportPtr viewport = OdDbViewport::createObject();
  viewport->setCenterPoint(centre);
  viewport->setWidth(4.0);
  viewport->setHeight(2.0);
  viewport->setViewHeight(1.0);
  // The pointer goes out of scope on return and closes the viewport, so callers can open the id in
  // any mode.
  const OdDbObjectId id = appendTo(database->getPaperSpaceId(), viewport.get());
  return id;
}

TEST_F(ViewportExtents, TheOverallViewportsExtentsHoldTheFloatingFrames) {
  m_database->setCurrentLayoutByName(u"Layout1");
  // With frames of 4 by 2, this viewport reaches (52, 41) and the next one (-32, -21): the two
  // outermost corners, tested below.
  addFloating(m_database.get(), OdGePoint3d(50, 40, 0));
  addFloating(m_database.get(), OdGePoint3d(-30, -20, 0));
  const OdDbLayoutPtr layout =
      OdDbLayout::cast(m_database->findLayoutNamed(u"Layout1").openObjectOrThrow().get());
  const OdDbViewportPtr overall =
      OdDbViewport::cast(layout->getFirstViewportId().openObjectOrThrow().get());
  const OdAbstractViewPEPtr view = OdAbstractViewPE::cast(overall.get());
  OdGeBoundBlock3d plain;
  OdGeBoundBlock3d framed;
  ASSERT_TRUE(view->viewExtents(overall.get(), plain));
  ASSERT_TRUE(view->extentsWithViewports(overall.get(), framed));
  OdGePoint3d low;
  OdGePoint3d high;
  framed.getMinMaxPoints(low, high);
  // A plan view: eye x and y are the sheet's, moved by the target.
  const OdGeMatrix3d toEye = view->worldToEye(overall.get());
  for (const OdGePoint3d& corner : {OdGePoint3d(52, 41, 0), OdGePoint3d(-32, -21, 0)}) {
    // The corner is copied first because transformBy changes the point it is called on.
    const OdGePoint3d eye = OdGePoint3d(corner).transformBy(toEye);
    EXPECT_GE(eye.x, low.x - 1e-9);
    EXPECT_LE(eye.x, high.x + 1e-9);
    EXPECT_GE(eye.y, low.y - 1e-9);
    EXPECT_LE(eye.y, high.y + 1e-9);
  }
  // A floating viewport gets nothing added.
  const OdDbViewportPtr floating =
      OdDbViewport::cast(layout->getViewportArray()[1].openObjectOrThrow().get());
  OdGeBoundBlock3d own;
  OdGeBoundBlock3d withFrames;
  ASSERT_TRUE(view->viewExtents(floating.get(), own));
  ASSERT_TRUE(view->extentsWithViewports(floating.get(), withFrames));
  EXPECT_EQ(own.minPoint(), withFrames.minPoint());
  EXPECT_EQ(own.maxPoint(), withFrames.maxPoint());
}

TEST_F(ViewportExtents, PlotSettingsComeFromTheLayoutOrTheViewport) {
  m_database->setCurrentLayoutByName(u"Layout1");
  const OdDbObjectId floatingId = addFloating(m_database.get(), OdGePoint3d(5, 5, 0));
  const OdDbObjectId layoutId = m_database->findLayoutNamed(u"Layout1");
  const OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.openObjectOrThrow().get());
  const OdDbViewportPtr overall =
      OdDbViewport::cast(layout->getFirstViewportId().openObjectOrThrow().get());
  const OdDbViewportPtr floating = OdDbViewport::cast(floatingId.openObjectOrThrow().get());
  const OdAbstractViewPEPtr view = OdAbstractViewPE::cast(overall.get());
  // Compares object identity, not equal settings: the overall viewport answers with its layout, a
  // floating viewport with itself.
  EXPECT_EQ(view->openPlotDataObject(overall.get()).get(), layout.get());
  EXPECT_EQ(view->openPlotDataObject(floating.get()).get(), floating.get());
  const OdDbObjectPtr record =
      OdDbViewportTable::cast(m_database->getViewportTableId().openObjectOrThrow().get())
          ->getActiveViewportId()
          .openObjectOrThrow();
  // A viewport record has no sheet of its own; its plot data is the layout whose block is model
  // space.
  const OdRxObjectPtr modelLayout =
      OdAbstractViewPE::cast(record.get())->openPlotDataObject(record.get());
  ASSERT_FALSE(OdDbLayout::cast(modelLayout.get()).isNull());
  EXPECT_EQ(OdDbLayout::cast(modelLayout.get())->getBlockTableRecordId(),
            m_database->getModelSpaceId());
}

// While plotting, a graphics view takes the render mode the viewport's plot settings ask for.
TEST_F(ViewportExtents, PlottingCopiesTheShadePlotIntoTheGraphicsView) {
  m_database->setCurrentLayoutByName(u"Layout1");
  const OdDbObjectId floatingId = addFloating(m_database.get(), OdGePoint3d(5, 5, 0));
  const OdGsViewPtr graphicsView = m_device->createView();
  // The view learns whether a plot is running from this context, so it must be attached before the
  // flag set in the loop can have an effect.
  graphicsView->setUserGiContext(m_context.get());
  const OdAbstractViewPEPtr view = OdAbstractViewPE::cast(graphicsView.get());
  // The rows pair up to isolate one input each. Shade plot 3 gives mode 4 while plotting but 0
  // otherwise, and shade plot 1 gives mode 2 with hidden lines removed but 0 with them shown.
  struct Row {
    OdInt16 shadePlot;
    bool hidden;
    bool plotting;
    OdUInt8 renderMode;
  };
  // A plotting view draws wireframe as 2D.
  for (const Row& row : {Row{3, false, true, 4}, Row{1, true, true, 2}, Row{1, false, true, 0},
                         Row{5, false, true, 4}, Row{0, false, true, 0}, Row{3, false, false, 0}}) {
    SCOPED_TRACE(row.shadePlot);
    {
      // The inner scope closes the viewport after writing, before it is opened again for reading
      // below.
      const OdDbViewportPtr floating =
          OdDbViewport::cast(floatingId.openObjectOrThrow(OdDb::kForWrite).get());
      floating->setShadePlot(row.shadePlot);
      // Set in both directions, because the same viewport serves all rows and would otherwise keep
      // the previous row's setting.
      row.hidden ? floating->removeHiddenLines() : floating->showHiddenLines();
    }
    m_context->setPlotGeneration(row.plotting);
    // Starts each row from a mode that no row expects, so a result left over from the row before,
    // or a copy that did nothing, cannot pass.
    graphicsView->setMode(OdGsView::kFlatShaded);
    const OdDbViewportPtr floating = OdDbViewport::cast(floatingId.openObjectOrThrow().get());
    view->setView(graphicsView.get(), floating.get());
    EXPECT_EQ(view->renderMode(graphicsView.get()), row.renderMode);
  }
  // Leaves the fixture's context out of plotting; the loop's checks are non-fatal, so a failed row
  // still gets here.
  m_context->setPlotGeneration(false);
}

} // namespace
