// The angular and arc-length layout engines on their own: the measured sector and its side
// exchange, the arc ends and the default text place, the fit by chord angles, the arrow
// directions and the pieces of arc drawn outside.

#include "modules/recomputedimblock/angular/OdAngularRecomputorEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9) {
  return a.distanceTo(b) <= tol;
}
bool near(const OdGeVector3d& a, const OdGeVector3d& b, double tol = 1e-9) {
  return (a - b).length() <= tol;
}
OdGePoint3d polar(double r, double degrees) {
  const double a = degrees * kPi / 180.0;
  return OdGePoint3d(r * std::cos(a), r * std::sin(a), 0.0);
}

TEST(AngularEngine, ThreePointSectorHoldsTheArcPoint) {
  struct Case {
    const char* name;
    OdGePoint3d first, second, arc;
    double sweep;
    bool exchanged;
    OdGePoint3d text; // the default text place
  } const cases[] = {
      {"quarter", polar(10, 0), polar(10, 90), polar(5, 45), kPi / 2, false, polar(5, 45)},
      {"reflex", polar(10, 0), polar(10, 90), polar(5, 225), 3 * kPi / 2, true, polar(5, 225)},
      {"clockwise origins", polar(10, 90), polar(10, 0), polar(5, 45), kPi / 2, true, polar(5, 45)},
      {"opposite", polar(10, 0), polar(10, 180), polar(5, 90), kPi, false, polar(5, 90)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Od3PointAngularRecomputorEngine e;
    e.defPoint1 = c.first;
    e.defPoint2 = c.second;
    e.arcPoint = c.arc;
    EXPECT_NEAR(e.measure(), c.sweep, 1e-12);
    e.defPoint1 = c.first;
    e.defPoint2 = c.second;
    e.layoutArc();
    EXPECT_NEAR(e.sweepAngle, c.sweep, 1e-12);
    EXPECT_TRUE(near(e.defPoint1, c.exchanged ? c.second : c.first));
    EXPECT_NEAR(e.radius, 5.0, 1e-12);
    EXPECT_NEAR(e.secondaryRadius, 10.0, 1e-12);
    EXPECT_TRUE(near(e.xLine1End, e.arcCenter + e.auxDir1 * 5.0));
    EXPECT_TRUE(near(e.arrow2Point, e.xLine2End));
    EXPECT_TRUE(near(e.defaultTextPosition, c.text));
    e.computeArcAngles();
    EXPECT_TRUE(near(e.textRadialDirection, (c.text - OdGePoint3d()) / 5.0));
  }
}

TEST(AngularEngine, OriginAtTheVertexIsRebuiltTowardsTheArcPoint) {
  Od3PointAngularRecomputorEngine e;
  e.defPoint1 = OdGePoint3d(0, 0, 0);
  e.defPoint2 = polar(10, 0);
  e.arcPoint = polar(5, 20);
  e.extensionDirections();
  EXPECT_TRUE(near(e.auxDir1, polar(1, 60) - OdGePoint3d()));
  EXPECT_TRUE(near(e.auxDir2, OdGeVector3d(1, 0, 0)));
  // The second origin at the vertex: half that turn, from the first.
  e.defPoint1 = polar(10, 0);
  e.defPoint2 = OdGePoint3d(0, 0, 0);
  e.arcPoint = polar(5, -20);
  e.extensionDirections();
  EXPECT_TRUE(near(e.auxDir2, polar(1, -30) - OdGePoint3d()));
  // All at the vertex: both straight up.
  e.defPoint1 = e.defPoint2 = e.arcPoint = OdGePoint3d();
  e.extensionDirections();
  EXPECT_TRUE(near(e.auxDir1, OdGeVector3d(0, 1, 0)));
  EXPECT_TRUE(near(e.auxDir2, OdGeVector3d(0, 1, 0)));
}

TEST(AngularEngine, TwoLineGeometryExchangesSidesOutsideTheSector) {
  for (const bool inside : {true, false}) {
    SCOPED_TRACE(inside ? "inside" : "outside");
    Od2LineAngularRecomputorEngine e;
    e.defPoint1 = polar(10, 0);
    e.defPoint2 = polar(10, 60);
    e.xLine1End = polar(4, 0);
    e.xLine2End = polar(4, 60);
    e.startAngle = 0.0;
    e.endAngle = kPi / 3;
    e.radius = 4.0;
    e.arcPoint = inside ? polar(4, 30) : polar(4, -60);
    e.deriveDefaultGeometry();
    EXPECT_EQ(e.sidesSwapped, inside ? 0 : 1);
    EXPECT_NEAR(e.sweepAngle, inside ? kPi / 3 : 5 * kPi / 3, 1e-12);
    EXPECT_NEAR(e.secondaryRadius, 2.0, 1e-12);
    EXPECT_EQ(e.extensionLine1Needed, 1);
    EXPECT_TRUE(near(e.arrow1Point, inside ? polar(4, 0) : polar(4, 60)));
    EXPECT_NEAR(e.startAngle, inside ? 0.0 : kPi / 3, 1e-12);
    // Not reversed above pi: the bisector of the two directions.
    EXPECT_TRUE(near(e.defaultTextPosition, polar(4, 30)));
  }
}

// An engine on the quarter arc of radius 10 from 0 to 90 degrees with the given arrowheads.
void quarter(Od3PointAngularRecomputorEngine& e, double arrow1, double arrow2,
             double radius = 10.0) {
  e.defPoint1 = polar(20, 0);
  e.defPoint2 = polar(20, 90);
  e.arcPoint = polar(radius, 45);
  e.layoutArc();
  e.computeArcAngles();
  e.setArrowParams(arrow1, arrow2, std::max(arrow1, arrow2), 0, 0);
  e.textBox.set(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 1, 0));
  e.setTextParams(0, 0, 0.1);
}

