// The print protocol of views and the application's printer, and print preview, on the fake
// spooler: PDF pages and preview pictures checked by pixel facts.

#include "platform/mfc/AfxPrint.h"
#include "platform/mfc/internal/AfxPreview.h"
#include "platform/mfc/tests/MfcTestApp.h"
#include "platform/user/WinResponder.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/user/widgets/testsupport/WidgetTestSupport.h"
#include "platform/winspool/testsupport/SpoolerTestSupport.h"

#include <QAction>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace spool = lumdex::winspool::test;
using lumdex::widgets::test::pump;
using mfctest::testApp;

// A view that prints a frame 10 dots inside the drawing rectangle, its diagonal and a red block
// blitted from a memory bitmap at (400, 400), and records the print protocol's calls.
class CPrintTestView : public CView {
  DECLARE_DYNCREATE(CPrintTestView)
public:
  static std::vector<std::string> calls;
  static UINT lastPage;          // SetMaxPage in OnPreparePrinting when not 0
  static bool throwOnPage2;      // OnPrint of page 2 throws
  static bool drawWithoutDc;     // OnPreparePrinting answers TRUE without DoPreparePrinting
  static std::string clip;       // the output device context's clip region in the last OnPrint
  static UINT sendWhilePrinting; // posted to the preview from OnPrint, the messages then run
  static bool stopOnPage1;       // page 1 notes the job's status window and clicks its 取消
  static std::string status;     // what the status window showed

  BOOL OnPreparePrinting(CPrintInfo* info) override {
    calls.push_back(info->m_bPreview  ? "prepare preview"
                    : info->m_bDirect ? "prepare direct"
                                      : "prepare");
    if (lastPage)
      info->SetMaxPage(lastPage);
    return drawWithoutDc ? TRUE : DoPreparePrinting(info);
  }
  void OnBeginPrinting(CDC* dc, CPrintInfo*) override {
    calls.push_back(dc->IsPrinting() ? "begin" : "begin without printer");
  }
  void OnPrepareDC(CDC* dc, CPrintInfo* info) override {
    CView::OnPrepareDC(dc, info);
    if (info)
      calls.push_back("prepareDC " + std::to_string(info->m_nCurPage) +
                      (info->m_bContinuePrinting ? "" : " stop"));
  }
  void OnPrint(CDC* dc, CPrintInfo* info) override {
    const CRect& rect = info->m_rectDraw;
    calls.push_back("print " + std::to_string(info->m_nCurPage) + " " + std::to_string(rect.right) +
                    "x" + std::to_string(rect.bottom));
    if (throwOnPage2 && info->m_nCurPage == 2)
      throw std::runtime_error("page 2 failed");
    if (stopOnPage1 && info->m_nCurPage == 1) {
      if (CPrintingDialog* shown = CPrintingDialog::Shown()) {
        CString document;
        CString printer;
        shown->GetDlgItemText(CPrintingDialog::kDocumentText, document);
        shown->GetDlgItemText(CPrintingDialog::kPrinterText, printer);
        status = document.toNarrow(65001) + "|" + printer.toNarrow(65001) +
                 (::IsWindowVisible(shown->m_hWnd) ? "|shown" : "") +
                 (::IsWindowEnabled(AfxGetMainWnd()->m_hWnd) ? "" : "|main waits") +
                 (dc->QueryAbort() ? "|going on" : "");
        ::SendMessageW(shown->GetDlgItem(IDCANCEL)->m_hWnd, BM_CLICK, 0, 0);
        calls.push_back(dc->QueryAbort() ? "not stopped" : "stopped");
      }
    }
    if (CPreviewView* preview = GetParentFrame()->GetPreviewView(); preview && sendWhilePrinting) {
      ::PostMessageW(preview->m_hWnd, WM_COMMAND, sendWhilePrinting, 0);
      MSG message;
      while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
      }
      calls.push_back(GetParentFrame()->GetPreviewView() == preview ? "printed in the preview"
                                                                    : "preview gone");
      calls.push_back(dc->QueryAbort() ? "going on" : "stopped");
    }
    m_rect = rect;
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    RECT box{};
    const int kind = GetClipRgn(dc->m_hDC, region);
    GetRgnBox(region, &box);
    DeleteObject(region);
    clip = kind == 1 ? "region " + std::to_string(box.left) + "," + std::to_string(box.top) + "," +
                           std::to_string(box.right) + "," + std::to_string(box.bottom)
                     : "no region";
    CView::OnPrint(dc, info);
  }
  void OnEndPrinting(CDC*, CPrintInfo*) override { calls.push_back("end"); }

  void OnDraw(CDC* dc) override {
    if (!dc->IsPrinting())
      return;
    const CRect inner(m_rect.left + 10, m_rect.top + 10, m_rect.right - 11, m_rect.bottom - 11);
    const POINT frame[] = {{inner.left, inner.top},
                           {inner.right, inner.top},
                           {inner.right, inner.bottom},
                           {inner.left, inner.bottom},
                           {inner.left, inner.top}};
    dc->Polyline(frame, 5);
    dc->MoveTo(inner.left, inner.top);
    dc->LineTo(inner.right, inner.bottom);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 200, 100, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP block = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = memory.SelectObject(block);
    memory.FillSolidRect(0, 0, 200, 100, RGB(255, 0, 0));
    dc->BitBlt(400, 400, 200, 100, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
    DeleteObject(block);
  }

  CRect m_rect;
  DECLARE_MESSAGE_MAP()
};

