/*
 * Checks that a text survives being written to DWG and DXF filers and read back, and that its
 * filed form changes with filer type, release and default values. The fixture supplies a drawing
 * with two text styles. A typical test sets fields directly on the implementation object, writes
 * them to a recording filer, inspects the record, rewinds it, reads it into a second text and
 * compares the two with expectSameText. Others cover the load and save hooks, which keep
 * strike-through codes in an extension record and realign DXF texts.
 */
#include "database/entities/text/OdDbText.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/core/values/OdDwgStream.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/testsupport/TestSupport.h"

#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Kind = OdTestFilerValueKind;

ExSystemServices& fileServices() {
  static ExSystemServices services;
  return services;
}

// Members are built in declaration order, so scope is set up before drawing and torn down after
// it. The two style ids let a test choose between a style that a DXF file write leaves out
// (standardId) and one it has to name in group 7 (notesId).
class TextFiling : public ::testing::Test {
protected:
  TextFiling() {
    standardId = drawing.addTextStyleTable();
    OdDbTextStyleTableRecordPtr other = OdDbTextStyleTableRecord::createObject();
    other->setName(OdString(u"Notes"));
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(
        drawing.database->getTextStyleTableId().openObjectOrThrow(OdDb::kForWrite));
    notesId = table->add(other.get());
  }

  // A text in model space, open for write.
  OdDbTextPtr addText(const OdString& string = OdString(u"Text")) {
    OdDbTextPtr text = OdDbText::createObject();
    drawing.database->addObject(text.get(), drawing.modelSpaceId);
    text->setTextString(string);
    text->setTextStyle(standardId);
    return text;
  }

  static OdDbTextImpl* impl(const OdDbText* text) { return OdDbTextImpl::getImpl(text); }

  // Every stored field of two texts agrees.
  static void expectSameText(const OdDbText* a, const OdDbText* b) {
    const OdDbTextImpl* x = impl(a);
    const OdDbTextImpl* y = impl(b);
    // Points must match exactly, while the scalar fields get a tolerance: a width factor of 1 +
    // 1e-11 is filed as the default and comes back as 1, a difference that passes.
    EXPECT_EQ(x->m_position, y->m_position);
    EXPECT_EQ(x->m_alignmentPoint, y->m_alignmentPoint);
    // Values within 1e-10 of their defaults are filed as the defaults.
    EXPECT_NEAR(x->m_elevation, y->m_elevation, 1e-10);
    EXPECT_TRUE(x->m_normal.isEqualTo(y->m_normal));
    EXPECT_NEAR(x->m_thickness, y->m_thickness, 1e-10);
    EXPECT_NEAR(x->m_oblique, y->m_oblique, 1e-10);
    EXPECT_NEAR(x->m_rotation, y->m_rotation, 1e-10);
    EXPECT_NEAR(x->m_height, y->m_height, 1e-10);
    EXPECT_NEAR(x->m_widthFactor, y->m_widthFactor, 1e-10);
    EXPECT_EQ(x->m_text, y->m_text);
    // Only bits 0x02 and 0x04 take part, so a text with flags 0x01 matches a copy with flags 0,
    // since 0x01 & 6 is 0.
    EXPECT_EQ(x->m_generationFlags & 6, y->m_generationFlags & 6);
    EXPECT_EQ(x->m_horizontalMode, y->m_horizontalMode);
    EXPECT_EQ(x->m_verticalMode, y->m_verticalMode);
    EXPECT_EQ(x->m_textStyleId, y->m_textStyleId);
  }

