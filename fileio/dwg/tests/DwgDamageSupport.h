#pragma once
// Damaged copies of corpus drawings, made by the tests themselves: bytes of an R13 to 2000 object
// record changed with the record's CRC made right again, or bytes of a 2004 to 2013 data page
// changed with the page's checksums made right again, so that only the readers after the checks
// can find the damage.

#include "fileio/dwg/OdStreamWithCrc.h"
#include "fileio/dwg/r18/OdDwgChecksum32.h"
#include "fileio/dwg/r18/OdDwgR18PagedStream.h"
#include "runtime/OdTypes.h"
#include "runtime/streams/MemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace dwg_test {

namespace damage_detail {

inline OdUInt32 uint32At(const std::vector<OdUInt8>& file, std::size_t at) {
  return OdUInt32(file[at]) | (OdUInt32(file[at + 1]) << 8) | (OdUInt32(file[at + 2]) << 16) |
         (OdUInt32(file[at + 3]) << 24);
}

// A modular char (7 bits a byte, the high bit set while more follow; the last byte's bit 6 is
// the sign when signed).
inline OdInt64 modularChar(const std::vector<OdUInt8>& file, std::size_t& at, bool isSigned) {
  OdUInt64 value = 0;
  for (int shift = 0;; shift += 7) {
    const OdUInt8 byte = file.at(at++);
    if (byte & 0x80) {
      value |= OdUInt64(byte & 0x7F) << shift;
      continue;
    }
    if (isSigned) {
      value |= OdUInt64(byte & 0x3F) << shift;
      return (byte & 0x40) ? -OdInt64(value) : OdInt64(value);
    }
    return OdInt64(value | (OdUInt64(byte & 0x7F) << shift));
  }
}

} // namespace damage_detail

// The file offset of the object map of an R13 to 2000 file (its section locator 2).
inline std::size_t r15ObjectMapOffset(const std::vector<OdUInt8>& file) {
  using namespace damage_detail;
  const OdUInt32 count = uint32At(file, 21);
  for (OdUInt32 i = 0; i < count; ++i) {
    if (file.at(25 + 9 * i) == 2)
      return uint32At(file, 25 + 9 * i + 1);
  }
  return 0;
}

// The file offset of the object record of `handle` in an R13 to 2000 file, by its object map;
// 0 when the map has none.
inline std::size_t r15RecordOffset(const std::vector<OdUInt8>& file, OdUInt64 handle) {
  using namespace damage_detail;
  for (std::size_t page = r15ObjectMapOffset(file);;) {
    const std::size_t size = (std::size_t(file.at(page)) << 8) | file.at(page + 1);
    if (size <= 2)
      return 0;
    OdUInt64 sum = 0;
    OdInt64 offset = 0;
    for (std::size_t at = page + 2; at < page + size;) {
      sum += OdUInt64(modularChar(file, at, false));
      offset += modularChar(file, at, true);
      if (sum == handle)
        return std::size_t(offset);
    }
    page += size + 2;
  }
}

// Replaces bytes of the object's data from byte `at` on and makes the record's CRC right again.
inline void patchR15Object(std::vector<OdUInt8>& file, OdUInt64 handle, std::size_t at,
                           const std::vector<OdUInt8>& bytes) {
  const std::size_t record = r15RecordOffset(file, handle);
  ASSERT_NE(record, 0u);
  std::size_t size = file.at(record) | (std::size_t(file.at(record + 1)) << 8);
  std::size_t data = record + 2;
  if (size & 0x8000) {
    size = (size & 0x7FFF) |
           ((std::size_t(file.at(record + 2)) | (std::size_t(file.at(record + 3)) << 8)) << 15);
    data += 2;
  }
  ASSERT_LE(at + bytes.size(), size);
  std::copy(bytes.begin(), bytes.end(), file.begin() + std::ptrdiff_t(data + at));
  const OdUInt16 crc = oddwgCrc16(0xC0C1, file.data() + record, data + size - record);
  file.at(data + size) = OdUInt8(crc & 0xFF);
  file.at(data + size + 1) = OdUInt8(crc >> 8);
}

// Replaces bytes of the object map of an R13 to 2000 file (file offsets, each in a page of the
// map) and writes the CRC of each page changed again (big-endian, after the page, over its size
// and entries).
inline void patchR15ObjectMap(std::vector<OdUInt8>& file,
                              const std::vector<std::pair<std::size_t, OdUInt8>>& bytes) {
  std::vector<bool> patched(bytes.size(), false);
  for (std::size_t page = r15ObjectMapOffset(file); page != 0;) {
    const std::size_t size = (std::size_t(file.at(page)) << 8) | file.at(page + 1);
    if (size <= 2)
      break;
    bool changed = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i].first >= page + 2 && bytes[i].first < page + size) {
        file.at(bytes[i].first) = bytes[i].second;
        patched[i] = changed = true;
      }
    }
    if (changed) {
      const OdUInt16 crc = oddwgCrc16(0xC0C1, file.data() + page, size);
      file.at(page + size) = OdUInt8(crc >> 8);
      file.at(page + size + 1) = OdUInt8(crc & 0xFF);
    }
    page += size + 2;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i)
    ASSERT_TRUE(patched[i]) << "not in the object map: " << bytes[i].first;
}

