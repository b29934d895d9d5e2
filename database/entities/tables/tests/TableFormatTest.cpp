/*
 * Checks how a table cell's format is filed as DXF groups and as DWG values, and how it is read
 * back. Most tests fill a record, write it to an in-memory filer, then either compare the recorded
 * groups and value kinds or read the record again and compare text descriptions of both. DXF
 * groups need a rewind between writing and reading, while the recording DWG filer is read straight
 * after it was written. Hand-written group sequences supply input in an order or shape that
 * differs from what the writer gives. The closing test covers the table style's lookup of cell
 * style names and ids.
 */
#include "database/entities/tables/OdTableFormat.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestStreamDwgFiler.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/tables/OdValue.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Kind = OdTestFilerValueKind;
using Group = std::pair<int, std::string>;

std::string colorText(const OdCmColor& color) {
  std::ostringstream text;
  // Hex stays in this function's own stream, so the numbers that describe prints around the
  // returned text remain decimal.
  text << std::hex << color.color() << "/" << color.colorName().ansiChars() << "/"
       << color.bookName().ansiChars();
  return text.str();
}

// Every field of a record, for comparing two records.
std::string describe(const OdTableFormat& format) {
  std::ostringstream text;
  // Doubles go out with the stream's default of six significant digits, so two values that differ
  // only beyond that give the same text. A field added to the record has to be added here too, or
  // the round trips pass without looking at it.
  const OdContentFormat& content = format.contentFormat;
  text << "content " << content.propertyOverrides << " " << content.propertyFlags << " "
       << OdUInt64(content.textStyleId.getHandle()) << " " << content.textHeight << " "
       << content.alignment << " " << colorText(content.contentColor) << " " << content.dataType
       << " " << content.unitType << " " << content.valueFormat.ansiChars() << " "
       << content.rotation << " " << content.scale << "; ";
  text << "table " << format.hasData << " " << colorText(format.backgroundColor) << " "
       << format.backgroundEnabled << " " << format.cellStyleId << " " << format.cellStyleClass
       << " " << format.mergeFlags << " " << format.cellStyleName.ansiChars() << " "
       << format.marginFlags << " " << format.cellStyleType << " " << format.propertyOverrides
       << " " << format.contentLayout << "; margins";
  for (const double margin : format.margins)
    text << " " << margin;
  // All slots are printed in their stored order, absent ones included, so a grid read into the
  // wrong slot changes the text.
  for (const OdGridFormat& grid : format.gridFormats) {
    text << "; grid " << grid.gridLineType << " " << grid.isPresent << " " << grid.lineWeight << " "
         << grid.visibility << " " << colorText(grid.color) << " " << grid.lineStyle << " "
         << OdUInt64(grid.linetypeId.getHandle()) << " " << grid.doubleLineSpacing << " "
         << grid.propertyOverrides;
  }
  return text.str();
}

// Reduces recorded items to pairs of group code and text. An item that is not a string shows its
// integer member, so the value of a double or an id means nothing here; the expected lists below
// hold only integer and string groups.
std::vector<Group> groupsOf(const OdTestDxfFiler* filer) {
  std::vector<Group> groups;
  for (const OdTestFilerValue& item : filer->items()) {
    std::string value = item.text.ansiChars();
    if (item.kind != Kind::String)
      value = std::to_string(item.integer);
    groups.emplace_back(item.groupCode, value);
  }
  return groups;
}

// The book name is set only along with a colour name. Without a name the colour keeps its RGB
// value alone, which gives fullRecord one named colour and one unnamed.
OdCmColor trueColor(OdUInt8 red, OdUInt8 green, OdUInt8 blue, const OdChar* name = nullptr) {
  OdCmColor color;
  color.setRGB(red, green, blue);
  if (name)
    color.setNames(name, u"BOOK");
  return color;
}

