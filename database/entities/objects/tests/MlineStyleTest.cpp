// Multiline styles: sorted elements, name rules, the DWG and DXF records and the audit.

#include "database/entities/objects/OdDbMlineStyle.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/entities/objects/OdDbMlineStyleImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Exercises a multiline style through its setters, its name rules, its DWG and DXF records and its
// audit, with a new test database for each test. The round-trip tests build a fully set style,
// write it to a test filer, read it into a second style and compare the two field by field. A
// derived fixture instead feeds the DXF reader groups written one by one, such as a wrong element
// count. Elements are kept by descending offset, so several expected values follow from that order
// and not from the order of the addElement calls.
OdCmColor indexColor(OdUInt16 index) {
  OdCmColor color;
  color.setColorIndex(index);
  return color;
}

class MlineStyleTest : public ::testing::Test {
protected:
  // Members are built in the order of declaration and destroyed in reverse, so scope exists before
  // drawing is built and goes after it. Keep the two in this order.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  // Lists the offsets in stored order, so that one comparison covers the count, the values and the
  // sorting.
  static std::vector<double> offsets(const OdDbMlineStyle* style) {
    std::vector<double> result;
    for (OdUInt32 i = 0; i < style->numElements(); ++i) {
      double offset = 0.0;
      OdCmColor color;
      OdDbObjectId linetype;
      style->getElementAt(i, offset, color, linetype);
      result.push_back(offset);
    }
    return result;
  }
  // Reaches the implementation object, which the tests need to add elements unsorted, to set
  // m_name without the checks of setName and to call fixName directly. The cast itself checks
  // nothing; it relies on the argument being a multiline style.
  static OdDbMlineStyleImpl* impl(OdDbMlineStyle* style) {
    return static_cast<OdDbMlineStyleImpl*>(OdDbObjectImpl::getImpl(style));
  }

  OdDbDictionaryPtr styles() {
    return OdDbDictionary::cast(
        drawing.database->getMLineStyleDictionaryId(true).openObjectOrThrow(OdDb::kForWrite));
  }

  // A style with everything set, in the database's dictionary under the name.
  OdDbMlineStylePtr fullStyle(const OdString& name) {
    const OdDbMlineStylePtr style = OdDbMlineStyle::createObject();
    style->setName(name);
    style->setDescription(u"walls");
    // The bits 0x2 and 0x400 have other places in a DWG record (0x1 and 0x200) but are unchanged
    // in DXF, so a missing or extra conversion shows up in the record tests.
    style->setFlags(0x21 | 0x2 | 0x400);
    style->setFillColor(indexColor(3));
    style->setStartAngle(0.5);
    style->setEndAngle(2.5);
    // The offsets are added as 0.25, -0.25, 0.0 and stored as 0.25, 0.0, -0.25. The linetypes
    // therefore read back as DASHED, ByLayer, ByBlock, and the record tests depend on ByBlock
    // being last.
    style->addElement(0.25, indexColor(1), drawing.addLinetype(u"DASHED"));
    style->addElement(-0.25, OdCmColor(OdCmPackedColor::kByBlock), drawing.byBlockId);
    style->addElement(0.0, OdCmColor(OdCmPackedColor::kByLayer), drawing.byLayerId);
    styles()->setEntry(name, style.get());
    return style;
  }

  static void expectSameStyle(OdDbMlineStyle* got, OdDbMlineStyle* want) {
    EXPECT_EQ(got->name(), want->name());
    EXPECT_EQ(got->description(), want->description());
    EXPECT_EQ(got->flags(), want->flags());
    EXPECT_EQ(got->fillColor(), want->fillColor());
    // The angles may differ by a few units in the last place, while the offsets below must be
    // exactly equal.
    EXPECT_DOUBLE_EQ(got->startAngle(), want->startAngle());
    EXPECT_DOUBLE_EQ(got->endAngle(), want->endAngle());
    // A differing count leaves this helper here, because getElementAt throws for an index past the
    // end. The calling test still goes on.
    ASSERT_EQ(got->numElements(), want->numElements());
    for (OdUInt32 i = 0; i < want->numElements(); ++i) {
      SCOPED_TRACE(i);
      double offsetA = 0.0, offsetB = 0.0;
      OdCmColor colorA, colorB;
      OdDbObjectId linetypeA, linetypeB;
      got->getElementAt(i, offsetA, colorA, linetypeA);
      want->getElementAt(i, offsetB, colorB, linetypeB);
      EXPECT_EQ(offsetA, offsetB);
      EXPECT_EQ(colorA, colorB);
      EXPECT_EQ(linetypeA, linetypeB);
    }
  }
};

