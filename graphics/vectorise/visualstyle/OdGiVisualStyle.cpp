#include "graphics/vectorise/visualstyle/OdGiVisualStyle.h"

#include "graphics/vectorise/traits/OdCmColorBase.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxRootClasses.h"
#include "runtime/text/OdString.h"

#include <algorithm>
#include <cmath>
#include <iterator>

OD_RX_DEFINE_SLOT_CLASS(OdGiFaceStyle, OdRxObject, odrxGiFaceStyleClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiEdgeStyle, OdRxObject, odrxGiEdgeStyleClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiDisplayStyle, OdRxObject, odrxGiDisplayStyleClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiVisualStyle, OdRxObject, odrxGiVisualStyleClass)

namespace {

using Kind = OdGiVariant::VariantType;

// The kind of each property's value.
constexpr Kind kPropertyKinds[OdGiVisualStyle::kPropertyCount] = {
    // 0-6: face
    OdGiVariant::kInt, OdGiVariant::kInt, OdGiVariant::kInt, OdGiVariant::kInt,
    OdGiVariant::kDouble, OdGiVariant::kDouble, OdGiVariant::kColor,
    // 7-24: edge
    OdGiVariant::kInt, OdGiVariant::kInt, OdGiVariant::kColor, OdGiVariant::kColor,
    OdGiVariant::kInt, OdGiVariant::kInt, OdGiVariant::kDouble, OdGiVariant::kInt,
    OdGiVariant::kColor, OdGiVariant::kDouble, OdGiVariant::kInt, OdGiVariant::kInt,
    OdGiVariant::kInt, OdGiVariant::kColor, OdGiVariant::kInt, OdGiVariant::kInt, OdGiVariant::kInt,
    OdGiVariant::kBoolean,
    // 25-27: display
    OdGiVariant::kInt, OdGiVariant::kDouble, OdGiVariant::kInt,
    // 28-57: effects and the rest
    OdGiVariant::kBoolean, OdGiVariant::kBoolean, OdGiVariant::kBoolean, OdGiVariant::kBoolean,
    OdGiVariant::kBoolean, OdGiVariant::kBoolean, OdGiVariant::kBoolean, OdGiVariant::kBoolean,
    OdGiVariant::kBoolean, OdGiVariant::kInt, OdGiVariant::kDouble, OdGiVariant::kDouble,
    OdGiVariant::kInt, OdGiVariant::kColor, OdGiVariant::kInt, OdGiVariant::kInt,
    OdGiVariant::kColor, OdGiVariant::kBoolean, OdGiVariant::kInt, OdGiVariant::kInt,
    OdGiVariant::kInt, OdGiVariant::kBoolean, OdGiVariant::kInt, OdGiVariant::kColor,
    OdGiVariant::kDouble, OdGiVariant::kInt, OdGiVariant::kString, OdGiVariant::kBoolean,
    OdGiVariant::kDouble, OdGiVariant::kDouble};

bool validIndex(OdInt32 index) {
  return index >= 0 && index < OdGiVisualStyle::kPropertyCount;
}

bool isBitSetProperty(OdInt32 index) {
  return index == 3 || index == 8 || index == 14 || index == 25 || index == 27;
}

constexpr double kWhite = double(0xC2FFFFFFu);
constexpr double kAci7 = double(0xC3000007u);
constexpr double kNoColor = double(0xC8000000u);
constexpr double kGrey128 = double(0xC2808080u);
constexpr double kGrey120 = double(0xC2787878u);

// The standard values of the properties the parts write (0-27 and 53), by index; numbers stand
// for the value of the property's kind (a colour as its packed word).
// clang-format off
constexpr double kStandardValues[OdGiVisualStyle::kPropertyCount] = {
    2, 2, 0, 0, 0.6, 30.0, kWhite,                                              // 0-6
    1, 4, kAci7, kNoColor, 1, 1, 1.0, 8, kAci7, 1.0, 1, 6, 2, kAci7, 5, 0, 0, 0, // 7-24
    1, 0.0, 0,                                                                  // 25-27
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 28-52
    2,                                                                          // 53
    0, 0, 0, 0};                                                                // 54-57
// clang-format on
static_assert(kStandardValues[21] == 5 && kStandardValues[25] == 1 && kStandardValues[53] == 2);

// Where a style type differs from the standard values; types 29 and 30 use the rows of 28.
struct TypeValue {
  OdInt32 type;
  OdInt32 index;
  double value;
};
// clang-format off
constexpr TypeValue kTypeValues[] = {
    {0, 1, 1}, {0, 2, 1}, {0, 3, 2}, {0, 7, 0}, {0, 8, 0}, {0, 25, 13},
    {1, 1, 1}, {1, 2, 1}, {1, 3, 2}, {1, 8, 0}, {1, 14, 0}, {1, 15, kNoColor}, {1, 25, 13},
    {2, 2, 1}, {2, 3, 2}, {2, 7, 0}, {2, 8, 0}, {2, 14, 0}, {2, 25, 13},
    {3, 2, 1}, {3, 3, 2}, {3, 8, 0}, {3, 14, 0}, {3, 15, kNoColor}, {3, 25, 13},
    {4, 0, 0}, {4, 14, 0}, {4, 15, kNoColor},
    {5, 0, 0}, {5, 14, 0}, {5, 15, kNoColor}, {5, 21, 3},
    {6, 0, 1}, {6, 2, 2}, {6, 7, 2}, {6, 8, 2}, {6, 11, 2}, {6, 13, 40.0}, {6, 14, 0},
    {6, 15, kNoColor}, {6, 21, 3},
    {7, 0, 1}, {7, 1, 0}, {7, 2, 1}, {7, 7, 0},
    {8, 1, 3}, {8, 3, 2}, {8, 7, 0}, {8, 8, 0}, {8, 15, kNoColor}, {8, 21, 3}, {8, 25, 13},
    {9, 0, 3}, {9, 7, 2}, {9, 8, 2}, {9, 13, 179.0}, {9, 21, 3},
    {11, 26, -50.0},
    {12, 26, 50.0},
    // The edge width set afterwards without its modifier clears bit 4 again: 14 ends at 8.
    {13, 14, 12},
    {14, 11, 7}, {14, 12, 7},
    {16, 2, 3}, {16, 6, kGrey128}, {16, 15, kGrey128},
    {23, 2, 3}, {23, 7, 2}, {23, 8, 2}, {23, 10, kAci7}, {23, 13, 40.0}, {23, 21, 3},
    {24, 0, 1}, {24, 2, 2}, {24, 7, 2}, {24, 8, 2}, {24, 10, kAci7}, {24, 13, 40.0},
    {24, 14, 11}, {24, 21, 6},
    {25, 2, 1}, {25, 4, 0.5}, {25, 8, 0}, {25, 21, 3}, {25, 25, 13},
    {26, 2, 1}, {26, 3, 2}, {26, 8, 10}, {26, 11, 2}, {26, 15, kNoColor}, {26, 21, 3},
    {26, 25, 5},
    {27, 2, 1}, {27, 3, 2}, {27, 7, 0}, {27, 15, kNoColor}, {27, 20, kGrey120}, {27, 21, 3},
    {27, 25, 5},
    {28, 1, 3}, {28, 3, 2}, {28, 7, 0}, {28, 8, 0}, {28, 15, kNoColor}, {28, 21, 3},
    {28, 25, 13}};
// clang-format on

// A variant of the property's kind holding `value`.
OdGiVariant valueOfKind(OdInt32 index, double value) {
  OdGiVariant variant;
  switch (kPropertyKinds[index]) {
  case OdGiVariant::kBoolean:
    variant.set(value != 0.0);
    break;
  case OdGiVariant::kInt:
    variant.set(static_cast<OdInt32>(value));
    break;
  case OdGiVariant::kColor:
    variant.set(OdCmPackedColor(static_cast<OdUInt32>(value)));
    break;
  default:
    variant.set(value);
    break;
  }
  return variant;
}

OdUInt8 colorChannel(double value) {
  const double clamped = value > 0.0 ? (value < 1.0 ? value : 1.0) : 0.0;
  return static_cast<OdUInt8>(std::lround(clamped * 255.0));
}

} // namespace

