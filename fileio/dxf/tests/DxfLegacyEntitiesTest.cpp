// The record names of several entity classes: POLYLINE, VERTEX, INSERT and DIMENSION become the
// class their subclass markers (later files) or flags (old files) name, read through a wrapper
// that leaves the record's handle and owner to the real entity (old records twice, later INSERT
// and DIMENSION records once by the likely kind, again only when the kind is another).

#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/values/OdBagFiler.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/text/OdDbText.h"
#include "fileio/dxf/OdDbDxfBase.h"
#include "fileio/dxf/OdDbDxfLoaderImpl.h"
#include "fileio/dxf/tests/DxfTestSupport.h"
#include "fileio/dxf/tests/DxfWriterTestSupport.h"
#include "geometry/values/OdGeContext.h"

#include <set>

namespace {

using namespace dxf_test;

// Closes a vertex sequence. It carries only a layer, no handle and no subclass marker, so the
// tests put it after old and later records alike.
const DxfGroups kSeqEnd = {{0, "SEQEND"}, {8, "0"}};

// Old-style vertex record without subclass markers, so its class can only come from the flags in
// group 70. The y and z values are fixed at 2 and 3; only x and the flags vary.
DxfGroups vertex(const std::string& flags, const std::string& x = "1") {
  return {{0, "VERTEX"}, {8, "0"}, {10, x}, {20, "2"}, {30, "3"}, {70, flags}};
}

// A loader reading records of one release into a new drawing, record by record.
class RecordReader {
public:
  // The initializers depend on the declaration order of the members: m_loader is cast from m_made,
  // so m_made has to be declared, and thus built, before it. The groups passed in are bare records
  // without sections, and they need a closing EOF record from the caller.
  RecordReader(DxfEngineScope& scope, OdDb::DwgVersion version, const DxfGroups& groups)
      : m_database(scope.host().createDatabase(true)),
        m_made(OdDbDxfLoader::classDescriptor()->createInstance()),
        m_loader(dynamic_cast<OdDbDxfLoaderImpl*>(m_made.get())) {
    // The stream holds no HEADER section that could name a release, so the version is set by hand.
    // It decides whether a record is judged by its flags (old files) or its subclass markers
    // (later files), and therefore has to be set before the first next().
    m_loader->setStream(memoryStream(dxfText(groups)));
    m_loader->setDwgVersion(version, 0);
    // The drawing without a load: records are read one at a time.
    m_loader->OdDbFilerController::startDbLoading(m_database);
  }
  // Reads one record together with the records that belong to it: a polyline comes back with its
  // vertices and its SEQEND consumed, so the next call starts at the following entity. The result
  // is null when the record names no class, and reading can go on after that.
  OdDbObjectPtr next() { return m_loader->loadObject(0); }
  // Plain pointer into the object that m_made keeps alive; it must not be used after the reader is
  // gone.
  OdDbDxfLoaderImpl* loader() { return m_loader; }
  OdDbDatabase* database() { return m_database; }

private:
  // Keeps the drawing alive as long as the reader, since the objects read are reached through its
  // ids and handles.
  OdDbDatabasePtr m_database;
  // The owning reference to the loader. m_loader is the same object under its implementation type
  // and holds no reference of its own.
  OdRxObjectPtr m_made;
  OdDbDxfLoaderImpl* m_loader;
};

// The class of an object, a proxy's by its original class.
std::string classOf(const OdDbObject* object) {
  // Asked for its run-time class, a proxy would name the proxy class and hide which entity the
  // record stood for. The name of the class it replaces lets the tests compare both cases with the
  // same expected string.
  if (const OdDbProxyEntity* proxy = dynamic_cast<const OdDbProxyEntity*>(object))
    return narrow(proxy->sourceClassName());
  return narrow(object->getRxClass()->name());
}

// Each row is a separate stream read into a new drawing, so neither a vertex mapping nor an
// expected dimension kind left by one row can influence the next.
TEST(DxfLegacyEntities, RecordsBecomeTheClassOfTheirKind) {
  DxfEngineScope scope;
  struct Row {
    const char* what;
    OdDb::DwgVersion version;
    DxfGroups groups;
    const char* className;
  };
  // The common part of an entity from release 13 on: its subclass marker and the layer. The old
  // rows have no markers and give the layer directly after the record name.
  const DxfGroups entity = {{100, "AcDbEntity"}, {8, "0"}};
  // Flags are sums of bits. In the old 3D polyline row the second group 70 is 9 = 8 + 1, and the 8
  // makes it three-dimensional; the first 70, with 1 alone, would have given a 2D polyline. In the
  // old dimension row 33 = 32 + 1: without the 32 the kind is 1, an aligned dimension.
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
    // A record ends where the next group 0 begins, so the EOF record gives the last one of the row
    // its end.
    RecordReader reader(scope, row.version, concat({row.groups, {{0, "EOF"}}}));
    const OdDbObjectPtr object = reader.next();
    ASSERT_FALSE(object.isNull());
    EXPECT_EQ(classOf(object), row.className);
    // The wrapper was bound to the record's id first. The id has to lead to the real entity
    // afterwards, or whoever opens it by id would get a different object from the one the loader
    // returned.
    EXPECT_EQ(object->objectId().stub()->object(), object.get());
  }
}

