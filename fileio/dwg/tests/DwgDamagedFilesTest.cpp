// Damaged copies of corpus drawings made by the tests: one damaged object is skipped with a
// warning naming it while the rest of its block is read and saved; a damaged data page or page
// map of a 2004 to 2013 file is recovered with every object the damage did not touch.

#include "fileio/dwg/OdDwgReadDispatch.h"
#include "fileio/dwg/OdObjLoadResolver.h"
#include "fileio/dwg/r18/OdDwgR18Compressor.h"
#include "fileio/dwg/r18/OdDwgR18FileLoader.h"
#include "fileio/dwg/r18/OdDwgR18PagedStream.h"
#include "fileio/dwg/r21/OdDwgR21FileLoader.h"
#include "fileio/dwg/r21/OdDwgR21PagedStream.h"
#include "fileio/dwg/tests/DwgDamageSupport.h"
#include "fileio/dwg/tests/DwgRecoverSupport.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "fileio/dwg/tools/OdDwgInfo.h"
#include "fileio/dwg/tools/OdDwgSaveCheck.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/entities/tables/OdDbTable.h"
#include "platform/win32/time/WinTime.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxClass.h"
#include "runtime/values/OdJulianDateTime.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>

namespace {

using namespace dwg_test;

// One object of TS1's model space damaged in three ways, its record's CRC made right each time:
// its handle (which broke the block's entity chain), its type (which stopped the read with
// "Object improperly read") and its last bytes (which stopped it with "needs recovery"). The read
// goes on past it, names it, and a save says it could not keep it; the rest is saved.
TEST(DwgDamagedFiles, OneDamagedEntityIsSkippedAndTheRestIsReadAndSaved) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/2000/TS1.dwg"));
  const OdDbDatabasePtr whole =
      scope.host().readDrawingStream(memoryStream(original), false, false);
  const int entities = modelSpaceEntities(whole.get());
  ASSERT_GT(entities, 30);
  struct Damage {
    std::size_t at;
    OdUInt8 value;
  };
  for (const Damage& damage : {Damage{2, 0x00}, Damage{0, 0xFF}, Damage{140, 0x00}}) {
    SCOPED_TRACE(damage.at);
    std::vector<OdUInt8> copy = original;
    patchR15Object(copy, 0x1AB, damage.at, std::vector<OdUInt8>(8, damage.value));
    scope.host().m_texts.clear();
    OdDbDatabasePtr database;
    ASSERT_NO_THROW(database = scope.host().readDrawingStream(memoryStream(copy), false, false));
    EXPECT_TRUE(scope.host().said("(1AB)"));
    EXPECT_EQ(modelSpaceEntities(database.get()), entities - 1);

    const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
    ASSERT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1015));
    EXPECT_TRUE(scope.host().said("1 objects not saved"));
    const OdDbDatabasePtr back =
        scope.host().readDrawingStream(memoryStream(streamBytes(saved.get())), false, false);
    EXPECT_EQ(modelSpaceEntities(back.get()), entities - 1);
  }
}

// Where a paged file keeps its objects: each page of the objects section by its range in the
// section and in the file, the page map's range in the file, and each object's record offset.
struct PagedLayout {
  struct Page {
    OdUInt64 start = 0;
    OdUInt64 end = 0;
    OdUInt64 fileOffset = 0;
    OdUInt64 fileSize = 0;
  };
  std::vector<Page> objectPages;
  OdUInt64 pageMapOffset = 0;
  OdUInt64 pageMapSize = 0;
  std::map<OdUInt64, OdUInt64> records; // by offset: the handle
};

PagedLayout layoutOf(EngineScope& scope, const std::vector<OdUInt8>& file) {
  PagedLayout layout;
  const OdDbDatabasePtr database = scope.host().createDatabase(false);
  const OdDbFilerControllerPtr controller = oddbCreateLoader(memoryStream(file), false);
  controller->setPartialLoading(true);
  controller->startDbLoading(database.get(), nullptr);
  if (auto* r18 = dynamic_cast<OdDwgR18FileLoader*>(controller.get())) {
    OdDwgR18PagedStream* objects = r18->findSection(OdString(u"AcDb:AcDbObjects"));
    for (const OdDwgR18PageRecord& record : objects->records()) {
      if (record.pageId <= 0)
        continue;
      const OdDwgR18PageMapEntry& entry = r18->pageMap()[record.pageId];
      layout.objectPages.push_back(
          {record.start, record.start + objects->pageSize(), entry.offset, entry.size});
    }
    for (const OdDwgR18PageMapEntry& entry : r18->pageMap()) {
      if (entry.offset == r18->header().pageMapAddress)
        layout.pageMapSize = entry.size;
    }
    layout.pageMapOffset = r18->header().pageMapAddress;
  } else if (auto* r21 = dynamic_cast<OdDwgR21FileLoader*>(controller.get())) {
    const OdDwgR21FileSectionPtr objects = r21->section(OdString(u"AcDb:AcDbObjects"));
    for (const OdDwgR21PageRecord& page : objects->pages()) {
      if (page.pageId == 0)
        continue;
      layout.objectPages.push_back({page.offset, page.offset + page.dataSize,
                                    r21->pageFileOffset(page.pageId),
                                    r21->pageSizeOf(page.pageId)});
    }
    layout.pageMapOffset = OdDwgR21Layout::kPagesOffset + r21->header().pageMapOffset;
    layout.pageMapSize = r21->pageSizeOf(OdInt64(r21->header().pageMapId));
  }
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    if (const auto* resolver = dynamic_cast<const OdObjLoadResolver*>(it.stub()->object()))
      layout.records[resolver->offset()] = OdUInt64(it.stub()->handle());
  }
  OdDbDatabaseImpl::getImpl(database)->m_pFilerController.release();
  return layout;
}

const char* const kPagedSamples[] = {"libredwg/example_2004.dwg", "libredwg/example_2007.dwg",
                                     "libredwg/example_2010.dwg", "libredwg/example_2013.dwg"};

// A page of the objects section damaged beyond its checks (its stored bytes inverted in the middle,
// or, where a code corrects bytes, the whole page zeroed): the plain read names the page and asks
// for the recover, which reads every object whose record lies outside the page and skips, naming
// them, those inside.
TEST(DwgDamagedFiles, DamagedObjectsPageRecoversEveryOtherObject) {
  EngineScope scope;
  for (const char* sample : kPagedSamples) {
    SCOPED_TRACE(sample);
    const std::vector<OdUInt8> original = readBytes(corpusPath(sample));
    const PagedLayout layout = layoutOf(scope, original);
    ASSERT_GE(layout.objectPages.size(), 2u);
    const std::map<OdUInt64, std::string> before =
        objectsOf(scope.host().readDrawingStream(memoryStream(original), false, false).get());
    // The second page of the objects.
    const PagedLayout::Page& page = layout.objectPages[1];
    std::vector<OdUInt8> copy = original;
    const bool r21 = std::string(sample).find("2007") != std::string::npos;
    if (r21) {
      std::fill_n(copy.begin() + std::ptrdiff_t(page.fileOffset), page.fileSize, OdUInt8(0));
    } else {
      for (OdUInt64 i = 0; i < 16; ++i)
        copy[page.fileOffset + 32 + page.fileSize / 3 + i] ^= 0xFF;
    }

    const auto [plain, description] = plainReadError(scope, copy);
    EXPECT_EQ(plain, eDwgFileNeedsRecovery);
    EXPECT_NE(description.find("AcDb:AcDbObjects"), std::string::npos) << description;

    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, copy, audit);
    ASSERT_FALSE(database.isNull());
    EXPECT_TRUE(audit.found("File section \"AcDb:AcDbObjects\" has invalid data"));
    // Records follow each other: each ends where the next starts.
    std::set<OdUInt64> damaged;
    for (auto it = layout.records.begin(); it != layout.records.end(); ++it) {
      const auto next = std::next(it);
      const OdUInt64 end = next == layout.records.end() ? ~OdUInt64(0) : next->first;
      if (it->first < page.end && end > page.start)
        damaged.insert(it->second);
    }
    ASSERT_FALSE(damaged.empty());
    int read = 0;
    for (const auto& [handle, className] : before) {
      if (damaged.count(handle))
        continue;
      const OdDbObjectId id = database->getObjectIdByHandle(OdDbHandle(handle));
      ASSERT_FALSE(id.isNull()) << std::hex << handle;
      EXPECT_FALSE(id.stub()->hasFlag(OdDbStub::kLoadPending)) << std::hex << handle;
      const std::string named =
          "(" + std::string(OdDbHandle(handle).toHexString().ansiChars()) + ")";
      EXPECT_FALSE(audit.found(named)) << named;
      ++read;
    }
    EXPECT_GT(read, 0);
  }
}

// The page map damaged beyond its checks: the recover rebuilds it from the pages found by their
// headers (2004, 2010, 2013) or reads the map's second copy (2007), and every object is read.
TEST(DwgDamagedFiles, DamagedPageMapRecoversEveryObject) {
  EngineScope scope;
  for (const char* sample : kPagedSamples) {
    SCOPED_TRACE(sample);
    const std::vector<OdUInt8> original = readBytes(corpusPath(sample));
    const PagedLayout layout = layoutOf(scope, original);
    ASSERT_GT(layout.pageMapSize, 32u);
    const std::map<OdUInt64, std::string> before =
        objectsOf(scope.host().readDrawingStream(memoryStream(original), false, false).get());
    std::vector<OdUInt8> copy = original;
    std::fill(copy.begin() + std::ptrdiff_t(layout.pageMapOffset),
              copy.begin() + std::ptrdiff_t(std::min<OdUInt64>(
                                 copy.size(), layout.pageMapOffset + layout.pageMapSize)),
              OdUInt8(0));
    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, copy, audit);
    ASSERT_FALSE(database.isNull());
    EXPECT_EQ(objectsOf(database.get()), before);
  }
}

// A 2013 drawing whose section map page and first objects page are both damaged (one byte each,
// their checksums left wrong): the rebuilt map still knows the objects section by the bytes its
// damaged page decodes before the damage, and the recover skips the page's damaged records as it
// does with the section map intact. With the objects' first bytes lost too, the refusal names the
// section it could not find.
TEST(DwgDamagedFiles, ADamagedObjectsPageIsSkippedAfterTheSectionMapIsRebuilt) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/2013/circle.dwg"));
  ASSERT_EQ(original.at(0x7715), 0x74);
  ASSERT_EQ(original.at(0x48BF), 0xB8);
  std::vector<OdUInt8> objectsOnly = original;
  objectsOnly[0x48BF] = 0x92;
  std::vector<OdUInt8> both = objectsOnly;
  both[0x7715] = 0xE9;

  FindingsAuditInfo alone;
  const OdDbDatabasePtr expected = recovered(scope, objectsOnly, alone);
  ASSERT_FALSE(expected.isNull());
  const std::map<OdUInt64, std::string> kept = objectsOf(expected.get());
  ASSERT_GT(kept.size(), 130u);
  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, both, audit);
  ASSERT_FALSE(database.isNull());
  EXPECT_TRUE(audit.found("File section \"section map\" has invalid data"));
  EXPECT_TRUE(audit.found("at file offset 0x18E0"));
  EXPECT_EQ(objectsOf(database.get()), kept);

  // The objects' first stored bytes zeroed: no page starts the objects section.
  std::vector<OdUInt8> noObjects = both;
  std::fill_n(noObjects.begin() + 0x18E0 + 32, 32, OdUInt8(0));
  FindingsAuditInfo refused;
  std::string failure;
  try {
    scope.host().recoverDrawingStream(memoryStream(noObjects), &refused);
    ADD_FAILURE() << "recovered";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eRecoveryFailed);
    failure = error.description().ansiChars();
  }
  EXPECT_NE(failure.find("AcDb:AcDbObjects"), std::string::npos) << failure;
  EXPECT_NE(failure.find("not found"), std::string::npos) << failure;
}

// A 2004 drawing whose object map and every page of its objects are damaged beyond their checks
// (all their stored bytes inverted): the map is rebuilt from the records, and with none found the
// recover fails naming why, never giving an empty drawing as recovered.
TEST(DwgDamagedFiles, AMapRebuildThatFindsNoRecordFailsTheRecover) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/2004/circle.dwg"));
  const PagedLayout layout = layoutOf(scope, original);
  ASSERT_FALSE(layout.objectPages.empty());
  const std::pair<OdUInt64, OdUInt64> handles = sectionPage(scope, original, u"AcDb:Handles");
  ASSERT_NE(handles.first, 0u);
  std::vector<OdUInt8> copy = original;
  const auto invert = [&](OdUInt64 page, OdUInt64 stored) {
    for (OdUInt64 i = 0; i < stored; ++i)
      copy.at(page + OdDwgR18DataPageHeader::kSize + i) ^= 0xFF;
  };
  invert(handles.first, handles.second);
  for (const PagedLayout::Page& page : layout.objectPages)
    invert(page.fileOffset, page.fileSize - OdDwgR18DataPageHeader::kSize);

  FindingsAuditInfo audit;
  OdResult code = eOk;
  std::string failure;
  try {
    const OdDbDatabasePtr database = scope.host().recoverDrawingStream(memoryStream(copy), &audit);
    ADD_FAILURE() << "recovered " << objectsOf(database.get()).size() << " objects";
  } catch (const OdError& error) {
    code = error.code();
    failure = error.description().ansiChars();
  }
  EXPECT_EQ(code, eRecoveryFailed);
  EXPECT_NE(failure.find("no object record can be read"), std::string::npos) << failure;
}

// Whether a warning names the object: "(HANDLE)" in its text, or the handle after the message of
// a warning given by code.
bool namesObject(const TextWarningHost& host, OdUInt64 handle) {
  const std::string hex = OdDbHandle(handle).toHexString().ansiChars();
  return std::any_of(host.m_texts.begin(), host.m_texts.end(), [&](const std::string& text) {
    return text.find("(" + hex + ")") != std::string::npos ||
           (text.size() > hex.size() &&
            text.compare(text.size() - hex.size(), hex.size(), hex) == 0 &&
            text[text.size() - hex.size() - 1] == ' ');
  });
}

// The objects of the drawing saved as `version` and read back.
std::map<OdUInt64, std::string> savedObjectsOf(EngineScope& scope, OdDbDatabase* database,
                                               OdDb::DwgVersion version) {
  const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
  EXPECT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, version));
  const std::vector<std::string> warnings = scope.host().m_texts;
  const std::map<OdUInt64, std::string> objects = objectsOf(
      scope.host().readDrawingStream(memoryStream(streamBytes(saved.get())), false, false).get());
  scope.host().m_texts = warnings;
  return objects;
}

