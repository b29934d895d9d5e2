/*
 * Fills the entries of the DWG class map with the core database classes and enters them in the
 * run-time class dictionary, and undoes both links again. The classes come from one list, included
 * twice under two meanings of the same macro: once to register, once to unregister. Both functions
 * work on the map of the database module, so they can run only while that module exists.
 * Registered names and their hashes are worked out at compile time and shared from static storage.
 */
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
#include "runtime/objects/RxClass.h"
#include "runtime/text/OdCaseFold.h"
#include "runtime/text/OdString.h"

#include <cstddef>

namespace {

// "AcDbText" for "OdDbText", made at compile time.
template <std::size_t N>
struct RegisteredName {
  // The copy takes in the closing zero, since N counts it. Places 0 and 1 are overwritten without
  // a look at them, so every class in the list must have a two-letter prefix there.
  constexpr explicit RegisteredName(const OdChar (&className)[N]) noexcept {
    for (std::size_t i = 0; i < N; ++i)
      text[i] = className[i];
    text[0] = u'A';
    text[1] = u'c';
  }
  OdChar text[N] = {};
};

// The odrxHashNoCase of an ASCII name, computed at compile time.
template <std::size_t N>
constexpr OdUInt32 nameHashOf(const RegisteredName<N>& name) {
  // Hashed from a copy of its own: a static object's address is no constant to compare under the
  // sanitizers.
  OdChar text[N] = {};
  for (std::size_t i = 0; i < N; ++i)
    text[i] = name.text[i];
  OdUInt32 hash = 0;
  // A throw reached during constant evaluation is not a constant expression. As the result
  // initialises a constexpr variable, a class name outside ASCII stops the build and never gets as
  // far as run time.
  if (!odrxAsciiHashNoCase(text, hash))
    throw "class names are ASCII";
  return hash;
}

// One application name for all the entries; constinit rules out run-time initialisation, so it is
// ready before any other code can ask for it.
constinit OdSharedLiteral g_appName(u"ObjectDBX Classes");

} // namespace

// Each list line takes its map entry, points the class's static descriptor at it, fills it and
// enters it in the dictionary last, so the dictionary receives only complete entries. The parent's
// descriptor is read at that moment, so a parent within the list must stand before its children;
// moving a line up past its parent would store whatever the parent's pointer held before.
void oddbRegisterCoreClasses() {
  // Both looked up before anything changes, so that a failure leaves every class as it was.
  const OdRxDictionaryPtr classDictionary = odrxGetClassDictionary();
  OdDbDwgClassMap* classMap = oddbDwgClassMap();
  // The map is null without the database module, and there would be no entries to fill.
  if (!classMap)
    throw OdError(eNotInitializedYet);
  OdRxModule* module = OdDwgModule::instance();
  // The names in the block below are function-local statics, one set for each class. Registering
  // again after an unregistration reuses them and fills the same entries anew.
  const OdString appName = g_appName.string();

  // No references are taken on parents or on the module: the entries live in the module. The
  // names are shared from static storage of the program, which the module is linked into.
#define ODDB_CORE_CLASS(TypeCode, ClassName, DxfName, ParentClass, DwgVersion, MaintRelease,       \
                        ProxyFlags, CustomFlags)                                                   \
  {                                                                                                \
    static constexpr RegisteredName kName(u"" #ClassName);                                         \
    static constexpr OdUInt32 kNameHash = nameHashOf(kName);                                       \
    static constinit OdSharedLiteral s_name(kName.text);                                           \
    static constinit OdSharedLiteral s_dxfName(u"" DxfName);                                       \
    OdDbDwgClassMap::Entry* entry = classMap->entryAt(TypeCode);                                   \
    ClassName::setClassDescriptor(entry);                                                          \
    entry->setOwningModule(module);                                                                \
    entry->setParentClass(ParentClass::classDescriptor());                                         \
    entry->setPseudoConstructor(&ClassName::pseudoConstructor);                                    \
    const OdString name = s_name.string();                                                         \
    entry->setName(name);                                                                          \
    entry->setDxfData(s_dxfName.string(), appName, ProxyFlags, CustomFlags, DwgVersion,            \
                      MaintRelease);                                                               \
    OdRxClassMembers::enterClass(name, kNameHash, entry);                                          \
  }
#include "database/core/scheme/CoreClasses.def"
}

// Must run while the module is still there, because the dictionary keys are read back from the
// map's entries.
void oddbUnregisterCoreClasses() {
  const OdRxDictionaryPtr classDictionary = odrxGetClassDictionary();
  OdDbDwgClassMap* classMap = oddbDwgClassMap();
  // Thrown before the first removal, so the registration stays whole.
  if (!classMap)
    throw OdError(eNotInitializedYet);

// The key is the registered name, such as "AcDbText", and not the C++ one. Only the dictionary
// entry and the class's static pointer go; the map entry keeps its contents, so the parent
// pointers between entries hold although the list runs in the same order as at registration.
#define ODDB_CORE_CLASS(TypeCode, ClassName, DxfName, ParentClass, DwgVersion, MaintRelease,       \
                        ProxyFlags, CustomFlags)                                                   \
  {                                                                                                \
    classDictionary->removeByKey(classMap->lookup(TypeCode)->name());                              \
    ClassName::setClassDescriptor(nullptr);                                                        \
  }
#include "database/core/scheme/CoreClasses.def"
}
