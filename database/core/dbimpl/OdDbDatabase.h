#pragma once
// OdDbDatabase: a drawing database. It owns its implementation object (OdDbDatabaseImpl) and is a
// database object itself. This is the part of its interface that the object model needs: the
// handle map, adding objects, transactions, undo and redo, and the threading mode.

#include "database/core/OdDbObjectId.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbObject.h"

class OdDbDatabaseImpl;
class OdDbDatabaseReactor;
class OdDbHostAppServices;
class OdDbTransactionReactor;
class OdDbUndoFiler;

class OdDbDatabase : public OdDbObject {
  OD_RX_DECLARE_CLASS(OdDbDatabase);

public:
  // A new, empty database (see OdDbDatabaseImpl for its initial state). OdError 254 when the
  // object-context manager's class is not registered.
  OdDbDatabase();
  ~OdDbDatabase() override;

  OdDbHostAppServices* appServices() const;

  // The id of the handle's stub, made when `createIfNotFound` is set and the handle is new.
  // The null id for the null handle and for an unknown handle otherwise.
  OdDbObjectId getObjectIdByHandle(const OdDbHandle& handle, bool createIfNotFound = false);
  // Makes the object resident with the next free handle (or `handle` when it is not null) and
  // returns its id. OdError 20 for a null object, 15 for a handle already in use, 40 for an
  // object of another database.
  OdDbObjectId addObject(OdDbObject* object, const OdDbObjectId& ownerId = OdDbObjectId(),
                         const OdDbHandle& handle = OdDbHandle());
  // The next handle addObject would give.
  OdDbHandle handseed() const;

  // The registered-application table and the named-objects dictionary; null ids while absent.
  OdDbObjectId getRegAppTableId() const;
  OdDbObjectId getNamedObjectsDictionaryId() const;
  // Registers the application in the application table unless a record of that name (ignoring
  // case) exists: true when a record was added. OdError 461 without an application table.
  bool newRegApp(const OdString& applicationName);

  virtual void startTransaction();
  // OdError 192 without an open transaction.
  virtual void endTransaction();
  // OdError 192 without an open transaction.
  virtual void abortTransaction();
  virtual OdInt32 numActiveTransactions();

  void addTransactionReactor(OdDbTransactionReactor* reactor);
  void removeTransactionReactor(OdDbTransactionReactor* reactor);
  void addReactor(OdDbDatabaseReactor* reactor);
  void removeReactor(OdDbDatabaseReactor* reactor);

  // Starts a new undo step (outside transactions).
  void startUndoRecord();
  bool hasUndo() const;
  // OdError 289 when there is nothing to undo.
  void undo();
  void redo();
  void setUndoMark();
  OdInt32 undoMarkCount() const;
  void setUndoGroupOpen(bool open);
  bool isUndoGroupOpen() const;
  // The undo filer the object base writes its own records to: see
  // OdDbDatabaseImpl::partialUndoFiler.
  OdDbUndoFiler* partialUndoFiler() const;

  // 0 single-threaded, 1 per-object locks (the load is completed first, then the mutex pool
  // gets 97 buckets), 2 shared read.
  void setThreadingMode(OdInt32 mode);
  void switchThreadingMode(OdInt32 mode) { setThreadingMode(mode); }
  OdInt32 threadingMode() const;
  // Completes a load that left its "ACDB_RECOMPOSE_DATA" entry in the named-objects dictionary:
  // the entry is removed and its object erased. Nothing when there is no such entry.
  void recomposeData();

  // The ByLayer linetype and the ByLayer, ByBlock and Global materials the entities default to;
  // null while the linetype table and the material dictionary do not have them.
  OdDbObjectId getLinetypeByLayerId() const;
  OdDbObjectId getMaterialByLayerId() const;
  OdDbObjectId getMaterialByBlockId() const;
  OdDbObjectId getMaterialGlobalId() const;

  // The database's own undo records (opcodes -1 group closed, -2 group opened, -3 mark) are
  // replayed here; records of other classes go to the object base.
  void applyPartialUndo(OdDbDwgFiler* undoFiler, OdRxClass* recordClass) override;

private:
  OdDbDatabaseImpl* impl() const;
};

using OdDbDatabasePtr = OdSmartPtr<OdDbDatabase>;
