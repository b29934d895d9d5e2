#pragma once
// Device contexts over targets that other libraries supply: a window's image (platform/user), a
// printer page or a print preview (the spooler). A raster target hands over a bitmap that GDI
// draws on with its own pixel rules; a painter target an active QPainter in device pixels, which
// the target begins and ends (per document, per page).

#include "platform/fonts/WinDeviceContext.h"
#include "platform/fonts/WinGdiRecords.h"

#include <memory>

class QPainter;

namespace lumdex::gdi {

class PainterSurface;

class PaintTarget : public DrawingTarget {
public:
  // The bitmap drawn on; null when the target draws on a surface.
  virtual BitmapObject* bitmap() { return nullptr; }
  // What one drawing call draws on when there is no bitmap, within `clip` (device pixels, null
  // for none); null while the target cannot be drawn on.
  virtual std::unique_ptr<PainterSurface> openSurface(const ClipRegion* clip);
  // GetDeviceCaps: true with the answer for `index`; false leaves the display's answer.
  virtual bool deviceCaps(int index, int& value) const {
    (void)index;
    (void)value;
    return false;
  }
  // GetClipRgn when the device context has no clip region of its own: true with the box of the
  // region the target draws within (a preview page), false for none.
  virtual bool clipBox(RECT& box) const {
    (void)box;
    return false;
  }
};

// A target drawn with a QPainter. Its surface lives in a file of its own, so that a program
// without painter targets links no Qt GUI library.
class PainterTarget : public PaintTarget {
public:
  // The painter drawn with; null or inactive while the target cannot be drawn on.
  virtual QPainter* painter() = 0;
  // Pixels finally shown for one pixel of the painter's device (a preview shown smaller): images
  // drawn smaller than that are reduced to it keeping their thin dark lines; 1 for none.
  virtual double shownScale() const { return 1.0; }
  std::unique_ptr<PainterSurface> openSurface(const ClipRegion* clip) override;
};

// A device context drawing on the target; null on failure. DeleteDC frees it with the target.
HDC createDC(std::unique_ptr<PaintTarget> target);

} // namespace lumdex::gdi