  // A text with every field off its default.
  OdDbTextPtr addFullText() {
    // Each field differs from its default, so no writer may leave it out and no reader can pass by
    // leaving the copy untouched. A field added to the text needs a value here and a check in
    // expectSameText, or errors in its filing go unnoticed.
    OdDbTextPtr text = addText(OdString(u"Full"));
    OdDbTextImpl* data = impl(text);
    data->m_position.set(5.0, 6.0);
    data->m_alignmentPoint.set(7.0, 6.0);
    data->m_elevation = 2.0;
    data->m_normal = OdGeVector3d(0.0, 0.6, 0.8);
    data->m_thickness = 1.5;
    data->m_oblique = 0.25;
    data->m_rotation = 0.5;
    data->m_height = 3.0;
    data->m_widthFactor = 0.8;
    data->m_generationFlags = 0x06;
    data->m_horizontalMode = 1;
    data->m_verticalMode = 2;
    data->m_textStyleId = notesId;
    return text;
  }

  // The groups of the text's own subclasses in a DXF write.
  static std::vector<int> ownGroups(const OdTestDxfFiler* filer) {
    std::vector<int> codes;
    // The flag is decided anew at every group 100 and holds until the next one, and the marker
    // itself is listed too. A sequence 100 AcDbEntity, 8, 100 AcDbText, 10, 40 gives 100, 10, 40.
    // A text writes the AcDbText marker twice, which is why the expected lists contain a second
    // 100.
    bool own = false;
    for (const OdTestFilerValue& item : filer->items()) {
      if (item.groupCode == 100)
        own = item.text == OdString(u"AcDbText");
      if (own)
        codes.push_back(item.groupCode);
    }
    return codes;
  }

  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  OdDbObjectId standardId;
  OdDbObjectId notesId;
};

// In the compact form a set bit means that the field is at its default and is not filed. Changing
// one field at a time shows its bit: elevation clears 0x01 (0xFE), the alignment point 0x02
// (0xFD), the width factor 0x10 (0xEF), the generation flags 0x20 (0xDF), and the two modes
// together 0x40 and 0x80 (0x3F).
TEST_F(TextFiling, DwgDataFlagsMarkTheFieldsAtTheirDefaults) {
  struct Row {
    const char* name;
    void (*edit)(OdDbTextImpl*);
    OdUInt8 flags;
  };
  // clang-format off
  const Row rows[] = {
      {"default", [](OdDbTextImpl*) {}, 0xFF},
      {"alignment (0, 0), position (5, 5)",
       [](OdDbTextImpl* d) { d->m_position.set(5, 5); }, 0xFF},
      {"alignment off zero", [](OdDbTextImpl* d) { d->m_alignmentPoint.set(0, 1); }, 0xFD},
      {"elevation", [](OdDbTextImpl* d) { d->m_elevation = 1; }, 0xFE},
      {"width factor within 1e-10", [](OdDbTextImpl* d) { d->m_widthFactor = 1 + 1e-11; }, 0xFF},
      {"width factor", [](OdDbTextImpl* d) { d->m_widthFactor = 2; }, 0xEF},
      {"other generation bits only", [](OdDbTextImpl* d) { d->m_generationFlags = 0x01; }, 0xFF},
      {"backward", [](OdDbTextImpl* d) { d->m_generationFlags = 0x02; }, 0xDF},
      {"modes", [](OdDbTextImpl* d) { d->m_horizontalMode = 2; d->m_verticalMode = 3; }, 0x3F},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdDbTextPtr text = addText();
    row.edit(impl(text));
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database.get());
    filer->setBitStream(true);
    text->writeDwgFields(filer.get());
    // The text's part follows the entity's: find the data flags after the common data.
    const std::vector<OdTestFilerValue>& values = filer->values();
    // Keeps the last UInt8 seen, with values.size() meaning none. This finds the data flags only
    // as long as no field after them is filed as UInt8.
    std::size_t at = values.size();
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (values[i].kind == Kind::UInt8)
        at = i;
    }
    ASSERT_LT(at, values.size());
    EXPECT_EQ(values[at].integer, row.flags);
    if (row.flags == 0xFF) {
      // Only position, normal, thickness, height, text and style follow.
      std::vector<Kind> rest;
      for (std::size_t i = at + 1; i < values.size(); ++i)
        rest.push_back(values[i].kind);
      EXPECT_EQ(rest, (std::vector<Kind>{Kind::RawDouble, Kind::RawDouble, Kind::Bool, Kind::Bool,
                                         Kind::RawDouble, Kind::String, Kind::HardPointerId}));
    }
    filer->rewind();
    const OdDbTextPtr copy = addText();
    // Spoils two fields that most rows leave out of the stream. The reader has to set them to 0
    // when their bits are set; if it only skipped them, 9.0 and (3, 3) would survive and the
    // comparison would fail.
    impl(copy)->m_elevation = 9.0;
    impl(copy)->m_alignmentPoint.set(3.0, 3.0);
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    expectSameText(text, copy);
  }
}

