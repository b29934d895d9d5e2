// The caption bar: a row above the document area with an image, a text and a button whose click
// sends its command; in message-bar mode a close box hides it.

#include "platform/mfc/featurepack/bars/AfxBars.h"

#include "platform/mfc/featurepack/internal/FeaturePackInternal.h"
#include "platform/mfc/featurepack/visual/AfxVisualManager.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/user/widgets/WinImages.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

using namespace lumdex::featurepack;

namespace {

// Keeps a caption bar's elements as plain members (strings, a bitmap, flags) and derives its Qt
// widgets from them. Most setters store their values and call Rebuild, which throws the old
// widgets away and lays out new ones; before Create there is no frame to fill, so the values
// simply wait. Create makes the window, hosts the frame in it, gives it a row in the main window
// when there is one, and then builds the elements. Clicks find the bar again through its window
// handle and either post the button's command to the parent frame or hide the pane.
QString tipOf(const CString& tip, const CString& description) {
  if (description.IsEmpty())
    return qText(tip);
  // With a description the tip is rich text, so both strings are escaped to show their characters
  // literally.
  return QStringLiteral("<b>%1</b><br>%2")
      .arg(qText(tip).toHtmlEscaped(), qText(description).toHtmlEscaped());
}

} // namespace

IMPLEMENT_DYNAMIC(CMFCCaptionBar, CPane)

CMFCCaptionBar::CMFCCaptionBar() = default;

CMFCCaptionBar::~CMFCCaptionBar() {
  // The bar owns the bitmap given to SetBitmap, so the caller must not delete it.
  if (m_hBitmap)
    ::DeleteObject(m_hBitmap);
  if (m_hWnd)
    DestroyWindow();
}

BOOL CMFCCaptionBar::Create(DWORD style, CWnd* parent, UINT id, int height, BOOL messageBarMode) {
  // A bar that already has its window, or has no parent, is refused before any member changes.
  if (m_hWnd || !parent)
    return FALSE;
  m_bMessageBarMode = messageBarMode;
  m_nHeight = height;
  m_dwPaneStyle = paneStyleOf(style) | CBRS_ALIGN_TOP;
  // The window is made without WS_VISIBLE whatever the caller asked; it is shown at the end, once
  // its content exists. A height that is not positive starts it at 24.
  if (!CWnd::CreateEx(0,
                      AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW),
                                          ::GetSysColorBrush(COLOR_BTNFACE)),
                      u"公告栏", (windowStyleOf(style) & ~WS_VISIBLE) | WS_CHILD,
                      CRect(0, 0, 200, height > 0 ? height : 24), parent, id))
    return FALSE;
  // Without the widget binding m_pBar stays null: the setters then only store, and CalcFixedLayout
  // falls back to CPane.
  if (lumdex::widgets::bindingInstalled()) {
    auto* content = new QFrame;
    content->setObjectName(QStringLiteral("captionbar"));
    content->setFrameShape(QFrame::StyledPanel);
    content->setAutoFillBackground(true);
    lumdex::widgets::hostWidget(m_hWnd, content);
    m_pBar = content;
    CWnd* frame = dockSiteFrameOf(parent);
    QMainWindow* main = frame ? mainWindowOf(frame->m_hWnd) : nullptr;
    // When no main window is found the content stays hosted in the bar's own window, without a
    // row.
    if (main) {
      // A row of its own below the tool bars.
      auto* row = new QToolBar;
      row->setObjectName(QStringLiteral("captionbar-%1").arg(id));
      row->setMovable(false);
      row->setFloatable(false);
      // Qt offers each tool bar's toggle action in the main window's context menu; hiding the
      // action keeps this row out of it.
      row->toggleViewAction()->setVisible(false);
      row->setContentsMargins(0, 0, 0, 0);
      // The break has to come before the row is added, or the row would share the line of the last
      // tool bar.
      main->addToolBarBreak(Qt::TopToolBarArea);
      main->addToolBar(Qt::TopToolBarArea, row);
      if (QWidget* client = lumdex::widgets::adoptWidget(m_hWnd, row)) {
        client->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(client);
        client->show();
      }
      row->hide();
      m_pPresenter = row;
    }
    // Shows whatever the setters stored before the window existed.
    Rebuild();
  }
  registerPane(parent, this);
  if (style & WS_VISIBLE)
    ShowWindow(SW_SHOW);
  return TRUE;
}

