// Background, render-settings, render-environment, viewport and visual-style traits: the
// defaults of their records, the mental-ray rows, the cloned environment map, the neutral
// sub-entity answers of the viewport traits and the tone-operator ranges.

#include "graphics/system/module/OdGsModuleObject.h"

#include "graphics/vectorise/render/OdGiMaterialTexture.h"
#include "graphics/vectorise/traits/OdGiRenderTraits.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Keeps the graphics module running for each test, since the traits classes have descriptors only
// while it does. The runtime is a member, so it is started before the constructor body acquires
// the module and is destroyed after the destructor body has released it. Moving the acquire into a
// member declared ahead of m_runtime would break that order.
class GiRenderTraits : public ::testing::Test {
protected:
  GiRenderTraits() { odgsAcquireModule(); }
  ~GiRenderTraits() override { odgsReleaseModule(); }

  // Builds an object through its class descriptor, as the runtime does, and hands it back under
  // the interface type T rather than the implementation type.
  template <class T>
  OdSmartPtr<T> create(OdRxClass* descriptor) {
    return OdSmartPtr<T>(descriptor->createInstance());
  }

  OdTestStartedRuntime m_runtime;
};

// Makes a distinct stub address that only serves for comparison and must not be dereferenced:
// stub(7) is address 112. Multiplying by 16 keeps the values apart and aligned.
OdDbStub* stub(std::uintptr_t n) {
  return reinterpret_cast<OdDbStub*>(n * 16);
}

// Covers the kind number each record starts with, then a round trip through the indexed setters of
// each background kind. The kinds run from 5 to 8 for the first four records, while the sky record
// has 11.
TEST_F(GiRenderTraits, BackgroundRecordsBeginWithTheirKind) {
  EXPECT_EQ(OdGiSolidBackgroundTraitsData().m_type, 5);
  EXPECT_EQ(OdGiGradientBackgroundTraitsData().m_type, 6);
  EXPECT_EQ(OdGiImageBackgroundTraitsData().m_type, 7);
  EXPECT_EQ(OdGiGroundPlaneBackgroundTraitsData().m_type, 8);
  EXPECT_EQ(OdGiSkyBackgroundTraitsData().m_type, 11);

  auto gradient =
      create<OdGiGradientBackgroundTraits>(OdGiGradientBackgroundTraitsImpl::classDescriptor());
  // Starts from a value other than the expected one, so a color() that left its argument untouched
  // would be noticed.
  OdCmPackedColor color(1);
  gradient->color(2, color);
  EXPECT_EQ(color.color(), 0xC2000000u);
  gradient->setValue(1, 0.5);
  EXPECT_EQ(gradient->value(1), 0.5);
  // Index 3 lies outside the gradient's values and must throw instead of reading past them.
  EXPECT_THROW(gradient->value(3), OdError);

  auto image = create<OdGiImageBackgroundTraits>(OdGiImageBackgroundTraitsImpl::classDescriptor());
  image->setImageFileName(u"sky.jpg");
  // The addresses are compared, not the text: the getter must return the record's own string and
  // not a copy.
  EXPECT_EQ(&image->imageFileName(),
            &static_cast<OdGiImageBackgroundTraitsImpl&>(*image).data().m_imageName);
  // Indices count from zero, so flag 2 must land in m_thirdFlag and value 3 in m_fourthNumber.
  image->setFlag(2, true);
  image->setValue(3, 4.0);
  const OdGiImageBackgroundTraitsData& data =
      static_cast<OdGiImageBackgroundTraitsImpl&>(*image).data();
  EXPECT_TRUE(data.m_thirdFlag);
  EXPECT_EQ(data.m_fourthNumber, 4.0);

  auto sky = create<OdGiSkyBackgroundTraits>(OdGiSkyBackgroundTraitsImpl::classDescriptor());
  OdGiSkyParametersRecord parameters;
  parameters.m_count = 9;
  parameters.m_lastValues[4] = 2.5;
  sky->setSkyParameters(parameters);
  // A fresh record receives the answer, so the 9 and the 2.5 can only have come through the traits
  // object.
  OdGiSkyParametersRecord out;
  sky->skyParameters(out);
  EXPECT_EQ(out.m_count, 9);
  EXPECT_EQ(out.m_lastValues[4], 2.5);
  EXPECT_EQ(OdGiSkyParametersRecord().m_colors[1].color(), 0xC2000000u);
}

