/*
 * Shows the program's windows as Qt widgets and turns Qt's events back into window messages.
 * Binding is registered as the window host: a change of a window reaches it, and it finds or makes
 * the ClientWidget (inside a FrameWidget for a top-level window) through the shared clients() map.
 * The other way, the widgets pass input to postQtInput() and moves to the window records; input
 * meant for a hosted Qt control is kept with its message and replayed by defaultInput(). Two
 * per-thread counters keep the directions from feeding each other. installBinding() needs a
 * running QApplication, and uninstallBinding() deletes the widgets.
 */
#include "platform/user/widgets/WidgetBinding.h"

#include "platform/gdi/WinGdi.h"
#include "platform/user/WinClipboard.h"
#include "platform/user/WinCursor.h"
#include "platform/user/WinMenu.h"
#include "platform/user/WinResponder.h"
#include "platform/user/widgets/instance/SingleInstance.h"
#include "platform/user/widgets/internal/BindingWidgets.h"
#include "platform/user/widgets/internal/DesktopClipboard.h"
#include "platform/win32/sync/WinThread.h"
#include "platform/win32/time/WinThreadId.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace lumdex::widgets {
namespace {

using user::WindowChange;

// Above zero while a window's change is being applied to Qt; the move, resize, focus and
// activation events it causes are then not reported back as the user's. A counter, because such
// changes nest.
thread_local int tlsApplying = 0;
// Above zero while defaultInput() hands a kept event to its control; the widgets then let the
// event pass instead of posting it as a new message.
thread_local int tlsReplaying = 0;

// Holds the count for a scope, so that each early return lowers it again.
struct Applying {
  Applying() { ++tlsApplying; }
  ~Applying() { --tlsApplying; }
};

QString qString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string u16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

QRect qRect(const RECT& rect) {
  return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

DWORD windowStyle(HWND window) {
  return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
}

// The client widget of a window; made (with those of its parents) when missing.
ClientWidget* ensureWidget(HWND window);
// Declared ahead because it and ensureWidget() are needed by code above their definitions.
void rebuildMenuBar(HWND window);

// A key may be present with a null pointer, since Qt can delete a widget along with its parent.
// Check both the entry and the pointer before use.
std::map<HWND, QPointer<ClientWidget>>& clients() {
  static std::map<HWND, QPointer<ClientWidget>> map;
  return map;
}

FrameWidget* frameOf(HWND window) {
  // Tested with count() first, because operator[] would add an empty entry for an unknown window.
  ClientWidget* client = clients().count(window) ? clients()[window].data() : nullptr;
  // Relies on the frame being the direct parent of its client. A child window's client sits in
  // another widget, so the cast gives null.
  return client ? dynamic_cast<FrameWidget*>(client->parentWidget()) : nullptr;
}

// The shown top-level windows that the window owns.
std::vector<HWND> ownedWindows(HWND owner) {
  // Taken into a list of its own, so callers may raise or activate windows without walking the
  // map. The order is that of the handles, not the stacking order.
  std::vector<HWND> owned;
  for (const auto& [window, client] : clients())
    if (client && window != owner && !(windowStyle(window) & WS_CHILD) &&
        GetWindow(window, GW_OWNER) == owner && IsWindowVisible(window))
      owned.push_back(window);
  return owned;
}

// The enabled window that takes the activation of a window disabled by the modal window it owns
// (the last of a chain of owned windows); none when the window is enabled or owns none.
HWND enabledOwnedWindow(HWND window) {
  if (IsWindowEnabled(window))
    return nullptr;
  // Goes depth first: if A is disabled by dialog B, and B by dialog C, the search from A passes
  // the disabled B and returns C.
  for (HWND owned : ownedWindows(window)) {
    if (IsWindowEnabled(owned))
      return owned;
    if (HWND deeper = enabledOwnedWindow(owned))
      return deeper;
  }
  return nullptr;
}

// The widget that holds a window as a whole: its frame for a top-level window, else its client.
QWidget* outerOf(HWND window) {
  if (FrameWidget* frame = frameOf(window))
    return frame;
  const auto found = clients().find(window);
  return found == clients().end() ? nullptr : found->second.data();
}

void placeWidget(HWND window) {
  QWidget* outer = outerOf(window);
  if (!outer)
    return;
  // Qt places an adopted widget; the window follows it.
  if (auto* client = dynamic_cast<ClientWidget*>(outer); client && client->adopted())
    return;
  const auto object = window;
  RECT rect{};
  if (windowStyle(object) & WS_CHILD) {
    // The window record keeps the rectangle relative to the parent's client area.
    GetWindowRect(window, &rect);
    // A child widget's geometry is relative to its parent, but GetWindowRect() answers in screen
    // coordinates. With the parent's client area at (100, 200), a window at (110, 220) lands at
    // (10, 20) and keeps its size.
    POINT origin{rect.left, rect.top};
    ScreenToClient(GetParent(window), &origin);
    rect = {origin.x, origin.y, origin.x + rect.right - rect.left,
            origin.y + rect.bottom - rect.top};
  } else {
    GetWindowRect(window, &rect);
  }
  // Without this, the resize and move events of setGeometry() would come back as moves by the
  // user.
  Applying applying;
  outer->setGeometry(qRect(rect));
  // Qt holds back the resize event of a hidden widget, so the client is laid out here rather than
  // left to resizeEvent().
  if (FrameWidget* frame = frameOf(window))
    frame->layoutClient();
}

ClientWidget* ensureWidget(HWND window) {
  // The desktop and proxies of other processes' windows show nothing here.
  if (!IsWindow(window) || user::isProxyWindow(window) || user::className(window) == u"#32769")
    return nullptr;
  // An entry whose widget Qt has deleted counts as missing, and a new widget is made below.
  if (const auto found = clients().find(window); found != clients().end() && found->second)
    return found->second.data();
  ClientWidget* client = nullptr;
  if (windowStyle(window) & WS_CHILD) {
    // Parents come first, up to the top-level window. If one of them can have no widget, the child
    // gets none either.
    ClientWidget* parent = ensureWidget(GetParent(window));
    if (!parent)
      return nullptr;
    // Under the parent's hosted control where there is one, so that the child appears on top of
    // that control instead of being covered by it.
    client = new ClientWidget(window, parent->hosted() ? parent->hosted() : parent);
  } else {
    HWND owner = GetWindow(window, GW_OWNER);
    // The owner's widget is used if it exists but not made for this. As Qt parent it keeps the
    // window above its owner, hence the dialog type.
    QWidget* ownerWidget = owner ? outerOf(owner) : nullptr;
    // A popup without a caption has no frame; top-most and tool windows keep their kind.
    const DWORD style = windowStyle(window);
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    Qt::WindowFlags flags = ownerWidget ? Qt::Dialog : Qt::Window;
    // Replaces the window type chosen above, while the two hints below are added to it.
    if (exStyle & WS_EX_TOOLWINDOW)
      flags = Qt::Tool;
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask is compared: a
    // popup with just a border still has no caption.
    if ((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION)
      flags |= Qt::FramelessWindowHint;
    if (exStyle & WS_EX_TOPMOST)
      flags |= Qt::WindowStaysOnTopHint;
    auto* frame = new FrameWidget(window, ownerWidget ? ownerWidget->window() : nullptr, flags);
    client = frame->client();
    char16_t title[512];
    GetWindowTextW(window, title, 512);
    frame->setWindowTitle(QString::fromUtf16(title));
  }
  // Entered before anything below: placeWidget(), the children's ensureWidget() and
  // rebuildMenuBar() look the window up here, and a child would otherwise make a second widget for
  // its parent.
  clients()[window] = client;
  user::setHostData(window, client);
  placeWidget(window);
  // The window may have been disabled before it had a widget, when no change could be applied.
  client->setEnabled(IsWindowEnabled(window));
  if (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)
    client->setAcceptDrops(true);
  // Children that were shown before their parent had a widget.
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // A hidden child gets its widget when it is shown.
    if (windowStyle(child) & WS_VISIBLE) {
      if (ClientWidget* childWidget = ensureWidget(child))
        childWidget->show();
    }
  }
  // Last, because the bar needs the frame to be found through the map; it also lays the client out
  // below itself.
  if (GetMenu(window))
    rebuildMenuBar(window);
  return client;
}

void rebuildMenuBar(HWND window) {
  FrameWidget* frame = frameOf(window);
  if (!frame)
    return;
  HMENU menu = GetMenu(window);
  // A window that has no menu and had no bar gets none, as menuBar() would create one.
  if (!menu && !frame->hasMenuBar())
    return;
  QMenuBar* bar = frame->menuBar();
  bar->clear();
  // A bar hidden through setMenuBarVisible() stays hidden when the menu changes.
  bar->setVisible(menu != nullptr && !frame->menuBarHidden());
  if (menu) {
    const auto items = user::menuItems(menu);
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto& item = items[i];
      if (item.subMenu) {
        QMenu* popup = bar->addMenu(qString(item.text));
        HMENU source = item.subMenu;
        const auto index = static_cast<LPARAM>(i);
        // Notes which menu the popup shows, so that updateOpenMenu() can refresh it while it is
        // open.
        markSource(popup, source, index);
        QObject::connect(popup, &QMenu::aboutToShow, popup, [popup, source, window, index] {
          if (!IsWindow(window))
            return;
          // The program changes its items in answer to this message, so it is sent, not posted,
          // and the popup is filled from the menu afterwards.
          SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(source), index);
          fillMenu(popup, source, window);
        });
        fillMenu(popup, source, window);
      } else if (!(item.type & MFT_SEPARATOR)) {
        // An item of the bar without a sub-menu acts as a command. The message is posted, so the
        // program handles it after Qt is done with the click; the zero high word marks a menu
        // command.
        QAction* action = bar->addAction(qString(item.text));
        action->setEnabled(!(item.state & MFS_GRAYED));
        const UINT id = item.id;
        QObject::connect(action, &QAction::triggered, action, [window, id] {
          PostMessageW(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
        });
      }
    }
  }
  // The bar may have appeared, gone or changed its height, which moves the client.
  frame->layoutClient();
}

// A cursor with an image file uses that, otherwise its system shape. An unknown cursor, an image
// that fails to load and a shape not listed become the arrow.
QCursor qtCursor(HCURSOR cursor) {
  user::CursorInfo info;
  if (!user::cursorInfo(cursor, info))
    return QCursor(Qt::ArrowCursor);
  if (!info.imagePath.empty()) {
    QPixmap pixmap(QString::fromStdString(info.imagePath));
    if (!pixmap.isNull())
      return QCursor(pixmap, info.hotSpot.x, info.hotSpot.y);
    return QCursor(Qt::ArrowCursor);
  }
  switch (info.systemShape) {
  case 32513:
    return QCursor(Qt::IBeamCursor);
  case 32514:
    return QCursor(Qt::WaitCursor);
  case 32515:
    return QCursor(Qt::CrossCursor);
  case 32646:
    return QCursor(Qt::SizeAllCursor);
  case 32649:
    return QCursor(Qt::PointingHandCursor);
  default:
    return QCursor(Qt::ArrowCursor);
  }
}

// The buttons of a message box, as the Windows dialog words them.
int showMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                   UINT type) {
  // The parent is the owner's top-level window, even if the owner is a child; without an owner's
  // widget the box stands alone.
  QMessageBox box(outerOf(owner) ? outerOf(owner)->window() : nullptr);
  box.setWindowTitle(qString(caption));
  box.setText(qString(text));
  switch (type & MB_ICONMASK) {
  case MB_ICONERROR:
    box.setIcon(QMessageBox::Critical);
    break;
  case MB_ICONQUESTION:
    box.setIcon(QMessageBox::Question);
    break;
  case MB_ICONWARNING:
    box.setIcon(QMessageBox::Warning);
    break;
  case MB_ICONINFORMATION:
    box.setIcon(QMessageBox::Information);
    break;
  default:
    break;
  }
  struct Button {
    int id;
    const char16_t* text;
    QMessageBox::ButtonRole role;
  };
  // Filled in the order of the Windows dialog, because the default button is chosen by its
  // position in this list.
  std::vector<Button> buttons;
  const Button ok{IDOK, u"确定", QMessageBox::AcceptRole};
  const Button cancel{IDCANCEL, u"取消", QMessageBox::RejectRole};
  const Button yes{IDYES, u"是(&Y)", QMessageBox::YesRole};
  const Button no{IDNO, u"否(&N)", QMessageBox::NoRole};
  switch (type & MB_TYPEMASK) {
  case MB_OKCANCEL:
    buttons = {ok, cancel};
    break;
  case MB_YESNOCANCEL:
    buttons = {yes, no, cancel};
    break;
  case MB_YESNO:
    buttons = {yes, no};
    break;
  case MB_RETRYCANCEL:
    buttons = {{IDRETRY, u"重试(&R)", QMessageBox::AcceptRole}, cancel};
    break;
  case MB_ABORTRETRYIGNORE:
    buttons = {{IDABORT, u"中止(&A)", QMessageBox::RejectRole},
               {IDRETRY, u"重试(&R)", QMessageBox::AcceptRole},
               {IDIGNORE, u"忽略(&I)", QMessageBox::AcceptRole}};
    break;
  default:
    buttons = {ok};
    break;
  }
  std::vector<std::pair<QPushButton*, int>> made;
  for (const Button& button : buttons)
    made.emplace_back(box.addButton(QString::fromUtf16(button.text), button.role), button.id);
  // The default button's number sits in the second byte: MB_DEFBUTTON2 is 0x100, giving index 1,
  // the second button. An index past the end is ignored, and Qt chooses.
  const std::size_t defaultIndex = (type & MB_DEFMASK) >> 8;
  if (defaultIndex < made.size())
    box.setDefaultButton(made[defaultIndex].first);
  // Runs an event loop of its own until the box closes; pumpSoon() keeps window messages served
  // meanwhile.
  box.exec();
  for (const auto& [button, id] : made) {
    if (box.clickedButton() == button)
      return id;
  }
  // Closed without a button: cancel where there is one, else the only button.
  for (const auto& [button, id] : made) {
    if (id == IDCANCEL)
      return id;
  }
  return made.size() == 1 ? made.front().second : IDCANCEL;
}

