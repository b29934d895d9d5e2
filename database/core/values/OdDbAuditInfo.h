#pragma once
// OdDbAuditInfo: the audit information of the database layer. Reports about an object name it by
// its class and handle ("AcDbLine(1CA)", "Null" for no object) instead of its class alone.

#include "database/core/values/OdAuditInfo.h"

class OdDbAuditInfo : public OdAuditInfo {
public:
  using OdAuditInfo::printError;
  // The form by name with oddbFormatObject of the object (an object that is no database object
  // is named by its class).
  void printError(const OdRxObject* object, const OdString& value, const OdString& validation,
                  const OdString& defaultValue) override;
};
