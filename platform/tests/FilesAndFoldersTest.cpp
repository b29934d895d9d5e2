/*
 * Checks the file functions of the Windows interface against a real POSIX file system. Each case
 * works in a temporary folder, calls the wide-character function and then compares its answer, and
 * often the last error, with what stat or the folder's contents show. Paths are built as UTF-8 and
 * converted with utf16 just before the call. Rights are compared as mode bits, so the results
 * depend on the umask or on the user running the test where the code asks for them.
 */
#include "platform/win32/file/WinFile.h"
#include "platform/win32/fileinfo/WinFileInfo.h"

#include "TestProfileFolders.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The mask can only be read by setting it, so it is 0 for a moment and then put back. A file
// created by another thread in between would get wider rights than usual.
mode_t currentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

TEST(FilesAndFolders, CreateDirectoryMakesOneLevel) {
  const TemporaryFolder folder;
  const std::string root = folder.path().string();
  std::string windowsRoot = root;
  // All separators become backslashes, then the first one is turned back so the path still starts
  // at the root: "/tmp/x" becomes "/tmp\x".
  for (char& ch : windowsRoot) {
    if (ch == '/')
      ch = '\\';
  }
  windowsRoot.front() = '/';
  // The rows build on each other and must keep their order: the second fails only because the
  // first made the folder. A missing parent is an error, since just one level is created.
  const struct {
    std::string path;
    BOOL result;
    DWORD error;
  } rows[] = {
      {root + "/a", TRUE, ERROR_SUCCESS},
      {root + "/a", FALSE, ERROR_ALREADY_EXISTS},
      {windowsRoot + "\\b\\", TRUE, ERROR_SUCCESS},
      {root + "/missing/c", FALSE, ERROR_PATH_NOT_FOUND},
      {"", FALSE, ERROR_PATH_NOT_FOUND},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(CreateDirectoryW(utf16(row.path).c_str(), nullptr), row.result);
    EXPECT_EQ(GetLastError(), row.error);
  }
  // The row with backslashes must have made this very folder, with its separators translated and
  // the trailing one dropped.
  EXPECT_TRUE(fs::is_directory(root + "/b"));
  struct stat info;
  ASSERT_EQ(::stat((root + "/a").c_str(), &info), 0);
  // With a umask of 022, for example, the folder gets 0755.
  EXPECT_EQ(info.st_mode & 0777, 0777u & ~currentUmask());

  if (::geteuid() != 0) { // root makes folders anywhere
    // Without the write bit the owner can enter the folder but add nothing to it.
    fs::permissions(root + "/a", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(CreateDirectoryW(utf16(root + "/a/refused").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  }
}

TEST(FilesAndFolders, FileSizeExCountsBeyondFourGigabytes) {
  const TemporaryFolder folder;
  const std::string path = folder / "large.bin";
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  const off_t size = (off_t{4} << 30) + 3; // sparse: no blocks are written
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
  HANDLE file = CreateFileW(utf16(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER answer{};
  ASSERT_TRUE(GetFileSizeEx(file, &answer));
  EXPECT_EQ(answer.QuadPart, size);
  // The size 4294967299 is 1 * 2^32 + 3, so the high part is 1 and the low part 3; a 32-bit answer
  // would report 3 bytes.
  EXPECT_EQ(answer.u.LowPart, 3u);
  EXPECT_EQ(answer.u.HighPart, 1);
  CloseHandle(file);
  // The handle was closed just above, so the call has to recognise that it is no longer valid.
  EXPECT_FALSE(GetFileSizeEx(file, &answer));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(FilesAndFolders, TempPathIsPrivateToTheUser) {
  const TemporaryFolder folder;
  const std::string runtime = folder / "runtime";
  fs::create_directory(runtime);
  const ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", runtime);
  char16_t buffer[512];
  const std::u16string expected = utf16(runtime + "/lumdex/");
  // A buffer that is too small yields the size needed including the NUL; one with enough room
  // yields the length without it.
  EXPECT_EQ(GetTempPathW(4, buffer), expected.size() + 1);
  ASSERT_EQ(GetTempPathW(512, buffer), expected.size());
  EXPECT_EQ(std::u16string(buffer), expected);
  struct stat info;
  // lstat describes the entry itself, so a link in its place would not pass for the folder behind
  // it.
  ASSERT_EQ(::lstat((runtime + "/lumdex").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // Refused when the folder is a link, or open to others.
  fs::remove(runtime + "/lumdex");
  fs::create_directory(folder / "elsewhere");
  // The target gets rights for its owner alone, so the refusal below can only be due to the link.
  fs::permissions(folder / "elsewhere", fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directory_symlink(folder / "elsewhere", runtime + "/lumdex");
  EXPECT_EQ(GetTempPathW(512, buffer), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  fs::remove(runtime + "/lumdex");
  fs::create_directory(runtime + "/lumdex");
  fs::permissions(runtime + "/lumdex",
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::replace);
  EXPECT_EQ(GetTempPathW(512, buffer), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  // Without a runtime folder: the cache folder.
  const ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", nullptr);
  const ScopedEnvironment cache("XDG_CACHE_HOME", folder / "cache");
  // The test makes no cache folder, so success means that the call created the missing levels
  // itself.
  ASSERT_GT(GetTempPathW(512, buffer), 0u);
  EXPECT_EQ(std::u16string(buffer), utf16(folder / "cache/lumdex/temp/"));
  ASSERT_EQ(::lstat((folder / "cache/lumdex/temp").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(FilesAndFolders, DotFilesAreHidden) {
  const TemporaryFolder folder;
  fs::create_directory(folder / ".config");
  fs::create_directory(folder / "visible");
  writeFileBytes(folder / ".hidden", "x");
  writeFileBytes(folder / "plain.dwg", "x");
  std::map<std::string, DWORD> attributes;
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(utf16(folder / "*").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    std::string name;
    // Cutting each UTF-16 unit to a char loses nothing here, since the names made above are plain
    // ASCII.
    for (const char16_t* ch = data.cFileName; *ch; ++ch)
      name += static_cast<char>(*ch);
    attributes[name] = data.dwFileAttributes;
  } while (FindNextFileW(search, &data));
  FindClose(search);
  // Comparing whole maps ignores the order of the listing and also catches extra entries. "." and
  // ".." start with a dot but do not count as hidden, and the normal attribute stands alone, for a
  // file with no other.
  EXPECT_EQ(attributes, (std::map<std::string, DWORD>{
                            {".", FILE_ATTRIBUTE_DIRECTORY},
                            {"..", FILE_ATTRIBUTE_DIRECTORY},
                            {".config", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
                            {".hidden", FILE_ATTRIBUTE_HIDDEN},
                            {"plain.dwg", FILE_ATTRIBUTE_NORMAL},
                            {"visible", FILE_ATTRIBUTE_DIRECTORY},
                        }));
}

} // namespace
