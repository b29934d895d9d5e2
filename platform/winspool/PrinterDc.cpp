// Printer device contexts: a GDI device context over a printer's page, and the job calls.

#include "platform/winspool/WinSpool.h"

#include "platform/fonts/WinDeviceContext.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinPaintTarget.h"
#include "platform/win32/text/WinCase.h"
#include "platform/winspool/WinPrintDevice.h"
#include "platform/winspool/internal/Backend.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using lumdex::winspool::PageSetup;
using lumdex::winspool::Paper;
using lumdex::winspool::Printer;
using lumdex::winspool::PrinterPtr;

// Job ids of the process.
int lastJobId = 0;

// The page's printable area and the paper around it, in dots.
struct PageGeometry {
  int physicalWidth;
  int physicalHeight;
  int offsetX;
  int offsetY;
  int printableWidth;
  int printableHeight;
};

// The margins are used as left, top, right and bottom, with negative ones counted as 0. A width of
// 4960 with 100 on both sides leaves 4760 printable. A width of 1000 with 700 left and 500 right
// gives offset 700 and printable width 0.
PageGeometry geometryOf(const PageSetup& page) {
  PageGeometry geometry{};
  geometry.physicalWidth = page.physicalWidth();
  geometry.physicalHeight = page.physicalHeight();
  const std::array<int, 4> margins = page.margins();
  // Margins wider than the paper leave an empty printable area, never a negative one.
  geometry.offsetX = std::clamp(margins[0], 0, geometry.physicalWidth);
  geometry.offsetY = std::clamp(margins[1], 0, geometry.physicalHeight);
  geometry.printableWidth =
      std::max(0, geometry.physicalWidth - geometry.offsetX - std::max(0, margins[2]));
  geometry.printableHeight =
      std::max(0, geometry.physicalHeight - geometry.offsetY - std::max(0, margins[3]));
  return geometry;
}

// Puts the origin at the corner of the printable area, where GDI has it. The reset drops what the
// previous page's drawing left behind, and the translation must precede the clip, whose rectangle
// is in translated coordinates. The painter must be active.
void preparePainter(QPainter& painter, const PageGeometry& geometry) {
  painter.resetTransform();
  painter.translate(geometry.offsetX, geometry.offsetY);
  painter.setClipRect(QRect(0, 0, geometry.printableWidth, geometry.printableHeight));
}

// Moves between three states: no job, a job between pages, and a job inside a page. `m_job` is set
// from startDoc() to endDoc() or abort(). The painter becomes active with the first page and stays
// so across pages until the job ends.
class PrinterTarget : public lumdex::gdi::PainterTarget {
public:
  PrinterTarget(PrinterPtr printer, const DEVMODEW* devMode) : m_printer(std::move(printer)) {
    reset(devMode);
  }
  // A page of its own whose jobs are written to a PDF file (none with an empty path).
  PrinterTarget(PrinterPtr printer, const DEVMODEW* devMode, std::u16string file)
      : m_printer(std::move(printer)), m_file(std::move(file)), m_toFile(true) {
    reset(devMode);
  }
  // A device context deleted in the middle of a job drops that job. This also ends the painter
  // while the job's device still exists.
  ~PrinterTarget() override { abort(); }

  // The page is derived from the merged device mode, so the two change together. The device itself
  // is not touched: startPage() applies the new page.
  void reset(const DEVMODEW* devMode) {
    m_devMode = lumdex::winspool::mergeDevMode(*m_printer, devMode);
    m_page = lumdex::winspool::pageOf(*m_printer, m_devMode);
  }

  const PageSetup& page() const { return m_page; }
  ABORTPROC abortProc = nullptr;
  bool inJob() const { return m_job != nullptr; }
  bool inPage() const { return m_inPage; }

  // Null outside startPage() and endPage(), even though the painter stays active between pages.
  QPainter* painter() override { return m_inPage && m_painter.isActive() ? &m_painter : nullptr; }

