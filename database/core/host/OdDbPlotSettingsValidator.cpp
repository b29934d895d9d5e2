/*
 * Registers the validator class and its system-side companion as a pair: if the second
 * registration throws, the first is undone before the error passes on.
 */
#include "database/core/host/OdDbPlotSettingsValidator.h"

#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdDbPlotSettingsValidator, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbPlotSettingsValidatorPE, OdRxObject, nullptr)

void OdDbPlotSettingsValidator::registerClasses() {
  rxInit();
  try {
    OdDbPlotSettingsValidatorPE::rxInit();
  } catch (...) {
    rxUninit();
    throw;
  }
}

void OdDbPlotSettingsValidator::unregisterClasses() {
  OdDbPlotSettingsValidatorPE::rxUninit();
  rxUninit();
}
