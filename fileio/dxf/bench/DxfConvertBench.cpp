// How a conversion grows with the drawing: DxfToDwg/<entities> reads a synthetic DXF of 100k, 300k
// and 1M lines, circles and texts from memory and saves it as DWG 2013 into memory, and prints the
// time and the heap bytes at the peak per entity. The two halves are timed apart as well.
// DxfToDwgWithBlocks/<entities> does the same with block references, one anonymous block for
// every 20 entities (exSyntheticBlocksDxf): a read that searched the block table entry by entry
// would grow with the square of the drawing.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/services/ExHostAppServices.h"
#include "fileio/dwg/benchmarks/HeapCounter.h"
#include "fileio/dxf/bench/SyntheticDxf.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdFlatMemStream.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

// The engine is started by the program's main (DxfLoadBench.cpp).
OdStaticRxObject<ExHostAppServices> g_host;

void convertText(benchmark::State& state, std::size_t count, const std::string& text) {
  double readSeconds = 0.0;
  double saveSeconds = 0.0;
  double peak = 0.0;
  for (auto _ : state) {
    try {
      heap_counter::start();
      const auto start = std::chrono::steady_clock::now();
      const OdSmartPtr<OdFlatMemStream> in =
          OdFlatMemStream::createNew(const_cast<char*>(text.data()), text.size());
      OdDbDatabasePtr database = g_host.readDrawingStream(in.get());
      const auto read = std::chrono::steady_clock::now();
      const OdStreamBufPtr out = OdMemoryStream::createWithPageSize(1 << 20);
      database->writeDrawing(out, OdDb::kDwg, OdDb::kAC1027);
      const auto saved = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(out->length());
      database.release();
      heap_counter::stop();
      readSeconds += std::chrono::duration<double>(read - start).count();
      saveSeconds += std::chrono::duration<double>(saved - read).count();
      peak = std::max(peak, double(heap_counter::peak()));
    } catch (const OdError&) {
      heap_counter::stop();
      state.SkipWithError("not converted");
      break;
    }
  }
  const double runs = double(state.iterations());
  state.counters["read_us_per_entity"] = readSeconds / runs / double(count) * 1e6;
  state.counters["save_us_per_entity"] = saveSeconds / runs / double(count) * 1e6;
  if (heap_counter::available())
    state.counters["peak_bytes_per_entity"] = peak / double(count);
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(count));
}

void convert(benchmark::State& state) {
  const std::size_t count = std::size_t(state.range(0));
  convertText(state, count, exSyntheticDxf(count));
}

void convertWithBlocks(benchmark::State& state) {
  const std::size_t count = std::size_t(state.range(0));
  convertText(state, count, exSyntheticBlocksDxf(count));
}

BENCHMARK(convertWithBlocks)
    ->Name("DxfToDwgWithBlocks")
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(convert)
    ->Name("DxfToDwg")
    ->Arg(100000)
    ->Arg(300000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
