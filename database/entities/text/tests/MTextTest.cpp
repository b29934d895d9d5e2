/*
 * Runs formatted text contents through the parser and then measures and splits the resulting
 * fragments, with real fonts loaded. A fixture starts the font module and a test drawing and hands
 * out starting formattings; parse() feeds one of them with the contents to an OdMTextIterator and
 * collects fragments, paragraphs and the formatting stack. The parser tests compare those
 * fragments in a short text form or field by field. The measuring tests take a parsed fragment,
 * call measure() and relate its numbers to one another, to the text size or to a separately
 * measured text, which spares them fixed glyph widths. Parsing has to come first, since fragments
 * refer to their characters by pointer and length.
 */
#include "database/entities/text/OdMTextIterator.h"

#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "graphics/vectorise/OdFont.h"
#include "graphics/vectorise/OdGiContext.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/testsupport/TestSupport.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <climits>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {
const std::string kCorpus = LUMDEX_CORPUS_DIR;

// One instance serves all fixtures and is built on first use. Being static, it outlives any
// fixture that holds its address.
ExSystemServices& fileServices() {
  static ExSystemServices services;
  return services;
}

OdString text(const std::string& value) {
  OdString result;
  result = value.c_str();
  return result;
}

// Encodes by hand so that expected strings in the tests can be plain literals. U+00D8 takes the
// two-byte branch and gives C3 98; U+4E2D takes the three-byte branch and gives E4 B8 AD.
std::string utf8(const OdString& value) {
  std::string out;
  for (int i = 0; i < value.length(); ++i) {
    const char32_t c = value.charAt(i);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Started fonts with a drawing whose host keeps the substitution warnings.
class MTextFixture {
public:
  MTextFixture() : m_files(&fileServices()) { odInitFontModule(); }
  ~MTextFixture() {
    // A destructor is noexcept by default, so an exception leaving it would end the whole test
    // program. It is turned into a recorded failure instead.
    try {
      odUninitFontModule();
    } catch (const OdError& error) {
      ADD_FAILURE() << "odUninitFontModule failed: " << static_cast<int>(error.code());
    }
  }
  MTextFixture(const MTextFixture&) = delete;
  MTextFixture& operator=(const MTextFixture&) = delete;

  OdRxObject* database() { return m_drawing.database.get(); }
  std::vector<OdString>& warnings() { return m_drawing.host.m_warnings; }

  // A starting formatting with the typeface or the SHX file, loaded.
  TextProps typeface(const OdString& name, double size = 1.0) {
    TextProps formatting;
    formatting.m_style.setTypeface(name, false, false, 0, 0);
    formatting.m_style.setTextSize(size);
    formatting.m_style.loadFonts(database());
    return formatting;
  }
  TextProps shx(double size = 1.0) {
    TextProps formatting;
    formatting.m_style.setFontFileName(text(kCorpus + "/ezdxf/fonts/strokefonts/iso3098.shx"));
    formatting.m_style.setTextSize(size);
    formatting.m_style.loadFonts(database());
    return formatting;
  }

private:
  OdTestEntityScope m_scope;
  OdTestServicesScope m_files;
  OdTestEntityDatabase m_drawing;
};

// Parser switches, with defaults that match ordinary reading of contents. Tests change just the
// switch they are about.
struct Options {
  bool plainText = false;
  bool processCodes = true;
  bool parseFields = false;
  bool splitWideChars = true;
  bool conversionMode = false;
};

// Keeps the contents next to the fragments, because a fragment holds pointers to characters and
// not a copy of them.
struct Parsed {
  OdString contents;
  OdList<TextProps> fragments;
  OdArray<OdMTextParagraphProps> paragraphs;
  OdMTextFormatStack stack;

  // The pointers refer to elements of this object's list, so they go stale when the object is
  // assigned again. Tests call list() anew after each new parse for that reason.
  std::vector<const TextProps*> list() const {
    std::vector<const TextProps*> result;
    for (const TextProps& fragment : fragments)
      result.push_back(&fragment);
    return result;
  }
};

Parsed parse(OdRxObject* database, const OdString& contents, const TextProps& start,
             const Options& options = Options()) {
  Parsed parsed;
  parsed.contents = contents;
  OdMTextIterator iterator(database, parsed.contents, 30, start.m_style.font(),
                           start.m_style.bigFont());
  iterator.setProcessCodes(options.processCodes);
  iterator.setParseFields(options.parseFields);
  iterator.setSplitWideChars(options.splitWideChars);
  iterator.setConversionMode(options.conversionMode);
  // The starting formatting has to be on the stack before process() runs. It is the outermost
  // level, the one that closing braces fall back to.
  parsed.stack.push_back(start);
  EXPECT_FALSE(
      iterator.process(parsed.fragments, parsed.stack, parsed.paragraphs, options.plainText));
  return parsed;
}

// The fragments in short: break marks, stacks as S(upper|lower|type), else the characters.
std::vector<std::string> describe(const Parsed& parsed) {
  std::vector<std::string> result;
  for (const TextProps& fragment : parsed.fragments) {
    if (fragment.m_tab)
      result.push_back("[T]");
    else if (fragment.m_paragraphEnd)
      result.push_back("[P]");
    else if (fragment.m_columnBreak)
      result.push_back("[N]");
    else if (fragment.m_lineBreak)
      result.push_back("[L]");
    else if (fragment.m_stacked)
      result.push_back("S(" + utf8(fragment.stackTopString()) + "|" +
                       utf8(fragment.stackBottomString()) + "|" +
                       static_cast<char>(fragment.m_stackType) + ")");
    else
      result.push_back(utf8(fragment.characters()));
  }
  return result;
}

using Strings = std::vector<std::string>;

std::vector<double> values(const OdArray<double>& array) {
  return std::vector<double>(array.begin(), array.end());
}

double degrees(double value) {
  return value * std::numbers::pi / 180.0;
}

// Parses the contents and measures the first fragment alone, so the contents must not break before
// their end: "Hello  " is fine, "ab cd" would measure "ab ". The returned copy may still refer to
// characters held by keep. Once keep is reused for another call, read just the numbers of the
// earlier fragment.
TextProps measured(MTextFixture& fixture, const TextProps& formatting, const OdString& contents,
                   Parsed& keep) {
  keep = parse(fixture.database(), contents, formatting);
  TextProps fragment = keep.fragments.front();
  fragment.measure(fixture.database(), true);
  return fragment;
}
} // namespace

// Each row pairs raw contents with the fragments expected from them. Text breaks after a run of
// spaces, and also where a code or brace starts a new fragment. When the contents end with a
// space, a code or a brace, an empty fragment closes the list, so the last one can carry
// m_endOfContents. Codes the parser doesn't know stay in the text as characters, while a known
// code cut off by the end, such as an unfinished height, is swallowed.
TEST(MTextParser, FragmentsOfContents) {
  MTextFixture fixture;
  const TextProps start = fixture.typeface(u"Liberation Sans");
  struct Row {
    const char16_t* contents;
    Strings expected;
  };
  // clang-format off
  const Row rows[] = {
    {u"abc", {"abc"}},
    {u"ab cd", {"ab ", "cd"}},
    {u"ab   cd ", {"ab   ", "cd ", ""}},
    {u"\\Lab\\lcd", {"ab", "cd"}},
    {u"1\\S1/2;3", {"1", "S(1|2|/)", "3"}},
    {u"\\S1\\/2;", {"S(1/2||^)", ""}},
    {u"\\S1#2;\\S1^2;\\Sa~#b;\\S1/2/3;\\Sx;",
     {"S(1|2|#)", "S(1|2|^)", "S(a|b|^)", "S(12|3|/)", "S(x||^)", ""}},
    {u"\\S%%c1/%%D2;", {"S(\u00D81|\u00B02|/)", ""}},
    {u"\\S\\U+00B0/\\;2;", {"S(\\U+00B0|;2|/)", ""}},
    {u"a\\Pb", {"a", "[P]", "b"}},
    {u"a\\Nb", {"a", "[N]", "b"}},
    {u"a\tb", {"a", "[T]", "b"}},
    {u"a\nb\rc", {"a", "[L]", "b", "c"}},
    {u"\\\\x\\{\\}", {"\\", "x", "{", "}", ""}},
    {u"a\\Xb\\~c", {"a", "\\Xb", "\\~c"}},
    {u"a\\%b", {"a", "\\", "%b"}},
    {u"{\\H2x;big}small", {"big", "small"}},
    {u"a\\H2;b\\W3;c", {"a", "b", "c"}},
    {u"\\fArial|b1;x", {"x"}},
    {u"ab\\", {"ab", "\\"}},
    {u"\\H2", {""}},
    {u"\\Fbroken", {""}},
    {u"\\S1/2", {"S(1|2|/)", ""}},
    {u"\\U+0041b\\M+5B0A1", {"\\U+0041b", "\\M+5B0A1"}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(utf8(OdString(row.contents)));
    const Parsed parsed = parse(fixture.database(), row.contents, start);
    // In fractions an escaped slash is plain text, so "1\/2" has no separator and lands whole in
    // the upper half with type ^. With two slashes the last one splits and the earlier one is
    // dropped, which turns 1/2/3 into 12 over 3.
    EXPECT_EQ(describe(parsed), row.expected);
    ASSERT_FALSE(parsed.fragments.empty());
    EXPECT_TRUE(parsed.fragments.back().m_endOfContents);
  }
}

// Joining the source spans in order must give back the contents character for character. So codes,
// braces, breaks and even surplus closing braces all belong to some fragment, with no gap and no
// overlap.
TEST(MTextParser, SourceSpansCoverTheContents) {
  MTextFixture fixture;
  const TextProps start = fixture.typeface(u"Liberation Sans");
  const char16_t* contents[] = {
      u"{\\H2x;\\C1;big} small\\Ptext\\S1/2;x\ty\\pxi1;\\Nz",
      u"\\A1;a%%db\\\\c {\\L\\Ox}}}y",
  };
  for (const char16_t* item : contents) {
    SCOPED_TRACE(utf8(OdString(item)));
    const Parsed parsed = parse(fixture.database(), item, start);
    OdString joined;
    for (const TextProps& fragment : parsed.fragments)
      joined += OdString(fragment.m_sourceStart, fragment.m_sourceLength);
    EXPECT_EQ(joined, OdString(item));
  }
}

TEST(MTextParser, FormattingCodes) {
  MTextFixture fixture;
  const TextProps start = fixture.typeface(u"Liberation Sans", 2.5);

  Parsed parsed = parse(fixture.database(), u"{\\H2x;big}small", start);
  auto list = parsed.list();
  ASSERT_EQ(list.size(), 2u);
  // The x after the number makes the height relative: 2 times 2.5 is 5. The closing brace brings
  // back 2.5, and the text after it is flagged as changed.
  EXPECT_DOUBLE_EQ(list[0]->m_style.textSize(), 5.0);
  EXPECT_DOUBLE_EQ(list[1]->m_style.textSize(), 2.5);
  EXPECT_TRUE(list[1]->m_formatChanged);

  parsed = parse(fixture.database(), u"\\Lab\\lcd", start);
  list = parsed.list();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0]->m_style.isUnderlined());
  EXPECT_TRUE(list[0]->m_formatChanged);
  EXPECT_FALSE(list[1]->m_style.isUnderlined());
  EXPECT_TRUE(list[1]->m_formatChanged);
  parsed = parse(fixture.database(), u"abc", start);
  EXPECT_FALSE(parsed.fragments.front().m_formatChanged);

  // Expected formatting of the single letter that follows the codes. Obliquing is given in degrees
  // for reading and converted before the comparison, and the three decorations are packed into
  // bits.
  struct Row {
    const char16_t* contents;
    double size;
    double width;
    double obliquing; // degrees
    double tracking;
    OdUInt32 color;
    OdUInt16 alignment;
    OdUInt16 decorations; // underline 1, overline 2, strike-through 4
  };
  const OdUInt32 black = 0xC2000000u;
  // clang-format off
  const Row rows[] = {
    {u"\\H-1;a",          2.5, 1.0,   0.0, 1.0,  black,       0, 0},
    {u"\\h3;a",           3.0, 1.0,   0.0, 1.0,  black,       0, 0},
    {u"\\W20;a",          2.5, 10.0,  0.0, 1.0,  black,       0, 0},
    {u"\\w0.01;a",        2.5, 0.1,   0.0, 1.0,  black,       0, 0},
    {u"\\W2;\\W1.5x;a",   2.5, 3.0,   0.0, 1.0,  black,       0, 0},
    {u"\\Q-10;a",         2.5, 1.0, 350.0, 1.0,  black,       0, 0},
    {u"\\q100;a",         2.5, 1.0,   0.0, 1.0,  black,       0, 0},
    {u"\\T9;a",           2.5, 1.0,   0.0, 4.0,  black,       0, 0},
    {u"\\t0.5;a",         2.5, 1.0,   0.0, 0.75, black,       0, 0},
    {u"\\C300;a",         2.5, 1.0,   0.0, 1.0,  0xC0000000u, 0, 0},
    {u"\\C0;a",           2.5, 1.0,   0.0, 1.0,  0xC1000000u, 0, 0},
    {u"\\C257;a",         2.5, 1.0,   0.0, 1.0,  0xC8000000u, 0, 0},
    {u"\\C5;a",           2.5, 1.0,   0.0, 1.0,  0xC3000005u, 0, 0},
    {u"\\c16711935;a",    2.5, 1.0,   0.0, 1.0,  0xC2FF00FFu, 0, 0},
    {u"\\c4227327;a",     2.5, 1.0,   0.0, 1.0,  0xC2FF8040u, 0, 0},
    {u"\\A-3;a",          2.5, 1.0,   0.0, 1.0,  black,       0, 0},
    {u"\\a2;a",           2.5, 1.0,   0.0, 1.0,  black,       2, 0},
    {u"\\L\\O\\Ka",       2.5, 1.0,   0.0, 1.0,  black,       0, 7},
    {u"\\L\\O\\K\\l\\o\\ka", 2.5, 1.0, 0.0, 1.0, black,       0, 0},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(utf8(OdString(row.contents)));
    parsed = parse(fixture.database(), row.contents, start);
    const TextProps& fragment = parsed.fragments.front();
    ASSERT_EQ(utf8(fragment.characters()), "a");
    EXPECT_NEAR(fragment.m_style.textSize(), row.size, 1e-12);
    EXPECT_NEAR(fragment.m_style.xScale(), row.width, 1e-12);
    EXPECT_NEAR(fragment.m_style.obliquingAngle(), degrees(row.obliquing), 1e-12);
    EXPECT_NEAR(fragment.m_style.trackingPercent(), row.tracking, 1e-12);
    // The number of a \c code has its lowest byte first in the stored colour. 4227327 is 0x4080FF
    // and ends up as FF8040, so the first and last byte trade places. The row with 16711935, or
    // 0xFF00FF, reads the same both ways and would not reveal a missing swap.
    EXPECT_EQ(fragment.m_color, row.color);
    EXPECT_EQ(fragment.m_verticalAlignment, row.alignment);
    EXPECT_EQ(fragment.m_style.isUnderlined(), (row.decorations & 1) != 0);
    EXPECT_EQ(fragment.m_style.isOverlined(), (row.decorations & 2) != 0);
    EXPECT_EQ(fragment.m_style.isStrikethrough(), (row.decorations & 4) != 0);
  }

  // A colour code that leaves the format as it was lets the text merge backwards.
  parsed = parse(fixture.database(), u"a\\C1;b\\C1;c", start);
  list = parsed.list();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list[1]->m_formatChanged);
  // The second code sets the colour that is already in force, so comparing formats finds no
  // difference.
  EXPECT_FALSE(list[2]->m_formatChanged);

  // Braces never pop the outermost formatting.
  parsed = parse(fixture.database(), u"}}\\H5;a}b", start);
  list = parsed.list();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_DOUBLE_EQ(list[1]->m_style.textSize(), 5.0);
}

