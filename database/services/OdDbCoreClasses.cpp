#include "database/services/OdDwgModule.h"

#include "database/services/internal/OdDbDwgClassMapEntry.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbRegAppTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbUCSTableRecord.h"
#include "database/core/symboltables/OdDbVXTableRecord.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/leaders/OdDbFcf.h"
#include "database/entities/leaders/OdDbLeader.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbMlineStyle.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/entities/planar/OdDbFrame.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/text/OdDbText.h"
#include "database/services/OdDbSmallObjects.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"

namespace {

// "AcDbText" for "OdDbText".
OdString registeredName(const OdChar* className) {
  return OdString(u"Ac") + OdString(className + 2);
}

} // namespace

void oddbRegisterCoreClasses() {
  // Both looked up before anything changes, so that a failure leaves every class as it was.
  const OdRxDictionaryPtr classDictionary = odrxGetClassDictionary();
  OdDbDwgClassMap* classMap = oddbDwgClassMap();
  if (!classMap)
    throw OdError(eNotInitializedYet);
  OdRxModule* module = OdDwgModule::instance();
  const OdString appName(u"ObjectDBX Classes");

  // No references are taken on parents or on the module: the entries live in the module.
#define ODDB_CORE_CLASS(TypeCode, ClassName, DxfName, ParentClass, DwgVersion, MaintRelease,       \
                        ProxyFlags, CustomFlags)                                                   \
  {                                                                                                \
    OdDbDwgClassMap::Entry* entry = classMap->entryAt(TypeCode);                                   \
    ClassName::setClassDescriptor(entry);                                                          \
    entry->setOwningModule(module);                                                                \
    entry->setParentClass(ParentClass::classDescriptor());                                         \
    entry->setPseudoConstructor(&ClassName::pseudoConstructor);                                    \
    entry->setName(registeredName(u"" #ClassName));                                                \
    entry->setDxfData(OdString(u"" DxfName), appName, ProxyFlags, CustomFlags, DwgVersion,         \
                      MaintRelease);                                                               \
    classDictionary->putByKey(entry->name(), entry);                                               \
  }
#include "database/core/scheme/CoreClasses.def"
}

void oddbUnregisterCoreClasses() {
  const OdRxDictionaryPtr classDictionary = odrxGetClassDictionary();
  OdDbDwgClassMap* classMap = oddbDwgClassMap();
  if (!classMap)
    throw OdError(eNotInitializedYet);

#define ODDB_CORE_CLASS(TypeCode, ClassName, DxfName, ParentClass, DwgVersion, MaintRelease,       \
                        ProxyFlags, CustomFlags)                                                   \
  {                                                                                                \
    classDictionary->removeByKey(classMap->lookup(TypeCode)->name());                              \
    ClassName::setClassDescriptor(nullptr);                                                        \
  }
#include "database/core/scheme/CoreClasses.def"
}
