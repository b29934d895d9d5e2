// libFuzzer entry of the PSD decoder (built with -DLUMDEX_BUILD_FUZZERS=ON under clang).

#include "graphics/vectorise/raster/PsdImage.h"

#include "runtime/streams/OdFlatMemStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  const auto stream = OdFlatMemStream::createNew(bytes.data(), bytes.size());
  CPsdImage image;
  image.Load(stream.get());
  return 0;
}
