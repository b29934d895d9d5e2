// Render settings, mental-ray settings, the render environment, global object and entries: their
// filing orders (strict DXF), comparison, traits and the drawing's render objects.

#include "database/entities/render/OdDbRenderSettings.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/render/OdDbRenderGlobal.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "graphics/vectorise/render/OdGiMaterialTexture.h"
#include "graphics/vectorise/traits/OdGiRenderTraits.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Files render objects to in-memory DXF and DWG streams, reads them back and checks the values,
// the traits filled from them and the way a drawing finds or creates them. The DXF readers are
// strict about order, so several tests write a record by hand with one wrong group and check what
// was kept before it. Some values live in xrecords of an object's extension dictionary, which a
// fixture helper fills. Traits classes are initialised and taken down inside the test that uses
// them.
class RenderSettings : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  RenderSettings() {
    OdDbRenderSettings::registerClass();
    OdDbMentalRayRenderSettings::registerClass();
    OdDbRenderEnvironment::registerClass();
    OdDbRenderGlobal::registerClass();
    OdDbRenderEntry::registerClass();
  }
  ~RenderSettings() override {
    // The drawing member would outlive this body, so its database is released first, while the
    // classes of the objects in it are still registered.
    drawing.database.release();
    OdDbRenderEntry::unregisterClass();
    OdDbRenderGlobal::unregisterClass();
    OdDbRenderEnvironment::unregisterClass();
    OdDbMentalRayRenderSettings::unregisterClass();
    OdDbRenderSettings::unregisterClass();
  }

  // The xrecord of the object's extension dictionary holding the groups.
  static void setXrecord(OdDbObject* object, const OdChar* name,
                         const std::vector<std::pair<int, OdInt16>>& groups) {
    // The tests add the object to the drawing before they call this.
    object->createExtensionDictionary();
    OdResBufPtr first;
    OdResBufPtr last;
    for (const auto& [code, value] : groups) {
      const OdResBufPtr item = OdResBuf::newRbInt16(code, value);
      // The head of the chain is kept in first, because last moves on with each item and the
      // xrecord needs the chain from its start.
      if (last.isNull())
        first = item;
      else
        last->setNext(item.get());
      last = item;
    }
    // A second call with the same name reuses the xrecord and gives it the new chain.
    object->openOrCreateExtensionXrecord(name)->setFromResBufChain(first.get());
  }
};

TEST_F(RenderSettings, MentalRayDxfRecordsFollowTheFilingOrder) {
  const OdDbMentalRayRenderSettingsPtr settings = OdDbMentalRayRenderSettings::createObject();
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  settings->writeDxfFields(filer.get());
  const auto& items = filer->items();
  // After the base groups: the block's marker, 90 2, 90 -1, 90 0, 70 0, 40 1, 40 1, then four
  // single-precision 0.1 widened; it ends with field 37 (290 false) and field 44 (40 1.0).
  std::size_t at = 0;
  // The marker is searched for by code and text, since the number of base groups before it is not
  // fixed here.
  while (at < items.size() && !(items[at].groupCode == 100 &&
                                items[at].text == OdString(u"AcDbMentalRayRenderSettings")))
    ++at;
  // The loop below reads up to at + 10, so this bound has to hold before it starts.
  ASSERT_LT(at + 11, items.size());
  const int codes[] = {90, 90, 90, 70, 40, 40, 40, 40, 40, 40};
  const double values[] = {
      2, -1, 0, 0, 1.0, 1.0, double(0.1f), double(0.1f), double(0.1f), double(0.1f)};
  for (std::size_t index = 0; index < 10; ++index) {
    SCOPED_TRACE(index);
    // The extra 1 steps over the marker: index 0 is the version.
    const OdTestFilerValue& item = items[at + 1 + index];
    EXPECT_EQ(item.groupCode, codes[index]);
    if (codes[index] == 40)
      EXPECT_EQ(item.reals[0], values[index]);
    else
      EXPECT_EQ(double(item.integer), values[index]);
  }
  // This is the item with index 6 in the loop. The literal is the float 0.1 widened to double; a
  // default held as the double 0.1 would fail here.
  EXPECT_EQ(items[at + 7].reals[0], 0.10000000149011612);
  // Counts the groups after the marker. Field 37 is filed next to last, so a field's number is not
  // always its place in the record.
  EXPECT_EQ(items.size() - at - 1, 44u);
  EXPECT_EQ(items[items.size() - 2].groupCode, 290);
  EXPECT_EQ(items.back().groupCode, 40);
  EXPECT_EQ(items.back().reals[0], 1.0);

  // Read back equal; a fourth block item of 71 instead of 70 stops after three values.
  settings->setName(u"Draft");
  // One setter for each kind of value, so that integers, doubles, strings and booleans all make
  // the trip with something other than their defaults.
  settings->setIntValue(2, 7);
  settings->setDoubleValue(35, 2.5);
  settings->setStringValue(40, u"file.map");
  settings->setBoolValue(37, true);
  for (const bool dwg : {true, false}) {
    SCOPED_TRACE(dwg);
    const OdDbMentalRayRenderSettingsPtr copy = OdDbMentalRayRenderSettings::createObject();
    if (dwg) {
      const OdTestDwgFilerPtr stream = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
      settings->writeDwgFields(stream.get());
      stream->rewind();
      ASSERT_EQ(copy->readDwgFields(stream.get()), eOk);
      // All values written must have been consumed, or the writer and reader disagree on the
      // layout.
      EXPECT_EQ(stream->readPosition(), stream->values().size());
    } else {
      const OdTestDxfFilerPtr groups = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
      settings->writeDxfFields(groups.get());
      groups->rewind();
      ASSERT_EQ(copy->readDxfFields(groups.get()), eOk);
    }
    EXPECT_TRUE(copy->isEqualTo(settings.get()));
    EXPECT_EQ(copy->name(), OdString(u"Draft"));
    EXPECT_EQ(copy->doubleValue(35), 2.5);
    EXPECT_TRUE(copy->boolValue(37));
  }

  const OdTestDxfFilerPtr bad = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  // The qualified call writes the base class's groups without the mental-ray block, which is then
  // added by hand.
  settings->OdDbRenderSettings::writeDxfFields(bad.get());
  bad->writeSubclassMarker(u"AcDbMentalRayRenderSettings");
  bad->writeInt32(90, 2);
  bad->writeInt32(90, 11);
  bad->writeInt32(90, 12);
  // The fourth item has to be a 70. With 71 the read stops, fields 2 and 3 already hold 11 and 12,
  // and field 4 stays 0.
  bad->writeInt16(71, 3);
  bad->rewind();
  const OdDbMentalRayRenderSettingsPtr partial = OdDbMentalRayRenderSettings::createObject();
  EXPECT_EQ(partial->readDxfFields(bad.get()), eBadDxfSequence);
  EXPECT_EQ(partial->intValue(2), 11);
  EXPECT_EQ(partial->intValue(3), 12);
  EXPECT_EQ(partial->intValue(4), 0);
  EXPECT_THROW(partial->intValue(5), OdError); // a double
}

