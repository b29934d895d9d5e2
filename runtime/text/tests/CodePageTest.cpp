#include "runtime/text/OdCodePage.h"

#include "runtime/containers/OdArray.h"
#include "runtime/text/OdCaseFold.h"

#include "platform/tests/CodePageFixture.h"
#include "platform/win32/text/WinText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The input is copied to a heap block of exactly its size, without a terminator, so that
// AddressSanitizer reports any read past the given length.
// An engine id from its number, in or out of the table.
constexpr OdCodePageIndex cp(int value) {
  return static_cast<OdCodePageIndex>(value);
}

// The ids first to last.
std::vector<OdCodePageIndex> idsFrom(int first, int last) {
  std::vector<OdCodePageIndex> ids;
  for (int value = first; value <= last; ++value)
    ids.push_back(cp(value));
  return ids;
}

std::unique_ptr<char[]> exactBytes(const std::string& bytes) {
  auto block = std::make_unique<char[]>(bytes.size());
  std::memcpy(block.get(), bytes.data(), bytes.size());
  return block;
}

std::u16string toWide(OdCodePageIndex id, const std::string& bytes) {
  auto block = exactBytes(bytes);
  OdWideCharArray wide;
  odrxNarrowToWide(id, block.get(), static_cast<OdInt32>(bytes.size()), wide);
  EXPECT_GE(wide.length(), 1u);
  EXPECT_EQ(wide[wide.length() - 1], 0);
  return std::u16string(wide.asArrayPtr(), wide.length() - 1);
}

std::string toNarrow(OdCodePageIndex id, const std::u16string& text) {
  OdAnsiCharArray narrow;
  odrxWideToNarrow(id, text.data(), static_cast<OdInt32>(text.size()), narrow);
  EXPECT_GE(narrow.length(), 1u);
  EXPECT_EQ(narrow[narrow.length() - 1], 0);
  return std::string(narrow.asArrayPtr(), narrow.length() - 1);
}

std::u16string fromUtf8(const std::string& bytes) {
  auto block = exactBytes(bytes);
  OdWideCharArray wide;
  odrxUtf8ToWide(block.get(), static_cast<OdInt32>(bytes.size()), wide);
  EXPECT_EQ(wide[wide.length() - 1], 0);
  return std::u16string(wide.asArrayPtr(), wide.length() - 1);
}

std::string toUtf8(const std::u16string& text) {
  OdAnsiCharArray utf8;
  odrxWideToUtf8(text.data(), static_cast<OdInt32>(text.size()), utf8);
  EXPECT_EQ(utf8[utf8.length() - 1], 0);
  return std::string(utf8.asArrayPtr(), utf8.length() - 1);
}

