/*
 * Holds a visual style as a table of variants, addressed by property index, with a parallel table
 * of operations. The face, edge and display parts turn their named getters and setters into reads
 * and writes of fixed indices in that table, and the colour objects edit a packed colour word in
 * place. A write through the container must match the kind its index calls for, otherwise it is
 * refused. The constructor fills the table with values of the right kinds before it applies
 * defaults, because changing a flag means reading the bits already there.
 */
#include "graphics/system/visualstyle/OdGiVisualStyleDataContainer.h"

#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdString.h"

using Container = OdGiVisualStyleDataContainer;

namespace {

// Integer properties hold their bits as a signed 32-bit value.
OdInt32 asBits(OdUInt32 bits) {
  // The getters cast back to unsigned, so the top bit survives the round trip: 0x80000000 is
  // stored as -2147483648 and read as 0x80000000 again.
  return static_cast<OdInt32>(bits);
}

} // namespace

// --- colour objects ---

Container::OdCmColorBaseAdapt::ColorMethod Container::OdCmColorBaseAdapt::colorMethod() const {
  return packed().colorMethod();
}
void Container::OdCmColorBaseAdapt::setColorMethod(ColorMethod method) {
  packed().setColorMethod(method);
}
bool Container::OdCmColorBaseAdapt::isByColor() const {
  return colorMethod() == OdCmPackedColor::kByColor;
}
bool Container::OdCmColorBaseAdapt::isByLayer() const {
  // An indexed colour can also mean by layer: index 256, held in the low 16 bits. So this and
  // isByACI can both be true for one colour.
  return colorMethod() == OdCmPackedColor::kByLayer || (isByACI() && (color() & 0xFFFFu) == 256);
}
bool Container::OdCmColorBaseAdapt::isByBlock() const {
  // Index 0 is the indexed way to say by block.
  return colorMethod() == OdCmPackedColor::kByBlock || (isByACI() && (color() & 0xFFFFu) == 0);
}
bool Container::OdCmColorBaseAdapt::isByACI() const {
  return colorMethod() == OdCmPackedColor::kByACI;
}
bool Container::OdCmColorBaseAdapt::isForeground() const {
  // Index 7 is the indexed form of the foreground colour.
  return colorMethod() == OdCmPackedColor::kForeground || (isByACI() && (color() & 0xFFFFu) == 7);
}
bool Container::OdCmColorBaseAdapt::isLayerFrozen() const {
  return colorMethod() == OdCmPackedColor::kLayerFrozen;
}
OdUInt32 Container::OdCmColorBaseAdapt::color() const {
  return packed().color();
}
void Container::OdCmColorBaseAdapt::setColor(OdUInt32 word) {
  packed().setColor(word);
}
void Container::OdCmColorBaseAdapt::setRGB(OdUInt8 red, OdUInt8 green, OdUInt8 blue) {
  packed().setRGB(red, green, blue);
}
void Container::OdCmColorBaseAdapt::setByte(unsigned shift, OdUInt8 value) {
  OdCmPackedColor& word = packed();
  // Clears the eight bits at the shift and puts the new value there; the rest of the word,
  // including what lies above the three channels, is kept. With shift 8 and value 0x40, the
  // channels 0x112233 become 0x114033. The colour method is therefore not switched, and on an
  // indexed colour the blue and green bytes are part of the index that the tests above read.
  word = OdCmPackedColor((word.color() & ~(0xFFu << shift)) | (OdUInt32(value) << shift));
}
void Container::OdCmColorBaseAdapt::setRed(OdUInt8 red) {
  setByte(16, red);
}
void Container::OdCmColorBaseAdapt::setGreen(OdUInt8 green) {
  setByte(8, green);
}
void Container::OdCmColorBaseAdapt::setBlue(OdUInt8 blue) {
  setByte(0, blue);
}
OdUInt8 Container::OdCmColorBaseAdapt::red() const {
  // The cast keeps the low eight bits, so the bits above the red byte need no mask.
  return OdUInt8(color() >> 16);
}
OdUInt8 Container::OdCmColorBaseAdapt::green() const {
  return OdUInt8(color() >> 8);
}
OdUInt8 Container::OdCmColorBaseAdapt::blue() const {
  return OdUInt8(color());
}
OdUInt16 Container::OdCmColorBaseAdapt::colorIndex() const {
  return packed().colorIndex();
}
void Container::OdCmColorBaseAdapt::setColorIndex(OdUInt16 index) {
  packed().setColorIndex(index);
}
bool Container::OdCmColorBaseAdapt::setNames(const OdString&, const OdString&) {
  // A packed word has no room for names, so they are refused, and the name and text getters below
  // come back empty.
  return false;
}
OdString Container::OdCmColorBaseAdapt::colorName() const {
  return OdString();
}
OdString Container::OdCmColorBaseAdapt::bookName() const {
  return OdString();
}
OdString Container::OdCmColorBaseAdapt::getDisplayText() const {
  return OdString();
}

