#pragma once
// What the database layer needs of a multiline style ("AcDbMlineStyle", which lives with the
// style code): its name and its elements, to make the standard style.

#include "database/core/objects/OdDbObject.h"

class OdCmColor;

class OdDbMlineStyleBase : public OdDbObject {
public:
  // Read gate.
  virtual OdString name() const = 0;
  virtual OdUInt32 numElements() const = 0;
  // OdError_InvalidIndex past the last element.
  virtual void getElementAt(OdUInt32 index, double& offset, OdCmColor& color,
                            OdDbObjectId& linetypeId) const = 0;
  // Write gate.
  virtual void setName(const OdString& name) = 0;
  virtual void addElement(double offset, const OdCmColor& color,
                          const OdDbObjectId& linetypeId) = 0;

  // A new style of the class registered as "AcDbMlineStyle"; OdError 254 while there is none,
  // OdError_NotThatKindOfClass when it makes something else.
  static OdSmartPtr<OdDbMlineStyleBase> createObject();

protected:
  explicit OdDbMlineStyleBase(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbMlineStyleBasePtr = OdSmartPtr<OdDbMlineStyleBase>;