// Three polylines in one stream, so that the class chosen for VERTEX by one of them is still in
// force when the next begins and has to be replaced. The mapping is looked up before the first
// polyline and after each one.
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
  // One reader for all three polylines: the mapping under test is state of the loader and would be
  // lost with a new one.
  RecordReader reader(scope, OdDb::kAC1009, records);
  OdDbDxfLoaderImpl* loader = reader.loader();
  // Before any polyline is read, VERTEX leads to the wrapper, which picks the class from the flags
  // of the single record.
  EXPECT_EQ(loader->findClass(OdString(u"VERTEX")), OdDbDxfVertex::classDescriptor());

  // Flags 192 = 128 + 64 make a mesh vertex, while 128 alone makes a face record. The stream has
  // two of the first and one of the second, in that order.
  const OdDbPolyFaceMeshPtr mesh = OdDbPolyFaceMesh::cast(reader.next());
  ASSERT_FALSE(mesh.isNull());
  std::vector<std::string> classes;
  // The order of the vertices is part of the check: face records refer to the vertices by their
  // position, as groups 71 and 72 of the record above do with 1 and 2.
  for (OdDbObjectIteratorPtr it = mesh->vertexIterator(); !it->done(); it->step())
    classes.push_back(classOf(it->entity()));
  EXPECT_EQ(classes, (std::vector<std::string>{"AcDbPolyFaceMeshVertex", "AcDbPolyFaceMeshVertex",
                                               "AcDbFaceRecord"}));
  // A polyface mesh cannot settle on one class, because its vertices and its faces share the
  // record name VERTEX. The mapping therefore stays on the wrapper and each record decides for
  // itself.
  EXPECT_EQ(loader->findClass(OdString(u"VERTEX")), OdDbDxfVertex::classDescriptor());

  const OdDb3dPolylinePtr polyline3d = OdDb3dPolyline::cast(reader.next());
  ASSERT_FALSE(polyline3d.isNull());
  // All vertices of a 3D polyline have one class, so VERTEX is mapped to it directly and no
  // wrapper is needed. The mapping outlasts the polyline: it is still there after next() has
  // consumed the SEQEND.
  EXPECT_EQ(loader->findClass(OdString(u"VERTEX")), OdDb3dPolylineVertex::classDescriptor());
  // This polyline has no group 70 at all; missing flags count as 0 and give the 2D class. Its
  // VERTEX mapping has to replace the 3D one left by the polyline before.
  const OdDb2dPolylinePtr polyline2d = OdDb2dPolyline::cast(reader.next());
  ASSERT_FALSE(polyline2d.isNull());
  EXPECT_EQ(loader->findClass(OdString(u"VERTEX")), OdDb2dVertex::classDescriptor());
  for (OdDbObjectIteratorPtr it = polyline2d->vertexIterator(); !it->done(); it->step())
    EXPECT_EQ(classOf(it->entity()), "AcDb2dVertex");
}

// Two readers for the two sides of the exchange: the old record checks that no group is lost
// between the wrapper and the entity, the later one that handle and owner pass over to it.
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
  // The cast gives null for a plain block reference, so it also proves that group 70, with 3
  // columns, turned the record into a multiple insert.
  const OdDbMInsertBlockPtr array = OdDbMInsertBlock::cast(old.next());
  ASSERT_FALSE(array.isNull());
  EXPECT_EQ(array->columns(), 3);
  EXPECT_EQ(array->rows(), 2);
  EXPECT_EQ(array->columnSpacing(), 1.5);
  // The record has no group 30; the z value stays at 0.
  EXPECT_EQ(array->position(), OdGePoint3d(4, 5, 0));

  // The record's handle; without an owner group the model space.
  const DxfGroups entity = {{100, "AcDbEntity"}, {8, "0"}};
  // The record has a handle (group 5) but no owner (group 330), so both the handle taken over and
  // the default for the owner show in one object.
  RecordReader later(scope, OdDb::kAC1015,
                     concat({{{0, "INSERT"}, {5, "4A0"}},
                             entity,
                             {{100, "AcDbBlockReference"}, {10, "1"}},
                             {{0, "EOF"}}}));
  const OdDbObjectPtr first = later.next();
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first->objectId().getHandle(), OdDbHandle(0x4A0));
  EXPECT_EQ(first->ownerId(), later.database()->getModelSpaceId());
  // The lookup goes from the handle through the drawing's own table and must end at the very same
  // object. A second entity, or the wrapper left under the handle, would fail here even when the
  // handle reads correctly.
  EXPECT_EQ(later.database()->getObjectIdByHandle(OdDbHandle(0x4A0)).openObjectOrNull().get(),
            first.get());
  const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(first);
  ASSERT_FALSE(reference.isNull());
  // Only group 10 is given, so y and z keep 0.
  EXPECT_EQ(reference->position(), OdGePoint3d(1, 0, 0));
}

