/*
 * Checks the text that table values format to. Small builders make a value of one type, Case rows
 * pair it with a format string and flags, and checkCases() compares the result as UTF-8. The
 * fixture runs each test once in UTC and once in the zone of China, because dates are held as UTC
 * seconds and shown in local time, while the other types must give the same text in both. It also
 * sets one process locale, on which day and month names depend.
 */
#include "database/entities/tables/OdValue.h"

#include "database/core/OdDbObjectId.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/entities/tables/internal/OdValueImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/objects/OdError.h"

#include "platform/win32/time/WinDateFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

// Writable access even from a const value. The tests use it to reach m_formattedText, the cache
// that formatting by the value's own format fills.
OdValueImpl& implOf(const OdValue& value) {
  return *OdValueImpl::getImpl(&value);
}

// Encodes one UTF-16 unit at a time, so expected texts can be plain char literals. Surrogate pairs
// are not joined, so the text must stay within the Basic Multilingual Plane.
std::string utf8(const OdString& text) {
  std::string out;
  for (int i = 0; i < text.length(); ++i) {
    const char16_t unit = text.charAt(i);
    if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else if (unit < 0x800) {
      out += static_cast<char>(0xC0 | (unit >> 6));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
      // Three bytes carry 4, 6 and 6 bits: U+661F becomes E6 98 9F.
      out += static_cast<char>(0xE0 | (unit >> 12));
      out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  return out;
}

OdValue longValue(OdInt32 number) {
  OdValue value;
  value.setLong(number);
  return value;
}

// The unit type is not part of the constructor, so it is set on the implementation afterwards.
// With kOdValueAngle the number counts as radians.
OdValue doubleValue(double number, OdInt32 unitType = kOdValueUnitless) {
  OdValue value(number);
  implOf(value).m_unitType = unitType;
  return value;
}

OdValue stringValue(const OdChar* text) {
  OdValue value;
  value.setString(text);
  return value;
}

// setDate takes a byte array and not a number, so the seconds are packed first.
OdValue dateValue(OdInt64 seconds) {
  OdValue value;
  value.setDate(oddbValueDateBytes(seconds));
  return value;
}

// Content and data type must agree, or formatting fails with eInvalidResBuf as for the damaged
// value further down. Both are therefore set together here and in point3dValue.
OdValue point2dValue(double x, double y) {
  OdValue value;
  implOf(value).OdFieldVariant::setPoint2d(OdGePoint2d(x, y));
  implOf(value).setData(kOdValuePoint2d);
  return value;
}

OdValue point3dValue(double x, double y, double z) {
  OdValue value;
  implOf(value).OdFieldVariant::setPoint3d(OdGePoint3d(x, y, z));
  implOf(value).setData(kOdValuePoint3d);
  return value;
}

// The three text members are plain pointers that a row does not own. The object id row points into
// a temporary string, which lives until the checkCases() call that contains it has returned, so
// rows must not be kept longer than that.
struct Case {
  const char* what;
  OdValue value;
  const OdChar* format;
  OdInt32 flags;
  const char* expected;
};

void checkCases(const std::vector<Case>& cases) {
  for (const Case& row : cases) {
    // Names the row in a failure message. The check below does not stop the loop, so one run
    // reports every failing row.
    SCOPED_TRACE(row.what);
    EXPECT_EQ(utf8(row.value.format(row.format, row.flags)), row.expected);
  }
}

// 2024-02-29 13:45:30 UTC, a Thursday.
constexpr OdInt64 kLeapDayAfternoon = 1709214330;
// 2024-02-29 20:00:00 UTC: 1 March 04:00 in China.
constexpr OdInt64 kLeapDayEvening = 1709236800;

constexpr double kPi = 3.14159265358979323846;

// Runs under one time zone and a locale setting, and restores both.
class ValueFormat : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    // Copied before useZone() changes the variable, since setenv may invalidate the text that
    // getenv returned. A variable that is not set leaves m_savedTz without a value.
    if (const char* current = std::getenv("TZ"))
      m_savedTz = current;
    useZone(GetParam());
    // The returned locale is the one TearDown goes back to, even when a test has switched the
    // locale again in between.
    m_savedLocale = SetProcessUserDefaultLCID(1033);
  }
  void TearDown() override {
    SetProcessUserDefaultLCID(m_savedLocale);
    // An empty TZ is not the same as none to the C library, so a variable that did not exist is
    // removed and not set to empty text.
    if (m_savedTz)
      setenv("TZ", m_savedTz->c_str(), 1);
    else
      unsetenv("TZ");
    // The C library keeps the zone it read last; without this call later tests could still run in
    // the zone of this one.
    tzset();
  }

  // Goes by the test parameter and not by the zone that was found, so it also holds when the
  // fallback rule is in force.
  bool china() const { return std::string(GetParam()) != "UTC"; }

private:
  // A machine without the zone files reads "Asia/Shanghai" as UTC; the POSIX rule of China
  // (no daylight time since 1991) stands in then.
  static void useZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
    if (std::string(zone) == "UTC")
      return;
    // Converts a known instant to probe which zone is really in force, because a missing zone file
    // raises no error.
    const time_t instant = kLeapDayAfternoon;
    struct tm local {};
    localtime_r(&instant, &local);
    // China is 28800 seconds east of UTC. POSIX rules count hours west of UTC as positive, hence
    // the minus in "CST-8" for eight hours ahead.
    if (local.tm_gmtoff != 8 * 3600) {
      setenv("TZ", "CST-8", 1);
      tzset();
    }
  }

  std::optional<std::string> m_savedTz;
  LCID m_savedLocale = 0;
};

