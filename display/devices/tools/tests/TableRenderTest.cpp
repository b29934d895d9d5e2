// The tables of corpus drawings drawn by lumdex-render's rendering: each shows its stored block
// where the table is placed, and the picture loses those lines when the tables are erased.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/text/OdDbMText.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct ScreenPoint {
  double x;
  double y;
};

class TableRender : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_engine = new ExRenderEngineScope(); }
  static void TearDownTestSuite() {
    delete s_engine;
    s_engine = nullptr;
  }

  static std::vector<OdDbObjectId> tablesOf(OdDbDatabase* database) {
    std::vector<OdDbObjectId> tables;
    const OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(
        database->getModelSpaceId().openObjectOrThrow(OdDb::kForRead).get());
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
      if (!OdDbTable::cast(it->objectId().openObjectOrNull().get()).isNull())
        tables.push_back(it->objectId());
    }
    return tables;
  }

  // The screen points of the midpoints of every line of every table's block.
  static std::vector<ScreenPoint> lineMidpoints(const ExDrawingRenderer& renderer) {
    OdGeMatrix3d toDevice;
    renderer.worldToDeviceMatrix(toDevice);
    return lineMidpoints(renderer.database(), toDevice);
  }
  // The same through another picture's matrix from world to device.
  static std::vector<ScreenPoint> lineMidpoints(OdDbDatabase* database,
                                                const OdGeMatrix3d& toDevice) {
    std::vector<ScreenPoint> points;
    for (const OdDbObjectId& id : tablesOf(database)) {
      const OdDbTablePtr table = OdDbTable::cast(id.openObjectOrThrow().get());
      const OdGeMatrix3d placement = table->blockTransform();
      const OdDbBlockTableRecordPtr block =
          OdDbBlockTableRecord::cast(table->blockTableRecord().openObjectOrThrow().get());
      for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
        const OdDbLinePtr line = OdDbLine::cast(it->objectId().openObjectOrNull().get());
        if (line.isNull())
          continue;
        OdGePoint3d middle = line->startPoint() + (line->endPoint() - line->startPoint()) / 2.0;
        middle.transformBy(toDevice * placement);
        points.push_back({middle.x, middle.y});
      }
    }
    return points;
  }

  // A pixel that is not the black background within one pixel of the point.
  static bool drawnNear(const ExRenderedImage& image, const ScreenPoint& point) {
    const int cx = int(std::lround(point.x));
    const int cy = int(std::lround(point.y));
    for (int y = cy - 1; y <= cy + 1; ++y) {
      for (int x = cx - 1; x <= cx + 1; ++x) {
        if (x >= 0 && y >= 0 && OdUInt32(x) < image.width && OdUInt32(y) < image.height &&
            image.pixel(OdUInt32(x), OdUInt32(y)) != 0)
          return true;
      }
    }
    return false;
  }

  // Every line of the tables' blocks is drawn, and with the tables erased some of those points
  // are background: the tables drew them.
  static void expectTablesDrawTheirLines(ExDrawingRenderer& renderer) {
    const ExRenderedImage image = renderer.render();
    const std::vector<ScreenPoint> points = lineMidpoints(renderer);
    ASSERT_FALSE(points.empty());
    for (const ScreenPoint& point : points)
      EXPECT_TRUE(drawnNear(image, point)) << point.x << ", " << point.y;
    for (const OdDbObjectId& id : tablesOf(renderer.database()))
      ASSERT_EQ(id.openObjectOrThrow(OdDb::kForWrite)->erase(), eOk);
    const ExRenderedImage without = renderer.render();
    std::size_t background = 0;
    for (const ScreenPoint& point : points)
      background += drawnNear(without, point) ? 0 : 1;
    EXPECT_GE(background, 1u);
  }

  static inline ExRenderEngineScope* s_engine = nullptr;
};

TEST_F(TableRender, StoredTableBlocksDrawTheirLines) {
  // One table of the entity-grid form (TS1), and one drawing read by the R2000 and by the 2010
  // reader (the content form).
  for (const char* file :
       {"libredwg/2000/TS1.dwg", "acadsharp/sample_AC1015.dwg", "acadsharp/sample_AC1024.dwg"}) {
    SCOPED_TRACE(file);
    const std::string path = std::string(LUMDEX_CORPUS_DIR) + "/" + file;
    ExDrawingRenderer renderer(OdString(OdAnsiString(path.c_str())), 800, 600);
    ASSERT_FALSE(tablesOf(renderer.database()).empty());
    expectTablesDrawTheirLines(renderer);
  }
}

