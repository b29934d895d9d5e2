/*
 * Exercises the profile calls GetPrivateProfileStringW, GetPrivateProfileIntW and
 * WritePrivateProfileStringW against real files in a temporary folder. Reading tests put exact
 * bytes on disk, query them through the API and compare the returned text. Writing tests call the
 * API and compare the whole file byte by byte, so an unwanted change of encoding, line ending or
 * neighbouring line shows up. Failing calls are followed at once by a look at GetLastError, before
 * another call can replace the code.
 */
#include "platform/win32/profile/WinProfile.h"

#include "platform/win32/file/WinFile.h"

#include "CodePageFixture.h"
#include "TestProfileFolders.h"

#include <gtest/gtest.h>

#include <clocale>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include <locale.h>

namespace {

// "公告" (announcement) in the encodings a profile file may have.
const std::string kUtf8Notice = "\xE5\x85\xAC\xE5\x91\x8A";
// The same two characters in code page 936, two bytes each. 0xB9 cannot begin a UTF-8 sequence, so
// a reader that tries UTF-8 first has to reject these bytes and fall back to the ANSI code page.
const std::string kCp936Notice = "\xB9\xAB\xB8\xE6";

// Writes each UTF-16 unit low byte first: U+516C becomes 6C 51. No byte-order mark is added, so
// callers put "\xFF\xFE" in front themselves.
std::string utf16Le(const std::string& utf8) {
  std::string bytes;
  for (const char16_t unit : utf16(utf8)) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// GoogleTest builds a new fixture object for each test, so files written by one test are not seen
// by the next.
class IniProfile : public ::testing::Test {
protected:
  std::u16string file(const std::string& name) { return utf16(m_folder / name); }

  // Builds the result from the returned count, not up to the first null, because the section and
  // key lists contain nulls between names. The default "<default>" lets a test tell a missing key
  // from one with an empty value.
  std::u16string read(const char16_t* section, const char16_t* key, const std::u16string& file,
                      const char16_t* defaultValue = u"<default>", DWORD* length = nullptr) {
    char16_t buffer[512];
    const DWORD copied =
        GetPrivateProfileStringW(section, key, defaultValue, buffer, 512, file.c_str());
    if (length)
      *length = copied;
    return std::u16string(buffer, copied);
  }

  TemporaryFolder m_folder;
};

TEST_F(IniProfile, DecodesByByteOrderMarkThenUtf8ThenTheAnsiCodePage) {
  // The code page matters for cp936.ini, which has neither a mark nor valid UTF-8. utf8.ini has no
  // mark either and must still be read as UTF-8 while 936 is active.
  const AnsiCodePage chinese(936);
  struct Row {
    const char* name;
    std::string bytes;
  };
  const std::string text = "[LumdexPlus]\r\nADVMES0=" + kUtf8Notice + "\r\n";
  const Row rows[] = {
      {"utf16.ini", "\xFF\xFE" + utf16Le(text)},
      {"utf8bom.ini", "\xEF\xBB\xBF" + text},
      {"utf8.ini", text},
      {"cp936.ini", "[LumdexPlus]\r\nADVMES0=" + kCp936Notice + "\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    writeFileBytes(m_folder / row.name, row.bytes);
    EXPECT_EQ(read(u"LumdexPlus", u"ADVMES0", file(row.name)), utf16(kUtf8Notice));
  }
}

TEST_F(IniProfile, LooksUpByWindowsRules) {
  // Each line sets up one rule. Blanks around names and values are dropped, while a matching pair
  // of quotes protects the blanks inside it. A lone opening quote stays in the value. The second
  // "device name" and the second "[config]" differ from the earlier ones only in case, so they are
  // duplicates that must lose to the first.
  writeFileBytes(m_folder / "a.ini", "; comment=not a key\n"
                                     "[Config]\n"
                                     "  Device Name  =  DWG To PDF.pc3  \n"
                                     "Quoted=\" padded \"\n"
                                     "Single='x'\n"
                                     "Half=\"open\n"
                                     "device name=second\n"
                                     "Empty=\n"
                                     "[config]\n"
                                     "Late=never seen\n"
                                     "[Other]\n"
                                     "Key=other\n");
  const std::u16string a = file("a.ini");
  struct Row {
    const char16_t* section;
    const char16_t* key;
    const char16_t* expected;
  };
  const Row rows[] = {
      {u"CONFIG", u"device NAME", u"DWG To PDF.pc3"}, // case, blanks, first match
      {u"Config", u"Quoted", u" padded "},
      {u"Config", u"Single", u"x"},
      {u"Config", u"Half", u"\"open"},
      {u"Config", u"Empty", u""},
      {u"Config", u"Late", u"<default>"}, // only the first section of a name counts
      {u"Config", u"Key", u"<default>"},
      {u"Other", u"key", u"other"},
      {u"Missing", u"Key", u"<default>"},
      {u"Config", u"; comment", u"<default>"},
  };
  for (const Row& row : rows) {
    // Narrows the key unit by unit for the trace, which works because the keys in the table are
    // plain ASCII.
    SCOPED_TRACE(std::string(row.key, row.key + std::char_traits<char16_t>::length(row.key)));
    EXPECT_EQ(read(row.section, row.key, a), row.expected);
  }
  // A default loses its trailing blanks but keeps the leading ones.
  EXPECT_EQ(read(u"Config", u"Nothing", a, u"  kept  "), u"  kept");
  // A null default counts as an empty string.
  EXPECT_EQ(read(u"Config", u"Nothing", a, nullptr), u"");
  // A missing file still yields the default; only the last error tells it from a missing key.
  EXPECT_EQ(read(u"Config", u"Key", file("missing.ini")), u"<default>");
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A name without a folder would be the Windows folder's profile.
  EXPECT_EQ(read(u"Config", u"Key", u"win.ini"), u"<default>");
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  // The lists: section names, then the keys of one section.
  DWORD length = 0;
  // The explicit length keeps the embedded nulls: 7 units for "Config", 7 for "config" and 6 for
  // "Other", each with its terminator, make 20. Both spellings are listed although a lookup
  // reaches only the first.
  EXPECT_EQ(read(nullptr, nullptr, a, nullptr, &length),
            std::u16string(u"Config\0config\0Other\0", 20));
  EXPECT_EQ(read(u"other", nullptr, a, nullptr, &length), std::u16string(u"Key\0", 4));
  // A missing section gives an empty list, not an error text or a default.
  EXPECT_EQ(read(u"Missing", nullptr, a, nullptr, &length), u"");
}

TEST_F(IniProfile, CutsWhatDoesNotFit) {
  // 300 characters cannot fit the 260-unit buffer, so 259 are copied and the last unit holds the
  // terminator.
  const std::string value(300, 'v');
  writeFileBytes(m_folder / "long.ini", "[LumdexPlus]\nADVMES0=" + value + "\n[B]\n");
  char16_t buffer[260];
  EXPECT_EQ(GetPrivateProfileStringW(u"LumdexPlus", u"ADVMES0", u"", buffer, 260,
                                     file("long.ini").c_str()),
            259u);
  EXPECT_EQ(std::u16string(buffer), std::u16string(259, u'v'));
  // The default is cut by the same rule as a value: 4 units hold "def" and a terminator.
  EXPECT_EQ(GetPrivateProfileStringW(u"LumdexPlus", u"Missing", u"default", buffer, 4,
                                     file("long.ini").c_str()),
            3u);
  EXPECT_EQ(std::u16string(buffer), u"def");
  // A list is cut with two terminators and answers size - 2.
  char16_t list[8] = {};
  // The full list, "LumdexPlus" and "B" with their terminators, needs 13 units before the closing
  // null. With 8 units there is room for 6 characters and two nulls.
  EXPECT_EQ(GetPrivateProfileStringW(nullptr, nullptr, nullptr, list, 8, file("long.ini").c_str()),
            6u);
  // Compares all 8 units, since a comparison up to the first null would not notice a missing
  // second terminator.
  EXPECT_EQ(std::u16string(list, 8), std::u16string(u"Lumdex\0\0", 8));
  // With size 0 there is no room even for a terminator, so the answer is 0.
  EXPECT_EQ(GetPrivateProfileStringW(nullptr, nullptr, nullptr, list, 0, file("long.ini").c_str()),
            0u);
}

// Parsing skips leading blanks and stops at the first character that is not a digit, so " 12ab"
// gives 12. A sign is not a digit, hence 0 for -3 and +5. Quotes are removed before parsing, so
// "7" in quotes gives 7. The default 42 is for a missing key only: a key that is empty or holds no
// number gives 0.
TEST_F(IniProfile, IntegersReadLeadingDigits) {
  writeFileBytes(m_folder / "n.ini", "[LumdexPlus]\nA=12\nB= 12ab\nC=-3\nD=+5\nE=abc\nF=\n"
                                     "G=\"7\"\n");
  const std::u16string n = file("n.ini");
  const struct {
    const char16_t* key;
    UINT expected;
  } rows[] = {{u"A", 12}, {u"B", 12}, {u"C", 0}, {u"D", 0},
              {u"E", 0},  {u"F", 0},  {u"G", 7}, {u"Missing", 42}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(GetPrivateProfileIntW(u"lumdexplus", row.key, 42, n.c_str()), row.expected);
  }
}

TEST_F(IniProfile, WritesChangeOnlyTheirLineAndKeepTheEncoding) {
  // A null value deletes the key, and a null key deletes the whole section. The last field is the
  // complete file expected after the step.
  struct Step {
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
    const char* after;
  };
  // The steps build on each other, so their order matters. A changed key keeps the spelling it has
  // in the file: "DEVICE" updates "Device". A new key goes below the last entry of its section,
  // ahead of the blank line before "[Other]". A new section goes to the end, after the unfinished
  // line "x=1" has been given its CR LF. Deleting a section that does not exist succeeds and
  // changes nothing.
  const Step steps[] = {
      {u"config", u"DEVICE", u"None",
       "; 打印设置\r\n[Config]\r\nDevice=None\r\nScale=1\r\n\r\n"
       "[Other]\r\nx=1"},
      {u"Config", u"Offset", u"2.5000",
       "; 打印设置\r\n[Config]\r\nDevice=None\r\nScale=1\r\n"
       "Offset=2.5000\r\n\r\n[Other]\r\nx=1"},
      {u"New", u"Key", u"新",
       "; 打印设置\r\n[Config]\r\nDevice=None\r\nScale=1\r\n"
       "Offset=2.5000\r\n\r\n[Other]\r\nx=1\r\n[New]\r\nKey=新\r\n"},
      {u"Config", u"Scale", nullptr,
       "; 打印设置\r\n[Config]\r\nDevice=None\r\n"
       "Offset=2.5000\r\n\r\n[Other]\r\nx=1\r\n[New]\r\nKey=新\r\n"},
      {u"other", nullptr, nullptr,
       "; 打印设置\r\n[Config]\r\nDevice=None\r\n"
       "Offset=2.5000\r\n\r\n[New]\r\nKey=新\r\n"},
      {u"Absent", nullptr, nullptr,
       "; 打印设置\r\n[Config]\r\nDevice=None\r\n"
       "Offset=2.5000\r\n\r\n[New]\r\nKey=新\r\n"},
  };
  // Starts with a comment, CR LF line ends, a blank line between sections and no line end after
  // "x=1", so that each of these has to survive the edits or be handled by them.
  const std::string start = "; 打印设置\r\n[Config]\r\nDevice=DWG To PDF.pc3\r\nScale=1\r\n\r\n"
                            "[Other]\r\nx=1";
  const struct {
    const char* name;
    std::string bom;
    bool wide;
  } encodings[] = {{"plain.ini", "", false}, {"wide.ini", "\xFF\xFE", true}};
  for (const auto& encoding : encodings) {
    SCOPED_TRACE(encoding.name);
    const std::string path = m_folder / encoding.name;
    // Puts a text into the encoding of the current pass, mark included, so one table of steps
    // serves both files.
    const auto encoded = [&](const std::string& text) {
      return encoding.bom + (encoding.wide ? utf16Le(text) : text);
    };
    writeFileBytes(path, encoded(start));
    for (const Step& step : steps) {
      SCOPED_TRACE(step.after);
      // Stops at the first failed write, because the later steps expect its result in the file.
      ASSERT_TRUE(
          WritePrivateProfileStringW(step.section, step.key, step.value, utf16(path).c_str()));
      EXPECT_EQ(fileBytes(path), encoded(step.after));
    }
  }
}

TEST_F(IniProfile, WritingMakesNewFilesAndRefusesWhatItCannotKeep) {
  // The file does not exist yet, so the first write has to create it. As the bytes below show, a
  // new file gets LF line ends and UTF-8 without a mark.
  const std::u16string fresh = file("PlotConfig.ini");
  ASSERT_TRUE(
      WritePrivateProfileStringW(u"Config", u"PlotStyle", u"monochrome.ctb", fresh.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(u"Config", u"Name", u"横向", fresh.c_str()));
  EXPECT_EQ(fileBytes(m_folder / "PlotConfig.ini"),
            "[Config]\nPlotStyle=monochrome.ctb\nName=\xE6\xA8\xAA\xE5\x90\x91\n");

  // A full disk leaves the old file whole, and no temporary file behind.
  const std::string before = fileBytes(m_folder / "PlotConfig.ini");
  {
    // The limit equals the present size, so a version with one more line cannot be written in
    // full. The inner scope ends the limit before the later writes, which need room.
    const FileSizeLimit full(before.size());
    EXPECT_FALSE(WritePrivateProfileStringW(u"Config", u"More", u"data", fresh.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  }
  EXPECT_EQ(fileBytes(m_folder / "PlotConfig.ini"), before);
  // Counts the entries of the folder; the single one is PlotConfig.ini, so a leftover temporary
  // file would make it 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.path()),
                          std::filesystem::directory_iterator()),
            1);

  // A file in the ANSI code page stays in it.
  const AnsiCodePage chinese(936);
  writeFileBytes(m_folder / "cp936.ini", "[A]\nOld=" + kCp936Notice + "\n");
  // The value arrives as UTF-16 and must be stored as the four code page bytes, like the line
  // above it, without turning the file into UTF-8.
  ASSERT_TRUE(WritePrivateProfileStringW(u"A", u"New", utf16(kUtf8Notice).c_str(),
                                         file("cp936.ini").c_str()));
  EXPECT_EQ(fileBytes(m_folder / "cp936.ini"),
            "[A]\nOld=" + kCp936Notice + "\nNew=" + kCp936Notice + "\n");

  // Nor does it take what the code page lacks ("ก", "한") as question marks.
  const std::string cp936 = fileBytes(m_folder / "cp936.ini");
  // The unencodable character sits in the value, then in the key, then in the section name, as
  // each of them ends up in the file.
  for (const auto& [section, key, value] :
       {std::tuple{u"A", u"Thai", u"5 \u0E01"}, std::tuple{u"A", u"\uD55C", u"1"},
        std::tuple{u"\uD55C", u"Key", u"1"}}) {
    // Clears the error so that the code left by the previous pass cannot satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringW(section, key, value, file("cp936.ini").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  }
  EXPECT_EQ(fileBytes(m_folder / "cp936.ini"), cp936);

  // A key whose line would read back as a section, a comment or another key is refused.
  for (const char16_t* key : {u"[x", u";x", u"k=x", u"  [x"}) {
    // The key with blanks before "[x" is in the list because reading drops leading blanks, which
    // would turn its line into a section header.
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringW(u"A", key, u"v", fresh.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(fileBytes(m_folder / "PlotConfig.ini"), before);
  // The same characters are harmless elsewhere. The line "x[;]==;[" splits at its first "=", so
  // the key is "x[;]" and the value "=;[".
  ASSERT_TRUE(WritePrivateProfileStringW(u"A", u"x[;]", u"=;[", fresh.c_str()));
  EXPECT_EQ(read(u"A", u"x[;]", fresh), u"=;[");

  // A missing folder is not created for the caller.
  EXPECT_FALSE(WritePrivateProfileStringW(u"A", u"B", u"C", file("missing/x.ini").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // Written as it is, this value would end its line and add a key X of its own. The last check of
  // the test looks for that key.
  EXPECT_FALSE(WritePrivateProfileStringW(u"A", u"B", u"line\r\nX=injected", fresh.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Writing treats a name without a folder as reading does: no such file.
  EXPECT_FALSE(WritePrivateProfileStringW(u"A", u"B", u"C", u"win.ini"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(read(u"A", u"X", fresh), u"<default>");
}

TEST_F(IniProfile, NumbersPassUnchangedUnderACommaDecimalLocale) {
  const locale_t german = ::newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
  ASSERT_NE(german, locale_t(nullptr)) << "the de_DE.UTF-8 locale comes with install-deps.sh";
  // uselocale switches the calling thread only and returns the earlier locale, which is needed to
  // switch back.
  const locale_t previous = ::uselocale(german);
  // Makes sure that the decimal comma is in force; without it the checks below would pass and
  // prove nothing.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  const std::u16string ini = file("PlotConfig.ini");
  // From here on the checks are EXPECT, so a failure still reaches the lines that restore and free
  // the locale.
  EXPECT_TRUE(WritePrivateProfileStringW(u"Config", u"OffsetX", u"12.5000", ini.c_str()));
  EXPECT_TRUE(WritePrivateProfileStringW(u"Config", u"Count", u"1234", ini.c_str()));
  // The text must come back unit for unit, with its point and its trailing zeros.
  EXPECT_EQ(read(u"Config", u"OffsetX", ini), u"12.5000");
  EXPECT_EQ(GetPrivateProfileIntW(u"Config", u"Count", 0, ini.c_str()), 1234u);
  ::uselocale(previous);
  ::freelocale(german);
}

} // namespace
