// The print preview on Qt's preview widget: pages rendered at the printer's resolution through a
// device context that answers the printer's measures and reports the printable area as its clip
// region, so the view draws what it prints.

#include "platform/mfc/internal/AfxPreview.h"

#include "platform/gdi/WinPaintTarget.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/winspool/WinPrintDevice.h"

#include <QAction>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace lumdex::mfc {

namespace {

// The abort procedure of the preview's printer while pages are rendered: FALSE once the user
// stopped them in the status window.
BOOL previewAbortProc(HDC, int) {
  const CPrintingDialog* status = CPrintingDialog::Shown();
  return status && status->UserAborted() ? FALSE : TRUE;
}

// The output device context of a preview page: the page's painter, the printer's measures.
class PreviewTarget : public gdi::PainterTarget {
public:
  PreviewTarget(QPainter& painter, HDC printer, double shownScale)
      : m_painter(painter), m_printer(printer), m_shownScale(shownScale) {}
  QPainter* painter() override { return m_painter.isActive() ? &m_painter : nullptr; }
  double shownScale() const override { return m_shownScale; }
  bool deviceCaps(int index, int& value) const override {
    value = ::GetDeviceCaps(m_printer, index);
    return true;
  }
  bool clipBox(RECT& box) const override {
    box = RECT{0, 0, ::GetDeviceCaps(m_printer, HORZRES), ::GetDeviceCaps(m_printer, VERTRES)};
    return true;
  }

private:
  QPainter& m_painter;
  HDC m_printer;
  double m_shownScale;
};

} // namespace

// The preview window's widget: the toolbar over Qt's preview of the printer's pages. It owns
// the preview's printer, which must outlive the preview widget.
class PreviewPane : public QWidget {
public:
  PreviewPane(HWND window, HDC printerDc) : m_window(window) {
    m_printer.setOutputFormat(QPrinter::PdfFormat);
    winspool::setUpDevice(m_printer, printerDc);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(this);
    const struct {
      const char16_t* text;
      UINT id;
    } buttons[] = {{u"打印", AFX_ID_PREVIEW_PRINT},   {u"下一页", AFX_ID_PREVIEW_NEXT},
                   {u"上一页", AFX_ID_PREVIEW_PREV},  {u"放大", AFX_ID_PREVIEW_ZOOMIN},
                   {u"缩小", AFX_ID_PREVIEW_ZOOMOUT}, {u"关闭", AFX_ID_PREVIEW_CLOSE}};
    for (const auto& button : buttons) {
      QAction* action = m_toolBar->addAction(QString::fromUtf16(button.text));
      const UINT id = button.id;
      // The command reaches the preview window as a message, outside Qt's signal.
      QObject::connect(action, &QAction::triggered, this, [window, id] {
        ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
      });
      if (id == AFX_ID_PREVIEW_NEXT)
        m_next = action;
      else if (id == AFX_ID_PREVIEW_PREV)
        m_previous = action;
    }
    layout->addWidget(m_toolBar);
    m_preview = new QPrintPreviewWidget(&m_printer, this);
    m_preview->setZoomMode(QPrintPreviewWidget::FitInView);
    layout->addWidget(m_preview, 1);
    // Pictures filtered, their edges whole pixels: a page drawn in bands shows no seams.
    if (auto* view = m_preview->findChild<QGraphicsView*>()) {
      view->setRenderHint(QPainter::SmoothPixmapTransform);
      view->setRenderHint(QPainter::Antialiasing, false);
      view->viewport()->installEventFilter(this);
    }
    // A new zoom renders the pages again at the size they are shown in.
    QObject::connect(m_preview, &QPrintPreviewWidget::previewChanged, this,
                     [this] { QTimer::singleShot(0, this, [this] { rescale(); }); });
  }
  ~PreviewPane() override {
    // Before the printer it shows.
    delete m_preview;
  }

  QPrintPreviewWidget* preview() const { return m_preview; }
  // Screen pixels for one pixel of the preview's printer at the zoom the pages were rendered at.
  double shownScale() const { return m_shownScale; }

