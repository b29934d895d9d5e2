/*
 * Defines the class descriptor without a constructor function, the class being abstract.
 */
#include "database/services/OdDbCommandContext.h"

#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdDbCommandContext, OdEdCommandContext, nullptr)
