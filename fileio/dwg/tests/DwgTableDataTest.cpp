// The table contents, cell style maps and tables of corpus drawings: read as their classes and
// written back at the drawing's release.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/tables/OdDbCellStyleMap.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/OdDbTableContent.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/testsupport/OdTestTableGrid.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "geometry/values/OdGeExtents3d.h"

#include <gtest/gtest.h>

#include <algorithm>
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
      records.push_back(recordOf(table, version));
    }
    std::vector<std::string> expected = entry.sizes;
    std::sort(sizes.begin(), sizes.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sizes, expected);
    // Why the record comparison leaves this drawing's table out (DwgOriginalRecords).
    if (std::string(entry.file) == "libredwg/example_2000.dwg")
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

} // namespace

namespace {

// The grid lines of a block as their midpoints, sorted, and the count of its texts.
struct BlockPicture {
  std::vector<OdGePoint3d> lineMidpoints;
  int texts = 0;
};

BlockPicture pictureOf(const OdDbObjectId& blockId) {
  BlockPicture picture;
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(blockId.openObjectOrThrow().get());
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    const OdDbObjectPtr entity = it->entity();
    if (const OdDbLinePtr line = OdDbLine::cast(entity.get()); !line.isNull())
      picture.lineMidpoints.push_back(line->startPoint() +
                                      (line->endPoint() - line->startPoint()) / 2);
    else if (!OdDbMText::cast(entity.get()).isNull())
      ++picture.texts;
  }
  return picture;
}

// Every midpoint of `expected` has one of `actual` within the tolerance.
int missingMidpoints(const std::vector<OdGePoint3d>& expected,
                     const std::vector<OdGePoint3d>& actual, double tolerance) {
  int missing = 0;
  for (const OdGePoint3d& point : expected) {
    const bool found = std::any_of(actual.begin(), actual.end(), [&](const OdGePoint3d& other) {
      return point.distanceTo(other) <= tolerance;
    });
    missing += found ? 0 : 1;
  }
  return missing;
}

TEST(DwgTableData, RebuiltBlocksMatchTheStoredOnes) {
  // Tables with their content inline: the block built from it shows the grid the file's block
  // shows, with one text per filled cell.
  CorpusScope scope;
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
      const BlockPicture stored = pictureOf(blockId);
      ASSERT_FALSE(stored.lineMidpoints.empty());
      {
        const OdDbTablePtr table = OdDbTable::cast(tableId.openObjectOrThrow(OdDb::kForWrite));
        ASSERT_EQ(table->recomputeTableBlock(true), eOk);
        EXPECT_EQ(table->blockTableRecord(), blockId);
      }
      const BlockPicture rebuilt = pictureOf(blockId);
      EXPECT_EQ(rebuilt.texts, stored.texts);
      const double tolerance = 1e-6 * (1.0 + found->width() + found->height());
      EXPECT_EQ(missingMidpoints(stored.lineMidpoints, rebuilt.lineMidpoints, tolerance), 0);
      EXPECT_EQ(missingMidpoints(rebuilt.lineMidpoints, stored.lineMidpoints, tolerance), 0);
    }
  }
}

} // namespace
