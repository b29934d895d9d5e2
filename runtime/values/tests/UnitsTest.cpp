/*
 * Checks the text forms of lengths and angles in both directions, the parsing of integers, and the
 * registration of the formatter class. Formatting goes through linear and angle, which start from
 * a non-empty string so that output left unreplaced shows up. Tables pair a value and its settings
 * with the exact text, and decimal output is also compared with the general formatter and with
 * printf. Parsing tests expect either a value or eInvalidInput, which thrownCode turns into a
 * comparable number.
 */
#include "runtime/values/OdUnitsFormatter.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/text/OdFormatDouble.h"
#include "runtime/text/OdString.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Styles are 1 scientific, 2 decimal, 3 engineering, 4 architectural and 5 fractional. In
// zeroSuppression, 1 drops zero feet, 2 zero inches, 4 the leading zero and 8 trailing zeros; the
// values add up, so 12 drops both kinds of decimal zero.
OdString linear(double value, int style, int precision, int zeroSuppression = 0,
                int fractionJoint = 0, OdChar separator = u'.') {
  OdString out(u"previous");
  odrxFormatLinear(out, value, style, precision, zeroSuppression, fractionJoint, separator);
  return out;
}

// Styles 0 to 4 are decimal degrees, degrees with minutes and seconds, grads, radians and
// surveyor's bearings. The input is in radians for each of them.
OdString angle(double radians, int style, int precision, int zeroSuppression = 0,
               int bearingSpacing = 0, OdChar separator = u'.') {
  OdString out(u"previous");
  odrxFormatAngle(out, radians, style, precision, zeroSuppression, bearingSpacing, separator);
  return out;
}

int thrownCode(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return -1;
}

std::string label(const OdChar* text) {
  return odTestPrintable(OdString(text));
}

struct LinearRow {
  double value;
  int style, precision, zeroSuppression, fractionJoint;
  const OdChar* expected;
};

TEST(Units, LinearStyles) {
  // Rounding must carry: 143.97 is 11 feet 11.97 inches, the inches round to 12 and the text
  // becomes 12'-0". 25769803776 is 12 times 2^31, so its feet pass the signed 32-bit range and the
  // exponent form takes over, as it does for 3e9 in the fractional style. A negative length shows
  // its sign once, in front.
  const LinearRow rows[] = {
      // Decimal.
      {2.5, 2, 4, 8, 0, u"2.5"},
      {3, 2, 4, 8, 0, u"3"},
      {2.5, 2, 4, 0, 0, u"2.5000"},
      {0.5, 2, 4, 4, 0, u".5000"},
      {0, 2, 2, 12, 0, u"0"},
      {-0.001, 2, 2, 0, 0, u"0.00"},
      {-1.5, 2, 2, 0, 0, u"-1.50"},
      {1.25, 2, -3, 0, 0, u"1"},
      {1.26, 9, 1, 0, 0, u"1.3"},                           // unknown styles format as decimal
      {123456789012.375, 2, 8, 0, 0, u"123456789012.3750"}, // 16 digits at most
      {1e17, 2, 2, 0, 0, u"1.00E+17"},
      // Scientific.
      {15, 1, 4, 0, 0, u"1.5000E+01"},
      {-15, 1, 0, 0, 0, u"-2E+01"},
      {1e-150, 1, 2, 0, 0, u"1.00E-150"},
      // Engineering.
      {63.5, 3, 2, 0, 0, u"5'-3.50\""},
      {63.5, 3, 2, 0, 1, u"5'3.50\""},
      {60, 3, 2, 2, 0, u"5'"},
      {60, 3, 2, 0, 0, u"5'-0.00\""},
      {6.25, 3, 2, 1, 0, u"6.25\""},
      {-0.001, 3, 2, 0, 0, u"0'-0.00\""},
      {-13, 3, 0, 0, 0, u"-1'-1\""},
      {25769803776.0, 3, 0, 0, 0, u"3E+10"},
      // Architectural.
      {63.5, 4, 4, 0, 0, u"5'-3 1/2\""},
      {143.97, 4, 4, 0, 0, u"12'-0\""},
      {63.5, 4, 4, 0, 1, u"5'3-1/2\""},
      {60, 4, 4, 2, 0, u"5'"},
      {0.5, 4, 4, 0, 0, u"0'-0 1/2\""},
      {0.5, 4, 4, 1, 0, u"1/2\""},
      {7, 4, 4, 1, 0, u"7\""},
      {-6, 4, 4, 1, 0, u"-6\""},
      {-0.01, 4, 2, 0, 0, u"0'-0\""},
      {-0.01, 4, 2, 1, 0, u"0\""},
      // Fractional.
      {2.625, 5, 3, 0, 0, u"2 5/8"},
      {2.625, 5, 3, 0, 1, u"2-5/8"},
      {0.001, 5, 3, 0, 0, u"0"},
      {-0.001, 5, 3, 0, 0, u"0"},
      {0.375, 5, 3, 0, 0, u"3/8"},
      {-4, 5, 3, 0, 0, u"-4"},
      {3e9, 5, 3, 0, 0, u"3.000E+09"},
  };
  for (const LinearRow& row : rows) {
    SCOPED_TRACE(label(row.expected));
    EXPECT_EQ(linear(row.value, row.style, row.precision, row.zeroSuppression, row.fractionJoint),
              OdString(row.expected));
  }
}

