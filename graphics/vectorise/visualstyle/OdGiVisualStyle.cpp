/*
 * Builds the storage-independent side of a visual style on the virtual functions a derived class
 * supplies. The typed setters wrap their value in a temporary variant and pass it to the variant
 * form of setProperty, which refuses a kind that differs from kPropertyKinds. Part copying goes
 * through the face, edge and display views, while whole-style copying and comparison walk the
 * numbered properties with their operations. Defaults run the shared OdGiVisualStyleDefaults
 * algorithms through SetterWriter, so they too end in the virtual setters. Copying a style relies
 * on order: the type comes first, because setting it applies defaults.
 */
#include "graphics/vectorise/visualstyle/OdGiVisualStyle.h"

#include "graphics/vectorise/visualstyle/OdGiVisualStyleDefaults.h"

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

// These indices are all kInt in kPropertyKinds; the other kInt properties are refused by the flag
// functions.
bool isBitSetProperty(OdInt32 index) {
  return index == 3 || index == 8 || index == 14 || index == 25 || index == 27;
}

// A variant of the property's kind holding `value`.
OdGiVariant valueOfKind(OdInt32 index, double value) {
  OdGiVariant variant;
  // The index is not checked here, so callers must pass one from 0 to 57.
  switch (kPropertyKinds[index]) {
  case OdGiVariant::kBoolean:
    variant.set(value != 0.0);
    break;
  case OdGiVariant::kInt:
    variant.set(static_cast<OdInt32>(value));
    break;
  case OdGiVariant::kColor:
    // A double holds every 32-bit word exactly. The cast must be unsigned, since a word such as
    // 0xC2FFFFFF (3271557119) exceeds the OdInt32 range.
    variant.set(OdCmPackedColor(static_cast<OdUInt32>(value)));
    break;
  default:
    variant.set(value);
    break;
  }
  return variant;
}

OdUInt8 colorChannel(double value) {
  // NaN fails the first comparison and so becomes 0. Clamping before the scaling keeps the rounded
  // result within a byte: 0.5 gives 127.5, stored as 128.
  const double clamped = value > 0.0 ? (value < 1.0 ? value : 1.0) : 0.0;
  return static_cast<OdUInt8>(std::lround(clamped * 255.0));
}

} // namespace

// --- properties ---

OdGiVariant::VariantType OdGiVisualStyle::propertyType(OdInt32 index) {
  // A bad index throws here, whereas the setters return false for one. The flag functions call
  // this first and so throw as well.
  if (!validIndex(index))
    throw OdError(eInvalidInput);
  return kPropertyKinds[index];
}

// Of the 58 properties just 54 is kString, so this form returns false for any other index.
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
  // Each component is converted on its own: (1.0, 0.5, 0.0) becomes 255, 128, 0.
  color.setRGB(colorChannel(red), colorChannel(green), colorChannel(blue));
  return setProperty(index, color, operation);
}

// Nothing is converted to the property's kind: a double offered to a kInt property is refused,
// even when it is a whole number.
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
  // The operation is read along with the value so that the write below can hand it back; the
  // default argument would turn an inherited or combined property into a set one.
  const OdGiVariantPtr value = property(index, &operation);
  if (value.isNull())
    return false;
  const OdUInt32 old = static_cast<OdUInt32>(value->asInt());
  // With an old value of 8, enabling bits 3 gives 11; disabling bits 8 from 11 gives 3.
  const OdUInt32 changed = enable ? (old | bits) : (old & ~bits);
  return setProperty(index, static_cast<OdInt32>(changed), operation);
}

