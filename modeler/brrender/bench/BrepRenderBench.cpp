// The shaded tessellation of small solids (one pass into the render cache, no drawing), a draw
// answered from the cache, and the isolines of a torus.

#include "modeler/brrender/OdBrepRendererImpl.h"
#include "modeler/brrender/wrRenderParams.h"

#include "modeler/br/OdBrBrep.h"
#include "modeler/br/testsupport/OdTestBrModel.h"

#include "graphics/vectorise/testsupport/OdTestGiDrawRecorder.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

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