TEST_F(MlineStyleTest, NewStyleDefaultsAndSortedElements) {
  const OdDbMlineStylePtr style = OdDbMlineStyle::createObject();
  EXPECT_EQ(style->flags(), 0);
  EXPECT_DOUBLE_EQ(style->startAngle(), 1.5707963267948966);
  EXPECT_DOUBLE_EQ(style->endAngle(), 1.5707963267948966);
  EXPECT_TRUE(style->fillColor().isByLayer());
  EXPECT_EQ(style->numElements(), 0u);

  const OdCmColor byLayer(OdCmPackedColor::kByLayer);
  // addElement returns the index the new element got. With 0.5 and -0.5 stored, 0.0 belongs
  // between them: it gets index 1 and -0.5 moves to 2.
  EXPECT_EQ(style->addElement(0.5, byLayer, drawing.byLayerId), 0);
  EXPECT_EQ(style->addElement(-0.5, byLayer, drawing.byLayerId), 1);
  EXPECT_EQ(style->addElement(0.0, byLayer, drawing.byLayerId), 1);
  EXPECT_EQ(offsets(style.get()), (std::vector<double>{0.5, 0.0, -0.5}));
  // An equal offset goes before the one there.
  EXPECT_EQ(style->addElement(0.0, indexColor(2), drawing.byLayerId), 1);
  double offset = 0.0;
  OdCmColor color;
  OdDbObjectId linetype;
  // Colour 2 tells the newer 0.0 element from the older ByLayer one, now at index 2. Four elements
  // are stored, so 3 is the last valid index and 4 throws.
  style->getElementAt(1, offset, color, linetype);
  EXPECT_EQ(color.colorIndex(), 2);
  EXPECT_THROW(style->getElementAt(4, offset, color, linetype), OdError_InvalidIndex);
}

TEST_F(MlineStyleTest, NameRules) {
  const OdDbMlineStylePtr style = OdDbMlineStyle::createObject();
  style->setName(u"Walls");
  // The first name fails for its space, the second for its length of 1 + 30 + 9 = 40 characters.
  for (const OdString& bad :
       {OdString(u"My Style"), OdString(OdString(u"x") + OdString(u"123456789012345678901234567890"
                                                                  u"123456789"))}) {
    SCOPED_TRACE(bad.length());
    // Catching the error by hand lets the test check its code as well; a call that throws nothing
    // reaches ADD_FAILURE.
    try {
      style->setName(bad);
      ADD_FAILURE() << "accepted";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidInput);
    }
  }
  // A refused name leaves the earlier one in place.
  EXPECT_EQ(style->name(), u"Walls");
  const OdString thirtyOne(u"1234567890123456789012345678901");
  // A name may have 31 characters; adding one more makes 32 and throws.
  style->setName(thirtyOne);
  EXPECT_THROW(style->setName(thirtyOne + u"2"), OdError);

  struct Row {
    const OdChar* name;
    const OdChar* repaired;
  };
  // Repair turns each space into an underscore, also at the ends, and cuts the name to 31
  // characters. The last row needs both: its 33 characters become 31, with underscores at places
  // 10, 20 and 30.
  const Row rows[] = {{u"A B", u"A_B"},
                      {u" x ", u"_x_"},
                      {u"12345678901234567890123456789012345", thirtyOne.wideChars()},
                      {u"123456789 123456789 123456789 123", u"123456789_123456789_123456789_1"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(OdString(row.name).length());
    EXPECT_FALSE(OdDbMlineStyleImpl::isValidName(row.name));
    EXPECT_EQ(OdDbMlineStyleImpl::repairName(row.name), OdString(row.repaired));
    EXPECT_TRUE(OdDbMlineStyleImpl::isValidName(OdDbMlineStyleImpl::repairName(row.name)));
  }
}

