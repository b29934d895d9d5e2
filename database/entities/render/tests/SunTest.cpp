// The sun: its settings, the solar position from date, time and the drawing's geographic
// variables with its cache, the sunlight it hands to distant-light traits, its DWG and DXF
// records, its sky parameters and its save and load conversion.

#include "database/entities/render/OdDbSun.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/render/OdDbSunImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "graphics/vectorise/traits/OdGiLightTraitsImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Used to turn degrees into radians for the tests' own trigonometry; the sun's angles are in
// degrees throughout.
constexpr double kPi = 3.14159265358979323846;
constexpr OdUInt32 kDefaultDay = 2455826; // 21 September 2011
// One hour in milliseconds, the unit of the time of day: 15 * kHour = 54000000 is 15:00.
constexpr OdUInt32 kHour = 3600000;

// Gives each test a fresh drawing with all four geographic variables at zero, so a sun's position
// depends on its date and time alone until a test changes a variable. The scope is declared before
// the drawing, so it is built first and destroyed last.
class SunFixture : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  SunFixture() {
    // The class must be registered before a test calls createObject().
    OdDbSun::registerClass();
    // The geographic variables of Greenwich at noon, local time of zone 0.
    drawing.database->setLATITUDE(0.0);
    drawing.database->setLONGITUDE(0.0);
    drawing.database->setTIMEZONE(0);
    drawing.database->setNORTHDIRECTION(0.0);
  }
  ~SunFixture() override {
    // The database goes first, so that the suns it holds are destroyed while their class is still
    // registered. Left to the member's own destructor, it would go only after unregisterClass().
    drawing.database.release();
    OdDbSun::unregisterClass();
  }

  // Reaches the implementation object behind a sun, for tests that set a field or call a
  // conversion step directly. The cast is unchecked, so the argument has to be a sun.
  static OdDbSunImpl* impl(const OdDbSun* sun) {
    return static_cast<OdDbSunImpl*>(OdDbObjectImpl::getImpl(sun));
  }

  // The sun is added to the drawing because its position is computed from that drawing's
  // variables. It comes back still open for write, so tests can go on calling setters.
  OdDbSunPtr newSun(OdUInt32 msec = 15 * kHour) {
    const OdDbSunPtr sun = OdDbSun::createObject();
    drawing.database->addObject(sun.get());
    OdJulianDateTime time;
    time.setJulianDate(kDefaultDay, msec);
    sun->setDateTime(time);
    return sun;
  }

  // Walks the "ACAD" extended data for the string that a save to an older release leaves. Without
  // such data the chain is null, the loop does not run and the answer is false.
  static bool hasVersionMarker(const OdDbObject* object) {
    for (OdResBufPtr item = object->getXData(u"ACAD"); !item.isNull(); item = item->next())
      if (item->groupCode() == 1000 && item->getString() == u"AcDbSavedByObjectVersion")
        return true;
    return false;
  }
};

using Sun = SunFixture;
using SunFiling = SunFixture;

TEST_F(Sun, ANewSunIsAnOffWhiteSunOfTheSeptemberEquinox2011) {
  const OdDbSunPtr sun = OdDbSun::createObject();
  EXPECT_FALSE(sun->isOn());
  EXPECT_EQ(sun->intensity(), 1.0);
  EXPECT_TRUE(sun->sunColor().isByColor());
  // The mask drops the top byte and compares just the three colour bytes.
  EXPECT_EQ(sun->sunColor().color() & 0xFFFFFFu, 0xFFFFFFu);
  const OdGiLightShadowSettings shadow = sun->shadowParameters();
  EXPECT_TRUE(shadow.m_shadowsOn);
  EXPECT_EQ(shadow.m_shadowKind, 2);
  EXPECT_EQ(shadow.m_mapSize, 256);
  EXPECT_EQ(shadow.m_softness, 1);
  EXPECT_EQ(sun->dateTime().julianDay(), kDefaultDay);
  // 54000000 ms / 3600000 = 15, so a new sun stands at 15:00, which is also the default of
  // newSun().
  EXPECT_EQ(sun->dateTime().msecsPastMidnight(), 54000000u);
  EXPECT_FALSE(sun->isDaylightSavingsOn());
  EXPECT_EQ(OdDbSun::classDescriptor()->name(), OdString(u"AcDbSun"));

  // The setter copies the four basic shadow members only.
  OdGiLightShadowSettings other;
  other.m_shadowsOn = false;
  other.m_shadowKind = 1;
  other.m_mapSize = 1024;
  other.m_softness = 3;
  other.m_samples = 99;
  sun->setShadowParameters(other);
  EXPECT_EQ(sun->shadowParameters().m_mapSize, 1024);
  // The 99 set above is not taken over: the sample count keeps its default of 16.
  EXPECT_EQ(sun->shadowParameters().m_samples, 16);

  // Once the sun is in the database and open for read only, a setter has to throw instead of
  // changing it.
  drawing.database->addObject(sun.get());
  sun->downgradeToRead();
  EXPECT_THROW(sun->setIntensity(2.0), OdError);
}

