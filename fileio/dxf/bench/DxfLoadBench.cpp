// Time of a full load of two corpus DXF files, the largest one and one drawing of 2000 (and of the
// drawing LUMDEX_BENCH_DXF names, as DxfLoad/<its file name>), so that the DXF reader's speed can
// be compared with the DWG readers' and with other readers; and of a
// whole save as text DXF 2013 into memory (the conversion, the sections and its undo) of a DXF
// drawing and a DWG drawing. The peak heap of a load of TS1.dxf whose table claims N × N cells
// and carries none: bounded by the cells read, not by the counts.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/services/ExHostAppServices.h"
#include "fileio/dwg/benchmarks/HeapCounter.h"
#include "fileio/dwg/tools/OdDwgInfo.h"
#include "fileio/dxf/OdDxfFileIoModule.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdFlatMemStream.h"
#include "runtime/system/ExSystemServices.h"

#include "LumdexTestPaths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Started and stopped by main: a static engine would be stopped after the font handles it
// frees have gone with the other statics.
struct Engine {
  OdStaticRxObject<ExSystemServices> services;
  OdStaticRxObject<ExHostAppServices> host;
};

Engine g_engine;

void loadFile(benchmark::State& state, const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  for (auto _ : state) {
    try {
      const OdSmartPtr<OdFlatMemStream> stream =
          OdFlatMemStream::createNew(bytes.data(), bytes.size());
      const OdDbDatabasePtr database = g_engine.host.readDrawingStream(stream.get());
      OdDwgInfo info;
      oddbCountObjectsPerClass(database.get(), info);
      benchmark::DoNotOptimize(info.objectsPerClass.size());
    } catch (const OdError&) {
      state.SkipWithError("not read");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void saveFile(benchmark::State& state, const std::string& relative) {
  std::ifstream in(std::string(LUMDEX_CORPUS_DIR) + "/" + relative, std::ios::binary);
  std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  OdDbDatabasePtr database;
  try {
    const OdSmartPtr<OdFlatMemStream> stream =
        OdFlatMemStream::createNew(bytes.data(), bytes.size());
    database = g_engine.host.readDrawingStream(stream.get());
  } catch (const OdError&) {
    state.SkipWithError("not read");
    return;
  }
  std::int64_t written = 0;
  for (auto _ : state) {
    try {
      const OdStreamBufPtr out = OdMemoryStream::createWithPageSize(65536);
      database->writeDrawing(out, OdDb::kDxf, OdDb::kAC1027);
      written += static_cast<std::int64_t>(out->length());
    } catch (const OdError&) {
      state.SkipWithError("not saved");
      break;
    }
  }
  state.SetBytesProcessed(written);
}

// TS1.dxf with its table's row and column counts set to `count` and its cells taken out.
std::string tableWithoutCells(int count) {
  std::ifstream in(std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2000/TS1.dxf", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  std::string text;
  bool table = false;
  bool inCells = false;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const std::string& code = lines[i];
    std::string value = lines[i + 1];
    if (code == "  0") {
      table = value == "ACAD_TABLE";
      inCells = false;
    } else if (table && (code == " 91" || code == " 92")) {
      value = std::to_string(count);
    } else if (table && code == "171") {
      inCells = true;
    }
    if (!inCells)
      text += code + "\r\n" + value + "\r\n";
  }
  return text;
}

void loadTableWithoutCells(benchmark::State& state) {
  std::string text = tableWithoutCells(int(state.range(0)));
  double peak = 0.0;
  for (auto _ : state) {
    try {
      heap_counter::start();
      const OdSmartPtr<OdFlatMemStream> stream =
          OdFlatMemStream::createNew(text.data(), text.size());
      OdDbDatabasePtr database = g_engine.host.readDrawingStream(stream.get());
      benchmark::DoNotOptimize(database.get());
      database.release();
      heap_counter::stop();
      peak = std::max(peak, double(heap_counter::peak()));
    } catch (const OdError&) {
      heap_counter::stop();
      state.SkipWithError("not read");
      break;
    }
  }
  if (heap_counter::available())
    state.counters["peak_bytes"] = peak;
}

BENCHMARK(loadTableWithoutCells)
    ->Name("DxfLoad/TableCountsWithoutCells")
    ->Arg(1000)
    ->Arg(4000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

const int g_registered = [] {
  for (const char* file : {"acadsharp/sample_AC1018_ascii.dxf", "libredwg/example_2000.dxf"}) {
    const std::filesystem::path path = std::filesystem::path(LUMDEX_CORPUS_DIR) / file;
    benchmark::RegisterBenchmark((std::string("DxfLoad/") + file).c_str(),
                                 [path](benchmark::State& state) { loadFile(state, path); });
  }
  // LUMDEX_BENCH_DXF names one more drawing, for example a synthetic one of scripts/.
  if (const char* extra = std::getenv("LUMDEX_BENCH_DXF"); extra && *extra) {
    const std::filesystem::path path(extra);
    benchmark::RegisterBenchmark(("DxfLoad/" + path.filename().string()).c_str(),
                                 [path](benchmark::State& state) { loadFile(state, path); })
        ->Unit(benchmark::kMillisecond);
  }
  for (const char* file : {"acadsharp/sample_AC1018_ascii.dxf", "libredwg/example_2000.dwg"}) {
    const std::string relative = file;
    benchmark::RegisterBenchmark(
        ("DxfSave/" + relative).c_str(),
        [relative](benchmark::State& state) { saveFile(state, relative); });
  }
  return 0;
}();

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  oddbStartDxfFileIoEngine(&g_engine.services);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  oddbStopDxfFileIoEngine();
  return 0;
}
