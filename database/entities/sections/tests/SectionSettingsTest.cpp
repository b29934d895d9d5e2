// Section settings: the type defaults, getters that insert fresh records, and the DWG and DXF
// records with their markers.

#include "database/entities/sections/OdDbSectionSettings.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/sections/OdDbSectionSettingsImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Impl = OdDbSectionSettingsImpl;

// Checks the settings of a section, a map from section type to a record that itself maps geometry
// kinds to display properties. Tests change these maps directly or through the public getters,
// file them through recording DWG and DXF filers, and compare what a new object reads back. A new
// object starts with types 1, 2 and 4, so reading is always a merge into defaults, and getters
// insert what they do not find. Later tests write DXF groups by hand to see how blocks end, fail
// or run out of data.
Impl* impl(OdDbSectionSettings* settings) {
  return static_cast<Impl*>(OdDbObjectImpl::getImpl(settings));
}

// Lists the kinds in map order and checks on the way that each record's own kind agrees with its
// key. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
// returns a value.
std::vector<OdInt32> kinds(const Impl::TypeSettings& type) {
  std::vector<OdInt32> result;
  for (const auto& [kind, geometry] : type.geometrySettings) {
    EXPECT_EQ(geometry.kind, kind);
    result.push_back(kind);
  }
  return result;
}

void expectSameGeometry(const Impl::GeometrySettings& got, const Impl::GeometrySettings& want) {
  EXPECT_EQ(got.kind, want.kind);
  EXPECT_EQ(got.hatchPatternType, want.hatchPatternType);
  EXPECT_EQ(got.hatchPatternName, want.hatchPatternName);
  // The four option bits are compared together as one word. The floating-point fields here are
  // compared exactly, without a tolerance, so a filer must bring back the same value.
  EXPECT_EQ(got.flags(), want.flags());
  EXPECT_EQ(got.color, want.color);
  EXPECT_EQ(got.linetypeScale, want.linetypeScale);
  EXPECT_EQ(got.plotStyleName, want.plotStyleName);
  EXPECT_EQ(got.layer, want.layer);
  EXPECT_EQ(got.linetype, want.linetype);
  EXPECT_EQ(got.lineWeight, want.lineWeight);
  EXPECT_EQ(got.primaryTransparency, want.primaryTransparency);
  EXPECT_EQ(got.secondaryTransparency, want.secondaryTransparency);
  EXPECT_EQ(got.hatchAngle, want.hatchAngle);
  EXPECT_EQ(got.hatchScale, want.hatchScale);
  EXPECT_EQ(got.hatchSpacing, want.hatchSpacing);
}

void expectSameSettings(const Impl& got, const Impl& want) {
  EXPECT_EQ(got.m_currentType, want.m_currentType);
  // Equal sizes, together with each wanted key being found below, mean that both maps hold the
  // same keys. An ASSERT leaves just this helper; the calling test goes on.
  ASSERT_EQ(got.m_typeSettings.size(), want.m_typeSettings.size());
  for (const auto& [key, type] : want.m_typeSettings) {
    SCOPED_TRACE(key);
    // Checked before at(), which would throw on a missing key and hide which type was lost.
    ASSERT_EQ(got.m_typeSettings.count(key), 1u);
    const Impl::TypeSettings& other = got.m_typeSettings.at(key);
    EXPECT_EQ(other.sectionType, type.sectionType);
    EXPECT_EQ(other.creationFlags, type.creationFlags);
    ASSERT_EQ(other.sourceObjectIds.length(), type.sourceObjectIds.length());
    for (OdUInt32 i = 0; i < type.sourceObjectIds.length(); ++i)
      EXPECT_EQ(other.sourceObjectIds[i], type.sourceObjectIds[i]);
    EXPECT_EQ(other.outputBlockId, type.outputBlockId);
    EXPECT_EQ(other.outputFileName, type.outputFileName);
    // Makes sure that both records have the same kinds, so the lookup by kind below finds its
    // entry.
    ASSERT_EQ(kinds(other), kinds(type));
    for (const auto& [kind, geometry] : type.geometrySettings) {
      SCOPED_TRACE(kind);
      expectSameGeometry(other.geometrySettings.at(kind), geometry);
    }
  }
}

