// What a save leaves out of the file it writes is named: every object, grouped by reason and
// class, counted as the check of the written file counts what it lacks.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "fileio/dwg/tools/OdDwgSaveCheck.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace dwg_save_report_test {

using namespace dwg_test;

// Host services that keep the warnings given as texts.
class ReportHost : public ExHostAppServices {
public:
  using ExHostAppServices::warning;
  void warning(const char*, const OdString& text) override { m_texts.push_back(text); }
  std::vector<OdString> m_texts;
};

// The anonymous block an entity names: a reference's block, a dimension's block.
OdDbObjectId namedBlock(const OdDbEntity* entity) {
  if (const OdDbBlockReference* reference = OdDbBlockReference::cast(entity).get())
    return reference->blockTableRecord();
  if (const OdDbDimension* dimension = OdDbDimension::cast(entity).get())
    return dimension->dimBlockId();
  return OdDbObjectId();
}

// The model space of example_2013 loses its record, as the read of a damaged file leaves it: its
// entities (dimensions, a table, references among them) belong to a handle that holds no object.
// Saved, the file lacks them with what they own, and the anonymous blocks only they name (a DWG
// reader erases an anonymous block nothing names) with what those hold. The save names each of
// them, grouped by reason and class, and its count is what the check of the file finds lacking.
TEST(DwgSaveReport, ObjectsLeftOutAreNamedAnonymousBlocksWithTheirUsers) {
  BasicCorpusScope<ReportHost> scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/example_2013.dwg"));
  OdDbBlockTableRecordPtr modelSpace =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
  std::vector<OdDbObjectId> entities;
  for (OdDbObjectIteratorPtr it = modelSpace->newIterator(); !it->done(); it->step())
    entities.push_back(it->objectId());
  // The anonymous blocks the entities name, and those the other blocks' entities name.
  std::set<OdDbObjectId> named;
  for (const OdDbObjectId& id : entities) {
    const OdDbObjectId block = namedBlock(OdDbEntity::cast(id.openObjectOrThrow()).get());
    const OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(block.openObjectOrNull());
    if (!record.isNull() && record->isAnonymous())
      named.insert(block);
  }
  const OdDbHandle lost(OdUInt64(database->handseed()) + 0x1000);
  const OdDbObjectId gone = database->getObjectIdByHandle(lost, /*createIfNotFound=*/true);
  modelSpace->removeAllEntityIds();
  modelSpace.release();
  for (const OdDbObjectId& id : entities)
    OdDbObjectImpl::getImpl(id.openObjectOrThrow().get())->setOwnerId(gone);
  ASSERT_GE(entities.size(), 20u);
  ASSERT_GE(named.size(), 3u);

  for (const OdDb::DwgVersion release : {OdDb::kAC1027, OdDb::kAC1015}) {
    SCOPED_TRACE(int(release));
    const OdDwgSaveCheck check(database.get(), release, false);
    scope.host().m_texts.clear();
    const OdStreamBufPtr stream = memoryStream({});
    database->writeDrawing(stream, OdDb::kDwg, release);
    stream->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(stream);
    const OdDwgSaveCheck::Result result = check.compare(database.get(), back.get());
    EXPECT_TRUE(result.passes()) << result.notReadBack.size() << " lacking without a word, "
                                 << result.namedButReadBack.size() << " named but read back";
    EXPECT_EQ(check.notSavedCount(database.get()), result.missing);
    const OdDbNotSavedReport& report = oddbNotSavedReport(database.get());
    // The entities, their blocks and what those hold.
    EXPECT_GT(result.missing, entities.size() + 3 * named.size());
    for (const OdDbObjectId& id : entities)
      EXPECT_TRUE(report.contains(OdUInt64(id.getHandle())));
    for (const OdDbObjectId& block : named)
      EXPECT_TRUE(report.contains(OdUInt64(block.getHandle())))
          << std::hex << OdUInt64(block.getHandle());
    // One warning per reason and class, each with its count and its first handles.
    std::set<std::pair<std::string, std::string>> groups;
    for (const OdDbNotSavedReport::Entry& entry : report.entries())
      groups.emplace(entry.className.ansiChars(), entry.reason.ansiChars());
    std::size_t lines = 0;
    std::size_t counted = 0;
    for (const OdString& text : scope.host().m_texts) {
      const std::string line = text.ansiChars();
      const std::size_t colon = line.find(": ");
      const std::size_t notSaved = line.find(" not saved: ");
      if (notSaved == std::string::npos || line.find(" damaged in the file read") != line.npos)
        continue;
      ++lines;
      counted += std::stoul(line.substr(colon + 2));
      const std::size_t open = line.rfind(" (");
      EXPECT_TRUE(
          groups.count({line.substr(0, colon), line.substr(notSaved + 12, open - notSaved - 12)}))
          << line;
      EXPECT_EQ(line.back(), ')') << line;
    }
    EXPECT_EQ(lines, groups.size());
    EXPECT_EQ(counted, report.entries().size());
  }
}

