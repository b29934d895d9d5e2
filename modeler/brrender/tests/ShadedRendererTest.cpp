#include "modeler/brrender/OdBrepRendererImpl.h"
#include "modeler/brrender/wrRenderCache.h"
#include "modeler/brrender/wrRenderParams.h"

#include "modeler/br/OdBrBrep.h"
#include "modeler/br/testsupport/OdTestBrModel.h"

#include "modeler/acis/file/File.h"
#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"

#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/testsupport/OdTestGiDrawRecorder.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

struct Rig {
  explicit Rig(brtest::Model& model) {
    brep.setImplementation(&model);
    renderer.setRenderParams(&params);
    renderer.attachBrep(&brep);
    renderer.enableCache();
  }
  std::vector<OdTestGiPrimitive> draw(OdUInt32 mode = OdBrepRenderer::kDrawShells) {
    OdTestGiDrawRecorder recorder;
    renderer.drawBrep(&recorder.draw(), mode);
    return recorder.m_primitives;
  }

  wrRenderParams params;
  OdBrBrep brep;
  OdBrepRendererImpl renderer;
};

std::vector<const OdTestGiPrimitive*> shellsOf(const std::vector<OdTestGiPrimitive>& primitives) {
  std::vector<const OdTestGiPrimitive*> shells;
  for (const OdTestGiPrimitive& p : primitives)
    if (p.kind == "shell")
      shells.push_back(&p);
  return shells;
}

// The triangles of a shell: three vertex indices each.
std::vector<std::array<OdInt32, 3>> trianglesOf(const OdTestGiPrimitive& shell) {
  std::vector<std::array<OdInt32, 3>> out;
  for (std::size_t at = 0; at + 3 < shell.faceList.size(); at += 4) {
    EXPECT_EQ(shell.faceList[at], 3);
    out.push_back({shell.faceList[at + 1], shell.faceList[at + 2], shell.faceList[at + 3]});
  }
  return out;
}

using Key = std::array<double, 3>;
Key keyOf(const OdGePoint3d& p) {
  return {p.x, p.y, p.z};
}

// The point the normals of a solid point away from.
using Inside = std::function<OdGePoint3d(const OdGePoint3d&)>;

struct Solid {
  const char* name;
  std::function<void(brtest::Model&)> add;
  Inside inside;
  // Where a zero vertex normal may stand: poles and apexes.
  std::vector<OdGePoint3d> poles;
};

std::vector<Solid> fixtureSolids() {
  const auto centre = [](OdGePoint3d c) { return [c](const OdGePoint3d&) { return c; }; };
  return {
      {"box", [](brtest::Model& m) { m.addBox(); }, centre({0.5, 0.5, 0.5})},
      // The hole's walls face into the hole: measured from the nearest point of the centre ring.
      {"box with hole", [](brtest::Model& m) { m.addBoxWithHole(); },
       [](const OdGePoint3d& p) {
         const double x = std::clamp(p.x, 0.5, 2.5);
         const double y = std::clamp(p.y, 0.5, 2.5);
         // The ring of square centres between the outer sides and the hole.
         OdGePoint3d q(x, y, 0.5);
         if (x > 0.5 && x < 2.5 && y > 0.5 && y < 2.5) {
           const double dx = std::min(x - 0.5, 2.5 - x);
           const double dy = std::min(y - 0.5, 2.5 - y);
           if (dx < dy)
             q.x = x - 0.5 < 2.5 - x ? 0.5 : 2.5;
           else
             q.y = y - 0.5 < 2.5 - y ? 0.5 : 2.5;
         }
         return q;
       }},
      {"cylinder", [](brtest::Model& m) { m.addCylinder(OdGePoint3d(0.0, 0.0, 0.0), 1.0, 2.0); },
       centre({0.0, 0.0, 1.0})},
      {"sphere",
       [](brtest::Model& m) { m.addSphere(OdGePoint3d(0.0, 0.0, 0.0), 1.0); },
       centre({0.0, 0.0, 0.0}),
       {{0.0, -1.0, 0.0}, {0.0, 1.0, 0.0}}},
      {"cone",
       [](brtest::Model& m) { m.addCone(OdGePoint3d(0.0, 0.0, 0.0), 1.0, 2.0); },
       centre({0.0, 0.0, 0.5}),
       {{0.0, 0.0, 2.0}}},
      {"torus", [](brtest::Model& m) { m.addTorus(OdGePoint3d(0.0, 0.0, 0.0), 2.0, 0.5); },
       [](const OdGePoint3d& p) {
         const double r = std::hypot(p.x, p.y);
         return r > 1e-12 ? OdGePoint3d(2.0 * p.x / r, 2.0 * p.y / r, 0.0) : OdGePoint3d();
       }},
  };
}

