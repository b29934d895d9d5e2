#pragma once
// Device contexts and the GDI object calls fonts need. A memory device context holds the text
// state: the selected font (a stock font until one is selected), the mapping mode, the text
// alignment and the character extra. The drawing state and targets extend the same record
// (platform/fonts/WinDeviceContext.h).

#include "platform/fonts/WinGdiTypes.h"
#include "platform/win32/WinTypes.h"

inline constexpr int MM_TEXT = 1;
inline constexpr int MM_LOMETRIC = 2;
inline constexpr int MM_HIMETRIC = 3;
inline constexpr int MM_LOENGLISH = 4;
inline constexpr int MM_HIENGLISH = 5;
inline constexpr int MM_TWIPS = 6;
inline constexpr int MM_ISOTROPIC = 7;
inline constexpr int MM_ANISOTROPIC = 8;

inline constexpr UINT TA_NOUPDATECP = 0;
inline constexpr UINT TA_UPDATECP = 1;
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;
inline constexpr UINT TA_RTLREADING = 256;

// A memory device context; `hdc` must be null or a device context. Null on failure.
HDC CreateCompatibleDC(HDC hdc);
// Frees the device context; its selected objects stay theirs.
BOOL DeleteDC(HDC hdc);

// Selects a font into the device context and returns the font it replaces; null on failure.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// Deletes a font. Fails (FALSE) for a font selected into a device context and for a handle that
// is no GDI object; a stock object is left alone (TRUE).
BOOL DeleteObject(HGDIOBJ object);

// The previous mode; 0 for a bad device context or mode. Fonts measure in device pixels, as in
// MM_TEXT.
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
// The previous alignment; GDI_ERROR for a bad device context.
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
// The previous extra space added to each character's advance; 0x80000000 for a bad device
// context.
int SetTextCharacterExtra(HDC hdc, int extra);
int GetTextCharacterExtra(HDC hdc);
