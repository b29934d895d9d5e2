#pragma once
// Qt's print devices set up as a printer device context's page, for a print preview that must
// show what the printer prints. Qt's classes are only named here: the caller includes them.

#include "platform/fonts/WinGdiTypes.h"

class QPainter;
class QPrinter;

namespace lumdex::winspool {

// Sets up `device` as the page of the printer device context `printerDc`: resolution, paper,
// orientation and colour mode, drawn over the whole paper. False when `printerDc` is no
// printer's.
bool setUpDevice(QPrinter& device, HDC printerDc);
// Prepares a page begun with `painter` on a device set up that way, as the printer device context
// prepares its own: the origin at the printable area's top-left in device pixels, drawing clipped
// to that area. False when `printerDc` is no printer's.
bool preparePage(QPainter& painter, HDC printerDc);

} // namespace lumdex::winspool
