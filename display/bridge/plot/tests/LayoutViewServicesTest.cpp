// The database extension's layout-view operations through the bridge: helpers of the active and
// of a named layout, zoom to extents with and without the margin, and the plot view set-up aimed
// at a window of the model layout for every rotation.

#include "display/bridge/layout/OdGsLayoutHelper.h"
#include "display/bridge/plot/OdGsLayoutViewServices.h"
#include "display/bridge/plot/OdGsPlotPlacement.h"
#include "display/bridge/tests/OdTestBridgeEngine.h"

#include "database/core/OdDbBaseDatabasePE.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbPlotSettingsImpl.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/objects/OdError.h"

namespace {

class LayoutViewServices : public OdTestBridgeEngine {
protected:
  LayoutViewServices() { pe = OdDbBaseDatabasePE::cast(m_database.get()); }

  void addLine(const OdGePoint3d& start, const OdGePoint3d& end) {
    const OdSmartPtr<OdDbBlockTableRecord> modelSpace = OdDbBlockTableRecord::cast(
        m_database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get());
    OdSmartPtr<OdDbLine> line = OdDbLine::createObject();
    line->setStartPoint(start);
    line->setEndPoint(end);
    modelSpace->appendEntity(line.get());
  }
  OdDbObjectId modelLayoutId() const {
    return OdDbBlockTableRecord::cast(m_database->getModelSpaceId().openObjectOrThrow().get())
        ->getLayoutId();
  }
  OdDbPlotSettingsImpl& modelPlotSettings() {
    const OdDbObjectPtr layout = modelLayoutId().openObjectOrThrow(OdDb::kForWrite);
    return *OdDbPlotSettingsImpl::getImpl(layout.get());
  }
  // 297 × 210 mm with margins L 5, R 10, T 15, B 20, at the standard scale 1:1 (flag 0x10).
  static void setSheet(OdDbPlotSettingsImpl& settings, OdInt16 plotType, OdInt16 rotation,
                       OdUInt16 flags) {
    settings.m_paperWidth = 297;
    settings.m_paperHeight = 210;
    settings.m_leftMargin = 5;
    settings.m_rightMargin = 10;
    settings.m_topMargin = 15;
    settings.m_bottomMargin = 20;
    settings.m_paperUnits = 1;
    settings.m_plotType = plotType;
    settings.m_plotRotation = rotation;
    settings.m_plotFlags = OdUInt16(0x10 | flags);
    settings.m_stdScaleType = 16;
    settings.m_stdScaleFactor = 1.0;
  }
  OdGsModelLayoutHelperPtr activeHelper() {
    return OdGsModelLayoutHelper::castChecked(
        pe->setupActiveLayoutViews(m_device.get(), m_database.get()).get());
  }

  OdDbBaseDatabasePEPtr pe;
};

TEST_F(LayoutViewServices, HelpersOfTheActiveAndOfANamedLayout) {
  const OdGsModelLayoutHelperPtr active = activeHelper();
  EXPECT_EQ(active->numViews(), 1);
  EXPECT_EQ(active->layoutId(), modelLayoutId());

  const OdGsDevicePtr model =
      pe->setupLayoutViews(m_device.get(), m_database.get(), modelLayoutId());
  EXPECT_FALSE(OdGsModelLayoutHelper::cast(model.get()).isNull());
  const OdDbObjectId paperId = pe->findLayoutIdNamed(m_database.get(), u"Layout1");
  const OdGsDevicePtr paper = pe->setupLayoutViews(m_device.get(), m_database.get(), paperId);
  EXPECT_FALSE(OdGsPaperLayoutHelper::cast(paper.get()).isNull());

  // A layout id that does not open, and a device that is no layout helper.
  EXPECT_THROW(pe->setupLayoutViews(m_device.get(), m_database.get(), OdDbObjectId()), OdError);
  try {
    pe->zoomToExtents(OdGsDeviceRect{0, 0, 10, 10}, m_device.get(), m_database.get(), true);
    FAIL() << "a plain device was zoomed";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotThatKindOfClass);
  }
}

TEST_F(LayoutViewServices, ZoomToExtentsFitsTheDrawingWithTheMarginUnlessExact) {
  addLine(OdGePoint3d(10, 20, 0), OdGePoint3d(110, 70, 0));
  const OdGsModelLayoutHelperPtr helper = activeHelper();
  const OdGsViewPtr view = helper->activeView();
  view->setViewport(OdGePoint2d(0.25, 0.25), OdGePoint2d(0.5, 0.5));

  pe->zoomToExtents(OdGsDeviceRect{0, 200, 400, 0}, helper.get(), m_database.get(), true);
  EXPECT_EQ(dynamic_cast<OdGsBaseVectorizeDevice&>(*m_device).outputRect(),
            (OdGsDeviceRect{0, 200, 400, 0}));
  OdGePoint2d lowerLeft, upperRight;
  view->getViewport(lowerLeft, upperRight);
  EXPECT_TRUE(lowerLeft.isEqualTo(OdGePoint2d(0, 0)));
  EXPECT_TRUE(upperRight.isEqualTo(OdGePoint2d(1, 1)));
  EXPECT_TRUE(view->target().isEqualTo(OdGePoint3d(60, 45, 0)));
  const double exactWidth = view->fieldWidth();
  const double exactHeight = view->fieldHeight();
  EXPECT_NEAR(exactWidth, 100.0, 1e-6);
  EXPECT_GE(exactHeight, 50.0 - 1e-6);

  pe->zoomToExtents(OdGsDeviceRect{0, 200, 400, 0}, helper.get(), m_database.get(), false);
  EXPECT_TRUE(view->target().isEqualTo(OdGePoint3d(60, 45, 0)));
  EXPECT_NEAR(view->fieldWidth(), exactWidth * 1.02, 1e-6);
  EXPECT_NEAR(view->fieldHeight(), exactHeight * 1.02, 1e-6);
}

