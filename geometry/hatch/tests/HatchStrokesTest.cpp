/*
 * Checks the hatching of regions bounded by line segments, from the positions of the hatch lines
 * up to complete dash patterns. A Region collects segments with the loop each belongs to and the
 * flags of each loop. The sweep takes these arrays, a position generator and a style number, and
 * cuts the area into strips between segment ends; within a strip, pairs of boundary edges bound
 * the strokes. The pattern tests go one level higher and receive the finished dashes through a
 * CollectingTaker. Many expectations compare element by element, so the order of the strokes or
 * dashes is part of what is tested.
 */
#include "geometry/hatch/OdGeHatchStrokes.h"

#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/hatch/OdGeSweepLine.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace {

// The answer expected from a generator with a finite list once no position is left.
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kPi = std::acos(-1.0);

// Boundary loops as segment arrays with their loop indices.
struct Region {
  // The first two arrays run in parallel: segmentLoops[i] is the loop of segments[i] and serves as
  // an index into loopFlags. A loop index without an entry there is an error, which one of the
  // tests provokes on purpose.
  OdGeLineSeg2dArray segments;
  OdGeIntArray segmentLoops;
  OdGeIntArray loopFlags;

  // Adds the sides in the order bottom, right, top, left. The test of the stroke pairs relies on
  // it: in a region with one rectangle, segment 1 is the right side and segment 3 the left.
  void addRectangle(double x0, double y0, double x1, double y1, OdInt32 flags) {
    // Taken before the flags are appended, so the old length is the index of the new loop.
    const OdInt32 loop = static_cast<OdInt32>(loopFlags.length());
    loopFlags.append(flags);
    const OdGePoint2d corners[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
      segments.append(OdGeLineSeg2d(corners[i], corners[(i + 1) % 4]));
      segmentLoops.append(loop);
    }
  }
  // Adds a loop that consists of one open segment. It serves for stray edges and for outlines
  // whose ends are left open.
  void addSegment(double x0, double y0, double x1, double y1, OdInt32 flags) {
    const OdInt32 loop = static_cast<OdInt32>(loopFlags.length());
    loopFlags.append(flags);
    segments.append(OdGeLineSeg2d(OdGePoint2d(x0, y0), OdGePoint2d(x1, y1)));
    segmentLoops.append(loop);
  }
};

// Start and end of a stroke. The same four numbers also hold dashes and, in the shell test, the
// corners of a strip.
struct Stroke {
  double x0, y0, x1, y1;
};

std::vector<Stroke> strokesOf(const OdGeLineSeg2dArray& strokes) {
  std::vector<Stroke> result;
  for (const OdGeLineSeg2d& stroke : strokes) {
    const OdGePoint2d s = stroke.startPoint();
    const OdGePoint2d e = stroke.endPoint();
    result.push_back({s.x, s.y, e.x, e.y});
  }
  return result;
}

// Compares in the given order. The size is asserted first because the loop indexes the actual
// strokes by the expected ones. A failed assertion leaves only this helper, not the test that
// called it.
void expectStrokes(const std::vector<Stroke>& actual, std::initializer_list<Stroke> expected) {
  ASSERT_EQ(actual.size(), expected.size());
  std::size_t i = 0;
  for (const Stroke& e : expected) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(actual[i].x0, e.x0, 1e-12);
    EXPECT_NEAR(actual[i].y0, e.y0, 1e-12);
    EXPECT_NEAR(actual[i].x1, e.x1, 1e-12);
    EXPECT_NEAR(actual[i].y1, e.y1, 1e-12);
    ++i;
  }
}

OdGeDoubleArray doublesOf(std::initializer_list<double> values) {
  OdGeDoubleArray result;
  for (double value : values)
    result.append(value);
  return result;
}

// Strokes parallel to the y axis, at the x positions the generator supplies, with shell mode off.
// The style decides which loops take part, depending on their flags.
std::vector<Stroke> computeX(const Region& region, OdGeHatchStrokes& generator, OdInt32 style) {
  OdGeLineSeg2dArray strokes;
  odgeComputeHatchStrokesX(region.segments, region.segmentLoops, region.loopFlags, generator, style,
                           false, strokes, OdGeTol());
  return strokesOf(strokes);
}

// Stores the dashes it is given and can ask the evaluation to stop after a number of them.
class CollectingTaker : public OdGeHatchDashTaker {
public:
  explicit CollectingTaker(std::size_t budget = static_cast<std::size_t>(-1)) : m_budget(budget) {}
  bool addDash(const OdGePoint2d& start, const OdGePoint2d& end) override {
    dashes.push_back({start.x, start.y, end.x, end.y});
    // The dash that reaches the budget is still stored, and the answer false then asks for no
    // more. With a budget of 3 the third dash returns false. The default budget is the largest
    // size_t, so it never stops a test.
    return dashes.size() < m_budget;
  }
  std::vector<Stroke> dashes;

private:
  std::size_t m_budget;
};

// One family of parallel lines. The offset leads from one line to the next. In the dash list a
// positive number is a dash, a negative one a gap and zero a dot; an empty list gives continuous
// lines.
OdHatchPatternLine patternLine(double angle, OdGePoint2d base, OdGeVector2d offset,
                               std::initializer_list<double> dashes) {
  OdHatchPatternLine line;
  line.angle = angle;
  line.basePoint = base;
  line.patternOffset = offset;
  line.dashes = doublesOf(dashes);
  return line;
}

