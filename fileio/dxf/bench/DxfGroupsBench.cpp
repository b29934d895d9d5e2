// Time of the text DXF filer's group reading alone, in groups per second: every group of the
// synthetic drawing of exSyntheticBlocksDxf with N entities, its code lines right-aligned in three
// columns as writers write them, stepped through and its value read by its code's kind (texts as
// the objects read them, reals, integers, handles), with LF and with CR LF line ends.

#include "database/core/values/OdDbFilerController.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "fileio/dxf/OdDbAsciiDxfFilerImpl.h"
#include "fileio/dxf/bench/SyntheticDxf.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFlatMemStream.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>

namespace {

// The drawing's groups with right-aligned code lines, each line ending in `end`.
std::string groupText(std::size_t count, const char* end) {
  const std::string text = exSyntheticBlocksDxf(count);
  std::string out;
  out.reserve(text.size() * 5 / 4);
  bool codeLine = true;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t next = text.find('\n', at);
    if (next == std::string::npos)
      next = text.size();
    const std::string line = text.substr(at, next - at);
    if (codeLine && line.size() < 3)
      out.append(3 - line.size(), ' ');
    out += line;
    out += end;
    codeLine = !codeLine;
    at = next + 1;
  }
  return out;
}

void readGroups(benchmark::State& state, const char* end) {
  // Made once for all repetitions.
  static std::map<std::pair<std::int64_t, std::string>, std::string> texts;
  std::string& text = texts[{state.range(0), end}];
  if (text.empty())
    text = groupText(static_cast<std::size_t>(state.range(0)), end);
  std::int64_t groups = 0;
  for (auto _ : state) {
    const OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::createNew(text.data(), text.size());
    const OdDbFilerControllerPtr controller = OdRxObjectImpl<OdDbFilerController>::createObject();
    controller->setStream(stream.get());
    controller->setDwgVersion(OdDb::kAC1015, 0);
    const OdDbAsciiDxfFilerImplPtr filer = oddbCreateAsciiDxfFiler();
    filer->setController(controller.get());
    OdString value;
    double sum = 0.0;
    try {
      for (;;) {
        const int code = filer->nextItem();
        ++groups;
        switch (oddbDxfCodeValueType(code)) {
        case OdDxfValueKind::Real:
        case OdDxfValueKind::Angle:
          sum += filer->readDouble();
          break;
        case OdDxfValueKind::Int8:
        case OdDxfValueKind::Int16:
        case OdDxfValueKind::Int32:
        case OdDxfValueKind::Int64:
        case OdDxfValueKind::Boolean:
          sum += double(filer->readInt64());
          break;
        case OdDxfValueKind::ObjectHandle:
        case OdDxfValueKind::SoftPointer:
        case OdDxfValueKind::HardPointer:
        case OdDxfValueKind::SoftOwner:
        case OdDxfValueKind::HardOwner:
          sum += double(static_cast<OdUInt64>(filer->readHandle()));
          break;
        default:
          value = filer->readStringValue();
          break;
        }
      }
    } catch (const OdError& error) {
      if (error.code() != eUnexpectedEndOfFile) {
        state.SkipWithError("not read");
        break;
      }
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(value.length());
  }
  state.SetItemsProcessed(groups);
}

BENCHMARK_CAPTURE(readGroups, LF, "\n")
    ->Name("DxfGroups/LF")
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readGroups, CRLF, "\r\n")
    ->Name("DxfGroups/CRLF")
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

} // namespace
