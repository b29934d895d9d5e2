#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGiSelfGdiDrawable.h"

#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxRootClasses.h"

OD_RX_DEFINE_SLOT_CLASS(OdGsCache, OdRxObject, odrxGsCacheClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiDrawable, OdRxObject, odrxGiDrawableClass)

OdUInt32 OdGiDrawable::setAttributes(OdGiDrawableTraits* traits) const {
  return subSetAttributes(traits);
}

bool OdGiDrawable::worldDraw(OdGiWorldDraw* worldDraw) const {
  return subWorldDraw(worldDraw);
}

void OdGiDrawable::viewportDraw(OdGiViewportDraw* viewportDraw) const {
  subViewportDraw(viewportDraw);
}

OdUInt32 OdGiDrawable::viewportDrawFlags(OdGiViewportDraw* viewportDraw) const {
  return subViewportDrawFlags(viewportDraw);
}

OdResult OdGiDrawable::getGeomExtents(OdGeExtents3d&) const {
  return eInvalidExtents;
}

OdUInt32 OdGiDrawable::regenFlags() const {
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
  return 0;
}

OD_RX_DEFINE_CLASS(OdGiSelfGdiDrawable, OdRxObject, nullptr)
