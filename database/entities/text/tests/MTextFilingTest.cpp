/*
 * Exercises the storage side of multi-line text: its DWG and DXF fields at several releases, the
 * narrow code-page form of its contents, its setters, the conversions run after loading and before
 * saving, and its audit. The suites share one fixture that starts fonts, registers the class and
 * builds a drawing. A typical test writes raw values into the implementation object through
 * impl(), runs one entry point and compares the fields afterwards. Filer tests write, rewind and
 * read into a second text. Round-trip tests run decomposeForSave, composeForLoad or both on a
 * single text, and look at what is left in its "ACAD" data and extension dictionary.
 */
#include "database/entities/text/OdDbMText.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/text/OdDbMTextImpl.h"
#include "database/entities/text/OdDbMTextRoundTrip.h"
#include "database/entities/text/OdMTextCodePages.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/text/OdCodePage.h"

#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Kind = OdTestFilerValueKind;

// The function-local static is built at the first call and lives until the program ends, so the
// one object outlasts each fixture that holds its address.
ExSystemServices& fileServices() {
  static ExSystemServices services;
  return services;
}

// Fonts started, MText registered, a drawing with a text style table ("Standard" and "Asian",
// whose big font is chineset.shx).
class MTextFilingFixture : public ::testing::Test {
protected:
  // Members are built in the order of their declaration, before this body runs. The services scope
  // therefore holds its address and the drawing exists by the time the font module starts. The
  // class has to be registered before addMText calls pseudoConstructor.
  MTextFilingFixture() : files(&fileServices()) {
    odInitFontModule();
    OdDbMText::rxInit();
    standardId = drawing.addTextStyleTable();
    OdDbTextStyleTableRecordPtr asian = OdDbTextStyleTableRecord::createObject();
    asian->setName(OdString(u"Asian"));
    asian->setBigFontFileName(OdString(u"chineset.shx"));
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(
        drawing.database->getTextStyleTableId().openObjectOrThrow(OdDb::kForWrite));
    asianId = table->add(asian.get());
    // Pinned because the narrow-text tests expect bytes of this code page, such as E9 for U+00E9,
    // and expect characters outside it to be written as \U+ codes.
    setCodePage(CP_ANSI_1252);
  }
  // Undoes the constructor's steps in reverse while the members, the drawing among them, still
  // exist. A destructor is noexcept by default, so an OdError leaving it would end the whole test
  // program. It is caught and reported as a test failure instead.
  ~MTextFilingFixture() override {
    OdDbMText::rxUninit();
    try {
      odUninitFontModule();
    } catch (const OdError&) {
      ADD_FAILURE() << "odUninitFontModule failed";
    }
  }

  // Sets the header variable directly, so a test can change the code page between two calls on the
  // same drawing.
  void setCodePage(OdInt32 codePage) {
    OdDbDatabaseImpl::getImpl(drawing.database)->m_header.m_DWGCODEPAGE = codePage;
  }

  OdDbDatabase* database() { return drawing.database.get(); }

  // An MText in model space, open for write.
  OdDbMTextPtr addMText(const OdString& contents = OdString(u"Text")) {
    // The fields are written straight into the implementation object, past the checks of the
    // setters, which lets tests plant values a setter would refuse. Tests rely on the height 2.0
    // set here: it is what a refused setTextHeight must leave, and what the transformation test
    // multiplies by its scale.
    OdDbMTextPtr mtext(OdDbMText::pseudoConstructor());
    database()->addObject(mtext.get(), drawing.modelSpaceId);
    OdDbMTextImpl* data = impl(mtext);
    data->m_contents = contents;
    data->m_textHeight = 2.0;
    data->m_textStyleId = standardId;
    return mtext;
  }

  // An MText with its properties off their defaults.
  OdDbMTextPtr addFullMText() {
    OdDbMTextPtr mtext = addMText(OdString(u"{\\LFull} text\\Pnext"));
    OdDbMTextImpl* data = impl(mtext);
    data->m_location.set(1, 2, 3);
    // Both vectors have length 1 and are perpendicular (0.6 * 0.8 - 0.8 * 0.6 = 0). A reader that
    // normalizes the direction leaves them as they are, so they can be compared with what was
    // written.
    data->m_normal = OdGeVector3d(0, 0.6, 0.8);
    data->m_direction = OdGeVector3d(0, 0.8, -0.6);
    data->m_referenceWidth = 20;
    data->m_definedHeight = 7;
    data->m_attachment = 5;
    data->m_drawingDirection = 3;
    data->m_actualHeight = 4;
    data->m_actualWidth = 15;
    data->m_lineSpacingStyle = 2;
    data->m_lineSpacingFactor = 1.5;
    // With bit 1 set, expectSame also compares the scale factor, fill color and transparency
    // below. The DWG test overwrites this value for each of its rows.
    data->m_background.m_flags = 1;
    data->m_background.m_scaleFactor = 2.0;
    data->m_background.m_fillColor.setColorIndex(3);
    data->m_background.m_transparency = 0x02000080;
    data->m_columns.m_columnType = 2;
    data->m_columns.m_columnCount = 2;
    data->m_columns.m_columnWidth = 9;
    data->m_columns.m_gutter = 1;
    data->m_columns.m_flowReversed = true;
    // Starts from a fresh array, so that exactly two heights remain, in step with the column count
    // of 2.
    data->m_columns.m_columnHeights = OdArray<double>();
    data->m_columns.m_columnHeights.append(5.0);
    data->m_columns.m_columnHeights.append(6.0);
    return mtext;
  }

  // Takes a const text but returns a writable implementation, which is why tests can alter the
  // fields of a text held by a const smart pointer.
  static OdDbMTextImpl* impl(const OdDbMText* mtext) { return OdDbMTextImpl::getImpl(mtext); }

  // The text's own values agree; `spacing`, `background`, `defined` and `columns` say which of
  // the release-bound ones are compared.
  static void expectSame(const OdDbMText* a, const OdDbMText* b, bool spacing, bool background,
                         bool defined, bool columns) {
    // The values compared without a condition are those that come back at every release tested.
    // The four switches cover properties that exist only from some release on, or only in some
    // filers, so a caller passes false where the stream cannot hold them.
    const OdDbMTextImpl* x = impl(a);
    const OdDbMTextImpl* y = impl(b);
    EXPECT_EQ(x->m_location, y->m_location);
    EXPECT_TRUE(x->m_normal.isEqualTo(y->m_normal));
    EXPECT_TRUE(x->m_direction.isEqualTo(y->m_direction));
    EXPECT_EQ(x->m_referenceWidth, y->m_referenceWidth);
    EXPECT_EQ(x->m_textHeight, y->m_textHeight);
    EXPECT_EQ(x->m_attachment, y->m_attachment);
    EXPECT_EQ(x->m_drawingDirection, y->m_drawingDirection);
    EXPECT_EQ(x->m_contents, y->m_contents);
    EXPECT_EQ(x->m_textStyleId, y->m_textStyleId);
    if (defined) {
      EXPECT_EQ(x->m_definedHeight, y->m_definedHeight);
    }
    if (spacing) {
      EXPECT_EQ(x->m_lineSpacingStyle, y->m_lineSpacingStyle);
      EXPECT_EQ(x->m_lineSpacingFactor, y->m_lineSpacingFactor);
    }
    if (background) {
      EXPECT_EQ(x->m_background.m_flags, y->m_background.m_flags);
    }
    // The fill values are compared only when bit 1 is set. The DWG row with flags 2 ends its
    // stream with the Int32 after the Bool and holds no fill values, so the copy has nothing to
    // restore them from.
    if (background && (x->m_background.m_flags & 1)) {
      EXPECT_EQ(x->m_background.m_scaleFactor, y->m_background.m_scaleFactor);
      EXPECT_EQ(x->m_background.m_fillColor.color(), y->m_background.m_fillColor.color());
      EXPECT_EQ(x->m_background.m_transparency, y->m_background.m_transparency);
    }
    if (columns) {
      EXPECT_EQ(x->m_columns.m_columnType, y->m_columns.m_columnType);
      EXPECT_EQ(x->m_columns.m_columnCount, y->m_columns.m_columnCount);
      EXPECT_EQ(x->m_columns.m_columnWidth, y->m_columns.m_columnWidth);
      EXPECT_EQ(x->m_columns.m_gutter, y->m_columns.m_gutter);
      EXPECT_EQ(x->m_columns.m_flowReversed, y->m_columns.m_flowReversed);
      EXPECT_EQ(x->m_columns.m_autoHeight, y->m_columns.m_autoHeight);
      // Only the number of heights is compared, not their values.
      EXPECT_EQ(x->m_columns.m_columnHeights.length(), y->m_columns.m_columnHeights.length());
    }
  }

