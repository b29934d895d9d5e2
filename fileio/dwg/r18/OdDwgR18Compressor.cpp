/*
 * Decodes and encodes a byte code in which each match also carries, in two low bits, a count of 1
 * to 3 literals that follow it; 0 there lets the next byte start a longer run with its own count.
 * Decoding alternates between literals and matches through a bounds-checked reader until the end
 * code. Encoding looks for earlier positions in a hash table and holds each match back until the
 * next is found, because only then is the number of literals after it known. The search relies on
 * the table that compress sizes and empties first.
 */
#include "fileio/dwg/r18/OdDwgR18Compressor.h"

#include "runtime/objects/OdError.h"

#include <cstring>

namespace {

constexpr OdUInt8 kEndOfCode = 0x11;
// The shortest run a leading literal code gives: its count byte n means n + 3 literals.
constexpr OdUInt32 kShortestRun = 4;

[[noreturn]] void throwDamaged() {
  throw OdError(eInvalidInput);
}

// Reads the input with bounds: every byte past the end is damaged data.
class CodeReader {
public:
  CodeReader(const OdUInt8* data, OdUInt32 size) : m_pData(data), m_nSize(size) {}

  bool atEnd() const { return m_nPos >= m_nSize; }
  OdUInt32 left() const { return m_nSize - m_nPos; }
  OdUInt8 peek() const {
    if (atEnd())
      throwDamaged();
    return m_pData[m_nPos];
  }
  OdUInt8 next() {
    const OdUInt8 value = peek();
    ++m_nPos;
    return value;
  }
  // 255 for every zero byte, then the first non-zero byte.
  OdUInt32 extendedCount() {
    // For example, 00 00 05 gives 255 + 255 + 5 = 515.
    OdUInt32 count = 0;
    for (OdUInt8 value = next(); value == 0; value = next()) {
      count += 255;
      // More than the largest output could ever use: a run of zeros in damaged data.
      if (count > 0x7FFFFFFFu)
        throwDamaged();
    }
    // next() has already stepped over the non-zero byte, so it is read again from one position
    // back.
    return count + m_pData[m_nPos - 1];
  }
  const OdUInt8* take(OdUInt32 count) {
    if (count > left())
      throwDamaged();
    const OdUInt8* start = m_pData + m_nPos;
    m_nPos += count;
    return start;
  }

private:
  const OdUInt8* m_pData;
  OdUInt32 m_nSize;
  OdUInt32 m_nPos = 0;
};

} // namespace

OdUInt32 OdDwgR18Compressor::decompress(const OdUInt8* input, OdUInt32 inputSize, OdUInt8* output,
                                        OdUInt32 outputSize) {
  CodeReader code(input, inputSize);
  OdUInt32 written = 0;
  // Literals owed by the last match. While this is not 0, the next input bytes are data and must
  // not be taken for a code.
  OdUInt32 literals = 0;
  // The count is 64 bits wide so that the constants added to an extended count cannot wrap it
  // before this test.
  const auto copyLiterals = [&](OdUInt64 count) {
    if (count > outputSize - written)
      throwDamaged();
    std::memcpy(output + written, code.take(static_cast<OdUInt32>(count)), count);
    written += static_cast<OdUInt32>(count);
  };
  while (!code.atEnd()) {
    if (literals != 0) {
      copyLiterals(literals);
    } else if (code.peek() < 0x10) {
      const OdUInt8 run = code.next();
      // The byte 05 gives 5 + 3 = 8 literals, and 00 02 gives 15 + 2 + 3 = 20.
      const OdUInt64 count = run != 0 ? run : 15 + OdUInt64(code.extendedCount());
      copyLiterals(count + 3);
    }
    const OdUInt8 op = code.next();
    // The end code is tested before the check for a full output, since it normally arrives when
    // the output is full. Its two trailing bytes must be present, but their values are not looked
    // at.
    if (op == kEndOfCode) {
      code.take(2);
      break;
    }
    if (written == outputSize || op < 0x10)
      throwDamaged();
    OdUInt64 length;
    OdUInt32 offset;
    // Near form: 4D 02 is length 3, offset (3 | 8) + 1 = 12 and 1 literal to follow.
    if (op >= 0x40) {
      const OdUInt8 high = code.next();
      length = (op >> 4) - 1;
      offset = ((OdUInt32(op >> 2) & 3) | (OdUInt32(high) << 2)) + 1;
      literals = op & 3;
    } else if (op >= 0x20) {
      // Middle form: 21 0C 01 is length 3, offset (64 | 3) + 1 = 68 and no literals. An extended
      // count lies before the two offset bytes, so the length has to be read first.
      length = (op & 0x1F) != 0 ? (op & 0x1F) + 2 : 31 + OdUInt64(code.extendedCount()) + 2;
      const OdUInt8 low = code.next();
      const OdUInt8 high = code.next();
      offset = ((OdUInt32(high) << 6) | (low >> 2)) + 1;
      literals = low & 3;
    } else {
      length = (op & 7) != 0 ? (op & 7) + 2 : 7 + OdUInt64(code.extendedCount()) + 2;
      const OdUInt8 low = code.next();
      const OdUInt8 high = code.next();
      // Bit 3 of the instruction becomes bit 14 of the distance, so this form spans 0x4000 to
      // 0xBFFF.
      offset = ((OdUInt32(high) << 6) | (low >> 2) | (OdUInt32(op & 8) << 11)) + 0x4000;
      literals = low & 3;
    }
    // Each form gives an offset of at least 1, so only the start of the output needs a test.
    if (offset > written || length > outputSize - written)
      throwDamaged();
    OdUInt8* target = output + written;
    const OdUInt8* source = target - offset;
    // Offset 1 with length 5 writes the last byte five times. That needs a forward copy byte by
    // byte; memcpy is undefined for overlapping ranges.
    if (length >= offset) {
      // The source overlaps what is being written: a short pattern repeats.
      for (OdUInt64 i = 0; i < length; ++i)
        target[i] = source[i];
    } else {
      std::memcpy(target, source, length);
    }
    written += static_cast<OdUInt32>(length);
  }
  if (written < outputSize)
    std::memset(output + written, 0, outputSize - written);
  // The zero fill is not counted, so a result below outputSize tells the caller that the code
  // ended early.
  return written;
}

