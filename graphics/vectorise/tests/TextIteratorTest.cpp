/*
 * Checks the iterator that turns drawing text into character codes, expanding %% codes and
 * backslash escapes and choosing which font supplies each character. Small fonts holding only kind
 * bits, a list of codes and a file name steer that choice. Most tests build an iterator, pull
 * codes with nextChar() until it returns 0, and read the state queries between the calls, since
 * those describe the character just returned. The later tests cover splitting text into chunks,
 * conversion to code pages, the escape formatting helpers and the iterator over 8-bit text.
 */
#include "graphics/vectorise/OdTextIterator.h"

#include "graphics/vectorise/OdFont.h"
#include "graphics/vectorise/tests/StubFont.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// A font with kind bits and a fixed set of codes.
class CodeFont : public StubFont {
public:
  // A font is asked in its own coding, so the same character may have to be listed under different
  // codes in different fonts.
  bool hasCharacter(OdChar character) override {
    for (OdChar code : codes)
      if (code == character)
        return true;
    return false;
  }
  // The range decides when two 8-bit units may form one big font code: 0x81 is a lead byte, while
  // 'z' (0x7A) stands alone.
  bool isLeadByte(OdUInt16 byte) const override { return byte >= 0x81 && byte <= 0xFE; }
  OdString getFileName() const override { return fileName; }

  // 建, for instance, is 0xBDA8 in the big fonts below but 0x5EFA in the TrueType and Unifont ones.
  std::vector<OdChar> codes;
  OdString fileName;
};

// Zero marks the end, so it can't appear in the result. A stop at %%v also returns zero and would
// end this loop early.
std::vector<OdUInt16> walk(OdTextIterator& iterator) {
  std::vector<OdUInt16> out;
  for (OdUInt16 c = iterator.nextChar(); c != 0; c = iterator.nextChar())
    out.push_back(c);
  return out;
}

std::vector<OdUInt16> walk(const char16_t* text, OdFont* font = nullptr, OdFont* bigFont = nullptr,
                           bool raw = false) {
  // Length -1 means the text runs up to its terminator.
  OdTextIterator iterator(text, -1, raw, 0, font, bigFont);
  return walk(iterator);
}

using Codes = std::vector<OdUInt16>;
} // namespace

// A number takes at most three digits, so %%1234 gives 123 and then '4'. Codes 127 to 129 and 256
// to 258 name the degree, plus-minus and diameter signs and are translated for the font, unless it
// has the code itself: the shapes11 font owns 128, so %%127%%128%%129 gives 256, 128, 258.
TEST(TextIterator, PercentCodes) {
  OdTestRuntimeScope runtime;
  OdStaticRxObject<CodeFont> shapes10;
  shapes10.setFlags(OdFont::kShapes10);
  OdStaticRxObject<CodeFont> big;
  big.setFlags(OdFont::kBigFont);
  OdStaticRxObject<CodeFont> trueType;
  trueType.setFlags(OdFont::kTrueType);
  OdStaticRxObject<CodeFont> shapes11;
  shapes11.setFlags(OdFont::kShapes11);
  shapes11.codes = {128};
  struct Case {
    const char16_t* text;
    OdFont* font;
    // A big font changes how an unknown letter is treated: %%q gives 'q' without one, but with one
    // it is swallowed, so %%qZ gives just 'Z'.
    OdFont* bigFont;
    // Raw mode leaves %% codes as literal text, yet \U+ escapes are still decoded and still mapped
    // to the font's sign code, as the row giving 127 shows.
    bool raw;
    Codes expected;
  };
  // clang-format off
  const Case cases[] = {
    {u"%%d%%p%%c",   &shapes10, nullptr, false, {127, 128, 129}},
    {u"%%D%%P%%C",   nullptr,   nullptr, false, {256, 257, 258}},
    {u"%%256%%258",  &shapes10, nullptr, false, {127, 129}},
    {u"%%127%%128%%129", &shapes10, nullptr, false, {127, 128, 129}},
    {u"%%127%%128%%129", &trueType, nullptr, false, {176, 177, 216}},
    {u"%%126%%130",  &trueType, nullptr, false, {126, 130}},
    {u"%%127%%128%%129", &shapes11, nullptr, false, {256, 128, 258}},
    {u"%%%",         nullptr,   nullptr, false, {'%'}},
    {u"%%123",       nullptr,   nullptr, false, {123}},
    {u"%%1234",      nullptr,   nullptr, false, {123, '4'}},
    {u"%%179",       nullptr,   nullptr, false, {179}},
    {u"%%090",       nullptr,   nullptr, false, {'Z'}},
    {u"%%99x",       nullptr,   nullptr, false, {99, 'x'}},
    {u"%%q",         nullptr,   nullptr, false, {'q'}},
    {u"%%qZ",        nullptr,   &big,    false, {'Z'}},
    {u"%%d",         nullptr,   nullptr, true,  {'%', '%', 'd'}},
    {u"a%%",         nullptr,   nullptr, false, {'a', '%', '%'}},
    {u"%%v",         nullptr,   nullptr, false, {'v'}},
    {u"\\U+00b0",    &shapes10, nullptr, true,  {127}},
    {u"\\U+0041B",   nullptr,   nullptr, false, {'A', 'B'}},
    {u"\\U+004",     nullptr,   nullptr, false, {'\\', 'U', '+', '0', '0', '4'}},
  };
  // clang-format on
  for (const Case& item : cases)
    EXPECT_EQ(walk(item.text, item.font, item.bigFont, item.raw), item.expected)
        << std::u16string(item.text).size();
}

