#pragma once
// OdGiViewportTmpWrap: the neutral viewport a selection hands to its reactor when the vectoriser
// has none: identity transforms, a parallel view down the z axis, no ids (-1), no corners and no
// clipping, scales of 1, every layer hidden and no contextual colours.

#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "runtime/objects/RxObjectImpl.h"

class OdGiViewportTmpWrap : public OdGiViewport {
public:
  OdGeMatrix3d getModelToEyeTransform() const override { return OdGeMatrix3d::kIdentity; }
  OdGeMatrix3d getEyeToModelTransform() const override { return OdGeMatrix3d::kIdentity; }
  OdGeMatrix3d getWorldToEyeTransform() const override { return OdGeMatrix3d::kIdentity; }
  OdGeMatrix3d getEyeToWorldTransform() const override { return OdGeMatrix3d::kIdentity; }
  bool isPerspective() const override { return false; }
  bool doPerspective(OdGePoint3d&) const override { return false; }
  bool doInversePerspective(OdGePoint3d&) const override { return false; }
  void getPixelDensity(const OdGePoint3d&, OdGePoint2d&) const override {}
  OdGePoint3d getCameraLocation() const override { return OdGePoint3d::kOrigin; }
  OdGePoint3d getCameraTarget() const override { return OdGePoint3d(0.0, 0.0, 1.0); }
  OdGeVector3d getCameraUpVector() const override { return OdGeVector3d::kYAxis; }
  OdGeVector3d viewDir() const override { return OdGeVector3d::kZAxis; }
  OdUInt32 viewportId() const override { return 0xFFFFFFFFu; }
  OdInt32 acadWindowId() const override { return -1; }
  void getViewportDcCorners(OdGePoint2d&, OdGePoint2d&) const override {}
  bool getFrontAndBackClipValues(bool& clipFront, bool& clipBack, double&, double&) const override {
    clipFront = false;
    clipBack = false;
    return false;
  }
  double linetypeScaleMultiplier() const override { return 1.0; }
  double linetypeGenerationCriteria() const override { return 1.0; }
  bool layerVisible(OdDbStub*) const override { return false; }
  OdRxObject* contextualColors() const override { return nullptr; }
};