// Kind 7 is one past the last kind, 6 for ordinate dimensions. The LINE after the bad record shows
// that only that record is dropped and the load goes on at the right group.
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
  // A whole file instead of a RecordReader, because the message and the skipping come from a load
  // of the complete section.
  const OdDbDatabasePtr database = loadDxf(scope.host(), text);
  EXPECT_EQ(blockClasses(database->getModelSpaceId()), std::vector<std::string>{"AcDbLine"});
  // One message for the one bad record. It is counted before the second load, which runs on the
  // same host.
  EXPECT_EQ(scope.host().m_texts.size(), 1u);

  // With an audit given, the same failure arrives as a report that names the record and the action
  // taken. The first report has to be this one.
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
  // Expected number of entities by class. Whole maps are compared, so a class that is not listed
  // must not occur, as far as it belongs to the counted set below.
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
  // Only classes reached through the four shared record names are compared; lines, texts and the
  // like would just lengthen the rows. Classes in this set that appear in no row, such as
  // AcDbPolygonMesh, are still useful: one entity of them breaks the comparison.
  const std::set<std::string> counted = {
      "AcDb2dPolyline",         "AcDb3dPolyline",       "AcDbPolyFaceMesh",
      "AcDbPolygonMesh",        "AcDbBlockReference",   "AcDbMInsertBlock",
      "AcDbRotatedDimension",   "AcDbAlignedDimension", "AcDb2LineAngularDimension",
      "AcDbDiametricDimension", "AcDbRadialDimension",  "AcDb3PointAngularDimension",
      "AcDbOrdinateDimension"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    // The files are opened as they are, through the host, so that what runs at the end of a load,
    // such as the conversion of old polylines, is part of the result.
    const OdDbDatabasePtr database =
        scope.host().readDrawingStream(corpusStream(row.file), false, false);
    // Old files' 2D polylines load as lightweight ones (PLINETYPE 2).
    const bool old = database->originalFileVersion() <= OdDb::kAC1014;
    Counts layouts;
    Counts blocks;
    const OdDbSymbolTablePtr table =
        OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull().get());
    // Blocks are visited through the table, so entities inside ordinary and anonymous blocks are
    // counted as well as those drawn directly.
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
      const OdDbBlockTableRecordPtr block =
          OdDbBlockTableRecord::cast(it->getRecordId().openObjectOrNull().get());
      // Only the model space and the paper space named by the database count as layouts; an entity
      // in any other block goes to the second map.
      const bool layout = block->objectId() == database->getModelSpaceId() ||
                          block->objectId() == database->getPaperSpaceId();
      for (OdDbObjectIteratorPtr entity = block->newIterator(); !entity->done(); entity->step()) {
        // Classified through classOf, so a dimension that loaded as a proxy is counted under its
        // original class.
        std::string name = classOf(entity->objectId().openObjectOrNull());
        if (old && name == "AcDbPolyline")
          name = "AcDb2dPolyline";
        // The filter comes before the increment because indexing a map creates the entry: without
        // it, uncounted classes would show up and the maps could not be equal.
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
  // Class by its run-time name, not by classOf: these dimensions were cast to OdDbDimension, so
  // they are no proxies.
  std::string className;
  // Stays empty when the dimension has no block that can be opened, which then fails the test for
  // the "*D" prefix.
  std::string blockName;
  bool ownBlock = false;
  // Element 0 is the dimension line point, elements 1 to 3 are the definition points 0 to 2.
  OdGePoint3d points[4];
};

// Removes leading blanks only, so " *D3" becomes "*D3" and blanks inside or at the end stay. A
// value of nothing but blanks becomes empty.
std::string trimmedValue(const std::string& value) {
  const auto first = value.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : value.substr(first);
}

// Collects the facts in model space order, which lets the caller compare two drawings index by
// index. Other entities are passed over and leave no gap in the numbering.
std::vector<DimensionFacts> dimensionFacts(OdDbDatabase* database) {
  std::vector<DimensionFacts> facts;
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
  // Opening the model space throws if it is missing, but an entity that cannot be opened gives a
  // null dimension and is skipped like any other class.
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
    // The points are read from the shared implementation and not through the class of each kind,
    // so one loop serves linear, angular, radial and ordinate dimensions alike.
    const OdDbDimensionImpl* impl = OdDbDimensionImpl::getImpl(dimension.get());
    fact.points[0] = impl->dimLinePoint();
    for (int i = 0; i < 3; ++i)
      fact.points[i + 1] = impl->definitionPoint(i);
    facts.push_back(fact);
  }
  return facts;
}

