// The standard arrowhead blocks: made by name the first time a drawing needs them, found again by
// any spelling, and named back for older formats.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbDxfLoader.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbStandardArrowBlocks.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "geometry/values/OdGePoint2d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace dbobject_test;

// Builds arrowhead blocks in a fresh drawing and checks their geometry, name lookup, older-format
// names and conversion, and their creation from a loaded dimension style. Each test owns one of
// these fixtures; blocks are counted through the block table, and shapesOf turns a block's
// entities into plain kinds and numbers that can be compared with literal tables. Order matters
// within a test, because a block once made or added is found by every later lookup in that
// drawing.
struct ArrowFixture {
  ArrowFixture() : database(scope.host().createDatabase(true, 0)) {}

  // Adds an empty block under exactly this name, bypassing the arrowhead functions, so a test can
  // plant blocks that they must find or leave alone.
  OdDbObjectId addBlock(const OdChar* name) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(OdString(name));
    return oddbSymbolTableAdd(database->getBlockTableId(), block.get());
  }
  // Tests compare the size of this list before and after a call to prove that a lookup made no
  // block.
  std::vector<OdDbObjectId> blocks() const {
    std::vector<OdDbObjectId> ids;
    const OdSmartPtr<OdDbSymbolTable> table = oddbOpenSymbolTable(database->getBlockTableId());
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step())
      ids.push_back(it->getRecordId());
    return ids;
  }
  static OdString nameOf(const OdDbObjectId& id) { return oddbSymbolRecordName(id); }

  // Must stay declared before the database: the constructor creates the database through this
  // scope's host, and members are destroyed in reverse order, so the database pointer goes first.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
};

// One entity of a block as the geometry table gives it: its kind and numbers, with its
// properties checked on the way.
struct Shape {
  char kind; // L line, C circle, A arc, P polyline, S solid
  // The layout depends on the kind: a line has start and end x, y; a circle has center and radius;
  // an arc adds its start and end angles; a polyline has closed flag, constant width, then x, y
  // and bulge per vertex; a solid has four corners. Z is left out.
  std::vector<double> numbers;

  // Numbers are compared exactly, without a tolerance, so the expected tables must hold the very
  // values the blocks are built with.
  bool operator==(const Shape& other) const {
    return kind == other.kind && numbers == other.numbers;
  }
};

// Lets a failed comparison print the shapes as text. It has to live in the same namespace as Shape
// for the test library to find it.
std::ostream& operator<<(std::ostream& out, const Shape& shape) {
  out << shape.kind;
  for (double number : shape.numbers)
    out << ' ' << number;
  return out;
}

// Tries each entity class in turn and flattens the first that matches. Color and linetype must be
// ByBlock for every kind, but the lineweight differs: ByBlock for lines, arcs and circles, ByLayer
// for polylines and solids. These checks do not stop the test, so a shape is returned even when
// one fails.
Shape shapeOf(const OdDbEntity* entity, OdDbDatabase* database) {
  EXPECT_EQ(entity->color().colorMethod(), OdCmPackedColor::kByBlock);
  EXPECT_EQ(entity->linetypeId(), database->getLinetypeByBlockId());
  if (const OdDbLinePtr line = OdDbLine::cast(entity)) {
    EXPECT_EQ(entity->lineWeight(), OdDb::kLnWtByBlock);
    const OdGePoint3d start = line->startPoint();
    const OdGePoint3d end = line->endPoint();
    return {'L', {start.x, start.y, end.x, end.y}};
  }
  if (const OdDbArcPtr arc = OdDbArc::cast(entity)) {
    EXPECT_EQ(entity->lineWeight(), OdDb::kLnWtByBlock);
    const OdGePoint3d center = arc->center();
    return {'A', {center.x, center.y, arc->radius(), arc->startAngle(), arc->endAngle()}};
  }
  if (const OdDbCirclePtr circle = OdDbCircle::cast(entity)) {
    EXPECT_EQ(entity->lineWeight(), OdDb::kLnWtByBlock);
    const OdGePoint3d center = circle->center();
    return {'C', {center.x, center.y, circle->radius()}};
  }
  if (const OdDbPolylinePtr polyline = OdDbPolyline::cast(entity)) {
    EXPECT_EQ(entity->lineWeight(), OdDb::kLnWtByLayer);
    // Width must be held once as the constant width, not vertex by vertex, since only the constant
    // one is recorded.
    EXPECT_FALSE(polyline->hasWidth());
    Shape shape{'P', {polyline->isClosed() ? 1.0 : 0.0, polyline->getConstantWidth()}};
    for (OdUInt32 i = 0; i < polyline->numVerts(); ++i) {
      OdGePoint2d point;
      polyline->getPointAt(i, point);
      shape.numbers.insert(shape.numbers.end(), {point.x, point.y, polyline->getBulgeAt(i)});
    }
    return shape;
  }
  if (const OdDbSolidPtr solid = OdDbSolid::cast(entity)) {
    EXPECT_EQ(entity->lineWeight(), OdDb::kLnWtByLayer);
    Shape shape{'S', {}};
    for (OdUInt16 i = 0; i < 4; ++i) {
      OdGePoint3d corner;
      solid->getPointAt(i, corner);
      shape.numbers.insert(shape.numbers.end(), {corner.x, corner.y});
    }
    return shape;
  }
  // An unknown class fails the test and yields kind '?', which matches no expected row.
  ADD_FAILURE() << "unexpected entity";
  return {'?', {}};
}

