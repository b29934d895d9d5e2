/*
 * Checks what a dictionary writes and reads back through DWG and DXF test filers, how it is
 * adapted for older releases, and what its audit reports and repairs. The filing tests write the
 * object base's fields separately and cut that many values off the full output, so the
 * expectations cover the dictionary's own part. The round-trip tests call decomposeForSave and
 * composeForLoad on one resident dictionary, with no file in between. Smart pointers are kept in
 * short scopes so that the dictionary can be opened again in another mode.
 */
#include "database/core/dictionary/OdDbDictionary.h"

#include "database/core/dictionary/OdDbDictionaryImpl.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/dictionary/tests/DbDictionaryTestSupport.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/objects/tests/ObjectDataTestSupport.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestCloneFilers.h"
#include "database/core/testsupport/OdTestFilers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dbdictionary_test;
using Kind = OdTestFilerValueKind;

// A dictionary with merge style 3, the hard-owner flag, anonymous counter 1 and, in order of
// addition: "Live", a hole, an entry whose object is erased behind the dictionary's back, "*A1".
struct FilingFixture : DictionaryFixture {
  FilingFixture() {
    const OdDbDictionaryPtr dictionary = openDictionary(OdDb::kForWrite);
    live = dictionary->setEntry(u"Live", TestObject::create());
    dictionary->setEntry(u"Hole", TestObject::create());
    // Removal leaves the item in place, so "Erased" and "*A1" stay at positions 2 and 3.
    dictionary->removeEntryByName(u"Hole");
    erased = dictionary->setEntry(u"Erased", TestObject::create());
    // The star asks for an anonymous name: the counter goes from 0 to 1 and the entry is stored as
    // "*A1".
    anonymous = dictionary->setEntry(u"*X", TestObject::create());
    dictionary->setHardOwnership(true);
    dictionary->setDuplicateRecordCloning(3);
    // Setting the flag on the stub keeps the entry's name and id in the item list, which is what
    // separates this case from the hole.
    erased.stub()->setFlags(OdDbStub::kErased);
  }

  // The values the dictionary writes after those of the object base.
  std::vector<OdTestFilerValue> dictionaryValues(OdDb::FilerType type, OdDb::DwgVersion version,
                                                 OdDb::MaintReleaseVer maintenance = 8) {
    const OdDbDictionaryPtr dictionary = openDictionary();
    // Both filers need the same type, version and maintenance number. Otherwise the base part
    // could differ in length and the cut below would fall in the wrong place.
    OdTestDwgFilerPtr base = OdTestDwgFiler::create(type, version, database);
    base->setDwgVersion(version, maintenance);
    dictionary->OdDbObject::writeDwgFields(base);
    OdTestDwgFilerPtr full = OdTestDwgFiler::create(type, version, database);
    full->setDwgVersion(version, maintenance);
    dictionary->writeDwgFields(full);
    // The first base->values().size() values belong to the object base; what follows is the
    // dictionary's.
    return {full->values().begin() + static_cast<std::ptrdiff_t>(base->values().size()),
            full->values().end()};
  }

  OdDbObjectId live;
  OdDbObjectId erased;
  OdDbObjectId anonymous;
};

std::vector<Kind> kindsOf(const std::vector<OdTestFilerValue>& values) {
  std::vector<Kind> kinds;
  for (const OdTestFilerValue& value : values)
    kinds.push_back(value.kind);
  return kinds;
}

