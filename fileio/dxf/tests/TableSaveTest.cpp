// Tables saved to releases that file them with their entity grid (DWG 2000 to 2007, DXF): read
// back with the same cells, merges and formats, and the saves leave the drawing as it was.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/tables/OdDbTableContent.h"
#include "database/entities/tables/OdTableEntityRecords.h"
#include "database/entities/tables/OdValue.h"
#include "database/entities/testsupport/OdTestTableGrid.h"
#include "fileio/dxf/tests/DxfTestSupport.h"
#include "platform/win32/time/WinTime.h"
#include "runtime/values/OdJulianDateTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace dxf_test;

constexpr OdInt32 kRows = 8;
constexpr OdInt32 kColumns = 3;

std::vector<OdDbObjectId> tableIds(OdDbDatabase* database) {
  std::vector<OdDbObjectId> ids;
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
    if (!OdDbTable::cast(it->entity().get()).isNull())
      ids.push_back(it->objectId());
  return ids;
}

// The size of the table and the text of each cell.
std::string textFacts(const OdDbTable* table) {
  std::string text = std::to_string(table->numRows()) + "x" + std::to_string(table->numColumns());
  for (OdInt32 row = 0; row < table->numRows(); ++row)
    for (OdInt32 column = 0; column < table->numColumns(); ++column)
      text += ";" + narrow(table->textString(row, column));
  return text;
}

// The cells of the table: text, merged range, content colour and text height of each.
std::string contentFacts(const OdDbTable* table) {
  std::ostringstream text;
  text << table->numRows() << "x" << table->numColumns() << ";";
  for (OdInt32 row = 0; row < table->numRows(); ++row) {
    for (OdInt32 column = 0; column < table->numColumns(); ++column) {
      OdInt32 range[4] = {-1, -1, -1, -1};
      table->isMergedCell(row, column, &range[0], &range[1], &range[2], &range[3]);
      text << narrow(table->textString(row, column)) << "|" << range[0] << range[1] << range[2]
           << range[3] << "|" << int(table->contentColor(row, column).colorIndex()) << "|"
           << table->textHeight(row, column) << ";";
    }
  }
  return text.str();
}

// Every value the table files at the release, ids by handle: the entity grid up to 2007 (a table
// made in memory has none until a save builds it).
std::string filedRecord(const OdDbTable* table, OdDb::DwgVersion version) {
  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, version, table->database());
  // The bit stream's form, in which block references pack their scale.
  filer->setBitStream(true);
  if (const OdResult code = errorCodeOf([&] { table->writeDwgFields(filer); }); code != eOk)
    return "error " + std::to_string(int(code));
  std::ostringstream text;
  for (const OdTestFilerValue& value : filer->values())
    text << int(value.kind) << ":" << value.integer << "," << value.reals[0] << ","
         << value.text.ansiChars() << "," << OdUInt64(value.id.getHandle()) << ";";
  return text.str();
}

std::string savedText(OdDbDatabase* database, OdDb::SaveType format, OdDb::DwgVersion version) {
  const OdStreamBufPtr written = memoryStream(std::string());
  database->writeDrawing(written, format, version);
  return streamText(written.get());
}

// The items of the table's round-trip record, with the handles and classes of the objects held.
std::string roundTripFacts(const OdDbTable* table) {
  OdDbDatabase* database = table->database();
  std::string facts;
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(table->extensionDictionary().openObjectOrNull());
  const OdDbXrecordPtr record =
      dictionary.isNull()
          ? OdDbXrecordPtr()
          : OdDbXrecord::cast(dictionary->openEntryByName(u"ACAD_XREC_ROUNDTRIP").get());
  if (record.isNull())
    return facts;
  for (OdResBufPtr item = record->getResBufChain(database); !item.isNull(); item = item->next()) {
    facts += "#" + std::to_string(item->groupCode());
    if (item->groupCode() >= 330 && item->groupCode() <= 369) {
      const OdDbObjectId held = item->getObjectId(database);
      facts += ":" + std::to_string(OdUInt64(held.getHandle()));
      if (const OdDbObjectPtr object = held.openObjectOrNull())
        facts += ":" + narrow(object->getRxClass()->name());
    }
  }
  return facts;
}

// What a file holds of its one table: the table's record and its round-trip record with the
// objects that one holds (ids by handle). Header stamps and the handles of other objects a save
// makes differ from save to save; these do not.
std::string tableFileFacts(OdDbDatabase* database) {
  const std::vector<OdDbObjectId> ids = tableIds(database);
  if (ids.size() != 1)
    return "tables: " + std::to_string(ids.size());
  const OdDbTablePtr table = OdDbTable::cast(ids[0].openObjectOrThrow());
  return std::to_string(OdUInt64(table->objectId().getHandle())) + "#" +
         filedRecord(table, OdDb::kAC1015) + roundTripFacts(table);
}

