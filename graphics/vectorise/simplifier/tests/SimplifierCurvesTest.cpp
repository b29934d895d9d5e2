// The geometry simplifier's curves: sampling by deviation, the fill rule, arc types, NURBS
// deviation, extruded polylines and polygons, contour fills and degenerate input.

#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/testsupport/OdTestRecordingSimplifier.h"

#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Keeps the meshes and shells the simplifier makes, besides its outputs.
class Simplifier : public OdTestRecordingSimplifier {
public:
  // Only records the call and does not pass it to the base class, so extruded shapes show up in
  // m_recorder and not in primitives().
  void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                const OdGiVertexData* vertexData) override {
    m_recorder.meshProc(numRows, numColumns, vertexList, edgeData, faceData, vertexData);
  }
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                 const OdInt32* faceList, const OdGiEdgeData* edgeData,
                 const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override {
    m_recorder.shellProc(numVertices, vertexList, faceListSize, faceList, edgeData, faceData,
                         vertexData);
  }
  OdTestConveyorRecorder m_recorder;
};

class GiSimplifierCurves : public ::testing::Test {
protected:
  // Runs after all members are built, so the context it hands over already exists.
  GiSimplifierCurves() { m_simplifier.setDrawContext(&m_context); }
  // Fills five entries, so deviation kinds 0 to 4 all give the same value.
  void setDeviations(double value) {
    OdGeDoubleArray deviations;
    deviations.resize(5, value);
    m_simplifier.setDeviation(deviations);
  }
  // The view goes into the context first and the context is then handed over again, so the
  // simplifier meets it with the new mode in place.
  void setRenderMode(OdInt32 mode) {
    m_view.m_mode = mode;
    m_context.m_pView = &m_view;
    m_simplifier.setDrawContext(&m_context);
  }

  OdGiConveyorGeometry& geometry() { return m_simplifier; }

  // Declared first so that the runtime starts before the view, context and simplifier are made and
  // ends after they are gone.
  OdTestStartedRuntime m_runtime;
  OdStaticRxObject<OdTestGsView> m_view;
  OdTestConveyorContext m_context;
  Simplifier m_simplifier;
};

TEST_F(GiSimplifierCurves, CircleSegmentsFollowTheDeviation) {
  struct Row {
    double deviation;
    std::size_t points;
  };
  // A circle of n segments has n + 1 points, as the first is repeated at the end: 33, 9 and 5
  // points mean 32, 8 and 4 segments. Going from deviation 2 to 3 changes nothing, so 4 segments
  // is the least seen here.
  for (const Row& row : {Row{0.0, 33}, Row{1.0, 9}, Row{2.0, 5}, Row{3.0, 5}}) {
    SCOPED_TRACE(row.deviation);
    setDeviations(row.deviation);
    // Primitives pile up from call to call; without this the later rows would read the first
    // circle again.
    m_simplifier.clear();
    geometry().circleProc(OdGePoint3d(1, 2, 0), 1.0, OdGeVector3d::kZAxis);
    ASSERT_EQ(m_simplifier.primitives().size(), 1u);
    const std::vector<OdGePoint3d>& points = m_simplifier.primitives()[0].points;
    EXPECT_EQ(points.size(), row.points);
    EXPECT_EQ(points.front(), points.back());
    for (const OdGePoint3d& point : points)
      EXPECT_NEAR(point.distanceTo(OdGePoint3d(1, 2, 0)), 1.0, 1e-12);
  }
}

TEST_F(GiSimplifierCurves, FilledCirclesArePolygonsInRenderModesZeroAndTwo) {
  m_context.m_record.m_fillType = kOdGiFillAlways;
  struct Row {
    OdInt32 renderMode;
    OdUInt32 drawFlags;
    OdTestSimplifiedPrimitive::Kind kind;
  };
  // With the fill type always on, mode 1 alone gives an outline, and adding flag 0x8000 brings the
  // polygon back.
  const Row rows[] = {{0, 0, OdTestSimplifiedPrimitive::kPolygon},
                      {1, 0, OdTestSimplifiedPrimitive::kPolyline},
                      {2, 0, OdTestSimplifiedPrimitive::kPolygon},
                      {1, 0x8000, OdTestSimplifiedPrimitive::kPolygon}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << row.renderMode << " flags " << row.drawFlags);
    setRenderMode(row.renderMode);
    m_context.m_record.m_drawFlags = row.drawFlags;
    m_simplifier.clear();
    geometry().circleProc(OdGePoint3d::kOrigin, 1.0, OdGeVector3d::kZAxis);
    // Asks for at least one primitive, not exactly one: a contour fill adds an outline after the
    // fill, and the kind is checked on the first.
    ASSERT_FALSE(m_simplifier.primitives().empty());
    EXPECT_EQ(m_simplifier.primitives()[0].kind, row.kind);
  }
}

