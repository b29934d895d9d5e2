// Bars and panes: windows of their frame that the frame's Qt main window shows (docking panes as
// dock widgets).

#include "platform/mfc/featurepack/frame/AfxFrameEx.h"

#include "platform/mfc/featurepack/internal/FeaturePackInternal.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/user/widgets/WinImages.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QToolBar>

AFX_DOCK_TYPE CDockingManager::s_mode = DT_STANDARD;

namespace lumdex::featurepack {
namespace {

// A docking pane's dock: closing it hides the pane's window.
class PaneDock : public QDockWidget {
public:
  PaneDock(HWND pane, const QString& title, QWidget* parent)
      : QDockWidget(title, parent), m_pane(pane) {}

protected:
  // The base class goes first because the event shows only afterwards whether the dock really
  // closes. Hiding the pane's window keeps its WS_VISIBLE bit, which IsVisible reads, in step with
  // the dock. The dock holds just a handle, so it checks that the window still exists.
  void closeEvent(QCloseEvent* event) override {
    QDockWidget::closeEvent(event);
    if (event->isAccepted() && ::IsWindow(m_pane) && ::IsWindowVisible(m_pane))
      ::ShowWindow(m_pane, SW_HIDE);
  }

private:
  HWND m_pane;
};

// The Feature Pack frame holding a window: the window itself or the nearest one above it.
CWnd* exFrameOf(CWnd* window) {
  // The nearest frame wins, so a pane inside a document window belongs to the child frame and not
  // to the MDI frame above it. FromHandle may give a temporary object of plain CWnd type, so the
  // type is tested on the permanent one.
  for (CWnd* at = window; at && at->m_hWnd; at = CWnd::FromHandle(::GetParent(at->m_hWnd))) {
    CWnd* permanent = CWnd::FromHandlePermanent(at->m_hWnd);
    if (dynamic_cast<CMDIFrameWndEx*>(permanent) || dynamic_cast<CMDIChildWndEx*>(permanent))
      return permanent;
  }
  return nullptr;
}

} // namespace

// Looks at the parent alone and not further up, unlike exFrameOf. A bar whose parent is a pane
// therefore gets null here and is not put into the main window, though registerPane still finds
// its frame.
CWnd* dockSiteFrameOf(CWnd* parent) {
  CWnd* permanent = parent ? CWnd::FromHandlePermanent(parent->m_hWnd) : nullptr;
  if (dynamic_cast<CMDIFrameWndEx*>(permanent) || dynamic_cast<CMDIChildWndEx*>(permanent))
    return permanent;
  return nullptr;
}

void registerPane(CWnd* window, CBasePane* pane) {
  CWnd* frame = exFrameOf(window);
  if (auto* main = dynamic_cast<CMDIFrameWndEx*>(frame))
    main->AddPane(pane);
  else if (auto* child = dynamic_cast<CMDIChildWndEx*>(frame))
    child->AddPane(pane);
}

void unregisterPane(CBasePane* pane) {
  // The frame is found through the window's parents, so this only works while the pane has its
  // window. Removing a pane that is no longer listed does nothing.
  if (!pane->m_hWnd)
    return;
  CWnd* frame = exFrameOf(CWnd::FromHandle(::GetParent(pane->m_hWnd)));
  if (auto* main = dynamic_cast<CMDIFrameWndEx*>(frame))
    main->RemovePane(pane);
  else if (auto* child = dynamic_cast<CMDIChildWndEx*>(frame))
    child->RemovePane(pane);
}

} // namespace lumdex::featurepack

using namespace lumdex::featurepack;

// CBasePane.
IMPLEMENT_DYNAMIC(CBasePane, CWnd)

BEGIN_MESSAGE_MAP(CBasePane, CWnd)
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CBasePane::OnIdleUpdateCmdUI)
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CBasePane::OnDestroy() {
  // Has to come before the default handling, while the parent can still be reached.
  unregisterPane(this);
  Default();
}

CBasePane::~CBasePane() {
  if (m_hWnd)
    unregisterPane(this);
}

void CBasePane::PostNcDestroy() {
  CWnd::PostNcDestroy();
}

