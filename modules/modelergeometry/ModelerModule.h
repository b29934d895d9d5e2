#pragma once
// The module "ModelerGeometry": registers the real modeler geometry and its creators and publishes
// the creator's class as the service "OdModelerGeometryCreator". Its tessellation block is one
// record for the whole process, read without a lock by every geometry and its renderer.

#include "modeler/brrender/wrRenderParams.h"
#include "runtime/objects/OdResult.h"
#include "runtime/system/RxModule.h"

class OdGeInterval;

class ModelerModule : public OdRxModule {
public:
  static const OdChar* const kModuleName;

  // Registers OdModelerGeometryNRImpl, OdModelerGeometryImpl, OdModelerGeometryCreatorImpl and
  // OdModelerGeometryCreatorABImpl, then puts the last one's class under the service name.
  void initApp() override;
  // Unregisters the four classes and removes the service.
  void uninitApp() override;

  // Copies the block over the module's one (a null block changes nothing); 0.
  virtual OdResult setTessellationParams(const wrRenderParams* params);
  virtual void getTessellationParams(wrRenderParams* params) const;
  // A new unbounded interval with tolerance 1e-12 (null when memory is short); the caller owns it.
  virtual OdGeInterval* newDefaultInterval() const;

  // The process-wide block.
  static wrRenderParams& tessellationParams();

  // The entry of a static module table.
  static OdRxModule* createModule(const OdString& moduleName);
};
