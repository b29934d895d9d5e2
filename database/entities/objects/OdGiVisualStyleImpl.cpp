/*
 * Keeps a visual style as numbered properties, each with a value and an operation code. Numbers 0
 * to 27 and 53 live in the face, edge and display sub-objects, and the remaining ones in members
 * of the style itself. Writes arrive as a variant, as a colour or from the defaults of a type, and
 * are routed by propertyType() to a store function, while property() follows the same routing to
 * read. A new or moved property therefore needs propertyType(), the store side, the read side and
 * the field lookups changed together. The registration functions at the end let the interface
 * classes create these objects.
 */
#include "database/entities/objects/OdGiVisualStyleImpl.h"

#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "graphics/vectorise/variant/OdGiVariant.h"
#include "graphics/vectorise/visualstyle/OdGiVisualStyleDefaults.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/text/OdString.h"

#include <iterator>

OD_RX_DEFINE_CLASS(OdGiFaceStyleImpl, OdGiFaceStyle, &OdGiFaceStyleImpl::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdGiEdgeStyleImpl, OdGiEdgeStyle, &OdGiEdgeStyleImpl::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdGiDisplayStyleImpl, OdGiDisplayStyle, &OdGiDisplayStyleImpl::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdGiVisualStyleImpl, OdGiVisualStyle, &OdGiVisualStyleImpl::pseudoConstructor)

namespace {

// Several flags may be given at once and the bits outside them are kept: bits 5 with flags 3 give
// 7 when enabled and 4 when not.
OdUInt32 withBits(OdUInt32 bits, OdUInt32 flags, bool enable) {
  return enable ? (bits | flags) : (bits & ~flags);
}

// The colour of a packed word: a default colour given the word; false for a refused word.
bool colorOfWord(OdUInt32 word, OdCmColor& color) {
  // setColor() reports a word it refuses by throwing, which becomes a plain false here so that
  // storeColorWord() can stop before it touches the property.
  try {
    color.setColor(word);
  } catch (const OdError&) {
    return false;
  }
  return true;
}

// Guards m_operations, which is indexed by the property number. The public accessors call it
// before they ask for a type or a field.
bool validIndex(OdInt32 index) {
  return index >= 0 && index < OdGiVisualStyle::kPropertyCount;
}

} // namespace

// --- face ---

OdGiFaceStyleImpl::OdGiFaceStyleImpl() {
  m_monoColor.setRGB(255, 255, 255);
}

void OdGiFaceStyleImpl::setFaceModifierFlag(OdUInt32 flags, bool enable) {
  m_modifiers = withBits(m_modifiers, flags, enable);
}

// With enableModifier false the kOpacity bit stays as it is and is not cleared; clearing it takes
// setFaceModifierFlag(). The same holds for kSpecular in setSpecularAmount().
void OdGiFaceStyleImpl::setOpacityLevel(double level, bool enableModifier) {
  m_opacity = level;
  if (enableModifier)
    m_modifiers |= kOpacity;
}

void OdGiFaceStyleImpl::setSpecularAmount(double amount, bool enableModifier) {
  m_specular = amount;
  if (enableModifier)
    m_modifiers |= kSpecular;
}

// The switch for this colour is the face colour mode, not a modifier bit: enabling it overwrites
// m_colorMode with 3, and passing false leaves the mode alone.
void OdGiFaceStyleImpl::setMonoColor(const OdCmColorBase& color, bool enableModifier) {
  m_monoColor = color;
  if (enableModifier)
    m_colorMode = 3;
}

// Reached through the table at the end of the file, which hands it to the interface class as the
// way to create an object.
OdRxObjectPtr OdGiFaceStyleImpl::pseudoConstructor() {
  return OdRxObjectImpl<OdGiFaceStyleImpl>::createObject();
}

// --- edge ---

OdGiEdgeStyleImpl::OdGiEdgeStyleImpl()
    : m_edgeColor(OdCmPackedColor::kForeground), m_color67(OdCmPackedColor::kForeground),
      m_color64(OdCmPackedColor::kForeground), m_color65(OdCmPackedColor::kNone) {}

void OdGiEdgeStyleImpl::setEdgeStyleFlag(OdUInt32 flags, bool enable) {
  m_edgeStyles = withBits(m_edgeStyles, flags, enable);
}

