// Annotation scales and context data in files: the scale lists of corpus drawings read and
// written back, the default list against a corpus list, and an entity's context data through DXF.

#include "fileio/dxf/tests/DxfWriterTestSupport.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbObjectContextData.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/contexts/OdDbScaleList.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/text/OdDbMText.h"

#include <cmath>
#include <map>
#include <tuple>

namespace {

using namespace dxf_test;

// A scale-list entry: name, paper units, drawing units, unit-scale flag.
using ScaleRow = std::tuple<std::string, double, double, bool>;

// Collects the dictionary's scales by entry name, so that two lists compare equal whatever order
// their dictionaries iterate in. The units are compared as exact doubles. An unopenable dictionary
// throws and fails the test.
std::map<std::string, ScaleRow> scaleListOf(OdDbDatabase* database) {
  std::map<std::string, ScaleRow> rows;
  const OdDbDictionaryPtr list =
      OdDbDictionary::cast(database->getScaleListDictionaryId().openObjectOrThrow().get());
  for (OdDbDictionaryIteratorPtr it = list->newEntryIterator(); !it->atEnd(); it->advance()) {
    const OdDbScalePtr scale = OdDbScale::cast(it->openedObject().get());
    // Entries that are no scales are left out, so they show up only as a smaller count.
    if (scale.isNull())
      continue;
    rows[narrow(it->entryName())] = {narrow(scale->scaleName()), scale->paperUnits(),
                                     scale->drawingUnits(), scale->isUnitScale()};
  }
  return rows;
}

// Counts by walking the collection's iterator. This looks at the context manager's side, whereas
// scaleListOf looks at the dictionary, and the tests check both against each other.
std::size_t contextCount(OdDbDatabase* database, const OdChar* collectionName) {
  std::size_t count = 0;
  for (auto it = database->objectContextManager()
                     ->getContextCollection(OdString(collectionName))
                     ->newIterator();
       !it->done(); it->next())
    ++count;
  return count;
}

// Drops the leading blanks of right-aligned DXF numbers, so "     1" equals "1". Trailing blanks
// are kept, and a text of blanks alone becomes empty.
std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// The subclass groups of every SCALE record by handle: codes and values, reals as numbers.
std::map<std::string, std::vector<std::pair<int, std::string>>>
scaleRecords(const std::string& text) {
  std::map<std::string, std::vector<std::pair<int, std::string>>> records;
  const DxfGroups groups = parseGroups(text);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i] != std::make_pair(0, std::string("SCALE")))
      continue;
    std::string handle;
    std::vector<std::pair<int, std::string>> fields;
    bool inSubclass = false;
    // A record runs up to the next group 0, which starts another record or ends the section.
    for (std::size_t j = i + 1; j < groups.size() && groups[j].first != 0; ++j) {
      const auto& [code, value] = groups[j];
      // The handle stands before the subclass marker, so it becomes the map key and does not
      // appear among the fields.
      if (code == 5)
        handle = trimmed(value);
      // Each marker switches the flag, so the groups of another subclass are skipped. The
      // AcDbScale marker itself is kept as the first field, because the flag is set before it is
      // tested.
      if (code == 100)
        inSubclass = trimmed(value) == "AcDbScale";
      if (!inSubclass)
        continue;
      std::string normal = trimmed(value);
      // Parsing and printing again removes differences of notation: "1.0" and "1.000000" both
      // become "1". The stream's default of six significant digits limits how fine a difference
      // can be seen.
      if (code == 140 || code == 141) {
        std::ostringstream number;
        number << std::stod(normal);
        normal = number.str();
      }
      fields.emplace_back(code, normal);
    }
    // Keyed by handle, so a comparison of two results also demands that each scale kept its
    // handle. A repeated handle would overwrite the earlier record and lower the count.
    records[handle] = fields;
  }
  return records;
}

TEST(AnnotationScaleFiling, DefaultListEqualsTheCorpusList) {
  DxfEngineScope scope;
  const OdDbDatabasePtr created = scope.host().createDatabase(true, 0);
  const OdDbDatabasePtr read =
      loadDxf(scope.host(), readText(corpusPath("libredwg/2010/Leader.dxf")));
  const auto expected = scaleListOf(read);
  // Pins the size first, since two empty lists would also compare equal.
  ASSERT_EQ(expected.size(), 33u);
  EXPECT_EQ(scaleListOf(created), expected);
  EXPECT_EQ(narrow(created->getCANNOSCALE()->getName()), "1:1");
  EXPECT_EQ(contextCount(created, kAnnotationScalesCollectionName), 33u);
  EXPECT_EQ(contextCount(created, kAnnotationScaleViewCollectionName), 33u);
}

