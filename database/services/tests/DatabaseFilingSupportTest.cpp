// The database-level undo records, the class numbers of filing with the progress of a filer
// controller, and the units formatter.

#include "database/services/tests/HeaderTestSupport.h"

#include "database/core/dbimpl/OdDbDatabaseUndo.h"
#include "database/core/dbimpl/OdDbUnitsFormatter.h"
#include "database/core/objects/OdDbDatabaseSummaryInfo.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/services/OdDbIdMappingImpl.h"
#include "database/services/OdDbSummaryInfoImpl.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/text/OdUtf8Text.h"

#include <cmath>
#include <cstdint>

namespace {

using header_test::HeaderFixture;
using Kind = OdTestFilerValueKind;

// The pending count is read once before and once after the four writers, so the test shows that
// recording took place, not how many records each writer makes.
TEST(DatabaseUndoRecords, WritersAppendWhileUndoIsRecorded) {
  HeaderFixture fixture;
  OdDbDatabase* database = fixture.database.get();
  const OdUInt32 before = fixture.pendingRecords();
  oddbRecordLayoutSwitchUndo(database, fixture.drawing.modelSpaceId, OdDbObjectId());
  oddbRecordIdMappingInverse(database);
  OdStaticRxObject<OdDbSummaryInfoImpl> info;
  info.setTitle(OdString(u"title"));
  info.appendCustom(OdString(u"key0"), OdString(u"value0"));
  info.appendCustom(OdString(u"key1"), OdString(u"value1"));
  database->recordSummaryInfoUndo(&info);
  oddbRecordUndoMarkerA(database);
  EXPECT_GT(fixture.pendingRecords(), before);

  // While the database is not writable, the writer must refuse with eNotOpenedForWrite. The flag
  // is set back before the fixture is torn down.
  fixture.setWritable(false);
  EXPECT_EQ(odTestCodeOf([&] { oddbRecordIdMappingInverse(database); }), eNotOpenedForWrite);
  fixture.setWritable(true);
}

// Checks the flag bits that the two marker functions change when undo recording is off, and that
// they leave no undo data behind.
TEST(DatabaseUndoRecords, MarkersClearTheirBitsWithUndoOff) {
  dbobject_test::DatabaseEngineScope scope;
  OdDbDatabasePtr database = scope.newDatabase();
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database.get());
  impl->setFlags(OdDbDatabaseImpl::kPartialUndo, false);
  const OdUInt32 marks = OdDbDatabaseImpl::kUndoMarkPending | OdDbDatabaseImpl::kUndoGroupOpen;
  impl->setFlags(marks, true);
  oddbRecordUndoMarkerA(database.get());
  // Marker A takes away the pending mark alone; an open group must survive it.
  EXPECT_FALSE(impl->isStateFlag(OdDbDatabaseImpl::kUndoMarkPending));
  EXPECT_TRUE(impl->isStateFlag(OdDbDatabaseImpl::kUndoGroupOpen));

  // With the skipped bit set, the first marker B call uses up only that bit and leaves both marks
  // standing. The second call finds it clear and removes both marks, so the two calls must stay in
  // this order.
  impl->setFlags(marks | OdDbDatabaseImpl::kUndoMarkerBSkipped, true);
  oddbRecordUndoMarkerB(database.get());
  EXPECT_FALSE(impl->isStateFlag(OdDbDatabaseImpl::kUndoMarkerBSkipped));
  EXPECT_EQ(impl->flags() & marks, marks);
  oddbRecordUndoMarkerB(database.get());
  EXPECT_EQ(impl->flags() & marks, 0u);
  // A filer need not exist at all, but if one does it must hold no undo.
  EXPECT_TRUE(impl->undoFiler(false) == nullptr || !impl->undoFiler(false)->hasUndo());
}

