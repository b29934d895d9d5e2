// The DWG and DXF forms of the table data chain: the grid of the linked layer, the formatted
// layer's table format and merged ranges, the content layer's table style, the embedded form a
// table entity files, and what readers do with damaged counts and grids.

#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/testsupport/OdTestStreamDwgFiler.h"
#include "database/entities/tables/OdDbTableContent.h"
#include "database/entities/tables/internal/OdDbTableContentImpl.h"
#include "database/entities/tables/tests/TableTestSupport.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace table_test;

// Files table contents to DWG and DXF and reads them back, comparing the implementation's records,
// which this cast makes reachable. One fixture method builds a grid with many kinds of content;
// the round trip tests write it, read it into a new object and compare textual descriptions of
// both. Other tests look at the DXF groups themselves, or write a record value by value so that a
// single count or row length is wrong. The order of those hand-written values has to follow the
// reader exactly, since DWG values carry no group codes.
OdDbTableContentImpl* implOf(const OdDbTableContent* content) {
  return static_cast<OdDbTableContentImpl*>(OdDbObjectImpl::getImpl(content));
}

class TableDataFiling : public ::testing::Test {
protected:
  // Ids that stand for the fields, blocks, links and styles the records name.
  OdDbObjectId idA() const { return drawing.layerZeroId; }
  OdDbObjectId idB() const { return drawing.byLayerId; }

  // A 2 by 2 table content with every kind of content and a value away from its default in each
  // record: texts, two fields, a block with attribute values, a data-link anchor, custom data,
  // cell geometry, formats and a merged range.
  OdDbTableContentPtr filled() const {
    const OdDbTableContentPtr content = OdDbTableContent::createObject();
    content->setName(u"Parts");
    content->setDescription(u"零件");
    content->setSize(2, 2);
    content->setColumnName(0, u"Part");
    content->setColumnWidth(1, 42.5);
    content->setRowHeight(1, 7.25);
    content->setText(0, 0, u"Bolt");
    content->setToolTip(0, 0, u"tip");
    content->setCustomData(0, 0, 7);
    // One value serves two maps: that of cell (0, 0) and, through row -1, that of column 1.
    const OdValue quantity(3.5);
    content->setCustomDataValue(0, 0, u"qty", &quantity);
    content->setCustomDataValue(-1, 1, u"unit", &quantity);
    content->setAlignment(0, 0, 5);
    // The id belongs to no table style. Filing only carries it along, so any id that can be
    // recognised after the read will do.
    content->setTableStyle(idB());
    content->merge({1, 0, 1, 1});
    // From here the records are filled directly, past the public methods. Whatever those methods
    // would keep up to date, such as the count of field contents in a cell, is left as it was.
    OdDbTableContentImpl* impl = implOf(content);
    impl->m_tableFormat.hasData = 1;
    impl->m_tableFormat.mergeFlags = kOdCellPropFlowDirection;
    impl->m_rows.at(0).cellStyleId = 1;
    impl->m_columns.at(0).cellStyleId = 3;
    OdTableCellData& fields = impl->m_rows.at(0).cells.at(1);
    // Two different ids in one cell, so that a swap or a repeated field shows in the comparison.
    for (const OdDbObjectId& id : {idA(), idB()}) {
      OdCellContentData field;
      field.kind = kOdCellContentField;
      field.objectId = id;
      fields.contents.append(field);
    }
    OdTableCellData& block = impl->m_rows.at(1).cells.at(0);
    OdCellContentData blockContent;
    blockContent.kind = kOdCellContentBlock;
    blockContent.objectId = idA();
    // This content says that it has no format, which gives the DXF test its shortest format
    // record.
    blockContent.formatPresent = 0;
    // The indices are deliberately not 1 and 2: filing replaces them by list positions, and equal
    // numbers would hide that.
    for (const OdInt32 index : {5, 9}) {
      OdCellAttributeData attribute;
      attribute.attributeDefinitionId = idB();
      attribute.value = index == 5 ? u"M8" : u"40";
      attribute.index = index;
      blockContent.attributes.append(attribute);
    }
    block.contents.append(blockContent);
    OdTableCellData& anchor = impl->m_rows.at(1).cells.at(1);
    anchor.linkFlag = 3;
    anchor.dataLinkId = idA();
    anchor.linkRowCount = 1;
    anchor.linkColumnCount = 1;
    anchor.hasGeometry = 1;
    anchor.geometryFlags = 2;
    anchor.geometryFirstSize = 20.5;
    anchor.geometrySecondSize = 8.0;
    anchor.geometryContentCount = 1;
    anchor.geometryObjectId = idB();
    // These two values are checked one by one in the DWG round trip, as DXF does not carry them.
    anchor.contentGeometry.firstVector = OdGeVector3d(1.0, 2.0, 0.0);
    anchor.contentGeometry.sizes[2] = 6.5;
    return content;
  }

