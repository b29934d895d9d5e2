/*
 * Builds and splits integers by shifts, lowest byte first, so neither the host's byte order nor
 * the buffer's alignment matters. The stream functions pass through a local array and the buffer
 * functions. Lengths are not checked here: a buffer must hold the full width of the value.
 */
#pragma once
// Little-endian values of the DWG containers, in byte buffers and through streams.

#include "runtime/OdTypes.h"
#include "runtime/streams/OdStreamBuf.h"

namespace OdDwgLE {

inline OdUInt16 getUInt16(const OdUInt8* bytes) {
  return static_cast<OdUInt16>(bytes[0] | (bytes[1] << 8));
}

inline OdUInt32 getUInt32(const OdUInt8* bytes) {
  // Each byte is made unsigned before its shift; as a signed int, a top byte of 0x80 or more would
  // not fit after moving 24 bits.
  return OdUInt32(bytes[0]) | (OdUInt32(bytes[1]) << 8) | (OdUInt32(bytes[2]) << 16) |
         (OdUInt32(bytes[3]) << 24);
}

inline OdUInt64 getUInt64(const OdUInt8* bytes) {
  // The high half is widened first, since a 32-bit value cannot be shifted by 32.
  return OdUInt64(getUInt32(bytes)) | (OdUInt64(getUInt32(bytes + 4)) << 32);
}

inline void setUInt32(OdUInt8* bytes, OdUInt32 value) {
  // The cast keeps the low eight bits of each shift: 0x0DCA is stored as CA 0D 00 00.
  for (int i = 0; i < 4; ++i)
    bytes[i] = static_cast<OdUInt8>(value >> (8 * i));
}

inline void setUInt64(OdUInt8* bytes, OdUInt64 value) {
  setUInt32(bytes, static_cast<OdUInt32>(value));
  setUInt32(bytes + 4, static_cast<OdUInt32>(value >> 32));
}

inline OdUInt16 readUInt16(OdStreamBuf& stream) {
  OdUInt8 bytes[2];
  stream.getBytes(bytes, 2);
  return getUInt16(bytes);
}

inline OdUInt32 readUInt32(OdStreamBuf& stream) {
  OdUInt8 bytes[4];
  stream.getBytes(bytes, 4);
  return getUInt32(bytes);
}

inline OdUInt64 readUInt64(OdStreamBuf& stream) {
  OdUInt8 bytes[8];
  stream.getBytes(bytes, 8);
  return getUInt64(bytes);
}

inline void writeUInt32(OdStreamBuf& stream, OdUInt32 value) {
  OdUInt8 bytes[4];
  setUInt32(bytes, value);
  stream.putBytes(bytes, 4);
}

inline void writeUInt64(OdStreamBuf& stream, OdUInt64 value) {
  OdUInt8 bytes[8];
  setUInt64(bytes, value);
  stream.putBytes(bytes, 8);
}

} // namespace OdDwgLE