TEST(MTextParser, BreaksAndParagraphCodes) {
  MTextFixture fixture;
  const TextProps start = fixture.typeface(u"Liberation Sans", 2.5);

  Parsed parsed = parse(fixture.database(), u"a\\Pb", start);
  ASSERT_EQ(parsed.paragraphs.length(), 2u);
  EXPECT_DOUBLE_EQ(parsed.paragraphs[0].m_tabInterval, 10.0);
  auto list = parsed.list();
  // A paragraph end counts as a line break too, and it has no characters of its own.
  EXPECT_TRUE(list[1]->m_lineBreak);
  EXPECT_EQ(list[1]->m_textLength, 0);
  parsed = parse(fixture.database(), u"a\tb", start);
  list = parsed.list();
  EXPECT_TRUE(list[1]->m_formatChanged);
  EXPECT_TRUE(list[2]->m_formatChanged);

  // With the x the indents are multiples of the text size: 1 and 2 times 2.5 give 2.5 and 5.
  // Without it, in the next parse, the same numbers are taken as plain lengths.
  parsed = parse(fixture.database(), u"\\pxi1,l2;x", start);
  EXPECT_DOUBLE_EQ(parsed.paragraphs[0].m_firstIndent, 2.5);
  EXPECT_DOUBLE_EQ(parsed.paragraphs[0].m_leftIndent, 5.0);
  EXPECT_TRUE(parsed.paragraphs[0].m_extendedCodes);
  EXPECT_EQ(describe(parsed), Strings({"x"}));
  parsed = parse(fixture.database(), u"\\pi1,l2;x", start);
  EXPECT_DOUBLE_EQ(parsed.paragraphs[0].m_firstIndent, 1.0);
  EXPECT_DOUBLE_EQ(parsed.paragraphs[0].m_leftIndent, 2.0);
  EXPECT_FALSE(parsed.paragraphs[0].m_extendedCodes);
  // Bare numbers after t go on adding tab stops until the next letter, so 3.5 is a second stop and
  // l starts the indent.
  parsed = parse(fixture.database(), u"\\pt1,3.5,l-1;x", start);
  EXPECT_EQ(values(parsed.paragraphs[0].m_tabStops), std::vector<double>({1.0, 3.5}));
  EXPECT_DOUBLE_EQ(parsed.paragraphs[0].m_leftIndent, -1.0);

  // Three paragraphs in a chain. In the first, distances are scaled by the text size, so r0.4
  // becomes 1 and the stops 1 and 3 become 2.5 and 7.5, while the line spacing factor of 1.5 is
  // not. The second changes alignment and line spacing and inherits the space after of 5. In the
  // third, the z values clear both settings.
  parsed = parse(fixture.database(), u"\\pxqc,sm1.5,b1,a2,r0.4,t1,3;a\\P\\pqr,se2;b\\P\\pqz,sz;c",
                 start);
  ASSERT_EQ(parsed.paragraphs.length(), 3u);
  const OdMTextParagraphProps& first = parsed.paragraphs[0];
  EXPECT_EQ(first.m_alignment, 2);
  EXPECT_TRUE(first.m_hasAlignment);
  EXPECT_EQ(first.m_lineSpacingMode, 3);
  EXPECT_DOUBLE_EQ(first.m_lineSpacingFactor, 1.5);
  EXPECT_TRUE(first.m_hasLineSpacing);
  EXPECT_DOUBLE_EQ(first.m_spaceBefore, 2.5);
  EXPECT_DOUBLE_EQ(first.m_spaceAfter, 5.0);
  EXPECT_TRUE(first.m_hasParagraphSpacing);
  EXPECT_DOUBLE_EQ(first.m_rightIndent, 1.0);
  EXPECT_EQ(values(first.m_tabStops), std::vector<double>({2.5, 7.5}));
  // The next paragraph starts as a copy; a letter other than x starts the extended options.
  const OdMTextParagraphProps& second = parsed.paragraphs[1];
  EXPECT_EQ(second.m_alignment, 3);
  EXPECT_EQ(second.m_lineSpacingMode, 1);
  EXPECT_DOUBLE_EQ(second.m_lineSpacingFactor, 2.0);
  EXPECT_DOUBLE_EQ(second.m_spaceAfter, 5.0);
  const OdMTextParagraphProps& third = parsed.paragraphs[2];
  EXPECT_FALSE(third.m_hasAlignment);
  EXPECT_FALSE(third.m_hasLineSpacing);
  EXPECT_EQ(describe(parsed), Strings({"a", "[P]", "b", "[P]", "c"}));

  // Converting keeps each paragraph code as a fragment of its own.
  Options converting;
  converting.conversionMode = true;
  parsed = parse(fixture.database(), u"a\\pxi1;b", start, converting);
  list = parsed.list();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(OdString(list[1]->m_sourceStart, list[1]->m_sourceLength), OdString(u"\\pxi1;"));
  EXPECT_EQ(list[1]->m_textLength, 0);
}

