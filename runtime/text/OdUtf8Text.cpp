/*
 * Converts strings to and from UTF-8 through temporary arrays filled by the code-page converters.
 * Output takes a shortcut for ASCII, writing bytes straight into the target, and falls back to the
 * general converter at the first other unit.
 */
#include "runtime/text/OdUtf8Text.h"

#include "runtime/containers/OdArray.h"
#include "runtime/text/OdCodePage.h"

#include <bit>
#include <cstdint>
#include <cstring>

OdString odrxStringFromUtf8(const char* text) {
  if (!text || !*text)
    return OdString();
  OdWideCharArray wide;
  odrxUtf8ToWide(text, 0, wide);
  return OdString(wide.asArrayPtr());
}

std::string odrxUtf8FromString(const OdString& text) {
  std::string out;
  odrxAppendUtf8(out, text);
  return out;
}

namespace {

// Four UTF-16 units in one word: all of them in 1..0x7F.
bool plainAscii4(std::uint64_t units) {
  // Subtracting 1 from a zero lane borrows into its top bit (0x0000 gives 0xFFFF), while 0x0041
  // gives 0x0040. A borrow can also flag a lane above a zero one, which does not alter the answer.
  constexpr std::uint64_t kLow = 0x0001000100010001u;
  constexpr std::uint64_t kHigh = 0x8000800080008000u;
  const bool wide = (units & 0xFF80FF80FF80FF80u) != 0;
  const bool zero = ((units - kLow) & ~units & kHigh) != 0;
  return !wide && !zero;
}

} // namespace

void odrxAppendUtf8(std::string& out, const OdString& text) {
  const OdChar* wide = text.wideChars();
  const int length = text.length();
  if (length == 0)
    return;
  // ASCII, the usual case, is copied four units at a time where it can; the text ends at its first
  // zero unit.
  const std::size_t start = out.size();
  // Reserves one byte per unit, which is exact for ASCII; both early exits below cut this back.
  out.resize(start + static_cast<std::size_t>(length));
  char* bytes = out.data() + start;
  int i = 0;
  for (; i + 4 <= length; i += 4) {
    std::uint64_t units;
    std::memcpy(&units, wide + i, sizeof(units));
    if (!plainAscii4(units))
      break;
    if constexpr (std::endian::native == std::endian::little) {
      bytes[i] = static_cast<char>(units);
      bytes[i + 1] = static_cast<char>(units >> 16);
      bytes[i + 2] = static_cast<char>(units >> 32);
      bytes[i + 3] = static_cast<char>(units >> 48);
    } else {
      for (int k = 0; k < 4; ++k)
        bytes[i + k] = static_cast<char>(wide[i + k]);
    }
  }
  for (; i < length; ++i) {
    const OdChar unit = wide[i];
    if (unit == 0) {
      out.resize(start + static_cast<std::size_t>(i));
      return;
    }
    if (unit >= 0x80) {
      // Drops the ASCII already written, since the converter starts again from the first unit.
      // Appending as a zero-terminated text also ends the result at a zero unit further on.
      out.resize(start);
      OdAnsiCharArray utf8;
      odrxWideToUtf8(wide, length, utf8);
      out.append(utf8.asArrayPtr());
      return;
    }
    bytes[i] = static_cast<char>(unit);
  }
}
