#pragma once
// System version and folders.

#include "platform/win32/WinTypes.h"

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOW) == 276);

inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// The system the program presents itself as: NT 6.1, build 7601. The caller sets
// dwOSVersionInfoSize; a size below that of OSVERSIONINFOW fails (ERROR_INSUFFICIENT_BUFFER).
BOOL GetVersionExW(OSVERSIONINFOW* info);
// The same system packed: major version in the low byte, minor in the next, the build in the high
// word; the high bit clear (an NT system).
DWORD GetVersion();

// The folder that stands for the Windows folder: $LUMDEX_WINDOWS_DIR when set, else "/usr/share"
// (whose "fonts" folder holds the system's fonts). Returns the length without the terminator, or
// the size needed with it when `size` is too small.
UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);

// The login name of the effective user at the first call (the password database's entry, else
// $USER; looked up once per process), converted from UTF-8 to UTF-16. `size` holds the buffer's
// length in characters and receives the length with the terminator; a buffer too small fails
// (ERROR_INSUFFICIENT_BUFFER) with the size needed. Fails with ERROR_INVALID_PARAMETER without
// `size`, and with ERROR_NO_UNICODE_TRANSLATION when no name can be had or it is no valid UTF-8.
BOOL GetUserNameW(LPWSTR buffer, DWORD* size);
