// libFuzzer entry of the drawing readers, DWG and DXF (built with -DLUMDEX_BUILD_FUZZERS=ON under
// clang).

#include "database/services/ExHostAppServices.h"
#include "fileio/dwg/fuzz/OdDwgFuzzEntry.h"
#include "fileio/dxf/OdDxfFileIoModule.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/ExSystemServices.h"

#include <cstddef>
#include <cstdint>

namespace {

// No progress texts and no warnings on the console: they would drown libFuzzer's reports.
class QuietHost : public ExHostAppServices {
public:
  using ExHostAppServices::warning;
  OdDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
  void warning(const char*, const OdString&) override {}
  void warning(const char*, OdResult, const OdDbObjectId&) override {}
};

struct Engine {
  Engine() { oddbStartDxfFileIoEngine(&services); }
  OdStaticRxObject<ExSystemServices> services;
  OdStaticRxObject<QuietHost> host;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Engine engine;
  oddbFuzzReadDrawing(&engine.host, data, size);
  oddbFuzzRecoverDrawing(&engine.host, data, size);
  return 0;
}
