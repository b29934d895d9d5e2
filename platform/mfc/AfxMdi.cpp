// The MDI client: the frame's document windows as the tabs of tab groups, the groups side by side
// or one below the other in a splitter. Each group's tab strip is a child window of the client;
// its active document window is placed over the group's area.

#include "platform/mfc/AfxMdiGroups.h"
#include "platform/mfc/internal/AfxInternal.h"

#include "platform/mfc/AfxWin.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/user/widgets/WinImages.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSplitter>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace lumdex::mfc {
namespace {

// Keeps an MDI client's document windows on the tabs of one or more groups and shows one window
// per group. Each client window has a Client record, found by its handle, that owns its Group
// records; the frame reaches them through window messages and the mdi functions at the end. A tab
// change passes through changeGroupTab, which may ask the frame, and then activate, which moves
// the client-wide active window. Qt widgets draw the strips and divide the room, while the
// document windows are native children placed over the group areas. The strips' control ids lie in
// the range set here.
constexpr int kTabsIdFirst = 0xFE00;
constexpr int kTabsIdLast = 0xFEFF;

// Registering the same name gives the same number across the session, so a frame that registers
// this name can recognise the message. The static keeps it to one call.
UINT changingMessage() {
  static const UINT id = ::RegisterWindowMessageW(u"AFX_WM_ON_CHANGING_ACTIVE_TAB");
  return id;
}

UINT changedMessage() {
  static const UINT id = ::RegisterWindowMessageW(u"AFX_WM_ONCHANGE_ACTIVE_TAB");
  return id;
}

// Tabs painted in colours of their own when asked.
class GroupTabBar : public QTabBar {
public:
  // Off, the style draws the tabs as usual; applyStyle copies it from the client's style.
  bool autoColours = false;

protected:
  // However narrow, a tab keeps room for the last characters of its name (which tell names of one
  // beginning apart), shown after an ellipsis.
  QSize minimumTabSizeHint(int index) const override {
    // The base size leaves room for only a few characters. The difference in width between the
    // last eight and the last three is added, so "Drawing12" gains the room that "rawing12" needs
    // beyond "g12". Texts of three characters or fewer stay as they are.
    QSize size = QTabBar::minimumTabSizeHint(index);
    const QString text = tabText(index);
    constexpr qsizetype kKept = 8;
    if (text.size() > 3) {
      const QFontMetrics metrics = fontMetrics();
      const int kept = metrics.horizontalAdvance(text.right(std::min(text.size(), kKept)));
      size.setWidth(size.width() + std::max(0, kept - metrics.horizontalAdvance(text.right(3))));
    }
    return size;
  }

