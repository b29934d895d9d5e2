/*
 * Brings the drawing database engine up and down as one runtime module, registering its classes,
 * extensions and hooks on the way up and taking them back on the way down. oddbStartEngine starts
 * the runtime, loads the module and keeps a reference to it; oddbStopEngine gives the reference
 * back and stops the runtime. Within the module, initApp runs the rows of kStartUp from the top
 * and uninitApp runs the separate list kShutDown, so a subsystem added to one table needs its
 * entry in the other. The module pointers and the saved threads-counter hook are plain globals
 * without a lock, so starting and stopping belong on one thread.
 */
#include "database/services/OdDwgModule.h"

#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbTransactionReactor.h"
#include "database/core/dbimpl/OdDbUnitsFormatter.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryVar.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/events/OdRxEventImpl.h"
#include "database/core/host/OdCrypt.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/host/OdDbLayoutManager.h"
#include "database/core/layerfilters/OdLyLayerFilter.h"
#include "database/core/objects/OdDbCloneFilers.h"
#include "database/core/objects/OdDbDatabaseReactor.h"
#include "database/core/objects/OdDbGsStubQueries.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/scheme/OdDbDwgClassType.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbAbstractViewportDataForAbstractViewTabRec.h"
#include "database/core/symboltables/OdDbDgnLSPE.h"
#include "database/core/symboltables/OdDbSortentsTable.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/sysvars/OdSysVarInfo.h"
#include "database/core/values/OdBagFiler.h"
#include "database/core/values/OdDbColor.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/core/values/OdDbXrecordIterator.h"
#include "database/core/values/OdDwgStream.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/values/OdXDataIterator.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdDbEntityIntersectionPE.h"
#include "database/entities/base/OdDbEntityOverrules.h"
#include "database/entities/base/OdDbEntityWithGrDataPE.h"
#include "database/entities/base/OdDbEvalWatcherPE.h"
#include "database/entities/base/OdDbGripPointsPE.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/blocks/OdDbCompoundObjectId.h"
#include "database/entities/context/OdDbAnnotativePE.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/curves/OdDbCurvePE.h"
#include "database/entities/curves/OdDbHelix.h"
#include "database/entities/dimensions/OdDbBreakData.h"
#include "database/entities/dimensions/OdDbDimAssoc.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionRecomputePE.h"
#include "database/entities/dimensions/OdDbStandardArrowBlocks.h"
#include "database/entities/hatches/HatchXDataFiler.h"
#include "database/entities/hatches/OdDbMPolygon.h"
#include "database/entities/hatches/OdHatchPatternManagerImpl.h"
#include "database/entities/leaders/OdDbFcf.h"
#include "database/entities/leaders/OdDbLeader.h"
#include "database/entities/leaders/OdDbMLeader.h"
#include "database/entities/objects/OdAveModule.h"
#include "database/entities/objects/OdDbAbstractPlotDataForDbPlotSettings.h"
#include "database/entities/objects/OdDbAbstractViewportDataForDbViewport.h"
#include "database/entities/objects/OdDbGeoData.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbMaterial.h"
#include "database/entities/objects/OdDbMotionPath.h"
#include "database/entities/objects/OdDbNamedPath.h"
#include "database/entities/objects/OdDbPlotSettingsValidatorImpl.h"
#include "database/entities/objects/OdDbRasterVariables.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/entities/objects/OdDbVisualStyle.h"
#include "database/entities/objects/OdGiVisualStyleImpl.h"
#include "database/entities/planar/OdDbFilter.h"
#include "database/entities/planar/OdDbFrame.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/planar/OdDbSpatialFilter.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/raster/OdDbRasterImage.h"
#include "database/entities/raster/OdDbRasterImageDef.h"
#include "database/entities/raster/OdDbWipeoutVariables.h"
#include "database/entities/render/OdDbBackground.h"
#include "database/entities/render/OdDbCamera.h"
#include "database/entities/render/OdDbLight.h"
#include "database/entities/render/OdDbLightList.h"
#include "database/entities/render/OdDbRenderGlobal.h"
#include "database/entities/render/OdDbRenderSettings.h"
#include "database/entities/render/OdDbSun.h"
#include "database/entities/sections/OdDbSection.h"
#include "database/entities/sections/OdDbSectionManager.h"
#include "database/entities/sections/OdDbSectionSettings.h"
#include "database/entities/solids/OdDbSubDMesh.h"
#include "database/entities/solids/OdDbSurfaces.h"
#include "database/entities/solids/OdModelerGeometry.h"
#include "database/entities/tables/OdDbField.h"
#include "database/entities/tables/OdDbLinkedTableData.h"
#include "database/entities/text/OdDbArcAlignedText.h"
#include "database/entities/text/OdDbRText.h"
#include "database/entities/underlays/OdDbUnderlayDefinition.h"
#include "database/entities/underlays/OdDbUnderlayReference.h"
#include "database/services/OdDbCommandContext.h"
#include "database/services/OdDbGraph.h"
#include "database/services/OdDbIdMappingImpl.h"
#include "database/services/OdDbModuleExtensions.h"
#include "database/services/OdDbProxy.h"
#include "database/services/OdDbRootModule.h"
#include "database/services/OdDbSmallObjects.h"
#include "database/services/OdDbSummaryInfoImpl.h"
#include "database/services/OdDbSysVarCallbacks.h"
#include "database/services/hyperlinks/OdDbHyperlink.h"
#include "database/services/index/OdDbLayerIndex.h"
#include "database/services/index/OdDbSpatialIndex.h"
#include "database/services/longtrans/OdApLongTransactionManager.h"
#include "database/services/objects/OdDbBlockRepresentationData.h"
#include "database/services/objects/OdDbDatabaseCollection.h"
#include "database/services/objects/OdVLObject.h"
#include "database/services/proxy/OdDbEntityWithGrDataPEImpl.h"
#include "database/services/proxy/OdDbProxyEntityData.h"
#include "database/services/proxy/OdDwgProxyFiler.h"
#include "database/services/xref/OdDbXrefGraph.h"
#include "database/services/xref/OdDbXrefResolve.h"
#include "graphics/vectorise/OdGiModule.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/EdInputTracker.h"
#include "runtime/system/EdSelectionSet.h"
#include "runtime/system/OdRxGlobalState.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxInit.h"

#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbRegAppTableRecord.h"
#include "database/core/symboltables/OdDbUCSTableRecord.h"
#include "database/core/symboltables/OdDbVXTableRecord.h"
#include <iterator>

