// Tables in the viewer: a table made in a document's model space, given texts and a filled cell
// and closed, draws the block it built: every grid line where its rows and columns put it, the
// fill in its cell's colour, and its texts.

#include "app/drawing/DwgDoc.h"
#include "app/drawing/tests/BitmapDrawingView.h"
#include "app/tests/AppTestSupport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/text/OdDbMText.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <LumdexTestPaths.h>

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A pixel that is not the black background within one pixel of the point.
bool drawnNear(const ExRenderedImage& image, const OdGePoint3d& point) {
  const int cx = int(std::lround(point.x));
  const int cy = int(std::lround(point.y));
  for (int y = cy - 1; y <= cy + 1; ++y)
    for (int x = cx - 1; x <= cx + 1; ++x)
      if (x >= 0 && y >= 0 && x < int(image.width) && y < int(image.height) &&
          image.pixel(OdUInt32(x), OdUInt32(y)) != 0)
        return true;
  return false;
}

TEST(TableView, ANewTableDrawsTheBlockItBuilds) {
  apptest::startedApp();
  apptest::ScriptedAnswers script;
  const std::string path = std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2000/TS1.dwg";
  CDwgDoc document;
  ASSERT_TRUE(document.LoadDrawing(CString(QString::fromStdString(path).toStdU16String())));
  OdDbDatabase* database = document.database();
  ASSERT_NE(database, nullptr);

  // A 3 x 2 table far from the drawing's own entities: rows of 1, columns of 3.
  const OdGePoint3d position(1000, 1000, 0);
  OdDbObjectId tableId;
  {
    const OdDbTablePtr table = OdDbTable::createObject();
    table->setDatabaseDefaults(database);
    table->setSize(3, 2);
    table->setPosition(position);
    const OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(
        database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get());
    tableId = space->appendEntity(table.get());
  }
  {
    const OdDbTablePtr table = OdDbTable::cast(tableId.openObjectOrThrow(OdDb::kForWrite).get());
    for (OdInt32 row = 0; row < 3; ++row)
      table->setRowHeight(row, 1.0);
    table->setColumnWidth(3.0);
    table->setTextString(0, 0, u"Title");
    table->setTextString(1, 0, u"Name");
    table->setTextString(1, 1, u"Value");
    table->setTextString(2, 0, u"W");
    OdCmColor red;
    red.setColorIndex(1);
    table->setBackgroundColor(2, 1, red);
  }
  const OdDbTablePtr table = OdDbTable::cast(tableId.openObjectOrThrow().get());
  ASSERT_FALSE(table->blockTableRecord().isNull());
  const double width = table->width();
  const double height = table->height();
  EXPECT_GE(width, 6.0);
  EXPECT_GE(height, 3.0);

  // The camera on the table: rows run down from its position.
  apptest::BitmapDrawingView picture(database, 400, 300);
  const double unitsPerPixel = std::max(width / 360.0, height / 260.0);
  picture.lookAt(position.x + width / 2, position.y - height / 2, unitsPerPixel);
  const ExRenderedImage image = picture.render();
  const OdGeMatrix3d toDevice = picture.view()->worldToDeviceMatrix();
  const OdGeMatrix3d toWorld = table->blockTransform();

  int lines = 0;
  int texts = 0;
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(table->blockTableRecord().openObjectOrThrow().get());
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    const OdDbObjectPtr entity = it->entity();
    if (const OdDbLinePtr line = OdDbLine::cast(entity.get()); !line.isNull()) {
      ++lines;
      OdGePoint3d mid = line->startPoint() + (line->endPoint() - line->startPoint()) / 2;
      mid.transformBy(toWorld).transformBy(toDevice);
      EXPECT_TRUE(drawnNear(image, mid)) << mid.x << ", " << mid.y;
    } else if (!OdDbMText::cast(entity.get()).isNull()) {
      ++texts;
    }
  }
  // The merged title row has no inner line: 4 + 5 + 5 + 2.
  EXPECT_EQ(lines, 16);
  EXPECT_EQ(texts, 4);

  // The filled cell (2, 1) shows red in its middle.
  OdGePoint3d middle(position.x + width * 0.75, position.y - height * 5.0 / 6.0, 0.0);
  middle.transformBy(toDevice);
  EXPECT_EQ(image.pixel(OdUInt32(std::lround(middle.x)), OdUInt32(std::lround(middle.y))),
            0xFF0000u);
  // The text of the title row lights pixels inside the title row, away from its lines.
  int lit = 0;
  OdGePoint3d titleLow(position.x + 0.1, position.y - table->rowHeight(0) + 0.1, 0.0);
  OdGePoint3d titleHigh(position.x + width - 0.1, position.y - 0.1, 0.0);
  titleLow.transformBy(toDevice);
  titleHigh.transformBy(toDevice);
  for (int y = int(titleHigh.y); y <= int(titleLow.y); ++y)
    for (int x = int(titleLow.x); x <= int(titleHigh.x); ++x)
      lit += image.pixel(OdUInt32(x), OdUInt32(y)) != 0 ? 1 : 0;
  EXPECT_GT(lit, 10);
}

} // namespace