// Shapes come back in the block's own entity order, so the expected tables fix the order of the
// entities as well as their geometry.
std::vector<Shape> shapesOf(const OdDbObjectId& blockId, OdDbDatabase* database) {
  std::vector<Shape> shapes;
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(blockId.openObjectOrThrow(OdDb::kForRead).get());
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    shapes.push_back(shapeOf(OdDbEntity::cast(it->entity().get()).get(), database));
  return shapes;
}

TEST(DimArrowBlocks, StandardBlocksHaveTheirGeometry) {
  const double c = 0.166667;
  // Half the opening at distance 1 from the tip: 0.267949 is the tangent of 15 degrees, so the two
  // sides of "_Open30" enclose 30 degrees.
  const double h = 0.267949;
  // This is the tangent of 30 degrees. With corners (0, d), (-1, 0) and (0, -d), each side is
  // about 1.1547 long, so the datum triangle is equilateral.
  const double d = 0.57735;
  const double r = 0.45416667;
  // The line for arrowheads whose body reaches x = -0.5: it starts at that edge, not at the
  // origin, and ends at -1.
  const Shape tail05{'L', {-0.5, 0, -1, 0}};
  struct Row {
    const OdChar* name;
    std::vector<Shape> shapes;
  };
  // In the "_Dot" row, the closed polyline joins (-0.25, 0) and (0.25, 0) by two half circles of
  // bulge 1, giving a path of radius 0.25. Its width of 0.5 reaches 0.25 to either side, which
  // fills a disc of radius 0.5. In "_Integral" the second arc is the first turned by half a
  // circle: its center is negated and its angles are larger by pi.
  const Row rows[] = {
      {u"_None", {}},
      {u"_Closed",
       {{'L', {-1, c, 0, 0}}, {'L', {0, 0, -1, -c}}, {'L', {-1, c, -1, -c}}, {'L', {0, 0, -1, 0}}}},
      {u"_ClosedBlank", {{'L', {-1, c, 0, 0}}, {'L', {0, 0, -1, -c}}, {'L', {-1, c, -1, -c}}}},
      {u"_Dot", {{'P', {1, 0.5, -0.25, 0, 1, 0.25, 0, 1}}, tail05}},
      {u"_DotSmall", {{'P', {1, 0.5, -0.0625, 0, 1, 0.0625, 0, 1}}}},
      {u"_DotBlank", {{'C', {0, 0, 0.5}}, tail05}},
      {u"_Oblique", {{'L', {-0.5, -0.5, 0.5, 0.5}}}},
      {u"_ArchTick", {{'P', {0, 0.15, -0.5, -0.5, 0, 0.5, 0.5, 0}}}},
      {u"_Open", {{'L', {-1, c, 0, 0}}, {'L', {-1, -c, 0, 0}}, {'L', {0, 0, -1, 0}}}},
      {u"_Open90", {{'L', {-0.5, 0.5, 0, 0}}, {'L', {0, 0, -0.5, -0.5}}, {'L', {0, 0, -1, 0}}}},
      {u"_Open30", {{'L', {-1, h, 0, 0}}, {'L', {0, 0, -1, -h}}, {'L', {0, 0, -1, 0}}}},
      {u"_Origin", {{'C', {0, 0, 0.5}}, {'L', {0, 0, -1, 0}}}},
      {u"_Origin2", {{'C', {0, 0, 0.5}}, {'C', {0, 0, 0.25}}, tail05}},
      {u"_Small", {{'C', {0, 0, 0.25}}}},
      {u"_BoxFilled", {{'S', {-0.5, 0.5, 0.5, 0.5, -0.5, -0.5, 0.5, -0.5}}, tail05}},
      {u"_BoxBlank",
       {{'L', {-0.5, -0.5, 0.5, -0.5}},
        {'L', {0.5, -0.5, 0.5, 0.5}},
        {'L', {0.5, 0.5, -0.5, 0.5}},
        {'L', {-0.5, 0.5, -0.5, -0.5}},
        tail05}},
      {u"_DatumFilled", {{'S', {0, d, -1, 0, 0, -d, 0, -d}}}},
      {u"_DatumBlank", {{'L', {0, d, -1, 0}}, {'L', {-1, 0, 0, -d}}, {'L', {0, -d, 0, d}}}},
      {u"_Integral",
       {{'A', {0.444888, -0.091335, r, 1.780235837034216, 2.9321531433504737}},
        {'A', {-0.444888, 0.091335, r, 4.921828490624009, 6.073745796940266}}}},
  };
  ArrowFixture f;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(OdString(row.name).ansiChars()));
    // Asked without the underscore and in another case: the block keeps the list's spelling.
    const OdString asked = OdString(row.name + 1);
    OdString lower = asked;
    lower.convertToLower();
    const OdDbObjectId id = oddbFindOrCreateArrowBlock(lower, f.database.get());
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(f.nameOf(id), OdString(row.name));
    // For "_None" the expected list is empty: the block exists and has an id but holds no entity.
    EXPECT_EQ(shapesOf(id, f.database.get()), row.shapes);
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(id.openObjectOrThrow(OdDb::kForWrite).get());
    // A block made here needs its begin and end entities too, even when it holds no geometry.
    EXPECT_FALSE(block->openBlockBegin().isNull());
    EXPECT_FALSE(block->openBlockEnd().isNull());
  }
  // Every name again: nothing more is made.
  const std::size_t count = f.blocks().size();
  for (const Row& row : rows)
    EXPECT_FALSE(oddbFindOrCreateArrowBlock(OdString(row.name), f.database.get()).isNull());
  EXPECT_EQ(f.blocks().size(), count);
}

