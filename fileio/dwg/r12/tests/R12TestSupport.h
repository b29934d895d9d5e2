#pragma once
// Test support of the R12 loaders: small R12 files built in memory (header with its descriptors
// and CRC, entity records with theirs, table records, blocks and the second header), readers that
// record the frames they are given, and reader tables installed for the life of a scope.

#include "database/entities/base/OdDbEntity.h"
#include "fileio/dwg/OdDwgR12Tables.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "fileio/dwg/r12/OdDwgR12FileLoader.h"
#include "fileio/dwg/r12/OdR12DwgFiler.h"
#include "fileio/dwg/tests/DwgTestSupport.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace r12_test {

using namespace dwg_test;
using Bytes = std::vector<OdUInt8>;

// Keeps the texts of the warnings it is given; no progress meter.
class R12WarningHost : public RecordingHost {
public:
  using RecordingHost::warning;
  void warning(const char*, const OdString& text) override {
    m_texts.push_back(odTestPrintable(text));
  }
  OdDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
  std::vector<std::string> m_texts;
};

inline void putShort(Bytes& bytes, std::size_t at, OdUInt16 value) {
  bytes[at] = OdUInt8(value);
  bytes[at + 1] = OdUInt8(value >> 8);
}
inline void putLong(Bytes& bytes, std::size_t at, OdUInt32 value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = OdUInt8(value >> (8 * i));
}
inline void putDouble(Bytes& bytes, std::size_t at, double value) {
  OdUInt64 bits = 0;
  std::memcpy(&bits, &value, 8);
  for (int i = 0; i < 8; ++i)
    bytes[at + i] = OdUInt8(bits >> (8 * i));
}
inline void appendShort(Bytes& bytes, OdUInt16 value) {
  bytes.push_back(OdUInt8(value));
  bytes.push_back(OdUInt8(value >> 8));
}
inline void appendLong(Bytes& bytes, OdUInt32 value) {
  for (int i = 0; i < 4; ++i)
    bytes.push_back(OdUInt8(value >> (8 * i)));
}
inline OdUInt16 getShort(const Bytes& bytes, std::size_t at) {
  return OdUInt16(bytes[at] | (bytes[at + 1] << 8));
}
inline OdUInt32 getLong(const Bytes& bytes, std::size_t at) {
  return OdUInt32(bytes[at]) | (OdUInt32(bytes[at + 1]) << 8) | (OdUInt32(bytes[at + 2]) << 16) |
         (OdUInt32(bytes[at + 3]) << 24);
}

inline void append(Bytes& to, const Bytes& bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}
// A handle as an R12 file stores it: 8 bytes, most significant first.
inline Bytes handleBytes(OdUInt64 handle) {
  Bytes bytes(8);
  for (int i = 0; i < 8; ++i)
    bytes[i] = OdUInt8(handle >> (8 * (7 - i)));
  return bytes;
}

constexpr OdUInt8 kEntitiesBegin[16] = {0xC4, 0x6E, 0x68, 0x54, 0xF8, 0x6E, 0x33, 0x30,
                                        0x63, 0x3E, 0xC1, 0x85, 0x2A, 0xDC, 0x94, 0x01};
constexpr OdUInt8 kEntitiesEnd[32] = {
    0x3B, 0x91, 0x97, 0xAB, 0x07, 0x91, 0xCC, 0xCF, 0x9C, 0xC1, 0x3E, 0x7A, 0xD5, 0x23, 0x6B, 0xFE,
    0xDB, 0xEF, 0xB3, 0xF0, 0xC7, 0x3E, 0x6D, 0xA6, 0xC9, 0xB6, 0x24, 0x5C, 0x4C, 0x6F, 0x32, 0xCB};
constexpr OdUInt8 kSecondHeaderSentinel[64] = {
    0x8D, 0xD4, 0x82, 0x13, 0xC1, 0x73, 0x77, 0x93, 0x85, 0x8D, 0xF5, 0x02, 0x37, 0x93, 0x7B, 0xD9,
    0xD5, 0xF9, 0xD3, 0xBB, 0x0A, 0xA9, 0x69, 0xA6, 0xCD, 0x1C, 0x87, 0xC7, 0xEE, 0x80, 0x4B, 0x17,
    0x2A, 0x06, 0x2C, 0x44, 0xF5, 0x56, 0x96, 0x59, 0x32, 0xE3, 0x78, 0x38, 0x11, 0x7F, 0xB4, 0xE8,
    0x29, 0x8D, 0xD1, 0x49, 0xA9, 0x73, 0x1F, 0xEA, 0x99, 0xDE, 0x32, 0xF9, 0x4D, 0x0A, 0xE0, 0x19};