// The damaged copy read (plainly, or recovered) and saved as `version`, the file written read
// back: every object of the undamaged drawing that the written file lacks (and that a save of
// the undamaged drawing keeps) was named by a warning of the read or of the save. Objects a save
// makes (under handles from the drawing's seed on) are not the drawing's. Answers the objects so
// named.
std::set<OdUInt64> expectEveryLossNamed(EngineScope& scope, const std::vector<OdUInt8>& original,
                                        const std::vector<OdUInt8>& damaged,
                                        OdDb::DwgVersion version, bool recover) {
  const OdDbDatabasePtr whole =
      scope.host().readDrawingStream(memoryStream(original), false, false);
  const std::map<OdUInt64, std::string> held = objectsOf(whole.get());
  std::map<OdUInt64, std::string> kept = savedObjectsOf(scope, whole.get(), version);
  std::erase_if(kept, [&](const auto& object) { return !held.count(object.first); });
  scope.host().m_texts.clear();
  OdDbDatabasePtr database;
  FindingsAuditInfo audit;
  if (recover)
    database = recovered(scope, damaged, audit);
  else
    EXPECT_NO_THROW(database = scope.host().readDrawingStream(memoryStream(damaged), false, false));
  if (database.isNull())
    return {};
  const std::map<OdUInt64, std::string> after = savedObjectsOf(scope, database.get(), version);
  const TextWarningHost& host = scope.host();
  const OdDbNotSavedReport& report = oddbNotSavedReport(database.get());
  std::set<OdUInt64> named;
  for (const auto& [handle, className] : kept) {
    if (after.count(handle))
      continue;
    const bool said =
        report.contains(handle) || namesObject(host, handle) ||
        std::any_of(audit.m_allFindings.begin(), audit.m_allFindings.end(),
                    [&](const std::string& finding) {
                      return finding.find(
                                 "(" + std::string(OdDbHandle(handle).toHexString().ansiChars()) +
                                 ")") != std::string::npos;
                    });
    EXPECT_TRUE(said) << "lost without a word: " << std::hex << handle << " " << className;
    if (said)
      named.insert(handle);
  }
  return named;
}

// Damage only an object's own reader can find (its record's CRC, or its page's checksums, made
// right again): a spline whose control data make no spline, and one byte of a proxied
// solid-history object whose children then belong to nothing. The read and the save name every
// object the written file lacks.
TEST(DwgDamagedFiles, ObjectsTheReadOrTheSaveLeavesOutAreNamed) {
  EngineScope scope;
  {
    SCOPED_TRACE("example_2004 SPLINE 16E");
    const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/example_2004.dwg"));
    std::vector<OdUInt8> copy = original;
    const std::vector<OdUInt8> was = {0x89, 0xC0, 0x15, 0x5A};
    ASSERT_TRUE(std::equal(was.begin(), was.end(), copy.begin() + 0x9952));
    ASSERT_EQ(copy[0x99A2], 0x66);
    ASSERT_EQ(copy[0x99A3], 0xDE);
    // The page that holds the bytes, by the page map.
    const OdDbDatabasePtr database = scope.host().createDatabase(false);
    const OdDbFilerControllerPtr controller = oddbCreateLoader(memoryStream(original), false);
    controller->setPartialLoading(true);
    controller->startDbLoading(database.get(), nullptr);
    auto* r18 = dynamic_cast<OdDwgR18FileLoader*>(controller.get());
    ASSERT_NE(r18, nullptr);
    OdUInt64 page = 0;
    for (const OdDwgR18PageMapEntry& entry : r18->pageMap())
      if (entry.offset <= 0x9952 && entry.offset + entry.size > 0x99A4)
        page = entry.offset;
    OdDbDatabaseImpl::getImpl(database)->m_pFilerController.release();
    ASSERT_NE(page, 0u);
    const std::size_t data = std::size_t(page) + OdDwgR18DataPageHeader::kSize;
    patchR18Page(copy, page, 0x9952 - data, {0xCC, 0x6D, 0x0C, 0x8D});
    patchR18Page(copy, page, 0x99A2 - data, {0x9B, 0xCF});
    const std::set<OdUInt64> named =
        expectEveryLossNamed(scope, original, copy, OdDb::kAC1018, false);
    EXPECT_TRUE(named.count(0x16E));
  }
  {
    SCOPED_TRACE("sample_AC1015 ACSH_HISTORY_CLASS D66");
    const std::vector<OdUInt8> original = readBytes(corpusPath("acadsharp/sample_AC1015.dwg"));
    std::vector<OdUInt8> copy = original;
    ASSERT_EQ(copy.at(0xC6FA1), 0x35);
    const std::size_t record = r15RecordOffset(copy, 0xD66);
    ASSERT_GT(record, 0u);
    ASSERT_LT(record + 2, 0xC6FA1u);
    patchR15Object(copy, 0xD66, 0xC6FA1 - (record + 2), {0x7C});
    const std::set<OdUInt64> named =
        expectEveryLossNamed(scope, original, copy, OdDb::kAC1015, false);
    EXPECT_TRUE(named.count(0xD68));
  }
  for (const char* sample : {"libredwg/example_2004.dwg", "libredwg/example_2007.dwg",
                             "libredwg/example_2010.dwg", "libredwg/example_2013.dwg"}) {
    SCOPED_TRACE(std::string(sample) + " recovered");
    // The second page of the objects damaged beyond its checks: the recover and the save name
    // every object the written file lacks.
    const std::vector<OdUInt8> original = readBytes(corpusPath(sample));
    const PagedLayout layout = layoutOf(scope, original);
    ASSERT_GE(layout.objectPages.size(), 2u);
    const PagedLayout::Page& page = layout.objectPages[1];
    // Inside the page's stored data (a 2004-family page may be padded well beyond it); a 2007
    // page's error correction mends a few bytes in each block, so a third of it goes.
    const bool corrected = std::string_view(sample) == "libredwg/example_2007.dwg";
    OdUInt64 stored = page.fileSize - 32;
    if (!corrected) {
      const OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createWithPageSize(4096);
      stream->putBytes(original.data(), static_cast<OdUInt32>(original.size()));
      stored = oddbReadR18DataPageHeader(*stream, page.fileOffset).storedSize;
    }
    std::vector<OdUInt8> copy = original;
    const OdUInt64 length = corrected ? page.fileSize / 3 : 16;
    for (OdUInt64 i = 0; i < length; ++i)
      copy[page.fileOffset + 32 + stored / 3 + i] ^= 0xFF;
    // The damage costs objects, each named.
    EXPECT_FALSE(expectEveryLossNamed(scope, original, copy, OdDb::kAC1018, true).empty());
  }
}

// The description of a drawing counts the warnings given as texts, which carry no object id,
// with those given by code: the damaged entity of TS1 is among them.
TEST(DwgDamagedFiles, TheDescriptionCountsWarningsWithoutObjectIds) {
  class Host : public ExHostAppServices {
  public:
    using ExHostAppServices::warning;
    void warning(const char*, OdResult code, const OdDbObjectId& id) override {
      m_warnings.emplace_back(code, id);
    }
    void warning(const char*, const OdString& text) override { m_texts.push_back(text); }
    OdDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
    OdDwgInfoWarnings m_warnings;
    std::vector<OdString> m_texts;
  };
  BasicCorpusScope<Host> scope;
  std::vector<OdUInt8> copy = readBytes(corpusPath("libredwg/2000/TS1.dwg"));
  patchR15Object(copy, 0x1AB, 140, std::vector<OdUInt8>(8, 0x00));
  const OdDwgInfo info = oddbCollectDwgInfo(memoryStream(copy).get(), &scope.host(),
                                            &scope.host().m_warnings, &scope.host().m_texts);
  ASSERT_FALSE(scope.host().m_texts.empty());
  EXPECT_EQ(info.warnings.size(), scope.host().m_warnings.size() + scope.host().m_texts.size());
  EXPECT_TRUE(std::any_of(info.warnings.begin(), info.warnings.end(), [](const std::string& text) {
    return text.find("(1AB)") != std::string::npos;
  }));
}

// The file offset of the data page of the id in a 2004 to 2013 file (0 for none).
OdUInt64 r18PageOffset(EngineScope& scope, const std::vector<OdUInt8>& file, OdInt32 pageId) {
  const OdDbDatabasePtr database = scope.host().createDatabase(false);
  const OdDbFilerControllerPtr controller = oddbCreateLoader(memoryStream(file), false);
  controller->setPartialLoading(true);
  controller->startDbLoading(database.get(), nullptr);
  OdUInt64 offset = 0;
  if (auto* r18 = dynamic_cast<OdDwgR18FileLoader*>(controller.get());
      r18 && pageId > 0 && std::size_t(pageId) < r18->pageMap().size())
    offset = r18->pageMap()[std::size_t(pageId)].offset;
  OdDbDatabaseImpl::getImpl(database)->m_pFilerController.release();
  return offset;
}

// 64 stored bytes of an objects page of gh44-error changed where the page still decompresses, its
// checksums made right again: the records there fail their CRCs, among them one the read
// cannot do without. The plain read asks for the recover, which keeps every model-space entity.
TEST(DwgDamagedFiles, ADamagedObjectThePlainReadNeedsAsksForTheRecover) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/2013/gh44-error.dwg"));
  const int entities = modelSpaceEntities(
      scope.host().readDrawingStream(memoryStream(original), false, false).get());
  const OdUInt64 page = r18PageOffset(scope, original, 26);
  ASSERT_NE(page, 0u);
  std::vector<OdUInt8> copy = original;
  const std::size_t at = page + OdDwgR18DataPageHeader::kSize + 1728;
  std::vector<OdUInt8> bytes(copy.begin() + std::ptrdiff_t(at),
                             copy.begin() + std::ptrdiff_t(at) + 64);
  for (OdUInt8& byte : bytes)
    byte ^= 0x01;
  patchR18Page(copy, page, 1728, bytes);

  const auto [plain, description] = plainReadError(scope, copy);
  EXPECT_EQ(plain, eDwgFileNeedsRecovery);
  EXPECT_EQ(description.rfind(".dwg file needs recovery", 0), 0u) << description;

  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, copy, audit);
  ASSERT_FALSE(database.isNull());
  EXPECT_EQ(modelSpaceEntities(database.get()), entities);
}

} // namespace

namespace {

// The page damaged beyond its checks: 16 stored bytes inverted a third into it, or, where a code
// corrects bytes (2007), the whole page zeroed.
std::vector<OdUInt8> withDamagedPage(const std::vector<OdUInt8>& original,
                                     std::pair<OdUInt64, OdUInt64> page, bool corrected) {
  std::vector<OdUInt8> copy = original;
  if (corrected) {
    std::fill_n(copy.begin() + std::ptrdiff_t(page.first), page.second, OdUInt8(0));
  } else {
    for (OdUInt64 i = 0; i < 16; ++i)
      copy[page.first + OdDwgR18DataPageHeader::kSize + page.second / 3 + i] ^= 0xFF;
  }
  return copy;
}

// The object map or the header variables of a 2004 to 2013 drawing damaged beyond their pages'
// checks: the plain read asks for the recover, which finds the object records by walking the
// objects, or takes the roots (tables, named-objects dictionary, spaces) from the objects read and
// names each, and keeps every object and every model-space entity the recover of the undamaged
// drawing keeps.
TEST(DwgDamagedFiles, LostObjectMapOrHeaderIsMadeGoodFromTheObjects) {
  EngineScope scope;
  struct Case {
    const char* sample;
    const char16_t* section;
    const char* finding;
  };
  for (const Case& damage :
       {Case{"libredwg/example_2004.dwg", u"AcDb:Handles",
             "Handle table (ObjectMap) was reconstructed from objects."},
        Case{"libredwg/example_2013.dwg", u"AcDb:Handles",
             "Handle table (ObjectMap) was reconstructed from objects."},
        Case{"acadsharp/sample_AC1018.dwg", u"AcDb:Handles",
             "Handle table (ObjectMap) was reconstructed from objects."},
        Case{"libredwg/example_2007.dwg", u"AcDb:Handles",
             "Handle table (ObjectMap) was reconstructed from objects."},
        Case{"libredwg/example_2004.dwg", u"AcDb:Header", "Root object AcDbBlockTable | (1)"},
        Case{"libredwg/example_2013.dwg", u"AcDb:Header", "Model Space | (1F)"},
        Case{"acadsharp/sample_AC1018.dwg", u"AcDb:Header", "Root object AcDbDictionary | (C)"},
        Case{"libredwg/example_2007.dwg", u"AcDb:Header", "Root object AcDbLayerTable | (2)"}}) {
    SCOPED_TRACE(std::string(damage.sample) + " " + OdString(damage.section).ansiChars());
    const std::vector<OdUInt8> original = readBytes(corpusPath(damage.sample));
    // What the recover of the undamaged drawing keeps.
    FindingsAuditInfo intact;
    const OdDbDatabasePtr whole = recovered(scope, original, intact);
    ASSERT_FALSE(whole.isNull());
    const std::map<OdUInt64, std::string> before = objectsOf(whole.get());
    const int entities = modelSpaceEntities(whole.get());
    const std::pair<OdUInt64, OdUInt64> page = sectionPage(scope, original, damage.section);
    ASSERT_NE(page.first, 0u);
    const std::vector<OdUInt8> copy = withDamagedPage(
        original, page, std::string_view(damage.sample).find("2007") != std::string_view::npos);

    EXPECT_EQ(plainReadError(scope, copy).first, eDwgFileNeedsRecovery);

    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, copy, audit);
    ASSERT_FALSE(database.isNull());
    const bool said = std::any_of(audit.m_allFindings.begin(), audit.m_allFindings.end(),
                                  [&](const std::string& finding) {
                                    return finding.find(damage.finding) != std::string::npos;
                                  });
    EXPECT_TRUE(said || audit.m_infos.end() != std::find(audit.m_infos.begin(), audit.m_infos.end(),
                                                         std::string(damage.finding)))
        << damage.finding;
    // A lost header's variables are counted and the first named, units and text first.
    const bool defaultsNamed =
        std::any_of(audit.m_infos.begin(), audit.m_infos.end(), [](const std::string& info) {
          return info.find("header variables take their default values: INSUNITS, ") !=
                 std::string::npos;
        });
    EXPECT_EQ(defaultsNamed, std::u16string_view(damage.section) == u"AcDb:Header");
    // MEASUREMENT is not named where it did not take its default: a metric drawing's template
    // gives it.
    if (defaultsNamed) {
      EXPECT_EQ(database->getMEASUREMENT(), whole->getMEASUREMENT());
      if (whole->getMEASUREMENT() != 0) {
        EXPECT_FALSE(
            std::any_of(audit.m_infos.begin(), audit.m_infos.end(), [&](const std::string& info) {
              return info.find("take their default values: INSUNITS, "
                               "MEASUREMENT") != std::string::npos;
            }));
      }
    }
    EXPECT_EQ(modelSpaceEntities(database.get()), entities);
    const std::map<OdUInt64, std::string> after = objectsOf(database.get());
    std::string lost;
    for (const auto& [handle, className] : before) {
      const auto found = after.find(handle);
      if (found == after.end() || found->second != className)
        lost += " " + className + "(" + OdDbHandle(handle).toHexString().ansiChars() + ")";
    }
    EXPECT_EQ(lost, "");
  }
}

} // namespace