TEST(TextIterator, TogglesAndEnd) {
  OdTextIterator iterator(u"%%u%%oAB%%u", -1, false, 0, nullptr, nullptr);
  // One call consumes both toggles and returns the first visible character, so the underline and
  // overline states already apply to 'A'.
  EXPECT_EQ(iterator.nextChar(), 'A');
  EXPECT_TRUE(iterator.isUnderlined());
  EXPECT_TRUE(iterator.isOverlined());
  EXPECT_FALSE(iterator.isEndOfText());
  EXPECT_EQ(iterator.nextChar(), 'B');
  // The trailing %%u is handled by the very call that returns 0, which is why the underline is off
  // afterwards.
  EXPECT_EQ(iterator.nextChar(), 0);
  EXPECT_FALSE(iterator.isUnderlined());
  EXPECT_TRUE(iterator.isEndOfText());

  OdTextIterator one(u"x", -1, false, 0, nullptr, nullptr);
  EXPECT_EQ(one.nextChar(), 'x');
  // The end is reported as soon as the last character has been returned, before any call has given
  // 0.
  EXPECT_TRUE(one.isEndOfText());
  EXPECT_EQ(one.nextChar(), 0);

  // An explicit length ends the walk without a terminator inside it, and nothing past it is read.
  const char16_t text[] = {'%', '%', '1', '2', '3'};
  // Four units cover "%%12", so the code is 12; the '3' behind the limit must not be taken as a
  // third digit.
  OdTextIterator bounded(text, 4, false, 0, nullptr, nullptr);
  EXPECT_EQ(walk(bounded), Codes({12}));
  // A heap buffer of exactly one unit lets a memory checker catch a read past the end, which a
  // literal with its terminator would hide.
  const std::vector<char16_t> single(1, u'x');
  OdTextIterator alone(single.data(), 1, false, 0, nullptr, nullptr);
  EXPECT_EQ(walk(alone), Codes({'x'}));

  OdTextIterator stop(u"a%%vb", -1, false, 0, nullptr, nullptr);
  stop.setStopAtV(true);
  EXPECT_EQ(stop.nextChar(), 'a');
  // With the stop switched on, %%v returns 0 in the middle of the text. isStopped() tells this
  // from the real end, and the next call carries on with 'b'. Without the switch %%v yields 'v'.
  EXPECT_EQ(stop.nextChar(), 0);
  EXPECT_TRUE(stop.isStopped());
  EXPECT_EQ(stop.nextChar(), 'b');
}