class SectionSettings : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  SectionSettings() { OdDbSectionSettings::registerClass(); }
  ~SectionSettings() override {
    // The settings objects in the database must go while their class is still registered, and the
    // drawing member itself is destroyed after this body.
    drawing.database.release();
    OdDbSectionSettings::unregisterClass();
  }

  // Settings away from every default, with a type 8 of one geometry record.
  OdDbSectionSettingsPtr changedSettings() {
    const OdDbSectionSettingsPtr settings = OdDbSectionSettings::createObject();
    Impl* data = impl(settings.get());
    data->m_currentType = 4;
    // A new object has no type 8, so this call inserts the record and returns it for filling. The
    // same holds for kind 16 further down, which becomes the single geometry record of this type.
    Impl::TypeSettings& type = data->typeSettings(8);
    type.creationFlags = 5;
    type.sourceObjectIds.append(drawing.layerZeroId);
    type.outputBlockId = drawing.modelSpaceId;
    type.outputFileName = u"剖面.dwg";
    Impl::GeometrySettings& geometry = type.geometry(16);
    geometry.hatchPatternType = 2;
    geometry.hatchPatternName = u"ANSI31";
    // 15 is 1 + 2 + 4 + 8, so all four option bits are on.
    geometry.setFlags(15);
    geometry.color.setColorIndex(5);
    geometry.linetypeScale = 2.5;
    geometry.plotStyleName = u"Heavy";
    geometry.layer = u"Cuts";
    geometry.linetype = u"HIDDEN";
    geometry.lineWeight = 35;
    geometry.primaryTransparency = 20;
    geometry.secondaryTransparency = 40;
    geometry.hatchAngle = 0.5;
    geometry.hatchScale = 3.0;
    geometry.hatchSpacing = 0.25;
    return settings;
  }
};

TEST_F(SectionSettings, NewObjectHoldsTheDefaultsOfTypes124) {
  const OdDbSectionSettingsPtr settings = OdDbSectionSettings::createObject();
  EXPECT_EQ(settings->currentSectionType(), 2);
  // The maps are read directly here because a getter asked for a missing record would add it and
  // so change what is being counted. The getter calls below ask just for kinds that the defaults
  // have.
  const Impl* data = impl(settings.get());
  ASSERT_EQ(data->m_typeSettings.size(), 3u);
  EXPECT_EQ(kinds(data->m_typeSettings.at(1)), (std::vector<OdInt32>{1, 2, 4, 8, 16}));
  // Type 2 is the one without kind 1; the next test uses that gap.
  EXPECT_EQ(kinds(data->m_typeSettings.at(2)), (std::vector<OdInt32>{2, 4, 8, 16}));
  EXPECT_EQ(kinds(data->m_typeSettings.at(4)), (std::vector<OdInt32>{1, 2, 4, 8, 16}));
  for (const auto& [key, type] : data->m_typeSettings) {
    EXPECT_EQ(type.sectionType, key);
    EXPECT_EQ(type.creationFlags, 17);
    for (const auto& [kind, geometry] : type.geometrySettings)
      EXPECT_FALSE(geometry.optionBit3) << key << "/" << kind;
  }

  // The live type's foreground: red, dashed, half transparent, on the current layer.
  EXPECT_EQ(settings->geometryColor(1, 8).colorIndex(), 1);
  EXPECT_EQ(settings->geometryLinetype(1, 8), u"DASHED");
  EXPECT_EQ(settings->geometryPrimaryTransparency(1, 8), 50);
  EXPECT_EQ(settings->geometrySecondaryTransparency(1, 8), 50);
  EXPECT_EQ(settings->geometryLineWeight(1, 8), -3);
  EXPECT_EQ(settings->geometryLayer(1, 8), u"");
  // Fills are solid hatches in grey.
  for (const OdInt32 type : {1, 2, 4}) {
    const Impl::GeometrySettings& fill = data->m_typeSettings.at(type).geometrySettings.at(2);
    EXPECT_EQ(fill.hatchPatternType, 1);
    EXPECT_EQ(fill.hatchPatternName, u"SOLID");
    EXPECT_EQ(fill.flags(), 3u);
    EXPECT_EQ(fill.color.colorIndex(), 8);
  }
  const Impl::GeometrySettings& background = data->m_typeSettings.at(2).geometrySettings.at(4);
  EXPECT_EQ(background.flags(), 5u);
  EXPECT_TRUE(background.color.isByLayer());
  EXPECT_EQ(settings->geometryLayer(4, 1), u"0");
  EXPECT_EQ(settings->geometryPlotStyleName(4, 1), u"ByColor");
  EXPECT_EQ(settings->geometryLinetypeScale(4, 1), 1.0);
}

