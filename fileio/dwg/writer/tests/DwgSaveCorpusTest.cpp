// Real drawings saved at every release the writers write and read back by the engine, strictly
// (each object's record read to its end): the entities keep their handles and properties, the
// handle seed and model space stay, and at the drawing's own release the records come back the
// same.

#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/host/OdDbReleaseCodes.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"
#include "fileio/dwg/OdDwgReadDispatch.h"
#include "fileio/dwg/OdDwgStrictRead.h"
#include "fileio/dwg/fuzz/OdDwgFuzzEntry.h"
#include "fileio/dwg/tests/DwgRecordSupport.h"
#include "fileio/dwg/tools/OdDwgSaveCheck.h"
#include "fileio/dwg/writer/tests/DwgWriterTestSupport.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <random>
#include <set>

namespace {

using namespace dwg_test;
using namespace dwg_writer_test;

// What a saved and read-back entity keeps.
struct EntityFacts {
  std::string className;
  OdUInt64 owner = 0;
  OdUInt64 layer = 0;
  OdUInt64 linetype = 0;
  OdUInt32 color = 0;
  bool colorBook = false; // the colour is an entry of a colour book
  // A gradient's colour in releases before 2004, which hold no gradient: the index nearest its
  // first colour, so that older readers fill it with that (0 for other entities).
  OdUInt32 colorBefore2004 = 0;
  bool operator==(const EntityFacts&) const = default;
};

OdUInt32 colorBefore2004(const OdDbEntity* entity) {
  const OdDbHatch* hatch = OdDbHatch::cast(entity).get();
  if (!hatch || !hatch->isGradient())
    return 0;
  const OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(hatch);
  if (impl->m_gradientColors.length() < 2)
    return 0;
  OdCmColor color;
  color.setColorIndex(OdCmColor::colorIndexOfValue(impl->m_gradientColors[0].color()));
  return color.color();
}

std::string dataClassName(const OdDbObject* object) {
  OdRxClass* original = OdDbObjectImpl::getImpl(object)->proxyOriginalClass();
  return (original ? original : object->getRxClass())->name().ansiChars();
}

// The entities of every block record by handle.
std::map<OdUInt64, EntityFacts> entityFacts(OdDbDatabase* database) {
  std::map<OdUInt64, EntityFacts> facts;
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord());
    if (block.isNull())
      continue;
    for (OdDbObjectIteratorPtr entities = block->newIterator(); !entities->done();
         entities->step()) {
      const OdDbEntityPtr entity = entities->entity();
      if (entity.isNull())
        continue;
      facts[OdUInt64(entity->objectId().getHandle())] =
          EntityFacts{dataClassName(entity.get()),
                      OdUInt64(entity->ownerId().getHandle()),
                      OdUInt64(entity->layerId().getHandle()),
                      OdUInt64(entity->linetypeId().getHandle()),
                      entity->color().color(),
                      !entity->colorId().isNull(),
                      colorBefore2004(entity.get())};
    }
  }
  return facts;
}

std::vector<OdUInt64> modelSpaceHandles(OdDbDatabase* database) {
  std::vector<OdUInt64> handles;
  const OdDbBlockTableRecordPtr modelSpace =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
  for (OdDbObjectIteratorPtr it = modelSpace->newIterator(); !it->done(); it->step())
    handles.push_back(OdUInt64(it->objectId().getHandle()));
  return handles;
}

