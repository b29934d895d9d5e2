#pragma once
// OdDbDatabaseReactor: told about the database it is attached to: its objects added, opened for
// change, changed, erased or unerased, or their addition undone or redone; each header and
// dimension variable before and after it changes, once by name and once through an operation of
// its own (the 13 read-only header variables have a changed operation only); and the database
// going away. Every notification does nothing unless a reactor class overrides it. Names passed
// are upper case.

#include "runtime/OdTypes.h"
#include "runtime/objects/RxObject.h"

class OdDbDatabase;
class OdDbObject;
class OdString;

class OdDbDatabaseReactor : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbDatabaseReactor);

public:
  virtual void objectAppended(const OdDbDatabase* database, const OdDbObject* object);
  virtual void objectUnAppended(const OdDbDatabase* database, const OdDbObject* object);
  virtual void objectReAppended(const OdDbDatabase* database, const OdDbObject* object);
  virtual void objectOpenedForModify(const OdDbDatabase* database, const OdDbObject* object);
  virtual void objectModified(const OdDbDatabase* database, const OdDbObject* object);
  virtual void objectErased(const OdDbDatabase* database, const OdDbObject* object,
                            bool erased = true);

  virtual void variableWillChange(const OdDbDatabase* database, const OdString& name);
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  ODDB_HEADER_IF_RW(access, virtual void willChange##name(const OdDbDatabase* database);)
#include "database/core/dbimpl/OdDbHeaderVars.def"
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  virtual void willChange##name(const OdDbDatabase* database);
#include "database/core/symboltables/OdDimVars.def"

  virtual void variableChanged(const OdDbDatabase* database, const OdString& name);
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  virtual void changed##name(const OdDbDatabase* database);
#include "database/core/dbimpl/OdDbHeaderVars.def"
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  virtual void changed##name(const OdDbDatabase* database);
#include "database/core/symboltables/OdDimVars.def"

  // Called by nothing; kept for its place among the operations.
  virtual void spareNotification(OdIntPtr first, OdIntPtr second, OdIntPtr third);
  // The database's last outside reference goes; the database is still whole.
  virtual void databaseDestroying(const OdDbDatabase* database);
};

using OdDbDatabaseReactorPtr = OdSmartPtr<OdDbDatabaseReactor>;