TEST(DimArrowBlocks, NamesAreFoundBeforeAnythingIsMade) {
  ArrowFixture f;
  const std::size_t initial = f.blocks().size();
  // "Closed" makes "_Closed"; any spelling of either finds it.
  const OdDbObjectId closed = oddbFindOrCreateArrowBlock(u"Closed", f.database.get());
  EXPECT_EQ(f.nameOf(closed), OdString(u"_Closed"));
  EXPECT_EQ(f.blocks().size(), initial + 1);
  for (const OdChar* name : {u"_CLOSED", u"closed", u"_closed"}) {
    EXPECT_EQ(oddbFindOrCreateArrowBlock(OdString(name), f.database.get()), closed);
    EXPECT_EQ(oddbFindArrowBlock(OdString(name), f.database.get()), closed);
  }
  EXPECT_EQ(f.blocks().size(), initial + 1);

  // The default arrowhead and names of nothing give null and make nothing.
  for (const OdChar* name : {u"", u".", u"Unknown", u"_Unknown"}) {
    SCOPED_TRACE(std::string(OdString(name).ansiChars()));
    EXPECT_TRUE(oddbFindOrCreateArrowBlock(OdString(name), f.database.get()).isNull());
  }
  // The find-only function makes nothing even for a standard name. This has to come before "_Dot"
  // is added below.
  EXPECT_TRUE(oddbFindArrowBlock(u"Dot", f.database.get()).isNull());
  EXPECT_EQ(f.blocks().size(), initial + 1);

  // The drawing's own blocks come first, whatever they hold.
  const OdDbObjectId foo = f.addBlock(u"Foo");
  const OdDbObjectId bar = f.addBlock(u"_Bar");
  const OdDbObjectId ownDot = f.addBlock(u"_Dot");
  EXPECT_EQ(oddbFindOrCreateArrowBlock(u"Foo", f.database.get()), foo);
  EXPECT_EQ(oddbFindOrCreateArrowBlock(u"Bar", f.database.get()), bar);
  // "dot" reaches "_Dot" by ignoring case and trying the added underscore, so the drawing's empty
  // block wins over the standard one.
  EXPECT_EQ(oddbFindOrCreateArrowBlock(u"dot", f.database.get()), ownDot);
  // Still empty: finding an existing block does not fill in the standard geometry.
  EXPECT_TRUE(shapesOf(ownDot, f.database.get()).empty());
  // A name with "_" is not looked up with a second one.
  EXPECT_TRUE(oddbFindArrowBlock(u"_Foo", f.database.get()).isNull());

  EXPECT_THROW(oddbFindArrowBlock(u"Closed", nullptr), OdError);
  EXPECT_THROW(oddbFindOrCreateArrowBlock(u"Closed", nullptr), OdError);
  // Only names in the standard list can be created; the drawing's own "Foo" does not help, as this
  // call returns null rather than finding it.
  EXPECT_TRUE(oddbCreateStandardArrowBlock(u"Foo", f.database.get()).isNull());
}