  // Groups of the "AcDbMText" subclass.
  static std::vector<int> ownGroups(const OdTestDxfFiler* filer) {
    // A group 100 starts a subclass section, so each one switches collecting on or off. Groups
    // before the "AcDbMText" marker or after the next marker are left out, and the markers
    // themselves are not listed.
    std::vector<int> codes;
    bool own = false;
    for (const OdTestFilerValue& item : filer->items()) {
      if (item.groupCode == 100)
        own = item.text == OdString(u"AcDbMText");
      if (own && item.groupCode != 100)
        codes.push_back(item.groupCode);
    }
    return codes;
  }

  // Destruction runs in the reverse of this order: the drawing goes first, then the services
  // scope, then the entity scope. Moving a member changes both the start and the shutdown order.
  OdTestEntityScope scope;
  OdTestServicesScope files;
  OdTestEntityDatabase drawing;
  OdDbObjectId standardId;
  OdDbObjectId asianId;
};

class MTextFiling : public MTextFilingFixture {};
class MTextCodePage : public MTextFilingFixture {};
class MTextSetters : public MTextFilingFixture {};
class MTextRoundTrip : public MTextFilingFixture {
protected:
  // An "ACAD" chain of the items, for setXData.
  static OdResBufPtr acad(std::initializer_list<OdResBufPtr> items) {
    // The items are linked in place and not copied. Each buffer must be a new one, as marker, key
    // and real make them: the same buffer given twice would have its link overwritten and could
    // close the chain into a loop.
    const OdResBufPtr chain = OdResBuf::newRbFromOdString(1001, OdString(u"ACAD"));
    OdResBufPtr tail = chain;
    for (const OdResBufPtr& item : items) {
      tail->setNext(item.get());
      tail = item;
    }
    return chain;
  }
  static OdResBufPtr marker(const OdChar* text) {
    return OdResBuf::newRbFromOdString(1000, OdString(text));
  }
  // In this data a property is a pair: its group number as a 1070 item, then its value. So
  // key(73), key(2) sets property 73 to 2, and the second call makes a value and not another key.
  static OdResBufPtr key(OdInt16 value) { return OdResBuf::newRbInt16(1070, value); }
  static OdResBufPtr real(double value) { return OdResBuf::newRbDouble(1040, value); }
  // The 1000 strings left in the text's "ACAD" data.
  static std::vector<OdString> markersLeft(const OdDbMText* mtext) {
    // Without "ACAD" data the loop does not run and the result is empty, which is how tests check
    // that all blocks were consumed. Numbers and handles in the chain are skipped.
    std::vector<OdString> markers;
    for (OdResBufPtr item = mtext->getXData(OdString(u"ACAD")); item; item = item->next()) {
      if (item->groupCode() == 1000)
        markers.push_back(item->getString());
    }
    return markers;
  }
};
class MTextAudit : public MTextFilingFixture {};

// Writes a full text with one filer per row, checks the kinds of the last values written, and
// reads the stream into a second text. The stream grows with the release: R14 ends with the
// contents and the style id, R2000 adds an Int16, a Double and a Bool, and later rows add
// background and defined height. The column settings come back only through the copy filer.
TEST_F(MTextFiling, DwgFieldsByReleaseAndFiler) {
  struct Row {
    OdDb::FilerType type;
    OdDb::DwgVersion version;
    OdUInt8 background;
    std::vector<Kind> tail; // the last values written
    bool spacing, backgroundKept, defined, columns;
  };
  // clang-format off
  const Row rows[] = {
      {OdDb::kFileFiler, OdDb::kAC1014, 1, {Kind::String, Kind::HardPointerId},
       false, false, false, false},
      {OdDb::kFileFiler, OdDb::kAC1015, 1, {Kind::HardPointerId, Kind::Int16, Kind::Double,
       Kind::Bool}, true, false, false, false},
      {OdDb::kFileFiler, OdDb::kAC1018b, 2, {Kind::Double, Kind::Bool, Kind::Int32},
       true, true, false, false},
      {OdDb::kFileFiler, OdDb::kAC1021, 1, {Kind::UInt8, Kind::Int32},
       true, true, true, false},
      {OdDb::kCopyFiler, OdDb::kAC1024, 1, {Kind::Bool, Kind::Double, Kind::Double, Kind::Int16,
       Kind::Double, Kind::Double}, true, true, true, true},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.type << " " << row.version);
    const OdDbMTextPtr mtext = addFullMText();
    // Replaces the flags of addFullMText, so that the rows cover a background with fill values (1)
    // and one without (2).
    impl(mtext)->m_background.m_flags = row.background;
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(row.type, row.version, database());
    mtext->writeDwgFields(filer.get());
    const std::vector<Kind> kinds = filer->kinds();
    // Must stop the test here when too few values were written, since the next line steps back
    // from the end by the length of the tail.
    ASSERT_GE(kinds.size(), row.tail.size());
    EXPECT_EQ(std::vector<Kind>(kinds.end() - row.tail.size(), kinds.end()), row.tail);
    filer->rewind();
    // The copy starts without contents, so equal contents can only have come from the stream.
    const OdDbMTextPtr copy = addMText(OdString());
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    expectSame(mtext, copy, row.spacing, row.backgroundKept, row.defined, row.columns);
    if (!row.columns) {
      EXPECT_EQ(impl(copy)->m_columns.m_columnType, 0);
    }
  }
}

