/*
 * Defines the light interface's class descriptor, with OdRxObject as its parent.
 */
#include "graphics/vectorise/OdGsLight.h"

#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxRootClasses.h"

OD_RX_DEFINE_SLOT_CLASS(OdGsLight, OdRxObject, odrxGsLightClass)
