#pragma once
// Helpers of the widget tests: Qt input on windows' widgets, waiting for the queue, pictures.

#include "platform/user/WinUser.h"

#include <QImage>
#include <QString>

#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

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

// The answer script of a test: the lines that answer the questions of dialogs, boxes and menus,
// and the log of what was asked, in a temporary folder; let go when the test ends.
class AnswerScript {
public:
  AnswerScript();
  ~AnswerScript();
  AnswerScript(const AnswerScript&) = delete;
  AnswerScript& operator=(const AnswerScript&) = delete;
  // The answers to give from now on.
  void answer(std::vector<std::u16string> lines);
  // What was asked so far.
  std::string logText() const;
  // Answers no more.
  void reset();

private:
  QTemporaryDir m_folder;
  std::string m_log;
  std::vector<std::u16string> m_answers;
};

} // namespace lumdex::widgets::test