TEST_F(GiSimplifierCurves, ArcTypesCloseTheSampledPoints) {
  const OdGePoint3d center(0, 0, 0);
  // A quarter turn takes 8 of the 32 segments of a full circle, hence 9 samples at indices 0 to 8;
  // the centre follows at 9 and the closing point at 10.
  geometry().circularArcProc(center, 1.0, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, kPi / 2,
                             kOdGiArcSector);
  ASSERT_EQ(m_simplifier.primitives().size(), 1u);
  const std::vector<OdGePoint3d>& sector = m_simplifier.primitives()[0].points;
  // 9 samples, the centre, and the first point again.
  ASSERT_EQ(sector.size(), 11u);
  EXPECT_EQ(sector[9], center);
  EXPECT_EQ(sector[10], sector[0]);

  // A chord whose ends coincide (a full turn) is not closed a second time.
  m_simplifier.clear();
  geometry().circularArcProc(center, 1.0, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 2 * kPi,
                             kOdGiArcChord);
  const std::vector<OdGePoint3d>& chord = m_simplifier.primitives()[0].points;
  // The full turn already ends where it began, so closing the chord once more would give 34
  // points.
  EXPECT_EQ(chord.size(), 33u);
  EXPECT_TRUE(chord.front().isEqualTo(chord.back()));

  // An arc type beyond the three draws nothing.
  m_simplifier.clear();
  geometry().circularArcProc(center, 1.0, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, kPi,
                             OdGiArcType(7));
  EXPECT_TRUE(m_simplifier.primitives().empty());
}

TEST_F(GiSimplifierCurves, ASweepBeyondOneTurnIsSampledAsOneTurn) {
  // A proxy graphics sweep of 1e6 radians (either way) is the full circle, sampled once.
  const OdGePoint3d center(0, 0, 0);
  // The plain full turn supplies the expected count, so the test does not depend on how finely a
  // circle is sampled.
  geometry().circularArcProc(center, 1.0, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 2 * kPi,
                             kOdGiArcSimple);
  ASSERT_EQ(m_simplifier.primitives().size(), 1u);
  const std::size_t circle = m_simplifier.primitives()[0].points.size();
  // Sampled at 32 segments a turn, 1e6 radians would take about 5 million segments, and 1e300
  // could not be counted at all. The negative sweep checks that its size is limited, not just its
  // value.
  for (const double sweep : {1e6, -1e6, 1e300}) {
    SCOPED_TRACE(sweep);
    m_simplifier.clear();
    geometry().circularArcProc(center, 1.0, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, sweep,
                               kOdGiArcSimple);
    ASSERT_EQ(m_simplifier.primitives().size(), 1u);
    EXPECT_EQ(m_simplifier.primitives()[0].points.size(), circle);
  }
}

TEST_F(GiSimplifierCurves, ArcWithinItsDeviationIsItsChord) {
  // The deviation is twice the radius, so the quarter arc never strays from its chord by more than
  // is allowed and only its two ends remain.
  setDeviations(1.0);
  geometry().circularArcProc(OdGePoint3d::kOrigin, 0.5, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis,
                             kPi / 2, kOdGiArcSimple);
  ASSERT_EQ(m_simplifier.primitives().size(), 1u);
  const std::vector<OdGePoint3d>& line = m_simplifier.primitives()[0].points;
  ASSERT_EQ(line.size(), 2u);
  EXPECT_TRUE(line[0].isEqualTo(OdGePoint3d(0.5, 0, 0)));
  EXPECT_TRUE(line[1].isEqualTo(OdGePoint3d(0, 0.5, 0)));
}

TEST_F(GiSimplifierCurves, ThreePointArcEndsExactlyAtItsPoints) {
  const OdGePoint3d start(1, 0, 0);
  const OdGePoint3d end(-1, 0, 0);
  geometry().circularArcProc(start, OdGePoint3d(0, 1, 0), end, kOdGiArcSimple);
  const std::vector<OdGePoint3d>& points = m_simplifier.primitives()[0].points;
  // Half a turn takes 16 of the 32 segments of a full circle, which makes 17 points.
  EXPECT_EQ(points.size(), 17u);
  EXPECT_EQ(points.front(), start);
  EXPECT_EQ(points.back(), end);
}

