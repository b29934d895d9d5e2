// The data of a visual style: the kinds and initial values of the 58 properties, the numbered
// interface and its checks, the modifier bits, the 16-bit members, the style types and the
// registered classes.

#include "database/entities/objects/OdGiVisualStyleImpl.h"

#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using Kind = OdGiVariant::VariantType;
using Op = OdGiVisualStyle::Operation;

// Each test gets its own fixture, so the registration made by the constructor and undone by the
// destructor stays paired even when a test fails. The tests compare three routes into one style:
// the numbered interface, the member styles, and setType.
class VisualStyleData : public ::testing::Test {
protected:
  // As a member it is built before the constructor body registers the classes and destroyed after
  // the destructor body has unregistered them, so the scope encloses the whole life of the
  // registration.
  OdTestEntityScope scope;

  VisualStyleData() { oddbRegisterVisualStyleDataClasses(); }
  ~VisualStyleData() override { oddbUnregisterVisualStyleDataClasses(); }

  static OdGiVisualStylePtr newStyle() { return OdGiVisualStyle::createObject(); }
};

// A property's value as a number of its kind (a colour as its word, a bool as 0 or 1).
double numberOf(const OdGiVisualStyle& style, OdInt32 index) {
  const OdGiVariantPtr value = style.property(index);
  switch (value->type()) {
  case OdGiVariant::kBoolean:
    return value->asBoolean() ? 1.0 : 0.0;
  case OdGiVariant::kInt:
    return value->asInt();
  case OdGiVariant::kDouble:
    return value->asDouble();
  case OdGiVariant::kColor:
    return value->asColor().color();
  // The string property 54 and an undefined value both end here as -1. Two styles with different
  // texts in 54 therefore look equal through this function, and the text needs a comparison of its
  // own.
  default:
    return -1.0;
  }
}

// The two tables are indexed by property number and broken at the same places, so an entry in one
// lines up with its partner in the other. An inserted value shifts the rest and shows up as a run
// of failures.
TEST_F(VisualStyleData, KindsInitialValuesAndOperations) {
  // clang-format off
  const int kinds[OdGiVisualStyle::kPropertyCount] = {
      2, 2, 2, 2, 3, 3, 4,
      2, 2, 4, 4, 2, 2, 3, 2, 4, 3, 2, 2, 2, 4, 2, 2, 2, 1,
      2, 3, 2,
      1, 1, 1, 1, 1, 1, 1, 1, 1,
      2, 3, 3, 2, 4, 2, 2, 4, 1, 2, 2, 2, 1, 2, 4, 3, 2, 5, 1, 3, 3};
  // Colours are written as their 32-bit words, which a double holds exactly, so comparing with
  // EXPECT_EQ is sound. The -1 at index 54 is only a filler that keeps the later entries in place;
  // the loop skips it.
  const double initial[OdGiVisualStyle::kPropertyCount] = {
      2, 2, 0, 0, 0.6, 30.0, 0xC2FFFFFFu,
      1, 4, 0xC3000007u, 0xC8000000u, 1, 1, 1.0, 8, 0xC3000007u, 1.0, 1, 6, 2, 0xC3000007u,
      5, 0, 0, 0,
      1, 0.0, 0,
      0, 1, 1, 0, 0, 0, 0, 0, 0,
      50, 0.0, 1.0, 0, 0xC2000000u, 50, 3, 0xC20000FFu, 0, 50, 50, 50, 0, 50, 0xC0000000u, 1.0,
      2, -1, 0, 1.0, 1.0};
  // clang-format on
  const OdGiVisualStylePtr style = newStyle();
  EXPECT_EQ(style->type(), 10);
  for (OdInt32 index = 0; index < OdGiVisualStyle::kPropertyCount; ++index) {
    SCOPED_TRACE(index);
    // The static table of kinds and the kind of the value actually stored are checked apart, since
    // setters could agree with one while the stored value followed the other.
    EXPECT_EQ(int(OdGiVisualStyle::propertyType(index)), kinds[index]);
    EXPECT_EQ(int(style->property(index)->type()), kinds[index]);
    if (index != 54) {
      EXPECT_EQ(numberOf(*style, index), initial[index]);
    }
    // Only properties 51 and 52 start with code 0; the other 56 start with code 1.
    EXPECT_EQ(style->propertyOperation(index), index == 51 || index == 52 ? 0 : 1);
  }
  EXPECT_EQ(style->property(54)->asString(), OdString(u"strokes_ogs.tif"));
  // Value 174 has no number.
  EXPECT_EQ(style->edgeStyle().extraEdgeSetting(), 0);
}

