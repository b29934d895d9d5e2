/*
 * Checks the conversions between doubles and text in both directions, and rounding to 32-bit
 * integers, mostly with tables of input and expected result. The first tests turn a double into
 * bare digits plus a decimal point position, and the parsing tests read text back and report how
 * far they read. One test joins the two, feeding digits of pseudo-random doubles to the parser and
 * comparing bits. The layout tests then cover finished text in fixed, exponent and general form,
 * written to a caller's buffer and returned as a string object. Parsed values are compared by bit
 * pattern where the sign of zero or a NaN matters.
 */
#include "runtime/text/OdDToStr.h"
#include "runtime/text/OdFormatDouble.h"

#include "runtime/objects/OdError.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdString.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each char becomes one code unit with no decoding, so this suits ASCII only, which is what the
// tables here hold.
std::u16string widen(const std::string& s) {
  return std::u16string(s.begin(), s.end());
}

// The digits stand for 0.DIGITS times ten to the power point: -123.25 has digits 12325, point 3
// and sign 1, that is -(0.12325 x 10^3). Infinity and NaN carry their word as digits and 9999 as
// point, a value that no finite double reaches.
struct DigitsRow {
  double value;
  int mode;
  int ndigits;
  std::string digits;
  int point;
  int sign;
};

TEST(NumberText, DoubleToDigits) {
  // The exact value of the double nearest to 0.1 ends after these 55 digits, so a request for 1200
  // places must return them and no padding zeros.
  const std::string exactTenth = "1000000000000000055511151231257827021181583404541015625";
  const std::vector<DigitsRow> rows = {
      {0.1, 0, 0, "1", 0, 0},
      {1e23, 0, 0, "1", 24, 0},
      {5e-324, 0, 0, "5", -323, 0},
      {0.001, 0, 0, "1", -2, 0},
      {-123.25, 1, 0, "12325", 3, 1},
      {1.7976931348623157e308, 0, 0, "17976931348623157", 309, 0},
      {-0.0, 0, 0, "0", 1, 1},
      {0.0, 3, 5, "0", 1, 0},
      {kInf, 0, 0, "Infinity", 9999, 0},
      {-kInf, 2, 5, "Infinity", 9999, 1},
      {kNaN, 3, 2, "NaN", 9999, 0},
      // Significant digits, ties to even.
      {2.5, 2, 1, "2", 1, 0},
      {3.5, 2, 1, "4", 1, 0},
      {1.0 / 3, 2, 5, "33333", 0, 0},
      {0.1, 2, 20, "10000000000000000555", 0, 0},
      {0.1, 2, 0, "1", 0, 0},
      {9.96, 2, 2, "1", 2, 0},
      {2.5, 6, 1, "2", 1, 0},
      // Places after the point; nothing left gives no digits at -ndigits.
      {123.456, 3, 2, "12346", 3, 0},
      {0.004, 3, 2, "", -2, 0},
      {0.006, 3, 2, "1", -1, 0},
      {0.5, 3, 0, "", 0, 0},
      {1.5, 3, 0, "2", 1, 0},
      {1e15, 3, 2, "1", 16, 0},
      {1e23, 3, 0, "99999999999999991611392", 23, 0},
      {0.1, 3, 1200, exactTenth, 0, 0},
      {0.1, 7, 3, "1", 0, 0},
      // Negative places round to tens, hundreds, ... of the exact value.
      {1234.5, 3, -2, "12", 4, 0},
      {1250.0, 3, -2, "12", 4, 0},
      {1350.0, 3, -2, "14", 4, 0},
      {1250.0000001, 3, -2, "13", 4, 0},
      {1249.9999999, 3, -2, "12", 4, 0},
      {9960.0, 3, -2, "1", 5, 0},
      {40.0, 3, -2, "", 2, 0},
      {50.0, 3, -2, "", 2, 0},
      {60.0, 3, -2, "1", 3, 0},
      {-7.0, 3, -3, "", 3, 1},
      // Modes 4 and 5 stop early when the shortest digits suffice.
      {0.1, 4, 20, "1", 0, 0},
      {1.0 / 3, 4, 5, "33333", 0, 0},
      {0.5, 5, 3, "5", 0, 0},
      {1.0 / 3, 5, 3, "333", 0, 0},
      {1.0 / 3, 9, 3, "333", 0, 0},
      // Unknown modes act as 0.
      {0.1, 10, 3, "1", 0, 0},
      {0.1, -1, 3, "1", 0, 0},
  };
  for (const DigitsRow& row : rows) {
    SCOPED_TRACE(testing::Message() << row.value << " mode " << row.mode << " n " << row.ndigits);
    OdDigitBuffer buffer;
    // Point and sign start at values that no row expects, so a call that forgets to write one of
    // them fails its row.
    int point = -12345;
    int sign = -1;
    const char* end = nullptr;
    const char* text =
        odrxDoubleToDigits(buffer, row.value, row.mode, row.ndigits, &point, &sign, &end);
    EXPECT_EQ(std::string(text), row.digits);
    EXPECT_EQ(point, row.point);
    EXPECT_EQ(sign, row.sign);
    // The end pointer must stand on the terminator, also when the row expects no digits and text
    // and end are equal.
    EXPECT_EQ(end, text + row.digits.size());
  }
}

