// libFuzzer entry of the W2D reader (built with -DLUMDEX_BUILD_FUZZERS=ON under clang): the input
// read as one W2D stream, object by object, with the default actions.

#include "platform/dwf/DwfStreams.h"
#include "platform/dwf/W2dFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DWFBufferInputStream input(data, size);
  WT_File file;
  file.set_file_mode(WT_File::File_Read);
  file.set_stream_user_data(&input);
  if (file.open() == WT_Result::Success) {
    while (file.process_next_object() == WT_Result::Success) {
    }
    file.close();
  }
  return 0;
}