// --- properties ---

OdGiVariant::VariantType OdGiVisualStyle::propertyType(OdInt32 index) {
  if (!validIndex(index))
    throw OdError(eInvalidInput);
  return kPropertyKinds[index];
}

bool OdGiVisualStyle::setProperty(OdInt32 index, const OdString& value, Operation operation) {
  OdGiVariant variant;
  variant.set(value);
  return setProperty(index, &variant, operation);
}

bool OdGiVisualStyle::setProperty(OdInt32 index, const OdCmPackedColor& value,
                                  Operation operation) {
  OdGiVariant variant;
  variant.set(value);
  return setProperty(index, &variant, operation);
}

bool OdGiVisualStyle::setProperty(OdInt32 index, const OdCmColorBase& value, Operation operation) {
  return setProperty(index, OdCmPackedColor(value.color()), operation);
}

bool OdGiVisualStyle::setProperty(OdInt32 index, double red, double green, double blue,
                                  Operation operation) {
  OdCmPackedColor color(0xC2000000u);
  color.setRGB(colorChannel(red), colorChannel(green), colorChannel(blue));
  return setProperty(index, color, operation);
}

bool OdGiVisualStyle::setProperty(OdInt32 index, double value, Operation operation) {
  OdGiVariant variant;
  variant.set(value);
  return setProperty(index, &variant, operation);
}

