#include "fileio/dwg/r18/OdDwgR18FileLoader.h"

#include "fileio/dwg/OdDwgReadDispatch.h"
#include "fileio/dwg/OdObjLoadResolver.h"
#include "fileio/dwg/r18/OdDwgChecksum32.h"
#include "fileio/dwg/r18/OdDwgR18Compressor.h"
#include "fileio/dwg/r18/OdDwgR18PagedStream.h"
#include "fileio/dwg/tests/DwgTestSupport.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/entities/base/OdDbEntity.h"
#include "runtime/streams/OdFlatMemStream.h"
#include "runtime/testsupport/TestThreadPool.h"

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

// The bits [bit, bit + count) of a byte array, most significant bit of each byte first.
OdUInt32 bitsAt(const OdUInt8* bytes, std::size_t bit, int count) {
  OdUInt32 value = 0;
  for (int i = 0; i < count; ++i, ++bit)
    value = (value << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1u);
  return value;
}

void setBitsAt(OdUInt8* bytes, std::size_t bit, int count, OdUInt32 value) {
  for (int i = count - 1; i >= 0; --i, ++bit) {
    const OdUInt8 mask = static_cast<OdUInt8>(0x80 >> (bit % 8));
    bytes[bit / 8] =
        static_cast<OdUInt8>(((value >> i) & 1u) ? bytes[bit / 8] | mask : bytes[bit / 8] & ~mask);
  }
}

// A copy of the 2004 drawing with the first hard pointer to handle `from` (two bytes) turned to
// `to` in its objects section. The change is made inside a literal run of the page's compressed
// code, so that every size stays; the page's checksums are made anew. Empty when no such place is
// found.
std::vector<OdUInt8> withHardPointerChanged(const char* file, OdUInt16 from, OdUInt16 to) {
  std::vector<OdUInt8> bytes = readBytes(corpusPath(file));
  OdDwgR18FileController probe;
  const OdStreamBufPtr stream = OdFlatMemStream::createNew(bytes.data(), bytes.size());
  probe.setFileStream(stream);
  std::vector<OdUInt8> block(bytes.begin() + 0x80, bytes.begin() + 0x80 + 0x6C);
  probe.readFileHeaderBlock(block.data());
  probe.readPageMap();
  probe.readSectionMap();
  OdDwgR18FileSection* objects = probe.findSection(OdString(u"AcDb:AcDbObjects"));
  if (!objects)
    return {};
  const OdUInt32 pattern = 0x520000u | from; // hard pointer, two bytes of handle
  for (const OdDwgR18PageRecord& record : objects->records()) {
    if (record.pageId <= 0)
      continue;
    const OdUInt64 offset = probe.pageMap()[record.pageId].offset;
    OdDwgR18DataPageHeader header = oddbReadR18DataPageHeader(*stream, offset);
    OdUInt8* code = bytes.data() + offset + OdDwgR18DataPageHeader::kSize;
    std::vector<OdUInt8> page(objects->pageSize());
    OdDwgR18Compressor engine;
    engine.decompress(code, record.storedSize, page.data(), objects->pageSize());
    for (std::size_t bit = 0; bit + 24 <= page.size() * 8; ++bit) {
      if (bit < 24 || (bit + 23) / 8 + 4 > page.size() || bitsAt(page.data(), bit, 24) != pattern)
        continue;
      std::vector<OdUInt8> expected = page;
      setBitsAt(expected.data(), bit + 8, 16, to);
      // The changed bytes with three bytes of context each side, found once in the code.
      const std::size_t first = (bit + 8) / 8 - 3;
      const std::size_t count = (bit + 23) / 8 + 4 - first;
      const auto found = std::search(code, code + record.storedSize, page.begin() + first,
                                     page.begin() + first + count);
      if (found == code + record.storedSize ||
          std::search(found + 1, code + record.storedSize, page.begin() + first,
                      page.begin() + first + count) != code + record.storedSize)
        continue;
      const std::vector<OdUInt8> original(code, code + record.storedSize);
      std::copy(expected.begin() + first, expected.begin() + first + count, found);
      std::vector<OdUInt8> decoded(page.size());
      engine.decompress(code, record.storedSize, decoded.data(), objects->pageSize());
      if (decoded != expected) {
        std::copy(original.begin(), original.end(), code);
        continue;
      }
      header.dataChecksum = oddbAdler32(0, code, header.storedSize);
      header.headerChecksum = header.checksum(header.dataChecksum);
      oddbWriteR18DataPageHeader(header, *stream, offset);
      return bytes;
    }
  }
  return {};
}

