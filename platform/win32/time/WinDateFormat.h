#pragma once
// Locale date and time pictures: GetDateFormatW and GetTimeFormatW over ICU's names of days,
// months, eras and the AM/PM designators, with the Windows buffer protocol.
//
// LOCALE_USER_DEFAULT (and LOCALE_SYSTEM_DEFAULT) stand for a process setting, zh-CN (2052)
// unless set otherwise, as the ANSI code page stands at 936. Known locales: 1028 zh-TW, 1031
// de-DE, 1033 en-US, 1036 fr-FR, 1041 ja-JP, 1042 ko-KR, 2052 zh-CN, 2057 en-GB; any other
// fails with ERROR_INVALID_PARAMETER.
//
// Date pictures: d and dd the day (dd with a leading zero), ddd and dddd the abbreviated and
// full day name; M, MM, MMM and MMMM the month likewise; y and yy the last two digits of the year
// (yy with a leading zero), three or more y the whole year; g and gg the era. Time pictures: h and
// hh the hour of 12, H and HH of 24, m and mm the minute, s and ss the second (two letters with a
// leading zero), t the first character of the AM/PM designator and tt all of it. Text in single
// quotes is copied ('' inside or outside quotes is one quote), as is every other character; each
// call interprets only the letters of its own picture. A null picture takes the locale's short
// date or its time picture.
//
// Buffers: a size of 0 returns the length needed with the terminator and writes nothing; a
// buffer too small returns 0 with ERROR_INSUFFICIENT_BUFFER; otherwise the text is written with
// its terminator and its length with the terminator returned. Flags other than 0 fail with
// ERROR_INVALID_FLAGS; a date outside 1601..30827 or the month's days, a time field out of range,
// a null picture buffer with a non-zero size or a negative size fail with
// ERROR_INVALID_PARAMETER. A null SYSTEMTIME takes the current local time. The day name comes
// from the date (wDayOfWeek is not read).

#include "platform/win32/WinTypes.h"

struct SYSTEMTIME;

inline constexpr LCID LOCALE_USER_DEFAULT = 0x400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x800;

// The locale the two defaults stand for.
LCID GetUserDefaultLCID();
// Sets it (tests use 1033); returns the previous one.
LCID SetProcessUserDefaultLCID(LCID locale);

int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR picture, LPWSTR buffer,
                   int bufferSize);
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR picture, LPWSTR buffer,
                   int bufferSize);