class TableSave : public ::testing::Test {
protected:
  // A table of 8 rows by 3 with title and header, merged cells and cell formats.
  OdDbDatabasePtr makeDrawing(bool broken) {
    OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
    const OdDbTablePtr table = OdDbTable::createObject();
    table->setDatabaseDefaults(database.get());
    table->setSize(kRows, kColumns);
    for (OdInt32 row = 0; row < kRows; ++row) {
      table->setRowHeight(row, 1.0);
      for (OdInt32 column = 0; column < kColumns; ++column) {
        // The cells a merge covers hold no text.
        if (row >= 2 && row <= 3 && column <= 1 && (row != 2 || column != 0))
          continue;
        table->setTextString(
            row, column, OdString((std::to_string(row) + "." + std::to_string(column)).c_str()));
      }
    }
    table->mergeCells(2, 3, 0, 1);
    OdCmColor red;
    red.setColorIndex(1);
    table->setContentColor(4, 2, red);
    table->setTextHeight(5, 1, 0.5);
    if (broken) {
      OdTableBreakData& breaks = odTestTableBreakData(table.get());
      breaks.breakOptions = kOdTableBreakEnabled | kOdTableBreakRepeatTopLabels;
      breaks.breakFlowDirection = kOdTableBreakFlowRight;
      breaks.breakHeights.append(OdTableBreakHeight{OdGePoint3d(), 5.5, 0});
    }
    const OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(
        database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get());
    space->appendEntity(table.get());
    return database;
  }

  OdDbDatabasePtr readBack(const std::string& text) {
    return scope.host().readDrawingStream(memoryStream(text).get());
  }

  DxfEngineScope scope;
};

struct Form {
  OdDb::SaveType format;
  OdDb::DwgVersion version;
};

// Every release, DWG and DXF.
struct Release {
  OdDb::SaveType format;
  OdDb::DwgVersion version;
};
const Release kEveryRelease[] = {
    {OdDb::kDwg, OdDb::kAC1009},  {OdDb::kDwg, OdDb::kAC1012},  {OdDb::kDwg, OdDb::kAC1014},
    {OdDb::kDwg, OdDb::kAC1015},  {OdDb::kDwg, OdDb::kAC1018b}, {OdDb::kDwg, OdDb::kAC1021},
    {OdDb::kDwg, OdDb::kAC1024},  {OdDb::kDwg, OdDb::kAC1027},  {OdDb::kDxf, OdDb::kAC1009},
    {OdDb::kDxf, OdDb::kAC1012},  {OdDb::kDxf, OdDb::kAC1014},  {OdDb::kDxf, OdDb::kAC1015},
    {OdDb::kDxf, OdDb::kAC1018b}, {OdDb::kDxf, OdDb::kAC1021},  {OdDb::kDxf, OdDb::kAC1024},
    {OdDb::kDxf, OdDb::kAC1027}};

const std::vector<Form> kForms = {{OdDb::kDwg, OdDb::kAC1015},  {OdDb::kDwg, OdDb::kAC1018b},
                                  {OdDb::kDwg, OdDb::kAC1021},  {OdDb::kDxf, OdDb::kAC1015},
                                  {OdDb::kDxf, OdDb::kAC1018b}, {OdDb::kDxf, OdDb::kAC1021}};