TEST(HatchStrokes, EqualStepGenerator) {
  // The positions are 0.25 + n for whole n. The first position is the smallest one not below the
  // argument, so 1.25 returns itself and 1.3 moves on to 2.25. These values are exact in binary,
  // which allows comparing without a tolerance.
  OdGeEqualStepHatchStrokes generator(0.25, 1.0);
  EXPECT_EQ(generator.firstPosition(-0.5), 0.25);
  EXPECT_EQ(generator.firstPosition(1.25), 1.25);
  EXPECT_EQ(generator.firstPosition(1.3), 2.25);
  EXPECT_EQ(generator.nextPosition(1.25), 2.25);
}

TEST(HatchStrokes, NonEqualStepGenerator) {
  OdGeNonEqualStepHatchStrokes generator(1.0, doublesOf({1, 2, 3}));
  // The index is -1 until a position has been found.
  EXPECT_EQ(generator.currentIndex(), -1);
  EXPECT_EQ(generator.firstPosition(1.5), 2.0);
  // The argument plays no part here: the generator steps on from its current index, so it returns
  // 3 even when asked from 99.
  EXPECT_EQ(generator.nextPosition(99.0), 3.0);
  EXPECT_EQ(generator.nextPosition(3.0), kInf);
  // Running off the end leaves the index on the last entry, while a search from the start that
  // finds nothing, as below, sets it back to -1.
  EXPECT_EQ(generator.currentIndex(), 2);
  EXPECT_EQ(generator.firstPosition(3.5), kInf);
  EXPECT_EQ(generator.currentIndex(), -1);

  // Over a region: a strip from 1.5 to 10 yields 2 and 3 once each.
  Region region;
  // Position 1 lies left of the strip and is passed over.
  region.addRectangle(1.5, 0, 10, 1, 0);
  expectStrokes(computeX(region, generator, 0), {{2, 0, 2, 1}, {3, 0, 3, 1}});
}

TEST(HatchStrokes, SquareAlongBothAxes) {
  Region region;
  region.addRectangle(0, 0, 4, 4, 1);
  OdGeEqualStepHatchStrokes generator(0.5, 1.0);
  expectStrokes(computeX(region, generator, 0),
                {{0.5, 0, 0.5, 4}, {1.5, 0, 1.5, 4}, {2.5, 0, 2.5, 4}, {3.5, 0, 3.5, 4}});

  OdGeLineSeg2dArray strokes;
  // One entry is put in beforehand to show that the pairs are added behind existing ones, unlike
  // the strokes, whose array is emptied.
  OdGeHatchStrokePairArray pairs;
  pairs.append(OdGeHatchStrokePair{-5, -5});
  // The same generator now supplies y values, and the strokes run from left to right.
  odgeComputeHatchStrokesY(region.segments, region.segmentLoops, region.loopFlags, generator, 0,
                           false, strokes, OdGeTol(), &pairs);
  expectStrokes(strokesOf(strokes),
                {{0, 0.5, 4, 0.5}, {0, 1.5, 4, 1.5}, {0, 2.5, 4, 2.5}, {0, 3.5, 4, 3.5}});
  // Pairs are appended: the left side (segment 3) below the right side (segment 1).
  ASSERT_EQ(pairs.length(), 5u);
  EXPECT_EQ(pairs[0].lower, -5);
  for (OdUInt32 i = 1; i < 5; ++i) {
    EXPECT_EQ(pairs[i].lower, 3);
    EXPECT_EQ(pairs[i].upper, 1);
  }

  // No segments, no strokes; the output is emptied first.
  Region empty;
  // Reuses the array that still holds the four strokes from above; otherwise the check for an
  // empty result would prove nothing.
  odgeComputeHatchStrokesX(empty.segments, empty.segmentLoops, empty.loopFlags, generator, 0, false,
                           strokes, OdGeTol());
  EXPECT_TRUE(strokes.isEmpty());
}

