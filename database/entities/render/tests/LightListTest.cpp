// The light list: its DXF and DWG records, the DXF sequence rules, counts from damaged files,
// and the save that leaves it out of older releases.

#include "database/entities/render/OdDbLightList.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Builds light-list records by hand, reads them through the list class and checks what the list
// holds, what it files back and which errors it reports. Each record starts with the base object's
// groups or values, because a reader meets those before the list's own data. DXF records come from
// the fixture's helper, which returns them rewound; DWG ones are written in the test that needs
// them. The last test works on a drawing's named-objects dictionary instead of a filer. The
// fixture keeps the class registered for as long as the drawing exists.
class LightList : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  LightList() { OdDbLightList::registerClass(); }
  ~LightList() override {
    // The drawing is a member, so it would be destroyed only after this body. Releasing the
    // database here lets its objects go while the class is still registered.
    drawing.database.release();
    OdDbLightList::unregisterClass();
  }

  // A DXF record of the list: the object's groups, the marker, then the groups given.
  static OdTestDxfFilerPtr record(const std::function<void(OdDbDxfFiler*)>& groups) {
    const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
    // The qualified call skips the list's own override, so just the base object's groups are
    // written and the test controls everything after the marker.
    OdDbLightList::createObject()->OdDbObject::writeDxfFields(filer.get());
    filer->writeSubclassMarker(u"AcDbLightList");
    groups(filer.get());
    // Without the rewind a reader would start behind the last group written.
    filer->rewind();
    return filer;
  }
};

TEST_F(LightList, DxfPairsReadInOrderAndWriteBackTheSameGroups) {
  const OdTestDxfFilerPtr filer = record([](OdDbDxfFiler* f) {
    // The first 90 is the class version and the second the entry count; after them each entry is a
    // handle, group 5, followed by its name, group 1.
    f->writeInt32(90, 1);
    f->writeInt32(90, 2);
    f->writeHandle(5, OdDbHandle(0x1A));
    f->writeString(1, u"Lamp");
    f->writeHandle(5, OdDbHandle(0x2B));
    f->writeString(1, u"Desk");
  });
  const OdDbLightListPtr list = OdDbLightList::createObject();
  ASSERT_EQ(list->readDxfFields(filer.get()), eOk);
  EXPECT_EQ(list->classVersion(), 1);
  ASSERT_EQ(list->numEntries(), 2u);
  EXPECT_EQ(OdUInt64(list->entryAt(0).m_handle), 0x1Au);
  EXPECT_EQ(list->entryAt(0).m_name, OdString(u"Lamp"));
  EXPECT_EQ(OdUInt64(list->entryAt(1).m_handle), 0x2Bu);
  EXPECT_EQ(list->entryAt(1).m_name, OdString(u"Desk"));
  // Valid indexes run from 0 to numEntries() - 1, so with two entries index 2 already throws.
  EXPECT_THROW(list->entryAt(2), OdError);

  const OdTestDxfFilerPtr written = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  list->writeDxfFields(written.get());
  const std::vector<int> codes = written->groupCodes();
  // The last seven groups are the list's own: the marker, version, count and two pairs of handle
  // and name. Counting from the end keeps the check independent of how many groups the base object
  // writes.
  const std::vector<int> tail(codes.end() - 7, codes.end());
  EXPECT_EQ(tail, (std::vector<int>{100, 90, 90, 5, 1, 5, 1}));
  EXPECT_EQ(written->items().back().text, OdString(u"Desk"));
}

