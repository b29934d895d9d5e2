#pragma once
// Device contexts and the calls on GDI objects that need no drawing: selecting, deleting, saving
// and restoring the state. A memory device context starts with the stock font, pen, brush and
// palette and a 1 x 1 monochrome bitmap; the GDI library (platform/gdi) makes the other objects and
// draws. The record is platform/fonts/WinDeviceContext.h.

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
// Frees the device context; its selected objects are no longer selected.
BOOL DeleteDC(HDC hdc);

// Selects a font, pen, brush or bitmap into the device context and returns the object it
// replaces; null on failure. A bitmap goes only into a memory device context and only when no
// other device context has it selected.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// Deletes a GDI object. Fails (FALSE) for an object selected into a device context and for a
// handle that is no GDI object; a stock object is left alone (TRUE). An object that a saved state
// still names lives on until RestoreDC or DeleteDC drops that state.
BOOL DeleteObject(HGDIOBJ object);

// Pushes the drawing state (objects, clip, transform, modes, colours, origins); returns the new
// level (1 for the first), 0 for a bad device context.
int SaveDC(HDC hdc);
// Brings back the state saved at `level` and drops it and every deeper one; a negative level
// counts back from the last (-1 is the last saved). FALSE for a level not saved.
BOOL RestoreDC(HDC hdc, int level);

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
