// The backend's choice, printer look-up and the job device's set-up.

#include "platform/winspool/internal/Backend.h"

#include "platform/win32/text/WinCase.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <atomic>
#include <cstdlib>

namespace lumdex::winspool {

namespace {

std::atomic<Backend*> replacementForTesting{nullptr};

} // namespace

void setBackendForTesting(Backend* replacement) {
  replacementForTesting = replacement;
}

Backend& backend() {
  if (Backend* replacement = replacementForTesting.load())
    return *replacement;
  // Chosen once, at the first use. Never destroyed: jobs and device contexts may outlive static
  // destruction's order.
  static Backend* chosen = [] {
    const char* setting = std::getenv("LUMDEX_SPOOLER");
    const std::string value = setting ? setting : "";
    constexpr std::string_view kFake = "fake:";
    if (value.starts_with(kFake) && value.size() > kFake.size())
      return makeFakeBackend(value.substr(kFake.size())).release();
    return makeQtBackend().release();
  }();
  return *chosen;
}

PrinterPtr findPrinter(std::u16string_view name) {
  for (PrinterPtr& printer : backend().printers())
    if (lumdex::compareNoCase(printer->name.data(),
                              static_cast<std::ptrdiff_t>(printer->name.size()), name.data(),
                              static_cast<std::ptrdiff_t>(name.size())) == 0)
      return std::move(printer);
  return nullptr;
}

void setUpDevice(QPrinter& printer, const PageSetup& page) {
  printer.setResolution(page.resolution);
  printer.setFullPage(true);
  printer.setColorMode(page.color ? QPrinter::Color : QPrinter::GrayScale);
  setPageLayout(printer, page);
}

void setPageLayout(QPrinter& printer, const PageSetup& page) {
  // Qt's own size where the paper is one it knows (within its tolerance), else the exact size.
  const QPageSize size(QSizeF(page.paper.width / 10.0, page.paper.length / 10.0),
                       QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
  printer.setPageLayout(QPageLayout(size,
                                    page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                    QMarginsF(0, 0, 0, 0)));
}

} // namespace lumdex::winspool
