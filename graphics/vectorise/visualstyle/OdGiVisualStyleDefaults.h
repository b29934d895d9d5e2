#pragma once
// The defaults of the visual style types as one algorithm over a writer, so that a style's
// storage can take them without a variant per property. OdGiVisualStyle's own defaults write
// through its virtual setters; a storage class may give a writer of its own that stores exactly
// what those setters store. A writer gives:
//   face(), edge(), display()              the parts, whose setters the defaults call
//   setColor(index, word, operation)       as setProperty(index, OdCmPackedColor(word), operation)
//   setValue(index, value, operation)      as setProperty of a variant of the property's kind
//                                          holding `value` (a colour as its packed word)
//   setOperation(index, operation)         as setPropertyOperation
// Included by the classes that keep style storage only.

#include "graphics/vectorise/visualstyle/OdGiVisualStyle.h"
#include "runtime/OdTypes.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace OdGiVisualStyleDefaults {

using Operation = OdGiVisualStyle::Operation;

inline constexpr double kWhite = double(0xC2FFFFFFu);
inline constexpr double kAci7 = double(0xC3000007u);
inline constexpr double kNoColor = double(0xC8000000u);
inline constexpr double kGrey128 = double(0xC2808080u);
inline constexpr double kGrey120 = double(0xC2787878u);

// The standard values of the properties the parts write (0-27 and 53), by index; numbers stand
// for the value of the property's kind (a colour as its packed word).
// clang-format off
inline constexpr double kStandardValues[OdGiVisualStyle::kPropertyCount] = {
    2, 2, 0, 0, 0.6, 30.0, kWhite,                                              // 0-6
    1, 4, kAci7, kNoColor, 1, 1, 1.0, 8, kAci7, 1.0, 1, 6, 2, kAci7, 5, 0, 0, 0, // 7-24
    1, 0.0, 0,                                                                  // 25-27
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 28-52
    2,                                                                          // 53
    0, 0, 0, 0};                                                                // 54-57
// clang-format on
static_assert(kStandardValues[21] == 5 && kStandardValues[25] == 1 && kStandardValues[53] == 2);

// Where a style type differs from the standard values; types 29 and 30 use the rows of 28.
struct TypeValue {
  OdInt32 type;
  OdInt32 index;
  double value;
};
// clang-format off
inline constexpr TypeValue kTypeValues[] = {
    {0, 1, 1}, {0, 2, 1}, {0, 3, 2}, {0, 7, 0}, {0, 8, 0}, {0, 25, 13},
    {1, 1, 1}, {1, 2, 1}, {1, 3, 2}, {1, 8, 0}, {1, 14, 0}, {1, 15, kNoColor}, {1, 25, 13},
    {2, 2, 1}, {2, 3, 2}, {2, 7, 0}, {2, 8, 0}, {2, 14, 0}, {2, 25, 13},
    {3, 2, 1}, {3, 3, 2}, {3, 8, 0}, {3, 14, 0}, {3, 15, kNoColor}, {3, 25, 13},
    {4, 0, 0}, {4, 14, 0}, {4, 15, kNoColor},
    {5, 0, 0}, {5, 14, 0}, {5, 15, kNoColor}, {5, 21, 3},
    {6, 0, 1}, {6, 2, 2}, {6, 7, 2}, {6, 8, 2}, {6, 11, 2}, {6, 13, 40.0}, {6, 14, 0},
    {6, 15, kNoColor}, {6, 21, 3},
    {7, 0, 1}, {7, 1, 0}, {7, 2, 1}, {7, 7, 0},
    {8, 1, 3}, {8, 3, 2}, {8, 7, 0}, {8, 8, 0}, {8, 15, kNoColor}, {8, 21, 3}, {8, 25, 13},
    {9, 0, 3}, {9, 7, 2}, {9, 8, 2}, {9, 13, 179.0}, {9, 21, 3},
    {11, 26, -50.0},
    {12, 26, 50.0},
    // The edge width set afterwards without its modifier clears bit 4 again: 14 ends at 8.
    {13, 14, 12},
    {14, 11, 7}, {14, 12, 7},
    {16, 2, 3}, {16, 6, kGrey128}, {16, 15, kGrey128},
    {23, 2, 3}, {23, 7, 2}, {23, 8, 2}, {23, 10, kAci7}, {23, 13, 40.0}, {23, 21, 3},
    {24, 0, 1}, {24, 2, 2}, {24, 7, 2}, {24, 8, 2}, {24, 10, kAci7}, {24, 13, 40.0},
    {24, 14, 11}, {24, 21, 6},
    {25, 2, 1}, {25, 4, 0.5}, {25, 8, 0}, {25, 21, 3}, {25, 25, 13},
    {26, 2, 1}, {26, 3, 2}, {26, 8, 10}, {26, 11, 2}, {26, 15, kNoColor}, {26, 21, 3},
    {26, 25, 5},
    {27, 2, 1}, {27, 3, 2}, {27, 7, 0}, {27, 15, kNoColor}, {27, 20, kGrey120}, {27, 21, 3},
    {27, 25, 5},
    {28, 1, 3}, {28, 3, 2}, {28, 7, 0}, {28, 8, 0}, {28, 15, kNoColor}, {28, 21, 3},
    {28, 25, 13}};
