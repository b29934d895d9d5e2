// Data tables: registration, cells and their kinds, row and column operations, DWG and DXF
// filing, damaged counts and erasure for older releases.

#include "database/entities/tables/OdDbDataTable.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/testsupport/OdTestStreamDwgFiler.h"
#include "database/entities/tables/tests/TableTestSupport.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace table_test;

// Each test starts with a drawing that holds two entities, whose ids serve as the values of id
// cells. everyType builds a filled table and describe flattens a table to one string, so the
// filing tests can write a table, read it into a new one and compare two strings.
class DataTable : public ::testing::Test {
protected:
  static OdDbDataCellPtr cell() { return OdDbDataCell::createObject(); }

  // Two rows of every column type 1 to 11.
  OdDbDataTablePtr everyType() const {
    const OdDbDataTablePtr table = OdDbDataTable::createObject();
    table->setTableName(u"数据");
    // Columns are appended in the order of their type numbers, so the column of a type sits at
    // index type - 1. The round-trip tests rely on this when they look up a cell with
    // kOdDataCellSoftOwnerId - 1.
    for (OdInt32 type = kOdDataCellInteger; type <= kOdDataCellVector; ++type)
      table->appendColumn(type, OdString(std::to_string(type).c_str()));
    // Every value depends on the row, for example -7 and -6, or 0.0 and 2.5. Rows that change
    // places in filing therefore change the text from describe.
    for (int row = 0; row < 2; ++row) {
      OdDbDataCellArray cells;
      for (OdInt32 type = kOdDataCellInteger; type <= kOdDataCellVector; ++type) {
        const OdDbDataCellPtr value = cell();
        switch (type) {
        case kOdDataCellInteger:
          value->setInteger(-7 + row);
          break;
        case kOdDataCellReal:
          value->setReal(2.5 * row);
          break;
        case kOdDataCellText:
          // Row 0 holds an empty text on purpose, since an empty string must still be filed as a
          // cell of its own.
          value->setText(row ? u"表格" : u"");
          break;
        case kOdDataCellPoint:
          value->setPoint(OdGePoint3d(1.0, 2.0, 3.0 + row));
          break;
        case kOdDataCellBool:
          value->setBool(row == 1);
          break;
        case kOdDataCellVector:
          value->setVector(OdGeVector3d(0.0, row, 1.0));
          break;
        default:
          // The id types 5 to 9 are all filled through setObjectId rather than the setter of their
          // own kind, and both writers must accept that. The index needs one target for each row.
          value->setObjectId(targets[std::size_t(row)]);
          break;
        }
        cells.append(value);
      }
      table->appendRow(cells);
    }
    return table;
  }

  // Every value as text, column by column.
  static std::string describe(const OdDbDataTable* table) {
    // For everyType the first two columns come out as "[1 1: -7 -6]" and "[2 2: 0.000000
    // 2.500000]": column type, column name, then one value for each row. Columns are dereferenced
    // without a check, so the table must have no empty column slots.
    std::string text = std::string(table->tableName().ansiChars()) + ":";
    for (OdUInt32 c = 0; c < table->columnCount(); ++c) {
      const OdDbDataColumnPtr column = table->columnAt(c);
      text += " [" + std::to_string(column->columnType()) + " " + column->columnName().ansiChars() +
              ":";
      for (OdUInt32 r = 0; r < column->cellCount(); ++r) {
        const OdDbDataCellPtr value = column->cellAt(r);
        text += " ";
        // The getter is chosen by the column's type and not by the cell's kind. A cell that holds
        // nothing makes its getter throw, so describe works only on tables whose cells are all
        // filled.
        switch (column->columnType()) {
        case kOdDataCellInteger:
          text += std::to_string(value->integerValue());
          break;
        case kOdDataCellReal:
          text += std::to_string(value->realValue());
          break;
        case kOdDataCellText:
          text += value->textValue().ansiChars();
          break;
        case kOdDataCellPoint:
          // Only z is printed, because it is the coordinate that everyType changes from row to
          // row; for vectors the same holds for y.
          text += std::to_string(value->pointValue().z);
          break;
        case kOdDataCellBool:
          text += value->boolValue() ? "T" : "F";
          break;
        case kOdDataCellVector:
          text += std::to_string(value->vectorValue().y);
          break;
        default:
          // A null id has handle 0 and prints as "0", which the test of empty slots expects.
          text += std::to_string(OdUInt64(value->objectId().getHandle()));
          break;
        }
      }
      text += "]";
    }
    return text;
  }