// The tables of a DXF file go through a DWG 2000 copy as tables naming their blocks, and the copy
// draws them: every line of their blocks is drawn, and erased they leave some of it background.
TEST_F(TableRender, DxfTablesDrawFromTheirDwgCopy) {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "table-render";
  std::filesystem::create_directories(folder);
  const std::string source = std::string(LUMDEX_CORPUS_DIR) + "/acadsharp/sample_AC1018_ascii.dxf";
  const std::string copy = (folder / "sample_AC1018_ascii_2000.dwg").string();
  {
    ExDrawingRenderer dxf(OdString(OdAnsiString(source.c_str())), 800, 600);
    ASSERT_EQ(tablesOf(dxf.database()).size(), 2u);
    const OdSmartPtr<OdWrFileBuf> file = OdWrFileBuf::createObject();
    file->open(OdString(OdAnsiString(copy.c_str())), OdFile::kDenyNo, OdFile::kWrite,
               OdFile::kCreateAlways);
    dxf.database()->writeDrawing(file.get(), OdDb::kDwg, OdDb::kAC1015);
    file->close();
  }
  ExDrawingRenderer renderer(OdString(OdAnsiString(copy.c_str())), 800, 600);
  ASSERT_EQ(tablesOf(renderer.database()).size(), 2u);
  expectTablesDrawTheirLines(renderer);
}

// Through R12 the tables become references of their blocks and keep the look: the R12 file read
// back and saved as DWG 2000 draws the lines of the tables' blocks where the copy of the original
// draws them.
TEST_F(TableRender, TablesKeepTheirLookThroughR12) {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "table-render";
  std::filesystem::create_directories(folder);
  const auto save = [](OdDbDatabase* database, const std::string& path, OdDb::SaveType type,
                       OdDb::DwgVersion version) {
    const OdSmartPtr<OdWrFileBuf> file = OdWrFileBuf::createObject();
    file->open(OdString(OdAnsiString(path.c_str())), OdFile::kDenyNo, OdFile::kWrite,
               OdFile::kCreateAlways);
    database->writeDrawing(file.get(), type, version);
    file->close();
  };
  const std::string source = std::string(LUMDEX_CORPUS_DIR) + "/acadsharp/sample_AC1018_ascii.dxf";
  const std::string copy = (folder / "look_2000.dwg").string();
  const std::string r12 = (folder / "look_r12.dxf").string();
  const std::string back = (folder / "look_r12_2000.dwg").string();
  {
    ExDrawingRenderer dxf(OdString(OdAnsiString(source.c_str())), 800, 600);
    save(dxf.database(), copy, OdDb::kDwg, OdDb::kAC1015);
    save(dxf.database(), r12, OdDb::kDxf, OdDb::kAC1009);
  }
  {
    ExDrawingRenderer fromR12(OdString(OdAnsiString(r12.c_str())), 800, 600);
    EXPECT_TRUE(tablesOf(fromR12.database()).empty());
    save(fromR12.database(), back, OdDb::kDwg, OdDb::kAC1015);
  }
  ExDrawingRenderer original(OdString(OdAnsiString(copy.c_str())), 800, 600);
  ExDrawingRenderer converted(OdString(OdAnsiString(back.c_str())), 800, 600);
  const ExRenderedImage second = converted.render();
  // The R12 file's extents differ a little: its picture's own fit places the points.
  OdGeMatrix3d toSecond;
  converted.worldToDeviceMatrix(toSecond);
  const std::vector<ScreenPoint> points = lineMidpoints(original.database(), toSecond);
  ASSERT_FALSE(points.empty());
  for (const ScreenPoint& point : points)
    EXPECT_TRUE(drawnNear(second, point)) << point.x << ", " << point.y;
}

TEST_F(TableRender, TheTitleTextOfAStoredBlockLightsItsBox) {
  const std::string path = std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2000/TS1.dwg";
  ExDrawingRenderer renderer(OdString(OdAnsiString(path.c_str())), 800, 600);
  const std::vector<OdDbObjectId> tables = tablesOf(renderer.database());
  ASSERT_EQ(tables.size(), 1u);
  const ExRenderedImage image = renderer.render();
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);

  // The topmost text of the block is the title's.
  const OdDbTablePtr table = OdDbTable::cast(tables[0].openObjectOrThrow().get());
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(table->blockTableRecord().openObjectOrThrow().get());
  OdGeExtents3d title;
  int texts = 0;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    const OdDbMTextPtr mtext = OdDbMText::cast(it->objectId().openObjectOrNull().get());
    OdGeExtents3d box;
    if (mtext.isNull() || mtext->getGeomExtents(box) != eOk)
      continue;
    ++texts;
    if (!title.isValidExtents() || box.maxPoint().y > title.maxPoint().y)
      title = box;
  }
  EXPECT_EQ(texts, 2);
  ASSERT_TRUE(title.isValidExtents());
  title.transformBy(toDevice * table->blockTransform());
  const int x0 = int(std::ceil(title.minPoint().x));
  const int x1 = int(std::floor(title.maxPoint().x));
  const int y0 = int(std::ceil(title.minPoint().y));
  const int y1 = int(std::floor(title.maxPoint().y));
  ASSERT_LT(x0, x1);
  int lit = 0;
  for (int y = std::max(y0, 0); y <= std::min(y1, int(image.height) - 1); ++y)
    for (int x = std::max(x0, 0); x <= std::min(x1, int(image.width) - 1); ++x)
      lit += image.pixel(OdUInt32(x), OdUInt32(y)) != 0 ? 1 : 0;
  EXPECT_GT(lit, 10);
}

} // namespace
