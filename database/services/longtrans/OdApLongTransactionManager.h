#pragma once
// The long transaction manager: check-out clones entities of one block into a destination block
// for an edit in place and records the edit as a long transaction object; abort throws the edit
// away; check-in writes the edited clones back, the copies taking their sources' identities. One
// manager per process, kept in the system registry under "OdApLongTransactionManager". Used from
// the one thread that edits the databases: the reactor list is not guarded.

#include "database/core/OdDbObjectId.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxObject.h"

class OdDbDatabase;
class OdDbIdMapping;
class OdDbLongTransaction;
class OdRxClass;

// Listens to check-outs, check-ins and aborts. beforeCheckOut may set `m_vetoed` to refuse the
// check-out; the manager clears it again.
class OdApLongTransactionReactor : public OdRxObject {
public:
  virtual void beforeCheckOut(OdDbLongTransaction&, OdArray<OdDbObjectId>&) {}
  virtual void afterCheckOut(OdDbLongTransaction&) {}
  virtual void beforeCheckIn(OdDbLongTransaction&) {}
  virtual void afterCheckIn(OdDbLongTransaction&) {}
  virtual void onAbort(OdDbLongTransaction&) {}

  bool m_vetoed = false;
};

class OdApLongTransactionManager : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdApLongTransactionManager);

public:
  // Clones the entities of `ids` (all of one block; a null id separates the primary ids, which
  // are cloned, from the secondary ones, taken as they are) into the destination block and
  // makes the long transaction (its id to `transactionId`) the destination database's current
  // one. Results: 5 for no ids or no destination, 40 for a destination in a database loaded as
  // an xref, 101 for an id that does not open, 187 for entities of several blocks or none,
  // 198 for an excluded class (its ids go to `errorMap` with a null value), 218 on a veto;
  // failures after the transaction object was made abort the destination's transaction and give
  // the error's code (5 for any other exception). OdError 63 for an id that is no entity.
  virtual OdResult checkOutObjects(OdDbObjectId& transactionId, OdArray<OdDbObjectId>& ids,
                                   const OdDbObjectId& destinationBlockId, OdDbIdMapping& errorMap,
                                   const OdDbObjectId& editedBlockRefId = OdDbObjectId()) = 0;
  // Writes the edited clones back (their copies swap identities with the sources), erases the
  // work set (unless `keepObjects`) and the transaction. Failures are exceptions.
  virtual OdResult checkInObjects(const OdDbObjectId& transactionId, bool keepObjects = false) = 0;
  // Throws the edit away: the sources are shown again, the work set erased (unless
  // `keepObjects`; added objects stay), the draw order and the edited reference's layer restored
  // and the transaction erased. Failures are exceptions.
  virtual OdResult abortEdit(const OdDbObjectId& transactionId, bool keepObjects = false) = 0;
  // The database's current long transaction; null when none.
  virtual OdDbObjectId activeTransaction(OdDbDatabase* database) const = 0;
  // Appends the reactor unless it is attached; removes its first occurrence.
  virtual void attachReactor(OdApLongTransactionReactor* reactor) = 0;
  virtual void detachReactor(OdApLongTransactionReactor* reactor) = 0;
  // Refuses check-out of the class's objects (and of derived classes'): 20 for null, 39 for the
  // object and entity classes themselves.
  virtual OdResult excludeClass(OdRxClass* objectClass) = 0;
  // Exactly that descriptor is excluded.
  virtual bool isClassExcluded(OdRxClass* objectClass) const = 0;
};
using OdApLongTransactionManagerPtr = OdSmartPtr<OdApLongTransactionManager>;

// The manager in the system registry ("OdApLongTransactionManager"), not counted; null when none.
OdApLongTransactionManager* oddbLongTransactionManager();
// Registers the class and puts a new manager into the system registry; the stop undoes both.
void oddbStartLongTransactionManager();
void oddbStopLongTransactionManager();
