// The backend's choice, printer look-up and the job device's set-up.

#include "platform/winspool/internal/Backend.h"

#include "platform/win32/text/WinCase.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <cstdlib>

namespace lumdex::winspool {

Backend& backend() {
  // Chosen once, at the first use; read-only afterwards. Never destroyed: jobs and device
  // contexts may outlive static destruction's order.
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

const Printer* findPrinter(std::u16string_view name) {
  for (const Printer& printer : backend().printers())
    if (lumdex::compareNoCase(printer.name.data(), static_cast<std::ptrdiff_t>(printer.name.size()),
                              name.data(), static_cast<std::ptrdiff_t>(name.size())) == 0)
      return &printer;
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
