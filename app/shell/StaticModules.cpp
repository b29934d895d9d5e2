/*
 * Builds one constant table that pairs each engine module's name with the function that creates
 * the module, and hands out its address. Nothing is created while the table is built, as the
 * entries hold only function pointers. The names come from constants of the module classes, so an
 * entry follows a renamed constant by itself. A new module needs its header here and an entry in
 * the table.
 */
#include "app/shell/StaticModules.h"

#include "display/bridge/plotstyles/OdPsPlotStyleServicesImpl.h"
#include "display/devices/directx/WinDirectXModule.h"
#include "display/devices/gdi/WinGDIModule.h"
#include "display/devices/printers/OdPlotSettingsValidatorModule.h"
#include "modules/dwfimport/module/Dwf7ImportModule.h"
#include "modules/dynblocks/module/ExDynamicBlocksModule.h"
#include "modules/dynblocks/module/TD_DynBlocksModule.h"
#include "modules/grippoints/OdGripPointsModule.h"
#include "modules/legacyrender/OdAveModuleImpl.h"
#include "modules/modelergeometry/ModelerModule.h"
#include "modules/rasterprocessor/OdRasterProcessingServicesImpl.h"
#include "modules/rasterservices/ExRasterModule.h"
#include "modules/recomputedimblock/OdRecomputeDimBlockModule.h"
#include "runtime/system/ExProgramModules.h"

namespace lumdex::app {

namespace {

// In the order of the module list: "WinGDI.txv", "WinDirectX.txv", "RxRasterServices",
// "ModelerGeometry", "GripPoints", "PlotSettingsValidator", "PlotStyleServices", "TD_DynBlocks",
// "RasterProcessor", "ExDynamicBlocks", "RecomputeDimBlock", "RO_Ziz", "TD_Dwf7Import"; only
// those that exist are listed; then the modules of every program.
const auto kModules = exProgramModuleTable(
    OdRxStaticModuleEntry{WinGDIModule::kModuleName, &WinGDIModule::createModule},
    OdRxStaticModuleEntry{WinDirectXModule::kModuleName, &WinDirectXModule::createModule},
    OdRxStaticModuleEntry{ExRasterModule::kModuleName, &ExRasterModule::createModule},
    OdRxStaticModuleEntry{ModelerModule::kModuleName, &ModelerModule::createModule},
    OdRxStaticModuleEntry{OdGripPointsModule::kModuleName, &OdGripPointsModule::createModule},
    OdRxStaticModuleEntry{OdPlotSettingsValidatorModule::kModuleName,
                          &OdPlotSettingsValidatorModule::createModule},
    OdRxStaticModuleEntry{OdPsPlotStyleServices::kModuleName,
                          &OdPsPlotStyleServicesImpl::createModule},
    OdRxStaticModuleEntry{TD_DynBlocksModule::kModuleName, &TD_DynBlocksModule::createModule},
    OdRxStaticModuleEntry{OdRasterProcessingServicesImpl::kModuleName,
                          &OdRasterProcessingServicesImpl::createModule},
    OdRxStaticModuleEntry{ExDynamicBlocksModule::kModuleName, &ExDynamicBlocksModule::createModule},
    OdRxStaticModuleEntry{OdRecomputeDimBlockModule::kModuleName,
                          &OdRecomputeDimBlockModule::createModule},
    OdRxStaticModuleEntry{OdAveModuleImpl::kModuleName, &OdAveModuleImpl::createModule},
    OdRxStaticModuleEntry{OdDwfImportModule::kModuleName, &TD_DWF_IMPORT::createDwf7ImportModule});

} // namespace

// The pointer comes without a length, so a caller needs another way to know where the table ends.
// The table lives as long as the program, so the pointer may be kept and must not be freed. Code
// that runs while another file's globals are being initialised should not count on the table being
// filled, because the order between files is not fixed.
const OdRxStaticModuleEntry* applicationModuleTable() {
  return kModules.data();
}

} // namespace lumdex::app
