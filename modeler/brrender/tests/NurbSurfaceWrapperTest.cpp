#include "modeler/brrender/OdBrepRendererImpl.h"
#include "modeler/brrender/wrFaceTable.h"
#include "modeler/brrender/wrRenderParams.h"
#include "modeler/brrender/wrSurface.h"

#include "modeler/br/OdBrBrep.h"
#include "modeler/br/OdBrFace.h"
#include "modeler/br/OdBrTraverser.h"
#include "modeler/br/testsupport/OdTestBrModel.h"

#include "modeler/acis/file/File.h"
#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"

#include "geometry/values/OdGeInterval.h"
#include "graphics/vectorise/testsupport/OdTestGiDrawRecorder.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A bilinear patch over [0, 1]² whose control points are given in (u, v) order.
OdGeNurbSurface* bilinear(const std::vector<OdGePoint3d>& points) {
  const double knots[] = {0.0, 0.0, 1.0, 1.0};
  OdGePoint3dArray control;
  for (const OdGePoint3d& p : points)
    control.append(p);
  return new OdGeNurbSurface(1, 1, 0, 0, 2, 2, control, OdGeDoubleArray(), OdGeKnotVector(4, knots),
                             OdGeKnotVector(4, knots));
}

// Degree 2 in u over the knots given, linear in v.
OdGeNurbSurface* quadraticInU(const std::vector<double>& uKnots) {
  const int count = int(uKnots.size()) - 3;
  OdGePoint3dArray control;
  for (int i = 0; i < count; ++i) {
    control.append(OdGePoint3d(double(i), 0.0, double(i % 2)));
    control.append(OdGePoint3d(double(i), 1.0, double(i % 2)));
  }
  const double v[] = {0.0, 0.0, 1.0, 1.0};
  return new OdGeNurbSurface(2, 1, 0, 0, count, 2, control, OdGeDoubleArray(),
                             OdGeKnotVector(int(uKnots.size()), uKnots.data()),
                             OdGeKnotVector(4, v));
}

TEST(NurbSurfaceWrapper, KnotSpansThinningAndSteps) {
  wrNurbSurface surface(quadraticInU({0, 0, 0, 1, 2, 3, 3, 3}));
  wrRenderParams params;
  surface.m_pRenderParams = &params;
  EXPECT_DOUBLE_EQ(surface.knotSpan(true), 0.75);
  EXPECT_DOUBLE_EQ(surface.knotSpan(false), 0.5);
  EXPECT_NEAR(surface.stepU(false, nullptr), 1.0 / 3.0, 1e-15);
  EXPECT_NEAR(surface.stepV(false, nullptr), 1.0 / 3.0, 1e-15);

  struct Case {
    std::vector<double> knots;
    double threshold;
    std::vector<double> kept;
    double answer;
  };
  const Case cases[] = {
      {{0, 0.1, 1, 2}, 0.5, {0, 1, 2}, 1.0},       // the first gap thins its upper knot
      {{0, 1, 2, 2.1}, 0.5, {0, 1, 2.1}, 1.0},     // the last gap thins its lower knot
      {{0, 1, 1.1, 2, 3}, 0.5, {0, 1, 2, 3}, 1.0}, // inside: the upper knot goes
      {{0, 1, 2, 3}, 0.75, {0, 1, 2, 3}, 1.0},     // nothing below the threshold
      {{5}, 0.5, {5}, wrInfinity},                 // fewer than two knots
  };
  for (const Case& c : cases) {
    OdGeDoubleArray out;
    const double answer =
        wrThinKnots(OdGeKnotVector(int(c.knots.size()), c.knots.data()), out, c.threshold);
    EXPECT_EQ(std::vector<double>(out.begin(), out.end()), c.kept);
    EXPECT_EQ(answer, c.answer);
  }
}