// A window (0, 0) to (100, 50) plotted at 1:1 on 297 × 210 mm with margins L 5, R 10, T 15, B 20:
// the view looks at the window's centre with its size; the printable rectangle lies inside the
// turned margins; rotations 2 and 3 hand the device its corners backwards.
TEST_F(LayoutViewServices, PlotViewAimsAtTheWindowForEveryRotation) {
  const OdGsModelLayoutHelperPtr helper = activeHelper();
  constexpr double k = kOdGsPointsPerMm;
  const struct {
    OdInt16 rotation;
    double left, bottom, right, top, width, height; // the margins and paper after turning
  } rows[] = {
      {0, 5, 20, 10, 15, 297, 210},
      {1, 15, 5, 20, 10, 210, 297},
      {2, 5, 20, 10, 15, 297, 210},
      {3, 15, 5, 20, 10, 210, 297},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.rotation);
    {
      OdDbPlotSettingsImpl& settings = modelPlotSettings();
      setSheet(settings, 4, row.rotation, 0); // not centred
      settings.m_windowLowerLeft = OdGePoint2d(0, 0);
      settings.m_windowUpperRight = OdGePoint2d(100, 50);
    }
    OdGsDeviceRect printable;
    pe->setupPlotView(printable, helper.get(), m_database.get());

    const OdGsViewPtr view = helper->activeView();
    EXPECT_TRUE(view->target().isEqualTo(OdGePoint3d(50, 25, 0)));
    // The view keeps the aspect of the integer device rectangle: within a point of the window.
    EXPECT_NEAR(view->fieldWidth(), 100.0, 0.5);
    EXPECT_NEAR(view->fieldHeight(), 50.0, 0.5);

    const OdInt32 printableMax[2] = {OdInt32(row.width * k - row.right * k),
                                     OdInt32(row.height * k - row.top * k)};
    const OdGsDeviceRect device = dynamic_cast<OdGsBaseVectorizeDevice&>(*m_device).outputRect();
    if (row.rotation < 2) {
      // From the lower-left margins: 100 × 50 mm of paper.
      EXPECT_EQ(printable, (OdGsDeviceRect{OdInt32(row.left * k), OdInt32(row.bottom * k),
                                           OdInt32(OdInt32(row.left * k) + 100 * k),
                                           OdInt32(OdInt32(row.bottom * k) + 50 * k)}));
      EXPECT_EQ(device,
                (OdGsDeviceRect{OdInt32(row.left * k), OdInt32(row.bottom * k),
                                OdInt32((row.left + 100) * k), OdInt32((row.bottom + 50) * k)}));
    } else {
      // Up to the upper-right margins, corners exchanged for the device.
      EXPECT_EQ(printable.x1, printableMax[0]);
      EXPECT_EQ(printable.y1, printableMax[1]);
      EXPECT_GT(device.x0, device.x1);
      EXPECT_GT(device.y0, device.y1);
      EXPECT_EQ(device.x0, OdInt32((row.width - row.right) * k));
      EXPECT_EQ(device.x1, OdInt32((row.width - row.right - 100) * k));
    }
  }
}

// A layout plot of a paper layout: the printable rectangle stays whole (no centring, origin or
// scale to fit), the overall view shows the printable paper.
TEST_F(LayoutViewServices, ALayoutPlotShowsThePrintablePaper) {
  const OdDbObjectId layoutId = pe->findLayoutIdNamed(m_database.get(), u"Layout1");
  pe->setCurrentLayout(m_database.get(), u"Layout1");
  ASSERT_EQ(m_database->getActiveLayoutId(), layoutId);
  const OdGsPaperLayoutHelperPtr helper = OdGsPaperLayoutHelper::castChecked(
      pe->setupActiveLayoutViews(m_device.get(), m_database.get()).get());
  {
    const OdDbObjectPtr layout = layoutId.openObjectOrThrow(OdDb::kForWrite);
    OdDbPlotSettingsImpl& settings = *OdDbPlotSettingsImpl::getImpl(layout.get());
    setSheet(settings, 5, 0, 0x4); // centred: ignored by a layout plot
    settings.m_plotOrigin = OdGePoint2d(30, 40);
  }
  OdGsDeviceRect printable;
  pe->setupPlotView(printable, helper.get(), m_database.get());
  constexpr double k = kOdGsPointsPerMm;
  EXPECT_EQ(printable, (OdGsDeviceRect{OdInt32(5 * k), OdInt32(20 * k), OdInt32(297 * k - 10 * k),
                                       OdInt32(210 * k - 15 * k)}));
  const OdGsViewPtr view = helper->overallView();
  // The middle of the printable paper, moved back by the plot origin.
  EXPECT_TRUE(view->target().isEqualTo(OdGePoint3d(282.0 / 2 - 30, 175.0 / 2 - 40, 0)));
  EXPECT_NEAR(view->fieldWidth(), 282.0, 0.5);
  EXPECT_NEAR(view->fieldHeight(), 175.0, 0.5);
}

} // namespace