BOOL CBasePane::CreateBarWindow(CWnd* parent, LPCTSTR name, DWORD style, const CRect& rect,
                                UINT id) {
  // The one style value carries both window bits and bar bits, which are parted here. WS_VISIBLE
  // is left out below, so the window starts hidden and has to be shown once its presenter is in
  // place.
  m_dwPaneStyle = paneStyleOf(style);
  return CWnd::CreateEx(
      0,
      AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE)),
      name, (windowStyleOf(style) & ~WS_VISIBLE) | WS_CHILD, rect, parent, id);
}

// True means that the presenter sits in the frame's main window, false that it fills the bar's own
// window because the parent has no main window.
bool CBasePane::PresentBar(CWnd* parent, QWidget* presenter,
                           void (*place)(QMainWindow*, QWidget*)) {
  m_pPresenter = presenter;
  CWnd* frame = dockSiteFrameOf(parent);
  QMainWindow* main = frame ? mainWindowOf(frame->m_hWnd) : nullptr;
  if (!main) {
    lumdex::widgets::hostWidget(m_hWnd, presenter);
    return false;
  }
  place(main, presenter);
  // The presenter is what the user sees. The widget of the bar's own window is kept inside it,
  // hidden and without size, so that the window lives on without covering anything.
  if (QWidget* client = lumdex::widgets::adoptWidget(m_hWnd, presenter)) {
    client->setParent(presenter);
    client->setGeometry(0, 0, 0, 0);
    client->hide();
  }
  // Hidden to match the window, which was created without WS_VISIBLE.
  presenter->hide();
  return true;
}

void CBasePane::ShowPane(BOOL show, BOOL, BOOL) {
  if (!m_hWnd)
    return;
  ShowWindow(show ? SW_SHOW : SW_HIDE);
  // Needed for a frame that MFC lays out; one with a Qt main window returns from RecalcLayout at
  // once.
  if (CFrameWnd* frame = GetDockSiteFrameWnd())
    frame->RecalcLayout();
}

BOOL CBasePane::IsVisible() const {
  // Reads the pane's own style bit, so a pane in a frame that is not on screen still counts as
  // visible. Full screen and RestoreWorkspaceState compare panes on this basis.
  return m_hWnd && (GetStyle() & WS_VISIBLE) != 0;
}

void CBasePane::EnableDocking(DWORD alignment) {
  m_dwEnabledAlignment = alignment & CBRS_ALIGN_ANY;
  if (auto* toolBar = qobject_cast<QToolBar*>(m_pPresenter)) {
    Qt::ToolBarAreas areas;
    if (alignment & CBRS_ALIGN_LEFT)
      areas |= Qt::LeftToolBarArea;
    if (alignment & CBRS_ALIGN_RIGHT)
      areas |= Qt::RightToolBarArea;
    if (alignment & CBRS_ALIGN_TOP)
      areas |= Qt::TopToolBarArea;
    if (alignment & CBRS_ALIGN_BOTTOM)
      areas |= Qt::BottomToolBarArea;
    // With no side allowed, Qt still gets the top area, but the bar is then made immovable. A bar
    // of fixed size cannot be moved either.
    toolBar->setAllowedAreas(areas ? areas : Qt::TopToolBarArea);
    toolBar->setMovable(areas != Qt::ToolBarAreas() && !(m_dwPaneStyle & CBRS_SIZE_FIXED));
  }
}

BOOL CBasePane::IsFloating() const {
  if (auto* dock = qobject_cast<QDockWidget*>(m_pPresenter))
    return dock->isFloating();
  if (auto* toolBar = qobject_cast<QToolBar*>(m_pPresenter))
    return toolBar->isFloating();
  return FALSE;
}

CSize CBasePane::CalcFixedLayout(BOOL, BOOL) {
  if (m_pPresenter) {
    const QSize size = m_pPresenter->sizeHint();
    return CSize(size.width(), size.height());
  }
  CRect rect;
  GetWindowRect(&rect);
  return rect.Size();
}

void CBasePane::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

LRESULT CBasePane::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  // Hidden bars are left out of idle updates. wParam carries MFC's flag for disabling items
  // without a handler.
  if (IsVisible())
    OnUpdateCmdUI(GetParentFrame(), static_cast<BOOL>(wParam));
  return 0;
}

CFrameWnd* CBasePane::GetDockSiteFrameWnd() const {
  for (HWND at = ::GetParent(m_hWnd); at; at = ::GetParent(at)) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(at)))
      return frame;
  }
  return nullptr;
}

