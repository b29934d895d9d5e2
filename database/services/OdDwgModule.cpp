#include "database/services/OdDwgModule.h"

#include "database/core/classes/OdAbstractViewPE.h"
#include "database/core/classes/OdDbAbstractViewportDataForAbstractViewTabRec.h"
#include "database/core/classes/OdDbColor.h"
#include "database/core/classes/OdDbDgnLSPE.h"
#include "database/core/classes/OdDbDwgClassType.h"
#include "database/core/classes/OdDbSymbolTable.h"
#include "database/core/classes/OdDbSymbolTableIterator.h"
#include "database/core/classes/OdDbSymbolTableRecord.h"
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
#include "database/core/host/OdFontMapper.h"
#include "database/core/objects/OdDbDatabaseReactor.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/sysvars/OdSysVarInfo.h"
#include "database/core/values/OdBagFiler.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/core/values/OdDbXrecordIterator.h"
#include "database/core/values/OdDwgStream.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/values/OdXDataIterator.h"
#include "database/entities/OdDbCurvePE.h"
#include "database/entities/OdDbDimension.h"
#include "database/entities/OdDbEntity.h"
#include "database/entities/OdDbEntityIntersectionPE.h"
#include "database/entities/OdDbEntityOverrules.h"
#include "database/entities/OdDbEntityWithGrDataPE.h"
#include "database/entities/OdDbField.h"
#include "database/entities/OdDbFrame.h"
#include "database/entities/OdDbGripPointsPE.h"
#include "database/entities/OdDbLayout.h"
#include "database/entities/OdDbMaterial.h"
#include "database/entities/OdDbObjectContextPE.h"
#include "database/entities/OdDbPolylines.h"
#include "database/entities/OdDbRasterVariables.h"
#include "database/entities/OdDbStyles.h"
#include "database/services/OdDbIdMappingImpl.h"
#include "database/services/OdDbProxy.h"
#include "database/services/OdDbSmallObjects.h"
#include "database/services/OdDbSysVarCallbacks.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxInit.h"

#include "database/core/classes/OdDbAbstractViewTableRecord.h"
#include "database/core/classes/OdDbRegAppTableRecord.h"
#include "database/core/classes/OdDbUCSTableRecord.h"
#include "database/core/classes/OdDbVXTableRecord.h"
#include <iterator>

const OdChar* const OdDwgModule::kModuleName = u"DO_Vu.dll";

