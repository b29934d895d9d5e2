/*
 * Converts between FILETIME tick counts, calendar fields, seconds since 1970 and formatted text.
 * The FILETIME calls treat a time as one 64-bit count from 1601, refuse counts with the top bit
 * set, and reach calendar dates through day numbers relative to 1970. Conversions to and from
 * local time shift the count by the offset the C library reports for an instant, so they follow
 * the process's time zone. TimeFormatter builds the text for wcsftime, which _wctime64 in turn
 * calls with a fixed format.
 */
#include "platform/win32/time/WinTime.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// A tick is 100 nanoseconds, the unit of FILETIME.
constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kTicksPerMillisecond = 10000;
constexpr std::int64_t kSecondsPerDay = 86400;
// Seconds from 1 January 1601 to 1 January 1970.
constexpr std::int64_t kEpochDifference = 11644473600;
// The largest value _mktime64 and _wctime64 accept: 3000-12-31 23:59:59 UTC.
constexpr std::int64_t kMaxTime64 = 32535215999;

// Days since 1 January 1970 of a proleptic Gregorian date (month 1..12).
constexpr std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // The counted year starts on 1 March, so the leap day comes last and one formula covers the
  // month lengths. January and February belong to the year before.
  year -= month <= 2 ? 1 : 0;
  // Rounds down where plain division would round towards zero: year -1 gives era -1 and yearOfEra
  // 399, so the unsigned cast never sees a negative number.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 0, 31, 61, 92
  // for March to June.
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 400 years have 146097 days, and 719468 days separate 1 March of year 0 from 1 January 1970.
  // For the latter date, era 4 gives 584388 and dayOfEra is 135080, which together cancel the
  // constant.
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// The inverse of daysFromCivil, with the same years starting in March. Negative day numbers are
// dates before 1970.
constexpr CivilDate civilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  // Takes out the leap days before dividing by 365. The last term matters only on day 146096, the
  // final day of the era: without it the quotient would be 400 instead of 399.
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Inverts the days-before-month formula. Day 306 gives 1532 / 153 = 10, which maps to month 1,
  // and the day becomes 306 - 306 + 1 = 1: 1 January.
  const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// These tie the two functions to kEpochDifference at compile time: 1601 starts 134774 days before
// 1970, and day -1 exercises the path for negative numbers.
static_assert(daysFromCivil(1970, 1, 1) == 0);
static_assert(daysFromCivil(1601, 1, 1) == -kEpochDifference / kSecondsPerDay);
static_assert(civilFromDays(-1).year == 1969 && civilFromDays(-1).day == 31);

