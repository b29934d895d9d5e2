// Jobs written as a PDF file of the caller's name rather than handed to a printer.

#include "platform/winspool/internal/Backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>

#include <atomic>
#include <cstdio>

namespace lumdex::winspool {

namespace {

// Numbers of the process's partial files.
std::atomic<unsigned> partCounter{0};

class PdfFileJob : public Job {
public:
  PdfFileJob(const QString& path, std::u16string_view document) : m_path(path) {
    const QFileInfo target(path);
    m_partial = target.dir().filePath(QStringLiteral(".%1.%2-%3.part")
                                          .arg(target.fileName())
                                          .arg(QCoreApplication::applicationPid())
                                          .arg(++partCounter));
    m_printer.setOutputFormat(QPrinter::PdfFormat);
    m_printer.setOutputFileName(m_partial);
    m_printer.setDocName(QString::fromStdU16String(std::u16string(document)));
  }
  ~PdfFileJob() override { QFile::remove(m_partial); }

  QPrinter& device() override { return m_printer; }

  bool finish() override {
    if (!QFile::exists(m_partial))
      return false;
    // rename() replaces a file of the target's name in one step.
    return std::rename(QFile::encodeName(m_partial).constData(),
                       QFile::encodeName(m_path).constData()) == 0;
  }

  void discard() override { QFile::remove(m_partial); }

private:
  QString m_path;
  QString m_partial;
  QPrinter m_printer{QPrinter::HighResolution};
};

} // namespace

std::unique_ptr<Job> makePdfFileJob(std::u16string_view path, const PageSetup& page,
                                    std::u16string_view document) {
  auto job =
      std::make_unique<PdfFileJob>(QString::fromStdU16String(std::u16string(path)), document);
  setUpDevice(job->device(), page);
  return job;
}

} // namespace lumdex::winspool
