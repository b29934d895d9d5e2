// The 2007 writer: the size of system pages, the sections by hash code, and where the page map
// goes for a small drawing and for one with many pages.

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/text/OdDbMText.h"
#include "fileio/dwg/r21/OdDwgR21FileController.h"
#include "fileio/dwg/r21/OdDwgR21PagedStream.h"
#include "fileio/dwg/writer/OdDwgR21FileWriter.h"
#include "fileio/dwg/writer/tests/DwgWriterTestSupport.h"

#include <map>
#include <string>

namespace {

using namespace dwg_test;
using namespace dwg_writer_test;

OdUInt64 little64(const std::vector<OdUInt8>& bytes, std::size_t at) {
  OdUInt64 value = 0;
  for (int i = 7; i >= 0; --i)
    value = (value << 8) | bytes[at + std::size_t(i)];
  return value;
}

TEST(DwgWriterR21, SystemPageSize) {
  // Length rounded to 8, twice that in blocks of 239 bytes, 255 bytes a block, at least 1024,
  // else a multiple of 32.
  const std::pair<OdUInt64, OdUInt64> sizes[] = {
      {0, 1024},   {1, 1024},    {472, 1024},  {473, 1280},
      {952, 2048}, {1000, 2304}, {4096, 8928}, {100000, 213440},
  };
  for (const auto& [length, size] : sizes)
    EXPECT_EQ(oddbR21SystemPageSize(length), size) << length;
}

// A new drawing fits its page map in the two pages reserved after the header area; with many
// pages those two get negative ids and the page map and its copy close the file.
TEST(DwgWriterR21, PageMapPlacement) {
  CorpusScope scope;
  for (const int texts : {0, 12}) {
    SCOPED_TRACE(texts);
    const OdDbDatabasePtr database = scope.host().createDatabase(true);
    if (texts) {
      // Texts of 80 KB each (UTF-16) fill the objects section's pages of 0xF800 bytes.
      OdString contents;
      for (int i = 0; i < 4000; ++i)
        contents += OdString(u"0123456789");
      const OdDbBlockTableRecordPtr space =
          OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull(OdDb::kForWrite));
      for (int i = 0; i < texts; ++i) {
        const OdDbMTextPtr text = OdDbMText::createObject();
        text->setContents(contents);
        space->appendEntity(text);
      }
    }
    const Bytes file = savedDrawing(database.get(), OdDb::kAC1021);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "AC1021");
    EXPECT_EQ(file[0x0C], 3);
    EXPECT_EQ(file[0x11], 0x1F);
    EXPECT_EQ(file[0x12], 0x08);
    EXPECT_EQ(littleLong(file, 0x18), 0u);
    EXPECT_EQ(littleLong(file, 0x28), 0x80u);

    const OdStreamBufPtr stream =
        OdFlatMemStream::createNew(const_cast<OdUInt8*>(file.data()), file.size());
    OdDwgR21FileController controller;
    controller.setFileStream(stream.get());
    controller.setVersions(27, file[11]);
    controller.readFileHeaderBlock();
    controller.reseedFromHeader();
    const OdDwgR21FileHeader& header = controller.header();
    const OdDwgR21FileController::SystemPage page{header.pageMapSizeStored, header.pageMapSizeData,
                                                  header.pageMapCrcStored, header.pageMapCrcData,
                                                  header.pageMapCopies};
    const std::vector<OdUInt8> map =
        controller.readSystemPage(OdUInt32(header.pageMapOffset), page, header.pageMapCrcSeed);
    // Entries of 8 bytes size and 8 bytes id, in file order.
    std::vector<std::pair<OdInt64, OdUInt64>> entries;
    for (std::size_t at = 0; at + 16 <= map.size(); at += 16)
      entries.push_back({OdInt64(little64(map, at + 8)), little64(map, at)});
    while (!entries.empty() && entries.back().first == 0)
      entries.pop_back();
    ASSERT_GT(entries.size(), 4u);
    EXPECT_EQ(header.pageCount, entries.size());