TEST_F(Sun, ThePositionFollowsTheLocalTimeAndTheGeographicVariables) {
  // 21 September 2011 at the equator, zone 0: the afternoon sun stands in the west, the morning
  // sun in the east; at Greenwich the sun culminates due south near 11:53 UT.
  const OdDbSunPtr afternoon = newSun(15 * kHour);
  // Culmination is near 11:53, so 15:00 is about 187 minutes later. At 4 minutes a degree that is
  // nearly 46.7 degrees past the zenith on the equator, leaving an altitude of about 43.3.
  EXPECT_NEAR(afternoon->altitude(), 43.305, 0.02);
  // Azimuth is signed: 0 is north, positive is east and negative is west.
  EXPECT_NEAR(afternoon->azimuth(), -89.3, 0.5);
  const OdGeVector3d direction = afternoon->sunDirection();
  EXPECT_NEAR(direction.length(), 1.0, 1e-12);
  // East is +x. With altitude 43.3 and azimuth -89.3, x is cos(43.3) * sin(-89.3), about -0.73.
  EXPECT_LT(direction.x, -0.7);
  EXPECT_NEAR(direction.z, std::sin(afternoon->altitude() * kPi / 180.0), 1e-12);

  const OdDbSunPtr morning = newSun(6 * kHour);
  EXPECT_GT(morning->azimuth(), 85.0);
  EXPECT_LT(morning->azimuth(), 95.0);
  EXPECT_GT(morning->sunDirection().x, 0.0);

  // Moving the drawing to the latitude of Greenwich also affects the suns made earlier, so their
  // values are checked before this line.
  drawing.database->setLATITUDE(51.4778);
  const OdDbSunPtr noon = newSun(11 * kHour + 53 * 60000);
  // At culmination the altitude is 90 - 51.48 plus a declination of about 0.75 degrees, which
  // gives 39.27.
  EXPECT_NEAR(noon->altitude(), 39.27, 0.03);
  // Due south lies on the seam between -180 and 180, so a tiny change of time flips the sign. The
  // test therefore checks the magnitude, and then that the result stays in the half-open range
  // from -180 up to but not including 180.
  EXPECT_GT(std::fabs(noon->azimuth()), 179.0);
  EXPECT_GE(noon->azimuth(), -180.0);
  EXPECT_LT(noon->azimuth(), 180.0);
  EXPECT_LT(noon->sunDirection().y, -0.7);

  // The north direction turns the direction about z, not the angles.
  const OdGeVector3d before = noon->sunDirection();
  // A quarter turn of north takes (x, y) to (y, -x): a sun at about (0, -0.77) moves to about
  // (-0.77, 0), and z stays. The new value must show at once, though the direction was already
  // read with the old setting.
  drawing.database->setNORTHDIRECTION(kPi / 2.0);
  EXPECT_TRUE(noon->sunDirection().isEqualTo(OdGeVector3d(before.y, -before.x, before.z)))
      << noon->sunDirection().x;
}