// Nested loops at x = 5: the outer square 0..10, a hole 3..7 and an island 4..6, or a text box
// 4..6 inside the outer square.
TEST(HatchStrokes, StyleRulesByLoopFlags) {
  struct Row {
    const char* name;
    // The style number and the flags of the three nested squares, followed by the y intervals
    // expected on the line x = 5.
    OdInt32 style;
    OdInt32 outer, middle, inner;
    std::vector<std::pair<double, double>> intervals;
  };
  // The line meets the squares at 0, 3, 4, 6, 7 and 10. Style 0 pairs them in turn: 0-3, 4-6,
  // 7-10. Style 1 ignores an inner square without bit 0x1 or 0x10, which leaves 0, 3, 7, 10. Style
  // 2 takes only loops with bit 0x1, so a middle square flagged 0x10 drops out and 0-10 remains.
  // Bit 0x8 marks a text box, which is kept free of strokes; with the middle square as the box,
  // the plain square inside it does not bring them back.
  const Row rows[] = {
      {"style 0 alternates", 0, 0x1, 0x10, 0x0, {{0, 3}, {4, 6}, {7, 10}}},
      {"style 1 outer loops only", 1, 0x1, 0x10, 0x0, {{0, 3}, {7, 10}}},
      {"style 1 island with bit 0x1", 1, 0x1, 0x10, 0x1, {{0, 3}, {4, 6}, {7, 10}}},
      {"style 2 external only", 2, 0x1, 0x10, 0x0, {{0, 10}}},
      {"style 2 takes 0x11", 2, 0x1, 0x11, 0x0, {{0, 3}, {7, 10}}},
      {"unknown style", 3, 0x1, 0x10, 0x0, {}},
      {"style 0 text box in the hole's island", 0, 0x1, 0x10, 0x8, {{0, 3}, {7, 10}}},
      {"style 0 text box in the outer interval", 0, 0x1, 0x8, 0x0, {{0, 3}, {7, 10}}},
      {"style 1 text box", 1, 0x1, 0x9, 0x0, {{0, 3}, {7, 10}}},
      {"style 2 text box", 2, 0x1, 0x9, 0x0, {{0, 3}, {7, 10}}},
      {"style 2 text box needs bit 0x1", 2, 0x1, 0x8, 0x0, {{0, 10}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Region region;
    region.addRectangle(0, 0, 10, 10, row.outer);
    region.addRectangle(3, 3, 7, 7, row.middle);
    region.addRectangle(4, 4, 6, 6, row.inner);
    // A single position, so each stroke belongs to exactly one interval of the table.
    OdGeNonEqualStepHatchStrokes generator(5.0, doublesOf({5.0}));
    const std::vector<Stroke> strokes = computeX(region, generator, row.style);
    ASSERT_EQ(strokes.size(), row.intervals.size());
    for (std::size_t i = 0; i < strokes.size(); ++i) {
      EXPECT_EQ(strokes[i].x0, 5.0);
      EXPECT_EQ(strokes[i].y0, row.intervals[i].first);
      EXPECT_EQ(strokes[i].y1, row.intervals[i].second);
    }
  }
}

TEST(HatchStrokes, OddEdgeCountDropsTheMiddleParityEdge) {
  // A stray segment inside the square makes three active edges across 1..3.
  Region region;
  region.addRectangle(0, 0, 4, 4, 1);
  // At x = 2 the active edges lie at y = 0, 2 and 4. Pairing them as they come would give 0-2 and
  // leave the edge at 4 without a partner; dropping the middle one gives the full stroke 0-4.
  region.addSegment(1, 2, 3, 2, 0);
  OdGeNonEqualStepHatchStrokes generator(2.0, doublesOf({2.0}));
  expectStrokes(computeX(region, generator, 0), {{2, 0, 2, 4}});
  // Style 1 leaves the stray edge (no bit 0x1 or 0x10) out, but it still counts.
  expectStrokes(computeX(region, generator, 1), {{2, 0, 2, 4}});
  // Style 2 makes no correction: the stray edge (bit 0x1) closes the interval.
  region.loopFlags[1] = 1;
  // Here the edges are paired as they come, so the stroke ends at the stray edge and the top side
  // stays unpaired.
  expectStrokes(computeX(region, generator, 2), {{2, 0, 2, 2}});
}

TEST(HatchStrokes, LineAtAnEventPositionServesBothStrips) {
  Region region;
  region.addRectangle(0, 0, 4, 4, 1);
  region.addRectangle(1, 1, 3, 3, 0);
  // Position 1.0 is the left side of the inner square and so the border of two strips. The left
  // strip knows only the outer square and gives the whole stroke 0-4; the right one also sees the
  // inner square and gives 0-1 and 3-4.
  OdGeNonEqualStepHatchStrokes generator(0.5, doublesOf({0.5, 1.0}));
  // Strip [0, 1] reaches 1 from 0.5; strip [1, 3] starts from it.
  expectStrokes(computeX(region, generator, 0),
                {{0.5, 0, 0.5, 4}, {1, 0, 1, 4}, {1, 0, 1, 1}, {1, 3, 1, 4}});
}

TEST(HatchStrokes, SharedEdgeKeepsParity) {
  // Two squares stacked on one shared side: both copies are active and the parity holds.
  Region region;
  // At x = 1 the edges lie at 0, 2, 2 and 4. They pair up as 0-2 and 2-4, and the two strokes are
  // not joined. If one copy of the shared side were lost, three edges would remain and the pairing
  // would shift.
  region.addRectangle(0, 0, 2, 2, 1);
  region.addRectangle(0, 2, 2, 4, 1);
  OdGeNonEqualStepHatchStrokes generator(1.0, doublesOf({1.0}));
  expectStrokes(computeX(region, generator, 0), {{1, 0, 1, 2}, {1, 2, 1, 4}});
}

TEST(HatchStrokes, ListedPositionsServeEveryIntervalOfAStrip) {
  Region region;
  region.addRectangle(0, 0, 4, 4, 1);
  region.addRectangle(1, 1, 3, 3, 0);
  // Both positions fall into the strip from 1 to 3, which has two intervals, 0-1 and 3-4. The
  // strokes come interval by interval, so the generator has to supply 1.5 again for the second
  // interval after it has already given 2.5 for the first.
  OdGeNonEqualStepHatchStrokes generator(1.5, doublesOf({1.5, 2.5}));
  expectStrokes(computeX(region, generator, 0),
                {{1.5, 0, 1.5, 1}, {2.5, 0, 2.5, 1}, {1.5, 3, 1.5, 4}, {2.5, 3, 2.5, 4}});
}

TEST(HatchStrokes, ShortStrokesAreNotEmitted) {
  // A sliver 1e-11 high.
  Region region;
  // Two separate open segments are enough, since the strokes need only a lower and an upper edge.
  // Each stroke would be 1e-11 long, which is below the default tolerance.
  region.addSegment(0, 0, 4, 0, 1);
  region.addSegment(0, 1e-11, 4, 1e-11, 1);
  OdGeEqualStepHatchStrokes generator(0.5, 1.0);
  expectStrokes(computeX(region, generator, 0), {});
}

TEST(HatchStrokes, ShellModeHandsStripsToTheBuilder) {
  // Records one entry for each interval of a strip: the height of the lower edge at the start of
  // the strip and that of the upper edge at its end. The intervals name their edges by index into
  // the edge array passed along with them.
  struct Builder : OdGeHatchShellBuilder {
    void addStrip(double stripStart, double stripEnd, const OdGeSweepEdge* edges,
                  const OdGeHatchInterval* intervals, OdUInt32 numIntervals,
                  const OdGeTol&) override {
      for (OdUInt32 i = 0; i < numIntervals; ++i) {
        strips.push_back({stripStart, edges[intervals[i].lowerEdge].valueAt(stripStart), stripEnd,
                          edges[intervals[i].upperEdge].valueAt(stripEnd)});
      }
    }
    std::vector<Stroke> strips;
  } builder;
  Region region;
  region.addRectangle(0, 0, 4, 4, 1);
  region.addRectangle(1, 1, 3, 3, 0x20);
  // In shell mode the strips go to the builder and no positions are needed, so a generator with
  // step 0 does no harm.
  OdGeEqualStepHatchStrokes unused(0.0, 0.0);
  OdGeLineSeg2dArray strokes;
  // The argument true switches shell mode on. The null pointer stands where the Y test passes its
  // array of stroke pairs, and the builder comes last.
  odgeComputeHatchStrokesX(region.segments, region.segmentLoops, region.loopFlags, unused, 0, true,
                           strokes, OdGeTol(), nullptr, &builder);
  EXPECT_TRUE(strokes.isEmpty());
  // Loops with bit 0x20 are left out of fills.
  // The hole's corners are events of their own, so two strips have no width.
  expectStrokes(builder.strips,
                {{0, 0, 1, 4}, {1, 0, 1, 4}, {1, 0, 3, 4}, {3, 0, 3, 4}, {3, 0, 4, 4}});
}

TEST(HatchStrokes, LoopWithoutFlagsIsAnIndexError) {
  Region region;
  region.addRectangle(0, 0, 4, 4, 1);
  // The segments still name loop 0, which now has no flags.
  region.loopFlags.clear();
  OdGeEqualStepHatchStrokes generator(0.5, 1.0);
  // The sweep reports the bad index by throwing, whereas the pattern evaluation further down
  // returns the same code as its result. Callers of the two have to handle the error differently.
  try {
    computeX(region, generator, 0);
    FAIL() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidIndex);
  }
  OdHatchPattern pattern;
  pattern.append(patternLine(kPi / 2, {0, 0}, {1, 0}, {}));
  CollectingTaker taker;
  EXPECT_EQ(odgeEvaluateHatchPattern(pattern, region.segments, region.segmentLoops,
                                     region.loopFlags, OdGeTol(), 0, 100, taker),
            eInvalidIndex);
}

// Random self-crossing polygons: the strokes on each line are exactly the even-odd intervals of
// the line's crossings with the polygon, computed directly.
TEST(HatchStrokes, RandomPolygonsGiveEvenOddIntervals) {
  // The fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 random(11);
  std::uniform_real_distribution<double> coordinate(0.0, 100.0);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::vector<OdGePoint2d> vertices;
    for (int i = 0; i < 12; ++i)
      vertices.emplace_back(coordinate(random), coordinate(random));
    Region region;
    // All twelve sides belong to loop 0, so one flag entry serves the whole polygon.
    region.loopFlags.append(1);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      region.segments.append(OdGeLineSeg2d(vertices[i], vertices[(i + 1) % vertices.size()]));
      region.segmentLoops.append(0);
    }
    OdGeEqualStepHatchStrokes generator(0.37, 1.0);
    std::vector<Stroke> strokes = computeX(region, generator, 0);
    // The sweep delivers strokes strip by strip and interval by interval, while the expected list
    // goes line by line from bottom to top. Sorting by x and then by y brings both into the same
    // order.
    std::sort(strokes.begin(), strokes.end(), [](const Stroke& a, const Stroke& b) {
      return a.x0 != b.x0 ? a.x0 < b.x0 : a.y0 < b.y0;
    });
    std::vector<Stroke> expected;
    // Computes the answer a second way, without strips or events. The lines lie at 0.37, 1.37 and
    // so on up to 99.37, and a line that misses the polygon adds nothing.
    for (double x = 0.37; x < 100.0; x += 1.0) {
      std::vector<double> crossings;
      for (std::size_t i = 0; i < vertices.size(); ++i) {
        const OdGePoint2d& p = vertices[i];
        const OdGePoint2d& q = vertices[(i + 1) % vertices.size()];
        // Exactly one end has to lie left of the line. An end on the line counts as not left of
        // it, so a vertex there is not counted twice when the outline passes through it, and
        // vertical sides are left out, which also avoids a division by zero. For a closed polygon
        // the number of crossings is therefore even.
        if ((p.x < x) != (q.x < x))
          crossings.push_back(p.y + (x - p.x) * (q.y - p.y) / (q.x - p.x));
      }
      std::sort(crossings.begin(), crossings.end());
      for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
        expected.push_back({x, crossings[i], x, crossings[i + 1]});
    }
    ASSERT_EQ(strokes.size(), expected.size());
    for (std::size_t i = 0; i < strokes.size(); ++i) {
      // The tolerance allows for rounding: this test adds 1.0 again and again and interpolates on
      // its own, so the last digits can differ from those of the sweep.
      EXPECT_NEAR(strokes[i].x0, expected[i].x0, 1e-9);
      EXPECT_NEAR(strokes[i].y0, expected[i].y0, 1e-9);
      EXPECT_NEAR(strokes[i].y1, expected[i].y1, 1e-9);
    }
  }
}

