// Hot paths of reading DWG 2007 pages: error correction, checks and decompression.

#include "fileio/dwg/r21/OdDwgR21Checksums.h"
#include "fileio/dwg/r21/OdDwgR21Compressor.h"
#include "fileio/dwg/r21/OdDwgReedSolomonCoder.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<OdUInt8>;

// Data like a section's: runs of repeated records with varying fields.
Bytes sectionLikeData(size_t size) {
  // A fixed seed yields the same bytes on every run, which keeps timings comparable.
  std::mt19937 random(1);
  Bytes data;
  data.reserve(size);
  while (data.size() < size) {
    // Each record has 24 constant bytes (0, 3, ... 69) followed by 8 random ones. The size tests
    // inside both loops cut the last record short, so the result has exactly `size` bytes.
    for (int i = 0; i < 24 && data.size() < size; ++i)
      data.push_back(OdUInt8(i * 3));
    for (int i = 0; i < 8 && data.size() < size; ++i)
      data.push_back(OdUInt8(random()));
  }
  return data;
}

void BM_R21Decompress(benchmark::State& state) {
  const Bytes data = sectionLikeData(0x7400);
  OdDwgR21Compressor engine;
  Bytes stored;
  // Compressed once ahead of the loop, so only decompression is timed.
  engine.compressArray(data, stored);
  Bytes output(data.size());
  for (auto _ : state) {
    engine.decompress(stored.data(), OdUInt32(stored.size()), output.data(),
                      OdUInt32(output.size()));
    benchmark::DoNotOptimize(output.data());
  }
  // Throughput counts the uncompressed bytes, not the smaller stored ones, and so can be compared
  // with the compression benchmark.
  state.SetBytesProcessed(state.iterations() * OdInt64(data.size()));
}
BENCHMARK(BM_R21Decompress);

void BM_R21Compress(benchmark::State& state) {
  const Bytes data = sectionLikeData(0x7400);
  OdDwgR21Compressor engine;
  Bytes stored;
  // `stored` is declared outside the loop to keep its construction out of the timing.
  for (auto _ : state) {
    engine.compressArray(data, stored);
    benchmark::DoNotOptimize(stored.data());
  }
  state.SetBytesProcessed(state.iterations() * OdInt64(data.size()));
}
BENCHMARK(BM_R21Compress);

// A data page of clean code words: the common case is syndromes only.
void BM_R21DecodeDataPage(benchmark::State& state) {
  const OdUInt8 polynomial[8] = {1, 0, 1, 1, 1, 0, 0, 0};
  OdDwgReedSolomonCoder coder;
  // t = 2 gives words of 251 data and 4 parity bytes.
  coder.init(polynomial, 8, 2);
  const Bytes data = sectionLikeData(0x7400);
  // The 29696 bytes need 119 words, or 30345 encoded bytes; the last word carries 78 data bytes
  // and 173 of fill.
  const OdUInt64 words = oddbRsWordCount(data.size(), coder);
  Bytes encoded(words * 255);
  // Must hold at least the coder's 251 data bytes, which 512 covers.
  const Bytes fill(512, 0);
  oddbRsEncodeInterleaved(encoded.data(), data.data(), data.size(), coder, fill.data());
  Bytes decoded(data.size());
  for (auto _ : state) {
    oddbRsDecodeInterleaved(decoded.data(), encoded.data(), decoded.size(), words, coder);
    benchmark::DoNotOptimize(decoded.data());
  }
  state.SetBytesProcessed(state.iterations() * OdInt64(data.size()));
}
BENCHMARK(BM_R21DecodeDataPage);

void BM_R21PageChecks(benchmark::State& state) {
  const Bytes data = sectionLikeData(0x7400);
  // Both checks run over the same data in each iteration, while the bytes are counted once, so the
  // rate is that of the two together.
  for (auto _ : state) {
    benchmark::DoNotOptimize(oddbDwgCrc64Seeded(data.data(), data.size(), 0));
    benchmark::DoNotOptimize(oddbDwgR21Checksum(data.data(), data.size(), 0));
  }
  state.SetBytesProcessed(state.iterations() * OdInt64(data.size()));
}
BENCHMARK(BM_R21PageChecks);

} // namespace
