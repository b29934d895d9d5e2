/*
 * Turns a date or a time of day into UTF-16 text by walking a picture string. Both formatting
 * calls take the same path: checkCall rejects bad arguments, resolves the locale to a table row
 * and obtains the record, the call range-checks its own half of that record, expandPicture hands
 * runs of picture letters to a lambda, and deliver applies the buffer protocol. Names come from
 * ICU symbols, with English ones as fallback. The state kept between calls is the atomic default
 * locale.
 */
#include "platform/win32/time/WinDateFormat.h"

#include "platform/fonts/internal/TextLibraries.h"
#include "platform/win32/time/WinTime.h"

#include <atomic>
#include <cstring>
#include <string>

namespace {

// Atomic because one thread may set the default while others format. findLocale loads it once per
// call, so a single call never mixes two locales.
std::atomic<LCID> g_userLocale{2052};

struct LocaleEntry {
  LCID id;
  const char* icuName;
  const char16_t* shortDate;
  const char16_t* timeOfDay;
};

// clang-format off
constexpr LocaleEntry kLocales[] = {
    {1028, "zh_TW", u"yyyy/M/d", u"tt hh:mm:ss"},
    {1031, "de_DE", u"dd.MM.yyyy", u"HH:mm:ss"},
    {1033, "en_US", u"M/d/yyyy", u"h:mm:ss tt"},
    {1036, "fr_FR", u"dd/MM/yyyy", u"HH:mm:ss"},
    {1041, "ja_JP", u"yyyy/MM/dd", u"H:mm:ss"},
    {1042, "ko_KR", u"yyyy-MM-dd", u"tt h:mm:ss"},
    {2052, "zh_CN", u"yyyy/M/d", u"H:mm:ss"},
    {2057, "en_GB", u"dd/MM/yyyy", u"HH:mm:ss"},
};
// clang-format on

const LocaleEntry* findLocale(LCID locale) {
  // The placeholders are replaced once, not repeatedly: if the stored default is itself a
  // placeholder or an unlisted id, the search finds no row and returns null, which checkCall
  // reports as ERROR_INVALID_PARAMETER.
  if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT)
    locale = g_userLocale.load();
  for (const LocaleEntry& entry : kLocales) {
    if (entry.id == locale)
      return &entry;
  }
  return nullptr;
}

// The locale's names; English ones where ICU has none (or the text module is not there).
class LocaleNames {
public:
  // Without the text module m_symbols stays empty, and the size checks in the methods below then
  // pick the English names.
  explicit LocaleNames(const char* icuName) {
    if (const lumdex::fonts::TextLibraries* libraries = lumdex::fonts::textLibraries())
      libraries->dateSymbols(icuName, m_symbols);
  }

  // 0 = Sunday.
  std::u16string dayName(int weekday, bool full) const {
    static const char16_t* const kFull[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                             u"Thursday", u"Friday", u"Saturday"};
    static const char16_t* const kShort[7] = {u"Sun", u"Mon", u"Tue", u"Wed",
                                              u"Thu", u"Fri", u"Sat"};
    // ICU counts from 1 (Sunday).
    const std::vector<std::u16string>& names = full ? m_symbols.weekdays : m_symbols.shortWeekdays;
    // Slot 0 of the ICU list is skipped, so Saturday (6) needs a list of at least 8 entries. A
    // shorter list falls through to the English table.
    if (static_cast<std::size_t>(weekday) + 1 < names.size())
      return names[static_cast<std::size_t>(weekday) + 1];
    return full ? kFull[weekday] : kShort[weekday];
  }

