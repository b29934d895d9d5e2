// Light traits: the physical intensity in candela, the lamp colour from the presets and the
// colour-temperature spline, and what a light hands to the traits of its kind.

#include "database/entities/render/OdDbLight.h"

#include "database/core/values/OdCmColor.h"
#include "database/entities/render/OdDbLightImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "graphics/vectorise/traits/OdGiLightTraitsImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks how a light's stored data becomes the values a renderer receives. The first tests call
// the conversions for intensity and lamp colour directly; the others pass a light to traits
// objects and read back what arrived. One helper builds lights of a chosen type whose data differs
// from the traits' defaults, so a value that was copied can be told from one left alone. Traits
// classes must be initialised before a traits object is created, which the fixture does for all
// tests.
constexpr double kPi = 3.14159265358979323846;
// Multiplying by this turns degrees into radians, the unit in which the light holds its angles.
constexpr double kDegree = kPi / 180.0;

class LightTraits : public ::testing::Test {
protected:
  OdTestEntityScope scope;

  LightTraits() {
    OdDbLight::registerClass();
    OdGiPointLightTraitsImpl::rxInit();
    OdGiSpotLightTraitsImpl::rxInit();
    OdGiSpotLightTraits2Impl::rxInit();
    OdGiPointLightTraits2Impl::rxInit();
    OdGiWebLightTraitsImpl::rxInit();
    OdGiDistantLightTraits2Impl::rxInit();
  }
  ~LightTraits() override {
    // The classes are taken down in the reverse order of their set-up, with the light class last.
    OdGiDistantLightTraits2Impl::rxUninit();
    OdGiWebLightTraitsImpl::rxUninit();
    OdGiPointLightTraits2Impl::rxUninit();
    OdGiSpotLightTraits2Impl::rxUninit();
    OdGiSpotLightTraitsImpl::rxUninit();
    OdGiPointLightTraitsImpl::rxUninit();
    OdDbLight::unregisterClass();
  }

  static OdDbLightImpl* impl(const OdDbLight* light) {
    // The cast is not checked at run time, so the argument must really be a light.
    return static_cast<OdDbLightImpl*>(OdDbObjectImpl::getImpl(light));
  }

  // A light of the type with photometric data that differs from the defaults.
  static OdDbLightPtr photometricLight(OdInt32 type) {
    const OdDbLightPtr light = OdDbLight::createObject();
    light->setLightType(type);
    // The plain intensity of 5.4 is separate from the photometric one of 100 set below; the traits
    // carry both.
    light->setIntensity(5.4);
    OdCmColor color;
    color.setColorIndex(5);
    light->setLightColor(color);
    // Position and target differ by (3, 4, 0), which is the direction a distant light is expected
    // to report.
    light->setPosition(OdGePoint3d(1.0, 2.0, 3.0));
    light->setTargetLocation(OdGePoint3d(4.0, 6.0, 3.0));
    light->setHotspotAndFalloff(40 * kDegree, 60 * kDegree);
    OdDbLightImpl* data = impl(light);
    data->m_hasPhotometricData = true;
    // Method 2 scales the intensity by the square of the distance in thousands: 100 * (2000 /
    // 1000)^2 = 400 candela, the figure the traits tests look for.
    data->m_photometricMethod = 2;
    data->m_photometricIntensity = 100.0;
    data->m_illuminanceDistance = 2000.0;
    // Colour type 1 selects from the presets, and preset 4 gives (0.975703, 1, 0.975703).
    data->m_lampColorType = 1;
    data->m_lampColorPreset = 4;
    data->m_shadow.m_samples = 32;
    data->m_shadow.m_shapeRadius = 0.25;
    data->m_hasTarget = true;
    data->m_webFile = u"lamp.ies";
    data->m_webRotation[1] = 0.5;
    return light;
  }

  template <class Impl>
  static OdSmartPtr<Impl> traitsOf() {
    // Each call gives a new object with its default values, so nothing from an earlier light can
    // satisfy a check.
    return OdRxObjectImpl<Impl>::createObject();
  }
};

void expectTriple(const OdGiLightTriple& actual, double red, double green, double blue,
                  double tolerance = 1e-9) {
  // The tolerance is absolute and applies to each component by itself.
  EXPECT_NEAR(actual.m_first, red, tolerance);
  EXPECT_NEAR(actual.m_second, green, tolerance);
  EXPECT_NEAR(actual.m_third, blue, tolerance);
}

