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
#include "runtime/system/ExThreadPoolModule.h"
#include "runtime/system/RxStaticModuleTable.h"

namespace lumdex::app {

namespace {

// In the order of the module list: "WinGDI.txv", "WinDirectX.txv", "RxRasterServices",
// "ModelerGeometry", "GripPoints", "PlotSettingsValidator", "PlotStyleServices", "TD_DynBlocks",
// "RasterProcessor", "ExDynamicBlocks", "RecomputeDimBlock", "RO_Ziz", "TD_Dwf7Import"; only
// those that exist are listed. "ThreadPool" gives the loads and regenerations their threads.
const OdRxStaticModuleEntry kModules[] = {
    {WinGDIModule::kModuleName, &WinGDIModule::createModule},
    {WinDirectXModule::kModuleName, &WinDirectXModule::createModule},
    {ExRasterModule::kModuleName, &ExRasterModule::createModule},
    {ModelerModule::kModuleName, &ModelerModule::createModule},
    {OdGripPointsModule::kModuleName, &OdGripPointsModule::createModule},
    {OdPlotSettingsValidatorModule::kModuleName, &OdPlotSettingsValidatorModule::createModule},
    {OdPsPlotStyleServices::kModuleName, &OdPsPlotStyleServicesImpl::createModule},
    {TD_DynBlocksModule::kModuleName, &TD_DynBlocksModule::createModule},
    {OdRasterProcessingServicesImpl::kModuleName, &OdRasterProcessingServicesImpl::createModule},
    {ExDynamicBlocksModule::kModuleName, &ExDynamicBlocksModule::createModule},
    {OdRecomputeDimBlockModule::kModuleName, &OdRecomputeDimBlockModule::createModule},
    {OdAveModuleImpl::kModuleName, &OdAveModuleImpl::createModule},
    {OdDwfImportModule::kModuleName, &TD_DWF_IMPORT::createDwf7ImportModule},
    {ExThreadPoolModule::kModuleName, &ExThreadPoolModule::createModule},
    {nullptr, nullptr},
};

} // namespace

const OdRxStaticModuleEntry* applicationModuleTable() {
  return kModules;
}

} // namespace lumdex::app
