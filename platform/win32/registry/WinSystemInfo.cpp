#include "platform/win32/registry/WinSystemInfo.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::u16string utf16FromAscii(const char* text) {
  std::u16string out;
  for (; *text; ++text)
    out += static_cast<char16_t>(static_cast<unsigned char>(*text));
  return out;
}

// UTF-8 to UTF-16 for a folder name from the environment.
std::u16string utf16FromUtf8(const char* text) {
  std::u16string out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  while (*bytes) {
    std::uint32_t code = *bytes;
    int length = 1;
    if (code >= 0xF0) {
      code &= 0x07;
      length = 4;
    } else if (code >= 0xE0) {
      code &= 0x0F;
      length = 3;
    } else if (code >= 0xC0) {
      code &= 0x1F;
      length = 2;
    }
    for (int i = 1; i < length; ++i) {
      if ((bytes[i] & 0xC0) != 0x80)
        return utf16FromAscii(text); // not UTF-8: keep the bytes as Latin-1
      code = (code << 6) | (bytes[i] & 0x3F);
    }
    bytes += length;
    if (code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
  }
  return out;
}

} // namespace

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
  const std::u16string folder =
      configured && *configured ? utf16FromUtf8(configured) : std::u16string(u"/usr/share");
  if (!buffer || size <= folder.size())
    return static_cast<UINT>(folder.size() + 1);
  folder.copy(buffer, folder.size());
  buffer[folder.size()] = 0;
  return static_cast<UINT>(folder.size());
}