TEST_F(SectionSettings, GettersInsertFreshRecords) {
  const OdDbSectionSettingsPtr settings = OdDbSectionSettings::createObject();
  // Type 2 has no kind-1 default: a fresh one answers and stays.
  EXPECT_EQ(settings->geometryLinetype(2, 1), u"Continuous");
  EXPECT_EQ(kinds(impl(settings.get())->m_typeSettings.at(2)),
            (std::vector<OdInt32>{1, 2, 4, 8, 16}));

  // Here the type is missing as well, so both levels are inserted. The new type gets the one kind
  // asked for, not the set of kinds that types 1, 2 and 4 start with.
  EXPECT_EQ(settings->geometryLayer(8, 16), u"0");
  const Impl::TypeSettings& added = impl(settings.get())->m_typeSettings.at(8);
  EXPECT_EQ(added.sectionType, 8);
  ASSERT_EQ(kinds(added), std::vector<OdInt32>{16});
  const Impl::GeometrySettings& fresh = added.geometrySettings.at(16);
  // Flags of 8 tell a fresh record from the type defaults, where fills have 3 and kind 4 of type 2
  // has 5.
  EXPECT_EQ(fresh.flags(), 8u);
  EXPECT_EQ(fresh.lineWeight, -1);
  EXPECT_TRUE(fresh.color.isByLayer());

  // The inserted record is filed as type 8, kind 16.
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  settings->writeDxfFields(filer.get());
  const std::vector<OdTestFilerValue>& items = filer->items();
  bool found = false;
  // The bound keeps i + 1 and i + 2 inside the list, as each match looks at the two groups after
  // the marker: the section type, then the kind.
  for (std::size_t i = 0; i + 2 < items.size(); ++i) {
    if (items[i].groupCode == 2 && items[i].text == u"SectionGeometrySettings" &&
        items[i + 1].integer == 8) {
      EXPECT_EQ(items[i + 2].groupCode, 91);
      EXPECT_EQ(items[i + 2].integer, 16);
      found = true;
    }
  }
  // Without this the test would pass when the record was not written at all, since the checks sit
  // inside the match.
  EXPECT_TRUE(found);
}

TEST_F(SectionSettings, GettersNeedTheObjectOpen) {
  OdDbObjectId id;
  {
    // Giving the object to the database and then letting the pointer go leaves it closed but
    // alive, so it can be opened again by its id.
    const OdDbSectionSettingsPtr settings = OdDbSectionSettings::createObject();
    id = drawing.database->addObject(settings.get());
  }
  OdDbSectionSettings* closed = nullptr;
  {
    const OdDbSectionSettingsPtr settings = OdDbSectionSettings::cast(id.openObjectOrThrow());
    EXPECT_EQ(settings->geometryLayer(2, 2), u"0");
    // The raw pointer outlives the smart pointer that opened the object. The database still holds
    // the object, so the calls below reach it in its closed state and are refused by the open
    // check.
    closed = settings.get();
  }
  EXPECT_EQ(odTestCodeOf([&] { closed->geometryLayer(1, 1); }), eNotOpenedForRead);
  EXPECT_EQ(odTestCodeOf([&] { closed->currentSectionType(); }), eNotOpenedForRead);
}

TEST_F(SectionSettings, DwgRecordRoundTrips) {
  const OdDbSectionSettingsPtr source = changedSettings();
  for (const OdDb::FilerType type : {OdDb::kFileFiler, OdDb::kCopyFiler}) {
    // A file keeps the source ids in the handle stream apart from their count, which a
    // recording filer cannot replay: the file form is checked without them.
    impl(source.get())->typeSettings(8).sourceObjectIds.clear();
    // The list was emptied just before, so the copy form has exactly one source id in both
    // versions.
    if (type == OdDb::kCopyFiler)
      impl(source.get())->typeSettings(8).sourceObjectIds.append(drawing.layerZeroId);
    for (const OdDb::DwgVersion version : {OdDb::kAC1021, OdDb::kAC1027}) {
      SCOPED_TRACE(int(type) * 100 + int(version));
      const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(type, version, drawing.database);
      source->writeDwgFields(filer.get());
      // Each pass reads into a new object. It already holds types 1, 2 and 4, and the comparison
      // of sizes shows that reading them replaces those entries and adds type 8.
      const OdDbSectionSettingsPtr copy = OdDbSectionSettings::createObject();
      ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
      expectSameSettings(*impl(copy.get()), *impl(source.get()));
    }
  }
}

