// The base vectoriser's geometry output: extrusions from the thickness, polylines split by
// marker, text vectors, infinite lines, world lines and clip boundaries.

#include "graphics/vectorise/OdGiClipBoundary.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/modeltoview/OdGiModelToViewProc.h"
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"
#include "graphics/vectorise/testsupport/OdTestRecordingSimplifier.h"
#include "graphics/vectorise/vectorizer/tests/VectorizerTestSupport.h"

#include "runtime/objects/RxClass.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

using namespace vectorizer_test;

// Geometry calls go into the vectoriser's world geometry, and the recorder at the end of the
// conveyor shows what became of them: how many primitives came out, with which points, vectors and
// extrusion. The fixture attaches the recorder and begins the vectorisation, so a test can draw at
// once. Tests with several steps clear the recorder in between, because calls are checked by
// index. Clip boundaries and model transforms are pushed and popped in pairs, since they act on
// everything drawn between. The last test builds its own vectoriser around a replaced
// model-to-view stage.
constexpr double kPi = std::numbers::pi;

// A recorder that also notes, per call, what a function reads at that moment.
class WatchingRecorder : public OdTestConveyorRecorder {
public:
  void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                    const OdGeVector3d* extrusion, OdGsMarker baseSubEntMarker) override {
    // Records first and watches second, so that m_seen[i] belongs to calls()[i] until the recorder
    // is cleared.
    OdTestConveyorRecorder::polylineProc(numPoints, vertexList, normal, extrusion,
                                         baseSubEntMarker);
    // The watch is optional, and calling an empty std::function would throw.
    if (m_watch)
      m_seen.push_back(m_watch());
  }
  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                const OdGeVector3d* extrusion) override {
    OdTestConveyorRecorder::textProc(position, u, v, text, length, raw, style, extrusion);
    // Copied because the pointer is only known to hold during the call. It is followed without a
    // test, so text must arrive with a style.
    m_textStyle = *style;
  }
  std::function<OdGsMarker()> m_watch;
  // clear() belongs to the base recorder and does not touch the members added here, so markers
  // seen earlier remain after it.
  std::vector<OdGsMarker> m_seen;
  OdGiTextStyle m_textStyle;
};

class GiVectorizerGeometry : public ::testing::Test {
protected:
  void SetUp() override {
    m_vectorizer.output().setDestGeometry(m_recorder);
    m_vectorizer.beginVectorization();
  }
  OdGiWorldGeometry& geometry() { return m_vectorizer.worldGeometry(); }

  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdStaticRxObject<OdTestGiContext> m_context;
  WatchingRecorder m_recorder;
  OdTestVectorizer m_vectorizer{&m_context};
};

TEST_F(GiVectorizerGeometry, ThicknessBecomesTheExtrusion) {
  // Close enough to zero to count as no thickness, so the first circle has no extrusion.
  m_vectorizer.setThickness(1e-11);
  geometry().circle(OdGePoint3d::kOrigin, 1.0, OdGeVector3d(0, 0, 5));
  m_vectorizer.setThickness(2.0);
  // The normal has length 5 but only its direction counts: the extrusion is (0, 0, 2) and not (0,
  // 0, 10).
  geometry().circle(OdGePoint3d::kOrigin, 1.0, OdGeVector3d(0, 0, 5));
  m_vectorizer.setThickness(3.0);
  // No normal is given here. The direction comes from the plane of the three points, which is +Z
  // for these.
  geometry().circularArc(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0));
  ASSERT_EQ(m_recorder.calls().size(), 3u);
  EXPECT_FALSE(m_recorder.calls()[0].extrusion);
  EXPECT_TRUE(m_recorder.calls()[1].extrusion->isEqualTo(OdGeVector3d(0, 0, 2)));
  EXPECT_TRUE(m_recorder.calls()[2].extrusion->isEqualTo(OdGeVector3d(0, 0, 3)));
}

