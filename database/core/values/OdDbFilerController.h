#pragma once
// The file reader or writer that drives a filer while it works. Only the part filers and objects
// ask for is here: the audit information of a recovery, the reference collection and the object a
// DXF loader is reading.

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdDbConstants.h"
#include "runtime/objects/RxObject.h"

class OdAuditInfo;

class OdDbFilerController : public OdRxObject {
public:
  // The audit information while a file is being recovered; null otherwise (the default).
  virtual OdAuditInfo* getAuditInfo() const;
  // Collects an object to be written; nothing by default.
  virtual void addReference(const OdDbObjectId& id, OdDb::ReferenceType referenceType);
  // For a DXF loader, the id of the object it is reading; the null id for other controllers.
  virtual OdDbObjectId dxfLoaderObjectId() const;
};
using OdDbFilerControllerPtr = OdSmartPtr<OdDbFilerController>;
