#pragma once
// Comparison of two dimension-variable blocks for tests.

#include "database/core/symboltables/OdDimensionInfo.h"
#include "database/core/values/OdResBuf.h"

#include <vector>

// The group codes of the variables on which two blocks differ, in the blocks' order.
inline std::vector<int> odTestDifferingDimVars(const OdDimensionInfo& a, const OdDimensionInfo& b) {
  std::vector<int> codes;
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  if (!a.getByDxfCode(dxfCode)->isEqualTo(b.getByDxfCode(dxfCode).get()))                          \
    codes.push_back(dxfCode);
#include "database/core/symboltables/OdDimVars.def"
  return codes;
}
