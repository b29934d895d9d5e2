/*
 * Drives the reading of AC1021 drawings from its smallest pieces up to whole files. The string
 * readers run on literal bytes; then corpus drawings are opened through the engine scope's host
 * and their objects are fetched by handle, so that errors in single objects show up as well as
 * errors of the load. Other tests take the loader itself to see what a header-only load and an
 * on-demand load keep in memory, and compare a threaded load with a single-threaded one. Failures
 * are expected as OdError codes.
 */
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/entities/curves/OdDbCurves.h"
#include "fileio/dwg/OdDwgReadDispatch.h"
#include "fileio/dwg/r21/OdDwgR21FileLoader.h"
#include "fileio/dwg/r21/OdDwgR21PagedStream.h"
#include "fileio/dwg/r21/OdDwgR21Strings.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "fileio/dwg/tools/OdDwgInfo.h"

#include "runtime/objects/OdError.h"
#include "runtime/streams/OdFlatMemStream.h"
#include "runtime/testsupport/TestThreadPool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<OdUInt8>;

TEST(DwgR21Loader, CountedStringsOfTheSections) {
  struct Row {
    const char* name;
    bool wide32;
    Bytes bytes;
    const char16_t* expected; // null: OdError 83
    OdUInt64 position;        // after the read
  };
  // The 16-bit form counts UTF-16 units including the terminator: count 3 is followed by 61 00, 2D
  // 4E and 00 00, so the read ends at 2 + 3 * 2 = 8. The 32-bit form counts bytes: 5 rounds down
  // to 4, two units are read, and the position is 4 + 4 = 8 with 'c' left unread.
  const Row rows[] = {
      {"16: zero count", false, {0, 0, 'x', 0}, u"", 2},
      {"16: only the terminator", false, {1, 0, 0, 0}, u"", 4},
      {"16: two units and terminator", false, {3, 0, 'a', 0, 0x2D, 0x4E, 0, 0}, u"a\u4E2D", 8},
      {"16: count past the end", false, {9, 0, 'a', 0}, nullptr, 0},
      {"32: one byte is empty, reads none", true, {1, 0, 0, 0, 'a', 0}, u"", 4},
      {"32: odd count rounds down", true, {5, 0, 0, 0, 'a', 0, 'b', 0, 'c'}, u"ab", 8},
      {"32: count past the end", true, {0xFF, 0xFF, 0, 0, 'a', 0}, nullptr, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Bytes bytes = row.bytes;
    OdFlatMemStreamPtr stream = OdFlatMemStream::createNew(bytes.data(), bytes.size());
    try {
      const OdString text =
          row.wide32 ? oddbR21ReadString32(stream.get()) : oddbR21ReadString16(stream.get());
      // Reached only when the read returned, so a row that expects an error fails here, before its
      // null pointer could go into OdString.
      ASSERT_NE(row.expected, nullptr);
      EXPECT_EQ(text, OdString(row.expected));
      EXPECT_EQ(stream->tell(), row.position);
    } catch (const OdError& error) {
      EXPECT_EQ(row.expected, nullptr);
      EXPECT_EQ(error.code(), eObjectImproperlyRead);
    }
  }
}

using namespace dwg_test;

// The 2007 drawings of the corpus.
std::vector<std::string> r21CorpusFiles() {
  // The one drawing outside the folder is listed first. The rest follow in directory order, which
  // the standard leaves unspecified, so callers cannot rely on positions.
  std::vector<std::string> files = {corpusPath("libredwg/example_2007.dwg")};
  for (const auto& entry : std::filesystem::directory_iterator(corpusPath("libredwg/2007"))) {
    if (entry.path().extension() == ".dwg")
      files.push_back(entry.path().string());
  }
  return files;
}

TEST(DwgR21Loader, LineDrawingOpensWithItsObjects) {
  FileIoEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/2007/Line.dwg"));
  ASSERT_FALSE(database.isNull());
  EXPECT_EQ(OdDbDatabaseImpl::getImpl(database)->m_loadedFileVersion, OdDb::kAC1021);
  const OdDbLinePtr line =
      OdDbLine::cast(database->getObjectIdByHandle(OdDbHandle(0x1CA)).openObjectOrNull());
  ASSERT_FALSE(line.isNull());
  EXPECT_NEAR(line->startPoint().x, 21.6078, 1e-4);
  EXPECT_NEAR(line->startPoint().y, 2.81192, 1e-4);
  EXPECT_NEAR(line->endPoint().x, 11.0307, 1e-4);
  EXPECT_NEAR(line->endPoint().y, 16.6375, 1e-4);

  const OdDwgInfo info =
      oddbCollectDwgInfo(corpusStream("libredwg/2007/Line.dwg").get(), &scope.host());
  EXPECT_EQ(info.releaseName, "AC1021");
  EXPECT_EQ(info.objectMapCount, 211u);
  EXPECT_EQ(info.objectsPerClass.at("AcDbLine"), 1u);
}

TEST(DwgR21Loader, EveryCorpusFileOpensOrFailsWithAnError) {
  FileIoEngineScope scope;
  int opened = 0;
  for (const std::string& file : r21CorpusFiles()) {
    SCOPED_TRACE(file);
    // The opens sit inside the lambda, so an error raised while fetching an object counts against
    // the file just like one from the load. Handles 1 to 0x3FF are tried whether or not the
    // drawing uses them.
    const OdResult code = errorCodeOf([&] {
      const OdDbDatabasePtr database =
          scope.host().readDrawingStream(memoryStream(readBytes(file)));
      // Every object of the map opens or is null.
      for (OdUInt64 handle = 1; handle < 0x400; ++handle)
        database->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull();
    });
    EXPECT_EQ(code, eOk);
    opened += code == eOk ? 1 : 0;
  }
  // Without a lower bound the test would pass on a nearly empty corpus folder, where the loop has
  // next to nothing to check.
  EXPECT_GE(opened, 18);
}

TEST(DwgR21Loader, DamagedFilesFailWithAnError) {
  FileIoEngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/2007/Line.dwg"));
  // Keeps the rows below inside the file: their fixed offsets reach 0x1000 at most, and the size
  // minus 0x100 cannot wrap below zero.
  ASSERT_GT(original.size(), 0x2000u);
  struct Row {
    const char* name;
    std::size_t truncateTo; // 0: keep the length
    std::size_t flipAt;     // 0: no flip
    bool fails;             // else an OdError or a drawing
  };
  const Row rows[] = {
      {"preamble only", 0x30, 0, true},
      {"header block cut", 0x200, 0, true},
      {"pages cut", 0x1000, 0, true},
      {"half", original.size() / 2, 0, true},
      {"end cut", original.size() - 0x100, 0, false},
      {"header block byte", 0, 0x90, false},
      {"header block trailer", 0, 0x80 + 984 + 4, false},
      {"first page byte", 0, 0x480 + 40, false},
      {"middle byte", 0, original.size() / 2, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<OdUInt8> bytes = original;
    if (row.truncateTo)
      bytes.resize(row.truncateTo);
    // XOR with a nonzero value is certain to change the byte. Offset 0 means no flip, so byte 0
    // itself cannot be chosen by a row.
    if (row.flipAt)
      bytes[row.flipAt] ^= 0x5A;
    // An OdError or a drawing: never a crash, never another exception.
    const OdResult code = errorCodeOf([&] {
      const OdDbDatabasePtr database = scope.host().readDrawingStream(memoryStream(bytes));
      for (OdUInt64 handle = 1; handle < 0x400; ++handle)
        database->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull();
    });
    if (row.fails) {
      EXPECT_NE(code, eOk);
    }
    // A cut file says so, as the other releases do.
    if (row.truncateTo >= 0x1000 && code != eOk) {
      EXPECT_TRUE(code == eUnexpectedEndOfFile || code == eDwgFileNeedsRecovery) << code;
    }
  }
}

TEST(DwgR21Loader, HeaderOnlyLoadReadsTheVariables) {
  FileIoEngineScope scope;
  const OdStreamBufPtr file = corpusStream("libredwg/2007/Line.dwg");
  const OdDbFilerControllerPtr controller = oddbCreateLoader(file.get(), false);
  const OdDwgR21FileLoaderPtr loader = OdDwgR21FileLoader::cast(controller.get());
  ASSERT_FALSE(loader.isNull());
  OdDbDatabasePtr database;
  // The pointer goes in null and comes back set: the load makes the database through the host. The
  // checks below show that the header section is there while no objects stream has been opened.
  loader->loadDbHeader(database, &scope.host());
  ASSERT_FALSE(database.isNull());
  EXPECT_EQ(OdDbDatabaseImpl::getImpl(database)->m_loadedFileVersion, OdDb::kAC1021);
  EXPECT_FALSE(loader->OdDwgR21FileController::section(OdString(u"AcDb:Header")).isNull());
  EXPECT_TRUE(loader->objectsStream() == nullptr);
  // No VBA project: size 0 reads nothing, any other size needs the section.
  OdBinaryData vba;
  EXPECT_EQ(errorCodeOf([&] { loader->loadVbaProject(0, vba); }), eOk);
  EXPECT_EQ(errorCodeOf([&] { loader->loadVbaProject(4, vba); }), eDwgFileNeedsRecovery);
  EXPECT_TRUE(vba.isEmpty());
}

TEST(DwgR21Loader, ObjectPagesGoOnceTheirObjectsAreRead) {
  FileIoEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/example_2007.dwg"), false, true);
  // After an on-demand load the database still holds its loader, because objects remain to be
  // read. The reference taken here keeps the loader alive past finishLoading, for the page count
  // at the end.
  const OdDwgR21FileLoaderPtr loader =
      OdDwgR21FileLoader::cast(OdDbDatabaseImpl::getImpl(database.get())->m_pFilerController.get());
  ASSERT_FALSE(loader.isNull());
  const auto* objects = dynamic_cast<const OdDwgR21PagedStream*>(loader->objectsStream());
  ASSERT_NE(objects, nullptr);
  // The sections read once at open hold no page.
  for (const char16_t* name : {u"AcDb:Handles", u"AcDb:Classes", u"AcDb:Header"}) {
    const OdDwgR21FileSectionPtr section = loader->OdDwgR21FileController::section(OdString(name));
    ASSERT_FALSE(section.isNull());
    EXPECT_EQ(section->pagesHeld(), 0u) << OdString(name).ansiChars();
  }
  database->finishLoading();
  OdDwgInfo info;
  // Counting by class goes through the objects of the database; once that is done, the objects
  // stream may not hold a page any more.
  oddbCountObjectsPerClass(database.get(), info);
  EXPECT_EQ(objects->pagesHeld(), 0u);
  EXPECT_EQ(info.objectsPerClass.at("AcDbLine"), 68u);
}

TEST(DwgR21Loader, ThreadedLoadReadsTheSameObjects) {
  // A complete load (not on demand), so that the loading threads take part.
  const auto completeLoadCounts = [](FileIoEngineScope& scope) {
    const OdDbDatabasePtr database =
        scope.host().readDrawingStream(corpusStream("libredwg/example_2007.dwg"), false, false);
    OdDwgInfo info;
    oddbCountObjectsPerClass(database.get(), info);
    return info.objectsPerClass;
  };
  std::map<std::string, OdUInt32> single;
  {
    FileIoEngineScope scope;
    single = completeLoadCounts(scope);
  }
  // Declared before the engine scope and therefore destroyed after it, so the modules outlast the
  // host that loads with them.
  const ThreadPoolModuleScope modules;
  FileIoEngineScope scope;
  scope.host().setMtMode(1);
  EXPECT_EQ(completeLoadCounts(scope), single);
  // A fixed number is checked too, because two loads that both lost the lines would still compare
  // equal.
  EXPECT_EQ(single.at("AcDbLine"), 68u);
}

} // namespace