bool OdGiVisualStyle::setProperty(OdInt32 index, bool value, Operation operation) {
  OdGiVariant variant;
  variant.set(value);
  return setProperty(index, &variant, operation);
}

bool OdGiVisualStyle::setProperty(OdInt32 index, OdInt32 value, Operation operation) {
  OdGiVariant variant;
  variant.set(value);
  return setProperty(index, &variant, operation);
}

bool OdGiVisualStyle::setPropertyFlag(OdInt32 index, OdUInt32 bits, bool enable) {
  if (propertyType(index) != OdGiVariant::kInt || !isBitSetProperty(index))
    return false;
  Operation operation = kSet;
  const OdGiVariantPtr value = property(index, &operation);
  if (value.isNull())
    return false;
  const OdUInt32 old = static_cast<OdUInt32>(value->asInt());
  const OdUInt32 changed = enable ? (old | bits) : (old & ~bits);
  return setProperty(index, static_cast<OdInt32>(changed), operation);
}

bool OdGiVisualStyle::isPropertyFlagSet(OdInt32 index, OdUInt32 bits) const {
  if (propertyType(index) != OdGiVariant::kInt || !isBitSetProperty(index))
    return false;
  const OdGiVariantPtr value = property(index);
  return !value.isNull() && (static_cast<OdUInt32>(value->asInt()) & bits) != 0;
}

// --- parts ---

void OdGiVisualStyle::setFaceStyle(const OdGiFaceStyle& other) {
  OdGiFaceStyle& face = faceStyle();
  face.setLightingModel(other.lightingModel());
  face.setLightingQuality(other.lightingQuality());
  face.setFaceColorMode(other.faceColorMode());
  face.setOpacityLevel(other.opacityLevel(), false);
  face.setSpecularAmount(other.specularAmount(), false);
  face.setMonoColor(other.monoColor(), false);
  // Last, so that the modifier bits end as the other's.
  face.setFaceModifiers(other.faceModifiers());
}

void OdGiVisualStyle::setEdgeStyle(const OdGiEdgeStyle& other) {
  OdGiEdgeStyle& edge = edgeStyle();
  edge.setEdgeModel(other.edgeModel());
  edge.setEdgeStyles(other.edgeStyles());
  edge.setIntersectionColor(other.intersectionColor());
  edge.setObscuredColor(other.obscuredColor());
  edge.setObscuredLinePattern(other.obscuredLinePattern());
  edge.setCreaseAngle(other.creaseAngle());
  edge.setEdgeColor(other.edgeColor());
  edge.setOpacityLevel(other.opacityLevel(), false);
  edge.setEdgeWidth(other.edgeWidth(), false);
  edge.setOverhangAmount(other.overhangAmount(), false);
  edge.setJitterAmount(other.jitterAmount(), false);
  edge.setWiggleAmount(other.wiggleAmount(), false);
  edge.setSilhouetteColor(other.silhouetteColor());
  edge.setSilhouetteWidth(other.silhouetteWidth());
  edge.setHaloGap(other.haloGap(), false);
  edge.setIsolines(other.isolines());
  edge.setHidePrecision(other.hidePrecision());
  edge.setExtraEdgeSetting(other.extraEdgeSetting());
  edge.setIntersectionLinePattern(other.intersectionLinePattern());
  edge.setWiggleAmount(other.wiggleAmount(), false);
  // Last, so that the modifier bits end as the other's.
  edge.setEdgeModifiers(other.edgeModifiers());
}

