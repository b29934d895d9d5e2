// The tab control: a Qt tab bar above or below the area where the active tab's page window shows;
// or the object of an MDI tab group's tab strip, whose tabs are the group's windows.

#include "platform/mfc/featurepack/controls/AfxControlsEx.h"

#include "platform/mfc/AfxMdiGroups.h"
#include "platform/mfc/featurepack/bars/AfxBars.h"
#include "platform/mfc/featurepack/internal/FeaturePackInternal.h"
#include "platform/user/widgets/WidgetBinding.h"

#include <QEvent>
#include <QTabBar>
#include <QVBoxLayout>

using namespace lumdex::featurepack;

// One entry of m_tabs, at the same index as its tab in the Qt bar. The page belongs to the caller
// and is never deleted here. Its handle is copied when the tab is inserted, so the page's window
// must exist by then; later checks use the handle without touching the page object. An image of
// all ones means no icon.
struct CMFCTabCtrl::Tab {
  CWnd* page = nullptr;
  HWND window = nullptr;
  CString label;
  UINT image = static_cast<UINT>(-1);
  BOOL detachable = FALSE;
};

namespace {

// Gives null for a control without a widget, such as an MDI group's strip or one made without the
// widget binding; the callers test for it.
QTabBar* tabBarOf(QWidget* box) {
  return box ? box->findChild<QTabBar*>() : nullptr;
}

// Lays the pages out when the area moves or sizes.
class AreaWatch : public QObject {
public:
  // Keeps the handle, not the object, and looks the control up at each event, so an event after
  // the control's end finds nothing and is dropped.
  explicit AreaWatch(HWND control) : m_control(control) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
      // Ends in OnSize, which ignores the zero sizes and calls LayoutPages. That moves the area in
      // turn, but setGeometry sends no event for an unchanged geometry, so the round stops.
      if (auto* control = dynamic_cast<CMFCTabCtrl*>(CWnd::FromHandlePermanent(m_control)))
        control->SendMessage(WM_SIZE, 0, 0);
    }
    return false;
  }

private:
  HWND m_control;
};

} // namespace

IMPLEMENT_DYNAMIC(CMFCTabCtrl, CWnd)

BEGIN_MESSAGE_MAP(CMFCTabCtrl, CWnd)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMFCTabCtrl::CMFCTabCtrl() = default;

CMFCTabCtrl::~CMFCTabCtrl() = default;

BOOL CMFCTabCtrl::Create(Style style, const RECT& rect, CWnd* parent, UINT id, Location location,
                         BOOL closeButton) {
  // An object takes one window at a time, and the control is always a child.
  if (m_hWnd || !parent)
    return FALSE;
  m_style = style;
  m_location = location;
  if (!CWnd::CreateEx(0,
                      AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                          ::GetSysColorBrush(COLOR_BTNFACE)),
                      u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id))
    return FALSE;
  // Without the binding the control still keeps its tabs and switches its pages, but has no bar
  // and lays nothing out.
  if (!lumdex::widgets::bindingInstalled())
    return TRUE;
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* area = new QWidget;
  // LayoutPages finds the area by this name.
  area->setObjectName(QStringLiteral("area"));
  area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* bar = new QTabBar;
  bar->setDocumentMode(style == STYLE_FLAT);
  bar->setShape(location == LOCATION_BOTTOM ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
  bar->setTabsClosable(closeButton != FALSE);
  bar->setExpanding(false);
  bar->setMovable(false);
  if (location == LOCATION_BOTTOM) {
    layout->addWidget(area, 1);
    layout->addWidget(bar);
  } else {
    layout->addWidget(bar);
    layout->addWidget(area, 1);
  }
  HWND self = m_hWnd;
  // The bar has already changed when this runs. If the active tab is 2 and the user clicks 0,
  // SetActiveTab asks the parent; on a refusal ShowActive puts the bar back to 2.
  QObject::connect(bar, &QTabBar::currentChanged, bar, [self](int index) {
    auto* control = dynamic_cast<CMFCTabCtrl*>(CWnd::FromHandlePermanent(self));
    if (control && index != control->m_iActive && !control->SetActiveTab(index))
      control->ShowActive();
  });
  // Repeats in m_tabs the move the bar has already made: with A, B, C and a move from 0 to 2, the
  // erase leaves B, C and the insert gives B, C, A. The parent hears of it afterwards.
  QObject::connect(bar, &QTabBar::tabMoved, bar, [self](int from, int to) {
    auto* control = dynamic_cast<CMFCTabCtrl*>(CWnd::FromHandlePermanent(self));
    if (!control || from < 0 || to < 0 || from >= static_cast<int>(control->m_tabs.size()) ||
        to >= static_cast<int>(control->m_tabs.size()))
      return;
    Tab moved = control->m_tabs[static_cast<std::size_t>(from)];
    control->m_tabs.erase(control->m_tabs.begin() + from);
    control->m_tabs.insert(control->m_tabs.begin() + to, moved);
    if (control->m_iActive == from)
      control->m_iActive = to;
    if (CWnd* parent = control->GetParent())
      parent->SendMessage(AFX_WM_ON_MOVE_TAB, static_cast<WPARAM>(from), to);
  });
  // The tab stays for now: the page only gets WM_CLOSE, and posting it keeps a page that removes
  // its tab from changing the bar during the bar's own signal.
  QObject::connect(bar, &QTabBar::tabCloseRequested, bar, [self](int index) {
    auto* control = dynamic_cast<CMFCTabCtrl*>(CWnd::FromHandlePermanent(self));
    if (CWnd* page = control ? control->GetTabWnd(index) : nullptr)
      page->PostMessage(WM_CLOSE);
  });
  auto* watch = new AreaWatch(self);
  // The box owns the watcher, so both go together.
  watch->setParent(box);
  area->installEventFilter(watch);
  lumdex::widgets::hostWidget(m_hWnd, box);
  // Holds the box around bar and area, not the bar itself; tabBarOf finds the bar in it.
  m_pBar = box;
  return TRUE;
}

