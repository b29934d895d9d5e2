// Tool bars: buttons drawn through their own OnDraw on Qt widgets in a QToolBar (docked in the
// frame's main window, or filling the tool bar's window inside a pane), combo-box buttons holding
// real combo boxes, the images of the buttons and the image collections of the menus.

#include "platform/mfc/featurepack/bars/AfxBars.h"

#include "platform/mfc/featurepack/internal/FeaturePackInternal.h"
#include "platform/mfc/featurepack/visual/AfxVisualManager.h"
#include "platform/user/WinResources.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/user/widgets/WinImages.h"

#include <QAction>
#include <QComboBox>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstring>

using namespace lumdex::featurepack;

namespace {

// Loads image strips and tool bar resources, copies button templates into bars, and sends clicks
// and Enter keys to the command target as WM_COMMAND. The entries of m_buttons and the actions of
// the QToolBar are kept in the same order, so inserting and removing change both. The update pass
// writes command states into the buttons' style bits, which painting reads. Widgets hold the bar's
// window handle and look the bar up at each use. Constructors and destructors keep the list of
// living bars for searches by command; the list itself is never destroyed, so it outlasts bars in
// static storage.
std::vector<CMFCToolBar*>& allToolBars() {
  static auto* const bars = new std::vector<CMFCToolBar*>;
  return *bars;
}

// A button of the bar: its look is the button's OnDraw on a device context over the widget.
class ButtonWidget : public QWidget {
public:
  ButtonWidget(HWND bar, CMFCToolBarButton* button) : m_bar(bar), m_button(button) {
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    const CString tip = commandTip(button->m_nID);
    if (!tip.IsEmpty())
      setToolTip(qText(tip));
    else if (!button->m_strText.IsEmpty())
      setToolTip(qText(button->m_strText));
  }
  QSize sizeHint() const override {
    auto* bar = dynamic_cast<CMFCToolBar*>(CWnd::FromHandlePermanent(m_bar));
    // Used when the handle no longer leads to a bar. It is the size OnCalculateSize gives for a 16
    // x 16 image without text: 16 + 7 by 16 + 6.
    if (!bar)
      return {23, 22};
    HDC hdc = ::CreateCompatibleDC(nullptr);
    ::SelectObject(hdc, afxGlobalData.fontRegular.m_hObject);
    // Measuring needs a device context but no window. The font is the one paintEvent selects, so
    // the measured width fits the drawn text.
    CDC* dc = CDC::FromHandle(hdc);
    const SIZE size = m_button->OnCalculateSize(dc, bar->GetImageSize(), TRUE);
    ::DeleteDC(hdc);
    return {std::max<int>(size.cx, 8), std::max<int>(size.cy, 8)};
  }
  CMFCToolBarButton* button() const { return m_button; }

protected:
  void paintEvent(QPaintEvent*) override {
    auto* bar = dynamic_cast<CMFCToolBar*>(CWnd::FromHandlePermanent(m_bar));
    if (!bar)
      return;
    QPainter painter(this);
    HDC hdc = painterDC(&painter);
    if (!hdc)
      return;
    ::SelectObject(hdc, afxGlobalData.fontRegular.m_hObject);
    // The CDC only borrows the handle. It is detached before it goes out of scope, so that its
    // destructor does not delete the device context that DeleteDC then frees.
    CDC dc;
    dc.Attach(hdc);
    const CRect rect(0, 0, width(), height());
    m_button->SetRect(rect);
    // The pressed bit is set for the length of OnDraw only, so that between paints m_nStyle holds
    // nothing of the mouse. A button held down with the mouse elsewhere is drawn as not pressed.
    const bool pressed = m_pressed && underMouse();
    if (pressed)
      m_button->m_nStyle |= TBBS_PRESSED;
    m_button->OnDraw(&dc, rect, bar->GetImages(), TRUE, FALSE, underMouse(), TRUE, TRUE);
    m_button->m_nStyle &= ~TBBS_PRESSED;
    dc.Detach();
    ::DeleteDC(hdc);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) {
      m_pressed = true;
      update();
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A click needs both the press and the release of the left button on this widget; letting go
    // outside cancels it.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    update();
    if (!click)
      return;
    auto* bar = dynamic_cast<CMFCToolBar*>(CWnd::FromHandlePermanent(m_bar));
    if (!bar)
      return;
    // The index is looked up at each click, because inserting or removing other buttons shifts it.
    for (int i = 0; i < bar->GetCount(); ++i) {
      if (bar->GetButton(i) == m_button) {
        bar->OnButtonClicked(i);
        break;
      }
    }
  }
  // The frame's status bar shows the command's prompt while the mouse is on the button.
  void enterEvent(QEnterEvent*) override {
    update();
    prompt(m_button->m_nID);
  }
  void leaveEvent(QEvent*) override {
    update();
    prompt(AFX_IDS_IDLEMESSAGE);
  }

private:
  void prompt(UINT id) const {
    CWnd* bar = CWnd::FromHandlePermanent(m_bar);
    CFrameWnd* frame = bar ? bar->GetTopLevelFrame() : nullptr;
    // A button with id 0 has no prompt, so the status bar keeps its text when the mouse enters.
    if (frame && frame->m_hWnd && id != 0)
      frame->SendMessage(WM_SETMESSAGESTRING, id, 0);
  }

  HWND m_bar;
  // Owned by the bar. RemoveButton deletes the action, and this widget with it, before it lets the
  // button go.
  CMFCToolBarButton* m_button;
  bool m_pressed = false;
};

// Enter in a combo-box button's edit: the button's command to the bar's command target.
class EnterWatch : public QObject {
public:
  EnterWatch(HWND bar, UINT command) : m_bar(bar), m_command(command) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress)
      return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Qt reports the main key as Return and the one on the keypad as Enter; both count.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
      return false;
    auto* owner = dynamic_cast<CMFCToolBar*>(CWnd::FromHandlePermanent(m_bar));
    auto* target = owner ? dynamic_cast<CWnd*>(owner->GetCommandTarget()) : nullptr;
    if (target && target->m_hWnd)
      target->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_command), 0), 0);
    // The key is consumed even if there was no target to post to.
    return true;
  }

