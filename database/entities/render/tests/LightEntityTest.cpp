// Light entities: defaults, the cone-angle clamp, the horizontal axis, the DWG and DXF records of
// file and copy filers, and the photometric data and version marker through file saves and loads.

#include "database/entities/render/OdDbLight.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/render/OdDbLightImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace {

// One degree in radians, pi / 180. The clamp test writes the cone limits with it, so its 159 and
// 160 read as degrees.
constexpr double kDegree = 0.017453292519943295;
// Key of the light's entry in its extension dictionary. photometricRecord looks it up by this
// exact text, so it has to equal the key that decomposeForSave writes.
const OdChar kPhotometric[] = u"ADSK_XREC_PHOTOMETRICLIGHTINFO";

// Registers the light class for the length of one test and gives the tests direct access to the
// light's data. The round-trip tests all build their source with photometricLight and check the
// result with expectSamePhotometricData, so a field added to one helper belongs in the other too.
class LightEntity : public ::testing::Test {
protected:
  // Declared before the drawing, so it is constructed first and destroyed last, and the drawing
  // lives wholly inside it.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  LightEntity() { OdDbLight::registerClass(); }
  ~LightEntity() override {
    // Members are destroyed after this body has run, so without the release the fixture would
    // still hold the database, and the lights in it, when the class is unregistered.
    drawing.database.release();
    OdDbLight::unregisterClass();
  }

  // The cast is unchecked and holds for lights alone. The pointer it returns is writable even for
  // a const light, and writes through it pass by the setters and their access check.
  static OdDbLightImpl* impl(const OdDbLight* light) {
    return static_cast<OdDbLightImpl*>(OdDbObjectImpl::getImpl(light));
  }

  // A point light with photometric data that differs from the defaults everywhere.
  static OdDbLightPtr photometricLight() {
    const OdDbLightPtr light = OdDbLight::createObject();
    light->setName(u"Lamp");
    light->setLightType(OdDbLight::kWebLight);
    light->setPosition(OdGePoint3d(1.0, 2.0, 3.0));
    light->setTargetLocation(OdGePoint3d(1.0, 5.0, 0.0));
    // From here on the fields are written straight into the data. A new light has 3600 as colour
    // temperature, 16 samples and preset 0, so 5000, 32 and 7 reveal a field that a round trip
    // drops.
    OdDbLightImpl* data = impl(light);
    data->m_hasPhotometricData = true;
    data->m_photometricMethod = 2;
    data->m_photometricIntensity = 100.0;
    data->m_illuminanceDistance = 2.5;
    data->m_lampColorType = 0;
    data->m_lampColorTemperature = 5000.0;
    data->m_lampColorPreset = 7;
    data->m_webFile = u"lamp.ies";
    data->m_webRotation[1] = 0.5;
    data->m_shadow.m_samples = 32;
    data->m_shadow.m_shapeVisible = true;
    data->m_shadow.m_shapeRadius = 0.25;
    data->m_hasTarget = true;
    data->m_glyphDisplay = 2;
    data->m_auxiliaryAngles[1] = 0.75;
    return light;
  }

  // The flag is checked on the second light only, so the argument order matters: the source comes
  // first, the copy second. Most values must match exactly; the auxiliary angle and the axis get
  // 1e-12 for rounding. Of the arrays, only the elements that photometricLight changes are
  // compared.
  static void expectSamePhotometricData(const OdDbLight* expected, const OdDbLight* actual) {
    const OdDbLightImpl* a = impl(expected);
    const OdDbLightImpl* b = impl(actual);
    EXPECT_TRUE(b->m_hasPhotometricData);
    EXPECT_EQ(b->m_photometricMethod, a->m_photometricMethod);
    EXPECT_EQ(b->m_photometricIntensity, a->m_photometricIntensity);
    EXPECT_EQ(b->m_illuminanceDistance, a->m_illuminanceDistance);
    EXPECT_EQ(b->m_lampColorType, a->m_lampColorType);
    EXPECT_EQ(b->m_lampColorTemperature, a->m_lampColorTemperature);
    EXPECT_EQ(b->m_lampColorPreset, a->m_lampColorPreset);
    EXPECT_EQ(b->m_webFile, a->m_webFile);
    EXPECT_EQ(b->m_webRotation[1], a->m_webRotation[1]);
    EXPECT_EQ(b->m_shadow.m_samples, a->m_shadow.m_samples);
    EXPECT_EQ(b->m_shadow.m_shapeVisible, a->m_shadow.m_shapeVisible);
    EXPECT_EQ(b->m_shadow.m_shapeRadius, a->m_shadow.m_shapeRadius);
    EXPECT_EQ(b->m_hasTarget, a->m_hasTarget);
    EXPECT_EQ(b->m_glyphDisplay, a->m_glyphDisplay);
    EXPECT_NEAR(b->m_auxiliaryAngles[1], a->m_auxiliaryAngles[1], 1e-12);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(b->m_horizontalAxis[i], a->m_horizontalAxis[i], 1e-12);
  }