std::vector<std::string> CPrintTestView::calls;
UINT CPrintTestView::lastPage = 0;
bool CPrintTestView::throwOnPage2 = false;
bool CPrintTestView::drawWithoutDc = false;
std::string CPrintTestView::clip;
UINT CPrintTestView::sendWhilePrinting = 0;
bool CPrintTestView::stopOnPage1 = false;
std::string CPrintTestView::status;

IMPLEMENT_DYNCREATE(CPrintTestView, CView)

BEGIN_MESSAGE_MAP(CPrintTestView, CView)
ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview)
END_MESSAGE_MAP()

// Records the state an update handler gives a command.
class ProbeCmdUI : public CCmdUI {
public:
  void Enable(BOOL on) override { enabled = on; }
  void SetCheck(int check) override { checked = check; }
  BOOL enabled = FALSE;
  int checked = -1;
};

class Printing : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(testApp().StartForTest());
    static CMultiDocTemplate* printTemplate = [] {
      auto* made = new CMultiDocTemplate(mfctest::IDR_TESTTYPE, RUNTIME_CLASS(mfctest::CTestDoc),
                                         RUNTIME_CLASS(mfctest::CTestChildFrame),
                                         RUNTIME_CLASS(CPrintTestView));
      testApp().AddDocTemplate(made);
      return made;
    }();
    spool::clearSpool();
    CPrintTestView::calls.clear();
    CPrintTestView::lastPage = 0;
    CPrintTestView::throwOnPage2 = false;
    CPrintTestView::drawWithoutDc = false;
    CPrintTestView::sendWhilePrinting = 0;
    CPrintTestView::stopOnPage1 = false;
    CPrintTestView::status.clear();
    log = folder.filePath("answers.log").toStdString();
    CDocument* document = printTemplate->OpenDocumentFile(nullptr);
    ASSERT_NE(document, nullptr);
    document->SetTitle(u"平面图");
    POSITION position = document->GetFirstViewPosition();
    view = dynamic_cast<CPrintTestView*>(document->GetNextView(position));
    ASSERT_NE(view, nullptr);
    pump(10);
  }
  void TearDown() override {
    testApp().CloseAllDocuments(FALSE);
    testApp().SelectPrinter(nullptr, nullptr, TRUE);
    lumdex::user::setResponderForTesting(nullptr, {});
    pump(10);
  }
  void answer(std::vector<std::u16string> lines) {
    answers = std::move(lines);
    lumdex::user::setResponderForTesting(&answers, log);
  }
  std::vector<std::string> logLines() const {
    std::ifstream text(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
      lines.push_back(line);
    return lines;
  }
  // The command as the frame receives it, routed to the active view.
  void command(UINT id) { view->GetParentFrame()->SendMessage(WM_COMMAND, id, 0); }
  CPreviewView* preview() const { return view->GetParentFrame()->GetPreviewView(); }
  QPrintPreviewWidget* previewWidget() const {
    QWidget* pane = preview() ? lumdex::widgets::widgetOf(preview()->m_hWnd) : nullptr;
    return pane ? pane->findChild<QPrintPreviewWidget*>() : nullptr;
  }
  QAction* previewAction(const QString& text) const {
    QWidget* pane = preview() ? lumdex::widgets::widgetOf(preview()->m_hWnd) : nullptr;
    if (!pane)
      return nullptr;
    for (QAction* action : pane->findChild<QToolBar*>()->actions())
      if (action->text() == text)
        return action;
    return nullptr;
  }
  int count(const std::string& call) const {
    return static_cast<int>(
        std::count(CPrintTestView::calls.begin(), CPrintTestView::calls.end(), call));
  }

  QTemporaryDir folder;
  std::string log;
  std::vector<std::u16string> answers;
  CPrintTestView* view = nullptr;
};

