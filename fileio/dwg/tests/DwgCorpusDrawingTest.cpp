// Drawings drawn through the base vectoriser: the entities of real files arrive at a device
// geometry as polylines with their effective traits, and land on a bitmap where they belong.
// Block references hand their traits to what they hold by block. Both extents calculators
// measure what the entities draw.

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "graphics/vectorise/extents/OdGiExtCalc.h"
#include "graphics/vectorise/extents/OdGiFastExtCalc.h"
#include "graphics/vectorise/testsupport/OdTestRasterizer.h"
#include "graphics/vectorise/testsupport/OdTestRecordingSimplifier.h"
#include "graphics/vectorise/xform/OdGiXformImpl.h"
#include "runtime/values/OdPalette.h"

#include <cmath>
#include <numbers>

namespace {

using namespace dwg_test;

constexpr double kPi = std::numbers::pi;

// A vectoriser bound to a database, drawing every entity of its model space.
class DrawingVectorizer {
public:
  // The vectoriser receives the address of the context in the initialiser list, before the
  // database is set. This works because the context is only being linked here and nothing is drawn
  // until the body has run.
  explicit DrawingVectorizer(OdDbDatabase* database) : m_vectorizer(&m_context) {
    m_context.setDatabase(database);
  }
  // Each entity of model space as a top-level drawable.
  void drawModelSpace() {
    OdDbDatabase* database = m_context.getDatabase();
    // The cast gives null both when the object cannot be opened and when it is of another class,
    // so the single check below covers both cases.
    const OdDbBlockTableRecordPtr modelSpace =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
    // A fatal assertion leaves only this function, not the calling test. The test goes on with
    // whatever has been drawn so far, which is why callers still check the number of primitives
    // before indexing.
    ASSERT_FALSE(modelSpace.isNull());
    for (OdDbObjectIteratorPtr it = modelSpace->newIterator(); !it->done(); it->step()) {
      const OdDbObjectPtr entity = it->objectId().openObjectOrNull();
      ASSERT_FALSE(entity.isNull());
      m_vectorizer.drawPass(entity.get());
    }
  }
  // The reference points into the simplifier held by the vectoriser, so it must not be kept beyond
  // the life of this object.
  const std::vector<OdTestSimplifiedPrimitive>& primitives() {
    return m_vectorizer.simplifier().primitives();
  }
  OdTestVectorizer& vectorizer() { return m_vectorizer; }

private:
  // Must stay declared before the vectoriser: members are built in order and destroyed in reverse,
  // so the context exists for as long as the vectoriser points at it.
  OdStaticRxObject<OdGiContextForDbDatabase> m_context;
  OdTestVectorizer m_vectorizer;
};

// An empty list gives back a default box with no point added, so callers pass primitives they have
// already counted.
OdGeExtents3d extentsOf(const std::vector<OdTestSimplifiedPrimitive>& primitives) {
  OdGeExtents3d extents;
  for (const OdTestSimplifiedPrimitive& primitive : primitives)
    for (const OdGePoint3d& point : primitive.points)
      extents.addPoint(point);
  return extents;
}

// Turns a colour index into the value expected in a bitmap pixel, using the palette chosen for
// background colour 0. The index is used directly as an array subscript, so it must lie within the
// palette.
OdUInt32 screenColour(OdUInt16 index) {
  return odcmPaletteForBackground(0)[index];
}

class DwgCorpusDrawing : public ::testing::Test {
protected:
  // The database comes out through the captured variable because errorCodeOf returns the error
  // code. A function that returns a value cannot use a fatal assertion, so a failed read is
  // recorded here and the caller must test the result for null before using it.
  OdDbDatabasePtr read(const char* file) {
    OdDbDatabasePtr database;
    EXPECT_EQ(errorCodeOf([&] { database = m_scope.host().readDrawingStream(corpusStream(file)); }),
              eOk);
    return database;
  }
  // Every primitive is drawn in colour index 7 (ByLayer on layer "0") with the host's default
  // lineweight.
  void expectLayerZeroTraits(const std::vector<OdTestSimplifiedPrimitive>& primitives) {
    // An empty list would pass without checking anything. The tests that call this assert a count
    // of one first.
    for (const OdTestSimplifiedPrimitive& primitive : primitives) {
      EXPECT_EQ(primitive.traits.m_color.colorIndex(), 7);
      EXPECT_EQ(primitive.traits.m_lineWeight, m_scope.host().getLWDEFAULT());
    }
  }

