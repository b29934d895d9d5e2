/*
 * Parses decimal integers with saturation and compares ASCII text without regard to case, using
 * plain byte tests so that no locale affects the result.
 */
#include "modeler/acis/streams/AcisText.h"

#include <cstring>
#include <limits>

namespace ACIS {

OdInt32 acisParseLong(const char* text, std::size_t length, bool* whole) {
  std::size_t i = 0;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t firstDigit = i;
  OdInt64 value = 0;
  constexpr OdInt64 kLimit = OdInt64(std::numeric_limits<OdInt32>::max()) + 1;
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping at 2^31 on each digit keeps the 64-bit value from overflowing however long the text
    // is. The cap is one above the positive maximum, so "-2147483648" comes out exactly.
    if (value > kLimit)
      value = kLimit;
  }
  // "12ab" returns 12 with whole false; a saturated number still counts as whole.
  if (whole)
    *whole = i > firstDigit && i == length;
  if (i == firstDigit)
    return 0;
  if (negative)
    return static_cast<OdInt32>(-value);
  return static_cast<OdInt32>(value >= kLimit ? kLimit - 1 : value);
}

OdInt32 acisParseLong(const char* text, bool* whole) {
  return acisParseLong(text, text ? std::strlen(text) : 0, whole);
}

bool acisEqualNoCase(const char* a, const char* b) {
  // Two nulls are equal, but null differs from "".
  if (a == nullptr || b == nullptr)
    return a == b;
  for (;; ++a, ++b) {
    char ca = *a;
    char cb = *b;
    if (ca >= 'A' && ca <= 'Z')
      ca = static_cast<char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z')
      cb = static_cast<char>(cb - 'A' + 'a');
    if (ca != cb)
      return false;
    if (ca == '\0')
      return true;
  }
}

} // namespace ACIS