// Both the host that applies window changes to widgets and the wait that lets the message queue
// sleep in Qt's event dispatcher. The widget work belongs to the thread that installed it; the
// atomic members are those touched from other threads as well.
class Binding : public user::WindowHost, public user::DispatcherWait {
public:
  Binding() : m_pump(new QObject) {
    m_timer.setSingleShot(true);
    // Fires when the next window timer is due, so that timers run even while Qt's own loop is in
    // charge.
    QObject::connect(&m_timer, &QTimer::timeout, m_pump.get(), [this] { pumpSoon(); });
    // Has no slot on purpose: its expiry is itself the event that ends the sleep in wait().
    m_waitTimer.setSingleShot(true);
  }

  ~Binding() override = default;

  // WindowHost.
  void windowChanged(HWND window, WindowChange change) override {
    switch (change) {
    case WindowChange::Shown: {
      // Among the changes, Shown is the one that makes a missing widget; the others leave a window
      // without a widget alone.
      ClientWidget* client = ensureWidget(window);
      if (!client)
        return;
      Applying applying;
      if (FrameWidget* frame = frameOf(window)) {
        // Placed before it is shown, so the frame comes up where the window is now.
        placeWidget(window);
        if (IsZoomed(window))
          frame->showMaximized();
        else
          frame->show();
      } else if (client->adopted()) {
        // An adopted window appears through the Qt widget that presents it, which may be another
        // one than the client.
        if (QWidget* presenter = client->presenter())
          presenter->show();
      } else {
        client->show();
      }
      break;
    }
    case WindowChange::Hidden:
      if (QWidget* outer = outerOf(window)) {
        Applying applying;
        auto* client = dynamic_cast<ClientWidget*>(outer);
        // Hides the same widget that Shown shows, so that the two stay a pair.
        if (client && client->adopted()) {
          if (QWidget* presenter = client->presenter())
            presenter->hide();
        } else {
          outer->hide();
        }
      }
      break;
    case WindowChange::Geometry:
    case WindowChange::ZOrder:
      placeWidget(window);
      if (change == WindowChange::ZOrder) {
        if (QWidget* outer = outerOf(window))
          outer->raise();
      }
      break;
    case WindowChange::Text:
      if (FrameWidget* frame = frameOf(window)) {
        char16_t title[512];
        GetWindowTextW(window, title, 512);
        frame->setWindowTitle(QString::fromUtf16(title));
      }
      break;
    case WindowChange::Enabled:
      if (QWidget* outer = outerOf(window))
        outer->setEnabled(IsWindowEnabled(window));
      break;
    case WindowChange::Parent:
      // The widget moves with the window: made again under the new parent's (an adopted one
      // stays where Qt holds it).
      if (clients().count(window) && clients()[window] && !clients()[window]->adopted()) {
        // A hidden window stays without a widget until it is next shown.
        windowDestroyed(window);
        if (IsWindowVisible(window))
          windowChanged(window, WindowChange::Shown);
      }
      break;
    case WindowChange::Style:
      // The window can turn file drops on or off after its widget was made.
      if (const auto found = clients().find(window); found != clients().end() && found->second)
        found->second->setAcceptDrops(
            (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0);
      break;
    case WindowChange::Menu:
      rebuildMenuBar(window);
      break;
    }
  }

  void windowDestroyed(HWND window) override {
    const auto found = clients().find(window);
    if (found == clients().end())
      return;
    QPointer<ClientWidget> client = found->second;
    // Out of the map first, so that a lookup made while the widget is taken down no longer finds
    // it.
    clients().erase(found);
    if (!client)
      return;
    // Breaks the tie to the window, because the widget lives on until Qt gets to the deferred
    // deletion and may still receive events.
    client->detach();
    QWidget* outer = client.data();
    // The client goes, but its presenter belongs to the Qt side and is left as it is.
    if (client->adopted()) {
      Applying applying;
      client->deleteLater();
      return;
    }
    if (auto* frame = dynamic_cast<FrameWidget*>(client->parentWidget())) {
      frame->detach();
      outer = frame;
    }
    Applying applying;
    outer->hide();
    // Deferred, since the window may be destroyed from inside one of this widget's own event
    // handlers.
    outer->deleteLater();
  }

  void imageChanged(HWND window, const RECT& rect) override {
    const auto found = clients().find(window);
    // Schedules a repaint; paintEvent() fetches the pixels when it comes, so several changes may
    // end in one paint.
    if (found != clients().end() && found->second)
      found->second->update(qRect(rect));
  }

  void focusChanged(HWND window) override {
    // Keeps the control's FocusIn, seen by eventFilter(), from calling SetFocus() again.
    Applying applying;
    if (!window) {
      if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
      return;
    }
    const auto found = clients().find(window);
    if (found != clients().end() && found->second) {
      // The hosted control takes the keyboard where there is one; its input still passes through
      // the client's event filter.
      QWidget* target = found->second->hosted() ? found->second->hosted() : found->second.data();
      target->setFocus(Qt::OtherFocusReason);
    }
  }

  void activated(HWND window) override {
    // The offscreen platform stacks no windows.
    static const bool stacking = QGuiApplication::platformName() != QLatin1String("offscreen");
    if (FrameWidget* frame = frameOf(window); frame && stacking) {
      // The WindowActivate event that follows must not set the active window again. If it comes
      // after this scope, FrameWidget::event() finds the window already active.
      Applying applying;
      frame->raise();
      frame->activateWindow();
      raiseOwned(window);
    }
  }

  // Owned windows stay above their owner (a modal dialog above the window it disables).
  static void raiseOwned(HWND owner) {
    for (HWND owned : ownedWindows(owner)) {
      if (FrameWidget* frame = frameOf(owned))
        frame->raise();
      // After the owned window itself was raised, so that the deepest window of the chain ends on
      // top.
      raiseOwned(owned);
    }
  }

  void captureChanged(HWND window) override {
    // The old grab ends before a new one starts. A null window just releases it, and a grabber
    // deleted meanwhile has become null.
    if (m_grabber)
      m_grabber->releaseMouse();
    m_grabber = nullptr;
    const auto found = clients().find(window);
    // Qt lets just a visible widget grab the mouse.
    if (window && found != clients().end() && found->second && found->second->isVisible()) {
      m_grabber = found->second.data();
      m_grabber->grabMouse();
    }
  }

  void cursorChanged(HCURSOR cursor) override {
    // During a capture the grabbing widget's cursor counts, wherever the pointer is; otherwise
    // that of the widget last seen under it.
    QWidget* target = m_grabber ? m_grabber.data() : m_underMouse.data();
    if (target)
      target->setCursor(qtCursor(cursor));
  }

  bool cursorPos(POINT& point) override {
    // QCursor may be asked on the GUI thread alone, so other threads get the position stored by
    // the last call made there.
    if (QThread::currentThread() == qApp->thread()) {
      const QPoint position = QCursor::pos();
      m_cursorX = position.x();
      m_cursorY = position.y();
    }
    point = {m_cursorX, m_cursorY};
    return true;
  }

  void windowCreated(HWND window) override {
    // The first top-level window of a class the program registered serves its single instance.
    if ((windowStyle(window) & WS_CHILD) || QThread::currentThread() != qApp->thread())
      return;
    const std::u16string name = user::className(window);
    // System classes have names such as "#32770" (the dialog), which many programs share and which
    // therefore can't identify one.
    if (!name.empty() && name[0] != u'#')
      m_instances.serve(name, window);
  }

  bool defaultInput(HWND window, UINT, const user::MessageExtra& extra) override {
    // False tells the caller that nothing was replayed: the message carries no Qt event, or the
    // window hosts no control.
    const auto* qtExtra = dynamic_cast<const QtEventExtra*>(&extra);
    const auto found = clients().find(window);
    if (!qtExtra || !qtExtra->event || found == clients().end() || !found->second)
      return false;
    QWidget* target = found->second->hosted();
    if (!target)
      return false;
    // Lets the event through eventFilter(), which first took it away from the control. Without the
    // count it would be posted again and go round without end.
    ++tlsReplaying;
    QApplication::sendEvent(target, qtExtra->event.get());
    --tlsReplaying;
    return true;
  }

  int messageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                 UINT type) override {
    return showMessageBox(owner, text, caption, type);
  }

