/*
 * Registers the run-time classes of the drawing interfaces and supplies fallback answers for their
 * optional operations. The viewport fallbacks describe one consistent view: identity transforms,
 * parallel projection, no clipping. Apart from viewDir they are constants that do not consult each
 * other, so a viewport overriding one must keep the related ones in step.
 */
#include "graphics/vectorise/OdGiCommonDraw.h"

#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGiContext.h"

#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxRootClasses.h"

OD_RX_DEFINE_SLOT_CLASS(OdGiCommonDraw, OdRxObject, odrxGiCommonDrawClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiWorldDraw, OdGiCommonDraw, odrxGiWorldDrawClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiViewportDraw, OdGiCommonDraw, odrxGiViewportDrawClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiViewport, OdRxObject, odrxGiViewportClass)

double OdGiCommonDraw::deviation(OdInt32, const OdGePoint3d&) const {
  return 0.0;
}

OdUInt32 OdGiCommonDraw::numberOfIsolines() const {
  // The context may be null; 4 matches OdGiContext's own default, so both cases agree.
  const OdGiContext* drawContext = context();
  return drawContext ? drawContext->numberOfIsolines() : 4u;
}

OdGeMatrix3d OdGiViewport::getWorldToEyeTransform() const {
  return OdGeMatrix3d::kIdentity;
}

OdGeMatrix3d OdGiViewport::getEyeToWorldTransform() const {
  return OdGeMatrix3d::kIdentity;
}

bool OdGiViewport::doPerspective(OdGePoint3d&) const {
  return false;
}

bool OdGiViewport::doInversePerspective(OdGePoint3d&) const {
  return false;
}

void OdGiViewport::getPixelDensity(const OdGePoint3d&, OdGePoint2d& density) const {
  density.set(1.0, 1.0);
}

OdGePoint3d OdGiViewport::getCameraLocation() const {
  return OdGePoint3d(0.0, 0.0, 1.0);
}

OdGePoint3d OdGiViewport::getCameraTarget() const {
  return OdGePoint3d::kOrigin;
}

OdGeVector3d OdGiViewport::getCameraUpVector() const {
  return OdGeVector3d::kYAxis;
}

OdGeVector3d OdGiViewport::viewDir() const {
  // Follows overridden cameras through the virtual calls. The length is the camera distance, not
  // normalised: (0, 0, 1) by default, zero when both points coincide.
  return getCameraLocation() - getCameraTarget();
}

void OdGiViewport::getViewportDcCorners(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const {
  // Equal corners give zero width and height, so test before dividing by them.
  lowerLeft.set(0.0, 0.0);
  upperRight.set(0.0, 0.0);
}

bool OdGiViewport::getFrontAndBackClipValues(bool& clipFront, bool& clipBack, double& front,
                                             double& back) const {
  // The outputs are written even though the answer is false.
  clipFront = clipBack = false;
  front = back = 0.0;
  return false;
}

bool OdGiViewport::layerVisible(OdDbStub*) const {
  return true;
}

bool OdGiViewportDraw::isValidId(OdDbStub*) const {
  return false;
}

OdDbStub* OdGiViewportDraw::viewportObjectId() const {
  return nullptr;
}
