// The status bar: panes of text, icons, animations and progress bars on a QStatusBar; its window
// answers SB_SETTEXT, also when a worker thread sends it. A double click on a pane that has an id
// sends that id as a command to the bar's owner.

#include "platform/mfc/featurepack/bars/AfxBars.h"

#include "platform/mfc/featurepack/internal/FeaturePackInternal.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/user/widgets/WinImages.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QProgressBar>
#include <QStatusBar>

using namespace lumdex::featurepack;

namespace lumdex::featurepack {

// Keeps a record for each status bar pane and mirrors it into Qt widgets. The setters check the
// index and store the new value; most then call ShowPaneState, which sets the pane's widgets from
// the record, while text and progress position go straight to their widget. SetIndicators makes
// the records and widgets, so the setters have no effect before it has run, and a second call
// starts afresh. Without a QStatusBar the widget pointers stay null and the records work alone.
// Animation timers and double clicks find their pane by its index.
QPixmap pixmapOfBitmap(HBITMAP bitmap, COLORREF transparent) {
  BITMAP description{};
  // A null handle, a handle GetObject does not know or a bitmap without area gives a null pixmap.
  // ShowPaneState hides the icon label for such a picture.
  if (!bitmap || !::GetObjectW(bitmap, sizeof description, &description) ||
      description.bmWidth <= 0 || description.bmHeight == 0)
    return {};
  const int width = description.bmWidth;
  const int height = std::abs(description.bmHeight);
  QImage image(width, height, QImage::Format_ARGB32);
  BITMAPINFO info{};
  // The negative height asks for rows from top to bottom, as QImage keeps them. At 32 bits a row
  // is width * 4 bytes in both, so GetDIBits can write straight into the image.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  HDC hdc = ::CreateCompatibleDC(nullptr);
  const int lines =
      ::GetDIBits(hdc, bitmap, 0, static_cast<UINT>(height), image.bits(), &info, DIB_RGB_COLORS);
  ::DeleteDC(hdc);
  if (lines <= 0)
    return {};
  const QRgb key = qRgb(GetRValue(transparent), GetGValue(transparent), GetBValue(transparent));
  // A colour of -1 means that nothing is keyed out and the whole picture becomes opaque.
  const bool keyed = transparent != static_cast<COLORREF>(-1);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    // The top byte from GetDIBits is ignored in the comparison and then replaced. With the key
    // RGB(255, 0, 255), the pixel 0x00FF00FF becomes 0, fully transparent, and 0x00102030 becomes
    // 0xFF102030, opaque.
    for (int x = 0; x < width; ++x)
      row[x] = keyed && (row[x] & 0x00FFFFFF) == (key & 0x00FFFFFF) ? 0 : (row[x] | 0xFF000000u);
  }
  return QPixmap::fromImage(image);
}

} // namespace lumdex::featurepack

namespace {

// A timer's id is this base plus the pane's index: pane 2 animates on timer 0xA002. OnTimer
// subtracts the base again.
constexpr UINT_PTR kAnimationTimerBase = 0xA000;

// Sends the pane's id (as it is at the click) to the bar's owner on a double click.
class PaneDoubleClick : public QObject {
public:
  // The parent is the pane's box, so the filter goes when SetIndicators deletes that box and never
  // reports a click for a later pane with the same index.
  PaneDoubleClick(CMFCStatusBar* bar, int index, QObject* parent)
      : QObject(parent), m_pBar(bar), m_index(index) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonDblClick || !m_pBar->m_hWnd)
      return QObject::eventFilter(watched, event);
    UINT id = 0;
    UINT style = 0;
    int width = 0;
    m_pBar->GetPaneInfo(m_index, id, style, width);
    // A separator sends nothing, though its double click is still consumed. The command is posted,
    // so its handler runs after this event and can call SetIndicators without deleting the filter
    // in the middle of its work.
    if (id != ID_SEPARATOR)
      if (HWND owner = ::GetParent(m_pBar->m_hWnd))
        ::PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
    return true;
  }

