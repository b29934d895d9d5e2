// The table contents, cell style maps and tables of corpus drawings: read as their classes and
// written back at the drawing's release.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/tables/OdDbCellStyleMap.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/OdDbTableContent.h"
#include "database/entities/testsupport/OdTestTableGrid.h"
#include "database/entities/text/OdDbMText.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace dwg_test;

// Every value an object files (ids by handle), for comparing two objects.
std::string recordOf(const OdDbObject* object, OdDb::DwgVersion version) {
  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, version, object->database());
  // The bit stream's form, in which block references pack their scale.
  filer->setBitStream(true);
  object->writeDwgFields(filer);
  std::ostringstream text;
  for (const OdTestFilerValue& value : filer->values()) {
    text << int(value.kind) << ":" << value.integer << "," << value.reals[0] << ","
         << value.reals[1] << "," << value.reals[2] << "," << value.text.ansiChars() << ","
         << OdUInt64(value.id.getHandle()) << ";";
  }
  return text.str();
}

struct TableObjects {
  // By handle: the record of each table content and cell style map read as its class.
  std::map<OdUInt64, std::string> records;
  std::vector<std::string> grids;
  std::vector<std::string> firstStyles;
  int proxyContents = 0;
  int tables = 0;
  int proxyTables = 0;
};

TableObjects tableObjects(OdDbDatabase* database) {
  TableObjects found;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
    if (object.isNull())
      continue;
    const OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object);
    OdRxClass* original = impl->proxyOriginalClass();
    const OdString name = (original ? original : object->getRxClass())->name();
    const OdUInt64 handle = OdUInt64(object->objectId().getHandle());
    if (name == u"AcDbTable") {
      ++found.tables;
      found.proxyTables += impl->isProxy() ? 1 : 0;
    } else if (const OdDbTableContentPtr content = OdDbTableContent::cast(object.get());
               !content.isNull()) {
      found.grids.push_back(std::to_string(content->numRows()) + "x" +
                            std::to_string(content->numColumns()));
      found.records[handle] = recordOf(content, database->originalFileVersion());
    } else if (const OdDbCellStyleMapPtr styleMap = OdDbCellStyleMap::cast(object.get());
               !styleMap.isNull()) {
      const OdArray<OdCellStyle>& styles = styleMap->cellStyles();
      found.firstStyles.push_back(styles.isEmpty() ? std::string()
                                                   : styles[0].cellStyleName.ansiChars());
      found.records[handle] = recordOf(styleMap, database->originalFileVersion());
    } else if (name == u"AcDbTableContent") {
      ++found.proxyContents;
    }
  }
  return found;
}

TEST(DwgTableData, CorpusContentsAndStyleMapsReadWholeAndWriteBack) {
  CorpusScope scope;
  OdDbDatabasePtr database;
  ASSERT_EQ(errorCodeOf([&] {
              database = scope.host().readDrawingStream(corpusStream("libredwg/example_2000.dwg"));
            }),
            eOk);
  const TableObjects read = tableObjects(database);
  EXPECT_EQ(read.grids, (std::vector<std::string>{"20x9"}));
  EXPECT_EQ(read.proxyContents, 0);
  for (const std::string& first : read.firstStyles)
    EXPECT_EQ(first, "_TITLE");
  EXPECT_GE(read.tables, 1);
  EXPECT_EQ(read.proxyTables, 0);
  EXPECT_TRUE(scope.host().m_warnings.empty());

  const OdStreamBufPtr stream = memoryStream({});
  database->writeDrawing(stream, OdDb::kDwg, database->originalFileVersion());
  stream->rewind();
  OdDbDatabasePtr back;
  ASSERT_EQ(errorCodeOf([&] { back = scope.host().readDrawingStream(stream); }), eOk);
  const TableObjects written = tableObjects(back);
  EXPECT_EQ(written.records, read.records);
  EXPECT_EQ(written.tables, read.tables);
  EXPECT_EQ(written.proxyTables, 0);
}

} // namespace