private:
  HWND m_bar;
  UINT m_command;
};

// Null when the bar has no presenter or the presenter is not a QToolBar. Callers then leave out
// the Qt side and work on the buttons alone.
QToolBar* toolBarOf(const CMFCToolBar* bar) {
  return qobject_cast<QToolBar*>(bar->GetPresenter());
}

// The image of a resource bitmap strip.
QImage stripImage(UINT bitmapId) {
  const auto* resource = lumdex::user::findImage(lumdex::user::ImageKind::Bitmap, bitmapId);
  if (!resource)
    return {};
  // The fixed format lets Load read and write the pixels as QRgb. An image that cannot be read
  // stays null through the conversion, and Load tests for that.
  return QImage(QString::fromUtf8(resource->path)).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Images.
CMFCToolBarImages::~CMFCToolBarImages() = default;

// Appends the strip to the list, so a second Load without Clear continues the numbering of the
// first.
BOOL CMFCToolBarImages::Load(UINT bitmapId) {
  QImage strip = stripImage(bitmapId);
  if (strip.isNull())
    return FALSE;
  // Without transparency a magenta or light grey first pixel marks the transparent colour.
  bool alpha = false;
  // One pixel that is not opaque is enough: the strip then brings its own transparency, and its
  // magenta or grey pixels are left as they are.
  for (int y = 0; y < strip.height() && !alpha; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(strip.constScanLine(y));
    for (int x = 0; x < strip.width(); ++x) {
      if (qAlpha(row[x]) != 255) {
        alpha = true;
        break;
      }
    }
  }
  if (!alpha) {
    const QRgb key = strip.pixel(0, 0) & 0x00FFFFFF;
    if (key == 0x00FF00FF || key == 0x00C0C0C0) {
      for (int y = 0; y < strip.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x) {
          if ((row[x] & 0x00FFFFFF) == key)
            row[x] = 0;
        }
      }
    }
  }
  // A height that is unset, greater than the strip's or exactly 15 gives way to the strip's
  // height. With a strip 16 high, 15 becomes 16 while 12 stays.
  if (m_sizeImage.cy <= 0 || m_sizeImage.cy > strip.height() || m_sizeImage.cy == 15)
    m_sizeImage.cy = strip.height();
  if (!m_images.m_hImageList && !m_images.Create(m_sizeImage.cx, m_sizeImage.cy, ILC_COLOR32, 8, 8))
    return FALSE;
  // The strip through a 32-bit section into the list.
  BITMAPINFO info{};
  // The negative height puts row 0 first in memory, in the order of the image's scan lines, so the
  // rows can be copied without turning them round.
  info.bmiHeader = {
      sizeof(BITMAPINFOHEADER), strip.width(), -strip.height(), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP section = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section)
    return FALSE;
  // Rows of 32-bit pixels have no padding, so row y starts at y * width * 4. For a strip 64 wide,
  // row 2 starts at byte 512.
  for (int y = 0; y < strip.height(); ++y)
    std::memcpy(static_cast<BYTE*>(bits) + static_cast<std::size_t>(y) * strip.width() * 4,
                strip.constScanLine(y), static_cast<std::size_t>(strip.width()) * 4);
  // The list copies the pixels, so the section can be deleted right after. The result is the index
  // of the first new image, or -1 on failure; a strip 64 wide gives four images of width 16.
  const int first = ImageList_Add(m_images.m_hImageList, section, nullptr);
  ::DeleteObject(section);
  return first >= 0;
}

int CMFCToolBarImages::GetCount() const {
  return ImageList_GetImageCount(m_images.m_hImageList);
}

void CMFCToolBarImages::Clear() {
  m_images.DeleteImageList();
}

BOOL CMFCToolBarImages::Draw(CDC* dc, int x, int y, int index, BOOL, BOOL disabled) {
  if (!dc)
    return FALSE;
  QImage image = lumdex::mfc::imageListImage(m_images.m_hImageList, index);
  if (image.isNull())
    return FALSE;
  drawImage(dc->m_hDC, x, y, disabled ? disabledImage(image) : image);
  return TRUE;
}

// Buttons.
IMPLEMENT_SERIAL(CMFCToolBarButton, CObject, 1)

CMFCToolBarButton::CMFCToolBarButton() = default;

CMFCToolBarButton::CMFCToolBarButton(UINT id, int image, LPCTSTR text, BOOL userButton, BOOL locked)
    : m_nID(id), m_strText(text ? text : u""), m_bUserButton(userButton), m_bLocked(locked),
      m_iImage(image) {
  // Text is drawn only on a button without an image. With an image it is kept all the same, and
  // ButtonWidget uses it as the tip when the command has none.
  m_bText = text && *text && image < 0;
  m_bImage = image >= 0;
}

CMFCToolBarButton::~CMFCToolBarButton() = default;

// InsertButton fills its new button through this. The parent window and rectangle are left out, as
// they belong to the place of the source, and so is the passing pressed state. A derived class
// with state of its own has to extend it, or the inserted copy loses that state.
void CMFCToolBarButton::CopyFrom(const CMFCToolBarButton& source) {
  m_nID = source.m_nID;
  m_nStyle = source.m_nStyle & ~(TBBS_PRESSED);
  m_strText = source.m_strText;
  m_bText = source.m_bText;
  m_bImage = source.m_bImage;
  m_bUserButton = source.m_bUserButton;
  m_bLocked = source.m_bLocked;
  m_iImage = source.m_iImage;
}

