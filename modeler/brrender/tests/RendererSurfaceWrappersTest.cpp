#include "modeler/brrender/wrRenderParams.h"
#include "modeler/brrender/wrSurface.h"

#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "geometry/values/OdGeInterval.h"
#include "graphics/vectorise/testsupport/OdTestGiDrawRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
const OdGePoint3d kOrigin(0.0, 0.0, 0.0);
const OdGeVector3d kZ(0.0, 0.0, 1.0);
const OdGeVector3d kX(1.0, 0.0, 0.0);

std::unique_ptr<wrSphere> fullSphere(double radius = 1.0) {
  return std::make_unique<wrSphere>(new OdGeSphere(radius, kOrigin));
}
std::unique_ptr<wrCylinder> fullCylinder(double radius = 1.0, double height = 2.0) {
  return std::make_unique<wrCylinder>(
      new OdGeCylinder(radius, kOrigin, kZ, kX, OdGeInterval(0.0, height), -kPi, kPi));
}
std::unique_ptr<wrCone> fullCone() {
  // Widening along the axis from the apex at (0, 0, -1) to the base circle at the origin.
  return std::make_unique<wrCone>(new OdGeCone(std::sqrt(0.5), std::sqrt(0.5), kOrigin, 1.0, kZ, kX,
                                               OdGeInterval(-1.0, 0.0), -kPi, kPi));
}
std::unique_ptr<wrTorus> torus(double major, double minor) {
  return std::make_unique<wrTorus>(new OdGeTorus(major, minor, kOrigin, kZ));
}
std::unique_ptr<wrPlane> plane() {
  return std::make_unique<wrPlane>(new OdGePlane(kOrigin, kZ));
}

std::vector<std::string> kindsOf(const OdTestGiDrawRecorder& recorder) {
  std::vector<std::string> kinds;
  for (const auto& primitive : recorder.m_primitives)
    kinds.push_back(primitive.kind);
  return kinds;
}

OdUInt32 sideBits(wrSurface& surface) {
  OdUInt32 bits = 0;
  for (const OdUInt32 side : {1u, 2u, 4u, 8u})
    if (surface.isSideCollapsed(side))
      bits |= side;
  return bits;
}

TEST(RendererSurfaceWrappers, CollapsedSidesAndSeamJumps) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<wrSurface>()> make;
    OdUInt32 bits;
    double jumpU;
    double jumpV;
  };
  const Case cases[] = {
      {"plane", [] { return plane(); }, 0, wrInfinity, wrInfinity},
      {"full sphere", [] { return fullSphere(); }, 5, wrInfinity, wrSeamJump},
      {"northern hemisphere",
       [] {
         return std::make_unique<wrSphere>(
             new OdGeSphere(1.0, kOrigin, kZ, kX, 0.0, kPi / 2.0, -kPi, kPi));
       },
       1, wrInfinity, wrSeamJump},
      {"southern hemisphere",
       [] {
         return std::make_unique<wrSphere>(
             new OdGeSphere(1.0, kOrigin, kZ, kX, -kPi / 2.0, 0.0, -kPi, kPi));
       },
       4, wrInfinity, wrSeamJump},
      {"cylinder", [] { return fullCylinder(); }, 0, wrInfinity, wrSeamJump},
      {"ring torus", [] { return torus(3.0, 1.0); }, 0, wrSeamJump, wrSeamJump},
      {"horn torus", [] { return torus(1.0, 1.0); }, 5, wrSeamJump, wrSeamJump},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto surface = c.make();
    EXPECT_EQ(sideBits(*surface), c.bits);
    EXPECT_EQ(surface->jumpU(), c.jumpU);
    EXPECT_EQ(surface->jumpV(), c.jumpV);
  }
  EXPECT_DOUBLE_EQ(wrSeamJump, 3.0 * kPi / 2.0);
  // A cone's apex collapses one of its u sides.
  const auto cone = fullCone();
  const OdUInt32 bits = sideBits(*cone);
  EXPECT_TRUE(bits == 1 || bits == 4) << bits;
}

