// Tables in the viewer: a corpus table opened as a document draws its stored block and, once a
// cell changes, the block it rebuilds with the same entity ids; a table made in a document's
// model space, given texts and a filled cell and closed, draws the block it built: every grid
// line where its rows and columns put it, the fill in its cell's colour, and its texts.

#include "app/drawing/DwgDoc.h"
#include "app/drawing/tests/BitmapDrawingView.h"
#include "app/shell/LumdexApp.h"
#include "app/tests/AppTestSupport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/OdTableEntityRecords.h"
#include "database/entities/testsupport/OdTestTableGrid.h"
#include "database/entities/text/OdDbMText.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <LumdexTestPaths.h>

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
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

// The table's block: its entity ids in order and the screen points of its lines' midpoints.
struct BlockPicture {
  std::vector<OdDbObjectId> ids;
  std::vector<OdGePoint3d> midpoints;
};

BlockPicture blockPicture(const OdDbTable* table, const OdGeMatrix3d& toDevice) {
  BlockPicture picture;
  const OdGeMatrix3d toWorld = table->blockTransform();
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(table->blockTableRecord().openObjectOrThrow().get());
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    picture.ids.push_back(it->objectId());
    const OdDbObjectPtr entity = it->entity();
    if (const OdDbLinePtr line = OdDbLine::cast(entity.get()); !line.isNull()) {
      OdGePoint3d mid = line->startPoint() + (line->endPoint() - line->startPoint()) / 2;
      picture.midpoints.push_back(mid.transformBy(toWorld).transformBy(toDevice));
    }
  }
  return picture;
}

// Lit pixels inside the device box of two world corners, one pixel in from its edges.
int litInside(const ExRenderedImage& image, OdGePoint3d a, OdGePoint3d b,
              const OdGeMatrix3d& toDevice) {
  a.transformBy(toDevice);
  b.transformBy(toDevice);
  const int x0 = int(std::ceil(std::min(a.x, b.x))) + 1;
  const int x1 = int(std::floor(std::max(a.x, b.x))) - 1;
  const int y0 = int(std::ceil(std::min(a.y, b.y))) + 1;
  const int y1 = int(std::floor(std::max(a.y, b.y))) - 1;
  int lit = 0;
  for (int y = std::max(y0, 0); y <= std::min(y1, int(image.height) - 1); ++y)
    for (int x = std::max(x0, 0); x <= std::min(x1, int(image.width) - 1); ++x)
      lit += image.pixel(OdUInt32(x), OdUInt32(y)) != 0 ? 1 : 0;
  return lit;
}

TEST(TableView, ACorpusTableDrawsItsBlockAndRedrawsAChangedCell) {
  CLumdexApp& app = apptest::startedApp();
  apptest::ScriptedAnswers script;
  const std::string path = std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2000/TS1.dwg";
  CDwgDoc* document = dynamic_cast<CDwgDoc*>(
      app.OpenFileByType(CString(QString::fromStdString(path).toStdU16String())));
  ASSERT_NE(document, nullptr);
  struct Closer {
    CDwgDoc* document;
    ~Closer() { document->OnCloseDocument(); }
  } closer{document};
  OdDbDatabase* database = document->database();
  ASSERT_NE(database, nullptr);

  OdDbObjectId tableId;
  {
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
      if (!OdDbTable::cast(it->entity().get()).isNull())
        tableId = it->objectId();
  }
  ASSERT_FALSE(tableId.isNull());

  // The camera on the table's extents.
  apptest::BitmapDrawingView picture(database, 400, 300);
  OdGeExtents3d extents;
  {
    const OdDbTablePtr table = OdDbTable::cast(tableId.openObjectOrThrow().get());
    ASSERT_EQ(table->getGeomExtents(extents), eOk);
  }
  const OdGeVector3d size = extents.maxPoint() - extents.minPoint();
  const OdGePoint3d centre = extents.minPoint() + size / 2;
  picture.lookAt(centre.x, centre.y, std::max(size.x / 360.0, size.y / 260.0));
  const OdGeMatrix3d toDevice = picture.view()->worldToDeviceMatrix();

  // Every line of the stored block is drawn.
  const ExRenderedImage before = picture.render();
  BlockPicture stored;
  {
    const OdDbTablePtr table = OdDbTable::cast(tableId.openObjectOrThrow().get());
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(table->blockTableRecord().openObjectOrThrow().get());
    EXPECT_EQ(std::string(block->getName().ansiChars()), "*T8");
    stored = blockPicture(table.get(), toDevice);
  }
  EXPECT_EQ(stored.midpoints.size(), 11u);
  for (const OdGePoint3d& mid : stored.midpoints)
    EXPECT_TRUE(drawnNear(before, mid)) << mid.x << ", " << mid.y;

  // The text of an empty data cell: the table rebuilds its block when it closes.
  {
    const OdDbTablePtr table = OdDbTable::cast(tableId.openObjectOrThrow(OdDb::kForWrite).get());
    // The cells are changed through the content, which an older file's table gets from its
    // entity grid when it loads.
    ASSERT_EQ(table->numRows(), 3);
    EXPECT_TRUE(table->textString(2, 0).isEmpty());
    table->setTextString(2, 0, u"WWWWWWWW");
  }
  const ExRenderedImage after = picture.render();
  const OdDbTablePtr table = OdDbTable::cast(tableId.openObjectOrThrow().get());
  const BlockPicture rebuilt = blockPicture(table.get(), toDevice);
  // Every entity of the stored block lives on in the rebuilt one, under its id.
  const std::set<OdDbObjectId> now(rebuilt.ids.begin(), rebuilt.ids.end());
  for (const OdDbObjectId& id : stored.ids) {
    EXPECT_TRUE(now.count(id)) << OdUInt64(id.getHandle());
    EXPECT_FALSE(id.isErased());
  }
  EXPECT_EQ(std::vector<OdDbObjectId>(rebuilt.ids.begin(), rebuilt.ids.begin() + stored.ids.size()),
            stored.ids);

  // The new text lights pixels inside its box, where the empty cell had none.
  OdDbMTextPtr written;
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(table->blockTableRecord().openObjectOrThrow().get());
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    if (const OdDbMTextPtr mtext = OdDbMText::cast(it->entity().get());
        !mtext.isNull() && mtext->contents() == OdString(u"WWWWWWWW"))
      written = mtext;
  ASSERT_FALSE(written.isNull());
  OdGeExtents3d box;
  ASSERT_EQ(written->getGeomExtents(box), eOk);
  box.transformBy(table->blockTransform());
  EXPECT_EQ(litInside(before, box.minPoint(), box.maxPoint(), toDevice), 0);
  EXPECT_GT(litInside(after, box.minPoint(), box.maxPoint(), toDevice), 10);
  for (const OdGePoint3d& mid : rebuilt.midpoints)
    EXPECT_TRUE(drawnNear(after, mid)) << mid.x << ", " << mid.y;
}

