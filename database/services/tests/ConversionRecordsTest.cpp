// The conversion meter, the recompose set and the round-trip records of the named-objects
// dictionary.

#include "database/services/tests/HeaderConversionTestSupport.h"

#include "database/core/dbimpl/OdDbHeaderConversion.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "runtime/text/OdStandardNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

using namespace conversion_test;

// Returns a reference to the meter inside the database implementation, not a copy, so the steps
// that tests make through stepConversionMeter reach the same meter that they start and stop here.
OdDbConversionMeter& meterOf(OdDbDatabase* database) {
  return OdDbDatabaseImpl::getImpl(database)->m_conversionMeter;
}

// Adds new xrecords to the drawing until its handle map holds `count` stubs.
void growTo(OdDbDatabase* database, OdUInt32 count) {
  // The count is read again after each addition. A drawing that already has count stubs or more is
  // left as it is, so this can raise the number but not lower it.
  while (database->stubCount() < count)
    database->addObject(OdDbXrecord::createObject());
}

using ConversionMeter = ConversionFixture;

TEST_F(ConversionMeter, FirstPhaseSpreadsSixtySixStepsOverTheObjects) {
  OdDbConversionMeter& meter = meterOf(database);
  // Taken before the start, since the first phase is measured against the number of stubs in the
  // handle map.
  const OdUInt32 objects = database->stubCount();
  meter.setDatabase(OdDbDatabaseImpl::getImpl(database));
  meter.start();
  EXPECT_TRUE(oddbIsDatabaseConverting(database));
  // Starting sets the limit and the caption but shows no step yet.
  ASSERT_EQ(host.m_meter.m_log.size(), 2u);
  EXPECT_EQ(host.m_meter.m_log[0], "limit 100");
  EXPECT_EQ(host.m_meter.m_log[1], "start Database conversion : ");

  std::vector<int> shown;
  // One step for each stub in the map, noting after each how far the host's meter has moved in
  // total.
  for (OdUInt32 step = 0; step < objects; ++step) {
    OdDbDatabaseImpl::getImpl(database)->stepConversionMeter();
    shown.push_back(host.m_meter.m_steps);
  }
  EXPECT_EQ(shown.back(), 66);
  // The total follows from the step number by integer division, so rounding never adds up. With 10
  // objects, step 4 shows 4 * 66 / 10 = 26.
  for (OdUInt32 step = 1; step <= objects; ++step)
    EXPECT_EQ(shown[step - 1], int(step * 66 / objects)) << "step " << step;

  // The next phase holds 22 steps over the one object counted past the map.
  OdDbDatabaseImpl::getImpl(database)->stepConversionMeter();
  // That phase has a single object to spread over, so one call shows all 22 steps at once and the
  // total jumps from 66 to 88.
  EXPECT_EQ(host.m_meter.m_steps, 66 + 22);
  meter.stop();
  EXPECT_FALSE(oddbIsDatabaseConverting(database));
  EXPECT_EQ(host.m_meter.m_log.back(), "stop");
  // The meter is borrowed from the host once and handed back once, so a start must be paired with
  // a stop.
  EXPECT_EQ(host.m_lent, 1);
  EXPECT_EQ(host.m_returned, 1);
}

TEST_F(ConversionMeter, TenObjectsShowTheDocumentedSteps) {
  // A fresh database of ten stubs, on the same host.
  OdDbDatabasePtr small = host.createDatabase(false);
  growTo(small, 10);
  // Checked because growTo cannot shrink a drawing that starts out with more than ten stubs.
  ASSERT_EQ(small->stubCount(), 10u);
  OdDbConversionMeter& meter = meterOf(small);
  meter.setDatabase(OdDbDatabaseImpl::getImpl(small));
  meter.start();
  std::vector<int> shown;
  for (int step = 0; step < 10; ++step) {
    OdDbDatabaseImpl::getImpl(small)->stepConversionMeter();
    shown.push_back(host.m_meter.m_steps);
  }
  // Step n shows n * 66 / 10 rounded down: 6.6 gives 6, 13.2 gives 13, and the tenth step lands
  // exactly on 66. The gaps therefore alternate between 6 and 7.
  EXPECT_EQ(shown, (std::vector<int>{6, 13, 19, 26, 33, 39, 46, 52, 59, 66}));
  meter.stop();
}