namespace {

struct TableFile {
  const char* file;
  // The sizes of the drawing's tables, rows by columns: of the entity grid in a file of AC1021 or
  // older, of the content in a later one.
  std::vector<std::string> sizes;
};

std::string sizeOf(const OdDbTable* table, bool grid) {
  if (grid) {
    const OdTestTableGrid cells = odTestTableGrid(table);
    return std::to_string(cells.rows) + "x" + std::to_string(cells.columns);
  }
  return std::to_string(table->numRows()) + "x" + std::to_string(table->numColumns());
}

std::vector<OdDbTablePtr> tablesOf(OdDbDatabase* database) {
  std::vector<OdDbTablePtr> tables;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
    if (const OdDbTablePtr table = OdDbTable::cast(object.get()); !table.isNull())
      tables.push_back(table);
  }
  return tables;
}

TEST(DwgTableData, CorpusTablesReadAsTablesWithTheirBlocks) {
  const TableFile kFiles[] = {
      {"acadsharp/sample_AC1014.dwg", {"7x3", "4x5"}},
      {"acadsharp/sample_AC1015.dwg", {"7x3", "4x5"}},
      {"acadsharp/sample_AC1018.dwg", {"7x3", "4x5"}},
      {"acadsharp/sample_AC1024.dwg", {"7x3", "4x5"}},
      {"acadsharp/sample_AC1027.dwg", {"7x3", "4x5"}},
      {"libredwg/example_2000.dwg", {"20x9"}},
      {"libredwg/example_2004.dwg", {"20x9"}},
      {"libredwg/example_2007.dwg", {"20x9"}},
      {"libredwg/example_2010.dwg", {"20x9"}},
      {"libredwg/example_2013.dwg", {"20x9"}},
      {"libredwg/2000/TS1.dwg", {"3x5"}},
  };
  CorpusScope scope;
  for (const TableFile& entry : kFiles) {
    SCOPED_TRACE(entry.file);
    OdDbDatabasePtr database;
    ASSERT_EQ(
        errorCodeOf([&] { database = scope.host().readDrawingStream(corpusStream(entry.file)); }),
        eOk);
    const OdDb::DwgVersion version = database->originalFileVersion();
    const bool grid = version <= OdDb::kAC1021;
    std::vector<std::string> sizes;
    std::vector<std::string> records;
    // Cells whose override flags hold bits above 17, which AC1018 and older releases do not write.
    int highFlags = 0;
    for (const OdDbTablePtr& table : tablesOf(database)) {
      sizes.push_back(sizeOf(table, grid));
      if (grid) {
        // The content the load rebuilt answers the grid's counts.
        EXPECT_EQ(sizeOf(table, false), sizeOf(table, true));
        const OdTestTableGrid cells = odTestTableGrid(table);
        EXPECT_EQ(cells.valueFlags, 22);
        highFlags += cells.cellsWithHighOverrideBits;
        // The grid's values come from the drawing's table style where nothing overrides them.
        EXPECT_GT(cells.lastRowTextHeight, 0.0);
        EXPECT_GE(cells.horizontalCellMargin, 0.0);
      }
      // The style a table names is the drawing's own.
      OdTestAuditInfo audit;
      table->audit(&audit);
      for (const OdTestAuditInfo::Error& error : audit.m_errors)
        EXPECT_NE(std::string(error.value.ansiChars()).rfind("TableStyle", 0), 0u);
      // The stored block is kept and shows the table.
      const OdDbBlockTableRecordPtr block =
          OdDbBlockTableRecord::cast(table->blockTableRecord().openObjectOrNull());
      ASSERT_FALSE(block.isNull());
      EXPECT_TRUE(block->isAnonymous());
      EXPECT_FALSE(block->newIterator()->done());
      OdGeExtents3d extents;
      EXPECT_EQ(table->getGeomExtents(extents), eOk);
      EXPECT_TRUE(extents.isValidExtents());
      // The table measures as a plain reference of its block placed as it is.
      const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
      reference->setDatabaseDefaults(database.get());
      reference->setBlockTableRecord(table->blockTableRecord());
      ASSERT_EQ(reference->setBlockTransform(table->blockTransform()), eOk);
      OdGeExtents3d asReference;
      EXPECT_EQ(reference->getGeomExtents(asReference), eOk);
      const double tolerance = 1e-9 * (1.0 + extents.minPoint().distanceTo(extents.maxPoint()));
      EXPECT_TRUE(extents.minPoint().isEqualTo(asReference.minPoint(), OdGeTol(tolerance)));
      EXPECT_TRUE(extents.maxPoint().isEqualTo(asReference.maxPoint(), OdGeTol(tolerance)));
      records.push_back(recordOf(table, version));
    }
    std::vector<std::string> expected = entry.sizes;
    std::sort(sizes.begin(), sizes.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sizes, expected);
    // Why the record comparison leaves these drawings' tables out (DwgOriginalRecords).
    if (std::string(entry.file) == "libredwg/example_2000.dwg" ||
        std::string(entry.file) == "libredwg/2000/TS1.dwg")
      EXPECT_GT(highFlags, 0);

    // Written at the file's release and read again, every filed field comes back.
    const OdStreamBufPtr stream = memoryStream({});
    database->writeDrawing(stream, OdDb::kDwg, version);
    stream->rewind();
    OdDbDatabasePtr back;
    ASSERT_EQ(errorCodeOf([&] { back = scope.host().readDrawingStream(stream); }), eOk);
    std::vector<std::string> again;
    for (const OdDbTablePtr& table : tablesOf(back))
      again.push_back(recordOf(table, version));
    EXPECT_EQ(again, records);
  }
}

