#pragma once
// The zip archive of a package on minizip, read through a DWFInputStream. Entry names are the
// archive's bytes, compared exactly.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DWFInputStream;

namespace lumdex::dwf {

class ZipArchive {
public:
  // Entries that inflate to more than this are refused before anything is read.
  static constexpr std::uint64_t kMaxEntrySize = std::uint64_t(256) << 20;

  // Opens the archive in the stream from its current position on (offsets in the archive may
  // count from there or from a header before the archive). Throws DWFException when the stream
  // holds no readable zip directory, DWFIOException when it cannot be read.
  explicit ZipArchive(DWFInputStream& stream);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  std::vector<std::string> names() const;
  bool contains(const std::string& name) const;
  bool encrypted(const std::string& name) const;

  // The entry's bytes, at most its declared size. Encrypted entries need the password: without
  // one, and when `checkingPassword` is set and the bytes do not decrypt, this throws
  // DWFInvalidPasswordException.
  std::vector<std::uint8_t> read(const std::string& name, const std::string& password,
                                 bool checkingPassword = false);

  struct Impl;

private:
  std::unique_ptr<Impl> m_impl;
};

} // namespace lumdex::dwf
