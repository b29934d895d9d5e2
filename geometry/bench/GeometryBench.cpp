// Hot paths of the geometry that later work leans on: NURBS evaluation and sampling.

#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGePoint3dArray.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A clamped cubic through a wave of `count` control points, rational when asked.
OdGeNurbCurve3d wave(int count, bool rational) {
  // Knots are four zeros, the interior values 1 to count - 4, then four times count - 3. For count
  // 20 that is 4 + 16 + 4 = 24 knots, the count + degree + 1 that a cubic needs, over the range 0
  // to 17.
  std::vector<double> knots(4, 0.0);
  for (int i = 1; i < count - 3; ++i)
    knots.push_back(i);
  knots.insert(knots.end(), 4, count - 3.0);
  OdGePoint3dArray points;
  // Stays empty for the non-rational curve; otherwise the weights cycle through 1.0, 1.5 and 2.0.
  OdGeDoubleArray weights;
  for (int i = 0; i < count; ++i) {
    points.append(OdGePoint3d(i, std::sin(i * 0.7) * 3.0, std::cos(i * 0.3)));
    if (rational)
      weights.append(1.0 + 0.5 * (i % 3));
  }
  return OdGeNurbCurve3d(3, OdGeKnotVector(static_cast<OdInt32>(knots.size()), knots.data()),
                         points, weights);
}

void nurbsEvalPoint(benchmark::State& state) {
  const OdGeNurbCurve3d curve = wave(static_cast<int>(state.range(0)), state.range(1) != 0);
  const double end = curve.endParam();
  double param = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(curve.evalPoint(param));
    // The uneven step moves the parameter through different knot spans. Subtracting the end wraps
    // it correctly because the range starts at 0.
    param += 0.137;
    if (param > end)
      param -= end;
  }
}
// Each pair is the control point count and the rational flag.
BENCHMARK(nurbsEvalPoint)->Args({20, 0})->Args({20, 1})->Args({2000, 0});

void nurbsEvalDerivatives(benchmark::State& state) {
  const OdGeNurbCurve3d curve = wave(20, false);
  OdGeVector3dArray derivatives;
  double param = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(curve.evalPoint(param, 2, derivatives));
    param += 0.137;
    if (param > curve.endParam())
      param = 0.0;
  }
}
BENCHMARK(nurbsEvalDerivatives);

void nurbsSampling(benchmark::State& state) {
  const OdGeNurbCurve3d curve = wave(static_cast<int>(state.range(0)), false);
  OdGePoint3dArray points;
  for (auto _ : state) {
    // Sampling appends, so without this the array would grow with each iteration.
    points.clear();
    curve.appendSamplePoints(curve.startParam(), curve.endParam(), 1e-3, points);
    benchmark::DoNotOptimize(points.asArrayPtr());
  }
}
BENCHMARK(nurbsSampling)->Arg(20)->Arg(200);

} // namespace