// Each row writes a direction and a height of 0, then reads them back with an audit attached. A
// zero direction becomes the X axis, a direction of length 2 is normalized, and a unit direction
// is kept without a report. The height becomes the header's TEXTSIZE.
TEST_F(MTextFiling, ReadersCheckTheDirectionAndRepairAZeroHeight) {
  OdDbDatabaseImpl::getImpl(drawing.database)->m_header.m_TEXTSIZE = 0.3;
  struct Row {
    OdGeVector3d written;
    OdGeVector3d read;
    const OdChar* fix;
  };
  const Row rows[] = {{OdGeVector3d(0, 0, 0), OdGeVector3d(1, 0, 0), u"1.0 0.0 0.0"},
                      {OdGeVector3d(2, 0, 0), OdGeVector3d(1, 0, 0), u"Normalized"},
                      {OdGeVector3d(0, 1, 0), OdGeVector3d(0, 1, 0), nullptr}};
  for (const Row& row : rows) {
    const OdDbMTextPtr mtext = addMText();
    impl(mtext)->m_direction = row.written;
    impl(mtext)->m_textHeight = 0.0;
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1018b, database());
    mtext->writeDwgFields(filer.get());
    filer->rewind();
    OdTestAuditInfo audit;
    const OdTestFilerControllerPtr controller = OdTestFilerController::create();
    controller->setAuditInfo(&audit);
    // The reader finds the audit through the filer's controller, so the controller must be
    // attached before readDwgFields runs.
    filer->setController(controller.get());
    const OdDbMTextPtr copy = addMText();
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    EXPECT_TRUE(impl(copy)->m_direction.isEqualTo(row.read));
    // The copy had height 2.0 from addMText, so 0.3 shows that the zero was read and then replaced
    // by TEXTSIZE.
    EXPECT_DOUBLE_EQ(impl(copy)->m_textHeight, 0.3);
    // The height repair always, the direction when it was off.
    const std::size_t reports = row.fix ? 2u : 1u;
    ASSERT_EQ(audit.m_errors.size(), reports);
    EXPECT_EQ(audit.errorsFound(), OdInt32(reports));
    // Fix mode is not switched on here, and still every report counts as fixed: reading repairs
    // the values in any case. The separate audit call behaves differently and changes nothing
    // without fix mode.
    EXPECT_EQ(audit.errorsFixed(), OdInt32(reports));
    if (row.fix) {
      EXPECT_EQ(audit.m_errors[0].value, OdString(u"X-axis direction"));
      EXPECT_EQ(audit.m_errors[0].defaultValue, OdString(row.fix));
    }
    // The direction is checked before the height, so the height report is the last one whether
    // there are one or two.
    EXPECT_EQ(audit.m_errors.back().value, OdString(u"Height (0)"));
    EXPECT_EQ(audit.m_errors.back().defaultValue, OdString(u"Set to 0.3"));
  }

  // A height below 1e-16 goes to DXF as 0 and comes back as TEXTSIZE.
  const OdDbMTextPtr tiny = addMText();
  impl(tiny)->m_textHeight = 1e-17;
  const OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1024, database());
  tiny->writeDxfFields(dxf.get());
  for (const OdTestFilerValue& item : dxf->items()) {
    if (item.groupCode == 40) {
      EXPECT_EQ(item.reals[0], 0.0);
    }
  }
  dxf->rewind();
  const OdDbMTextPtr back = addMText();
  ASSERT_EQ(back->readDxfFields(dxf.get()), eOk);
  EXPECT_DOUBLE_EQ(impl(back)->m_textHeight, 0.3);
}

// Compares the exact order of the groups, not just their presence. The defined height (46) is
// there for R2007 and missing for R2004. R14 stops after the direction (11), without the line
// spacing (73, 44) and the background groups from 90 on.
TEST_F(MTextFiling, DxfGroupsByReleaseAndFiler) {
  const OdDbMTextPtr mtext = addFullMText();
  const OdTestDxfFilerPtr r2007 =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021, database());
  mtext->writeDxfFields(r2007.get());
  EXPECT_EQ(ownGroups(r2007.get()),
            (std::vector<int>{10, 40, 41, 46, 71, 72, 1, 210, 11, 73, 44, 90, 63, 45, 441}));
  const OdTestDxfFilerPtr r2004 =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1018b, database());
  mtext->writeDxfFields(r2004.get());
  EXPECT_EQ(ownGroups(r2004.get()),
            (std::vector<int>{10, 40, 41, 71, 72, 1, 210, 11, 73, 44, 90, 63, 45, 441}));
  const OdTestDxfFilerPtr r14 = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1014, database());
  mtext->writeDxfFields(r14.get());
  EXPECT_EQ(ownGroups(r14.get()), (std::vector<int>{10, 40, 41, 71, 72, 1, 210, 11}));

  // The result-buffer filer lists the normal, direction, sizes and rotation always.
  const OdDbMTextPtr plain = addMText();
  const OdTestDxfFilerPtr bag = OdTestDxfFiler::create(OdDb::kBagFiler, OdDb::kAC1024, database());
  plain->writeDxfFields(bag.get());
  EXPECT_EQ(ownGroups(bag.get()),
            (std::vector<int>{10, 40, 41, 46, 71, 72, 1, 210, 11, 42, 43, 50, 73, 44}));

  // Round trip: every field DXF holds comes back (the columns do not travel in DXF).
  r2007->rewind();
  // The old contents must be replaced by the pieces read, not extended by them.
  const OdDbMTextPtr copy = addMText(OdString(u"old contents"));
  ASSERT_EQ(copy->readDxfFields(r2007.get()), eOk);
  expectSame(mtext, copy, true, true, true, false);
}

TEST_F(MTextFiling, DxfContentsPiecesAndDrawingDirection) {
  // Narrow text of old releases goes in pieces shorter than 250 bytes; from R2007 the pieces are
  // at least 250 characters long, so 250 characters are one piece.
  struct Row {
    int length;
    OdDb::DwgVersion version;
    std::vector<int> groups;
  };
  // The last piece has code 1 and those before it code 3. In the narrow form one piece holds up to
  // 249 characters here, so 250 need two pieces, and 600 need three because two hold at most 498.
  // In the wide form 251 is the first length that needs a second piece.
  const Row rows[] = {{249, OdDb::kAC1018b, {1}},       {250, OdDb::kAC1018b, {3, 1}},
                      {600, OdDb::kAC1018b, {3, 3, 1}}, {249, OdDb::kAC1024, {1}},
                      {250, OdDb::kAC1024, {1}},        {251, OdDb::kAC1024, {3, 1}},
                      {600, OdDb::kAC1024, {3, 3, 1}}};
  for (const Row& row : rows) {
    {
      const OdDb::DwgVersion version = row.version;
      SCOPED_TRACE(testing::Message() << row.length << " " << version);
      const OdDbMTextPtr mtext = addMText(OdString(u'x', row.length));
      const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, version, database());
      mtext->writeDxfFields(filer.get());
      std::vector<int> pieces;
      for (int code : ownGroups(filer.get())) {
        if (code == 1 || code == 3)
          pieces.push_back(code);
      }
      EXPECT_EQ(pieces, row.groups);
      filer->rewind();
      const OdDbMTextPtr copy = addMText();
      ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
      // The reader has to join the 3 and 1 pieces in order to get the same string again.
      EXPECT_EQ(copy->contents(), mtext->contents());
    }
  }

  // The stream is made by hand with just the subclass marker, a height and the drawing direction.
  // The height is not zero, so its repair plays no part. Directions 0 and 7 are not accepted and
  // become 5, while 3 is kept.
  for (OdInt16 written : {0, 7, 3}) {
    const OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1024, database());
    filer->writeString(100, OdString(u"AcDbMText"));
    filer->writeDouble(40, 1.0);
    filer->writeInt16(72, written);
    const OdDbMTextPtr mtext = addMText();
    ASSERT_EQ(mtext->readDxfFields(filer.get()), eOk);
    EXPECT_EQ(impl(mtext)->m_drawingDirection, written == 3 ? 3 : 5);
  }
}

TEST_F(MTextFiling, NarrowContentsBeforeR2007) {
  const OdDbMTextPtr mtext = addMText(OdString(u"A\x00E9\\P\x0E01"));
  const OdTestDwgFilerPtr old =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1018b, database());
  mtext->writeDwgFields(old.get());
  const OdTestDwgFilerPtr recent =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1021, database());
  mtext->writeDwgFields(recent.get());
  // Returns the first string value of the stream, which is the contents, or an empty string when
  // none was written.
  auto stringOf = [](const OdTestDwgFiler* filer) {
    for (const OdTestFilerValue& value : filer->values()) {
      if (value.kind == Kind::String)
        return value.text;
    }
    return OdString();
  };
  // U+00E9 exists in code page 1252 and becomes the single byte E9. U+0E01 does not, so it is
  // spelled out as the code \U+0E01. The paragraph code \P is plain ASCII and passes through.
  EXPECT_STREQ(stringOf(old.get()).ansiChars(), "A\xE9\\P\\U+0E01");
  EXPECT_EQ(stringOf(recent.get()), mtext->contents());
  // A null style takes the standard one before the conversion, and keeps it.
  impl(mtext)->m_textStyleId = OdDbObjectId();
  const OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, database());
  mtext->writeDxfFields(dxf.get());
  EXPECT_EQ(impl(mtext)->m_textStyleId, standardId);
}

