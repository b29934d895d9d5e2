/*
 * Builds whole DXF texts in memory, record by record: snprintf formats each record into a fixed
 * local buffer and its returned length is appended to one growing string. Both functions lay their
 * entities out row by row in a square grid, so a given count gives the same text on each call. The
 * block version must know its references before it writes them: it first draws handles for all
 * block records from a counter, then writes tables, block definitions and entities in that order,
 * drawing further handles as it goes.
 */
#pragma once
// Synthetic drawings for the benchmarks that measure how time and memory grow with the number of
// entities, as the text of a DXF file without header and tables. exSyntheticDxf: `count`
// entities of model space in a square grid of 10-unit cells, lines, circles and one-line texts in
// turn, in the entities section alone. exSyntheticBlocksDxf: a 2000 drawing with its block
// records, per 20 entities 9 lines, 3 circles, 4 texts, 3 references to 10 named blocks and one to
// an anonymous block of its own (as a dimension has), so that the block table grows with the
// drawing.

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

inline std::string exSyntheticDxf(std::size_t count) {
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  // An estimate that spares reallocations; the string still grows if the records turn out longer.
  text.reserve(count * 56 + 64);
  // Ends as the smallest side whose square holds `count`: 10 entities give 4, 100000 give 317. It
  // starts at 1, so a count of 0 leaves the divisions by `side` valid and yields an empty section.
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
    // snprintf returns the length of the whole text even when it was cut, so the buffer must stay
    // larger than the longest record; otherwise this would read past its end.
    text.append(entity, std::size_t(length));
  }
  text += "0\nENDSEC\n0\nEOF\n";
  return text;
}

