/*
 * Checks file access tests, status queries and wildcard searches against real files in a temporary
 * folder. The FileInfo fixture makes a new folder for each test, and its write method fills files
 * of a known size whose paths go through wide into the Windows-style calls. Results are compared
 * with the standard library's view of the same file or between two of the calls, so that size,
 * time and name must agree across them.
 */
#include "platform/win32/fileinfo/WinFileInfo.h"

#include "platform/win32/file/WinFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Widens char by char, which is right for ASCII only; the temporary folder's own path must
// therefore be ASCII too.
std::u16string wide(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

// Units beyond ASCII become '?', so the result suits comparison with ASCII names only.
std::string narrow(const WCHAR* text) {
  std::string out;
  for (; *text; ++text)
    out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}

// A fresh folder with a few files, removed at the end.
class FileInfo : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lumdex-fileinfo-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
  }
  void TearDown() override { fs::remove_all(m_folder); }

  // The unnamed stream is closed at the end of its statement, so the full size can be seen once
  // the path is returned.
  std::string write(const std::string& name, std::size_t size) {
    const fs::path path = m_folder / name;
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    return path.string();
  }

  fs::path m_folder;
};

TEST_F(FileInfo, AccessTestsExistenceAndModes) {
  const std::string file = write("data.bin", 3);
  // Mode 0 asks for existence, 2 for writing, 4 for reading, and 6 for both.
  EXPECT_EQ(_waccess(wide(file).c_str(), 0), 0);
  EXPECT_EQ(_waccess(wide(file).c_str(), 6), 0);
  fs::permissions(file, fs::perms::owner_read, fs::perm_options::replace);
  if (::geteuid() != 0) { // root writes anyway
    EXPECT_EQ(_waccess(wide(file).c_str(), 2), -1);
  }
  EXPECT_EQ(_waccess(wide(file).c_str(), 4), 0);

  errno = 0;
  EXPECT_EQ(_waccess(wide(file + ".missing").c_str(), 0), -1);
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  // 1 is not made up of the bits 2 and 4, so it is an invalid argument although the file exists.
  EXPECT_EQ(_waccess(wide(file).c_str(), 1), -1);
  EXPECT_EQ(errno, EINVAL);
}

TEST_F(FileInfo, NamesWithBackslashesAreTriedWithSlashes) {
  const std::string file = write("inner.bin", 5);
  std::string windowsName = file;
  for (char& ch : windowsName) {
    if (ch == '/')
      ch = '\\';
  }
  // Only the leading slash stays, so /tmp/x/inner.bin is asked for as /tmp\x\inner.bin. A
  // backslash is an ordinary character in a POSIX name, so success shows that the slashes were
  // tried.
  windowsName.front() = '/'; // keep the root
  struct _stat64 status;
  ASSERT_EQ(_wstat64(wide(windowsName).c_str(), &status), 0);
  EXPECT_EQ(status.st_size, 5);
}