// Pins the order and kinds of the values in an id mapping's undo record, then reads the record
// back through the matching reader.
TEST(DatabaseUndoRecords, IdMappingPayload) {
  HeaderFixture fixture;
  OdDbDatabase* database = fixture.database.get();
  const OdDbIdMappingImplPtr mapping =
      OdDbIdMappingImpl::createObject(nullptr, database, OdDb::kDcWriteBlock, 2);
  OdSmartPtr<OdTestDwgFiler> filer = OdTestDwgFiler::create(OdDb::kUndoFiler);
  oddbWriteIdMapping(mapping.get(), filer.get());
  // Without pairs the record is six values long. The null address at index 5 stands where the key
  // of the first pair would be.
  const std::vector<Kind> empty = {Kind::Address, Kind::Int32,         Kind::Int32,
                                   Kind::Address, Kind::HardPointerId, Kind::Address};
  EXPECT_EQ(filer->kinds(), empty);
  EXPECT_EQ(filer->values()[0].address, database);
  EXPECT_EQ(filer->values()[1].integer, OdDb::kDcWriteBlock);
  EXPECT_EQ(filer->values()[5].address, nullptr);

  mapping->setDestinationDatabase(database);
  mapping->assign(OdDbIdPair(fixture.drawing.layerZeroId, fixture.drawing.acadId, true, true));
  filer->clear();
  oddbWriteIdMapping(mapping.get(), filer.get());
  // One pair adds three values, 6 + 3 = 9. Its key stub now sits at index 5, where the null
  // address was, and its value stub at index 6.
  ASSERT_EQ(filer->values().size(), 9u);
  EXPECT_EQ(filer->values()[5].address, fixture.drawing.layerZeroId.stub());
  EXPECT_EQ(filer->values()[6].address, fixture.drawing.acadId.stub());
  // The reader takes values from the filer's current position, so the filer goes back to its start
  // first. The pair below is built from its key alone; the lookup fills in the value and the
  // flags.
  filer->rewind();
  const OdDbIdMappingPtr read = oddbReadIdMappingForUndo(filer.get());
  OdDbIdPair pair(fixture.drawing.layerZeroId);
  ASSERT_TRUE(read->lookup(pair));
  EXPECT_EQ(pair.value(), fixture.drawing.acadId);
  EXPECT_TRUE(pair.isCloned());
  EXPECT_TRUE(pair.isOwnerXlated());
  EXPECT_EQ(read->cloneContext(), OdDb::kDcWriteBlock);
  EXPECT_EQ(read->duplicateRecordPolicy(), 2);

  // Each of the pair's three flags comes back on its own, whatever the others are.
  for (int bits = 0; bits < 8; ++bits) {
    // The eight rounds cover every combination of the flags. For example, bits = 5 is binary 101:
    // cloned and primary, but not ownerXlated.
    const bool cloned = bits & 1;
    const bool ownerXlated = bits & 2;
    const bool primary = bits & 4;
    SCOPED_TRACE(bits);
    const OdDbIdMappingImplPtr source = OdDbIdMappingImpl::createObject(database, database, 0);
    source->assign(OdDbIdPair(fixture.drawing.layerZeroId, fixture.drawing.acadId, cloned,
                              ownerXlated, primary));
    // The primary flag is checked in the source mapping before filing, so that a failure further
    // down points to the record and not to assign or lookup.
    OdDbIdPair kept(fixture.drawing.layerZeroId);
    ASSERT_TRUE(source->lookup(kept));
    EXPECT_EQ(kept.isPrimary(), primary);
    // The filer is shared by all rounds. Without the clear, the reader would start on the record
    // of an earlier round.
    filer->clear();
    oddbWriteIdMapping(source.get(), filer.get());
    filer->rewind();
    const OdDbIdMappingPtr back = oddbReadIdMappingForUndo(filer.get());
    OdDbIdPair restored(fixture.drawing.layerZeroId);
    ASSERT_TRUE(back->lookup(restored));
    EXPECT_EQ(restored.value(), fixture.drawing.acadId);
    EXPECT_EQ(restored.isCloned(), cloned);
    EXPECT_EQ(restored.isOwnerXlated(), ownerXlated);
    EXPECT_EQ(restored.isPrimary(), primary);
  }
}