// Compares the sequence of value kinds first and the values after that, because the position of a
// value depends on which header fields the release has.
TEST(DbDictionaryFiling, DwgFieldsByFilerTypeAndRelease) {
  FilingFixture f;
  struct Row {
    const char* name;
    OdDb::FilerType type;
    OdDb::DwgVersion version;
    std::vector<Kind> header; // count, merge style, flag, anonymous counter
    Kind idKind;
  };
  // The header grows with the release: R12 has the count alone, R14 adds the hard-owner flag, 2000
  // adds the merge style before it. Copy and undo also carry the anonymous counter. File rows
  // expect soft ownership ids although the dictionary is a hard owner; the other two expect hard
  // ones.
  const Row rows[] = {
      {"file R14",
       OdDb::kFileFiler,
       OdDb::kAC1014,
       {Kind::Int32, Kind::UInt8},
       Kind::SoftOwnershipId},
      {"file R12", OdDb::kFileFiler, OdDb::kAC1012, {Kind::Int32}, Kind::SoftOwnershipId},
      {"file 2000",
       OdDb::kFileFiler,
       OdDb::kAC1015,
       {Kind::Int32, Kind::Int16, Kind::UInt8},
       Kind::SoftOwnershipId},
      {"copy",
       OdDb::kCopyFiler,
       OdDb::kAC1027,
       {Kind::Int32, Kind::Int16, Kind::UInt8, Kind::Int32},
       Kind::HardOwnershipId},
      {"undo",
       OdDb::kUndoFiler,
       OdDb::kAC1027,
       {Kind::Int32, Kind::Int16, Kind::UInt8, Kind::Int32},
       Kind::HardOwnershipId},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<OdTestFilerValue> values = f.dictionaryValues(row.type, row.version);
    // A file holds the live entries only, as its reader keeps them; other filers keep every
    // item's place.
    const bool file = row.type == OdDb::kFileFiler;
    // Each entry adds a name and an id. For "file 2000" that makes 3 + 2 * 2 = 7 values, for
    // "undo" 4 + 4 * 2 = 12.
    std::vector<Kind> expected = row.header;
    for (int i = 0; i < (file ? 2 : 4); ++i) {
      expected.push_back(Kind::String);
      expected.push_back(row.idKind);
    }
    // Must be an ASSERT: the indexing below is valid only if the sequence has the expected length.
    ASSERT_EQ(kindsOf(values), expected);
    EXPECT_EQ(values[0].integer, file ? 2 : 4); // holes count but in files
    if (row.header.size() > 2) {
      EXPECT_EQ(values[1].integer, 3); // merge style
    }
    // The flag is the last header value for files: index 1 for R14, where no merge style precedes
    // it, and index 2 for 2000. R12 has none and is skipped.
    if (row.header.size() > 1) {
      EXPECT_EQ(values[row.header.size() > 2 ? 2 : 1].integer, 1); // hard owner
    }
    if (row.header.size() == 4) {
      EXPECT_EQ(values[3].integer, 1); // anonymous counter
    }

    // From here item n has its name at entries + 2n and its id one further on.
    const std::size_t entries = row.header.size();
    EXPECT_EQ(narrow(values[entries].text), "Live");
    EXPECT_EQ(values[entries + 1].id, f.live);
    // With the hole and the erased entry left out, "*A1" moves up to second place, from offset 6
    // to offset 2.
    if (file) {
      EXPECT_EQ(narrow(values[entries + 2].text), "*A1");
      continue;
    }
    EXPECT_TRUE(values[entries + 2].text.isEmpty()); // the hole
    EXPECT_TRUE(values[entries + 3].id.isNull());
    // The erased entry: kept by undo only.
    if (row.type == OdDb::kUndoFiler) {
      EXPECT_EQ(narrow(values[entries + 4].text), "Erased");
      EXPECT_EQ(values[entries + 5].id, f.erased);
    } else {
      // A copy writes the erased entry just like a hole, so the position is kept but the name and
      // id are lost.
      EXPECT_TRUE(values[entries + 4].text.isEmpty());
      EXPECT_TRUE(values[entries + 5].id.isNull());
    }
    EXPECT_EQ(narrow(values[entries + 6].text), "*A1");
  }
}

// Writes the dictionary through a filer and reads it back into a new resident dictionary.
OdDbDictionaryPtr readBack(FilingFixture& f, OdDb::FilerType type, bool withController) {
  OdTestDwgFilerPtr filer = OdTestDwgFiler::create(type, OdDb::kAC1027, f.database);
  const OdTestFilerControllerPtr controller = OdTestFilerController::create();
  if (withController)
    filer->setController(controller);
  f.openDictionary()->writeDwgFields(filer);
  // Writing leaves the position at the end; without the rewind there would be nothing to read.
  filer->rewind();
  const OdDbObjectId copyId = f.database->addObject(OdDbDictionary::createObject());
  OdDbDictionaryPtr copy = OdDbDictionary::cast(copyId.openObjectOrThrow(OdDb::kForWrite));
  // EXPECT is used because a gtest ASSERT returns without a value and does not compile in a
  // function that returns one.
  EXPECT_EQ(copy->readDwgFields(filer), eOk);
  return copy;
}

