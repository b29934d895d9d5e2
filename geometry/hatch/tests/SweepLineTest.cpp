#include "geometry/hatch/OdGeSweepLine.h"

#include "geometry/curves/OdGeLineSeg2d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>

namespace {

struct Segment {
  double x0, y0, x1, y1;
};

OdGeLineSeg2dArray segmentsOf(std::initializer_list<Segment> list) {
  OdGeLineSeg2dArray result;
  for (const Segment& s : list)
    result.append(OdGeLineSeg2d(OdGePoint2d(s.x0, s.y0), OdGePoint2d(s.x1, s.y1)));
  return result;
}

OdGeSweepEdge edgeOf(double aMin, double bAtMin, double aMax, double bAtMax) {
  return {aMin, bAtMin, aMax, bAtMax, (bAtMax - bAtMin) / (aMax - aMin)};
}

struct Record {
  OdGePoint2d point;
  std::vector<OdInt32> active;
  std::vector<OdGeSweepSubEvent> entries;
};

class RecordingCatcher : public OdGeSwLnEventCatcher {
public:
  void onEvent(const OdGePoint2d& eventPoint, const OdGeIntArray& activeEdges,
               const OdGeSweepSubEvent* entries, OdUInt32 numEntries) override {
    Record record{eventPoint, {}, {}};
    for (OdInt32 edge : activeEdges)
      record.active.push_back(edge);
    record.entries.assign(entries, entries + numEntries);
    records.push_back(record);
  }
  std::vector<Record> records;
};

std::vector<Record> sweep(const OdGeLineSeg2dArray& segments, const OdGeTol& tol = OdGeTol()) {
  OdGeSweepEdgeArray edges;
  OdGeIntArray loops;
  OdGeIntArray segmentLoops;
  segmentLoops.resize(segments.length(), 0);
  odgeBuildSweepEdges(segments, edges, loops, nullptr, segmentLoops, tol, 0);
  RecordingCatcher catcher;
  odgeSweepLine(catcher, edges, tol);
  return catcher.records;
}

bool hasCrossingEntry(const std::vector<Record>& records) {
  for (const Record& record : records) {
    for (const OdGeSweepSubEvent& entry : record.entries) {
      if (entry.kind == OdGeSweepSubEvent::kCrossing)
        return true;
    }
  }
  return false;
}

TEST(SweepLine, BuildEdgesOrientsAlongTheAxisAndDropsShortSegments) {
  const OdGeLineSeg2dArray segments =
      segmentsOf({{2, 0, 0, 2}, {1, 0, 1, 3}, {0, 5, 4, 5}, {3, 1, 3 + 1e-11, 2}});
  OdGeIntArray segmentLoops;
  for (OdInt32 loop : {7, 8, 9, 10})
    segmentLoops.append(loop);

  OdGeSweepEdgeArray edges;
  OdGeIntArray loops;
  OdGeIntArray sources;
  odgeBuildSweepEdges(segments, edges, loops, &sources, segmentLoops, OdGeTol(), 0);
  ASSERT_EQ(edges.length(), 2u);
  EXPECT_EQ(edges[0].aMin, 0.0);
  EXPECT_EQ(edges[0].bAtMin, 2.0);
  EXPECT_EQ(edges[0].aMax, 2.0);
  EXPECT_EQ(edges[0].bAtMax, 0.0);
  EXPECT_EQ(edges[0].slope, -1.0);
  EXPECT_EQ(edges[1].slope, 0.0);
  ASSERT_EQ(loops.length(), 2u);
  EXPECT_EQ(loops[0], 7);
  EXPECT_EQ(loops[1], 9);
  // One slot per segment; the first ones name the kept edges' segments.
  ASSERT_EQ(sources.length(), 4u);
  EXPECT_EQ(sources[0], 0);
  EXPECT_EQ(sources[1], 2);

  // Along y the vertical segment is kept (a = y), the horizontal one is not.
  odgeBuildSweepEdges(segments, edges, loops, nullptr, segmentLoops, OdGeTol(), 1);
  ASSERT_EQ(edges.length(), 3u);
  EXPECT_EQ(loops[1], 8);
  EXPECT_EQ(edges[1].aMin, 0.0);
  EXPECT_EQ(edges[1].bAtMin, 1.0);
  EXPECT_EQ(edges[1].aMax, 3.0);
  EXPECT_EQ(loops[2], 10);

  // A loop index missing for a segment is an index error.
  OdGeIntArray shortLoops;
  shortLoops.append(0);
  try {
    odgeBuildSweepEdges(segments, edges, loops, nullptr, shortLoops, OdGeTol(), 0);
    FAIL() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidIndex);
  }
}

