#pragma once
// Photoshop files put together byte by byte for the tests.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace psdfixture {

using Bytes = std::vector<std::uint8_t>;

inline void putBig(Bytes& out, std::uint32_t value, int size) {
  for (int i = size - 1; i >= 0; --i)
    out.push_back(std::uint8_t(value >> (8 * i)));
}

// A PSD file put together byte by byte.
struct PsdFile {
  int channels = 3;
  std::uint32_t height = 2;
  std::uint32_t width = 2;
  int depth = 8;
  int mode = 3;
  Bytes colourModeData;
  Bytes resources;
  int resourceLengthDelta = 0;
  int compression = 0;
  Bytes data;

  void addResource(int id, const Bytes& body) {
    resources.insert(resources.end(), {'8', 'B', 'I', 'M'});
    putBig(resources, std::uint32_t(id), 2);
    putBig(resources, 0, 2); // empty name, padded to two bytes
    putBig(resources, std::uint32_t(body.size()), 4);
    resources.insert(resources.end(), body.begin(), body.end());
    if (body.size() % 2)
      resources.push_back(0);
  }
  Bytes bytes() const {
    Bytes out = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
    putBig(out, std::uint32_t(channels), 2);
    putBig(out, height, 4);
    putBig(out, width, 4);
    putBig(out, std::uint32_t(depth), 2);
    putBig(out, std::uint32_t(mode), 2);
    putBig(out, std::uint32_t(colourModeData.size()), 4);
    out.insert(out.end(), colourModeData.begin(), colourModeData.end());
    putBig(out, std::uint32_t(int(resources.size()) + resourceLengthDelta), 4);
    out.insert(out.end(), resources.begin(), resources.end());
    putBig(out, 0, 4); // no layers
    putBig(out, std::uint32_t(compression), 2);
    out.insert(out.end(), data.begin(), data.end());
    return out;
  }
};

// Planar raw data of a width x height picture: each channel's samples of `sampleOf(channel, x)`.
template <typename Sample>
Bytes planar(int channels, int width, int height, int depth, Sample sampleOf) {
  Bytes out;
  for (int c = 0; c < channels; ++c)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        putBig(out, sampleOf(c, x), depth / 8);
  return out;
}

// The same planes as PackBits rows (a repeat run per row), after the per-row byte counts.
inline Bytes packBitsRows(int channels, int width, int height, const std::vector<int>& value) {
  Bytes out;
  for (int i = 0; i < channels * height; ++i)
    putBig(out, 2, 2);
  for (int c = 0; c < channels; ++c)
    for (int y = 0; y < height; ++y) {
      out.push_back(std::uint8_t(257 - width));
      out.push_back(std::uint8_t(value[std::size_t(c)]));
    }
  return out;
}

// A folder of this process for the files written, removed when the process ends.
inline std::string tempFolder() {
  struct Folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("lumdex-psd-" + std::to_string(::getpid()));
    ~Folder() {
      std::error_code error;
      std::filesystem::remove_all(path, error);
    }
  };
  static const Folder folder;
  std::filesystem::create_directories(folder.path);
  return folder.path.string();
}

inline std::string writeFile(const std::string& name, const Bytes& bytes) {
  std::string path = tempFolder() + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

} // namespace psdfixture
