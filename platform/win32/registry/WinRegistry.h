#pragma once
// The registry: one typed tree per predefined key, names compared ignoring case and kept as first
// written.
//
// - HKEY_CURRENT_USER is read from and written to a file (platform/win32/registry/RegistryHive.h:
//   $LUMDEX_REGISTRY_FILE, else $XDG_CONFIG_HOME/Quenrix/registry.reg), read again whenever
//   another process changed it; every change is written at once, or once for a batch of them.
// - HKEY_LOCAL_MACHINE is read-only: the keys of the file $LUMDEX_HKLM_FILE names (sections
//   "[HKEY_LOCAL_MACHINE\…]") and the virtual keys
//   "SOFTWARE\Microsoft\Windows NT\CurrentVersion\Fonts" ({"Family [Bold] [Italic] (TrueType)"
//   or, for a font collection, "A & B (TrueType)"} = absolute path of each TrueType font file that
//   fontconfig knows) and "...\FontSubstitutes" ({"Face,charset"} = the installed family that
//   stands for a Windows face that is not installed: the fonts layer's substitution table, else
//   fontconfig's match), whose values are those of the moment the key is opened.
// - HKEY_CLASSES_ROOT is empty and read-only.
// Writes below a read-only key answer ERROR_ACCESS_DENIED. All calls may come from any thread.

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;
struct SECURITY_ATTRIBUTES;

inline HKEY const HKEY_CLASSES_ROOT =
    reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u));
inline HKEY const HKEY_CURRENT_USER =
    reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE =
    reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

// Results beyond those of platform/win32/WinTypes.h (ERROR_FILE_NOT_FOUND = 2,
// ERROR_ACCESS_DENIED = 5 and ERROR_INVALID_HANDLE = 6 as in platform/win32/file/WinFile.h).
inline constexpr LSTATUS ERROR_MORE_DATA = 234;
inline constexpr LSTATUS ERROR_NO_MORE_ITEMS = 259;
inline constexpr LSTATUS ERROR_KEY_DELETED = 1018;

// Opens `subKey` (backslash-separated, empty for the key itself) below an open or predefined key.
// ERROR_FILE_NOT_FOUND when no such key exists; ERROR_ACCESS_DENIED when write access is asked
// below a read-only key. Options are not read.
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result);
// Opens `subKey`, creating it and the keys above it when missing (*disposition, when given:
// REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY). Creating needs KEY_CREATE_SUB_KEY on `key`.
// Names holding control characters are refused (ERROR_INVALID_PARAMETER), as are options other
// than REG_OPTION_NON_VOLATILE. The class and security attributes are not kept.
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                        REGSAM desired, const SECURITY_ATTRIBUTES* security, PHKEY result,
                        DWORD* disposition);
LSTATUS RegCloseKey(HKEY key);

// The value at `index` in enumeration order (the order first written). *valueNameChars gives the
// name buffer's size in code units, terminator included, and receives the name's length without
// it; *dataBytes gives the data buffer's size in bytes and receives the data's size, terminator
// included. A buffer too small for either answers ERROR_MORE_DATA (the data size is still
// reported); a null data buffer only reports the size. ERROR_NO_MORE_ITEMS past the last value.
LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, DWORD* valueNameChars,
                      DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataBytes);
// The value of that name (null or empty: the unnamed value), with the buffer rules of
// RegEnumValueW; ERROR_FILE_NOT_FOUND when the key has no such value.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* dataBytes);
// Sets a value (null or empty name: the unnamed value); needs KEY_SET_VALUE. A REG_SZ or
// REG_EXPAND_SZ without its terminator gets one, a REG_MULTI_SZ its final empty string.
LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD dataBytes);
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName);

// The subkey at `index`, subkeys sorted ignoring case; *nameChars as for RegEnumValueW. The class
// is empty; no write time is kept (zero).
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameChars, DWORD* reserved,
                      LPWSTR keyClass, DWORD* classChars, FILETIME* lastWriteTime);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED when it has); an empty `subKey` deletes
// `key` itself. Handles still open on it then answer ERROR_KEY_DELETED.
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey);

// Gathers the changes below HKEY_CURRENT_USER, from every thread, into one write of its file:
// from the first change of the batch the file stays locked against other writers, each change
// answers once it is made in memory, and the outermost RegEndWriteBatch writes the file once and
// answers the write's error (the changes are then lost, as a failed single change is).
void RegBeginWriteBatch();
LSTATUS RegEndWriteBatch();

// A batch for the life of the object; finish() ends it early with the write's answer.
class RegWriteBatch {
public:
  RegWriteBatch() { RegBeginWriteBatch(); }
  ~RegWriteBatch() { finish(); }
  RegWriteBatch(const RegWriteBatch&) = delete;
  RegWriteBatch& operator=(const RegWriteBatch&) = delete;

  LSTATUS finish() {
    if (m_open) {
      m_open = false;
      m_status = RegEndWriteBatch();
    }
    return m_status;
  }

private:
  bool m_open = true;
  LSTATUS m_status = 0;
};

// A string value of the virtual keys.
struct RegStringValue {
  std::u16string name;
  std::u16string data;
};

// Test hook: the values of the Fonts and FontSubstitutes keys, in enumeration order, in place of
// those found through fontconfig (null keeps fontconfig's for that key). Keys opened before keep
// the values they saw.
void RegSetFontValuesForTesting(const std::vector<RegStringValue>* fonts,
                                const std::vector<RegStringValue>* substitutes);
