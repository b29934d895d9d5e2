#pragma once
// Test support: the database-core classes registered the way the database module registers them,
// so that tests do not type registration data or lists of their own.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbDatabaseReactor.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdDbCoreClassInfo.h"
#include "runtime/objects/RxClass.h"

// The classes a database needs (object base, database reactor, the classes of the parts every
// database makes, the database), registered in the database module's order for the life of the
// scope and then unregistered in reverse.
class OdTestDatabaseClassesScope {
public:
  OdTestDatabaseClassesScope() {
    OdDbObject::registerClass();
    OdDbDatabaseReactor::rxInit();
    OdDbDatabase::registerPartClasses();
    OdDbDatabase::rxInit();
  }
  ~OdTestDatabaseClassesScope() {
    OdDbDatabase::rxUninit();
    OdDbDatabase::unregisterPartClasses();
    OdDbDatabaseReactor::rxUninit();
    OdDbObject::unregisterClass();
  }
  OdTestDatabaseClassesScope(const OdTestDatabaseClassesScope&) = delete;
  OdTestDatabaseClassesScope& operator=(const OdTestDatabaseClassesScope&) = delete;
};

// Registers a core class under its row of the core-class table (registered name, DXF data) with
// its parent and pseudo-constructor, as the class map's entry would carry them; returns the
// descriptor with the caller's reference (odrxUnregisterClass releases it).
inline OdRxClass* odTestRegisterCoreClass(const OdChar* className, OdRxClass* parent,
                                          OdPseudoConstructorType pseudoConstructor) {
  const OdRxClassInfo row = oddbCoreClassInfo(className);
  return odrxRegisterNewClass(row.className, parent, pseudoConstructor, row.dwgVersion,
                              row.maintVersion, row.proxyFlags, row.dxfName, row.appName,
                              row.customFlags);
}