  // Renders the pages through `view` now; page navigation shows only for several pages.
  void render(CPreviewView* view) {
    // A blank page first: the widget lays it out and fits it in view, so the pages are drawn
    // once, at the size they are shown, never shown reduced from the printer's pixels.
    if (QLayout* pane = layout())
      pane->activate();
    m_view = view;
    m_measuring = true;
    QObject::connect(m_preview, &QPrintPreviewWidget::paintRequested, m_preview,
                     [this, view](QPrinter* printer) {
                       if (m_measuring)
                         QPainter(printer).end();
                       else
                         view->renderPages(printer);
                     });
    regenerate();
    m_measuring = false;
    // Fitted again once the view has dropped the scroll bars the unfitted page needed.
    if (auto* pages = m_preview->findChild<QGraphicsView*>())
      QCoreApplication::sendPostedEvents(pages, QEvent::MetaCall);
    m_preview->fitInView();
    if (const double scale = fittedScale(); scale > 0)
      m_shownScale = scale;
    regenerate();
    const bool pages = m_preview->pageCount() > 1;
    m_next->setVisible(pages);
    m_previous->setVisible(pages);
    // The keys reach the pages (and Escape the pane) without a click first.
    m_preview->setFocus();
  }

  void detach() {
    QObject::disconnect(m_preview, &QPrintPreviewWidget::paintRequested, nullptr, nullptr);
  }

  // While the pages are rendered (the rendering runs the messages); a command deferred then is
  // sent to the preview window once the rendering ends.
  bool rendering() const { return m_rendering; }
  void defer(UINT id) { m_deferred.push_back(id); }

protected:
  // The pages rendered again once the zoom shows them at another size than they were rendered
  // for (images drawn larger than shown lose their thin lines to the view's sampling).
  void rescale() {
    if (m_rendering) {
      m_rescaleAfter = true;
      return;
    }
    if (!m_preview->isVisible() || m_preview->pageCount() == 0 || (m_view && m_view->Stopped()))
      return;
    const double scale = fittedScale();
    if (!(scale > 0) || std::abs(scale - m_shownScale) <= 0.02 * m_shownScale)
      return;
    m_shownScale = scale;
    regenerate();
  }

  // The pages made again. Qt's preview drops the old pages' pictures as the new ones begin, and
  // the rendering runs the messages between its tiles: until it ends, the pages are not painted,
  // and commands and new zooms wait.
  void regenerate() {
    m_rendering = true;
    m_preview->updatePreview();
    m_rendering = false;
    if (auto* view = m_preview->findChild<QGraphicsView*>())
      view->viewport()->update();
    for (const UINT id : std::exchange(m_deferred, {}))
      ::PostMessageW(m_window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
    if (std::exchange(m_rescaleAfter, false))
      QTimer::singleShot(0, this, [this] { rescale(); });
  }

  // Screen pixels for one printer pixel at the view's zoom; 0 without a view.
  double fittedScale() const {
    const auto* view = m_preview->findChild<QGraphicsView*>();
    if (!view)
      return 0.0;
    const QTransform transform = view->transform();
    return std::hypot(transform.m11(), transform.m12()) * view->devicePixelRatioF();
  }

  // While the pages are rendered the view shows its background only.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!m_rendering || event->type() != QEvent::Paint)
      return QWidget::eventFilter(watched, event);
    auto* viewport = static_cast<QWidget*>(watched);
    const auto* view = qobject_cast<const QGraphicsView*>(viewport->parentWidget());
    QBrush background = view ? view->backgroundBrush() : QBrush();
    if (background.style() == Qt::NoBrush && view && view->scene())
      background = view->scene()->backgroundBrush();
    if (background.style() == Qt::NoBrush)
      background = viewport->palette().brush(viewport->backgroundRole());
    QPainter(viewport).fillRect(static_cast<QPaintEvent*>(event)->rect(), background);
    return true;
  }

  // Escape, unused by the pages, closes the preview.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() != Qt::Key_Escape) {
      QWidget::keyPressEvent(event);
      return;
    }
    ::PostMessageW(m_window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(AFX_ID_PREVIEW_CLOSE), 0), 0);
  }

private:
  HWND m_window;
  QPrinter m_printer{QPrinter::HighResolution};
  QToolBar* m_toolBar = nullptr;
  QAction* m_next = nullptr;
  QAction* m_previous = nullptr;
  QPrintPreviewWidget* m_preview = nullptr;
  CPreviewView* m_view = nullptr;
  double m_shownScale = 1.0;
  bool m_measuring = false;
  bool m_rendering = false;
  bool m_rescaleAfter = false;
  std::vector<UINT> m_deferred;
};

} // namespace lumdex::mfc

IMPLEMENT_DYNAMIC(CPreviewView, CView)