TEST_F(FileInfo, StatReportsSizeTypeAndTimes) {
  const auto before = std::chrono::system_clock::now();
  const std::string file = write("sized.bin", 1234);
  struct _stat64 status;
  ASSERT_EQ(_wstat64(wide(file).c_str(), &status), 0);
  EXPECT_EQ(status.st_size, 1234);
  EXPECT_EQ(status.st_mode & _S_IFMT, _S_IFREG);
  const auto mtime = fs::last_write_time(file);
  // file_clock may count from another epoch, so the time is converted to the system clock before
  // it is cut to whole seconds.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::file_clock::to_sys(mtime).time_since_epoch());
  EXPECT_EQ(status.st_mtime, seconds.count());
  // Created just now: the creation time is not before the test began (to the second).
  const auto began =
      std::chrono::duration_cast<std::chrono::seconds>(before.time_since_epoch()).count();
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  // A second of slack on each side allows for the rounding and for file times coarser than the
  // clock.
  EXPECT_GE(status.st_ctime, began - 1);
  EXPECT_LE(status.st_ctime, now + 1);

  ASSERT_EQ(_wstat64(wide(m_folder.string()).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & _S_IFMT, _S_IFDIR);
  EXPECT_EQ(_wstat64(wide(file + "x").c_str(), &status), -1);
}

TEST_F(FileInfo, FindMatchesWildcardsIgnoringCase) {
  write("one.txt", 1);
  write("Two.TXT", 2);
  write("three.dwg", 3);
  // A folder whose name fits the pattern must be found as well, marked by its attribute.
  fs::create_directory(m_folder / "sub.txt");

  WIN32_FIND_DATAW data;
  const HANDLE search = FindFirstFileW(wide((m_folder / "*.txt").string()).c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // A set, because the order in which a search gives its names is not fixed.
  std::set<std::string> names;
  // The first match already came with the handle, so the body runs before FindNextFileW is asked
  // for another.
  do {
    names.insert(narrow(data.cFileName));
    const bool isFolder = narrow(data.cFileName) == "sub.txt";
    EXPECT_EQ(data.dwFileAttributes, isFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL);
  } while (FindNextFileW(search, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(search));
  EXPECT_EQ(names, (std::set<std::string>{"one.txt", "Two.TXT", "sub.txt"}));
  // The handle was closed above, so a second close must be refused.
  EXPECT_FALSE(FindClose(search));
}

TEST_F(FileInfo, FindOfOneNameGivesItsSizeAndTimes) {
  const std::string file = write("a[1].bin", 70000);
  // Read as a glob, a[1].bin would match this file instead. The other file's size, 70000, does not
  // fit in 16 bits.
  write("a1.bin", 1);
  WIN32_FIND_DATAW data;
  const HANDLE search = FindFirstFileW(wide(file).c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // Brackets are no pattern: only the file of that very name matches.
  EXPECT_EQ(narrow(data.cFileName), "a[1].bin");
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_EQ(data.nFileSizeLow, 70000u);
  // The two halves are joined into one 64-bit count of 100 ns steps since 1601.
  const std::uint64_t written =
      (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
      data.ftLastWriteTime.dwLowDateTime;
  struct _stat64 status;
  ASSERT_EQ(_wstat64(wide(file).c_str(), &status), 0);
  // Dividing by 10000000 gives seconds, and 11644473600 is the number of seconds from 1601 to
  // 1970, where st_mtime starts.
  EXPECT_EQ(written / 10000000u - 11644473600u, static_cast<std::uint64_t>(status.st_mtime));
  WIN32_FIND_DATAW next;
  EXPECT_FALSE(FindNextFileW(search, &next));
  FindClose(search);

  SetLastError(0);
  EXPECT_EQ(FindFirstFileW(wide(file + ".none").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileInfo, NamesThatAreNoUtf8ComeBackReversibly) {
  // The byte FF never occurs in UTF-8, so this name has no regular UTF-16 form.
  write("bad\xff.bin", 9);
  WIN32_FIND_DATAW data;
  const HANDLE search = FindFirstFileW(wide((m_folder / "bad*").string()).c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  FindClose(search);
  // The stray byte becomes a lone low surrogate, 0xDC00 + 0xFF = 0xDCFF, which valid text cannot
  // contain. That is what lets the name be turned back into the same byte.
  EXPECT_EQ(std::u16string(data.cFileName), u"bad\xDCFF.bin");
  // The name is used exactly as the search returned it, so the calls below succeed only if the
  // conversion can be undone.
  const std::u16string path = wide(m_folder.string() + "/") + data.cFileName;
  struct _stat64 status;
  ASSERT_EQ(_wstat64(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_size, 9);
  // The file layer reads the name the same way.
  EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_NORMAL);
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(file, nullptr), 9u);
  CloseHandle(file);
}

TEST_F(FileInfo, ErrorModeHandsBackThePreviousMode) {
  const UINT original = SetErrorMode(SEM_FAILCRITICALERRORS);
  // This call restores the original mode and, by its result, shows that the first one took effect.
  EXPECT_EQ(SetErrorMode(original), SEM_FAILCRITICALERRORS);
}

} // namespace
