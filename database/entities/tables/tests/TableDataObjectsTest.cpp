/*
 * Checks how linked data, table geometry and data link classes register, and how the first two are
 * filed to DWG and DXF. Fixtures open a drawing and register the classes around each test. The
 * tests write an object to a recording filer, compare the recorded kinds or group codes with lists
 * built by hand, and read the record into a new object. Geometry objects are compared through one
 * text form of their values. Other tests write records by hand, to try groups in an unusual order
 * and counts that are out of range. Registration is shared state, so a test that unregisters must
 * register again before its fixture ends.
 */
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/testsupport/OdTestStreamDwgFiler.h"
#include "database/entities/tables/OdDbDataLink.h"
#include "database/entities/tables/OdDbLinkedData.h"
#include "database/entities/tables/OdDbLinkedTableData.h"
#include "database/entities/tables/OdDbTableGeometry.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Kind = OdTestFilerValueKind;

// The table data classes registered for one test.
class TableDataScope {
public:
  // Registering twice raises an error, so two of these scopes must not be alive at the same time.
  TableDataScope() { oddbRegisterTableDataClasses(); }
  ~TableDataScope() { oddbUnregisterTableDataClasses(); }
  TableDataScope(const TableDataScope&) = delete;
  TableDataScope& operator=(const TableDataScope&) = delete;
};

class TableDataObjects : public ::testing::Test {
protected:
  // Each call gives a new, empty filer, so a test can hold several records at once without their
  // groups mixing.
  OdTestDxfFilerPtr dxf() const {
    return OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  }

  // Members are built in this order and destroyed in reverse: the classes are unregistered while
  // the drawing is still open, and the entity scope goes last.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  TableDataScope classes;
};

class LinkedData : public TableDataObjects {};
class TableGeometryObject : public TableDataObjects {
protected:
  // A 2 by 3 grid whose cell (1, 2) holds values away from zero and two contents.
  OdDbTableGeometryPtr filledGeometry() const {
    // The size comes first, since setCell needs the cell to exist. The other five cells keep their
    // defaults, so a round trip also covers cells without contents.
    const OdDbTableGeometryPtr geometry = OdDbTableGeometry::createObject();
    geometry->setSize(2, 3);
    OdTableCellGeometry cell;
    cell.flags = 3;
    cell.firstSize = 25.1;
    cell.secondSize = 9.0;
    cell.objectId = drawing.layerZeroId;
    // The index goes into some of the values so that the two contents differ, for example 274.7
    // and 275.7 in x. Swapped or repeated contents would then show in the comparison.
    for (int i = 0; i < 2; ++i) {
      OdTableContentGeometry content;
      content.firstVector = OdGeVector3d(274.7 + i, -2.5, 0.0);
      content.secondVector = OdGeVector3d(285.75, -5.5, 1.0 + i);
      content.sizes[0] = 22.1;
      content.sizes[1] = 6.0;
      content.sizes[2] = 22.1 + i;
      content.sizes[3] = 6.5;
      cell.contents.append(content);
    }
    // Row 1, column 2 is the last cell in row order, at index 1 * 3 + 2 = 5. The expected lists in
    // the filing tests count on that index.
    geometry->setCell(1, 2, cell);
    return geometry;
  }
};

// Every value of a geometry object, cell by cell.
std::string describe(const OdDbTableGeometry* geometry) {
  // The stream keeps its default of six significant digits, so a smaller difference between two
  // objects does not show in the text.
  std::ostringstream text;
  text << geometry->numRows() << "x" << geometry->numColumns();
  for (OdInt32 row = 0; row < geometry->numRows(); ++row) {
    for (OdInt32 column = 0; column < geometry->numColumns(); ++column) {
      const OdTableCellGeometry cell = geometry->getCell(row, column);
      // The stored count is printed beside the contents themselves, so a count that disagrees with
      // the array is visible. An object id is given by its handle number, which is 0 for a null
      // id.
      text << "; " << cell.flags << " " << cell.firstSize << " " << cell.secondSize << " "
           << OdUInt64(cell.objectId.getHandle()) << " " << cell.contentCount;
      for (const OdTableContentGeometry& content : cell.contents) {
        text << " [" << content.firstVector.x << " " << content.firstVector.y << " "
             << content.firstVector.z << " " << content.secondVector.x << " "
             << content.secondVector.y << " " << content.secondVector.z;
        for (const double size : content.sizes)
          text << " " << size;
        text << "]";
      }
    }
  }
  return text.str();
}

