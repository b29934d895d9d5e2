/*
 * Checks a stamp made of a day number and the milliseconds past midnight: calendar setters,
 * arithmetic, C time values, text output, zone conversion and clock reads. Many results are
 * compared as one fixed text, which dateText builds from getDate and getTime. Tests that depend on
 * a zone call useZone first, and the fixture's TearDown runs after each test to put TZ back. The
 * clock tests swap in readFixedClock, fed from g_fixedClock, and restore the earlier reader
 * afterwards.
 */
#include "runtime/values/OdJulianDateTime.h"

#include "runtime/objects/OdError.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdString.h"

#include "platform/win32/time/WinTime.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace {

constexpr OdUInt32 kDay1970 = 2440588;
constexpr OdUInt32 kMsecPerHour = 3600000;

// Result code of the OdError the action throws, or -1 when it returns normally, so one comparison
// catches both a missing throw and a wrong code.
int thrownCode(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return -1;
}

// Both setters throw on a field out of range, so a bad argument ends the calling test instead of
// giving a wrong stamp. A day such as 31 April passes and rolls into May.
OdJulianDateTime stampOf(OdInt16 month, OdInt16 day, OdInt16 year, OdUInt16 hour = 0,
                         OdUInt16 minute = 0, OdUInt16 second = 0, OdUInt16 msec = 0) {
  OdJulianDateTime stamp;
  stamp.setDate(month, day, year);
  stamp.setTime(hour, minute, second, msec);
  return stamp;
}

std::string dateText(const OdJulianDateTime& stamp) {
  OdInt16 month = 0, day = 0, year = 0;
  stamp.getDate(month, day, year);
  OdUInt16 hour = 0, minute = 0, second = 0, msec = 0;
  stamp.getTime(hour, minute, second, msec);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year, month, day, hour,
                minute, second, msec);
  return text;
}

