#include "modeler/acis/geom/ABc_NURBSSurface.h"

namespace ACIS {

ABc_NURBSSurface::ABc_NURBSSurface(const OdGePoint3d&, const OdGeVector3d&, const ABc_NURBSEllipse&,
                                   double, double, double, double) {}

ABc_NURBSSurface::~ABc_NURBSSurface() = default;

bool ABc_NURBSSurface::toNurbSurface(OdGeNurbSurface&) const {
  return false;
}

bool planePatch(const OdGeSurface&, const OdGeInterval&, const OdGeInterval&, OdGeNurbSurface&) {
  return false;
}

} // namespace ACIS
