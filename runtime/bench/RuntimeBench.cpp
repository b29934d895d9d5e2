// Hot paths of the run time that later work leans on: text conversion and formatting, array
// growth and dictionary look-up.

#include "runtime/containers/OdArray.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/system/RxInit.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdCodePage.h"
#include "runtime/text/OdString.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The run time started on the default services for one benchmark.
class StartedRuntime {
public:
  StartedRuntime() { odrxStartRuntime(&m_services); }
  // The body runs before m_services is destroyed, so the run time stops while its services still
  // exist.
  ~StartedRuntime() { odrxStopRuntime(); }
  // A copy would stop the run time a second time.
  StartedRuntime(const StartedRuntime&) = delete;
  StartedRuntime& operator=(const StartedRuntime&) = delete;

private:
  OdStaticRxObject<ExSystemServices> m_services;
};

std::u16string mixedText(int length) {
  // Nine UTF-16 units, mixing ASCII with characters that take one unit each, so the cut to length
  // cannot split a surrogate pair. For 16, two pieces make 18 units and the last two are cut off.
  const std::u16string piece = u"Layer 图层 ";
  std::u16string text;
  while (static_cast<int>(text.size()) < length)
    text += piece;
  text.resize(static_cast<std::size_t>(length));
  return text;
}

void wideToNarrow(benchmark::State& state) {
  const std::u16string text = mixedText(static_cast<int>(state.range(0)));
  OdAnsiCharArray narrow;
  for (auto _ : state) {
    odrxWideToNarrow(CP_ANSI_936, text.c_str(), static_cast<OdInt32>(text.size()), narrow);
    benchmark::DoNotOptimize(narrow.asArrayPtr());
  }
  // Items are UTF-16 units of the source text, which makes the rates of the short and the long
  // text comparable.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(wideToNarrow)->Arg(16)->Arg(1024);

void narrowToWide(benchmark::State& state) {
  const std::u16string text = mixedText(static_cast<int>(state.range(0)));
  OdAnsiCharArray narrow;
  // Converted once before the loop, so that only the way back is timed.
  odrxWideToNarrow(CP_ANSI_936, text.c_str(), static_cast<OdInt32>(text.size()), narrow);
  OdWideCharArray wide;
  for (auto _ : state) {
    odrxNarrowToWide(CP_ANSI_936, narrow.asArrayPtr(), static_cast<OdInt32>(narrow.length() - 1),
                     wide);
    benchmark::DoNotOptimize(wide.asArrayPtr());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(narrowToWide)->Arg(16)->Arg(1024);

void utf8RoundTrip(benchmark::State& state) {
  const std::u16string text = mixedText(static_cast<int>(state.range(0)));
  OdAnsiCharArray utf8;
  OdWideCharArray wide;
  for (auto _ : state) {
    // Each iteration converts both ways, but the item count takes the text once.
    odrxWideToUtf8(text.c_str(), static_cast<OdInt32>(text.size()), utf8);
    odrxUtf8ToWide(utf8.asArrayPtr(), static_cast<OdInt32>(utf8.length() - 1), wide);
    benchmark::DoNotOptimize(wide.asArrayPtr());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(utf8RoundTrip)->Arg(16)->Arg(1024);

void stringFormat(benchmark::State& state) {
  // Started outside the loop, so start and stop are not timed.
  const StartedRuntime runtime;
  OdString text;
  for (auto _ : state) {
    // Under the rules of OdFormat.h this reads "Vertex 42: (1.5, -2.25, 1e+010)".
    text.format(u"%ls %d: (%g, %g, %g)", u"Vertex", 42, 1.5, -2.25, 1e10);
    benchmark::DoNotOptimize(text.wideChars());
  }
}
BENCHMARK(stringFormat);

void stringNarrowForm(benchmark::State& state) {
  const StartedRuntime runtime;
  const std::u16string text = mixedText(64);
  for (auto _ : state) {
    // A new string each time, so ansiChars never meets an object from an earlier iteration; the
    // construction is timed with it.
    const OdString wide(text.c_str());
    benchmark::DoNotOptimize(wide.ansiChars());
  }
}
BENCHMARK(stringNarrowForm);

void arrayGrowth(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Each iteration starts again from the shared empty buffer, whose grow-by of -200 triples the
    // length at each growth: 1000 appends pass through capacities 1, 3, 9, 27, 81, 243, 729 and
    // 2187.
    OdArray<int, OdMemoryAllocator<int>> values;
    for (int i = 0; i < count; ++i)
      values.append(i);
    benchmark::DoNotOptimize(values.asArrayPtr());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(arrayGrowth)->Arg(1000)->Arg(100000);

void arrayGrowthOfStrings(benchmark::State& state) {
  const StartedRuntime runtime;
  const auto count = static_cast<int>(state.range(0));
  const OdString name(u"name");
  for (auto _ : state) {
    // The default policy never grows in place, so each growth copies the strings one by one into a
    // new block and destroys the old ones, unlike the byte policy of arrayGrowth.
    OdArray<OdString> names;
    for (int i = 0; i < count; ++i)
      names.append(name);
    benchmark::DoNotOptimize(names.asArrayPtr());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(arrayGrowthOfStrings)->Arg(1000)->Arg(100000);

// Text joined from 255-byte pieces, as a DXF reader joins the continuation groups of one long
// line: 1 to 10 MB.
void ansiStringAppend(benchmark::State& state) {
  // The shift turns megabytes into bytes. Whole pieces are appended, so the text may pass the
  // total: for 1 MB, 4113 pieces make 1048815 bytes against 1048576.
  const auto total = static_cast<int>(state.range(0) << 20);
  const std::string piece(255, 'x');
  for (auto _ : state) {
    OdAnsiString text;
    for (int length = 0; length < total; length += static_cast<int>(piece.size()))
      text += piece.c_str();
    benchmark::DoNotOptimize(text.chars());
  }
  state.SetBytesProcessed(state.iterations() * total);
}
// Runs with 1, 4, 7 and 10.
BENCHMARK(ansiStringAppend)->DenseRange(1, 10, 3)->Unit(benchmark::kMillisecond);

std::vector<OdString> keys(int count) {
  std::vector<OdString> result;
  for (int i = 0; i < count; ++i)
    result.push_back(OdString().format(u"KEY_%d", i));
  return result;
}

void rxDictionaryLookUp(benchmark::State& state) {
  const StartedRuntime runtime;
  // Declared after the run time, so the names and dictionaries are destroyed before it stops.
  const std::vector<OdString> names = keys(static_cast<int>(state.range(0)));
  const OdRxDictionaryPtr value = OdRxDictionary::createObject();
  const OdRxDictionaryPtr dictionary = OdRxDictionary::createObject();
  for (const OdString& name : names)
    dictionary->putByKey(name, value.get());
  // One iteration looks up all the keys, each of them present, in the order of their insertion.
  for (auto _ : state) {
    for (const OdString& name : names)
      benchmark::DoNotOptimize(dictionary->getByKey(name));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(rxDictionaryLookUp)->Arg(5000);

void rxDictionaryInsertion(benchmark::State& state) {
  const StartedRuntime runtime;
  const std::vector<OdString> names = keys(static_cast<int>(state.range(0)));
  const OdRxDictionaryPtr value = OdRxDictionary::createObject();
  for (auto _ : state) {
    // Created inside the loop so that each pass inserts new keys instead of meeting those of the
    // pass before; creating and destroying the dictionary is timed as well.
    const OdRxDictionaryPtr dictionary = OdRxDictionary::createObject();
    for (const OdString& name : names)
      dictionary->putByKey(name, value.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(rxDictionaryInsertion)->Arg(5000);

} // namespace