TEST_F(GiVectorizerGeometry, PolylinesWithAPositiveMarkerAreSplitWhenAsked) {
  // Reads the vectoriser's marker at the moment a polyline arrives, since the marker of a segment
  // does not travel in the call itself.
  m_recorder.m_watch = [this] { return m_vectorizer.selectionMarker(); };
  const OdGePoint3d points[4] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0),
                                 OdGePoint3d(0, 1, 0)};
  m_vectorizer.setDrawContextFlags(OdGiConveyorContext::kSplitPolylinesByMarker, true);
  // Four points give three segments of two points. Segment i is drawn under marker 10 + i, so the
  // watch sees 10, 11 and 12.
  geometry().polyline(4, points, nullptr, 10);
  ASSERT_EQ(m_recorder.calls().size(), 3u);
  EXPECT_EQ(m_recorder.m_seen, (std::vector<OdGsMarker>{10, 11, 12}));
  for (std::size_t i = 0; i < 3; ++i) {
    // The base marker passed along is -1, because the marker was already set on the vectoriser.
    EXPECT_EQ(m_recorder.calls()[i].marker, -1);
    EXPECT_EQ(m_recorder.calls()[i].points, (std::vector<OdGePoint3d>{points[i], points[i + 1]}));
  }
  m_recorder.clear();
  // Marker 0 is not positive, so the polyline stays whole although the flag is still on, and the 0
  // is passed through.
  geometry().polyline(4, points, nullptr, 0);
  ASSERT_EQ(m_recorder.calls().size(), 1u);
  EXPECT_EQ(m_recorder.calls()[0].marker, 0);
  // Without the flag a marked polyline stays whole.
  m_recorder.clear();
  m_vectorizer.setDrawContextFlags(OdGiConveyorContext::kSplitPolylinesByMarker, false);
  geometry().polyline(4, points, nullptr, 10);
  EXPECT_EQ(m_recorder.calls().size(), 1u);
  // No points, nothing.
  geometry().polyline(0, points, nullptr, 10);
  // The recorder was not cleared since the whole polyline, so an unchanged count of 1 means the
  // empty one added nothing.
  EXPECT_EQ(m_recorder.calls().size(), 1u);
}

TEST_F(GiVectorizerGeometry, TextVectorsCarryHeightWidthAndSlant) {
  // Height, width, angle and mirror go into the style; u and v are the vectors expected at the
  // recorder.
  struct Row {
    const char* name;
    double height;
    double width;
    double oblique;
    bool backward;
    OdGeVector3d u;
    OdGeVector3d v;
  };
  const double tan30 = std::tan(kPi / 6);
  // The vector u has the length height times width, so 2 and 0.5 give 1, and v rises by the
  // height. The slant moves v sideways by the tangent of the angle: at 30 degrees with width 2 the
  // factor 2 cancels out and tan30 remains, so the width does not affect the slant. At 330 degrees
  // the tangent is negative and v leans the other way. Backward text turns u around.
  const Row rows[] = {
      {"height 0 counts as 1", 0.0, 1.0, 0.0, false, OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0)},
      {"height and width", 2.0, 0.5, 0.0, false, OdGeVector3d(1, 0, 0), OdGeVector3d(0, 2, 0)},
      {"90 degrees is not slanted", 1.0, 1.0, kPi / 2, false, OdGeVector3d(1, 0, 0),
       OdGeVector3d(0, 1, 0)},
      {"30 degrees", 1.0, 2.0, kPi / 6, false, OdGeVector3d(2, 0, 0),
       OdGeVector3d(2 * tan30 / 2, 1, 0)},
      {"330 degrees", 1.0, 1.0, 11 * kPi / 6, false, OdGeVector3d(1, 0, 0),
       OdGeVector3d(-tan30, 1, 0)},
      {"backward", 1.0, 1.0, 0.0, true, OdGeVector3d(-1, 0, 0), OdGeVector3d(0, 1, 0)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGiTextStyle style;
    style.setTextSize(row.height);
    style.setXScale(row.width);
    style.setObliquingAngle(row.oblique);
    style.setBackward(row.backward);
    m_recorder.clear();
    // The direction has length 3 on purpose. The expected vectors do not grow with it, so only its
    // direction is used.
    geometry().text(OdGePoint3d(1, 2, 3), OdGeVector3d::kZAxis, OdGeVector3d(3, 0, 0), u"ab", 2,
                    false, &style);
    ASSERT_EQ(m_recorder.calls().size(), 1u);
    const OdTestConveyorCall& text = m_recorder.calls()[0];
    EXPECT_EQ(text.points[0], OdGePoint3d(1, 2, 3));
    EXPECT_TRUE(text.vectors[0].isEqualTo(row.u)) << text;
    EXPECT_TRUE(text.vectors[1].isEqualTo(row.v)) << text;
    // The style handed on has its size and mirrors in the vectors.
    EXPECT_FALSE(m_recorder.m_textStyle.isBackward());
    // Measures already contained in u and v must be neutral in the style, or a receiver using both
    // would apply them twice.
    EXPECT_EQ(m_recorder.m_textStyle.textSize(), 1.0);
    EXPECT_EQ(m_recorder.m_textStyle.xScale(), 1.0);
    EXPECT_EQ(m_recorder.m_textStyle.obliquingAngle(), 0.0);
  }
  // Slants between 85 and 275 degrees are ignored by the vectors themselves too.
  for (double angle : {kPi / 2, kPi, 1.5 * kPi}) {
    OdGeVector3d u;
    OdGeVector3d v;
    // Called directly, so that the rule is tested in the function itself and not just in text().
    // At 90 and 270 degrees the tangent has no finite value and would throw v far to the side;
    // with the slant ignored v stays on the Y axis.
    odgiTextVectors(OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 1.0, 1.0, angle, false, false, u,
                    v);
    EXPECT_TRUE(v.isEqualTo(OdGeVector3d::kYAxis)) << angle;
  }
  // The plain form takes the default style and the given measures.
  m_recorder.clear();
  geometry().text(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 2.0, 1.0, 0.0,
                  OdString(u"xy"));
  ASSERT_EQ(m_recorder.calls().size(), 1u);
  EXPECT_TRUE(m_recorder.calls()[0].raw);
  // The height 2 given in the call shows in v, although no style was passed.
  EXPECT_TRUE(m_recorder.calls()[0].vectors[1].isEqualTo(OdGeVector3d(0, 2, 0)));
  EXPECT_EQ(m_recorder.m_textStyle.fontFileName(), OdString(u"simplex.shx"));
}

