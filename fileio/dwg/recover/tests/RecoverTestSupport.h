#pragma once
// Test support of recover mode: damaged copies of R13-R2000 corpus drawings made in memory (the
// file header's locators, the second file header, object-map pages and object records found and
// changed in place), the recover of a copy with every printed line kept in order, and the
// entity counts of a database.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbAuditInfo.h"
#include "database/entities/base/OdDbEntity.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "fileio/dwg/tests/DwgTestSupport.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace recover_test {

using namespace dwg_test;

// Every line printed through it, in order: "error: name | value | validation | default" and
// "info: text".
class LogAuditInfo : public OdDbAuditInfo {
public:
  using OdDbAuditInfo::printError;
  void printError(const OdString& name, const OdString& value, const OdString& validation,
                  const OdString& defaultValue) override {
    m_lines.push_back("error: " + odTestPrintable(name) + " | " + odTestPrintable(value) + " | " +
                      odTestPrintable(validation) + " | " + odTestPrintable(defaultValue));
  }
  void printInfo(const OdString& text) override {
    m_lines.push_back("info: " + odTestPrintable(text));
  }

  // The lines up to the audit of the recovered database: the recover's own.
  std::vector<std::string> recoverLines() const {
    const auto audit = std::find(m_lines.begin(), m_lines.end(), "info: Audit recovered Database.");
    return {m_lines.begin(), audit};
  }
  // The recover's findings (error lines before the audit).
  std::vector<std::string> findings() const {
    std::vector<std::string> errors;
    for (const std::string& line : recoverLines()) {
      if (line.rfind("error: ", 0) == 0)
        errors.push_back(line.substr(7));
    }
    return errors;
  }
  bool has(const std::string& line) const {
    return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
  }
  // Whether a finding of the recover contains the text.
  bool found(const std::string& text) const {
    const std::vector<std::string> errors = findings();
    return std::any_of(errors.begin(), errors.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
  }

  std::vector<std::string> m_lines;
};

// The outcome of a recover: the database (null after an error), the error code and the lines.
struct Recovered {
  OdDbDatabasePtr database;
  OdResult error = eOk;
  LogAuditInfo log;
};

inline void recoverInto(Recovered& result, OdDbHostAppServices& host,
                        const std::vector<OdUInt8>& bytes) {
  try {
    result.database = host.recoverDrawingStream(memoryStream(bytes).get(), &result.log);
  } catch (const OdError& error) {
    result.error = error.code();
  }
}

// Little-endian and big-endian fields of the copy.
inline OdUInt32 getLong(const std::vector<OdUInt8>& bytes, std::size_t at) {
  return OdUInt32(bytes[at]) | (OdUInt32(bytes[at + 1]) << 8) | (OdUInt32(bytes[at + 2]) << 16) |
         (OdUInt32(bytes[at + 3]) << 24);
}
inline void setLong(std::vector<OdUInt8>& bytes, std::size_t at, OdUInt32 value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<OdUInt8>(value >> (8 * i));
}
inline OdUInt16 getShort(const std::vector<OdUInt8>& bytes, std::size_t at) {
  return static_cast<OdUInt16>(bytes[at] | (bytes[at + 1] << 8));
}

// The file header's locator record of the number: the offset of the record in the file.
inline std::size_t locatorAt(const std::vector<OdUInt8>& bytes, OdUInt8 number) {
  const OdUInt32 count = getLong(bytes, 21);
  for (OdUInt32 i = 0; i < count; ++i) {
    const std::size_t at = 25 + 9 * i;
    if (bytes[at] == number)
      return at;
  }
  ADD_FAILURE() << "no locator " << int(number);
  return 0;
}
inline OdUInt32 locatorAddress(const std::vector<OdUInt8>& bytes, OdUInt8 number) {
  return getLong(bytes, locatorAt(bytes, number) + 1);
}
inline OdUInt32 locatorSize(const std::vector<OdUInt8>& bytes, OdUInt8 number) {
  return getLong(bytes, locatorAt(bytes, number) + 5);
}

// The first offset of the 16 bytes in the copy; 0 when they do not occur.
inline std::size_t findBytes(const std::vector<OdUInt8>& bytes, const OdUInt8* pattern) {
  const auto found = std::search(bytes.begin(), bytes.end(), pattern, pattern + 16);
  return found == bytes.end() ? 0 : std::size_t(found - bytes.begin());
}

constexpr OdUInt8 kSecondHeaderSentinel[16] = {0xD4, 0x7B, 0x21, 0xCE, 0x28, 0x93, 0x9F, 0xBF,
                                               0x53, 0x24, 0x40, 0x09, 0x12, 0x3C, 0xAA, 0x01};

// Destroys the second file header: its sentinel and its stored size become zero bytes.
inline void destroySecondHeader(std::vector<OdUInt8>& bytes) {
  const std::size_t at = findBytes(bytes, kSecondHeaderSentinel);
  ASSERT_NE(at, 0u);
  std::fill(bytes.begin() + at, bytes.begin() + at + 20, OdUInt8(0));
}

// The pages of the object map: the offset of each page, its size field counting itself.
struct MapPage {
  std::size_t offset = 0;
  std::size_t size = 0;
};
inline std::vector<MapPage> mapPages(const std::vector<OdUInt8>& bytes) {
  std::vector<MapPage> pages;
  std::size_t at = locatorAddress(bytes, 2);
  for (;;) {
    const std::size_t size = (std::size_t(bytes[at]) << 8) | bytes[at + 1];
    if (size <= 2)
      break;
    pages.push_back({at, size});
    at += size + 2;
  }
  return pages;
}

// The offset of each object's record by handle, as the object map gives them; with `entries`,
// the offset of each handle's entry in the map instead.
inline std::map<OdUInt64, std::size_t> objectOffsets(const std::vector<OdUInt8>& bytes,
                                                     bool entries = false) {
  std::map<OdUInt64, std::size_t> offsets;
  for (const MapPage& page : mapPages(bytes)) {
    std::size_t at = page.offset + 2;
    OdUInt64 handle = 0;
    OdInt64 offset = 0;
    while (at < page.offset + page.size) {
      const std::size_t entry = at;
      OdUInt64 delta = 0;
      for (int shift = 0;; shift += 7) {
        const OdUInt8 byte = bytes[at++];
        delta |= OdUInt64(byte & 0x7F) << shift;
        if (!(byte & 0x80))
          break;
      }
      OdInt64 signedDelta = 0;
      for (int shift = 0;; shift += 7) {
        const OdUInt8 byte = bytes[at++];
        if (byte & 0x80) {
          signedDelta |= OdInt64(byte & 0x7F) << shift;
          continue;
        }
        signedDelta |= OdInt64(byte & 0x3F) << shift;
        if (byte & 0x40)
          signedDelta = -signedDelta;
        break;
      }
      handle += delta;
      offset += signedDelta;
      offsets[handle] = entries ? entry : std::size_t(offset);
    }
  }
  return offsets;
}

// An object record: the offset of its data (after the size field) and the data's size.
struct ObjectRecord {
  std::size_t data = 0;
  std::size_t size = 0;
};
inline ObjectRecord objectRecord(const std::vector<OdUInt8>& bytes, std::size_t offset) {
  OdUInt32 size = getShort(bytes, offset);
  std::size_t data = offset + 2;
  if (size & 0x8000) {
    size = (size & 0x7FFF) | (OdUInt32(getShort(bytes, data) & 0x7FFF) << 15);
    data += 2;
  }
  return {data, size};
}

// Writes the CRC of the record (size field and data) after its data.
inline void fixRecordCrc(std::vector<OdUInt8>& bytes, std::size_t offset) {
  const ObjectRecord record = objectRecord(bytes, offset);
  const OdUInt16 crc =
      oddwgCrc16(0xC0C1, bytes.data() + offset, record.data - offset + record.size);
  bytes[record.data + record.size] = static_cast<OdUInt8>(crc);
  bytes[record.data + record.size + 1] = static_cast<OdUInt8>(crc >> 8);
}

// The type number of a record (a BS at its first bit); only the one-byte form (code 01).
inline OdUInt16 recordType(const std::vector<OdUInt8>& bytes, const ObjectRecord& record) {
  const OdUInt8 first = bytes[record.data];
  EXPECT_EQ(first >> 6, 1) << "not a one-byte type";
  return static_cast<OdUInt16>(((first & 0x3F) << 2) | (bytes[record.data + 1] >> 6));
}
inline void setRecordType(std::vector<OdUInt8>& bytes, const ObjectRecord& record, OdUInt8 type) {
  bytes[record.data] = static_cast<OdUInt8>(0x40 | (type >> 2));
  bytes[record.data + 1] = static_cast<OdUInt8>((bytes[record.data + 1] & 0x3F) | (type << 6));
}

// The number of objects of each class a database holds (erased ones not counted), for the
// entity classes only when `entitiesOnly` is set.
inline std::map<std::string, int> classCounts(OdDbDatabase* database, bool entitiesOnly) {
  std::vector<OdDbObjectId> ids;
  for (OdDbHandleTreeIterator it(*OdDbDatabaseImpl::getImpl(database)->objectMap()); !it.done();
       it.next())
    ids.emplace_back(it.stub());
  std::map<std::string, int> counts;
  for (const OdDbObjectId& id : ids) {
    const OdDbObjectPtr object = id.openObjectOrNull();
    if (object.isNull() || (entitiesOnly && OdDbEntity::cast(object).isNull()))
      continue;
    ++counts[odTestPrintable(object->getRxClass()->name())];
  }
  return counts;
}

// The classes whose objects a normal read keeps as proxies: least forms without a reader yet.
inline std::set<std::string> proxiedClasses(OdDbDatabase* database) {
  std::vector<OdDbObjectId> ids;
  for (OdDbHandleTreeIterator it(*OdDbDatabaseImpl::getImpl(database)->objectMap()); !it.done();
       it.next())
    ids.emplace_back(it.stub());
  std::set<std::string> classes;
  for (const OdDbObjectId& id : ids) {
    const OdDbObjectPtr object = id.openObjectOrNull();
    if (object.isNull())
      continue;
    const OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object);
    if (impl->isProxy() && impl->proxyOriginalClass())
      classes.insert(odTestPrintable(impl->proxyOriginalClass()->name()));
  }
  return classes;
}

// Entity counts without the classes given and without proxies and texts (a recover keeps least
// forms as what they are, or replaces them by erased texts).
inline std::map<std::string, int> countsWithout(std::map<std::string, int> counts,
                                                const std::set<std::string>& leftOut) {
  for (auto it = counts.begin(); it != counts.end();) {
    if (leftOut.count(it->first) || it->first.rfind("AcDbProxy", 0) == 0)
      it = counts.erase(it);
    else
      ++it;
  }
  return counts;
}

} // namespace recover_test
