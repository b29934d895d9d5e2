#pragma once
// The file reader or writer that drives a filer while it works. Only the part filers and objects
// ask for is here: the audit information of a recovery, whether the read recovers a damaged file,
// the reference collection, the object a DXF loader is reading, the loading of the next object and
// the deferred resolvers, the owner repair of a loader and the progress meter of a writer.

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdDbConstants.h"
#include "runtime/objects/RxObject.h"

class DxfLoadResolver;
class OdAuditInfo;
class OdDbDatabase;
class OdDbHostAppProgressMeter;
class OdDbObject;
class OdRxClass;
class OdString;

class OdDbFilerController : public OdRxObject {
public:
  // The reference collection below would hide the count's addReference, which smart pointers
  // need.
  using OdRxObject::addReference;

  // The audit information while a file is being recovered; null otherwise (the default).
  virtual OdAuditInfo* getAuditInfo() const;
  // Collects an object to be written; nothing by default.
  virtual void addReference(const OdDbObjectId& id, OdDb::ReferenceType referenceType);
  // For a DXF loader, the id of the object it is reading; the null id for other controllers.
  virtual OdDbObjectId dxfLoaderObjectId() const;
  // An object read from a file gave a null owner while it had none: a loader in its plain loading
  // state notes it and finds the owner later. Nothing by default.
  virtual void requestOwnerRepair(const OdDbObjectId& id);
  // The meter a writer advances once per object written; null (the default) for none.
  virtual OdDbHostAppProgressMeter* progressMeter() const;
  // For a DXF loader, reads the next object of the file (group 0 names its class, then its
  // fields) and returns it; null for other controllers and when no object results.
  virtual OdSmartPtr<OdDbObject> loadObject();
  // Whether a damaged file is being read in recover mode; false by default.
  virtual bool isRecovering() const;
  // A DXF loader keeps the resolver until loading ends (OdDbDxfLoader); any other controller
  // resolves it at once.
  virtual void addLoadResolver(DxfLoadResolver* resolver);

  // The database being filed.
  OdDbDatabase* database() const { return m_pDatabase; }
  void setDatabase(OdDbDatabase* database) { m_pDatabase = database; }
  // 500 plus the position of the class's item in the database's classes dictionary;
  // OdError_InvalidKey for a class the database does not know.
  OdUInt16 classNumber(const OdRxClass* objectClass) const;
  // Calls stopProgress.
  virtual void finishFiling();
  // Takes a meter from the database's host services at the first start (there may be none),
  // starts it with the text and sets its limit to the database's number of object ids.
  virtual void startProgress(OdDbDatabase* database, const OdString& text);
  // Stops the meter and gives it back to the host services; nothing without a meter.
  virtual void stopProgress();

private:
  OdDbDatabase* m_pDatabase = nullptr;
  OdDbHostAppProgressMeter* m_pProgressMeter = nullptr;
};
using OdDbFilerControllerPtr = OdSmartPtr<OdDbFilerController>;
