// The 2004 writer: the file header, the plan of the sections and their ids, the system pages and
// the numbering of the maps, read back with the engine's own 2004 controller.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "fileio/dwg/OdDwgReadDispatch.h"
#include "fileio/dwg/r18/OdDwgR18FileController.h"
#include "fileio/dwg/r18/OdDwgR18PagedStream.h"
#include "fileio/dwg/writer/OdDwgR18FileWriter.h"
#include "fileio/dwg/writer/tests/DwgWriterTestSupport.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace dwg_test;
using namespace dwg_writer_test;

std::string narrow(const OdString& text) {
  std::string out;
  for (int i = 0; i < text.length(); ++i)
    out += char(text.charAt(i));
  return out;
}

// Adler-32 of RFC 1950 started from 0.
OdUInt32 adlerFromZero(const OdUInt8* data, std::size_t size, OdUInt32 sum = 0) {
  OdUInt32 low = sum & 0xFFFF;
  OdUInt32 high = sum >> 16;
  for (std::size_t i = 0; i < size; ++i) {
    low = (low + data[i]) % 65521;
    high = (high + low) % 65521;
  }
  return (high << 16) | low;
}

struct Layout {
  OdUInt32 pageSize;
  OdUInt32 compression;
  OdUInt32 encryption;
};

// A system page at `at`: its type, the Adler checksum over header and compressed data, and the
// empty header of the same type after the data.
void expectSystemPage(const Bytes& file, std::size_t at, OdUInt32 type) {
  SCOPED_TRACE(type);
  ASSERT_EQ(at % 32, 0u);
  ASSERT_LE(at + 20, file.size());
  EXPECT_EQ(littleLong(file, at), type);
  const OdUInt32 compressed = littleLong(file, at + 8);
  EXPECT_EQ(littleLong(file, at + 12), 2u);
  ASSERT_LE(at + 40 + compressed, file.size());
  Bytes head(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at) + 20);
  head[16] = head[17] = head[18] = head[19] = 0;
  const OdUInt32 sum =
      adlerFromZero(file.data() + at + 20, compressed, adlerFromZero(head.data(), 20));
  EXPECT_EQ(littleLong(file, at + 16), sum);
  const std::size_t after = at + 20 + compressed;
  EXPECT_EQ(littleLong(file, after), type);
  for (const std::size_t field : {4, 8, 16})
    EXPECT_EQ(littleLong(file, after + field), 0u) << field;
  EXPECT_EQ(littleLong(file, after + 12), 2u);
}