  UINT trackPopupMenu(HMENU menu, UINT, int x, int y, HWND owner) override {
    // Answers from a script instead of showing a menu. In both ways the result is the chosen
    // item's id, and 0 means nothing was chosen.
    if (user::responderActive()) {
      // The script answers with the command or the item's text; none left: nothing chosen.
      std::u16string texts;
      for (const auto& item : user::menuItems(menu))
        texts += item.text + u"\n";
      const auto answer = user::takeAnswer(u"Menu", u"", texts);
      if (!answer || answer->empty())
        return 0;
      const QString line = qString(*answer).trimmed();
      bool number = false;
      const uint id = line.toUInt(&number);
      // An answer that is a whole number is taken as the id itself, without looking it up in the
      // menu.
      if (number)
        return id;
      for (const auto& item : user::menuItems(menu)) {
        // "&" marks are left out on both sides, so "Save &As" matches the answer "Save As". Case
        // matters, and so does key text after a tab in the item.
        if (qString(item.text).remove(QLatin1Char('&')) == QString(line).remove(QLatin1Char('&')))
          return item.id;
      }
      return 0;
    }
    QMenu popup(outerOf(owner));
    // No owner is passed, so fillMenu() connects no WM_COMMAND; the id goes back as the result,
    // and the caller decides what to do with it.
    fillMenu(&popup, menu, nullptr);
    QAction* chosen = popup.exec(QPoint(x, y));
    return chosen ? chosen->data().toUInt() : 0;
  }

