#pragma once
// What the recover puts into an object id's stub in place of an object still in the file, and the
// stream through which it reads an object record. The resolver names the object by its entry in
// the recover's object-map entries; asked for the object protocol it has the database's attached
// controller read that entry. The stream looks up the handles an object refers to: after the
// object map was rebuilt from the objects, a handle below the handle seed that nothing was found
// for still gets an id, which the recover flags erased at the end when no object turns up.

#include "fileio/dwg/OdDwgFileStream.h"

class OdDbDatabase;

class OdObjRecoverResolver : public OdRxObject {
public:
  OdObjRecoverResolver(OdDbDatabase* database, OdUInt32 entry)
      : m_pDatabase(database), m_entry(entry) {}

  // For OdDbObject and the classes derived from it: the object the attached controller loads for
  // the entry (null without a controller); other classes get the run-time object's answer.
  OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override;

  OdUInt32 entry() const { return m_entry; }

private:
  OdDbDatabase* m_pDatabase;
  OdUInt32 m_entry;
};

// A new resolver of the entry (reference count 1).
OdRxObjectPtr oddbCreateObjRecoverResolver(OdDbDatabase* database, OdUInt32 entry);

class OdObjectDwgRecoverStream : public OdDwgFileSplitStream {
public:
  // Null handle: the null id. Otherwise the handle's id without creating one; when there is none,
  // the controller is a recover whose object map was rebuilt and the handle lies below the handle
  // seed, a new id that the recover lists as a missing reference.
  void lookUpHandle(OdDbObjectId& id, const OdDbHandle& handle) override;
};
using OdObjectDwgRecoverStreamPtr = OdSmartPtr<OdObjectDwgRecoverStream>;
