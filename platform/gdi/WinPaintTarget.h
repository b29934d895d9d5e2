#pragma once
// Device contexts over targets that other libraries supply: a window's image (platform/user), a
// printer page or a print preview (the spooler). A raster target hands over a bitmap that GDI
// draws on with its own pixel rules; any other target an active QPainter in device pixels, which
// the target begins and ends (per document, per page).

#include "platform/fonts/WinDeviceContext.h"
#include "platform/fonts/WinGdiRecords.h"

#include <memory>

class QPainter;

namespace lumdex::gdi {

class PaintTarget : public DrawingTarget {
public:
  // The bitmap drawn on; null when the target paints through `painter`.
  virtual BitmapObject* bitmap() { return nullptr; }
  // The painter drawn with when there is no bitmap; null while the target cannot be drawn on.
  virtual QPainter* painter() { return nullptr; }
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

// A device context drawing on the target; null on failure. DeleteDC frees it with the target.
HDC createDC(std::unique_ptr<PaintTarget> target);

} // namespace lumdex::gdi
