#pragma once
// Audit checks of stored variables: an auditor describes one stored value while a drawing is
// audited (the header's variables, or a dimension style's), checks it once and reports a bad
// value through the audit info; in fix mode it writes the fix value into the stored variable. A
// refused value is reported, never raised.

#include "runtime/OdTypes.h"
#include "runtime/text/OdString.h"

class OdAuditInfo;
class OdDbDatabase;
class OdDbObject;

template <class T>
class OdSysVarAuditCheck {
public:
  // Copies the current value and the fix value. Labels: with an owner its description
  // (oddbObjectToStr) and message 526 with the name; without one (the header) messages 452 and
  // 477 with the name. Messages come from the database's host services when it has them.
  OdSysVarAuditCheck(OdDbDatabase* database, const OdChar* name, T* place, const T* fixValue,
                     OdAuditInfo* auditInfo, const OdDbObject* owner = nullptr);

  // OdUInt8: the value compared unsigned with low..high; outside it, reports "Not <low>..<high>"
  // and "Set to <fix>" (messages 492 and 503).
  void checkRange(T low, T high);
  // double: a value below 0 reports "Not >=0" and "Set to <fix>" (messages 489 and 502); 0,
  // negative zero and values that do not compare pass.
  void checkNotNegative();

  // One more error found, printed with the two labels, the complaint and the repair; in fix mode
  // one more fixed and the fix value stored.
  void report(const OdString& complaint, const OdString& repair);

  const OdString& ownerLabel() const { return m_ownerLabel; }
  const OdString& variableLabel() const { return m_variableLabel; }

private:
  OdString m_name;
  OdDbDatabase* m_pDatabase;
  T m_value;
  OdAuditInfo* m_pAuditInfo;
  OdString m_ownerLabel;
  OdString m_variableLabel;
  T* m_pPlace;
  T m_fixValue;
};

template <>
void OdSysVarAuditCheck<OdUInt8>::checkRange(OdUInt8 low, OdUInt8 high);
template <>
void OdSysVarAuditCheck<double>::checkNotNegative();

extern template class OdSysVarAuditCheck<OdUInt8>;
extern template class OdSysVarAuditCheck<double>;