TEST_F(MTextCodePage, NarrowContentsReadPerFontSegment) {
  // Gives what a narrow file yields before conversion: every byte decoded as code page 1252. The
  // Big5 pair A4 A4 arrives as two separate characters, and the function under test has to turn
  // them back into bytes to read them as U+4E2D.
  const auto narrow = [](const char* bytes) { return OdString(bytes, CP_ANSI_1252); };
  // No font codes, no big font: unchanged.
  const OdString plain = narrow("caf\xE9 \xA4\xA4");
  EXPECT_EQ(oddbConvertMTextFromNarrow(plain, database(), standardId), plain);
  // A font code with character set 136 (Big5) up to its closing brace.
  EXPECT_EQ(oddbConvertMTextFromNarrow(narrow("\xE9{\\fMingLiU|b0|c136;\xA4\xA4}\xE9"), database(),
                                       standardId),
            OdString(u"\x00E9{\\fMingLiU|b0|c136;\x4E2D}\x00E9"));
  // Two font codes without braces: each segment ends before the next code.
  EXPECT_EQ(oddbConvertMTextFromNarrow(narrow("\\fMingLiU|c136;\xA4\xA4\\fArial|c0;\xE9"),
                                       database(), standardId),
            OdString(u"\\fMingLiU|c136;\x4E2D\\fArial|c0;\x00E9"));
  // A style with a big font: text holding a lead byte of its code page is taken whole in it.
  EXPECT_EQ(oddbConvertMTextFromNarrow(narrow("a\xA4\xA4"), database(), asianId),
            OdString(u"a\x4E2D"));
  // Contents that already hold a \U+ code come back unchanged even with the big-font style, and
  // the two A4 characters stay separate.
  EXPECT_EQ(oddbConvertMTextFromNarrow(narrow("a\\U+4E2D\xA4\xA4"), database(), asianId),
            narrow("a\\U+4E2D\xA4\xA4"));

  // The charset is the number after "|c", and 136 maps to code page 950. The code ends at its
  // semicolon, so a "c136" behind it is ordinary text and gives 0, as does a code with no charset
  // part.
  EXPECT_EQ(oddbCharsetCodePageOfFontCode("\\fMingLiU|b0|i0|c136|p2;x"), OdInt32(CP_ANSI_950));
  EXPECT_EQ(oddbCharsetCodePageOfFontCode("\\fArial;c136"), 0);
  EXPECT_EQ(oddbCharsetCodePageOfFontCode("\\fArial|b1;"), 0);
  // Damaged contents: digits without end make no charset (and no overflow).
  EXPECT_EQ(oddbCharsetCodePageOfFontCode("\\fArial|c136999999999999999999999;x"), 0);
  // The value is what counts, not the number of digits: with many leading zeros this is still 136.
  EXPECT_EQ(oddbCharsetCodePageOfFontCode("\\fArial|c0000000000000000136;x"), OdInt32(CP_ANSI_950));
}

TEST_F(MTextCodePage, WideContentsWrittenPerFragment) {
  EXPECT_TRUE(oddbConvertMTextToNarrow(OdString(), database(), standardId).isEmpty());
  // Plain contents and codes in the drawing's code page.
  const OdString plain(u"{\\LA}\\P\x00E9 x\\~y");
  EXPECT_STREQ(oddbConvertMTextToNarrow(plain, database(), standardId).chars(),
               "{\\LA}\\P\xE9 x\\~y");
  // A big-font style writes the characters in its code page, the codes in the drawing's.
  const OdAnsiString asian =
      oddbConvertMTextToNarrow(OdString(u"{\\L\x4E2D}"), database(), asianId);
  EXPECT_EQ(std::string(asian.chars()).rfind("{\\L", 0), 0u);
  // A \U+ code would mean that the character was looked up in the drawing's code page, which lacks
  // it. The exact bytes are not checked here; reading the result back below shows that they are
  // right.
  EXPECT_EQ(std::string(asian.chars()).find("\\U+"), std::string::npos);
  // Read back with the same style, the text is what was written.
  EXPECT_EQ(oddbConvertMTextFromNarrow(OdString(asian), database(), asianId),
            OdString(u"{\\L\x4E2D}"));
}

// The rows act on one text, in order, and compare the result code of each call. A refused call
// must leave the text as it was, which the checks after the loop confirm for height, attachment
// and column type. The bounds 0.25 and 4 of the spacing factor are themselves valid, and just
// outside them 0.2499 and 4.0001 are refused.
TEST_F(MTextSetters, ChecksLeaveTheTextUnchanged) {
  const OdDbMTextPtr mtext = addMText();
  struct Row {
    const char* name;
    std::function<void()> call;
    OdResult code;
  };
  // clang-format off
  const Row rows[] = {
      {"height 0", [&] { mtext->setTextHeight(0.0); }, eInvalidInput},
      {"attachment 10", [&] { mtext->setAttachment(OdDbMText::AttachmentPoint(10)); }, eInvalidInput},
      {"horizontal mode 3", [&] { mtext->setHorizontalMode(3); }, eNotApplicable},
      {"drawing direction 2", [&] { mtext->setDrawingDirection(2); }, eInvalidInput},
      {"spacing style 3", [&] { mtext->setLineSpacingStyle(3); }, eInvalidInput},
      {"factor 0.2499", [&] { mtext->setLineSpacingFactor(0.2499); }, eInvalidInput},
      {"factor 4.0001", [&] { mtext->setLineSpacingFactor(4.0001); }, eInvalidInput},
      {"factor 0.25", [&] { mtext->setLineSpacingFactor(0.25); }, eOk},
      {"factor 4", [&] { mtext->setLineSpacingFactor(4.0); }, eOk},
      {"count without columns", [&] { mtext->setColumnCount(2); }, eNotApplicable},
      {"flow without columns", [&] { mtext->setColumnFlowReversed(true); }, eNotApplicable},
      {"static count 101", [&] { mtext->setStaticColumns(5, 1, 101); }, eInvalidInput},
      {"height without dynamic columns", [&] { mtext->setColumnHeight(0, 1.0); }, eNotApplicable},
      {"zero normal", [&] { mtext->setNormal(OdGeVector3d(0, 0, 1e-12)); }, eInvalidInput},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(odTestCodeOf(row.call), row.code);
  }
  EXPECT_EQ(impl(mtext)->m_textHeight, 2.0);
  EXPECT_EQ(impl(mtext)->m_attachment, 1);
  EXPECT_EQ(impl(mtext)->m_columns.m_columnType, 0);

  // A width this small is stored as exactly 0.
  mtext->setWidth(1e-11);
  EXPECT_EQ(mtext->width(), 0.0);
  // Attachments count 1 to 9 by rows of three. Horizontal mode 2 keeps the row of 4 (middle) and
  // moves to its right end, 6.
  impl(mtext)->m_attachment = 4;
  mtext->setHorizontalMode(2);
  EXPECT_EQ(mtext->attachment(), OdDbMText::kMiddleRight);
}