TEST(CodePage, IdsMapToWindowsCodePagesThroughAliases) {
  const struct {
    OdCodePageIndex id;
    OdUInt32 windowsCodePage;
  } rows[] = {
      {CP_UNDEFINED, 3},  {CP_ASCII, 3},     {CP_8859_1, 28591},    {CP_8859_9, 28599},
      {CP_DOS437, 437},   {CP_DOS932, 932},  {CP_MACINTOSH, 10000}, {CP_BIG5, 950},
      {CP_KSC5601, 949},  {CP_JOHAB, 1361},  {CP_ANSI_1252, 1252},  {CP_GB2312, 936},
      {CP_ANSI_874, 874}, {CP_ANSI_1200, 3}, {CP_ANSI_1258, 1258},  {CP_CNT, 3},
      {cp(200), 3},       {cp(-1), 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(odrxWindowsCodePage(row.id), row.windowsCodePage);
  }
}

TEST(CodePage, DoubleByteIdsAndExternalNames) {
  for (const OdCodePageIndex id : idsFrom(-1, 50)) {
    const bool doubleByte =
        id == 22 || id == 24 || id == 25 || id == 26 || id == 31 || (id >= 38 && id <= 42);
    EXPECT_EQ(odrxIsDoubleByteCodePage(id), doubleByte) << id;
  }
  const struct {
    OdCodePageIndex id;
    std::u16string name;
  } names[] = {{cp(0), u"undefined"},  {cp(10), u"iso8859-9"}, {cp(23), u"mac-roman"},
               {cp(31), u"gb2312"},    {cp(39), u"ansi_936"},  {cp(43), u"ansi_1200"},
               {cp(44), u"ansi_1258"}, {cp(45), u"cnt"}};
  for (const auto& row : names)
    EXPECT_EQ(odrxCodePageExternalName(row.id), row.name) << row.id;
  EXPECT_EQ(odrxCodePageExternalName(cp(46)), nullptr);
  EXPECT_EQ(odrxCodePageExternalName(cp(-1)), nullptr);
}

TEST(CodePage, ValidityFallsBackToCompleteBuiltInData) {
  for (const OdCodePageIndex id : idsFrom(0, 45))
    EXPECT_TRUE(odrxIsValidCodePage(id)) << id;
  ConversionFailure failure;
  for (const OdCodePageIndex id : idsFrom(0, 45)) {
    // 38 to 41 (and their aliases) have only part of their data built in.
    const bool incomplete = (id >= 38 && id <= 41) || id == 22 || id == 24 || id == 25 || id == 31;
    EXPECT_EQ(odrxIsValidCodePage(id), !incomplete) << id;
  }
}

TEST(CodePage, LeadBytesComeFromSystemOrBuiltInRanges) {
  const struct {
    OdUInt8 byte;
    OdCodePageIndex id;
    bool lead;
  } rows[] = {
      {0x81, CP_DOS932, true},    {0x9F, CP_ANSI_932, true},  {0xA0, CP_ANSI_932, false},
      {0xE0, CP_ANSI_932, true},  {0xFD, CP_ANSI_932, false}, {0x81, CP_GB2312, true},
      {0xFE, CP_ANSI_950, true},  {0xFF, CP_ANSI_949, false}, {0x81, CP_ANSI_1252, false},
      {0x80, CP_ANSI_936, false},
  };
  for (bool systemFails : {false, true}) {
    std::unique_ptr<ConversionFailure> failure;
    if (systemFails)
      failure = std::make_unique<ConversionFailure>();
    for (const auto& row : rows) {
      SCOPED_TRACE(testing::Message()
                   << int(row.byte) << " in " << row.id << " fails " << systemFails);
      EXPECT_EQ(odrxIsLeadByte(row.byte, row.id), row.lead);
    }
  }
  // JOHAB's lead bytes are the system's only.
  EXPECT_TRUE(odrxIsLeadByte(0x84, CP_JOHAB));
  // Id 0 follows the ANSI code page.
  EXPECT_TRUE(odrxIsLeadByte(0x81, CP_UNDEFINED));
  AnsiCodePage western(1252);
  EXPECT_FALSE(odrxIsLeadByte(0x81, CP_UNDEFINED));
}

TEST(CodePage, WideCharToCode) {
  const struct {
    UINT ansiCodePage;
    bool systemFails;
    OdChar unit;
    OdCodePageIndex id;
    OdResult result;
    OdUInt32 code;
  } rows[] = {
      {1252, false, u'é', CP_ANSI_1252, eOk, 0xE9},
      {1252, false, u'中', CP_ANSI_936, eOk, 0xD6D0},
      {1252, false, u'中', CP_GB2312, eOk, 0xD6D0},
      {1252, false, u'中', CP_ANSI_932, eOk, 0x9286},
      {1252, false, u'€', CP_ANSI_1252, eOk, 0x80},
      {1252, false, u'中', CP_ANSI_1252, eCodepageNotFound, 0},
      // A code page that lacks the character never answers with the bytes of another one, the
      // system's ANSI code page among them.
      {936, false, u'中', CP_ANSI_1252, eCodepageNotFound, 0},
      {936, false, u'⌀', CP_ANSI_1252, eCodepageNotFound, 0},
      {1252, false, u'\xD800', CP_ANSI_936, eCodepageNotFound, 0},
      // Without the system converter, the built-in byte tables answer.
      {1252, true, u'é', CP_ANSI_1252, eOk, 0xE9},
      {1252, true, u'€', CP_ANSI_1252, eCodepageNotFound, 0},
      {1252, true, u'Ω', CP_8859_7, eOk, 0xD9},
      {1252, true, u'ｱ', CP_ANSI_932, eOk, 0xB1},
      {1252, true, u'中', CP_ANSI_936, eCodepageNotFound, 0},
      {1252, true, u'A', CP_ANSI_936, eCodepageNotFound, 0x41},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << int(row.unit) << " in " << std::dec
                                    << row.id << " ACP " << row.ansiCodePage);
    AnsiCodePage ansi(row.ansiCodePage);
    std::unique_ptr<ConversionFailure> failure;
    if (row.systemFails)
      failure = std::make_unique<ConversionFailure>();
    OdUInt32 code = 0;
    EXPECT_EQ(odrxWideCharToCode(row.unit, row.id, code), row.result);
    EXPECT_EQ(code, row.code);
  }
}

