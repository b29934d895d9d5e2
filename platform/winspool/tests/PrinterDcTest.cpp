// Printer device contexts: their measures, jobs, files and what lands on the paper.

#include "platform/winspool/WinSpool.h"

#include "platform/gdi/WinGdi.h"
#include "platform/winspool/internal/Backend.h"
#include "platform/winspool/testsupport/SpoolerTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QPaintEngine>
#include <QPrinter>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace spool = lumdex::winspool::test;

// Checks the GDI printing calls on printer and PDF file device contexts by printing small jobs and
// reading back what they leave: device capabilities, files on disk and pixels of rendered PDF
// pages. The tests share one spool folder, which the fixture empties before each test so that file
// counts start at zero. A job runs StartDocW, StartPage, drawing, EndPage and EndDoc, and ResetDCW
// may change the paper between pages but not inside one. Where a failing device or a changing
// printer list is needed, DoubleBackend replaces the fake spooler and its jobs count how they
// ended.
const char16_t* const kColorPrinter = u"Lumdex Test Printer";
const char16_t* const kMonoPrinter = u"Lumdex Mono Printer";

class PrinterDc : public ::testing::Test {
protected:
  // Googletest skips the test body after a fatal failure here, so without a spool folder nothing
  // is cleared and nothing is printed.
  void SetUp() override {
    ASSERT_FALSE(spool::spoolFolder().isEmpty());
    spool::clearSpool();
  }
};

// Fills in a complete device mode for the printer from just a paper and an orientation. The same
// structure goes in and comes out, and dmFields names the two members that DocumentPropertiesW has
// to take from the input. The check is an EXPECT because googletest's ASSERT macros need a
// function that returns void.
DEVMODEW devModeOf(const char16_t* printer, short paper, short orientation) {
  DEVMODEW mode{};
  mode.dmSize = sizeof(DEVMODEW);
  mode.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
  mode.dmPaperSize = paper;
  mode.dmOrientation = orientation;
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(printer), &mode, &mode,
                                DM_IN_BUFFER | DM_OUT_BUFFER),
            1);
  return mode;
}

