#pragma once
// Files and read-only file mappings: the Win32 calls of the engine's file streams over POSIX I/O.
// Names are UTF-16; they reach the system as UTF-8. A name with backslashes that does not exist
// is tried again with slashes. Opening an existing file for reading and GetFileAttributesW find
// names as Windows does: letter case ignored, and the Windows fonts folder serving installed
// fonts for Windows font files (platform/win32/WinFileName.h, systemPathForReading). Share modes
// are accepted and not enforced.

#include "platform/win32/WinTypes.h"

#include <cstddef>

// Kernel object handles: ids in a process-wide table, carried in a pointer type of their own.
struct HANDLE__;
using HANDLE = HANDLE__*;
// All bits set, as on Windows; never a valid id.
inline HANDLE const INVALID_HANDLE_VALUE =
    reinterpret_cast<HANDLE>(~static_cast<std::uintptr_t>(0));

struct SECURITY_ATTRIBUTES;
struct OVERLAPPED;

inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;

inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD FILE_SHARE_DELETE = 0x4;

inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD FILE_ATTRIBUTE_SPARSE_FILE = 0x200;
inline constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
inline constexpr DWORD FILE_ATTRIBUTE_COMPRESSED = 0x800;
inline constexpr DWORD FILE_ATTRIBUTE_OFFLINE = 0x1000;
inline constexpr DWORD FILE_ATTRIBUTE_ENCRYPTED = 0x4000;
inline constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000u;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

inline constexpr DWORD PAGE_READONLY = 0x02;
inline constexpr DWORD FILE_MAP_READ = 0x04;

// Last-error codes of the file calls.
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_GEN_FAILURE = 31;
inline constexpr DWORD ERROR_FILE_EXISTS = 80;
inline constexpr DWORD ERROR_DISK_FULL = 112;
inline constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
inline constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr DWORD ERROR_FILE_INVALID = 1006;
inline constexpr DWORD ERROR_MAPPED_ALIGNMENT = 1132;

// Opens or creates a file. Access: GENERIC_READ and/or GENERIC_WRITE (0 opens for neither);
// dispositions CREATE_NEW to TRUNCATE_EXISTING (TRUNCATE_EXISTING needs GENERIC_WRITE).
// Directories are refused (ERROR_ACCESS_DENIED). CREATE_ALWAYS and OPEN_ALWAYS on an existing file
// succeed with ERROR_ALREADY_EXISTS. Security attributes, flags and template are ignored.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   SECURITY_ATTRIBUTES* security, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);

// Reads up to `count` bytes; fewer only at the end of the file. `overlapped` must be null.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* bytesRead, OVERLAPPED* overlapped);
// Writes all `count` bytes (partial writes are continued); on failure *bytesWritten holds what
// reached the file.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* bytesWritten,
               OVERLAPPED* overlapped);

// Moves the file pointer. With `distanceHigh` null the distance is the signed 32-bit `distanceLow`
// and the new position must fit in 32 bits; otherwise the distance is the 64-bit value
// (*distanceHigh:distanceLow) and *distanceHigh receives the high word of the new position.
// Returns the low word, INVALID_SET_FILE_POINTER on failure (the last error is 0 on success).
DWORD SetFilePointer(HANDLE file, LONG distanceLow, LONG* distanceHigh, DWORD moveMethod);
// Cuts or extends the file at the file pointer.
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
// The low word of the size; the high word goes to *sizeHigh when it is not null.
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
// A signed 64-bit value, also seen as its low and high 32-bit halves.
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  std::int64_t QuadPart;
};
static_assert(sizeof(LARGE_INTEGER) == 8);
// The size of the file, all 64 bits.
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
// Closes a file, mapping, thread or event handle. Views of a mapping stay valid until unmapped; a
// thread runs on.
BOOL CloseHandle(HANDLE object);

// FILE_ATTRIBUTE_DIRECTORY or FILE_ATTRIBUTE_NORMAL; INVALID_FILE_ATTRIBUTES when the name does
// not exist.
DWORD GetFileAttributesW(LPCWSTR fileName);

// Makes one folder (mode 0777 less the umask): ERROR_ALREADY_EXISTS when the name exists,
// ERROR_PATH_NOT_FOUND when the folder above is missing, ERROR_ACCESS_DENIED when refused. The
// security attributes are not read.
BOOL CreateDirectoryW(LPCWSTR pathName, SECURITY_ATTRIBUTES* security);

// The temporary folder, private to the user, with a trailing "/": $XDG_RUNTIME_DIR/lumdex/, else
// $XDG_CACHE_HOME/lumdex/temp/, else $HOME/.cache/lumdex/temp/ (made with mode 0700 when missing).
// Refused (0, ERROR_ACCESS_DENIED) when the folder is a link, belongs to another user or grants
// rights to others. Answers the length without the terminator, or the size needed with it when
// `bufferLength` is too small.
DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);

// A read-only mapping of a whole regular file of non-zero size opened with GENERIC_READ
// (PAGE_READONLY only, sizes 0 for the whole file, no name). Null on failure.
HANDLE CreateFileMappingW(HANDLE file, SECURITY_ATTRIBUTES* security, DWORD protect,
                          DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCWSTR name);
// A private read-only view (FILE_MAP_READ). The offset must be a multiple of 65536; 0 bytes maps
// to the end of the mapping. Null on failure.
void* MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow,
                    std::size_t bytesToMap);
BOOL UnmapViewOfFile(const void* baseAddress);
