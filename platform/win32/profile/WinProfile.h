#pragma once
// Profile (INI) files: sections "[name]" of "key=value" lines, by Windows' rules.
//
// - Section and key names are compared ignoring case; the first match wins. Blanks around names
//   and values are dropped, and one pair of enclosing double or single quotes around a value.
//   Lines starting with ";" are comments.
// - A file is decoded by its byte-order mark (UTF-8, UTF-16LE), else as UTF-8 when all of it is
//   UTF-8, else in the ANSI code page (GetACP()).
// - File names are Windows paths ("\" or "/"); a name without a folder (which Windows looks for
//   in the Windows folder) is refused with ERROR_FILE_NOT_FOUND.
// Numbers are never formatted or read through the C locale.

#include "platform/win32/WinTypes.h"

// The value of `key` in `section`, cut to fit `size` code units with its terminator (the length
// answered is then size - 1). A null `section` lists the section names, a null `key` the key
// names of the section: each name NUL-ended, then a final NUL; a list that does not fit is cut
// and answers size - 2. When nothing is found, `defaultValue` (null: empty) without its trailing
// blanks. Answers the length copied without the terminator.
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue,
                               LPWSTR returnedString, DWORD size, LPCWSTR fileName);

// The leading decimal digits of the value (after blanks): 0 when there is none or the value
// starts with a sign; `defaultValue` when the key is missing.
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);

// Sets `key` of `section` to `value`: the key's line is rewritten, or the key added at the end of
// its section, or the section added at the end of the file; every other line stays as it was,
// and the file keeps its encoding (a new file is UTF-8 without a byte-order mark). A null `value`
// deletes the key, a null `key` the whole section. The file is replaced as a whole (temporary
// file and rename), so a failed write leaves the old one. ERROR_PATH_NOT_FOUND when the folder is
// missing; text holding a line break is refused with ERROR_INVALID_PARAMETER.
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);
