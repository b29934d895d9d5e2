// Time of a whole save of a read drawing to memory, at each release the writers write: the
// conversion, the sections, the compression of the paged releases and the undo of the
// conversion.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/services/ExHostAppServices.h"
#include "fileio/dwg/OdDwgFileIoModule.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdFlatMemStream.h"
#include "runtime/system/ExSystemServices.h"

#include "LumdexTestPaths.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Engine {
  // The members exist before this body runs, so the services object is complete when the engine
  // starts. The destructor body likewise stops the engine before either member is destroyed.
  Engine() { oddbStartFileIoEngine(&services); }
  ~Engine() { oddbStopFileIoEngine(); }
  OdStaticRxObject<ExSystemServices> services;
  OdStaticRxObject<ExHostAppServices> host;
};

// The instance is built on the first call, which comes from a running benchmark and not from the
// registration that happens during static initialisation.
Engine& engine() {
  static Engine instance;
  return instance;
}

struct Release {
  const char* name;
  OdDb::DwgVersion version;
};

const Release kReleases[] = {{"R12", OdDb::kAC1009},   {"R13", OdDb::kAC1012},
                             {"R14", OdDb::kAC1014},   {"2000", OdDb::kAC1015},
                             {"2004", OdDb::kAC1018b}, {"2007", OdDb::kAC1021},
                             {"2010", OdDb::kAC1024},  {"2013", OdDb::kAC1027}};

// The file is loaded and parsed once, before the timed loop, so the measured time holds the stream
// creation and the save but not the read.
void saveFile(benchmark::State& state, const std::string& relative, OdDb::DwgVersion version) {
  const std::filesystem::path path = std::filesystem::path(LUMDEX_CORPUS_DIR) / relative;
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  OdDbDatabasePtr database;
  try {
    const OdSmartPtr<OdFlatMemStream> stream =
        OdFlatMemStream::createNew(bytes.data(), bytes.size());
    database = engine().host.readDrawingStream(stream.get());
  } catch (const OdError&) {
    // Returning here keeps the loop from running with a null database.
    state.SkipWithError("not read");
    return;
  }
  std::int64_t written = 0;
  // Every pass saves the same database object, so a pass starts from the state the previous save
  // left behind.
  for (auto _ : state) {
    try {
      const OdStreamBufPtr out = OdMemoryStream::createWithPageSize(65536);
      database->writeDrawing(out, OdDb::kDwg, version);
      // The output size is summed, so the reported rate is in bytes written, not in bytes of the
      // source file.
      written += static_cast<std::int64_t>(out->length());
    } catch (const OdError&) {
      state.SkipWithError("not saved");
      // SkipWithError does not leave the loop by itself.
      break;
    }
  }
  state.SetBytesProcessed(written);
}

// Registers two files times eight releases, 16 benchmarks, under names such as
// DwgSave/R12/libredwg/example_2000.dwg.
const int g_registered = [] {
  for (const char* file : {"libredwg/example_2000.dwg", "acadsharp/sample_AC1015.dwg"}) {
    for (const Release& release : kReleases) {
      const std::string name = std::string("DwgSave/") + release.name + "/" + file;
      const OdDb::DwgVersion version = release.version;
      const std::string relative = file;
      // The captures are copies because the lambda runs after these loops have ended.
      benchmark::RegisterBenchmark(name.c_str(), [relative, version](benchmark::State& state) {
        saveFile(state, relative, version);
      });
    }
  }
  return 0;
}();

} // namespace