TEST_F(LinkedData, ClassesRegisterWithTheirFileValues) {
  struct Row {
    OdRxClass* descriptor;
    const OdChar* name;
    const OdChar* dxfName;
    const OdChar* application;
    OdInt32 maintenance;
  };
  // Linked data and linked table data have an empty DXF name and application, while the other two
  // carry both.
  const std::vector<Row> rows = {
      {OdDbLinkedData::classDescriptor(), u"AcDbLinkedData", u"", u"", 25},
      {OdDbLinkedTableData::classDescriptor(), u"AcDbLinkedTableData", u"", u"", 25},
      {OdDbTableGeometry::classDescriptor(), u"AcDbTableGeometry", u"TABLEGEOMETRY",
       u"ObjectDBX Classes", 1},
      {OdDbDataLink::classDescriptor(), u"AcDbDataLink", u"DATALINK", u"ObjectDBX Classes", 25},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(OdString(row.name).ansiChars());
    ASSERT_NE(row.descriptor, nullptr);
    EXPECT_EQ(row.descriptor->name(), row.name);
    EXPECT_EQ(row.descriptor->dxfClassName(), row.dxfName);
    EXPECT_EQ(row.descriptor->applicationName(), row.application);
    OdInt32 maintenance = 0;
    // The call returns the main version and fills in the maintenance number through the pointer.
    // The main version is the same for the four classes, so only the maintenance number is kept
    // per row.
    EXPECT_EQ(row.descriptor->classVersion(&maintenance), 27);
    EXPECT_EQ(maintenance, row.maintenance);
    EXPECT_EQ(row.descriptor->proxyFlags(), 0x480u);
    EXPECT_EQ(row.descriptor->customFlags(), 128u);
  }
  EXPECT_EQ(OdDbLinkedTableData::classDescriptor()->parentClass(),
            OdDbLinkedData::classDescriptor());
  // The lambda discards any result, so the code can only come from an error that is thrown;
  // odTestCodeOf catches it and hands back its code.
  EXPECT_EQ(odTestCodeOf([] { oddbRegisterTableDataClasses(); }), eExtendedError);
  // The failed registration left the first registration in place.
  EXPECT_NE(OdDbLinkedData::classDescriptor(), nullptr);
  oddbUnregisterTableDataClasses();
  EXPECT_EQ(odTestCodeOf([] { oddbUnregisterTableDataClasses(); }), eNotInitializedYet);
  // The fixture's destructor unregisters once more. Without this line that call would throw out of
  // a destructor, which ends the whole test program.
  oddbRegisterTableDataClasses();
}

