/*
 * Moves the header record and the trailer of a DWG 2007 header block between raw bytes and their
 * structs, and makes the random values that go with them. Two tables of member pointers give the
 * field order of the version 27 and version 26 records, so a plain loop reads or writes a record.
 * Numbers are stored low byte first. The generator's state follows from its two seeds alone: fill
 * bytes come from a fixed buffer, next64 walks the table, and the trailer draws its random words
 * there and derives its two checks from them.
 */
#include "fileio/dwg/r21/OdDwgR21FileHeader.h"

#include "fileio/dwg/r21/OdDwgR21Checksums.h"
#include "runtime/streams/OdStreamBuf.h"

#include <cstring>

namespace {

// Built from byte 7 down, so the result depends neither on the host's byte order nor on the
// alignment of `bytes`: 01 02 followed by six zeros gives 0x0201.
OdUInt64 load64(const OdUInt8* bytes) {
  OdUInt64 value = 0;
  for (int i = 7; i >= 0; --i)
    value = (value << 8) | bytes[i];
  return value;
}

void store64(OdUInt8* bytes, OdUInt64 value) {
  for (int i = 0; i < 8; ++i, value >>= 8)
    bytes[i] = OdUInt8(value);
}

using Field = OdUInt64 OdDwgR21FileHeader::*;

// clang-format off
constexpr Field kLayout27[34] = {
    &OdDwgR21FileHeader::fixedValueA,       &OdDwgR21FileHeader::fileSize,
    &OdDwgR21FileHeader::pageMapCrcStored,  &OdDwgR21FileHeader::pageMapCopies,
    &OdDwgR21FileHeader::pageMapCrcSeed,    &OdDwgR21FileHeader::pageMap2Offset,
    &OdDwgR21FileHeader::pageMap2Id,        &OdDwgR21FileHeader::pageMapOffset,
    &OdDwgR21FileHeader::pageMapId,         &OdDwgR21FileHeader::header2Offset,
    &OdDwgR21FileHeader::pageMapSizeStored, &OdDwgR21FileHeader::pageMapSizeData,
    &OdDwgR21FileHeader::pageCount,         &OdDwgR21FileHeader::maxPageId,
    &OdDwgR21FileHeader::fixedValueB,       &OdDwgR21FileHeader::fixedValueC,
    &OdDwgR21FileHeader::pageMapCrcData,    &OdDwgR21FileHeader::fixedValueD,
    &OdDwgR21FileHeader::fixedValueE,       &OdDwgR21FileHeader::fixedValueF,
    &OdDwgR21FileHeader::sectionCount,      &OdDwgR21FileHeader::sectionMapCrcData,
    &OdDwgR21FileHeader::sectionMapSizeStored, &OdDwgR21FileHeader::sectionMap2Id,
    &OdDwgR21FileHeader::sectionMapId,      &OdDwgR21FileHeader::sectionMapSizeData,
    &OdDwgR21FileHeader::sectionMapCrcStored, &OdDwgR21FileHeader::sectionMapCopies,
    &OdDwgR21FileHeader::sectionMapCrcSeed, &OdDwgR21FileHeader::streamVersion,
    &OdDwgR21FileHeader::dataCrcSeed,       &OdDwgR21FileHeader::dataCrcSeedEncoded,
    &OdDwgR21FileHeader::randomSeed,        &OdDwgR21FileHeader::headerCrc,
};

// The pre-release layout; null entries are read and dropped.
constexpr Field kLayout26[29] = {
    &OdDwgR21FileHeader::fixedValueA,       &OdDwgR21FileHeader::fileSize,
    nullptr, nullptr, nullptr, nullptr,
    &OdDwgR21FileHeader::headerCrc,         &OdDwgR21FileHeader::pageMapId,
    &OdDwgR21FileHeader::pageMapOffset,     &OdDwgR21FileHeader::pageMap2Id,
    &OdDwgR21FileHeader::pageMap2Offset,    &OdDwgR21FileHeader::header2Offset,
    &OdDwgR21FileHeader::pageMapSizeData,   &OdDwgR21FileHeader::pageMapSizeStored,
    &OdDwgR21FileHeader::pageCount,         &OdDwgR21FileHeader::maxPageId,
    nullptr, nullptr,
    &OdDwgR21FileHeader::pageMapCopies,     &OdDwgR21FileHeader::pageMapCrcStored,
    &OdDwgR21FileHeader::pageMapCrcData,    &OdDwgR21FileHeader::sectionMapId,
    &OdDwgR21FileHeader::sectionMap2Id,     &OdDwgR21FileHeader::sectionMapCrcData,
    &OdDwgR21FileHeader::sectionMapSizeData, &OdDwgR21FileHeader::sectionMapCrcStored,
    &OdDwgR21FileHeader::sectionMapSizeStored, nullptr,
    &OdDwgR21FileHeader::sectionMapCopies,
};
// clang-format on

static_assert(sizeof(kLayout27) / sizeof(Field) * 8 == OdDwgR21FileHeader::kSize);
// 34 and 29 entries of 8 bytes make 272 and 232. The loops in read, readEarly and write use these
// counts as literals, so they must change together with the tables.
static_assert(sizeof(kLayout26) / sizeof(Field) * 8 == OdDwgR21FileHeader::kEarlySize);

} // namespace

