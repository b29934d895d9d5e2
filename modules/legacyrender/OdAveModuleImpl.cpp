/*
 * Starts and stops the legacy render module and passes requests for lights, materials and scenes
 * on to their loaders. Two constant tables drive both directions: initApp registers the classes
 * and then adds the commands, and uninitApp removes the commands before it unregisters the
 * classes. A new class or command therefore needs only a table row, placed with that order in
 * mind.
 */
#include "modules/legacyrender/OdAveModuleImpl.h"

#include "modules/legacyrender/OdAveLight.h"
#include "modules/legacyrender/OdAveMaterial.h"
#include "modules/legacyrender/OdAveScene.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/EdCommandStack.h"

#include <iterator>

const OdChar* const OdAveModuleImpl::kModuleName = u"RO_Ziz";

namespace {

constexpr const OdChar* kGroup = u"Convert";

struct ClassRow {
  void (*init)();
  void (*uninit)();
};

// In registration order; unregistered in reverse.
constexpr ClassRow kClasses[] = {
    {&OdAveLight::rxInit, &OdAveLight::rxUninit},
    {&OdAveMaterial::rxInit, &OdAveMaterial::rxUninit},
    {&OdAveGraniteMaterial::rxInit, &OdAveGraniteMaterial::rxUninit},
    {&OdAveMarbleMaterial::rxInit, &OdAveMarbleMaterial::rxUninit},
    {&OdAveWoodMaterial::rxInit, &OdAveWoodMaterial::rxUninit},
    {&OdAveScene::rxInit, &OdAveScene::rxUninit},
    {&OdAveGlobalMaterial::rxInit, &OdAveGlobalMaterial::rxUninit},
};

struct CommandRow {
  const OdChar* name;
  OdEdCommandFunction function;
};

constexpr CommandRow kCommands[] = {
    {u"CONVERTOLDLIGHTS", &convertOldLights},
    {u"CONVERTOLDMATERIALS", &convertOldMaterials},
};

} // namespace

void OdAveModuleImpl::initApp() {
  // Both counters live outside the try block so that the handler knows how far the start got. A
  // row that throws is not counted: if the third init() fails, classes is 2 and only rows 1 and 0
  // are undone.
  std::size_t classes = 0;
  std::size_t commandsAdded = 0;
  const OdEdCommandStackPtr commands = odedRegCmds();
  try {
    for (; classes < std::size(kClasses); ++classes)
      kClasses[classes].init();
    for (; commandsAdded < std::size(kCommands); ++commandsAdded) {
      const CommandRow& row = kCommands[commandsAdded];
      commands->addCommand(kGroup, row.name, row.name, 0, row.function);
    }
  } catch (...) {
    // A failed start leaves nothing of the module behind.
    while (commandsAdded > 0)
      commands->removeCmd(kGroup, kCommands[--commandsAdded].name);
    while (classes > 0)
      kClasses[--classes].uninit();
    // The caller still learns of the failure after the cleanup.
    throw;
  }
}

void OdAveModuleImpl::uninitApp() {
  // Without a command stack there is nothing to remove the commands from, but the classes below
  // are unregistered all the same.
  if (const OdEdCommandStackPtr commands = odedRegCmds(); !commands.isNull())
    for (const CommandRow& row : kCommands)
      commands->removeCmd(kGroup, row.name);
  for (auto row = std::rbegin(kClasses); row != std::rend(kClasses); ++row)
    row->uninit();
}

void OdAveModuleImpl::collectLights(OdDbDatabase* database, OdRxObjectPtrArray& lights) {
  odaveLoadLights(database, lights);
}

void OdAveModuleImpl::getMaterials(OdDbDatabase* database, OdRxObjectPtrArray& materials) {
  odaveLoadMaterials(database, materials);
}

void OdAveModuleImpl::getScenes(OdDbDatabase* database, OdRxObjectPtrArray& scenes) {
  odaveLoadScenes(database, scenes);
}

OdRxModule* OdAveModuleImpl::createModule(const OdString& moduleName) {
  return OdRxStaticModule<OdAveModuleImpl>::createModule(moduleName);
}
