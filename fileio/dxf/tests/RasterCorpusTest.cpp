// Raster images, their definitions and reactors, raster and wipeout variables and wipeouts of the
// corpus: read as their classes from DXF and DWG files, written back as DXF with the same groups,
// kept through DWG saves, and left in the drawing by a save to R12.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/entities/raster/OdDbRasterImage.h"
#include "database/entities/raster/OdDbRasterImageDef.h"
#include "fileio/dxf/tests/DxfWriterTestSupport.h"

#include <cmath>
#include <map>
#include <set>

namespace {

using namespace dxf_test;

// Reads corpus drawings that hold raster images, wipeouts and underlays, saves them again and
// compares what comes back. The expected counts, the class names below and the objects found by
// walking a drawing's handle map meet in the first test; the later ones compare DXF text group by
// group, or objects matched by handle. Objects and records are paired by handle because handles
// are what a drawing and its saved copy have in common. The order of this table is fixed: index k
// here is the class counted by counts[k] in each row of kFiles.
const char* const kRasterClasses[] = {
    "AcDbRasterImage",     "AcDbRasterImageDef", "AcDbRasterImageDefReactor",
    "AcDbRasterVariables", "AcDbWipeout",        "AcDbWipeoutVariables"};

struct CorpusFile {
  // Path inside the corpus. Its last four characters decide whether the row takes part in the DXF
  // write-back test, so the extension has to be exactly ".dxf" for that.
  const char* file;
  // Images, definitions, reactors, raster variables, wipeouts, wipeout variables.
  int counts[6];
};

// clang-format off
const CorpusFile kFiles[] = {
    {"acadsharp/sample_AC1018_ascii.dxf",   {1, 1, 1, 1, 1, 1}},
    {"acadsharp/sample_AC1015.dwg",         {1, 1, 1, 1, 1, 1}},
    {"acadsharp/sample_AC1018.dwg",         {1, 1, 1, 1, 1, 1}},
    {"acadsharp/sample_AC1024.dwg",         {1, 1, 1, 1, 1, 1}},
    {"acadsharp/sample_AC1027.dwg",         {1, 1, 1, 1, 1, 1}},
    {"libredwg/2000/Leader.dxf",            {5, 1, 5, 1, 0, 0}},
    {"libredwg/2004/Leader.dxf",            {5, 1, 5, 1, 0, 0}},
    {"libredwg/2007/Leader.dxf",            {5, 1, 5, 1, 0, 0}},
    {"libredwg/2010/Leader.dxf",            {5, 1, 5, 1, 0, 0}},
    {"libredwg/2013/Leader.dxf",            {5, 1, 5, 1, 0, 0}},
    {"libredwg/r14/Leader.dxf",             {5, 1, 5, 1, 0, 0}},
    {"libredwg/2000/Leader.dwg",            {5, 1, 5, 1, 0, 0}},
    {"libredwg/2004/Leader.dwg",            {5, 1, 5, 1, 0, 0}},
    {"libredwg/2007/Leader.dwg",            {5, 1, 5, 1, 0, 0}},
    {"libredwg/2010/Leader.dwg",            {5, 1, 5, 1, 0, 0}},
    {"libredwg/r14/Leader.dwg",             {5, 1, 5, 1, 0, 0}},
    {"libredwg/example_2000.dxf",           {0, 0, 0, 0, 2, 1}},
    {"libredwg/example_r14.dxf",            {0, 0, 0, 0, 2, 1}},
    {"ezdxf/examples_dxf/wipeout_random.dxf", {0, 0, 0, 0, 1, 1}},
};
// clang-format on

// The objects of the raster classes by class name; `proxies` counts proxies standing for them.
std::map<std::string, std::vector<OdDbObjectPtr>> rasterObjectsOf(OdDbDatabase* database,
                                                                  int* proxies = nullptr) {
  std::map<std::string, std::vector<OdDbObjectPtr>> objects;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  // Without a map the result is empty and `proxies` is left as the caller set it. The function
  // only adds to that counter, so callers start it at 0.
  if (!map)
    return objects;
  // Walking the handle map instead of the blocks also reaches definitions, reactors and variables,
  // which are not entities of a block.
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectId id(it.stub());
    const OdDbObjectPtr object = id.openObjectOrNull();
    if (object.isNull())
      continue;
    // The name has to match exactly, so a wipeout is listed under its own class and not among the
    // images, although later tests handle it through OdDbRasterImage.
    const std::string name = narrow(object->getRxClass()->name());
    for (const char* rasterClass : kRasterClasses)
      if (name == rasterClass)
        objects[name].push_back(object);
    // A proxy goes by the name of its own class in the check above, so the class it stands for has
    // to be asked for separately.
    const OdRxClass* original = OdDbObjectImpl::getImpl(object.get())->proxyOriginalClass();
    if (proxies && original)
      for (const char* rasterClass : kRasterClasses)
        if (narrow(original->name()) == rasterClass)
          ++*proxies;
  }
  // The map holds smart pointers, which keep referring to the objects until it is destroyed or
  // cleared.
  return objects;
}

