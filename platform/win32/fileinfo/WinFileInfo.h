#pragma once
// File tests and file information: the C run time's _waccess and _wstat64, the directory search
// FindFirstFileW, and SetErrorMode. Names are UTF-16 and reach the system as UTF-8; a name with
// backslashes that does not exist is tried again with slashes, then with letter case ignored and,
// in the Windows fonts folder, as a font file (platform/win32/WinFileName.h,
// systemPathForReading; a write test never reaches the fonts folder). Names read from directories
// come back as UTF-16, bytes that are no UTF-8 kept as U+DC80 to U+DCFF so the name converts back
// to the same bytes.

#include "platform/win32/WinTypes.h"
#include "platform/win32/file/WinFile.h"

#include <cstdint>

// glibc's <sys/stat.h> spells these member names as macros over its own time fields, and the
// Windows structure below needs the plain names. The header is taken in here, once, and the
// macros dropped, so a later include of it changes nothing; in a file that includes this header,
// Linux's struct stat reads its times as st_mtim.tv_sec and so on.
#include <sys/stat.h>
#undef st_atime
#undef st_mtime
#undef st_ctime

inline constexpr int MAX_PATH = 260;

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
static_assert(sizeof(WIN32_FIND_DATAW) == 592);

inline constexpr DWORD ERROR_NO_MORE_FILES = 18;

// The first entry whose name matches the last part of `pattern` (* and ? wildcards, letter case
// ignored, "*.*" for every name) in the folder the rest names. Attributes are
// FILE_ATTRIBUTE_DIRECTORY or FILE_ATTRIBUTE_NORMAL, and for a name starting with "." (but "." and
// "..") FILE_ATTRIBUTE_HIDDEN in place of FILE_ATTRIBUTE_NORMAL; the creation time is the file's
// birth time where the file system records one, else its status-change time. INVALID_HANDLE_VALUE
// with ERROR_FILE_NOT_FOUND when nothing matches. The search handle is closed by FindClose.
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* findData);
// The next matching entry; FALSE with ERROR_NO_MORE_FILES at the end.
BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* findData);
BOOL FindClose(HANDLE search);

// What _wstat64 reports, laid out as the Windows C run time's structure. Times are seconds since
// 1 January 1970; st_ctime is the creation time (birth time where recorded, else the
// status-change time).
struct _stat64 {
  std::uint32_t st_dev;
  std::uint16_t st_ino;
  std::uint16_t st_mode;
  std::int16_t st_nlink;
  std::int16_t st_uid;
  std::int16_t st_gid;
  std::uint32_t st_rdev;
  std::int64_t st_size;
  std::int64_t st_atime;
  std::int64_t st_mtime;
  std::int64_t st_ctime;
};

inline constexpr std::uint16_t _S_IFMT = 0xF000;
inline constexpr std::uint16_t _S_IFDIR = 0x4000;
inline constexpr std::uint16_t _S_IFCHR = 0x2000;
inline constexpr std::uint16_t _S_IFIFO = 0x1000;
inline constexpr std::uint16_t _S_IFREG = 0x8000;
inline constexpr std::uint16_t _S_IREAD = 0x0100;
inline constexpr std::uint16_t _S_IWRITE = 0x0080;

// 0 when the file exists and allows the access (mode 0 existence, 2 write, 4 read, 6 both);
// -1 with errno (ENOENT, EACCES, EINVAL for another mode) otherwise.
int _waccess(const WCHAR* path, int mode);
// 0 and the file's information; -1 with errno when the file cannot be reached.
int _wstat64(const WCHAR* path, struct _stat64* result);

// Error-mode flags. The mode is recorded and handed back; no dialog exists here to suppress.
inline constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
inline constexpr UINT SEM_NOGPFAULTERRORBOX = 0x0002;
inline constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;
// Sets the process's error mode; returns the previous one.
UINT SetErrorMode(UINT mode);