TEST_F(LinkedData, NameAndDescriptionInDwgAndDxf) {
  const OdDbLinkedDataPtr data = OdDbLinkedData::createObject();
  // Empty strings are written all the same.
  const OdTestDxfFilerPtr empty = dxf();
  data->writeDxfFields(empty);
  EXPECT_EQ(empty->groupCodes(), (std::vector<int>{100, 1, 300}));
  const OdTestDwgFilerPtr emptyDwg = OdTestDwgFiler::create();
  data->writeDwgFields(emptyDwg);
  const std::vector<Kind> kinds = emptyDwg->kinds();
  // This has to be an ASSERT: with fewer than two values, end() - 2 below would point before the
  // start of the vector.
  ASSERT_GE(kinds.size(), 2u);
  // Only the last two kinds are compared, because the values of the base class come first and
  // their number does not matter here.
  EXPECT_EQ(std::vector<Kind>(kinds.end() - 2, kinds.end()),
            (std::vector<Kind>{Kind::String, Kind::String}));
  EXPECT_EQ(emptyDwg->values().back().text, u"");

  data->setName(u"Table 1");
  data->setDescription(u"表格");
  const OdTestDxfFilerPtr filer = dxf();
  data->writeDxfFields(filer);
  // The DXF filer must go back to its first group before it is read. The DWG filer further down is
  // read straight after writing, as it keeps a separate read position.
  filer->rewind();
  const OdDbLinkedDataPtr fromDxf = OdDbLinkedData::createObject();
  EXPECT_EQ(fromDxf->readDxfFields(filer), eOk);
  EXPECT_EQ(fromDxf->getName(), u"Table 1");
  EXPECT_EQ(fromDxf->getDescription(), u"表格");
  const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create();
  data->writeDwgFields(dwg);
  const OdDbLinkedDataPtr fromDwg = OdDbLinkedData::createObject();
  EXPECT_EQ(fromDwg->readDwgFields(dwg), eOk);
  EXPECT_EQ(fromDwg->getName(), u"Table 1");
  EXPECT_EQ(fromDwg->getDescription(), u"表格");
}

TEST_F(LinkedData, DxfReaderSkipsOtherGroupsAndMissingMarker) {
  const OdTestDxfFilerPtr filer = dxf();
  filer->writeSubclassMarker(u"AcDbLinkedData");
  filer->writeString(1, u"name");
  // Groups 90 and 2 do not belong to this class. They stand between 1 and 300 to show that the
  // reader passes over them and goes on, instead of stopping at the first unknown code.
  filer->writeInt32(90, 4);
  filer->writeString(2, u"other");
  filer->writeString(300, u"description");
  filer->writeSubclassMarker(u"AcDbLinkedTableData");
  filer->rewind();
  const OdDbLinkedDataPtr data = OdDbLinkedData::createObject();
  EXPECT_EQ(data->readDxfFields(filer), eOk);
  EXPECT_EQ(data->getName(), u"name");
  EXPECT_EQ(data->getDescription(), u"description");
  // The reader stops at the next subclass.
  EXPECT_EQ(filer->nextItem(), 100);

  // Without its subclass marker the record is not taken as this class's data: the call still
  // succeeds and the name stays empty.
  const OdTestDxfFilerPtr without = dxf();
  without->writeString(1, u"name");
  without->rewind();
  const OdDbLinkedDataPtr untouched = OdDbLinkedData::createObject();
  EXPECT_EQ(untouched->readDxfFields(without), eOk);
  EXPECT_EQ(untouched->getName(), u"");
}

TEST_F(TableGeometryObject, DwgRoundTripKeepsEveryValue) {
  const OdDbTableGeometryPtr geometry = filledGeometry();
  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  const OdDbTableGeometryPtr base = OdDbTableGeometry::createObject();
  // The qualified call writes the base class fields alone, which gives their number. The geometry
  // then writes the same fields again before its own, so its own values start at 2 * baseCount.
  base->OdDbObject::writeDwgFields(filer);
  const std::size_t baseCount = filer->values().size();
  geometry->writeDwgFields(filer);
  // Counts, then six cells: four values and an id each; two contents of eleven items.
  std::vector<Kind> expected = {Kind::Int32, Kind::Int32, Kind::Int32};
  // The finished list has 3 + 6 * 5 + 2 * 7 = 47 kinds: three counts, five for each cell, and
  // seven for each content of cell 5.
  for (int cell = 0; cell < 6; ++cell) {
    for (const Kind kind :
         {Kind::Int32, Kind::Double, Kind::Double, Kind::SoftPointerId, Kind::Int32})
      expected.push_back(kind);
    if (cell == 5) {
      for (int content = 0; content < 2; ++content) {
        for (const Kind kind : {Kind::Vector3d, Kind::Vector3d, Kind::Double, Kind::Double,
                                Kind::Double, Kind::Double, Kind::Int32})
          expected.push_back(kind);
      }
    }
  }
  const std::vector<Kind> kinds = filer->kinds();
  EXPECT_EQ(std::vector<Kind>(kinds.begin() + 2 * baseCount, kinds.end()), expected);
  // The third count is the number of cells, 2 * 3 = 6.
  EXPECT_EQ(filer->values()[2 * baseCount + 2].integer, 6);
  // The trailing value of each content is 0.
  EXPECT_EQ(filer->values().back().integer, 0);
  const OdDbTableGeometryPtr read = OdDbTableGeometry::createObject();
  // Consumes the base fields written alone at the start, so that the next read begins where the
  // geometry's own record does.
  base->OdDbObject::readDwgFields(filer);
  EXPECT_EQ(read->readDwgFields(filer), eOk);
  EXPECT_EQ(describe(read), describe(geometry));
  // Nothing may be left over: a reader that stopped early would misplace whatever follows in a
  // real file.
  EXPECT_EQ(filer->readPosition(), filer->values().size());
}

