/*
 * Checks the substitute tables and the FontSubstitutes registry key that has to agree with them. A
 * SubstituteRow ties together the names programs ask for, the families that can replace them and
 * their font files. One test checks the tables on their own; the other works out the expected
 * substitute of each row from fontconfig and compares it with the values read from the key.
 */
#include "platform/fonts/internal/FontSubstitutes.h"
#include "platform/win32/WinFileName.h"
#include "platform/win32/registry/WinRegistry.h"
#include "platform/win32/text/WinCase.h"

#include "platform/fonts/tests/FontTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace fonttest;
using namespace lumdex::fonts;

// Compares without regard to case; a length of -1 means the string runs to its terminator.
bool sameName(const std::u16string& a, const std::u16string& b) {
  return lumdex::compareNoCase(a.c_str(), -1, b.c_str(), -1) == 0;
}

// Widens byte by byte, which is right for ASCII only.
std::u16string wide(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

// Whether fontconfig lists TrueType faces of the family.
bool installedTrueType(const char* family) {
  FcConfig* config = testConfig();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  // This filter is the difference from installedFamily: a family present only in another format
  // does not count.
  FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* set = FcFontList(config, pattern, objects);
  const bool found = set && set->nfont > 0;
  if (set)
    FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

std::map<std::u16string, std::u16string> substitutesKey() {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                          u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  std::map<std::u16string, std::u16string> values;
  for (DWORD index = 0;; ++index) {
    char16_t name[256];
    char16_t data[256];
    // Both sizes are set anew on each pass because the call overwrites them with the lengths it
    // used. The name is counted in characters, the data in bytes.
    DWORD nameChars = 256;
    DWORD bytes = sizeof data;
    if (RegEnumValueW(key, index, name, &nameChars, nullptr, nullptr, reinterpret_cast<BYTE*>(data),
                      &bytes) != ERROR_SUCCESS)
      break;
    values[name] = data;
  }
  RegCloseKey(key);
  return values;
}

TEST(FontSubstitutes, TableRowsAreWholeAndNamesUnique) {
  std::map<SubstituteRow, int> names, targets, regularFiles;
  std::vector<std::u16string> seen;
  for (const SubstituteName& entry : substituteNames()) {
    for (const std::u16string& other : seen)
      EXPECT_FALSE(sameName(other, entry.name)) << "a name in two rows";
    seen.push_back(entry.name);
    ++names[entry.row];
    // Comparing addresses shows that the lookup finds this very entry, not another with an equal
    // name.
    EXPECT_EQ(findSubstituteName(entry.name), &entry);
  }
  for (const SubstituteTarget& entry : substituteTargets())
    ++targets[entry.row];
  std::set<std::string> files;
  for (const SubstituteFile& entry : substituteFiles()) {
    EXPECT_TRUE(files.insert(entry.file).second) << entry.file;
    if (!entry.bold && !entry.italic)
      ++regularFiles[entry.row];
    EXPECT_EQ(findSubstituteFile(wide(entry.file)), &entry);
  }
  EXPECT_EQ(names.size(), targets.size()) << "every row has names and targets";
  // names[row] adds a zero entry for a row without names, so such a row fails here. The size
  // comparison above has to come first, since an added entry would change it.
  for (const auto& [row, count] : regularFiles)
    EXPECT_GE(names[row], 1) << "files belong to a row with names";
  EXPECT_NE(findSubstituteName(u"arial"), nullptr);
  EXPECT_NE(findSubstituteFile(u"SIMSUN.TTC"), nullptr);
  EXPECT_EQ(findSubstituteName(u"Tahoma"), nullptr);
}

TEST(FontSubstitutes, KeyNamesTheFirstInstalledTarget) {
  REQUIRE_FONT(liberationSans());
  REQUIRE_FONT(microHei());
  const std::map<std::u16string, std::u16string> key = substitutesKey();
  // The expectation of every row, from what fontconfig finds installed.
  std::map<SubstituteRow, std::u16string> expected;
  for (const SubstituteTarget& target : substituteTargets()) {
    // The first installed target in table order wins; once a row has an entry, later targets are
    // skipped.
    if (!expected.count(target.row) && installedTrueType(target.family))
      expected[target.row] = wide(target.family);
  }
  for (const SubstituteName& entry : substituteNames()) {
    const std::u16string name = entry.name;
    SCOPED_TRACE(static_cast<int>(entry.row));
    // Value names are the face name plus a character set: ANSI, default, GB2312 and Big5.
    for (const char16_t* charSet : {u",0", u",1", u",134", u",136"}) {
      const auto found = key.find(name + charSet);
      // An installed face of that name takes precedence over the table. Otherwise all four values
      // of a name, such as "Arial,0" to "Arial,136", give the same target, or are absent when the
      // row has none installed.
      if (installedFamily(lumdex::systemNameFromUtf16(name.c_str()).c_str())) {
        EXPECT_EQ(found, key.end()) << "an installed face needs no substitute";
      } else if (expected.count(entry.row)) {
        ASSERT_NE(found, key.end());
        EXPECT_EQ(found->second, expected[entry.row]);
      } else {
        EXPECT_EQ(found, key.end()) << "no target installed";
      }
    }
  }
  EXPECT_EQ(key.at(u"Arial,0"), u"Liberation Sans");
  EXPECT_EQ(key.at(u"MS Shell Dlg,0"), u"WenQuanYi Micro Hei");
  // Faces the table does not hold keep fontconfig's choice.
  EXPECT_EQ(key.count(u"Tahoma,0"), installedFamily("Tahoma") ? 0u : 1u);
}

} // namespace