// Each row pairs a local time with the universal time it should mean, and compares the two
// positions. Universal time is local time minus the zone, minus one more hour under daylight
// saving: 8:00 in zone -8000 with saving is 8 + 8 - 1 = 15:00.
TEST_F(Sun, TimeZonesAndDaylightSavingShiftTheUniversalTime) {
  struct Row {
    OdInt32 zone;
    bool daylight;
    OdUInt32 localMsec;
    OdUInt32 universalMsec; // the same position in zone 0
  };
  // Zones are hours * 1000 plus minutes, so 5030 is 5 h 30 min and 20:30 local becomes 15:00.
  const Row rows[] = {
      {-8000, false, 7 * kHour, 15 * kHour},
      {-8000, true, 8 * kHour, 15 * kHour},
      {1000, false, 16 * kHour, 15 * kHour},
      // Daylight-saving time is one hour ahead east of Greenwich too.
      {1000, true, 17 * kHour, 15 * kHour},
      {0, true, 16 * kHour, 15 * kHour},
      {5030, false, 20 * kHour + 30 * 60000, 15 * kHour},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.zone * 10 + int(row.daylight));
    // The previous row left its own zone behind; the reference has to be computed in zone 0.
    drawing.database->setTIMEZONE(0);
    const OdDbSunPtr reference = newSun(row.universalMsec);
    // Both angles are copied now, because the change of TIMEZONE below would make the reference
    // sun compute a new position.
    const double azimuth = reference->azimuth();
    const double altitude = reference->altitude();
    drawing.database->setTIMEZONE(row.zone);
    const OdDbSunPtr sun = newSun(row.localMsec);
    sun->setDaylightSavingsOn(row.daylight);
    EXPECT_NEAR(sun->azimuth(), azimuth, 1e-9);
    EXPECT_NEAR(sun->altitude(), altitude, 1e-9);
  }
  // Setting the variable succeeds, as it stands outside the try block. The minutes part has to be
  // below 60, and the error appears when a sun's position is asked for.
  drawing.database->setTIMEZONE(5060);
  try {
    newSun()->azimuth();
    ADD_FAILURE() << "a zone of 60 minutes was taken";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eOutOfRange);
  }
}

// The position is cached: setters write into the cache, and a change of an input such as the
// latitude discards what they wrote.
TEST_F(Sun, SettersOverwriteThePositionUntilAnInputChanges) {
  const OdDbSunPtr sun = newSun();
  const double computed = sun->azimuth();
  ASSERT_EQ(sun->setAzimuth(0.0), eOk);
  EXPECT_EQ(sun->azimuth(), 0.0);
  // The second read shows that reading does not itself trigger a new computation.
  EXPECT_EQ(sun->azimuth(), 0.0);
  drawing.database->setLATITUDE(10.0);
  EXPECT_NE(sun->azimuth(), 0.0);
  drawing.database->setLATITUDE(0.0);
  // Exact equality is meant: the same inputs must run through the same computation to the same
  // value, with nothing left of the azimuth set by hand.
  EXPECT_EQ(sun->azimuth(), computed);

  // The ranges are degrees: 90 east is taken, beyond a half turn is not.
  struct Row {
    double value;
    OdResult azimuth, altitude;
  };
  // Azimuth takes up to 180 either way, altitude up to 90. NaN needs its own care, since value <
  // low and value > high are both false for it and a check written that way would let it pass.
  const Row rows[] = {{90.0, eOk, eOk},
                      {-90.0, eOk, eOk},
                      {180.0, eOk, eInvalidInput},
                      {-180.5, eInvalidInput, eInvalidInput},
                      {std::nan(""), eInvalidInput, eInvalidInput}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(sun->setAzimuth(row.value), row.azimuth);
    EXPECT_EQ(sun->setAltitude(row.value), row.altitude);
  }
  // The loop leaves the last accepted values behind, azimuth 180 and altitude -90, so both angles
  // are set again. Altitude 0 and azimuth 90 point due east, which is +x.
  ASSERT_EQ(sun->setAltitude(0.0), eOk);
  ASSERT_EQ(sun->setAzimuth(90.0), eOk);
  EXPECT_TRUE(sun->sunDirection().isEqualTo(OdGeVector3d(1.0, 0.0, 0.0)));

  // A vertical direction has no horizontal part to take an azimuth from; the sun then reports 0.
  sun->setSunDirection(OdGeVector3d(0.0, 0.0, 1.0));
  EXPECT_EQ(sun->altitude(), 90.0);
  EXPECT_EQ(sun->azimuth(), 0.0);
  sun->setSunDirection(OdGeVector3d(0.0, -2.0, 2.0)); // kept as given, not unit
  // (0, -2, 2) points south and rises as much as it runs, hence 180 and 45 degrees. The sign of
  // 180 is left open.
  EXPECT_NEAR(std::fabs(sun->azimuth()), 180.0, 1e-12);
  EXPECT_NEAR(sun->altitude(), 45.0, 1e-12);
  EXPECT_EQ(sun->sunDirection(), OdGeVector3d(0.0, -2.0, 2.0));
}