// --- face ---

Container::OdGiFaceStyleDataContainer::OdGiFaceStyleDataContainer(Container* container)
    : m_container(container), m_monoColor(container->variant(6)) {}

void Container::OdGiFaceStyleDataContainer::setLightingModel(OdInt32 model) {
  // Face properties take indices 0 to 6. kSet marks the value as given by this style itself, and
  // the setters of all three parts pass it along.
  m_container->setProperty(0, model, kSet);
}
OdInt32 Container::OdGiFaceStyleDataContainer::lightingModel() const {
  return m_container->value(0).asInt();
}
void Container::OdGiFaceStyleDataContainer::setLightingQuality(OdInt32 quality) {
  m_container->setProperty(1, quality, kSet);
}
OdInt32 Container::OdGiFaceStyleDataContainer::lightingQuality() const {
  return m_container->value(1).asInt();
}
void Container::OdGiFaceStyleDataContainer::setFaceColorMode(OdInt32 mode) {
  m_container->setProperty(2, mode, kSet);
}
OdInt32 Container::OdGiFaceStyleDataContainer::faceColorMode() const {
  return m_container->value(2).asInt();
}
void Container::OdGiFaceStyleDataContainer::setFaceModifiers(OdUInt32 modifiers) {
  // Replaces the whole bit set, including the bits that setOpacityLevel and setSpecularAmount
  // manage.
  m_container->setProperty(3, asBits(modifiers), kSet);
}
void Container::OdGiFaceStyleDataContainer::setFaceModifierFlag(OdUInt32 flags, bool enable) {
  m_container->setPropertyFlag(3, flags, enable);
}
OdUInt32 Container::OdGiFaceStyleDataContainer::faceModifiers() const {
  return static_cast<OdUInt32>(m_container->value(3).asInt());
}
bool Container::OdGiFaceStyleDataContainer::isFaceModifierFlagSet(OdUInt32 flags) const {
  return m_container->isPropertyFlagSet(3, flags);
}
void Container::OdGiFaceStyleDataContainer::setOpacityLevel(double level, bool enableModifier) {
  // The level is stored whatever enableModifier says. Passing false turns off the opacity bit in
  // property 3 but keeps the number in property 4.
  m_container->setProperty(4, level, kSet);
  m_container->setPropertyFlag(3, kOpacity, enableModifier);
}
double Container::OdGiFaceStyleDataContainer::opacityLevel() const {
  return m_container->value(4).asDouble();
}
void Container::OdGiFaceStyleDataContainer::setSpecularAmount(double amount, bool enableModifier) {
  // Same pairing as for opacity: the amount goes to property 5, its bit to property 3.
  m_container->setProperty(5, amount, kSet);
  m_container->setPropertyFlag(3, kSpecular, enableModifier);
}
double Container::OdGiFaceStyleDataContainer::specularAmount() const {
  return m_container->value(5).asDouble();
}
void Container::OdGiFaceStyleDataContainer::setMonoColor(const OdCmColorBase& color,
                                                         bool enableModifier) {
  m_container->setProperty(6, color, kSet);
  // Unlike the modifiers above, false here leaves the colour mode as it was instead of resetting
  // it. The mode is a single choice in property 2, not a bit that can be cleared.
  if (enableModifier)
    m_container->setProperty(2, OdInt32(3), kSet);
}

// --- edge ---

Container::OdGiEdgeStyleDataContainer::OdGiEdgeStyleDataContainer(Container* container)
    : m_container(container), m_intersectionColor(container->variant(9)),
      m_obscuredColor(container->variant(10)), m_edgeColor(container->variant(15)),
      m_silhouetteColor(container->variant(20)) {}

