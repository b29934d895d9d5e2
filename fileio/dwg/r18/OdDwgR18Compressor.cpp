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

void OdDwgR18Compressor::compress(const OdUInt8* input, OdUInt32 size, OdBinaryData& output) {
  output.clear();
  if (size != 0) {
    if (size < kShortestRun)
      throwDamaged();
    const OdUInt32 count = size - 3;
    if (count <= 15) {
      output.append(static_cast<OdUInt8>(count));
    } else {
      // 0, then the count beyond 15 as zero bytes worth 255 each and a last non-zero byte.
      output.append(OdUInt8(0));
      OdUInt32 extra = count - 15;
      for (; extra > 255; extra -= 255)
        output.append(OdUInt8(0));
      output.append(static_cast<OdUInt8>(extra));
    }
    const OdUInt32 start = output.length();
    output.resize(start + size);
    std::memcpy(output.asArrayPtr() + start, input, size);
  }
  output.append(kEndOfCode);
  output.append(OdUInt8(0));
  output.append(OdUInt8(0));
}