// Covers the longest digit strings, where the result has to be exact and not merely long enough to
// identify the double.
TEST(NumberText, LongDigitStringsAreExact) {
  // 2^-1074 has 751 significant digits; asking for more adds nothing.
  OdDigitBuffer buffer;
  int point = 0;
  int sign = 0;
  // The literal 5e-324 rounds to the smallest positive double, 2^-1074. Mode 2 counts significant
  // digits, and the 2000 asked for exceed what the value has.
  const std::string digits = odrxDoubleToDigits(buffer, 5e-324, 2, 2000, &point, &sign);
  ASSERT_EQ(digits.size(), 751u);
  EXPECT_EQ(digits.substr(0, 20), "49406564584124654417");
  // Offset 741 leaves the last 10 of the 751 digits, so both ends of the string are checked.
  EXPECT_EQ(digits.substr(741), "3447265625");
  EXPECT_EQ(point, -323);
  // The buffer may be reused for a short result; null out pointers are allowed.
  EXPECT_STREQ(odrxDoubleToDigits(buffer, 0.25, 0, 0, nullptr, nullptr), "25");
}

struct ParseRow {
  std::string text;
  double value;
  std::size_t consumed; // kAll: the whole text
};

// No real text has this length, so it can't be mistaken for a count. For the empty text it
// resolves to 0.
constexpr std::size_t kAll = std::string::npos;

