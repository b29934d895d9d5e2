// The geometry simplifier's lightweight polylines: thin runs, wide quadrilaterals with mitred
// joints, wide arcs, thickness, arcs kept as arcs, segment markers and the filled picture of a
// wide square.

#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/testsupport/OdTestPolyline.h"
#include "graphics/vectorise/testsupport/OdTestRasterizer.h"
#include "graphics/vectorise/testsupport/OdTestRecordingSimplifier.h"

#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Keeps the shells, meshes, polygons and arcs the polyline becomes, besides the outputs.
class Simplifier : public OdTestRecordingSimplifier {
public:
  // Each override passes its call to m_recorder and does not call the base class, so a shell,
  // mesh, polygon or arc ends here and is not broken down into triangles or polylines. The fill
  // test needs the triangles and therefore uses a plain OdTestRecordingSimplifier.
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                 const OdInt32* faceList, const OdGiEdgeData* edgeData,
                 const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override {
    m_recorder.shellProc(numVertices, vertexList, faceListSize, faceList, edgeData, faceData,
                         vertexData);
  }
  void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                const OdGiVertexData* vertexData) override {
    m_recorder.meshProc(numRows, numColumns, vertexList, edgeData, faceData, vertexData);
  }
  void polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                   const OdGeVector3d* extrusion) override {
    m_recorder.polygonProc(numPoints, vertexList, normal, extrusion);
  }
  void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                       const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType,
                       const OdGeVector3d* extrusion) override {
    m_recorder.circularArcProc(center, radius, normal, startVector, sweepAngle, arcType, extrusion);
  }
  void ellipArcProc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides,
                    OdGiArcType arcType, const OdGeVector3d* extrusion) override {
    m_recorder.ellipArcProc(ellipArc, endPointOverrides, arcType, extrusion);
  }
  // Separate from the primitives the base class keeps: clear() on the simplifier leaves these
  // calls alone, and m_recorder.clear() leaves the primitives alone. A test that draws twice has
  // to empty whichever store it reads.
  OdTestConveyorRecorder m_recorder;
};

void expectPoints(const std::vector<OdGePoint3d>& actual, const std::vector<OdGePoint3d>& expected,
                  double tolerance = 1e-9) {
  // A failed ASSERT leaves this helper, not the calling test. It keeps the loop below from
  // indexing past the end of expected.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i)
    EXPECT_TRUE(actual[i].isEqualTo(expected[i], OdGeTol(tolerance)))
        << i << ": (" << actual[i].x << ", " << actual[i].y << ", " << actual[i].z << ")";
}

class GiSimplifierPlines : public ::testing::Test {
protected:
  // No view is attached here; a test that depends on a render mode calls setRenderMode.
  GiSimplifierPlines() {
    m_context.m_pContext = &m_giContext;
    m_simplifier.setDrawContext(&m_context);
  }
  // The view goes into the context before the context is handed over again, so whatever
  // setDrawContext reads from it already has the new mode.
  void setRenderMode(OdInt32 mode) {
    m_view.m_mode = mode;
    m_context.m_pView = &m_view;
    m_simplifier.setDrawContext(&m_context);
  }
  std::vector<OdTestConveyorCall> shells() const { return recorded("shellProc"); }
  std::vector<OdTestConveyorCall> recorded(const char* name) const {
    return m_simplifier.m_recorder.callsNamed(name);
  }
  // A closed square of side 10 with constant width 1.
  void wideSquare() {
    // The corners run anticlockwise, so the left side of each segment faces the middle of the
    // square.
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}})
      m_polyline.addVertex(x, y);
    // Closing adds the fourth side, from (0, 10) back to (0, 0), without repeating the first
    // vertex.
    m_polyline.m_closed = true;
    m_polyline.m_constantWidth = 1.0;
  }

  // Members are built in this order and destroyed in reverse, so the runtime is up before the
  // other objects exist and outlasts them. In the same way m_giContext and m_view outlive the
  // context that holds their addresses.
  OdTestStartedRuntime m_runtime;
  OdStaticRxObject<OdTestGiContext> m_giContext;
  OdStaticRxObject<OdTestGsView> m_view;
  OdTestConveyorContext m_context;
  Simplifier m_simplifier;
  OdStaticRxObject<OdTestPolyline> m_polyline;
};

