#include "database/entities/planar/OdDbSpatialFilter.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "geometry/values/OdGeContext.h"
#include "graphics/vectorise/OdGiClipBoundary.h"
#include "runtime/objects/OdError.h"

namespace {

class OdDbSpatialFilterImpl : public OdDbObjectImpl {
public:
  OdDbSpatialFilter::Points m_points;
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  OdGePoint3d m_origin;
  double m_frontClip = 0.0;
  double m_backClip = 0.0;
  bool m_frontClipping = false;
  bool m_backClipping = false;
  bool m_enabled = true;
  bool m_inverted = false;
  OdGeMatrix3d m_blockTransform;
};

OdDbSpatialFilterImpl* filterImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbSpatialFilterImpl*>(impl);
}

// The corners of the polygon: a rectangle of two opposite corners becomes four.
OdDbSpatialFilter::Points corners(const OdDbSpatialFilter::Points& points) {
  if (points.length() != 2)
    return points;
  OdDbSpatialFilter::Points rectangle;
  const OdGePoint2d& a = points[0];
  const OdGePoint2d& b = points[1];
  rectangle.append(a);
  rectangle.append(OdGePoint2d(b.x, a.y));
  rectangle.append(b);
  rectangle.append(OdGePoint2d(a.x, b.y));
  return rectangle;
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbSpatialFilter, OdDbObject, &OdDbSpatialFilter::pseudoConstructor,
                   .dwgVersion = 19, .proxyFlags = 0x401, .dxfName = u"SPATIAL_FILTER",
                   .appName = u"ObjectDBX Classes", .className = u"AcDbSpatialFilter")

void OdDbSpatialFilter::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbSpatialFilter, OdDbSpatialFilterImpl)

void OdDbSpatialFilter::setDefinition(const Points& points, const OdGeVector3d& normal,
                                      double elevation, double frontClip, double backClip,
                                      bool enabled) {
  if (points.length() < 2 || normal.isZeroLength())
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  OdDbSpatialFilterImpl* impl = filterImpl(m_pImpl);
  impl->m_points = points;
  impl->m_normal = normal.normal();
  impl->m_origin = OdGePoint3d::kOrigin + impl->m_normal * elevation;
  impl->m_frontClipping = frontClip != 0.0;
  impl->m_backClipping = backClip != 0.0;
  impl->m_frontClip = frontClip;
  impl->m_backClip = backClip;
  impl->m_enabled = enabled;
}

const OdDbSpatialFilter::Points& OdDbSpatialFilter::boundary() const {
  return filterImpl(requireOpenForRead())->m_points;
}

OdGeVector3d OdDbSpatialFilter::normal() const {
  return filterImpl(requireOpenForRead())->m_normal;
}

OdGePoint3d OdDbSpatialFilter::origin() const {
  return filterImpl(requireOpenForRead())->m_origin;
}

void OdDbSpatialFilter::setOrigin(const OdGePoint3d& origin) {
  requireOpenForWrite();
  filterImpl(m_pImpl)->m_origin = origin;
}

bool OdDbSpatialFilter::isEnabled() const {
  return filterImpl(requireOpenForRead())->m_enabled;
}

void OdDbSpatialFilter::setEnabled(bool enabled) {
  requireOpenForWrite();
  filterImpl(m_pImpl)->m_enabled = enabled;
}

bool OdDbSpatialFilter::isInverted() const {
  return filterImpl(requireOpenForRead())->m_inverted;
}

void OdDbSpatialFilter::setInverted(bool inverted) {
  requireOpenForWrite();
  filterImpl(m_pImpl)->m_inverted = inverted;
}

OdGeMatrix3d OdDbSpatialFilter::originalBlockTransform() const {
  return filterImpl(requireOpenForRead())->m_blockTransform;
}

void OdDbSpatialFilter::setOriginalBlockTransform(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  filterImpl(m_pImpl)->m_blockTransform = transform;
}

void OdDbSpatialFilter::getClipBoundary(OdGiClipBoundary& boundary, bool /*plotting*/) const {
  const OdDbSpatialFilterImpl* impl = filterImpl(requireOpenForRead());
  boundary.m_vNormal = impl->m_normal;
  boundary.m_ptPoint = impl->m_origin;
  boundary.m_Points = corners(impl->m_points);
  boundary.m_xToClipSpace = OdGeMatrix3d::worldToPlane(impl->m_normal) *
                            OdGeMatrix3d::translation(OdGePoint3d::kOrigin - impl->m_origin);
  boundary.m_xInverseBlockRefXForm = impl->m_blockTransform.inverse();
  boundary.m_bClippingFront = impl->m_frontClipping;
  boundary.m_bClippingBack = impl->m_backClipping;
  boundary.m_dFrontClipZ = impl->m_frontClip;
  boundary.m_dBackClipZ = impl->m_backClip;
  boundary.m_bDrawBoundary = false;
}

void OdDbSpatialFilter::invertedBoundaryPoints(Points& points) const {
  points = corners(filterImpl(requireOpenForRead())->m_points);
}