void Container::OdGiEdgeStyleDataContainer::setWithModifier(OdInt32 index, const OdGiVariant& value,
                                                            OdUInt32 bit, bool enable) {
  // The value passes the container's check of index and kind, and its result is not looked at. A
  // variant of the wrong kind would be dropped while the modifier bit below still changed, so
  // callers must fill the variant with the kind that belongs to the index.
  m_container->setProperty(index, &value, kSet);
  // Edge modifiers share the bit set in property 14, just as the face modifiers share property 3.
  m_container->setPropertyFlag(14, bit, enable);
}

void Container::OdGiEdgeStyleDataContainer::setEdgeModel(OdInt32 model) {
  m_container->setProperty(7, model, kSet);
}
OdInt32 Container::OdGiEdgeStyleDataContainer::edgeModel() const {
  return m_container->value(7).asInt();
}
void Container::OdGiEdgeStyleDataContainer::setEdgeStyles(OdUInt32 styles) {
  // Styles in property 8 and modifiers in property 14 are separate bit sets, so a flag of one must
  // not be passed to the setter of the other.
  m_container->setProperty(8, asBits(styles), kSet);
}
void Container::OdGiEdgeStyleDataContainer::setEdgeStyleFlag(OdUInt32 flags, bool enable) {
  m_container->setPropertyFlag(8, flags, enable);
}
OdUInt32 Container::OdGiEdgeStyleDataContainer::edgeStyles() const {
  return static_cast<OdUInt32>(m_container->value(8).asInt());
}
bool Container::OdGiEdgeStyleDataContainer::isEdgeStyleFlagSet(OdUInt32 flags) const {
  return m_container->isPropertyFlagSet(8, flags);
}
void Container::OdGiEdgeStyleDataContainer::setIntersectionColor(const OdCmColorBase& color) {
  m_container->setProperty(9, color, kSet);
}
void Container::OdGiEdgeStyleDataContainer::setObscuredColor(const OdCmColorBase& color) {
  m_container->setProperty(10, color, kSet);
}
void Container::OdGiEdgeStyleDataContainer::setObscuredLinePattern(OdInt32 pattern) {
  m_container->setProperty(11, pattern, kSet);
}
OdInt32 Container::OdGiEdgeStyleDataContainer::obscuredLinePattern() const {
  return m_container->value(11).asInt();
}
void Container::OdGiEdgeStyleDataContainer::setIntersectionLinePattern(OdInt32 pattern) {
  m_container->setProperty(12, pattern, kSet);
}
OdInt32 Container::OdGiEdgeStyleDataContainer::intersectionLinePattern() const {
  return m_container->value(12).asInt();
}
void Container::OdGiEdgeStyleDataContainer::setCreaseAngle(double angle) {
  m_container->setProperty(13, angle, kSet);
}
double Container::OdGiEdgeStyleDataContainer::creaseAngle() const {
  return m_container->value(13).asDouble();
}
void Container::OdGiEdgeStyleDataContainer::setEdgeModifiers(OdUInt32 modifiers) {
  // Overwrites the bits for opacity, width, overhang, jitter, wiggle and halo gap together, while
  // the amounts stored for them stay.
  m_container->setProperty(14, asBits(modifiers), kSet);
}
void Container::OdGiEdgeStyleDataContainer::setEdgeModifierFlag(OdUInt32 flags, bool enable) {
  m_container->setPropertyFlag(14, flags, enable);
}
OdUInt32 Container::OdGiEdgeStyleDataContainer::edgeModifiers() const {
  return static_cast<OdUInt32>(m_container->value(14).asInt());
}
bool Container::OdGiEdgeStyleDataContainer::isEdgeModifierFlagSet(OdUInt32 flags) const {
  return m_container->isPropertyFlagSet(14, flags);
}
void Container::OdGiEdgeStyleDataContainer::setEdgeColor(const OdCmColorBase& color) {
  m_container->setProperty(15, color, kSet);
}
void Container::OdGiEdgeStyleDataContainer::setOpacityLevel(double level, bool enableModifier) {
  // An opacity of 0.5 with the modifier on puts 0.5 in property 16 and sets the opacity bit in
  // property 14. The variant must be filled with a double here; the whole-number amounts below
  // fill theirs with a 32-bit integer.
  OdGiVariant value;
  value.set(level);
  setWithModifier(16, value, kOpacity, enableModifier);
}
double Container::OdGiEdgeStyleDataContainer::opacityLevel() const {
  return m_container->value(16).asDouble();
}
void Container::OdGiEdgeStyleDataContainer::setEdgeWidth(OdInt32 width, bool enableModifier) {
  OdGiVariant value;
  value.set(width);
  setWithModifier(17, value, kWidth, enableModifier);
}
OdInt32 Container::OdGiEdgeStyleDataContainer::edgeWidth() const {
  return m_container->value(17).asInt();
}
void Container::OdGiEdgeStyleDataContainer::setOverhangAmount(OdInt32 amount, bool enableModifier) {
  OdGiVariant value;
  value.set(amount);
  // Overhang is property 19 and jitter 18, so the index order differs from the order of these
  // methods.
  setWithModifier(19, value, kOverhang, enableModifier);
}
OdInt32 Container::OdGiEdgeStyleDataContainer::overhangAmount() const {
  return m_container->value(19).asInt();
}
void Container::OdGiEdgeStyleDataContainer::setJitterAmount(OdInt32 amount, bool enableModifier) {
  OdGiVariant value;
  value.set(amount);
  setWithModifier(18, value, kJitter, enableModifier);
}
OdInt32 Container::OdGiEdgeStyleDataContainer::jitterAmount() const {
  return m_container->value(18).asInt();
}
void Container::OdGiEdgeStyleDataContainer::setWiggleAmount(OdInt32 amount, bool enableModifier) {
  OdGiVariant value;
  value.set(amount);
  // Wiggle sits at 53, far from the other edge properties, but its bit is in property 14 with the
  // others.
  setWithModifier(53, value, kWiggle, enableModifier);
}
OdInt32 Container::OdGiEdgeStyleDataContainer::wiggleAmount() const {
  return m_container->value(53).asInt();
}
void Container::OdGiEdgeStyleDataContainer::setSilhouetteColor(const OdCmColorBase& color) {
  m_container->setProperty(20, color, kSet);
}
void Container::OdGiEdgeStyleDataContainer::setSilhouetteWidth(OdInt16 width) {
  // The table knows one integer kind, so the 16-bit width is widened before it is stored.
  m_container->setProperty(21, OdInt32(width), kSet);
}
OdInt16 Container::OdGiEdgeStyleDataContainer::silhouetteWidth() const {
  // Narrows to 16 bits. A larger number written straight to property 21 loses its upper half here:
  // 65537 would read as 1.
  return static_cast<OdInt16>(m_container->value(21).asInt());
}
void Container::OdGiEdgeStyleDataContainer::setHaloGap(OdInt32 gap, bool enableModifier) {
  OdGiVariant value;
  value.set(gap);
  setWithModifier(22, value, kHaloGap, enableModifier);
}
OdInt32 Container::OdGiEdgeStyleDataContainer::haloGap() const {
  return m_container->value(22).asInt();
}
void Container::OdGiEdgeStyleDataContainer::setIsolines(OdUInt16 isolines) {
  // The count is unsigned, so widening keeps large values positive: 65535 is stored as 65535 and
  // not as -1.
  m_container->setProperty(23, OdInt32(isolines), kSet);
}
OdUInt16 Container::OdGiEdgeStyleDataContainer::isolines() const {
  return static_cast<OdUInt16>(m_container->value(23).asInt());
}
void Container::OdGiEdgeStyleDataContainer::setHidePrecision(bool hidePrecision) {
  m_container->setProperty(24, hidePrecision, kSet);
}
bool Container::OdGiEdgeStyleDataContainer::hidePrecision() const {
  return m_container->value(24).asBoolean();
}