class TableFormatRecord : public ::testing::Test {
protected:
  // A record with every field away from its default.
  OdTableFormat fullRecord() const {
    OdTableFormat format;
    OdContentFormat& content = format.contentFormat;
    // The highest of the 32 bits is set as well, so a reader or writer that narrowed the flags
    // would show up in the comparison.
    content.propertyOverrides = kOdCellPropAlignment | kOdCellPropTextHeight | 0x80000000u;
    content.propertyFlags = 0x100;
    // A layer's id serves as text style here and as linetype below. The comparison looks only at
    // the handle, so what matters is that the id is not null.
    content.textStyleId = drawing.layerZeroId;
    content.textHeight = 2.5;
    content.alignment = 5;
    content.contentColor = trueColor(10, 20, 30, u"teal");
    content.dataType = kOdValueDouble;
    content.unitType = kOdValueAngle;
    content.valueFormat = u"%au0%pr2";
    content.rotation = 0.75;
    content.scale = 3.0;
    format.hasData = 1;
    format.backgroundColor.setColorIndex(3);
    // Has to agree with the colour set above. Both readers derive this flag from the colour they
    // read, so a false here would come back as true and break the round trip.
    format.backgroundEnabled = true;
    format.mergeFlags = 0x10000 | 0x4;
    // With flag 1 the margins go into both the DXF and the DWG form. With 2 the DWG form leaves
    // them out, and the round trip would lose them.
    format.marginFlags = 1;
    // Gives 0.5, 1.5, 2.5 and so on, all different, so two margins read in the wrong order are
    // noticed.
    for (int i = 0; i < OdTableFormat::kMarginCount; ++i)
      format.margins[i] = 0.5 + i;
    format.cellStyleType = kOdCellStyleRow;
    format.propertyOverrides = kOdCellPropBackgroundColor | kOdCellPropMarginTop;
    format.contentLayout = 4;
    // The left grid has its fields filled, the top one only its colour, and the other slots stay
    // absent. The DWG test counts on exactly two present grids: their two linetypes and the text
    // style make its three references.
    OdGridFormat* left = format.gridFormat(kOdGridLineLeft);
    left->isPresent = true;
    left->lineWeight = 35;
    left->visibility = 1;
    left->color = trueColor(1, 2, 3);
    left->lineStyle = kOdGridLineDouble;
    left->linetypeId = drawing.layerZeroId;
    left->doubleLineSpacing = 0.2;
    left->propertyOverrides = kOdGridPropLineWeight | kOdGridPropColor;
    OdGridFormat* top = format.gridFormat(kOdGridLineTop);
    top->isPresent = true;
    top->color.setColorIndex(1);
    return format;
  }

  OdTestDxfFilerPtr dxf() const {
    return OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  }

  // Members are built in this order and destroyed in reverse, so the scope is in place before the
  // drawing exists and outlives it.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
};

// Other tests build their expected record by changing a few fields of a default one, so a changed
// default alters what they compare as well.
TEST_F(TableFormatRecord, Defaults) {
  const OdTableFormat format;
  const OdContentFormat& content = format.contentFormat;
  EXPECT_EQ(content.propertyOverrides, 0u);
  EXPECT_EQ(content.textHeight, 0.18);
  EXPECT_EQ(content.alignment, 1);
  EXPECT_TRUE(content.contentColor.isByBlock());
  EXPECT_EQ(content.dataType, 512);
  EXPECT_EQ(content.scale, 1.0);
  EXPECT_EQ(format.hasData, 0);
  EXPECT_EQ(format.backgroundColor.colorMethod(), OdCmColor::ColorMethod::kNone);
  EXPECT_FALSE(format.backgroundEnabled);
  EXPECT_EQ(format.cellStyleType, kOdCellStyleCell);
  EXPECT_EQ(format.contentLayout, 1u);
  EXPECT_EQ(format.marginFlags, 0);
  for (const double margin : format.margins)
    EXPECT_EQ(margin, 0.06);
  // The slots in the order 1, 2, 4, 8, 16, 32, none present.
  for (int slot = 0; slot < OdTableFormat::kGridCount; ++slot) {
    const OdGridFormat& grid = format.gridFormats[slot];
    // The kind is a single bit and the slot is its position: left is 8, or 1 << 3, in slot 3, and
    // right is 32, or 1 << 5, in slot 5.
    EXPECT_EQ(grid.gridLineType, 1u << slot);
    // The lookup must return the slot itself and not a copy, because callers such as fullRecord
    // write through the pointer.
    EXPECT_EQ(format.gridFormat(1 << slot), &grid);
    EXPECT_FALSE(grid.isPresent);
    EXPECT_EQ(grid.lineWeight, -2);
    EXPECT_EQ(grid.lineStyle, kOdGridLineSingle);
    EXPECT_EQ(grid.doubleLineSpacing, 0.045);
    EXPECT_TRUE(grid.color.isByBlock());
  }
  // 64 is the next bit after the six kinds, so no slot matches and the lookup gives null instead
  // of failing.
  EXPECT_EQ(format.gridFormat(64), nullptr);
  // Copies carry the identity of a cell style.
  OdCellStyle style;
  style.cellStyleId = 7;
  style.cellStyleClass = kOdCellStyleClassLabel;
  style.cellStyleName = u"Mine";
  const OdCellStyle copy = style;
  EXPECT_EQ(describe(copy), describe(style));
}

