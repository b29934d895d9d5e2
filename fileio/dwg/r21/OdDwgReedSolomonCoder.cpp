/*
 * Builds logarithm tables for GF(2^8) and uses them to compute Reed-Solomon parity and to correct
 * damaged words. init has to run first, since the sizes and tables start out empty; the coding
 * methods then only read them and keep their working values on the stack. Decoding goes from
 * syndromes to an error locator, then to the error positions and values, and changes the word
 * last. The free functions cut longer data into words and pass each to the coder.
 */
#include "fileio/dwg/r21/OdDwgReedSolomonCoder.h"

#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {
constexpr int kFieldOrder = 255; // nonzero elements of GF(2^8)
} // namespace

void OdDwgReedSolomonCoder::init(const OdUInt8* polynomial, int m, int t) {
  // Allows t from 1 to 127, which leaves at least one data byte: t = 2 gives 4 parity and 251 data
  // bytes, t = 127 gives 254 and 1.
  if (m != 8 || t <= 0 || 2 * t >= kFieldOrder)
    throw OdError(eInvalidInput);
  m_t = t;
  m_parityCount = 2 * t;
  m_k = kFieldOrder - m_parityCount;

  m_alphaTo.assign(kFieldOrder + 1, 0);
  m_indexOf.assign(kFieldOrder + 1, -1);
  int highTerms = 0;
  for (int i = 0; i < m; ++i) {
    m_alphaTo[i] = 1 << i;
    if (polynomial[i] != 0)
      highTerms ^= 1 << i;
  }
  // In this field x^m equals the sum of the polynomial's lower terms. Coefficients 1, 0, 1, 1, 1,
  // 0, 0, 0 set bits 0, 2, 3 and 4, so alpha^8 is 29.
  m_alphaTo[m] = highTerms;
  for (int i = m + 1; i < kFieldOrder; ++i) {
    const int previous = m_alphaTo[i - 1];
    // Multiplies by alpha: a set top bit is removed before the shift and replaced by the lower
    // terms. With 29 as those terms, 232 becomes 104, then 208, then 205.
    m_alphaTo[i] =
        previous < (1 << (m - 1)) ? previous << 1 : ((previous ^ (1 << (m - 1))) << 1) ^ highTerms;
  }
  m_alphaTo[kFieldOrder] = 0;
  for (int i = 0; i < kFieldOrder; ++i)
    m_indexOf[m_alphaTo[i]] = i;
  m_indexOf[0] = -1;

  m_rootProducts.assign(size_t(m_parityCount) * 256, 0);
  for (int root = 1; root <= m_parityCount; ++root)
    for (int value = 0; value < 256; ++value)
      m_rootProducts[size_t(root - 1) * 256 + size_t(value)] =
          OdUInt8(multiply(value, m_alphaTo[root]));

  // g(x) = (x + alpha^1) ... (x + alpha^2t), lowest degree first.
  m_generator.assign(m_parityCount + 1, 0);
  m_generator[0] = 1;
  for (int root = 1; root <= m_parityCount; ++root) {
    const int factor = m_alphaTo[root];
    // Runs downwards because each step needs the old value of its lower neighbour. With alpha = 2
    // the first root gives {2, 1}, and the second root, 4, turns that into {8, 6, 1}.
    for (int j = root; j > 0; --j)
      m_generator[j] = m_generator[j - 1] ^ multiply(m_generator[j], factor);
    m_generator[0] = multiply(m_generator[0], factor);
  }
}

// Adds logarithms modulo 255. Zero has no logarithm, so it must be handled before the look-up.
int OdDwgReedSolomonCoder::multiply(int a, int b) const {
  if (a == 0 || b == 0)
    return 0;
  return m_alphaTo[(m_indexOf[a] + m_indexOf[b]) % kFieldOrder];
}

int OdDwgReedSolomonCoder::inverse(int a) const {
  assert(a != 0 && "zero has no inverse");
  // The modulo matters for a = 1: its logarithm is 0, and exponent 255 would hit the table's zero
  // entry instead of 1.
  return m_alphaTo[(kFieldOrder - m_indexOf[a]) % kFieldOrder];
}

// Divides by the generator in the manner of a shift register, highest data coefficient first; what
// is left in `shift` is the parity. The generator's leading coefficient is 1, so it needs no
// multiplication.
void OdDwgReedSolomonCoder::encodeBlock(const OdUInt8* data, OdUInt8* parity) const {
  int shift[kFieldOrder] = {};
  const int last = m_parityCount - 1;
  for (int i = m_k - 1; i >= 0; --i) {
    const int feedback = data[i] ^ shift[last];
    for (int j = last; j > 0; --j)
      shift[j] = shift[j - 1] ^ multiply(feedback, m_generator[j]);
    shift[0] = multiply(feedback, m_generator[0]);
  }
  for (int j = 0; j < m_parityCount; ++j)
    parity[j] = OdUInt8(shift[j]);
}

