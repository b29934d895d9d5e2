// Visual styles over the graphics system's data container: property kinds and index checks,
// typed setters, bit sets, the face, edge and display parts with their colour objects, the
// defaults of the style types, copying and comparison.

#include "graphics/system/visualstyle/OdGiVisualStyleDataContainer.h"

#include "graphics/vectorise/testsupport/OdTestGiFakes.h"

#include "runtime/objects/OdError.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using Style = OdGiVisualStyleDataContainer;
using Kind = OdGiVariant::VariantType;

// Turns a raised OdError into its code so that a test can compare it, and gives eOk when nothing
// is raised. Other exceptions pass through and fail the test.
OdResult codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

// The index must name an integer property; this and the two helpers below read through the public
// property() call, so they see what a client would see.
OdInt32 intOf(const OdGiVisualStyle& style, OdInt32 index) {
  return style.property(index)->asInt();
}

double doubleOf(const OdGiVisualStyle& style, OdInt32 index) {
  return style.property(index)->asDouble();
}

OdUInt32 colorOf(const OdGiVisualStyle& style, OdInt32 index) {
  return style.property(index)->asColor().color();
}

class GiVisualStyle : public ::testing::Test {
protected:
  // Declared before the module scope, so the runtime is up first and, as members are destroyed in
  // reverse order, goes down last.
  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
};

TEST_F(GiVisualStyle, PropertyKindsAndIndexChecks) {
  // The kinds of indices 0 to 57.
  const Kind expected[Style::kPropertyCount] = {
      OdGiVariant::kInt,     OdGiVariant::kInt,     OdGiVariant::kInt,     OdGiVariant::kInt,
      OdGiVariant::kDouble,  OdGiVariant::kDouble,  OdGiVariant::kColor,   OdGiVariant::kInt,
      OdGiVariant::kInt,     OdGiVariant::kColor,   OdGiVariant::kColor,   OdGiVariant::kInt,
      OdGiVariant::kInt,     OdGiVariant::kDouble,  OdGiVariant::kInt,     OdGiVariant::kColor,
      OdGiVariant::kDouble,  OdGiVariant::kInt,     OdGiVariant::kInt,     OdGiVariant::kInt,
      OdGiVariant::kColor,   OdGiVariant::kInt,     OdGiVariant::kInt,     OdGiVariant::kInt,
      OdGiVariant::kBoolean, OdGiVariant::kInt,     OdGiVariant::kDouble,  OdGiVariant::kInt,
      OdGiVariant::kBoolean, OdGiVariant::kBoolean, OdGiVariant::kBoolean, OdGiVariant::kBoolean,
      OdGiVariant::kBoolean, OdGiVariant::kBoolean, OdGiVariant::kBoolean, OdGiVariant::kBoolean,
      OdGiVariant::kBoolean, OdGiVariant::kInt,     OdGiVariant::kDouble,  OdGiVariant::kDouble,
      OdGiVariant::kInt,     OdGiVariant::kColor,   OdGiVariant::kInt,     OdGiVariant::kInt,
      OdGiVariant::kColor,   OdGiVariant::kBoolean, OdGiVariant::kInt,     OdGiVariant::kInt,
      OdGiVariant::kInt,     OdGiVariant::kBoolean, OdGiVariant::kInt,     OdGiVariant::kColor,
      OdGiVariant::kDouble,  OdGiVariant::kInt,     OdGiVariant::kString,  OdGiVariant::kBoolean,
      OdGiVariant::kDouble,  OdGiVariant::kDouble};
  Style style;
  for (OdInt32 index = 0; index < Style::kPropertyCount; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(OdGiVisualStyle::propertyType(index), expected[index]);
    // A fresh container holds a value of each property's kind.
    EXPECT_EQ(style.property(index)->type(), expected[index]);
  }

  // Outside 0..57: the base raises 5, the storage answers false, -1 or a new empty variant.
  for (const OdInt32 index : {58, -1, 1000}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(codeOf([&] { OdGiVisualStyle::propertyType(index); }), eInvalidInput);
    EXPECT_EQ(codeOf([&] { style.setPropertyFlag(index, 1, true); }), eInvalidInput);
    EXPECT_EQ(codeOf([&] { style.isPropertyFlagSet(index, 1); }), eInvalidInput);
    // The explicit OdInt32 picks the integer overload; the index is what makes the call fail.
    EXPECT_FALSE(style.setProperty(index, OdInt32(1)));
    EXPECT_FALSE(style.setPropertyOperation(index, OdGiVisualStyle::kSet));
    EXPECT_EQ(style.propertyOperation(index), -1);
    // Starts from a value the call could not produce by default, so the check below shows that the
    // out parameter is left untouched for a bad index.
    OdGiVisualStyle::Operation operation = OdGiVisualStyle::kCombine;
    const OdGiVariantPtr empty = style.property(index, &operation);
    // Must hold before the next line follows the pointer, hence ASSERT and not EXPECT.
    ASSERT_FALSE(empty.isNull());
    EXPECT_EQ(empty->type(), OdGiVariant::kUndefined);
    EXPECT_EQ(operation, OdGiVisualStyle::kCombine);
  }
}