TEST(DimArrowBlocks, NamesForOlderFormatsAndTheUntrimmedGroup) {
  ArrowFixture f;
  const OdDbObjectId dotSmall = oddbFindOrCreateArrowBlock(u"DotSmall", f.database.get());
  EXPECT_EQ(oddbArrowBlockDxfName(dotSmall), OdString(u"DotSmall"));
  EXPECT_EQ(oddbArrowBlockDxfName(OdDbObjectId()), OdString());
  // Just one leading underscore is removed, so "__Twice" keeps its second. A name without any,
  // such as "Plain", passes unchanged.
  EXPECT_EQ(oddbArrowBlockDxfName(f.addBlock(u"__Twice")), OdString(u"_Twice"));
  EXPECT_EQ(oddbArrowBlockDxfName(f.addBlock(u"Plain")), OdString(u"Plain"));
  // An id that leads to a layer instead of a block gives an empty name, like a null id.
  EXPECT_EQ(oddbArrowBlockDxfName(f.database->getLayerZeroId()), OdString());

  struct Row {
    const OdChar* name;
    bool untrimmed;
  };
  // The group is matched without regard to case and with at most one leading underscore: "small"
  // and "_SMALL" belong to it, "__Small" does not.
  for (const Row& row :
       {Row{u"_Small", true}, Row{u"_SMALL", true}, Row{u"small", true}, Row{u"Integral", true},
        Row{u"_None", true}, Row{u"ArchTick", true}, Row{u"_Oblique", true}, Row{u"DotSmall", true},
        Row{u"_Closed", false}, Row{u"_Dot", false}, Row{u"_DotBlank", false}, Row{u"", false},
        Row{u"__Small", false}}) {
    SCOPED_TRACE(std::string(OdString(row.name).ansiChars()));
    EXPECT_EQ(oddbIsUntrimmedArrowName(OdString(row.name)), row.untrimmed);
  }
}

TEST(DimArrowBlocks, BlocksMadeForAnOlderSavedDrawingAreConverted) {
  ArrowFixture f;
  // Never saved: the new block is left as it is made.
  const OdDbObjectId fresh = oddbFindOrCreateArrowBlock(u"Dot", f.database.get());
  // The kWritten flag is the sign of the conversion this test looks for; a block left as made does
  // not have it.
  EXPECT_FALSE(fresh.stub()->hasFlag(OdDbStub::kWritten));
  ASSERT_EQ(shapesOf(fresh, f.database.get()).size(), 2u);
  EXPECT_EQ(shapesOf(fresh, f.database.get())[0].kind, 'P');
  // Last saved as R13: the block gets that release's conversion.
  OdDbDatabaseImpl::getImpl(f.database.get())->m_lastSavedAsVersion = OdDb::kAC1012;
  // Each step asks for a different arrowhead, because one already in the drawing would be returned
  // without being made, and no conversion would be seen.
  const OdDbObjectId old = oddbFindOrCreateArrowBlock(u"Closed", f.database.get());
  EXPECT_TRUE(old.stub()->hasFlag(OdDbStub::kWritten));
  // Last saved as R14: no conversion.
  OdDbDatabaseImpl::getImpl(f.database.get())->m_lastSavedAsVersion = OdDb::kAC1014;
  const OdDbObjectId newer = oddbFindOrCreateArrowBlock(u"Open", f.database.get());
  EXPECT_FALSE(newer.stub()->hasFlag(OdDbStub::kWritten));
}

