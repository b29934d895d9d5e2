/*
 * Computes two 64-bit CRCs and a 32-bit checksum made of two running sums, all over the bytes in a
 * permuted order instead of memory order. The CRCs use tables built at compile time and share
 * feedPermuted, while the checksum handles most bytes with position weights and leaves the rest to
 * feedPermuted. The seeded variants mix length and seed into the starting state, so both must
 * match for results to agree.
 */
#include "fileio/dwg/r21/OdDwgR21Checksums.h"

#include <array>

namespace {

// Bit-reversed form for a register that shifts right. It is not the mirror image of
// kEcmaPolynomial, so the two tables cannot stand in for each other.
constexpr OdUInt64 kReflectedPolynomial = 0x95AC9329AC4BC9B5ull;
constexpr OdUInt64 kEcmaPolynomial = 0x42F0E1EBA9EA3693ull;

// Entry i is the effect of byte i leaving at the low end. For i = 128, seven plain shifts give 1
// and the eighth gives the polynomial itself.
constexpr std::array<OdUInt64, 256> makeReflectedTable() {
  std::array<OdUInt64, 256> table{};
  for (OdUInt64 i = 0; i < 256; ++i) {
    OdUInt64 value = i;
    for (int bit = 0; bit < 8; ++bit)
      value = (value & 1) ? (value >> 1) ^ kReflectedPolynomial : value >> 1;
    table[i] = value;
  }
  return table;
}

// Same idea from the top bit: entry 1 starts as bit 56, reaches bit 63 after seven shifts and
// becomes the polynomial on the eighth.
constexpr std::array<OdUInt64, 256> makeEcmaTable() {
  std::array<OdUInt64, 256> table{};
  for (OdUInt64 i = 0; i < 256; ++i) {
    OdUInt64 value = i << 56;
    for (int bit = 0; bit < 8; ++bit)
      value = (value & 0x8000000000000000ull) ? (value << 1) ^ kEcmaPolynomial : value << 1;
    table[i] = value;
  }
  return table;
}

constexpr std::array<OdUInt64, 256> kReflectedTable = makeReflectedTable();
constexpr std::array<OdUInt64, 256> kEcmaTable = makeEcmaTable();

// clang-format off
constexpr OdUInt8 kGroupOrder[8] = {6, 7, 4, 5, 2, 3, 0, 1};
// The row is chosen by the number of bytes left over. Unused places are zero and are not read. For
// 13 bytes the order is 6, 7, 4, 5, 2, 3, 0, 1, then 10, 11, 8, 9, 12.
constexpr OdUInt8 kRemainderOrder[8][7] = {
    {},
    {0},
    {0, 1},
    {0, 1, 2},
    {2, 3, 0, 1},
    {2, 3, 0, 1, 4},
    {2, 3, 0, 1, 4, 5},
    {2, 3, 0, 1, 4, 5, 6},
};
// clang-format on

// Calls feed(byte) for every byte in the container's permuted order.
template <class Feed>
void feedPermuted(const OdUInt8* data, OdUInt64 length, Feed&& feed) {
  const OdUInt64 fullGroups = length / 8;
  for (OdUInt64 group = 0; group < fullGroups; ++group, data += 8) {
    for (OdUInt8 index : kGroupOrder)
      feed(data[index]);
  }
  const unsigned remainder = unsigned(length % 8);
  for (unsigned i = 0; i < remainder; ++i)
    feed(data[kRemainderOrder[remainder][i]]);
}

OdUInt64 lcgStep(OdUInt64 length, OdUInt64 seed) {
  return (length + seed) * 214013u + 2531011u;
}

// Unsigned wraparound is part of the result, and b is deliberately cut to 32 bits. With length and
// seed 0, low is 0x00269EC3 and b is 0x1E278E7A, so the register is the complement of
// 0x1E278E7A00269EC3.
OdUInt64 seededRegister(OdUInt64 length, OdUInt64 seed) {
  const OdUInt64 a = lcgStep(length, seed);
  const OdUInt32 low = OdUInt32(a);
  const OdUInt32 b = low * 214013u + 2531011u;
  return ~((OdUInt64((OdUInt32(a >> 32)) | b) << 32) + low);
}

} // namespace

