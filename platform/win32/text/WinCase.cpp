#include "platform/win32/text/WinCase.h"

#include <cstdint>
#include <cwctype>

#include <locale.h>
#include <wctype.h>

namespace {

// Created once and never freed: the mapping must outlive every static object that compares names.
locale_t caseLocale() {
  static const locale_t locale = [] {
    locale_t created = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!created)
      created = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(0));
    return created;
  }();
  return locale;
}

WCHAR mapUnit(WCHAR unit, bool upper) {
  // Surrogates are halves of characters, never letters on their own.
  if (unit >= 0xD800 && unit <= 0xDFFF)
    return unit;
  if (unit < 0x80) {
    if (upper && unit >= u'a' && unit <= u'z')
      return static_cast<WCHAR>(unit - 0x20);
    if (!upper && unit >= u'A' && unit <= u'Z')
      return static_cast<WCHAR>(unit + 0x20);
    return unit;
  }
  locale_t locale = caseLocale();
  if (!locale)
    return unit;
  const wint_t mapped = upper ? towupper_l(unit, locale) : towlower_l(unit, locale);
  // A mapping that leaves the 16-bit range has no single code unit; keep the original.
  return mapped <= 0xFFFF ? static_cast<WCHAR>(mapped) : unit;
}

// Lower case of one unit; ASCII is mapped inline, the rest through the locale.
inline WCHAR foldUnit(WCHAR unit) {
  if (unit < 0x80)
    return (unit >= u'A' && unit <= u'Z') ? static_cast<WCHAR>(unit + 0x20) : unit;
  return mapUnit(unit, false);
}

// The order of two different units, after lower-case mapping when `fold` is set; 0 when they
// map to one unit.
inline int unitOrder(WCHAR a, WCHAR b, bool fold) {
  if (fold) {
    a = foldUnit(a);
    b = foldUnit(b);
  }
  return a == b ? 0 : (a < b ? -1 : 1);
}

// Ordinal comparison of two texts, optionally after lower-case mapping of each code unit. Equal
// units stay equal when mapped, and most units of the names compared are equal.
int compareUnits(const WCHAR* first, std::ptrdiff_t firstLength, const WCHAR* second,
                 std::ptrdiff_t secondLength, bool fold) {
  if (firstLength < 0 && secondLength < 0) {
    // Both end at a null unit: the common case of names in sorted tables.
    for (;; ++first, ++second) {
      if (*first == *second) {
        if (*first == 0)
          return 0;
      } else if (const int order = unitOrder(*first, *second, fold)) {
        return order;
      }
    }
  }
  for (std::ptrdiff_t i = 0;; ++i) {
    const bool firstEnded = firstLength < 0 ? first[i] == 0 : i >= firstLength;
    const bool secondEnded = secondLength < 0 ? second[i] == 0 : i >= secondLength;
    if (firstEnded || secondEnded)
      return firstEnded == secondEnded ? 0 : (firstEnded ? -1 : 1);
    if (first[i] != second[i]) {
      if (const int order = unitOrder(first[i], second[i], fold))
        return order;
    }
  }
}

bool isPseudoCharacter(LPWSTR text) {
  return reinterpret_cast<std::uintptr_t>(text) <= 0xFFFF;
}

LPWSTR convertText(LPWSTR text, bool upper) {
  if (isPseudoCharacter(text)) {
    const auto unit = static_cast<WCHAR>(reinterpret_cast<std::uintptr_t>(text));
    return reinterpret_cast<LPWSTR>(static_cast<std::uintptr_t>(mapUnit(unit, upper)));
  }
  for (WCHAR* unit = text; *unit; ++unit)
    *unit = mapUnit(*unit, upper);
  return text;
}

} // namespace

namespace lumdex {

WCHAR caseUpper(WCHAR unit) {
  return mapUnit(unit, true);
}
WCHAR caseLower(WCHAR unit) {
  return mapUnit(unit, false);
}

int compareNoCase(const WCHAR* first, std::ptrdiff_t firstLength, const WCHAR* second,
                  std::ptrdiff_t secondLength) {
  return compareUnits(first, firstLength, second, secondLength, true);
}

} // namespace lumdex

int CompareStringW(LCID /*locale*/, DWORD flags, LPCWSTR first, int firstLength, LPCWSTR second,
                   int secondLength) {
  if (!first || !second || firstLength < -1 || secondLength < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int order =
      compareUnits(first, firstLength, second, secondLength, (flags & NORM_IGNORECASE) != 0);
  return order < 0 ? CSTR_LESS_THAN : (order > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL);
}

LPWSTR CharUpperW(LPWSTR text) {
  return convertText(text, true);
}
LPWSTR CharLowerW(LPWSTR text) {
  return convertText(text, false);
}
