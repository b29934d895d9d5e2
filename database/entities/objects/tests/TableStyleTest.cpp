// Table styles: the standard cell styles, the setters by row and grid-line mask with their
// checks, names, the database defaults and the audit of text styles.

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Exercises a table style through its public interface: what a new style contains, which arguments
// the setters refuse, how row and grid-line masks spread a value, and how names, defaults and
// audits behave. Tests either create a loose style, which has no owner, or post one into the
// fixture's drawing when they need a dictionary or a database. Many checks set a value by mask and
// read it back for one row at a time. Refusals are compared by error code through codeOf, which
// catches the thrown OdError and gives eOk if there is none.
OdResult codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

// The scope is declared before the drawing and so outlives it. The table style class is registered
// after both exist and withdrawn before either is destroyed.
class TableStyleTest : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  OdDbObjectId standardText;

  TableStyleTest() {
    OdDbTableStyle::registerClass();
    standardText = drawing.addTextStyleTable();
  }
  ~TableStyleTest() override { OdDbTableStyle::unregisterClass(); }

  // Posting makes the style a named entry with an owner, which getName needs.
  OdDbTableStylePtr posted(const OdString& name) {
    const OdDbTableStylePtr style = OdDbTableStyle::createObject();
    style->postTableStyleToDb(drawing.database, name);
    return style;
  }
  // Opens the record for writing so that a test can change its text size. An id that cannot be
  // opened throws instead of giving null.
  OdDbTextStyleTableRecordPtr textStyle(const OdDbObjectId& id) {
    return OdDbTextStyleTableRecord::cast(id.openObjectOrThrow(OdDb::kForWrite).get());
  }
};

