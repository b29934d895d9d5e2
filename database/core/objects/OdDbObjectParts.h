#pragma once
// Parts that some kinds of objects carry and that the object base reaches through their
// implementation: the entity container of block records and polylines, and the object-context
// data manager of annotative objects. Both are implemented by their own classes.

#include "database/core/OdDbObjectId.h"
#include "database/core/objects/OdEntityContainer.h"
#include "database/core/values/OdDbConstants.h"
#include "runtime/objects/OdResult.h"
#include "runtime/objects/SmartPtr.h"

class OdCmColor;
class OdCmPackedTransparency;
class OdDbContextDataSubManager;
class OdDbDatabase;
class OdDbDwgFiler;
class OdDbEntity;
class OdDbObject;
class OdDbObjectContext;
class OdDbObjectContextData;
class OdString;
struct OdGiMapper;

// Makes the (empty) context data of an object for a context: what the object's context extension
// does.
using OdDbContextDataFactory = OdSmartPtr<OdDbObjectContextData> (*)(
    const OdDbObject* owner, const OdDbObjectContext& context);

class OdDbContextDataManager {
public:
  virtual ~OdDbContextDataManager() = default;
  // The object owning the context data changed; the result is informative only.
  virtual OdResult objectChanged(OdDbObject* object) = 0;
  // The context data in the in-memory DWG form of copies, undo and clones; a manager that keeps
  // none there writes and reads nothing. Reading makes each data through the factory.
  virtual void writeContextData(OdDbDwgFiler* /*filer*/) const {}
  virtual void readContextData(OdDbDwgFiler* /*filer*/, OdDbObject* /*owner*/,
                               OdDbContextDataFactory /*factory*/) {}
  // Loads the data stored with the owner when that has not happened yet; nothing by default.
  virtual void loadIfPending(OdDbObject* /*owner*/) {}
  // The context data of one collection (contexts/OdDbContextDataSubManager.h); none by default.
  virtual OdDbContextDataSubManager* findSubManager(const OdString& /*collectionName*/) {
    return nullptr;
  }
  // Takes the sub-manager; a manager that keeps none refuses it (3, and deletes it).
  virtual OdResult addSubManager(OdDbContextDataSubManager* subManager);
};