std::vector<OdUInt8> savedBytes(OdDbDatabase* database, OdDb::SaveType format,
                                OdDb::DwgVersion version) {
  const OdStreamBufPtr written = memoryStream({});
  database->writeDrawing(written, format, version);
  std::vector<OdUInt8> bytes(std::size_t(written->length()));
  written->rewind();
  written->getBytes(bytes.data(), OdUInt32(bytes.size()));
  return bytes;
}

// Saves of the tables to older releases that keep them as tables: the tables are as they were
// after the save, and the file read back has the same tables.
TEST(DwgTableData, SavesKeepingTablesLeaveTheTablesAsTheyWere) {
  CorpusScope scope;
  for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1018b}) {
    SCOPED_TRACE(int(version));
    const OdDbDatabasePtr database =
        scope.host().readDrawingStream(corpusStream("acadsharp/sample_AC1018.dwg"));
    const auto state = [&] {
      std::vector<std::string> records;
      for (const OdDbTablePtr& table : tablesOf(database)) {
        records.push_back(recordOf(table, OdDb::kAC1018) + "|" +
                          std::to_string(OdUInt64(table->extensionDictionary().getHandle())) + "|" +
                          sizeOf(table, false));
      }
      return records;
    };
    const std::vector<std::string> before = state();
    ASSERT_EQ(before.size(), 2u);
    std::vector<OdUInt8> saved;
    ASSERT_EQ(errorCodeOf([&] { saved = savedBytes(database, OdDb::kDwg, version); }), eOk);
    EXPECT_EQ(state(), before);
    OdDbDatabasePtr back;
    ASSERT_EQ(errorCodeOf([&] { back = scope.host().readDrawingStream(memoryStream(saved)); }),
              eOk);
    std::vector<std::string> sizes;
    for (const OdDbTablePtr& table : tablesOf(back))
      sizes.push_back(sizeOf(table, false));
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::string>{"4x5", "7x3"}));
  }
}

} // namespace

