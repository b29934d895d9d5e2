#pragma once
// What the object base needs of fields and of the database's field list: a field's child-field
// list and its preparation for a database, and adding and removing ids in the field list. The
// field classes ("AcDbField", "AcDbFieldList") derive from these and live with the other field
// code.

#include "database/core/objects/OdDbObject.h"

class OdDbFieldBase : public OdDbObject {
public:
  virtual void appendChildField(const OdDbObjectId& fieldId) = 0;
  // Whether the id was in the list.
  virtual bool removeChildField(const OdDbObjectId& fieldId) = 0;
  virtual bool hasChildField(const OdDbObjectId& fieldId) const = 0;
  // The field is attached to an object of the database.
  virtual void prepareForDatabase(OdDbDatabase* database) = 0;

protected:
  explicit OdDbFieldBase(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbFieldBasePtr = OdSmartPtr<OdDbFieldBase>;

class OdDbFieldListBase : public OdDbObject {
public:
  virtual void addFieldId(const OdDbObjectId& fieldId) = 0;
  virtual void removeFieldId(const OdDbObjectId& fieldId) = 0;

  // A new field list of the class registered as "AcDbFieldList"; OdError 254 while there is none.
  static OdSmartPtr<OdDbFieldListBase> createObject();

protected:
  explicit OdDbFieldListBase(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbFieldListBasePtr = OdSmartPtr<OdDbFieldListBase>;
