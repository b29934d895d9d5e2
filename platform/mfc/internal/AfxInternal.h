#pragma once
// What the framework's sources share among themselves.

#include "platform/user/WinUser.h"

namespace lumdex::mfc {

// WM_MDINEXT: the MDI client activates the child after the active one.
inline constexpr UINT kMdiNext = 0x0224;

// Makes the MDI client of a frame: a child window whose children are the frame's document
// windows, shown as the tabs of tab groups (platform/mfc/AfxMdiGroups.h).
HWND createMdiClient(HWND frame);

// The common controls' window classes.
void registerListView();
void registerTreeView();

// Drops the temporary image list objects of this thread (the idle pass does).
void deleteImageListTemporaries();

// Registers the framework's own strings (once).
void registerFrameworkStrings();

} // namespace lumdex::mfc
