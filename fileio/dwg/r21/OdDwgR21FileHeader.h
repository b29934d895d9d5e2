#pragma once
// The header record of a DWG 2007 file, its trailer, and the file's random generator.

#include "runtime/OdTypes.h"

class OdStreamBuf;

// Draws of 0..32767 for the controller's seeds. Seeded from the clock by the controller; tests
// seed it to get repeatable files.
class OdDwgR21RandomDraws {
public:
  void seed(OdUInt32 value) { m_state = value; }
  OdUInt32 next() {
    m_state = m_state * 214013u + 2531011u;
    return (m_state >> 16) & 0x7FFF;
  }

private:
  OdUInt32 m_state = 1;
};

// A 32-bit word made of two draws, each scaled to 16 bits.
OdUInt32 oddbR21RandomWord(OdDwgR21RandomDraws& draws);

// The generator of fill bytes, trailer values and encoded seeds.
class OdDwgR21RandomGenerator {
public:
  static constexpr int kTableSize = 624;
  static constexpr int kFillSize = 512;

  OdDwgR21RandomGenerator();

  void seed(OdUInt32 first, OdUInt32 second);
  // The next 64-bit value; the table is never regenerated, so values repeat after 312.
  OdUInt64 next64();
  // A fresh random value with bits 59 - 6i (i = 0 .. 9) set to the low 10 bits of `value`.
  OdUInt64 encodeFlags(OdUInt64 value);
  static OdUInt64 decodeFlags(OdUInt64 encoded);

  const OdUInt8* fillBuffer() const { return m_fill; }
  // Copies `size` fill bytes, taking the buffer again from its start every 512 bytes.
  void fill(OdUInt8* target, OdUInt64 size) const;

private:
  OdUInt32 m_firstSeed = 0;
  OdUInt32 m_secondSeed = 0;
  OdUInt32 m_position = 0;
  OdUInt32 m_table[kTableSize];
  OdUInt8 m_fill[kFillSize];
};

// The record the header block carries (34 values of 64 bits in version 27; 29 in version 26).
struct OdDwgR21FileHeader {
  static constexpr OdUInt32 kSize = 272;
  static constexpr OdUInt32 kEarlySize = 232;

  OdUInt64 fixedValueA = 0x70;
  OdUInt64 fileSize = 0;
  OdUInt64 pageMapCrcStored = 0;
  OdUInt64 pageMapCopies = 0;
  OdUInt64 pageMapCrcSeed = 0;
  OdUInt64 pageMap2Offset = 0;
  OdUInt64 pageMap2Id = 0;
  OdUInt64 pageMapOffset = 0;
  OdUInt64 pageMapId = 0;
  OdUInt64 header2Offset = 0;
  OdUInt64 pageMapSizeStored = 0;
  OdUInt64 pageMapSizeData = 0;
  OdUInt64 pageCount = 0;
  OdUInt64 maxPageId = 0;
  OdUInt64 fixedValueB = 0x20;
  OdUInt64 fixedValueC = 0x40;
  OdUInt64 pageMapCrcData = 0;
  OdUInt64 fixedValueD = 0xF800;
  OdUInt64 fixedValueE = 4;
  OdUInt64 fixedValueF = 1;
  OdUInt64 sectionCount = 0;
  OdUInt64 sectionMapCrcData = 0;
  OdUInt64 sectionMapSizeStored = 0;
  OdUInt64 sectionMap2Id = 0;
  OdUInt64 sectionMapId = 0;
  OdUInt64 sectionMapSizeData = 0;
  OdUInt64 sectionMapCrcStored = 0;
  OdUInt64 sectionMapCopies = 0;
  OdUInt64 sectionMapCrcSeed = 0;
  OdUInt64 streamVersion = 0x60100;
  OdUInt64 dataCrcSeed = 0;
  OdUInt64 dataCrcSeedEncoded = 0;
  OdUInt64 randomSeed = 0;
  OdUInt64 headerCrc = 0;

  // Version 27 layout: 272 bytes.
  void read(const OdUInt8* record);
  // Version 26 layout: 232 bytes; fields it does not hold keep their values.
  void readEarly(const OdUInt8* record);
  // Version 27 layout with headerCrc written as 0.
  void write(OdUInt8* record) const;
};

// The last 40 bytes of the header block. Readers check nothing in it.
struct OdDwgR21HeaderTrailer {
  OdUInt64 checkA = 0;
  OdUInt64 checkB = 0;
  OdUInt64 randomA = 0;
  OdUInt64 randomB = 0;
  OdUInt64 encodedSeed = 0;

  void fill(OdDwgR21RandomGenerator& generator, OdUInt32 writeSeed);
  OdUInt64 checkValueA() const;
  OdUInt64 checkValueB() const;
  void read(OdStreamBuf* stream);
  void write(OdStreamBuf* stream) const;
  void read(const OdUInt8* bytes);
  void write(OdUInt8* bytes) const;
};

inline OdUInt64 oddbRotl64(OdUInt64 value, OdUInt64 count) {
  count &= 63;
  return count == 0 ? value : (value << count) | (value >> (64 - count));
}
