/*
 * Checks how the running program finds itself: the path of its module, the data folder derived
 * from that path, and the version information declared for it. The link /proc/self/exe supplies
 * the reference path, and the Win32-style calls must agree with it. Version data is read in the
 * usual order of size, block and query, and the failures along the way must leave the right error
 * code. Files without version information and files that do not exist must be told apart.
 */
#include "platform/win32/module/WinModulePath.h"
#include "platform/win32/module/WinVersion.h"

#include "platform/win32/file/WinFile.h"

#include "LumdexTestPaths.h"
#include "TestProfileFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Resolves the kernel's link to the running executable. read_symlink throws if that fails, which
// fails the test instead of giving an empty path to compare with.
std::u16string ownPath() {
  return utf16(fs::read_symlink("/proc/self/exe").string());
}

TEST(ModuleVersion, ModulePathIsTheExecutable) {
  const std::u16string expected = ownPath();
  char16_t buffer[4096];
  // The count leaves out the terminator, so it equals the length of the path.
  EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 4096), expected.size());
  EXPECT_EQ(std::u16string(buffer), expected);
  // Cut as Windows cuts: size - 1 units, the size answered, ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 5), 5u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // Of the 5 units, 4 hold path text and the fifth the terminator, although the call answers 5.
  EXPECT_EQ(std::u16string(buffer), expected.substr(0, 4));
  // The program's own module handle names the executable too.
  EXPECT_EQ(GetModuleFileNameW(GetModuleHandleW(nullptr), buffer, 4096), expected.size());
  EXPECT_EQ(std::u16string(buffer), expected);
  // An address that belongs to no module gives 0 and an error, and must not fall back to the
  // executable.
  EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(std::uintptr_t{0x1000}), buffer, 4096),
            0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

// The data folder is share/lumdex beside the executable's folder, in an install and in the build.
TEST(ModuleVersion, DataFolderIsShareLumdexBesideTheProgramsFolder) {
  struct Row {
    std::u16string_view executable;
    std::u16string_view name;
    std::u16string_view expected;
  };
  // The rule removes the file name and its folder, then adds "share/lumdex" and the name:
  // /usr/bin/lumdex-viewer leads to /usr/share/lumdex. An empty name adds no trailing slash. A
  // program directly in the root, a bare file name and an empty path have no folder to go up from,
  // so the result is empty.
  const Row rows[] = {
      {u"/usr/bin/lumdex-viewer", u"", u"/usr/share/lumdex"},
      {u"/opt/lumdex/bin/lumdex-viewer", u"Fonts", u"/opt/lumdex/share/lumdex/Fonts"},
      {u"/work/build/release/bin/lumdex-viewer", u"Plot Styles",
       u"/work/build/release/share/lumdex/Plot Styles"},
      {u"/bin/lumdex-viewer", u"Resource", u"/share/lumdex/Resource"},
      {u"/lumdex-viewer", u"", u""},
      {u"lumdex-viewer", u"", u""},
      {u"", u"Fonts", u""},
  };
  for (const Row& row : rows) {
    // Traces the row number, since the paths are UTF-16 and one of them is empty.
    SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
    EXPECT_EQ(lumdex::programDataFolderOf(row.executable, row.name), row.expected);
  }
  // Repeats the rule with std::filesystem for the real executable; the folder itself need not
  // exist.
  const fs::path own(fs::read_symlink("/proc/self/exe"));
  EXPECT_EQ(lumdex::programDataFolder(u"Fonts"),
            utf16((own.parent_path().parent_path() / "share/lumdex/Fonts").string()));
}

// The version declared for this program with lumdex_set_file_version, as the application reads
// its own: through a link too.
TEST(ModuleVersion, TheProgramReadsItsDeclaredVersion) {
  const TemporaryFolder folder;
  const std::string link = folder / "viewer";
  // The link leads to /proc/self/exe, itself a link, so more than one link has to be followed.
  fs::create_symlink("/proc/self/exe", link);
  for (const std::u16string& path : {ownPath(), utf16(link)}) {
    // Starts at a value other than 0, so that the check below proves the call has set it.
    DWORD handle = 7;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_EQ(size, 92u);
    EXPECT_EQ(handle, 0u);
    std::vector<BYTE> block(size);
    // A buffer one byte short is refused outright.
    EXPECT_FALSE(GetFileVersionInfoW(path.c_str(), 0, size - 1, block.data()));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
    void* value = nullptr;
    UINT length = 0;
    // The path "\\" asks for the fixed version record. The pointer returned points into the block,
    // so the block must outlive its use.
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(info->dwStrucVersion, 0x00010000u);
    // Each DWORD packs two 16-bit numbers, the higher one first: 0x00030002 is 3 and 2, and
    // 0x00000007 is 0 and 7, together version 3.2.0.7.
    EXPECT_EQ(info->dwFileVersionMS, 0x00030002u);
    EXPECT_EQ(info->dwFileVersionLS, 0x00000007u);
    EXPECT_EQ(info->dwProductVersionMS, 0x00030002u);
    EXPECT_EQ(info->dwProductVersionLS, 0x00000007u);
    // The block carries the fixed record but no string table, so a query for a named string fails.
    EXPECT_FALSE(
        VerQueryValueW(block.data(), u"\\StringFileInfo\\080404b0\\FileVersion", &value, &length));
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  }
}

TEST(ModuleVersion, OtherFilesHaveNoVersion) {
  const std::u16string corpusFile =
      utf16(std::string(LUMDEX_CORPUS_DIR) + "/libredwg/example_2000.dwg");
  // Confirms that the drawing is there, so that the error below is about its missing version and
  // not about a missing file.
  ASSERT_NE(GetFileAttributesW(corpusFile.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileVersionInfoSizeW(corpusFile.c_str(), nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  BYTE block[92];
  EXPECT_FALSE(GetFileVersionInfoW(corpusFile.c_str(), 0, sizeof block, block));
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  // A path that does not exist gives a different error from a file without a version.
  EXPECT_EQ(GetFileVersionInfoSizeW(u"/no/such/program", nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

} // namespace