TEST_F(TextFiling, DwgRoundTripsAtTheReleaseBoundaries) {
  const OdDbTextPtr text = addFullText();
  struct Row {
    OdDb::FilerType type;
    OdDb::DwgVersion version;
    bool bitStream;
  };
  const Row rows[] = {
      {OdDb::kFileFiler, OdDb::kAC1014, true},  {OdDb::kFileFiler, OdDb::kAC1015, true},
      {OdDb::kFileFiler, OdDb::kAC1018b, true}, {OdDb::kFileFiler, OdDb::kAC1021, true},
      {OdDb::kFileFiler, OdDb::kAC1024, true},  {OdDb::kFileFiler, OdDb::kAC1015, false},
      {OdDb::kCopyFiler, OdDb::kAC1015, false}, {OdDb::kUndoFiler, OdDb::kAC1024, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.type << " " << row.version << " " << row.bitStream);
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(row.type, row.version, drawing.database.get());
    filer->setBitStream(row.bitStream);
    text->writeDwgFields(filer.get());
    // The compact layout needs all three conditions. An undo filer at kAC1024 on a bit stream
    // fails the type test, and a kAC1015 file filer without a bit stream fails the first, so both
    // expect 0 default doubles; where all three hold, exactly 2 are expected.
    const bool compact = row.bitStream && row.type == OdDb::kFileFiler && row.version >= 22;
    const std::vector<Kind> kinds = filer->kinds();
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), Kind::DefaultDouble), compact ? 2 : 0);
    filer->rewind();
    const OdDbTextPtr copy = addText();
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    expectSameText(text, copy);
    EXPECT_EQ(copy->database(), drawing.database.get());
  }
}

TEST_F(TextFiling, NarrowTextBeforeR2007InFilesOnly) {
  // The narrow form depends on the drawing's code page: in 1252 the letter U+00E9 is the single
  // byte E9, while U+0E01 has no byte there and is escaped as \U+0E01.
  OdDbDatabaseImpl::getImpl(drawing.database)->m_header.m_DWGCODEPAGE = CP_ANSI_1252;
  const OdDbTextPtr text = addText(OdString(u"A\x00E9\x0E01"));
  struct Row {
    OdDb::FilerType type;
    OdDb::DwgVersion version;
    const char* filed;
  };
  const Row rows[] = {{OdDb::kFileFiler, OdDb::kAC1018b, "A\xE9\\U+0E01"},
                      {OdDb::kFileFiler, OdDb::kAC1021, nullptr},
                      {OdDb::kCopyFiler, OdDb::kAC1018b, nullptr}};
  for (const Row& row : rows) {
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(row.type, row.version, drawing.database.get());
    text->writeDwgFields(filer.get());
    const OdTestFilerValue* string = nullptr;
    for (const OdTestFilerValue& value : filer->values()) {
      if (value.kind == Kind::String)
        string = &value;
    }
    ASSERT_NE(string, nullptr);
    if (row.filed)
      EXPECT_STREQ(string->text.ansiChars(), row.filed);
    else
      EXPECT_EQ(string->text, text->textString());
  }
}

