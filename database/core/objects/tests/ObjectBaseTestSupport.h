#pragma once
// Test support of identity, cloning, audit and fields: two filed object classes with a value, an
// owned object and a pointer to another object, each with a pseudo-constructor, and a scope that
// registers them beside the classes a database needs.

#include "database/core/objects/tests/DbObjectTestSupport.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"

namespace objectbase_test {

using namespace dbobjects_test;

class FiledObjectImpl : public OdDbObjectImpl {
public:
  OdInt32 m_value = 0;
  OdDbObjectId m_owned;   // hard ownership
  OdDbObjectId m_pointer; // soft pointer
};

class FiledObject : public OdDbObject {
  OD_RX_DECLARE_CLASS(FiledObject);

public:
  FiledObject() : OdDbObject(new FiledObjectImpl) {}
  static OdRxObjectPtr pseudoConstructor();

  FiledObjectImpl* data() const { return static_cast<FiledObjectImpl*>(m_pImpl); }
  OdInt32 value() const { return static_cast<FiledObjectImpl*>(requireOpenForRead())->m_value; }
  void setValue(OdInt32 value) {
    requireOpenForWrite();
    data()->m_value = value;
  }
  OdDbObjectId owned() const {
    return static_cast<FiledObjectImpl*>(requireOpenForRead())->m_owned;
  }
  void setOwned(const OdDbObjectId& id) {
    requireOpenForWrite();
    data()->m_owned = id;
  }
  OdDbObjectId pointer() const {
    return static_cast<FiledObjectImpl*>(requireOpenForRead())->m_pointer;
  }
  void setPointer(const OdDbObjectId& id) {
    requireOpenForWrite();
    data()->m_pointer = id;
  }

  void writeDwgFields(OdDbDwgFiler* filer) const override {
    OdDbObject::writeDwgFields(filer);
    filer->writeInt32(data()->m_value);
    filer->writeHardOwnershipId(data()->m_owned);
    filer->writeSoftPointerId(data()->m_pointer);
  }
  OdResult readDwgFields(OdDbDwgFiler* filer) override {
    const OdResult result = OdDbObject::readDwgFields(filer);
    if (result != eOk)
      return result;
    data()->m_value = filer->readInt32();
    data()->m_owned = filer->readHardOwnershipId();
    data()->m_pointer = filer->readSoftPointerId();
    return eOk;
  }
};
using FiledObjectPtr = OdSmartPtr<FiledObject>;

// A class of its own, to replace a FiledObject by something else.
class OtherFiledObject : public FiledObject {
  OD_RX_DECLARE_CLASS(OtherFiledObject);

public:
  static OdRxObjectPtr pseudoConstructor();
};
using OtherFiledObjectPtr = OdSmartPtr<OtherFiledObject>;

class ObjectBaseScope : public DbObjectsScope {
public:
  ObjectBaseScope() {
    OdResBuf::rxInit();
    FiledObject::rxInit();
    OtherFiledObject::rxInit();
  }
  ~ObjectBaseScope() {
    OtherFiledObject::rxUninit();
    FiledObject::rxUninit();
    OdResBuf::rxUninit();
  }
};

// A new filed object added to the database (closed), with the value and links given.
OdDbObjectId addFiled(OdDbDatabase* database, OdInt32 value,
                      const OdDbObjectId& owned = OdDbObjectId(),
                      const OdDbObjectId& pointer = OdDbObjectId());

inline FiledObjectPtr openFiled(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead) {
  return FiledObject::cast(id.openObjectOrThrow(mode, /*openErased=*/true));
}

} // namespace objectbase_test