TEST(SweepLine, CrossingTest) {
  struct Row {
    const char* name;
    OdGeSweepEdge a;
    OdGeSweepEdge b;
    bool crosses;
    OdGePoint2d point;
  };
  const Row rows[] = {
      {"X", edgeOf(0, 0, 2, 2), edgeOf(0, 2, 2, 0), true, {1, 1}},
      {"off centre", edgeOf(0, 0, 4, 2), edgeOf(1, 3, 3, -1), true, {2, 1}},
      {"parallel", edgeOf(0, 0, 2, 2), edgeOf(0, 1, 2, 3), false, {}},
      // Squared sine 4e-24 is not above tv^2 = 1e-20: treated as parallel.
      {"nearly parallel", edgeOf(0, 0, 10, 1), edgeOf(0, 1e-11, 10, 1 - 1e-11), false, {}},
      {"touch at an end", edgeOf(0, 0, 1, 1), edgeOf(1, 1, 2, 0), false, {}},
      {"end on the other's inside", edgeOf(0, 0, 2, 2), edgeOf(1, 1, 2, 0), false, {}},
      {"meet beyond the ends", edgeOf(0, 0, 1, 1), edgeOf(0, 4, 1, 3), false, {}},
      {"horizontal edge", edgeOf(0, 1, 4, 1), edgeOf(1, 0, 3, 2), true, {2, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGePoint2d point(-99, -99);
    ASSERT_EQ(odgeSweepEdgesCross(row.a, row.b, OdGeTol(), point), row.crosses);
    ASSERT_EQ(odgeSweepEdgesCross(row.b, row.a, OdGeTol(), point), row.crosses);
    if (row.crosses) {
      EXPECT_NEAR(point.x, row.point.x, 1e-12);
      EXPECT_NEAR(point.y, row.point.y, 1e-12);
    }
  }
}

TEST(SweepLine, VertexEventHoldsTheEndingAndTheStartingEdge) {
  // A triangle: (0,0) -> (4,0) -> (2,2) -> back; the apex is one event with an end and a start.
  const std::vector<Record> records = sweep(segmentsOf({{0, 0, 4, 0}, {4, 0, 2, 2}, {2, 2, 0, 0}}));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].point.x, 0.0);
  EXPECT_TRUE(records[0].active.empty());
  // Strip [0, 2]: the bottom edge below the rising one.
  EXPECT_EQ(records[1].point.x, 2.0);
  EXPECT_EQ(records[1].active, (std::vector<OdInt32>{0, 2}));
  ASSERT_EQ(records[1].entries.size(), 2u);
  EXPECT_EQ(records[1].entries[0].firstEdge, 1);
  EXPECT_EQ(records[1].entries[0].kind, OdGeSweepSubEvent::kStart);
  EXPECT_EQ(records[1].entries[1].firstEdge, 2);
  EXPECT_EQ(records[1].entries[1].kind, OdGeSweepSubEvent::kEnd);
  // Strip [2, 4]: the falling edge replaced the rising one; both ends at (4, 0) are one event.
  EXPECT_EQ(records[2].point.x, 4.0);
  EXPECT_EQ(records[2].active, (std::vector<OdInt32>{0, 1}));
  EXPECT_FALSE(hasCrossingEntry(records));
}

TEST(SweepLine, BowTieCrossingSwapsTheTwoEdges) {
  // The figure-eight's two diagonals; its vertical sides never enter the sweep.
  const std::vector<Record> records =
      sweep(segmentsOf({{0, 0, 2, 2}, {2, 2, 2, 0}, {2, 0, 0, 2}, {0, 2, 0, 0}}));
  ASSERT_EQ(records.size(), 5u);
  const Record& crossing = records[2];
  EXPECT_NEAR(crossing.point.x, 1.0, 1e-12);
  EXPECT_NEAR(crossing.point.y, 1.0, 1e-12);
  ASSERT_EQ(crossing.entries.size(), 1u);
  EXPECT_EQ(crossing.entries[0].kind, OdGeSweepSubEvent::kCrossing);
  EXPECT_EQ(crossing.entries[0].firstEdge, 0);
  EXPECT_EQ(crossing.entries[0].secondEdge, 1);
  EXPECT_EQ(crossing.active, (std::vector<OdInt32>{0, 1}));
  // After the crossing the falling edge is the lower one.
  EXPECT_EQ(records[3].active, (std::vector<OdInt32>{1, 0}));
}

TEST(SweepLine, NearlyParallelAndEndTouchingSegmentsNeverCross) {
  EXPECT_FALSE(hasCrossingEntry(sweep(segmentsOf({{0, 0, 10, 1}, {0, 1e-11, 10, 1 - 1e-11}}))));
  EXPECT_FALSE(hasCrossingEntry(sweep(segmentsOf({{0, 0, 1, 1}, {1, 1, 2, 0}, {0, 3, 2, 3}}))));
}

