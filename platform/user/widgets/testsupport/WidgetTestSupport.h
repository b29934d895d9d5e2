#pragma once
// Helpers of the widget tests: Qt input on windows' widgets, waiting for the queue, pictures.

#include "platform/user/WinUser.h"

#include <QImage>
#include <QString>

#include <functional>

namespace lumdex::widgets::test {

// Lets Qt and the thread's queue run for a while: Qt's events become messages, which are
// dispatched.
void pump(int milliseconds = 0);
// Pumps until `done` holds or the time is up; whether it held.
bool pumpUntil(const std::function<bool()>& done, int milliseconds = 2000);
// Qt input on the window's widget at a client point.
void click(HWND window, POINT point, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void moveMouse(HWND window, POINT point);
void typeText(HWND window, const QString& text);
void pressKey(HWND window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The window's widget as it shows (its frame with the menu bar for a top-level window).
QImage grab(HWND window);

} // namespace lumdex::widgets::test
