#pragma once
// The binding of the window objects to Qt Widgets: a widget for each visible window (the frame's
// menu bar included), Qt's input as posted messages, the user interface thread's queue waiting in
// Qt's dispatcher, message boxes, popup menus, cursors, the desktop's clipboard, dropped files and
// the single-instance channel. Installed once on the thread that owns the QApplication.

#include "platform/user/WinUser.h"

class QIcon;
class QMenuBar;
class QWidget;

namespace lumdex::widgets {

// Installs the binding for the calling thread, which must own the QApplication; does nothing
// when it is installed already.
void installBinding();
// Removes it (widgets of windows that still live are dropped).
void uninstallBinding();
bool bindingInstalled();

// The widget showing the window's client area; null for a window without one.
QWidget* widgetOf(HWND window);
// Shows `widget` as the window's client area in place of its image (a control another library
// makes); the binding owns it from now on.
void hostWidget(HWND window, QWidget* widget);
// Hands the window's client widget (made when missing) to a Qt container the caller puts it in (a
// dock, a tool bar, a main window's centre): the binding no longer places it, and the window's
// rectangle follows the widget's geometry (WM_MOVE, WM_SIZE). `presenter` is the widget shown and
// hidden with the window (the client widget when null). Null for a window without a widget.
QWidget* adoptWidget(HWND window, QWidget* presenter = nullptr);
// Qt's key to the virtual key; 0 for keys Windows has no code for.
int virtualKeyOf(int qtKey);
// The menu bar of a top-level window that has a menu; null otherwise.
QMenuBar* menuBarOf(HWND window);
// Updates the menu of the window's menu bar that is open (and its open sub-menus) as the window
// has their items now (WM_INITMENUPOPUP again); nothing when none is open.
void updateOpenMenus(HWND window);
// Shows or hides a top-level window's menu bar (a full-screen frame hides it); the client area
// takes the room.
void setMenuBarVisible(HWND window, bool visible);
// The picture a menu item of the command shows (a null icon for none); null: no pictures.
using MenuIconProvider = QIcon (*)(UINT command);
void setMenuIconProvider(MenuIconProvider provider);

} // namespace lumdex::widgets