TEST(SweepLine, TwelveCopiesAreReducedToTwo) {
  std::initializer_list<Segment> copy{{0, 0, 4, 1}};
  OdGeLineSeg2dArray segments;
  for (int i = 0; i < 12; ++i)
    segments.append(segmentsOf(copy)[0]);
  segments.append(segmentsOf({{0, 0, 4, 3}})[0]);
  const std::vector<Record> records = sweep(segments);
  ASSERT_GE(records.size(), 2u);
  // The two lowest copies stay beside the other edge.
  EXPECT_EQ(records[1].active, (std::vector<OdInt32>{0, 1, 12}));

  // Eleven copies: an odd group keeps one.
  segments.removeAt(0);
  EXPECT_EQ(sweep(segments)[1].active, (std::vector<OdInt32>{0, 11}));

  // At events of at most ten entries nothing is reduced.
  segments.removeSubArray(0, 1);
  ASSERT_EQ(segments.length(), 10u);
  EXPECT_EQ(sweep(segments)[1].active.size(), 10u);
}

TEST(SweepLine, ThreeSegmentsThroughOnePointMakeOneCrossingEvent) {
  const std::vector<Record> records = sweep(segmentsOf({{0, 0, 4, 4}, {0, 2, 4, 2}, {0, 4, 4, 0}}));
  ASSERT_EQ(records.size(), 7u);
  EXPECT_NEAR(records[3].point.x, 2.0, 1e-12);
  EXPECT_EQ(records[3].active, (std::vector<OdInt32>{0, 1, 2}));
  ASSERT_EQ(records[3].entries.size(), 1u);
  EXPECT_EQ(records[3].entries[0].kind, OdGeSweepSubEvent::kCrossing);
  // The third edge's place is put right by the repair at its end: the last strip is in order.
  EXPECT_EQ(records[5].point.x, 4.0);
  EXPECT_EQ(records[5].active, (std::vector<OdInt32>{1, 0}));
}

// Three edges lying within the point tolerance of one another (overlapping boundary edges that
// touch at their ends) leave the tree out of order; the end of each still takes it out, found
// after the repair or by the walk over the whole set.
TEST(SweepLine, OverlappingEdgesWithinTheToleranceEachLeaveAtTheirEnd) {
  const std::vector<Record> records = sweep(segmentsOf(
      {{4, 6e-11, 1, 2.4e-10}, {0, 2.4e-10, 2, 2.4e-10}, {1, 1.8e-10, 2, 1.2e-10}, {5, 1, 6, 1}}));
  ASSERT_EQ(records.size(), 7u);
  const std::vector<std::vector<OdInt32>> strips = {{}, {1}, {1, 0, 2}, {1, 0}, {0}, {}, {3}};
  for (std::size_t i = 0; i < records.size(); ++i)
    EXPECT_EQ(records[i].active, strips[i]) << "event at x " << records[i].point.x;
}

// Every strip of a random set of segments holds exactly the edges spanning it, ordered by their
// height in the middle of the strip.
TEST(SweepLine, RandomSegmentsGiveOrderedStrips) {
  std::mt19937 random(20261213);
  std::uniform_real_distribution<double> coordinate(0.0, 100.0);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    OdGeLineSeg2dArray segments;
    for (int i = 0; i < 30; ++i) {
      segments.append(OdGeLineSeg2d(OdGePoint2d(coordinate(random), coordinate(random)),
                                    OdGePoint2d(coordinate(random), coordinate(random))));
    }
    OdGeSweepEdgeArray edges;
    OdGeIntArray loops;
    OdGeIntArray segmentLoops;
    segmentLoops.resize(segments.length(), 0);
    odgeBuildSweepEdges(segments, edges, loops, nullptr, segmentLoops, OdGeTol(), 0);
    RecordingCatcher catcher;
    odgeSweepLine(catcher, edges, OdGeTol());
    const std::vector<Record>& records = catcher.records;
    ASSERT_FALSE(records.empty());
    EXPECT_TRUE(records.front().active.empty());
    for (std::size_t i = 1; i < records.size(); ++i) {
      const double from = records[i - 1].point.x;
      const double to = records[i].point.x;
      if (to - from < 1e-6)
        continue;
      const double middle = (from + to) / 2.0;
      std::vector<OdInt32> expected;
      for (OdUInt32 e = 0; e < edges.length(); ++e) {
        if (edges[e].aMin <= middle && middle <= edges[e].aMax)
          expected.push_back(static_cast<OdInt32>(e));
      }
      std::vector<OdInt32> active = records[i].active;
      for (std::size_t k = 1; k < active.size(); ++k) {
        EXPECT_LE(edges[active[k - 1]].valueAt(middle), edges[active[k]].valueAt(middle) + 1e-9)
            << "strip " << from << " to " << to;
      }
      std::sort(active.begin(), active.end());
      EXPECT_EQ(active, expected) << "strip " << from << " to " << to;
    }
  }
}

} // namespace
