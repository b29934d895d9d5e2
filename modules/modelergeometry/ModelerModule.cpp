/*
 * Brings the modeler geometry classes into the runtime and offers their creator to the rest of the
 * program. Starting the module registers the classes and then files the creator's descriptor in
 * the service dictionary; stopping it withdraws both. The tessellation settings live outside any
 * module object, so the setter and the getter work on one set shared by the process.
 */
#include "modules/modelergeometry/ModelerModule.h"

#include "modules/modelergeometry/OdModelerGeometryCreatorImpl.h"
#include "modules/modelergeometry/OdModelerGeometryImpl.h"

#include "geometry/values/OdGeInterval.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/RxInit.h"

#include <new>

const OdChar* const ModelerModule::kModuleName = u"ModelerGeometry";

namespace {

constexpr const OdChar* kCreatorService = u"OdModelerGeometryCreator";

} // namespace

// The set is built on the first call and lives until the program ends, so values survive a restart
// of the module. Access is not locked.
wrRenderParams& ModelerModule::tessellationParams() {
  static wrRenderParams params;
  return params;
}

void ModelerModule::initApp() {
  OdModelerGeometryNRImpl::rxInit();
  OdModelerGeometryImpl::rxInit();
  OdModelerGeometryCreatorImpl::rxInit();
  OdModelerGeometryCreatorABImpl::rxInit();
  // Comes after the registrations, because the descriptor stored here exists only once rxInit has
  // run.
  odrxGetServiceDictionary()->putByKey(OdString(kCreatorService),
                                       OdModelerGeometryCreatorABImpl::classDescriptor());
}

void ModelerModule::uninitApp() {
  OdModelerGeometryCreatorABImpl::rxUninit();
  OdModelerGeometryCreatorImpl::rxUninit();
  OdModelerGeometryNRImpl::rxUninit();
  OdModelerGeometryImpl::rxUninit();
  odrxGetServiceDictionary()->removeByKey(OdString(kCreatorService));
}

OdResult ModelerModule::setTessellationParams(const wrRenderParams* params) {
  // A null pointer leaves the settings unchanged and still returns eOk.
  if (params)
    tessellationParams() = *params;
  return eOk;
}

void ModelerModule::getTessellationParams(wrRenderParams* params) const {
  if (params)
    *params = tessellationParams();
}

OdGeInterval* ModelerModule::newDefaultInterval() const {
  // Gives null when memory runs out instead of throwing. The module keeps no copy of the pointer.
  return new (std::nothrow) OdGeInterval(1e-12);
}

OdRxModule* ModelerModule::createModule(const OdString& moduleName) {
  return OdRxStaticModule<ModelerModule>::createModule(moduleName);
}

// A free function with the same signature, so the module can be created without using the class
// name.
OdRxModule* odrxCreateModelerGeometryModule(const OdString& moduleName) {
  return ModelerModule::createModule(moduleName);
}
