#pragma once
// Audit checks of stored variables: an auditor describes one stored value while a drawing is
// audited (the header's variables, or a dimension style's), checks it once and reports a bad
// value through the audit info; in fix mode it writes the fix value into the stored variable. A
// refused value is reported, never raised.

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdCmColor.h"
#include "runtime/OdTypes.h"
#include "runtime/text/OdString.h"

class OdAuditInfo;
class OdDbDatabase;
class OdDbObject;

template <class T>
class OdSysVarAuditCheck {
public:
  // Copies the current value and the fix value. Labels: with an owner its description
  // (oddbFormatObject) and message 526 with the name; without one (the header) messages 452 and
  // 477 with the name. Messages come from the database's host services when it has them.
  OdSysVarAuditCheck(OdDbDatabase* database, const OdChar* name, T* place, const T* fixValue,
                     OdAuditInfo* auditInfo, const OdDbObject* owner = nullptr);

  // Integers: the value compared with low..high in T (unsigned for the unsigned types); outside
  // it, reports "Not <low>..<high>" and "Set to <fix>" (messages 492 and 503). double: "Not
  // %g..%g" and "Set to %g" (493 and 502); a value that does not compare passes.
  void checkRange(T low, T high);
  // double: a value below 0 reports "Not >=0" and "Set to <fix>" (messages 489 and 502); 0,
  // negative zero and values that do not compare pass.
  void checkNotNegative();
  // double: a value not above 0 reports "Not >0" and "Set to <fix>" (488, 502); a value that does
  // not compare passes.
  void checkPositive();
  // OdUInt8: anything but 0 and 1 reports "Invalid" and "Set to False" or "Set to True" by the
  // fix value (497, 511, 512).
  void checkFlag();
  // OdInt16: the value with bits 32 and 64 cleared must be 0..4 as an unsigned number, else
  // "Invalid" and "Set to <fix>" (497, 503).
  void checkPointMode();
  // OdInt32: a value the lineweight check refuses reports "Invalid" and "Set to <fix>".
  void checkLineWeight();
  // OdCmColor: a colour by index outside 0..256 is the colour audit's finding (oddbAuditColor:
  // counted, reported with its own texts, ByLayer in fix mode); the two labels follow with empty
  // texts, and in fix mode the repaired colour is stored.
  void checkColor();

  // OdDbObjectId references. A failed validation, open or cast is a finding "Invalid" with the
  // default text given below; the fix value is looked up in fix mode only.
  // A text style record of the table that is no shape file: "Is Shape file", "Is not in Table"
  // or the error's description; default text "Standard", fixed to the standard text style.
  void checkTextStyleId(bool allowNull);
  // A layer record ("0", fixed to layer "0"); null fails.
  void checkLayerId();
  // A linetype record ("ByLayer", fixed to ByLayer).
  void checkLinetypeId(bool allowNull);
  // A dimension style record ("Standard" or "ISO-25" by MEASUREMENT, fixed to that style).
  void checkDimStyleId();
  // A multiline style of "ACAD_MLINESTYLE" ("Standard", fixed to its entry "Standard", made when
  // missing); null fails.
  void checkMLineStyleId();
  // The others: null passes; else a UCS record, an entry of the table style, multileader style,
  // detail or section view style, visual style or material dictionary of that class ("Set to
  // Null", fixed to the null id).
  void checkUcsId();
  void checkTableStyleId();
  void checkMLeaderStyleId();
  void checkDetailViewStyleId();
  void checkSectionViewStyleId();
  void checkVisualStyleId();
  void checkMaterialId();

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
void OdSysVarAuditCheck<double>::checkRange(double low, double high);
template <>
void OdSysVarAuditCheck<double>::checkNotNegative();
template <>
void OdSysVarAuditCheck<double>::checkPositive();
template <>
void OdSysVarAuditCheck<OdUInt8>::checkFlag();
template <>
void OdSysVarAuditCheck<OdInt16>::checkPointMode();
template <>
void OdSysVarAuditCheck<OdInt32>::checkLineWeight();
template <>
void OdSysVarAuditCheck<OdCmColor>::checkColor();
template <>
void OdSysVarAuditCheck<OdDbObjectId>::checkTextStyleId(bool allowNull);
template <>
void OdSysVarAuditCheck<OdDbObjectId>::checkLayerId();
template <>
void OdSysVarAuditCheck<OdDbObjectId>::checkLinetypeId(bool allowNull);
template <>
void OdSysVarAuditCheck<OdDbObjectId>::checkDimStyleId();
template <>
void OdSysVarAuditCheck<OdDbObjectId>::checkMLineStyleId();
template <>
void OdSysVarAuditCheck<OdDbObjectId>::checkUcsId();
template <>
void OdSysVarAuditCheck<OdDbObjectId>::checkTableStyleId();
template <>
void OdSysVarAuditCheck<OdDbObjectId>::checkMLeaderStyleId();
template <>
void OdSysVarAuditCheck<OdDbObjectId>::checkDetailViewStyleId();
template <>
void OdSysVarAuditCheck<OdDbObjectId>::checkSectionViewStyleId();
template <>
void OdSysVarAuditCheck<OdDbObjectId>::checkVisualStyleId();
template <>
void OdSysVarAuditCheck<OdDbObjectId>::checkMaterialId();

extern template class OdSysVarAuditCheck<OdInt8>;
extern template class OdSysVarAuditCheck<OdUInt8>;
extern template class OdSysVarAuditCheck<OdInt16>;
extern template class OdSysVarAuditCheck<OdUInt16>;
extern template class OdSysVarAuditCheck<OdInt32>;
extern template class OdSysVarAuditCheck<double>;
extern template OdSysVarAuditCheck<OdDbObjectId>::OdSysVarAuditCheck(OdDbDatabase*, const OdChar*,
                                                                     OdDbObjectId*,
                                                                     const OdDbObjectId*,
                                                                     OdAuditInfo*,
                                                                     const OdDbObject*);
extern template OdSysVarAuditCheck<OdCmColor>::OdSysVarAuditCheck(OdDbDatabase*, const OdChar*,
                                                                  OdCmColor*, const OdCmColor*,
                                                                  OdAuditInfo*, const OdDbObject*);