// A failed read is recorded without ending the test, and the pointer returned is then null, so
// callers check it before use.
OdDbDatabasePtr load(DxfEngineScope& scope, const std::string& file) {
  OdDbDatabasePtr database;
  const OdResult result = errorCodeOf(
      [&] { database = scope.host().readDrawingStream(corpusStream(file), false, false); });
  EXPECT_EQ(result, eOk) << file;
  return database;
}

OdDbDatabasePtr throughFile(DxfEngineScope& scope, OdDbDatabase* database, OdDb::SaveType type,
                            OdDb::DwgVersion version) {
  const OdStreamBufPtr stream = memoryStream(std::string());
  OdDbDatabasePtr read;
  // Write and read share one result: if the write throws, the read is not reached and the returned
  // pointer stays null.
  const OdResult result = errorCodeOf([&] {
    database->writeDrawing(stream, type, version, false);
    // The bytes are copied into a second stream, so reading starts at their beginning whatever
    // position the write left behind.
    read = scope.host().readDrawingStream(memoryStream(streamText(stream)), false, false);
  });
  EXPECT_EQ(result, eOk);
  return read;
}

// The subclass groups of every record of the names, by handle: from the record's last subclass
// marker to the next record or extended data.
std::map<std::string, DxfGroups> subclassGroups(const std::string& text,
                                                const std::set<std::string>& names) {
  const DxfGroups groups = parseGroups(text);
  std::map<std::string, DxfGroups> records;
  // Set at the first ENTITIES or OBJECTS name and never cleared, so records in the sections before
  // it, such as BLOCKS, are not collected.
  bool inObjects = false;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].first == 2 && (groups[i].second == "ENTITIES" || groups[i].second == "OBJECTS"))
      inObjects = true;
    if (!inObjects || groups[i].first != 0 || names.count(groups[i].second) == 0)
      continue;
    std::string handle;
    std::size_t end = i + 1;
    // Starts just after the record name, so a record without a subclass marker keeps all of its
    // groups. Each later 100 group moves it on, which leaves it at the last one.
    std::size_t marker = i + 1;
    for (; end < groups.size() && groups[end].first != 0 && groups[end].first != 1001; ++end) {
      // Only the first group 5 counts as the handle.
      if (groups[end].first == 5 && handle.empty())
        handle = groups[end].second;
      if (groups[end].first == 100)
        marker = end;
    }
    // With IMAGE at index 40, markers at 42 and 45 and the next record at 60, groups 45 to 59 are
    // kept, the marker itself included. The key reads like "IMAGE:1F".
    records[groups[i].second + ":" + handle] =
        DxfGroups(groups.begin() + long(marker), groups.begin() + long(end));
    // The loop's own increment then lands on `end`. Setting i to `end` itself would step over the
    // name of the next record.
    i = end - 1;
  }
  return records;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  const auto last = text.find_last_not_of(" \t\r");
  // Text of blanks alone gives an empty string; without that check substr would throw on npos. "
  // 70\r" becomes "70".
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The assertions here return from this helper only, so the caller goes on to its next record after
// a mismatch.
void expectSameGroups(const DxfGroups& expected, const DxfGroups& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "group " << i << " code " << expected[i].first);
    ASSERT_EQ(expected[i].first, actual[i].first);
    const std::string a = trimmed(expected[i].second);
    const std::string b = trimmed(actual[i].second);
    // Equal text needs no parsing. What differs may still be one number written in two ways, such
    // as "1.0" and "1".
    if (a == b)
      continue;
    char* endA = nullptr;
    char* endB = nullptr;
    const double x = std::strtod(a.c_str(), &endA);
    const double y = std::strtod(b.c_str(), &endB);
    // Both values must parse to their last character, so names or other texts that differ fail
    // here instead of being compared by a numeric prefix.
    ASSERT_TRUE(*endA == '\0' && *endB == '\0') << a << " / " << b;
    // The tolerance is relative above 1 and absolute below: 5000 may differ by 5e-9, 0.001 by
    // 1e-12.
    EXPECT_NEAR(x, y, 1e-12 * std::max(1.0, std::fabs(x))) << a << " / " << b;
  }
}

