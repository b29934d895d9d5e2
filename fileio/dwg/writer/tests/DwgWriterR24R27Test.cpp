// The 2010 and 2013 writers: the 2004 container with the version string, the 2007 form of the
// application information in a page of 0x300 bytes, the four longs of the revision history, and
// the data storage of 2013 files with the solid-model data, which a save leaves in the drawing.

#include "database/core/dbimpl/OdDbDataStorage.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "fileio/dwg/r18/OdDwgR18FileController.h"
#include "fileio/dwg/r18/OdDwgR18PagedStream.h"
#include "fileio/dwg/writer/OdDwgR24FileWriter.h"
#include "fileio/dwg/writer/tests/DwgWriterTestSupport.h"

#include <map>
#include <string>

namespace {

using namespace dwg_test;
using namespace dwg_writer_test;

std::string narrow(const OdString& text) {
  return std::string(OdAnsiString(text, CP_ASCII).chars());
}

using AsmTable = std::vector<std::pair<OdUInt64, Bytes>>;

AsmTable asmTableOf(OdDbDatabase* database) {
  AsmTable table;
  if (const OdDbDataStorage* storage = OdDbDatabaseImpl::getImpl(database)->dataStorageIfAny()) {
    for (const auto& [handle, bytes] : storage->m_asmData)
      table.emplace_back(handle, Bytes(bytes.begin(), bytes.end()));
  }
  return table;
}

OdBinaryData bytesOfSize(std::size_t size, OdUInt8 seed) {
  OdBinaryData bytes;
  bytes.resize(OdUInt32(size));
  for (std::size_t i = 0; i < size; ++i)
    bytes[OdUInt32(i)] = OdUInt8(seed + i * 13 + (i >> 10));
  return bytes;
}

// The sections of a 2004-family file by name, with the file offset of their first page.
struct SectionFacts {
  OdUInt32 pageSize = 0;
  OdUInt32 compression = 0;
  OdUInt64 firstPage = 0;
};

std::map<std::string, SectionFacts> sectionsOf(const Bytes& file) {
  const OdStreamBufPtr stream =
      OdFlatMemStream::createNew(const_cast<OdUInt8*>(file.data()), file.size());
  OdDwgR18FileController controller;
  readR18Maps(controller, stream.get(), file);
  std::map<std::string, SectionFacts> sections;
  for (const auto& section : controller.sections()) {
    SectionFacts facts{section->pageSize(), section->compression(), 0};
    if (!section->records().empty())
      facts.firstPage = controller.pageMap()[std::size_t(section->records().front().pageId)].offset;
    sections[narrow(section->sectionName())] = facts;
  }
  return sections;
}

// A 2010 file is laid out as a 2004 file of the same drawing but for the version, the page of
// the application information and the revision history; it never has a data storage.
TEST(DwgWriterR24R27, The2010FileIsA2004Container) {
  CorpusScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/example_2013.dwg"));
  // The solid-model data went into the drawing's 3DSOLID and REGIONs when it loaded; a 2013 save
  // puts it into the file's data storage again.
  const AsmTable solids = asmTableOf(database.get());
  EXPECT_TRUE(solids.empty());
  const Bytes r2004 = savedDrawing(database.get(), OdDb::kAC1018b);
  for (const OdDb::DwgVersion version : {OdDb::kAC1024, OdDb::kAC1027}) {
    SCOPED_TRACE(version);
    const Bytes file = savedDrawing(database.get(), version);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6),
              version == OdDb::kAC1024 ? "AC1024" : "AC1027");
    const auto sections = sectionsOf(file);
    auto expected = sectionsOf(r2004);
    expected["AcDb:AppInfo"].pageSize = 0x300;
    if (version == OdDb::kAC1027)
      expected["AcDb:AcDsPrototype_1b"] = {0x7400, 2, 0};
    ASSERT_EQ(sections.size(), expected.size());
    for (const auto& [name, facts] : expected) {
      SCOPED_TRACE(name);
      ASSERT_EQ(sections.count(name), 1u);
      // The pages of these two follow their bodies (summary texts are UTF-16 from 2007).
      if (name != "AcDb:Preview" && name != "AcDb:SummaryInfo") {
        EXPECT_EQ(sections.at(name).pageSize, facts.pageSize);
      }
      EXPECT_EQ(sections.at(name).compression, facts.compression);
    }
    // The application information: its address in the file header is its data, the record in
    // its 2007 form (class version 2 first, then the name in UTF-16).
    EXPECT_EQ(littleLong(file, 0x2C), sections.at("AcDb:AppInfo").firstPage + 32);
    const Bytes appInfo = pagedSection(file, u"AcDb:AppInfo");
    ASSERT_GT(appInfo.size(), 40u);
    EXPECT_EQ(littleLong(appInfo, 0), 2u);
    EXPECT_EQ(littleShort(appInfo, 4), 16u);
    EXPECT_EQ(appInfo[6], 'A');
    EXPECT_EQ(appInfo[7], 0);
    EXPECT_EQ(pagedSection(file, u"AcDb:RevHistory"),
              (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    if (version == OdDb::kAC1027) {
      // Right after the file dependencies, before the revision history and the objects.
      const OdUInt64 storage = sections.at("AcDb:AcDsPrototype_1b").firstPage;
      EXPECT_GT(storage, sections.at("AcDb:FileDepList").firstPage);
      EXPECT_LT(storage, sections.at("AcDb:RevHistory").firstPage);
      EXPECT_LT(storage, sections.at("AcDb:AcDbObjects").firstPage);
      const Bytes data = pagedSection(file, u"AcDb:AcDsPrototype_1b");
      ASSERT_GT(data.size(), 128u);
      EXPECT_EQ(littleLong(data, 0), 0x6472616Au);
      EXPECT_EQ(littleLong(data, 52), data.size());
    }
    // The save leaves the solid-model data as it found it.
    EXPECT_EQ(asmTableOf(database.get()), solids);
  }
}

// A 2013 drawing without solid-model data has no data storage; solid-model data of a drawing
// read from a 2013 file, and records inline and in pieces, come back from 2013 files saved one
// after the other.
TEST(DwgWriterR24R27, SolidModelDataRoundTrips) {
  CorpusScope scope;
  {
    const OdDbDatabasePtr empty = scope.host().createDatabase(true);
    const Bytes file = savedDrawing(empty.get(), OdDb::kAC1027);
    EXPECT_EQ(sectionsOf(file).count("AcDb:AcDsPrototype_1b"), 0u);
    EXPECT_TRUE(asmTableOf(empty.get()).empty());
  }
  const OdDbDatabasePtr read =
      scope.host().readDrawingStream(corpusStream("libredwg/example_2013.dwg"));
  const OdDbDatabasePtr made = scope.host().createDatabase(true);
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(made);
  impl->asmDataInsert(OdDbHandle(0x1F0), bytesOfSize(10, 1));
  impl->asmDataInsert(OdDbHandle(0x1F1), bytesOfSize(262145, 2));
  impl->asmDataInsert(OdDbHandle(0x1F2), bytesOfSize(3000000, 3));
  for (OdDbDatabase* database : {read.get(), made.get()}) {
    const AsmTable before = asmTableOf(database);
    for (int save = 0; save < 2; ++save) {
      SCOPED_TRACE(save);
      const OdStreamBufPtr stream = memoryStream({});
      database->writeDrawing(stream, OdDb::kDwg, OdDb::kAC1027);
      stream->rewind();
      const OdDbDatabasePtr back = scope.host().readDrawingStream(stream);
      EXPECT_EQ(asmTableOf(back.get()), before);
      EXPECT_EQ(asmTableOf(database), before);
    }
  }
}

TEST(DwgWriterR24R27, WritersAreMadeByName) {
  CorpusScope scope;
  const OdRxObjectPtr r24 = odrxCreateObjectByClassName(u"OdDwgR24FileWriter");
  const OdRxObjectPtr r27 = odrxCreateObjectByClassName(u"OdDwgR27FileWriter");
  ASSERT_FALSE(r24.isNull());
  ASSERT_FALSE(r27.isNull());
  EXPECT_TRUE(r27->getRxClass()->isDerivedFrom(OdDwgR24FileWriter::classDescriptor()));
  EXPECT_TRUE(r24->getRxClass()->isDerivedFrom(OdDwgR18FileWriter::classDescriptor()));
  EXPECT_EQ(errorCodeOf([] { OdDwgR27FileWriter::rxInit(); }), eExtendedError);
}

} // namespace
