// The DXF writer: the sections of each release, the CLASS entries, the tables and the layout
// blocks of old releases, the OBJECTS walk, the thumbnail and its conversion from PNG, the event
// notices, the precision of reals, the data storage, repeated saves and Chinese text.

#include "database/core/dbimpl/OdDbDataStorage.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/events/OdRxEvent.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDwgStream.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/text/OdDbText.h"
#include "fileio/dxf/OdDbDxfWriter.h"
#include "fileio/dxf/tests/DxfWriterTestSupport.h"
#include "graphics/vectorise/render/OdRxRasterServices.h"
#include "runtime/system/RxStaticModuleTable.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace {

using namespace dxf_test;

OdDbBlockTableRecordPtr openSpace(const OdDbObjectId& id) {
  return OdDbBlockTableRecord::cast(id.openObjectOrNull(OdDb::kForWrite));
}

OdDbObjectId addLine(const OdDbObjectId& space, const OdGePoint3d& start) {
  const OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(start);
  line->setEndPoint(OdGePoint3d(5, 5, 0));
  return openSpace(space)->appendEntity(line);
}

// A drawing with a line in model space and a circle in paper space.
OdDbDatabasePtr drawingWithSpaces(DxfEngineScope& scope) {
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  addLine(database->getModelSpaceId(), OdGePoint3d(1, 2, 0));
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setRadius(2.0);
  openSpace(database->getPaperSpaceId())->appendEntity(circle);
  return database;
}

void setPreview(OdDbDatabase* database, std::size_t bitmap, std::size_t png) {
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  impl->setFlags(OdDbDatabaseImpl::kReadPreview, true);
  impl->m_previewData.clear();
  impl->m_previewData.m_bmp.resize(OdUInt32(bitmap), OdUInt8(0x42));
  impl->m_previewData.m_png.resize(OdUInt32(png), OdUInt8(0x50));
}

std::string thumbnailSave(OdDbDatabase* database, OdDb::DwgVersion version) {
  const OdStreamBufPtr stream = memoryStream(std::string());
  database->writeDrawing(stream, OdDb::kDxf, version, /*saveThumbnail=*/true);
  return streamText(stream.get());
}

TEST(DxfWriter, SectionsOfEachRelease) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = drawingWithSpaces(scope);
  setPreview(database.get(), 60, 0);
  using Names = std::vector<std::string>;
  const Names r12 = {"HEADER", "TABLES", "BLOCKS", "ENTITIES"};
  const Names r13 = {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"};
  Names r2000 = r13;
  r2000.push_back("THUMBNAILIMAGE");
  Names r2013 = r2000;
  r2013.push_back("ACDSDATA");
  const std::pair<OdDb::DwgVersion, Names> cases[] = {
      {OdDb::kAC1009, r12},   {OdDb::kAC1012, r13},   {OdDb::kAC1014, r13},
      {OdDb::kAC1015, r2000}, {OdDb::kAC1024, r2000}, {OdDb::kAC1027, r2000},
  };
  for (const auto& [version, names] : cases) {
    SCOPED_TRACE(version);
    const DxfGroups groups = parseGroups(thumbnailSave(database.get(), version));
    EXPECT_EQ(sectionNames(groups), names);
    ASSERT_FALSE(groups.empty());
    EXPECT_EQ(groups.back(), std::make_pair(0, std::string("EOF")));
  }
  // Solid-model data brings the data storage to 2013 files only.
  OdDbDatabaseImpl::getImpl(database)->asmDataInsert(OdDbHandle(0x99), OdBinaryData());
  EXPECT_EQ(sectionNames(parseGroups(thumbnailSave(database.get(), OdDb::kAC1027))), r2013);
  EXPECT_EQ(sectionNames(parseGroups(thumbnailSave(database.get(), OdDb::kAC1024))), r2000);
}