  bool deviceCaps(int index, int& value) const override {
    const PageGeometry geometry = geometryOf(m_page);
    switch (index) {
    case TECHNOLOGY:
      value = DT_RASPRINTER;
      return true;
    case HORZSIZE:
      // Millimetres are dots * 25.4 / resolution, kept in integers and rounded down: 4760 dots at
      // 600 dpi give 4760 * 254 / 6000 = 201.
      value = geometry.printableWidth * 254 / (m_page.resolution * 10);
      return true;
    case VERTSIZE:
      value = geometry.printableHeight * 254 / (m_page.resolution * 10);
      return true;
    case HORZRES:
      value = geometry.printableWidth;
      return true;
    case VERTRES:
      value = geometry.printableHeight;
      return true;
    case BITSPIXEL:
      value = 24;
      return true;
    case PLANES:
      value = 1;
      return true;
    case NUMCOLORS:
      // GDI's answer for devices of more than 8 bits per pixel.
      value = -1;
      return true;
    case RASTERCAPS:
      value = RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
      return true;
    case LOGPIXELSX:
    case LOGPIXELSY:
      value = m_page.resolution;
      return true;
    case SIZEPALETTE:
      value = 0;
      return true;
    case PHYSICALWIDTH:
      value = geometry.physicalWidth;
      return true;
    case PHYSICALHEIGHT:
      value = geometry.physicalHeight;
      return true;
    case PHYSICALOFFSETX:
      value = geometry.offsetX;
      return true;
    case PHYSICALOFFSETY:
      value = geometry.offsetY;
      return true;
    default:
      return false;
    }
  }

  int startDoc(const DOCINFOW& info) {
    if (m_job)
      return SP_ERROR;
    const std::u16string_view document =
        info.lpszDocName ? std::u16string_view(info.lpszDocName) : std::u16string_view();
    // A file target without a path can be measured but not printed: it gets no job, and the call
    // fails.
    if (m_toFile)
      m_job = m_file.empty() ? nullptr : lumdex::winspool::makePdfFileJob(m_file, m_page, document);
    else
      m_job = lumdex::winspool::backend().startJob(*m_printer, m_page, document);
    if (!m_job)
      return SP_ERROR;
    m_pages = 0;
    // Counted up only once a job exists, so the first id is 1 and failed starts use none.
    return ++lastJobId;
  }

  int startPage() {
    if (!m_job || m_inPage)
      return SP_ERROR;
    QPrinter& device = m_job->device();
    // The first page sets up the device before begin(), which starts the output. Later pages keep
    // the painter active and only ask the device for a new page. If either fails, the job stays
    // open for another try or an abort.
    if (!m_painter.isActive()) {
      lumdex::winspool::setUpDevice(device, m_page);
      if (!m_painter.begin(&device))
        return SP_ERROR;
    } else {
      // A device mode reset between pages takes effect on the next page.
      lumdex::winspool::setPageLayout(device, m_page);
      if (!device.newPage())
        return SP_ERROR;
    }
    preparePainter(m_painter, geometryOf(m_page));
    m_inPage = true;
    return 1;
  }

  // Only marks the page as ended. The device finishes it when the next startPage() calls newPage()
  // or when the painter ends.
  int endPage() {
    if (!m_inPage)
      return SP_ERROR;
    m_inPage = false;
    ++m_pages;
    return 1;
  }

  int endDoc() {
    if (!m_job)
      return SP_ERROR;
    if (m_inPage)
      endPage();
    // An active painter means that at least one page was started. Without one, the job is
    // discarded and the call still succeeds. Otherwise the painter must end before finish(), and a
    // failure of either discards the job and returns SP_ERROR.
    const bool printed = m_painter.isActive();
    // A job without pages writes nothing; one whose device failed at its end goes nowhere.
    bool finished = true;
    if (printed && m_painter.end())
      finished = m_job->finish();
    else if (printed)
      finished = false;
    if (!printed || !finished)
      m_job->discard();
    m_job.reset();
    return finished ? 1 : SP_ERROR;
  }

  int abort() {
    if (!m_job)
      return SP_ERROR;
    // cancel() has to come before end(), which would otherwise complete the output. The painter
    // ends before the job is released because it draws on the job's device.
    if (m_painter.isActive()) {
      m_job->cancel();
      m_painter.end();
    }
    m_job->discard();
    m_job.reset();
    m_inPage = false;
    return 1;
  }

private:
  PrinterPtr m_printer;
  std::u16string m_file;
  // Kept apart from `m_file`, because an empty path still means a file target; judging by the path
  // alone would send such jobs to the backend.
  bool m_toFile = false;
  DEVMODEW m_devMode{};
  PageSetup m_page;
  std::unique_ptr<lumdex::winspool::Job> m_job;
  // Declared after `m_job`, so it is destroyed before the job whose device it uses.
  QPainter m_painter;
  bool m_inPage = false;
  int m_pages = 0;
};

