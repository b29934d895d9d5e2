#include "platform/win32/registry/WinSystemInfo.h"

#include "platform/win32/WinFileName.h"

#include <cstdlib>
#include <cstring>
#include <string>

BOOL GetVersionExW(OSVERSIONINFOW* info) {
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

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) {
  const char* configured = std::getenv("LUMDEX_WINDOWS_DIR");
  const std::u16string folder = configured && *configured ? lumdex::utf16FromSystemName(configured)
                                                          : std::u16string(u"/usr/share");
  if (!buffer || size <= folder.size())
    return static_cast<UINT>(folder.size() + 1);
  folder.copy(buffer, folder.size());
  buffer[folder.size()] = 0;
  return static_cast<UINT>(folder.size());
}