TEST(TextIterator, LongRunOfTogglesDoesNotRecurse) {
  std::u16string text;
  for (int i = 0; i < 200000; ++i)
    text += u"%%u";
  text += u"A";
  // One nextChar() call has to get through all 200000 toggles, so handling each by a nested call
  // could exhaust the stack. The count is even, which leaves the underline off.
  OdTextIterator iterator(text.c_str(), -1, false, 0, nullptr, nullptr);
  EXPECT_EQ(iterator.nextChar(), 'A');
  EXPECT_FALSE(iterator.isUnderlined());
}

TEST(TextIterator, EscapesAndBigFontCodes) {
  OdTestRuntimeScope runtime;
  // The digit after \M+ selects the code page and the four hex digits give the code. Digit 5 marks
  // the character as wide; digit 0 gives the same code 0xB0A1 without the mark.
  OdTextIterator escape(u"\\M+5B0A1\\M+0B0A1", -1, false, 0, nullptr, nullptr);
  EXPECT_EQ(escape.nextChar(), 0xB0A1);
  EXPECT_TRUE(escape.isWideChar());
  OdTextIterator plain(u"\\M+0B0A1", -1, false, 0, nullptr, nullptr);
  EXPECT_EQ(plain.nextChar(), 0xB0A1);
  EXPECT_FALSE(plain.isWideChar());

  // Two 8-bit units that the big font counts as one code.
  OdStaticRxObject<CodeFont> big;
  big.setFlags(OdFont::kBigFont);
  big.codes = {0x8141};
  // 0x81 is a lead byte and 0x8141 is in the big font's list, so both units are joined: (0x81 <<
  // 8) | 0x41. The next character clears the big font mark again.
  OdTextIterator pair(u"\x81\x41z", -1, false, 0, nullptr, &big);
  EXPECT_EQ(pair.nextChar(), 0x8141);
  EXPECT_TRUE(pair.isFromBigFont());
  EXPECT_TRUE(pair.isWideChar());
  EXPECT_EQ(pair.nextChar(), 'z');
  EXPECT_FALSE(pair.isFromBigFont());

  // TrueType fonts take Unicode; a surrogate pair stays two units.
  OdStaticRxObject<CodeFont> trueType;
  trueType.setFlags(OdFont::kTrueType);
  OdStaticRxObject<CodeFont> shapes11;
  shapes11.setFlags(OdFont::kShapes11);
  shapes11.codes = {128};
  OdTextIterator cjk(u"中\xD840\xDC00", -1, false, 0, &trueType, nullptr);
  EXPECT_EQ(cjk.nextChar(), u'中');
  EXPECT_TRUE(cjk.isWideChar());
  EXPECT_EQ(cjk.nextChar(), 0xD840);
  EXPECT_FALSE(cjk.isWideChar()); // each plain character decides anew
  EXPECT_EQ(cjk.nextChar(), 0xDC00);
  EXPECT_EQ(cjk.nextChar(), 0);
}

