#pragma once
// A shared, counted byte array: binary chunks of result buffers and filers.

#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"

using OdBinaryData = OdArray<OdUInt8, OdMemoryAllocator<OdUInt8>>;

// A bit buffer: bytes and the number of bits in use. The bits of the last byte beyond the count
// are zero.
class OdBitBinaryData : public OdBinaryData {
public:
  OdUInt32 bitSize() const { return m_nBitSize; }
  void setBitSize(OdUInt32 bitSize) { m_nBitSize = bitSize; }

private:
  OdUInt32 m_nBitSize = 0;
};