void OdGiEdgeStyleImpl::setEdgeModifierFlag(OdUInt32 flags, bool enable) {
  m_modifiers = withBits(m_modifiers, flags, enable);
}

void OdGiEdgeStyleImpl::setEdgeColor(const OdCmColorBase& color, bool enableModifier) {
  m_edgeColor = color;
  // The same bit 8 is tested by setProperty() for property 15, so both places have to change
  // together.
  enable(8, enableModifier);
}

void OdGiEdgeStyleImpl::setOpacityLevel(double level, bool enableModifier) {
  m_opacity = level;
  enable(kOpacity, enableModifier);
}

void OdGiEdgeStyleImpl::setEdgeWidth(OdInt32 width, bool enableModifier) {
  m_width = width;
  enable(kWidth, enableModifier);
}

void OdGiEdgeStyleImpl::setOverhangAmount(OdInt32 amount, bool enableModifier) {
  m_overhang = amount;
  enable(kOverhang, enableModifier);
}

void OdGiEdgeStyleImpl::setJitterAmount(OdInt32 amount, bool enableModifier) {
  m_jitter = amount;
  enable(kJitter, enableModifier);
}

// The amount is property 53 of the visual style, the one number above 27 that is kept in a
// sub-object.
void OdGiEdgeStyleImpl::setWiggleAmount(OdInt32 amount, bool enableModifier) {
  m_value53 = amount;
  enable(kWiggle, enableModifier);
}

void OdGiEdgeStyleImpl::setHaloGap(OdInt32 gap, bool enableModifier) {
  m_value170 = gap;
  enable(kHaloGap, enableModifier);
}

OdRxObjectPtr OdGiEdgeStyleImpl::pseudoConstructor() {
  return OdRxObjectImpl<OdGiEdgeStyleImpl>::createObject();
}

// --- display ---

void OdGiDisplayStyleImpl::setDisplaySettingsFlag(OdUInt32 flags, bool enable) {
  m_settings = withBits(m_settings, flags, enable);
}

OdRxObjectPtr OdGiDisplayStyleImpl::pseudoConstructor() {
  return OdRxObjectImpl<OdGiDisplayStyleImpl>::createObject();
}

// --- visual style ---

namespace {
// The default stroke texture's name, shared by every style without a copy.
constinit OdSharedLiteral g_strokeTexture(u"strokes_ogs.tif");
} // namespace

// Gives the state before any type is chosen: the type defaults are not applied here but by
// setType(). The texture name comes from the shared literal.
OdGiVisualStyleImpl::OdGiVisualStyleImpl() : m_prop54(g_strokeTexture.string()) {
  for (OdInt32& operation : m_operations)
    operation = kSet;
  // These two start as inherited, so they must come after the loop that marks each property as
  // set.
  m_operations[51] = kInherit;
  m_operations[52] = kInherit;
  m_prop41.setRGB(0, 0, 0);
  m_prop44.setRGB(0, 0, 255);
}

// The type defaults straight into the members: each call stores what the virtual setter the
// generic defaults call stores, without a variant per property.
class OdGiVisualStyleImplWriter {
public:
  // Keeps a reference to the style, so it must not outlive it; setType() creates one for the
  // length of a single call.
  explicit OdGiVisualStyleImplWriter(OdGiVisualStyleImpl& style) : m_style(style) {}
  OdGiFaceStyleImpl& face() { return m_style.m_face; }
  OdGiEdgeStyleImpl& edge() { return m_style.m_edge; }
  OdGiDisplayStyleImpl& display() { return m_style.m_display; }
  // The result is dropped: a word that no colour takes leaves both the value and the operation of
  // that property as they were.
  void setColor(OdInt32 index, OdUInt32 word, OdGiVisualStyle::Operation operation) {
    m_style.storeColorWord(index, word, operation);
  }
  // Takes each numeric kind as a double and converts it by the type of the property, so 1.0
  // becomes true for a Boolean and 1 for an integer. The index is not checked here and has to be a
  // valid one.
  void setValue(OdInt32 index, double value, OdGiVisualStyle::Operation operation) {
    switch (OdGiVisualStyle::propertyType(index)) {
    case OdGiVariant::kColor:
      // A double holds each 32-bit word exactly, so the colour word survives the trip. The return
      // skips the assignment below because storeColorWord() records the operation itself once the
      // colour is accepted.
      m_style.storeColorWord(index, static_cast<OdUInt32>(value), operation);
      return;
    case OdGiVariant::kBoolean:
      m_style.storeBoolean(index, value != 0.0);
      break;
    case OdGiVariant::kInt:
      m_style.storeInt(index, static_cast<OdInt32>(value));
      break;
    case OdGiVariant::kDouble:
      m_style.storeDouble(index, value);
      break;
    default:
      // A number is no text: the variant form refuses it.
      return;
    }
    m_style.m_operations[index] = operation;
  }
  // Changes the code alone, for a default that leaves the value as it is. The index has to be
  // valid here too.
  void setOperation(OdInt32 index, OdGiVisualStyle::Operation operation) {
    m_style.m_operations[index] = operation;
  }

private:
  OdGiVisualStyleImpl& m_style;
};

