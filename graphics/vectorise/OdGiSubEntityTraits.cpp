#include "graphics/vectorise/OdGiSubEntityTraits.h"

#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxRootClasses.h"

OD_RX_DEFINE_SLOT_CLASS(OdGiDrawableTraits, OdRxObject, odrxGiDrawableTraitsClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiSubEntityTraits, OdGiDrawableTraits, odrxGiSubEntityTraitsClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiLayerTraits, OdGiDrawableTraits, odrxGiLayerTraitsClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiLinetypeTraits, OdGiDrawableTraits, odrxGiLinetypeTraitsClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiTextStyleTraits, OdGiDrawableTraits, odrxGiTextStyleTraitsClass)
