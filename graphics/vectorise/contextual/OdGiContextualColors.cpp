/*
 * Holds the default palettes for five kinds of view and the two objects that serve them, a set
 * that stores colours and flags and a redirector that passes queries on to another set. A caller
 * creates a set, gives it a context type and then asks for the defaults, which are looked up by
 * that type and stored through the virtual setters. The type must come first, because a new set
 * has type -1 and the defaults then write nothing. Wrong indexes, unsuitable copy sources and an
 * empty redirector are reported by throwing OdError.
 */
#include "graphics/vectorise/contextual/OdGiContextualColors.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

// The null constructor leaves this interface without instances of its own; the two classes below
// pass a pseudoConstructor, so creating through their descriptors yields the concrete Impl object.
OD_RX_DEFINE_CLASS(OdGiContextualColors, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdGiContextualColorsImpl, OdGiContextualColors,
                   OdGiContextualColorsImplImpl::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdGiContextualColorsRedir, OdGiContextualColors,
                   OdGiContextualColorsRedirImpl::pseudoConstructor)

namespace {

// A colour of the defaults: by colour (0xC2) with red, green and blue, or by index (0xC3).
struct DefaultColor {
  bool byIndex;
  // Doubles as the colour index when byIndex is true; green and blue are then ignored.
  OdUInt8 red;
  OdUInt8 green;
  OdUInt8 blue;

  // Builds the packed value on each call, which lets the table itself stay plain constant data.
  OdCmPackedColor packed() const {
    if (byIndex)
      return OdCmPackedColor(OdCmPackedColor::wordOfColorIndex(red));
    OdCmPackedColor color;
    color.setColorMethod(OdCmPackedColor::kByColor);
    color.setRGB(red, green, blue);
    return color;
  }
};

constexpr DefaultColor rgb(OdUInt8 r, OdUInt8 g, OdUInt8 b) {
  return {false, r, g, b};
}
// aci(153) gives {true, 153, 0, 0}, which packed() turns into the colour word for index 153.
constexpr DefaultColor aci(OdUInt8 index) {
  return {true, index, 0, 0};
}

struct ContextDefaults {
  DefaultColor colors[OdGiContextualColorsImpl::kNumColors];
  // A row lists its flags after all fifteen colours, although setDefaultColors writes them between
  // colours 2 and 3.
  OdUInt8 flags[OdGiContextualColorsImpl::kNumFlags];
};

// One row per context type 0 to 4.
const ContextDefaults kDefaults[] = {
    {{rgb(73, 79, 105), rgb(50, 55, 72), rgb(71, 77, 93), rgb(32, 105, 160), rgb(255, 229, 0),
      aci(153), aci(153), aci(153), rgb(255, 229, 0), aci(43), rgb(32, 105, 160), aci(1),
      rgb(32, 105, 160), rgb(255, 102, 102), aci(153)},
     {0, 0, 1}},
    {{rgb(157, 176, 234), rgb(157, 176, 234), rgb(157, 176, 234), aci(153), aci(153),
      rgb(102, 102, 153), rgb(102, 102, 153), rgb(102, 102, 153), rgb(255, 229, 0), aci(43),
      rgb(255, 229, 0), aci(1), rgb(51, 102, 255), rgb(255, 102, 102), rgb(166, 202, 240)},
     {0, 0, 0}},
    {{rgb(220, 220, 220), rgb(202, 202, 202), aci(7), aci(7), aci(7), aci(153), aci(153), aci(153),
      rgb(255, 229, 0), aci(43), rgb(255, 229, 0), aci(1), rgb(51, 102, 255), rgb(255, 102, 102),
      rgb(166, 202, 240)},
     {0, 0, 1}},
    {{rgb(230, 230, 230), rgb(215, 215, 215), aci(7), aci(153), aci(153), rgb(102, 102, 153),
      rgb(102, 102, 153), rgb(102, 102, 153), rgb(255, 229, 0), aci(43), rgb(255, 229, 0), aci(1),
      rgb(51, 102, 255), rgb(255, 102, 102), rgb(166, 202, 240)},
     {0, 0, 1}},
    {{rgb(157, 176, 234), rgb(157, 176, 234), rgb(140, 140, 140), aci(153), aci(153),
      rgb(102, 102, 153), rgb(102, 102, 153), rgb(102, 102, 153), rgb(255, 229, 0), aci(43),
      rgb(255, 229, 0), aci(1), rgb(51, 102, 255), rgb(255, 102, 102), rgb(166, 202, 240)},
     {0, 0, 1}},
};

} // namespace