// A new drawing (no summary information) and a drawing read from a file (with it): the 256
// bytes at the start, the sections of the plan with their layout and ids, the maps.
TEST(DwgWriterR18, FileHeaderSectionsAndMaps) {
  CorpusScope scope;
  struct Row {
    const char* source; // a corpus drawing, or null for a new one
    bool summaryInfo;
  };
  for (const Row& row : {Row{nullptr, false}, Row{"libredwg/example_2004.dwg", true}}) {
    SCOPED_TRACE(row.source ? row.source : "new drawing");
    const OdDbDatabasePtr database = row.source
                                         ? scope.host().readDrawingStream(corpusStream(row.source))
                                         : scope.host().createDatabase(true);
    const Bytes file = savedDrawing(database.get(), OdDb::kAC1018b);
    ASSERT_GT(file.size(), 0x100u);

    // The file header.
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "AC1018");
    EXPECT_EQ(std::count(file.begin() + 6, file.begin() + 11, 0), 5);
    EXPECT_EQ(file[0x0C], 3);
    EXPECT_EQ(file[0x11], 0x1F);
    EXPECT_EQ(file[0x12], 0x08);
    EXPECT_EQ(littleShort(file, 0x13), OdUInt16(database->getDWGCODEPAGE()));
    EXPECT_EQ(littleLong(file, 0x18), 0u); // no password: no security flags
    EXPECT_EQ(littleLong(file, 0x1C), 0u);
    EXPECT_EQ(littleLong(file, 0x28), 0x80u);
    EXPECT_EQ(std::count(file.begin() + 0x30, file.begin() + 0x80, 0), 0x50);
    const OdDwgR18FileHeader fresh;
    EXPECT_TRUE(std::equal(file.begin() + 0xEC, file.begin() + 0x100, fresh.headerMask + 0xEC));

    // The sections as the 2004 controller reads them.
    const OdStreamBufPtr stream =
        OdFlatMemStream::createNew(const_cast<OdUInt8*>(file.data()), file.size());
    OdDwgR18FileController controller;
    readR18Maps(controller, stream.get(), file);

    std::map<std::string, Layout> expected = {
        {"AcDb:FileDepList", {0x80, 1, 2}},    {"AcDb:AppInfo", {0x80, 1, 0}},
        {"AcDb:Preview", {0, 1, 0}}, // its size follows the preview
        {"AcDb:RevHistory", {0x7400, 2, 0}},   {"AcDb:AcDbObjects", {0x7400, 2, 0}},
        {"AcDb:ObjFreeSpace", {0x7400, 2, 0}}, {"AcDb:Template", {0x7400, 2, 0}},
        {"AcDb:Handles", {0x7400, 2, 0}},      {"AcDb:Classes", {0x7400, 2, 0}},
        {"AcDb:AuxHeader", {0x7400, 2, 0}},    {"AcDb:Header", {0x7400, 2, 0}},
    };
    if (row.summaryInfo)
      expected["AcDb:SummaryInfo"] = {0, 1, 0};
    std::map<std::string, OdDwgR18FileSection*> read;
    std::vector<std::string> order;
    for (const auto& section : controller.sections()) {
      read[narrow(section->sectionName())] = section.get();
      order.push_back(narrow(section->sectionName()));
    }
    ASSERT_EQ(read.size(), expected.size());

    // The descriptors in the order of the files of the drawings' own program, the template with
    // its page in the middle, and ids down to 1 in that order (the unnamed section, which the
    // reader passes over, comes first with 0); the id those files give their application
    // history, between AcDb:AppInfo and AcDb:FileDepList, stays free.
    std::vector<std::string> fixedOrder = {
        "AcDb:FileDepList", "AcDb:AppInfo",     "AcDb:Preview",      "AcDb:SummaryInfo",
        "AcDb:RevHistory",  "AcDb:AcDbObjects", "AcDb:ObjFreeSpace", "AcDb:Template",
        "AcDb:Handles",     "AcDb:Classes",     "AcDb:AuxHeader",    "AcDb:Header"};
    if (!row.summaryInfo)
      fixedOrder.erase(std::find(fixedOrder.begin(), fixedOrder.end(), "AcDb:SummaryInfo"));
    EXPECT_EQ(order, fixedOrder);
    OdUInt32 id = OdUInt32(order.size()) + 2;
    for (const std::string& name : order) {
      SCOPED_TRACE(name);
      const Layout& layout = expected.at(name);
      OdDwgR18FileSection* section = read[name];
      if (name == "AcDb:AppInfo")
        --id;
      EXPECT_EQ(section->sectionId(), --id);
      if (layout.pageSize) {
        EXPECT_EQ(section->pageSize(), layout.pageSize);
      }
      EXPECT_EQ(section->compression(), layout.compression);
      EXPECT_EQ(section->encryption(), layout.encryption);
    }
    EXPECT_EQ(read["AcDb:Header"]->sectionId(), 1u);
    // As in the 2004 files of that program: with the summary information (9), the file
    // dependencies 13 and the application information 11.
    EXPECT_EQ(read["AcDb:FileDepList"]->sectionId(), row.summaryInfo ? 13u : 12u);
    EXPECT_EQ(read["AcDb:AppInfo"]->sectionId(), row.summaryInfo ? 11u : 10u);
    if (row.summaryInfo)
      EXPECT_EQ(read["AcDb:SummaryInfo"]->sectionId(), 9u);
    EXPECT_EQ(read["AcDb:Template"]->records().size(), 1u);

    // The addresses of the information sections are their data in the file.
    const auto dataStart = [&](const char* name) -> OdUInt64 {
      OdDwgR18FileSection* section = read[name];
      if (!section || section->records().empty())
        return 0;
      return controller.pageMap()[std::size_t(section->records().front().pageId)].offset + 32;
    };
    EXPECT_EQ(littleLong(file, 0x2C), dataStart("AcDb:AppInfo"));
    EXPECT_EQ(littleLong(file, 0x20), row.summaryInfo ? dataStart("AcDb:SummaryInfo") : 0u);
    EXPECT_EQ(littleLong(file, 0x24), 0u);

    // Data pages 1 to n - 1, the section map n + 1 and the page map n + 2; the header block
    // closes the file.
    const OdDwgR18FileHeader& header = controller.header();
    const auto& pages = controller.pageMap();
    const OdUInt32 n = header.sectionMapId - 1;
    EXPECT_EQ(header.reserved50, n + 2);
    EXPECT_EQ(header.maxPageId, n + 2);
    EXPECT_EQ(header.lastPageId, n + 2);
    ASSERT_EQ(pages.size(), n + 3);
    for (OdUInt32 page = 1; page < n; ++page)
      EXPECT_EQ(pages[page].id, OdInt32(page));
    EXPECT_EQ(pages[n].size, 0u);
    EXPECT_EQ(header.pageMapAddress, pages[n + 2].offset);
    EXPECT_EQ(header.reserved34, file.size() - OdDwgR18FileHeader::kBlockSize);
    EXPECT_EQ(header.lastPageEnd + 0x100, pages[n + 2].offset + pages[n + 2].size);
    expectSystemPage(file, std::size_t(pages[n + 1].offset),
                     OdDwgR18FileController::kSectionMapType);
    expectSystemPage(file, std::size_t(header.pageMapAddress),
                     OdDwgR18FileController::kPageMapType);

    // The revision history: three zero longs.
    EXPECT_EQ(pagedSection(file, u"AcDb:RevHistory"), Bytes(12, 0));
  }
}