// oddbStartEngine loads the module under this name and passes createModule beside it as the maker
// of the object. The pointer is set from a literal at compile time, so it can be read before any
// run-time initialisation of globals has happened.
const OdChar* const OdDwgModule::kModuleName = u"DO_Vu.dll";

namespace {

// The module between the start of initApp and the end of uninitApp, and null outside that span or
// after a failed start-up. It does not own the module; the reference that keeps the engine's
// module is g_engineModule.
OdDwgModule* g_instance = nullptr;
// The module whose class map oddbDwgClassMap hands out. It is set by the constructor and cleared
// by the destructor, so it covers a longer span than g_instance: the map can be reached before
// initApp runs its first row and still after uninitApp has run its last.
OdDwgModule* g_classMapOwner = nullptr;
// The reference oddbStartEngine keeps on the module.
OdRxModule* g_engineModule = nullptr;

// One step of the start-up with the call that undoes it. The undo half is used only when initApp
// fails part of the way; a normal shut-down reads kShutDown, which has an order of its own.
// Whoever adds a row must therefore add its undo call to kShutDown too. The static_assert below
// the tables compares only their lengths, so it notices a forgotten entry but not a wrong or
// misplaced one.
struct ClassRegistration {
  // Reports failure by throwing: there is no result to test, and initApp takes a normal return to
  // mean that the step is done and has to be undone later.
  void (*registerClass)();
  // Takes no argument, like its partner, so a step that needs more than one call or a value is
  // wrapped in a small function, as setBuiltInClassTest and clearBuiltInClassTest are below.
  void (*unregisterClass)();
};

// The threads-counter hook the database module found installed (the vectorisation module's),
// which its own hook chains.
OdRxThreadsCounterHook g_savedThreadsCounterHook = nullptr;

// Has to run after odgiAcquireModule, the row before it in kStartUp; run earlier, it would save
// whatever hook stood there before the vectorisation module came up, and that module's hook would
// not be chained.
void installThreadsCounterHook() {
  // exchange puts the new hook in and returns the former one in a single step, so no hook set
  // between a separate read and write can be lost. The returned value may be null, which
  // oddbThreadsCounterChanged tests before it chains.
  g_savedThreadsCounterHook =
      odrxGetGlobalState().threadsCounterHook.exchange(&oddbThreadsCounterChanged);
}

// Undoes installThreadsCounterHook and must run once for each install: the saved hook is cleared
// here, so a second run would write null over the hook just put back.
void restoreThreadsCounterHook() {
  // The global hook is changed before the saved one is cleared. In the other order the saved value
  // would be gone before it could be put back.
  odrxGetGlobalState().threadsCounterHook = g_savedThreadsCounterHook;
  // From here oddbThreadsCounterChanged, if it is called directly, chains nothing and goes
  // straight to the modeler tools.
  g_savedThreadsCounterHook = nullptr;
}

// The classes with fixed DWG object types are the class map's entries.
bool isBuiltInClass(const OdRxClass* objectClass) {
  // The map is looked up on each call and not remembered, so classes entered in it after the test
  // was installed are seen, and no pointer into a deleted module is kept.
  OdDbDwgClassMap* classMap = oddbDwgClassMap();
  // Without a module there is no map, and the answer is false for whatever class is asked about.
  return classMap && classMap->isMember(objectClass);
}

// In kStartUp this stands after oddbRegisterCoreClasses, so the core classes are registered while
// the test is not yet installed. clearBuiltInClassTest keeps to the same rule on the way down,
// where it runs before oddbUnregisterCoreClasses.
void setBuiltInClassTest() {
  oddbSetBuiltInClassTest(&isBuiltInClass);
}

// The function pointer leads into this module's code and its class map, so it is taken out before
// the module goes. Null is the value for no test.
void clearBuiltInClassTest() {
  oddbSetBuiltInClassTest(nullptr);
}

// The fixed DWG object type of a class: its code in the class map, 498/499 for the proxies, 0
// for any other class.
OdUInt16 dwgClassTypeOf(const OdRxClass* objectClass) {
  // Asked anew on each call, as in isBuiltInClass, so that the answer follows the map's present
  // contents.
  OdDbDwgClassMap* classMap = oddbDwgClassMap();
  // A missing map gives 0, the same answer as a class without a fixed type, so a caller cannot
  // tell the two apart and has no extra case to handle.
  return classMap ? classMap->typeNumberOf(objectClass) : 0;
}

// Installed directly after the built-in class test and removed directly before it. Both answer
// from the same class map: one says whether a class is in it, the other which number it has there.
void setDwgClassTypeLookup() {
  oddbSetDwgClassTypeLookup(&dwgClassTypeOf);
}

// Runs before clearBuiltInClassTest in kShutDown, and in the undo of a failed start-up as well,
// since both follow the reverse order here.
void clearDwgClassTypeLookup() {
  oddbSetDwgClassTypeLookup(nullptr);
}

// The input trackers and the selection interfaces, which the database module registers, and
// unregisters in an order of its own.
void registerTrackerClasses() {
  // OdEdInputTracker goes first, the other trackers follow, and the two selection interfaces come
  // last. The nine calls count as one row of kStartUp, so initApp undoes them together through
  // unregisterTrackerClasses.
  OdEdInputTracker::rxInit();
  OdEdPointTracker::rxInit();
  OdEdPointDefTracker::rxInit();
  OdEdColorTracker::rxInit();
  OdEdIntegerTracker::rxInit();
  OdEdRealTracker::rxInit();
  OdEdStringTracker::rxInit();
  OdDbSelectionMethod::rxInit();
  OdDbVisualSelection::rxInit();
}

// Covers the same nine classes as registerTrackerClasses, and a class added there needs its line
// here. Only the first two calls are the reverse of the registration; after them the integer, real
// and string trackers go in the order they came, and OdEdInputTracker, registered first, goes
// before OdEdPointTracker. kStartUp and kShutDown both use this function, so the order is the same
// for a failed start-up and a normal shut-down.
void unregisterTrackerClasses() {
  OdDbVisualSelection::rxUninit();
  OdDbSelectionMethod::rxUninit();
  OdEdIntegerTracker::rxUninit();
  OdEdRealTracker::rxUninit();
  OdEdStringTracker::rxUninit();
  OdEdPointDefTracker::rxUninit();
  OdEdColorTracker::rxUninit();
  OdEdInputTracker::rxUninit();
  OdEdPointTracker::rxUninit();
}

// The view extensions of records and viewports, in the order of their classes; the records' are
// attached last.
void registerViewExtensions() {
  // The rows of OdAbstractViewPE and OdDbAbstractViewportData stand just ahead of this one in
  // kStartUp, so both interfaces are registered before the classes that build on them here.
  OdDbAbstractViewportDataForAbstractViewTabRec::rxInit();
  OdDbAbstractViewportDataForDbViewTabRec::rxInit();
  oddbRegisterViewportViewExtension();
  OdDbAbstractViewportDataForDbVpTabRec::rxInit();
  // Attaching comes after the four registrations above, because an extension object can be hung on
  // a record class only once the extension's own class is known to the runtime.
  oddbAttachViewRecordExtensions();
  // The measurer is the last piece to go in, so a caller that reaches oddbMeasureViewExtents
  // through it finds the view extensions already in place.
  oddbSetViewExtentsMeasurer(&oddbMeasureViewExtents);
}

// The exact mirror of registerViewExtensions, six calls against six. A line added to one belongs
// at the mirrored place in the other.
void unregisterViewExtensions() {
  // The measurer is taken out first, so no call can come through it while the extensions below are
  // being detached and their classes unregistered.
  oddbSetViewExtentsMeasurer(nullptr);
  // The extensions leave the record classes before their own classes are unregistered; otherwise a
  // record class would still carry an extension whose class is gone.
  oddbDetachViewRecordExtensions();
  OdDbAbstractViewportDataForDbVpTabRec::rxUninit();
  oddbUnregisterViewportViewExtension();
  OdDbAbstractViewportDataForDbViewTabRec::rxUninit();
  OdDbAbstractViewportDataForAbstractViewTabRec::rxUninit();
}

// The variables by name, the registered callbacks last.
void initSysVars() {
  // The dictionaries have to exist before callbacks are registered for the variables in them. The
  // row in kStartUp pairs this function with oddbUninitSysVarDictionaries, so a single call stands
  // against both steps on the way down.
  oddbInitSysVarDictionaries();
  oddbRegisterSysVarCallbacks();
}

// Module start-up, in the order of its steps: the root and vectorisation modules, the event
// classes and object, the database classes, the protocol extensions and the services. Each later
// subsystem adds its rows at the place of its classes.
// clang-format off
constexpr ClassRegistration kStartUp[] = {
    // The root module and the vectorisation module.
    {&oddbInitRootModule, &oddbUninitRootModule},
    {&odgiAcquireModule, &odgiReleaseModule},
    // The threads-counter hook that chains the vectorisation module's.
    {&installThreadsCounterHook, &restoreThreadsCounterHook},
    // The event classes and the one event object under "OdEditor" and "OdRxEvent".
    {&odrxRegisterEventClasses, &odrxUnregisterEventClasses},
    {&odrxCreateEventObject, &odrxRemoveEventObject},
    // The database classes.
    {&OdDbObject::registerClass, &OdDbObject::unregisterClass},
    {&OdDbEntity::registerClass, &OdDbEntity::unregisterClass},
    {&OdDbCurve::registerClass, &OdDbCurve::unregisterClass},
    {&OdDbSymbolTable::registerClass, &OdDbSymbolTable::unregisterClass},
    {&OdDbSymbolTableRecord::registerClass, &OdDbSymbolTableRecord::unregisterClass},
    {&OdDbPlotSettings::registerClass, &OdDbPlotSettings::unregisterClass},
    {&OdDbPlotSettingsValidatorImpl::registerClasses,
     &OdDbPlotSettingsValidatorImpl::unregisterClasses},
    {&OdDbAbstractViewTable::registerClass, &OdDbAbstractViewTable::unregisterClass},
    {&OdDbAbstractViewTableRecord::registerClass, &OdDbAbstractViewTableRecord::unregisterClass},
    {&OdDbVertex::registerClass, &OdDbVertex::unregisterClass},
    {&OdDbDimension::registerClass, &OdDbDimension::unregisterClass},
    {&OdDbDimensionRecomputePE::rxInit, &OdDbDimensionRecomputePE::rxUninit},
    {&OdDbFrame::registerClass, &OdDbFrame::unregisterClass},
    {&OdDbIdBuffer::registerClass, &OdDbIdBuffer::unregisterClass},
    {&oddbRegisterCoreClasses, &oddbUnregisterCoreClasses},
    {&OdDbArcDimension::registerClass, &OdDbArcDimension::unregisterClass},
    {&OdDbRadialDimensionLarge::registerClass, &OdDbRadialDimensionLarge::unregisterClass},
    {&OdDbDimAssoc::registerClass, &OdDbDimAssoc::unregisterClass},
    {&OdDbBreakData::registerClass, &OdDbBreakData::unregisterClass},
    {&OdDbBreakPointRef::registerClass, &OdDbBreakPointRef::unregisterClass},
    {&OdDbPointRef::registerClass, &OdDbPointRef::unregisterClass},
    {&OdDbOsnapPointRef::registerClass, &OdDbOsnapPointRef::unregisterClass},
    {&setBuiltInClassTest, &clearBuiltInClassTest},
    {&setDwgClassTypeLookup, &clearDwgClassTypeLookup},
    // The graphics cache's queries of id stubs.
    {&oddbInstallGsStubQueries, &oddbRemoveGsStubQueries},
    {&OdDbFiler::rxInit, &OdDbFiler::rxUninit},
    {&HatchXDataFiler::rxInit, &HatchXDataFiler::rxUninit},
    {&OdDbDxfFiler::rxInit, &OdDbDxfFiler::rxUninit},
    {&OdDbSymbolTableIterator::rxInit, &OdDbSymbolTableIterator::rxUninit},
    {&OdDbBlockTableIterator::rxInit, &OdDbBlockTableIterator::rxUninit},
    {&OdDbLinetypeTableIterator::rxInit, &OdDbLinetypeTableIterator::rxUninit},
    {&OdDbDictionaryIterator::registerClass, &OdDbDictionaryIterator::unregisterClass},
    {&OdDbDictionaryWithDefault::registerClass, &OdDbDictionaryWithDefault::unregisterClass},
    {&OdDbRasterVariables::registerClass, &OdDbRasterVariables::unregisterClass},
    // Raster images, their definitions and reactors, wipeouts and their variables.
    {&OdDbImage::registerClass, &OdDbImage::unregisterClass},
    {&OdDbRasterImage::registerClass, &OdDbRasterImage::unregisterClass},
    {&OdDbRasterImageDef::registerClass, &OdDbRasterImageDef::unregisterClass},
    {&OdDbRasterImageDefReactor::registerClass, &OdDbRasterImageDefReactor::unregisterClass},
    {&OdDbRasterImageDefTransReactor::registerClass,
     &OdDbRasterImageDefTransReactor::unregisterClass},
    {&OdDbWipeout::registerClass, &OdDbWipeout::unregisterClass},
    {&OdDbWipeoutVariables::registerClass, &OdDbWipeoutVariables::unregisterClass},
    // Underlay definitions, the interfaces of the underlay modules, and underlay references.
    {&OdDbUnderlayDefinition::registerClass, &OdDbUnderlayDefinition::unregisterClass},
    {&OdDbDwfDefinition::registerClass, &OdDbDwfDefinition::unregisterClass},
    {&OdDbDgnDefinition::registerClass, &OdDbDgnDefinition::unregisterClass},
    {&OdDbPdfDefinition::registerClass, &OdDbPdfDefinition::unregisterClass},
    {&OdDbUnderlayItem::registerClass, &OdDbUnderlayItem::unregisterClass},
    {&OdDbDgnUnderlayItem::registerClass, &OdDbDgnUnderlayItem::unregisterClass},
    {&OdDbUnderlayFile::registerClass, &OdDbUnderlayFile::unregisterClass},
    {&OdDbUnderlayHostPE::registerClass, &OdDbUnderlayHostPE::unregisterClass},
    {&OdDbUnderlayReference::registerClass, &OdDbUnderlayReference::unregisterClass},
    {&OdDbDwfReference::registerClass, &OdDbDwfReference::unregisterClass},
    {&OdDbDgnReference::registerClass, &OdDbDgnReference::unregisterClass},
    {&OdDbPdfReference::registerClass, &OdDbPdfReference::unregisterClass},
    {&OdDbMPolygon::registerClass, &OdDbMPolygon::unregisterClass},
    {&OdDbXrecordIterator::rxInit, &OdDbXrecordIterator::rxUninit},
    {&OdDwgStream::rxInit, &OdDwgStream::rxUninit},
    {&OdDbDatabase::rxInit, &OdDbDatabase::rxUninit},
    {&OdDbDatabaseReactor::rxInit, &OdDbDatabaseReactor::rxUninit},
    {&OdDbIdMappingImpl::registerClass, &OdDbIdMappingImpl::unregisterClass},
    {&oddbRegisterCloneFilerClasses, &oddbUnregisterCloneFilerClasses},
    {&OdDbSortentsTable::registerClass, &OdDbSortentsTable::unregisterClass},
    {&OdDbSummaryInfoImpl::registerClasses, &OdDbSummaryInfoImpl::unregisterClasses},
    {&OdDbCommandContext::rxInit, &OdDbCommandContext::rxUninit},
    {&oddbInstallXrefDrawingLoader, &oddbRemoveXrefDrawingLoader},
    {&oddbStartLongTransactionManager, &oddbStopLongTransactionManager},
    {&OdDbObjectIterator::rxInit, &OdDbObjectIterator::rxUninit},
    {&OdDbTransactionReactor::rxInit, &OdDbTransactionReactor::rxUninit},
    {&oddbRegisterLayerFilterClasses, &oddbUnregisterLayerFilterClasses},
    {&OdXDataIterator::rxInit, &OdXDataIterator::rxUninit},
    {&odrxRegisterEventReactorClasses, &odrxUnregisterEventReactorClasses},
    {&OdDbHostAppServices::rxInit, &OdDbHostAppServices::rxUninit},
    {&OdResBuf::rxInit, &OdResBuf::rxUninit},
    {&OdCrypt::registerClass, &OdCrypt::unregisterClass},
    {&registerTrackerClasses, &unregisterTrackerClasses},
    {&oddbRegisterUserIOClasses, &oddbUnregisterUserIOClasses},
    {&OdDbDictionaryVar::registerClass, &OdDbDictionaryVar::unregisterClass},
    // Index and filter bases.
    {&OdDbIndex::registerClass, &OdDbIndex::unregisterClass},
    {&OdDbFilter::registerClass, &OdDbFilter::unregisterClass},
    {&OdDbSpatialFilter::registerClass, &OdDbSpatialFilter::unregisterClass},
    {&OdDbLayerFilter::registerClass, &OdDbLayerFilter::unregisterClass},
    {&OdDbLayerIndex::registerClass, &OdDbLayerIndex::unregisterClass},
    {&OdDbSpatialIndex::registerClass, &OdDbSpatialIndex::unregisterClass},
    {&OdDbColor::registerClass, &OdDbColor::unregisterClass},
    {&OdDbTableStyle::registerClass, &OdDbTableStyle::unregisterClass},
    {&OdDbMLeaderStyle::registerClass, &OdDbMLeaderStyle::unregisterClass},
    {&OdDbField::registerClass, &OdDbField::unregisterClass},
    {&oddbRegisterTableDataClasses, &oddbUnregisterTableDataClasses},
    {&OdDbMaterial::registerClass, &OdDbMaterial::unregisterClass},
    {&oddbRegisterVisualStyleDataClasses, &oddbUnregisterVisualStyleDataClasses},
    {&OdDbVisualStyle::registerClass, &OdDbVisualStyle::unregisterClass},
    {&OdDbRenderSettings::registerClass, &OdDbRenderSettings::unregisterClass},
    {&OdDbMentalRayRenderSettings::registerClass, &OdDbMentalRayRenderSettings::unregisterClass},
    {&OdDbRenderEnvironment::registerClass, &OdDbRenderEnvironment::unregisterClass},
    {&OdDbRenderGlobal::registerClass, &OdDbRenderGlobal::unregisterClass},
    {&OdDbRenderEntry::registerClass, &OdDbRenderEntry::unregisterClass},
    {&OdDbSun::registerClass, &OdDbSun::unregisterClass},
    {&OdDbLight::registerClass, &OdDbLight::unregisterClass},
    {&OdDbLightList::registerClass, &OdDbLightList::unregisterClass},
    {&OdDbCamera::registerClass, &OdDbCamera::unregisterClass},
    {&oddbRegisterBackgroundClasses, &oddbUnregisterBackgroundClasses},
    {&OdAveModule::rxInit, &OdAveModule::rxUninit},
    {&OdDbLayoutPaperPE::rxInit, &OdDbLayoutPaperPE::rxUninit},
    {&OdAbstractViewPE::rxInit, &OdAbstractViewPE::rxUninit},
    {&OdDbAbstractViewportData::rxInit, &OdDbAbstractViewportData::rxUninit},
    // The view protocol extensions.
    {&registerViewExtensions, &unregisterViewExtensions},
    // The plot-data protocol extensions.
    {&oddbRegisterPlotDataExtensions, &oddbUnregisterPlotDataExtensions},
    // The proxy extension and the graphics-data extension.
    {&OdDbProxyExt::rxInit, &OdDbProxyExt::rxUninit},
    {&OdDbEntityWithGrDataPE::rxInit, &OdDbEntityWithGrDataPE::rxUninit},
    // The overrules and the grip points extension.
    {&OdDbGripOverrule::rxInit, &OdDbGripOverrule::rxUninit},
    {&OdDbOsnapOverrule::rxInit, &OdDbOsnapOverrule::rxUninit},
    {&OdDbTransformOverrule::rxInit, &OdDbTransformOverrule::rxUninit},
    {&OdDbSubentityOverrule::rxInit, &OdDbSubentityOverrule::rxUninit},
    {&OdDbHighlightOverrule::rxInit, &OdDbHighlightOverrule::rxUninit},
    {&OdDbVisibilityOverrule::rxInit, &OdDbVisibilityOverrule::rxUninit},
    {&OdDbGeometryOverrule::rxInit, &OdDbGeometryOverrule::rxUninit},
    {&OdDbGripPointsPE::rxInit, &OdDbGripPointsPE::rxUninit},
    {&OdDbEvalWatcherPE::registerClass, &OdDbEvalWatcherPE::unregisterClass},
    {&oddbAttachDimensionWatcher, &oddbDetachDimensionWatcher},
    {&oddbAttachDimStyleConversion, &oddbDetachDimStyleConversion},
    {&oddbAttachFcfWatcher, &oddbDetachFcfWatcher},
    {&oddbAttachLeaderWatcher, &oddbDetachLeaderWatcher},
    // The entity extensions.
    {&OdDbCurvePE::rxInit, &OdDbCurvePE::rxUninit},
    {&OdDbDgnLSPE::rxInit, &OdDbDgnLSPE::rxUninit},
    {&OdDbEntityIntersectionPE::rxInit, &OdDbEntityIntersectionPE::rxUninit},
    // The layout manager, the variable dictionaries, scales and object contexts.
    {&OdDbLayoutManager::registerClass, &OdDbLayoutManager::unregisterClass},
    {&initSysVars, &oddbUninitSysVarDictionaries},
    {&OdDbDatabase::registerPartClasses, &OdDbDatabase::unregisterPartClasses},
    {&OdDbScale::registerClass, &OdDbScale::unregisterClass},
    {&oddbRegisterContextDataClasses, &oddbUnregisterContextDataClasses},
    {&OdDbMLeader::registerClass, &OdDbMLeader::unregisterClass},
    // Arc-aligned and reactive text.
    {&OdDbArcAlignedText::registerClass, &OdDbArcAlignedText::unregisterClass},
    {&RText::registerClass, &RText::unregisterClass},
    // The object-context interface with its default; the annotative extension with its
    // implementations attached to the annotative classes, before the object-context extensions.
    {&oddbRegisterObjectContextInterface, &oddbUnregisterObjectContextInterface},
    {&OdDbAnnotativeObjectPE::rxInit, &OdDbAnnotativeObjectPE::rxUninit},
    {&oddbAttachAnnotativeObjectPE, &oddbDetachAnnotativeObjectPE},
    {&oddbRegisterObjectContextExtensions, &oddbUnregisterObjectContextExtensions},
    // The database's own base extension.
    {&oddbAttachDatabasePE, &oddbDetachDatabasePE},
    // The drawing context of a database with its raster image loader.
    {&oddbRegisterDbGiContextClasses, &oddbUnregisterDbGiContextClasses},
    // The match-properties protocol, the spline extension and the bag filer.
    {&OdDbMatchProperties::rxInit, &OdDbMatchProperties::rxUninit},
    {&OdDbSplinePE::rxInit, &OdDbSplinePE::rxUninit},
    {&OdBagFiler::rxInit, &OdBagFiler::rxUninit},
    // The class names of the group iterator and the hatch extension, and the pattern manager.
    {&oddbRegisterGroupIteratorClass, &oddbUnregisterGroupIteratorClass},
    {&oddbRegisterHatchPEClass, &oddbUnregisterHatchPEClass},
    {&OdHatchPatternManagerImpl::registerClass, &OdHatchPatternManagerImpl::unregisterClass},
    // The switch of the VX table to the active viewport.
    {&oddbInstallVXViewportSwitch, &oddbRemoveVXViewportSwitch},
    {&oddbInstallViewportFrozenLayerTest, &oddbRemoveViewportFrozenLayerTest},
    {&oddbInstallViewportSunStep, &oddbRemoveViewportSunStep},
    {&oddbInstallViewCameraStep, &oddbRemoveViewCameraStep},
    // The builder of the standard arrowhead blocks.
    {&oddbInstallStandardArrowBlockBuilder, &oddbRemoveStandardArrowBlockBuilder},
    // File reading: the controller base of the loaders and writers, and the proxies that stand
    // for objects of classes the engine lacks.
    {&OdDbFilerController::rxInit, &OdDbFilerController::rxUninit},
    {&OdProxyClass::registerClass, &OdProxyClass::unregisterClass},
    {&OdDbProxyObject::registerClass, &OdDbProxyObject::unregisterClass},
    {&OdDbProxyEntity::registerClass, &OdDbProxyEntity::unregisterClass},
    // The proxy extension's two implementations.
    {&oddbAttachProxyExtensions, &oddbDetachProxyExtensions},
    {&oddbRegisterProxyWrapperClasses, &oddbUnregisterProxyWrapperClasses},
    {&OdDbProxyEntityData::registerClass, &OdDbProxyEntityData::unregisterClass},
    // Subdivision meshes; the graphics their file recorded draw one that cannot draw itself.
    {&OdDbSubDMesh::registerClass, &OdDbSubDMesh::unregisterClass},
    // Sections, their display settings and the drawing's section manager.
    {&OdDbSection::registerClass, &OdDbSection::unregisterClass},
    {&OdDbSectionSettings::registerClass, &OdDbSectionSettings::unregisterClass},
    {&OdDbSectionManager::registerClass, &OdDbSectionManager::unregisterClass},
    {&OdDbHelix::registerClass, &OdDbHelix::unregisterClass},
    // Surfaces: the base, then the NURB, procedural and plane kinds.
    {&OdDbSurface::registerClass, &OdDbSurface::unregisterClass},
    {&OdDbNurbSurface::registerClass, &OdDbNurbSurface::unregisterClass},
    {&OdDbLoftedSurface::registerClass, &OdDbLoftedSurface::unregisterClass},
    {&OdDbExtrudedSurface::registerClass, &OdDbExtrudedSurface::unregisterClass},
    {&OdDbRevolvedSurface::registerClass, &OdDbRevolvedSurface::unregisterClass},
    {&OdDbPlaneSurface::registerClass, &OdDbPlaneSurface::unregisterClass},
    {&OdDbSweptSurface::registerClass, &OdDbSweptSurface::unregisterClass},
    // The drawing's place on the earth, and paths of scene animation.
    {&OdDbGeoData::registerClass, &OdDbGeoData::unregisterClass},
    {&OdDbNamedPath::registerClass, &OdDbNamedPath::unregisterClass},
    {&OdDbCurvePath::registerClass, &OdDbCurvePath::unregisterClass},
    {&OdDbPointPath::registerClass, &OdDbPointPath::unregisterClass},
    {&OdDbMotionPath::registerClass, &OdDbMotionPath::unregisterClass},
    // The modeler-geometry interfaces and the raw-data keepers of solid-model data.
    {&oddbRegisterModelerGeometryClasses, &oddbUnregisterModelerGeometryClasses},
    {&oddbAttachProxyGraphicsPlayer, &oddbDetachProxyGraphicsPlayer},
    {&oddbInstallProxyDataMaker, &oddbRemoveProxyDataMaker},
    // The graph nodes of the block-reference check of the audit and of the xref graph.
    {&OdDbGraphNode::rxInit, &OdDbGraphNode::rxUninit},
    {&OdDbXrefGraphNode::rxInit, &OdDbXrefGraphNode::rxUninit},
    // Compound object ids.
    {&OdDbCompoundObjectId::registerClass, &OdDbCompoundObjectId::unregisterClass},
    {&OdDbCompoundObjectIdImpl::registerClass, &OdDbCompoundObjectIdImpl::unregisterClass},
    {&OdDbImpBlockRefPathObjectId::registerClass, &OdDbImpBlockRefPathObjectId::unregisterClass},
    // Hyperlinks of entities, fields and block records.
    {&oddbRegisterHyperlinkClasses, &oddbUnregisterHyperlinkClasses},
    // The list of live databases.
    {&oddbStartDatabaseCollection, &oddbStopDatabaseCollection},
    // Carriers of foreign data.
    {&OdVLObject::registerClass, &OdVLObject::unregisterClass},
    {&CAseDLPNTableRecord::registerClass, &CAseDLPNTableRecord::unregisterClass},
    // The bookkeeping objects of dynamic blocks.
    {&OdDbBlockRepresentationData::registerClass, &OdDbBlockRepresentationData::unregisterClass},
    {&OdDbDynamicBlockPurgePreventer::registerClass,
     &OdDbDynamicBlockPurgePreventer::unregisterClass},
};
// clang-format on

// Module shut-down: the reverse of the start-up, except that the threads-counter hook is put back
// first, the entity base goes before the curve base and the vertex base before the dimension
// base.
// clang-format off
constexpr void (*kShutDown[])() = {
    &restoreThreadsCounterHook,
    &OdDbDynamicBlockPurgePreventer::unregisterClass,
    &OdDbBlockRepresentationData::unregisterClass,
    &CAseDLPNTableRecord::unregisterClass,
    &OdVLObject::unregisterClass,
    &oddbStopDatabaseCollection,
    &oddbUnregisterHyperlinkClasses,
    &OdDbImpBlockRefPathObjectId::unregisterClass,
    &OdDbCompoundObjectIdImpl::unregisterClass,
    &OdDbCompoundObjectId::unregisterClass,
    &OdDbXrefGraphNode::rxUninit,
    &OdDbGraphNode::rxUninit,
    // File reading and proxies.
    &oddbRemoveProxyDataMaker,
    &oddbDetachProxyGraphicsPlayer,
    &oddbUnregisterModelerGeometryClasses,
    &OdDbSweptSurface::unregisterClass,
    &OdDbPlaneSurface::unregisterClass,
    &OdDbRevolvedSurface::unregisterClass,
    &OdDbExtrudedSurface::unregisterClass,
    &OdDbLoftedSurface::unregisterClass,
    &OdDbNurbSurface::unregisterClass,
    &OdDbSurface::unregisterClass,
    &OdDbMotionPath::unregisterClass,
    &OdDbPointPath::unregisterClass,
    &OdDbCurvePath::unregisterClass,
    &OdDbNamedPath::unregisterClass,
    &OdDbGeoData::unregisterClass,
    &OdDbHelix::unregisterClass,
    &OdDbSectionManager::unregisterClass,
    &OdDbSectionSettings::unregisterClass,
    &OdDbSection::unregisterClass,
    &OdDbSubDMesh::unregisterClass,
    &OdDbProxyEntityData::unregisterClass,
    &oddbUnregisterProxyWrapperClasses,
    &oddbDetachProxyExtensions,
    &OdDbProxyEntity::unregisterClass,
    &OdDbProxyObject::unregisterClass,
    &OdProxyClass::unregisterClass,
    &OdDbFilerController::rxUninit,
    &oddbRemoveStandardArrowBlockBuilder,
    &oddbRemoveViewCameraStep,
    &oddbRemoveViewportSunStep,
    &oddbRemoveViewportFrozenLayerTest,
    &oddbRemoveVXViewportSwitch,
    &OdHatchPatternManagerImpl::unregisterClass,
    &oddbUnregisterHatchPEClass,
    &oddbUnregisterGroupIteratorClass,
    &OdBagFiler::rxUninit,
    &OdDbSplinePE::rxUninit,
    &OdDbMatchProperties::rxUninit,
    &oddbUnregisterDbGiContextClasses,
    &oddbDetachDatabasePE,
    &oddbUnregisterObjectContextExtensions,
    &oddbDetachAnnotativeObjectPE,
    &OdDbAnnotativeObjectPE::rxUninit,
    &oddbUnregisterObjectContextInterface,
    &RText::unregisterClass,
    &OdDbArcAlignedText::unregisterClass,
    &OdDbMLeader::unregisterClass,
    &oddbUnregisterContextDataClasses,
    &OdDbScale::unregisterClass,
    &OdDbDatabase::unregisterPartClasses,
    &oddbUninitSysVarDictionaries,
    &OdDbLayoutManager::unregisterClass,
    &OdDbEntityIntersectionPE::rxUninit,
    &OdDbDgnLSPE::rxUninit,
    &OdDbCurvePE::rxUninit,
    &oddbDetachLeaderWatcher,
    &oddbDetachFcfWatcher,
    &oddbDetachDimStyleConversion,
    &oddbDetachDimensionWatcher,
    &OdDbEvalWatcherPE::unregisterClass,
    &OdDbGripPointsPE::rxUninit,
    &OdDbGeometryOverrule::rxUninit,
    &OdDbVisibilityOverrule::rxUninit,
    &OdDbHighlightOverrule::rxUninit,
    &OdDbSubentityOverrule::rxUninit,
    &OdDbTransformOverrule::rxUninit,
    &OdDbOsnapOverrule::rxUninit,
    &OdDbGripOverrule::rxUninit,
    &OdDbEntityWithGrDataPE::rxUninit,
    &OdDbProxyExt::rxUninit,
    &oddbUnregisterPlotDataExtensions,
    &unregisterViewExtensions,
    &OdDbAbstractViewportData::rxUninit,
    &OdAbstractViewPE::rxUninit,
    &OdDbLayoutPaperPE::rxUninit,
    &OdAveModule::rxUninit,
    &oddbUnregisterBackgroundClasses,
    &OdDbCamera::unregisterClass,
    &OdDbLightList::unregisterClass,
    &OdDbLight::unregisterClass,
    &OdDbSun::unregisterClass,
    &OdDbRenderEntry::unregisterClass,
    &OdDbRenderGlobal::unregisterClass,
    &OdDbRenderEnvironment::unregisterClass,
    &OdDbMentalRayRenderSettings::unregisterClass,
    &OdDbRenderSettings::unregisterClass,
    &OdDbVisualStyle::unregisterClass,
    &oddbUnregisterVisualStyleDataClasses,
    &OdDbMaterial::unregisterClass,
    &oddbUnregisterTableDataClasses,
    &OdDbField::unregisterClass,
    &OdDbMLeaderStyle::unregisterClass,
    &OdDbTableStyle::unregisterClass,
    &OdDbColor::unregisterClass,
    &OdDbSpatialIndex::unregisterClass,
    &OdDbLayerIndex::unregisterClass,
    &OdDbLayerFilter::unregisterClass,
    &OdDbSpatialFilter::unregisterClass,
    &OdDbFilter::unregisterClass,
    &OdDbIndex::unregisterClass,
    &OdDbDictionaryVar::unregisterClass,
    &oddbUnregisterUserIOClasses,
    &unregisterTrackerClasses,
    &OdCrypt::unregisterClass,
    &OdResBuf::rxUninit,
    &OdDbHostAppServices::rxUninit,
    &odrxUnregisterEventReactorClasses,
    &OdXDataIterator::rxUninit,
    &oddbUnregisterLayerFilterClasses,
    &OdDbTransactionReactor::rxUninit,
    &OdDbObjectIterator::rxUninit,
    &oddbStopLongTransactionManager,
    &oddbRemoveXrefDrawingLoader,
    &OdDbCommandContext::rxUninit,
    &OdDbSummaryInfoImpl::unregisterClasses,
    &OdDbSortentsTable::unregisterClass,
    &oddbUnregisterCloneFilerClasses,
    &OdDbIdMappingImpl::unregisterClass,
    &OdDbDatabaseReactor::rxUninit,
    &OdDbDatabase::rxUninit,
    &OdDwgStream::rxUninit,
    &OdDbXrecordIterator::rxUninit,
    &OdDbMPolygon::unregisterClass,
    &OdDbPdfReference::unregisterClass,
    &OdDbDgnReference::unregisterClass,
    &OdDbDwfReference::unregisterClass,
    &OdDbUnderlayReference::unregisterClass,
    &OdDbUnderlayHostPE::unregisterClass,
    &OdDbUnderlayFile::unregisterClass,
    &OdDbDgnUnderlayItem::unregisterClass,
    &OdDbUnderlayItem::unregisterClass,
    &OdDbPdfDefinition::unregisterClass,
    &OdDbDgnDefinition::unregisterClass,
    &OdDbDwfDefinition::unregisterClass,
    &OdDbUnderlayDefinition::unregisterClass,
    &OdDbWipeoutVariables::unregisterClass,
    &OdDbWipeout::unregisterClass,
    &OdDbRasterImageDefTransReactor::unregisterClass,
    &OdDbRasterImageDefReactor::unregisterClass,
    &OdDbRasterImageDef::unregisterClass,
    &OdDbRasterImage::unregisterClass,
    &OdDbImage::unregisterClass,
    &OdDbRasterVariables::unregisterClass,
    &OdDbDictionaryWithDefault::unregisterClass,
    &OdDbDictionaryIterator::unregisterClass,
    &OdDbLinetypeTableIterator::rxUninit,
    &OdDbBlockTableIterator::rxUninit,
    &OdDbSymbolTableIterator::rxUninit,
    &OdDbDxfFiler::rxUninit,
    &HatchXDataFiler::rxUninit,
    &OdDbFiler::rxUninit,
    &oddbRemoveGsStubQueries,
    &clearDwgClassTypeLookup,
    &clearBuiltInClassTest,
    &OdDbOsnapPointRef::unregisterClass,
    &OdDbPointRef::unregisterClass,
    &OdDbBreakPointRef::unregisterClass,
    &OdDbBreakData::unregisterClass,
    &OdDbDimAssoc::unregisterClass,
    &OdDbRadialDimensionLarge::unregisterClass,
    &OdDbArcDimension::unregisterClass,
    &oddbUnregisterCoreClasses,
    &OdDbIdBuffer::unregisterClass,
    &OdDbFrame::unregisterClass,
    &OdDbVertex::unregisterClass,
    &OdDbDimensionRecomputePE::rxUninit,
    &OdDbDimension::unregisterClass,
    &OdDbAbstractViewTableRecord::unregisterClass,
    &OdDbAbstractViewTable::unregisterClass,
    &OdDbPlotSettingsValidatorImpl::unregisterClasses,
    &OdDbPlotSettings::unregisterClass,
    &OdDbSymbolTableRecord::unregisterClass,
    &OdDbSymbolTable::unregisterClass,
    &OdDbEntity::unregisterClass,
    &OdDbCurve::unregisterClass,
    &OdDbObject::unregisterClass,
    &odrxRemoveEventObject,
    &odrxUnregisterEventClasses,
    &odgiReleaseModule,
    &oddbUninitRootModule,
};
// clang-format on

static_assert(std::size(kStartUp) == std::size(kShutDown), "every registration is undone");

} // namespace