using PrintProtocol = Printing;
using PrintPreview = Printing;

// Whether a dark pixel lies within `slack` of (x, y).
bool darkNear(const QImage& image, int x, int y, int slack) {
  return spool::countPixels(image, QRect(x - slack, y - slack, 2 * slack + 1, 2 * slack + 1),
                            spool::isDark) > 0;
}

TEST_F(PrintProtocol, APrintedPageShowsTheViewAtItsPaperPlaces) {
  answer({u"OK Lumdex Test Printer"});
  command(ID_FILE_PRINT);
  EXPECT_EQ(CPrintTestView::calls,
            (std::vector<std::string>{"prepare", "begin", "prepareDC 1", "print 1 2380x3408",
                                      "prepareDC 2 stop", "end"}));
  EXPECT_EQ(CPrintTestView::clip, "no region");
  const std::vector<std::string> questions = logLines();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "Dialog\t打印\tLumdex Test Printer\\nLumdex Mono Printer");

  const QStringList files = spool::spooledFiles();
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(QFileInfo(files[0]).fileName().startsWith(QString::fromUtf16(u"平面图-")));
  const spool::PdfPage info = spool::pdfPage(files[0]);
  EXPECT_EQ(info.pages, 1);
  EXPECT_NEAR(info.size.width(), 595.3, 0.5);
  EXPECT_NEAR(info.size.height(), 841.9, 0.5);
  const QImage page = spool::renderPage(files[0], 1, 300, "print-protocol-page.png");
  ASSERT_FALSE(page.isNull());

  // The frame: paper pixels 60 and 2419 across, 60 and 3447 down (the diagonal crosses the
  // middle row and column elsewhere).
  for (const int x : {60, 2419})
    EXPECT_TRUE(darkNear(page, x, 1700, 1)) << x;
  for (const int y : {60, 3447})
    EXPECT_TRUE(darkNear(page, 300, y, 1)) << y;
  EXPECT_FALSE(darkNear(page, 64, 1700, 2));
  EXPECT_FALSE(darkNear(page, 300, 56, 2));
  // The diagonal from (60, 60) to (2419, 3447): along it, and nothing dark off it inside the
  // frame but the red block.
  const double dx = 2419 - 60;
  const double dy = 3447 - 60;
  const double length = std::hypot(dx, dy);
  for (int step = 1; step < 20; ++step) {
    const double t = step / 20.0;
    EXPECT_TRUE(darkNear(page, static_cast<int>(std::lround(60 + t * dx)),
                         static_cast<int>(std::lround(60 + t * dy)), 2))
        << t;
  }
  int stray = 0;
  for (int y = 70; y < 3437; y += 3)
    for (int x = 70; x < 2409; x += 3)
      if (spool::isDark(page.pixel(x, y)) && std::abs((x - 60) * dy - (y - 60) * dx) / length > 2)
        ++stray;
  EXPECT_EQ(stray, 0);
  // The red block covers paper pixels 450 to 649 across and 450 to 549 down.
  EXPECT_EQ(spool::countPixels(page, QRect(451, 451, 198, 98), spool::isRed), 198 * 98);
  EXPECT_EQ(spool::countPixels(page, QRect(440, 440, 220, 9), spool::isRed), 0);
  EXPECT_EQ(spool::countPixels(page, QRect(440, 551, 220, 9), spool::isRed), 0);
  EXPECT_EQ(spool::countPixels(page, QRect(651, 440, 9, 120), spool::isRed), 0);
  // Nothing within 50 pixels of the paper's edge.
  EXPECT_EQ(spool::markedNearEdges(page, 50), 0);
}