// Detaching the mapping must leave enough in the undo record to rebuild it with its pairs, since
// the database's own pointer to it becomes null.
TEST(DatabaseUndoRecords, ReleasedLongTransactionMapComesBackOnUndo) {
  HeaderFixture fixture;
  OdDbDatabase* database = fixture.database.get();
  const OdDbIdMappingImplPtr mapping =
      OdDbIdMappingImpl::createObject(database, database, OdDb::kDcWriteBlock);
  mapping->assign(OdDbIdPair(fixture.drawing.layerZeroId, fixture.drawing.acadId, true));
  database->setXrefBinding(mapping.get());
  // The undo record starts after the binding is set, so that undo takes back the detach alone and
  // the mapping is expected to be present again.
  database->startUndoRecord();
  database->detachXrefBinding();
  EXPECT_TRUE(fixture.impl()->m_pXrefIdMapping.isNull());
  database->undo();
  // The restored mapping is judged by its contents, not by its address, so undo may build a new
  // object. The cast also checks that the member holds an id mapping.
  const auto* restored = dynamic_cast<OdDbIdMapping*>(fixture.impl()->m_pXrefIdMapping.get());
  ASSERT_NE(restored, nullptr);
  OdDbIdPair pair(fixture.drawing.layerZeroId);
  EXPECT_TRUE(restored->lookup(pair));
  EXPECT_EQ(pair.value(), fixture.drawing.acadId);
}

// Ties a filer controller to a fresh database, so that the numbers asked of the controller come
// from that database's class list. The member order matters: the scope is built before the
// database that it makes, and is destroyed after the database and the controller.
struct ClassesFixture {
  ClassesFixture() : database(scope.newDatabase()) { controller->startDbLoading(database.get()); }
  OdUInt16 number(OdRxClass* objectClass) const { return controller->classNumber(objectClass); }
  OdDbDatabaseImpl* impl() const { return OdDbDatabaseImpl::getImpl(database.get()); }

  dbobject_test::DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  OdSmartPtr<OdDbFilerController> controller = OdRxObjectImpl<OdDbFilerController>::createObject();
};

// A class number is 500 plus the position of the class in the list, so the first two classes get
// 500 and 501. A class that is not in the list has no number and raises eInvalidKey.
TEST(ClassNumbers, NumbersFollowTheOrderOfAddition) {
  ClassesFixture fixture;
  OdDbDatabase* database = fixture.database.get();
  OdRxClass* first = OdDbXrecord::classDescriptor();
  OdRxClass* second = OdDbDictionary::classDescriptor();
  OdRxClass* third = OdResBuf::classDescriptor();
  oddbAddClass(database, first, false);
  oddbAddClass(database, second, false);
  EXPECT_EQ(fixture.number(first), 500);
  EXPECT_EQ(fixture.number(second), 501);
  EXPECT_EQ(odTestCodeOf([&] { fixture.number(third); }), eInvalidKey);

  // Adding a listed class again with false changes nothing. With true it is appended afresh: the
  // list holds two entries, so the new one has position 2 and number 502. The old entry stays in
  // place, which is why the second class keeps 501.
  oddbAddClass(database, first, false);
  EXPECT_EQ(fixture.number(first), 500);
  oddbAddClass(database, first, true);
  EXPECT_EQ(fixture.number(first), 502);
  EXPECT_EQ(fixture.number(second), 501);
}