// A character the SHX font lacks (and its big font, when there is one) goes to the fallback font
// under the code of the fallback's code page (GBK for a big font named hztxt.shx), from plain
// text of any code page and from both escapes; a character the font has, one the fallback lacks
// too and the characters of a TrueType font stay.
TEST(TextIterator, CharactersTheFontLacksComeFromTheFallbackFont) {
  OdTestRuntimeScope runtime;
  OdStaticRxObject<CodeFont> shx;
  shx.setFlags(OdFont::kShapes11);
  shx.codes = {'A', ' ', 0xE9};
  OdStaticRxObject<CodeFont> trueType;
  trueType.setFlags(OdFont::kTrueType);
  OdStaticRxObject<CodeFont> fallback;
  fallback.setFlags(OdFont::kBigFont);
  fallback.fileName = u"hztxt.shx";
  // 0xB0A1 is also in the list of the big font below, so the row with 啊 shows that the text's own
  // big font is preferred over the fallback.
  fallback.codes = {0xBDA8, 0xB0A1, 0xA8A6};
  OdStaticRxObject<CodeFont> unicode;
  unicode.setFlags(OdFont::kUnifont);
  unicode.codes = {0x5EFA};
  OdStaticRxObject<CodeFont> big;
  big.setFlags(OdFont::kBigFont);
  big.fileName = u"gbcbig.shx";
  big.codes = {0xB0A1};
  // The code page changes the outcome for é: under page 30 it is 0xE9, which the SHX font has, but
  // under 39 it becomes 0xA8A6 and goes to the fallback. With no fallback font, 建 still comes out
  // as 0xBDA8, attributed to the font itself.
  struct Case {
    const char16_t* text;
    OdInt32 codePage;
    OdFont* font;
    OdFont* bigFont;
    OdFont* fallback;
    Codes expected;
    // Runs parallel to the expected codes, one entry for each, because a code can be right while
    // its source is wrong.
    std::vector<bool> fromFallback;
  };
  // clang-format off
  const Case cases[] = {
    {u"A建",          30, &shx,      nullptr, &fallback, {'A', 0xBDA8},  {false, true}},
    {u"建",           39, &shx,      nullptr, &fallback, {0xBDA8},       {true}},
    {u"\\U+5EFA",     30, &shx,      nullptr, &fallback, {0xBDA8},       {true}},
    {u"\\M+5BDA8",    30, &shx,      nullptr, &fallback, {0xBDA8},       {true}},
    {u"\u00e9",       30, &shx,      nullptr, &fallback, {0xE9},         {false}},
    {u"\u00e9",       39, &shx,      nullptr, &fallback, {0xA8A6},       {true}},
    {u"\u0416",       30, &shx,      nullptr, &fallback, {0xA7A8},       {false}},
    {u"啊建",         30, &shx,      &big,    &fallback, {0xB0A1, 0xBDA8}, {false, true}},
    {u"建",           30, &trueType, nullptr, &fallback, {0x5EFA},       {false}},
    {u"建",           30, &shx,      nullptr, &unicode,  {0x5EFA},       {true}},
    {u"建",           30, &shx,      nullptr, nullptr,   {0xBDA8},       {false}},
  };
  // clang-format on
  int row = 0;
  for (const Case& item : cases) {
    SCOPED_TRACE(++row);
    OdTextIterator iterator(item.text, -1, false, item.codePage, item.font, item.bigFont);
    // The fallback is not a constructor argument, so it is set here before the first character is
    // pulled.
    iterator.setFallbackFont(item.fallback);
    Codes codes;
    std::vector<bool> fromFallback;
    for (OdUInt16 c = iterator.nextChar(); c != 0; c = iterator.nextChar()) {
      codes.push_back(c);
      fromFallback.push_back(iterator.isFromFallbackFont());
      if (c == 0xBDA8 || c == 0x5EFA)
        EXPECT_TRUE(iterator.isWideChar());
    }
    EXPECT_EQ(codes, item.expected);
    EXPECT_EQ(fromFallback, item.fromFallback);
  }
}

