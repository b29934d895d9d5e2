#pragma once
// A view of a graphics device: one area of the device's output that shows the drawing. The
// vectoriser reads its render mode; the graphics system implements it.

#include "graphics/vectorise/OdGsDCRect.h"

#include "runtime/objects/RxObject.h"

class OdDbStub;
class OdGeMatrix3d;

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
  virtual void setViewport(const OdGsDCRectDouble& screenRect) = 0;
  // Converts the coordinates to doubles and calls the form above.
  virtual void setViewport(const OdGsDCRect& screenRect);

  virtual void getViewport(OdGsDCRectDouble& screenRect) const = 0;
  // The rectangle of doubles, each coordinate rounded with odrxRoundRect.
  virtual void getViewport(OdGsDCRect& screenRect) const;

  // The render mode: -1 bounding boxes, 0 2D wireframe (the default), 1 3D wireframe, 2 hidden
  // lines, 3 flat shaded, 4 Gouraud shaded, 5 flat shaded with edges, 6 Gouraud shaded with
  // edges.
  virtual OdInt32 mode() const { return 0; }

  // The camera projects in perspective.
  virtual bool isPerspective() const = 0;
  // From world coordinates to the device's pixels.
  virtual OdGeMatrix3d worldToDeviceMatrix() const = 0;
  // Device units per lineweight unit; 0 when none is set.
  virtual double lineweightToDcScale() const = 0;
  // The width of the view's field in drawing units; 1 by default.
  virtual double fieldWidth() const { return 1.0; }
  // The scale factors the view applies to linetypes (the second one divides); 1 by default.
  virtual double linetypeScaleMultiplier() const { return 1.0; }
  virtual double alternateLinetypeScaleMultiplier() const { return 1.0; }
  // Fills what the host told the view about itself.
  virtual void clientViewInfo(OdGsClientViewInfo& info) const = 0;
};

using OdGsViewPtr = OdSmartPtr<OdGsView>;
