/*
 * Reads and changes the colours of a record through the attributes on its chain. The getters take
 * the first attribute of one class, while setColor and removeColors first gather all colour
 * attributes into a list and then edit the chain. Kinds are single bits, so one mask can select
 * several of them and a result of 0 from colorKindOf matches no mask.
 */
#include "modeler/acis/entities/ColoredEntity.h"

#include "modeler/acis/colours/ColourAttributes.h"

#include <vector>

namespace ACIS {

namespace {

// The kind of a colour attribute; 0 for any other attribute.
OdUInt32 colorKindOf(const Attrib* attribute) {
  if (dynamic_cast<const Adesk_attached_color*>(attribute))
    return ColoredEntity::kColorIndex;
  if (dynamic_cast<const Adesk_attached_truecolor*>(attribute))
    return ColoredEntity::kTrueColor;
  if (dynamic_cast<const AttribST_attached_rgb_color*>(attribute))
    return ColoredEntity::kRgbColor;
  // A null attribute ends here too, since every cast of it gives null.
  return 0;
}

// The colour attributes of the owner's chain, in order.
std::vector<Attrib*> colorAttributes(const ENTITY& owner) {
  std::vector<Attrib*> found;
  acisFindAttrib(
      owner,
      [](const Attrib* item, const void* context) {
        if (colorKindOf(item) != 0)
          static_cast<std::vector<Attrib*>*>(const_cast<void*>(context))
              ->push_back(const_cast<Attrib*>(item));
        // Never reporting a match keeps the search going to the end of the chain; the result is
        // the list filled on the way, not the return value.
        return false;
      },
      &found);
  return found;
}

} // namespace

bool ColoredEntity::getColorIndex(OdUInt16& index) const {
  const Adesk_attached_color* color = acisFirstAttrib<Adesk_attached_color>(*this);
  if (color == nullptr)
    return false;
  index = color->colorIndex();
  return true;
}

bool ColoredEntity::getTrueColor(OdUInt32& value) const {
  const Adesk_attached_truecolor* color = acisFirstAttrib<Adesk_attached_truecolor>(*this);
  if (color == nullptr)
    return false;
  value = color->trueColor();
  return true;
}

bool ColoredEntity::getRgbColor(double& red, double& green, double& blue) const {
  const AttribST_attached_rgb_color* color = acisFirstAttrib<AttribST_attached_rgb_color>(*this);
  if (color == nullptr)
    return false;
  red = color->components()[0];
  green = color->components()[1];
  blue = color->components()[2];
  return true;
}

bool ColoredEntity::setColor(OdUInt32 trueColor, OdUInt16 colorIndex, bool removeOthers,
                             bool keepExisting, OdUInt32 kinds) {
  // An RGB colour alone does not stop the change: only the index and true colour bits are tested.
  if (keepExisting && hasColor(kColorIndex | kTrueColor))
    return false;
  // The kinds that already have their value. It makes the first attribute of a kind take the value
  // and later ones of that kind count as others.
  OdUInt32 set = 0;
  bool removed = false;
  // The loop runs over a list gathered beforehand, because removal unlinks and deletes attributes
  // and would break a walk along the live chain.
  for (Attrib* attribute : colorAttributes(*this)) {
    const OdUInt32 kind = colorKindOf(attribute);
    if ((kinds & kind) != 0 && (set & kind) == 0) {
      if (kind == kColorIndex)
        static_cast<Adesk_attached_color*>(attribute)->setColorIndex(colorIndex);
      else if (kind == kTrueColor)
        static_cast<Adesk_attached_truecolor*>(attribute)->setTrueColor(trueColor);
      else
        static_cast<AttribST_attached_rgb_color*>(attribute)->setPacked(trueColor);
      set |= kind;
    } else if (removeOthers) {
      removeAndDestroyAttrib(attribute);
      removed = true;
    }
  }
  // With kinds 5 (index and RGB), removeOthers and a chain of index, index, true colour, the first
  // index is set, the second and the true colour are destroyed, and set is 1. Missing is then 5 &
  // ~1 = 4, so one RGB attribute is added and the result is true.
  const OdUInt32 missing = kinds & ~set;
  if ((missing & kColorIndex) != 0)
    addAttrib(new Adesk_attached_color(file(), colorIndex));
  if ((missing & kTrueColor) != 0)
    addAttrib(new Adesk_attached_truecolor(file(), trueColor));
  if ((missing & kRgbColor) != 0)
    addAttrib(new AttribST_attached_rgb_color(file(), trueColor));
  return removed;
}

bool ColoredEntity::hasColor(OdUInt32 kinds) const {
  return acisFindAttrib(
             *this,
             [](const Attrib* item, const void* context) {
               // The mask arrives through the context pointer because the lambda captures nothing.
               return (colorKindOf(item) & *static_cast<const OdUInt32*>(context)) != 0;
             },
             &kinds) != nullptr;
}

bool ColoredEntity::removeColors(OdUInt32 kinds) {
  bool removed = false;
  for (Attrib* attribute : colorAttributes(*this)) {
    if ((colorKindOf(attribute) & kinds) != 0) {
      removeAndDestroyAttrib(attribute);
      removed = true;
    }
  }
  return removed;
}

} // namespace ACIS