namespace {

OdDwgModule* g_instance = nullptr;
OdDwgModule* g_classMapOwner = nullptr;
// The reference oddbStartEngine keeps on the module.
OdRxModule* g_engineModule = nullptr;

struct ClassRegistration {
  void (*registerClass)();
  void (*unregisterClass)();
};

// The classes with fixed DWG object types are the class map's entries.
bool isBuiltInClass(const OdRxClass* objectClass) {
  OdDbDwgClassMap* classMap = oddbDwgClassMap();
  return classMap && classMap->isMember(objectClass);
}

void setBuiltInClassTest() {
  oddbSetBuiltInClassTest(&isBuiltInClass);
}

void clearBuiltInClassTest() {
  oddbSetBuiltInClassTest(nullptr);
}

// The fixed DWG object type of a class: its code in the class map, 498/499 for the proxies, 0
// for any other class.
OdUInt16 dwgClassTypeOf(const OdRxClass* objectClass) {
  OdDbDwgClassMap* classMap = oddbDwgClassMap();
  return classMap ? classMap->typeNumberOf(objectClass) : 0;
}

void setDwgClassTypeLookup() {
  oddbSetDwgClassTypeLookup(&dwgClassTypeOf);
}

void clearDwgClassTypeLookup() {
  oddbSetDwgClassTypeLookup(nullptr);
}

// The event object's classes, parents first.
// The variables by name, the registered callbacks last.
void initSysVars() {
  oddbInitSysVarDictionaries();
  oddbRegisterSysVarCallbacks();
}

void registerEventClasses() {
  OdRxEvent::rxInit();
  OdRxEventImpl::rxInit();
  OdRxEventReactor::rxInit();
  OdEditorReactor::rxInit();
}

void unregisterEventClasses() {
  OdEditorReactor::rxUninit();
  OdRxEventReactor::rxUninit();
  OdRxEventImpl::rxUninit();
  OdRxEvent::rxUninit();
}

// Module start-up, in order: the engine's services, the object, entity and curve bases, the
// bases that core classes name as parents, the core classes, then the module's remaining
// classes (each later subsystem adds its rows at the end).
constexpr ClassRegistration kStartUp[] = {
    {&OdDbHostAppServices::rxInit, &OdDbHostAppServices::rxUninit},
    {&OdCrypt::registerClass, &OdCrypt::unregisterClass},
    {&OdDbLayoutManager::registerClass, &OdDbLayoutManager::unregisterClass},
    {&OdDbObject::registerClass, &OdDbObject::unregisterClass},
    {&OdDbEntity::registerClass, &OdDbEntity::unregisterClass},
    {&OdDbCurve::registerClass, &OdDbCurve::unregisterClass},
    {&OdDbSymbolTable::registerClass, &OdDbSymbolTable::unregisterClass},
    {&OdDbSymbolTableRecord::registerClass, &OdDbSymbolTableRecord::unregisterClass},
    {&OdDbPlotSettings::registerClass, &OdDbPlotSettings::unregisterClass},
    {&OdDbAbstractViewTable::registerClass, &OdDbAbstractViewTable::unregisterClass},
    {&OdDbAbstractViewTableRecord::registerClass, &OdDbAbstractViewTableRecord::unregisterClass},
    {&OdDbVertex::registerClass, &OdDbVertex::unregisterClass},
    {&OdDbDimension::registerClass, &OdDbDimension::unregisterClass},
    {&OdDbFrame::registerClass, &OdDbFrame::unregisterClass},
    {&OdDbIdBuffer::registerClass, &OdDbIdBuffer::unregisterClass},
    {&oddbRegisterCoreClasses, &oddbUnregisterCoreClasses},
    {&OdDbDictionaryIterator::registerClass, &OdDbDictionaryIterator::unregisterClass},
    {&OdDbField::registerClass, &OdDbField::unregisterClass},
    {&OdDbDatabaseReactor::rxInit, &OdDbDatabaseReactor::rxUninit},
    {&OdDbTransactionReactor::rxInit, &OdDbTransactionReactor::rxUninit},
    {&OdDbFiler::rxInit, &OdDbFiler::rxUninit},
    {&OdDwgStream::rxInit, &OdDwgStream::rxUninit},
    {&OdResBuf::rxInit, &OdResBuf::rxUninit},
    {&OdXDataIterator::rxInit, &OdXDataIterator::rxUninit},
    {&OdDbXrecordIterator::rxInit, &OdDbXrecordIterator::rxUninit},
    {&OdDbSymbolTableIterator::rxInit, &OdDbSymbolTableIterator::rxUninit},
    {&OdDbBlockTableIterator::rxInit, &OdDbBlockTableIterator::rxUninit},
    {&OdDbObjectIterator::rxInit, &OdDbObjectIterator::rxUninit},
    {&OdDbLinetypeTableIterator::rxInit, &OdDbLinetypeTableIterator::rxUninit},
    {&OdDbDgnLSPE::rxInit, &OdDbDgnLSPE::rxUninit},
    {&OdBagFiler::rxInit, &OdBagFiler::rxUninit},
    {&OdDbDatabase::registerPartClasses, &OdDbDatabase::unregisterPartClasses},
    {&OdDbDatabase::rxInit, &OdDbDatabase::rxUninit},
    {&registerEventClasses, &unregisterEventClasses},
    {&OdDbScale::registerClass, &OdDbScale::unregisterClass},
    {&OdDbDictionaryWithDefault::registerClass, &OdDbDictionaryWithDefault::unregisterClass},
    {&OdDbDictionaryVar::registerClass, &OdDbDictionaryVar::unregisterClass},
    {&OdDbMaterial::registerClass, &OdDbMaterial::unregisterClass},
    {&OdDbRasterVariables::registerClass, &OdDbRasterVariables::unregisterClass},
    {&OdDbTableStyle::registerClass, &OdDbTableStyle::unregisterClass},
    {&OdDbMLeaderStyle::registerClass, &OdDbMLeaderStyle::unregisterClass},
    {&OdDbIdMappingImpl::registerClass, &OdDbIdMappingImpl::unregisterClass},
    {&setBuiltInClassTest, &clearBuiltInClassTest},
    {&OdDbColor::registerClass, &OdDbColor::unregisterClass},
    {&OdDbGripPointsPE::rxInit, &OdDbGripPointsPE::rxUninit},
    {&OdDbGripOverrule::rxInit, &OdDbGripOverrule::rxUninit},
    {&OdDbOsnapOverrule::rxInit, &OdDbOsnapOverrule::rxUninit},
    {&OdDbTransformOverrule::rxInit, &OdDbTransformOverrule::rxUninit},
    {&OdDbSubentityOverrule::rxInit, &OdDbSubentityOverrule::rxUninit},
    {&OdDbHighlightOverrule::rxInit, &OdDbHighlightOverrule::rxUninit},
    {&OdDbVisibilityOverrule::rxInit, &OdDbVisibilityOverrule::rxUninit},
    {&OdDbGeometryOverrule::rxInit, &OdDbGeometryOverrule::rxUninit},
    {&OdDbEntityIntersectionPE::rxInit, &OdDbEntityIntersectionPE::rxUninit},
    {&OdDbEntityWithGrDataPE::rxInit, &OdDbEntityWithGrDataPE::rxUninit},
    {&OdDbCurvePE::rxInit, &OdDbCurvePE::rxUninit},
    {&OdDbSplinePE::rxInit, &OdDbSplinePE::rxUninit},
    {&OdDbObjectContextPE::rxInit, &OdDbObjectContextPE::rxUninit},
    {&OdDbAnnotativeObjectPE::rxInit, &OdDbAnnotativeObjectPE::rxUninit},
    {&setDwgClassTypeLookup, &clearDwgClassTypeLookup},
    {&oddbRegisterUserIOClasses, &oddbUnregisterUserIOClasses},
    {&initSysVars, &oddbUninitSysVarDictionaries},
    {&OdAbstractViewPE::rxInit, &OdAbstractViewPE::rxUninit},
    {&OdDbAbstractViewportData::rxInit, &OdDbAbstractViewportData::rxUninit},
    {&oddbRegisterViewRecordExtensions, &oddbUnregisterViewRecordExtensions},
    {&oddbInstallVXViewportSwitch, &oddbRemoveVXViewportSwitch},
    // File reading: the controller base of the loaders and writers, and the proxies that stand
    // for objects of classes the engine lacks.
    {&OdDbFilerController::rxInit, &OdDbFilerController::rxUninit},
    {&OdProxyClass::registerClass, &OdProxyClass::unregisterClass},
    {&OdDbProxyObject::registerClass, &OdDbProxyObject::unregisterClass},
    {&OdDbProxyEntity::registerClass, &OdDbProxyEntity::unregisterClass},
};

// Module shut-down, in its own fixed order (not quite the reverse of the start-up: vertex before
// dimension, entity before curve).
constexpr void (*kShutDown[])() = {
    // File reading and proxies.
    &OdDbProxyEntity::unregisterClass,
    &OdDbProxyObject::unregisterClass,
    &OdProxyClass::unregisterClass,
    &OdDbFilerController::rxUninit,
    &oddbRemoveVXViewportSwitch,
    &oddbUnregisterViewRecordExtensions,
    &OdDbAbstractViewportData::rxUninit,
    &OdAbstractViewPE::rxUninit,
    &oddbUninitSysVarDictionaries,
    &oddbUnregisterUserIOClasses,
    &clearDwgClassTypeLookup,
    &OdDbAnnotativeObjectPE::rxUninit,
    &OdDbObjectContextPE::rxUninit,
    &OdDbSplinePE::rxUninit,
    &OdDbCurvePE::rxUninit,
    &OdDbEntityWithGrDataPE::rxUninit,
    &OdDbEntityIntersectionPE::rxUninit,
    &OdDbGeometryOverrule::rxUninit,
    &OdDbVisibilityOverrule::rxUninit,
    &OdDbHighlightOverrule::rxUninit,
    &OdDbSubentityOverrule::rxUninit,
    &OdDbTransformOverrule::rxUninit,
    &OdDbOsnapOverrule::rxUninit,
    &OdDbGripOverrule::rxUninit,
    &OdDbGripPointsPE::rxUninit,
    &OdDbColor::unregisterClass,
    &clearBuiltInClassTest,
    &OdDbIdMappingImpl::unregisterClass,
    &OdDbMLeaderStyle::unregisterClass,
    &OdDbTableStyle::unregisterClass,
    &OdDbRasterVariables::unregisterClass,
    &OdDbMaterial::unregisterClass,
    &OdDbDictionaryVar::unregisterClass,
    &OdDbDictionaryWithDefault::unregisterClass,
    &OdDbScale::unregisterClass,
    &unregisterEventClasses,
    &OdDbDatabase::rxUninit,
    &OdDbDatabase::unregisterPartClasses,
    &OdBagFiler::rxUninit,
    &OdDbDgnLSPE::rxUninit,
    &OdDbObjectIterator::rxUninit,
    &OdDbBlockTableIterator::rxUninit,
    &OdDbLinetypeTableIterator::rxUninit,
    &OdDbSymbolTableIterator::rxUninit,
    &OdDbXrecordIterator::rxUninit,
    &OdXDataIterator::rxUninit,
    &OdResBuf::rxUninit,
    &OdDwgStream::rxUninit,
    &OdDbFiler::rxUninit,
    &OdDbTransactionReactor::rxUninit,
    &OdDbDatabaseReactor::rxUninit,
    &OdDbField::unregisterClass,
    &OdDbDictionaryIterator::unregisterClass,
    &oddbUnregisterCoreClasses,
    &OdDbIdBuffer::unregisterClass,
    &OdDbFrame::unregisterClass,
    &OdDbVertex::unregisterClass,
    &OdDbDimension::unregisterClass,
    &OdDbAbstractViewTableRecord::unregisterClass,
    &OdDbAbstractViewTable::unregisterClass,
    &OdDbPlotSettings::unregisterClass,
    &OdDbSymbolTableRecord::unregisterClass,
    &OdDbSymbolTable::unregisterClass,
    &OdDbEntity::unregisterClass,
    &OdDbCurve::unregisterClass,
    &OdDbObject::unregisterClass,
    &OdDbLayoutManager::unregisterClass,
    &OdCrypt::unregisterClass,
    &OdDbHostAppServices::rxUninit,
};

static_assert(std::size(kStartUp) == std::size(kShutDown), "every registration is undone");

} // namespace

