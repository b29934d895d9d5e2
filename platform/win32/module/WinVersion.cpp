/*
 * Answers version queries for the running executable from four numbers linked into it, instead of
 * parsing a resource in a file. The size and fill functions both pass through
 * isOwnVersionedExecutable, which sets the last error on refusal; the filled block is then a
 * self-contained copy that VerQueryValueW recognises by its header and key. Callers ask for the
 * size, fill a buffer of that size, then query it.
 */
#include "platform/win32/module/WinVersion.h"

#include "platform/win32/WinFileName.h"
#include "platform/win32/file/WinFile.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include <sys/stat.h>

// a.b.c.d of the executable, defined by the source lumdex_set_file_version generates; null when
// the executable declared none.
extern "C" {
// Being weak, the symbol may stay undefined at link time; its address is then null, so it must be
// tested before an element is read.
extern const std::uint16_t lumdex_file_version[4] __attribute__((weak));
}

namespace {

constexpr std::u16string_view kBlockKey = u"VS_VERSION_INFO";

// The root of a version resource: its header, key and the fixed information.
struct VersionBlock {
  WORD wLength;
  WORD wValueLength;
  WORD wType;
  WCHAR szKey[16];
  WORD padding;
  VS_FIXEDFILEINFO value;
};
// The layout callers receive: three WORDs (6 bytes), the 32-byte key and 2 bytes of padding put
// the value at 40, and its 52 bytes end at 92.
static_assert(sizeof(VersionBlock) == 92);
static_assert(offsetof(VersionBlock, value) == 40);

// True when `fileName` names the running executable (links resolved); false with the last error
// set otherwise.
bool isOwnVersionedExecutable(LPCWSTR fileName) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  struct stat file, self;
  if (::stat(lumdex::systemPathForReading(fileName).c_str(), &file) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  // Device and inode together identify a file, so another spelling of the path or a link to the
  // executable matches too. The null test here is what lets GetFileVersionInfoW read the version
  // array.
  if (!lumdex_file_version || ::stat("/proc/self/exe", &self) != 0 || file.st_dev != self.st_dev ||
      file.st_ino != self.st_ino) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return false;
  }
  return true;
}

} // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, DWORD* handle) {
  if (handle)
    *handle = 0;
  if (!isOwnVersionedExecutable(fileName))
    return 0;
  SetLastError(ERROR_SUCCESS);
  return sizeof(VersionBlock);
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD /*handle*/, DWORD length, void* data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!isOwnVersionedExecutable(fileName))
    return FALSE;
  if (length < sizeof(VersionBlock)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Zero-filling also ends the key: 15 characters are copied into 16 units without a NUL.
  VersionBlock block{};
  block.wLength = sizeof(VersionBlock);
  block.wValueLength = sizeof(VS_FIXEDFILEINFO);
  kBlockKey.copy(block.szKey, kBlockKey.size());
  VS_FIXEDFILEINFO& info = block.value;
  info.dwSignature = VS_FFI_SIGNATURE;
  info.dwStrucVersion = VS_FFI_STRUCVERSION;
  info.dwFileVersionMS = (DWORD{lumdex_file_version[0]} << 16) | lumdex_file_version[1];
  info.dwFileVersionLS = (DWORD{lumdex_file_version[2]} << 16) | lumdex_file_version[3];
  info.dwProductVersionMS = info.dwFileVersionMS;
  info.dwProductVersionLS = info.dwFileVersionLS;
  info.dwFileFlagsMask = 0x3F;
  info.dwFileOS = 0x00040004; // 32-bit Windows on NT
  info.dwFileType = 1;        // an application
  std::memcpy(data, &block, sizeof block);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL VerQueryValueW(const void* block, LPCWSTR subBlock, void** buffer, UINT* length) {
  if (!block || !subBlock || !buffer || !length) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  VersionBlock header;
  // Copies just the 40 bytes before the value, so the block needs no alignment; header.value stays
  // unset and must not be read. The answered pointer leads into the caller's block and lives as
  // long as it does.
  std::memcpy(&header, block, offsetof(VersionBlock, value));
  const bool ours = header.wLength >= sizeof(VersionBlock) &&
                    header.wValueLength == sizeof(VS_FIXEDFILEINFO) &&
                    std::u16string_view(header.szKey, kBlockKey.size()) == kBlockKey &&
                    header.szKey[kBlockKey.size()] == 0;
  if (!ours || std::u16string_view(subBlock) != u"\\") {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  *buffer = const_cast<BYTE*>(static_cast<const BYTE*>(block) + offsetof(VersionBlock, value));
  *length = sizeof(VS_FIXEDFILEINFO);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