// Vertical lines (angle pi/2) need no rotation: the square 0..4 gets lines at x = 1, 2, 3; those
// at x = 0 and 4 touch the boundary's extremes and are skipped.
TEST(HatchStrokes, PatternWithContinuousLines) {
  Region region;
  region.addRectangle(0, 0, 4, 4, 1);
  // The second list has a period of only 9e-11. It must give the same result as the empty list,
  // one unbroken dash from 0 to 4 on each line, and not billions of tiny dashes.
  for (std::initializer_list<double> dashes :
       {std::initializer_list<double>{}, std::initializer_list<double>{5e-11, -4e-11}}) {
    OdHatchPattern pattern;
    pattern.append(patternLine(kPi / 2, {0, 0}, {1, 0}, dashes));
    CollectingTaker taker;
    EXPECT_EQ(odgeEvaluateHatchPattern(pattern, region.segments, region.segmentLoops,
                                       region.loopFlags, OdGeTol(), 0, 100, taker),
              eOk);
    ASSERT_EQ(taker.dashes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(taker.dashes[i].x0, 1.0 + static_cast<double>(i), 1e-12);
      EXPECT_NEAR(taker.dashes[i].y0, 0.0, 1e-12);
      EXPECT_NEAR(taker.dashes[i].x1, 1.0 + static_cast<double>(i), 1e-12);
      EXPECT_NEAR(taker.dashes[i].y1, 4.0, 1e-12);
    }
  }
}