  // Gives a null pointer when the object has no extension dictionary, so a caller can test for a
  // missing record without checking the dictionary first.
  static OdDbXrecordPtr photometricRecord(const OdDbObject* object) {
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(object->extensionDictionary().openObjectOrNull());
    return dictionary.isNull() ? OdDbXrecordPtr()
                               : OdDbXrecord::cast(dictionary->openEntryByName(kPhotometric));
  }

  // Walks the object's extended data item by item; an empty chain gives false. The group code is
  // tested before the text, so getString is asked only of items with the string code 1000.
  static bool hasVersionMarker(const OdDbObject* object) {
    for (OdResBufPtr item = object->getXData(u"ACAD"); !item.isNull(); item = item->next())
      if (item->groupCode() == 1000 && item->getString() == u"AcDbSavedByObjectVersion")
        return true;
    return false;
  }
};

TEST_F(LightEntity, ANewLightIsAWhiteSpotLightAimedAtOneOneOne) {
  const OdDbLightPtr light = OdDbLight::createObject();
  EXPECT_EQ(light->lightType(), OdDbLight::kSpotLight);
  EXPECT_EQ(int(light->drawableType()), 3);
  EXPECT_TRUE(light->isOn());
  EXPECT_EQ(light->position(), OdGePoint3d(0.0, 0.0, 0.0));
  EXPECT_EQ(light->targetLocation(), OdGePoint3d(1.0, 1.0, 1.0));
  EXPECT_EQ(int(light->lightColor().colorMethod()), 0xC2); // by colour
  // The mask drops the top byte, which holds the colour method, and leaves red, green and blue at
  // 255.
  EXPECT_EQ(light->lightColor().color() & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(light->intensity(), 1.0);
  // These are 45 and 50 degrees in radians, so the default falloff lies five degrees outside the
  // hotspot.
  EXPECT_EQ(light->hotspotAngle(), 0.7853981633974483);
  EXPECT_EQ(light->falloffAngle(), 0.8726646259971648);
  EXPECT_EQ(light->shadowParameters().m_mapSize, 256);
  EXPECT_EQ(light->lightAttenuation().m_endLimit, 10.0);
  // The photometric fields have their defaults even while the flag says that the light carries no
  // such data, so they are read from the data directly.
  const OdDbLightImpl* data = impl(light);
  EXPECT_FALSE(data->m_hasPhotometricData);
  EXPECT_EQ(data->m_photometricIntensity, 1500.0);
  EXPECT_EQ(data->m_lampColorTemperature, 3600.0);
  EXPECT_EQ(data->m_lampColorPreset, 0);
  EXPECT_EQ(data->m_shadow.m_samples, 16);
  EXPECT_EQ(data->m_shadow.m_shapeKind, 4);
}

TEST_F(LightEntity, HotspotAndFalloffAreClampedAfterTheFalloffFollowsTheHotspot) {
  struct Row {
    double hotspot, falloff, storedHotspot, storedFalloff;
  };
  // Equal angles push the falloff one degree past the hotspot. 3.0 radians is about 172 degrees,
  // so the hotspot stops at 159 degrees and the falloff at 160. Negative angles end at 0 and 1
  // degree. The last pair already fits and is stored as given.
  const Row rows[] = {{0.5, 0.5, 0.5, 0.5 + kDegree},
                      {3.0, 1.0, 159.0 * kDegree, 160.0 * kDegree},
                      {-1.0, -1.0, 0.0, kDegree},
                      {0.2, 0.4, 0.2, 0.4}};
  // One light serves all rows, and the last row leaves 0.2 and 0.4 in it. The refusals below
  // compare with these two numbers, so a row added at the end changes what they must expect.
  const OdDbLightPtr light = OdDbLight::createObject();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.hotspot);
    light->setHotspotAndFalloff(row.hotspot, row.falloff);
    EXPECT_NEAR(light->hotspotAngle(), row.storedHotspot, 1e-15);
    EXPECT_NEAR(light->falloffAngle(), row.storedFalloff, 1e-15);
  }
  // An angle that is no number is refused: the angles stored last stay.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each pair has one valid angle beside the bad one. Neither 0.4 nor 0.1 may be stored alone: the
  // call takes both angles or none.
  for (const auto& [hotspot, falloff] : {std::pair(nan, 0.4), std::pair(0.1, nan)}) {
    light->setHotspotAndFalloff(hotspot, falloff);
    EXPECT_EQ(light->hotspotAngle(), 0.2);
    EXPECT_EQ(light->falloffAngle(), 0.4);
  }
}

