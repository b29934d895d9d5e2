#pragma once
// A view of a graphics device: one area of the device's output that shows the drawing. The
// vectoriser reads its render mode; the graphics system implements it.

#include "graphics/vectorise/OdGsDeviceRect.h"

#include "runtime/objects/RxObject.h"

class OdDbStub;

// What the host tells a view about itself.
struct OdGsClientViewInfo {
  OdInt32 viewportId = -1;
  OdInt32 acadWindowId = -1;
  OdDbStub* viewportObjectId = nullptr;
  // The view's contextual colours; may be null.
  OdRxObjectPtr contextualColors;
  OdUInt32 viewportFlags = 0;

  OdGsClientViewInfo() = default;
  OdGsClientViewInfo(const OdGsClientViewInfo& other) = default;
  // Copies the plain fields; the colours object changes hands with its references counted.
  OdGsClientViewInfo& operator=(const OdGsClientViewInfo& other);
};

class OdGsView : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGsView);

public:
  // Places the view on the device. Either axis may run backwards.
  virtual void setViewport(const OdGsDeviceRectDouble& screenRect) = 0;
  // Converts the coordinates to doubles and calls the form above.
  virtual void setViewport(const OdGsDeviceRect& screenRect);

  virtual void getViewport(OdGsDeviceRectDouble& screenRect) const = 0;
  // The rectangle of doubles, each coordinate rounded with odrxRoundRect.
  virtual void getViewport(OdGsDeviceRect& screenRect) const;

  // The render mode: -1 bounding boxes, 0 2D wireframe (the default), 1 3D wireframe, 2 hidden
  // lines, 3 flat shaded, 4 Gouraud shaded, 5 flat shaded with edges, 6 Gouraud shaded with
  // edges.
  virtual OdInt32 mode() const { return 0; }
};

using OdGsViewPtr = OdSmartPtr<OdGsView>;