// Checks the plain render settings, then the default of each mental-ray row, then that setters
// reach the row they are named after and leave others alone. The defaults are read from a record
// built directly, without a traits object.
TEST_F(GiRenderTraits, RenderSettingsAndTheMentalRayRows) {
  auto settings = create<OdGiRenderSettingsTraits>(OdGiRenderSettingsTraitsImpl::classDescriptor());
  const bool flags[] = {true, true, true, true, false};
  for (OdUInt32 i = 0; i < 5; ++i)
    EXPECT_EQ(settings->flag(i), flags[i]) << i;
  EXPECT_EQ(settings->scale(), 1.0);
  // The five flags have indices 0 to 4, so 5 is the first one refused.
  EXPECT_THROW(settings->setFlag(5, true), OdError);

  const OdGiMentalRayRenderSettingsTraitsData d;
  EXPECT_TRUE(d.m_flags[0] && d.m_flags[3] && !d.m_fifthFlag);
  EXPECT_EQ(d.m_row1[0], -1);
  EXPECT_EQ(d.m_row1[1], 0);
  EXPECT_EQ(d.m_row2Int, 0);
  EXPECT_EQ(d.m_row2[0], 1.0);
  EXPECT_EQ(d.m_row2[1], 1.0);
  for (float value : d.m_row3)
    EXPECT_EQ(value, 0.1f);
  EXPECT_EQ(d.m_row4, 0);
  EXPECT_TRUE(d.m_row5);
  EXPECT_TRUE(d.m_row6);
  EXPECT_EQ(d.m_row7[0], 2);
  EXPECT_EQ(d.m_row7[1], 2);
  EXPECT_EQ(d.m_row7[2], 4);
  EXPECT_FALSE(d.m_row8);
  EXPECT_EQ(d.m_row9, 500);
  EXPECT_FALSE(d.m_row10);
  EXPECT_EQ(d.m_row11, 1.0);
  EXPECT_EQ(d.m_row12, 10000);
  EXPECT_EQ(d.m_row13[0], 5);
  EXPECT_EQ(d.m_row13[2], 5);
  EXPECT_FALSE(d.m_row14);
  EXPECT_EQ(d.m_row15, 1000);
  EXPECT_FALSE(d.m_row16[0] || d.m_row16[1] || d.m_row16[2]);
  EXPECT_EQ(d.m_row17[0], 1.0);
  EXPECT_EQ(d.m_row17[1], 1.0);
  EXPECT_EQ(d.m_row18, 1.0);
  EXPECT_EQ(d.m_row19, 0);
  EXPECT_EQ(d.m_row20Int, 0);
  EXPECT_EQ(d.m_row20, 10.0f);
  EXPECT_EQ(d.m_row21, 0);
  EXPECT_EQ(d.m_row22, 0);
  EXPECT_FALSE(d.m_row23);
  EXPECT_TRUE(d.m_row24.isEmpty());
  EXPECT_EQ(d.m_row25, 32);
  EXPECT_EQ(d.m_row26, 0);
  EXPECT_EQ(d.m_row27, 1048);
  EXPECT_EQ(d.m_row28, 1.0f);
  EXPECT_EQ(d.m_row29, 0);
  EXPECT_EQ(d.m_row30, 0);
  EXPECT_EQ(d.m_row31, 2);
  EXPECT_EQ(d.m_row32, 1.0);
  EXPECT_EQ(d.m_row33, 0);

  auto mentalRay = create<OdGiMentalRayRenderSettingsTraits>(
      OdGiMentalRayRenderSettingsTraitsImpl::classDescriptor());
  mentalRay->setRow24(u"shader");
  mentalRay->setRow27(7);
  // This row is a pair, an integer and a float, set together and read back together through two
  // output arguments.
  mentalRay->setRow20(3, 2.5f);
  mentalRay->setRow3(0.5f, 0.25f, 0.125f, 1.0f);
  EXPECT_EQ(mentalRay->row24(), OdString(u"shader"));
  EXPECT_EQ(mentalRay->row27(), 7);
  // Both outputs start at zero, so the 3 and 2.5 expected below must have been written by row20.
  OdInt32 count = 0;
  float value = 0.0f;
  mentalRay->row20(count, value);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(value, 2.5f);
  const OdGiMentalRayRenderSettingsTraitsData& back =
      static_cast<OdGiMentalRayRenderSettingsTraitsImpl&>(*mentalRay).data();
  // The third argument of setRow3 belongs at index 2; four different values were passed so that a
  // swapped order would show.
  EXPECT_EQ(back.m_row3[2], 0.125f);
  EXPECT_EQ(back.m_row9, 500) << "the other rows keep their defaults";
  EXPECT_TRUE(mentalRay->flag(0));
}