// Replaces stored bytes of the data page at `pageOffset` (a file offset) from byte `at` of its
// stored data on and writes the page's data and header checksums again (a page without
// encryption).
inline void patchR18Page(std::vector<OdUInt8>& file, OdUInt64 pageOffset, std::size_t at,
                         const std::vector<OdUInt8>& bytes) {
  const OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createWithPageSize(4096);
  stream->putBytes(file.data(), static_cast<OdUInt32>(file.size()));
  OdDwgR18DataPageHeader header = oddbReadR18DataPageHeader(*stream, pageOffset);
  const std::size_t data = std::size_t(pageOffset) + OdDwgR18DataPageHeader::kSize;
  ASSERT_LE(at + bytes.size(), header.storedSize);
  std::copy(bytes.begin(), bytes.end(), file.begin() + std::ptrdiff_t(data + at));
  header.dataChecksum = oddbAdler32(0, file.data() + data, header.storedSize);
  header.headerChecksum = header.checksum(header.dataChecksum);
  oddbWriteR18DataPageHeader(header, *stream, pageOffset);
  stream->seek(static_cast<OdInt64>(pageOffset), OdSeek::kFromStart);
  stream->getBytes(file.data() + pageOffset, OdDwgR18DataPageHeader::kSize);
}

// 16 stored bytes of the 2004-2013 data page at `pageOffset` inverted from `at`, an offset in the
// page's stored data, its checksums written again: only the content is wrong.
inline void invertR18PageBytes(std::vector<OdUInt8>& file, OdUInt64 pageOffset, std::size_t at) {
  const std::size_t data = std::size_t(pageOffset) + OdDwgR18DataPageHeader::kSize;
  ASSERT_LE(data + at + 16, file.size());
  std::vector<OdUInt8> bytes(file.begin() + std::ptrdiff_t(data + at),
                             file.begin() + std::ptrdiff_t(data + at + 16));
  for (OdUInt8& byte : bytes)
    byte ^= 0xFF;
  patchR18Page(file, pageOffset, at, bytes);
}