// Every call replaces all elements, so a pointer to a child widget must not be kept across a
// setter.
void CMFCCaptionBar::Rebuild() {
  if (!m_pBar)
    return;
  // The elements by their alignment: left, centre, right.
  qDeleteAll(m_pBar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
  // A widget holds one layout, and Qt does not install a second while the first exists, so the old
  // one is deleted first.
  delete m_pBar->layout();
  auto* layout = new QHBoxLayout(m_pBar);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(6);
  const AfxLookColours& colours = CMFCVisualManager::GetInstance()->GetColours();
  QPalette palette = m_pBar->palette();
  palette.setColor(QPalette::Window, qColor(colours.faceLight));
  palette.setColor(QPalette::WindowText, qColor(RGB(0, 0, 0)));
  m_pBar->setPalette(palette);
  if (m_hBitmap) {
    auto* image = new QLabel;
    image->setObjectName(QStringLiteral("image"));
    image->setPixmap(pixmapOfBitmap(m_hBitmap, m_clrTransparent));
    image->setToolTip(tipOf(m_strImageTip, m_strImageDescription));
    layout->addWidget(image);
  }
  // The label decides whether there is a button; a command alone shows nothing.
  if (!m_strButton.IsEmpty()) {
    auto* button = new QPushButton(qText(m_strButton));
    button->setObjectName(QStringLiteral("button"));
    button->setEnabled(m_bButtonEnabled != FALSE);
    button->setToolTip(tipOf(m_strButtonTip, m_strButtonDescription));
    // The lambda captures the handle and not the object: if the bar is gone when it runs, the
    // lookup gives null and the click does nothing.
    HWND self = m_hWnd;
    const UINT command = m_uiButtonCommand;
    QObject::connect(button, &QPushButton::clicked, button, [self, command] {
      // The command goes to the frame.
      auto* bar = dynamic_cast<CMFCCaptionBar*>(CWnd::FromHandlePermanent(self));
      CFrameWnd* frame = bar ? bar->GetParentFrame() : nullptr;
      // Posted, not sent, so the command runs after the click has returned. Its handler may call a
      // setter, and Rebuild deletes the very button that was clicked. A command of 0 posts
      // nothing.
      if (frame && command)
        frame->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
    });
    layout->addWidget(button);
  }
  auto* text = new QLabel(qText(m_strText));
  text->setObjectName(QStringLiteral("text"));
  // A stretch before the text pushes it right; one on each side centres it. Left-aligned text
  // takes the free space itself, which also keeps the close box at the right end.
  if (m_textAlignment == ALIGN_RIGHT)
    layout->addStretch(1);
  else if (m_textAlignment == ALIGN_CENTER)
    layout->addStretch(1);
  layout->addWidget(text, m_textAlignment == ALIGN_LEFT ? 1 : 0);
  if (m_textAlignment == ALIGN_CENTER)
    layout->addStretch(1);
  if (m_bMessageBarMode) {
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("close"));
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    HWND self = m_hWnd;
    QObject::connect(close, &QToolButton::clicked, close, [self] {
      // The pane is only hidden; its elements stay and are there when it is shown again.
      if (auto* bar = dynamic_cast<CMFCCaptionBar*>(CWnd::FromHandlePermanent(self)))
        bar->ShowPane(FALSE, FALSE, FALSE);
    });
    layout->addWidget(close);
  }
  if (m_nHeight > 0)
    m_pBar->setFixedHeight(m_nHeight);
  // The bar's window in its row is as high as its elements and the margins (it has no size of
  // its own to offer).
  if (QWidget* holder = m_pBar->parentWidget()) {
    int tallest = 0;
    for (QWidget* element : m_pBar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      tallest = std::max(tallest, element->sizeHint().height());
    // A height given to Create wins. Otherwise the 4 added are the layout's top and bottom margins
    // of 2 each: a tallest element of 23 gives 27.
    holder->setMinimumHeight(m_nHeight > 0 ? m_nHeight : tallest + 4);
  }
}

void CMFCCaptionBar::SetButton(LPCTSTR label, UINT command, BarElementAlignment, BOOL) {
  m_strButton = label ? label : u"";
  m_uiButtonCommand = command;
  Rebuild();
}

void CMFCCaptionBar::SetButtonToolTip(LPCTSTR tip, LPCTSTR description) {
  m_strButtonTip = tip ? tip : u"";
  m_strButtonDescription = description ? description : u"";
  Rebuild();
}

void CMFCCaptionBar::EnableButton(BOOL enable) {
  m_bButtonEnabled = enable;
  Rebuild();
}

void CMFCCaptionBar::RemoveButton() {
  // Emptying the label is what makes Rebuild leave the button out; the tips and the enabled state
  // stay for a later SetButton.
  m_strButton.Empty();
  m_uiButtonCommand = 0;
  Rebuild();
}

void CMFCCaptionBar::SetText(const CString& text, BarElementAlignment alignment) {
  m_strText = text;
  m_textAlignment = alignment;
  if (auto* label = m_pBar ? m_pBar->findChild<QLabel*>(QStringLiteral("text")) : nullptr) {
    label->setText(qText(text));
    return;
  }
  Rebuild();
}

// The label stays in the layout with no text, and the current alignment is passed back unchanged.
void CMFCCaptionBar::RemoveText() {
  SetText(CString(), m_textAlignment);
}

void CMFCCaptionBar::SetBitmap(UINT bitmapId, COLORREF transparent, BOOL stretch,
                               BarElementAlignment alignment) {
  // If the resource can't be loaded the handle is null, which removes the image shown before.
  SetBitmap(::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(bitmapId)), transparent, stretch,
            alignment);
}

void CMFCCaptionBar::SetBitmap(HBITMAP bitmap, COLORREF transparent, BOOL, BarElementAlignment) {
  // Takes over the new bitmap and frees the old one, except when the same handle is given again,
  // for instance to change only the transparent colour.
  if (m_hBitmap && m_hBitmap != bitmap)
    ::DeleteObject(m_hBitmap);
  m_hBitmap = bitmap;
  m_clrTransparent = transparent;
  Rebuild();
}

void CMFCCaptionBar::SetImageToolTip(LPCTSTR tip, LPCTSTR description) {
  m_strImageTip = tip ? tip : u"";
  m_strImageDescription = description ? description : u"";
  Rebuild();
}

void CMFCCaptionBar::RemoveBitmap() {
  if (m_hBitmap)
    ::DeleteObject(m_hBitmap);
  // Cleared before Rebuild, which would otherwise draw from the deleted handle, and so that the
  // destructor doesn't delete it twice.
  m_hBitmap = nullptr;
  Rebuild();
}

CSize CMFCCaptionBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  if (m_pBar) {
    // The width comes from the elements, while a positive height from Create replaces their
    // height.
    const QSize hint = m_pBar->sizeHint();
    return CSize(hint.width(), m_nHeight > 0 ? m_nHeight : hint.height());
  }
  return CPane::CalcFixedLayout(stretch, horizontal);
}