TEST_F(TableFormatRecord, EmptyRecordWritesTypeAndFlagOnly) {
  const OdTableFormat format;
  const OdTestDxfFilerPtr filer = dxf();
  dxfOutTableFormat(filer, format);
  // Group 90 carries the cell style type, 1 for a cell, and 170 says whether data follows. With 0
  // there the record closes at once.
  EXPECT_EQ(groupsOf(filer),
            (std::vector<Group>{
                {1, "TABLEFORMAT_BEGIN"}, {90, "1"}, {170, "0"}, {309, "TABLEFORMAT_END"}}));
  const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create();
  dwgOutTableFormat(dwg, format);
  // The DWG form has no begin or end strings, so its reader depends on the order of the values
  // alone.
  EXPECT_EQ(dwg->kinds(), (std::vector<Kind>{Kind::Int32, Kind::Int16}));
  EXPECT_EQ(dwg->values()[0].integer, 1);
  EXPECT_EQ(dwg->values()[1].integer, 0);

  // With data but no grid and no margins: 171 0, 94 0 and the end; no 95, 301 or 302 group.
  OdTableFormat withData;
  withData.hasData = 1;
  const OdTestDxfFilerPtr second = dxf();
  dxfOutTableFormat(second, withData);
  const std::vector<Group> groups = groupsOf(second);
  // An assertion that stops the test, because stepping back three groups from the end of a shorter
  // list would leave the vector.
  ASSERT_GE(groups.size(), 3u);
  EXPECT_EQ(std::vector<Group>(groups.end() - 3, groups.end()),
            (std::vector<Group>{{171, "0"}, {94, "0"}, {309, "TABLEFORMAT_END"}}));
  const std::vector<int> codes = second->groupCodes();
  for (const int absent : {95, 301, 302})
    EXPECT_EQ(std::count(codes.begin(), codes.end(), absent), 0) << absent;
}

TEST_F(TableFormatRecord, DxfAndDwgRoundTrips) {
  const OdTableFormat format = fullRecord();
  const OdTestDxfFilerPtr filer = dxf();
  dxfOutTableFormat(filer, format);
  filer->rewind();
  OdTableFormat fromDxf;
  dxfInTableFormat(filer, fromDxf);
  EXPECT_EQ(describe(fromDxf), describe(format));
  // The record ends at its end string.
  EXPECT_EQ(filer->nextItem(), OdTestDxfFiler::kEndOfItems);

  const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create();
  dwgOutTableFormat(dwg, format);
  OdTableFormat fromDwg;
  dwgInTableFormat(dwg, fromDwg);
  EXPECT_EQ(describe(fromDwg), describe(format));
  // Everything written has been consumed. A value left over would be taken for the start of
  // whatever follows the record.
  EXPECT_EQ(dwg->readPosition(), dwg->values().size());
  // The text style and the linetypes of the two grids are hard pointers.
  ASSERT_EQ(dwg->references().size(), 3u);
  for (const OdTestDwgFiler::Reference& reference : dwg->references())
    EXPECT_EQ(reference.type, OdDb::kHardPointerRef);

  // A cell style adds its identity record.
  OdCellStyle style = format;
  style.cellStyleId = 9;
  style.cellStyleClass = kOdCellStyleClassData;
  style.cellStyleName = u"Numbers";
  const OdTestDxfFilerPtr identity = dxf();
  dxfOutCellStyle(identity, style);
  EXPECT_EQ(
      groupsOf(identity),
      (std::vector<Group>{
          {1, "CELLSTYLE_BEGIN"}, {90, "9"}, {91, "2"}, {300, "Numbers"}, {309, "CELLSTYLE_END"}}));
  identity->rewind();
  // Steps over CELLSTYLE_BEGIN, since the identity reader is entered after its opening group. The
  // table format reader above was given its opening group as well.
  identity->nextItem();
  OdCellStyle read;
  dxfInCellStyle(identity, read);
  EXPECT_EQ(read.cellStyleId, 9);
  EXPECT_EQ(read.cellStyleClass, 2);
  EXPECT_EQ(read.cellStyleName, u"Numbers");
}

