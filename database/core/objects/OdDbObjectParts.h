#pragma once
// Parts that some kinds of objects carry and that the object base reaches through their
// implementation: the entity container of block records and polylines, and the object-context
// data manager of annotative objects. Both are implemented by their own classes.

#include "runtime/objects/OdResult.h"

class OdDbDwgFiler;
class OdDbObject;

class OdEntityContainer {
public:
  virtual ~OdEntityContainer() = default;
  // The contents (the ids of the held entities) as an identity-transfer undo record keeps them.
  virtual void dwgOutContents(OdDbDwgFiler* filer) const = 0;
  virtual void dwgInContents(OdDbDwgFiler* filer) = 0;
  // The container's owning object now answers to another id: the held entities follow.
  virtual void ownerChanged(OdDbObject* newOwner) = 0;
};

class OdDbContextDataManager {
public:
  virtual ~OdDbContextDataManager() = default;
  // The object owning the context data changed; the result is informative only.
  virtual OdResult objectChanged(OdDbObject* object) = 0;
};
