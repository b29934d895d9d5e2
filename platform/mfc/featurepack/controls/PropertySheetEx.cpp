// The Feature Pack's property sheet: in list look its pages are named in a list with icons beside
// them, and a header the sheet paints lies above the page.

#include "platform/mfc/featurepack/controls/AfxControlsEx.h"

#include "platform/mfc/featurepack/internal/FeaturePackInternal.h"
#include "platform/mfc/featurepack/visual/AfxVisualManager.h"
#include "platform/user/widgets/WidgetBinding.h"

#include <QListWidget>

using namespace lumdex::featurepack;

namespace {

// Space in pixels between the sheet's edge, the list, the page and the buttons; LayoutSheet builds
// its sums from it.
constexpr int kMargin = 7;
constexpr int kButtonHeight = 23;

QListWidget* listOf(HWND window) {
  return window ? dynamic_cast<QListWidget*>(lumdex::widgets::widgetOf(window)) : nullptr;
}

} // namespace

IMPLEMENT_DYNAMIC(CMFCPropertySheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CMFCPropertySheet, CPropertySheet)
ON_WM_PAINT()
END_MESSAGE_MAP()

CMFCPropertySheet::CMFCPropertySheet() = default;

CMFCPropertySheet::CMFCPropertySheet(UINT captionId, CWnd* parent, UINT startPage)
    : CPropertySheet(captionId, parent, startPage) {}

CMFCPropertySheet::CMFCPropertySheet(LPCTSTR caption, CWnd* parent, UINT startPage)
    : CPropertySheet(caption, parent, startPage) {}

CMFCPropertySheet::~CMFCPropertySheet() = default;

// Only stores the wishes; CreateNavigation and LayoutSheet read them later. A negative width
// counts as 0.
void CMFCPropertySheet::SetLook(PropSheetLook look, int navigationWidth) {
  m_look = look;
  m_nNavigationWidth = std::max(0, navigationWidth);
}

BOOL CMFCPropertySheet::SetIconsList(UINT bitmapId, int width, COLORREF transparent) {
  m_icons.DeleteImageList();
  if (!m_icons.Create(bitmapId, width, 0, transparent))
    return FALSE;
  m_hIcons = m_icons.m_hImageList;
  return TRUE;
}

void CMFCPropertySheet::SetIconsList(HIMAGELIST list) {
  // The handle is used as given and m_icons is left untouched, so this sheet does not take over
  // the list.
  m_hIcons = list;
}

void CMFCPropertySheet::EnablePageHeader(int height) {
  m_nHeaderHeight = std::max(0, height);
}

void CMFCPropertySheet::CreateNavigation() {
  if (m_look != PropSheetLook_List) {
    CPropertySheet::CreateNavigation();
    return;
  }
  // The window class is registered once per process, when the first sheet in list look gets here.
  // If that failed, creating the window below fails too and is caught there.
  static const bool registered = [] {
    WNDCLASSW listClass{};
    listClass.lpfnWndProc = &DefWindowProcW;
    listClass.lpszClassName = u"#LumdexSheetList";
    return RegisterClassW(&listClass) != 0;
  }();
  (void)registered;
  // The size of 10 by 10 is only a start; LayoutSheet gives the list its real place.
  m_hList = ::CreateWindowExW(
      0, u"#LumdexSheetList", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 10, 10, m_hWnd,
      reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(AFX_IDC_TAB_CONTROL)), nullptr, nullptr);
  if (!m_hList || !lumdex::widgets::bindingInstalled())
    return;
  auto* list = new QListWidget;
  int iconWidth = 0;
  int iconHeight = 0;
  if (ImageList_GetIconSize(m_hIcons, &iconWidth, &iconHeight))
    list->setIconSize(QSize(iconWidth, iconHeight));
  for (int i = 0; i < GetPageCount(); ++i) {
    auto* item = new QListWidgetItem(qText(GetPage(i)->m_strCaption), list);
    // Icons go with pages by position, icon 0 to page 0; a page without an image just shows its
    // caption.
    const QImage icon = lumdex::mfc::imageListImage(m_hIcons, i);
    if (!icon.isNull())
      item->setIcon(QIcon(QPixmap::fromImage(icon)));
  }
  HWND sheet = m_hWnd;
  QObject::connect(list, &QListWidget::currentRowChanged, list, [sheet](int row) {
    // Row -1 means no current row. The comparison with the active index keeps a page that is
    // already active from being activated again.
    if (auto* self = dynamic_cast<CMFCPropertySheet*>(CWnd::FromHandlePermanent(sheet));
        self && row >= 0 && row != self->GetActiveIndex())
      self->SetActivePage(row);
  });
  lumdex::widgets::hostWidget(m_hList, list);
}