// The search from position 0 backwards can only match at the start of the name, so it is a prefix
// test: "*D12" counts, "A*D" does not.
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
  // The second value is the number of dimensions in the model space; without it, a load that
  // dropped dimensions would compare a shorter list with itself and pass.
  const std::pair<const char*, std::size_t> files[] = {{"libredwg/example_r12.dxf", 9},
                                                       {"acadsharp/sample_AC1009_ascii.dxf", 11}};
  for (const auto& [file, count] : files) {
    SCOPED_TRACE(file);
    const std::string text = readText(corpusPath(file));
    int fileBlocks = 0;
    const DxfGroups groups = parseGroups(text);
    // Counts the "*D" blocks straight from the file's groups, independent of the loader. From a
    // BLOCK record the inner loop runs to the next group 0, where the record ends, and looks at
    // the name in group 2; a group 2 of any other record is never reached.
    for (std::size_t i = 0; i + 1 < groups.size(); ++i)
      if (groups[i] == std::make_pair(0, std::string("BLOCK")))
        for (std::size_t j = i + 1; j < groups.size() && groups[j].first != 0; ++j)
          if (groups[j].first == 2 && trimmedValue(groups[j].second).rfind("*D", 0) == 0)
            ++fileBlocks;
    // This drawing is the source of both saves below. Its facts are taken once, before any
    // writing, so a save that changed the source would be noticed in the second comparison.
    const OdDbDatabasePtr source = scope.host().readDrawingStream(corpusStream(file));
    const std::vector<DimensionFacts> before = dimensionFacts(source.get());
    ASSERT_EQ(before.size(), count);
    for (const DimensionFacts& fact : before) {
      EXPECT_EQ(fact.blockName.rfind("*D", 0), 0u) << fact.className;
      EXPECT_TRUE(fact.ownBlock);
    }
    // Equal counts mean that binding neither added a block for a dimension nor removed one of the
    // file's.
    EXPECT_EQ(anonymousDimensionBlocks(source.get()), fileBlocks);

    // The size is asserted first because the loop indexes both lists; on a mismatch only this
    // lambda returns, and the other format is still tried.
    const auto compare = [&](OdDbDatabase* back) {
      const std::vector<DimensionFacts> after = dimensionFacts(back);
      ASSERT_EQ(after.size(), before.size());
      for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].className, before[i].className);
        EXPECT_EQ(after[i].blockName, before[i].blockName);
        // A small tolerance, as coordinates that went through text need not come back bit for bit.
        for (int p = 0; p < 4; ++p)
          EXPECT_TRUE(after[i].points[p].isEqualTo(before[i].points[p], OdGeTol(1e-9))) << p;
      }
    };
    {
      SCOPED_TRACE("R12 DXF");
      // The loaded drawing is a temporary. It lives until the end of the whole statement, which
      // covers the call to compare; storing the plain pointer for later would leave it dangling.
      compare(loadDxf(scope.host(), savedDxf(source.get(), OdDb::kAC1009)).get());
    }
    {
      SCOPED_TRACE("R12 DWG");
      const OdStreamBufPtr written = memoryStream(std::string());
      source->writeDrawing(written, OdDb::kDwg, OdDb::kAC1009);
      // Writing leaves the stream at its end, so it has to go back to the start before the reader
      // gets it.
      written->rewind();
      compare(scope.host().readDrawingStream(written.get()).get());
    }
  }
}

