#pragma once
// The engine's one case-insensitive comparison and case mapping, used by every dictionary, table
// and name lookup. Locale-independent: each UTF-16 code unit is mapped on its own, and texts are
// compared by their lower-case code units, so the order is the same on every machine. The order is
// a strict weak ordering whose equivalence means "equal ignoring case".

#include "runtime/OdTypes.h"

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

// Case-insensitive "less" for zero-terminated texts and for string classes with wideChars().
struct OdLessNoCase {
  bool operator()(const OdChar* first, const OdChar* second) const {
    return odrxCompareNoCase(first, second) < 0;
  }
  template <class Text>
  requires requires(const Text& text) { {text.wideChars()}; }
  bool operator()(const Text& first, const Text& second) const {
    return odrxCompareNoCase(first.wideChars(), second.wideChars()) < 0;
  }
};

// The dictionaries' name for the comparison, one instance per key type.
template <class Key>
struct lessnocase : OdLessNoCase {};