TEST(MTextParser, PercentCodesFieldsAndPlainMode) {
  MTextFixture fixture;
  const TextProps start = fixture.typeface(u"Liberation Sans");
  Options parserCodes;
  parserCodes.processCodes = false;
  // The signs are accepted in either letter case. The run %%%x names no sign and stays as it is,
  // without disturbing the text before it.
  Parsed parsed = parse(fixture.database(), u"45%%d %%P1%%%x", start, parserCodes);
  EXPECT_EQ(describe(parsed), Strings({"45\u00B0 ", "\u00B11%%%x"}));
  // The same signs when the base iterator decodes them: a fragment is drawn as it stands.
  parsed = parse(fixture.database(), u"45%%d %%c2 %%P1", start);
  EXPECT_EQ(describe(parsed), Strings({"45\u00B0 ", "\u00D82 ", "\u00B11"}));

  Options fields;
  fields.parseFields = true;
  // The field marks and the backslash right after the opening one are left out of the drawn
  // characters. The text inside is still broken at spaces, and its fragments are flagged as field
  // text. An opening mark that is never closed is ordinary text.
  parsed = parse(fixture.database(), u"x%<\\AcVar Date>%y%<open", start, fields);
  EXPECT_EQ(describe(parsed), Strings({"x", "AcVar ", "Date", "y%<open"}));
  auto list = parsed.list();
  EXPECT_FALSE(list[0]->m_fieldText);
  EXPECT_TRUE(list[1]->m_fieldText);
  EXPECT_TRUE(list[2]->m_fieldText);
  EXPECT_FALSE(list[3]->m_fieldText);
  EXPECT_TRUE(list[3]->m_formatChanged);
  // When openings are nested, the closing mark pairs with the inner one. The outer "%<a" stays as
  // text.
  parsed = parse(fixture.database(), u"%<a%<b>%", start, fields);
  EXPECT_EQ(describe(parsed), Strings({"%<a", "b", ""}));
  parsed = parse(fixture.database(), u"x%<\\AcVar Date>%y", start);
  EXPECT_EQ(describe(parsed), Strings({"x%<", "cVar ", "Date>%y"})); // a code takes the A

  Options plain;
  plain.plainText = true;
  plain.parseFields = true;
  // Plain mode leaves codes, braces and the tab as characters, yet fields are still recognised
  // when asked for. It breaks after each space and not after a run, which is why the second of the
  // two spaces stands alone.
  parsed = parse(fixture.database(), u"a b  {\\Lc}\td%<f>%", start, plain);
  EXPECT_EQ(describe(parsed), Strings({"a ", "b ", " ", "{\\Lc}\td", "f", ""}));
  EXPECT_EQ(parsed.paragraphs.length(), 1u);
}