// Runs the test body under a fixed time zone rule and restores the process's zone after.
class JulianDate : public ::testing::Test {
protected:
  // A TZ that was absent is removed rather than set to an empty text, since the two are different
  // settings. tzset makes the C library read the variable again.
  void TearDown() override {
    if (m_savedTz)
      setenv("TZ", m_savedTz->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  // Saves the old value on the first call alone, so a test that switches twice, as from UTC0 to
  // Central Europe, still returns to the zone it began with. The value is copied into a string
  // because setenv can invalidate the pointer from getenv.
  void useZone(const char* rule) {
    if (!m_saved) {
      m_saved = true;
      if (const char* current = std::getenv("TZ"))
        m_savedTz = current;
    }
    setenv("TZ", rule, 1);
    tzset();
  }

private:
  // Separate from m_savedTz because an empty optional also means that TZ was not set; without the
  // flag, a second useZone would then save the first test rule as the original.
  bool m_saved = false;
  std::optional<std::string> m_savedTz;
};

// Central European rules: UTC+1, daylight UTC+2 from the last Sunday of March to the last Sunday
// of October.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

TEST_F(JulianDate, ZeroStampReadsFirstOfJanuary1990) {
  const OdJulianDateTime stamp;
  EXPECT_EQ(dateText(stamp), "1990-01-01 00:00:00.000");
  EXPECT_EQ(stamp.dayOfWeek(), 1);
  EXPECT_EQ(stamp.julianDay(), 0u);
  EXPECT_EQ(OdJulianDateTime(OdJulianDateTime::kInitZero), stamp);
}

// 31 February 2001 runs three days past the 28th and lands on 3 March; in 2000 it runs two days
// past the 29th and lands on 2 March.
TEST_F(JulianDate, CalendarDatesAndDayNumbers) {
  struct Row {
    OdInt16 month, day, year;
    OdUInt32 julianDay;
    const char* reads;
    OdInt16 dayOfWeek;
  };
  const Row rows[] = {
      {1, 1, 1970, kDay1970, "1970-01-01", 4},  {3, 3, 2001, 2451972, "2001-03-03", 6},
      {2, 31, 2001, 2451972, "2001-03-03", 6}, // no check against the month's length
      {2, 31, 2000, 2451606, "2000-03-02", 4}, // leap year
      {12, 31, 1999, 2451544, "1999-12-31", 5}, {1, 1, 1801, 2378862, "1801-01-01", 4},
      {12, 31, 1800, 2378861, "1601-01-01", 3}, // years below 1801 read as 1601
      {7, 4, 1776, 2369916, "1601-01-01", 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.year) + "-" + std::to_string(row.month) + "-" +
                 std::to_string(row.day));
    OdJulianDateTime stamp;
    // Presets a time of day, so the checks below show that setDate leaves the milliseconds alone.
    stamp.setJulianDate(1, 5000);
    stamp.setDate(row.month, row.day, row.year);
    EXPECT_EQ(stamp.julianDay(), row.julianDay);
    EXPECT_EQ(stamp.msecsPastMidnight(), 5000u);
    EXPECT_EQ(dateText(stamp).substr(0, 10), row.reads);
    // The weekday counts from Sunday as 0 and follows the day number even where the date text does
    // not: 31 December 1800 reads as 1601 but still gives 3, a Wednesday.
    EXPECT_EQ(stamp.dayOfWeek(), row.dayOfWeek);
  }
}

// Each rejected call must leave the stamp unchanged. That holds for the setTime row because its
// first field is the bad one; SetTimeStopsAtTheFirstBadField covers calls that fail later.
TEST_F(JulianDate, BadCalendarFieldsThrowOutOfRange) {
  const OdJulianDateTime original = stampOf(6, 15, 2010, 8, 30);
  const std::function<void(OdJulianDateTime&)> actions[] = {
      [](OdJulianDateTime& s) { s.setDate(0, 1, 2000); },
      [](OdJulianDateTime& s) { s.setDate(13, 1, 2000); },
      [](OdJulianDateTime& s) { s.setDate(1, 0, 2000); },
      [](OdJulianDateTime& s) { s.setDate(1, 32, 2000); },
      [](OdJulianDateTime& s) { s.setDate(1, 1, 0); },
      [](OdJulianDateTime& s) { s.setDate(1, 1, -5); },
      [](OdJulianDateTime& s) { s.setMonth(13); },
      [](OdJulianDateTime& s) { s.setDay(32); },
      [](OdJulianDateTime& s) { s.setHour(24); },
      [](OdJulianDateTime& s) { s.setMinute(60); },
      [](OdJulianDateTime& s) { s.setTime(25, 0, 0, 0); },
  };
  int row = 0;
  for (const auto& action : actions) {
    SCOPED_TRACE(row++);
    OdJulianDateTime stamp = original;
    EXPECT_EQ(thrownCode([&] { action(stamp); }), eOutOfRange);
    EXPECT_EQ(stamp, original);
  }
}

TEST_F(JulianDate, SingleFieldSettersKeepTheOthers) {
  OdJulianDateTime stamp = stampOf(1, 31, 2003, 13, 45, 30, 250);
  stamp.setMonth(4); // 31 April is 1 May
  EXPECT_EQ(dateText(stamp), "2003-05-01 13:45:30.250");
  stamp.setDay(9);
  EXPECT_EQ(dateText(stamp), "2003-05-09 13:45:30.250");
  stamp.setHour(2);
  EXPECT_EQ(dateText(stamp), "2003-05-09 02:45:30.250");
  stamp.setMinute(0);
  EXPECT_EQ(dateText(stamp), "2003-05-09 02:00:30.250");
  EXPECT_EQ(stamp.hour(), 2);
  EXPECT_EQ(stamp.minute(), 0);
  EXPECT_EQ(stamp.second(), 30);
  EXPECT_EQ(stamp.millisecond(), 250);
}

// setTime applies hour, minute, second and millisecond in turn, throws at the first one out of
// range and keeps those already applied. From 08:30:20.500, the call 10, 75, 0, 0 sets the hour,
// fails on 75 and leaves 10:30:20.500.
TEST_F(JulianDate, SetTimeStopsAtTheFirstBadField) {
  struct Row {
    OdUInt16 hour, minute, second, msec;
    const char* reads;
  };
  const Row rows[] = {
      {10, 75, 0, 0, "2010-06-15 10:30:20.500"}, // the hour stays
      {10, 20, 60, 0, "2010-06-15 10:20:20.500"},
      {10, 20, 5, 1000, "2010-06-15 10:20:05.500"},
      {0xFFFF, 0, 0, 0, "2010-06-15 08:30:20.500"}, // compared without sign
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reads);
    OdJulianDateTime stamp = stampOf(6, 15, 2010, 8, 30, 20, 500);
    EXPECT_EQ(thrownCode([&] { stamp.setTime(row.hour, row.minute, row.second, row.msec); }),
              eOutOfRange);
    EXPECT_EQ(dateText(stamp), row.reads);
  }
}