  // The defaults suit most tests; the release and the filer type are passed where the outcome
  // depends on them.
  OdTestDxfFilerPtr dxf(OdDb::FilerType type = OdDb::kFileFiler,
                        OdDb::DwgVersion version = OdDb::kAC1027) const {
    return OdTestDxfFiler::create(type, version, drawing.database);
  }

  // The order matters as in any class: the scope is built first and destroyed last, so it spans
  // the life of the drawing.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  TableClassesScope classes;
};

// After a read the records hold the attribute indices as written: 1, 2 ... in list order.
std::string expectedAfterRead(OdDbTableContent* content) {
  // The indices are changed in the content passed in, not in a copy, so a caller must not pass one
  // it still wants to write.
  for (OdTableRowData& row : implOf(content)->m_rows) {
    for (OdTableCellData& cell : row.cells) {
      for (OdCellContentData& data : cell.contents) {
        // Counting restarts for each content, so the indices 5 and 9 of the block become 1 and 2.
        OdInt32 position = 0;
        for (OdCellAttributeData& attribute : data.attributes)
          attribute.index = ++position;
      }
    }
  }
  return describe(*implOf(content));
}

TEST_F(TableDataFiling, DwgAndDxfRoundTripsKeepEveryRecord) {
  const OdDbTableContentPtr source = filled();
  // A second grid is renumbered for the expectation. The source keeps 5 and 9, which leaves the
  // renumbering to the filing under test.
  const std::string expected = expectedAfterRead(filled());

  for (const OdDb::DwgVersion version : {OdDb::kAC1024, OdDb::kAC1027}) {
    SCOPED_TRACE(int(version));
    const OdTestDwgFilerPtr dwg =
        OdTestDwgFiler::create(OdDb::kFileFiler, version, drawing.database);
    // This filer is read straight after it is written; the stream and DXF filers are rewound
    // first.
    source->writeDwgFields(dwg);
    const OdDbTableContentPtr fromDwg = OdDbTableContent::createObject();
    ASSERT_EQ(fromDwg->readDwgFields(dwg), eOk);
    EXPECT_EQ(describe(*implOf(fromDwg)), expected);
    // The content geometry of a cell has a DWG form only.
    const OdTableCellData& anchor = implOf(fromDwg)->m_rows[1].cells[1];
    EXPECT_EQ(anchor.contentGeometry.firstVector, OdGeVector3d(1.0, 2.0, 0.0));
    EXPECT_EQ(anchor.contentGeometry.sizes[2], 6.5);
    // Field contents are counted as they are read.
    EXPECT_EQ(implOf(fromDwg)->m_rows[0].cells[1].fieldContentCount, 2);
  }

  // The two releases use different forms for cell values in DXF, and both must lead to the same
  // records.
  for (const OdDb::DwgVersion version : {OdDb::kAC1018, OdDb::kAC1027}) {
    SCOPED_TRACE(int(version));
    const OdTestDxfFilerPtr filer = dxf(OdDb::kFileFiler, version);
    source->writeDxfFields(filer);
    filer->rewind();
    const OdDbTableContentPtr fromDxf = OdDbTableContent::createObject();
    ASSERT_EQ(fromDxf->readDxfFields(filer), eOk);
    EXPECT_EQ(describe(*implOf(fromDxf)), expected);
    // Equal records are not enough: groups left over would mean that the reader stopped early.
    EXPECT_TRUE(filer->atEndOfObject());
  }
}