  void paintEvent(QPaintEvent* event) override {
    if (!autoColours) {
      QTabBar::paintEvent(event);
      return;
    }
    static const QColor colours[] = {QColor(0xCA, 0xD7, 0xEE), QColor(0xFF, 0xE1, 0xA8),
                                     QColor(0xD4, 0xE8, 0xB5), QColor(0xF2, 0xC7, 0xC3),
                                     QColor(0xD9, 0xCC, 0xEA), QColor(0xC3, 0xE8, 0xE8)};
    QStylePainter painter(this);
    for (int i = 0; i < count(); ++i) {
      QStyleOptionTab option;
      initStyleOption(&option, i);
      // Six colours in turn by position, so the seventh tab has the first colour again, and a tab
      // moved to another place changes its colour.
      const QColor colour = colours[i % std::size(colours)];
      option.palette.setColor(QPalette::Window, colour);
      option.palette.setColor(QPalette::Button, colour);
      painter.drawControl(QStyle::CE_TabBarTab, option);
    }
  }
};

// One tab group. box holds the strip and the area below or above it; area stays empty, and the
// active window is laid over it. active is one of children, or null while the group has none to
// show, and the order of children must match the tabs of bar, since handlers turn a tab index into
// a window by it.
struct Group {
  HWND tabs = nullptr;
  QWidget* box = nullptr;
  GroupTabBar* bar = nullptr;
  QToolButton* list = nullptr;
  QWidget* area = nullptr;
  std::vector<HWND> children; // in tab order
  HWND active = nullptr;
};

struct Client {
  HWND window = nullptr;
  // A window can be in this list without being in a group: it joins one at its first activation.
  std::vector<HWND> children; // every document window, in the order they were made
  // Held by pointer, so a Group keeps its address while groups are added before it or removed
  // around it.
  std::vector<std::unique_ptr<Group>> groups;
  std::vector<HWND> offTabs; // windows their owner hid
  HWND active = nullptr;
  QWidget* container = nullptr;
  QSplitter* splitter = nullptr;
  MdiTabStyle style;
  bool vertical = true;
  // Above zero while refreshTabs changes a bar, so that the bar's signals are not taken for
  // clicks. A counter, because calls may nest.
  int updating = 0;
  int hiding = 0;          // the client itself hides or shows a window
  bool stripsShown = true; // tabbed groups on
};

std::map<HWND, Client>& clients() {
  // Allocated and never freed, so windows that go late in the program's end still find it. The map
  // also keeps each Client at its address while others are added, which the references held across
  // nested messages rely on.
  static auto* const map = new std::map<HWND, Client>;
  return *map;
}

Client* clientOf(HWND window) {
  const auto found = clients().find(window);
  return found == clients().end() ? nullptr : &found->second;
}

// The client and group of a tab strip.
std::pair<Client*, Group*> groupOfTabs(HWND tabs) {
  // A strip is a direct child of its client window, so its parent's handle finds the client. If
  // the client is known but the strip is not, the group alone is null.
  Client* client = clientOf(::GetParent(tabs));
  if (!client)
    return {nullptr, nullptr};
  for (auto& group : client->groups) {
    if (group->tabs == tabs)
      return {client, group.get()};
  }
  return {client, nullptr};
}

// Null means the window is on no tab: not yet activated, or hidden by its owner.
Group* groupOf(Client& client, HWND child) {
  for (auto& group : client.groups) {
    if (std::find(group->children.begin(), group->children.end(), child) != group->children.end())
      return group.get();
  }
  return nullptr;
}

int indexIn(const Group& group, HWND child) {
  const auto found = std::find(group.children.begin(), group.children.end(), child);
  return found == group.children.end() ? -1 : static_cast<int>(found - group.children.begin());
}

LPARAM tabsObject(HWND tabs) {
  CWnd* object = CWnd::FromHandlePermanent(tabs);
  // The frame receives a CWnd pointer in lParam, not a handle; the strip's permanent object is
  // preferred, and otherwise FromHandle supplies one.
  return reinterpret_cast<LPARAM>(object ? object : CWnd::FromHandle(tabs));
}

void showChild(Client& client, HWND child, int command) {
  // The count lets mdiShowTab tell the client's own showing and hiding, as on a tab change, from a
  // window hidden by its owner. Without it every tab change would take a window off the tabs.
  ++client.hiding;
  ::ShowWindow(child, command);
  --client.hiding;
}

// The group's active window over the group's area.
void place(Client& client, Group& group) {
  if (!group.active || !::IsWindow(group.active) || !group.area || !client.container)
    return;
  // The container fills the client window, so a point in the container is also a position for a
  // child of the client.
  const QPoint origin = group.area->mapTo(client.container, QPoint(0, 0));
  ::SetWindowPos(group.active, HWND_TOP, origin.x(), origin.y(), group.area->width(),
                 group.area->height(), SWP_NOACTIVATE);
}

void placeAll(Client& client) {
  for (auto& group : client.groups)
    place(client, *group);
}

QIcon iconOf(HWND child) {
  auto icon = reinterpret_cast<HICON>(::SendMessageW(child, WM_GETICON, 0, 0));
  // Without an icon of its own the window falls back on the icon of its class.
  if (!icon)
    icon = reinterpret_cast<HICON>(::GetClassLongPtrW(child, GCLP_HICON));
  if (!icon)
    return {};
  // Drawn into a small picture.
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  BITMAPINFO info{};
  // The negative height asks for rows from top to bottom, the order QImage uses. At 32 bits a row
  // is 64 bytes without padding, so one copy of 1024 bytes moves the picture.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP section = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section)
    return {};
  HDC hdc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(hdc, section);
  ::DrawIconEx(hdc, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
  ::SelectObject(hdc, old);
  ::DeleteDC(hdc);
  // The bits belong to the section, so they must be copied before it is deleted.
  std::memcpy(picture.bits(), bits, 16 * 16 * 4);
  ::DeleteObject(section);
  return QIcon(QPixmap::fromImage(picture));
}

// Makes the bar agree with the group's list: first the number of tabs, then each label, tip and
// icon, then the current tab. Tabs are reused by position, so everything on them is written again.
void refreshTabs(Client& client, Group& group) {
  if (!group.bar)
    return;
  ++client.updating;
  // Adding and removing tabs moves the bar's current index; unblocked, its signal would activate
  // windows in the middle of the refresh.
  const QSignalBlocker quiet(group.bar);
  while (group.bar->count() > static_cast<int>(group.children.size()))
    group.bar->removeTab(group.bar->count() - 1);
  while (group.bar->count() < static_cast<int>(group.children.size()))
    group.bar->addTab(QString());
  for (std::size_t i = 0; i < group.children.size(); ++i) {
    char16_t title[256];
    ::GetWindowTextW(group.children[i], title, 256);
    group.bar->setTabText(static_cast<int>(i), QString::fromUtf16(title));
    group.bar->setTabToolTip(static_cast<int>(i), QString::fromUtf16(title));
    group.bar->setTabIcon(static_cast<int>(i),
                          client.style.icons ? iconOf(group.children[i]) : QIcon());
  }
  // -1 when the group has no active window, which leaves the bar without a current tab.
  const int current = indexIn(group, group.active);
  group.bar->setCurrentIndex(current);
  // The close box shows on the active tab only.
  if (client.style.closeButtonOnActive) {
    for (int i = 0; i < group.bar->count(); ++i) {
      for (auto side : {QTabBar::LeftSide, QTabBar::RightSide}) {
        if (QWidget* button = group.bar->tabButton(i, side))
          button->setVisible(i == current);
      }
    }
  }
  --client.updating;
}

void applyStyle(Client& client, Group& group) {
  if (!group.bar)
    return;
  group.bar->setTabsClosable(client.style.closeButtonOnActive);
  group.bar->setMovable(client.style.tabSwap);
  group.bar->autoColours = client.style.autoColours;
  group.bar->setDocumentMode(!client.style.autoColours);
  group.bar->setShape(client.style.bottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
  if (group.list)
    group.list->setVisible(client.style.documentMenu);
  // The layout holds the strip and the area. The strip is whichever item is not the area, and it
  // is taken out and put back at the wanted end.
  if (auto* layout = qobject_cast<QBoxLayout*>(group.box->layout())) {
    // The tab strip above the windows, or below them.
    QWidget* strip = layout->itemAt(0)->widget() == group.area ? layout->itemAt(1)->widget()
                                                               : layout->itemAt(0)->widget();
    layout->removeWidget(strip);
    layout->insertWidget(client.style.bottom ? 1 : 0, strip);
  }
  // Comes last because turning closable on gives every tab a close button, and the refresh hides
  // those of inactive tabs again.
  refreshTabs(client, group);
}

void activate(Client& client, HWND child, bool asked);

// The group's active window becomes `child`; the frame is asked first (unless it was).
bool changeGroupTab(Client& client, Group& group, HWND child, bool asked) {
  if (group.active == child)
    return true;
  HWND frame = ::GetParent(client.window);
  const int index = indexIn(group, child);
  if (group.active && !asked && frame && client.stripsShown &&
      ::SendMessageW(frame, changingMessage(), static_cast<WPARAM>(index),
                     tabsObject(group.tabs))) {
    // The frame refused by a non-zero answer. The user's click may have moved the bar's current
    // tab already, so the refresh puts it back on the group's active window.
    refreshTabs(client, group);
    return false;
  }
  HWND old = group.active;
  group.active = child;
  if (old && ::IsWindow(old))
    showChild(client, old, SW_HIDE);
  // Placed before it is shown, so the window does not appear at its old place first.
  place(client, group);
  showChild(client, child, SW_SHOWNA);
  refreshTabs(client, group);
  if (frame)
    ::SendMessageW(frame, changedMessage(), static_cast<WPARAM>(index), tabsObject(group.tabs));
  return true;
}

Group* makeGroup(Client& client, int position);

// Activates a document window: on the tabs of its group (the active group for a new one), shown
// over the group's area, told with WM_MDIACTIVATE.
void activate(Client& client, HWND child, bool asked) {
  if (!child ||
      std::find(client.children.begin(), client.children.end(), child) == client.children.end())
    return;
  // An activated window is no longer counted as hidden by its owner.
  client.offTabs.erase(std::remove(client.offTabs.begin(), client.offTabs.end(), child),
                       client.offTabs.end());
  Group* group = groupOf(client, child);
  if (!group) {
    // A window without a group joins the one that holds the active window, else the first group;
    // if there is none, one is made.
    Group* target = client.active ? groupOf(client, client.active) : nullptr;
    if (!target)
      target = client.groups.empty() ? makeGroup(client, 0) : client.groups.front().get();
    if (!target)
      return;
    target->children.push_back(child);
    group = target;
  }
  // Callers that have been through changeGroupTab already pass asked as true. The group then shows
  // the window, this call returns at once, and the frame is not asked twice.
  if (!changeGroupTab(client, *group, child, asked))
    return;
  place(client, *group);
  // Already the client's active window: no activation messages, only the focus.
  if (child == client.active) {
    ::SetFocus(child);
    return;
  }
  HWND old = client.active;
  // Recorded before the messages go out, so a WM_MDIGETACTIVE sent from either window's handler
  // gets the new one.
  client.active = child;
  if (old && ::IsWindow(old))
    ::SendMessageW(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old),
                   reinterpret_cast<LPARAM>(child));
  ::SendMessageW(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old),
                 reinterpret_cast<LPARAM>(child));
  ::SetFocus(child);
}

// A tab strip window and its group widget in the splitter.
Group* makeGroup(Client& client, int position) {
  if (!client.splitter)
    return nullptr;
  // Takes the lowest id not in use: with strips at 0xFE00 and 0xFE02 the new one gets 0xFE01. The
  // range allows 256 groups.
  int id = kTabsIdFirst;
  while (id <= kTabsIdLast && ::GetDlgItem(client.window, id))
    ++id;
  if (id > kTabsIdLast)
    return nullptr;
  auto group = std::make_unique<Group>();
  group->tabs = ::CreateWindowExW(
      0, u"#LumdexMdiTabs", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, client.window,
      reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
  if (!group->tabs)
    return nullptr;
  auto* strip = new QWidget;
  auto* stripLayout = new QHBoxLayout(strip);
  stripLayout->setContentsMargins(0, 0, 0, 0);
  stripLayout->setSpacing(0);
  group->bar = new GroupTabBar;
  group->bar->setExpanding(false);
  // Names that share a beginning stay told apart by their ends; the tab's tip is the whole name.
  group->bar->setElideMode(Qt::ElideLeft);
  stripLayout->addWidget(group->bar, 1);
  group->list = new QToolButton;
  group->list->setArrowType(Qt::DownArrow);
  group->list->setAutoRaise(true);
  group->list->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(group->list);
  group->list->setMenu(menu);
  stripLayout->addWidget(group->list);
  widgets::hostWidget(group->tabs, strip);
  QWidget* adopted = widgets::adoptWidget(group->tabs);
  group->box = new QWidget;
  auto* layout = new QVBoxLayout(group->box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  group->area = new QWidget;
  group->area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  if (adopted) {
    adopted->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // As high as a tab with a label in the bar's font: an empty bar knows no label height, and
    // Chinese glyphs and descenders would be cut at the bottom.
    group->bar->addTab(QStringLiteral("图纸_gy"));
    // Measured while the trial tab is there, and before the signals are connected, so no handler
    // sees it come and go. The strip is at least 22 high.
    const int tabHeight = group->bar->sizeHint().height();
    group->bar->removeTab(0);
    adopted->setFixedHeight(std::max(tabHeight, 22));
    layout->addWidget(adopted);
  }
  layout->addWidget(group->area, 1);
  client.splitter->insertWidget(position, group->box);
  if (!client.stripsShown)
    ::ShowWindow(group->tabs, SW_HIDE);
  HWND window = client.window;
  HWND tabs = group->tabs;
  // The handlers keep the strip's handle, not the Group pointer, and look the group up each time;
  // once the group is gone the lookup fails and they do nothing.
  QObject::connect(group->bar, &QTabBar::currentChanged, group->bar, [tabs](int index) {
    auto [owner, self] = groupOfTabs(tabs);
    if (!owner || !self || owner->updating || index < 0 ||
        index >= static_cast<int>(self->children.size()))
      return;
    HWND child = self->children[static_cast<std::size_t>(index)];
    // The frame is asked in the first call, and activate is then told so.
    if (changeGroupTab(*owner, *self, child, false))
      activate(*owner, child, true);
  });
  QObject::connect(group->bar, &QTabBar::tabCloseRequested, group->bar, [tabs](int index) {
    auto [owner, self] = groupOfTabs(tabs);
    if (!owner || !self || index < 0 || index >= static_cast<int>(self->children.size()))
      return;
    HWND child = self->children[static_cast<std::size_t>(index)];
    // A window whose system menu greys its close item is not closed from its tab.
    if (HMENU system = ::GetSystemMenu(child, FALSE);
        system && (::GetMenuState(system, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED))
      return;
    ::PostMessageW(child, WM_CLOSE, 0, 0);
  });
  QObject::connect(group->bar, &QTabBar::tabMoved, group->bar, [tabs](int from, int to) {
    auto [owner, self] = groupOfTabs(tabs);
    if (!owner || !self || from < 0 || to < 0 || from >= static_cast<int>(self->children.size()) ||
        to >= static_cast<int>(self->children.size()))
      return;
    // Keeps the windows in the order of the tabs. Moving A in A, B, C from 0 to 2 leaves B, C
    // after the erase, and the insert at 2 gives B, C, A.
    HWND moved = self->children[static_cast<std::size_t>(from)];
    self->children.erase(self->children.begin() + from);
    self->children.insert(self->children.begin() + to, moved);
  });
  QObject::connect(menu, &QMenu::aboutToShow, menu, [tabs, menu] {
    // Filled anew at each opening, so titles and windows are those of the moment.
    menu->clear();
    auto [owner, self] = groupOfTabs(tabs);
    if (!owner || !self)
      return;
    for (HWND child : self->children) {
      char16_t title[256];
      ::GetWindowTextW(child, title, 256);
      QAction* action = menu->addAction(QString::fromUtf16(title));
      QObject::connect(action, &QAction::triggered, action, [tabs, child] {
        auto [client2, group2] = groupOfTabs(tabs);
        if (client2 && group2 && changeGroupTab(*client2, *group2, child, false))
          activate(*client2, child, true);
      });
    }
  });
  // The group's area moves and sizes its active window.
  class AreaFilter : public QObject {
  public:
    explicit AreaFilter(HWND client) : m_client(client) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
          event->type() == QEvent::Show) {
        if (Client* owner = clientOf(m_client))
          placeAll(*owner);
      }
      // The event is only watched; false lets the area or box handle it as usual.
      return false;
    }

  private:
    HWND m_client;
  };
  auto* filter = new AreaFilter(window);
  // The box owns the filter, so both go together.
  filter->setParent(group->box);
  group->area->installEventFilter(filter);
  group->box->installEventFilter(filter);
  Group* made = group.get();
  // Added to the list before the frame is told below, so a frame that handles the message already
  // finds the new group, still without windows.
  client.groups.insert(client.groups.begin() + position, std::move(group));
  applyStyle(client, *made);
  if (HWND frame = ::GetParent(client.window))
    ::SendMessageW(frame, kMdiTabGroupMade, reinterpret_cast<WPARAM>(made->tabs), 0);
  return made;
}

void removeGroup(Client& client, Group& group) {
  const auto found = std::find_if(client.groups.begin(), client.groups.end(),
                                  [&](const auto& each) { return each.get() == &group; });
  if (found == client.groups.end())
    return;
  // Taken out of the list before its window is destroyed, so messages sent during the destruction
  // no longer find it. The Group itself is freed when this function returns, and the caller's
  // reference is invalid from then on.
  std::unique_ptr<Group> gone = std::move(*found);
  client.groups.erase(found);
  HWND tabs = gone->tabs;
  gone->box->hide();
  // Deleted later because the call may come from an event of a widget inside the box.
  gone->box->deleteLater();
  ::DestroyWindow(tabs);
}

// Takes a window off its group: the group's next window shows; an empty group goes (the first
// group stays).
void takeOff(Client& client, HWND child) {
  Group* group = groupOf(client, child);
  if (!group)
    return;
  const int index = indexIn(*group, child);
  group->children.erase(group->children.begin() + index);
  if (group->active == child) {
    group->active = nullptr;
    if (!group->children.empty()) {
      // The window that moves into the freed place follows, or the last one at the end. Of A, B,
      // C, taking off B shows C, and taking off C shows B.
      HWND next = group->children[std::min<std::size_t>(static_cast<std::size_t>(index),
                                                        group->children.size() - 1)];
      group->active = next;
      place(client, *group);
      showChild(client, next, SW_SHOWNA);
    }
  }
  if (group->children.empty() && client.groups.size() > 1)
    removeGroup(client, *group);
  else
    refreshTabs(client, *group);
}

// A window that is no longer the active one: another window takes its place.
void replaceActive(Client& client, HWND gone, HWND preferred) {
  if (client.active != gone)
    return;
  HWND next = preferred;
  if (!next) {
    // Without a preferred window the first group that shows one supplies it.
    for (auto& group : client.groups) {
      if (group->active) {
        next = group->active;
        break;
      }
    }
  }
  // Cleared before gone is told, so its handler finds no active child; activate then starts
  // without an old window and sends gone no second message.
  client.active = nullptr;
  ::SendMessageW(gone, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(gone),
                 reinterpret_cast<LPARAM>(next));
  if (next)
    activate(client, next, true);
}

LRESULT clientProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCDESTROY) {
    // The record goes with the last message of the window; after this, lookups by its handle find
    // nothing.
    clients().erase(window);
    return 0;
  }
  // The first message of a window makes its record.
  Client& client = clients()[window];
  client.window = window;
  switch (message) {
  case WM_CREATE: {
    // Without the widget binding the client stays a bare window: makeGroup gives null without a
    // splitter, and activate then leaves its windows off the tabs.
    if (!widgets::bindingInstalled())
      return 0;
    client.container = new QWidget;
    auto* layout = new QVBoxLayout(client.container);
    layout->setContentsMargins(0, 0, 0, 0);
    client.splitter = new QSplitter(Qt::Horizontal);
    client.splitter->setChildrenCollapsible(false);
    layout->addWidget(client.splitter);
    widgets::hostWidget(window, client.container);
    makeGroup(client, 0);
    return 0;
  }
  case WM_PARENTNOTIFY: {
    HWND child = reinterpret_cast<HWND>(lParam);
    const int id = ::GetDlgCtrlID(child);
    // The tab strips are no document windows (they report themselves before they are known).
    if (id >= kTabsIdFirst && id <= kTabsIdLast)
      return 0;
    if (LOWORD(wParam) == WM_CREATE) {
      // A new document window is listed and hidden; it gets its tab when it is first activated.
      client.children.push_back(child);
      if (child != client.active)
        showChild(client, child, SW_HIDE);
    } else if (LOWORD(wParam) == WM_DESTROY) {
      auto& children = client.children;
      const auto found = std::find(children.begin(), children.end(), child);
      if (found == children.end())
        return 0;
      children.erase(found);
      client.offTabs.erase(std::remove(client.offTabs.begin(), client.offTabs.end(), child),
                           client.offTabs.end());
      Group* group = groupOf(client, child);
      // Read before takeOff, which removes the window from the group's list and may free the
      // group.
      const int index = group ? indexIn(*group, child) : -1;
      takeOff(client, child);
      HWND preferred = nullptr;
      if (group && groupOf(client, child) == nullptr) {
        // The next window of the same group, else any group's.
        for (auto& each : client.groups) {
          // The old pointer is only compared with the groups that remain, not followed. If the
          // group went with its last window nothing matches, and replaceActive chooses from the
          // others.
          if (each.get() == group && !each->children.empty())
            preferred = each->children[std::min<std::size_t>(static_cast<std::size_t>(index),
                                                             each->children.size() - 1)];
        }
      }
      replaceActive(client, child, preferred);
    }
    return 0;
  }
  case WM_MDIACTIVATE:
    activate(client, reinterpret_cast<HWND>(wParam), false);
    return 0;
  case WM_MDIGETACTIVE:
    // Reports the active child as maximized, in keeping with windows that fill their group's area.
    if (lParam)
      *reinterpret_cast<BOOL*>(lParam) = client.active ? TRUE : FALSE;
    return reinterpret_cast<LRESULT>(client.active);
  case WM_MDIDESTROY:
    ::DestroyWindow(reinterpret_cast<HWND>(wParam));
    return 0;
  case kMdiNext: {
    // The next window on the tabs, group after group.
    std::vector<HWND> order;
    for (auto& group : client.groups)
      order.insert(order.end(), group->children.begin(), group->children.end());
    // With groups A, B and C, D the order is A, B, C, D: after B comes C, and after D the walk
    // starts again at A.
    const auto found = std::find(order.begin(), order.end(), client.active);
    if (found != order.end() && order.size() > 1)
      activate(client, found + 1 == order.end() ? order.front() : *(found + 1), false);
    return 0;
  }
  case WM_MDIREFRESHMENU:
    for (auto& group : client.groups)
      refreshTabs(client, *group);
    return 0;
  case WM_SIZE:
    placeAll(client);
    return 0;
  default:
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

} // namespace

HWND createMdiClient(HWND frame) {
  // Both window classes are registered once, at the first call, and the result is kept: after a
  // failure later calls return null as well.
  static const bool registered = [] {
    WNDCLASSW clientClass{};
    clientClass.lpfnWndProc = clientProcedure;
    clientClass.hbrBackground = ::GetSysColorBrush(COLOR_APPWORKSPACE);
    clientClass.lpszClassName = u"MDIClient";
    WNDCLASSW tabsClass{};
    tabsClass.lpfnWndProc = &DefWindowProcW;
    tabsClass.lpszClassName = u"#LumdexMdiTabs";
    return ::RegisterClassW(&clientClass) != 0 && ::RegisterClassW(&tabsClass) != 0;
  }();
  if (!registered)
    return nullptr;
  RECT area{};
  ::GetClientRect(frame, &area);
  return ::CreateWindowExW(WS_EX_CLIENTEDGE, u"MDIClient", u"",
                           WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, area.right, area.bottom,
                           frame, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(0xE900)),
                           nullptr, nullptr);
}

