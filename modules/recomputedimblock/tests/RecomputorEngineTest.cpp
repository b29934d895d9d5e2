// The layout engines without a drawing: text boxes and widths, the DIMATFIT decision, the chord
// angle, and the aligned engine's geometry, fit and automatic text placement.

#include "modules/recomputedimblock/base/OdRecomputorEngine.h"
#include "modules/recomputedimblock/linear/OdAlignedRecomputorEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// A text box of the width and height around the engine's text position.
void giveText(OdRecomputorEngine& engine, double width, double height) {
  // The box is centred on the current text position, so this position has to be set before the
  // call. Moving it later does not move the box.
  const OdGePoint3d& p = engine.textPosition;
  engine.textBox.set(OdGePoint3d(p.x - width / 2, p.y - height / 2, 0),
                     OdGePoint3d(p.x + width / 2, p.y + height / 2, 0));
}

// Asking for gaps would normally add 2 × 0.5 = 1 to the size. Without a text the size has to stay
// 0, so that the layout reserves no room, whether the text was measured as null or not measured at
// all.
TEST(RecomputorEngine, NoTextHasNoSizeEvenWithGaps) {
  OdRecomputorEngine engine;
  engine.setTextParams(0, 0, 0.5);
  engine.measureText(nullptr, 0);
  EXPECT_TRUE(engine.textBox.isValidExtents()) << "the text position as a point";
  EXPECT_EQ(engine.textWidth(1), 0.0);
  EXPECT_EQ(engine.textHeight(1), 0.0);
  OdRecomputorEngine empty;
  empty.setTextParams(0, 0, 0.5);
  EXPECT_EQ(empty.textWidth(1), 0.0) << "never measured";
  EXPECT_EQ(empty.textHeight(1), 0.0);
}

TEST(RecomputorEngine, GapSignBoxesTheTextAndFrameShapesAddOneHeight) {
  OdRecomputorEngine engine;
  // A negative gap carries two facts: its absolute value is the distance, and its sign asks for a
  // box around the text.
  engine.setTextParams(1, 2, -0.25);
  EXPECT_EQ(engine.dimJust, 1);
  EXPECT_EQ(engine.dimTad, 2);
  EXPECT_EQ(engine.textGap, 0.25);
  EXPECT_EQ(engine.boxedText, 1);
  engine.setTextParams(0, 0, 0.25);
  EXPECT_EQ(engine.boxedText, 0);
  engine.setInspectionParams(0, 0, 1);
  EXPECT_EQ(engine.boxedText, 1) << "a frame shape boxes the text with a positive gap";

  giveText(engine, 4.0, 1.0);
  // Needs the text box and the frame shape set above. A height of 1 adds 0.5 at each end, so the
  // width 4 becomes 5, and 5.5 with two gaps of 0.25.
  engine.computeFrameBox(0);
  EXPECT_DOUBLE_EQ(engine.textWidth(0), 1.0 + 4.0) << "the height once (half at each end)";
  EXPECT_DOUBLE_EQ(engine.textWidth(1), 1.0 + 4.0 + 0.5);
  // Two inspection parts shown and no frame shape: 4 + 4 × 0.25 = 5, without the height that the
  // frame added before.
  engine.setInspectionParams(1, 1, 0);
  EXPECT_DOUBLE_EQ(engine.totalTextWidth(), 4.0 + 4 * 0.25) << "two gaps per shown part";
}

