// The rebuild of arc-length dimension blocks: the measured length, parallel or radial extension
// lines, the arc-length symbol and its text background, the leader of a large arc, and the
// arrow sizes that DIMTSZ never changes.

#include "modules/recomputedimblock/angular/OdAngularRecomputorEngine.h"
#include "modules/recomputedimblock/tests/RecomputeTestSupport.h"

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/text/OdDbMText.h"
#include "runtime/objects/RxClass.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace recompute_test;

// Checks rebuilt arc-length dimensions in two ways. The fixture tests add a dimension to a drawing
// and read back the entities of its block, by order as well as by type, so a change in the order
// in which the block is filled can break them. One test changes a dimension that already has a
// block and reads it again after the close. The last test needs no drawing: it sets the engine's
// fields by hand and calls single steps, where the symbol has to be built before the frame box
// that encloses it.
constexpr double kPi = std::numbers::pi;

// Keeps one byte per character, enough for the class names and the plain digits compared here;
// characters outside that range would be mangled.
std::string narrow(const OdString& text) {
  std::string out;
  for (int i = 0; i < text.length(); ++i)
    out += char(text.charAt(i));
  return out;
}

// Takes degrees, not radians, and stays in the plane z = 0: polar(10, 60) is about (5, 8.66, 0).
OdGePoint3d polar(double radius, double degrees) {
  const double a = degrees * kPi / 180.0;
  return OdGePoint3d(radius * std::cos(a), radius * std::sin(a), 0.0);
}

class ArcLengthRecompute : public DrawingFixture {
protected:
  OdDbArcDimensionPtr open(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead) {
    return OdDbArcDimension::cast(id.openObjectOrThrow(mode));
  }
  // Keeps the order of the block, which the tests rely on when they take the first two lines, the
  // last arc or the last line.
  std::vector<OdDbEntityPtr> entities(const OdDbObjectId& id) {
    std::vector<OdDbEntityPtr> found;
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(open(id)->dimBlockId().openObjectOrThrow(OdDb::kForRead));
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      found.push_back(it->entity());
    return found;
  }
  std::vector<std::string> kinds(const OdDbObjectId& id) {
    std::vector<std::string> names;
    for (const OdDbEntityPtr& entity : entities(id))
      names.push_back(narrow(entity->getRxClass()->name()));
    return names;
  }
  // Filters by cast, so derived classes would match too, whereas kinds() compares exact class
  // names.
  template <class T>
  std::vector<OdSmartPtr<T>> entitiesOf(const OdDbObjectId& id) {
    std::vector<OdSmartPtr<T>> found;
    for (const OdDbEntityPtr& entity : entities(id))
      if (OdSmartPtr<T> typed = T::cast(entity.get()); !typed.isNull())
        found.push_back(typed);
    return found;
  }
  // An arc of radius 10 about the origin from 0 degrees to `sweep`, the dimension arc through
  // radius `arcRadius`.
  OdDbObjectId addArcLength(double sweep, double arcRadius,
                            void (*setup)(OdDbArcDimension*) = nullptr) {
    // The setup runs before the dimension is added, so the block read afterwards already reflects
    // its overrides. It is a plain function pointer, so a lambda passed here cannot capture.
    const OdDbArcDimensionPtr dimension = OdDbArcDimension::createObject();
    dimension->setDatabaseDefaults(database.get());
    dimension->setDimensionStyle(database->getDIMSTYLE());
    dimension->setArcCentre(OdGePoint3d(0, 0, 0));
    dimension->setFirstExtensionOrigin(polar(10, 0));
    dimension->setSecondExtensionOrigin(polar(10, sweep));
    dimension->setArcLocation(polar(arcRadius, sweep / 2.0));
    if (setup)
      setup(dimension.get());
    return add(dimension.get());
  }
  // The cross product of the unit vectors is the sine of the angle between them, so opposite
  // directions count as parallel too.
  static bool parallel(const OdGeVector3d& a, const OdGeVector3d& b) {
    return std::fabs(a.normal().crossProduct(b.normal()).length()) <= 1e-9;
  }
};

