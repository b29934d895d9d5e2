#pragma once
// OdDbDatabaseReactor: told about the objects of a database it is attached to. Every
// notification does nothing unless a reactor class overrides it.

#include "runtime/objects/RxObject.h"

class OdDbDatabase;
class OdDbObject;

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
};

using OdDbDatabaseReactorPtr = OdSmartPtr<OdDbDatabaseReactor>;