// Header offsets of AC1009.
constexpr std::size_t kHeaderLength = 1727;
constexpr std::size_t kLevelAt = 0x11;
constexpr std::size_t kLayerIndexAt = 0x14A;
constexpr std::size_t kLinetypeIndexAt = 0x31D;
constexpr std::size_t kTextStyleIndexAt = 0x18E;
constexpr std::size_t kUcsIndexAt = 0x510;
constexpr std::size_t kDimStyleIndexAt = 0x52C;
constexpr std::size_t kPaperUcsIndexAt = 0x62F;
constexpr std::size_t kTextSizeAt = 0x13A;
constexpr std::size_t kViewCenterAt = 0xC8;
constexpr std::size_t kViewSizeAt = 0xE0;
constexpr std::size_t kIconModeAt = 0x50E;
constexpr std::size_t kLensLengthAt = 0x45B;
constexpr std::size_t kVisRetainAt = 0x6BB;
constexpr std::size_t kHeaderCrcAt = 0x6BD;
// The descriptor of each table number.
constexpr std::size_t kDescriptorAt[11] = {0,     0x2C,  0x4A,  0x36,  0x40, 0x54,
                                           0x3EF, 0x500, 0x512, 0x522, 0x69F};
// The record size of each table number in AC1009 files.
constexpr OdUInt16 kRecordSize[11] = {0, 45, 191, 41, 198, 153, 109, 253, 37, 324, 43};

// An R12 file put together from its parts; build() lays them out as the writers of the format do:
// header, entities section between its sentinels, the ten tables, the blocks section, the second
// header.
class R12File {
public:
  explicit R12File(int version = 16) : m_version(version) {}

  int version() const { return m_version; }
  bool hasCrc() const { return m_version >= 14; }

  // An entity record: type (bit 7 deleted), body, layer index, second word, flags; the record
  // length and, from AC1007 on, the CRC are filled in.
  Bytes entity(OdUInt8 type, const Bytes& body = {}, OdInt16 layer = 0, OdUInt16 word = 0,
               OdUInt8 flags = 0) const {
    Bytes record = {type, flags, 0, 0};
    appendShort(record, OdUInt16(layer));
    appendShort(record, word);
    record.insert(record.end(), body.begin(), body.end());
    putShort(record, 2, OdUInt16(record.size() + (hasCrc() ? 2 : 0)));
    if (hasCrc()) {
      const OdUInt16 crc = oddwgCrc16(0xC0C1, record.data(), record.size());
      appendShort(record, crc);
    }
    return record;
  }
  // A jump record to the raw target word.
  static Bytes jump(OdUInt32 target) {
    Bytes record = {18, 0, 8, 0};
    appendLong(record, target);
    return record;
  }

  // A table record: flags, 32-byte name, from AC1007 on the xref block index, then `rest`.
  void addRecord(int table, OdUInt8 flags, const std::string& name, const Bytes& rest = {},
                 OdInt16 xrefBlock = -1) {
    Bytes record = {flags};
    Bytes text(32, 0);
    std::memcpy(text.data(), name.data(), std::min<std::size_t>(name.size(), 32));
    record.insert(record.end(), text.begin(), text.end());
    if (m_version >= 14)
      appendShort(record, OdUInt16(xrefBlock));
    record.insert(record.end(), rest.begin(), rest.end());
    const std::size_t size = recordSize(table);
    record.resize(std::max(record.size(), size), 0);
    record.resize(size);
    if (m_version >= 16)
      fixRecordCrc(record, 0, table, size);
    m_tables[table].push_back(record);
  }
  std::size_t recordSize(int table) const {
    return m_recordSizes[table] ? m_recordSizes[table] : kRecordSize[table];
  }
  void setRecordSize(int table, OdUInt16 size) { m_recordSizes[table] = size; }

