#pragma once
// The widgets of the binding: a client widget for each window that has one, a frame around each
// top-level window's client with its menu bar, and the state the binding keeps.

#include "platform/user/WinUser.h"
#include "platform/user/WinUserHost.h"
#include "platform/user/widgets/WidgetBinding.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <memory>

class QMenu;
class QMenuBar;

namespace lumdex::widgets {

// A Qt event kept with the message it became, handed back to a control's widget by the window's
// default procedure.
class QtEventExtra : public user::MessageExtra {
public:
  std::unique_ptr<QEvent> event;
};

// True while the binding hands a kept event back to its widget: the widget then handles it as
// Qt would instead of posting it again.
bool replayingEvent();

// The client area of a window: paints the window's image (or holds a hosted widget) and turns Qt
// input into posted messages.
class ClientWidget : public QWidget {
public:
  ClientWidget(HWND window, QWidget* parent);
  HWND window() const { return m_window; }
  void detach() { m_window = nullptr; }
  // A widget shown in place of the image.
  void setHosted(QWidget* widget);
  QWidget* hosted() const { return m_hosted; }
  // A widget handed to a Qt container (adoptWidget): Qt places it, the window follows.
  void adopt(QWidget* presenter);
  bool adopted() const { return m_adopted; }
  QWidget* presenter() const { return m_presenter ? m_presenter.data() : nullptr; }

protected:
  bool event(QEvent* event) override;
  // The hosted widget's input becomes messages of the window too.
  bool eventFilter(QObject* object, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

private:
  void reportGeometry();
  // The hosted widget over the client area (a closed drop-down combo box one row high).
  void placeHosted();
  HWND m_window;
  QPointer<QWidget> m_hosted;
  QPointer<QWidget> m_presenter;
  bool m_adopted = false;
  bool m_reportPending = false; // a report after the change being applied
};

// Registers the plain controls' classes ("Edit", "Button" …); the binding does at its install.
void registerControlClasses();

// A top-level window: its client widget below the menu bar.
class FrameWidget : public QWidget {
public:
  FrameWidget(HWND window, QWidget* owner, Qt::WindowFlags flags);
  HWND window() const { return m_window; }
  void detach() { m_window = nullptr; }
  ClientWidget* client() const { return m_client; }
  QMenuBar* menuBar();
  bool hasMenuBar() const { return m_menuBar != nullptr; }
  // The menu bar kept hidden whatever the menu (full screen).
  void setMenuBarHidden(bool hidden) { m_menuBarHidden = hidden; }
  bool menuBarHidden() const { return m_menuBarHidden; }
  void layoutClient();

protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

private:
  HWND m_window;
  ClientWidget* m_client;
  QMenuBar* m_menuBar = nullptr;
  bool m_menuBarHidden = false;
  int m_reportedTop = 0;
};

// Turns a Qt input event for `window`'s widget into a posted message (false: not input).
bool postQtInput(HWND window, QWidget* widget, QEvent* event);
// While true the binding itself moves, sizes or focuses widgets: their events report nothing.
bool applyingChange();
// Fills a Qt menu from a menu object; its actions post WM_COMMAND to `owner` (or, with a null
// owner, only report their command through the action's data).
void fillMenu(QMenu* menu, HMENU source, HWND owner);
// Notes on a menu bar's Qt menu the menu object it shows and its index in its parent menu.
void markSource(QMenu* menu, HMENU source, LPARAM index);

} // namespace lumdex::widgets
