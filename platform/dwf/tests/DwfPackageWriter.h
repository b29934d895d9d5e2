#pragma once
// Test fixtures: DWF packages written with minizip, in memory.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumdex::dwf::test {

struct PackageEntry {
  PackageEntry() = default;
  PackageEntry(std::string entryName, std::vector<std::uint8_t> entryBytes, bool keptAsIs = false,
               std::optional<std::uint64_t> declared = std::nullopt)
      : name(std::move(entryName)), bytes(std::move(entryBytes)), stored(keptAsIs),
        declaredSize(declared) {}

  std::string name;
  std::vector<std::uint8_t> bytes;
  // Kept as they are instead of deflated.
  bool stored = false;
  // Declares this uncompressed size (and the CRC of that many bytes) while the whole of `bytes`
  // is deflated.
  std::optional<std::uint64_t> declaredSize;
  // Written with a data descriptor (general-purpose bit 3): the local header holds no CRC or
  // sizes, and an encrypted entry's check byte is the high byte of its DOS time.
  bool dataDescriptor = false;
  // That many copies of a byte inserted at an offset of `bytes`, deflated as they stream (a
  // large entry the test never holds whole).
  struct Padding {
    std::size_t offset = 0;
    std::uint64_t count = 0;
    std::uint8_t byte = ' ';
  };
  std::optional<Padding> padding;
};

// The DOS time and date every entry is written with; its time's high byte differs from the
// high byte of the CRCs of the fixtures.
inline constexpr std::uint32_t kEntryDosDate = 0x50215A3Cu;

std::vector<std::uint8_t> bytesOf(std::string_view text);

// The header, then a zip archive of the entries whose offsets count from the header's start;
// every entry encrypted with the password when one is given (traditional PKWARE encryption).
std::vector<std::uint8_t> writeDwfPackage(const std::vector<PackageEntry>& entries,
                                          const std::string& password = std::string(),
                                          std::string_view header = "(DWF V06.00)");

// The entries of a package or zip archive in memory, in directory order.
std::vector<PackageEntry> readPackageEntries(const std::vector<std::uint8_t>& package);

// Where the entry of the name lies in a package in memory, by its local header: the header's
// offset, the offset of its stored bytes and their count as the header declares it; all 0 when
// no local header names the entry.
struct LocalEntry {
  std::size_t header = 0;
  std::size_t data = 0;
  std::size_t stored = 0;
};
LocalEntry findLocalEntry(const std::vector<std::uint8_t>& package, const std::string& name);

std::vector<std::uint8_t> readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A manifest with one ePlot section per element of `sections` (name, title, resource lines).
std::string manifestXml(const std::string& sectionsXml);

} // namespace lumdex::dwf::test
