/*
 * Works out the numbers behind a printed or previewed page: the printer's device mode, the page
 * layout and the bitmap tiles to render. A page starts with LayOutPage, which turns the margins
 * and fills the PageArea. LayoutPlotView and WidenFlatField can then set or adjust the field, and
 * FinishPage comes last because it overwrites the drawable area they read. Tiles go from
 * VisibleTiles through TileBlocks to PlanTileBlock, whose image TileInBlock addresses tile by
 * tile. No state is kept here between calls; it all travels in the arguments.
 */
#include "app/drawing/PrintPage.h"

#include "graphics/system/OdGsTileRenderer.h"

#include "platform/mfc/AfxPrint.h"
#include "platform/winspool/WinSpool.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace lumdex::app {

// Paper of 297 x 210 mm becomes landscape with length 2970 and width 2100; a square sheet counts
// as portrait. The two lengths are 16-bit, so a side has to stay within 3276.7 mm.
void SetDevModePaper(DEVMODEW& mode, double width, double height) {
  mode.dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
  mode.dmOrientation = height < width ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  mode.dmPaperLength = static_cast<short>(std::max(width, height) * 10.0);
  mode.dmPaperWidth = static_cast<short>(std::min(width, height) * 10.0);
  mode.dmPaperSize = DMPAPER_USER;
}

OdString PrinterUnusableMessage(const OdString& configurationName) {
  // This comparison is exact, letter case included, unlike the one in IsPdfPlotDevice.
  if (configurationName == u"None")
    return OdString(u"No plotter is assigned. Use Page Setup Dialog to assign a plotter to the "
                    u"current Layout.");
  return configurationName + u": This printer configuration cannot be used. Use Page Setup "
                             u"Dialog to assign a plotter to the current Layout.";
}

bool IsPdfPlotDevice(const OdString& configurationName) {
  return configurationName.compareIgnoringCase(u"DWG To PDF.pc3") == 0;
}

HDC CreatePdfPage(const OdString& configurationName, double width, double height, int rotation,
                  const OdString& path) {
  if (rotation == 1 || rotation == 3)
    std::swap(width, height);
  DEVMODEW mode{};
  // The rest of the structure stays zero; dmSize tells the system which layout of DEVMODE it is
  // given.
  mode.dmSize = sizeof(DEVMODEW);
  SetDevModePaper(mode, width, height);
  return lumdex::winspool::CreatePdfFileDC(configurationName.wideChars(), mode, kPdfPlotDpi,
                                           path.wideChars());
}

