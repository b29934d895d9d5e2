#pragma once
// The LZ77-type code of DWG 2007 pages: compression when writing, decompression when reading.

#include "runtime/OdTypes.h"

#include <memory>
#include <vector>

// Copies a literal run of n stored bytes to the output in data order.
void oddbR21CopyLiterals(OdUInt8* output, const OdUInt8* stored, OdUInt32 n);
// The inverse of oddbR21CopyLiterals: stores n input bytes in the order a reader copies back.
void oddbR21StoreLiterals(OdUInt8* stored, const OdUInt8* input, OdUInt32 n);

// One engine per thread. The 2 MB hash table of compression is allocated on the first
// compression, so readers never pay for it.
class OdDwgR21Compressor {
public:
  OdDwgR21Compressor();
  ~OdDwgR21Compressor();
  OdDwgR21Compressor(const OdDwgR21Compressor&) = delete;
  OdDwgR21Compressor& operator=(const OdDwgR21Compressor&) = delete;

  // Decodes `storedSize` stored bytes into at most `outputSize` bytes and answers how many it
  // wrote. OdError 5 when an instruction would read past the stored bytes, write past the output
  // or copy from before its start.
  OdUInt32 decompress(const OdUInt8* stored, OdUInt32 storedSize, OdUInt8* output,
                      OdUInt32 outputSize);

  // Replaces `output` by the compressed form of `size` input bytes.
  void compress(const OdUInt8* input, OdUInt32 size, std::vector<OdUInt8>& output);
  void compressArray(const std::vector<OdUInt8>& input, std::vector<OdUInt8>& output);

  bool hasHashTable() const { return m_hashTable != nullptr; }

private:
  // Decompression steps.
  OdUInt8 nextStored();
  OdUInt32 literalLength();
  void readMatch();

  // Compression steps.
  bool findMatch(OdUInt32& matchLength, OdUInt32& matchOffset);
  void testCandidate(OdUInt32 candidate, OdUInt32& bestLength, OdUInt32& bestOffset,
                     bool& longEnough);
  void emitMatch(OdUInt32 length, OdUInt32 offset, bool afterLiterals);
  void emitLiteralLength(OdUInt32 count);
  void emitLiterals(OdUInt32 count);

  std::unique_ptr<OdUInt32[]> m_hashTable;
  std::vector<OdUInt8>* m_output = nullptr;
  const OdUInt8* m_input = nullptr;
  OdUInt32 m_cursor = 0;
  OdUInt32 m_end = 0;
  OdUInt32 m_opcode = 0;
  OdUInt32 m_offset = 0;
  OdUInt32 m_length = 0;
  OdUInt32 m_literalCount = 0;
};