// Decimal text is the general formatter's fixed form, ties and binary neighbours of ties
// included, with as many places as 16 significant digits leave.
TEST(Units, DecimalDigitsAreTheFixedForm) {
  const double values[] = {0.125,
                           0.375,
                           2.5,
                           3.5,
                           1.005,
                           2.675,
                           0.1,
                           1.0 / 3,
                           99.995,
                           1e-7,
                           5e-324,
                           1234567.8901234,
                           9999999999999998.0,
                           0.0,
                           123.456e10};
  for (const double value : values) {
    for (int places = 0; places <= 8; ++places) {
      SCOPED_TRACE(std::to_string(value) + " " + std::to_string(places));
      const OdString text = linear(value, 2, places);
      // Digits before the point. Together with the places they may not pass 16, beyond which the
      // style shows fewer places than asked. 123.456e10 has 13, so it is compared up to 3 places.
      const double digitsBefore = value >= 1 ? std::floor(std::log10(value)) + 1 : 1;
      if (digitsBefore + places > 16)
        continue;
      EXPECT_EQ(text, odrxFormatDouble(value, 'f', places));
      // A value that rounds to zero shows no sign.
      bool nonZero = false;
      // The sign depends on the rounded text, not on the value: 1e-7 at 2 places is 0.00, so -1e-7
      // must read 0.00 too.
      for (int i = 0; i < text.length(); ++i)
        nonZero = nonZero || (text.charAt(i) >= u'1' && text.charAt(i) <= u'9');
      EXPECT_EQ(linear(-value, 2, places), nonZero ? OdString(u"-") + text : text);
    }
  }
  // 0.125, 0.375 and 2.5 are exact in binary, so they are true ties and go to the even digit:
  // 0.12, 0.38 and 2. 1.005 is stored slightly below its decimal value and rounds down.
  EXPECT_EQ(linear(0.125, 2, 2), u"0.12");
  EXPECT_EQ(linear(0.375, 2, 2), u"0.38");
  EXPECT_EQ(linear(2.5, 2, 0), u"2");
  EXPECT_EQ(linear(1.005, 2, 2), u"1.00");
  EXPECT_EQ(angle(kPi / 4, 0, 3), u"45.000");
}

// The ASCII decimal form is the decimal style's text, and declines the values that style writes
// in the exponent form.
TEST(Units, DecimalAppendedAsTheDecimalStyle) {
  const double values[] = {
      0.0,  -0.0, 0.125,    -0.004,    2.675, 1.0 / 3, -123456.789,        1e-7,  0.5, 99.5,
      1e15, 1e17, INFINITY, -INFINITY, NAN,   -1e300,  9999999999999998.0, 5e-324};
  for (const double value : values) {
    for (const int precision : {-1, 0, 1, 4, 8, 16, 60}) {
      for (const int zeroSuppression : {0, 4, 8, 12}) {
        SCOPED_TRACE(std::to_string(value) + " " + std::to_string(precision) + " " +
                     std::to_string(zeroSuppression));
        // The leading x shows that the function appends to its argument, and that it leaves the
        // argument alone when it declines.
        std::string appended = "x";
        const bool laidOut = odrxAppendDecimalLinear(appended, value, precision, zeroSuppression);
        const OdString text = linear(value, 2, precision, zeroSuppression);
        if (!laidOut) {
          EXPECT_EQ(appended, "x");
          // A refusal is accepted only for NaN or a magnitude above 9999999999999998, infinities
          // included.
          EXPECT_TRUE(std::isnan(value) || std::fabs(value) > 9999999999999998.0);
          continue;
        }
        EXPECT_EQ(appended, "x" + odTestPrintable(text));
      }
    }
  }
}

