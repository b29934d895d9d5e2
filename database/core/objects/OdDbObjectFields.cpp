// Fields attached to objects.

#include "database/core/objects/OdDbObject.h"

#include "database/core/objects/OdDbObjectImpl.h"

OdDbObjectId OdDbObject::setField(const OdString&, OdDbObject*) {
  return OdDbObjectId();
}
OdResult OdDbObject::removeField(const OdDbObjectId&) {
  return eOk;
}
OdDbObjectId OdDbObject::removeFieldByName(const OdString&) {
  return OdDbObjectId();
}
bool OdDbObject::hasFields() const {
  return false;
}
OdDbObjectId OdDbObject::getField(const OdString&) const {
  return OdDbObjectId();
}
OdDbObjectPtr OdDbObject::openField(const OdString&, OdDb::OpenMode) const {
  return OdDbObjectPtr();
}
OdDbObjectId OdDbObject::getFieldDictionary() const {
  return OdDbObjectId();
}
OdDbObjectPtr OdDbObject::openFieldDictionary(OdDb::OpenMode) const {
  return OdDbObjectPtr();
}

void OdDbObjectImpl::moveFieldsToDatabase(OdDbObject*) {}
