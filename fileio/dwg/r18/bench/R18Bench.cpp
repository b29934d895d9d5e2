// DWG 2004 container: page checksums, page decoding and whole-section reads of a corpus drawing.

#include "fileio/dwg/r18/OdDwgChecksum32.h"
#include "fileio/dwg/r18/OdDwgR18Compressor.h"
#include "fileio/dwg/r18/OdDwgR18FileController.h"
#include "fileio/dwg/r18/OdDwgR18PagedStream.h"

#include "LumdexTestPaths.h"

#include "runtime/streams/OdFlatMemStream.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives an empty vector, not an error.
std::vector<OdUInt8> corpusFile(const char* relativePath) {
  std::ifstream file(std::string(LUMDEX_CORPUS_DIR) + "/" + relativePath, std::ios::binary);
  return std::vector<OdUInt8>(std::istreambuf_iterator<char>(file),
                              std::istreambuf_iterator<char>());
}

void BM_Adler32(benchmark::State& state) {
  // 0x7400 is the page size the writer gives its sections, so one iteration is the checksum work
  // of one full page.
  std::vector<OdUInt8> page(0x7400, 0x5A);
  for (auto _ : state)
    benchmark::DoNotOptimize(oddbAdler32(0, page.data(), page.size()));
  state.SetBytesProcessed(OdInt64(state.iterations()) * OdInt64(page.size()));
}
BENCHMARK(BM_Adler32);

void BM_Crc32(benchmark::State& state) {
  std::vector<OdUInt8> page(0x7400, 0x5A);
  for (auto _ : state)
    benchmark::DoNotOptimize(oddbCrc32(page.data(), page.size()));
  state.SetBytesProcessed(OdInt64(state.iterations()) * OdInt64(page.size()));
}
BENCHMARK(BM_Crc32);

// Decoding a page of repeated short patterns: matches of every form.
void BM_DecodeRepeats(benchmark::State& state) {
  // The first opcode brings the four literals ABCD, which every later match repeats. Each match is
  // longer than its distance, so it reads bytes it has just written itself: 14 bytes from 4 back
  // continue the pattern.
  std::vector<OdUInt8> code = {0x01, 0x41, 0x42, 0x43, 0x44};
  for (int i = 0; i < 2000; ++i)
    code.insert(code.end(), {0x2C, 0x0C, 0x00}); // 14 bytes from 4 back, no literals
  code.insert(code.end(), {0x11, 0x00, 0x00});
  // The size is exactly what the code produces: 4 literals and 2000 matches of 14 bytes, 28004 in
  // all.
  std::vector<OdUInt8> page(4 + 2000 * 14);
  OdDwgR18Compressor engine;
  for (auto _ : state)
    benchmark::DoNotOptimize(engine.decompress(code.data(), static_cast<OdUInt32>(code.size()),
                                               page.data(), static_cast<OdUInt32>(page.size())));
  state.SetBytesProcessed(OdInt64(state.iterations()) * OdInt64(page.size()));
}
BENCHMARK(BM_DecodeRepeats);

// Opening the container of a drawing and reading every section through its pages.
void BM_ReadAllSections(benchmark::State& state) {
  std::vector<OdUInt8> file = corpusFile("libredwg/example_2004.dwg");
  std::vector<OdUInt8> buffer(1 << 16);
  for (auto _ : state) {
    // A loaded page stays with its section, so a controller kept across iterations could serve
    // later passes from memory. A new one makes every pass load the pages again.
    OdDwgR18FileController controller;
    controller.setFileStream(OdFlatMemStream::createNew(file.data(), file.size()));
    // The block is 0x6C bytes at 0x80. The call gets a copy, so the file bytes stay the same for
    // the next iteration.
    std::vector<OdUInt8> block(file.begin() + 0x80, file.begin() + 0x80 + 0x6C);
    // The order counts: the header block holds the page map's address and the section map's id,
    // and the sections exist only after both maps are read.
    controller.readFileHeaderBlock(block.data());
    controller.readPageMap();
    controller.readSectionMap();
    for (const auto& section : controller.sections()) {
      // A section of 100000 bytes takes two reads, 65536 and 34464; an empty one takes none.
      for (OdUInt64 left = section->length(); left != 0;) {
        const auto chunk = static_cast<OdUInt32>(std::min<OdUInt64>(left, buffer.size()));
        section->getBytes(buffer.data(), chunk);
        left -= chunk;
      }
    }
  }
  // The rate counts the bytes of the file as stored, not the decompressed bytes the sections
  // deliver.
  state.SetBytesProcessed(OdInt64(state.iterations()) * OdInt64(file.size()));
}
BENCHMARK(BM_ReadAllSections);

} // namespace