// A class the program does not register: 280 = 1 with its stored names and flags; bit 0x8000
// of the flags stays at R13 and goes from R14; the reference count from 2004.
TEST(DxfWriter, ClassEntries) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  const OdSmartPtr<OdProxyClass> stored = OdProxyClass::createObject();
  stored->setRecord(u"MyApp", u"MyZombieClass", u"MYZOMBIE", 0x8001, true, true, 0, 0);
  oddbAddClass(database.get(), stored.get(), false);
  const auto entryOf = [&](OdDb::DwgVersion version) {
    const DxfGroups classes =
        sectionGroups(parseGroups(checkedDxf(database.get(), version)), "CLASSES");
    for (std::size_t i = 0; i + 2 < classes.size(); ++i) {
      if (classes[i].first == 0 &&
          classes[i + 2] == std::make_pair(2, std::string("MyZombieClass"))) {
        DxfGroups entry;
        for (std::size_t j = i; j < classes.size() && (j == i || classes[j].first != 0); ++j)
          entry.push_back(classes[j]);
        return entry;
      }
    }
    return DxfGroups();
  };
  EXPECT_EQ(entryOf(OdDb::kAC1012), (DxfGroups{{0, "CLASS"},
                                               {1, "MYZOMBIE"},
                                               {2, "MyZombieClass"},
                                               {3, "MyApp"},
                                               {90, "    32769"},
                                               {280, "     1"},
                                               {281, "     1"}}));
  EXPECT_EQ(valuesOf(entryOf(OdDb::kAC1014), 90), std::vector<std::string>{"        1"});
  EXPECT_TRUE(valuesOf(entryOf(OdDb::kAC1015), 91).empty());
  EXPECT_EQ(valuesOf(entryOf(OdDb::kAC1018b), 91).size(), 1u);
  // A registered class: its own descriptor, not a zombie, an entity class.
  const DxfGroups classes =
      sectionGroups(parseGroups(checkedDxf(database.get(), OdDb::kAC1015)), "CLASSES");
  EXPECT_EQ(std::count(classes.begin(), classes.end(), std::make_pair(280, std::string("     1"))),
            1);
}

// R12: no CLASSES or OBJECTS, model and paper space as empty definitions, the paper-space circle
// after the model-space line; tables of the release.
TEST(DxfWriter, Release12LayoutBlocksAndTables) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = drawingWithSpaces(scope);
  const DxfGroups groups = parseGroups(checkedDxf(database.get(), OdDb::kAC1009));
  std::vector<std::string> tables;
  const DxfGroups tableGroups = sectionGroups(groups, "TABLES");
  for (std::size_t i = 0; i + 1 < tableGroups.size(); ++i) {
    if (tableGroups[i] == std::make_pair(0, std::string("TABLE")))
      tables.push_back(tableGroups[i + 1].second);
  }
  EXPECT_EQ(tables, (std::vector<std::string>{"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS",
                                              "APPID", "DIMSTYLE"}));
  const DxfGroups blocks = sectionGroups(groups, "BLOCKS");
  for (const char* name : {"$MODEL_SPACE", "$PAPER_SPACE"}) {
    SCOPED_TRACE(name);
    const auto at = std::find(blocks.begin(), blocks.end(), std::make_pair(2, std::string(name)));
    ASSERT_NE(at, blocks.end());
    const auto next = std::find_if(at, blocks.end(), [](const auto& g) { return g.first == 0; });
    ASSERT_NE(next, blocks.end());
    EXPECT_EQ(next->second, "ENDBLK");
  }
  const std::vector<std::string> records = valuesOf(sectionGroups(groups, "ENTITIES"), 0);
  EXPECT_EQ(records, (std::vector<std::string>{"LINE", "CIRCLE"}));
}

// OBJECTS walks the ownership tree from the named-objects dictionary; an object that two
// dictionaries own is written once, the second reference warned about.
TEST(DxfWriter, ObjectsAreWrittenOnce) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  OdDbObjectId shared;
  {
    const OdDbDictionaryPtr named = OdDbDictionary::cast(
        database->getNamedObjectsDictionaryId().openObjectOrNull(OdDb::kForWrite));
    const OdDbDictionaryPtr first = OdDbDictionary::createObject();
    const OdDbDictionaryPtr second = OdDbDictionary::createObject();
    named->setEntry(u"FIRST", first);
    named->setEntry(u"SECOND", second);
    shared = first->setEntry(u"X", OdDbXrecord::createObject());
    second->setEntry(u"X", shared.openObjectOrNull(OdDb::kForWrite));
  }
  scope.host().m_texts.clear();
  const DxfGroups objects =
      sectionGroups(parseGroups(checkedDxf(database.get(), OdDb::kAC1015)), "OBJECTS");
  const std::string handle = narrow(shared.getHandle().toHexString());
  int records = 0;
  for (std::size_t i = 0; i + 1 < objects.size(); ++i) {
    if (objects[i] == std::make_pair(0, std::string("XRECORD")) &&
        objects[i + 1] == std::make_pair(5, handle))
      ++records;
  }
  EXPECT_EQ(records, 1);
  // One warning of the second reference (the others name what DXF 2000 cannot hold).
  int duplicates = 0;
  for (const OdString& text : scope.host().m_texts)
    duplicates += narrow(text).find("Duplicate ownership") != std::string::npos;
  EXPECT_EQ(duplicates, 1);
  // The first record of OBJECTS is the named-objects dictionary.
  ASSERT_GE(objects.size(), 2u);
  EXPECT_EQ(objects[1].second,
            narrow(database->getNamedObjectsDictionaryId().getHandle().toHexString()));
}

