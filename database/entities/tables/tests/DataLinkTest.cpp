// Data links: registration, DWG and DXF filing with settings, time stamp, ids and custom data,
// damaged records, and their erasure for older releases.

#include "database/entities/tables/OdDbDataLink.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/testsupport/OdTestStreamDwgFiler.h"
#include "database/entities/tables/OdDbDataLinkImpl.h"
#include "database/entities/tables/tests/TableTestSupport.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace table_test;

// Checks that a data link survives filing and reading back, that malformed records raise the
// expected error, and that preparing a save for an old release erases it. In the round trips,
// fullLink fills an object through its impl, the object writes itself to a filer, the filer is
// rewound, a new object reads the fields and expectSame compares the two. Other tests write a
// record by hand, so the groups or fields they emit must follow the layout the reader takes.
// GoogleTest builds the fixture anew for each test, so the database and the target ids are never
// shared between tests.
class DataLink : public ::testing::Test {
protected:
  // A data link with every member set; `custom` sets bit 0x8 with two items.
  OdDbDataLinkPtr fullLink(bool custom) const {
    const OdDbDataLinkPtr link = OdDbDataLink::createObject();
    OdDbDataLinkImpl* impl = OdDbDataLinkImpl::getImpl(link.get());
    impl->m_leadText = u"Excel";
    // Characters outside ASCII, here and in the second custom item, make the round trips cover
    // wide text as well as plain text.
    impl->m_secondText = u"D:\\数据\\book.xlsx";
    impl->m_thirdText = u"Sheet1!A1:C4";
    impl->m_fourthText = u"note";
    // 0x31 leaves bit 0x8 clear, so `custom` alone decides it: the flags are 0x31 without custom
    // data and 0x39 with it.
    impl->m_optionFlags = 0x31 | (custom ? OdDbDataLinkImpl::kHasCustomData : 0);
    impl->m_firstSetting = 7;
    // A negative number, so that a loss of sign in filing would show.
    impl->m_secondSetting = -2;
    impl->m_thirdSetting = 9;
    impl->m_trailingText = u"trail";
    impl->m_timeStamp.setDate(3, 14, 2024);
    impl->m_timeStamp.setTime(13, 45, 30, 250);
    // Two ids in the list and a third, different one as the owned object: a reader that mixed up
    // the two kinds of reference would fail the comparison.
    impl->m_objectIds.append(targets[0]);
    impl->m_objectIds.append(targets[1]);
    impl->m_ownedObjectId = targets[2];
    if (custom) {
      // One number and one string, so the two items differ in data type as well as in key.
      OdCustomDataItem number{u"Rows", OdValue(4.0)};
      OdCustomDataItem text{u"名称", OdValue()};
      text.value.setString(u"表一");
      impl->m_customData.append(number);
      impl->m_customData.append(text);
    }
    return link;
  }

  // Must return void, because the ASSERT macros leave the function with a plain return. Such a
  // failure ends only this helper; the calling test runs on.
  static void expectSame(const OdDbDataLink* read, const OdDbDataLink* written) {
    const OdDbDataLinkImpl* a = OdDbDataLinkImpl::getImpl(read);
    const OdDbDataLinkImpl* b = OdDbDataLinkImpl::getImpl(written);
    EXPECT_EQ(a->m_leadText, b->m_leadText);
    EXPECT_EQ(a->m_secondText, b->m_secondText);
    EXPECT_EQ(a->m_thirdText, b->m_thirdText);
    EXPECT_EQ(a->m_fourthText, b->m_fourthText);
    EXPECT_EQ(a->m_optionFlags, b->m_optionFlags);
    EXPECT_EQ(a->m_firstSetting, b->m_firstSetting);
    EXPECT_EQ(a->m_secondSetting, b->m_secondSetting);
    EXPECT_EQ(a->m_thirdSetting, b->m_thirdSetting);
    EXPECT_EQ(a->m_trailingText, b->m_trailingText);
    EXPECT_EQ(a->m_timeStamp, b->m_timeStamp);
    // The lengths are asserted before the loop because it indexes both arrays by the length of the
    // first.
    ASSERT_EQ(a->m_objectIds.length(), b->m_objectIds.length());
    for (OdUInt32 i = 0; i < a->m_objectIds.length(); ++i)
      EXPECT_EQ(a->m_objectIds[i], b->m_objectIds[i]);
    EXPECT_EQ(a->m_ownedObjectId, b->m_ownedObjectId);
    // Custom items are compared in order, by key and data type; their content is outside this
    // comparison.
    ASSERT_EQ(a->m_customData.length(), b->m_customData.length());
    for (OdUInt32 i = 0; i < a->m_customData.length(); ++i) {
      EXPECT_EQ(a->m_customData[i].key, b->m_customData[i].key);
      EXPECT_EQ(a->m_customData[i].value.dataType(), b->m_customData[i].value.dataType());
    }
  }

