// The perspective preprocessor: curves and text broken into polylines while enabled, straight and
// surface primitives passed on, metafiles dropped, and the node bypassed while disabled.

#include "graphics/vectorise/perspective/OdGiPerspectivePreprocessor.h"
#include "graphics/vectorise/testsupport/OdTestConveyorChecks.h"
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"

#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Wires one source through the node to a recorder that keeps each call. Members are destroyed in
// reverse order of declaration, so m_node goes before the source, recorder and context it is
// linked to, and the runtime and module scope go last.
class GiPerspectivePreprocessor : public ::testing::Test {
protected:
  GiPerspectivePreprocessor() {
    m_node = OdGiPerspectivePreprocessor::createObject();
    m_node->output().setDestGeometry(m_destination);
    m_node->input().addSourceNode(m_source);
    m_drawContext.m_pContext = &m_context;
    m_node->setDrawContext(&m_drawContext);
    OdGeDoubleArray deviations;
    deviations.resize(5, 0.01);
    m_node->setDeviation(deviations);
  }
  ~GiPerspectivePreprocessor() override {
    // Undoes the links of the constructor while the context and the source are still alive.
    m_node->setDrawContext(nullptr);
    m_node->input().removeSourceNode(m_source);
  }

  // The cast to a reference throws if the factory ever returns another type, so a wrong object
  // fails the test at once.
  OdGiPerspectivePreprocessorImpl& impl() {
    return dynamic_cast<OdGiPerspectivePreprocessorImpl&>(*m_node);
  }
  // Asks the source again on each call, because enable() and a new destination change where it
  // points.
  OdGiConveyorGeometry& input() { return m_source.destGeometry(); }
  std::vector<std::string> arrived() {
    std::vector<std::string> names;
    for (const OdTestConveyorCall& call : m_destination.calls())
      names.push_back(call.name);
    return names;
  }

  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdStaticRxObject<OdTestGiContext> m_context;
  OdTestConveyorContext m_drawContext;
  OdTestConveyorRecorder m_destination;
  OdGiConveyorEntryPoint m_source;
  OdGiPerspectivePreprocessorPtr m_node;
};

using Names = std::vector<std::string>;

TEST_F(GiPerspectivePreprocessor, ANewNodeIsEnabledAndCountedOnce) {
  EXPECT_TRUE(m_node->enabled());
  EXPECT_EQ(m_node->getReferenceCount(), 1);
  // Both sides are compared as OdGiConveyorGeometry pointers, since that base may lie at another
  // address than the start of the object.
  EXPECT_EQ(&input(), static_cast<OdGiConveyorGeometry*>(&impl()));
}

TEST_F(GiPerspectivePreprocessor, ACircleArrivesAsPolylinesOnItsPath) {
  input().circleProc(OdGePoint3d(1, 2, 3), 5.0, OdGeVector3d::kZAxis);
  // Without this check the loop below would pass with no calls at all.
  ASSERT_FALSE(m_destination.calls().empty());
  for (const OdTestConveyorCall& call : m_destination.calls()) {
    ASSERT_EQ(call.name, "polylineProc");
    EXPECT_FALSE(call.normal);
    EXPECT_FALSE(call.extrusion);
    for (const OdGePoint3d& point : call.points) {
      // The points of each piece lie on the circle itself, whatever the deviation, so the distance
      // to the centre is the radius 5 and z stays at 3.
      EXPECT_NEAR(point.distanceTo(OdGePoint3d(1, 2, 3)), 5.0, 1e-9);
      EXPECT_NEAR(point.z, 3.0, 1e-12);
    }
  }
}