private:
  CMFCStatusBar* m_pBar;
  int m_index;
};

// A null picture is handed back as it is. Others are fitted into 16 x 16 in proportion: 32 x 16
// becomes 16 x 8.
QPixmap pixmapOfIcon(HICON icon) {
  const QPixmap picture = QPixmap::fromImage(lumdex::widgets::iconImage(icon));
  return picture.isNull() ? picture
                          : picture.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// What one pane shows, and the widgets that show it. Icon, label and progress bar are children of
// the box and go when it is deleted. The four pointers are null if there was no QStatusBar when
// the pane was made, so test them before use.
struct CMFCStatusBar::Pane {
  UINT id = 0;
  UINT style = 0;
  // Zero leaves a pane that does not stretch at the width its contents ask for. The setters turn
  // negative widths into 0.
  int width = 0;
  CString text;
  CString tip;
  QWidget* box = nullptr;
  QLabel* icon = nullptr;
  QLabel* label = nullptr;
  QProgressBar* progress = nullptr;
  // Borrowed from the caller and not destroyed here, so the list has to live as long as the pane
  // animates.
  HIMAGELIST animation = nullptr;
  int frame = -1;
  UINT frameTime = 0;
  // -1 means no progress bar. From 0 upwards the progress bar takes the place of the text.
  long total = -1;
  long current = 0;
  BOOL progressText = FALSE;
  COLORREF textColour = static_cast<COLORREF>(-1);
  COLORREF backColour = static_cast<COLORREF>(-1);
  // Kept while an animation runs, and shown again when the animation ends.
  QPixmap still;
};

IMPLEMENT_DYNAMIC(CMFCStatusBar, CPane)

BEGIN_MESSAGE_MAP(CMFCStatusBar, CPane)
ON_MESSAGE(SB_SETTEXTW, &CMFCStatusBar::OnSetTextMessage)
ON_MESSAGE(SB_GETTEXTW, &CMFCStatusBar::OnGetTextMessage)
ON_MESSAGE(SB_GETTEXTLENGTHW, &CMFCStatusBar::OnGetTextLengthMessage)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CMFCStatusBar::CMFCStatusBar() = default;

// The window has to go here, while the object is still a CMFCStatusBar: in the base destructor
// OnDestroy would no longer be reached and m_panes would be gone.
CMFCStatusBar::~CMFCStatusBar() {
  if (m_hWnd)
    DestroyWindow();
}

BOOL CMFCStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
  return CreateEx(parent, 0, style, id);
}

BOOL CMFCStatusBar::CreateEx(CWnd* parent, DWORD, DWORD style, UINT id) {
  if (m_hWnd || !parent || !CreateBarWindow(parent, u"状态栏", style, CRect(0, 0, 200, 22), id))
    return FALSE;
  if (lumdex::widgets::bindingInstalled()) {
    auto* bar = new QStatusBar;
    bar->setObjectName(QStringLiteral("statusbar-%1").arg(id));
    bar->setSizeGripEnabled(false);
    // Erased in its own colours before its panes paint their texts.
    bar->setAutoFillBackground(true);
    // The callback places the bar in a main window. QMainWindow takes ownership of the widget
    // there and disposes of the status bar it had before.
    PresentBar(parent, bar, [](QMainWindow* main, QWidget* widget) {
      main->setStatusBar(static_cast<QStatusBar*>(widget));
    });
    m_pBar = bar;
  }
  registerPane(parent, this);
  if (style & WS_VISIBLE)
    ShowWindow(SW_SHOW);
  return TRUE;
}

// Stops the timers before the base handler runs, while the window they belong to still exists.
void CMFCStatusBar::OnDestroy() {
  for (std::size_t i = 0; i < m_panes.size(); ++i) {
    if (m_panes[i]->animation)
      KillTimer(kAnimationTimerBase + i);
  }
  CPane::OnDestroy();
}