TEST(CodePage, CodeToWideChar) {
  const struct {
    bool systemFails;
    OdUInt32 code;
    OdCodePageIndex id;
    OdResult result;
    OdChar unit;
  } rows[] = {
      {false, 0xD6D0, CP_ANSI_936, eOk, u'中'},
      {false, 0xD6D0, CP_GB2312, eOk, u'中'},
      {false, 0xE9, CP_ANSI_1252, eOk, u'é'},
      {false, 0xA140, CP_ANSI_936, eCodepageNotFound, 0},
      {false, 0x41, CP_ANSI_936, eOk, u'A'},
      {true, 0x80, CP_ANSI_1252, eOk, 0},
      {true, 0xE9, CP_ANSI_1252, eOk, u'é'},
      {true, 0xB1, CP_ANSI_932, eOk, u'ｱ'},
      {true, 0xA5, CP_8859_3, eOk, 0xA5},
      {true, 0xD6D0, CP_ANSI_936, eCodepageNotFound, 0},
      // 936 has neither a table nor complete built-in data.
      {true, 0xE9, CP_ANSI_936, eCodepageNotFound, 0},
      {true, 0x9286, CP_ANSI_932, eCodepageNotFound, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.code << " in " << std::dec << row.id);
    std::unique_ptr<ConversionFailure> failure;
    if (row.systemFails)
      failure = std::make_unique<ConversionFailure>();
    OdChar unit = 0;
    EXPECT_EQ(odrxCodeToWideChar(row.code, row.id, unit), row.result);
    EXPECT_EQ(unit, row.unit);
  }
}

TEST(CodePage, WideToNarrowEscapesWhatTheCodePageLacks) {
  AnsiCodePage western(1252);
  EXPECT_EQ(toNarrow(CP_ANSI_1252, u"é"), "\xE9");
  EXPECT_EQ(toNarrow(CP_ANSI_1252, u"中"), "\\U+4E2D");
  EXPECT_EQ(toNarrow(CP_ANSI_936, u"a中b"), "a\xD6\xD0"
                                            "b");
  // Each surrogate travels as its own escape.
  EXPECT_EQ(toNarrow(CP_ANSI_1252, u"\U0001F600"), "\\U+D83D\\U+DE00");
  // The text ends at its length or at a zero code unit.
  EXPECT_EQ(toNarrow(CP_ANSI_1252, std::u16string(u"ab\0c", 4)), "ab");
  OdAnsiCharArray narrow;
  odrxWideToNarrow(CP_ANSI_1252, u"abc", 2, narrow);
  EXPECT_EQ(std::string(narrow.asArrayPtr()), "ab");
  odrxWideToNarrow(CP_ANSI_1252, nullptr, 5, narrow);
  ASSERT_EQ(narrow.length(), 1u);
  EXPECT_EQ(narrow[0], 0);
}

TEST(CodePage, NarrowToWideReadsEscapesWithAnyId) {
  AnsiCodePage western(1252);
  for (const OdCodePageIndex id : idsFrom(0, 46)) {
    SCOPED_TRACE(id);
    EXPECT_EQ(toWide(id, "\\U+4E2D"), u"中");
    EXPECT_EQ(toWide(id, "x\\u+4e2dy"), u"x中y");
    EXPECT_EQ(toWide(id, "\\M+5D6D0"), u"中");
    EXPECT_EQ(toWide(id, "\\m+1"
                         "9286"),
              u"中");
  }
}

TEST(CodePage, NarrowToWideKeepsUnconvertibleCodesAsCodeEscapes) {
  AnsiCodePage western(1252);
  // 0xA140 is a lead and trail byte pair that code page 936 does not define.
  const std::u16string escaped = toWide(CP_ANSI_936, "a\xA1\x40"
                                                     "b");
  EXPECT_EQ(escaped, u"a\\M+5A140b");
  EXPECT_EQ(toWide(CP_GB2312, "\xA1\x40"), u"\\M+5A140");
  // Written back, the escape is plain text; read again through any id, code page 936 is asked
  // again and still cannot convert it, so it stays.
  const std::string written = toNarrow(CP_ANSI_1252, escaped);
  EXPECT_EQ(written, "a\\M+5A140b");
  EXPECT_EQ(toWide(CP_ANSI_1252, written), escaped);
}