TEST_F(LightEntity, TheHorizontalAxisLiesAcrossTheHorizontalDirection) {
  struct Row {
    OdGeVector3d direction;
    OdGeVector3d axis;
  };
  // The axis is the horizontal part of the direction turned a quarter clockwise: (x, y) becomes
  // (y, -x) over its length. For (3, 4, 9) the length is 5, which gives (0.8, -0.6, 0); the 9
  // plays no part. A vertical direction has no horizontal part, and the world x axis is used.
  const Row rows[] = {{OdGeVector3d(0.0, 0.0, -1.0), OdGeVector3d(1.0, 0.0, 0.0)},
                      {OdGeVector3d(1.0, 0.0, 0.0), OdGeVector3d(0.0, -1.0, 0.0)},
                      {OdGeVector3d(0.0, 1.0, 0.0), OdGeVector3d(1.0, 0.0, 0.0)},
                      {OdGeVector3d(3.0, 4.0, 9.0), OdGeVector3d(0.8, -0.6, 0.0)}};
  const OdDbLightPtr light = OdDbLight::createObject();
  light->setPosition(OdGePoint3d(5.0, -2.0, 1.0));
  for (const Row& row : rows) {
    light->setLightDirection(row.direction);
    EXPECT_TRUE(light->horizontalAxis().isEqualTo(row.axis)) << row.direction.x;
    // The position stays and the target moves, by the direction as given and not by its unit
    // vector: (3, 4, 9) puts the target at (8, 2, 10).
    EXPECT_EQ(light->targetLocation(), OdGePoint3d(5.0, -2.0, 1.0) + row.direction);
  }
  // A transform moves target and position and turns the axis with them.
  light->setLightDirection(OdGeVector3d(1.0, 0.0, 0.0));
  // A quarter turn about z takes (x, y) to (-y, x). The position (5, -2, 1) goes to (2, 5, 1), and
  // the axis (0, -1, 0) of the direction set just above goes to (1, 0, 0).
  ASSERT_EQ(light->transformBy(OdGeMatrix3d::rotation(M_PI / 2.0, OdGeVector3d::kZAxis)), eOk);
  EXPECT_TRUE(light->position().isEqualTo(OdGePoint3d(2.0, 5.0, 1.0)));
  EXPECT_TRUE(light->horizontalAxis().isEqualTo(OdGeVector3d(1.0, 0.0, 0.0)));
}

TEST_F(LightEntity, SettersNeedWriteAccessAndShadowSettingsCopyTheBasicFour) {
  const OdDbLightPtr light = OdDbLight::createObject();
  OdGiLightShadowSettings shadow;
  shadow.m_shadowsOn = false;
  shadow.m_mapSize = 1024;
  // This value must not arrive: the setter leaves the sample count alone, so the light still
  // answers with its default of 16.
  shadow.m_samples = 99;
  light->setShadowParameters(shadow);
  EXPECT_FALSE(light->shadowParameters().m_shadowsOn);
  EXPECT_EQ(light->shadowParameters().m_mapSize, 1024);
  EXPECT_EQ(light->shadowParameters().m_samples, 16);

  drawing.database->addObject(light.get());
  // Setters work on a light outside a database and on one still open for writing. Giving up write
  // access is what makes the next setter throw, and the throw must come before the value changes.
  light->downgradeToRead();
  EXPECT_THROW(light->setIntensity(2.0), OdError);
  EXPECT_EQ(light->intensity(), 1.0);
}

