// Lights of corpus drawings: "Spotlight1" of the 2000 example read from DXF and DWG with its
// photometric data from the file's xrecord, kept field by field through saves to later releases,
// and left out of an R14 DXF file while it stays in memory.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/entities/render/OdDbLight.h"
#include "database/entities/render/OdDbLightImpl.h"
#include "fileio/dxf/tests/DxfWriterTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace dxf_test;

// Pi / 180, for turning degrees into the radians that the light's angles are held in: 45.0 *
// kDegree is about 0.7854.
constexpr double kDegree = 0.017453292519943295;

// The first light of the drawing named so, or null.
OdDbLightPtr lightNamed(OdDbDatabase* database, const OdString& name) {
  // The search walks the database's whole handle map rather than one block's entities, so a light
  // is found whichever block owns it. Objects that do not open or are not lights come out of the
  // cast as null and are passed over.
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbLightPtr light = OdDbLight::cast(OdDbObjectId(it.stub()).openObjectOrNull());
    if (!light.isNull() && light->name() == name)
      return light;
  }
  return OdDbLightPtr();
}

// The static_cast is unchecked, so the argument must really be a light. The pointer is borrowed:
// keep the light's smart pointer alive while using it.
const OdDbLightImpl* impl(const OdDbLight* light) {
  return static_cast<const OdDbLightImpl*>(OdDbObjectImpl::getImpl(light));
}

// A failed read is recorded with EXPECT because ASSERT macros need a function returning void. The
// test then carries on and the result may be null, so callers assert on it before use.
OdDbDatabasePtr load(DxfEngineScope& scope, const OdStreamBufPtr& stream) {
  OdDbDatabasePtr database;
  EXPECT_EQ(errorCodeOf([&] { database = scope.host().readDrawingStream(stream, false, false); }),
            eOk);
  return database;
}

// The checks are all non-fatal, so one run reports every field that differs. Most values must
// match exactly; the two cone angles and the horizontal axis may differ by up to 1e-12, which
// leaves room for rounding when a file stores angles in degrees.
void expectSameLight(const OdDbLight* expected, const OdDbLight* actual) {
  const OdDbLightImpl* a = impl(expected);
  const OdDbLightImpl* b = impl(actual);
  EXPECT_EQ(b->m_name, a->m_name);
  EXPECT_EQ(b->m_lightType, a->m_lightType);
  EXPECT_EQ(b->m_on, a->m_on);
  EXPECT_EQ(b->m_lightColor.colorIndex(), a->m_lightColor.colorIndex());
  EXPECT_EQ(b->m_intensity, a->m_intensity);
  EXPECT_TRUE(b->m_position.isEqualTo(a->m_position));
  EXPECT_TRUE(b->m_target.isEqualTo(a->m_target));
  EXPECT_NEAR(b->m_hotspot, a->m_hotspot, 1e-12);
  EXPECT_NEAR(b->m_falloff, a->m_falloff, 1e-12);
  EXPECT_EQ(b->m_shadow.m_shadowsOn, a->m_shadow.m_shadowsOn);
  EXPECT_EQ(b->m_shadow.m_mapSize, a->m_shadow.m_mapSize);
  EXPECT_EQ(b->m_shadow.m_softness, a->m_shadow.m_softness);
  EXPECT_EQ(b->m_shadow.m_samples, a->m_shadow.m_samples);
  EXPECT_EQ(b->m_hasPhotometricData, a->m_hasPhotometricData);
  EXPECT_EQ(b->m_photometricIntensity, a->m_photometricIntensity);
  EXPECT_EQ(b->m_illuminanceDistance, a->m_illuminanceDistance);
  EXPECT_EQ(b->m_lampColorType, a->m_lampColorType);
  EXPECT_EQ(b->m_lampColorTemperature, a->m_lampColorTemperature);
  EXPECT_EQ(b->m_hasTarget, a->m_hasTarget);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(b->m_horizontalAxis[i], a->m_horizontalAxis[i], 1e-12);
}

// GoogleTest builds a new fixture for each test, and the scope, being a member, outlives the
// databases and lights held as locals in the test body.
class LightCorpus : public ::testing::Test {
protected:
  DxfEngineScope m_scope;
};

} // namespace

