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
  // Entries that inflate to more than this are refused before anything is read; XML parts
  // (by their extension: xml, rels, fpage, fdoc, fdseq, xaml) have the lower cap.
  static constexpr std::uint64_t kMaxEntrySize = std::uint64_t(256) << 20;
  static constexpr std::uint64_t kMaxXmlEntrySize = std::uint64_t(64) << 20;
  // What all reads of one archive may inflate together: kBudgetPerByte bytes per byte of the
  // archive, at least kMinBudget. An entry whose declared size would pass the budget is refused
  // before anything is read.
  static constexpr std::uint64_t kMinBudget = std::uint64_t(64) << 20;
  static constexpr std::uint64_t kBudgetPerByte = 256;

  // Opens the archive in the stream from its current position on (offsets in the archive may
  // count from there or from a header before the archive). An archive without a readable zip
  // directory (cut short, or its directory damaged) is known by the local headers of its entries:
  // those the stream holds whole, in order, up to the first one it cuts short or the first
  // damaged one. Throws DWFException when the stream holds neither, DWFIOException when it
  // cannot be read.
  explicit ZipArchive(DWFInputStream& stream);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  std::vector<std::string> names() const;
  bool contains(const std::string& name) const;
  bool encrypted(const std::string& name) const;
  // The bytes the archive stores for the entry (compressed, and encrypted), as far as the stream
  // holds them; 0 for a name it lacks.
  std::uint64_t storedSize(const std::string& name) const;
  // Whether the entries come from their local headers, and those whose stored bytes the stream
  // cuts short (read, they give what it holds, unchecked).
  bool readFromLocalHeaders() const;
  std::vector<std::string> cutEntries() const;

  // The entry's bytes, at most its declared size. Encrypted entries need the password: without
  // one, and when `checkingPassword` is set and the bytes do not decrypt, this throws
  // DWFInvalidPasswordException.
  std::vector<std::uint8_t> read(const std::string& name, const std::string& password,
                                 bool checkingPassword = false);
  // At most the first `size` bytes of the entry, unchecked against its CRC (a head of a part
  // that need not be read whole).
  std::vector<std::uint8_t> readHead(const std::string& name, const std::string& password,
                                     std::size_t size);

  // The bytes all reads have inflated so far, and the budget they draw on.
  std::uint64_t bytesInflated() const;
  std::uint64_t budget() const;
  static bool isXmlPart(const std::string& name);

  struct Impl;

private:
  std::unique_ptr<Impl> m_impl;
};

} // namespace lumdex::dwf