TEST(ClassNumbers, AddAtPadsWithFillersAndRefusesImpossibleNumbers) {
  ClassesFixture fixture;
  OdDbDatabase* database = fixture.database.get();
  OdRxClass* first = OdDbXrecord::classDescriptor();
  OdRxClass* second = OdDbDictionary::classDescriptor();
  OdRxClass* third = OdResBuf::classDescriptor();
  // The list is still empty, so there is no class that could fill the gap at 500, and the request
  // for 501 is refused.
  EXPECT_EQ(odTestCodeOf([&] { oddbAddClassAt(database, 501, third); }), eInvalidIndex);
  oddbAddClass(database, first, false);
  oddbAddClass(database, second, false);
  // Number 505 means position 5. Positions 0 and 1 are taken, so 2, 3 and 4 are filled with the
  // first class. Those fillers must not change the number of the first class, which stays 500.
  oddbAddClassAt(database, 505, third);
  EXPECT_EQ(fixture.number(third), 505);
  EXPECT_EQ(fixture.number(first), 500);
  const OdRxDictionary* classes = fixture.impl()->m_pClassesDictionary.get();
  for (OdUInt32 filler = 2; filler < 5; ++filler)
    EXPECT_EQ(classes->getById(filler).get(), first);
  // Position 3 already holds a filler, so the class cannot have number 503. It goes to the end
  // instead: positions 0 to 5 are in use, which gives position 6 and number 506.
  oddbAddClassAt(database, 503, second);
  EXPECT_EQ(fixture.number(second), 506);
  OdRxClass* fourth = OdDbBlockTable::classDescriptor();
  // 0x10000 is one more than a 16-bit class number can hold, 0x7FFFFFFF would ask for an enormous
  // run of fillers, and -1 is below the first number. Each must be refused before the list grows.
  for (const OdInt32 damaged : {0x10000, 0x7FFFFFFF, -1}) {
    EXPECT_EQ(odTestCodeOf([&] { oddbAddClassAt(database, damaged, fourth); }), eInvalidIndex);
  }
  // The list still ends at position 6, so the refused calls left no fillers behind.
  EXPECT_EQ(classes->getById(7).get(), nullptr);
}

// The copies that padding and a move leave, and an erased entry, go: each class keeps one number,
// in the order of the list, and those after them number down.
TEST(ClassNumbers, DroppingTheCopiesNumbersEachClassOnceInOrder) {
  ClassesFixture fixture;
  OdDbDatabase* database = fixture.database.get();
  OdRxClass* first = OdDbXrecord::classDescriptor();
  OdRxClass* second = OdDbDictionary::classDescriptor();
  OdRxClass* third = OdResBuf::classDescriptor();
  OdRxClass* fourth = OdDbBlockTable::classDescriptor();
  // The steps build this list: the first class at 0, its fillers at 1 and 2, the second at 3, the
  // third at 4, the fourth at 5, and the first again at 6. The first class therefore has number
  // 506 before the copies are dropped.
  oddbAddClass(database, first, false);
  oddbAddClassAt(database, 503, second);
  oddbAddClass(database, third, false);
  oddbAddClass(database, fourth, false);
  oddbAddClass(database, first, true);
  // Removal goes by position, so 500 is taken off the number: 505 becomes 5.
  fixture.impl()->m_pClassesDictionary->removeById(OdUInt32(fixture.number(fourth) - 500));
  EXPECT_EQ(fixture.number(first), 506);

  oddbDropClassCopies(database);
  const OdRxDictionary* classes = fixture.impl()->m_pClassesDictionary.get();
  EXPECT_EQ(classes->entryCount(), 3u);
  // For a repeated class the entry that gave its number is the one kept. The first class was at
  // 506, behind the other two, so it ends up last with 502.
  EXPECT_EQ(fixture.number(second), 500);
  EXPECT_EQ(fixture.number(third), 501);
  EXPECT_EQ(fixture.number(first), 502);
  // A list without copies stays as it is.
  oddbDropClassCopies(database);
  // The same dictionary object is expected here, so a list that needs no change must not be
  // replaced by an equal new one.
  EXPECT_EQ(fixture.impl()->m_pClassesDictionary.get(), classes);
}