  HWND findRemoteWindow(const std::u16string& className) override {
    return m_instances.find(className);
  }
  LRESULT sendRemote(HWND proxy, UINT message, WPARAM wParam, LPARAM lParam) override {
    return m_instances.send(proxy, message, wParam, lParam);
  }
  BOOL activateRemote(HWND proxy) override { return m_instances.activate(proxy); }

  // DispatcherWait.
  void wait(DWORD milliseconds) override {
    QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
    if (!dispatcher)
      return;
    // Zero is a poll: handle what is pending and don't sleep.
    if (milliseconds == 0) {
      dispatcher->processEvents(QEventLoop::AllEvents);
    } else {
      // The limit is the largest int, which the timer takes: 0x80000000 ms would turn negative.
      // For INFINITE no timer runs, and an event or wake() ends the sleep.
      if (milliseconds != INFINITE)
        m_waitTimer.start(static_cast<int>(std::min<DWORD>(milliseconds, 0x7FFFFFFF)));
      dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
      // Stopped in case something else ended the sleep, so that an old expiry doesn't cut the next
      // one short.
      m_waitTimer.stop();
    }
    // What was handled during the wait may have set or ended window timers.
    armTimer();
  }

  // May come from another thread. wakeUp() ends a sleep in wait(), and pumpSoon() covers the case
  // where Qt's own loop runs and no queue call would look at the message.
  void wake() override {
    if (QAbstractEventDispatcher* dispatcher = m_dispatcher.load())
      dispatcher->wakeUp();
    pumpSoon();
  }

  void install() {
    // Stored before the hosts are registered, since wake() may be called from then on.
    m_dispatcher = QThread::currentThread()->eventDispatcher();
    user::setUiThreadId(GetCurrentThreadId());
    user::setWindowHost(this);
    user::setDispatcherWait(this);
    user::setClipboardHost(&m_clipboard);
    registerControlClasses();
    takePalette();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->geometry();
      // The desktop window takes the primary screen's area, so that code which asks for its
      // rectangle gets the screen.
      SetWindowPos(GetDesktopWindow(), nullptr, area.x(), area.y(), area.width(), area.height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }

  void uninstall() {
    // Unregistered before the widgets go, so that what their deletion causes no longer calls into
    // this object.
    user::setDispatcherWait(nullptr);
    user::setWindowHost(nullptr);
    user::setClipboardHost(nullptr);
    user::setUiThreadId(0);
    for (auto& [window, client] : clients()) {
      if (!client)
        continue;
      client->detach();
      QWidget* outer = client->parentWidget() && dynamic_cast<FrameWidget*>(client->parentWidget())
                           ? client->parentWidget()
                           : client.data();
      // Deleted at once. Clients of child windows go with their parent and leave null pointers,
      // which the loop skips; the map is cleared after the loop, so the iteration stays valid.
      delete outer;
    }
    clients().clear();
  }

  void setUnderMouse(QWidget* widget) { m_underMouse = widget; }

private:
  // Messages that arrive while no queue call waits reach a loop Qt runs itself: they are served
  // from Qt's own loop, once per burst.
  void pumpSoon() {
    // While one call is posted, further wakes add nothing: ten messages in a burst cost one pass.
    if (m_pumpPosted.exchange(true))
      return;
    QMetaObject::invokeMethod(
        m_pump.get(),
        [this] {
          // Cleared before the messages are served, so that one arriving meanwhile posts another
          // pass and isn't left lying.
          m_pumpPosted = false;
          // A queue call that is waiting fetches the messages itself; serving them here too would
          // take them out of its hands.
          if (!user::inQueueWait())
            user::pumpMessages();
          armTimer();
        },
        Qt::QueuedConnection);
  }

  void armTimer() {
    const DWORD due = user::nextTimerDue();
    // Tested before one is added below, because INFINITE + 1 would wrap to 0.
    if (due == INFINITE)
      m_timer.stop();
    else
      m_timer.start(static_cast<int>(std::min<DWORD>(due + 1, 0x7FFFFFFF)));
  }

  // Gives drawing code that asks for system colors those of the Qt style, so drawn windows and
  // hosted controls match. They are read once, at installation.
  void takePalette() {
    const QPalette palette = QApplication::palette();
    const struct {
      int index;
      QPalette::ColorRole role;
    } rows[] = {
        {COLOR_WINDOW, QPalette::Base},         {COLOR_WINDOWTEXT, QPalette::Text},
        {COLOR_BTNFACE, QPalette::Button},      {COLOR_BTNTEXT, QPalette::ButtonText},
        {COLOR_HIGHLIGHT, QPalette::Highlight}, {COLOR_HIGHLIGHTTEXT, QPalette::HighlightedText},
        {COLOR_BTNSHADOW, QPalette::Dark},      {COLOR_BTNHIGHLIGHT, QPalette::Light},
        {COLOR_3DDKSHADOW, QPalette::Shadow},   {COLOR_3DLIGHT, QPalette::Midlight},
        {COLOR_INFOBK, QPalette::ToolTipBase},  {COLOR_INFOTEXT, QPalette::ToolTipText},
        {COLOR_MENU, QPalette::Window},         {COLOR_MENUTEXT, QPalette::WindowText}};
    for (const auto& row : rows) {
      const QColor color = palette.color(QPalette::Active, row.role);
      gdi::setSystemColor(row.index,
                          RGB(static_cast<BYTE>(color.red()), static_cast<BYTE>(color.green()),
                              static_cast<BYTE>(color.blue())));
    }
    // The palette has no role for grey text, so the disabled group's text color stands in.
    const QColor grey = palette.color(QPalette::Disabled, QPalette::Text);
    gdi::setSystemColor(COLOR_GRAYTEXT,
                        RGB(static_cast<BYTE>(grey.red()), static_cast<BYTE>(grey.green()),
                            static_cast<BYTE>(grey.blue())));
  }

  // The target of the queued calls: they run on the thread it was made on and are dropped if it is
  // deleted first.
  std::unique_ptr<QObject> m_pump;
  QTimer m_timer;
  QTimer m_waitTimer;
  std::atomic<bool> m_pumpPosted{false};
  std::atomic<QAbstractEventDispatcher*> m_dispatcher{nullptr};
  QPointer<QWidget> m_grabber;
  // Set by postQtInput() and by a client's Enter event, and used to choose where a new cursor
  // shows.
  QPointer<QWidget> m_underMouse;
  std::atomic<int> m_cursorX{0};
  std::atomic<int> m_cursorY{0};
  DesktopClipboard m_clipboard;
  SingleInstance m_instances;
};

// The one binding of the process; null while none is installed, which the widgets' handlers check.
Binding* installed = nullptr;

WPARAM mouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  WPARAM flags = 0;
  if (buttons & Qt::LeftButton)
    flags |= MK_LBUTTON;
  if (buttons & Qt::RightButton)
    flags |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton)
    flags |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier)
    flags |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier)
    flags |= MK_CONTROL;
  return flags;
}

