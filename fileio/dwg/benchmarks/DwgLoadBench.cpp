// Time of a full load of every corpus DWG that the readers open: one case per file and one for
// all of them, so that speeds can be compared with other readers on the same files.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/services/ExHostAppServices.h"
#include "fileio/dwg/OdDwgFileIoModule.h"
#include "fileio/dwg/tools/OdDwgInfo.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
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
  Engine() { oddbStartFileIoEngine(&services); }
  ~Engine() { oddbStopFileIoEngine(); }
  OdStaticRxObject<ExSystemServices> services;
  OdStaticRxObject<ExHostAppServices> host;
};

Engine& engine() {
  static Engine instance;
  return instance;
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Reads the drawing and every object of its map; false when the readers refuse the file.
bool loadAll(std::vector<std::uint8_t>& bytes) {
  try {
    const OdSmartPtr<OdFlatMemStream> stream =
        OdFlatMemStream::createNew(bytes.data(), bytes.size());
    const OdDbDatabasePtr database = engine().host.readDrawingStream(stream.get());
    OdDwgInfo info;
    oddbCountObjectsPerClass(database.get(), info);
    benchmark::DoNotOptimize(info.objectsPerClass.size());
    return true;
  } catch (const OdError&) {
    return false;
  }
}

void loadFile(benchmark::State& state, const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes = readFile(path);
  for (auto _ : state) {
    if (!loadAll(bytes)) {
      state.SkipWithError("not read");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

std::vector<std::filesystem::path> corpusDrawings() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(LUMDEX_CORPUS_DIR))) {
    if (entry.is_regular_file() && entry.path().extension() == ".dwg")
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

const int g_registered = [] {
  const std::vector<std::filesystem::path> files = corpusDrawings();
  for (const std::filesystem::path& file : files) {
    const std::string name =
        "DwgLoad/" + std::filesystem::relative(file, LUMDEX_CORPUS_DIR).string();
    benchmark::RegisterBenchmark(name.c_str(),
                                 [file](benchmark::State& state) { loadFile(state, file); });
  }
  benchmark::RegisterBenchmark("DwgLoad/all", [files](benchmark::State& state) {
    std::vector<std::vector<std::uint8_t>> contents;
    for (const std::filesystem::path& file : files)
      contents.push_back(readFile(file));
    for (auto _ : state) {
      for (std::vector<std::uint8_t>& bytes : contents)
        loadAll(bytes);
    }
  });
  return 0;
}();

} // namespace
