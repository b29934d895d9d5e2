#include "fileio/dwg/r21/OdDwgR21Checksums.h"
#include "fileio/dwg/r21/OdDwgR21FileController.h"
#include "fileio/dwg/r21/OdDwgR21PagedStream.h"

#include "runtime/objects/OdError.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdFlatMemStream.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<OdUInt8>;

Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::filesystem::path> corpus2007() {
  const std::filesystem::path root(LUMDEX_CORPUS_DIR);
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(root / "libredwg" / "2007"))
    if (entry.path().extension() == ".dwg")
      files.push_back(entry.path());
  files.push_back(root / "libredwg" / "example_2007.dwg");
  std::sort(files.begin(), files.end());
  return files;
}

OdResult errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

// A controller over a file held in memory.
struct OpenedFile {
  explicit OpenedFile(Bytes bytes) : data(std::move(bytes)) {
    stream = OdFlatMemStream::createNew(data.data(), data.size());
    controller.setFileStream(stream.get());
    controller.setVersions(data[5] == '1' ? 27 : 26, data[0x0B]);
  }
  void open() {
    controller.readFileHeaderBlock();
    controller.reseedFromHeader();
    controller.readPageMap();
    controller.readSectionMap();
  }
  Bytes data;
  OdStreamBufPtr stream;
  OdDwgR21FileController controller;
};

Bytes readSection(OdDwgR21FileSection& section) {
  Bytes bytes(size_t(section.length()));
  section.rewind();
  if (!bytes.empty())
    section.getBytes(bytes.data(), OdUInt32(bytes.size()));
  return bytes;
}

TEST(DwgR21Container, CorpusFilesDecodeHeaderMapsAndSections) {
  const std::vector<std::filesystem::path> files = corpus2007();
  ASSERT_GE(files.size(), 18u);
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    OpenedFile file(readFile(path));
    ASSERT_NO_THROW(file.open());
    const OdDwgR21FileHeader& header = file.controller.header();
    EXPECT_EQ(header.fileSize, file.data.size());
    for (const char16_t* name :
         {u"AcDb:Header", u"AcDb:Classes", u"AcDb:Handles", u"AcDb:AcDbObjects"}) {
      OdDwgR21FileSectionPtr section = file.controller.section(name);
      ASSERT_FALSE(section.isNull());
      EXPECT_GT(section->length(), 0u);
    }
    // Every page of every section passes its checks.
    for (const OdString& name : file.controller.sectionNames()) {
      OdDwgR21FileSectionPtr section = file.controller.section(name);
      EXPECT_NO_THROW(readSection(*section));
    }
    // The header section starts with its sentinel.
    const Bytes headerBytes = readSection(*file.controller.section(u"AcDb:Header"));
    const Bytes sentinel = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9};
    EXPECT_EQ(Bytes(headerBytes.begin(), headerBytes.begin() + 8), sentinel);
  }
}

TEST(DwgR21Container, DamagedHeaderBlockIsCorrectedOrRefused) {
  const Bytes original =
      readFile(std::filesystem::path(LUMDEX_CORPUS_DIR) / "libredwg" / "2007" / "Line.dwg");
  // 8 changed bytes in each of the 3 interleaved code words: corrected.
  Bytes damaged = original;
  for (int d = 0; d < 3; ++d)
    for (int i = 0; i < 8; ++i)
      damaged[0x80 + 3 * (i * 29 + 1) + d] ^= 0xA5;
  OpenedFile corrected(damaged);
  ASSERT_NO_THROW(corrected.open());
  OpenedFile reference(original);
  reference.open();
  EXPECT_EQ(corrected.controller.header().pageMapId, reference.controller.header().pageMapId);
  EXPECT_EQ(corrected.controller.header().randomSeed, reference.controller.header().randomSeed);

  // 9 in one word is beyond the code: a check fails.
  for (int i = 0; i < 9; ++i)
    damaged[0x80 + 3 * (i * 7 + 100)] ^= 0x3C;
  OpenedFile broken(damaged);
  EXPECT_EQ(errorOf([&] { broken.open(); }), eCRCDoesNotMatch);
}

TEST(DwgR21Container, HeaderBlockWrittenReadsBack) {
  // A file of pages only, then the header block written by the controller at its end and 0x80.
  OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(4096);
  Bytes start(0x480, 0);
  stream->putBytes(start.data(), OdUInt32(start.size()));
  OdDwgR21FileController writer;
  writer.randomDraws().seed(42);
  writer.setFileStream(stream.get());
  writer.header().pageMapId = 3;
  writer.header().maxPageId = 9;
  writer.header().sectionMapSizeData = 0x1234;
  writer.header().randomSeed = 0x1111222233334444ull;
  writer.header().dataCrcSeed = 7;
  writer.header().pageMapCrcSeed = 5;
  writer.reseedFromHeader();
  writer.writeFileHeaderBlock();
  EXPECT_EQ(stream->length(), 0x480u + 0x400u);

  OdDwgR21FileController reader;
  reader.setFileStream(stream.get());
  reader.readFileHeaderBlock();
  EXPECT_EQ(reader.header().pageMapId, 3u);
  EXPECT_EQ(reader.header().maxPageId, 9u);
  EXPECT_EQ(reader.header().sectionMapSizeData, 0x1234u);
  EXPECT_EQ(reader.header().fileSize, 0x480u + 0x400u);
  EXPECT_EQ(reader.header().dataCrcSeed, 7u);
  EXPECT_EQ(reader.header().pageMapCrcSeed, 5u); // stored encoded, decoded with a data seed
  EXPECT_EQ(reader.header().sectionMapCrcSeed, 0u);
}

TEST(DwgR21Container, RandomGeneratorAndFlags) {
  OdDwgR21RandomGenerator generator;
  generator.seed(0x12345678u, 0x9ABCDEF0u);
  const OdUInt32 first = 0x12345678u * 214013u + 2531011u;
  EXPECT_EQ(generator.fillBuffer()[0], OdUInt8(first));
  EXPECT_EQ(generator.fillBuffer()[3], OdUInt8(first >> 24));
  const OdUInt64 encoded = generator.encodeFlags(0x3FF);
  for (int bit = 5; bit <= 59; bit += 6)
    EXPECT_TRUE(encoded & (OdUInt64(1) << bit)) << bit;
  for (OdUInt64 value : {0x0ull, 0x155ull, 0x2AAull, 0x3FFull, 0xFFFFull})
    EXPECT_EQ(OdDwgR21RandomGenerator::decodeFlags(generator.encodeFlags(value)), value & 0x3FF);
  const OdUInt64 zero = generator.encodeFlags(0);
  for (int bit = 5; bit <= 59; bit += 6)
    EXPECT_FALSE(zero & (OdUInt64(1) << bit)) << bit;
}

} // namespace
