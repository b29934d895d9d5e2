// The table's binding to its table style: the current style a new table takes, the audit of the
// style a table names, the row cell styles of a table made in memory, and the close handler's
// bookkeeping of the style's persistent reactors.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/internal/OdDbTableImpl.h"
#include "database/entities/tables/tests/TableTestSupport.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace table_test;

class TableStyleBinding : public ::testing::Test {
protected:
  // A new table of the size with a text in its first cell, appended to model space and closed.
  OdDbObjectId appended(OdInt32 rows, OdInt32 columns, const OdDbObjectId& styleId = {}) {
    const OdDbTablePtr table = OdDbTable::createObject();
    table->setDatabaseDefaults(drawing.database.get());
    table->setSize(rows, columns);
    if (!styleId.isNull())
      table->setTableStyle(styleId);
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite).get());
    return space->appendEntity(table.get());
  }
  static OdDbTablePtr open(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead) {
    return OdDbTable::cast(id.openObjectOrThrow(mode).get());
  }
  bool isReactorOf(const OdDbObjectId& styleId, const OdDbObjectId& tableId) const {
    const OdArray<OdDbObjectId> reactors = styleId.openObjectOrThrow()->getPersistentReactors();
    OdUInt32 index = 0;
    return reactors.find(tableId, index);
  }
  OdUInt32 styleCount() const {
    const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(
        drawing.database->getTableStyleDictionaryId(true).openObjectOrThrow().get());
    return dictionary->numEntries();
  }
  std::vector<std::string> rowStyles(const OdDbTable* table) const {
    std::vector<std::string> names;
    const OdDbTableContent* content = OdDbTableImpl::getImpl(table)->m_content.get();
    for (OdInt32 row = 0; row < content->numRows(); ++row)
      names.emplace_back(content->cellStyle(row, -1).ansiChars());
    return names;
  }

  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  TableClassesScope classes;
};

class TableLifecycle : public TableStyleBinding {};

TEST_F(TableStyleBinding, NewTablesShareTheStandardStyleTheFirstOneMakes) {
  ASSERT_TRUE(drawing.database->getCTABLESTYLE().isNull());
  const OdDbObjectId first = appended(3, 2);
  const OdDbObjectId styleId = drawing.database->getCTABLESTYLE();
  ASSERT_FALSE(styleId.isNull());
  EXPECT_EQ(styleCount(), 1u);
  const OdDbTableStylePtr style = OdDbTableStyle::cast(styleId.openObjectOrThrow().get());
  EXPECT_EQ(style->description(), OdString(u"Standard"));
  {
    const OdDbTablePtr table = open(first);
    EXPECT_EQ(table->tableStyle(), styleId);
    EXPECT_EQ(OdDbTableImpl::getImpl(table)->m_tableStyleId, styleId);
    // Row 0 empty beyond its first cell: merged across the table.
    EXPECT_EQ(rowStyles(table), (std::vector<std::string>{"_TITLE", "_HEADER", "_DATA"}));
    OdInt32 maxColumn = 0;
    EXPECT_TRUE(table->isMergedCell(0, 0, nullptr, nullptr, nullptr, &maxColumn));
    EXPECT_EQ(maxColumn, 1);
    EXPECT_EQ(OdDbTableImpl::getImpl(table)->m_implFlags & kOdTableCreatedInMemory, 0);
  }
  EXPECT_TRUE(isReactorOf(styleId, first));

  // A second table takes the same style; one of a single row gets only the title.
  const OdDbObjectId second = appended(1, 4);
  EXPECT_EQ(styleCount(), 1u);
  EXPECT_EQ(open(second)->tableStyle(), styleId);
  EXPECT_EQ(rowStyles(open(second)), (std::vector<std::string>{"_TITLE"}));
  EXPECT_TRUE(isReactorOf(styleId, second));
}