// The thumbnail: its size, then chunks of 127 bytes and the rest.
TEST(DxfWriter, ThumbnailChunks) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  for (const auto& [size, chunks] : std::vector<std::pair<std::size_t, std::vector<std::size_t>>>{
           {127, {127}}, {128, {127, 1}}, {300, {127, 127, 46}}}) {
    SCOPED_TRACE(size);
    setPreview(database.get(), size, 0);
    const DxfGroups thumbnail =
        sectionGroups(parseGroups(thumbnailSave(database.get(), OdDb::kAC1015)), "THUMBNAILIMAGE");
    ASSERT_FALSE(thumbnail.empty());
    EXPECT_EQ(thumbnail[0].first, 90);
    EXPECT_EQ(std::stoul(thumbnail[0].second), size);
    std::vector<std::size_t> lengths;
    for (const std::string& chunk : valuesOf(thumbnail, 310))
      lengths.push_back(chunk.size() / 2);
    EXPECT_EQ(lengths, chunks);
  }
  setPreview(database.get(), 0, 0);
  EXPECT_TRUE(
      sectionGroups(parseGroups(thumbnailSave(database.get(), OdDb::kAC1015)), "THUMBNAILIMAGE")
          .empty());
}

// A test raster-services module: any PNG reads as a 3 x 2 image of 24 bits; BMP is written as
// "BM", width, height and the rows, and read back.
class TestImage : public OdGiRasterImage {
public:
  OdUInt32 pixelWidth() const override { return m_width; }
  OdUInt32 pixelHeight() const override { return m_height; }
  OdUInt32 colorDepth() const override { return 24; }
  void scanLines(OdUInt8* bytes, OdUInt32 first, OdUInt32 count) const override {
    const OdUInt32 size = scanLineSize();
    for (OdUInt32 i = 0; i < count * size; ++i)
      bytes[i] = OdUInt8(first * size + i);
  }
  OdUInt32 m_width = 3;
  OdUInt32 m_height = 2;
};

class TestRasterServices : public OdRxRasterServices {
public:
  void initApp() override {}
  void uninitApp() override {}
  OdGiRasterImagePtr loadRasterImage(const OdString&, const OdUInt32*) override {
    return OdGiRasterImagePtr();
  }
  OdGiRasterImagePtr loadRasterImage(OdStreamBuf* stream, const OdUInt32*) override {
    const OdSmartPtr<TestImage> image = OdRxObjectImpl<TestImage>::createObject();
    char head[2] = {};
    stream->getBytes(head, 2);
    if (head[0] == 'B' && head[1] == 'M') {
      stream->getBytes(&image->m_width, 4);
      stream->getBytes(&image->m_height, 4);
    }
    return image;
  }
  bool saveRasterImage(const OdGiRasterImage* image, OdUInt32 type, OdStreamBuf* stream,
                       const OdUInt32*) override {
    if (type != kBMP)
      return false;
    const OdUInt32 width = image->pixelWidth();
    const OdUInt32 height = image->pixelHeight();
    stream->putBytes("BM", 2);
    stream->putBytes(&width, 4);
    stream->putBytes(&height, 4);
    return true;
  }
  bool isRasterImageTypeSupported(OdUInt32 type) const override {
    return type == kPNG || type == kBMP;
  }
};

OdRxModule* createTestRasterServices(const OdString& name) {
  return OdRxStaticModule<TestRasterServices>::createModule(name);
}

const OdRxStaticModuleEntry kRasterModules[] = {{u"RxRasterServices", &createTestRasterServices},
                                                {nullptr, nullptr}};

// A PNG-only preview becomes the converted bitmap with the raster services; without them no
// thumbnail is written. Either way the drawing keeps its PNG.
TEST(DxfWriter, PngPreviewConvertedForOlderReleases) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  setPreview(database.get(), 0, 40);
  EXPECT_TRUE(
      sectionGroups(parseGroups(thumbnailSave(database.get(), OdDb::kAC1015)), "THUMBNAILIMAGE")
          .empty());
  const OdRxStaticModuleEntry* previous = odrxStaticModuleTable();
  odrxSetStaticModuleTable(kRasterModules);
  const DxfGroups thumbnail =
      sectionGroups(parseGroups(thumbnailSave(database.get(), OdDb::kAC1015)), "THUMBNAILIMAGE");
  odrxSetStaticModuleTable(previous);
  ASSERT_FALSE(thumbnail.empty());
  // 40 + 0 + 12 x 2: the header then rows of 12 bytes (9 rounded up to 4).
  EXPECT_EQ(thumbnail[0], std::make_pair(90, std::string("       64")));
  std::string hex;
  for (const std::string& chunk : valuesOf(thumbnail, 310))
    hex += chunk;
  EXPECT_EQ(hex.substr(0, 80), "28000000030000000200000001001800000000001800000000000000"
                               "000000000000000000000000");
  EXPECT_EQ(hex.substr(80, 6), "000102");
  const OdDbPreviewData& kept = OdDbDatabaseImpl::getImpl(database)->m_previewData;
  EXPECT_EQ(kept.m_png.length(), 40u);
  EXPECT_TRUE(kept.m_bmp.isEmpty());
}