TEST_F(TextFiling, DxfGroupsByFilerAndJustification) {
  // A left/baseline text writes no alignment point; a centered one does.
  const OdDbTextPtr left = addText();
  const OdTestDxfFilerPtr plain =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database.get());
  left->writeDxfFields(plain.get());
  EXPECT_EQ(ownGroups(plain.get()), (std::vector<int>{100, 10, 40, 1, 100}));

  const OdDbTextPtr centered = addText();
  // Two edits bring three groups: the mode adds 72 and the alignment point 11, and a style other
  // than the standard one adds 7. The vertical mode is still 0, so nothing follows the second
  // marker.
  impl(centered)->m_horizontalMode = 1;
  impl(centered)->m_textStyleId = notesId;
  const OdTestDxfFilerPtr file =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database.get());
  centered->writeDxfFields(file.get());
  EXPECT_EQ(ownGroups(file.get()), (std::vector<int>{100, 10, 40, 1, 7, 72, 11, 100}));

  // The result-buffer filer lists every group, in its fixed order.
  const OdTestDxfFilerPtr bag =
      OdTestDxfFiler::create(OdDb::kBagFiler, OdDb::kAC1015, drawing.database.get());
  // Asks for defaults as well, so even a left text gets 72, 11 and 73. The full text below
  // produces the same list from a file filer, for the other reason that none of its fields is at
  // its default.
  bag->setIncludesDefaultValues(true);
  left->writeDxfFields(bag.get());
  EXPECT_EQ(ownGroups(bag.get()),
            (std::vector<int>{100, 39, 10, 40, 1, 50, 41, 51, 7, 71, 72, 11, 210, 100, 73}));

  // Everything set: the round trip through DXF keeps every field.
  const OdDbTextPtr full = addFullText();
  const OdTestDxfFilerPtr written =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database.get());
  full->writeDxfFields(written.get());
  // Elevation has no group of its own in this list; it travels as the z of the points.
  EXPECT_EQ(ownGroups(written.get()),
            (std::vector<int>{100, 39, 10, 40, 1, 50, 41, 51, 7, 71, 72, 11, 210, 100, 73}));
  written->rewind();
  const OdDbTextPtr copy = addText();
  ASSERT_EQ(copy->readDxfFields(written.get()), eOk);
  expectSameText(full, copy);

  // Without a database a filer that leaves defaults out cannot tell the standard style.
  const OdDbTextPtr loose = OdDbText::createObject();
  const OdTestDxfFilerPtr nowhere = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015);
  EXPECT_EQ(odTestCodeOf([&] { impl(loose)->writeDxfTextGroups(nowhere.get()); }), eNoDatabase);
}

