// The record names of several entity classes: POLYLINE, VERTEX, INSERT and DIMENSION become the
// class their subclass markers (later files) or flags (old files) name, read twice through a
// wrapper that leaves the record's handle and owner to the real entity.

#include "database/core/objects/OdDbStub.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "fileio/dxf/OdDbDxfBase.h"
#include "fileio/dxf/OdDbDxfLoaderImpl.h"
#include "fileio/dxf/tests/DxfTestSupport.h"
#include "fileio/dxf/tests/DxfWriterTestSupport.h"
#include "geometry/values/OdGeContext.h"

#include <set>

namespace {

using namespace dxf_test;

const DxfGroups kSeqEnd = {{0, "SEQEND"}, {8, "0"}};

DxfGroups vertex(const std::string& flags, const std::string& x = "1") {
  return {{0, "VERTEX"}, {8, "0"}, {10, x}, {20, "2"}, {30, "3"}, {70, flags}};
}

// A loader reading records of one release into a new drawing, record by record.
class RecordReader {
public:
  RecordReader(DxfEngineScope& scope, OdDb::DwgVersion version, const DxfGroups& groups)
      : m_database(scope.host().createDatabase(true)),
        m_made(OdDbDxfLoader::classDescriptor()->createInstance()),
        m_loader(dynamic_cast<OdDbDxfLoaderImpl*>(m_made.get())) {
    m_loader->setStream(memoryStream(dxfText(groups)));
    m_loader->setDwgVersion(version, 0);
    // The drawing without a load: records are read one at a time.
    m_loader->OdDbFilerController::startDbLoading(m_database);
  }
  OdDbObjectPtr next() { return m_loader->loadObject(0); }
  OdDbDxfLoaderImpl* loader() { return m_loader; }
  OdDbDatabase* database() { return m_database; }

private:
  OdDbDatabasePtr m_database;
  OdRxObjectPtr m_made;
  OdDbDxfLoaderImpl* m_loader;
};

// The class of an object, a proxy's by its original class.
std::string classOf(const OdDbObject* object) {
  if (const OdDbProxyEntity* proxy = dynamic_cast<const OdDbProxyEntity*>(object))
    return narrow(proxy->sourceClassName());
  return narrow(object->getRxClass()->name());
}

TEST(DxfLegacyEntities, RecordsBecomeTheClassOfTheirKind) {
  DxfEngineScope scope;
  struct Row {
    const char* what;
    OdDb::DwgVersion version;
    DxfGroups groups;
    const char* className;
  };
  const DxfGroups entity = {{100, "AcDbEntity"}, {8, "0"}};
  const Row rows[] = {
      // The marker decides over the flags.
      {"2D marker, 3D flag", OdDb::kAC1015,
       concat(
           {{{0, "POLYLINE"}}, entity, {{100, "AcDb2dPolyline"}, {66, "1"}, {70, "8"}}, kSeqEnd}),
       "AcDb2dPolyline"},
      {"3D marker", OdDb::kAC1015,
       concat({{{0, "POLYLINE"}}, entity, {{100, "AcDb3dPolyline"}, {66, "1"}}, kSeqEnd}),
       "AcDb3dPolyline"},
      {"polyface marker", OdDb::kAC1015,
       concat({{{0, "POLYLINE"}},
               entity,
               {{100, "AcDbPolyFaceMesh"}, {66, "1"}, {70, "64"}},
               kSeqEnd}),
       "AcDbPolyFaceMesh"},
      {"old mesh", OdDb::kAC1009,
       concat({{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "16"}}, kSeqEnd}), "AcDbPolygonMesh"},
      {"old 3D polyline, the last 70 counts", OdDb::kAC1009,
       concat({{{0, "POLYLINE"}, {8, "0"}, {70, "1"}, {70, "9"}}, kSeqEnd}), "AcDb3dPolyline"},
      {"old 2D polyline", OdDb::kAC1009, concat({{{0, "POLYLINE"}, {8, "0"}, {66, "1"}}, kSeqEnd}),
       "AcDb2dPolyline"},
      {"old minsert",
       OdDb::kAC1009,
       {{0, "INSERT"}, {8, "0"}, {10, "0"}, {20, "0"}, {70, "3"}},
       "AcDbMInsertBlock"},
      {"old insert",
       OdDb::kAC1009,
       {{0, "INSERT"}, {8, "0"}, {10, "0"}, {20, "0"}},
       "AcDbBlockReference"},
      {"minsert marker", OdDb::kAC1015,
       concat({{{0, "INSERT"}}, entity, {{100, "AcDbMInsertBlock"}, {70, "2"}}}),
       "AcDbMInsertBlock"},
      {"insert marker", OdDb::kAC1015,
       concat({{{0, "INSERT"}}, entity, {{100, "AcDbBlockReference"}, {10, "0"}}}),
       "AcDbBlockReference"},
      // The dimension type without its flag bits; dimensions load as proxies of their class.
      {"old aligned dimension",
       OdDb::kAC1009,
       {{0, "DIMENSION"}, {8, "0"}, {70, "33"}},
       "AcDbAlignedDimension"},
      {"ordinate dimension", OdDb::kAC1015,
       concat({{{0, "DIMENSION"}}, entity, {{100, "AcDbDimension"}, {2, "*D1"}, {70, "6"}}}),
       "AcDbOrdinateDimension"},
      {"dimension without its marker", OdDb::kAC1015,
       concat({{{0, "DIMENSION"}}, entity, {{70, "6"}}}), "AcDbRotatedDimension"},
      // A vertex no polyline mapped takes its class from its own flags.
      {"lone old vertex", OdDb::kAC1009, vertex("32"), "AcDb3dPolylineVertex"},
      {"lone vertex marker", OdDb::kAC1015,
       concat({{{0, "VERTEX"}}, entity, {{100, "AcDbVertex"}, {100, "AcDbFaceRecord"}}}),
       "AcDbFaceRecord"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RecordReader reader(scope, row.version, concat({row.groups, {{0, "EOF"}}}));
    const OdDbObjectPtr object = reader.next();
    ASSERT_FALSE(object.isNull());
    EXPECT_EQ(classOf(object), row.className);
    EXPECT_EQ(object->objectId().stub()->object(), object.get());
  }
}

TEST(DxfLegacyEntities, PolylinesChooseTheClassOfTheVerticesAfterThem) {
  DxfEngineScope scope;
  // An old polyface mesh: two vertices and a face record through the vertex wrapper.
  const DxfGroups records =
      concat({{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "64"}, {71, "2"}, {72, "1"}},
              vertex("192", "1"),
              vertex("192", "5"),
              {{0, "VERTEX"}, {8, "0"}, {70, "128"}, {71, "1"}, {72, "2"}},
              kSeqEnd,
              {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "8"}},
              vertex("32"),
              kSeqEnd,
              {{0, "POLYLINE"}, {8, "0"}, {66, "1"}},
              vertex("0"),
              kSeqEnd,
              {{0, "EOF"}}});
  RecordReader reader(scope, OdDb::kAC1009, records);
  OdDbDxfLoaderImpl* loader = reader.loader();
  EXPECT_EQ(loader->findClass(OdString(u"VERTEX")), OdDbDxfVertex::classDescriptor());

  const OdDbPolyFaceMeshPtr mesh = OdDbPolyFaceMesh::cast(reader.next());
  ASSERT_FALSE(mesh.isNull());
  std::vector<std::string> classes;
  for (OdDbObjectIteratorPtr it = mesh->vertexIterator(); !it->done(); it->step())
    classes.push_back(classOf(it->entity()));
  EXPECT_EQ(classes, (std::vector<std::string>{"AcDbPolyFaceMeshVertex", "AcDbPolyFaceMeshVertex",
                                               "AcDbFaceRecord"}));
  EXPECT_EQ(loader->findClass(OdString(u"VERTEX")), OdDbDxfVertex::classDescriptor());

  const OdDb3dPolylinePtr polyline3d = OdDb3dPolyline::cast(reader.next());
  ASSERT_FALSE(polyline3d.isNull());
  EXPECT_EQ(loader->findClass(OdString(u"VERTEX")), OdDb3dPolylineVertex::classDescriptor());
  const OdDb2dPolylinePtr polyline2d = OdDb2dPolyline::cast(reader.next());
  ASSERT_FALSE(polyline2d.isNull());
  EXPECT_EQ(loader->findClass(OdString(u"VERTEX")), OdDb2dVertex::classDescriptor());
  for (OdDbObjectIteratorPtr it = polyline2d->vertexIterator(); !it->done(); it->step())
    EXPECT_EQ(classOf(it->entity()), "AcDb2dVertex");
}