TEST(ClassNumbers, ProgressTakesAndGivesBackTheMeter) {
  ClassesFixture fixture;
  // Loading was started by the fixture, so progress is stopped first to make sure that the meter
  // seen below comes from startProgress.
  fixture.controller->stopProgress();
  EXPECT_EQ(fixture.controller->progressMeter(), nullptr);
  fixture.controller->startProgress(fixture.database.get(), OdString(u"Saving"));
  // The host object is itself the meter. The cast picks its meter base, so that both pointers have
  // the same type for the comparison.
  EXPECT_EQ(fixture.controller->progressMeter(),
            static_cast<OdDbHostAppProgressMeter*>(&fixture.scope.host()));
  fixture.controller->endDbSaving();
  EXPECT_EQ(fixture.controller->progressMeter(), nullptr);
}

TEST(UnitsFormatter, ColourTexts) {
  dbobject_test::DatabaseEngineScope scope;
  OdDbDatabasePtr database = scope.newDatabase();
  OdDbUnitsFormatter& formatter = database->formatter();
  // In the accepted rows the top byte of the word tells the kind of colour: C0 by layer, C1 by
  // block, C2 for red, green and blue, C3 for an index. So "7" gives 0xC3000007, while the indices
  // 0 and 256 turn into by block and by layer. Blanks, a component above 255 and any count of
  // components other than three are refused.
  const struct {
    const OdChar* text;
    OdResult code;
    OdUInt32 word;
  } cases[] = {{u"BYLAYER", eOk, 0xC0000000},
               {u"bylayer", eOk, 0xC0000000},
               {u"\"BYLAYER\"", eOk, 0xC0000000},
               {u"ByBlock", eOk, 0xC1000000},
               {u"red", eOk, 0xC3000001},
               {u"7", eOk, 0xC3000007},
               {u"+7", eOk, 0xC3000007},
               {u"0", eOk, 0xC1000000},
               {u"256", eOk, 0xC0000000},
               {u"RGB:255,0,0", eOk, 0xC2FF0000},
               {u"rgb:255,0,0", eOk, 0xC2FF0000},
               {u"255,0,0", eOk, 0xC2FF0000},
               {u"0,0,0", eOk, 0xC2000000},
               {u"257", eInvalidInput, 0},
               {u"RGB:255, 0, 0", eInvalidInput, 0},
               {u"1,2", eInvalidInput, 0},
               {u"RGB:1,2,3,4", eInvalidInput, 0},
               {u"RGB:1,2,", eInvalidInput, 0},
               {u"RGB:256,0,0", eInvalidInput, 0},
               {u" RED", eInvalidInput, 0}};
  for (const auto& testCase : cases) {
    SCOPED_TRACE(dbobject_test::narrow(OdString(testCase.text)));
    OdSharedPtr<OdCmColorBase> color;
    EXPECT_EQ(odTestCodeOf([&] { color = formatter.unformatColor(OdString(testCase.text)); }),
              testCase.code);
    // On a refusal the assignment inside the lambda never happens and the pointer stays null, so
    // the colour is read only for accepted texts.
    if (testCase.code == eOk) {
      EXPECT_EQ(color->color(), testCase.word);
    }
  }
  OdCmColor color;
  // The text follows the colour's method: components get the RGB: prefix, an index is a bare
  // number, and the method kNone gives empty text.
  color.setRGB(255, 128, 0);
  EXPECT_EQ(dbobject_test::narrow(formatter.formatColor(color)), "RGB:255,128,0");
  color.setColorIndex(1);
  EXPECT_EQ(dbobject_test::narrow(formatter.formatColor(color)), "1");
  color.setColorMethod(OdCmPackedColor::kNone);
  EXPECT_EQ(dbobject_test::narrow(formatter.formatColor(color)), "");
}