TEST_F(RenderSettings, ComparisonLeavesOutTheClassVersionOnly) {
  const OdDbMentalRayRenderSettingsPtr a = OdDbMentalRayRenderSettings::createObject();
  const OdDbMentalRayRenderSettingsPtr b = OdDbMentalRayRenderSettings::createObject();
  // Field 1 is the class version, so 9 against the default 2 must not make the objects differ.
  b->setIntValue(1, 9);
  EXPECT_TRUE(a->isEqualTo(b.get()));
  b->setFlag(4, true);
  EXPECT_FALSE(a->isEqualTo(b.get()));
  // Each change is undone before the next, so that every inequality has a single cause.
  b->setFlag(4, false);
  b->setDoubleValue(7, 0.2);
  EXPECT_FALSE(a->isEqualTo(b.get()));
  // The default is filed as single-precision 0.1, slightly above the double 0.1. Setting 0.1 must
  // still come out equal to the untouched object.
  b->setDoubleValue(7, 0.1);
  EXPECT_TRUE(a->isEqualTo(b.get()));
  // The xrecord's values count too.
  drawing.database->addObject(b.get());
  // The fields are equal again at this point, so the xrecord, which the other object lacks, is the
  // sole difference.
  setXrecord(b, u"ADSK_XREC_MENTALRAYSETTINGSINFO", {{70, 2}, {71, 3}});
  EXPECT_FALSE(a->isEqualTo(b.get()));
}