TEST_F(TableStyleBinding, AuditReportsAStyleThatIsGone) {
  const OdDbObjectId fancy =
      OdDbTableStyle::createObject()->postTableStyleToDb(drawing.database.get(), u"Fancy");
  const OdDbObjectId tableId = appended(2, 2, fancy);
  EXPECT_EQ(open(tableId)->tableStyle(), fancy);
  EXPECT_TRUE(isReactorOf(fancy, tableId));
  {
    OdTestAuditInfo audit;
    open(tableId, OdDb::kForWrite)->audit(&audit);
    EXPECT_EQ(audit.errorsFound(), 0);
  }
  ASSERT_EQ(fancy.openObjectOrThrow(OdDb::kForWrite)->erase(), eOk);

  for (const bool fix : {false, true}) {
    SCOPED_TRACE(fix);
    OdTestAuditInfo audit;
    audit.setFixMode(fix);
    open(tableId, OdDb::kForWrite)->audit(&audit);
    EXPECT_EQ(audit.errorsFound(), 1);
    EXPECT_EQ(audit.errorsFixed(), fix ? 1 : 0);
    ASSERT_EQ(audit.m_errors.size(), 1u);
    const std::string value = audit.m_errors[0].value.ansiChars();
    EXPECT_EQ(value.rfind("TableStyle (", 0), 0u) << value;
    EXPECT_EQ(audit.m_errors[0].validation, OdString(u"Invalid"));
    EXPECT_EQ(audit.m_errors[0].defaultValue, OdString(u"Set to Default"));
  }
  const OdDbObjectId current = drawing.database->getCTABLESTYLE();
  EXPECT_FALSE(current.isNull());
  EXPECT_EQ(open(tableId)->tableStyle(), current);
  // A second table reuses the style the fix made.
  const OdDbObjectId second = appended(2, 2);
  EXPECT_EQ(open(second)->tableStyle(), current);

  // Without a database: 122.
  const OdDbTablePtr loose = OdDbTable::createObject();
  OdTestAuditInfo audit;
  EXPECT_EQ(odTestCodeOf([&] { OdDbTableImpl::getImpl(loose)->audit(loose.get(), &audit); }),
            eNoDatabase);
}

TEST_F(TableStyleBinding, FirstRowKeepsItsCellsWhenAnyHoldsMore) {
  // Text beyond the first cell, or a merged range, keeps row 0 as it is.
  for (const bool merged : {false, true}) {
    SCOPED_TRACE(merged);
    OdDbTablePtr table = OdDbTable::createObject();
    table->setSize(3, 3);
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbObjectId id = space->appendEntity(table.get());
    OdDbTableImpl::getImpl(table)->applyCurrentTableStyle(drawing.database.get());
    if (merged)
      table->mergeCells(0, 0, 0, 1);
    else
      OdDbTableImpl::getImpl(table)->m_content->setText(0, 1, u"B");
    table.release();
    const OdDbTablePtr back = open(id);
    OdInt32 maxColumn = -1;
    back->isMergedCell(0, 0, nullptr, nullptr, nullptr, &maxColumn);
    EXPECT_EQ(maxColumn, merged ? 1 : -1);
    EXPECT_EQ(rowStyles(back), (std::vector<std::string>{"_TITLE", "_HEADER", "_DATA"}));
  }
}

TEST_F(TableLifecycle, ErasingLeavesTheStylesReactors) {
  const OdDbObjectId tableId = appended(2, 2);
  const OdDbObjectId otherId = appended(2, 2);
  const OdDbObjectId styleId = open(tableId)->tableStyle();
  ASSERT_TRUE(isReactorOf(styleId, tableId));
  ASSERT_EQ(open(tableId, OdDb::kForWrite)->erase(true), eOk);
  EXPECT_FALSE(isReactorOf(styleId, tableId));
  EXPECT_TRUE(isReactorOf(styleId, otherId));
  // A table opened and closed without a change keeps its place.
  open(otherId, OdDb::kForWrite);
  EXPECT_TRUE(isReactorOf(styleId, otherId));
}

TEST_F(TableLifecycle, ClosingAChangedTableRebuildsItsBlockKeepingIds) {
  const OdDbObjectId tableId = appended(3, 2);
  const auto blockIds = [&] {
    std::vector<OdDbObjectId> ids;
    const OdDbObjectId blockId = open(tableId)->blockTableRecord();
    EXPECT_FALSE(blockId.isNull());
    if (blockId.isNull())
      return ids;
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(blockId.openObjectOrThrow().get());
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      ids.push_back(it->objectId());
    return ids;
  };
  // Empty cells: only grid lines; the merged title row has no inner line (4 + 5 + 5 + 2).
  const std::vector<OdDbObjectId> first = blockIds();
  EXPECT_EQ(first.size(), 16u);
  EXPECT_EQ(OdDbTableImpl::getImpl(open(tableId))->m_tableValueFlags, 0x16);
  // A change closed rebuilds the block with the same entities: the right edge of row 2 (the
  // last line before the two bottom segments) takes the new height.
  open(tableId, OdDb::kForWrite)->setRowHeight(2, 3.0);
  EXPECT_EQ(blockIds(), first);
  const OdDbLinePtr right = OdDbLine::cast(first[13].openObjectOrThrow().get());
  EXPECT_NEAR(right->startPoint().distanceTo(right->endPoint()), 3.0, 1e-9);
}

