// libFuzzer entry of the drawing readers (built with -DLUMDEX_BUILD_FUZZERS=ON under clang).

#include "database/services/ExHostAppServices.h"
#include "fileio/dwg/OdDwgFileIoModule.h"
#include "fileio/dwg/fuzz/OdDwgFuzzEntry.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/ExSystemServices.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Engine {
  // Both members are already constructed when this body runs, so the services object exists before
  // the engine is started with it.
  Engine() { oddbStartFileIoEngine(&services); }
  OdStaticRxObject<ExSystemServices> services;
  OdStaticRxObject<ExHostAppServices> host;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first input and kept for the later ones, so the engine starts once per process.
  static Engine engine;
  oddbFuzzReadDrawing(&engine.host, data, size);
  return 0;
}
