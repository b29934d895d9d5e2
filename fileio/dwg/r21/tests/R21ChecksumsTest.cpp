#include "fileio/dwg/r21/OdDwgR21Checksums.h"
#include "fileio/dwg/r21/OdDwgReedSolomonCoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// "123456789" laid out so that the permuted feed of the 2007 CRCs reads it in order.
const OdUInt8 kCheckPermuted[9] = {'7', '8', '5', '6', '3', '4', '1', '2', '9'};

TEST(DwgR21Checksums, Crc64MatchesStandardCheckValues) {
  // Reflected CRC-64 with this polynomial, initial 0, no final inversion.
  EXPECT_EQ(oddbDwgCrc64(kCheckPermuted, 9, 0), 0xE9C6D914C4B8D9CAull);
  // ECMA-182 from 0 (the function inverts the result) and from all ones.
  EXPECT_EQ(oddbDwgCrc64Ecma(kCheckPermuted, 9, 0), ~0x6C40DF5F0B497347ull);
  EXPECT_EQ(oddbDwgCrc64Ecma(kCheckPermuted, 9, ~0ull), 0x62EC59E3F1A4F00Aull);
}

TEST(DwgR21Checksums, BytesAreFedInGroupOrder) {
  const OdUInt8 memoryOrder[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  const OdUInt8 fedOrder[8] = {6, 7, 4, 5, 2, 3, 0, 1};
  // One byte at a time is fed as it is, so this is the plain CRC of fedOrder.
  OdUInt64 plain = 0x1234;
  for (OdUInt8 byte : fedOrder) // a remainder of 1 byte is fed as it is
    plain = oddbDwgCrc64(&byte, 1, plain);
  EXPECT_EQ(oddbDwgCrc64(memoryOrder, 8, 0x1234), plain);

  // Remainders: r = 4 is fed 2, 3, 0, 1; r = 3 in memory order.
  const OdUInt8 four[4] = {10, 11, 12, 13};
  OdUInt64 expected = 99;
  for (OdUInt8 index : {2, 3, 0, 1})
    expected = oddbDwgCrc64(&four[index], 1, expected);
  EXPECT_EQ(oddbDwgCrc64(four, 4, 99), expected);
  const OdUInt8 three[3] = {10, 11, 12};
  OdUInt64 inOrder = 99;
  for (OdUInt8 byte : three)
    inOrder = oddbDwgCrc64(&byte, 1, inOrder);
  EXPECT_EQ(oddbDwgCrc64(three, 3, 99), inOrder);
}

TEST(DwgR21Checksums, SeededFormsDeriveTheirRegister) {
  // Empty data returns the derived register itself.
  const OdUInt64 seed = 7;
  const OdUInt64 a = (0 + seed) * 214013u + 2531011u;
  const OdUInt32 b = OdUInt32(a) * 214013u + 2531011u;
  const OdUInt64 reg = ~((OdUInt64(OdUInt32(a >> 32) | b) << 32) + OdUInt32(a));
  EXPECT_EQ(oddbDwgCrc64Seeded(nullptr, 0, seed), reg);
  EXPECT_EQ(oddbDwgCrc64EcmaSeeded(nullptr, 0, seed), ~reg);
  const OdUInt64 reg2 = ~((a << 32) + a * 214013u + 2531011u + 0);
  EXPECT_EQ(oddbDwgCrc64EcmaSeeded2(nullptr, 0, seed), ~reg2);

  const OdUInt64 a9 = 9 * 214013u + 2531011u;
  const OdUInt32 b9 = OdUInt32(a9) * 214013u + 2531011u;
  const OdUInt64 reg9 = ~((OdUInt64(OdUInt32(a9 >> 32) | b9) << 32) + OdUInt32(a9));
  EXPECT_EQ(oddbDwgCrc64Seeded(kCheckPermuted, 9, 0), oddbDwgCrc64(kCheckPermuted, 9, reg9));
}

TEST(DwgR21Checksums, ChecksumSumsStartFromSeedAndReduceEveryBlock) {
  const OdUInt64 seed = 0x5A5A;
  const OdUInt64 v = (0 + seed) * 214013u + 2531011u;
  EXPECT_EQ(oddbDwgR21Checksum(nullptr, 0, seed),
            OdUInt32((v & 0xFFFF) | (((v >> 16) & 0xFFFF) << 16)));

  // A long buffer against 64-bit sums reduced once at the end, in the permuted order.
  std::vector<OdUInt8> data(20003);
  std::mt19937 random(5);
  for (OdUInt8& byte : data)
    byte = OdUInt8(random());
  const OdUInt64 start = (data.size() + seed) * 214013u + 2531011u;
  OdUInt64 sum1 = start & 0xFFFF, sum2 = (start >> 16) & 0xFFFF;
  const OdUInt8 group[8] = {6, 7, 4, 5, 2, 3, 0, 1};
  const size_t full = data.size() / 8 * 8;
  auto add = [&](OdUInt8 byte) {
    sum1 += byte;
    sum2 += sum1;
  };
  for (size_t i = 0; i < full; i += 8)
    for (OdUInt8 index : group)
      add(data[i + index]);
  for (OdUInt8 index : {0, 1, 2}) // remainder of 3
    add(data[full + index]);
  const OdUInt32 expected = OdUInt32(((sum2 % 65521) << 16) | (sum1 % 65521));
  EXPECT_EQ(oddbDwgR21Checksum(data.data(), data.size(), seed), expected);

  // Memory order gives another checksum.
  std::vector<OdUInt8> swapped(data.begin(), data.begin() + 8);
  std::swap(swapped[0], swapped[6]);
  EXPECT_NE(oddbDwgR21Checksum(swapped.data(), 8, seed), oddbDwgR21Checksum(data.data(), 8, seed));
}

struct CoderCase {
  const char* name;
  OdUInt8 polynomial[8];
  int t;
};

const CoderCase kCoders[] = {
    {"(8,2)", {1, 0, 1, 1, 1, 0, 0, 0}, 2},
    {"(8,8)", {1, 0, 0, 1, 0, 1, 1, 0}, 8},
};

TEST(DwgR21Coding, CorrectsUpToTErrorsAndNeverFails) {
  std::mt19937 random(11);
  for (const CoderCase& row : kCoders) {
    SCOPED_TRACE(row.name);
    OdDwgReedSolomonCoder coder;
    coder.init(row.polynomial, 8, row.t);
    EXPECT_EQ(coder.dataSize(), 255 - 2 * row.t);
    for (int trial = 0; trial < 20; ++trial) {
      OdUInt8 word[255];
      for (int i = 0; i < coder.dataSize(); ++i)
        word[i] = OdUInt8(random());
      coder.encodeBlock(word, word + coder.dataSize());
      OdUInt8 original[255];
      std::memcpy(original, word, 255);
      EXPECT_TRUE(coder.isCodeWord(word));
      EXPECT_TRUE(coder.decodeBlock(word));
      ASSERT_EQ(std::memcmp(word, original, 255), 0);

      // t damaged bytes anywhere, parity included, are restored.
      std::vector<int> places(255);
      for (int i = 0; i < 255; ++i)
        places[i] = i;
      std::shuffle(places.begin(), places.end(), random);
      for (int e = 0; e < row.t; ++e)
        word[places[e]] ^= OdUInt8(1 + random() % 255);
      EXPECT_FALSE(coder.isCodeWord(word));
      EXPECT_TRUE(coder.decodeBlock(word));
      ASSERT_EQ(std::memcmp(word, original, 255), 0) << "trial " << trial;

      // t + 1 damaged bytes: left alone or miscorrected, never an error.
      for (int e = 0; e <= row.t; ++e)
        word[places[e]] ^= OdUInt8(1 + random() % 255);
      EXPECT_NO_THROW(coder.decodeBlock(word));
    }
  }
}

TEST(DwgR21Coding, InterleavingPlacesByteIOfWordDAtDPlusINb) {
  OdDwgReedSolomonCoder coder;
  coder.init(kCoders[0].polynomial, 8, 2);
  std::vector<OdUInt8> input(300);
  for (size_t i = 0; i < input.size(); ++i)
    input[i] = OdUInt8(i * 7 + 1);
  std::vector<OdUInt8> fill(512, 0xEE);
  ASSERT_EQ(oddbRsWordCount(input.size(), coder), 2u);
  std::vector<OdUInt8> encoded(2 * 255);
  oddbRsEncodeInterleaved(encoded.data(), input.data(), input.size(), coder, fill.data());
  EXPECT_EQ(encoded[0], input[0]);
  EXPECT_EQ(encoded[2], input[1]);
  EXPECT_EQ(encoded[1], input[251]);
  EXPECT_EQ(encoded[1 + 2 * 48], input[299]);
  EXPECT_EQ(encoded[1 + 2 * 49], 0xEE); // the partial word is completed from the fill bytes

  // Damage two bytes of each word and decode back.
  encoded[10] ^= 0xFF;
  encoded[300] ^= 0x01;
  encoded[11] ^= 0x55;
  encoded[509] ^= 0x80;
  std::vector<OdUInt8> decoded(300);
  oddbRsDecodeInterleaved(decoded.data(), encoded.data(), decoded.size(), 2, coder);
  EXPECT_EQ(decoded, input);
}

TEST(DwgR21Coding, BlockParityMatchesInterleavedWords) {
  OdDwgReedSolomonCoder coder;
  coder.init(kCoders[0].polynomial, 8, 2);
  std::vector<OdUInt8> data(600, 0);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = OdUInt8(i ^ (i >> 3));
  std::vector<OdUInt8> fill(512, 0);
  std::vector<OdUInt8> parity(3 * 4);
  oddbRsEncodeBlocks(data.data(), data.size(), coder, parity.data(), fill.data());
  for (int block = 0; block < 3; ++block) {
    SCOPED_TRACE(block);
    OdUInt8 word[255] = {};
    const size_t taken = std::min<size_t>(251, data.size() - block * 251);
    std::memcpy(word, data.data() + block * 251, taken);
    std::memcpy(word + 251, parity.data() + 4 * block, 4);
    OdUInt8 copy[255];
    std::memcpy(copy, word, 255);
    word[3] ^= 0x42;
    coder.decodeBlock(word);
    EXPECT_EQ(std::memcmp(word, copy, 255), 0);
  }
}

} // namespace
