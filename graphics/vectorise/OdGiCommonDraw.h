#pragma once
// The drawing objects a drawable draws into: OdGiCommonDraw is what every draw offers (the
// regeneration kind, the abort query, the traits, the geometry and the context), OdGiWorldDraw
// draws once for all views, OdGiViewportDraw draws for one viewport. OdGiViewport describes that
// viewport.

#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "runtime/objects/RxObject.h"

class OdGeMatrix3d;
class OdGePoint2d;
class OdGiContext;
class OdGiSubEntityTraits;

class OdGiCommonDraw : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiCommonDraw);

public:
  virtual OdGiGeometry& geometry() const = 0;
  virtual OdGiSubEntityTraits& subEntityTraits() const = 0;
  virtual OdGiRegenType regenType() const = 0;
  // Whether the drawable should stop drawing (the user or the pipeline gave up on it).
  virtual bool regenAbort() const = 0;
  virtual OdGiContext* context() const = 0;
  // Whether the drawable is being dragged; false by default.
  virtual bool isDragging() const { return false; }
};
using OdGiCommonDrawPtr = OdSmartPtr<OdGiCommonDraw>;

class OdGiWorldDraw : public OdGiCommonDraw {
  OD_RX_DECLARE_CLASS(OdGiWorldDraw);

public:
  OdGiWorldGeometry& geometry() const override = 0;
};
using OdGiWorldDrawPtr = OdSmartPtr<OdGiWorldDraw>;

class OdGiViewport : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiViewport);

public:
  virtual OdGeMatrix3d modelToEyeTransform() const = 0;
  virtual OdGeMatrix3d eyeToModelTransform() const = 0;
  // The device corners of the viewport: lower left and upper right. Both (0, 0) unless the
  // viewport knows its device.
  virtual void getViewportDcCorners(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const;
};
using OdGiViewportPtr = OdSmartPtr<OdGiViewport>;

class OdGiViewportDraw : public OdGiCommonDraw {
  OD_RX_DECLARE_CLASS(OdGiViewportDraw);

public:
  OdGiViewportGeometry& geometry() const override = 0;
  virtual const OdGiViewport& viewport() const = 0;
  // The stub of the id of the viewport being drawn; null when it has none.
  virtual OdDbStub* viewportObjectId() const;
};
using OdGiViewportDrawPtr = OdSmartPtr<OdGiViewportDraw>;