TEST(RendererSurfaceWrappers, IsolineCountsAndGridsFromCounts) {
  const wrIsolineOptions context{10, 10, false};
  const wrIsolineOptions own{3, 4, true};
  struct Case {
    const char* name;
    std::function<std::unique_ptr<wrSurface>()> make;
    OdInt32 contextU, contextV, ownU, ownV;
  };
  const Case cases[] = {
      {"plane", [] { return plane(); }, 0, 0, 4, 5},
      {"sphere", [] { return fullSphere(); }, 5, 10, 4, 4}, // not closed in u, closed in v
      {"cylinder", [] { return fullCylinder(); }, 0, 10, 4, 4},
      {"torus", [] { return torus(3.0, 1.0); }, 10, 10, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto surface = c.make();
    EXPECT_EQ(surface->isolineCountU(&context), c.contextU);
    EXPECT_EQ(surface->isolineCountV(&context), c.contextV);
    EXPECT_EQ(surface->isolineCountU(&own), c.ownU);
    EXPECT_EQ(surface->isolineCountV(&own), c.ownV);
    EXPECT_EQ(surface->hasNoIsolinesU(&context), c.contextU == 0);
  }

  // Grids: the sphere never needs extents; the plane does while it has lines.
  wrParamGrid grid;
  EXPECT_FALSE(fullSphere()->gridFromCounts(nullptr, grid, &context));
  EXPECT_DOUBLE_EQ(grid.uOrigin, -kPi / 2.0);
  EXPECT_DOUBLE_EQ(grid.uStep, kPi / 6.0);
  EXPECT_DOUBLE_EQ(grid.vOrigin, -kPi);
  EXPECT_DOUBLE_EQ(grid.vStep, 2.0 * kPi / 10.0);
  const auto flat = plane();
  EXPECT_TRUE(flat->gridFromCounts(nullptr, grid, &own));
  const wrParamExtents extents{1.0, 2.0, 5.0, 7.0};
  EXPECT_FALSE(flat->gridFromCounts(&extents, grid, &own));
  EXPECT_DOUBLE_EQ(grid.uOrigin, 1.0);
  EXPECT_DOUBLE_EQ(grid.uStep, 1.0);
  EXPECT_DOUBLE_EQ(grid.vOrigin, 2.0);
  EXPECT_DOUBLE_EQ(grid.vStep, 1.0);
  EXPECT_FALSE(flat->gridFromCounts(nullptr, grid, &context));
  EXPECT_EQ(grid.uStep, 0.0);
  const auto cylinder = fullCylinder();
  EXPECT_TRUE(cylinder->gridFromCounts(nullptr, grid, &own));
  EXPECT_FALSE(cylinder->gridFromCounts(&extents, grid, &own));
  EXPECT_DOUBLE_EQ(grid.uStep, 1.0);
  EXPECT_DOUBLE_EQ(grid.vStep, 2.0 * kPi / 4.0);
}

TEST(RendererSurfaceWrappers, TessellationStepsAndTheReducedForm) {
  wrRenderParams params;
  // No diagonal limit: a plane has no grid lines.
  auto flat = plane();
  flat->m_pRenderParams = &params;
  EXPECT_EQ(flat->stepU(false, nullptr), 0.0);
  EXPECT_EQ(flat->stepV(true, nullptr), 0.0); // 0 stays 0 when reduced

  params.realParamA = 2.0;
  flat = plane();
  flat->m_pRenderParams = &params;
  EXPECT_DOUBLE_EQ(flat->stepU(false, nullptr), std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(flat->stepU(true, nullptr), 0.9 * std::sqrt(2.0) - 1e-9);

  // Sphere of radius 10, L = 1, D = 15°: θ = 2·asin(1/20)/√2 is below A = π/12.
  params.realParamA = 1.0;
  auto sphere = fullSphere(10.0);
  sphere->m_pRenderParams = &params;
  const double theta = 2.0 * std::asin(0.05) / std::sqrt(2.0);
  EXPECT_DOUBLE_EQ(sphere->stepU(false, nullptr), theta);
  EXPECT_DOUBLE_EQ(sphere->stepV(false, nullptr), theta);
  // The angle limit wins on a small sphere: θ is +∞ when L/(2ρ) > 1.
  auto small = fullSphere(0.1);
  small->m_pRenderParams = &params;
  EXPECT_DOUBLE_EQ(small->stepU(false, nullptr), 15.0 / 360.0 * 2.0 * kPi);

  // Cylinder: |L/ρ|/√2 along the height, the angle step around.
  auto cylinder = fullCylinder(2.0);
  cylinder->m_pRenderParams = &params;
  EXPECT_DOUBLE_EQ(cylinder->stepU(false, nullptr), 0.5 / std::sqrt(2.0));
  // θ = 2·asin(1/4)/√2 is above A = π/12, which wins.
  EXPECT_DOUBLE_EQ(cylinder->stepV(false, nullptr), kPi / 12.0);

  // Without any limit every step is 0; the steps are kept once computed.
  wrRenderParams none;
  none.realParamB = 0.0;
  auto torusWrapper = torus(3.0, 1.0);
  torusWrapper->m_pRenderParams = &none;
  EXPECT_EQ(torusWrapper->stepU(false, nullptr), 0.0);
  EXPECT_EQ(torusWrapper->stepV(false, nullptr), 0.0);
  torusWrapper->m_pRenderParams = &params;
  EXPECT_EQ(torusWrapper->stepU(false, nullptr), 0.0);

  // Isoline mode: closed directions step by 0.9 of the period less the jump; the others by
  // their counts, or −∞ without the surface's own counts.
  auto isoSphere = fullSphere();
  isoSphere->m_isolineMode = true;
  const wrIsolineOptions context{4, 4, false};
  EXPECT_EQ(isoSphere->stepU(false, &context), -wrInfinity);
  EXPECT_DOUBLE_EQ(isoSphere->stepV(false, &context), (2.0 * kPi - wrSeamJump) * 0.9);
  auto ownSphere = fullSphere();
  ownSphere->m_isolineMode = true;
  const wrIsolineOptions own{3, 4, true};
  EXPECT_DOUBLE_EQ(ownSphere->stepU(false, &own), kPi / 4.0);
}

// An elliptical cylinder or cone with equal radii is its circular twin: at one setting both cut
// their height into as many steps (the elliptical kinds measure u in length, the circular ones
// in radii) and their circles into the same angles.
TEST(RendererSurfaceWrappers, EllipticalTwinsStepLikeTheirCircularTwins) {
  wrRenderParams params;
  params.realParamA = 1.0;
  constexpr double radius = 50.0;
  const OdGeInterval height(-20.0, 0.0);
  const double c = std::sqrt(0.5);
  wrCylinder cylinder(new OdGeCylinder(radius, kOrigin, kZ, kX, height, -kPi, kPi));
  wrEllipCylinder ellipCylinder(
      new OdGeEllipCylinder(radius, radius, kOrigin, kZ, kX, height, -kPi, kPi));
  wrCone cone(new OdGeCone(c, c, kOrigin, radius, kZ, kX, height, -kPi, kPi));
  wrEllipCone ellipCone(
      new OdGeEllipCone(c, c, kOrigin, radius, radius, kZ, kX, height, -kPi, kPi));
  // Rows along the axis: the u extent over the u step.
  const auto rows = [&](wrSurface& surface) {
    surface.m_pRenderParams = &params;
    OdGeInterval u;
    OdGeInterval v;
    surface.surface().getEnvelope(u, v);
    return u.length() / surface.stepU(false, nullptr);
  };
  // Cells L/√2 high: 20 / (1/√2) rows.
  EXPECT_NEAR(rows(cylinder), 20.0 * std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(rows(ellipCylinder), rows(cylinder), 1e-9);
  EXPECT_NEAR(rows(cone), 20.0 * std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(rows(ellipCone), rows(cone), 1e-9);
  EXPECT_DOUBLE_EQ(ellipCylinder.stepV(false, nullptr), cylinder.stepV(false, nullptr));
  EXPECT_DOUBLE_EQ(ellipCone.stepV(false, nullptr), cone.stepV(false, nullptr));
}

TEST(RendererSurfaceWrappers, IsolinesAsTheyAreDrawn) {
  OdTestGiDrawRecorder recorder;
  OdGiCommonDraw* draw = &recorder.draw();
  // A sphere's latitude over the whole longitude: one three-point circle; nothing at a pole.
  const auto sphere = fullSphere();
  sphere->drawIsoU(0.3, -kPi, kPi, draw);
  sphere->drawIsoU(kPi / 2.0, -kPi, kPi, draw);
  sphere->drawIsoU(0.0, 0.0, kPi / 2.0, draw);
  EXPECT_EQ(kindsOf(recorder), (std::vector<std::string>{"circle3", "circularArc"}));
  EXPECT_NEAR(recorder.m_primitives[1].radius, 1.0, 1e-9);
  EXPECT_NEAR(recorder.m_primitives[1].sweep, kPi / 2.0, 1e-9);

  // A cylinder's ring from −π to π: one circle about the axis; a half ring: an arc.
  recorder.m_primitives.clear();
  const auto cylinder = fullCylinder(2.0);
  cylinder->drawIsoU(0.5, -kPi, kPi, draw); // u counts the height in radii
  cylinder->drawIsoU(0.5, 0.0, kPi, draw);
  cylinder->drawIsoV(0.5, 0.0, 2.0, draw);
  ASSERT_EQ(kindsOf(recorder), (std::vector<std::string>{"circle", "circularArc", "polyline"}));
  EXPECT_TRUE(recorder.m_primitives[0].center.isEqualTo(OdGePoint3d(0.0, 0.0, 1.0)));
  EXPECT_NEAR(recorder.m_primitives[0].radius, 2.0, 1e-9);
  EXPECT_TRUE(recorder.m_primitives[0].normal.isParallelTo(kZ));
  EXPECT_EQ(recorder.m_primitives[2].points.size(), 2u);

  // The default isoline: 16 evaluated points.
  recorder.m_primitives.clear();
  const double knots[] = {0.0, 0.0, 1.0, 1.0};
  OdGePoint3dArray points;
  points.append(OdGePoint3d(0.0, 0.0, 0.0));
  points.append(OdGePoint3d(0.0, 1.0, 0.0));
  points.append(OdGePoint3d(1.0, 0.0, 0.0));
  points.append(OdGePoint3d(1.0, 1.0, 0.0));
  wrUnkSurface nurbs(new OdGePlane(),
                     new OdGeNurbSurface(1, 1, 0, 0, 2, 2, points, OdGeDoubleArray(),
                                         OdGeKnotVector(4, knots), OdGeKnotVector(4, knots)));
  nurbs.drawIsoV(0.5, 0.0, 1.0, draw);
  ASSERT_EQ(recorder.m_primitives.size(), 1u);
  EXPECT_EQ(recorder.m_primitives[0].points.size(), 16u);
  EXPECT_EQ(sideBits(nurbs), 0u);

  // Torus: a full ring in u is a three-point circle; a zero-length meridian draws nothing.
  recorder.m_primitives.clear();
  const auto ring = torus(3.0, 1.0);
  ring->drawIsoV(0.0, -kPi, kPi, draw);
  ring->drawIsoU(0.0, 1.0, 1.0 + 1e-7, draw);
  ring->drawIsoU(0.0, -kPi, kPi, draw);
  EXPECT_EQ(kindsOf(recorder), (std::vector<std::string>{"circle3", "circle3"}));
}

TEST(RendererSurfaceWrappers, PoleSegments) {
  const auto cone = fullCone();
  wrRenderParams params;
  params.realParamA = 0.5;
  cone->m_pRenderParams = &params;
  const double s = cone->stepV(false, nullptr);
  ASSERT_GT(s, 0.0);
  OdGePoint2dArray loop;
  loop.append(OdGePoint2d(7.0, 7.0));
  cone->appendPoleSegment(OdGePoint3d(1.0, 0.0, 0.0), &loop, nullptr);
  ASSERT_GT(loop.length(), 5u);
  // One run from one end of v to the other, all at one u, then closed on the loop's first point.
  const double u = loop[1].x;
  const double from = loop[1].y;
  EXPECT_NEAR(std::fabs(from), kPi, 1e-12);
  EXPECT_NEAR(loop[2].y, from - (from > 0 ? 0.1 * s : -0.1 * s), 1e-12);
  EXPECT_NEAR(loop[loop.length() - 2].y, -from, 1e-12);
  for (OdUInt32 i = 1; i + 1 < loop.length(); ++i)
    EXPECT_EQ(loop[i].x, u);
  EXPECT_EQ(loop.last(), OdGePoint2d(7.0, 7.0));
  // The reversed face runs the other way.
  const auto reversedCone = fullCone();
  reversedCone->m_pRenderParams = &params;
  reversedCone->m_reversed = true;
  OdGePoint2dArray other;
  reversedCone->appendPoleSegment(OdGePoint3d(1.0, 0.0, 0.0), &other, nullptr);
  EXPECT_EQ(other[0].y, -from);

  // A step that is not positive (no limits at all): just the two ends, then closed.
  wrRenderParams none;
  none.realParamB = 0.0;
  const auto unbounded = torus(3.0, 1.0);
  unbounded->m_pRenderParams = &none;
  OdGePoint2dArray ends;
  unbounded->appendPoleSegment(OdGePoint3d(4.0, 0.0, 0.0), &ends, nullptr);
  ASSERT_EQ(ends.length(), 3u);
  EXPECT_EQ(std::fabs(ends[0].y), kPi);
  EXPECT_EQ(ends[1].y, -ends[0].y);
  EXPECT_EQ(ends[2], ends[0]);
  // Nothing without a loop, nothing for a plane.
  unbounded->appendPoleSegment(OdGePoint3d(4.0, 0.0, 0.0), nullptr, nullptr);
  OdGePoint2dArray untouched;
  plane()->appendPoleSegment(OdGePoint3d(), &untouched, nullptr);
  EXPECT_EQ(untouched.length(), 0u);
}

TEST(RendererSurfaceWrappers, ParametersSeamInfoAndMeshVertices) {
  const auto cylinder = fullCylinder();
  OdGePoint2d uv;
  cylinder->paramOf(uv, OdGePoint3d(0.0, 1.0, 0.5));
  EXPECT_NEAR(uv.x, 0.5, 1e-9);
  EXPECT_NEAR(uv.y, kPi / 2.0, 1e-9);
  // A pcurve point outside the envelope of a closed direction is moved by whole periods.
  const double knots[] = {0.0, 0.0, 1.0, 1.0};
  OdGePoint2dArray control;
  control.append(OdGePoint2d(0.5, 3.0 * kPi / 2.0));
  control.append(OdGePoint2d(1.0, 3.0 * kPi / 2.0));
  const OdGeNurbCurve2d pcurve(1, OdGeKnotVector(4, knots), control);
  cylinder->vertexParam(uv, &pcurve, 0.0, OdGePoint3d());
  EXPECT_NEAR(uv.x, 0.5, 1e-12);
  EXPECT_NEAR(uv.y, -kPi / 2.0, 1e-12);

  wrSeamInfo seams;
  const auto sphere = fullSphere();
  seams.initFrom(*sphere);
  EXPECT_FALSE(seams.closedU);
  EXPECT_TRUE(seams.closedV);
  EXPECT_EQ(seams.jumpV, wrSeamJump);
  EXPECT_EQ(seams.jumpU, wrInfinity);
  EXPECT_DOUBLE_EQ(seams.periodV, 2.0 * kPi);
  EXPECT_TRUE(seams.collapsedULow && seams.collapsedUHigh && seams.anyCollapsed);
  EXPECT_FALSE(seams.collapsedVLow || seams.collapsedVHigh || seams.simpleSurface);
  seams.initFrom(*plane());
  EXPECT_TRUE(seams.simpleSurface);
  EXPECT_EQ(seams.periodU, -1.0);

  wrMeshVertices vertices;
  EXPECT_EQ(vertices.add(OdGePoint3d(1.0, 0.0, 0.0)), 0);
  OdArray<OdGePoint3d> more;
  more.append(OdGePoint3d(2.0, 0.0, 0.0));
  more.append(OdGePoint3d(3.0, 0.0, 0.0));
  OdArray<OdInt32> indices;
  indices.append(9);
  vertices.addPoints(more, indices);
  ASSERT_EQ(indices.length(), 3u);
  EXPECT_EQ(indices[1], 1);
  EXPECT_EQ(indices[2], 2);
  EXPECT_EQ(vertices.length(), 3u);
}

TEST(RendererSurfaceWrappers, CurvePeriods) {
  double period = -5.0;
  const OdGeEllipArc3d quarter(kOrigin, kX, OdGeVector3d(0.0, 1.0, 0.0), 2.0, 1.0, 0.0, kPi / 2);
  EXPECT_TRUE(wrCurvePeriod(quarter, &period));
  EXPECT_DOUBLE_EQ(period, 2.0 * kPi);
  const OdGeCircArc3d circle(kOrigin, kZ, 1.0);
  EXPECT_TRUE(wrCurvePeriod(circle, &period));
  EXPECT_DOUBLE_EQ(period, 2.0 * kPi);
  period = -5.0;
  EXPECT_FALSE(wrCurvePeriod(OdGeLineSeg3d(kOrigin, OdGePoint3d(1.0, 0.0, 0.0)), &period));
  EXPECT_EQ(period, -5.0);
  EXPECT_FALSE(wrCurvePeriod(OdGeLineSeg3d(kOrigin, OdGePoint3d(1.0, 0.0, 0.0)), nullptr));
}

TEST(RendererSurfaceWrappers, GenericInversionFollowsTheMode) {
  auto sphere = fullSphere();
  EXPECT_FALSE(sphere->genericInversion());
  wrRenderParams params;
  params.flagParamB = true;
  sphere->m_pRenderParams = &params;
  EXPECT_TRUE(sphere->genericInversion());
  sphere->m_isolineMode = true;
  EXPECT_FALSE(sphere->genericInversion());
  sphere->m_isolineInversion = true;
  EXPECT_TRUE(sphere->genericInversion());
}

} // namespace