// The register is returned without a final inversion, so it can be passed in again to continue.
// That matches a single call only if every earlier piece is a multiple of 8 bytes long, because
// the permutation restarts with each call.
OdUInt64 oddbDwgCrc64(const OdUInt8* data, OdUInt64 length, OdUInt64 reg) {
  feedPermuted(data, length,
               [&reg](OdUInt8 byte) { reg = (reg >> 8) ^ kReflectedTable[(reg ^ byte) & 0xFF]; });
  return reg;
}

OdUInt64 oddbDwgCrc64Seeded(const OdUInt8* data, OdUInt64 length, OdUInt64 seed) {
  return oddbDwgCrc64(data, length, seededRegister(length, seed));
}

// The result is inverted, so a continued call must be given the complement of the previous result.
OdUInt64 oddbDwgCrc64Ecma(const OdUInt8* data, OdUInt64 length, OdUInt64 reg) {
  feedPermuted(data, length, [&reg](OdUInt8 byte) {
    reg = (reg << 8) ^ kEcmaTable[((reg >> 56) ^ byte) & 0xFF];
  });
  return ~reg;
}

OdUInt64 oddbDwgCrc64EcmaSeeded(const OdUInt8* data, OdUInt64 length, OdUInt64 seed) {
  return oddbDwgCrc64Ecma(data, length, seededRegister(length, seed));
}

OdUInt64 oddbDwgCrc64EcmaSeeded2(const OdUInt8* data, OdUInt64 length, OdUInt64 seed) {
  const OdUInt64 a = lcgStep(length, seed);
  // Unlike in seededRegister, the product keeps all 64 bits and its upper part carries into the
  // high half.
  return oddbDwgCrc64Ecma(data, length, ~((a << 32) + a * 214013u + 2531011u + length));
}

OdUInt32 oddbDwgR21Checksum(const OdUInt8* data, OdUInt64 length, OdUInt64 seed) {
  const OdUInt64 start = lcgStep(length, seed);
  // A start value may be as high as 65535, above the modulus. The sums still fit: 5552 bytes of
  // 255 bring sum2 to at most 4294773495, just under 2^32. Empty input skips the loop and returns
  // the low 32 bits of start unreduced.
  OdUInt32 sum1 = OdUInt32(start & 0xFFFF);
  OdUInt32 sum2 = OdUInt32((start >> 16) & 0xFFFF);
  // Sums are reduced every 5552 bytes, a multiple of 8, so block ends fall between groups.
  constexpr OdUInt64 kBlock = 0x15B0;
  // Four groups at a time: a byte's weight is the number of sums it enters within them, by its
  // place in the permuted order.
  constexpr OdUInt64 kChunk = 32;
  // Byte 6 comes first and enters all 32 sums, byte 1 is eighth and gets 25, and byte 25 comes
  // last and gets 1.
  constexpr std::array<OdUInt32, kChunk> kWeights = [] {
    std::array<OdUInt32, kChunk> weights{};
    for (OdUInt32 group = 0; group < kChunk / 8; ++group) {
      for (OdUInt32 place = 0; place < 8; ++place)
        weights[group * 8 + kGroupOrder[place]] = OdUInt32(kChunk) - (group * 8 + place);
    }
    return weights;
  }();
  while (length != 0) {
    OdUInt64 blockLength = length < kBlock ? length : kBlock;
    data += blockLength;
    length -= blockLength;
    const OdUInt8* bytes = data - blockLength;
    for (; blockLength >= kChunk; blockLength -= kChunk, bytes += kChunk) {
      OdUInt32 sum = 0;
      OdUInt32 weighted = 0;
      for (OdUInt64 i = 0; i < kChunk; ++i) {
        sum += bytes[i];
        weighted += kWeights[i] * bytes[i];
      }
      // Must come before sum1 changes: each of the 32 steps adds the old sum1 once, and the
      // weights cover what the chunk itself adds.
      sum2 += OdUInt32(kChunk) * sum1 + weighted;
      sum1 += sum;
    }
    // Takes the fewer than 32 bytes left, which is 16 for a full block (5552 = 173 * 32 + 16).
    // Only the last block can leave an incomplete group.
    feedPermuted(bytes, blockLength, [&](OdUInt8 byte) {
      sum1 += byte;
      sum2 += sum1;
    });
    sum1 %= 65521;
    sum2 %= 65521;
  }
  return (sum2 << 16) | sum1;
}
