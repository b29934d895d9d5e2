#pragma once
// Test support: corpus drawings read into memory.

#include "LumdexTestPaths.h"

#include "runtime/OdTypes.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The bytes of the corpus file at `relativePath`; empty when it cannot be read.
inline std::vector<OdUInt8> odTestReadCorpusFile(const std::string& relativePath) {
  std::ifstream file(std::string(LUMDEX_CORPUS_DIR) + "/" + relativePath, std::ios::binary);
  return std::vector<OdUInt8>(std::istreambuf_iterator<char>(file),
                              std::istreambuf_iterator<char>());
}

// The drawings of the paged 2004 container: 2004, 2010 and 2013.
inline std::vector<std::string> odTestPagedContainerFiles() {
  std::vector<std::string> files;
  for (const char* name :
       {"Arc",      "Constraints", "ConstructionLine", "Donut",   "Ellipse",    "Helix",
        "Leader",   "Line",        "Multiline",        "Point",   "PolyLine3D", "Polygon",
        "Polyline", "RAY",         "Spline",           "Surface", "Text",       "Underlay",
        "circle",   "material"})
    files.push_back(std::string("libredwg/2004/") + name + ".dwg");
  files.push_back("libredwg/example_2004.dwg");
  files.push_back("acadsharp/sample_AC1018.dwg");
  files.push_back("libredwg/example_2010.dwg");
  files.push_back("libredwg/example_2013.dwg");
  files.push_back("acadsharp/sample_AC1024.dwg");
  files.push_back("acadsharp/sample_AC1027.dwg");
  files.push_back("libredwg/2010/Line.dwg");
  files.push_back("libredwg/2013/Line.dwg");
  return files;
}