TEST_F(RenderSettings, TraitsTakeTheValuesTheScaleAndTheXrecords) {
  // Initialisation must come before the first traits object. The inner block destroys the traits
  // before the class is taken down at the end.
  OdGiMentalRayRenderSettingsTraitsImpl::rxInit();
  {
    const auto traits = OdRxObjectImpl<OdGiMentalRayRenderSettingsTraitsImpl>::createObject();
    const OdDbMentalRayRenderSettingsPtr settings = OdDbMentalRayRenderSettings::createObject();
    // The scale comes from the drawing's INSUNITS, so the settings have to belong to the drawing.
    drawing.database->addObject(settings.get());
    settings->setFlag(4, true);
    settings->setIntValue(43, 77);
    struct Row {
      OdInt32 insunits;
      double scale;
    };
    // INSUNITS 4 is millimetres, hence 0.001 to the metre; 6 is metres and 0 unitless, and both
    // give 1.0.
    for (const Row& row : {Row{4, 0.001}, Row{0, 1.0}, Row{6, 1.0}}) {
      drawing.database->setINSUNITS(row.insunits);
      // The same traits object is filled again for each unit, so each call must overwrite the
      // scale left by the one before.
      settings->setAttributes(traits.get());
      EXPECT_DOUBLE_EQ(traits->scale(), row.scale) << row.insunits;
    }
    EXPECT_TRUE(traits->flag(4));
    // Row 27 carries integer field 43.
    EXPECT_EQ(traits->row27(), 77);
    OdInt32 a = 0, b = 0;
    traits->row1(a, b);
    // The first value of row 1 is the default of field 2, which this test leaves alone.
    EXPECT_EQ(a, -1);
    // There is no render-global object and no xrecord yet, so rows 30 to 32 show what is used in
    // their absence.
    EXPECT_EQ(traits->row30(), 0);
    EXPECT_EQ(traits->row31(), 2);
    EXPECT_EQ(traits->row32(), 1.0);

    // 71 = 3 gives 0.5; 71 = 9 leaves row 32 as it was.
    setXrecord(settings, u"ADSK_XREC_MENTALRAYSETTINGSINFO", {{71, 3}, {72, 6}});
    settings->setAttributes(traits.get());
    EXPECT_EQ(traits->row32(), 0.5);
    // Group 72 goes to row 33 unchanged, whereas 71 is translated into a factor.
    EXPECT_EQ(traits->row33(), 6);
    setXrecord(settings, u"ADSK_XREC_MENTALRAYSETTINGSINFO", {{71, 9}});
    settings->setAttributes(traits.get());
    // The 0.5 was stored by the previous call on this same traits object; a code of 9 has no
    // factor, so nothing replaces it.
    EXPECT_EQ(traits->row32(), 0.5);

    // Row 30 comes from the drawing's render-global object.
    const OdDbRenderGlobalPtr global =
        oddbOpenRenderGlobal(drawing.database, OdDb::kForWrite, /*create=*/true);
    ASSERT_FALSE(global.isNull());
    // This xrecord hangs on the global object and not on the settings. The next call must follow
    // the drawing to reach its group 70, which changes row 30 from 0 to 5.
    setXrecord(global, u"ADSK_XREC_RENDERGLOBALINFO", {{70, 5}});
    settings->setAttributes(traits.get());
    EXPECT_EQ(traits->row30(), 5);
  }
  OdGiMentalRayRenderSettingsTraitsImpl::rxUninit();
}

TEST_F(RenderSettings, TheDrawingsRenderObjectsAreFoundOrMade) {
  // A null database gives a null id even when creation is asked for.
  EXPECT_TRUE(oddbGetRenderObjectId(nullptr, u"ACAD_RENDER_GLOBAL", true).isNull());
  // The lookup for the active settings does not create them, so the id is null until the call
  // below makes the object.
  EXPECT_TRUE(oddbGetActiveRenderSettingsId(drawing.database).isNull());
  const OdDbObjectId settings =
      oddbGetRenderObjectId(drawing.database, u"ACAD_RENDER_ACTIVE_SETTINGS", true);
  ASSERT_FALSE(settings.isNull());
  // The name decides the class: the active settings are created as mental-ray settings.
  EXPECT_FALSE(OdDbMentalRayRenderSettings::cast(settings.openObjectOrNull()).isNull());
  EXPECT_EQ(oddbGetActiveRenderSettingsId(drawing.database), settings);
  const OdDbObjectId environment =
      oddbGetRenderObjectId(drawing.database, u"ACAD_RENDER_ENVIRONMENT", true);
  EXPECT_FALSE(OdDbRenderEnvironment::cast(environment.openObjectOrNull()).isNull());
  EXPECT_EQ(oddbGetRenderEnvironmentId(drawing.database), environment);
  // An unknown name creates nothing, although the last argument allows it.
  EXPECT_TRUE(oddbGetRenderObjectId(drawing.database, u"ACAD_OTHER", true).isNull());
}

