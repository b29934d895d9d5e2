#pragma once
// The corpus package and helpers the DWF reader's tests share.

#include "platform/dwf/W2dFile.h"

#include <LumdexTestPaths.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dwftest {

inline const std::string kUnderlay =
    std::string(LUMDEX_CORPUS_DIR) + "/ezdxf/examples/entities/underlay.dwf";
inline constexpr const char* kUnderlayW2d =
    "com.autodesk.dwf.ePlot_0ADEAD8E-9DFB-4B02-9A31-ECD7707D8F4B\\"
    "0ADEAD90-9DFB-4B02-9A31-ECD7707D8F4B.w2d";

// The corpus package's bytes, and its W2D stream as minizip extracts it.
const std::vector<std::uint8_t>& underlayBytes();
const std::vector<std::uint8_t>& underlayW2d();

// Reads a W2D stream in memory to its end with the file's actions as they are set; the results
// of every call, the last being the first one other than Success.
std::vector<WT_Result> readStream(WT_File& file, const std::vector<std::uint8_t>& bytes);

// The type name of the DWFException the call throws, or "" when it throws none.
std::u16string thrownType(const std::function<void()>& call);

// Keeps a copy of every object the file hands to an action, in order; the default actions still
// run. Installed on every class that is read.
class Recorder {
public:
  void install(WT_File& file);
  // Installs itself and reads the stream; the last result.
  WT_Result read(WT_File& file, const std::vector<std::uint8_t>& bytes);

  template <class Object>
  std::vector<const Object*> all() const {
    std::vector<const Object*> found;
    for (const auto& object : objects)
      if (auto* typed = dynamic_cast<const Object*>(object.get()))
        found.push_back(typed);
    return found;
  }
  std::vector<WT_Object::WT_ID> ids() const;

  std::vector<std::unique_ptr<WT_Object>> objects;
};

} // namespace dwftest