namespace {

// A damaged summary-information page costs the drawing's properties only: the plain read names
// the section in a warning and reads every object, whether the page fails its checksums or holds
// bytes that read as no properties.
TEST(DwgDamagedFiles, DamagedSummaryInfoIsSkippedWithAWarning) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/example_2004.dwg"));
  const std::map<OdUInt64, std::string> before =
      objectsOf(scope.host().readDrawingStream(memoryStream(original), false, false).get());
  const std::pair<OdUInt64, OdUInt64> page = sectionPage(scope, original, u"AcDb:SummaryInfo");
  ASSERT_NE(page.first, 0u);
  std::vector<OdUInt8> rewritten = original;
  std::vector<OdUInt8> bytes(
      rewritten.begin() + std::ptrdiff_t(page.first + OdDwgR18DataPageHeader::kSize),
      rewritten.begin() + std::ptrdiff_t(page.first + OdDwgR18DataPageHeader::kSize + page.second));
  for (OdUInt8& byte : bytes)
    byte ^= 0x5A;
  patchR18Page(rewritten, page.first, 0, bytes);
  for (const std::vector<OdUInt8>& copy : {withDamagedPage(original, page, false), rewritten}) {
    scope.host().m_texts.clear();
    OdDbDatabasePtr database;
    ASSERT_NO_THROW(database = scope.host().readDrawingStream(memoryStream(copy), false, false));
    EXPECT_TRUE(scope.host().said("File section \"AcDb:SummaryInfo\" has invalid data"));
    EXPECT_EQ(objectsOf(database.get()), before);
  }
}

// The record of *Model_Space of example_2013 fails its CRC, and so does that of a wipeout in it
// (two stored bytes of their page changed, the page's checksums written again): the plain read
// asks for the recover and names the space's record; the recover makes the record again with
// every other entity of the space, names the wipeout, and a save keeps them.
TEST(DwgDamagedFiles, DamagedSpaceRecordAsksForTheRecoverWhichKeepsItsEntities) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/example_2013.dwg"));
  const int entities = modelSpaceEntities(
      scope.host().readDrawingStream(memoryStream(original), false, false).get());
  ASSERT_GT(entities, 30);
  constexpr OdUInt64 kPage = 0x3E60;
  const std::size_t data = std::size_t(kPage) + OdDwgR18DataPageHeader::kSize;
  ASSERT_EQ(original.at(0x4ACE), 0xE8);
  ASSERT_EQ(original.at(0x584B), 0x86);
  std::vector<OdUInt8> copy = original;
  patchR18Page(copy, kPage, 0x4ACE - data, {0x81});
  patchR18Page(copy, kPage, 0x584B - data, {0x7C});

  const auto [plain, description] = plainReadError(scope, copy);
  EXPECT_EQ(plain, eDwgFileNeedsRecovery);
  EXPECT_NE(description.find("(1F)"), std::string::npos) << description;

  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, copy, audit);
  ASSERT_FALSE(database.isNull());
  EXPECT_EQ(database->getModelSpaceId().getHandle(), OdDbHandle(0x1F));
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
  ASSERT_FALSE(space.isNull());
  EXPECT_EQ(std::string(space->getName().ansiChars()), "*Model_Space");
  EXPECT_FALSE(space->getLayoutId().isNull());
  EXPECT_TRUE(audit.found("CRC does not match in Object (258)"));
  EXPECT_EQ(modelSpaceEntities(database.get()), entities - 1);

  const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
  ASSERT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1027));
  EXPECT_EQ(modelSpaceEntities(
                scope.host()
                    .readDrawingStream(memoryStream(streamBytes(saved.get())), false, false)
                    .get()),
            entities - 1);
}

} // namespace

namespace {

// One bit of an entity set, the record's CRC made right again: the entity no longer stores its
// neighbours and takes the handles next to its own for them, so that its chain leads to an object
// that is no entity. The plain read asks for the recover naming the entity and that object; the
// recover (of R14 too, whose old polylines it converts by walking the blocks) ends the chain
// there, names what it removed, keeps every other entity of the block and saves the drawing.
TEST(DwgDamagedFiles, AnEntityChainedToANonEntityAsksForTheRecoverWhichKeepsTheRest) {
  EngineScope scope;
  struct Case {
    const char* sample;
    OdUInt64 entity;
    std::size_t at;
    OdUInt8 was;
    OdUInt8 value;
    const char* entityText;
    const char* nonEntityText;
  };
  for (const Case& damage : {Case{"libredwg/2000/TS1.dwg", 0x182, 9, 0x34, 0x74,
                                  "AcDbOrdinateDimension(182)", "AcDbLayerTableRecord(183)"},
                             Case{"libredwg/2000/TS1.dwg", 0x14B, 19, 0x4D, 0x5D,
                                  "AcDbAttributeDefinition(14B)", "AcDbDictionary(14C)"},
                             Case{"acadsharp/sample_AC1014.dwg", 0x822, 9, 0x5B, 0x1B, "(822)",
                                  "AcDbDimStyleTableRecord(27)"}}) {
    SCOPED_TRACE(std::string(damage.sample) + " " + damage.entityText);
    const std::vector<OdUInt8> original = readBytes(corpusPath(damage.sample));
    const int entities = modelSpaceEntities(
        scope.host().readDrawingStream(memoryStream(original), false, false).get());
    std::vector<OdUInt8> copy = original;
    const std::size_t record = r15RecordOffset(copy, damage.entity);
    ASSERT_EQ(copy.at(record + 2 + damage.at), damage.was);
    patchR15Object(copy, damage.entity, damage.at, {damage.value});

    const auto [plain, description] = plainReadError(scope, copy);
    EXPECT_EQ(plain, eDwgFileNeedsRecovery);
    EXPECT_NE(description.find(damage.entityText), std::string::npos) << description;
    EXPECT_NE(description.find(damage.nonEntityText), std::string::npos) << description;

    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, copy, audit);
    ASSERT_FALSE(database.isNull());
    EXPECT_TRUE(std::any_of(
        audit.m_allFindings.begin(), audit.m_allFindings.end(), [&](const std::string& finding) {
          return finding.find(std::string("Invalid subentity type ") + damage.nonEntityText) !=
                 std::string::npos;
        }));
    const int kept = modelSpaceEntities(database.get());
    EXPECT_EQ(kept, entities);
    const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
    ASSERT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1015));
    EXPECT_EQ(modelSpaceEntities(
                  scope.host()
                      .readDrawingStream(memoryStream(streamBytes(saved.get())), false, false)
                      .get()),
              kept);
  }
}

} // namespace

namespace {

// A record of a root (an entry of the named-objects dictionary, a record of a symbol table)
// whose data its class cannot read, its CRC made right again: kept as a proxy, it stopped the
// read, the drawing or the save when the engine took it as of its class. The plain read asks for
// the recover naming the record and what holds it; the recover reads the drawing and saves it.
TEST(DwgDamagedFiles, ADamagedRecordOfARootAsksForTheRecover) {
  EngineScope scope;
  struct Case {
    const char* sample;
    OdUInt64 handle;
    std::size_t at;
    std::vector<OdUInt8> was;
    std::vector<OdUInt8> value;
    const char* record;
    const char* holder;
  };
  const Case cases[] = {
      {"libredwg/2000/Leader.dwg",
       0x1A,
       10,
       {0x40, 0x40, 0x10, 0x84, 0xC6, 0x17, 0x96, 0xF7},
       std::vector<OdUInt8>(8, 0x00),
       "AcDbDictionary(1A)",
       "ACAD_LAYOUT"},
      {"libredwg/sample_2000.dwg",
       0x93,
       147,
       {0x52},
       {0xAD},
       "AcDbViewportTableRecord(93)",
       "AcDbViewportTable(8) holds it"},
  };
  for (const Case& damage : cases) {
    SCOPED_TRACE(std::string(damage.sample) + " " + damage.record);
    std::vector<OdUInt8> copy = readBytes(corpusPath(damage.sample));
    const std::size_t data = r15RecordOffset(copy, damage.handle) + 2;
    ASSERT_TRUE(std::equal(damage.was.begin(), damage.was.end(),
                           copy.begin() + std::ptrdiff_t(data + damage.at)));
    patchR15Object(copy, damage.handle, damage.at, damage.value);

    const auto [plain, description] = plainReadError(scope, copy);
    EXPECT_EQ(plain, eDwgFileNeedsRecovery);
    EXPECT_NE(description.find(damage.record), std::string::npos) << description;
    EXPECT_NE(description.find(damage.holder), std::string::npos) << description;

    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, copy, audit);
    ASSERT_FALSE(database.isNull());
    const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
    EXPECT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1015));
  }
}

} // namespace

namespace {

// One byte of the references of a block record of TS1 changed, its CRC made right again: its
// block begin is another block record. The plain read asks for the recover naming the record;
// the recover gives the record a new block begin and saves every entity of model space.
TEST(DwgDamagedFiles, ABlockBeginOfAnotherClassAsksForTheRecover) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/2000/TS1.dwg"));
  const int entities = modelSpaceEntities(
      scope.host().readDrawingStream(memoryStream(original), false, false).get());
  std::vector<OdUInt8> copy = original;
  ASSERT_EQ(copy.at(r15RecordOffset(copy, 0x157) + 2 + 2157), 0x02);
  patchR15Object(copy, 0x157, 2157, {0x00});

  const auto [plain, description] = plainReadError(scope, copy);
  EXPECT_EQ(plain, eDwgFileNeedsRecovery);
  EXPECT_NE(description.find("AcDbBlockTableRecord(157): its block begin is "), std::string::npos)
      << description;

  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, copy, audit);
  ASSERT_FALSE(database.isNull());
  EXPECT_TRUE(std::any_of(
      audit.m_allFindings.begin(), audit.m_allFindings.end(), [](const std::string& finding) {
        return finding == "AcDbBlockTableRecord | BlockBegin Id | Invalid | Created";
      }));
  const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
  ASSERT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1015));
  EXPECT_EQ(modelSpaceEntities(
                scope.host()
                    .readDrawingStream(memoryStream(streamBytes(saved.get())), false, false)
                    .get()),
            entities);
}

// One byte of the references of a viewport's extension dictionary in sample_AC1015 changed, its
// CRC made right again: the dictionary is kept as a proxy, which the read names. The save no
// longer takes it for the dictionary that records the viewport's annotation scale: the drawing
// saves, and the file written reads back.
TEST(DwgDamagedFiles, ADamagedExtensionDictionaryKeptAsAProxyDoesNotStopTheSave) {
  EngineScope scope;
  std::vector<OdUInt8> copy = readBytes(corpusPath("acadsharp/sample_AC1015.dwg"));
  ASSERT_EQ(copy.at(r15RecordOffset(copy, 0x26C) + 2 + 71), 0x38);
  patchR15Object(copy, 0x26C, 71, {0xFF});
  scope.host().m_texts.clear();
  OdDbDatabasePtr database;
  ASSERT_NO_THROW(database = scope.host().readDrawingStream(memoryStream(copy), false, false));
  EXPECT_TRUE(namesObject(scope.host(), 0x26C));
  const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
  ASSERT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1015));
  EXPECT_NO_THROW(
      scope.host().readDrawingStream(memoryStream(streamBytes(saved.get())), false, false));
}

} // namespace

namespace {

// Every object the plain read of the intact drawing gives has its class in the recovered one (a
// proxy for a proxy); one may be missing only where the recover of the intact drawing lacks it too.
void expectEveryObjectOfItsClass(EngineScope& scope, const std::vector<OdUInt8>& original,
                                 OdDbDatabase* database) {
  const std::map<OdUInt64, std::string> intact =
      objectsOf(scope.host().readDrawingStream(memoryStream(original), false, false).get());
  FindingsAuditInfo audit;
  const OdDbDatabasePtr intactRecover = recovered(scope, original, audit);
  ASSERT_FALSE(intactRecover.isNull());
  const std::map<OdUInt64, std::string> recoverable = objectsOf(intactRecover.get());
  const std::map<OdUInt64, std::string> held = objectsOf(database);
  for (const auto& [handle, className] : intact) {
    const auto found = held.find(handle);
    if (found == held.end())
      EXPECT_EQ(recoverable.count(handle), 0u) << "missing " << std::hex << handle;
    else
      EXPECT_EQ(found->second, className) << std::hex << handle;
  }
}

// 16 stored bytes of the classes page inverted, the page's checksums written again (a 2007
// page, whose error correction mends a few bytes, zeroed): the classes section's CRC, or the
// page's, fails. The plain read asks for the recover naming the section; the recover keeps the
// class entries read before the damage, rebuilds the others from the records of the objects and
// names them, gives every object the class it has in the intact drawing (raster images and their
// reactors, which the readers of wipeouts and their variables read as well, a proxy object that
// the reader of data tables reads), and the save names what it leaves out.
TEST(DwgDamagedFiles, ADamagedClassesPageAsksForTheRecoverWhichRebuildsTheClasses) {
  EngineScope scope;
  struct Case {
    const char* sample;
    OdUInt64 at; // a file offset in the page, or 0 for a third into its stored data
    std::vector<const char*> rebuilt;
  };
  const Case cases[] = {
      {"acadsharp/sample_AC1024.dwg",
       0x110B2A,
       {"AcDbSubDMesh (517)", "AcDbWipeout (520)", "AcDbTable (523)", "AcDbMLeader (526)",
        "AcDbRasterImageDefReactor (529)", "AcDbRasterImage (530)", "AcDbPdfReference (543)",
        "AcDbDetailViewStyle (516)"}},
      {"libredwg/2010/Leader.dwg",
       0x56D04,
       {"AcDbRasterImageDefReactor (524)", "AcDbRasterImage (525)"}},
      {"libredwg/2004/Leader.dwg", 0, {"AcDbRasterImage (525)"}},
      {"libredwg/2013/gh44-error.dwg", 0, {}},
      {"acadsharp/sample_AC1018.dwg", 0, {"AcDbPersSubentManager (549)", "AcDbDataTable (550)"}},
      {"libredwg/example_2004.dwg", 0, {}},
      {"libredwg/example_2013.dwg", 0, {}},
      {"libredwg/2007/ATMOS-DC22S.dwg", 0, {"AcDbRasterImageDef (504)", "AcDbMaterial (509)"}},
  };
  for (const Case& damage : cases) {
    SCOPED_TRACE(damage.sample);
    const std::vector<OdUInt8> original = readBytes(corpusPath(damage.sample));
    const auto [page, stored] = sectionPage(scope, original, u"AcDb:Classes");
    ASSERT_NE(page, 0u);
    std::vector<OdUInt8> copy = original;
    if (std::string_view(damage.sample).find("/2007/") != std::string_view::npos) {
      std::fill_n(copy.begin() + std::ptrdiff_t(page), stored, OdUInt8(0));
    } else {
      const std::size_t data = std::size_t(page) + OdDwgR18DataPageHeader::kSize;
      const std::size_t at = damage.at ? std::size_t(damage.at) - data : std::size_t(stored / 3);
      ASSERT_LE(at + 16, stored);
      invertR18PageBytes(copy, page, at);
    }

    const auto [plain, description] = plainReadError(scope, copy);
    EXPECT_EQ(plain, eDwgFileNeedsRecovery);
    EXPECT_NE(description.find("AcDb:Classes"), std::string::npos) << description;

    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, copy, audit);
    ASSERT_FALSE(database.isNull());
    EXPECT_TRUE(audit.found("File section \"AcDb:Classes\" has invalid data"));
    for (const char* entry : damage.rebuilt)
      EXPECT_TRUE(audit.found(entry)) << entry;
    expectEveryObjectOfItsClass(scope, original, database.get());
    // The save keeps them; the objects held are those read back and those the save named.
    const OdDwgSaveCheck check(database.get(), OdDb::kAC1024, false);
    const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
    ASSERT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1024));
    const OdDbDatabasePtr written =
        scope.host().readDrawingStream(memoryStream(streamBytes(saved.get())), false, false);
    EXPECT_EQ(modelSpaceEntities(written.get()), modelSpaceEntities(database.get()));
    const OdDwgSaveCheck::Result result = check.compare(database.get(), written.get());
    EXPECT_TRUE(result.passes());
    EXPECT_EQ(result.objects, check.heldCount());
    EXPECT_EQ(result.readBack + result.missing, result.objects);
    EXPECT_EQ(result.missing, check.notSavedCount(database.get()));
  }
}

} // namespace