TEST_F(TableStyleTest, NewStyleHoldsTheStandardCellStyles) {
  // The style is never posted, so the values checked here come from its construction and not from
  // a drawing.
  const OdDbTableStylePtr style = OdDbTableStyle::createObject();
  struct Row {
    OdInt32 rowType;
    const OdChar* name;
    OdInt32 id;
    double height;
    OdInt32 alignment;
  };
  // Row type and cell style id are different numbers: "_TITLE" is row 2 but id 1, and "_DATA" is
  // row 1 but id 3.
  const Row rows[] = {
      {1, u"_DATA", 3, 0.18, 2}, {2, u"_TITLE", 1, 0.25, 1}, {4, u"_HEADER", 2, 0.18, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rowType);
    EXPECT_EQ(style->cellStyleIdByName(row.name), row.id);
    EXPECT_EQ(style->cellStyleNameById(row.id), OdString(row.name));
    EXPECT_EQ(style->textHeight(row.rowType), row.height);
    EXPECT_EQ(style->alignment(row.rowType), row.alignment);
    // Starting from -1 proves that the unit type of 0 was really written by the call.
    OdInt32 dataType = 0, unitType = -1;
    style->getDataType(dataType, unitType, row.rowType);
    EXPECT_EQ(dataType, 4);
    EXPECT_EQ(unitType, 0);
    EXPECT_TRUE(style->isBackgroundColorNone(row.rowType));
    for (OdInt32 grid = 1; grid <= 32; grid <<= 1)
      EXPECT_EQ(style->gridLineWeight(grid, row.rowType), -2);
  }
  EXPECT_EQ(style->cellStyleNameById(4), u"Table");
  EXPECT_EQ(style->cellAlignment(u"Table"), 1);
  // An empty name gives 1, like "Table" and unlike "_DATA", which gives 2.
  EXPECT_EQ(style->cellAlignment(u""), 1);
  EXPECT_EQ(style->cellAlignment(u"_DATA"), 2);

  // Another row type or grid-line type reads the fallbacks.
  EXPECT_TRUE(style->textStyle(3).isNull());
  // Setters accept combined masks, but these getters expect exactly one row. A row type such as 8
  // gives a fallback and not an error.
  EXPECT_EQ(style->textHeight(8), 0.0);
  EXPECT_EQ(style->alignment(0), 1);
  EXPECT_FALSE(style->isBackgroundColorNone(3));
  // -3 is the answer for an unusable grid-line type and differs from -2, the weight a new style
  // stores.
  EXPECT_EQ(style->gridLineWeight(3, 1), -3);
  EXPECT_EQ(style->gridVisibility(64, 1), 0);
  OdInt32 dataType = 0, unitType = 0;
  // Unlike the getters above, getDataType and format throw when the row type is not a single known
  // row.
  EXPECT_EQ(codeOf([&] { style->getDataType(dataType, unitType, 3); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { style->format(8); }), eInvalidInput);
}

TEST_F(TableStyleTest, SettersCheckTheirArguments) {
  const OdDbTableStylePtr style = posted(u"Checked");
  struct Row {
    const char* what;
    std::function<void()> action;
    OdResult result;
  };
  // The two strings sit on either side of the limit: 255 characters are accepted and 256 refused.
  OdString long255, long256;
  for (int i = 0; i < 255; ++i)
    long255 += u'd';
  long256 = long255 + u'd';
  // The actions capture the one style by reference and run later, in table order. Accepted values
  // therefore stay in the style for the checks after the loop.
  const Row rows[] = {
      {"flags 15", [&] { style->setFlags(15); }, eOk},
      {"flags 16", [&] { style->setFlags(16); }, eInvalidInput},
      {"description 255", [&] { style->setDescription(long255); }, eOk},
      {"description 256", [&] { style->setDescription(long256); }, eInvalidInput},
      {"flow 2", [&] { style->setFlowDirection(2); }, eInvalidInput},
      {"flow -1", [&] { style->setFlowDirection(-1); }, eInvalidInput},
      {"height 0", [&] { style->setTextHeight(0.0, 1); }, eInvalidInput},
      {"height -1", [&] { style->setTextHeight(-1.0, 1); }, eInvalidInput},
      {"alignment 9", [&] { style->setAlignment(9, 1); }, eOk},
      {"alignment 10", [&] { style->setAlignment(10, 1); }, eInvalidInput},
      {"row mask 8", [&] { style->setTextStyle(standardText, 8); }, eInvalidInput},
      {"null text style", [&] { style->setTextStyle(OdDbObjectId(), 1); }, eInvalidInput},
      {"colour mask 8", [&] { style->setColor(OdCmColor(), 8); }, eInvalidInput},
      {"grid mask 64", [&] { style->setGridLineWeight(30, 64, 1); }, eInvalidInput},
      {"grid colour row 8", [&] { style->setGridColor(OdCmColor(), 1, 8); }, eInvalidInput},
      {"grid visibility 63", [&] { style->setGridVisibility(1, 63, 7); }, eOk},
      {"data type mask 9", [&] { style->setDataType(1, 1, 9); }, eInvalidInput},
      {"format mask 7", [&] { style->setFormat(u"%lu2", 7); }, eOk},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(codeOf(row.action), row.result);
  }
  // Still 15, although 16 was tried afterwards: a refused call leaves the earlier value in place.
  // The description works the same way.
  EXPECT_EQ(style->flags(), 15);
  EXPECT_EQ(style->description(), long255);
  EXPECT_EQ(style->alignment(1), 9);
  // 63 covers the six grid lines and 7 the three rows, so this reads the highest bit of both
  // masks.
  EXPECT_EQ(style->gridVisibility(32, 4), 1);
  EXPECT_EQ(style->format(2), u"%lu2");

  style->setFlowDirection(1);
  EXPECT_EQ(style->flowDirection(), 1);
  style->setFlowDirection(0);
  EXPECT_EQ(style->flowDirection(), 0);
  style->setHorizontalCellMargin(0.3);
  style->setVerticalCellMargin(0.4);
  EXPECT_EQ(style->horizontalCellMargin(), 0.3);
  EXPECT_EQ(style->verticalCellMargin(), 0.4);
  // Margin code 2 is horizontal and code 1 vertical, and the table-wide setters write to the cell
  // style "Table".
  EXPECT_EQ(style->cellMargin(2, u"Table"), 0.3);
  EXPECT_EQ(style->cellMargin(1, u"Table"), 0.4);
}

TEST_F(TableStyleTest, MasksChooseRowsAndGridLines) {
  const OdDbTableStylePtr style = posted(u"Masks");
  const OdDbObjectId other = drawing.addTextStyleTable();
  (void)other;
  // Mask 3 is 1 + 2, so data and title rows change while the header, row 4, keeps its null text
  // style.
  style->setTextStyle(standardText, 3);
  EXPECT_EQ(style->textStyle(1), standardText);
  EXPECT_EQ(style->textStyle(2), standardText);
  EXPECT_TRUE(style->textStyle(4).isNull());

  // The first and last grid lines are chosen together; the four between them must keep -2, and so
  // must the other rows.
  style->setGridLineWeight(50, 1 | 32, 4);
  for (OdInt32 grid = 1; grid <= 32; grid <<= 1)
    EXPECT_EQ(style->gridLineWeight(grid, 4), grid == 1 || grid == 32 ? 50 : -2) << grid;
  EXPECT_EQ(style->gridLineWeight(1, 1), -2);

  OdCmColor five;
  five.setColorIndex(5);
  style->setBackgroundColor(five, 1);
  EXPECT_FALSE(style->isBackgroundColorNone(1));
  // Setting a colour whose method is none has the same effect as turning the fill off.
  style->setBackgroundColor(OdCmColor(OdCmColor::ColorMethod::kNone), 1);
  EXPECT_TRUE(style->isBackgroundColorNone(1));
  // Turning the fill on without naming a colour gives colour index 7 in each chosen row.
  style->setBackgroundColorNone(false, 7);
  for (const OdInt32 row : {1, 2, 4}) {
    EXPECT_FALSE(style->isBackgroundColorNone(row));
    EXPECT_EQ(style->backgroundColor(row).colorIndex(), 7);
  }
  // Turning the fill off replaces the colour itself, so backgroundColor reads as none too.
  style->setBackgroundColorNone(true, 2);
  EXPECT_TRUE(style->backgroundColor(2).isNone());
}

TEST_F(TableStyleTest, TextHeightFollowsAFixedTextStyleHeight) {
  const OdDbTableStylePtr style = posted(u"Fixed");
  style->setTextStyle(standardText, 1);
  // The row's own height is stored now and must still be there once the text style stops fixing
  // the size.
  style->setTextHeight(0.7, 1);
  textStyle(standardText)->setTextSize(2.5);
  // A text size above zero in the text style wins over the row's 0.7, both by row type and by cell
  // style name.
  EXPECT_EQ(style->textHeight(1), 2.5);
  EXPECT_EQ(style->cellTextHeight(u"_DATA"), 2.5);
  // Zero means that the text style fixes no height, so the stored 0.7 shows again.
  textStyle(standardText)->setTextSize(0.0);
  EXPECT_EQ(style->textHeight(1), 0.7);
}

TEST_F(TableStyleTest, NamesLiveInTheDictionary) {
  const OdDbTableStylePtr loose = OdDbTableStyle::createObject();
  // The name is the key in the owning dictionary, so a style without an owner has none to give.
  EXPECT_EQ(codeOf([&] { loose->getName(); }), eOwnerNotSet);
  EXPECT_EQ(codeOf([&] { loose->postTableStyleToDb(drawing.database, u""); }), eInvalidInput);
  const OdDbTableStylePtr first = posted(u"First");
  const OdDbTableStylePtr second = posted(u"Second");
  // Posting a style a second time returns its existing id and ignores the new name.
  EXPECT_EQ(first->postTableStyleToDb(drawing.database, u"Again"), first->objectId());
  EXPECT_EQ(first->getName(), u"First");
  OdString long255;
  for (int i = 0; i < 255; ++i)
    long255 += u'n';
  // The four refusals are a vertical bar, a name already in use, an empty name and one of 255
  // characters.
  for (const OdString& bad : {OdString(u"a|b"), OdString(u"Second"), OdString(u""), long255})
    EXPECT_EQ(codeOf([&] { first->setName(bad); }), eInvalidInput);
  EXPECT_EQ(first->getName(), u"First");
  // 254 characters is the longest name accepted, one fewer than the limit for descriptions.
  first->setName(long255.leftPart(254));
  EXPECT_EQ(first->getName(), long255.leftPart(254));
}

TEST_F(TableStyleTest, DatabaseDefaultsByMeasurement) {
  // A fixed size in the text style would hide the heights that the defaults set, so it is cleared
  // first.
  textStyle(standardText)->setTextSize(0.0);
  for (const bool metric : {false, true}) {
    SCOPED_TRACE(metric);
    drawing.database->setMEASUREMENT(metric ? 1 : 0);
    const OdDbTableStylePtr style = OdDbTableStyle::createObject();
    // This is the table's own margin. It is given before the defaults run to show that they touch
    // the cell styles' margins and leave this one alone.
    style->setHorizontalCellMargin(0.33);
    style->setDatabaseDefaults(drawing.database);
    const double margin = metric ? 1.5 : 0.06;
    EXPECT_EQ(style->textHeight(2), metric ? 6.0 : 0.25);
    EXPECT_EQ(style->textHeight(1), metric ? 4.5 : 0.18);
    EXPECT_EQ(style->textHeight(4), metric ? 4.5 : 0.18);
    EXPECT_EQ(style->alignment(1), 2);
    // The title's alignment becomes 5 here, while a newly created style has 1.
    EXPECT_EQ(style->alignment(2), 5);
    for (const OdChar* name : {u"_DATA", u"_TITLE", u"_HEADER"}) {
      EXPECT_EQ(style->cellTextStyle(name), standardText);
      for (OdInt32 code = 1; code <= 32; code <<= 1)
        EXPECT_EQ(style->cellMargin(code, name), margin);
      EXPECT_EQ(style->cellGridLinetype(8, name), drawing.byBlockId);
    }
    // The table's own margins stay.
    EXPECT_EQ(style->horizontalCellMargin(), 0.33);
  }
  // A null database is refused with an exception, even for a style that belongs to no drawing.
  EXPECT_EQ(codeOf([] { OdDbTableStyle::createObject()->setDatabaseDefaults(nullptr); }),
            eNoDatabase);
}

TEST_F(TableStyleTest, AuditRepairsMissingTextStyles) {
  const OdDbTableStylePtr style = posted(u"Audited");
  // This gives the three rows a valid text style, so the row broken below is the single error the
  // audit can count.
  style->setDatabaseDefaults(drawing.database);
  OdDbTextStyleTableRecordPtr record = OdDbTextStyleTableRecord::createObject();
  record->setName(u"Gone");
  const OdDbObjectId goneId =
      OdDbSymbolTable::cast(
          drawing.database->getTextStyleTableId().openObjectOrThrow(OdDb::kForWrite).get())
          ->add(record.get());
  record.release();
  // The id is assigned while the record is still alive. Erasing the record afterwards leaves the
  // style pointing at an erased object.
  style->setTextStyle(goneId, 4);
  goneId.openObjectOrThrow(OdDb::kForWrite)->erase();
  // The first pass reports the error without repairing it, so the second pass finds the same error
  // and fixes it.
  for (const bool fix : {false, true}) {
    SCOPED_TRACE(fix);
    OdAuditInfo audit;
    audit.setFixMode(fix);
    style->audit(&audit);
    EXPECT_EQ(audit.errorsFound(), 1);
    EXPECT_EQ(audit.errorsFixed(), fix ? 1 : 0);
  }
  // The repair puts the drawing's standard text style in place of the erased one.
  EXPECT_EQ(style->textStyle(4), standardText);
  // A fresh audit starts its counts at zero, so finding nothing shows that the repair lasted.
  OdAuditInfo clean;
  style->audit(&clean);
  EXPECT_EQ(clean.errorsFound(), 0);
}

} // namespace
