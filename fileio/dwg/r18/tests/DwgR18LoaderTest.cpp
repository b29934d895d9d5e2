#include "fileio/dwg/r18/OdDwgR18FileLoader.h"

#include "fileio/dwg/OdDwgReadDispatch.h"
#include "fileio/dwg/r18/OdDwgChecksum32.h"
#include "fileio/dwg/r18/OdDwgR18PagedStream.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "fileio/dwg/tests/TestThreadPool.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "runtime/streams/OdFlatMemStream.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>

namespace {

using namespace dwg_test;

// Loads the stream with a loader of the dispatch, keeping objects in the file (partial load).
OdDwgR18FileLoaderPtr startLoader(FileIoEngineScope& scope, OdDbDatabasePtr& database,
                                  const OdStreamBufPtr& stream, OdAuditInfo* audit = nullptr) {
  database = scope.host().createDatabase(false);
  const OdDbFilerControllerPtr controller = oddbCreateLoader(stream, audit != nullptr);
  OdDwgR18FileLoaderPtr loader = OdDwgR18FileLoader::cast(controller.get());
  if (loader.isNull())
    return loader;
  loader->setPartialLoading(true);
  if (audit)
    loader->setAuditInfo(audit);
  loader->startDbLoading(database.get(), nullptr);
  return loader;
}

void detach(const OdDbDatabasePtr& database) {
  OdDbDatabaseImpl::getImpl(database)->m_pFilerController.release();
}

// The number of objects of each class among the database's ids, every id opened.
std::map<std::string, int> classCounts(const OdDbDatabasePtr& database) {
  std::map<std::string, int> counts;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
    if (object.isNull())
      continue;
    // A class without its reader yet loads as a proxy that keeps the file's class.
    const OdRxClass* original = OdDbObjectImpl::getImpl(object)->proxyOriginalClass();
    const OdRxClass* counted = original ? original : object->getRxClass();
    ++counts[std::string(counted->name().ansiChars())];
  }
  return counts;
}

struct CorpusFile {
  const char* path;
  OdUInt32 objects;
};

// clang-format off
const CorpusFile kFiles2004[] = {
    {"libredwg/2004/Arc.dwg", 215},        {"libredwg/2004/Constraints.dwg", 227},
    {"libredwg/2004/ConstructionLine.dwg", 216}, {"libredwg/2004/Donut.dwg", 215},
    {"libredwg/2004/Ellipse.dwg", 215},    {"libredwg/2004/Helix.dwg", 215},
    {"libredwg/2004/Leader.dwg", 251},     {"libredwg/2004/Line.dwg", 215},
    {"libredwg/2004/Multiline.dwg", 215},  {"libredwg/2004/Point.dwg", 216},
    {"libredwg/2004/PolyLine3D.dwg", 222}, {"libredwg/2004/Polygon.dwg", 215},
    {"libredwg/2004/Polyline.dwg", 215},   {"libredwg/2004/RAY.dwg", 215},
    {"libredwg/2004/Spline.dwg", 215},     {"libredwg/2004/Surface.dwg", 287},
    {"libredwg/2004/Text.dwg", 216},       {"libredwg/2004/Underlay.dwg", 217},
    {"libredwg/2004/circle.dwg", 215},     {"libredwg/2004/material.dwg", 264},
    {"libredwg/example_2004.dwg", 735},    {"acadsharp/sample_AC1018.dwg", 1014},
};
// clang-format on

TEST(DwgR18Loader, ObjectMapsGiveEveryObjectAnId) {
  FileIoEngineScope scope;
  for (const CorpusFile& file : kFiles2004) {
    SCOPED_TRACE(file.path);
    OdDbDatabasePtr database;
    OdDwgR18FileLoaderPtr loader = startLoader(scope, database, corpusStream(file.path));
    ASSERT_FALSE(loader.isNull());
    EXPECT_EQ(loader->objectMapCount(), file.objects);
    EXPECT_EQ(static_cast<int>(loader->dwgVersion()), 25);
    EXPECT_NE(loader->findSection(OdString(u"AcDb:AcDbObjects")), nullptr);
    detach(database);
  }
}