TEST_F(MlineStyleTest, DwgFlagsAreBitMapped) {
  struct Row {
    OdUInt16 flags;
    OdUInt16 dwg;
  };
  // Bits 0x1 and 0x2 change places, as do 0x20 and 0x40, and 0x200 and 0x400, while 0x10 and 0x100
  // stay. Other bits are dropped: 0x777 loses 0x4 and gives 0x773, and 0x8008 gives 0.
  const Row rows[] = {{0x21, 0x42},   {0x1, 0x2},     {0x2, 0x1},     {0x10, 0x10},   {0x40, 0x20},
                      {0x100, 0x100}, {0x200, 0x400}, {0x400, 0x200}, {0x777, 0x773}, {0x8008, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    EXPECT_EQ(OdDbMlineStyleImpl::flagsToDwg(row.flags), row.dwg);
    // The way back restores just the mapped bits, hence the mask 0x773.
    EXPECT_EQ(OdDbMlineStyleImpl::flagsFromDwg(row.dwg), row.flags & 0x773);
  }
}

TEST_F(MlineStyleTest, DwgRecordRoundTrips) {
  const OdDbMlineStylePtr source = fullStyle(u"Walls");
  // A file filer: the flags in their DWG form, a count byte, linetypes by index.
  const OdTestDwgFilerPtr file =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database);
  source->writeDwgFields(file.get());
  const std::vector<OdTestFilerValue>& values = file->values();
  // The common object data comes before the style's own fields, so the name is searched for and
  // the description and flags are then found by their distance from it.
  const auto name = std::find_if(values.begin(), values.end(), [](const OdTestFilerValue& v) {
    return v.kind == OdTestFilerValueKind::String && v.text == u"Walls";
  });
  ASSERT_NE(name, values.end());
  EXPECT_EQ(name[1].text, u"walls");
  EXPECT_EQ(name[2].kind, OdTestFilerValueKind::Int16);
  EXPECT_EQ(name[2].integer, 0x42 | 0x1 | 0x200);
  // The search starts at the name, so a byte among the common data cannot be taken for the element
  // count.
  const auto count = std::find_if(name, values.end(), [](const OdTestFilerValue& v) {
    return v.kind == OdTestFilerValueKind::UInt8;
  });
  ASSERT_NE(count, values.end());
  EXPECT_EQ(count->integer, 3);
  // The element at -0.25 sorts last and its linetype ends the record, so a field written after the
  // elements would break this check.
  EXPECT_EQ(values.back().kind, OdTestFilerValueKind::Int16);
  EXPECT_EQ(values.back().integer, 32766); // the last element's ByBlock

  // Copies and undo carry every element with its linetype reference.
  for (const OdDb::FilerType type : {OdDb::kCopyFiler, OdDb::kUndoFiler}) {
    SCOPED_TRACE(int(type));
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(type, OdDb::kAC1027, drawing.database);
    source->writeDwgFields(filer.get());
    const OdDbMlineStylePtr copy = OdDbMlineStyle::createObject();
    styles()->setEntry(u"Copy", copy.get());
    // This element must disappear: reading replaces the elements already there. If it were kept,
    // the copy would have four elements instead of three.
    copy->addElement(9.0, OdCmColor(), drawing.byLayerId);
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    expectSameStyle(copy.get(), source.get());
  }
}

// The count of a DWG file is one byte: more elements than 255 write the first 255, so that the
// record stays readable.
TEST_F(MlineStyleTest, DwgRecordHoldsAtMost255Elements) {
  const OdDbMlineStylePtr source = OdDbMlineStyle::createObject();
  source->setName(u"Many");
  // The last argument, false, keeps the elements in the order they are added, 0 to 299. The first
  // 255 then end at offset 254; sorted by descending offset they would run from 299 down to 45.
  for (int i = 0; i < 300; ++i)
    impl(source.get())->addElement(double(i), OdCmColor(), drawing.byLayerId, false);
  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1018, drawing.database);
  source->writeDwgFields(filer.get());
  const OdDbMlineStylePtr copy = OdDbMlineStyle::createObject();
  ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
  ASSERT_EQ(copy->numElements(), 255u);
  EXPECT_EQ(offsets(copy.get()).back(), 254.0);
  // Nothing is left over after the last element.
  EXPECT_THROW(filer->readInt16(), OdError);
}

