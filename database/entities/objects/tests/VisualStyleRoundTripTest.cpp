// Visual styles through older releases: the "ACAD" marker, the round-trip entries of the
// operation codes and of the properties 28 to 57, the load that applies and removes them, and the
// objects older releases cannot hold.

#include "database/entities/objects/OdDbVisualStyle.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbProxyDataMaker.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/values/OdResBufChain.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/core/xrecords/OdDbXrecordImpl.h"
#include "database/entities/objects/OdDbVisualStyleImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Op = OdGiVisualStyle::Operation;
// The tests look the record up and create it under this one key of the extension dictionary, so a
// record built by hand is found by the load just like one a save has written.
const OdChar kRoundTrip[] = u"ACAD_XREC_ROUNDTRIP";

class VisualStyleRoundTrip : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  // The save writes round-trip entries only while SAVEROUNDTRIP is on, so every test starts with
  // it on, and those that need it off switch it themselves.
  VisualStyleRoundTrip() {
    oddbRegisterVisualStyleDataClasses();
    OdDbVisualStyle::registerClass();
    drawing.host.setSAVEROUNDTRIP(true);
  }
  // The drawing's objects are instances of the class being unregistered, so the database goes
  // first. Members are destroyed only after this body, so without the explicit release the
  // database would outlive the classes. The two class steps mirror the constructor in reverse.
  ~VisualStyleRoundTrip() override {
    drawing.database.release();
    OdDbVisualStyle::unregisterClass();
    oddbUnregisterVisualStyleDataClasses();
  }

  // The cast is unchecked, so the argument must be a visual style. It yields a non-const
  // implementation even from a const style, which lets the tests call the save and load steps
  // directly.
  static OdDbVisualStyleImpl* impl(const OdDbVisualStyle* style) {
    return static_cast<OdDbVisualStyleImpl*>(OdDbObjectImpl::getImpl(style));
  }
  static OdGiVisualStyleImpl& data(const OdDbVisualStyle* style) { return impl(style)->m_style; }

  // The type is set before the tests change single properties, so their values lie on top of what
  // the type brings. For kShaded the tests count on property 33 being false and operation 37 being
  // 1.
  OdDbVisualStylePtr added(OdInt32 type) {
    const OdDbVisualStylePtr style = OdDbVisualStyle::createObject();
    style->setType(type);
    drawing.database->addObject(style.get());
    return style;
  }

  // Gives null without a lookup when the object has no extension dictionary. Tests that care
  // whether the dictionary itself is gone check extensionDictionary() as well.
  static OdDbXrecordPtr roundTripRecord(const OdDbObject* object) {
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(object->extensionDictionary().openObjectOrNull());
    return dictionary.isNull() ? OdDbXrecordPtr()
                               : OdDbXrecord::cast(dictionary->openEntryByName(kRoundTrip));
  }

  // The entry names of the round-trip record, in order.
  static std::vector<std::string> entryNames(const OdDbObject* object) {
    std::vector<std::string> names;
    const OdDbXrecordPtr xrecord = roundTripRecord(object);
    if (xrecord.isNull())
      return names;
    // Group 102 carries an entry's name and the items between carry its values, so this yields
    // names and their order but says nothing of the values.
    for (OdResBufPtr item = xrecord->getResBufChain(); !item.isNull(); item = item->next())
      if (item->groupCode() == 102)
        names.push_back(item->getString().ansiChars());
    return names;
  }

  // The style read back from its file record of the release, as a load does: the record read
  // into a new object, which takes the extension dictionary and extended data, then the load's
  // conversion.
  OdDbVisualStylePtr savedAndLoaded(OdDbVisualStyle* style, OdDb::DwgVersion version) {
    // This leaves the round-trip record and the marker on the style itself, so it has to run
    // before the fields are written; otherwise the file record would not refer to them.
    impl(style)->decomposeForSave(style, OdDb::kDwg, version);
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, version, drawing.database);
    style->writeDwgFields(filer.get());
    // Reading begins where writing began; without the rewind the new object would read from behind
    // the record.
    filer->rewind();
    const OdDbVisualStylePtr loaded = OdDbVisualStyle::createObject();
    drawing.database->addObject(loaded.get());
    EXPECT_EQ(loaded->readDwgFields(filer.get()), eOk);
    // Until this step the new object has only what the release's own form can hold. The conversion
    // then applies the entries and removes them.
    impl(loaded)->composeForLoad(loaded, OdDb::kDwg, version, nullptr);
    return loaded;
  }
};