namespace {

// Three stored bytes of an objects page of 2010/RAY changed, the page's checksums written again:
// the plain read keeps the drawing, and the read and the save name every object the written file
// lacks (a viewport record among them was lost without a word).
TEST(DwgDamagedFiles, APlainReadOfADamagedObjectsPageNamesEveryObjectTheSaveLacks) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/2010/RAY.dwg"));
  constexpr OdUInt64 kPage = 0x7860;
  const std::size_t data = std::size_t(kPage) + OdDwgR18DataPageHeader::kSize;
  std::vector<OdUInt8> copy = original;
  struct Change {
    std::size_t at;
    OdUInt8 was;
    OdUInt8 value;
  };
  for (const Change& change :
       {Change{0x82DD, 0x33, 0xB2}, Change{0x8D12, 0x55, 0x61}, Change{0x7957, 0x20, 0x9C}}) {
    ASSERT_EQ(copy.at(change.at), change.was);
    patchR18Page(copy, kPage, change.at - data, {change.value});
  }
  expectEveryLossNamed(scope, original, copy, OdDb::kAC1024, false);
}

} // namespace

namespace {

// One stored byte of the header variables' page changed, the page's checksums written again: the
// header read runs off its fields, so that the ids it leaves name objects of other classes (a
// view table as the block table, a linetype as model space). The plain read asks for the recover
// naming the section; the recover reads the variables up to the first root that names another
// object (or the first value no header gives) and names it, takes the roots by their class from
// the objects, and keeps every object the recover of the undamaged drawing keeps.
TEST(DwgDamagedFiles, ARootIdNamingAnObjectOfAnotherClassIsTakenByItsClass) {
  EngineScope scope;
  struct Case {
    const char* sample;
    OdUInt64 page;
    std::size_t at;
    OdUInt8 was;
    OdUInt8 value;
    const char* finding;
  };
  for (const Case& damage : {Case{"libredwg/2004/Point.dwg", 0xE800, 0xE987, 0x26, 0xCB,
                                  "Root object AcDbBlockTable: AcDbViewTable(6)"},
                             Case{"libredwg/2013/Arc.dwg", 0x74E0, 0x777E, 0x20, 0xE5,
                                  "Root object AcDbTextStyleTable: AcDbUCSTable(7)"},
                             Case{"libredwg/2004/Arc.dwg", 0xEDC0, 0xEF52, 0x21, 0x03,
                                  "Root object AcDbDimStyleTable: AcDbDictionary(C)"},
                             Case{"libredwg/2004/Line.dwg", 0xEB00, 0xEC8E, 0x20, 0xFF,
                                  "Root object AcDbUCSTable: AcDbDimStyleTable(A)"},
                             Case{"libredwg/2013/Polygon.dwg", 0x7560, 0x7813, 0x22, 0x61,
                                  "Model Space: AcDbLinetypeTableRecord(15)"},
                             Case{"libredwg/2004/RAY.dwg", 0xE9E0, 0xEB44, 0x7F, 0xE8, ""}}) {
    SCOPED_TRACE(damage.sample);
    const std::vector<OdUInt8> original = readBytes(corpusPath(damage.sample));
    ASSERT_EQ(sectionPage(scope, original, u"AcDb:Header").first, damage.page);
    ASSERT_EQ(original.at(damage.at), damage.was);
    std::vector<OdUInt8> copy = original;
    patchR18Page(copy, damage.page, damage.at - damage.page - OdDwgR18DataPageHeader::kSize,
                 {damage.value});

    const auto [plain, description] = plainReadError(scope, copy);
    EXPECT_EQ(plain, eDwgFileNeedsRecovery);
    EXPECT_NE(description.find("\"AcDb:Header\""), std::string::npos) << description;

    FindingsAuditInfo intact;
    const OdDbDatabasePtr whole = recovered(scope, original, intact);
    ASSERT_FALSE(whole.isNull());
    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, copy, audit);
    ASSERT_FALSE(database.isNull());
    const std::string finding =
        *damage.finding ? "; read up to " + std::string(damage.finding) : "";
    EXPECT_TRUE(audit.found("File section \"AcDb:Header\" has invalid data | CRC does not match" +
                            finding + "; the variables read before the damage kept"))
        << damage.finding;
    EXPECT_EQ(objectsOf(database.get()), objectsOf(whole.get()));
    EXPECT_EQ(modelSpaceEntities(database.get()), modelSpaceEntities(whole.get()));
    const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
    EXPECT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1027));
  }
}

} // namespace

namespace {

// Each layout of the drawing by name: the handle of its block record when the block binds back
// to it ("-" when not), and the number of viewports in the block.
std::map<std::string, std::pair<std::string, int>> layoutsOf(OdDbDatabase* database) {
  std::map<std::string, std::pair<std::string, int>> found;
  const OdDbDictionaryPtr layouts =
      OdDbDictionary::cast(database->getLayoutDictionaryId().openObjectOrNull());
  if (layouts.isNull())
    return found;
  for (OdDbDictionaryIteratorPtr it = layouts->newEntryIterator(); !it->atEnd(); it->advance()) {
    const OdDbLayoutPtr layout = OdDbLayout::cast(it->entryId().openObjectOrNull());
    if (layout.isNull())
      continue;
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(layout->getBlockTableRecordId().openObjectOrNull());
    int viewports = 0;
    std::string bound = "-";
    if (!block.isNull()) {
      for (OdDbObjectIteratorPtr entity = block->newIterator(); !entity->done(); entity->step())
        viewports += OdDbViewport::cast(entity->entity()).isNull() ? 0 : 1;
      if (block->getLayoutId() == layout->objectId())
        bound = block->objectId().getHandle().toHexString().ansiChars();
    }
    found[layout->getLayoutName().ansiChars()] = {bound, viewports};
  }
  return found;
}

// A page of the objects of sample_AC1018 whose data no longer decompresses (16 stored bytes
// inverted, its checksums written again) held the block records of two layouts: the recover makes
// them again under their ids with the viewports that name them as owner, and every layout is kept
// with its viewports, through a save too.
TEST(DwgDamagedFiles, TheRecoverMakesAgainTheBlockOfEveryLayoutTheDamageSpared) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("acadsharp/sample_AC1018.dwg"));
  const auto expected =
      layoutsOf(scope.host().readDrawingStream(memoryStream(original), false, false).get());
  ASSERT_EQ(expected.size(), 4u);
  constexpr OdUInt64 kPage = 0xE8A0;
  constexpr std::size_t kAt = 0x11484;
  std::vector<OdUInt8> copy = original;
  invertR18PageBytes(copy, kPage, kAt - kPage - OdDwgR18DataPageHeader::kSize);

  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, copy, audit);
  ASSERT_FALSE(database.isNull());
  EXPECT_TRUE(audit.found("Paper Space | Layout1(58) | Created"));
  EXPECT_TRUE(audit.found("Paper Space | Layout2(5D) | Created"));
  EXPECT_EQ(layoutsOf(database.get()), expected);

  const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
  ASSERT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1018));
  const auto back = layoutsOf(
      scope.host().readDrawingStream(memoryStream(streamBytes(saved.get())), false, false).get());
  ASSERT_EQ(back.size(), expected.size());
  for (const auto& [name, layout] : expected)
    EXPECT_EQ(back.at(name).second, layout.second) << name;
}

// Three stored bytes of an objects page of Helix.dwg changed, its checksums written again: the
// record of the layouts' dictionary fails its CRC. The plain read asks for the recover naming the
// dictionary; the recover makes the dictionary again under its id with the layouts found.
TEST(DwgDamagedFiles, ADamagedLayoutDictionaryIsMadeAgainFromTheLayoutsFound) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/2004/Helix.dwg"));
  const auto expected =
      layoutsOf(scope.host().readDrawingStream(memoryStream(original), false, false).get());
  ASSERT_EQ(expected.size(), 3u);
  constexpr OdUInt64 kPage = 0x77E0;
  constexpr std::size_t kData = kPage + OdDwgR18DataPageHeader::kSize;
  std::vector<OdUInt8> copy = original;
  for (const auto& [at, was, value] :
       {std::tuple<std::size_t, OdUInt8, OdUInt8>{0x9EF8, 0x24, 0x07},
        {0x89F6, 0xA1, 0xCD},
        {0xA6BD, 0x01, 0x59}}) {
    ASSERT_EQ(copy.at(at), was);
    patchR18Page(copy, kPage, at - kData, {value});
  }

  const auto [plain, description] = plainReadError(scope, copy);
  EXPECT_EQ(plain, eDwgFileNeedsRecovery);
  EXPECT_NE(description.find("(1A)"), std::string::npos) << description;

  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, copy, audit);
  ASSERT_FALSE(database.isNull());
  EXPECT_TRUE(audit.found("Root object ACAD_LAYOUT |  | Created"));
  EXPECT_EQ(database->getLayoutDictionaryId().getHandle(), OdDbHandle(0x1A));
  EXPECT_EQ(layoutsOf(database.get()), expected);
  const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
  EXPECT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1018));
}

// The header and the layouts' dictionary both lost: the header's page of Helix.dwg damaged beyond
// its checks beside the dictionary's record. The recover takes the roots from the objects and
// makes the dictionary again with every layout, the paper layouts with their blocks and viewports.
TEST(DwgDamagedFiles, WithTheHeaderAndTheLayoutDictionaryLostTheRecoverKeepsThePaperLayouts) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/2004/Helix.dwg"));
  const auto expected =
      layoutsOf(scope.host().readDrawingStream(memoryStream(original), false, false).get());
  ASSERT_EQ(expected.size(), 3u);
  constexpr OdUInt64 kPage = 0x77E0;
  constexpr std::size_t kData = kPage + OdDwgR18DataPageHeader::kSize;
  std::vector<OdUInt8> copy = original;
  for (const auto& [at, was, value] :
       {std::tuple<std::size_t, OdUInt8, OdUInt8>{0x9EF8, 0x24, 0x07},
        {0x89F6, 0xA1, 0xCD},
        {0xA6BD, 0x01, 0x59}}) {
    ASSERT_EQ(copy.at(at), was);
    patchR18Page(copy, kPage, at - kData, {value});
  }
  const std::pair<OdUInt64, OdUInt64> header = sectionPage(scope, copy, u"AcDb:Header");
  ASSERT_NE(header.first, 0u);
  copy = withDamagedPage(copy, header, false);

  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, copy, audit);
  ASSERT_FALSE(database.isNull());
  EXPECT_TRUE(audit.found("Root object ACAD_LAYOUT |  | Created"));
  EXPECT_EQ(layoutsOf(database.get()), expected);
  const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
  database->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1018);
  saved->rewind();
  EXPECT_EQ(layoutsOf(scope.host().readDrawingStream(saved, false, false).get()), expected);
}

// The auxiliary header and the template cost nothing the drawing needs: a damaged page of either
// (failing its checksums, or holding bytes that read as nothing, its checksums written again) is
// skipped by the plain read with a warning naming the section, and every object is read.
TEST(DwgDamagedFiles, DamagedAuxHeaderOrTemplateIsSkippedWithAWarning) {
  EngineScope scope;
  for (const char* sample : {"libredwg/example_2004.dwg", "libredwg/example_2013.dwg"}) {
    const std::vector<OdUInt8> original = readBytes(corpusPath(sample));
    const std::map<OdUInt64, std::string> before =
        objectsOf(scope.host().readDrawingStream(memoryStream(original), false, false).get());
    for (const char16_t* section : {u"AcDb:AuxHeader", u"AcDb:Template"}) {
      const std::string name = OdString(section).ansiChars();
      SCOPED_TRACE(std::string(sample) + " " + name);
      const std::pair<OdUInt64, OdUInt64> page = sectionPage(scope, original, section);
      ASSERT_NE(page.first, 0u);
      std::vector<OdUInt8> rewritten = original;
      const std::size_t data = std::size_t(page.first) + OdDwgR18DataPageHeader::kSize;
      std::vector<OdUInt8> bytes(rewritten.begin() + std::ptrdiff_t(data),
                                 rewritten.begin() + std::ptrdiff_t(data + page.second));
      for (OdUInt8& byte : bytes)
        byte ^= 0x5A;
      patchR18Page(rewritten, page.first, 0, bytes);
      for (const std::vector<OdUInt8>& copy : {withDamagedPage(original, page, false), rewritten}) {
        scope.host().m_texts.clear();
        OdDbDatabasePtr database;
        ASSERT_NO_THROW(database =
                            scope.host().readDrawingStream(memoryStream(copy), false, false));
        EXPECT_TRUE(scope.host().said("File section \"" + name + "\" has invalid data"));
        EXPECT_EQ(objectsOf(database.get()), before);
      }
    }
  }
}

// A page of the header variables or of the object map whose checksums are right but whose data is
// damaged (16 stored bytes inverted): the plain read asks for the recover naming the section, as
// it does for a page that fails its checksums.
TEST(DwgDamagedFiles, ADamagedSectionWithRightChecksumsAsksForTheRecoverNamingIt) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/example_2004.dwg"));
  for (const auto& [section, at] :
       {std::pair<const char16_t*, std::size_t>{u"AcDb:Header", 0x2D7C9},
        std::pair<const char16_t*, std::size_t>{u"AcDb:Handles", 0x2C5B1}}) {
    const std::string name = OdString(section).ansiChars();
    SCOPED_TRACE(name);
    const std::pair<OdUInt64, OdUInt64> page = sectionPage(scope, original, section);
    ASSERT_NE(page.first, 0u);
    const std::size_t data = std::size_t(page.first) + OdDwgR18DataPageHeader::kSize;
    ASSERT_GE(at, data);
    ASSERT_LE(at + 16, data + page.second);
    std::vector<OdUInt8> copy = original;
    invertR18PageBytes(copy, page.first, at - data);

    const auto [plain, description] = plainReadError(scope, copy);
    EXPECT_EQ(plain, eDwgFileNeedsRecovery);
    EXPECT_NE(description.find("File section \"" + name + "\" has invalid data"), std::string::npos)
        << description;
  }
}

} // namespace