void CMFCPropertySheet::LayoutSheet() {
  if (m_look != PropSheetLook_List) {
    CPropertySheet::LayoutSheet();
    return;
  }
  const CSize page = PageSize();
  // With a navigation width of 100, a header of 40 and a page of 300 by 200, the page starts at
  // 114 and the sheet is 421 wide and 284 high.
  const int pageLeft = kMargin + m_nNavigationWidth + kMargin;
  const int width = pageLeft + page.cx + kMargin;
  const int height = kMargin + m_nHeaderHeight + page.cy + kMargin + kButtonHeight + kMargin;
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_hList)
    ::SetWindowPos(m_hList, nullptr, kMargin, kMargin, m_nNavigationWidth,
                   m_nHeaderHeight + page.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  // In that example the page lies from 114, 47 to 414, 247. GetHeaderRect derives the header from
  // this rectangle, so the layout must have run before painting.
  m_rectPage = CRect(pageLeft, kMargin + m_nHeaderHeight, pageLeft + page.cx,
                     kMargin + m_nHeaderHeight + page.cy);
}

void CMFCPropertySheet::OnActivePageChanged() {
  if (m_look != PropSheetLook_List) {
    CPropertySheet::OnActivePageChanged();
    return;
  }
  if (QListWidget* list = listOf(m_hList)) {
    // The page has already changed; without blocking, selecting its row would run the handler that
    // calls SetActivePage.
    const QSignalBlocker quiet(list);
    list->setCurrentRow(GetActiveIndex());
  }
}

CRect CMFCPropertySheet::GetHeaderRect() const {
  if (m_nHeaderHeight <= 0)
    return CRect();
  // The header is the strip directly above the page and as wide as it. With no height set, the
  // empty rectangle above makes OnPaint draw nothing.
  return CRect(m_rectPage.left, m_rectPage.top - m_nHeaderHeight, m_rectPage.right, m_rectPage.top);
}

void CMFCPropertySheet::OnDrawPageHeader(CDC* dc, int page, CRect rect) {
  if (!dc)
    return;
  const AfxLookColours& colours = CMFCVisualManager::GetInstance()->GetColours();
  dc->FillSolidRect(&rect, colours.faceLight);
  if (CPropertyPage* shown = GetPage(page)) {
    // The shared bold font is selected only for the text; the former font goes back afterwards, so
    // that the device context does not keep hold of it.
    CFont* old = dc->SelectObject(&afxGlobalData.fontBold);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(afxGlobalData.clrBarText);
    CRect text = rect;
    // Takes 10 pixels off the left and the right: a header from 114 to 414 has its text between
    // 124 and 404.
    text.DeflateRect(10, 0);
    dc->DrawText(shown->m_strCaption, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    dc->SelectObject(old);
  }
}

void CMFCPropertySheet::OnPaint() {
  // Needed even when no header is drawn: CPaintDC validates the invalid area, and without that
  // Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  const CRect header = GetHeaderRect();
  if (!header.IsRectEmpty() && GetActiveIndex() >= 0)
    OnDrawPageHeader(&dc, GetActiveIndex(), header);
}