TEST_F(GiSimplifierPlines, ThinPolylineIsOneRunWithTheSegmentMarker) {
  m_polyline.addVertex(0, 0);
  m_polyline.addVertex(5, 0);
  m_polyline.addVertex(5, 5);
  // The second argument is an optional transform. The last two are the first segment and the
  // number of segments; 0 and 0 draw the whole polyline.
  m_simplifier.plineProc(m_polyline, nullptr, 0, 0);
  const auto runs = m_simplifier.primitivesOf(OdTestSimplifiedPrimitive::kPolyline);
  ASSERT_EQ(runs.size(), 1u);
  expectPoints(runs[0].points, {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}});
  // Markers count from 1: a run that starts at segment 0 carries 1, the one from segment 1 below
  // carries 2.
  EXPECT_EQ(runs[0].marker, 1);

  // From segment 1 on: one segment, marker 2.
  m_simplifier.clear();
  m_simplifier.plineProc(m_polyline, nullptr, 1, 1);
  const auto tail = m_simplifier.primitivesOf(OdTestSimplifiedPrimitive::kPolyline);
  ASSERT_EQ(tail.size(), 1u);
  expectPoints(tail[0].points, {{5, 0, 0}, {5, 5, 0}});
  EXPECT_EQ(tail[0].marker, 2);

  // One vertex: a one-point polyline at the elevation.
  OdStaticRxObject<OdTestPolyline> single;
  // A single vertex has no segment, yet something must still be drawn: one point whose z comes
  // from m_elevation.
  single.addVertex(2, 3);
  single.m_elevation = 4.0;
  m_simplifier.clear();
  m_simplifier.plineProc(single, nullptr, 0, 0);
  const auto point = m_simplifier.primitivesOf(OdTestSimplifiedPrimitive::kPolyline);
  ASSERT_EQ(point.size(), 1u);
  expectPoints(point[0].points, {{2, 3, 4}});
}

TEST_F(GiSimplifierPlines, SegmentModeDrawsEachSegmentWithItsOwnMarker) {
  // With this bit set the four vertices give three separate polylines; without it, as in the test
  // above, they would be one run.
  m_context.m_drawContextFlags = 0x40;
  for (const double x : {0.0, 1.0, 2.0, 3.0})
    m_polyline.addVertex(x, x * x);
  m_simplifier.plineProc(m_polyline, nullptr, 0, 0);
  EXPECT_EQ(m_simplifier.primitivesOf(OdTestSimplifiedPrimitive::kPolyline).size(), 3u);
  // The markers are read from the context's traits, which keep them in the order they were set.
  EXPECT_EQ(m_context.m_traits.m_markers, (std::vector<OdGsMarker>{1, 2, 3}));
  // A plot always draws runs.
  m_giContext.m_plotGeneration = true;
  m_simplifier.clear();
  // The 0x40 bit is still set, so a single run here shows that plot generation outranks it.
  m_simplifier.plineProc(m_polyline, nullptr, 0, 0);
  EXPECT_EQ(m_simplifier.primitivesOf(OdTestSimplifiedPrimitive::kPolyline).size(), 1u);
}