// Null for an unknown handle and for device contexts of another kind. The pointer does not keep
// the context alive, so use it only while `hdc` exists.
PrinterTarget* printerTargetOf(HDC hdc) {
  const std::shared_ptr<lumdex::DeviceContext> context = lumdex::deviceContextOf(hdc);
  return context ? dynamic_cast<PrinterTarget*>(context->target.get()) : nullptr;
}

} // namespace

// Accepts a null driver or "WINSPOOL" in any letter case. The third argument is ignored, and a
// null device counts as an unknown printer.
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR, const DEVMODEW* devMode) {
  if (driver && lumdex::compareNoCase(driver, -1, u"WINSPOOL", -1) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  PrinterPtr printer = device ? lumdex::winspool::findPrinter(device) : nullptr;
  if (!printer) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  return lumdex::gdi::createDC(std::make_unique<PrinterTarget>(std::move(printer), devMode));
}

HDC lumdex::winspool::CreatePdfFileDC(LPCWSTR deviceName, const DEVMODEW& devMode, int dotsPerInch,
                                      LPCWSTR path) {
  // Zero is refused as well as negative values; the resolution is a divisor when deviceCaps()
  // computes millimetres.
  if (devMode.dmPaperWidth <= 0 || devMode.dmPaperLength <= 0 || dotsPerInch <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A printer of one paper, the device mode's, without hardware margins.
  auto printer = std::make_shared<Printer>();
  printer->name = deviceName ? deviceName : u"";
  printer->port = u"FILE:";
  printer->resolution = dotsPerInch;
  Paper paper;
  paper.code = DMPAPER_USER;
  paper.width = devMode.dmPaperWidth;
  paper.length = devMode.dmPaperLength;
  printer->papers.push_back(paper);
  // Works on a copy, so the caller's structure stays unchanged. The dmFields bits declare which
  // members hold values, and DMPAPER_USER matches the code of the single paper added above.
  DEVMODEW mode = devMode;
  mode.dmSize = sizeof(DEVMODEW);
  mode.dmFields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_ORIENTATION;
  mode.dmPaperSize = DMPAPER_USER;
  return lumdex::gdi::createDC(std::make_unique<PrinterTarget>(std::move(printer), &mode,
                                                               std::u16string(path ? path : u"")));
}

// Refused inside a page but allowed between the pages of a running job, where the next StartPage
// picks up the change.
HDC ResetDCW(HDC hdc, const DEVMODEW* devMode) {
  PrinterTarget* target = printerTargetOf(hdc);
  if (!target || target->inPage()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  target->reset(devMode);
  return hdc;
}

int StartDocW(HDC hdc, const DOCINFOW* info) {
  PrinterTarget* target = printerTargetOf(hdc);
  if (!target || !info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  return target->startDoc(*info);
}

int StartPage(HDC hdc) {
  PrinterTarget* target = printerTargetOf(hdc);
  return target ? target->startPage() : SP_ERROR;
}

int EndPage(HDC hdc) {
  PrinterTarget* target = printerTargetOf(hdc);
  return target ? target->endPage() : SP_ERROR;
}

int EndDoc(HDC hdc) {
  PrinterTarget* target = printerTargetOf(hdc);
  return target ? target->endDoc() : SP_ERROR;
}

int AbortDoc(HDC hdc) {
  PrinterTarget* target = printerTargetOf(hdc);
  return target ? target->abort() : SP_ERROR;
}

int SetAbortProc(HDC hdc, ABORTPROC proc) {
  PrinterTarget* target = printerTargetOf(hdc);
  if (!target) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  target->abortProc = proc;
  return 1;
}

// Without a procedure the answer is TRUE, which means carry on. FALSE does not end the job by
// itself; the caller has to do that.
BOOL QueryAbort(HDC hdc, DWORD) {
  const PrinterTarget* target = printerTargetOf(hdc);
  return target && target->abortProc ? target->abortProc(hdc, 0) : TRUE;
}

// Finds the page behind the handle and passes it to the overload that takes a page. For a handle
// that is no printer's, the device stays untouched.
bool lumdex::winspool::setUpDevice(QPrinter& device, HDC printerDc) {
  const PrinterTarget* target = printerTargetOf(printerDc);
  if (!target)
    return false;
  setUpDevice(device, target->page());
  return true;
}

// Gives a caller's own painter the same origin and clip that startPage() sets on the target's
// painter.
bool lumdex::winspool::preparePage(QPainter& painter, HDC printerDc) {
  const PrinterTarget* target = printerTargetOf(printerDc);
  if (!target)
    return false;
  preparePainter(painter, geometryOf(target->page()));
  return true;
}