TEST(MTextParser, WideCharactersStandAlone) {
  MTextFixture fixture;
  const TextProps start = fixture.typeface(u"Liberation Sans");
  Parsed parsed = parse(fixture.database(), u"ab中文cd", start);
  EXPECT_EQ(describe(parsed), Strings({"ab", "中", "文", "cd"}));
  auto list = parsed.list();
  EXPECT_TRUE(list[1]->m_wideRun);
  // The run after the wide characters starts afresh and must not inherit their mark.
  EXPECT_FALSE(list[3]->m_wideRun);
  // After a no-break space a wide character stays in the run.
  parsed = parse(fixture.database(), u"a\u00A0中b", start);
  EXPECT_EQ(describe(parsed), Strings({"a\u00A0中b"}));
  Options whole;
  whole.splitWideChars = false;
  parsed = parse(fixture.database(), u"ab中文cd", start, whole);
  EXPECT_EQ(describe(parsed), Strings({"ab中文cd"}));
}

TEST(MTextParser, FontCodesLoadFonts) {
  MTextFixture fixture;
  const TextProps start = fixture.shx();
  ASSERT_NE(start.m_style.font(), nullptr);

  // The start is an SHX font, so a typeface whose font is not SHX proves that the code replaced
  // both the name and the loaded font.
  Parsed parsed = parse(fixture.database(), u"\\fArial|b1|i0|c134|p34;x", start);
  const OdGiTextStyle& bold = parsed.fragments.front().m_style;
  bool isBold = false;
  bool isItalic = true;
  int charset = 0;
  int pitch = 0;
  EXPECT_EQ(bold.typeface(isBold, isItalic, charset, pitch), OdString(u"Arial"));
  EXPECT_TRUE(isBold);
  EXPECT_FALSE(isItalic);
  EXPECT_EQ(charset, 134);
  EXPECT_EQ(pitch, 34);
  EXPECT_EQ(bold.codePage(), 39); // ansi_936
  ASSERT_NE(bold.font(), nullptr);
  EXPECT_FALSE(bold.font()->isShxFont());

  // Option numbers beyond an int (damaged contents) saturate.
  parsed = parse(fixture.database(), u"\\fArial|c1e300|p-99999999999999;x", start);
  EXPECT_EQ(parsed.fragments.front().m_style.typeface(isBold, isItalic, charset, pitch),
            OdString(u"Arial"));
  // The charset is held to the largest int first and then cut to its low byte, which gives 255.
  EXPECT_EQ(charset, INT_MAX & 0xFF);

  // With the capital F the b option helps to tell a typeface from a file name but doesn't make the
  // text bold.
  parsed = parse(fixture.database(), u"\\FArial|b1;x", start);
  const OdGiTextStyle& upright = parsed.fragments.front().m_style;
  EXPECT_EQ(upright.typeface(), OdString(u"Arial"));
  EXPECT_FALSE(upright.isBold());
  // This has to come before the file names below, which may need substitutes and so add warnings
  // of their own.
  EXPECT_TRUE(fixture.warnings().empty());

  // A file name: by its extension, or for want of b, i and p options.
  const OdString iso = text(kCorpus + "/ezdxf/fonts/strokefonts/iso3098.shx");
  // The first and third are files by extension, whatever its letter case and despite a b or i
  // option. The second has no extension and counts as a file because c alone doesn't mark a
  // typeface.
  const char16_t* fileCodes[] = {u"\\Fromans.shx|b1;x", u"\\FRomans|c0;x", u"\\Ffont.TTC|i1;x"};
  for (const char16_t* code : fileCodes) {
    SCOPED_TRACE(utf8(OdString(code)));
    parsed = parse(fixture.database(), code, fixture.typeface(u"Liberation Sans"));
    const OdGiTextStyle& style = parsed.fragments.front().m_style;
    EXPECT_FALSE(style.fontFileName().isEmpty());
    EXPECT_TRUE(style.typeface().isEmpty());
    EXPECT_NE(style.font(), nullptr); // substituted by the font services
  }

  // A font named by path with line breaks inside the name; the closing brace restores the
  // outer font, and an empty name keeps it.
  parsed =
      parse(fixture.database(), u"{\\F" + iso + u";a}b\\F;c", fixture.typeface(u"Liberation Sans"));
  auto list = parsed.list();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list[0]->m_style.font()->isShxFont());
  EXPECT_FALSE(list[1]->m_style.font()->isShxFont());
  EXPECT_FALSE(list[2]->m_style.font()->isShxFont());

  // Converting does not load.
  Options converting;
  converting.conversionMode = true;
  parsed = parse(fixture.database(), u"\\FArial|b0;x", start, converting);
  // The style now names Arial while its font pointer is still that of the starting SHX font. Code
  // that converts must not take the two as belonging together.
  EXPECT_EQ(parsed.fragments.front().m_style.font(), start.m_style.font());
  EXPECT_EQ(parsed.fragments.front().m_style.typeface(), OdString(u"Arial"));
}

