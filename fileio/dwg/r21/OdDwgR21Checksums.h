#pragma once
// The 64-bit CRCs and the 32-bit checksum of DWG 2007 files.
//
// Every form feeds the bytes in the container's permuted order, not in memory order: each full
// group of 8 bytes as 6, 7, 4, 5, 2, 3, 0, 1 and a remainder of r bytes as 0 / 0 1 / 0 1 2 /
// 2 3 0 1 / 2 3 0 1 4 / 2 3 0 1 4 5 / 2 3 0 1 4 5 6 for r = 1 .. 7.

#include "runtime/OdTypes.h"

// Reflected CRC-64 (polynomial 0xAD93D23594C935A9) from `reg`; no final inversion.
OdUInt64 oddbDwgCrc64(const OdUInt8* data, OdUInt64 length, OdUInt64 reg);
// oddbDwgCrc64 with the starting register derived from the length and the seed.
OdUInt64 oddbDwgCrc64Seeded(const OdUInt8* data, OdUInt64 length, OdUInt64 seed);

// MSB-first CRC-64 with the ECMA-182 polynomial 0x42F0E1EBA9EA3693 from `reg`; the result is
// the inverted register.
OdUInt64 oddbDwgCrc64Ecma(const OdUInt8* data, OdUInt64 length, OdUInt64 reg);
// oddbDwgCrc64Ecma with the register derived as for oddbDwgCrc64Seeded.
OdUInt64 oddbDwgCrc64EcmaSeeded(const OdUInt8* data, OdUInt64 length, OdUInt64 seed);
// oddbDwgCrc64Ecma with the second register derivation of the 2007 header record.
OdUInt64 oddbDwgCrc64EcmaSeeded2(const OdUInt8* data, OdUInt64 length, OdUInt64 seed);

// Adler-type checksum of data pages; both sums start from the length and the seed.
OdUInt32 oddbDwgR21Checksum(const OdUInt8* data, OdUInt64 length, OdUInt64 seed);