OdString ChoosePrinterForPaper(const OdString& configurationName, double width, double height,
                               int rotation, PrinterChoice& choice) {
  // Cleared first, so that a failure on the way out never leaves the caller with blocks from an
  // earlier call.
  choice = PrinterChoice();
  if (rotation == 1 || rotation == 3)
    std::swap(width, height);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(configurationName.wideChars(), &printer, nullptr))
    return PrinterUnusableMessage(configurationName);
  // Closes the printer handle on each return below, failures included. It is declared only after
  // the open succeeded, so it never closes a null handle.
  struct Closer {
    HANDLE printer;
    ~Closer() { ClosePrinter(printer); }
  } closer{printer};

  DWORD needed = 0;
  // The first call has no buffer and serves only to learn the size; its failure is expected. The
  // second call fills the buffer.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (needed == 0 || !GetPrinterW(printer, 2, info.data(), needed, &needed))
    return PrinterUnusableMessage(configurationName);
  // Points into info, as do the strings it refers to, so info has to outlive the use of the port
  // name below.
  const auto* details = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  // Only an answer of 0 means black only. A failed query returns -1 and leaves the printer counted
  // as a colour one.
  choice.monochrome = DeviceCapabilitiesW(configurationName.wideChars(), nullptr, DC_COLORDEVICE,
                                          nullptr, nullptr) == 0;

  LPWSTR device = const_cast<LPWSTR>(configurationName.wideChars());
  // With mode 0 the call returns the bytes needed, which include the driver's private data after
  // the public structure. A buffer of sizeof(DEVMODEW) alone could therefore be too small. A
  // negative size means failure and is tested below, after the maximum has kept the allocation
  // valid.
  const LONG size = DocumentPropertiesW(nullptr, printer, device, nullptr, nullptr, 0);
  std::vector<BYTE> modeBytes(static_cast<std::size_t>(std::max<LONG>(size, sizeof(DEVMODEW))));
  auto* mode = reinterpret_cast<DEVMODEW*>(modeBytes.data());
  if (size < 0 || DocumentPropertiesW(nullptr, printer, device, mode, nullptr, DM_OUT_BUFFER) < 0)
    return PrinterUnusableMessage(configurationName);
  SetDevModePaper(*mode, width, height);
  // Passing the same block in and out lets the driver merge the new paper with its own settings
  // and adjust what it does not support.
  if (DocumentPropertiesW(nullptr, printer, device, mode, mode, DM_IN_BUFFER | DM_OUT_BUFFER) < 0)
    return PrinterUnusableMessage(configurationName);

  choice.devNames = AfxMakeDevNames(u"WINSPOOL", configurationName.wideChars(),
                                    details->pPortName ? details->pPortName : u"", FALSE);
  choice.devMode = AfxMakeDevMode(*mode);
  // Both blocks or none: if one allocation failed, the other is freed and both handles are reset,
  // so the caller has nothing to release.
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
  // The copy is needed because each new side is read from an old one. With left 1, right 2, top 3,
  // bottom 4, rotation 1 gives 3, 4, 2, 1 in the same order, rotation 2 gives 2, 1, 4, 3 and
  // rotation 3 gives 4, 3, 1, 2. The result replaces the input, so a second call turns the margins
  // again.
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

TilePlan PlanPrintTiles(const OdGsTileGrid& grid) {
  TilePlan plan;
  plan.columns = grid.columns;
  plan.rows = grid.rows;
  plan.stepX = grid.stepX;
  plan.stepY = grid.stepY;
  plan.overlapX = grid.marginX;
  plan.overlapY = grid.marginY;
  // The overlap is signed, hence the absolute value. With 1000-pixel tiles and an overlap of -8
  // the bitmap is 1016 wide; the height has no overlap added.
  plan.dibWidth = OdGsTileGrid::kTileSize + 2 * std::abs(plan.overlapX);
  plan.dibHeight = OdGsTileGrid::kTileSize;
  return plan;
}

TileRange VisibleTiles(const OdGsTileGrid& grid, const PageBox& visible) {
  TileRange range;
  if (visible.right <= visible.left || visible.bottom <= visible.top)
    return range;
  // Along each axis the tiles' places run monotonically: the visible ones are one run.
  const auto run = [](int count, int low, int high, auto placeOf, int& first, int& last) {
    first = 0;
    last = -1;
    for (int i = 0; i < count; ++i) {
      const int at = placeOf(i);
      if (at<high&& static_cast<long long>(at) + OdGsTileGrid::kTileSize> low) {
        if (last < first)
          first = i;
        last = i;
      }
    }
  };
  run(
      grid.columns, visible.left, visible.right,
      [&](int column) {
        OdInt32 x = 0;
        OdInt32 y = 0;
        grid.tileDestination(column, 0, x, y);
        return int(x);
      },
      range.firstColumn, range.lastColumn);
  run(
      grid.rows, visible.top, visible.bottom,
      [&](int row) {
        OdInt32 x = 0;
        OdInt32 y = 0;
        grid.tileDestination(0, row, x, y);
        return int(y);
      },
      range.firstRow, range.lastRow);
  // One axis may have found tiles while the other found none; both are then reset to the default
  // empty range.
  if (range.count() == 0)
    range = TileRange();
  return range;
}

std::vector<TileRange> TileBlocks(const TileRange& tiles, int perSide) {
  std::vector<TileRange> blocks;
  if (tiles.count() == 0 || perSide < 1)
    return blocks;
  // The last block on each axis is cut to the range. Columns 0 to 5 and rows 0 to 2 with 4 per
  // side give columns 0 to 3 and 4 to 5, each with rows 0 to 2.
  for (int column = tiles.firstColumn; column <= tiles.lastColumn; column += perSide)
    for (int row = tiles.firstRow; row <= tiles.lastRow; row += perSide)
      blocks.push_back({column, std::min(tiles.lastColumn, column + perSide - 1), row,
                        std::min(tiles.lastRow, row + perSide - 1)});
  return blocks;
}

