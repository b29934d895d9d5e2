#pragma once
// OdDimensionInfo: the block of dimension variables that a dimension style record and the
// drawing header keep. Its variables come with the dimension-variable code; for now the block
// holds nothing. The database implementation has it as its first base, so it is built first.

class OdDimensionInfo {
public:
  OdDimensionInfo() = default;
  ~OdDimensionInfo() = default;
};
