#pragma once
// OdDbBaseDatabasePE: the protocol extension of the database class through which code that does not
// know the database's own interface works with a database. The database attaches its
// implementation; its operations come with the database.

#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdDbBaseHostAppServices;

class OdDbBaseDatabasePE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbBaseDatabasePE);

public:
  // The host services the database was created with; null for no database. The base answers
  // for a drawing database (OdDbDatabase::appServices).
  virtual OdDbBaseHostAppServices* appServices(OdRxObject* database) const;
  // The file the database was read from or last saved to; empty by default.
  virtual OdString fileName(OdRxObject* database) const;
};

using OdDbBaseDatabasePEPtr = OdSmartPtr<OdDbBaseDatabasePE>;