// The type is stored last, so when the defaults throw an OdError the former type stays and the
// result is false. Values written before the throw are not rolled back.
bool OdGiVisualStyleImpl::setType(OdInt32 type) {
  try {
    OdGiVisualStyleImplWriter writer(*this);
    OdGiVisualStyleDefaults::applyDefaultsForType(writer, type);
  } catch (const OdError&) {
    return false;
  }
  m_type = type;
  return true;
}

// Finds the member behind a Boolean property: 30 gives m_flags28to36[2]. Null means the value is
// not a Boolean kept in this class, as with 24, which the edge holds. storeBoolean() and
// property() dereference the result without a test, so each other Boolean number needs an entry
// here.
bool* OdGiVisualStyleImpl::boolField(OdInt32 index) {
  if (index >= 28 && index <= 36)
    return &m_flags28to36[index - 28];
  switch (index) {
  case 45:
    return &m_prop45;
  case 49:
    return &m_prop49;
  case 55:
    return &m_prop55;
  default:
    return nullptr;
  }
}

// Integers kept in the style itself: 47 gives m_prop46to48[1]. Numbers 0 to 27 and 53 are handled
// by the callers' own switches first, and an integer property missing from both would end in a
// null dereference.
OdInt32* OdGiVisualStyleImpl::intField(OdInt32 index) {
  if (index >= 46 && index <= 48)
    return &m_prop46to48[index - 46];
  switch (index) {
  case 37:
    return &m_prop37;
  case 40:
    return &m_prop40;
  case 42:
    return &m_prop42;
  case 43:
    return &m_prop43;
  case 50:
    return &m_prop50;
  default:
    return nullptr;
  }
}

// Serves as the fallback of storeDouble() and property(), which deal with 4, 5, 13, 16 and 26
// before they come here.
double* OdGiVisualStyleImpl::doubleField(OdInt32 index) {
  switch (index) {
  case 38:
    return &m_prop38;
  case 39:
    return &m_prop39;
  case 52:
    return &m_prop52;
  case 56:
    return &m_prop56;
  case 57:
    return &m_prop57;
  default:
    return nullptr;
  }
}

// The colours of the sub-objects are absent because they are written through setters, some of
// which also take a modifier flag.
OdCmColor* OdGiVisualStyleImpl::colorField(OdInt32 index) {
  switch (index) {
  case 41:
    return &m_prop41;
  case 44:
    return &m_prop44;
  case 51:
    return &m_prop51;
  default:
    return nullptr;
  }
}

// The read side of all colour properties. The casts hold only while the face and edge getters
// return references to OdCmColor objects, so a change of those members' type must be followed
// here.
const OdCmColor* OdGiVisualStyleImpl::colorProperty(OdInt32 index) const {
  switch (index) {
  case 6:
    return static_cast<const OdCmColor*>(&m_face.monoColor());
  case 9:
    return static_cast<const OdCmColor*>(&m_edge.intersectionColor());
  case 10:
    return static_cast<const OdCmColor*>(&m_edge.obscuredColor());
  case 15:
    return static_cast<const OdCmColor*>(&m_edge.edgeColor());
  case 20:
    return static_cast<const OdCmColor*>(&m_edge.silhouetteColor());
  default:
    return colorField(index);
  }
}

