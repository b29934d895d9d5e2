// Speed and heap of reading drawings, and the engine's start.
//
// DwgLoad/<path>: a full load of every corpus DWG that the readers open, one case per file (and
// of the drawing LUMDEX_BENCH_DWG names, as DwgLoad/<its file name>), and DwgLoad/all for all
// of them, so that speeds can be compared with other readers on the same
// files. Counters, from one read before the timed ones: the objects read, objects per second,
// the bytes of the file's object records per object ("file_bytes_per_object"), the heap the
// loaded drawing holds per object ("held_bytes_per_object"), the heap at the read's peak per
// object ("peak_bytes_per_object"), and that peak against the held heap ("peak_to_held") and
// against the file's object data ("peak_to_file_data"). The heap is counted over a second read,
// so that what the engine makes once on first use (built-in fonts, code-page converters) is not
// counted for the drawing. Heap counters need a build without sanitizers.
//
// DwgPartialOpen/<path>: a partial open of the example drawings of four releases, with the
// objects it read ("objects_read") out of the object map ("map_objects").
//
// EngineStartStop: the file readers' engine started and stopped again.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/services/ExHostAppServices.h"
#include "fileio/dwg/OdDwgFileIoModule.h"
#include "fileio/dwg/OdDwgFileLoader.h"
#include "fileio/dwg/benchmarks/HeapCounter.h"
#include "fileio/dwg/tools/OdDwgInfo.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFlatMemStream.h"
#include "runtime/system/ExSystemServices.h"

#include "LumdexTestPaths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

OdStaticRxObject<ExSystemServices>& systemServices() {
  static OdStaticRxObject<ExSystemServices> services;
  return services;
}

// Host services without a progress meter: its printed lines are no part of a read.
class QuietHostServices : public ExHostAppServices {
public:
  OdDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
};

// The readers' engine for the length of one benchmark run.
class EngineScope {
public:
  EngineScope() { oddbStartFileIoEngine(&systemServices()); }
  ~EngineScope() { oddbStopFileIoEngine(); }
  EngineScope(const EngineScope&) = delete;
  EngineScope& operator=(const EngineScope&) = delete;

  OdDbHostAppServices& host() { return m_host; }

private:
  OdStaticRxObject<QuietHostServices> m_host;
};

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

OdStreamBufPtr memoryStream(std::vector<std::uint8_t>& bytes) {
  return OdFlatMemStream::createNew(bytes.data(), bytes.size());
}

// Reads every object of the drawing, as lumdex-dwginfo does.
void countObjects(OdDbDatabase* database) {
  OdDwgInfo info;
  oddbCountObjectsPerClass(database, info);
  benchmark::DoNotOptimize(info.objectsPerClass.size());
}

// Reads the drawing and every object of its map; false when the readers refuse the file.
bool loadAll(OdDbHostAppServices& host, std::vector<std::uint8_t>& bytes) {
  try {
    const OdDbDatabasePtr database = host.readDrawingStream(memoryStream(bytes).get());
    countObjects(database.get());
    return true;
  } catch (const OdError&) {
    return false;
  }
}

// What one read of a drawing took: objects, their records' bytes and the heap.
struct ReadFigures {
  double objects = 0;
  double fileBytes = 0;
  double heldBytes = 0;
  double peakBytes = 0;
};

// The drawing opened partially, so that its loader stays at hand, and then loaded completely.
bool measureRead(OdDbHostAppServices& host, std::vector<std::uint8_t>& bytes,
                 ReadFigures& figures) {
  heap_counter::start();
  try {
    OdDbDatabasePtr database = host.readDrawingStream(memoryStream(bytes).get(), false, true);
    OdDwgFileLoaderPtr loader =
        OdDwgFileLoader::cast(OdDbDatabaseImpl::getImpl(database.get())->m_pFilerController.get());
    database->finishLoading();
    countObjects(database.get());
    if (!loader.isNull()) {
      figures.objects = loader->objectsRead();
      figures.fileBytes = double(loader->objectBytesRead());
    }
    // What the drawing holds once its loader is gone, as after a full read.
    loader.release();
    figures.heldBytes = double(heap_counter::current());
  } catch (const OdError&) {
    heap_counter::stop();
    return false;
  }
  heap_counter::stop();
  figures.peakBytes = double(heap_counter::peak());
  return figures.objects > 0;
}

