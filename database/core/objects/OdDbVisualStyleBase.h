#pragma once
// What the database layer needs of a visual style ("AcDbVisualStyle", which lives with the
// visual-style code): its description (the name it is filed under), its type and its internal
// flag, to make the default visual styles.

#include "database/core/objects/OdDbObject.h"

class OdDbVisualStyleBase : public OdDbObject {
public:
  // Read gate.
  virtual OdString description() const = 0;
  virtual OdInt32 type() const = 0;
  virtual bool internalFlag() const = 0;
  // Write gate.
  virtual void setDescription(const OdString& description) = 0;
  // The type's built-in values, then the type; false when applying them failed.
  virtual bool setType(OdInt32 type) = 0;
  virtual void setInternalFlag(bool internal) = 0;

  // A new visual style of the class registered as "AcDbVisualStyle"; OdError 254 while there is
  // none, OdError_NotThatKindOfClass when it makes something else.
  static OdSmartPtr<OdDbVisualStyleBase> createObject();
  // `count` new visual styles into `styles`, as createObject makes each, with one look-up of the
  // class.
  static void createObjects(OdSmartPtr<OdDbVisualStyleBase>* styles, OdUInt32 count);

protected:
  explicit OdDbVisualStyleBase(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbVisualStyleBasePtr = OdSmartPtr<OdDbVisualStyleBase>;