TEST_F(VisualStyleRoundTrip, NewerPropertiesComeBackThroughOlderReleases) {
  OdCmColor rgb;
  rgb.setRGB(10, 20, 30);
  // One release for each mix of helpers: AC1015 uses operation entries, marker and property
  // entries, AC1021 does without the marker, and AC1024 has property entries only.
  for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1021, OdDb::kAC1024}) {
    SCOPED_TRACE(int(version));
    const OdDbVisualStylePtr style = added(OdGiVisualStyle::kRealistic);
    // Properties 41, 38 and 54 lie in 28 to 57, so their values travel as entries: a colour, a
    // double and a string. Properties 7 and 6 lie below 28, so the release's own form holds their
    // values. The codes 0, 1 and 2 all occur, so an operation lost on the way and replaced by a
    // fixed one would show.
    data(style).setProperty(41, static_cast<const OdCmColorBase&>(rgb), Op(2));
    data(style).setProperty(38, 0.75, Op(0));
    data(style).setProperty(54, OdString(u"pencil.tif"), Op(2));
    data(style).setProperty(7, OdInt32(2), Op(2));
    // The 2000 form keeps the colours of 0 to 27 as indices: the face colour is one here.
    OdCmColor index;
    index.setColorIndex(7);
    data(style).setProperty(6, static_cast<const OdCmColorBase&>(index), Op(1));
    const OdDbVisualStylePtr loaded = savedAndLoaded(style, version);
    EXPECT_TRUE(loaded->visualStyle().isEqualTo(style->visualStyle()));
    const OdCmColor* color = data(loaded).colorProperty(41);
    // The low three bytes 0A, 14 and 1E are the 10, 20 and 30 set above, so the colour came back
    // from its RGB entry and not as a nearby index.
    EXPECT_EQ(color->color(), 0xC20A141Eu);
    // Everything was taken: no record, no extension dictionary, no marker.
    EXPECT_TRUE(loaded->extensionDictionary().isNull());
    EXPECT_TRUE(loaded->getXData(u"ACAD").isNull());
  }
}

