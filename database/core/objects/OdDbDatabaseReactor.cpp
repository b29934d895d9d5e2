/*
 * Supplies the empty default bodies behind the database reactor's notifications, so a derived
 * reactor overrides just those it cares about. The bodies for single variables are stamped out
 * from the same two .def lists that the class declaration expands, which keeps declarations and
 * definitions in step when a variable is added to a list.
 */
#include "database/core/objects/OdDbDatabaseReactor.h"

#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdDbDatabaseReactor, OdRxObject, nullptr)

void OdDbDatabaseReactor::objectAppended(const OdDbDatabase*, const OdDbObject*) {}
void OdDbDatabaseReactor::objectUnAppended(const OdDbDatabase*, const OdDbObject*) {}
void OdDbDatabaseReactor::objectReAppended(const OdDbDatabase*, const OdDbObject*) {}
void OdDbDatabaseReactor::objectOpenedForModify(const OdDbDatabase*, const OdDbObject*) {}
void OdDbDatabaseReactor::objectModified(const OdDbDatabase*, const OdDbObject*) {}
void OdDbDatabaseReactor::objectErased(const OdDbDatabase*, const OdDbObject*, bool) {}

void OdDbDatabaseReactor::variableWillChange(const OdDbDatabase*, const OdString&) {}
// ODDB_HEADER_IF_RW takes the whole definition as its argument, so a read-only variable yields no
// body here, just as it yields no declaration in the class.
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  ODDB_HEADER_IF_RW(access, void OdDbDatabaseReactor::willChange##name(const OdDbDatabase*){})
#include "database/core/dbimpl/OdDbHeaderVars.def"
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  void OdDbDatabaseReactor::willChange##name(const OdDbDatabase*) {}
#include "database/core/symboltables/OdDimVars.def"

void OdDbDatabaseReactor::variableChanged(const OdDbDatabase*, const OdString&) {}
// No access test this time: read-only variables get a changed operation too, so each entry of the
// list expands to a body.
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  void OdDbDatabaseReactor::changed##name(const OdDbDatabase*) {}
#include "database/core/dbimpl/OdDbHeaderVars.def"
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  void OdDbDatabaseReactor::changed##name(const OdDbDatabase*) {}
#include "database/core/symboltables/OdDimVars.def"

void OdDbDatabaseReactor::spareNotification(OdIntPtr, OdIntPtr, OdIntPtr) {}
void OdDbDatabaseReactor::databaseDestroying(const OdDbDatabase*) {}
