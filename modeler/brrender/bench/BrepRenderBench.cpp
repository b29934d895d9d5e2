// The shaded tessellation of small solids (one pass into the render cache, no drawing), of a
// face of up to a million triangles, a draw answered from the cache, and the isolines of a torus.

#include "modeler/brrender/OdBrepRendererImpl.h"
#include "modeler/brrender/wrRenderCache.h"
#include "modeler/brrender/wrRenderParams.h"

#include "modeler/br/OdBrBrep.h"
#include "modeler/br/testsupport/OdTestBrModel.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/surfaces/OdGeCylinder.h"
#include "geometry/values/OdGeInterval.h"

#include "graphics/vectorise/testsupport/OdTestGiDrawRecorder.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kSqrt2 = 1.4142135623730951;

// A renderer on a fixture solid with cells of at most `degrees`.
struct Solid {
  Solid(const std::function<void(brtest::Model&)>& add, double degrees) {
    add(model);
    params.realParamB = degrees;
    brep.setImplementation(&model);
    renderer.setRenderParams(&params);
    renderer.attachBrep(&brep);
  }
  brtest::Model model;
  wrRenderParams params;
  OdBrBrep brep;
  OdBrepRendererImpl renderer;
};

void addTorus(brtest::Model& m) {
  m.addTorus(OdGePoint3d(0.0, 0.0, 0.0), 2.0, 0.5);
}

void addCylinder(brtest::Model& m) {
  m.addCylinder(OdGePoint3d(0.0, 0.0, 0.0), 1.0, 2.0);
}

// One tessellation pass: caching disabled, so every draw tessellates.
void TessellateTorus(benchmark::State& state) {
  Solid solid(addTorus, double(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(solid.renderer.drawBrep(nullptr, OdBrepRenderer::kDrawShells));
}
BENCHMARK(TessellateTorus)->Arg(15)->Arg(5)->Arg(2);

void TessellateCylinder(benchmark::State& state) {
  Solid solid(addCylinder, double(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(solid.renderer.drawBrep(nullptr, OdBrepRenderer::kDrawShells));
}
BENCHMARK(TessellateCylinder)->Arg(15)->Arg(2);

// The side of a unit cylinder about z, alone: two closed circle edges bound it.
void addCylinderSide(brtest::Model& m, double height) {
  const OdGeVector3d axis(0.0, 0.0, 1.0);
  const OdGePoint3d base(0.0, 0.0, 0.0);
  const OdGePoint3d top = base + axis * height;
  brtest::Vertex* low = m.makeVertex(base + OdGeVector3d(1.0, 0.0, 0.0));
  brtest::Vertex* high = m.makeVertex(top + OdGeVector3d(1.0, 0.0, 0.0));
  brtest::Edge* bottom = m.makeEdge(low, low, new OdGeCircArc3d(base, axis, 1.0), 17);
  brtest::Edge* rim = m.makeEdge(high, high, new OdGeCircArc3d(top, axis, 1.0), 17);
  brtest::Face* side = m.makeFace(m.makeShell(),
                                  new OdGeCylinder(1.0, base, axis, OdGeVector3d(1.0, 0.0, 0.0),
                                                   OdGeInterval(0.0, height), -kPi, kPi),
                                  true);
  m.makeLoop(side, {{bottom, true}});
  m.makeLoop(side, {{rim, false}});
}

// A cylinder side cut into about range(0) triangles: eight cells along the axis and as many
// around as the count needs, so that its loops hold as many nodes as there are strokes. The time
// per triangle stays the same from 10k to 1M triangles.
void TessellateCylinderStrip(benchmark::State& state) {
  const double around = double(state.range(0)) / 16.0;
  const double diagonal = 2.0 * kPi * kSqrt2 / around;
  const double height = 8.0 * diagonal / kSqrt2;
  Solid solid([height](brtest::Model& m) { addCylinderSide(m, height); }, 0.0);
  solid.params.realParamA = diagonal;
  // The triangles made, counted once in the cache (a draw leaves out those of tiny area).
  solid.renderer.enableCache();
  solid.renderer.drawBrep(nullptr, OdBrepRenderer::kDrawShells);
  double triangles = 0.0;
  if (const wrRenderCache* cache = solid.renderer.renderCache())
    for (const wrRenderCacheElement& element : *cache)
      triangles += double(element.triangleCount());
  solid.renderer.disableCache(true);
  for (auto _ : state)
    benchmark::DoNotOptimize(solid.renderer.drawBrep(nullptr, OdBrepRenderer::kDrawShells));
  state.counters["triangles"] = triangles;
  state.counters["perTriangle"] = benchmark::Counter(
      triangles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(TessellateCylinderStrip)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// Shells drawn from the cache (one primitive recorder per draw).
void DrawTorusFromTheCache(benchmark::State& state) {
  Solid solid(addTorus, 5.0);
  solid.renderer.enableCache();
  solid.renderer.drawBrep(nullptr, OdBrepRenderer::kDrawShells);
  for (auto _ : state) {
    OdTestGiDrawRecorder recorder;
    solid.renderer.drawBrep(&recorder.draw(), OdBrepRenderer::kDrawShells);
    benchmark::DoNotOptimize(recorder.m_primitives.size());
  }
}
BENCHMARK(DrawTorusFromTheCache);

void TorusIsolines(benchmark::State& state) {
  Solid solid(addTorus, 15.0);
  const OdInt32 counts[2] = {OdInt32(state.range(0)), OdInt32(state.range(0))};
  for (auto _ : state) {
    OdTestGiDrawRecorder recorder;
    solid.renderer.drawBrep(&recorder.draw(), OdBrepRenderer::kDrawSurfaceIsolines, counts);
    benchmark::DoNotOptimize(recorder.m_primitives.size());
  }
}
BENCHMARK(TorusIsolines)->Arg(4)->Arg(64);

} // namespace