SIZE CMFCToolBarButton::OnCalculateSize(CDC* dc, const CSize& imageSize, BOOL) {
  int width = 0;
  const bool image = m_bImage && m_iImage >= 0;
  if (image)
    width = imageSize.cx + 7;
  // Text counts if it is asked for or if there is no image to show instead. With 16 x 16 images
  // and a text 30 wide, image and text take 23 + 30 + 4 = 57 and the text alone 30 + 10 = 40. The
  // result is never narrower than an image button, here 23.
  if ((m_bText || !image) && !m_strText.IsEmpty() && dc) {
    CString text = m_strText;
    // DrawText takes the & as a mnemonic prefix and does not print it, so it must not count in the
    // width.
    text.Remove(u'&');
    width += dc->GetTextExtent(text).cx + (image ? 4 : 10);
  }
  return SIZE{std::max(width, imageSize.cx + 7), imageSize.cy + 6};
}

void CMFCToolBarButton::OnDraw(CDC* dc, const CRect& rect, CMFCToolBarImages* images, BOOL, BOOL,
                               BOOL highlight, BOOL drawBorder, BOOL grayDisabledButtons) {
  if (!dc)
    return;
  CMFCVisualManager* look = CMFCVisualManager::GetInstance();
  const AfxLookColours& colours = look->GetColours();
  const bool disabled = (m_nStyle & TBBS_DISABLED) != 0;
  const bool checked = (m_nStyle & TBBS_CHECKED) != 0;
  const bool pressed = (m_nStyle & TBBS_PRESSED) != 0;
  // A disabled button gets no background, even when checked. The dark colour is for a pressed
  // button and for a checked one under the mouse.
  if (!disabled && (highlight || pressed || checked)) {
    CRect inner = rect;
    inner.DeflateRect(1, 1);
    dc->FillSolidRect(&inner, pressed || (checked && highlight) ? colours.highlightDark
                                                                : colours.highlight);
    if (drawBorder) {
      CBrush border(colours.border);
      dc->FrameRect(&inner, &border);
    }
  }
  int textLeft = rect.left + 5;
  const bool image = m_bImage && m_iImage >= 0 && images;
  if (image) {
    const SIZE size = images->GetImageSize();
    const bool withText = m_bText && !m_strText.IsEmpty();
    // An image without text is centred: 16 pixels in a width of 23 start at (23 - 16) / 2 = 3.
    // With text it stays at the left edge. A pressed button moves its image by one pixel down and
    // to the right.
    const int x = withText ? rect.left + 3 : rect.left + (rect.Width() - size.cx) / 2;
    const int y = rect.top + (rect.Height() - size.cy) / 2;
    images->Draw(dc, x + (pressed ? 1 : 0), y + (pressed ? 1 : 0), m_iImage, highlight,
                 disabled && grayDisabledButtons);
    textLeft = x + size.cx + 4;
  }
  if ((m_bText || !image) && !m_strText.IsEmpty()) {
    CString text = m_strText;
    // The part behind a tab is not drawn.
    const int tab = text.Find(u'\t');
    if (tab >= 0)
      text = text.Left(tab);
    CRect area(textLeft, rect.top, rect.right - 2, rect.bottom);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(look->GetToolbarButtonTextColor(disabled));
    dc->DrawText(text, &area, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  }
}

void CMFCToolBarButton::OnChangeParentWnd(CWnd* parent) {
  m_pWndParent = parent;
}

// FALSE means not handled, and OnButtonClicked goes on to post the command. An override that
// returns TRUE keeps the command from being posted.
BOOL CMFCToolBarButton::OnClick(CWnd*, BOOL) {
  return FALSE;
}

// Combo-box buttons.
IMPLEMENT_SERIAL(CMFCToolBarComboBoxButton, CMFCToolBarButton, 1)

BOOL CMFCToolBarComboBoxButton::s_bFlat = FALSE;
BOOL CMFCToolBarComboBoxButton::s_bCenterVert = FALSE;

CMFCToolBarComboBoxButton::CMFCToolBarComboBoxButton() = default;

// A width of 0 or less becomes 150.
CMFCToolBarComboBoxButton::CMFCToolBarComboBoxButton(UINT id, int image, DWORD style, int width)
    : CMFCToolBarButton(id, image), m_dwStyle(style), m_iWidth(width > 0 ? width : 150) {}

CMFCToolBarComboBoxButton::~CMFCToolBarComboBoxButton() {
  if (m_pWndCombo) {
    if (m_pWndCombo->m_hWnd)
      m_pWndCombo->DestroyWindow();
    delete m_pWndCombo;
  }
}

void CMFCToolBarComboBoxButton::CopyFrom(const CMFCToolBarButton& source) {
  CMFCToolBarButton::CopyFrom(source);
  if (const auto* combo = dynamic_cast<const CMFCToolBarComboBoxButton*>(&source)) {
    m_dwStyle = combo->m_dwStyle;
    m_iWidth = combo->m_iWidth;
    // The source may hold its entries in a real combo box or still in m_pending; GetItem and
    // GetItemData read both. The copy takes them as pending until OnChangeParentWnd gives it a
    // window. A source of another class brings only the base part.
    m_pending.clear();
    for (int i = 0; i < static_cast<int>(combo->GetCount()); ++i)
      m_pending.emplace_back(combo->GetItem(i), combo->GetItemData(i));
    m_pendingSelection = combo->GetCurSel();
  }
}

// Moves the button by destroying its combo box and making a new one under the new parent, with the
// entries carried over in m_pending. With a null parent, as on removal or when the bar is
// destroyed, they stay there and the button answers from them.
void CMFCToolBarComboBoxButton::OnChangeParentWnd(CWnd* parent) {
  if (m_pWndCombo) {
    // Its entries stay for the next parent.
    m_pending.clear();
    for (int i = 0; i < m_pWndCombo->GetCount(); ++i) {
      CString text;
      m_pWndCombo->GetLBText(i, text);
      m_pending.emplace_back(text, m_pWndCombo->GetItemData(i));
    }
    m_pendingSelection = m_pWndCombo->GetCurSel();
    if (m_pWndCombo->m_hWnd)
      m_pWndCombo->DestroyWindow();
    delete m_pWndCombo;
    m_pWndCombo = nullptr;
  }
  CMFCToolBarButton::OnChangeParentWnd(parent);
  if (!parent || !parent->m_hWnd)
    return;
  m_pWndCombo = new CComboBox;
  if (!m_pWndCombo->Create(m_dwStyle | WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP,
                           CRect(0, 0, m_iWidth, 200), parent, m_nID)) {
    // The entries are still in m_pending here, since they are cleared only after the new box is
    // filled. The button goes on without a window.
    delete m_pWndCombo;
    m_pWndCombo = nullptr;
    return;
  }
  m_pWndCombo->SendMessage(WM_SETFONT,
                           reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)));
  // AddString returns the place the entry really got, which in a sorted box differs from the order
  // here, so the data is set at that place.
  for (const auto& [text, data] : m_pending)
    m_pWndCombo->SetItemData(m_pWndCombo->AddString(text), data);
  if (m_pendingSelection >= 0)
    m_pWndCombo->SetCurSel(m_pendingSelection);
  // The low two bits of the style are the kind of combo box. A drop-down list has no edit that
  // could take the text.
  if (!m_strText.IsEmpty() && (m_dwStyle & 3) != CBS_DROPDOWNLIST)
    m_pWndCombo->SetWindowText(m_strText);
  m_pending.clear();
  // Enter in the edit sends the command to the bar's command target (taken there, so that the
  // combo box does not hand the key back to its edit a second time).
  if (auto* box = dynamic_cast<QComboBox*>(lumdex::widgets::widgetOf(m_pWndCombo->m_hWnd));
      box && box->lineEdit()) {
    // Only a box with an edit gets the watch. As a child of the line edit it is deleted together
    // with it.
    auto* enter = new EnterWatch(parent->m_hWnd, m_nID);
    enter->setParent(box->lineEdit());
    box->lineEdit()->installEventFilter(enter);
  }
}

