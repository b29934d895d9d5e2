/*
 * Tests the Win32 registry calls, and the version, user name and Windows folder calls beside them.
 * The user's keys live in the file that LUMDEX_REGISTRY_FILE names. Machine keys come from the
 * file LUMDEX_HKLM_FILE names, together with font keys listed from the installed fonts or from
 * values a test injects. Tests that write use the UserRegistry fixture, which puts the user's file
 * in a temporary folder. The reading helpers hide the buffer protocol, in which a count goes in as
 * capacity and comes back as length.
 */
#include "platform/win32/registry/WinRegistry.h"
#include "platform/win32/file/WinFile.h"
#include "platform/win32/registry/WinSystemInfo.h"

#include "TestProfileFolders.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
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
  // Two null pointers end the replacement, so a later test sees the installed fonts again. The
  // object must therefore live as long as the test reads the font keys.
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
    // The first call passed no data buffer and learned the byte count, but it also replaced the
    // name's capacity with its length, so the 512 is set again before the data is fetched.
    nameChars = static_cast<DWORD>(name.size());
    status = RegEnumValueW(key, index, name.data(), &nameChars, nullptr, &type,
                           reinterpret_cast<BYTE*>(data.data()), &bytes);
    EXPECT_EQ(status, ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    name.resize(nameChars);
    // The byte count includes the terminator, so the string is built from the pointer and stops
    // before it: arial.ttf arrives as 20 bytes and is stored as 9 units.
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
  // The retry passes the 20 bytes just reported, so the exact size must be enough. On success the
  // name's count leaves out the terminator, 16 of the 17 units, while the data's byte count
  // includes it.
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

  // The count still holds the 20 from the last read, too small for arialbd.ttf, which needs 12
  // units or 24 bytes, so the full capacity is set again.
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
    // Stops the test before the next line, where a shorter name would make the unsigned
    // subtraction wrap round.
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
  // Together the four checks fix the value as 0x1DB10106: 7601 is 0x1DB1 in the upper half, the
  // minor version 1 is in the second byte and the major version 6 in the lowest.
  EXPECT_EQ(packed & 0x80000000u, 0u);
  EXPECT_EQ(packed & 0xFF, 6u);
  EXPECT_EQ(packed >> 8 & 0xFF, 1u);
  EXPECT_EQ(packed >> 16, 7601u);
}

TEST(Registry, UserNameIsTheEffectiveUsersLogin) {
  const passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  // getpwuid returns storage that a later lookup may overwrite, so the name is copied before the
  // call under test.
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
  // The text is copied because setenv may invalidate the pointer from getenv. Afterwards the
  // pointer just tells whether the variable was set, so that an unset one stays unset.
  const std::string saved = previous ? previous : "";
  ::setenv("LUMDEX_WINDOWS_DIR", "/opt/窗口", 1);
  char16_t buffer[32];
  // The path has 5 ASCII characters and 2 Chinese ones, 7 UTF-16 units whatever its length in
  // UTF-8. A short buffer gives 8 and a sufficient one 7, so a caller detects failure by comparing
  // the result with its buffer size.
  EXPECT_EQ(GetWindowsDirectoryW(buffer, 4), 8u); // the size needed, terminator included
  EXPECT_EQ(GetWindowsDirectoryW(buffer, 32), 7u);
  EXPECT_EQ(std::u16string(buffer), u"/opt/窗口");
  ::unsetenv("LUMDEX_WINDOWS_DIR");
  EXPECT_EQ(GetWindowsDirectoryW(buffer, 32), 10u);
  EXPECT_EQ(std::u16string(buffer), u"/usr/share");
  if (previous)
    ::setenv("LUMDEX_WINDOWS_DIR", saved.c_str(), 1);
}

// HKEY_CURRENT_USER in a fresh file of a fresh folder for each test.
class UserRegistry : public ::testing::Test {
protected:
  UserRegistry() : m_file("LUMDEX_REGISTRY_FILE", m_folder / "registry.reg") {}

  HKEY create(HKEY parent, const char16_t* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, disposition),
              ERROR_SUCCESS);
    return key;
  }

  // Must stay before m_file: members are built in declaration order, and the constructor takes
  // m_file's path from this folder. On destruction the order is reversed, so m_file goes first and
  // the folder after it.
  TemporaryFolder m_folder;
  ScopedEnvironment m_file;
};