namespace {

// The first character of the name of the ACAD application record of 2000/entities-3d.dwg made a
// control character (its record's CRC left as it was). The recover makes the drawing's ACAD
// record again in the place of the table's first record, whose name no record may have: the
// drawing holds one ACAD record, no record of a generated name, and every object has the handle
// and class it has in the recover of the intact drawing (a second record took the handle of the
// scale list, and every object the read makes after it one further on).
TEST(DwgDamagedFiles, AnAcadApplicationRecordWhoseNameIsDamagedIsMadeAgainInItsPlace) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/2000/entities-3d.dwg"));
  std::vector<OdUInt8> copy = original;
  const std::size_t record = r15RecordOffset(copy, 0x12);
  ASSERT_NE(record, 0u);
  ASSERT_EQ(copy.at(record + 2 + 9), 'A');
  copy.at(record + 2 + 9) = 0x7F;
  FindingsAuditInfo intactAudit;
  const OdDbDatabasePtr intact = recovered(scope, original, intactAudit);
  ASSERT_FALSE(intact.isNull());
  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, copy, audit);
  ASSERT_FALSE(database.isNull());
  EXPECT_TRUE(audit.found("RegApp ACAD"));
  const OdDbSymbolTablePtr apps =
      OdDbSymbolTable::cast(database->getRegAppTableId().openObjectOrNull());
  ASSERT_FALSE(apps.isNull());
  std::vector<std::string> names;
  for (OdDbSymbolTableIteratorPtr it = apps->newIterator(); !it->done(); it->step())
    names.push_back(it->getRecord()->getName().ansiChars());
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "ACAD");
  EXPECT_EQ(std::count(names.begin(), names.end(), "ACAD"), 1);
  EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](const std::string& name) {
    return name.rfind("$TD_AUDIT_GENERATED", 0) == 0;
  }));
  EXPECT_EQ(objectsOf(database.get()), objectsOf(intact.get()));
}

// Three stored bytes of the first objects page of 2004/ConstructionLine.dwg changed, its checksums
// written again: the records of the block table, the named-objects dictionary and two layouts'
// blocks fail their CRCs. The block table the recover makes again knows model space: every
// record its iterator gives opens (a null one stopped the save with "Null object Id").
TEST(DwgDamagedFiles, ABlockTableMadeAgainGivesOnlyRecordsThatOpen) {
  EngineScope scope;
  std::vector<OdUInt8> copy = readBytes(corpusPath("libredwg/2004/ConstructionLine.dwg"));
  constexpr OdUInt64 kPage = 0x77E0;
  constexpr std::size_t kData = kPage + OdDwgR18DataPageHeader::kSize;
  for (const auto& [at, was, value] :
       {std::tuple<std::size_t, OdUInt8, OdUInt8>{0x7808, 0x4C, 0xF0},
        {0x7914, 0x9A, 0x1A},
        {0x85AA, 0x28, 0xC0}}) {
    ASSERT_EQ(copy.at(at), was);
    patchR18Page(copy, kPage, at - kData, {value});
  }

  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, copy, audit);
  ASSERT_FALSE(database.isNull());
  EXPECT_TRUE(audit.found("Root object AcDbBlockTable |  | Created"));
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  ASSERT_FALSE(blocks.isNull());
  int records = 0;
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step(), ++records)
    EXPECT_FALSE(it->getRecordId().openObjectOrNull().isNull()) << records;
  EXPECT_EQ(database->getModelSpaceId().getHandle(), OdDbHandle(0x1F));
  EXPECT_GT(modelSpaceEntities(database.get()), 0);
}

} // namespace

namespace {

// The first page of the objects of sample_AC1024 damaged (16 stored bytes inverted a third into
// it, its checksums written again) holds blocks that cells of a table show: the recovered drawing
// saves, the table without those blocks, and the file written reads back with it.
TEST(DwgDamagedFiles, ATableCellWhoseBlockTheDamageTookDoesNotStopTheSave) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("acadsharp/sample_AC1024.dwg"));
  const auto [page, stored] = sectionPage(scope, original, u"AcDb:AcDbObjects");
  ASSERT_NE(page, 0u);
  std::vector<OdUInt8> copy = original;
  invertR18PageBytes(copy, page, std::size_t(stored / 3));

  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, copy, audit);
  ASSERT_FALSE(database.isNull());
  const OdDbObjectId table = database->getObjectIdByHandle(OdDbHandle(0xA35));
  ASSERT_FALSE(OdDbTable::cast(table.openObjectOrNull()).isNull());
  // A 2007 save files the table's grid, built from its content.
  const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
  ASSERT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1021));
  const OdDbDatabasePtr written =
      scope.host().readDrawingStream(memoryStream(streamBytes(saved.get())), false, false);
  EXPECT_FALSE(
      OdDbTable::cast(written->getObjectIdByHandle(OdDbHandle(0xA35)).openObjectOrNull()).isNull());
}

} // namespace

namespace {

// Two class records of an R2000 drawing trade their names, the classes section's CRC written
// again: the recover checks the class list against the objects of its numbers, names the section
// and gives each number the class its objects bear out (the images stay five raster images and the
// multileader a multileader, not an image and five proxies; the image definitions stay
// definitions and their reactors reactors). The recover of the intact drawing names nothing.
TEST(DwgDamagedFiles, ClassNamesSwappedInAnR2000ClassesSectionAreFoundByTheRecover) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/2000/Leader.dwg"));
  {
    FindingsAuditInfo audit;
    ASSERT_FALSE(recovered(scope, original, audit).isNull());
    EXPECT_FALSE(audit.found("AcDb:Classes"));
  }
  const std::pair<const char*, const char*> swaps[] = {
      {"AcDbRasterImage", "AcDbMLeader"},
      {"AcDbRasterImageDef", "AcDbRasterImageDefReactor"},
  };
  for (const auto& [first, second] : swaps) {
    SCOPED_TRACE(std::string(first) + " and " + second);
    std::vector<OdUInt8> copy = original;
    swapR15ClassNames(copy, first, second);
    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, copy, audit);
    ASSERT_FALSE(database.isNull());
    EXPECT_TRUE(audit.found("File section \"AcDb:Classes\" has invalid data"));
    EXPECT_TRUE(audit.found(std::string("the objects of their numbers contradict ") + first) ||
                audit.found(std::string("the objects of their numbers contradict ") + second));
    const std::map<OdUInt64, std::string> held = objectsOf(database.get());
    EXPECT_EQ(std::count_if(held.begin(), held.end(),
                            [](const auto& object) { return object.second == "AcDbRasterImage"; }),
              5);
    expectEveryObjectOfItsClass(scope, original, database.get());
  }
}

// 16 bytes a third into the classes section of R13 to 2000 drawings inverted (its CRC left as it
// was): the recover keeps the class records read before the damage and rebuilds the others from
// the records of the objects; every object keeps its class (the objects of the lost records were
// dropped).
TEST(DwgDamagedFiles, ADamagedR2000ClassesSectionIsRebuiltFromTheObjects) {
  EngineScope scope;
  for (const char* sample : {"libredwg/example_2000.dwg", "libredwg/example_r14.dwg"}) {
    SCOPED_TRACE(sample);
    const std::vector<OdUInt8> original = readBytes(corpusPath(sample));
    const std::size_t section = r15ClassesSection(original);
    ASSERT_NE(section, 0u);
    const std::size_t size = damage_detail::uint32At(original, section + 16);
    std::vector<OdUInt8> copy = original;
    for (std::size_t i = 0; i < 16; ++i)
      copy.at(section + 20 + size / 3 + i) ^= 0xFF;
    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, copy, audit);
    ASSERT_FALSE(database.isNull());
    EXPECT_TRUE(audit.found("File section \"AcDb:Classes\" has invalid data | the section is "
                            "damaged; "));
    expectEveryObjectOfItsClass(scope, original, database.get());
  }
}

// The objects of the drawing by handle as the listing gives them (a proxy with its class).
std::map<std::string, std::string> listedObjects(OdDbDatabase* database) {
  std::map<std::string, std::string> objects;
  std::istringstream lines(oddbListObjects(database));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos)
      objects[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return objects;
}

// Class numbers of example_r13's classes section changed (the layout's +1, every one -1), its
// CRC left as it was. The drawing's proxies name classes in their data whose numbers no record's
// type has (associative networks, shape histories): those numbers take the classes the section
// names at their places, named as doubtful; the proxies keep their classes, not the first
// class's, which fills the gaps of the list (they were kept as dictionaries with default).
TEST(DwgDamagedFiles, ProxiesOfARebuiltClassListKeepTheClassesTheirNumbersHad) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/example_r13.dwg"));
  const std::map<std::string, std::string> intact =
      listedObjects(scope.host().readDrawingStream(memoryStream(original), false, false).get());
  ASSERT_EQ(intact.at("2DF"), "AcDbProxyObject(AcDbAssocPersSubentManager)");
  for (const int step : {0, -1}) {
    SCOPED_TRACE(step);
    std::vector<OdUInt8> copy = original;
    editR15ClassRecords(
        copy,
        [&](std::vector<R15ClassRecord>& records) {
          for (R15ClassRecord& record : records) {
            if (step != 0)
              record.number = unsigned(int(record.number) + step);
            else if (record.names[1].rfind("AcDbLayout", 0) == 0)
              record.number += 1;
          }
        },
        false);
    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, copy, audit);
    ASSERT_FALSE(database.isNull());
    EXPECT_TRUE(audit.found("proxies that name them may be of another class): "
                            "AcDbAssocPersSubentManager (513)"));
    std::size_t compared = 0;
    for (const auto& [handle, className] : listedObjects(database.get())) {
      const auto found = intact.find(handle);
      if (found == intact.end() || className.front() == '(')
        continue;
      EXPECT_EQ(className, found->second) << handle;
      ++compared;
    }
    EXPECT_GT(compared, 600u);
  }
}

// A damaged classes page of gh109_1, whose drawing holds objects of another application's classes
// (TCH_*), which no known class reads: their records are kept as proxies of a class of their
// number, named, never read as the class of another number. Every object keeps its class.
TEST(DwgDamagedFiles, RecordsOfATypeNumberNoKnownClassConfirmsAreKeptAsProxies) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/2013/gh109_1.dwg"));
  const auto [page, stored] = sectionPage(scope, original, u"AcDb:Classes");
  ASSERT_NE(page, 0u);
  std::vector<OdUInt8> copy = original;
  invertR18PageBytes(copy, page, std::size_t(stored / 3));

  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, copy, audit);
  ASSERT_FALSE(database.isNull());
  // 36C, an entity of class 524 (TCH_AXIS_LABEL), read as the class of 500 named it as one.
  EXPECT_TRUE(audit.found("type numbers kept as proxies of an unknown class: "));
  EXPECT_TRUE(audit.found("524 (1 object: 36C)"));
  EXPECT_FALSE(audit.found("AcDbDictionaryWithDefault(36C)"));
  const OdDbObjectPtr axis = database->getObjectIdByHandle(OdDbHandle(0x36C)).openObjectOrNull();
  ASSERT_FALSE(axis.isNull());
  EXPECT_FALSE(OdDbEntity::cast(axis.get()).isNull());
  expectEveryObjectOfItsClass(scope, original, database.get());
}

// 16 stored bytes of the first objects page inverted a third in, its checksums written again:
// the page decompresses into records of which some repeat an earlier one whole, under the map's
// offset of another object (Arc: the record of layer 10 where text style 11 was; Constraints: line
// 1FE where circle 3DE was). The recover names such a record and drops it: every object it keeps
// has its class in the intact drawing, and the saves read back.
TEST(DwgDamagedFiles, ARecordOfAnotherObjectWhereTheMapPlacesOneIsNotTakenForIt) {
  EngineScope scope;
  struct Case {
    const char* sample;
    const char* finding;
    const char* dropped;
  };
  for (const Case& c :
       {Case{"libredwg/2010/Arc.dwg",
             "AcDbLayerTableRecord(11) has handle different from ObjectMap Handle (10)",
             "Object (11) has invalid data"},
        Case{"libredwg/2013/Constraints.dwg",
             "AcDbLine(3DE) has handle different from ObjectMap Handle (1FE)",
             "Object (3DE) has invalid data"}}) {
    const char* sample = c.sample;
    SCOPED_TRACE(sample);
    const std::vector<OdUInt8> original = readBytes(corpusPath(sample));
    const auto [page, stored] = sectionPage(scope, original, u"AcDb:AcDbObjects");
    ASSERT_NE(page, 0u);
    std::vector<OdUInt8> copy = original;
    invertR18PageBytes(copy, page, std::size_t(stored / 3));
    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, copy, audit);
    ASSERT_FALSE(database.isNull());
    EXPECT_TRUE(audit.found(c.finding));
    EXPECT_TRUE(audit.found(c.dropped));
    const std::map<OdUInt64, std::string> intact =
        objectsOf(scope.host().readDrawingStream(memoryStream(original), false, false).get());
    for (const auto& [handle, className] : objectsOf(database.get())) {
      const auto found = intact.find(handle);
      if (found != intact.end())
        EXPECT_EQ(className, found->second) << std::hex << handle;
    }
    for (const OdDb::DwgVersion release : {database->originalFileVersion(), OdDb::kAC1027}) {
      SCOPED_TRACE(int(release));
      const OdDwgSaveCheck check(database, release, false);
      const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
      ASSERT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, release));
      const OdDbDatabasePtr back =
          scope.host().readDrawingStream(memoryStream(streamBytes(saved.get())), false, false);
      EXPECT_TRUE(check.compare(database, back.get()).passes());
    }
  }
}

} // namespace