void mdiSetTabStyle(HWND window, const MdiTabStyle& style) {
  if (Client* client = clientOf(window)) {
    // Stored in the client as well as applied, because makeGroup gives the stored style to groups
    // made later.
    client->style = style;
    for (auto& group : client->groups)
      applyStyle(*client, *group);
  }
}

// Returns the strips' handles in the order of the splitter; the other functions take such a handle
// to name a group.
std::vector<HWND> mdiGroups(HWND window) {
  std::vector<HWND> result;
  if (Client* client = clientOf(window)) {
    for (auto& group : client->groups)
      result.push_back(group->tabs);
  }
  return result;
}

HWND mdiGroupOf(HWND window, HWND child) {
  Client* client = clientOf(window);
  Group* group = client ? groupOf(*client, child) : nullptr;
  return group ? group->tabs : nullptr;
}

std::vector<HWND> mdiGroupWindows(HWND tabs) {
  auto [client, group] = groupOfTabs(tabs);
  return group ? group->children : std::vector<HWND>{};
}

HWND mdiGroupActive(HWND tabs) {
  auto [client, group] = groupOfTabs(tabs);
  return group ? group->active : nullptr;
}

bool mdiActivateTab(HWND tabs, int index) {
  auto [client, group] = groupOfTabs(tabs);
  // An index outside the tabs and a refusal by the frame both give false.
  if (!group || index < 0 || index >= static_cast<int>(group->children.size()))
    return false;
  HWND child = group->children[static_cast<std::size_t>(index)];
  if (!changeGroupTab(*client, *group, child, false))
    return false;
  activate(*client, child, true);
  return true;
}

