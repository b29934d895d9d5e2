#pragma once
// The 32-bit checksums of the paged DWG container: CRC-32 of the header block and Adler-32 of the
// pages.

#include "runtime/OdTypes.h"

// Folds `size` bytes into a CRC-32 register (reflected polynomial 0xEDB88320). The standard
// CRC-32 starts the register at 0xFFFFFFFF and inverts the result.
OdUInt32 oddbCrc32Update(OdUInt32 crcRegister, const void* data, OdUInt64 size);

// The standard CRC-32 of `size` bytes.
OdUInt32 oddbCrc32(const void* data, OdUInt64 size);

// Adler-32 continued from `start` (low half the first sum, high half the second) over `size`
// bytes: the standard Adler-32 starts from 1.
OdUInt32 oddbAdler32(OdUInt32 start, const void* data, OdUInt64 size);
