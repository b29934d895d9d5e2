#pragma once
// The standard handles and console output. The standard handles stand for the process's
// descriptors 0, 1 and 2; a console is a terminal, which takes UTF-8.

#include "platform/win32/WinTypes.h"
#include "platform/win32/file/WinFile.h"

inline constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
inline constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
inline constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);

inline constexpr DWORD FILE_TYPE_UNKNOWN = 0;
inline constexpr DWORD FILE_TYPE_DISK = 1;
inline constexpr DWORD FILE_TYPE_CHAR = 2;
inline constexpr DWORD FILE_TYPE_PIPE = 3;

// The handle of a standard stream; INVALID_HANDLE_VALUE (ERROR_INVALID_PARAMETER) for any other
// number.
HANDLE GetStdHandle(DWORD stdHandle);

// For a standard handle: FILE_TYPE_CHAR for a terminal or another character device (as the
// null device is on Windows), FILE_TYPE_DISK for a regular file, FILE_TYPE_PIPE for a pipe or
// socket. FILE_TYPE_UNKNOWN (ERROR_INVALID_HANDLE) for other handles.
DWORD GetFileType(HANDLE file);

// Writes `chars` UTF-16 code units as UTF-8 to a standard handle that is a terminal. Fails with
// ERROR_INVALID_HANDLE for anything else, as Windows does for a handle that is no console.
BOOL WriteConsoleW(HANDLE console, const void* buffer, DWORD chars, DWORD* charsWritten,
                   void* reserved);

// For WriteFile: whether the handle is a standard handle, and writing bytes to one (all of them,
// continuing partial writes).
bool IsStdHandle(HANDLE handle);
BOOL WriteStdHandle(HANDLE handle, const void* buffer, DWORD count, DWORD* bytesWritten);
