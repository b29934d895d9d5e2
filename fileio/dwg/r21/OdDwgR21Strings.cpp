/*
 * Reads and writes counted UTF-16 text, assembling each unit from bytes so that the result does
 * not depend on the host's byte order. The 16-bit form counts units including a terminator, the
 * 32-bit form counts bytes and has none. Each reader turns its prefix into a number of units for
 * readUnits, and each writer emits the prefix before writeUnits adds the text.
 */
#include "fileio/dwg/r21/OdDwgR21Strings.h"

#include "runtime/objects/OdError.h"
#include "runtime/streams/OdStreamBuf.h"

#include <vector>

namespace {

// Consumes `units` from the stream but returns only the first `kept`, which must not exceed
// `units` because it bounds the indexing of the bytes read.
OdString readUnits(OdStreamBuf* stream, OdUInt64 units, OdUInt64 kept) {
  if (units == 0)
    return OdString();
  const OdUInt64 left = stream->length() - stream->tell();
  if (units * 2 > left)
    throw OdError(eObjectImproperlyRead);
  std::vector<OdUInt8> bytes(static_cast<size_t>(units * 2));
  stream->getBytes(bytes.data(), OdUInt32(bytes.size()));
  std::vector<OdChar> text(static_cast<size_t>(kept));
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = OdChar(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return OdString(text.data(), int(text.size()));
}

OdUInt64 readLittleEndian(OdStreamBuf* stream, int size) {
  OdUInt8 bytes[4] = {};
  stream->getBytes(bytes, OdUInt32(size));
  OdUInt64 value = 0;
  // Starts at the most significant byte, the last one: 34 12 (hex) gives 0x12, then 0x1234.
  for (int i = size - 1; i >= 0; --i)
    value = (value << 8) | bytes[i];
  return value;
}

} // namespace

OdString oddbR21ReadString16(OdStreamBuf* stream) {
  const OdUInt64 units = readLittleEndian(stream, 2);
  // A count of 4 consumes 8 bytes and returns 3 units. Zero is kept apart because 0 - 1 would wrap
  // around in unsigned arithmetic.
  return readUnits(stream, units, units == 0 ? 0 : units - 1);
}

OdString oddbR21ReadString32(OdStreamBuf* stream) {
  const OdUInt64 byteCount = readLittleEndian(stream, 4);
  if (byteCount < 2)
    return OdString();
  return readUnits(stream, byteCount / 2, byteCount / 2);
}

namespace {

void writeUnits(OdStreamBuf* stream, const OdString& text, bool terminated) {
  const int length = text.length();
  const OdChar* units = text.wideChars();
  // The extra unit is never assigned below, so its zero fill serves as the terminator.
  std::vector<OdUInt8> bytes(std::size_t(length + (terminated ? 1 : 0)) * 2, 0);
  for (int i = 0; i < length; ++i) {
    bytes[2 * std::size_t(i)] = OdUInt8(units[i]);
    bytes[2 * std::size_t(i) + 1] = OdUInt8(units[i] >> 8);
  }
  if (!bytes.empty())
    stream->putBytes(bytes.data(), OdUInt32(bytes.size()));
}

} // namespace

void oddbR21WriteString16(OdStreamBuf* stream, const OdString& text) {
  // The count and the terminator must fit the 16-bit field.
  if (text.length() > 0xFFFE)
    throw OdError(eInvalidInput);
  const OdUInt16 count = OdUInt16(text.length() + 1);
  const OdUInt8 head[2] = {OdUInt8(count), OdUInt8(count >> 8)};
  stream->putBytes(head, 2);
  writeUnits(stream, text, true);
}

void oddbR21WriteString32(OdStreamBuf* stream, const OdString& text) {
  const OdUInt32 size = OdUInt32(text.length()) * 2;
  const OdUInt8 head[4] = {OdUInt8(size), OdUInt8(size >> 8), OdUInt8(size >> 16),
                           OdUInt8(size >> 24)};
  stream->putBytes(head, 4);
  writeUnits(stream, text, false);
}
