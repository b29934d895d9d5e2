// Drawings saved one release after another in one session: each file holds what a save of that
// release from the drawing as read holds, entity by entity (handle and class), and each save
// leaves the drawing as it was. Objects a save's round-trip records go into come back.

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "fileio/dxf/tests/DxfTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace dxf_test;

// The entities of the layouts (model space and every paper space) as "handle class".
std::set<std::string> layoutEntities(OdDbDatabase* database) {
  std::set<std::string> entities;
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord());
    if (!block->isLayout())
      continue;
    for (OdDbObjectIteratorPtr items = block->newIterator(); !items->done(); items->step()) {
      const OdDbObjectPtr entity = items->objectId().openObjectOrNull();
      entities.insert(narrow(items->objectId().getHandle().toHexString()) + " " +
                      (entity.isNull() ? std::string("?") : narrow(entity->getRxClass()->name())));
    }
  }
  return entities;
}

struct Saved {
  OdResult result = eOk;
  std::set<std::string> entities;
};

// The file saved at the release, read back.
Saved saveAndRead(DxfEngineScope& scope, OdDbDatabase* database, OdDb::DwgVersion version) {
  Saved saved;
  saved.result = errorCodeOf([&] {
    const OdStreamBufPtr written = memoryStream(std::string());
    database->writeDrawing(written, OdDb::kDwg, version);
    written->rewind();
    saved.entities = layoutEntities(scope.host().readDrawingStream(written));
  });
  return saved;
}

std::string difference(const std::set<std::string>& from, const std::set<std::string>& to) {
  std::string text;
  for (const std::string& item : from)
    if (!to.count(item))
      text += " " + item;
  return text;
}

// The drawings of the conversion matrix that R13 and later releases read: DWG and DXF, each a
// CTest entry of its own.
const char* const kDwgDrawings[] = {
    "libredwg/example_r13.dwg",    "libredwg/example_r14.dwg",    "libredwg/example_2000.dwg",
    "libredwg/example_2004.dwg",   "libredwg/example_2007.dwg",   "libredwg/example_2010.dwg",
    "libredwg/example_2013.dwg",   "acadsharp/sample_AC1014.dwg", "acadsharp/sample_AC1015.dwg",
    "acadsharp/sample_AC1018.dwg", "acadsharp/sample_AC1024.dwg", "acadsharp/sample_AC1027.dwg",
    "libredwg/2000/TS1.dwg"};
const char* const kDxfDrawings[] = {
    "libredwg/example_r14.dxf",           "libredwg/example_2000.dxf",
    "libredwg/sample_2004.dxf",           "libredwg/sample_2007.dxf",
    "libredwg/sample_2010.dxf",           "libredwg/sample_2013.dxf",
    "acadsharp/sample_AC1015_binary.dxf", "acadsharp/sample_AC1018_ascii.dxf",
    "acadsharp/sample_AC1024_binary.dxf", "libredwg/2000/TS1.dxf"};

class SaveSequenceCorpus : public ::testing::TestWithParam<const char*> {};

// 2013, 2000, R14 and R13 one after another: each file holds what a save of its release from
// the drawing as read holds.
TEST_P(SaveSequenceCorpus, LaterSavesKeepEveryEntity) {
  DxfEngineScope scope;
  const OdDb::DwgVersion sequence[] = {OdDb::kAC1027, OdDb::kAC1015, OdDb::kAC1014, OdDb::kAC1012};
  std::vector<Saved> alone;
  for (const OdDb::DwgVersion version : sequence) {
    const OdDbDatabasePtr fresh = scope.host().readDrawingStream(corpusStream(GetParam()));
    alone.push_back(saveAndRead(scope, fresh, version));
  }
  const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(GetParam()));
  const std::set<std::string> read = layoutEntities(database);
  for (std::size_t i = 0; i < std::size(sequence); ++i) {
    SCOPED_TRACE(int(sequence[i]));
    const Saved saved = saveAndRead(scope, database, sequence[i]);
    EXPECT_EQ(saved.result, alone[i].result);
    EXPECT_EQ(saved.entities, alone[i].entities)
        << "lost:" << difference(alone[i].entities, saved.entities)
        << "\nadded:" << difference(saved.entities, alone[i].entities);
    EXPECT_EQ(layoutEntities(database), read);
  }
}

std::string drawingName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  for (char& character : name)
    if (!std::isalnum(static_cast<unsigned char>(character)))
      character = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Dwg, SaveSequenceCorpus, ::testing::ValuesIn(kDwgDrawings), drawingName);
INSTANTIATE_TEST_SUITE_P(Dxf, SaveSequenceCorpus, ::testing::ValuesIn(kDxfDrawings), drawingName);

// The viewport table's empty extension dictionary comes back from the saves that put the
// table's round-trip record in it (2000 and 2004).
TEST(SaveSequence, ViewportTableKeepsItsEmptyExtensionDictionary) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/2010/Leader.dwg"));
  const OdDbObjectId dictionary =
      database->getViewportTableId().openObjectOrThrow()->extensionDictionary();
  ASSERT_FALSE(dictionary.isNull());
  ASSERT_EQ(OdDbDictionary::cast(dictionary.openObjectOrThrow())->numEntries(), 0u);
  for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1018b}) {
    SCOPED_TRACE(int(version));
    const OdStreamBufPtr written = memoryStream(std::string());
    database->writeDrawing(written, OdDb::kDwg, version);
    written->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(written);
    EXPECT_EQ(back->getViewportTableId().openObjectOrThrow()->extensionDictionary().getHandle(),
              dictionary.getHandle());
  }
}

} // namespace

// A new drawing's blocks, its spaces and one made in the session, keep one begin and one end
// over saves of old releases: no save makes them new brackets and leaves those before it
// without an owner.
TEST(SaveSequence, ANewDrawingsBlocksKeepTheirBracketsOverSaves) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  {
    const OdDbSymbolTablePtr blocks =
        OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(u"DOOR");
    blocks->add(block.get());
  }
  for (int save = 0; save < 2; ++save) {
    for (const OdDb::DwgVersion version : {OdDb::kAC1014, OdDb::kAC1015}) {
      SCOPED_TRACE(::testing::Message() << "save " << save << " release " << int(version));
      scope.host().m_texts.clear();
      const OdStreamBufPtr written = memoryStream(std::string());
      database->writeDrawing(written, OdDb::kDwg, version);
      for (const OdString& text : scope.host().m_texts)
        EXPECT_EQ(narrow(text).find("does not hold"), std::string::npos) << narrow(text);
    }
  }
}

// Blocks of early drawings, whose files hold no begin and end for them, alike.
TEST(SaveSequence, EarlyDrawingsBlocksKeepTheirBracketsOverSaves) {
  DxfEngineScope scope;
  for (const char* file : {"libredwg/r11/entities-2d.dwg", "libredwg/r11/ACEB10.dwg",
                           "libredwg/r12/Leader.dxf", "libredwg/r11/entities-2d.dxf"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    for (int save = 0; save < 2; ++save) {
      for (const OdDb::DwgVersion version : {OdDb::kAC1014, OdDb::kAC1015}) {
        SCOPED_TRACE(::testing::Message() << "save " << save << " release " << int(version));
        scope.host().m_texts.clear();
        const OdStreamBufPtr written = memoryStream(std::string());
        database->writeDrawing(written, OdDb::kDwg, version);
        for (const OdString& text : scope.host().m_texts)
          EXPECT_EQ(narrow(text).find("does not hold"), std::string::npos) << narrow(text);
      }
    }
  }
}
