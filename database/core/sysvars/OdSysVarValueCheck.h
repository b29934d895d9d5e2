#pragma once
// Check records: a setter builds one on its stack for one change {variable name, database, new
// value} and tests the value before anything changes. A refused value raises
// OdError_InvalidSysvarValue (database/core/sysvars/OdError_InvalidSysvarValue.h) carrying the
// name and, for the range checks, the range. Each check exists for the value types listed below
// it; the id checks of the database's reference variables follow.

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdDbConstants.h"
#include "runtime/OdTypes.h"

class OdDbDatabase;

template <class T>
class OdSysVarValueCheck {
public:
  OdSysVarValueCheck(const OdChar* name, OdDbDatabase* database, const T& value)
      : m_name(name), m_pDatabase(database), m_value(value) {}

  // double, OdInt16, OdUInt16: passes when min <= value <= max (a NaN passes: both comparisons
  // fail for it); otherwise the error with the range, real for doubles, integer for the rest.
  void validateRange(T min, T max) const;
  // OdDb::LineWeight: returns the value when it is one of -3, -2, -1 or a standard width (0, 5,
  // 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211);
  // otherwise the error with the name only.
  T validate() const;
  // OdDbObjectId: the null id passes when `allowNull` is set. Otherwise the table is opened for
  // read (its open error passes on; OdError_NotThatKindOfClass for an object that is no symbol
  // table) and the id must be one of its records, else the error with the name only.
  void validateTableMember(const OdDbObjectId& tableId, bool allowNull) const;
  // OdDbObjectId: the dictionary is opened for read (OdError_NotThatKindOfClass for another
  // object) and one of its entries must hold the id, else the error with the name only. No null
  // exemption: a caller that allows the null id tests it first.
  void validateDictionaryEntry(const OdDbObjectId& dictionaryId) const;

  const OdChar* name() const { return m_name; }
  OdDbDatabase* database() const { return m_pDatabase; }
  const T& value() const { return m_value; }

private:
  const OdChar* m_name;
  OdDbDatabase* m_pDatabase;
  T m_value;
};

template <>
void OdSysVarValueCheck<double>::validateRange(double min, double max) const;
template <>
void OdSysVarValueCheck<OdInt16>::validateRange(OdInt16 min, OdInt16 max) const;
template <>
void OdSysVarValueCheck<OdUInt16>::validateRange(OdUInt16 min, OdUInt16 max) const;
template <>
OdDb::LineWeight OdSysVarValueCheck<OdDb::LineWeight>::validate() const;
template <>
void OdSysVarValueCheck<OdDbObjectId>::validateTableMember(const OdDbObjectId& tableId,
                                                           bool allowNull) const;
template <>
void OdSysVarValueCheck<OdDbObjectId>::validateDictionaryEntry(
    const OdDbObjectId& dictionaryId) const;

using OdSysVarIdCheck = OdSysVarValueCheck<OdDbObjectId>;

// Checks of id values, one per kind of target. Each finds the database as the record's, else the
// new id's; without either it raises the error with the name only. A table check tests
// membership of its symbol table; a dictionary check gets its standard dictionary with creation
// on (a missing one is made) and tests membership of it. Checks marked "null passes" return at
// once for the null id; the others refuse it.
// Text style table; the null id passes when `allowNull` is set (TEXTSTYLE, DIMTXSTY).
void oddbCheckTextStyleId(const OdSysVarIdCheck& check, bool allowNull);
// Layer table (CLAYER).
void oddbCheckLayerId(const OdSysVarIdCheck& check);
// Linetype table; null passes (the header audit).
void oddbCheckLinetypeId(const OdSysVarIdCheck& check);
// Dimension style table (DIMSTYLE).
void oddbCheckDimStyleId(const OdSysVarIdCheck& check);
// UCS table; null passes (UCSNAME, PUCSNAME, UCSBASE, PUCSBASE).
void oddbCheckUcsId(const OdSysVarIdCheck& check);
// Block table; null passes (DIMBLK, DIMBLK1, DIMBLK2, DIMLDRBLK).
void oddbCheckBlockId(const OdSysVarIdCheck& check);
// "ACAD_MATERIAL"; null passes (CMATERIAL).
void oddbCheckMaterialId(const OdSysVarIdCheck& check);
// "ACAD_MLINESTYLE" (CMLSTYLE).
void oddbCheckMLineStyleId(const OdSysVarIdCheck& check);
// "ACAD_PLOTSTYLENAME"; null passes (CEPSNID).
void oddbCheckPlotStyleNameId(const OdSysVarIdCheck& check);
// "ACAD_TABLESTYLE" (CTABLESTYLE).
void oddbCheckTableStyleId(const OdSysVarIdCheck& check);
// "ACAD_MLEADERSTYLE" (CMLEADERSTYLE).
void oddbCheckMLeaderStyleId(const OdSysVarIdCheck& check);
// "ACAD_DETAILVIEWSTYLE" (CVIEWDETAILSTYLE).
void oddbCheckDetailViewStyleId(const OdSysVarIdCheck& check);
// "ACAD_SECTIONVIEWSTYLE" (CVIEWSECTIONSTYLE).
void oddbCheckSectionViewStyleId(const OdSysVarIdCheck& check);
// "ACAD_VISUALSTYLE"; null passes (INTERFEREOBJVS, INTERFEREVPVS, DRAGVS).
void oddbCheckVisualStyleId(const OdSysVarIdCheck& check);