bool OdGiVisualStyle::isPropertyFlagSet(OdInt32 index, OdUInt32 bits) const {
  if (propertyType(index) != OdGiVariant::kInt || !isBitSetProperty(index))
    return false;
  const OdGiVariantPtr value = property(index);
  // One shared bit is enough: a value of 8 tested with bits 12 answers true. A null variant
  // answers false.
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
  // Passing true would force the face colour mode to 3 and lose the mode copied above.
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
  // The modifier arguments are false because the amounts are copied apart from their enabling
  // bits, which arrive together in setEdgeModifiers.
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
  // This setting has no property number, so a copy by index cannot carry it; it needs its own
  // call.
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
  // Without this test, setType would overwrite the style's values with defaults before the loop
  // read them.
  if (&other == this)
    return;
  // Must precede the loop, because applying the type's defaults afterwards would replace the
  // copied values.
  setType(other.type());
  for (OdInt32 index = 0; index < kPropertyCount; ++index) {
    Operation operation = kInherit;
    const OdGiVariantPtr value = other.property(index, &operation);
    // The operation is copied with the value, so an inherited property stays inherited. A null
    // value is refused, leaving what setType put there.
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
  // Styles of different types are unequal even if all their properties match.
  if (type() != other.type())
    return false;
  for (OdInt32 index = 0; index < kPropertyCount; ++index) {
    Operation mine = kInherit;
    Operation theirs = kInherit;
    const OdGiVariantPtr a = property(index, &mine);
    const OdGiVariantPtr b = other.property(index, &theirs);
    // Equal values under different operations still differ. Past this test both variants are null
    // or neither is, so checking one below covers both.
    if (mine != theirs || a.isNull() != b.isNull())
      return false;
    if (!a.isNull() && !OdGiVariant::isEqualTo(*a, *b))
      return false;
  }
  return true;
}

// --- defaults ---

namespace {

// The defaults through the style's own virtual setters.
class SetterWriter {
public:
  // The writer keeps a reference and owns nothing, so the style must outlive it; the callers below
  // create it on the stack for one call.
  explicit SetterWriter(OdGiVisualStyle& style) : m_style(style) {}
  OdGiFaceStyle& face() { return m_style.faceStyle(); }
  OdGiEdgeStyle& edge() { return m_style.edgeStyle(); }
  OdGiDisplayStyle& display() { return m_style.displayStyle(); }
  void setColor(OdInt32 index, OdUInt32 word, OdGiVisualStyle::Operation operation) {
    m_style.setProperty(index, OdCmPackedColor(word), operation);
  }
  void setValue(OdInt32 index, double value, OdGiVisualStyle::Operation operation) {
    // The default tables hold plain doubles, and setProperty refuses a variant of the wrong kind,
    // so the number is first converted: 10 for property 14 becomes the kInt 10.
    const OdGiVariant variant = valueOfKind(index, value);
    m_style.setProperty(index, &variant, operation);
  }
  // Changes the operation alone; the stored value stays.
  void setOperation(OdInt32 index, OdGiVisualStyle::Operation operation) {
    m_style.setPropertyOperation(index, operation);
  }

private:
  OdGiVisualStyle& m_style;
};

} // namespace

// The flag swaps two properties: true stores 28 as on and 30 as off, false the reverse. Properties
// 51 and 52 are written with kInherit, the other effects with kSet.
void OdGiVisualStyle::setCommonEffectDefaults(bool firstSetting) {
  SetterWriter writer(*this);
  OdGiVisualStyleDefaults::setCommonEffectDefaults(writer, firstSetting);
}

void OdGiVisualStyle::setStandardDefaults() {
  SetterWriter writer(*this);
  OdGiVisualStyleDefaults::setStandardDefaults(writer);
}

// This does not record the type; setType does that. It calls pure virtual functions, so it must
// not run from this class's constructor or destructor. As an example, type 25 writes the standard
// values first, then changes property 4 from 0.6 to 0.5, while type 20 sets every operation to
// kInherit and then stores 10 in property 14 with kCombine.
void OdGiVisualStyle::applyDefaultsForType(OdInt32 type) {
  SetterWriter writer(*this);
  OdGiVisualStyleDefaults::applyDefaultsForType(writer, type);
}
