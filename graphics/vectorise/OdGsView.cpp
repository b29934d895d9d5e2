/*
 * Supplies the parts of the view interface that need no device. The integer rectangle forms go
 * through the double forms, so an implementation handles only one kind of coordinate.
 */
#include "graphics/vectorise/OdGsView.h"

#include "runtime/objects/RxRootClasses.h"
#include "runtime/text/OdDToStr.h"

OD_RX_DEFINE_SLOT_CLASS(OdGsView, OdRxObject, odrxGsViewClass)

OdGsClientViewInfo& OdGsClientViewInfo::operator=(const OdGsClientViewInfo& other) {
  viewportId = other.viewportId;
  acadWindowId = other.acadWindowId;
  viewportObjectId = other.viewportObjectId;
  viewportFlags = other.viewportFlags;
  // The pointer is assigned only when it differs, so self-assignment leaves the reference counts
  // alone.
  if (contextualColors.get() != other.contextualColors.get())
    contextualColors = other.contextualColors;
  return *this;
}

void OdGsView::setViewport(const OdGsDeviceRect& screenRect) {
  setViewport(OdGsDeviceRectDouble{double(screenRect.x0), double(screenRect.y0),
                                   double(screenRect.x1), double(screenRect.y1)});
}

void OdGsView::getViewport(OdGsDeviceRect& screenRect) const {
  OdGsDeviceRectDouble exact;
  getViewport(exact);
  // Rounding happens only here; the exact rectangle stays with the implementation.
  const auto rounded = odrxRoundRect(exact.x0, exact.y0, exact.x1, exact.y1);
  screenRect = OdGsDeviceRect{rounded[0], rounded[1], rounded[2], rounded[3]};
}
