// The page code of the 2004 family: compression comes back through decompression, uses every
// match form, reaches far back, and damaged code never reads or writes outside its buffers.

#include "fileio/dwg/r18/OdDwgR18Compressor.h"
#include "fileio/dwg/r18/OdDwgR18FileController.h"
#include "fileio/dwg/r18/OdDwgR18PagedStream.h"
#include "fileio/dwg/r18/tests/DwgCorpusFiles.h"

#include "runtime/objects/OdError.h"
#include "runtime/streams/OdFlatMemStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<OdUInt8>;

Bytes compressed(OdDwgR18Compressor& engine, const Bytes& plain) {
  OdBinaryData code;
  engine.compress(plain.data(), OdUInt32(plain.size()), code);
  return Bytes(code.begin(), code.end());
}

Bytes decompressed(const Bytes& code, std::size_t size) {
  Bytes plain(size, 0xEE);
  OdDwgR18Compressor engine;
  plain.resize(
      engine.decompress(code.data(), OdUInt32(code.size()), plain.data(), OdUInt32(plain.size())));
  return plain;
}

Bytes randomBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  Bytes bytes(size);
  for (OdUInt8& byte : bytes)
    byte = OdUInt8(generator());
  return bytes;
}

// Whether the code holds the bytes of `pattern` in a row, each compared under its mask.
bool holds(const Bytes& code, const std::vector<std::pair<OdUInt8, OdUInt8>>& pattern) {
  for (std::size_t at = 0; at + pattern.size() <= code.size(); ++at) {
    bool all = true;
    for (std::size_t i = 0; i < pattern.size() && all; ++i)
      all = (code[at + i] & pattern[i].second) == pattern[i].first;
    if (all)
      return true;
  }
  return false;
}

TEST(DwgR18Codec, RandomBuffersComeBack) {
  OdDwgR18Compressor engine;
  EXPECT_EQ(compressed(engine, Bytes()), (Bytes{0x11, 0x00, 0x00}));
  for (const std::size_t size : {0u, 4u, 23u, 24u, 0x7400u}) {
    SCOPED_TRACE(size);
    const Bytes plain = randomBytes(size, unsigned(size) + 7);
    const Bytes code = compressed(engine, plain);
    EXPECT_EQ(decompressed(code, size), plain);
    EXPECT_TRUE(code.size() >= 3 &&
                std::equal(code.end() - 3, code.end(), Bytes{0x11, 0, 0}.begin()));
  }
}

TEST(DwgR18Codec, MatchFormsByOffsetAndLength) {
  // Zeros (which match themselves and leave the table alone) around a random source of 24 bytes
  // and its copy `offset` bytes later: the copy is the only far match there is.
  struct Row {
    OdUInt32 offset;
    OdUInt32 length;
    std::vector<std::pair<OdUInt8, OdUInt8>> form; // opcode and the bytes after it, masked
  };
  const Row rows[] = {
      {0x400, 14, {{0xFC, 0xFC}, {0xFF, 0xFF}}},               // short form
      {0x400, 15, {{0x2D, 0xFF}, {0xFC, 0xFC}, {0x0F, 0xFF}}}, // length 15: middle form
      {0x401, 14, {{0x2C, 0xFF}, {0x00, 0xFC}, {0x10, 0xFF}}}, // offset 0x401: middle form
      {0x4001, 14, {{0x10, 0xFF}, {0x05, 0xFF}, {0x04, 0xFC}, {0x00, 0xFF}}}, // far form
      {0x8001, 14, {{0x18, 0xFF}, {0x05, 0xFF}, {0x04, 0xFC}, {0x00, 0xFF}}}, // far, bit 14
  };
  OdDwgR18Compressor engine;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.offset);
    SCOPED_TRACE(row.length);
    const OdUInt32 source = 0x100;
    Bytes plain(source + row.offset + 0x200, 0);
    const Bytes random = randomBytes(24, row.offset + row.length);
    std::copy(random.begin(), random.end(), plain.begin() + source);
    std::copy(random.begin(), random.begin() + row.length, plain.begin() + source + row.offset);
    const Bytes code = compressed(engine, plain);
    EXPECT_TRUE(holds(code, row.form));
    EXPECT_EQ(decompressed(code, plain.size()), plain);
  }
}

