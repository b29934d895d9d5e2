// The paper layout helper over a recording device: the overall view and the viewport views built
// from a layout made in code, following the layout's viewports and MAXACTVP, the top view of
// layouts that draw their viewports first, placement and lineweight scale at every update.

#include "display/bridge/layout/OdGsLayoutHelper.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/bridge/tests/OdTestBridgeEngine.h"

#include "database/core/host/OdDbPlotSettingsValidator.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "runtime/objects/OdError.h"

namespace {

// The fixture works on the database, device and context of its base class. Tests add viewports to
// the sheet, build the helper, then edit drawing objects or settings and check that the helper's
// views follow, some at once and some only after update().
class PaperLayoutHelper : public OdTestBridgeEngine {
protected:
  // Layout1 is made current first because addViewport() appends to whatever block
  // getPaperSpaceId() returns, and that has to be the sheet the helper is built for.
  PaperLayoutHelper() {
    m_database->setCurrentLayoutByName(u"Layout1");
    m_layoutId = m_database->findLayoutNamed(u"Layout1");
  }
  // Every call opens the layout afresh. In a chain such as layout(OdDb::kForWrite)->setX() the
  // temporary pointer goes at the end of the statement, so the layout isn't held open for writing
  // when the next statement runs.
  OdDbLayoutPtr layout(OdDb::OpenMode mode = OdDb::kForRead) const {
    return OdDbLayout::cast(m_layoutId.openObjectOrThrow(mode).get());
  }
  OdDbObjectId overallId() const { return layout()->getFirstViewportId(); }
  // A viewport of 40 × 20 at (cx, 30) showing a view 10 high, on the current sheet.
  OdDbObjectId addViewport(double cx, bool on = true) {
    OdDbViewportPtr viewport = OdDbViewport::createObject();
    viewport->setCenterPoint(OdGePoint3d(cx, 30.0, 0.0));
    viewport->setWidth(40.0);
    viewport->setHeight(20.0);
    viewport->setViewHeight(10.0);
    // The block is held for writing only during this statement, so later steps are free to open
    // the sheet themselves.
    const OdDbObjectId id =
        OdDbBlockTableRecord::cast(m_database->getPaperSpaceId().openObjectOrThrow(OdDb::kForWrite))
            ->appendEntity(viewport.get());
    // The creating pointer is let go before the id is opened again for writing below.
    viewport.release();
    if (!on)
      OdDbViewport::cast(id.openObjectOrThrow(OdDb::kForWrite).get())->setOff();
    return id;
  }
  OdGsLayoutHelperPtr build() { return oddbBuildLayoutHelper(m_device.get(), m_context.get()); }
  // The view carries its viewport as a plain number in the client view info; it is turned back
  // into an object id here so that tests can compare it with ids from the drawing.
  static OdDbObjectId viewportIdOf(OdGsView* view) {
    OdGsClientViewInfo info;
    view->clientViewInfo(info);
    return OdDbObjectId(info.viewportObjectId);
  }
  static OdUInt32 flagsOf(OdGsView* view) {
    OdGsClientViewInfo info;
    view->clientViewInfo(info);
    return info.viewportFlags;
  }
  // Ids come in the helper's view order, so comparing the whole list checks number and order of
  // the views together.
  std::vector<OdDbObjectId> viewportsShown(const OdGsLayoutHelper* helper) const {
    std::vector<OdDbObjectId> ids;
    // The const is cast away just to call numViews() and viewAt(); the loop changes nothing in the
    // helper.
    auto* device = const_cast<OdGsLayoutHelper*>(helper);
    for (OdInt32 i = 0; i < device->numViews(); ++i)
      ids.push_back(viewportIdOf(device->viewAt(i)));
    return ids;
  }