TEST_F(MlineStyleTest, DxfRecordRoundTrips) {
  const OdDbMlineStylePtr source = fullStyle(u"Walls");
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  source->writeDxfFields(filer.get());
  const std::vector<int> codes = filer->groupCodes();
  // The first group 100 starts the style's own data; the common groups before it are left out of
  // the comparison.
  const auto marker = std::find(codes.begin(), codes.end(), 100);
  ASSERT_NE(marker, codes.end());
  // After the count in group 71, each of the three elements repeats 49, 62 and 6 for offset,
  // colour and linetype.
  EXPECT_EQ(std::vector<int>(marker, codes.end()),
            (std::vector<int>{100, 2, 70, 3, 62, 51, 52, 71, 49, 62, 6, 49, 62, 6, 49, 62, 6}));
  std::vector<OdString> linetypes;
  for (const OdTestFilerValue& item : filer->items()) {
    if (item.groupCode == 6)
      linetypes.push_back(item.text);
    if (item.groupCode == 70)
      EXPECT_EQ(item.integer, 0x21 | 0x2 | 0x400);
  }
  // DXF names the linetypes where the DWG file record holds indexes, and lists them by descending
  // offset.
  EXPECT_EQ(linetypes, (std::vector<OdString>{u"DASHED", u"BYLAYER", u"BYBLOCK"}));

  filer->rewind();
  const OdDbMlineStylePtr copy = OdDbMlineStyle::createObject();
  styles()->setEntry(u"Copy", copy.get());
  ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
  expectSameStyle(copy.get(), source.get());
}

class MlineStyleDxfReadTest : public MlineStyleTest {
protected:
  OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);

  // The common groups of a style, then the subclass marker.
  void begin(OdDbObject* style) {
    // The qualified call bypasses virtual dispatch, so only the base class groups are written. A
    // plain call would add the style's own groups before those the test writes.
    style->OdDbObject::writeDxfFields(filer.get());
    filer->writeSubclassMarker(u"AcDbMlineStyle");
  }
  void element(double offset, OdInt16 color, const OdChar* linetype) {
    filer->writeDouble(49, offset);
    filer->writeInt16(62, color);
    filer->writeString(6, linetype);
  }
};

TEST_F(MlineStyleDxfReadTest, UnknownLinetypeIsContinuous) {
  const OdDbMlineStylePtr style = OdDbMlineStyle::createObject();
  begin(style.get());
  // The leading spaces are dropped on reading, so the expected name is Walls.
  filer->writeString(2, u"  Walls");
  filer->writeInt16(71, 2);
  // A linetype name the database does not have falls back to Continuous without failing the read;
  // the second element shows that a known name still resolves.
  element(0.5, 1, u"NOSUCH");
  element(-0.5, 256, u"BYLAYER");
  filer->rewind();
  ASSERT_EQ(style->readDxfFields(filer.get()), eOk);
  EXPECT_EQ(style->name(), u"Walls");
  ASSERT_EQ(style->numElements(), 2u);
  double offset = 0.0;
  OdCmColor color;
  OdDbObjectId linetype;
  style->getElementAt(0, offset, color, linetype);
  EXPECT_EQ(linetype, drawing.continuousId);
  EXPECT_EQ(color.colorIndex(), 1);
  style->getElementAt(1, offset, color, linetype);
  EXPECT_EQ(linetype, drawing.byLayerId);
}

// A count that does not match the elements never reads into what follows the subclass.
TEST_F(MlineStyleDxfReadTest, ElementCountIsBoundedByTheSubclassData) {
  struct Row {
    OdInt16 count;
    int written;
    OdUInt32 read;
  };
  // A negative count reads no elements, a count of 5 stops at the 2 present, and a count of 1
  // leaves the second element unread.
  const Row rows[] = {{-3, 2, 0}, {5, 2, 2}, {2, 2, 2}, {1, 2, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.count);
    filer->clear();
    const OdDbMlineStylePtr style = OdDbMlineStyle::createObject();
    begin(style.get());
    filer->writeInt16(71, row.count);
    for (int i = 0; i < row.written; ++i)
      element(1.0 - i, 256, u"BYLAYER");
    // This group must still be reached as the description, even when the count leaves element
    // groups unread before it.
    filer->writeString(3, u"after");
    filer->writeSubclassMarker(u"Next");
    // A reader that ran past the Next marker would take this as the style's name, which is why the
    // name is expected to be empty.
    filer->writeString(2, u"not mine");
    filer->rewind();
    ASSERT_EQ(style->readDxfFields(filer.get()), eOk);
    EXPECT_EQ(style->numElements(), row.read);
    EXPECT_TRUE(style->name().isEmpty());
    EXPECT_EQ(style->description(), u"after");
    EXPECT_TRUE(filer->atSubclassData(u"Next"));
  }
}