// Entities lost or changed; a class only counts where the release holds the source's class, and
// colours of colour books only from 2000 on (the round trip of R13 and R14 keeps their index).
// Expected conversion: a gradient saved before 2004 comes back (through its round-trip record)
// with the colour older readers fill it with.
std::string entityDifferences(const std::map<OdUInt64, EntityFacts>& before,
                              const std::map<OdUInt64, EntityFacts>& after, bool sameClasses,
                              bool colorBooks, bool gradients) {
  std::ostringstream text;
  int shown = 0;
  for (const auto& [handle, facts] : before) {
    const auto found = after.find(handle);
    EntityFacts expected = facts;
    if (found != after.end() && !sameClasses)
      expected.className = found->second.className;
    if (found != after.end() && expected.colorBook && !colorBooks)
      expected.color = found->second.color;
    if (found != after.end())
      expected.colorBook = found->second.colorBook;
    if (!gradients && facts.colorBefore2004 != 0)
      expected.color = facts.colorBefore2004;
    if (found != after.end())
      expected.colorBefore2004 = found->second.colorBefore2004;
    if (found == after.end()) {
      if (shown++ < 6)
        text << std::hex << handle << " " << facts.className << " lost; ";
    } else if (!(found->second == expected) && shown++ < 6) {
      const EntityFacts& got = found->second;
      text << std::hex << handle << " " << facts.className
           << " changed:" << (got.className != expected.className ? " class " + got.className : "")
           << (got.owner != expected.owner ? " owner" : "")
           << (got.layer != expected.layer ? " layer" : "")
           << (got.linetype != expected.linetype ? " linetype" : "")
           << (got.color != expected.color ? " colour" : "") << "; ";
    }
  }
  return text.str();
}

// Objects of both drawings under one handle and class whose records differ at the release.
std::string recordDifferences(OdDbDatabase* source, OdDbDatabase* back, OdDb::DwgVersion release,
                              const std::set<std::string>& rebuilt, std::size_t& compared) {
  const AttachedController sourceController(source);
  sourceController->setDwgVersion(release, 0);
  const AttachedController backController(back);
  backController->setDwgVersion(release, 0);
  const auto record = [release](const OdDbObject* object, OdDbFilerController* controller) {
    return release >= OdDb::kAC1021
               ? writeRecord<OdDwgR21FileSplitStream>(object, controller, true, 0x13, false)
               : writeRecord<OdDwgFileSplitStream>(object, controller, release > OdDb::kAC1014,
                                                   0x13, false);
  };
  std::ostringstream text;
  int shown = 0;
  for (const OdDbObjectId& id : allIds(source)) {
    const OdDbObjectPtr before = id.openObjectOrNull();
    const OdDbObjectPtr after = back->getObjectIdByHandle(id.getHandle()).openObjectOrNull();
    if (before.isNull() || after.isNull() || dataClassName(before) != dataClassName(after) ||
        rebuilt.count(dataClassName(before)))
      continue;
    ++compared;
    const Record expected = record(before, sourceController.get());
    const Record actual = record(after, backController.get());
    const bool same = expected.handleStart == actual.handleStart &&
                      expected.data.length() == actual.data.length() &&
                      std::equal(expected.data.begin(), expected.data.end(), actual.data.begin());
    if (!same && shown++ < 6) {
      OdUInt32 at = 0;
      while (at < expected.data.length() && at < actual.data.length() &&
             expected.data[at] == actual.data[at])
        ++at;
      // Past a difference in the data size that records before 2000 keep near their start.
      OdUInt32 later = at + 6;
      while (later < expected.data.length() && later < actual.data.length() &&
             expected.data[later] == actual.data[later])
        ++later;
      text << std::hex << OdUInt64(id.getHandle()) << " " << dataClassName(before) << " at byte "
           << std::dec << at << " and " << later << " of " << expected.data.length() << "/"
           << actual.data.length() << " (" << hexOf(expected.data, later) << "| "
           << hexOf(actual.data, later) << "); ";
    }
  }
  return text.str();
}

struct SaveCase {
  const char* file;
  // Records whose objects the save conversion of the drawing's own release rebuilds: containers
  // whose entries it changes.
  std::set<std::string> rebuilt;
  // Whether colours of colour books come back from 2000 on: a colour book entry that reading an
  // older file bound outside the colour dictionary is not saved.
  bool colorBooks = true;
};

