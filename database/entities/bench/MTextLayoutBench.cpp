// The horizontal MText layout: parsing, measuring each fragment once, wrapping and placing a
// paragraph of text in the built-in font. Drawing reuses this result from the MText's cache;
// measured fragments come from the text extents cache after the first pass.

#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/fonts/OdFontTable.h"
#include "database/entities/text/OdMTextLayout.h"
#include "graphics/vectorise/OdGiModule.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/text/OdGiTextExtentsCache.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/system/RxInit.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {
// The run time and the vectorisation module, whose extents calculator measures the text.
class MeasuringScope {
public:
  MeasuringScope() {
    odrxStartRuntime(&m_services);
    odgiAcquireModule();
  }
  ~MeasuringScope() {
    odgiReleaseModule();
    odrxStopRuntime();
  }
  MeasuringScope(const MeasuringScope&) = delete;
  MeasuringScope& operator=(const MeasuringScope&) = delete;

private:
  OdStaticRxObject<ExSystemServices> m_services;
};

// The contents laid out in the built-in font at 2.5 within 60 units, once a pass; with `fresh`
// the text extents cache is emptied before each pass. Returns the fragments placed in all.
std::int64_t layOut(benchmark::State& state, const OdString& contents, bool fresh) {
  const MeasuringScope scope;
  const OdFontPtr font = OdRxObjectImpl<OdFontTable>::createObject()->defaultFont();
  OdGiTextStyle style;
  style.setFont(font.get());
  style.setFontsLoaded(true);
  style.setTextSize(2.5);
  OdStaticRxObject<OdGiContextForDbDatabase> measuringContext;
  std::int64_t placed = 0;
  for (auto _ : state) {
    if (fresh) {
      state.PauseTiming();
      odgiTextExtentsCacheDestroy();
      odgiTextExtentsCacheCreate();
      state.ResumeTiming();
    }
    OdMTextRendererData data;
    data.m_contents = contents;
    data.m_textHeight = 2.5;
    data.m_referenceWidth = 60.0;
    OdArray<OdMTextPlacedFragment> out;
    oddbMTextLayoutHorizontal(&measuringContext, data, style, 0xC2000000u, out);
    placed += out.length();
  }
  return placed;
}

void BM_MTextLayoutHorizontal(benchmark::State& state) {
  OdString contents;
  for (int i = 0; i < state.range(0); ++i)
    contents += u"Lorem {\\Lipsum} dolor sit amet, consectetur\\Padipiscing elit ";
  benchmark::DoNotOptimize(layOut(state, contents, false));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MTextLayoutHorizontal)->Arg(1)->Arg(16);

// One character kind repeated (range 0: 0 "A", 1 the escaped backslash, 2 the paragraph break)
// range 1 times, every pass measuring anew: the time per character stays the same from 1,000 to
// 100,000 characters.
void BM_MTextLayoutRepeated(benchmark::State& state) {
  static const OdChar* const kKinds[] = {u"A", u"\\\\", u"\\P"};
  const std::u16string unit(kKinds[state.range(0)]);
  std::u16string text;
  for (std::int64_t i = 0; i < state.range(1); i += std::int64_t(unit.size()))
    text += unit;
  benchmark::DoNotOptimize(layOut(state, OdString(text.data(), int(text.size())), true));
  state.SetItemsProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_MTextLayoutRepeated)
    ->ArgsProduct({{0, 1, 2}, {1000, 10000, 100000}})
    ->Unit(benchmark::kMillisecond);
} // namespace
