/*
 * Writes and recognises a 16-byte scrambled mark with a 32-bit value. Both directions use the same
 * XOR step, keyed by the byte's index in the whole block, so the value must be unscrambled from
 * index 9 on.
 */
#include "fileio/dwg/OdDwgWriterSignature.h"

#include "runtime/objects/OdError.h"
#include "runtime/streams/OdStreamBuf.h"

#include <array>
#include <cstring>

namespace {

constexpr std::size_t kMarkLength = 9;
constexpr const char* kMarks[] = {"LUMDEXDWG", "LUMDEXENG"};

// The scrambling step of byte i, its own inverse.
OdUInt8 scramble(OdUInt8 byte, std::size_t index) {
  // The key wraps at a byte: index 9 gives 0x6B + 0x105 = 0x170, so 0x70 is used.
  return static_cast<OdUInt8>(byte ^ static_cast<OdUInt8>(0x6B + 0x1D * index));
}

} // namespace

OdUInt32 oddbReadWriterSignature(OdStreamBuf* stream) {
  std::array<OdUInt8, kMarkLength> mark{};
  std::size_t read = 0;
  try {
    for (; read < kMarkLength; ++read)
      mark[read] = scramble(stream->getByte(), read);
  } catch (const OdError&) {
    // A stream that ends inside the mark reads as unsigned, just like one with another mark.
    return 0;
  }
  bool known = false;
  for (const char* candidate : kMarks)
    known = known || std::memcmp(mark.data(), candidate, kMarkLength) == 0;
  if (!known)
    return 0;
  OdUInt32 value = 0;
  try {
    // The low byte comes first, matching the shifts in the writer.
    for (std::size_t i = 0; i < 4; ++i)
      value |= OdUInt32(scramble(stream->getByte(), kMarkLength + i)) << (8 * i);
  } catch (const OdError&) {
    return 0;
  }
  return value;
}

void oddbWriteWriterSignature(OdStreamBuf* stream, OdUInt32 value) {
  std::array<OdUInt8, 16> bytes{};
  for (std::size_t i = 0; i < kMarkLength; ++i)
    bytes[i] = scramble(static_cast<OdUInt8>(kMarks[0][i]), i);
  for (std::size_t i = 0; i < 4; ++i)
    bytes[kMarkLength + i] = scramble(static_cast<OdUInt8>(value >> (8 * i)), kMarkLength + i);
  // Zero filler still passes through the XOR, so these bytes are stored as the key bytes
  // themselves.
  for (std::size_t i = kMarkLength + 4; i < bytes.size(); ++i)
    bytes[i] = scramble(0, i);
  stream->putBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
}