// Data that holds type 2 alone replaces that record and keeps the default types 1 and 4.
TEST_F(SectionSettings, ReadingOneTypeKeepsTheOtherDefaults) {
  const OdDbSectionSettingsPtr source = OdDbSectionSettings::createObject();
  Impl* data = impl(source.get());
  // Erasing the types from the source limits what is written. The objects that read the data are
  // new ones and still have their defaults for types 1 and 4.
  data->m_typeSettings.erase(1);
  data->m_typeSettings.erase(4);
  // Taking out kind 16 shows whether a read record replaces the default or is merged into it. A
  // merge would bring kind 16 back; the expected kinds are 2, 4 and 8.
  data->m_typeSettings.at(2).geometrySettings.erase(16);
  data->m_typeSettings.at(2).geometrySettings.at(8).linetype = u"HIDDEN";

  const OdTestDwgFilerPtr dwg =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  source->writeDwgFields(dwg.get());
  const OdTestDxfFilerPtr dxf =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  source->writeDxfFields(dxf.get());
  // The DXF filer has to be set back to its start before it is read. The DWG filer is read
  // straight after writing.
  dxf->rewind();
  for (const bool fromDxf : {false, true}) {
    SCOPED_TRACE(fromDxf);
    const OdDbSectionSettingsPtr copy = OdDbSectionSettings::createObject();
    ASSERT_EQ(fromDxf ? copy->readDxfFields(dxf.get()) : copy->readDwgFields(dwg.get()), eOk);
    const Impl* got = impl(copy.get());
    ASSERT_EQ(got->m_typeSettings.size(), 3u);
    EXPECT_EQ(kinds(got->m_typeSettings.at(2)), (std::vector<OdInt32>{2, 4, 8}));
    EXPECT_EQ(copy->geometryLinetype(2, 8), u"HIDDEN");
    EXPECT_EQ(kinds(got->m_typeSettings.at(1)).size(), 5u);
    EXPECT_EQ(kinds(got->m_typeSettings.at(4)).size(), 5u);
  }
}

TEST_F(SectionSettings, DxfRecordRoundTripsWithItsMarkers) {
  const OdDbSectionSettingsPtr source = changedSettings();
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  source->writeDxfFields(filer.get());

  // The record of type 8: its groups in order, bracketed by the markers.
  const std::vector<OdTestFilerValue>& items = filer->items();
  std::size_t begin = 0;
  // Looks for the type marker directly followed by the value 8. A result of 0 stands for not
  // found, which the assertion below rejects.
  for (std::size_t i = 0; i + 1 < items.size(); ++i) {
    if (items[i].text == u"SectionTypeSettings" && items[i + 1].integer == 8)
      begin = i;
  }
  ASSERT_NE(begin, 0u);
  std::vector<int> codes;
  // The expected record has 27 groups, so a limit of 32 leaves room for up to five more. Type 8
  // must therefore be the last record written, or the groups of the next one would appear and the
  // comparison would fail.
  for (std::size_t i = begin; i < items.size() && codes.size() < 32; ++i)
    codes.push_back(items[i].groupCode);
  // Codes repeat with different meanings, so their place matters. The first 1 is the type marker
  // and the second the output file name; the first 2 opens the geometry block and the second is
  // the hatch pattern name. The two closing 3s end the geometry block, then the type block.
  EXPECT_EQ(codes, (std::vector<int>{1, 90, 91, 92,  330, 331, 1,  93, 2,  90, 91, 92, 62, 8,
                                     6, 40, 1,  370, 70,  71,  72, 2,  41, 42, 43, 3,  3}));
  EXPECT_EQ(items[begin + 25].text, u"SectionGeometrySettingsEnd");
  EXPECT_EQ(items[begin + 26].text, u"SectionTypeSettingsEnd");
  EXPECT_EQ(items[begin + 11].integer, 15);

  filer->rewind();
  const OdDbSectionSettingsPtr copy = OdDbSectionSettings::createObject();
  ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
  expectSameSettings(*impl(copy.get()), *impl(source.get()));
}

class SectionSettingsDxfRead : public SectionSettings {
protected:
  // Built after the base fixture's constructor has run, so the class is already registered. It
  // first lends its common groups to the hand-written data and is later replaced by the object
  // that was read.
  OdDbSectionSettingsPtr settings = OdDbSectionSettings::createObject();
  OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);

  // The common groups, the subclass marker and a count of one type record of type 9.
  void beginType() {
    // The qualified call writes the base object's groups alone, leaving the settings groups to be
    // written by hand.
    settings->OdDbObject::writeDxfFields(filer.get());
    filer->writeSubclassMarker(u"AcDbSectionSettings");
    filer->writeInt32(90, 2);
    filer->writeInt32(91, 1);
    // The marker is in lower case here, and a later test ends the block in upper case; both are
    // recognised. The block is left open, so the caller goes on with group 93 and the geometry
    // blocks.
    filer->writeString(1, u"sectiontypesettings");
    filer->writeInt32(90, 9);
  }
  OdResult read() {
    filer->rewind();
    const OdDbSectionSettingsPtr copy = OdDbSectionSettings::createObject();
    const OdResult result = copy->readDxfFields(filer.get());
    // The new object is kept whatever the result, so a test can see what a failed read left
    // behind.
    settings = copy;
    return result;
  }
  const Impl::TypeSettings* type9() {
    const auto& types = impl(settings.get())->m_typeSettings;
    // A plain find, since a getter would insert type 9 and make it look as if it had been read.
    // The pointer goes into the current settings and must not be used after another read().
    const auto it = types.find(9);
    return it == types.end() ? nullptr : &it->second;
  }
};

