#pragma once
// The rules of a printed page that need no view: the printer's device mode for the layout's
// paper, the message for a layout whose printer cannot be used, the margins turned with the plot
// rotation, and the plan of the bitmap tiles that cover the output rectangle.

#include "runtime/text/OdString.h"

#include "platform/fonts/WinGdiTypes.h"
#include "platform/win32/memory/WinMemory.h"

#include "graphics/vectorise/OdGsDeviceRect.h"

#include <vector>

struct DEVMODEW;
struct OdGsTileGrid;

namespace lumdex::app {

// Puts the paper (millimetres, already turned by the plot rotation) into the device mode as a
// user-defined size: fields |= orientation, paper size, length and width; landscape when the
// height is less than the width; length the longer side, width the shorter, in tenths of a
// millimetre (truncated); paper size 256.
void SetDevModePaper(DEVMODEW& mode, double width, double height);

// The message for a layout whose plot configuration cannot be printed on.
OdString PrinterUnusableMessage(const OdString& configurationName);

// The built-in plot device that writes PDF files ("DWG To PDF.pc3", letter case ignored).
bool IsPdfPlotDevice(const OdString& configurationName);
// Its resolution in dots per inch.
inline constexpr int kPdfPlotDpi = 300;
// A page of the PDF plot device for the layout's paper (millimetres as the layout holds it,
// turned for rotation 1 and 3): a device context whose job writes the PDF file `path` (none when
// empty: layout and preview only). Null when the paper has no size.
HDC CreatePdfPage(const OdString& configurationName, double width, double height, int rotation,
                  const OdString& path);

// The printer of a layout's plot configuration with its paper: movable DEVNAMES ("WINSPOOL", the
// printer, its port) and DEVMODE (the printer's settings with the paper merged in) blocks, and
// whether the printer prints only black.
struct PrinterChoice {
  HGLOBAL devNames = nullptr;
  HGLOBAL devMode = nullptr;
  bool monochrome = false;
};
// The paper in millimetres as the layout holds it, turned for rotation 1 and 3. Empty on success
// (the caller owns the blocks), else the message for the user and no blocks.
OdString ChoosePrinterForPaper(const OdString& configurationName, double width, double height,
                               int rotation, PrinterChoice& choice);

// Margins and plot origin as they lie on the printer's page for plot rotation 0..3.
struct PageMargins {
  double left = 0.0;
  double right = 0.0;
  double top = 0.0;
  double bottom = 0.0;
};
void RotatePageMargins(int rotation, PageMargins& margins, double& originX, double& originY);

// The bitmap tiles of a grid over an output rectangle: at most 1000 x 1000 device pixels, the
// overlap (8 pixels, signed like the step) only on an axis with more than one tile.
struct TilePlan {
  int columns = 0;
  int rows = 0;
  int stepX = 0;
  int stepY = 0;
  int overlapX = 0;
  int overlapY = 0;
  // The 24-bit bottom-up DIB section each tile is rendered into.
  int dibWidth = 0;
  int dibHeight = 0;
};
TilePlan PlanPrintTiles(const OdGsTileGrid& grid);

// What the page's device context reports, in device pixels.
struct PageDevice {
  int physicalWidth = 0;
  int physicalHeight = 0;
  int offsetX = 0;
  int offsetY = 0;
  int horzRes = 0;
  int vertRes = 0;
  int dpiX = 0;
  int dpiY = 0;
};

// The plot settings a page is laid out by; lengths in millimetres.
struct PagePlotValues {
  bool fit = false;
  bool centred = false;
  bool inches = false;
  int rotation = 0;
  int plotType = 0;
  double scale = 1.0;
  double originX = 0.0;
  double originY = 0.0;
  double imageX = 0.0;
  double imageY = 0.0;
  PageMargins margins;
};

struct PageBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The tiles whose pixels fall on `visible` (the page's clip box, printer pixels, right and bottom
// excluded): columns firstColumn..lastColumn, each with rows firstRow..lastRow; none when the
// output lies off the box. A plot far larger than its paper renders only the tiles on the paper.
struct TileRange {
  int firstColumn = 0;
  int lastColumn = -1;
  int firstRow = 0;
  int lastRow = -1;
  long long count() const {
    return lastColumn < firstColumn || lastRow < firstRow
               ? 0
               : (long long)(lastColumn - firstColumn + 1) * (lastRow - firstRow + 1);
  }
};
TileRange VisibleTiles(const OdGsTileGrid& grid, const PageBox& visible);

// A preview renders its tiles in blocks of up to this many tiles a side, each block in one update
// of the print device, and copies the block's pixels onto the page tile by tile as the print
// does: a drawing is vectorised once a block instead of once a tile.
inline constexpr int kPreviewBlockTiles = 4;
// The blocks over a range of tiles, column by column, each column of blocks row by row.
std::vector<TileRange> TileBlocks(const TileRange& tiles, int perSide);

// Where a tile's pixels lie in the rendered image of a block that holds it: the device
// rectangle the block is rendered in (its corner tiles' rectangles joined, margins and all), and
// for each tile the image's first column and first line (bottom-up) of the tile's DIB (the tile's
// 1000 lines and the DIB's width of columns, overlap included).
struct TileBlockImage {
  OdGsDeviceRect rect;
  int left = 0;
  int top = 0;
  int height = 0;
};
TileBlockImage PlanTileBlock(const OdGsTileGrid& grid, const TileRange& block);
void TileInBlock(const OdGsTileGrid& grid, const TileBlockImage& image, int column, int row,
                 int& firstColumn, int& firstLine);

// A page laid out: the drawable paper area (millimetres from the printable area's top-left),
// pixels per millimetre, the margins and clip boxes and, once finished, the output rectangle.
struct PageArea {
  double x1 = 0.0;
  double x2 = 0.0;
  double y1 = 0.0;
  double y2 = 0.0;
  double kx = 1.0;
  double ky = 1.0;
  double sx = 1.0;
  double sy = 1.0;
  PageBox marginsBox;
  PageBox clipBox;
  // The plotted area's bottom-left (xmin, ymin) and top-right (xmax, ymax) in device pixels.
  int xmin = 0;
  int ymin = 0;
  int xmax = 0;
  int ymax = 0;
};

// The margins rotated with the plot, the drawable area and the margins box. `clip` is the output
// device context's clip box, null when it has none (printing); the preview's page is 2 pixels
// narrower. `values` gets its margins and origin rotated.
PageArea LayOutPage(const PageDevice& device, bool preview, const PageBox* clip,
                    PagePlotValues& values);

// A view of the layout itself (plot type 5): the field in drawing units and its centre, from the
// drawable area, the scale, the paper image origin and the plot origin; origins, fit and centring
// are then switched off.
void LayoutPlotView(const PageArea& area, PagePlotValues& values, double& fieldWidth,
                    double& fieldHeight, double& centreX, double& centreY);

// A field flat along one axis (a line along the other) takes the drawable area's proportions,
// so that it is drawn at all; a field without any extent stays as it is.
void WidenFlatField(const PageArea& area, double& fieldWidth, double& fieldHeight);

// Fits or scales a field (drawing units) into the drawable area, centres it, hangs it from the
// area's bottom edge, narrows the clip box (not for a layout view) and sets the output rectangle.
void FinishPage(PageArea& area, PagePlotValues& values, double fieldWidth, double fieldHeight,
                bool layoutView);

} // namespace lumdex::app
