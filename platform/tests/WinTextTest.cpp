/*
 * Tests the Win32 text calls: conversion between code pages and UTF-16, code page queries, the
 * MLang font link, and case comparison and mapping. toWide and toNarrow run the two-call protocol,
 * size first and data second, and hand back an empty string when the size call fails. The ANSI
 * code page and the failure hook are process-wide state shared by the tests, so a test that
 * changes them does so through a scoped object or resets them by hand. Tests that use CP_ACP
 * without setting it count on 936.
 */
#include "platform/win32/text/WinText.h"
#include "platform/win32/com/WinCom.h"
#include "platform/win32/text/WinCase.h"
#include "platform/win32/text/WinMLang.h"

#include "platform/tests/CodePageFixture.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

// The explicit length keeps zero bytes and adds no terminator. Failure and empty input both give
// an empty string; otherwise the second call must fill exactly the size the first announced.
std::u16string toWide(UINT codePage, const std::string& bytes) {
  const int size =
      MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string wide(static_cast<size_t>(std::max(size, 0)), u'\0');
  if (size > 0) {
    EXPECT_EQ(MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()),
                                  wide.data(), size),
              size);
  }
  return wide;
}

// defaultUsed goes to both calls and may be null. For UTF-8 it must be null, because the call
// rejects a pointer there.
std::string toNarrow(UINT codePage, const std::u16string& wide, BOOL* defaultUsed) {
  const int size = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, defaultUsed);
  std::string bytes(static_cast<size_t>(std::max(size, 0)), '\0');
  if (size > 0) {
    EXPECT_EQ(WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                  bytes.data(), size, nullptr, defaultUsed),
              size);
  }
  return bytes;
}

// Bytes and units differ in number: in the 932 row, 82 A0 is one character and B1 alone is
// another, so 3 bytes give 2 units, while the 4 UTF-8 bytes give one character as a surrogate
// pair.
TEST(WinCodePage, MultiByteToWideCharConvertsByCodePage) {
  struct Row {
    UINT codePage;
    std::string bytes;
    std::u16string wide;
  } rows[] = {
      {936, "\xD6\xD0\xCE\xC4", u"中文"},
      {932, "\x82\xA0\xB1", u"あｱ"},
      {949, "\xB0\xA1", u"가"},
      {950, "\xA4\xA4", u"中"},
      {1361, "\x88\x61", u"가"},
      {1252, "\xE9\x80", u"é€"},
      {28597, "\xE1", u"α"},
      {10000, "\x8E", u"é"},
      {CP_UTF8, "\xF0\x9F\x98\x80", u"\U0001F600"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.codePage);
    EXPECT_EQ(toWide(row.codePage, row.bytes), row.wide);
  }
}