  OdTestDxfFilerPtr dxf(OdDb::DwgVersion version = OdDb::kAC1027) const {
    return OdTestDxfFiler::create(OdDb::kFileFiler, version, drawing.database);
  }

  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  TableClassesScope classes;
  // Filled from `drawing`, so it has to stay declared after it: members are initialized in the
  // order of their declaration.
  std::vector<OdDbObjectId> targets = {drawing.addEntity(), drawing.addEntity(),
                                       drawing.addEntity()};
};

TEST_F(DataLink, ClassRegistersWithItsFilingData) {
  OdRxClass* descriptor = OdDbDataLink::classDescriptor();
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(descriptor->name(), u"AcDbDataLink");
  EXPECT_EQ(descriptor->parentClass(), OdDbObject::classDescriptor());
  EXPECT_EQ(descriptor->dxfClassName(), u"DATALINK");
  EXPECT_EQ(descriptor->applicationName(), u"ObjectDBX Classes");
  // Starts at a value the class does not use, so a classVersion that left the argument untouched
  // would fail the check for 25.
  OdInt32 maintenance = -1;
  EXPECT_EQ(descriptor->classVersion(&maintenance), 27);
  EXPECT_EQ(maintenance, 25);
  EXPECT_EQ(descriptor->proxyFlags(), 0x480u);
  EXPECT_EQ(descriptor->customFlags(), 128u);
  // The class is already registered at this point, and registering it a second time has to raise
  // an error.
  EXPECT_EQ(odTestCodeOf([] { OdDbDataLink::rxInit(); }), eExtendedError);
}

TEST_F(DataLink, DwgRoundTripAt2010And2013) {
  for (const bool custom : {false, true}) {
    for (const OdDb::DwgVersion version : {OdDb::kAC1024, OdDb::kAC1027}) {
      SCOPED_TRACE(::testing::Message() << custom << " " << int(version));
      const OdDbDataLinkPtr link = fullLink(custom);
      const OdTestStreamDwgFilerPtr dwg =
          OdTestStreamDwgFiler::create(OdDb::kFileFiler, version, drawing.database);
      link->writeDwgFields(dwg);
      // Writing leaves the filer at its end; reading has to start again from the first field.
      dwg->rewind();
      const OdDbDataLinkPtr read = OdDbDataLink::createObject();
      ASSERT_EQ(read->readDwgFields(dwg), eOk);
      expectSame(read, link);
    }
  }
}

TEST_F(DataLink, DxfGroupsAndRoundTrip) {
  const OdDbDataLinkPtr link = fullLink(true);
  for (const OdDb::DwgVersion version : {OdDb::kAC1024, OdDb::kAC1027}) {
    const OdTestDxfFilerPtr filer = dxf(version);
    link->writeDxfFields(filer);
    std::vector<int> codes;
    bool inside = false;
    for (const OdTestFilerValue& item : filer->items()) {
      // Turns true at the link's own subclass marker and stays true, so groups written ahead of it
      // are not collected. The limit of 23 is the length of `head` below and must change with it.
      inside = inside || (item.groupCode == 100 && item.text == u"AcDbDataLink");
      if (inside && codes.size() < 23)
        codes.push_back(item.groupCode);
    }
    // In order: the marker, four texts, the flags, two settings, eight time values, the third
    // setting, the trailing text, the id count, two ids, the owned id and the start of the custom
    // data.
    const std::vector<int> head = {100, 1,   300, 301, 302, 90,  91, 92,  170, 171, 172, 173,
                                   174, 175, 176, 177, 93,  304, 94, 330, 330, 360, 305};
    ASSERT_GE(codes.size(), head.size());
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + std::ptrdiff_t(head.size())), head);
    bool flagsSeen = false;
    for (const OdTestFilerValue& item : filer->items()) {
      // Only the first 90 is taken as the flags. The link holds 0x39 but files 0x31: bit 0x8 is
      // left out of the group, yet expectSame below wants it back, so reading has to restore it
      // from the custom data.
      if (item.groupCode == 90 && !flagsSeen) {
        EXPECT_EQ(item.integer, 0x31);
        flagsSeen = true;
      }
      if (item.groupCode == 170)
        EXPECT_EQ(item.integer, 2024);
      if (item.groupCode == 176)
        EXPECT_EQ(item.integer, 250);
      if (item.groupCode == 305)
        EXPECT_EQ(item.text, u"CUSTOMDATA");
    }
    filer->rewind();
    const OdDbDataLinkPtr read = OdDbDataLink::createObject();
    ASSERT_EQ(read->readDxfFields(filer), eOk);
    expectSame(read, link);
  }
}