TEST_F(MlineStyleDxfReadTest, InvalidNameIsRepairedAndRenamedInItsDictionary) {
  for (const bool taken : {false, true}) {
    SCOPED_TRACE(taken);
    // In the second pass the key differs from the name in the record, so the entry to rename has
    // to be found by the object and not by its old name.
    const OdString key = taken ? u"My Style B" : u"My Style";
    const OdDbMlineStylePtr style = OdDbMlineStyle::createObject();
    styles()->setEntry(key, style.get());
    if (taken)
      styles()->setEntry(u"My_Style", OdDbMlineStyle::createObject().get());
    filer->clear();
    begin(style.get());
    filer->writeString(2, u"My Style");
    filer->rewind();
    OdAuditInfo audit;
    audit.setFixMode(true);
    const OdSmartPtr<OdTestFilerController> controller = OdTestFilerController::create();
    controller->setAuditInfo(&audit);
    filer->setController(controller.get());
    ASSERT_EQ(style->readDxfFields(filer.get()), eOk);
    // The repaired name My_Style is used when free. When another style has it, a counter starting
    // at 0 is appended.
    const OdString expected = taken ? u"My_Style0" : u"My_Style";
    EXPECT_EQ(style->name(), expected);
    EXPECT_EQ(styles()->getEntryId(expected), style->objectId());
    EXPECT_FALSE(styles()->hasEntryNamed(key));
    // Repairing the name and renaming the entry count together as one error.
    EXPECT_EQ(audit.errorsFound(), 1);
    EXPECT_EQ(audit.errorsFixed(), 1);
    // The filer belongs to the fixture and outlives audit and controller, which end with this
    // pass, so it must let go of them first.
    filer->setController(nullptr);
  }
}

TEST_F(MlineStyleTest, UniqueNameCounterStaysWithin30Characters) {
  const OdDbMlineStylePtr style = OdDbMlineStyle::createObject();
  styles()->setEntry(u"key", style.get());
  // Repair turns the name into 30 digits and an underscore, which is taken here. Counter 0 gives
  // the second taken name, so counter 1 is the first free one.
  styles()->setEntry(u"123456789012345678901234567890_", OdDbMlineStyle::createObject().get());
  styles()->setEntry(u"1234567890123456789012345678900", OdDbMlineStyle::createObject().get());
  // Set directly, since setName would throw for the space.
  impl(style.get())->m_name = u"123456789012345678901234567890 ";
  impl(style.get())->fixName(style.get(), nullptr);
  // The repaired name has 31 characters: the counter replaces its last one.
  EXPECT_EQ(style->name(), u"1234567890123456789012345678901");
  EXPECT_EQ(styles()->getEntryId(style->name()), style->objectId());
}

TEST_F(MlineStyleTest, AuditRepairsAnglesElementsAndLinetypes) {
  const OdDbMlineStylePtr style = OdDbMlineStyle::createObject();
  style->setName(u"Bad");
  styles()->setEntry(u"Bad", style.get());
  // The setter accepts 5 degrees, about 0.087 radians, and the audit reports it. The other error
  // is that the style has no elements.
  style->setStartAngle(5.0 / 180.0 * 3.141592653589793);
  // The first pass only reports. Had it changed the style, the second pass would no longer find
  // both errors.
  for (const bool fix : {false, true}) {
    SCOPED_TRACE(fix);
    OdAuditInfo audit;
    audit.setFixMode(fix);
    style->audit(&audit);
    EXPECT_EQ(audit.errorsFound(), 2);
    EXPECT_EQ(audit.errorsFixed(), fix ? 2 : 0);
  }
  EXPECT_DOUBLE_EQ(style->startAngle(), 1.5707963267948966);
  EXPECT_EQ(offsets(style.get()), std::vector<double>{0.0});

  // A linetype that no longer opens becomes ByLayer; a valid style audits clean.
  const OdDbObjectId dashed = drawing.addLinetype(u"GONE");
  // Offset 0.5 sorts before the 0.0 element the audit added, so this element is at index 0 below.
  style->addElement(0.5, OdCmColor(), dashed);
  dashed.openObjectOrThrow(OdDb::kForWrite)->erase();
  OdAuditInfo audit;
  audit.setFixMode(true);
  style->audit(&audit);
  EXPECT_EQ(audit.errorsFound(), 1);
  double offset = 0.0;
  OdCmColor color;
  OdDbObjectId linetype;
  style->getElementAt(0, offset, color, linetype);
  EXPECT_EQ(linetype, drawing.byLayerId);
  OdAuditInfo clean;
  // Auditing again shows that the repairs were stored in the style and not just counted.
  style->audit(&clean);
  EXPECT_EQ(clean.errorsFound(), 0);
}

} // namespace