TEST_F(GiPerspectivePreprocessor, APolylineLosesItsNormalButKeepsPointsAndMarker) {
  const OdGePoint3d points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  const OdGeVector3d normal = OdGeVector3d::kZAxis;
  // The marker 42 differs from the -1 that polylineOut sends, so a polyline that went through the
  // simplifier by mistake would show.
  input().polylineProc(3, points, &normal, nullptr, 42);
  ASSERT_EQ(m_destination.calls().size(), 1u);
  const OdTestConveyorCall& call = m_destination.calls()[0];
  EXPECT_EQ(call.name, "polylineProc");
  EXPECT_EQ(call.points, std::vector<OdGePoint3d>(points, points + 3));
  EXPECT_EQ(call.marker, 42);
  EXPECT_FALSE(call.normal);
  EXPECT_FALSE(call.extrusion);

  // Clears the recorder so that the polygon is call 0 in the checks below.
  m_destination.clear();
  input().polygonProc(3, points, &normal, nullptr);
  ASSERT_EQ(arrived(), Names{"polygonProc"});
  EXPECT_FALSE(m_destination.calls()[0].normal);
}

TEST_F(GiPerspectivePreprocessor, AnExtrudedPolylineIsBrokenDown) {
  const OdGePoint3d points[] = {{0, 0, 0}, {1, 0, 0}};
  const OdGeVector3d extrusion(0, 0, 2);
  input().polylineProc(2, points, nullptr, &extrusion, -1);
  for (const std::string& name : arrived())
    EXPECT_NE(name, "polylineProc") << "an extruded polyline must not pass whole";
  // The loop above also passes when nothing arrives, so this makes sure the extruded line left
  // something behind.
  EXPECT_FALSE(m_destination.calls().empty());
}

TEST_F(GiPerspectivePreprocessor, SurfacesLinesAndImagesPassUnchangedMetafilesAreDropped) {
  const OdGePoint3d points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // One face: the count 4 followed by four vertex indices, which makes the list 5 long.
  const OdInt32 faces[] = {4, 0, 1, 2, 3};
  input().shellProc(4, points, 5, faces);
  input().meshProc(2, 2, points);
  input().xlineProc(points[0], points[1]);
  input().rayProc(points[0], points[1]);
  OdGeNurbCurve3d nurbs;
  input().nurbsProc(nurbs);
  OdStaticRxObject<OdTestRasterImage> image;
  input().rasterImageProc(points[0], OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, &image, nullptr, 0,
                          false, 50, 50, 0);
  input().metafileProc(points[0], OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, nullptr, false,
                       false);
  // Seven calls went in and six names are expected, in the order sent; the metafile is the one
  // that is missing.
  EXPECT_EQ(arrived(), (Names{"shellProc", "meshProc", "xlineProc", "rayProc", "nurbsProc",
                              "rasterImageProc"}));
  EXPECT_EQ(m_destination.calls()[0].faceList, std::vector<OdInt32>(faces, faces + 5));
}

TEST_F(GiPerspectivePreprocessor, DisabledTheNodeIsBypassedAndFollowsItsDestination) {
  m_node->enable(false);
  EXPECT_FALSE(m_node->enabled());
  // The source now points at the recorder itself, so the circle and the metafile below arrive
  // whole under their own names.
  EXPECT_EQ(&input(), &m_destination);
  input().circleProc(OdGePoint3d(0, 0, 0), 1.0, OdGeVector3d::kZAxis);
  input().metafileProc(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, nullptr, false,
                       false);
  EXPECT_EQ(arrived(), (Names{"circleProc", "metafileProc"}));

  OdTestConveyorRecorder other;
  // A new destination must reach the sources as well while the node is bypassed, or they would go
  // on drawing into the old one.
  m_node->output().setDestGeometry(other);
  EXPECT_EQ(&input(), &other);
  EXPECT_TRUE(odTestSourcesPointAtInput(impl()));

  m_node->enable(true);
  EXPECT_EQ(&input(), static_cast<OdGiConveyorGeometry*>(&impl()));
  OdGiConveyorEntryPoint second;
  // A source added later has to get the current target too. It is a local variable, so it is
  // removed again before it goes out of scope.
  m_node->input().addSourceNode(second);
  EXPECT_TRUE(odTestSourcesPointAtInput(impl()));
  m_node->input().removeSourceNode(second);
}

} // namespace