    if (!texts) {
      // n entries, the first two the reserved pages with ids n + 3 and n + 4.
      const OdInt64 n = OdInt64(entries.size());
      EXPECT_EQ(entries[0].first, n + 3);
      EXPECT_EQ(entries[1].first, n + 4);
      EXPECT_EQ(entries[0].second, 0x400u);
      for (const auto& [id, size] : entries)
        EXPECT_GT(id, 0) << size;
      EXPECT_EQ(header.pageMapId, OdUInt64(n + 3));
      EXPECT_EQ(header.pageMap2Id, OdUInt64(n + 4));
      EXPECT_EQ(header.maxPageId, OdUInt64(n + 4));
      EXPECT_EQ(header.pageMapOffset, 0u);
    } else {
      // n entries before the page map, then its two pages.
      const OdInt64 n = OdInt64(entries.size()) - 2;
      EXPECT_GT(oddbR21SystemPageSize(OdUInt64(n + 5) * 16), 0x400u);
      EXPECT_EQ(entries[0].first, -(n + 3));
      EXPECT_EQ(entries[1].first, -(n + 4));
      EXPECT_EQ(entries[std::size_t(n)].first, n + 5);
      EXPECT_EQ(entries[std::size_t(n) + 1].first, n + 6);
      EXPECT_EQ(header.pageMapId, OdUInt64(n + 5));
      EXPECT_EQ(header.pageMap2Id, OdUInt64(n + 6));
      EXPECT_EQ(header.maxPageId, OdUInt64(n + 6));
      OdUInt64 end = 0;
      for (const auto& entry : entries)
        end += entry.second;
      // Only the copy of the header block follows them.
      EXPECT_EQ(header.header2Offset, end);
      EXPECT_EQ(0x480 + end + 0x400, file.size());
      EXPECT_EQ(header.pageMap2Offset, end - entries.back().second);
    }

    // The sections by hash code; the revision history RL 0, 0, 1, 0.
    controller.readPageMap();
    controller.readSectionMap();
    const std::map<std::string, OdUInt64> hashes = {
        {"AcDb:FileDepList", 0x6C4205CA},    {"AcDb:AppInfo", 0x3FA0043E},
        {"AcDb:AppInfoHistory", 0x96DE0737}, {"AcDb:Preview", 0x40AA0473},
        {"AcDb:RevHistory", 0x60A205B3},     {"AcDb:AcDbObjects", 0x674C05A9},
        {"AcDb:ObjFreeSpace", 0x77E2061F},   {"AcDb:Template", 0x4A1404CE},
        {"AcDb:Handles", 0x3F6E0450},        {"AcDb:Classes", 0x3F54045F},
        {"AcDb:AuxHeader", 0x54F0050A},      {"AcDb:Header", 0x32B803D9},
    };
    EXPECT_EQ(controller.sectionNames().size(), hashes.size());
    for (const auto& [name, hash] : hashes) {
      const OdDwgR21FileSectionPtr section = controller.section(OdString(name.c_str()));
      ASSERT_FALSE(section.isNull()) << name;
      EXPECT_EQ(section->hashCode(), hash) << name;
    }
    EXPECT_EQ(pagedSection(file, u"AcDb:RevHistory"),
              Bytes({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));

    // The drawing reads back.
    const OdDbDatabasePtr back = scope.host().readDrawingStream(memoryStream(file));
    EXPECT_EQ(back->originalFileVersion(), OdDb::kAC1021);
  }
}

// Readers of 2007 files flag a file without "AcDb:AppInfoHistory", which the drawings' own
// program always writes: the save writes it stored plain, an empty history.
TEST(DwgWriterR21, AppInfoHistorySection) {
  CorpusScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  const Bytes file = savedDrawing(database.get(), OdDb::kAC1021);

  const OdStreamBufPtr stream =
      OdFlatMemStream::createNew(const_cast<OdUInt8*>(file.data()), file.size());
  OdDwgR21FileController controller;
  controller.setFileStream(stream.get());
  controller.setVersions(27, file[11]);
  controller.readFileHeaderBlock();
  controller.reseedFromHeader();
  controller.readPageMap();
  controller.readSectionMap();
  const OdDwgR21FileSectionPtr section = controller.section(OdString(u"AcDb:AppInfoHistory"));
  ASSERT_FALSE(section.isNull());
  EXPECT_EQ(section->hashCode(), 0x96DE0737u);
  EXPECT_EQ(section->encoding(), 1u);
  // The named sections and the unnamed one that closes the map.
  EXPECT_EQ(controller.header().sectionCount, controller.sectionNames().size() + 1);

  // 32 zero bytes, RL 0, the list's name (16 UTF-16 units with the terminator), RL 0 entries.
  Bytes expected(36, 0);
  expected.push_back(16);
  expected.push_back(0);
  for (const char c : std::string("AppInfoDataList")) {
    expected.push_back(OdUInt8(c));
    expected.push_back(0);
  }
  expected.insert(expected.end(), {0, 0, 0, 0, 0, 0});
  EXPECT_EQ(pagedSection(file, u"AcDb:AppInfoHistory"), expected);
}

} // namespace
