/*
 * Answers the Windows directory-search, access, stat and error-mode calls with POSIX ones. A
 * search starts in FindFirstFileW, which splits the pattern into a folder and a name pattern,
 * opens the folder and stores a Search in the process-wide SearchTable under a new handle.
 * FindNextFileW looks that handle up and goes on reading the same directory stream, and FindClose
 * takes it out of the table and closes the stream. Both the search and _wstat64 get their file
 * data through statFile, so they agree on what the creation time is.
 */
#include "platform/win32/fileinfo/WinFileInfo.h"

#include "platform/win32/WinFileName.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using lumdex::systemNameFromUtf16;
using lumdex::systemPathOf;
using lumdex::utf16FromSystemName;

// Seconds from 1 January 1601 to 1 January 1970.
constexpr std::int64_t kEpochDifference = 11644473600;

// The stat result together with the creation time, which struct stat has no field for.
struct FileStatus {
  struct stat info;
  std::int64_t creationTime; // seconds since 1970
};

// stat, with the birth time as creation time where the file system records one.
bool statFile(const std::string& path, FileStatus& status) {
  if (::stat(path.c_str(), &status.info) != 0)
    return false;
  // The status-change time stands in first. It is replaced only when statx succeeds and also sets
  // STATX_BTIME in the mask, because statx can succeed on a file system that keeps no birth time.
  status.creationTime = status.info.st_ctim.tv_sec;
  struct statx extended;
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &extended) == 0 &&
      (extended.stx_mask & STATX_BTIME) != 0)
    status.creationTime = extended.stx_btime.tv_sec;
  return true;
}