// The type must match exactly and nothing is converted: an integer variant for a double property
// such as 38 is refused. A refused call changes neither value nor operation.
bool OdGiVisualStyleImpl::setProperty(OdInt32 index, const OdGiVariant* value,
                                      Operation operation) {
  if (!validIndex(index) || !value || value->type() != propertyType(index))
    return false;
  switch (value->type()) {
  case OdGiVariant::kColor:
    // Returns at once because the colour overload sets the operation, and does so only after the
    // colour has been stored.
    return storeColorWord(index, value->asColor().color(), operation);
  case OdGiVariant::kString:
    // The index is not looked at, which is right as long as 54 is the only property of string
    // type.
    m_prop54 = value->asString();
    break;
  case OdGiVariant::kBoolean:
    storeBoolean(index, value->asBoolean());
    break;
  case OdGiVariant::kDouble:
    storeDouble(index, value->asDouble());
    break;
  default:
    storeInt(index, value->asInt());
    break;
  }
  m_operations[index] = operation;
  return true;
}

// Turns the word into a colour first and then uses the colour overload, so that variants, type
// defaults and direct colour calls share one place that stores colours.
bool OdGiVisualStyleImpl::storeColorWord(OdInt32 index, OdUInt32 word, Operation operation) {
  OdCmColor color;
  if (!colorOfWord(word, color))
    return false;
  return setProperty(index, color, operation);
}

// Does not record the operation; the caller does that after the store, as it does for
// storeDouble() and storeInt().
void OdGiVisualStyleImpl::storeBoolean(OdInt32 index, bool value) {
  if (index == 24)
    m_edge.setHidePrecision(value);
  else
    *boolField(index) = value;
}

void OdGiVisualStyleImpl::storeDouble(OdInt32 index, double number) {
  switch (index) {
  case 4:
    // The setter wants to know whether to enable its modifier, so it is given the current state.
    // Storing the number thus leaves the modifier word, a property of its own (3 for the face, 14
    // for the edge), unchanged. With kOpacity clear, an opacity of 0.5 is stored and the bit stays
    // clear.
    m_face.setOpacityLevel(number, m_face.isFaceModifierFlagSet(OdGiFaceStyle::kOpacity));
    break;
  case 5:
    m_face.setSpecularAmount(number, m_face.isFaceModifierFlagSet(OdGiFaceStyle::kSpecular));
    break;
  case 13:
    m_edge.setCreaseAngle(number);
    break;
  case 16:
    m_edge.setOpacityLevel(number, m_edge.isEdgeModifierFlagSet(OdGiEdgeStyle::kOpacity));
    break;
  case 26:
    m_display.setBrightness(number);
    break;
  default:
    *doubleField(index) = number;
    break;
  }
}

void OdGiVisualStyleImpl::storeInt(OdInt32 index, OdInt32 number) {
  // Flag words travel as signed integers with the same 32 bits: -1 becomes 0xFFFFFFFF here and
  // property() casts it back to -1.
  const OdUInt32 bits = static_cast<OdUInt32>(number);
  switch (index) {
  case 0:
    m_face.setLightingModel(number);
    break;
  case 1:
    m_face.setLightingQuality(number);
    break;
  case 2:
    m_face.setFaceColorMode(number);
    break;
  case 3:
    m_face.setFaceModifiers(bits);
    break;
  case 7:
    m_edge.setEdgeModel(number);
    break;
  case 8:
    m_edge.setEdgeStyles(bits);
    break;
  case 11:
    m_edge.setObscuredLinePattern(number);
    break;
  case 12:
    m_edge.setIntersectionLinePattern(number);
    break;
  case 14:
    m_edge.setEdgeModifiers(bits);
    break;
  case 17:
    m_edge.setEdgeWidth(number, m_edge.isEdgeModifierFlagSet(OdGiEdgeStyle::kWidth));
    break;
  case 18:
    m_edge.setJitterAmount(number, m_edge.isEdgeModifierFlagSet(OdGiEdgeStyle::kJitter));
    break;
  case 19:
    m_edge.setOverhangAmount(number, m_edge.isEdgeModifierFlagSet(OdGiEdgeStyle::kOverhang));
    break;
  case 21:
    // Only the low 16 bits are kept: 70000 is stored as 4464, and property() then returns that
    // number and not the one given.
    m_edge.setSilhouetteWidth(static_cast<OdInt16>(number));
    break;
  case 22:
    m_edge.setHaloGap(number, m_edge.isEdgeModifierFlagSet(OdGiEdgeStyle::kHaloGap));
    break;
  case 23:
    // Narrowed to 16 bits without a sign, so -1 is passed on as 65535.
    m_edge.setIsolines(static_cast<OdUInt16>(number));
    break;
  case 25:
    m_display.setDisplaySettings(bits);
    break;
  case 27:
    m_display.setShadowType(number);
    break;
  case 53:
    m_edge.setWiggleAmount(number, m_edge.isEdgeModifierFlagSet(OdGiEdgeStyle::kWiggle));
    break;
  default:
    *intField(index) = number;
    break;
  }
}