OdUInt32 oddbR21RandomWord(OdDwgR21RandomDraws& draws) {
  // Two statements, because the order of the draws decides which one becomes the high half. The
  // largest draw, 32767, scales to 65533, so a half fits its 16 bits and the product stays within
  // 32 bits.
  const OdUInt32 high = draws.next();
  const OdUInt32 low = draws.next();
  return ((high * 65535u / 32768u) << 16) | (low * 65535u / 32768u);
}

OdDwgR21RandomGenerator::OdDwgR21RandomGenerator() {
  seed(0, 0);
}

// Words 0 and 1 come from one seed each; from word 2 on a word follows from the one before it, so
// `first` reaches word 0 alone. The first 128 words, low byte first, become the 512 fill bytes.
void OdDwgR21RandomGenerator::seed(OdUInt32 first, OdUInt32 second) {
  m_firstSeed = first;
  m_secondSeed = second;
  m_table[0] = first * 214013u + 2531011u;
  m_table[1] = second * 214013u + 2531011u;
  for (OdUInt32 i = 2; i < kTableSize; ++i)
    m_table[i] = 1812433253u * (m_table[i - 1] ^ (m_table[i - 1] >> 30)) + i;
  for (int i = 0; i < kFillSize / 4; ++i) {
    const OdUInt32 word = m_table[i];
    for (int b = 0; b < 4; ++b)
      m_fill[4 * i + b] = OdUInt8(word >> (8 * b));
  }
  // next64 steps before it reads, so the first value after seeding comes from words 130 and 131,
  // past those copied into the fill buffer.
  m_position = kFillSize / 4;
}

OdUInt64 OdDwgR21RandomGenerator::next64() {
  m_position += 2;
  // The last pair is words 622 and 623; the step to 624 wraps to word 0, and from there the values
  // come from the words behind the fill bytes too.
  if (m_position + 1 >= kTableSize)
    m_position = 0;
  return m_table[m_position] + (OdUInt64(m_table[m_position + 1]) << 32);
}

OdUInt64 OdDwgR21RandomGenerator::encodeFlags(OdUInt64 value) {
  OdUInt64 encoded = next64();
  for (int i = 0; i < 10; ++i) {
    const OdUInt64 bit = OdUInt64(1) << (59 - 6 * i);
    // The random value may have this bit set already, so it is cleared first. For value 5, bits 59
    // and 47 end up set and the other eight places clear; bits of `value` above the low ten are
    // lost.
    encoded &= ~bit;
    if (value & (OdUInt64(1) << i))
      encoded |= bit;
  }
  return encoded;
}

OdUInt64 OdDwgR21RandomGenerator::decodeFlags(OdUInt64 encoded) {
  OdUInt64 value = 0;
  for (int i = 0; i < 10; ++i) {
    if (encoded & (OdUInt64(1) << (59 - 6 * i)))
      value |= OdUInt64(1) << i;
  }
  return value;
}

// A call starts at the head of the buffer and moves no position, so filling does not change what
// next64 gives next.
void OdDwgR21RandomGenerator::fill(OdUInt8* target, OdUInt64 size) const {
  while (size != 0) {
    const OdUInt64 chunk = size < kFillSize ? size : kFillSize;
    std::memcpy(target, m_fill, chunk);
    target += chunk;
    size -= chunk;
  }
}

