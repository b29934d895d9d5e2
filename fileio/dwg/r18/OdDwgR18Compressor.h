#pragma once
// OdDwgR18Compressor: the compression engine of the pages of DWG 2004 files, an LZ77 code of
// literal runs and back references.

#include "database/core/values/OdBinaryData.h"
#include "runtime/OdTypes.h"

class OdDwgR18Compressor {
public:
  // Decodes `inputSize` stored bytes into `output`, which holds `outputSize` bytes; bytes the
  // code does not reach are set to zero. Returns the number of bytes decoded. Damaged data (a run
  // or a match reaching past either buffer, a reference before the output start, an instruction
  // cut off, an instruction byte where none is allowed, or an instruction when the output is
  // full) is OdError 5, with nothing read or written outside the buffers.
  OdUInt32 decompress(const OdUInt8* input, OdUInt32 inputSize, OdUInt8* output,
                      OdUInt32 outputSize);

  // Replaces `output` with the code of `size` bytes of `input`. This engine writes literal runs
  // only. A run is at least 4 bytes long, so 1 to 3 bytes cannot be coded: OdError 5.
  void compress(const OdUInt8* input, OdUInt32 size, OdBinaryData& output);
};