TEST_F(TableFormatRecord, DxfReaderPlacesGridsAndMargins) {
  OdTestDxfFilerPtr filer = dxf();
  filer->writeString(1, u"TABLEFORMAT_BEGIN");
  filer->writeInt32(90, 3);
  filer->writeInt16(170, 1);
  filer->writeInt32(999, 7); // unknown: skipped
  // Names the kind of the grid whose record comes next. Kind 8 is 1 << 3, so the grid belongs in
  // gridFormats[3], however many grids came before it.
  filer->writeInt32(95, 8);
  filer->writeString(302, u"GRIDFORMAT");
  filer->writeString(1, u"GRIDFORMAT_BEGIN");
  filer->writeInt32(92, 50);
  filer->writeInt32(93, 5); // any non-zero value is 1
  filer->writeString(309, u"GRIDFORMAT_END");
  filer->writeInt16(171, 2);
  filer->writeString(301, u"MARGIN");
  filer->writeString(1, u"CELLMARGIN_BEGIN");
  // Writes 1.0 to 8.0. The first six land in the margins as 1.0 to 6.0, while 7.0 and 8.0 are read
  // and dropped instead of running past the array.
  for (int i = 0; i < 8; ++i)
    filer->writeDouble(40, 1.0 + i);
  filer->writeString(309, u"CELLMARGIN_END");
  filer->writeString(309, u"TABLEFORMAT_END");
  filer->writeInt32(90, 77); // the owner's, after the record
  filer->rewind();
  OdTableFormat format;
  OdTableFormat expected;
  dxfInTableFormat(filer, format);
  // Slot 4 (kind 8, left) takes the grid; six margins of the eight groups.
  expected.cellStyleType = 3;
  expected.hasData = 1;
  expected.marginFlags = 2;
  expected.gridFormats[3].isPresent = true;
  expected.gridFormats[3].lineWeight = 50;
  expected.gridFormats[3].visibility = 1;
  for (int i = 0; i < 6; ++i)
    expected.margins[i] = 1.0 + i;
  EXPECT_EQ(describe(format), describe(expected));
  // The reader stops right behind its own end string. Had it read on, it would have taken the
  // owner's 77 as the cell style type.
  EXPECT_EQ(filer->nextItem(), 90);

  // Margins flag 2: the DXF form writes the margins, the DWG form does not.
  const OdTestDxfFilerPtr out = dxf();
  dxfOutTableFormat(out, format);
  const std::vector<int> codes = out->groupCodes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 301), 1);
  const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create();
  dwgOutTableFormat(dwg, format);
  // Margins filed in the DWG form would add doubles to the four expected below, so the count shows
  // that they were left out.
  int doubles = 0;
  for (const Kind kind : dwg->kinds())
    doubles += kind == Kind::Double ? 1 : 0;
  // Rotation, scale, text height and the grid's spacing.
  EXPECT_EQ(doubles, 4);
  OdTableFormat fromDwg;
  dwgInTableFormat(dwg, fromDwg);
  // The flag itself is filed, but the margins it speaks of are not, so the record read keeps its
  // default of 0.06.
  EXPECT_EQ(fromDwg.marginFlags, 2);
  EXPECT_EQ(fromDwg.margins[0], 0.06);

  // Fewer margins than six change only the first.
  filer = dxf();
  filer->writeString(1, u"CELLMARGIN_BEGIN");
  filer->writeDouble(40, 9.0);
  filer->writeDouble(40, 8.0);
  filer->writeString(309, u"CELLMARGIN_END");
  filer->rewind();
  OdTableFormat few;
  few.hasData = 1;
  OdTestDxfFilerPtr record = dxf();
  // This record has neither a begin nor an end string; the reader also finishes when the groups
  // run out.
  record->writeInt16(170, 1);
  record->writeString(301, u"MARGIN");
  // Moves the margin groups behind the opening groups of the record. Only strings and doubles were
  // written above, so whatever is not a string can be copied as a double.
  for (const OdTestFilerValue& item : filer->items()) {
    if (item.kind == Kind::String)
      record->writeString(item.groupCode, item.text);
    else
      record->writeDouble(item.groupCode, item.reals[0]);
  }
  record->rewind();
  dxfInTableFormat(record, few);
  EXPECT_EQ(few.margins[0], 9.0);
  EXPECT_EQ(few.margins[1], 8.0);
  EXPECT_EQ(few.margins[2], 0.06);
}

