// The radial engine on its own (fit, leader length, user-placed text, extension arc) and the
// rebuild of radial and diametric blocks in a running engine: prefixes, entities in their order,
// centre marks and centre lines, ticks, suppressed halves and the leader length written back.

#include "modules/recomputedimblock/base/OdDimRecomputor.h"
#include "modules/recomputedimblock/radial/OdRadialRecomputorEngine.h"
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

constexpr double kPi = std::numbers::pi;

// Keeps the low byte of each character, which is exact for the ASCII class names, layer names and
// dimension texts compared in these tests. Characters beyond one byte would be cut.
std::string narrow(const OdString& text) {
  std::string out;
  for (int i = 0; i < text.length(); ++i)
    out += char(text.charAt(i));
  return out;
}

// Compares by distance, not per coordinate. The default 1e-9 leaves room for the rounding that
// square roots and normalised directions bring into the expected points.
bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9) {
  return a.distanceTo(b) <= tol;
}

// --- The engine ----------------------------------------------------------------------------------

// A radial engine on a circle about the origin with a text box of `width` × `height` at the
// origin (its place does not matter: only its size is read).
struct EngineSetup {
  // Builds the state that the engine methods read, so that a test can call any of them directly. A
  // curve point at 10 with the default box gives a text 6 wide, or 7 with a gap of 0.5 on both
  // sides, and arrowheads of length 1. Most expected values below are sums of these numbers.
  explicit EngineSetup(const OdGePoint3d& curve, bool radial = true, double width = 6.0,
                       double height = 2.0) {
    engine.isRadius = radial ? 1 : 0;
    // The first point is the centre for a radial dimension, but the opposite point of the circle
    // for a diametric one. Mirroring the curve point through the origin keeps the circle centred
    // there in both cases.
    engine.defPoint1 = radial ? OdGePoint3d(0, 0, 0) : OdGePoint3d(-curve.x, -curve.y, 0);
    engine.defPoint2 = curve;
    // Needs both definition points to be set and different. For the diametric case the difference
    // is the whole diameter, and normalising it gives the same direction as the radius.
    engine.radiusDir = (engine.defPoint2 - engine.defPoint1).normal();
    engine.textBox.set(OdGePoint3d(0, 0, 0), OdGePoint3d(width, height, 0));
    engine.setTextParams(0, 0, 0.5);
    engine.setArrowParams(1.0, 1.0, 1.0, 0, 0);
    // Comes last because the centre depends on the definition points and on isRadius, which have
    // to be final by then.
    engine.computeCircleCenter();
  }
  OdRadialRecomputorEngine engine;
};