TileBlockImage PlanTileBlock(const OdGsTileGrid& grid, const TileRange& block) {
  const OdGsDeviceRect first = grid.tileRect(block.firstColumn, block.firstRow);
  const OdGsDeviceRect last = grid.tileRect(block.lastColumn, block.lastRow);
  TileBlockImage image;
  image.rect = OdGsDeviceRect{first.x0, first.y0, last.x1, last.y1};
  // The block's top-left corner on the page, margins included.
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  // Both corner tiles are looked up because a negative step puts the last tile left of or above
  // the first; the minimum finds the edge in either case.
  grid.tileDestination(block.firstColumn, block.firstRow, x0, y0);
  grid.tileDestination(block.lastColumn, block.lastRow, x1, y1);
  image.left = std::min(x0, x1) - std::abs(grid.marginX);
  image.top = std::min(y0, y1) - std::abs(grid.marginY);
  // Four rows of 1000 lines with an overlap of 8 make 4016 lines. TileInBlock needs this height to
  // count lines from the bottom.
  image.height = int(block.lastRow - block.firstRow + 1) * OdGsTileGrid::kTileSize +
                 2 * std::abs(grid.marginY);
  return image;
}

void TileInBlock(const OdGsTileGrid& grid, const TileBlockImage& image, int column, int row,
                 int& firstColumn, int& firstLine) {
  int x = 0;
  int y = 0;
  grid.tileDestination(column, row, x, y);
  // The image runs bottom-up: the tile's bottom line on the page is its first.
  firstColumn = x - std::abs(grid.marginX) - image.left;
  firstLine = image.top + image.height - (y + OdGsTileGrid::kTileSize);
}

PageArea LayOutPage(const PageDevice& device, bool preview, const PageBox* clip,
                    PagePlotValues& values) {
  PageArea area;
  const double width = device.physicalWidth - (preview ? 2 : 0);
  const double height = device.physicalHeight;
  const double ox0 = device.offsetX;
  const double oy0 = device.offsetY;
  // The strip at the bottom of the sheet that the printer cannot reach, in device pixels.
  const double bottomMargin = height - device.vertRes - oy0;
  area.kx = device.dpiX / 25.4;
  area.ky = device.dpiY / 25.4;
  // Has to precede the reads of m below. It changes the caller's values, so the same values must
  // not be laid out twice.
  RotatePageMargins(values.rotation, values.margins, values.originX, values.originY);
  const PageMargins& m = values.margins;
  // Positions count from the printable corner, not the paper's edge. At 254 dpi (10 pixels per mm)
  // an offset of 50 pixels is 5 mm, so a left margin of 7.5 gives x1 = 2.5. A margin smaller than
  // the offset makes it negative.
  area.x1 = m.left - ox0 / area.kx;
  area.x2 = area.x1 + width / area.kx - m.left - m.right;
  area.y1 = m.top - oy0 / area.ky;
  area.y2 = area.y1 + height / area.ky - m.top - m.bottom;
  const double lp = m.left * area.kx;
  const double rp = m.right * area.kx;
  const double tp = m.top * area.ky;
  const double bp = m.bottom * area.ky;
  PageBox& box = area.marginsBox;
  if (!clip) {
    box.left = int(lp - ox0);
    box.top = int(tp - oy0);
    box.right = int(box.left + width - lp - rp);
    box.bottom = int(box.top + height - tp - bp);
  } else {
    box = *clip;
    // Scales printer pixels to the clip box: a box 500 high for 1000 printable lines gives 0.5.
    // Without a clip both factors stay 1.
    area.sy = device.vertRes > 0 ? double(clip->bottom - clip->top) / device.vertRes : 1.0;
    area.sx = device.horzRes > 0 ? double(clip->right - clip->left) / device.horzRes : 1.0;
    box.left = int(box.left + (lp - ox0) * area.sx);
    // The order matters: top is measured up from the bottom edge just moved, and right from the
    // left edge just moved.
    box.bottom = int(box.bottom - (bp - bottomMargin) * area.sy);
    box.top = int(box.bottom - (height - tp - bp) * area.sy);
    box.right = int(box.left + (width - lp - rp) * area.sx);
  }
  area.clipBox = box;
  return area;
}