TEST_F(JulianDate, JulianDoubleSplitsDayAndTime) {
  OdJulianDateTime stamp;
  // Whole days begin at midnight in this form, so .75 is 18 hours, or 64800000 milliseconds.
  stamp.setJulianDouble(2451972.75);
  EXPECT_EQ(stamp.julianDay(), 2451972u);
  EXPECT_EQ(stamp.msecsPastMidnight(), 18 * kMsecPerHour);
  EXPECT_DOUBLE_EQ(stamp.asJulianDouble(), 2451972.75);

  // The nearest millisecond, carried into the next day at the end of one.
  stamp.setJulianDouble(2460462.4023958333);
  // The fraction comes to just under 34767000 milliseconds, 09:39:27, so cutting it off instead of
  // rounding would lose one.
  EXPECT_EQ(stamp.msecsPastMidnight(), 34767000u);
  stamp.setJulianDouble(2460462.9999999999);
  EXPECT_EQ(stamp.julianDay(), 2460463u);
  EXPECT_EQ(stamp.msecsPastMidnight(), 0u);

  // Values with no stamp are ignored.
  for (double ignored : {-0.5, -1e9, 4294967296.0, 1e300, std::nan("")}) {
    SCOPED_TRACE(ignored);
    // A copy lets each ignored value be compared with the same stamp. 4294967296 is 2^32, one more
    // than a 32-bit day number can hold.
    OdJulianDateTime kept = stamp;
    kept.setJulianDouble(ignored);
    EXPECT_EQ(kept, stamp);
  }
}

TEST_F(JulianDate, ArithmeticCarriesAndCompares) {
  OdJulianDateTime sum;
  // 20 h plus 6 h is 26 h, which carries one day and leaves 2 h: 100 + 5 + 1 = 106.
  sum.setJulianDate(100, 20 * kMsecPerHour);
  OdJulianDateTime other;
  other.setJulianDate(5, 6 * kMsecPerHour);
  sum += other;
  EXPECT_EQ(sum.julianDay(), 106u);
  EXPECT_EQ(sum.msecsPastMidnight(), 2 * kMsecPerHour);

  OdJulianDateTime span = sum;
  // Taking 6 h from 2 h borrows a day: 106 - 5 - 1 = 100, with 20 h left.
  span -= other;
  EXPECT_EQ(span.julianDay(), 100u);
  EXPECT_EQ(span.msecsPastMidnight(), 20 * kMsecPerHour);

  // A later stamp taken from an earlier one has no span.
  OdJulianDateTime backwards = other;
  backwards -= sum;
  EXPECT_EQ(backwards, OdJulianDateTime());

  EXPECT_TRUE(other < sum);
  EXPECT_FALSE(sum < other);
  OdJulianDateTime sameDayLater = other;
  sameDayLater.setJulianDate(5, 6 * kMsecPerHour + 1);
  EXPECT_TRUE(other < sameDayLater);
  EXPECT_NE(other, sameDayLater);
}