TEST(DwgWriterR18, PageSizesAndAlignment) {
  const std::pair<OdUInt32, OdUInt32> vbaSizes[] = {
      {1000, 1152}, {0, 0x80}, {1, 0xA0}, {0x60, 0xE0}};
  for (const auto& [data, page] : vbaSizes)
    EXPECT_EQ(oddbVbaProjectPageSize(data), page) << data;

  OdUInt8 pattern[32];
  for (int i = 0; i < 32; ++i)
    pattern[i] = OdUInt8(0xA0 + i);
  for (const OdUInt32 start : {0u, 5u, 31u, 32u, 33u}) {
    SCOPED_TRACE(start);
    const OdStreamBufPtr stream = memoryStream(Bytes(start, 0x11));
    stream->seek(0, OdDb::kSeekFromEnd);
    const OdUInt64 end = oddbAlignStream(stream.get(), 32, pattern);
    EXPECT_EQ(end, (start + 31) / 32 * 32);
    const Bytes bytes = streamBytes(stream.get());
    ASSERT_EQ(bytes.size(), end);
    EXPECT_TRUE(std::equal(bytes.begin() + start, bytes.end(), pattern));
  }
}

// The VBA project must be a project under a dictionary: another kind of object there ends the
// save with OdError 63, and the drawing keeps its entries.
TEST(DwgWriterR18, VbaEntryOfAnotherClass) {
  CorpusScope scope;
  for (const bool projectIsXrecord : {true, false}) {
    SCOPED_TRACE(projectIsXrecord);
    const OdDbDatabasePtr database = scope.host().createDatabase(true);
    {
      const OdDbDictionaryPtr named = OdDbDictionary::cast(
          database->getNamedObjectsDictionaryId().openObjectOrNull(OdDb::kForWrite));
      if (projectIsXrecord) {
        const OdDbDictionaryPtr vba = OdDbDictionary::createObject();
        named->setEntry(OdString(u"ACAD_VBA"), vba);
        vba->setEntry(OdString(u"VBAProject"), OdDbXrecord::createObject());
      } else {
        named->setEntry(OdString(u"ACAD_VBA"), OdDbXrecord::createObject());
      }
    }
    EXPECT_EQ(errorCodeOf([&] { savedDrawing(database.get(), OdDb::kAC1018b); }),
              eNotThatKindOfClass);
    const OdDbDictionaryPtr named =
        OdDbDictionary::cast(database->getNamedObjectsDictionaryId().openObjectOrNull());
    EXPECT_TRUE(named->hasEntryNamed(OdString(u"ACAD_VBA")));
    // Releases without the section do not look.
    EXPECT_GT(savedDrawing(database.get(), OdDb::kAC1015).size(), 1000u);
  }
}

