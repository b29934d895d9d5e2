#pragma once
// OdDbTransactionReactor: told about the transactions of a database. The engine adds none itself;
// hosts may. Every notification does nothing by default.

#include "runtime/objects/RxObject.h"

class OdDbDatabase;
class OdDbObject;

class OdDbTransactionReactor : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbTransactionReactor);

public:
  virtual void aboutToStart(OdDbDatabase* database);
  virtual void started(OdDbDatabase* database);
  virtual void aboutToEnd(OdDbDatabase* database);
  virtual void ended(OdDbDatabase* database);
  virtual void aboutToAbort(OdDbDatabase* database);
  virtual void aborted(OdDbDatabase* database);
  // Sent when the outermost transaction ends, before its objects lose write access.
  virtual void outermostEnding(OdDbDatabase* database);
  // Two objects exchanged their ids inside a transaction.
  virtual void objectIdSwapped(const OdDbObject* object, const OdDbObject* otherObject,
                               OdDbDatabase* database);
};

using OdDbTransactionReactorPtr = OdSmartPtr<OdDbTransactionReactor>;