// Whole numbers in fixed form, exactly as printf lays them out, up to the largest exact one (at
// most 16 significant digits, 15 places for zero).
TEST(Units, WholeNumbersLayOutAsPrintfDoes) {
  for (const double value : {0.0, -0.0, 1.0, 7.0, 12.0, 100.0, 123456.0, 1e15, 4503599627370496.0,
                             9007199254740991.0, 9007199254740992.0, -42.0}) {
    // Counted on the integer text of the magnitude: 1e15 has 16 digits, so only precision 0 is
    // checked for it.
    const int integerDigits =
        value == 0 ? 1 : int(std::to_string(static_cast<long long>(std::fabs(value))).size());
    for (const int precision : {0, 1, 4, 15}) {
      if (value == 0 ? precision > 15 : precision + integerDigits > 16)
        continue;
      char expected[128];
      std::snprintf(expected, sizeof expected, "%.*f", precision, std::fabs(value));
      std::string appended;
      ASSERT_TRUE(odrxAppendDecimalLinear(appended, value, precision, 0));
      // A negative value keeps its sign; the digits are the magnitude's.
      const std::string digits = value < 0 ? appended.substr(1) : appended;
      // -0.0 is not below zero, so its whole text is compared and must carry no sign.
      EXPECT_EQ(digits, expected) << value << " " << precision;
    }
  }
  std::string suppressed;
  odrxAppendDecimalLinear(suppressed, 12.0, 4, 8);
  EXPECT_EQ(suppressed, "12");
}

TEST(Units, DecimalSeparatorReplacesThePoint) {
  EXPECT_EQ(linear(2.5, 2, 2, 0, 0, u','), u"2,50");
  EXPECT_EQ(linear(63.5, 3, 1, 0, 0, u','), u"5'-3,5\"");
  // A separator of 0 falls back to the point.
  EXPECT_EQ(linear(2.5, 2, 2, 0, 0, 0), u"2.50");
  EXPECT_EQ(angle(0.5, 0, 2, 0, 0, u','), u"28,65");
}

TEST(Units, NonFiniteValuesNeverCrash) {
  EXPECT_EQ(linear(INFINITY, 4, 2), u"Infinity");
  EXPECT_EQ(linear(-INFINITY, 3, 2), u"-Infinity");
  EXPECT_EQ(linear(std::nan(""), 3, 2), u"NaN");
  EXPECT_EQ(angle(std::nan(""), 1, 4), u"NaN");
  EXPECT_EQ(linear(1.5, 5, 1000), u"1 1/2");
}

struct AngleRow {
  double radians;
  int style, precision, bearingSpacing;
  const OdChar* expected;
};

TEST(Units, AngleStyles) {
  const double degree = kPi / 180;
  // Angles are brought into one turn: -90 degrees prints as 270 and 725 as 5. Bearings are
  // measured from north or south, so 30 degrees is N 60d E (90 - 30) and 200 degrees is S 70d W
  // (270 - 200). A direction on an axis shrinks to one letter at precision 2 or 4 but is written
  // out at precision 0. Unknown styles give an empty text.
  const AngleRow rows[] = {
      {0.5, 0, 2, 0, u"28.65"},
      {0.5, 2, 0, 0, u"32g"},
      {0.5, 1, 4, 0, u"28d38'52\""},
      {0.5, 1, 0, 0, u"29d"},
      {0.5, 1, 2, 0, u"28d39'"},
      {0.5, 1, 6, 0, u"28d38'52.40\""},
      {0.5, 3, 3, 0, u"0.500r"},
      {-90 * degree, 0, 0, 0, u"270"},
      {725 * degree, 0, 1, 0, u"5.0"},
      {0.5, 5, 2, 0, u""},
      {0.5, -1, 2, 0, u""},
      // Surveyor's units.
      {0, 4, 0, 0, u"N 90d E"},
      {0, 4, 2, 0, u"E"},
      {kPi, 4, 0, 0, u"S 90d W"},
      {kPi, 4, 2, 0, u"W"},
      {3 * kPi / 4, 4, 0, 0, u"N 45d W"},
      {30 * degree, 4, 2, 0, u"N 60d0' E"},
      {30 * degree, 4, 2, 1, u"N60d0'E"},
      {200 * degree, 4, 0, 0, u"S 70d W"},
      {300 * degree, 4, 0, 0, u"S 30d E"},
      {90 * degree, 4, 0, 0, u"N 0d E"},
      {90 * degree, 4, 2, 0, u"N"},
      {270 * degree, 4, 4, 0, u"S"},
  };
  for (const AngleRow& row : rows) {
    SCOPED_TRACE(label(row.expected));
    EXPECT_EQ(angle(row.radians, row.style, row.precision, 0, row.bearingSpacing),
              OdString(row.expected));
  }
}

