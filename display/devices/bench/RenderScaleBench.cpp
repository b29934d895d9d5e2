// What a picture costs as it grows. RenderToPng/<width>x<height> draws one line of the corpus into
// PNG files of 16 × 12 to 8000 × 6000 pixels (the frame's memory, its copies and the encoder);
// RenderSynthetic/<entities> opens a synthetic drawing of 100k, 300k and 1M lines, circles and
// texts, fits the view to its extents, fits it once more (timed alone: no graphics cache) and
// draws it at 800 × 600, and prints the time of each step and the heap bytes at the peak per
// entity. RenderSyntheticCached/<entities> does the same
// with the graphics cache and then fits the drawn view again, as a zoom to extents does, and
// prints the refit's time per entity (the cache keeps the extents).
// RenderSyntheticRedraw/<entities> draws the drawing of exSyntheticBlocksDxf (or the drawing
// LUMDEX_REDRAW_DRAWING names) once with the graphics cache, then times a wheel step in and a zoom
// to extents drawn from the cache. PlotExtents/<entities> draws that drawing once with the cache
// and times the model layout's plot settings set to the plot area of the extents, as the page
// set-up's 充满 does.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/host/OdDbPlotSettingsValidator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/objects/OdDbLayout.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "fileio/dwg/benchmarks/HeapCounter.h"
#include "fileio/dxf/bench/SyntheticDxf.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

OdString odPath(const std::string& path) {
  return OdString(OdAnsiString(path.c_str()));
}

std::string scratchFile(const std::string& name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

void renderToPng(benchmark::State& state) {
  const OdUInt32 width = OdUInt32(state.range(0));
  const OdUInt32 height = OdUInt32(state.range(1));
  const std::string png = scratchFile("lumdex-render-bench.png");
  ExRenderEngineScope engine;
  try {
    for (auto _ : state)
      exRenderDrawingToPng(odPath(std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2000/Line.dwg"), png,
                           width, height);
  } catch (const OdError& error) {
    state.SkipWithError(error.description().ansiChars());
  }
  std::remove(png.c_str());
  state.SetBytesProcessed(std::int64_t(state.iterations()) * width * height * 3);
}

void renderSynthetic(benchmark::State& state) {
  const std::size_t count = std::size_t(state.range(0));
  const std::string dxf = scratchFile("lumdex-render-bench-" + std::to_string(count) + ".dxf");
  std::ofstream(dxf, std::ios::binary) << exSyntheticDxf(count);
  ExRenderEngineScope engine;
  double openSeconds = 0.0;
  double fitSeconds = 0.0;
  double drawSeconds = 0.0;
  double peak = 0.0;
  try {
    for (auto _ : state) {
      heap_counter::start();
      const auto start = std::chrono::steady_clock::now();
      {
        ExDrawingRenderer renderer(odPath(dxf), 800, 600);
        const auto opened = std::chrono::steady_clock::now();
        // A refit without the graphics cache: the view is fitted already and the text extents are
        // cached, so this is a lower bound of the construction's first fit.
        renderer.fitToExtents();
        const auto fitted = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(&renderer.update());
        drawSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - fitted).count();
        fitSeconds += std::chrono::duration<double>(fitted - opened).count();
        openSeconds += std::chrono::duration<double>(opened - start).count();
      }
      heap_counter::stop();
      peak = std::max(peak, double(heap_counter::peak()));
    }
  } catch (const OdError& error) {
    heap_counter::stop();
    state.SkipWithError(error.description().ansiChars());
  }
  std::remove(dxf.c_str());
  const double runs = std::max(double(state.iterations()), 1.0);
  state.counters["open_and_fit_us_per_entity"] = openSeconds / runs / double(count) * 1e6;
  state.counters["fit_us_per_entity"] = fitSeconds / runs / double(count) * 1e6;
  state.counters["draw_us_per_entity"] = drawSeconds / runs / double(count) * 1e6;
  if (heap_counter::available())
    state.counters["peak_bytes_per_entity"] = peak / double(count);
}

void renderSyntheticCached(benchmark::State& state) {
  const std::size_t count = std::size_t(state.range(0));
  const std::string dxf = scratchFile("lumdex-render-bench-" + std::to_string(count) + ".dxf");
  std::ofstream(dxf, std::ios::binary) << exSyntheticDxf(count);
  ExRenderEngineScope engine;
  double openSeconds = 0.0;
  double drawSeconds = 0.0;
  double refitSeconds = 0.0;
  double peak = 0.0;
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
  };
  try {
    for (auto _ : state) {
      heap_counter::start();
      const auto start = Clock::now();
      {
        ExDrawingRenderer renderer(odPath(dxf), 800, 600, OdString(), true);
        const auto opened = Clock::now();
        benchmark::DoNotOptimize(&renderer.update());
        const auto drawn = Clock::now();
        renderer.fitToExtents();
        const auto refitted = Clock::now();
        openSeconds += seconds(start, opened);
        drawSeconds += seconds(opened, drawn);
        refitSeconds += seconds(drawn, refitted);
      }
      heap_counter::stop();
      peak = std::max(peak, double(heap_counter::peak()));
    }
  } catch (const OdError& error) {
    heap_counter::stop();
    state.SkipWithError(error.description().ansiChars());
  }
  std::remove(dxf.c_str());
  const double runs = std::max(double(state.iterations()), 1.0) * double(count);
  state.counters["open_and_fit_us_per_entity"] = openSeconds / runs * 1e6;
  state.counters["draw_us_per_entity"] = drawSeconds / runs * 1e6;
  state.counters["refit_us_per_entity"] = refitSeconds / runs * 1e6;
  if (heap_counter::available())
    state.counters["peak_bytes_per_entity"] = peak / double(count);
}