// The next stop lies strictly beyond x, with a small tolerance so that rounding cannot return the
// stop just reached: 3.99999999999 counts as 4 and goes on to 8. Past the explicit stops 1 and 3
// the interval takes over, giving 4. An interval of 0 still moves x forward slightly, so a tab
// always makes progress in that case.
TEST(MTextMeasure, NextTabStop) {
  struct Row {
    std::vector<double> stops;
    double interval;
    double x;
    double expected;
  };
  // clang-format off
  const Row rows[] = {
    {{},     4.0, 3.0,            4.0},
    {{},     4.0, 4.0,            8.0},
    {{},     4.0, 4.00000000001,  8.0},
    {{},     4.0, 3.99999999999,  8.0},
    {{1, 3}, 4.0, 0.5,            1.0},
    {{1, 3}, 4.0, 1.0,            3.0},
    {{1, 3}, 4.0, 3.0,            4.0},
    {{1, 3}, 4.0, 2.999999,       4.0},
    {{},     0.0, 2.0,            2.00001},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x);
    OdMTextParagraphProps paragraph;
    paragraph.m_tabInterval = row.interval;
    for (double stop : row.stops)
      paragraph.m_tabStops.append(stop);
    EXPECT_NEAR(paragraph.nextTabStop(row.x), row.expected, 1e-12);
  }
}