// The file `source` changed by `damage`, written to `target`.
inline void writeDamagedCopy(const std::filesystem::path& source,
                             const std::filesystem::path& target,
                             const std::function<void(std::vector<OdUInt8>&)>& damage) {
  std::ifstream in(source, std::ios::binary);
  std::vector<OdUInt8> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty()) << source;
  damage(bytes);
  if (::testing::Test::HasFatalFailure())
    return;
  std::ofstream(target, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// libredwg/2004/Line.dwg with every page that holds an object record damaged (checksums right):
// no record of the drawing can be read.
inline void damageEveryRecordPageOfLine2004(std::vector<OdUInt8>& bytes) {
  for (const OdUInt64 page : {0x77E0, 0x9900, 0x9E00, 0xB540, 0xDDC0})
    invertR18PageBytes(bytes, page, 0x40);
}

namespace damage_detail {

// The bits of an R13 to 2000 classes section: BS, TV (a BS count of 8-bit characters) and B.
class ClassBits {
public:
  explicit ClassBits(const std::vector<OdUInt8>& bytes) : m_bytes(bytes) {}
  std::size_t position() const { return m_at; }
  unsigned bits(int count) {
    unsigned value = 0;
    for (int i = 0; i < count; ++i, ++m_at)
      value = (value << 1) | ((m_bytes.at(m_at >> 3) >> (7 - (m_at & 7))) & 1u);
    return value;
  }
  unsigned bitShort() {
    switch (bits(2)) {
    case 0: {
      const unsigned low = bits(8);
      return low | (bits(8) << 8);
    }
    case 1:
      return bits(8);
    case 2:
      return 0;
    default:
      return 256;
    }
  }
  std::string text() {
    std::string chars(bitShort(), '\0');
    for (char& c : chars)
      c = char(bits(8));
    return chars;
  }

private:
  const std::vector<OdUInt8>& m_bytes;
  std::size_t m_at = 0;
};

class ClassBitWriter {
public:
  void bits(unsigned value, int count) {
    for (int i = count - 1; i >= 0; --i)
      m_bits.push_back(((value >> i) & 1u) != 0);
  }
  void bitShort(unsigned value) {
    if (value == 0) {
      bits(2, 2);
    } else if (value == 256) {
      bits(3, 2);
    } else if (value < 256) {
      bits(1, 2);
      bits(value, 8);
    } else {
      bits(0, 2);
      bits(value & 0xFF, 8);
      bits(value >> 8, 8);
    }
  }
  void text(const std::string& chars) {
    bitShort(unsigned(chars.size()));
    for (const char c : chars)
      bits(OdUInt8(c), 8);
  }
  std::vector<OdUInt8> bytes(std::size_t size) const {
    std::vector<OdUInt8> out(size, 0);
    for (std::size_t i = 0; i < m_bits.size() && i / 8 < size; ++i)
      out[i / 8] |= OdUInt8(m_bits[i] ? 0x80 >> (i & 7) : 0);
    return out;
  }
  std::size_t bitCount() const { return m_bits.size(); }

private:
  std::vector<bool> m_bits;
};

} // namespace damage_detail

// The file offset of the classes section of an R13 to 2000 file (its start sentinel), by the file
// header's locator; 0 when it has none. The data's size follows the sentinel, the data the size.
inline std::size_t r15ClassesSection(const std::vector<OdUInt8>& file) {
  using namespace damage_detail;
  std::size_t address = 0;
  for (OdUInt32 i = 0; i < uint32At(file, 21); ++i) {
    if (file.at(25 + 9 * i) == 1)
      address = uint32At(file, 25 + 9 * i + 1);
  }
  return address;
}

// A class record of the classes section of an R13 to 2000 file; the names end in their
// terminator.
struct R15ClassRecord {
  unsigned number = 0, flags = 0;
  std::string names[3]; // application, class, DXF
  unsigned wasProxy = 0, itemClassId = 0;
};

// The class records of an R13 to 2000 file changed by `edit` and written again in their place;
// the section's CRC written again with `rewriteCrc`, else left as it was (the section then fails
// its CRC).
inline void editR15ClassRecords(std::vector<OdUInt8>& file,
                                const std::function<void(std::vector<R15ClassRecord>&)>& edit,
                                bool rewriteCrc) {
  using namespace damage_detail;
  const std::size_t address = r15ClassesSection(file);
  ASSERT_NE(address, 0u);
  const std::size_t size = uint32At(file, address + 16);
  const std::size_t data = address + 20;
  const std::vector<OdUInt8> section(file.begin() + std::ptrdiff_t(data),
                                     file.begin() + std::ptrdiff_t(data + size));
  std::vector<R15ClassRecord> records;
  ClassBits bits(section);
  while (bits.position() + 8 < size * 8) {
    R15ClassRecord record;
    record.number = bits.bitShort();
    record.flags = bits.bitShort();
    for (std::string& name : record.names)
      name = bits.text();
    record.wasProxy = bits.bits(1);
    record.itemClassId = bits.bitShort();
    records.push_back(record);
  }
  edit(records);
  ClassBitWriter writer;
  for (const R15ClassRecord& record : records) {
    writer.bitShort(record.number);
    writer.bitShort(record.flags);
    for (const std::string& name : record.names)
      writer.text(name);
    writer.bits(record.wasProxy, 1);
    writer.bitShort(record.itemClassId);
  }
  ASSERT_LE(writer.bitCount(), size * 8);
  const std::vector<OdUInt8> written = writer.bytes(size);
  std::copy(written.begin(), written.end(), file.begin() + std::ptrdiff_t(data));
  if (!rewriteCrc)
    return;
  const OdUInt16 crc = oddwgCrc16(0xC0C1, file.data() + address + 16, size + 4);
  file.at(data + size) = OdUInt8(crc & 0xFF);
  file.at(data + size + 1) = OdUInt8(crc >> 8);
}

// The record of the class name (its stored name ends in its terminator); end() for none.
inline std::vector<R15ClassRecord>::iterator r15ClassNamed(std::vector<R15ClassRecord>& records,
                                                           const std::string& name) {
  return std::find_if(records.begin(), records.end(), [&](const R15ClassRecord& record) {
    return record.names[1] == name + std::string(1, '\0');
  });
}

// The names (application, class, DXF) of the two classes swapped in the classes section of an R13
// to 2000 file, the section's CRC written again: the section is whole, only its content is wrong.
inline void swapR15ClassNames(std::vector<OdUInt8>& file, const std::string& first,
                              const std::string& second) {
  editR15ClassRecords(
      file,
      [&](std::vector<R15ClassRecord>& records) {
        const auto one = r15ClassNamed(records, first);
        const auto other = r15ClassNamed(records, second);
        ASSERT_NE(one, records.end());
        ASSERT_NE(other, records.end());
        for (int i = 0; i < 3; ++i)
          std::swap(one->names[i], other->names[i]);
      },
      true);
}

} // namespace dwg_test