TEST(DwgR18Codec, RepeatsNearAndFarShrink) {
  OdDwgR18Compressor engine;
  // One repeated byte: a match that overlaps what it writes.
  const Bytes same(1000, 'x');
  const Bytes code = compressed(engine, same);
  EXPECT_LT(code.size(), 20u);
  EXPECT_EQ(decompressed(code, same.size()), same);

  // A block repeated beyond the middle form's reach.
  const Bytes block = randomBytes(0x5000, 5);
  Bytes repeated;
  for (int i = 0; i < 3; ++i)
    repeated.insert(repeated.end(), block.begin(), block.end());
  const Bytes far = compressed(engine, repeated);
  EXPECT_LT(far.size(), repeated.size() / 2);
  EXPECT_EQ(decompressed(far, repeated.size()), repeated);
}

// Every page of the 2004-family drawings of the corpus, as the loader reads it, comes back.
TEST(DwgR18Codec, CorpusPagesComeBack) {
  OdDwgR18Compressor engine;
  std::size_t pages = 0;
  for (const std::string& name : odTestPagedContainerFiles()) {
    SCOPED_TRACE(name);
    Bytes file = odTestReadCorpusFile(name);
    ASSERT_FALSE(file.empty());
    const OdStreamBufPtr stream = OdFlatMemStream::createNew(file.data(), file.size());
    OdDwgR18FileController controller;
    controller.setFileStream(stream.get());
    OdUInt8 block[OdDwgR18FileHeader::kBlockSize];
    std::copy(file.begin() + OdDwgR18FileHeader::kBlockOffset,
              file.begin() + OdDwgR18FileHeader::kBlockOffset + OdDwgR18FileHeader::kBlockSize,
              block);
    controller.readFileHeaderBlock(block);
    controller.readPageMap();
    controller.readSectionMap();
    for (const auto& section : controller.sections()) {
      if (section->compression() != OdDwgR18PagedStream::kCompressed || section->length() == 0 ||
          section->encryption() == 1)
        continue;
      section->rewind();
      Bytes data(std::size_t(section->length()));
      section->getBytes(data.data(), OdUInt32(data.size()));
      const OdUInt32 pageSize = section->pageSize();
      for (std::size_t at = 0; at < data.size(); at += pageSize) {
        Bytes page(data.begin() + std::ptrdiff_t(at),
                   data.begin() +
                       std::ptrdiff_t(std::min<std::size_t>(at + pageSize, data.size())));
        page.resize(pageSize, 0);
        EXPECT_EQ(decompressed(compressed(engine, page), pageSize), page);
        ++pages;
      }
    }
  }
  EXPECT_GT(pages, 100u);
}

// Damaged code from a fixed seed: each decode ends in its result or OdError 5, never outside the
// buffers (the sanitizer build watches).
TEST(DwgR18Codec, MutatedCodeEndsInAnError) {
  OdDwgR18Compressor engine;
  Bytes plain = randomBytes(0x800, 11);
  for (std::size_t i = 0; i < plain.size(); ++i)
    plain[i] = OdUInt8(plain[i] % 5 + (i / 300)); // repeats of several forms
  const Bytes code = compressed(engine, plain);
  std::mt19937 generator(20261216u);
  Bytes output(plain.size());
  int failures = 0;
  for (int round = 0; round < 100000; ++round) {
    Bytes damaged = code;
    if (round % 10 == 9)
      damaged.resize(generator() % damaged.size());
    const int flips = 1 + int(generator() % 4);
    for (int i = 0; i < flips && !damaged.empty(); ++i)
      damaged[generator() % damaged.size()] = OdUInt8(generator());
    try {
      engine.decompress(damaged.data(), OdUInt32(damaged.size()), output.data(),
                        OdUInt32(output.size()));
    } catch (const OdError& error) {
      ASSERT_EQ(error.code(), eInvalidInput);
      ++failures;
    }
  }
  EXPECT_GT(failures, 1000);
}

} // namespace