// Points that define no circle keep their thickness: a polyline with the extrusion, which the
// simplifier makes a mesh.
TEST_F(GiSimplifierCurves, DegenerateCirclesAndArcsKeepTheirThickness) {
  // The three points lie on one line, so no circle passes through them.
  const OdGePoint3d collinear[3] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0),
                                    OdGePoint3d(2, 0, 0)};
  const OdGeVector3d thickness(0, 0, 4);
  geometry().circleProc(collinear[0], collinear[1], collinear[2], &thickness);
  geometry().circularArcProc(collinear[0], collinear[1], collinear[2], kOdGiArcSimple, &thickness);
  // Set only now, for the third shape: a half circle of radius 0.5 lies within a deviation of 1
  // and shrinks to its chord.
  setDeviations(1.0);
  geometry().circularArcProc(OdGePoint3d::kOrigin, 0.5, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis,
                             kPi, kOdGiArcSimple, &thickness);
  const auto meshes = m_simplifier.m_recorder.callsNamed("meshProc");
  ASSERT_EQ(meshes.size(), 3u) << m_simplifier.m_recorder.describe();
  // One mesh row per polyline point: the two collinear shapes keep all three points, while the
  // chord has just its two ends.
  EXPECT_EQ(meshes[0].rows, 3);
  EXPECT_EQ(meshes[1].rows, 3);
  EXPECT_EQ(meshes[2].rows, 2);
  // Each row holds a point and then its copy moved by the thickness, so index 1 is the first point
  // raised by 4.
  EXPECT_EQ(meshes[0].points[1], OdGePoint3d(0, 0, 4));
}

TEST_F(GiSimplifierCurves, ExtrudedPolylinesAndPolygonsBecomeMeshesAndShells) {
  const OdGePoint3d points[4] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0),
                                 OdGePoint3d(0, 1, 0)};
  const OdGeVector3d extrusion(0, 0, 5);
  geometry().polylineProc(3, points, nullptr, &extrusion, -1);
  geometry().polygonProc(4, points, nullptr, &extrusion);
  const std::vector<OdTestConveyorCall>& calls = m_simplifier.m_recorder.calls();
  ASSERT_EQ(calls.size(), 2u);
  const OdTestConveyorCall& mesh = calls[0];
  EXPECT_EQ(mesh.rows, 3);
  EXPECT_EQ(mesh.columns, 2);
  // Three rows of two: each polyline point is followed by its extruded copy.
  EXPECT_EQ(mesh.points,
            (std::vector<OdGePoint3d>{points[0], points[0] + extrusion, points[1],
                                      points[1] + extrusion, points[2], points[2] + extrusion}));
  const OdTestConveyorCall& shell = calls[1];
  // Four extruded corners come first, at 0 to 3, then the four original ones at 4 to 7.
  ASSERT_EQ(shell.points.size(), 8u);
  EXPECT_EQ(shell.points[0], points[0] + extrusion);
  EXPECT_EQ(shell.points[4], points[0]);
  // Six faces of four corners each: the extruded end 0 1 2 3, the original end backwards as 7 6 5
  // 4 so that it faces the other way, and then one side per edge, such as 1 0 4 5 for the first.
  EXPECT_EQ(shell.faceList, (std::vector<OdInt32>{4, 0, 1, 2, 3, 4, 7, 6, 5, 4, 4, 1, 0, 4, 5,
                                                  4, 2, 1, 5, 6, 4, 3, 2, 6, 7, 4, 0, 3, 7, 4}));
  EXPECT_TRUE(m_simplifier.primitives().empty());
}

TEST_F(GiSimplifierCurves, PolylinesCarryTheirMarkerIntoTheOutput) {
  const OdGePoint3d points[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)};
  geometry().polylineProc(2, points, nullptr, nullptr, 42);
  EXPECT_EQ(m_simplifier.primitives()[0].marker, 42);
  // The marker holds only for the one call; afterwards the current marker is -1 again.
  EXPECT_EQ(m_simplifier.currentBaseSubEntMarker(), -1);
}

TEST_F(GiSimplifierCurves, ContourFillDrawsTheFillInTheSecondaryColour) {
  m_context.m_record.m_fillType = kOdGiFillAlways;
  m_context.m_record.m_drawFlags = 0x8000;
  m_context.m_record.m_color = OdCmPackedColor(0xC3000003u);
  m_context.m_traits.m_secondary = OdCmPackedColor(0xC3000001u);
  const OdGePoint3d points[3] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)};
  geometry().polygonProc(3, points);
  // The fill comes first and the outline second, so the outline is drawn over it. The fill has the
  // secondary colour and the outline the entity's own.
  ASSERT_EQ(m_simplifier.primitives().size(), 2u);
  EXPECT_EQ(m_simplifier.primitives()[0].kind, OdTestSimplifiedPrimitive::kPolygon);
  EXPECT_EQ(m_simplifier.primitives()[0].traits.m_color.color(), 0xC3000001u);
  EXPECT_EQ(m_simplifier.primitives()[1].kind, OdTestSimplifiedPrimitive::kPolyline);
  // The outline of a triangle has 4 points because a polyline has to repeat its first point to
  // close.
  EXPECT_EQ(m_simplifier.primitives()[1].points.size(), 4u);
  EXPECT_EQ(m_simplifier.primitives()[1].traits.m_color.color(), 0xC3000003u);
  // Two notices, one for the change of colour before the fill and one for the change back.
  EXPECT_EQ(m_context.m_events, (std::vector<std::string>{"onTraitsModified", "onTraitsModified"}));
}

