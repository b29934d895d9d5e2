/*
 * Puts file names through the Win32-style functions that open, test, measure and search for files,
 * and checks that they agree on which names exist. expectFound compares a name with a reference
 * file by content and size, while expectMissing wants the same name turned down. FontsFolder
 * points LUMDEX_WINDOWS_DIR at an empty temporary folder, so that font names there are answered by
 * installed fonts; the variable belongs to the whole process and is put back after each test.
 * FileNameCase works on real files in a folder of its own, where only the letter case of the names
 * differs.
 */
#include "platform/win32/WinFileName.h"
#include "platform/win32/file/WinFile.h"
#include "platform/win32/fileinfo/WinFileInfo.h"

#include "platform/fonts/tests/FontTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace fonttest;

std::u16string wide(const std::string& text) {
  return lumdex::utf16FromSystemName(text);
}

// The bytes read through CreateFileW; nothing when it cannot be opened.
std::optional<std::vector<unsigned char>> readThrough(const std::string& name) {
  const HANDLE file = CreateFileW(wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileW reports failure with INVALID_HANDLE_VALUE and not with null, so a null test would
  // let a failed open through.
  if (file == INVALID_HANDLE_VALUE)
    return std::nullopt;
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  std::vector<unsigned char> bytes(size);
  DWORD read = 0;
  ReadFile(file, bytes.data(), size, &read, nullptr);
  CloseHandle(file);
  // Cut to the bytes delivered, so that a short read is not padded with zeros that look like file
  // content.
  bytes.resize(read);
  return bytes;
}

// Whether every reading and testing function finds the name, with the size of `expected`.
void expectFound(const std::string& name, const std::string& expected) {
  SCOPED_TRACE(name);
  const std::vector<unsigned char> bytes = fileBytes(expected);
  // An empty reference would match an empty read. The ASSERT macros leave only this helper; the
  // calling test goes on with its next name.
  ASSERT_FALSE(bytes.empty());
  const auto read = readThrough(name);
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(*read == bytes);
  // The whole attribute word is compared, so an added directory or read-only bit fails too.
  EXPECT_EQ(GetFileAttributesW(wide(name).c_str()), FILE_ATTRIBUTE_NORMAL);
  // Mode 4 asks for read permission, mode 0 in expectMissing only for existence.
  EXPECT_EQ(_waccess(wide(name).c_str(), 4), 0);
  struct _stat64 status {};
  ASSERT_EQ(_wstat64(wide(name).c_str(), &status), 0);
  EXPECT_EQ(status.st_size, static_cast<std::int64_t>(bytes.size()));
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(wide(name).c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(found.nFileSizeLow, bytes.size());
  FindClose(search);
}

void expectMissing(const std::string& name) {
  SCOPED_TRACE(name);
  EXPECT_FALSE(readThrough(name).has_value());
  EXPECT_EQ(GetFileAttributesW(wide(name).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(_waccess(wide(name).c_str(), 0), -1);
  struct _stat64 status {};
  EXPECT_EQ(_wstat64(wide(name).c_str(), &status), -1);
}

// A fresh folder that stands for the Windows folder, removed at the end.
class FontsFolder : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lumdex-windows-XXXXXX").string();
    // mkdtemp replaces the X characters in place, which is why the pattern is a writable string
    // and holds the folder's real name afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_windows = pattern;
    // The old value is copied, because setenv may invalidate the pointer that getenv returned.
    if (const char* previous = std::getenv("LUMDEX_WINDOWS_DIR"))
      m_previous = previous;
    ::setenv("LUMDEX_WINDOWS_DIR", m_windows.c_str(), 1);
  }
  // Runs after a failed assertion as well. A variable that was unset is unset again, not left
  // empty.
  void TearDown() override {
    if (m_previous)
      ::setenv("LUMDEX_WINDOWS_DIR", m_previous->c_str(), 1);
    else
      ::unsetenv("LUMDEX_WINDOWS_DIR");
    fs::remove_all(m_windows);
  }

  // Only ARealFileThereWins creates this folder; in the other tests that use it the names have no
  // file behind them.
  std::string fonts(const std::string& name) const { return m_windows.string() + "/fonts/" + name; }

  fs::path m_windows;
  std::optional<std::string> m_previous;
};

TEST_F(FontsFolder, WindowsFontFilesOpenTheirStandIns) {
  REQUIRE_FONT(liberationSans());
  REQUIRE_FONT(liberationSansBold());
  REQUIRE_FONT(dejaVuSans());
  REQUIRE_FONT(microHei());
  for (const char* name : {"ARIAL.TTF", "arial.ttf", "Arial.ttf"})
    expectFound(fonts(name), liberationSans());
  expectFound(fonts("arialbd.ttf"), liberationSansBold());
  expectFound(m_windows.string() + "\\Fonts\\ArialBD.ttf", liberationSansBold());
  expectFound(fonts("ariali.ttf"), liberationSansItalic());
  // A Windows name of the table whose targets have no bold face gets the regular file.
  const std::string simsun = installedFile("AR PL UMing CN", "Light").empty()
                                 ? microHei()
                                 : installedFile("AR PL UMing CN", "Light");
  expectFound(fonts("simsun.ttc"), simsun);
  // Any other name is a file of one of fontconfig's folders, found in its subfolders too.
  expectFound(fonts("DejaVuSans.ttf"), dejaVuSans());
  expectFound(fonts("dejavusans.TTF"), dejaVuSans());

  // Only plain file names: no way out, no subfolder, no drive, nothing to write.
  expectMissing(fonts("..\\passwd"));
  // The path leads back to the very folder where arial.ttf is found, yet a name with a folder step
  // in it is refused.
  expectMissing(fonts("../fonts/arial.ttf"));
  expectMissing(fonts("sub\\arial.ttf"));
  expectMissing(fonts("C:arial.ttf"));
  expectMissing(fonts("no-such-font.ttf"));
  // The folder counts as well as the file name: arial.ttf is answered under fonts, not under
  // other.
  expectMissing(m_windows.string() + "/other/arial.ttf");
  // The same name opened for reading above; asking for GENERIC_WRITE too must fail, and mode 2 of
  // _waccess, the write test, must agree.
  EXPECT_EQ(CreateFileW(wide(fonts("arial.ttf")).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                        OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(_waccess(wide(fonts("arial.ttf")).c_str(), 2), -1);
}

TEST_F(FontsFolder, ARealFileThereWins) {
  REQUIRE_FONT(liberationSans());
  fs::create_directories(m_windows / "Fonts");
  const std::string own = (m_windows / "Fonts" / "arial.ttf").string();
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // it is read back.
  std::ofstream(own, std::ios::binary) << "not really a font";
  expectFound(fonts("ARIAL.TTF"), own);
  expectFound(fonts("arialbd.ttf"), liberationSansBold());
}

TEST_F(FontsFolder, TheDefaultWindowsFolderServesToo) {
  REQUIRE_FONT(liberationSans());
  ::unsetenv("LUMDEX_WINDOWS_DIR");
  expectFound("/usr/share/fonts/ARIAL.TTF", liberationSans());
  expectFound("/usr/share\\Fonts\\arial.ttf", liberationSans());
}

class FileNameCase : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lumdex-case-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    fs::create_directories(m_folder / "fonts");
    std::ofstream(m_folder / "fonts" / "romans.shx", std::ios::binary) << "romans";
  }
  void TearDown() override { fs::remove_all(m_folder); }

  std::string path(const std::string& relative) const { return m_folder.string() + "/" + relative; }

  fs::path m_folder;
};

TEST_F(FileNameCase, ReadingIgnoresLetterCase) {
  const std::string file = path("fonts/romans.shx");
  // Folder parts differ in case as well as the file name, and one name steps through `..`; each
  // must reach the same bytes.
  for (const char* name :
       {"fonts/ROMANS.SHX", "Fonts\\ROMANS.SHX", "FONTS/romans.SHX", "Fonts/../fonts/Romans.shx"})
    expectFound(path(name), file);
  expectMissing(path("fonts/romans.shp"));
  // A file in the place of a folder must not be skipped over to make the name fit.
  expectMissing(path("fonts/ROMANS.SHX/x"));

  // The mapping functions read what the handle opened.
  const HANDLE handle = CreateFileW(wide(path("FONTS\\ROMANS.SHX")).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  const HANDLE mapping = CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  // A length of 0 maps up to the end of the file. The view has no terminating zero, so the string
  // below is given its length.
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(view), 6), "romans");
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  CloseHandle(handle);
}

TEST_F(FileNameCase, WritingUsesTheNameAsGiven) {
  // CREATE_NEW fails when the file exists, so success shows that the name was not matched to
  // romans.shx. The test needs a file system that tells case apart.
  const HANDLE created = CreateFileW(wide(path("fonts/ROMANS.SHX")).c_str(), GENERIC_WRITE, 0,
                                     nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(created, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(created, "new", 3, &written, nullptr);
  CloseHandle(created);
  EXPECT_TRUE(fs::exists(m_folder / "fonts" / "ROMANS.SHX"));
  // The old file keeps its 6 bytes and the new one has 3, which lets expectFound tell them apart.
  EXPECT_EQ(fs::file_size(m_folder / "fonts" / "romans.shx"), 6u);
  // Of two names that differ only in case, each is found as given; another spelling finds the
  // first in byte order.
  expectFound(path("fonts/romans.shx"), path("fonts/romans.shx"));
  expectFound(path("fonts/ROMANS.SHX"), path("fonts/ROMANS.SHX"));
  // Capitals come before small letters in byte order, so ROMANS.SHX precedes romans.shx.
  expectFound(path("fonts/Romans.shx"), path("fonts/ROMANS.SHX"));
}

} // namespace
