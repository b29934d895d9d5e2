/*
 * Defines the run-time class descriptor of OdGiPolyline, derived from OdRxObject.
 */
#include "graphics/vectorise/OdGiPolyline.h"

#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdGiPolyline, OdRxObject, nullptr)