// One job of one page drawn by `draw`.
template <class Draw>
void printPage(HDC dc, const char16_t* document, Draw draw) {
  // The null output name leaves the destination to the device context: the spool folder for a
  // printer, the given path for a PDF file device.
  DOCINFOW info{sizeof(DOCINFOW), document, nullptr, nullptr, 0};
  // A failed ASSERT returns from this helper only. The calling test carries on, possibly with the
  // job still open, so its later checks may fail as a consequence.
  ASSERT_GT(StartDocW(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  draw(dc);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
}

// FillRect leaves out the right and bottom edges, so a rectangle of 0, 0, 10, 10 covers exactly 10
// by 10 dots. The brush belongs to this function and is deleted once the fill is done.
void fillRect(HDC dc, RECT rect, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

TEST_F(PrinterDc, MeasuresFollowPaperAndOrientation) {
  // Expected sizes are in dots at 300 per inch. A4 is 210 mm wide, 210 / 25.4 * 300 = 2480 dots,
  // and the margin of 50 on both sides leaves 2480 - 100 = 2380 for HORZRES. Landscape swaps the
  // two sides of the sheet, while the margins stay at 50.
  const struct {
    short paper;
    short orientation;
    int physicalWidth, physicalHeight, horzres, vertres;
  } rows[] = {
      {DMPAPER_A4, DMORIENT_PORTRAIT, 2480, 3508, 2380, 3408},
      {DMPAPER_A4, DMORIENT_LANDSCAPE, 3508, 2480, 3408, 2380},
      {DMPAPER_A3, DMORIENT_PORTRAIT, 3508, 4961, 3408, 4861},
      {DMPAPER_LETTER, DMORIENT_PORTRAIT, 2550, 3300, 2450, 3200},
  };
  HDC dc = CreateDCW(u"WINSPOOL", kColorPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  // GetClipRgn copies into a region that must already exist, so one is made here and reused for
  // every row. Its own extent does not matter.
  HRGN region = CreateRectRgn(0, 0, 1, 1);
  for (const auto& row : rows) {
    // Packs both values into one number for the failure message: A4 is 9 and landscape is 2, which
    // gives 92.
    SCOPED_TRACE(row.paper * 10 + row.orientation);
    const DEVMODEW mode = devModeOf(kColorPrinter, row.paper, row.orientation);
    // A successful reset returns the same handle, so one device context serves all the rows and
    // each row also proves that nothing of the previous paper sticks.
    ASSERT_EQ(ResetDCW(dc, &mode), dc);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), row.physicalWidth);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), row.physicalHeight);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 50);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 50);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), row.horzres);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), row.vertres);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 24);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    // No clip region; the clip box is the printable area.
    EXPECT_EQ(GetClipRgn(dc, region), 0);
    RECT box{};
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, row.horzres);
    EXPECT_EQ(box.bottom, row.vertres);
  }
  DeleteObject(region);
  EXPECT_TRUE(DeleteDC(dc));
  // Measuring starts no job.
  EXPECT_TRUE(spool::spooledFiles().isEmpty());
  // Hidden files are listed as well, so a partial file started under a dot name would be noticed
  // too.
  EXPECT_TRUE(QDir(spool::spoolFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(PrinterDc, RefusesCallsOutOfOrderAndOtherDevices) {
  EXPECT_EQ(CreateDCW(u"WINSPOOL", u"No Such Printer", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  // The driver name has to fit as well: a known printer under DISPLAY is refused, while the null
  // driver name below is accepted together with a printer name in another case.
  EXPECT_EQ(CreateDCW(u"DISPLAY", kColorPrinter, nullptr, nullptr), nullptr);
  HDC dc = CreateDCW(nullptr, u"lumdex test printer", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  // Before StartDocW there is no job, so each of the four calls that continue or end one has to
  // report SP_ERROR.
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_EQ(AbortDoc(dc), SP_ERROR);
  DOCINFOW info{sizeof(DOCINFOW), u"order", nullptr, nullptr, 0};
  const int job = StartDocW(dc, &info);
  EXPECT_GT(job, 0);
  EXPECT_EQ(StartDocW(dc, &info), SP_ERROR) << "one job at a time";
  EXPECT_GT(StartPage(dc), 0);
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  const DEVMODEW mode = devModeOf(kColorPrinter, DMPAPER_A3, DMORIENT_PORTRAIT);
  // The refused reset must leave the open page usable, which the successful EndPage and EndDoc
  // after it show.
  EXPECT_EQ(ResetDCW(dc, &mode), nullptr) << "not inside a page";
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
  // Job numbers grow from one job to the next on the same device context, even though this one is
  // aborted right away.
  EXPECT_GT(StartDocW(dc, &info), job);
  EXPECT_GT(AbortDoc(dc), 0);
  DeleteDC(dc);
  // A memory device context is no printer.
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_EQ(StartDocW(memory, &info), SP_ERROR);
  EXPECT_EQ(ResetDCW(memory, &mode), nullptr);
  DeleteDC(memory);
  // Two jobs were started, but just the first reached EndDoc; its page without any drawing still
  // makes a file. The aborted job and the refused calls add none.
  EXPECT_EQ(spool::spooledFiles().size(), 1);
}

TEST_F(PrinterDc, JobsBecomeFilesNamedAfterTheirDocument) {
  HDC dc = CreateDCW(u"WINSPOOL", kColorPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  auto dot = [](HDC page) { fillRect(page, RECT{0, 0, 10, 10}, RGB(0, 0, 0)); };
  printPage(dc, u"plan.dwg", dot);
  printPage(dc, u"plan.dwg", dot);
  // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
  // and d is one. The slash, the backslash and the control character each have to become an
  // underscore, giving a_b_c_d.
  printPage(dc,
            u"a/b\\c\x01"
            u"d",
            dot);
  printPage(dc, u"", dot);
  printPage(dc, std::u16string(150, u'a').c_str(), dot);
  printPage(dc, std::u16string(150, u'图').c_str(), dot);
  // A drawn page of an aborted job leaves nothing; neither does a device context deleted inside
  // a job.
  DOCINFOW info{sizeof(DOCINFOW), u"aborted", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  dot(dc);
  ASSERT_GT(EndPage(dc), 0);
  EXPECT_GT(AbortDoc(dc), 0);
  ASSERT_GT(StartDocW(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  dot(dc);
  // The page and the job are both still open here, so DeleteDC itself has to drop the job and its
  // partial file.
  DeleteDC(dc);

  const QStringList files = spool::spooledFiles();
  // Six jobs ended with EndDoc: two named plan.dwg, one with forbidden characters, one without a
  // name and two with long names.
  ASSERT_EQ(files.size(), 6) << files.join(", ").toStdString();
  QStringList stems;
  for (const QString& file : files) {
    const QString name = QFileInfo(file).completeBaseName();
    // Cuts off the last hyphen and what follows it, the part that keeps two jobs of the same
    // document apart. completeBaseName removes just the last extension, so the dot in plan.dwg
    // survives.
    stems << name.left(name.lastIndexOf('-'));
  }
  stems.sort();
  EXPECT_EQ(stems.count("plan.dwg"), 2);
  EXPECT_EQ(stems.count("a_b_c_d"), 1);
  // The job with an empty document name falls back to the stem job.
  EXPECT_EQ(stems.count("job"), 1);
  // 100 characters at most, and no more UTF-8 than a file name holds.
  EXPECT_EQ(stems.count(QString(100, QChar(u'a'))), 1);
  // This character takes three bytes in UTF-8, so 80 of them make 240 bytes. The 100 allowed by
  // the character limit would be 300, more than the 255 bytes that common file systems accept for
  // a name, and the suffix and extension need room too.
  EXPECT_EQ(stems.count(QString(80, QChar(u'图'))), 1);
  // Only the PDF files remain: no partial file of the aborted jobs.
  EXPECT_EQ(QDir(spool::spoolFolder()).entryList(QDir::Files | QDir::Hidden).size(), 6);
}

TEST_F(PrinterDc, DrawsWithinThePrintableAreaAtThePaperPosition) {
  HDC dc = CreateDCW(u"WINSPOOL", kColorPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  printPage(dc, u"positions", [](HDC page) {
    // Far beyond every edge: only the printable area's part shows.
    fillRect(page, RECT{-500, -500, 3000, 4000}, RGB(0, 0, 255));
    fillRect(page, RECT{100, 200, 300, 250}, RGB(255, 0, 0));
  });
  DeleteDC(dc);
  const QStringList files = spool::spooledFiles();
  ASSERT_EQ(files.size(), 1);
  const spool::PdfPage info = spool::pdfPage(files[0]);
  EXPECT_EQ(info.pages, 1);
  EXPECT_NEAR(info.size.width(), 595.3, 0.5);
  EXPECT_NEAR(info.size.height(), 841.9, 0.5);
  // Rendering at 300 dots per inch, the resolution of the device, makes one image pixel equal one
  // device dot, so the positions below can be read straight from the paper.
  const QImage page = spool::renderPage(files[0], 1, 300, "printer-dc-positions.png");
  ASSERT_FALSE(page.isNull());
  // The red block at device (100, 200) lies at paper (150, 250).
  EXPECT_TRUE(spool::isRed(page.pixel(151, 251)));
  EXPECT_TRUE(spool::isRed(page.pixel(348, 298)));
  EXPECT_FALSE(spool::isRed(page.pixel(148, 251)));
  EXPECT_FALSE(spool::isRed(page.pixel(151, 302)));
  // Nothing within 50 dots of the paper's edge; blue right inside it.
  EXPECT_EQ(spool::markedNearEdges(page, 49), 0);
  EXPECT_EQ(qBlue(page.pixel(52, 52)), 255);
  // The printable area ends at 50 + 2380 = 2430 and 50 + 3408 = 3458, so this pixel lies four dots
  // inside its far corner.
  EXPECT_EQ(qBlue(page.pixel(2426, 3454)), 255);
}

TEST_F(PrinterDc, PagesTakeTheirDeviceModeAndTheMonoPrinterPrintsGrey) {
  // Page 1 on A4, page 2 on A3 after a reset between them.
  HDC dc = CreateDCW(u"WINSPOOL", kMonoPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW info{sizeof(DOCINFOW), u"two papers", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  fillRect(dc, RECT{0, 0, 1000, 1000}, RGB(255, 0, 0));
  ASSERT_GT(EndPage(dc), 0);
  const DEVMODEW a3 = devModeOf(kMonoPrinter, DMPAPER_A3, DMORIENT_PORTRAIT);
  // The job stays open across the reset; the new paper applies to the page started after it and
  // leaves the finished first page on A4.
  ASSERT_EQ(ResetDCW(dc, &a3), dc);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 4961);
  ASSERT_GT(StartPage(dc), 0);
  fillRect(dc, RECT{0, 0, 1000, 1000}, RGB(255, 0, 0));
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  const QStringList files = spool::spooledFiles();
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(spool::pdfPage(files[0], 1).pages, 2);
  EXPECT_NEAR(spool::pdfPage(files[0], 1).size.height(), 841.9, 0.5);
  // A3 is 420 mm high, and 420 / 25.4 * 72 = 1190.6 points.
  EXPECT_NEAR(spool::pdfPage(files[0], 2).size.height(), 1190.6, 0.5);
  const QImage page = spool::renderPage(files[0], 1, 100, "printer-dc-mono.png");
  ASSERT_FALSE(page.isNull());
  int painted = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QRgb pixel = page.pixel(x, y);
      // Grey means that red, green and blue agree; a difference of up to 3 is tolerated for
      // rounding in the rendering. White paper passes as well, which is why the painted pixels are
      // counted separately.
      ASSERT_LE(std::abs(qRed(pixel) - qGreen(pixel)), 3) << x << "," << y;
      ASSERT_LE(std::abs(qRed(pixel) - qBlue(pixel)), 3) << x << "," << y;
      painted += spool::isWhite(pixel) ? 0 : 1;
    }
  // The 1000 dots at 300 per inch become about 333 pixels at 100 per inch, so the square covers
  // about 111000 pixels. The limit of 90000 leaves a margin for its edges, yet fails if the fill
  // is lost.
  EXPECT_GT(painted, 300 * 300) << "the red area prints as grey";
}

TEST_F(PrinterDc, UserSizeMergedToLandscapePrintsLandscape) {
  const struct {
    short width;
    // A user size of 210 by 297 mm turned to landscape gives a page of 841.9 by 595.3 points. With
    // a width of 0 the size is incomplete, and the result expected is upright A4 in spite of the
    // landscape request.
    double pointsWide, pointsHigh;
  } rows[] = {{2100, 841.9, 595.3}, {0, 595.3, 841.9}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.width);
    // Clears the folder for every row, since the fixture does so once per test and each row
    // expects exactly one file.
    spool::clearSpool();
    DEVMODEW mode{};
    mode.dmSize = sizeof(DEVMODEW);
    mode.dmFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_ORIENTATION;
    mode.dmPaperSize = DMPAPER_USER;
    // Paper lengths in a device mode are in tenths of a millimetre, so 2970 is 297 mm.
    mode.dmPaperLength = 2970;
    mode.dmPaperWidth = row.width;
    mode.dmOrientation = DMORIENT_LANDSCAPE;
    ASSERT_EQ(DocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(kColorPrinter), &mode, &mode,
                                  DM_IN_BUFFER | DM_OUT_BUFFER),
              1);
    HDC dc = CreateDCW(u"WINSPOOL", kColorPrinter, nullptr, &mode);
    ASSERT_NE(dc, nullptr);
    printPage(dc, u"user size", [](HDC page) { fillRect(page, RECT{0, 0, 10, 10}, 0); });
    DeleteDC(dc);
    const QStringList files = spool::spooledFiles();
    ASSERT_EQ(files.size(), 1);
    const spool::PdfPage info = spool::pdfPage(files[0]);
    EXPECT_NEAR(info.size.width(), row.pointsWide, 0.5);
    EXPECT_NEAR(info.size.height(), row.pointsHigh, 0.5);
  }
}

// A paint engine that takes every drawing and fails at its end, as a device whose job could not
// be written out.
class FailingEngine final : public QPaintEngine {
public:
  bool begin(QPaintDevice*) override { return true; }
  // Reports the failure at the very end, after begin and all drawing have succeeded, so that
  // StartDocW, StartPage and EndPage still work and EndDoc is the call that has to notice.
  bool end() override { return false; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  Type type() const override { return User; }
};

class FailingPrinter final : public QPrinter {
public:
  // QPainter asks its device for the paint engine, so overriding this sends all painting on the
  // printer to the failing engine. The member is mutable because the method is const but hands out
  // a pointer to a changeable engine.
  QPaintEngine* paintEngine() const override { return &m_engine; }

private:
  mutable FailingEngine m_engine;
};

// What a job of the double went through.
struct JobRecord {
  int finished = 0;
  int discarded = 0;
};

// Owns the printer that is drawn on and counts how the job ended. Its finish always succeeds, so
// an EndDoc that fails with this job must have failed because of the device.
class DoubleJob final : public lumdex::winspool::Job {
public:
  DoubleJob(JobRecord& record, bool failAtEnd)
      : m_record(record), m_printer(failAtEnd ? new FailingPrinter : new QPrinter) {
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    // Every double job writes to this same path, so two of them must not be open at once.
    m_printer->setOutputFileName(
        QDir(spool::spoolFolder()).filePath(QStringLiteral("double.part")));
  }
  QPrinter& device() override { return *m_printer; }
  bool finish() override {
    ++m_record.finished;
    return true;
  }
  void discard() override { ++m_record.discarded; }

private:
  // Refers to the record inside the DoubleBackend that started the job, so the backend has to
  // outlive it. The tests delete their device context before the backend leaves scope.
  JobRecord& m_record;
  std::unique_ptr<QPrinter> m_printer;
};

// A backend of the tests' own printers, whose list changes when it is read again.
class DoubleBackend final : public lumdex::winspool::Backend {
public:
  explicit DoubleBackend(std::vector<std::u16string> names) { m_printers = printersOf(names); }
  // Unregisters even when a failed ASSERT leaves the test early; otherwise the library would keep
  // a pointer to an object on a stack that is gone.
  ~DoubleBackend() override { lumdex::winspool::setBackendForTesting(nullptr); }

  std::vector<lumdex::winspool::PrinterPtr> printers() override { return m_printers; }
  // Swaps in the list prepared in nextNames. While that is empty the current printers stay, so a
  // test can enumerate once before it changes anything. The old Printer objects live on for
  // whoever still shares them.
  void refresh() override {
    ++refreshes;
    if (!nextNames.empty())
      m_printers = printersOf(nextNames);
  }
  std::unique_ptr<lumdex::winspool::Job> startJob(const lumdex::winspool::Printer&,
                                                  const lumdex::winspool::PageSetup&,
                                                  std::u16string_view) override {
    return std::make_unique<DoubleJob>(record, failAtEnd);
  }

  std::vector<std::u16string> nextNames; // the printers a refresh finds
  bool failAtEnd = false;
  int refreshes = 0;
  JobRecord record;

private:
  static std::vector<lumdex::winspool::PrinterPtr>
  printersOf(const std::vector<std::u16string>& names) {
    std::vector<lumdex::winspool::PrinterPtr> printers;
    for (const std::u16string& name : names) {
      lumdex::winspool::Printer printer;
      printer.name = name;
      // True for the first printer only, because the list is still empty when this is evaluated,
      // before the push at the end of the loop.
      printer.isDefault = printers.empty();
      lumdex::winspool::Paper a4;
      a4.code = DMPAPER_A4;
      a4.name = u"A4";
      a4.width = 2100;
      a4.length = 2970;
      printer.papers.push_back(a4);
      printers.push_back(std::make_shared<const lumdex::winspool::Printer>(std::move(printer)));
    }
    return printers;
  }

  std::vector<lumdex::winspool::PrinterPtr> m_printers;
};

// The names EnumPrintersW answers at level 4.
std::vector<std::u16string> enumeratedPrinters() {
  DWORD needed = 0, returned = 0;
  // Asks for the size with no buffer; the second call then fills one of exactly that size. With no
  // printers the size is 0 and the result is empty, as it is when the second call fails.
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed);
  std::vector<std::u16string> names;
  if (needed == 0 ||
      !EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &returned))
    return names;
  const auto* records = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i)
    names.emplace_back(records[i].pPrinterName);
  return names;
}

TEST_F(PrinterDc, AJobWhoseDeviceFailsAtItsEndFailsEndDoc) {
  for (const bool failAtEnd : {true, false}) {
    SCOPED_TRACE(failAtEnd ? "failing device" : "working device");
    DoubleBackend double_({u"Double Printer"});
    double_.failAtEnd = failAtEnd;
    lumdex::winspool::setBackendForTesting(&double_);
    HDC dc = CreateDCW(u"WINSPOOL", u"Double Printer", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOW info{sizeof(DOCINFOW), u"Plan", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    fillRect(dc, RECT{0, 0, 100, 100}, RGB(0, 0, 0));
    ASSERT_GT(EndPage(dc), 0);
    if (failAtEnd) {
      // The failing device keeps finish from being called at all: the job is discarded once
      // instead, so its output never counts as complete.
      EXPECT_EQ(EndDoc(dc), SP_ERROR);
      EXPECT_EQ(double_.record.finished, 0);
      EXPECT_EQ(double_.record.discarded, 1);
    } else {
      EXPECT_EQ(EndDoc(dc), 1);
      EXPECT_EQ(double_.record.finished, 1);
      EXPECT_EQ(double_.record.discarded, 0);
    }
    DeleteDC(dc);
  }
  // The fake spooler serves again once the double is gone.
  HDC dc = CreateDCW(u"WINSPOOL", kColorPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  printPage(dc, u"After", [](HDC page) { fillRect(page, RECT{0, 0, 10, 10}, RGB(0, 0, 0)); });
  DeleteDC(dc);
  // Just the job printed after the loop shows up here; those of the doubles add nothing to the
  // list of spooled files.
  EXPECT_EQ(spool::spooledFiles().size(), 1);
}

TEST_F(PrinterDc, EnumeratingReadsThePrintersAgainAndOpenDevicesKeepTheirs) {
  DoubleBackend double_({u"First"});
  lumdex::winspool::setBackendForTesting(&double_);
  // The enumeration itself has to call refresh, which the counter below confirms; the test never
  // calls it directly.
  EXPECT_EQ(enumeratedPrinters(), std::vector<std::u16string>{u"First"});
  EXPECT_GT(double_.refreshes, 0);
  HDC dc = CreateDCW(u"WINSPOOL", u"First", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  HANDLE handle = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"First", &handle, nullptr));

  // The printer is removed and another one added.
  double_.nextNames = {u"Second"};
  EXPECT_EQ(enumeratedPrinters(), std::vector<std::u16string>{u"Second"});
  HANDLE gone = nullptr;
  EXPECT_FALSE(OpenPrinterW(u"First", &gone, nullptr));
  // What was opened on the old printer still answers and prints.
  DWORD needed = 0;
  GetPrinterW(handle, 4, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterW(handle, 4, buffer.data(), needed, &needed));
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_4W*>(buffer.data())->pPrinterName),
            u"First");
  // The double's A4 is 2100 tenths of a millimetre wide, which makes 2480 dots at 300 per inch, so
  // the device context still measures with the paper of the removed printer.
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 2480);
  printPage(dc, u"Late", [](HDC page) { fillRect(page, RECT{0, 0, 10, 10}, RGB(0, 0, 0)); });
  EXPECT_EQ(double_.record.finished, 1);
  ClosePrinter(handle);
  DeleteDC(dc);
}

} // namespace

namespace {

// Describes a sheet by its size in tenths of a millimetre, measured upright; the orientation turns
// it afterwards. No printer merges this mode, so all four members are set and flagged here.
DEVMODEW userPaper(short width, short length, short orientation) {
  DEVMODEW mode{};
  mode.dmSize = sizeof(DEVMODEW);
  mode.dmFields = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_ORIENTATION;
  mode.dmPaperSize = DMPAPER_USER;
  mode.dmPaperWidth = width;
  mode.dmPaperLength = length;
  mode.dmOrientation = orientation;
  return mode;
}

} // namespace

// A device context of a PDF plot device: the paper of its device mode without hardware margins,
// each job one PDF file at the path given (none in the spooler), replaced only by a job that
// ends well; without a path it measures and refuses jobs.
TEST_F(PrinterDc, PdfFileDeviceWritesItsJobToThePathGiven) {
  const QString folder = spool::outputFolder() + "/pdf-file-device";
  // Removes what an earlier run left, because the listing further down must find plan.pdf and
  // nothing else.
  QDir(folder).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(folder));
  const std::u16string path = (folder + "/plan.pdf").toStdU16String();

  HDC dc = lumdex::winspool::CreatePdfFileDC(u"PDF", userPaper(2970, 4200, DMORIENT_LANDSCAPE), 300,
                                             path.c_str());
  ASSERT_NE(dc, nullptr);
  // The sheet of 297 by 420 mm lies on its side, so the 420 mm become the width: 420 / 25.4 * 300
  // = 4961 dots. With no margins HORZRES and VERTRES equal the physical size.
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 4961);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 3508);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 0);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 4961);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 3508);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
  // Two pages, the second on A4 upright after a reset between them.
  DOCINFOW info{sizeof(DOCINFOW), u"plan", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  fillRect(dc, RECT{0, 0, 4961, 3508}, RGB(0, 0, 255));
  ASSERT_GT(EndPage(dc), 0);
  const DEVMODEW a4 = userPaper(2100, 2970, DMORIENT_PORTRAIT);
  ASSERT_EQ(ResetDCW(dc, &a4), dc);
  ASSERT_GT(StartPage(dc), 0);
  fillRect(dc, RECT{0, 0, 100, 100}, RGB(0, 0, 0));
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  const QString written = QString::fromStdU16String(path);
  EXPECT_EQ(spool::pdfPage(written, 1).pages, 2);
  EXPECT_NEAR(spool::pdfPage(written, 1).size.width(), 1190.6, 0.5);
  EXPECT_NEAR(spool::pdfPage(written, 1).size.height(), 841.9, 0.5);
  EXPECT_NEAR(spool::pdfPage(written, 2).size.width(), 595.3, 0.5);
  EXPECT_NEAR(spool::pdfPage(written, 2).size.height(), 841.9, 0.5);
  // The whole paper is drawn on: no hardware margin is left white.
  const QImage first = spool::renderPage(written, 1, 36, "pdf-file-device.png");
  ASSERT_FALSE(first.isNull());
  for (const QPoint corner :
       {QPoint(0, 0), QPoint(first.width() - 2, 0), QPoint(0, first.height() - 2),
        QPoint(first.width() - 2, first.height() - 2)})
    EXPECT_FALSE(spool::isWhite(first.pixel(corner))) << corner.x() << "," << corner.y();
  // Keeps the bytes of the finished file for the comparison after the abort. An unreadable file
  // gives an empty array, which the next check rejects so that two empty results cannot pass as
  // equal.
  const QByteArray before = [&] {
    QFile file(written);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  ASSERT_FALSE(before.isEmpty());

  // An aborted job leaves the old file whole, and no partial file beside it.
  ASSERT_GT(StartDocW(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  EXPECT_GT(AbortDoc(dc), 0);
  DeleteDC(dc);
  QFile kept(written);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), before);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"plan.pdf"});
  EXPECT_TRUE(spool::spooledFiles().isEmpty());

  // Without a path: measures, refuses a job; without a paper size: no device context.
  HDC measuring =
      lumdex::winspool::CreatePdfFileDC(u"PDF", userPaper(2100, 2970, DMORIENT_PORTRAIT), 72, u"");
  ASSERT_NE(measuring, nullptr);
  // At 72 dots per inch the width of 210 mm is 595.3, rounded to 595.
  EXPECT_EQ(GetDeviceCaps(measuring, PHYSICALWIDTH), 595);
  EXPECT_EQ(StartDocW(measuring, &info), SP_ERROR);
  DeleteDC(measuring);
  EXPECT_EQ(lumdex::winspool::CreatePdfFileDC(u"PDF", userPaper(0, 2970, DMORIENT_PORTRAIT), 300,
                                              path.c_str()),
            nullptr);
}