inline bool OdDwgReedSolomonCoder::syndromesOf(const OdUInt8* word, int* syndromes) const {
  // The received word's coefficient of x^p is word[p - 2t] for the data (p >= 2t), word[k + p]
  // for the parity. The syndromes (Horner at alpha^1 .. alpha^2t, highest power first) are
  // evaluated four in one pass.
  bool clean = true;
  for (int first = 0; first < m_parityCount; first += 4) {
    // The last pass may have fewer than four roots. Its spare lanes repeat the last row so that
    // `step` needs no branches, and their results are ignored: 6 syndromes take rows 0 to 3, then
    // 4, 5, 5, 5.
    const int count = std::min(4, m_parityCount - first);
    const OdUInt8* times[4];
    for (int r = 0; r < 4; ++r)
      times[r] = m_rootProducts.data() + size_t(first + std::min(r, count - 1)) * 256;
    OdUInt8 value[4] = {0, 0, 0, 0};
    const auto step = [&](OdUInt8 c) {
      value[0] = OdUInt8(times[0][value[0]] ^ c);
      value[1] = OdUInt8(times[1][value[1]] ^ c);
      value[2] = OdUInt8(times[2][value[2]] ^ c);
      value[3] = OdUInt8(times[3][value[3]] ^ c);
    };
    for (int i = m_k - 1; i >= 0; --i)
      step(word[i]);
    for (int j = m_parityCount - 1; j >= 0; --j)
      step(word[m_k + j]);
    for (int r = 0; r < count; ++r) {
      syndromes[first + r] = value[r];
      clean = clean && value[r] == 0;
    }
  }
  return clean;
}

bool OdDwgReedSolomonCoder::isCodeWord(const OdUInt8* word) const {
  int syndromes[kFieldOrder] = {};
  return syndromesOf(word, syndromes);
}

bool OdDwgReedSolomonCoder::decodeBlock(OdUInt8* word) const {
  int syndromes[kFieldOrder] = {};
  if (syndromesOf(word, syndromes))
    return true;

  // Berlekamp-Massey: the error locator lambda with lambda(0) = 1.
  int lambda[kFieldOrder + 1] = {1};
  // State from before the last change of degree: that locator, its discrepancy and, in `gap`, how
  // many powers of x it must be shifted by when it is reused.
  int previous[kFieldOrder + 1] = {1};
  int degree = 0;
  int gap = 1;
  int previousDiscrepancy = 1;
  for (int n = 0; n < m_parityCount; ++n) {
    // How far the next syndrome is from what the current locator predicts; zero means the locator
    // still fits.
    int discrepancy = syndromes[n];
    for (int i = 1; i <= degree; ++i)
      discrepancy ^= multiply(lambda[i], syndromes[n - i]);
    if (discrepancy == 0) {
      ++gap;
      continue;
    }
    // For one error e at position p, n = 0 gives lambda = 1 + S1 x with S1 = e alpha^p. The next
    // round changes its coefficient to alpha^p, after which the discrepancies are zero.
    const int scale = multiply(discrepancy, inverse(previousDiscrepancy));
    int saved[kFieldOrder + 1];
    // Copied before the update, since the old locator becomes `previous` if the degree grows.
    std::memcpy(saved, lambda, sizeof(lambda));
    for (int i = 0; i + gap <= m_parityCount; ++i)
      lambda[i + gap] ^= multiply(scale, previous[i]);
    if (2 * degree <= n) {
      degree = n + 1 - degree;
      std::memcpy(previous, saved, sizeof(previous));
      previousDiscrepancy = discrepancy;
      gap = 1;
    } else {
      ++gap;
    }
  }
  if (degree == 0 || degree > m_t)
    return false;

  // omega = syndromes x lambda mod x^2t.
  int omega[kFieldOrder] = {};
  for (int i = 0; i < m_parityCount; ++i) {
    int value = 0;
    for (int j = 0; j <= std::min(i, degree); ++j)
      value ^= multiply(lambda[j], syndromes[i - j]);
    omega[i] = value;
  }

  // Chien search: position p is wrong when lambda(alpha^-p) = 0.
  int positions[kFieldOrder];
  int values[kFieldOrder];
  int found = 0;
  for (int p = 0; p < kFieldOrder; ++p) {
    const int x = m_alphaTo[(kFieldOrder - p) % kFieldOrder]; // alpha^-p
    int value = 0;
    for (int i = degree; i >= 0; --i)
      value = multiply(value, x) ^ lambda[i];
    if (value != 0)
      continue;
    // Forney with first root alpha^1: e = omega(x) / lambda'(x).
    int numerator = 0;
    for (int i = m_parityCount - 1; i >= 0; --i)
      numerator = multiply(numerator, x) ^ omega[i];
    int denominator = 0;
    // The derivative in characteristic 2 keeps only the odd terms: lambda[i] x^i becomes lambda[i]
    // x^(i-1), and even ones cancel.
    for (int i = degree; i >= 1; --i) {
      if (i % 2 == 1)
        denominator ^=
            multiply(lambda[i], i == 1 ? 1 : m_alphaTo[(m_indexOf[x] * (i - 1)) % kFieldOrder]);
    }
    if (denominator == 0)
      return false;
    positions[found] = p;
    values[found] = multiply(numerator, inverse(denominator));
    ++found;
  }
  // A valid locator has as many distinct roots as its degree; fewer mean that the errors exceed
  // what can be located.
  if (found != degree)
    return false;
  // The word is first written here, after every check, which is why a rejected word stays as it
  // was.
  for (int e = 0; e < found; ++e) {
    const int p = positions[e];
    // Low powers belong to the parity at the end of the word: with t = 2, position 1 is word[252]
    // and position 4 is word[0].
    if (p < m_parityCount)
      word[m_k + p] ^= OdUInt8(values[e]);
    else
      word[p - m_parityCount] ^= OdUInt8(values[e]);
  }
  return true;
}