// Read back, the table has its cells, merges and formats; a broken table is one table again with
// its break data wherever the round-trip sections are written (all but DXF 2000, where the
// later parts stay tables of their own). The drawing saved is as it was.
TEST_F(TableSave, TablesComeBackFromEveryReleaseFiledWithTheGrid) {
  for (const bool broken : {false, true}) {
    const OdDbDatabasePtr database = makeDrawing(broken);
    ASSERT_EQ(tableIds(database).size(), 1u);
    const OdDbObjectId id = tableIds(database)[0];
    const std::string expected = contentFacts(OdDbTable::cast(id.openObjectOrThrow()).get());
    const std::string grid = filedRecord(OdDbTable::cast(id.openObjectOrThrow()), OdDb::kAC1015);
    // A table made in memory has no grid until a save builds one (its record is "error 28"); the
    // save's roll-back takes the built grid back.
    for (const Form& form : kForms) {
      SCOPED_TRACE(::testing::Message()
                   << broken << " " << int(form.format) << " " << int(form.version));
      std::string text;
      ASSERT_EQ(errorCodeOf([&] { text = savedText(database, form.format, form.version); }), eOk);
      // The save left the table and the drawing as they were: no part tables, the same grid.
      EXPECT_EQ(tableIds(database).size(), 1u);
      EXPECT_EQ(filedRecord(OdDbTable::cast(id.openObjectOrThrow()), OdDb::kAC1015), grid);
      EXPECT_EQ(contentFacts(OdDbTable::cast(id.openObjectOrThrow()).get()), expected);

      OdDbDatabasePtr back;
      ASSERT_EQ(errorCodeOf([&] { back = readBack(text); }), eOk);
      const std::vector<OdDbObjectId> tables = tableIds(back);
      ASSERT_FALSE(tables.empty());
      const OdDbTablePtr table = OdDbTable::cast(tables[0].openObjectOrThrow());
      if (broken && form.format == OdDb::kDxf && form.version == OdDb::kAC1015) {
        // Title, header, the merged rows 2-3, row 4 and row 5 (the one group over the limit) in
        // the first part.
        EXPECT_GT(tables.size(), 1u);
        EXPECT_EQ(table->numRows(), 6);
        continue;
      }
      EXPECT_EQ(tables.size(), 1u);
      EXPECT_EQ(contentFacts(table.get()), expected);
      if (broken)
        EXPECT_NE(odTestTableBreakData(table.get()).breakOptions & kOdTableBreakEnabled, 0);
    }
  }
}

// A table with break data saved as DWG 2010 or 2013 (which file the break data themselves)
// carries the 2008 round-trip section too, stays one table in the file and reads back with its
// break data.
TEST_F(TableSave, BrokenTablesOfLaterReleasesCarryThe2008Section) {
  const OdDbDatabasePtr database = makeDrawing(true);
  const OdDbObjectId id = tableIds(database)[0];
  for (const OdDb::DwgVersion version : {OdDb::kAC1024, OdDb::kAC1027}) {
    SCOPED_TRACE(int(version));
    OdDbDatabasePtr back;
    ASSERT_EQ(errorCodeOf([&] { back = readBack(savedText(database, OdDb::kDwg, version)); }), eOk);
    const std::vector<OdDbObjectId> tables = tableIds(back);
    ASSERT_EQ(tables.size(), 1u);
    const OdDbTablePtr table = OdDbTable::cast(tables[0].openObjectOrThrow());
    EXPECT_EQ(table->objectId().getHandle(), id.getHandle());
    EXPECT_NE(odTestTableBreakData(table.get()).breakOptions & kOdTableBreakEnabled, 0);
    EXPECT_EQ(roundTripFacts(table.get()).rfind("#102", 0), 0u) << roundTripFacts(table.get());
  }
}

// Typed values with formats of their own: every file that carries the round-trip sections (DWG
// 2000 to 2007, DXF 2004 and 2007) gives back the value with its format, and so the text it
// shows. DXF 2000 carries the grid alone, whose cells keep the text shown.
TEST_F(TableSave, CellValueFormatsComeBackWhereTheSectionsAreWritten) {
  const OdDbDatabasePtr database = makeDrawing(false);
  const OdDbObjectId id = tableIds(database)[0];
  struct Cell {
    OdInt32 row;
    OdInt32 column;
    double value;
    const OdChar* format;
    const char* shown;
  };
  const std::vector<Cell> cells = {{6, 1, 1234.5678, u"%lu2%pr2", "1234.57"},
                                   {7, 2, 0.5, u"%lu2%pr3", "0.500"}};
  {
    const OdDbTablePtr table = OdDbTable::cast(id.openObjectOrThrow(OdDb::kForWrite));
    for (const Cell& cell : cells) {
      OdValue value(cell.value);
      value.setFormat(cell.format);
      odTestTableContent(table)->setValue(cell.row, cell.column, value);
    }
  }
  for (const Form& form : kForms) {
    SCOPED_TRACE(::testing::Message() << int(form.format) << " " << int(form.version));
    OdDbDatabasePtr back;
    ASSERT_EQ(errorCodeOf([&] { back = readBack(savedText(database, form.format, form.version)); }),
              eOk);
    const OdDbTablePtr table =
        OdDbTable::cast(back->getObjectIdByHandle(id.getHandle()).openObjectOrNull().get());
    ASSERT_FALSE(table.isNull());
    const bool sections = !(form.format == OdDb::kDxf && form.version == OdDb::kAC1015);
    for (const Cell& cell : cells) {
      EXPECT_EQ(narrow(table->textString(cell.row, cell.column)), cell.shown);
      if (!sections)
        continue;
      const OdValue value = odTestTableContent(table)->getValue(cell.row, cell.column);
      EXPECT_EQ(value.dataType(), kOdValueDouble);
      EXPECT_EQ(value.getDouble(), cell.value);
      EXPECT_EQ(value.getFormat(), OdString(cell.format));
    }
  }
}