void checkSaves(const SaveCase& entry, const std::vector<OdDb::DwgVersion>& releases) {
  CorpusScope scope;
  SCOPED_TRACE(entry.file);
  for (const OdDb::DwgVersion release : releases) {
    SCOPED_TRACE(release);
    OdDbDatabasePtr source;
    ASSERT_EQ(
        errorCodeOf([&] { source = scope.host().readDrawingStream(corpusStream(entry.file)); }),
        eOk);
    const OdDb::DwgVersion own = source->originalFileVersion();
    const auto entities = entityFacts(source.get());
    const auto modelSpace = modelSpaceHandles(source.get());
    const OdUInt64 seedBefore = OdUInt64(source->handseed());
    const OdDwgSaveCheck check(source.get(), release, false);
    const OdStreamBufPtr stream = memoryStream({});
    OdDbDatabasePtr back;
    std::string failure;
    try {
      source->writeDrawing(stream, OdDb::kDwg, release);
      // Read strictly: every section and record as a reader of the release reads it.
      failure = "read";
      stream->rewind();
      back = scope.host().createDatabase(false);
      oddwgSetStrictRead(back, true);
      back->readStream(stream, false);
      failure.clear();
    } catch (const OdError& error) {
      failure += " OdError " + std::to_string(int(error.code())) + " " +
                 std::string(error.description().ansiChars());
    }
    ASSERT_EQ(failure, "");
    EXPECT_EQ(back->originalFileVersion(), release);
    // Only what the release has no form for is left out, and the file holds every other object
    // of the drawing (as lumdex-dwgconvert --verify checks it).
    for (const OdDbNotSavedReport::Entry& entry : oddbNotSavedReport(source).entries()) {
      EXPECT_TRUE(OdDbNotSavedReport::isReleaseLimit(entry.reason))
          << entry.className.ansiChars() << " " << std::hex << entry.handle << ": "
          << entry.reason.ansiChars();
    }
    const OdDwgSaveCheck::Result verified = check.compare(source.get(), back.get());
    EXPECT_TRUE(verified.notReadBack.empty())
        << verified.notReadBack.size() << " not read back, first " << verified.notReadBack[0];
    EXPECT_TRUE(verified.namedButReadBack.empty())
        << verified.namedButReadBack.size() << " named but read back, first "
        << verified.namedButReadBack[0];
    const auto written = entityFacts(back.get());
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(scope.host().m_warnings.empty());
    scope.host().m_warnings.clear();
    // The seed the file holds (reading a drawing may make objects of its own): beyond every
    // object of the file and not below the seed before the save (the conversion for the release
    // may make objects). The save's roll-back gives their handles back, unless an object it made
    // stays (a standard dictionary the drawing lacked): then the seed keeps every handle used.
    OdDbDatabasePtr header;
    stream->rewind();
    oddbCreateLoader(stream)->loadDbHeader(header, &scope.host());
    const OdUInt64 fileSeed = OdUInt64(header->handseed());
    EXPECT_GE(fileSeed, seedBefore);
    const OdUInt64 seedAfter = OdUInt64(source->handseed());
    if (seedAfter != seedBefore)
      EXPECT_LE(fileSeed, seedAfter);
    EXPECT_GT(fileSeed, written.rbegin()->first);
    EXPECT_EQ(modelSpaceHandles(back.get()), modelSpace);
    EXPECT_EQ(entityDifferences(entities, written, release >= own,
                                entry.colorBooks && release >= OdDb::kAC1015,
                                release >= OdDb::kAC1018),
              "");
    if (release == own) {
      std::size_t compared = 0;
      const std::string differs =
          recordDifferences(source.get(), back.get(), release, entry.rebuilt, compared);
      EXPECT_EQ(differs, "");
      // Objects keep their class and record: at least 100 of them are compared, a fifth of the
      // ids of a small drawing (which holds mostly objects the save rebuilds).
      EXPECT_GE(compared, std::min<std::size_t>(100, allIds(source.get()).size() / 5));
    }
  }
}

