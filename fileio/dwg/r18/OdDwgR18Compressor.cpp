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
    OdUInt32 count = 0;
    for (OdUInt8 value = next(); value == 0; value = next()) {
      count += 255;
      // More than the largest output could ever use: a run of zeros in damaged data.
      if (count > 0x7FFFFFFFu)
        throwDamaged();
    }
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
  OdUInt32 literals = 0;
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
      const OdUInt64 count = run != 0 ? run : 15 + OdUInt64(code.extendedCount());
      copyLiterals(count + 3);
    }
    const OdUInt8 op = code.next();
    if (op == kEndOfCode) {
      code.take(2);
      break;
    }
    if (written == outputSize || op < 0x10)
      throwDamaged();
    OdUInt64 length;
    OdUInt32 offset;
    if (op >= 0x40) {
      const OdUInt8 high = code.next();
      length = (op >> 4) - 1;
      offset = ((OdUInt32(op >> 2) & 3) | (OdUInt32(high) << 2)) + 1;
      literals = op & 3;
    } else if (op >= 0x20) {
      length = (op & 0x1F) != 0 ? (op & 0x1F) + 2 : 31 + OdUInt64(code.extendedCount()) + 2;
      const OdUInt8 low = code.next();
      const OdUInt8 high = code.next();
      offset = ((OdUInt32(high) << 6) | (low >> 2)) + 1;
      literals = low & 3;
    } else {
      length = (op & 7) != 0 ? (op & 7) + 2 : 7 + OdUInt64(code.extendedCount()) + 2;
      const OdUInt8 low = code.next();
      const OdUInt8 high = code.next();
      offset = ((OdUInt32(high) << 6) | (low >> 2) | (OdUInt32(op & 8) << 11)) + 0x4000;
      literals = low & 3;
    }
    if (offset > written || length > outputSize - written)
      throwDamaged();
    OdUInt8* target = output + written;
    const OdUInt8* source = target - offset;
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
  return written;
}

namespace {

constexpr OdUInt32 kShortestMatch = 3;
// The farthest back the near and middle match forms reach.
constexpr OdUInt32 kFarthestOffset = 0x4000;
constexpr OdUInt32 kHashBits = 15;

OdUInt32 hashAt(const OdUInt8* bytes) {
  return ((OdUInt32(bytes[0]) << 10) ^ (OdUInt32(bytes[1]) << 5) ^ bytes[2]) &
         ((1u << kHashBits) - 1);
}

// An extended count: a zero byte for every 255, then the rest (1 to 255).
void appendExtended(OdBinaryData& output, OdUInt32 value) {
  for (; value > 255; value -= 255)
    output.append(OdUInt8(0));
  output.append(static_cast<OdUInt8>(value));
}

// Writes the instructions: literal runs and matches. Runs of 1 to 3 literals after a match go
// into the match's low bits; other runs have a count of their own, which gives at least 4.
class CodeWriter {
public:
  CodeWriter(const OdUInt8* input, OdBinaryData& output) : m_pInput(input), m_output(output) {}

  bool hasMatch() const { return m_nLiteralBits != kNoMatch; }

  void literals(OdUInt32 from, OdUInt32 count) {
    if (count == 0)
      return;
    if (count < kShortestRun) {
      m_output[m_nLiteralBits] = static_cast<OdUInt8>(m_output[m_nLiteralBits] | count);
    } else if (count - 3 <= 15) {
      m_output.append(static_cast<OdUInt8>(count - 3));
    } else {
      m_output.append(OdUInt8(0));
      appendExtended(m_output, count - 3 - 15);
    }
    const OdUInt32 start = m_output.length();
    m_output.resize(start + count);
    std::memcpy(m_output.asArrayPtr() + start, m_pInput + from, count);
  }

  void match(OdUInt32 offset, OdUInt32 length) {
    const OdUInt32 back = offset - 1;
    if (length <= 14 && back < 1024) {
      m_nLiteralBits = m_output.length();
      m_output.append(static_cast<OdUInt8>(((length + 1) << 4) | ((back & 3) << 2)));
      m_output.append(static_cast<OdUInt8>(back >> 2));
      return;
    }
    if (length <= 33) {
      m_output.append(static_cast<OdUInt8>(0x20 | (length - 2)));
    } else {
      m_output.append(OdUInt8(0x20));
      appendExtended(m_output, length - 33);
    }
    m_nLiteralBits = m_output.length();
    m_output.append(static_cast<OdUInt8>((back & 0x3F) << 2));
    m_output.append(static_cast<OdUInt8>(back >> 6));
  }

private:
  static constexpr OdUInt32 kNoMatch = 0xFFFFFFFFu;
  const OdUInt8* m_pInput;
  OdBinaryData& m_output;
  // Where the last match keeps the count of the literals after it.
  OdUInt32 m_nLiteralBits = kNoMatch;
};

} // namespace

void OdDwgR18Compressor::compress(const OdUInt8* input, OdUInt32 size, OdBinaryData& output) {
  output.clear();
  if (size != 0 && size < kShortestRun)
    throwDamaged();
  CodeWriter code(input, output);
  m_hashTable.assign(std::size_t(1) << kHashBits, -1);
  OdUInt32 literalStart = 0;
  OdUInt32 pos = 0;
  while (pos + kShortestMatch <= size) {
    const OdUInt32 hash = hashAt(input + pos);
    const OdInt32 candidate = m_hashTable[hash];
    m_hashTable[hash] = static_cast<OdInt32>(pos);
    OdUInt32 length = 0;
    if (candidate >= 0 && pos - OdUInt32(candidate) <= kFarthestOffset) {
      const OdUInt8* from = input + candidate;
      while (pos + length < size && from[length] == input[pos + length])
        ++length;
    }
    const OdUInt32 pending = pos - literalStart;
    // Before the first match, a run of 1 to 3 literals has no code: the bytes stay literals.
    if (length < kShortestMatch || (!code.hasMatch() && pending != 0 && pending < kShortestRun)) {
      ++pos;
      continue;
    }
    code.literals(literalStart, pending);
    code.match(pos - OdUInt32(candidate), length);
    for (OdUInt32 i = 1; i < length && pos + i + kShortestMatch <= size; ++i)
      m_hashTable[hashAt(input + pos + i)] = static_cast<OdInt32>(pos + i);
    pos += length;
    literalStart = pos;
  }
  code.literals(literalStart, size - literalStart);
  output.append(kEndOfCode);
  output.append(OdUInt8(0));
  output.append(OdUInt8(0));
}