BEGIN_MESSAGE_MAP(CPreviewView, CView)
ON_COMMAND(AFX_ID_PREVIEW_CLOSE, &CPreviewView::OnPreviewClose)
ON_COMMAND(AFX_ID_PREVIEW_PRINT, &CPreviewView::OnPreviewPrint)
ON_COMMAND(ID_FILE_PRINT, &CPreviewView::OnPreviewPrint)
ON_COMMAND(AFX_ID_PREVIEW_NEXT, &CPreviewView::OnPreviewNext)
ON_COMMAND(AFX_ID_PREVIEW_PREV, &CPreviewView::OnPreviewPrev)
ON_COMMAND(AFX_ID_PREVIEW_ZOOMIN, &CPreviewView::OnPreviewZoomIn)
ON_COMMAND(AFX_ID_PREVIEW_ZOOMOUT, &CPreviewView::OnPreviewZoomOut)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, &CPreviewView::OnUpdatePreview)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPreviewView::~CPreviewView() = default;

BOOL CPreviewView::Start(CView* view) {
  CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
  if (!frame || frame->m_pPreviewView)
    return FALSE;
  auto info = std::make_unique<CPrintInfo>();
  info->m_bPreview = TRUE;
  if (!view->OnPreparePrinting(info.get()) || !info->m_pPD->m_pd.hDC)
    return FALSE;

  // Owned here until its window is made; the window then deletes it.
  std::unique_ptr<CPreviewView> made(new CPreviewView);
  made->m_pPrintView = view;
  made->m_pFrame = frame;
  made->m_info = std::move(info);
  HDC printer = made->m_info->m_pPD->m_pd.hDC;
  made->m_printerDc.Attach(printer);
  made->m_printerDc.m_bPrinting = TRUE;
  view->OnBeginPrinting(&made->m_printerDc, made->m_info.get());

  // The view keeps its window under another id while the preview holds the frame's pane.
  view->SetDlgCtrlID(AFX_IDW_PANE_SAVE);
  if (!made->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), frame,
                    AFX_IDW_PANE_FIRST)) {
    view->SetDlgCtrlID(AFX_IDW_PANE_FIRST);
    made->endPrinting();
    return FALSE;
  }
  CPreviewView* preview = made.release();
  frame->m_pPreviewView = preview;
  view->ShowWindow(SW_HIDE);
  preview->m_pane = new lumdex::mfc::PreviewPane(preview->m_hWnd, printer);
  lumdex::widgets::hostWidget(preview->m_hWnd, preview->m_pane);
  if (lumdex::widgets::widgetOf(preview->m_hWnd) != preview->m_pane) {
    // No widget binding to show it with.
    preview->m_pane = nullptr;
    preview->Close();
    return FALSE;
  }
  frame->SetActiveView(preview);
  frame->RecalcLayout();
  preview->m_pane->render(preview);
  if (preview->m_failure) {
    // What OnPrint threw goes on to the dispatch boundary once the view is back.
    const std::exception_ptr failure = preview->m_failure;
    preview->Close();
    std::rethrow_exception(failure);
  }
  return TRUE;
}

void CPreviewView::renderPages(QPrinter* printer) {
  CPrintInfo& info = *m_info;
  HDC printerDc = m_printerDc.m_hDC;
  if (m_stopped)
    return;
  // While the pages are drawn the print's status window offers to stop them; the preview's
  // printer context answers its state (CDC::QueryAbort of a page's context asks it too).
  CDocument* document = m_pPrintView->GetDocument();
  CString title = document ? document->GetTitle() : CString();
  if (title.IsEmpty())
    title = AfxGetAppName();
  CWnd* main = AfxGetMainWnd();
  const HWND focus = ::GetFocus();
  CPrintingDialog status(title,
                         info.m_pPD->m_pd.hDevNames ? info.m_pPD->GetDeviceName() : CString(),
                         main && main->m_hWnd ? main : m_pFrame);
  if (status.Create())
    ::SetAbortProc(printerDc, &lumdex::mfc::previewAbortProc);
  // The status window goes; the main window and the window that had the keys get them back.
  struct EndOfRendering {
    CPreviewView& preview;
    HDC printerDc;
    CPrintingDialog& status;
    CWnd* main;
    HWND focus;
    ~EndOfRendering() {
      ::SetAbortProc(printerDc, nullptr);
      preview.m_stopped = preview.m_stopped || status.UserAborted();
      if (!status.m_hWnd)
        return;
      status.DestroyWindow();
      if (main && ::IsWindow(main->m_hWnd))
        ::SetActiveWindow(main->m_hWnd);
      if (focus && ::IsWindow(focus))
        ::SetFocus(focus);
    }
  } endOfRendering{*this, printerDc, status, main, focus};
  try {
    QPainter painter(printer);
    if (!painter.isActive())
      return;
    info.m_bContinuePrinting = TRUE;
    const UINT first = std::clamp(info.GetFromPage(), info.GetMinPage(), info.GetMaxPage());
    const UINT last = std::clamp(info.GetToPage(), info.GetMinPage(), info.GetMaxPage());
    for (info.m_nCurPage = first; info.m_nCurPage <= last; ++info.m_nCurPage) {
      // Each page draws through a fresh output device context on the preview page.
      CDC dc;
      dc.SetAttribDC(printerDc);
      dc.SetOutputDC(lumdex::gdi::createDC(std::make_unique<lumdex::mfc::PreviewTarget>(
          painter, printerDc, m_pane ? m_pane->shownScale() : 1.0)));
      dc.m_bPrinting = TRUE;
      struct Release {
        CDC& dc;
        ~Release() {
          ::DeleteDC(dc.m_hDC);
          dc.m_hDC = dc.m_hAttribDC = nullptr;
        }
      } release{dc};
      info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
      m_pPrintView->OnPrepareDC(&dc, &info);
      if (!info.m_bContinuePrinting)
        break;
      if (info.m_nCurPage != first)
        printer->newPage();
      lumdex::winspool::preparePage(painter, printerDc);
      m_pPrintView->OnPrint(&dc, &info);
      if (status.UserAborted())
        break;
    }
  } catch (...) {
    m_failure = std::current_exception();
  }
}