// Records of release 13 on are read once by the kind the loader expects (a block reference, the
// dimension kind read last); a record of another kind is read again by its own class, which
// then holds every group of it: its common part, its kind's part and the records after it.
TEST(DxfLegacyEntities, LaterRecordsOfAnotherKindThanExpectedReadWhole) {
  DxfEngineScope scope;
  const DxfGroups entity = {{100, "AcDbEntity"}, {8, "0"}};
  // Builds the three groups of a point from the code of its x: point(13, "4") gives 13 = 4, 23 =
  // 2, 33 = 0. With y and z fixed, x alone identifies the record a point came from.
  const auto point = [](int code, const std::string& x) {
    return DxfGroups{{code, x}, {code + 10, "2"}, {code + 20, "0"}};
  };
  struct Dimension {
    const char* kind;
    DxfGroups own; // the kind's subclasses
    const char* className;
    // A plain function pointer is enough because the lambdas in the table capture nothing. Each
    // one casts to the class of its own row, so it may only be called after the class was checked.
    OdGePoint3d (*probe)(const OdDbObject*); // a point of the kind's part
  };
  const auto aligned13 = [](const OdDbObject* o) {
    return OdDbAlignedDimension::cast(o)->firstExtensionOrigin();
  };
  // The order of the rows matters. The kind changes from nearly every record to the next, which
  // forces a second reading, while 33 after 1 is the same kind again. Flag bits are mixed in: 33 =
  // 32 + 1 is aligned and 70 = 64 + 6 is ordinate. Row i has x = i + 1, which the loop below
  // expects, so a new row needs the matching number.
  const Dimension dimensions[] = {
      {"0",
       concat({{{100, "AcDbAlignedDimension"}}, point(13, "1"), {{100, "AcDbRotatedDimension"}}}),
       "AcDbRotatedDimension",
       [](const OdDbObject* o) { return OdDbRotatedDimension::cast(o)->firstExtensionOrigin(); }},
      {"1", concat({{{100, "AcDbAlignedDimension"}}, point(13, "2")}), "AcDbAlignedDimension",
       aligned13},
      // The flag bits are no part of the kind.
      {"33", concat({{{100, "AcDbAlignedDimension"}}, point(13, "3")}), "AcDbAlignedDimension",
       aligned13},
      {"4", concat({{{100, "AcDbRadialDimension"}}, point(15, "4")}), "AcDbRadialDimension",
       [](const OdDbObject* o) { return OdDbRadialDimension::cast(o)->curvePoint(); }},
      {"3", concat({{{100, "AcDbDiametricDimension"}}, point(15, "5")}), "AcDbDiametricDimension",
       [](const OdDbObject* o) { return OdDbDiametricDimension::cast(o)->curvePoint(); }},
      {"5", concat({{{100, "AcDb3PointAngularDimension"}}, point(13, "6")}),
       "AcDb3PointAngularDimension",
       [](const OdDbObject* o) {
         return OdDb3PointAngularDimension::cast(o)->firstExtensionOrigin();
       }},
      {"2", concat({{{100, "AcDb2LineAngularDimension"}}, point(13, "7")}),
       "AcDb2LineAngularDimension",
       [](const OdDbObject* o) { return OdDb2LineAngularDimension::cast(o)->firstLineStart(); }},
      {"70", concat({{{100, "AcDbOrdinateDimension"}}, point(13, "8")}), "AcDbOrdinateDimension",
       [](const OdDbObject* o) { return OdDbOrdinateDimension::cast(o)->featureLocation(); }},
      {"0",
       concat({{{100, "AcDbAlignedDimension"}}, point(13, "9"), {{100, "AcDbRotatedDimension"}}}),
       "AcDbRotatedDimension",
       [](const OdDbObject* o) { return OdDbRotatedDimension::cast(o)->firstExtensionOrigin(); }},
  };
  // Puts the common dimension part before the groups of the kind. No handle is written, so a
  // second reading has to find the start of the record by its position in the stream.
  const auto dimension = [&](const std::string& kind, const std::string& text,
                             const DxfGroups& own) {
    return concat({{{0, "DIMENSION"}},
                   entity,
                   {{100, "AcDbDimension"}},
                   point(10, "0"),
                   {{70, kind}, {1, text}},
                   own});
  };
  DxfGroups records;
  // The text carries the row number. It lies in the common part and the probed point in the kind's
  // part, so together they show that both parts come from the same record.
  for (std::size_t i = 0; i < std::size(dimensions); ++i) {
    const Dimension& row = dimensions[i];
    records = concat({records, dimension(row.kind, "text " + std::to_string(i), row.own)});
  }
  // A kind that names no class fails alone; the next record reads as before.
  records =
      concat({records,
              dimension("7", "none", {}),
              dimension("1", "after", concat({{{100, "AcDbAlignedDimension"}}, point(13, "10")})),
              // An insert among them: records without handles read from their own start too.
              {{0, "INSERT"}},
              entity,
              {{100, "AcDbBlockReference"}},
              point(10, "11"),
              {{0, "EOF"}}});

  // One reader for all records, because the expected kind is remembered by the loader from one
  // record to the next.
  RecordReader reader(scope, OdDb::kAC1015, records);
  for (std::size_t i = 0; i < std::size(dimensions); ++i) {
    const Dimension& row = dimensions[i];
    SCOPED_TRACE(std::string("kind ") + row.kind + ", record " + std::to_string(i));
    const OdDbObjectPtr object = reader.next();
    ASSERT_FALSE(object.isNull());
    // Asserted and not merely expected: the probe casts to this class and uses the result without
    // a test for null.
    ASSERT_EQ(classOf(object), row.className);
    // After a second reading the id has to lead to the new object and no longer to the one made
    // for the expected kind.
    EXPECT_EQ(object->objectId().stub()->object(), object.get());
    EXPECT_EQ(narrow(OdDbDimension::cast(object)->dimensionText()), "text " + std::to_string(i));
    EXPECT_EQ(row.probe(object.get()), OdGePoint3d(double(i + 1), 2, 0));
  }
  // Kind 7 names no class and gives null. The call still consumes the record, so the next one
  // returns the dimension after it.
  EXPECT_TRUE(reader.next().isNull());
  const OdDbAlignedDimensionPtr after = OdDbAlignedDimension::cast(reader.next());
  ASSERT_FALSE(after.isNull());
  EXPECT_EQ(narrow(after->dimensionText()), "after");
  EXPECT_EQ(after->firstExtensionOrigin(), OdGePoint3d(10, 2, 0));
  const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(reader.next());
  ASSERT_FALSE(reference.isNull());
  EXPECT_EQ(reference->position(), OdGePoint3d(11, 2, 0));
  // One message for all the records read, although several were read twice: changing the class is
  // normal work and is not reported.
  EXPECT_EQ(scope.host().m_texts.size(), 1u);

  // Block references take the attributes after them; a multiple insert is read again as one,
  // attributes and all.
  int handle = 0x100;
  // Counts up from 0x100, so the records get the handles 100, 101, 102 and so on. The calls inside
  // a braced list run from left to right, which keeps the handles in file order.
  const auto head = [&](const char* name) {
    return DxfGroups{{0, name}, {5, narrow(OdDbHandle(OdUInt64(handle++)).toHexString())}};
  };
  const auto attribute = [&](const std::string& tag) {
    return concat({head("ATTRIB"),
                   entity,
                   {{100, "AcDbText"}},
                   point(10, "0"),
                   {{40, "1"}, {1, "value"}, {100, "AcDbAttribute"}, {2, tag}, {70, "0"}}});
  };
  // A function and not a constant, because each SEQEND needs a handle of its own.
  const auto seqEnd = [&] { return concat({head("SEQEND"), entity}); };
  // A whole file: every record read from its own start, no group of it outside its markers.
  scope.host().m_texts.clear();
  // Four entities: an insert with two attributes, a multiple insert with one, an insert without
  // group 66, and a line. The insert without attributes is directly followed by the line, which it
  // must not take for its own.
  const OdDbDatabasePtr drawing = loadDxf(
      scope.host(), dxfFile("AC1015", {},
                            dxfSection("ENTITIES", concat({head("INSERT"),
                                                           entity,
                                                           {{100, "AcDbBlockReference"}, {66, "1"}},
                                                           point(10, "1"),
                                                           attribute("A"),
                                                           attribute("B"),
                                                           seqEnd(),
                                                           head("INSERT"),
                                                           entity,
                                                           {{100, "AcDbMInsertBlock"}, {66, "1"}},
                                                           point(10, "2"),
                                                           {{70, "3"}, {71, "2"}},
                                                           attribute("C"),
                                                           seqEnd(),
                                                           head("INSERT"),
                                                           entity,
                                                           {{100, "AcDbBlockReference"}},
                                                           point(10, "3"),
                                                           head("LINE"),
                                                           entity,
                                                           {{100, "AcDbLine"}},
                                                           point(10, "4"),
                                                           point(11, "5")}))));
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(drawing->getModelSpaceId().openObjectOrNull());
  ASSERT_FALSE(space.isNull());
  OdDbObjectIteratorPtr entities = space->newIterator();
  // Returns null at the end of the block instead of stepping past it, so a missing entity shows as
  // a failed assertion at the place where it was expected.
  const auto nextEntity = [&]() {
    if (entities->done())
      return OdDbObjectPtr();
    const OdDbObjectPtr found = entities->objectId().openObjectOrNull();
    entities->step();
    return found;
  };
  // The messages were cleared before the load, so these belong to this file alone. A second
  // reading that began at a wrong group would meet data outside its subclass and be reported with
  // these words.
  for (const OdString& text : scope.host().m_texts)
    EXPECT_EQ(narrow(text).find("subclass markers"), std::string::npos) << narrow(text);
  // Lists the tags in the order of the attributes, with "?" for one that cannot be opened. The
  // owner is checked too: when an insert is read again as another class, its attributes have to
  // belong to the object that is finally under the id.
  const auto tags = [](const OdDbBlockReference* reference) {
    std::vector<std::string> found;
    for (OdDbObjectIteratorPtr it = reference->attributeIterator(); !it->done(); it->step()) {
      const OdDbAttributePtr owned = OdDbAttribute::cast(it->objectId().openObjectOrNull());
      found.push_back(owned.isNull() ? "?" : narrow(owned->tag()));
      EXPECT_TRUE(!owned.isNull() && owned->ownerId() == reference->objectId());
    }
    return found;
  };
  const OdDbObjectPtr first = nextEntity();
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(classOf(first), "AcDbBlockReference");
  EXPECT_EQ(OdDbBlockReference::cast(first)->position(), OdGePoint3d(1, 2, 0));
  EXPECT_EQ(tags(OdDbBlockReference::cast(first)), (std::vector<std::string>{"A", "B"}));

  // The loader expected a plain block reference here, so this is the record that is read twice.
  // Its attribute must appear once, not once per reading.
  const OdDbObjectPtr second = nextEntity();
  ASSERT_FALSE(second.isNull());
  ASSERT_EQ(classOf(second), "AcDbMInsertBlock");
  EXPECT_EQ(second->objectId().stub()->object(), second.get());
  const OdDbMInsertBlockPtr array = OdDbMInsertBlock::cast(second);
  EXPECT_EQ(array->columns(), 3);
  EXPECT_EQ(array->rows(), 2);
  EXPECT_EQ(array->position(), OdGePoint3d(2, 2, 0));
  EXPECT_EQ(tags(array), std::vector<std::string>{"C"});

  const OdDbObjectPtr third = nextEntity();
  ASSERT_FALSE(third.isNull());
  EXPECT_EQ(classOf(third), "AcDbBlockReference");
  EXPECT_EQ(OdDbBlockReference::cast(third)->position(), OdGePoint3d(3, 2, 0));
  // No attributes: neither those of the insert before it nor the line after it were attached.
  EXPECT_TRUE(tags(OdDbBlockReference::cast(third)).empty());
  // The line as a separate entity shows that the inserts consumed exactly their own records.
  const OdDbObjectPtr line = nextEntity();
  ASSERT_FALSE(line.isNull());
  EXPECT_EQ(classOf(line), "AcDbLine");
}

