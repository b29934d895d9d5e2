#pragma once
// OdDbHeaderCheck: what the setter of a header or dimension variable accepts, as the check column
// of OdDbHeaderVars.def and OdDimVars.def names it. The names of OdDbHeaderChecks are the column's
// vocabulary; the setters apply a check only while the database is not being undone.
// Included by the setters and their tests, not by other headers.

#include "database/core/values/OdDbConstants.h"
#include "runtime/OdTypes.h"

#include <cassert>
#include <type_traits>

class OdDbDatabase;
class OdDbObjectId;

class OdDbHeaderCheck {
public:
  enum Form : OdUInt8 {
    kNone,
    // Integers: min <= value <= max, compared signed in the variable's width; else the error
    // with the integer range.
    kRange,
    // The same, with the value compared as an unsigned number of its width.
    kUnsignedRange,
    // Reals: refused only when value < min or value > max, so a NaN passes; else the error with
    // the real range.
    kRealRange,
    // Reals above 0 (a NaN passes); else the error with the name only.
    kPositive,
    // Reals not below 0 (a NaN passes); else the error with the name only.
    kNotNegative,
    // PDMODE: the value widened with its sign, bits 32 and 64 cleared, at most 4 as an unsigned
    // number; else the error with the name only.
    kPointMode,
    // -3, -2, -1 or a standard lineweight; else the error with the name only.
    kLineWeightSet,
    // DIMJOGANG: 5 degrees to 90 degrees, each end widened by 1e-10 (a NaN passes); the error
    // gives the range without the widening.
    kJogAngle,
    // Ids: a record of the database's table, or an entry of its standard dictionary (made when
    // missing); "or null" forms let the null id pass. Else the error with the name only.
    kLayerId,            // layer table
    kLinetypeRecord,     // linetype table
    kLinetypeId,         // linetype table, or null
    kDimStyleId,         // dimension style table
    kUcsId,              // UCS table, or null
    kTextStyleRecord,    // text style table
    kTextStyleId,        // text style table, or null
    kBlockId,            // block table, or null
    kMLineStyleId,       // "ACAD_MLINESTYLE"
    kPlotStyleNameId,    // "ACAD_PLOTSTYLENAME", or null
    kTableStyleId,       // "ACAD_TABLESTYLE"
    kMLeaderStyleId,     // "ACAD_MLEADERSTYLE"
    kDetailViewStyleId,  // "ACAD_DETAILVIEWSTYLE"
    kSectionViewStyleId, // "ACAD_SECTIONVIEWSTYLE"
    kVisualStyleId,      // "ACAD_VISUALSTYLE", or null
    kMaterialId,         // "ACAD_MATERIAL", or null
  };

  constexpr OdDbHeaderCheck(Form form = kNone, double min = 0.0, double max = 0.0)
      : m_form(form), m_min(min), m_max(max) {}

  constexpr Form form() const { return m_form; }
  // The bounds of the range forms (integer bounds are held exactly).
  constexpr double min() const { return m_min; }
  constexpr double max() const { return m_max; }
  constexpr bool isIdCheck() const { return m_form >= kLayerId; }

private:
  Form m_form;
  double m_min;
  double m_max;
};