TEST(MTextMeasure, TextFragments) {
  MTextFixture fixture;
  Parsed keep;
  const TextProps sans = fixture.typeface(u"Liberation Sans", 2.0);

  TextProps capitals = measured(fixture, sans, u"HEH", keep);
  EXPECT_NEAR(capitals.m_boxMax.y, 2.0, 0.05); // capitals reach the text size
  TextProps word = measured(fixture, sans, u"Hello", keep);
  EXPECT_GT(word.m_advance, word.m_boxMax.x);
  // The extent is the larger of pen advance and right ink edge. Neither can stand in for the
  // other, since a glyph may leave space after its ink or reach past its advance.
  EXPECT_DOUBLE_EQ(word.m_extent, std::max(word.m_advance, word.m_boxMax.x));
  EXPECT_DOUBLE_EQ(word.m_inkLength, word.m_boxMax.x - word.m_boxMin.x);
  EXPECT_DOUBLE_EQ(word.m_trailingSpace, 0.0);
  EXPECT_DOUBLE_EQ(word.m_crossExtent, word.m_boxMax.y - word.m_boxMin.y);
  TextProps again = measured(fixture, sans, u"Hello", keep);
  // Measuring equal text twice must give identical numbers, not merely close ones.
  EXPECT_EQ(again.m_boxMax, word.m_boxMax);
  EXPECT_EQ(again.m_advance, word.m_advance);

  // Trailing spaces: the whole ink of a text of spaces, the difference otherwise.
  TextProps spaces = measured(fixture, sans, u"   ", keep);
  EXPECT_GT(spaces.m_inkLength, 0.0);
  EXPECT_DOUBLE_EQ(spaces.m_trailingSpace, spaces.m_inkLength);
  TextProps trailing = measured(fixture, sans, u"Hello  ", keep);
  EXPECT_GT(trailing.m_trailingSpace, 0.5);
  // Trailing spaces add to the trailing space but leave the ink box where the bare word has it.
  EXPECT_NEAR(trailing.m_boxMax.x, word.m_boxMax.x, 1e-9);

  // An underlined SHX fragment reaches the underline; an overlined one the overline.
  TextProps shxStyle = fixture.shx(2.0);
  shxStyle.m_style.setUnderlined(true);
  shxStyle.m_style.setOverlined(true);
  TextProps lined = measured(fixture, shxStyle, u"ab", keep);
  // The lines lie at fixed shares of the text size, 0.2 below the baseline and 1.2 above it. At
  // size 2 the box must reach at least -0.4 and 2.4.
  EXPECT_LE(lined.m_boxMin.y, -0.2 * 2.0 + 1e-12);
  EXPECT_GE(lined.m_boxMax.y, 1.2 * 2.0 - 1e-12);
  EXPECT_DOUBLE_EQ(lined.m_underlineStart, std::min(lined.m_boxMin.x, 0.0));
  EXPECT_DOUBLE_EQ(lined.m_underlineEnd, lined.m_advance);
  EXPECT_DOUBLE_EQ(lined.m_overlineEnd, lined.m_advance);

  // Box-only extents of SHX text hold the pen-up moves before the ink.
  OdGePoint3d boxMin, boxMax, inkMin, inkMax, boxEnd, inkEnd;
  OdStaticRxObject<OdGiContextForDbDatabase> measuringContext;
  measuringContext.setDatabase(OdDbDatabase::cast(fixture.database()).get());
  const TextProps plainShx = fixture.shx(2.0);
  measuringContext.textExtentsByVectorizing(plainShx.m_style, u"a", -1, OdGiContext::kTextBoxOnly,
                                            boxMin, boxMax, &boxEnd);
  measuringContext.textExtentsByVectorizing(plainShx.m_style, u"a", -1, 0, inkMin, inkMax, &inkEnd);
  EXPECT_EQ(boxMin, OdGePoint3d::kOrigin);
  EXPECT_GT(inkMin.x, 0.1);
  // Both ways of measuring must agree on where the pen ends, though their boxes start at different
  // places.
  EXPECT_EQ(inkEnd, boxEnd);

  // An obliqued typeface is measured upright and gains its slant.
  TextProps slanted = sans;
  slanted.m_style.setObliquingAngle(degrees(15.0));
  slanted.m_style.setUnderlined(true);
  TextProps oblique = measured(fixture, slanted, u"Hello", keep);
  // The slant is the sideways shift at the height of the text size: tan 15 degrees times 2, about
  // 0.54. It is added once to the upright extent. The underline shifts by the same rule at its own
  // height.
  const double slant = std::tan(degrees(15.0)) * 2.0;
  EXPECT_DOUBLE_EQ(oblique.m_boxMin.x, 0.0);
  EXPECT_NEAR(oblique.m_slantRight, slant, 1e-12);
  EXPECT_NEAR(oblique.m_extent, word.m_extent + slant, 1e-9);
  const double underline = sans.m_style.font()->getUnderlinePos(2.0);
  EXPECT_NEAR(oblique.m_underlineStart, std::tan(degrees(15.0)) * underline, 1e-12);
  EXPECT_NEAR(oblique.m_underlineEnd,
              oblique.m_underlineStart + std::max(oblique.m_boxMax.x, oblique.m_advance), 1e-12);

  // Percent codes: a sign measures as its one character; raw measuring keeps a code that is no
  // sign as its characters.
  Options parserCodes;
  parserCodes.processCodes = false;
  keep = parse(fixture.database(), u"%%d", sans, parserCodes);
  TextProps degree = keep.fragments.front();
  degree.measure(fixture.database(), true);
  // The sign must measure the same whether the parser or the measuring step decodes it. The %%x
  // below is wider because all three of its characters are drawn.
  EXPECT_DOUBLE_EQ(measured(fixture, sans, u"%%d", keep).m_advance, degree.m_advance);
  TextProps percent = measured(fixture, sans, u"%%x", keep);
  EXPECT_LT(degree.m_advance, percent.m_advance);

  // Nothing to measure: the values stay.
  TextProps empty = sans;
  empty.m_advance = 7.0;
  empty.measure(fixture.database(), true);
  EXPECT_EQ(empty.m_advance, 7.0);
  EXPECT_FALSE(empty.hasText());
}