TEST_F(Sun, PolesRefractionAndASunOutsideADatabase) {
  drawing.database->setLATITUDE(90.0);
  // Every direction from the north pole is south, reported as -180 because the range excludes
  // +180; from the south pole every direction is north, 0. The values are exact, not merely near.
  EXPECT_EQ(newSun()->azimuth(), -180.0);
  drawing.database->setLATITUDE(-90.0);
  EXPECT_EQ(newSun()->azimuth(), 0.0);

  // The argument is the zenith angle in degrees, and the result is the correction in degrees.
  EXPECT_EQ(oddbAtmosphericRefraction(4.0), 0.0); // elevation 86
  // The polynomial takes the elevation, here 90 - 85 = 5, and yields arc seconds: 574.625 / 3600
  // is about 0.1596 degrees.
  const double atFive =
      (1735.0 + 5.0 * (-518.2 + 5.0 * (103.4 + 5.0 * (-12.79 + 5.0 * 0.711)))) / 3600.0;
  EXPECT_DOUBLE_EQ(oddbAtmosphericRefraction(85.0), atFive);
  // The branches meet: just above 5 degrees the tangent series gives nearly the same.
  EXPECT_NEAR(oddbAtmosphericRefraction(84.999), atFive, 0.002);
  // Below the horizon another formula applies. At elevation -1 the two minus signs cancel, giving
  // about 1190 arc seconds, or 0.33 degrees.
  EXPECT_NEAR(oddbAtmosphericRefraction(91.0), -20.774 / std::tan(-1.0 * kPi / 180.0) / 3600.0,
              1e-15);

  // The position needs the drawing's variables: a catchable OdError, not a bare code.
  const OdDbSunPtr loose = OdDbSun::createObject();
  // Lambdas have distinct types, so each is wrapped in the same std::function type to fit one
  // braced list.
  for (const auto& query :
       {std::function<void()>([&] { loose->azimuth(); }),
        std::function<void()>([&] { loose->setAltitude(1.0); }), std::function<void()>([&] {
          // Sky parameters include the sun's direction, so reading them needs the drawing just as
          // the angles do.
          OdGiSkyParametersRecord sky;
          loose->skyParameters(sky);
        })}) {
    try {
      query();
      ADD_FAILURE() << "no error outside a database";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eNoDatabase);
    }
  }
}

TEST_F(Sun, HandsItselfToDistantLightTraitsAsSunlight) {
  // The trait classes have to be initialised before objects of them are created.
  OdGiDistantLightTraitsImpl::rxInit();
  OdGiPointLightTraitsImpl::rxInit();
  {
    // The inner block ends the life of the trait objects before their classes are uninitialised
    // below.
    const OdDbSunPtr sun = newSun();
    sun->setOn(true);
    sun->setIntensity(2.5);
    OdCmColor color;
    color.setColorIndex(2);
    sun->setSunColor(color);
    const auto traits = OdRxObjectImpl<OdGiDistantLightTraitsImpl>::createObject();
    EXPECT_EQ(sun->setAttributes(traits.get()), 0u);
    EXPECT_TRUE(traits->isOn());
    EXPECT_EQ(traits->intensity(), 2.5);
    OdCmPackedColor packed;
    traits->lightColor(packed);
    EXPECT_EQ(packed.colorIndex(), 2);
    EXPECT_TRUE(traits->isSunlight());
    OdGeVector3d direction;
    traits->lightDirection(direction);
    // The traits receive exactly the vector that sunDirection() returns, so no tolerance is
    // needed.
    EXPECT_EQ(direction, sun->sunDirection());
    OdGiLightShadowSettings shadow;
    traits->shadowSettings(shadow);
    EXPECT_EQ(shadow.m_shadowKind, 2);

    const auto point = OdRxObjectImpl<OdGiPointLightTraitsImpl>::createObject();
    // A sun can only describe itself to distant-light traits; other traits raise an error and are
    // not silently ignored.
    EXPECT_THROW(sun->setAttributes(point.get()), OdError);
  }
  // Undone in the reverse order of the initialisation above.
  OdGiPointLightTraitsImpl::rxUninit();
  OdGiDistantLightTraitsImpl::rxUninit();
}

