#pragma once
// The font-link part of the multi-language service: which code pages can hold a character, and
// which installed face draws a character that a font lacks.
// Created through CoCreateInstance(CLSID_CMultiLanguage, ..., IID_IMLangFontLink2, ...).

#include "platform/fonts/WinGdiTypes.h"
#include "platform/win32/com/WinCom.h"

extern const CLSID CLSID_CMultiLanguage;
extern const IID IID_IMLangFontLink2;

// Code-page bits of GetCharCodePages masks.
inline constexpr DWORD FS_LATIN1 = 0x00000001;      // 1252
inline constexpr DWORD FS_LATIN2 = 0x00000002;      // 1250
inline constexpr DWORD FS_CYRILLIC = 0x00000004;    // 1251
inline constexpr DWORD FS_GREEK = 0x00000008;       // 1253
inline constexpr DWORD FS_TURKISH = 0x00000010;     // 1254
inline constexpr DWORD FS_HEBREW = 0x00000020;      // 1255
inline constexpr DWORD FS_ARABIC = 0x00000040;      // 1256
inline constexpr DWORD FS_BALTIC = 0x00000080;      // 1257
inline constexpr DWORD FS_VIETNAMESE = 0x00000100;  // 1258
inline constexpr DWORD FS_THAI = 0x00010000;        // 874
inline constexpr DWORD FS_JISJAPAN = 0x00020000;    // 932
inline constexpr DWORD FS_CHINESESIMP = 0x00040000; // 936
inline constexpr DWORD FS_WANSUNG = 0x00080000;     // 949
inline constexpr DWORD FS_CHINESETRAD = 0x00100000; // 950
inline constexpr DWORD FS_JOHAB = 0x00200000;       // 1361

struct IMLangFontLink2 : IUnknown {
  // The mask of the code pages whose conversion of the character round-trips.
  virtual HRESULT GetCharCodePages(WCHAR chSrc, DWORD* codePages) = 0;
  // One code page of a mask: the default when its bit is set, else the first set bit in a fixed
  // order that starts with the ANSI code page. E_FAIL for an empty mask.
  virtual HRESULT CodePagesToCodePage(DWORD codePages, UINT defaultCodePage, UINT* codePage) = 0;
  // A font of the first face in fontconfig's fallback order whose character map holds the
  // character (a code point; a WCHAR converts), at the em size, weight and slant of the font
  // selected into `hdc`. The language of the mask's code page (as CodePagesToCodePage picks it)
  // is preferred; a mask of 0 prefers none. E_FAIL with a null font when no face has it.
  virtual HRESULT MapFont(HDC hdc, DWORD codePages, UINT character, HFONT* font) = 0;
  // Deletes a font that MapFont made.
  virtual HRESULT ReleaseFont(HFONT font) = 0;

protected:
  ~IMLangFontLink2() = default;
};

// The class table's factory for CLSID_CMultiLanguage.
HRESULT createMultiLanguage(REFIID riid, void** object);