TEST_F(LightEntity, DwgRecordsCarryPhotometricDataOnlyForCopyFilers) {
  const OdDbLightPtr source = photometricLight();
  // Neither angle is a default, and the pair already fits the clamp, so 0.6 can be compared
  // exactly after the read.
  source->setHotspotAndFalloff(0.3, 0.6);
  for (const OdDb::FilerType type : {OdDb::kFileFiler, OdDb::kCopyFiler}) {
    SCOPED_TRACE(int(type));
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(type, OdDb::kAC1021);
    source->writeDwgFields(filer.get());
    filer->rewind();
    const OdDbLightPtr copy = OdDbLight::createObject();
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    // The reader must use up exactly what the writer put out. A field that one side skips or
    // handles twice shows here even if the values below happen to agree.
    EXPECT_EQ(filer->readPosition(), filer->values().size());
    EXPECT_EQ(copy->name(), OdString(u"Lamp"));
    EXPECT_EQ(copy->lightType(), OdDbLight::kWebLight);
    EXPECT_EQ(copy->falloffAngle(), 0.6);
    EXPECT_EQ(copy->targetLocation(), OdGePoint3d(1.0, 5.0, 0.0));
    // The file record leaves the photometric data out, and the copy's flag stays false. In file
    // saves the data travels in the xrecord instead.
    if (type == OdDb::kFileFiler)
      EXPECT_FALSE(copy->hasPhotometricData());
    else
      expectSamePhotometricData(source, copy);
  }
}

TEST_F(LightEntity, DwgShadowMapSizeIsKeptOnlyForPowersOfTwoFrom64To4096) {
  // 100 is in range but no power of two; 32 and 8192 are powers of two outside the range. All
  // three read back as 256, the size of a new light. 256 itself is not among the kept sizes, since
  // it could not be told from that default.
  for (const auto& [size, kept] :
       {std::pair{512, true}, {4096, true}, {100, false}, {32, false}, {8192, false}}) {
    SCOPED_TRACE(size);
    const OdDbLightPtr source = OdDbLight::createObject();
    impl(source)->m_shadow.m_mapSize = OdUInt16(size);
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
    source->writeDwgFields(filer.get());
    filer->rewind();
    const OdDbLightPtr copy = OdDbLight::createObject();
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    EXPECT_EQ(copy->shadowParameters().m_mapSize, kept ? size : 256);
  }
}

TEST_F(LightEntity, DxfRecordsRoundTripAndTheLimitsDefaultWhenAbsent) {
  const OdDbLightPtr source = photometricLight();
  OdGiLightAttenuation attenuation;
  attenuation.m_startLimit = 2.0;
  attenuation.m_endLimit = 20.0;
  source->setLightAttenuation(attenuation);
  OdCmColor color;
  color.setColorIndex(3);
  source->setLightColor(color);
  // The copy filer is what makes the writer add the photometric block that the comparison at the
  // end of this part needs.
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kCopyFiler, OdDb::kAC1021);
  source->writeDxfFields(filer.get());
  filer->rewind();
  const OdDbLightPtr copy = OdDbLight::createObject();
  ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
  EXPECT_EQ(copy->lightColor().colorIndex(), 3);
  EXPECT_EQ(copy->lightAttenuation().m_startLimit, 2.0);
  EXPECT_EQ(copy->lightAttenuation().m_endLimit, 20.0);
  EXPECT_NEAR(copy->hotspotAngle(), source->hotspotAngle(), 1e-12);
  expectSamePhotometricData(source, copy);

  // A file record: no photometric block; a light read without 41 and 42 gets 1 and 10, not its
  // previous limits.
  const OdTestDxfFilerPtr fileFiler = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  source->writeDxfFields(fileFiler.get());
  // Group 280 ends the light's main groups here, so nothing of a photometric block follows it.
  EXPECT_EQ(fileFiler->groupCodes().back(), 280);
  const OdTestDxfFilerPtr shortRecord = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  // The qualified call writes the base entity's groups alone, and the light's own groups can then
  // be put in by hand, without 41 and 42.
  source->OdDbEntity::writeDxfFields(shortRecord.get());
  shortRecord->writeSubclassMarker(u"AcDbLight");
  shortRecord->writeInt32(90, 1);
  shortRecord->writeInt16(70, 2);
  shortRecord->rewind();
  // The same copy is read into again on purpose. It still holds limits 2 and 20 from the first
  // record, so 1 and 10 afterwards prove that the reader resets them.
  ASSERT_EQ(copy->readDxfFields(shortRecord.get()), eOk);
  EXPECT_EQ(copy->lightType(), OdDbLight::kPointLight);
  EXPECT_EQ(copy->lightAttenuation().m_startLimit, 1.0);
  EXPECT_EQ(copy->lightAttenuation().m_endLimit, 10.0);
}

