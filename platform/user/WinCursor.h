#pragma once
// Cursors and icons as objects: the system's shapes and the application's images (PNG resources
// with a hot spot, platform/user/WinResources.h). The binding shows them.

#include "platform/user/WinResources.h"
#include "platform/user/WinUser.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

template <int Id>
inline LPCWSTR const kIntResource = reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(Id));

inline LPCWSTR const IDC_ARROW = kIntResource<32512>;
inline LPCWSTR const IDC_IBEAM = kIntResource<32513>;
inline LPCWSTR const IDC_WAIT = kIntResource<32514>;
inline LPCWSTR const IDC_CROSS = kIntResource<32515>;
inline LPCWSTR const IDC_SIZEALL = kIntResource<32646>;
inline LPCWSTR const IDC_HAND = kIntResource<32649>;
inline LPCWSTR const IDI_APPLICATION = kIntResource<32512>;
inline LPCWSTR const IDI_ERROR = kIntResource<32513>;
inline LPCWSTR const IDI_QUESTION = kIntResource<32514>;
inline LPCWSTR const IDI_WARNING = kIntResource<32515>;
inline LPCWSTR const IDI_INFORMATION = kIntResource<32516>;

// A system cursor (null instance, IDC_*) or a cursor resource of the application's tables; null
// with ERROR_RESOURCE_NAME_NOT_FOUND. The same resource answers the same handle.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
// A system icon (IDI_*) or an icon resource.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
// The previous cursor. The binding shows it on the window under the mouse.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Loaded cursors and icons are shared: destroying them does nothing; a made icon goes.
BOOL DestroyCursor(HCURSOR cursor);
BOOL DestroyIcon(HICON icon);

namespace lumdex::user {

// What a cursor or icon stands for: a system shape (its IDC_*/IDI_* number), an image of the
// application's resources (its path in Qt's resource system and its hot spot), or an image made
// in memory (its pixels, 0xAARRGGBB, rows from the top).
struct CursorInfo {
  bool icon = false;
  int systemShape = 0;
  std::string imagePath;
  POINT hotSpot{0, 0};
  std::shared_ptr<const std::vector<std::uint32_t>> pixels;
  int width = 0;
  int height = 0;
};
bool cursorInfo(HCURSOR cursor, CursorInfo& info);

// An icon of an image in memory (0xAARRGGBB pixels, rows from the top); a handle of its own that
// DestroyIcon frees. Null for an empty image.
HICON createIcon(int width, int height, const std::uint32_t* pixels);

} // namespace lumdex::user