TEST(DxfLegacyEntities, TheEntityReadsTheWholeRecordUnderItsHandleAndOwner) {
  DxfEngineScope scope;
  // Groups the wrapper read (70, 71) are read again: the counts of the array.
  RecordReader old(scope, OdDb::kAC1009,
                   {{0, "INSERT"},
                    {8, "0"},
                    {10, "4"},
                    {20, "5"},
                    {70, "3"},
                    {71, "2"},
                    {44, "1.5"},
                    {0, "EOF"}});
  const OdDbMInsertBlockPtr array = OdDbMInsertBlock::cast(old.next());
  ASSERT_FALSE(array.isNull());
  EXPECT_EQ(array->columns(), 3);
  EXPECT_EQ(array->rows(), 2);
  EXPECT_EQ(array->columnSpacing(), 1.5);
  EXPECT_EQ(array->position(), OdGePoint3d(4, 5, 0));

  // The record's handle; without an owner group the model space.
  const DxfGroups entity = {{100, "AcDbEntity"}, {8, "0"}};
  RecordReader later(scope, OdDb::kAC1015,
                     concat({{{0, "INSERT"}, {5, "4A0"}},
                             entity,
                             {{100, "AcDbBlockReference"}, {10, "1"}},
                             {{0, "EOF"}}}));
  const OdDbObjectPtr first = later.next();
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first->objectId().getHandle(), OdDbHandle(0x4A0));
  EXPECT_EQ(first->ownerId(), later.database()->getModelSpaceId());
  EXPECT_EQ(later.database()->getObjectIdByHandle(OdDbHandle(0x4A0)).openObjectOrNull().get(),
            first.get());
  const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(first);
  ASSERT_FALSE(reference.isNull());
  EXPECT_EQ(reference->position(), OdGePoint3d(1, 0, 0));
}