void CMFCTabCtrl::AttachToMdiGroup(HWND tabs) {
  if (m_hWnd || !tabs)
    return;
  // Set before the subclassing, so that messages arriving meanwhile are already treated as a
  // group's.
  m_bMdiGroup = TRUE;
  SubclassWindow(tabs);
}

// An object attached to a group deletes itself with its window, so it must have been made with
// new. One made by Create stays with its owner and may live on the stack.
void CMFCTabCtrl::PostNcDestroy() {
  if (m_bMdiGroup)
    delete this;
}

void CMFCTabCtrl::EnableTabSwap(BOOL enable) {
  m_bTabSwap = enable;
  if (QTabBar* bar = tabBarOf(m_pBar))
    bar->setMovable(enable != FALSE);
}

void CMFCTabCtrl::OnDestroy() {
  // Drops the entries only; the page objects remain their owner's.
  m_tabs.clear();
  Default();
}

void CMFCTabCtrl::AddTab(CWnd* page, LPCTSTR label, UINT image, BOOL detachable) {
  InsertTab(page, label, GetTabsNum(), image, detachable);
}

void CMFCTabCtrl::InsertTab(CWnd* page, LPCTSTR label, int index, UINT image, BOOL detachable) {
  // A group's tabs are its windows, so they can't be added here.
  if (m_bMdiGroup || !page)
    return;
  // A negative index puts the tab first, one too large puts it last.
  index = std::clamp(index, 0, static_cast<int>(m_tabs.size()));
  Tab tab;
  tab.page = page;
  tab.window = page->m_hWnd;
  tab.label = label ? label : u"";
  tab.image = image;
  tab.detachable = detachable;
  m_tabs.insert(m_tabs.begin() + index, tab);
  // Keeps the same page active when a tab comes in at or before it: active 1 and an insert at 0
  // give 2. With no tabs yet, -1 stays and becomes 0 below, without a message to the parent.
  if (m_iActive >= index)
    ++m_iActive;
  if (QTabBar* bar = tabBarOf(m_pBar)) {
    // QTabBar makes its first tab current and signals it; unblocked, that would run the change
    // handler before m_iActive is set.
    const QSignalBlocker quiet(bar);
    bar->insertTab(index, qText(tab.label));
    const QImage icon = image != static_cast<UINT>(-1)
                            ? lumdex::mfc::imageListImage(m_images, static_cast<int>(image))
                            : QImage();
    if (!icon.isNull())
      bar->setTabIcon(index, QIcon(QPixmap::fromImage(icon)));
  }
  if (m_iActive < 0)
    m_iActive = 0;
  ShowActive();
}