SIZE CMFCToolBarComboBoxButton::OnCalculateSize(CDC*, const CSize& imageSize, BOOL) {
  return SIZE{m_iWidth, imageSize.cy + 8};
}

void CMFCToolBarComboBoxButton::OnDraw(CDC*, const CRect&, CMFCToolBarImages*, BOOL, BOOL, BOOL,
                                       BOOL, BOOL) {
  // The combo box paints itself.
}

INT_PTR CMFCToolBarComboBoxButton::AddItem(LPCTSTR item, DWORD_PTR data) {
  if (!item)
    return -1;
  if (m_pWndCombo) {
    const int index = m_pWndCombo->AddString(item);
    m_pWndCombo->SetItemData(index, data);
    return index;
  }
  // Without a window the entry waits in m_pending, and the result is its index there.
  m_pending.emplace_back(item, data);
  return static_cast<INT_PTR>(m_pending.size()) - 1;
}

// The entries are in the combo box once it exists and in m_pending before that. The other item
// methods make the same choice, so a button can be filled and read before it is on a bar.
INT_PTR CMFCToolBarComboBoxButton::GetCount() const {
  return m_pWndCombo ? m_pWndCombo->GetCount() : static_cast<INT_PTR>(m_pending.size());
}

// A negative index means the selected entry; null comes back if there is none. The pointer refers
// to the one buffer m_strItem, which the next call overwrites, so copy the text to keep it, as
// FindItem does.
LPCTSTR CMFCToolBarComboBoxButton::GetItem(int index) const {
  if (index < 0)
    index = GetCurSel();
  if (index < 0 || index >= static_cast<int>(GetCount()))
    return nullptr;
  if (m_pWndCombo)
    m_pWndCombo->GetLBText(index, m_strItem);
  else
    m_strItem = m_pending[static_cast<std::size_t>(index)].first;
  return m_strItem;
}

// A negative index means the selected entry. The 0 for a missing entry looks the same as a stored
// 0.
DWORD_PTR CMFCToolBarComboBoxButton::GetItemData(int index) const {
  if (index < 0)
    index = GetCurSel();
  if (index < 0 || index >= static_cast<int>(GetCount()))
    return 0;
  return m_pWndCombo ? m_pWndCombo->GetItemData(index)
                     : m_pending[static_cast<std::size_t>(index)].second;
}

int CMFCToolBarComboBoxButton::FindItem(LPCTSTR item) const {
  if (!item)
    return -1;
  for (int i = 0; i < static_cast<int>(GetCount()); ++i) {
    // The whole text has to match, without regard to case; the first match wins.
    if (CString(GetItem(i)).CompareNoCase(item) == 0)
      return i;
  }
  return -1;
}

BOOL CMFCToolBarComboBoxButton::SelectItem(int index, BOOL) {
  // -1 is allowed and clears the selection.
  if (index < -1 || index >= static_cast<int>(GetCount()))
    return FALSE;
  if (m_pWndCombo)
    m_pWndCombo->SetCurSel(index);
  else
    m_pendingSelection = index;
  return TRUE;
}

BOOL CMFCToolBarComboBoxButton::SelectItem(DWORD_PTR data) {
  for (int i = 0; i < static_cast<int>(GetCount()); ++i) {
    // The call with two arguments picks the overload that takes an index, not the ones that take
    // data or text.
    if (GetItemData(i) == data)
      return SelectItem(i, TRUE);
  }
  return FALSE;
}

