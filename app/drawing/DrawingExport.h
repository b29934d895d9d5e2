#pragma once
// A drawing written as a picture or as a PDF file, for the batch conversion: the picture through
// the display module's bitmap device, the PDF file through the print path onto the PDF plot
// device's pages. Both run on the conversion's worker thread; engine errors pass to the caller as
// OdError.

#include "database/core/OdDbObjectId.h"
#include "platform/win32/WinTypes.h"

#include <vector>

class OdDbDatabase;
class OdString;

namespace lumdex::app {

// A picture: its size in pixels, its background and its format (0 BMP, 1 JPEG, 2 PNG, 3 TIFF).
struct PictureSettings {
  int width = 1189;
  int height = 841;
  COLORREF background = 0;
  int type = 0;
};

// Draws the drawing's active layout (model space zoomed to its extents, a paper layout's sheet
// zoomed to what it holds) with the bitmap device of the display module `displayDevice` (else
// "WinGDI.txv") on the background, and writes it to `path` in the settings' format. False when
// the file cannot be written (nothing is left at `path` then).
bool WriteDrawingPicture(OdDbDatabase* database, const OdString& displayDevice,
                         const PictureSettings& settings, const OdString& path);

// The pages of a PDF file: paper 0 A0 ... 4 A4 (others A3), landscape (direction 0) or portrait
// (1), every layout in tab order or only the active one.
struct PdfSettings {
  int paper = 3;
  int direction = 0;
  bool allLayouts = true;
};

// The layouts a PDF file of the drawing prints: every one in tab order, or the active one, less
// those that draw nothing (model space without entities, a sheet holding no entity but its
// overall viewport), whose names go to `leftOut`.
std::vector<OdDbObjectId> PdfLayoutsToPrint(OdDbDatabase* database, bool allLayouts,
                                            std::vector<OdString>* leftOut = nullptr);

// Prints the drawing to `path` as printing does, one page per layout of PdfLayoutsToPrint: each
// layout is set to the PDF plot device on the settings' paper, plotting its extents fitted and
// centred. The file is written whole or not at all; false when it cannot be written (or no
// layout draws anything).
bool WriteDrawingPdf(OdDbDatabase* database, const PdfSettings& settings, const OdString& path);

} // namespace lumdex::app