TEST_F(SectionSettingsDxfRead, GeometryBlockEndsAtAnyGroup3) {
  beginType();
  filer->writeInt32(93, 2);
  filer->writeString(2, u"SectionGeometrySettings");
  filer->writeInt32(91, 4);
  filer->writeInt16(72, 1);
  filer->writeString(2, u"");
  filer->writeInt32(92, 0);
  // The text of this group 3 is not the usual end marker, yet the geometry block ends here and the
  // next one is read as the second of the two announced.
  filer->writeString(3, u"whatever");
  filer->writeString(2, u"SectionGeometrySettings");
  filer->writeInt32(91, 8);
  filer->writeInt32(92, 15);
  filer->writeString(3, u"SectionGeometrySettingsEnd");
  // A type block's group 3 of another text does not end it.
  filer->writeString(3, u"other");
  filer->writeString(1, u"out.dwg");
  filer->writeString(3, u"SECTIONTYPESETTINGSEND");
  ASSERT_EQ(read(), eOk);
  const Impl::TypeSettings* type = type9();
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->outputFileName, u"out.dwg");
  // Neither geometry block has a group 90, so both are filed under the type block that encloses
  // them, by the kind in group 91.
  ASSERT_EQ(kinds(*type), (std::vector<OdInt32>{4, 8}));
  const Impl::GeometrySettings& solid = type->geometrySettings.at(4);
  EXPECT_EQ(solid.hatchPatternName, u"SOLID");
  // The 0 read from group 92 replaces the 8 that a fresh record starts with.
  EXPECT_EQ(solid.flags(), 0u);
  const Impl::GeometrySettings& flagged = type->geometrySettings.at(8);
  EXPECT_TRUE(flagged.shown && flagged.hatchShown && flagged.optionBit2 && flagged.optionBit3);
}

TEST_F(SectionSettingsDxfRead, BlocksOutOfSequenceFailAndKeepWhatWasRead) {
  // A geometry block that does not start with group 2.
  beginType();
  filer->writeInt32(93, 2);
  filer->writeString(2, u"SectionGeometrySettings");
  filer->writeInt32(91, 4);
  filer->writeString(3, u"SectionGeometrySettingsEnd");
  // The count promises a second geometry block, which must open with group 2. Group 91 comes
  // instead, and the read fails.
  filer->writeInt32(91, 8);
  EXPECT_EQ(read(), eBadDxfSequence);
  // The type is not stored when one of its blocks fails, even though its first geometry block was
  // complete. The three default types are untouched.
  EXPECT_EQ(type9(), nullptr);
  EXPECT_EQ(impl(settings.get())->m_typeSettings.size(), 3u);

  // A type block that does not start with group 1.
  filer->clear();
  // By now settings is the object from the failed read, and it serves again for its common groups.
  // The filer was emptied first, so none of the earlier groups are left in front of them.
  settings->OdDbObject::writeDxfFields(filer.get());
  filer->writeSubclassMarker(u"AcDbSectionSettings");
  filer->writeInt32(90, 4);
  filer->writeInt32(91, 1);
  filer->writeInt32(90, 9);
  EXPECT_EQ(read(), eBadDxfSequence);
  // The current type was read from group 90 before the failure and is kept, which differs from the
  // default of 2.
  EXPECT_EQ(settings->currentSectionType(), 4);
}

// Counts larger than the data stop at its end.
TEST_F(SectionSettingsDxfRead, CountsStopAtTheEndOfTheData) {
  beginType();
  // The count says 1000, but one geometry block follows and then the data ends, without an end
  // marker for the type. The read still answers eOk and stores type 9 with the one kind it found.
  filer->writeInt32(93, 1000);
  filer->writeString(2, u"SectionGeometrySettings");
  filer->writeInt32(91, 2);
  filer->writeString(3, u"SectionGeometrySettingsEnd");
  ASSERT_EQ(read(), eOk);
  ASSERT_NE(type9(), nullptr);
  EXPECT_EQ(kinds(*type9()), std::vector<OdInt32>{2});
}

} // namespace