BOOL CMFCToolBarComboBoxButton::SelectItem(LPCTSTR item) {
  const int index = FindItem(item);
  return index >= 0 ? SelectItem(index, TRUE) : FALSE;
}

int CMFCToolBarComboBoxButton::GetCurSel() const {
  return m_pWndCombo ? m_pWndCombo->GetCurSel() : m_pendingSelection;
}

BOOL CMFCToolBarComboBoxButton::DeleteItem(int index) {
  if (index < 0 || index >= static_cast<int>(GetCount()))
    return FALSE;
  if (m_pWndCombo)
    return m_pWndCombo->DeleteString(static_cast<UINT>(index)) != CB_ERR;
  m_pending.erase(m_pending.begin() + index);
  return TRUE;
}

BOOL CMFCToolBarComboBoxButton::DeleteItem(LPCTSTR item) {
  const int index = FindItem(item);
  return index >= 0 ? DeleteItem(index) : FALSE;
}

void CMFCToolBarComboBoxButton::RemoveAllItems() {
  if (m_pWndCombo)
    m_pWndCombo->ResetContent();
  m_pending.clear();
  m_pendingSelection = -1;
}

LPCTSTR CMFCToolBarComboBoxButton::GetText() const {
  // The user may have typed in the edit, so m_strText is refreshed first. The returned pointer
  // refers to that member and holds until it changes.
  if (m_pWndCombo)
    m_pWndCombo->GetWindowText(m_strText);
  return m_strText;
}

void CMFCToolBarComboBoxButton::SetText(LPCTSTR text) {
  // Stored in any case, so that a button without a window hands the text to its edit in
  // OnChangeParentWnd.
  m_strText = text ? text : u"";
  if (!m_pWndCombo)
    return;
  // A drop-down list has no edit, so the text picks the entry equal to it. If none matches, the
  // selection stays as it was.
  if ((m_dwStyle & 3) == CBS_DROPDOWNLIST)
    SelectItem(text);
  else
    m_pWndCombo->SetWindowText(m_strText);
}

CMFCToolBarComboBoxButton* CMFCToolBarComboBoxButton::GetByCmd(UINT id, BOOL withFocus) {
  for (CMFCToolBar* bar : allToolBars()) {
    for (int i = 0; i < bar->GetCount(); ++i) {
      auto* combo = dynamic_cast<CMFCToolBarComboBoxButton*>(bar->GetButton(i));
      if (!combo || combo->m_nID != id)
        continue;
      // With withFocus, a button whose box lacks the focus is passed over and the search goes on,
      // so that among several bars with the same command the one in use is found.
      if (!withFocus || (combo->m_pWndCombo && ::GetFocus() == combo->m_pWndCombo->m_hWnd))
        return combo;
    }
  }
  return nullptr;
}

// Tool bars.
IMPLEMENT_DYNAMIC(CMFCToolBar, CPane)

BEGIN_MESSAGE_MAP(CMFCToolBar, CPane)
ON_MESSAGE(WM_SETTEXT, &CMFCToolBar::OnSetText)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMFCToolBar::CMFCToolBar() {
  allToolBars().push_back(this);
}

CMFCToolBar::~CMFCToolBar() {
  // Out of the list first, so that a search by command cannot meet a bar that is being destroyed.
  // The window goes while the object is still a CMFCToolBar, so that OnDestroy runs with the
  // buttons in place.
  auto& bars = allToolBars();
  bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
  if (m_hWnd)
    DestroyWindow();
}

const std::vector<CMFCToolBar*>& CMFCToolBar::GetAllToolbars() {
  return allToolBars();
}

void CMFCToolBar::SetSizes(SIZE, SIZE) {}

BOOL CMFCToolBar::Create(CWnd* parent, DWORD style, UINT id) {
  return CreateEx(parent, TBSTYLE_FLAT, style, CRect(1, 1, 1, 1), id);
}

BOOL CMFCToolBar::CreateEx(CWnd* parent, DWORD, DWORD style, CRect, UINT id) {
  if (m_hWnd || !parent)
    return FALSE;
  m_dwPaneStyle = paneStyleOf(style);
  // WS_VISIBLE is held back here and dealt with at the end, so that the window is shown only when
  // its Qt bar is in place.
  if (!CWnd::CreateEx(0,
                      AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                          ::GetSysColorBrush(COLOR_BTNFACE)),
                      u"", (windowStyleOf(style) & ~WS_VISIBLE) | WS_CHILD, CRect(0, 0, 200, 28),
                      parent, id))
    return FALSE;
  SetOwner(parent);
  if (lumdex::widgets::bindingInstalled()) {
    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("toolbar-%1").arg(id));
    bar->setIconSize(QSize(m_sizeImage.cx, m_sizeImage.cy));
    bar->setFloatable(false);
    // The parent decides the place: with a main window found for its frame the bar goes into the
    // top tool bar area, otherwise it is hosted in its own window.
    CWnd* frame = dockSiteFrameOf(parent);
    QMainWindow* main = frame ? mainWindowOf(frame->m_hWnd) : nullptr;
    if (main) {
      // Docked in the frame: the bar is the window's place; the window itself shows nothing.
      bar->setParent(main);
      main->addToolBar(Qt::TopToolBarArea, bar);
      if (QWidget* client = lumdex::widgets::adoptWidget(m_hWnd, bar)) {
        client->setParent(bar);
        client->setGeometry(0, 0, 0, 0);
        client->hide();
      }
      bar->setMovable((m_dwPaneStyle & CBRS_GRIPPER) != 0);
      bar->hide();
    } else {
      // Inside a pane: the bar fills the tool bar's window.
      bar->setMovable(false);
      lumdex::widgets::hostWidget(m_hWnd, bar);
    }
    m_pPresenter = bar;
  }
  registerPane(parent, this);
  if (style & WS_VISIBLE)
    ShowWindow(SW_SHOW);
  return TRUE;
}