TEST_F(VisualStyleRoundTrip, EntriesAndMarkerByRelease) {
  struct Row {
    OdDb::DwgVersion version;
    bool operations;
    bool marker;
    bool record;
  };
  // Each helper ends at its own release: the marker after AC1018, the operation entries after
  // AC1021 and the property entries after AC1024. AC1027 expects none of them.
  const Row rows[] = {{OdDb::kAC1015, true, true, true},
                      {OdDb::kAC1018, true, true, true},
                      {OdDb::kAC1021, true, false, true},
                      {OdDb::kAC1024, false, false, true},
                      {OdDb::kAC1027, false, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.version));
    const OdDbVisualStylePtr style = added(OdGiVisualStyle::kShaded);
    // Extended data of "ACAD" the marker goes after.
    OdResBufChain acad;
    acad.addString(1001, u"ACAD");
    acad.addString(1000, u"mine");
    style->setXData(acad.first().get());
    impl(style)->decomposeForSave(style, OdDb::kDwg, row.version);
    std::vector<std::string> expected;
    if (row.operations) {
      // The operation entries come first and cover all 58 properties, 0 to 57, including those
      // whose values have no entry.
      for (int n = 0; n < 58; ++n)
        expected.push_back("RTVSPropertyOp" + std::to_string(n));
    }
    if (row.record) {
      for (int n = 28; n < 58; ++n) {
        const std::string number = std::to_string(n);
        // These three are colours and take two value entries, index before RGB. The 30 properties
        // thus give 33 value names and 30 operation names, 63 in all; with the 58 operation
        // entries before them a full record has 121.
        if (n == 41 || n == 44 || n == 51) {
          expected.push_back("RTVSPost2010Prop" + number + "ColorIndex");
          expected.push_back("RTVSPost2010Prop" + number + "ColorRGB");
        } else {
          expected.push_back("RTVSPost2010Prop" + number);
        }
        expected.push_back("RTVSPost2010PropOp" + number);
      }
    }
    // Whole lists are compared, so a wrong order fails too. For AC1027 both are empty, since
    // entryNames gives an empty list when there is no record.
    EXPECT_EQ(entryNames(style), expected);
    std::vector<OdString> xdata;
    // An integer item has no string to compare, so a fixed text stands for it and the comparison
    // covers its place in the chain.
    for (OdResBufPtr item = style->getXData(u"ACAD"); !item.isNull(); item = item->next())
      xdata.push_back(item->groupCode() == 1070 ? OdString(u"1070 0") : item->getString());
    std::vector<OdString> expectedXData = {u"ACAD", u"mine"};
    if (row.marker)
      expectedXData.insert(expectedXData.end(), {u"AcDbSavedByObjectVersion", u"1070 0"});
    EXPECT_EQ(xdata, expectedXData);
    // The load takes the marker and its 1070 out and leaves the other data.
    impl(style)->composeForLoad(style, OdDb::kDwg, row.version, nullptr);
    const OdResBufPtr after = style->getXData(u"ACAD");
    // These two stop the test when the chain is too short, because the lines below follow next()
    // without a further check.
    ASSERT_FALSE(after.isNull());
    ASSERT_FALSE(after->next().isNull());
    EXPECT_EQ(after->next()->getString(), OdString(u"mine"));
    EXPECT_TRUE(after->next()->next().isNull());
  }
  // Without SAVEROUNDTRIP no record is written.
  drawing.host.setSAVEROUNDTRIP(false);
  // A new style is needed, as it must start without an extension dictionary. AC1021 would get
  // entries with the setting on, and here not even an empty dictionary may appear.
  const OdDbVisualStylePtr style = added(OdGiVisualStyle::kShaded);
  impl(style)->decomposeForSave(style, OdDb::kDwg, OdDb::kAC1021);
  EXPECT_TRUE(style->extensionDictionary().isNull());
}