// Goes through static columns, dynamic columns with heights of their own, and dynamic columns with
// automatic height on the same text. The three heights made by setColumnCount(3) survive the
// change to dynamic columns, so index 1 is valid and index 5 is not.
TEST_F(MTextSetters, ColumnsAndTheirHeights) {
  const OdDbMTextPtr mtext = addMText();
  mtext->setStaticColumns(10.0, 2.0, 2);
  mtext->setColumnCount(3);
  EXPECT_EQ(impl(mtext)->m_columns.m_columnHeights.length(), 3u);
  EXPECT_EQ(mtext->getColumnCount(), 3);
  mtext->setColumnFlowReversed(true);
  EXPECT_TRUE(mtext->getColumnFlowReversed());

  mtext->setDynamicColumns(10.0, 2.0, false);
  EXPECT_EQ(odTestCodeOf([&] { mtext->setColumnHeight(0, -1.0); }), eInvalidInput);
  mtext->setColumnHeight(1, 7.0);
  EXPECT_EQ(mtext->getColumnHeight(1), 7.0);
  // An index beyond the heights changes nothing and keeps the cached layout.
  impl(mtext)->m_bNeedsLayout = false;
  mtext->setColumnHeight(5, 3.0);
  EXPECT_EQ(impl(mtext)->m_columns.m_columnHeights.length(), 3u);
  EXPECT_FALSE(impl(mtext)->m_bNeedsLayout);
  // With automatic height the columns have no heights of their own to set, so the answer is
  // eNotApplicable. A negative height where heights do apply gives eInvalidInput instead.
  mtext->setDynamicColumns(10.0, 2.0, true);
  EXPECT_EQ(odTestCodeOf([&] { mtext->setColumnHeight(0, 1.0); }), eNotApplicable);
}

TEST_F(MTextSetters, DefaultsOfANewTextOnClose) {
  OdDbDatabaseImpl* data = OdDbDatabaseImpl::getImpl(drawing.database);
  data->m_header.m_TEXTSTYLE = asianId;
  struct Row {
    double textSize;
    OdInt32 measurement;
    double height;
  };
  // A TEXTSIZE above 0 is taken as it is. With 0, MEASUREMENT decides: 1 gives 2.5 and 0 gives
  // 0.2.
  const Row rows[] = {{0.0, 1, 2.5}, {0.0, 0, 0.2}, {0.7, 1, 0.7}};
  for (const Row& row : rows) {
    data->m_header.m_TEXTSIZE = row.textSize;
    data->m_header.m_MEASUREMENT = row.measurement;
    // Made without addMText, which would fill in the height and the style and leave nothing for
    // the defaults to do.
    OdDbMTextPtr mtext(OdDbMText::pseudoConstructor());
    const OdDbObjectId id = database()->addObject(mtext.get(), drawing.modelSpaceId);
    mtext->setContents(OdString(u"new"));
    // Releasing the pointer closes the text, and closing is the step that fills in the missing
    // values. They are therefore read from a text opened again by its id.
    mtext.release();
    const OdDbMTextPtr closed = OdDbMText::cast(id.openObjectOrThrow());
    EXPECT_EQ(closed->textStyle(), asianId);
    EXPECT_DOUBLE_EQ(closed->textHeight(), row.height);
  }
}

TEST_F(MTextSetters, AttachmentMovingLocationKeepsTheTextInPlace) {
  struct Row {
    int from;
    int to;
    OdGeVector3d move;
  };
  // The box is 10 wide and 4 high, from the reference width and the defined height set below.
  // Going from top left (1) to bottom right (9) moves the location by the whole box, from (1, 1)
  // to (11, -3). The middle (5) takes half of that, and an unchanged attachment moves nothing.
  const Row rows[] = {{1, 9, OdGeVector3d(10, -4, 0)},
                      {9, 1, OdGeVector3d(-10, 4, 0)},
                      {1, 5, OdGeVector3d(5, -2, 0)},
                      {3, 3, OdGeVector3d(0, 0, 0)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.from << " -> " << row.to);
    const OdDbMTextPtr mtext = addMText();
    OdDbMTextImpl* data = impl(mtext);
    data->m_referenceWidth = 10.0;
    data->m_definedHeight = 4.0;
    data->m_attachment = OdUInt8(row.from);
    data->m_location.set(1, 1, 0);
    mtext->setAttachmentMovingLocation(OdDbMText::AttachmentPoint(row.to));
    EXPECT_EQ(mtext->attachment(), row.to);
    EXPECT_TRUE(mtext->location().isEqualTo(OdGePoint3d(1, 1, 0) + row.move))
        << mtext->location().x << " " << mtext->location().y;
  }
}