// A DXF grid of no kind (its 95 group unreadable, read as 0) is left out: the first slot keeps
// its own grid. A grid of kind 0 that a DWG file brought is filed as the reader takes it, its
// kind alone, so the groups after it stay in step.
TEST_F(TableFormatRecord, AGridOfNoKindIsLeftOutAndFiledInStep) {
  // Writes one grid with its kind ahead of its body. The line weight is the only field given, so
  // it tells which grid ended up in which slot.
  const auto grid = [](OdTestDxfFiler* filer, OdInt32 kind, OdInt32 lineWeight) {
    filer->writeInt32(95, kind);
    filer->writeString(302, u"GRIDFORMAT");
    filer->writeString(1, u"GRIDFORMAT_BEGIN");
    filer->writeInt32(92, lineWeight);
    filer->writeString(309, u"GRIDFORMAT_END");
  };
  const OdTestDxfFilerPtr filer = dxf();
  filer->writeString(1, u"TABLEFORMAT_BEGIN");
  filer->writeInt16(170, 1);
  grid(filer, kOdGridLineTop, 13);
  // Filed in the first slot, this grid would replace the weight 13 of the top grid with 50.
  grid(filer, 0, 50);
  grid(filer, kOdGridLineRight, 70);
  filer->writeString(309, u"TABLEFORMAT_END");
  filer->rewind();
  OdTableFormat format;
  dxfInTableFormat(filer, format);
  OdTableFormat expected;
  expected.hasData = 1;
  expected.gridFormats[0].isPresent = true;
  expected.gridFormats[0].lineWeight = 13;
  expected.gridFormats[5].isPresent = true;
  expected.gridFormats[5].lineWeight = 70;
  EXPECT_EQ(describe(format), describe(expected));

  OdTableFormat fromFile = expected;
  // The slot is still marked present but no longer has a kind, a state the DXF reading above does
  // not produce.
  fromFile.gridFormats[0].gridLineType = 0;
  const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create();
  dwgOutTableFormat(dwg, fromFile);
  // Marks the place behind the record. If writer and reader disagreed on how much a grid of kind 0
  // takes up, the final read would not return 4242.
  dwg->writeInt32(4242);
  OdTableFormat read;
  dwgInTableFormat(dwg, read);
  EXPECT_EQ(read.gridFormats[0].gridLineType, 0u);
  EXPECT_EQ(read.gridFormats[5].lineWeight, 70);
  EXPECT_EQ(dwg->readInt32(), 4242);
}

TEST_F(TableFormatRecord, RecordsWithOtherOpeningsAreNotRead) {
  // A content format whose opening string differs is not read; its groups are the table
  // format's, whose reader skips what it does not know.
  const OdTestDxfFilerPtr filer = dxf();
  filer->writeString(300, u"CONTENTFORMAT");
  filer->writeString(1, u"OTHER_BEGIN");
  filer->writeInt32(92, 4);
  filer->writeDouble(144, 9.0);
  filer->writeString(300, u"CONTENTFORMAT");
  filer->writeInt32(92, 4); // no opening group: pushed back
  filer->writeString(309, u"TABLEFORMAT_END");
  filer->rewind();
  OdTableFormat format;
  dxfInTableFormat(filer, format);
  EXPECT_EQ(format.contentFormat.dataType, 512);
  EXPECT_EQ(format.contentFormat.textHeight, 0.18);
  // The reader still reached the end string, so neither of the two refused content formats put it
  // out of step.
  EXPECT_EQ(filer->nextItem(), OdTestDxfFiler::kEndOfItems);
}