TEST_F(ConversionMeter, WithoutHostMeterOnlyTheFlagChanges) {
  // The host now has no meter to lend. Start, step and stop must still work and keep the
  // converting flag right, as other code may ask for it.
  host.m_lendMeter = false;
  OdDbConversionMeter& meter = meterOf(database);
  meter.setDatabase(OdDbDatabaseImpl::getImpl(database));
  EXPECT_FALSE(oddbIsDatabaseConverting(database));
  meter.start();
  EXPECT_TRUE(oddbIsDatabaseConverting(database));
  OdDbDatabaseImpl::getImpl(database)->stepConversionMeter();
  meter.stop();
  EXPECT_FALSE(oddbIsDatabaseConverting(database));
  EXPECT_TRUE(host.m_meter.m_log.empty());
  // Nothing was lent, so nothing may be returned.
  EXPECT_EQ(host.m_returned, 0);
}

TEST_F(ConversionMeter, NeverShowsMoreThanNinetyNineSteps) {
  OdDbConversionMeter& meter = meterOf(database);
  meter.setDatabase(OdDbDatabaseImpl::getImpl(database));
  meter.start();
  // Far more steps than the drawing has objects, to run through the phases and beyond their end.
  for (int step = 0; step < 5000; ++step)
    OdDbDatabaseImpl::getImpl(database)->stepConversionMeter();
  meter.stop();
  // One short of the limit of 100. The first two phases take 66 + 22 = 88, which leaves 11 for
  // whatever follows.
  EXPECT_EQ(host.m_meter.m_steps, 99);
}

using RecomposeSet = ConversionFixture;

TEST_F(RecomposeSet, IsStoredAsPairsAndAnsweredByHandle) {
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  // Handles are given out in rising order, so first, second and third are also in handle order.
  // The ids are then added in another order to show that the set sorts them.
  const OdDbObjectId first = database->addObject(OdDbXrecord::createObject());
  const OdDbObjectId second = database->addObject(OdDbXrecord::createObject());
  const OdDbObjectId third = database->addObject(OdDbXrecord::createObject());
  impl->addRecomposeId(third);
  impl->addRecomposeId(first);
  impl->addRecomposeId(second);
  // A repeated id is dropped: four calls leave three ids.
  impl->addRecomposeId(first);
  ASSERT_EQ(impl->recomposeIds().length(), 3u);
  impl->writeRecomposeData();

  const OdDbXrecordPtr record =
      OdDbXrecord::cast(namedObjects()->openEntryByName(kRecomposeDataKey));
  ASSERT_FALSE(record.isNull());
  int items = 0;
  std::vector<OdDbObjectId> listed;
  for (OdResBufPtr item = record->getResBufChain(database); !item.isNull(); item = item->next()) {
    ++items;
    // Items come in pairs, an integer 1 under group 90 followed by the object id under 330. Three
    // ids therefore give six items.
    if (items % 2 == 1) {
      EXPECT_EQ(item->groupCode(), 90);
      EXPECT_EQ(item->getInt32(), 1);
    } else {
      EXPECT_EQ(item->groupCode(), 330);
      listed.push_back(item->getObjectId(database));
    }
  }
  EXPECT_EQ(items, 6);
  // Listed once each, in handle order (not the order of the adds, nor of the stubs in memory).
  const std::vector<OdDbObjectId> expected{first, second, third};
  EXPECT_EQ(listed, expected);
  EXPECT_TRUE(impl->isListedForRecompose(second));
  EXPECT_FALSE(impl->isListedForRecompose(database->getLayerZeroId()));

  // Objects whose stubs were made in the other order than their handles run (a read on several
  // threads makes them so) are listed by handle too.
  const OdUInt64 seed = OdUInt64(database->handseed());
  // The higher handle is created first and the lower one second, both above the handles used so
  // far. Creation order and handle order now disagree.
  const OdDbObjectId later =
      database->addObject(OdDbXrecord::createObject(), OdDbObjectId(), OdDbHandle(seed + 0x100));
  const OdDbObjectId earlier =
      database->addObject(OdDbXrecord::createObject(), OdDbObjectId(), OdDbHandle(seed + 0x80));
  impl->addRecomposeId(later);
  impl->addRecomposeId(earlier);
  ASSERT_EQ(impl->recomposeIds().length(), 5u);
  // No write comes between, so it is the set in memory that is kept sorted. Both handles lie above
  // those of the first three ids, hence positions 3 and 4.
  EXPECT_EQ(impl->recomposeIds()[3], earlier);
  EXPECT_EQ(impl->recomposeIds()[4], later);

  // An id of another drawing with the same handle counts as listed.
  OdDbDatabasePtr other = host.createDatabase(false);
  // Fills the other drawing with as many stubs as the value of second's handle, so that its own
  // handles should reach that value. The assertion on twin catches the case where they do not.
  growTo(other, OdUInt32(OdUInt64(second.getHandle())));
  const OdDbObjectId twin = other->getObjectIdByHandle(second.getHandle());
  ASSERT_FALSE(twin.isNull());
  EXPECT_TRUE(impl->isListedForRecompose(twin));
}