TEST_F(LightTraits, PhysicalIntensityInCandelaByMethodAndType) {
  // With 40 and 60 degrees this is 50 degrees, a half angle of 25. The cone's solid angle is 2 *
  // pi * (1 - cos 25°), about 0.5887, so 1500 by method 1 comes to about 2548 candela.
  const double spotCone = (40 + 10) * kDegree; // hotspot + (falloff - hotspot) / 2
  // Method 1 divides by a solid angle that depends on the type: the full sphere for point and web
  // lights, half of it for distant lights, the cone for spot lights. Methods 0 and 7 return the
  // intensity unchanged, even with a distance of 2000.
  struct Case {
    OdInt32 type;
    OdInt32 method;
    double intensity;
    double distance;
    double candela;
  } const cases[] = {
      {OdDbLight::kPointLight, 1, 1500.0, 1.0, 1500.0 / (4 * kPi)},
      {OdDbLight::kWebLight, 1, 1500.0, 1.0, 1500.0 / (4 * kPi)},
      {OdDbLight::kDistantLight, 1, 1500.0, 1.0, 1500.0 / (2 * kPi)},
      {OdDbLight::kSpotLight, 1, 1500.0, 1.0, 1500.0 / ((1 - std::cos(spotCone / 2)) * 2 * kPi)},
      {OdDbLight::kPointLight, 2, 100.0, 2000.0, 400.0},
      {OdDbLight::kSpotLight, 0, 1500.0, 2000.0, 1500.0},
      {OdDbLight::kSpotLight, 7, 12.5, 2000.0, 12.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " method " << c.method);
    const OdDbLightPtr light = photometricLight(c.type);
    OdDbLightImpl* data = impl(light);
    // These three values replace the helper's; the hotspot and falloff it set still define the
    // spot cone.
    data->m_photometricMethod = c.method;
    data->m_photometricIntensity = c.intensity;
    data->m_illuminanceDistance = c.distance;
    EXPECT_NEAR(data->physicalIntensityInCandela(), c.candela, 1e-9);
  }
}

TEST_F(LightTraits, LampColourFromTemperaturePresetsAndRgb) {
  // The spline's anchors; it does not pass through the table's rows but ends on the last.
  expectTriple(oddbLampColorFromTemperature(1000.0), 1.0, 0.75231, 0.7467105);
  expectTriple(oddbLampColorFromTemperature(3600.0), 1.0, 0.864836089, 0.749498989);
  expectTriple(oddbLampColorFromTemperature(20000.0), 0.853613, 0.879406, 1.0);
  // Clamped to the table's range.
  const OdGiLightTriple low = oddbLampColorFromTemperature(500.0);
  // 500 gives the same colour as 1000, the lower end of the range, just as 25000 gives that of
  // 20000.
  expectTriple(low, 1.0, 0.75231, 0.7467105);
  expectTriple(oddbLampColorFromTemperature(25000.0), 0.853613, 0.879406, 1.0);
  // Continuous across a row boundary.
  const OdGiLightTriple below = oddbLampColorFromTemperature(6499.999);
  const OdGiLightTriple above = oddbLampColorFromTemperature(6500.0);
  // The two temperatures are 0.001 apart, so their colours may differ slightly; a jump between
  // neighbouring spline pieces would exceed 1e-6.
  expectTriple(below, above.m_first, above.m_second, above.m_third, 1e-6);

  const OdDbLightPtr light = photometricLight(OdDbLight::kPointLight);
  OdDbLightImpl* data = impl(light);
  // Three different components would reveal a swapped order. They are the expected result for
  // preset 14 and for colour type 2.
  data->m_lampColorRgb[0] = 0.25;
  data->m_lampColorRgb[1] = 0.5;
  data->m_lampColorRgb[2] = 0.75;
  // With type 1, preset 0 is white, 14 takes the light's own RGB, and values outside the presets,
  // 15 and -1, give black. Type 2 uses the RGB and type 0 the temperature, both whatever the
  // preset is.
  struct Case {
    OdInt32 type;
    OdInt32 preset;
    OdGiLightTriple color;
  } const cases[] = {
      {1, 0, {1.0, 1.0, 1.0}},       {1, 4, {0.975703, 1.0, 0.975703}},
      {1, 13, {1.0, 0.903386, 0.8}}, {1, 14, {0.25, 0.5, 0.75}},
      {1, 15, {0.0, 0.0, 0.0}},      {1, -1, {0.0, 0.0, 0.0}},
      {2, 4, {0.25, 0.5, 0.75}},     {0, 4, {1.0, 0.864836089, 0.749498989}},
  };
  // Used by the type 0 row, which must match the spline's result for 3600 checked above.
  data->m_lampColorTemperature = 3600.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " preset " << c.preset);
    data->m_lampColorType = c.type;
    data->m_lampColorPreset = c.preset;
    expectTriple(data->lampColor(), c.color.m_first, c.color.m_second, c.color.m_third);
  }
}

