#include "fileio/dwg/r21/OdDwgR21Strings.h"

#include "runtime/objects/OdError.h"
#include "runtime/streams/OdStreamBuf.h"

#include <vector>

namespace {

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
  for (int i = size - 1; i >= 0; --i)
    value = (value << 8) | bytes[i];
  return value;
}

} // namespace

OdString oddbR21ReadString16(OdStreamBuf* stream) {
  const OdUInt64 units = readLittleEndian(stream, 2);
  return readUnits(stream, units, units == 0 ? 0 : units - 1);
}

OdString oddbR21ReadString32(OdStreamBuf* stream) {
  const OdUInt64 byteCount = readLittleEndian(stream, 4);
  if (byteCount < 2)
    return OdString();
  return readUnits(stream, byteCount / 2, byteCount / 2);
}