bool OdGiVisualStyleImpl::setProperty(OdInt32 index, const OdCmColorBase& value,
                                      Operation operation) {
  if (!validIndex(index) || propertyType(index) != OdGiVariant::kColor)
    return false;
  // A colour may be refused while it is being assigned. The operation is written after this block,
  // so a refusal leaves the old code in place.
  try {
    switch (index) {
    case 6:
      // False keeps the face colour mode, which is property 2 and is set separately; true would
      // force it to 3.
      m_face.setMonoColor(value, false);
      break;
    case 9:
      m_edge.setIntersectionColor(value);
      break;
    case 10:
      m_edge.setObscuredColor(value);
      break;
    case 15:
      // Hands back the present state of bit 8, so a new edge colour does not switch the edge
      // modifier on or off.
      m_edge.setEdgeColor(value, m_edge.isEdgeModifierFlagSet(8));
      break;
    case 20:
      m_edge.setSilhouetteColor(value);
      break;
    default:
      *colorField(index) = value;
      break;
    }
  } catch (const OdError&) {
    // A colour word no colour takes.
    return false;
  }
  m_operations[index] = operation;
  return true;
}

// Leaves the value untouched. The round-trip load depends on this: applying a value entry marks
// the property as set, and the operation entry after it then puts the saved code back. The code
// itself is stored without a range check.
bool OdGiVisualStyleImpl::setPropertyOperation(OdInt32 index, Operation operation) {
  if (!validIndex(index))
    return false;
  m_operations[index] = operation;
  return true;
}

// Returns a fresh variant, so changing it does not change the style. An index out of range gives a
// default-constructed variant and leaves *operation unwritten, so a caller should initialise it.
OdGiVariantPtr OdGiVisualStyleImpl::property(OdInt32 index, Operation* operation) const {
  OdGiVariant value;
  if (!validIndex(index))
    return OdGiVariant::createCopy(value);
  if (operation)
    *operation = static_cast<Operation>(m_operations[index]);
  // The field lookups return pointers to non-const members; through this pointer the function only
  // reads.
  auto* self = const_cast<OdGiVisualStyleImpl*>(this);
  switch (propertyType(index)) {
  case OdGiVariant::kColor:
    // Only the packed word goes into the variant, which is also all that storeColorWord() needs to
    // rebuild the colour.
    value.set(OdCmPackedColor(colorProperty(index)->color()));
    break;
  case OdGiVariant::kString:
    value.set(m_prop54);
    break;
  case OdGiVariant::kBoolean:
    value.set(index == 24 ? m_edge.hidePrecision() : *self->boolField(index));
    break;
  case OdGiVariant::kDouble:
    switch (index) {
    case 4:
      value.set(m_face.opacityLevel());
      break;
    case 5:
      value.set(m_face.specularAmount());
      break;
    case 13:
      value.set(m_edge.creaseAngle());
      break;
    case 16:
      value.set(m_edge.opacityLevel());
      break;
    case 26:
      value.set(m_display.brightness());
      break;
    default:
      value.set(*self->doubleField(index));
      break;
    }
    break;
  default: {
    // The cases mirror those of storeInt() number for number; a property added to one switch has
    // to be added to the other, or it falls through to intField().
    OdInt32 number = 0;
    switch (index) {
    case 0:
      number = m_face.lightingModel();
      break;
    case 1:
      number = m_face.lightingQuality();
      break;
    case 2:
      number = m_face.faceColorMode();
      break;
    case 3:
      number = static_cast<OdInt32>(m_face.faceModifiers());
      break;
    case 7:
      number = m_edge.edgeModel();
      break;
    case 8:
      number = static_cast<OdInt32>(m_edge.edgeStyles());
      break;
    case 11:
      number = m_edge.obscuredLinePattern();
      break;
    case 12:
      number = m_edge.intersectionLinePattern();
      break;
    case 14:
      number = static_cast<OdInt32>(m_edge.edgeModifiers());
      break;
    case 17:
      number = m_edge.edgeWidth();
      break;
    case 18:
      number = m_edge.jitterAmount();
      break;
    case 19:
      number = m_edge.overhangAmount();
      break;
    case 21:
      number = m_edge.silhouetteWidth();
      break;
    case 22:
      number = m_edge.haloGap();
      break;
    case 23:
      number = m_edge.isolines();
      break;
    case 25:
      number = static_cast<OdInt32>(m_display.displaySettings());
      break;
    case 27:
      number = m_display.shadowType();
      break;
    case 53:
      number = m_edge.wiggleAmount();
      break;
    default:
      number = *self->intField(index);
      break;
    }
    value.set(number);
    break;
  }
  }
  return OdGiVariant::createCopy(value);
}