// DIMATFIT 0 moves both out, 1 keeps only a fitting text, 2 only fitting arrowheads. With 3 the
// one that fits stays; if both fit alone, textWide decides for the text. The value 7 is outside
// the range and keeps both inside.
TEST(RecomputorEngine, DecideFitFollowsTheTable) {
  struct Case {
    OdInt16 fit;
    OdUInt8 arrowsFit, textFits, textWide;
    OdUInt8 arrowsInside, textInside;
  } const cases[] = {
      {0, 1, 1, 1, 0, 0}, {1, 1, 1, 0, 0, 1}, {1, 1, 0, 0, 0, 0}, {2, 1, 1, 0, 1, 0},
      {2, 0, 1, 0, 0, 0}, {3, 1, 1, 1, 0, 1}, {3, 1, 1, 0, 1, 0}, {3, 1, 0, 0, 1, 0},
      {3, 0, 1, 0, 0, 1}, {3, 0, 0, 0, 0, 0}, {7, 0, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    OdRecomputorEngine engine;
    engine.arrowsFit = c.arrowsFit;
    engine.textFits = c.textFits;
    engine.textWide = c.textWide;
    engine.decideFit(c.fit);
    EXPECT_EQ(engine.arrowsInside, c.arrowsInside) << c.fit << int(c.arrowsFit) << int(c.textFits);
    EXPECT_EQ(engine.textInside, c.textInside) << c.fit << int(c.arrowsFit) << int(c.textFits);
    // A text inside breaks the dimension line into two segments, while a text outside leaves it
    // whole.
    EXPECT_EQ(engine.lineSegmentCount, c.textInside ? 2 : 1);
  }
  OdRecomputorEngine all;
  // allFit comes before the table: DIMATFIT 0 would otherwise move both out.
  all.allFit = 1;
  all.decideFit(0);
  EXPECT_EQ(all.arrowsInside, 1) << "everything fits: nothing moves";
  EXPECT_EQ(all.textInside, 1);
}

// The angle is acos(1 - c² / (2r²)), so a chord equal to the radius gives acos(0.5), 60 degrees. A
// chord of 5 on radius 1 would give -11.5, outside the domain of acos, and is clamped. The clamp
// also holds at the other end, so a chord of 0 gives a tiny angle and not exactly 0.
TEST(RecomputorEngine, ChordAngleClampsAndHandlesZeroRadius) {
  EXPECT_DOUBLE_EQ(OdRecomputorEngine::chordAngle(1.0, 0.0), kPi);
  EXPECT_NEAR(OdRecomputorEngine::chordAngle(1.0, 1.0), kPi / 3.0, 1e-12);
  EXPECT_DOUBLE_EQ(OdRecomputorEngine::chordAngle(5.0, 1.0), std::acos(-0.9999999999));
  EXPECT_DOUBLE_EQ(OdRecomputorEngine::chordAngle(0.0, 1.0), std::acos(0.9999999999));
}

// A rotated engine from (0,0)-(10,0), line at y = 2, arrows 0.5, gap 0.1.
void horizontalEngine(OdAlignedRecomputorEngine& engine, double width, double height,
                      OdUInt16 tad = 0, double tvp = 0.0) {
  engine.defPoint2 = OdGePoint3d(10, 0, 0);
  engine.dimLinePoint = OdGePoint3d(3, 2, 0);
  engine.setTextParams(0, tad, 0.1);
  engine.setArrowParams(0.5, 0.5, 0.5, 0, 0);
  engine.setupGeometry(0.0, true, 0.0);
  engine.dimTvp = tvp;
  // The midpoint exists only after setupGeometry, and giveText centres the box on this position,
  // which fixes the order of these steps.
  engine.textPosition = engine.dimLineMidpoint;
  giveText(engine, width, height);
}

TEST(AlignedEngine, GeometryOfRotatedAlignedAndCoincidentPoints) {
  OdAlignedRecomputorEngine rotated;
  rotated.defPoint2 = OdGePoint3d(10, 5, 0);
  rotated.dimLinePoint = OdGePoint3d(4, 8, 0);
  // Turned by 90 degrees, the dimension line is the vertical x = 4. The extension lines keep the y
  // of their origins, 0 and 5, so the midpoint is at y = 2.5.
  rotated.setupGeometry(0.0, true, kPi / 2.0);
  EXPECT_TRUE(rotated.xLine1End.isEqualTo(OdGePoint3d(4, 0, 0)));
  EXPECT_TRUE(rotated.xLine2End.isEqualTo(OdGePoint3d(4, 5, 0)));
  EXPECT_TRUE(rotated.extDir.isEqualTo(OdGeVector3d(1, 0, 0)));
  EXPECT_TRUE(rotated.dimLineMidpoint.isEqualTo(OdGePoint3d(4, 2.5, 0)));

  OdAlignedRecomputorEngine aligned;
  aligned.defPoint2 = OdGePoint3d(10, 5, 0);
  aligned.dimLinePoint = OdGePoint3d(-2, 6, 0);
  aligned.setupGeometry(0.0, false, 0.0);
  // An aligned line is as long as the distance between its origins: 10² + 5² = 125.
  EXPECT_NEAR(aligned.xLine1End.distanceTo(aligned.xLine2End), std::sqrt(125.0), 1e-12);
  EXPECT_NEAR(aligned.dimDir.dotProduct(aligned.extDir), 0.0, 1e-12);

  // Both origins stay at (0, 0), so they give no direction, and the X axis is used instead.
  OdAlignedRecomputorEngine coincident;
  coincident.dimLinePoint = OdGePoint3d(0, 3, 0);
  EXPECT_NO_THROW(coincident.setupGeometry(0.0, false, 0.0));
  EXPECT_TRUE(coincident.dimDir.isEqualTo(OdGeVector3d(1, 0, 0)));
  EXPECT_TRUE(coincident.extDir.isEqualTo(OdGeVector3d(0, 1, 0)));
}

TEST(AlignedEngine, CentredTextBreaksTheLineWhenAllFits) {
  OdAlignedRecomputorEngine engine;
  horizontalEngine(engine, 2.0, 0.5);
  engine.fitTextAndArrows(3, false);
  engine.placeTextAuto(0, 0.2);
  EXPECT_EQ(engine.textInside, 1);
  EXPECT_EQ(engine.arrowsInside, 1);
  EXPECT_TRUE(engine.textPosition.isEqualTo(OdGePoint3d(5, 2, 0)));
  // Reads the final text position, so it comes after placeTextAuto. The line stops at 3.9 and goes
  // on at 6.1.
  engine.computeLineGap();
  EXPECT_EQ(engine.lineSegmentCount, 2);
  EXPECT_NEAR(engine.line1End.x, 5 - 1.1, 1e-9) << "the gap: half the width and the text gap";
  EXPECT_NEAR(engine.line2End.x, 5 + 1.1, 1e-9);
}

// DIMTVP lifts the text by its own height times the value: 0.5 × 0.5 puts it at y = 2.25 and still
// breaks the line, while 0.5 × 0.8 puts it at 2.4, clear of the line.
TEST(AlignedEngine, VerticalPositionBreaksTheLineOnlyUpToSevenTenths) {
  for (const double tvp : {0.5, 0.8}) {
    OdAlignedRecomputorEngine engine;
    horizontalEngine(engine, 2.0, 0.5, 0, tvp);
    engine.fitTextAndArrows(3, false);
    engine.placeTextAuto(0, 0.2);
    EXPECT_NEAR(engine.textPosition.y, 2.0 + 0.5 * tvp, 1e-9) << tvp;
    EXPECT_EQ(engine.textOnLine, tvp <= 0.7 ? 1 : 0) << tvp;
  }
}

TEST(AlignedEngine, BestFitMovesTheNarrowerOfTextAndArrows) {
  // A line of 3.5: text and both arrows do not fit together, each fits alone.
  struct Case {
    double width;
    OdUInt8 textInside, arrowsInside;
  } const cases[] = {{3.0, 1, 0}, {1.0, 0, 1}};
  // The two arrowheads need 2.4. A text of 3 needs 3.2 with gaps, so it is the wider one and
  // stays; a text of 1 needs 1.2, together 3.6 on a line of 3.5, and gives way to the arrowheads.
  for (const Case& c : cases) {
    OdAlignedRecomputorEngine engine;
    engine.defPoint2 = OdGePoint3d(3.5, 0, 0);
    engine.dimLinePoint = OdGePoint3d(0, 2, 0);
    engine.setTextParams(0, 0, 0.1);
    engine.setArrowParams(1.2, 1.2, 1.2, 0, 0);
    engine.setupGeometry(0.0, true, 0.0);
    engine.textPosition = engine.dimLineMidpoint;
    giveText(engine, c.width, 0.5);
    engine.fitTextAndArrows(3, false);
    EXPECT_EQ(engine.textInside, c.textInside) << c.width;
    EXPECT_EQ(engine.arrowsInside, c.arrowsInside) << c.width;
  }
  // DIMTIX keeps a text that does not fit inside; the arrows follow allFit.
  OdAlignedRecomputorEngine tix;
  horizontalEngine(tix, 12.0, 0.5);
  tix.fitTextAndArrows(3, true);
  EXPECT_EQ(tix.textInside, 1);
  EXPECT_EQ(tix.arrowsInside, 0);
}

TEST(AlignedEngine, CentredTextStepsAwayFromTheOneNormalArrowhead) {
  // One tick (size 0) and one arrowhead of 0.5 on a line from x 0 to 10: the centred text moves
  // half the arrowhead away from it, whether it fits or is kept inside by DIMTIX.
  struct Case {
    const char* name;
    double arrow1, arrow2, width;
    double x;
  } const cases[] = {
      {"arrowhead first, text fits", 0.5, 0.0, 2.0, 5.25},
      {"arrowhead second, text fits", 0.0, 0.5, 2.0, 4.75},
      {"arrowhead first, text wider than the line", 0.5, 0.0, 12.0, 5.25},
      {"arrowhead second, text wider than the line", 0.0, 0.5, 12.0, 4.75},
      {"two arrowheads", 0.5, 0.5, 2.0, 5.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OdAlignedRecomputorEngine engine;
    horizontalEngine(engine, c.width, 0.5);
    // Replaces the two equal arrow sizes set by horizontalEngine, and has to come before the fit
    // and the placement, which read them. Half of 0.5 moves the text from 5 to 5.25 or 4.75.
    engine.setArrowParams(c.arrow1, c.arrow2, 0.5, 0, 0);
    engine.fitTextAndArrows(3, /*textInsideForced=*/true);
    engine.placeTextAuto(0, 0.2);
    EXPECT_EQ(engine.textInside, 1);
    EXPECT_NEAR(engine.textPosition.x, c.x, 1e-9);
    EXPECT_NEAR(engine.textPosition.y, 2.0, 1e-9);
  }
}

TEST(AlignedEngine, TextOverExtensionLineLengthensIt) {
  OdAlignedRecomputorEngine engine;
  horizontalEngine(engine, 2.0, 0.5, 1);
  // Justification 3 puts the text over the first extension line. The call changes only the text
  // settings, so the box measured before stays valid.
  engine.setTextParams(3, 1, 0.1);
  engine.fitTextAndArrows(3, false);
  engine.placeTextAuto(0, 0.2);
  EXPECT_EQ(engine.lineSegmentCount, 1);
  EXPECT_EQ(engine.textInside, 0) << "over the extension line counts as outside";
  // The extension line first ends at the dimension line, y = 2, and grows by 2 + 2 × 0.1 = 2.2
  // along the text, which is turned to run with it.
  EXPECT_NEAR(engine.xLine1End.y, 2.0 + 2.2, 1e-9) << "grown by the text width with gaps";
  EXPECT_TRUE(engine.textDirection.isParallelTo(OdGeVector3d(0, 1, 0)));
}

TEST(AlignedEngine, ArrowDirectionsAndFlippedTicks) {
  OdAlignedRecomputorEngine engine;
  horizontalEngine(engine, 2.0, 0.5);
  engine.computeArrowDirections();
  EXPECT_TRUE(engine.arrow1Dir.isEqualTo(OdGeVector3d(1, 0, 0)));
  EXPECT_TRUE(engine.arrow2Dir.isEqualTo(OdGeVector3d(-1, 0, 0)));
  // Size 0 stands for a tick and the fourth argument flips the first one. Its direction turns from
  // (1, 0) to (0, -1) when the directions are computed again.
  engine.setArrowParams(0.0, 0.0, 1.0, 1, 0);
  engine.computeArrowDirections();
  EXPECT_TRUE(engine.arrow1Dir.isEqualTo(OdGeVector3d(0, -1, 0))) << "a flipped tick turns 90°";
  engine.computeLineEnds();
  EXPECT_TRUE(engine.line1Start.isEqualTo(engine.arrow1Point)) << "no room taken by ticks";
}

} // namespace