// Drawings whose saves are held to more than the whole corpus is (see EveryDrawingReadsBack): at
// their own release only the records named here may differ, and colours of colour books come back
// from 2000 on unless a drawing is marked otherwise.
// clang-format off
const SaveCase kCases[] = {
    // The conversion to R13 rewrites the format codes of an MText's contents.
    {"libredwg/example_r13.dwg", {"AcDbDictionary", "AcDbMText"}},
    {"libredwg/example_r14.dwg", {"AcDbDictionary", "AcDbDictionaryVar"}},
    // The conversion recomputes an MText's sizes and gives a dynamic block its anonymous name;
    // the load makes the per-scale data of the texts on scale layers anew, under new handles.
    // A material's filed maps are its live ones after a save (see EveryDrawingReadsBack): a
    // generic texture the file kept in a container shows in the maps written now.
    {"acadsharp/sample_AC1015.dwg",
     {"AcDbDictionary", "AcDbDictionaryVar", "AcDbMText", "AcDbBlockTableRecord",
      "AcDbBlockBegin", "AcDbMaterial"},
     false},
    {"libredwg/2000/TS1.dwg", {"AcDbDictionary", "AcDbDictionaryVar"}},
    {"libredwg/example_2004.dwg", {"AcDbDictionaryVar"}},
    {"libredwg/example_2007.dwg", {"AcDbDictionaryVar"}},
    // The header conversion gives the dictionary variables the header's values; MText sizes are
    // recomputed. A material's filed maps are its live ones after a save, as above.
    {"acadsharp/sample_AC1024.dwg", {"AcDbDictionaryVar", "AcDbMText", "AcDbMaterial"}},
    {"libredwg/2013/Multiline.dwg", {"AcDbDictionaryVar"}},
};
// clang-format on

const std::vector<OdDb::DwgVersion> kReleases = {OdDb::kAC1012,  OdDb::kAC1014, OdDb::kAC1015,
                                                 OdDb::kAC1018b, OdDb::kAC1021, OdDb::kAC1024,
                                                 OdDb::kAC1027};

// Each block record by handle: its name in capitals (R13 and R14 keep capitals) and whether it is
// anonymous.
std::map<OdUInt64, std::string> blockNames(OdDbDatabase* database) {
  std::map<OdUInt64, std::string> names;
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord());
    OdString name = block->getName();
    name.convertToUpper();
    names[OdUInt64(block->objectId().getHandle())] =
        std::string(name.ansiChars()) + (block->isAnonymous() ? " anonymous" : "");
  }
  return names;
}

// Older releases hold a dynamic block as an anonymous block with its true name in extended data:
// read back, it has its name again, and its anonymous representations stay anonymous.
TEST(DwgSaveCorpus, DynamicBlocksKeepTheirNamesAndAnonymousBlocksStayAnonymous) {
  CorpusScope scope;
  const OdDbDatabasePtr source =
      scope.host().readDrawingStream(corpusStream("acadsharp/sample_AC1018.dwg"));
  const std::map<OdUInt64, std::string> names = blockNames(source.get());
  ASSERT_EQ(names.at(0xa7e), "MY-DYNAMIC-BLOCK");
  ASSERT_EQ(names.at(0xa91), "*U18 anonymous");
  for (const OdDb::DwgVersion release : {OdDb::kAC1014, OdDb::kAC1015}) {
    SCOPED_TRACE(release);
    const Bytes saved = savedDrawing(source.get(), release);
    const OdDbDatabasePtr back = scope.host().readDrawingStream(memoryStream(saved));
    EXPECT_EQ(blockNames(back.get()), names);
    // The dynamic block's name as it was, not in the capitals R14 gives other names.
    const auto exactName = [](OdDbDatabase* database) {
      const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(
          database->getObjectIdByHandle(OdDbHandle(0xa7e)).openObjectOrNull());
      return block.isNull() ? std::string() : std::string(block->getName().ansiChars());
    };
    EXPECT_EQ(exactName(back.get()), exactName(source.get()));
    // Opened partially, the block begins are read on demand (anonymous names are numbered at
    // the end of the load).
    const OdDbDatabasePtr partial =
        scope.host().readDrawingStream(memoryStream(saved), false, true);
    for (const OdDbObjectId& id : allIds(partial.get()))
      id.openObjectOrNull();
    EXPECT_EQ(blockNames(partial.get()).at(0xa7e), "MY-DYNAMIC-BLOCK");
  }
}