bool isLeapYear(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned daysInMonth(std::int64_t year, unsigned month) {
  static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Rounds towards minus infinity, for a positive divisor. One second before 1970 is then day -1
// with second 86399, where plain division would give day 0 and second -1.
std::int64_t floorDiv(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

std::uint64_t ticksOf(const FILETIME& fileTime) {
  // The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  return (static_cast<std::uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
}

void storeTicks(std::uint64_t ticks, FILETIME& fileTime) {
  fileTime.dwLowDateTime = static_cast<DWORD>(ticks);
  fileTime.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

BOOL failInvalidParameter() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// Offset of local time from UTC, in seconds, at an instant.
std::int64_t utcOffsetAt(std::int64_t unixSeconds) {
  const time_t instant = static_cast<time_t>(unixSeconds);
  struct tm local {};
  // If the C library cannot break the instant down, local time is taken to equal UTC.
  if (!localtime_r(&instant, &local))
    return 0;
  // Seconds east of UTC with daylight saving included, so Central European summer time gives 7200.
  return local.tm_gmtoff;
}

// File-time ticks (FILETIME range, below 2^63) as seconds since 1970 and the ticks left over.
void splitTicks(std::uint64_t ticks, std::int64_t& unixSeconds, std::int64_t& remainder) {
  // Callers have already refused counts with the top bit set, so the cast keeps the value. The
  // remainder is therefore never negative, even for times before 1970 where unixSeconds is.
  const auto signedTicks = static_cast<std::int64_t>(ticks);
  unixSeconds = signedTicks / kTicksPerSecond - kEpochDifference;
  remainder = signedTicks % kTicksPerSecond;
}

BOOL storeShifted(std::uint64_t ticks, std::int64_t shiftSeconds, LPFILETIME result) {
  if (ticks >> 63)
    return failInvalidParameter();
  const std::int64_t shifted = static_cast<std::int64_t>(ticks) + shiftSeconds * kTicksPerSecond;
  // A time in the first hours of 1601 can be shifted to before the origin, which FILETIME cannot
  // express. The result is then left unwritten.
  if (shifted < 0)
    return failInvalidParameter();
  storeTicks(static_cast<std::uint64_t>(shifted), *result);
  return TRUE;
}

const char* const kShortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};
const char* const kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};

// Builds one wcsftime result; a field out of range or an unknown conversion marks it failed.
class TimeFormatter {
public:
  explicit TimeFormatter(const struct tm& time) : m_time(time) {}

  bool format(const WCHAR* fmt) {
    for (const WCHAR* p = fmt; *p; ++p) {
      // The text grows in m_out and may be incomplete when a conversion fails, so result() is
      // meaningful only after format returned true.
      if (*p != u'%') {
        m_out += *p;
        continue;
      }
      ++p;
      bool alternate = false;
      // %#d drops leading zeros, while the E and O modifiers are accepted and have no effect. A
      // format that ends after the percent sign or a modifier fails at the test below, before the
      // loop can step past the terminator.
      if (*p == u'#') {
        alternate = true;
        ++p;
      } else if (*p == u'E' || *p == u'O') {
        ++p;
      }
      if (!*p || !conversion(*p, alternate))
        return false;
    }
    return true;
  }

  const std::u16string& result() const { return m_out; }

private:
  // The chains rely on && stopping at the first failure: each range test stands before the table
  // lookup or output it protects, and the helpers that append return true so that the chain goes
  // on.
  bool conversion(WCHAR letter, bool alternate) {
    const struct tm& t = m_time;
    switch (letter) {
    case u'a':
      return inRange(t.tm_wday, 0, 6) && text(kShortDays[t.tm_wday]);
    case u'A':
      return inRange(t.tm_wday, 0, 6) && text(kLongDays[t.tm_wday]);
    case u'b':
    case u'h':
      return inRange(t.tm_mon, 0, 11) && text(kShortMonths[t.tm_mon]);
    case u'B':
      return inRange(t.tm_mon, 0, 11) && text(kLongMonths[t.tm_mon]);
    case u'c':
      // For %c and %x the # flag selects the long date instead of dropping zeros, and the time
      // after it keeps its zeros.
      if (alternate)
        return longDate() && text(" ") && timeOfDay(false);
      return shortDate(false) && text(" ") && timeOfDay(false);
    case u'C':
      return validYear() && number((t.tm_year + 1900) / 100, 2, alternate);
    case u'd':
      return inRange(t.tm_mday, 1, 31) && number(t.tm_mday, 2, alternate);
    case u'D':
      return shortDate(alternate);
    // The 5th gives " 5" with %e and "5" with %#e.
    case u'e':
      return inRange(t.tm_mday, 1, 31) &&
             (alternate ? number(t.tm_mday, 1, false) : spacePadded(t.tm_mday));
    case u'F':
      return validYear() && inRange(t.tm_mon, 0, 11) && inRange(t.tm_mday, 1, 31) &&
             number(t.tm_year + 1900, 4, alternate) && text("-") &&
             number(t.tm_mon + 1, 2, alternate) && text("-") && number(t.tm_mday, 2, alternate);
    case u'g':
      // isoWeekFields must run first, as it fills the member that number reads. The left-to-right
      // order of && guarantees that.
      return isoWeekFields() && number(m_isoYear % 100, 2, alternate);
    case u'G':
      return isoWeekFields() && number(m_isoYear, 4, alternate);
    case u'H':
      return inRange(t.tm_hour, 0, 23) && number(t.tm_hour, 2, alternate);
    case u'I':
      return inRange(t.tm_hour, 0, 23) && number(hour12(), 2, alternate);
    case u'j':
      // tm_yday counts from 0, so 1 January prints 001 and the last day of a leap year 366.
      return inRange(t.tm_yday, 0, 365) && number(t.tm_yday + 1, 3, alternate);
    case u'm':
      return inRange(t.tm_mon, 0, 11) && number(t.tm_mon + 1, 2, alternate);
    case u'M':
      return inRange(t.tm_min, 0, 59) && number(t.tm_min, 2, alternate);
    case u'n':
      return text("\n");
    case u'p':
      return inRange(t.tm_hour, 0, 23) && text(t.tm_hour < 12 ? "AM" : "PM");
    case u'r':
      return inRange(t.tm_hour, 0, 23) && number(hour12(), 2, alternate) && text(":") &&
             inRange(t.tm_min, 0, 59) && number(t.tm_min, 2, alternate) && text(":") &&
             inRange(t.tm_sec, 0, 60) && number(t.tm_sec, 2, alternate) && text(" ") &&
             text(t.tm_hour < 12 ? "AM" : "PM");
    case u'R':
      return inRange(t.tm_hour, 0, 23) && inRange(t.tm_min, 0, 59) &&
             number(t.tm_hour, 2, alternate) && text(":") && number(t.tm_min, 2, alternate);
    case u'S':
      // 60 is allowed for a leap second.
      return inRange(t.tm_sec, 0, 60) && number(t.tm_sec, 2, alternate);
    case u't':
      return text("\t");
    case u'T':
    case u'X':
      return timeOfDay(alternate);
    case u'u':
      return inRange(t.tm_wday, 0, 6) && number(t.tm_wday == 0 ? 7 : t.tm_wday, 1, false);
    // Weeks start on Sunday, and days before the first Sunday are in week 0. A Sunday 1 January
    // gives (0 + 7 - 0) / 7 = 1, a Monday 1 January gives 6 / 7 = 0.
    case u'U':
      return inRange(t.tm_wday, 0, 6) && inRange(t.tm_yday, 0, 365) &&
             number((t.tm_yday + 7 - t.tm_wday) / 7, 2, alternate);
    case u'V':
      return isoWeekFields() && number(m_isoWeek, 2, alternate);
    case u'w':
      return inRange(t.tm_wday, 0, 6) && number(t.tm_wday, 1, false);
    // The same count with weeks starting on Monday: (tm_wday + 6) % 7 makes Monday 0 and Sunday 6,
    // so a Sunday 1 January gives 1 / 7 = 0.
    case u'W':
      return inRange(t.tm_wday, 0, 6) && inRange(t.tm_yday, 0, 365) &&
             number((t.tm_yday + 7 - (t.tm_wday + 6) % 7) / 7, 2, alternate);
    case u'x':
      return alternate ? longDate() : shortDate(false);
    case u'y':
      return validYear() && number((t.tm_year + 1900) % 100, 2, alternate);
    case u'Y':
      return validYear() && number(t.tm_year + 1900, 4, alternate);
    case u'z':
      return zoneOffset();
    case u'Z':
      // tzname is filled in by tzset, so that has to run first. A negative tm_isdst, meaning
      // unknown, selects the standard name.
      tzset();
      return text(tzname[t.tm_isdst > 0 ? 1 : 0]);
    case u'%':
      return text("%");
    default:
      return false;
    }
  }

  static bool inRange(int value, int lowest, int highest) {
    return value >= lowest && value <= highest;
  }
  // tm_year counts from 1900, so this admits the years 0 to 9999, at most four digits.
  bool validYear() const { return inRange(m_time.tm_year, -1900, 8099); }
  int hour12() const {
    const int hour = m_time.tm_hour % 12;
    return hour == 0 ? 12 : hour;
  }

  // Widens byte by byte, which suits ASCII. The cast through unsigned char keeps bytes from 0x80
  // up from being sign-extended.
  bool text(const char* ascii) {
    for (; *ascii; ++ascii)
      m_out += static_cast<char16_t>(static_cast<unsigned char>(*ascii));
    return true;
  }
  // `digits` wide with leading zeros; the # flag drops them.
  bool number(int value, int digits, bool noLeadingZeros) {
    const std::string decimal = std::to_string(value);
    if (!noLeadingZeros) {
      for (int pad = digits - static_cast<int>(decimal.size()); pad > 0; --pad)
        m_out += u'0';
    }
    return text(decimal.c_str());
  }
  bool spacePadded(int value) {
    if (value < 10)
      m_out += u' ';
    return number(value, 1, false);
  }
  bool shortDate(bool alternate) {
    const struct tm& t = m_time;
    return inRange(t.tm_mon, 0, 11) && inRange(t.tm_mday, 1, 31) && validYear() &&
           number(t.tm_mon + 1, 2, alternate) && text("/") && number(t.tm_mday, 2, alternate) &&
           text("/") && number((t.tm_year + 1900) % 100, 2, alternate);
  }
  // "Tuesday, March 14, 1995".
  bool longDate() {
    const struct tm& t = m_time;
    return inRange(t.tm_wday, 0, 6) && inRange(t.tm_mon, 0, 11) && inRange(t.tm_mday, 1, 31) &&
           validYear() && text(kLongDays[t.tm_wday]) && text(", ") && text(kLongMonths[t.tm_mon]) &&
           text(" ") && number(t.tm_mday, 2, true) && text(", ") &&
           number(t.tm_year + 1900, 4, false);
  }
  bool timeOfDay(bool alternate) {
    const struct tm& t = m_time;
    return inRange(t.tm_hour, 0, 23) && inRange(t.tm_min, 0, 59) && inRange(t.tm_sec, 0, 60) &&
           number(t.tm_hour, 2, alternate) && text(":") && number(t.tm_min, 2, alternate) &&
           text(":") && number(t.tm_sec, 2, alternate);
  }
  // "+hhmm" of the local zone at the time given.
  bool zoneOffset() {
    // mktime normalises the structure it is given, and m_time refers to the caller's, so it works
    // on a copy.
    struct tm copy = m_time;
    const time_t instant = mktime(&copy);
    std::int64_t offset = 0;
    struct tm local {};
    if (localtime_r(&instant, &local))
      offset = local.tm_gmtoff;
    const char sign = offset < 0 ? '-' : '+';
    // The sign is already recorded, so the division can work on a positive number: -12600 gives
    // "-", then 3 hours and 30 minutes, "-0330".
    if (offset < 0)
      offset = -offset;
    const char signText[2] = {sign, 0};
    return text(signText) && number(static_cast<int>(offset / 3600), 2, false) &&
           number(static_cast<int>(offset / 60 % 60), 2, false);
  }
  // ISO 8601 week number and week-based year from tm_year, tm_yday and tm_wday.
  bool isoWeekFields() {
    const struct tm& t = m_time;
    if (!validYear() || !inRange(t.tm_yday, 0, 365) || !inRange(t.tm_wday, 0, 6))
      return false;
    const int isoWeekday = (t.tm_wday + 6) % 7; // Monday 0
    m_isoYear = t.tm_year + 1900;
    // A week belongs to the year that holds its Thursday. Friday 1 January 2021 gives (0 - 4 + 10)
    // / 7 = 0, so it counts in 2020, where (0 + 366 - 4 + 10) / 7 makes it week 53.
    int week = (t.tm_yday - isoWeekday + 10) / 7;
    if (week < 1) {
      --m_isoYear;
      const int previousDays = isLeapYear(m_isoYear) ? 366 : 365;
      week = (t.tm_yday + previousDays - isoWeekday + 10) / 7;
    } else {
      const int daysThisYear = isLeapYear(m_isoYear) ? 366 : 365;
      // The left side is the day of the year of this week's Thursday. For Monday 30 December 2024
      // it is 364 - 0 + 3 = 367, past the 366 days of 2024, so the date is in week 1 of 2025.
      if (t.tm_yday - isoWeekday + 3 >= daysThisYear) {
        ++m_isoYear;
        week = 1;
      }
    }
    m_isoWeek = week;
    return true;
  }

  // Held by reference, so the structure must outlive the formatter.
  const struct tm& m_time;
  std::u16string m_out;
  // Both are set by isoWeekFields and mean nothing until it has returned true.
  int m_isoYear = 0;
  int m_isoWeek = 0;
};

} // namespace

void GetLocalTime(LPSYSTEMTIME systemTime) {
  if (!systemTime)
    return;
  struct timespec now {};
  // One clock reading supplies the calendar fields and the milliseconds, so they cannot straddle a
  // change of second.
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  localtime_r(&now.tv_sec, &local);
  systemTime->wYear = static_cast<WORD>(local.tm_year + 1900);
  systemTime->wMonth = static_cast<WORD>(local.tm_mon + 1);
  systemTime->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  systemTime->wDay = static_cast<WORD>(local.tm_mday);
  systemTime->wHour = static_cast<WORD>(local.tm_hour);
  systemTime->wMinute = static_cast<WORD>(local.tm_min);
  // A leap second reads as the last second of the minute.
  systemTime->wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
  systemTime->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime) {
  if (!systemTime || !fileTime)
    return failInvalidParameter();
  const SYSTEMTIME& st = *systemTime;
  // The month is tested before daysInMonth uses it as an index. wDayOfWeek is not examined, so a
  // wrong one does not fail the call.
  if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
      st.wDay > daysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 ||
      st.wSecond > 59 || st.wMilliseconds > 999)
    return failInvalidParameter();
  const std::int64_t days = daysFromCivil(st.wYear, st.wMonth, st.wDay);
  // Adding kEpochDifference moves the origin from 1970 to 1601. The last accepted year, 30827,
  // still stays below 2^63 ticks, so the multiplication below fits the signed type.
  const std::int64_t seconds =
      (days * kSecondsPerDay + kEpochDifference) + st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
  storeTicks(static_cast<std::uint64_t>(seconds * kTicksPerSecond +
                                        st.wMilliseconds * kTicksPerMillisecond),
             *fileTime);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime) {
  if (!fileTime || !systemTime)
    return failInvalidParameter();
  const std::uint64_t ticks = ticksOf(*fileTime);
  if (ticks >> 63)
    return failInvalidParameter();
  std::int64_t unixSeconds = 0;
  std::int64_t remainder = 0;
  splitTicks(ticks, unixSeconds, remainder);
  // Rounding down keeps secondOfDay within 0..86399 for dates before 1970. A count of 0 ticks is
  // day -134774, second 0: 1 January 1601.
  const std::int64_t days = floorDiv(unixSeconds, kSecondsPerDay);
  const std::int64_t secondOfDay = unixSeconds - days * kSecondsPerDay;
  const CivilDate date = civilFromDays(days);
  systemTime->wYear = static_cast<WORD>(date.year);
  systemTime->wMonth = static_cast<WORD>(date.month);
  systemTime->wDay = static_cast<WORD>(date.day);
  // 1 January 1970 was a Thursday.
  systemTime->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);
  systemTime->wHour = static_cast<WORD>(secondOfDay / 3600);
  systemTime->wMinute = static_cast<WORD>(secondOfDay / 60 % 60);
  systemTime->wSecond = static_cast<WORD>(secondOfDay % 60);
  // Ticks below a millisecond are dropped, so a round trip through SYSTEMTIME can lose precision.
  systemTime->wMilliseconds = static_cast<WORD>(remainder / kTicksPerMillisecond);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* universalTime, LPFILETIME localTime) {
  if (!universalTime || !localTime)
    return failInvalidParameter();
  const std::uint64_t ticks = ticksOf(*universalTime);
  if (ticks >> 63)
    return failInvalidParameter();
  std::int64_t unixSeconds = 0;
  std::int64_t remainder = 0;
  splitTicks(ticks, unixSeconds, remainder);
  // The offset is the one in force at the converted instant, not today's: a January time converted
  // in July gets the winter offset. The ticks were read beforehand, so both pointers may name the
  // same structure.
  return storeShifted(ticks, utcOffsetAt(unixSeconds), localTime);
}