// A DXF style naming "_Dot" before the drawing has blocks gets it made when the load ends.
TEST(DimArrowBlocks, StyleNamesBoundWhenLoadingEndsMakeTheBlock) {
  ArrowFixture f;
  OdDbDimStyleTableRecordPtr record = OdDbDimStyleTableRecord::createObject();
  record->setName(u"Late");
  const OdDbObjectId id = oddbSymbolTableAdd(f.database->getDimStyleTableId(), record.get());
  const OdDbDxfLoaderPtr loader = OdRxObjectImpl<OdDbDxfLoader>::createObject();
  const auto dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database.get());
  // The loader has to be attached before reading, since it keeps the names that cannot be resolved
  // yet until the load ends.
  dxf->setController(loader.get());
  dxf->writeString(100, OdString(u"AcDbSymbolTableRecord"));
  dxf->writeString(100, OdString(u"AcDbDimStyleTableRecord"));
  dxf->writeString(2, OdString(u"Late"));
  dxf->writeInt16(70, 0);
  // Group 5 carries the DIMBLK name, as the check on dimblk at the end shows.
  dxf->writeString(5, OdString(u"_Dot"));
  dxf->writeObjectId(340, f.database->getTextStyleStandardId());
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(f.database.get());
  const OdDbObjectId blocks = impl->m_blockTableId;
  // With no block table id, the style is read as if its blocks had not arrived, so "_Dot" cannot
  // be bound at once.
  impl->m_blockTableId = OdDbObjectId();
  // The same filer serves both ways: the groups written above are now read back from the start.
  dxf->rewind();
  ASSERT_EQ(record->readDxfFields(dxf.get()), eOk);
  // Gives up the test's pointer to the record, so that it can be opened again by id once the load
  // is resolved.
  record.release();
  impl->m_blockTableId = blocks;
  // Reading alone made no block; the name is only waiting. The table id had to be restored first
  // for this lookup to work.
  EXPECT_TRUE(oddbFindArrowBlock(u"_Dot", f.database.get()).isNull());
  loader->resolveLoadResolvers();
  const OdDbObjectId dot = oddbFindArrowBlock(u"_Dot", f.database.get());
  ASSERT_FALSE(dot.isNull());
  // The style now points to the block made at the end of the load, so the postponed name was both
  // created and bound.
  EXPECT_EQ(OdDbDimStyleTableRecord::cast(id.openObjectOrThrow())->dimblk(), dot);
  const std::vector<Shape> shapes = shapesOf(dot, f.database.get());
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0], (Shape{'P', {1, 0.5, -0.25, 0, 1, 0.25, 0, 1}}));
}

// An R13 or R14 header keeps the arrowhead names its file gave while they still lead to the
// header's blocks; writing it makes no block.
TEST(DimArrowBlocks, OlderHeadersWriteTheirNamesWithoutMakingBlocks) {
  ArrowFixture f;
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(f.database.get());
  // Slot 0 is the name kept for DIMBLK, the variable changed below.
  impl->m_dwgHeaderKept.m_arrowNames[0] = OdString(u"Closed");
  // Writes the whole header to a new release-14 filer on each call and keeps just the string
  // values. It captures by reference, so each call sees the DIMBLK set just before it.
  const auto writtenStrings = [&] {
    const auto filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1014, f.database.get());
    impl->writeDwgHeader(filer.get());
    std::vector<std::string> strings;
    for (const OdTestFilerValue& value : filer->values()) {
      if (value.kind == OdTestFilerValueKind::String)
        strings.push_back(narrow(value.text));
    }
    return strings;
  };
  const auto writes = [&](const char* name) {
    const std::vector<std::string> strings = writtenStrings();
    return std::find(strings.begin(), strings.end(), name) != strings.end();
  };
  // DIMBLK is the default arrowhead: "Closed" would now make a block, so it is not written.
  impl->m_DIMBLK = OdDbObjectId();
  EXPECT_FALSE(writes("Closed"));
  // The header write above must not have made the block either, although the kept name is a
  // standard one.
  EXPECT_TRUE(oddbFindArrowBlock(u"Closed", f.database.get()).isNull());
  // DIMBLK is "_Closed": the file's name is written again.
  impl->m_DIMBLK = oddbFindOrCreateArrowBlock(u"Closed", f.database.get());
  // The kept spelling is "Closed" while the block is "_Closed"; the name is written because it
  // leads to the block DIMBLK now holds.
  EXPECT_TRUE(writes("Closed"));
}

} // namespace
