/*
 * Answers questions about the system and its user from fixed version numbers, the environment and
 * the password database. The two version functions describe the same system and have to change
 * together. The folder is worked out anew at each call, while the user name is kept from the first
 * lookup.
 */
#include "platform/win32/registry/WinSystemInfo.h"

#include "platform/win32/WinFileName.h"
#include "platform/win32/text/WinText.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

BOOL GetVersionExW(OSVERSIONINFOW* info) {
  // A larger size is accepted, so a longer structure that begins with these fields works; only the
  // fields of OSVERSIONINFOW are written.
  if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = 6;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 7601;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

DWORD GetVersion() {
  // Gives 0x1DB10106: build 7601 is 0x1DB1, then minor version 1 and major version 6. The numbers
  // must match those in GetVersionExW.
  return 7601u << 16 | 1u << 8 | 6u;
}

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) {
  const char* configured = std::getenv("LUMDEX_WINDOWS_DIR");
  // A variable that is set but empty counts as unset.
  const std::u16string folder = configured && *configured ? lumdex::utf16FromSystemName(configured)
                                                          : std::u16string(u"/usr/share");
  // "/usr/share" has 10 characters: a size of 10 returns 11 and writes nothing, a size of 11
  // returns 10. A result below `size` therefore means success.
  if (!buffer || size <= folder.size())
    return static_cast<UINT>(folder.size() + 1);
  folder.copy(buffer, folder.size());
  buffer[folder.size()] = 0;
  return static_cast<UINT>(folder.size());
}

namespace {

std::string loginName() {
  const uid_t user = geteuid();
  // sysconf gives -1 when the system names no limit, hence the fallback size.
  long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
  if (bufferSize <= 0)
    bufferSize = 16384;
  std::vector<char> storage(static_cast<std::size_t>(bufferSize));
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r returns 0 with a null `found` when the user has no entry, so both are tested. The
  // name points into `storage` and is copied into the returned string before that is freed.
  if (getpwuid_r(user, &entry, storage.data(), storage.size(), &found) == 0 && found &&
      found->pw_name)
    return found->pw_name;
  const char* fromEnvironment = std::getenv("USER");
  return fromEnvironment ? fromEnvironment : "";
}

} // namespace

BOOL GetUserNameW(LPWSTR buffer, DWORD* size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Looked up and converted once per process; empty when no name can be had or it is no UTF-8.
  static const std::u16string name = [] {
    const std::string found = loginName();
    if (found.empty())
      return std::u16string();
    // The length -1 counts the terminator too, so "root" needs 5. Invalid UTF-8 gives 0 because of
    // the flag.
    const int needed =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, found.c_str(), -1, nullptr, 0);
    if (needed <= 1)
      return std::u16string();
    std::u16string wide(static_cast<std::size_t>(needed), u'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, found.c_str(), -1, wide.data(), needed);
    // Drops the terminator that the conversion wrote as part of the string.
    wide.resize(static_cast<std::size_t>(needed - 1));
    return wide;
  }();
  if (name.empty()) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return FALSE;
  }
  const DWORD needed = static_cast<DWORD>(name.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  name.copy(buffer, name.size());
  buffer[name.size()] = 0;
  *size = needed;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
