#pragma once
// What the database layer needs of a material ("AcDbMaterial", which lives with the material
// code): its name and the three colours, to make the default materials.

#include "database/core/objects/OdDbObject.h"
#include "graphics/vectorise/traits/OdGiMaterialTraits.h"

class OdDbMaterialBase : public OdDbObject {
public:
  // Read gate. The key under which the owning dictionary holds the material, else the stored
  // name.
  virtual OdString name() const = 0;
  // Write gate. Stores the name and renames the owning dictionary's entry; eInvalidKey when the
  // dictionary refuses the new key (the stored name keeps the new value).
  virtual OdResult setName(const OdString& name) = 0;
  // Getters: read gate; setters: write gate. The maps are the live maps.
  virtual void setAmbient(const OdGiMaterialColorValue& color) = 0;
  virtual void ambient(OdGiMaterialColorValue& color) const = 0;
  virtual void setDiffuse(const OdGiMaterialColorValue& color, const OdGiMaterialMapValue& map) = 0;
  virtual void diffuse(OdGiMaterialColorValue& color, OdGiMaterialMapValue& map) const = 0;
  virtual void setSpecular(const OdGiMaterialColorValue& color, const OdGiMaterialMapValue& map,
                           double glossFactor) = 0;
  virtual void specular(OdGiMaterialColorValue& color, OdGiMaterialMapValue& map,
                        double& glossFactor) const = 0;

  // A new material of the class registered as "AcDbMaterial"; OdError 254 while there is none,
  // OdError_NotThatKindOfClass when it makes something else.
  static OdSmartPtr<OdDbMaterialBase> createObject();

protected:
  explicit OdDbMaterialBase(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbMaterialBasePtr = OdSmartPtr<OdDbMaterialBase>;