// A new data link files 1 January 1990; read back the stamp holds that day, no longer day 0.
TEST_F(DataLink, DefaultTimeStampIsFiledAs1990) {
  const OdDbDataLinkPtr link = OdDbDataLink::createObject();
  const OdTestDxfFilerPtr filer = dxf();
  link->writeDxfFields(filer);
  std::vector<OdInt64> time;
  for (const OdTestFilerValue& item : filer->items())
    if (item.groupCode >= 170 && item.groupCode <= 177)
      time.push_back(item.integer);
  // Year, month and day come first, then hour, minute, second and millisecond, in groups 170 to
  // 176; 177 is the eighth value.
  EXPECT_EQ(time, (std::vector<OdInt64>{1990, 1, 1, 0, 0, 0, 0, 0}));
  filer->rewind();
  const OdDbDataLinkPtr read = OdDbDataLink::createObject();
  ASSERT_EQ(read->readDxfFields(filer), eOk);
  // A reference into the object, not a copy: it follows whatever `read` takes in later.
  const OdJulianDateTime& stamp = OdDbDataLinkImpl::getImpl(read.get())->m_timeStamp;
  EXPECT_NE(stamp.julianDay(), 0u);
  EXPECT_EQ(stamp.year(), 1990);
  // Bit 0x8 without items still writes the empty map and comes back.
  OdDbDataLinkImpl::getImpl(link.get())->m_optionFlags = OdDbDataLinkImpl::kHasCustomData;
  const OdTestDxfFilerPtr flagged = dxf();
  link->writeDxfFields(flagged);
  flagged->rewind();
  ASSERT_EQ(read->readDxfFields(flagged), eOk);
  EXPECT_EQ(OdDbDataLinkImpl::getImpl(read.get())->m_optionFlags, OdDbDataLinkImpl::kHasCustomData);
}

// Time values a record lacks keep those of the stored stamp; every 330 adds an id, whatever 94
// says.
TEST_F(DataLink, DxfRecordWithoutTimeGroupsKeepsTheStamp) {
  // The target starts out full, so a value the record lacks can be told from one that was reset.
  const OdDbDataLinkPtr read = fullLink(false);
  const OdJulianDateTime before = OdDbDataLinkImpl::getImpl(read.get())->m_timeStamp;
  const OdTestDxfFilerPtr filer = dxf();
  filer->writeSubclassMarker(u"AcDbDataLink");
  filer->writeString(1, u"lead");
  // Group 175 holds the seconds: the stamp goes from 13:45:30.250 to 13:45:40.250 and keeps its
  // date.
  filer->writeInt16(175, 40);
  filer->writeInt32(94, 1);
  filer->writeObjectId(330, targets[2]);
  filer->writeObjectId(330, targets[1]);
  filer->rewind();
  ASSERT_EQ(read->readDxfFields(filer), eOk);
  const OdDbDataLinkImpl* impl = OdDbDataLinkImpl::getImpl(read.get());
  EXPECT_EQ(impl->m_timeStamp.year(), before.year());
  EXPECT_EQ(impl->m_timeStamp.month(), before.month());
  EXPECT_EQ(impl->m_timeStamp.day(), before.day());
  EXPECT_EQ(impl->m_timeStamp.hour(), before.hour());
  EXPECT_EQ(impl->m_timeStamp.second(), 40);
  EXPECT_EQ(impl->m_timeStamp.millisecond(), before.millisecond());
  // The link held two ids before reading and the record brings two more. A length of 2, not 4,
  // shows that reading replaces the list, and that the count of 1 in group 94 does not limit it.
  EXPECT_EQ(impl->m_objectIds.length(), 2u);

  // A month out of range is an error of the record.
  const OdTestDxfFilerPtr bad = dxf();
  bad->writeSubclassMarker(u"AcDbDataLink");
  bad->writeInt16(171, 13);
  bad->rewind();
  // The lambda drops the returned result, so the code can only come from a thrown error.
  EXPECT_EQ(odTestCodeOf([&] { read->readDxfFields(bad); }), eOutOfRange);
}

