#pragma once
// A synthetic drawing for the benchmarks that measure how time and memory grow with the number of
// entities: `count` entities of model space in a square grid of 10-unit cells, lines, circles and
// one-line texts in turn, as the text of a DXF file holding only its entities section.

#include <cstddef>
#include <cstdio>
#include <string>

inline std::string exSyntheticDxf(std::size_t count) {
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  text.reserve(count * 56 + 64);
  std::size_t side = 1;
  while (side * side < count)
    ++side;
  char entity[160];
  for (std::size_t i = 0; i < count; ++i) {
    const double x = double(i % side) * 10.0;
    const double y = double(i / side) * 10.0;
    int length = 0;
    switch (i % 3) {
    case 0:
      length = std::snprintf(entity, sizeof entity,
                             "0\nLINE\n8\n0\n10\n%g\n20\n%g\n30\n0\n11\n%g\n21\n%g\n31\n0\n", x, y,
                             x + 8.0, y + 8.0);
      break;
    case 1:
      length = std::snprintf(entity, sizeof entity,
                             "0\nCIRCLE\n8\n0\n10\n%g\n20\n%g\n30\n0\n40\n4\n", x + 5.0, y + 5.0);
      break;
    default:
      length = std::snprintf(entity, sizeof entity,
                             "0\nTEXT\n8\n0\n10\n%g\n20\n%g\n30\n0\n40\n2\n1\nT%zu\n", x, y, i);
      break;
    }
    text.append(entity, std::size_t(length));
  }
  text += "0\nENDSEC\n0\nEOF\n";
  return text;
}