TEST(AnnotationScaleFiling, CorpusScaleListsReadAndWriteBackTheirGroups) {
  DxfEngineScope scope;
  const std::pair<const char*, OdDb::DwgVersion> files[] = {
      {"libredwg/2000/Leader.dxf", OdDb::kAC1015},
      {"libredwg/2007/Leader.dxf", OdDb::kAC1021},
      {"libredwg/2010/Leader.dxf", OdDb::kAC1024},
      {"acadsharp/sample_AC1018_ascii.dxf", OdDb::kAC1018}};
  // Each drawing is written at the release it was read from, so its groups can be compared one to
  // one with the source text.
  for (const auto& [file, release] : files) {
    SCOPED_TRACE(file);
    const std::string source = readText(corpusPath(file));
    const OdDbDatabasePtr database = loadDxf(scope.host(), source);
    const auto input = scaleRecords(source);
    ASSERT_EQ(input.size(), 33u);
    // Runs before the two collections are counted; the dictionary's own size is checked separately
    // after them.
    odDbSyncScaleCollections(database->getScaleListDictionaryId());
    EXPECT_EQ(contextCount(database, kAnnotationScalesCollectionName), 33u);
    EXPECT_EQ(contextCount(database, kAnnotationScaleViewCollectionName), 33u);
    EXPECT_EQ(scaleListOf(database).size(), 33u);
    EXPECT_EQ(scaleRecords(checkedDxf(database, release)), input);
  }
}

// R13 and R14 DXF files hold scales, multileader styles and multileaders as proxy records of
// their own data: the read restores them as their classes, and the drawing lists the scales its
// DWG twin lists (33 without a twin), "1:1" current.
TEST(AnnotationScaleFiling, OldDxfFilesRestoreScalesAndMultileaderStyles) {
  DxfEngineScope scope;
  // sample_r14.dxf has no DWG twin in the corpus.
  const std::pair<const char*, const char*> files[] = {
      {"libredwg/r14/Leader.dxf", "libredwg/r14/Leader.dwg"},
      {"libredwg/sample_r14.dxf", nullptr},
      {"libredwg/example_r14.dxf", "libredwg/example_r14.dwg"},
      {"libredwg/example_r13.dxf", "libredwg/example_r13.dwg"}};
  for (const auto& [file, twin] : files) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = loadDxf(scope.host(), readText(corpusPath(file)));
    ASSERT_FALSE(database->getCANNOSCALE().isNull());
    EXPECT_EQ(narrow(database->getCANNOSCALE()->getName()), "1:1");
    // The expected count when there is no twin to ask; a twin replaces it with its own count
    // below.
    std::size_t scales = 33;
    if (twin) {
      const OdDbDatabasePtr dwg = scope.host().readDrawingStream(corpusStream(twin));
      EXPECT_EQ(scaleListOf(database), scaleListOf(dwg));
      scales = scaleListOf(dwg).size();
    }
    EXPECT_EQ(scaleListOf(database).size(), scales);
    EXPECT_EQ(contextCount(database, kAnnotationScalesCollectionName), scales);
    // Nothing of these classes stays a proxy.
    for (OdDbHandleTreeIterator it(*OdDbDatabaseImpl::getImpl(database)->objectMap()); !it.done();
         it.next()) {
      // Walks the whole handle map, not just the scale list, so a proxy left anywhere in the
      // drawing is found. An object that can't be opened gives null and is passed over.
      const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
      const OdRxClass* original =
          object.isNull() ? nullptr : OdDbObjectImpl::getImpl(object.get())->proxyOriginalClass();
      // A null class means no proxy and passes at once, so the name is read only for a proxy. The
      // streamed message is evaluated only on failure, when the class is not null.
      EXPECT_TRUE(!original || (narrow(original->name()) != "AcDbScale" &&
                                narrow(original->name()) != "AcDbMLeaderStyle" &&
                                narrow(original->name()) != "AcDbMLeader"))
          << narrow(original->name());
    }
  }
}

TEST(AnnotationScaleFiling, ScalesSurviveDwgSaves) {
  DxfEngineScope scope;
  const OdDbDatabasePtr source =
      scope.host().readDrawingStream(corpusStream("libredwg/2010/Leader.dwg"));
  const auto expected = scaleListOf(source);
  ASSERT_EQ(expected.size(), 33u);
  // Both saves start from the same open database, so the 2007 save also runs on a drawing that has
  // already been saved as 2010.
  for (const OdDb::DwgVersion release : {OdDb::kAC1024, OdDb::kAC1021}) {
    SCOPED_TRACE(release);
    const OdStreamBufPtr stream = memoryStream(std::string());
    source->writeDrawing(stream, OdDb::kDwg, release);
    // Writing leaves the position behind the data; the read has to start from the beginning.
    stream->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(stream);
    EXPECT_EQ(scaleListOf(back), expected);
  }
}

// Makes annotation-scale context data for the MText of the test.
class ScaleDataPE : public OdDbObjectContextPE {
public:
  OdDbObjectContextDataPtr createContextData(const OdDbObject*,
                                             const OdDbObjectContext& context) const override {
    // The object passed in is ignored: the data depend on the requested context alone.
    const OdDbObjectContextDataPtr data = OdDbAnnotScaleObjectContextData::createObject();
    data->setContext(&context);
    return data;
  }
};