BOOL LocalFileTimeToFileTime(const FILETIME* localTime, LPFILETIME universalTime) {
  if (!localTime || !universalTime)
    return failInvalidParameter();
  const std::uint64_t ticks = ticksOf(*localTime);
  if (ticks >> 63)
    return failInvalidParameter();
  std::int64_t localSeconds = 0;
  std::int64_t remainder = 0;
  splitTicks(ticks, localSeconds, remainder);
  // The offset is the one in force at the universal instant sought; a day either side gives the
  // offsets before and after any change near this time.
  const std::int64_t before = utcOffsetAt(localSeconds - kSecondsPerDay);
  const std::int64_t after = utcOffsetAt(localSeconds + kSecondsPerDay);
  std::int64_t offset = before;
  // An offset fits if it is in force at the instant it implies. When clocks go from +1 to +2 hours
  // at 01:00 UTC, local 04:00 rejects +1 and accepts +2. The skipped 02:30 fits neither and keeps
  // the earlier offset, giving 01:30 UTC. In an hour repeated in autumn both fit, and the earlier
  // offset means the first occurrence.
  if (utcOffsetAt(localSeconds - before) != before && utcOffsetAt(localSeconds - after) == after)
    offset = after;
  return storeShifted(ticks, -offset, universalTime);
}