// A FILETIME counts 100-nanosecond ticks from 1601, split into a low and a high half. For 0
// seconds since 1970 the sum is 116444736000000000, or 0x019DB1DED53E8000, so the low half is
// 0xD53E8000 and the high half 0x019DB1DE.
FILETIME fileTime(std::int64_t seconds, std::int64_t nanoseconds) {
  const std::uint64_t ticks = static_cast<std::uint64_t>(seconds + kEpochDifference) * 10000000u +
                              static_cast<std::uint64_t>(nanoseconds / 100);
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// `name` is the bare entry name, not a path: the hidden test looks at its first character, and it
// is what goes into cFileName. The structure is cleared first, so the reserved fields and the
// alternate name are zero.
void fillFindData(const FileStatus& status, const std::string& name, WIN32_FIND_DATAW& data) {
  data = WIN32_FIND_DATAW{};
  const struct stat& info = status.info;
  data.dwFileAttributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  // Dot-files are hidden; "." and ".." are not.
  if (name.starts_with('.') && name != "." && name != "..")
    data.dwFileAttributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN
                                                  : FILE_ATTRIBUTE_HIDDEN;
  data.ftCreationTime = fileTime(status.creationTime, 0);
  data.ftLastAccessTime = fileTime(info.st_atim.tv_sec, info.st_atim.tv_nsec);
  data.ftLastWriteTime = fileTime(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
  // Folders report size 0, whatever st_size says. The size is kept in 64 bits, so a file of 5 GiB
  // gives 1 in the high half and 0x40000000 in the low half.
  const auto size = S_ISDIR(info.st_mode) ? 0 : static_cast<std::uint64_t>(info.st_size);
  data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(size);
  const std::u16string wide = utf16FromSystemName(name);
  // Longer names are cut; the field holds MAX_PATH - 1 code units and the terminator.
  const std::size_t length = std::min<std::size_t>(wide.size(), MAX_PATH - 1);
  wide.copy(data.cFileName, length);
  data.cFileName[length] = 0;
}

// The state of one search. Copies share the one directory stream, and with it the reading
// position; no destructor closes it, so exactly one closedir must follow each successful opendir.
struct Search {
  DIR* directory = nullptr;
  std::string folder;  // with a trailing slash, or empty for the current folder
  std::string pattern; // fnmatch pattern of the names
  bool ignoreCase = true;
};

// Windows patterns know only * and ?: brackets match themselves.
std::string fnmatchPattern(const std::string& windowsPattern) {
  std::string pattern;
  for (const char ch : windowsPattern) {
    // The backslash works as an escape because nextMatch calls fnmatch without FNM_NOESCAPE:
    // "a[1].txt" becomes "a\[1\].txt" and matches only that literal name.
    if (ch == '[' || ch == ']')
      pattern += '\\';
    pattern += ch;
  }
  return pattern;
}

// The open searches. Ids are taken from a range of their own, apart from the file handles.
class SearchTable {
public:
  HANDLE add(const Search& search) {
    std::lock_guard lock(m_mutex);
    // The id is stepped before use, so the first handle is 0x40000004.
    m_nextId += 4;
    m_searches.emplace(m_nextId, search);
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(m_nextId));
  }
  // Copies the search out, so the caller reads the directory without holding the table's lock.
  bool find(HANDLE handle, Search& search) {
    std::lock_guard lock(m_mutex);
    const auto found = m_searches.find(idOf(handle));
    if (found == m_searches.end())
      return false;
    search = found->second;
    return true;
  }
  // Looks up and erases under one lock, so of two calls with the same handle only one gets the
  // stream to close.
  bool remove(HANDLE handle, Search& search) {
    std::lock_guard lock(m_mutex);
    const auto found = m_searches.find(idOf(handle));
    if (found == m_searches.end())
      return false;
    search = found->second;
    m_searches.erase(found);
    return true;
  }

private:
  static std::uint32_t idOf(HANDLE handle) {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    // A value wider than 32 bits becomes 0 instead of being cut down, as its low half could
    // otherwise equal the id of an open search.
    return value > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(value);
  }

  std::mutex m_mutex;
  std::uint32_t m_nextId = 0x40000000u;
  std::map<std::uint32_t, Search> m_searches;
};

SearchTable& searches() {
  static SearchTable table;
  return table;
}

// Reads entries until one matches; false at the end of the folder.
bool nextMatch(const Search& search, WIN32_FIND_DATAW& data) {
  while (const dirent* entry = ::readdir(search.directory)) {
    // Without FNM_PERIOD a leading "*" or "?" also matches a leading dot, so "*" yields ".", ".."
    // and the dot-files.
    if (::fnmatch(search.pattern.c_str(), entry->d_name, search.ignoreCase ? FNM_CASEFOLD : 0) != 0)
      continue;
    FileStatus status;
    // stat follows links, so a link is reported with its target's type, size and times.
    if (!statFile(search.folder + entry->d_name, status))
      continue; // a dangling link or an entry removed meanwhile
    fillFindData(status, entry->d_name, data);
    return true;
  }
  return false;
}

constinit std::atomic<UINT> g_errorMode{0};

} // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* findData) {
  if (!pattern || !*pattern || !findData) {
    SetLastError(!findData ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // A name without wildcards is found as the reading functions find it, and then as it is: of
  // names that differ only in case, that one.
  const std::string given = systemNameFromUtf16(pattern);
  const bool wildcards = given.find_first_of("*?") != std::string::npos;
  const std::string path = wildcards ? given : lumdex::systemPathForReading(pattern);
  const std::size_t separator = path.find_last_of("/\\");
  Search search;
  if (separator != std::string::npos) {
    // The folder keeps its separator, so "/" stays the root.
    search.folder = systemPathOf(path.substr(0, separator + 1));
    if (search.folder.back() == '\\')
      search.folder.back() = '/';
    const std::u16string folder = utf16FromSystemName(search.folder);
    // The folder is resolved again as a path for reading, since its spelling may differ from the
    // one on disk. The slash is put back afterwards if needed, because nextMatch appends entry
    // names directly.
    search.folder = lumdex::systemPathForReading(folder.c_str(), /*fontsFolder=*/false);
    if (!search.folder.empty() && search.folder.back() != '/')
      search.folder += '/';
  }
  const std::string namePattern = path.substr(separator == std::string::npos ? 0 : separator + 1);
  // A pattern that ends in a separator names no entry, so it finds nothing.
  if (namePattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // "*.*" matches names without a dot too, as on Windows.
  search.pattern = namePattern == "*.*" ? std::string("*") : fnmatchPattern(namePattern);
  struct stat info;
  // A name without wildcards that exists as spelled is matched exactly, so "a.txt" does not return
  // "A.TXT" from the same folder. lstat also counts a dangling link as existing.
  search.ignoreCase = wildcards || ::lstat(path.c_str(), &info) != 0;
  search.directory = ::opendir(search.folder.empty() ? "." : search.folder.c_str());
  if (!search.directory) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // The first match is read before a handle is given out. A search without one never enters the
  // table, so its stream has to be closed here.
  if (!nextMatch(search, *findData)) {
    ::closedir(search.directory);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_SUCCESS);
  return searches().add(search);
}

BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* findData) {
  Search found;
  // `found` is a copy, but its stream is the stored one, so reading resumes after the last entry
  // returned.
  if (!searches().find(search, found)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!findData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Reaching the end does not close the search; the handle stays in the table until FindClose.
  if (!nextMatch(found, *findData)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL FindClose(HANDLE search) {
  Search found;
  // Removing comes before closing, so a second FindClose with this handle gets
  // ERROR_INVALID_HANDLE and does not close the stream twice.
  if (!searches().remove(search, found)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  ::closedir(found.directory);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

int _waccess(const WCHAR* path, int mode) {
  // Only the bits 2 and 4 are allowed: mode 6 asks for R_OK and W_OK together, while mode 1 fails
  // with EINVAL.
  if (!path || (mode & ~6) != 0) {
    errno = EINVAL;
    return -1;
  }
  int access = F_OK;
  if (mode & 4)
    access |= R_OK;
  if (mode & 2)
    access |= W_OK;
  // Testing for write access never reaches the fonts folder's stand-ins.
  const std::string found = lumdex::systemPathForReading(path, /*fontsFolder=*/(mode & 2) == 0);
  return ::access(found.c_str(), access) == 0 ? 0 : -1;
}

int _wstat64(const WCHAR* path, struct _stat64* result) {
  if (!path || !result) {
    errno = EINVAL;
    return -1;
  }
  FileStatus status;
  if (!statFile(lumdex::systemPathForReading(path), status))
    return -1;
  const struct stat& info = status.info;
  *result = _stat64{};
  // The Windows fields are narrower, so high bits are dropped: inode 70000 is reported as 4464.
  // The file-type bits fit in st_mode's 16 bits, and st_uid and st_gid stay 0.
  result->st_dev = static_cast<std::uint32_t>(info.st_dev);
  result->st_ino = static_cast<std::uint16_t>(info.st_ino);
  result->st_mode = static_cast<std::uint16_t>(info.st_mode);
  result->st_nlink = static_cast<std::int16_t>(info.st_nlink);
  result->st_rdev = static_cast<std::uint32_t>(info.st_rdev);
  result->st_size = static_cast<std::int64_t>(info.st_size);
  result->st_atime = info.st_atim.tv_sec;
  result->st_mtime = info.st_mtim.tv_sec;
  result->st_ctime = status.creationTime;
  return 0;
}

UINT SetErrorMode(UINT mode) {
  // The exchange stores the new mode and reads the old one in a single step, so concurrent callers
  // each get the mode they replaced. The first call returns 0.
  return g_errorMode.exchange(mode);
}