TEST_F(RecomposeSet, EmptySetRemovesTheRecord) {
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  // Writing a set that was never filled creates no record.
  impl->writeRecomposeData();
  EXPECT_FALSE(namedObjects()->hasEntryNamed(kRecomposeDataKey));

  impl->addRecomposeId(database->getLayerZeroId());
  impl->writeRecomposeData();
  // Kept now, because once the entry is gone its name no longer leads to the record and the
  // erasure could not be checked.
  const OdDbObjectId recordId = namedObjects()->getEntryId(kRecomposeDataKey);
  ASSERT_FALSE(recordId.isNull());
  impl->clearRecomposeIds();
  // Writing the cleared set takes out the dictionary entry and also erases the record object, so
  // no ownerless record stays behind.
  impl->writeRecomposeData();
  EXPECT_FALSE(namedObjects()->hasEntryNamed(kRecomposeDataKey));
  EXPECT_TRUE(recordId.isErased());
  EXPECT_FALSE(impl->isListedForRecompose(database->getLayerZeroId()));
}

TEST_F(RecomposeSet, EntryOfAnotherClassIsRefused) {
  // A dictionary now sits where the xrecord is expected. It must raise an error instead of being
  // overwritten or read as a record.
  namedObjects(OdDb::kForWrite)->setEntry(kRecomposeDataKey, OdDbDictionary::createObject());
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  impl->addRecomposeId(database->getLayerZeroId());
  EXPECT_EQ(dbErrorCodeOf([&] { impl->writeRecomposeData(); }), eNotThatKindOfClass);
  // The query fails too, although the id was added in memory, which shows that it consults the
  // stored entry.
  EXPECT_EQ(dbErrorCodeOf([&] { impl->isListedForRecompose(database->getLayerZeroId()); }),
            eNotThatKindOfClass);
}

using ColorMaterialRecords = ConversionFixture;

TEST_F(ColorMaterialRecords, MaterialOnlyGivesOnlyItsRecord) {
  // The new drawing has "ACAD_MATERIAL"; "ACAD_COLOR" is absent.
  ASSERT_TRUE(database->getColorDictionaryId().isNull());
  const OdDbObjectId materialId = database->getMaterialDictionaryId();
  ASSERT_FALSE(materialId.isNull());
  oddbSaveColorMaterialRecords(database);
  const OdDbDictionaryPtr roundTrip =
      OdDbDictionary::cast(namedObjects()->openEntryByName(kHeaderRoundTripDictKey));
  ASSERT_FALSE(roundTrip.isNull());
  // A dictionary that the drawing lacks gets no record at all, not one with a null handle.
  EXPECT_FALSE(roundTrip->hasEntryNamed(u"COLORDICT"));
  const OdDbXrecordPtr record = OdDbXrecord::cast(roundTrip->openEntryByName(u"MATERIALDICT"));
  ASSERT_FALSE(record.isNull());
  // The record is a single 340 item that carries the dictionary's handle.
  const OdResBufPtr item = record->getResBufChain(database);
  EXPECT_EQ(item->groupCode(), 340);
  EXPECT_EQ(item->getHandle(), materialId.getHandle());
  EXPECT_TRUE(item->next().isNull());
}

