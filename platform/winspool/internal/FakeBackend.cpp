// The fake spooler of the tests: two printers of fixed papers, each job a PDF file in a folder.

#include "platform/winspool/internal/Backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>

#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace lumdex::winspool {

namespace {

constexpr int kResolution = 300;
constexpr int kMargin = 50; // dots on every side
// A file name keeps at most this many characters of its document's name, and at most this many
// bytes of UTF-8, which leaves room for the number within the file system's 255 bytes.
constexpr std::size_t kNameLength = 100;
constexpr qsizetype kNameBytes = 240;

// Numbers of the process's jobs (for their partial files) and of the files written.
std::atomic<unsigned> jobCounter{0};
std::atomic<unsigned> fileCounter{0};

Paper standardPaper(int code) {
  Paper paper;
  paper.code = code;
  paper.name = std::u16string(standardFormName(code));
  standardFormSize(code, paper.width, paper.length);
  paper.margins = {kMargin, kMargin, kMargin, kMargin};
  return paper;
}

Printer fakePrinter(std::u16string name, bool color, bool isDefault) {
  Printer printer;
  printer.name = std::move(name);
  printer.port = u"FAKE:";
  printer.driver = u"Lumdex Fake Spooler";
  printer.isDefault = isDefault;
  printer.color = color;
  printer.resolution = kResolution;
  for (int code : {DMPAPER_A4, DMPAPER_A3, DMPAPER_LETTER})
    printer.papers.push_back(standardPaper(code));
  printer.defaultPaper = 0;
  return printer;
}

// The document's name as a file name: separators and control characters replaced, cut short.
QString fileStem(std::u16string_view document) {
  QString stem;
  std::size_t characters = 0;
  qsizetype bytes = 0;
  for (std::size_t i = 0; i < document.size() && characters < kNameLength; ++characters) {
    // A surrogate pair is one character, kept whole or not at all.
    const bool pair = QChar::isHighSurrogate(document[i]) && i + 1 < document.size() &&
                      QChar::isLowSurrogate(document[i + 1]);
    QString character =
        pair ? QString(QChar(document[i])) + QChar(document[i + 1]) : QString(QChar(document[i]));
    i += pair ? 2 : 1;
    const char16_t c = character[0].unicode();
    if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || (character[0].isSurrogate() && !pair))
      character = QStringLiteral("_");
    bytes += character.toUtf8().size();
    if (bytes > kNameBytes)
      break;
    stem += character;
  }
  return stem.isEmpty() ? QStringLiteral("job") : stem;
}

class FakeJob : public Job {
public:
  FakeJob(const QString& folder, std::u16string_view document)
      : m_folder(folder), m_stem(fileStem(document)) {
    const unsigned number = ++jobCounter;
    m_partial = QDir(folder).filePath(
        QStringLiteral(".job-%1-%2.part").arg(QCoreApplication::applicationPid()).arg(number));
    m_printer.setOutputFormat(QPrinter::PdfFormat);
    m_printer.setOutputFileName(m_partial);
    m_printer.setDocName(QString::fromStdU16String(std::u16string(document)));
  }
  ~FakeJob() override { QFile::remove(m_partial); }

  QPrinter& device() override { return m_printer; }

  bool finish() override {
    if (!QFile::exists(m_partial))
      return false;
    const QByteArray from = QFile::encodeName(m_partial);
    // A hard link never replaces an existing file: the next number is tried.
    for (int attempt = 0; attempt < 100000; ++attempt) {
      const QString name = QStringLiteral("%1-%2.pdf").arg(m_stem).arg(++fileCounter);
      const QByteArray to = QFile::encodeName(QDir(m_folder).filePath(name));
      if (::link(from.constData(), to.constData()) == 0) {
        QFile::remove(m_partial);
        return true;
      }
      if (errno != EEXIST)
        return false;
    }
    return false;
  }

  void discard() override { QFile::remove(m_partial); }

private:
  QString m_folder;
  QString m_stem;
  QString m_partial;
  QPrinter m_printer{QPrinter::HighResolution};
};

class FakeBackend : public Backend {
public:
  explicit FakeBackend(const std::string& folder) : m_folder(QString::fromStdString(folder)) {
    QDir().mkpath(m_folder);
    m_printers.push_back(
        std::make_shared<const Printer>(fakePrinter(u"Lumdex Test Printer", true, true)));
    m_printers.push_back(
        std::make_shared<const Printer>(fakePrinter(u"Lumdex Mono Printer", false, false)));
  }

  std::vector<PrinterPtr> printers() override { return m_printers; }

  std::unique_ptr<Job> startJob(const Printer&, const PageSetup& page,
                                std::u16string_view document) override {
    if (!QDir(m_folder).exists() && !QDir().mkpath(m_folder))
      return nullptr;
    auto job = std::make_unique<FakeJob>(m_folder, document);
    setUpDevice(job->device(), page);
    return job;
  }

private:
  QString m_folder;
  std::vector<PrinterPtr> m_printers;
};

} // namespace

std::unique_ptr<Backend> makeFakeBackend(const std::string& folder) {
  return std::make_unique<FakeBackend>(folder);
}

} // namespace lumdex::winspool