TEST_F(TableDataFiling, DxfGroupsOfCellsContentsAndMaps) {
  const OdDbTableContentPtr source = filled();
  const OdTestDxfFilerPtr filer = dxf();
  source->writeDxfFields(filer);
  const std::vector<Group> groups = groupsOf(filer);
  // Gives the index of the first group 1 with this text at or after the start index, or the number
  // of groups if there is none.
  const auto at = [&](const std::string& name, std::size_t from = 0) {
    return std::size_t(
        std::find(groups.begin() + std::ptrdiff_t(from), groups.end(), Group{1, name}) -
        groups.begin());
  };
  // An empty map.
  const std::vector<Group> emptyMap = {
      {301, "CUSTOMDATA"}, {1, "DATAMAP_BEGIN"}, {90, "0"}, {309, "DATAMAP_END"}};
  // The four groups must follow one another directly, so a map with entries does not match.
  EXPECT_NE(std::search(groups.begin(), groups.end(), emptyMap.begin(), emptyMap.end()),
            groups.end());
  // The data-link anchor (the fourth cell) carries 1 for its flag 3.
  std::size_t cell = 0;
  // Cells are filed row by row, so the fourth is row 1, column 1. Each search starts one past the
  // last hit, or it would find the same cell again.
  for (int i = 0; i < 4; ++i)
    cell = at("LINKEDTABLEDATACELL_BEGIN", cell + 1);
  const std::vector<Group> anchor =
      recordOf(groups, "LINKEDTABLEDATACELL_BEGIN", "LINKEDTABLEDATACELL_END", cell);
  EXPECT_NE(std::find(anchor.begin(), anchor.end(), Group{92, "1"}), anchor.end());
  // The block content (the fourth: a text and two fields come before it): attribute positions
  // 1 and 2, and no content format.
  std::size_t block = 0;
  // The first search starts at 0 and the later ones behind the last hit. The contents are counted
  // across cells, in file order.
  for (int i = 0; i < 4; ++i)
    block = at("CELLCONTENT_BEGIN", i == 0 ? 0 : block + 1);
  const std::vector<Group> attributes =
      recordOf(groups, "CELLCONTENT_BEGIN", "CELLCONTENT_END", block);
  std::vector<std::string> positions;
  for (const Group& group : attributes) {
    // Inside this record group 92 holds the attribute position. Indices written as stored would
    // show up as "5" and "9".
    if (group.first == 92)
      positions.push_back(group.second);
  }
  EXPECT_EQ(positions, (std::vector<std::string>{"1", "2"}));
  // Searching from the block's own record skips the format records of the three contents before
  // it.
  const std::vector<Group> noFormat =
      recordOf(groups, "FORMATTEDCELLCONTENT_BEGIN", "FORMATTEDCELLCONTENT_END", block);
  EXPECT_EQ(noFormat,
            (std::vector<Group>{
                {1, "FORMATTEDCELLCONTENT_BEGIN"}, {170, "0"}, {309, "FORMATTEDCELLCONTENT_END"}}));
  // A cell without geometry: its style and the switch only.
  EXPECT_EQ(
      recordOf(groups, "TABLECELL_BEGIN", "TABLECELL_END"),
      (std::vector<Group>{{1, "TABLECELL_BEGIN"}, {90, "0"}, {91, "0"}, {309, "TABLECELL_END"}}));
  // The layers end with the field list, the formatted layer and the style.
  const auto subclass =
      std::find(groups.begin(), groups.end(), Group{100, "AcDbFormattedTableData"});
  ASSERT_NE(subclass, groups.end());
  // The field list ends right before the marker: the count is three groups back, followed by the
  // two ids. The grid was filled without touching the list, so the 2 comes from the two field
  // contents.
  EXPECT_EQ(*(subclass - 3), (Group{92, "2"}));
  EXPECT_EQ(groups.back(), (Group{340, "#" + std::to_string(handleOf(idB()))}));
}