// Checks the defaults, then that the environment map is stored as a clone: later changes to the
// caller's texture must not reach the stored one.
TEST_F(GiRenderTraits, TheRenderEnvironmentKeepsAClonedMap) {
  auto environment =
      create<OdGiRenderEnvironmentTraits>(OdGiRenderEnvironmentTraitsImpl::classDescriptor());
  OdCmPackedColor color;
  environment->color(color);
  EXPECT_EQ(color.color(), 0xC2808080u);
  EXPECT_EQ(environment->value(0), 0.0);
  EXPECT_EQ(environment->value(1), 100.0);
  EXPECT_EQ(environment->value(2), 0.0);
  EXPECT_EQ(environment->value(3), 100.0);
  EXPECT_FALSE(environment->firstSwitch());
  EXPECT_TRUE(environment->environmentMap().isNull());

  OdSmartPtr<OdGiImageFileTexture> texture = OdGiImageFileTexture::createObject();
  texture->setSourceFileName(u"a.png");
  environment->setEnvironmentMap(texture);
  // Renames the caller's texture after it was handed over. A shared object would now answer b.png,
  // while the clone keeps a.png.
  texture->setSourceFileName(u"b.png");
  OdSmartPtr<OdGiImageFileTexture> held = OdGiImageFileTexture::cast(environment->environmentMap());
  ASSERT_FALSE(held.isNull());
  EXPECT_NE(held.get(), texture.get());
  EXPECT_EQ(held->sourceFileName(), OdString(u"a.png"));
  // One reference belongs to the traits object and one to held; a further owner would make the
  // count 3.
  EXPECT_EQ(held->getReferenceCount(), 2);
  held.release();
  environment->setEnvironmentMap(nullptr);
  EXPECT_TRUE(environment->environmentMap().isNull());
}