// Writes a sun to a memory filer and reads it into a new one. Each row pairs a stored time and map
// size with the values expected after reading, as the reader repairs both.
TEST_F(SunFiling, DwgRecordsKeepEveryMemberAndClampTheTime) {
  const OdDbSunPtr source = newSun();
  source->setOn(true);
  source->setIntensity(0.75);
  OdCmColor color;
  color.setRGB(10, 20, 30);
  source->setSunColor(color);
  OdGiLightShadowSettings shadow;
  shadow.m_shadowsOn = false;
  shadow.m_shadowKind = 1;
  shadow.m_mapSize = 512;
  shadow.m_softness = 4;
  source->setShadowParameters(shadow);
  source->setDaylightSavingsOn(true);
  struct Row {
    OdUInt32 msec, readMsec;
    OdUInt16 mapSize, readMapSize;
  };
  // A day's last millisecond is 86399999, so 86400000 is one too many and is clamped. 0xFFFFFFFF
  // must clamp to the same end, which works only if the time is treated as unsigned and not as -1.
  // Map sizes 100 and 8192 are not accepted and become 256.
  const Row rows[] = {{36000000, 36000000, 512, 512},
                      {86400000, 86399999, 100, 256},
                      {0xFFFFFFFF, 86399999, 8192, 256}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.msec);
    OdJulianDateTime time;
    time.setJulianDate(2460940, row.msec);
    source->setDateTime(time);
    // Written straight into the field, so that the record holds exactly the row's size, valid or
    // not.
    impl(source)->m_shadowMapSize = row.mapSize;
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
    source->writeDwgFields(filer.get());
    filer->rewind();
    const OdDbSunPtr copy = OdDbSun::createObject();
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    // Every value written must also be consumed; a field missing on the reading side would leave
    // the position short of the end.
    EXPECT_EQ(filer->readPosition(), filer->values().size());
    EXPECT_TRUE(copy->isOn());
    EXPECT_EQ(copy->intensity(), 0.75);
    EXPECT_EQ(copy->sunColor(), color);
    EXPECT_FALSE(copy->shadowParameters().m_shadowsOn);
    EXPECT_EQ(copy->shadowParameters().m_shadowKind, 1);
    EXPECT_EQ(copy->shadowParameters().m_softness, 4);
    EXPECT_EQ(copy->shadowParameters().m_mapSize, row.readMapSize);
    EXPECT_EQ(copy->dateTime().julianDay(), 2460940u);
    EXPECT_EQ(copy->dateTime().msecsPastMidnight(), row.readMsec);
    EXPECT_TRUE(copy->isDaylightSavingsOn());
  }

  // A class version below 1 ends the record: the members keep their values.
  const OdTestDwgFilerPtr old = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  // The qualified call writes the base class part alone, so that the sun's own part can be made up
  // by hand.
  source->OdDbObject::writeDwgFields(old.get());
  old->writeInt32(0);
  // If the reader went on past version 0, this value would switch the sun on.
  old->writeBool(true);
  old->rewind();
  const OdDbSunPtr copy = OdDbSun::createObject();
  ASSERT_EQ(copy->readDwgFields(old.get()), eOk);
  EXPECT_FALSE(copy->isOn());
}