// A table read back from an older release and saved again: unchanged, it is filed as it was read,
// with its round-trip records under their handles, save after save; changed, its records are
// written again in place, so two saves still agree, and the read gives the change back.
TEST_F(TableSave, SavesOfATableReadFromAnOlderReleaseRepeatAndLeaveItAsItWas) {
  for (const Form& form : {kForms[0], kForms[1], kForms[4]}) {
    SCOPED_TRACE(::testing::Message() << int(form.format) << " " << int(form.version));
    const OdDbDatabasePtr source = makeDrawing(false);
    const OdDbDatabasePtr database = readBack(savedText(source, form.format, form.version));
    ASSERT_EQ(tableIds(database).size(), 1u);
    const OdDbObjectId id = tableIds(database)[0];
    const auto state = [&] {
      const OdDbTablePtr table = OdDbTable::cast(id.openObjectOrThrow());
      return filedRecord(table, OdDb::kAC1015) + "#" + contentFacts(table.get()) + "#" +
             std::to_string(OdUInt64(table->extensionDictionary().getHandle()));
    };
    const std::string before = state();
    const std::string first = savedText(database, form.format, form.version);
    EXPECT_EQ(state(), before);
    const OdDbDatabasePtr firstBack = readBack(first);
    // Filed as read: the records the table came with, under their handles.
    EXPECT_EQ(tableFileFacts(firstBack), tableFileFacts(database));
    EXPECT_EQ(tableFileFacts(readBack(savedText(database, form.format, form.version))),
              tableFileFacts(firstBack));
    EXPECT_EQ(contentFacts(OdDbTable::cast(tableIds(firstBack)[0].openObjectOrThrow())),
              contentFacts(OdDbTable::cast(id.openObjectOrThrow())));

    OdDbTable::cast(id.openObjectOrThrow(OdDb::kForWrite))->setTextString(6, 2, u"changed");
    const std::string changed = state();
    const std::string again = savedText(database, form.format, form.version);
    EXPECT_EQ(state(), changed);
    const OdDbDatabasePtr back = readBack(again);
    // The records are written again in place: no new objects for them.
    EXPECT_EQ(roundTripFacts(OdDbTable::cast(tableIds(back)[0].openObjectOrThrow())),
              roundTripFacts(OdDbTable::cast(tableIds(firstBack)[0].openObjectOrThrow())));
    EXPECT_EQ(tableFileFacts(readBack(savedText(database, form.format, form.version))),
              tableFileFacts(back));
    EXPECT_EQ(narrow(OdDbTable::cast(tableIds(back)[0].openObjectOrThrow())->textString(6, 2)),
              "changed");
  }
}

// A table read from a file, DWG or DXF, of a release that files the entity grid or of one that
// does not, and then edited: every save that keeps it a table files the edit, and the read
// gives it back, whatever round-trip records the table came with.
TEST_F(TableSave, AnEditOfATableReadFromAFileReachesEverySave) {
  const std::vector<Form> forms = {kForms[0],
                                   kForms[1],
                                   kForms[2],
                                   kForms[3],
                                   kForms[4],
                                   kForms[5],
                                   {OdDb::kDxf, OdDb::kAC1024}};
  for (const char* file : {"acadsharp/sample_AC1015.dwg", "acadsharp/sample_AC1027.dwg",
                           "acadsharp/sample_AC1018_ascii.dxf"}) {
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    const std::vector<OdDbObjectId> ids = tableIds(database);
    ASSERT_FALSE(ids.empty()) << file;
    // The last text cell of the first table that no merge covers.
    OdInt32 row = -1;
    OdInt32 column = -1;
    {
      const OdDbTablePtr table = OdDbTable::cast(ids[0].openObjectOrThrow());
      for (OdInt32 r = 0; r < table->numRows(); ++r)
        for (OdInt32 c = 0; c < table->numColumns(); ++c)
          if (table->cellType(r, c) == kOdTableCellText && !table->isMergedCell(r, c)) {
            row = r;
            column = c;
          }
    }
    ASSERT_GE(row, 0) << file;
    const OdDbHandle handle = ids[0].getHandle();
    OdDbTable::cast(ids[0].openObjectOrThrow(OdDb::kForWrite))
        ->setTextString(row, column, u"edited");
    for (const Form& form : forms) {
      SCOPED_TRACE(::testing::Message()
                   << file << " " << int(form.format) << " " << int(form.version));
      std::string text;
      ASSERT_EQ(errorCodeOf([&] { text = savedText(database, form.format, form.version); }), eOk);
      OdDbDatabasePtr back;
      ASSERT_EQ(errorCodeOf([&] { back = readBack(text); }), eOk);
      const OdDbTablePtr table =
          OdDbTable::cast(back->getObjectIdByHandle(handle).openObjectOrNull().get());
      ASSERT_FALSE(table.isNull());
      EXPECT_EQ(narrow(table->textString(row, column)), "edited");
      // Saved again from what was read, the edit stays.
      OdDbDatabasePtr again;
      ASSERT_EQ(errorCodeOf([&] { again = readBack(savedText(back, form.format, form.version)); }),
                eOk);
      const OdDbTablePtr second =
          OdDbTable::cast(again->getObjectIdByHandle(handle).openObjectOrNull().get());
      ASSERT_FALSE(second.isNull());
      EXPECT_EQ(narrow(second->textString(row, column)), "edited");
    }
  }
}

