#pragma once
// What the database layer needs of a material ("AcDbMaterial", which lives with the material
// code): its name, to make the standard materials.

#include "database/core/objects/OdDbObject.h"

class OdDbMaterialBase : public OdDbObject {
public:
  // Read gate.
  virtual OdString name() const = 0;
  // Write gate.
  virtual void setName(const OdString& name) = 0;

  // A new material of the class registered as "AcDbMaterial"; OdError 254 while there is none,
  // OdError_NotThatKindOfClass when it makes something else.
  static OdSmartPtr<OdDbMaterialBase> createObject();

protected:
  explicit OdDbMaterialBase(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbMaterialBasePtr = OdSmartPtr<OdDbMaterialBase>;