TEST_F(RenderSettings, EnvironmentGlobalAndEntryRecords) {
  // Environment: the colour's bytes are filed, its method stays.
  const OdDbRenderEnvironmentPtr environment = OdDbRenderEnvironment::createObject();
  {
    const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
    environment->OdDbObject::writeDxfFields(filer.get());
    filer->writeSubclassMarker(u"AcDbRenderEnvironment");
    // The record's order is version, two booleans, three colour bytes, four doubles, a boolean and
    // the file name.
    filer->writeInt32(90, 1);
    filer->writeBool(290, true);
    filer->writeBool(290, false);
    for (const int byte : {10, 20, 30})
      filer->writeUInt8(280, OdUInt8(byte));
    for (const double value : {1.0, 2.0, 3.0, 4.0})
      filer->writeDouble(40, value);
    filer->writeBool(290, true);
    filer->writeString(1, u"");
    filer->rewind();
    ASSERT_EQ(environment->readDxfFields(filer.get()), eOk);
    // 10, 20 and 30 are 0A, 14 and 1E in hexadecimal and fill the lower three bytes. The top byte
    // is not in the record.
    EXPECT_EQ(environment->fogColor().color(), 0xC20A141Eu);
    EXPECT_TRUE(environment->isFogEnabled());
    // The index starts at 0, so value(3) is the last of the four doubles.
    EXPECT_EQ(environment->value(3), 4.0);
  }
  // Its traits get the second range first and a texture even for an empty file name.
  OdGiRenderEnvironmentTraitsImpl::rxInit();
  {
    const auto traits = OdRxObjectImpl<OdGiRenderEnvironmentTraitsImpl>::createObject();
    environment->setAttributes(traits.get());
    // The record holds 1, 2, 3, 4 in two ranges. With the second range first, the traits begin
    // with 3 and end with 2.
    EXPECT_EQ(traits->value(0), 3.0);
    EXPECT_EQ(traits->value(3), 2.0);
    const OdSmartPtr<OdGiMaterialTexture> map = traits->environmentMap();
    ASSERT_FALSE(map.isNull());
    EXPECT_TRUE(OdGiImageFileTexture::cast(map)->sourceFileName().isEmpty());
  }
  OdGiRenderEnvironmentTraitsImpl::rxUninit();

  // Global: the eighth item a 90 stops the read after seven values.
  const OdDbRenderGlobalPtr global = OdDbRenderGlobal::createObject();
  {
    const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
    global->OdDbObject::writeDxfFields(filer.get());
    filer->writeSubclassMarker(u"AcDbRenderGlobal");
    // Three integers, a boolean, a string and two more integers make the seven values that are
    // accepted.
    for (const OdInt32 value : {2, 1, 1})
      filer->writeInt32(90, value);
    filer->writeBool(290, true);
    filer->writeString(1, u"out.png");
    filer->writeInt32(90, 800);
    filer->writeInt32(90, 600);
    filer->writeInt32(90, 0);
    filer->rewind();
    EXPECT_EQ(global->readDxfFields(filer.get()), eBadDxfSequence);
    // 600 is the seventh value, the last one before the wrong group, so it must have been stored
    // although the read fails.
    EXPECT_EQ(global->dimensionHeight(), 600);
    EXPECT_TRUE(global->predefinedPresetsFirst());
  }

  // Entry: a zero time is written as 1 January 1990 and read back as that date; the render time
  // stays a float.
  const OdDbRenderEntryPtr entry = OdDbRenderEntry::createObject();
  // 0.1 has no exact binary form, so the value shows whether the time comes back as the same
  // float.
  entry->setRenderTime(0.1f);
  for (const bool dwg : {true, false}) {
    SCOPED_TRACE(dwg);
    const OdDbRenderEntryPtr copy = OdDbRenderEntry::createObject();
    if (dwg) {
      const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
      entry->writeDwgFields(filer.get());
      filer->rewind();
      ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    } else {
      const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
      entry->writeDxfFields(filer.get());
      filer->rewind();
      ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
    }
    EXPECT_EQ(copy->startTime().year(), 1990);
    EXPECT_EQ(copy->startTime().month(), 1);
    // The entry's start time was never set, yet the copy has a real date. The trip through a file
    // is therefore not neutral for a zero time.
    EXPECT_NE(copy->startTime().julianDay(), 0u);
    // Exact equality is right here, because a float widened to double and narrowed again keeps its
    // value.
    EXPECT_EQ(copy->renderTime(), 0.1f);
    // The width was not set either; 700 is the default.
    EXPECT_EQ(copy->width(), 700);
  }
  // A month of 13 in a file throws 145.
  const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  // The record is built by hand so that it can hold a date the entry's own writer would not be
  // asked for.
  entry->OdDbObject::writeDwgFields(filer.get());
  filer->writeInt32(2);
  for (int text = 0; text < 3; ++text)
    filer->writeString(u"");
  filer->writeInt32(1);
  filer->writeInt32(1);
  // Seven 16-bit parts make up a date, beginning with year, month and day; 13 is in the month's
  // place.
  for (const OdInt16 value : {2020, 13, 1, 0, 0, 0, 0})
    filer->writeInt16(value);
  filer->rewind();
  try {
    // The error leaves as an exception and not as a returned status, so the call sits in a try
    // block and its result is not used.
    OdDbRenderEntry::createObject()->readDwgFields(filer.get());
    // Unlike FAIL, this records the failure without leaving the function.
    ADD_FAILURE() << "month 13 taken";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eOutOfRange);
  }
}

} // namespace
