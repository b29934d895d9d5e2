#include "fileio/dwg/r18/OdDwgChecksum32.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<OdUInt32, 256> makeCrc32Table() {
  std::array<OdUInt32, 256> table{};
  for (OdUInt32 n = 0; n < 256; ++n) {
    OdUInt32 value = n;
    for (int bit = 0; bit < 8; ++bit)
      value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
    table[n] = value;
  }
  return table;
}

constexpr std::array<OdUInt32, 256> kCrc32Table = makeCrc32Table();

constexpr OdUInt32 kAdlerModulus = 65521;
// The most bytes whose sums cannot overflow 32 bits before the modulus is taken.
constexpr OdUInt64 kAdlerBlock = 5552;

} // namespace

OdUInt32 oddbCrc32Update(OdUInt32 crcRegister, const void* data, OdUInt64 size) {
  const auto* bytes = static_cast<const OdUInt8*>(data);
  for (OdUInt64 i = 0; i < size; ++i)
    crcRegister = (crcRegister >> 8) ^ kCrc32Table[(crcRegister ^ bytes[i]) & 0xFF];
  return crcRegister;
}

OdUInt32 oddbCrc32(const void* data, OdUInt64 size) {
  return ~oddbCrc32Update(0xFFFFFFFFu, data, size);
}

OdUInt32 oddbAdler32(OdUInt32 start, const void* data, OdUInt64 size) {
  constexpr OdUInt32 kChunk = 32;
  const auto* bytes = static_cast<const OdUInt8*>(data);
  OdUInt32 first = start & 0xFFFF;
  OdUInt32 second = start >> 16;
  while (size != 0) {
    // A start whose halves are not reduced yet must not overflow the block sums.
    first %= kAdlerModulus;
    second %= kAdlerModulus;
    OdUInt64 block = std::min(size, kAdlerBlock);
    size -= block;
    // Whole chunks: the first sum grows by the bytes, the second by the first sum before the
    // chunk times its length plus each byte weighted by the number of sums it enters.
    for (; block >= kChunk; block -= kChunk, bytes += kChunk) {
      OdUInt32 sum = 0;
      OdUInt32 weighted = 0;
      for (OdUInt32 i = 0; i < kChunk; ++i) {
        sum += bytes[i];
        weighted += (kChunk - i) * bytes[i];
      }
      second += kChunk * first + weighted;
      first += sum;
    }
    for (; block != 0; --block, ++bytes) {
      first += *bytes;
      second += first;
    }
    first %= kAdlerModulus;
    second %= kAdlerModulus;
  }
  return (second << 16) | first;
}
