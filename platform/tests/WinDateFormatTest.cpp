/*
 * Checks date and time formatting by picture string, in English and Chinese, along with the size
 * query and the errors. The helpers dateText and timeText format into a fixed buffer, and utf8
 * converts the result so that it compares with plain literals and prints readably on failure. The
 * default locale belongs to the whole process, so tests that depend on English use the
 * WinDateFormat fixture, which sets it and puts the earlier one back.
 */
#include "platform/win32/time/WinDateFormat.h"

#include "platform/win32/time/WinTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// 2024-02-29 13:05:09.250, a Thursday; the day of the week given is wrong on purpose.
constexpr SYSTEMTIME kLeapDay = {2024, 2, 1, 29, 13, 5, 9, 250};

// A failed call returns 0 and yields a marker text, so it shows up as a mismatch in the caller's
// comparison.
std::u16string dateText(const SYSTEMTIME& date, const char16_t* picture,
                        LCID locale = LOCALE_USER_DEFAULT) {
  WCHAR buffer[256] = {};
  if (GetDateFormatW(locale, 0, &date, picture, buffer, 256) == 0)
    return u"<failed>";
  return buffer;
}

std::u16string timeText(const SYSTEMTIME& time, const char16_t* picture,
                        LCID locale = LOCALE_USER_DEFAULT) {
  WCHAR buffer[256] = {};
  if (GetTimeFormatW(locale, 0, &time, picture, buffer, 256) == 0)
    return u"<failed>";
  return buffer;
}

// Encodes each UTF-16 unit by itself, which covers characters up to U+FFFF outside the surrogates.
// U+4E8C, for example, takes the three-byte branch and becomes E4 BA 8C.
std::string utf8(const std::u16string& text) {
  std::string out;
  for (const char16_t unit : text) {
    if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else if (unit < 0x800) {
      out += static_cast<char>(0xC0 | (unit >> 6));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (unit >> 12));
      out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  return out;
}

// Sets the process's default locale for one test.
class WinDateFormat : public ::testing::Test {
protected:
  // The call returns the locale it replaces, which TearDown needs. 1033 is US English.
  void SetUp() override { m_saved = SetProcessUserDefaultLCID(1033); }
  void TearDown() override { SetProcessUserDefaultLCID(m_saved); }

private:
  LCID m_saved = 0;
};

// Runs without the fixture, which would hide the process's own default. 2052 is Chinese (China).
TEST(WinDateFormatDefaults, UserLocaleIsChineseUnlessSet) {
  EXPECT_EQ(GetUserDefaultLCID(), 2052u);
  // The weekday is worked out from the date: the structure says 1, Monday, yet Thursday is
  // expected.
  EXPECT_EQ(utf8(dateText(kLeapDay, u"yyyy MMMM d dddd")), "2024 二月 29 星期四");
}

TEST_F(WinDateFormat, DatePicturesInEnglish) {
  struct Row {
    SYSTEMTIME date;
    const char16_t* picture;
    const char* expected;
  };
  // Single-digit day, month and short year show the padding: d gives 7 and dd 07, y gives 5 and yy
  // 05.
  const SYSTEMTIME early = {2005, 3, 0, 7, 0, 0, 0, 0};
  const std::vector<Row> rows = {
      {kLeapDay, u"dddd, MMMM d yyyy", "Thursday, February 29 2024"},
      {kLeapDay, u"ddd MMM dd yy", "Thu Feb 29 24"},
      {early, u"d/M/y", "7/3/5"},
      {early, u"dd.MM.yy yyyyy", "07.03.05 2005"},
      {early, u"gg yyyy", "AD 2005"},
      // Quoted text and letters of the other picture are copied.
      {early, u"'day' d 'o''clock' '' hh:mm", "day 7 o'clock ' hh:mm"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(utf8(dateText(row.date, row.picture)), row.expected);
  }
  // Without a picture the locale's short date form is used.
  EXPECT_EQ(utf8(dateText(kLeapDay, nullptr)), "2/29/2024");
}

TEST_F(WinDateFormat, TimePicturesInEnglish) {
  struct Row {
    SYSTEMTIME time;
    const char16_t* picture;
    const char* expected;
  };
  // Hour 0 separates the two clocks: h prints 12 and H prints 0. In the rows with kLeapDay, 13
  // becomes 1 or 01.
  const SYSTEMTIME midnight = {2024, 1, 1, 1, 0, 7, 3, 0};
  const std::vector<Row> rows = {
      {kLeapDay, u"h:mm:ss tt", "1:05:09 PM"}, {kLeapDay, u"HH:m:s t", "13:5:9 P"},
      {kLeapDay, u"hh 'h' dd", "01 h dd"},     {midnight, u"h:mm tt", "12:07 AM"},
      {midnight, u"H:mm:ss", "0:07:03"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(utf8(timeText(row.time, row.picture)), row.expected);
  }
}

TEST_F(WinDateFormat, ChineseNamesUnderZhCn) {
  // The locale argument wins over the process default, which is still English at this point.
  EXPECT_EQ(utf8(dateText(kLeapDay, u"dddd MMMM d", 2052)), "星期四 二月 29");
  EXPECT_EQ(utf8(timeText(kLeapDay, u"tt h:mm", 2052)), "下午 1:05");
  SetProcessUserDefaultLCID(2052);
  EXPECT_EQ(GetUserDefaultLCID(), 2052u);
  // No locale is passed, so the new process default must take effect at once.
  EXPECT_EQ(utf8(dateText(kLeapDay, u"ddd")), "周四");
}

TEST_F(WinDateFormat, BufferProtocolAndErrors) {
  // "2/29/2024" and its terminator.
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &kLeapDay, u"M/d/yyyy", nullptr, 0), 10);
  // Nine units hold the text but not its terminator, so the call must fail rather than cut the
  // text short.
  WCHAR small[9] = {};
  SetLastError(0);
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &kLeapDay, u"M/d/yyyy", small, 9), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  WCHAR exact[10] = {};
  // On success the count includes the terminator, the same 10 that the size query gave.
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &kLeapDay, u"M/d/yyyy", exact, 10), 10);
  EXPECT_EQ(utf8(exact), "2/29/2024");
  EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &kLeapDay, u"HH:mm", nullptr, 0), 6);

  struct Row {
    const char* what;
    LCID locale;
    DWORD flags;
    SYSTEMTIME date;
    DWORD error;
  };
  // Each row breaks one rule and keeps the rest valid, so the error can be traced to it. 1600 is
  // one year below 1601, where Windows file times begin.
  const std::vector<Row> rows = {
      {"flags", LOCALE_USER_DEFAULT, 1, kLeapDay, ERROR_INVALID_FLAGS},
      {"locale", 9999, 0, kLeapDay, ERROR_INVALID_PARAMETER},
      {"30 February",
       LOCALE_USER_DEFAULT,
       0,
       {2024, 2, 0, 30, 0, 0, 0, 0},
       ERROR_INVALID_PARAMETER},
      {"year 1600", LOCALE_USER_DEFAULT, 0, {1600, 1, 0, 1, 0, 0, 0, 0}, ERROR_INVALID_PARAMETER},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    WCHAR buffer[64];
    // Cleared first, so an error left by the previous row cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(GetDateFormatW(row.locale, row.flags, &row.date, u"d", buffer, 64), 0);
    EXPECT_EQ(GetLastError(), row.error);
  }
  // One past the last valid hour, 23.
  const SYSTEMTIME badHour = {2024, 1, 0, 1, 24, 0, 0, 0};
  WCHAR buffer[64];
  SetLastError(0);
  EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &badHour, u"H", buffer, 64), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

} // namespace