TEST_F(VisualStyleRoundTrip, TheLoadStopsAtWhatItDoesNotKnow) {
  // The entries are taken up to the first item the walk does not know; the record goes only when
  // every item was taken.
  const auto build = [](std::initializer_list<std::pair<int, OdInt32>> items,
                        std::initializer_list<const OdChar*> names) {
    OdResBufChain chain;
    // Each 102 item takes the next name and ignores its paired value, so a row must give as many
    // names as it has 102 items.
    auto name = names.begin();
    for (const auto& [code, value] : items) {
      if (code == 102)
        chain.addString(102, *name++);
      else if (code == 70)
        chain.addInt16(70, OdInt16(value));
      else if (code == 280)
        chain.add(OdResBuf::newRbInt8(280, OdInt8(value)));
      else
        chain.addInt32(code, value);
    }
    return chain;
  };
  struct Row {
    const char* what;
    OdResBufChain chain;
    // True when the walk stopped early, so that the record and its dictionary must still be there
    // after the load.
    bool kept;
    bool flag33;
    OdInt32 op37;
  };
  // Entries before a stop remain applied: with "an unknown name" property 33 becomes true although
  // the record stays. Passing over an entry is not a stop. RTVSPropertyOp60 lies past the last
  // property, 57, yet counts as taken, while RTVSPost2010PropOp58 ends the walk. The value
  // 0x1000000 is one more than the largest 24-bit colour 0xFFFFFF; it is skipped, and the
  // operation entry behind it still sets 37 to 2.
  const Row rows[] = {
      {"all known",
       build({{102, 0}, {280, 1}, {102, 0}, {70, 2}, {102, 0}, {70, 1}, {102, 0}, {90, 0x123456}},
             {u"RTVSPost2010Prop33", u"RTVSPropertyOp37", u"RTVSPropertyOp60",
              u"RTVSPost2010Prop41ColorRGB"}),
       false, true, 2},
      {"first item no name", build({{70, 2}, {102, 0}, {280, 1}}, {u"RTVSPost2010Prop33"}), true,
       false, 1},
      {"an unknown name",
       build({{102, 0}, {280, 1}, {102, 0}, {70, 2}}, {u"RTVSPost2010Prop33", u"RTVSOther37"}),
       true, true, 1},
      {"an operation past the properties",
       build({{102, 0}, {70, 2}, {102, 0}, {70, 2}},
             {u"RTVSPost2010PropOp58", u"RTVSPropertyOp37"}),
       true, false, 1},
      {"RGB past 24 bits is skipped",
       build({{102, 0}, {90, 0x1000000}, {102, 0}, {70, 2}},
             {u"RTVSPost2010Prop41ColorRGB", u"RTVSPropertyOp37"}),
       false, false, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const OdDbVisualStylePtr style = added(OdGiVisualStyle::kShaded);
    style->openOrCreateExtensionXrecord(kRoundTrip)->setFromResBufChain(row.chain.first().get());
    impl(style)->composeForLoad(style, OdDb::kDwg, OdDb::kAC1021, nullptr);
    EXPECT_EQ(roundTripRecord(style).isNull(), !row.kept);
    // The record is the only entry of the dictionary, so when it goes the emptied dictionary has
    // to go with it.
    EXPECT_EQ(style->extensionDictionary().isNull(), !row.kept);
    EXPECT_EQ(data(style).property(33)->asBoolean(), row.flag33);
    EXPECT_EQ(data(style).propertyOperation(37), row.op37);
  }
}

TEST_F(VisualStyleRoundTrip, TheLoadReadsBothLayoutsAndRefusesDamagedItems) {
  // The entries in either layout of the packed items; a damaged item anywhere throws before any
  // entry is applied, and the record stays.
  OdResBufChain chain;
  chain.addString(102, u"RTVSPost2010Prop33");
  chain.add(OdResBuf::newRbInt8(280, 1));
  chain.addString(102, u"RTVSPost2010Prop41ColorIndex");
  chain.addInt32(90, 3);
  chain.addString(102, u"RTVSPropertyOp37");
  chain.addInt16(70, 2);
  struct Row {
    const char* what;
    bool legacy;
    // Raw bytes put behind the valid entries; an empty tail marks a row that must load.
    std::vector<OdUInt8> tail;
  };
  // Codes are two bytes, low byte first. In the tails 0x58, 0x02 is code 600, which has no value
  // kind; 70, 0, 2 is code 70 with one byte of its two-byte value; the string announces 9
  // characters and has one; and a lone 70 is half of a code.
  const Row rows[] = {
      {"AC1021 layout", false, {}},
      {"pre-AC1021 layout", true, {}},
      {"a code of no kind", true, {0x58, 0x02, 0, 0}},
      {"a value past the end", false, {70, 0, 2}},
      {"a string past the end", true, {1, 0, 9, 0, 30, 'a'}},
      {"half a code", false, {70}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const OdDbVisualStylePtr style = added(OdGiVisualStyle::kShaded);
    const OdDbXrecordPtr xrecord = style->openOrCreateExtensionXrecord(kRoundTrip);
    OdDbXrecordImpl* record = OdDbXrecordImpl::getImpl(xrecord);
    // The layout is chosen before the chain is packed, so that the bytes match it. Both layouts
    // are later loaded with AC1015, so the reader has to go by the record and not by the release
    // passed in.
    record->m_layout = row.legacy ? 1 : 0;
    record->appendChain(chain.first().get(), drawing.database);
    for (const OdUInt8 byte : row.tail)
      record->m_data.append(byte);
    const bool damaged = !row.tail.empty();
    if (damaged) {
      // The valid entries stand ahead of the damage, so a walk that applied items as it read them
      // would already have changed property 33 and operation 37. The checks below expect both
      // untouched.
      EXPECT_THROW(impl(style)->composeForLoad(style, OdDb::kDwg, OdDb::kAC1015, nullptr), OdError);
    } else {
      impl(style)->composeForLoad(style, OdDb::kDwg, OdDb::kAC1015, nullptr);
    }
    EXPECT_EQ(roundTripRecord(style).isNull(), !damaged);
    EXPECT_EQ(data(style).property(33)->asBoolean(), !damaged);
    EXPECT_EQ(data(style).propertyOperation(37), damaged ? 1 : 2);
    if (!damaged)
      EXPECT_EQ(data(style).property(41)->asColor().colorIndex(), 3);
  }
}

TEST_F(VisualStyleRoundTrip, TwoDWireframeAlwaysLoadsWithItsSettings) {
  const OdDbVisualStylePtr style = added(OdGiVisualStyle::k2DWireframe);
  data(style).setProperty(28, false, Op(2));
  data(style).setProperty(30, true, Op(0));
  // AC1027 needs no round-trip entries, so the change seen here comes from the style's type alone.
  // The load puts 28 back to true and 30 to false but leaves their operation codes 2 and 0 as they
  // were set.
  impl(style)->composeForLoad(style, OdDb::kDwg, OdDb::kAC1027, nullptr);
  EXPECT_TRUE(data(style).property(28)->asBoolean());
  EXPECT_FALSE(data(style).property(30)->asBoolean());
  EXPECT_EQ(data(style).propertyOperation(28), 2);
  EXPECT_EQ(data(style).propertyOperation(30), 0);
}

// Serves as the proxy data maker. It returns an xrecord, a class the test can tell from a visual
// style when it opens the id again, and it ignores the release.
OdDbObjectPtr makeStandIn(const OdDbObject* object, OdDb::DwgVersion, OdDb::MaintReleaseVer) {
  EXPECT_FALSE(OdDbVisualStyle::cast(object).isNull());
  return OdDbXrecord::createObject();
}

TEST_F(VisualStyleRoundTrip, ReleasesBefore2000EraseOrReplaceTheStyle) {
  enum Outcome { kKept, kErased, kReplaced };
  struct Row {
    OdDb::SaveType format;
    bool roundTrip;
    Outcome outcome;
  };
  // Without SAVEROUNDTRIP the style is erased in both formats. With it, a DWG save leaves the
  // style alone and a DXF save puts the maker's object in its place.
  const Row rows[] = {{OdDb::kDwg, false, kErased},
                      {OdDb::kDxf, false, kErased},
                      {OdDb::kDwg, true, kKept},
                      {OdDb::kDxf, true, kReplaced}};
  // The maker is set for the whole process, so a destructor takes it out again even when the test
  // ends early by an exception.
  struct RemoveMaker {
    ~RemoveMaker() { oddbSetProxyDataMaker(nullptr); }
  } removeMaker;
  oddbSetProxyDataMaker(&makeStandIn);
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.format) * 10 + int(row.roundTrip));
    drawing.host.setSAVEROUNDTRIP(row.roundTrip);
    const OdDbVisualStylePtr style = added(OdGiVisualStyle::kHidden);
    // The id is taken before the save because it outlasts the style: afterwards it tells whether
    // the style was erased and which object now stands under it.
    const OdDbObjectId id = style->objectId();
    impl(style)->decomposeForSave(style, row.format, OdDb::kAC1014);
    EXPECT_EQ(id.isErased(), row.outcome == kErased);
    const OdDbObjectPtr inPlace = id.openObjectOrNull(OdDb::kForWrite);
    EXPECT_EQ(!OdDbXrecord::cast(inPlace).isNull(), row.outcome == kReplaced);
    if (row.outcome == kKept) {
      // Kept means the very same object, and for this release it gets no round-trip record either.
      EXPECT_EQ(inPlace.get(), style.get());
      EXPECT_TRUE(roundTripRecord(style).isNull());
    }
  }
}

} // namespace