inline std::string exSyntheticBlocksDxf(std::size_t count) {
  // Rounded up, so that a last, partial group of 20 has its block too: 20 entities give 1 block,
  // 21 give 2. The reference at index i names block i / 20 + 1, which therefore exists for each i
  // below `count`.
  const std::size_t anonymous = (count + 19) / 20;
  // Handles: 1 the block table, then three per block (record, begin, end), the other tables, then
  // the entities.
  std::size_t next = 2;
  // Starts at 2 because handle 1 is written literally for the block record table. The handles are
  // printed in hexadecimal, and no number is given out twice.
  const auto handle = [&next] { return next++; };
  char record[320];
  std::string text = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n";
  text.reserve(count * 90 + anonymous * 400 + 4096);
  struct Block {
    std::string name;
    std::size_t record, begin, end;
    int flags;
  };
  std::vector<Block> blocks;
  // Braced initializers are evaluated left to right, so record, begin and end get consecutive
  // handles: 2, 3, 4 for model space, 5, 6, 7 for paper space and 8, 9, A for B0. Model space must
  // stay first and the two layouts ahead of the others, since later code relies on indexes 0 and
  // 1.
  blocks.push_back({"*Model_Space", handle(), handle(), handle(), 0});
  blocks.push_back({"*Paper_Space", handle(), handle(), handle(), 0});
  for (int block = 0; block < 10; ++block)
    blocks.push_back({"B" + std::to_string(block), handle(), handle(), handle(), 0});
  for (std::size_t block = 1; block <= anonymous; ++block)
    blocks.push_back({"*U" + std::to_string(block), handle(), handle(), handle(), 1});
  // The linetype and layer tables that every entity's defaults look up.
  const std::size_t linetypes = handle();
  const std::size_t layers = handle();
  text += "0\nSECTION\n2\nTABLES\n";
  int length =
      std::snprintf(record, sizeof record,
                    "0\nTABLE\n2\nLTYPE\n5\n%zX\n100\nAcDbSymbolTable\n70\n3\n", linetypes);
  text.append(record, std::size_t(length));
  for (const char* name : {"ByBlock", "ByLayer", "Continuous"}) {
    // Each snprintf call here draws at most one handle: the order in which function arguments are
    // evaluated is unspecified, so two draws in one call could swap their numbers.
    length = std::snprintf(record, sizeof record,
                           "0\nLTYPE\n5\n%zX\n330\n%zX\n100\nAcDbSymbolTableRecord\n100\n"
                           "AcDbLinetypeTableRecord\n2\n%s\n70\n0\n3\n\n72\n65\n73\n0\n40\n0\n",
                           handle(), linetypes, name);
    text.append(record, std::size_t(length));
  }
  length = std::snprintf(record, sizeof record,
                         "0\nENDTAB\n0\nTABLE\n2\nLAYER\n5\n%zX\n100\nAcDbSymbolTable\n70\n1\n"
                         "0\nLAYER\n5\n%zX\n330\n%zX\n100\nAcDbSymbolTableRecord\n100\n"
                         "AcDbLayerTableRecord\n2\n0\n70\n0\n62\n7\n6\nContinuous\n0\nENDTAB\n",
                         layers, handle(), layers);
  text.append(record, std::size_t(length));
  text += "0\nTABLE\n2\nBLOCK_RECORD\n5\n1\n100\nAcDbSymbolTable\n70\n" +
          std::to_string(blocks.size()) + "\n";
  // Writes the record handles drawn above, which the BLOCKS section and the entities then repeat
  // as their owner (group 330).
  for (const Block& block : blocks) {
    const int length = std::snprintf(record, sizeof record,
                                     "0\nBLOCK_RECORD\n5\n%zX\n330\n1\n100\nAcDbSymbolTableRecord\n"
                                     "100\nAcDbBlockTableRecord\n2\n%s\n",
                                     block.record, block.name.c_str());
    text.append(record, std::size_t(length));
  }
  text += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n";
  for (std::size_t index = 0; index < blocks.size(); ++index) {
    const Block& block = blocks[index];
    length = std::snprintf(record, sizeof record,
                           "0\nBLOCK\n5\n%zX\n330\n%zX\n100\nAcDbEntity\n8\n0\n100\n"
                           "AcDbBlockBegin\n2\n%s\n70\n%d\n10\n0\n20\n0\n30\n0\n3\n%s\n",
                           block.begin, block.record, block.name.c_str(), block.flags,
                           block.name.c_str());
    text.append(record, std::size_t(length));
    // The two layout blocks stay empty here; model space gets its content in the entities section.
    // They carry flags 0 like the named blocks, so the index has to tell them apart before `named`
    // is asked.
    if (index >= 2) {
      // A named block: a line and a circle; an anonymous one: two lines, as a dimension's.
      const bool named = block.flags == 0;
      length = std::snprintf(
          record, sizeof record,
          "0\nLINE\n5\n%zX\n330\n%zX\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n"
          "11\n%d\n21\n%d\n31\n0\n",
          handle(), block.record, named ? 2 : 6, named ? 2 : 0);
      text.append(record, std::size_t(length));
      if (named)
        length =
            std::snprintf(record, sizeof record,
                          "0\nCIRCLE\n5\n%zX\n330\n%zX\n100\nAcDbEntity\n8\n0\n100\nAcDbCircle\n"
                          "10\n1\n20\n1\n30\n0\n40\n%g\n",
                          handle(), block.record, 0.5 + double(index) * 0.05);
      else
        length = std::snprintf(
            record, sizeof record,
            "0\nLINE\n5\n%zX\n330\n%zX\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n0\n"
            "30\n0\n11\n0\n21\n3\n31\n0\n",
            handle(), block.record);
      text.append(record, std::size_t(length));
    }
    length =
        std::snprintf(record, sizeof record,
                      "0\nENDBLK\n5\n%zX\n330\n%zX\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockEnd\n",
                      block.end, block.record);
    text.append(record, std::size_t(length));
  }
  text += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  // The owner handle of all entities below, always 2 as the first one drawn.
  const std::size_t modelSpace = blocks[0].record;
  std::size_t side = 1;
  while (side * side < count)
    ++side;
  for (std::size_t i = 0; i < count; ++i) {
    const double x = double(i % side) * 10.0;
    const double y = double(i / side) * 10.0;
    // Splits each run of 20: 0 to 8 are lines, 9 to 11 circles, 12 to 15 texts, 16 to 18
    // references to named blocks and 19 the one to an anonymous block. Thus i = 16 refers to B6
    // and i = 19 to *U1. The thresholds are repeated in the chain below and must change together.
    const std::size_t kind = i % 20;
    int length =
        std::snprintf(record, sizeof record, "0\n%s\n5\n%zX\n330\n%zX\n100\nAcDbEntity\n8\n0\n",
                      kind < 9    ? "LINE"
                      : kind < 12 ? "CIRCLE"
                      : kind < 16 ? "TEXT"
                                  : "INSERT",
                      handle(), modelSpace);
    text.append(record, std::size_t(length));
    if (kind < 9)
      length = std::snprintf(record, sizeof record,
                             "100\nAcDbLine\n10\n%g\n20\n%g\n30\n0\n11\n%g\n21\n%g\n31\n0\n", x, y,
                             x + 5.0, y + 3.0);
    else if (kind < 12)
      length = std::snprintf(record, sizeof record,
                             "100\nAcDbCircle\n10\n%g\n20\n%g\n30\n0\n40\n3\n", x, y);
    else if (kind < 16)
      length = std::snprintf(
          record, sizeof record,
          "100\nAcDbText\n10\n%g\n20\n%g\n30\n0\n40\n2\n1\nT%zu\n100\nAcDbText\n", x, y, i);
    else if (kind < 19)
      length =
          std::snprintf(record, sizeof record,
                        "100\nAcDbBlockReference\n2\nB%zu\n10\n%g\n20\n%g\n30\n0\n", i % 10, x, y);
    else
      length = std::snprintf(record, sizeof record,
                             "100\nAcDbBlockReference\n2\n*U%zu\n10\n%g\n20\n%g\n30\n0\n",
                             i / 20 + 1, x, y);
    text.append(record, std::size_t(length));
  }
  text += "0\nENDSEC\n0\nEOF\n";
  return text;
}
