#pragma once
// The engine's one case-insensitive comparison and case mapping, used by every dictionary, table
// and name lookup. Locale-independent: each UTF-16 code unit is mapped on its own, and texts are
// compared by their lower-case code units, so the order is the same on every machine. The order is
// a strict weak ordering whose equivalence means "equal ignoring case".

#include "runtime/OdTypes.h"

#include <cstring>

// <0, 0 or >0. Both texts end at their first zero code unit; null counts as the empty text.
int odrxCompareNoCase(const OdChar* first, const OdChar* second);
// The same over explicit lengths in code units (zero code units compare like any other).
int odrxCompareNoCase(const OdChar* first, OdUInt32 firstLength, const OdChar* second,
                      OdUInt32 secondLength);

// Whether the text of `textLength` code units ends with the zero-terminated suffix, ignoring
// case; the same for string classes with wideChars() and length().
bool odrxEndsWithNoCase(const OdChar* text, OdUInt32 textLength, const OdChar* suffix);
template <class Text>
requires requires(const Text& text) {
  {text.wideChars()};
}
bool odrxEndsWithNoCase(const Text& text, const OdChar* suffix) {
  return odrxEndsWithNoCase(text.wideChars(), OdUInt32(text.length()), suffix);
}

OdChar odrxToUpper(OdChar unit);
OdChar odrxToLower(OdChar unit);

// A hash of a text that ignores case (texts that odrxCompareNoCase finds equal hash alike): the
// units up to the first zero one, reading no more than `length`, each mapped to lower case.
namespace OdCaseFoldHash {
constexpr OdUInt64 kSeed = 0xCBF29CE484222325ull;
constexpr OdChar fold(OdChar unit) {
  if (unit < 0x80)
    return (unit >= u'A' && unit <= u'Z') ? OdChar(unit + 0x20) : unit;
  return odrxToLower(unit);
}
// Four folded units, the first in the low bits, at a time.
constexpr OdUInt64 mix(OdUInt64 hash, OdUInt64 word) {
  hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
  return hash ^ (hash >> 29);
}
constexpr OdUInt32 finish(OdUInt64 hash) {
  return OdUInt32(hash ^ (hash >> 32));
}
} // namespace OdCaseFoldHash

inline OdUInt32 odrxHashNoCase(const OdChar* text, std::size_t length) {
  using namespace OdCaseFoldHash;
  constexpr OdUInt64 kOnes = 0x0001000100010001ull;
  OdUInt64 hash = kSeed;
  std::size_t at = 0;
  if (!text)
    length = 0;
  // Four ASCII units at a time while none is zero (tested once all are below 0x80).
  for (; at + 4 <= length; at += 4) {
    OdUInt64 word;
    std::memcpy(&word, text + at, sizeof word);
    if ((word & (0xFF80 * kOnes)) != 0 || (~(word + 0x7F * kOnes) & (0x80 * kOnes)) != 0)
      break;
    // Bit 7 of each unit from 'A' to 'Z'; its bit 5 added lower-cases it.
    const OdUInt64 upper =
        (word + (0x80 - u'A') * kOnes) & ~(word + (0x80 - u'Z' - 1) * kOnes) & (0x80 * kOnes);
    hash = mix(hash, word | (upper >> 2));
  }
  OdUInt64 word = 0;
  unsigned filled = 0;
  for (; at < length && text[at]; ++at) {
    word |= OdUInt64(fold(text[at])) << (16 * filled);
    if (++filled == 4) {
      hash = mix(hash, word);
      word = 0;
      filled = 0;
    }
  }
  if (filled)
    hash = mix(hash, word);
  return finish(hash);
}

// odrxHashNoCase of a zero-terminated text of units below 0x80, also at compile time; false, with
// `hash` untouched, for any other text.
constexpr bool odrxAsciiHashNoCase(const OdChar* text, OdUInt32& hash) {
  using namespace OdCaseFoldHash;
  OdUInt64 value = kSeed;
  OdUInt64 word = 0;
  unsigned filled = 0;
  for (; text && *text; ++text) {
    if (*text >= 0x80)
      return false;
    word |= OdUInt64(fold(*text)) << (16 * filled);
    if (++filled == 4) {
      value = mix(value, word);
      word = 0;
      filled = 0;
    }
  }
  if (filled)
    value = mix(value, word);
  hash = finish(value);
  return true;
}

// odrxCompareNoCase(first, second) < 0, with the units below 0x80 of both texts compared inline:
// the rest of the texts from the first other unit goes to odrxCompareNoCase (each unit is mapped
// on its own, so the equal part before it does not change the order).
inline bool odrxLessNoCase(const OdChar* first, const OdChar* second) {
  if (!first || !second)
    return odrxCompareNoCase(first, second) < 0;
  for (;; ++first, ++second) {
    OdChar a = *first;
    OdChar b = *second;
    if (a == b) {
      if (a == 0)
        return false;
      continue;
    }
    if ((a | b) >= 0x80)
      return odrxCompareNoCase(first, second) < 0;
    if (a >= u'A' && a <= u'Z')
      a = OdChar(a + 0x20);
    if (b >= u'A' && b <= u'Z')
      b = OdChar(b + 0x20);
    if (a != b)
      return a < b;
  }
}

// Case-insensitive "less" for zero-terminated texts and for string classes with wideChars().
struct OdLessNoCase {
  bool operator()(const OdChar* first, const OdChar* second) const {
    return odrxLessNoCase(first, second);
  }
  template <class Text>
  requires requires(const Text& text) { {text.wideChars()}; }
  bool operator()(const Text& first, const Text& second) const {
    return odrxLessNoCase(first.wideChars(), second.wideChars());
  }
};

// The dictionaries' name for the comparison, one instance per key type.
template <class Key>
struct lessnocase : OdLessNoCase {};