// Refusals come back as results: false from the setters, -1 for an operation and an undefined
// variant for a value. The static propertyType is the exception, since it throws eInvalidInput for
// a number outside 0 to 57.
TEST_F(VisualStyleData, TheNumberedInterfaceChecksAndNeverThrows) {
  const OdGiVisualStylePtr style = newStyle();
  // A value of another kind than the property's.
  EXPECT_FALSE(style->setProperty(6, true));
  EXPECT_TRUE(style->setProperty(54, OdString(u"other.tif")));
  OdCmColor red;
  red.setColorIndex(1);
  // Property 4 is a double, so a colour is refused. The cast names the base class outright, so
  // that the overload for whole colours is the one called.
  EXPECT_FALSE(style->setProperty(4, static_cast<const OdCmColorBase&>(red)));
  // A null variant is refused even though 6 is a valid number.
  EXPECT_FALSE(style->setProperty(6, nullptr, OdGiVisualStyle::kSet));
  // Numbers past the properties.
  for (const OdInt32 index : {58, -1, 1000}) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(style->setProperty(index, OdInt32(1)));
    EXPECT_FALSE(style->setPropertyOperation(index, OdGiVisualStyle::kSet));
    EXPECT_EQ(int(style->propertyOperation(index)), -1);
    // The result for a bad number is a real variant of kind kUndefined, not a null pointer, which
    // is why type() can be called on it directly.
    EXPECT_EQ(style->property(index)->type(), OdGiVariant::kUndefined);
    EXPECT_EQ(odTestCodeOf([&] { OdGiVisualStyle::propertyType(index); }), eInvalidInput);
  }
  // A colour word no colour takes is refused, not thrown.
  EXPECT_FALSE(style->setProperty(41, OdCmPackedColor(0xC6000000u)));
  // The refused word must leave the old one in place, here the initial 0xC2000000.
  EXPECT_EQ(numberOf(*style, 41), double(0xC2000000u));

  // The numbered setter leaves the modifiers alone; the member setter sets its bit and keeps the
  // operation code.
  ASSERT_TRUE(style->setProperty(4, 0.3, Op(2)));
  EXPECT_EQ(numberOf(*style, 4), 0.3);
  EXPECT_EQ(style->propertyOperation(4), 2);
  EXPECT_EQ(numberOf(*style, 3), 0.0);
  const OdGiVisualStylePtr other = newStyle();
  other->faceStyle().setOpacityLevel(0.3, true);
  EXPECT_EQ(numberOf(*other, 3), 1.0);
  EXPECT_EQ(other->propertyOperation(4), 1);
  // A colour with its names goes in whole.
  OdCmColor named;
  named.setRGB(1, 2, 3);
  named.setNames(u"Sky", u"Book");
  ASSERT_TRUE(style->setProperty(44, static_cast<const OdCmColorBase&>(named), Op(2)));
  // The colour word carries no names, so numberOf could not show whether they survived. The stored
  // colour is read from the implementation class instead.
  const OdCmColor* stored = static_cast<OdGiVisualStyleImpl*>(style.get())->colorProperty(44);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->colorName(), OdString(u"Sky"));
  EXPECT_EQ(style->propertyOperation(44), 2);
}