// With MIRRTEXT off a mirrored text stays readable: direction and normal are kept, and the
// attachment swaps sides instead, from 1 to 3 across X and from 1 to 7 across Y. With MIRRTEXT on
// the direction and normal flip and the attachment stays 1.
TEST_F(MTextSetters, TransformationMirrorsByMirrtext) {
  struct Row {
    const char* name;
    OdGeMatrix3d matrix;
    bool mirrorText;
    OdGeVector3d direction;
    OdGeVector3d normal;
    int attachment;
  };
  const OdGeMatrix3d mirrorX =
      OdGeMatrix3d::mirroring(OdGePlane(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis));
  const OdGeMatrix3d mirrorY =
      OdGeMatrix3d::mirroring(OdGePlane(OdGePoint3d::kOrigin, OdGeVector3d::kYAxis));
  const Row rows[] = {
      // The mirrored direction turned back: the text reads left to right, anchored on the right.
      {"x -> -x", mirrorX, false, OdGeVector3d(1, 0, 0), OdGeVector3d(0, 0, 1), 3},
      {"x -> -x, MIRRTEXT", mirrorX, true, OdGeVector3d(-1, 0, 0), OdGeVector3d(0, 0, -1), 1},
      {"y -> -y", mirrorY, false, OdGeVector3d(1, 0, 0), OdGeVector3d(0, 0, 1), 7},
      {"scale 2", OdGeMatrix3d::scaling(2.0), false, OdGeVector3d(1, 0, 0), OdGeVector3d(0, 0, 1),
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Set for every row, because the header belongs to the drawing and would keep the value of the
    // row before.
    OdDbDatabaseImpl::getImpl(drawing.database)->m_header.m_MIRRTEXT = row.mirrorText ? 1 : 0;
    const OdDbMTextPtr mtext = addMText();
    impl(mtext)->m_location.set(3, 4, 0);
    impl(mtext)->m_referenceWidth = 5.0;
    ASSERT_EQ(mtext->transformBy(row.matrix), eOk);
    EXPECT_TRUE(mtext->direction().isEqualTo(row.direction));
    EXPECT_TRUE(mtext->normal().isEqualTo(row.normal));
    EXPECT_EQ(mtext->attachment(), row.attachment);
    // The location is transformed like any point, whatever happens to the attachment: (3, 4) goes
    // to (-3, 4) in the X mirror and to (6, 8) at scale 2.
    OdGePoint3d expected(3, 4, 0);
    expected.transformBy(row.matrix);
    EXPECT_TRUE(mtext->location().isEqualTo(expected));
    const double scale = row.matrix.scale();
    EXPECT_DOUBLE_EQ(impl(mtext)->m_textHeight, 2.0 * scale);
    EXPECT_DOUBLE_EQ(impl(mtext)->m_referenceWidth, 5.0 * scale);
  }
  // A text outside a database is refused, even for a plain scaling that mirrors nothing.
  OdDbMTextPtr loose(OdDbMText::pseudoConstructor());
  EXPECT_EQ(odTestCodeOf([&] { loose->transformBy(OdGeMatrix3d::scaling(2.0)); }), eNoDatabase);
}

// The block carries style 2 and factor 1.5 between its markers. Loading an R14 DWG applies them.
// The other two rows also remove the block but end with style 1 and factor 1.0, although the style
// was set to 2 before the call. The "kept" string lies outside the block and must survive in all
// rows.
TEST_F(MTextRoundTrip, LineSpacingBlockAppliesToR14DwgOnly) {
  struct Row {
    OdDb::SaveType format;
    OdDb::DwgVersion version;
    OdInt16 style;
    double factor;
  };
  const Row rows[] = {{OdDb::kDwg, OdDb::kAC1014, 2, 1.5},
                      {OdDb::kDwg, OdDb::kAC1015, 1, 1.0},
                      {OdDb::kDxf, OdDb::kAC1014, 1, 1.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.format << " " << row.version);
    const OdDbMTextPtr mtext = addMText();
    impl(mtext)->m_lineSpacingStyle = 2;
    mtext->setXData(acad({marker(u"MTEXTBEGIN"), key(73), key(2), key(44), real(1.5),
                          marker(u"MTEXTEND"), marker(u"kept")})
                        .get());
    impl(mtext)->composeForLoad(mtext.get(), row.format, row.version, nullptr);
    EXPECT_EQ(mtext->lineSpacingStyle(), row.style);
    EXPECT_EQ(mtext->lineSpacingFactor(), row.factor);
    EXPECT_EQ(markersLeft(mtext), std::vector<OdString>{OdString(u"kept")});
  }
}

// In the background block a string stands where the value of property 64 belongs. The whole
// background then goes back to flags 0 and scale 1.5, without keeping the flags read before the
// error. The blocks after it are still applied: defined height 6, and dynamic columns with the two
// heights 10 and 12.
TEST_F(MTextRoundTrip, MalformedBlocksAreResetAndTheRestIsRead) {
  const OdDbMTextPtr mtext = addMText();
  impl(mtext)->m_background.m_flags = 1;
  impl(mtext)->m_background.m_scaleFactor = 3.0;
  mtext->setXData(acad({marker(u"ACAD_MTEXT_BBRT"), key(91), OdResBuf::newRbInt32(1071, 1), key(64),
                        marker(u"wrong"), marker(u"ACAD_MTEXT_BERT"),
                        marker(u"ACAD_MTEXT_DEFINED_HEIGHT_BEGIN"), key(46), real(6.0),
                        marker(u"ACAD_MTEXT_DEFINED_HEIGHT_END"),
                        marker(u"ACAD_MTEXT_COLUMN_INFO_BEGIN"), key(75), key(2), key(50), key(2),
                        real(10.0), real(12.0), marker(u"ACAD_MTEXT_COLUMN_INFO_END")})
                      .get());
  impl(mtext)->composeForLoad(mtext.get(), OdDb::kDwg, OdDb::kAC1015, nullptr);
  EXPECT_EQ(impl(mtext)->m_background.m_flags, 0);
  EXPECT_EQ(impl(mtext)->m_background.m_scaleFactor, 1.5);
  EXPECT_EQ(mtext->definedHeight(), 6.0);
  EXPECT_EQ(mtext->getColumnType(), OdDbMText::kDynamicColumns);
  ASSERT_EQ(impl(mtext)->m_columns.m_columnHeights.length(), 2u);
  EXPECT_EQ(impl(mtext)->m_columns.m_columnHeights[1], 12.0);
  // The stray string and all block markers are gone, so a damaged block is removed like a good
  // one.
  EXPECT_TRUE(markersLeft(mtext).empty());
}

// Loads a text whose other columns were saved as separate texts, listed by handle in the "ACAD"
// data. Their contents are joined to the main text in the order of the handles, the main text
// becomes a three-column text again, and the separate texts are erased.
TEST_F(MTextRoundTrip, ColumnTextsAreMergedBack) {
  const OdDbMTextPtr main = addMText(OdString(u"A"));
  OdDbMTextPtr second = addMText(OdString(u"B"));
  OdDbMTextPtr third = addMText(OdString(u"C"));
  const OdDbObjectId secondId = second->objectId();
  const OdDbObjectId thirdId = third->objectId();
  OdResBufPtr secondHandle = OdResBuf::newRb(1005);
  secondHandle->setHandle(secondId.getHandle());
  OdResBufPtr thirdHandle = OdResBuf::newRb(1005);
  thirdHandle->setHandle(thirdId.getHandle());
  // Both texts are closed first, since the call below has to open them by handle and erase them.
  second.release();
  third.release();
  impl(main)->m_attachment = 2;
  // The text's own handle and a repeated one (a damaged file) are passed over.
  OdResBufPtr ownHandle = OdResBuf::newRb(1005);
  ownHandle->setHandle(main->objectId().getHandle());
  OdResBufPtr repeated = OdResBuf::newRb(1005);
  repeated->setHandle(thirdId.getHandle());
  main->setXData(
      acad({marker(u"ACAD_MTEXT_COLUMN_INFO_BEGIN"), key(75), key(1), key(76), key(3), key(48),
            real(10.0), key(49), real(2.0), marker(u"ACAD_MTEXT_COLUMN_INFO_END"),
            marker(u"ACAD_MTEXT_COLUMNS_BEGIN"), key(47), key(3), secondHandle, ownHandle,
            thirdHandle, repeated, marker(u"ACAD_MTEXT_COLUMNS_END")})
          .get());
  impl(main)->composeForLoad(main.get(), OdDb::kDwg, OdDb::kAC1021, nullptr);
  EXPECT_EQ(main->contents(), OdString(u"ABC"));
  const OdArray<OdString>& columns = impl(main)->m_columns.m_columnContents;
  ASSERT_EQ(columns.length(), 3u);
  EXPECT_EQ(columns[2], OdString(u"C"));
  // The text is anchored at its center (attachment 2). Three columns of 10 with two gaps of 2 make
  // 34, so the center of the whole lies at 17 and that of the first column at 5. The location
  // moves by 17 - 5 = 12.
  EXPECT_TRUE(main->location().isEqualTo(OdGePoint3d(12, 0, 0)));
  EXPECT_TRUE(secondId.openObjectOrNull().isNull());
  EXPECT_TRUE(thirdId.openObjectOrNull().isNull());
  EXPECT_TRUE(impl(main)->m_columnTextIds.isEmpty());
}

// The record holds a checksum of the simplified contents "AB" and the full contents with the
// strike-through code. The full form comes back only if the loaded contents have the same
// checksum. A text edited in between keeps its new contents. In both cases the record is removed,
// and the emptied extension dictionary with it.
TEST_F(MTextRoundTrip, ContentsRecordsRestoreOnlyMatchingContents) {
  struct Row {
    const OdChar* record;
    const OdChar* loaded;
    const OdChar* expected;
  };
  const Row rows[] = {{u"ACAD_MTEXT_2013_RT", u"AB", u"A\\KB"},
                      {u"ACAD_MTEXT_2013_RT", u"edited", u"edited"},
                      {u"ACAD_MTEXT_2008_RT", u"AB", u"A\\KB"}};
  for (const Row& row : rows) {
    const OdDbMTextPtr mtext = addMText(OdString(row.loaded));
    const OdDbXrecordPtr record = mtext->openOrCreateExtensionXrecord(OdString(row.record));
    record->setFromResBufChain(
        oddbMTextRoundTripRecordChain(odrxStringChecksum(OdString(u"AB")), OdString(u"A\\KB"), 0)
            .get());
    impl(mtext)->composeForLoad(mtext.get(), OdDb::kDxf, OdDb::kAC1024, nullptr);
    EXPECT_EQ(mtext->contents(), OdString(row.expected));
    EXPECT_TRUE(mtext->extensionDictionary().isNull());
  }
  // An empty old record stays.
  const OdDbMTextPtr mtext = addMText();
  mtext->openOrCreateExtensionXrecord(OdString(u"ACAD_MTEXT_RT"));
  impl(mtext)->composeForLoad(mtext.get(), OdDb::kDxf, OdDb::kAC1015, nullptr);
  EXPECT_FALSE(mtext->extensionDictionary().isNull());
}

// Besides the contents record, the text has a strike-through record with the id of an entity drawn
// in place of the code. Loading restores the code from the first record, erases that entity, and
// removes both records and the dictionary.
TEST_F(MTextRoundTrip, StrikeThroughEntitiesOfOlderProgramsAreErased) {
  const OdDbObjectId line = drawing.addEntity();
  const OdDbMTextPtr mtext = addMText(OdString(u"AB"));
  mtext->openOrCreateExtensionXrecord(OdString(u"ACAD_MTEXT_2013_RT"))
      ->setFromResBufChain(
          oddbMTextRoundTripRecordChain(odrxStringChecksum(OdString(u"AB")), OdString(u"A\\KB"), 0)
              .get());
  const OdResBufPtr strike = OdResBuf::newRbInt16(70, 0);
  const OdResBufPtr count = OdResBuf::newRbInt32(90, 1);
  const OdResBufPtr entity = OdResBuf::newRbObjectId(340, line);
  strike->setNext(count.get());
  count->setNext(entity.get());
  mtext->openOrCreateExtensionXrecord(OdString(u"ACAD_MTEXT_STRIKE_RT"))
      ->setFromResBufChain(strike.get());
  impl(mtext)->composeForLoad(mtext.get(), OdDb::kDwg, OdDb::kAC1024, nullptr);
  EXPECT_EQ(mtext->contents(), OdString(u"A\\KB"));
  EXPECT_TRUE(line.openObjectOrNull().isNull());
  EXPECT_TRUE(mtext->extensionDictionary().isNull());
}

// Saves and reloads the same text in place for each release. Whatever the release cannot hold must
// travel in extra data and return to the fields, and none of that extra data may be left over.
TEST_F(MTextRoundTrip, SaveAndComposeAgainAtEachThreshold) {
  for (OdDb::DwgVersion version :
       {OdDb::kAC1014, OdDb::kAC1015, OdDb::kAC1018b, OdDb::kAC1021, OdDb::kAC1024}) {
    SCOPED_TRACE(version);
    // The column split rebuilds each column's contents from the laid-out lines, so the text here
    // keeps to codes that come back unchanged.
    const OdDbMTextPtr mtext = addMText(OdString(u"Alpha {\\Kstruck\\k} beta"));
    OdDbMTextImpl* data = impl(mtext);
    data->m_lineSpacingStyle = 2;
    data->m_lineSpacingFactor = 1.5;
    data->m_definedHeight = 7.0;
    mtext->setBackgroundFill(true);
    mtext->setBackgroundScaleFactor(2.0);
    mtext->setDynamicColumns(30.0, 2.0, false);
    data->m_columns.m_columnHeights.resize(1, 40.0);
    // A snapshot of the fields before the save, kept in a text that belongs to no database. The
    // renderer data are copied as the base-class part of the implementation, and the background
    // and columns are assigned separately.
    const OdDbMTextPtr original(OdDbMText::pseudoConstructor());
    OdDbMTextImpl* before = impl(original);
    static_cast<OdMTextRendererData&>(*before) = *data;
    before->m_background = data->m_background;
    before->m_columns = data->m_columns;

    data->decomposeForSave(mtext.get(), OdDb::kDwg, version);
    // None of these releases stores the strike-through code, so it must be gone after the save and
    // return with the load below.
    EXPECT_EQ(mtext->contents().findSubstring(u"\\K"), -1);
    data->composeForLoad(mtext.get(), OdDb::kDwg, version, nullptr);

    EXPECT_EQ(data->m_contents, before->m_contents);
    EXPECT_EQ(data->m_lineSpacingStyle, 2);
    EXPECT_EQ(data->m_lineSpacingFactor, 1.5);
    EXPECT_EQ(data->m_definedHeight, 7.0);
    EXPECT_EQ(data->m_background.m_flags, before->m_background.m_flags);
    EXPECT_EQ(data->m_background.m_scaleFactor, 2.0);
    EXPECT_EQ(data->m_background.m_fillColor.color(), before->m_background.m_fillColor.color());
    EXPECT_EQ(data->m_columns.m_columnType, 2);
    EXPECT_EQ(data->m_columns.m_columnWidth, 30.0);
    EXPECT_EQ(data->m_columns.m_gutter, 2.0);
    EXPECT_EQ(data->m_columns.m_columnHeights.length(), 1u);
    EXPECT_TRUE(data->m_location.isEqualTo(before->m_location));
    EXPECT_TRUE(markersLeft(mtext).empty());
    EXPECT_TRUE(mtext->extensionDictionary().isNull());
  }
}

TEST_F(MTextRoundTrip, StrikeThroughCodesStripKeepsEscapedBackslashes) {
  const OdString contents(u"a\\\\Kb {\\Kc\\k}");
  const OdDbMTextPtr mtext = addMText(contents);
  impl(mtext)->decomposeForSave(mtext.get(), OdDb::kDwg, OdDb::kAC1024);
  EXPECT_EQ(mtext->contents(), OdString(u"a\\\\Kb {c}"));
  const OdDbXrecordPtr record =
      OdDbXrecord::cast(OdDbDictionary::cast(mtext->extensionDictionary().openObjectOrThrow())
                            ->openEntryByName(OdString(u"ACAD_MTEXT_2013_RT")));
  ASSERT_FALSE(record.isNull());
  const OdResBufPtr chain = record->getResBufChain();
  // The record starts with the checksum of the stripped contents, followed by the full contents.
  // This is the pair that loading compares before it restores anything.
  EXPECT_DOUBLE_EQ(chain->getDouble(), odrxStringChecksum(OdString(u"a\\\\Kb {c}")));
  EXPECT_EQ(chain->next()->getString(), contents);
  // From 2013 on nothing is stripped.
  const OdDbMTextPtr recent = addMText(contents);
  impl(recent)->decomposeForSave(recent.get(), OdDb::kDwg, OdDb::kAC1027);
  EXPECT_EQ(recent->contents(), contents);
}

// The reverse of the merge on loading: the main text keeps the first column, and each further
// column becomes a text of its own whose handle is listed in the "ACAD" data.
TEST_F(MTextRoundTrip, StaticColumnsAreSavedAsOneTextPerColumn) {
  // Three paragraphs, each filling a column of its own.
  const OdDbMTextPtr mtext = addMText(OdString(u"one\\Ntwo\\Nthree"));
  impl(mtext)->m_attachment = 2;
  mtext->setStaticColumns(10.0, 2.0, 3);
  impl(mtext)->decomposeForSave(mtext.get(), OdDb::kDwg, OdDb::kAC1018b);
  EXPECT_EQ(mtext->contents().findSubstring(u"two"), -1);
  // Centered: the first column moves by width / 2 - total / 2 = 5 - 17 = -12.
  EXPECT_TRUE(mtext->location().isEqualTo(OdGePoint3d(-12, 0, 0)))
      << mtext->location().x << " " << mtext->location().y;
  std::vector<OdDbMTextPtr> columns;
  const OdResBufPtr xdata = mtext->getXData(OdString(u"ACAD"));
  for (OdResBufPtr item = xdata; item; item = item->next()) {
    if (item->groupCode() == 1005) {
      columns.push_back(
          OdDbMText::cast(database()->getObjectIdByHandle(item->getHandle()).openObjectOrThrow()));
    }
  }
  ASSERT_EQ(columns.size(), 2u);
  // Each column lies its width plus the gap, 10 + 2 = 12, to the right of the one before: -12, 0
  // and 12. The middle column takes the original location, as the whole was centered there.
  EXPECT_TRUE(columns[0]->location().isEqualTo(OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(columns[1]->location().isEqualTo(OdGePoint3d(12, 0, 0)));
  EXPECT_EQ(columns[1]->getColumnType(), OdDbMText::kNoColumns);
  EXPECT_GE(columns[1]->contents().findSubstring(u"three"), 0);
}

// R2000 has no paragraph formatting, so the save replaces it by spaces and line breaks and keeps
// the original contents in a record.
TEST_F(MTextRoundTrip, ParagraphFormattingBecomesExplicitBreaksBefore2004) {
  const OdDbMTextPtr mtext = addMText(OdString(u"\\pi0,l5;indented text"));
  impl(mtext)->decomposeForSave(mtext.get(), OdDb::kDwg, OdDb::kAC1015);
  const OdString saved = mtext->contents();
  // Filler spaces in front stand for the indent.
  EXPECT_GT(saved.findSubstring(u"indented"), 0);
  EXPECT_EQ(saved.charAt(0), u' ');
  EXPECT_EQ(saved.charAt(1), u' ');
  const OdDbXrecordPtr record =
      OdDbXrecord::cast(OdDbDictionary::cast(mtext->extensionDictionary().openObjectOrThrow())
                            ->openEntryByName(OdString(u"ACAD_MTEXT_RT")));
  ASSERT_FALSE(record.isNull());
  // Saved for DWG but loaded as DXF: the record works across the two formats as long as the
  // contents still match it.
  impl(mtext)->composeForLoad(mtext.get(), OdDb::kDxf, OdDb::kAC1015, nullptr);
  EXPECT_EQ(mtext->contents(), OdString(u"\\pi0,l5;indented text"));

  // Lines the width wraps end in explicit breaks.
  const OdDbMTextPtr wrapped =
      addMText(OdString(u"\\pl1;alpha beta gamma delta epsilon zeta eta theta iota kappa"));
  // Narrow enough for the ten words to need several lines at height 2. The paragraph code in front
  // is needed too, since contents without one are not rewritten and would show no breaks.
  impl(wrapped)->m_referenceWidth = 12.0;
  impl(wrapped)->decomposeForSave(wrapped.get(), OdDb::kDwg, OdDb::kAC1015);
  EXPECT_GT(wrapped->contents().findSubstring(u"\\P"), 0);
  EXPECT_GT(wrapped->contents().findSubstring(u"kappa"), 0);

  // No tab and no paragraph code: nothing to rewrite.
  const OdDbMTextPtr plain = addMText(OdString(u"plain \\p; text"));
  impl(plain)->decomposeForSave(plain.get(), OdDb::kDwg, OdDb::kAC1015);
  // The bare \p; does not count as formatting, so the contents stay as they are and no record is
  // made.
  EXPECT_EQ(plain->contents(), OdString(u"plain \\p; text"));
  EXPECT_TRUE(plain->extensionDictionary().isNull());
}

// Plants three values outside their ranges and audits the same text twice. Without fix mode all
// three are reported and none is changed, so the second pass finds the same three and sets them to
// 1, 1 and 5. The reports come in a fixed order: line spacing style, attachment, drawing
// direction.
TEST_F(MTextAudit, ChecksAndFixes) {
  const OdDbMTextPtr mtext = addMText();
  OdDbMTextImpl* data = impl(mtext);
  data->m_lineSpacingStyle = 3;
  data->m_attachment = 12;
  data->m_drawingDirection = 0;
  OdTestAuditInfo check;
  data->audit(mtext.get(), &check);
  EXPECT_EQ(check.errorsFound(), 3);
  EXPECT_EQ(check.errorsFixed(), 0);
  EXPECT_EQ(data->m_attachment, 12);

  OdTestAuditInfo fix;
  fix.setFixMode(true);
  data->audit(mtext.get(), &fix);
  ASSERT_EQ(fix.m_errors.size(), 3u);
  EXPECT_EQ(fix.m_errors[0].value, OdString(u"Line spacing style (3)"));
  EXPECT_EQ(fix.m_errors[1].validation, OdString(u"Not 1..9"));
  // The drawing-direction report names the value the fix sets.
  EXPECT_EQ(fix.m_errors[2].defaultValue, OdString(u"Set to 5"));
  EXPECT_EQ(fix.errorsFixed(), 3);
  EXPECT_EQ(data->m_lineSpacingStyle, 1);
  EXPECT_EQ(data->m_attachment, 1);
  EXPECT_EQ(data->m_drawingDirection, 5);
}

TEST_F(MTextSetters, AnnotativeTextKeepsItsOwnValuesOutsideTheDefaultContext) {
  // Scales 1:1 (the default context) and 1:2, the current one.
  OdDbScale::registerClass();
  // The general scale context data are registered before the multi-line text's own, and the end of
  // the test unregisters them in the reverse order.
  OdDbAnnotScaleObjectContextData::rxInit();
  OdDbMTextObjectContextData::rxInit();
  auto* collection = static_cast<OdDbAnnotationScaleCollection*>(
      database()->objectContextManager()->getContextCollection(
          OdString(kAnnotationScalesCollectionName)));
  // The scale is added to the drawing first, so it already has an object id when the collection
  // makes a context from it.
  auto addScale = [&](const OdChar* name, double drawingUnits) {
    const OdDbScalePtr scale = OdDbScale::createObject();
    scale->setScaleName(OdString(name));
    scale->setPaperUnits(1.0);
    scale->setDrawingUnits(drawingUnits);
    database()->addObject(scale.get());
    return collection->setScaleContext(scale.get());
  };
  const OdDbAnnotationScalePtr full = addScale(u"1:1", 1.0);
  const OdDbAnnotationScalePtr half = addScale(u"1:2", 2.0);
  {
    // This block ends before the classes are unregistered, so the text is closed and the pointers
    // to its context data are gone by then.
    const OdDbMTextPtr mtext = addMText();
    OdDbMTextImpl* data = impl(mtext);
    auto* contexts = new OdDbContextDataSubManager(OdString(kAnnotationScalesCollectionName));
    data->contextDataManager()->addSubManager(contexts);
    auto newData = [&](bool isDefault) {
      const OdDbMTextObjectContextDataPtr context =
          OdDbMTextObjectContextData::cast(OdDbMTextObjectContextData::pseudoConstructor());
      context->setIsDefaultContext(isDefault);
      // Both contexts start with the attachment of the text itself, so a difference found later
      // must come from the setter.
      context->setAttachment(1);
      return context;
    };
    const OdDbMTextObjectContextDataPtr fullData = newData(true);
    const OdDbMTextObjectContextDataPtr halfData = newData(false);
    fullData->setContext(full.get());
    halfData->setContext(half.get());
    contexts->addContextData(fullData.get());
    contexts->addContextData(halfData.get());
    ASSERT_EQ(collection->setCurrentContext(half.get()), eOk);

    // The height is kept at the default scale: half of what is asked at 1:2.
    mtext->setTextHeight(3.0);
    // A text at 1:2 is drawn twice as large as at 1:1, so the 3.0 asked for is stored as 3.0 / 2 =
    // 1.5.
    EXPECT_DOUBLE_EQ(data->m_textHeight, 1.5);
    // Context-aware setters change only the current context's value.
    mtext->setLocation(OdGePoint3d(4, 5, 0));
    EXPECT_TRUE(halfData->location().isEqualTo(OdGePoint3d(4, 5, 0)));
    EXPECT_TRUE(data->m_location.isEqualTo(OdGePoint3d::kOrigin));
    mtext->setAttachment(OdDbMText::kBottomRight);
    EXPECT_EQ(halfData->attachment(), 9);
    EXPECT_EQ(data->m_attachment, 1);
    // Column settings of a context without columns do not apply.
    EXPECT_EQ(odTestCodeOf([&] { mtext->setColumnCount(2); }), eNotApplicable);
  }
  OdDbMTextObjectContextData::rxUninit();
  OdDbAnnotScaleObjectContextData::rxUninit();
  OdDbScale::unregisterClass();
}

} // namespace