TEST_F(TableFormatRecord, BackgroundEnabledByTheColourRead) {
  for (const bool none : {true, false}) {
    SCOPED_TRACE(none);
    OdTableFormat source;
    source.hasData = 1;
    if (!none)
      source.backgroundColor.setColorIndex(5);
    const OdTestDxfFilerPtr filer = dxf();
    dxfOutTableFormat(filer, source);
    filer->rewind();
    OdTableFormat fromDxf;
    dxfInTableFormat(filer, fromDxf);
    // The source's own flag is false in both runs, so the true seen with colour index 5 can only
    // come from the colour read.
    EXPECT_EQ(fromDxf.backgroundEnabled, !none);
    const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create();
    dwgOutTableFormat(dwg, source);
    OdTableFormat fromDwg;
    dwgInTableFormat(dwg, fromDwg);
    EXPECT_EQ(fromDwg.backgroundEnabled, !none);
  }
}

// A record with data up to its grid count, then the count.
void writeRecordWithGridCount(OdDbDwgFiler* filer, OdInt32 count) {
  OdTableFormat format;
  format.hasData = 1;
  // Writing to a recording filer first takes the layout from the writer itself, and the values can
  // then be replayed into a filer of either type.
  const OdTestDwgFilerPtr head = OdTestDwgFiler::create();
  dwgOutTableFormat(head, format);
  // The record as written, its last value (the count of 0) replaced.
  for (std::size_t i = 0; i + 1 < head->values().size(); ++i) {
    const OdTestFilerValue& value = head->values()[i];
    // Each value is replayed through the call of its own kind, as the reader asks for the values
    // by kind and in order.
    switch (value.kind) {
    case Kind::Int16:
      filer->writeInt16(OdInt16(value.integer));
      break;
    case Kind::Int32:
      filer->writeInt32(OdInt32(value.integer));
      break;
    case Kind::UInt8:
      filer->writeUInt8(OdUInt8(value.integer));
      break;
    case Kind::UInt32:
      filer->writeUInt32(OdUInt32(value.integer));
      break;
    case Kind::Double:
      filer->writeDouble(value.reals[0]);
      break;
    case Kind::String:
      filer->writeString(value.text);
      break;
    case Kind::HardPointerId:
      filer->writeHardPointerId(value.id);
      break;
    default:
      // A kind the writer starts to use needs a case above. Until it has one the test fails here
      // instead of quietly dropping the value and shifting the rest.
      ADD_FAILURE() << "value kind " << int(value.kind);
      break;
    }
  }
  filer->writeInt32(count);
}

TEST_F(TableFormatRecord, DwgGridCountsFromFiles) {
  // A count of 0 or less reads nothing more.
  const OdTestDwgFilerPtr recorded = OdTestDwgFiler::create();
  writeRecordWithGridCount(recorded, -1);
  OdTableFormat negative;
  dwgInTableFormat(recorded, negative);
  EXPECT_EQ(recorded->readPosition(), recorded->values().size());
  EXPECT_FALSE(negative.gridFormats[0].isPresent);
  // A count the data left cannot hold is damage before the loop.
  const OdTestStreamDwgFilerPtr stream =
      OdTestStreamDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  // Announces 2147483647 grids with nothing behind the count, so the reader has to compare the
  // count with the data left before it starts on the grids.
  writeRecordWithGridCount(stream, 0x7FFFFFFF);
  stream->rewind();
  OdTableFormat hostile;
  try {
    dwgInTableFormat(stream, hostile);
    // Reached only when the reader returns normally; without this line a missing exception would
    // let the test pass.
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eObjectImproperlyRead);
  }
}

TEST_F(TableFormatRecord, TableStyleCellStyles) {
  // Paired with the unregisterClass call at the end. The checks between them are of the EXPECT
  // kind, which carry on after a failure, so that call is still reached.
  OdDbTableStyle::registerClass();
  const OdDbTableStylePtr style = OdDbTableStyle::createObject();
  struct Row {
    const OdChar* name;
    OdInt32 id;
  };
  for (const Row& row :
       {Row{u"_TITLE", 1}, Row{u"_HEADER", 2}, Row{u"_DATA", 3}, Row{u"Table", 4}}) {
    EXPECT_EQ(style->cellStyleIdByName(row.name), row.id);
    EXPECT_EQ(style->cellStyleNameById(row.id), row.name);
  }
  // Names are matched with their case, so "_data" does not find "_DATA". An unknown name gives 0,
  // and 0 in turn is the id of no style and has an empty name.
  EXPECT_EQ(style->cellStyleIdByName(u"_data"), 0);
  EXPECT_EQ(style->cellStyleNameById(0), u"");
  EXPECT_EQ(style->cellStyleNameById(5), u"");
  OdDbTableStyle::unregisterClass();
}

} // namespace
