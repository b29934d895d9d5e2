#include "graphics/vectorise/OdFont.h"

#include "graphics/vectorise/OdFontServices.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxRootClasses.h"
#include "runtime/system/RxInit.h"

OD_RX_DEFINE_SLOT_CLASS(OdFont, OdRxObject, odrxFontClass)
OD_RX_DEFINE_SLOT_CLASS(OdFontServices, OdRxObject, odrxFontServicesClass)

OdFontServicesPtr odgiFontServices() {
  OdRxObjectPtr service;
  try {
    service = odrxGetSystemRegistry()->getByKey(odrxFontServicesKey());
  } catch (const OdError& error) {
    // Before the run time starts there is no registry and so no service.
    if (error.code() != eNotInitializedYet)
      throw;
    return OdFontServicesPtr();
  }
  return odrxCastChecked<OdFontServices>(service.get());
}
