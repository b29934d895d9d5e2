// Desktop alerts: a frameless top-most window at the screen's corner with a small caption above a
// dialog of the application's template; it fades in and out and closes itself after a time.

#include "platform/mfc/featurepack/bars/AfxBars.h"

#include "platform/mfc/dialogs/AfxDlgs.h"
#include "platform/mfc/featurepack/internal/FeaturePackInternal.h"
#include "platform/mfc/featurepack/visual/AfxVisualManager.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/user/widgets/WinImages.h"

#include <QWidget>

using namespace lumdex::featurepack;

// Shows a pop-up window with a painted caption over a child dialog, and runs its life from two
// timers. Create reads the animation, transparency, speed and auto-close time, so these are set
// before it. The fade timer moves the opacity up to the chosen transparency; the close timer, or a
// click on the caption's close box, leads to OnClose, which fades out first when the animation is
// FADE. The object deletes itself after its window is destroyed, so it must be made with new and
// not used after that.
IMPLEMENT_DYNCREATE(CMFCDesktopAlertDialog, CDialog)
IMPLEMENT_DYNAMIC(CMFCDesktopAlertWnd, CWnd)

BEGIN_MESSAGE_MAP(CMFCDesktopAlertWnd, CWnd)
ON_WM_TIMER()
ON_WM_CLOSE()
ON_WM_PAINT()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace {
// Each fade step changes the opacity by a tenth.
constexpr int kFadeSteps = 10;
} // namespace

CMFCDesktopAlertWnd::CMFCDesktopAlertWnd() = default;

CMFCDesktopAlertWnd::~CMFCDesktopAlertWnd() {
  // The alert owns the dialog object, whichever class it was made from.
  delete m_pDialog;
}

int CMFCDesktopAlertWnd::CaptionHeight() const {
  return m_bSmallCaption ? 18 : 24;
}

BOOL CMFCDesktopAlertWnd::Create(CWnd* owner, UINT dialogId, HMENU, CPoint position,
                                 CRuntimeClass* dialogClass) {
  if (m_hWnd)
    return FALSE;
  // A template without a positive size ends here, before anything is made.
  const SIZE size = lumdex::mfc::dialogTemplateSize(dialogId);
  if (size.cx <= 0 || size.cy <= 0)
    return FALSE;
  // The dialog of the class asked (a desktop alert dialog or another dialog).
  CObject* made = dialogClass ? dialogClass->CreateObject() : new CMFCDesktopAlertDialog;
  auto* dialog = dynamic_cast<CDialog*>(made);
  // The class asked for may make something that is no CDialog; that object is deleted and the
  // alert refused.
  if (!dialog) {
    delete made;
    return FALSE;
  }
  m_pDialog = dialog;
  const int width = size.cx;
  const int height = size.cy + CaptionHeight();
  int x = position.x;
  int y = position.y;
  // Only both coordinates at -1 mean the corner. A 300 by 100 dialog with the small caption is 118
  // high; in a work area ending at 1920, 1040 it goes to 1618, 920.
  if (x == -1 && y == -1) {
    // The bottom right corner of the work area.
    RECT area{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    x = area.right - width - 2;
    y = area.bottom - height - 2;
  }
  HWND ownerWindow = owner ? ::GetAncestor(owner->m_hWnd, GA_ROOT) : nullptr;
  if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
                AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                    ::GetSysColorBrush(COLOR_BTNFACE)),
                u"", WS_POPUP | WS_CLIPCHILDREN, x, y, width, height, ownerWindow, nullptr)) {
    delete m_pDialog;
    m_pDialog = nullptr;
    return FALSE;
  }
  // Set before the dialog's window is made, so its initialisation can already use GetParentAlert.
  if (auto* alertDialog = dynamic_cast<CMFCDesktopAlertDialog*>(dialog))
    alertDialog->m_pParentAlert = this;
  if (!dialog->Create(lumdex::mfc::childDialogTemplate(dialogId), this)) {
    // Destroying the window deletes this object through PostNcDestroy, so no member may be touched
    // afterwards, and the caller's pointer is gone as well.
    DestroyWindow();
    return FALSE;
  }
  ::SetWindowPos(dialog->m_hWnd, nullptr, 0, CaptionHeight(), width, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  dialog->ShowWindow(SW_SHOW);
  // The opacity is applied before the window is shown, so a fading alert doesn't flash up opaque.
  // Showing it without activation leaves the focus where it was.
  m_nOpacity = m_animation == CMFCPopupMenu::FADE ? 0 : m_nTransparency;
  ApplyOpacity();
  ShowWindow(SW_SHOWNOACTIVATE);
  if (m_animation == CMFCPopupMenu::FADE)
    SetTimer(kFadeTimer, std::max<UINT>(1, m_nAnimationSpeed), nullptr);
  if (m_nAutoCloseTime > 0)
    SetTimer(kCloseTimer, static_cast<UINT>(m_nAutoCloseTime), nullptr);
  return TRUE;
}

