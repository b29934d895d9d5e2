#include "fileio/dwg/OdDwgObjectRecordWalk.h"

#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/OdDwgInController.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "runtime/objects/OdError.h"

#include <algorithm>

namespace {

// The bytes of a record's data that hold its type, data size and handle.
constexpr OdUInt32 kRecordHeadBytes = 32;

} // namespace

OdRxClass* OdDwgObjectRecordWalk::classOfType(OdUInt32 type) {
  return m_pController->classForType(type);
}

bool OdDwgObjectRecordWalk::recordAt(const OdUInt8* bytes, OdUInt64 end, OdUInt64 at,
                                     Record& record) {
  const OdDb::DwgVersion version = m_pController->dwgVersion();
  // MS: words of 15 bits, lowest first, bit 15 set while another follows; at most two words
  // before 2010, five from 2010 on.
  const int maxWords = version >= OdDb::kAC1024 ? 5 : 2;
  OdUInt64 size = 0;
  OdUInt64 head = at;
  for (int word = 0;; ++word) {
    if (word == maxWords || head + 2 > end)
      return false;
    const OdUInt32 value = OdUInt32(bytes[head]) | (OdUInt32(bytes[head + 1]) << 8);
    head += 2;
    size |= OdUInt64(value & 0x7FFF) << (15 * word);
    if ((value & 0x8000) == 0)
      break;
  }
  // From 2010 on, MC: the size in bits of the record's handle area.
  OdUInt64 handleBits = 0;
  if (version > OdDb::kAC1021) {
    for (int i = 0;; ++i) {
      if (i == 10 || head >= end)
        return false;
      const OdUInt8 byte = bytes[head++];
      handleBits |= OdUInt64(byte & 0x7F) << (7 * i);
      if ((byte & 0x80) == 0)
        break;
    }
  }
  if (size < 3 || size > end || head + size + 2 > end || handleBits > size * 8)
    return false;
  // The head first (type, data size, handle), the CRC of the whole record last.
  m_head.resize(static_cast<OdUInt32>(std::min<OdUInt64>(size, kRecordHeadBytes)));
  std::copy_n(bytes + head, m_head.length(), m_head.asArrayPtr());
  try {
    const OdSmartPtr<OdDwgFileSplitStream> stream = newRecordStream();
    stream->openBuffer(&m_head, m_pController);
    record.objectClass = classOfType(stream->readObjectType());
    if (version >= OdDb::kAC1015 && version <= OdDb::kAC1021 &&
        OdUInt64(OdUInt32(stream->readRawLong())) > size * 8)
      return false;
    record.handle = stream->readDbHandle();
  } catch (const OdError&) {
    return false;
  }
  if (record.handle.isNull() || oddwgCrc16(0xC0C1, bytes + at, head - at + size + 2) != 0)
    return false;
  record.offset = at;
  record.length = head - at + size + 2;
  return true;
}

void OdDwgObjectRecordWalk::walk(const OdUInt8* bytes, OdUInt64 start, OdUInt64 end) {
  OdUInt64 at = start;
  bool inDamage = false;
  Record record;
  while (at < end) {
    if (recordAt(bytes, end, at, record)) {
      inDamage = false;
      recordFound(record);
      at += record.length;
      continue;
    }
    // A damaged record, or bytes between records: reported once where the damage starts.
    if (!inDamage && at != start) {
      const OdUInt64 size =
          (OdUInt64(bytes[at]) | (at + 1 < end ? OdUInt64(bytes[at + 1]) << 8 : 0)) & 0x7FFF;
      damageFound(at, size, size >= 3 && at + 2 + size + 2 <= end);
    }
    inDamage = true;
    bytePassed();
    ++at;
  }
}
