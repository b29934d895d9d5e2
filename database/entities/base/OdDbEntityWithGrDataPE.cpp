/*
 * Defines the runtime class of the extension, whose draw stays pure virtual.
 */
#include "database/entities/base/OdDbEntityWithGrDataPE.h"

#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdDbEntityWithGrDataPE, OdRxObject, nullptr)