TEST_F(LightList, DxfEntriesOutsideTheCountAreABadSequence) {
  struct Row {
    const char* name;
    std::function<void(OdDbDxfFiler*)> groups;
    OdUInt32 entriesKept;
  };
  const Row rows[] = {
      {"a third pair after a count of two",
       [](OdDbDxfFiler* f) {
         f->writeInt32(90, 1);
         f->writeInt32(90, 2);
         // Three pairs follow a count of 2. The first two are kept although they share handle 7,
         // and the third is the one that breaks the sequence.
         for (const char16_t* name : {u"A", u"B", u"C"}) {
           f->writeHandle(5, OdDbHandle(7));
           f->writeString(1, name);
         }
       },
       2},
      {"a pair before any count",
       [](OdDbDxfFiler* f) {
         // This single 90 is taken as the version, so the handle arrives where the count is due.
         f->writeInt32(90, 1);
         f->writeHandle(5, OdDbHandle(7));
       },
       0},
      {"a negative count",
       [](OdDbDxfFiler* f) {
         f->writeInt32(90, 1);
         f->writeInt32(90, -3);
       },
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdDbLightListPtr list = OdDbLightList::createObject();
    EXPECT_EQ(list->readDxfFields(record(row.groups).get()), eBadDxfSequence);
    // An error does not empty the list: entries read before the bad group stay, two in the first
    // row and none in the others.
    EXPECT_EQ(list->numEntries(), row.entriesKept);
  }
  // Without the marker.
  const OdTestDxfFilerPtr bare = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  OdDbLightList::createObject()->OdDbObject::writeDxfFields(bare.get());
  bare->rewind();
  EXPECT_EQ(OdDbLightList::createObject()->readDxfFields(bare.get()), eBadDxfSequence);

  // A huge count allocates nothing until entries come: the list holds what the data held.
  const OdDbLightListPtr list = OdDbLightList::createObject();
  ASSERT_EQ(list->readDxfFields(record([](OdDbDxfFiler* f) {
                                  f->writeInt32(90, 1);
                                  // The value still fits a signed 32-bit integer, so it is a valid
                                  // count and not a negative one.
                                  f->writeInt32(90, 2000000000);
                                  // No handle comes before this name, yet it makes an entry, whose
                                  // handle is 0.
                                  f->writeString(1, u"Only");
                                }).get()),
            eOk);
  ASSERT_EQ(list->numEntries(), 1u);
  EXPECT_EQ(OdUInt64(list->entryAt(0).m_handle), 0u);
}

TEST_F(LightList, DwgRecordsKeepTheEntriesAndRefuseANegativeCount) {
  const OdTestDxfFilerPtr dxf = record([](OdDbDxfFiler* f) {
    f->writeInt32(90, 1);
    f->writeInt32(90, 1);
    f->writeHandle(5, OdDbHandle(0x44));
    f->writeString(1, u"Spot");
  });
  const OdDbLightListPtr source = OdDbLightList::createObject();
  ASSERT_EQ(source->readDxfFields(dxf.get()), eOk);
  const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  source->writeDwgFields(filer.get());
  filer->rewind();
  const OdDbLightListPtr copy = OdDbLightList::createObject();
  ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
  // The reader must take exactly the values the writer produced; a leftover or missing value would
  // shift whatever follows the object in a real stream.
  EXPECT_EQ(filer->readPosition(), filer->values().size());
  ASSERT_EQ(copy->numEntries(), 1u);
  EXPECT_EQ(OdUInt64(copy->entryAt(0).m_handle), 0x44u);
  EXPECT_EQ(copy->entryAt(0).m_name, OdString(u"Spot"));

  // An empty list writes its version and a count of 0; a negative count is a read error.
  const OdTestDwgFilerPtr empty = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  OdDbLightList::createObject()->writeDwgFields(empty.get());
  // Version and count are the last two values of an empty list, so objectValues is the index of
  // the version and objectValues + 1 that of the count.
  const std::size_t objectValues = empty->values().size() - 2;
  EXPECT_EQ(empty->values()[objectValues + 1].integer, 0);
  const OdTestDwgFilerPtr damaged = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  OdDbLightList::createObject()->OdDbObject::writeDwgFields(damaged.get());
  // Version 0 and then count -1, in the order the list files them.
  damaged->writeInt32(0);
  damaged->writeInt32(-1);
  damaged->rewind();
  EXPECT_NE(OdDbLightList::createObject()->readDwgFields(damaged.get()), eOk);
}

TEST_F(LightList, SavesToOlderReleasesRemoveItFromItsDictionary) {
  struct Row {
    OdDb::DwgVersion version;
    bool roundTrip;
    bool kept;
  };
  // Without round trip the list is dropped for AC1015 and kept for AC1018. Round trip saves it for
  // AC1015 but not for AC1009.
  const Row rows[] = {{OdDb::kAC1015, false, false},
                      {OdDb::kAC1015, true, true},
                      {OdDb::kAC1018, false, true},
                      {OdDb::kAC1009, true, false}};
  const OdDbDictionaryPtr named = OdDbDictionary::castChecked(
      drawing.database->getNamedObjectsDictionaryId().openObjectOrThrow(OdDb::kForWrite).get());
  for (const Row& row : rows) {
    // The last digit is the round-trip flag, which tells the two AC1015 rows apart in a failure
    // message.
    SCOPED_TRACE(int(row.version) * 10 + int(row.roundTrip));
    drawing.host.setSAVEROUNDTRIP(row.roundTrip);
    const OdDbLightListPtr list = OdDbLightList::createObject();
    const OdDbObjectId id = named->setEntry(u"ADSK_LIGHTS", list.get());
    // The save step is called directly, so no file is written; its effect shows in the dictionary
    // that owns the list.
    OdDbObjectImpl::getImpl(list)->decomposeForSave(list, OdDb::kDwg, row.version);
    EXPECT_EQ(named->hasEntryWithId(id), row.kept);
    // The rows share one dictionary and one key, so a list that was kept has to go before the next
    // row sets its own.
    named->removeEntryById(id);
  }
}

} // namespace