// Shells close at their common edges: every boundary segment of non-zero length stands in
// exactly two places, as the same two points; normals point out of the solid.
// An open sheet (`closed` false) has free boundary segments, which stand once.
void checkWatertight(const std::vector<const OdTestGiPrimitive*>& shells, const Inside& inside,
                     bool closed = true, const std::vector<OdGePoint3d>& poles = {}) {
  std::map<std::pair<Key, Key>, int> segments;
  for (std::size_t s = 0; s < shells.size(); ++s) {
    SCOPED_TRACE(testing::Message() << "shell " << s);
    const OdTestGiPrimitive& shell = *shells[s];
    const auto triangles = trianglesOf(shell);
    ASSERT_FALSE(triangles.empty());
    ASSERT_EQ(shell.edgeVisibility.size(), 3 * triangles.size());
    for (std::size_t t = 0; t < triangles.size(); ++t) {
      const auto& tri = triangles[t];
      const OdGePoint3d a = shell.points[std::size_t(tri[0])];
      const OdGePoint3d b = shell.points[std::size_t(tri[1])];
      const OdGePoint3d c = shell.points[std::size_t(tri[2])];
      const OdGeVector3d n = (b - a).crossProduct(c - a);
      const OdGePoint3d centroid((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3,
                                 (a.z + b.z + c.z) / 3);
      if (inside && n.length() > 1e-12)
        EXPECT_GT(n.dotProduct(centroid - inside(centroid)), 0.0) << "triangle " << t;
      if (inside && !shell.faceNormals.empty() && !shell.faceNormals[t].isZeroLength())
        EXPECT_GT(shell.faceNormals[t].dotProduct(centroid - inside(centroid)), 0.0);
      for (int i = 0; i < 3; ++i) {
        if (shell.edgeVisibility[3 * t + std::size_t(i)] != 1)
          continue;
        Key p = keyOf(shell.points[std::size_t(tri[std::size_t(i)])]);
        Key q = keyOf(shell.points[std::size_t(tri[std::size_t((i + 1) % 3)])]);
        if (p == q)
          continue;
        if (q < p)
          std::swap(p, q);
        ++segments[{p, q}];
      }
    }
    for (std::size_t v = 0; inside && v < shell.vertexNormals.size(); ++v) {
      const OdGeVector3d& n = shell.vertexNormals[v];
      const OdGePoint3d& p = shell.points[v];
      if (!n.isZeroLength(OdGeTol(1e-9)))
        EXPECT_GT(n.dotProduct(p - inside(p)), 0.0) << "vertex " << v;
      else
        EXPECT_TRUE(
            std::any_of(poles.begin(), poles.end(),
                        [&](const OdGePoint3d& q) { return q.isEqualTo(p, OdGeTol(1e-9)); }))
            << "vertex " << v << " " << p.x << "," << p.y << "," << p.z;
    }
  }
  for (const auto& [segment, count] : segments)
    EXPECT_TRUE(count == 2 || (!closed && count == 1))
        << segment.first[0] << " " << segment.first[1] << " " << segment.first[2] << " - "
        << segment.second[0] << " " << segment.second[1] << " " << segment.second[2];
}

TEST(ShadedRenderer, FixtureSolidsCloseAtTheirCommonEdges) {
  for (const Solid& solid : fixtureSolids()) {
    SCOPED_TRACE(solid.name);
    brtest::Model model;
    solid.add(model);
    Rig rig(model);
    const std::vector<OdTestGiPrimitive> first = rig.draw();
    const auto shells = shellsOf(first);
    ASSERT_EQ(shells.size(), model.m_faces.size());
    checkWatertight(shells, solid.inside, true, solid.poles);
    for (std::size_t f = 0; f < shells.size(); ++f)
      EXPECT_EQ(shells[f]->marker, OdGsMarker(4 * f + 5));

    // Drawn again from the cache: the same shells, nothing tessellated anew.
    const wrRenderCache* cache = rig.renderer.renderCache();
    ASSERT_NE(cache, nullptr);
    ASSERT_EQ(cache->size(), model.m_faces.size());
    const OdGePoint3d* firstVertices = cache->front().vertices.asArrayPtr();
    const std::vector<OdTestGiPrimitive> second = rig.draw();
    const auto again = shellsOf(second);
    ASSERT_EQ(again.size(), shells.size());
    for (std::size_t f = 0; f < shells.size(); ++f) {
      EXPECT_EQ(again[f]->faceList, shells[f]->faceList);
      EXPECT_EQ(again[f]->edgeVisibility, shells[f]->edgeVisibility);
      ASSERT_EQ(again[f]->points.size(), shells[f]->points.size());
      for (std::size_t v = 0; v < shells[f]->points.size(); ++v)
        EXPECT_TRUE(again[f]->points[v].isEqualTo(shells[f]->points[v]));
    }
    EXPECT_EQ(rig.renderer.renderCache()->front().vertices.asArrayPtr(), firstVertices);
  }
}

TEST(ShadedRenderer, CylinderCellsSpanAtMostTheAngleLimit) {
  brtest::Model model;
  model.addCylinder(OdGePoint3d(0.0, 0.0, 0.0), 1.0, 2.0);
  Rig rig(model);
  const auto primitives = rig.draw();
  const auto shells = shellsOf(primitives);
  ASSERT_EQ(shells.size(), 3u);
  const OdTestGiPrimitive& side = *shells[2];
  ASSERT_FALSE(side.vertexNormals.empty());
  bool silhouetteCandidate = false;
  const auto triangles = trianglesOf(side);
  for (std::size_t t = 0; t < triangles.size(); ++t) {
    double lowest = 10.0;
    double highest = -10.0;
    const double reference = std::atan2(side.points[std::size_t(triangles[t][0])].y,
                                        side.points[std::size_t(triangles[t][0])].x);
    for (const OdInt32 i : triangles[t]) {
      const OdGePoint3d& p = side.points[std::size_t(i)];
      double a = std::atan2(p.y, p.x) - reference;
      a = std::remainder(a, 2.0 * kPi);
      lowest = std::min(lowest, a);
      highest = std::max(highest, a);
    }
    EXPECT_LE(highest - lowest, 15.0 * kPi / 180.0 + 1e-6) << "triangle " << t;
    for (int i = 0; i < 3; ++i)
      silhouetteCandidate = silhouetteCandidate || side.edgeVisibility[3 * t + std::size_t(i)] == 2;
  }
  // Inner edges of the curved side are silhouette candidates; those of a cap are not.
  EXPECT_TRUE(silhouetteCandidate);
  for (const OdUInt8 v : shells[0]->edgeVisibility)
    EXPECT_NE(v, 2);
  EXPECT_EQ(shells[0]->faceNormals.size(), trianglesOf(*shells[0]).size());
}

// Inside the counter-clockwise polygon (x, y).
bool insidePolygon(const OdGePoint2d& p, const std::vector<OdGePoint2d>& polygon) {
  bool in = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const OdGePoint2d& a = polygon[i];
    const OdGePoint2d& b = polygon[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      in = !in;
  }
  return in;
}

TEST(ShadedRenderer, PlanarFaceWithAHole) {
  brtest::Model model;
  model.addBoxWithHole();
  Rig rig(model);
  const std::vector<OdTestGiPrimitive> primitives = rig.draw();
  const auto shells = shellsOf(primitives);
  ASSERT_GE(shells.size(), 2u);
  const std::vector<OdGePoint2d> outer{{0, 0}, {3, 0}, {3, 3}, {0, 3}};
  const std::vector<OdGePoint2d> hole{{1, 1}, {2, 1}, {2, 2}, {1, 2}};
  for (int f = 0; f < 2; ++f) {
    SCOPED_TRACE(f);
    const OdTestGiPrimitive& shell = *shells[std::size_t(f)];
    double area = 0.0;
    for (const auto& tri : trianglesOf(shell)) {
      const OdGePoint3d& a = shell.points[std::size_t(tri[0])];
      const OdGePoint3d& b = shell.points[std::size_t(tri[1])];
      const OdGePoint3d& c = shell.points[std::size_t(tri[2])];
      const OdGePoint2d centroid((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3);
      EXPECT_TRUE(insidePolygon(centroid, outer));
      EXPECT_FALSE(insidePolygon(centroid, hole));
      area += std::fabs((b - a).crossProduct(c - a).z) / 2.0;
      // A planar face's inner edges are not silhouette candidates.
    }
    EXPECT_NEAR(area, 8.0, 1e-9);
    for (const OdUInt8 v : shell.edgeVisibility)
      EXPECT_NE(v, 2);
    // One normal per triangle, all the face's: -z at the bottom, +z at the top.
    for (const OdGeVector3d& n : shell.faceNormals)
      EXPECT_TRUE(n.isEqualTo(OdGeVector3d(0.0, 0.0, f == 0 ? -1.0 : 1.0)));
  }
}

TEST(ShadedRenderer, WithoutAContextTheCacheIsFilledAndNothingDrawn) {
  brtest::Model model;
  model.addBox();
  Rig rig(model);
  EXPECT_TRUE(rig.renderer.drawBrep(nullptr, OdBrepRenderer::kDrawShells));
  ASSERT_NE(rig.renderer.renderCache(), nullptr);
  EXPECT_EQ(rig.renderer.renderCache()->size(), 6u);
  OdInt32 marker = 5;
  for (const wrRenderCacheElement& element : *rig.renderer.renderCache()) {
    EXPECT_EQ(element.marker, marker);
    marker += 4;
    EXPECT_EQ(element.faceNormals.length(), 1u);
    EXPECT_EQ(element.indices.width(), wrIndexStore::k8);
    EXPECT_EQ(element.neighbours.size(), element.indices.size());
  }
  // Without caching nothing is kept.
  rig.renderer.disableCache(true);
  EXPECT_TRUE(rig.renderer.drawBrep(nullptr, OdBrepRenderer::kDrawShells));
  EXPECT_EQ(rig.renderer.renderCache(), nullptr);
}

TEST(ShadedRenderer, IndexWidthsFollowTheFaceSize) {
  // Cells of at most 2° and a diagonal of 0.2: the side has hundreds of vertices, the caps few.
  brtest::Model model;
  model.addCylinder(OdGePoint3d(0.0, 0.0, 0.0), 1.0, 2.0);
  Rig rig(model);
  rig.params.realParamB = 2.0;
  rig.params.realParamA = 0.2;
  rig.draw();
  ASSERT_NE(rig.renderer.renderCache(), nullptr);
  ASSERT_EQ(rig.renderer.renderCache()->size(), 3u);
  const wrRenderCacheElement& side = rig.renderer.renderCache()->back();
  EXPECT_GT(side.vertices.length(), 254u);
  EXPECT_EQ(side.indices.width(), wrIndexStore::k16);
  EXPECT_EQ(side.neighbours.width(),
            side.indices.size() > 65534 ? wrIndexStore::k32 : wrIndexStore::k16);
  for (OdUInt32 i = 0; i < side.indices.size(); ++i)
    ASSERT_LT(side.indices.at(i), side.vertices.length());
}

TEST(ShadedRenderer, AFaceThatFailsDrawsNothingAndTheWalkGoesOn) {
  // A cell diagonal of 1: the long cylinder side needs over 100000 grid lines along its axis and
  // fails; its caps and the box after it draw.
  brtest::Model model;
  model.addCylinder(OdGePoint3d(0.0, 0.0, 0.0), 1.0, 1e6);
  model.addBox(OdGePoint3d(5.0, 0.0, 0.0));
  Rig rig(model);
  rig.params.realParamA = 1.0;
  const auto primitives = rig.draw();
  const auto shells = shellsOf(primitives);
  std::vector<OdGsMarker> markers;
  for (const auto* shell : shells)
    markers.push_back(shell->marker);
  EXPECT_EQ(markers, (std::vector<OdGsMarker>{5, 9, 17, 21, 25, 29, 33, 37}));
  ASSERT_NE(rig.renderer.renderCache(), nullptr);
  EXPECT_EQ(rig.renderer.renderCache()->size(), 8u);

  // A face whose surface cannot be read (the model throws) draws nothing; the others draw.
  brtest::Model broken;
  broken.addBox();
  broken.m_faces[0]->m_surface.reset();
  Rig second(broken);
  markers.clear();
  const auto drawn = second.draw();
  for (const auto* shell : shellsOf(drawn))
    markers.push_back(shell->marker);
  EXPECT_EQ(markers, (std::vector<OdGsMarker>{9, 13, 17, 21, 25}));
}

TEST(ShadedRenderer, AnAbortedDrawLeavesNoCache) {
  brtest::Model model;
  model.addBox();
  Rig rig(model);
  OdTestGiDrawRecorder recorder;
  int shells = 0;
  recorder.m_onPrimitive = [&](const OdTestGiPrimitive& p) {
    if (p.kind == "shell" && ++shells == 2)
      recorder.m_regenAbort = true;
  };
  rig.renderer.drawBrep(&recorder.draw(), OdBrepRenderer::kDrawShells);
  EXPECT_EQ(shells, 2);
  ASSERT_NE(rig.renderer.renderCache(), nullptr);
  EXPECT_TRUE(rig.renderer.renderCache()->empty());
  // The next draw tessellates every face.
  EXPECT_EQ(shellsOf(rig.draw()).size(), 6u);
  EXPECT_EQ(rig.renderer.renderCache()->size(), 6u);
}

TEST(ShadedRenderer, ACacheIsReusedWhileItsKeyMatches) {
  brtest::Model model;
  model.addBox();
  Rig rig(model);
  rig.params.flagParamA = true;
  rig.draw();
  const OdGePoint3d* vertices = rig.renderer.renderCache()->front().vertices.asArrayPtr();
  rig.params.flagParamA = false;
  rig.params.flagParamB = true;
  rig.draw();
  EXPECT_EQ(rig.renderer.renderCache()->front().vertices.asArrayPtr(), vertices);
  // Any other field tessellates again.
  rig.params.realParamB = 10.0;
  rig.draw();
  EXPECT_NE(rig.renderer.renderCache()->front().vertices.asArrayPtr(), vertices);
  EXPECT_EQ(rig.renderer.renderCache()->key.realParamB, 10.0);
}

// The volume a closed triangle mesh with outward normals encloses.
double enclosedVolume(const std::vector<const OdTestGiPrimitive*>& shells) {
  double volume = 0.0;
  for (const OdTestGiPrimitive* shell : shells)
    for (const auto& tri : trianglesOf(*shell)) {
      const OdGeVector3d a = shell->points[std::size_t(tri[0])].asVector();
      const OdGeVector3d b = shell->points[std::size_t(tri[1])].asVector();
      const OdGeVector3d c = shell->points[std::size_t(tri[2])].asVector();
      volume += a.dotProduct(b.crossProduct(c)) / 6.0;
    }
  return volume;
}

// The modeler's cone (a frustum with no top): its apex loop is one edge without a curve. The
// side is drawn and closes the solid; its lines along the side run up to the apex.
TEST(ShadedRenderer, ConeWithAnApex) {
  ACIS::File file;
  file.createFrustum(4.0, 2.0, 2.0, 0.0);
  ASSERT_EQ(file.faceList().size(), 2u);
  OdBrBrep brep;
  brep.setImplementation(&file);
  OdBrepRendererImpl renderer;
  wrRenderParams params;
  params.realParamB = 5.0;
  renderer.setRenderParams(&params);
  renderer.attachBrep(&brep);
  OdTestGiDrawRecorder recorder;
  renderer.drawBrep(&recorder.draw(), OdBrepRenderer::kDrawShells);
  const auto shells = shellsOf(recorder.m_primitives);
  ASSERT_EQ(shells.size(), 2u);
  const OdGePoint3d apex(0.0, 0.0, 2.0);
  checkWatertight(shells, [](const OdGePoint3d&) { return OdGePoint3d(0.0, 0.0, -1.0); }, true,
                  {apex});
  const double exact = kPi * 2.0 * 2.0 * 4.0 / 3.0;
  EXPECT_NEAR(enclosedVolume(shells), exact, 0.01 * exact);

  OdTestGiDrawRecorder lines;
  lines.m_isolines = 4;
  renderer.drawBrep(&lines.draw(), OdBrepRenderer::kDrawIsolines);
  int atApex = 0;
  for (const OdTestGiPrimitive& p : lines.m_primitives)
    if (p.kind == "polyline")
      atApex += int(std::count_if(p.points.begin(), p.points.end(), [&](const OdGePoint3d& q) {
        return q.isEqualTo(apex, OdGeTol(1e-6));
      }));
  EXPECT_GE(atApex, 4);
}

// The corpus drawing's revolved, swept, lofted, extruded and plane surfaces (tori, a sphere and
// cones as external surfaces with NURBS forms, spline and planar faces): every face gives a shell
// and faces meet at their common edges (free edges stand once).
TEST(ShadedRenderer, SurfaceDrawingBodies) {
  const std::vector<std::string> bodies =
      acistest::satBodiesFromDxf(LUMDEX_CORPUS_DIR "/libredwg/2004/Surface.dxf");
  ASSERT_EQ(bodies.size(), 5u);
  for (std::size_t b = 0; b < bodies.size(); ++b) {
    SCOPED_TRACE(testing::Message() << "body " << b);
    ACIS::File file;
    ASSERT_TRUE(acistest::readModel(file, bodies[b]));
    OdBrBrep brep;
    brep.setImplementation(&file);
    OdBrepRendererImpl renderer;
    renderer.attachBrep(&brep);
    OdTestGiDrawRecorder recorder;
    renderer.drawBrep(&recorder.draw(), OdBrepRenderer::kDrawShells);
    const auto shells = shellsOf(recorder.m_primitives);
    EXPECT_EQ(shells.size(), file.faceList().size());
    checkWatertight(shells, nullptr, false); // open sheets: no inside, free edges
  }
}

// Surface.dxf's revolved body: three tori and a sphere, exact surfaces behind the modeler's
// external surfaces. They are gridded by the angle setting like their own kinds.
TEST(ShadedRenderer, ExactSpheresAndToriFollowTheAngleSetting) {
  const std::vector<std::string> bodies =
      acistest::satBodiesFromDxf(LUMDEX_CORPUS_DIR "/libredwg/2004/Surface.dxf");
  ASSERT_EQ(bodies.size(), 5u);
  ACIS::File file;
  ASSERT_TRUE(acistest::readModel(file, bodies[2]));
  OdBrBrep brep;
  brep.setImplementation(&file);
  const auto triangles = [&](double degrees) {
    wrRenderParams params;
    params.realParamB = degrees;
    OdBrepRendererImpl renderer;
    renderer.setRenderParams(&params);
    renderer.attachBrep(&brep);
    OdTestGiDrawRecorder recorder;
    renderer.drawBrep(&recorder.draw(), OdBrepRenderer::kDrawShells);
    const auto shells = shellsOf(recorder.m_primitives);
    EXPECT_EQ(shells.size(), 4u);
    std::size_t count = 0;
    for (const OdTestGiPrimitive* shell : shells)
      count += trianglesOf(*shell).size();
    return count;
  };
  const std::size_t coarse = triangles(15.0);
  const std::size_t fine = triangles(5.0);
  EXPECT_GT(coarse, 60u);
  // A third of the angle each way: several times the triangles on these small pieces.
  EXPECT_GT(fine, 4 * coarse);
}

} // namespace
