// Time of a full load of two corpus DXF files, the largest one and one drawing of 2000, so that
// the DXF reader's speed can be compared with the DWG readers' and with other readers; and of a
// whole save as text DXF 2013 into memory (the conversion, the sections and its undo) of a DXF
// drawing and a DWG drawing.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/services/ExHostAppServices.h"
#include "fileio/dwg/tools/OdDwgInfo.h"
#include "fileio/dxf/OdDxfFileIoModule.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdFlatMemStream.h"
#include "runtime/system/ExSystemServices.h"

#include "LumdexTestPaths.h"

#include <benchmark/benchmark.h>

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

void loadFile(benchmark::State& state, const std::string& relative) {
  std::ifstream in(std::string(LUMDEX_CORPUS_DIR) + "/" + relative, std::ios::binary);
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

const int g_registered = [] {
  for (const char* file : {"acadsharp/sample_AC1018_ascii.dxf", "libredwg/example_2000.dxf"}) {
    const std::string relative = file;
    benchmark::RegisterBenchmark(
        ("DxfLoad/" + relative).c_str(),
        [relative](benchmark::State& state) { loadFile(state, relative); });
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