// An East Asian character that the SHX font, its big font and the fallback font lack goes to the
// typeface fallback under its Unicode value, from plain text and from both escapes (堃 and 臺,
// outside GB 2312); one the fallback font has stays the fallback's; a Latin character, one the
// typeface lacks too and the characters of a TrueType font stay.
TEST(TextIterator, EastAsianCharactersAllFontsLackComeFromTheTypefaceFallback) {
  OdTestRuntimeScope runtime;
  OdStaticRxObject<CodeFont> shx;
  shx.setFlags(OdFont::kShapes11);
  shx.codes = {'A', '?'};
  OdStaticRxObject<CodeFont> trueType;
  trueType.setFlags(OdFont::kTrueType);
  OdStaticRxObject<CodeFont> fallback;
  fallback.setFlags(OdFont::kBigFont);
  fallback.fileName = u"hztxt.shx";
  fallback.codes = {0xBDA8};
  OdStaticRxObject<CodeFont> big;
  big.setFlags(OdFont::kBigFont);
  big.fileName = u"gbcbig.shx";
  big.codes = {0xB0A1};
  OdStaticRxObject<CodeFont> typeface;
  typeface.setFlags(OdFont::kTrueType);
  // 0x5EFA is listed although the fallback has that character as 0xBDA8, which shows that the
  // fallback is asked first. 0xE9 is listed to show that a Latin character stays with the SHX font
  // even though the typeface could supply it.
  typeface.codes = {0x5803, 0x81FA, 0x5EFA, 0xE9};
  // The order is own font, big font, fallback, typeface. 龍 is missing from all of them, so it
  // keeps source 0 and its code page value 0xFD88, while 堃 switches to its Unicode value 0x5803.
  struct Case {
    const char16_t* text;
    OdFont* font;
    OdFont* bigFont;
    OdFont* fallback;
    Codes expected;
    std::vector<int> source; // 0 the font or big font, 1 the fallback, 2 the typeface
  };
  // clang-format off
  const Case cases[] = {
    {u"A堃臺",      &shx,      nullptr, &fallback, {'A', 0x5803, 0x81FA}, {0, 2, 2}},
    {u"\\U+5803",   &shx,      nullptr, &fallback, {0x5803},              {2}},
    {u"\\M+588D2",  &shx,      nullptr, &fallback, {0x5803},              {2}},
    {u"啊堃建",     &shx,      &big,    &fallback, {0xB0A1, 0x5803, 0xBDA8}, {0, 2, 1}},
    {u"堃",         &shx,      &big,    nullptr,   {0x5803},              {2}},
    {u"é",     &shx,      nullptr, &fallback, {0xE9},                {0}},
    {u"龍",         &shx,      nullptr, &fallback, {0xFD88},              {0}},
    {u"堃",         &trueType, nullptr, &fallback, {0x5803},              {0}},
  };
  // clang-format on
  int row = 0;
  for (const Case& item : cases) {
    SCOPED_TRACE(++row);
    OdTextIterator iterator(item.text, -1, false, 30, item.font, item.bigFont);
    iterator.setFallbackFont(item.fallback);
    iterator.setTypefaceFallbackFont(&typeface);
    Codes codes;
    std::vector<int> source;
    for (OdUInt16 c = iterator.nextChar(); c != 0; c = iterator.nextChar()) {
      codes.push_back(c);
      // The typeface is asked about first, so it wins if both queries answer true.
      source.push_back(iterator.isFromTypefaceFallbackFont() ? 2
                       : iterator.isFromFallbackFont()       ? 1
                                                             : 0);
      if (iterator.isFromTypefaceFallbackFont())
        EXPECT_TRUE(iterator.isWideChar());
    }
    EXPECT_EQ(codes, item.expected);
    EXPECT_EQ(source, item.source);
  }
}

TEST(TextIterator, ChunksAndCollecting) {
  std::u16string text(251, u'a');
  OdTextIterator iterator(text.c_str(), -1, false, 0, nullptr, nullptr);
  OdString piece;
  // The result is 3 while text remains after the piece, 1 for the last piece and 0 when nothing
  // was left to return.
  EXPECT_EQ(iterator.nextChunk(250, piece), 3);
  EXPECT_EQ(piece.length(), 250);
  EXPECT_EQ(iterator.nextChunk(250, piece), 1);
  EXPECT_EQ(piece.length(), 1);
  EXPECT_EQ(iterator.nextChunk(250, piece), 0);

  // Codes are never split; counts stay in UTF-16 units.
  OdTextIterator codes(u"ab%%123\xD840\xDC00", -1, false, 0, nullptr, nullptr);
  // The limit counts decoded characters, with %%123 as one, while the piece keeps the source text:
  // 'a', 'b' and the code make three characters but seven units.
  EXPECT_EQ(codes.nextChunk(3, piece), 3);
  EXPECT_EQ(piece, OdString(u"ab%%123"));
  EXPECT_EQ(codes.nextChunk(3, piece), 1);
  // The surrogate pair counts as two UTF-16 units.
  EXPECT_EQ(piece.length(), 2);

  OdTextIterator all(u"%%uA%%dB", -1, false, 0, nullptr, nullptr);
  OdArray<OdUInt16> collected;
  all.collectChars(collected);
  ASSERT_EQ(collected.length(), 3u);
  // The toggle adds no entry, leaving 'A', the degree sign and 'B'. Without a font the sign is
  // 256.
  EXPECT_EQ(collected[1], 256);
}