TEST_F(TableGeometryObject, DxfGroupsAndRoundTrip) {
  const OdDbTableGeometryPtr geometry = filledGeometry();
  const OdTestDxfFilerPtr filer = dxf();
  geometry->writeDxfFields(filer);
  // The list starts at the subclass marker and ends with the geometry's last group, 4 + 6 * 5 + 2
  // * 7 = 48 codes in all.
  std::vector<int> expected = {100, 90, 91, 92};
  for (int cell = 0; cell < 6; ++cell) {
    for (const int code : {93, 40, 41, 330, 94})
      expected.push_back(code);
    if (cell == 5) {
      for (int content = 0; content < 2; ++content) {
        for (const int code : {10, 11, 43, 44, 45, 46, 95})
          expected.push_back(code);
      }
    }
  }
  EXPECT_EQ(filer->groupCodes(), expected);
  filer->rewind();
  const OdDbTableGeometryPtr read = OdDbTableGeometry::createObject();
  EXPECT_EQ(read->readDxfFields(filer), eOk);
  EXPECT_EQ(describe(read), describe(geometry));

  // No rows: 90 0, 91, 92 0 and no cell.
  const OdDbTableGeometryPtr empty = OdDbTableGeometry::createObject();
  // The column count has to survive even though there are no rows to use it.
  empty->setSize(0, 4);
  const OdTestDxfFilerPtr emptyFiler = dxf();
  empty->writeDxfFields(emptyFiler);
  EXPECT_EQ(emptyFiler->groupCodes(), (std::vector<int>{100, 90, 91, 92}));
  emptyFiler->rewind();
  const OdDbTableGeometryPtr emptyRead = OdDbTableGeometry::createObject();
  EXPECT_EQ(emptyRead->readDxfFields(emptyFiler), eOk);
  EXPECT_EQ(describe(emptyRead), "0x4");
}