bool mdiNewGroup(HWND window, bool vertical) {
  Client* client = clientOf(window);
  if (!client || !client->active || !client->splitter)
    return false;
  Group* from = groupOf(*client, client->active);
  // The group has to keep a window when the active one leaves, so a single window cannot be split
  // off.
  if (!from || from->children.size() < 2)
    return false;
  // One splitter holds all groups in one direction, so the direction can be chosen only while
  // there is a single group.
  if (client->groups.size() > 1 && client->vertical != vertical)
    return false;
  client->vertical = vertical;
  client->splitter->setOrientation(vertical ? Qt::Horizontal : Qt::Vertical);
  // The place right behind the active window's group: 2 if that group is at index 1.
  const auto position = std::find_if(client->groups.begin(), client->groups.end(),
                                     [&](const auto& each) { return each.get() == from; }) -
                        client->groups.begin() + 1;
  HWND child = client->active;
  Group* made = makeGroup(*client, static_cast<int>(position));
  if (!made)
    return false;
  from = groupOf(*client, child);
  takeOff(*client, child);
  // The window stays client.active through the move, so it is entered in the new group directly
  // and no activation messages are sent.
  made->children.push_back(child);
  made->active = child;
  refreshTabs(*client, *made);
  // The splitter shares the room equally.
  QList<int> sizes;
  // Only the ratio of the numbers counts; equal ones give equal shares.
  for (std::size_t i = 0; i < client->groups.size(); ++i)
    sizes << 100;
  client->splitter->setSizes(sizes);
  placeAll(*client);
  showChild(*client, child, SW_SHOWNA);
  ::SetFocus(child);
  return true;
}