TEST(DbDictionaryFiling, DwgReadBackDropsDeadEntriesFromFiles) {
  FilingFixture f;
  struct Row {
    const char* name;
    OdDb::FilerType type;
    bool controller;
    OdUInt32 items;
    OdUInt32 live;
    OdInt32 counter;
  };
  // The columns are items including holes, indexed entries and the counter. Undo has 3 live
  // entries of 4 items because "Erased" comes back with its name; a copy has 2 of 4 because it
  // comes back as a hole.
  const Row rows[] = {
      // A file renumbers anonymous names and drops holes and erased entries.
      {"file", OdDb::kFileFiler, true, 2, 2, 1},
      {"copy", OdDb::kCopyFiler, true, 4, 2, 1},
      {"undo", OdDb::kUndoFiler, true, 4, 3, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdDbDictionaryPtr copy;
    // A thrown error becomes a failed comparison here, and the ASSERT keeps the checks below from
    // using a null copy.
    ASSERT_EQ(codeOf([&] { copy = readBack(f, row.type, row.controller); }), eOk);
    const OdDbDictionaryImpl* impl = OdDbDictionaryImpl::getImpl(copy);
    EXPECT_EQ(impl->m_items.length(), row.items);
    EXPECT_EQ(copy->numEntries(), row.live);
    EXPECT_EQ(impl->m_anonymousCounter, row.counter);
    EXPECT_EQ(copy->getDuplicateRecordCloning(), 3);
    EXPECT_TRUE(copy->isTreatElementsAsHard());
    // The entry was added as "Live"; finding it in lower case shows that the index read back is
    // still searched without regard to case.
    EXPECT_EQ(copy->getEntryId(u"live"), f.live);
    EXPECT_EQ(copy->getEntryId(u"*A1"), f.anonymous);
  }
}

// The flag's presence depends on the maintenance number within one release, so the input is
// composed by hand for the numbers on both sides of the boundary.
TEST(DbDictionaryFiling, DwgRelease20ReadsTheHardFlagFromMaintenance5On) {
  FilingFixture f;
  for (const OdDb::MaintReleaseVer maintenance : {4, 5}) {
    SCOPED_TRACE(maintenance);
    const OdDbObjectId copyId = f.database->addObject(OdDbDictionary::createObject());
    OdDbDictionaryPtr copy = OdDbDictionary::cast(copyId.openObjectOrThrow(OdDb::kForWrite));
    OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1013, f.database);
    filer->setDwgVersion(OdDb::kAC1013, maintenance);
    // The base's fields have to come first, since readDwgFields reads them before the entry count.
    copy->OdDbObject::writeDwgFields(filer);
    filer->writeInt32(1);
    if (maintenance > 4)
      filer->writeUInt8(1);
    filer->writeString(u"Entry");
    filer->writeSoftOwnershipId(f.live);
    filer->rewind();
    EXPECT_EQ(copy->readDwgFields(filer), eOk);
    // Everything written must have been consumed. A reader that expected the flag for number 4, or
    // missed it for number 5, would be out of step with the values.
    EXPECT_EQ(filer->readPosition(), filer->values().size());
    EXPECT_EQ(copy->isTreatElementsAsHard(), maintenance > 4);
    EXPECT_EQ(copy->getEntryId(u"entry"), f.live);
  }
}

// The class is newer than R13 and R14: there it files in its own release, merge style included,
// and reads back what it wrote.
TEST(DbDictionaryFiling, DictionaryWithDefaultFilesInItsOwnReleaseInOlderFiles) {
  DictionaryFixture f;
  // Registration is shared by the whole process, so the test registers the class only if needed
  // and undoes only its own registration at the end.
  const bool registered = OdDbDictionaryWithDefault::classDescriptor() != nullptr;
  if (!registered)
    OdDbDictionaryWithDefault::registerClass();
  {
    // The enclosing block makes the smart pointers to objects of this class go away before the
    // class is unregistered.
    const OdDbObjectId id = f.database->addObject(OdDbDictionaryWithDefault::createObject());
    OdDbObjectId normal;
    {
      const OdDbDictionaryWithDefaultPtr dictionary =
          OdDbDictionaryWithDefault::cast(id.openObjectOrThrow(OdDb::kForWrite));
      normal = dictionary->setEntry(u"Normal", TestObject::create());
      dictionary->setDefaultId(normal);
      dictionary->setDuplicateRecordCloning(2);
    }
    // One expectation serves the three releases: the merge style and the flag are there even for
    // R13 and R14, where a plain dictionary would file fewer header values. The last value is the
    // default's hard pointer.
    const std::vector<Kind> expected = {Kind::Int32,  Kind::Int16,           Kind::UInt8,
                                        Kind::String, Kind::SoftOwnershipId, Kind::HardPointerId};
    for (const OdDb::DwgVersion version : {OdDb::kAC1013, OdDb::kAC1014, OdDb::kAC1015}) {
      SCOPED_TRACE(version);
      const OdDbDictionaryWithDefaultPtr dictionary =
          OdDbDictionaryWithDefault::cast(id.openObjectOrThrow(OdDb::kForRead));
      OdTestDwgFilerPtr base = OdTestDwgFiler::create(OdDb::kFileFiler, version, f.database);
      dictionary->OdDbObject::writeDwgFields(base);
      OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, version, f.database);
      dictionary->writeDwgFields(filer);
      const std::vector<OdTestFilerValue> values(
          filer->values().begin() + static_cast<std::ptrdiff_t>(base->values().size()),
          filer->values().end());
      ASSERT_EQ(kindsOf(values), expected);
      EXPECT_EQ(values[1].integer, 2);
      // The default points at the object of entry "Normal", so the same id appears as a soft
      // ownership id at index 4 and a hard pointer at index 5.
      EXPECT_EQ(values[5].id, normal);

      filer->rewind();
      const OdDbObjectId copyId = f.database->addObject(OdDbDictionaryWithDefault::createObject());
      const OdDbDictionaryWithDefaultPtr copy =
          OdDbDictionaryWithDefault::cast(copyId.openObjectOrThrow(OdDb::kForWrite));
      EXPECT_EQ(copy->readDwgFields(filer), eOk);
      // Confirms that the reader takes the same header layout as the writer, with nothing left
      // over.
      EXPECT_EQ(filer->readPosition(), filer->values().size());
      EXPECT_EQ(copy->getDuplicateRecordCloning(), 2);
      EXPECT_EQ(copy->getEntryId(u"normal"), normal);
      EXPECT_EQ(copy->defaultId(), normal);
    }
  }
  if (!registered)
    OdDbDictionaryWithDefault::unregisterClass();
}