void OdDwgR21FileHeader::read(const OdUInt8* record) {
  for (int i = 0; i < 34; ++i)
    this->*kLayout27[i] = load64(record + 8 * i);
}

void OdDwgR21FileHeader::readEarly(const OdUInt8* record) {
  for (int i = 0; i < 29; ++i) {
    if (kLayout26[i])
      this->*kLayout26[i] = load64(record + 8 * i);
  }
}

void OdDwgR21FileHeader::write(OdUInt8* record) const {
  for (int i = 0; i < 33; ++i)
    store64(record + 8 * i, this->*kLayout27[i]);
  // The place of headerCrc: bytes 264 to 271 go out as zero while the member keeps its value.
  store64(record + 8 * 33, 0);
}

// The draws come in a fixed order, so the same generator state gives the same trailer. The checks
// are computed from randomA and randomB and must follow them; encodedSeed enters neither and
// carries only the low 10 bits of `writeSeed`.
void OdDwgR21HeaderTrailer::fill(OdDwgR21RandomGenerator& generator, OdUInt32 writeSeed) {
  randomA = generator.next64();
  randomB = generator.next64();
  encodedSeed = generator.encodeFlags(writeSeed);
  checkA = checkValueA();
  checkB = checkValueB();
}

// Chains eight rotations, each by the low 5 bits of another word or of the word itself, and takes
// the CRC of the 64 bytes they make, started from the complement of randomB.
OdUInt64 OdDwgR21HeaderTrailer::checkValueA() const {
  auto rot = [](OdUInt64 x, OdUInt64 y) { return oddbRotl64(x, y & 31); };
  OdUInt64 w[8];
  w[0] = rot(randomA, randomB);
  w[1] = rot(w[0], w[0]);
  w[2] = rot(randomB, w[1]);
  w[3] = rot(w[2], w[2]);
  w[4] = rot(randomA, w[3]);
  w[5] = rot(w[4], w[4]);
  w[6] = rot(w[5], w[5]);
  w[7] = rot(w[6], w[6]);
  OdUInt8 bytes[64];
  for (int i = 0; i < 8; ++i)
    store64(bytes + 8 * i, w[i]);
  return oddbDwgCrc64Ecma(bytes, 64, ~randomB);
}

// Works like checkValueA, but rotates that check's value in words 1, 3 and 5, uses the other CRC
// and starts from the complement of randomA. The first check is computed anew, so checkA need not
// be set.
OdUInt64 OdDwgR21HeaderTrailer::checkValueB() const {
  auto rot = [](OdUInt64 x, OdUInt64 y) { return oddbRotl64(x, y & 31); };
  const OdUInt64 v = checkValueA();
  OdUInt64 w[8];
  w[0] = rot(randomA, randomB);
  w[1] = rot(v, w[0]);
  w[2] = rot(randomB, w[1]);
  w[3] = rot(v, w[2]);
  w[4] = rot(randomA, w[3]);
  w[5] = rot(v, w[4]);
  w[6] = rot(randomB, w[5]);
  w[7] = rot(w[6], w[6]);
  OdUInt8 bytes[64];
  for (int i = 0; i < 8; ++i)
    store64(bytes + 8 * i, w[i]);
  return oddbDwgCrc64(bytes, 64, ~randomA);
}

// `bytes` must hold 40 bytes; the two checks come before the random words they are made from.
void OdDwgR21HeaderTrailer::read(const OdUInt8* bytes) {
  checkA = load64(bytes);
  checkB = load64(bytes + 8);
  randomA = load64(bytes + 16);
  randomB = load64(bytes + 24);
  encodedSeed = load64(bytes + 32);
}

void OdDwgR21HeaderTrailer::write(OdUInt8* bytes) const {
  store64(bytes, checkA);
  store64(bytes + 8, checkB);
  store64(bytes + 16, randomA);
  store64(bytes + 24, randomB);
  store64(bytes + 32, encodedSeed);
}

void OdDwgR21HeaderTrailer::read(OdStreamBuf* stream) {
  OdUInt8 bytes[40];
  stream->getBytes(bytes, 40);
  read(bytes);
}

void OdDwgR21HeaderTrailer::write(OdStreamBuf* stream) const {
  OdUInt8 bytes[40];
  write(bytes);
  stream->putBytes(bytes, 40);
}
