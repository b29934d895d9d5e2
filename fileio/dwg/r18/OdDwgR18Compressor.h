#pragma once
// OdDwgR18Compressor: the compression engine of the pages of DWG 2004 files, an LZ77 code of
// literal runs and back references.

#include "database/core/values/OdBinaryData.h"
#include "runtime/OdTypes.h"

#include <vector>

class OdDwgR18Compressor {
public:
  // Decodes `inputSize` stored bytes into `output`, which holds `outputSize` bytes; bytes the
  // code does not reach are set to zero. Returns the number of bytes decoded. Damaged data (a run
  // or a match reaching past either buffer, a reference before the output start, an instruction
  // cut off, an instruction byte where none is allowed, or an instruction when the output is
  // full) is OdError 5, with nothing read or written outside the buffers.
  OdUInt32 decompress(const OdUInt8* input, OdUInt32 inputSize, OdUInt8* output,
                      OdUInt32 outputSize);

  // Replaces `output` with the code of `size` bytes of `input`: literal runs and matches of 3
  // or more bytes up to 0xBFFF bytes back (beyond 0x400 only with 4 equal bytes), found through
  // a 32768-slot table of positions by a hash of 4 bytes with a second slot; the search starts 4
  // bytes in and leaves the last 19 bytes, and the code ends with 11 00 00. The code has no form
  // for fewer than 4 bytes without a match before them, so an input of 1 to 3 bytes is OdError 5.
  void compress(const OdUInt8* input, OdUInt32 size, OdBinaryData& output);

  // The match at `position`, when the slot of its 4 bytes (or the second slot) holds a position
  // within reach that starts with the same 3 bytes; the position is entered in the slot used.
  bool findMatch(const OdUInt8* input, OdUInt32 size, OdUInt32 position, OdUInt32& offset,
                 OdUInt32& length);

private:
  // The latest position of every slot, emptied at the start of each compression: each engine
  // (one per controller or loading thread) has its own.
  std::vector<OdInt32> m_hashTable;
};