namespace {

// `count` bits of `bytes` from bit `at` on, the first bit the high bit of its byte.
OdUInt64 bitsAt(const std::vector<OdUInt8>& bytes, std::size_t at, int count) {
  OdUInt64 value = 0;
  for (int i = 0; i < count; ++i, ++at)
    value = (value << 1) | ((bytes.at(at >> 3) >> (7 - (at & 7))) & 1u);
  return value;
}

void setBitsAt(std::vector<OdUInt8>& bytes, std::size_t at, int count, OdUInt64 value) {
  for (int i = count - 1; i >= 0; --i, ++at) {
    const OdUInt8 bit = OdUInt8(0x80 >> (at & 7));
    bytes.at(at >> 3) =
        ((value >> i) & 1u) ? (bytes.at(at >> 3) | bit) : (bytes.at(at >> 3) & ~bit);
  }
}

// The record of `handle` in a 2004 file given `named` for its own handle (a handle of as many
// bytes): the page holding the record is decompressed, the handle and the record's CRC written,
// and the page compressed again into its stored bytes, its checksums made right.
void renameR18Record(EngineScope& scope, std::vector<OdUInt8>& file, OdUInt64 handle,
                     OdUInt64 named) {
  const PagedLayout layout = layoutOf(scope, file);
  const auto record = std::find_if(layout.records.begin(), layout.records.end(),
                                   [&](const auto& entry) { return entry.second == handle; });
  ASSERT_NE(record, layout.records.end());
  const auto page = std::find_if(layout.objectPages.begin(), layout.objectPages.end(),
                                 [&](const PagedLayout::Page& p) {
                                   return p.start <= record->first && record->first < p.end;
                                 });
  ASSERT_NE(page, layout.objectPages.end());
  const OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createWithPageSize(4096);
  stream->putBytes(file.data(), static_cast<OdUInt32>(file.size()));
  const OdDwgR18DataPageHeader header = oddbReadR18DataPageHeader(*stream, page->fileOffset);
  const std::size_t stored = std::size_t(page->fileOffset) + OdDwgR18DataPageHeader::kSize;
  std::vector<OdUInt8> data(std::size_t(page->end - page->start));
  OdDwgR18Compressor engine;
  engine.decompress(file.data() + stored, header.storedSize, data.data(), OdUInt32(data.size()));

  // MS size, then the bits: BS type, RL size in bits, H handle (code, byte count, bytes).
  const std::size_t at = std::size_t(record->first - page->start);
  std::size_t size = data.at(at) | (std::size_t(data.at(at + 1)) << 8);
  std::size_t body = at + 2;
  if (size & 0x8000) {
    size = (size & 0x7FFF) | ((data.at(at + 2) | (std::size_t(data.at(at + 3)) << 8)) << 15);
    body += 2;
  }
  ASSERT_LE(body + size + 2, data.size());
  const OdUInt64 typeCode = bitsAt(data, body * 8, 2);
  const std::size_t handleBit = body * 8 + 2 + (typeCode == 0 ? 16 : typeCode == 1 ? 8 : 0) + 32;
  const int bytes = int(bitsAt(data, handleBit + 4, 4));
  ASSERT_EQ(bitsAt(data, handleBit + 8, 8 * bytes), handle);
  ASSERT_EQ(named >> (8 * bytes), 0u);
  setBitsAt(data, handleBit + 8, 8 * bytes, named);
  const OdUInt16 crc = oddwgCrc16(0xC0C1, data.data() + at, body + size - at);
  data.at(body + size) = OdUInt8(crc & 0xFF);
  data.at(body + size + 1) = OdUInt8(crc >> 8);

  OdBinaryData code;
  engine.compress(data.data(), OdUInt32(data.size()), code);
  ASSERT_LE(code.length(), header.storedSize);
  std::vector<OdUInt8> rewritten(header.storedSize, 0);
  std::copy(code.asArrayPtr(), code.asArrayPtr() + code.length(), rewritten.begin());
  patchR18Page(file, page->fileOffset, 0, rewritten);
}

std::string hexOf(OdUInt64 value) {
  std::ostringstream text;
  text << std::uppercase << std::hex << value;
  return text.str();
}

// The record of line 1FE of a 2004 drawing given a handle that names no object (FFFF), its CRC
// and its page's checksums made right: the recover names the record and keeps it as the object the
// map places there, a line with its points, still in model space (not dropped, as a record naming
// another object is), and the save keeps it.
TEST(DwgDamagedFiles, ARecordWhoseHandleNamesNoObjectStaysTheObjectTheMapPlacesThere) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/2004/Constraints.dwg"));
  const OdDbDatabasePtr whole =
      scope.host().readDrawingStream(memoryStream(original), false, false);
  OdDbLinePtr line;
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(whole->getModelSpaceId().openObjectOrNull());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done() && line.isNull(); it->step())
    line = OdDbLine::cast(it->objectId().openObjectOrNull());
  ASSERT_FALSE(line.isNull());
  const OdUInt64 handle = OdUInt64(line->objectId().getHandle());
  // The highest handle of as many bytes that no object has.
  OdUInt64 named = handle < 0x100 ? 0xFF : 0xFFFF;
  while (!whole->getObjectIdByHandle(OdDbHandle(named)).isNull())
    --named;
  std::vector<OdUInt8> copy = original;
  renameR18Record(scope, copy, handle, named);
  if (HasFatalFailure())
    return;

  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, copy, audit);
  ASSERT_FALSE(database.isNull());
  EXPECT_TRUE(audit.found("AcDbLine(" + hexOf(handle) +
                          ") has handle different from ObjectMap Handle (" + hexOf(named) +
                          ") | (" + hexOf(handle) + ")"));
  EXPECT_TRUE(database->getObjectIdByHandle(OdDbHandle(named)).isNull());
  EXPECT_EQ(modelSpaceEntities(database.get()), modelSpaceEntities(whole.get()));
  const auto expectTheLine = [&](OdDbDatabase* drawing) {
    const OdDbLinePtr kept =
        OdDbLine::cast(drawing->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull());
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(kept->startPoint(), line->startPoint());
    EXPECT_EQ(kept->endPoint(), line->endPoint());
    EXPECT_EQ(kept->layerId().getHandle(), line->layerId().getHandle());
  };
  expectTheLine(database.get());

  const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
  ASSERT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1018));
  expectTheLine(
      scope.host().readDrawingStream(memoryStream(streamBytes(saved.get())), false, false).get());
}

} // namespace

namespace {

// The entities of each block record, by the block's handle.
std::map<OdUInt64, std::set<OdUInt64>> entitiesByBlock(OdDbDatabase* database) {
  std::map<OdUInt64, std::set<OdUInt64>> blocks;
  const OdDbSymbolTablePtr table =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  if (table.isNull())
    return blocks;
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(it->getRecordId().openObjectOrNull());
    if (block.isNull())
      continue;
    std::set<OdUInt64>& entities = blocks[OdUInt64(block->objectId().getHandle())];
    for (OdDbObjectIteratorPtr entity = block->newIterator(); !entity->done(); entity->step())
      entities.insert(OdUInt64(entity->objectId().getHandle()));
  }
  return blocks;
}

// The pages of a section of a 2004 to 2013 file: each one's file offset and stored size (for
// 2007, the size of its image in the file).
std::vector<std::pair<OdUInt64, OdUInt64>>
sectionPages(EngineScope& scope, const std::vector<OdUInt8>& file, const char16_t* name) {
  const OdDbDatabasePtr database = scope.host().createDatabase(false);
  const OdDbFilerControllerPtr controller = oddbCreateLoader(memoryStream(file), false);
  controller->setPartialLoading(true);
  controller->startDbLoading(database.get(), nullptr);
  std::vector<std::pair<OdUInt64, OdUInt64>> pages;
  if (auto* r18 = dynamic_cast<OdDwgR18FileLoader*>(controller.get())) {
    if (OdDwgR18PagedStream* section = r18->findSection(OdString(name))) {
      for (const OdDwgR18PageRecord& record : section->records()) {
        if (record.pageId > 0)
          pages.emplace_back(r18->pageMap()[std::size_t(record.pageId)].offset, record.storedSize);
      }
    }
  } else if (auto* r21 = dynamic_cast<OdDwgR21FileLoader*>(controller.get())) {
    if (const OdDwgR21FileSectionPtr section = r21->section(OdString(name))) {
      for (const OdDwgR21PageRecord& page : section->pages()) {
        if (page.pageId != 0)
          pages.emplace_back(r21->pageFileOffset(page.pageId), r21->pageSizeOf(page.pageId));
      }
    }
  }
  OdDbDatabaseImpl::getImpl(database)->m_pFilerController.release();
  return pages;
}

// The last page of the object map of 2013/RAY damaged two thirds in (16 stored bytes inverted,
// its checksums written again): the map rebuilt from the walk of the objects meets records the
// drawing superseded (the model-space record among them) and RAY 1BF, a record it had dropped,
// which no block record lists. The later record of a handle met twice is the one the walk keeps,
// and the recover names 1BF and keeps it out of model space: the drawing keeps its one ray, and
// so does its save.
TEST(DwgDamagedFiles, ARecordNoOwnerListsIsNamedAndKeptOutOfTheSpaces) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/2013/RAY.dwg"));
  const OdDbDatabasePtr whole =
      scope.host().readDrawingStream(memoryStream(original), false, false);
  const auto pages = sectionPages(scope, original, u"AcDb:Handles");
  ASSERT_FALSE(pages.empty());
  std::vector<OdUInt8> copy = original;
  invertR18PageBytes(copy, pages.back().first, std::size_t(pages.back().second * 2 / 3));

  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, copy, audit);
  ASSERT_FALSE(database.isNull());
  EXPECT_TRUE(audit.found("Object AcDbRay(1BF) | *Model_Space(1F) does not list it"));
  EXPECT_TRUE(database->getObjectIdByHandle(OdDbHandle(0x1BF)).openObjectOrNull().isNull());
  EXPECT_EQ(entitiesByBlock(database.get()), entitiesByBlock(whole.get()));
  EXPECT_EQ(objectsOf(database.get()), objectsOf(whole.get()));

  const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
  ASSERT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1027));
  const OdDbDatabasePtr written =
      scope.host().readDrawingStream(memoryStream(streamBytes(saved.get())), false, false);
  EXPECT_EQ(entitiesByBlock(written.get()), entitiesByBlock(whole.get()));
}

} // namespace

namespace {

// Every 2004 to 2013 drawing of the corpus with the first page of its object map damaged a third
// in, or its last page two thirds in (16 stored bytes inverted, checksums written again; a 2007
// page, whose code corrects bytes, zeroed): the recover keeps in every block exactly the entities
// the intact read has.
TEST(DwgDamagedFiles, ADamagedObjectMapPageKeepsEveryBlocksEntities) {
  EngineScope scope;
  std::vector<std::string> files;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(LUMDEX_CORPUS_DIR))) {
    if (entry.is_regular_file() && entry.path().extension() == ".dwg")
      files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  int copies = 0;
  std::string differing;
  for (const std::string& file : files) {
    const std::vector<OdUInt8> original = readBytes(file);
    const std::string magic(original.begin(),
                            original.begin() + std::min<std::size_t>(6, original.size()));
    if (magic != "AC1018" && magic != "AC1021" && magic != "AC1024" && magic != "AC1027")
      continue;
    SCOPED_TRACE(file);
    const auto pages = sectionPages(scope, original, u"AcDb:Handles");
    ASSERT_FALSE(pages.empty());
    const auto intact =
        entitiesByBlock(scope.host().readDrawingStream(memoryStream(original), false, false));
    for (const bool last : {false, true}) {
      const auto [page, stored] = last ? pages.back() : pages.front();
      std::vector<OdUInt8> copy = original;
      if (magic == "AC1021")
        std::fill_n(copy.begin() + std::ptrdiff_t(page), stored, OdUInt8(0));
      else
        invertR18PageBytes(copy, page, std::size_t(last ? stored * 2 / 3 : stored / 3));
      FindingsAuditInfo audit;
      const OdDbDatabasePtr database = recovered(scope, copy, audit);
      ++copies;
      if (database.isNull() || entitiesByBlock(database.get()) != intact)
        differing += " " + file.substr(file.find("corpus/") + 7) + (last ? " (last)" : " (first)");
    }
  }
  EXPECT_GT(copies, 150);
  EXPECT_EQ(differing, "");
}

} // namespace

namespace {

// The handles of the object records that lie whole in the pages of the objects section that a
// copy of a 2007 file cut at `cut` still holds whole, with the classes the intact read gives.
// Objects the intact read keeps as proxies are left out: the classes section that named their
// classes lies near the end of the file.
std::map<OdUInt64, std::string>
objectsHeldBefore(EngineScope& scope, const std::vector<OdUInt8>& file, std::size_t cut) {
  const PagedLayout layout = layoutOf(scope, file);
  // The objects section of the intact file, for the records' sizes.
  std::vector<OdUInt8> objects;
  {
    const OdDbDatabasePtr database = scope.host().createDatabase(false);
    const OdDbFilerControllerPtr controller = oddbCreateLoader(memoryStream(file), false);
    controller->setPartialLoading(true);
    controller->startDbLoading(database.get(), nullptr);
    if (auto* r21 = dynamic_cast<OdDwgR21FileLoader*>(controller.get()))
      objects = streamBytes(r21->section(OdString(u"AcDb:AcDbObjects")).get());
    OdDbDatabaseImpl::getImpl(database)->m_pFilerController.release();
  }
  std::vector<std::pair<OdUInt64, OdUInt64>> held;
  for (const PagedLayout::Page& page : layout.objectPages) {
    if (page.fileOffset + page.fileSize <= cut)
      held.emplace_back(page.start, page.end);
  }
  const auto inHeldPages = [&](OdUInt64 from, OdUInt64 to) {
    for (OdUInt64 at = from; at < to;) {
      const auto page = std::find_if(held.begin(), held.end(), [&](const auto& range) {
        return range.first <= at && at < range.second;
      });
      if (page == held.end())
        return false;
      at = page->second;
    }
    return true;
  };
  const std::map<OdUInt64, std::string> intact =
      objectsOf(scope.host().readDrawingStream(memoryStream(file), false, false).get());
  std::map<OdUInt64, std::string> result;
  for (const auto& [offset, handle] : layout.records) {
    const auto found = intact.find(handle);
    if (offset + 4 > objects.size() || found == intact.end() ||
        found->second.rfind("AcDbProxy", 0) == 0)
      continue;
    // MS: two words of 15 bits at most; then the data and its CRC.
    OdUInt64 size = objects[offset] | (OdUInt64(objects[offset + 1] & 0x7F) << 8);
    OdUInt64 sizeBytes = 2;
    if (objects[offset + 1] & 0x80) {
      size |= OdUInt64(objects[offset + 2] | (objects[offset + 3] & 0x7F) << 8) << 15;
      sizeBytes = 4;
    }
    if (inHeldPages(offset, offset + sizeBytes + size + 2))
      result.insert(*found);
  }
  return result;
}

// Whether the recover read the object of the handle: it opens, or it was read and then erased
// (an extension dictionary that the damage left without entries).
bool readByTheRecover(OdDbDatabase* database, OdUInt64 handle) {
  const OdDbObjectId id = database->getObjectIdByHandle(OdDbHandle(handle));
  if (id.isNull())
    return false;
  return !id.openObjectOrNull().isNull() ||
         (id.isErased() && id.stub()->hasFlag(OdDbStub::kModifiedAtClose));
}

// Copies of two 2007 drawings cut short: the section map, which lies near the end of the file,
// is gone. The plain read names it; the recover finds the data pages the page map lists that the
// copy still holds, knows the objects, header variables, classes and object map by their data,
// puts the objects' pages in order by the records that run from one into the next, and reads
// every object whose record those pages hold. A copy that holds no page of the objects fails,
// saying so.
TEST(DwgDamagedFiles, A2007FileCutShortRecoversEveryObjectItsPagesHold) {
  EngineScope scope;
  struct Case {
    const char* sample;
    std::vector<int> percents;
  };
  for (const Case& cutCase : {Case{"libredwg/2007/ATMOS-DC22S.dwg", {50, 80, 95}},
                              Case{"libredwg/example_2007.dwg", {30, 60, 90}}}) {
    const std::vector<OdUInt8> original = readBytes(corpusPath(cutCase.sample));
    for (const int percent : cutCase.percents) {
      SCOPED_TRACE(std::string(cutCase.sample) + " cut at " + std::to_string(percent) + "%");
      const std::size_t cut = original.size() * std::size_t(percent) / 100;
      const std::vector<OdUInt8> copy(original.begin(), original.begin() + std::ptrdiff_t(cut));
      const auto [plain, description] = plainReadError(scope, copy);
      EXPECT_EQ(plain, eDwgFileNeedsRecovery);
      EXPECT_NE(description.find("the section map at file offsets"), std::string::npos)
          << description;
      EXPECT_NE(description.find("the page lies past the end of the file"), std::string::npos)
          << description;

      const std::map<OdUInt64, std::string> held = objectsHeldBefore(scope, original, cut);
      FindingsAuditInfo audit;
      if (held.empty()) {
        OdResult code = eOk;
        std::string failure;
        try {
          scope.host().recoverDrawingStream(memoryStream(copy), &audit);
        } catch (const OdError& error) {
          code = error.code();
          failure = error.description().ansiChars();
        }
        EXPECT_EQ(code, eRecoveryFailed);
        EXPECT_NE(failure.find("no page of the objects is in the file"), std::string::npos)
            << failure;
        continue;
      }
      const OdDbDatabasePtr database = recovered(scope, copy, audit);
      ASSERT_FALSE(database.isNull());
      EXPECT_TRUE(audit.found("File section \"section map\" has invalid data"));
      EXPECT_TRUE(audit.found("lie past the end of the file"));
      std::string lost;
      for (const auto& [handle, className] : held) {
        if (!readByTheRecover(database.get(), handle))
          lost += " " + className + "(" + OdDbHandle(handle).toHexString().ansiChars() + ")";
      }
      EXPECT_EQ(lost, "");
    }
  }
}

} // namespace