TEST_F(LightTraits, SpotLightFillsItsTraitsWithPhotometricData) {
  const OdDbLightPtr light = photometricLight(OdDbLight::kSpotLight);
  const auto traits = traitsOf<OdGiSpotLightTraits2Impl>();
  const OdUInt32 flags = light->setAttributes(traits.get());
  // Comparing with the mask itself requires both bits; a plain non-zero test would pass with one
  // of them.
  EXPECT_EQ(flags & 0x1800u, 0x1800u);
  const OdGiSpotLightTraitsData& data = traits->data();
  EXPECT_TRUE(data.m_on);
  EXPECT_EQ(data.m_intensity, 5.4);
  // The low byte is the colour index 5 given to the light.
  EXPECT_EQ(data.m_color.color(), 0xC3000005u);
  EXPECT_EQ(data.m_position, OdGePoint3d(1.0, 2.0, 3.0));
  EXPECT_EQ(data.m_target, OdGePoint3d(4.0, 6.0, 3.0));
  EXPECT_NEAR(data.m_hotspot, 40 * kDegree, 1e-12);
  EXPECT_NEAR(data.m_falloff, 60 * kDegree, 1e-12);
  // 100 * 4 is exact in floating point, so no tolerance is needed.
  EXPECT_EQ(data.m_photometricIntensity, 400.0);
  expectTriple(data.m_lampColor, 0.975703, 1.0, 0.975703);
  // The whole shadow record, not only the four basic members.
  EXPECT_EQ(data.m_shadow.m_samples, 32);
  EXPECT_EQ(data.m_shadow.m_shapeRadius, 0.25);

  // Without photometric data the second version keeps its own photometric values.
  impl(light)->m_hasPhotometricData = false;
  // A new traits object is needed here, as the first already holds 400 and 32. The 1500 and 16
  // below are therefore its defaults, while the position still comes from the light.
  const auto plain = traitsOf<OdGiSpotLightTraits2Impl>();
  light->setAttributes(plain.get());
  EXPECT_EQ(plain->data().m_photometricIntensity, 1500.0);
  EXPECT_EQ(plain->data().m_shadow.m_samples, 16);
  EXPECT_EQ(plain->data().m_position, OdGePoint3d(1.0, 2.0, 3.0));
}

TEST_F(LightTraits, DistantPointAndWebLightsFillTheTraitsOfTheirKind) {
  {
    const OdDbLightPtr light = photometricLight(OdDbLight::kDistantLight);
    const auto traits = traitsOf<OdGiDistantLightTraits2Impl>();
    light->setAttributes(traits.get());
    // The direction is target minus position, (4 - 1, 6 - 2, 3 - 3), and it is not normalised: its
    // length is 5.
    EXPECT_EQ(traits->data().m_direction, OdGeVector3d(3.0, 4.0, 0.0));
    EXPECT_FALSE(traits->data().m_isSunlight);
    EXPECT_EQ(traits->data().m_photometricIntensity, 400.0);
  }
  {
    const OdDbLightPtr light = photometricLight(OdDbLight::kPointLight);
    const auto traits = traitsOf<OdGiPointLightTraits2Impl>();
    light->setAttributes(traits.get());
    EXPECT_EQ(traits->data().m_position, OdGePoint3d(1.0, 2.0, 3.0));
    EXPECT_TRUE(traits->data().m_hasTarget);
    EXPECT_EQ(traits->data().m_target, OdGePoint3d(4.0, 6.0, 3.0));
    EXPECT_EQ(traits->data().m_photometricIntensity, 400.0);
  }
  {
    const OdDbLightPtr light = photometricLight(OdDbLight::kWebLight);
    // The light keeps its target location of (4, 6, 3), but with the flag off the traits' target
    // must remain the default point.
    impl(light)->m_hasTarget = false;
    const auto traits = traitsOf<OdGiWebLightTraitsImpl>();
    light->setAttributes(traits.get());
    EXPECT_EQ(traits->data().m_webFile, OdString(u"lamp.ies"));
    EXPECT_EQ(traits->data().m_webRotation.m_second, 0.5);
    EXPECT_FALSE(traits->data().m_hasTarget);
    EXPECT_EQ(traits->data().m_target, OdGePoint3d());
    expectTriple(traits->data().m_lampColor, 0.975703, 1.0, 0.975703);
  }
  {
    // A point light takes the first-version point traits; a web light those too, without its
    // web data.
    const OdDbLightPtr light = photometricLight(OdDbLight::kWebLight);
    const auto traits = traitsOf<OdGiPointLightTraitsImpl>();
    light->setAttributes(traits.get());
    EXPECT_EQ(traits->data().m_position, OdGePoint3d(1.0, 2.0, 3.0));
    // The photometric intensity stays at 1500 and does not become 400, so the first-version traits
    // receive the position but not the photometric values.
    EXPECT_EQ(traits->data().m_photometricIntensity, 1500.0);
  }
}

TEST_F(LightTraits, TraitsOfAnotherKindAreRefused) {
  const OdDbLightPtr point = photometricLight(OdDbLight::kPointLight);
  const auto spotTraits = traitsOf<OdGiSpotLightTraitsImpl>();
  try {
    point->setAttributes(spotTraits.get());
    // FAIL leaves the test at once, so the checks below do not run if the spot traits were
    // accepted.
    FAIL() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotThatKindOfClass);
  }
  const OdDbLightPtr spot = photometricLight(OdDbLight::kSpotLight);
  const auto pointTraits = traitsOf<OdGiPointLightTraitsImpl>();
  EXPECT_THROW(spot->setAttributes(pointTraits.get()), OdError);
  // A light of another type fills only the common traits.
  const OdDbLightPtr other = photometricLight(7);
  // These are the traits the spot light was refused with. The position is still the default
  // afterwards, so neither that call nor this one stored a position.
  other->setAttributes(pointTraits.get());
  EXPECT_TRUE(pointTraits->data().m_on);
  EXPECT_EQ(pointTraits->data().m_position, OdGePoint3d());
}

} // namespace