// Runs the fit decision alone and reads its three result flags. In the diametric rows the text
// with gaps (7) and two arrowheads (2) come to 9, which is more than the diameter 8 of radius 4
// and less than the diameter 20 of radius 10. With DIMTIX the text stays inside the small circle
// and only the arrowheads go out.
TEST(RadialEngine, FitDecisionsByVariables) {
  struct Case {
    const char* name;
    bool radial;
    double radius;
    OdInt16 fit;
    OdUInt16 textMove;
    bool tix;
    bool tofl;
    // Matters in the two rows with DIMTMOVE 1, where its sign picks the side: -2 keeps the text
    // and arrowhead inside, 2 sends both outside although the circle and DIMATFIT are the same.
    double leader;
    OdUInt8 textInside, arrowsInside, arrow2Drawn;
  } const cases[] = {
      {"atfit 3 puts both outside", true, 10, 3, 0, false, false, 0, 0, 0, 0},
      {"radial keeps the text inside", true, 10, 1, 0, false, false, 0, 1, 1, 0},
      {"diametric text fits", false, 10, 1, 0, false, false, 0, 1, 1, 1},
      {"diametric too small", false, 4, 1, 0, false, false, 0, 0, 0, 0},
      {"diametric too small with tofl", false, 4, 1, 0, false, true, 0, 0, 0, 1},
      {"tix on a small circle", true, 4, 1, 0, true, false, 0, 1, 0, 0},
      {"tmove 1 negative leader", true, 10, 1, 1, false, false, -2, 1, 1, 0},
      {"tmove 1 positive leader", true, 10, 1, 1, false, false, 2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineSetup setup(OdGePoint3d(c.radius, 0, 0), c.radial);
    OdRadialRecomputorEngine& e = setup.engine;
    // Has to be set before decideFit, which reads the sign of the leader length.
    e.leaderLength = c.leader;
    // The text movement goes before the fit value in this call, the reverse of the order in the
    // table. Both are small integers, so a swap would still compile.
    e.decideFit(c.textMove, c.fit, c.tix, c.tofl);
    EXPECT_EQ(e.textInside, c.textInside);
    EXPECT_EQ(e.arrowsInside, c.arrowsInside);
    EXPECT_EQ(e.arrow2Drawn, c.arrow2Drawn);
  }
}

// A horizontal text cannot stand above a line by its own direction, so decideFit itself resets
// dimTad from 1 to 0. placeDefaultText then finds no offset to apply and the text keeps y = 0 on
// the horizontal radius.
TEST(RadialEngine, HorizontalTextWithTadOneIsCentredOnTheLine) {
  EngineSetup setup(OdGePoint3d(20, 0, 0));
  OdRadialRecomputorEngine& e = setup.engine;
  e.dimTad = 1;
  e.dimTih = 1;
  // DIMATFIT 1 keeps a radial text inside, so it is dimTih and not dimToh that turns the text
  // horizontal here.
  e.decideFit(0, 1, false, false);
  EXPECT_EQ(e.textHorizontal, 1);
  EXPECT_EQ(e.dimTad, 0);
  e.placeDefaultText();
  EXPECT_EQ(e.textOffsetApplied, 0);
  EXPECT_NEAR(e.textPosition.y, 0.0, 1e-12);
}

// DIMATFIT 3 puts the text outside, where dimToh applies. The calls follow the order the engine
// needs: the fit decision, then the text place, then the lines that depend on both.
TEST(RadialEngine, DownwardRadiusWithTextAboveLengthensTheOuterLine) {
  const OdGePoint3d curve(0, -10, 0);
  EngineSetup setup(curve, true, 6.0, 2.0);
  OdRadialRecomputorEngine& e = setup.engine;
  e.dimTad = 1;
  e.dimToh = 1;
  e.decideFit(0, 3, false, false);
  e.placeDefaultText();
  e.buildDefaultLines(false);
  ASSERT_EQ(e.outerLinePresent, 1);
  // From the arrowhead's base, fitArrowLength plus the text height long.
  EXPECT_TRUE(near(e.outerLineStart, OdGePoint3d(0, -11, 0)));
  // The arrowhead takes 10 to 11 below the centre, and the line runs on for 1.0 + 2.0 = 3 instead
  // of the bare arrow length 1.
  EXPECT_NEAR(e.outerLineStart.distanceTo(e.outerLineEnd), 1.0 + 2.0, 1e-12);
}

// applyLeaderLength turns a length along the radius into a text position. At 45 degrees the point
// 15 out is (10.607, 10.607), and the shift of 3.5 moves only x, giving (14.107, 10.607). At 135
// degrees the shift goes to the left. The sign of the length does not change the result: 5 and -5
// both give x = 15.
TEST(RadialEngine, LeaderLengthBecomesAUserPosition) {
  struct Case {
    const char* name;
    OdGePoint3d curve;
    double leader;
    OdGePoint3d expected;
  };
  const double d = std::sqrt(0.5);
  const Case cases[] = {
      // Near horizontal: the text stays on the radius.
      {"horizontal", OdGePoint3d(10, 0, 0), 5.0, OdGePoint3d(15, 0, 0)},
      {"negative leader", OdGePoint3d(10, 0, 0), -5.0, OdGePoint3d(15, 0, 0)},
      // Slanted: half the text width with gaps (6 + 1) / 2 to the side it leans.
      {"45 degrees", OdGePoint3d(10 * d, 10 * d, 0), 5.0, OdGePoint3d(15 * d + 3.5, 15 * d, 0)},
      {"135 degrees", OdGePoint3d(-10 * d, 10 * d, 0), 5.0, OdGePoint3d(-15 * d - 3.5, 15 * d, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineSetup setup(c.curve);
    OdRadialRecomputorEngine& e = setup.engine;
    e.leaderLength = c.leader;
    e.applyLeaderLength();
    // The length is used up by the call. From here on the position alone carries it, and both the
    // stored and the current position hold the same point.
    EXPECT_EQ(e.leaderLength, 0.0);
    EXPECT_TRUE(near(e.storedTextPosition, c.expected));
    EXPECT_TRUE(near(e.textPosition, c.expected));
  }
}

// Checks when an extension arc is needed and where it starts and ends. The dimensioned arc is
// given by two angles, and the arc has to be extended only if the curve point at 90 degrees lies
// outside them.
TEST(RadialEngine, ExtensionArcReachesTheCurvePoint) {
  EngineSetup setup(OdGePoint3d(0, 10, 0)); // the curve point at 90 degrees
  OdRadialRecomputorEngine& e = setup.engine;
  // The extension is measured to the arrowhead's point, which is set by hand because no placement
  // step runs in this test.
  e.arrow1Point = e.defPoint2;
  EXPECT_FALSE(e.computeExtensionArc(1.0, 1.0, 0.5, 0.5)) << "equal angles";
  EXPECT_FALSE(e.computeExtensionArc(0.0, kPi, 0.5, 0.5)) << "the arc holds the curve point";
  // An arc from 0 to 45 degrees: extended from its end past the curve point by DIMEXE, started
  // DIMEXO beyond its end.
  ASSERT_TRUE(e.computeExtensionArc(0.0, kPi / 4.0, 0.5, 0.5));
  // The chord between the arc's end at 45 degrees and the curve point at 90 degrees: 20 ×
  // sin(22.5°) = 7.654. Its chord angle gives back the 45 degrees between them, so the arc runs
  // from about 0.785 + 0.050 = 0.835 to 1.571 + 0.050 = 1.621 radians.
  const double chord = 2.0 * 10.0 * std::sin(kPi / 8.0);
  EXPECT_NEAR(e.extArcStart, kPi / 4.0 + OdRecomputorEngine::chordAngle(0.5, 10.0), 1e-12);
  EXPECT_NEAR(e.extArcEnd,
              kPi / 4.0 + OdRecomputorEngine::chordAngle(chord, 10.0) +
                  OdRecomputorEngine::chordAngle(0.5, 10.0),
              1e-12);
  // A zero radius makes every chord angle pi.
  OdRadialRecomputorEngine zero;
  // The centre and radius keep their initial values in this engine, so only the point at the end
  // of the arc is given.
  zero.arrow1Point = OdGePoint3d(1, 0, 0);
  ASSERT_TRUE(zero.computeExtensionArc(0.0, 1.0, 0.5, 0.0));
  // The start angle of the extension, 1, plus pi for the way to the curve point and pi again for
  // the overrun: even an overrun of 0 counts as pi when the radius is 0.
  EXPECT_NEAR(zero.extArcEnd, 1.0 + 2.0 * kPi, 1e-12);
}

TEST(RadialEngine, MovedHorizontalTextStandsBesideItsLanding) {
  // A radius at 60 degrees, the text made horizontal outside, moved with DIMTMOVE 0 close to the
  // point P where its horizontal meets the radius line.
  const OdGePoint3d curve(5, 5 * std::sqrt(3.0), 0);
  EngineSetup setup(curve);
  OdRadialRecomputorEngine& e = setup.engine;
  e.dimToh = 1;
  e.userTextPosition = 1;
  // The curve point is 10 from the centre, so P is 16 out, at (8, 13.856).
  const OdGePoint3d p = curve + e.radiusDir * 6.0; // more than 2 × fitArrowLength out
  e.storedTextPosition = p + OdGeVector3d(1, 0, 0);
  // Settles that the text is outside and horizontal, finds its anchor on the radius line and
  // corrects the stored position. The wanted place is only 1 from P, less than the 4.5 the text
  // needs beside it, so it is pushed out to x = 12.5.
  e.placeUserText(0);
  EXPECT_EQ(e.textHorizontal, 1);
  EXPECT_EQ(e.textInside, 0);
  EXPECT_TRUE(near(e.textAnchor, p));
  const double l = 6.0 / 2.0 + 0.5 + 1.0; // textWidth(0) / 2 + textGap + fitArrowLength
  EXPECT_TRUE(near(e.storedTextPosition, p + OdGeVector3d(l, 0, 0)));
  // Has to follow placeUserText, since it takes over the corrected position and builds the landing
  // from the anchor to the near edge of the text.
  e.placeMovedText(0, 1.0, 0.0);
  EXPECT_TRUE(near(e.textPosition, p + OdGeVector3d(l, 0, 0)));
  ASSERT_EQ(e.lineExtPresent, 1);
  EXPECT_TRUE(near(e.lineExtStart, p));
  // Half the text and its gap take 3.5 of the 4.5, which leaves a landing exactly one arrow length
  // (1) long.
  EXPECT_TRUE(near(e.lineExtEnd, p + OdGeVector3d(l - 3.5, 0, 0)));
  EXPECT_EQ(e.arrowsInside, 0);
}

// With arrowheads and text both outside, the second arrowhead survives only for a diametric
// dimension with DIMTOFL. The far tail depends on DIMTOFL and not on the kind of dimension: the
// radial row loses its arrowhead but keeps the tail.
TEST(RadialEngine, UserTextRulesForTheFarArrowhead) {
  struct Case {
    const char* name;
    bool radial;
    bool tofl;
    OdUInt8 arrow2Drawn;
    OdUInt8 farTail;
  } const cases[] = {
      {"radial never", true, true, 0, 1},
      {"diametric outside with tofl", false, true, 1, 1},
      {"diametric outside without tofl", false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineSetup setup(OdGePoint3d(10, 0, 0), c.radial);
    OdRadialRecomputorEngine& e = setup.engine;
    e.arrowsInside = 0;
    e.textInside = 0;
    // Both flags start at 1, so that a 0 afterwards can only come from decideArrow2ForMovedText.
    e.arrow2Drawn = 1;
    e.farTailPresent = 1;
    e.decideArrow2ForMovedText(c.tofl);
    EXPECT_EQ(e.arrow2Drawn, c.arrow2Drawn);
    EXPECT_EQ(e.farTailPresent, c.farTail);
  }
  // DIMATFIT 2 with DIMTMOVE 0: the arrowheads are inside exactly when the radius exceeds
  // fitArrowLength.
  for (const double radius : {0.5, 10.0}) {
    EngineSetup setup(OdGePoint3d(radius, 0, 0));
    OdRadialRecomputorEngine& e = setup.engine;
    e.dimAtfit = 2;
    e.userTextPosition = 1;
    e.storedTextPosition = OdGePoint3d(radius + 8, 3, 0);
    e.placeUserText(0);
    e.placeMovedText(0, 1.0, 0.0);
    EXPECT_EQ(e.arrowsInside, radius > 1.0 ? 1 : 0) << radius;
  }
}

// --- The rebuild ---------------------------------------------------------------------------------

class RadialRecompute : public DrawingFixture {
protected:
  // Throws if the object cannot be opened in the wanted mode. The object stays open as long as the
  // returned pointer lives, so a write pointer has to go out of scope before the block is read.
  OdDbDimensionPtr open(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead) {
    return OdDbDimension::cast(id.openObjectOrThrow(mode));
  }
  // Follows the dimension to its block and collects the content in the iterator's order. The tests
  // compare that order, so nothing may be sorted or dropped here.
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
  // Filters by class but keeps the block order, so an index into the result means the n-th entity
  // of that class. Entities of derived classes pass the cast as well.
  template <class T>
  std::vector<OdSmartPtr<T>> entitiesOf(const OdDbObjectId& id) {
    std::vector<OdSmartPtr<T>> found;
    for (const OdDbEntityPtr& entity : entities(id))
      if (OdSmartPtr<T> typed = T::cast(entity.get()); !typed.isNull())
        found.push_back(typed);
    return found;
  }
  // An empty string stands for a block without a text, so a missing text shows up as a failed
  // comparison and not as an access to an empty vector.
  OdString text(const OdDbObjectId& id) {
    const auto texts = entitiesOf<OdDbMText>(id);
    return texts.empty() ? OdString() : texts.front()->contents();
  }
  // The centre is at the origin, so the distance of the curve point from it is the radius. Closing
  // the new entity builds its block, and a leader length other than 0 is used up by that first
  // build.
  OdDbObjectId addRadial(const OdGePoint3d& curve, double leader = 0.0) {
    const OdDbRadialDimensionPtr dimension = OdDbRadialDimension::createObject();
    dimension->setDatabaseDefaults(database.get());
    dimension->setDimensionStyle(database->getDIMSTYLE());
    dimension->setCentre(OdGePoint3d(0, 0, 0));
    dimension->setCurvePoint(curve);
    dimension->setLeaderExtent(leader);
    return add(dimension.get());
  }
  OdDbObjectId addDiametric(const OdGePoint3d& curve) {
    const OdDbDiametricDimensionPtr dimension = OdDbDiametricDimension::createObject();
    dimension->setDatabaseDefaults(database.get());
    dimension->setDimensionStyle(database->getDIMSTYLE());
    dimension->setCurvePoint(curve);
    // Mirrored in x and y only: z is kept so that both points lie in the same plane.
    dimension->setOppositeCurvePoint(OdGePoint3d(-curve.x, -curve.y, curve.z));
    return add(dimension.get());
  }
};

// The default prefix, R or %%c, stays when DIMPOST is empty or a plain suffix, and disappears as
// soon as DIMPOST holds a placeholder, <> or []. DIMLFAC scales the measurement itself and not
// only the text: 10 × 2 = 20.
TEST_F(RadialRecompute, MeasuresAndPrefixesTheText) {
  struct Case {
    const char* name;
    bool radial;
    double lfac;
    const char* post;
    double measurement;
    const char* text;
  } const cases[] = {
      {"radius", true, 1.0, "", 10.0, "\\A1;R10.0000"},
      {"scaled radius", true, 2.0, "", 20.0, "\\A1;R20.0000"},
      {"diameter", false, 1.0, "", 20.0, "\\A1;%%c20.0000"},
      {"suffix", true, 1.0, " mm", 10.0, "\\A1;R10.0000 mm"},
      {"placeholder", true, 1.0, "<> mm", 10.0, "\\A1;10.0000 mm"},
      {"alternate placeholder", false, 1.0, "[]x", 20.0, "\\A1;20.0000x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OdDbObjectId id =
        c.radial ? addRadial(OdGePoint3d(10, 0, 0)) : addDiametric(OdGePoint3d(10, 0, 0));
    {
      // The inner scope matters: the block is rebuilt when this write pointer closes, and the
      // checks after it read the rebuilt block.
      OdDbDimensionPtr dimension = open(id, OdDb::kForWrite);
      dimension->setDimlfac(c.lfac);
      dimension->setDimpost(OdString(c.post, 0));
    }
    EXPECT_NEAR(open(id)->measurement(), c.measurement, 1e-12);
    EXPECT_EQ(narrow(text(id)), c.text);
  }
}

TEST_F(RadialRecompute, OutsideTextDrawsLandingArrowCentreMarkAndPointsInOrder) {
  const OdDbObjectId id = addRadial(OdGePoint3d(10, 0, 0));
  {
    OdDbDimensionPtr dimension = open(id, OdDb::kForWrite);
    // A negative DIMCEN asks for centre lines besides the cross. With size 2 and radius 10 they
    // start at 2 × 2 = 4 and end at 10 + 2 = 12.
    dimension->setDimcen(-2.0);
    dimension->setDimasz(1.0);
  }
  EXPECT_EQ(kinds(id),
            (std::vector<std::string>{"AcDbLine", "AcDbLine", "AcDbMText", "AcDbSolid", "AcDbLine",
                                      "AcDbLine", "AcDbLine", "AcDbLine", "AcDbLine", "AcDbLine",
                                      "AcDbPoint", "AcDbPoint"}));
  const auto lines = entitiesOf<OdDbLine>(id);
  ASSERT_EQ(lines.size(), 8u);
  // The centre mark: a cross of half-size 2, then centre lines from 4 to 12 along both axes.
  const OdGePoint3d expected[6][2] = {
      {OdGePoint3d(-2, 0, 0), OdGePoint3d(2, 0, 0)},
      {OdGePoint3d(0, -2, 0), OdGePoint3d(0, 2, 0)},
      {OdGePoint3d(-4, 0, 0), OdGePoint3d(-12, 0, 0)},
      {OdGePoint3d(4, 0, 0), OdGePoint3d(12, 0, 0)},
      {OdGePoint3d(0, -4, 0), OdGePoint3d(0, -12, 0)},
      {OdGePoint3d(0, 4, 0), OdGePoint3d(0, 12, 0)},
  };
  // The offset of 2 skips the two lines that stand before the text in the block. The remaining six
  // are the cross and the four centre lines.
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(near(lines[2 + i]->startPoint(), expected[i][0])) << i;
    EXPECT_TRUE(near(lines[2 + i]->endPoint(), expected[i][1])) << i;
  }
  // The arrowhead's tip on the curve point, its body outside the circle.
  const auto solids = entitiesOf<OdDbSolid>(id);
  ASSERT_EQ(solids.size(), 1u);
  OdGePoint3d tip, base;
  // The third vertex of the solid is its tip and the first a corner of its base. The corner lies
  // off the axis, so only its x is compared: 10 plus the arrow size 1.
  solids[0]->getPointAt(2, tip);
  solids[0]->getPointAt(0, base);
  EXPECT_TRUE(near(tip, OdGePoint3d(10, 0, 0)));
  EXPECT_NEAR(base.x, 11.0, 1e-9);
  // The outer line runs on from the arrowhead's base; the text stands outside.
  EXPECT_TRUE(near(lines[1]->startPoint(), OdGePoint3d(11, 0, 0)));
  EXPECT_GT(entitiesOf<OdDbMText>(id).front()->location().x, 11.0);
  const auto points = entitiesOf<OdDbPoint>(id);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_TRUE(near(points[0]->position(), OdGePoint3d(10, 0, 0)));
  EXPECT_TRUE(near(points[1]->position(), OdGePoint3d(0, 0, 0)));
  for (const auto& point : points) {
    EXPECT_EQ(narrow(point->layer()), "Defpoints");
    // Colour 0 is ByBlock, so the points take the colour of the dimension that shows the block.
    EXPECT_EQ(point->colorIndex(), 0);
  }
}

// Each row changes a few variables on the same radius of 10 and compares the whole list of class
// names, so an extra, missing or reordered entity fails.
TEST_F(RadialRecompute, VariablesChooseTheBlockEntities) {
  struct Case {
    const char* name;
    void (*set)(OdDbDimension*);
    std::vector<std::string> kinds;
  } const cases[] = {
      {"tofl draws the line instead of the centre mark",
       [](OdDbDimension* d) {
         // The size 2 given here would draw a cross, yet the one line after the text is the
         // dimension line: DIMTOFL suppresses the mark.
         d->setDimtofl(true);
         d->setDimcen(2.0);
       },
       {"AcDbLine", "AcDbLine", "AcDbMText", "AcDbLine", "AcDbSolid", "AcDbPoint", "AcDbPoint"}},
      {"no centre mark",
       [](OdDbDimension* d) { d->setDimcen(0.0); },
       {"AcDbLine", "AcDbLine", "AcDbMText", "AcDbSolid", "AcDbPoint", "AcDbPoint"}},
      {"sd2 leaves no lines and no arrowhead",
       [](OdDbDimension* d) {
         // The two lines left after the text are the cross of the centre mark. DIMSD2 removes the
         // dimension lines and the arrowhead but not the mark, the text or the points.
         d->setDimsd2(true);
         d->setDimcen(2.0);
       },
       {"AcDbMText", "AcDbLine", "AcDbLine", "AcDbPoint", "AcDbPoint"}},
      {"ticks",
       [](OdDbDimension* d) { d->setDimtsz(0.2); },
       {"AcDbLine", "AcDbLine", "AcDbMText", "AcDbLine", "AcDbLine", "AcDbLine", "AcDbPoint",
        "AcDbPoint"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OdDbObjectId id = addRadial(OdGePoint3d(10, 0, 0));
    {
      OdDbDimensionPtr dimension = open(id, OdDb::kForWrite);
      // Common starting values, set before the row's own function so that the row can override
      // them. In the ticks row this 0.09 accounts for two of the three lines after the text, and
      // the tick is the first.
      dimension->setDimcen(0.09);
      dimension->setDimatfit(3);
      c.set(dimension.get());
    }
    EXPECT_EQ(kinds(id), c.kinds);
  }
}

TEST_F(RadialRecompute, TicksAreCrossedAtTheCurvePoint) {
  const OdDbObjectId id = addRadial(OdGePoint3d(10, 0, 0));
  {
    OdDbDimensionPtr dimension = open(id, OdDb::kForWrite);
    dimension->setDimtsz(0.2);
    dimension->setDimcen(0.0);
  }
  const auto lines = entitiesOf<OdDbLine>(id);
  // Two lines before the text and the tick. With DIMCEN 0 there is no cross that could shift the
  // index.
  ASSERT_EQ(lines.size(), 3u);
  const OdDbLinePtr& tick = lines[2];
  // The tick reaches DIMTSZ to both sides on both axes, so it is the diagonal of a square with
  // side 2 × 0.2 = 0.4, about 0.566 long.
  EXPECT_NEAR(tick->startPoint().distanceTo(tick->endPoint()), 0.4 * std::sqrt(2.0), 1e-12);
  const OdGeVector3d along = tick->endPoint() - tick->startPoint();
  // The absolute value accepts a direction of 135 degrees as well as -135 degrees.
  EXPECT_NEAR(std::fabs(std::atan2(along.y, along.x)), 3.0 * kPi / 4.0, 1e-12);
  EXPECT_TRUE(near(tick->startPoint() + along / 2.0, OdGePoint3d(10, 0, 0)));
  // The outer line starts at the tick (no room for an arrowhead) and is fitArrowLength 0.4 long.
  EXPECT_TRUE(near(lines[1]->startPoint(), OdGePoint3d(10, 0, 0)));
  EXPECT_NEAR(lines[1]->endPoint().x, 10.4, 1e-12);
}

// The length given at creation has to survive as a position: the first build converts it, and a
// later build must not add it again.
TEST_F(RadialRecompute, LeaderLengthIsStoredAsAUserPosition) {
  const OdDbObjectId id = addRadial(OdGePoint3d(10, 0, 0), 5.0);
  // The first close rebuilt: the text 5 out along the radius, the leader length 0 afterwards.
  OdDbRadialDimensionPtr dimension = OdDbRadialDimension::cast(id.openObjectOrThrow());
  EXPECT_EQ(dimension->leaderExtent(), 0.0);
  EXPECT_FALSE(dimension->isUsingDefaultTextPosition());
  EXPECT_NEAR(dimension->textPosition().y, 0.0, 1e-9);
  const double first = dimension->textPosition().x;
  // Closes the read pointer, since an object that is open for read elsewhere cannot be opened for
  // write in the next step.
  dimension.release();
  // A later rebuild takes the user-placed path and keeps the text where it is.
  open(id, OdDb::kForWrite)->recomputeDimBlock(true);
  dimension = OdDbRadialDimension::cast(id.openObjectOrThrow());
  EXPECT_NEAR(dimension->textPosition().x, first, 1e-9);
  EXPECT_EQ(dimension->leaderExtent(), 0.0);
  EXPECT_GT(first, 15.0 - 1e-9) << "at least 5 beyond the curve point";
}

TEST_F(RadialRecompute, WrongKindAndCoincidentPointsKeepTheProcessAlive) {
  // A curve point on the centre: the radius direction falls back to the X axis.
  const OdDbObjectId id = addRadial(OdGePoint3d(0, 0, 0));
  EXPECT_NEAR(open(id)->measurement(), 0.0, 1e-12);
  // The definition points in the block show that the rebuild ran to its end with a radius of 0.
  EXPECT_FALSE(entitiesOf<OdDbPoint>(id).empty());
  // A recomputor of the wrong kind refuses the entity.
  OdSmartPtr<OdDimRecomputor> recomputor;
  // Fetches the recompute extension registered for the diametric class and lets it create its
  // recomputor, without passing through a dimension that would choose the matching kind.
  OdDbDimensionRecomputePE::cast(OdDbDiametricDimension::classDescriptor()
                                     ->extensionFor(OdDbDimensionRecomputePE::classDescriptor())
                                     .get())
      ->createRecomputor(recomputor);
  ASSERT_FALSE(recomputor.isNull());
  try {
    // The entity is a radial dimension, which the diametric recomputor has to reject by an error
    // code instead of reading its points as a diameter.
    recomputor->getDimParams(open(id).get(), nullptr);
    ADD_FAILURE() << "a radial dimension read as a diametric one";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotThatKindOfClass);
  }
}

} // namespace