namespace {

// 4 KB of zeros written over 2007/Line.dwg at every 4 KB of it from its first page on, and over
// both copies of its page map (at 0x480, before the first 4 KB): the plain read either reads the
// drawing or names what it cannot read (a section's page, the page map or the section map, and
// where), never a bare error; the recover reads the drawing. Where the zeros take only the maps
// (both copies of the page map, or of the section map), the recover finds the pages by their
// code words and the sections by their data, and keeps every object with its class.
TEST(DwgDamagedFiles, ARunOfZerosInA2007FileIsNamedAndRecovered) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/2007/Line.dwg"));
  const std::map<OdUInt64, std::string> before =
      objectsOf(scope.host().readDrawingStream(memoryStream(original), false, false).get());
  constexpr std::size_t kRun = 0x1000;
  std::vector<std::size_t> offsets{0x480};
  for (std::size_t at = kRun; at < original.size(); at += kRun)
    offsets.push_back(at);
  for (const std::size_t at : offsets) {
    std::ostringstream trace;
    trace << "zeros from 0x" << std::hex << at;
    SCOPED_TRACE(trace.str());
    std::vector<OdUInt8> copy = original;
    std::fill_n(copy.begin() + std::ptrdiff_t(at), std::min(kRun, copy.size() - at), OdUInt8(0));
    const auto [plain, description] = plainReadError(scope, copy);
    if (plain != eOk) {
      EXPECT_EQ(plain, eDwgFileNeedsRecovery);
      EXPECT_TRUE(description.find("section \"") != std::string::npos ||
                  description.find("the page map at") != std::string::npos ||
                  description.find("the section map at") != std::string::npos)
          << description;
    }
    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, copy, audit);
    ASSERT_FALSE(database.isNull());
    const bool pageMaps = at == 0x480;
    const bool sectionMaps = audit.found("the section map at file offsets 0xFA80 and 0x10D80");
    if (pageMaps) {
      EXPECT_NE(description.find("the page map at file offsets 0x480 and 0x880"), std::string::npos)
          << description;
      EXPECT_TRUE(audit.found("pages found by their code words"));
    }
    if (pageMaps || sectionMaps) {
      EXPECT_TRUE(audit.found("AcDb:AcDbObjects (4 pages), AcDb:Classes, AcDb:Handles, "
                              "AcDb:Header"));
      EXPECT_EQ(objectsOf(database.get()), before);
    }
  }
}

} // namespace

namespace {

// 2004 and 2013 drawings cut short lose their classes and object map, which lie near the end: the
// recover walks the objects before it rebuilds the class entries from their records, so that
// the entities of the drawing's own classes (tables, multileaders, raster images ...) are read
// too. Every block keeps the entities the intact read gives it.
TEST(DwgDamagedFiles, ACutFileKeepsTheEntitiesOfItsOwnClasses) {
  EngineScope scope;
  for (const auto& [sample, percent] :
       {std::pair<const char*, int>{"libredwg/example_2004.dwg", 60},
        std::pair<const char*, int>{"libredwg/example_2013.dwg", 50}}) {
    SCOPED_TRACE(sample);
    const std::vector<OdUInt8> original = readBytes(corpusPath(sample));
    const auto intact =
        entitiesByBlock(scope.host().readDrawingStream(memoryStream(original), false, false));
    const std::vector<OdUInt8> copy(
        original.begin(), original.begin() + std::ptrdiff_t(original.size() * percent / 100));
    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, copy, audit);
    ASSERT_FALSE(database.isNull());
    EXPECT_TRUE(audit.found("File section \"AcDb:Classes\" has invalid data"));
    EXPECT_TRUE(audit.found("Handles"));
    EXPECT_EQ(entitiesByBlock(database.get()), intact);
  }
}

} // namespace

namespace {

// A clock that stands still at 2024-03-01 12:00:02: the fill bytes of the 2007 save it seeds make
// a small page and the start of the next one a word within two bytes of a code word.
void clockOfDeceptiveFill(SYSTEMTIME* time) {
  *time = SYSTEMTIME{};
  time->wYear = 2024;
  time->wMonth = 3;
  time->wDay = 1;
  time->wHour = 12;
  time->wSecond = 2;
}

// A large drawing saved as 2007 by this program, whose page map goes after its pages, cut short:
// the page map and the section map are gone. The recover finds the pages by their code words and
// puts the objects' pages in order, records that run over several pages (the drawing's solids)
// included, and reads every object whose record the pages the copy holds still hold.
TEST(DwgDamagedFiles, A2007FileWithoutItsPageMapRecoversEveryObjectItsPagesHold) {
  struct ClockScope {
    ClockScope() : previous(odrxSetLocalClockReader(&clockOfDeceptiveFill)) {}
    ~ClockScope() { odrxSetLocalClockReader(previous); }
    OdLocalClockReader previous;
  } clock;
  EngineScope scope;
  const OdDbDatabasePtr source = scope.host().readDrawingStream(
      memoryStream(readBytes(corpusPath("acadsharp/sample_AC1018.dwg"))), false, false);
  const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
  source->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1021);
  const std::vector<OdUInt8> original = streamBytes(saved.get());
  const PagedLayout layout = layoutOf(scope, original);
  ASSERT_GT(layout.pageMapOffset, original.size() * 9 / 10);
  ASSERT_FALSE(layout.objectPages.empty());
  const std::size_t cut = original.size() * 95 / 100;
  const std::map<OdUInt64, std::string> held = objectsHeldBefore(scope, original, cut);
  ASSERT_GT(held.size(), 700u);
  // Cut alone, and with 16 bytes at the start of the first objects page inverted: one byte of
  // each of the page's first code words, which their parity corrects.
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged);
    std::vector<OdUInt8> copy(original.begin(), original.begin() + std::ptrdiff_t(cut));
    if (damaged) {
      for (std::size_t i = 0; i < 16; ++i)
        copy.at(layout.objectPages[0].fileOffset + i) ^= 0xFF;
    }
    const auto [plain, description] = plainReadError(scope, copy);
    EXPECT_EQ(plain, eDwgFileNeedsRecovery);
    EXPECT_NE(description.find("the page map at file offsets"), std::string::npos) << description;

    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, copy, audit);
    ASSERT_FALSE(database.isNull());
    EXPECT_TRUE(audit.found("pages found by their code words"));
    EXPECT_FALSE(audit.found("do not all follow each other"));
    std::string lost;
    for (const auto& [handle, className] : held) {
      if (!readByTheRecover(database.get(), handle))
        lost += " " + className + "(" + OdDbHandle(handle).toHexString().ansiChars() + ")";
    }
    EXPECT_EQ(lost, "");
  }
}

} // namespace

namespace {

// Two class records of an R14 or R2000 drawing trade their names, the section's CRC written
// again. The plain read checks the class list against the records of its numbers and asks for the
// recover naming both classes. The recover gives each number its class back by what its records
// name (an image names its definition, a wipeout none), where the drawing files them (scales,
// multileader styles) or by which class's reader reads them exactly (a multileader style's reader
// needs its text style, which the recover's trial read may not read): no object is read as
// another class.
TEST(DwgDamagedFiles, ClassNamesSwappedAreFoundByThePlainReadAndMendedByTheRecover) {
  EngineScope scope;
  struct Case {
    const char* sample;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"acadsharp/sample_AC1015.dwg", "AcDbRasterImage", "AcDbWipeout"},
      {"acadsharp/sample_AC1015.dwg", "AcDbMLeaderStyle", "AcDbIdBuffer"},
      {"acadsharp/sample_AC1015.dwg", "AcDbMLeaderStyle", "AcDbRasterImageDefReactor"},
      {"libredwg/example_r14.dwg", "AcDbScale", "AcDbMLeaderStyle"},
      {"libredwg/example_r14.dwg", "AcDbLight", "AcDbPolyline"},
      {"libredwg/example_r14.dwg", "AcDbMLeaderStyle", "AcDbTable"},
  };
  for (const Case& swap : cases) {
    SCOPED_TRACE(std::string(swap.sample) + ": " + swap.first + " and " + swap.second);
    const std::vector<OdUInt8> original = readBytes(corpusPath(swap.sample));
    std::vector<OdUInt8> copy = original;
    swapR15ClassNames(copy, swap.first, swap.second);
    const auto [plain, description] = plainReadError(scope, copy);
    EXPECT_EQ(plain, eDwgFileNeedsRecovery);
    EXPECT_NE(description.find("AcDb:Classes"), std::string::npos) << description;
    EXPECT_NE(description.find(swap.first), std::string::npos) << description;
    EXPECT_NE(description.find(swap.second), std::string::npos) << description;
    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, copy, audit);
    ASSERT_FALSE(database.isNull());
    EXPECT_TRUE(audit.found("File section \"AcDb:Classes\" has invalid data"));
    EXPECT_TRUE(audit.found(std::string("contradict ") + swap.first) ||
                audit.found(std::string("contradict ") + swap.second));
    expectEveryObjectOfItsClass(scope, original, database.get());
  }
}

// The image definition of an R2000 drawing damaged (its record's first bytes, the CRC made
// right): the recover keeps the five images, which name no definition now, as wipeouts name none.
// Every save of the recovered drawing reads back plainly with each object of its class: an
// image's record naming no definition does not contradict the image class.
TEST(DwgDamagedFiles, ImagesThatLostTheirDefinitionStayImagesInTheSavesOfTheRecover) {
  EngineScope scope;
  std::vector<OdUInt8> copy = readBytes(corpusPath("libredwg/2000/Leader.dwg"));
  patchR15Object(copy, 0x80F, 0, std::vector<OdUInt8>(8, 0xFF));
  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, copy, audit);
  ASSERT_FALSE(database.isNull());
  const std::map<OdUInt64, std::string> held = objectsOf(database.get());
  EXPECT_EQ(held.count(0x80F), 0u);
  const auto images = [](const std::map<OdUInt64, std::string>& objects) {
    return std::count_if(objects.begin(), objects.end(),
                         [](const auto& object) { return object.second == "AcDbRasterImage"; });
  };
  ASSERT_EQ(images(held), 5);
  for (const OdDb::DwgVersion release : {OdDb::kAC1015, OdDb::kAC1018, OdDb::kAC1027}) {
    SCOPED_TRACE(int(release));
    const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
    ASSERT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, release));
    const std::vector<OdUInt8> bytes = streamBytes(saved.get());
    const auto [plain, description] = plainReadError(scope, bytes);
    EXPECT_EQ(plain, eOk) << description;
    if (plain != eOk)
      continue;
    const std::map<OdUInt64, std::string> back =
        objectsOf(scope.host().readDrawingStream(memoryStream(bytes), false, false).get());
    EXPECT_EQ(images(back), 5);
    for (const auto& [handle, className] : back) {
      const auto found = held.find(handle);
      if (found != held.end())
        EXPECT_EQ(className, found->second) << std::hex << handle;
    }
  }
}

} // namespace