  OdDbObjectId m_layoutId;
};

TEST_F(PaperLayoutHelper, OverallViewThenViewportsInActivationOrder) {
  const OdDbObjectId second = addViewport(50.0);
  const OdDbObjectId third = addViewport(100.0);
  // The viewport added last is made active, so the expected order (overall, third, second) differs
  // from the order of creation and can come only from activation.
  layout(OdDb::kForWrite)->setActiveViewport(third);
  const OdGsLayoutHelperPtr helper = build();
  const OdGsPaperLayoutHelperPtr paper = OdGsPaperLayoutHelper::cast(helper.get());
  ASSERT_FALSE(paper.isNull());
  EXPECT_EQ(viewportsShown(helper), (std::vector<OdDbObjectId>{overallId(), third, second}));
  EXPECT_EQ(paper->overallView().get(), helper->viewAt(0));
  EXPECT_NE(flagsOf(helper->viewAt(0)) & OdGsClientViewInfo::kHelperView, 0u);
  EXPECT_NE(flagsOf(helper->viewAt(1)) & OdGsClientViewInfo::kDependentViewport, 0u);
  EXPECT_EQ(helper->activeView().get(), helper->viewAt(1));
  // Each viewport knows its view; the view shows the viewport's view.
  const OdDbViewportPtr viewport = OdDbViewport::cast(third.openObjectOrThrow().get());
  EXPECT_EQ(OdDbAbstractViewportData::cast(viewport.get())->gsView(viewport.get()),
            helper->viewAt(1));
  EXPECT_TRUE(helper->viewAt(1)->target().isEqualTo(
      OdAbstractViewPE::cast(viewport.get())->target(viewport.get())));
  // The new view belongs to the device but isn't one of the helper's views, so it is refused as
  // overall view.
  EXPECT_THROW(paper->setOverallView(m_device->createView().get()), OdError);
}

TEST_F(PaperLayoutHelper, MaxActiveViewportsLimitsTheViewsAndOffViewportsDoNotCount) {
  addViewport(50.0, /*on=*/false);
  const OdDbObjectId shown = addViewport(100.0);
  // The limit of 2 is used up by the overall view and the viewport at 100. The off viewport gets a
  // view but takes no place in the count, which is why three views exist below.
  m_database->setMAXACTVP(2);
  const OdGsLayoutHelperPtr helper = build();
  // The off viewport's view is made hidden and the next one still gets a view.
  ASSERT_EQ(helper->numViews(), 3);
  EXPECT_FALSE(helper->viewAt(1)->isVisible());
  EXPECT_EQ(viewportIdOf(helper->viewAt(2)), shown);
  EXPECT_TRUE(helper->viewAt(2)->isVisible());

  // This viewport is added after the helper was built, and the count is read without an update:
  // the helper answers to the change in the drawing itself.
  addViewport(150.0);
  EXPECT_EQ(helper->numViews(), 3) << "MAXACTVP 2 takes in no third viewport";
  // With room for 64 the views are the overall one, the off one and those at 100 and 150, four in
  // all.
  m_database->setMAXACTVP(64);
  EXPECT_EQ(helper->numViews(), 4) << "raising MAXACTVP takes it in";
}

TEST_F(PaperLayoutHelper, ALayoutWithoutViewportsGetsItsOverallViewport) {
  const OdDbObjectId layout2 = m_database->findLayoutNamed(u"Layout2");
  // The layout must start without any viewport, else the one found after the build wouldn't prove
  // that building made it.
  ASSERT_TRUE(OdDbLayout::cast(layout2.openObjectOrThrow().get())->getFirstViewportId().isNull());
  const OdGsLayoutHelperPtr helper =
      oddbBuildLayoutHelperForLayout(layout2, m_device.get(), m_context.get());
  ASSERT_FALSE(OdGsPaperLayoutHelper::cast(helper.get()).isNull());
  const OdDbObjectId made =
      OdDbLayout::cast(layout2.openObjectOrThrow().get())->getFirstViewportId();
  ASSERT_FALSE(made.isNull());
  const OdDbViewportPtr overall = OdDbViewport::cast(made.openObjectOrThrow().get());
  EXPECT_EQ(overall->number(), 1);
  // Zoomed to fit, the overall viewport takes the size of its view of the empty sheet's limits.
  EXPECT_GT(overall->height(), 6.4);
  // Equal heights mean that the overall viewport shows the sheet at one to one.
  EXPECT_NEAR(overall->viewHeight(), overall->height(), 1e-9);
  EXPECT_EQ(helper->numViews(), 1);
  EXPECT_EQ(viewportIdOf(helper->viewAt(0)), made);
  // The model layout gets the model helper.
  const OdDbObjectId model =
      OdDbBlockTableRecord::cast(m_database->getModelSpaceId().openObjectOrThrow())->getLayoutId();
  EXPECT_FALSE(OdGsModelLayoutHelper::cast(
                   oddbBuildLayoutHelperForLayout(model, m_device.get(), m_context.get()).get())
                   .isNull());
}

TEST_F(PaperLayoutHelper, ErasedViewportsTakeTheirViewAlongAndBringItBack) {
  addViewport(50.0);
  const OdDbObjectId erased = addViewport(100.0);
  const OdGsLayoutHelperPtr helper = build();
  ASSERT_EQ(helper->numViews(), 3);
  // The test doesn't rely on which of the two viewports comes first; it looks up the place of the
  // one to be erased.
  const OdInt32 index = viewportIdOf(helper->viewAt(1)) == erased ? 1 : 2;
  // The address is kept to show later that unerasing returns the same view object to the same
  // place, rather than a new view.
  OdGsView* view = helper->viewAt(index);
  m_database->startUndoRecord();
  OdDbViewport::cast(erased.openObjectOrThrow(OdDb::kForWrite).get())->erase(true);
  EXPECT_EQ(helper->numViews(), 2);
  OdDbObjectPtr back;
  // The last argument allows an erased object to be opened.
  ASSERT_EQ(erased.openObjectWithResult(back, OdDb::kForWrite, true), eOk);
  back->erase(false);
  back.release();
  ASSERT_EQ(helper->numViews(), 3);
  EXPECT_EQ(helper->viewAt(index), view);
}

TEST_F(PaperLayoutHelper, AChangedViewportMovesItsViewAndItsPlace) {
  const OdDbObjectId id = addViewport(50.0);
  const OdGsLayoutHelperPtr helper = build();
  helper->onSize(OdGsDeviceRect{0, 400, 400, 0});
  {
    const OdDbViewportPtr viewport =
        OdDbViewport::cast(id.openObjectOrThrow(OdDb::kForWrite).get());
    viewport->setViewHeight(25.0);
    viewport->setViewTarget(OdGePoint3d(3.0, 4.0, 0.0));
  }
  OdGsView* view = helper->viewAt(1);
  // The view has taken the new height and target as soon as the viewport was closed, before any
  // update; its place on the device is checked after one.
  EXPECT_DOUBLE_EQ(view->fieldHeight(), 25.0);
  EXPECT_TRUE(view->target().isEqualTo(OdGePoint3d(3.0, 4.0, 0.0)));
  // At the update the view covers the device rectangle of the viewport's corners.
  helper->update();
  const OdGeMatrix3d toDevice = helper->viewAt(0)->worldToDeviceMatrix();
  // Corners of the viewport on paper: centre (50, 30) with size 40 × 20 gives x from 30 to 70 and
  // y from 20 to 40. The overall view's matrix carries them to the device.
  OdGePoint3d low(30.0, 20.0, 0.0);
  OdGePoint3d high(70.0, 40.0, 0.0);
  low.transformBy(toDevice);
  high.transformBy(toDevice);
  OdGsDeviceRectDouble rect;
  view->getViewport(rect);
  EXPECT_NEAR(rect.x0, low.x, 1e-6);
  EXPECT_NEAR(rect.y0, low.y, 1e-6);
  EXPECT_NEAR(rect.x1, high.x, 1e-6);
  EXPECT_NEAR(rect.y1, high.y, 1e-6);
  // PSLTSCALE: a viewport 40 wide showing 50 scales its linetypes by 1.25.
  EXPECT_NEAR(view->linetypeScaleMultiplier(), 50.0 / 40.0, 1e-9);
}

TEST_F(PaperLayoutHelper, DrawingViewportsFirstMovesTheSheetToATopView) {
  addViewport(50.0);
  const OdGsLayoutHelperPtr helper = build();
  helper->onSize(OdGsDeviceRect{0, 400, 400, 0});
  // The starting state is set explicitly: with the flag off there are just the overall view and
  // one viewport view.
  layout(OdDb::kForWrite)->setPaperSpaceLast(false);
  helper->update();
  ASSERT_EQ(helper->numViews(), 2);
  layout(OdDb::kForWrite)->setPaperSpaceLast(true);
  helper->update();
  ASSERT_EQ(helper->numViews(), 3);
  // The top view comes after the viewport views, so the sheet is drawn over them.
  OdGsView* top = helper->viewAt(2);
  // Bits 1, 2 and 3 must all be set; comparing with zero would pass with just one of them. Bit 0
  // is not looked at.
  EXPECT_EQ(flagsOf(top) & 0xEu, 0xEu);
  const OdDbViewportPtr overall = OdDbViewport::cast(overallId().openObjectOrThrow().get());
  // While the top view exists, the overall viewport is linked to it and no longer to the view at
  // index 0. Switching the flag off must hand the link back, as checked at the end.
  EXPECT_EQ(OdDbAbstractViewportData::cast(overall.get())->gsView(overall.get()), top);
  helper->update();
  EXPECT_EQ(helper->numViews(), 3) << "made once";
  layout(OdDb::kForWrite)->setPaperSpaceLast(false);
  helper->update();
  EXPECT_EQ(helper->numViews(), 2);
  EXPECT_EQ(OdDbAbstractViewportData::cast(overall.get())->gsView(overall.get()),
            helper->viewAt(0));
}

TEST_F(PaperLayoutHelper, LineweightScaleFollowsThePlotScale) {
  addViewport(50.0);
  const OdGsLayoutHelperPtr helper = build();
  helper->onSize(OdGsDeviceRect{0, 400, 400, 0});
  OdGsView* overall = helper->viewAt(0);
  // 4 device pixels per paper unit.
  overall->setView(OdGePoint3d(50, 50, 1), OdGePoint3d(50, 50, 0), OdGeVector3d::kYAxis, 100, 100);
  // Lineweight display must be on, since with it off the scale is zero, as the last step shows.
  m_database->setLWDISPLAY(1);
  {
    const OdDbLayoutPtr open = layout(OdDb::kForWrite);
    OdDbPlotSettingsValidator* validator = m_host.defaultPlotSettingsValidator();
    ASSERT_NE(validator, nullptr);
    ASSERT_EQ(validator->setUseStandardScale(open.get(), false), eOk);
    // One paper unit stands for two drawing units. The factor of two shows up below as the
    // difference between the screen scale and the plot scale.
    ASSERT_EQ(validator->setCustomScale(open.get(), 1.0, 2.0), eOk);
    open->setScaleLineweights(true);
  }
  // A millimetre is 1/25.4 of an inch, so on an inch sheet the expected scale is smaller by that
  // factor.
  const bool millimetres = layout()->paperUnits() == OdDbPlotSettings::kMillimeters;
  helper->update();
  // The cast is to a reference, so a view of another class throws here instead of giving a null
  // pointer.
  const double screen = dynamic_cast<OdGsViewImpl&>(*overall).lineweightToDcScale();
  EXPECT_NEAR(screen, millimetres ? 0.08 : 0.08 / 25.4, 1e-9);
  // The viewport's view must get the sheet's scale, whatever its own zoom.
  EXPECT_NEAR(dynamic_cast<OdGsViewImpl&>(*helper->viewAt(1)).lineweightToDcScale(), screen, 1e-12);
  m_context->setPlotGeneration(true);
  helper->update();
  EXPECT_NEAR(dynamic_cast<OdGsViewImpl&>(*overall).lineweightToDcScale(), screen / 2.0, 1e-9);
  // Plot generation is switched off again so that the zero below is checked for display on screen.
  m_context->setPlotGeneration(false);
  m_database->setLWDISPLAY(0);
  helper->update();
  EXPECT_EQ(dynamic_cast<OdGsViewImpl&>(*overall).lineweightToDcScale(), 0.0);
}

TEST_F(PaperLayoutHelper, ThePointPicksTheViewportViewElseTheOverallView) {
  addViewport(50.0);
  const OdGsLayoutHelperPtr helper = build();
  helper->onSize(OdGsDeviceRect{0, 400, 400, 0});
  // The update places the viewport's view on the device; its rectangle is read only afterwards.
  helper->update();
  OdGsDeviceRectDouble rect;
  helper->viewAt(1)->getViewport(rect);
  EXPECT_TRUE(helper->setActiveViewportAtPoint(
      OdGePoint2d((rect.x0 + rect.x1) / 2.0, (rect.y0 + rect.y1) / 2.0)));
  EXPECT_EQ(helper->activeView().get(), helper->viewAt(1));
  // The point lies outside every viewport. The call still succeeds and falls back to the overall
  // view.
  EXPECT_TRUE(helper->setActiveViewportAtPoint(OdGePoint2d(-50.0, -50.0)));
  EXPECT_EQ(helper->activeView().get(), helper->viewAt(0));
}

// A view changed on screen goes back into its viewport, and views are put back from the drawing.
TEST_F(PaperLayoutHelper, ViewsAndViewportsCopyEachOtherBack) {
  const OdDbObjectId id = addViewport(50.0);
  const OdGsLayoutHelperPtr helper = build();
  OdGsView* view = helper->viewAt(1);
  // The view is moved by itself, without touching the drawing, so the viewport can get these
  // values only through the copy below.
  view->setView(OdGePoint3d(7, 8, 10), OdGePoint3d(7, 8, 0), OdGeVector3d::kYAxis, 40.0, 20.0);
  {
    const OdDbViewportPtr viewport =
        OdDbViewport::cast(id.openObjectOrThrow(OdDb::kForWrite).get());
    oddbSetViewportFromGsView(viewport.get(), view);
  }
  const OdDbViewportPtr viewport = OdDbViewport::cast(id.openObjectOrThrow().get());
  EXPECT_TRUE(OdAbstractViewPE::cast(viewport.get())
                  ->target(viewport.get())
                  .isEqualTo(OdGePoint3d(7, 8, 0)));
  // At least the 20 asked; more when the view widened its field to its own shape.
  EXPECT_GE(viewport->viewHeight(), 20.0 - 1e-9);
  // The view is spoilt on purpose: finding (7, 8, 0) again afterwards proves that the restore read
  // it from the viewport.
  view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d::kYAxis, 1.0, 1.0);
  oddbRestoreViewsFromDatabase(helper.get());
  EXPECT_TRUE(view->target().isEqualTo(OdGePoint3d(7, 8, 0)));
  // Only the helper's own views are linked.
  const OdGsPaperLayoutHelperPtr paper = OdGsPaperLayoutHelper::cast(helper.get());
  EXPECT_THROW(oddbLinkOverallViewport(paper.get(), m_device->createView().get()), OdError);
}

} // namespace