TEST_F(LightCorpus, SpotlightOfThe2000ExampleReadsWithItsPhotometricData) {
  // Both formats of the drawing must give the same values, so a single set of expectations serves
  // the DXF and the DWG reader.
  for (const char* file : {"libredwg/example_2000.dxf", "libredwg/example_2000.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = load(m_scope, corpusStream(file));
    ASSERT_FALSE(database.isNull());
    const OdDbLightPtr light = lightNamed(database, u"Spotlight1");
    ASSERT_FALSE(light.isNull());
    EXPECT_EQ(light->lightType(), OdDbLight::kSpotLight);
    EXPECT_TRUE(light->isOn());
    EXPECT_EQ(light->intensity(), 5.4);
    EXPECT_NEAR(light->hotspotAngle(), 45.0 * kDegree, 1e-12);
    EXPECT_NEAR(light->falloffAngle(), 50.0 * kDegree, 1e-12);
    EXPECT_TRUE(light->shadowParameters().m_shadowsOn);
    EXPECT_EQ(light->shadowParameters().m_mapSize, 256);
    EXPECT_EQ(light->lightColor().colorIndex(), 5);
    const OdDbLightImpl* data = impl(light);
    // Fatal, since the photometric values below mean nothing when the flag is unset.
    ASSERT_TRUE(data->m_hasPhotometricData);
    EXPECT_EQ(data->m_photometricIntensity, 1500.0);
    EXPECT_EQ(data->m_illuminanceDistance, 1.0);
    EXPECT_EQ(data->m_lampColorType, 1);
    EXPECT_EQ(data->m_lampColorTemperature, 3600.0);
    EXPECT_EQ(data->m_shadow.m_samples, 16);
    EXPECT_TRUE(data->m_hasTarget);
    EXPECT_NEAR(data->m_horizontalAxis[0], 1.0, 1e-12);
    EXPECT_NEAR(data->m_horizontalAxis[1], 0.0, 1e-12);
    EXPECT_NEAR(data->m_horizontalAxis[2], 0.0, 1e-12);
    // Once loaded, the photometric values live in the light's own fields; neither an extension
    // dictionary nor ACAD xdata may remain on it.
    EXPECT_TRUE(light->extensionDictionary().isNull());
    EXPECT_TRUE(light->getXData(u"ACAD").isNull());
  }
}

TEST_F(LightCorpus, SavesKeepTheSpotlightAndR14DxfLeavesItOutOfTheFileOnly) {
  for (const char* file : {"libredwg/example_2000.dxf", "libredwg/example_2000.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = load(m_scope, corpusStream(file));
    ASSERT_FALSE(database.isNull());
    const OdDbLightPtr light = lightNamed(database, u"Spotlight1");
    ASSERT_FALSE(light.isNull());
    // One database goes through all ten saves, two types by five versions, so anything an earlier
    // save changed or dropped in memory can show up in a later pass.
    for (const OdDb::SaveType type : {OdDb::kDwg, OdDb::kDxf}) {
      for (const OdDb::DwgVersion version :
           {OdDb::kAC1014, OdDb::kAC1015, OdDb::kAC1018, OdDb::kAC1024, OdDb::kAC1027}) {
        SCOPED_TRACE(int(type) * 100 + int(version));
        const OdStreamBufPtr stream = memoryStream(std::string());
        ASSERT_EQ(errorCodeOf([&] { database->writeDrawing(stream, type, version, false); }), eOk);
        // The save's preparation is undone: the light is unchanged in memory.
        const OdDbLightPtr after = lightNamed(database, u"Spotlight1");
        ASSERT_FALSE(after.isNull());
        expectSameLight(light, after);
        EXPECT_TRUE(after->extensionDictionary().isNull());
        // The written bytes are copied into a new stream, so reading does not depend on where the
        // save left the first one.
        const OdDbDatabasePtr read = load(m_scope, memoryStream(streamText(stream)));
        ASSERT_FALSE(read.isNull());
        const OdDbLightPtr reread = lightNamed(read, u"Spotlight1");
        // R14 DXF files leave the light out; R14 DWG files keep it.
        if (version == OdDb::kAC1014 && type == OdDb::kDxf) {
          EXPECT_TRUE(reread.isNull());
          // Without this the null light would fail the assertion below and end the test before the
          // remaining versions.
          continue;
        }
        ASSERT_FALSE(reread.isNull());
        // The comparison is with the light first loaded, not with the previous round trip, so each
        // save is judged by itself.
        expectSameLight(light, reread);
        EXPECT_TRUE(reread->getXData(u"ACAD").isNull());
      }
    }
  }
}