TEST(TableView, AMovedAndTurnedCorpusTableDrawsWhereTheMatrixPutsIt) {
  CLumdexApp& app = apptest::startedApp();
  apptest::ScriptedAnswers script;
  const std::string path = std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2000/TS1.dwg";
  CDwgDoc* document = dynamic_cast<CDwgDoc*>(
      app.OpenFileByType(CString(QString::fromStdString(path).toStdU16String())));
  ASSERT_NE(document, nullptr);
  struct Closer {
    CDwgDoc* document;
    ~Closer() { document->OnCloseDocument(); }
  } closer{document};
  OdDbDatabase* database = document->database();
  OdDbObjectId tableId;
  {
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
      if (!OdDbTable::cast(it->entity().get()).isNull())
        tableId = it->objectId();
  }
  ASSERT_FALSE(tableId.isNull());

  // The world midpoints of the stored block's lines, and where the matrix takes them.
  const BlockPicture before = blockPicture(OdDbTable::cast(tableId.openObjectOrThrow().get()).get(),
                                           OdGeMatrix3d::kIdentity);
  ASSERT_EQ(before.midpoints.size(), 11u);
  OdGePoint3d position;
  {
    const OdDbTablePtr table = OdDbTable::cast(tableId.openObjectOrThrow().get());
    // The block is rebuilt from the content once the table changes.
    position = table->position();
  }
  const OdGeMatrix3d move = OdGeMatrix3d::translation(OdGeVector3d(0, -5, 0)) *
                            OdGeMatrix3d::rotation(M_PI / 2, OdGeVector3d::kZAxis, position);

  // The camera on both places of the table.
  OdGeExtents3d both;
  for (const OdGePoint3d& mid : before.midpoints) {
    both.addPoint(mid);
    both.addPoint(OdGePoint3d(mid).transformBy(move));
  }
  const OdGeVector3d size = both.maxPoint() - both.minPoint();
  const OdGePoint3d centre = both.minPoint() + size / 2;
  apptest::BitmapDrawingView picture(database, 400, 300);
  picture.lookAt(centre.x, centre.y, std::max(size.x / 360.0, size.y / 260.0));
  const OdGeMatrix3d toDevice = picture.view()->worldToDeviceMatrix();

  {
    const OdDbTablePtr table = OdDbTable::cast(tableId.openObjectOrThrow(OdDb::kForWrite).get());
    ASSERT_EQ(table->transformBy(move), eOk);
  }
  const ExRenderedImage image = picture.render();
  std::vector<OdGePoint3d> moved;
  for (const OdGePoint3d& mid : before.midpoints) {
    moved.push_back(OdGePoint3d(mid).transformBy(move).transformBy(toDevice));
    EXPECT_TRUE(drawnNear(image, moved.back())) << moved.back().x << ", " << moved.back().y;
  }
  // The old places are background, but for those the turned table crosses again.
  const BlockPicture after =
      blockPicture(OdDbTable::cast(tableId.openObjectOrThrow().get()).get(), toDevice);
  int background = 0;
  for (const OdGePoint3d& mid : before.midpoints) {
    const OdGePoint3d old = OdGePoint3d(mid).transformBy(toDevice);
    background += drawnNear(image, old) ? 0 : 1;
  }
  EXPECT_GE(background, 8);
  for (const OdGePoint3d& mid : after.midpoints)
    EXPECT_TRUE(drawnNear(image, mid)) << mid.x << ", " << mid.y;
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

TEST(TableView, ABrokenTableDrawsEachPartWithItsLabels) {
  apptest::startedApp();
  apptest::ScriptedAnswers script;
  const std::string path = std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2000/TS1.dwg";
  CDwgDoc document;
  ASSERT_TRUE(document.LoadDrawing(CString(QString::fromStdString(path).toStdU16String())));
  OdDbDatabase* database = document.database();
  ASSERT_NE(database, nullptr);

  // Twelve rows of 1.5 (a title, a header and ten data rows) and two columns of 4, far from the
  // drawing's entities, broken to the right into parts of at most five rows (limit 7) with the
  // title and header repeated.
  const OdGePoint3d position(1000, 1000, 0);
  constexpr double kRow = 1.5;
  constexpr double kWidth = 8.0;
  OdDbObjectId tableId;
  {
    const OdDbTablePtr table = OdDbTable::createObject();
    table->setDatabaseDefaults(database);
    table->setSize(12, 2);
    table->setPosition(position);
    const OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(
        database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get());
    tableId = space->appendEntity(table.get());
  }
  {
    const OdDbTablePtr table = OdDbTable::cast(tableId.openObjectOrThrow(OdDb::kForWrite).get());
    table->setRowHeight(kRow);
    table->setColumnWidth(kWidth / 2);
    table->setTextHeight(0.8, kOdTableRowTitle);
    table->setTextString(0, 0, u"TITLE");
    table->setTextString(1, 0, u"Name");
    for (OdInt32 row = 2; row < 12; ++row)
      table->setTextString(row, 1, u"1");
    OdTableBreakData& breaks = odTestTableBreakData(table.get());
    breaks.breakOptions = kOdTableBreakEnabled | kOdTableBreakRepeatTopLabels;
    breaks.breakFlowDirection = kOdTableBreakFlowRight;
    breaks.breakHeights.append(OdTableBreakHeight{OdGePoint3d(), 7.0, 0});
  }
  const OdDbTablePtr table = OdDbTable::cast(tableId.openObjectOrThrow().get());
  ASSERT_NEAR(table->width(), kWidth, 1e-9);
  ASSERT_NEAR(table->rowHeight(0), kRow, 1e-9);
  // Labels 3 high: {2-4} (the one row over the limit), {5-6}, {7-8}, {9-10}, {11}.
  const OdTableBreakData& breaks = odTestTableBreakData(table.get());
  ASSERT_EQ(breaks.breakRowRanges.length(), 5u);

  // The camera on the five parts side by side.
  const double step = breaks.breakSpacing + kWidth;
  const double across = 4 * step + kWidth;
  const double down = 6 * kRow;
  apptest::BitmapDrawingView picture(database, 400, 300);
  picture.lookAt(position.x + across / 2, position.y - down / 2,
                 std::max(across / 380.0, down / 280.0));
  const ExRenderedImage image = picture.render();
  const OdGeMatrix3d toDevice = picture.view()->worldToDeviceMatrix();

  for (int part = 0; part < 5; ++part) {
    SCOPED_TRACE(part);
    const double x = position.x + part * step;
    // The middle of the part's top line over its first column.
    OdGePoint3d top(x + kWidth / 4, position.y, 0.0);
    EXPECT_TRUE(drawnNear(image, top.transformBy(toDevice)));
    // Its title text inside the title row, clear of the grid lines.
    EXPECT_GT(litInside(image, OdGePoint3d(x + 0.2, position.y - kRow + 0.2, 0.0),
                        OdGePoint3d(x + kWidth - 0.2, position.y - 0.2, 0.0), toDevice),
              10);
  }
  // Between the parts nothing is drawn.
  EXPECT_EQ(litInside(image, OdGePoint3d(position.x + kWidth + 0.1, position.y - 0.1, 0.0),
                      OdGePoint3d(position.x + step - 0.1, position.y - 4 * kRow, 0.0), toDevice),
            0);
}

} // namespace