class RecordingEvents : public OdRxEventReactor {
public:
  void onDxfOutBegin(OdDbDatabase*) override { m_notices.push_back("begin"); }
  void onDxfOutEnd(OdDbDatabase*) override { m_notices.push_back("end"); }
  void onDxfOutAbort(OdDbDatabase*) override { m_notices.push_back("abort"); }
  std::vector<std::string> m_notices;
};

// The reactors hear the start, then the end; a failure inside ENTITIES (an entity still open
// for write) gives them the abort instead.
TEST(DxfWriter, EventNoticesAroundTheWrite) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = drawingWithSpaces(scope);
  const OdSmartPtr<RecordingEvents> events = OdRxObjectImpl<RecordingEvents>::createObject();
  odrxGetEvent()->addReactor(events);
  checkedDxf(database.get(), OdDb::kAC1015);
  EXPECT_EQ(events->m_notices, (std::vector<std::string>{"begin", "end"}));

  events->m_notices.clear();
  const OdDbObjectId line = addLine(database->getModelSpaceId(), OdGePoint3d());
  {
    const OdDbEntityPtr open = OdDbEntity::cast(line.openObjectOrNull(OdDb::kForWrite));
    open->setColorIndex(3);
    const OdRxObjectPtr made = odrxCreateObjectByClassName(u"OdDbDxfWriter");
    const OdSmartPtr<OdDbDxfWriter> writer = OdDbDxfWriter::cast(made.get());
    ASSERT_FALSE(writer.isNull());
    const OdStreamBufPtr stream = memoryStream(std::string());
    writer->setStreamAndPreview(stream, nullptr);
    EXPECT_EQ(errorCodeOf([&] { writer->writeDatabase(database.get()); }), eWasOpenForWrite);
    // The sections before ENTITIES stay in the stream.
    EXPECT_EQ(sectionNames(parseGroups(streamText(stream.get())))[0], "HEADER");
  }
  EXPECT_EQ(events->m_notices, (std::vector<std::string>{"begin", "abort"}));
  odrxGetEvent()->removeReactor(events);
}

// The save precision reaches the reals of the filer.
TEST(DxfWriter, PrecisionOfReals) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  const OdDbObjectId line = addLine(database->getModelSpaceId(), OdGePoint3d(0.123456789, 0, 0));
  const std::string handle = narrow(line.getHandle().toHexString());
  for (const auto& [precision, text] : std::vector<std::pair<int, std::string>>{
           {0, "0.0"}, {6, "0.123457"}, {16, "0.123456789"}, {-1, "0.0"}}) {
    SCOPED_TRACE(precision);
    const DxfGroups entities = sectionGroups(
        parseGroups(checkedDxf(database.get(), OdDb::kAC1015, precision)), "ENTITIES");
    const auto at = std::find(entities.begin(), entities.end(), std::make_pair(5, handle));
    ASSERT_NE(at, entities.end());
    const auto x = std::find_if(at, entities.end(), [](const auto& g) { return g.first == 10; });
    ASSERT_NE(x, entities.end());
    EXPECT_EQ(x->second, text);
  }
}

// Two 2013 saves in a row write the same objects and the same data-storage records; a 2000 file
// with plot styles by name and a null plot style reads back.
TEST(DxfWriter, RepeatedSavesWriteTheSame) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/example_2013.dwg"));
  const auto counts = [](const std::string& text) {
    const DxfGroups groups = parseGroups(text);
    const DxfGroups objects = sectionGroups(groups, "OBJECTS");
    const DxfGroups storage = sectionGroups(groups, "ACDSDATA");
    return std::make_pair(
        valuesOf(objects, 0).size(),
        std::count(storage.begin(), storage.end(), std::make_pair(0, std::string("ACDSRECORD"))));
  };
  scope.host().m_texts.clear();
  const auto first = counts(checkedDxf(database.get(), OdDb::kAC1027));
  const auto second = counts(checkedDxf(database.get(), OdDb::kAC1027));
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.second, 3);
  EXPECT_GT(first.first, 100u);
  // No warning but the font notice of text measured for proxy graphics (the test host has no
  // "txt" font).
  for (const OdString& warning : scope.host().m_texts)
    if (std::string(warning.ansiChars()).rfind("Substituting font", 0) != 0)
      ADD_FAILURE() << "warning: " << warning.ansiChars();

  const OdDbDatabasePtr byName = scope.host().createDatabase(true);
  OdDbDatabaseImpl::getImpl(byName)->m_header.m_CEPSNTYPE = 3;
  const std::string text = checkedDxf(byName.get(), OdDb::kAC1015);
  EXPECT_EQ(headerValue(sectionGroups(parseGroups(text), "HEADER"), "$CEPSNID"),
            (DxfGroups{{390, "0"}}));
  OdDbDatabasePtr back;
  EXPECT_EQ(errorCodeOf([&] { back = loadDxf(scope.host(), text); }), eOk);
  ASSERT_FALSE(back.isNull());
  EXPECT_TRUE(back->getCEPSNID().isNull());
}