// A text without a leading number gives 0.0 and consumes nothing, not even its spaces or sign, and
// a hexadecimal prefix does not count as a plain 0. An exponent without digits is left unread, so
// "1.5e+" stops after 3 characters. Half of the smallest double is about 2.47032822920623272e-324,
// which is why the row ending in 328 rounds up to 5e-324 and the one ending in 327 falls to zero.
TEST(NumberText, ParseGrammar) {
  const std::vector<ParseRow> rows = {
      {"\t+1.5e3", 1500.0, kAll},
      {" \n\v\f\r-2", -2.0, kAll},
      {"   ", 0.0, 0},
      {"", 0.0, kAll},
      {"+", 0.0, 0},
      {".", 0.0, 0},
      {"-.", 0.0, 0},
      {"e5", 0.0, 0},
      {"inf", 0.0, 0},
      {"-infinity", 0.0, 0},
      {"nan", 0.0, 0},
      {"0x1A", 0.0, 0},
      {"-0X1p3", 0.0, 0},
      {"1.5e", 1.5, 3},
      {"1.5e+", 1.5, 3},
      {"1.5E-x", 1.5, 3},
      {"1.", 1.0, kAll},
      {".5", 0.5, kAll},
      {"000.000", 0.0, kAll},
      {"0012.50", 12.5, kAll},
      {"12abc", 12.0, 2},
      {"1,5", 1.0, 1},
      {"1..5", 1.0, 2},
      {"1e0000000000000000000005", 1e5, kAll},
      {"1e400", kInf, kAll},
      {"-1e400", -kInf, kAll},
      {"1e99999999999", kInf, kAll},
      {"1e-99999999999", 0.0, kAll},
      {"1e-400", 0.0, kAll},
      {"0.0001e-19999", 0.0, kAll},
      {"1.7976931348623157e308", 1.7976931348623157e308, kAll},
      {"1.7976931348623159e308", kInf, kAll},
      {"2.2250738585072011e-308", 2.225073858507201e-308, kAll},
      {"4.9406564584124654e-324", 5e-324, kAll},
      {"2.4703282292062328e-324", 5e-324, kAll},
      {"2.4703282292062327e-324", 0.0, kAll},
      // Ties to even, and a tie broken by a far digit.
      {"9007199254740993", 9007199254740992.0, kAll},
      {"9007199254740993.0000000001", 9007199254740994.0, kAll},
      {"0.1", 0.1, kAll},
      {"1" + std::string(500, '0') + "e-500", 1.0, kAll},
      {"0." + std::string(400, '0') + "1e401", 1.0, kAll},
  };
  for (const ParseRow& row : rows) {
    // Two of the rows are hundreds of characters long, so the trace shows only the start.
    SCOPED_TRACE(row.text.substr(0, 40));
    const char* end = nullptr;
    const double v = odrxStrToD(row.text.c_str(), &end);
    // Comparing bits tells 0.0 from -0.0, which == does not. Rows such as "-." and "-infinity"
    // thereby also require that a failed parse returns positive zero.
    EXPECT_EQ(std::bit_cast<OdUInt64>(v), std::bit_cast<OdUInt64>(row.value)) << v;
    const std::size_t consumed = row.consumed == kAll ? row.text.size() : row.consumed;
    EXPECT_EQ(static_cast<std::size_t>(end - row.text.c_str()), consumed);

    // The wide parser must agree with the narrow one in value and in count; the counts can be
    // compared because widen makes one unit per character.
    const std::u16string wide = widen(row.text);
    const OdChar* wideEnd = nullptr;
    const double w = odrxWcsToD(wide.c_str(), &wideEnd);
    EXPECT_EQ(std::bit_cast<OdUInt64>(w), std::bit_cast<OdUInt64>(row.value)) << w;
    EXPECT_EQ(static_cast<std::size_t>(wideEnd - wide.c_str()), consumed);
  }
}

TEST(NumberText, ParseZeroSignsNullAndStrings) {
  // -0.0 equals 0.0 under ==, so the sign has to be read directly. It must survive both a literal
  // zero and an underflow.
  EXPECT_TRUE(std::signbit(odrxStrToD("-0")));
  EXPECT_TRUE(std::signbit(odrxStrToD("-1e-400")));
  EXPECT_FALSE(std::signbit(odrxStrToD("-."))); // no number: the sign is dropped
  // The end pointer starts as a non-null value, so the test can see that null input makes the
  // function write null to it.
  const char* end = reinterpret_cast<const char*>(1);
  EXPECT_EQ(odrxStrToD(nullptr, &end), 0.0);
  EXPECT_EQ(end, nullptr);
  // Wide digits outside ASCII are no digits.
  EXPECT_EQ(odrxWcsToD(u"\uFF11"), 0.0);
  // The string object versions have no end pointer: text after the number is ignored, and text
  // without a number gives 0.0.
  EXPECT_EQ(odrxStringToDouble(OdString(u" 2.5e-3xyz")), 0.0025);
  EXPECT_EQ(odrxStringToDouble(OdString("-12.5", CP_ANSI_1252)), -12.5);
  EXPECT_EQ(odrxAnsiStringToDouble(OdAnsiString("  1e3 mm")), 1000.0);
  EXPECT_EQ(odrxAnsiStringToDouble(OdAnsiString("mm")), 0.0);
  EXPECT_EQ(odrxAnsiStringToDouble(OdAnsiString()), 0.0);
}