namespace {

// The grid lines of a block.
struct Segment {
  OdGePoint3d start;
  OdGePoint3d end;
};

std::vector<Segment> linesOf(const OdDbObjectId& blockId) {
  std::vector<Segment> lines;
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(blockId.openObjectOrThrow().get());
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    if (const OdDbLinePtr line = OdDbLine::cast(it->entity().get()); !line.isNull())
      lines.push_back({line->startPoint(), line->endPoint()});
  return lines;
}

double distanceToSegment(const OdGePoint3d& point, const Segment& segment) {
  const OdGeVector3d along = segment.end - segment.start;
  const double length = along.lengthSqrd();
  double t = length > 0.0 ? (point - segment.start).dotProduct(along) / length : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return point.distanceTo(segment.start + along * t);
}

// The lines of `covered` whose points (sampled along them) do not all lie on lines of `cover`.
int uncoveredLines(const std::vector<Segment>& covered, const std::vector<Segment>& cover,
                   double tolerance) {
  int uncovered = 0;
  for (const Segment& line : covered) {
    bool all = true;
    for (int i = 0; i <= 10 && all; ++i) {
      const OdGePoint3d point = line.start + (line.end - line.start) * (i / 10.0);
      all = std::any_of(cover.begin(), cover.end(), [&](const Segment& other) {
        return distanceToSegment(point, other) <= tolerance;
      });
    }
    uncovered += all ? 0 : 1;
  }
  return uncovered;
}

// Whether the value is a sum of the first sizes (0 included), within the tolerance.
bool isPrefixSum(double value, const std::vector<double>& sizes, double tolerance) {
  double sum = 0.0;
  for (std::size_t i = 0; i <= sizes.size(); ++i) {
    if (std::fabs(value - sum) <= tolerance)
      return true;
    if (i < sizes.size())
      sum += sizes[i];
  }
  return false;
}

TEST(DwgTableData, RebuiltBlocksDrawTheGridOfTheTable) {
  // Tables with their content inline, rebuilt in place: each grid line lies where the row heights
  // and column widths put it; where the layout grew no size, the lines cover the same ground as
  // the lines the file's block holds (which joins the segments of one edge into one line).
  CorpusScope scope;
  int unchanged = 0;
  for (const char* file : {"acadsharp/sample_AC1024.dwg", "acadsharp/sample_AC1027.dwg"}) {
    SCOPED_TRACE(file);
    OdDbDatabasePtr database;
    ASSERT_EQ(errorCodeOf([&] { database = scope.host().readDrawingStream(corpusStream(file)); }),
              eOk);
    const std::vector<OdDbTablePtr> tables = tablesOf(database);
    ASSERT_EQ(tables.size(), 2u);
    for (const OdDbTablePtr& found : tables) {
      const OdDbObjectId tableId = found->objectId();
      const OdDbObjectId blockId = found->blockTableRecord();
      const std::vector<Segment> stored = linesOf(blockId);
      ASSERT_FALSE(stored.empty());
      const auto sizes = [&](const OdDbTable* table) {
        std::vector<double> widths, heights;
        for (OdInt32 column = 0; column < table->numColumns(); ++column)
          widths.push_back(table->columnWidth(column));
        for (OdInt32 row = 0; row < table->numRows(); ++row)
          heights.push_back(table->rowHeight(row));
        return std::make_pair(widths, heights);
      };
      const auto before = sizes(found);
      std::pair<std::vector<double>, std::vector<double>> after;
      {
        const OdDbTablePtr table = OdDbTable::cast(tableId.openObjectOrThrow(OdDb::kForWrite));
        ASSERT_EQ(table->recomputeTableBlock(true), eOk);
        EXPECT_EQ(table->blockTableRecord(), blockId);
        after = sizes(table);
      }
      // Sizes only grow.
      for (std::size_t i = 0; i < before.first.size(); ++i)
        EXPECT_GE(after.first[i], before.first[i]);
      for (std::size_t i = 0; i < before.second.size(); ++i)
        EXPECT_GE(after.second[i], before.second[i]);
      const double tolerance = 1e-6 * (1.0 + found->width() + found->height());
      const std::vector<Segment> rebuilt = linesOf(blockId);
      ASSERT_FALSE(rebuilt.empty());
      for (const Segment& line : rebuilt) {
        // Rows run down from the table's origin.
        if (std::fabs(line.start.y - line.end.y) <= tolerance)
          EXPECT_TRUE(isPrefixSum(-line.start.y, after.second, tolerance)) << line.start.y;
        else
          EXPECT_TRUE(isPrefixSum(line.start.x, after.first, tolerance)) << line.start.x;
      }
      if (before != after)
        continue;
      ++unchanged;
      EXPECT_EQ(uncoveredLines(stored, rebuilt, tolerance), 0);
      EXPECT_EQ(uncoveredLines(rebuilt, stored, tolerance), 0);
    }
  }
  // The tables whose texts fit their cells compare with the file's own block.
  EXPECT_GT(unchanged, 0);
}

} // namespace