void oddbRsEncodeInterleaved(OdUInt8* output, const OdUInt8* input, OdUInt64 length,
                             const OdDwgReedSolomonCoder& coder, const OdUInt8* fill) {
  const OdUInt64 k = OdUInt64(coder.dataSize());
  const OdUInt64 words = oddbRsWordCount(length, coder);
  OdUInt8 word[OdDwgReedSolomonCoder::kWordSize];
  for (OdUInt64 d = 0; d < words; ++d) {
    const OdUInt64 start = d * k;
    const OdUInt64 taken = std::min(k, length - start);
    std::memcpy(word, input + start, taken);
    if (taken < k)
      std::memcpy(word + taken, fill, k - taken);
    coder.encodeBlock(word, word + k);
    // Neighbouring output bytes belong to different words, so damage to a run is spread out: with
    // 119 words and t = 2, 238 adjacent bad bytes cost each word only 2.
    for (int i = 0; i < OdDwgReedSolomonCoder::kWordSize; ++i)
      output[d + OdUInt64(i) * words] = word[i];
  }
}

OdUInt64 oddbRsDecodeInterleaved(OdUInt8* output, const OdUInt8* input, OdUInt64 length,
                                 OdUInt64 words, const OdDwgReedSolomonCoder& coder) {
  const OdUInt64 k = OdUInt64(coder.dataSize());
  OdUInt8 word[OdDwgReedSolomonCoder::kWordSize];
  OdUInt64 uncorrected = 0;
  for (OdUInt64 d = 0; d < words && length != 0; ++d) {
    for (int i = 0; i < OdDwgReedSolomonCoder::kWordSize; ++i)
      word[i] = input[d + OdUInt64(i) * words];
    // The data of an uncorrectable word is still copied out, so the caller has to look at the
    // returned count.
    if (!coder.decodeBlock(word))
      ++uncorrected;
    const OdUInt64 taken = std::min(k, length);
    std::memcpy(output, word, taken);
    output += taken;
    length -= taken;
  }
  return uncorrected;
}

void oddbRsEncodeBlocks(const OdUInt8* data, OdUInt64 length, const OdDwgReedSolomonCoder& coder,
                        OdUInt8* parity, const OdUInt8* fill) {
  const OdUInt64 k = OdUInt64(coder.dataSize());
  OdUInt8 block[OdDwgReedSolomonCoder::kWordSize];
  for (OdUInt64 start = 0; start < length; start += k) {
    const OdUInt64 taken = std::min(k, length - start);
    const OdUInt8* source = data + start;
    // Full blocks are encoded straight from `data`; only a short last one is copied, to have room
    // for the fill.
    if (taken < k) {
      std::memcpy(block, source, taken);
      std::memcpy(block + taken, fill, k - taken);
      source = block;
    }
    coder.encodeBlock(source, parity);
    parity += coder.paritySize();
  }
}