// The class map becomes reachable as soon as the object exists, ahead of initApp, so the
// registration steps can already use oddbDwgClassMap. With two modules alive the one constructed
// last provides the map.
OdDwgModule::OdDwgModule() {
  g_classMapOwner = this;
}

OdDwgModule::~OdDwgModule() {
  // Clears the pointer only if it still means this object. If module A is made and then module B,
  // B is the owner; deleting A leaves B's map in use, while deleting B leaves no map at all, as
  // the pointer does not go back to A.
  if (g_classMapOwner == this)
    g_classMapOwner = nullptr;
}

// Null before initApp and after uninitApp, so callers have to test the result unless they run
// inside the module's lifetime. The steps of kStartUp and kShutDown may use it, because the
// pointer is set before the first step and cleared after the last.
OdDwgModule* OdDwgModule::instance() {
  return g_instance;
}

// Has the form odrxLoadStaticModule expects of a maker, which is how oddbStartEngine passes it.
// OdRxStaticModule supplies the object that wraps this module type; the name is handed through
// unchanged.
OdRxModule* OdDwgModule::createModule(const OdString& moduleName) {
  return OdRxStaticModule<OdDwgModule>::createModule(moduleName);
}

// Answers a pointer into the module object itself, so it is good only while that module lives and
// is better asked for again than stored. Null means that no module exists, which the two lookups
// above turn into false and 0.
OdDbDwgClassMap* oddbDwgClassMap() {
  return g_classMapOwner ? &g_classMapOwner->classMap() : nullptr;
}