// An object's DXF groups as text, ids by their handles.
std::string groupsText(const OdDbObject* object) {
  std::string text;
  // One line per group, the code and then the value, such as "8 0" for the layer. Two objects with
  // equal text have the same groups in the same order.
  for (OdResBufPtr group = oddbObjectToResBufChain(object, OdString(u"*")); !group.isNull();
       group = group->next()) {
    text += std::to_string(group->groupCode()) + " ";
    // The kind of value follows from the group code alone and decides which getter fits; a getter
    // of another kind would not suit the stored value.
    switch (oddbDxfCodeValueType(group->groupCode())) {
    case OdDxfValueKind::SoftPointer:
    case OdDxfValueKind::HardPointer:
    case OdDxfValueKind::SoftOwner:
    case OdDxfValueKind::HardOwner:
      // A pointer group holds an id, or the handle it was given.
      try {
        text += narrow(group->storedObjectId().getHandle().toHexString());
      } catch (const OdError&) {
        text += narrow(group->getHandle().toHexString());
      }
      break;
    // Written with the six decimals of std::to_string, so 1.5 reads "1.500000".
    case OdDxfValueKind::Real:
    case OdDxfValueKind::Angle:
      text += std::to_string(group->getDouble());
      break;
    case OdDxfValueKind::Point: {
      const OdGePoint3d& point = group->getPoint3d();
      text +=
          std::to_string(point.x) + "," + std::to_string(point.y) + "," + std::to_string(point.z);
      break;
    }
    // Integers of all widths and booleans are widened to 64 bits, so one getter covers them.
    case OdDxfValueKind::Int8:
    case OdDxfValueKind::Int16:
    case OdDxfValueKind::Int32:
    case OdDxfValueKind::Int64:
    case OdDxfValueKind::Boolean:
      text += std::to_string(group->getInt64());
      break;
    // Binary data is represented by its length, not by its bytes.
    case OdDxfValueKind::Binary:
      text += std::to_string(group->getBinaryChunk().length()) + " bytes";
      break;
    case OdDxfValueKind::NoValue:
      break;
    case OdDxfValueKind::ObjectHandle:
      text += narrow(group->getHandle().toHexString());
      break;
    // Kinds not named above are read as strings, such as names and texts.
    default:
      text += narrow(group->getString());
      break;
    }
    text += "\n";
  }
  return text;
}

