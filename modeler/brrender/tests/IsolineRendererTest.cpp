/*
 * Checks isoline drawing at two levels. The first tests call wrDrawBrep helpers directly on
 * hand-made loops and strokes, with no brep involved. The later ones run the whole path: a
 * brtest::Model is attached through a Rig, drawBrep draws into a recorder, and the assertions read
 * the kind, points, radius and marker of the recorded primitives. The marker ties a primitive to
 * its face, which is how the cylinder's side is told apart from its caps.
 */
#include "modeler/brrender/OdBrepRendererImpl.h"
#include "modeler/brrender/wrFaceLoops.h"
#include "modeler/brrender/wrRenderBrep.h"
#include "modeler/brrender/wrSurface.h"

#include "modeler/br/OdBrBrep.h"
#include "modeler/br/testsupport/OdTestBrModel.h"

#include "graphics/vectorise/testsupport/OdTestGiDrawRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// Links model, brep and renderer by address, so the model passed in has to outlive the rig.
struct Rig {
  explicit Rig(brtest::Model& model) {
    brep.setImplementation(&model);
    renderer.attachBrep(&brep);
  }
  // Declared before the renderer so that it is destroyed after it; the renderer was given its
  // address.
  OdBrBrep brep;
  OdBrepRendererImpl renderer;
};

TEST(IsolineRenderer, BoundarySegmentsJoinCollinearRuns) {
  wrNodePool nodes;
  wrMeshVertices vertices;
  wrPlane plane(new OdGePlane());
  wrFaceLoops loops(&plane, &vertices, nullptr, &nodes);
  loops.startLoop();
  OdGePoint2dArray square;
  // Nine samples: four corners, four side midpoints and the closing repeat of (0, 0). The eight
  // pieces between them must merge into four sides.
  for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(0.5, 0), OdGePoint2d(1, 0),
                               OdGePoint2d(1, 0.5), OdGePoint2d(1, 1), OdGePoint2d(0.5, 1),
                               OdGePoint2d(0, 1), OdGePoint2d(0, 0.5), OdGePoint2d(0, 0)})
    square.append(p);
  loops.appendEdgeSamples(square, false);
  // A loop of two nodes gives nothing and takes no number.
  loops.startLoop();
  OdGePoint2dArray pair;
  pair.append(OdGePoint2d(5, 5));
  pair.append(OdGePoint2d(6, 6));
  loops.appendEdgeSamples(pair, false);
  OdGeLineSeg2dArray segments;
  OdGeIntArray segmentLoops;
  wrDrawBrep::boundarySegments(loops, segments, segmentLoops);
  ASSERT_EQ(segments.length(), 4u);
  EXPECT_EQ(std::vector<OdInt32>(segmentLoops.begin(), segmentLoops.end()),
            (std::vector<OdInt32>{0, 0, 0, 0}));
  // The first segment runs straight to (1, 0), so the midpoint (0.5, 0) was absorbed; the last one
  // ends back at the start.
  EXPECT_TRUE(segments[0].startPoint().isEqualTo(OdGePoint2d(0, 0)));
  EXPECT_TRUE(segments[0].endPoint().isEqualTo(OdGePoint2d(1, 0)));
  EXPECT_TRUE(segments[3].endPoint().isEqualTo(OdGePoint2d(0, 0)));
}

TEST(IsolineRenderer, StrokesOutsideTheEnvelopeAreDropped) {
  // A sphere's u runs over [−π/2, π/2].
  wrSphere sphere(new OdGeSphere(1.0, OdGePoint3d()));
  OdGeLineSeg2dArray strokes;
  for (const double beyond : {0.005, 0.02, -0.005, -0.02}) {
    // The sign picks the end of the range: 0.005 gives π/2 + 0.005, and -0.02 gives -π/2 - 0.02.
    // The overshoot of 0.005 must survive and 0.02 must not, so the tolerance lies between them.
    const double u = beyond > 0 ? kPi / 2 + beyond : -kPi / 2 + beyond;
    strokes.append(OdGeLineSeg2d(OdGePoint2d(u, 0.0), OdGePoint2d(u, 1.0)));
  }
  // Only the start is out of range, this time in v, and that is enough to drop the whole stroke.
  strokes.append(OdGeLineSeg2d(OdGePoint2d(0.0, -kPi - 0.02), OdGePoint2d(0.0, 0.0)));
  wrDrawBrep::dropStrokesOutsideEnvelope(strokes, sphere, 0);
  ASSERT_EQ(strokes.length(), 2u);
  EXPECT_NEAR(strokes[0].startPoint().x, kPi / 2 + 0.005, 1e-12);
  EXPECT_NEAR(strokes[1].startPoint().x, -kPi / 2 - 0.005, 1e-12);
}

