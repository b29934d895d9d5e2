#pragma once
// File and version utilities of the application.

#include "platform/mfc/AfxWin.h"

#include <cstdint>

// The executable's full path.
CString GetModulePath();
// The file's length; 0 when it cannot be opened.
std::uint64_t GetFileLength(LPCTSTR path);
// Creates every folder of the path up to its last separator ("\" or "/"); a folder path must end
// with a separator to be created itself. Failures are ignored.
void CreateFolderPath(LPCTSTR path);
// The same operation under the name the application's file utilities give it.
inline void CreateDirectoryPath(LPCTSTR path) {
  CreateFolderPath(path);
}
// "a.b.c.d" of the file's version (low half not 0), else "a.b" (high half not 0), else empty.
CString GetFileVersionString(LPCTSTR path);
// 1, 0 or -1 comparing dotted versions of at most four numeric parts; -21 for a bad first text,
// -22 for a bad second.
int CompareVersionStrings(LPCTSTR first, LPCTSTR second);
// TRUE when every character is a decimal digit (TRUE for the empty text).
BOOL IsAllDigits(LPCTSTR text);