std::int64_t _mktime64(struct tm* time) {
  if (!time) {
    errno = EINVAL;
    return -1;
  }
  // Working on a copy leaves the caller's structure unchanged on failure. On success it receives
  // the normalised fields.
  struct tm fields = *time;
  errno = 0;
  // mktime sets tm_wday to 0..6 when it succeeds, so a value still negative afterwards reveals a
  // failure without relying on the return value.
  fields.tm_wday = -1;
  const time_t result = mktime(&fields);
  // -1 is also 1969-12-31 23:59:59 UTC, which lies outside the range anyway.
  if (fields.tm_wday < 0 || result < 0 || result > kMaxTime64) {
    errno = EINVAL;
    return -1;
  }
  *time = fields;
  return result;
}

const WCHAR* _wctime64(const std::int64_t* time) {
  if (!time || *time < 0 || *time > kMaxTime64)
    return nullptr;
  const time_t instant = static_cast<time_t>(*time);
  struct tm local {};
  if (!localtime_r(&instant, &local))
    return nullptr;
  static const WCHAR kFormat[] = u"%a %b %d %H:%M:%S %Y\n";
  // "Tue Mar 14 09:05:00 1995" is 24 characters, and the newline and terminator make 26. The
  // buffer belongs to the thread: the next call on it overwrites the text, and the caller must not
  // free it.
  thread_local WCHAR text[26];
  if (wcsftime(text, 26, kFormat, &local) == 0)
    return nullptr;
  return text;
}

std::size_t wcsftime(WCHAR* buffer, std::size_t bufferSize, const WCHAR* format,
                     const struct tm* time) {
  if (!buffer || bufferSize == 0)
    return 0;
  // Terminated at once, so every failure below leaves an empty string in the buffer.
  buffer[0] = 0;
  if (!format || !time) {
    errno = EINVAL;
    return 0;
  }
  TimeFormatter formatter(*time);
  if (!formatter.format(format)) {
    errno = EINVAL;
    return 0;
  }
  const std::u16string& text = formatter.result();
  // A buffer that is too small returns 0 without setting errno here, whereas a bad format sets
  // EINVAL. An empty format also returns 0. The text is complete before this test, so no partial
  // result is written.
  if (text.size() + 1 > bufferSize)
    return 0;
  std::memcpy(buffer, text.data(), text.size() * sizeof(WCHAR));
  buffer[text.size()] = 0;
  return text.size();
}