// clang-format on

// The rows of each type in kTypeValues, which keeps them together in type order: [first, last).
struct TypeRows {
  unsigned first = 0;
  unsigned last = 0;
};
inline constexpr auto kTypeRows = [] {
  std::array<TypeRows, OdGiVisualStyle::kEmptyStyle + 1> rows{};
  for (unsigned i = 0; i < std::size(kTypeValues); ++i) {
    TypeRows& row = rows[static_cast<std::size_t>(kTypeValues[i].type)];
    if (row.first == row.last)
      row.first = i;
    row.last = i + 1;
  }
  return rows;
}();
static_assert([] {
  for (unsigned i = 1; i < std::size(kTypeValues); ++i)
    if (kTypeValues[i].type < kTypeValues[i - 1].type)
      return false;
  return true;
}());

// Properties 0 to 27 and 53 from `v` (indexed by property, a colour as its packed word) in the
// order of the standard defaults. The colour setters of the parts store with operation 1 and,
// without their modifier, do nothing else: the colours go to their properties directly.
template <class Writer>
void writeThroughParts(Writer& writer, const double* v) {
  const auto word = [v](OdInt32 index) { return OdUInt32(v[index]); };
  auto& face = writer.face();
  face.setLightingModel(OdInt32(v[0]));
  face.setLightingQuality(OdInt32(v[1]));
  face.setFaceColorMode(OdInt32(v[2]));
  face.setOpacityLevel(v[4], false);
  face.setSpecularAmount(v[5], false);
  writer.setColor(6, word(6), OdGiVisualStyle::kSet);
  face.setFaceModifiers(OdUInt32(v[3]));

  auto& edge = writer.edge();
  edge.setEdgeModel(OdInt32(v[7]));
  edge.setEdgeStyles(OdUInt32(v[8]));
  writer.setColor(9, word(9), OdGiVisualStyle::kSet);
  writer.setColor(10, word(10), OdGiVisualStyle::kSet);
  edge.setObscuredLinePattern(OdInt32(v[11]));
  edge.setCreaseAngle(v[13]);
  edge.setEdgeModifiers(OdUInt32(v[14]));
  writer.setColor(15, word(15), OdGiVisualStyle::kSet);
  edge.setOpacityLevel(v[16], false);
  edge.setEdgeWidth(OdInt32(v[17]), false);
  edge.setJitterAmount(OdInt32(v[18]), false);
  edge.setOverhangAmount(OdInt32(v[19]), false);
  edge.setWiggleAmount(OdInt32(v[53]), false);
  writer.setColor(20, word(20), OdGiVisualStyle::kSet);
  edge.setSilhouetteWidth(OdInt16(v[21]));
  edge.setHaloGap(OdInt32(v[22]), false);
  edge.setIsolines(OdUInt16(v[23]));
  edge.setHidePrecision(v[24] != 0.0);
  edge.setExtraEdgeSetting(0);
  edge.setIntersectionLinePattern(OdInt32(v[12]));

  auto& display = writer.display();
  display.setDisplaySettings(OdUInt32(v[25]));
  display.setBrightness(v[26]);
  display.setShadowType(OdInt32(v[27]));
}

template <class Writer>
void setAllOperations(Writer& writer, Operation operation) {
  for (OdInt32 index = 0; index < OdGiVisualStyle::kPropertyCount; ++index)
    writer.setOperation(index, operation);
}