// What a drawing holds beside its tables' own objects: the counts of tables, xrecords and data
// tables, live.
std::string drawingCounts(OdDbDatabase* database) {
  int tables = 0;
  int xrecords = 0;
  int dataTables = 0;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
    if (object.isNull())
      continue;
    tables += OdDbTable::cast(object.get()).isNull() ? 0 : 1;
    xrecords += OdDbXrecord::cast(object.get()).isNull() ? 0 : 1;
    const OdString name = object->getRxClass()->name();
    dataTables += name == u"AcDbDataTable" ? 1 : 0;
  }
  return std::to_string(tables) + "/" + std::to_string(xrecords) + "/" + std::to_string(dataTables);
}

// The corpus tables saved to 2000 DWG, 2004 DXF and R12 DXF with SAVEROUNDTRIP on and off: read
// back, a table with the same cells wherever the round-trip sections are written (with the same
// texts where the release keeps the table without them), else a reference of its block under the
// table's handle. Each save leaves the drawing as it was: the same cells, no part
// tables, xrecords or data tables left.
TEST_F(TableSave, CorpusTablesThroughOlderReleasesWithAndWithoutRoundTripData) {
  struct Case {
    OdDb::SaveType format;
    OdDb::DwgVersion version;
    bool roundTrip;
    bool table;
  };
  const std::vector<Case> cases = {
      {OdDb::kDwg, OdDb::kAC1015, true, true},  {OdDb::kDwg, OdDb::kAC1015, false, false},
      {OdDb::kDxf, OdDb::kAC1018b, true, true}, {OdDb::kDxf, OdDb::kAC1018b, false, true},
      {OdDb::kDxf, OdDb::kAC1009, true, false}, {OdDb::kDxf, OdDb::kAC1009, false, false}};
  struct RoundTripScope {
    explicit RoundTripScope(OdDbHostAppServices& host) : host(host) {}
    ~RoundTripScope() { host.setSAVEROUNDTRIP(true); }
    OdDbHostAppServices& host;
  } restore(scope.host());
  for (const char* file : {"acadsharp/sample_AC1018.dwg", "acadsharp/sample_AC1027.dwg",
                           "acadsharp/sample_AC1018_ascii.dxf", "libredwg/2000/TS1.dwg"}) {
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    const std::vector<OdDbObjectId> ids = tableIds(database);
    ASSERT_FALSE(ids.empty()) << file;
    std::vector<std::string> cells;
    for (const OdDbObjectId& id : ids)
      cells.push_back(contentFacts(OdDbTable::cast(id.openObjectOrThrow())));
    const std::string counts = drawingCounts(database);
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message()
                   << file << " " << int(c.format) << " " << int(c.version) << " " << c.roundTrip);
      scope.host().setSAVEROUNDTRIP(c.roundTrip);
      std::string text;
      ASSERT_EQ(errorCodeOf([&] { text = savedText(database, c.format, c.version); }), eOk);
      EXPECT_EQ(drawingCounts(database), counts);
      OdDbDatabasePtr back;
      ASSERT_EQ(errorCodeOf([&] { back = readBack(text); }), eOk);
      for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(contentFacts(OdDbTable::cast(ids[i].openObjectOrThrow())), cells[i]);
        const OdDbObjectPtr read = back->getObjectIdByHandle(ids[i].getHandle()).openObjectOrNull();
        ASSERT_FALSE(read.isNull());
        const OdDbTablePtr table = OdDbTable::cast(read.get());
        EXPECT_EQ(!table.isNull(), c.table);
        if (table.isNull())
          EXPECT_FALSE(OdDbBlockReference::cast(read.get()).isNull());
        else if (c.roundTrip)
          EXPECT_EQ(contentFacts(table), cells[i]);
        else {
          EXPECT_EQ(textFacts(table), textFacts(OdDbTable::cast(ids[i].openObjectOrThrow())));
          // Without round-trip data no record goes with the table, not even one it was read with.
          EXPECT_EQ(roundTripFacts(table), "");
        }
      }
    }
  }
}