// The panes lie in one row in the status bar, in their order.
static QHBoxLayout* rowOf(QWidget* bar) {
  auto* status = qobject_cast<QStatusBar*>(bar);
  if (!status)
    return nullptr;
  // Made on the first call and found by its object name later, so that a new set of panes goes
  // into the same row.
  auto* row = status->findChild<QWidget*>(QStringLiteral("panes"));
  if (!row) {
    row = new QWidget;
    row->setObjectName(QStringLiteral("panes"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    status->addWidget(row, 1);
  }
  return qobject_cast<QHBoxLayout*>(row->layout());
}

BOOL CMFCStatusBar::SetIndicators(const UINT* ids, int count) {
  // Timers are stopped under the old indexes; one left running would advance the new pane at its
  // index. Deleting a box takes it out of the row, together with its children and click filter.
  for (std::size_t i = 0; i < m_panes.size(); ++i) {
    if (m_panes[i]->animation)
      KillTimer(kAnimationTimerBase + i);
    delete m_panes[i]->box;
  }
  m_panes.clear();
  // The old panes are already gone here, so a null array or a negative count also empties the bar.
  // A count of 0 with a valid array succeeds.
  if (!ids || count < 0)
    return FALSE;
  QHBoxLayout* row = rowOf(m_pBar);
  bool messagePane = false;
  for (int i = 0; i < count; ++i) {
    auto pane = std::make_unique<Pane>();
    pane->id = ids[i];
    // An indicator shows its string; the first separator, the message pane, the idle message.
    if (ids[i] != ID_SEPARATOR) {
      pane->text.LoadString(ids[i]);
    } else if (!messagePane) {
      pane->text.LoadString(AFX_IDS_IDLEMESSAGE);
      messagePane = true;
    }
    pane->style = ids[i] == ID_SEPARATOR ? SBPS_STRETCH : SBPS_NORMAL;
    if (row) {
      pane->box = new QWidget;
      auto* layout = new QHBoxLayout(pane->box);
      layout->setContentsMargins(2, 0, 2, 0);
      layout->setSpacing(3);
      pane->icon = new QLabel;
      pane->icon->hide();
      pane->label = new QLabel(qText(pane->text));
      pane->progress = new QProgressBar;
      pane->progress->setTextVisible(false);
      pane->progress->setMaximumHeight(14);
      pane->progress->hide();
      layout->addWidget(pane->icon);
      layout->addWidget(pane->label, 1);
      layout->addWidget(pane->progress, 1);
      row->addWidget(pane->box);
      // A double click reaches the child under the mouse first, so the box and its three children
      // share one filter. As the filter consumes the event, the box does not get it again and the
      // command is sent once.
      auto* clicks = new PaneDoubleClick(this, i, pane->box);
      for (QWidget* part :
           {pane->box, static_cast<QWidget*>(pane->icon), static_cast<QWidget*>(pane->label),
            static_cast<QWidget*>(pane->progress)})
        part->installEventFilter(clicks);
    }
    m_panes.push_back(std::move(pane));
  }
  // Done once the records are in m_panes, since ShowPaneState turns down an index beyond them.
  for (int i = 0; i < count; ++i)
    ShowPaneState(i);
  return TRUE;
}

void CMFCStatusBar::ShowPaneState(int index) {
  if (index < 0 || index >= GetCount())
    return;
  Pane& pane = *m_panes[static_cast<std::size_t>(index)];
  if (!pane.box)
    return;
  const bool stretch = (pane.style & SBPS_STRETCH) != 0;
  if (QHBoxLayout* row = rowOf(m_pBar))
    row->setStretchFactor(pane.box, stretch ? 1 : 0);
  // A stretching pane ignores its width. Setting the limits back to 0 and QWIDGETSIZE_MAX undoes
  // an earlier fixed width, which would otherwise outlast a change of style. A width of 40 gives a
  // box of 46 pixels, of which the layout's margins take 4.
  if (stretch) {
    pane.box->setMinimumWidth(0);
    pane.box->setMaximumWidth(QWIDGETSIZE_MAX);
  } else if (pane.width > 0) {
    pane.box->setFixedWidth(pane.width + 6);
  } else {
    pane.box->setMinimumWidth(0);
    pane.box->setMaximumWidth(QWIDGETSIZE_MAX);
  }
  pane.box->setEnabled(!(pane.style & SBPS_DISABLED));
  const bool progress = pane.total >= 0;
  pane.progress->setVisible(progress);
  pane.label->setVisible(!progress);
  if (progress) {
    // Painted later, as an invalidated window is: a bar enabled again (its position back at 0) and
    // set at once never shows empty in between.
    const bool updates = pane.progress->updatesEnabled();
    pane.progress->setUpdatesEnabled(false);
    // A total of 0 gives the range 0 to 0, which QProgressBar shows as a busy indicator.
    pane.progress->setRange(0, static_cast<int>(std::max(0L, pane.total)));
    pane.progress->setValue(static_cast<int>(std::clamp(pane.current, 0L, pane.total)));
    pane.progress->setTextVisible(pane.progressText != FALSE);
    pane.progress->setUpdatesEnabled(updates);
  }
  pane.label->setText(qText(pane.text));
  pane.label->setToolTip(qText(pane.tip));
  // A pane's own text colour, else the bar's, inherited: the bar takes the look's colours when it
  // is polished and when the look changes, after its panes were made.
  if (pane.textColour != static_cast<COLORREF>(-1)) {
    QPalette palette = pane.label->palette();
    palette.setColor(QPalette::WindowText, qColor(pane.textColour));
    pane.label->setPalette(palette);
  } else {
    pane.label->setPalette(QPalette());
  }
  // When the colour goes back to -1 the box keeps its old palette, but without the automatic fill
  // that colour is not painted.
  pane.box->setAutoFillBackground(pane.backColour != static_cast<COLORREF>(-1));
  if (pane.backColour != static_cast<COLORREF>(-1)) {
    QPalette back = pane.box->palette();
    back.setColor(QPalette::Window, qColor(pane.backColour));
    pane.box->setPalette(back);
  }
  // The icon: a frame of the animation, else the still icon.
  QPixmap picture = pane.still;
  if (pane.animation && pane.frame >= 0) {
    const QImage image = lumdex::mfc::imageListImage(pane.animation, pane.frame);
    picture = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
  }
  pane.icon->setPixmap(picture);
  pane.icon->setVisible(!picture.isNull());
}

void CMFCStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
  if (index < 0 || index >= GetCount())
    return;
  Pane& pane = *m_panes[static_cast<std::size_t>(index)];
  pane.id = id;
  pane.style = style;
  pane.width = std::max(0, width);
  ShowPaneState(index);
}

void CMFCStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
  if (index < 0 || index >= GetCount()) {
    id = 0;
    style = 0;
    width = 0;
    return;
  }
  const Pane& pane = *m_panes[static_cast<std::size_t>(index)];
  id = pane.id;
  style = pane.style;
  width = pane.width;
}

