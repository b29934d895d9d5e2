/*
 * Checks the names that layer records end up with when they are cloned, bound from an xref or
 * saved to an older release. Clones start as loose records and reach the layer table through
 * appendToOwner, where the context and mode of the id mapping decide whether the clone joins under
 * some name, replaces the record there or gives way to it. The old-release tests call
 * decomposeForSave on the table, which renames its records in place, and composeForLoad, which
 * brings the original names back from data kept on each renamed record. The cases within a test
 * share one database, so their order matters.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/services/OdDbIdMappingImpl.h"
#include "runtime/text/OdCharFitsCodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dbobject_test;
using Impl = OdDbSymbolTableRecordImpl;

// Gives each test its own engine, database and undo record, with helpers that add layers to the
// table or leave them outside it.
struct CloneFixture {
  CloneFixture() : database(scope.newDatabase()), drawing(database) { database->startUndoRecord(); }

  OdDbObjectId layer(const OdString& name) {
    return drawing.record<OdDbLayerTableRecord>(database->getLayerTableId(), name.wideChars());
  }
  OdDbSymbolTablePtr layers(OdDb::OpenMode mode = OdDb::kForRead) const {
    return OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrThrow(mode));
  }
  static std::string nameOf(const OdDbObjectId& id) {
    return narrow(
        OdDbSymbolTableRecord::cast(id.openObjectOrThrow(OdDb::kForRead, true))->getName());
  }
  // A resident layer record not yet in the table, as a clone is before its owner takes it.
  OdDbLayerTableRecordPtr loose(const OdChar* name) {
    // addObject gives the record an id in the database without entering it in the layer table. The
    // tests need that id for the id pair before appendToOwner runs.
    OdDbLayerTableRecordPtr record = OdDbLayerTableRecord::createObject();
    record->setName(OdString(name));
    database->addObject(record);
    return record;
  }

  // The order of these members matters: database is created from scope and drawing from database,
  // and destruction runs the other way round.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  Drawing drawing;
};

TEST(RecordCloneNames, UniqueNamesCountInBase36) {
  CloneFixture f;
  const OdDbObjectId probe = f.layer(u"PROBE");
  const OdDbSymbolTableRecordPtr record =
      OdDbSymbolTableRecord::cast(probe.openObjectOrThrow(OdDb::kForRead));
  const auto unique = [&](const OdChar* name) {
    return narrow(oddbMakeUniqueRecordName(record, OdString(name), 0));
  };
  EXPECT_EQ(unique(u"FREE"), "FREE");
  f.layer(u"NAME");
  // The taken name is found without regard to case, but the counter is added to the name as the
  // caller spelled it.
  EXPECT_EQ(unique(u"name"), "name0");
  const OdChar* digits = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Takes NAME0 to NAMEZ, which uses up the 36 one-digit counters. The next counter is then 00
  // with two digits, not 10.
  for (int i = 0; i < 36; ++i)
    f.layer(OdString(u"NAME") + OdString(digits[i], 1));
  EXPECT_EQ(unique(u"NAME"), "NAME00");

  // 24 characters take the counter at their end, 26 have their last one replaced.
  f.layer(u"ABCDEFGHIJKLMNOPQRSTUVWX");
  EXPECT_EQ(unique(u"ABCDEFGHIJKLMNOPQRSTUVWX"), "ABCDEFGHIJKLMNOPQRSTUVWX0");
  f.layer(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(unique(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "ABCDEFGHIJKLMNOPQRSTUVWXY0");
}

TEST(RecordCloneNames, NamesOfBoundRecords) {
  CloneFixture f;
  const OdDbLayerTableRecordPtr record = f.loose(u"$0$Walls");
  Impl* impl = Impl::getImpl(record);
  struct Row {
    OdInt32 context;
    OdInt32 mode;
    const char16_t* before;
    const char16_t* after;
  };
  // With XR and number 2, context 4 joins the names with a bar and context 3 puts the number
  // between dollar signs. Mode 4 gets an empty xref name and gives $2$Walls. Mode 5 removes a
  // complete prefix of dollar, digits, dollar, so $12$Walls becomes Walls, while $Walls has no
  // such prefix and stays.
  const Row rows[] = {
      {4, 3, u"$0$Walls", u"XR|Walls"}, {3, 3, u"Walls", u"XR$2$Walls"},
      {1, 4, u"Walls", u"$2$Walls"},    {1, 5, u"$12$Walls", u"Walls"},
      {1, 5, u"Walls", u"Walls"},       {1, 5, u"$Walls", u"$Walls"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(narrow(OdString(row.before)));
    impl->setNameRaw(OdString(row.before));
    // The result is true even for the rows whose name does not change.
    EXPECT_TRUE(impl->renameForBind(row.context, row.mode, OdString(u"Walls"), 2,
                                    row.mode == 4 ? OdString() : OdString(u"XR")));
    EXPECT_EQ(narrow(impl->name()), narrow(OdString(row.after)));
  }
}

TEST(RecordCloneNames, ClonesMeetingTakenNamesByMode) {
  CloneFixture f;
  const OdDbObjectId existing = f.layer(u"Walls");
  const OdDbObjectId source = f.layer(u"Source");
  struct Row {
    const char* name;
    OdInt32 mode;
    bool joined;
    const char16_t* finalName;
  };
  // The rows run against one table. After the replace row Walls is still found under the id in
  // existing, so the rows after it meet the same taken name. The numbered row gets $0$Walls
  // because no number is in use yet.
  const Row rows[] = {{"ignore", 1, false, u"Walls"},
                      {"replace", 2, false, u"Walls"},
                      {"numbered", 4, true, u"$0$Walls"},
                      {"unnumbered", 5, false, u"Walls"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdDbIdMappingImplPtr mapping =
        OdDbIdMappingImpl::createObject(f.database, f.database, 1, row.mode);
    // In mode 5 the clone arrives with a prefix. Its name clashes only once that prefix is taken
    // off and Walls is left.
    OdDbLayerTableRecordPtr clone = f.loose(row.mode == 5 ? u"$3$Walls" : u"Walls");
    OdDbIdPair pair(source, clone->objectId(), true);
    // Saved before the append, because in mode 2 the clone gives up its own id for that of the
    // existing record.
    const OdDbObjectId cloneId = clone->objectId();
    OdDbSymbolTablePtr table = f.layers(OdDb::kForWrite);
    clone->appendToOwner(pair, table, *mapping);
    if (row.joined) {
      EXPECT_EQ(table->getAt(OdString(row.finalName)), cloneId);
      EXPECT_EQ(pair.value(), cloneId);
    } else {
      EXPECT_EQ(table->getAt(OdString(u"walls")), row.mode == 2 ? pair.value() : existing);
      EXPECT_EQ(pair.value(), existing);
      // The mapping must agree with the pair, so that a later lookup of the source also leads to
      // the existing record.
      OdDbIdPair mapped(source);
      EXPECT_TRUE(mapping->lookup(mapped));
      EXPECT_EQ(mapped.value(), existing);
    }
    if (row.mode == 2) {
      // The clone took the existing record's id and place.
      EXPECT_EQ(clone->objectId(), existing);
      EXPECT_EQ(table->getAt(OdString(u"walls")), existing);
    }
    if (row.mode == 1) {
      // The existing record was kept and the clone dropped, so the pair must not claim a clone.
      EXPECT_FALSE(pair.isCloned());
    }
  }
}

TEST(RecordCloneNames, RecordsFromXrefs) {
  CloneFixture f;
  const OdDbObjectId xref =
      f.drawing.record<OdDbBlockTableRecord>(f.database->getBlockTableId(), u"XR");
  const OdDbObjectId source = f.layer(u"Source");
  // Takes number 0 for this xref name, so the bind below has to move on to 1.
  f.layer(u"XR$0$Walls");
  struct Row {
    OdInt32 context;
    const char16_t* expected;
    bool dependent;
  };
  // Context 3 binds under the first free number, context 4 keeps the layer dependent on the xref
  // with a bar in its name, and context 9 adds no prefix since Walls is free.
  const Row rows[] = {{3, u"XR$1$Walls", false}, {4, u"XR|Walls", true}, {9, u"Walls", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(narrow(OdString(row.expected)));
    const OdDbIdMappingImplPtr mapping =
        OdDbIdMappingImpl::createObject(f.database, f.database, row.context, OdDb::kDrcXrefPrefix);
    // The prefix XR comes from the name of this block record, so it must be set before the append.
    mapping->setXrefBlockId(xref);
    OdDbLayerTableRecordPtr clone = f.loose(u"Walls");
    OdDbIdPair pair(source, clone->objectId(), true);
    OdDbSymbolTablePtr table = f.layers(OdDb::kForWrite);
    clone->appendToOwner(pair, table, *mapping);
    EXPECT_EQ(table->getAt(OdString(row.expected)), clone->objectId());
    EXPECT_EQ(clone->isDependent(), row.dependent);
    EXPECT_EQ(clone->isResolved(), row.dependent);
    if (row.context == 9) {
      // Free the name for the next rows.
      clone->erase();
    }
  }
}

TEST(RecordCloneNames, OldReleaseNamesAndTheirRoundTrip) {
  CloneFixture f;
  const OdDbObjectId mixed = f.layer(u"Abc");
  // The first 26 of these 40 characters survive the save, upper-cased and with spaces turned into
  // underscores, which cuts the word layer to LAYE.
  const OdString forty(u"Forty characters long layer name for R14");
  const OdDbObjectId longName = f.layer(forty);
  const OdDbObjectId kept = f.layer(u"KEEP");
  // With this on, the save keeps the original names on the records; the next test turns it off.
  f.database->appServices()->setSAVEROUNDTRIP(true);
  {
    OdDbSymbolTablePtr table = f.layers(OdDb::kForWrite);
    OdDbObjectImpl::getImpl(table)->decomposeForSave(table, OdDb::kDwg, OdDb::kAC1014);
  }
  EXPECT_EQ(f.nameOf(mixed), "ABC");
  EXPECT_EQ(f.nameOf(longName), "FORTY_CHARACTERS_LONG_LAYE");
  EXPECT_EQ(f.nameOf(kept), "KEEP");
  {
    const OdDbObjectPtr record = mixed.openObjectOrThrow(OdDb::kForRead);
    const OdDbXrecordPtr xrecord =
        OdDbXrecord::cast(OdDbDictionary::cast(record->extensionDictionary().openObjectOrThrow())
                              ->openEntryByName(OdString(u"ACAD_XREC_ROUNDTRIP")));
    ASSERT_FALSE(xrecord.isNull());
    // The chain holds a marker, the name given for the old release and the original name. Keeping
    // the old-release name lets the load notice that a record was renamed since.
    const OdResBufPtr chain = xrecord->getResBufChain();
    EXPECT_EQ(narrow(chain->getString()), "EXTNAMES");
    EXPECT_EQ(narrow(chain->next()->getString()), "ABC");
    EXPECT_EQ(narrow(chain->next()->next()->getString()), "Abc");
    EXPECT_TRUE(OdDbObjectImpl::getImpl(f.database->getLayerTableId().openObjectOrThrow())
                    ->extensionDictionary()
                    .isNull());
    // A name that fits keeps no name pair (the layer's own round-trip data may be there).
    const OdDbObjectPtr keptRecord = kept.openObjectOrThrow();
    if (!keptRecord->extensionDictionary().isNull()) {
      const OdDbXrecordPtr keptData = OdDbXrecord::cast(
          OdDbDictionary::cast(keptRecord->extensionDictionary().openObjectOrThrow())
              ->openEntryByName(OdString(u"ACAD_XREC_ROUNDTRIP")));
      // A record without the round-trip entry gives an empty chain, and the loop then checks
      // nothing.
      for (OdResBufPtr item = keptData.isNull() ? OdResBufPtr() : keptData->getResBufChain();
           !item.isNull(); item = item->next())
        EXPECT_NE(item->groupCode() == 102 ? narrow(item->getString()) : "", "EXTNAMES");
    }
  }
  // Renamed in between: the entry goes, the current name stays.
  {
    OdDbSymbolTableRecordPtr record =
        OdDbSymbolTableRecord::cast(longName.openObjectOrThrow(OdDb::kForWrite));
    // Renamed no longer matches the stored FORTY_CHARACTERS_LONG_LAYE, so the load must not bring
    // the long name back.
    record->setName(OdString(u"Renamed"));
  }
  {
    OdDbSymbolTablePtr table = f.layers(OdDb::kForWrite);
    OdDbObjectImpl::getImpl(table)->composeForLoad(table, OdDb::kDwg, OdDb::kAC1014, nullptr);
  }
  EXPECT_EQ(f.nameOf(mixed), "Abc");
  EXPECT_EQ(f.nameOf(longName), "Renamed");
  // The restored name has to be found through the table as well, not just read from the record.
  EXPECT_EQ(f.layers()->getAt(OdString(u"abc")), mixed);
  // Loading uses up the stored names: the entry goes, and so does the dictionary made for it,
  // whether or not the name was restored.
  EXPECT_TRUE(mixed.openObjectOrThrow()->extensionDictionary().isNull());
  EXPECT_TRUE(longName.openObjectOrThrow()->extensionDictionary().isNull());
}

TEST(RecordCloneNames, SanitisingAndUniqueOldNames) {
  CloneFixture f;
  f.database->appServices()->setSAVEROUNDTRIP(false);
  // Space and dot both become underscores, so this layer turns into A_B_C and meets its twin. It
  // was added first, yet it is the one that takes the counter, because the twin already bears the
  // name.
  const OdDbObjectId spaced = f.layer(u"a b.c");
  const OdDbObjectId twin = f.layer(u"A_B_C");
  const OdDbObjectId chinese = f.layer(u"墙");
  {
    OdDbSymbolTablePtr table = f.layers(OdDb::kForWrite);
    OdDbObjectImpl::getImpl(table)->decomposeForSave(table, OdDb::kDwg, OdDb::kAC1014);
  }
  EXPECT_EQ(f.nameOf(twin), "A_B_C");
  EXPECT_EQ(f.nameOf(spaced), "A_B_C0");
  // Without SAVEROUNDTRIP nothing is kept for the round trip.
  EXPECT_TRUE(spaced.openObjectOrThrow()->extensionDictionary().isNull());
  // A letter outside the drawing's code page stays: the release's files carry it as an escape.
  EXPECT_EQ(f.nameOf(chinese), narrow(OdString(u"墙")));
  // The renames that lose characters are named, old and new name, the case-only one is not.
  const std::vector<OdDbNotSavedReport::Change>& changes = oddbNotSavedReport(f.database).changes();
  // The twin and the Chinese name came through unchanged, which leaves one rename to report.
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].handle, OdUInt64(spaced.getHandle()));
  EXPECT_EQ(narrow(changes[0].detail), "a b.c -> A_B_C0");
  EXPECT_EQ(narrow(changes[0].what), narrow(OdString(OdDbNotSavedReport::kRenamed)));
}

} // namespace