class RasterCorpus : public ::testing::Test {
protected:
  // Built anew for each test and destroyed after the test body, so it outlives the databases the
  // body holds.
  DxfEngineScope m_scope;
};

} // namespace

TEST_F(RasterCorpus, EveryObjectReadsAsItsClass) {
  for (const CorpusFile& row : kFiles) {
    SCOPED_TRACE(row.file);
    const OdDbDatabasePtr database = load(m_scope, row.file);
    ASSERT_FALSE(database.isNull());
    int proxies = 0;
    const auto objects = rasterObjectsOf(database, &proxies);
    EXPECT_EQ(proxies, 0);
    for (int k = 0; k < 6; ++k) {
      const auto found = objects.find(kRasterClasses[k]);
      // A class with no entry counts as 0, so the zeros in the table also check that nothing
      // unexpected is found.
      EXPECT_EQ(found == objects.end() ? 0 : int(found->second.size()), row.counts[k])
          << kRasterClasses[k];
    }
    // Every image links a definition and owns a reactor attached to it.
    if (const auto images = objects.find("AcDbRasterImage"); images != objects.end()) {
      for (const OdDbObjectPtr& object : images->second) {
        const OdDbRasterImage* image = static_cast<const OdDbRasterImage*>(object.get());
        const OdDbObjectPtr definition = image->imageDefId().openObjectOrNull();
        ASSERT_FALSE(OdDbRasterImageDef::cast(definition.get()).isNull());
        // The link is checked from both ends: the image names the definition and the reactor, and
        // the definition must list that same reactor.
        EXPECT_TRUE(definition->hasPersistentReactor(image->reactorId()));
        // Two points are the least a clip can have: the opposite corners of a rectangle.
        EXPECT_GE(image->clipBoundary().length(), 2u);
      }
    }
  }
}

TEST_F(RasterCorpus, DxfWrittenBackKeepsTheGroups) {
  const std::set<std::string> names = {"IMAGE",           "IMAGEDEF", "IMAGEDEF_REACTOR",
                                       "RASTERVARIABLES", "WIPEOUT",  "WIPEOUTVARIABLES"};
  for (const CorpusFile& row : kFiles) {
    const std::string file = row.file;
    if (file.substr(file.size() - 4) != ".dxf")
      continue;
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = load(m_scope, file);
    ASSERT_FALSE(database.isNull());
    // These groups come straight from the file's text, so they do not depend on what the engine
    // made of it.
    const auto input = subclassGroups(readText(corpusPath(file)), names);
    // Written at the release the file was read from, since another release may call for other
    // groups.
    const auto output =
        subclassGroups(checkedDxf(database, database->originalFileVersion()), names);
    // Together with the lookup of each key below, equal sizes mean that the output has no records
    // of its own.
    EXPECT_EQ(input.size(), output.size());
    for (const auto& [key, groups] : input) {
      SCOPED_TRACE(key);
      const auto written = output.find(key);
      ASSERT_NE(written, output.end());
      // Writers place the clip-inverted flag (290) before the reactor or after the points: it is
      // compared on its own.
      const auto without290 = [](const DxfGroups& all, std::vector<std::string>& flags) {
        DxfGroups rest;
        for (const auto& group : all)
          if (group.first == 290)
            flags.push_back(trimmed(group.second));
          else
            rest.push_back(group);
        return rest;
      };
      std::vector<std::string> flagsIn;
      std::vector<std::string> flagsOut;
      // This call also fills both flag lists, so they can be compared only after it. A flag
      // present on one side alone makes them differ.
      expectSameGroups(without290(groups, flagsIn), without290(written->second, flagsOut));
      EXPECT_EQ(flagsIn, flagsOut);
    }
  }
}

