// Group codes of DXF files: the kind of a code's value, the release names of $ACADVER, how a
// code line is parsed, and the texts reals are written as.

#include "database/core/host/OdDbReleaseCodes.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "fileio/dxf/OdDxfRealFormat.h"
#include "fileio/dxf/tests/DxfTestSupport.h"
#include "runtime/text/OdDToStr.h"

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace dxf_test;

// Pins the small conversions beneath DXF reading and writing as tables of inputs and expected
// results: group code to value kind, release name to number, code line to code, real to text. Rows
// run in a loop under SCOPED_TRACE, so a failure names its row and the remaining rows still run.
// Code lines pass through a filer over a two-line text, while the real formatters fill a buffer of
// the caller's. checkRealTexts serves two tests, once in the locale at hand and once in one with a
// decimal comma.
TEST(DxfGroupCodes, KindsOfTheSpotCodes) {
  struct Row {
    int first;
    int last;
    OdDxfValueKind kind;
  };
  // A kind cannot be derived from the code's decade: 220 is a real, 221 to 223 are points and 224
  // to 229 have no value.
  const Row rows[] = {
      {1071, 1071, OdDxfValueKind::Int32},      {1060, 1060, OdDxfValueKind::Int16},
      {1070, 1070, OdDxfValueKind::Int16},      {1014, 1019, OdDxfValueKind::NoValue},
      {220, 220, OdDxfValueKind::Real},         {230, 230, OdDxfValueKind::Real},
      {221, 223, OdDxfValueKind::Point},        {231, 233, OdDxfValueKind::Point},
      {224, 229, OdDxfValueKind::NoValue},      {5, 5, OdDxfValueKind::HandleText},
      {105, 105, OdDxfValueKind::HandleText},   {320, 329, OdDxfValueKind::ObjectHandle},
      {390, 399, OdDxfValueKind::ObjectHandle}, {999, 999, OdDxfValueKind::NoValue},
      {160, 169, OdDxfValueKind::Int64}};
  for (const Row& row : rows) {
    for (int code = row.first; code <= row.last; ++code) {
      SCOPED_TRACE(code);
      EXPECT_EQ(oddbDxfCodeValueType(code), row.kind);
    }
  }
}

TEST(DxfGroupCodes, ReleaseNamesAreComparedExactly) {
  struct Row {
    const char* name;
    int code;
  };
  // 32766 is the result for a name that matches nothing: "ac1015" fails by case alone, "AC1015 "
  // by one trailing blank. Numbers are not unique to a name, as "AC402b" and "AC1018" both give
  // 25.
  const Row rows[] = {{"AC1009", 16},    {"AC1012", 19},    {"AC1014", 21}, {"AC1500", 22},
                      {"AC1015", 23},    {"AC402b", 25},    {"AC1018", 25}, {"AC701a", 26},
                      {"AC1021", 27},    {"AC1024", 29},    {"AC1027", 31}, {"AC1001", 8},
                      {"AC1008", 15},    {"AC2.10", 5},     {"AC2.21", 6},  {"AC2.22", 7},
                      {"AC1.2", 0},      {"AC1.40", 0},     {"AC1.50", 0},  {"ac1015", 32766},
                      {"AC1032", 32766}, {"AC1015 ", 32766}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(oddbDwgReleaseFromName(OdAnsiString(row.name)), row.code);
  }
}

// The code a code line gives through the filer, or the error reading it raises.
struct CodeLine {
  const char* line;
  // Compared only in rows that expect eOk; the 0 of a failing row is a filler.
  int code;
  OdResult error;
};

TEST(DxfGroupCodes, CodeLinesAreParsedInSixteenBits) {
  // Blanks, tabs, vertical tabs and form feeds may surround the digits, but a sign, a letter or a
  // second number makes the line invalid. 35000 wraps in 16 bits to 35000 - 65536 = -30536, yet
  // 40000 is expected as 0, so wrapping is not the whole rule.
  const CodeLine rows[] = {{"10", 10, eOk},
                           {"  10", 10, eOk},
                           {"\t\v\f 10 \t ", 10, eOk},
                           {"\t\v\f 10  x", 0, eInvalidGroupCode},
                           {"0x10", 0, eInvalidGroupCode},
                           {"0abc", 0, eInvalidGroupCode},
                           {"00 x", 0, eInvalidGroupCode},
                           {"0", 0, eOk},
                           {"40000", 0, eOk},
                           {"35000", -30536, eOk},
                           {"1071", 1071, eOk},
                           {"  7", 7, eOk},
                           {" 42", 42, eOk},
                           {"370", 370, eOk},
                           {"07 ", 7, eOk},
                           {" 1x", 0, eInvalidGroupCode},
                           {"1 0", 0, eInvalidGroupCode},
                           {"-10", 0, eInvalidGroupCode},
                           {"+10", 0, eInvalidGroupCode},
                           {"-1", 0, eInvalidGroupCode},
                           {"", 0, eInvalidGroupCode},
                           {"   ", 0, eInvalidGroupCode},
                           {"1234567", 0, eInvalidGroupCode},
                           {"x10", 0, eInvalidGroupCode}};
  for (const CodeLine& row : rows) {
    SCOPED_TRACE(row.line);
    FilerFixture fixture(std::string(row.line) + "\r\nvalue\r\n");
    int code = 0;
    EXPECT_EQ(errorCodeOf([&] { code = fixture.filer()->nextItem(); }), row.error);
    if (row.error == eOk)
      EXPECT_EQ(code, row.code);
    else
      EXPECT_EQ(fixture.filer()->lineNumber(), 1u);
  }
}