// Halves are set a third of the text size apart, a sixth on either side of the middle, where the
// bar lies. The height is therefore both ink heights plus 1/3 at size 1. Expected values come from
// "1" and "22" measured as ordinary text, and measure() must run before splitStack(), which places
// the halves from the stored extents.
TEST(MTextMeasure, StackedFractions) {
  MTextFixture fixture;
  Parsed keep;
  const TextProps sans = fixture.typeface(u"Liberation Sans", 1.0);
  TextProps ink22 = measured(fixture, sans, u"22", keep);
  TextProps ink1 = measured(fixture, sans, u"1", keep);

  keep = parse(fixture.database(), u"\\S1/22;", sans);
  TextProps fraction = keep.fragments.front();
  ASSERT_TRUE(fraction.m_stacked);
  EXPECT_TRUE(fraction.hasText());
  fraction.measure(fixture.database(), true);
  EXPECT_DOUBLE_EQ(fraction.m_stackInk, ink22.m_inkLength);
  EXPECT_DOUBLE_EQ(fraction.m_stackHeight, ink1.m_crossExtent + ink22.m_crossExtent + 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(fraction.lineHeight(false), fraction.m_stackHeight);

  OdMTextPlacedFragment upper;
  OdMTextPlacedFragment lower;
  fraction.splitStack(upper, lower);
  EXPECT_TRUE(upper.m_stackTop);
  EXPECT_TRUE(lower.m_stackBottom);
  EXPECT_EQ(upper.m_text, OdString(u"1"));
  EXPECT_EQ(lower.m_text, OdString(u"22"));
  const double middle = fraction.m_stackHeight / 2.0;
  // The upper text's ink is centred over the lower one's.
  const double upperInkStart = upper.m_position.x + fraction.m_topMinX;
  EXPECT_NEAR(upperInkStart + ink1.m_inkLength / 2.0, fraction.m_stackInk / 2.0, 1e-12);
  EXPECT_NEAR(lower.m_position.x + fraction.m_bottomMinX, 0.0, 1e-12);
  EXPECT_NEAR(upper.m_position.y, middle + 1.0 / 6.0, 1e-12);
  EXPECT_NEAR(lower.m_position.y, middle - 1.0 / 6.0 - fraction.m_bottomHeight, 1e-12);
  ASSERT_TRUE(upper.m_hasLine1);
  EXPECT_FALSE(lower.m_hasLine1);
  EXPECT_EQ(upper.m_line1[0], OdGePoint3d(0.0, middle, 0.0));
  EXPECT_EQ(upper.m_line1[1], OdGePoint3d(fraction.m_stackInk, middle, 0.0));
  EXPECT_DOUBLE_EQ(upper.m_boxWidth, fraction.m_stackInk);
  EXPECT_TRUE(upper.m_boxMeasured);
  // The halves keep the box they were given.
  upper.measureBox(fixture.database());
  EXPECT_DOUBLE_EQ(upper.m_boxWidth, fraction.m_stackInk);

  // No bar, both halves at the fragment's x.
  keep = parse(fixture.database(), u"\\S1^22;", sans);
  TextProps tolerance = keep.fragments.front();
  tolerance.measure(fixture.database(), true);
  tolerance.splitStack(upper, lower);
  // The same two objects were used for the fraction above, where the bar was set. Splitting must
  // clear it and not just leave it unset.
  EXPECT_FALSE(upper.m_hasLine1);
  EXPECT_NEAR(upper.m_position.x + tolerance.m_topMinX, 0.0, 1e-12);
  EXPECT_NEAR(lower.m_position.x + tolerance.m_bottomMinX, 0.0, 1e-12);

  // The diagonal form: side by side, the bar at 55 degrees through the gap.
  keep = parse(fixture.database(), u"\\S1#22;", sans);
  TextProps diagonal = keep.fragments.front();
  diagonal.m_position = OdGePoint3d(10.0, 20.0, 0.0);
  diagonal.measure(fixture.database(), true);
  // The upper half counts with its full extent, including the space after its ink, while the lower
  // one, being last, counts with its ink alone. The overall extent uses both full extents.
  EXPECT_DOUBLE_EQ(diagonal.m_stackInk, ink22.m_inkLength + ink1.m_extent);
  EXPECT_DOUBLE_EQ(diagonal.m_extent, ink1.m_extent + ink22.m_extent);
  diagonal.splitStack(upper, lower);
  EXPECT_NEAR(upper.m_position.y, 20.0 + diagonal.m_stackHeight / 2.0, 1e-12);
  EXPECT_NEAR(lower.m_position.y, 20.0, 1e-12);
  ASSERT_TRUE(upper.m_hasLine1);
  const OdGeVector3d bar = upper.m_line1[1] - upper.m_line1[0];
  EXPECT_NEAR(std::atan2(bar.y, bar.x), 0.959931, 1e-9);
  EXPECT_NEAR(bar.length(), 2.0, 1e-9);
  const OdGePoint3d centre = upper.m_line1[0] + bar / 2.0;
  // The bar's middle sits past the upper ink by half of the 1/3 gap, measured from the fragment's
  // own x of 10.
  EXPECT_NEAR(centre.x, 10.0 + diagonal.m_topMaxX - diagonal.m_topMinX + 1.0 / 6.0, 1e-12);

  // Vertical text turns the fraction across the column.
  TextProps vertical = sans;
  vertical.m_style.setVertical(true);
  keep = parse(fixture.database(), u"\\S1/22;", vertical);
  TextProps turned = keep.fragments.front();
  turned.measure(fixture.database(), true);
  EXPECT_DOUBLE_EQ(turned.m_crossExtent, std::max(turned.m_topExtent, turned.m_bottomExtent));
  // With the height being both halves plus 1/3, this comes down to half the difference of the two
  // ink heights. It is zero when they are equal and moves the fraction along the column otherwise.
  const double shift = turned.m_stackHeight / 2.0 - (1.0 / 6.0 + turned.m_bottomHeight);
  EXPECT_DOUBLE_EQ(turned.m_extent, turned.m_stackHeight + shift);
  EXPECT_DOUBLE_EQ(turned.m_advance, shift - 0.5);
  EXPECT_DOUBLE_EQ(turned.m_trailingSpace, 0.0);
}

TEST(MTextMeasure, PlacedBoxesAndVerticalRuns) {
  MTextFixture fixture;
  const TextProps sans = fixture.typeface(u"Liberation Sans", 2.0);
  OdMTextPlacedFragment placed;
  placed.m_style = sans.m_style;
  placed.m_text = u"Ab%%d";
  placed.measureBox(fixture.database());
  ASSERT_TRUE(placed.m_boxMeasured);
  OdGePoint3d minPoint, maxPoint, end;
  OdStaticRxObject<OdGiContextForDbDatabase> measuringContext;
  measuringContext.setDatabase(OdDbDatabase::cast(fixture.database()).get());
  measuringContext.textExtentsByVectorizing(sans.m_style, u"Ab%%d", -1, OdGiContext::kTextRaw,
                                            minPoint, maxPoint, &end);
  EXPECT_DOUBLE_EQ(placed.m_boxWidth, maxPoint.x - minPoint.x);
  EXPECT_DOUBLE_EQ(placed.m_boxHeight, maxPoint.y - minPoint.y);
  EXPECT_DOUBLE_EQ(placed.m_boxAdvance, end.x);
  placed.m_text = u"a much longer text";
  // The text has changed, but the box is already marked as measured and is not worked out again.
  // Set the text and style of a placed fragment before its first measureBox().
  placed.measureBox(fixture.database()); // once only
  EXPECT_DOUBLE_EQ(placed.m_boxAdvance, end.x);

  // A vertical fragment's pieces go one after the other along y.
  TextProps column = fixture.shx(2.0);
  column.m_style.setVertical(true);
  column.m_position = OdGePoint3d(5.0, 50.0, 0.0);
  Parsed keep = parse(fixture.database(), u"ab cd", column, Options{.splitWideChars = false});
  TextProps whole = column;
  // The fragment below takes a raw pointer into this string, so the string has to stay alive and
  // unchanged until the layout is done.
  const OdString contents = u"ab cd";
  whole.m_textStart = contents.wideChars();
  whole.m_textLength = contents.length();
  whole.measure(fixture.database(), true);
  OdArray<OdMTextPlacedFragment> out;
  // The whole text goes in as one fragment, and the layout breaks it at the space into two pieces.
  // The second starts where the first one's advance ends, with the advance simply added to y, and
  // the returned x is the one that piece was placed at.
  const double x = whole.layoutVertically(fixture.database(), out, false);
  ASSERT_EQ(out.length(), 2u);
  EXPECT_EQ(out[0].m_text, OdString(u"ab "));
  EXPECT_EQ(out[1].m_text, OdString(u"cd"));
  EXPECT_EQ(out[0].m_position, OdGePoint3d(5.0, 50.0, 0.0));
  TextProps first = keep.fragments.front();
  first.measure(fixture.database(), true);
  EXPECT_NEAR(out[1].m_position.y, 50.0 + first.m_advance, 1e-12);
  EXPECT_DOUBLE_EQ(out[1].m_position.x, x);
}