  // Members are built in this order and destroyed in reverse. targets has to stay below drawing,
  // because its initializer adds the two entities to that drawing.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  TableClassesScope classes;
  std::vector<OdDbObjectId> targets = {drawing.addEntity(), drawing.addEntity()};
};

TEST_F(DataTable, ClassesRegisterWithTheirFilingData) {
  OdRxClass* table = OdDbDataTable::classDescriptor();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->name(), u"AcDbDataTable");
  EXPECT_EQ(table->parentClass(), OdDbObject::classDescriptor());
  EXPECT_EQ(table->dxfClassName(), u"DATATABLE");
  EXPECT_EQ(table->applicationName(), u"ObjectDBX Classes");
  // Starting from -1 shows that classVersion really writes the maintenance number through the
  // pointer.
  OdInt32 maintenance = -1;
  EXPECT_EQ(table->classVersion(&maintenance), 23);
  EXPECT_EQ(maintenance, 20);
  EXPECT_EQ(table->proxyFlags(), 0u);
  EXPECT_EQ(table->customFlags(), 128u);
  // Columns and cells derive directly from OdRxObject and have no DXF class name: they are not
  // database objects and are filed only as part of their table.
  for (OdRxClass* part : {OdDbDataColumn::classDescriptor(), OdDbDataCell::classDescriptor()}) {
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->parentClass(), OdRxObject::classDescriptor());
    EXPECT_TRUE(part->dxfClassName().isEmpty());
  }
  EXPECT_EQ(OdDbDataCell::classDescriptor()->name(), u"OdDbDataCell");
  EXPECT_EQ(OdDbDataColumn::classDescriptor()->name(), u"OdDbDataColumn");
  // createObject hands over its one reference. A count of 2 would mean that the smart pointer had
  // added another, and the cell would never be freed.
  EXPECT_EQ(cell()->getReferenceCount(), 1);
  // The classes are registered by now, as the checks above show, so a second rxInit must be
  // refused with eExtendedError.
  EXPECT_EQ(odTestCodeOf([] { OdDbDataTable::rxInit(); }), eExtendedError);
}

TEST_F(DataTable, CellsKeepTheKindOfTheirLastSetter) {
  const OdDbDataCellPtr value = cell();
  EXPECT_EQ(value->cellKind(), kOdDataCellNone);
  // Nothing stored: every getter refuses.
  EXPECT_EQ(odTestCodeOf([&] { value->integerValue(); }), eInvalidResBuf);
  value->setHardOwnerId(targets[0]);
  EXPECT_EQ(value->cellKind(), kOdDataCellHardOwnerId);
  // An id stored as a hard owner can be read through the soft pointer getter: the id getters do
  // not insist on their own kind, whereas the text getter below refuses.
  EXPECT_EQ(value->softPointerId(), targets[0]);
  EXPECT_EQ(odTestCodeOf([&] { value->textValue(); }), eInvalidResBuf);
  value->setVector(OdGeVector3d(1.0, 2.0, 3.0));
  EXPECT_EQ(value->cellKind(), kOdDataCellVector);
  // Points and vectors share their storage.
  EXPECT_EQ(value->pointValue(), OdGePoint3d(1.0, 2.0, 3.0));
  value->setBool(true);
  // A bool also reads as an integer, true giving 1, but not as a real.
  EXPECT_EQ(value->integerValue(), 1);
  EXPECT_EQ(odTestCodeOf([&] { value->realValue(); }), eInvalidResBuf);
  // A reset leaves the value.
  value->reset();
  EXPECT_EQ(value->cellKind(), kOdDataCellNone);
  // The kind is None again, yet the getter still returns the old value. Code that must tell
  // whether a cell is in use has to ask cellKind and cannot wait for a getter to throw.
  EXPECT_TRUE(value->boolValue());
}

