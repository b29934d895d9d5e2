#pragma once
// Reading the registry. HKEY_LOCAL_MACHINE holds the virtual keys
// "SOFTWARE\Microsoft\Windows NT\CurrentVersion\Fonts" ({"Family [Bold] [Italic] (TrueType)" or,
// for a font collection, "A & B (TrueType)"} = absolute path of each TrueType font file that
// fontconfig knows) and "...\FontSubstitutes" ({"Face,charset"} = the installed family that
// stands for a Windows face that is not installed: the fonts layer's substitution table, else
// fontconfig's match), with the keys above them. Key and value names
// ignore letter case. Nothing is written.

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;

inline HKEY const HKEY_CLASSES_ROOT =
    reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u));
inline HKEY const HKEY_CURRENT_USER =
    reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE =
    reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_READ = 0x20019;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;

// Results beyond those of platform/win32/WinTypes.h (ERROR_FILE_NOT_FOUND = 2 and
// ERROR_INVALID_HANDLE = 6 as in platform/win32/file/WinFile.h).
inline constexpr LSTATUS ERROR_MORE_DATA = 234;
inline constexpr LSTATUS ERROR_NO_MORE_ITEMS = 259;

// Opens `subKey` (backslash-separated, empty for the key itself) below an open or predefined key.
// ERROR_FILE_NOT_FOUND when no such key exists; HKEY_CURRENT_USER and HKEY_CLASSES_ROOT hold no
// keys yet. The values a key shows are those of the moment it is opened.
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result);
LSTATUS RegCloseKey(HKEY key);

// The value at `index` in enumeration order. *valueNameChars gives the name buffer's size in
// code units, terminator included, and receives the name's length without it; *dataBytes gives
// the data buffer's size in bytes and receives the data's size, terminator included. A buffer too
// small for either answers ERROR_MORE_DATA (the data size is still reported); a null data buffer
// only reports the size. ERROR_NO_MORE_ITEMS past the last value.
LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, DWORD* valueNameChars,
                      DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataBytes);
// The value of that name, with the buffer rules of RegEnumValueW; ERROR_FILE_NOT_FOUND when the
// key has no such value.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* dataBytes);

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