TEST_F(SunFiling, DxfRecordsHaveTheirOrderAndTakeOnlyValidMapSizes) {
  // Outside a database: the records carry no handles to resolve.
  const OdDbSunPtr source = OdDbSun::createObject();
  OdCmColor color;
  color.setRGB(10, 20, 30);
  source->setSunColor(color);
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  source->writeDxfFields(filer.get());
  const std::vector<int> codes = filer->groupCodes();
  const std::vector<int> expected = {100, 90, 290, 63, 421, 40, 291, 91, 92, 292, 70, 71, 280};
  // The base class writes its groups first, so only the tail of the list is compared. The RGB
  // colour accounts for both 63 and 421.
  EXPECT_EQ(std::vector<int>(codes.end() - long(expected.size()), codes.end()), expected);

  filer->rewind();
  const OdDbSunPtr copy = OdDbSun::createObject();
  ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
  EXPECT_EQ(copy->sunColor(), color);
  EXPECT_EQ(copy->dateTime(), source->dateTime());

  // As in DWG, an unacceptable size reads as 256; 4096 is still accepted, and a negative size is
  // not.
  for (const auto& [size, read] : {std::pair{100, 256}, {512, 512}, {4096, 4096}, {-64, 256}}) {
    SCOPED_TRACE(size);
    const OdTestDxfFilerPtr groups = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
    source->OdDbObject::writeDxfFields(groups.get());
    groups->writeSubclassMarker(u"AcDbSun");
    // 90000000 ms is 25 hours, past the end of a day, and comes back unchanged.
    groups->writeInt32(92, 90000000); // not clamped from DXF
    groups->writeInt16(71, OdInt16(size));
    groups->writeInt16(73, 5); // unknown: skipped
    groups->rewind();
    const OdDbSunPtr sun = OdDbSun::createObject();
    ASSERT_EQ(sun->readDxfFields(groups.get()), eOk);
    EXPECT_EQ(sun->shadowParameters().m_mapSize, read);
    EXPECT_EQ(sun->dateTime().msecsPastMidnight(), 90000000u);
    // No day group was written, so the day keeps the default of a new sun.
    EXPECT_EQ(sun->dateTime().julianDay(), kDefaultDay);
  }

  // Without the subclass nothing is read.
  const OdTestDxfFilerPtr bare = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  source->OdDbObject::writeDxfFields(bare.get());
  // Group 290 would switch the sun on if it were read without the subclass marker before it. The
  // read still reports success.
  bare->writeBool(290, true);
  bare->rewind();
  const OdDbSunPtr sun = OdDbSun::createObject();
  ASSERT_EQ(sun->readDxfFields(bare.get()), eOk);
  EXPECT_FALSE(sun->isOn());
}

TEST_F(SunFiling, SkyParametersLiveInTheirXrecord) {
  const OdDbSunPtr sun = newSun();
  OdGiSkyParametersRecord sky;
  // No xrecord exists yet, so these are the defaults, with the sun's current direction in the
  // first three of the last values.
  sun->skyParameters(sky);
  EXPECT_EQ(sky.m_secondValues[0], 10000.0);
  EXPECT_EQ(sky.m_count, 8);
  EXPECT_EQ(sky.m_colors[0].color(), 0xC2808080u);
  EXPECT_EQ(sky.m_colors[1].color(), 0xC2010205u);
  EXPECT_EQ(sky.m_lastValues[4], 1.0);
  EXPECT_EQ(OdGeVector3d(sky.m_lastValues[0], sky.m_lastValues[1], sky.m_lastValues[2]),
            sun->sunDirection());

  sky.m_firstFlag = true;
  sky.m_firstValues[3] = 0.5;
  sky.m_colors[0].setColorIndex(3);
  sky.m_secondValues[1] = 7.0;
  sky.m_count = 12;
  sky.m_lastValues[0] = 0.0;
  sky.m_lastValues[1] = 0.0;
  sky.m_lastValues[2] = 1.0;
  // The first three of the last values are the direction; this one is expected back as 0.
  sky.m_lastValues[3] = 9.0; // not filed
  sun->setSkyParameters(sky);
  sun->setSkyParameters(sky); // replaces the xrecord
  // The direction (0, 0, 1) passed with the sky has moved the sun itself to the zenith.
  EXPECT_EQ(sun->altitude(), 90.0);
  OdGiSkyParametersRecord read;
  sun->skyParameters(read);
  EXPECT_TRUE(read.m_firstFlag);
  EXPECT_EQ(read.m_firstValues[3], 0.5);
  EXPECT_EQ(read.m_colors[0].colorIndex(), 3);
  EXPECT_EQ(read.m_colors[1], sky.m_colors[1]);
  EXPECT_EQ(read.m_secondValues[1], 7.0);
  EXPECT_EQ(read.m_count, 12);
  EXPECT_EQ(read.m_lastValues[2], 1.0);
  EXPECT_EQ(read.m_lastValues[3], 0.0);

  // A damaged record leaves the caller's values; one without 70 yields the defaults.
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(sun->extensionDictionary().openObjectOrNull());
  // One entry after two calls shows that the second call replaced the first record and added no
  // other.
  ASSERT_EQ(dictionary->numEntries(), 1u);
  const OdDbXrecordPtr xrecord =
      OdDbXrecord::cast(dictionary->openEntryByName(u"ADSK_XREC_SKYINFO", OdDb::kForWrite));
  ASSERT_FALSE(xrecord.isNull());
  // The chain starts properly with 70 but breaks off after one double. Reading is all or nothing:
  // the count stays 77, and the 2.0 does not reach the first values.
  OdResBufPtr chain = OdResBuf::newRbInt16(70, 1);
  chain->setNext(OdResBuf::newRbDouble(40, 2.0).get());
  xrecord->setFromResBufChain(chain.get());
  OdGiSkyParametersRecord untouched;
  untouched.m_count = 77;
  sun->skyParameters(untouched);
  EXPECT_EQ(untouched.m_count, 77);
  EXPECT_EQ(untouched.m_firstValues[0], 0.0);

  // Without a leading 70 the record counts as absent, so the caller's 77 is overwritten by the
  // default 8.
  xrecord->setFromResBufChain(OdResBuf::newRbDouble(40, 2.0).get());
  sun->skyParameters(untouched);
  EXPECT_EQ(untouched.m_count, 8);
}