namespace {

// The names (application, class, DXF) of two class records swapped in the classes page of a 2004
// file (AC1018: the names lie in the data), the section's CRC, the page's code and its checksums
// written again: only the content is wrong. Every other bit stays where it was.
void swapR18ClassNames(EngineScope& scope, std::vector<OdUInt8>& file, const std::string& first,
                       const std::string& second) {
  using namespace damage_detail;
  const auto [pageOffset, stored] = sectionPage(scope, file, u"AcDb:Classes");
  ASSERT_NE(pageOffset, 0u);
  const OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createWithPageSize(4096);
  stream->putBytes(file.data(), static_cast<OdUInt32>(file.size()));
  OdDwgR18DataPageHeader header = oddbReadR18DataPageHeader(*stream, pageOffset);
  const std::size_t data = std::size_t(pageOffset) + OdDwgR18DataPageHeader::kSize;
  // The section map gives the size of the code; the decoded page is at most a page of the
  // section.
  std::vector<OdUInt8> page(std::max<OdUInt32>(header.pageSize, 0x10000), 0);
  OdDwgR18Compressor engine;
  const OdUInt32 decoded =
      engine.decompress(file.data() + data, OdUInt32(stored), page.data(), OdUInt32(page.size()));
  // Sentinel, RL size, data, CRC.
  const OdUInt32 size = uint32At(page, 16);
  ASSERT_LE(20 + size + 2, decoded);
  const std::vector<OdUInt8> section(page.begin() + 20, page.begin() + 20 + std::ptrdiff_t(size));
  ClassBits bits(section);
  const auto bitLong = [&] {
    switch (bits.bits(2)) {
    case 0:
      for (int i = 0; i < 4; ++i)
        bits.bits(8);
      break;
    case 1:
      bits.bits(8);
      break;
    default:
      break;
    }
  };
  bitLong(); // the highest class number
  bits.bits(1);
  // The bit range of each record's names, and its class name.
  std::vector<std::tuple<std::size_t, std::size_t, std::string>> names;
  while (bits.position() + 8 < std::size_t(size) * 8) {
    bits.bitShort();
    bits.bitShort();
    const std::size_t from = bits.position();
    bits.text();
    const std::string className = bits.text();
    bits.text();
    names.emplace_back(from, bits.position(), className);
    bits.bits(1);
    bits.bitShort();
    for (int i = 0; i < 5; ++i)
      bitLong();
  }
  const auto named = [&](const std::string& name) {
    return std::find_if(names.begin(), names.end(), [&](const auto& record) {
      return std::get<2>(record) == name + std::string(1, '\0');
    });
  };
  auto one = named(first);
  auto other = named(second);
  ASSERT_NE(one, names.end());
  ASSERT_NE(other, names.end());
  if (std::get<0>(*one) > std::get<0>(*other))
    std::swap(one, other);
  // The section's bits with the two ranges traded.
  ClassBitWriter writer;
  const auto copy = [&](std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to; ++at)
      writer.bits((section[at >> 3] >> (7 - (at & 7))) & 1u, 1);
  };
  const auto [oneFrom, oneTo, oneName] = *one;
  const auto [otherFrom, otherTo, otherName] = *other;
  copy(0, oneFrom);
  copy(otherFrom, otherTo);
  copy(oneTo, otherFrom);
  copy(oneFrom, oneTo);
  copy(otherTo, std::size_t(size) * 8);
  ASSERT_EQ(writer.bitCount(), std::size_t(size) * 8);
  const std::vector<OdUInt8> written = writer.bytes(size);
  std::copy(written.begin(), written.end(), page.begin() + 20);
  const OdUInt16 crc = oddwgCrc16(0xC0C1, page.data() + 16, size + 4);
  page.at(20 + size) = OdUInt8(crc & 0xFF);
  page.at(20 + size + 1) = OdUInt8(crc >> 8);
  OdBinaryData code;
  engine.compress(page.data(), decoded, code);
  // The code ends in its end mark: zeros after it fill the place the section map gives it.
  ASSERT_LE(code.length(), stored) << "the page's code no longer fits its place";
  std::fill(file.begin() + std::ptrdiff_t(data), file.begin() + std::ptrdiff_t(data + stored), 0);
  std::copy(code.begin(), code.end(), file.begin() + std::ptrdiff_t(data));
  header.dataChecksum = oddbAdler32(0, file.data() + data, header.storedSize);
  header.headerChecksum = header.checksum(header.dataChecksum);
  oddbWriteR18DataPageHeader(header, *stream, pageOffset);
  stream->seek(static_cast<OdInt64>(pageOffset), OdSeek::kFromStart);
  stream->getBytes(file.data() + pageOffset, OdDwgR18DataPageHeader::kSize);
}

// Two class records of a 2004 drawing trade their names, the checksums of the classes page and
// the section's CRC written again. The plain read checks the class list against the records of
// its numbers, as it does for R13 to 2000, and asks for the recover naming both classes (it read
// the scales as multileader styles before); the recover gives each number its class back.
TEST(DwgDamagedFiles, ClassNamesSwappedInA2004FileAreFoundByThePlainRead) {
  EngineScope scope;
  const std::pair<const char*, const char*> swaps[] = {
      {"AcDbScale", "AcDbMLeaderStyle"},
      {"AcDbMaterial", "AcDbVisualStyle"},
      {"AcDbTableStyle", "AcDbScale"},
  };
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/2004/Text.dwg"));
  for (const auto& [first, second] : swaps) {
    SCOPED_TRACE(std::string(first) + " and " + second);
    std::vector<OdUInt8> copy = original;
    swapR18ClassNames(scope, copy, first, second);
    if (::testing::Test::HasFatalFailure())
      continue;
    const auto [plain, description] = plainReadError(scope, copy);
    EXPECT_EQ(plain, eDwgFileNeedsRecovery);
    EXPECT_NE(description.find("AcDb:Classes"), std::string::npos) << description;
    EXPECT_NE(description.find(first), std::string::npos) << description;
    EXPECT_NE(description.find(second), std::string::npos) << description;
    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, copy, audit);
    ASSERT_FALSE(database.isNull());
    EXPECT_TRUE(audit.found("File section \"AcDb:Classes\" has invalid data"));
    expectEveryObjectOfItsClass(scope, original, database.get());
  }
}

// The shape histories of a 2007 drawing's solids are owned by the solids, entities of a fixed
// type: no image definition reactor's records, whose owner is an image. The class list of the
// undamaged drawing holds, for the plain read and for the recover (which traded the two classes).
TEST(DwgDamagedFiles, ShapeHistoriesOwnedBySolidsConfirmNoImageReactor) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/2007/ATMOS-DC22S.dwg"));
  EXPECT_EQ(plainReadError(scope, original).first, eOk);
  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, original, audit);
  ASSERT_FALSE(database.isNull());
  EXPECT_FALSE(audit.found("File section \"AcDb:Classes\" has invalid data"));
  expectEveryObjectOfItsClass(scope, original, database.get());
}

} // namespace

namespace {

// One class record of an R2000 classes section damaged, the rest intact and the section's CRC
// left as it was: one character of a name changed to another printable one. A class name that no
// class has is not kept (nor written by a save): its number takes the class its objects' records
// bear out (the scales, which the drawing files in its scale list), or keeps them as proxies of
// an unknown class (its number named); a damaged DXF name of a known class is that class's again.
TEST(DwgDamagedFiles, ALoneDamagedRecordOfAnR2000ClassesSectionIsNotKept) {
  EngineScope scope;
  struct Case {
    const char* className;
    int name; // 1 the class name, 2 the DXF name
    std::size_t at;
    const char* finding;
    const char* damaged;
    const char* written; // what the class list names instead
  };
  const Case cases[] = {
      {"AcDbScale", 1, 7, "not kept: AcDbScaxe (507)", "AcDbScaxe", "AcDbScale"},
      {"AcDbShHistory", 1, 12, "not kept: AcDbShHistorx (545)", "AcDbShHistorx",
       "UNKNOWN_CLASS_545"},
      {"AcDbShHistory", 2, 17, "the section is damaged", "ACSH_HISTORY_CLASx",
       "ACSH_HISTORY_CLASS"},
  };
  const std::vector<OdUInt8> original = readBytes(corpusPath("acadsharp/sample_AC1015.dwg"));
  for (const Case& damage : cases) {
    SCOPED_TRACE(damage.damaged);
    std::vector<OdUInt8> copy = original;
    editR15ClassRecords(
        copy,
        [&](std::vector<R15ClassRecord>& records) {
          const auto record = r15ClassNamed(records, damage.className);
          ASSERT_NE(record, records.end());
          std::string& name = record->names[damage.name];
          ASSERT_LT(damage.at, name.size());
          name[damage.at] = damage.damaged[damage.at];
          ASSERT_EQ(name, std::string(damage.damaged) + std::string(1, '\0'));
        },
        false);
    EXPECT_EQ(plainReadError(scope, copy).first, eDwgFileNeedsRecovery);
    FindingsAuditInfo audit;
    const OdDbDatabasePtr database = recovered(scope, copy, audit);
    ASSERT_FALSE(database.isNull());
    EXPECT_TRUE(audit.found("File section \"AcDb:Classes\" has invalid data"));
    EXPECT_TRUE(audit.found(damage.finding));
    expectEveryObjectOfItsClass(scope, original, database.get());
    // The class list, which the saves write.
    std::set<std::string> names;
    OdRxDictionary* classes = OdDbDatabaseImpl::getImpl(database)->m_pClassesDictionary.get();
    for (OdRxDictionaryIteratorPtr it = classes->newIterator(kOdRxDictIdOrder); !it->isDone();
         it->advance()) {
      const OdRxClass* listed = OdRxClass::cast(it->object()).get();
      ASSERT_NE(listed, nullptr);
      names.insert(listed->name().ansiChars());
      names.insert(listed->dxfClassName().ansiChars());
    }
    EXPECT_EQ(names.count(damage.damaged), 0u);
    EXPECT_EQ(names.count(damage.written), 1u);
    const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
    EXPECT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1015));
  }
}

} // namespace

namespace {

// 16 stored bytes of the classes page of 2010/Leader.dwg inverted a third in, its checksums
// written again: the classes rebuild reads records as classes they may not be, and what those
// readers find wrong (colour indexes, linetypes of records read as another class) is no damage of
// the drawing: the host hears none of it (no warning names an object of no id), and the rebuild
// still gives every object its class.
TEST(DwgDamagedFiles, TheClassesRebuildsTrialReadsWarnTheHostOfNothing) {
  EngineScope scope;
  const std::vector<OdUInt8> original = readBytes(corpusPath("libredwg/2010/Leader.dwg"));
  const auto [page, stored] = sectionPage(scope, original, u"AcDb:Classes");
  ASSERT_NE(page, 0u);
  std::vector<OdUInt8> copy = original;
  invertR18PageBytes(copy, page, std::size_t(stored / 3));
  scope.host().m_texts.clear();
  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, copy, audit);
  ASSERT_FALSE(database.isNull());
  EXPECT_TRUE(audit.found("File section \"AcDb:Classes\" has invalid data"));
  for (const std::string& text : scope.host().m_texts) {
    EXPECT_EQ(text.find("(0)"), std::string::npos) << text;
    EXPECT_FALSE(text.size() > 2 && text.compare(text.size() - 2, 2, " 0") == 0) << text;
  }
  expectEveryObjectOfItsClass(scope, original, database.get());
}

} // namespace

namespace {

// A byte of the round-trip xrecord (242) of a material of 2000/Point.dwg changed, the record's
// CRC left wrong: the recover keeps the xrecord, whose sources no map has. The material takes
// nothing of it, the save of the recovered drawing succeeds and reads back whole.
TEST(DwgDamagedFiles, ADamagedMaterialRoundTripRecordDoesNotStopTheSave) {
  EngineScope scope;
  std::vector<OdUInt8> copy = readBytes(corpusPath("libredwg/2000/Point.dwg"));
  ASSERT_EQ(copy.at(0x24935), 0x00);
  copy.at(0x24935) = 0x2A;
  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, copy, audit);
  ASSERT_FALSE(database.isNull());
  EXPECT_TRUE(audit.found("CRC does not match in Object (242)"));
  for (const OdDb::DwgVersion release : {OdDb::kAC1027, OdDb::kAC1015}) {
    const OdDwgSaveCheck check(database.get(), release, false);
    const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
    ASSERT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, release)) << release;
    const OdDbDatabasePtr written =
        scope.host().readDrawingStream(memoryStream(streamBytes(saved.get())), false, false);
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(objectsOf(written.get()).at(0x96), "AcDbMaterial");
    const OdDwgSaveCheck::Result result = check.compare(database.get(), written.get());
    EXPECT_TRUE(result.passes()) << release;
  }
}

} // namespace

namespace {

// A byte of the advanced-values xrecord (DAE) of a material of sample_AC1014.dwg changed, the
// record's CRC left wrong: the recover keeps the xrecord, which the material cannot read. A save
// writes the material's values in its place and names what it leaves out, so that the drawing
// read back holds every object the save did not name.
TEST(DwgDamagedFiles, AMaterialXrecordTheSaveReplacesIsNamed) {
  EngineScope scope;
  std::vector<OdUInt8> copy = readBytes(corpusPath("acadsharp/sample_AC1014.dwg"));
  ASSERT_NE(copy.at(0x60886), 0x30);
  copy.at(0x60886) = 0x30;
  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, copy, audit);
  ASSERT_FALSE(database.isNull());
  EXPECT_TRUE(audit.found("CRC does not match in Object (DAE)"));
  const OdDwgSaveCheck check(database.get(), OdDb::kAC1027, false);
  const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
  ASSERT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1027));
  EXPECT_TRUE(oddbNotSavedReport(database.get()).contains(0xDAE));
  const OdDbDatabasePtr written =
      scope.host().readDrawingStream(memoryStream(streamBytes(saved.get())), false, false);
  ASSERT_FALSE(written.isNull());
  const OdDwgSaveCheck::Result result = check.compare(database.get(), written.get());
  EXPECT_TRUE(result.passes());
  EXPECT_EQ(result.missing, check.notSavedCount(database.get()));
}

} // namespace

namespace {

// 16 random bytes of libredwg/2000/PolyLine3D.dwg changed: the recover removes two xrecords whose
// data hold an invalid group code. A save looks for the anonymous blocks that the objects it left
// out name; an xrecord whose data cannot be read names none, and the save succeeds, naming what it
// leaves out.
TEST(DwgDamagedFiles, ASaveOfARecoverThatRemovedUnreadableXrecordsSucceeds) {
  EngineScope scope;
  std::vector<OdUInt8> copy = readBytes(corpusPath("libredwg/2000/PolyLine3D.dwg"));
  const std::pair<std::size_t, OdUInt8> bytes[] = {
      {0x1864, 0x32},  {0x2249D, 0x03}, {0x7A5C, 0x8E},  {0xEC7E, 0x46},
      {0x201EC, 0x01}, {0x25E51, 0xA1}, {0x1D3F2, 0xC3}, {0x3F96, 0xEA},
      {0x264E5, 0xA1}, {0x1170D, 0xF8}, {0x2110D, 0xBF}, {0x1249B, 0x45},
      {0x23903, 0x10}, {0x10DDA, 0x8A}, {0x11ED1, 0x5F}, {0xE949, 0xA8}};
  for (const auto& [at, value] : bytes)
    copy.at(at) = value;
  FindingsAuditInfo audit;
  const OdDbDatabasePtr database = recovered(scope, copy, audit);
  ASSERT_FALSE(database.isNull());
  EXPECT_EQ(std::count_if(audit.m_allFindings.begin(), audit.m_allFindings.end(),
                          [](const std::string& finding) {
                            return finding.find("XRecord contains invalid groupcode") !=
                                   std::string::npos;
                          }),
            2);
  for (const OdDb::DwgVersion release : {OdDb::kAC1015, OdDb::kAC1027}) {
    SCOPED_TRACE(int(release));
    const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
    EXPECT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, release));
  }
  const OdDwgSaveCheck check(database.get(), OdDb::kAC1027, false);
  const OdStreamBufPtr saved = OdMemoryStream::createWithPageSize(4096);
  ASSERT_NO_THROW(database->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1027));
  const OdDbDatabasePtr written =
      scope.host().readDrawingStream(memoryStream(streamBytes(saved.get())), false, false);
  ASSERT_FALSE(written.isNull());
  const OdDwgSaveCheck::Result result = check.compare(database.get(), written.get());
  EXPECT_TRUE(result.passes());
  EXPECT_EQ(result.missing, check.notSavedCount(database.get()));
}

} // namespace
