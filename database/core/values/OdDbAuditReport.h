#pragma once
// The audit protocol shared by the database's audit routines: each inconsistency is printed with
// the object and three texts of the message table (the value found, the verdict, the action),
// counted as found and, in fix mode, as fixed once the report finishes.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/values/OdAuditInfo.h"
#include "geometry/values/OdGeVector2d.h"

// The message of the code formatted with the values, through the database's host services when
// it has them, else through the run time's message table.
template <class... A>
OdString oddbAuditText(const OdDbDatabase* database, OdUInt32 code, const A&... values) {
  return oddbFormatMessage(database ? database->appServices() : nullptr, code, values...);
}

// Write access for a repair of an object the audit opened for read.
inline void oddbOpenForRepair(OdDbObject* object) {
  if (!object->isWriteEnabled())
    object->upgradeToWrite();
  object->requireOpenForWrite();
}

// A value a read found out of range and set to its default: one error found and fixed in the
// audit information when the read has it (a recover), else a warning to the database's host
// naming the object and the value found.
inline void oddbReportReadDefault(const OdDbObject* object, OdDbDatabase* database,
                                  OdAuditInfo* auditInfo, const OdString& found) {
  if (auditInfo) {
    auditInfo->addErrorsFound(1);
    auditInfo->addErrorsFixed(1);
    auditInfo->printError(object, found, oddbAuditText(database, eInvalid),
                          oddbAuditText(database, eSetToDefault));
  } else if (OdDbHostAppServices* host = database ? database->appServices() : nullptr) {
    host->warning("", oddbFormatObject(object) + OdString(u": ") + found);
  }
}

class OdDbAuditReport {
public:
  OdDbAuditReport(const OdRxObject* object, OdAuditInfo* auditInfo, const OdDbDatabase* database)
      : m_pObject(object), m_pAuditInfo(auditInfo), m_pDatabase(database) {}
  OdDbAuditReport(const OdDbAuditReport&) = delete;
  OdDbAuditReport& operator=(const OdDbAuditReport&) = delete;
  // Adds the count to the audit information.
  ~OdDbAuditReport() { finish(); }

  // One inconsistency of the report's object (or of `object`).
  void error(const OdString& value, const OdString& validation, const OdString& action) {
    error(m_pObject, value, validation, action);
  }
  void error(const OdRxObject* object, const OdString& value, const OdString& validation,
             const OdString& action) {
    ++m_count;
    m_pAuditInfo->printError(object, value, validation, action);
  }
  bool fix() const { return m_pAuditInfo->isFixMode(); }
  OdInt32 count() const { return m_count; }
  const OdDbDatabase* database() const { return m_pDatabase; }
  template <class... A>
  OdString text(OdUInt32 code, const A&... values) const {
    return oddbAuditText(m_pDatabase, code, values...);
  }
  // Tells the audit information the errors counted so far (once).
  void finish() {
    if (m_count == 0)
      return;
    m_pAuditInfo->addErrorsFound(m_count);
    if (m_pAuditInfo->isFixMode())
      m_pAuditInfo->addErrorsFixed(m_count);
    m_count = 0;
  }

private:
  const OdRxObject* m_pObject;
  OdAuditInfo* m_pAuditInfo;
  const OdDbDatabase* m_pDatabase;
  OdInt32 m_count = 0;
};

// A snap increment with a component below 1e-13: "Snap X increment %g" (then Y), "Not >0",
// "Set to %g" with the default; fixed X takes Y when that is at least 1e-13, else the default,
// and Y then takes X.
inline void oddbAuditSnapIncrement(OdDbAuditReport& report, OdDbObject* object,
                                   OdGeVector2d& increment, double defaultValue) {
  constexpr double kSmallest = 1e-13;
  if (increment.x < kSmallest) {
    report.error(report.text(eSnapXIncrement, increment.x), report.text(eNot0),
                 report.text(eSetTo, defaultValue));
    if (report.fix()) {
      oddbOpenForRepair(object);
      increment.x = increment.y >= kSmallest ? increment.y : defaultValue;
    }
  }
  if (increment.y < kSmallest) {
    report.error(report.text(eSnapYIncrement, increment.y), report.text(eNot0),
                 report.text(eSetTo, defaultValue));
    if (report.fix()) {
      oddbOpenForRepair(object);
      increment.y = increment.x;
    }
  }
}
