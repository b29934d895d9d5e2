/*
 * Tests linetype records and their table by pushing them through recording filers, audits,
 * iterators and drawing traits, and checking what comes out. Tests of the records and the table
 * start from a fixture that owns a new drawing, add linetypes by name and reopen them by id. The
 * round trips write a record to a test filer, rewind it and read the values into a second record
 * of the same drawing. The audit tests damage fields directly through the implementation objects,
 * then count the errors found and fixed. Since one filer holds both directions, it has to be
 * rewound between writing and reading.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdError_DuplicateRecordName.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdDbWideString.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace dbobject_test;
using Kind = OdTestFilerValueKind;
using Dash = OdGiLinetypeDashEntry;

// A new drawing with its standard records, recording undo.
struct LinetypeFixture {
  LinetypeFixture() : database(scope.host().createDatabase(true, 0)) {
    database->startUndoRecord();
  }

  // Opens the table anew on each call, so a test can ask for read or write access as it needs; a
  // failed open throws instead of giving a null pointer.
  OdDbLinetypeTablePtr table(OdDb::OpenMode mode = OdDb::kForRead) const {
    return OdDbLinetypeTable::cast(database->getLinetypeTableId().openObjectOrThrow(mode));
  }
  // Adds an empty linetype and returns its id. The name is set before the record goes into the
  // table, because the table checks names on adding and refuses a duplicate special name.
  OdDbObjectId addLinetype(const OdChar* name) {
    const OdDbLinetypeTableRecordPtr record = OdDbLinetypeTableRecord::createObject();
    record->setName(OdString(name));
    return table(OdDb::kForWrite)->add(record.get());
  }
  // Opens for write by default, since most callers go on to change the record; checks that only
  // read pass kForRead.
  static OdDbLinetypeTableRecordPtr open(const OdDbObjectId& id,
                                         OdDb::OpenMode mode = OdDb::kForWrite) {
    return OdDbLinetypeTableRecord::cast(id.openObjectOrThrow(mode, true));
  }
  // A pattern of dash, text "ab", gap, text "c" on the standard text style.
  void addTextPattern(OdDbLinetypeTableRecord* record) const {
    // The count is set first so that the indexed setters below have entries to fill.
    record->setNumDashes(4);
    record->setDashLengthAt(0, 0.5);
    record->setDashLengthAt(1, -0.1);
    record->setTextAt(1, OdString(u"ab"));
    record->setShapeStyleAt(1, database->getTextStyleStandardId());
    record->setDashLengthAt(2, -0.2);
    record->setDashLengthAt(3, -0.1);
    record->setTextAt(3, OdString(u"c"));
    record->setShapeStyleAt(3, database->getTextStyleStandardId());
    // The sum of the absolute lengths, 0.5 + 0.1 + 0.2 + 0.1. It is set by hand because setting
    // dash lengths does not update a stored pattern length.
    record->setPatternLength(0.9);
  }

  // Declared before the database because members are built in this order and destroyed in reverse:
  // the engine has to be up when the constructor asks its host for a drawing, and has to outlast
  // that drawing.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
};

// The int16 values written for the dashes of the file form, in order.
std::vector<OdInt64> dashValues(const OdTestDwgFiler& filer, std::size_t dashes) {
  // Finds dashes by the shape of the value stream: a double, then an int16, then a 2D vector. It
  // stops after the requested number and returns fewer if the stream holds fewer, so callers see a
  // missing dash as a size mismatch.
  std::vector<OdInt64> values;
  const auto& all = filer.values();
  // Each dash: length, value, offset, scale, rotation, flags, style.
  for (std::size_t i = 0; i + 1 < all.size() && values.size() < dashes; ++i) {
    // A double with other neighbours, such as a pattern length, is passed over. The test on i + 2
    // keeps the third lookup inside the array, as the loop condition only covers i + 1.
    if (all[i].kind == Kind::Double && all[i + 1].kind == Kind::Int16 && i + 2 < all.size() &&
        all[i + 2].kind == Kind::Vector2d)
      values.push_back(all[i + 1].integer);
  }
  return values;
}

// Gives the first byte block written, which for a linetype is its text area. The reference points
// into the filer, so the filer must outlive it.
const std::vector<OdUInt8>& areaBytes(const OdTestDwgFiler& filer) {
  // Static so that the reference returned when no block was written stays valid after the call.
  static const std::vector<OdUInt8> none;
  for (const OdTestFilerValue& value : filer.values())
    if (value.kind == Kind::Bytes)
      return value.bytes;
  return none;
}

TEST(LinetypeRecord, TextAreaOffsetsByRelease) {
  LinetypeFixture f;
  const OdDbObjectId id = f.addLinetype(u"GAS");
  f.addTextPattern(f.open(id));
  struct Row {
    OdDb::DwgVersion version;
    std::size_t areaSize;
    std::vector<OdUInt8> head;
  };
  // Older files store one byte per character, newer ones two. The text "ab", its terminator and
  // "c" thus put the 'c' at byte 3 in the first row and at byte 6 in the second.
  const Row rows[] = {
      {OdDb::kAC1018, 256, {'a', 'b', 0, 'c', 0}},
      {OdDb::kAC1021, 512, {'a', 0, 'b', 0, 0, 0, 'c', 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.version));
    const auto filer = OdTestDwgFiler::create(OdDb::kFileFiler, row.version, f.database.get());
    f.open(id, OdDb::kForRead)->writeDwgFields(filer.get());
    // A text dash stores where its text starts, counted in characters and not bytes: "ab" at 0,
    // "c" at 3 after two letters and a terminator. The same values therefore hold for both
    // releases; the dashes without text store 0.
    EXPECT_EQ(dashValues(*filer, 4), (std::vector<OdInt64>{0, 0, 0, 3}));
    const std::vector<OdUInt8>& area = areaBytes(*filer);
    // Has to stop the test on a mismatch, because the comparisons below step through the area by
    // the length of the expected head.
    ASSERT_EQ(area.size(), row.areaSize);
    EXPECT_TRUE(std::equal(row.head.begin(), row.head.end(), area.begin()));
    // The unused rest of the area must be zero, not left-over memory.
    EXPECT_TRUE(std::all_of(area.begin() + row.head.size(), area.end(),
                            [](OdUInt8 byte) { return byte == 0; }));

    // Read back into a fresh record.
    const OdDbObjectId copyId = f.addLinetype(row.version == OdDb::kAC1018 ? u"C18" : u"C21");
    // Without this the read would start behind the last value written.
    filer->rewind();
    OdDbLinetypeTableRecordPtr copy = f.open(copyId);
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    EXPECT_EQ(copy->numDashes(), 4);
    EXPECT_EQ(odTestPrintable(copy->textAt(1)), "ab");
    EXPECT_EQ(odTestPrintable(copy->textAt(3)), "c");
    EXPECT_EQ(copy->shapeNumberAt(1), 0);
    EXPECT_DOUBLE_EQ(copy->patternLength(), 0.9);
  }
}

TEST(LinetypeRecord, DwgRoundTripForEveryReleaseAndFiler) {
  LinetypeFixture f;
  const OdDbObjectId id = f.addLinetype(u"MIXED");
  {
    OdDbLinetypeTableRecordPtr record = f.open(id);
    f.addTextPattern(record);
    record->setComments(OdString(u"gas line"));
    record->setAlignment('A');
    // Dash 2 carries a shape between the text dashes 1 and 3, so one record covers both uses of
    // the value field, shape number and text offset.
    record->setShapeNumberAt(2, 132);
    record->setShapeScaleAt(2, 0.25);
    record->setShapeRotationAt(2, 0.5);
    record->setShapeOffsetAt(2, OdGeVector2d(0.1, -0.2));
    record->setShapeIsUcsOrientedAt(2, true);
  }
  const OdDb::DwgVersion versions[] = {OdDb::kAC1009,  OdDb::kAC1014, OdDb::kAC1015,
                                       OdDb::kAC1018b, OdDb::kAC1021, OdDb::kAC1027};
  // Two filer types by six releases give twelve round trips, each with a fresh filer and a fresh
  // copy.
  for (const OdDb::FilerType type : {OdDb::kFileFiler, OdDb::kCopyFiler}) {
    for (const OdDb::DwgVersion version : versions) {
      SCOPED_TRACE(::testing::Message() << "filer " << type << " version " << version);
      const auto filer = OdTestDwgFiler::create(type, version, f.database.get());
      f.open(id, OdDb::kForRead)->writeDwgFields(filer.get());
      const OdDbObjectId copyId = f.addLinetype(u"COPY");
      filer->rewind();
      OdDbLinetypeTableRecordPtr copy = f.open(copyId);
      ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
      // The copy is compared with the live source rather than with constants, so the dashes'
      // default values are checked as well as those set above.
      const OdDbLinetypeTableRecordPtr source = f.open(id, OdDb::kForRead);
      EXPECT_EQ(copy->comments(), source->comments());
      ASSERT_EQ(copy->numDashes(), 4);
      for (OdInt32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(copy->dashLengthAt(i), source->dashLengthAt(i));
        EXPECT_EQ(copy->textAt(i), source->textAt(i));
        EXPECT_EQ(copy->shapeNumberAt(i), source->shapeNumberAt(i));
        EXPECT_EQ(copy->shapeScaleAt(i), source->shapeScaleAt(i));
        EXPECT_EQ(copy->shapeRotationAt(i), source->shapeRotationAt(i));
        EXPECT_EQ(copy->isRotationAbsoluteAt(i), source->isRotationAbsoluteAt(i));
        EXPECT_EQ(copy->shapeStyleAt(i), source->shapeStyleAt(i));
      }
      // Frees the name "COPY" for the next round, which adds a record under it again.
      copy->erase();
    }
  }
}

TEST(LinetypeRecord, TextThatDoesNotFitReadsBackEmpty) {
  LinetypeFixture f;
  const OdDbObjectId id = f.addLinetype(u"LONG");
  {
    OdDbLinetypeTableRecordPtr record = f.open(id);
    record->setNumDashes(2);
    // The area holds 256 characters in either release (256 bytes at one byte each, 512 at two), so
    // 300 cannot fit.
    record->setTextAt(0, OdString(u'x', 300));
    record->setTextAt(1, OdString(u"ok"));
  }
  for (const OdDb::DwgVersion version : {OdDb::kAC1018, OdDb::kAC1021}) {
    SCOPED_TRACE(static_cast<int>(version));
    const auto filer = OdTestDwgFiler::create(OdDb::kFileFiler, version, f.database.get());
    f.open(id, OdDb::kForRead)->writeDwgFields(filer.get());
    const OdDbObjectId copyId = f.addLinetype(version == OdDb::kAC1018 ? u"C18" : u"C21");
    filer->rewind();
    OdDbLinetypeTableRecordPtr copy = f.open(copyId);
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    // The long text is dropped whole, not cut short, and does not take the following text with it:
    // "ok" still finds room.
    EXPECT_TRUE(copy->textAt(0).isEmpty());
    EXPECT_EQ(odTestPrintable(copy->textAt(1)), "ok");
  }
}

TEST(LinetypeRecord, DxfKeepsTwelveDashes) {
  LinetypeFixture f;
  const OdDbObjectId id = f.addLinetype(u"MANY");
  {
    OdDbLinetypeTableRecordPtr record = f.open(id);
    // One dash more than DXF output takes, so the limit shows; the lengths alternate between
    // dashes and gaps.
    record->setNumDashes(13);
    for (OdInt32 i = 0; i < 13; ++i)
      record->setDashLengthAt(i, i % 2 ? -0.25 : 0.5);
  }
  const auto dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database.get());
  f.open(id, OdDb::kForRead)->writeDxfFields(dxf.get());
  const std::vector<int> codes = dxf->groupCodes();
  // Group 49 carries one dash length, so twelve of them mean that the thirteenth dash was left
  // out.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 49), 12);
  for (const OdTestFilerValue& item : dxf->items()) {
    // Group 73 announces the number of dashes and has to agree with the twelve lengths that
    // follow, not with the thirteen in the record.
    if (item.groupCode == 73) {
      EXPECT_EQ(item.integer, 12);
    }
  }

  // The limit belongs to DXF alone: the same record written as DWG keeps its thirteen dashes.
  const auto dwg = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database.get());
  f.open(id, OdDb::kForRead)->writeDwgFields(dwg.get());
  EXPECT_EQ(dashValues(*dwg, 13).size(), 13u);
}

// In DXF the groups for a dash's text and style come after its length in group 49, so the reader
// has to attach them to the dash begun last. A slip by one would put "ab" or the style on a
// neighbour.
TEST(LinetypeRecord, DxfReadBuildsDashesAfterTheirLength) {
  LinetypeFixture f;
  const OdDbObjectId id = f.addLinetype(u"WRITTEN");
  f.addTextPattern(f.open(id));
  const auto dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database.get());
  f.open(id, OdDb::kForRead)->writeDxfFields(dxf.get());
  const OdDbObjectId copyId = f.addLinetype(u"READ");
  dxf->rewind();
  OdDbLinetypeTableRecordPtr copy = f.open(copyId);
  ASSERT_EQ(copy->readDxfFields(dxf.get()), eOk);
  ASSERT_EQ(copy->numDashes(), 4);
  EXPECT_EQ(odTestPrintable(copy->textAt(1)), "ab");
  EXPECT_EQ(copy->shapeStyleAt(3), f.database->getTextStyleStandardId());
  // The length -0.2 occurs only at index 2 of the pattern, which makes it a good witness for the
  // order.
  EXPECT_DOUBLE_EQ(copy->dashLengthAt(2), -0.2);
}

TEST(LinetypeRecord, PatternLengthAndDashRules) {
  LinetypeFixture f;
  const OdDbObjectId id = f.addLinetype(u"DASHED");
  OdDbLinetypeTableRecordPtr record = f.open(id);
  // Counts of 128 and -1 are refused by throwing; odTestCodeOf turns the thrown error into its
  // code.
  EXPECT_EQ(odTestCodeOf([&] { record->setNumDashes(128); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { record->setNumDashes(-1); }), eInvalidInput);
  record->setNumDashes(2);
  record->setDashLengthAt(0, 0.5);
  record->setDashLengthAt(1, -0.25);
  // A new record's stored length is valid (0) until a length of 0 makes it computed.
  EXPECT_EQ(record->patternLength(), 0.0);
  record->setPatternLength(0.0);
  // A gap counts by its absolute value: 0.5 + 0.25 = 0.75, where a signed sum would give 0.25.
  EXPECT_DOUBLE_EQ(record->patternLength(), 0.75);
  // With two dashes the valid indexes are 0 and 1, so 2 is the first one past the end.
  EXPECT_EQ(odTestCodeOf([&] { record->dashLengthAt(2); }), eInvalidIndex);
  EXPECT_EQ(odTestCodeOf([&] { record->textAt(-1); }), eInvalidIndex);
}

TEST(LinetypeRecord, SpecialRecordsKeepNamesAndStay) {
  LinetypeFixture f;
  OdDbLinetypeTableRecordPtr continuous = f.open(f.database->getLinetypeContinuousId());
  // A change of case only is accepted, as it is still the same name; a throw here would fail the
  // test.
  continuous->setName(OdString(u"CONTINUOUS"));
  EXPECT_EQ(odTestCodeOf([&] { continuous->setName(OdString(u"Solid")); }), eInvalidInput);
  // Erasing reports its refusal as a return code, while the refused rename above throws.
  EXPECT_EQ(continuous->erase(), eObjectCantBeErased);
  OdDbLinetypeTableRecordPtr byLayer = f.open(f.database->getLinetypeByLayerId());
  EXPECT_EQ(odTestCodeOf([&] { byLayer->setName(OdString(u"Other")); }), eInvalidInput);
  EXPECT_EQ(byLayer->erase(), eObjectCantBeErased);
  // An ordinary linetype can be erased. Its name is free because the rename of ByLayer to "Other"
  // was refused.
  OdDbLinetypeTableRecordPtr other = f.open(f.addLinetype(u"Other"));
  EXPECT_EQ(other->erase(), eOk);
}

TEST(LinetypeRecord, AuditRepairsDashesAndComments) {
  LinetypeFixture f;
  const OdDbObjectId single = f.addLinetype(u"SINGLE");
  const OdDbObjectId flagged = f.addLinetype(u"FLAGGED");
  {
    // This record has two faults for the audit to find: a pattern of a single dash and a control
    // character in its comments.
    OdDbLinetypeTableRecordPtr record = f.open(single);
    record->setNumDashes(1);
    record->setComments(OdString(u"A\tB"));
    OdDbLinetypeTableRecordPtr other = f.open(flagged);
    other->setNumDashes(2);
    OdDbLinetypeTableRecordImpl* impl =
        static_cast<OdDbLinetypeTableRecordImpl*>(OdDbObjectImpl::getImpl(other.get()));
    // Written straight into the dash, since the audit has to meet a bit outside the flags it
    // accepts.
    impl->m_dashes.at(1).m_flags = 0x10;
  }
  // The reporting pass comes first and must leave the records as they are, or the fixing pass
  // would not find the same errors again.
  for (const bool fix : {false, true}) {
    SCOPED_TRACE(fix);
    OdTestAuditInfo audit;
    audit.setFixMode(fix);
    f.open(single, OdDb::kForWrite)->audit(&audit);
    EXPECT_EQ(audit.errorsFound(), 2);
    EXPECT_EQ(audit.errorsFixed(), fix ? 2 : 0);
    OdTestAuditInfo flags;
    flags.setFixMode(fix);
    f.open(flagged, OdDb::kForWrite)->audit(&flags);
    EXPECT_EQ(flags.errorsFound(), 1);
    // The check below holds only after the reporting pass, because fixing removes the lone dash.
    if (fix)
      break;
    EXPECT_EQ(f.open(single, OdDb::kForRead)->numDashes(), 1);
  }
  const OdDbLinetypeTableRecordPtr repaired = f.open(single, OdDb::kForRead);
  // The lone dash is removed rather than completed, so the count drops from 1 to 0 and the pattern
  // length with it.
  EXPECT_EQ(repaired->numDashes(), 0);
  EXPECT_EQ(repaired->patternLength(), 0.0);
  // Only the tab goes; the letters around it stay.
  EXPECT_EQ(odTestPrintable(repaired->comments()), "AB");
  EXPECT_EQ(f.open(flagged, OdDb::kForRead)->dashFlagsAt(1), 0);
}

// The dash flags pass the audit in files of every release: upright text (8) too, as the standard
// GAS_LINE of drawings that current programs write has it; a bit beyond them is an error.
TEST(LinetypeRecord, AuditAcceptsTheDashFlagsOfTheFilesRelease) {
  LinetypeFixture f;
  struct Row {
    OdDb::DwgVersion release;
    OdUInt16 flags;
    bool error;
  };
  // The accepted flags are combinations of 1, 2 and 8: 0xA is 2 + 8 and 0xB is 1 + 2 + 8. The two
  // error rows contain 0x10, and 0x12 shows that a valid bit beside it does not save the value.
  const Row rows[] = {
      {OdDb::kAC1014, 0xA, false}, {OdDb::kAC1015, 0xA, false}, {OdDb::kAC1018, 0x2, false},
      {OdDb::kAC1018, 0xA, false}, {OdDb::kAC1021, 0x8, false}, {OdDb::kAC1015, 0x12, true},
      {OdDb::kAC1024, 0xA, false}, {OdDb::kAC1027, 0xB, false}, {OdDb::kAC1027, 0x10, true}};
  OdChar name[] = u"DASHES0";
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.release) * 100 + row.flags);
    // Makes the one drawing pass for a file loaded from the row's release, so no real file is
    // needed.
    OdDbDatabaseImpl::getImpl(f.database)->m_loadedFileVersion = row.release;
    // Index 6 is the digit, so the names run from DASHES1 to DASHES9 for the nine rows. A tenth
    // row would step past the digit 9.
    ++name[6];
    const OdDbObjectId id = f.addLinetype(name);
    {
      OdDbLinetypeTableRecordPtr record = f.open(id);
      f.addTextPattern(record.get());
      static_cast<OdDbLinetypeTableRecordImpl*>(OdDbObjectImpl::getImpl(record.get()))
          ->m_dashes.at(1)
          .m_flags = row.flags;
    }
    OdTestAuditInfo audit;
    audit.setFixMode(true);
    f.open(id)->audit(&audit);
    EXPECT_EQ(audit.errorsFound(), row.error ? 1 : 0);
    const OdDbLinetypeTableRecordPtr record = f.open(id, OdDb::kForRead);
    // A bad value is reset as a whole, not bit by bit: 0x12 becomes 0 and not 0x2.
    EXPECT_EQ(record->dashFlagsAt(1), row.error ? 0 : row.flags);
    // The reset takes the text of the dash too, while an accepted row keeps "ab".
    EXPECT_EQ(record->textAt(1) == OdString(u"ab"), !row.error);
  }
}

TEST(LinetypeRecord, WideStringBuffer) {
  // The filler makes bytes that were not written differ from zero, so a missing terminator cannot
  // pass for one.
  std::vector<OdUInt8> buffer(8, 0xEE);
  OdUInt8* out = buffer.data();
  oddbWriteWideString(OdString(u"ab"), out);
  // Two characters at two bytes each: the writer moves the pointer forward by 4 and adds no
  // terminator, which is why the test puts one in by hand.
  EXPECT_EQ(out - buffer.data(), 4);
  buffer[4] = 0;
  buffer[5] = 0;
  const OdUInt8* in = buffer.data();
  OdString text;
  // A length of -1 means reading up to the terminator, with the last argument as the limit that
  // must not be crossed.
  oddbReadWideString(text, in, -1, buffer.data() + buffer.size());
  EXPECT_EQ(odTestPrintable(text), "ab");
  // The reader also steps over the terminator: 4 bytes of text plus 2.
  EXPECT_EQ(in - buffer.data(), 6);
  // Bounded: no terminator before the end stops at the end.
  std::vector<OdUInt8> open = {'x', 0, 'y', 0};
  in = open.data();
  // The string still holds "ab" from the first read; the new text replaces it and is not appended.
  oddbReadWideString(text, in, -1, open.data() + open.size());
  EXPECT_EQ(odTestPrintable(text), "xy");
}

TEST(LinetypeTable, SpecialRecordsLiveOutsideTheEntries) {
  LinetypeFixture f;
  const OdDbLinetypeTablePtr table = f.table();
  // Lookup ignores case and also finds the two special records, although they are not among the
  // table's entries.
  EXPECT_EQ(table->getAt(OdString(u"bylayer")), f.database->getLinetypeByLayerId());
  EXPECT_EQ(table->getAt(OdString(u"BYBLOCK")), f.database->getLinetypeByBlockId());
  EXPECT_TRUE(table->has(OdString(u"ByBlock")));
  const OdDbLinetypeTableImpl* impl =
      static_cast<OdDbLinetypeTableImpl*>(OdDbSymbolTableImpl::getImpl(table));
  // A null id has no entry and gives 0x7FFF. ByBlock has the reserved index 0x7FFE, which works
  // both ways, from id to index and from index to name. Ordinary entries count from 0, where
  // Continuous sits.
  EXPECT_EQ(impl->indexOfId(OdDbObjectId()), 0x7FFF);
  EXPECT_EQ(impl->indexOfId(f.database->getLinetypeByBlockId()), 0x7FFE);
  EXPECT_EQ(impl->idAt(0), f.database->getLinetypeContinuousId());
  EXPECT_EQ(odTestPrintable(impl->nameAt(0x7FFE)), "ByBlock");

  // A second ByBlock is refused with the live one's id.
  const OdDbLinetypeTableRecordPtr second = OdDbLinetypeTableRecord::createObject();
  second->setName(OdString(u"byblock"));
  try {
    f.table(OdDb::kForWrite)->add(second.get());
    // Reached only if the add went through; an exception of another type is not caught here and
    // fails the test as well.
    ADD_FAILURE() << "no error";
  } catch (const OdError_DuplicateRecordName& error) {
    EXPECT_EQ(error.objectId(), f.database->getLinetypeByBlockId());
  }
}

TEST(LinetypeTable, IterationVisitsByBlockByLayerThenEntries) {
  LinetypeFixture f;
  const OdDbObjectId dashed = f.addLinetype(u"DASHED");
  std::vector<OdDbObjectId> forward;
  for (OdDbSymbolTableIteratorPtr it = f.table()->newIterator(); !it->done(); it->step())
    forward.push_back(it->getRecordId());
  const std::vector<OdDbObjectId> expected = {f.database->getLinetypeByBlockId(),
                                              f.database->getLinetypeByLayerId(),
                                              f.database->getLinetypeContinuousId(), dashed};
  EXPECT_EQ(forward, expected);

  std::vector<OdDbObjectId> backward;
  // Both arguments are needed: the one to newIterator starts at the last record, the one to step
  // moves towards the first.
  for (OdDbSymbolTableIteratorPtr it = f.table()->newIterator(false); !it->done(); it->step(false))
    backward.push_back(it->getRecordId());
  EXPECT_EQ(backward, std::vector<OdDbObjectId>(expected.rbegin(), expected.rend()));
}

TEST(LinetypeTable, DwgFilesSpecialRecordsAfterTheEntries) {
  LinetypeFixture f;
  const auto filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database.get());
  f.table()->writeDwgFields(filer.get());
  const auto& references = filer->references();
  // Guards the lookup of the second-last reference, whose index would wrap round with fewer than
  // two.
  ASSERT_GE(references.size(), 2u);
  EXPECT_EQ(references[references.size() - 2].id, f.database->getLinetypeByBlockId());
  EXPECT_EQ(references.back().id, f.database->getLinetypeByLayerId());
  EXPECT_EQ(references.back().type, OdDb::kHardOwnershipRef);
}

TEST(LinetypeTable, AuditSwapsSpecialFieldsAndRestoresContinuous) {
  LinetypeFixture f;
  // Both ids are taken before the swap so that they still name the right records afterwards.
  const OdDbObjectId byLayer = f.database->getLinetypeByLayerId();
  const OdDbObjectId byBlock = f.database->getLinetypeByBlockId();
  {
    OdDbLinetypeTablePtr table = f.table(OdDb::kForWrite);
    auto* impl = static_cast<OdDbLinetypeTableImpl*>(OdDbSymbolTableImpl::getImpl(table));
    impl->m_byBlockId = byLayer;
    impl->m_byLayerId = byBlock;
  }
  OdTestAuditInfo audit;
  audit.setFixMode(true);
  f.table(OdDb::kForWrite)->audit(&audit);
  EXPECT_EQ(audit.errorsFound(), 2);
  EXPECT_EQ(audit.errorsFixed(), 2);
  EXPECT_EQ(f.table()->byBlockId(), byBlock);
  EXPECT_EQ(f.table()->byLayerId(), byLayer);
  EXPECT_EQ(f.database->getLinetypeByLayerId(), byLayer);

  // Without "Continuous" the audit creates it and moves it first.
  f.addLinetype(u"DASHED");
  {
    OdDbLinetypeTableRecordPtr continuous = f.open(f.database->getLinetypeContinuousId());
    // setName refuses this rename for Continuous, so the raw setter is used to leave the table
    // without a record of that name.
    OdDbSymbolTableRecordImpl::getImpl(continuous)->setNameRaw(OdString(u"Solid"));
    // The raw rename makes the table's name order stale, so the flag is cleared before names are
    // looked up again.
    OdDbSymbolTableImpl::getImpl(f.table(OdDb::kForWrite))->m_sorted = false;
  }
  OdTestAuditInfo second;
  second.setFixMode(true);
  f.table(OdDb::kForWrite)->audit(&second);
  EXPECT_EQ(second.errorsFound(), 2);
  const OdDbObjectId created = f.table()->getAt(OdString(u"Continuous"));
  ASSERT_FALSE(created.isNull());
  // Continuous has to be entry 0; simply added, it would come after the renamed record and
  // "DASHED".
  EXPECT_EQ(OdDbSymbolTableImpl::getImpl(f.table())->m_items[0].m_id, created);
}

TEST(LinetypeTable, AuditCreatesAMissingByLayer) {
  LinetypeFixture f;
  {
    OdDbLinetypeTablePtr table = f.table(OdDb::kForWrite);
    static_cast<OdDbLinetypeTableImpl*>(OdDbSymbolTableImpl::getImpl(table))->m_byLayerId =
        OdDbObjectId();
  }
  // Without setFixMode the audit only reports, so the field is still null after this pass and the
  // second pass meets the same error.
  OdTestAuditInfo report;
  f.table(OdDb::kForWrite)->audit(&report);
  EXPECT_EQ(report.errorsFound(), 1);
  EXPECT_TRUE(f.table()->byLayerId().isNull());
  OdTestAuditInfo fix;
  fix.setFixMode(true);
  f.table(OdDb::kForWrite)->audit(&fix);
  EXPECT_EQ(fix.errorsFixed(), 1);
  const OdDbObjectId created = f.table()->byLayerId();
  ASSERT_FALSE(created.isNull());
  EXPECT_EQ(odTestPrintable(f.open(created, OdDb::kForRead)->getName()), "ByLayer");
}

// Linetype traits that keep what they are given.
class RecordingLinetypeTraits : public OdGiLinetypeTraits {
public:
  double patternLength() const override { return m_patternLength; }
  void dashes(OdArray<OdGiLinetypeDashEntry>& dashes) const override { dashes = m_dashes; }
  double scale() const override { return m_scale; }
  void setDashes(const OdArray<OdGiLinetypeDashEntry>& dashes) override { m_dashes = dashes; }
  void setScale(double scale) override { m_scale = scale; }
  void setPatternLength(double length) override { m_patternLength = length; }

  OdArray<OdGiLinetypeDashEntry> m_dashes;
  double m_scale = 1.0;
  // A length that no pattern has, so it shows when setPatternLength was not called.
  double m_patternLength = -1.0;
};

TEST(LinetypeRecord, DrawingTraits) {
  LinetypeFixture f;
  // Lets the reference-counted traits object live on the stack.
  OdStaticRxObject<RecordingLinetypeTraits> traits;
  struct Row {
    OdDbObjectId id;
    OdUInt32 flags;
  };
  // The special records run first, while no dashes have been stored in the shared traits object.
  // Each answers with a flag of its own and passes no dashes.
  const Row rows[] = {{f.database->getLinetypeContinuousId(), 0x20000},
                      {f.database->getLinetypeByBlockId(), 0x8000},
                      {f.database->getLinetypeByLayerId(), 0x10000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    EXPECT_EQ(f.open(row.id, OdDb::kForRead)->setAttributes(&traits), row.flags);
    EXPECT_TRUE(traits.m_dashes.isEmpty());
  }
  const OdDbObjectId id = f.addLinetype(u"GAS");
  f.addTextPattern(f.open(id));
  // An ordinary linetype returns no flag and hands over its dashes and pattern length instead.
  EXPECT_EQ(f.open(id, OdDb::kForRead)->setAttributes(&traits), 0u);
  ASSERT_EQ(traits.m_dashes.length(), 4u);
  EXPECT_EQ(odTestPrintable(traits.m_dashes[1].m_text), "ab");
  EXPECT_DOUBLE_EQ(traits.m_patternLength, 0.9);
}

TEST(LinetypeTable, DxfOfOldReleasesLeavesTheSpecialRecordsOut) {
  // A drawing's records are written once per save, so each release gets a drawing of its own.
  for (const auto& [version, records] :
       {std::pair<OdDb::DwgVersion, int>{OdDb::kAC1009, 2}, {OdDb::kAC1027, 4}}) {
    SCOPED_TRACE(static_cast<int>(version));
    LinetypeFixture f;
    f.addLinetype(u"DASHED");
    const auto dxf = OdTestDxfFiler::create(OdDb::kFileFiler, version, f.database.get());
    f.table()->writeDxf(dxf.get());
    int written = 0;
    for (const OdTestFilerValue& item : dxf->items()) {
      // Each record starts with a group 0 named LTYPE. The old release writes Continuous and
      // DASHED, the newer one also ByBlock and ByLayer, hence 2 and 4.
      if (item.groupCode == 0 && odTestPrintable(item.text) == "LTYPE")
        ++written;
      // Before the first record, group 70 is the table's entry count; later ones belong to the
      // records. The count is 2 in both releases, as it leaves out the special records even where
      // they are written.
      if (item.groupCode == 70 && written == 0) {
        EXPECT_EQ(item.integer, 2);
      }
    }
    EXPECT_EQ(written, records);
  }
}

} // namespace