TEST_F(GiSimplifierCurves, NurbsDeviationFollowsTheControlPointBox) {
  OdGePoint3dArray controlPoints;
  for (double x : {0.0, 300.0, 700.0, 1000.0})
    controlPoints.append(OdGePoint3d(x, x == 300.0 || x == 700.0 ? 400.0 : 0.0, 0.0));
  OdGeDoubleArray knots;
  for (double knot : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0})
    knots.append(knot);
  // Four control points of degree 3 need 4 + 3 + 1 = 8 knots. With each end knot repeated four
  // times, the curve is a single Bezier piece starting and ending at its outer control points.
  const OdGeNurbCurve3d curve(3, OdGeKnotVector(knots), controlPoints, OdGeDoubleArray(), false);
  // Samples the curve directly at a known deviation, so the expected counts come from the curve's
  // own sampling and not from fixed numbers.
  auto samples = [&curve](double deviation) {
    OdGePoint3dArray points;
    curve.appendSamplePoints(curve.startParam(), curve.endParam(), deviation, points);
    return std::size_t(points.length());
  };
  // The rows below tell the deviations apart only if the sampling does.
  ASSERT_GT(samples(0.001), samples(0.01));
  ASSERT_GT(samples(0.14), samples(20.0));
  struct Row {
    OdInt32 renderMode;
    double deviation;
    double sampledAt;
  };
  // 1e-5 × the 1000 units the box spans is the least; render mode 0 first takes 0.007 of it.
  const Row rows[] = {{1, 0.001, 0.01}, {1, 20.0, 20.0}, {0, 20.0, 0.14}, {0, 0.5, 0.01}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << row.renderMode << " deviation " << row.deviation);
    setRenderMode(row.renderMode);
    setDeviations(row.deviation);
    m_simplifier.clear();
    geometry().nurbsProc(curve);
    ASSERT_EQ(m_simplifier.primitives().size(), 1u);
    EXPECT_EQ(m_simplifier.primitives()[0].points.size(), samples(row.sampledAt));
  }
}

TEST_F(GiSimplifierCurves, DeviationKindBeyondTheArrayIsRefused) {
  OdGeDoubleArray two;
  // Two entries answer kinds 0 and 1, so kind 2 is the first one out of range.
  two.resize(2, 0.0);
  m_simplifier.setDeviation(two);
  EXPECT_EQ(m_simplifier.deviation(1, OdGePoint3d::kOrigin), 0.0);
  try {
    geometry().ellipArcProc(OdGeEllipArc3d(), nullptr, kOdGiArcSimple, nullptr);
    m_simplifier.deviation(2, OdGePoint3d::kOrigin);
    // Reached only when neither call above throws.
    ADD_FAILURE() << "answered";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidIndex);
  }
  // A deviation object answers every kind.
  OdTestDeviation object;
  object.m_value = 0.25;
  m_simplifier.setDeviation(&object);
  // Kind 4 would be out of range for the array of two set earlier, so the answer can only come
  // from the object.
  EXPECT_EQ(m_simplifier.deviation(4, OdGePoint3d::kOrigin), 0.25);
}

TEST_F(GiSimplifierCurves, FillTraitsSaverRestoresWhatItSaved) {
  m_context.m_record.m_lineWeight = 13;
  m_context.m_record.m_fillType = kOdGiFillNever;
  {
    // The inner block ends the saver's life before the last checks, which look at the restored
    // values.
    OdGiFillTraitsSaver saver(&m_context, &m_context.m_traits, OdDb::LineWeight(0),
                              kOdGiFillAlways);
    EXPECT_TRUE(saver.set(OdDb::LineWeight(0), kOdGiFillAlways));
    EXPECT_EQ(m_context.m_record.m_lineWeight, 0);
    EXPECT_EQ(m_context.m_record.m_fillType, kOdGiFillAlways);
    // Nothing differs from the values just set, so the answer is false and no notice goes out.
    EXPECT_FALSE(saver.set(OdDb::LineWeight(0), kOdGiFillAlways));
  }
  EXPECT_EQ(m_context.m_record.m_lineWeight, 13);
  EXPECT_EQ(m_context.m_record.m_fillType, kOdGiFillNever);
  // One notice comes from the first set and one from the restoring at the end of the block; the
  // second set adds none.
  EXPECT_EQ(m_context.m_events, (std::vector<std::string>{"onTraitsModified", "onTraitsModified"}));
}

} // namespace