TEST_F(TableLifecycle, ABlockThatCannotBeRebuiltKeepsItsPictureOnClose) {
  const OdDbObjectId tableId = appended(2, 2);
  const OdDbObjectId blockId = open(tableId)->blockTableRecord();
  ASSERT_FALSE(blockId.isNull());
  const auto entityCount = [&] {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(blockId.openObjectOrThrow().get());
    int count = 0;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      ++count;
    return count;
  };
  const int before = entityCount();
  ASSERT_GT(before, 0);
  // A text whose alignment is none of the nine: the layout refuses it (4).
  {
    const OdDbTablePtr table = open(tableId, OdDb::kForWrite);
    table->setTextString(1, 0, u"A");
    OdDbTableImpl::getImpl(table)->m_content->setAlignment(1, 0, 12);
    EXPECT_EQ(odTestCodeOf([&] { table->recomputeTableBlock(true); }), eNotApplicable);
  }
  // The close went through; the block keeps what it held.
  EXPECT_EQ(entityCount(), before);
}

TEST_F(TableLifecycle, ClosingWhileTheDrawingLoadsOnlyClearsTheFlags) {
  OdDbDatabaseImpl::getImpl(drawing.database)->setLoading(true);
  const OdDbObjectId tableId = appended(3, 2);
  const OdDbTablePtr table = open(tableId);
  EXPECT_TRUE(table->tableStyle().isNull());
  EXPECT_EQ(rowStyles(table), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(OdDbTableImpl::getImpl(table)->m_implFlags & (kOdTableCreatedInMemory | 4), 0);
  EXPECT_TRUE(drawing.database->getCTABLESTYLE().isNull());
  OdDbDatabaseImpl::getImpl(drawing.database)->setLoading(false);
}

// Graphics the file gave a table are what it writes while it is unchanged (values read back from
// text would draw a few bits apart); a change closed drops them, and the table draws its own.
TEST_F(TableLifecycle, StoredGraphicsLastUntilTheTableChanges) {
  const OdDbObjectId tableId = appended(2, 2);
  // Saved at the release the drawing was read from, or at a release of another graphics form.
  const auto written = [&](bool ownRelease = true) {
    const OdDbTablePtr table = open(tableId);
    const OdDb::DwgVersion own = table->database()->originalFileVersion();
    const OdDb::DwgVersion other = own >= OdDb::kAC1021 ? OdDb::kAC1015 : OdDb::kAC1024;
    OdBinaryData graphics;
    OdDbTableImpl::getImpl(table)->writeProxyGraphics(table.get(), graphics,
                                                      ownRelease ? own : other);
    return std::vector<OdUInt8>(graphics.begin(), graphics.end());
  };
  const std::vector<OdUInt8> drawn = written();
  ASSERT_GT(drawn.size(), 8u);
  const OdUInt8 stored[] = {8, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<OdUInt8> storedData(std::begin(stored), std::end(stored));
  {
    // As the reader does: no change of the table.
    const OdDbTablePtr table = open(tableId);
    OdUInt8* bytes = OdDbTableImpl::getImpl(table)->resizeGraphicsData(sizeof stored);
    std::copy(stored, stored + sizeof stored, bytes);
  }
  // Opened for write and closed without a change: the graphics stay.
  open(tableId, OdDb::kForWrite);
  EXPECT_EQ(written(), storedData);
  EXPECT_NE(written(false), storedData) << "another release's form is drawn";
  open(tableId, OdDb::kForWrite)->setRowHeight(1, 2.0);
  const std::vector<OdUInt8> redrawn = written();
  EXPECT_GT(redrawn.size(), 8u);
  EXPECT_NE(redrawn, storedData);
  EXPECT_NE(redrawn, drawn);
}

} // namespace
