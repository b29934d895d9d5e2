/*
 * Drives widgets from tests through their window handles and keeps both event sources moving, Qt's
 * events and the thread's message queue. Input helpers look up the widget of a handle and do
 * nothing when there is none, so a wrong handle shows only in what the test checks afterwards.
 * AnswerScript lends its own lines to the responder and takes them back before it dies.
 */
#include "platform/user/widgets/testsupport/WidgetTestSupport.h"

#include "platform/user/WinResponder.h"
#include "platform/user/widgets/WidgetBinding.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <fstream>
#include <iterator>

namespace lumdex::widgets::test {

// Runs at least one round even for 0 milliseconds, as the time is checked at the end. Each round
// lets Qt work first, then empties the message queue.
void pump(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  do {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // PeekMessageW has already removed the quit message, so it is posted again with the same
        // exit code for the loop outside to see.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  } while (clock.elapsed() < milliseconds);
}

bool pumpUntil(const std::function<bool()>& done, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  // The condition is tested before the clock, so one that already holds succeeds without any
  // pumping.
  while (!done()) {
    if (clock.elapsed() > milliseconds)
      return false;
    pump(0);
    // The short wait gives other threads time to run instead of spinning.
    QTest::qWait(2);
  }
  return true;
}

void click(HWND window, POINT point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  if (QWidget* widget = widgetOf(window))
    QTest::mouseClick(widget, button, modifiers, QPoint(point.x, point.y));
}

void moveMouse(HWND window, POINT point) {
  if (QWidget* widget = widgetOf(window))
    QTest::mouseMove(widget, QPoint(point.x, point.y));
}

void typeText(HWND window, const QString& text) {
  if (QWidget* widget = widgetOf(window))
    QTest::keyClicks(widget, text);
}

void pressKey(HWND window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  if (QWidget* widget = widgetOf(window))
    QTest::keyClick(widget, key, modifiers);
}

QImage grab(HWND window) {
  QWidget* widget = widgetOf(window);
  if (!widget)
    return {};
  QWidget* outer = widget->isWindow() ? widget : widget;
  // A window without WS_CHILD is pictured through its top-level widget; a child is pictured alone.
  if (!(GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD))
    outer = widget->window();
  return outer->grab().toImage();
}

// The log path is built from m_folder, so m_folder must stay declared before m_log.
AnswerScript::AnswerScript()
    : m_log(m_folder.filePath(QStringLiteral("answers.log")).toStdString()) {}

// The responder holds a pointer to m_answers, so it is detached before the members are destroyed.
AnswerScript::~AnswerScript() {
  reset();
}

void AnswerScript::answer(std::vector<std::u16string> lines) {
  // Kept in the member because the responder gets its address; the parameter would be gone on
  // return.
  m_answers = std::move(lines);
  lumdex::user::setResponderForTesting(&m_answers, m_log);
}

// Gives an empty string when no log has been written yet.
std::string AnswerScript::logText() const {
  std::ifstream file(m_log);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void AnswerScript::reset() {
  lumdex::user::setResponderForTesting(nullptr, {});
}

} // namespace lumdex::widgets::test