// --- display ---

void Container::OdGiDisplayStyleDataContainer::setDisplaySettings(OdUInt32 settings) {
  // Display properties take indices 25 to 27, with the settings as a bit set in the first of them.
  m_container->setProperty(25, asBits(settings), kSet);
}
void Container::OdGiDisplayStyleDataContainer::setDisplaySettingsFlag(OdUInt32 flags, bool enable) {
  m_container->setPropertyFlag(25, flags, enable);
}
OdUInt32 Container::OdGiDisplayStyleDataContainer::displaySettings() const {
  return static_cast<OdUInt32>(m_container->value(25).asInt());
}
bool Container::OdGiDisplayStyleDataContainer::isDisplaySettingsFlagSet(OdUInt32 flags) const {
  return m_container->isPropertyFlagSet(25, flags);
}
void Container::OdGiDisplayStyleDataContainer::setBrightness(double brightness) {
  m_container->setProperty(26, brightness, kSet);
}
double Container::OdGiDisplayStyleDataContainer::brightness() const {
  return m_container->value(26).asDouble();
}
void Container::OdGiDisplayStyleDataContainer::setShadowType(OdInt32 type) {
  m_container->setProperty(27, type, kSet);
}
OdInt32 Container::OdGiDisplayStyleDataContainer::shadowType() const {
  return m_container->value(27).asInt();
}

