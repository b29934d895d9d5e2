#pragma once
// The writer signature: 16 bytes right after the end sentinel of an R13-R2000 header section,
// saying that this engine wrote the file. Nine characters of one of the engine's two marks, a
// 32-bit value and three filler bytes, every byte scrambled. Files of other programs read as 0.

#include "runtime/OdTypes.h"

class OdStreamBuf;

// The value a writer stores when no other is given.
inline constexpr OdUInt32 kOdDwgWriterSignatureDefault = 0x4C4D4458;

// Reads up to nine bytes; when they are one of the marks, the 32-bit value after them, else 0.
// The end of the stream is no error.
OdUInt32 oddbReadWriterSignature(OdStreamBuf* stream);
// Writes the 16 bytes with the first mark.
void oddbWriteWriterSignature(OdStreamBuf* stream, OdUInt32 value = kOdDwgWriterSignatureDefault);