namespace {

constexpr OdUInt32 kShortestMatch = 3;
constexpr OdUInt32 kHashSlots = 0x8000;
// Matches reach this far back; the near form 0x400, the middle form 0x4000.
constexpr OdUInt32 kFarthestOffset = 0xBFFF;
constexpr OdUInt32 kNearOffset = 0x400;
constexpr OdUInt32 kMiddleOffset = 0x4000;
// The search stops this many bytes before the end of the input.
constexpr OdUInt32 kUnsearchedTail = 19;

// An extension: a zero byte for every 255 above 255, then the rest (1 to 255).
void appendLength(OdBinaryData& output, OdUInt32 value) {
  // The value must be at least 1, because a lone zero byte would read as a continuation. 600 is
  // written as two zeros and 344 % 255 + 1 = 90, which reads back as 510 + 90.
  if (value <= 255) {
    output.append(static_cast<OdUInt8>(value));
    return;
  }
  for (OdUInt32 zeros = (value - 256) / 255 + 1; zeros != 0; --zeros)
    output.append(OdUInt8(0));
  output.append(static_cast<OdUInt8>((value - 256) % 255 + 1));
}

// A match with the count of the literals that follow it (folded in below 4).
void appendMatch(OdBinaryData& output, OdUInt32 offset, OdUInt32 length, OdUInt32 literals) {
  // Four or more literals are marked as 0 here, and appendLiterals must then be called with the
  // same count to write it.
  const OdUInt8 folded = literals < kShortestRun ? static_cast<OdUInt8>(literals) : 0;
  // Length + 1 has to fit in the upper four bits, hence the limit of 14; the shortest match, 3,
  // gives 0x40, the lowest value the decoder takes for this form.
  if (length < 15 && offset <= kNearOffset) {
    const OdUInt32 d = offset - 1;
    output.append(static_cast<OdUInt8>(((length + 1) << 4) | ((d & 3) << 2) | folded));
    output.append(static_cast<OdUInt8>(d >> 2));
    return;
  }
  OdUInt32 d = 0;
  if (offset <= kMiddleOffset) {
    d = offset - 1;
    if (length <= 33) {
      output.append(static_cast<OdUInt8>(0x20 | (length - 2)));
    } else {
      output.append(OdUInt8(0x20));
      appendLength(output, length - 33);
    }
  } else {
    d = offset - kMiddleOffset;
    // Bit 14 of the distance travels in the instruction, as the two bytes below hold only 14 bits.
    // Offset 0x9000 gives d = 0x5000, so base 0x18 and the bytes 00 40 when no literals are folded
    // in.
    const OdUInt8 base = (d & 0x4000) != 0 ? 0x18 : 0x10;
    if (length <= 9) {
      output.append(static_cast<OdUInt8>(base | (length - 2)));
    } else {
      output.append(base);
      appendLength(output, length - 9);
    }
  }
  output.append(static_cast<OdUInt8>(((d & 0x3F) << 2) | folded));
  output.append(static_cast<OdUInt8>((d >> 6) & 0xFF));
}

// A literal run: from 4 bytes on with a count of its own, 1 to 3 bytes folded into the match
// written before them.
void appendLiterals(OdBinaryData& output, const OdUInt8* bytes, OdUInt32 count) {
  if (count == 0)
    return;
  if (count >= kShortestRun) {
    // A count of 18 gives 0x0F, the highest byte that still reads as a literal code; 20 becomes 00
    // 02.
    if (count <= 18) {
      output.append(static_cast<OdUInt8>(count - 3));
    } else {
      output.append(OdUInt8(0));
      appendLength(output, count - 18);
    }
  }
  const OdUInt32 start = output.length();
  output.resize(start + count);
  std::memcpy(output.asArrayPtr() + start, bytes, count);
}

} // namespace

