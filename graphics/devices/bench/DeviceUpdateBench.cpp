// The first frame of a drawing: GdiRender/<path> opens every R13-2013 corpus DWG outside the timed
// loop, then times the GDI bitmap device's update at 800 × 600 and the reading of its scan lines.

#include "graphics/devices/tools/ExDrawingRenderer.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> corpusDrawings() {
  std::vector<std::string> files;
  std::ifstream list(std::string(LUMDEX_CORPUS_DIR) + "/dwg-check.tsv");
  std::string line;
  std::getline(list, line);
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    std::string file, release, magic;
    std::getline(fields, file, '\t');
    std::getline(fields, release, '\t');
    std::getline(fields, magic, '\t');
    if (magic.size() == 6 && magic >= "AC1012" && magic <= "AC1027")
      files.push_back(file);
  }
  return files;
}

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
  for (const std::string& file : corpusDrawings())
    benchmark::RegisterBenchmark(("GdiRender/" + file).c_str(), renderDrawing, file)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

} // namespace