TEST_F(GiVisualStyle, AFreshContainerHoldsTheStandardValues) {
  Style style;
  EXPECT_EQ(style.type(), 10);
  EXPECT_EQ(style.property(54)->asString(), OdString(u"strokes_ogs.tif"));
  EXPECT_EQ(doubleOf(style, 4), 0.6);
  EXPECT_EQ(doubleOf(style, 5), 30.0);
  EXPECT_EQ(colorOf(style, 10), 0xC8000000u);
  EXPECT_EQ(intOf(style, 14), 8);
  EXPECT_TRUE(style.property(30)->asBoolean());
  EXPECT_EQ(colorOf(style, 51), 0xC0000000u);
  EXPECT_EQ(style.propertyOperation(51), OdGiVisualStyle::kInherit);
  EXPECT_EQ(style.propertyOperation(0), OdGiVisualStyle::kSet);

  // The standard values written anew change none of them.
  Style standard;
  // The equality below also covers type and operations, so this call must leave type 10 in place
  // and agree with the constructor on all 58 properties.
  standard.setStandardDefaults();
  EXPECT_TRUE(standard.isEqualTo(style));
}

TEST_F(GiVisualStyle, SetPropertyChecksTheKind) {
  Style style;
  // A variant of another kind, or none, is refused and changes nothing.
  EXPECT_FALSE(style.setProperty(24, OdInt32(1)));
  // Had the integer been stored, the slot would now report kInt and later asBoolean calls would
  // meet the wrong kind.
  EXPECT_EQ(style.property(24)->type(), OdGiVariant::kBoolean);
  EXPECT_FALSE(style.setProperty(4, OdInt32(1)));
  EXPECT_EQ(doubleOf(style, 4), 0.6);
  // The operation passed differs from the stored one, so the next check proves that the refusal
  // comes before the operation is written.
  EXPECT_FALSE(style.setProperty(4, nullptr, OdGiVisualStyle::kInherit));
  EXPECT_EQ(style.propertyOperation(4), OdGiVisualStyle::kSet);

  // Stored as a copy, with its operation.
  OdGiVariant value;
  value.set(0.25);
  EXPECT_TRUE(style.setProperty(4, &value, OdGiVisualStyle::kCombine));
  // Changing the local variant after the call shows that the style holds a copy: the slot must
  // still read 0.25.
  value.set(0.75);
  OdGiVisualStyle::Operation operation = OdGiVisualStyle::kInherit;
  EXPECT_EQ(style.property(4, &operation)->asDouble(), 0.25);
  EXPECT_EQ(operation, OdGiVisualStyle::kCombine);

  // Typed forms.
  EXPECT_TRUE(style.setProperty(54, OdString(u"pen.tif")));
  EXPECT_EQ(style.property(54)->asString(), OdString(u"pen.tif"));
  EXPECT_TRUE(style.setProperty(28, true));
  EXPECT_TRUE(style.property(28)->asBoolean());
  EXPECT_TRUE(style.setProperty(9, OdCmPackedColor(0xC3000003u)));
  EXPECT_EQ(colorOf(style, 9), 0xC3000003u);
  // Takes the overload for colour objects. The intersection colour reads property 9, set just
  // above to 0xC3000003, so property 15 ends with the same word.
  EXPECT_TRUE(style.setProperty(15, style.edgeStyle().intersectionColor()));
  EXPECT_EQ(colorOf(style, 15), 0xC3000003u);

  // Three doubles: clamped, scaled to 255 and rounded half away from zero.
  struct Row {
    double red, green, blue;
    OdUInt32 word;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // First row: 1.5 is clamped to 1 and gives FF, 0.5 * 255 = 127.5 rounds up to 128 (80), and -1
  // is clamped to 0. In the last row NaN counts as 0, 254.49 rounds to FE and 0.51 to 01, so
  // truncation would fail.
  const Row rows[] = {{1.5, 0.5, -1.0, 0xC2FF8000u},
                      {0.0, 1.0, 0.2, 0xC200FF33u},
                      {nan, 0.998, 0.002, 0xC200FE01u}};
  for (const Row& row : rows) {
    EXPECT_TRUE(style.setProperty(41, row.red, row.green, row.blue));
    EXPECT_EQ(colorOf(style, 41), row.word);
  }
  EXPECT_FALSE(style.setProperty(40, 1.0, 1.0, 1.0)); // an integer property
}

TEST_F(GiVisualStyle, BitSetsKeepTheirOperation) {
  Style style;
  // An operation other than the default makes it visible if the flag setter were to store with
  // operation 1.
  ASSERT_TRUE(style.setPropertyOperation(14, OdGiVisualStyle::kCombine));
  EXPECT_TRUE(style.setPropertyFlag(14, 4, true));
  // The property starts at 8, and 8 | 4 = 12, so the earlier bit survives.
  EXPECT_EQ(intOf(style, 14), 12);
  EXPECT_EQ(style.propertyOperation(14), OdGiVisualStyle::kCombine);
  // One matching bit is enough: 12 & 5 = 4 is not zero although bit 1 is clear. The next line asks
  // for bit 1 alone and gets false.
  EXPECT_TRUE(style.isPropertyFlagSet(14, 4 | 1));
  EXPECT_FALSE(style.isPropertyFlagSet(14, 1));
  EXPECT_TRUE(style.setPropertyFlag(14, 8, false));
  EXPECT_EQ(intOf(style, 14), 4);
  // Not an integer, or an integer that is no bit set: false, nothing changed.
  EXPECT_FALSE(style.setPropertyFlag(4, 1, true));
  EXPECT_FALSE(style.isPropertyFlagSet(4, 1));
  // Property 0 is an integer but holds a choice, not a set of bits, so the flag call is refused
  // and the value stays 2.
  EXPECT_FALSE(style.setPropertyFlag(0, 1, true));
  EXPECT_EQ(intOf(style, 0), 2);
  for (const OdInt32 index : {3, 8, 25, 27})
    EXPECT_TRUE(style.setPropertyFlag(index, 0x40, true)) << index;
  // Property 27 starts at 0, so the new bit is its whole value; the others in the loop may hold
  // bits already and are only checked for success.
  EXPECT_EQ(intOf(style, 27), 0x40);
}

TEST_F(GiVisualStyle, PartsWriteTheProperties) {
  Style style;
  OdGiFaceStyle& face = style.faceStyle();
  // The modifier flag sets or clears the bit of property 3.
  face.setOpacityLevel(0.3, true);
  EXPECT_EQ(doubleOf(style, 4), 0.3);
  EXPECT_EQ(intOf(style, 3), 1);
  face.setSpecularAmount(10.0, true);
  // Bit 1 from the opacity call and bit 2 from this one give 1 | 2 = 3. Clearing opacity below
  // must leave 2, so each setter touches only its own bit.
  EXPECT_EQ(intOf(style, 3), 3);
  face.setOpacityLevel(0.4, false);
  EXPECT_EQ(intOf(style, 3), 2);
  EXPECT_TRUE(face.isFaceModifierFlagSet(OdGiFaceStyle::kSpecular));
  // The mono colour with its flag makes the face colour mode 3.
  ASSERT_TRUE(style.setPropertyOperation(2, OdGiVisualStyle::kInherit));
  // With the flag false the colour is stored but the mode stays 0, and the inherited operation set
  // above stays as well until the next call.
  face.setMonoColor(style.edgeStyle().edgeColor(), false);
  EXPECT_EQ(intOf(style, 2), 0);
  face.setMonoColor(style.edgeStyle().edgeColor(), true);
  EXPECT_EQ(intOf(style, 2), 3);
  // The operation was kInherit before, so kSet here shows that the mode went through a normal
  // store and was not changed in place.
  EXPECT_EQ(style.propertyOperation(2), OdGiVisualStyle::kSet);
  EXPECT_EQ(colorOf(style, 6), 0xC3000007u);

  OdGiEdgeStyle& edge = style.edgeStyle();
  struct Row {
    const char* name;
    // Each setter is wrapped so that one loop can switch its flag on and off; the lambdas hold the
    // edge view by reference and must not outlive it.
    std::function<void(bool)> set;
    OdUInt32 bit;
  };
  const Row rows[] = {
      {"opacity", [&](bool on) { edge.setOpacityLevel(0.5, on); }, OdGiEdgeStyle::kOpacity},
      {"width", [&](bool on) { edge.setEdgeWidth(3, on); }, OdGiEdgeStyle::kWidth},
      {"overhang", [&](bool on) { edge.setOverhangAmount(4, on); }, OdGiEdgeStyle::kOverhang},
      {"jitter", [&](bool on) { edge.setJitterAmount(1, on); }, OdGiEdgeStyle::kJitter},
      {"wiggle", [&](bool on) { edge.setWiggleAmount(5, on); }, OdGiEdgeStyle::kWiggle},
      {"halo gap", [&](bool on) { edge.setHaloGap(7, on); }, OdGiEdgeStyle::kHaloGap},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.set(true);
    EXPECT_TRUE(edge.isEdgeModifierFlagSet(row.bit));
    row.set(false);
    EXPECT_FALSE(edge.isEdgeModifierFlagSet(row.bit));
    // The standard value 8 is a bit that none of these rows owns, so it must be all that is left
    // after each row has cleared its own bit.
    EXPECT_EQ(edge.edgeModifiers(), 8u);
  }
  // The last opacity call had its flag off, yet the level is there: the flag governs the modifier
  // bit and not whether the value is stored.
  EXPECT_EQ(edge.opacityLevel(), 0.5);
  EXPECT_EQ(intOf(style, 53), 5);
  // Jitter is property 18 with bit 1, overhang property 19 with bit 2.
  EXPECT_EQ(OdUInt32(OdGiEdgeStyle::kJitter), 1u);
  EXPECT_EQ(OdUInt32(OdGiEdgeStyle::kOverhang), 2u);
  // Distinct values, 1 for jitter and 4 for overhang, would expose the two properties being
  // swapped.
  EXPECT_EQ(intOf(style, 18), 1);
  EXPECT_EQ(intOf(style, 19), 4);
  edge.setSilhouetteWidth(-3);
  EXPECT_EQ(edge.silhouetteWidth(), -3);
  // The largest 16-bit value would come back as -1 if it passed through a signed 16-bit type on
  // its way.
  edge.setIsolines(65535);
  EXPECT_EQ(edge.isolines(), 65535);
  edge.setExtraEdgeSetting(6);
  EXPECT_EQ(edge.extraEdgeSetting(), 6);

  OdGiDisplayStyle& display = style.displayStyle();
  display.setShadowType(2);
  EXPECT_EQ(display.shadowType(), 2);
  display.setDisplaySettingsFlag(4, true);
  // The settings start at 1, and 1 | 4 = 5.
  EXPECT_EQ(display.displaySettings(), 5u);
  display.setBrightness(-20.0);
  EXPECT_EQ(doubleOf(style, 26), -20.0);

  // The colour objects write through to their properties.
  OdCmColorBase& obscured = edge.obscuredColor();
  // A fresh obscured colour is 0xC8000000, the word for no colour, and index 257 below leads back
  // to exactly that word.
  EXPECT_TRUE(obscured.colorMethod() == OdCmPackedColor::kNone);
  obscured.setColorIndex(256);
  EXPECT_EQ(colorOf(style, 10), 0xC0000000u);
  EXPECT_TRUE(obscured.isByLayer());
  obscured.setColorIndex(0);
  EXPECT_TRUE(obscured.isByBlock());
  obscured.setColorIndex(257);
  EXPECT_EQ(colorOf(style, 10), 0xC8000000u);
  // Switches the word from no colour to 0xC20A141E; setGreen then replaces 14 by 63 and leaves the
  // method byte C2, red and blue alone.
  obscured.setRGB(10, 20, 30);
  obscured.setGreen(99);
  EXPECT_EQ(colorOf(style, 10), 0xC20A631Eu);
  EXPECT_EQ(obscured.green(), 99);
  EXPECT_FALSE(obscured.setNames(u"name"));
  EXPECT_TRUE(obscured.colorName().isEmpty());
  // A colour set anew through the style is what the object then answers.
  style.setProperty(20, OdCmPackedColor(0xC3000002u));
  // The object was bound when the style was built, so this proves that it reads the slot on each
  // call and does not cache the word.
  EXPECT_EQ(edge.silhouetteColor().colorIndex(), 2);
  // The cast selects the const overloads of faceStyle and monoColor. The mono colour is still
  // 0xC3000007 from the face part above, and index 7 counts as foreground.
  EXPECT_TRUE(static_cast<const Style&>(style).faceStyle().monoColor().isForeground());
}

TEST_F(GiVisualStyle, TheDefaultsOfTheStyleTypes) {
  using Op = OdGiVisualStyle::Operation;
  struct Fact {
    OdInt32 type;
    OdInt32 index;
    // One double serves every kind in the table: colour words need 32 bits and a double holds
    // integers of that size exactly, so 0xC8000000 comes back unchanged.
    double value; // the value of the property's kind; a colour as its word
  };
  // Values that the types set, and values that survive the writing order.
  const Fact facts[] = {
      {0, 3, 2},
      {0, 7, 0},
      {0, 25, 13},
      {1, 15, 0xC8000000u},
      {1, 14, 0},
      {4, 0, 0},
      {4, 28, 1},
      {4, 30, 0},
      {5, 28, 0},
      {5, 30, 1},
      {6, 13, 40.0},
      {8, 1, 3},
      {9, 13, 179},
      {11, 26, -50.0},
      {12, 26, 50.0},
      {13, 14, 8},
      {14, 12, 7},
      {15, 14, 8},
      {16, 2, 3},
      {16, 6, 0xC2808080u},
      {20, 14, 10},
      {21, 14, 9},
      {22, 14, 8},
      {24, 14, 11},
      {24, 21, 6},
      {25, 4, 0.5},
      {25, 3, 0},
      {26, 8, 10},
      {27, 20, 0xC2787878u},
      {28, 25, 13},
      {30, 1, 3},
      {31, 14, 8},
  };
  for (const Fact& fact : facts) {
    SCOPED_TRACE(testing::Message() << "type " << fact.type << " property " << fact.index);
    // A new style for each row keeps one type's defaults from showing up in the check of the next.
    Style style;
    ASSERT_TRUE(style.setType(fact.type));
    EXPECT_EQ(style.type(), fact.type);
    const OdGiVariantPtr value = style.property(fact.index);
    // The stored kind decides how the expected number is read, so a row needs no kind of its own.
    switch (value->type()) {
    case OdGiVariant::kBoolean:
      EXPECT_EQ(value->asBoolean(), fact.value != 0);
      break;
    case OdGiVariant::kInt:
      EXPECT_EQ(value->asInt(), OdInt32(fact.value));
      break;
    case OdGiVariant::kDouble:
      EXPECT_EQ(value->asDouble(), fact.value);
      break;
    default:
      // Converts to unsigned because the colour words lie above the largest OdInt32. Strings would
      // land in this branch too, so no row may name property 54.
      EXPECT_EQ(value->asColor().color(), OdUInt32(fact.value));
      break;
    }
    // Properties no default writes keep their value.
    EXPECT_EQ(style.property(54)->asString(), OdString(u"strokes_ogs.tif"));
  }

  // The operations each type leaves: which properties have 1 (or 2) and which 0.
  const auto operationsOf = [](OdInt32 type) {
    Style style;
    // Start from operations the defaults must overwrite where they write.
    for (OdInt32 index = 0; index < Style::kPropertyCount; ++index)
      style.setPropertyOperation(index, OdGiVisualStyle::kCombine);
    // Every operation is kCombine at this point, so an entry that still reads 2 afterwards was
    // either not written or set to 2 by the type itself.
    style.setType(type);
    std::vector<Op> operations;
    for (OdInt32 index = 0; index < Style::kPropertyCount; ++index)
      operations.push_back(style.propertyOperation(index));
    return operations;
  };
  const auto expectOperations = [&](OdInt32 type, const std::function<Op(OdInt32)>& expected) {
    const std::vector<Op> operations = operationsOf(type);
    // Compares all 58 entries, so a type that writes an operation too many is caught as well as
    // one that misses some.
    for (OdInt32 index = 0; index < Style::kPropertyCount; ++index)
      EXPECT_EQ(operations[index], expected(index)) << "type " << type << " property " << index;
  };
  // The standard operations: 1 but 51 and 52, and 54 untouched.
  const auto standard = [](OdInt32 index) {
    // Property 54 keeps the kCombine put there beforehand, which shows that the standard defaults
    // do not write its operation.
    return index == 51 || index == 52 ? OdGiVisualStyle::kInherit
           : index == 54              ? OdGiVisualStyle::kCombine
                                      : OdGiVisualStyle::kSet;
  };
  for (const OdInt32 type : {0, 4, 16, 23, 24, 27, 30})
    expectOperations(type, standard);
  // Types 17, 18 and 19 each set the operations of one part and give 0 to the rest: the face has 0
  // to 6, the edges 7 to 24 and 53, the display 25 to 27. Here even property 54 is overwritten
  // with 0.
  expectOperations(17, [](OdInt32 i) { return Op(i <= 6 ? 1 : 0); });
  expectOperations(18, [](OdInt32 i) { return Op((i >= 7 && i <= 24) || i == 53 ? 1 : 0); });
  expectOperations(19, [](OdInt32 i) { return Op(i >= 25 && i <= 27 ? 1 : 0); });
  for (const OdInt32 type : {20, 21, 22})
    expectOperations(type, [](OdInt32 i) { return Op(i == 14 ? 2 : 0); });
  // Every property inherits, including 54, which the standard operations would have left at
  // kCombine.
  expectOperations(31, [](OdInt32) { return OdGiVisualStyle::kInherit; });

  // Type 10 and unknown numbers change nothing but the remembered type.
  for (const OdInt32 type : {10, 32, -1}) {
    Style style;
    // Both the value 1 and the operation kCombine differ from the standard 8 and kSet, so any
    // defaults applied by setType would show.
    style.setProperty(14, OdInt32(1), OdGiVisualStyle::kCombine);
    EXPECT_TRUE(style.setType(type));
    EXPECT_EQ(style.type(), type);
    EXPECT_EQ(intOf(style, 14), 1);
    EXPECT_EQ(style.propertyOperation(14), OdGiVisualStyle::kCombine);
  }
}

// A storage that raises while the defaults are applied.
class FailingStyle : public OdGiVisualStyleDataContainer {
public:
  // setType reaches this override by virtual dispatch while it applies the defaults. During the
  // base constructor calls resolve to the base version, so m_fail is not read before it is
  // initialised.
  bool setPropertyOperation(OdInt32 index, Operation operation) override {
    if (m_fail)
      throw OdError(eNotApplicable);
    return OdGiVisualStyleDataContainer::setPropertyOperation(index, operation);
  }
  // Starts off so that the first setType can succeed and leave a known type to fall back to.
  bool m_fail = false;
};

TEST_F(GiVisualStyle, ATypeThatFailsKeepsThePreviousType) {
  FailingStyle style;
  ASSERT_TRUE(style.setType(OdGiVisualStyle::kRealistic));
  style.m_fail = true;
  // The OdError must be turned into a false result here; if it escaped, the test would fail with
  // an exception.
  EXPECT_FALSE(style.setType(OdGiVisualStyle::kJitterOff));
  EXPECT_EQ(style.type(), OdGiVisualStyle::kRealistic);
}

TEST_F(GiVisualStyle, CopyAndCompare) {
  Style jitterOff;
  ASSERT_TRUE(jitterOff.setType(OdGiVisualStyle::kJitterOff));
  Style copy;
  // Gives the target a string that the source lacks, so the copy has to overwrite it even though
  // no type's defaults write property 54.
  copy.setProperty(54, OdString(u"other.tif"));
  copy.copyFrom(jitterOff);
  EXPECT_EQ(copy.type(), OdGiVisualStyle::kJitterOff);
  // The property reads 10 with operation 2 while all other operations are 0, so both arrays are
  // shown to be copied.
  EXPECT_EQ(intOf(copy, 14), 10);
  for (OdInt32 index = 0; index < Style::kPropertyCount; ++index)
    EXPECT_EQ(copy.propertyOperation(index), index == 14 ? 2 : 0) << index;
  EXPECT_EQ(copy.property(54)->asString(), OdString(u"strokes_ogs.tif"));
  EXPECT_TRUE(copy.isEqualTo(jitterOff));

  // A different operation, value or type makes them differ.
  copy.setPropertyOperation(3, OdGiVisualStyle::kSet);
  EXPECT_FALSE(copy.isEqualTo(jitterOff));
  // The form that takes any object must restore equality just as copyFrom did; the wrong class is
  // tried at the end.
  copy.copyFromObject(&jitterOff);
  EXPECT_TRUE(copy.isEqualTo(jitterOff));
  // Keeps the operation the source has, kInherit, so the value alone makes the two differ.
  copy.setProperty(26, 1.0, OdGiVisualStyle::kInherit);
  EXPECT_FALSE(copy.isEqualTo(jitterOff));
  Style plain;
  Style typed;
  // Type 10 is already the type of a fresh style and applies no defaults, so the two stay equal.
  typed.setType(10);
  EXPECT_TRUE(plain.isEqualTo(typed));
  typed.setType(OdGiVisualStyle::kFacePattern);
  EXPECT_FALSE(plain.isEqualTo(typed)); // same values, another type

  OdStaticRxObject<OdTestGiContext> notAStyle;
  // The object is valid but not a visual style, so the copy raises eNotApplicable and does not
  // return quietly.
  EXPECT_EQ(codeOf([&] { copy.copyFromObject(&notAStyle); }), eNotApplicable);
}

TEST_F(GiVisualStyle, PartsCopyFromAnotherStyle) {
  Style source;
  source.setType(OdGiVisualStyle::kSketchy);
  source.faceStyle().setOpacityLevel(0.2, true);
  // With the flag true this also moves the face colour mode to 3, so the copy has to carry the
  // mode as well as the colour.
  source.faceStyle().setMonoColor(source.edgeStyle().edgeColor(), true);
  source.edgeStyle().setEdgeWidth(9, true);
  source.edgeStyle().setIntersectionLinePattern(4);
  source.edgeStyle().setExtraEdgeSetting(3);
  source.displayStyle().setBrightness(12.0);

  Style target;
  // Each call copies one part through its view, so all three are needed before the loop below can
  // hold.
  target.setFaceStyle(source.faceStyle());
  target.setEdgeStyle(source.edgeStyle());
  target.setDisplayStyle(source.displayStyle());
  // Every property of the parts (0 to 27 and 53) as the source's.
  for (OdInt32 index = 0; index <= 53; ++index) {
    // Properties 28 to 52 belong to none of the three parts and may differ between the styles, so
    // they are left out.
    if (index > 27 && index < 53)
      continue;
    SCOPED_TRACE(index);
    EXPECT_TRUE(OdGiVariant::isEqualTo(*target.property(index), *source.property(index)));
  }
  // The bit sets end as the source's, whatever the setters with modifiers did on the way.
  EXPECT_EQ(target.faceStyle().faceModifiers(), source.faceStyle().faceModifiers());
  // Width was stored with its flag on and other edge values without, so the modifiers must match
  // as a whole set and not merely contain the width bit.
  EXPECT_EQ(target.edgeStyle().edgeModifiers(), source.edgeStyle().edgeModifiers());
  EXPECT_EQ(target.edgeStyle().edgeWidth(), 9);
  EXPECT_EQ(target.edgeStyle().intersectionLinePattern(), 4);
  // The loop over the properties cannot see this value, since it is a member of the edge view, so
  // it needs a check of its own.
  EXPECT_EQ(target.edgeStyle().extraEdgeSetting(), 3);
  // The target's colour object is bound to the target's own slot, so equal words here mean that
  // the value was copied into that slot.
  EXPECT_EQ(target.faceStyle().monoColor().color(), source.faceStyle().monoColor().color());
  EXPECT_EQ(target.displayStyle().brightness(), 12.0);
}

} // namespace