TEST_F(TableDataFiling, CellValuesTakeTheFormOfTheRelease) {
  const OdDbTableContentPtr source = OdDbTableContent::createObject();
  // A new content accepts text in its first cell without a call to setSize.
  source->setText(0, 0, u"x");
  struct Row {
    OdDb::DwgVersion version;
    // The group that ends the value, just before the attribute count.
    Group last;
  };
  // These releases lie on either side of the change. The older one ends the value with the text
  // itself, the newer one wraps it and ends with a closing group.
  for (const Row& row : {Row{OdDb::kAC1018, {1, "x"}}, Row{OdDb::kAC1021, {304, "ACVALUE_END"}}}) {
    SCOPED_TRACE(int(row.version));
    const OdTestDxfFilerPtr filer = dxf(OdDb::kFileFiler, row.version);
    source->writeDxfFields(filer);
    const std::vector<Group> content =
        recordOf(groupsOf(filer), "CELLCONTENT_BEGIN", "CELLCONTENT_END");
    // The attribute count is 0 for a text, which makes it a fixed point: the group before it is
    // the last one of the value.
    const auto count = std::find(content.begin(), content.end(), Group{91, "0"});
    ASSERT_NE(count, content.end());
    EXPECT_EQ(*(count - 1), row.last);
    filer->rewind();
    const OdDbTableContentPtr back = OdDbTableContent::createObject();
    ASSERT_EQ(back->readDxfFields(filer), eOk);
    EXPECT_EQ(back->getText(0, 0), u"x");
  }
}