TEST_F(TextFiling, DxfR12GroupsByRelease) {
  const OdDbTextPtr text = addText();
  // Elevation and vertical mode show how the groups depend on the release. At 11 elevation has its
  // own group 38 and the point is 2D; at 12, 14 and 16 the point is 3D and 38 is gone. The
  // alignment point (11) and the vertical mode (73) are missing at 11 and 12.
  impl(text)->m_elevation = 4.0;
  impl(text)->m_verticalMode = 2;
  struct Row {
    OdInt32 version;
    std::vector<int> groups;
  };
  const Row rows[] = {
      {11, {38, 10, 40, 1}},
      {12, {10, 40, 1}},
      {14, {10, 40, 1, 11, 73}},
      {16, {10, 40, 1, 11, 73}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(
        OdDb::kFileFiler, OdDb::DwgVersion(row.version), drawing.database.get());
    text->writeDxfFieldsR12(filer.get());
    std::vector<int> codes;
    // Unlike in ownGroups there are no subclass markers to go by, so the list starts at the first
    // 38 or 10 and then stays open to the end. The common entity groups before it are dropped.
    bool own = false;
    for (const OdTestFilerValue& item : filer->items()) {
      own = own || item.groupCode == 38 || item.groupCode == 10;
      if (own)
        codes.push_back(item.groupCode);
    }
    EXPECT_EQ(codes, row.groups);
    const Kind pointKind = row.version < 12 ? Kind::Point2d : Kind::Point3d;
    for (const OdTestFilerValue& item : filer->items()) {
      if (item.groupCode == 10) {
        EXPECT_EQ(item.kind, pointKind);
      }
    }
  }

  // R12 round trip of a full text (release 16 has every group).
  const OdDbTextPtr full = addFullText();
  const OdTestDxfFilerPtr bag =
      OdTestDxfFiler::create(OdDb::kBagFiler, OdDb::kAC1009, drawing.database.get());
  full->writeDxfFieldsR12(bag.get());
  bag->rewind();
  const OdDbTextPtr copy = addText();
  ASSERT_EQ(copy->readDxfFieldsR12(bag.get()), eOk);
  expectSameText(full, copy);
}

TEST_F(TextFiling, DxfReadRepairsAndReportsUnknownStyles) {
  OdDbDatabaseImpl::getImpl(drawing.database)->m_header.m_TEXTSIZE = 0.3;
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database.get());
  // Builds by hand a record with values to repair: height 0, an angle of 2e16 and a style name the
  // table lacks. Group 73 stands after the second marker, where the text's own writer puts it.
  filer->writeString(100, OdString(u"AcDbText"));
  filer->writeDouble(40, 0.0);
  filer->writeAngle(50, 2e16);
  filer->writeString(7, OdString(u"Missing"));
  filer->writePoint3d(10, OdGePoint3d(1, 2, 3));
  filer->writePoint3d(11, OdGePoint3d(4, 5, 6));
  filer->writeString(100, OdString(u"AcDbText"));
  filer->writeInt16(73, 3);
  OdTestAuditInfo audit;
  const OdTestFilerControllerPtr controller = OdTestFilerController::create();
  controller->setAuditInfo(&audit);
  filer->setController(controller.get());
  const OdDbTextPtr text = addText();
  OdDbTextImpl* data = impl(text);
  ASSERT_TRUE(filer->atSubclassData(OdString(u"AcDbText")));
  ASSERT_EQ(data->readDxfTextGroups(text.get(), filer.get()), eOk);
  EXPECT_DOUBLE_EQ(data->m_height, 0.3);
  EXPECT_EQ(data->m_rotation, 0.0);
  EXPECT_EQ(data->m_position, OdGePoint2d(1, 2));
  EXPECT_EQ(data->m_alignmentPoint, OdGePoint2d(4, 5));
  EXPECT_EQ(data->m_elevation, 6.0); // the z of whichever point came last
  EXPECT_EQ(data->m_textStyleId, standardId);
  // Only the unknown style is reported. The zero height and the huge angle are repaired silently,
  // which is why the count is 1 and not 3.
  ASSERT_EQ(audit.m_errors.size(), 1u);
  EXPECT_EQ(audit.m_errors[0].value, OdString(u"TextStyle (Missing)"));
  EXPECT_EQ(audit.m_errors[0].defaultValue, OdString(u"Standard"));
  EXPECT_EQ(audit.errorsFound(), 1);
  EXPECT_EQ(audit.errorsFixed(), 1);

  // A style name with neither an object database nor a filer database.
  const OdDbTextPtr loose = OdDbText::createObject();
  const OdTestDxfFilerPtr nowhere = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015);
  EXPECT_EQ(odTestCodeOf([&] {
              impl(loose)->setTextStyleByName(loose.get(), OdString(u"Notes"), nowhere.get());
            }),
            eNoDatabase);
}