// The "*T" block records of a drawing that are live, by name.
std::vector<std::string> liveTableBlocks(OdDbDatabase* database) {
  std::vector<std::string> names;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(OdDbObjectId(it.stub()).openObjectOrNull().get());
    if (!block.isNull() && block->getName().leftPart(2) == u"*T")
      names.push_back(narrow(block->getName()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The tables of DXF files keep their blocks through DWG 2000: read back, every "*T" block
// record is live and each table is a table naming a "*T" block of its own.
TEST_F(TableSave, DxfTablesKeepTheirBlocksThroughDwg) {
  for (const char* file : {"acadsharp/sample_AC1018_ascii.dxf", "libredwg/example_2000.dxf"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    const std::size_t tables = tableIds(database).size();
    ASSERT_GT(tables, 0u);
    OdDbDatabasePtr back;
    ASSERT_EQ(errorCodeOf([&] { back = readBack(savedText(database, OdDb::kDwg, OdDb::kAC1015)); }),
              eOk);
    EXPECT_EQ(liveTableBlocks(back).size(), liveTableBlocks(database).size());
    const std::vector<OdDbObjectId> ids = tableIds(back);
    EXPECT_EQ(ids.size(), tables);
    std::vector<OdDbObjectId> blocks;
    for (const OdDbObjectId& id : ids) {
      const OdDbTablePtr table = OdDbTable::cast(id.openObjectOrThrow());
      const OdDbBlockTableRecordPtr block =
          OdDbBlockTableRecord::cast(table->blockTableRecord().openObjectOrNull().get());
      ASSERT_FALSE(block.isNull());
      EXPECT_EQ(block->getName().leftPart(2), OdString(u"*T"));
      EXPECT_FALSE(block->newIterator()->done());
      blocks.push_back(block->objectId());
    }
    std::sort(blocks.begin(), blocks.end());
    EXPECT_EQ(std::unique(blocks.begin(), blocks.end()), blocks.end());
  }
}

// A clock that stands still, so that saves stamp the same update time.
void fixedClock(SYSTEMTIME* time) {
  *time = SYSTEMTIME{};
  time->wYear = 2024;
  time->wMonth = 3;
  time->wDay = 1;
  time->wHour = 12;
}

// A save leaves the drawing as it found it, its handle seed included, although its conversion
// makes objects (round-trip records of tables and of the drawing) that its roll-back erases: two
// saves to the same release write the same bytes. The first save of a drawing made in memory
// makes its standard dictionaries and block ends, which stay; a drawing read from a file keeps
// its handle seed from the first save on.
TEST_F(TableSave, TwoSavesWriteTheSameBytes) {
  struct ClockScope {
    ClockScope() : previous(odrxSetLocalClockReader(&fixedClock)) {}
    ~ClockScope() { odrxSetLocalClockReader(previous); }
    OdLocalClockReader previous;
  } clock;
  // DWG files count the saves of a drawing: each save here counts as the first.
  const auto resetSaveCounts = [](OdDbDatabase* database) {
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
    impl->m_saveCount = 0;
    impl->m_saveCountSecond = 0;
  };
  std::vector<OdDbDatabasePtr> drawings = {makeDrawing(false), makeDrawing(true)};
  for (const char* file : {"acadsharp/sample_AC1018_ascii.dxf", "acadsharp/sample_AC1027.dwg"})
    drawings.push_back(scope.host().readDrawingStream(corpusStream(file)));
  for (std::size_t index = 0; index < drawings.size(); ++index) {
    const OdDbDatabasePtr& database = drawings[index];
    SCOPED_TRACE(index);
    const OdUInt64 loaded = OdUInt64(database->handseed());
    savedText(database, OdDb::kDwg, OdDb::kAC1015);
    if (index >= 2)
      EXPECT_EQ(OdUInt64(database->handseed()), loaded);
    for (const Form& form : {kForms[0], kForms[1], kForms[4]}) {
      SCOPED_TRACE(::testing::Message() << int(form.format) << " " << int(form.version));
      const OdUInt64 seed = OdUInt64(database->handseed());
      resetSaveCounts(database);
      const std::string first = savedText(database, form.format, form.version);
      EXPECT_EQ(OdUInt64(database->handseed()), seed);
      resetSaveCounts(database);
      const std::string second = savedText(database, form.format, form.version);
      EXPECT_EQ(OdUInt64(database->handseed()), seed);
      EXPECT_TRUE(first == second);
    }
  }
}

// The ACAD_TABLE records of a DXF text, in their order.
std::vector<std::string> tableRecords(const std::string& text) {
  std::vector<std::string> records;
  std::istringstream lines(text);
  std::string code;
  std::string value;
  bool inTable = false;
  while (std::getline(lines, code) && std::getline(lines, value)) {
    if (!value.empty() && value.back() == '\r')
      value.pop_back();
    const int group = std::stoi(code);
    if (group == 0) {
      inTable = value == "ACAD_TABLE";
      if (inTable)
        records.emplace_back();
    }
    if (inTable)
      records.back() += std::to_string(group) + " " + value + "\n";
  }
  return records;
}

// A table read from DWG goes through DXF with the grid it files: its ACAD_TABLE records read
// back and written again are the ones first written. A cell's edge values above the 16 bits DXF
// files before 2007 hold for its flags come back (sample_AC1015's left edge visibility); a
// table read from a release that files no grid (sample_AC1027) gets the grid of its content at
// the load, and 2007 files give its content back.
TEST_F(TableSave, ATableReadFromDwgKeepsItsGridThroughDxf) {
  for (const char* file : {"acadsharp/sample_AC1015.dwg", "acadsharp/sample_AC1027.dwg"}) {
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    const std::vector<OdDbObjectId> ids = tableIds(database);
    ASSERT_FALSE(ids.empty()) << file;
    for (const OdDbObjectId& id : ids) {
      const OdDbTablePtr table = OdDbTable::cast(id.openObjectOrThrow());
      EXPECT_EQ(odTestTableGrid(table.get()).rows, table->numRows()) << file;
      EXPECT_EQ(odTestTableGrid(table.get()).columns, table->numColumns()) << file;
    }
    for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1018b, OdDb::kAC1021}) {
      SCOPED_TRACE(::testing::Message() << file << " " << int(version));
      // DWG files give the content back, value formats included.
      OdDbDatabasePtr dwg;
      ASSERT_EQ(errorCodeOf([&] { dwg = readBack(savedText(database, OdDb::kDwg, version)); }),
                eOk);
      for (const OdDbObjectId& id : ids) {
        const OdDbTablePtr read =
            OdDbTable::cast(dwg->getObjectIdByHandle(id.getHandle()).openObjectOrNull().get());
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(odTestTableGrid(read.get()).rows, read->numRows());
        EXPECT_EQ(contentFacts(read.get()),
                  contentFacts(OdDbTable::cast(id.openObjectOrThrow()).get()));
      }
      const std::string first = savedText(database, OdDb::kDxf, version);
      OdDbDatabasePtr back;
      ASSERT_EQ(errorCodeOf([&] { back = readBack(first); }), eOk);
      EXPECT_EQ(tableRecords(savedText(back, OdDb::kDxf, version)), tableRecords(first));
      for (const OdDbObjectId& id : ids) {
        const OdDbTablePtr table = OdDbTable::cast(id.openObjectOrThrow());
        const OdDbTablePtr read =
            OdDbTable::cast(back->getObjectIdByHandle(id.getHandle()).openObjectOrNull().get());
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(odTestTableGrid(read.get()).rows, table->numRows());
        if (version == OdDb::kAC1021)
          EXPECT_EQ(contentFacts(read.get()), contentFacts(table.get()));
      }
    }
  }
}

// Binary DXF is DXF: a 2000 file carries the grid without round-trip records, an R14 file the
// table's block reference, as text files do.
TEST_F(TableSave, BinaryDxfFilesTablesAsTextDxfDoes) {
  const OdDbDatabasePtr database = makeDrawing(false);
  const std::string expected =
      contentFacts(OdDbTable::cast(tableIds(database)[0].openObjectOrThrow()));
  for (const OdDb::SaveType format : {OdDb::kDxf, OdDb::kDxb}) {
    SCOPED_TRACE(int(format));
    const OdDbDatabasePtr back = readBack(savedText(database, format, OdDb::kAC1015));
    ASSERT_EQ(tableIds(back).size(), 1u);
    EXPECT_EQ(tableFileFacts(back).find("#102"), std::string::npos);
    EXPECT_EQ(contentFacts(OdDbTable::cast(tableIds(back)[0].openObjectOrThrow())), expected);
    EXPECT_TRUE(tableIds(readBack(savedText(database, format, OdDb::kAC1014))).empty());
  }
}

// The groups of a DXF text, in order.
DxfGroups groupsOf(const std::string& text) {
  DxfGroups groups;
  std::istringstream in(text);
  std::string code;
  std::string value;
  const auto trimmed = [](std::string line) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    return line;
  };
  while (std::getline(in, code) && std::getline(in, value))
    groups.emplace_back(std::stoi(trimmed(code)), trimmed(value));
  return groups;
}

// The range [begin, end) of the groups of the record of the type and handle.
std::pair<std::size_t, std::size_t> recordOf(const DxfGroups& groups, const std::string& type,
                                             const std::string& handle) {
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i] != DxfGroups::value_type{0, type} ||
        groups[i + 1] != DxfGroups::value_type{5, handle})
      continue;
    std::size_t end = i + 1;
    while (end < groups.size() && groups[end].first != 0)
      ++end;
    return {i, end};
  }
  return {0, 0};
}