TEST_F(ArcLengthRecompute, MeasuresTheArcWithoutPrefix) {
  const OdDbObjectId id = addArcLength(60.0, 12.0);
  // Radius 10 times 60 degrees in radians is 10.47198, shown with four decimals after the
  // alignment code and with no arc sign in the string.
  EXPECT_NEAR(open(id)->measurement(), 10.0 * kPi / 3.0, 1e-12);
  EXPECT_EQ(narrow(entitiesOf<OdDbMText>(id).front()->contents()), "\\A1;10.4720");
  // Centre, the two origins and the arc point close the block.
  const auto points = entitiesOf<OdDbPoint>(id);
  ASSERT_EQ(points.size(), 4u);
  EXPECT_TRUE(points[0]->position().isEqualTo(OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(points[1]->position().isEqualTo(polar(10, 0)));
  EXPECT_TRUE(points[2]->position().isEqualTo(polar(10, 60)));
}

TEST_F(ArcLengthRecompute, ExtensionLinesParallelBelowAQuarterTurnRadialAbove) {
  struct Case {
    double sweep;
    bool parallel;
  } const cases[] = {{60.0, true}, {120.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sweep);
    const OdDbObjectId id = addArcLength(c.sweep, 12.0);
    const auto lines = entitiesOf<OdDbLine>(id);
    // The extension lines are expected as the first two lines of the block; stop here rather than
    // index past the end.
    ASSERT_GE(lines.size(), 2u);
    const OdGeVector3d first = lines[0]->endPoint() - lines[0]->startPoint();
    const OdGeVector3d second = lines[1]->endPoint() - lines[1]->startPoint();
    EXPECT_EQ(parallel(first, second), c.parallel);
    if (c.parallel) {
      // Parallel extension lines follow the bisector of the sweep, 30 degrees for a sweep of 60.
      EXPECT_TRUE(parallel(first, polar(1, c.sweep / 2.0).asVector()));
    } else {
      // Radial ones follow their own origin's ray, here 0 and 120 degrees.
      EXPECT_TRUE(parallel(first, polar(1, 0).asVector()));
      EXPECT_TRUE(parallel(second, polar(1, c.sweep).asVector()));
    }
  }
}

TEST_F(ArcLengthRecompute, SymbolArcAndTextBackgroundByKind) {
  struct Case {
    const char* name;
    OdInt16 kind;
    OdInt16 fill;
    int symbolArcs;
    // Compared for filled rows; it is negative where a symbol accompanies the fill and positive
    // where there is none.
    double factor;
  } const cases[] = {
      {"before, no fill", 0, 0, 1, 1.5},
      {"before, filled", 0, 1, 1, -1.25},
      {"above, filled", 1, 1, 1, -2.5},
      {"none, filled", 2, 1, 0, 1.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Static so that the captureless lambda below can read them; they must be set anew in every
    // pass before the dimension is added.
    static OdInt16 kind;
    static OdInt16 fill;
    kind = c.kind;
    fill = c.fill;
    const OdDbObjectId id = addArcLength(120.0, 12.0, [](OdDbArcDimension* d) {
      d->setDimarcsym(kind);
      d->setDimtfill(fill);
    });
    const auto texts = entitiesOf<OdDbMText>(id);
    ASSERT_EQ(texts.size(), 1u);
    if (c.fill)
      EXPECT_NEAR(texts.front()->backgroundScaleFactor(), c.factor, 1e-12);
    // The symbol is the arc after the text, near the text.
    const std::vector<std::string> names = kinds(id);
    // The dimension arc's own pieces come before the text, so counting starts once an MText has
    // been seen.
    int after = 0;
    bool seenText = false;
    for (const std::string& name : names) {
      seenText = seenText || name == "AcDbMText";
      if (seenText && name == "AcDbArc")
        ++after;
    }
    EXPECT_EQ(after, c.symbolArcs);
    if (c.symbolArcs) {
      const auto arcs = entitiesOf<OdDbArc>(id);
      const OdDbArcPtr symbol = arcs.back();
      const double h = texts.front()->textHeight();
      const double expected = c.kind == 1 ? 1.0875 * h : 0.8 * h;
      EXPECT_NEAR(symbol->radius(), expected, 0.05 * h);
      EXPECT_LT(symbol->center().distanceTo(texts.front()->location()), 3.0 * h + 10.0 * h);
    }
  }
}

TEST_F(ArcLengthRecompute, TickSizeHasNoEffect) {
  const OdDbObjectId plain = addArcLength(120.0, 12.0);
  const OdDbObjectId ticked =
      addArcLength(120.0, 12.0, [](OdDbArcDimension* d) { d->setDimtsz(0.5); });
  // Same classes in the same order, and the two solids show that the arrowheads were not replaced
  // by ticks.
  EXPECT_EQ(kinds(ticked), kinds(plain));
  EXPECT_EQ(entitiesOf<OdDbSolid>(ticked).size(), 2u);
}

TEST_F(ArcLengthRecompute, LeaderOfALargeArcOnlyWhenTheDimensionArcIsOutside) {
  struct Case {
    const char* name;
    double sweep;
    double arcRadius;
    // Both conditions must hold: a large sweep, and a dimension arc beyond the measured radius of
    // 10. The second and third rows each break one of them.
    bool leader;
  } const cases[] = {
      {"150 degrees, arc outside", 150.0, 15.0, true},
      {"150 degrees, arc inside", 150.0, 8.0, false},
      {"80 degrees, arc outside", 80.0, 15.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pair differs in the leader flag alone, so an extra line or solid must belong to the
    // leader.
    const OdDbObjectId without = addArcLength(c.sweep, c.arcRadius);
    const OdDbObjectId with =
        addArcLength(c.sweep, c.arcRadius, [](OdDbArcDimension* d) { d->setLeaderShown(true); });
    const auto plainLines = entitiesOf<OdDbLine>(without);
    const auto lines = entitiesOf<OdDbLine>(with);
    ASSERT_EQ(lines.size(), plainLines.size() + (c.leader ? 1u : 0u));
    if (!c.leader)
      continue;
    // The leader ends on the measured arc, with an arrowhead there.
    const OdGePoint3d end = lines.back()->endPoint();
    EXPECT_NEAR(end.distanceTo(OdGePoint3d(0, 0, 0)), 10.0, 0.5);
    EXPECT_EQ(entitiesOf<OdDbSolid>(with).size(), entitiesOf<OdDbSolid>(without).size() + 1);
  }
}

TEST_F(ArcLengthRecompute, MovedTextTakesTheArcThroughIt) {
  const OdDbObjectId id = addArcLength(120.0, 12.0);
  {
    // The inner scope releases the write-opened dimension, and that close rebuilds the block
    // before it is read below.
    OdDbArcDimensionPtr dimension = open(id, OdDb::kForWrite);
    dimension->setTextPosition(polar(16, 60));
    dimension->useSetTextPosition();
  }
  const OdDbArcDimensionPtr dimension = open(id);
  // The text was put at radius 16, so the arc location moves out from 12 to 16.
  EXPECT_NEAR(dimension->arcLocation().distanceTo(OdGePoint3d(0, 0, 0)), 16.0, 1e-6);
  const auto arcs = entitiesOf<OdDbArc>(id);
  ASSERT_FALSE(arcs.empty());
  EXPECT_NEAR(arcs.front()->radius(), 16.0, 1e-6);
}

TEST(ArcLengthEngine, SymbolPlacesAndCrowdedArrowsFlipTheFit) {
  OdArcLenRecomputorEngine engine;
  engine.textPosition = OdGePoint3d(10, 5, 0);
  // The box is 4 wide and 2 high about the text position, so h is 2 in the numbers below: the
  // centre lands at (6, 4.2) with radius 1.6.
  engine.textBox.set(OdGePoint3d(8, 4, 0), OdGePoint3d(12, 6, 0));
  engine.arcSymbolKind = 0;
  engine.buildArcSymbol();
  // Before the text: centre 0.2h + 0.8h left of the box, 0.4h below the middle, radius 0.8h.
  EXPECT_NEAR(engine.symbolArc.center().x, 10 - 2 - 0.4 - 1.6, 1e-12);
  EXPECT_NEAR(engine.symbolArc.center().y, 5 - 0.8, 1e-12);
  EXPECT_NEAR(engine.symbolArc.radius(), 1.6, 1e-12);
  engine.textGap = 0.5;
  engine.computeFrameBox(1);
  // The frame grows left to the symbol's end point plus the gap, so it has to be computed after
  // the symbol.
  EXPECT_NEAR(engine.frameBox.minPoint().x, engine.symbolArc.endPoint().x - 0.5, 1e-12);
  engine.arcSymbolKind = 1;
  engine.buildArcSymbol();
  EXPECT_NEAR(engine.symbolArc.radius(), 1.0875 * 2.0, 1e-12);
  // The angles, about 46.4 and 133.6 degrees, add up to 180, so the arc sits symmetrically over
  // the text.
  EXPECT_NEAR(engine.symbolArc.startAng(), 0.809784, 1e-12);
  EXPECT_NEAR(engine.symbolArc.endAng(), 2.33181, 1e-12);
  engine.computeFrameBox(1);
  // The frame's top goes by the arc's start point, which lies lower than its crest.
  EXPECT_NEAR(engine.frameBox.maxPoint().y, engine.symbolArc.startPoint().y + 0.5, 1e-12);

  // Crowded arrowheads on a short chord through the text invert the fit; apart they do not.
  engine.radius = 10.0;
  engine.sweepAngle = 0.5;
  // Together the arrows take 0.7 of a 0.5 sweep, and the chord at y = 5 runs through the middle of
  // the text box.
  engine.arrow1Angle = engine.arrow2Angle = 0.35;
  engine.arrow1Point = OdGePoint3d(7, 5, 0);
  engine.arrow2Point = OdGePoint3d(13, 5, 0);
  engine.textFits = 1;
  engine.flipArrowsIfChordCrossesText();
  EXPECT_EQ(engine.textFits, 0);
  // Now they take 0.02 of 0.5. The fit is still 0 from the call before, so another inversion would
  // show as 1.
  engine.arrow1Angle = engine.arrow2Angle = 0.01;
  engine.flipArrowsIfChordCrossesText();
  EXPECT_EQ(engine.textFits, 0);
}

} // namespace