void setCounters(benchmark::State& state, const ReadFigures& figures) {
  state.counters["objects"] = figures.objects;
  state.counters["objects_per_second"] =
      benchmark::Counter(figures.objects, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file_bytes_per_object"] = figures.fileBytes / figures.objects;
  if (!heap_counter::available())
    return;
  state.counters["held_bytes_per_object"] = figures.heldBytes / figures.objects;
  state.counters["peak_bytes_per_object"] = figures.peakBytes / figures.objects;
  if (figures.heldBytes > 0)
    state.counters["peak_to_held"] = figures.peakBytes / figures.heldBytes;
  state.counters["peak_to_file_data"] = figures.peakBytes / figures.fileBytes;
}

void loadFile(benchmark::State& state, const std::filesystem::path& path) {
  EngineScope engine;
  std::vector<std::uint8_t> bytes = readFile(path);
  ReadFigures figures;
  if (!loadAll(engine.host(), bytes) || !measureRead(engine.host(), bytes, figures)) {
    state.SkipWithError("not read");
    return;
  }
  for (auto _ : state) {
    if (!loadAll(engine.host(), bytes)) {
      state.SkipWithError("not read");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  setCounters(state, figures);
}

void loadAllFiles(benchmark::State& state, const std::vector<std::filesystem::path>& files) {
  EngineScope engine;
  std::vector<std::vector<std::uint8_t>> contents;
  ReadFigures total;
  for (const std::filesystem::path& file : files) {
    contents.push_back(readFile(file));
    loadAll(engine.host(), contents.back());
    ReadFigures figures;
    if (measureRead(engine.host(), contents.back(), figures)) {
      total.objects += figures.objects;
      total.fileBytes += figures.fileBytes;
      total.heldBytes = std::max(total.heldBytes, figures.heldBytes);
      total.peakBytes = std::max(total.peakBytes, figures.peakBytes);
    }
  }
  for (auto _ : state) {
    for (std::vector<std::uint8_t>& bytes : contents)
      loadAll(engine.host(), bytes);
  }
  state.counters["objects"] = total.objects;
  state.counters["objects_per_second"] =
      benchmark::Counter(total.objects, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file_bytes_per_object"] = total.fileBytes / total.objects;
}

void openPartially(benchmark::State& state, const std::filesystem::path& path) {
  EngineScope engine;
  std::vector<std::uint8_t> bytes = readFile(path);
  double read = 0;
  double mapped = 0;
  for (auto _ : state) {
    const OdDbDatabasePtr database =
        engine.host().readDrawingStream(memoryStream(bytes).get(), false, true);
    const OdDwgFileLoaderPtr loader =
        OdDwgFileLoader::cast(OdDbDatabaseImpl::getImpl(database.get())->m_pFilerController.get());
    read = loader.isNull() ? 0 : loader->objectsRead();
    mapped = loader.isNull() ? 0 : loader->objectMapCount();
  }
  state.counters["objects_read"] = read;
  state.counters["map_objects"] = mapped;
}

void startAndStop(benchmark::State& state) {
  for (auto _ : state) {
    oddbStartFileIoEngine(&systemServices());
    oddbStopFileIoEngine();
  }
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
  // LUMDEX_BENCH_DWG names one more drawing, for example a synthetic one of scripts/.
  if (const char* extra = std::getenv("LUMDEX_BENCH_DWG"); extra && *extra) {
    const std::filesystem::path file(extra);
    benchmark::RegisterBenchmark(("DwgLoad/" + file.filename().string()).c_str(),
                                 [file](benchmark::State& state) { loadFile(state, file); });
  }
  benchmark::RegisterBenchmark("DwgLoad/all",
                               [files](benchmark::State& state) { loadAllFiles(state, files); });
  for (const char* example : {"libredwg/example_2000.dwg", "libredwg/example_2004.dwg",
                              "libredwg/example_2007.dwg", "libredwg/example_2010.dwg"}) {
    const std::filesystem::path file = std::filesystem::path(LUMDEX_CORPUS_DIR) / example;
    benchmark::RegisterBenchmark((std::string("DwgPartialOpen/") + example).c_str(),
                                 [file](benchmark::State& state) { openPartially(state, file); });
  }
  benchmark::RegisterBenchmark("EngineStartStop", startAndStop)->Unit(benchmark::kMicrosecond);
  return 0;
}();

} // namespace