void CMFCToolBar::OnDestroy() {
  // The buttons give up their child windows before the bar's own window goes. The combo-box
  // buttons save their entries as they do so.
  for (auto& button : m_buttons)
    button->OnChangeParentWnd(nullptr);
  CPane::OnDestroy();
}

LRESULT CMFCToolBar::OnSetText(WPARAM, LPARAM lParam) {
  // The default handling stores the window text first; the title of the Qt bar then follows it.
  const LRESULT result = Default();
  if (QToolBar* bar = toolBarOf(this))
    bar->setWindowTitle(qText(reinterpret_cast<LPCTSTR>(lParam)));
  return result;
}

BOOL CMFCToolBar::LoadImagesOf(UINT bitmapId, UINT toolBarId) {
  SIZE buttonSize{16, 16};
  std::span<const UINT> items;
  // The resource gives both the image size and the order of commands. Without it the size stays as
  // it was, and with items empty no command gets an image for the menus.
  if (lumdex::user::findToolBar(toolBarId, buttonSize, items))
    m_sizeImage = CSize(buttonSize.cx, buttonSize.cy);
  m_images.SetImageSize(m_sizeImage);
  if (!m_images.Load(bitmapId))
    return FALSE;
  // Load may have changed the height, so the sizes are taken back from it. Images of 16 x 15 from
  // a strip 16 high end as 16 x 16, with buttons of 23 x 22.
  m_sizeImage = CSize(m_images.GetImageSize().cx, m_images.GetImageSize().cy);
  m_sizeButton = CSize(m_sizeImage.cx + 7, m_sizeImage.cy + 6);
  // The menus show the commands' images too.
  int image = 0;
  // A 0 is a separator and has no picture in the strip, so only commands move the image number on:
  // for A, 0, B the images are 0 and 1.
  for (UINT command : items) {
    if (command)
      registerCommandImage(command, lumdex::mfc::imageListImage(m_images.GetImageList(), image++));
  }
  return TRUE;
}

BOOL CMFCToolBar::LoadToolBar(UINT resourceId, UINT coldId, UINT, BOOL locked, UINT, UINT, UINT) {
  SIZE buttonSize{16, 16};
  std::span<const UINT> items;
  // Tested before anything changes, so an unknown resource leaves the bar as it was.
  if (!lumdex::user::findToolBar(resourceId, buttonSize, items))
    return FALSE;
  m_bLocked = locked;
  m_uiOriginalResID = resourceId;
  // Load appends, so the old images have to go first for the new buttons to count from 0. The
  // buttons themselves are removed only after the new images have loaded.
  m_images.Clear();
  if (!LoadImagesOf(coldId ? coldId : resourceId, resourceId))
    return FALSE;
  RemoveAllButtons();
  int image = 0;
  for (UINT command : items) {
    if (command == 0) {
      InsertSeparator();
    } else {
      CMFCToolBarButton button(command, image++);
      InsertButton(button);
    }
  }
  // The frame may change the buttons now.
  if (CFrameWnd* frame = GetParentFrame())
    frame->SendMessage(AFX_WM_RESETTOOLBAR, resourceId);
  return TRUE;
}

BOOL CMFCToolBar::LoadBitmap(UINT resourceId, UINT coldId, UINT, BOOL locked, UINT, UINT) {
  m_bLocked = locked;
  m_images.Clear();
  // Only the images change; the buttons keep their image numbers, so the new strip must have its
  // pictures in the same order. The tool bar loaded before, if there was one, supplies the size
  // and the commands.
  if (!LoadImagesOf(coldId ? coldId : resourceId,
                    m_uiOriginalResID ? m_uiOriginalResID : resourceId))
    return FALSE;
  InvalidateButtons();
  return TRUE;
}

void CMFCToolBar::CleanUpLockedImages() {
  m_images.Clear();
}

CMFCToolBarButton* CMFCToolBar::GetButton(int index) const {
  return index >= 0 && index < GetCount() ? m_buttons[static_cast<std::size_t>(index)].get()
                                          : nullptr;
}

int CMFCToolBar::CommandToIndex(UINT id, int start) const {
  // The start index lets ReplaceButton carry on behind the last match; a negative one counts as 0.
  // Separators are passed over, whatever id they have.
  for (int i = std::max(0, start); i < GetCount(); ++i) {
    if (m_buttons[static_cast<std::size_t>(i)]->m_nID == id &&
        !(m_buttons[static_cast<std::size_t>(i)]->m_nStyle & TBBS_SEPARATOR))
      return i;
  }
  return -1;
}

UINT CMFCToolBar::GetItemID(int index) const {
  const CMFCToolBarButton* button = GetButton(index);
  return button ? button->m_nID : 0;
}

void CMFCToolBar::GetItemRect(int index, LPRECT rect) const {
  if (!rect)
    return;
  *rect = RECT{0, 0, 0, 0};
  QToolBar* bar = toolBarOf(this);
  if (!bar || index < 0 || index >= GetCount())
    return;
  const QList<QAction*> actions = bar->actions();
  if (index >= actions.size())
    return;
  if (QWidget* widget = bar->widgetForAction(actions[index])) {
    // The position is relative to the Qt bar. Right and bottom lie just outside, as RECT has them:
    // left 10 and width 23 give 33, where QRect::right() would say 32.
    const QRect area = widget->geometry();
    *rect = RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
  }
}