// Solid-model data through 2013 DXF: example_2013's three solids, and records of 10, 262,145
// and 3,000,000 bytes, come back byte for byte; the table of the saved drawing stays.
TEST(DxfWriter, SolidModelDataRoundTrips) {
  DxfEngineScope scope;
  const auto tableOf = [](OdDbDatabase* database) {
    std::vector<std::pair<OdUInt64, std::vector<OdUInt8>>> table;
    if (const OdDbDataStorage* storage = OdDbDatabaseImpl::getImpl(database)->dataStorageIfAny())
      for (const auto& [handle, bytes] : storage->m_asmData)
        table.emplace_back(handle, std::vector<OdUInt8>(bytes.begin(), bytes.end()));
    return table;
  };
  const OdDbDatabasePtr read =
      scope.host().readDrawingStream(corpusStream("libredwg/example_2013.dwg"));
  const OdDbDatabasePtr made = scope.host().createDatabase(true);
  for (const auto& [handle, size] : std::vector<std::pair<OdUInt64, std::size_t>>{
           {0x1F0, 10}, {0x1F1, 262145}, {0x1F2, 3000000}}) {
    OdBinaryData bytes;
    bytes.resize(OdUInt32(size));
    for (std::size_t i = 0; i < size; ++i)
      bytes[OdUInt32(i)] = OdUInt8(i * 31 + (i >> 9));
    OdDbDatabaseImpl::getImpl(made)->asmDataInsert(OdDbHandle(handle), bytes);
  }
  for (OdDbDatabase* database : {read.get(), made.get()}) {
    const auto before = tableOf(database);
    const OdDbDatabasePtr back = loadDxf(scope.host(), checkedDxf(database, OdDb::kAC1027));
    EXPECT_EQ(tableOf(back.get()), before);
    EXPECT_EQ(tableOf(database), before);
    ASSERT_EQ(OdDbDatabaseImpl::getImpl(back)->dataStorage().m_schemas.length(), 5u);
  }
}

// The data storage of DXF files whose records are thumbnails, not solid-model data.
TEST(DxfWriter, ThumbnailRecordsAreNoSolidModelData) {
  DxfEngineScope scope;
  for (const char* name : {"libredwg/sample_2013.dxf", "libredwg/2013/gh109_1.dxf"}) {
    SCOPED_TRACE(name);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(name));
    const OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
    ASSERT_NE(impl->dataStorageIfAny(), nullptr);
    EXPECT_EQ(impl->dataStorageIfAny()->m_schemas.length(), 5u);
    EXPECT_TRUE(impl->asmDataIsEmpty());
  }
}

// Chinese names and text of an ansi_936 drawing survive 2000 and 2007 files; in 2000 text the
// GBK character whose trail byte is the caret keeps its two bytes, and the caret after it is
// escaped.
TEST(DxfWriter, ChineseTextRoundTrips) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  ASSERT_EQ(database->getDWGCODEPAGE(), 39);
  const OdString layerName(u"图层一");
  const OdString contents(u"癪^中文");
  {
    const OdDbSymbolTablePtr layers =
        OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrNull(OdDb::kForWrite));
    const OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(layerName);
    const OdDbObjectId layerId = layers->add(layer);
    const OdDbTextPtr text = OdDbText::createObject();
    text->setTextString(contents);
    text->setLayerId(layerId);
    openSpace(database->getModelSpaceId())->appendEntity(text);
  }
  for (const auto& [version, type] : std::vector<std::pair<OdDb::DwgVersion, OdDb::SaveType>>{
           {OdDb::kAC1015, OdDb::kDxf}, {OdDb::kAC1015, OdDb::kDxb}, {OdDb::kAC1021, OdDb::kDxf}}) {
    SCOPED_TRACE(testing::Message() << version << " " << type);
    const std::string file = checkedDxf(database.get(), version, 16, type);
    if (version == OdDb::kAC1015 && type == OdDb::kDxf) {
      const std::string gbk = "\xB0\x5E^ \xD6\xD0\xCE\xC4";
      EXPECT_NE(file.find("\r\n" + gbk + "\r\n"), std::string::npos);
    }
    const OdDbDatabasePtr back = loadDxf(scope.host(), file);
    const OdDbSymbolTablePtr layers =
        OdDbSymbolTable::cast(back->getLayerTableId().openObjectOrNull());
    EXPECT_TRUE(layers->has(layerName));
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(back->getModelSpaceId().openObjectOrNull());
    const OdDbTextPtr text = OdDbText::cast(space->newIterator()->entity());
    ASSERT_FALSE(text.isNull());
    EXPECT_EQ(text->textString(), contents);
  }
}