TEST(UnitsFormatter, PointsAnglesAndUserCoordinates) {
  dbobject_test::DatabaseEngineScope scope;
  OdDbDatabasePtr database = scope.newDatabase();
  OdDbUnitsFormatter& formatter = database->formatter();
  // Missing coordinates count as zero, so an empty text is the origin, and anything after the
  // third coordinate is ignored.
  EXPECT_EQ(formatter.unformatPoint(OdString(u"1,2")), OdGePoint3d(1.0, 2.0, 0.0));
  EXPECT_EQ(formatter.unformatPoint(OdString()), OdGePoint3d(0.0, 0.0, 0.0));
  EXPECT_EQ(formatter.unformatPoint(OdString(u"1,2,3,4")), OdGePoint3d(1.0, 2.0, 3.0));
  const OdGePoint3d point(1.0, -2.0, 3.0);
  EXPECT_EQ(formatter.toUcs(point), point);
  EXPECT_EQ(formatter.fromUcs(point), point);
  EXPECT_EQ(formatter.toUserAngle(1.0), 1.0);

  OdDbHeaderBlock& header = OdDbDatabaseImpl::getImpl(database.get())->m_header;
  // The base angle is a quarter turn and angles are counted clockwise, so the user angle is the
  // base minus the angle: pi/2 - pi = -pi/2. The way back is pi/2 + pi/2 = pi.
  header.m_ANGBASE = M_PI / 2;
  header.m_ANGDIR = 1;
  EXPECT_DOUBLE_EQ(formatter.toUserAngle(M_PI), -M_PI / 2);
  EXPECT_DOUBLE_EQ(formatter.fromUserAngle(-M_PI / 2), M_PI);
  // Only the origin of the user coordinate system moves, so the conversions add or subtract it: 1
  // + 10 = 11 and 11 - 10 = 1.
  header.m_UCSORG = OdGePoint3d(10.0, 0.0, 0.0);
  EXPECT_EQ(formatter.fromUcs(OdGePoint3d(1.0, 0.0, 0.0)), OdGePoint3d(11.0, 0.0, 0.0));
  EXPECT_EQ(formatter.toUcs(OdGePoint3d(11.0, 0.0, 0.0)), OdGePoint3d(1.0, 0.0, 0.0));
}

TEST(UnitsFormatter, DisplayTextOfValues) {
  dbobject_test::DatabaseEngineScope scope;
  OdDbDatabasePtr database = scope.newDatabase();
  OdDbHeaderBlock& header = OdDbDatabaseImpl::getImpl(database.get())->m_header;
  header.m_LUNITS = 2;
  header.m_LUPREC = 2;
  // Each value's text, which the UTF-8 form appended after other text must equal.
  const auto text = [&](const OdResBufPtr& value) {
    const std::string shown = odrxUtf8FromString(oddbFormatResBuf(database.get(), value.get()));
    std::string appended = "A=";
    oddbAppendResBufUtf8(database.get(), value.get(), appended);
    EXPECT_EQ(appended, "A=" + shown);
    return shown;
  };
  EXPECT_EQ(text(OdResBuf::newRbBool(290, true)), "ON");
  EXPECT_EQ(text(OdResBuf::newRbBool(290, false)), "OFF");
  // This real shows four decimals although LUPREC is 2. The points below do follow LUPREC and show
  // two.
  EXPECT_EQ(text(OdResBuf::newRbDouble(5001, 1.5)), "1.5000");
  EXPECT_EQ(text(OdResBuf::newRbInt16(5003, -3)), "-3");
  EXPECT_EQ(text(OdResBuf::newRbInt8(280, -1)), "-1");
  EXPECT_EQ(text(OdResBuf::newRbInt32(5010, 70000)), "70000");
  EXPECT_EQ(text(OdResBuf::newRbInt64(160, 5000000000LL)), "5000000000");
  // The lowest value of a signed type has no positive counterpart in that type, so writing the
  // sign and then negating in the same width would overflow. The -32768 and -128 rows check the
  // same edge for the narrower types.
  EXPECT_EQ(text(OdResBuf::newRbInt64(160, INT64_MIN)), "-9223372036854775808");
  EXPECT_EQ(text(OdResBuf::newRbInt16(5003, -32768)), "-32768");
  EXPECT_EQ(text(OdResBuf::newRbInt32(5010, 0)), "0");
  EXPECT_EQ(text(OdResBuf::newRbInt8(280, -128)), "-128");
  // The type code decides how many coordinates are shown: 5002 drops z, while 5009 keeps it.
  EXPECT_EQ(text(OdResBuf::newRbPoint(5002, OdGePoint3d(1.0, 2.0, 3.0))), "1.00,2.00");
  EXPECT_EQ(text(OdResBuf::newRbPoint(5009, OdGePoint3d(1.0, 2.0, 3.0))), "1.00,2.00,3.00");
  EXPECT_EQ(text(OdResBuf::newRbObjectId(330, OdDbObjectId())), "");
  // The character takes three bytes in UTF-8. The expected digit 1 is a separate literal because a
  // hex escape would otherwise take it in as a further digit.
  EXPECT_EQ(text(OdResBuf::newRbFromOdString(5005, OdString(u"\u56FE1"))), "\xE5\x9B\xBE"
                                                                           "1");
  // Type 5004 is shown as an angle in whole degrees: 0.5 radians is about 28.65 degrees, which
  // rounds to 29.
  EXPECT_EQ(text(OdResBuf::newRbDouble(5004, 0.5)), "29");
  OdCmColor color;
  color.setColorIndex(5);
  OdResBufPtr colorValue = OdResBuf::newRb(5011);
  colorValue->setColor(color);
  EXPECT_EQ(text(colorValue), "5");
}

