#pragma once
// The module "TD_Dwf7Import": it hands out DWF importers and registers the command "dwfIn" of
// the group "IMPORTS", which asks its user for a file and the import's settings and imports the
// file into the command's drawing.

#include "modules/dwfimport/OdDwfImport.h"

#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/EdCommandStack.h"

namespace TD_DWF_IMPORT {

class DwfImportCommand : public OdEdCommand {
public:
  OdString groupName() const override;
  OdString globalName() const override;
  // Needs an OdDbCommandContext (OdError_NotThatKindOfClass otherwise).
  void execute(OdEdCommandContext* context) override;
};

class Dwf7ImportModule : public OdDwfImportModule {
public:
  // Adds the command to the registered commands.
  void initApp() override;
  // Removes the command.
  void uninitApp() override;
  OdDwfImportPtr create() override;
  OdDwfImportPtr createImporter() { return create(); }

private:
  OdStaticRxObject<DwfImportCommand> m_command;
};

// The entry of "TD_Dwf7Import" in a static module table.
OdRxModule* createDwf7ImportModule(const OdString& name);

// A new importer of the loaded module "TD_Dwf7Import"; null when the module cannot be loaded.
// OdError_NotThatKindOfClass when a module of that name is no DWF import module.
OdDwfImportPtr loadDwfImporter();

} // namespace TD_DWF_IMPORT