UINT CMFCStatusBar::GetPaneStyle(int index) const {
  return index >= 0 && index < GetCount() ? m_panes[static_cast<std::size_t>(index)]->style : 0;
}

void CMFCStatusBar::SetPaneStyle(int index, UINT style) {
  if (index < 0 || index >= GetCount())
    return;
  m_panes[static_cast<std::size_t>(index)]->style = style;
  ShowPaneState(index);
}

void CMFCStatusBar::SetPaneWidth(int index, int width) {
  if (index < 0 || index >= GetCount())
    return;
  m_panes[static_cast<std::size_t>(index)]->width = std::max(0, width);
  ShowPaneState(index);
}

// The first match wins when ids repeat, so ID_SEPARATOR finds the leftmost separator.
int CMFCStatusBar::CommandToIndex(UINT id) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (m_panes[static_cast<std::size_t>(i)]->id == id)
      return i;
  }
  return -1;
}

UINT CMFCStatusBar::GetItemID(int index) const {
  return index >= 0 && index < GetCount() ? m_panes[static_cast<std::size_t>(index)]->id : 0;
}

BOOL CMFCStatusBar::SetPaneText(int index, LPCTSTR text, BOOL) {
  if (index < 0 || index >= GetCount())
    return FALSE;
  Pane& pane = *m_panes[static_cast<std::size_t>(index)];
  // The text is stored even while a progress bar covers it, and appears when the progress bar is
  // turned off. Null counts as empty.
  pane.text = text ? text : u"";
  if (pane.label)
    pane.label->setText(qText(pane.text));
  return TRUE;
}