// Layers whose names R14 cannot hold (a space in each), saved as R14: the save names every
// record it renamed with its old and new name, seven as well as one, and one in the singular.
TEST(DwgSaveReport, EveryRenamedRecordIsNamed) {
  BasicCorpusScope<ReportHost> scope;
  for (const int count : {1, 7}) {
    SCOPED_TRACE(count);
    const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
    std::string named;
    {
      const OdDbSymbolTablePtr layers =
          OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrThrow(OdDb::kForWrite));
      for (int i = 1; i <= count; ++i) {
        const OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
        OdString name;
        name.format(u"Layer %d", i);
        layer->setName(name);
        const OdDbObjectId id = layers->add(layer.get());
        named += std::string(named.empty() ? "" : ", ") + id.getHandle().toHexString().ansiChars() +
                 ": Layer " + std::to_string(i) + " -> LAYER_" + std::to_string(i);
      }
    }
    scope.host().m_texts.clear();
    database->writeDrawing(memoryStream({}), OdDb::kDwg, OdDb::kAC1014);
    const std::string expected = "AcDbLayerTableRecord: " + std::to_string(count) +
                                 (count == 1 ? " object" : " objects") +
                                 " renamed: the release cannot hold their names (" + named + ")";
    std::string all;
    for (const OdString& text : scope.host().m_texts)
      all += std::string(text.ansiChars()) + "\n";
    EXPECT_NE(all.find(expected + "\n"), std::string::npos) << expected << "\n" << all;
  }
}

// A material whose extension dictionary lost its only entry (as an audit removes an invalid one)
// keeps the empty dictionary through the saves that carry a material's maps in such entries:
// nothing of the drawing is left out unnamed.
TEST(DwgSaveReport, AnEmptiedExtensionDictionaryOfAMaterialIsKept) {
  BasicCorpusScope<ReportHost> scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/example_2013.dwg"));
  const OdDbObjectPtr material = database->getMaterialGlobalId().openObjectOrThrow(OdDb::kForWrite);
  material->createExtensionDictionary();
  const OdDbObjectId dictionary = material->extensionDictionary();
  ASSERT_FALSE(dictionary.isNull());
  material->downgradeToRead();
  {
    const OdDbDictionaryPtr entries =
        OdDbDictionary::cast(dictionary.openObjectOrThrow(OdDb::kForWrite));
    std::vector<OdString> names;
    for (OdDbDictionaryIteratorPtr it = entries->newEntryIterator(); !it->atEnd(); it->advance())
      names.push_back(it->entryName());
    for (const OdString& name : names) {
      entries->openEntryByName(name, OdDb::kForWrite)->erase();
      entries->removeEntryByName(name);
    }
    ASSERT_EQ(entries->numEntries(), 0u);
  }
  for (const OdDb::DwgVersion release :
       {OdDb::kAC1015, OdDb::kAC1018b, OdDb::kAC1021, OdDb::kAC1024, OdDb::kAC1027}) {
    SCOPED_TRACE(int(release));
    const OdDwgSaveCheck check(database.get(), release, false);
    const OdStreamBufPtr stream = memoryStream({});
    database->writeDrawing(stream, OdDb::kDwg, release);
    stream->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(stream);
    const OdDwgSaveCheck::Result result = check.compare(database.get(), back.get());
    EXPECT_TRUE(result.passes()) << (result.notReadBack.empty() ? "" : result.notReadBack[0]);
    EXPECT_EQ(result.missing, 0u);
    EXPECT_FALSE(dictionary.isErased());
  }
}

} // namespace dwg_save_report_test