OdDwgModule::OdDwgModule() {
  g_classMapOwner = this;
}

OdDwgModule::~OdDwgModule() {
  if (g_classMapOwner == this)
    g_classMapOwner = nullptr;
}

OdDwgModule* OdDwgModule::instance() {
  return g_instance;
}

OdRxModule* OdDwgModule::createModule(const OdString& moduleName) {
  return OdRxStaticModule<OdDwgModule>::createModule(moduleName);
}

OdDbDwgClassMap* oddbDwgClassMap() {
  return g_classMapOwner ? &g_classMapOwner->classMap() : nullptr;
}

void OdDwgModule::initApp() {
  g_instance = this;
  std::size_t done = 0;
  try {
    for (; done < std::size(kStartUp); ++done)
      kStartUp[done].registerClass();
  } catch (...) {
    // A failed start-up undoes what it did: the module is deleted, and no class may stay
    // registered with a descriptor inside it.
    while (done > 0) {
      try {
        kStartUp[--done].unregisterClass();
      } catch (const OdError&) {
        // Keep undoing the rest.
      }
    }
    g_instance = nullptr;
    throw;
  }
}

void OdDwgModule::uninitApp() {
  for (void (*unregisterClass)() : kShutDown)
    unregisterClass();
  oddbReleaseFontMapper();
  g_instance = nullptr;
}

void oddbStartEngine(OdRxSystemServices* services) {
  odrxStartRuntime(services);
  // A start-up that cannot load its database module leaves nothing running.
  OdRxModule* module = nullptr;
  try {
    module = odrxLoadStaticModule(OdString(OdDwgModule::kModuleName), &OdDwgModule::createModule);
  } catch (...) {
    odrxStopRuntime();
    throw;
  }
  if (!module) {
    odrxStopRuntime();
    throw OdError(eNotInitializedYet);
  }
  module->addReference();
  if (g_engineModule)
    g_engineModule->releaseReference();
  g_engineModule = module;
}

void oddbStopEngine() {
  if (OdRxModule* module = g_engineModule) {
    g_engineModule = nullptr;
    module->releaseReference();
  }
  odrxStopRuntime();
}
