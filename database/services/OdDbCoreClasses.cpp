#include "database/services/OdDwgModule.h"

#include "database/services/internal/OdDbDwgClassMapEntry.h"

#include "database/core/classes/OdDbAbstractViewTableRecord.h"
#include "database/core/classes/OdDbRegAppTableRecord.h"
#include "database/core/classes/OdDbSymbolTable.h"
#include "database/core/classes/OdDbSymbolTableRecord.h"
#include "database/core/classes/OdDbUCSTableRecord.h"
#include "database/core/classes/OdDbVXTableRecord.h"
#include "database/core/classes/OdDbXrecord.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/entities/OdDbBlockReference.h"
#include "database/entities/OdDbCurves.h"
#include "database/entities/OdDbDimension.h"
#include "database/entities/OdDbEntity.h"
#include "database/entities/OdDbFrame.h"
#include "database/entities/OdDbLayout.h"
#include "database/entities/OdDbMlineStyle.h"
#include "database/entities/OdDbModelerGeometry.h"
#include "database/entities/OdDbPlanarEntities.h"
#include "database/entities/OdDbPolylines.h"
#include "database/entities/OdDbText.h"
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
#include "database/core/classes/CoreClasses.def"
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
#include "database/core/classes/CoreClasses.def"
}