// Runs the rows of kStartUp from the top and either completes them all or leaves none of the
// completed ones standing. The order of the rows matters, since later steps rely on classes and
// hooks that earlier ones set up.
void OdDwgModule::initApp() {
  // Set before the first row, so that a registration step may already call instance(). The failure
  // path below has to take it back for the same reason.
  g_instance = this;
  // The number of rows completed, and at the same time the index of the row being run. It is
  // declared outside the try block because the handler needs its value.
  std::size_t done = 0;
  try {
    // The count goes up only after a row has returned, so a row that throws is not counted and its
    // own undo call is not made. If the fifth row, odrxCreateEventObject, throws, done is 4, and
    // the handler undoes rows 3, 2, 1 and 0: the event classes, the threads-counter hook, the
    // vectorisation module and the root module.
    for (; done < std::size(kStartUp); ++done)
      kStartUp[done].registerClass();
  } catch (...) {
    // A failed start-up undoes what it did: the module is deleted, and no class may stay
    // registered with a descriptor inside it.
    while (done > 0) {
      // The handler sits inside the loop, so an OdError from one undo call costs only that call
      // and the rows below it are still undone.
      try {
        // The count is lowered before the call is made. Were it lowered afterwards, an undo call
        // that throws would be tried again without end. This path follows the strict reverse of
        // kStartUp and not the order of kShutDown, which is written for a complete start-up.
        kStartUp[--done].unregisterClass();
      } catch (const OdError&) {
        // Keep undoing the rest.
      }
    }
    // instance() must not answer a module whose classes have been taken back.
    g_instance = nullptr;
    // Passes on the exception that stopped the start-up. An OdError swallowed in the loop does not
    // replace it, because its handler has already ended by this point.
    throw;
  }
}