UINT buttonMessage(Qt::MouseButton button, QEvent::Type type, bool doubleClicks) {
  // The three messages of a button follow each other: WM_LBUTTONDOWN is 0x201, release adds 1
  // (0x202) and double-click 2 (0x203). Without CS_DBLCLKS the second press is sent as a plain
  // press.
  const int kind = type == QEvent::MouseButtonRelease                    ? 1
                   : type == QEvent::MouseButtonDblClick && doubleClicks ? 2
                                                                         : 0;
  switch (button) {
  case Qt::LeftButton:
    return WM_LBUTTONDOWN + static_cast<UINT>(kind);
  case Qt::RightButton:
    return WM_RBUTTONDOWN + static_cast<UINT>(kind);
  case Qt::MiddleButton:
    return WM_MBUTTONDOWN + static_cast<UINT>(kind);
  default:
    // No message for other buttons; postQtInput() then swallows the event.
    return 0;
  }
}

// Set-1 scan codes of the keys whose codes callers look at, for platforms that give none.
int scanCodeOf(int virtualKey) {
  switch (virtualKey) {
  case VK_ESCAPE:
    return 0x01;
  case VK_BACK:
    return 0x0E;
  case VK_TAB:
    return 0x0F;
  case VK_RETURN:
    return 0x1C;
  case VK_SPACE:
    return 0x39;
  default:
    return 0;
  }
}

template <class Event>
std::shared_ptr<QtEventExtra> keep(Event* event) {
  auto extra = std::make_shared<QtEventExtra>();
  // Qt destroys the event once its handler returns, but the message waits in the queue, so a clone
  // travels with it.
  extra->event.reset(event->clone());
  // Stored as they were at the event, since the keys may have been released by the time the
  // message is handled.
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  extra->shift = modifiers & Qt::ShiftModifier;
  extra->control = modifiers & Qt::ControlModifier;
  extra->alt = modifiers & Qt::AltModifier;
  return extra;
}

} // namespace

bool replayingEvent() {
  return tlsReplaying > 0;
}

bool applyingChange() {
  return tlsApplying > 0;
}

// 0 means that there is no virtual key. Digits and letters have their ASCII codes, and the
// function keys run on: Key_F5 gives VK_F1 + 4, which is 0x74.
int virtualKeyOf(int key) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_A && key <= Qt::Key_Z)
    return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
    return VK_F1 + (key - Qt::Key_F1);
  switch (key) {
  case Qt::Key_Backspace:
    return VK_BACK;
  case Qt::Key_Tab:
  // Shift+Tab arrives from Qt as a key of its own; to the program it is Tab with Shift held.
  case Qt::Key_Backtab:
    return VK_TAB;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return VK_RETURN;
  case Qt::Key_Shift:
    return VK_SHIFT;
  case Qt::Key_Control:
    return VK_CONTROL;
  case Qt::Key_Alt:
    return VK_MENU;
  case Qt::Key_Pause:
    return VK_PAUSE;
  case Qt::Key_CapsLock:
    return VK_CAPITAL;
  case Qt::Key_Escape:
    return VK_ESCAPE;
  case Qt::Key_Space:
    return VK_SPACE;
  case Qt::Key_PageUp:
    return VK_PRIOR;
  case Qt::Key_PageDown:
    return VK_NEXT;
  case Qt::Key_End:
    return VK_END;
  case Qt::Key_Home:
    return VK_HOME;
  case Qt::Key_Left:
    return VK_LEFT;
  case Qt::Key_Up:
    return VK_UP;
  case Qt::Key_Right:
    return VK_RIGHT;
  case Qt::Key_Down:
    return VK_DOWN;
  case Qt::Key_Insert:
    return VK_INSERT;
  case Qt::Key_Delete:
    return VK_DELETE;
  case Qt::Key_Plus:
    return 0xBB;
  case Qt::Key_Comma:
    return 0xBC;
  case Qt::Key_Minus:
    return 0xBD;
  case Qt::Key_Period:
    return 0xBE;
  default:
    return 0;
  }
}