// Host services that read without CRC checks (a changed object keeps its old CRC).
class UncheckedHost : public RecordingHost {
public:
  bool wrapStreamsWithCrc() override { return false; }
};

TEST(DwgCorpusR18R24, ColourReferenceToAnotherObjectLosesOnlyTheColour) {
  FileIoEngineScope scope;
  // The drawing's one colour-book colour is 996; dictionary 1AB is no colour.
  const std::vector<OdUInt8> bytes =
      withHardPointerChanged("acadsharp/sample_AC1018.dwg", 0x996, 0x1AB);
  ASSERT_FALSE(bytes.empty());
  OdStaticRxObject<UncheckedHost> host;
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged);
    OdDbDatabasePtr database;
    EXPECT_EQ(errorCodeOf([&] {
                database = host.readDrawingStream(
                    damaged ? memoryStream(bytes) : corpusStream("acadsharp/sample_AC1018.dwg"),
                    false, false);
              }),
              eOk);
    if (database.isNull())
      continue;
    // Circle 99F is the entity that uses the colour; the damaged copy loses only its reference.
    const OdDbEntityPtr circle =
        OdDbEntity::cast(database->getObjectIdByHandle(OdDbHandle(0x99F)).openObjectOrNull().get());
    ASSERT_FALSE(circle.isNull());
    if (damaged) {
      EXPECT_TRUE(circle->colorId().isNull());
      // The index the file gives beside the reference.
      EXPECT_EQ(circle->entityColor().colorMethod(), OdCmPackedColor::kByACI);
      EXPECT_EQ(circle->colorIndex(), 42);
    } else {
      EXPECT_EQ(OdUInt64(circle->colorId().getHandle()), 0x996u);
      EXPECT_EQ(circle->entityColor().color(), 0xC2E29000u);
    }
  }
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
  // The load is active, for the loader and for the database's open.
  EXPECT_TRUE(loader->isMultiThreadedLoadingActive());
  EXPECT_TRUE(OdDbDatabaseImpl::getImpl(database)->m_mtLoadingActive.load());
  auto* context = dynamic_cast<OdDwgR18FileLoader::R18MTContext*>(loader->mtContext());
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(context->m_objectStreams.size(), 3u);
  for (const OdStreamBufPtr& cursor : context->m_objectStreams)
    EXPECT_TRUE(cursor->isEof());
  // A damaged map entry, an offset past the objects, is refused by a loading thread.
  const OdRxObjectPtr pastTheEnd = OdObjLoadResolver::create(
      database->getNamedObjectsDictionaryId(), loader->objectsStream()->length() + 16, true);
  OdDbObjectPtr object;
  EXPECT_EQ(loader->loadObjectInThread(object, pastTheEnd.get(), 1), eInvalidInput);
  EXPECT_TRUE(object.isNull());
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

TEST(DwgCorpusR18R24, ObjectPagesGoOnceTheirObjectsAreRead) {
  FileIoEngineScope scope;
  for (const char* path : {"acadsharp/sample_AC1018.dwg", "acadsharp/sample_AC1024.dwg"}) {
    SCOPED_TRACE(path);
    OdDbDatabasePtr database;
    OdDwgR18FileLoaderPtr loader = startLoader(scope, database, corpusStream(path));
    ASSERT_FALSE(loader.isNull());
    OdDwgR18FileSection* objects = loader->findSection(OdString(u"AcDb:AcDbObjects"));
    ASSERT_NE(objects, nullptr);
    ASSERT_GT(objects->records().size(), 30u);
    // Every object read: no page of the section is held any more, and the objects are whole.
    const std::map<std::string, int> counts = classCounts(database);
    EXPECT_EQ(objects->pagesHeld(), 0u);
    if (std::string(path) == "acadsharp/sample_AC1018.dwg") {
      EXPECT_EQ(counts.at("AcDbLine"), 98);
      EXPECT_EQ(counts.at("AcDbMText"), 36);
    }
    EXPECT_GT(counts.at("AcDbXrecord"), 0);
    detach(database);
  }
}