CString CMFCStatusBar::GetPaneText(int index) const {
  return index >= 0 && index < GetCount() ? m_panes[static_cast<std::size_t>(index)]->text
                                          : CString();
}

void CMFCStatusBar::SetPaneIcon(int index, HICON icon, BOOL) {
  if (index < 0 || index >= GetCount())
    return;
  m_panes[static_cast<std::size_t>(index)]->still = pixmapOfIcon(icon);
  ShowPaneState(index);
}

void CMFCStatusBar::SetPaneIcon(int index, HBITMAP bitmap, COLORREF transparent, BOOL) {
  if (index < 0 || index >= GetCount())
    return;
  m_panes[static_cast<std::size_t>(index)]->still = pixmapOfBitmap(bitmap, transparent);
  ShowPaneState(index);
}

void CMFCStatusBar::SetPaneAnimation(int index, HIMAGELIST list, UINT frameTime, BOOL) {
  if (index < 0 || index >= GetCount())
    return;
  Pane& pane = *m_panes[static_cast<std::size_t>(index)];
  const UINT_PTR timer = kAnimationTimerBase + static_cast<UINT_PTR>(index);
  // The old timer stops before the new list comes in. A list without images ends the animation,
  // and the still icon returns.
  if (pane.animation)
    KillTimer(timer);
  pane.animation = ImageList_GetImageCount(list) > 0 ? list : nullptr;
  pane.frame = pane.animation ? 0 : -1;
  pane.frameTime = frameTime;
  // A frame time of 0 means 500 ms. Without a window there is no timer, and the pane stays at
  // frame 0.
  if (pane.animation && m_hWnd)
    SetTimer(timer, frameTime ? frameTime : 500, nullptr);
  ShowPaneState(index);
}

int CMFCStatusBar::GetPaneAnimationFrame(int index) const {
  return index >= 0 && index < GetCount() ? m_panes[static_cast<std::size_t>(index)]->frame : -1;
}

void CMFCStatusBar::OnTimer(UINT_PTR id) {
  if (id < kAnimationTimerBase || id >= kAnimationTimerBase + m_panes.size()) {
    Default();
    return;
  }
  const int index = static_cast<int>(id - kAnimationTimerBase);
  Pane& pane = *m_panes[static_cast<std::size_t>(index)];
  // Counted again at each tick, because the list belongs to the caller and may have changed. With
  // 4 images, frame 3 is followed by (3 + 1) % 4 = 0.
  const int count = ImageList_GetImageCount(pane.animation);
  if (count <= 0) {
    KillTimer(id);
    pane.animation = nullptr;
    pane.frame = -1;
  } else {
    pane.frame = (pane.frame + 1) % count;
  }
  ShowPaneState(index);
}

void CMFCStatusBar::EnablePaneProgressBar(int index, long total, BOOL displayText, COLORREF,
                                          COLORREF, COLORREF) {
  if (index < 0 || index >= GetCount())
    return;
  Pane& pane = *m_panes[static_cast<std::size_t>(index)];
  // Negative totals are all stored as -1, which turns the progress bar off. Each call puts the
  // position back to 0.
  pane.total = total < 0 ? -1 : total;
  pane.current = 0;
  pane.progressText = displayText;
  ShowPaneState(index);
}

void CMFCStatusBar::SetPaneProgress(int index, long current, BOOL) {
  if (index < 0 || index >= GetCount())
    return;
  Pane& pane = *m_panes[static_cast<std::size_t>(index)];
  if (pane.total < 0)
    return;
  // Kept within the range: with a total of 50, a position of 80 becomes 50.
  pane.current = std::clamp(current, 0L, pane.total);
  if (pane.progress)
    pane.progress->setValue(static_cast<int>(pane.current));
}