bool mdiMoveToGroup(HWND window, bool next) {
  Client* client = clientOf(window);
  if (!client || !client->active)
    return false;
  Group* from = groupOf(*client, client->active);
  const auto at = std::find_if(client->groups.begin(), client->groups.end(),
                               [&](const auto& each) { return each.get() == from; });
  if (!from || at == client->groups.end())
    return false;
  const auto index = at - client->groups.begin() + (next ? 1 : -1);
  // The first group has none before it and the last none after it; the move does not wrap round.
  if (index < 0 || index >= static_cast<std::ptrdiff_t>(client->groups.size()))
    return false;
  // Fetched before takeOff, which removes a source group left empty and so shifts the indexes:
  // moving the only window of group 0 into group 1 leaves the target at index 0. The pointer stays
  // good.
  Group* to = client->groups[static_cast<std::size_t>(index)].get();
  HWND child = client->active;
  HWND old = to->active;
  takeOff(*client, child);
  to->children.push_back(child);
  to->active = child;
  // The target group shows one window at a time, so the one it showed before has to be hidden.
  if (old && old != child && ::IsWindow(old))
    showChild(*client, old, SW_HIDE);
  refreshTabs(*client, *to);
  placeAll(*client);
  showChild(*client, child, SW_SHOWNA);
  ::SetFocus(child);
  return true;
}