TEST(NurbSurfaceWrapper, PolesAndIsolineCounts) {
  // Pole at the low end of u: the two control points at u = 0 coincide.
  wrNurbSurface low(bilinear({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
  EXPECT_TRUE(low.isSideCollapsed(wrSurface::kULow));
  EXPECT_FALSE(low.isSideCollapsed(wrSurface::kUHigh | wrSurface::kVLow | wrSurface::kVHigh));
  wrNurbSurface flat(bilinear({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}}));
  EXPECT_FALSE(flat.isSideCollapsed(15));
  EXPECT_EQ(flat.jumpU(), wrInfinity);

  // Two control points in a direction: no context isolines; surface isolines add one.
  const wrIsolineOptions context{4, 4, false};
  const wrIsolineOptions own{4, 4, true};
  EXPECT_EQ(flat.isolineCountU(&context), 0);
  EXPECT_EQ(flat.isolineCountU(&own), 5);
  wrNurbSurface curved(quadraticInU({0, 0, 0, 1, 2, 3, 3, 3}));
  EXPECT_EQ(curved.isolineCountU(&context), 4);
  EXPECT_EQ(curved.isolineCountV(&context), 0);

  // A pole at the high end of u, met from a face that is not reversed.
  wrNurbSurface high(bilinear({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0}}));
  ASSERT_TRUE(high.isSideCollapsed(wrSurface::kUHigh));
  OdGePoint2dArray loop;
  high.appendPoleSegment(OdGePoint3d(1, 0, 0), &loop, nullptr);
  ASSERT_EQ(loop.length(), 2u);
  EXPECT_TRUE(loop[0].isEqualTo(OdGePoint2d(1, 1)));
  EXPECT_TRUE(loop[1].isEqualTo(OdGePoint2d(1, 0)));
  high.m_reversed = true;
  loop.clear();
  high.appendPoleSegment(OdGePoint3d(1, 0, 0), &loop, nullptr);
  ASSERT_EQ(loop.length(), 2u);
  EXPECT_TRUE(loop[0].isEqualTo(OdGePoint2d(1, 0)));
}

TEST(NurbSurfaceWrapper, IsolinesAreSampledIsoCurves) {
  wrNurbSurface surface(quadraticInU({0, 0, 0, 1, 2, 3, 3, 3}));
  OdTestGiDrawRecorder recorder;
  recorder.m_deviation = 0.01;
  surface.drawIsoU(3.0 + 1e-11, 0.0, 1.0, &recorder.draw()); // clamped to the last knot
  surface.drawIsoU(3.0 + 1e-9, 0.0, 1.0, &recorder.draw());  // beyond: nothing
  surface.drawIsoV(0.5, 0.0, 3.0, &recorder.draw());
  ASSERT_EQ(recorder.m_primitives.size(), 2u);
  const OdTestGiPrimitive& atEnd = recorder.m_primitives[0];
  EXPECT_EQ(atEnd.kind, "polyline");
  ASSERT_GE(atEnd.points.size(), 2u);
  for (const OdGePoint3d& p : atEnd.points)
    EXPECT_TRUE(surface.surface().evalPoint(OdGePoint2d(3.0, p.y)).isEqualTo(p, OdGeTol(1e-9)));
  // Across the curved direction the samples follow the surface within the deviation.
  const OdTestGiPrimitive& across = recorder.m_primitives[1];
  EXPECT_GT(across.points.size(), 4u);
  for (const OdGePoint3d& p : across.points)
    EXPECT_NEAR(p.y, 0.5, 1e-9);
}

TEST(NurbSurfaceWrapper, APatchIsMeshedOnItsKnotGrid) {
  brtest::Model model;
  model.addNurbsPatch(3.0);
  OdBrBrep brep;
  brep.setImplementation(&model);
  OdBrepRendererImpl renderer;
  renderer.attachBrep(&brep);
  OdTestGiDrawRecorder recorder;
  renderer.drawBrep(&recorder.draw(), OdBrepRenderer::kDrawShells);
  ASSERT_EQ(recorder.m_primitives.size(), 1u);
  const OdTestGiPrimitive& shell = recorder.m_primitives[0];
  ASSERT_EQ(shell.kind, "shell");
  // One span, cut by two extra lines each way: the grid crossings stand inside the patch.
  EXPECT_GE(shell.faceList.size(), 18u * 4u);
  for (const OdGePoint3d& crossing :
       {OdGePoint3d(1, 1, 0), OdGePoint3d(1, 2, 0), OdGePoint3d(2, 1, 0), OdGePoint3d(2, 2, 0)}) {
    bool found = false;
    for (const OdGePoint3d& p : shell.points)
      found = found || p.isEqualTo(crossing, OdGeTol(1e-9));
    EXPECT_TRUE(found);
  }
  double area = 0.0;
  for (std::size_t at = 0; at + 3 < shell.faceList.size(); at += 4) {
    const OdGePoint3d& a = shell.points[std::size_t(shell.faceList[at + 1])];
    const OdGePoint3d& b = shell.points[std::size_t(shell.faceList[at + 2])];
    const OdGePoint3d& c = shell.points[std::size_t(shell.faceList[at + 3])];
    const OdGeVector3d n = (b - a).crossProduct(c - a);
    EXPECT_GT(n.z, 0.0); // the face's normal, +z
    area += n.length() / 2.0;
  }
  EXPECT_NEAR(area, 9.0, 1e-9);
  for (const OdGeVector3d& n : shell.vertexNormals)
    EXPECT_TRUE(n.isEqualTo(OdGeVector3d::kZAxis, OdGeTol(1e-9)));
}

// The revolved surface of Surface.dxf (tori and a sphere kept as external surfaces with NURBS
// forms): a direction closed in the approximation jumps at 0.75 of its length.
TEST(NurbSurfaceWrapper, ClosedDirectionsJumpAtThreeQuartersOfTheirLength) {
  // The drawing's tori and sphere wrapped as surfaces of no own kind, with their NURBS forms.
  const std::vector<std::string> bodies =
      acistest::satBodiesFromDxf(LUMDEX_CORPUS_DIR "/libredwg/2004/Surface.dxf");
  ASSERT_EQ(bodies.size(), 5u);
  ACIS::File file;
  ASSERT_TRUE(acistest::readModel(file, bodies[2]));
  OdBrBrep brep;
  brep.setImplementation(&file);
  OdBrBrepFaceTraverser faces;
  ASSERT_EQ(faces.setBrep(brep), eOk);
  std::size_t closed = 0;
  for (; !faces.done(); faces.next()) {
    const OdBrFace face = faces.getFace();
    auto* approximation = new OdGeNurbSurface();
    ASSERT_EQ(face.getSurfaceAsNurb(*approximation), eOk);
    const wrUnkSurface unknown(face.getSurface(), approximation);
    const OdGeNurbSurface& nurbs = unknown.approximation();
    OdGeInterval u;
    OdGeInterval v;
    nurbs.getEnvelope(u, v);
    EXPECT_EQ(unknown.jumpU(), nurbs.isClosedInU() ? 0.75 * u.length() : wrInfinity);
    EXPECT_EQ(unknown.jumpV(), nurbs.isClosedInV() ? 0.75 * v.length() : wrInfinity);
    closed += nurbs.isClosedInU() ? 1 : 0;
  }
  EXPECT_GT(closed, 0u);
}

} // namespace