TEST_F(DataLink, HostileDwgCountsAreContained) {
  // A negative count and the largest 32-bit one, neither matched by the data that follows.
  for (const OdInt32 count : {-1, 0x7FFFFFFF}) {
    for (const bool inCustomData : {false, true}) {
      SCOPED_TRACE(::testing::Message() << count << " " << inCustomData);
      const OdDbDataLinkPtr link = OdDbDataLink::createObject();
      const OdTestStreamDwgFilerPtr dwg =
          OdTestStreamDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
      // The qualified call skips the override and writes the base class part alone; the link's own
      // fields are then written by hand in the order the reader takes them.
      link->OdDbObject::writeDwgFields(dwg);
      for (int i = 0; i < 4; ++i)
        dwg->writeString(OdString());
      // The bit makes the reader go on to the custom data, where the second count stands; without
      // it the record ends at the owned id.
      dwg->writeInt32(inCustomData ? OdInt32(OdDbDataLinkImpl::kHasCustomData) : 0);
      dwg->writeInt32(0);
      dwg->writeInt32(0);
      for (const OdInt16 value : {1990, 1, 1, 0, 0, 0, 0, 0})
        dwg->writeInt16(value);
      dwg->writeInt32(0);
      dwg->writeString(OdString());
      // Just one count is bad in each pass. When the custom data is the target, the id list is a
      // valid empty one, so the reader gets past it.
      dwg->writeInt32(inCustomData ? 0 : count);
      dwg->writeHardOwnershipId(OdDbObjectId());
      if (inCustomData)
        dwg->writeInt32(count);
      dwg->rewind();
      const OdDbDataLinkPtr read = OdDbDataLink::createObject();
      EXPECT_EQ(odTestCodeOf([&] { read->readDwgFields(dwg); }), eObjectImproperlyRead);
    }
  }
}

// Erased for saves up to AC1009, and up to AC1014 unless the save is DWG with SAVEROUNDTRIP.
TEST_F(DataLink, ErasedForReleasesThatCannotHoldIt) {
  struct Case {
    OdDb::DwgVersion version;
    OdDb::SaveType format;
    bool roundTrip;
    bool erased;
  };
  // The three AC1014 rows vary format and setting in turn: only DWG with the setting on keeps the
  // link. AC1009 erases it even then, and AC1015 and AC1018 keep it with the setting off.
  for (const Case& c :
       {Case{OdDb::kAC1009, OdDb::kDwg, true, true}, Case{OdDb::kAC1014, OdDb::kDwg, true, false},
        Case{OdDb::kAC1014, OdDb::kDxf, true, true}, Case{OdDb::kAC1014, OdDb::kDwg, false, true},
        Case{OdDb::kAC1012, OdDb::kDwg, true, false}, Case{OdDb::kAC1015, OdDb::kDxf, false, false},
        Case{OdDb::kAC1018, OdDb::kDwg, false, false}}) {
    SCOPED_TRACE(::testing::Message()
                 << int(c.version) << " " << int(c.format) << " " << c.roundTrip);
    // Set in each pass, since the setting stays on the shared application services from one case
    // to the next.
    drawing.database->appServices()->setSAVEROUNDTRIP(c.roundTrip);
    // Each case needs a new link, because the one before may have been erased.
    const OdDbDataLinkPtr link = fullLink(true);
    const OdDbObjectId added = drawing.database->addObject(link.get());
    OdDbObjectImpl::getImpl(link.get())->decomposeForSave(link.get(), c.format, c.version);
    // Without undo an erased object leaves the database: its id is erased for good.
    EXPECT_EQ(added.isErased(), c.erased);
  }
}

} // namespace