// Two sorts of percent codes meet here: printf conversions that take the number, and codes such as
// %lu, %bl, %lw and %by that choose its form. Formats with two conversions or with %x are not
// followed and give the plain decimal number.
TEST_P(ValueFormat, LongValues) {
  // With %lw the number counts hundredths of a millimetre: 25 gives 0.25 mm, and 254 / 2540 gives
  // 0.100 in. %by2 divides by 1024, so 2048 gives 2.0, and %by3 divides twice, so 3145728 gives 3.
  // Negative %lw numbers become words, and one without a word, such as -5, gives no text.
  checkCases({
      {"empty format", longValue(5), u"", 0, "5"},
      {"one conversion", longValue(5), u"Item %d", 0, "Item 5"},
      {"two conversions", longValue(5), u"%d of %d", 0, "5"},
      {"escaped percent", longValue(5), u"100%% %d", 0, "100% 5"},
      {"width", longValue(5), u"[%3d]", 0, "[  5]"},
      {"other conversion", longValue(5), u"%x", 0, "5"},
      {"leading text", longValue(5), u"%tf[Total: ]%d", 0, "Total: 5"},
      {"plain decimal by %ds", longValue(1234), u"%ds44", 0, "1234"},
      {"distance form", longValue(12), u"%lu2%pr1", 0, "12.0"},
      {"yes", longValue(1), u"%bl2", 0, "Yes"},
      {"disabled", longValue(0), u"%bl4", 0, "Disabled"},
      {"other word kind", longValue(7), u"%bl9", 0, "1"},
      {"words in capitals", longValue(1), u"%tc1%bl3", 0, "ON"},
      {"by layer", longValue(-1), u"%lw1", 0, "ByLayer"},
      {"default", longValue(-3), u"%lw1", 0, "Default"},
      {"other negative", longValue(-5), u"%lw1", 0, ""},
      {"millimetres", longValue(25), u"%.2f mm%lw1", 0, "0.25 mm"},
      {"inches", longValue(254), u"%.3f in%lw2", 0, "0.100 in"},
      {"kilobytes", longValue(2048), u"%.1f KB%by2", 0, "2.0 KB"},
      {"megabytes", longValue(3145728), u"%.0f MB%by3", 0, "3 MB"},
      {"bytes", longValue(5), u"%d B%by1", 0, "5 B"},
      {"unknown byte unit", longValue(5), u"%d%by7", 0, ""},
  });
}

