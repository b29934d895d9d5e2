#include "platform/win32/registry/WinRegistry.h"
#include "platform/win32/file/WinFile.h"
#include "platform/win32/registry/WinSystemInfo.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char16_t* const kFontsKey = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// Replaces the font keys' values for one test.
class FontValues {
public:
  FontValues(const std::vector<RegStringValue>& fonts,
             const std::vector<RegStringValue>& substitutes) {
    RegSetFontValuesForTesting(&fonts, &substitutes);
  }
  ~FontValues() { RegSetFontValuesForTesting(nullptr, nullptr); }
};

struct Value {
  std::u16string name;
  std::u16string data;
};

// Every value of the key, reading each with buffers exactly as large as needed.
std::vector<Value> allValues(HKEY key) {
  std::vector<Value> values;
  for (DWORD index = 0;; ++index) {
    std::u16string name(512, u'\0');
    DWORD nameChars = static_cast<DWORD>(name.size());
    DWORD type = 0, bytes = 0;
    std::vector<char16_t> data;
    LSTATUS status =
        RegEnumValueW(key, index, name.data(), &nameChars, nullptr, &type, nullptr, &bytes);
    if (status == ERROR_NO_MORE_ITEMS)
      break;
    EXPECT_EQ(status, ERROR_SUCCESS);
    data.resize(bytes / 2);
    nameChars = static_cast<DWORD>(name.size());
    status = RegEnumValueW(key, index, name.data(), &nameChars, nullptr, &type,
                           reinterpret_cast<BYTE*>(data.data()), &bytes);
    EXPECT_EQ(status, ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    name.resize(nameChars);
    values.push_back({name, std::u16string(data.data())});
  }
  return values;
}

TEST(Registry, KeysOpenInAnyLetterCaseAndByParts) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\MICROSOFT\\windows nt\\CurrentVersion\\",
                          0, KEY_READ, &key),
            ERROR_SUCCESS);
  HKEY fonts = nullptr;
  EXPECT_EQ(RegOpenKeyExW(key, u"Fonts\\", 0, KEY_READ, &fonts), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(fonts), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExW(key, u"FontSubstitutes", 0, KEY_READ, &fonts), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(fonts), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExW(key, u"Fonts\\Deeper", 0, KEY_READ, &fonts), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Other", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST(Registry, ValuesFollowTheBufferRules) {
  const FontValues injected(
      {{u"Arial (TrueType)", u"arial.ttf"}, {u"Arial Bold (TrueType)", u"arialbd.ttf"}},
      {{u"Helv,0", u"Arial"}});
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, KEY_READ, &key), ERROR_SUCCESS);

  char16_t name[8];
  DWORD nameChars = 8; // "Arial (TrueType)" needs 17
  char16_t data[32];
  DWORD bytes = sizeof data;
  DWORD type = REG_NONE;
  EXPECT_EQ(RegEnumValueW(key, 0, name, &nameChars, nullptr, &type, reinterpret_cast<BYTE*>(data),
                          &bytes),
            ERROR_MORE_DATA);
  char16_t longName[17];
  nameChars = 17;
  bytes = 4; // "arial.ttf" needs 20 bytes
  EXPECT_EQ(RegEnumValueW(key, 0, longName, &nameChars, nullptr, &type,
                          reinterpret_cast<BYTE*>(data), &bytes),
            ERROR_MORE_DATA);
  EXPECT_EQ(bytes, 20u);
  nameChars = 17;
  EXPECT_EQ(RegEnumValueW(key, 0, longName, &nameChars, nullptr, &type,
                          reinterpret_cast<BYTE*>(data), &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(nameChars, 16u);
  EXPECT_EQ(std::u16string(longName), u"Arial (TrueType)");
  EXPECT_EQ(std::u16string(data), u"arial.ttf");
  EXPECT_EQ(type, REG_SZ);
  nameChars = 8;
  EXPECT_EQ(RegEnumValueW(key, 2, name, &nameChars, nullptr, &type, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);

  bytes = sizeof data;
  EXPECT_EQ(RegQueryValueExW(key, u"arial BOLD (truetype)", nullptr, &type,
                             reinterpret_cast<BYTE*>(data), &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(data), u"arialbd.ttf");
  EXPECT_EQ(RegQueryValueExW(key, u"Arial Italic (TrueType)", nullptr, &type, nullptr, &bytes),
            ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST(Registry, FontsKeyListsInstalledTrueTypeFaces) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  const std::vector<Value> values = allValues(key);
  RegCloseKey(key);
  const std::u16string suffix = u" (TrueType)";
  for (const Value& value : values) {
    ASSERT_GT(value.name.size(), suffix.size());
    EXPECT_EQ(value.name.substr(value.name.size() - suffix.size()), suffix);
    ASSERT_FALSE(value.data.empty());
    EXPECT_EQ(value.data.front(), u'/');
  }
  // fonts-dejavu-core and fonts-dejavu-extra come with scripts/install-deps.sh.
  auto dataOf = [&](const std::u16string& name) {
    for (const Value& value : values) {
      if (value.name == name)
        return value.data;
    }
    return std::u16string();
  };
  const std::u16string regular = dataOf(u"DejaVu Sans (TrueType)");
  ASSERT_FALSE(regular.empty()) << "DejaVu fonts are not installed";
  EXPECT_NE(regular.find(u"/DejaVuSans.ttf"), std::u16string::npos);
  EXPECT_NE(dataOf(u"DejaVu Sans Bold (TrueType)").find(u"/DejaVuSans-Bold.ttf"),
            std::u16string::npos);
  EXPECT_NE(dataOf(u"DejaVu Sans Bold Italic (TrueType)").find(u"/DejaVuSans-BoldOblique.ttf"),
            std::u16string::npos);
}

TEST(Registry, VersionIsNtSixOne) {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(info.dwMajorVersion, 6u);
  EXPECT_EQ(info.dwMinorVersion, 1u);
  info.dwOSVersionInfoSize = 8;
  EXPECT_FALSE(GetVersionExW(&info));
  // The packed form: an NT system (high bit clear), 6.1 build 7601.
  const DWORD packed = GetVersion();
  EXPECT_EQ(packed & 0x80000000u, 0u);
  EXPECT_EQ(packed & 0xFF, 6u);
  EXPECT_EQ(packed >> 8 & 0xFF, 1u);
  EXPECT_EQ(packed >> 16, 7601u);
}

TEST(Registry, UserNameIsTheEffectiveUsersLogin) {
  const passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  const std::string expected = entry->pw_name;
  DWORD size = 0;
  EXPECT_FALSE(GetUserNameW(nullptr, &size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(size, expected.size() + 1); // an ASCII login name: one unit per byte, terminator
  std::vector<char16_t> buffer(size);
  ASSERT_TRUE(GetUserNameW(buffer.data(), &size));
  EXPECT_EQ(std::u16string(buffer.data()), std::u16string(expected.begin(), expected.end()));
  EXPECT_FALSE(GetUserNameW(buffer.data(), nullptr));
}

TEST(Registry, WindowsFolderComesFromTheEnvironment) {
  const char* previous = std::getenv("LUMDEX_WINDOWS_DIR");
  const std::string saved = previous ? previous : "";
  ::setenv("LUMDEX_WINDOWS_DIR", "/opt/窗口", 1);
  char16_t buffer[32];
  EXPECT_EQ(GetWindowsDirectoryW(buffer, 4), 8u); // the size needed, terminator included
  EXPECT_EQ(GetWindowsDirectoryW(buffer, 32), 7u);
  EXPECT_EQ(std::u16string(buffer), u"/opt/窗口");
  ::unsetenv("LUMDEX_WINDOWS_DIR");
  EXPECT_EQ(GetWindowsDirectoryW(buffer, 32), 10u);
  EXPECT_EQ(std::u16string(buffer), u"/usr/share");
  if (previous)
    ::setenv("LUMDEX_WINDOWS_DIR", saved.c_str(), 1);
}

} // namespace