TEST(CodePage, NarrowToWideCopiesWhatIsNoEscape) {
  const struct {
    const char* bytes;
    std::u16string wide;
  } rows[] = {
      {"\\M+6ABCD", u"\\M+6ABCD"}, {"\\M+0ABCD", u"\\M+0ABCD"}, {"\\U+4E2G", u"\\U+4E2G"},
      {"a\\b", u"a\\b"},           {"\\U-4E2D", u"\\U-4E2D"},   {"\\", u"\\"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bytes);
    EXPECT_EQ(toWide(CP_ANSI_1252, row.bytes), row.wide);
  }
}

TEST(CodePage, NarrowToWideNeverReadsPastTheLength) {
  // Each input sits in a block of exactly its size without a terminator.
  const struct {
    OdCodePageIndex id;
    std::string bytes;
    std::u16string wide;
  } rows[] = {
      // A trailing lead byte converts as a single byte (936 has no character for it alone).
      {CP_ANSI_936, "a\xD6", u"a\u00D6"},      {CP_ANSI_932, "\x82", u"\u0082"},
      {CP_ANSI_1252, "\\U+4E2", u"\\U+4E2"},   {CP_ANSI_1252, "\\U+", u"\\U+"},
      {CP_ANSI_1252, "\\M+5D6D", u"\\M+5D6D"}, {CP_ANSI_1252, "x\\M+5D6", u"x\\M+5D6"},
      {CP_ANSI_1252, "\\M", u"\\M"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bytes);
    EXPECT_EQ(toWide(row.id, row.bytes), row.wide);
  }
  // A lead byte whose trail byte is the terminator converts alone too.
  OdWideCharArray wide;
  odrxNarrowToWide(CP_ANSI_936, "\xD6", 5, wide);
  EXPECT_EQ(std::u16string(wide.asArrayPtr()), u"\u00D6");
}

TEST(CodePage, NarrowToWideWithoutSystemConverter) {
  ConversionFailure failure;
  // The built-in table of 1252 has no euro sign: 0 from the table, so the byte itself.
  EXPECT_EQ(toWide(CP_ANSI_1252, "\x80\xE9"), u"\u0080é");
  // A two-byte code nobody can convert is kept as a code escape.
  EXPECT_EQ(toWide(CP_ANSI_936, "\xD6\xD0"), u"\\M+5D6D0");
  EXPECT_EQ(toWide(CP_BIG5, "\xA4\xA4"), u"\\M+2A4A4");
}