TEST_F(TextFiling, StrikeThroughRoundTripThroughOlderReleases) {
  const OdString original(u"A%%kB%%%C");
  struct Row {
    OdDb::DwgVersion version;
    bool edit;
    const OdChar* loaded;
  };
  const Row rows[] = {{OdDb::kAC1024, false, u"A%%kB%%%C"},
                      {OdDb::kAC1024, true, u"edited"},
                      {OdDb::kAC1015, false, u"A%%kB%%%C"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    const OdDbTextPtr text = addText(original);
    OdDbTextImpl* data = impl(text);
    // Takes the %%k code out of the text and keeps the original in an extension record as a chain:
    // 102 with a name, 40 with a checksum of the stripped text, then the original string. The
    // sequence %%% is a literal percent sign and has to stay.
    data->decomposeForSave(text.get(), OdDb::kDwg, row.version);
    EXPECT_EQ(data->m_text, OdString(u"AB%%%C"));
    const OdDbXrecordPtr record =
        text->openOrCreateExtensionXrecord(OdString(u"ACAD_XREC_ROUNDTRIP"));
    OdResBufPtr item = record->getResBufChain();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->groupCode(), 102);
    EXPECT_EQ(item->getString(), OdString(u"ACAD_STRIKETHROUGH_RT"));
    item = item->next();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->groupCode(), 40);
    EXPECT_DOUBLE_EQ(item->getDouble(), odrxStringChecksum(OdString(u"AB%%%C")));
    item = item->next();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->getString(), original);
    // Acts as a program that changed the text without knowing the record. The checksum of the new
    // string no longer equals the one stored for AB%%%C, so the load must keep the edit and not
    // bring the original back.
    if (row.edit)
      data->m_text = OdString(u"edited");
    data->composeForLoad(text.get(), OdDb::kDwg, row.version, nullptr);
    EXPECT_EQ(data->m_text, OdString(row.loaded));
    EXPECT_TRUE(text->extensionDictionary().isNull());
  }

  // Text without the code, and releases after 2010, keep no record.
  const OdDbTextPtr plain = addText(OdString(u"A%%%B"));
  impl(plain)->decomposeForSave(plain.get(), OdDb::kDwg, OdDb::kAC1024);
  const OdDbTextPtr recent = addText(original);
  impl(recent)->decomposeForSave(recent.get(), OdDb::kDwg, OdDb::kAC1027);
  EXPECT_TRUE(plain->extensionDictionary().isNull());
  EXPECT_TRUE(recent->extensionDictionary().isNull());
  EXPECT_EQ(recent->textString(), original);
}

// The record's 340 items name entities to erase; a damaged or crafted file may name the text
// itself or a record of a table, which stay.
TEST_F(TextFiling, StrikeThroughRecordErasesOnlyOtherEntities) {
  const OdDbTextPtr text = addText(OdString(u"AB"));
  OdDbTextPtr other = addText(OdString(u"Other"));
  const OdDbObjectId otherId = other->objectId();
  other.release();
  OdResBufPtr chain = OdResBuf::newRbFromOdString(102, OdString(u"ACAD_STRIKETHROUGH_RT"));
  // setNext returns the item just linked, so last stays at the end of the chain. Checksum and
  // string fit the text AB, which makes the record valid for restoring A%%kB.
  OdResBufPtr last =
      chain->setNext(OdResBuf::newRbDouble(40, odrxStringChecksum(OdString(u"AB"))).get());
  last = last->setNext(OdResBuf::newRbFromOdString(1, OdString(u"A%%kB")).get());
  // The text itself, a style record and another text, in this order: the first two have to be
  // passed over without stopping, or the third would not be erased.
  for (const OdDbObjectId& id : {text->objectId(), notesId, otherId})
    last = last->setNext(OdResBuf::newRbObjectId(340, id).get());
  // An entry of another kind names an entity of its own, which stays.
  OdDbTextPtr kept = addText(OdString(u"Kept"));
  const OdDbObjectId keptId = kept->objectId();
  kept.release();
  last = last->setNext(OdResBuf::newRbFromOdString(102, OdString(u"OTHER")).get());
  last->setNext(OdResBuf::newRbObjectId(340, keptId).get());
  text->openOrCreateExtensionXrecord(OdString(u"ACAD_XREC_ROUNDTRIP"))
      ->setFromResBufChain(chain.get());
  impl(text)->composeForLoad(text.get(), OdDb::kDwg, OdDb::kAC1024, nullptr);
  EXPECT_TRUE(otherId.isErased());
  EXPECT_FALSE(keptId.isErased());
  EXPECT_FALSE(text->isErased());
  EXPECT_FALSE(notesId.isErased());
  EXPECT_EQ(text->textString(), OdString(u"A%%kB"));
  EXPECT_TRUE(text->extensionDictionary().isNull());
}