// A block reference read: its groups, its attributes' groups and owners, and its state.
std::string referenceText(const OdDbObject* object) {
  // A missing object becomes ordinary text, so the comparison fails with a readable difference
  // instead of stopping the test.
  if (!object)
    return "none";
  std::string text = groupsText(object);
  const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(object);
  // Attributes are written with their own groups and with whether their owner is this object, as
  // the reference's groups alone do not show either.
  for (OdDbObjectIteratorPtr it = reference->attributeIterator(); !it->done(); it->step()) {
    const OdDbObjectPtr attribute = it->objectId().openObjectOrNull();
    text += "attribute " + (attribute.isNull() ? std::string("?") : groupsText(attribute));
    text += attribute->ownerId() == object->objectId() ? "owned\n" : "not owned\n";
  }
  // How the object is left after loading: its open mode and its new and modified marks. Groups
  // could agree while one way of reading leaves the object marked as changed.
  text += std::string(object->isWriteEnabled() ? "write" : "read") +
          (object->isNewObject() ? " new" : "") + (object->isAnyModified() ? " modified" : "");
  return text;
}

// Later INSERT records are read by their block reference itself; it ends as the record's wrapper
// leaves it: the same groups, attributes and state, a multiple insert made the same way.
TEST(DxfLegacyEntities, InsertRecordsReadAsTheirWrapperReadsThem) {
  DxfEngineScope scope;
  const DxfGroups entity = {{100, "AcDbEntity"}, {8, "0"}};
  // Handles are fixed by the caller here, because the texts compared contain them: the same record
  // is read into two drawings and has to get the same handle in both.
  const auto attribute = [&](const std::string& handle, const std::string& tag) {
    return concat({{{0, "ATTRIB"}, {5, handle}},
                   entity,
                   {{100, "AcDbText"}, {10, "1"}, {20, "2"}, {30, "0"}, {40, "1"}, {1, "v"}},
                   {{100, "AcDbAttribute"}, {2, tag}, {70, "0"}}});
  };
  const DxfGroups seqEnd = concat({{{0, "SEQEND"}, {5, "1F0"}}, entity});
  // Follows the inserts without attributes, so a record comes after them that is no part of them.
  const DxfGroups line =
      concat({{{0, "LINE"}, {5, "1F1"}}, entity, {{100, "AcDbLine"}, {10, "0"}, {11, "1"}}});
  struct Row {
    const char* what;
    DxfGroups groups;
  };
  const Row rows[] = {
      {"plain", concat({{{0, "INSERT"}, {5, "1A0"}},
                        entity,
                        {{100, "AcDbBlockReference"}, {10, "1"}, {20, "2"}, {41, "2"}, {50, "30"}},
                        line})},
      {"attributes", concat({{{0, "INSERT"}, {5, "1A0"}},
                             entity,
                             {{100, "AcDbBlockReference"}, {66, "1"}, {10, "3"}},
                             attribute("1B0", "A"),
                             attribute("1B1", "B"),
                             seqEnd})},
      {"multiple insert", concat({{{0, "INSERT"}, {5, "1A0"}},
                                  entity,
                                  {{100, "AcDbMInsertBlock"}, {66, "1"}, {10, "4"}},
                                  {{70, "3"}, {71, "2"}, {44, "1.5"}},
                                  attribute("1B0", "C"),
                                  seqEnd})},
      {"extended data", concat({{{0, "INSERT"}, {5, "1A0"}},
                                entity,
                                {{100, "AcDbBlockReference"}, {10, "5"}},
                                {{1001, "ACAD"}, {1000, "text"}},
                                line})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const DxfGroups groups = concat({row.groups, {{0, "EOF"}}});
    // First way: the loader reads the record and chooses the class itself.
    RecordReader direct(scope, OdDb::kAC1015, groups);
    const OdDbObjectPtr read = direct.next();

    // Second way, with a drawing and a stream of its own, as the handles are the same and would
    // collide in one drawing.
    RecordReader wrapped(scope, OdDb::kAC1015, groups);
    OdDbCommonDxfFilerImpl* dxf = wrapped.loader()->filer();
    // Does by hand what precedes the reading of an object: takes the record name from group 0 and
    // the handle from group 5. The order is fixed, since the filer only moves forward and readDxf
    // has to start right after the handle.
    ASSERT_EQ(dxf->nextItem(), 0);
    ASSERT_EQ(narrow(dxf->readStringValue()), "INSERT");
    ASSERT_EQ(dxf->nextItem(), 5);
    const OdDbObjectId id = wrapped.database()->getObjectIdByHandle(dxf->readHandle(), true);
    const OdSmartPtr<OdDbDxfInsert> wrapper = OdDbDxfInsert::createObject();
    // The wrapper must be bound to the id before it reads, because it passes that id, with the
    // record's handle, on to the real entity.
    id.bindObject(wrapper.get());
    ASSERT_EQ(wrapper->readDxf(dxf), eOk);
    // The wrapper has given up its place by now, so the result is taken from the id and not from
    // the wrapper pointer.
    const OdDbObjectPtr byWrapper = OdDbObject::cast(id.stub()->object());

    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read->objectId().stub()->object(), read.get());
    // One comparison covers groups, attributes, owners and state; a difference shows as text in
    // the failure message.
    EXPECT_EQ(referenceText(read), referenceText(byWrapper));
  }
}