// A precise real written at a precision, and the text expected.
struct RealRow {
  double value;
  // Digits after the point for the precise format; the full format takes no precision, so its rows
  // carry an unused -1.
  int precision;
  const char* text;
};

void checkRealTexts() {
  const double inf = std::numeric_limits<double>::infinity();
  const double max = std::numeric_limits<double>::max();
  // Infinities are clamped to the largest double, NaN becomes 0.0 and negative zero loses its
  // sign. From 1e16 on the text has an exponent with at most 15 decimals, even at precision 16. At
  // precision 0, 0.75 gives "1" and the tie 0.5 gives "0", both without a point, but 0.4 gives
  // "0.0".
  const RealRow precise[] = {
      {1.0, 16, "1.0"},
      {123.456, 16, "123.456"},
      {0.1, 16, "0.1"},
      {-2.5, 16, "-2.5"},
      {1e-20, 16, "0.0"},
      {-0.0, 16, "0.0"},
      {12345678901.25, 16, "12345678901.25"},
      {0.75, 0, "1"},
      {0.5, 0, "0"},
      {0.4, 0, "0.0"},
      {3.14159, 2, "3.14"},
      {2.0, 2, "2.0"},
      {1e16, 16, "1.000000000000000E+16"},
      {1e16, 3, "1.000E+16"},
      {2.5e200, 16, "2.500000000000000E+200"},
      {1e99, 16, "1.000000000000000E+99"},
      {inf, 16, "1.7976931348623157E+308"},
      {-inf, 16, "-1.7976931348623157E+308"},
      {max, 16, "1.7976931348623157E+308"},
      {std::nan(""), 16, "0.0"},
  };
  // One buffer serves all the rows, so each call must end its own text: the short "0.0" follows
  // the long text of the largest double.
  char text[kOdDxfRealTextSize];
  for (const RealRow& row : precise) {
    SCOPED_TRACE(row.text);
    oddbDxfFormatPreciseReal(text, row.value, row.precision);
    EXPECT_STREQ(text, row.text);
    // What is written reads back finite.
    EXPECT_TRUE(std::isfinite(odrxStrToD(text)));
  }

  // Unlike the 1e-20 of the precise rows, the small 1e-5 is kept, with an exponent. A whole number
  // of sixteen digits ends in a bare point, so it still reads as a real.
  const RealRow full[] = {
      {0.0, -1, "0.0"},
      {1.0, -1, "1.0"},
      {0.1, -1, "0.1"},
      {123.456, -1, "123.456"},
      {1e-5, -1, "1.000000000000000E-5"},
      {1e20, -1, "1.000000000000000E+20"},
      {1234567890123456.0, -1, "1234567890123456."},
      {std::nan(""), -1, "0.0"},
  };
  for (const RealRow& row : full) {
    SCOPED_TRACE(row.text);
    oddbDxfFormatFullReal(text, row.value);
    EXPECT_STREQ(text, row.text);
  }
}

TEST(DxfGroupCodes, RealTexts) {
  checkRealTexts();
}

// The Qt application sets a locale whose decimal separator is a comma: file texts ignore it.
TEST(DxfGroupCodes, RealTextsIgnoreTheLocale) {
  // Copied into a string because a later setlocale call may overwrite the text the returned
  // pointer refers to.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  // A failed setlocale changes nothing, so leaving the test here needs no restoring.
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
      << "the de_DE.UTF-8 locale is missing (scripts/install-deps.sh makes it)";
  checkRealTexts();
  // Reading is checked too: a parser that followed this locale would stop at the point and give 1
  // instead of 1.5.
  FilerFixture fixture(" 40\r\n1.5\r\n");
  fixture.filer()->nextItem();
  EXPECT_EQ(fixture.filer()->readDouble(), 1.5);
  // The locale belongs to the whole process; left in place, it would carry over into the tests
  // that run next.
  std::setlocale(LC_ALL, previous.c_str());
}

} // namespace