TEST(DxfLegacyEntities, DimensionsOfNoKindAreReportedAndSkipped) {
  DxfEngineScope scope;
  const std::string text = dxfFile("AC1009", {},
                                   dxfSection("ENTITIES", {{0, "DIMENSION"},
                                                           {8, "0"},
                                                           {70, "7"},
                                                           {0, "LINE"},
                                                           {8, "0"},
                                                           {10, "0"},
                                                           {20, "0"},
                                                           {11, "1"},
                                                           {21, "1"}}));
  const OdDbDatabasePtr database = loadDxf(scope.host(), text);
  EXPECT_EQ(blockClasses(database->getModelSpaceId()), std::vector<std::string>{"AcDbLine"});
  EXPECT_EQ(scope.host().m_texts.size(), 1u);

  RecordingAuditInfo audit;
  loadDxf(scope.host(), text, &audit);
  ASSERT_FALSE(audit.m_reports.empty());
  EXPECT_EQ(audit.m_reports.front().where, OdString(u"DIMENSION"));
  EXPECT_EQ(audit.m_reports.front().action, OdString(u"Skip"));
}

// Entities of the corpus's old files by class (proxies by their original class), in the
// layouts and in the other blocks: the classes the records' markers or flags name.
TEST(DxfLegacyEntities, OldFilesOfTheCorpusLoadTheirRealClasses) {
  DxfEngineScope scope;
  using Counts = std::map<std::string, int>;
  struct Row {
    const char* file;
    Counts layouts;
    Counts blocks;
  };
  const Row rows[] = {
      {"libredwg/example_r12.dxf",
       {{"AcDb2dPolyline", 11},
        {"AcDb3dPolyline", 4},
        {"AcDbPolyFaceMesh", 1},
        // One insert of R14 hatch data reads as a hatch.
        {"AcDbBlockReference", 18},
        {"AcDbRotatedDimension", 4},
        {"AcDbAlignedDimension", 1},
        {"AcDb2LineAngularDimension", 1},
        {"AcDbOrdinateDimension", 3}},
       {{"AcDbBlockReference", 16}, {"AcDb2dPolyline", 1}}},
      {"libredwg/r11/entities-2d.dxf",
       {{"AcDbBlockReference", 2}, {"AcDb2dPolyline", 1}, {"AcDbAlignedDimension", 1}},
       {}},
      {"libredwg/r12/Leader.dxf",
       {{"AcDbBlockReference", 3}, {"AcDb2dPolyline", 1}},
       {{"AcDb3dPolyline", 1}, {"AcDb2dPolyline", 1}}},
      {"ezdxf/integration_tests/data/POLI-ALL210_12.DXF", {{"AcDb2dPolyline", 30}}, {}},
      {"ezdxf/examples_dxf/multi_insert_with_attribs.dxf",
       {{"AcDbMInsertBlock", 1}},
       {{"AcDb2dPolyline", 1}}},
  };
  const std::set<std::string> counted = {
      "AcDb2dPolyline",         "AcDb3dPolyline",       "AcDbPolyFaceMesh",
      "AcDbPolygonMesh",        "AcDbBlockReference",   "AcDbMInsertBlock",
      "AcDbRotatedDimension",   "AcDbAlignedDimension", "AcDb2LineAngularDimension",
      "AcDbDiametricDimension", "AcDbRadialDimension",  "AcDb3PointAngularDimension",
      "AcDbOrdinateDimension"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const OdDbDatabasePtr database =
        scope.host().readDrawingStream(corpusStream(row.file), false, false);
    // Old files' 2D polylines load as lightweight ones (PLINETYPE 2).
    const bool old = database->originalFileVersion() <= OdDb::kAC1014;
    Counts layouts;
    Counts blocks;
    const OdDbSymbolTablePtr table =
        OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull().get());
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
      const OdDbBlockTableRecordPtr block =
          OdDbBlockTableRecord::cast(it->getRecordId().openObjectOrNull().get());
      const bool layout = block->objectId() == database->getModelSpaceId() ||
                          block->objectId() == database->getPaperSpaceId();
      for (OdDbObjectIteratorPtr entity = block->newIterator(); !entity->done(); entity->step()) {
        std::string name = classOf(entity->objectId().openObjectOrNull());
        if (old && name == "AcDbPolyline")
          name = "AcDb2dPolyline";
        if (counted.count(name))
          ++(layout ? layouts : blocks)[name];
      }
    }
    EXPECT_EQ(layouts, row.layouts);
    EXPECT_EQ(blocks, row.blocks);
  }
}