TEST_F(TextFiling, DxfTextsAreRealignedOnlyUnderTheHostSetting) {
  OdTestServicesScope files(&fileServices());
  odInitFontModule();
  for (bool adjust : {false, true}) {
    SCOPED_TRACE(adjust);
    drawing.host.setDxfTextAdjustAlignment(adjust);
    const OdDbTextPtr text = addText(OdString(u"Centered"));
    OdDbTextImpl* data = impl(text);
    data->m_horizontalMode = 1;
    data->m_alignmentPoint.set(10.0, 0.0);
    data->m_position.set(0.0, 0.0);
    // The DWG load comes first on the same text. As it leaves the position at the origin, the DXF
    // load that follows starts from a known place and any move is its own.
    data->composeForLoad(text.get(), OdDb::kDwg, OdDb::kAC1024, nullptr);
    EXPECT_EQ(data->m_position, OdGePoint2d(0.0, 0.0)); // DWG texts keep their place
    data->composeForLoad(text.get(), OdDb::kDxf, OdDb::kAC1024, nullptr);
    if (adjust)
      EXPECT_LT(data->m_position.x, 10.0); // the text's start moved left of its center
    else
      EXPECT_EQ(data->m_position, OdGePoint2d(0.0, 0.0));
  }
  // Reached even after a failed check because the loop uses EXPECT, which goes on; an ASSERT would
  // return from the test and leave the module running.
  odUninitFontModule();
}

// A bit stream that files as a DWG file of a release does.
class FileBitStream : public OdDwgStream {
public:
  OdDb::FilerType filerType() const override { return OdDb::kFileFiler; }
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const override {
    if (maintReleaseVer)
      *maintReleaseVer = OdDb::kCurrentMaintRelease;
    return m_version;
  }
  // The text chooses its layout by this value, so the writing and the reading stream need the same
  // one, set before use.
  OdDb::DwgVersion m_version = OdDb::kAC1015;
};

TEST_F(TextFiling, BitStreamRoundTripOfBothForms) {
  const OdDbTextPtr full = addFullText();
  const OdDbTextPtr plain = addText();
  impl(plain)->m_position.set(5.0, 5.0);
  for (OdDb::DwgVersion version : {OdDb::kAC1014, OdDb::kAC1015, OdDb::kAC1024}) {
    for (const OdDbTextPtr& text : {full, plain}) {
      SCOPED_TRACE(testing::Message() << version << " " << text->textString().ansiChars());
      OdBinaryData bytes;
      OdStaticRxObject<FileBitStream> out;
      out.m_version = version;
      out.openForWrite(&bytes);
      text->writeDwgFields(&out);
      // The bytes are filled up to a whole number, so the exact end has to be passed to the
      // reader. If the text ended at bit 205, it would take 26 bytes or 208 bits, and the last 3
      // would not be data.
      const OdUInt32 written = out.position();
      OdStaticRxObject<FileBitStream> in;
      in.m_version = version;
      in.openForRead(&bytes);
      in.setEndBit(written);
      const OdDbTextPtr copy = addText();
      ASSERT_EQ(copy->readDwgFields(&in), eOk);
      // Reading must use exactly the bits that were written. A field read in the wrong width may
      // still yield matching values, but it leaves the position off.
      EXPECT_EQ(in.position(), written);
      expectSameText(text, copy);
    }
  }
}

} // namespace