std::vector<std::u16string> subkeyNames(HKEY key) {
  std::vector<std::u16string> names;
  for (DWORD index = 0;; ++index) {
    char16_t name[256];
    // Set on each round, because the call turns the capacity into the name's length without
    // terminator, which then sizes the stored string.
    DWORD chars = 256;
    const LSTATUS status =
        RegEnumKeyExW(key, index, name, &chars, nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS) {
      EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);
      break;
    }
    names.emplace_back(name, chars);
  }
  return names;
}

std::vector<BYTE> bytesOf(const std::u16string& text, bool terminator = true) {
  // The size comes from the text's length and not from a search for a zero, so zero units inside a
  // list survive. Copying one unit past the length is valid, since c_str ends with a terminator:
  // R17.2 gives 6 units, 12 bytes.
  std::vector<BYTE> bytes((text.size() + (terminator ? 1 : 0)) * 2);
  std::memcpy(bytes.data(), text.c_str(), bytes.size());
  return bytes;
}

// Asks for the size and then reads that many bytes. A missing value gives the single byte 0xEE,
// which keeps it apart from a value that exists without data and gives an empty vector. A null
// name reads the key's default value.
std::vector<BYTE> queryBytes(HKEY key, const char16_t* name, DWORD* type = nullptr) {
  DWORD bytes = 0;
  if (RegQueryValueExW(key, name, nullptr, type, nullptr, &bytes) != ERROR_SUCCESS)
    return {0xEE}; // no such value
  std::vector<BYTE> data(bytes);
  EXPECT_EQ(RegQueryValueExW(key, name, nullptr, type, data.data(), &bytes), ERROR_SUCCESS);
  return data;
}