TEST_F(TableGeometryObject, DxfCellsTakeTheCountsReadSoFar) {
  // 92 before 90 reads no cells.
  const OdTestDxfFilerPtr early = dxf();
  early->writeSubclassMarker(u"AcDbTableGeometry");
  early->writeInt32(91, 1);
  early->writeInt32(92, 1);
  early->writeInt32(90, 1);
  early->writeInt32(93, 0);
  early->writeInt32(94, 0);
  early->rewind();
  const OdDbTableGeometryPtr noCells = OdDbTableGeometry::createObject();
  EXPECT_EQ(noCells->readDxfFields(early), eOk);
  EXPECT_EQ(noCells->numRows(), 1);
  // After such a record the size and the cells disagree: one row is reported but cell (0, 0) does
  // not exist. Code that loops over numRows, as describe does, would raise this error.
  EXPECT_EQ(odTestCodeOf([&] { noCells->getCell(0, 0); }), eInvalidIndex);

  // A cell ends at its 94 group when it has no contents; unknown groups are skipped.
  const OdTestDxfFilerPtr filer = dxf();
  filer->writeSubclassMarker(u"AcDbTableGeometry");
  filer->writeInt32(90, 1);
  filer->writeInt32(91, 2);
  // Two cells follow. The first takes flags 7 and ends at 94 0. The second starts at group 40
  // without a 93, so its flags stay 0; its single content takes 43 and 46 as the first and last
  // size and ends at 95 0.
  filer->writeInt32(92, 2);
  filer->writeInt32(93, 7);
  filer->writeString(1, u"unknown");
  filer->writeInt32(94, 0);
  filer->writeDouble(40, 1.5);
  filer->writeInt32(94, 1);
  filer->writeDouble(43, 4.0);
  filer->writeInt32(95, 2); // not the end of the content
  filer->writeDouble(46, 5.0);
  filer->writeInt32(95, 0);
  filer->rewind();
  const OdDbTableGeometryPtr read = OdDbTableGeometry::createObject();
  EXPECT_EQ(read->readDxfFields(filer), eOk);
  EXPECT_EQ(describe(read), "1x2; 7 0 0 0 0; 0 1.5 0 0 1 [0 0 0 0 0 0 4 0 0 5]");
}

// Counts from files: damage ends in an error the loader contains (83 in DWG, a proxy in DXF),
// before anything is sized by the count.
TEST_F(TableGeometryObject, HostileCountsAreContained) {
  struct Row {
    OdInt32 rows;
    OdInt32 columns;
    OdInt32 contents;
  };
  // The cases are negative sizes, a product past 32 bits, a single huge size, and a bad content
  // count in a grid that is otherwise valid.
  const std::vector<Row> rows = {{-1, 1, 0},         {1, -1, 0}, {0x7FFFFFFF, 0x7FFFFFFF, 0},
                                 {0x7FFFFFFF, 1, 0}, {1, 1, -1}, {1, 1, 0x7FFFFFFF}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.rows) + " " + std::to_string(row.columns) + " " +
                 std::to_string(row.contents));
    const OdDbTableGeometryPtr base = OdDbTableGeometry::createObject();
    const OdTestStreamDwgFilerPtr dwg =
        OdTestStreamDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
    base->OdDbObject::writeDwgFields(dwg);
    dwg->writeInt32(row.rows);
    dwg->writeInt32(row.columns);
    // The product is formed in 64 bits, as 32-bit signed overflow is undefined. For 0x7FFFFFFF
    // squared the low 32 bits are 1, so the filed cell count looks harmless and only the row and
    // column counts give the damage away.
    dwg->writeInt32(OdInt32(OdInt64(row.rows) * row.columns));
    dwg->writeInt32(0);
    dwg->writeDouble(0.0);
    dwg->writeDouble(0.0);
    dwg->writeSoftPointerId(OdDbObjectId());
    // The record ends here, so a large content count announces far more than the stream still
    // holds.
    dwg->writeInt32(row.contents);
    dwg->rewind();
    const OdDbTableGeometryPtr read = OdDbTableGeometry::createObject();
    // The DWG reader reports the damage by throwing, while the DXF reader below returns its code.
    EXPECT_EQ(odTestCodeOf([&] { read->readDwgFields(dwg); }), eObjectImproperlyRead);

    const OdTestDxfFilerPtr filer = dxf();
    filer->writeSubclassMarker(u"AcDbTableGeometry");
    filer->writeInt32(90, row.rows);
    filer->writeInt32(91, row.columns);
    // The value of 92 does not decide how many cells are read. With 1 by 1 and a 92 of 0, the cell
    // is still read and its bad content count is reached.
    filer->writeInt32(92, 0);
    filer->writeInt32(93, 0);
    filer->writeInt32(94, row.contents);
    filer->rewind();
    const OdDbTableGeometryPtr fromDxf = OdDbTableGeometry::createObject();
    EXPECT_EQ(fromDxf->readDxfFields(filer), eMakeMeProxy);
  }
}

} // namespace