TEST(DwgR18Loader, FixedHeaderReachesTheDatabase) {
  FileIoEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/example_2004.dwg"), false, true);
  const OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  EXPECT_EQ(impl->m_loadedFileVersion, 25);
  EXPECT_EQ(impl->m_header.m_DWGCODEPAGE, 30);
  database->finishLoading();
}

TEST(DwgR18Loader, DamagedHeaderBlocksFail) {
  FileIoEngineScope scope;
  struct Row {
    const char* name;
    std::size_t offset;
    OdResult code;
  };
  const Row rows[] = {
      {"a field of the header block", 0x80 + 0x20, eCRCDoesNotMatch},
      {"the identification", 0x80, eDwgFileNeedsRecovery},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<OdUInt8> bytes = readBytes(corpusPath("libredwg/2004/Line.dwg"));
    bytes[row.offset] ^= 0x01;
    EXPECT_EQ(
        errorCodeOf([&] { scope.host().readDrawingStream(memoryStream(bytes), false, false); }),
        row.code);
  }
}

// 2004/Line.dwg with a changed byte in the data of the classes section's first page.
std::vector<OdUInt8> withDamagedClassesSection() {
  std::vector<OdUInt8> bytes = readBytes(corpusPath("libredwg/2004/Line.dwg"));
  OdDwgR18FileController probe;
  probe.setFileStream(OdFlatMemStream::createNew(bytes.data(), bytes.size()));
  std::vector<OdUInt8> block(bytes.begin() + 0x80, bytes.begin() + 0x80 + 0x6C);
  probe.readFileHeaderBlock(block.data());
  probe.readPageMap();
  probe.readSectionMap();
  OdDwgR18FileSection* classes = probe.findSection(OdString(u"AcDb:Classes"));
  if (!classes || classes->records().empty())
    return {};
  const OdInt32 pageId = classes->records()[0].pageId;
  bytes[probe.pageMap()[pageId].offset + 32 + 5] ^= 0x01;
  return bytes;
}

TEST(DwgR18Loader, DamagedSectionIsReportedWhenRecovering) {
  FileIoEngineScope scope;
  const std::vector<OdUInt8> bytes = withDamagedClassesSection();
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(errorCodeOf([&] { scope.host().readDrawingStream(memoryStream(bytes), false, false); }),
            eDwgFileNeedsRecovery);

  OdTestAuditInfo audit;
  OdDbDatabasePtr database;
  OdDwgR18FileLoaderPtr loader;
  EXPECT_EQ(
      errorCodeOf([&] { loader = startLoader(scope, database, memoryStream(bytes), &audit); }),
      eOk);
  ASSERT_FALSE(loader.isNull());
  ASSERT_FALSE(audit.m_errors.empty());
  const OdTestAuditInfo::Error& report = audit.m_errors.front();
  EXPECT_EQ(report.name, OdString(u".dwg file"));
  EXPECT_NE(report.value.findSubstring(u"AcDb:Classes"), -1) << odTestPrintable(report.value);
  EXPECT_EQ(report.defaultValue, OdString(u"Removed"));
  // The header and the object map were read all the same.
  EXPECT_EQ(loader->objectMapCount(), 215u);
  detach(database);
}