// The dimensions of a drawing's model space in order, with their block's name and their points.
struct DimensionFacts {
  std::string className;
  std::string blockName;
  bool ownBlock = false;
  OdGePoint3d points[4];
};

std::string trimmedValue(const std::string& value) {
  const auto first = value.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : value.substr(first);
}

std::vector<DimensionFacts> dimensionFacts(OdDbDatabase* database) {
  std::vector<DimensionFacts> facts;
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
    const OdDbDimensionPtr dimension = OdDbDimension::cast(it->objectId().openObjectOrNull());
    if (dimension.isNull())
      continue;
    DimensionFacts fact;
    fact.className = narrow(dimension->getRxClass()->name());
    if (const OdDbSymbolTableRecordPtr block =
            OdDbSymbolTableRecord::cast(dimension->dimBlockId().openObjectOrNull().get()))
      fact.blockName = narrow(block->getName());
    fact.ownBlock = dimension->dimBlockOwn();
    const OdDbDimensionImpl* impl = OdDbDimensionImpl::getImpl(dimension.get());
    fact.points[0] = impl->dimLinePoint();
    for (int i = 0; i < 3; ++i)
      fact.points[i + 1] = impl->definitionPoint(i);
    facts.push_back(fact);
  }
  return facts;
}

int anonymousDimensionBlocks(OdDbDatabase* database) {
  int count = 0;
  const OdDbSymbolTablePtr table =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull().get());
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step())
    if (narrow(it->getRecord()->getName()).rfind("*D", 0) == 0)
      ++count;
  return count;
}

// R12 DIMENSION records are bound to the file's "*D" blocks after the load (own block, no new
// block), and keep block and points through R12 DXF and R12 DWG saves.
TEST(DxfLegacyEntities, R12DimensionsBindToTheirFileBlocksAndKeepThemThroughR12Saves) {
  DxfEngineScope scope;
  const std::pair<const char*, std::size_t> files[] = {{"libredwg/example_r12.dxf", 9},
                                                       {"acadsharp/sample_AC1009_ascii.dxf", 11}};
  for (const auto& [file, count] : files) {
    SCOPED_TRACE(file);
    const std::string text = readText(corpusPath(file));
    int fileBlocks = 0;
    const DxfGroups groups = parseGroups(text);
    for (std::size_t i = 0; i + 1 < groups.size(); ++i)
      if (groups[i] == std::make_pair(0, std::string("BLOCK")))
        for (std::size_t j = i + 1; j < groups.size() && groups[j].first != 0; ++j)
          if (groups[j].first == 2 && trimmedValue(groups[j].second).rfind("*D", 0) == 0)
            ++fileBlocks;
    const OdDbDatabasePtr source = scope.host().readDrawingStream(corpusStream(file));
    const std::vector<DimensionFacts> before = dimensionFacts(source.get());
    ASSERT_EQ(before.size(), count);
    for (const DimensionFacts& fact : before) {
      EXPECT_EQ(fact.blockName.rfind("*D", 0), 0u) << fact.className;
      EXPECT_TRUE(fact.ownBlock);
    }
    EXPECT_EQ(anonymousDimensionBlocks(source.get()), fileBlocks);

    const auto compare = [&](OdDbDatabase* back) {
      const std::vector<DimensionFacts> after = dimensionFacts(back);
      ASSERT_EQ(after.size(), before.size());
      for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].className, before[i].className);
        EXPECT_EQ(after[i].blockName, before[i].blockName);
        for (int p = 0; p < 4; ++p)
          EXPECT_TRUE(after[i].points[p].isEqualTo(before[i].points[p], OdGeTol(1e-9))) << p;
      }
    };
    {
      SCOPED_TRACE("R12 DXF");
      compare(loadDxf(scope.host(), savedDxf(source.get(), OdDb::kAC1009)).get());
    }
    {
      SCOPED_TRACE("R12 DWG");
      const OdStreamBufPtr written = memoryStream(std::string());
      source->writeDrawing(written, OdDb::kDwg, OdDb::kAC1009);
      written->rewind();
      compare(scope.host().readDrawingStream(written.get()).get());
    }
  }
}

} // namespace