int CPreviewView::PageCount() const {
  return m_pane ? m_pane->preview()->pageCount() : 0;
}

void CPreviewView::endPrinting() {
  if (m_ended)
    return;
  m_ended = true;
  m_pPrintView->OnEndPrinting(&m_printerDc, m_info.get());
}

void CPreviewView::Close() {
  if (m_ended)
    return;
  if (m_pane)
    m_pane->detach();
  CView* view = m_pPrintView;
  CFrameWnd* frame = m_pFrame;
  frame->m_pPreviewView = nullptr;
  struct Restore {
    CView* view;
    CFrameWnd* frame;
    CPreviewView* preview;
    ~Restore() {
      // The preview goes (and deletes itself); the view takes its place again.
      preview->m_printerDc.Detach();
      preview->DestroyWindow();
      view->SetDlgCtrlID(AFX_IDW_PANE_FIRST);
      view->ShowWindow(SW_SHOW);
      frame->SetActiveView(view);
      frame->RecalcLayout();
    }
  } restore{view, frame, this};
  endPrinting();
}

BOOL CPreviewView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // Its own commands wait while the pages are rendered; those that leave the preview stop the
  // rendering first.
  AFX_CMDHANDLERINFO own{};
  if (code == CN_COMMAND && !handlerInfo && m_pane && m_pane->rendering() &&
      CWnd::OnCmdMsg(id, code, nullptr, &own)) {
    if (id == AFX_ID_PREVIEW_CLOSE || id == AFX_ID_PREVIEW_PRINT || id == ID_FILE_PRINT) {
      m_stopped = true;
      if (CPrintingDialog* status = CPrintingDialog::Shown())
        status->OnCancel();
    }
    m_pane->defer(id);
    return TRUE;
  }
  // The preview's own commands first, then the view's, which stays the document's.
  if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
    return TRUE;
  return m_pPrintView && !m_ended && m_pPrintView->OnCmdMsg(id, code, extra, handlerInfo);
}

void CPreviewView::OnPreviewClose() {
  Close();
}

void CPreviewView::OnPreviewPrint() {
  CView* view = m_pPrintView;
  Close();
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
}

void CPreviewView::OnPreviewNext() {
  QPrintPreviewWidget* preview = m_pane->preview();
  preview->setCurrentPage(std::min(preview->currentPage() + 1, preview->pageCount()));
}

void CPreviewView::OnPreviewPrev() {
  QPrintPreviewWidget* preview = m_pane->preview();
  preview->setCurrentPage(std::max(preview->currentPage() - 1, 1));
}

void CPreviewView::OnPreviewZoomIn() {
  m_pane->preview()->zoomIn();
}

void CPreviewView::OnPreviewZoomOut() {
  m_pane->preview()->zoomOut();
}

void CPreviewView::OnUpdatePreview(CCmdUI* cmdUI) {
  cmdUI->Enable(TRUE);
  cmdUI->SetCheck(TRUE);
}

void CPreviewView::OnDestroy() {
  // Destroyed with its frame: printing ends, the view stays where it is.
  if (!m_ended) {
    if (m_pane)
      m_pane->detach();
    if (m_pFrame->m_pPreviewView == this)
      m_pFrame->m_pPreviewView = nullptr;
    endPrinting();
    m_printerDc.Detach();
  }
  CView::OnDestroy();
}
