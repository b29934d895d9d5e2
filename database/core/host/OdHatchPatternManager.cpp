#include "database/core/host/OdHatchPatternManager.h"

#include "runtime/objects/RxClass.h"

// The engine's implementation gives the class its constructor when it registers it.
OD_RX_DEFINE_CLASS(OdHatchPatternManager, OdRxObject, nullptr)