// Calls the save and load conversions directly, without writing a drawing. Each row says whether
// the sun should be erased or marked for the given release and format.
TEST_F(SunFiling, OlderReleasesEraseOrMarkTheSunAndLoadsDropTheMarker) {
  struct Row {
    OdDb::DwgVersion version;
    OdDb::SaveType format;
    bool erased, marked;
  };
  // The oldest release here loses the sun altogether, the ones up to kAC1018 keep it with a
  // marker, and kAC1021 needs neither.
  const Row rows[] = {
      {OdDb::kAC1009, OdDb::kDwg, true, false}, {OdDb::kAC1014, OdDb::kDwg, false, true},
      {OdDb::kAC1014, OdDb::kDxb, false, true}, {OdDb::kAC1014, OdDb::kDxf, false, true},
      {OdDb::kAC1018, OdDb::kDwg, false, true}, {OdDb::kAC1018, OdDb::kDxf, false, true},
      {OdDb::kAC1021, OdDb::kDxf, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.version) * 10 + int(row.format));
    // Each row needs its own sun, because the conversion changes or erases the one it is given.
    const OdDbSunPtr sun = newSun();
    impl(sun)->decomposeForSave(sun, row.format, row.version);
    EXPECT_EQ(sun->objectId().isErased(), row.erased);
    EXPECT_EQ(hasVersionMarker(sun), row.marked);
  }

  // The load removes the marker pair and keeps the other "ACAD" groups.
  const OdDbSunPtr sun = newSun();
  // Extended data starts with its application name in group 1001; the string "Other" stands for
  // data that does not belong to the sun.
  OdResBufPtr xdata = OdResBuf::newRbFromOdString(1001, u"ACAD");
  xdata->setNext(OdResBuf::newRbFromOdString(1000, u"Other").get());
  sun->setXData(xdata.get());
  impl(sun)->decomposeForSave(sun, OdDb::kDwg, OdDb::kAC1018);
  ASSERT_TRUE(hasVersionMarker(sun));
  impl(sun)->composeForLoad(sun, OdDb::kDwg, OdDb::kAC1018, nullptr);
  EXPECT_FALSE(hasVersionMarker(sun));
  const OdResBufPtr kept = sun->getXData(u"ACAD");
  ASSERT_FALSE(kept.isNull());
  // What remains is the name, then "Other", then the end, so both the marker string and the value
  // paired with it are gone.
  ASSERT_FALSE(kept->next().isNull());
  EXPECT_EQ(kept->next()->getString(), OdString(u"Other"));
  EXPECT_TRUE(kept->next()->next().isNull());
}

} // namespace
