#pragma once
// The module "RO_Ziz": registers the legacy render classes and the commands CONVERTOLDLIGHTS and
// CONVERTOLDMATERIALS in group "Convert", and hands out a drawing's legacy render objects.

#include "database/entities/objects/OdAveModule.h"

class OdEdCommandContext;

class OdAveModuleImpl : public OdAveModule {
public:
  static const OdChar* const kModuleName;

  // Registers the classes, then adds the commands; OdError 312 when a class is registered.
  void initApp() override;
  // Removes the commands, then unregisters the classes in reverse order.
  void uninitApp() override;

  void collectLights(OdDbDatabase* database, OdRxObjectPtrArray& lights) override;
  void getMaterials(OdDbDatabase* database, OdRxObjectPtrArray& materials) override;
  void getScenes(OdDbDatabase* database, OdRxObjectPtrArray& scenes) override;

  // The entry of the application's static module table.
  static OdRxModule* createModule(const OdString& moduleName);
};

// The commands' functions: OdError_NotThatKindOfClass for a context without a drawing.
void convertOldLights(OdEdCommandContext* context);
void convertOldMaterials(OdEdCommandContext* context);