// A dimension's overrides (its "ACAD" extended data) after a load: a damaged real takes its
// default, with a warning, and DIMUNIT becomes the variables that follow it.
TEST(DxfLegacyEntities, DimensionOverridesAreRepairedAndConvertedOnLoad) {
  DxfEngineScope scope;
  // Inside the braces the extended data comes in pairs: a 1070 with the code of the variable, then
  // its value. Code 40 has the value 1e200, far outside a usable scale, and code 270 has the value
  // 4.
  const DxfGroups record = {{0, "DIMENSION"},
                            {100, "AcDbEntity"},
                            {8, "0"},
                            {100, "AcDbDimension"},
                            {10, "0"},
                            {20, "0"},
                            {30, "0"},
                            {70, "1"},
                            {100, "AcDbAlignedDimension"},
                            {13, "1"},
                            {23, "0"},
                            {33, "0"},
                            {14, "5"},
                            {24, "0"},
                            {34, "0"},
                            {1001, "ACAD"},
                            {1000, "DSTYLE"},
                            {1002, "{"},
                            {1070, "40"},
                            {1040, "1e200"},
                            {1070, "270"},
                            {1070, "4"},
                            {1002, "}"}};
  const OdDbDatabasePtr database =
      loadDxf(scope.host(), dxfFile("AC1015", {}, dxfSection("ENTITIES", record)));
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
  ASSERT_FALSE(space.isNull());
  OdDbObjectIteratorPtr it = space->newIterator();
  ASSERT_FALSE(it->done());
  // The dimension is the only entity in the file, so the first one of the model space is the one
  // to look at.
  const OdDbAlignedDimensionPtr read =
      OdDbAlignedDimension::cast(it->objectId().openObjectOrNull());
  ASSERT_FALSE(read.isNull());
  // The damaged override is still present, with the value 1.0 in place of 1e200; it is repaired
  // and not removed.
  const OdResBufPtr scale = oddbGetDimVarOverride(read, 40);
  ASSERT_FALSE(scale.isNull());
  EXPECT_EQ(scale->getDouble(), 1.0);
  // Code 270 is gone after the conversion and 277 stands in its stead, although the record never
  // contained it.
  EXPECT_TRUE(oddbGetDimVarOverride(read, 270).isNull());
  EXPECT_FALSE(oddbGetDimVarOverride(read, 277).isNull());
  // One message that mentions the number of the repaired variable is enough; its wording and the
  // other messages are left open.
  bool warned = false;
  for (const OdString& text : scope.host().m_texts)
    warned = warned || narrow(text).find("40") != std::string::npos;
  EXPECT_TRUE(warned);
}

} // namespace
