#pragma once
// Overrules of database objects: an object overrule takes over opening, closing and erasing of the
// objects of the classes it is attached to; a properties overrule answers their class identifier.
// An overrule passes a call on to the next overrule of the class's chain, and the last one to the
// object's own operation.

#include "database/core/OdDbObjectId.h"
#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxOverrule.h"

class OdDbIdMapping;
class OdDbObject;

class OdDbObjectOverrule : public OdRxOverrule {
  OD_RX_DECLARE_CLASS(OdDbObjectOverrule);

public:
  // The chain of a class descriptor that holds its object overrules (OdRxOverrule::addOverrule).
  static constexpr int kOverruleKind = 1;

  virtual OdResult open(OdDbObject* object, OdDb::OpenMode mode);
  virtual OdResult close(OdDbObject* object);
  virtual OdResult erase(OdDbObject* object, bool erasing);
  // Cloning (OdDbObjectClone.cpp): the next overrule, or the object's subDeepClone and
  // subWblockClone.
  virtual OdSmartPtr<OdDbObject> deepClone(const OdDbObject* object, OdDbIdMapping& idMap,
                                           OdDbObject* owner);
  virtual OdSmartPtr<OdDbObject> wblockClone(const OdDbObject* object, OdDbIdMapping& idMap,
                                             OdDbObject* owner);

  // Set by the dispatch before each call: the overrule that comes after this one in the chain.
  void setNextOverrule(OdDbObjectOverrule* next) noexcept { m_pNext = next; }

private:
  OdDbObjectOverrule* m_pNext = nullptr;
};

class OdDbPropertiesOverrule : public OdRxOverrule {
  OD_RX_DECLARE_CLASS(OdDbPropertiesOverrule);

public:
  static constexpr int kOverruleKind = 2;
};

// The first object overrule of the chain of the object's own class when overruling is on, with the
// next links of the chain's overrules set so that each can pass the call on; null otherwise.
OdDbObjectOverrule* oddbFirstObjectOverruleWhenOn(const OdDbObject* object);
// The same, without a call while overruling is off (the common case: every open and close asks).
inline OdDbObjectOverrule* oddbFirstObjectOverrule(const OdDbObject* object) {
  return OdRxOverrule::isOverruling() ? oddbFirstObjectOverruleWhenOn(object) : nullptr;
}
