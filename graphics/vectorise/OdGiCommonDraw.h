#pragma once
// The drawing objects a drawable draws into: OdGiCommonDraw is what every draw offers (the
// regeneration kind, the abort query, the traits, the geometry, the deviations and the context),
// OdGiWorldDraw draws once for all views, OdGiViewportDraw draws for one viewport. OdGiViewport
// describes that viewport.
//
// Operations that came after the first implementers have bodies here, so that a drawing object
// overrides only what it knows.

#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "runtime/objects/RxObject.h"

class OdGeMatrix3d;
class OdGePoint2d;
class OdGePoint3d;
class OdGeVector3d;
class OdGiContext;
class OdGiSubEntityTraits;

class OdGiCommonDraw : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiCommonDraw);

public:
  virtual OdGiRegenType regenType() const = 0;
  // Whether the drawable should stop drawing (the user or the pipeline gave up on it).
  virtual bool regenAbort() const = 0;
  virtual OdGiSubEntityTraits& subEntityTraits() const = 0;
  // The geometry of the draw as the common interface; geometry() by default.
  virtual OdGiGeometry& baseGeometry() const { return geometry(); }
  // Whether the drawable is being dragged; false by default.
  virtual bool isDragging() const { return false; }
  // How far a curve of the kind (0 circles and arcs, 1 other curves, 2 to 4 other users) may
  // stray from its true shape near the point; 0 by default.
  virtual double deviation(OdInt32 deviationKind, const OdGePoint3d& point) const;
  // Isolines per surface direction: the context's, 4 without one.
  virtual OdUInt32 numberOfIsolines() const;
  virtual OdGiContext* context() const = 0;
  virtual OdGiGeometry& geometry() const = 0;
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
  virtual OdGeMatrix3d getModelToEyeTransform() const = 0;
  virtual OdGeMatrix3d getEyeToModelTransform() const = 0;
  // The view transforms; the identity by default.
  virtual OdGeMatrix3d getWorldToEyeTransform() const;
  virtual OdGeMatrix3d getEyeToWorldTransform() const;
  // A parallel projection by default: the perspective operations leave the point and answer
  // false.
  virtual bool isPerspective() const { return false; }
  virtual bool doPerspective(OdGePoint3d& point) const;
  virtual bool doInversePerspective(OdGePoint3d& point) const;
  // Drawing units per pixel in x and y near the point; (1, 1) by default.
  virtual void getPixelDensity(const OdGePoint3d& point, OdGePoint2d& density) const;
  // The camera: at (0, 0, 1) looking at the origin with y up by default.
  virtual OdGePoint3d getCameraLocation() const;
  virtual OdGePoint3d getCameraTarget() const;
  virtual OdGeVector3d getCameraUpVector() const;
  // From the target towards the camera.
  virtual OdGeVector3d viewDir() const;
  // The viewport's number and the host window's; 0 by default.
  virtual OdUInt32 viewportId() const { return 0; }
  virtual OdInt32 acadWindowId() const { return 0; }
  // The device corners of the viewport: lower left and upper right. Both (0, 0) unless the
  // viewport knows its device.
  virtual void getViewportDcCorners(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const;
  // Whether the view clips at a front or back plane (eye z); false and 0 by default.
  virtual bool getFrontAndBackClipValues(bool& clipFront, bool& clipBack, double& front,
                                         double& back) const;
  virtual double linetypeScaleMultiplier() const { return 1.0; }
  // The shortest dash a linetype is still generated with in this view; 0 by default.
  virtual double linetypeGenerationCriteria() const { return 0.0; }
  // Whether the layer is shown in the view; true by default.
  virtual bool layerVisible(OdDbStub* layerId) const;
  // The view's contextual colours, or null.
  virtual OdRxObject* contextualColors() const { return nullptr; }
};
using OdGiViewportPtr = OdSmartPtr<OdGiViewport>;

class OdGiViewportDraw : public OdGiCommonDraw {
  OD_RX_DECLARE_CLASS(OdGiViewportDraw);

public:
  virtual const OdGiViewport& viewport() const = 0;
  OdGiViewportGeometry& geometry() const override = 0;
  virtual OdUInt32 viewportDrawQueryA() const { return 0; }
  // Whether the id is one the drawable may draw in this viewport; false by default.
  virtual bool isValidId(OdDbStub* id) const;
  // The stub of the id of the viewport being drawn; null when it has none.
  virtual OdDbStub* viewportObjectId() const;
};
using OdGiViewportDrawPtr = OdSmartPtr<OdGiViewportDraw>;
