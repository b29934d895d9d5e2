#pragma once
// The viewport of the explode drawers and proxy-graphics recorders: a view down the world Z axis,
// for what a drawable leaves to its viewport draw.

#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"

class OdGiIdentityViewport : public OdGiViewport {
public:
  OdGeMatrix3d getModelToEyeTransform() const override { return OdGeMatrix3d::kIdentity; }
  OdGeMatrix3d getEyeToModelTransform() const override { return OdGeMatrix3d::kIdentity; }
};