TEST_F(ColorMaterialRecords, LoadRebuildsMissingDictionariesUnderTheirHandles) {
  // Both handles must be unused in the new drawing. For a handle in use the load picks another
  // one, as the next test shows.
  const OdDbHandle colorHandle(0x9000);
  const OdDbHandle materialHandle(0x9001);
  // A reference read earlier left an empty stub under the material handle.
  database->getObjectIdByHandle(materialHandle, /*createIfNotFound=*/true);
  {
    // The pointers opened for writing live in this block, so they are released before the load
    // runs.
    const OdDbDictionaryPtr named = namedObjects(OdDb::kForWrite);
    // Removing the entry detaches the dictionary from its name but leaves the object, which is
    // erased separately.
    const OdDbObjectId oldMaterial = named->removeEntryByName(kMaterialDictKey);
    oldMaterial.openObjectOrThrow(OdDb::kForWrite)->erase();
    const OdDbDictionaryPtr roundTrip = OdDbDictionary::createObject();
    named->setEntry(kHeaderRoundTripDictKey, roundTrip);
    for (const auto& [key, handle] :
         {std::pair{u"COLORDICT", colorHandle}, std::pair{u"MATERIALDICT", materialHandle}}) {
      OdDbXrecordPtr record = OdDbXrecord::createObject();
      roundTrip->setEntry(key, record);
      OdResBufPtr item = OdResBuf::newRb(340);
      // A bare handle is stored because no object exists under it yet, so there is no object id to
      // give.
      item->setHandle(handle);
      record->setFromResBufChain(item, database);
    }
  }
  oddbLoadColorMaterialRecords(database);
  const OdDbObjectId colorId = namedObjects()->getEntryId(kColorDictKey);
  const OdDbObjectId materialId = namedObjects()->getEntryId(kMaterialDictKey);
  ASSERT_FALSE(OdDbDictionary::cast(colorId.openObjectOrNull()).isNull());
  ASSERT_FALSE(OdDbDictionary::cast(materialId.openObjectOrNull()).isNull());
  EXPECT_EQ(colorId.getHandle(), colorHandle);
  // The empty stub made at the start is filled with the new dictionary. A stub without an object
  // does not count as a handle in use.
  EXPECT_EQ(materialId.getHandle(), materialHandle);
  // The rebuilt dictionary must be owned by the named-objects dictionary, not just listed in it.
  EXPECT_EQ(colorId.openObjectOrThrow()->ownerId(), database->getNamedObjectsDictionaryId());
  // The round-trip dictionary is used up by the load and its entry is removed.
  EXPECT_FALSE(namedObjects()->hasEntryNamed(kHeaderRoundTripDictKey));
}

TEST_F(ColorMaterialRecords, PresentDictionaryIsKeptAndUsedHandleGetsANewOne) {
  // "COLORDICT" names the layer-zero record's handle, an object in use; "MATERIALDICT" is ignored
  // because "ACAD_MATERIAL" is there.
  {
    const OdDbDictionaryPtr roundTrip = OdDbDictionary::createObject();
    namedObjects(OdDb::kForWrite)->setEntry(kHeaderRoundTripDictKey, roundTrip);
    OdDbXrecordPtr color = OdDbXrecord::createObject();
    roundTrip->setEntry(u"COLORDICT", color);
    color->setFromResBufChain(OdResBuf::newRbObjectId(340, database->getLayerZeroId()));
    OdDbXrecordPtr material = OdDbXrecord::createObject();
    roundTrip->setEntry(u"MATERIALDICT", material);
    material->setFromResBufChain(OdResBuf::newRbObjectId(340, database->getLayerZeroId()));
  }
  // Noted before the load so that the check below can tell the same dictionary from a rebuilt one.
  const OdDbObjectId materialId = database->getMaterialDictionaryId();
  oddbLoadColorMaterialRecords(database);
  EXPECT_EQ(namedObjects()->getEntryId(kMaterialDictKey), materialId);
  const OdDbObjectId colorId = namedObjects()->getEntryId(kColorDictKey);
  ASSERT_FALSE(colorId.isNull());
  // The wanted handle belongs to the layer record, so the new dictionary is made under a different
  // one.
  EXPECT_NE(colorId, database->getLayerZeroId());
  EXPECT_FALSE(OdDbDictionary::cast(colorId.openObjectOrNull()).isNull());
  // The layer record is still a symbol table record, so the load has not put a dictionary in its
  // place.
  EXPECT_FALSE(OdDbSymbolTableRecord::cast(database->getLayerZeroId().openObjectOrNull()).isNull());
  EXPECT_FALSE(namedObjects()->hasEntryNamed(kHeaderRoundTripDictKey));
}

