#include "graphics/vectorise/OdGiToneOperatorParameters.h"

#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxRootClasses.h"

OD_RX_DEFINE_SLOT_CLASS(OdGiToneOperatorParameters, OdRxObject, odrxGiToneOperatorParametersClass)
