#pragma once
// Reed-Solomon coding over GF(2^8) of DWG 2007 pages and header blocks.

#include "runtime/OdTypes.h"

#include <vector>

// One systematic code of 255-byte words: k data bytes followed by 2t parity bytes. The parity is
// the remainder of x^2t d(x) by the generator (x - alpha^1) ... (x - alpha^2t), so in polynomial
// terms parity byte j is the coefficient of x^j and data byte i that of x^(2t + i).
class OdDwgReedSolomonCoder {
public:
  static constexpr int kWordSize = 255;

  // `polynomial` holds m coefficient bytes for x^0 .. x^(m-1) of the field's primitive polynomial
  // (nonzero = present; x^m is implied). Only m = 8 is supported.
  void init(const OdUInt8* polynomial, int m, int t);

  int dataSize() const { return m_k; }
  int paritySize() const { return m_parityCount; }
  int correctable() const { return m_t; }

  // Parity of k data bytes into `parity` (2t bytes).
  void encodeBlock(const OdUInt8* data, OdUInt8* parity) const;
  // Corrects up to t wrong bytes of a 255-byte word in place and answers whether it is a code
  // word then. A word with more errors is left unchanged (false) or miscorrected (true); no
  // failure is thrown: the callers' checksums catch it.
  bool decodeBlock(OdUInt8* word) const;
  // Whether the 255-byte word is a code word as it is (every syndrome 0).
  bool isCodeWord(const OdUInt8* word) const;

private:
  // The 2t syndromes of the word; true when all are 0.
  bool syndromesOf(const OdUInt8* word, int* syndromes) const;
  int multiply(int a, int b) const;
  int inverse(int a) const;

  int m_k = 0;
  int m_parityCount = 0;
  int m_t = 0;
  std::vector<int> m_generator; // 2t + 1 coefficients, lowest degree first, as field elements
  std::vector<int> m_alphaTo;   // 256 entries: alpha^i
  std::vector<int> m_indexOf;   // 256 entries: log; -1 for zero
  // Row i - 1 maps v to v x alpha^i (i = 1 .. 2t): syndromes without log look-ups.
  std::vector<OdUInt8> m_rootProducts;
};

// Encodes `length` bytes as ceil(length / k) interleaved code words: byte i of word d goes to
// output[d + i x words]. A last partial word is completed from the start of `fill`, which must
// hold at least k bytes. `output` receives words x 255 bytes.
void oddbRsEncodeInterleaved(OdUInt8* output, const OdUInt8* input, OdUInt64 length,
                             const OdDwgReedSolomonCoder& coder, const OdUInt8* fill);
// Gathers `words` interleaved code words from `input` (words x 255 bytes), corrects each and
// writes their data bytes to `output` until `length` bytes are written. Answers how many of the
// words read could not be corrected.
OdUInt64 oddbRsDecodeInterleaved(OdUInt8* output, const OdUInt8* input, OdUInt64 length,
                                 OdUInt64 words, const OdDwgReedSolomonCoder& coder);
// Parity of consecutive k-byte blocks of `data`, 2t bytes per block in order into `parity`; a
// last partial block is completed from the start of `fill` (k bytes or more).
void oddbRsEncodeBlocks(const OdUInt8* data, OdUInt64 length, const OdDwgReedSolomonCoder& coder,
                        OdUInt8* parity, const OdUInt8* fill);

// Number of code words that carry `length` bytes.
inline OdUInt64 oddbRsWordCount(OdUInt64 length, const OdDwgReedSolomonCoder& coder) {
  const OdUInt64 k = OdUInt64(coder.dataSize());
  return (length + k - 1) / k;
}
