// Damaged copies of corpus drawings made by the tests: one damaged object is skipped with a
// warning naming it while the rest of its block is read and saved; a damaged data page or page
// map of a 2004 to 2013 file is recovered with every object the damage did not touch.

#include "fileio/dwg/OdDwgReadDispatch.h"
#include "fileio/dwg/OdObjLoadResolver.h"
#include "fileio/dwg/r18/OdDwgR18FileLoader.h"
#include "fileio/dwg/r18/OdDwgR18PagedStream.h"
#include "fileio/dwg/r21/OdDwgR21FileLoader.h"
#include "fileio/dwg/r21/OdDwgR21PagedStream.h"
#include "fileio/dwg/tests/DwgDamageSupport.h"
#include "fileio/dwg/tests/DwgTestSupport.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdAuditInfo.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

using namespace dwg_test;

// Host services that keep every warning as text.
class TextWarningHost : public ExHostAppServices {
public:
  using ExHostAppServices::warning;
  void warning(const char*, const OdString& text) override {
    m_texts.push_back(std::string(text.ansiChars()));
  }
  void warning(const char*, OdResult code, const OdDbObjectId& id) override {
    m_texts.push_back(std::string(OdError(code).description().ansiChars()) + " " +
                      std::string(id.getHandle().toHexString().ansiChars()));
  }
  OdDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
  bool said(const std::string& part) const {
    return std::any_of(m_texts.begin(), m_texts.end(), [&](const std::string& text) {
      return text.find(part) != std::string::npos;
    });
  }
  std::vector<std::string> m_texts;
};

// Audit information that keeps the reader's findings (those about the file) by their text.
class FindingsAuditInfo : public OdAuditInfo {
public:
  using OdAuditInfo::printError;
  void printError(const OdString& name, const OdString& value, const OdString& validation,
                  const OdString& defaultValue) override {
    if (name == OdString(u".dwg file"))
      m_fileFindings.push_back(std::string(value.ansiChars()) + " | " +
                               std::string(validation.ansiChars()) + " | " +
                               std::string(defaultValue.ansiChars()));
  }
  bool found(const std::string& part) const {
    return std::any_of(m_fileFindings.begin(), m_fileFindings.end(), [&](const std::string& text) {
      return text.find(part) != std::string::npos;
    });
  }
  std::vector<std::string> m_fileFindings;
};

using EngineScope = BasicCorpusScope<TextWarningHost>;

int modelSpaceEntities(OdDbDatabase* database) {
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
  int count = 0;
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
    ++count;
  return count;
}

std::vector<OdUInt8> streamBytes(OdStreamBuf* stream) {
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(stream->length()));
  stream->rewind();
  if (!bytes.empty())
    stream->getBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return bytes;
}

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

// The recover of the bytes; a failure is reported with its description.
OdDbDatabasePtr recovered(EngineScope& scope, const std::vector<OdUInt8>& bytes,
                          OdAuditInfo& audit) {
  try {
    return scope.host().recoverDrawingStream(memoryStream(bytes), &audit);
  } catch (const OdError& error) {
    ADD_FAILURE() << "recover failed: " << error.description().ansiChars();
  }
  return OdDbDatabasePtr();
}

// The classes of the objects that open, by handle.
std::map<OdUInt64, std::string> objectsOf(OdDbDatabase* database) {
  std::map<OdUInt64, std::string> objects;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
    if (!object.isNull())
      objects[OdUInt64(it.stub()->handle())] = object->getRxClass()->name().ansiChars();
  }
  return objects;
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

    OdResult plain = eOk;
    std::string description;
    try {
      scope.host().readDrawingStream(memoryStream(copy), false, false);
    } catch (const OdError& error) {
      plain = error.code();
      description = error.description().ansiChars();
    }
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

} // namespace