  // The parts of the file.
  Bytes m_entities;
  // The entity lists of the blocks, each starting with its BLOCK record.
  std::vector<Bytes> m_blocks;
  bool m_secondHeader = false;

  // Offsets known after build().
  std::size_t m_entitiesStart = 0;
  std::size_t m_entitiesEnd = 0;
  std::size_t m_blocksStart = 0;
  std::size_t m_tableAt[11] = {};
  std::vector<std::size_t> m_blockOffsets;
  std::size_t m_secondHeaderAt = 0;

  // The header fields written besides the layout, by offset.
  std::vector<std::pair<std::size_t, Bytes>> m_fields;
  void setShort(std::size_t at, OdUInt16 value) {
    Bytes bytes(2);
    putShort(bytes, 0, value);
    m_fields.emplace_back(at, bytes);
  }
  void setLong(std::size_t at, OdUInt32 value) {
    Bytes bytes(4);
    putLong(bytes, 0, value);
    m_fields.emplace_back(at, bytes);
  }
  void setDouble(std::size_t at, double value) {
    Bytes bytes(8);
    putDouble(bytes, 0, value);
    m_fields.emplace_back(at, bytes);
  }
  OdUInt16 m_level = 205;

  Bytes build() {
    const std::size_t headerLength = headerLengthOf(m_version);
    Bytes file(headerLength, 0);
    const std::string release = "AC100" + std::to_string(m_version - 7);
    std::memcpy(file.data(), release.data(), 6);
    putShort(file, kLevelAt, m_level);
    // What a written file holds: a view height, a lens length, VISRETAIN on, no current layer,
    // text style, dimension style or UCS, the current linetype ByLayer.
    putDouble(file, kViewSizeAt, 9.0);
    for (std::size_t at :
         {kLayerIndexAt, kTextStyleIndexAt, kUcsIndexAt, kDimStyleIndexAt, kPaperUcsIndexAt}) {
      if (at + 2 <= headerLength)
        putShort(file, at, 0xFFFF);
    }
    putShort(file, kLinetypeIndexAt, 32767);
    if (headerLength > kVisRetainAt) {
      putDouble(file, kLensLengthAt, 50.0);
      putShort(file, kVisRetainAt, 1);
    }

    file.insert(file.end(), std::begin(kEntitiesBegin), std::end(kEntitiesBegin));
    m_entitiesStart = file.size();
    file.insert(file.end(), m_entities.begin(), m_entities.end());
    m_entitiesEnd = file.size();
    file.insert(file.end(), std::begin(kEntitiesEnd), std::end(kEntitiesEnd));
    for (int table = 1; table <= 10; ++table) {
      m_tableAt[table] = file.size();
      for (const Bytes& record : m_tables[table])
        file.insert(file.end(), record.begin(), record.end());
    }
    m_blocksStart = file.size();
    m_blockOffsets.clear();
    for (const Bytes& block : m_blocks) {
      m_blockOffsets.push_back(file.size() - m_blocksStart);
      file.insert(file.end(), block.begin(), block.end());
    }
    const std::size_t blocksSize = file.size() - m_blocksStart;

    putLong(file, 0x14, OdUInt32(m_entitiesStart));
    putLong(file, 0x18, OdUInt32(m_entitiesEnd));
    putLong(file, 0x1C, OdUInt32(m_blocksStart));
    putLong(file, 0x20, OdUInt32(blocksSize) | 0x40000000u);
    putLong(file, 0x24, 0);
    putLong(file, 0x28, 0x80000000u);
    for (int table = 1; table <= 10; ++table) {
      const std::size_t at = kDescriptorAt[table];
      if (at + 10 > headerLength)
        continue;
      putShort(file, at, OdUInt16(recordSize(table)));
      putLong(file, at + 2, OdUInt32(m_tables[table].size()));
      putLong(file, at + 6, OdUInt32(m_tableAt[table]));
    }
    for (const auto& field : m_fields)
      std::copy(field.second.begin(), field.second.end(), file.begin() + field.first);

    if (m_secondHeader) {
      m_secondHeaderAt = file.size();
      file.insert(file.end(), std::begin(kSecondHeaderSentinel), std::end(kSecondHeaderSentinel));
      appendShort(file, 16);
      appendShort(file, 138);
      appendLong(file, OdUInt32(m_entitiesStart));
      appendLong(file, OdUInt32(m_entitiesEnd));
      appendLong(file, OdUInt32(m_blocksStart));
      appendLong(file, OdUInt32(m_blocksStart + blocksSize));
      appendShort(file, 0);
      for (int i = 0; i < 8; ++i)
        file.push_back(0);
      appendShort(file, 10);
      // Second-header table numbers of tables 1 to 10.
      constexpr OdUInt16 kCodes[11] = {0, 1, 5, 2, 3, 6, 7, 8, 9, 10, 11};
      for (int table = 1; table <= 10; ++table) {
        appendShort(file, kCodes[table]);
        appendShort(file, OdUInt16(recordSize(table)));
        appendShort(file, OdUInt16(m_tables[table].size()));
        appendLong(file, OdUInt32(m_tableAt[table]));
      }
    }
    if (m_version >= 14)
      fixHeaderCrc(file);
    return file;
  }