// Entries are left out by writing a count of 0, while the merge style, the flag and the counter
// still follow. A reader therefore finds the same header in each context.
TEST(DbDictionaryFiling, SoftOwnerWritesEntriesToWriteBlockClonesOnlyInContexts6And10) {
  DictionaryFixture f;
  {
    const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForWrite);
    dictionary->setEntry(u"One", TestObject::create());
    dictionary->setEntry(u"Two", TestObject::create());
  }
  // 1 and 3 stand for the contexts without entries, 6 and 10 are the two that write them.
  for (const OdInt32 context : {1, 3, 6, 10}) {
    SCOPED_TRACE(context);
    OdStaticRxObject<OdTestContextMapping> mapping(context);
    const OdDbDictionaryPtr dictionary = f.openDictionary();
    OdStaticRxObject<OdTestWblockFiler> base(mapping, f.database);
    dictionary->OdDbObject::writeDwgFields(&base);
    OdStaticRxObject<OdTestWblockFiler> full(mapping, f.database);
    dictionary->writeDwgFields(&full);
    // Skips the base's part by its length, so reading starts at the entry count.
    full.seek(static_cast<OdInt64>(base.tell()), OdDb::kSeekFromStart);
    const bool entries = context == 6 || context == 10;
    EXPECT_EQ(full.readInt32(), entries ? 2 : 0);
    EXPECT_EQ(full.readInt16(), 1); // merge style
    EXPECT_EQ(full.readUInt8(), 0); // soft owner
    EXPECT_EQ(full.readInt32(), 0); // anonymous counter
    if (entries) {
      EXPECT_EQ(narrow(full.readString()), "One");
      // The id is filed as hard ownership although the dictionary is a soft owner, as the flag
      // checked above shows.
      EXPECT_EQ(full.readHardOwnershipId(), dictionary->getEntryId(u"One"));
    }
  }
}

// DXF

struct Group {
  int code;
  std::string text;
  OdDbObjectId id;
  OdInt64 integer;
};

// Returns the groups that follow the object base's, flattened to the fields the tests compare. A
// group fills the fields that suit its kind, so a test should look at the one belonging to its
// code.
std::vector<Group> dxfGroupsAfterBase(const OdDbDictionaryPtr& dictionary, OdDbDatabase* database,
                                      bool includeDefaults) {
  OdTestDxfFilerPtr base = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, database);
  dictionary->OdDbObject::writeDxfFields(base);
  OdTestDxfFilerPtr full = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, database);
  full->setIncludesDefaultValues(includeDefaults);
  dictionary->writeDxfFields(full);
  std::vector<Group> groups;
  for (std::size_t i = base->items().size(); i < full->items().size(); ++i) {
    const OdTestFilerValue& item = full->items()[i];
    groups.push_back({item.groupCode, narrow(item.text), item.id, item.integer});
  }
  return groups;
}

