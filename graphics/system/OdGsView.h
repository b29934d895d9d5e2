#pragma once
// A view of a graphics device: one area of the device's output that shows the drawing.

#include "graphics/system/OdGsDCRect.h"

#include "runtime/objects/RxObject.h"

class OdGsView : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGsView);

public:
  // Places the view on the device. Either axis may run backwards.
  virtual void setViewport(const OdGsDCRectDouble& screenRect) = 0;
  // Converts the coordinates to doubles and calls the form above.
  virtual void setViewport(const OdGsDCRect& screenRect);

  virtual void getViewport(OdGsDCRectDouble& screenRect) const = 0;
  // The rectangle of doubles, each coordinate rounded with odrxRoundRect.
  virtual void getViewport(OdGsDCRect& screenRect) const;
};

using OdGsViewPtr = OdSmartPtr<OdGsView>;