TEST_F(GiVectorizerGeometry, InfiniteLinesGoAsPointAndDirection) {
  // The second point only gives the direction: (3, 1, 0) minus (1, 1, 0) is (2, 0, 0). The
  // difference is passed on with its length, not as a unit vector; the ray likewise gives (0, 3,
  // 0).
  geometry().xline(OdGePoint3d(1, 1, 0), OdGePoint3d(3, 1, 0));
  geometry().ray(OdGePoint3d(1, 1, 0), OdGePoint3d(1, 4, 0));
  ASSERT_EQ(m_recorder.calls().size(), 2u);
  EXPECT_EQ(m_recorder.calls()[0].name, "xlineDirProc");
  EXPECT_EQ(m_recorder.calls()[0].points[0], OdGePoint3d(1, 1, 0));
  EXPECT_EQ(m_recorder.calls()[0].vectors[0], OdGeVector3d(2, 0, 0));
  EXPECT_EQ(m_recorder.calls()[1].name, "rayDirProc");
  EXPECT_EQ(m_recorder.calls()[1].vectors[0], OdGeVector3d(0, 3, 0));
}

TEST_F(GiVectorizerGeometry, WorldLinesIgnoreTheModelTransform) {
  // If the transform applied, (3, 0, 0) would arrive as (9, 0, 0). The points are compared with a
  // tolerance.
  m_vectorizer.pushModelTransform(OdGeMatrix3d::scaling(3.0));
  const OdGePoint3d world[2] = {OdGePoint3d(3, 0, 0), OdGePoint3d(6, 3, 0)};
  geometry().worldLine(world);
  m_vectorizer.popModelTransform();
  ASSERT_EQ(m_recorder.calls().size(), 1u);
  EXPECT_TRUE(m_recorder.calls()[0].points[0].isEqualTo(world[0]));
  EXPECT_TRUE(m_recorder.calls()[0].points[1].isEqualTo(world[1]));
}