bool mdiGroupsVertical(HWND window) {
  Client* client = clientOf(window);
  // An unknown window gives true, the same answer as a client that has not been split yet.
  return !client || client->vertical;
}

void mdiUpdateIcons(HWND window) {
  if (Client* client = clientOf(window)) {
    for (auto& group : client->groups)
      refreshTabs(*client, *group);
  }
}

bool mdiTabRect(HWND tabs, int index, RECT& rect) {
  auto [client, group] = groupOfTabs(tabs);
  if (!group || !group->bar || !group->bar->isVisible() || index < 0 ||
      index >= group->bar->count())
    return false;
  const QRect tab = group->bar->tabRect(index);
  // The bar is a widget inside the strip's window, so the tab's corner goes through screen
  // coordinates to end in those of the strip.
  const QPoint origin = group->bar->mapToGlobal(tab.topLeft());
  POINT corner{origin.x(), origin.y()};
  ::ScreenToClient(tabs, &corner);
  rect = RECT{corner.x, corner.y, corner.x + tab.width(), corner.y + tab.height()};
  return true;
}

void mdiShowTabStrips(HWND window, bool shown) {
  Client* client = clientOf(window);
  if (!client || client->stripsShown == shown)
    return;
  // Also read elsewhere: while it is off, changeGroupTab does not ask the frame, and makeGroup
  // hides the strips of new groups.
  client->stripsShown = shown;
  for (auto& group : client->groups) {
    ::ShowWindow(group->tabs, shown ? SW_SHOWNA : SW_HIDE);
    if (shown)
      refreshTabs(*client, *group);
  }
}

void mdiShowTab(HWND window, HWND child, bool shown) {
  Client* client = clientOf(window);
  // The client is showing or hiding the window itself, as on a tab change, so its tab must stay as
  // it is.
  if (!client || client->hiding)
    return;
  // Only a window that had a tab is remembered. One hidden before its first activation is not, so
  // showing it does not put it on the tabs; that takes WM_MDIACTIVATE.
  if (!shown && groupOf(*client, child)) {
    client->offTabs.push_back(child);
    takeOff(*client, child);
    // Moves the activation on if the hidden window was the active one.
    replaceActive(*client, child, nullptr);
  } else if (shown && std::find(client->offTabs.begin(), client->offTabs.end(), child) !=
                          client->offTabs.end()) {
    // Shown again by its owner: back on the tabs as the active window.
    activate(*client, child, false);
  }
}

} // namespace lumdex::mfc
