#pragma once
// GDI handles and the small geometry records the GDI calls share. Device contexts and GDI objects
// are ids in the process-wide handle table (platform/win32/WinHandleTable.h).

#include "platform/win32/WinTypes.h"

struct HDC__;
using HDC = HDC__*;
struct HFONT__;
using HFONT = HFONT__*;
// Any GDI object; every object handle converts to it, as on Windows.
using HGDIOBJ = void*;

// SelectObject's failure for objects other than regions and fonts.
inline HGDIOBJ const HGDI_ERROR = reinterpret_cast<HGDIOBJ>(~static_cast<std::uintptr_t>(0));
inline constexpr DWORD GDI_ERROR = 0xFFFFFFFFu;

struct POINT {
  LONG x;
  LONG y;
};
static_assert(sizeof(POINT) == 8);

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
static_assert(sizeof(RECT) == 16);