TEST_F(GiSimplifierPlines, ClosedWideSquareIsMitredAtEveryCorner) {
  wideSquare();
  m_simplifier.plineProc(m_polyline, nullptr, 0, 0);
  const auto quads = shells();
  ASSERT_EQ(quads.size(), 4u);
  // Inner corners at 0.5 from the sides, outer corners on the mitre, the last joint included.
  const std::vector<std::vector<OdGePoint3d>> expected = {
      {{-0.5, -0.5, 0}, {0.5, 0.5, 0}, {9.5, 0.5, 0}, {10.5, -0.5, 0}},
      {{10.5, -0.5, 0}, {9.5, 0.5, 0}, {9.5, 9.5, 0}, {10.5, 10.5, 0}},
      {{10.5, 10.5, 0}, {9.5, 9.5, 0}, {0.5, 9.5, 0}, {-0.5, 10.5, 0}},
      {{-0.5, 10.5, 0}, {0.5, 9.5, 0}, {0.5, 0.5, 0}, {-0.5, -0.5, 0}},
  };
  // Seen along its segment, each quadrilateral lists right start, left start, left end, right end.
  // Neighbours share the mitre: side 0 ends with (9.5, 0.5), (10.5, -0.5) and side 1 starts with
  // the same two points in reverse.
  for (std::size_t i = 0; i < quads.size(); ++i) {
    SCOPED_TRACE(i);
    expectPoints(quads[i].points, expected[i]);
    // The indices start at 0 for each side, because every side is a shell of its own with four
    // vertices and shares none with its neighbour.
    EXPECT_EQ(quads[i].faceList, (std::vector<OdInt32>{4, 0, 1, 2, 3}));
  }
}

