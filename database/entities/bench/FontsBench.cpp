// Glyph drawing of SHX fonts: a character's geometry is built once per variant and replayed on
// later draws; a carried-over scale forces a rebuild every time.

#include "database/entities/fonts/OdFontTable.h"
#include "database/entities/fonts/OdShxFont.h"
#include "graphics/vectorise/OdGiConveyorGeometry.h"
#include "runtime/objects/RxObjectImpl.h"

#include <benchmark/benchmark.h>

namespace {
class CountingConveyor : public OdGiConveyorGeometry {
public:
  void polylineProc(OdInt32 count, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*,
                    OdGsMarker) override {
    m_points += count;
  }
  void circularArcProc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                       const OdGeVector3d*) override {
    m_points += 3;
  }
  void circleProc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {
    m_points += 1;
  }
  std::int64_t m_points = 0;
};

// The printable characters of the built-in text font, drawn from its cache.
void BM_ShxGlyphCached(benchmark::State& state) {
  const OdFontPtr font = OdRxObjectImpl<OdFontTable>::createObject()->defaultFont();
  CountingConveyor conveyor;
  const OdCharProperties properties;
  OdGePoint2d advance;
  for (auto _ : state) {
    for (OdChar character = 32; character < 127; ++character)
      font->drawCharacterToConveyor(character, advance, &conveyor, properties);
  }
  benchmark::DoNotOptimize(conveyor.m_points);
  state.SetItemsProcessed(state.iterations() * 95);
}
BENCHMARK(BM_ShxGlyphCached);

// The same characters rebuilt on every draw (box-only glyphs are not reused outside extents).
void BM_ShxGlyphRebuilt(benchmark::State& state) {
  const OdFontPtr font = OdRxObjectImpl<OdFontTable>::createObject()->defaultFont();
  CountingConveyor conveyor;
  OdCharProperties properties;
  properties.flags = OdCharProperties::kBoxOnly;
  OdGePoint2d advance;
  for (auto _ : state) {
    for (OdChar character = 32; character < 127; ++character)
      font->drawCharacterToConveyor(character, advance, &conveyor, properties);
  }
  benchmark::DoNotOptimize(conveyor.m_points);
  state.SetItemsProcessed(state.iterations() * 95);
}
BENCHMARK(BM_ShxGlyphRebuilt);
} // namespace
