/*
 * Defines the run-time class of OdCrypt, derived from OdRxObject.
 */
#include "database/core/host/OdCrypt.h"

#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdCrypt, OdRxObject, nullptr)
