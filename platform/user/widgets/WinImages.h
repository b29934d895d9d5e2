#pragma once
// Images of the application's resources (PNG files compiled in with rcc and registered by id,
// platform/user/WinResources.h) as bitmaps and icons, decoded with Qt.

#include "platform/user/WinUser.h"

inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT IMAGE_CURSOR = 2;
inline constexpr UINT LR_DEFAULTCOLOR = 0x0000;
inline constexpr UINT LR_LOADTRANSPARENT = 0x0020;
inline constexpr UINT LR_DEFAULTSIZE = 0x0040;
inline constexpr UINT LR_CREATEDIBSECTION = 0x2000;
inline constexpr UINT LR_LOADMAP3DCOLORS = 0x1000;
inline constexpr UINT LR_SHARED = 0x8000;
inline constexpr UINT DI_MASK = 0x0001;
inline constexpr UINT DI_IMAGE = 0x0002;
inline constexpr UINT DI_NORMAL = 0x0003;

// A 32-bit DIB section of the bitmap resource; null with ERROR_RESOURCE_NAME_NOT_FOUND.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
// IMAGE_BITMAP: the bitmap resource at the size asked (0: its own); LR_LOADTRANSPARENT paints the
// colour of its first pixel with the window colour, LR_LOADMAP3DCOLORS its greys (128, 192, 223)
// with the shadow, face and light colours of buttons. IMAGE_ICON and IMAGE_CURSOR: the shared
// icon or cursor of the resource.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags);
// Draws the icon's image (its alpha kept: pixels at least half opaque are drawn) at the size
// asked (0: its own); a brush first fills the rectangle.
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT step,
                HBRUSH background, UINT flags);

class QImage;

namespace lumdex::widgets {

// The image of an icon or cursor (a resource's or one made in memory), 32-bit ARGB; null for a
// system shape or a handle that is none.
QImage iconImage(HICON icon);

} // namespace lumdex::widgets