// Every R13 to 2013 drawing of the corpus saved at one release: one case per release, which CI
// runs as CTest entries of their own ("DwgSaveCorpus.<release>"); the program's own entry leaves
// them out. The drawings of kCases are held to their own stricter terms as well, in the same
// save.
class DwgSaveWholeCorpus : public ::testing::TestWithParam<OdDb::DwgVersion> {};

TEST_P(DwgSaveWholeCorpus, EveryDrawingReadsBack) {
  std::size_t strict = 0;
  for (const std::string& file : corpusDrawings("AC1012", "AC1027")) {
    // What the save conversions rebuild in many drawings is not compared. A material's filed
    // maps are its live ones after a save (its roll-back reads them from the undo record, which
    // holds the live maps), where the drawing read back has those its file holds.
    std::set<std::string> rebuilt = {"AcDbDictionary", "AcDbDictionaryVar", "AcDbMText",
                                     "AcDbMaterial"};
    // Up to 2007 the conversion puts the Leader drawings' annotative leader of two scales into
    // a block of its scales, whose reference registers the decomposition's application.
    if (GetParam() <= OdDb::kAC1021 && file.rfind("libredwg/", 0) == 0 && file.size() > 11 &&
        file.compare(file.size() - 11, 11, "/Leader.dwg") == 0)
      rebuilt.insert("AcDbRegAppTable");
    SaveCase entry{file.c_str(), rebuilt, false};
    // A drawing of kCases: a record is left uncompared only where both terms leave it, and
    // colours of colour books are compared where its own terms compare them.
    const auto own = std::find_if(std::begin(kCases), std::end(kCases),
                                  [&](const SaveCase& c) { return file == c.file; });
    if (own != std::end(kCases)) {
      ++strict;
      std::set<std::string> both;
      std::set_intersection(rebuilt.begin(), rebuilt.end(), own->rebuilt.begin(),
                            own->rebuilt.end(), std::inserter(both, both.end()));
      entry.rebuilt = both;
      entry.colorBooks = own->colorBooks;
    }
    checkSaves(entry, {GetParam()});
  }
  EXPECT_EQ(strict, std::size(kCases));
}

INSTANTIATE_TEST_SUITE_P(Release, DwgSaveWholeCorpus, ::testing::ValuesIn(kReleases),
                         [](const ::testing::TestParamInfo<OdDb::DwgVersion>& info) {
                           return std::string(oddbDwgReleaseName(info.param).chars());
                         });

// Damaged copies of the files the writers make, cut and with bits flipped in the file header,
// near the end (the maps of paged files, the second header of others) and anywhere: each read
// ends in success or an OdError.
TEST(DwgSaveCorpus, DamagedSavedCopiesEndInSuccessOrAnError) {
  CorpusScope scope;
  std::mt19937 random(20261216u);
  const OdDbDatabasePtr source =
      scope.host().readDrawingStream(corpusStream("libredwg/2000/Line.dwg"));
  for (const OdDb::DwgVersion version : kReleases) {
    SCOPED_TRACE(version);
    const Bytes original = savedDrawing(source.get(), version);
    EXPECT_EQ(oddbFuzzReadDrawing(&scope.host(), original.data(), original.size()), 0);
    for (const std::size_t cut :
         {std::size_t(0x20), std::size_t(0x100), original.size() / 2, original.size() - 1}) {
      SCOPED_TRACE(cut);
      const Bytes copy(original.begin(), original.begin() + std::ptrdiff_t(cut));
      EXPECT_NO_THROW(oddbFuzzReadDrawing(&scope.host(), copy.data(), copy.size()));
    }
    for (int round = 0; round < 12; ++round) {
      SCOPED_TRACE(round);
      Bytes copy = original;
      std::size_t from = 0;
      std::size_t span = 0x100;
      if (round % 3 == 1) {
        from = copy.size() - copy.size() / 8;
        span = copy.size() / 8;
      } else if (round % 3 == 2) {
        span = copy.size();
      }
      for (int flip = 0; flip < 3; ++flip) {
        const std::size_t at = from + random() % span;
        copy[at] = OdUInt8(copy[at] ^ (1u << (random() % 8)));
      }
      EXPECT_NO_THROW(oddbFuzzReadDrawing(&scope.host(), copy.data(), copy.size()));
    }
  }
}

} // namespace