// --- the container ---

OdGiVisualStyleDataContainer::OdGiVisualStyleDataContainer()
    : m_face(this), m_edge(this), m_display(this) {
  // Every property holds a value of its kind before the defaults are written: the modifier
  // setters read the bit sets.
  for (OdInt32 index = 0; index < kPropertyCount; ++index) {
    // Written straight into the table and not through setProperty, so the operations are not
    // touched at this stage.
    OdGiVariant& stored = m_values[index];
    switch (propertyType(index)) {
    case OdGiVariant::kBoolean:
      stored.set(false);
      break;
    case OdGiVariant::kInt:
      stored.set(OdInt32(0));
      break;
    case OdGiVariant::kDouble:
      stored.set(0.0);
      break;
    case OdGiVariant::kColor:
      // A colour word whose red, green and blue bytes are 0. The slot has to hold a colour, since
      // the face and edge parts tie their colour objects to such slots.
      stored.set(OdCmPackedColor(0xC2000000u));
      break;
    default:
      // Kinds without a case of their own start as an empty string.
      stored.set(OdString());
      break;
    }
  }
  // Must come after the loop, as the defaults may change single bits of sets that have to exist by
  // then.
  setStandardDefaults();
  // Comes after the defaults, so that they cannot replace the name. It is passed as an OdString
  // because the kind has to match.
  setProperty(54, OdString(u"strokes_ogs.tif"), kSet);
}

OdGiVisualStyleDataContainer::~OdGiVisualStyleDataContainer() = default;

bool OdGiVisualStyleDataContainer::setType(OdInt32 type) {
  try {
    // A type without defaults is reported by an OdError, which becomes a false result here. Other
    // exceptions pass through to the caller.
    applyDefaultsForType(type);
  } catch (const OdError&) {
    return false;
  }
  // Reached only when the defaults went in, so after a failure the old type is still reported.
  m_type = type;
  return true;
}

bool OdGiVisualStyleDataContainer::setProperty(OdInt32 index, const OdGiVariant* value,
                                               Operation operation) {
  // The null test stands before the call of type(), which would otherwise go through a null
  // pointer. Kinds must match exactly and nothing is converted: an integer offered for the opacity
  // level, a double, is refused. On refusal both the value and the operation stay as they were.
  if (index < 0 || index >= kPropertyCount || !value || value->type() != propertyType(index))
    return false;
  // Assigned into the existing slot, which keeps its place in the table. The colour objects of the
  // face and edge parts were given their slots once, at construction, and depend on that.
  m_values[index] = *value;
  m_operations[index] = operation;
  return true;
}

bool OdGiVisualStyleDataContainer::setPropertyOperation(OdInt32 index, Operation operation) {
  if (index < 0 || index >= kPropertyCount)
    return false;
  // Changes how the property is applied and leaves its value alone.
  m_operations[index] = operation;
  return true;
}

OdGiVariantPtr OdGiVisualStyleDataContainer::property(OdInt32 index, Operation* operation) const {
  // A bad index gives a fresh empty variant, not a null pointer. The caller's operation is left
  // unwritten, so it should hold a sensible value before the call.
  if (index < 0 || index >= kPropertyCount)
    return OdGiVariant::clone(OdGiVariant());
  // The operation is optional; callers that want just the value pass null.
  if (operation)
    *operation = m_operations[index];
  // Hands out the stored variant itself and not a copy. A change made through the pointer changes
  // the style at once and skips the kind check of setProperty, and a later setProperty on this
  // index shows through a pointer fetched earlier.
  return OdGiVariantPtr(const_cast<OdGiVariant*>(&m_values[index]));
}

OdGiVisualStyle::Operation OdGiVisualStyleDataContainer::propertyOperation(OdInt32 index) const {
  // -1 marks a bad index, so callers should test for it before they use the result as an
  // operation.
  if (index < 0 || index >= kPropertyCount)
    return static_cast<Operation>(-1);
  return m_operations[index];
}