DWORD CBasePane::GetCurrentAlignment() const {
  // An m_dwEnabledAlignment of 0 sets no limit here. With a style that names the left and docking
  // enabled for the right and bottom, the first loop finds nothing and the second returns the
  // bottom, which it tries before the right. The top is the last resort.
  DWORD alignment = m_dwPaneStyle & CBRS_ALIGN_ANY;
  // The first side the style names and the docking allows.
  for (DWORD side : {CBRS_ALIGN_TOP, CBRS_ALIGN_LEFT, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_RIGHT}) {
    if ((alignment & side) && (!m_dwEnabledAlignment || (m_dwEnabledAlignment & side)))
      return side;
  }
  for (DWORD side : {CBRS_ALIGN_TOP, CBRS_ALIGN_LEFT, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_RIGHT}) {
    if (m_dwEnabledAlignment & side)
      return side;
  }
  return CBRS_ALIGN_TOP;
}

// CPane.
IMPLEMENT_DYNAMIC(CPane, CBasePane)

CCmdTarget* CPane::GetCommandTarget() const {
  // The owner comes first only when routing through the frame is switched off; otherwise it is
  // used when there is no parent frame.
  if (!m_bRouteCommandsViaFrame) {
    if (CWnd* owner = GetOwner())
      return owner;
  }
  CFrameWnd* frame = GetParentFrame();
  if (frame)
    return frame;
  return GetOwner();
}

// CDockablePane.
IMPLEMENT_DYNAMIC(CDockablePane, CPane)

BEGIN_MESSAGE_MAP(CDockablePane, CPane)
ON_WM_SIZE()
ON_MESSAGE(WM_SETTEXT, &CDockablePane::OnSetTextMessage)
END_MESSAGE_MAP()

LRESULT CDockablePane::OnSetTextMessage(WPARAM, LPARAM) {
  // The default handling stores the new text, which SetTitleFromWindow then reads back from the
  // window.
  const LRESULT result = Default();
  SetTitleFromWindow();
  return result;
}

CDockablePane::~CDockablePane() {
  if (m_pPresenter && m_hWnd)
    DestroyWindow();
}

BOOL CDockablePane::Create(LPCTSTR caption, CWnd* parent, CSize size, BOOL hasGripper, UINT id,
                           DWORD style, DWORD tabbedStyle, DWORD controlBarStyle) {
  return Create(caption, parent, CRect(0, 0, size.cx, size.cy), hasGripper, id, style, tabbedStyle,
                controlBarStyle);
}

BOOL CDockablePane::Create(LPCTSTR caption, CWnd* parent, const RECT& rect, BOOL, UINT id,
                           DWORD style, DWORD, DWORD controlBarStyle, CCreateContext*) {
  // A pane can be created once; a second call fails and leaves the existing window alone.
  if (m_hWnd || !parent)
    return FALSE;
  const CRect area(rect);
  // Kept for dockPaneIn, which sizes the dock by it.
  m_sizeInitial = area.Size();
  m_dwControlBarStyle = controlBarStyle;
  m_dwPaneStyle = paneStyleOf(style);
  const DWORD windowStyle =
      (windowStyleOf(style) & ~WS_VISIBLE) | WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (!CreateEx(0,
                AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                    ::GetSysColorBrush(COLOR_BTNFACE)),
                caption, windowStyle, CRect(0, 0, area.Width(), area.Height()), parent, id))
    return FALSE;
  CWnd* frame = dockSiteFrameOf(parent);
  QMainWindow* main = frame ? mainWindowOf(frame->m_hWnd) : nullptr;
  if (main) {
    auto* dock = new PaneDock(m_hWnd, qText(caption), main);
    // The name under which Qt saves and restores the dock: id 59 gives "pane-59". Ids therefore
    // have to differ within a frame and stay the same between runs.
    dock->setObjectName(QStringLiteral("pane-%1").arg(id));
    QDockWidget::DockWidgetFeatures features = QDockWidget::DockWidgetMovable;
    if (controlBarStyle & AFX_CBRS_FLOAT)
      features |= QDockWidget::DockWidgetFloatable;
    if (controlBarStyle & AFX_CBRS_CLOSE)
      features |= QDockWidget::DockWidgetClosable;
    dock->setFeatures(features);
    if (QWidget* client = lumdex::widgets::adoptWidget(m_hWnd, dock)) {
      dock->setWidget(client);
      client->show();
    }
    m_pPresenter = dock;
    const DWORD side = GetCurrentAlignment();
    main->addDockWidget(side == CBRS_ALIGN_RIGHT    ? Qt::RightDockWidgetArea
                        : side == CBRS_ALIGN_BOTTOM ? Qt::BottomDockWidgetArea
                        : side == CBRS_ALIGN_TOP    ? Qt::TopDockWidgetArea
                                                    : Qt::LeftDockWidgetArea,
                        dock);
    // The dock waits hidden like its window, until the ShowWindow at the end, when the pane is
    // registered with its frame.
    dock->hide();
  }
  registerPane(parent, this);
  if (style & WS_VISIBLE)
    ShowWindow(SW_SHOW);
  return TRUE;
}

