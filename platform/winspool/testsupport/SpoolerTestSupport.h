#pragma once
// Helpers of the printing tests: the fake spooler's folder, the PDF files of its jobs, their
// pages as pictures (poppler's pdfinfo and pdftoppm) and pixel facts on them.

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

namespace lumdex::winspool::test {

// Points LUMDEX_SPOOLER at the fake spooler in `folder` unless the environment names a spooler;
// called by a test main before anything prints.
void useFakeSpooler(const QString& folder);
// The fake spooler's folder (empty when another spooler is used).
QString spoolFolder();
// Removes every file of the folder.
void clearSpool();
// The PDF files in the folder, sorted.
QStringList spooledFiles();

// pdfinfo: the page count and the size in points of page `page` (counted from 1).
struct PdfPage {
  int pages = 0;
  QSizeF size;
};
PdfPage pdfPage(const QString& pdf, int page = 1);
// pdftoppm without smoothing at `dpi`: page `page` as a picture, also kept as `keepAs` (a PNG
// name) in the test output folder for a person to look at. Null on failure.
QImage renderPage(const QString& pdf, int page, int dpi, const QString& keepAs);
// The folder test pictures are kept in: $LUMDEX_TEST_OUTPUT_DIR, else "print-test-output".
QString outputFolder();

// Pixel facts.
bool isWhite(QRgb pixel);
bool isDark(QRgb pixel);
bool isRed(QRgb pixel);
// The pixels of `image` within `rect` (clipped to the image) that hold `property`.
int countPixels(const QImage& image, const QRect& rect, const std::function<bool(QRgb)>& property);
// The pixels that are not white within `margin` pixels of the picture's edges.
int markedNearEdges(const QImage& image, int margin);

} // namespace lumdex::winspool::test
