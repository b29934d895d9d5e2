// The first frame of a drawing: GdiRender/<path> opens every R13-2013 corpus DWG outside the timed
// loop, then times the GDI bitmap device's update at 800 × 600 and the reading of its scan lines.

#include "display/devices/tools/ExDrawingRenderer.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void renderDrawing(benchmark::State& state, const std::string& file) {
  ExRenderEngineScope engine;
  try {
    ExDrawingRenderer renderer(
        OdString(OdAnsiString((std::string(LUMDEX_CORPUS_DIR) + "/" + file).c_str())), 800, 600);
    for (auto _ : state) {
      ExRenderedImage image = renderer.render();
      benchmark::DoNotOptimize(image.bits.data());
    }
  } catch (const OdError& error) {
    state.SkipWithError(error.description().ansiChars());
  }
}

const bool g_registered = [] {
  for (const std::string& file : exCorpusDwgFiles(LUMDEX_CORPUS_DIR))
    benchmark::RegisterBenchmark(("GdiRender/" + file).c_str(), renderDrawing, file)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

} // namespace
