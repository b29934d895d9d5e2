// libFuzzer entry of the ACIS reader and the shaded brep walk (built with
// -DLUMDEX_BUILD_FUZZERS=ON under clang): the bytes are read as SAT or SAB data and the model is
// tessellated without a drawing context.

#include "modeler/brrender/OdBrepRendererImpl.h"

#include "modeler/acis/file/File.h"
#include "modeler/br/OdBrBrep.h"

#include "runtime/streams/OdFlatMemStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  try {
    const auto stream = OdFlatMemStream::createNew(bytes.data(), bytes.size());
    ACIS::File file;
    if (!file.read(stream.get(), nullptr, true, false))
      return 0;
    OdBrBrep brep;
    brep.setImplementation(&file);
    OdBrepRendererImpl renderer;
    renderer.attachBrep(&brep);
    renderer.enableCache();
    renderer.drawBrep(nullptr, OdBrepRenderer::kDrawShells);
  } catch (...) {
    // Refusals of damaged data are answers, not findings.
  }
  return 0;
}
