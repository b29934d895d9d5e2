#pragma once
// Small classes defined with the database module: the proxy-extension protocol through which
// proxies answer for the class they stand for, the match-properties protocol class, and the
// database's own implementation of OdDbBaseDatabasePE.

#include "database/core/OdDbBaseDatabasePE.h"
#include "database/core/OdDbObjectId.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdDbObject;

// Answers, for a proxy object or entity, the class information it carries. The proxy classes
// attach their implementations.
class OdDbProxyExt : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbProxyExt);

public:
  virtual OdUInt32 classFlags(const OdDbObject* proxy) const = 0;
  virtual OdString className(const OdDbObject* proxy) const = 0;
  virtual OdString dxfClassName(const OdDbObject* proxy) const = 0;
  virtual OdString applicationName(const OdDbObject* proxy) const = 0;
  virtual void referencedIds(const OdDbObject* proxy, OdArray<OdDbObjectId>& ids) const = 0;
};
using OdDbProxyExtPtr = OdSmartPtr<OdDbProxyExt>;

// A protocol class others attach to copy properties from one entity to another.
class OdDbMatchProperties : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbMatchProperties);
};

// The drawing database's OdDbBaseDatabasePE, attached to OdDbDatabase while the module runs.
class OdDbDatabasePE : public OdDbBaseDatabasePE {
public:
  // The database's host services; OdError_NotThatKindOfClass for an object that is no drawing
  // database.
  OdDbBaseHostAppServices* appServices(OdRxObject* database) const override;
  // The database's file name; OdError_NotThatKindOfClass as above.
  OdString fileName(OdRxObject* database) const override;
};

// Attaches OdDbDatabasePE to OdDbDatabase as its OdDbBaseDatabasePE; the reverse.
void oddbAttachDatabasePE();
void oddbDetachDatabasePE();