  // Supplies the host that creates and reads the databases. As a fixture member it outlives the
  // locals of a test body, and as a base class member it outlives the database held by the derived
  // fixture.
  CorpusScope m_scope;
};

TEST_F(DwgCorpusDrawing, LineArrivesAsOneSegmentAndLightsItsPath) {
  const OdDbDatabasePtr database = read("libredwg/2000/Line.dwg");
  ASSERT_FALSE(database.isNull());
  DrawingVectorizer drawing(database.get());
  drawing.drawModelSpace();
  ASSERT_EQ(drawing.primitives().size(), 1u) << drawing.vectorizer().simplifier().describe();
  const OdTestSimplifiedPrimitive& line = drawing.primitives()[0];
  EXPECT_EQ(line.kind, OdTestSimplifiedPrimitive::kPolyline);
  ASSERT_EQ(line.points.size(), 2u);
  // The expected figures are rounded to four or more decimals, so each coordinate may be off by
  // 0.00005. Two such errors combine to about 0.00007, which still fits the tolerance of 0.0001.
  EXPECT_TRUE(line.points[0].isEqualTo(OdGePoint3d(21.6078, 2.81192, 0), OdGeTol(1e-4)));
  EXPECT_TRUE(line.points[1].isEqualTo(OdGePoint3d(11.0307, 16.6375, 0), OdGeTol(1e-4)));
  expectLayerZeroTraits(drawing.primitives());

  OdTestRasterizer raster(200, 200);
  // The box sets the mapping from drawing units to pixels, so it has to be fitted before drawing.
  // The later toPixel calls go through the same mapping and can be compared with the lit pixels.
  raster.fitExtents(extentsOf(drawing.primitives()));
  raster.draw(drawing.primitives());
  const OdGePoint3d start = raster.toPixel(line.points[0]);
  const OdGePoint3d end = raster.toPixel(line.points[1]);
  const auto lit = raster.litPixels();
  // Without this check the loop below would pass on a blank bitmap.
  ASSERT_FALSE(lit.empty());
  for (const auto& [x, y] : lit) {
    EXPECT_LE(odTestPixelDistanceToSegment(x, y, start, end), 1.0) << x << ", " << y;
    EXPECT_EQ(raster.pixel(x, y), screenColour(7));
  }
  // The cast to int drops the fraction and so names the pixel containing the point: an x of 12.7
  // falls in column 12.
  for (const OdGePoint3d& endPixel : {start, end})
    EXPECT_TRUE(raster.isLit(int(endPixel.x), int(endPixel.y)));
}

TEST_F(DwgCorpusDrawing, CircleArrivesAsAClosedPolylineAndLightsItsRing) {
  const OdDbDatabasePtr database = read("libredwg/2000/circle.dwg");
  ASSERT_FALSE(database.isNull());
  DrawingVectorizer drawing(database.get());
  drawing.drawModelSpace();
  ASSERT_EQ(drawing.primitives().size(), 1u) << drawing.vectorizer().simplifier().describe();
  const std::vector<OdGePoint3d>& points = drawing.primitives()[0].points;
  // The full turn is cut into steps of pi/16, which makes 32 segments. The first point is repeated
  // at the end to close the ring, hence 33.
  ASSERT_EQ(points.size(), 33u);
  EXPECT_EQ(points.front(), points.back());
  const OdGePoint3d center(23.4493, -1.09239, 0);
  for (const OdGePoint3d& point : points)
    EXPECT_NEAR(point.distanceTo(center), 13.5304, 1e-4);
  expectLayerZeroTraits(drawing.primitives());

  OdTestRasterizer raster(200, 200);
  raster.fitExtents(extentsOf(drawing.primitives()));
  raster.draw(drawing.primitives());
  const OdGePoint3d pixelCenter = raster.toPixel(center);
  // The radius in pixels is the horizontal shift of a point one radius to the right of the centre.
  // Using it in all directions relies on x and y having the same scale.
  const double pixelRadius = raster.toPixel(center + OdGeVector3d(13.5304, 0, 0)).x - pixelCenter.x;
  for (const auto& [x, y] : raster.litPixels()) {
    // Adding 0.5 measures from the middle of the pixel instead of its corner.
    const double distance = std::hypot(x + 0.5 - pixelCenter.x, y + 0.5 - pixelCenter.y);
    // The allowance covers rasterising and the flat chords. A chord of a 32-sided ring dips inside
    // the circle by r * (1 - cos(pi/32)), about 0.0048 r, or roughly half a pixel for a radius of
    // 100 pixels.
    EXPECT_LE(std::fabs(distance - pixelRadius), 1.5) << x << ", " << y;
    EXPECT_EQ(raster.pixel(x, y), screenColour(7));
  }
  // The loop above shows that nothing is lit off the ring; this one shows that the ring has no
  // large gap. At each of 72 directions some lit pixel must lie within 1.5 pixels. Whether pixel
  // rows run up or down makes no difference, since the mirror of 5 degrees is 355, which is also
  // visited.
  for (int degrees = 0; degrees < 360; degrees += 5) {
    const double angle = degrees * kPi / 180;
    const double px = pixelCenter.x + pixelRadius * std::cos(angle);
    const double py = pixelCenter.y + pixelRadius * std::sin(angle);
    bool found = false;
    for (const auto& [x, y] : raster.litPixels())
      found = found || std::hypot(x + 0.5 - px, y + 0.5 - py) <= 1.5;
    EXPECT_TRUE(found) << degrees << " degrees";
  }
}

TEST_F(DwgCorpusDrawing, ArcArrivesSampledFromStartToEnd) {
  const OdDbDatabasePtr database = read("libredwg/2000/Arc.dwg");
  ASSERT_FALSE(database.isNull());
  const OdDbBlockTableRecordPtr modelSpace =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
  OdDbArcPtr arc;
  // Stops at the first arc: casting any other entity gives null, which keeps the loop going.
  for (OdDbObjectIteratorPtr it = modelSpace->newIterator(); !it->done() && arc.isNull();
       it->step())
    arc = OdDbArc::cast(it->objectId().openObjectOrNull());
  ASSERT_FALSE(arc.isNull());
  // An arc may run through angle zero, which makes the plain difference negative. With start 5.5
  // and end 1.0 it is -4.5, and adding a full turn gives about 1.783. Equal angles count as a full
  // turn.
  double sweep = arc->endAngle() - arc->startAngle();
  if (sweep <= 0.0)
    sweep += 2 * kPi;
  OdGePoint3d start;
  OdGePoint3d end;
  arc->getStartPoint(start);
  arc->getEndPoint(end);

  DrawingVectorizer drawing(database.get());
  drawing.drawModelSpace();
  ASSERT_EQ(drawing.primitives().size(), 1u) << drawing.vectorizer().simplifier().describe();
  const std::vector<OdGePoint3d>& points = drawing.primitives()[0].points;
  // Steps are at most pi/16, so the segment count is rounded up and one point is added for the
  // start. A sweep of 1.783 gives 9.08 steps, rounded to 10 segments and 11 points.
  EXPECT_EQ(points.size(), 1 + std::size_t(std::ceil(sweep / (kPi / 16))));
  // The tolerance is much tighter than for the line because the points are compared with the arc
  // object itself, not with rounded figures.
  EXPECT_TRUE(points.front().isEqualTo(start, OdGeTol(1e-9)));
  EXPECT_TRUE(points.back().isEqualTo(end, OdGeTol(1e-9)));
  for (const OdGePoint3d& point : points)
    EXPECT_NEAR(point.distanceTo(arc->center()), arc->radius(), 1e-9);
  expectLayerZeroTraits(drawing.primitives());
}

// The box of model space as a calculator measures it, entity by entity.
template <class Calculator>
OdGeExtents3d measuredExtents(OdDbDatabase* database) {
  // Declared before the calculator so that it is destroyed after it, as the calculator is given
  // its address.
  OdStaticRxObject<OdGiContextForDbDatabase> context;
  context.setDatabase(database);
  OdStaticRxObject<Calculator> calculator;
  calculator.setContext(&context);
  const OdDbBlockTableRecordPtr modelSpace =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
  for (OdDbObjectIteratorPtr it = modelSpace->newIterator(); !it->done(); it->step())
    calculator.draw(OdDbEntity::cast(it->objectId().openObjectOrNull()).get());
  // Read once after the loop, because the calculator gathers the box over all the entities drawn.
  OdGeExtents3d extents;
  calculator.getExtents(extents);
  return extents;
}

TEST_F(DwgCorpusDrawing, ExtentsCalculatorsMeasureWhatEntitiesDraw) {
  struct Row {
    const char* file;
    OdGePoint3d minPoint;
    OdGePoint3d maxPoint;
  };
  // The circle's box is its centre plus and minus its radius: 23.4493 - 13.5304 = 9.9189 on the
  // left and -1.09239 + 13.5304 = 12.43801 at the top. The line's box is spanned by its two end
  // points.
  const Row rows[] = {
      {"libredwg/2000/Line.dwg", {11.0307, 2.81192, 0}, {21.6078, 16.6375, 0}},
      {"libredwg/2010/circle.dwg", {9.9189, -14.62279, 0}, {36.9797, 12.43801, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const OdDbDatabasePtr database = read(row.file);
    ASSERT_FALSE(database.isNull());
    // Both calculators must meet the same expected box, so they are also held to agree with each
    // other within the tolerance.
    for (const OdGeExtents3d& extents : {measuredExtents<OdGiExtCalc>(database.get()),
                                         measuredExtents<OdGiFastExtCalc>(database.get())}) {
      // The corners mean nothing unless at least one point was measured, so validity is settled
      // before they are compared.
      ASSERT_TRUE(extents.isValidExtents());
      EXPECT_TRUE(extents.minPoint().isEqualTo(row.minPoint, OdGeTol(1e-4)))
          << extents.minPoint().x << ", " << extents.minPoint().y;
      EXPECT_TRUE(extents.maxPoint().isEqualTo(row.maxPoint, OdGeTol(1e-4)))
          << extents.maxPoint().x << ", " << extents.maxPoint().y;
    }
  }
}

TEST_F(DwgCorpusDrawing, LightweightPolylineArrivesAsOneRun) {
  const OdDbDatabasePtr database = read("libredwg/2007/Polyline.dwg");
  ASSERT_FALSE(database.isNull());
  const OdDbBlockTableRecordPtr modelSpace =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
  OdDbPolylinePtr polyline;
  // The polyline is picked by its handle, which is unique within a database, so at most one entity
  // matches and running on to the end does no harm.
  for (OdDbObjectIteratorPtr it = modelSpace->newIterator(); !it->done(); it->step())
    if (it->objectId().getHandle() == OdDbHandle(0x1BD))
      polyline = OdDbPolyline::cast(it->objectId().openObjectOrNull());
  ASSERT_FALSE(polyline.isNull());
  EXPECT_FALSE(polyline->isClosed());

  DrawingVectorizer drawing(database.get());
  // Only the chosen polyline is drawn, not the whole model space, so the count of one below does
  // not depend on other entities in the drawing.
  drawing.vectorizer().drawPass(polyline.get());
  ASSERT_EQ(drawing.primitives().size(), 1u) << drawing.vectorizer().simplifier().describe();
  const OdTestSimplifiedPrimitive& run = drawing.primitives()[0];
  EXPECT_EQ(run.kind, OdTestSimplifiedPrimitive::kPolyline);
  EXPECT_EQ(run.marker, 1);
  const OdGePoint3d expected[] = {{9.00535, 12.2913, 0},
                                  {17.1819, 14.7267, 0},
                                  {20.7826, 8.24476, 0},
                                  {10.9932, 8.73184, 0},
                                  {10.9932, 2.21244, 0}};
  // Five vertices make four segments. The polyline is open, so the first point is not repeated.
  // The assertion also guards the indexing in the loop.
  ASSERT_EQ(run.points.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_TRUE(run.points[i].isEqualTo(expected[i], OdGeTol(1e-4))) << i;
  expectLayerZeroTraits(drawing.primitives());
}

// Model space holds a reference (colour 1) to block A, which holds a reference to block B,
// which holds a line of colour ByBlock.
class NestedByBlock : public DwgCorpusDrawing {
protected:
  // Builds from the inside out: block B must have an id before the reference in A can name it, and
  // A before the reference in model space can.
  void SetUp() override {
    m_database = m_scope.host().createDatabase(true);
    const OdDbSymbolTablePtr blocks =
        OdDbSymbolTable::cast(m_database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbBlockTableRecordPtr blockB = OdDbBlockTableRecord::createObject();
    blockB->setName(OdString(u"B"));
    const OdDbObjectId idB = blocks->add(blockB.get());
    const OdDbLinePtr line = OdDbLine::createObject();
    // Defaults go in before the colour, since they set the colour too and would overwrite an
    // earlier choice.
    line->setDatabaseDefaults(m_database.get());
    line->setStartPoint(OdGePoint3d(0, 0, 0));
    line->setEndPoint(OdGePoint3d(10, 5, 0));
    // Index 0 means ByBlock: the line has no colour of its own and takes that of the reference
    // through which it is drawn.
    line->setColorIndex(0);
    blockB->appendEntity(line.get());

    const OdDbBlockTableRecordPtr blockA = OdDbBlockTableRecord::createObject();
    blockA->setName(OdString(u"A"));
    const OdDbObjectId idA = blocks->add(blockA.get());
    const OdDbBlockReferencePtr inner = OdDbBlockReference::createObject();
    inner->setDatabaseDefaults(m_database.get());
    inner->setBlockTableRecord(idB);
    // The inner reference is ByBlock as well, so it passes the question outwards. The line asks
    // the inner reference, that one asks the outer reference, and the answer is colour 1.
    inner->setColorIndex(0);
    blockA->appendEntity(inner.get());

    const OdDbSymbolTablePtr layers =
        OdDbSymbolTable::cast(m_database->getLayerTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbLayerTableRecordPtr frozen = OdDbLayerTableRecord::createObject();
    frozen->setName(OdString(u"Frozen"));
    frozen->setIsFrozen(true);
    // The layer is only created here and nothing is put on it, so a test that wants the reference
    // hidden has to assign it.
    m_frozenLayer = layers->add(frozen.get());

    const OdDbBlockTableRecordPtr modelSpace = OdDbBlockTableRecord::cast(
        m_database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
    m_reference = OdDbBlockReference::createObject();
    m_reference->setDatabaseDefaults(m_database.get());
    m_reference->setBlockTableRecord(idA);
    m_reference->setColorIndex(1);
    modelSpace->appendEntity(m_reference.get());
  }

  OdDbDatabasePtr m_database;
  // Kept so that a test can change the outer reference before drawing.
  OdDbBlockReferencePtr m_reference;
  OdDbObjectId m_frozenLayer;
};

TEST_F(NestedByBlock, LineTakesTheOuterReferencesColour) {
  DrawingVectorizer drawing(m_database.get());
  drawing.drawModelSpace();
  ASSERT_EQ(drawing.primitives().size(), 1u) << drawing.vectorizer().simplifier().describe();
  const OdTestSimplifiedPrimitive& line = drawing.primitives()[0];
  // Compares the whole stored colour value, so more than the index has to match.
  EXPECT_EQ(line.traits.m_color.color(), 0xC3000001u);

  OdTestRasterizer raster(200, 200);
  raster.fitExtents(extentsOf(drawing.primitives()));
  raster.draw(drawing.primitives());
  ASSERT_FALSE(raster.litPixels().empty());
  for (const auto& [x, y] : raster.litPixels())
    EXPECT_EQ(raster.pixel(x, y), screenColour(1));
  // Pins the palette entry to a literal, so the pixel check above does not rest on the palette
  // alone. Red sits in the lowest byte.
  EXPECT_EQ(screenColour(1), 0x000000FFu); // red
}

TEST_F(NestedByBlock, FrozenLayerHidesItUnlessAsked) {
  // Only the outer reference moves to the frozen layer. The line and the inner reference keep
  // their own layers, yet nothing of them may be drawn.
  m_reference->setLayerId(m_frozenLayer);
  DrawingVectorizer drawing(m_database.get());
  drawing.drawModelSpace();
  EXPECT_TRUE(drawing.primitives().empty()) << drawing.vectorizer().simplifier().describe();
  OdTestRasterizer raster(50, 50);
  // The box is given by hand from the ends of the line, because no primitives are left to measure.
  raster.fitExtents(OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 5, 0)));
  raster.draw(drawing.primitives());
  EXPECT_TRUE(raster.litPixels().empty());

  // A second vectoriser starts with an empty recording and its own flags, so the two results
  // cannot mix.
  DrawingVectorizer shown(m_database.get());
  // The flag is added to the current ones, leaving the other settings as they were.
  shown.vectorizer().setVectorizerFlags(shown.vectorizer().vectorizerFlags() |
                                        OdGiBaseVectorizer::kDrawHidden);
  shown.drawModelSpace();
  ASSERT_EQ(shown.primitives().size(), 1u);
  EXPECT_EQ(shown.primitives()[0].traits.m_color.color(), 0xC3000001u);
}

TEST_F(NestedByBlock, TransformNodeScalesWhatLands) {
  DrawingVectorizer drawing(m_database.get());
  // vectoriser → transform (x twice) → simplifier.
  OdStaticRxObject<OdGiXformImpl> xform;
  // The transform is placed between the vectoriser's output and the same simplifier that recorded
  // before, so primitives() still returns the result. The links must be made before drawing.
  xform.input().addSourceNode(drawing.vectorizer().output());
  xform.output().setDestGeometry(drawing.vectorizer().simplifier());
  OdGeMatrix3d scaleX;
  // The matrix starts as identity, so only x changes: the line's end (10, 5, 0) lands at (20, 5,
  // 0).
  scaleX(0, 0) = 2.0;
  xform.setTransform(scaleX);
  drawing.drawModelSpace();
  ASSERT_EQ(drawing.primitives().size(), 1u);
  const OdGePoint3d start(0, 0, 0);
  const OdGePoint3d end(20, 5, 0);
  EXPECT_TRUE(drawing.primitives()[0].points[1].isEqualTo(end));

  OdTestRasterizer raster(100, 100);
  // A box of 20 by 20 holds both the scaled segment and the unscaled end point.
  raster.fitExtents(OdGeExtents3d(start, OdGePoint3d(20, 20, 0)));
  raster.draw(drawing.primitives());
  const OdGePoint3d pixelStart = raster.toPixel(start);
  const OdGePoint3d pixelEnd = raster.toPixel(end);
  ASSERT_FALSE(raster.litPixels().empty());
  for (const auto& [x, y] : raster.litPixels())
    EXPECT_LE(odTestPixelDistanceToSegment(x, y, pixelStart, pixelEnd), 1.0) << x << ", " << y;
  // The far end of the unscaled segment stays dark.
  const OdGePoint3d unscaledEnd = raster.toPixel(OdGePoint3d(10, 5, 0));
  // Lit pixels were shown to lie within 1.0 of the scaled segment, so a point farther away than
  // that must be dark. In drawing units (10, 5) lies 50 / sqrt(425), about 2.43, from the line
  // through (0, 0) and (20, 5).
  EXPECT_GT(
      odTestPixelDistanceToSegment(int(unscaledEnd.x), int(unscaledEnd.y), pixelStart, pixelEnd),
      1.0);
}

} // namespace