// The words match by exact case and may follow spaces and a sign, so "NaN" is read while "nan" is
// no number. In " -Infinity x" the count is 10: one space, the sign and eight letters.
TEST(NumberText, ParseDoubleReadsTheSpecialWords) {
  struct Row {
    const char* text;
    double value;
    std::size_t consumed;
  };
  const Row rows[] = {
      {"Infinity", kInf, 8},
      {" -Infinity x", -kInf, 10},
      {"+Infinity", kInf, 9},
      {"NaN", kNaN, 3},
      {"-NaN", -kNaN, 4},
      // Numbers as odrxStrToD reads them, the long form of other writers included.
      {"9.999999999999999547e-07", 9.999999999999999547e-07, 24},
      {" -2.5e3 ", -2500.0, 7},
      // Not the words: no number.
      {"Inf", 0.0, 0},
      {"nan", 0.0, 0},
      {"infinity", 0.0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const char* end = nullptr;
    const double v = odrxParseDouble(row.text, &end);
    // A NaN is unequal to itself, so only the bits can confirm it. They also show that "-NaN" sets
    // the sign bit.
    EXPECT_EQ(std::bit_cast<OdUInt64>(v), std::bit_cast<OdUInt64>(row.value)) << v;
    EXPECT_EQ(static_cast<std::size_t>(end - row.text), row.consumed);
  }
  EXPECT_EQ(odrxParseDouble(nullptr), 0.0);
}

TEST(NumberText, DigitsReadBackExactly) {
  // The shortest digits of any double, read back, give the same bits.
  std::mt19937_64 random(20240229);
  for (int i = 0; i < 20000; ++i) {
    // Random bits rather than random values spread the samples over all exponents, subnormal
    // numbers included. The seed is fixed, so a failure can be repeated.
    const double v = std::bit_cast<double>(random());
    if (!std::isfinite(v))
      continue;
    OdDigitBuffer buffer;
    int point = 0;
    int sign = 0;
    const std::string digits = odrxDoubleToDigits(buffer, v, 0, 0, &point, &sign);
    // The digits follow an implied "0.", so the point can serve as the exponent unchanged: 123.25
    // becomes "0.12325e3".
    const std::string text =
        std::string(sign ? "-" : "") + "0." + digits + "e" + std::to_string(point);
    ASSERT_EQ(std::bit_cast<OdUInt64>(odrxStrToD(text.c_str())), std::bit_cast<OdUInt64>(v))
        << text;
    // Seventeen significant digits always identify a double.
    const std::string seventeen = odrxDoubleToDigits(buffer, v, 2, 17, &point, &sign);
    // Mode 2 drops trailing zeros, so the 17-digit form may be shorter than 17, but it may never
    // be shorter than the shortest form that identifies the value.
    ASSERT_LE(digits.size(), seventeen.size());
  }
}

struct RoundRow {
  double value;
  OdInt32 expected;
};

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. Results beyond the 32-bit range
// stop at its ends, and NaN gives 0. The rows near 2147483647 check that clamping and rounding
// agree at the limits: 2147483646.5 rounds up to exactly the maximum.
TEST(NumberText, RoundToIntSaturated) {
  const std::vector<RoundRow> rows = {
      {2.5, 3},
      {-2.5, -3},
      {2.4999, 2},
      {-2.4999, -2},
      {0.0, 0},
      {-0.0, 0},
      {3e9, INT32_MAX},
      {-3e9, INT32_MIN},
      {2147483646.5, INT32_MAX},
      {2147483647.4, INT32_MAX},
      {-2147483648.4, INT32_MIN},
      {-2147483647.5, INT32_MIN},
      {kInf, INT32_MAX},
      {-kInf, INT32_MIN},
      {kNaN, 0},
  };
  for (const RoundRow& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(odrxRoundToIntSaturated(row.value), row.expected);
  }
  // Each of the four values is rounded on its own, and the results keep the order of the
  // arguments.
  const std::array<OdInt32, 4> r = odrxRoundRect(0.5, -0.5, 1e10, -1e10);
  EXPECT_EQ(r, (std::array<OdInt32, 4>{1, -1, INT32_MAX, INT32_MIN}));
}

// For 'f' and 'e' the precision counts places after the point, for 'g' significant digits. The
// zero mode acts on the general form: 1e6 at six digits reads "1e+006" in mode 0, "1.00000e+006"
// in mode 1 and "1.0e+006" in mode 2.
struct LayoutRow {
  double value;
  char letter;
  int precision;
  int zeroMode;
  const char* expected;
};

TEST(NumberText, Layouts) {
  const std::vector<LayoutRow> rows = {
      // Fixed.
      {3.14159, 'f', 2, 0, "3.14"},
      {0.05, 'f', 3, 0, "0.050"},
      {1e5, 'f', 0, 0, "100000"},
      {0.0, 'f', 3, 0, "0.000"},
      {-0.004, 'f', 2, 0, "-0.00"},
      {0.5, 'f', 0, 0, "0"},
      {1.5, 'f', 0, 0, "2"},
      {2.5, 'f', 0, 0, "2"},
      {123.456, 'f', 1, 0, "123.5"},
      {0.001, 'f', 5, 0, "0.00100"},
      {1e22, 'f', 2, 0, "10000000000000000000000.00"},
      {-1234.5678, 'f', 10, 2, "-1234.5678000000"},
      {0.1, 'f', 20, 0, "0.10000000000000000555"},
      {-kInf, 'f', 2, 0, "-Infinity"},
      {kNaN, 'f', 2, 0, "NaN"},
      // Exponent.
      {12345.678, 'E', 3, 0, "1.235E+004"},
      {1.0, 'e', 2, 0, "1.00e+000"},
      {0.0, 'e', 3, 0, "0.000e+000"},
      {-1.5e-300, 'e', 1, 0, "-1.5e-300"},
      {9.99, 'e', 1, 0, "1.0e+001"},
      {5e-324, 'e', 0, 0, "5e-324"},
      {1e100, 'E', 0, 0, "1E+100"},
      {-kInf, 'e', 3, 0, "-Infinity"},
      // General, trailing zeros dropped.
      {100000.0, 'g', 6, 0, "100000"},
      {1000000.0, 'g', 6, 0, "1e+006"},
      {0.0001, 'g', 6, 0, "0.0001"},
      {0.00001, 'g', 6, 0, "1e-005"},
      {2.5, 'g', 6, 0, "2.5"},
      {0.0, 'g', 6, 0, "0"},
      {-0.0, 'g', 6, 0, "-0"},
      {1234567.0, 'g', 6, 0, "1.23457e+006"},
      {0.000123456, 'g', 3, 0, "0.000123"},
      {1e-5, 'G', 6, 0, "1E-005"},
      {0.1 + 0.2, 'g', 17, 0, "0.30000000000000004"},
      {123.456, 'g', 4, 0, "123.5"},
      {1e-20, 'g', 3, 0, "1e-020"},
      {kInf, 'g', 6, 0, "Infinity"},
      {-kInf, 'G', 6, 1, "Infinity"},
      // General, zeros kept (1) or ".0" (2).
      {3.0, 'g', 6, 2, "3.0"},
      {3.0, 'g', 6, 1, "3.00000"},
      {2.5, 'g', 6, 1, "2.5"},
      {100.0, 'g', 6, 1, "100.000"},
      {100.0, 'g', 3, 1, "100."},
      {0.5, 'g', 3, 1, "0.500"},
      {0.0, 'g', 3, 1, "0.00"},
      {1e6, 'g', 6, 1, "1.00000e+006"},
      {1e6, 'g', 6, 2, "1.0e+006"},
      {1e6, 'g', 1, 1, "1.e+006"},
      {1.25e-5, 'g', 6, 1, "1.25000e-005"},
      {1.25e-5, 'g', 6, 2, "1.25e-005"},
      {0.25, 'g', 6, 2, "0.25"},
      {-7.0, 'G', 16, 1, "-7.000000000000000"},
      {1e16, 'G', 16, 1, "1.000000000000000E+016"},
  };
  for (const LayoutRow& row : rows) {
    SCOPED_TRACE(testing::Message()
                 << row.value << " " << row.letter << row.precision << " Z" << row.zeroMode);
    char buffer[128];
    // The filler makes a missing terminator show, since the comparison would run on into the x
    // characters.
    std::memset(buffer, 'x', sizeof buffer);
    const std::size_t n = odrxFormatDoubleToBuffer(buffer, sizeof buffer, row.value, row.letter,
                                                   row.precision, row.zeroMode);
    EXPECT_STREQ(buffer, row.expected);
    // The returned count leaves out the terminator.
    EXPECT_EQ(n, std::strlen(row.expected));
    const OdString s = odrxFormatDouble(row.value, row.letter, row.precision, row.zeroMode);
    EXPECT_EQ(std::u16string(s.wideChars(), s.length()), widen(row.expected));
  }
}

TEST(NumberText, LayoutErrors) {
  // Turns a thrown OdError into its code, with 0 for a call that returns normally, so each bad
  // call can be checked in one expression.
  auto codeOf = [](auto&& call) -> int {
    try {
      call();
    } catch (const OdError& e) {
      return e.code();
    }
    return 0;
  };
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(codeOf([&] { odrxFormatDoubleToBuffer(buffer, sizeof buffer, 1.0, 'x', 2); }),
            eInvalidInput);
  EXPECT_EQ(codeOf([&] { odrxFormatDouble(1.0, 'd', 2); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { odrxFormatDouble(1.0, 'f', -1); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { odrxFormatDoubleToBuffer(nullptr, 0, 1.0, 'f', 2); }), eInvalidInput);
  // "1234.500" needs nine bytes with its terminator: the buffer is left as it was.
  EXPECT_EQ(codeOf([&] { odrxFormatDoubleToBuffer(buffer, sizeof buffer, 1234.5, 'f', 3); }),
            eBufferIsTooSmall);
  // Built with an explicit size because the untouched buffer holds no terminator.
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(8, 'x'));
  // Seven characters and the terminator fill the eight bytes exactly, which is the largest result
  // that still fits.
  EXPECT_EQ(odrxFormatDoubleToBuffer(buffer, sizeof buffer, 1234.5, 'f', 2), 7u);
  EXPECT_STREQ(buffer, "1234.50");
}

TEST(NumberText, LongFixedText) {
  // More places than a double has digits: exact digits, then zeros.
  const OdString s = odrxFormatDouble(0.1, 'f', 2000);
  // 2002 is "0." and 2000 places.
  ASSERT_EQ(s.length(), 2002);
  const std::u16string text(s.wideChars(), s.length());
  EXPECT_EQ(text.substr(0, 57), u"0.1000000000000000055511151231257827021181583404541015625");
  EXPECT_EQ(text.find_first_not_of(u'0', 57), std::u16string::npos);
  // With no places asked for, the point is left out as well, so the length is just the 309 integer
  // digits.
  EXPECT_EQ(odrxFormatDouble(1.7976931348623157e308, 'f', 0).length(), 309);
}

} // namespace