TEST(DbDictionaryFiling, DxfGroupsInNameOrder) {
  DictionaryFixture f;
  OdDbObjectId zeta;
  OdDbObjectId filter;
  {
    const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForWrite);
    // Added in reverse name order, so output in order of addition would fail the test.
    zeta = dictionary->setEntry(u"zeta", TestObject::create());
    filter = dictionary->setEntry(u"ACAD_FILTER", TestObject::create());
    dictionary->setDuplicateRecordCloning(0);
  }
  {
    const std::vector<Group> groups = dxfGroupsAfterBase(f.openDictionary(), f.database, false);
    // The marker and two pairs of name and id make 5. There is no 280 for a soft owner, and no 281
    // because merge style 0 is left out unless defaults are asked for.
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0].code, 100);
    EXPECT_EQ(groups[0].text, "AcDbDictionary");
    EXPECT_EQ(groups[1].code, 3);
    EXPECT_EQ(groups[1].text, "ACAD_FILTER");
    EXPECT_EQ(groups[2].code, 360); // always hard
    EXPECT_EQ(groups[2].id, filter);
    EXPECT_EQ(groups[3].text, "zeta");
    // In a soft owner an ordinary entry uses 350, in contrast to ACAD_FILTER above.
    EXPECT_EQ(groups[4].code, 350);
    EXPECT_EQ(groups[4].id, zeta);
  }
  {
    const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForWrite);
    dictionary->setHardOwnership(true);
  }
  const std::vector<Group> groups = dxfGroupsAfterBase(f.openDictionary(), f.database, true);
  // Flag and merge style now stand between the marker and the two pairs: 1 + 2 + 4 = 7.
  ASSERT_EQ(groups.size(), 7u);
  EXPECT_EQ(groups[1].code, 280);
  EXPECT_EQ(groups[1].integer, 1);
  EXPECT_EQ(groups[2].code, 281); // merge style 0 only with defaults
  EXPECT_EQ(groups[2].integer, 0);
  // The id of "zeta", which was 350 before the dictionary became a hard owner.
  EXPECT_EQ(groups[6].code, 360);
}

// The groups the dictionary wrote are extended by one hand-made pair with an anonymous name, so
// that reading has two such names to number.
TEST(DbDictionaryFiling, DxfReadBack) {
  FilingFixture f;
  OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  f.openDictionary()->writeDxfFields(filer);
  filer->writeString(3, u"*Anon"); // renumbered from 1 on reading
  filer->writeObjectId(350, f.erased);
  filer->rewind();

  const OdDbObjectId copyId = f.database->addObject(OdDbDictionary::createObject());
  OdDbDictionaryPtr copy = OdDbDictionary::cast(copyId.openObjectOrThrow(OdDb::kForWrite));
  EXPECT_EQ(copy->readDxfFields(filer), eOk);
  // This check has to precede the getEntryId calls, because a lookup sorts the index.
  EXPECT_FALSE(OdDbDictionaryImpl::getImpl(copy)->m_sorted); // sorted on the first lookup
  EXPECT_TRUE(copy->isTreatElementsAsHard());
  EXPECT_EQ(copy->getDuplicateRecordCloning(), 3);
  // "Live", "*A1" and the appended pair. The hole and the entry named "Erased" do not come back.
  EXPECT_EQ(copy->numEntries(), 3u);
  EXPECT_EQ(copy->getEntryId(u"LIVE"), f.live);
  EXPECT_EQ(copy->getEntryId(u"*A1"), f.anonymous);
  // "*A1" took number 1, so "*Anon" gets 2. The erased object behind it does not keep the pair
  // from being read.
  EXPECT_EQ(copy->getEntryId(u"*A2"), f.erased);
}

// Round trip for old releases

const OdChar kLongA[] = u"A long dictionary entry name of forty ch"; // 40 characters
// The two names differ in their last character alone, so cutting them to 26 characters makes them
// collide.
const OdChar kLongB[] = u"A long dictionary entry name of forty cx"; // same first 26

// Calls decomposeForSave directly. It renames the entries of the resident dictionary, so the
// results can be read from the same object afterwards.
TEST(DbDictionaryFiling, LongNamesShortenedForRelease14) {
  DictionaryFixture f;
  {
    const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForWrite);
    dictionary->setEntry(kLongA, TestObject::create());
    dictionary->setEntry(kLongB, TestObject::create());
    // Well within the length limit, yet it changes as well: upper case and an underscore for the
    // space. "KEEP" already fits and stays as it is.
    dictionary->setEntry(u"short name", TestObject::create());
    dictionary->setEntry(u"KEEP", TestObject::create());
    OdDbDictionaryImpl::getImpl(dictionary)
        ->decomposeForSave(dictionary, OdDb::kDxf, OdDb::kAC1014);
  }
  // The shortened name ending in "0" sorts before the one ending in "A", although it belongs to
  // the second entry.
  EXPECT_EQ(f.namesInOrder(OdDbDictionary::kDictSorted),
            (std::vector<std::string>{"A_LONG_DICTIONARY_ENTRY_N0", "A_LONG_DICTIONARY_ENTRY_NA",
                                      "KEEP", "SHORT_NAME"}));
  // The first long name keeps the plain 26 characters, the second gets "0" as its last one.
  const OdDbDictionaryPtr dictionary = f.openDictionary();
  EXPECT_TRUE(dictionary->hasEntryNamed(u"A_LONG_DICTIONARY_ENTRY_NA"));
  EXPECT_TRUE(dictionary->hasEntryNamed(u"A_LONG_DICTIONARY_ENTRY_N0"));
}