// Properties 28 to 52 and 55 to 57; the operations of 0 to 27 become 1.
template <class Writer>
void setCommonEffectDefaults(Writer& writer, bool firstSetting) {
  struct Effect {
    OdInt32 index;
    double value;
  };
  const Effect effects[] = {{28, firstSetting ? 1.0 : 0.0},
                            {29, 1},
                            {30, firstSetting ? 0.0 : 1.0},
                            {31, 0},
                            {32, 0},
                            {33, 0},
                            {34, 0},
                            {35, 0},
                            {36, 0},
                            {37, 50},
                            {38, 0.0},
                            {39, 1.0},
                            {40, 0},
                            {41, double(0xC2000000u)},
                            {42, 50},
                            {43, 3},
                            {44, double(0xC20000FFu)},
                            {45, 0},
                            {46, 50},
                            {47, 50},
                            {48, 50},
                            {49, 0},
                            {50, 50},
                            {55, 0},
                            {56, 1.0},
                            {57, 1.0}};
  for (const Effect& effect : effects)
    writer.setValue(effect.index, effect.value, OdGiVisualStyle::kSet);
  writer.setValue(51, double(0xC0000000u), OdGiVisualStyle::kInherit);
  writer.setValue(52, 1.0, OdGiVisualStyle::kInherit);
  for (OdInt32 index = 0; index <= 27; ++index)
    writer.setOperation(index, OdGiVisualStyle::kSet);
}

template <class Writer>
void setStandardDefaults(Writer& writer) {
  writeThroughParts(writer, kStandardValues);
  setCommonEffectDefaults(writer, false);
}

// The defaults of a style type, as OdGiVisualStyle::applyDefaultsForType describes them.
template <class Writer>
void applyDefaultsForType(Writer& writer, OdInt32 type) {
  if (type < 0 || type > OdGiVisualStyle::kEmptyStyle || type == 10)
    return;
  const OdInt32 row = (type == 29 || type == 30) ? 28 : type;
  if (type <= OdGiVisualStyle::kColorChange) {
    // Written whole, through the parts, with the type's own values in place.
    double values[OdGiVisualStyle::kPropertyCount];
    std::copy(std::begin(kStandardValues), std::end(kStandardValues), values);
    for (unsigned i = kTypeRows[row].first; i < kTypeRows[row].last; ++i)
      values[kTypeValues[i].index] = kTypeValues[i].value;
    writeThroughParts(writer, values);
    setCommonEffectDefaults(writer, type == OdGiVisualStyle::k2DWireframe);
    return;
  }
  setStandardDefaults(writer);
  switch (type) {
  case OdGiVisualStyle::kFaceOnly:
  case OdGiVisualStyle::kEdgeOnly:
  case OdGiVisualStyle::kDisplayOnly: {
    setAllOperations(writer, OdGiVisualStyle::kInherit);
    const auto set = [&writer](OdInt32 first, OdInt32 last) {
      for (OdInt32 index = first; index <= last; ++index)
        writer.setOperation(index, OdGiVisualStyle::kSet);
    };
    if (type == OdGiVisualStyle::kFaceOnly) {
      set(0, 6);
    } else if (type == OdGiVisualStyle::kEdgeOnly) {
      set(7, 24);
      set(53, 53);
    } else {
      set(25, 27);
    }
    return;
  }
  case OdGiVisualStyle::kJitterOff:
  case OdGiVisualStyle::kOverhangOff:
  case OdGiVisualStyle::kEdgeColorOff:
    setAllOperations(writer, OdGiVisualStyle::kInherit);
    if (type == OdGiVisualStyle::kJitterOff)
      writer.setValue(14, 10, OdGiVisualStyle::kCombine);
    else if (type == OdGiVisualStyle::kOverhangOff)
      writer.setValue(14, 9, OdGiVisualStyle::kCombine);
    else
      writer.setOperation(14, OdGiVisualStyle::kCombine);
    return;
  case OdGiVisualStyle::kEmptyStyle:
    setAllOperations(writer, OdGiVisualStyle::kInherit);
    return;
  default:
    // 23 to 30: values changed over the standard operations.
    for (unsigned i = kTypeRows[row].first; i < kTypeRows[row].last; ++i)
      writer.setValue(kTypeValues[i].index, kTypeValues[i].value, OdGiVisualStyle::kSet);
    return;
  }
}

} // namespace OdGiVisualStyleDefaults