// True means that the event is used up and the caller must keep it from Qt; false lets Qt go on
// with it. An event may be used up without a message, as with an unknown mouse button.
bool postQtInput(HWND window, QWidget* widget, QEvent* event) {
  if (!window || !IsWindow(window))
    return false;
  const QPoint screen = QCursor::pos();
  const POINT screenPoint{screen.x(), screen.y()};
  switch (event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseMove: {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (installed && event->type() != QEvent::MouseButtonRelease)
      installed->setUnderMouse(widget);
    // With a capture, the capture window gets it in its own coordinates.
    HWND target = GetCapture() && IsWindow(GetCapture()) ? GetCapture() : window;
    // `widget` may be the hosted control. It sits at the client's origin, so its coordinates are
    // the window's client coordinates too.
    const QPoint local = widget->mapFromGlobal(mouse->globalPosition().toPoint());
    POINT client{local.x(), local.y()};
    if (target != window)
      MapWindowPoints(window, target, &client, 1);
    UINT message = WM_MOUSEMOVE;
    if (event->type() != QEvent::MouseMove) {
      const bool doubleClicks = (GetClassLongPtrW(target, GCL_STYLE) & CS_DBLCLKS) != 0;
      message = buttonMessage(mouse->button(), event->type(), doubleClicks);
      // Buttons such as back and forward have no message here and go no further.
      if (message == 0)
        return true;
    }
    // Qt counts the pressed button in at a press and out at a release, as the MK_ flags do.
    const Qt::MouseButtons buttons = mouse->buttons();
    // A captured pointer may be left of or above the window. The cast keeps the low 16 bits: -5
    // becomes 0xFFFB, which reads back as -5 through a signed short.
    return user::postInputMessage(
        target, message, mouseFlags(buttons, mouse->modifiers()),
        MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y)),
        {static_cast<LONG>(mouse->globalPosition().x()),
         static_cast<LONG>(mouse->globalPosition().y())},
        keep(mouse));
  }
  case QEvent::Wheel: {
    auto* wheel = static_cast<QWheelEvent*>(event);
    const int notches = wheel->angleDelta().y();
    // Unlike the other mouse messages, the wheel message carries screen coordinates. Its delta is
    // signed: -120 goes into the high word as 0xFF88.
    const QPoint global = wheel->globalPosition().toPoint();
    // One notch of 15 degrees is 120, as Qt's angle delta counts eighths of a degree.
    return user::postInputMessage(
        window, WM_MOUSEWHEEL,
        MAKEWPARAM(static_cast<WORD>(mouseFlags(wheel->buttons(), wheel->modifiers())),
                   static_cast<WORD>(static_cast<SHORT>(notches))),
        MAKELPARAM(static_cast<WORD>(global.x()), static_cast<WORD>(global.y())),
        {global.x(), global.y()}, keep(wheel));
  }
  case QEvent::KeyPress:
  case QEvent::KeyRelease: {
    auto* key = static_cast<QKeyEvent*>(event);
    const int virtualKey = virtualKeyOf(key->key());
    // A key with neither code nor text says nothing to the program. One with just text, such as an
    // accented letter, is posted with code 0.
    if (virtualKey == 0 && key->text().isEmpty())
      return true;
    const bool down = event->type() == QEvent::KeyPress;
    const bool alt = key->modifiers() & Qt::AltModifier;
    int scan = static_cast<int>(key->nativeScanCode());
    // X11 key codes lie 8 above the set-1 codes for the main keys: Escape arrives as 9 and becomes
    // 1. Smaller values, 0 for "none" included, fall back to the table.
    scan = scan >= 8 ? scan - 8 : scanCodeOf(virtualKey);
    // From VK_PRIOR to VK_DELETE lie the paging, Home, End, arrow, Insert and Delete keys, which
    // carry the extended bit.
    const bool extended = virtualKey >= VK_PRIOR && virtualKey <= VK_DELETE;
    // Repeat count in bits 0-15, scan code in 16-23, extended in 24, Alt in 29, "was down" in 30,
    // release in 31. Pressing Escape gives 0x00010001 and releasing it 0xC0010001.
    LPARAM lParam = 1 | static_cast<LPARAM>(scan & 0xFF) << 16 | (extended ? 1L << 24 : 0);
    if (alt)
      lParam |= 1L << 29;
    if (key->isAutoRepeat())
      lParam |= 1L << 30;
    if (!down)
      lParam |= 3L << 30;
    auto extra = keep(key);
    // With the press alone, so that the release doesn't bring the same characters again.
    if (down)
      extra->text = u16(key->text());
    // Other keys with Alt held become the WM_SYS messages; the Alt key itself uses the plain ones.
    const UINT message = alt && virtualKey != VK_MENU ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP)
                                                      : (down ? WM_KEYDOWN : WM_KEYUP);
    return user::postInputMessage(window, message, static_cast<WPARAM>(virtualKey),
                                  lParam & 0xFFFFFFFF, screenPoint, extra);
  }
  case QEvent::InputMethod: {
    auto* input = static_cast<QInputMethodEvent*>(event);
    // Text still being composed stays with Qt; the program hears of it once it is committed.
    if (input->commitString().isEmpty())
      return false;
    // Built by hand, since this event has no modifiers for keep() to read. The committed text
    // travels beside the key code that stands for input-method work.
    auto extra = std::make_shared<QtEventExtra>();
    extra->event.reset(input->clone());
    extra->text = u16(input->commitString());
    return user::postInputMessage(window, WM_KEYDOWN, VK_PROCESSKEY, 1, screenPoint, extra);
  }
  default:
    return false;
  }
}

// Being opaque, the widget must paint its whole area itself. Mouse tracking brings moves without a
// pressed button, and Qt gives no focus on a click, as SetFocus() decides that.
ClientWidget::ClientWidget(HWND window, QWidget* parent) : QWidget(parent), m_window(window) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_InputMethodEnabled);
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
}

// Takes ownership of the control. The one before it is deleted later, as it may be in the middle
// of an event.
void ClientWidget::setHosted(QWidget* widget) {
  if (m_hosted)
    m_hosted->deleteLater();
  m_hosted = widget;
  if (widget) {
    widget->setParent(this);
    placeHosted();
    widget->installEventFilter(this);
    // setParent() hides a widget, so it has to be shown again.
    widget->show();
  }
}

void ClientWidget::placeHosted() {
  if (!m_hosted)
    return;
  QRect area = rect();
  // A drop-down combo box's window is as high as its dropped list (dialog templates give that
  // height); closed it shows one row, and what lies below it stays visible and reachable.
  if (qobject_cast<QComboBox*>(m_hosted.data()) && m_window &&
      (GetWindowLongPtrW(m_window, GWL_STYLE) & 3) != CBS_SIMPLE) {
    // With a window 120 high and a closed box of 24, the control gets 24 rows, and the mask takes
    // the other 96 out of the widget. The low two style bits tested above hold the kind of combo
    // box.
    area.setHeight(std::min(area.height(), m_hosted->sizeHint().height()));
    setMask(QRegion(area));
  } else if (!mask().isEmpty()) {
    // A mask left from a combo box would cut off the control that replaced it.
    clearMask();
  }
  m_hosted->setGeometry(area);
}

// True keeps the event from the control: it travels as a message first, and the control gets it
// when defaultInput() replays it. A program that handles the message itself can so withhold it.
// Mouse moves aren't listed and reach the control directly.
bool ClientWidget::eventFilter(QObject* object, QEvent* event) {
  if (!m_window || object != m_hosted || replayingEvent())
    return false;
  switch (event->type()) {
  case QEvent::FocusIn:
    // Qt gave the control the focus (a click): the window objects follow.
    if (!applyingChange() && GetFocus() != m_window)
      SetFocus(m_window);
    // Passed on, because the control needs its own FocusIn to show the focus.
    return false;
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::InputMethod:
    // Kept and handed back by the control's default procedure.
    return postQtInput(m_window, m_hosted, event);
  default:
    return false;
  }
}