// Format strings come from files: no conversion reads past the one argument, none writes, and
// widths are bounded.
TEST_P(ValueFormat, HostileFormatStringsGiveBoundedText) {
  // The outcome depends on the path. A bad plain integer format falls back to "5", while the %lw
  // and %by paths drop the bad conversion and keep the text around it. "%d mm%lw1" leaves " mm",
  // because the argument there is a real and %d would read it as an integer. In the two-conversion
  // row the first takes the number and the second vanishes, which leaves two spaces.
  checkCases({
      {"text conversions and %n", longValue(5), u"%s%s%n%lw1", 0, ""},
      {"huge width", longValue(5), u"%2147483647d", 0, "5"},
      {"huge precision", longValue(5), u"%.5000d", 0, "5"},
      {"huge width for bytes", longValue(2048), u"%2000.1f%by2", 0, ""},
      {"star width", longValue(2048), u"%*.1f KB%by2", 0, " KB"},
      {"second conversion", longValue(2048), u"%.1f %.1f KB%by2", 0, "2.0  KB"},
      {"integer for a real", longValue(25), u"%d mm%lw1", 0, " mm"},
  });
  // The bound itself is accepted.
  EXPECT_EQ(longValue(5).format(u"%1000d", 0).length(), 1000);
}

// Without a unit code the number prints as by %g and the rest of the format is ignored. The plain
// flag drops factor, prefix, suffix and grouping: 3.0 with %ct2 stays 3.000000000000000 and does
// not become 36.
TEST_P(ValueFormat, DoubleValues) {
  // %pr gives the decimals and %ct the factor: 2.0 * 12 = 24.00, 288 / 144 = 2.0, and the written
  // factor gives 2.0 * 2.5 = 5.00. Separators are character codes, so 44 is a comma in both %th44
  // and %ds44.
  checkCases({
      {"%g", doubleValue(0.5), u"", 0, "0.5"},
      {"%g ignores the rest", doubleValue(2.25), u"x %d", 0, "2.25"},
      {"thousands", doubleValue(1234567.891), u"%lu2%pr2%th44", 0, "1,234,567.89"},
      {"thousands of a small number", doubleValue(123.5), u"%lu2%pr1%th44", 0, "123.5"},
      {"decimal comma", doubleValue(1234.5), u"%lu2%pr1%ds44", 0, "1234,5"},
      {"factor 12", doubleValue(2.0), u"%lu2%pr2%ct2", 0, "24.00"},
      {"factor 1/144", doubleValue(288.0), u"%lu2%pr1%ct4", 0, "2.0"},
      {"written factor", doubleValue(2.0), u"%lu2%pr2%ct8[2.5]", 0, "5.00"},
      {"prefix and suffix", doubleValue(3.0), u"%lu2%pr1%ps[L=,m]", 0, "L=3.0m"},
      {"square feet", doubleValue(10.0), u"%lu2%pr0%qf1 SQ. FT.", 0, "10 SQ. FT."},
      {"default precision", doubleValue(1.0), u"%lu2", 0, "1.0000"},
      {"maximum precision", doubleValue(0.5), u"%lu2%pr2", kOdValueFormatMaxPrecision,
       "0.5000000000000000"},
      {"plain form drops factor and suffix", doubleValue(3.0), u"%lu2%pr1%ct2%ps[L=,m]%th44",
       kOdValueFormatPlain, "3.000000000000000"},
      // Zero suppression 11 in the plain form of feet and inches.
      {"plain engineering", doubleValue(0.0), u"%lu3", kOdValueFormatPlain, "0\""},
      {"degrees", doubleValue(kPi / 2), u"%au0%pr1", 0, "90.0"},
      {"angle with prefix", doubleValue(kPi), u"%au0%pr0%ps[a=,!]", 0, "a=180!"},
  });
}

