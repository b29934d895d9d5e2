#pragma once
// OdDimensionInfo: the block of dimension variables that a dimension style record keeps. Its
// variables come with the dimension-variable code; for now the block holds nothing.

class OdDimensionInfo {
public:
  OdDimensionInfo() = default;
  ~OdDimensionInfo() = default;
};
