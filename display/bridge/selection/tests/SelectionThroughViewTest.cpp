// Selection through the view a layout helper made for model space, with the model cache off and
// on, on a device that redraws whole views or invalid regions: a pick finds what lies under it,
// and erasing an entity takes it off the next frame.

#include "display/bridge/layout/OdGsLayoutHelper.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/bridge/selection/OdDbSelectionSet.h"
#include "display/bridge/tests/OdTestBridgeEngine.h"

#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/testsupport/OdTestRasterizer.h"

namespace {

constexpr int kSize = 100;
constexpr OdUInt32 kRed = 0x0000FF;

// The model cache on or off, on a device that redraws whole views or invalid regions.
struct Setup {
  bool model;
  bool partialUpdate;
};

class SelectionThroughView : public OdTestBridgeEngine, public testing::WithParamInterface<Setup> {
protected:
  // A red line across the middle of a 100 x 100 unit window on model space, shown on a device
  // of 100 x 100 pixels.
  void SetUp() override {
    m_context->enableGsModel(GetParam().model);
    m_device->m_partialUpdate = GetParam().partialUpdate;
    {
      const OdSmartPtr<OdDbBlockTableRecord> modelSpace = OdDbBlockTableRecord::cast(
          m_database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get());
      const OdSmartPtr<OdDbLine> line = OdDbLine::createObject();
      line->setDatabaseDefaults(m_database.get());
      line->setStartPoint(OdGePoint3d(10.0, 50.0, 0.0));
      line->setEndPoint(OdGePoint3d(90.0, 50.0, 0.0));
      line->setColorIndex(1);
      m_line = modelSpace->appendEntity(line.get());
    }
    m_helper = oddbBuildLayoutHelper(m_device.get(), m_context.get());
    ASSERT_EQ(m_helper->gsModel() != nullptr, GetParam().model);
    {
      const OdSmartPtr<OdDbViewportTableRecord> record =
          OdDbViewportTableRecord::cast(activeRecordId().openObjectOrThrow(OdDb::kForWrite).get());
      record->setCenterPoint(OdGePoint2d(50.0, 50.0));
      record->setHeight(100.0);
      record->setWidth(100.0);
    }
    m_helper->onSize(OdGsDeviceRect{0, kSize, kSize, 0});
    m_helper->update();
  }
  void TearDown() override { m_helper.release(); }

  OdDbObjectId activeRecordId() const {
    return OdDbViewportTable::cast(m_database->getViewportTableId().openObjectOrThrow().get())
        ->getActiveViewportId();
  }
  // The red pixels of the last frame in rows [top, bottom).
  int redPixels(int top = 0, int bottom = kSize) const {
    OdTestRasterizer grid(kSize, kSize);
    m_device->paint(grid);
    int count = 0;
    for (const auto& [x, y] : grid.litPixels())
      count += y >= top && y < bottom && grid.pixel(x, y) == kRed ? 1 : 0;
    return count;
  }
  OdDbObjectIdArray pick(const OdGePoint3d& point) const {
    return OdDbSelectionSet::select(activeRecordId(), 1, &point, OdDbVisualSelection::kPoint)
        ->objectIdArray();
  }

  OdDbObjectId m_line;
  OdGsLayoutHelperPtr m_helper;
};

TEST_P(SelectionThroughView, APickOnTheLineFindsItAndAPickBesideItNothing) {
  ASSERT_GT(redPixels(), 50);
  const OdDbObjectIdArray onLine = pick(OdGePoint3d(50.0, 50.0, 0.0));
  ASSERT_EQ(onLine.length(), 1u);
  EXPECT_EQ(onLine[0], m_line);
  EXPECT_TRUE(pick(OdGePoint3d(50.0, 80.0, 0.0)).isEmpty());
  // The walk leaves the view as it was: a full frame draws the line again.
  m_helper->invalidate();
  m_helper->update();
  EXPECT_GT(redPixels(), 50);
}

TEST_P(SelectionThroughView, AWidePolylineAddedWhileShownIsPickedAndErased) {
  OdDbObjectId stroke;
  {
    const OdSmartPtr<OdDbBlockTableRecord> modelSpace = OdDbBlockTableRecord::cast(
        m_database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get());
    const OdSmartPtr<OdDbPolyline> polyline = OdDbPolyline::createObject();
    polyline->setDatabaseDefaults(m_database.get());
    for (OdUInt32 i = 0; i < 4; ++i) {
      polyline->addVertexAt(i, OdGePoint2d(20.0 + 20.0 * i, 20.0), 0.0);
      polyline->setWidthsAt(i, 1.0, 1.0);
    }
    polyline->setColorIndex(1);
    stroke = modelSpace->appendEntity(polyline.get());
  }
  // The viewer redraws everything after adding a mark-up.
  m_helper->invalidate();
  m_helper->update();
  ASSERT_GT(redPixels(70, 90), 50);
  const OdDbObjectIdArray picked = pick(OdGePoint3d(50.0, 20.0, 0.0));
  ASSERT_EQ(picked.length(), 1u);
  EXPECT_EQ(picked[0], stroke);
  // Erasing it asks for its region again: the next frame redraws the region without it.
  stroke.openObjectOrThrow(OdDb::kForWrite)->erase(true);
  EXPECT_FALSE(m_device->isValid());
  m_helper->update();
  EXPECT_EQ(redPixels(70, 90), 0);
  EXPECT_GT(redPixels(40, 60), 50);
}

TEST_P(SelectionThroughView, AnErasedEntityLeavesTheNextFrame) {
  const OdDbObjectIdArray picked = pick(OdGePoint3d(30.0, 50.0, 0.0));
  ASSERT_EQ(picked.length(), 1u);
  picked[0].openObjectOrThrow(OdDb::kForWrite)->erase(true);
  // The erase asks for a repaint, and neither that frame nor a full one shows the line.
  EXPECT_FALSE(m_device->isValid());
  m_helper->update();
  EXPECT_EQ(redPixels(), 0);
  m_helper->invalidate();
  m_helper->update();
  EXPECT_EQ(redPixels(), 0);
  EXPECT_TRUE(pick(OdGePoint3d(30.0, 50.0, 0.0)).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(ModelCache, SelectionThroughView,
                         testing::Values(Setup{false, false}, Setup{true, false},
                                         Setup{false, true}, Setup{true, true}),
                         [](const testing::TestParamInfo<Setup>& info) {
                           return std::string(info.param.model ? "Model" : "NoModel") +
                                  (info.param.partialUpdate ? "Partial" : "Whole");
                         });

} // namespace