BOOL CMFCTabCtrl::RemoveTab(int index, BOOL) {
  if (m_bMdiGroup || index < 0 || index >= static_cast<int>(m_tabs.size()))
    return FALSE;
  // The page's window is neither destroyed nor hidden here; that is left to the caller.
  m_tabs.erase(m_tabs.begin() + index);
  if (QTabBar* bar = tabBarOf(m_pBar)) {
    const QSignalBlocker quiet(bar);
    bar->removeTab(index);
  }
  // Removing the last of three tabs while it is active gives 1; removing the only tab gives -1.
  if (m_iActive >= static_cast<int>(m_tabs.size()))
    m_iActive = static_cast<int>(m_tabs.size()) - 1;
  ShowActive();
  return TRUE;
}

void CMFCTabCtrl::RemoveAllTabs() {
  if (m_bMdiGroup)
    return;
  m_tabs.clear();
  m_iActive = -1;
  if (QTabBar* bar = tabBarOf(m_pBar)) {
    const QSignalBlocker quiet(bar);
    while (bar->count() > 0)
      bar->removeTab(0);
  }
}

int CMFCTabCtrl::GetTabsNum() const {
  // Asked of the group at each call, so the count follows windows opened and closed elsewhere.
  if (m_bMdiGroup)
    return static_cast<int>(lumdex::mfc::mdiGroupWindows(m_hWnd).size());
  return static_cast<int>(m_tabs.size());
}

int CMFCTabCtrl::GetActiveTab() const {
  if (m_bMdiGroup) {
    const std::vector<HWND> windows = lumdex::mfc::mdiGroupWindows(m_hWnd);
    const auto found =
        std::find(windows.begin(), windows.end(), lumdex::mfc::mdiGroupActive(m_hWnd));
    return found == windows.end() ? -1 : static_cast<int>(found - windows.begin());
  }
  return m_iActive;
}

// The first message goes out while the old tab is still active, and a nonzero answer leaves
// everything as it was. The second follows once the new page shows. Choosing the active tab again
// succeeds without either message.
BOOL CMFCTabCtrl::SetActiveTab(int index) {
  if (m_bMdiGroup)
    return lumdex::mfc::mdiActivateTab(m_hWnd, index) ? TRUE : FALSE;
  if (index < 0 || index >= static_cast<int>(m_tabs.size()))
    return FALSE;
  if (index == m_iActive)
    return TRUE;
  CWnd* parent = GetParent();
  // The parent may refuse the change.
  if (parent && parent->SendMessage(AFX_WM_CHANGING_ACTIVE_TAB, static_cast<WPARAM>(index),
                                    reinterpret_cast<LPARAM>(this)))
    return FALSE;
  m_iActive = index;
  ShowActive();
  if (parent)
    parent->SendMessage(AFX_WM_CHANGE_ACTIVE_TAB, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(this));
  return TRUE;
}

CWnd* CMFCTabCtrl::GetActiveWnd() const {
  return GetTabWnd(GetActiveTab());
}

CWnd* CMFCTabCtrl::GetTabWnd(int index) const {
  if (m_bMdiGroup) {
    const std::vector<HWND> windows = lumdex::mfc::mdiGroupWindows(m_hWnd);
    // FromHandle may make a temporary object for a window that has none, so the pointer shouldn't
    // be kept.
    return index >= 0 && index < static_cast<int>(windows.size())
               ? CWnd::FromHandle(windows[static_cast<std::size_t>(index)])
               : nullptr;
  }
  return index >= 0 && index < static_cast<int>(m_tabs.size())
             ? m_tabs[static_cast<std::size_t>(index)].page
             : nullptr;
}

BOOL CMFCTabCtrl::GetTabRect(int index, CRect& rect) const {
  if (m_bMdiGroup) {
    RECT place{};
    if (!lumdex::mfc::mdiTabRect(m_hWnd, index, place))
      return FALSE;
    rect = place;
    return TRUE;
  }
  QTabBar* bar = tabBarOf(m_pBar);
  if (!bar || index < 0 || index >= bar->count())
    return FALSE;
  const QRect tab = bar->tabRect(index);
  // The bar's coordinates become the box's: with the tabs at the bottom of a box 300 high and a
  // bar 30 high, the bar starts at 270. Right and bottom lie one past the tab, as in a RECT.
  const QPoint origin = bar->mapTo(m_pBar, tab.topLeft());
  rect = CRect(origin.x(), origin.y(), origin.x() + tab.width(), origin.y() + tab.height());
  return TRUE;
}

