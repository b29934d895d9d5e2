/*
 * Sends the attribute, draw and flag calls on a drawable through the overrules that apply to its
 * class before the drawable's own sub methods run. A public method asks for the first overrule; if
 * there is one it gets the call, and its base version passes the call to the next overrule or, at
 * the end of the chain, to the sub method. The link to the next overrule is kept in the overrule
 * itself and set while the chain is walked.
 */
#include "graphics/vectorise/OdGiDrawable.h"

#include "graphics/vectorise/OdGiDrawableOverrule.h"
#include "graphics/vectorise/OdGiSelfGdiDrawable.h"

#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxRootClasses.h"

OD_RX_DEFINE_SLOT_CLASS(OdGsCache, OdRxObject, odrxGsCacheClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiDrawable, OdRxObject, odrxGiDrawableClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiDrawableOverrule, OdRxOverrule, odrxGiDrawableOverruleClass)

namespace {

// The first entry from `entry` on that holds a drawable overrule; entries of other kinds put in
// the chain by mistake are passed over.
const OdRxOverruleNode* drawableEntry(const OdRxOverruleNode* entry) {
  // A null descriptor matches nothing, so the whole chain is then passed over.
  OdRxClass* drawableOverrule = OdGiDrawableOverrule::classDescriptor();
  for (; entry; entry = entry->m_next) {
    if (entry->m_overrule && drawableOverrule &&
        entry->m_overrule->getRxClass()->isDerivedFrom(drawableOverrule))
      return entry;
  }
  return nullptr;
}

// The cast holds because entries come here through drawableEntry, which has tested the class. The
// link is rewritten each time an overrule is reached, so next() belongs to the walk that reached
// it.
OdGiDrawableOverrule* overruleOf(const OdRxOverruleNode* entry) {
  if (!entry)
    return nullptr;
  auto* overrule = static_cast<OdGiDrawableOverrule*>(entry->m_overrule);
  overrule->setNextEntry(drawableEntry(entry->m_next));
  return overrule;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// OdGiDrawableOverrule

OdGiDrawableOverrule* OdGiDrawableOverrule::first(const OdGiDrawable* drawable) {
  // Null sends the caller straight to the sub method, which is also what happens while overruling
  // is switched off.
  if (!drawable || !OdRxOverrule::isOverruling())
    return nullptr;
  return overruleOf(
      drawableEntry(OdRxOverrule::firstOverrule(drawable->getRxClass(), kOverruleKind)));
}

OdGiDrawableOverrule* OdGiDrawableOverrule::next() const {
  return overruleOf(m_pNext);
}

OdUInt32 OdGiDrawableOverrule::setAttributes(const OdGiDrawable* drawable,
                                             OdGiDrawableTraits* traits) {
  // A derived overrule that calls this base version lets the chain go on; one that does not ends
  // it there. The last one calls subSetAttributes, as setAttributes would look up the first
  // overrule again and never come to an end.
  if (OdGiDrawableOverrule* following = next())
    return following->setAttributes(drawable, traits);
  return drawable->subSetAttributes(traits);
}

bool OdGiDrawableOverrule::worldDraw(const OdGiDrawable* drawable, OdGiWorldDraw* worldDraw) {
  // With overrules A and B the call runs from the drawable to A, from A's base version to B, and
  // from B's to subWorldDraw; the result travels back the same way.
  if (OdGiDrawableOverrule* following = next())
    return following->worldDraw(drawable, worldDraw);
  return drawable->subWorldDraw(worldDraw);
}

void OdGiDrawableOverrule::viewportDraw(const OdGiDrawable* drawable,
                                        OdGiViewportDraw* viewportDraw) {
  if (OdGiDrawableOverrule* following = next())
    return following->viewportDraw(drawable, viewportDraw);
  drawable->subViewportDraw(viewportDraw);
}

OdUInt32 OdGiDrawableOverrule::viewportDrawFlags(const OdGiDrawable* drawable,
                                                 OdGiViewportDraw* viewportDraw) {
  if (OdGiDrawableOverrule* following = next())
    return following->viewportDrawFlags(drawable, viewportDraw);
  return drawable->subViewportDrawFlags(viewportDraw);
}

OdUInt32 OdGiDrawableOverrule::regenFlags(const OdGiDrawable* drawable) {
  if (OdGiDrawableOverrule* following = next())
    return following->regenFlags(drawable);
  return drawable->subRegenFlags();
}

// ---------------------------------------------------------------------------------------------
// OdGiDrawable

OdUInt32 OdGiDrawable::setAttributes(OdGiDrawableTraits* traits) const {
  if (OdGiDrawableOverrule* overrule = OdGiDrawableOverrule::first(this))
    return overrule->setAttributes(this, traits);
  return subSetAttributes(traits);
}

bool OdGiDrawable::worldDraw(OdGiWorldDraw* worldDraw) const {
  if (OdGiDrawableOverrule* overrule = OdGiDrawableOverrule::first(this))
    return overrule->worldDraw(this, worldDraw);
  return subWorldDraw(worldDraw);
}

void OdGiDrawable::viewportDraw(OdGiViewportDraw* viewportDraw) const {
  if (OdGiDrawableOverrule* overrule = OdGiDrawableOverrule::first(this))
    return overrule->viewportDraw(this, viewportDraw);
  subViewportDraw(viewportDraw);
}

OdUInt32 OdGiDrawable::viewportDrawFlags(OdGiViewportDraw* viewportDraw) const {
  if (OdGiDrawableOverrule* overrule = OdGiDrawableOverrule::first(this))
    return overrule->viewportDrawFlags(this, viewportDraw);
  return subViewportDrawFlags(viewportDraw);
}

// The base class knows no extents: the argument is left untouched and the error tells the caller
// not to use it.
OdResult OdGiDrawable::getGeomExtents(OdGeExtents3d&) const {
  return eInvalidExtents;
}

OdUInt32 OdGiDrawable::regenFlags() const {
  if (OdGiDrawableOverrule* overrule = OdGiDrawableOverrule::first(this))
    return overrule->regenFlags(this);
  return subRegenFlags();
}

OdUInt32 OdGiDrawable::subSetAttributes(OdGiDrawableTraits*) const {
  return 0;
}

bool OdGiDrawable::subWorldDraw(OdGiWorldDraw*) const {
  return false;
}

void OdGiDrawable::subViewportDraw(OdGiViewportDraw*) const {}

OdUInt32 OdGiDrawable::subViewportDrawFlags(OdGiViewportDraw*) const {
  return 0;
}

OdUInt32 OdGiDrawable::subRegenFlags() const {
  const OdRxClass* descriptor = getRxClass();
  // Only the low four bits of the class's custom flags count, so 0x25 gives 0x5; a missing
  // descriptor gives 0.
  return descriptor ? descriptor->customFlags() & 0xFu : 0u;
}

OD_RX_DEFINE_SLOT_CLASS(OdGiSelfGdiDrawable, OdRxObject, odrxGiSelfGdiDrawableClass)

void OdGiSelfGdiDrawable::draw(OdRxObject* /*object*/, HDC__* /*dc*/,
                               const OdGsDeviceRect& /*rect*/) const {}
