// libFuzzer entry of the DWF package reader (built with -DLUMDEX_BUILD_FUZZERS=ON under clang): the
// input opened as a DWF 6 or DWFx package, its manifest, every section's descriptor and every
// resource read, and each W2D resource or DWFx page read object by object.

#include "platform/dwf/DwfException.h"
#include "platform/dwf/DwfPackage.h"
#include "platform/dwf/DwfStreams.h"
#include "platform/dwf/W2dFile.h"
#include "platform/dwf/XamlFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace {

void readObjects(WT_File& file) {
  file.set_file_mode(WT_File::File_Read);
  if (file.open() != WT_Result::Success)
    return;
  while (file.process_next_object() == WT_Result::Success) {
  }
  file.close();
}

void readResource(const DWFResource& resource) {
  std::unique_ptr<DWFInputStream> stream = resource.getInputStream();
  if (resource.mime() == lumdex::dwf::kMimeW2d) {
    WT_File file;
    file.set_stream_user_data(stream.get());
    readObjects(file);
  } else if (resource.mime() == lumdex::dwf::kMimeFixedPage) {
    WT_XAML_File file;
    file.set_xaml_stream(stream.get());
    readObjects(file);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    DWFBufferInputStream input(data, size);
    DWFPackageReader reader(input, u"password");
    for (auto sections = reader.getManifest().getSections(); sections->valid(); sections->next()) {
      DWFSection* section = sections->get();
      try {
        section->readDescriptor();
      } catch (const DWFException&) {
      }
      for (auto resources = section->getResources(); resources->valid(); resources->next()) {
        try {
          readResource(*resources->get());
        } catch (const DWFException&) {
        }
      }
    }
  } catch (const DWFException&) {
  } catch (const std::bad_alloc&) {
  }
  return 0;
}