void OdGiVisualStyle::setDisplayStyle(const OdGiDisplayStyle& other) {
  OdGiDisplayStyle& display = displayStyle();
  display.setDisplaySettings(other.displaySettings());
  display.setBrightness(other.brightness());
  display.setShadowType(other.shadowType());
}

// --- copying and comparison ---

void OdGiVisualStyle::copyFrom(const OdGiVisualStyle& other) {
  if (&other == this)
    return;
  setType(other.type());
  for (OdInt32 index = 0; index < kPropertyCount; ++index) {
    Operation operation = kInherit;
    const OdGiVariantPtr value = other.property(index, &operation);
    setProperty(index, value.get(), operation);
  }
}

void OdGiVisualStyle::copyFromObject(const OdRxObject* source) {
  const OdGiVisualStylePtr other = OdGiVisualStyle::cast(source);
  if (other.isNull())
    odrxThrowNotApplicable();
  copyFrom(*other);
}

bool OdGiVisualStyle::isEqualTo(const OdGiVisualStyle& other) const {
  if (type() != other.type())
    return false;
  for (OdInt32 index = 0; index < kPropertyCount; ++index) {
    Operation mine = kInherit;
    Operation theirs = kInherit;
    const OdGiVariantPtr a = property(index, &mine);
    const OdGiVariantPtr b = other.property(index, &theirs);
    if (mine != theirs || a.isNull() != b.isNull())
      return false;
    if (!a.isNull() && !OdGiVariant::isEqualTo(*a, *b))
      return false;
  }
  return true;
}

// --- defaults ---

void OdGiVisualStyle::writeThroughParts(const double* v) {
  const auto color = [v](OdInt32 index) { return OdCmPackedColor(OdUInt32(v[index])); };
  // The colour setters of the parts store with operation 1 and, without their modifier, do
  // nothing else: the colours go to their properties directly.
  OdGiFaceStyle& face = faceStyle();
  face.setLightingModel(OdInt32(v[0]));
  face.setLightingQuality(OdInt32(v[1]));
  face.setFaceColorMode(OdInt32(v[2]));
  face.setOpacityLevel(v[4], false);
  face.setSpecularAmount(v[5], false);
  setProperty(6, color(6), kSet);
  face.setFaceModifiers(OdUInt32(v[3]));

  OdGiEdgeStyle& edge = edgeStyle();
  edge.setEdgeModel(OdInt32(v[7]));
  edge.setEdgeStyles(OdUInt32(v[8]));
  setProperty(9, color(9), kSet);
  setProperty(10, color(10), kSet);
  edge.setObscuredLinePattern(OdInt32(v[11]));
  edge.setCreaseAngle(v[13]);
  edge.setEdgeModifiers(OdUInt32(v[14]));
  setProperty(15, color(15), kSet);
  edge.setOpacityLevel(v[16], false);
  edge.setEdgeWidth(OdInt32(v[17]), false);
  edge.setJitterAmount(OdInt32(v[18]), false);
  edge.setOverhangAmount(OdInt32(v[19]), false);
  edge.setWiggleAmount(OdInt32(v[53]), false);
  setProperty(20, color(20), kSet);
  edge.setSilhouetteWidth(OdInt16(v[21]));
  edge.setHaloGap(OdInt32(v[22]), false);
  edge.setIsolines(OdUInt16(v[23]));
  edge.setHidePrecision(v[24] != 0.0);
  edge.setExtraEdgeSetting(0);
  edge.setIntersectionLinePattern(OdInt32(v[12]));

  OdGiDisplayStyle& display = displayStyle();
  display.setDisplaySettings(OdUInt32(v[25]));
  display.setBrightness(v[26]);
  display.setShadowType(OdInt32(v[27]));
}