// A text holding a NUL character, in text and binary files of R12, 2000 and 2013: the text reads
// back up to that character, whole from a 2013 text file ("^@"), and the entity after it reads
// back too (a binary file's value ends at a zero byte, so the text's rest must not follow it as
// groups).
TEST(DxfWriter, TextWithANulCharacterReadsBack) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  const OdString contents(std::u16string(u"abc\0def", 7).c_str(), 7);
  ASSERT_EQ(contents.length(), 7);
  {
    const OdDbTextPtr text = OdDbText::createObject();
    text->setTextString(contents);
    openSpace(database->getModelSpaceId())->appendEntity(text);
  }
  addLine(database->getModelSpaceId(), OdGePoint3d(1, 2, 0));
  for (const OdDb::DwgVersion version : {OdDb::kAC1009, OdDb::kAC1015, OdDb::kAC1027}) {
    for (const OdDb::SaveType type : {OdDb::kDxf, OdDb::kDxb}) {
      SCOPED_TRACE(testing::Message() << version << " " << type);
      const OdDbDatabasePtr back =
          loadDxf(scope.host(), checkedDxf(database.get(), version, 16, type));
      const OdDbBlockTableRecordPtr space =
          OdDbBlockTableRecord::cast(back->getModelSpaceId().openObjectOrNull());
      std::vector<std::string> kinds;
      OdString read;
      for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
        const OdDbEntityPtr entity = it->entity();
        kinds.push_back(narrow(entity->getRxClass()->name()));
        if (const OdDbTextPtr text = OdDbText::cast(entity))
          read = text->textString();
      }
      EXPECT_EQ(kinds, (std::vector<std::string>{"AcDbText", "AcDbLine"}));
      if (version == OdDb::kAC1027 && type == OdDb::kDxf) {
        EXPECT_TRUE(read == contents);
      } else {
        EXPECT_EQ(read.length(), 3);
        EXPECT_EQ(narrow(read), "abc");
      }
    }
  }
}

// Every object and the header variables as a copy filer of the current release writes them.
std::map<OdUInt64, std::vector<OdUInt8>> snapshot(OdDbDatabase* database) {
  std::map<OdUInt64, std::vector<OdUInt8>> state;
  const auto filed = [](const auto& write) {
    OdBinaryData bytes;
    const OdSmartPtr<OdDwgStream> filer = OdRxObjectImpl<OdDwgStream>::createObject();
    filer->openForWrite(&bytes);
    write(filer.get());
    filer->releaseBuffer();
    return std::vector<OdUInt8>(bytes.begin(), bytes.end());
  };
  if (const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap()) {
    for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
      const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
      if (!object.isNull())
        state[OdUInt64(OdDbObjectId(it.stub()).getHandle())] =
            filed([&](OdDwgStream* filer) { object->dwgOut(filer); });
    }
  }
  // The header variables but the update time, which a save sets.
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  const OdJulianDateTime updated = impl->m_header.m_TDUUPDATE;
  impl->m_header.m_TDUUPDATE = OdJulianDateTime();
  state[0] = filed([&](OdDwgStream* filer) { impl->writeDwgHeader(filer); });
  impl->m_header.m_TDUUPDATE = updated;
  return state;
}

// The objects changed, gone and added, by handle and class.
std::string changes(OdDbDatabase* database, const std::map<OdUInt64, std::vector<OdUInt8>>& before,
                    const std::map<OdUInt64, std::vector<OdUInt8>>& after) {
  std::ostringstream text;
  const auto name = [database](OdUInt64 handle) {
    const OdDbObjectPtr object =
        database->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull(OdDb::kForRead, true);
    return object.isNull() ? std::string("-") : narrow(object->getRxClass()->name());
  };
  for (const auto& [handle, bytes] : before) {
    const auto found = after.find(handle);
    if (found == after.end() || found->second != bytes)
      text << std::hex << handle << " " << name(handle)
           << (found == after.end() ? " gone; " : " changed; ");
  }
  for (const auto& [handle, bytes] : after) {
    if (!before.count(handle))
      text << std::hex << handle << " " << name(handle) << " added; ";
  }
  return text.str();
}

