#pragma once
// Parts that some kinds of objects carry and that the object base reaches through their
// implementation: the entity container of block records and polylines, and the object-context
// data manager of annotative objects. Both are implemented by their own classes.

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdDbConstants.h"
#include "runtime/objects/OdResult.h"

class OdCmColor;
class OdCmPackedTransparency;
class OdDbContextDataSubManager;
class OdDbDatabase;
class OdDbDwgFiler;
class OdDbEntity;
class OdDbObject;
class OdString;
struct OdGiMapper;

class OdEntityContainer {
public:
  virtual ~OdEntityContainer() = default;
  // The contents (the ids of the held entities) as an identity-transfer undo record keeps them.
  virtual void dwgOutContents(OdDbDwgFiler* filer) const = 0;
  virtual void dwgInContents(OdDbDwgFiler* filer) = 0;
  // The container's owning object now answers to another id: the held entities follow.
  virtual void ownerChanged(OdDbObject* newOwner) = 0;

  // Adopts the entity (its owner becomes the container's owner) and returns its id.
  virtual OdDbObjectId appendEntity(OdDbEntity* entity) = 0;
  // Makes the entities equal to copies of those of the source (nothing for null).
  virtual void copyFrom(const OdEntityContainer* source) = 0;
  // Turns a chain of entity links read from an older file, from its first entity on, into the
  // container's list; nothing when no chain is pending.
  virtual void convertChainToList() = 0;

  // Property pass-on: each held entity gets the value through its own setter, its own
  // sub-entities excluded (the database defaults included).
  virtual void setColorIndex(OdUInt16 colorIndex) = 0;
  virtual void setColor(const OdCmColor& color) = 0;
  virtual void setTransparency(const OdCmPackedTransparency& transparency) = 0;
  virtual void setDatabaseDefaults(OdDbDatabase* database) = 0;
  virtual void setColorObjectId(const OdDbObjectId& colorId) = 0;
  virtual void setLayer(const OdDbObjectId& layerId) = 0;
  virtual void setLinetype(const OdDbObjectId& linetypeId) = 0;
  virtual void setMaterial(const OdDbObjectId& materialId) = 0;
  virtual void setVisualStyle(const OdDbObjectId& visualStyleId, OdInt32 kind) = 0;
  virtual void setPlotStyleName(OdDb::PlotStyleNameType type,
                                const OdDbObjectId& plotStyleNameId) = 0;
  virtual void setMaterialMapper(const OdGiMapper* mapper) = 0;
  virtual void setLinetypeScale(double scale) = 0;
  virtual void setVisibility(OdDb::Visibility visibility) = 0;
  virtual void setLineWeight(OdDb::LineWeight lineWeight) = 0;
  virtual void setPropertiesFrom(const OdDbEntity* source) = 0;
};

class OdDbContextDataManager {
public:
  virtual ~OdDbContextDataManager() = default;
  // The object owning the context data changed; the result is informative only.
  virtual OdResult objectChanged(OdDbObject* object) = 0;
  // The context data in the in-memory DWG form of copies, undo and clones; a manager that keeps
  // none there writes and reads nothing.
  virtual void writeContextData(OdDbDwgFiler* /*filer*/) const {}
  virtual void readContextData(OdDbDwgFiler* /*filer*/) {}
  // The context data of one collection (contexts/OdDbContextDataSubManager.h); none by default.
  virtual OdDbContextDataSubManager* findSubManager(const OdString& /*collectionName*/) {
    return nullptr;
  }
  // Takes the sub-manager; a manager that keeps none refuses it (3, and deletes it).
  virtual OdResult addSubManager(OdDbContextDataSubManager* subManager);
};
