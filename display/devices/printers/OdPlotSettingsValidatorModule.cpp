/*
 * Hangs the plot settings validator extension on the validator's class descriptor at load and
 * takes it off at unload. In between, a counted reference keeps the module that owns the class
 * from going away under the attached extension. Both classes must already be registered when
 * loading starts.
 */
#include "display/devices/printers/OdPlotSettingsValidatorModule.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

const OdChar* const OdPlotSettingsValidatorModule::kModuleName = u"PlotSettingsValidator";

void OdPlotSettingsValidatorModule::initApp() {
  OdRxClass* validatorClass = OdDbPlotSettingsValidator::classDescriptor();
  OdRxClass* extensionClass = OdDbPlotSettingsValidatorPE::classDescriptor();
  if (!validatorClass || !extensionClass)
    throw OdError(eNotInitializedYet);
  m_validatorModule = validatorClass->owningModule();
  if (m_validatorModule)
    m_validatorModule->addReference();
  // The extension attached before is released with the returned reference.
  validatorClass->attachExtension(extensionClass, &m_extension);
}

void OdPlotSettingsValidatorModule::uninitApp() {
  OdRxClass* validatorClass = OdDbPlotSettingsValidator::classDescriptor();
  OdRxClass* extensionClass = OdDbPlotSettingsValidatorPE::classDescriptor();
  // The extension comes off before the reference is released, because the class descriptor belongs
  // to the module which that reference holds.
  if (validatorClass && extensionClass)
    validatorClass->detachExtension(extensionClass);
  if (m_validatorModule)
    m_validatorModule->releaseReference();
  m_validatorModule = nullptr;
}

OdRxModule* OdPlotSettingsValidatorModule::createModule(const OdString& moduleName) {
  return OdRxStaticModule<OdPlotSettingsValidatorModule>::createModule(moduleName);
}
