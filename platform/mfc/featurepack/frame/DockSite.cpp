// A frame's Qt main window, the images of commands, and the small helpers the Feature Pack's
// sources share.

#include "platform/mfc/featurepack/internal/FeaturePackInternal.h"

#include "platform/gdi/WinPaintTarget.h"
#include "platform/mfc/featurepack/bars/AfxBars.h"
#include "platform/mfc/featurepack/frame/AfxFrameEx.h"
#include "platform/user/widgets/WidgetBinding.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QToolBar>

#include <cstring>
#include <map>

namespace lumdex::featurepack {
namespace {

// The frame's main window; its context menu lists the frame's bars and panes when the frame
// asked for it.
class FrameMainWindow : public QMainWindow {
public:
  explicit FrameMainWindow(HWND frame) : m_frame(frame) {
    // Hosted in the frame's client widget, which paints nothing under it: the window erases
    // before its bars and panes paint, so a changed text or a closed tab leaves nothing behind.
    setAutoFillBackground(true);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks |
                   QMainWindow::AllowNestedDocks);
    setDockNestingEnabled(true);
  }

protected:
  QMenu* createPopupMenu() override {
    // The frame is looked up from its handle at each request. A frame that is gone, or one of
    // another class such as a child frame, gives null and so no menu.
    auto* frame = dynamic_cast<CMDIFrameWndEx*>(CWnd::FromHandlePermanent(m_frame));
    if (!frame)
      return nullptr;
    return buildPaneMenu(*frame, this);
  }

private:
  static QMenu* buildPaneMenu(CMDIFrameWndEx& frame, QWidget* parent);
  HWND m_frame;
};

QMenu* FrameMainWindow::buildPaneMenu(CMDIFrameWndEx& frame, QWidget* parent) {
  if (!frame.IsPaneMenuEnabled())
    return nullptr;
  auto* menu = new QMenu(parent);
  HWND frameWindow = frame.m_hWnd;
  for (CBasePane* pane : frame.GetPanes()) {
    CString caption;
    pane->GetWindowText(caption);
    // A pane without a caption would give a blank entry, and one without a presenter has not been
    // made yet.
    if (caption.IsEmpty() || !pane->GetPresenter())
      continue;
    QAction* action = menu->addAction(qText(caption));
    action->setCheckable(true);
    action->setChecked(pane->IsVisible());
    const UINT id = static_cast<UINT>(pane->GetDlgCtrlID());
    // The action keeps the frame's handle and the pane's id, not pointers, and looks both up again
    // when triggered. A pane or frame destroyed in the meantime is then simply not found.
    QObject::connect(action, &QAction::triggered, action, [frameWindow, id](bool checked) {
      auto* owner = dynamic_cast<CMDIFrameWndEx*>(CWnd::FromHandlePermanent(frameWindow));
      if (CBasePane* target = owner ? owner->GetPane(id) : nullptr)
        owner->ShowPane(target, checked, FALSE, FALSE);
    });
  }
  if (const UINT customize = frame.GetCustomizeCommand()) {
    menu->addSeparator();
    QAction* action = menu->addAction(qText(frame.GetCustomizeLabel()));
    // Posted rather than sent, so the command runs from the message loop after this handler has
    // returned.
    QObject::connect(action, &QAction::triggered, action, [frameWindow, customize] {
      ::PostMessageW(frameWindow, WM_COMMAND, customize, 0);
    });
  }
  return menu;
}

// The map is never freed, so it stays usable while other statics are destroyed. The QPointer turns
// null when Qt deletes the window.
std::map<HWND, QPointer<QMainWindow>>& mainWindows() {
  static auto* const map = new std::map<HWND, QPointer<QMainWindow>>;
  return *map;
}

std::map<UINT, QImage>& commandImages() {
  static auto* const map = new std::map<UINT, QImage>;
  return *map;
}

class PainterTarget : public gdi::PainterTarget {
public:
  explicit PainterTarget(QPainter* painter) : m_painter(painter) {}
  QPainter* painter() override { return m_painter; }

private:
  QPainter* m_painter;
};

QIcon menuIconOf(UINT command) {
  return commandIcon(command);
}

} // namespace

// An entry whose window Qt has deleted counts as absent. With `make` set, a new window then
// replaces it; otherwise the result is null.
QMainWindow* mainWindowOf(HWND frame, bool make) {
  auto& windows = mainWindows();
  if (const auto found = windows.find(frame); found != windows.end() && found->second)
    return found->second.data();
  if (!make || !frame || !::IsWindow(frame) || !widgets::bindingInstalled())
    return nullptr;
  auto* window = new FrameMainWindow(frame);
  window->setObjectName(QStringLiteral("frame"));
  widgets::hostWidget(frame, window);
  windows[frame] = window;
  return window;
}