// The dimensions of a drawing, by handle.
std::map<OdUInt64, OdDbDimensionPtr> dimensionsOf(OdDbDatabase* database) {
  std::map<OdUInt64, OdDbDimensionPtr> found;
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull().get());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
    if (const OdDbDimensionPtr dimension = OdDbDimension::cast(it->entity().get()))
      found[OdUInt64(dimension->objectId().getHandle())] = dimension;
  }
  return found;
}

// Every dimension of the drawing keeps its class, block, text, placement and points through a
// save at each release and a read.
static void expectDimensionsSurviveSaves(CorpusScope& scope, OdDbDatabase* source,
                                         std::initializer_list<OdDb::DwgVersion> releases) {
  const auto dimensions = dimensionsOf(source);
  for (const OdDb::DwgVersion release : releases) {
    SCOPED_TRACE(int(release));
    const OdStreamBufPtr stream = memoryStream({});
    std::string failure;
    try {
      source->writeDrawing(stream, OdDb::kDwg, release);
    } catch (const OdError& error) {
      failure = error.description().ansiChars();
    }
    ASSERT_EQ(failure, "");
    stream->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(stream);
    const auto read = dimensionsOf(back.get());
    ASSERT_EQ(read.size(), dimensions.size());
    for (const auto& [handle, before] : dimensions) {
      SCOPED_TRACE(handle);
      const OdDbDimensionPtr after = read.at(handle);
      EXPECT_EQ(after->getRxClass(), before->getRxClass());
      EXPECT_FALSE(after->dimBlockId().isNull());
      EXPECT_EQ(after->dimBlockId().getHandle(), before->dimBlockId().getHandle());
      EXPECT_EQ(after->dimensionText(), before->dimensionText());
      EXPECT_TRUE(after->textPosition().isEqualTo(before->textPosition()));
      EXPECT_TRUE(after->blockTransform().isEqualTo(before->blockTransform()));
      if (release >= OdDb::kAC1015)
        EXPECT_EQ(after->measurement(), before->measurement());
      const OdDbDimensionImpl* beforeData = OdDbDimensionImpl::getImpl(before.get());
      const OdDbDimensionImpl* afterData = OdDbDimensionImpl::getImpl(after.get());
      EXPECT_TRUE(afterData->dimLinePoint().isEqualTo(beforeData->dimLinePoint()));
      for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(afterData->definitionPoint(i).isEqualTo(beforeData->definitionPoint(i))) << i;
      EXPECT_EQ(afterData->isOrdinateX(), beforeData->isOrdinateX());
      OdGePlane beforePlane, afterPlane;
      OdInt32 planarity = 0;
      before->getPlane(beforePlane, planarity);
      after->getPlane(afterPlane, planarity);
      EXPECT_TRUE(afterPlane.pointOnPlane().isEqualTo(beforePlane.pointOnPlane()));
    }
  }
}