// Underlays go out under the names other files use for their records and classes
// ("PDFUNDERLAY", ...), and both those and the names of their classes read as underlays.
TEST_F(RasterCorpus, UnderlaysKeepTheirRecordNames) {
  const std::string input = readText(corpusPath("libredwg/2004/Underlay.dxf"));
  // Counts record names (code 0) and the names that CLASS records declare (code 1), keyed like "0
  // PDFUNDERLAY". The bare word UNDERLAY has 8 characters, so the length check asks for something
  // more than that word.
  const auto names = [](const std::string& text) {
    std::map<std::string, int> counts;
    for (const auto& [code, value] : parseGroups(text)) {
      const std::string name = trimmed(value);
      if ((code == 0 || code == 1) && name.size() > 8 &&
          (name.find("UNDERLAY") != std::string::npos ||
           name.find("REFERENCE") != std::string::npos))
        ++counts[std::to_string(code) + " " + name];
    }
    return counts;
  };
  // The underlays read, by class.
  const auto underlays = [](OdDbDatabase* database) {
    std::map<std::string, int> counts;
    for (OdDbHandleTreeIterator it(*OdDbDatabaseImpl::getImpl(database)->objectMap()); !it.done();
         it.next()) {
      const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
      const std::string name =
          object.isNull() ? std::string() : narrow(object->getRxClass()->name());
      if (name == "AcDbPdfReference" || name == "AcDbDwfReference" || name == "AcDbDgnReference")
        ++counts[name];
    }
    return counts;
  };
  const auto in = names(input);
  // Three underlay entities and the one class record that declares them.
  EXPECT_EQ(in, (std::map<std::string, int>{{"0 PDFUNDERLAY", 3}, {"1 PDFUNDERLAY", 1}}));
  const OdDbDatabasePtr database = load(m_scope, "libredwg/2004/Underlay.dxf");
  const auto read = underlays(database);
  EXPECT_EQ(read, (std::map<std::string, int>{{"AcDbPdfReference", 3}}));
  EXPECT_EQ(names(checkedDxf(database, OdDb::kAC1018)), in);
  // A file that names the records after their classes.
  std::string renamed = input;
  for (const char* kind : {"PDF", "DWF", "DGN"}) {
    // The line feed before and carriage return after pin the name to a whole line, so longer names
    // that contain it stay as they are.
    const std::string from = std::string("\n") + kind + "UNDERLAY\r";
    const std::string to = std::string("\n") + kind + "REFERENCE\r";
    // Each search starts again from the beginning; it ends because the replacement no longer
    // contains the text searched for.
    for (std::size_t at = renamed.find(from); at != std::string::npos; at = renamed.find(from))
      renamed.replace(at, from.size(), to);
  }
  // If nothing had been replaced, the comparison below would only repeat the first read.
  ASSERT_NE(renamed, input);
  EXPECT_EQ(underlays(loadDxf(m_scope.host(), renamed)), read);
}

TEST_F(RasterCorpus, DwgSavesKeepClipSizeAndDefinition) {
  // By the table above, these hold five images, then one image and one wipeout, then two wipeouts
  // alone.
  for (const char* file : {"libredwg/2000/Leader.dxf", "acadsharp/sample_AC1018_ascii.dxf",
                           "libredwg/example_2000.dxf"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr source = load(m_scope, file);
    ASSERT_FALSE(source.isNull());
    const auto before = rasterObjectsOf(source);
    for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1024}) {
      SCOPED_TRACE(int(version));
      const OdDbDatabasePtr read = throughFile(m_scope, source, OdDb::kDwg, version);
      ASSERT_FALSE(read.isNull());
      int proxies = 0;
      const auto after = rasterObjectsOf(read, &proxies);
      EXPECT_EQ(proxies, 0);
      for (const char* kind : {"AcDbRasterImage", "AcDbWipeout"}) {
        const auto first = before.find(kind);
        if (first == before.end())
          continue;
        const auto second = after.find(kind);
        ASSERT_NE(second, after.end());
        ASSERT_EQ(first->second.size(), second->second.size());
        // Pairing by handle makes the order in which the two drawings list their objects
        // irrelevant.
        std::map<OdUInt64, const OdDbRasterImage*> byHandle;
        for (const OdDbObjectPtr& object : second->second)
          byHandle[OdUInt64(object->objectId().getHandle())] =
              static_cast<const OdDbRasterImage*>(object.get());
        for (const OdDbObjectPtr& object : first->second) {
          const auto* image = static_cast<const OdDbRasterImage*>(object.get());
          const auto match = byHandle.find(OdUInt64(object->objectId().getHandle()));
          ASSERT_NE(match, byHandle.end());
          const OdDbRasterImage* copy = match->second;
          EXPECT_EQ(copy->imageSize(true), image->imageSize(true));
          ASSERT_EQ(copy->clipBoundary().length(), image->clipBoundary().length());
          for (OdUInt32 i = 0; i < image->clipBoundary().length(); ++i)
            EXPECT_TRUE(copy->clipBoundary()[i].isEqualTo(image->clipBoundary()[i]));
          // Object ids belong to their own database, so the handles are compared.
          EXPECT_EQ(copy->imageDefId().getHandle(), image->imageDefId().getHandle());
          // An image may have no definition. The handles above must still agree, but there is
          // nothing to open.
          if (!image->imageDefId().isNull()) {
            EXPECT_FALSE(OdDbRasterImageDef::cast(copy->imageDefId().openObjectOrNull()).isNull());
          }
        }
      }
    }
  }
}

