// Dimensions in the viewer: a drawing opened as a document shows each dimension's stored block
// where the block's placement puts it.

#include "app/drawing/DwgDoc.h"
#include "app/drawing/tests/BitmapDrawingView.h"
#include "app/tests/AppTestSupport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"

#include <LumdexTestPaths.h>

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

TEST(DimensionView, TheMidpointOfEveryLineOfEveryDimensionBlockIsDrawn) {
  apptest::startedApp();
  apptest::ScriptedAnswers script;
  const std::string path = std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2000/TS1.dwg";
  CDwgDoc document;
  ASSERT_TRUE(document.LoadDrawing(CString(QString::fromStdString(path).toStdU16String())));
  OdDbDatabase* database = document.database();
  ASSERT_NE(database, nullptr);

  std::vector<OdGePoint3d> middles;
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
    const OdDbDimensionPtr dimension = OdDbDimension::cast(it->objectId().openObjectOrNull());
    if (dimension.isNull())
      continue;
    const OdGeMatrix3d placement = dimension->blockTransform();
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(dimension->dimBlockId().openObjectOrNull().get());
    ASSERT_FALSE(block.isNull());
    for (OdDbObjectIteratorPtr piece = block->newIterator(); !piece->done(); piece->step())
      if (const OdDbLinePtr line = OdDbLine::cast(piece->objectId().openObjectOrNull().get())) {
        const OdGePoint3d start = line->startPoint();
        middles.push_back((start + (line->endPoint() - start) / 2.0).transformBy(placement));
      }
  }
  ASSERT_GE(middles.size(), 6u);

  constexpr OdInt32 kWidth = 800;
  constexpr OdInt32 kHeight = 600;
  apptest::BitmapDrawingView picture(database, kWidth, kHeight);
  ASSERT_TRUE(OdAbstractViewPE::cast(picture.view())->zoomExtents(picture.view()));
  const ExRenderedImage image = picture.render();
  ASSERT_EQ(image.width, OdUInt32(kWidth));
  const OdGeMatrix3d worldToDevice = picture.view()->worldToDeviceMatrix();
  for (const OdGePoint3d& middle : middles) {
    const OdGePoint3d device = worldToDevice * middle;
    bool lit = false;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = int(std::lround(device.x)) + dx;
        const int y = int(std::lround(device.y)) + dy;
        lit = lit || (x >= 0 && y >= 0 && x < kWidth && y < kHeight &&
                      image.pixel(OdUInt32(x), OdUInt32(y)) != 0);
      }
    EXPECT_TRUE(lit) << middle.x << ", " << middle.y;
  }
}