using HeaderVars2007 = ConversionFixture;

// Stores one variable as an xrecord whose dictionary key is the variable's name. The record enters
// the dictionary before it gets its data, so it already belongs to the drawing when the chain is
// set.
OdDbXrecordPtr addVariable(OdDbDictionary* dictionary, const OdChar* name, OdResBuf* item) {
  OdDbXrecordPtr record = OdDbXrecord::createObject();
  dictionary->setEntry(name, record);
  record->setFromResBufChain(item);
  return record;
}

TEST_F(HeaderVars2007, AppliesKnownGroupsSkipsOthersAndRemovesTheEntry) {
  {
    const OdDbDictionaryPtr variables = OdDbDictionary::createObject();
    namedObjects(OdDb::kForWrite)->setEntry(k2007HeaderVarsDictKey, variables);
    addVariable(variables, u"DIMFXL", OdResBuf::newRbDouble(40, 2.5));
    // A 70 item where 290 belongs: skipped.
    addVariable(variables, u"DIMFXLON", OdResBuf::newRbInt16(70, 1));
    addVariable(variables, u"DIMARCSYM", OdResBuf::newRbInt16(70, 2));
    // Refused by the setter (0 to 2): reported by name, the rest still applied.
    addVariable(variables, u"DIMTFILL", OdResBuf::newRbInt16(70, 7));
    OdBinaryData chunk;
    for (OdUInt8 byte : {1, 2, 3, 4, 5, 6, 7, 8, 0x05, 0x00, 0x00, 0xC3})
      chunk.append(byte);
    OdResBufPtr color = OdResBuf::newRb(1004);
    color->setBinaryChunk(chunk);
    addVariable(variables, u"DIMTFILLCLR", color);
  }
  oddbLoad2007HeaderVariables(database);
  EXPECT_DOUBLE_EQ(database->getDIMFXL(), 2.5);
  // The value 1 was not taken over, because the group code has to match and a 70 item is not
  // converted.
  EXPECT_EQ(database->getDIMFXLON(), 0);
  EXPECT_EQ(database->getDIMARCSYM(), 2);
  EXPECT_EQ(database->getDIMTFILL(), 0);
  // The twelve-byte chunk is long enough to be applied and gives colour index 5.
  EXPECT_EQ(database->getDIMTFILLCLR().colorIndex(), 5);
  // A single warning, for the value that the setter refused. The item with the wrong group code is
  // passed over without one.
  ASSERT_EQ(host.m_warnings.size(), 1u);
  EXPECT_NE(warnings()[0].find("DIMTFILL"), std::string::npos);
  // The entry goes even though one variable was refused and another skipped, so a second load
  // would find nothing to apply.
  EXPECT_FALSE(namedObjects()->hasEntryNamed(k2007HeaderVarsDictKey));
}