TEST(TextIterator, CodePagesAndEscapeHelpers) {
  OdTestRuntimeScope runtime;
  OdTextIterator latin(u"\u00e9", -1, true, 30, nullptr, nullptr);
  EXPECT_EQ(std::string(latin.convertToCodePage(30).chars()), std::string("\xE9"));
  // A character the target page can't hold is written as a \U+ escape instead of being lost.
  EXPECT_EQ(std::string(latin.convertToCodePage(29).chars()), std::string("\\U+00E9"));
  OdTextIterator chinese(u"A中", -1, true, 30, nullptr, nullptr);
  // The multibyte character becomes an \M+5 escape here, not two raw bytes; 'A' passes unchanged.
  EXPECT_EQ(std::string(chinese.convertToCodePage(39).chars()), std::string("A\\M+5D6D0"));

  char buffer[8];
  // The result is the number of characters written, with no terminator counted, and 0 when the
  // buffer is too small. That is why the strings below are built with an explicit length.
  EXPECT_EQ(OdTextIterator::formatUnicodeEscape(0xabcd, buffer, 7), 7);
  EXPECT_EQ(std::string(buffer, 7), "\\U+ABCD");
  EXPECT_EQ(OdTextIterator::formatUnicodeEscape(0xabcd, buffer, 6), 0);
  EXPECT_EQ(OdTextIterator::formatMultibyteEscape(0xB0A1, 39, buffer, 8), 8);
  EXPECT_EQ(std::string(buffer, 8), "\\M+5B0A1");
  // The page digit follows the code page argument: 39 gives 5 and 30 gives 0.
  EXPECT_EQ(OdTextIterator::formatMultibyteEscape(0xB0A1, 30, buffer, 8), 8);
  EXPECT_EQ(std::string(buffer, 8), "\\M+0B0A1");
  OdUInt16 value = 0;
  EXPECT_TRUE(OdTextIterator::parseUnicodeEscape(u"\\u+00b0", value));
  EXPECT_EQ(value, 0xB0);
  EXPECT_FALSE(OdTextIterator::isMultibyteEscape(u"\\M+6B0A1"));

  EXPECT_EQ(odCodePageIdFromName(u"ANSI_936"), 39);
  EXPECT_EQ(odCodePageIdFromName(u"cnt"), 45);
  EXPECT_EQ(odCodePageIdFromName(u"nothing"), 0);

  EXPECT_TRUE(odIsPlainAnsiText(OdAnsiString("abc"), 30));
  // A backslash is enough to make text not plain, since it may begin an escape. Page 39 rules out
  // even "abc".
  EXPECT_FALSE(odIsPlainAnsiText(OdAnsiString("a\\b"), 30));
  EXPECT_FALSE(odIsPlainAnsiText(OdAnsiString("abc"), 39));

  OdAnsiTextIterator narrow(OdAnsiString("\xB0\xA1x\\U+0041"), 39);
  // Under page 39 the two bytes 0xB0 0xA1 are read as one code.
  EXPECT_EQ(narrow.nextChar(), 0xB0A1);
  EXPECT_EQ(narrow.nextChar(), 'x');
  EXPECT_EQ(narrow.nextChar(), 'A');
  EXPECT_EQ(narrow.nextChar(), 0);
  OdAnsiTextIterator chunks(OdAnsiString("a\xB0\xA1"), 39);
  OdAnsiString piece;
  // Here the limit counts bytes. After 'a' only one byte is free, so the two-byte character moves
  // whole into the next chunk.
  EXPECT_EQ(chunks.nextChunk(2, piece), 3);
  EXPECT_EQ(piece.length(), 1);
  EXPECT_EQ(chunks.nextChunk(3, piece), 1);
  EXPECT_EQ(piece.length(), 2);
  EXPECT_EQ(chunks.nextChunk(3, piece), 0);
}
