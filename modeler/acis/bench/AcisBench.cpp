// Reading and writing solid-model data: the 25 SAT bodies of the corpus DXF files read from SAT
// and from SAB (AcisRead/SAT, AcisRead/SAB) and written in either form (AcisWrite/SAT,
// AcisWrite/SAB), all bodies per iteration, with the bytes handled per second.

#include "modeler/acis/file/File.h"
#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"

#include "runtime/streams/MemoryStream.h"

#include "LumdexTestPaths.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The three lists grow together: index i is the same body as SAT data, as SAB data and as a loaded
// model.
struct Bodies {
  std::vector<std::string> sat;
  std::vector<std::string> sab;
  std::vector<std::unique_ptr<ACIS::File>> models;
};

const Bodies& bodies() {
  // Loaded once, on the first call, and shared by later ones. readAll makes its call before the
  // timed loop, which keeps loading out of its figures.
  static const Bodies loaded = [] {
    Bodies result;
    for (const acistest::CorpusBody& body : acistest::corpusSatBodies(LUMDEX_CORPUS_DIR)) {
      auto model = std::make_unique<ACIS::File>();
      // A body that cannot be read is left out of all three lists, which keeps their indexes
      // aligned.
      if (!acistest::readModel(*model, body.sat))
        continue;
      result.sat.push_back(body.sat);
      // The SAB form is made from the model just read and at that model's own version; the flag
      // word combines the format bit with the version number.
      result.sab.push_back(acistest::writeModel(
          *model, ACIS::File::kSabWord | static_cast<OdUInt32>(model->version())));
      result.models.push_back(std::move(model));
    }
    return result;
  }();
  return loaded;
}

void readAll(benchmark::State& state, bool binary) {
  const std::vector<std::string>& data = binary ? bodies().sab : bodies().sat;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& body : data) {
      // A new File for each body keeps state from carrying over; its construction and destruction
      // are part of the measured time.
      ACIS::File file;
      const OdStreamBufPtr stream = acistest::streamOf(body);
      // Keeps the compiler from discarding the result as unused.
      benchmark::DoNotOptimize(file.readStream(stream.get(), nullptr, true));
      bytes += static_cast<std::int64_t>(body.size());
    }
  }
  state.SetBytesProcessed(bytes);
}

void writeAll(benchmark::State& state, bool binary) {
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (const std::unique_ptr<ACIS::File>& model : bodies().models) {
      // A new stream for each model makes length() below the size of this body alone.
      OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(2048);
      const OdUInt32 flags =
          (binary ? ACIS::File::kSabWord : 0) | static_cast<OdUInt32>(model->version());
      benchmark::DoNotOptimize(model->writeStream(stream.get(), flags, true));
      bytes += static_cast<std::int64_t>(stream->length());
    }
  }
  state.SetBytesProcessed(bytes);
}

BENCHMARK_CAPTURE(readAll, SAT, false)->Name("AcisRead/SAT");
BENCHMARK_CAPTURE(readAll, SAB, true)->Name("AcisRead/SAB");
BENCHMARK_CAPTURE(writeAll, SAT, false)->Name("AcisWrite/SAT");
BENCHMARK_CAPTURE(writeAll, SAB, true)->Name("AcisWrite/SAB");

} // namespace