// The viewport traits also have the general sub-entity setters and getters. The test shows that
// these setters change nothing and the getters give fixed answers, while the viewport's own
// properties are really stored.
TEST_F(GiRenderTraits, ViewportTraitsAnswerNeutralSubEntityValues) {
  auto viewport = create<OdGiViewportTraits>(OdGiViewportTraitsImpl::classDescriptor());
  EXPECT_EQ(viewport->brightness(), 50.0);
  EXPECT_EQ(viewport->contrast(), 50.0);
  OdStaticRxObject<OdGiToneOperatorParameters> tone;
  // Sets a level that differs from the expected 65, so the call below must overwrite the caller's
  // object to pass.
  tone.setLevelA(3.0);
  viewport->toneOperatorParameters(tone);
  EXPECT_EQ(tone.levelA(), 65.0);
  EXPECT_EQ(tone.levelB(), 50.0);
  EXPECT_EQ(tone.levelC(), 1.0);
  EXPECT_EQ(tone.modeValue(), 2u);

  // Taken by value, so it stays as it was while the setters run and can be compared with the live
  // record.
  const OdGiViewportTraitsData before = static_cast<OdGiViewportTraitsImpl&>(*viewport).data();
  viewport->setTrueColor(OdCmPackedColor(0xC3000001u));
  viewport->setLayer(stub(1));
  viewport->setLineWeight(OdDb::LineWeight(50));
  viewport->setFillType(kOdGiFillAlways);
  viewport->setLineTypeScale(4.0);
  EXPECT_EQ(viewport->trueColor().color(), 0xC2000000u);
  EXPECT_EQ(viewport->secondaryTrueColor().color(), 0xC2000000u);
  EXPECT_EQ(viewport->fillType(), kOdGiFillNever);
  EXPECT_EQ(viewport->layer(), nullptr);
  EXPECT_EQ(viewport->lineTypeScale(), 1.0);
  // None of the five setters above may have touched the record, which the comparison checks as a
  // whole.
  EXPECT_TRUE(static_cast<OdGiViewportTraitsImpl&>(*viewport).data() == before);

  viewport->setVisualStyle(stub(7));
  EXPECT_EQ(viewport->visualStyle(), stub(7));
  viewport->setBackground(stub(2));
  viewport->setRenderSettings(stub(3));
  // The object still carries the levels read earlier; only the mode is changed before it is
  // stored, from 2 to 1.
  tone.setModeValue(1);
  viewport->setToneOperatorParameters(tone);
  const OdGiViewportTraitsData& data = static_cast<OdGiViewportTraitsImpl&>(*viewport).data();
  EXPECT_EQ(data.m_background, stub(2));
  EXPECT_EQ(data.m_renderSettings, stub(3));
  EXPECT_EQ(data.m_toneOperatorParameters.modeValue(), 1u);
  EXPECT_FALSE(data == before);
  // A copied record must compare equal, so the difference from before comes from the values set
  // and not from object identity.
  OdGiViewportTraitsData copy = data;
  EXPECT_TRUE(copy == data);

  auto style = create<OdGiVisualStyleTraits>(OdGiVisualStyleTraitsImpl::classDescriptor());
  EXPECT_EQ(style->visualStyle(), nullptr);
  style->setVisualStyle(stub(9));
  EXPECT_EQ(style->visualStyle(), stub(9));
}

// Probes the limits of each setter on both sides. Level A takes 0 and 200 but not -1 or 200.5,
// level B takes 100 but not 100.1, and level C takes 0.01 and 20 but not 0.005 or 20.5. The end
// values themselves are accepted.
TEST_F(GiRenderTraits, ToneOperatorRanges) {
  OdStaticRxObject<OdGiToneOperatorParameters> tone;
  struct Case {
    // A member pointer lets a single loop drive the three setters, whose result tells whether the
    // value was accepted.
    bool (OdGiToneOperatorParameters::*setter)(double);
    double value;
    bool accepted;
  };
  const Case cases[] = {
      {&OdGiToneOperatorParameters::setLevelA, 0.0, true},
      {&OdGiToneOperatorParameters::setLevelA, 200.0, true},
      {&OdGiToneOperatorParameters::setLevelA, 200.5, false},
      {&OdGiToneOperatorParameters::setLevelA, -1.0, false},
      {&OdGiToneOperatorParameters::setLevelB, 100.0, true},
      {&OdGiToneOperatorParameters::setLevelB, 100.1, false},
      {&OdGiToneOperatorParameters::setLevelC, 0.005, false},
      {&OdGiToneOperatorParameters::setLevelC, 0.01, true},
      {&OdGiToneOperatorParameters::setLevelC, 20.0, true},
      {&OdGiToneOperatorParameters::setLevelC, 20.5, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ((tone.*c.setter)(c.value), c.accepted) << c.value;
  EXPECT_TRUE(tone.setModeValue(0));
  EXPECT_FALSE(tone.setModeValue(3));
  // The cast wraps to 4294967295, the largest unsigned value, so a negative mode passed by a
  // caller is refused as too large.
  EXPECT_FALSE(tone.setModeValue(OdUInt32(-1)));
  // The two refused modes must leave the last accepted one, 0, in place.
  EXPECT_EQ(tone.modeValue(), 0u);
}

} // namespace
