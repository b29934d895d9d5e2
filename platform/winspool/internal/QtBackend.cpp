// Qt's printers: the print server's queues through Qt's print support (its CUPS plugin), read
// again for each enumeration. A process without a Qt GUI application, or a machine without a
// print server, lists no printers.

#include "platform/winspool/internal/Backend.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

namespace lumdex::winspool {

namespace {

constexpr int kFirstOwnCode = 257;
constexpr qsizetype kPaperNameLength = 63;

std::u16string textOf(const QString& text) {
  return text.toStdU16String();
}

// A stable code for each paper without a Windows code, by Qt's key of the size.
int ownCode(const QString& key) {
  static std::map<QString, int> codes;
  const auto [found, added] = codes.emplace(key, kFirstOwnCode + static_cast<int>(codes.size()));
  return found->second;
}

Paper paperOf(QPrinter& device, const QPageSize& size) {
  Paper paper;
  const int windowsCode = size.windowsId();
  paper.code = windowsCode > 0 ? windowsCode : ownCode(size.key());
  const std::u16string_view standard = standardFormName(windowsCode);
  paper.name =
      standard.empty() ? textOf(size.name().left(kPaperNameLength)) : std::u16string(standard);
  const QSizeF millimetres = size.size(QPageSize::Millimeter);
  paper.width =
      static_cast<int>(std::lround(std::min(millimetres.width(), millimetres.height()) * 10));
  paper.length =
      static_cast<int>(std::lround(std::max(millimetres.width(), millimetres.height()) * 10));
  // The printer's least margins for the paper, in points, as dots.
  device.setPageSize(size);
  QPageLayout layout = device.pageLayout();
  layout.setUnits(QPageLayout::Point);
  const QMarginsF least = layout.minimumMargins();
  const double dots = device.resolution() / 72.0;
  paper.margins = {static_cast<int>(std::lround(least.left() * dots)),
                   static_cast<int>(std::lround(least.top() * dots)),
                   static_cast<int>(std::lround(least.right() * dots)),
                   static_cast<int>(std::lround(least.bottom() * dots))};
  return paper;
}

Printer printerOf(const QPrinterInfo& info, const QString& defaultName) {
  Printer printer;
  printer.name = textOf(info.printerName());
  printer.port = info.location().isEmpty() ? std::u16string(u"CUPS") : textOf(info.location());
  printer.driver = textOf(info.makeAndModel());
  printer.location = textOf(info.location());
  printer.isDefault = info.printerName() == defaultName;
  printer.color = info.supportedColorModes().contains(QPrinter::Color);
  QPrinter device(info, QPrinter::HighResolution);
  printer.resolution = device.resolution() > 0 ? device.resolution() : 300;
  QList<QPageSize> sizes = info.supportedPageSizes();
  const QPageSize defaultSize = info.defaultPageSize();
  if (sizes.isEmpty())
    sizes.append(defaultSize.isValid() ? defaultSize : QPageSize(QPageSize::A4));
  for (const QPageSize& size : sizes) {
    if (!size.isValid())
      continue;
    if (size.isEquivalentTo(defaultSize))
      printer.defaultPaper = printer.papers.size();
    printer.papers.push_back(paperOf(device, size));
  }
  return printer;
}

class QtJob : public Job {
public:
  explicit QtJob(const Printer& printer) {
    m_printer.setOutputFormat(QPrinter::NativeFormat);
    m_printer.setPrinterName(QString::fromStdU16String(printer.name));
  }
  QPrinter& device() override { return m_printer; }
  // Qt's print support hands the job to the print server when the painter ends; a job the
  // server refused leaves the printer in its error state.
  bool finish() override { return m_printer.printerState() != QPrinter::Error; }
  // Qt's print support may refuse: a job it has begun then goes out as it stands.
  void cancel() override { m_printer.abort(); }
  void discard() override {}

private:
  QPrinter m_printer{QPrinter::HighResolution};
};

class QtBackend : public Backend {
public:
  QtBackend() { refresh(); }

  std::vector<PrinterPtr> printers() override {
    // A list read before the application existed is empty: read it once there is one.
    if (!m_readWithApplication && hasApplication())
      refresh();
    std::lock_guard lock(m_mutex);
    return m_printers;
  }

  void refresh() override {
    std::vector<PrinterPtr> printers;
    const bool application = hasApplication();
    if (application) {
      const QString defaultName = QPrinterInfo::defaultPrinterName();
      for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(name);
        if (!info.isNull())
          printers.push_back(std::make_shared<const Printer>(printerOf(info, defaultName)));
      }
    }
    std::lock_guard lock(m_mutex);
    m_printers = std::move(printers);
    m_readWithApplication = application;
  }

  std::unique_ptr<Job> startJob(const Printer& printer, const PageSetup& page,
                                std::u16string_view document) override {
    auto job = std::make_unique<QtJob>(printer);
    setUpDevice(job->device(), page);
    job->device().setDocName(QString::fromStdU16String(std::u16string(document)));
    return job;
  }

private:
  static bool hasApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
  }

  std::mutex m_mutex;
  std::vector<PrinterPtr> m_printers;
  std::atomic<bool> m_readWithApplication{false};
};

} // namespace

std::unique_ptr<Backend> makeQtBackend() {
  return std::make_unique<QtBackend>();
}

} // namespace lumdex::winspool