int CMFCToolBar::InsertButton(const CMFCToolBarButton& button, INT_PTR position) {
  // The copy is made through the run-time class, so that a derived button stays what it is. The
  // class must support CreateObject, else nothing is inserted and -1 comes back. The caller keeps
  // its own button as a mere template.
  CObject* made = button.GetRuntimeClass()->CreateObject();
  auto* copy = dynamic_cast<CMFCToolBarButton*>(made);
  if (!copy) {
    delete made;
    return -1;
  }
  copy->CopyFrom(button);
  // A negative position or one past the end appends: with 3 buttons, 7 becomes 3.
  const int index = position < 0 || position > GetCount() ? GetCount() : static_cast<int>(position);
  m_buttons.insert(m_buttons.begin() + index, std::unique_ptr<CMFCToolBarButton>(copy));
  // Has to come before the Qt part: a combo-box button makes its window here, and GetHwnd below
  // decides by it which widget goes into the bar.
  copy->OnChangeParentWnd(this);
  if (QToolBar* bar = toolBarOf(this)) {
    const QList<QAction*> actions = bar->actions();
    // m_buttons has already grown but the actions have not, so the action now at this index is the
    // one to stand behind the new button. A customize button at the end thus stays last when
    // buttons are appended.
    QAction* before = index < actions.size() ? actions[index] : nullptr;
    if (copy->m_nStyle & TBBS_SEPARATOR) {
      bar->insertSeparator(before);
    } else if (CWnd* window = copy->GetHwnd(); window && window->m_hWnd) {
      if (QWidget* widget = lumdex::widgets::adoptWidget(window->m_hWnd)) {
        widget->setFixedWidth(dynamic_cast<CMFCToolBarComboBoxButton*>(copy)
                                  ? dynamic_cast<CMFCToolBarComboBoxButton*>(copy)->GetWidth()
                                  : 100);
        if (QWidget* inner = lumdex::widgets::widgetOf(window->m_hWnd))
          widget->setFixedHeight(std::max(inner->sizeHint().height(), 20));
        bar->insertWidget(before, widget);
        widget->show();
      }
    } else {
      bar->insertWidget(before, new ButtonWidget(m_hWnd, copy));
    }
  }
  return index;
}

int CMFCToolBar::InsertSeparator(INT_PTR position) {
  CMFCToolBarButton separator;
  separator.m_nStyle = TBBS_SEPARATOR;
  separator.m_bImage = FALSE;
  return InsertButton(separator, position);
}

BOOL CMFCToolBar::RemoveButton(int index) {
  if (index < 0 || index >= GetCount())
    return FALSE;
  // Held in a local until the function returns, because the widget deleted with the action below
  // still points to the button.
  std::unique_ptr<CMFCToolBarButton> button = std::move(m_buttons[static_cast<std::size_t>(index)]);
  m_buttons.erase(m_buttons.begin() + index);
  QToolBar* bar = toolBarOf(this);
  QAction* action = nullptr;
  if (bar && index < bar->actions().size())
    action = bar->actions()[index];
  // A button's own window goes first, then its place in the bar.
  button->OnChangeParentWnd(nullptr);
  // Deleting the action takes it out of the Qt bar along with its widget. Without an action this
  // does nothing.
  delete action;
  return TRUE;
}

void CMFCToolBar::RemoveAllButtons() {
  // From the end, so that no remaining button has to move.
  while (GetCount() > 0)
    RemoveButton(GetCount() - 1);
}

int CMFCToolBar::ReplaceButton(UINT id, const CMFCToolBarButton& button, BOOL all) {
  int replaced = 0;
  // The search goes on at index + 1, behind the new button, so a replacement with the same id is
  // not found and replaced again.
  for (int index = CommandToIndex(id); index >= 0; index = CommandToIndex(id, index + 1)) {
    // Read before the removal, as the old button is gone afterwards.
    const int image = m_buttons[static_cast<std::size_t>(index)]->GetImage();
    RemoveButton(index);
    if (InsertButton(button, index) < 0)
      break;
    // A replacement without an image of its own keeps the one the bar gave the command.
    if (CMFCToolBarButton* made = GetButton(index); made && made->GetImage() < 0 && made->m_bImage)
      made->SetImage(image);
    ++replaced;
    if (!all)
      break;
  }
  return replaced;
}

void CMFCToolBar::EnableCustomizeButton(BOOL enable, int customizeCommand, const CString& text,
                                        BOOL) {
  m_bCustomizeButton = enable;
  m_iCustomizeCommand = customizeCommand;
  m_strCustomizeText = text;
  QToolBar* bar = toolBarOf(this);
  if (!bar)
    return;
  // An earlier customize button is found by its name and removed, so a second call replaces it and
  // a call with enable off only takes it away.
  if (auto* old = bar->findChild<QToolButton*>(QStringLiteral("customize")))
    delete old;
  if (!enable)
    return;
  auto* button = new QToolButton;
  button->setObjectName(QStringLiteral("customize"));
  button->setArrowType(Qt::DownArrow);
  button->setAutoRaise(true);
  button->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(button);
  QAction* customize = menu->addAction(qText(text));
  // The menu keeps the handle instead of this, and looks the bar up when the entry is chosen; if
  // the bar is gone, nothing is sent. The command goes to the top-level frame, not to the bar's
  // command target.
  HWND self = m_hWnd;
  const UINT command = static_cast<UINT>(customizeCommand);
  QObject::connect(customize, &QAction::triggered, customize, [self, command] {
    auto* owner = dynamic_cast<CMFCToolBar*>(CWnd::FromHandlePermanent(self));
    CFrameWnd* frame = owner ? owner->GetTopLevelFrame() : nullptr;
    if (frame)
      frame->PostMessage(WM_COMMAND, command, 0);
  });
  button->setMenu(menu);
  bar->addWidget(button);
}

void CMFCToolBar::SetLockedSizes(CSize buttonSize, CSize imageSize) {
  m_sizeButton = buttonSize;
  m_sizeImage = imageSize;
  m_images.SetImageSize(imageSize);
}

