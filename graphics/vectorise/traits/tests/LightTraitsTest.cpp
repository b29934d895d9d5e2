// Light traits: the defaults of the records, the validated hotspot and falloff, the first-version
// shadow setter, the shared record of both versions and the refused copy.

#include "graphics/vectorise/traits/OdGiLightTraitsImpl.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

namespace {

// Radians in one degree; 160 * kDegree is about 2.7925.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// Registers the implementation classes that the tests create through their descriptors. m_runtime
// is a member, so it is constructed before the constructor body registers anything and destroyed
// after the destructor body has unregistered it all.
class GiLightTraits : public ::testing::Test {
protected:
  GiLightTraits() {
    OdGiPointLightTraitsImpl::rxInit();
    OdGiSpotLightTraitsImpl::rxInit();
    OdGiSpotLightTraits2Impl::rxInit();
    OdGiWebLightTraitsImpl::rxInit();
    OdGiDistantLightTraits2Impl::rxInit();
  }
  // Unregisters in the reverse order of the constructor; a class added there needs its counterpart
  // here.
  ~GiLightTraits() override {
    OdGiDistantLightTraits2Impl::rxUninit();
    OdGiWebLightTraitsImpl::rxUninit();
    OdGiSpotLightTraits2Impl::rxUninit();
    OdGiSpotLightTraitsImpl::rxUninit();
    OdGiPointLightTraitsImpl::rxUninit();
  }