TEST(AngularEngine, FitByChordAngles) {
  struct Case {
    const char* name;
    double arrow1, arrow2, radius;
    OdUInt8 arrowsFit, allFit, textFits;
  } const cases[] = {
      {"room for all", 1.0, 1.0, 10.0, 1, 1, 1},
      {"ticks always fit", 0.0, 0.0, 0.1, 1, 0, 0},
      {"arrows too long", 9.0, 9.0, 10.0, 0, 0, 1},
      {"zero radius", 1.0, 1.0, 0.0, 0, 0, 0},
      // The 2 x 1 text crosses the lines beside the arrowheads but not the extension lines.
      {"text wider than the room between the arrows", 1.0, 1.0, 2.0, 1, 0, 1},
      {"text wider than the sector", 1.0, 1.0, 1.2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Od3PointAngularRecomputorEngine e;
    quarter(e, c.arrow1, c.arrow2, c.radius);
    EXPECT_NEAR(e.arrow1Angle, OdRecomputorEngine::chordAngle(c.arrow1, c.radius), 1e-15);
    e.textPosition = e.defaultTextPosition;
    e.testFit(1, 1, 1);
    EXPECT_EQ(e.arrowsFit, c.arrowsFit);
    EXPECT_EQ(e.allFit, c.allFit);
    EXPECT_EQ(e.textFits, c.textFits);
  }
  // A zero radius with DIMATFIT 3 and without DIMTIX: text and arrows go outside.
  Od3PointAngularRecomputorEngine e;
  quarter(e, 1.0, 1.0, 0.0);
  e.fitTextAndArrows(3, false);
  EXPECT_EQ(e.textInside, 0);
  EXPECT_EQ(e.arrowsInside, 0);
}

TEST(AngularEngine, ArrowDirectionsFollowTheChordAndOutsideArcsTheArrows) {
  Od3PointAngularRecomputorEngine e;
  quarter(e, 1.0, 2.0);
  e.arrowsInside = 1;
  e.resolveArrowSides();
  e.computeArrowDirections();
  // Inward: from the arc end along the chord of the arc piece the arrowhead covers.
  const OdGePoint3d inner1 = polar(10, e.arrow1Angle * 180 / kPi);
  EXPECT_TRUE(near(e.arrow1Dir, (inner1 - e.arrow1Point) / (inner1 - e.arrow1Point).length()));
  const OdGePoint3d inner2 = polar(10, 90 - e.arrow2Angle * 180 / kPi);
  EXPECT_TRUE(near(e.arrow2Dir, (inner2 - e.arrow2Point) / (inner2 - e.arrow2Point).length()));
  e.trimArcForArrows();
  EXPECT_NEAR(e.trimmedStartAngle, e.arrow1Angle, 1e-12);
  EXPECT_NEAR(e.trimmedEndAngle, kPi / 2 - e.arrow2Angle, 1e-12);

  // Outward arrowheads of different sizes: each stub starts beyond its own arrowhead.
  e.arrowsInside = 0;
  e.resolveArrowSides();
  e.computeOutsideArcs(2.0, false);
  const double o = OdRecomputorEngine::chordAngle(2.0, 10.0);
  ASSERT_EQ(e.drawOutsideArc1, 1);
  ASSERT_EQ(e.drawOutsideArc2, 1);
  EXPECT_NEAR(e.outsideArc1.endAng() - e.outsideArc1.startAng(), o, 1e-12);
  EXPECT_TRUE(near(OdGePoint3d(e.outsideArc2.startPoint().x, e.outsideArc2.startPoint().y, 0),
                   polar(10, (kPi / 2 + e.arrow2Angle) * 180 / kPi)));
  EXPECT_TRUE(near(OdGePoint3d(e.outsideArc1.endPoint().x, e.outsideArc1.endPoint().y, 0),
                   polar(10, -e.arrow1Angle * 180 / kPi)));

  // Ticks outside without DIMSOXD: no outside arc at all.
  Od3PointAngularRecomputorEngine ticks;
  quarter(ticks, 0.0, 0.0);
  ticks.arrowsInside = 0;
  ticks.resolveArrowSides();
  ticks.computeOutsideArcs(1.0, false);
  EXPECT_EQ(ticks.drawOutsideArc1, 0);
  EXPECT_EQ(ticks.drawOutsideArc2, 0);
}

TEST(AngularEngine, ArcLengthExtensionLinesParallelBelowAQuarterTurn) {
  struct Case {
    const char* name;
    double included; // degrees
    bool parallel;
  } const cases[] = {
      {"just below a quarter", 89.0, true}, {"a quarter", 90.0, false}, {"wide", 120.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OdArcLenRecomputorEngine e;
    e.center = OdGePoint3d();
    e.defPoint1 = polar(10, 0);
    e.defPoint2 = polar(10, c.included);
    e.arcPoint = polar(12, c.included / 2);
    EXPECT_NEAR(e.measure(), 10.0 * c.included * kPi / 180.0, 1e-9);
    e.defPoint1 = polar(10, 0);
    e.defPoint2 = polar(10, c.included);
    e.layoutArc();
    const OdGeVector3d line1 = e.xLine1End - e.defPoint1;
    const OdGeVector3d bisector = polar(1, c.included / 2) - OdGePoint3d();
    if (c.parallel) {
      EXPECT_NEAR(line1.crossProduct(bisector).length(), 0.0, 1e-9) << "along the bisector";
    } else {
      EXPECT_TRUE(near(e.xLine1End, polar(12, 0)));
      EXPECT_TRUE(near(e.defaultTextPosition, polar(12, c.included / 2)));
    }
    EXPECT_NEAR(e.xLine1End.distanceTo(e.arcCenter), e.radius, 1e-9);
  }
}

// --- Text placement ------------------------------------------------------------------------------

TEST(AngularTextPlacement, TextWithinAnArcAcrossTheXAxisCountsAsInside) {
  // The arc from 60 degrees before to 60 degrees after `turn`, the text moved onto its middle or
  // beyond its end: the same answer however the drawing is turned.
  for (const double turn : {0.0, 90.0, 180.0, 270.0}) {
    for (const bool middle : {true, false}) {
      SCOPED_TRACE(turn);
      SCOPED_TRACE(middle ? "middle" : "beyond");
      Od3PointAngularRecomputorEngine e;
      e.defPoint1 = polar(20, turn - 60);
      e.defPoint2 = polar(20, turn + 60);
      e.arcPoint = polar(10, turn);
      e.layoutArc();
      e.computeArcAngles();
      e.textInside = 0;
      e.textPosition = polar(10, middle ? turn + 10 : turn + 90);
      e.placeTextMovingDimLine(1.0);
      EXPECT_EQ(e.textInside, middle ? 1 : 0);
    }
  }
}

TEST(AngularTextPlacement, JustificationAndReadableDirection) {
  struct Case {
    const char* name;
    OdUInt16 just;
    double lower; // degrees of the arc's middle
    double expectedDegrees;
    bool reversed;
  } const cases[] = {
      {"centred above", 0, 90, 90, false},
      {"centred below reads left to right", 0, 270, 270, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Od3PointAngularRecomputorEngine e;
    e.defPoint1 = polar(20, c.lower - 45);
    e.defPoint2 = polar(20, c.lower + 45);
    e.arcPoint = polar(10, c.lower);
    e.layoutArc();
    e.computeArcAngles();
    e.dimJust = c.just;
    e.placeTextByJustification(0.5);
    EXPECT_TRUE(near(e.textPosition, polar(10, c.expectedDegrees)));
    const OdGeVector3d clockwise = polar(1, c.expectedDegrees - 90) - OdGePoint3d();
    EXPECT_TRUE(near(e.textDirection, c.reversed ? -clockwise : clockwise));
  }
  // Next to an extension line: DIMJUST 2 by the first arc end, 1 by the second, each turned in
  // by the text's half width, the gaps and the second arrowhead's angle.
  for (const OdUInt16 just : {1, 2}) {
    Od3PointAngularRecomputorEngine e;
    quarter(e, 1.0, 2.0);
    e.dimJust = just;
    e.textPosition = e.defaultTextPosition;
    e.placeTextByJustification(0.5);
    const double h =
        OdRecomputorEngine::chordAngle(e.textWidth(1) / 2.0, 10.0) + 0.2 / 10.0 + e.arrow2Angle;
    EXPECT_TRUE(near(e.textPosition, polar(10, (just == 2 ? h : kPi / 2 - h) * 180 / kPi))) << just;
  }
}

TEST(AngularTextPlacement, ArcFollowsTheTextAndTheArcPointStaysAwayFromIt) {
  // A text moved to 80 degrees on radius 15: the arc passes through it and the arc point lies a
  // third of the sector in from the end away from the text.
  Od3PointAngularRecomputorEngine e;
  e.defPoint1 = polar(20, 0);
  e.defPoint2 = polar(20, 90);
  e.arcPoint = polar(10, 45);
  e.textPosition = polar(15, 80);
  e.fitArcToText();
  EXPECT_NEAR(e.radius, 15.0, 1e-12);
  EXPECT_TRUE(near(e.arcPoint, polar(15, 30)));
  e.layoutArc();
  e.computeArcAngles();
  e.placeArcPointAwayFromText();
  EXPECT_TRUE(near(e.arcPoint, polar(15, 30)));
}

TEST(AngularTextPlacement, GapAroundATextOnTheArc) {
  Od3PointAngularRecomputorEngine e;
  quarter(e, 1.0, 1.0);
  e.textPosition = e.defaultTextPosition;
  e.textBox.set(polar(10, 45) - OdGeVector3d(1, 0.5, 0), polar(10, 45) + OdGeVector3d(1, 0.5, 0));
  e.textOnLine = 1;
  e.lineSegmentCount = 2;
  e.gapArcAroundText(0);
  EXPECT_EQ(e.lineSegmentCount, 2);
  EXPECT_LT(e.gapStartAngle, kPi / 4);
  EXPECT_GT(e.gapEndAngle, kPi / 4);
  // Each gap end lies on the frame (text box and gap).
  const OdGePoint3d start = polar(10, e.gapStartAngle * 180 / kPi);
  EXPECT_TRUE(std::fabs(std::fabs(start.x - e.textPosition.x) - 1.1) < 1e-9 ||
              std::fabs(std::fabs(start.y - e.textPosition.y) - 0.6) < 1e-9);
  // Without the text on the arc: one piece.
  e.textOnLine = 0;
  e.gapArcAroundText(0);
  EXPECT_EQ(e.lineSegmentCount, 1);
}

TEST(AngularTextPlacement, LeaderOnlyWhenTheTextStandsOffTheArc) {
  for (const double distance : {10.5, 16.0}) {
    Od3PointAngularRecomputorEngine e;
    quarter(e, 1.0, 1.0);
    e.textPosition = polar(distance, 45);
    e.textBox.set(e.textPosition - OdGeVector3d(1, 0.5, 0),
                  e.textPosition + OdGeVector3d(1, 0.5, 0));
    e.placeTextWithLeader(1.0, 0.5);
    EXPECT_EQ(e.leaderPresent, distance > 11.0 ? 1 : 0) << distance;
    if (e.leaderPresent)
      EXPECT_TRUE(near(e.leaderStart, e.defaultTextPosition));
  }
}

TEST(AngularTextPlacement, ExtensionArcReachesATextBeyondTheFirstLine) {
  Od3PointAngularRecomputorEngine e;
  quarter(e, 1.0, 1.0);
  e.userTextPosition = 1;
  e.dimTad = 1;
  e.textPosition = polar(10, -30);
  e.textBox.set(e.textPosition - OdGeVector3d(1, 0.5, 0), e.textPosition + OdGeVector3d(1, 0.5, 0));
  ASSERT_EQ(e.computeExtensionArc(0), 1);
  // From the arc's start towards the text, half a text width (with gaps) short of it.
  const double b = polar(10, -30).distanceTo(polar(10, 0));
  EXPECT_NEAR(e.extensionArcEnd, 0.0, 1e-12);
  EXPECT_NEAR(e.extensionArcStart,
              -(OdRecomputorEngine::chordAngle(b, 10) -
                OdRecomputorEngine::chordAngle(e.textWidth(1) / 2.0, 10)),
              1e-12);
  // A text within the angle gets none.
  e.textPosition = polar(10, 45);
  EXPECT_EQ(e.computeExtensionArc(0), 0);
}

} // namespace