// Expects a completed initApp: every entry of kShutDown is called, with no record of what was
// really registered. A start-up that failed has already undone its rows and must not be followed
// by this.
void OdDwgModule::uninitApp() {
  // Unlike the undo loop in initApp this one has no handler, so each entry has to return normally
  // for the following ones to run. The hook is put back by the first entry, which keeps later
  // changes of the thread count away from the modeler tools while the classes go.
  for (void (*unregisterClass)() : kShutDown)
    unregisterClass();
  // Cleared last, so that the unregistration steps can still reach the module through instance().
  // The class map stays available beyond this, until the destructor.
  g_instance = nullptr;
}

// The hook that installThreadsCounterHook puts into the global state. It passes the same three
// arguments on to the hook it replaced and then tells the modeler tools, so both learn of the same
// threads.
void oddbThreadsCounterChanged(bool increase, OdUInt32 count, const OdUInt32* threadIds) {
  // The saved hook is null when none was installed before, or once the hook has been restored. The
  // chained hook runs first for an increase and for a decrease alike.
  if (g_savedThreadsCounterHook)
    g_savedThreadsCounterHook(increase, count, threadIds);
  // The flag alone chooses the direction: true attaches the listed threads to the modeler tools,
  // false detaches them. The count says how many threads changed and plays no part in the choice.
  if (increase)
    modelerToolsAttach(count, threadIds);
  else
    modelerToolsDetach(count, threadIds);
}

