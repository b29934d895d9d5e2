#pragma once
// The value kinds of DXF group codes as tables made at compile time from OdDxfCodeKinds.def, for
// the ranges that have kinds: -6..479, 1000..1071 and 5000..5020.

#include "database/core/values/OdDbFilerUtils.h"

#include <array>

constexpr int kOdDxfKindLowFirst = -6;
constexpr int kOdDxfKindLowLast = 479;
constexpr int kOdDxfKindXDataFirst = 1000;
constexpr int kOdDxfKindXDataLast = 1071;
constexpr int kOdDxfKindEngineFirst = 5000;
constexpr int kOdDxfKindEngineLast = 5020;

// Whether the code lies in a range that has kinds.
constexpr bool oddbIsDxfKindCode(int code) {
  return (code >= kOdDxfKindLowFirst && code <= kOdDxfKindLowLast) ||
         (code >= kOdDxfKindXDataFirst && code <= kOdDxfKindXDataLast) ||
         (code >= kOdDxfKindEngineFirst && code <= kOdDxfKindEngineLast);
}

// The kinds of the codes First..Last; NoValue for a code outside the ranges that have kinds.
template <int First, int Last>
constexpr std::array<OdDxfValueKind, Last - First + 1> oddbDxfKindTable() {
  std::array<OdDxfValueKind, Last - First + 1> table{};
  struct Row {
    int first;
    int last;
    OdDxfValueKind kind;
  };
  constexpr Row kRows[] = {
#define OD_DXF_CODE_KIND(first, last, kind) {first, last, OdDxfValueKind::kind},
#include "database/core/values/OdDxfCodeKinds.def"
  };
  for (const Row& row : kRows) {
    for (int code = row.first; code <= row.last; ++code) {
      if (code >= First && code <= Last && oddbIsDxfKindCode(code))
        table[code - First] = row.kind;
    }
  }
  return table;
}
