#pragma once
// ACIS data of the shared corpus for tests, read without a database: the SAT bodies that DXF
// files embed in groups 1 and 3 after "AcDbModelerGeometry" (ASCII DXF and binary DXF with 2-byte
// group codes), the ASM data that newer files keep in their ACDSDATA section, and comparisons of
// SAT text token by token.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace acistest {

// The SAT bodies of a DXF file in file order: each entity's groups 1 (a new line) and 3 (the
// line continued) after the marker, caret escapes undone ("^ " is "^") and the SAT character
// transform undone (bytes 33 to 127 become 159 minus the byte).
std::vector<std::string> satBodiesFromDxf(const std::string& path);

// The bytes of every non-empty "ASM_Data" record in the ACDSDATA section of an ASCII DXF file
// (its group-310 hexadecimal lines), read from the text.
std::vector<std::string> asmDataFromDxf(const std::string& path);

// SAT text split into its parts for comparison: the counts line's four numbers, the resolution
// line (from version 200) and one token list per record up to the end marker.
struct SatParts {
  std::vector<std::string> counts;
  std::vector<std::string> resolutions;
  std::vector<std::vector<std::string>> records;
};
SatParts splitSat(const std::string& text);

// Tokens are equal when they are the same text, or both numbers of the same value ("2" and
// "2.0000", "9.999999999999999547e-07" and "9.9999999999999995e-007").
bool tokensEqual(const std::string& a, const std::string& b);

// Counts, resolutions and every record token-equal; with a relative tolerance numbers may differ
// by that much of the largest number of their record (or line).
::testing::AssertionResult satTokenEqual(const std::string& expected, const std::string& actual,
                                         double relativeTolerance = 0.0);

// A readable form of SAB or SAT bytes for failure messages.
std::string printable(const std::string& bytes, std::size_t limit = 400);

struct CorpusBody {
  std::string file;  // corpus-relative path
  std::size_t index; // position among the file's bodies
  std::string sat;
};

// The 25 SAT bodies of the corpus DXF files (root: the corpus folder).
std::vector<CorpusBody> corpusSatBodies(const std::string& corpusRoot);

} // namespace acistest
