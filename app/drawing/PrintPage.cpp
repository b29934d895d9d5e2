#include "app/drawing/PrintPage.h"

#include "platform/mfc/AfxPrint.h"
#include "platform/winspool/WinSpool.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace lumdex::app {

void SetDevModePaper(DEVMODEW& mode, double width, double height) {
  mode.dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
  mode.dmOrientation = height < width ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  mode.dmPaperLength = static_cast<short>(std::max(width, height) * 10.0);
  mode.dmPaperWidth = static_cast<short>(std::min(width, height) * 10.0);
  mode.dmPaperSize = DMPAPER_USER;
}

OdString PrinterUnusableMessage(const OdString& configurationName) {
  if (configurationName == u"None")
    return OdString(u"No plotter is assigned. Use Page Setup Dialog to assign a plotter to the "
                    u"current Layout.");
  return configurationName + u": This printer configuraion cannot be used. Use Page Setup Dialog "
                             u"to assign a plotter to the current Layout.";
}

OdString ChoosePrinterForPaper(const OdString& configurationName, double width, double height,
                               int rotation, PrinterChoice& choice) {
  choice = PrinterChoice();
  if (rotation == 1 || rotation == 3)
    std::swap(width, height);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(configurationName.wideChars(), &printer, nullptr))
    return PrinterUnusableMessage(configurationName);
  struct Closer {
    HANDLE printer;
    ~Closer() { ClosePrinter(printer); }
  } closer{printer};

  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (needed == 0 || !GetPrinterW(printer, 2, info.data(), needed, &needed))
    return PrinterUnusableMessage(configurationName);
  const auto* details = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  choice.monochrome = DeviceCapabilitiesW(configurationName.wideChars(), nullptr, DC_COLORDEVICE,
                                          nullptr, nullptr) == 0;

  LPWSTR device = const_cast<LPWSTR>(configurationName.wideChars());
  const LONG size = DocumentPropertiesW(nullptr, printer, device, nullptr, nullptr, 0);
  std::vector<BYTE> modeBytes(static_cast<std::size_t>(std::max<LONG>(size, sizeof(DEVMODEW))));
  auto* mode = reinterpret_cast<DEVMODEW*>(modeBytes.data());
  if (size < 0 || DocumentPropertiesW(nullptr, printer, device, mode, nullptr, DM_OUT_BUFFER) < 0)
    return PrinterUnusableMessage(configurationName);
  SetDevModePaper(*mode, width, height);
  if (DocumentPropertiesW(nullptr, printer, device, mode, mode, DM_IN_BUFFER | DM_OUT_BUFFER) < 0)
    return PrinterUnusableMessage(configurationName);

  choice.devNames = AfxMakeDevNames(u"WINSPOOL", configurationName.wideChars(),
                                    details->pPortName ? details->pPortName : u"", FALSE);
  choice.devMode = AfxMakeDevMode(*mode);
  if (!choice.devNames || !choice.devMode) {
    if (choice.devNames)
      GlobalFree(choice.devNames);
    if (choice.devMode)
      GlobalFree(choice.devMode);
    choice = PrinterChoice();
    return PrinterUnusableMessage(configurationName);
  }
  return OdString();
}

void RotatePageMargins(int rotation, PageMargins& margins, double& originX, double& originY) {
  const PageMargins m = margins;
  switch (rotation) {
  case 1:
    margins = {m.top, m.bottom, m.right, m.left};
    std::swap(originX, originY);
    break;
  case 2:
    margins = {m.right, m.left, m.bottom, m.top};
    break;
  case 3:
    margins = {m.bottom, m.top, m.left, m.right};
    std::swap(originX, originY);
    break;
  default:
    break;
  }
}

TilePlan PlanPrintTiles(int left, int top, int right, int bottom) {
  const int width = right - left;
  const int height = top - bottom;
  TilePlan plan;
  plan.columns = (std::abs(width) + kPrintTileSize - 1) / kPrintTileSize;
  plan.rows = (std::abs(height) + kPrintTileSize - 1) / kPrintTileSize;
  plan.stepX = width < 0 ? -kPrintTileSize : kPrintTileSize;
  plan.stepY = height < 0 ? -kPrintTileSize : kPrintTileSize;
  plan.overlapX = plan.columns > 1 ? (width < 0 ? -kPrintTileOverlap : kPrintTileOverlap) : 0;
  plan.overlapY = plan.rows > 1 ? (height < 0 ? -kPrintTileOverlap : kPrintTileOverlap) : 0;
  plan.dibWidth = kPrintTileSize + 2 * std::abs(plan.overlapX);
  plan.dibHeight = kPrintTileSize;
  return plan;
}

} // namespace lumdex::app
