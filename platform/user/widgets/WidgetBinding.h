#pragma once
// The binding of the window objects to Qt Widgets: a widget for each visible window (the frame's
// menu bar included), Qt's input as posted messages, the user interface thread's queue waiting in
// Qt's dispatcher, message boxes, popup menus, cursors, the desktop's clipboard, dropped files and
// the single-instance channel. Installed once on the thread that owns the QApplication.

#include "platform/user/WinUser.h"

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

} // namespace lumdex::widgets