// TS1 holds one dimension of six kinds, each with its stored block: they read as their classes,
// the aligned one explodes into its block without the points, and saves keep their data.
TEST(DwgSaveCorpus, DimensionsReadAsTheirClassesAndKeepTheirDataThroughSaves) {
  CorpusScope scope;
  const OdDbDatabasePtr source =
      scope.host().readDrawingStream(corpusStream("libredwg/2000/TS1.dwg"));
  const auto dimensions = dimensionsOf(source.get());
  ASSERT_EQ(dimensions.size(), 6u);
  std::set<std::string> kinds;
  for (const auto& [handle, dimension] : dimensions) {
    kinds.insert(dimension->getRxClass()->name().ansiChars());
    const OdDbSymbolTableRecordPtr block =
        OdDbSymbolTableRecord::cast(dimension->dimBlockId().openObjectOrNull().get());
    ASSERT_FALSE(block.isNull());
    EXPECT_EQ(std::string(block->getName().ansiChars()).substr(0, 2), "*D");
    if (const OdDbAlignedDimensionPtr aligned = OdDbAlignedDimension::cast(dimension.get())) {
      EXPECT_DOUBLE_EQ(aligned->measurement(), 1.813192922173989);
      OdRxObjectPtrArray pieces;
      ASSERT_EQ(aligned->explode(pieces), eOk);
      std::map<std::string, int> counts;
      for (const OdRxObjectPtr& piece : pieces)
        ++counts[piece->getRxClass()->name().ansiChars()];
      EXPECT_EQ(counts,
                (std::map<std::string, int>{{"AcDbLine", 4}, {"AcDbSolid", 2}, {"AcDbMText", 1}}));
    }
  }
  EXPECT_EQ(kinds.size(), 6u);

  expectDimensionsSurviveSaves(
      scope, source.get(),
      {OdDb::kAC1014, OdDb::kAC1015, OdDb::kAC1018b, OdDb::kAC1021, OdDb::kAC1024});
}

// The release-14 twin of example_2000 loads with no legacy DIMUNIT (270) or DIMFIT (287)
// override left, and its dimensions have the units and fit of the 2000 drawing's (release 14
// stores no measurement).
TEST(DimOlderReleases, Release14DrawingLoadsWithTheVariablesOfIts2000Twin) {
  CorpusScope scope;
  const OdDbDatabasePtr r14 =
      scope.host().readDrawingStream(corpusStream("libredwg/example_r14.dwg"));
  const OdDbDatabasePtr r2000 =
      scope.host().readDrawingStream(corpusStream("libredwg/example_2000.dwg"));
  const auto twins = dimensionsOf(r2000.get());
  int compared = 0;
  for (const auto& [handle, dimension] : dimensionsOf(r14.get())) {
    SCOPED_TRACE(handle);
    EXPECT_TRUE(oddbGetDimVarOverride(dimension.get(), 270).isNull());
    EXPECT_TRUE(oddbGetDimVarOverride(dimension.get(), 287).isNull());
    const auto twin = twins.find(handle);
    if (twin == twins.end())
      continue;
    ++compared;
    const OdDbDimension* other = twin->second.get();
    EXPECT_EQ(dimension->dimatfit(), other->dimatfit());
    EXPECT_EQ(dimension->dimtmove(), other->dimtmove());
    EXPECT_EQ(dimension->dimlunit(), other->dimlunit());
    EXPECT_EQ(dimension->dimfrac(), other->dimfrac());
  }
  EXPECT_GE(compared, 5);
}

// example_2000 adds rotated and ordinate dimensions; the R12 drawing's dimensions, bound to its
// stored blocks, keep them when saved to a later release.
TEST(DwgSaveCorpus, DimensionsOfOtherDrawingsKeepTheirDataThroughSaves) {
  CorpusScope scope;
  struct Case {
    const char* path;
    std::size_t count;
    std::initializer_list<OdDb::DwgVersion> releases;
  };
  const Case cases[] = {
      {"libredwg/example_2000.dwg", 10, {OdDb::kAC1015, OdDb::kAC1018b, OdDb::kAC1024}},
      {"libredwg/r2.6/dim.dwg", 5, {OdDb::kAC1015}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const OdDbDatabasePtr source = scope.host().readDrawingStream(corpusStream(c.path));
    const auto dimensions = dimensionsOf(source.get());
    EXPECT_EQ(dimensions.size(), c.count);
    for (const auto& [handle, dimension] : dimensions)
      EXPECT_FALSE(dimension->dimBlockId().isNull()) << handle;
    expectDimensionsSurviveSaves(scope, source.get(), c.releases);
  }
}