bool ClientWidget::event(QEvent* event) {
  if (m_window && !replayingEvent()) {
    switch (event->type()) {
    case QEvent::DragEnter: {
      auto* drag = static_cast<QDragEnterEvent*>(event);
      // Without URLs the drag isn't accepted, so no drop follows.
      if (drag->mimeData()->hasUrls())
        drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      std::vector<std::u16string> paths;
      for (const QUrl& url : drop->mimeData()->urls()) {
        if (url.isLocalFile())
          paths.push_back(u16(url.toLocalFile()));
      }
      // URLs that name no local file bring no message.
      if (paths.empty())
        return true;
      const QPoint at = drop->position().toPoint();
      HDROP list = user::makeDropFiles(paths, {at.x(), at.y()}, false);
      // Once posted, the list belongs to the receiver, which ends it with DragFinish(); if posting
      // fails nobody else would free it.
      if (list && !PostMessageW(m_window, WM_DROPFILES, reinterpret_cast<WPARAM>(list), 0))
        DragFinish(list);
      drop->acceptProposedAction();
      return true;
    }
    case QEvent::Enter:
      if (installed)
        installed->setUnderMouse(this);
      break;
    default:
      if (postQtInput(m_window, this, event)) {
        // An ignored event would go on to the parent widget, which would post the same input to
        // its own window.
        event->accept();
        return true;
      }
      break;
    }
  }
  return QWidget::event(event);
}

void ClientWidget::paintEvent(QPaintEvent* event) {
  // The window is gone and the widget awaits deletion.
  if (!m_window)
    return;
  QPainter painter(this);
  // The widget is opaque to Qt: under a hosted widget that leaves parts unpainted (a tab strip
  // right of its last tab, a bar's labels) it erases, or older pixels would stay.
  if (m_hosted) {
    painter.fillRect(event->rect(), palette().window());
    return;
  }
  const auto image = windowImage(m_window);
  if (!image || image->pixels.empty()) {
    painter.fillRect(event->rect(), palette().window());
    return;
  }
  // The view doesn't copy the pixels, so `image` must stay alive until the drawing below is done.
  const QImage view(image->pixels.data(), image->width, image->height, image->stride,
                    QImage::Format_RGB32);
  // Source and target are the same rectangle, as image and widget share their origin: just the
  // exposed part is copied.
  painter.drawImage(event->rect(), view, event->rect());
}

void ClientWidget::resizeEvent(QResizeEvent* event) {
  placeHosted();
  QWidget::resizeEvent(event);
  reportGeometry();
}

void ClientWidget::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  reportGeometry();
}

// From now on Qt decides the place: placeWidget() leaves the widget alone and reportGeometry()
// tells the window. Without a presenter the client is shown and hidden itself.
void ClientWidget::adopt(QWidget* presenter) {
  m_adopted = true;
  m_presenter = presenter ? presenter : this;
}

void ClientWidget::reportGeometry() {
  if (!m_adopted || !m_window || !IsWindow(m_window))
    return;
  // Qt placed the widget while a change of the window was applied: told once that is over.
  if (applyingChange()) {
    // One queued report is enough for several moves, as it reads the geometry when it runs.
    if (!m_reportPending) {
      m_reportPending = true;
      QMetaObject::invokeMethod(
          this,
          [this] {
            // Cleared first, because the call may find a change being applied again and must be
            // able to queue another report.
            m_reportPending = false;
            reportGeometry();
          },
          Qt::QueuedConnection);
    }
    return;
  }
  // In the parent window's client coordinates, wherever Qt holds the widget.
  QPoint topLeft = mapToGlobal(QPoint(0, 0));
  // A window without a parent keeps screen coordinates. Otherwise a client at (300, 200) on
  // screen, in a parent whose area starts at (250, 150), is reported at (50, 50).
  if (HWND parent = GetParent(m_window)) {
    const auto found = clients().find(parent);
    if (found != clients().end() && found->second)
      topLeft = found->second->mapFromGlobal(topLeft);
  }
  user::windowMovedByUser(
      m_window, {topLeft.x(), topLeft.y(), topLeft.x() + width(), topLeft.y() + height()});
}

// The client is a direct child of the frame, which frameOf() depends on.
FrameWidget::FrameWidget(HWND window, QWidget* owner, Qt::WindowFlags flags)
    : QWidget(owner, flags), m_window(window), m_client(new ClientWidget(window, this)) {
  // Closing must not delete the frame, because its life ends with the window's, in
  // windowDestroyed().
  setAttribute(Qt::WA_DeleteOnClose, false);
}

// Made at the first call; use hasMenuBar() to ask without creating one.
QMenuBar* FrameWidget::menuBar() {
  if (!m_menuBar) {
    m_menuBar = new QMenuBar(this);
    // A bar shown outside the window by the desktop would take no room in the frame, and
    // layoutClient() counts on its height.
    m_menuBar->setNativeMenuBar(false);
  }
  return m_menuBar;
}

void FrameWidget::layoutClient() {
  int top = 0;
  // Asks whether the bar would show in a shown frame, so the layout is right before the frame
  // first appears.
  if (m_menuBar && m_menuBar->isVisibleTo(this)) {
    top = m_menuBar->sizeHint().height();
    m_menuBar->setGeometry(0, 0, width(), top);
  }
  // With a bar 24 high, a frame of 400 by 300 leaves the client 400 by 276 at (0, 24), never less
  // than zero high.
  m_client->setGeometry(0, top, width(), std::max(0, height() - top));
  // The menu bar is the frame's non-client part.
  if (m_window && IsWindow(m_window) && top != m_reportedTop) {
    // Told on a change alone, and stored before the call, so that a layout caused by it finds
    // nothing new to report.
    m_reportedTop = top;
    user::setClientInsets(m_window, {0, top, 0, 0});
  }
}

bool FrameWidget::event(QEvent* event) {
  if (m_window && event->type() == QEvent::WindowActivate && !applyingChange()) {
    // A window disabled by a modal window it owns passes the activation on to that window.
    HWND target = enabledOwnedWindow(m_window);
    if (!target)
      target = m_window;
    // If the dialog is active already, setting it again would change nothing, yet Qt has just
    // activated the window behind it; so its frame is raised and activated directly.
    if (GetActiveWindow() != target) {
      SetActiveWindow(target);
    } else if (FrameWidget* frame = target != m_window ? frameOf(target) : nullptr) {
      Applying applying;
      frame->raise();
      frame->activateWindow();
    }
  }
  return QWidget::event(event);
}

void FrameWidget::closeEvent(QCloseEvent* event) {
  // The frame stays until the program destroys the window: it may ask the user first or refuse, as
  // with the system menu's Close.
  event->ignore();
  if (m_window && IsWindow(m_window))
    PostMessageW(m_window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void FrameWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Before the report below, so the window already has its current client insets when it learns
  // its new size.
  layoutClient();
  if (m_window && !applyingChange()) {
    const QRect area = geometry();
    user::windowMovedByUser(
        m_window, {area.x(), area.y(), area.x() + area.width(), area.y() + area.height()});
  }
}

void FrameWidget::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // The window's rectangle is Qt's geometry() without the window manager's decoration, the same
  // one placeWidget() sets.
  if (m_window && !applyingChange()) {
    const QRect area = geometry();
    user::windowMovedByUser(
        m_window, {area.x(), area.y(), area.x() + area.width(), area.y() + area.height()});
  }
}