void OdGiVisualStyle::setAllOperations(Operation operation) {
  for (OdInt32 index = 0; index < kPropertyCount; ++index)
    setPropertyOperation(index, operation);
}

void OdGiVisualStyle::setCommonEffectDefaults(bool firstSetting) {
  struct Effect {
    OdInt32 index;
    double value;
  };
  const Effect effects[] = {{28, firstSetting ? 1.0 : 0.0},
                            {29, 1},
                            {30, firstSetting ? 0.0 : 1.0},
                            {31, 0},
                            {32, 0},
                            {33, 0},
                            {34, 0},
                            {35, 0},
                            {36, 0},
                            {37, 50},
                            {38, 0.0},
                            {39, 1.0},
                            {40, 0},
                            {41, double(0xC2000000u)},
                            {42, 50},
                            {43, 3},
                            {44, double(0xC20000FFu)},
                            {45, 0},
                            {46, 50},
                            {47, 50},
                            {48, 50},
                            {49, 0},
                            {50, 50},
                            {55, 0},
                            {56, 1.0},
                            {57, 1.0}};
  for (const Effect& effect : effects) {
    const OdGiVariant value = valueOfKind(effect.index, effect.value);
    setProperty(effect.index, &value, kSet);
  }
  const OdGiVariant byLayer = valueOfKind(51, double(0xC0000000u));
  setProperty(51, &byLayer, kInherit);
  const OdGiVariant fiftyTwo = valueOfKind(52, 1.0);
  setProperty(52, &fiftyTwo, kInherit);
  for (OdInt32 index = 0; index <= 27; ++index)
    setPropertyOperation(index, kSet);
}

void OdGiVisualStyle::setStandardDefaults() {
  writeThroughParts(kStandardValues);
  setCommonEffectDefaults(false);
}

void OdGiVisualStyle::applyDefaultsForType(OdInt32 type) {
  if (type < 0 || type > kEmptyStyle || type == 10)
    return;
  const OdInt32 row = (type == 29 || type == 30) ? 28 : type;
  if (type <= kColorChange) {
    // Written whole, through the parts, with the type's own values in place.
    double values[kPropertyCount];
    std::copy(std::begin(kStandardValues), std::end(kStandardValues), values);
    for (const TypeValue& entry : kTypeValues)
      if (entry.type == row)
        values[entry.index] = entry.value;
    writeThroughParts(values);
    setCommonEffectDefaults(type == k2DWireframe);
    return;
  }
  setStandardDefaults();
  switch (type) {
  case kFaceOnly:
  case kEdgeOnly:
  case kDisplayOnly: {
    setAllOperations(kInherit);
    const auto set = [this](OdInt32 first, OdInt32 last) {
      for (OdInt32 index = first; index <= last; ++index)
        setPropertyOperation(index, kSet);
    };
    if (type == kFaceOnly) {
      set(0, 6);
    } else if (type == kEdgeOnly) {
      set(7, 24);
      set(53, 53);
    } else {
      set(25, 27);
    }
    return;
  }
  case kJitterOff:
  case kOverhangOff:
  case kEdgeColorOff:
    setAllOperations(kInherit);
    if (type == kJitterOff)
      setProperty(14, OdInt32(10), kCombine);
    else if (type == kOverhangOff)
      setProperty(14, OdInt32(9), kCombine);
    else
      setPropertyOperation(14, kCombine);
    return;
  case kEmptyStyle:
    setAllOperations(kInherit);
    return;
  default:
    // 23 to 30: values changed over the standard operations.
    for (const TypeValue& entry : kTypeValues) {
      if (entry.type != row)
        continue;
      const OdGiVariant value = valueOfKind(entry.index, entry.value);
      setProperty(entry.index, &value, kSet);
    }
    return;
  }
}