// A complete load on several threads decompresses the pages that the check of the class list reads
// on its threads: once the drawing's sections are read the objects section holds the pages a load
// on one thread holds then, those the order of the load's walk starts from.
TEST(DwgCorpusR18R24, AThreadedLoadHoldsThePagesOfTheClassCheckAsOneThreadDoes) {
  const ThreadPoolModuleScope modules;
  const TestThreadPoolCounts counts(4, 2);
  FileIoEngineScope scope;
  for (const char* path : {"acadsharp/sample_AC1018.dwg", "acadsharp/sample_AC1027.dwg"}) {
    SCOPED_TRACE(path);
    const auto heldPages = [&](OdInt32 threads) {
      const OdDbDatabasePtr database = scope.host().createDatabase(false);
      const OdDbFilerControllerPtr controller = oddbCreateLoader(corpusStream(path), false);
      const OdDwgR18FileLoaderPtr loader = OdDwgR18FileLoader::cast(controller.get());
      std::vector<bool> held;
      if (loader.isNull())
        return held;
      if (threads > 1) {
        loader->setLoadingThreadCount(threads);
        loader->setMultiThreadedLoading(true);
      }
      loader->startDbLoading(database.get(), nullptr);
      if (OdDwgR18FileSection* objects = loader->findSection(OdString(u"AcDb:AcDbObjects")))
        for (std::size_t page = 0; page < objects->records().size(); ++page)
          held.push_back(objects->pageHeld(page));
      detach(database);
      return held;
    };
    const std::vector<bool> single = heldPages(1);
    EXPECT_GT(std::count(single.begin(), single.end(), true), 1);
    EXPECT_EQ(heldPages(4), single);
  }
}

// A complete load reads queued objects whose records lie in pages held now first, and lets each
// page go once its records are read (reading in queue order held 12, 11, 12 and 6 pages at once
// before the plain read checked the class list; the multileaders of sample_AC1018 open their
// round-trip records while it loads, the tables of sample_AC1024 and sample_AC1027 their
// extension dictionaries and styles to build their grids, and the materials and visual styles
// their xrecords). The check of the class list reads the type of every record first, which
// decompresses each page once, before the objects are read: the pages it holds then go as their
// records are read. The sections read once at open hold no page afterwards.
TEST(DwgCorpusR18R24, AFullLoadHoldsFewPagesAtOnce) {
  struct Case {
    const char* path;
    std::size_t mostPages;
  };
  FileIoEngineScope scope;
  for (const Case& test :
       {Case{"acadsharp/sample_AC1018.dwg", 14}, Case{"acadsharp/sample_AC1024.dwg", 15},
        Case{"acadsharp/sample_AC1027.dwg", 12}, Case{"libredwg/2004/material.dwg", 7}}) {
    SCOPED_TRACE(test.path);
    OdDbDatabasePtr database;
    OdDwgR18FileLoaderPtr loader = startLoader(scope, database, corpusStream(test.path));
    ASSERT_FALSE(loader.isNull());
    for (const char16_t* name : {u"AcDb:Handles", u"AcDb:Classes", u"AcDb:Header",
                                 u"AcDb:AuxHeader", u"AcDb:Template", u"AcDb:SummaryInfo"}) {
      if (const OdDwgR18FileSection* section = loader->findSection(OdString(name)))
        EXPECT_EQ(section->pagesHeld(), 0u) << OdString(name).ansiChars();
    }
    OdDwgR18FileSection* objects = loader->findSection(OdString(u"AcDb:AcDbObjects"));
    ASSERT_NE(objects, nullptr);
    database->finishLoading();
    EXPECT_EQ(loader->objectsRead(), loader->objectMapCount());
    EXPECT_EQ(objects->pagesHeld(), 0u);
    EXPECT_GT(objects->pagesHeldMost(), 0u);
    EXPECT_LE(objects->pagesHeldMost(), std::max(test.mostPages, objects->records().size()));
    detach(database);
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