// After a normal return the runtime is up and the engine holds one reference to its module; a
// failed load ends in an exception with the runtime stopped again. Each successful call is matched
// by one oddbStopEngine.
void oddbStartEngine(OdRxSystemServices* services) {
  // The runtime has to come first, since the module is loaded through it. Every way out below that
  // fails therefore calls odrxStopRuntime.
  odrxStartRuntime(services);
  // A start-up that cannot load its database module leaves nothing running.
  OdRxModule* module = nullptr;
  try {
    // The name and the maker go in together: the maker is called for a module that is part of the
    // program, so the engine does not depend on finding a library by that name.
    module = odrxLoadStaticModule(OdString(OdDwgModule::kModuleName), &OdDwgModule::createModule);
  } catch (...) {
    // Balances odrxStartRuntime above. The handler takes exceptions of any type and passes the
    // same one on, so the caller sees the real reason of the failure.
    odrxStopRuntime();
    throw;
  }
  // A load can also fail by answering null, with no exception to pass on. It is turned into an
  // OdError here, so a caller has only one kind of failure to handle and a normal return does mean
  // that the engine runs.
  if (!module) {
    odrxStopRuntime();
    throw OdError(eNotInitializedYet);
  }
  // The new reference is taken before the old one is released. If the engine is started again and
  // the load answers the same module, its count goes up by one and then down by one; in the other
  // order the release could drop the last reference to the very module about to be stored.
  module->addReference();
  if (g_engineModule)
    g_engineModule->releaseReference();
  // Keeps the reference just taken, for oddbStopEngine to release. Only one is held at a time,
  // however often the engine was started.
  g_engineModule = module;
}

// Undoes oddbStartEngine in the reverse order, the module's reference first and the runtime
// second. Without a stored module the first part is passed over and the runtime is stopped all the
// same.
void oddbStopEngine() {
  if (OdRxModule* module = g_engineModule) {
    // Cleared before the release, so that code running during the release does not find a pointer
    // to a module that may be on its way out, and a second stop does not release the same
    // reference twice.
    g_engineModule = nullptr;
    // Gives back only the engine's own reference. Anyone else who holds one keeps the module
    // object alive beyond this call.
    module->releaseReference();
  }
  // Comes last because the module's shut-down steps unregister classes with the runtime, which
  // must still be there if the release above sets them off.
  odrxStopRuntime();
}