struct ParseRow {
  const OdChar* text;
  double expected;
};

TEST(Units, LinearParsing) {
  // A sign covers the whole length, so -1'6 is -(12 + 6) = -18. An improper fraction may stand
  // alone, as 5/4 does, and an exponent letter without digits is ignored, as in 2e.
  const ParseRow rows[] = {
      {u"5'3 1/2", 63.5}, {u"5'3 1/2\"", 63.5}, {u"5'-3-1/2", 63.5}, {u"3/4", 0.75},
      {u"5.5'", 66},      {u"2e1", 20},         {u"  -2.5", -2.5},   {u"+7\"", 7},
      {u"3 1/2\"", 3.5},  {u"3-1/2", 3.5},      {u"5'", 60},         {u"5'-", 60},
      {u"5'3/4", 60.75},  {u"5'11.5\"", 71.5},  {u".5", 0.5},        {u"1.5e-1", 0.15},
      {u"-1'6", -18},     {u"5/4\"", 1.25},     {u"2e", 2},
  };
  for (const ParseRow& row : rows) {
    SCOPED_TRACE(label(row.text));
    EXPECT_DOUBLE_EQ(odrxUnformatLinear(row.text), row.expected);
  }
}

TEST(Units, LinearParsingRejectsBadText) {
  // After feet, inches must stay below 12 and the feet may have no decimals. A fraction after feet
  // or a whole number must be below 1, which rules out 5'6/6 and 3 5/4. Leading blanks are
  // accepted in the test above, but trailing ones are refused.
  const OdChar* rows[] = {
      u"5.5'3",   u"1'12",      u"3 5/4", u"",      u"abc",    u"5 ", u"5\" ",  u"3/0",   u"1.5/2",
      u"3.5 1/2", u"5'3.5 1/2", u"5'x",   u"1/2/3", u"5'3/4/", u".",  u"3 1/0", u"5'6/6", u"2 x",
  };
  for (const OdChar* text : rows) {
    SCOPED_TRACE(label(text));
    EXPECT_EQ(thrownCode([&] { odrxUnformatLinear(text); }), eInvalidInput);
  }
}

TEST(Units, AngleParsing) {
  const double degree = kPi / 180;
  // Bearings turn away from the first letter's axis: N45d30'E is 90 - 45.5 = 44.5 degrees and S 45
  // E is 270 + 45 = 315. Each minus flips the sign, so --10 is 10. A number without a unit is in
  // degrees.
  const ParseRow rows[] = {
      {u"N45d30'E", 44.5 * degree},
      {u"N 45d30' E", 44.5 * degree},
      {u"N45d30'W", 135.5 * degree},
      {u"S 45 E", 315 * degree},
      {u"S 45 W", 225 * degree},
      {u"N", 90 * degree},
      {u"s", 270 * degree},
      {u"E", 0},
      {u"W", 180 * degree},
      {u"100g", kPi / 2},
      {u"1.5r", 1.5},
      {u"1.5 r", 1.5},
      {u"45d30'", 45.5 * degree},
      {u"45d30'36\"", 45.51 * degree},
      {u"45.5", 45.5 * degree},
      {u"45d", 45 * degree},
      {u"  --10  ", 10 * degree},
      {u"-10", -10 * degree},
      {u"- +10d", -10 * degree},
      {u"30'", 0.5 * degree},
      {u"1e1", 10 * degree},
  };
  for (const ParseRow& row : rows) {
    SCOPED_TRACE(label(row.text));
    EXPECT_NEAR(odrxUnformatAngle(row.text), row.expected, 1e-12);
  }
}