TEST_P(ValueFormat, FullPrecisionText) {
  struct Row {
    double value;
    const char* expected;
  };
  // From 1 up the text has sixteen digits in all: 123456.75 has six before the point and ten after
  // it. Seven digits before the point, or a number as small as 0.00001, switch to an exponent of
  // three digits. -0.0012 is held as a double slightly nearer to zero, so cutting leaves a row of
  // nines.
  const std::vector<Row> rows = {
      {0.0, "0.000000000000000"},          {1.0, "1.000000000000000"},
      {-2.5, "-2.500000000000000"},        {0.5, "0.500000000000000"},
      {0.05, "0.0500000000000000"}, // Cut, not rounded.
      {-0.0012, "-0.00119999999999999"},   {-0.0009765625, "-0.000976562500000000"},
      {123456.75, "123456.7500000000"},    {1234567.0, "1.234567000000000E+006"},
      {0.00001, "1.000000000000000E-005"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    OdValue value(row.value);
    EXPECT_EQ(utf8(value.format(kOdValueFormatPlain)), row.expected);
    // A call without a format argument uses the value's own format and stores the text, so the
    // cache must equal the result.
    EXPECT_EQ(utf8(implOf(value).m_formattedText), row.expected);
  }
  // An angle in the plain form: decimal degrees of precision 16 with trailing zeros dropped.
  OdValue angle = doubleValue(kPi / 2, kOdValueAngle);
  EXPECT_EQ(utf8(angle.format(kOdValueFormatPlain)), "90");
}

TEST_P(ValueFormat, StringsPointsAndIds) {
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  // The id belongs to the drawing, which is declared earlier and so outlives it.
  const OdValue id(drawing.layerZeroId);
  // %pt adds up coordinates, 1 for x, 2 for y and 4 for z, so 5 gives x and z. %fn adds up
  // likewise: 2 is the name and 4 its extension, so 6 gives plan.dwg and 7 the whole path, while 0
  // gives the folder. %ls59 puts a semicolon between coordinates, and %ls0 removes the separator
  // with its space, giving "123".
  checkCases({
      {"file name", stringValue(u"C:\\dwg\\plan.dwg"), u"%fn2", 0, "plan"},
      {"file name with extension", stringValue(u"C:\\dwg\\plan.dwg"), u"%fn6", 0, "plan.dwg"},
      {"folder", stringValue(u"C:\\dwg\\plan.dwg"), u"%fn0", 0, "C:\\dwg"},
      {"whole path", stringValue(u"C:/dwg/plan.dwg"), u"%fn7", 0, "C:/dwg/plan.dwg"},
      {"no separator", stringValue(u"plan.dwg"), u"%fn2", 0, "plan"},
      {"title case", stringValue(u"hello world"), u"%tc4", 0, "Hello World"},
      {"upper case", stringValue(u"hello world"), u"%tc1", 0, "HELLO WORLD"},
      {"first letter", stringValue(u"hello world"), u"%tc3", 0, "Hello world"},
      {"lower case", stringValue(u"Hello World"), u"%tc2", 0, "hello world"},
      {"empty text", stringValue(u""), u"%tc1", 0, ""},
      {"2D point plain", point2dValue(1, 2), u"", kOdValueFormatPlain,
       "[1.000000000000000, 2.000000000000000, 0.000000000000000]"},
      {"3D point", point3dValue(1, 2, 3), u"%lu2%pr1", 0, "1.0, 2.0, 3.0"},
      {"x and z", point3dValue(1, 2, 3), u"%lu2%pr1%pt5", 0, "1.0, 3.0"},
      {"y alone", point3dValue(1, 2, 3), u"%lu2%pr1%pt2", 0, "2.0"},
      {"list separator", point3dValue(1, 2, 3), u"%lu2%pr1%ls59", 0, "1.0; 2.0; 3.0"},
      {"no separator", point3dValue(1, 2, 3), u"%lu2%pr0%ls0", 0, "123"},
      {"object id", id, u"", 0, utf8(drawing.layerZeroId.getHandle().toHexString()).c_str()},
  });
}

TEST_P(ValueFormat, ValuesWithoutTextAndTheCache) {
  OdValue none;
  // The leading text of %tf belongs to a formatted value, so an unset value does not show it
  // either.
  EXPECT_EQ(utf8(none.format(u"%tf[x]", 0)), "");
  OdValue general;
  implOf(general).setByteArray(OdBinaryData());
  implOf(general).setData(kOdValueGeneral);
  // A stale text is planted because a general value has none of its own: formatting must clear the
  // cache and not leave "old" in it.
  implOf(general).m_formattedText = u"old";
  EXPECT_EQ(utf8(general.format()), "");
  EXPECT_EQ(utf8(implOf(general).m_formattedText), "");

  OdValue number = longValue(5);
  number.setFormat(u"Item %d");
  EXPECT_EQ(utf8(number.format()), "Item 5");
  EXPECT_EQ(utf8(implOf(number).m_formattedText), "Item 5");
  // Formatting by another format leaves the cache alone.
  EXPECT_EQ(utf8(number.format(u"%d!", 0)), "5!");
  EXPECT_EQ(utf8(implOf(number).m_formattedText), "Item 5");

  // A data type the variant does not hold.
  OdValue damaged = stringValue(u"text");
  implOf(damaged).m_dataType = kOdValueLong;
  // EXPECT_THROW checks just the type of the error, so the inner handler checks the code and
  // throws the same error again for the outer check.
  EXPECT_THROW(
      {
        try {
          damaged.format(u"", 0);
        } catch (const OdError& error) {
          EXPECT_EQ(error.code(), eInvalidResBuf);
          throw;
        }
      },
      OdError);
}

TEST_P(ValueFormat, DatesThroughPicturesAndStrftime) {
  const bool cn = china();
  // The afternoon instant stays on 29 February in both zones, 13:45 and 21:45, while the evening
  // one moves to the next day, weekday and month. "HH:mm dd" gives "29 21:45": the date part comes
  // first whatever the order in the picture. In "on %#d" the word is lost because it stands before
  // the last percent sign.
  checkCases({
      {"long date", dateValue(kLeapDayEvening), u"dddd, MMMM d yyyy", 0,
       cn ? "Friday, March 1 2024" : "Thursday, February 29 2024"},
      {"date and time", dateValue(kLeapDayAfternoon), u"M/d/yyyy h:mm tt", 0,
       cn ? "2/29/2024 9:45 PM" : "2/29/2024 1:45 PM"},
      {"time first", dateValue(kLeapDayAfternoon), u"HH:mm dd", 0, cn ? "29 21:45" : "29 13:45"},
      {"time alone", dateValue(kLeapDayAfternoon), u"H:mm:ss", 0, cn ? "21:45:30" : "13:45:30"},
      // Only the text from the last "%" is the strftime pattern.
      {"last conversion", dateValue(kLeapDayEvening), u"%m/%d/%Y", 0, "2024"},
      {"strftime", dateValue(kLeapDayAfternoon), u"on %#d", 0, "29"},
      // An empty format is "%#c": the long date and the time.
      {"empty format", dateValue(kLeapDayAfternoon), u"", 0,
       cn ? "Thursday, February 29, 2024 21:45:30" : "Thursday, February 29, 2024 13:45:30"},
  });
  // The new locale must take effect on the next format() call. Both zones show the same day and an
  // hour after noon for this instant, so one expected text serves both.
  SetProcessUserDefaultLCID(2052);
  checkCases({
      {"Chinese names", dateValue(kLeapDayAfternoon), u"dddd MMMM d tt", 0, "星期四 二月 29 下午"},
  });
}

// The suffix function is needed because test names may hold letters, digits and underscores, and
// "Asia/Shanghai" contains a slash.
INSTANTIATE_TEST_SUITE_P(Zones, ValueFormat, ::testing::Values("UTC", "Asia/Shanghai"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "UTC" ? "Utc" : "Shanghai";
                         });

} // namespace