TEST_F(PrintProtocol, PagesRunUpToTheLastPageAndTheChoiceBecomesTheApplicationsPrinter) {
  CPrintTestView::lastPage = 3;
  answer({u"OK lumdex mono printer"});
  command(ID_FILE_PRINT);
  EXPECT_EQ(CPrintTestView::calls,
            (std::vector<std::string>{"prepare", "begin", "prepareDC 1", "print 1 2380x3408",
                                      "prepareDC 2", "print 2 2380x3408", "prepareDC 3",
                                      "print 3 2380x3408", "end"}));
  const QStringList files = spool::spooledFiles();
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(spool::pdfPage(files[0]).pages, 3);
  // The dialog's choice is the application's printer now: a direct print uses it, no dialog.
  PRINTDLGW pd{};
  ASSERT_TRUE(testApp().GetPrinterDeviceDefaults(&pd));
  CPrintDialog reader(FALSE);
  reader.m_pd.hDevNames = pd.hDevNames;
  EXPECT_EQ(reader.GetDeviceName(), CString(u"Lumdex Mono Printer"));
  EXPECT_EQ(reader.GetDriverName(), CString(u"WINSPOOL"));
  EXPECT_EQ(reader.GetPortName(), CString(u"FAKE:"));
  reader.m_pd.hDevNames = nullptr;
  spool::clearSpool();
  CPrintTestView::calls.clear();
  const std::size_t asked = logLines().size();
  answer({});
  command(ID_FILE_PRINT_DIRECT);
  EXPECT_EQ(logLines().size(), asked) << "no dialog";
  EXPECT_EQ(CPrintTestView::calls.front(), "prepare direct");
  ASSERT_EQ(spool::spooledFiles().size(), 1);
}

TEST_F(PrintProtocol, ACancelledDialogPrintsNothing) {
  answer({u"Cancel"});
  command(ID_FILE_PRINT);
  EXPECT_EQ(CPrintTestView::calls, (std::vector<std::string>{"prepare"}));
  EXPECT_TRUE(spool::spooledFiles().isEmpty());
  // A printer the list lacks cancels too.
  CPrintTestView::calls.clear();
  answer({u"OK No Such Printer"});
  command(ID_FILE_PRINT);
  EXPECT_EQ(CPrintTestView::calls, (std::vector<std::string>{"prepare"}));
  EXPECT_TRUE(spool::spooledFiles().isEmpty());
  // Preparation without a printer device context starts nothing.
  CPrintTestView::calls.clear();
  CPrintTestView::drawWithoutDc = true;
  command(ID_FILE_PRINT);
  EXPECT_EQ(CPrintTestView::calls, (std::vector<std::string>{"prepare"}));
}