namespace {
// Asked each time fillMenu() runs, so a new provider shows once a menu is filled again.
MenuIconProvider menuIcons = nullptr;

// The menu object a Qt menu of a menu bar shows, and its index in its parent menu.
constexpr char kSourceProperty[] = "lumdexMenu";
constexpr char kIndexProperty[] = "lumdexMenuIndex";

// Updates an open menu of `owner`'s menu bar as its owner has its items now, its open sub-menus
// with it: the items' states in place (the item under the pointer stays), or the menu filled
// again when the items changed in number.
void updateOpenMenu(QMenu* menu, HWND owner) {
  if (!menu || !menu->isVisible())
    return;
  // A menu that markSource() didn't mark has no source, and a marked one may have been destroyed
  // since; neither can be refreshed.
  const QVariant source = menu->property(kSourceProperty);
  HMENU handle = reinterpret_cast<HMENU>(source.value<quintptr>());
  if (!source.isValid() || !IsMenu(handle))
    return;
  // Sent before the items are read, as when the menu opens, so the program can bring their states
  // up to date.
  SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(handle),
               static_cast<LPARAM>(menu->property(kIndexProperty).toLongLong()));
  const auto items = user::menuItems(handle);
  const QList<QAction*> actions = menu->actions();
  // Items and actions are matched by index, which works because fillMenu() adds exactly one action
  // per item, separators included. Keep that if either function changes.
  if (static_cast<std::size_t>(actions.size()) != items.size()) {
    fillMenu(menu, handle, owner);
    return;
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& item = items[i];
    QAction* action = actions[static_cast<qsizetype>(i)];
    if (item.type & MFT_SEPARATOR)
      continue;
    action->setEnabled(!(item.state & MFS_GRAYED));
    if (item.subMenu) {
      // Goes on just into sub-menus that are open; a closed one is filled afresh when it opens.
      updateOpenMenu(action->menu(), owner);
      continue;
    }
    // Checkable first, because Qt ignores a check on an action that isn't checkable.
    action->setCheckable((item.state & MFS_CHECKED) != 0);
    action->setChecked((item.state & MFS_CHECKED) != 0);
  }
}

} // namespace

void markSource(QMenu* menu, HMENU source, LPARAM index) {
  // A handle is a pointer, so it is stored as an integer that a QVariant can hold.
  menu->setProperty(kSourceProperty, QVariant::fromValue(reinterpret_cast<quintptr>(source)));
  menu->setProperty(kIndexProperty, QVariant::fromValue(static_cast<qlonglong>(index)));
}

void updateOpenMenus(HWND window) {
  QMenuBar* bar = menuBarOf(window);
  // The bar's active item leads to the open chain of menus; without one there is nothing to
  // refresh.
  QAction* active = bar ? bar->activeAction() : nullptr;
  if (active && IsWindow(window))
    updateOpenMenu(active->menu(), window);
}

// `owner` gets the messages of the menu. With a null owner no command is posted, and the caller
// reads the id from the chosen action, as trackPopupMenu() does.
void fillMenu(QMenu* menu, HMENU source, HWND owner) {
  // Drops the old actions together with their connections, so filling again doesn't post a command
  // twice.
  menu->clear();
  const auto items = user::menuItems(source);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& item = items[i];
    if (item.type & MFT_SEPARATOR) {
      menu->addSeparator();
      continue;
    }
    const QString full = qString(item.text);
    const qsizetype tab = full.indexOf(QLatin1Char('\t'));
    // "Copy\tCtrl+C" splits into "Copy" and its key text; a sub-menu shows the first part alone.
    const QString text = tab < 0 ? full : full.left(tab);
    if (item.subMenu) {
      QMenu* sub = menu->addMenu(text);
      sub->setEnabled(!(item.state & MFS_GRAYED));
      HMENU subSource = item.subMenu;
      const auto index = static_cast<LPARAM>(i);
      markSource(sub, subSource, index);
      QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, subSource, owner, index] {
        if (owner && IsWindow(owner))
          SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(subSource), index);
        // Filled again at each opening, after the owner had its chance to change the items; this
        // clears the sub-menu's content, not the sub-menu whose signal is running.
        fillMenu(sub, subSource, owner);
      });
      fillMenu(sub, subSource, owner);
      continue;
    }
    QAction* action = menu->addAction(text);
    if (tab >= 0) // the key text after the tab shows as the item's shortcut text
      action->setText(text + QLatin1Char('\t') + full.mid(tab + 1));
    action->setEnabled(!(item.state & MFS_GRAYED));
    action->setCheckable((item.state & MFS_CHECKED) != 0);
    action->setChecked((item.state & MFS_CHECKED) != 0);
    // The id that trackPopupMenu() reads from the chosen action.
    action->setData(QVariant::fromValue<uint>(item.id));
    if (menuIcons) {
      const QIcon icon = menuIcons(item.id);
      if (!icon.isNull())
        action->setIcon(icon);
    }
    if (owner) {
      const UINT id = item.id;
      QObject::connect(action, &QAction::triggered, action, [owner, id] {
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
      });
    }
  }
}

void installBinding() {
  // A second call has no effect, so callers needn't know whether the binding exists.
  if (installed)
    return;
  installed = new Binding;
  installed->install();
}

void uninstallBinding() {
  if (!installed)
    return;
  // Before the deletion, since the hosts registered in install() still point into this object.
  installed->uninstall();
  delete installed;
  installed = nullptr;
}

bool bindingInstalled() {
  return installed != nullptr;
}

// The hosted control where there is one, else the client; it doesn't make a missing widget.
QWidget* widgetOf(HWND window) {
  const auto found = clients().find(window);
  if (found == clients().end() || !found->second)
    return nullptr;
  return found->second->hosted() ? found->second->hosted() : found->second.data();
}

// Makes the widget if needed and returns it for the caller to place in a Qt layout. Null if the
// window can have none.
QWidget* adoptWidget(HWND window, QWidget* presenter) {
  ClientWidget* client = ensureWidget(window);
  if (!client)
    return nullptr;
  client->adopt(presenter);
  return client;
}

QMenuBar* menuBarOf(HWND window) {
  FrameWidget* frame = frameOf(window);
  // Checked first, because menuBar() would create an empty bar.
  return frame && frame->hasMenuBar() ? frame->menuBar() : nullptr;
}

void setMenuBarVisible(HWND window, bool visible) {
  FrameWidget* frame = frameOf(window);
  if (!frame)
    return;
  // Remembered in the frame, so that a later rebuildMenuBar() respects it even if there is no bar
  // yet.
  frame->setMenuBarHidden(!visible);
  if (frame->hasMenuBar())
    frame->menuBar()->setVisible(visible && GetMenu(window) != nullptr);
  frame->layoutClient();
}

void setMenuIconProvider(MenuIconProvider provider) {
  menuIcons = provider;
}

// Takes ownership of `widget` either way: it is deleted here when the window can have no client,
// so the caller must not use it afterwards without checking widgetOf().
void hostWidget(HWND window, QWidget* widget) {
  ClientWidget* client = ensureWidget(window);
  if (client)
    client->setHosted(widget);
  else
    delete widget;
}

} // namespace lumdex::widgets
