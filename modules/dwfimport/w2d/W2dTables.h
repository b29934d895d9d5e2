#pragma once
// The fixed tables and name rules with which W2D attributes become database objects: the 32 named
// line patterns with their dashes, the fill-pattern hatches, the units names, the lineweight
// steps, colour words, and the names the importer makes for records, dictionary entries and
// layers.

#include "runtime/OdTypes.h"
#include "runtime/text/OdString.h"

#include <cstdint>
#include <span>

class OdDbDictionary;
class OdDbLinetypeTableRecord;
class OdDbSymbolTable;
class WT_String;
struct WT_Logical_Box;

namespace TD_DWF_IMPORT {

// A named line pattern: its linetype name and the relative lengths of its dashes (even
// positions) and gaps (odd positions).
struct W2dLinePattern {
  const OdChar* name;
  std::span<const std::int16_t> values;
};

// The pattern of W2D line pattern number `number`. Numbers outside 0 .. 31 give pattern 1
// ("CONTINUOUS").
const W2dLinePattern& w2dLinePattern(OdInt32 number);

// Gives the record `values.size()` dashes spread over the pattern length `length`: dash j is
// length × v[j] / total, negated for odd j (gaps). A non-positive length, or values adding up to
// 0, leave the record without dashes (continuous).
void setW2dDashes(OdDbLinetypeTableRecord* record, std::span<const std::int16_t> values,
                  double length);

// The predefined hatch pattern of a W2D fill pattern number, its angle, and whether the pattern
// scale is set to 1 for a non-negative fill-pattern scale.
struct W2dHatchPattern {
  const OdChar* name;
  double angle;
  bool scaleStep;
};
W2dHatchPattern w2dHatchPattern(OdInt32 number);

// INSUNITS of a W2D units name: its position in the units table ("" 0, "Inches" 1 …
// "Parsecs" 20), 0 for any other name.
OdInt16 w2dInsUnits(const OdString& unitsName);

// The database lineweight (hundredths of a millimetre) of a W2D line weight: weight × 2.11,
// brought to the nearer of its neighbouring steps (the lower on a tie), 0 at most 0 and 211 from
// 211 on.
OdInt32 w2dLineWeight(double weight);
// The database lineweight of a DWFx page's stroke, whose weight is in the page's logical units
// (1024 to the page unit of 1/96 inch): its width in millimetres brought to a step as above.
OdInt32 xamlLineWeight(double logicalWeight);

// A W2D RGBA word (red in bits 16–23) as the importer's background value 0x00BBGGRR.
OdInt32 w2dBackgroundValue(std::uint32_t rgba);

// The width and height of a W2D extents box in logical units. A box that nothing enlarged (its
// minimum above its maximum) is 1 × 1, and an axis of no extent counts as 1.
struct W2dExtentSize {
  std::int64_t width;
  std::int64_t height;
};
W2dExtentSize w2dExtentSize(const WT_Logical_Box& extents);

// Drawing units per logical unit that fit the extents into the paper with a margin: the smaller
// of the paper-to-extents ratios of the axes that have an extent (height alone for a box of no
// width) × 0.95.
double w2dFitScale(double paperWidth, double paperHeight, const WT_Logical_Box& extents);

// The string with each of | < > / * ? = ' " : ; , made an underscore ("\" stays).
OdString sanitizedName(const WT_String& text);

// prefix + number, counting up from `first` until the table has no record of that name.
OdString makeUniqueRecordName(const OdString& prefix, const OdDbSymbolTable* table, OdInt32 first);
// prefix + number, counting up from `first` until the dictionary has no entry of that name.
OdString makeUniqueDictionaryName(const OdString& prefix, const OdDbDictionary* dictionary,
                                  OdInt32 first);

} // namespace TD_DWF_IMPORT
