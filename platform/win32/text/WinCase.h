#pragma once
// Case mapping and case-insensitive comparison. Locale-independent: every code unit is mapped on
// its own with the C.UTF-8 rules, whatever locale the process runs in, so sorted names keep
// their order on every machine.

#include "platform/win32/WinTypes.h"

#include <cstddef>

inline constexpr DWORD NORM_IGNORECASE = 0x00000001;

inline constexpr int CSTR_LESS_THAN = 1;
inline constexpr int CSTR_EQUAL = 2;
inline constexpr int CSTR_GREATER_THAN = 3;

namespace lumdex {

WCHAR caseUpper(WCHAR unit);
WCHAR caseLower(WCHAR unit);

// Ordinal comparison of the code units after lower-case mapping: <0, 0 or >0. A negative length
// means the text ends at its first zero code unit. This is a strict weak ordering whose
// equivalence is "equal ignoring case".
int compareNoCase(const WCHAR* first, std::ptrdiff_t firstLength, const WCHAR* second,
                  std::ptrdiff_t secondLength);

} // namespace lumdex

// Compares two texts (a length of -1: zero-terminated). NORM_IGNORECASE compares case-folded
// code units, otherwise the code units themselves; the locale is not consulted. Returns
// CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN, or 0 for a null text.
int CompareStringW(LCID locale, DWORD flags, LPCWSTR first, int firstLength, LPCWSTR second,
                   int secondLength);

// Converts a zero-terminated text in place and returns it. A "pointer" below 0x10000 is one
// character in its low word, converted and returned the same way.
LPWSTR CharUpperW(LPWSTR text);
LPWSTR CharLowerW(LPWSTR text);
