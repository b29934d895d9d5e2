#pragma once
// Clock and time-conversion stand-ins: SYSTEMTIME and FILETIME with the Windows layouts, the
// local clock, the conversions between them, and the C library's 64-bit time functions with the
// Windows range and text forms.
//
// Local time follows the process's TZ rules. Local and universal file times convert with the
// daylight rule of the date being converted (Windows applies today's bias to every date).

#include "platform/win32/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <ctime>

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;     // 1..12
  WORD wDayOfWeek; // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);
using LPSYSTEMTIME = SYSTEMTIME*;

// The current local time, to the millisecond.
void GetLocalTime(LPSYSTEMTIME systemTime);

// Calendar fields to a file time. Fails (ERROR_INVALID_PARAMETER) for a year outside 1601..30827,
// a day the month does not have or a time field out of range; wDayOfWeek is not read.
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime);
// Fails for file times of 2^63 and above.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);
BOOL FileTimeToLocalFileTime(const FILETIME* universalTime, LPFILETIME localTime);
// A local time the clocks skip (the spring gap) takes the offset in force before the change.
BOOL LocalFileTimeToFileTime(const FILETIME* localTime, LPFILETIME universalTime);

// Seconds since 1 January 1970 UTC of the local time in `time`, whose fields are normalised in
// place; tm_isdst > 0 reads the fields as daylight time, 0 as standard time, < 0 by the zone's
// rule. -1, with `time` untouched, before 1970 and after 3000-12-31 23:59:59 UTC.
std::int64_t _mktime64(struct tm* time);

// "Wed Jan 02 02:03:55 1980\n" for the local time of `time`, in a buffer of the calling thread
// that the next call overwrites; null outside the range of _mktime64.
const WCHAR* _wctime64(const std::int64_t* time);

// The Windows library's strftime in the "C" locale: %a %A %b %B %c %C %d %D %e %F %g %G %h %H %I
// %j %m %M %n %p %r %R %S %t %T %u %U %V %w %W %x %X %y %Y %z %Z %%, the # flag (no leading
// zeros; long date forms for %c and %x) and the E and O modifiers (ignored). Returns the number of
// characters written without the terminator; 0, with an empty buffer, when the result and its
// terminator do not fit, the format holds an unknown conversion or a field it needs is out of
// range. The fields are used as given (tm_yday and tm_wday are not recomputed).
std::size_t wcsftime(WCHAR* buffer, std::size_t bufferSize, const WCHAR* format,
                     const struct tm* time);