  OdTestStartedRuntime m_runtime;
};

// The output arguments are first given values that differ from the defaults, so a getter that
// wrote nothing would fail the test.
TEST_F(GiLightTraits, ANewPointLightHasTheRecordsDefaults) {
  OdSmartPtr<OdGiPointLightTraits> traits =
      OdGiPointLightTraitsImpl::classDescriptor()->createInstance();
  ASSERT_FALSE(traits.isNull());
  // A count of one means the smart pointer is the sole owner and creation left no extra reference
  // behind.
  EXPECT_EQ(traits->getReferenceCount(), 1);
  EXPECT_FALSE(traits->isOn());
  EXPECT_EQ(traits->intensity(), 0.0);
  OdCmPackedColor color(0x12345678u);
  traits->lightColor(color);
  EXPECT_EQ(color.color(), 0xC2000000u);
  OdGiLightShadowSettings shadow;
  shadow.m_shadowsOn = false;
  traits->shadowSettings(shadow);
  EXPECT_TRUE(shadow.m_shadowsOn);
  EXPECT_EQ(shadow.m_mapSize, 256);
  EXPECT_EQ(shadow.m_softness, 1);
  OdGiLightAttenuation attenuation;
  attenuation.m_startLimit = 7;
  traits->attenuation(attenuation);
  EXPECT_EQ(attenuation.m_kind, 0);
  EXPECT_EQ(attenuation.m_startLimit, 1.0);
  EXPECT_EQ(attenuation.m_endLimit, 10.0);

  // The remaining defaults are read straight from the record. The downcast relies on the object
  // having been created by the descriptor of OdGiPointLightTraitsImpl.
  const OdGiPointLightTraitsData& data = static_cast<OdGiPointLightTraitsImpl&>(*traits).data();
  EXPECT_EQ(data.m_kind, 2);
  EXPECT_EQ(data.m_photometricIntensity, 1500.0);
  EXPECT_EQ(data.m_lampColor.m_first, 1.0);
  EXPECT_EQ(data.m_lampColor.m_third, 1.0);
  EXPECT_EQ(data.m_shadow.m_samples, 16);
  EXPECT_EQ(data.m_shadow.m_shapeKind, 4);
  EXPECT_FALSE(data.m_hasTarget);
}

// The kind is part of each record's defaults, so a record is identifiable before any setter has
// run.
TEST_F(GiLightTraits, TheKindsOfTheRecordsAndTheWebDefaults) {
  EXPECT_EQ(OdGiDistantLightTraitsData().m_kind, 1);
  EXPECT_EQ(OdGiPointLightTraitsData().m_kind, 2);
  EXPECT_EQ(OdGiSpotLightTraitsData().m_kind, 3);
  const OdGiWebLightTraitsData web;
  EXPECT_EQ(web.m_kind, 10);
  EXPECT_EQ(web.m_webModeA, 3);
  EXPECT_EQ(web.m_webModeB, 0);
  EXPECT_FALSE(web.m_webFlag);
  EXPECT_TRUE(web.m_webFile.isEmpty());
  EXPECT_EQ(web.m_photometricIntensity, 1500.0);
}

TEST_F(GiLightTraits, HotspotAndFalloffAreValidated) {
  OdSmartPtr<OdGiSpotLightTraits> spot =
      OdGiSpotLightTraitsImpl::classDescriptor()->createInstance();
  // One pair of angles in radians and whether the setter should take it.
  struct Case {
    double hotspot;
    double falloff;
    bool accepted;
  };
  // A falloff of 160 degrees is accepted and 161 refused, and equal angles are allowed down to
  // zero. In the row with hotspot -0.1 and falloff 0.2 the order is right, so only the sign can
  // cause the refusal. NaN has to be refused even though every ordered comparison with it is
  // false.
  const Case cases[] = {
      {160 * kDegree, 160 * kDegree, true},
      {0.3, 0.2, false},
      {-0.1, 0.2, false},
      {0.1, -0.2, false},
      {10 * kDegree, 161 * kDegree, false},
      {0.0, 0.0, true},
      {std::nan(""), 0.5, false},
  };
  for (const Case& c : cases) {
    // Restores a known pair before each row, so that no row depends on the one before and a
    // refused call can be seen to leave both angles alone.
    ASSERT_TRUE(spot->setHotspotAndFalloff(0.1, 0.2));
    EXPECT_EQ(spot->setHotspotAndFalloff(c.hotspot, c.falloff), c.accepted)
        << c.hotspot << ", " << c.falloff;
    if (c.accepted) {
      // Compared exactly, since an accepted angle must come back unchanged.
      EXPECT_EQ(spot->hotspot(), c.hotspot);
      EXPECT_EQ(spot->falloff(), c.falloff);
    } else {
      EXPECT_EQ(spot->hotspot(), 0.1);
      EXPECT_EQ(spot->falloff(), 0.2);
    }
  }
}

// Writes all shadow settings through the second-version setter, then overwrites some through the
// first-version one, and reads everything back to see which fields survived.
TEST_F(GiLightTraits, TheFirstVersionShadowSetterChangesOnlyFourFields) {
  OdSmartPtr<OdGiSpotLightTraits2> spot =
      OdGiSpotLightTraits2Impl::classDescriptor()->createInstance();
  OdGiLightShadowSettings full;
  full.m_samples = 99;
  full.m_shapeVisible = true;
  full.m_shapeRadius = 3.5;
  spot->setFullShadowSettings(full);
  OdGiLightShadowSettings firstFour;
  firstFour.m_shadowsOn = false;
  firstFour.m_shadowKind = 2;
  firstFour.m_mapSize = 1024;
  firstFour.m_softness = 5;
  // Must be ignored: the stored 99 is expected to survive, because setShadowSettings takes over
  // only the four fields set above.
  firstFour.m_samples = 1;
  spot->setShadowSettings(firstFour);
  OdGiLightShadowSettings result;
  spot->fullShadowSettings(result);
  EXPECT_FALSE(result.m_shadowsOn);
  EXPECT_EQ(result.m_shadowKind, 2);
  EXPECT_EQ(result.m_mapSize, 1024);
  EXPECT_EQ(result.m_softness, 5);
  EXPECT_EQ(result.m_samples, 99);
  EXPECT_TRUE(result.m_shapeVisible);
  EXPECT_EQ(result.m_shapeRadius, 3.5);

  spot->setPhotometricIntensity(800.0);
  spot->setLampColor({0.5, 0.25, 0.125});
  OdGiLightTriple lamp;
  spot->lampColor(lamp);
  EXPECT_EQ(spot->photometricIntensity(), 800.0);
  EXPECT_EQ(lamp.m_second, 0.25);
}

TEST_F(GiLightTraits, BothVersionsOfAKindShareOneRecord) {
  // Checked at compile time, so giving the two versions of a kind different record types would
  // stop the build here.
  static_assert(
      std::is_same_v<OdGiSpotLightTraitsImpl::DataType, OdGiSpotLightTraits2Impl::DataType>);
  static_assert(
      std::is_same_v<OdGiPointLightTraitsImpl::DataType, OdGiPointLightTraits2Impl::DataType>);
  static_assert(
      std::is_same_v<OdGiDistantLightTraitsImpl::DataType, OdGiDistantLightTraits2Impl::DataType>);
  // Built as a local object of the implementation type, which gives access to data() without a
  // cast.
  OdStaticRxObject<OdGiSpotLightTraits2Impl> second;
  second.setHotspotAndFalloff(0.2, 0.4);
  OdStaticRxObject<OdGiSpotLightTraitsImpl> first;
  const OdGiSpotLightTraitsData copy = second.data();
  EXPECT_EQ(copy.m_falloff, 0.4);
  // The copy was never put into first, so only the kind is compared and not the angles.
  EXPECT_EQ(first.data().m_kind, copy.m_kind);
}

TEST_F(GiLightTraits, WebAndDistantSecondVersions) {
  OdSmartPtr<OdGiWebLightTraits> web = OdGiWebLightTraitsImpl::classDescriptor()->createInstance();
  web->setWebFile(u"lamp.ies");
  web->setWebRotation(1, 2, 3);
  OdGiLightTriple rotation;
  web->webRotation(rotation);
  EXPECT_EQ(web->webFile(), OdString(u"lamp.ies"));
  EXPECT_EQ(rotation.m_third, 3.0);
  web->setHasTarget(true);
  EXPECT_TRUE(web->hasTarget());
  // A web light also answers to the point light class, so code asking for point light traits can
  // take it.
  EXPECT_TRUE(web->supportsProtocol(OdGiPointLightTraits::classDescriptor()));

  OdSmartPtr<OdGiDistantLightTraits2> distant =
      OdGiDistantLightTraits2Impl::classDescriptor()->createInstance();
  OdGiDistantLightReservedRecord record;
  record.m_values[2] = 42.0;
  distant->setReservedRecord(record);
  OdGiDistantLightReservedRecord out;
  // Marks slot 0 with 7; the mark must still be there after the call, so reservedRecord is
  // expected to leave that slot alone.
  out.m_values[0] = 7.0;
  distant->reservedRecord(out);
  EXPECT_EQ(out.m_values[0], 7.0);
  distant->setIsSunlight(true);
  EXPECT_TRUE(distant->isSunlight());
}

// Both objects have the same class, so the refusal cannot come from a type mismatch.
TEST_F(GiLightTraits, CopyingATraitsObjectIsNotApplicable) {
  OdStaticRxObject<OdGiPointLightTraitsImpl> a;
  OdStaticRxObject<OdGiPointLightTraitsImpl> b;
  try {
    a.copyFromObject(&b);
    // Reached only if the copy did not throw. An exception of a type other than OdError passes the
    // handler below and is reported by the test framework.
    FAIL() << "copied";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotApplicable);
  }
}

} // namespace