TEST_F(TableDataFiling, FieldListOfTheEmbeddedFormOnlyForClones) {
  const OdDbTableContentPtr source = filled();
  struct Row {
    const char* name;
    OdDb::FilerType type;
    bool embedded;
    OdUInt32 fields;
  };
  // The last number is how many field ids the reader should hold. The content's own filing has
  // both; the embedded form has them for the two clone filers but not for file or copy.
  const std::vector<Row> rows = {{"own filing", OdDb::kFileFiler, false, 2},
                                 {"embedded, file", OdDb::kFileFiler, true, 0},
                                 {"embedded, copy", OdDb::kCopyFiler, true, 0},
                                 {"embedded, deep clone", OdDb::kDeepCloneFiler, true, 2},
                                 {"embedded, write-block clone", OdDb::kWblockCloneFiler, true, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(row.type, OdDb::kAC1027, drawing.database);
    const OdDbTableContentPtr back = OdDbTableContent::createObject();
    if (row.embedded) {
      // The flag asks for the data along with the style. Writer and reader must be given the same
      // flag, because it is not part of the record.
      implOf(source)->dwgOutContent(filer, true);
      implOf(back)->dwgInContent(filer, true);
      // Name and style arrive in every embedded case, so a missing field list does not shift the
      // values after it.
      EXPECT_EQ(back->getName(), u"Parts");
      EXPECT_EQ(back->tableStyle(), idB());
    } else {
      source->writeDwgFields(filer);
      ASSERT_EQ(back->readDwgFields(filer), eOk);
    }
    EXPECT_EQ(implOf(back)->m_fieldIds.length(), row.fields);
    // Reading must end exactly where writing ended. If writer and reader disagreed on whether a
    // field list is present, values would be left over or the later ones misread.
    EXPECT_EQ(filer->readPosition(), filer->values().size());
  }
  // Without the data only the style is filed.
  const OdTestDwgFilerPtr styleOnly = OdTestDwgFiler::create();
  // With the flag off the record shrinks to one hard pointer, the style id.
  implOf(source)->dwgOutContent(styleOnly, false);
  EXPECT_EQ(styleOnly->kinds(),
            (std::vector<OdTestFilerValueKind>{OdTestFilerValueKind::HardPointerId}));
}

// The embedded DWG record of a table content, written value by value so that one count can be
// damaged: name and description, columns, rows of cells, the field list, the table format, the
// merged ranges and the style.
enum class Count { None, Columns, Rows, Cells, Contents, Attributes, Map, Fields, Merges };

// A format without data is just its kind and a 16-bit zero; no further values follow.
void writeEmptyFormat(OdDbDwgFiler* filer, OdInt32 kind) {
  filer->writeInt32(kind);
  filer->writeInt16(0);
}

void writeRecord(OdDbDwgFiler* filer, Count damaged, OdInt32 value,
                 const std::vector<OdInt32>& rowCells = {2, 2}) {
  // Writes the real count unless it is the one to damage. Where a count occurs several times, as
  // for the cells of each row, every occurrence gets the false value.
  const auto count = [&](Count which, OdInt32 real) {
    filer->writeInt32(which == damaged ? value : real);
  };
  filer->writeString(u"");
  filer->writeString(u"");
  // Only the number is damaged: two column records follow whatever it says, so 0x7FFFFFFF claims
  // far more than the record holds.
  count(Count::Columns, 2);
  for (int column = 0; column < 2; ++column) {
    filer->writeString(u"");
    filer->writeInt32(0);
    count(Count::Map, 0);
    writeEmptyFormat(filer, kOdCellStyleColumn);
    filer->writeInt32(0);
    filer->writeDouble(1.0);
  }
  count(Count::Rows, OdInt32(rowCells.size()));
  for (const OdInt32 cells : rowCells) {
    // The length of each row comes from the list, independent of the two columns above, which
    // allows rows that do not fit the grid.
    count(Count::Cells, cells);
    for (OdInt32 cell = 0; cell < cells; ++cell) {
      filer->writeInt32(0);
      filer->writeString(u"");
      filer->writeInt32(0);
      filer->writeInt32(0);
      filer->writeInt32(0);
      // One content per cell, of no kind. The tests use it to tell cells that were read from cells
      // that were added empty.
      count(Count::Contents, 1);
      filer->writeInt32(kOdCellContentNone);
      count(Count::Attributes, 0);
      filer->writeInt16(0);
      writeEmptyFormat(filer, kOdCellStyleCell);
      filer->writeInt32(0);
      filer->writeInt32(0);
    }
    filer->writeInt32(0);
    filer->writeInt32(0);
    writeEmptyFormat(filer, kOdCellStyleRow);
    filer->writeInt32(0);
    filer->writeDouble(2.0);
  }
  count(Count::Fields, 0);
  writeEmptyFormat(filer, kOdCellStyleTable);
  count(Count::Merges, 0);
  // A null style id closes the record.
  filer->writeHardPointerId(OdDbObjectId());
}

TEST_F(TableDataFiling, DamagedDwgCountsAreContained) {
  const OdTestStreamDwgFilerPtr sound =
      OdTestStreamDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  // The undamaged record is read first. It shows that the hand-written order is right, so the
  // failures below come from the count alone.
  writeRecord(sound, Count::None, 0);
  sound->rewind();
  const OdDbTableContentPtr read = OdDbTableContent::createObject();
  implOf(read)->dwgInContent(sound, true);
  EXPECT_EQ(read->numRows(), 2);
  EXPECT_EQ(read->numColumns(), 2);
  EXPECT_EQ(read->numContents(1, 1), 1);

  // Eight counts with two values each make sixteen records, and all must end in the same error.
  for (const Count which : {Count::Columns, Count::Rows, Count::Cells, Count::Contents,
                            Count::Attributes, Count::Map, Count::Fields, Count::Merges}) {
    for (const OdInt32 value : {-1, 0x7FFFFFFF}) {
      SCOPED_TRACE(std::to_string(int(which)) + " " + std::to_string(value));
      const OdTestStreamDwgFilerPtr filer =
          OdTestStreamDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
      writeRecord(filer, which, value);
      filer->rewind();
      const OdDbTableContentPtr content = OdDbTableContent::createObject();
      EXPECT_EQ(odTestCodeOf([&] { implOf(content)->dwgInContent(filer, true); }),
                eObjectImproperlyRead);
    }
  }
}

TEST_F(TableDataFiling, RowsOfAnotherLengthAreBroughtToTheColumns) {
  // Rows of one and of three cells in a grid of two columns (DWG), and the same grid in memory
  // written to DXF, which files each row's own cells.
  const OdTestStreamDwgFilerPtr filer =
      OdTestStreamDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  // Two columns, but one cell in the first row and three in the second: one row is too short, the
  // other too long.
  writeRecord(filer, Count::None, 0, {1, 3});
  filer->rewind();
  const OdDbTableContentPtr fromDwg = OdDbTableContent::createObject();
  implOf(fromDwg)->dwgInContent(filer, true);

  const OdDbTableContentPtr uneven = OdDbTableContent::createObject();
  uneven->setSize(2, 2);
  // The rows are resized in the records, because setSize gives every row the same length.
  implOf(uneven)->m_rows.at(0).cells.resize(1);
  implOf(uneven)->m_rows.at(1).cells.resize(3);
  const OdTestDxfFilerPtr dxfFiler = dxf();
  uneven->writeDxfFields(dxfFiler);
  dxfFiler->rewind();
  const OdDbTableContentPtr fromDxf = OdDbTableContent::createObject();
  ASSERT_EQ(fromDxf->readDxfFields(dxfFiler), eOk);

  // Both reads must give two cells per row: the short row gains one and the long row loses its
  // third.
  for (const OdDbTableContent* content : {fromDwg.get(), fromDxf.get()}) {
    const OdDbTableContentImpl* impl = implOf(content);
    EXPECT_EQ(impl->m_columns.length(), 2u);
    for (const OdTableRowData& row : impl->m_rows)
      EXPECT_EQ(row.cells.length(), 2u);
    // Cell (1, 1) is the second of three, so it must survive the cut. From DWG it brings its one
    // content; the grid in memory had empty cells.
    EXPECT_EQ(content->numContents(1, 1), content == fromDwg.get() ? 1 : 0);
  }
}

TEST_F(TableDataFiling, DamagedDxfCountsAndGrids) {
  // A negative count, records beyond a count, and a grid of many rows without cells.
  struct Row {
    const char* name;
    std::function<void(OdTestDxfFiler*)> write;
    OdResult code;
  };
  // The two markers lead the reader to the linked layer, where the counts and records of the cases
  // belong.
  const auto linked = [](OdTestDxfFiler* filer) {
    filer->writeSubclassMarker(u"AcDbLinkedData");
    filer->writeSubclassMarker(u"AcDbLinkedTableData");
  };
  // The smallest column record, with 3.0 as its width.
  const auto column = [](OdTestDxfFiler* filer) {
    filer->writeString(300, u"COLUMN");
    filer->writeString(1, u"TABLECOLUMN_BEGIN");
    filer->writeDouble(40, 3.0);
    filer->writeString(309, u"TABLECOLUMN_END");
  };
  const std::vector<Row> rows = {
      {"negative columns",
       [&](OdTestDxfFiler* filer) {
         linked(filer);
         filer->writeInt32(90, -1);
       },
       eObjectImproperlyRead},
      {"negative rows",
       [&](OdTestDxfFiler* filer) {
         linked(filer);
         filer->writeInt32(91, -1);
       },
       eObjectImproperlyRead},
      {"negative fields",
       [&](OdTestDxfFiler* filer) {
         linked(filer);
         filer->writeInt32(92, -5);
       },
       eObjectImproperlyRead},
      {"a column beyond the count",
       [&](OdTestDxfFiler* filer) {
         linked(filer);
         // One column is announced and two follow, so the second would need index 1 in a list of
         // length 1.
         filer->writeInt32(90, 1);
         column(filer);
         column(filer);
       },
       eInvalidIndex},
      {"many rows without cells",
       [&](OdTestDxfFiler* filer) {
         linked(filer);
         // Bringing 40 empty rows to 40 columns would create 1600 cells that the file never
         // contained. The read refuses this, although a row that lacks a single cell is filled up.
         filer->writeInt32(90, 40);
         for (int i = 0; i < 40; ++i)
           column(filer);
         filer->writeInt32(91, 40);
         for (int i = 0; i < 40; ++i) {
           filer->writeString(301, u"ROW");
           filer->writeString(1, u"LINKEDTABLEDATAROW_BEGIN");
           filer->writeString(1, u"TABLEROW_BEGIN");
           filer->writeString(309, u"TABLEROW_END");
         }
       },
       eObjectImproperlyRead},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Another filer gets the error; a file's record becomes a proxy.
    const OdTestDxfFilerPtr copy = dxf(OdDb::kBagFiler);
    row.write(copy);
    copy->rewind();
    EXPECT_EQ(odTestCodeOf([&] { OdDbTableContent::createObject()->readDxfFields(copy); }),
              row.code);
    const OdTestDxfFilerPtr file = dxf(OdDb::kFileFiler);
    row.write(file);
    file->rewind();
    // Here the result is returned, not thrown, and it is the same for all cases whatever the code
    // above.
    EXPECT_EQ(OdDbTableContent::createObject()->readDxfFields(file), eMakeMeProxy);
  }

  // A huge count reads the records that come, making no room for the rest.
  const OdTestDxfFilerPtr huge = dxf();
  linked(huge);
  // The number equals the one that DWG refuses. In DXF the records name themselves, so the reader
  // can take the one column that comes and stop at the next group.
  huge->writeInt32(90, 0x7FFFFFFF);
  column(huge);
  huge->writeInt32(91, 0x7FFFFFFF);
  huge->rewind();
  const OdDbTableContentPtr content = OdDbTableContent::createObject();
  ASSERT_EQ(content->readDxfFields(huge), eOk);
  // The lists are as long as the records read, not as the counts: one column and no rows.
  EXPECT_EQ(implOf(content)->m_columns.length(), 1u);
  EXPECT_EQ(content->columnWidth(0), 3.0);
  EXPECT_EQ(content->numRows(), 0);
}

TEST_F(TableDataFiling, RowReaderGoesOnAfterItsLinkedBlock) {
  const OdDbTableContentPtr source = OdDbTableContent::createObject();
  source->setSize(1, 1);
  // Height, style id and alignment all differ from what a new row is expected to hold, so each
  // must have come from the file.
  source->setRowHeight(0, 12.5);
  implOf(source)->m_rows.at(0).cellStyleId = 2;
  implOf(source)->m_rows.at(0).format.hasData = 1;
  implOf(source)->m_rows.at(0).format.contentFormat.alignment = 8;
  const OdTestDxfFilerPtr filer = dxf();
  source->writeDxfFields(filer);
  filer->rewind();
  const OdDbTableContentPtr back = OdDbTableContent::createObject();
  ASSERT_EQ(back->readDxfFields(filer), eOk);
  // The formatted and content blocks after "LINKEDTABLEDATAROW_END" are the row's.
  EXPECT_EQ(back->rowHeight(0), 12.5);
  EXPECT_EQ(implOf(back)->m_rows[0].cellStyleId, 2);
  EXPECT_EQ(implOf(back)->m_rows[0].format.contentFormat.alignment, 8);
}

} // namespace