// Tests both sides of the limit. A name of 31 characters passes whole, while one of 32 is cut to
// 26, not to 31.
TEST(DbDictionaryFiling, OldReleasesKeep31CharactersAndCut32) {
  DictionaryFixture f;
  const OdString kept(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"); // 31 characters
  const OdString cut(u"ZYXWVUTSRQPONMLKJIHGFEDCBA987654"); // 32 characters
  // Guards the literals: a miscounted character would move the test off the boundary without any
  // visible sign.
  ASSERT_EQ(kept.length(), 31);
  ASSERT_EQ(cut.length(), 32);
  {
    const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForWrite);
    dictionary->setEntry(kept, TestObject::create());
    dictionary->setEntry(cut, TestObject::create());
    OdDbDictionaryImpl::getImpl(dictionary)
        ->decomposeForSave(dictionary, OdDb::kDxf, OdDb::kAC1014);
  }
  EXPECT_EQ(
      f.namesInOrder(OdDbDictionary::kDictSorted),
      (std::vector<std::string>{"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", "ZYXWVUTSRQPONMLKJIHGFEDCBA"}));
}

// Release 2000 holds long names, so neither the length nor the lower case and spaces of the name
// are touched.
TEST(DbDictionaryFiling, NothingChangesForNewReleases) {
  DictionaryFixture f;
  {
    const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForWrite);
    dictionary->setEntry(kLongA, TestObject::create());
    OdDbDictionaryImpl::getImpl(dictionary)
        ->decomposeForSave(dictionary, OdDb::kDwg, OdDb::kAC1015);
  }
  EXPECT_TRUE(f.openDictionary()->hasEntryNamed(kLongA));
}

// Opens for write by default, because decomposing and composing both change the dictionary.
struct RoundTripFixture : dbobjdata_test::ObjectDataFixture {
  RoundTripFixture() { dictionaryId = database->addObject(OdDbDictionary::createObject()); }
  OdDbDictionaryPtr openDictionary(OdDb::OpenMode mode = OdDb::kForWrite) const {
    return OdDbDictionary::cast(dictionaryId.openObjectOrThrow(mode));
  }
  // The pointer lives for this one call, so a test can open the dictionary in another mode right
  // afterwards.
  void decompose(OdDb::SaveType format, OdDb::DwgVersion version) const {
    const OdDbDictionaryPtr dictionary = openDictionary();
    OdDbDictionaryImpl::getImpl(dictionary)->decomposeForSave(dictionary, format, version);
  }
  // Composes without audit info, so broken data surfaces as an error rather than an audit entry.
  void compose(OdDb::DwgVersion version) const {
    const OdDbDictionaryPtr dictionary = openDictionary();
    OdDbDictionaryImpl::getImpl(dictionary)
        ->composeForLoad(dictionary, OdDb::kDwg, version, nullptr);
  }

  OdDbObjectId dictionaryId;
};

// Runs the same steps with the variable on and off. The short name appears either way; what
// differs is whether the long one was kept for loading.
TEST(DbDictionaryFiling, LongNameRoundTripThroughRelease14) {
  for (const bool saveRoundTrip : {true, false}) {
    SCOPED_TRACE(saveRoundTrip ? "SAVEROUNDTRIP on" : "SAVEROUNDTRIP off");
    RoundTripFixture f;
    f.host.setSAVEROUNDTRIP(saveRoundTrip);
    OdDbObjectId entry;
    {
      const OdDbDictionaryPtr dictionary = f.openDictionary();
      entry = dictionary->setEntry(kLongA, TestObject::create());
    }
    f.decompose(OdDb::kDwg, OdDb::kAC1014);
    {
      const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForRead);
      EXPECT_EQ(dictionary->getEntryId(u"A_LONG_DICTIONARY_ENTRY_NA"), entry);
      // The extension dictionary holds the saved long names, so it must exist exactly when the
      // variable is on.
      EXPECT_EQ(dictionary->extensionDictionary().isNull(), !saveRoundTrip);
    }
    // Restoring needs the saved names. With the variable off there are none, and the short name
    // remains for good.
    f.compose(OdDb::kAC1014);
    const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForRead);
    if (saveRoundTrip) {
      EXPECT_EQ(dictionary->getEntryId(kLongA), entry);
      EXPECT_FALSE(dictionary->hasEntryNamed(u"A_LONG_DICTIONARY_ENTRY_NA"));
      // The round-trip xrecord and the then empty extension dictionary are gone.
      EXPECT_TRUE(dictionary->extensionDictionary().isNull());
    } else {
      EXPECT_EQ(dictionary->getEntryId(u"A_LONG_DICTIONARY_ENTRY_NA"), entry);
    }
  }
}

