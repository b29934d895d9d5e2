/*
 * Registers the three abstract context interfaces as runtime classes that cannot be created
 * through their descriptors.
 */
#include "database/core/contexts/OdDbObjectContext.h"

#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdDbObjectContext, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbObjectContextCollectionIterator, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbObjectContextCollection, OdRxObject, nullptr)