// A table whose DXF record holds fewer sizes than its counts, or counts without cells, and a
// table style whose flow direction (70) is neither 0 nor 1 (in the corpus drawing with its other
// entities left out): each loads with a warning that names it, the readers bring it in step,
// and it saves to every release and reads back with its rows and columns.
TEST_F(TableSave, DamagedTablesAndStylesSaveToEveryRelease) {
  const DxfGroups original = groupsOf(readText(corpusPath("acadsharp/sample_AC1018_ascii.dxf")));
  const auto table = recordOf(original, "ACAD_TABLE", "528");
  const auto style = recordOf(original, "TABLESTYLE", "87");
  ASSERT_LT(table.first, table.second);
  ASSERT_LT(style.first, style.second);
  for (const bool withoutCells : {false, true}) {
    SCOPED_TRACE(withoutCells ? "counts without cells" : "fewer sizes than counts");
    DxfGroups damaged;
    int heights = 0;
    int widths = 0;
    bool inEntities = false;
    bool kept = true;
    bool inCells = false;
    for (std::size_t i = 0; i < original.size(); ++i) {
      const auto& [code, value] = original[i];
      if (code == 2 && i > 0 && original[i - 1] == DxfGroups::value_type{0, "SECTION"})
        inEntities = value == "ENTITIES";
      if (code == 0) {
        kept = !inEntities || value == "ACAD_TABLE" || value == "VIEWPORT" || value == "ENDSEC";
        inEntities = inEntities && value != "ENDSEC";
      }
      if (!kept)
        continue;
      if (i >= table.first && i < table.second) {
        inCells = inCells || (withoutCells && code == 171);
        if (inCells && code < 1000)
          continue;
        if (!withoutCells && ((code == 141 && ++heights > 3) || (code == 142 && ++widths > 1)))
          continue;
      }
      if (i > style.first && i < style.second && code == 70) {
        damaged.emplace_back(70, "5");
        continue;
      }
      damaged.emplace_back(code, value);
    }
    scope.host().m_texts.clear();
    OdDbDatabasePtr database;
    ASSERT_EQ(errorCodeOf([&] { database = loadDxf(scope.host(), dxfText(damaged)); }), eOk);
    const auto warned = [&](const std::string& start) {
      return std::any_of(scope.host().m_texts.begin(), scope.host().m_texts.end(),
                         [&](const OdString& text) { return narrow(text).rfind(start, 0) == 0; });
    };
    const auto allWarnings = [&] {
      std::string all;
      for (const OdString& text : scope.host().m_texts)
        all += narrow(text) + "\n";
      return all;
    };
    EXPECT_TRUE(warned("AcDbTable(528): Grid of 7 rows and 3 columns with ")) << allWarnings();
    EXPECT_TRUE(warned("AcDbTableStyle(87): Flow direction 5"));
    EXPECT_EQ(
        OdDbTableStyle::cast(database->getObjectIdByHandle(OdDbHandle(0x87)).openObjectOrThrow())
            ->flowDirection(),
        0);
    const OdDbTablePtr loaded =
        OdDbTable::cast(database->getObjectIdByHandle(OdDbHandle(0x528)).openObjectOrThrow());
    ASSERT_EQ(loaded->numRows(), 7);
    ASSERT_EQ(loaded->numColumns(), 3);
    EXPECT_EQ(filedRecord(loaded, OdDb::kAC1015).rfind("error", 0), std::string::npos);
    for (const Release& release : kEveryRelease) {
      SCOPED_TRACE(::testing::Message() << int(release.format) << " " << int(release.version));
      OdDbDatabasePtr back;
      ASSERT_EQ(errorCodeOf(
                    [&] { back = readBack(savedText(database, release.format, release.version)); }),
                eOk);
      if (release.version == OdDb::kAC1009 ||
          (release.format == OdDb::kDxf && release.version <= OdDb::kAC1014))
        continue; // the table is its block there
      const OdDbTablePtr table =
          OdDbTable::cast(back->getObjectIdByHandle(OdDbHandle(0x528)).openObjectOrNull());
      ASSERT_FALSE(table.isNull());
      EXPECT_EQ(table->numRows(), 7);
      EXPECT_EQ(table->numColumns(), 3);
    }
  }
}

} // namespace