// Other data of the round-trip xrecord stays; a short name without its long name is invalid.
TEST(DbDictionaryFiling, RoundTripKeepsOtherXrecordDataAndRejectsBrokenPairs) {
  RoundTripFixture f;
  {
    const OdDbDictionaryPtr dictionary = f.openDictionary();
    dictionary->setEntry(kLongA, TestObject::create());
    // The record exists before the save with data of its own, so decomposeForSave has to add to it
    // and composeForLoad may remove just the added part.
    OdSmartPtr<OdDbXrecord> xrecord =
        dictionary->openOrCreateExtensionXrecord(u"ACAD_XREC_ROUNDTRIP");
    xrecord->setFromResBufChain(OdResBuf::newRbFromOdString(102, u"OTHER"));
  }
  f.decompose(OdDb::kDwg, OdDb::kAC1014);
  f.compose(OdDb::kAC1014);
  const OdDbDictionaryPtr dictionary = f.openDictionary();
  EXPECT_TRUE(dictionary->hasEntryNamed(kLongA));
  // If the record had been deleted with the names, this call would create a fresh one, so it is
  // the text "OTHER" below that proves the old record survived.
  OdSmartPtr<OdDbXrecord> xrecord =
      dictionary->openOrCreateExtensionXrecord(u"ACAD_XREC_ROUNDTRIP");
  const OdResBufPtr rest = xrecord->getResBufChain();
  ASSERT_FALSE(rest.isNull());
  EXPECT_EQ(narrow(rest->getString()), "OTHER");
  // Nothing may follow "OTHER": the names added by the save are gone again.
  EXPECT_TRUE(rest->next().isNull());

  // Both names carry group 1, so "SHORT" is followed by another short name instead of its long
  // one.
  xrecord->setFromResBufChain(
      dbobjdata_test::Chain().text(102, u"EXTNAMES").text(1, u"SHORT").text(1, u"OTHER").head());
  // Lets go of the record first, as composeForLoad has to open it itself.
  xrecord.release();
  EXPECT_EQ(codeOf([&] {
              OdDbDictionaryImpl::getImpl(dictionary)
                  ->composeForLoad(dictionary, OdDb::kDwg, OdDb::kAC1014, nullptr);
            }),
            eInvalidResBuf);
}

// Release 12 has no field for the flag, so it travels as a text and a number under the application
// name "ACAD".
TEST(DbDictionaryFiling, HardOwnerFlagTravelsInAcadXDataForRelease12) {
  RoundTripFixture f;
  f.openDictionary()->setHardOwnership(true);
  f.decompose(OdDb::kDwg, OdDb::kAC1012);
  f.decompose(OdDb::kDwg, OdDb::kAC1012); // added once only
  {
    const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForRead);
    // Two saves in a row must leave a single pair; a second one would add two more lines here.
    EXPECT_EQ(dbobjdata_test::describe(dictionary->getXData(u"ACAD")),
              (std::vector<std::string>{"1001:ACAD", "1000:TREAT_AS_HARD", "1070:1"}));
  }
  // A file of that release: the flag comes from the extended data, which loses the pair.
  OdDbDictionaryImpl::getImpl(f.openDictionary())->m_dictFlags = 0;
  // The flag was cleared just before, so a hard owner afterwards can only come from the extended
  // data.
  f.compose(OdDb::kAC1012);
  const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForRead);
  EXPECT_TRUE(dictionary->isTreatElementsAsHard());
  // The pair was the sole content under "ACAD", so the application's whole part disappears with
  // it.
  EXPECT_TRUE(dictionary->getXData(u"ACAD").isNull());
}

