/*
 * Takes the printing tests from a spool folder to facts about pixels. The folder's path lives in
 * the LUMDEX_SPOOLER environment variable behind the prefix "fake:", so useFakeSpooler, which
 * leaves a variable that is already set alone, comes before the calls that list or clear the
 * folder. The paths from spooledFiles go to pdfPage and renderPage, which run poppler's tools as
 * child processes, and the rendered image goes on to the pixel counters.
 */
#include "platform/winspool/testsupport/SpoolerTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

namespace lumdex::winspool::test {

namespace {

constexpr QStringView kFake = u"fake:";

// Runs a poppler tool; its standard output, or a null array when it failed.
QByteArray run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // The wait fails both when the program cannot be started and when it runs longer than 60
  // seconds; in the second case the QProcess destructor kills it.
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0)
    return {};
  return process.readAllStandardOutput();
}

} // namespace

void useFakeSpooler(const QString& folder) {
  if (qEnvironmentVariableIsEmpty("LUMDEX_SPOOLER"))
    qputenv("LUMDEX_SPOOLER", (kFake.toString() + folder).toUtf8());
}

QString spoolFolder() {
  const QString value = qEnvironmentVariable("LUMDEX_SPOOLER");
  return value.startsWith(kFake) ? value.mid(kFake.size()) : QString();
}

void clearSpool() {
  QDir folder(spoolFolder());
  // A QDir made from an empty path is the current directory, so without the first test this would
  // delete the files of the working directory.
  if (spoolFolder().isEmpty() || !folder.exists())
    return;
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
    folder.remove(name);
}

QStringList spooledFiles() {
  QDir folder(spoolFolder());
  // As in clearSpool, an empty path would list the working directory.
  if (spoolFolder().isEmpty())
    return {};
  QStringList files;
  for (const QString& name : folder.entryList({"*.pdf"}, QDir::Files | QDir::Hidden, QDir::Name))
    files << folder.filePath(name);
  return files;
}

PdfPage pdfPage(const QString& pdf, int page) {
  PdfPage result;
  const QString text = QString::fromUtf8(
      run("pdfinfo", {"-f", QString::number(page), "-l", QString::number(page), pdf}));
  const QRegularExpression pages(R"(^Pages:\s+(\d+))", QRegularExpression::MultilineOption);
  // The -f and -l options make pdfinfo number its size lines: "Page    2 size: 595.28 x 841.89
  // pts" gives 595.28 by 841.89. When the tool fails the text is empty, nothing matches and the
  // result keeps 0 pages.
  const QRegularExpression size(R"(^Page\s+\d+\s+size:\s+([\d.]+) x ([\d.]+) pts)",
                                QRegularExpression::MultilineOption);
  if (const auto match = pages.match(text); match.hasMatch())
    result.pages = match.captured(1).toInt();
  if (const auto match = size.match(text); match.hasMatch())
    result.size = QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
  return result;
}

QImage renderPage(const QString& pdf, int page, int dpi, const QString& keepAs) {
  QTemporaryDir work;
  const QString stem = work.filePath("page");
  // With -singlefile the output is exactly the stem plus ".png", without a page number. A failed
  // run leaves no such file, so the image loads as null.
  run("pdftoppm",
      {"-r", QString::number(dpi), "-aa", "no", "-aaVector", "no", "-png", "-singlefile", "-f",
       QString::number(page), "-l", QString::number(page), pdf, stem});
  QImage image(stem + ".png");
  if (!image.isNull() && !keepAs.isEmpty()) {
    QDir().mkpath(outputFolder());
    image.save(QDir(outputFolder()).filePath(keepAs));
  }
  return image.convertToFormat(QImage::Format_RGB32);
}

QString outputFolder() {
  const QString configured = qEnvironmentVariable("LUMDEX_TEST_OUTPUT_DIR");
  return configured.isEmpty() ? QStringLiteral("print-test-output") : configured;
}

bool isWhite(QRgb pixel) {
  return qRed(pixel) > 240 && qGreen(pixel) > 240 && qBlue(pixel) > 240;
}

bool isDark(QRgb pixel) {
  return qRed(pixel) < 100 && qGreen(pixel) < 100 && qBlue(pixel) < 100;
}

bool isRed(QRgb pixel) {
  return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

int countPixels(const QImage& image, const QRect& rect, const std::function<bool(QRgb)>& property) {
  // A rectangle outside the image gives an empty area, whose bottom lies above its top, so the
  // loops do not run.
  const QRect area = rect.intersected(image.rect());
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      count += property(image.pixel(x, y)) ? 1 : 0;
  return count;
}

int markedNearEdges(const QImage& image, int margin) {
  const auto marked = [](QRgb pixel) { return !isWhite(pixel); };
  const int width = image.width();
  const int height = image.height();
  // The side strips leave out the top and bottom strips so that corners count once: 100 by 80 with
  // margin 10 gives inner 60 and 2000 + 1200 = 3200 pixels looked at.
  const int inner = std::max(0, height - 2 * margin);
  return countPixels(image, QRect(0, 0, width, margin), marked) +
         countPixels(image, QRect(0, height - margin, width, margin), marked) +
         countPixels(image, QRect(0, margin, margin, inner), marked) +
         countPixels(image, QRect(width - margin, margin, margin, inner), marked);
}

} // namespace lumdex::winspool::test