// A DXF save converts the drawing for the release and back: the open drawing is as it was after
// saves as R12 (lightweight polylines become old polylines for the file), as 2000 with a preview
// of PNG data only (converted for the file, kept in the drawing) and as text and binary 2013
// (whose entities answer their default material without keeping it). The first save makes the
// dictionaries a drawing makes when first asked for them; the named-objects dictionary keeps
// entries in the conversion's undo record.
TEST(DxfWriter, OpenDrawingStaysUnchanged) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = drawingWithSpaces(scope);
  const OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  polyline->addVertexAt(0, OdGePoint2d(0, 0));
  polyline->addVertexAt(1, OdGePoint2d(10, 5), 0.5);
  openSpace(database->getModelSpaceId())->appendEntity(polyline);
  setPreview(database.get(), 0, 40);
  checkedDxf(database.get(), OdDb::kAC1015);
  const OdUInt64 namedObjects = OdUInt64(database->getNamedObjectsDictionaryId().getHandle());
  const OdRxStaticModuleEntry* previous = odrxStaticModuleTable();
  odrxSetStaticModuleTable(kRasterModules);
  for (const auto& [version, type] :
       std::vector<std::pair<OdDb::DwgVersion, OdDb::SaveType>>{{OdDb::kAC1009, OdDb::kDxf},
                                                                {OdDb::kAC1015, OdDb::kDxf},
                                                                {OdDb::kAC1027, OdDb::kDxf},
                                                                {OdDb::kAC1027, OdDb::kDxb}}) {
    SCOPED_TRACE(testing::Message() << version << " " << type);
    auto before = snapshot(database.get());
    EXPECT_FALSE(savedDxf(database.get(), version, 16, type, /*thumbnail=*/true).empty());
    auto after = snapshot(database.get());
    before.erase(namedObjects);
    after.erase(namedObjects);
    EXPECT_EQ(changes(database.get(), before, after), "");
  }
  odrxSetStaticModuleTable(previous);
  const OdDbPreviewData& kept = OdDbDatabaseImpl::getImpl(database)->m_previewData;
  EXPECT_EQ(kept.m_png.length(), 40u);
  EXPECT_TRUE(kept.m_bmp.isEmpty());
}

// The groups of each record of the section whose group 0 is `name`.
std::vector<DxfGroups> recordsNamed(const DxfGroups& section, const std::string& name) {
  std::vector<DxfGroups> records;
  for (const auto& group : section) {
    if (group.first == 0)
      records.emplace_back();
    if (!records.empty())
      records.back().push_back(group);
  }
  std::vector<DxfGroups> named;
  for (const DxfGroups& record : records) {
    if (!record.empty() && record[0].second == name)
      named.push_back(record);
  }
  return named;
}

bool hasGroup(const DxfGroups& record, int code, const std::string& value = std::string()) {
  return std::any_of(record.begin(), record.end(), [&](const auto& group) {
    return group.first == code && (value.empty() || group.second == value);
  });
}

// Records a peer reader needs whole: the dictionary with a default names it (100
// "AcDbDictionaryWithDefault", 340), the standard multiline style has its fields and elements,
// and the table entries of an R12 file have their handles, as $HANDLING 1 says.
TEST(DxfWriter, RecordsAreWrittenWhole) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  const DxfGroups objects =
      sectionGroups(parseGroups(savedDxf(database.get(), OdDb::kAC1027)), "OBJECTS");
  const std::vector<DxfGroups> withDefault = recordsNamed(objects, "ACDBDICTIONARYWDFLT");
  ASSERT_FALSE(withDefault.empty());
  for (const DxfGroups& record : withDefault) {
    EXPECT_TRUE(hasGroup(record, 100, "AcDbDictionaryWithDefault"));
    EXPECT_TRUE(hasGroup(record, 340));
  }
  const std::vector<DxfGroups> styles = recordsNamed(objects, "MLINESTYLE");
  ASSERT_FALSE(styles.empty());
  for (const DxfGroups& record : styles) {
    EXPECT_TRUE(hasGroup(record, 100, "AcDbMlineStyle"));
    EXPECT_TRUE(hasGroup(record, 2, "Standard"));
    EXPECT_TRUE(hasGroup(record, 71));
    EXPECT_EQ(valuesOf(record, 49).size(), 2u);
    EXPECT_EQ(valuesOf(record, 6).size(), 2u);
  }

  const DxfGroups tables =
      sectionGroups(parseGroups(savedDxf(database.get(), OdDb::kAC1009)), "TABLES");
  int entries = 0;
  for (const char* table : {"LTYPE", "LAYER", "STYLE", "APPID", "DIMSTYLE"}) {
    for (const DxfGroups& record : recordsNamed(tables, table)) {
      SCOPED_TRACE(table);
      // The table's own head names the table by group 2 right away.
      if (record.size() > 1 && record[1].first == 2 && record[1].second == table)
        continue;
      EXPECT_TRUE(hasGroup(record, std::string(table) == "DIMSTYLE" ? 105 : 5));
      ++entries;
    }
  }
  EXPECT_GT(entries, 4);
}

} // namespace