TEST(HatchStrokes, PatternDotsAtTheStrokeEnds) {
  struct Row {
    const char* name;
    // Lower and upper side of the rectangle, and so the ends of the stroke that carries the dots.
    double y0, y1;
    std::vector<double> dots;
  };
  const Row rows[] = {
      {"dots exactly at both ends", 0.5, 3.5, {0.5, 1.5, 2.5, 3.5}},
      {"dots just outside", 0.5 + 1e-6, 3.5 - 1e-6, {1.5, 2.5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Region region;
    // The rectangle is 2 wide, so of the lines at whole x only x = 1 runs through its inside.
    region.addRectangle(0, row.y0, 2, row.y1, 1);
    OdHatchPattern pattern;
    // Gap 0.5, dot, gap 0.5: the period is 1 and the dots fall on 0.5, 1.5, 2.5 and 3.5 measured
    // from the base point. The first row of the table ends exactly on the outer two and keeps
    // them; the second is 1e-6 shorter at each end and loses them.
    pattern.append(patternLine(kPi / 2, {0, 0}, {1, 0}, {-0.5, 0, -0.5}));
    CollectingTaker taker;
    EXPECT_EQ(odgeEvaluateHatchPattern(pattern, region.segments, region.segmentLoops,
                                       region.loopFlags, OdGeTol(), 0, 100, taker),
              eOk);
    ASSERT_EQ(taker.dashes.size(), row.dots.size());
    for (std::size_t i = 0; i < row.dots.size(); ++i) {
      EXPECT_NEAR(taker.dashes[i].x0, 1.0, 1e-12);
      // A dot arrives as a dash whose two ends are exactly equal, so no tolerance is used here.
      EXPECT_EQ(taker.dashes[i].x0, taker.dashes[i].x1);
      EXPECT_EQ(taker.dashes[i].y0, taker.dashes[i].y1);
      EXPECT_NEAR(taker.dashes[i].y0, row.dots[i], 1e-12);
    }
  }
}

TEST(HatchStrokes, PatternFamiliesThatDrawNothing) {
  Region region;
  region.addRectangle(0, 0, 4, 4, 1);
  struct Row {
    const char* name;
    // Each of these lines has to succeed with an empty result; drawing nothing is not an error.
    OdHatchPatternLine line;
  };
  const Row rows[] = {
      // The offset runs along the lines: no spacing across them.
      {"offset along the lines", patternLine(kPi / 2, {0, 0}, {0, 1}, {})},
      {"gaps only", patternLine(kPi / 2, {0, 0}, {1, 0}, {-1})},
      // A damaged pattern: its period would be walked 4e9 times per stroke.
      {"tiny period of gaps", patternLine(kPi / 2, {0, 0}, {1, 0}, {-1e-9})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdHatchPattern pattern;
    pattern.append(row.line);
    CollectingTaker taker;
    EXPECT_EQ(odgeEvaluateHatchPattern(pattern, region.segments, region.segmentLoops,
                                       region.loopFlags, OdGeTol(), 0, 100, taker),
              eOk);
    EXPECT_TRUE(taker.dashes.empty());
  }
  // A family of gaps still answers the density limit.
  OdHatchPattern pattern;
  // The family with only gaps draws nothing, yet its lines at x = 1, 2 and 3 exceed the limit of 2
  // set below. The limit thus applies to lines and not to the dashes that come out.
  pattern.append(rows[1].line);
  CollectingTaker taker;
  EXPECT_EQ(odgeEvaluateHatchPattern(pattern, region.segments, region.segmentLoops,
                                     region.loopFlags, OdGeTol(), 0, 2, taker),
            eHatchIsTooDenseIgnoring);
  // No boundary: nothing to do.
  Region empty;
  // Same pattern and same limit, but without a boundary there are no lines to count, so the call
  // succeeds.
  EXPECT_EQ(odgeEvaluateHatchPattern(pattern, empty.segments, empty.segmentLoops, empty.loopFlags,
                                     OdGeTol(), 0, 2, taker),
            eOk);
}

TEST(HatchStrokes, PatternFarFromTheOriginEnds) {
  // At 1e12 a period of 2e-6 vanishes in the rounding of the pattern position.
  Region region;
  // Neighbouring doubles near 1e12 are about 1.2e-4 apart, so adding 2e-6 to a position leaves it
  // unchanged. A walk that moves on by one period at a time would never reach the end of the
  // stroke. The test asks only that the call returns with success and says nothing about the
  // dashes.
  region.addRectangle(0, 1e12, 4, 1e12 + 4, 1);
  OdHatchPattern pattern;
  pattern.append(patternLine(kPi / 2, {0, 0}, {1, 0}, {1e-6, -1e-6}));
  CollectingTaker taker;
  EXPECT_EQ(odgeEvaluateHatchPattern(pattern, region.segments, region.segmentLoops,
                                     region.loopFlags, OdGeTol(), 0, 100, taker),
            eOk);
}

// The fixture: a 10 x 10 square with a centred 4 x 4 hole, one 45 degree family with spacing 1
// and dashes 0.5, -0.25.
struct Fixture {
  Region region;
  OdHatchPattern pattern;
  Fixture() {
    region.addRectangle(0, 0, 10, 10, 1);
    region.addRectangle(3, 3, 7, 7, 0);
    // The direction of the lines is (h, h) with h = 0.7071. The offset (-h, h) is perpendicular to
    // it and has length 1, so the spacing is 1 and the dash pattern is not shifted from one line
    // to the next.
    const double h = std::sqrt(0.5);
    pattern.append(patternLine(kPi / 4, {0, 0}, {-h, h}, {0.5, -0.25}));
  }
  // The default limit is far above the 15 lines that cross the square, so only a test that passes
  // its own value meets it.
  OdResult evaluate(CollectingTaker& taker, OdUInt32 maxLines = 1000) const {
    return odgeEvaluateHatchPattern(pattern, region.segments, region.segmentLoops, region.loopFlags,
                                    OdGeTol(), 0, maxLines, taker);
  }
};

// Checked by hand: line k = 1 (x - y = sqrt 2) starts at (sqrt 2, 0) with pattern position
// U = 0.75, so its first dash is cut to (sqrt 2, 0)-(2.25 / sqrt 2, 0.25 / sqrt 2); line k = -7
// cuts the corner (0, 10) shorter than one dash. The diagonal k = 0 passes through four events and
// is laid by the strips on both sides of them.
const Stroke kFixtureDashes[] = {
    {0.000000000000, 9.899494936612, 0.100505063388, 10.000000000000},
    {0.000000000000, 8.485281374239, 0.353553390593, 8.838834764832},
    {0.530330085890, 9.015611460128, 0.883883476483, 9.369164850722},
    {1.060660171780, 9.545941546018, 1.414213562373, 9.899494936612},
    {0.176776695297, 7.247844507162, 0.530330085890, 7.601397897755},
    {0.707106781187, 7.778174593052, 1.060660171780, 8.131727983645},
    {1.237436867076, 8.308504678942, 1.590990257670, 8.662058069535},
    {1.767766952966, 8.838834764832, 2.121320343560, 9.192388155425},
    {2.298097038856, 9.369164850722, 2.651650429450, 9.722718241315},
    {2.828427124746, 9.899494936612, 2.928932188135, 10.000000000000},
    {-0.000000000000, 5.656854249492, 0.176776695297, 5.833630944789},
    {0.353553390593, 6.010407640086, 0.707106781187, 6.363961030679},
    {0.883883476483, 6.540737725976, 1.237436867076, 6.894291116569},
    {1.414213562373, 7.071067811865, 1.767766952966, 7.424621202459},
    {1.944543648263, 7.601397897755, 2.298097038856, 7.954951288349},
    {2.474873734153, 8.131727983645, 2.828427124746, 8.485281374239},
    {3.005203820043, 8.662058069535, 3.358757210636, 9.015611460128},
    {3.535533905933, 9.192388155425, 3.889087296526, 9.545941546018},
    {4.065863991823, 9.722718241315, 4.343145750508, 10.000000000000},
    {0.000000000000, 4.242640687119, 0.353553390593, 4.596194077713},
    {0.530330085890, 4.772970773009, 0.883883476483, 5.126524163602},
    {1.060660171780, 5.303300858899, 1.414213562373, 5.656854249492},
    {1.590990257670, 5.833630944789, 1.944543648263, 6.187184335382},
    {2.121320343560, 6.363961030679, 2.474873734153, 6.717514421272},
    {2.651650429450, 6.894291116569, 3.005203820043, 7.247844507162},
    {3.181980515339, 7.424621202459, 3.535533905933, 7.778174593052},
    {3.712310601229, 7.954951288349, 4.065863991823, 8.308504678942},
    {4.242640687119, 8.485281374239, 4.596194077713, 8.838834764832},
    {4.772970773009, 9.015611460128, 5.126524163602, 9.369164850722},
    {5.303300858899, 9.545941546018, 5.656854249492, 9.899494936612},
    {0.176776695297, 3.005203820043, 0.530330085890, 3.358757210636},
    {0.707106781187, 3.535533905933, 1.060660171780, 3.889087296526},
    {1.237436867076, 4.065863991823, 1.590990257670, 4.419417382416},
    {1.767766952966, 4.596194077713, 2.121320343560, 4.949747468306},
    {2.298097038856, 5.126524163602, 2.651650429450, 5.480077554196},
    {2.828427124746, 5.656854249492, 3.000000000000, 5.828427124746},
    {-0.000000000000, 1.414213562373, 0.176776695297, 1.590990257670},
    {0.353553390593, 1.767766952966, 0.707106781187, 2.121320343560},
    {0.883883476483, 2.298097038856, 1.237436867076, 2.651650429450},
    {1.414213562373, 2.828427124746, 1.767766952966, 3.181980515339},
    {1.944543648263, 3.358757210636, 2.298097038856, 3.712310601229},
    {2.474873734153, 3.889087296526, 2.828427124746, 4.242640687119},
    {0.000000000000, 0.000000000000, 0.353553390593, 0.353553390593},
    {0.530330085890, 0.530330085890, 0.883883476483, 0.883883476483},
    {1.060660171780, 1.060660171780, 1.414213562373, 1.414213562373},
    {1.590990257670, 1.590990257670, 1.944543648263, 1.944543648263},
    {2.121320343560, 2.121320343560, 2.474873734153, 2.474873734153},
    {2.651650429450, 2.651650429450, 3.000000000000, 3.000000000000},
    {4.171572875254, 7.000000000000, 4.242640687119, 7.071067811865},
    {4.419417382416, 7.247844507162, 4.772970773009, 7.601397897755},
    {4.949747468306, 7.778174593052, 5.303300858899, 8.131727983645},
    {5.480077554196, 8.308504678942, 5.833630944789, 8.662058069535},
    {6.010407640086, 8.838834764832, 6.363961030679, 9.192388155425},
    {6.540737725976, 9.369164850722, 6.894291116569, 9.722718241315},
    {7.071067811865, 9.899494936612, 7.171572875254, 10.000000000000},
    {5.656854249492, 7.071067811865, 6.010407640086, 7.424621202459},
    {6.187184335382, 7.601397897755, 6.540737725976, 7.954951288349},
    {6.717514421272, 8.131727983645, 7.071067811865, 8.485281374239},
    {7.247844507162, 8.662058069535, 7.601397897755, 9.015611460128},
    {7.778174593052, 9.192388155425, 8.131727983645, 9.545941546018},
    {8.308504678942, 9.722718241315, 8.585786437627, 10.000000000000},
    {7.000000000000, 7.000000000000, 7.247844507162, 7.247844507162},
    {7.424621202459, 7.424621202459, 7.778174593052, 7.778174593052},
    {7.954951288349, 7.954951288349, 8.308504678942, 8.308504678942},
    {8.485281374239, 8.485281374239, 8.838834764832, 8.838834764832},
    {9.015611460128, 9.015611460128, 9.369164850722, 9.369164850722},
    {9.545941546018, 9.545941546018, 9.899494936612, 9.899494936612},
    {0.000000000000, 0.000000000000, 0.353553390593, 0.353553390593},
    {0.530330085890, 0.530330085890, 0.883883476483, 0.883883476483},
    {1.060660171780, 1.060660171780, 1.414213562373, 1.414213562373},
    {1.590990257670, 1.590990257670, 1.944543648263, 1.944543648263},
    {2.121320343560, 2.121320343560, 2.474873734153, 2.474873734153},
    {2.651650429450, 2.651650429450, 3.000000000000, 3.000000000000},
    {7.000000000000, 7.000000000000, 7.247844507162, 7.247844507162},
    {7.424621202459, 7.424621202459, 7.778174593052, 7.778174593052},
    {7.954951288349, 7.954951288349, 8.308504678942, 8.308504678942},
    {8.485281374239, 8.485281374239, 8.838834764832, 8.838834764832},
    {9.015611460128, 9.015611460128, 9.369164850722, 9.369164850722},
    {9.545941546018, 9.545941546018, 9.899494936612, 9.899494936612},
    {1.414213562373, 0.000000000000, 1.590990257670, 0.176776695297},
    {1.767766952966, 0.353553390593, 2.121320343560, 0.707106781187},
    {2.298097038856, 0.883883476483, 2.651650429450, 1.237436867076},
    {2.828427124746, 1.414213562373, 3.181980515339, 1.767766952966},
    {3.358757210636, 1.944543648263, 3.712310601229, 2.298097038856},
    {3.889087296526, 2.474873734153, 4.242640687119, 2.828427124746},
    {3.005203820043, 0.176776695297, 3.358757210636, 0.530330085890},
    {3.535533905933, 0.707106781187, 3.889087296526, 1.060660171780},
    {4.065863991823, 1.237436867076, 4.419417382416, 1.590990257670},
    {4.596194077713, 1.767766952966, 4.949747468306, 2.121320343560},
    {5.126524163602, 2.298097038856, 5.480077554196, 2.651650429450},
    {5.656854249492, 2.828427124746, 5.828427124746, 3.000000000000},
    {7.071067811865, 5.656854249492, 7.424621202459, 6.010407640086},
    {7.601397897755, 6.187184335382, 7.954951288349, 6.540737725976},
    {8.131727983645, 6.717514421272, 8.485281374239, 7.071067811865},
    {8.662058069535, 7.247844507162, 9.015611460128, 7.601397897755},
    {9.192388155425, 7.778174593052, 9.545941546018, 8.131727983645},
    {9.722718241315, 8.308504678942, 10.000000000000, 8.585786437627},
    {7.000000000000, 4.171572875254, 7.071067811865, 4.242640687119},
    {7.247844507162, 4.419417382416, 7.601397897755, 4.772970773009},
    {7.778174593052, 4.949747468306, 8.131727983645, 5.303300858899},
    {8.308504678942, 5.480077554196, 8.662058069535, 5.833630944789},
    {8.838834764832, 6.010407640086, 9.192388155425, 6.363961030679},
    {9.369164850722, 6.540737725976, 9.722718241315, 6.894291116569},
    {9.899494936612, 7.071067811865, 10.000000000000, 7.171572875254},
    {4.242640687119, 0.000000000000, 4.596194077713, 0.353553390593},
    {4.772970773009, 0.530330085890, 5.126524163602, 0.883883476483},
    {5.303300858899, 1.060660171780, 5.656854249492, 1.414213562373},
    {5.833630944789, 1.590990257670, 6.187184335382, 1.944543648263},
    {6.363961030679, 2.121320343560, 6.717514421272, 2.474873734153},
    {6.894291116569, 2.651650429450, 7.247844507162, 3.005203820043},
    {7.424621202459, 3.181980515339, 7.778174593052, 3.535533905933},
    {7.954951288349, 3.712310601229, 8.308504678942, 4.065863991823},
    {8.485281374239, 4.242640687119, 8.838834764832, 4.596194077713},
    {9.015611460128, 4.772970773009, 9.369164850722, 5.126524163602},
    {9.545941546018, 5.303300858899, 9.899494936612, 5.656854249492},
    {5.656854249492, 0.000000000000, 5.833630944789, 0.176776695297},
    {6.010407640086, 0.353553390593, 6.363961030679, 0.707106781187},
    {6.540737725976, 0.883883476483, 6.894291116569, 1.237436867076},
    {7.071067811865, 1.414213562373, 7.424621202459, 1.767766952966},
    {7.601397897755, 1.944543648263, 7.954951288349, 2.298097038856},
    {8.131727983645, 2.474873734153, 8.485281374239, 2.828427124746},
    {8.662058069535, 3.005203820043, 9.015611460128, 3.358757210636},
    {9.192388155425, 3.535533905933, 9.545941546018, 3.889087296526},
    {9.722718241315, 4.065863991823, 10.000000000000, 4.343145750508},
    {7.247844507162, 0.176776695297, 7.601397897755, 0.530330085890},
    {7.778174593052, 0.707106781187, 8.131727983645, 1.060660171780},
    {8.308504678942, 1.237436867076, 8.662058069535, 1.590990257670},
    {8.838834764832, 1.767766952966, 9.192388155425, 2.121320343560},
    {9.369164850722, 2.298097038856, 9.722718241315, 2.651650429450},
    {9.899494936612, 2.828427124746, 10.000000000000, 2.928932188135},
    {8.485281374239, 0.000000000000, 8.838834764832, 0.353553390593},
    {9.015611460128, 0.530330085890, 9.369164850722, 0.883883476483},
    {9.545941546018, 1.060660171780, 9.899494936612, 1.414213562373},
    {9.899494936612, 0.000000000000, 10.000000000000, 0.100505063388},
};

TEST(HatchStrokes, PatternFixtureDashes) {
  Fixture fixture;
  CollectingTaker taker;
  ASSERT_EQ(fixture.evaluate(taker), eOk);
  // Asserted before the loop, which indexes the table by the number of dashes received. The
  // comparison goes by position, so the table depends on the order in which strips, intervals and
  // lines are worked through, including the diagonal's dashes that appear twice.
  ASSERT_EQ(taker.dashes.size(), std::size(kFixtureDashes));
  for (std::size_t i = 0; i < taker.dashes.size(); ++i) {
    SCOPED_TRACE(i);
    // The table is written to twelve decimals, so the tolerance of 1e-9 leaves room for its
    // rounding.
    EXPECT_NEAR(taker.dashes[i].x0, kFixtureDashes[i].x0, 1e-9);
    EXPECT_NEAR(taker.dashes[i].y0, kFixtureDashes[i].y0, 1e-9);
    EXPECT_NEAR(taker.dashes[i].x1, kFixtureDashes[i].x1, 1e-9);
    EXPECT_NEAR(taker.dashes[i].y1, kFixtureDashes[i].y1, 1e-9);
  }
}

TEST(HatchStrokes, PatternFixtureLimits) {
  Fixture fixture;
  CollectingTaker dense;
  // The lines k = -7 to 7 cross the square, 15 in all and well over the limit of 5. The evaluation
  // must refuse before it hands out a single dash, so the taker stays empty.
  EXPECT_EQ(fixture.evaluate(dense, 5), eHatchIsTooDenseIgnoring);
  EXPECT_TRUE(dense.dashes.empty());

  // The taker answers false on its third dash. The evaluation must then stop at once and report it
  // by an error code; a size of exactly 3 shows that no further dash was offered.
  CollectingTaker budget(3);
  EXPECT_EQ(fixture.evaluate(budget), eExtendedError);
  EXPECT_EQ(budget.dashes.size(), 3u);
}

} // namespace