void CDockablePane::EnableDocking(DWORD alignment) {
  // The base class stores the sides but sets Qt's areas only for tool bars, so a dock gets its own
  // here.
  CBasePane::EnableDocking(alignment);
  if (auto* dock = qobject_cast<QDockWidget*>(m_pPresenter)) {
    Qt::DockWidgetAreas areas;
    if (alignment & CBRS_ALIGN_LEFT)
      areas |= Qt::LeftDockWidgetArea;
    if (alignment & CBRS_ALIGN_RIGHT)
      areas |= Qt::RightDockWidgetArea;
    if (alignment & CBRS_ALIGN_TOP)
      areas |= Qt::TopDockWidgetArea;
    if (alignment & CBRS_ALIGN_BOTTOM)
      areas |= Qt::BottomDockWidgetArea;
    dock->setAllowedAreas(areas ? areas : Qt::NoDockWidgetArea);
  }
}

void CDockablePane::ShowPane(BOOL show, BOOL delay, BOOL activate) {
  CBasePane::ShowPane(show, delay, activate);
  if (show && activate) {
    // Brings the dock to the front when it shares its place with others as tabs.
    if (auto* dock = qobject_cast<QDockWidget*>(m_pPresenter))
      dock->raise();
    SetFocus();
  }
}

void CDockablePane::SetIcon(HICON icon, BOOL big) {
  (big ? m_hIconBig : m_hIconSmall) = icon;
  // Only the small icon goes on the dock. A null icon is stored, but the dock keeps the one it
  // has.
  if (auto* dock = qobject_cast<QDockWidget*>(m_pPresenter); dock && icon && !big) {
    const QImage image = lumdex::widgets::iconImage(icon);
    dock->setWindowIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
  }
}

BOOL CDockablePane::FloatPane(const RECT& rect) {
  auto* dock = qobject_cast<QDockWidget*>(m_pPresenter);
  if (!dock || !(m_dwControlBarStyle & AFX_CBRS_FLOAT))
    return FALSE;
  // Floating comes first, because the main window controls the geometry of a docked widget.
  dock->setFloating(true);
  dock->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  return TRUE;
}

BOOL CDockablePane::AttachToTabWnd(CDockablePane* other) {
  auto* dock = qobject_cast<QDockWidget*>(m_pPresenter);
  auto* with = other ? qobject_cast<QDockWidget*>(other->m_pPresenter) : nullptr;
  auto* main = dock ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
  if (!dock || !with || !main)
    return FALSE;
  // This pane moves to the other one's place, not the other way round.
  main->tabifyDockWidget(with, dock);
  return TRUE;
}

BOOL CDockablePane::DockToFrameWindow(DWORD alignment) {
  // The side is stored before docking, because dockPaneIn asks GetCurrentAlignment for it when the
  // bar id names none. The other style bits are kept.
  m_dwPaneStyle = (m_dwPaneStyle & ~CBRS_ALIGN_ANY) | (alignment & CBRS_ALIGN_ANY);
  if (auto* frame = dynamic_cast<CMDIFrameWndEx*>(dockSiteFrameOf(GetParent()))) {
    frame->DockPane(this);
    return TRUE;
  }
  return FALSE;
}

CString CDockablePane::GetCaption() const {
  CString caption;
  GetWindowText(caption);
  return caption;
}

void CDockablePane::OnSize(UINT, int, int) {
  Default();
}

void CDockablePane::SetTitleFromWindow() {
  if (auto* dock = qobject_cast<QDockWidget*>(m_pPresenter))
    dock->setWindowTitle(qText(GetCaption()));
}