TEST(Units, AngleParsingRejectsBadText) {
  // Among the refused forms are bearings over 90 degrees or without a second letter, parts
  // repeated or out of order, minutes without their mark, and decimals in a part that a smaller
  // one follows.
  const OdChar* rows[] = {
      u"N 95 E", u"",         u"-",     u"N45",   u"EW",      u"45x",    u"45d30",
      u"30'10d", u"45.5d30'", u"45 30", u"100gg", u"N 45d Q", u"10d10d", u"d",
  };
  for (const OdChar* text : rows) {
    SCOPED_TRACE(label(text));
    EXPECT_EQ(thrownCode([&] { odrxUnformatAngle(text); }), eInvalidInput);
  }
}

TEST(Units, NormalisedAnglesLieInOneTurn) {
  EXPECT_NEAR(odrxUnformatAngleNormalised(u"-90"), 1.5 * kPi, 1e-12);
  EXPECT_NEAR(odrxUnformatAngleNormalised(u"450"), 0.5 * kPi, 1e-12);
  EXPECT_NEAR(odrxUnformatAngleNormalised(u"360"), 0, 1e-12);
  // Adding a full turn to -1e-300 rounds to exactly 2 pi, which lies outside the range, so this
  // value needs the strict upper check.
  const double tiny = odrxUnformatAngleNormalised(u"-1e-300");
  EXPECT_GE(tiny, 0);
  EXPECT_LT(tiny, 2 * kPi);
}

TEST(Units, IntegerParsing) {
  EXPECT_EQ(odrxUnformatInteger(u"42", 0, 100), 42);
  EXPECT_EQ(odrxUnformatInteger(u"-7", -10, 10), -7);
  EXPECT_EQ(odrxUnformatInteger(u"+-+5", -10, 10), -5);
  EXPECT_EQ(odrxUnformatInteger(u"--5", -10, 10), 5);
  EXPECT_EQ(odrxUnformatInteger(u"2147483647", INT32_MIN, INT32_MAX), INT32_MAX);
  // The magnitude 2147483648 is one above INT32_MAX, so it fits only together with its sign.
  EXPECT_EQ(odrxUnformatInteger(u"-2147483648", INT32_MIN, INT32_MAX), INT32_MIN);
  // Read with the limits 0 to 100, so 101 and -1 are well formed but out of range. Blanks are
  // refused on either side, and the last text passes even 64 bits.
  const OdChar* bad[] = {u"", u"+", u"5 ", u" 5", u"1.0", u"101", u"-1", u"99999999999999999999"};
  for (const OdChar* text : bad) {
    SCOPED_TRACE(label(text));
    EXPECT_EQ(thrownCode([&] { odrxUnformatInteger(text, 0, 100); }), eInvalidInput);
  }
}

TEST(Units, FormatterClassRegisters) {
  // Must be set up before rxInit, since it provides the class dictionary in which the class is
  // looked up below.
  OdTestRuntimeScope runtime;
  EXPECT_EQ(OdUnitsFormatter::classDescriptor(), nullptr);
  OdUnitsFormatter::rxInit();
  OdRxClass* descriptor = OdUnitsFormatter::classDescriptor();
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(descriptor->name(), u"OdUnitsFormatter");
  EXPECT_EQ(descriptor->parentClass(), OdRxObject::classDescriptor());
  EXPECT_EQ(runtime.classDictionary()->getByKey(u"OdUnitsFormatter").get(), descriptor);
  // Registration and removal must alternate: a second rxInit throws while the class is registered,
  // and a second rxUninit throws once it is gone.
  EXPECT_EQ(thrownCode([] { OdUnitsFormatter::rxInit(); }), eExtendedError);
  OdUnitsFormatter::rxUninit();
  EXPECT_EQ(OdUnitsFormatter::classDescriptor(), nullptr);
  EXPECT_EQ(thrownCode([] { OdUnitsFormatter::rxUninit(); }), eNotInitializedYet);
}

} // namespace
