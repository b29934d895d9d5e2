#pragma once
// The tab groups of the MDI client: each group shows its document windows as the tabs of a tab
// strip (a child window of the client) above the area where its active window shows; the groups
// lie side by side or one below the other. Before a group's active tab changes, the client sends
// the frame the registered message "AFX_WM_ON_CHANGING_ACTIVE_TAB" (wParam the new index, lParam
// the tab strip's window object); a non-zero answer leaves the tab as it was. After the change it
// sends "AFX_WM_ONCHANGE_ACTIVE_TAB". A document window is on the tabs from its first activation
// while it is not hidden by its owner.

#include "platform/user/WinUser.h"

#include <vector>

namespace lumdex::mfc {

// Sent to the frame when a group's tab strip window was made (wParam the window), so that the
// frame can give it a window object before any tab message names it.
inline constexpr UINT kMdiTabGroupMade = 0x037F;

struct MdiTabStyle {
  bool closeButtonOnActive = false; // a close box on the active tab only
  bool autoColours = false;         // each tab its own colour
  bool documentMenu = false;        // a button listing the group's windows
  bool tabSwap = false;             // tabs can be dragged to another place
  bool icons = false;
  bool bottom = false; // tabs below the windows
};

void mdiSetTabStyle(HWND client, const MdiTabStyle& style);
// The groups' tab strip windows, first to last.
std::vector<HWND> mdiGroups(HWND client);
// The group a document window is in (its tab strip); null when it is on no tab.
HWND mdiGroupOf(HWND client, HWND child);
// A group's windows in tab order and its active one.
std::vector<HWND> mdiGroupWindows(HWND tabs);
HWND mdiGroupActive(HWND tabs);
// The place of a group's tab `index` in its tab strip window's client area; false when out of
// range or not shown.
bool mdiTabRect(HWND tabs, int index, RECT& rect);
// Makes the window of tab `index` the group's active one (asking the frame first); false when
// refused or out of range.
bool mdiActivateTab(HWND tabs, int index);
// Moves the active window into a new group beside (vertical) or below its group; false when its
// group has only that window or the groups lie the other way.
bool mdiNewGroup(HWND client, bool vertical);
// Moves the active window into the next (or previous) group; an emptied group goes.
bool mdiMoveToGroup(HWND client, bool next);
// True when the groups lie side by side (or there is one group).
bool mdiGroupsVertical(HWND client);
// The tabs show the windows' small icons again.
void mdiUpdateIcons(HWND client);
// Takes a window off the tabs (hidden by its owner) or puts it back as the active window.
void mdiShowTab(HWND client, HWND child, bool shown);
// Shows or hides the groups' tab strips (tabbed groups switched on or off); each group's active
// window then fills its area. While they are hidden no tab is there to change, and activating a
// window asks the frame nothing.
void mdiShowTabStrips(HWND client, bool shown);

} // namespace lumdex::mfc
