/*
 * Fixed tables and small conversions that turn W2D attribute numbers, names, weights and boxes
 * into values the drawing database takes. Nothing here keeps state between calls: the tables are
 * constant, and a function works from its arguments alone. The line-pattern and units tables are
 * looked up by position, so the order of their rows is part of their meaning. Both lineweight
 * conversions scale their input to hundredths of a millimetre and share one rounding routine. The
 * two name makers share one formatter and differ only in the container they ask.
 */
#include "modules/dwfimport/w2d/W2dTables.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "platform/dwf/W2dTypes.h"
#include "platform/dwf/XamlFile.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <numbers>
#include <numeric>

namespace TD_DWF_IMPORT {

namespace {

template <std::size_t N>
using Values = std::array<std::int16_t, N>;

// Only the proportions within a row matter, because setW2dDashes divides by the row's total. A 0
// in an even position becomes a dash of length 0, which a linetype draws as a dot. The table below
// refers to these arrays through spans, so they must keep static storage.
constexpr Values<2> kDashed{47, 12};
constexpr Values<2> kDotted{0, 24};
constexpr Values<4> kDashDot{36, 12, 0, 12};
constexpr Values<2> kShortDash{36, 72};
constexpr Values<2> kMediumDash{48, 48};
constexpr Values<2> kLongDash{72, 12};
constexpr Values<2> kShortDashX2{36, 144};
constexpr Values<2> kMediumDashX2{48, 72};
constexpr Values<2> kLongDashX2{72, 24};
constexpr Values<2> kMediumLongDash{64, 24};
constexpr Values<6> kMediumShortShort{36, 12, 24, 12, 24, 12};
constexpr Values<4> kLongShort{72, 12, 24, 12};
constexpr Values<6> kLongDotDot{72, 12, 0, 12, 0, 12};
constexpr Values<4> kLongDot{72, 12, 0, 12};
constexpr Values<8> kMediumDotShortDot{48, 12, 0, 12, 24, 12, 0, 12};
constexpr Values<2> kSparseDot{0, 72};
constexpr Values<2> kIsoDash{47, 12};
constexpr Values<2> kIsoDashSpace{47, 71};
constexpr Values<4> kIsoLongDot{94, 12, 0, 12};
constexpr Values<6> kIsoLongDoubleDot{94, 12, 0, 12, 0, 12};
constexpr Values<8> kIsoLongTripleDot{94, 12, 0, 12, 0, 12, 0, 12};
constexpr Values<2> kIsoDot{0, 79};
constexpr Values<4> kIsoLongShort{94, 12, 24, 12};
constexpr Values<6> kIsoLongDoubleShort{94, 12, 24, 12, 24, 12};
constexpr Values<4> kIsoDashDot{47, 12, 0, 12};
constexpr Values<6> kIsoDoubleDashDot{47, 12, 47, 12, 0, 12};
constexpr Values<6> kIsoDashDoubleDot{47, 12, 0, 12, 0, 12};
constexpr Values<8> kIsoDoubleDashDoubleDot{47, 12, 47, 12, 0, 12, 0, 12};
constexpr Values<8> kIsoDashTripleDot{47, 12, 0, 12, 0, 12, 0, 12};
constexpr Values<10> kIsoDoubleDashTripleDot{47, 12, 47, 12, 0, 12, 0, 12, 0, 12};

// The row position is the W2D pattern number, so rows can't be reordered or removed. The first two
// rows have no values, which makes setW2dDashes leave the record continuous.
const W2dLinePattern kLinePatterns[32] = {
    {u"", {}},
    {u"CONTINUOUS", {}},
    {u"Dashed", kDashed},
    {u"Dotted", kDotted},
    {u"Dash_Dot", kDashDot},
    {u"Short_Dash", kShortDash},
    {u"Medium_Dash", kMediumDash},
    {u"Long_Dash", kLongDash},
    {u"Short_Dash_X2", kShortDashX2},
    {u"Medium_Dash_X2", kMediumDashX2},
    {u"Long_Dash_X2", kLongDashX2},
    {u"Medium_Long_Dash", kMediumLongDash},
    {u"Medium_Dash_Short_Dash_Short_Dash", kMediumShortShort},
    {u"Long_Dash_Short_Dash", kLongShort},
    {u"Long_Dash_Dot_Dot", kLongDotDot},
    {u"Long_Dash_Dot", kLongDot},
    {u"Medium_Dash_Dot_Short_Dash_Dot", kMediumDotShortDot},
    {u"Sparse_Dot", kSparseDot},
    {u"ISO_Dash", kIsoDash},
    {u"ISO_Dash_Space", kIsoDashSpace},
    {u"ISO_Long_Dash_Dot", kIsoLongDot},
    {u"ISO_Long_Dash_Double_Dot", kIsoLongDoubleDot},
    {u"ISO_Long_Dash_Triple_Dot", kIsoLongTripleDot},
    {u"ISO_Dot", kIsoDot},
    {u"ISO_Long_Dash_Short_Dash", kIsoLongShort},
    {u"ISO_Long_Dash_Double_Short_Dash", kIsoLongDoubleShort},
    {u"ISO_Dash_Dot", kIsoDashDot},
    {u"ISO_Double_Dash_Dot", kIsoDoubleDashDot},
    {u"ISO_Dash_Double_Dot", kIsoDashDoubleDot},
    {u"ISO_Double_Dash_Double_Dot", kIsoDoubleDashDoubleDot},
    {u"ISO_Dash_Triple_Dot", kIsoDashTripleDot},
    {u"ISO_Double_Dash_Triple_Dot", kIsoDoubleDashTripleDot},
};

// The position of a name is the value w2dInsUnits returns, for example 2 for "Feet" and 4 for
// "Millimeters". A name inserted in the middle would shift the codes after it.
const OdChar* const kUnitsNames[] = {
    u"",
    u"Inches",
    u"Feet",
    u"Miles",
    u"Millimeters",
    u"Centimeters",
    u"Meters",
    u"Kilometers",
    u"Microinches",
    u"Mils",
    u"Yards",
    u"Angstroms",
    u"Nanometers",
    u"Microns",
    u"Decimeters",
    u"Decameters",
    u"Hectometers",
    u"Gigameters",
    u"Astronomical Units",
    u"Light Years",
    u"Parsecs",
};

// Must stay in ascending order, since nearestLineWeight searches between neighbouring entries.
constexpr OdInt32 kLineWeightSteps[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                        53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

// The step nearest the lineweight in hundredths of a millimetre (the lower on a tie), 0 at most
// 0 and 211 from 211 on.
OdInt32 nearestLineWeight(double x) {
  // Written as a negated comparison so that NaN also gives 0.
  if (!(x > 0.0))
    return 0;
  if (x >= 211.0)
    return 211;
  // Neighbouring intervals share their end points and together cover 0 to 211, so a value past
  // both checks above falls into one of them. For 17 the interval is 15 to 18, and 18 is returned
  // because 2 is more than 1; for 16.5 the distances are equal and 15 is returned.
  for (std::size_t i = 0; i + 1 < std::size(kLineWeightSteps); ++i) {
    const double a = kLineWeightSteps[i];
    const double b = kLineWeightSteps[i + 1];
    if (a <= x && x <= b)
      return x - a > b - x ? kLineWeightSteps[i + 1] : kLineWeightSteps[i];
  }
  return 211;
}

// The number follows the prefix with no separator or padding, so "Style" and 3 give "Style3".
OdString numbered(const OdString& prefix, OdInt32 number) {
  OdString name;
  name.format(u"%ls%d", prefix.wideChars(), number);
  return name;
}

} // namespace

// The reference is to the constant table, so it stays valid for as long as the program runs.
const W2dLinePattern& w2dLinePattern(OdInt32 number) {
  return number >= 0 && number < 32 ? kLinePatterns[number] : kLinePatterns[1];
}

void setW2dDashes(OdDbLinetypeTableRecord* record, std::span<const std::int16_t> values,
                  double length) {
  // The negated test also turns away a NaN length. Returning here, before any setter is called,
  // leaves the record as the caller passed it.
  if (!(length > 0.0) || values.empty())
    return;
  const double total = std::accumulate(values.begin(), values.end(), 0.0);
  // Guards the division in the loop below.
  if (total == 0.0)
    return;
  const auto count = static_cast<OdInt32>(values.size());
  // The count comes first so that the positions written in the loop exist.
  record->setNumDashes(count);
  record->setPatternLength(length);
  for (OdInt32 j = 0; j < count; ++j) {
    // For values 36, 12, 0, 12 and a length of 30 the total is 60, so the record gets 18, -6, 0
    // and -6. Their absolute values add up to the pattern length again.
    const double dash = length * values[static_cast<std::size_t>(j)] / total;
    record->setDashLengthAt(j, j % 2 == 0 ? dash : -dash);
  }
}

W2dHatchPattern w2dHatchPattern(OdInt32 number) {
  // A quarter turn in radians. It takes the 45 degree lines of ANSI31 to the other diagonal and
  // the horizontal lines of LINE to vertical, which is how two fill numbers can share one pattern
  // name.
  constexpr double kQuarter = std::numbers::pi / 2.0;
  switch (number) {
  case 1:
    return {u"SOLID", 0.0, false};
  case 2:
    return {u"SQUARE", 0.0, false};
  case 3:
    return {u"NET", 0.0, true};
  case 4:
    return {u"ANSI37", 0.0, false};
  case 5:
    return {u"LINE", 0.0, true};
  case 6:
    return {u"ANSI31", kQuarter, true};
  case 7:
    return {u"ANSI31", 0.0, true};
  case 8:
    return {u"DOTS", 0.0, false};
  case 9:
    return {u"LINE", kQuarter, true};
  case 10:
    return {u"SOLID", 0.0, false};
  // Any number without a case of its own becomes a solid fill, but with the scale flag set, unlike
  // cases 1 and 10.
  default:
    return {u"SOLID", 0.0, true};
  }
}

OdInt16 w2dInsUnits(const OdString& unitsName) {
  for (OdInt16 position = 0; position < OdInt16(std::size(kUnitsNames)); ++position) {
    if (unitsName == kUnitsNames[position])
      return position;
  }
  return 0;
}

// A weight of 10 becomes 21.1, which lies between the steps 20 and 25 and gives 20.
OdInt32 w2dLineWeight(double weight) {
  return nearestLineWeight(weight * 2.11);
}

// The divisions lead from logical units to page units to inches, and 2540 is the number of
// hundredths of a millimetre in an inch. With 1024 logical units to the page unit, a weight of
// 2048 is 2/96 inch, or about 52.9, and gives 53.
OdInt32 xamlLineWeight(double logicalWeight) {
  return nearestLineWeight(logicalWeight / WT_XAML_File::kLogicalPerPageUnit / 96.0 * 2540.0);
}

// Red and blue change places and the top byte is dropped, so 0xFF102030 becomes 0x00302010. With
// the top byte zero, the result is never negative.
OdInt32 w2dBackgroundValue(std::uint32_t rgba) {
  const std::uint32_t red = (rgba >> 16) & 0xFFu;
  const std::uint32_t green = (rgba >> 8) & 0xFFu;
  const std::uint32_t blue = rgba & 0xFFu;
  return static_cast<OdInt32>(red | (green << 8) | (blue << 16));
}

W2dExtentSize w2dExtentSize(const WT_Logical_Box& extents) {
  // The subtraction is done in 64 bits because the distance between two 32-bit coordinates can
  // exceed 32 signed bits. The result is at least 1 on each axis, so callers can divide by it.
  const auto span = [](std::int32_t minimum, std::int32_t maximum) -> std::int64_t {
    if (minimum > maximum)
      return 1;
    const std::int64_t size = std::int64_t(maximum) - std::int64_t(minimum);
    return size == 0 ? 1 : size;
  };
  return {span(extents.minpt.x, extents.maxpt.x), span(extents.minpt.y, extents.maxpt.y)};
}

// For paper of 100 by 50 and extents of 1000 by 1000 the ratios are 0.1 and 0.05; the smaller one
// times 0.95 gives 0.0475. A box that nothing enlarged counts as 1 by 1, so its scale follows from
// the shorter paper side.
double w2dFitScale(double paperWidth, double paperHeight, const WT_Logical_Box& extents) {
  const W2dExtentSize size = w2dExtentSize(extents);
  double scale;
  if (extents.maxpt.x == extents.minpt.x) {
    scale = paperHeight / double(size.height);
  } else {
    scale = paperWidth / double(size.width);
    // A box of no height is scaled by its width alone; the height of 1 that stands in for it must
    // not limit the scale.
    if (extents.maxpt.y != extents.minpt.y)
      scale = std::min(scale, paperHeight / double(size.height));
  }
  return scale * 0.95;
}

// Characters are replaced one for one, so the length stays the same. Different inputs can end up
// equal: "A/B" and "A:B" both give "A_B".
OdString sanitizedName(const WT_String& text) {
  std::u16string name = text.str();
  for (char16_t& unit : name) {
    switch (unit) {
    case u'|':
    case u'<':
    case u'>':
    case u'/':
    case u'*':
    case u'?':
    case u'=':
    case u'\'':
    case u'"':
    case u':':
    case u';':
    case u',':
      unit = u'_';
      break;
    default:
      break;
    }
  }
  return OdString(name.c_str(), static_cast<int>(name.size()));
}

// The name is only looked up, not reserved: a second call before the caller adds its record
// returns the same name. With "Style", first 1 and an existing "Style1", the result is "Style2".
// The table must not be null.
OdString makeUniqueRecordName(const OdString& prefix, const OdDbSymbolTable* table, OdInt32 first) {
  for (OdInt32 number = first;; ++number) {
    OdString name = numbered(prefix, number);
    if (!table->has(name))
      return name;
  }
}

// Works like makeUniqueRecordName, but asks a dictionary for its entry names; here too the caller
// must add the entry before asking for another name.
OdString makeUniqueDictionaryName(const OdString& prefix, const OdDbDictionary* dictionary,
                                  OdInt32 first) {
  for (OdInt32 number = first;; ++number) {
    OdString name = numbered(prefix, number);
    if (!dictionary->hasEntryNamed(name))
      return name;
  }
}

} // namespace TD_DWF_IMPORT
