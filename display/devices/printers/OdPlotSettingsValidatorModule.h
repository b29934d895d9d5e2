#pragma once
// The module "PlotSettingsValidator": attaches the system's side of the plot settings validator
// (printers and their papers from the print spooler, the PDF device, the plot-style files) to the
// validator's class while it is loaded.

#include "display/devices/printers/OdPlotSettingsValidatorPEImpl.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxModule.h"

class OdPlotSettingsValidatorModule : public OdRxModule {
public:
  static const OdChar* const kModuleName;

  // OdError 254 while the class "OdDbPlotSettingsValidator" is not registered. Holds a reference
  // on the module that registered it while the extension is attached.
  void initApp() override;
  void uninitApp() override;

  // The entry of the application's static module table.
  static OdRxModule* createModule(const OdString& moduleName);

private:
  OdStaticRxObject<OdPlotSettingsValidatorPEImpl> m_extension;
  OdRxModule* m_validatorModule = nullptr;
};