// Writes through the virtual setters, so a derived class that overrides them sees each default as
// it is stored. The context flag word is left alone.
void OdGiContextualColorsImpl::setDefaultColors() {
  const OdInt32 type = contextType();
  // The type is used directly as the row number, so this check keeps the lookup inside the five
  // rows. Types -1 and 5 leave the present colours and flags as they are.
  if (type < 0 || type > 4)
    return;
  const ContextDefaults& defaults = kDefaults[type];
  // Index order: colours 0 to 2, the flags, then colours 3 to 14.
  for (OdUInt32 i = 0; i < 3; ++i)
    setColorAt(i, defaults.colors[i].packed());
  for (OdUInt32 i = 0; i < kNumFlags; ++i)
    setFlagAt(i, defaults.flags[i]);
  for (OdUInt32 i = 3; i < kNumColors; ++i)
    setColorAt(i, defaults.colors[i].packed());
}

// Attaching hands the new object's first reference to the returned pointer, so the caller ends up
// with a count of 1 and not 2.
OdRxObjectPtr OdGiContextualColorsImplImpl::pseudoConstructor() {
  return OdRxObjectPtr(
      static_cast<OdGiContextualColorsImpl*>(
          new OdRxObjectImpl<OdGiContextualColorsImplImpl, OdGiContextualColorsImplImpl>()),
      kOdRxObjAttach);
}

// Bits outside the mask keep their value: setting 0x5 and then clearing 0x1 leaves 0x4.
void OdGiContextualColorsImplImpl::setContextFlags(OdUInt32 bits, bool set) {
  if (set)
    m_contextFlags |= bits;
  else
    m_contextFlags &= ~bits;
}

OdCmPackedColor OdGiContextualColorsImplImpl::colorAt(OdUInt32 index) const {
  // The index is unsigned, so a negative value converted by the caller becomes very large and is
  // refused here too.
  if (index >= kNumColors)
    throw OdError(eInvalidIndex);
  return m_colors[index];
}

bool OdGiContextualColorsImplImpl::flagAt(OdUInt32 index) const {
  if (index >= kNumFlags)
    throw OdError(eInvalidIndex);
  return m_flags[index] != 0;
}

void OdGiContextualColorsImplImpl::setColorAt(OdUInt32 index, const OdCmPackedColor& color) {
  if (index >= kNumColors)
    throw OdError(eInvalidIndex);
  m_colors[index] = color;
}

void OdGiContextualColorsImplImpl::setFlagAt(OdUInt32 index, OdUInt8 flag) {
  if (index >= kNumFlags)
    throw OdError(eInvalidIndex);
  // Any non-zero flag is stored as 1.
  m_flags[index] = flag ? 1 : 0;
}

void OdGiContextualColorsImplImpl::copyFromObject(const OdRxObject* source) {
  const OdGiContextualColorsPtr other = OdGiContextualColors::cast(source);
  // This check precedes the first write, so a source of the wrong class leaves the set unchanged.
  // A redirector passes it, but one that holds nothing throws from color0(), also before anything
  // is stored.
  if (other.isNull())
    throw OdError(eNotApplicable);
  setColorAt(0, other->color0());
  setColorAt(1, other->color1());
  setColorAt(2, other->color2());
  setFlagAt(0, other->flag0());
  setFlagAt(1, other->flag1());
  setFlagAt(2, other->flag2());
  for (OdUInt32 i = 3; i < kNumColors; ++i)
    setColorAt(i, other->colorAt(i));
}

OdRxObjectPtr OdGiContextualColorsRedirImpl::pseudoConstructor() {
  return OdRxObjectPtr(
      static_cast<OdGiContextualColorsRedir*>(
          new OdRxObjectImpl<OdGiContextualColorsRedirImpl, OdGiContextualColorsRedirImpl>()),
      kOdRxObjAttach);
}

// Passing null drops the held set, after which forwarded queries throw again. Passing the set
// already held changes no reference count.
void OdGiContextualColorsRedirImpl::setRedirection(OdGiContextualColors* redirection) {
  if (m_pTarget.get() != redirection)
    m_pTarget = redirection;
}

// Const, yet it returns a mutable reference, so the const getters and setContextFlags can share
// this one null check. The redirection() getters bypass it and answer null instead of throwing.
OdGiContextualColors& OdGiContextualColorsRedirImpl::target() const {
  if (m_pTarget.isNull())
    throw OdError(eNullObjectPointer);
  return *m_pTarget;
}