TEST_F(LightEntity, DxfReadsTheColourOfASecond90AndStopsAShortPhotometricBlock) {
  const OdDbLightPtr source = OdDbLight::createObject();
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kCopyFiler, OdDb::kAC1021);
  source->OdDbEntity::writeDxfFields(filer.get());
  filer->writeSubclassMarker(u"AcDbLight");
  // The first 90 is the class version; the one after the name is taken as the colour.
  filer->writeInt32(90, 1);
  filer->writeString(1, u"Spotlight1");
  // As an unsigned word this is 0xC3000005: the top byte is the method, the low byte the index 5.
  filer->writeInt32(90, -1023410171); // colour index 5 as a packed word
  filer->writeInt32(91, 100);         // not a power of two: ignored
  filer->writeBool(295, false);
  filer->writeBool(290, false);
  // Inside the photometric block 70 is the method and 41 the illuminance distance, while in the
  // main groups 70 is the light type and 41 the start limit.
  filer->writeInt16(70, 1);
  filer->writeDouble(40, 700.0);
  filer->writeDouble(41, 3.0);
  filer->writeInt16(75, 1); // out of order: the block ends here
  filer->rewind();
  const OdDbLightPtr light = OdDbLight::createObject();
  ASSERT_EQ(light->readDxfFields(filer.get()), eOk);
  EXPECT_EQ(impl(light)->m_classVersion, 1);
  EXPECT_EQ(light->name(), OdString(u"Spotlight1"));
  EXPECT_EQ(light->lightColor().colorIndex(), 5);
  EXPECT_EQ(light->shadowParameters().m_mapSize, 256);
  // What came before the break is kept: the flag, method 1, intensity 700 and distance 3.
  ASSERT_TRUE(light->hasPhotometricData());
  EXPECT_EQ(impl(light)->m_photometricMethod, 1);
  EXPECT_EQ(impl(light)->m_photometricIntensity, 700.0);
  EXPECT_EQ(impl(light)->m_illuminanceDistance, 3.0);
  EXPECT_FALSE(impl(light)->m_shadow.m_shapeVisible);
  // The light type and limits of the main groups are untouched by the block's 70 and 41.
  EXPECT_EQ(light->lightType(), OdDbLight::kSpotLight);
  EXPECT_EQ(light->lightAttenuation().m_startLimit, 1.0);
}

TEST_F(LightEntity, FileSavesKeepPhotometricDataInTheXrecordUntilTheLoad) {
  for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1021}) {
    SCOPED_TRACE(int(version));
    const OdDbLightPtr light = photometricLight();
    drawing.database->addObject(light.get());
    // Moves a copy of the photometric data into the xrecord, as a save does before it writes the
    // fields. The light keeps its own values, which the comparison below relies on.
    impl(light)->decomposeForSave(light, OdDb::kDwg, version);
    const OdDbXrecordPtr record = photometricRecord(light);
    ASSERT_FALSE(record.isNull());
    EXPECT_EQ(record->getResBufChain()->groupCode(), 300);
    // Only the older of the two versions gets the marker in its extended data.
    EXPECT_EQ(hasVersionMarker(light), version == OdDb::kAC1015);

    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, version, drawing.database);
    light->writeDwgFields(filer.get());
    filer->rewind();
    const OdDbLightPtr loaded = OdDbLight::createObject();
    drawing.database->addObject(loaded.get());
    ASSERT_EQ(loaded->readDwgFields(filer.get()), eOk);
    // Reading the fields does not bring the data back; composeForLoad does, from the xrecord. It
    // has to run after the read, since the loaded light knows of its dictionary only through the
    // fields just read.
    EXPECT_FALSE(loaded->hasPhotometricData());
    impl(loaded)->composeForLoad(loaded, OdDb::kDwg, version, nullptr);
    expectSamePhotometricData(light, loaded);
    // The load also removes the dictionary and the marker, so nothing that served the file format
    // stays on the light.
    EXPECT_TRUE(loaded->extensionDictionary().isNull());
    EXPECT_FALSE(hasVersionMarker(loaded));
  }
}

TEST_F(LightEntity, ReleasesBeforeTheLightEraseIt) {
  struct Row {
    OdDb::DwgVersion version;
    OdDb::SaveType format;
    bool erased;
  };
  // R12 writers leave lights out themselves, reporting them.
  const Row rows[] = {{OdDb::kAC1009, OdDb::kDwg, false},
                      {OdDb::kAC1014, OdDb::kDxf, true},
                      {OdDb::kAC1014, OdDb::kDwg, false},
                      {OdDb::kAC1015, OdDb::kDxf, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.version) * 10 + int(row.format));
    const OdDbLightPtr light = OdDbLight::createObject();
    // The light needs an object id in a database, as the erasure is read from the id afterwards.
    drawing.database->addObject(light.get());
    impl(light)->decomposeForSave(light, row.format, row.version);
    EXPECT_EQ(light->objectId().isErased(), row.erased);
  }
}

} // namespace