TEST(WinCodePage, MultiByteToWideCharFailsOnUndefinedOrCutBytes) {
  WCHAR wide[8];
  // 0xFF is no character of 936; a lead byte at the end has lost its trail byte.
  for (const char* bytes : {"a\xFF", "a\xD6"}) {
    SCOPED_TRACE(bytes);
    SetLastError(0);
    // The letter before the bad byte would convert by itself, so a result of 0 shows that one bad
    // byte fails the whole text.
    EXPECT_EQ(MultiByteToWideChar(936, 0, bytes, 2, wide, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  }
}

// The first literal is split after D0 because the letter a is a hexadecimal digit and would be
// read as part of the escape. That call counts 3 units: one for D6 D0, one for a and one for the
// terminator.
TEST(WinCodePage, MultiByteToWideCharFollowsSizeProtocol) {
  // -1 counts the terminator.
  EXPECT_EQ(MultiByteToWideChar(936, 0,
                                "\xD6\xD0"
                                "a",
                                -1, nullptr, 0),
            3);
  WCHAR small[1];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(936, 0, "ab", 2, small, 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(MultiByteToWideChar(936, 0, nullptr, 2, small, 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(MultiByteToWideChar(12345, 0, "a", 1, small, 1), 0);

  // UTF-8 of ASCII bytes alone follows the same protocol, a zero byte and the terminator included.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "user", -1, nullptr, 0), 5);
  WCHAR wide[8] = {};
  // With -1 the input ends at its first zero, so two letters and a terminator make 3 units and the
  // r is not read. The explicit length 4 below carries on past the zero.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "us\0r", -1, wide, 8), 3);
  EXPECT_EQ(std::u16string(wide, 3), std::u16string(u"us\0", 3));
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab\0c", 4, wide, 8), 4);
  EXPECT_EQ(std::u16string(wide, 4), std::u16string(u"ab\0c", 4));
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", 2, small, 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(toWide(CP_UTF8, "a\x7F\xC3\xA9"), u"a\u007F\u00E9");
  // A system that cannot convert refuses UTF-8 as well.
  SetCodePageConversionFailure(true);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", 2, wide, 8), 0);
  // Has to be switched off again, since the setting outlives the test and would make later
  // conversions fail.
  SetCodePageConversionFailure(false);
}

TEST(WinCodePage, WideCharToMultiByteUsesDefaultCharacter) {
  struct Row {
    UINT codePage;
    std::u16string wide;
    std::string bytes;
    BOOL defaultUsed;
  } rows[] = {
      {936, u"中a",
       "\xD6\xD0"
       "a",
       FALSE},
      {1252, u"é", "\xE9", FALSE},
      {1252, u"a中b", "a?b", TRUE},
      // A surrogate pair the code page lacks is one character, so one default character.
      {936, u"\U0001F600x", "?x", TRUE},
      {1252, u"\xD800x", "?x", TRUE},
      {1252, u"x\xDC00", "x?", TRUE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    // Neither TRUE nor FALSE, so the comparison below shows that the call wrote the flag even in
    // rows where nothing was replaced.
    BOOL defaultUsed = 2;
    EXPECT_EQ(toNarrow(row.codePage, row.wide, &defaultUsed), row.bytes);
    EXPECT_EQ(defaultUsed, row.defaultUsed);
  }
}

TEST(WinCodePage, WideCharToMultiByteUtf8) {
  EXPECT_EQ(toNarrow(CP_UTF8, u"\U0001F600€", nullptr), "\xF0\x9F\x98\x80\xE2\x82\xAC");
  // Lone surrogates have no UTF-8 form.
  EXPECT_EQ(toNarrow(CP_UTF8, u"\xD800", nullptr), "\xEF\xBF\xBD");
  BOOL defaultUsed = FALSE;
  char bytes[4];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 4, nullptr, &defaultUsed), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(WinCodePage, AnsiCodePageIsAProcessSetting) {
  EXPECT_EQ(GetACP(), 936u);
  EXPECT_EQ(toWide(CP_ACP, "\xD6\xD0"), u"中");
  {
    // Holds for this block: CP_ACP and CP_THREAD_ACP follow it, and the OEM code page becomes 437
    // with it. After the closing brace 936 is back.
    AnsiCodePage western(1252);
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 437u);
    EXPECT_EQ(toWide(CP_ACP, "\xE9"), u"é");
    EXPECT_EQ(toWide(CP_THREAD_ACP, "\xE9"), u"é");
  }
  EXPECT_EQ(GetACP(), 936u);
}

// Many rows sit on the edges of lead byte ranges. In 932 these are 81 to 9F and E0 to FC, with
// single-byte characters between them, and in 1361 bytes such as D4 and DF fall into gaps. 1252
// has no lead bytes, and CP_ACP stands for 936 here, where 81 is one.
TEST(WinCodePage, LeadBytesOfDoubleByteCodePages) {
  struct Row {
    UINT codePage;
    BYTE byte;
    BOOL lead;
  } rows[] = {
      {932, 0x80, FALSE},  {932, 0x81, TRUE},   {932, 0x9F, TRUE},    {932, 0xA0, FALSE},
      {932, 0xDF, FALSE},  {932, 0xE0, TRUE},   {932, 0xFC, TRUE},    {932, 0xFD, FALSE},
      {936, 0x80, FALSE},  {936, 0x81, TRUE},   {936, 0xFE, TRUE},    {936, 0xFF, FALSE},
      {949, 0xA0, TRUE},   {950, 0xFE, TRUE},   {1361, 0x83, FALSE},  {1361, 0x84, TRUE},
      {1361, 0xD4, FALSE}, {1361, 0xD8, TRUE},  {1361, 0xDF, FALSE},  {1361, 0xF9, TRUE},
      {1361, 0xFA, FALSE}, {1252, 0x81, FALSE}, {CP_ACP, 0x81, TRUE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.codePage << " " << int(row.byte));
    EXPECT_EQ(IsDBCSLeadByteEx(row.codePage, row.byte), row.lead);
  }
}

TEST(WinCodePage, ValidCodePagesAreThoseTheConverterKnows) {
  for (UINT codePage : {437u, 850u, 866u, 874u, 932u, 936u, 949u, 950u, 1250u, 1258u, 1361u, 10000u,
                        20127u, 28591u, 28599u, 65001u})
    EXPECT_TRUE(IsValidCodePage(codePage)) << codePage;
  for (UINT codePage : {1200u, 12345u, 28600u, 870u})
    EXPECT_FALSE(IsValidCodePage(codePage)) << codePage;
}

// The check answers without the converter: its answer must be the converter's, a code page being
// valid exactly when text converts through it.
TEST(WinCodePage, ValidExactlyWhenTextConverts) {
  std::vector<UINT> codePages;
  for (UINT codePage = 0; codePage <= 1400; ++codePage)
    codePages.push_back(codePage);
  // Each start covers 21 numbers with a valid page among them, such as 9990 to 10010 around 10000,
  // so neighbours that must be refused are tried too.
  for (UINT first : {9990u, 20120u, 28580u, 65000u})
    for (UINT codePage = first; codePage <= first + 20; ++codePage)
      codePages.push_back(codePage);
  for (UINT codePage : codePages) {
    WCHAR wide[2];
    const bool converts = MultiByteToWideChar(codePage, 0, "a", 1, wide, 2) == 1;
    EXPECT_EQ(IsValidCodePage(codePage) == TRUE, converts) << codePage;
  }
}

// ASCII text spares the converter where a code page keeps it: in every valid code page the
// ASCII bytes and units convert as the converter itself converts them, those of code pages that
// hold other characters there (864, 1361) included, and back where it keeps them.
TEST(WinCodePage, AsciiConvertsAsTheConverterConvertsIt) {
  std::string ascii;
  std::u16string asciiWide;
  for (char16_t unit = 1; unit < 0x80; ++unit) {
    ascii.push_back(static_cast<char>(unit));
    asciiWide.push_back(unit);
  }
  // From 4 on: the lower ones stand for the system's code pages.
  std::vector<UINT> codePages;
  for (UINT codePage = 4; codePage <= 1400; ++codePage)
    codePages.push_back(codePage);
  for (UINT codePage : {10000u, 20127u, 28591u, 28594u, 28596u, 28599u, 65001u})
    codePages.push_back(codePage);
  int compared = 0;
  for (UINT codePage : codePages) {
    if (!IsValidCodePage(codePage))
      continue;
    SCOPED_TRACE(codePage);
    // UTF-8 is tested before the ISO range, because 65001 is above 28590 too and would become
    // ISO-8859-36411. As examples, 28591 gives ISO-8859-1 and 437 gives CP437.
    const std::string name = codePage == 1361    ? std::string("JOHAB")
                             : codePage == 10000 ? std::string("MACINTOSH")
                             : codePage == 20127 ? std::string("ASCII")
                             : codePage == 65001 ? std::string("UTF-8")
                             : codePage > 28590  ? "ISO-8859-" + std::to_string(codePage - 28590)
                                                 : "CP" + std::to_string(codePage);
    const iconv_t converter = iconv_open("UTF-16LE", name.c_str());
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1)) << name;
    // Room for twice the 127 characters, which iconv counts as 508 bytes. With 127 units written,
    // 254 bytes are left, so the length becomes 254 less 127, or 127. A failed conversion leaves
    // an empty string, which is also what toWide returns on failure.
    std::u16string expected(ascii.size() * 2, u'\0');
    char* in = ascii.data();
    size_t inLeft = ascii.size();
    char* out = reinterpret_cast<char*>(expected.data());
    size_t outLeft = expected.size() * sizeof(char16_t);
    // A converter that holds back a unit for what may combine with it (1258) gives it at the end.
    const bool converted =
        iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) &&
        iconv(converter, nullptr, nullptr, &out, &outLeft) != static_cast<size_t>(-1);
    iconv_close(converter);
    // Bytes the code page lacks fail the whole text.
    expected.resize(converted ? expected.size() - outLeft / sizeof(char16_t) : 0);
    EXPECT_EQ(toWide(codePage, ascii), expected);
    // The units back, in a code page that keeps them.
    if (expected == asciiWide) {
      BOOL defaultUsed = TRUE;
      EXPECT_EQ(toNarrow(codePage, asciiWide, codePage == CP_UTF8 ? nullptr : &defaultUsed), ascii);
      // For UTF-8 a null pointer was passed, so the variable keeps its starting TRUE; elsewhere
      // the call must have set it to FALSE.
      EXPECT_EQ(defaultUsed, codePage == CP_UTF8 ? TRUE : FALSE);
    }
    ++compared;
  }
  // Guards against a pass in which nearly every code page was skipped as invalid.
  EXPECT_GT(compared, 40);
}

// A character converted on its own again and again is answered as the first time, for the code
// page it is converted in now: the ANSI code page's change and the failure hook are followed, and
// the size protocol holds for an answer kept.
TEST(WinCodePage, RepeatedCharactersFollowTheCodePage) {
  // Later rounds repeat conversions already made in the first. E9 is é in 1252 and й in 1251, both
  // asked for as CP_ACP, so an answer kept under that name and not under the code page in force
  // would be wrong here.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    {
      AnsiCodePage western(1252);
      EXPECT_EQ(toWide(CP_ACP, "\xE9"), u"é");
      BOOL defaultUsed = TRUE;
      EXPECT_EQ(toNarrow(CP_ACP, u"é", &defaultUsed), "\xE9");
      EXPECT_FALSE(defaultUsed);
      EXPECT_EQ(toNarrow(CP_ACP, u"中", &defaultUsed), "?");
      EXPECT_TRUE(defaultUsed);
    }
    {
      AnsiCodePage cyrillic(1251);
      EXPECT_EQ(toWide(CP_ACP, "\xE9"), u"й");
      EXPECT_EQ(toNarrow(CP_ACP, u"й", nullptr), "\xE9");
      EXPECT_EQ(toWide(CP_ACP, "\x98"), u"") << "undefined in 1251";
    }
    EXPECT_EQ(toWide(936, "\xD6\xD0"), u"中");
    EXPECT_EQ(toNarrow(936, u"中", nullptr), "\xD6\xD0");
    char one[1];
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(936, 0, u"中", 1, one, 1, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    {
      // The same conversions worked a few lines above, so this shows that the hook takes effect
      // even where an earlier answer could be reused.
      ConversionFailure failure;
      WCHAR wide[2];
      EXPECT_EQ(MultiByteToWideChar(936, 0, "\xD6\xD0", 2, wide, 2), 0);
      EXPECT_EQ(WideCharToMultiByte(936, 0, u"中", 1, one, 1, nullptr, nullptr), 0);
    }
  }
}

TEST(WinCodePage, FailureHookMakesEveryCodePageUnknown) {
  {
    ConversionFailure failure;
    WCHAR wide[2];
    char bytes[2];
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", 1, wide, 2), 0);
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a", 1, bytes, 2, nullptr, nullptr), 0);
    EXPECT_FALSE(IsValidCodePage(1252));
    EXPECT_FALSE(IsDBCSLeadByteEx(932, 0x81));
  }
  EXPECT_TRUE(IsValidCodePage(1252));
}

struct FontLink {
  // A failed creation is recorded but does not stop the test, so a test has to check link before
  // using it. The member's null initializer runs before this body.
  FontLink() {
    EXPECT_EQ(CoCreateInstance(CLSID_CMultiLanguage, nullptr, CLSCTX_ALL, IID_IMLangFontLink2,
                               reinterpret_cast<void**>(&link)),
              S_OK);
  }
  ~FontLink() {
    if (link)
      link->Release();
  }
  IMLangFontLink2* link = nullptr;
};

TEST(WinCodePage, FontLinkFindsCodePagesThatHoldACharacter) {
  FontLink font;
  ASSERT_NE(font.link, nullptr);
  DWORD mask = 0;
  ASSERT_EQ(font.link->GetCharCodePages(u'中', &mask), S_OK);
  EXPECT_TRUE(mask & FS_CHINESESIMP);
  EXPECT_TRUE(mask & FS_JISJAPAN);
  EXPECT_FALSE(mask & FS_LATIN1);
  ASSERT_EQ(font.link->GetCharCodePages(u'\xD800', &mask), S_OK);
  EXPECT_EQ(mask, 0u);

  UINT codePage = 0;
  {
    AnsiCodePage western(1252);
    ASSERT_EQ(font.link->GetCharCodePages(u'é', &mask), S_OK);
    EXPECT_EQ(font.link->CodePagesToCodePage(mask, 0, &codePage), S_OK);
    EXPECT_EQ(codePage, 1252u);
    // The ANSI code page lacks it: the first of the fixed order that has it.
    ASSERT_EQ(font.link->GetCharCodePages(u'中', &mask), S_OK);
    EXPECT_EQ(font.link->CodePagesToCodePage(mask, 0, &codePage), S_OK);
    EXPECT_EQ(codePage, 932u);
  }
  // The ANSI code page (936) comes first when it holds the character.
  EXPECT_EQ(font.link->CodePagesToCodePage(mask, 0, &codePage), S_OK);
  // The mask is still that of 中 from the block above; with 936 in force again, the same mask gives
  // 936 where it gave 932.
  EXPECT_EQ(codePage, 936u);
  // The second argument is a code page the caller prefers, and it goes ahead of the ANSI one when
  // the mask holds it.
  EXPECT_EQ(font.link->CodePagesToCodePage(mask, 950, &codePage), S_OK);
  EXPECT_EQ(codePage, 950u);
  EXPECT_EQ(font.link->CodePagesToCodePage(0, 0, &codePage), E_FAIL);
}

TEST(WinCodePage, ComCreatesOnlyKnownClassesAndInterfaces) {
  // Starts as a non-null pointer, so the check for null shows that a failed creation clears it.
  void* object = &object;
  EXPECT_EQ(CoCreateInstance(IID_IMLangFontLink2, nullptr, CLSCTX_ALL, IID_IUnknown, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(
      CoCreateInstance(CLSID_CMultiLanguage, nullptr, CLSCTX_ALL, CLSID_CMultiLanguage, &object),
      E_NOINTERFACE);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  CoUninitialize();
}

// The direction of folding decides some results: the underscore is 5F, below b at 62 but above B
// at 42, so A_B would sort after AB if both were folded to capitals. A string that is the
// beginning of the other comes first.
TEST(WinCodePage, CompareStringIgnoringCase) {
  struct Row {
    const WCHAR* first;
    const WCHAR* second;
    DWORD flags;
    int result;
  } rows[] = {
      {u"abc", u"ABC", NORM_IGNORECASE, CSTR_EQUAL},
      {u"abc", u"ABC", 0, CSTR_GREATER_THAN},
      {u"ÉTÉ", u"été", NORM_IGNORECASE, CSTR_EQUAL},
      {u"ΑΒΓ", u"αβγ", NORM_IGNORECASE, CSTR_EQUAL},
      {u"ab", u"ABC", NORM_IGNORECASE, CSTR_LESS_THAN},
      {u"abd", u"ABC", NORM_IGNORECASE, CSTR_GREATER_THAN},
      // Folding to lower case puts the underscore before the letters.
      {u"A_B", u"AB", NORM_IGNORECASE, CSTR_LESS_THAN},
      {u"", u"", NORM_IGNORECASE, CSTR_EQUAL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << std::string(row.first, row.first + 1));
    EXPECT_EQ(CompareStringW(0, row.flags, row.first, -1, row.second, -1), row.result);
  }
  EXPECT_EQ(CompareStringW(0, NORM_IGNORECASE, u"abX", 2, u"ABY", 2), CSTR_EQUAL);
  EXPECT_EQ(CompareStringW(0, NORM_IGNORECASE, nullptr, -1, u"a", -1), 0);
}

// Sorting and ordered containers need this property from a comparison. The names mix letters
// differing in case, dotted and dotless i, digraphs with three case forms, a lone surrogate, and
// the signs [ and {, which lie on either side of the small letters. The loops try 21 names in 9261
// triples.
TEST(WinCodePage, CaseComparisonIsAStrictWeakOrdering) {
  std::vector<std::u16string> names = {u"b", u"A", u"a",  u"_x", u"Ab", u"aB", u"é",
                                       u"É", u"z", u"Z1", u"[",  u"{",  u"ǅ",  u"ǆ",
                                       u"Ǆ", u"ß", u"ı",  u"I",  u"i",  u"İ",  u"\xD800"};
  auto less = [](const std::u16string& a, const std::u16string& b) {
    return CompareStringW(0, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_LESS_THAN;
  };
  for (const auto& a : names) {
    EXPECT_FALSE(less(a, a));
    for (const auto& b : names) {
      if (less(a, b)) {
        EXPECT_FALSE(less(b, a));
      }
      const bool equivalent = !less(a, b) && !less(b, a);
      for (const auto& c : names) {
        if (less(a, b) && less(b, c)) {
          EXPECT_TRUE(less(a, c));
        }
        if (equivalent && !less(b, c) && !less(c, b)) {
          EXPECT_TRUE(!less(a, c) && !less(c, a));
        }
      }
    }
  }
}

TEST(WinCodePage, CharUpperAndLowerConvertInPlace) {
  std::u16string text = u"Straße été ΑΒΓ 中";
  EXPECT_EQ(CharUpperW(text.data()), text.data());
  // The ß stays, as its usual capital form SS has two letters and a conversion in place cannot
  // lengthen the text; 中 has no case.
  EXPECT_EQ(text, u"STRAßE ÉTÉ ΑΒΓ 中");
  CharLowerW(text.data());
  EXPECT_EQ(text, u"straße été αβγ 中");
  // A value below 0x10000 is one character.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(CharUpperW(reinterpret_cast<LPWSTR>(u'é'))),
            std::uintptr_t{u'É'});
}

} // namespace