// The auxiliary header of a 2004 and a 2010 save, field by field: the marker, the release and
// maintenance pairs, the save counts, the fixed words, the creation and update dates of the
// header, the handle seed and zeros in every reserved place.
TEST(DwgWriterR18, AuxiliaryHeaderFieldByField) {
  CorpusScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/example_2004.dwg"));
  for (const OdDb::DwgVersion release : {OdDb::kAC1018b, OdDb::kAC1024}) {
    SCOPED_TRACE(int(release));
    const Bytes file = savedDrawing(database.get(), release);
    const Bytes aux = pagedSection(file, u"AcDb:AuxHeader");
    ASSERT_EQ(aux.size(), 123u);
    // The header variables as the file holds them.
    OdDbDatabasePtr back;
    oddbCreateLoader(memoryStream(file))->loadDbHeader(back, &scope.host());
    ASSERT_FALSE(back.isNull());
    std::size_t at = 0;
    const auto rc = [&] { return aux[at++]; };
    const auto rs = [&] {
      const OdUInt16 value = littleShort(aux, at);
      at += 2;
      return value;
    };
    const auto rl = [&] {
      const OdUInt32 value = littleLong(aux, at);
      at += 4;
      return value;
    };
    EXPECT_EQ(rc(), 0xFF);
    EXPECT_EQ(rc(), 0x77);
    EXPECT_EQ(rc(), 0x01);
    const OdUInt16 version = rs();
    const OdUInt16 maintenance = rs();
    EXPECT_EQ(version, OdUInt16(release));
    const OdUInt32 saves = rl();
    EXPECT_GE(saves, 1u);
    EXPECT_EQ(rl(), 0xFFFFFFFFu);
    EXPECT_EQ(rs(), saves); // saves part 1
    EXPECT_EQ(rs(), 0u);    // saves part 2 (above 0x7FFF only)
    EXPECT_EQ(rl(), 0u);
    for (int pair = 0; pair < 2; ++pair) {
      EXPECT_EQ(rs(), version);
      EXPECT_EQ(rs(), maintenance);
    }
    for (int pair = 0; pair < 2; ++pair) {
      EXPECT_EQ(rs(), 0x0005);
      EXPECT_EQ(rs(), 0x0893);
    }
    EXPECT_EQ(rs(), 0u);
    EXPECT_EQ(rs(), 1u);
    for (int word = 0; word < 5; ++word)
      EXPECT_EQ(rl(), 0u) << word;
    const OdJulianDateTime created = back->getTDUCREATE();
    EXPECT_EQ(rl(), OdUInt32(created.julianDay()));
    EXPECT_EQ(rl(), OdUInt32(created.msecsPastMidnight()));
    const OdJulianDateTime updated = back->getTDUUPDATE();
    EXPECT_EQ(rl(), OdUInt32(updated.julianDay()));
    EXPECT_EQ(rl(), OdUInt32(updated.msecsPastMidnight()));
    EXPECT_EQ(rl(), OdUInt32(OdUInt64(back->handseed())));
    EXPECT_EQ(rl(), 0u); // educational stamp
    EXPECT_EQ(rs(), 0u);
    EXPECT_EQ(rs(), saves); // part 1 - part 2
    for (int word = 0; word < 3; ++word)
      EXPECT_EQ(rl(), 0u) << "reserved " << word;
    EXPECT_EQ(rl(), saves);
    for (int word = 0; word < 4; ++word)
      EXPECT_EQ(rl(), 0u) << "reserved " << word;
    EXPECT_EQ(at, aux.size());
  }
}

} // namespace