void CMFCDesktopAlertWnd::SetIcon(HICON icon, BOOL) {
  // The icon is borrowed: it is drawn at each paint and not destroyed here, so the caller keeps it
  // alive as long as the alert.
  m_hIcon = icon;
  if (m_hWnd)
    Invalidate();
}

void CMFCDesktopAlertWnd::ApplyOpacity() {
  if (QWidget* widget = m_hWnd ? lumdex::widgets::widgetOf(m_hWnd) : nullptr)
    widget->window()->setWindowOpacity(m_nOpacity / 255.0);
}

void CMFCDesktopAlertWnd::OnTimer(UINT_PTR id) {
  // At least 1, since a transparency below 10 would divide to 0 and the fade would never end. At
  // 255 the step is 25, so a fade takes 11 ticks, about 330 ms at the default speed of 30.
  const int step = std::max(1, m_nTransparency / kFadeSteps);
  if (id == kFadeTimer) {
    if (m_bFadingOut) {
      // Tested before subtracting, so the byte can't wrap below 0. The return matters: the object
      // is deleted by then.
      if (m_nOpacity <= step) {
        KillTimer(kFadeTimer);
        DestroyWindow();
        return;
      }
      m_nOpacity = static_cast<BYTE>(m_nOpacity - step);
    } else {
      // Added as int: 250 + 25 is 275, capped to 255, where a byte would wrap to 19.
      const int next = m_nOpacity + step;
      m_nOpacity = static_cast<BYTE>(std::min<int>(next, m_nTransparency));
      if (m_nOpacity >= m_nTransparency)
        KillTimer(kFadeTimer);
    }
    ApplyOpacity();
    return;
  }
  if (id == kCloseTimer) {
    // Timers repeat until killed, and this one is to fire once.
    KillTimer(kCloseTimer);
    OnClose();
    return;
  }
  Default();
}

void CMFCDesktopAlertWnd::OnClose() {
  // A fading alert fades out first.
  if (m_animation == CMFCPopupMenu::FADE && !m_bFadingOut && m_hWnd) {
    // From here the fade timer counts down from the opacity reached so far; setting it again under
    // the same id replaces a fade-in still running. A second close during the fade destroys the
    // window at once.
    m_bFadingOut = TRUE;
    KillTimer(kCloseTimer);
    SetTimer(kFadeTimer, std::max<UINT>(1, m_nAnimationSpeed), nullptr);
    return;
  }
  DestroyWindow();
}

void CMFCDesktopAlertWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  const AfxLookColours& colours = CMFCVisualManager::GetInstance()->GetColours();
  CRect caption(0, 0, client.Width(), CaptionHeight());
  CDrawingManager(dc).FillGradient(caption, colours.faceLight, colours.caption, TRUE);
  int left = 4;
  if (m_hIcon) {
    ::DrawIconEx(dc.m_hDC, 2, (CaptionHeight() - 16) / 2, m_hIcon, 16, 16, 0, nullptr, DI_NORMAL);
    left = 22;
  }
  CString title;
  GetWindowText(title);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(colours.captionText);
  CFont* old = dc.SelectObject(&afxGlobalData.fontBold);
  // The title stops short of the close box, a square as wide as the caption is high; OnLButtonUp
  // tests the same square, so the two must change together.
  CRect text(left, 0, client.Width() - CaptionHeight(), CaptionHeight());
  dc.DrawText(title, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
  CRect close(client.Width() - CaptionHeight(), 0, client.Width(), CaptionHeight());
  dc.DrawText(u"×", &close, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  dc.SelectObject(old);
  CBrush border(colours.border);
  dc.FrameRect(&client, &border);
}

void CMFCDesktopAlertWnd::OnLButtonUp(UINT, CPoint point) {
  CRect client;
  GetClientRect(&client);
  // Posted, so this handler returns before OnClose can delete the object.
  if (point.y < CaptionHeight() && point.x >= client.Width() - CaptionHeight())
    PostMessage(WM_CLOSE);
}

void CMFCDesktopAlertWnd::PostNcDestroy() {
  // The alert goes with its window.
  delete this;
}