namespace {

// The entity records of model space by class, each as its groups.
std::vector<DxfGroups> entityRecords(const std::string& text) {
  std::vector<DxfGroups> records;
  for (const auto& group : sectionGroups(parseGroups(text), "ENTITIES")) {
    if (group.first == 0)
      records.emplace_back();
    if (!records.empty())
      records.back().push_back(group);
  }
  return records;
}

std::vector<OdDbObjectId> tablesOf(OdDbDatabase* database) {
  std::vector<OdDbObjectId> ids;
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
    if (!OdDbTable::cast(it->entity()).isNull())
      ids.push_back(it->objectId());
  return ids;
}

} // namespace

// A release without tables gets each table as a reference of its block, placed where the table
// is; the drawing in memory keeps its tables. A later release gets the same table records from
// two saves, and the tables read back write the graphics they were given.
TEST(DxfWriter, TablesOfOlderReleasesAreBlockReferences) {
  DxfEngineScope scope;
  for (const char* file : {"libredwg/2000/TS1.dwg", "acadsharp/sample_AC1024.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    const std::vector<OdDbObjectId> tables = tablesOf(database.get());
    ASSERT_FALSE(tables.empty());
    std::set<std::string> handles;
    for (const OdDbObjectId& id : tables) {
      std::ostringstream hex;
      hex << std::uppercase << std::hex << OdUInt64(id.getHandle());
      handles.insert(hex.str());
    }
    for (const OdDb::DwgVersion version : {OdDb::kAC1009, OdDb::kAC1012, OdDb::kAC1014}) {
      SCOPED_TRACE(version);
      const std::string text = checkedDxf(database.get(), version);
      std::size_t references = 0;
      for (const DxfGroups& record : entityRecords(text)) {
        EXPECT_NE(record.front().second, "ACAD_TABLE");
        const auto handle = std::find_if(record.begin(), record.end(),
                                         [](const auto& group) { return group.first == 5; });
        if (handle == record.end() || !handles.count(handle->second))
          continue;
        EXPECT_EQ(record.front().second, "INSERT");
        const auto name = std::find_if(record.begin(), record.end(),
                                       [](const auto& group) { return group.first == 2; });
        ASSERT_NE(name, record.end());
        EXPECT_EQ(name->second.rfind("*T", 0), 0u) << name->second;
        ++references;
      }
      EXPECT_EQ(references, tables.size());
      EXPECT_EQ(tablesOf(database.get()), tables);

      const OdDbDatabasePtr back = loadDxf(scope.host(), text);
      ASSERT_FALSE(back.isNull());
      for (const OdDbObjectId& id : tables) {
        const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(
            back->getObjectIdByHandle(id.getHandle()).openObjectOrNull().get());
        ASSERT_FALSE(reference.isNull());
        const OdDbTablePtr table = OdDbTable::cast(id.openObjectOrNull().get());
        EXPECT_TRUE(reference->position().isEqualTo(table->position(), OdGeTol(1e-9)));
        const OdDbBlockTableRecordPtr block =
            OdDbBlockTableRecord::cast(reference->blockTableRecord().openObjectOrNull().get());
        ASSERT_FALSE(block.isNull());
        EXPECT_FALSE(block->newIterator()->done());
      }
    }
    // The table records of a second save, and the graphics of the tables read back from the first
    // (proxies until DXF files read tables), saved again.
    const auto graphicsOf = [](const DxfGroups& record) {
      DxfGroups graphics;
      std::copy_if(record.begin(), record.end(), std::back_inserter(graphics),
                   [](const auto& g) { return g.first == 92 || g.first == 160 || g.first == 310; });
      return graphics;
    };
    const auto tableRecords = [&](const std::string& text) {
      std::map<std::string, DxfGroups> records;
      for (const DxfGroups& record : entityRecords(text))
        if (record.size() > 1 && handles.count(record[1].second))
          records[record[1].second] = record;
      return records;
    };
    for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1024, OdDb::kAC1027}) {
      SCOPED_TRACE(version);
      const std::string text = checkedDxf(database.get(), version);
      const auto first = tableRecords(text);
      EXPECT_EQ(first.size(), tables.size());
      EXPECT_TRUE(first == tableRecords(checkedDxf(database.get(), version)));
      const OdDbDatabasePtr back = loadDxf(scope.host(), text);
      ASSERT_FALSE(back.isNull());
      const auto again = tableRecords(checkedDxf(back.get(), version));
      ASSERT_EQ(again.size(), first.size());
      for (const auto& [handle, record] : first) {
        SCOPED_TRACE(handle);
        const DxfGroups graphics = graphicsOf(record);
        ASSERT_GT(graphics.size(), 2u);
        const DxfGroups graphicsBack = graphicsOf(again.at(handle));
        EXPECT_TRUE(graphics == graphicsBack)
            << graphics.front().second << " bytes in " << graphics.size()
            << " groups, read back in " << graphicsBack.size();
      }
    }
  }
}
