/*
 * Routes reports about database objects, or about none, to the printError form that takes a text.
 */
#include "database/core/values/OdDbAuditInfo.h"

#include "database/core/objects/OdDbObject.h"

void OdDbAuditInfo::printError(const OdRxObject* object, const OdString& value,
                               const OdString& validation, const OdString& defaultValue) {
  const auto* dbObject = dynamic_cast<const OdDbObject*>(object);
  // A null object fails the cast too, but must not go to the base.
  if (object && !dbObject) {
    OdAuditInfo::printError(object, value, validation, defaultValue);
    return;
  }
  printError(oddbFormatObject(dbObject), value, validation, defaultValue);
}