TEST_F(DataTable, RowAndColumnOperations) {
  const OdDbDataTablePtr table = OdDbDataTable::createObject();
  // Without columns an empty row appends nothing; rows need columns.
  table->appendRow(OdDbDataCellArray());
  EXPECT_EQ(table->rowCount(), 0u);
  // Removing from an empty table throws instead of being ignored.
  EXPECT_EQ(odTestCodeOf([&] { table->removeRow(0); }), eInvalidInput);
  table->appendColumn(kOdDataCellText, u"名");
  table->appendColumn(kOdDataCellReal, u"值");
  // The rows are labelled "0", "1" and "2" in the text column, so the checks after a removal can
  // tell which row moved.
  for (int row = 0; row < 3; ++row) {
    OdDbDataCellArray cells;
    cells.append(cell());
    cells[0]->setText(OdString(std::to_string(row).c_str()));
    cells.append(cell());
    cells[1]->setReal(row);
    table->appendRow(cells);
  }
  // One cell per column, else 5 and nothing changed.
  OdDbDataCellArray one;
  one.append(cell());
  // One cell against two columns. Both calls must check the length before they touch any column,
  // or the columns would end up with different numbers of cells.
  EXPECT_EQ(odTestCodeOf([&] { table->appendRow(one); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { table->insertRow(0, one); }), eInvalidInput);
  EXPECT_EQ(table->rowCount(), 3u);
  // A new column gets fresh cells, one per row.
  table->appendColumn(kOdDataCellInteger, u"值");
  ASSERT_EQ(table->columnAt(2)->cellCount(), 3u);
  // The row comes first in cellAt, then the column. Cells made by appendColumn exist but have no
  // kind, unlike the null slots left by reserveRows.
  EXPECT_EQ(table->cellAt(2, 2)->cellKind(), kOdDataCellNone);
  // The first column of a name, or -1.
  EXPECT_EQ(table->columnIndexByName(u"值"), 1);
  EXPECT_EQ(table->columnIndexByName(u"名"), 0);
  EXPECT_EQ(table->columnIndexByName(u"none"), -1);
  table->removeRow(1);
  // Rows "0" and "2" are left after the removal, so the former row 2 is now at index 1.
  EXPECT_EQ(table->cellAt(1, 0)->textValue(), OdString(u"2"));
  table->insertColumn(0, kOdDataCellBool, u"b");
  EXPECT_EQ(table->columnTypeAt(0), kOdDataCellBool);
  EXPECT_EQ(table->columnNameAt(1), OdString(u"名"));
  // The columns are now b, 名, 值 and 值, with indexes 0 to 3, so 4 is just past the end.
  EXPECT_EQ(odTestCodeOf([&] { table->columnNameAt(4); }), eInvalidInput);
  // With four columns, index 4 is refused here too: insertColumn does not accept the position
  // after the last column, and adding there takes appendColumn.
  EXPECT_EQ(odTestCodeOf([&] { table->insertColumn(4, 1, u"x"); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { table->cellAt(2, 0); }), eInvalidInput);
  // columnAt answers a bad index with a null pointer, where columnNameAt and cellAt throw. Its
  // callers have to test the result.
  EXPECT_TRUE(table->columnAt(9).isNull());
  OdDbDataCellArray row;
  table->rowAt(0, row);
  ASSERT_EQ(row.length(), 4u);
  // The inserted bool column took index 0, so the text of the first row has moved to index 1.
  EXPECT_EQ(row[1]->textValue(), OdString(u"0"));
  table->removeColumn(0);
  EXPECT_EQ(table->columnCount(), 3u);
}

// Slots without a cell or a column are reached by nothing that needs a cell: rowAt hands back a
// null pointer and the writers file the column type's empty value.
TEST_F(DataTable, SlotsWithoutCellsAreFiledAsEmptyValues) {
  const OdDbDataTablePtr table = OdDbDataTable::createObject();
  table->appendColumn(kOdDataCellText, u"t");
  table->appendColumn(kOdDataCellSoftPointerId, u"id");
  // Despite its name, reserveRows also raises the row count. It creates no cells, so both columns
  // now have two null slots.
  table->reserveRows(2);
  EXPECT_EQ(table->rowCount(), 2u);
  EXPECT_EQ(table->rowCapacity(), 2u);
  OdDbDataCellArray row;
  table->rowAt(1, row);
  ASSERT_EQ(row.length(), 2u);
  EXPECT_TRUE(row[0].isNull());
  // The third column slot stays null as well: resizing creates no column object.
  table->resizeColumns(3);
  EXPECT_EQ(table->columnCount(), 3u);
  EXPECT_TRUE(table->columnAt(2).isNull());

  const OdTestStreamDwgFilerPtr dwg =
      OdTestStreamDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  table->writeDwgFields(dwg);
  // One filer serves for writing and reading, so it has to go back to its start in between.
  dwg->rewind();
  const OdDbDataTablePtr read = OdDbDataTable::createObject();
  ASSERT_EQ(read->readDwgFields(dwg), eOk);
  // Two empty texts leave just their separating spaces, and two null ids print as 0. The missing
  // column comes back as a real one with type 0, no name and no cells, hence "[0 :]".
  EXPECT_EQ(describe(read), ": [3 t:  ] [9 id: 0 0] [0 :]");

  const OdTestDxfFilerPtr dxf =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  table->writeDxfFields(dxf);
  dxf->rewind();
  const OdDbDataTablePtr fromDxf = OdDbDataTable::createObject();
  ASSERT_EQ(fromDxf->readDxfFields(dxf), eOk);
  EXPECT_EQ(describe(fromDxf), ": [3 t:  ] [9 id: 0 0] [0 :]");
}

TEST_F(DataTable, DwgRoundTripOfEveryType) {
  const OdDbDataTablePtr table = everyType();
  const OdTestStreamDwgFilerPtr dwg =
      OdTestStreamDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database);
  table->writeDwgFields(dwg);
  dwg->rewind();
  const OdDbDataTablePtr read = OdDbDataTable::createObject();
  ASSERT_EQ(read->readDwgFields(dwg), eOk);
  // describe prints column types but not cell kinds, so the kinds of the id cells need the
  // separate check that follows.
  EXPECT_EQ(describe(read), describe(table));
  // Every id reads back as a plain object id (kind 5), whatever the column type.
  for (OdUInt32 column = kOdDataCellObjectId - 1; column < kOdDataCellSoftPointerId; ++column)
    EXPECT_EQ(read->cellAt(1, column)->cellKind(), kOdDataCellObjectId) << column;

  // A fresh cell of kind 0 does not match its column's type.
  table->appendColumn(kOdDataCellInteger, u"new");
  const OdTestStreamDwgFilerPtr failing =
      OdTestStreamDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database);
  // A missing cell is filed as an empty value, but a cell that is present and holds nothing makes
  // the writer throw. After appendColumn the new cells must be set before the table can be saved
  // to DWG.
  EXPECT_EQ(odTestCodeOf([&] { table->writeDwgFields(failing); }), eInvalidResBuf);
}