TEST(DwgR18Loader, SectionsOnRequest) {
  FileIoEngineScope scope;
  OdDbDatabasePtr database;
  OdDwgR18FileLoaderPtr loader =
      startLoader(scope, database, corpusStream("libredwg/2004/Line.dwg"));
  ASSERT_FALSE(loader.isNull());
  // No VBA project: size 0 reads nothing, any other size needs the section.
  OdBinaryData vba;
  EXPECT_EQ(errorCodeOf([&] { loader->loadVbaProject(0, vba); }), eOk);
  EXPECT_EQ(errorCodeOf([&] { loader->loadVbaProject(4, vba); }), eDwgFileNeedsRecovery);

  loader->prepareMTLoading(3);
  auto* context = dynamic_cast<OdDwgR18FileLoader::R18MTContext*>(loader->mtContext());
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(context->m_objectStreams.size(), 3u);
  for (const OdStreamBufPtr& cursor : context->m_objectStreams)
    EXPECT_TRUE(cursor->isEof());
  loader->setMTLoadingActive(false);
  detach(database);
}

TEST(DwgCorpusR18R24, Drawings2004OpenWhole) {
  FileIoEngineScope scope;
  for (const CorpusFile& file : kFiles2004) {
    SCOPED_TRACE(file.path);
    OdDbDatabasePtr database;
    EXPECT_EQ(errorCodeOf([&] {
                database = scope.host().readDrawingStream(corpusStream(file.path), false, false);
              }),
              eOk);
    if (database.isNull())
      continue;
    std::map<std::string, int> counts = classCounts(database);
    if (std::string(file.path) == "libredwg/example_2004.dwg") {
      EXPECT_EQ(counts["AcDbLine"], 68);
      EXPECT_EQ(counts["AcDbPoint"], 46);
      EXPECT_EQ(counts["AcDbMText"], 18);
      EXPECT_EQ(counts["AcDbSolid"], 15);
      EXPECT_EQ(counts["AcDbBlockBegin"], 16);
    }
    if (std::string(file.path) == "acadsharp/sample_AC1018.dwg") {
      EXPECT_EQ(counts["AcDbLine"], 98);
      EXPECT_EQ(counts["AcDbPoint"], 40);
      EXPECT_EQ(counts["AcDbMText"], 36);
      EXPECT_EQ(counts["AcDbText"], 29);
      EXPECT_EQ(counts["AcDbBlockBegin"], 27);
    }
    if (std::string(file.path) == "libredwg/2004/Line.dwg") {
      EXPECT_EQ(counts["AcDbLine"], 1);
    }
  }
}

TEST(DwgCorpusR18R24, DamagedCopiesOf2004LineEndInErrorCodes) {
  FileIoEngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/2004/Line.dwg"));
  ASSERT_GT(original.size(), 0x1000u);
  std::mt19937 generator(1018);
  for (int round = 0; round < 48; ++round) {
    std::vector<OdUInt8> damaged = original;
    if (round % 3 == 0) {
      damaged.resize(0x80 + generator() % (original.size() - 0x80));
    } else {
      // Flips in the header block and the first pages, or anywhere.
      const std::size_t span = round % 3 == 1 ? 0x400 : original.size() - 0x80;
      for (int flips = 1 + static_cast<int>(generator() % 4); flips > 0; --flips)
        damaged[0x80 + generator() % span] ^= static_cast<OdUInt8>(1 + generator() % 255);
    }
    SCOPED_TRACE(round);
    try {
      const OdDbDatabasePtr database =
          scope.host().readDrawingStream(memoryStream(damaged), false, false);
    } catch (const OdError&) {
      // An error code is an accepted end; anything else fails the test.
    }
  }
}

TEST(DwgCorpusR18R24, ThreadedLoadOf2004ReadsTheSameObjects) {
  std::map<std::string, int> single;
  {
    FileIoEngineScope scope;
    const OdDbDatabasePtr database =
        scope.host().readDrawingStream(corpusStream("libredwg/example_2004.dwg"), false, false);
    single = classCounts(database);
  }
  const ThreadPoolModuleScope modules;
  FileIoEngineScope scope;
  scope.host().setMtMode(1);
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/example_2004.dwg"), false, false);
  EXPECT_EQ(classCounts(database), single);
  EXPECT_EQ(single["AcDbLine"], 68);
}

} // namespace