BOOL CMFCTabCtrl::GetTabLabel(int index, CString& label) const {
  if (m_bMdiGroup) {
    CWnd* window = GetTabWnd(index);
    if (!window)
      return FALSE;
    // A group's label is the window's current title, not a stored text.
    window->GetWindowText(label);
    return TRUE;
  }
  if (index < 0 || index >= static_cast<int>(m_tabs.size()))
    return FALSE;
  label = m_tabs[static_cast<std::size_t>(index)].label;
  return TRUE;
}

BOOL CMFCTabCtrl::SetTabLabel(int index, const CString& label) {
  if (m_bMdiGroup || index < 0 || index >= static_cast<int>(m_tabs.size()))
    return FALSE;
  m_tabs[static_cast<std::size_t>(index)].label = label;
  if (QTabBar* bar = tabBarOf(m_pBar))
    bar->setTabText(index, qText(label));
  return TRUE;
}

BOOL CMFCTabCtrl::SetImageList(UINT bitmapId, int width, COLORREF transparent) {
  // An image list object must be empty before Create. InsertTab draws the icons at once, so the
  // list has to be set before the tabs that use it are added.
  m_images.DeleteImageList();
  return m_images.Create(bitmapId, width, 0, transparent);
}

int CMFCTabCtrl::GetTabsHeight() const {
  QTabBar* bar = tabBarOf(m_pBar);
  return bar ? bar->sizeHint().height() : 0;
}

void CMFCTabCtrl::OnSize(UINT, int, int) {
  Default();
  LayoutPages();
}

// The pages fill the area; the active one shows.
void CMFCTabCtrl::LayoutPages() {
  if (m_bMdiGroup || !m_pBar)
    return;
  QWidget* area = m_pBar->findChild<QWidget*>(QStringLiteral("area"));
  // The tabs keep their height before the area; a control lower than the tabs shows only them.
  if (QTabBar* bar = tabBarOf(m_pBar); bar && area) {
    const int high = m_pBar->height();
    // With a hint of 30, a control 300 high gives 30 to the tabs and 270 to the area; one 20 high
    // gives all 20 to the tabs and 0 to the area.
    const int tabs = std::min(high, std::max(bar->sizeHint().height(), 0));
    const int wide = m_pBar->width();
    if (m_location == LOCATION_BOTTOM) {
      area->setGeometry(0, 0, wide, high - tabs);
      bar->setGeometry(0, high - tabs, wide, tabs);
    } else {
      bar->setGeometry(0, 0, wide, tabs);
      area->setGeometry(0, tabs, wide, high - tabs);
    }
  }
  CRect rect(0, 0, 0, 0);
  if (area) {
    const QPoint origin = area->mapTo(m_pBar, QPoint(0, 0));
    rect = CRect(origin.x(), origin.y(), origin.x() + area->width(), origin.y() + area->height());
  }
  for (const Tab& tab : m_tabs) {
    // A page may have been destroyed without its tab being removed. Hidden pages are sized too, so
    // they already fit when their turn comes.
    if (tab.window && ::IsWindow(tab.window))
      ::SetWindowPos(tab.window, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CMFCTabCtrl::ShowActive() {
  if (m_bMdiGroup)
    return;
  for (std::size_t i = 0; i < m_tabs.size(); ++i) {
    // SW_SHOWNA shows the page without activating it, so switching tabs doesn't move the
    // activation.
    if (m_tabs[i].window && ::IsWindow(m_tabs[i].window))
      ::ShowWindow(m_tabs[i].window, static_cast<int>(i) == m_iActive ? SW_SHOWNA : SW_HIDE);
  }
  if (QTabBar* bar = tabBarOf(m_pBar)) {
    const QSignalBlocker quiet(bar);
    bar->setCurrentIndex(m_iActive);
  }
  LayoutPages();
}