// An invalid index gives -1 cast to the enumeration, so a caller with an unchecked number has to
// test for it before using the code.
OdGiVisualStyle::Operation OdGiVisualStyleImpl::propertyOperation(OdInt32 index) const {
  if (!validIndex(index))
    return static_cast<Operation>(-1);
  return static_cast<Operation>(m_operations[index]);
}

OdRxObjectPtr OdGiVisualStyleImpl::pseudoConstructor() {
  return OdRxObjectImpl<OdGiVisualStyleImpl>::createObject();
}

// --- registration ---

namespace {

// Holds functions and no class objects, so the table can be a compile-time constant while the
// interface class is looked up when registration runs.
struct DataClass {
  void (*registerClass)();
  void (*unregisterClass)();
  OdRxClass* (*interfaceClass)();
  OdPseudoConstructorType constructor;
};

// The order matters: registration goes from the face to the visual style and unregistration goes
// back the other way.
constexpr DataClass kDataClasses[] = {
    {&OdGiFaceStyleImpl::rxInit, &OdGiFaceStyleImpl::rxUninit, &OdGiFaceStyle::classDescriptor,
     &OdGiFaceStyleImpl::pseudoConstructor},
    {&OdGiEdgeStyleImpl::rxInit, &OdGiEdgeStyleImpl::rxUninit, &OdGiEdgeStyle::classDescriptor,
     &OdGiEdgeStyleImpl::pseudoConstructor},
    {&OdGiDisplayStyleImpl::rxInit, &OdGiDisplayStyleImpl::rxUninit,
     &OdGiDisplayStyle::classDescriptor, &OdGiDisplayStyleImpl::pseudoConstructor},
    {&OdGiVisualStyleImpl::rxInit, &OdGiVisualStyleImpl::rxUninit,
     &OdGiVisualStyle::classDescriptor, &OdGiVisualStyleImpl::pseudoConstructor},
};

} // namespace

// Each data class is registered before its interface class gets the constructor, so creating an
// object through the interface yields the data class. An interface class without a descriptor is
// passed over.
void oddbRegisterVisualStyleDataClasses() {
  for (const DataClass& data : kDataClasses) {
    data.registerClass();
    if (OdRxClass* interfaceClass = data.interfaceClass())
      interfaceClass->setPseudoConstructor(data.constructor);
  }
}

// Undoes the registration in reverse. The constructor is taken from the interface class before the
// data class is unregistered, so the interface can't create objects of a class that is already
// gone.
void oddbUnregisterVisualStyleDataClasses() {
  for (auto it = std::rbegin(kDataClasses); it != std::rend(kDataClasses); ++it) {
    if (OdRxClass* interfaceClass = it->interfaceClass())
      interfaceClass->setPseudoConstructor(nullptr);
    it->unregisterClass();
  }
}