TEST(CodePage, Utf8ToWide) {
  const struct {
    std::string bytes;
    std::u16string wide;
  } rows[] = {
      {"a\xC3\xA9", u"aé"},
      {"\xE2\x82\xAC", u"€"},
      {"\xF0\x9F\x98\x80!", u"\U0001F600!"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      // Surrogates written one by one, and lone surrogates, read back unit by unit.
      {"\xED\xA0\xBD\xED\xB8\x80", u"\U0001F600"},
      {"\xED\xA0\x80", u"\xD800"},
      // Stray bytes are code units of their own, also at the end of the text.
      {"\xC3", u"\u00C3"},
      {"\xA9x", u"\u00A9x"},
      // A three-byte start cut short reads as a two-byte sequence.
      {"\xE2\x82", u"\u0082"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bytes);
    EXPECT_EQ(fromUtf8(row.bytes), row.wide);
  }
  // A four-byte sequence cut short reads as three bytes, and only what is there.
  EXPECT_EQ(fromUtf8("\xF0\x9F\x98").size(), 1u);
  OdWideCharArray wide;
  odrxUtf8ToWide("ab\0cd", 0, wide);
  EXPECT_EQ(wide.length(), 3u);
  odrxUtf8ToWide("abcd", 2, wide);
  EXPECT_EQ(std::u16string(wide.asArrayPtr()), u"ab");
}

TEST(CodePage, WideToUtf8) {
  const struct {
    std::u16string wide;
    std::string bytes;
  } rows[] = {
      {u"a", "a"},
      {u"é", "\xC3\xA9"},
      {u"€", "\xE2\x82\xAC"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {u"\U00010000", "\xF0\x90\x80\x80"},
      {u"\xD800", "\xED\xA0\x80"},
      {u"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bytes);
    EXPECT_EQ(toUtf8(row.wide), row.bytes);
    EXPECT_EQ(fromUtf8(row.bytes), row.wide);
  }
  OdAnsiCharArray utf8;
  odrxWideToUtf8(u"€", 0, utf8);
  ASSERT_EQ(utf8.length(), 4u);
  EXPECT_EQ(utf8[3], 0);
  // A pair cut by the count is a lone surrogate.
  odrxWideToUtf8(u"\U0001F600", 1, utf8);
  EXPECT_EQ(std::string(utf8.asArrayPtr()), "\xED\xA0\xBD");
}

std::u16string fromUtf32(const std::u32string& text, OdInt32 length) {
  OdWideCharArray wide;
  odrxUtf32ToWide(text.c_str(), length, wide);
  EXPECT_EQ(wide[wide.length() - 1], 0);
  return std::u16string(wide.asArrayPtr(), wide.length() - 1);
}

std::u32string toUtf32(const std::u16string& text, OdInt32 count) {
  OdUtf32CharArray utf32;
  odrxWideToUtf32(text.c_str(), count, utf32);
  EXPECT_EQ(utf32[utf32.length() - 1], 0u);
  return std::u32string(utf32.asArrayPtr(), utf32.length() - 1);
}

TEST(CodePage, Utf32AndWide) {
  const struct {
    const char* name;
    std::u32string utf32;
    std::u16string wide;
  } rows[] = {
      {"plain", U"a\u00E9\u20AC", u"a\u00E9\u20AC"},
      {"beyond U+FFFF", U"\U0001F600!\U0010FFFF", u"\xD83D\xDE00!\xDBFF\xDFFF"},
      {"first beyond U+FFFF", U"\U00010000", u"\xD800\xDC00"},
      {"lone surrogates", {0xDC00, 0xD800, U'x', 0xD800}, u"\xDC00\xD800x\xD800"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(fromUtf32(row.utf32, static_cast<OdInt32>(row.utf32.size())), row.wide);
    EXPECT_EQ(toUtf32(row.wide, static_cast<OdInt32>(row.wide.size())), row.utf32);
  }
  // No code point: the replacement character.
  EXPECT_EQ(fromUtf32({0x110000, U'a'}, 2), u"\uFFFDa");
  // A length of 0 runs to the first zero; a zero inside the length ends the text as well.
  EXPECT_EQ(fromUtf32(U"ab", 0), u"ab");
  EXPECT_EQ(fromUtf32(std::u32string(U"ab\0cd", 5), 5), u"ab");
  EXPECT_EQ(toUtf32(u"\xD83D\xDE00z", 0), U"\U0001F600z");
  // A pair cut by the count keeps its high half alone.
  EXPECT_EQ(toUtf32(u"\xD83D\xDE00", 1), std::u32string(1, 0xD83D));
}

TEST(CodePage, EscapesAreWrittenInUpperCase) {
  char narrow[8] = {};
  EXPECT_EQ(odrxFormatUnicodeEscape(0xabcd, narrow, 7), 7);
  EXPECT_EQ(std::string(narrow), "\\U+ABCD");
  EXPECT_EQ(odrxFormatUnicodeEscape(0xabcd, narrow, 6), 0);

  const struct {
    OdCodePageIndex id;
    OdChar digit;
  } digits[] = {{cp(22), u'1'}, {cp(38), u'1'}, {cp(24), u'2'}, {cp(41), u'2'},
                {cp(25), u'3'}, {cp(40), u'3'}, {cp(26), u'4'}, {cp(42), u'4'},
                {cp(31), u'5'}, {cp(39), u'5'}, {cp(30), u'0'}, {cp(45), u'0'}};
  for (const auto& row : digits) {
    SCOPED_TRACE(row.id);
    OdChar wide[8];
    ASSERT_EQ(odrxFormatCodeEscape(0xd6d0, row.id, wide, 8), 8);
    EXPECT_EQ(std::u16string(wide, 8), std::u16string(u"\\M+") + row.digit + u"D6D0");
  }
  OdChar small[7];
  EXPECT_EQ(odrxFormatCodeEscape(0xd6d0, CP_ANSI_936, small, 7), 0);
}

TEST(CodePage, ParsesEscapes) {
  const struct {
    const char* text;
    OdCodePageIndex id;
  } rows[] = {{"\\M+1ABCD", cp(38)},
              {"\\m+2abcd", cp(41)},
              {"\\M+3ABCD", cp(40)},
              {"\\M+4ABCD", cp(42)},
              {"\\M+5ABCD", cp(39)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    ASSERT_TRUE(odrxIsCodeEscape(row.text, 8));
    EXPECT_FALSE(odrxIsCodeEscape(row.text, 7));
    OdUInt32 code = 0;
    OdCodePageIndex id = CP_UNDEFINED;
    odrxParseCodeEscape(row.text, code, id);
    EXPECT_EQ(code, 0xABCDu);
    EXPECT_EQ(id, row.id);
  }
  EXPECT_TRUE(odrxIsUnicodeEscape("\\u+00e9", 7));
  EXPECT_FALSE(odrxIsUnicodeEscape("\\u+00e9", 6));
  EXPECT_EQ(odrxParseUnicodeEscape("\\u+00e9"), u'é');
}

TEST(CodePage, CodePageFromCharset) {
  const struct {
    OdInt32 charset;
    OdCodePageIndex id;
  } rows[] = {{0, cp(30)},   {2, cp(30)},   {128, cp(38)}, {129, cp(40)}, {134, cp(39)},
              {136, cp(41)}, {161, cp(32)}, {162, cp(33)}, {177, cp(34)}, {178, cp(35)},
              {186, cp(36)}, {204, cp(29)}, {222, cp(37)}, {238, cp(28)}, {1, cp(0)},
              {255, cp(0)},  {-1, cp(0)}};
  for (const auto& row : rows)
    EXPECT_EQ(odrxCodePageFromCharset(row.charset), row.id) << row.charset;
}

TEST(CodePage, CodePageFromBigFont) {
  const struct {
    const OdChar* path;
    OdCodePageIndex id;
  } rows[] = {
      {u"C:\\Fonts\\GBCBIG", cp(39)},
      {u"/usr/share/fonts/bigfont.shx", cp(38)},
      {u"fonts\\x/CHINESET.SHX", cp(41)},
      {u"whgtxt", cp(40)},
      {u"@extfont2.shx", cp(38)},
      {u"/opt/lumdex/share/lumdex/Fonts/hztxt.shx", cp(39)},
      {u"txt.shx", cp(0)},
      {u"gbcbig.shx.bak", cp(0)},
      {u"fonts/", cp(0)},
      {u"", cp(0)},
      {nullptr, cp(0)},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(odrxCodePageFromBigFont(rows[i].path), rows[i].id);
  }
}

TEST(CodePage, LinkedConversionChoosesACodePageThatHoldsTheCharacter) {
  OdUInt32 code = 0;
  EXPECT_EQ(odrxWideCharToCodeLinked(u'中', CP_ANSI_1252, code), eOk);
  EXPECT_EQ(code, 0xD6D0u);
  {
    AnsiCodePage western(1252);
    EXPECT_EQ(odrxWideCharToCodeLinked(u'é', CP_ANSI_936, code), eOk);
    EXPECT_EQ(code, 0xE9u);
    // Not in the ANSI code page: the first code page of the fixed order that has it.
    EXPECT_EQ(odrxWideCharToCodeLinked(u'中', CP_ANSI_1252, code), eOk);
    EXPECT_EQ(code, 0x9286u);
  }
  ConversionFailure failure;
  code = 0;
  EXPECT_EQ(odrxWideCharToCodeLinked(u'é', CP_ANSI_1252, code), eOk);
  EXPECT_EQ(code, 0xE9u);
  EXPECT_EQ(odrxWideCharToCodeLinked(u'中', CP_ANSI_936, code), eCodepageNotFound);
}

TEST(CodePage, TableSurvivesStopAndRestart) {
  odrxInitCodePages();
  odrxInitCodePages();
  odrxUninitCodePages();
  EXPECT_EQ(toWide(CP_ANSI_936, "\xD6\xD0"), u"中");
  EXPECT_TRUE(odrxIsLeadByte(0x81, CP_DOS932));
  odrxInitCodePages();
  EXPECT_EQ(odrxCodePageFromBigFont(u"gbcbig"), 39);
}

TEST(CodePage, RoundTripsThroughEveryId) {
  // What no code page holds travels as escapes, so it comes back through every id. (A character
  // that only the ANSI code page holds comes back as the id's reading of the ANSI bytes.)
  const std::u16string escaped = u"plain \\ text \U0001F600 and \xD800 lone \xDC00";
  for (const OdCodePageIndex id : idsFrom(0, 46)) {
    SCOPED_TRACE(id);
    EXPECT_EQ(toWide(id, toNarrow(id, escaped)), escaped);
  }
  const struct {
    OdCodePageIndex id;
    std::u16string text;
  } held[] = {{CP_ANSI_936, u"中文字体"}, {CP_BIG5, u"中文字體"}, {CP_ANSI_932, u"日本語ｶﾅ"},
              {CP_KSC5601, u"한국어"},    {CP_JOHAB, u"한국어"},  {CP_ANSI_1252, u"Grüße"},
              {CP_8859_7, u"αβγ"},        {CP_DOS866, u"Привет"}, {CP_MACINTOSH, u"Café"}};
  for (const auto& row : held) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(toWide(row.id, toNarrow(row.id, row.text)), row.text);
    EXPECT_EQ(fromUtf8(toUtf8(row.text)), row.text);
  }
}

TEST(CodePage, CaseFoldingComparesIgnoringCase) {
  const struct {
    const OdChar* first;
    const OdChar* second;
    int sign;
  } rows[] = {
      {u"Abc", u"aBC", 0}, {u"ÉTÉ", u"été", 0}, {u"abc", u"abd", -1},  {u"ab", u"ABC", -1},
      {u"A_B", u"AB", -1}, {nullptr, u"", 0},   {u"中文", u"中文", 0}, {u"b", nullptr, 1},
  };
  for (const auto& row : rows) {
    const int result = odrxCompareNoCase(row.first, row.second);
    EXPECT_EQ((result > 0) - (result < 0), row.sign);
  }
  // The inline "less" answers as the comparison, both ways: units between the cases ('[' to '`'),
  // a case pair after an equal part, a non-ASCII unit after ASCII ones, a unit whose lower case is
  // ASCII (the Kelvin sign, U+212A), a text ending first and null texts.
  const OdChar* texts[] = {u"Abc", u"aBC", u"abd", u"_a",  u"Za",  u"za",   u"[",
                           u"`",   u"A_B", u"AB",  u"ÉTÉ", u"été", u"abÉ",  u"abé",
                           u"abK", u"abk", u"abL", u"",    u"a",   u"中文", nullptr};
  for (const OdChar* first : texts) {
    for (const OdChar* second : texts) {
      SCOPED_TRACE(::testing::Message() << (first ? OdString(first).ansiChars() : "null") << " / "
                                        << (second ? OdString(second).ansiChars() : "null"));
      EXPECT_EQ(odrxLessNoCase(first, second), odrxCompareNoCase(first, second) < 0);
      EXPECT_EQ(OdLessNoCase()(first, second), odrxCompareNoCase(first, second) < 0);
    }
  }
  EXPECT_EQ(odrxCompareNoCase(u"ABx", 2, u"aby", 2), 0);
  EXPECT_LT(odrxCompareNoCase(u"A\0b", 2, u"a\0c", 3), 0);
  EXPECT_EQ(odrxToUpper(u'é'), u'É');
  EXPECT_EQ(odrxToLower(u'Σ'), u'σ');
  EXPECT_EQ(odrxToUpper(u'1'), u'1');
}

struct Name {
  std::u16string text;
  const OdChar* wideChars() const { return text.c_str(); }
};

TEST(CodePage, LessNoCaseOrdersDictionaryKeys) {
  std::map<Name, int, lessnocase<Name>> byName;
  byName[{u"b"}] = 1;
  byName[{u"A"}] = 2;
  byName[{u"c"}] = 3;
  byName[{u"B"}] = 4;
  ASSERT_EQ(byName.size(), 3u);
  auto it = byName.begin();
  EXPECT_EQ(it->first.text, u"A");
  EXPECT_EQ((++it)->first.text, u"b");
  EXPECT_EQ(it->second, 4);
  std::map<const OdChar*, int, OdLessNoCase> byPointer{{u"Layer", 1}};
  EXPECT_EQ(byPointer.count(u"LAYER"), 1u);
}

} // namespace