// No zone is set because none is applied to the seconds. Negative values count back from 1970, so
// -1 is the last second of 1969.
TEST_F(JulianDate, CTimeValuesSetTheStampWithoutZoneConversion) {
  struct Row {
    OdInt64 seconds;
    const char* reads;
  };
  const Row rows[] = {
      {0, "1970-01-01 00:00:00.000"},
      {86399, "1970-01-01 23:59:59.000"},
      {-1, "1969-12-31 23:59:59.000"},
      {983620800, "2001-03-03 12:00:00.000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reads);
    OdJulianDateTime stamp;
    stamp.setTime(row.seconds);
    EXPECT_EQ(dateText(stamp), row.reads);
  }
  OdJulianDateTime stamp;
  stamp.setTime(86399);
  EXPECT_EQ(stamp.julianDay(), kDay1970);
  EXPECT_EQ(thrownCode([&] { stamp.setTime(INT64_MAX); }), eOutOfRange);
  EXPECT_EQ(thrownCode([&] { stamp.setTime(INT64_MIN); }), eOutOfRange);
  EXPECT_EQ(stamp.julianDay(), kDay1970);
}

// Unlike setTime with seconds, getTime applies the current zone, so the two agree under UTC0 but
// not under Central European rules. A stamp without a C time value gives -1, not an exception.
TEST_F(JulianDate, GetTimeReadsTheStampAsLocalTime) {
  useZone("UTC0");
  EXPECT_EQ(stampOf(1, 1, 1970, 0, 0, 10).getTime(), 10);
  EXPECT_EQ(stampOf(3, 3, 2001, 12).getTime(), 983620800);
  // Before 1970 and after 3000 the library has no value.
  EXPECT_EQ(stampOf(12, 31, 1969, 23, 59, 59).getTime(), -1);
  EXPECT_EQ(stampOf(1, 1, 3001).getTime(), -1);

  useZone(kCentralEurope);
  // 01:00 at UTC+1 is midnight in UTC, 946684800 seconds after the start of 1970.
  EXPECT_EQ(stampOf(1, 1, 2000, 1).getTime(), 946684800);
}

// The day is padded with a zero here, where odrxCurrentTimeText uses a blank. A stamp before 1970
// has no C time value, and the output is then emptied, not left with its earlier text.
TEST_F(JulianDate, CTimeTextHasNoNewline) {
  useZone("UTC0");
  OdString text(u"old");
  stampOf(1, 2, 1980, 2, 3, 55).ctime(text);
  EXPECT_EQ(text, u"Wed Jan 02 02:03:55 1980");
  stampOf(6, 1, 1900).ctime(text);
  EXPECT_EQ(text, u"");
}

TEST_F(JulianDate, StrftimeFormatsTheFields) {
  useZone("UTC0");
  const OdJulianDateTime stamp = stampOf(3, 3, 2001, 14, 5, 9);
  OdString out;
  stamp.strftime(u"%Y-%m-%d %H:%M:%S %a %B %I%p", out);
  EXPECT_EQ(out, u"2001-03-03 14:05:09 Sat March 02PM");
  stamp.strftime(u"%j", out); // the day of the year is not filled in
  EXPECT_EQ(out, u"001");

  // An empty format, and a result that does not fit 255 characters, leave the output.
  out = u"kept";
  stamp.strftime(OdString(), out);
  EXPECT_EQ(out, u"kept");
  stamp.strftime(OdString(u'x', 256), out);
  EXPECT_EQ(out, u"kept");
  stamp.strftime(OdString(u'x', 255), out);
  EXPECT_EQ(out.length(), 255);
}

// The offset comes from the stamp's own date, one hour in January and two in July, not from the
// day the test runs. The round trip must also keep the milliseconds.
TEST_F(JulianDate, ZoneConversionUsesTheRuleOfTheDate) {
  useZone(kCentralEurope);
  struct Row {
    OdJulianDateTime local;
    const char* universal;
  };
  const Row rows[] = {
      {stampOf(1, 15, 2020, 12), "2020-01-15 11:00:00.000"},
      {stampOf(7, 15, 2020, 12, 0, 0, 125), "2020-07-15 10:00:00.125"},
      {stampOf(1, 1, 2020, 0, 30), "2019-12-31 23:30:00.000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.universal);
    OdJulianDateTime stamp = row.local;
    stamp.localToUniversal();
    EXPECT_EQ(dateText(stamp), row.universal);
    stamp.universalToLocal();
    EXPECT_EQ(stamp, row.local);
  }
}

TEST_F(JulianDate, UnconvertibleStampIsRefused) {
  useZone(kCentralEurope);
  // 1 January 1601 00:30 local is still 1600 in universal time, before any file time.
  OdJulianDateTime early;
  early.setJulianDate(2305814, 30 * 60000);
  ASSERT_EQ(dateText(early), "1601-01-01 00:30:00.000");
  EXPECT_EQ(thrownCode([&] { early.localToUniversal(); }), eOutOfRange);
  EXPECT_EQ(dateText(early), "1601-01-01 00:30:00.000");

  // A time of day beyond 24 hours set raw has no calendar time.
  OdJulianDateTime overlong;
  // setJulianDate stores the milliseconds without a range check, which is how a stamp can hold 25
  // hours; setTime would refuse that hour.
  overlong.setJulianDate(kDay1970, 25 * kMsecPerHour);
  EXPECT_EQ(thrownCode([&] { overlong.universalToLocal(); }), eOutOfRange);
}

// Time that readFixedClock hands out. It is global because the reader receives only the output
// pointer, so a test must set it before the clock is read.
SYSTEMTIME g_fixedClock{};

void readFixedClock(SYSTEMTIME* now) {
  *now = g_fixedClock;
}

TEST_F(JulianDate, ClockReadsThroughTheReplaceableReader) {
  useZone(kCentralEurope);
  g_fixedClock = SYSTEMTIME{2021, 8, 0, 9, 16, 20, 45, 678};
  const OdLocalClockReader previous = odrxSetLocalClockReader(&readFixedClock);
  OdJulianDateTime local;
  local.getLocalTime();
  // Starts from the same local reading and applies the zone rule: August is daylight time at
  // UTC+2, so 16:20 becomes 14:20.
  const OdJulianDateTime universal(OdJulianDateTime::kInitUniversalTime);
  const OdJulianDateTime constructed(OdJulianDateTime::kInitLocalTime);
  odrxSetLocalClockReader(previous);
  EXPECT_EQ(dateText(local), "2021-08-09 16:20:45.678");
  EXPECT_EQ(dateText(universal), "2021-08-09 14:20:45.678");
  EXPECT_EQ(constructed, local);

  // The system clock gives a plausible date.
  OdJulianDateTime now(OdJulianDateTime::kInitLocalTime);
  EXPECT_GE(now.year(), 2024);
}

// The blank before a one-digit day keeps the text at 24 characters, with no newline. Milliseconds
// are dropped without rounding, so 23:59:59.999 stays on 31 December.
TEST_F(JulianDate, CurrentTimeTextPadsTheDayWithABlank) {
  struct Row {
    SYSTEMTIME clock;
    const char* text;
  };
  const Row rows[] = {
      {SYSTEMTIME{1980, 1, 3, 2, 2, 3, 55, 0}, "Wed Jan  2 02:03:55 1980"},
      {SYSTEMTIME{2021, 8, 1, 9, 16, 20, 45, 678}, "Mon Aug  9 16:20:45 2021"},
      {SYSTEMTIME{2024, 12, 2, 31, 23, 59, 59, 999}, "Tue Dec 31 23:59:59 2024"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    g_fixedClock = row.clock;
    const OdLocalClockReader previous = odrxSetLocalClockReader(&readFixedClock);
    const OdAnsiString text = odrxCurrentTimeText();
    odrxSetLocalClockReader(previous);
    EXPECT_STREQ(text.chars(), row.text);
    EXPECT_EQ(text.length(), 24);
  }
}

} // namespace
