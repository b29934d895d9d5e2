#include "modeler/brrender/wrEdgeTable.h"
#include "modeler/brrender/wrFaceTable.h"
#include "modeler/brrender/wrRenderParams.h"
#include "modeler/brrender/wrSurface.h"

#include "modeler/br/OdBrBrep.h"
#include "modeler/br/testsupport/OdTestBrModel.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/surfaces/OdGeCylinder.h"
#include "geometry/surfaces/OdGePlane.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <set>

namespace {

using brtest::handleOn;
constexpr double kPi = std::numbers::pi;

struct Pass {
  wrRenderParams params;
  wrFaceTable faces;
  wrMeshVertices vertices;
  wrEdgeTable table{&vertices};

  bool build(brtest::Model& model) {
    const OdBrBrep brep = handleOn<OdBrBrep>(&model);
    faces.build(brep, &params);
    return table.build(brep, &faces, &params, nullptr);
  }
};

// Every use of every sampled edge holds one computed parameter point per sample, and the samples'
// points are the edge's curve points.
void expectConsistent(const wrEdgeTable& table, const wrMeshVertices& vertices) {
  for (OdUInt32 e = 0; e < table.entries().length(); ++e) {
    SCOPED_TRACE(testing::Message() << "entry " << e);
    const wrEdgeEntry& entry = table.entries()[e];
    ASSERT_EQ(entry.vertexIndices.length(), entry.params.length());
    for (OdInt32 index : entry.vertexIndices)
      ASSERT_LT(OdUInt32(index), vertices.length());
    for (const wrEdgeUse& use : entry.uses) {
      ASSERT_EQ(use.uv.length(), entry.params.length());
      for (OdUInt32 j = 0; j < use.uv.length(); ++j) {
        SCOPED_TRACE(j);
        EXPECT_TRUE(std::isfinite(use.uv[j].x) && std::isfinite(use.uv[j].y));
        // The sample's parameters lead back to its 3D vertex on the use's surface.
        const OdGePoint3d onSurface = use.face->surface->surface().evalPoint(use.uv[j]);
        EXPECT_TRUE(onSurface.isEqualTo(vertices[OdUInt32(entry.vertexIndices[j])], OdGeTol(1e-6)))
            << onSurface.x << "," << onSurface.y << "," << onSurface.z;
      }
    }
  }
}

TEST(EdgeSamplingTable, BoxEdgesSampledOnceForBothFaces) {
  brtest::Model model;
  model.addBox();
  Pass pass;
  ASSERT_TRUE(pass.build(model));
  const auto& entries = pass.table.entries();
  ASSERT_EQ(entries.length(), 12u);
  EXPECT_EQ(pass.vertices.length(), 24u); // two samples per line edge
  // The edges meeting at a corner share the first one's sample there: eight corners.
  std::set<OdInt32> corners;
  for (const wrEdgeEntry& entry : entries) {
    corners.insert(entry.vertexIndices[0]);
    corners.insert(entry.vertexIndices.last());
  }
  EXPECT_EQ(corners.size(), 8u);
  for (const wrEdgeEntry& entry : entries) {
    EXPECT_EQ(entry.params.length(), 2u);
    EXPECT_EQ(entry.uses.length(), 2u);
    EXPECT_FALSE(entry.isNurbs);
    EXPECT_FALSE(entry.edge.isNull());
    EXPECT_NE(entry.uses[0].face, entry.uses[1].face);
  }
  OdUInt32 index = 99;
  EXPECT_TRUE(pass.table.findEdge(entries[5].edge, index));
  EXPECT_EQ(index, 5u);
  EXPECT_FALSE(pass.table.findEdge(entries[5].edge, index, 6));
  EXPECT_TRUE(pass.table.vertexLoops().isEmpty());
  expectConsistent(pass.table, pass.vertices);
}

// A planar face bounded by one circle: every face at the edge is flat.
void addDisc(brtest::Model& model) {
  auto* shell = model.makeShell();
  auto* rim = model.makeVertex(OdGePoint3d(2.0, 0.0, 0.0));
  auto* circle = model.makeEdge(
      rim, rim, new OdGeCircArc3d(OdGePoint3d(0.0, 0.0, 0.0), OdGeVector3d(0.0, 0.0, 1.0), 2.0),
      17);
  auto* face = model.makeFace(
      shell, new OdGePlane(OdGePoint3d(0.0, 0.0, 0.0), OdGeVector3d(0.0, 0.0, 1.0)), true);
  model.makeLoop(face, {{circle, true}});
}

TEST(EdgeSamplingTable, SampleCountBetweenFlatFaces) {
  struct Case {
    OdInt32 intParam;
    OdUInt32 samples; // 0: the curve's own sampling, more than 6 points
  };
  for (const Case c : {Case{3, 6}, Case{6, 6}, Case{9, 9}, Case{0, 0}}) {
    SCOPED_TRACE(c.intParam);
    brtest::Model model;
    addDisc(model);
    Pass pass;
    pass.params.intParam = c.intParam;
    ASSERT_TRUE(pass.build(model));
    ASSERT_EQ(pass.table.entries().length(), 1u);
    const wrEdgeEntry& entry = pass.table.entries()[0];
    if (c.samples != 0)
      EXPECT_EQ(entry.params.length(), c.samples);
    else
      EXPECT_GT(entry.params.length(), 6u);
    EXPECT_NEAR(entry.period, 2.0 * kPi, 1e-12);
    // Increasing parameters from one end of the full turn to the other.
    EXPECT_NEAR(entry.params.last() - entry.params[0], 2.0 * kPi, 1e-9);
    for (OdUInt32 j = 1; j < entry.params.length(); ++j)
      EXPECT_GT(entry.params[j], entry.params[j - 1]);
    expectConsistent(pass.table, pass.vertices);
  }
}

TEST(EdgeSamplingTable, CylinderCirclesShareSamplesAndSplitAtTheSeam) {
  brtest::Model model;
  model.addCylinder(OdGePoint3d(0.0, 0.0, 0.0), 1.0, 2.0);
  Pass pass;
  pass.params.realParamB = 15.0;
  ASSERT_TRUE(pass.build(model));
  const auto& entries = pass.table.entries();
  ASSERT_EQ(entries.length(), 2u);
  expectConsistent(pass.table, pass.vertices);
  for (const wrEdgeEntry& entry : entries) {
    ASSERT_EQ(entry.uses.length(), 2u);
    // The cap needs no refinement, the side does: both keep the same samples anyway.
    EXPECT_GT(entry.params.length(), 6u);
    const wrEdgeUse* side = nullptr;
    for (const wrEdgeUse& use : entry.uses) {
      if (use.face->surface->surface().type() == kCylinder)
        side = &use;
    }
    ASSERT_NE(side, nullptr);
    OdGeInterval u;
    OdGeInterval v;
    side->face->surface->surface().getEnvelope(u, v);
    // One crossing of the seam: two consecutive samples of one 3D vertex, at both ends of the
    // closed direction.
    int crossings = 0;
    for (OdUInt32 j = 0; j + 1 < entry.params.length(); ++j) {
      const OdGePoint2d& a = side->uv[j];
      const OdGePoint2d& b = side->uv[j + 1];
      const bool uJump = std::fabs(a.x - b.x) > kPi;
      const bool vJump = std::fabs(a.y - b.y) > kPi;
      if (!uJump && !vJump)
        continue;
      ++crossings;
      EXPECT_EQ(entry.vertexIndices[j], entry.vertexIndices[j + 1]);
      EXPECT_EQ(entry.params[j], entry.params[j + 1]);
      const OdGeInterval& closed = uJump ? u : v;
      const double lo = std::min(uJump ? a.x : a.y, uJump ? b.x : b.y);
      const double hi = std::max(uJump ? a.x : a.y, uJump ? b.x : b.y);
      EXPECT_NEAR(lo, closed.lowerBound(), 1e-6);
      EXPECT_NEAR(hi, closed.upperBound(), 1e-6);
    }
    EXPECT_EQ(crossings, 1);
  }
}

TEST(EdgeSamplingTable, SampleOnTheSeamIsRepeated) {
  // A cylinder side whose bounding circle starts on the seam (angle π).
  brtest::Model model;
  auto* shell = model.makeShell();
  const OdGeVector3d axis(0.0, 0.0, 1.0);
  auto* start = model.makeVertex(OdGePoint3d(-1.0, 0.0, 0.0));
  auto* circle =
      model.makeEdge(start, start, new OdGeCircArc3d(OdGePoint3d(0.0, 0.0, 0.0), axis, 1.0), 17);
  auto* side = model.makeFace(shell,
                              new OdGeCylinder(1.0, OdGePoint3d(0.0, 0.0, 0.0), axis,
                                               OdGeVector3d(1.0, 0.0, 0.0), OdGeInterval(0.0, 2.0),
                                               -kPi, kPi),
                              true);
  model.makeLoop(side, {{circle, true}});
  Pass pass;
  ASSERT_TRUE(pass.build(model));
  ASSERT_EQ(pass.table.entries().length(), 1u);
  const wrEdgeEntry& entry = pass.table.entries()[0];
  ASSERT_EQ(entry.uses.length(), 1u);
  expectConsistent(pass.table, pass.vertices);
  const OdGePoint2dArray& uv = entry.uses[0].uv;
  int repeats = 0;
  for (OdUInt32 j = 0; j + 1 < uv.length(); ++j) {
    if (std::fabs(uv[j].y - uv[j + 1].y) <= kPi)
      continue;
    // The seam sample again at the other end of the interval: same parameter, own vertex.
    ++repeats;
    EXPECT_EQ(entry.params[j], entry.params[j + 1]);
    EXPECT_NE(entry.vertexIndices[j], entry.vertexIndices[j + 1]);
    EXPECT_NEAR(std::fabs(uv[j].y - uv[j + 1].y), 2.0 * kPi, 1e-9);
  }
  EXPECT_EQ(repeats, 1);
}

TEST(EdgeSamplingTable, FacesWithoutEdgesAndVertexLoops) {
  brtest::Model model;
  model.addSphere(OdGePoint3d(0.0, 0.0, 0.0), 1.0);
  model.addTorus(OdGePoint3d(5.0, 0.0, 0.0), 2.0, 0.5);
  model.addCone(OdGePoint3d(0.0, 0.0, -5.0), 1.0, 2.0);
  Pass pass;
  ASSERT_TRUE(pass.build(model));
  expectConsistent(pass.table, pass.vertices);
  // The cone's apex loop is a single vertex.
  ASSERT_EQ(pass.table.vertexLoops().length(), 1u);
  for (const wrVertexLoop& loop : pass.table.vertexLoops()) {
    ASSERT_EQ(loop.vertexIndices.length(), 1u);
    ASSERT_EQ(loop.faces.length(), 1u);
    EXPECT_TRUE(
        pass.vertices[OdUInt32(loop.vertexIndices[0])].isEqualTo(OdGePoint3d(0.0, 0.0, -3.0)));
    ASSERT_EQ(loop.faces[0].uv.length(), 1u);
    EXPECT_TRUE(loop.faces[0].isSameLoop(loop.loop));
    // Its parameters lead back to the apex on the cone.
    EXPECT_TRUE(loop.faces[0]
                    .face->surface->surface()
                    .evalPoint(loop.faces[0].uv[0])
                    .isEqualTo(OdGePoint3d(0.0, 0.0, -3.0), OdGeTol(1e-6)));
  }

  // Vertex loops are found by their loop, from a start position on.
  const wrLoopVertexTable& vertexLoops = pass.table.vertexLoops();
  OdUInt32 index = 99;
  ASSERT_TRUE(vertexLoops.find(vertexLoops[0].loop, 0, index));
  EXPECT_EQ(index, 0u);
  EXPECT_THROW(vertexLoops.find(vertexLoops[0].loop, vertexLoops.length(), index),
               OdError_InvalidIndex);
  EXPECT_FALSE(wrLoopVertexTable().find(OdBrLoop(), 0, index));
}

TEST(EdgeSamplingTable, TinyGridSteps) {
  // A step so small that its reduced form is not positive counts as no limit: the circles are
  // sampled as without the setting.
  {
    brtest::Model model;
    model.addCylinder(OdGePoint3d(0.0, 0.0, 0.0), 1.0, 2.0);
    Pass tiny;
    tiny.params.realParamA = 1e-12;
    ASSERT_TRUE(tiny.build(model));
    Pass unlimited;
    ASSERT_TRUE(unlimited.build(model));
    ASSERT_EQ(tiny.table.entries().length(), 2u);
    for (OdUInt32 e = 0; e < 2; ++e) {
      EXPECT_EQ(tiny.table.entries()[e].params.length(),
                unlimited.table.entries()[e].params.length());
    }
  }
  // A usable but tiny step needs more samples than the walk allows: the build fails.
  {
    brtest::Model model;
    model.addCylinder(OdGePoint3d(0.0, 0.0, 0.0), 1.0, 2.0);
    Pass pass;
    pass.params.realParamA = 2e-5;
    EXPECT_FALSE(pass.build(model));
  }
}

} // namespace
