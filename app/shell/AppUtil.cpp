/*
 * Finds the running executable, measures files, creates folder chains, and reads and compares
 * version numbers. The functions share no state and can be called in any order. Where one returns
 * a result, failure shows up as an ordinary value such as an empty string, 0 or a negative code,
 * so callers test that. The version text built by GetFileVersionString has the dotted form that
 * CompareVersionStrings takes.
 */
#include "app/shell/AppUtil.h"

#include "platform/win32/file/WinFile.h"
#include "platform/win32/module/WinModulePath.h"
#include "platform/win32/module/WinVersion.h"

#include <array>
#include <vector>

CString GetModulePath() {
  char16_t path[4096] = {};
  GetModuleFileNameW(nullptr, path, 4096);
  return CString(path);
}

std::uint64_t GetFileLength(LPCTSTR path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return 0;
  LARGE_INTEGER size{};
  const BOOL known = GetFileSizeEx(file, &size);
  CloseHandle(file);
  // A failed size query also gives 0, so 0 does not prove that the file is empty.
  return known ? static_cast<std::uint64_t>(size.QuadPart) : 0;
}

void CreateFolderPath(LPCTSTR path) {
  CString prefix;
  for (const char16_t* unit = path; unit && *unit; ++unit) {
    prefix += *unit;
    // Parents come first because CreateDirectoryW makes one level at a time: "a/b/c" creates "a/"
    // and "a/b/" and leaves "c" alone.
    if (*unit == u'\\' || *unit == u'/')
      CreateDirectoryW(prefix, nullptr);
  }
}

CString GetFileVersionString(LPCTSTR path) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  if (size == 0)
    return CString();
  std::vector<std::uint8_t> data(size);
  void* fixed = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfoW(path, handle, size, data.data()) ||
      !VerQueryValueW(data.data(), u"\\", &fixed, &length) || !fixed)
    return CString();
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  const DWORD high = info->dwFileVersionMS;
  const DWORD low = info->dwFileVersionLS;
  CString text;
  if (low != 0)
    text.Format(u"%d.%d.%d.%d", int(high >> 16), int(high & 0xFFFF), int(low >> 16),
                int(low & 0xFFFF));
  else if (high != 0)
    text.Format(u"%d.%d", int(high >> 16), int(high & 0xFFFF));
  return text;
}

namespace {

// Up to four numeric parts; runs of dots count as one separator. False for no part, a part that
// is not all digits, or more than four parts.
bool versionParts(const CString& text, std::array<unsigned long long, 4>& parts) {
  parts = {};
  int count = 0;
  int start = 0;
  while (start < text.GetLength()) {
    const CString part = text.Tokenize(u".", start);
    if (start < 0)
      break;
    // The empty test is needed because IsAllDigits accepts empty text. Numbers of up to 18 digits
    // fit in unsigned long long, so stoull below cannot overflow.
    if (part.IsEmpty() || !IsAllDigits(part) || count == 4 || part.GetLength() > 18)
      return false;
    parts[static_cast<std::size_t>(count++)] = std::stoull(part.toNarrow(65001));
  }
  return count > 0;
}

} // namespace

int CompareVersionStrings(LPCTSTR first, LPCTSTR second) {
  std::array<unsigned long long, 4> a, b;
  if (!versionParts(CString(first), a))
    return -21;
  if (!versionParts(CString(second), b))
    return -22;
  for (std::size_t i = 0; i < 4; ++i)
    if (a[i] != b[i])
      return a[i] > b[i] ? 1 : -1;
  return 0;
}

BOOL IsAllDigits(LPCTSTR text) {
  for (const char16_t* unit = text; unit && *unit; ++unit)
    if (*unit < u'0' || *unit > u'9')
      return FALSE;
  return TRUE;
}