long CMFCStatusBar::GetPaneProgress(int index) const {
  return index >= 0 && index < GetCount() ? m_panes[static_cast<std::size_t>(index)]->current : 0;
}

void CMFCStatusBar::SetPaneTextColor(int index, COLORREF color, BOOL) {
  if (index < 0 || index >= GetCount())
    return;
  m_panes[static_cast<std::size_t>(index)]->textColour = color;
  ShowPaneState(index);
}

void CMFCStatusBar::SetPaneBackgroundColor(int index, COLORREF color, BOOL) {
  if (index < 0 || index >= GetCount())
    return;
  m_panes[static_cast<std::size_t>(index)]->backColour = color;
  ShowPaneState(index);
}

void CMFCStatusBar::SetTipText(int index, LPCTSTR text) {
  if (index < 0 || index >= GetCount())
    return;
  m_panes[static_cast<std::size_t>(index)]->tip = text ? text : u"";
  ShowPaneState(index);
}

CSize CMFCStatusBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  return CPane::CalcFixedLayout(stretch, horizontal);
}

void CMFCStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  // Indicator panes show their command's state: enabled shows the text, disabled empties it.
  class PaneCmdUI : public CCmdUI {
  public:
    CMFCStatusBar* bar = nullptr;
    void Enable(BOOL on) override {
      m_bEnableChanged = TRUE;
      UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
      const UINT changed = on ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED);
      // SetPaneStyle refreshes the whole pane, so it is called only when the bit really changes.
      if (changed != style)
        bar->SetPaneStyle(static_cast<int>(m_nIndex), changed);
    }
    void SetCheck(int check) override {
      UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
      // The check is only recorded in the style; ShowPaneState does not look at this bit.
      const UINT changed = check ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT);
      if (changed != style)
        bar->SetPaneStyle(static_cast<int>(m_nIndex), changed);
    }
    void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
    void SetText(LPCTSTR text) override { bar->SetPaneText(static_cast<int>(m_nIndex), text); }
  };
  if (!target)
    return;
  PaneCmdUI state;
  state.bar = this;
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(GetCount());
  for (int i = 0; i < GetCount(); ++i) {
    const UINT id = m_panes[static_cast<std::size_t>(i)]->id;
    // Panes of the framework's ids and separators have no handler to ask.
    if (id == ID_SEPARATOR || id < 0x8000 || id >= 0xF000)
      continue;
    state.m_nIndex = static_cast<UINT>(i);
    state.m_nID = id;
    // FALSE is passed whatever the caller asked for, so an indicator without a handler keeps its
    // state.
    state.DoUpdate(target, FALSE);
  }
  (void)disableIfNoHandler;
}

LRESULT CMFCStatusBar::OnSetTextMessage(WPARAM wParam, LPARAM lParam) {
  // The low byte is the pane and the bits above it are drawing flags, which are dropped: 0x0102
  // means pane 2.
  const int index = static_cast<int>(wParam & 0xFF);
  return SetPaneText(index, reinterpret_cast<LPCTSTR>(lParam));
}

LRESULT CMFCStatusBar::OnGetTextMessage(WPARAM wParam, LPARAM lParam) {
  const int index = static_cast<int>(wParam & 0xFF);
  const CString text = GetPaneText(index);
  // The message carries no buffer size, so the caller's buffer must hold the text and its
  // terminator: a text of 5 characters writes 6 and returns 5. With a null buffer only the length
  // comes back.
  if (auto* buffer = reinterpret_cast<LPTSTR>(lParam))
    std::copy_n(text.GetString(), text.GetLength() + 1, buffer);
  return MAKELRESULT(static_cast<WORD>(text.GetLength()), 0);
}

LRESULT CMFCStatusBar::OnGetTextLengthMessage(WPARAM wParam, LPARAM) {
  return MAKELRESULT(static_cast<WORD>(GetPaneText(static_cast<int>(wParam & 0xFF)).GetLength()),
                     0);
}