void renderSyntheticRedraw(benchmark::State& state) {
  const std::size_t count = std::size_t(state.range(0));
  std::string drawing = scratchFile("lumdex-redraw-bench-" + std::to_string(count) + ".dxf");
  const char* given = std::getenv("LUMDEX_REDRAW_DRAWING");
  if (given)
    drawing = given;
  else
    std::ofstream(drawing, std::ios::binary) << exSyntheticBlocksDxf(count);
  ExRenderEngineScope engine;
  try {
    ExDrawingRenderer renderer(odPath(drawing), 800, 600, OdString(), true);
    renderer.update();
    for (auto _ : state) {
      renderer.activeView()->zoom(1.1111111111111112);
      renderer.fitToExtents();
      benchmark::DoNotOptimize(&renderer.update());
    }
  } catch (const OdError& error) {
    state.SkipWithError(error.description().ansiChars());
  }
  if (!given)
    std::remove(drawing.c_str());
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(count));
}

void plotExtents(benchmark::State& state) {
  const std::size_t count = std::size_t(state.range(0));
  std::string drawing = scratchFile("lumdex-plot-bench-" + std::to_string(count) + ".dxf");
  const char* given = std::getenv("LUMDEX_REDRAW_DRAWING");
  if (given)
    drawing = given;
  else
    std::ofstream(drawing, std::ios::binary) << exSyntheticBlocksDxf(count);
  ExRenderEngineScope engine;
  try {
    ExDrawingRenderer renderer(odPath(drawing), 800, 600, OdString(), true);
    renderer.update();
    OdDbDatabase* database = renderer.database();
    const OdDbBlockTableRecordPtr model =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
    const OdDbLayoutPtr layout =
        OdDbLayout::cast(model->getLayoutId().openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbPlotSettingsValidatorPtr validator =
        database->appServices()->defaultPlotSettingsValidator();
    validator->refreshLists(layout.get());
    validator->setUseStandardScale(layout.get(), true);
    validator->setStandardScaleType(layout.get(), OdDbPlotSettings::kScaleToFit);
    for (auto _ : state) {
      validator->setPlotType(layout.get(), OdDbPlotSettings::kDisplay);
      validator->setPlotType(layout.get(), OdDbPlotSettings::kExtents);
      benchmark::DoNotOptimize(layout->standardScaleFactor());
    }
  } catch (const OdError& error) {
    state.SkipWithError(error.description().ansiChars());
  }
  if (!given)
    std::remove(drawing.c_str());
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(count));
}

BENCHMARK(renderToPng)
    ->Name("RenderToPng")
    ->Args({16, 12})
    ->Args({1600, 1200})
    ->Args({8000, 6000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(renderSynthetic)
    ->Name("RenderSynthetic")
    ->Arg(100000)
    ->Arg(300000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(renderSyntheticCached)
    ->Name("RenderSyntheticCached")
    ->Arg(100000)
    ->Arg(300000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(renderSyntheticRedraw)
    ->Name("RenderSyntheticRedraw")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(plotExtents)->Name("PlotExtents")->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