// Expects a scale other than zero. An area 200 mm wide at scale 0.5 shows a field of 400 units.
// The plot origin is divided by the scale, while the image origin is subtracted as it is.
void LayoutPlotView(const PageArea& area, PagePlotValues& values, double& fieldWidth,
                    double& fieldHeight, double& centreX, double& centreY) {
  const double s = values.scale;
  fieldWidth = (area.x2 - area.x1) / s;
  fieldHeight = (area.y2 - area.y1) / s;
  centreX = fieldWidth / 2.0 - values.imageX - values.originX / s;
  centreY = fieldHeight / 2.0 - values.imageY - values.originY / s;
  if (values.inches) {
    centreX /= 25.4;
    centreY /= 25.4;
    fieldWidth /= 25.4;
    fieldHeight /= 25.4;
  }
  // The offsets are now part of the centre. Left in place, FinishPage would shift the output by
  // the plot origin a second time, or fit and centre it anew.
  values.originX = values.originY = values.imageX = values.imageY = 0.0;
  values.fit = values.centred = false;
}

void WidenFlatField(const PageArea& area, double& fieldWidth, double& fieldHeight) {
  const double width = area.x2 - area.x1;
  const double height = area.y2 - area.y1;
  if (width <= 0.0 || height <= 0.0)
    return;
  // In an area of 200 x 100, a field of 0 x 50 becomes 100 x 50.
  if (fieldWidth <= 0.0 && fieldHeight > 0.0)
    fieldWidth = fieldHeight * width / height;
  else if (fieldHeight <= 0.0 && fieldWidth > 0.0)
    fieldHeight = fieldWidth * height / width;
}

void FinishPage(PageArea& area, PagePlotValues& values, double fieldWidth, double fieldHeight,
                bool layoutView) {
  const double wm = values.inches ? fieldWidth * 25.4 : fieldWidth;
  const double hm = values.inches ? fieldHeight * 25.4 : fieldHeight;
  double& s = values.scale;
  if (values.fit) {
    // A field without extent keeps the scale rather than divide by zero.
    if (wm > 0.0 && hm > 0.0)
      s = std::min((area.x2 - area.x1) / wm, (area.y2 - area.y1) / hm);
  }
  double& px = values.originX;
  double& py = values.originY;
  if (values.centred) {
    // Uses the full drawable area, so it has to run before x2 and y1 shrink to the output. The
    // example above gets px 0 and py 25; an output larger than the area gets a negative offset.
    px = ((area.x2 - area.x1) - wm * s) / 2.0;
    py = ((area.y2 - area.y1) - hm * s) / 2.0;
  }
  area.x2 = area.x1 + wm * s;
  area.y1 = area.y2 - hm * s;
  if (!layoutView) {
    PageBox& clip = area.clipBox;
    // The box shrinks towards its bottom-left corner and then moves by the origin. Page y runs
    // downwards, so a positive py moves it up.
    clip.right = int(clip.left + (area.x2 - area.x1) * area.kx * area.sx);
    clip.top = int(clip.bottom - (area.y2 - area.y1) * area.ky * area.sy);
    const int dx = int(px * area.kx * area.sx);
    const int dy = int(-py * area.ky * area.sy);
    clip.left += dx;
    clip.right += dx;
    clip.top += dy;
    clip.bottom += dy;
  }
  // These are printer pixels, without the clip scale. With y1 50, y2 100, py 25 and 10 pixels per
  // mm, ymin is 750 and ymax 250: the bottom edge has the larger number.
  area.xmin = int((area.x1 + px) * area.kx);
  area.xmax = int((area.x2 + px) * area.kx);
  area.ymin = int((area.y2 - py) * area.ky);
  area.ymax = int((area.y1 - py) * area.ky);
}

} // namespace lumdex::app