void setCentral(HWND frame, HWND central) {
  QMainWindow* window = mainWindowOf(frame);
  if (!window || !central)
    return;
  if (QWidget* widget = widgets::adoptWidget(central)) {
    // QMainWindow owns its central widget and deletes the one it replaces, so setting the same
    // widget again is skipped. The show is needed because a widget is hidden when its parent
    // changes.
    if (window->centralWidget() != widget) {
      window->setCentralWidget(widget);
      widget->show();
    }
  }
}

// Drops only the map entry; the window itself is not deleted here.
void forgetMainWindow(HWND frame) {
  mainWindows().erase(frame);
}

// Command 0 and null images are ignored; a later image for the same command replaces the earlier
// one.
void registerCommandImage(UINT command, const QImage& image) {
  if (command && !image.isNull())
    commandImages()[command] = image;
}

QImage commandImage(UINT command) {
  const auto found = commandImages().find(command);
  return found == commandImages().end() ? QImage() : found->second;
}

QIcon commandIcon(UINT command) {
  const QImage image = commandImage(command);
  return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

void installMenuImages() {
  widgets::setMenuIconProvider(&menuIconOf);
}

// The string holds the prompt, a newline, then the tip: "Open a file\nOpen" gives "Open". Without
// a newline the whole text serves as both tip and prompt.
CString commandTip(UINT command) {
  CString text;
  text.LoadString(command);
  const int newline = text.Find(u'\n');
  return newline < 0 ? text : text.Mid(newline + 1);
}

CString commandPrompt(UINT command) {
  CString text;
  text.LoadString(command);
  const int newline = text.Find(u'\n');
  return newline < 0 ? text : text.Left(newline);
}

// The DC's target only borrows the painter, so the painter must outlive all drawing through the
// DC.
HDC painterDC(QPainter* painter) {
  HDC hdc = gdi::createDC(std::make_unique<PainterTarget>(painter));
  if (hdc)
    ::SelectObject(hdc, ::GetStockObject(DEFAULT_GUI_FONT));
  return hdc;
}

void drawImage(HDC hdc, int x, int y, const QImage& image) {
  if (!hdc || image.isNull())
    return;
  // AlphaBlend with AC_SRC_ALPHA expects colours already multiplied by alpha: white at alpha 128
  // is stored as 128, 128, 128.
  const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  BITMAPINFO info{};
  // The negative height makes the bitmap top-down, so its first row matches the image's.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER),
                    premultiplied.width(),
                    -premultiplied.height(),
                    1,
                    32,
                    BI_RGB,
                    0,
                    0,
                    0,
                    0,
                    0};
  void* bits = nullptr;
  HBITMAP section = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section || !bits)
    return;
  // Rows of a 32-bit bitmap have no padding: at width 16, row 2 starts at byte 128.
  for (int row = 0; row < premultiplied.height(); ++row)
    std::memcpy(
        static_cast<BYTE*>(bits) + static_cast<std::size_t>(row) * premultiplied.width() * 4,
        premultiplied.constScanLine(row), static_cast<std::size_t>(premultiplied.width()) * 4);
  HDC source = ::CreateCompatibleDC(hdc);
  // The old bitmap is kept to be selected back, since a bitmap still selected into a DC cannot be
  // deleted.
  HGDIOBJ old = ::SelectObject(source, section);
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::AlphaBlend(hdc, x, y, premultiplied.width(), premultiplied.height(), source, 0, 0,
               premultiplied.width(), premultiplied.height(), blend);
  ::SelectObject(source, old);
  ::DeleteDC(source);
  ::DeleteObject(section);
}

QImage disabledImage(const QImage& image) {
  // Colours stay unpremultiplied here, so grey and alpha can be set independently. The caller's
  // image is unchanged, as scanLine detaches shared data.
  QImage grey = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < grey.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(grey.scanLine(y));
    for (int x = 0; x < grey.width(); ++x) {
      // Squeezes brightness into the lighter half: black becomes 128, white 128 + 127 = 255.
      // Opaque alpha 255 drops to 127.
      const int level = 128 + qGray(row[x]) / 2;
      row[x] = qRgba(level, level, level, qAlpha(row[x]) / 2);
    }
  }
  return grey;
}

void repaintAll() {
  // update() only schedules a repaint, so the painting happens once control returns to the event
  // loop.
  for (QWidget* widget : QApplication::allWidgets())
    widget->update();
}

} // namespace lumdex::featurepack