bool OdDwgR18Compressor::findMatch(const OdUInt8* input, OdUInt32 size, OdUInt32 position,
                                   OdUInt32& offset, OdUInt32& length) {
  const OdUInt8* at = input + position;
  // Four bytes are read from the position, so it must lie at least 4 bytes before the end; the
  // search limit in compress sees to that. Different bytes may share a slot, which is why the
  // bytes are compared afterwards.
  const OdUInt32 h = (((((OdUInt32(at[3]) << 6) ^ at[2]) << 5) ^ at[1]) << 5) ^ OdUInt32(at[0]);
  OdUInt32 slot = (h + (h >> 5)) & (kHashSlots - 1);
  OdInt32 candidate = m_hashTable[slot];
  if (candidate < 0 || position - OdUInt32(candidate) > kFarthestOffset) {
    m_hashTable[slot] = static_cast<OdInt32>(position);
    return false;
  }
  // Beyond 0x400 the fourth byte must match too. This also keeps a match of length 3 out of the
  // far form, where it could be written as 0x10 | 1, the end code.
  if (position - OdUInt32(candidate) > kNearOffset && input[candidate + 3] != at[3]) {
    // The second slot is at most 0x47FF, so it stays inside the table.
    slot = (slot & 0x7FF) ^ 0x401F;
    candidate = m_hashTable[slot];
    if (candidate < 0 || position - OdUInt32(candidate) > kFarthestOffset ||
        (position - OdUInt32(candidate) > kNearOffset && input[candidate + 3] != at[3])) {
      m_hashTable[slot] = static_cast<OdInt32>(position);
      return false;
    }
  }
  offset = position - OdUInt32(candidate);
  length = 0;
  const OdUInt8* from = input + candidate;
  if (from[0] == at[0] && from[1] == at[1] && from[2] == at[2]) {
    length = kShortestMatch;
    while (position + length < size && from[length] == at[length])
      ++length;
  }
  m_hashTable[slot] = static_cast<OdInt32>(position);
  return length >= kShortestMatch;
}

void OdDwgR18Compressor::compress(const OdUInt8* input, OdUInt32 size, OdBinaryData& output) {
  output.clear();
  // The code has no form for a first run of 1 to 3 literals.
  if (size != 0 && size < kShortestRun)
    throwDamaged();
  // Positions belong to one input, so those of an earlier call must go; -1 marks an empty slot.
  m_hashTable.assign(kHashSlots, -1);
  OdUInt32 literalStart = 0;
  // Starting at 4 makes the first literal run at least 4 bytes long, the shortest that has a count
  // of its own.
  OdUInt32 position = kShortestRun;
  bool pending = false;
  OdUInt32 pendingOffset = 0;
  OdUInt32 pendingLength = 0;
  // The first test keeps the subtraction from wrapping. An input of 12 bytes skips the loop and
  // becomes 09, its 12 bytes and the end code.
  while (size > kUnsearchedTail && position < size - kUnsearchedTail) {
    OdUInt32 offset = 0;
    OdUInt32 length = 0;
    if (!findMatch(input, size, position, offset, length)) {
      ++position;
      continue;
    }
    // These literals lie between the held match and the new one, so the held match is written
    // first with their count, then the literals, and the new match is held in turn.
    const OdUInt32 literals = position - literalStart;
    if (pending)
      appendMatch(output, pendingOffset, pendingLength, literals);
    appendLiterals(output, input + literalStart, literals);
    position += length;
    literalStart = position;
    pending = true;
    pendingOffset = offset;
    pendingLength = length;
  }
  // When the last match reaches the end of the input this is 0 and no literals are written. An
  // empty input yields just the end code.
  const OdUInt32 literals = size - literalStart;
  if (pending)
    appendMatch(output, pendingOffset, pendingLength, literals);
  appendLiterals(output, input + literalStart, literals);
  output.append(kEndOfCode);
  output.append(OdUInt8(0));
  output.append(OdUInt8(0));
}