TEST_F(HeaderVars2007, ShortColourChunkIsSkipped) {
  const OdCmColor before = database->getDIMTFILLCLR();
  {
    const OdDbDictionaryPtr variables = OdDbDictionary::createObject();
    namedObjects(OdDb::kForWrite)->setEntry(k2007HeaderVarsDictKey, variables);
    OdBinaryData chunk;
    // Nine bytes, against twelve in the chunk that is accepted above.
    for (OdUInt8 byte : {1, 2, 3, 4, 5, 6, 7, 8, 0x05})
      chunk.append(byte);
    OdResBufPtr color = OdResBuf::newRb(1004);
    color->setBinaryChunk(chunk);
    addVariable(variables, u"DIMTFILLCLR", color);
  }
  oddbLoad2007HeaderVariables(database);
  // The colour is left as it was, not reset or partly filled, and no warning is given.
  EXPECT_EQ(database->getDIMTFILLCLR(), before);
  EXPECT_TRUE(host.m_warnings.empty());
  EXPECT_FALSE(namedObjects()->hasEntryNamed(k2007HeaderVarsDictKey));
}

using InvalidSysVarReport = ConversionFixture;

TEST_F(InvalidSysVarReport, RecoverModeAuditsAndOtherwiseWarnsAndErases) {
  const OdDbObjectId kept = database->addObject(OdDbXrecord::createObject());
  OdTestAuditInfo auditInfo;
  OdTestFilerControllerPtr controller = OdTestFilerController::create();
  // With a recovering controller attached to the database, the report goes to its audit info and
  // not to the host's warnings.
  controller->setRecovering(true);
  controller->setAuditInfo(&auditInfo);
  OdDbDatabaseImpl::getImpl(database)->m_pFilerController = controller;
  // Without fix mode the error is only recorded: one found, none fixed, and the object stays.
  oddbReportInvalidSysVar(database, u"LAYEREVAL", kept);
  ASSERT_EQ(auditInfo.m_errors.size(), 1u);
  EXPECT_EQ(auditInfo.m_errors[0].name, u"Database header");
  EXPECT_EQ(auditInfo.m_errors[0].value, u"System Variable \"LAYEREVAL\"");
  EXPECT_EQ(auditInfo.m_errors[0].validation, u"Invalid");
  EXPECT_EQ(auditInfo.m_errors[0].defaultValue, u"Ignored");
  EXPECT_EQ(auditInfo.errorsFound(), 1);
  EXPECT_EQ(auditInfo.errorsFixed(), 0);
  EXPECT_FALSE(kept.isErased());

  auditInfo.setFixMode(true);
  // The same report in fix mode also erases the object and counts one error as fixed.
  oddbReportInvalidSysVar(database, u"LAYEREVAL", kept);
  EXPECT_EQ(auditInfo.errorsFixed(), 1);
  EXPECT_TRUE(kept.isErased());
  // Detaches the controller from the database, so the next report takes the path used outside
  // recovery.
  OdDbDatabaseImpl::getImpl(database)->m_pFilerController.release();

  // A new object is needed because fix mode has erased the first one.
  const OdDbObjectId erased = database->addObject(OdDbXrecord::createObject());
  oddbReportInvalidSysVar(database, u"LAYEREVAL", erased);
  EXPECT_TRUE(erased.isErased());
  // One warning in total, so the two audited reports above sent none to the host. On this path the
  // object is erased without fix mode being involved.
  ASSERT_EQ(host.m_warnings.size(), 1u);
  EXPECT_NE(warnings()[0].find("LAYEREVAL"), std::string::npos);
}

TEST(ConversionHelpers, DecimalTexts) {
  struct Row {
    const OdChar* text;
    OdInt32 value;
  };
  // Reading stops at the first character that is not a digit, after optional blanks and a sign,
  // and text without digits gives 0. Values out of range are held at the ends of OdInt32 and do
  // not wrap. The lowest value is written as a subtraction because 2147483648 does not fit in an
  // int.
  const Row rows[] = {{u"12ab", 12},
                      {u"abc", 0},
                      {u"  -7", -7},
                      {u"+3", 3},
                      {u"", 0},
                      {u"99999999999", 2147483647},
                      {u"-99999999999", -2147483647 - 1}};
  for (const Row& row : rows) {
    // Names the text of the current row in a failure message, since all rows share one check.
    SCOPED_TRACE(OdString(row.text).ansiChars());
    EXPECT_EQ(oddbParseDecimal(row.text), row.value);
  }
  EXPECT_EQ(oddbFormatDecimal(-42), u"-42");
}

} // namespace
