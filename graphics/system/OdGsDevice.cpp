/*
 * Registers the abstract device class and reduces a resize in fractional coordinates to the
 * integer form that concrete devices implement.
 */
#include "graphics/system/OdGsDevice.h"

#include "runtime/objects/RxRootClasses.h"
#include "runtime/text/OdDToStr.h"

OD_RX_DEFINE_SLOT_CLASS(OdGsDevice, OdRxObject, odrxGsDeviceClass)

void OdGsDevice::onSize(const OdGsDeviceRectDouble& outputRect) {
  const auto rounded = odrxRoundRect(outputRect.x0, outputRect.y0, outputRect.x1, outputRect.y1);
  onSize(OdGsDeviceRect{rounded[0], rounded[1], rounded[2], rounded[3]});
}