TEST(DbDictionaryFiling, TreatAsHardWithoutItsValueIsInvalid) {
  RoundTripFixture f;
  // The value follows as text "1" in group 1000 instead of the number in group 1070 that a save
  // writes.
  f.openDictionary()->setXData(
      dbobjdata_test::Chain().app(u"ACAD").text(1000, u"TREAT_AS_HARD").text(1000, u"1").head());
  EXPECT_EQ(codeOf([&] { f.compose(OdDb::kAC1012); }), eInvalidResBuf);
  // Later releases leave the extended data alone.
  EXPECT_EQ(codeOf([&] { f.compose(OdDb::kAC1015); }), eOk);
}

// Audit

TEST(DbDictionaryFiling, FixModeAuditRepairsMergeStyleAndRepeatedReference) {
  // Both modes must report the same two errors. The mode decides only whether the dictionary
  // changes.
  for (const bool fix : {true, false}) {
    SCOPED_TRACE(fix ? "fix" : "report");
    DictionaryFixture f;
    OdDbObjectId id;
    {
      const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForWrite);
      id = dictionary->setEntry(u"First", TestObject::create());
      OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForWrite);
      // Puts the same object under a second name, which gives the repeated reference.
      dictionary->setEntry(u"Second", object);
      // The setter takes 9 without complaint, so an invalid style can be planted for the audit to
      // find.
      dictionary->setDuplicateRecordCloning(9);
    }
    OdTestAuditInfo audit;
    audit.setFixMode(fix);
    {
      const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForWrite);
      dictionary->audit(&audit);
    }
    // Stops here on a different count, since the checks below index both errors. The merge style
    // is reported before the entries.
    ASSERT_EQ(audit.m_errors.size(), 2u);
    EXPECT_EQ(narrow(audit.m_errors[0].value), "Duplicate record cloning (merge) flag (9)");
    EXPECT_EQ(narrow(audit.m_errors[0].validation), "Not 0..5");
    EXPECT_EQ(narrow(audit.m_errors[0].defaultValue), "Set to 1");
    EXPECT_EQ(narrow(audit.m_errors[1].value),
              "Multiple entries of reference " + narrow(oddbFormatObjectId(id)));
    EXPECT_EQ(narrow(audit.m_errors[1].validation), "Invalid");
    EXPECT_EQ(narrow(audit.m_errors[1].defaultValue), "Removed");
    EXPECT_EQ(narrow(audit.m_errors[1].name), "AcDbDictionary");
    EXPECT_EQ(audit.errorsFound(), 2);
    // Report mode counts the errors as found but none as fixed.
    EXPECT_EQ(audit.errorsFixed(), fix ? 2 : 0);
    const OdDbDictionaryPtr dictionary = f.openDictionary();
    EXPECT_EQ(dictionary->getDuplicateRecordCloning(), fix ? 1 : 9);
    // Of the two entries the later one is dropped; "First" still leads to the object, as the next
    // check shows.
    EXPECT_EQ(dictionary->numEntries(), fix ? 1u : 2u);
    EXPECT_EQ(dictionary->getEntryId(u"First"), id);
    // The visited mark must not stay on the object after the audit, in either mode.
    EXPECT_FALSE(id.stub()->hasFlag(OdDbStub::kAuditVisited));
  }
}

// An erased object makes its entry impossible to open in the normal way, and fix mode then takes
// the entry out.
TEST(DbDictionaryFiling, AuditRemovesEntriesThatDoNotOpen) {
  DictionaryFixture f;
  OdDbObjectId broken;
  {
    const OdDbDictionaryPtr dictionary = f.openDictionary(OdDb::kForWrite);
    dictionary->setEntry(u"Fine", TestObject::create());
    broken = dictionary->setEntry(u"Broken", TestObject::create());
  }
  // Set on the stub, so the dictionary still lists "Broken" when the audit begins.
  broken.stub()->setFlags(OdDbStub::kErased);
  OdTestAuditInfo audit;
  audit.setFixMode(true);
  f.openDictionary(OdDb::kForWrite)->audit(&audit);
  ASSERT_EQ(audit.m_errors.size(), 1u);
  // The expected text describes the object itself, so the test has to open it with erased objects
  // allowed.
  EXPECT_EQ(narrow(audit.m_errors[0].value),
            "Entry object " +
                narrow(oddbFormatObject(broken.openObjectOrThrow(OdDb::kForRead, true))));
  EXPECT_EQ(narrow(audit.m_errors[0].defaultValue), "Removed");
  // Listing the names shows that the audit removed the right entry and left its neighbour in
  // place.
  EXPECT_EQ(f.namesInOrder(OdDbDictionary::kDictCollated), (std::vector<std::string>{"Fine"}));
}

} // namespace