// The extension attached to the MText class for the life of the scope.
struct MTextExtensionScope {
  MTextExtensionScope() {
    OdDbMText::classDescriptor()->attachExtension(OdDbObjectContextInterface::classDescriptor(),
                                                  &extension);
  }
  ~MTextExtensionScope() {
    // The class descriptor outlives this scope and was given a bare address. The destructor body
    // runs before the member is destroyed, so the address is withdrawn while it is still valid.
    OdDbMText::classDescriptor()->attachExtension(OdDbObjectContextInterface::classDescriptor(),
                                                  nullptr);
  }
  OdStaticRxObject<ScaleDataPE> extension;
};

TEST(AnnotationScaleFiling, ContextDataTravelThroughDxf) {
  DxfEngineScope scope;
  // Declared after the engine and before the databases, so it is destroyed after the databases and
  // before the engine, while the MText class still exists.
  const MTextExtensionScope extension;
  const OdString scales(kAnnotationScalesCollectionName);
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  OdDbObjectId mtextId;
  {
    const OdDbMTextPtr mtext = OdDbMText::createObject();
    mtext->setContents(OdString(u"A"));
    // Appending gives the MText its object id, which is kept to find the same entity by handle
    // after the read.
    OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
        ->appendEntity(mtext.get());
    mtextId = mtext->objectId();
    OdDbContextDataManager* manager = OdDbObjectImpl::getImpl(mtext.get())->contextDataManager();
    // Has to come before findSubManager below, which looks up this list by the same collection
    // name.
    manager->addSubManager(new OdDbContextDataSubManager(scales));
    const OdDbObjectContextDataPtr data = OdDbAnnotScaleObjectContextData::createObject();
    // Takes "1:2" from this database's own scales; the read at the end expects that name again.
    data->setContext(
        database->objectContextManager()->getContextCollection(scales)->getContext(u"1:2").get());
    data->setIsDefaultContext(true);
    manager->findSubManager(scales)->addContextData(data.get());
    mtext->setTextHeight(2.0); // closed modified: the data go into the extension dictionary
  }
  // The version is the value expected in group 70 of the record: 3 in a 2007 file, 4 in a 2010
  // file.
  for (const auto& [release, version] :
       {std::pair{OdDb::kAC1021, "3"}, std::pair{OdDb::kAC1024, "4"}}) {
    SCOPED_TRACE(version);
    const std::string text = checkedDxf(database, release);
    const DxfGroups groups = parseGroups(text);
    std::size_t records = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      if (groups[i] != std::make_pair(0, std::string("ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS")))
        continue;
      ++records;
      DxfGroups record;
      for (std::size_t j = i + 1; j < groups.size() && groups[j].first != 0; ++j)
        record.emplace_back(groups[j].first, trimmed(groups[j].second));
      // Starts the checks at the subclass marker, because the handle and owner groups before it
      // may vary in number.
      const auto marker = std::find(record.begin(), record.end(),
                                    std::make_pair(100, std::string("AcDbObjectContextData")));
      ASSERT_NE(marker, record.end());
      // The marker and the four groups after it are indexed below, so a shorter record must stop
      // the test here.
      ASSERT_GE(record.end() - marker, 5);
      EXPECT_EQ(marker[1], std::make_pair(70, std::string(version)));
      EXPECT_EQ(marker[2], std::make_pair(290, std::string("1")));
      EXPECT_EQ(marker[3], std::make_pair(100, std::string("AcDbAnnotScaleObjectContextData")));
      // Only the code of the scale reference is checked, as its handle depends on the drawing; the
      // scale itself is checked by name after the read.
      EXPECT_EQ(marker[4].first, 340);
    }
    // Without this count, a text lacking the record would pass, since the checks in the loop would
    // never run.
    EXPECT_EQ(records, 1u);

    // Read back into the manager of the MText, with its scale and default flag.
    const OdDbDatabasePtr back = loadDxf(scope.host(), text);
    // The handle survives the file, whereas the object id belongs to the old database and can't be
    // used in the new one.
    const OdDbObjectPtr mtext = back->getObjectIdByHandle(mtextId.getHandle()).openObjectOrThrow();
    OdDbContextDataManager* manager = OdDbObjectImpl::getImpl(mtext.get())->contextDataManager();
    const OdDbContextDataSubManager* list = manager->findSubManager(scales);
    ASSERT_NE(list, nullptr);
    // Must hold before dataAt(0) is asked, and exactly one entry also shows that the read added no
    // second one.
    ASSERT_EQ(list->contextCount(), 1u);
    EXPECT_TRUE(list->dataAt(0)->isDefaultContext());
    const OdDbObjectContextPtr context = list->dataAt(0)->context();
    ASSERT_FALSE(context.isNull());
    EXPECT_EQ(narrow(context->getName()), "1:2");
  }
}

} // namespace