TEST_F(PrintProtocol, AnExceptionLeavingOnPrintAbortsTheJob) {
  CPrintTestView::lastPage = 3;
  CPrintTestView::throwOnPage2 = true;
  AfxSetExceptionReporter([](const char*, CException*) {});
  answer({u"OK"});
  command(ID_FILE_PRINT);
  AfxSetExceptionReporter(nullptr);
  EXPECT_EQ(CPrintTestView::calls,
            (std::vector<std::string>{"prepare", "begin", "prepareDC 1", "print 1 2380x3408",
                                      "prepareDC 2", "print 2 2380x3408", "end"}));
  EXPECT_TRUE(spool::spooledFiles().isEmpty()) << "the aborted job leaves no file";
  EXPECT_TRUE(QDir(spool::spoolFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// While the pages are drawn the job's status window names the document and the printer and the
// main window waits; its 取消 stops the job after the page: no later page is drawn, nothing is
// printed, no failure is reported, and the main window takes input again.
TEST_F(PrintProtocol, TheStatusWindowStopsTheJob) {
  CPrintTestView::lastPage = 3;
  CPrintTestView::stopOnPage1 = true;
  answer({u"OK Lumdex Test Printer"});
  command(ID_FILE_PRINT);
  EXPECT_EQ(CPrintTestView::status, "平面图|在 Lumdex Test Printer|shown|main waits|going on");
  EXPECT_EQ(CPrintTestView::calls,
            (std::vector<std::string>{"prepare", "begin", "prepareDC 1", "print 1 2380x3408",
                                      "stopped", "end"}));
  EXPECT_EQ(logLines().size(), 1u) << "the print dialog only";
  EXPECT_TRUE(spool::spooledFiles().isEmpty());
  EXPECT_TRUE(QDir(spool::spoolFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_EQ(CPrintingDialog::Shown(), nullptr);
  EXPECT_TRUE(::IsWindowEnabled(AfxGetMainWnd()->m_hWnd));
  // The next job prints whole.
  CPrintTestView::stopOnPage1 = false;
  CPrintTestView::lastPage = 1;
  answer({u"OK Lumdex Test Printer"});
  command(ID_FILE_PRINT);
  EXPECT_EQ(spool::spooledFiles().size(), 1);
}

TEST_F(PrintProtocol, PrintSetupAndTheDialogKeepAUserSize) {
  // A user size chosen elsewhere (as the page set-up does) is kept by the dialog's OK.
  DEVMODEW mode{};
  mode.dmSize = sizeof(DEVMODEW);
  mode.dmFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_ORIENTATION;
  mode.dmPaperSize = DMPAPER_USER;
  mode.dmPaperLength = 2970;
  mode.dmPaperWidth = 2100;
  mode.dmOrientation = DMORIENT_LANDSCAPE;
  ASSERT_EQ(DocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(u"Lumdex Test Printer"), &mode,
                                &mode, DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  HGLOBAL names = AfxMakeDevNames(u"WINSPOOL", u"Lumdex Test Printer", u"FAKE:", TRUE);
  HGLOBAL block = AfxMakeDevMode(mode);
  testApp().SelectPrinter(names, block, TRUE);
  answer({u"OK"});
  testApp().OnFilePrintSetup();
  const std::vector<std::string> questions = logLines();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].substr(0, 20), "Dialog\t打印设置\t");
  EXPECT_EQ(GlobalSize(names), 0u) << "the old blocks were freed";
  PRINTDLGW pd{};
  ASSERT_TRUE(testApp().GetPrinterDeviceDefaults(&pd));
  EXPECT_NE(pd.hDevMode, block);
  const auto* chosen = static_cast<const DEVMODEW*>(GlobalLock(pd.hDevMode));
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->dmPaperSize, DMPAPER_USER);
  EXPECT_EQ(chosen->dmPaperLength, 2970);
  EXPECT_EQ(chosen->dmPaperWidth, 2100);
  EXPECT_EQ(chosen->dmOrientation, DMORIENT_LANDSCAPE);
  GlobalUnlock(pd.hDevMode);
  // Printed on that printer, the page is a landscape A4.
  answer({u"OK"});
  command(ID_FILE_PRINT);
  const QStringList files = spool::spooledFiles();
  ASSERT_EQ(files.size(), 1);
  EXPECT_NEAR(spool::pdfPage(files[0]).size.width(), 841.9, 0.5);
  // The application's printer device context, and damaged blocks refused.
  CDC dc;
  ASSERT_TRUE(testApp().CreatePrinterDC(dc));
  EXPECT_EQ(dc.GetDeviceCaps(PHYSICALWIDTH), 3508);
  HGLOBAL damaged = GlobalAlloc(GHND, sizeof(DEVNAMES) + 4);
  auto* head = static_cast<DEVNAMES*>(GlobalLock(damaged));
  *head = DEVNAMES{4, 200, 4, 0};
  GlobalUnlock(damaged);
  EXPECT_EQ(AfxCreateDC(damaged, nullptr), nullptr);
  GlobalFree(damaged);
}

TEST_F(PrintPreview, ShowsThePagesAsPrintedAndStartsNoJob) {
  answer({});
  command(ID_FILE_PRINT_PREVIEW);
  ASSERT_NE(preview(), nullptr);
  QPrintPreviewWidget* widget = previewWidget();
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(CPrintTestView::calls,
            (std::vector<std::string>{"prepare preview", "begin", "prepareDC 1",
                                      "print 1 2380x3408", "prepareDC 2 stop"}));
  EXPECT_TRUE(logLines().empty()) << "no dialog";
  // The output device context reports the printable area as its clip region.
  EXPECT_EQ(CPrintTestView::clip, "region 0,0,2380,3408");
  EXPECT_EQ(widget->pageCount(), 1);
  EXPECT_FALSE(previewAction(QStringLiteral("下一页"))->isVisible());
  EXPECT_TRUE(previewAction(QStringLiteral("缩小"))->isVisible());
  // The view's place is the preview's; 57609 shows checked.
  EXPECT_FALSE(::IsWindowVisible(view->m_hWnd));
  ProbeCmdUI state;
  state.m_nID = ID_FILE_PRINT_PREVIEW;
  state.DoUpdate(view->GetParentFrame(), FALSE);
  EXPECT_EQ(state.checked, 1);

  // The page as the widget shows it, fit to the widget: the white page on its background.
  widget->fitInView();
  pump(20);
  // Rendered once, for the size the fitted page is shown at.
  EXPECT_EQ(count("print 1 2380x3408"), 1);
  const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QRect pageRect;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (spool::isWhite(shot.pixel(x, y)))
        pageRect |= QRect(x, y, 1, 1);
  ASSERT_GT(pageRect.width(), 100);
  EXPECT_NEAR(pageRect.width() * 3508.0 / pageRect.height(), 2480, 2480 * 0.02);
  shot.save(QDir(spool::outputFolder()).filePath("print-preview-page.png"));
  // Paper pixels (at 300 dpi) to the shot's.
  const double scale = pageRect.width() / 2480.0;
  auto at = [&](double x, double y) {
    return QPoint(static_cast<int>(pageRect.left() + x * scale),
                  static_cast<int>(pageRect.top() + y * scale));
  };
  const int slack = std::max(2, static_cast<int>(std::lround(pageRect.width() * 0.02)));
  for (const QPoint point : {at(60, 1700), at(2419, 1700), at(300, 60), at(300, 3447),
                             at(60 + 0.5 * 2359, 60 + 0.5 * 3387)})
    EXPECT_TRUE(darkNear(shot, point.x(), point.y(), slack)) << point.x() << "," << point.y();
  const QPoint red = at(550, 500);
  EXPECT_TRUE(spool::isRed(shot.pixel(red))) << red.x() << "," << red.y();
  for (const QPoint point : {at(1200, 2600), at(600, 2000), at(1800, 600)})
    EXPECT_TRUE(spool::isWhite(shot.pixel(point))) << point.x() << "," << point.y();

  // Zooming reuses the rendered page.
  const std::size_t calls = CPrintTestView::calls.size();
  previewAction(QStringLiteral("放大"))->trigger();
  pump(10);
  previewAction(QStringLiteral("缩小"))->trigger();
  pump(10);
  EXPECT_EQ(CPrintTestView::calls.size(), calls);
  // Closed: printing ends once, the view is back, and no file was written.
  previewAction(QStringLiteral("关闭"))->trigger();
  pump(10);
  EXPECT_EQ(preview(), nullptr);
  EXPECT_EQ(count("begin"), 1);
  EXPECT_EQ(count("end"), 1);
  EXPECT_TRUE(::IsWindowVisible(view->m_hWnd));
  EXPECT_EQ(view->GetParentFrame()->GetActiveView(), view);
  EXPECT_EQ(::GetDlgCtrlID(view->m_hWnd), static_cast<int>(AFX_IDW_PANE_FIRST));
  EXPECT_TRUE(QDir(spool::spoolFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(PrintPreview, PagesNavigateAndPrintLeavesThePreview) {
  CPrintTestView::lastPage = 3;
  command(ID_FILE_PRINT_PREVIEW);
  QPrintPreviewWidget* widget = previewWidget();
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->pageCount(), 3);
  EXPECT_EQ(count("print 1 2380x3408") + count("print 2 2380x3408") + count("print 3 2380x3408"),
            3);
  EXPECT_TRUE(previewAction(QStringLiteral("下一页"))->isVisible());
  previewAction(QStringLiteral("下一页"))->trigger();
  pump(10);
  EXPECT_EQ(widget->currentPage(), 2);
  previewAction(QStringLiteral("上一页"))->trigger();
  pump(10);
  EXPECT_EQ(widget->currentPage(), 1);
  // 打印 closes the preview and prints through the view's own command.
  CPrintTestView::calls.clear();
  answer({u"OK"});
  previewAction(QStringLiteral("打印"))->trigger();
  pump(10);
  EXPECT_EQ(preview(), nullptr);
  EXPECT_EQ(CPrintTestView::calls.front(), "end");
  EXPECT_EQ(CPrintTestView::calls[1], "prepare");
  EXPECT_EQ(spool::spooledFiles().size(), 1);
}

TEST_F(PrintPreview, EscapeClosesThePreview) {
  command(ID_FILE_PRINT_PREVIEW);
  QPrintPreviewWidget* widget = previewWidget();
  ASSERT_NE(widget, nullptr);
  // Other keys leave it open; Escape from the pages, which have the focus, closes it.
  QTest::keyClick(widget, Qt::Key_A);
  pump(10);
  ASSERT_NE(preview(), nullptr);
  QTest::keyClick(widget, Qt::Key_Escape);
  pump(10);
  EXPECT_EQ(preview(), nullptr);
  EXPECT_EQ(count("end"), 1);
  EXPECT_TRUE(::IsWindowVisible(view->m_hWnd));
}

TEST_F(PrintPreview, AnExceptionWhileRenderingEndsThePreview) {
  CPrintTestView::lastPage = 3;
  CPrintTestView::throwOnPage2 = true;
  AfxSetExceptionReporter([](const char*, CException*) {});
  command(ID_FILE_PRINT_PREVIEW);
  AfxSetExceptionReporter(nullptr);
  EXPECT_EQ(preview(), nullptr);
  EXPECT_EQ(count("begin"), 1);
  EXPECT_EQ(count("end"), 1);
  EXPECT_TRUE(::IsWindowVisible(view->m_hWnd));
  EXPECT_EQ(view->GetParentFrame()->GetActiveView(), view);
}

// The rendering runs the messages between its parts: the preview's commands wait for its end;
// 关闭 stops the page drawn now (the view sees it from the page's context) and no other page is
// drawn.
TEST_F(PrintPreview, CommandsWhileRenderingWaitForItsEnd) {
  CPrintTestView::lastPage = 3;
  CPrintTestView::sendWhilePrinting = AFX_ID_PREVIEW_CLOSE;
  command(ID_FILE_PRINT_PREVIEW);
  CPrintTestView::sendWhilePrinting = 0;
  EXPECT_EQ(count("printed in the preview"), 1);
  EXPECT_EQ(count("stopped"), 1);
  EXPECT_EQ(count("print 2 2380x3408"), 0);
  EXPECT_EQ(count("end"), 0);
  pump(10);
  EXPECT_EQ(preview(), nullptr);
  EXPECT_EQ(count("end"), 1);
  EXPECT_TRUE(::IsWindowVisible(view->m_hWnd));
}

// While the pages are drawn the print's status window shows, the main window staying usable; its
// 取消 stops the page and the pages after it, the preview stays without drawing them again, and
// 关闭 then closes it.
TEST_F(PrintPreview, TheStatusWindowStopsThePages) {
  CPrintTestView::lastPage = 3;
  CPrintTestView::stopOnPage1 = true;
  command(ID_FILE_PRINT_PREVIEW);
  ASSERT_NE(preview(), nullptr);
  EXPECT_EQ(CPrintTestView::status.rfind("平面图|在 ", 0), 0u) << CPrintTestView::status;
  EXPECT_NE(CPrintTestView::status.find("|shown|going on"), std::string::npos)
      << CPrintTestView::status;
  EXPECT_EQ(count("stopped"), 1);
  EXPECT_EQ(count("print 1 2380x3408"), 1);
  EXPECT_EQ(count("print 2 2380x3408"), 0);
  EXPECT_EQ(CPrintingDialog::Shown(), nullptr);
  EXPECT_TRUE(preview()->Stopped());
  // A new fit renders nothing again.
  previewWidget()->fitInView();
  previewAction(QStringLiteral("放大"))->trigger();
  pump(20);
  EXPECT_EQ(count("print 1 2380x3408"), 1);
  previewAction(QStringLiteral("关闭"))->trigger();
  pump(10);
  EXPECT_EQ(preview(), nullptr);
  EXPECT_EQ(count("end"), 1);
  EXPECT_TRUE(::IsWindowVisible(view->m_hWnd));
}

TEST_F(PrintPreview, ClosingTheFrameEndsThePreviewOnce) {
  command(ID_FILE_PRINT_PREVIEW);
  ASSERT_NE(preview(), nullptr);
  // A second preview of the same frame does not start.
  command(ID_FILE_PRINT_PREVIEW);
  EXPECT_EQ(count("prepare preview"), 1);
  view->GetParentFrame()->SendMessage(WM_CLOSE);
  pump(10);
  EXPECT_EQ(count("begin"), 1);
  EXPECT_EQ(count("end"), 1);
  EXPECT_TRUE(spool::spooledFiles().isEmpty());
}

} // namespace