// The check column's vocabulary.
namespace OdDbHeaderChecks {
inline constexpr OdDbHeaderCheck NoCheck{};
constexpr OdDbHeaderCheck Range(OdInt32 min, OdInt32 max) {
  return {OdDbHeaderCheck::kRange, double(min), double(max)};
}
constexpr OdDbHeaderCheck UnsignedRange(OdInt32 min, OdInt32 max) {
  return {OdDbHeaderCheck::kUnsignedRange, double(min), double(max)};
}
constexpr OdDbHeaderCheck RealRange(double min, double max) {
  return {OdDbHeaderCheck::kRealRange, min, max};
}
inline constexpr OdDbHeaderCheck Positive{OdDbHeaderCheck::kPositive};
inline constexpr OdDbHeaderCheck NotNegative{OdDbHeaderCheck::kNotNegative};
inline constexpr OdDbHeaderCheck PointMode{OdDbHeaderCheck::kPointMode};
inline constexpr OdDbHeaderCheck LineWeightSet{OdDbHeaderCheck::kLineWeightSet};
// The bounds the error gives: 5 degrees and 90 degrees in radians.
inline constexpr OdDbHeaderCheck JogAngle{OdDbHeaderCheck::kJogAngle, 0.08726646259971647,
                                          1.5707963267948966};
inline constexpr OdDbHeaderCheck LayerId{OdDbHeaderCheck::kLayerId};
inline constexpr OdDbHeaderCheck LinetypeRecord{OdDbHeaderCheck::kLinetypeRecord};
inline constexpr OdDbHeaderCheck LinetypeId{OdDbHeaderCheck::kLinetypeId};
inline constexpr OdDbHeaderCheck DimStyleId{OdDbHeaderCheck::kDimStyleId};
inline constexpr OdDbHeaderCheck UcsId{OdDbHeaderCheck::kUcsId};
inline constexpr OdDbHeaderCheck TextStyleRecord{OdDbHeaderCheck::kTextStyleRecord};
inline constexpr OdDbHeaderCheck TextStyleId{OdDbHeaderCheck::kTextStyleId};
inline constexpr OdDbHeaderCheck BlockId{OdDbHeaderCheck::kBlockId};
inline constexpr OdDbHeaderCheck MLineStyleId{OdDbHeaderCheck::kMLineStyleId};
inline constexpr OdDbHeaderCheck PlotStyleNameId{OdDbHeaderCheck::kPlotStyleNameId};
inline constexpr OdDbHeaderCheck TableStyleId{OdDbHeaderCheck::kTableStyleId};
inline constexpr OdDbHeaderCheck MLeaderStyleId{OdDbHeaderCheck::kMLeaderStyleId};
inline constexpr OdDbHeaderCheck DetailViewStyleId{OdDbHeaderCheck::kDetailViewStyleId};
inline constexpr OdDbHeaderCheck SectionViewStyleId{OdDbHeaderCheck::kSectionViewStyleId};
inline constexpr OdDbHeaderCheck VisualStyleId{OdDbHeaderCheck::kVisualStyleId};
inline constexpr OdDbHeaderCheck MaterialId{OdDbHeaderCheck::kMaterialId};
} // namespace OdDbHeaderChecks

// Applies the check to a new value of a variable as the setters do: OdError_InvalidSysvarValue
// naming `name` (or an id check's open error) when it refuses the value. The integer forms compare
// in the width given; strings and colours have no check.
void oddbCheckVariableValue(const OdDbHeaderCheck& check, const OdChar* name,
                            OdDbDatabase* database, OdUInt8 value);
void oddbCheckVariableValue(const OdDbHeaderCheck& check, const OdChar* name,
                            OdDbDatabase* database, OdInt16 value);
void oddbCheckVariableValue(const OdDbHeaderCheck& check, const OdChar* name,
                            OdDbDatabase* database, OdInt32 value);
void oddbCheckVariableValue(const OdDbHeaderCheck& check, const OdChar* name,
                            OdDbDatabase* database, double value);
void oddbCheckVariableValue(const OdDbHeaderCheck& check, const OdChar* name,
                            OdDbDatabase* database, const OdDbObjectId& value);
// The same for a value of an accessor's type: flags as 0 or 1, lineweights as their codes; a
// string or colour takes no check.
template <class T>
void oddbCheckAccessorValue(const OdDbHeaderCheck& check, const OdChar* name,
                            OdDbDatabase* database, const T& value) {
  if constexpr (std::is_same_v<T, bool>)
    oddbCheckVariableValue(check, name, database, static_cast<OdUInt8>(value ? 1 : 0));
  else if constexpr (std::is_same_v<T, OdDb::LineWeight>)
    oddbCheckVariableValue(check, name, database, static_cast<OdInt32>(value));
  else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, OdDbObjectId>)
    oddbCheckVariableValue(check, name, database, value);
  else
    assert(check.form() == OdDbHeaderCheck::kNone && "no check for strings and colours");
}