TEST_F(DataTable, DxfGroupsAndRoundTrip) {
  const OdDbDataTablePtr table = everyType();
  // One version on each side of the change in the subclass marker, which is all upper case up to
  // kAC1015.
  for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1018}) {
    SCOPED_TRACE(int(version));
    const OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, version, drawing.database);
    table->writeDxfFields(filer);
    std::vector<int> codes;
    bool inside = false;
    for (const OdTestFilerValue& item : filer->items()) {
      // Any other marker sets the flag back to false, so groups written under the base class
      // marker are not collected.
      if (item.groupCode == 100)
        inside = item.text == (version > OdDb::kAC1015 ? u"AcDbDataTable" : u"ACDBDATATABLE");
      else if (inside && item.groupCode != 92 && item.groupCode != 2)
        codes.push_back(item.groupCode);
    }
    // Four leading groups, then two for each of the eleven columns in type order, 26 in all. Each
    // id type has its own code, from 331 for a plain id to 330 for a soft pointer, which is how
    // the kinds survive.
    EXPECT_EQ(codes,
              (std::vector<int>{70,  90,  91,  1,   93,  93,  40,  40,  3,   3,  10, 10, 331,
                                331, 360, 360, 350, 350, 340, 340, 330, 330, 71, 71, 11, 11}));
    filer->rewind();
    const OdDbDataTablePtr read = OdDbDataTable::createObject();
    ASSERT_EQ(read->readDxfFields(filer), eOk);
    EXPECT_EQ(describe(read), describe(table));
    // DXF keeps the id kinds.
    EXPECT_EQ(read->cellAt(0, kOdDataCellSoftOwnerId - 1)->cellKind(), kOdDataCellSoftOwnerId);
  }
  // A table without columns reads back without columns.
  const OdDbDataTablePtr empty = OdDbDataTable::createObject();
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1018, drawing.database);
  empty->writeDxfFields(filer);
  filer->rewind();
  // The target still has its eleven columns, so reading has to drop the old contents first and not
  // add to them.
  ASSERT_EQ(table->readDxfFields(filer), eOk);
  EXPECT_EQ(table->columnCount(), 0u);
}