// The decimal kinds appended straight give their text in every linear style and precision: the
// exponent form, the styles of feet and fractions, and signs of values that round to zero.
TEST(UnitsFormatter, DecimalKindsAppendAsTheirText) {
  dbobject_test::DatabaseEngineScope scope;
  OdDbDatabasePtr database = scope.newDatabase();
  OdDbHeaderBlock& header = OdDbDatabaseImpl::getImpl(database.get())->m_header;
  // At two places -0.004 and 0.00005 round to zero, and 0.125 lies exactly halfway between two
  // results. The large values need many digits, and NaN can be checked because texts are compared,
  // not numbers.
  const double values[] = {-0.0,  -0.004,       0.00005, 123.456, -2.5, 1e17, -9999999999999998.0,
                           1e300, std::nan(""), 0.125,   63.5};
  for (const OdInt16 units : {1, 2, 3, 4, 5, 7}) {
    // LUPREC normally runs from 0 to 8 and the linear styles above from 1 to 5, so 60 and 7 check
    // that both functions also agree on settings outside those ranges.
    for (const OdInt16 places : {0, 2, 8, 60}) {
      header.m_LUNITS = units;
      header.m_LUPREC = places;
      for (const double number : values) {
        SCOPED_TRACE(std::to_string(units) + " " + std::to_string(places) + " " +
                     std::to_string(number));
        // The number under test is placed first in the point with two coordinates and last in the
        // one with three, so that both ends of the coordinate text are covered.
        const OdResBufPtr kinds[] = {OdResBuf::newRbDouble(5001, number),
                                     OdResBuf::newRbPoint(5002, OdGePoint3d(number, 1.5, 0.0)),
                                     OdResBuf::newRbPoint(5009, OdGePoint3d(2.25, -1.0, number))};
        for (const OdResBufPtr& value : kinds) {
          std::string appended = "A=";
          oddbAppendResBufUtf8(database.get(), value.get(), appended);
          // The expected text comes from the other formatting function, so this proves that the
          // two agree. The fixed texts are checked in the test above.
          EXPECT_EQ(appended,
                    "A=" + odrxUtf8FromString(oddbFormatResBuf(database.get(), value.get())));
        }
      }
    }
  }
}

} // namespace
