#include "runtime/text/OdFormat.h"

#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdCodePage.h"
#include "runtime/text/OdString.h"

#include "platform/tests/CodePageFixture.h"
#include "platform/win32/text/WinText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale.h>
#include <string>
#include <vector>

namespace {

std::u16string widen(const std::string& s) {
  std::u16string w;
  for (char c : s)
    w.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return w;
}

template <class... A>
std::u16string wide(const OdChar* fmt, const A&... a) {
  std::u16string out;
  odFormatWide(out, fmt, odFormatArgs(a...));
  return out;
}

template <class... A>
std::string narrow(const char* fmt, const A&... a) {
  std::string out;
  odFormatNarrow(out, fmt, odFormatArgs(a...));
  return out;
}

struct Row {
  const char* fmt;
  std::vector<OdFormatArg> args;
  const char* expected;
};

// Formats that read the same in a wide and a narrow format; each row runs through both.
const std::vector<Row>& bothWidthsRows() {
  static int dummy = 0;
  static const std::vector<Row> rows = {
      {"plain text", {}, "plain text"},
      {"100%% done", {}, "100% done"},
      {"%d", {42}, "42"},
      {"%i|%d", {-7, 0}, "-7|0"},
      {"%5d|%-5d|%05d", {42, 42, 42}, "   42|42   |00042"},
      {"%+d|% d|%+d", {5, 5, -5}, "+5| 5|-5"},
      {"%.3d|%.0d|%08.3d", {7, 0, 7}, "007||     007"},
      {"%-+6d|%06d", {3, -3}, "+3    |-00003"},
      {"%x %X %#x %#X %#o %o %#x", {255, 255, 255, 255, 8, 8, 0}, "ff FF 0xff 0XFF 010 10 0"},
      {"%u", {-1}, "4294967295"},
      {"%d", {OdUInt32(0xFFFFFFFFu)}, "-1"},
      // l on integers is 32 bits; a wider value is cut to its low 32 bits.
      {"%ld|%lu", {OdInt64(-5000000000LL), OdUInt64(0x100000002ULL)}, "-705032704|2"},
      {"%d", {OdInt64(0x100000005LL)}, "5"},
      {"%I64d|%lld|%I64u",
       {OdInt64(-5000000000LL), OdInt64(-5000000000LL), -1},
       "-5000000000|-5000000000|18446744073709551615"},
      {"%I64u|%I64d", {OdUInt32(0xFFFFFFFFu), OdInt16(-2)}, "4294967295|-2"},
      {"%I64x|%llX",
       {OdUInt64(0xDEADBEEFCAFEULL), OdUInt64(~0ULL)},
       "deadbeefcafe|FFFFFFFFFFFFFFFF"},
      {"%I32d|%Iu|%zu",
       {OdInt64(0x100000001LL), OdUInt64(1ULL << 40), std::size_t(7)},
       "1|1099511627776|7"},
      {"%hd|%hu|%hhu", {65535, 70000, 257}, "-1|4464|1"},
      {"%d|%u|%x", {true, char(-1), char16_t(0xFFFF)}, "1|4294967295|ffff"},
      {"%*d|%-*d|%*d", {5, 42, 4, 1, -4, 2}, "   42|1   |2   "},
      {"%.*d|%.*f", {3, 5, 2, 3.14159}, "005|3.14"},
      {"%.*f", {-1, 2.5}, "2.500000"},
      {"%f|%.0f|%.1f|%#.0f", {1.5, 2.75, 0.26, 3.0}, "1.500000|3|0.3|3."},
      {"%.3f|%.2f", {3.14159, -0.004}, "3.142|-0.00"},
      {"%10.2f|%-10.2f|%010.2f|%+.1f",
       {-1.5, -1.5, -1.5, 2.0},
       "     -1.50|-1.50     |-000001.50|+2.0"},
      {"%e|%E|%.2e|%.0e|%#.0e",
       {12345.678, 0.0, 1e-10, 5e300, 2.0},
       "1.234568e+004|0.000000E+000|1.00e-010|5e+300|2.e+000"},
      {"%e|%e", {4.9406564584124654e-324, 1.7976931348623157e308}, "4.940656e-324|1.797693e+308"},
      {"%g|%g|%g|%g|%g|%g",
       {100000.0, 1e6, 0.0001, 0.00001, 2.5, 0.0},
       "100000|1e+006|0.0001|1e-005|2.5|0"},
      {"%G|%.3g|%#g|%#.3g|%.0g",
       {1e-20, 1234.5, 1.0, 100.0, 0.5},
       "1E-020|1.23e+003|1.00000|100.|0.5"},
      {"%g|%.17g", {0.1, 0.1}, "0.1|0.10000000000000001"},
      {"%12.4e|%-12.3g|%012g", {-3.0, 1.0, -2.5}, "-3.0000e+000|1           |-000000002.5"},
      {"%f|%E|%G|%5.1f|%05f",
       {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()},
       "inf|NAN|INF| -inf| -inf"},
      {"%f|%.1e", {-0.0, -0.0}, "-0.000000|-0.0e+000"},
      {"%f|%g", {1.5f, 0.1f}, "1.500000|0.1"},
      {"%5s|%-5s|%.2s|%s", {"ab", "ab", "abcd", ""}, "   ab|ab   |ab|"},
      {"%s|%.3s|%8s",
       {static_cast<const char*>(nullptr), static_cast<const char*>(nullptr),
        static_cast<const OdChar*>(nullptr)},
       "(null)|(nu|  (null)"},
      {"%c%c|%3c|%-3c|", {'A', 66, 'x', 'y'}, "AB|  x|y  |"},
      {"%hc%lc%wc", {'a', 'b', 'c'}, "abc"},
      {"%p|%p",
       {reinterpret_cast<void*>(0x1234ab), static_cast<void*>(nullptr)},
       "00000000001234AB|0000000000000000"},
      {"%20p|%-18p|",
       {reinterpret_cast<void*>(0xabc), reinterpret_cast<void*>(0xabc)},
       "    0000000000000ABC|0000000000000ABC  |"},
      {"a%nb", {&dummy}, "ab"},
      // A format may end in a lone %.
      {"%d%%|%", {1}, "1%|"},
      // Unknown conversions are copied as written and take no argument.
      {"%y|%5k|%d", {9}, "%y|%5k|9"},
      // Conversions beyond the arguments are copied as written.
      {"%d %s %5.2f", {1}, "1 %s %5.2f"},
      {"%*d", {}, "%*d"},
      {"%Fd|%Nd|%Ld", {4, 5, 6}, "4|5|6"},
      // Mismatched arguments are printed by their own type.
      {"%s|%s|%s|%S",
       {-42, OdUInt64(18446744073709551615ULL), 1.5, 7},
       "-42|18446744073709551615|1.5|7"},
      {"%d|%5x|%-4i|", {"text", "ab", "cd"}, "text|   ab|cd  |"},
      {"%f|%.2e|%g", {3, OdUInt64(1ULL << 63), -2}, "3.000000|9.22e+018|-2"},
      {"%d|%u|%hd|%d|%d", {3.9, -1.0, 1e9, -1e20, std::nan("")}, "3|0|32767|-2147483648|0"},
      {"%c|%c", {"xyz", 65.7}, "xyz|A"},
      {"%p|%d", {16, reinterpret_cast<void*>(0x100000010)}, "0000000000000010|16"},
      {"%s|%f",
       {reinterpret_cast<void*>(0xff), reinterpret_cast<void*>(0xff)},
       "00000000000000FF|00000000000000FF"},
      {"%p", {2.5}, "2.5"},
  };
  return rows;
}

TEST(Format, TableInBothWidths) {
  for (const Row& row : bothWidthsRows()) {
    SCOPED_TRACE(row.fmt);
    std::string n;
    odFormatNarrow(n, row.fmt, row.args.data(), row.args.size());
    EXPECT_EQ(n, row.expected);
    std::u16string w;
    const std::u16string wfmt = widen(row.fmt);
    odFormatWide(w, wfmt.c_str(), row.args.data(), row.args.size());
    EXPECT_EQ(w, widen(row.expected));
  }
}

TEST(Format, StringConventionsOfTheWindowsLibrary) {
  // Wide format: %s and %ls wide, %S and %hs narrow.
  EXPECT_EQ(wide(u"%s|%ls|%S|%hs|%hS|%lS", u"ab", u"cd", "ef", "gh", "ij", u"kl"),
            u"ab|cd|ef|gh|ij|kl");
  // Narrow format: %s and %hs narrow, %S and %ls wide.
  EXPECT_EQ(narrow("%s|%hs|%S|%ls|%hS|%lS", "ab", "cd", u"ef", u"gh", "ij", u"kl"),
            "ab|cd|ef|gh|ij|kl");
  // Text that does not match the letter's width is still read by its own type.
  EXPECT_EQ(wide(u"%S|%s", u"wide", "narrow"), u"wide|narrow");
  EXPECT_EQ(narrow("%S|%s", "narrow", u"wide"), "narrow|wide");
  // Wide text is kept as UTF-16 in a wide result.
  EXPECT_EQ(wide(u"图%ls%c|%.1s", u"形", u'引', u"擎x"), u"图形引|擎");
  // %c and %C: the letter names the width of the character read from an integer.
  EXPECT_EQ(wide(u"%c%C%lc%hc", 0x4E2D, 'A', 0x6587, 'b'), u"中A文b");
  EXPECT_EQ(narrow("%c%C%hc%lc", 'a', u'B', 'c', u'D'), "aBcD");
  // The wide character of a %c keeps only the low 16 bits, the narrow one the low byte.
  EXPECT_EQ(wide(u"%c", 0x10041), u"A");
  EXPECT_EQ(narrow("%c", 0x141), "A");
}

TEST(Format, NarrowTextConvertsWithItsCodePage) {
  AnsiCodePage chinese(936);
  // Plain narrow text is in the current ANSI code page; an OdAnsiString carries its own.
  EXPECT_EQ(wide(u"%hs|%S", "\xD6\xD0", OdAnsiString("\xA4\xA4", 2, CP_ANSI_950)), u"中|中");
  EXPECT_EQ(wide(u"%S", OdFormatArg("\xE9", CP_ANSI_1252)), u"é");

  // Wide text in a narrow format converts to the result's code page.
  std::string n;
  odFormatNarrow(n, "%ls|%C", odFormatArgs(u"中文", u'中'), CP_ANSI_936);
  EXPECT_EQ(n, "\xD6\xD0\xCE\xC4|\xD6\xD0");
  // Narrow text in a narrow format is copied as bytes.
  odFormatNarrow(n, "%s", odFormatArgs(OdAnsiString("\xA4\xA4", 2, CP_ANSI_950)), CP_ANSI_936);
  EXPECT_EQ(n, "\xA4\xA4");

  AnsiCodePage western(1252);
  EXPECT_EQ(wide(u"%hs|%C", "caf\xE9", 0xE9), u"café|é");
  // What the result's code page cannot hold becomes an escape.
  odFormatNarrow(n, "%ls", odFormatArgs(u"a中"), CP_ANSI_1252);
  EXPECT_EQ(n, "a\\U+4E2D");
}

TEST(Format, StringObjectsAsArguments) {
  const OdString name(u"图层");
  const OdAnsiString bytes("abc", 3, CP_ANSI_1252);
  EXPECT_EQ(wide(u"%ls=%d;%hs", name, 3, bytes), u"图层=3;abc");
  EXPECT_EQ(narrow("%S|%s", OdString(u"x"), bytes), "x|abc");
  // A string made from narrow text is read in its UTF-16 form.
  EXPECT_EQ(wide(u"%s", OdString("\xD6\xD0", CP_ANSI_936)), u"中");
  // Text with zero characters inside keeps them.
  EXPECT_EQ(wide(u"[%s]", OdString(u"a\0b", 3)), std::u16string(u"[a\0b]", 5));
  EXPECT_EQ(narrow("[%S]", OdString(u"a\0b", 3)), std::string("[a\0b]", 5));
  // Empty strings, and the estimate by their lengths.
  EXPECT_EQ(wide(u"<%s%S>", OdString(), OdAnsiString()), u"<>");
  EXPECT_EQ(odFormatEstimate(u"%s", odFormatArgs(name)), 2u);
  EXPECT_EQ(odFormatEstimate("%s", odFormatArgs(OdAnsiString("\xD6\xD0", 2, CP_ANSI_936))), 2u);
}

TEST(Format, PercentNNeverWrites) {
  int target = 12345;
  EXPECT_EQ(narrow("x%ny%n", &target, &target), "xy");
  EXPECT_EQ(wide(u"%d%n", 5, &target), u"5");
  EXPECT_EQ(target, 12345);
  // An integer or text given to %n is consumed without effect.
  EXPECT_EQ(narrow("%n%d", 1, 2), "2");
}

TEST(Format, NullFormatGivesEmptyText) {
  std::string n = "old";
  odFormatNarrow(n, nullptr, nullptr, 0);
  EXPECT_EQ(n, "");
  std::u16string w = u"old";
  odFormatWide(w, nullptr, nullptr, 0);
  EXPECT_EQ(w, u"");
  EXPECT_EQ(odFormatEstimate(static_cast<const char*>(nullptr), nullptr, 0), 0u);
}

TEST(Format, OutputReplacesOldContent) {
  std::u16string w = u"previous text";
  odFormatWide(w, u"%d", odFormatArgs(1));
  EXPECT_EQ(w, u"1");
}

TEST(Format, CharacterZeroIsWritten) {
  // As the Windows library does, %c of 0 writes a zero character into the result.
  const std::string n = narrow("a%cb", 0);
  EXPECT_EQ(n, std::string("a\0b", 3));
}

// The estimate: 2 per literal wide character and 1 per narrow one, plus each conversion's share.
TEST(Format, LengthEstimate) {
  struct EstimateRow {
    const char* fmt;
    std::vector<OdFormatArg> args;
    std::size_t narrowEstimate;
    std::size_t literals; // added once more in the wide estimate
  };
  const std::vector<EstimateRow> rows = {
      {"0123456789%d", {5}, 42, 10},
      {"%.3f", {1.0}, 322, 0},
      {"%f|%30.2f", {1.0, 1.0}, 319 + 1 + 321, 1},
      {"%e|%G|%20.120e", {1.0, 1.0, 1.0}, 128 + 1 + 128 + 1 + 140, 2},
      {"%d%i%u%x%X%o%p", {1, 2, 3, 4, 5, 6, nullptr}, 7 * 32, 0},
      {"%40d|%#x", {1, 2}, 40 + 1 + 2 + 32, 1},
      {"%*d|%*d", {40, 1, -40, 1}, 40 + 1 + 40, 1},
      {"%.*d", {50, 1}, 50, 0},
      // Arguments are consumed in step: the strings after the 64-bit integers are counted.
      {"%lld%s|%I64d%s", {OdInt64(1), "abc", OdInt64(2), "de"}, 32 + 3 + 1 + 32 + 2, 1},
      {"%s|%s|%10s|%.1s|%s",
       {static_cast<const char*>(nullptr), "", "ab", "abc", u"中文"},
       6 + 1 + 1 + 1 + 10 + 1 + 1 + 1 + 2,
       4},
      {"%c|%5C|%.1c", {'a', 'b', 'c'}, 2 + 1 + 5 + 1 + 1, 2},
      {"%n|%y|%%", {nullptr}, 3, 3},
      {"abc%", {}, 3, 3},
      {"%Fd%Nd%hd%ld%I64u", {1, 2, 3, 4, OdUInt64(5)}, 5 * 32, 0},
  };
  for (const EstimateRow& row : rows) {
    SCOPED_TRACE(row.fmt);
    EXPECT_EQ(odFormatEstimate(row.fmt, row.args.data(), row.args.size()), row.narrowEstimate);
    const std::u16string wfmt = widen(row.fmt);
    EXPECT_EQ(odFormatEstimate(wfmt.c_str(), row.args.data(), row.args.size()),
              row.narrowEstimate + row.literals);
  }
}

TEST(Format, EstimateOfTheStringExamples) {
  // A string reserves the estimate plus the terminator: 20 + 32 + 1 and 322 + 1 code units.
  EXPECT_EQ(odFormatEstimate(u"0123456789%d", odFormatArgs(7)) + 1, 53u);
  EXPECT_EQ(odFormatEstimate(u"%.3f", odFormatArgs(2.0)) + 1, 323u);
  EXPECT_EQ(odFormatEstimate("0123456789%d", odFormatArgs(7)), 42u);
  // A wide string in a narrow format counts by code units, never by bytes.
  EXPECT_EQ(odFormatEstimate("%S", odFormatArgs(u"图形引擎")), 4u);
  EXPECT_EQ(odFormatEstimate("%lld", odFormatArgs(OdInt64(1) << 62)), 32u);
}

TEST(Format, OutputBeyondTheEstimate) {
  // 508 characters from an estimate of 500.
  const auto eArgs = odFormatArgs(1.0);
  std::string n;
  odFormatNarrow(n, "%.500e", eArgs);
  EXPECT_EQ(odFormatEstimate("%.500e", eArgs), 500u);
  ASSERT_EQ(n.size(), 507u);
  EXPECT_EQ(n.substr(0, 4), "1.00");
  EXPECT_EQ(n.substr(502), "e+000");

  // Fixed form of the largest double: 309 digits before the point.
  odFormatNarrow(n, "%f", odFormatArgs(1.7976931348623157e308));
  ASSERT_EQ(n.size(), 309u + 7u);
  EXPECT_EQ(n.substr(0, 20), "17976931348623157081");
  EXPECT_EQ(n.substr(309), ".000000");

  // The exact binary value of 0.1, then zeros, far past the digits a double holds.
  odFormatNarrow(n, "%.1200f", odFormatArgs(0.1));
  ASSERT_EQ(n.size(), 1202u);
  EXPECT_EQ(n.substr(0, 57), "0.1000000000000000055511151231257827021181583404541015625");
  EXPECT_EQ(n.find_first_not_of('0', 57), std::string::npos);

  // Long text, and an unknown conversion not counted by the estimate.
  const std::u16string longText(100000, u'字');
  std::u16string w;
  odFormatWide(w, u"<%ls>%q", odFormatArgs(longText.c_str()));
  ASSERT_EQ(w.size(), 100004u);
  EXPECT_EQ(w.substr(0, 2), u"<字");
  EXPECT_EQ(w.substr(100000), u"字>%q");

  odFormatWide(w, u"%5000d|", odFormatArgs(1));
  ASSERT_EQ(w.size(), 5001u);
  EXPECT_EQ(w.substr(4998), u" 1|");
}

TEST(Format, WidthAndPrecisionDigitsSaturate) {
  // An absurd precision on a zero with precision 0 rule still terminates quickly; widths in the
  // format never overflow.
  EXPECT_EQ(narrow("%.0d|%.99999999999999999999s", 0, "ab"), "|ab");
}

TEST(Format, NumbersIgnoreTheProcessLocale) {
  locale_t comma = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
    comma = newlocale(LC_ALL_MASK, name, nullptr);
    if (comma)
      break;
  }
  // scripts/install-deps.sh generates de_DE.UTF-8.
  ASSERT_NE(comma, nullptr) << "no locale with a decimal comma is installed";
  const locale_t previous = uselocale(comma);
  const struct lconv* conv = localeconv();
  const bool isComma = conv && conv->decimal_point && std::string(conv->decimal_point) == ",";
  const std::string n = narrow("%.2f|%e|%g|%'d|%d", 1.5, 2.5, 0.25, 1234567, 1234567);
  const std::u16string w = wide(u"%.3f|%G", -0.125, 1e-7);
  uselocale(previous);
  freelocale(comma);
  EXPECT_TRUE(isComma);
  EXPECT_EQ(n, "1.50|2.500000e+000|0.25|%'d|1234567");
  EXPECT_EQ(w, u"-0.125|1E-007");
}

} // namespace