TEST_F(GiVectorizerGeometry, ClipBoundariesAreDrawnAndShortOnesAreNot) {
  OdGiClipBoundary boundary;
  boundary.m_bDrawBoundary = true;
  // Two points are taken as opposite corners of a rectangle. It comes out as five points, the
  // first repeated at the end to close the loop.
  boundary.m_Points.append(OdGePoint2d(0, 0));
  boundary.m_Points.append(OdGePoint2d(2, 1));
  geometry().pushClipBoundary(&boundary);
  ASSERT_EQ(m_recorder.calls().size(), 1u);
  EXPECT_EQ(
      m_recorder.calls()[0].points,
      (std::vector<OdGePoint3d>{OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(2, 1, 0),
                                OdGePoint3d(2, 0, 0), OdGePoint3d(0, 0, 0)}));
  EXPECT_TRUE(m_vectorizer.hasClipBoundaries());
  geometry().popClipBoundary();
  EXPECT_FALSE(m_vectorizer.hasClipBoundaries());

  // One point bounds nothing: no boundary drawn, the push happens.
  m_recorder.clear();
  OdGiClipBoundary single;
  single.m_bDrawBoundary = true;
  single.m_Points.append(OdGePoint2d(5, 5));
  geometry().pushClipBoundary(&single);
  // Drawing and clipping are separate: the single point produces no outline, yet the boundary is
  // pushed and needs its own pop.
  EXPECT_TRUE(m_recorder.calls().empty());
  EXPECT_TRUE(m_vectorizer.hasClipBoundaries());
  geometry().popClipBoundary();

  // Loops of a complex boundary stop at the end of the points; a loop of 0 draws nothing.
  OdGiComplexClipBoundary::Counts counts;
  // The counts ask for 3, 0 and 5 points, but there are only six. The first loop takes three, the
  // empty one is skipped, and the last gets the three that are left instead of five.
  for (OdInt32 count : {3, 0, 5})
    counts.append(count);
  OdGiComplexClipBoundary::Points points;
  // Points on a parabola, so that no two are equal and a loop can be recognised by its first
  // point.
  for (double x : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0})
    points.append(OdGePoint2d(x, x * x));
  OdGiComplexClipBoundary loops;
  loops.set(counts, points);
  OdGiClipBoundary hidden;
  geometry().pushClipBoundary(&hidden, &loops);
  EXPECT_TRUE(m_recorder.calls().empty()); // not flagged to be drawn
  geometry().popClipBoundary();
  // Added to the flags already set. It makes a boundary that is not flagged for drawing appear all
  // the same, so the same push that drew nothing above now gives output.
  m_vectorizer.setVectorizerFlags(m_vectorizer.vectorizerFlags() |
                                  OdGiBaseVectorizer::kDrawInvisible);
  geometry().pushClipBoundary(&hidden, &loops);
  ASSERT_EQ(m_recorder.calls().size(), 2u) << m_recorder.describe();
  // Three points and the closing one make 4, in both loops. The second starts at x = 3, so it
  // continues where the first stopped.
  EXPECT_EQ(m_recorder.calls()[0].points.size(), 4u);
  EXPECT_EQ(m_recorder.calls()[1].points.size(), 4u);
  EXPECT_EQ(m_recorder.calls()[1].points[0], OdGePoint3d(3, 9, 0));
  geometry().popClipBoundary();
}

// A model-to-view stage whose boundaries leave nothing visible.
class BlindStage : public OdGiModelToViewProcImpl {
public:
  // With this answer any active clipping hides everything, so the test needs no boundary that
  // really lies outside the geometry.
  bool isEverythingClipped() const override { return isClipping(); }
  static OdRxObjectPtr pseudoConstructor() {
    // The object is cast to its interface before it is handed over, and attaching takes over the
    // reference it was created with instead of adding one.
    return OdRxObjectPtr(
        static_cast<OdGiModelToViewProc*>(new OdRxObjectImpl<BlindStage, BlindStage>()),
        kOdRxObjAttach);
  }
};

TEST_F(GiVectorizerGeometry, NothingIsDrawnWhileTheBoundariesHideEverything) {
  OdRxClass* stageClass = OdGiModelToViewProc::classDescriptor();
  // The constructor function is stored in the class object, which every user of the class shares.
  // It is kept here and put back once the vectoriser is built, so that stages created later are of
  // the usual kind.
  const OdPseudoConstructorType original = stageClass->pseudoConstructor();
  stageClass->setPseudoConstructor(&BlindStage::pseudoConstructor);
  // The fixture's vectoriser already existed before the exchange and keeps its normal stage, so a
  // second one is needed.
  OdTestVectorizer vectorizer(&m_context);
  stageClass->setPseudoConstructor(original);
  vectorizer.output().setDestGeometry(m_recorder);
  vectorizer.beginVectorization();
  const OdTestDrawablePtr nested = newEntity(nullptr);
  OdGiClipBoundary boundary;
  // A boundary left at its defaults is enough to start clipping, and it draws no outline that
  // would disturb the recorder.
  vectorizer.worldGeometry().pushClipBoundary(&boundary);
  vectorizer.worldGeometry().circle(OdGePoint3d::kOrigin, 1.0, OdGeVector3d::kZAxis);
  vectorizer.worldGeometry().draw(nested.get());
  EXPECT_TRUE(m_recorder.calls().empty()) << m_recorder.describe();
  // The nested drawable is not even asked to draw; its output is not merely thrown away.
  EXPECT_EQ(nested->m_worldDraws, 0);
  vectorizer.worldGeometry().popClipBoundary();
  vectorizer.worldGeometry().circle(OdGePoint3d::kOrigin, 1.0, OdGeVector3d::kZAxis);
  vectorizer.worldGeometry().draw(nested.get());
  // After the pop the same two calls get through: one call from the circle and one from the nested
  // drawable.
  EXPECT_EQ(m_recorder.calls().size(), 2u) << m_recorder.describe();
  EXPECT_EQ(nested->m_worldDraws, 1);
}

} // namespace