  // AC1009 table records end in their CRC: from the first byte, XOR the table's mask.
  static void fixRecordCrc(Bytes& bytes, std::size_t at, int table, std::size_t size) {
    if (size <= 2 || at + size > bytes.size())
      return;
    const OdUInt16 crc = OdUInt16(oddwgCrc16(0, bytes.data() + at, size - 2) ^
                                  oddwgR12RecordCrcMask(oddwgR12RecordKinds[table]));
    putShort(bytes, at + size - 2, crc);
  }

  // The header's CRC over its first 1725 bytes.
  static void fixHeaderCrc(Bytes& file) {
    const OdUInt16 crc = OdUInt16(oddwgCrc16(0, file.data(), kHeaderCrcAt) ^ 0x6718);
    putShort(file, kHeaderCrcAt, crc);
  }

  static std::size_t headerLengthOf(int version) {
    if (version >= 14)
      return kHeaderLength;
    if (version >= 12)
      return 1310;
    if (version >= 11)
      return 1007;
    return 981;
  }

private:
  int m_version;
  std::vector<Bytes> m_tables[11];
  OdUInt16 m_recordSizes[11] = {};
};

// What a reader was given: the entity type, whether the list read is the entities section, the
// record's start and the body's size.
struct Frame {
  int type = 0;
  bool entitiesSection = false;
  OdUInt64 start = 0;
  OdUInt64 bodySize = 0;
  bool operator==(const Frame&) const = default;
};

// The frames the recording readers were given, in order.
inline std::vector<Frame>& recordedFrames() {
  static std::vector<Frame> frames;
  return frames;
}

inline void recordFrame(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer, OdSmartPtr<OdDbEntity>&) {
  Frame frame;
  frame.type = loader.m_entityType;
  frame.entitiesSection = loader.m_owners[0] != loader.m_owners[1];
  frame.start = loader.m_entityStart;
  frame.bodySize = filer.bitsLeft() / 8;
  recordedFrames().push_back(frame);
}

// Installs readers for the life of the scope; the previous ones come back at its end.
class ReaderScope {
public:
  ReaderScope() = default;
  ReaderScope(const ReaderScope&) = delete;
  ReaderScope& operator=(const ReaderScope&) = delete;
  ~ReaderScope() {
    for (auto it = m_entities.rbegin(); it != m_entities.rend(); ++it)
      oddwgSetR12EntityReader(it->first, it->second);
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it)
      oddwgSetR12RecordReader(it->first, it->second);
    recordedFrames().clear();
  }
  void entity(OdInt32 type, OdDwgR12EntityReader reader) {
    m_entities.emplace_back(type, oddwgSetR12EntityReader(type, reader));
  }
  // The recording reader for every entity type.
  void recordAll() {
    recordedFrames().clear();
    for (OdInt32 type = 1; type <= 24; ++type)
      entity(type, &recordFrame);
  }
  void record(OdInt32 table, OdDwgR12RecordReader reader) {
    m_records.emplace_back(table, oddwgSetR12RecordReader(table, reader));
  }

private:
  std::vector<std::pair<OdInt32, OdDwgR12EntityReader>> m_entities;
  std::vector<std::pair<OdInt32, OdDwgR12RecordReader>> m_records;
};

} // namespace r12_test