TEST_F(VisualStyleData, ModifierBitsFollowTheMemberSettersOnly) {
  // One case: the property that holds the value, the member setter that writes it, and the
  // property (3 for the face, 14 for the edges) whose bit the setter's flag controls.
  struct Row {
    const char* name;
    OdInt32 property;
    std::function<void(OdGiVisualStyle&, bool)> setMember;
    OdInt32 bitSet;
    OdUInt32 bit;
  };
  const Row rows[] = {
      {"opacity", 4, [](OdGiVisualStyle& s, bool on) { s.faceStyle().setOpacityLevel(0.2, on); }, 3,
       1},
      {"specular", 5, [](OdGiVisualStyle& s, bool on) { s.faceStyle().setSpecularAmount(9.0, on); },
       3, 2},
      {"jitter", 18, [](OdGiVisualStyle& s, bool on) { s.edgeStyle().setJitterAmount(3, on); }, 14,
       1},
      {"overhang", 19, [](OdGiVisualStyle& s, bool on) { s.edgeStyle().setOverhangAmount(3, on); },
       14, 2},
      {"width", 17, [](OdGiVisualStyle& s, bool on) { s.edgeStyle().setEdgeWidth(3, on); }, 14, 4},
      {"value 170", 22, [](OdGiVisualStyle& s, bool on) { s.edgeStyle().setHaloGap(3, on); }, 14,
       16},
      {"edge opacity", 16,
       [](OdGiVisualStyle& s, bool on) { s.edgeStyle().setOpacityLevel(0.2, on); }, 14, 128},
      {"value 53", 53, [](OdGiVisualStyle& s, bool on) { s.edgeStyle().setWiggleAmount(3, on); },
       14, 256},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdGiVisualStylePtr style = newStyle();
    // Property 14 starts at 8, so without this reset the comparison with a single bit would fail;
    // for the width the result would be 12 instead of 4.
    ASSERT_TRUE(style->setProperty(row.bitSet, OdInt32(0)));
    row.setMember(*style, false);
    EXPECT_EQ(numberOf(*style, row.bitSet), 0.0);
    row.setMember(*style, true);
    EXPECT_EQ(OdUInt32(numberOf(*style, row.bitSet)), row.bit);
    // Setting the value again through its number keeps the bit set, and without the bit keeps it
    // clear.
    const OdGiVariantPtr value = style->property(row.property);
    ASSERT_TRUE(style->setProperty(row.property, value.get(), OdGiVisualStyle::kSet));
    EXPECT_EQ(OdUInt32(numberOf(*style, row.bitSet)), row.bit);
    // Clears the bit while the value stays, to show that the numbered setter does not bring it
    // back.
    ASSERT_TRUE(style->setProperty(row.bitSet, OdInt32(0)));
    ASSERT_TRUE(style->setProperty(row.property, value.get(), OdGiVisualStyle::kSet));
    EXPECT_EQ(numberOf(*style, row.bitSet), 0.0);
  }
  // The edge colour's bit 8 through the edge style's own setter.
  const OdGiVisualStylePtr style = newStyle();
  // Bit 8 is the one bit of property 14 that is set initially, so it has to be cleared before the
  // setter can be seen to set it.
  style->setProperty(14, OdInt32(0));
  OdGiEdgeStyleImpl& edge = static_cast<OdGiVisualStyleImpl*>(style.get())->edgeStyleImpl();
  OdCmColor blue;
  blue.setColorIndex(5);
  ASSERT_TRUE(style->setProperty(15, static_cast<const OdCmColorBase&>(blue)));
  EXPECT_EQ(numberOf(*style, 14), 0.0);
  edge.setEdgeColor(blue, true);
  EXPECT_EQ(numberOf(*style, 14), 8.0);
  // The mono colour through its number never changes the colour mode; with its flag it does.
  ASSERT_TRUE(style->setProperty(6, static_cast<const OdCmColorBase&>(blue)));
  EXPECT_EQ(numberOf(*style, 2), 0.0);
  style->faceStyle().setMonoColor(blue, true);
  EXPECT_EQ(numberOf(*style, 2), 3.0);
}

