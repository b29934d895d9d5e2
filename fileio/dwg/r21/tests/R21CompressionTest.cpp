/*
 * Checks the 2007 LZ-style compressor by writing streams, reading them back and comparing exact
 * bytes where the format is fixed. One engine is reused across many buffers, so its hash table,
 * made on first real use, must carry nothing harmful from one call to the next. Small helpers turn
 * a round trip into a buffer and a failed decompression into a result code. Hand-written damaged
 * streams must end in an error code, while a stream that merely ends early is accepted.
 */
#include "fileio/dwg/r21/OdDwgR21Compressor.h"

#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<OdUInt8>;

// The result starts as 0xCD, so bytes that decompression leaves unwritten show up as a mismatch
// with the input instead of passing as zeros.
Bytes roundTrip(OdDwgR21Compressor& engine, const Bytes& data) {
  Bytes stored;
  engine.compressArray(data, stored);
  Bytes back(data.size(), 0xCD);
  engine.decompress(stored.data(), OdUInt32(stored.size()), back.data(), OdUInt32(back.size()));
  return back;
}

// Catches OdError alone, so another kind of exception still fails the calling test. A stream that
// decodes gives eOk even if it fills less than outputSize.
OdResult decompressError(const Bytes& stored, OdUInt32 outputSize) {
  OdDwgR21Compressor engine;
  Bytes output(outputSize);
  try {
    engine.decompress(stored.data(), OdUInt32(stored.size()), output.data(), outputSize);
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

// Bytes without a repeated 3-byte sequence, so compression writes literals only.
Bytes distinctBytes(size_t count) {
  // The first 256 bytes rise by 1 and the rest by 3 modulo 256, starting at 1, so no triple of one
  // part occurs in the other. The tail has a period of 256, which keeps this true for counts up to
  // 512.
  Bytes data;
  for (size_t i = 0; i < count; ++i)
    data.push_back(i < 256 ? OdUInt8(i) : OdUInt8((i - 256) * 3 + 1));
  return data;
}

TEST(DwgR21Compression, LiteralPermutationsAreInverse) {
  for (OdUInt32 n = 1; n <= 100; ++n) {
    SCOPED_TRACE(n);
    // Input values run from 1 to n, never 0, so a position that either function skips stays 0 and
    // is noticed.
    Bytes input(n), stored(n), back(n);
    for (OdUInt32 i = 0; i < n; ++i)
      input[i] = OdUInt8(i + 1);
    oddbR21StoreLiterals(stored.data(), input.data(), n);
    oddbR21CopyLiterals(back.data(), stored.data(), n);
    EXPECT_EQ(back, input);
  }
  // A block of 32 keeps its 8-byte groups in reverse order; 2 bytes are swapped.
  Bytes stored(34), output(34);
  for (int i = 0; i < 34; ++i)
    stored[i] = OdUInt8(i);
  // The groups come out as 24-31, 16-23, 8-15, 0-7, each group keeping its inner order, which is
  // why the last byte of the block is 7.
  oddbR21CopyLiterals(output.data(), stored.data(), 34);
  EXPECT_EQ(output[0], 24);
  EXPECT_EQ(output[31], 7);
  EXPECT_EQ(output[32], 33);
  EXPECT_EQ(output[33], 32);
}

TEST(DwgR21Compression, CompressorWritesTheListedForms) {
  OdDwgR21Compressor engine;
  EXPECT_FALSE(engine.hasHashTable());
  Bytes stored;
  engine.compress(nullptr, 0, stored);
  EXPECT_TRUE(stored.empty());

  engine.compressArray(Bytes{0x41}, stored);
  EXPECT_EQ(stored, (Bytes{0x20, 0, 0, 1, 0x41}));
  engine.compressArray(Bytes{0x41, 0x42}, stored);
  EXPECT_EQ(stored, (Bytes{0x20, 0, 0, 2, 0x42, 0x41}));
  EXPECT_TRUE(engine.hasHashTable());

  struct Row {
    size_t count;
    Bytes prefix;
  };
  // A run is coded as its length less 8 up to 22 (22 - 8 = 0x0E). 0x0F means 23 plus an extension:
  // 0 for 23, and 255 for 278. An extension byte of 0xFF is followed by two more bytes, here zero.
  const Row rows[] = {{22, {0x0E}}, {23, {0x0F, 0x00}}, {278, {0x0F, 0xFF, 0x00, 0x00}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.count);
    const Bytes data = distinctBytes(row.count);
    engine.compressArray(data, stored);
    ASSERT_EQ(stored.size(), row.prefix.size() + row.count);
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + row.prefix.size()), row.prefix);
    EXPECT_EQ(roundTrip(engine, data), data);
  }

  // 100 equal bytes: a literal of 1 byte, then one match of 99 at offset 1.
  const Bytes equal(100, 0x5A);
  engine.compressArray(equal, stored);
  EXPECT_EQ(stored, (Bytes{0x20, 0, 0, 1, 0x5A, 0x23, 0x01, 0x00, 0x60}));
  EXPECT_EQ(roundTrip(engine, equal), equal);
}

