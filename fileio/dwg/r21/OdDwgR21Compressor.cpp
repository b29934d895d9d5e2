/*
 * Decodes and encodes an LZ77 stream in which literal runs and matches follow each other, a
 * literal run of 1 to 7 bytes being folded into the last byte of the match before it. While
 * decoding, readMatch leaves its last byte in m_opcode, and the low 3 bits of that byte, or else
 * the next opcode, decide what comes next. While encoding, compress walks the input once, asks
 * findMatch at positions outside earlier matches and writes the pending literals before a match.
 * Both directions use m_input, m_cursor and m_end, so one object can run only one call at a time.
 */
#include "fileio/dwg/r21/OdDwgR21Compressor.h"

#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cstring>

namespace {

// A bucket is chosen by 17 bits, the first two bytes at a position and the low bit of the third,
// hence 0x20000 buckets.
constexpr OdUInt32 kHashEntries = 0x80000; // 0x20000 buckets of 4 positions
constexpr OdUInt32 kNoPosition = 0xFFFFFFFFu;
// The longest length the 5-byte match form can hold: 0x100 plus 16 bits of extra length, 0x100 +
// 0xFFFF = 0x100FF.
constexpr OdUInt32 kMaxMatch = 0x100FF;

// For a literal remainder of r bytes (r < 32), the stored byte index of each output byte.
// clang-format off
constexpr OdUInt8 kRemainderOrder[32][31] = {
    {},
    {0},
    {1, 0},
    {2, 1, 0},
    {0, 1, 2, 3},
    {4, 0, 1, 2, 3},
    {5, 1, 2, 3, 4, 0},
    {6, 5, 1, 2, 3, 4, 0},
    {0, 1, 2, 3, 4, 5, 6, 7},
    {8, 0, 1, 2, 3, 4, 5, 6, 7},
    {9, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {10, 9, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7},
    {12, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7},
    {13, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {14, 13, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {9, 10, 11, 12, 13, 14, 15, 16, 8, 0, 1, 2, 3, 4, 5, 6, 7},
    {17, 9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {18, 17, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {21, 20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {22, 21, 20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {25, 17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {26, 25, 17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6,
     7},
    {24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5,
     6, 7},
    {28, 24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4,
     5, 6, 7},
    {29, 28, 24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3,
     4, 5, 6, 7},
    {30, 26, 27, 28, 29, 18, 19, 20, 21, 22, 23, 24, 25, 10, 11, 12, 13, 14, 15, 16, 17, 2, 3, 4, 5,
     6, 7, 8, 9, 1, 0},
};
// clang-format on

[[noreturn]] void damaged() {
  throw OdError(eInvalidInput);
}

} // namespace

void oddbR21CopyLiterals(OdUInt8* output, const OdUInt8* stored, OdUInt32 n) {
  // Blocks of 32 bytes keep their 8-byte groups in reverse order.
  for (; n >= 32; n -= 32, output += 32, stored += 32) {
    std::memcpy(output, stored + 24, 8);
    std::memcpy(output + 8, stored + 16, 8);
    std::memcpy(output + 16, stored + 8, 8);
    std::memcpy(output + 24, stored, 8);
  }
  // Here n is below 32 and picks the table row. For a run of 35 bytes one block is copied and row
  // 3 {2, 1, 0} finishes it: output bytes 32, 33, 34 come from stored bytes 34, 33, 32.
  const OdUInt8* order = kRemainderOrder[n];
  for (OdUInt32 i = 0; i < n; ++i)
    output[i] = stored[order[i]];
}

// Uses the same blocks and table rows as oddbR21CopyLiterals with the two sides swapped, so a
// change to one function needs the same change in the other.
void oddbR21StoreLiterals(OdUInt8* stored, const OdUInt8* input, OdUInt32 n) {
  for (; n >= 32; n -= 32, input += 32, stored += 32) {
    std::memcpy(stored + 24, input, 8);
    std::memcpy(stored + 16, input + 8, 8);
    std::memcpy(stored + 8, input + 16, 8);
    std::memcpy(stored, input + 24, 8);
  }
  const OdUInt8* order = kRemainderOrder[n];
  for (OdUInt32 i = 0; i < n; ++i)
    stored[order[i]] = input[i];
}

OdDwgR21Compressor::OdDwgR21Compressor() = default;
OdDwgR21Compressor::~OdDwgR21Compressor() = default;

OdUInt8 OdDwgR21Compressor::nextStored() {
  if (m_cursor >= m_end)
    damaged();
  return m_input[m_cursor++];
}

// Turns m_opcode into a run length of 8 or more. Opcodes 0 to 0x0E mean 8 to 22; 0x0F adds a byte
// for 23 to 277; if that byte is 0xFF, 16-bit little-endian parts follow until one differs from
// 0xFFFF. Example: 0F FF 16 00 gives 23 + 255 + 22 = 300. An opcode above 0x0F cannot start a run
// and is rejected.
OdUInt32 OdDwgR21Compressor::literalLength() {
  if (m_opcode < 0x0F)
    return m_opcode + 8;
  if (m_opcode != 0x0F)
    damaged();
  // Summed in 64 bits so that a long chain of 0xFFFF parts is caught by the range check below
  // instead of wrapping.
  OdUInt64 length = 23 + OdUInt64(nextStored());
  if (length == 23 + 0xFF) {
    for (;;) {
      const OdUInt32 low = nextStored();
      const OdUInt32 part = low | (OdUInt32(nextStored()) << 8);
      length += part;
      if (length > 0xFFFFFFFFull)
        damaged();
      if (part != 0xFFFF)
        break;
    }
  }
  return OdUInt32(length);
}

// Decodes one match into m_length and m_offset, with the form chosen by the high nibble of the
// opcode. The last byte read goes back into m_opcode because its low 3 bits, which are no part of
// the match, hold the length of the literal run that follows. The caller checks length and offset
// against the output.
void OdDwgR21Compressor::readMatch() {
  const OdUInt32 op = m_opcode;
  switch (op >> 4) {
  // Lengths 19 to 50 and offsets up to 0x1000: bit 7 of the last byte adds 16 to the length, bits
  // 3 to 6 are the high offset bits.
  case 0: {
    const OdUInt32 b1 = nextStored();
    const OdUInt32 b2 = nextStored();
    m_length = (op & 0x0F) + 0x13 + ((b2 >> 3) & 0x10);
    m_offset = ((b2 & 0x78) << 5) + b1 + 1;
    m_opcode = b2;
    break;
  }
  // Lengths 3 to 18 and offsets up to 0x2000.
  case 1: {
    const OdUInt32 b1 = nextStored();
    const OdUInt32 b2 = nextStored();
    m_length = (op & 0x0F) + 3;
    m_offset = ((b2 & 0xF8) << 5) + b1 + 1;
    m_opcode = b2;
    break;
  }
  case 2: {
    const OdUInt32 b1 = nextStored();
    const OdUInt32 b2 = nextStored();
    const OdUInt32 b3 = nextStored();
    // With bit 3 clear the length is at most 255 and the offset is stored as it is; the longer
    // form, like the other rows, stores the offset less one.
    if ((op & 0x08) == 0) {
      m_length = (op & 7) + (b3 & 0xF8);
      m_offset = b1 + (b2 << 8);
      m_opcode = b3;
    } else {
      const OdUInt32 b4 = nextStored();
      m_length = (op & 7) + (b3 << 3) + ((b4 & 0xF8) << 8) + 0x100;
      m_offset = b1 + (b2 << 8) + 1;
      m_opcode = b4;
    }
    break;
  }
  // High nibbles 3 to 15 are the length itself, with offsets up to 0x200. Example: 53 08 gives
  // length 5 and offset 3 + 16 + 1 = 20.
  default: {
    const OdUInt32 b1 = nextStored();
    m_length = op >> 4;
    m_offset = (op & 0x0F) + ((b1 & 0xF8) << 1) + 1;
    m_opcode = b1;
    break;
  }
  }
}

// Alternates between a literal run in the outer loop and a chain of matches in the inner one. A
// runLength of 0 at the top of the outer loop means that m_opcode already holds the opcode of a
// long run. An empty input yields 0 bytes.
OdUInt32 OdDwgR21Compressor::decompress(const OdUInt8* stored, OdUInt32 storedSize, OdUInt8* output,
                                        OdUInt32 outputSize) {
  m_input = stored;
  m_end = storedSize;
  m_cursor = 0;
  m_offset = 0;
  m_length = 0;
  if (storedSize == 0)
    return 0;
  OdUInt32 written = 0;
  m_opcode = nextStored();
  OdUInt32 runLength = 0;
  if ((m_opcode & 0xF0) == 0x20) {
    // A first literal run of 0..7 bytes: its length is in the fourth byte.
    if (storedSize < 4)
      damaged();
    m_cursor = 4;
    runLength = stored[3] & 7;
  }
  while (m_cursor < m_end) {
    if (runLength == 0)
      runLength = literalLength();
    // Both limits are tested as differences, which cannot wrap because written and m_cursor never
    // pass their ends.
    if (runLength > outputSize - written || runLength > m_end - m_cursor)
      damaged();
    oddbR21CopyLiterals(output + written, stored + m_cursor, runLength);
    m_cursor += runLength;
    written += runLength;
    runLength = 0;
    if (m_cursor >= m_end)
      break;
    m_opcode = nextStored();
    for (;;) {
      readMatch();
      if (m_length > outputSize - written || m_offset == 0 || m_offset > written)
        damaged();
      OdUInt8* target = output + written;
      const OdUInt8* source = target - m_offset;
      if (m_length < m_offset) {
        std::memcpy(target, source, m_length);
      } else {
        // Overlapping: byte by byte repeats the run of period `offset`.
        for (OdUInt32 i = 0; i < m_length; ++i)
          target[i] = source[i];
      }
      written += m_length;
      runLength = m_opcode & 7;
      if (runLength != 0 || m_cursor >= m_end)
        break;
      m_opcode = nextStored();
      // Directly after a match a high nibble of 0 announces a literal run, so the outer loop takes
      // over with this opcode. That is why a match of the first row needs the 0xF marker in this
      // place.
      if ((m_opcode >> 4) == 0)
        break;
      if ((m_opcode >> 4) == 0x0F)
        m_opcode &= 0x0F; // the long form of the first match row follows
    }
  }
  return written;
}

void OdDwgR21Compressor::compressArray(const std::vector<OdUInt8>& input,
                                       std::vector<OdUInt8>& output) {
  compress(input.data(), OdUInt32(input.size()), output);
}

// Greedy encoder: the first acceptable match is taken without trying the next position. `input`
// must not lie in `output`, which is cleared first.
void OdDwgR21Compressor::compress(const OdUInt8* input, OdUInt32 size,
                                  std::vector<OdUInt8>& output) {
  output.clear();
  output.reserve(size);
  if (size == 0)
    return;
  if (!m_hashTable)
    m_hashTable.reset(new OdUInt32[kHashEntries]);
  // Positions left from an earlier input would point into the wrong data, so the table is reset
  // for each call.
  std::fill_n(m_hashTable.get(), kHashEntries, kNoPosition);
  m_output = &output;
  m_input = input;
  m_end = size;
  auto hashAt = [input](OdUInt32 position) {
    return OdUInt32(input[position]) + (OdUInt32(input[position + 1]) << 8) +
           ((OdUInt32(input[position + 2]) & 1) << 16);
  };
  // Nothing precedes byte 0, so it is entered in the table by hand and the search starts at byte 1
  // with one pending literal.
  if (size >= 3)
    m_hashTable[4 * hashAt(0)] = 0;
  m_cursor = 1;
  m_literalCount = 1;
  // A match needs 3 bytes, so the last two positions are not searched; the size test keeps m_end -
  // 3 from wrapping.
  while (size >= 3 && m_cursor <= m_end - 3) {
    OdUInt32 matchLength = 0;
    OdUInt32 matchOffset = 0;
    if (findMatch(matchLength, matchOffset)) {
      const bool afterLiterals = m_literalCount != 0;
      if (afterLiterals) {
        emitLiteralLength(m_literalCount);
        emitLiterals(m_literalCount);
      }
      emitMatch(matchLength, matchOffset, afterLiterals);
      // The cursor moves only after the literals are written, since emitLiterals takes the bytes
      // just before it. Positions inside the match are not entered in the table.
      m_cursor += matchLength;
      m_literalCount = 0;
    } else {
      ++m_cursor;
      ++m_literalCount;
    }
  }
  m_literalCount += m_end - m_cursor;
  m_cursor = m_end;
  if (m_literalCount != 0) {
    emitLiteralLength(m_literalCount);
    emitLiterals(m_literalCount);
  }
  m_output = nullptr;
  m_input = nullptr;
}

// Tests up to 4 earlier positions with the same 17 bits and then enters the current one. Used
// slots come before empty ones in a bucket, so the first empty slot ends the search.
bool OdDwgR21Compressor::findMatch(OdUInt32& matchLength, OdUInt32& matchOffset) {
  OdUInt32* bucket = m_hashTable.get() +
                     4 * (OdUInt32(m_input[m_cursor]) + (OdUInt32(m_input[m_cursor + 1]) << 8) +
                          ((OdUInt32(m_input[m_cursor + 2]) & 1) << 16));
  OdUInt32 bestLength = 0;
  OdUInt32 bestOffset = 0;
  int emptyEntry = -1;
  for (int entry = 0; entry < 4; ++entry) {
    if (bucket[entry] == kNoPosition) {
      emptyEntry = entry;
      break;
    }
    bool longEnough = false;
    testCandidate(bucket[entry], bestLength, bestOffset, longEnough);
    if (longEnough)
      break;
  }
  // Without a match the position fills the free slot; otherwise it goes to the front and the entry
  // in the last slot drops out.
  if (bestLength == 0 && emptyEntry >= 0) {
    bucket[emptyEntry] = m_cursor;
  } else {
    bucket[3] = bucket[2];
    bucket[2] = bucket[1];
    bucket[1] = bucket[0];
    bucket[0] = m_cursor;
  }
  matchLength = bestLength;
  matchOffset = bestOffset;
  return bestLength != 0;
}

void OdDwgR21Compressor::testCandidate(OdUInt32 candidate, OdUInt32& bestLength,
                                       OdUInt32& bestOffset, bool& longEnough) {
  const OdUInt8* earlier = m_input + candidate;
  const OdUInt8* current = m_input + m_cursor;
  // The bucket fixes bytes 0 and 1 but only one bit of byte 2, so byte 2 is compared first.
  if (earlier[2] != current[2] || earlier[0] != current[0] || earlier[1] != current[1])
    return;
  const OdUInt32 offset = m_cursor - candidate;
  if (offset >= 0x2001) {
    // Far matches cost more bytes: they must agree on 4 bytes.
    if (m_cursor + 3 >= m_end || earlier[3] != current[3])
      return;
  }
  // The 4-byte match form has 16 bits for the undiminished offset.
  if (offset > 0xFFFF)
    return;
  const OdUInt32 limit = std::min<OdUInt64>(m_end, OdUInt64(m_cursor) + kMaxMatch) - m_cursor;
  OdUInt32 length = 3;
  while (length < limit && earlier[length] == current[length])
    ++length;
  // A tie keeps the candidate tested earlier. A length above 15 ends the search in findMatch.
  if (length <= bestLength)
    return;
  bestLength = length;
  bestOffset = offset;
  longEnough = length > 15;
}

// Tries the forms from 2 bytes up to 5 and takes the first that fits. All of them leave the low 3
// bits of the last byte clear for emitLiteralLength.
void OdDwgR21Compressor::emitMatch(OdUInt32 length, OdUInt32 offset, bool afterLiterals) {
  std::vector<OdUInt8>& out = *m_output;
  const OdUInt32 distance = offset - 1;
  // Length 15 gives a high nibble of 0xF, which directly after another match is read as the marker
  // of the long first row, so it is allowed here only after literals.
  if ((length < 15 || (length == 15 && afterLiterals)) && offset <= 0x200) {
    out.push_back(OdUInt8((length << 4) | (distance & 0x0F)));
    out.push_back(OdUInt8((distance >> 1) & 0xF8));
  } else if (length <= 18 && offset <= 0x2000) {
    out.push_back(OdUInt8(0x10 | (length - 3)));
    out.push_back(OdUInt8(distance & 0xFF));
    out.push_back(OdUInt8((distance >> 5) & 0xF8));
  } else if (length <= 50 && offset <= 0x1000) {
    out.push_back(OdUInt8(afterLiterals ? ((length - 3) & 0x0F) : ((length - 3) | 0xF0)));
    out.push_back(OdUInt8(distance & 0xFF));
    out.push_back(OdUInt8(((distance >> 5) & 0x78) | (((length + 13) << 3) & 0x80)));
  } else if (length <= 255) {
    out.push_back(OdUInt8(0x20 | (length & 7)));
    out.push_back(OdUInt8(offset & 0xFF));
    out.push_back(OdUInt8(offset >> 8));
    out.push_back(OdUInt8(length & 0xF8));
  } else {
    // Length 300 gives extra = 44 and the bytes 2C, distance low, distance high, 05, 00; readMatch
    // adds 4 + 40 + 256.
    const OdUInt32 extra = length - 256;
    out.push_back(OdUInt8(0x28 | (length & 7)));
    out.push_back(OdUInt8(distance & 0xFF));
    out.push_back(OdUInt8(distance >> 8));
    out.push_back(OdUInt8((extra >> 3) & 0xFF));
    out.push_back(OdUInt8((extra >> 8) & 0xF8));
  }
}

void OdDwgR21Compressor::emitLiteralLength(OdUInt32 count) {
  std::vector<OdUInt8>& out = *m_output;
  if (count <= 7) {
    // A short run has no match byte to sit in at the start of the stream, so a 4-byte prefix
    // supplies one; decompress recognizes it by the 0x20.
    if (out.empty())
      out.insert(out.end(), {0x20, 0x00, 0x00, 0x00});
    out.back() |= OdUInt8(count);
  } else if (count <= 22) {
    out.push_back(OdUInt8(count - 8));
  } else if (count <= 277) {
    out.push_back(0x0F);
    out.push_back(OdUInt8(count - 23));
  } else {
    out.push_back(0x0F);
    out.push_back(0xFF);
    // The closing pair is written even when it is 0, because a part of 0xFFFF tells the reader to
    // go on. For 70000 literals rest is 69722: one FF FF pair, then 4187 as 5B 10.
    OdUInt32 rest = count - 278;
    const OdUInt32 pairs = rest / 0xFFFF;
    for (OdUInt32 i = 0; i < pairs; ++i) {
      out.push_back(0xFF);
      out.push_back(0xFF);
    }
    rest -= pairs * 0xFFFF;
    out.push_back(OdUInt8(rest & 0xFF));
    out.push_back(OdUInt8(rest >> 8));
  }
}

void OdDwgR21Compressor::emitLiterals(OdUInt32 count) {
  std::vector<OdUInt8>& out = *m_output;
  const size_t start = out.size();
  out.resize(start + count);
  oddbR21StoreLiterals(out.data() + start, m_input + m_cursor - count, count);
}