  // 0 = January.
  std::u16string monthName(int month, bool full) const {
    static const char16_t* const kFull[12] = {u"January",   u"February", u"March",    u"April",
                                              u"May",       u"June",     u"July",     u"August",
                                              u"September", u"October",  u"November", u"December"};
    static const char16_t* const kShort[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                               u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    const std::vector<std::u16string>& names = full ? m_symbols.months : m_symbols.shortMonths;
    if (static_cast<std::size_t>(month) < names.size())
      return names[static_cast<std::size_t>(month)];
    return full ? kFull[month] : kShort[month];
  }

  std::u16string designator(bool afternoon) const {
    if (m_symbols.amPm.size() >= 2)
      return m_symbols.amPm[afternoon ? 1 : 0];
    return afternoon ? u"PM" : u"AM";
  }

  // The era of the common era.
  std::u16string era() const {
    // Index 0 is the era before the common era. Accepted years start at 1601, so index 1 is the
    // right one for every date that gets here.
    if (m_symbols.eras.size() >= 2)
      return m_symbols.eras[1];
    return u"AD";
  }

private:
  lumdex::fonts::DateSymbols m_symbols;
};

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool validDate(const SYSTEMTIME& date) {
  // The month test has to come before daysInMonth, which indexes its table with month - 1. 29
  // February passes for 2024 and fails for 2023.
  return date.wYear >= 1601 && date.wYear <= 30827 && date.wMonth >= 1 && date.wMonth <= 12 &&
         date.wDay >= 1 && date.wDay <= daysInMonth(date.wYear, date.wMonth);
}

bool validTime(const SYSTEMTIME& time) {
  return time.wHour < 24 && time.wMinute < 60 && time.wSecond < 60 && time.wMilliseconds < 1000;
}

// 0 = Sunday, by Zeller's congruence on the Gregorian calendar.
int dayOfWeek(int year, int month, int day) {
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year.
  if (month < 3) {
    month += 12;
    --year;
  }
  // h is 0 for Saturday, and the return line shifts it to Sunday 0. For 14 March 1995 the sum is
  // 14 + 10 + 1995 + 498 - 19 + 4 = 2502, so h is 3 and the result 2, Tuesday.
  const int h = (day + 13 * (month + 1) / 5 + year + year / 4 - year / 100 + year / 400) % 7;
  return (h + 6) % 7;
}

// minDigits only pads and never cuts: 5 with 2 gives "05", while the year 12345 with 4 keeps its
// five digits.
void appendNumber(std::u16string& out, int value, int minDigits) {
  const std::string digits = std::to_string(value);
  for (int pad = minDigits - static_cast<int>(digits.size()); pad > 0; --pad)
    out += u'0';
  for (const char digit : digits)
    out += static_cast<char16_t>(digit);
}

// Expands the letters of one picture; `expand` gets each run of one letter of its set and its
// length, everything else is copied.
template <class Expand>
std::u16string expandPicture(const char16_t* picture, const char16_t* letters, Expand expand) {
  std::u16string out;
  for (const char16_t* p = picture; *p;) {
    if (*p == u'\'') {
      ++p;
      if (*p == u'\'') {
        out += u'\'';
        ++p;
        continue;
      }
      // Copies up to the closing quote. A picture that ends first simply ends the text, without an
      // error. 'o''clock' comes out as o'clock, because the doubled quote is tested before the
      // closing one.
      while (*p) {
        if (*p == u'\'') {
          if (p[1] == u'\'') {
            out += u'\'';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        out += *p++;
      }
      continue;
    }
    bool letter = false;
    for (const char16_t* l = letters; *l; ++l)
      letter = letter || *l == *p;
    if (!letter) {
      out += *p++;
      continue;
    }
    const char16_t ch = *p;
    int run = 0;
    // The terminator differs from ch, so it ends the run too. For yyyy/M/d, expand sees y with 4,
    // M with 1 and d with 1, and the slashes are copied above.
    while (*p == ch) {
      ++p;
      ++run;
    }
    expand(out, ch, run);
  }
  return out;
}

// The buffer protocol of the locale calls.
int deliver(const std::u16string& text, LPWSTR buffer, int bufferSize) {
  const int needed = static_cast<int>(text.size()) + 1;
  // The size query must come before the comparison below, which would otherwise treat 0 as a
  // buffer that is too small. "2024/3/5" needs 9; a buffer of 8 fails and is left untouched.
  if (bufferSize == 0)
    return needed;
  if (bufferSize < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
  buffer[text.size()] = 0;
  return needed;
}

// Checks what both calls check; the locale and the record to format come back.
bool checkCall(LCID locale, DWORD flags, const SYSTEMTIME* given, LPWSTR buffer, int bufferSize,
               const LocaleEntry*& entry, SYSTEMTIME& record) {
  // The order of the checks decides the error reported: a negative size together with non-zero
  // flags gives ERROR_INVALID_PARAMETER. entry and record are fit for use only when the result is
  // true.
  if (bufferSize < 0 || (bufferSize > 0 && !buffer)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (flags != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return false;
  }
  entry = findLocale(locale);
  if (!entry) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (given)
    record = *given;
  else
    GetLocalTime(&record);
  return true;
}

} // namespace

LCID GetUserDefaultLCID() {
  return g_userLocale.load();
}

// Any value is stored unchecked. An unknown id shows up later, when a call that uses the default
// locale fails.
LCID SetProcessUserDefaultLCID(LCID locale) {
  return g_userLocale.exchange(locale);
}

int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR picture, LPWSTR buffer,
                   int bufferSize) {
  const LocaleEntry* entry = nullptr;
  SYSTEMTIME record{};
  if (!checkCall(locale, flags, date, buffer, bufferSize, entry, record))
    return 0;
  // The whole date is checked even if the picture uses one field of it. The time fields are not
  // looked at, just as GetTimeFormatW ignores the date fields.
  if (!validDate(record)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const LocaleNames names(entry->icuName);
  const int year = record.wYear;
  const int month = record.wMonth;
  const int day = record.wDay;
  const std::u16string text = expandPicture(
      picture ? picture : entry->shortDate, u"dMyg", [&](std::u16string& out, char16_t ch, int n) {
        switch (ch) {
        case u'd':
          // n is 1 or 2 here, so the run length serves directly as the minimum number of digits.
          if (n <= 2)
            appendNumber(out, day, n);
          else
            out += names.dayName(dayOfWeek(year, month, day), n >= 4);
          break;
        case u'M':
          if (n <= 2)
            appendNumber(out, month, n);
          else
            out += names.monthName(month - 1, n >= 4);
          break;
        case u'y':
          if (n <= 2)
            appendNumber(out, year % 100, n);
          else
            appendNumber(out, year, 4);
          break;
        // Only g reaches this case, since the letter set is dMyg. The run length makes no
        // difference.
        default:
          out += names.era();
          break;
        }
      });
  return deliver(text, buffer, bufferSize);
}

int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR picture, LPWSTR buffer,
                   int bufferSize) {
  const LocaleEntry* entry = nullptr;
  SYSTEMTIME record{};
  if (!checkCall(locale, flags, time, buffer, bufferSize, entry, record))
    return 0;
  if (!validTime(record)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const LocaleNames names(entry->icuName);
  const int hour = record.wHour;
  const std::u16string text = expandPicture(
      picture ? picture : entry->timeOfDay, u"hHmst", [&](std::u16string& out, char16_t ch, int n) {
        const int digits = n >= 2 ? 2 : 1;
        switch (ch) {
        case u'h':
          // Hours 0 and 12 both print as 12, and 13 prints as 1.
          appendNumber(out, hour % 12 == 0 ? 12 : hour % 12, digits);
          break;
        case u'H':
          appendNumber(out, hour, digits);
          break;
        case u'm':
          appendNumber(out, record.wMinute, digits);
          break;
        case u's':
          appendNumber(out, record.wSecond, digits);
          break;
        default: {
          const std::u16string designator = names.designator(hour >= 12);
          // A single t takes one UTF-16 unit, "P" of "PM". An empty designator gives empty text,
          // as substr accepts position 0 there.
          out += n >= 2 ? designator : designator.substr(0, 1);
          break;
        }
        }
      });
  return deliver(text, buffer, bufferSize);
}