TEST_F(VisualStyleData, SixteenBitMembersKeepTheirLowBits) {
  const OdGiVisualStylePtr style = newStyle();
  struct Row {
    OdInt32 property;
    OdInt32 value;
    OdInt32 expected;
  };
  // Property 21 keeps a signed 16-bit number: 70000 - 65536 = 4464, and 40000 - 65536 = -25536.
  // Property 23 gives 40000 back unchanged, so it must not be read as signed 16-bit. The setter
  // reports success in all three cases, even when the value is cut.
  const Row rows[] = {{21, 70000, 4464}, {21, 40000, -25536}, {23, 40000, 40000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    ASSERT_TRUE(style->setProperty(row.property, row.value));
    EXPECT_EQ(style->property(row.property)->asInt(), row.expected);
  }
}

TEST_F(VisualStyleData, TypesConfigureTheirValues) {
  // Type 10 and numbers past the types change nothing but the type.
  for (const OdInt32 type : {10, 32}) {
    const OdGiVisualStylePtr style = newStyle();
    // Moves property 14 away from its initial 8 and code 1, so that a type that quietly reset the
    // style would be noticed.
    style->setProperty(14, OdInt32(1), Op(2));
    std::vector<std::pair<double, int>> before;
    for (OdInt32 index = 0; index < OdGiVisualStyle::kPropertyCount; ++index)
      before.emplace_back(numberOf(*style, index), int(style->propertyOperation(index)));
    EXPECT_TRUE(style->setType(type));
    EXPECT_EQ(style->type(), type);
    for (OdInt32 index = 0; index < OdGiVisualStyle::kPropertyCount; ++index) {
      EXPECT_EQ(numberOf(*style, index), before[index].first) << index;
      EXPECT_EQ(int(style->propertyOperation(index)), before[index].second) << index;
    }
  }
  struct Fact {
    OdInt32 type;
    OdInt32 property;
    double value;
  };
  // Types 4 and 5 are told apart by properties 28 and 30, which hold opposite values. The values
  // of property 14 are sums of modifier bits: 12 = 8 + 4, 10 = 8 + 2, 9 = 8 + 1 and 11 = 8 + 2 +
  // 1.
  const Fact facts[] = {{4, 0, 0},    {4, 7, 1},     {4, 28, 1},           {4, 30, 0},
                        {5, 28, 0},   {5, 30, 1},    {6, 13, 40.0},        {9, 13, 179},
                        {13, 14, 12}, {20, 14, 10},  {21, 14, 9},          {24, 14, 11},
                        {25, 4, 0.5}, {11, 26, -50}, {16, 6, 0xC2808080u}, {27, 20, 0xC2787878u}};
  for (const Fact& fact : facts) {
    SCOPED_TRACE(testing::Message() << "type " << fact.type << " property " << fact.property);
    const OdGiVisualStylePtr style = newStyle();
    ASSERT_TRUE(style->setType(fact.type));
    EXPECT_EQ(numberOf(*style, fact.property), fact.value);
  }
  // The partial types set codes of their own.
  const OdGiVisualStylePtr jitterOff = newStyle();
  // Code 2 lands on the modifier property 14 alone and the other 57 properties drop to code 0,
  // although most of them start at 1. setType thus rewrites codes as well as values.
  jitterOff->setType(OdGiVisualStyle::kJitterOff);
  for (OdInt32 index = 0; index < OdGiVisualStyle::kPropertyCount; ++index)
    EXPECT_EQ(jitterOff->propertyOperation(index), index == 14 ? 2 : 0) << index;
}

// Every property changed from its initial value, with operation 2.
void changeEveryProperty(OdGiVisualStyle& style) {
  // The fixed values work because no integer property starts at 7 and no double at 0.25, while a
  // bool is flipped from what it holds. The order of the numbers does not matter: numbered setters
  // leave the modifier bits alone, so the 7 written to properties 3 and 14 is not disturbed by
  // later writes.
  for (OdInt32 index = 0; index < OdGiVisualStyle::kPropertyCount; ++index) {
    switch (OdGiVisualStyle::propertyType(index)) {
    case OdGiVariant::kBoolean:
      style.setProperty(index, numberOf(style, index) == 0.0, Op(2));
      break;
    case OdGiVariant::kInt:
      style.setProperty(index, OdInt32(7), Op(2));
      break;
    case OdGiVariant::kDouble:
      style.setProperty(index, 0.25, Op(2));
      break;
    case OdGiVariant::kColor:
      style.setProperty(index, OdCmPackedColor(0xC2123456u), Op(2));
      break;
    default:
      style.setProperty(index, OdString(u"x.tif"), Op(2));
      break;
    }
  }
}

TEST_F(VisualStyleData, TypesStoreWhatTheGenericDefaultsStore) {
  // The storage's own setType against the defaults written through the virtual setters, from the
  // initial values and from a style whose every property and modifier bit was changed.
  for (const bool changed : {false, true}) {
    // Runs from one below zero to numbers past the types, so values without defaults must also
    // behave alike on both routes and setType must return true for them.
    for (OdInt32 type = -1; type <= 33; ++type) {
      SCOPED_TRACE(testing::Message() << "type " << type << (changed ? " over changes" : ""));
      const auto direct = OdRxObjectImpl<OdGiVisualStyleImpl>::createObject();
      const auto generic = OdRxObjectImpl<OdGiVisualStyleImpl>::createObject();
      if (changed) {
        changeEveryProperty(*direct);
        changeEveryProperty(*generic);
      }
      // Both styles must start equal, or a difference found below could not be put down to the
      // type.
      ASSERT_TRUE(direct->isEqualTo(*generic));
      EXPECT_TRUE(direct->setType(type));
      // The qualified name switches off virtual dispatch, so the base class version runs even on
      // an object that overrides it. setTypeOnly then records the type number, which setType does
      // on its own.
      generic->OdGiVisualStyle::applyDefaultsForType(type);
      generic->setTypeOnly(type);
      EXPECT_TRUE(direct->isEqualTo(*generic));
      // Repeats the comparison property by property, so that a failure names the number that
      // differs.
      for (OdInt32 index = 0; index < OdGiVisualStyle::kPropertyCount; ++index) {
        EXPECT_EQ(numberOf(*direct, index), numberOf(*generic, index)) << index;
        EXPECT_EQ(direct->propertyOperation(index), generic->propertyOperation(index)) << index;
      }
    }
  }
}

TEST_F(VisualStyleData, ClassesAreRegisteredOnce) {
  for (const auto& make : std::initializer_list<std::function<OdRxObjectPtr()>>{
           [] { return OdRxObjectPtr(OdGiFaceStyle::createObject()); },
           [] { return OdRxObjectPtr(OdGiEdgeStyle::createObject()); },
           [] { return OdRxObjectPtr(OdGiDisplayStyle::createObject()); },
           [] { return OdRxObjectPtr(OdGiVisualStyle::createObject()); }}) {
    // The factory's temporary pointer is gone after this statement, so a count of 1 means that
    // `made` is the only holder.
    const OdRxObjectPtr made = make();
    ASSERT_FALSE(made.isNull());
    // Stand-alone instances count.
    EXPECT_EQ(made->getReferenceCount(), 1);
  }
  EXPECT_EQ(OdGiFaceStyle::createObject()->getRxClass()->name(), OdString(u"OdGiFaceStyleImpl"));
  // The fixture has registered the classes already, so this second call has to fail, and the style
  // created next shows that the first registration still works.
  EXPECT_EQ(odTestCodeOf([] { oddbRegisterVisualStyleDataClasses(); }), eExtendedError);
  // The member styles of a visual style are views into it.
  const OdGiVisualStylePtr style = newStyle();
  // Writing through the returned reference changes property 7 of the style itself, from 1 to 2,
  // while its code stays at 1.
  style->edgeStyle().setEdgeModel(2);
  EXPECT_EQ(style->property(7)->asInt(), 2);
  EXPECT_EQ(style->propertyOperation(7), 1);
}

} // namespace