TEST_F(RasterCorpus, SaveToR12LeavesTheImagesInTheDrawing) {
  const OdDbDatabasePtr source = load(m_scope, "libredwg/2000/Leader.dxf");
  ASSERT_FALSE(source.isNull());
  const std::string r12 = checkedDxf(source, OdDb::kAC1009);
  EXPECT_EQ(r12.find("\nIMAGE\n"), std::string::npos);
  // The R12 file leaves the images out, but the open drawing must still hold all five.
  EXPECT_EQ(rasterObjectsOf(source)["AcDbRasterImage"].size(), 5u);
  // A later save to a release that has images shows that they can still be written, not just found
  // in memory.
  const OdDbDatabasePtr read = throughFile(m_scope, source, OdDb::kDwg, OdDb::kAC1024);
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(rasterObjectsOf(read)["AcDbRasterImage"].size(), 5u);
}

TEST_F(RasterCorpus, InvertedClipsTravelThroughOlderReleasesAsKeyholes) {
  const OdDbDatabasePtr source = load(m_scope, "libredwg/2000/Leader.dxf");
  ASSERT_FALSE(source.isNull());
  // The rest of the test relies on round-trip saving being on, so it stops here if it is not.
  ASSERT_TRUE(source->appServices()->getSAVEROUNDTRIP());
  std::vector<OdDbObjectPtr> images = rasterObjectsOf(source)["AcDbRasterImage"];
  ASSERT_FALSE(images.empty());
  const OdDbObjectId id = images[0]->objectId();
  // Only the id is kept. The read pointers are let go before the image is opened for write.
  images.clear();
  OdGePoint2dArray outline;
  {
    // The block around this closes the image before the first save.
    const OdDbRasterImagePtr image = OdDbRasterImage::cast(id.openObjectOrThrow(OdDb::kForWrite));
    image->setClipInverted(true);
    // Taken after the flag is set, so it is the boundary that belongs to the inverted state.
    outline = image->clipBoundary();
  }
  for (const OdDb::SaveType type : {OdDb::kDwg, OdDb::kDxf}) {
    SCOPED_TRACE(int(type));
    const OdDbDatabasePtr read = throughFile(m_scope, source, type, OdDb::kAC1021);
    ASSERT_FALSE(read.isNull());
    // The id from the source means nothing in the drawing read back, so the image is found by its
    // handle.
    const OdDbObjectId readId = read->getObjectIdByHandle(id.getHandle());
    const OdDbRasterImagePtr image = OdDbRasterImage::cast(readId.openObjectOrThrow());
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image->isClipInverted());
    // A keyhole outline left in place would have more points than the original clip, so equal
    // lengths show that the clip was restored.
    ASSERT_EQ(image->clipBoundary().length(), outline.length());
    for (OdUInt32 i = 0; i < outline.length(); ++i)
      EXPECT_TRUE(image->clipBoundary()[i].isEqualTo(outline[i]));
    // Nothing the save may have attached to the image to carry the flag is left behind after the
    // read.
    EXPECT_TRUE(image->extensionDictionary().isNull());
    // The saved drawing keeps its inverted clip.
    const OdDbRasterImagePtr kept = OdDbRasterImage::cast(id.openObjectOrThrow());
    EXPECT_TRUE(kept->isClipInverted());
    EXPECT_EQ(kept->clipBoundary().length(), outline.length());
  }
}