TEST(DwgR21Compression, RandomAndRepetitiveBuffersComeBack) {
  OdDwgR21Compressor engine;
  std::mt19937 random(3);
  for (size_t size : {3u, 7u, 31u, 32u, 33u, 255u, 4096u, 70000u}) {
    SCOPED_TRACE(size);
    Bytes noise(size);
    for (OdUInt8& byte : noise)
      byte = OdUInt8(random());
    EXPECT_EQ(roundTrip(engine, noise), noise);

    // Words from a small vocabulary give matches of every form and literal runs between them.
    Bytes text;
    while (text.size() < size) {
      const int word = int(random() % 40);
      const int length = 1 + word % 23;
      for (int i = 0; i < length && text.size() < size; ++i)
        text.push_back(OdUInt8('a' + (word * 7 + i) % 26));
      if (random() % 5 == 0)
        for (int i = 0; i < int(random() % 70) && text.size() < size; ++i)
          text.push_back(OdUInt8(random()));
    }
    EXPECT_EQ(roundTrip(engine, text), text);
  }

  // Literal runs of 1 to 64 bytes after a match, matches up to the longest and far offsets.
  for (int run = 1; run <= 64; ++run) {
    // The bytes from 0x80 up occur nowhere else, so they must be stored as literals between two
    // matches of 0x11, which puts every run length next to a match.
    SCOPED_TRACE(run);
    Bytes data(40, 0x11);
    for (int i = 0; i < run; ++i)
      data.push_back(OdUInt8(0x80 + i));
    data.insert(data.end(), 40, 0x11);
    EXPECT_EQ(roundTrip(engine, data), data);
  }
  Bytes longRun(0x100FF + 5000, 0x33);
  EXPECT_EQ(roundTrip(engine, longRun), longRun);
  // Noise does not shrink by itself, so the stored size can drop below the input only if the 300
  // repeated bytes are found 0xC000 (49152) bytes back.
  Bytes far(0xC000);
  for (OdUInt8& byte : far)
    byte = OdUInt8(random());
  const Bytes block(far.begin(), far.begin() + 300);
  far.insert(far.end(), block.begin(), block.end());
  Bytes stored;
  engine.compressArray(far, stored);
  EXPECT_LT(stored.size(), far.size());
  EXPECT_EQ(roundTrip(engine, far), far);
}

TEST(DwgR21Compression, DamagedStreamsFailWithInvalidInput) {
  OdDwgR21Compressor engine;
  const Bytes data = distinctBytes(40);
  Bytes stored;
  engine.compressArray(Bytes(100, 0x5A), stored);
  struct Row {
    const char* name;
    Bytes stored;
    OdUInt32 outputSize;
  };
  // Most rows are edits of the nine-byte stream above. With one byte written, offset 2 reaches
  // before the output; 0x0E promises 22 literals but 3 follow; 0xFF needs two more extension bytes
  // but has one.
  const Row rows[] = {
      {"output one byte too small", stored, 99},
      {"match before the output start", {0x20, 0, 0, 1, 0x5A, 0x23, 0x02, 0x00, 0x60}, 100},
      {"offset zero", {0x20, 0, 0, 1, 0x5A, 0x23, 0x00, 0x00, 0x60}, 100},
      {"match cut short", {0x20, 0, 0, 1, 0x5A, 0x23, 0x01}, 100},
      {"literal run past the stored bytes", {0x0E, 1, 2, 3}, 22},
      {"literal extension cut short", {0x0F, 0xFF, 0x01}, 300},
      {"prefix cut short", {0x20, 0}, 10},
      {"literal opcode out of range", {0x15, 1, 2}, 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(decompressError(row.stored, row.outputSize), eInvalidInput);
  }
  EXPECT_EQ(decompressError(stored, 100), eOk);
  EXPECT_EQ(decompressError(stored, 101), eOk); // a short stream leaves the rest untouched
  // The count of bytes written tells how far the stream went.
  Bytes output(101);
  EXPECT_EQ(engine.decompress(stored.data(), OdUInt32(stored.size()), output.data(), 101), 100u);
}

} // namespace