TEST_F(GiSimplifierPlines, JointsAreDeclinedForStraightAndHairpinTurns) {
  struct Row {
    const char* name;
    OdGePoint2d middle;
    OdGePoint2d end;
    std::vector<OdGePoint3d> firstQuad;
  };
  // The second segment runs back at 0.5 rad to the first. A mitre would reach 0.5 / sin(0.25),
  // about 2.02, from the vertex, against 0.71 at a square corner, so the expected quadrilateral
  // ends square at x = 10. In the collinear row the side lines are parallel and have no single
  // meeting point.
  const double bend = 0.5;
  const Row rows[] = {
      {"collinear", {5, 0}, {10, 0}, {{0, -0.5, 0}, {0, 0.5, 0}, {5, 0.5, 0}, {5, -0.5, 0}}},
      {"hairpin of 0.5 rad",
       {10, 0},
       {10 - 10 * std::cos(bend), 10 * std::sin(bend)},
       {{0, -0.5, 0}, {0, 0.5, 0}, {10, 0.5, 0}, {10, -0.5, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdStaticRxObject<OdTestPolyline> polyline;
    polyline.addVertex(0, 0);
    polyline.addVertex(row.middle.x, row.middle.y);
    polyline.addVertex(row.end.x, row.end.y);
    polyline.m_constantWidth = 1.0;
    // shells() returns everything recorded so far, so each row starts from an empty recorder.
    m_simplifier.m_recorder.clear();
    m_simplifier.plineProc(polyline, nullptr, 0, 0);
    const auto quads = shells();
    ASSERT_EQ(quads.size(), 2u);
    expectPoints(quads[0].points, row.firstQuad);
  }
  // Widths of their own (not constant): the side lines meet at the joint.
  OdStaticRxObject<OdTestPolyline> corner;
  // After x and y come the bulge, the start width and the end width. The last vertex of an open
  // polyline starts no segment, so it needs no widths.
  corner.addVertex(0, 0, 0.0, 1.0, 1.0);
  corner.addVertex(10, 0, 0.0, 1.0, 1.0);
  corner.addVertex(10, 10);
  m_simplifier.m_recorder.clear();
  m_simplifier.plineProc(corner, nullptr, 0, 0);
  const auto quads = shells();
  ASSERT_EQ(quads.size(), 2u);
  expectPoints(quads[0].points, {{0, -0.5, 0}, {0, 0.5, 0}, {9.5, 0.5, 0}, {10.5, -0.5, 0}});
  // Only the shared corner is mitred; the free end stays square at y = 10.
  expectPoints(quads[1].points, {{10.5, -0.5, 0}, {9.5, 0.5, 0}, {9.5, 10, 0}, {10.5, 10, 0}});
}

TEST_F(GiSimplifierPlines, WideArcIsAStripLimitedToItsDiameter) {
  // A half circle of radius 1 around (1, 0), width 4: drawn as if it were 2 wide.
  m_polyline.addVertex(0, 0, 1.0);
  // A bulge is the tangent of a quarter of the sweep, so 1 gives 4 * atan(1) = pi. The chord of 2
  // is then the diameter: radius 1, centre (1, 0).
  m_polyline.addVertex(2, 0);
  m_polyline.m_constantWidth = 4.0;
  OdGeDoubleArray deviations;
  deviations.resize(5, 0.0);
  m_simplifier.setDeviation(deviations);
  m_simplifier.plineProc(m_polyline, nullptr, 0, 0);
  const auto quads = recorded("polygonProc");
  // Sixteen pieces need seventeen cross sections, as many as the points the thin half circle is
  // sampled with in ThinArcsStayArcsWhenTheContextAsks.
  ASSERT_EQ(quads.size(), 16u);
  double nearest = 1e9;
  double farthest = 0.0;
  for (const OdTestConveyorCall& quad : quads) {
    // The inner side shrinks to the centre, yet each piece must still have four points.
    ASSERT_EQ(quad.points.size(), 4u);
    for (const OdGePoint3d& point : quad.points) {
      const double distance = (point - OdGePoint3d(1, 0, 0)).length();
      nearest = std::min(nearest, distance);
      farthest = std::max(farthest, distance);
    }
  }
  // The full width would put the inner side at 1 - 2 = -1, beyond the centre. Limited to the
  // diameter, the strip runs from 1 - 1 = 0 to 1 + 1 = 2.
  EXPECT_NEAR(nearest, 0.0, 1e-9);
  EXPECT_NEAR(farthest, 2.0, 1e-9);
}

TEST_F(GiSimplifierPlines, ThicknessExtrudesWideLinesIntoBoxesAndThinRunsIntoStrips) {
  m_polyline.addVertex(0, 0, 0.0, 1.0, 1.0);
  m_polyline.addVertex(10, 0);
  m_polyline.m_thickness = 2.0;
  m_simplifier.plineProc(m_polyline, nullptr, 0, 0);
  const auto boxes = shells();
  ASSERT_EQ(boxes.size(), 1u);
  ASSERT_EQ(boxes[0].points.size(), 8u);
  // Six faces of five entries each: a count of 4, then the indices. Vertices 0-3 are the base and
  // 4-7 lie above them in the same order, so 0, 1, 5, 4 is the side wall over the edge 0-1.
  EXPECT_EQ(boxes[0].faceList, (std::vector<OdInt32>{4, 0, 1, 2, 3, 4, 0, 1, 5, 4, 4, 4, 5, 6, 7,
                                                     4, 2, 3, 7, 6, 4, 0, 3, 7, 4, 4, 1, 2, 6, 5}));
  EXPECT_TRUE(boxes[0].points[4].isEqualTo(boxes[0].points[0] + OdGeVector3d(0, 0, 2)));

  // A thin run in render mode 3 drawn segment by segment is an n x 2 strip.
  OdStaticRxObject<OdTestPolyline> thin;
  for (const double x : {0.0, 1.0, 2.0})
    thin.addVertex(x, 0);
  thin.m_thickness = 2.0;
  setRenderMode(3);
  m_context.m_drawContextFlags = 0x40;
  m_simplifier.m_recorder.clear();
  m_simplifier.plineProc(thin, nullptr, 0, 0);
  const auto strips = recorded("meshProc");
  ASSERT_EQ(strips.size(), 1u);
  // One row for each of the three vertices, and two columns for the base and the top. Both
  // segments share one mesh although 0x40 is set.
  EXPECT_EQ(strips[0].rows, 3);
  EXPECT_EQ(strips[0].columns, 2);
}

TEST_F(GiSimplifierPlines, ThinArcsStayArcsWhenTheContextAsks) {
  m_polyline.addVertex(0, 0, 1.0);
  m_polyline.addVertex(2, 0);
  // With this bit the arc is passed on as an arc through circularArcProc instead of being sampled.
  m_context.m_drawContextFlags = 0x200;
  m_simplifier.plineProc(m_polyline, nullptr, 0, 0);
  const auto arcs = recorded("circularArcProc");
  ASSERT_EQ(arcs.size(), 1u);
  // For an arc the recorder's first point is the centre, not a point on the curve.
  EXPECT_TRUE(arcs[0].points[0].isEqualTo(OdGePoint3d(1, 0, 0)));
  EXPECT_NEAR(arcs[0].radius, 1.0, 1e-12);
  EXPECT_NEAR(arcs[0].sweep, std::numbers::pi, 1e-12);

  // Under a transform that scales one way only, the arc is an elliptical arc.
  OdGeMatrix3d stretch;
  // Doubling x alone turns the circle of radius 1 into an ellipse with radii 2 and 1, which
  // circularArcProc cannot express.
  stretch(0, 0) = 2.0;
  m_simplifier.m_recorder.clear();
  m_simplifier.plineProc(m_polyline, &stretch, 0, 0);
  EXPECT_TRUE(recorded("circularArcProc").empty());
  EXPECT_EQ(recorded("ellipArcProc").size(), 1u);

  // Without the flag the samples join the run.
  m_context.m_drawContextFlags = 0;
  m_simplifier.m_recorder.clear();
  // The arcs land in m_recorder and the run among the primitives; both are checked below, so both
  // are emptied.
  m_simplifier.clear();
  m_simplifier.plineProc(m_polyline, nullptr, 0, 0);
  EXPECT_TRUE(recorded("circularArcProc").empty());
  const auto runs = m_simplifier.primitivesOf(OdTestSimplifiedPrimitive::kPolyline);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].points.size(), 17u);
}

TEST_F(GiSimplifierPlines, WideFillIsSetForTheSegmentsAndBackAfterwards) {
  wideSquare();
  m_context.m_record.m_fillType = kOdGiFillAlways;
  m_context.m_record.m_lineWeight = 30;
  OdTestRecordingSimplifier filled;
  filled.setDrawContext(&m_context);
  filled.plineProc(m_polyline, nullptr, 0, 0);
  const auto triangles = filled.primitivesOf(OdTestSimplifiedPrimitive::kTriangle);
  // Four sides, each a quadrilateral split into two triangles.
  ASSERT_EQ(triangles.size(), 8u);
  EXPECT_EQ(triangles[0].traits.m_lineWeight, 30);
  // Drawing may change the fill and line weight for the segments, but the caller's record has to
  // come back as it was.
  EXPECT_EQ(m_context.m_record.m_fillType, kOdGiFillAlways);
  EXPECT_EQ(m_context.m_record.m_lineWeight, 30);

  // The picture: each side's band and each outer corner filled, the middle and the outside not.
  OdTestRasterizer raster(200, 200);
  raster.fitExtents(OdGeExtents3d(OdGePoint3d(-0.5, -0.5, 0), OdGePoint3d(10.5, 10.5, 0)), 10);
  raster.draw(filled.primitives());
  auto pixelOf = [&](double x, double y) {
    const OdGePoint3d pixel = raster.toPixel(OdGePoint3d(x, y, 0));
    // floor and not a plain cast, because a cast rounds towards zero: -0.4 would become pixel 0,
    // which is inside the picture, instead of -1.
    return std::pair{int(std::floor(pixel.x)), int(std::floor(pixel.y))};
  };
  auto lit = [&](double x, double y) {
    const auto [px, py] = pixelOf(x, y);
    return raster.isLit(px, py);
  };
  // Taken from the record after drawing, so the comparison relies on the record having been
  // restored.
  const OdUInt32 fill = raster.colourOf(m_context.m_record);
  for (const auto& [x, y] : {std::pair{5.0, 0.0}, {10.0, 5.0}, {5.0, 10.0}, {0.0, 5.0}}) {
    const auto [px, py] = pixelOf(x, y);
    EXPECT_EQ(raster.pixel(px, py), fill) << x << ", " << y;
  }
  // These points lie in the mitred corners. Sides that ended square at the vertices would leave
  // the patch from (-0.5, -0.5) to (0, 0) empty.
  for (const auto& [x, y] : {std::pair{-0.4, -0.4}, {10.4, -0.4}, {10.4, 10.4}, {-0.4, 10.4}})
    EXPECT_TRUE(lit(x, y)) << x << ", " << y;
  EXPECT_FALSE(lit(5.0, 5.0));
  // The band ends at -0.5 and 10.5, so this point and the next are both half a unit outside it.
  EXPECT_FALSE(lit(5.0, -1.0));
  EXPECT_FALSE(lit(11.0, 5.0));
}

} // namespace
