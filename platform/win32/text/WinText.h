#pragma once
// Code pages and text conversion over glibc iconv, with the Windows code page numbers and calling
// conventions of MultiByteToWideChar and WideCharToMultiByte.

#include "platform/win32/WinTypes.h"

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_OEMCP = 1;
inline constexpr UINT CP_MACCP = 2;
inline constexpr UINT CP_THREAD_ACP = 3;
inline constexpr UINT CP_UTF8 = 65001;

inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;

// The ANSI code page of the process: 936 unless set otherwise. It governs drawing text only,
// never file names (those are UTF-8).
UINT GetACP();
// The OEM code page that goes with the ANSI code page.
UINT GetOEMCP();
// Sets the process's ANSI code page (tests use 1252); returns the previous one.
UINT SetProcessACP(UINT codePage);

// Test hook: while set, the converter behaves as if the system knew no code page: conversions
// fail, IsValidCodePage and IsDBCSLeadByteEx answer FALSE.
void SetCodePageConversionFailure(bool fail);

// Converts narrow text to UTF-16. A length of -1 converts up to and including the terminating
// zero byte; a wide length of 0 returns the size needed. Bytes the code page does not define
// make the whole call fail (0, ERROR_NO_UNICODE_TRANSLATION).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength,
                        LPWSTR wide, int wideLength);

// Converts UTF-16 to narrow text. Characters the code page cannot hold become the default
// character ("?" unless given) and set *usedDefaultChar. For UTF-8 both default arguments must be
// null, and lone surrogates become U+FFFD.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR multiByte,
                        int multiByteLength, LPCSTR defaultChar, LPBOOL usedDefaultChar);

// Lead bytes of the double-byte code pages 932, 936, 949, 950 and 1361.
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar);

// TRUE when the converter knows the code page.
BOOL IsValidCodePage(UINT codePage);
