/*
 * Registers the light traits interfaces as run-time classes, then the concrete classes with the
 * factories that create them. It also holds the angle test that the spot light setter runs before
 * storing anything.
 */
#include "graphics/vectorise/traits/OdGiLightTraitsImpl.h"

#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/objects/RxRootClasses.h"

// The second argument is the run-time parent. The second versions hang under the first, so they
// also pass as the first; the web light hangs under OdGiPointLightTraits, not
// OdGiPointLightTraits2, although it has photometric operations too.
OD_RX_DEFINE_SLOT_CLASS(OdGiLightTraits, OdGiDrawableTraits, odrxGiLightTraitsClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiStandardLightTraits, OdGiLightTraits, odrxGiStandardLightTraitsClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiPointLightTraits, OdGiStandardLightTraits, odrxGiPointLightTraitsClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiSpotLightTraits, OdGiStandardLightTraits, odrxGiSpotLightTraitsClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiDistantLightTraits, OdGiStandardLightTraits,
                        odrxGiDistantLightTraitsClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiPointLightTraits2, OdGiPointLightTraits, odrxGiPointLightTraits2Class)
OD_RX_DEFINE_SLOT_CLASS(OdGiSpotLightTraits2, OdGiSpotLightTraits, odrxGiSpotLightTraits2Class)
OD_RX_DEFINE_SLOT_CLASS(OdGiDistantLightTraits2, OdGiDistantLightTraits,
                        odrxGiDistantLightTraits2Class)
OD_RX_DEFINE_SLOT_CLASS(OdGiWebLightTraits, OdGiPointLightTraits, odrxGiWebLightTraitsClass)

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

// Registers a concrete class under its interface and defines the pseudoConstructor handed over as
// its factory. Each call of that creates a new object whose record holds the defaults.
#define OD_GI_DEFINE_LIGHT_TRAITS(ClassName, Interface)                                            \
  OD_RX_DEFINE_CLASS(ClassName, Interface, ClassName::pseudoConstructor)                           \
  OdRxObjectPtr ClassName::pseudoConstructor() {                                                   \
    return OdRxObjectImpl<ClassName, Interface>::createObject();                                   \
  }

OD_GI_DEFINE_LIGHT_TRAITS(OdGiPointLightTraitsImpl, OdGiPointLightTraits)
OD_GI_DEFINE_LIGHT_TRAITS(OdGiSpotLightTraitsImpl, OdGiSpotLightTraits)
OD_GI_DEFINE_LIGHT_TRAITS(OdGiDistantLightTraitsImpl, OdGiDistantLightTraits)
OD_GI_DEFINE_LIGHT_TRAITS(OdGiPointLightTraits2Impl, OdGiPointLightTraits2)
OD_GI_DEFINE_LIGHT_TRAITS(OdGiSpotLightTraits2Impl, OdGiSpotLightTraits2)
OD_GI_DEFINE_LIGHT_TRAITS(OdGiDistantLightTraits2Impl, OdGiDistantLightTraits2)
OD_GI_DEFINE_LIGHT_TRAITS(OdGiWebLightTraitsImpl, OdGiWebLightTraits)

bool odgiHotspotAndFalloffAccepted(double hotspot, double falloff) {
  // Written so that a NaN is refused too.
  if (!(hotspot <= falloff))
    return false;
  // Zero is allowed, and so are equal angles: 0.0 with 0.0 passes.
  if (!(hotspot >= 0.0) || !(falloff >= 0.0))
    return false;
  // Radians become degrees here: 2.79 gives about 159.9 and passes, 2.8 gives about 160.4 and is
  // refused. NaN is already gone, so a plain comparison is enough, and it stops infinity as well.
  if (hotspot / kPi * 180.0 > 160.0)
    return false;
  return falloff / kPi * 180.0 <= 160.0;
}