CSize CMFCToolBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  if (QToolBar* bar = toolBarOf(this)) {
    const QSize hint = bar->sizeHint();
    // The height leaves at least 4 pixels beside the button height: buttons 22 high need 26, even
    // if the Qt bar asks for less.
    return CSize(hint.width(), std::max(hint.height(), static_cast<int>(m_sizeButton.cy) + 4));
  }
  return CPane::CalcFixedLayout(stretch, horizontal);
}

void CMFCToolBar::OnUpdateCmdUI(CFrameWnd*, BOOL disableIfNoHandler) {
  class ToolCmdUI : public CCmdUI {
  public:
    CMFCToolBarButton* button = nullptr;
    bool changed = false;
    void Enable(BOOL on) override {
      m_bEnableChanged = TRUE;
      const UINT style =
          on ? (button->m_nStyle & ~TBBS_DISABLED) : (button->m_nStyle | TBBS_DISABLED);
      // Remembers whether a bit really changed, so that the bar repaints once after the pass, and
      // not at all when nothing did.
      changed |= style != button->m_nStyle;
      button->m_nStyle = style;
      // A button with a window of its own, such as a combo box, is enabled through that window
      // too, but only when the state differs.
      if (CWnd* window = button->GetHwnd();
          window && window->m_hWnd && window->IsWindowEnabled() != (on != FALSE))
        window->EnableWindow(on);
    }
    void SetCheck(int check) override {
      const UINT style =
          check ? (button->m_nStyle | TBBS_CHECKED) : (button->m_nStyle & ~TBBS_CHECKED);
      changed |= style != button->m_nStyle;
      button->m_nStyle = style;
    }
    void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
    // The caption stays the button's own; a handler cannot change it.
    void SetText(LPCTSTR) override {}
  };
  CCmdTarget* target = GetCommandTarget();
  if (!target)
    return;
  bool anyChanged = false;
  ToolCmdUI state;
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(GetCount());
  for (int i = 0; i < GetCount(); ++i) {
    CMFCToolBarButton* button = m_buttons[static_cast<std::size_t>(i)].get();
    if ((button->m_nStyle & TBBS_SEPARATOR) || button->m_nID == 0)
      continue;
    state.button = button;
    state.changed = false;
    state.m_nIndex = static_cast<UINT>(i);
    state.m_nID = button->m_nID;
    // A command without a handler is disabled only if the caller asks for it and the bar routes
    // through the frame. Otherwise the button keeps its state.
    state.DoUpdate(target, disableIfNoHandler && m_bRouteCommandsViaFrame);
    anyChanged |= state.changed;
  }
  if (anyChanged)
    InvalidateButtons();
}

void CMFCToolBar::OnButtonClicked(int index) {
  CMFCToolBarButton* button = GetButton(index);
  if (!button || (button->m_nStyle & (TBBS_DISABLED | TBBS_SEPARATOR)) || button->m_nID == 0)
    return;
  // The button has the first say, and TRUE from it ends the click. Otherwise the command is
  // posted, so its handler runs after the mouse event and may remove the button.
  if (button->OnClick(this, TRUE))
    return;
  auto* target = dynamic_cast<CWnd*>(GetCommandTarget());
  if (target && target->m_hWnd)
    target->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(button->m_nID), 0), 0);
}

void CMFCToolBar::InvalidateButtons() {
  if (QToolBar* bar = toolBarOf(this)) {
    for (QAction* action : bar->actions()) {
      if (QWidget* widget = bar->widgetForAction(action))
        widget->update();
    }
  }
}

void CMFCToolBar::AdjustLayout() {
  if (QToolBar* bar = toolBarOf(this))
    bar->updateGeometry();
}

BOOL CMFCToolBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The notifications of the buttons' windows go to the bar's command target.
  if (lParam) {
    // Sent, not posted, so that the handler finds the control as it was at the notification. The
    // test against this keeps the bar from sending the message to itself without end. The
    // notification counts as handled even without a target.
    auto* target = dynamic_cast<CWnd*>(GetCommandTarget());
    if (target && target->m_hWnd && target != this)
      target->SendMessage(WM_COMMAND, wParam, lParam);
    return TRUE;
  }
  return CPane::OnCommand(wParam, lParam);
}

int CMFCToolBar::GetCommandButtons(UINT id, CObList& buttons) {
  // The list is emptied first and then takes pointers to buttons the bars still own. They hold
  // only until such a button is removed, and the caller must not delete them.
  buttons.RemoveAll();
  for (CMFCToolBar* bar : allToolBars()) {
    for (int i = 0; i < bar->GetCount(); ++i) {
      CMFCToolBarButton* button = bar->GetButton(i);
      if (button->m_nID == id && !(button->m_nStyle & TBBS_SEPARATOR))
        buttons.AddTail(button);
    }
  }
  return static_cast<int>(buttons.GetCount());
}

BOOL CMFCToolBar::AddToolBarForImageCollection(UINT toolBarId, UINT bitmapId, UINT coldId, UINT,
                                               UINT, UINT) {
  SIZE buttonSize{16, 16};
  std::span<const UINT> items;
  if (!lumdex::user::findToolBar(toolBarId, buttonSize, items))
    return FALSE;
  CMFCToolBarImages images;
  images.SetImageSize(buttonSize);
  // The first id that is not 0 is used: the bitmap, then the cold bitmap, then the tool bar's own
  // id.
  if (!images.Load(bitmapId ? bitmapId : coldId ? coldId : toolBarId))
    return FALSE;
  int image = 0;
  for (UINT command : items) {
    if (command)
      registerCommandImage(command, lumdex::mfc::imageListImage(images.GetImageList(), image++));
  }
  installMenuImages();
  return TRUE;
}