TEST_F(DataTable, HostileDwgCountsAreContained) {
  struct Case {
    OdInt32 columns;
    OdInt32 rows;
  };
  // Each count is tried once negative and once far larger than the data that follows. The reader
  // must fail without allocating by the count.
  for (const Case& c : {Case{-1, 0}, Case{0x7FFFFFFF, 0}, Case{1, -1}, Case{1, 0x7FFFFFFF}}) {
    SCOPED_TRACE(std::to_string(c.columns) + " " + std::to_string(c.rows));
    const OdDbDataTablePtr base = OdDbDataTable::createObject();
    const OdTestStreamDwgFilerPtr dwg =
        OdTestStreamDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
    // The qualified call writes only the base class part. The table's own fields follow by hand,
    // so that the counts can be wrong.
    base->OdDbObject::writeDwgFields(dwg);
    dwg->writeInt16(2);
    dwg->writeInt32(c.columns);
    dwg->writeInt32(c.rows);
    dwg->writeString(OdString());
    // The stream holds the header of a single column and no cells, so a reader that trusts a large
    // count runs out of data.
    dwg->writeInt32(kOdDataCellPoint);
    dwg->writeString(OdString());
    dwg->rewind();
    const OdDbDataTablePtr read = OdDbDataTable::createObject();
    // The lambda discards the returned status, so the code seen here has to come from a thrown
    // error.
    EXPECT_EQ(odTestCodeOf([&] { read->readDwgFields(dwg); }), eObjectImproperlyRead);
  }
  // DXF counts size nothing: the columns are those whose groups arrive.
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  filer->writeSubclassMarker(u"AcDbDataTable");
  filer->writeInt32(90, 0x7FFFFFFF);
  filer->writeInt32(91, -1);
  filer->writeInt32(92, kOdDataCellInteger);
  filer->writeInt32(93, 4);
  filer->rewind();
  const OdDbDataTablePtr read = OdDbDataTable::createObject();
  ASSERT_EQ(read->readDxfFields(filer), eOk);
  // A single group 92 opens one column and a single 93 gives it one cell, whatever groups 90 and
  // 91 claimed.
  EXPECT_EQ(read->columnCount(), 1u);
  EXPECT_EQ(read->rowCount(), 1u);
  // The file's counts are not kept: a write gives those of the data read.
  const OdTestDxfFilerPtr out =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  read->writeDxfFields(out);
  std::vector<OdInt64> counts;
  for (const OdTestFilerValue& item : out->items())
    if (item.groupCode == 90 || item.groupCode == 91)
      counts.push_back(item.integer);
  EXPECT_EQ(counts, (std::vector<OdInt64>{1, 1}));
}

// Erased for R12 and for DXF up to R14, which the save names.
TEST_F(DataTable, ErasedForReleasesThatCannotHoldIt) {
  struct Case {
    OdDb::DwgVersion version;
    OdDb::SaveType format;
    bool erased;
  };
  // The DWG and DXF limits differ: for kAC1014 the table is erased in DXF but stays in DWG.
  for (const Case& c :
       {Case{OdDb::kAC1009, OdDb::kDwg, true}, Case{OdDb::kAC1014, OdDb::kDxf, true},
        Case{OdDb::kAC1014, OdDb::kDwg, false}, Case{OdDb::kAC1015, OdDb::kDxf, false}}) {
    SCOPED_TRACE(::testing::Message() << int(c.version) << " " << int(c.format));
    const OdDbDataTablePtr table = everyType();
    // The table needs an id in the drawing, since both the erasure and the report are checked
    // through it.
    const OdDbObjectId added = drawing.database->addObject(table.get());
    OdDbNotSavedReport& report = oddbNotSavedReport(drawing.database);
    // The report belongs to the drawing, which all cases share, so an entry from an earlier case
    // must not remain.
    report.clear();
    OdDbObjectImpl::getImpl(table.get())->decomposeForSave(table.get(), c.format, c.version);
    EXPECT_EQ(added.isErased(), c.erased);
    // Being erased is not enough to be reported: for kAC1009 the table goes without an entry, and
    // only the kAC1014 DXF case is expected in the report.
    EXPECT_EQ(report.contains(OdUInt64(added.getHandle())), c.erased && c.version > OdDb::kAC1009);
  }
}

} // namespace