TEST(IsolineRenderer, CylinderIsolinesFollowTheCounts) {
  brtest::Model model;
  model.addCylinder(OdGePoint3d(0.0, 0.0, 0.0), 1.0, 2.0);
  Rig rig(model);

  // The context's 4: lines along the axis only (no rings without surface isolines).
  OdTestGiDrawRecorder context;
  context.m_isolines = 4;
  EXPECT_TRUE(rig.renderer.drawBrep(&context.draw(), OdBrepRenderer::kDrawIsolines));
  // Without this an empty recording would pass, because the loop below would check nothing.
  ASSERT_FALSE(context.m_primitives.empty());
  for (const OdTestGiPrimitive& p : context.m_primitives) {
    EXPECT_EQ(p.kind, "polyline");
    ASSERT_EQ(p.points.size(), 2u);
    // Equal x and y, a z difference of 2.0 and a distance of 1.0 from the axis together pin each
    // stroke to a full-height line on the side.
    EXPECT_NEAR(p.points[0].x, p.points[1].x, 1e-9);
    EXPECT_NEAR(p.points[0].y, p.points[1].y, 1e-9);
    EXPECT_NEAR(std::fabs(p.points[1].z - p.points[0].z), 2.0, 1e-9);
    EXPECT_NEAR(std::hypot(p.points[0].x, p.points[0].y), 1.0, 1e-9);
    EXPECT_EQ(p.marker, 13); // the side, face 3
  }

  // The caller's (3, 0): rings around the axis, none along it.
  OdTestGiDrawRecorder own;
  const OdInt32 counts[2] = {3, 0};
  EXPECT_TRUE(rig.renderer.drawBrep(&own.draw(), OdBrepRenderer::kDrawSurfaceIsolines, counts));
  std::size_t rings = 0;
  for (const OdTestGiPrimitive& p : own.m_primitives) {
    if (p.marker != 13)
      continue; // the caps' own lines
    EXPECT_EQ(p.kind, "circle");
    EXPECT_NEAR(p.radius, 1.0, 1e-9);
    ++rings;
  }
  // A lower bound only; it also fails if the side drew nothing and the loop skipped every
  // primitive.
  EXPECT_GE(rings, 2u);
}

TEST(IsolineRenderer, CountsReachTheRendererAsGiven) {
  // On the cylinder's side u runs along the axis (rings) and v around it (lines along).
  brtest::Model model;
  model.addCylinder(OdGePoint3d(0.0, 0.0, 0.0), 1.0, 2.0);
  Rig rig(model);
  // Each call records into a fresh recorder, so counts from different draws never add up.
  const auto count = [&](OdInt32 u, OdInt32 v, const char* kind) {
    OdTestGiDrawRecorder recorder;
    const OdInt32 counts[2] = {u, v};
    rig.renderer.drawBrep(&recorder.draw(), OdBrepRenderer::kDrawSurfaceIsolines, counts);
    return std::count_if(
        recorder.m_primitives.begin(), recorder.m_primitives.end(),
        [&](const OdTestGiPrimitive& p) { return p.marker == 13 && p.kind == kind; });
  };
  // The same two numbers in swapped order: a renderer that exchanged u and v, or used one count
  // for both, would fail here.
  EXPECT_GT(count(5, 3, "circle"), count(3, 5, "circle"));
  EXPECT_LT(count(5, 3, "polyline"), count(3, 5, "polyline"));
  EXPECT_EQ(count(5, 3, "polyline"), 3);
}

TEST(IsolineRenderer, FacesKeepTheirMarkers) {
  brtest::Model model;
  model.addBox();
  Rig rig(model);
  OdTestGiDrawRecorder recorder;
  const OdInt32 counts[2] = {1, 1};
  rig.renderer.drawBrep(&recorder.draw(), OdBrepRenderer::kDrawSurfaceIsolines, counts);
  std::vector<OdGsMarker> markers;
  // Only consecutive repeats are collapsed, so a face whose primitives were split by another
  // face's would show up twice.
  for (const OdTestGiPrimitive& p : recorder.m_primitives)
    if (markers.empty() || markers.back() != p.marker)
      markers.push_back(p.marker);
  // The n-th face, counted from 1, carries 4n + 1: 5 for the first, 25 for the sixth.
  EXPECT_EQ(markers, (std::vector<OdGsMarker>{5, 9, 13, 17, 21, 25}));

  // A face whose surface cannot be read draws nothing and still takes its number.
  model.m_faces[2]->m_surface.reset();
  OdTestGiDrawRecorder without;
  // The rig is reused, so this draw has to reflect a model changed after attachBrep. Index 2 is
  // the third face, hence the missing 13.
  rig.renderer.drawBrep(&without.draw(), OdBrepRenderer::kDrawSurfaceIsolines, counts);
  markers.clear();
  for (const OdTestGiPrimitive& p : without.m_primitives)
    if (markers.empty() || markers.back() != p.marker)
      markers.push_back(p.marker);
  EXPECT_EQ(markers, (std::vector<OdGsMarker>{5, 9, 17, 21, 25}));
}

} // namespace