TEST_F(UserRegistry, KeysKeepTheirFirstSpellingAndSortIgnoringCase) {
  DWORD disposition = 0;
  HKEY options = create(HKEY_CURRENT_USER, u"Software\\Quenrix\\Options", &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(options);
  // Another case and a closing backslash lead to the same key, so nothing new is made, and the
  // list below shows the first spelling, Options.
  options = create(HKEY_CURRENT_USER, u"SOFTWARE\\quenrix\\options\\", &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(options);

  HKEY vendor = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\quenrix", 0, KEY_ALL_ACCESS, &vendor),
            ERROR_SUCCESS);
  RegCloseKey(create(vendor, u"folders"));
  RegCloseKey(create(vendor, u"Convert"));
  RegCloseKey(create(vendor, u"b\\Deeper"));
  // Ignoring case gives b, Convert, folders, Options, whereas plain code unit order would put the
  // capitals first: Convert, Options, b, folders. The indexes used further down depend on this
  // order, folders being number 2.
  EXPECT_EQ(subkeyNames(vendor),
            (std::vector<std::u16string>{u"b", u"Convert", u"folders", u"Options"}));
  HKEY found = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\quenrix\\OPTIONS", 0, KEY_READ, &found),
            ERROR_SUCCESS);
  RegCloseKey(found);

  // Enumeration buffers: too small for the name, then past the last key.
  char16_t name[8];
  DWORD chars = 7; // "folders" needs 8 with its terminator
  EXPECT_EQ(RegEnumKeyExW(vendor, 2, name, &chars, nullptr, nullptr, nullptr, nullptr),
            ERROR_MORE_DATA);
  chars = 8;
  EXPECT_EQ(RegEnumKeyExW(vendor, 2, name, &chars, nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"folders");
  EXPECT_EQ(RegEnumKeyExW(vendor, 4, name, &chars, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);

  // Control characters cannot be kept in the file.
  HKEY bad = nullptr;
  EXPECT_EQ(RegCreateKeyExW(vendor, u"line\nbreak", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &bad,
                            nullptr),
            ERROR_INVALID_PARAMETER);
  RegCloseKey(vendor);
}

TEST_F(UserRegistry, ValuesKeepTypeDataAndOrder) {
  struct Row {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> written;
    std::vector<BYTE> read; // as written when empty
  };
  // Row order matters, as it is checked against enumeration and row 5 is singled out below. A text
  // written without its terminator comes back with one, 4 bytes becoming 6. The list ends in two
  // zero units, one inside the literal's counted length and one that bytesOf adds. Quotes,
  // backslashes and line breaks must survive being stored as text.
  const std::vector<Row> rows = {
      {u"Text", REG_SZ, bytesOf(u"WinGDI.txv"), {}},
      {u"Unterminated", REG_SZ, bytesOf(u"横向", false), bytesOf(u"横向")},
      {u"Quoted \"\\ name", REG_SZ, bytesOf(u"C:\\Program Files\\\"x\""), {}},
      {u"Path", REG_EXPAND_SZ, bytesOf(u"%HOME%/a"), {}},
      {u"List", REG_MULTI_SZ, bytesOf(std::u16string(u"a\0bc\0", 5)),
       bytesOf(std::u16string(u"a\0bc\0", 5))},
      {u"Count", REG_DWORD, {0x0A, 0x00, 0x00, 0x80}, {}},
      {u"Blob", REG_BINARY, {0x00, 0xFF, 0x10}, {}},
      {u"Empty", REG_BINARY, {}, {}},
      {u"", REG_SZ, bytesOf(u"default"), {}},
      {u"Lines", REG_SZ, bytesOf(u"one\r\ntwo"), {}},
  };
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Quenrix\\Plenvo Plus\\Workspace");
  for (const Row& row : rows) {
    ASSERT_EQ(RegSetValueExW(key, row.name, 0, row.type, row.written.data(),
                             static_cast<DWORD>(row.written.size())),
              ERROR_SUCCESS);
  }
  // A change keeps the value's place and first spelling.
  const DWORD ten = 10;
  ASSERT_EQ(RegSetValueExW(key, u"COUNT", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ten), 4),
            ERROR_SUCCESS);

  // Read back here, then from a copy of the file, as another process would.
  const std::string file = m_folder / "registry.reg";
  const std::string copy = m_folder / "copy.reg";
  // The copy is taken while the key is still open, so this requires writes to reach the file
  // without waiting for RegCloseKey.
  std::filesystem::copy_file(file, copy);
  for (const std::string& source : {file, copy}) {
    SCOPED_TRACE(source);
    // Opening a key must follow the variable's present value, since the same path is opened first
    // from the original file and then from the copy.
    const ScopedEnvironment reader("LUMDEX_REGISTRY_FILE", source);
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quenrix\\Plenvo Plus\\Workspace", 0,
                            KEY_READ, &opened),
              ERROR_SUCCESS);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Row& row = rows[i];
      SCOPED_TRACE(i);
      DWORD type = REG_NONE;
      // Row 5 is Count, rewritten as 10 after the table was stored: its four bytes are now 0A 00
      // 00 00, low byte first, in place of 0A 00 00 80.
      const std::vector<BYTE> expected =
          i == 5 ? std::vector<BYTE>{10, 0, 0, 0} : (row.read.empty() ? row.written : row.read);
      EXPECT_EQ(queryBytes(opened, row.name, &type), expected);
      EXPECT_EQ(type, row.type);
      // Enumeration follows the order first written.
      char16_t name[32];
      DWORD chars = 32;
      // The row number serves as the value index, which holds because the rows were written in
      // this order and the change to Count did not move it.
      ASSERT_EQ(RegEnumValueW(opened, static_cast<DWORD>(i), name, &chars, nullptr, nullptr,
                              nullptr, nullptr),
                ERROR_SUCCESS);
      EXPECT_EQ(std::u16string(name), row.name);
    }
    EXPECT_EQ(queryBytes(opened, nullptr), bytesOf(u"default"));
    DWORD bytes = 4; // "WinGDI.txv" needs 22
    BYTE small[4];
    EXPECT_EQ(RegQueryValueExW(opened, u"text", nullptr, nullptr, small, &bytes), ERROR_MORE_DATA);
    EXPECT_EQ(bytes, 22u);
    EXPECT_EQ(RegQueryValueExW(opened, u"Missing", nullptr, nullptr, nullptr, &bytes),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(opened);
  }
  EXPECT_EQ(RegDeleteValueW(key, u"blob"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, u"blob"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(UserRegistry, DeletingAndRightsRules) {
  HKEY leaf = create(HKEY_CURRENT_USER, u"Software\\Quenrix\\Options");
  HKEY vendor = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quenrix", 0, KEY_READ, &vendor),
            ERROR_SUCCESS);
  // A key with subkeys stays.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Quenrix"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(subkeyNames(vendor), std::vector<std::u16string>{u"Options"});
  // A handle opened for reading does not write.
  const DWORD one = 1;
  EXPECT_EQ(RegSetValueExW(vendor, u"x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
            ERROR_ACCESS_DENIED);
  HKEY child = nullptr;
  // The rights that count are those of the parent handle, opened with KEY_READ, and not the full
  // access requested for the new key.
  EXPECT_EQ(
      RegCreateKeyExW(vendor, u"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
      ERROR_ACCESS_DENIED);

  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"software\\quenrix\\OPTIONS"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Quenrix\\Options"), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(subkeyNames(vendor).empty());
  // This handle was opened with full access before the key was deleted, so the refusal comes from
  // the deletion and not from missing rights. The handle still has to be closed.
  EXPECT_EQ(RegSetValueExW(leaf, u"x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
            ERROR_KEY_DELETED);
  EXPECT_EQ(RegQueryValueExW(leaf, u"x", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  // An empty path names the root itself, which cannot be deleted.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
  RegCloseKey(leaf);
  RegCloseKey(vendor);
  EXPECT_EQ(RegCloseKey(vendor), ERROR_INVALID_HANDLE);
}

TEST_F(UserRegistry, MachineKeysAreReadOnlyAndComeFromTheMachineFile) {
  const FontValues injected({{u"Arial (TrueType)", u"/fonts/arial.ttf"}}, {});
  const std::string machineFile = m_folder / "machine.reg";
  const ScopedEnvironment machine("LUMDEX_HKLM_FILE", machineFile);
  HKEY key = nullptr;
  // The variable already names the file, but the file does not exist yet, which counts as having
  // no such key. The open after the file is written must succeed, so the earlier absence may not
  // be remembered.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Autodesk\\AutoCAD", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);

  writeFileBytes(machineFile, "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Autodesk\\AutoCAD]\n"
                              "\"CurVer\"=\"R17.2\"\n\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Autodesk\\AutoCAD\\R17.2]\n");
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\autodesk\\autocad", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  EXPECT_EQ(queryBytes(key, u"CurVer"), bytesOf(u"R17.2"));
  EXPECT_EQ(subkeyNames(key), std::vector<std::u16string>{u"R17.2"});
  const DWORD one = 1;
  EXPECT_EQ(RegSetValueExW(key, u"CurVer", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueW(key, u"CurVer"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(key, u"R17.2"), ERROR_ACCESS_DENIED);
  RegCloseKey(key);

  HKEY software = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, &software), ERROR_SUCCESS);
  // The list merges two sources: Autodesk comes from the file and Microsoft from the path of the
  // font keys.
  EXPECT_EQ(subkeyNames(software), (std::vector<std::u16string>{u"Autodesk", u"Microsoft"}));
  RegCloseKey(software);
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(allValues(key).size(), 1u);
  RegCloseKey(key);

  for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT}) {
    EXPECT_EQ(RegCreateKeyExW(root, u"SOFTWARE\\Lumdex", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_ACCESS_DENIED);
  }
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, KEY_WRITE, &key), ERROR_ACCESS_DENIED);
}

TEST_F(UserRegistry, ReadersOnOtherThreadsSeeWholeValues) {
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Quenrix\\Convert");
  const std::u16string first(40, u'a'), second(40, u'b');
  // The value exists before the reader starts, so queryBytes should not return its 0xEE mark. Both
  // texts take 41 units, 82 bytes, and the equal sizes keep the reader's two calls consistent when
  // a write falls between them.
  RegSetValueExW(key, u"Text", 0, REG_SZ, bytesOf(first).data(), 82);
  std::thread reader([&] {
    for (int i = 0; i < 200; ++i) {
      const std::vector<BYTE> data = queryBytes(key, u"Text");
      ASSERT_TRUE(data == bytesOf(first) || data == bytesOf(second));
    }
  });
  for (int i = 0; i < 20; ++i) {
    const std::u16string& text = i % 2 ? first : second;
    EXPECT_EQ(RegSetValueExW(key, u"Text", 0, REG_SZ, bytesOf(text).data(), 82), ERROR_SUCCESS);
  }
  // The reader uses the key and captures the locals by reference, so it has to finish before the
  // key is closed.
  reader.join();
  RegCloseKey(key);
}

} // namespace
