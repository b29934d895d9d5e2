// The hatch entity: properties with their checks, the area hook, plane, extents and transform.

#include "database/entities/planar/OdDbPlanarEntities.h"

#include "database/core/values/OdResBuf.h"
#include "database/entities/hatches/OdDbHatchBoundary.h"
#include "database/entities/hatches/OdDbHatchPE.h"
#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"
#include "geometry/curves/OdGeCurve2d.h"
#include "geometry/curves/OdGeSegmentChain2d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeExtents2d.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

namespace {

// Gives a null pointer when the extension class is not registered or the hatch has no such
// extension; getArea then falls back to its own calculation.
OdDbHatchPEPtr hatchExtensionOf(const OdDbHatch* hatch) {
  OdRxClass* extensionClass = OdDbHatchPE::classDescriptor();
  if (!extensionClass)
    return OdDbHatchPEPtr();
  return OdDbHatchPE::cast(hatch->queryProtocol(extensionClass).get());
}

// Gradient settings need a gradient.
OdDbHatchImpl* gradientImpl(OdDbHatch* hatch) {
  // Throws before the callers ask for write access, so a hatch without a gradient is refused while
  // still only open for read.
  OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(hatch);
  if (!impl->isGradient())
    throw OdError(eNotApplicable);
  return impl;
}

} // namespace

bool OdDbHatch::isGradient() const {
  requireOpenForRead();
  return OdDbHatchImpl::getImpl(this)->isGradient();
}

bool OdDbHatch::isHatch() const {
  requireOpenForRead();
  // Compares with 0, which setHatchObjectType stores for every type other than 1.
  return OdDbHatchImpl::getImpl(this)->m_hatchObjectType == 0;
}

OdResult OdDbHatch::getArea(double& area) const {
  requireOpenForRead();
  // An extension takes over completely: its result code is returned as it is, even a failure, and
  // the built-in calculation is not tried afterwards.
  if (const OdDbHatchPEPtr extension = hatchExtensionOf(this))
    return extension->getArea(this, area);
  OdDbHatchImpl::getImpl(this)->getArea(area);
  return eOk;
}

void OdDbHatch::setHatchObjectType(OdInt32 type) {
  requireOpenForWrite();
  OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  // Any value other than 1 is stored as 0, so 5 becomes 0.
  impl->m_hatchObjectType = type == 1 ? 1 : 0;
  if (type != 1)
    return;
  // A gradient object also counts as a solid fill named SOLID, which makes getPatternDefinitionAt
  // refuse it. Going back to type 0 returns above and leaves these three fields as they are.
  impl->m_solidFill = true;
  impl->m_patternType = 1;
  impl->m_patternName = OdString(u"SOLID");
}

OdGeVector3d OdDbHatch::normal() const {
  requireOpenForRead();
  return OdDbHatchImpl::getImpl(this)->m_normal;
}

void OdDbHatch::setNormal(const OdGeVector3d& normal) {
  // A zero vector has no direction to define the plane, so it is refused before write access is
  // asked for. Other lengths are stored as given, without normalizing.
  if (normal.isZeroLength())
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  OdDbHatchImpl::getImpl(this)->m_normal = normal;
}

void OdDbHatch::setHatchStyle(OdInt32 style) {
  requireOpenForWrite();
  OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  // What was cached under the old style must not outlive the change. The style value itself is
  // stored without a range check.
  impl->clearCache();
  impl->m_hatchStyle = style;
}

OdString OdDbHatch::patternName() const {
  requireOpenForRead();
  return OdDbHatchImpl::getImpl(this)->m_patternName;
}

void OdDbHatch::setPattern(OdInt32 patternType, const OdString& name) {
  requireOpenForWrite();
  OdDbHatchImpl::getImpl(this)->setPattern(patternType, name);
}

bool OdDbHatch::isSolidFill() const {
  requireOpenForRead();
  return OdDbHatchImpl::getImpl(this)->m_solidFill;
}

OdInt32 OdDbHatch::patternType() const {
  requireOpenForRead();
  return OdDbHatchImpl::getImpl(this)->m_patternType;
}

double OdDbHatch::patternAngle() const {
  requireOpenForRead();
  // Pattern and gradient share m_angle, so after setGradientAngle(0.5) this returns 0.5.
  return OdDbHatchImpl::getImpl(this)->m_angle;
}

void OdDbHatch::setPatternAngle(double angle) {
  requireOpenForRead();
  // The hatch itself is passed along with the value, and only read access is required at this
  // level; the scale, space and double setters below follow the same scheme.
  OdDbHatchImpl::getImpl(this)->setPatternAngle(this, angle);
}

double OdDbHatch::patternScale() const {
  requireOpenForRead();
  return OdDbHatchImpl::getImpl(this)->m_patternScale;
}

void OdDbHatch::setPatternScale(double scale) {
  requireOpenForRead();
  OdDbHatchImpl::getImpl(this)->setPatternScale(this, scale);
}

double OdDbHatch::patternSpace() const {
  // Space and scale are read from the same stored number, m_patternScale.
  return patternScale();
}

void OdDbHatch::setPatternSpace(double space) {
  requireOpenForRead();
  OdDbHatchImpl::getImpl(this)->setPatternSpace(this, space);
}

bool OdDbHatch::patternDouble() const {
  requireOpenForRead();
  return OdDbHatchImpl::getImpl(this)->m_patternDouble;
}

void OdDbHatch::setPatternDouble(bool isDouble) {
  requireOpenForRead();
  OdDbHatchImpl::getImpl(this)->setPatternDouble(this, isDouble);
}

void OdDbHatch::getPatternDefinitionAt(OdInt32 index, double& angle, double& baseX, double& baseY,
                                       double& offsetX, double& offsetY,
                                       OdGeDoubleArray& dashes) const {
  requireOpenForRead();
  OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  // A solid fill has no pattern lines to report, so it is refused before any are loaded.
  if (impl->m_solidFill)
    throw OdError(eNotApplicable);
  // The lines must be loaded before the index is checked, since the check uses their count. With 2
  // lines, indexes 0 and 1 pass, while -1 and 2 throw and leave the output arguments untouched.
  impl->loadPatternLines();
  if (index < 0 || OdUInt32(index) >= impl->m_patternLines.length())
    throw OdError_InvalidIndex();
  const OdHatchPatternLine& line = impl->m_patternLines[OdUInt32(index)];
  angle = line.angle;
  baseX = line.basePoint.x;
  baseY = line.basePoint.y;
  offsetX = line.patternOffset.x;
  offsetY = line.patternOffset.y;
  dashes = line.dashes;
}

OdInt32 OdDbHatch::numLoops() const {
  requireOpenForRead();
  return OdInt32(OdDbHatchImpl::getImpl(this)->m_loops.size());
}

void OdDbHatch::setGradientName(const OdString& name) {
  // Read access comes first because gradientImpl inspects the hatch; write access follows once it
  // is known to be a gradient. The angle and color setters keep the same order.
  requireOpenForRead();
  OdDbHatchImpl* impl = gradientImpl(this);
  requireOpenForWrite();
  impl->m_gradientName = name;
  impl->clearCache();
}

// The type is ignored; only the name takes effect.
void OdDbHatch::setGradient(OdInt32 /*type*/, const OdString& name) {
  setGradientName(name);
}

void OdDbHatch::setGradientAngle(double angle) {
  requireOpenForRead();
  OdDbHatchImpl* impl = gradientImpl(this);
  requireOpenForWrite();
  impl->m_angle = angle;
  impl->clearCache();
}

void OdDbHatch::setGradientColors(OdUInt32 count, const OdCmColor* colors, const double* values) {
  // The count must be tested first, as values[count - 1] below relies on it being above zero.
  if (count < 2 || !colors || !values)
    throw OdError(eInvalidInput);
  // The ends must be exactly 0.0 and 1.0. This runs before the limit of two colors, so three
  // colors with values 0, 0.5, 0.9 give eInvalidInput, while 0, 0.5, 1 give eNotImplementedYet.
  if (values[0] != 0.0 || values[count - 1] != 1.0)
    throw OdError(eInvalidInput);
  if (count > 2)
    throw OdError(eNotImplementedYet);
  requireOpenForRead();
  OdDbHatchImpl* impl = gradientImpl(this);
  requireOpenForWrite();
  // Both arrays are emptied and refilled together so that color i keeps belonging to value i.
  impl->m_gradientColors.clear();
  impl->m_gradientValues.clear();
  for (OdUInt32 i = 0; i < count; ++i) {
    impl->m_gradientColors.append(colors[i]);
    impl->m_gradientValues.append(values[i]);
  }
  impl->clearCache();
}

OdString OdDbHatch::gradientName() const {
  requireOpenForRead();
  return OdDbHatchImpl::getImpl(this)->m_gradientName;
}

void OdDbHatch::getGradientColors(OdArray<OdCmColor>& colors, OdGeDoubleArray& values) const {
  requireOpenForRead();
  const OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  colors = impl->m_gradientColors;
  values = impl->m_gradientValues;
}

OdCmColor OdDbHatch::backgroundColor() const {
  requireOpenForRead();
  return OdDbHatchImpl::getImpl(this)->backgroundColor();
}

// Needs no open check because the answer does not depend on the hatch's data; getPlane likewise
// succeeds for every hatch that is open for read.
bool OdDbHatch::isPlanar() const {
  return true;
}

OdResult OdDbHatch::getPlane(OdGePlane& plane, OdInt32& planarity) const {
  requireOpenForRead();
  const OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  // The plane passes through the origin moved along the normal by the elevation: normal (0,0,1)
  // and elevation 5 give a plane through (0,0,5).
  plane.set(OdGePoint3d::kOrigin + impl->m_normal * impl->m_elevation, impl->m_normal);
  planarity = 1;
  return eOk;
}

OdResult OdDbHatch::subGetGeomExtents(OdGeExtents3d& extents) const {
  requireOpenForRead();
  const OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  OdGeExtents2d box;
  impl->loopsExtents(box);
  // Without a valid box, for example when no loop adds a point, the caller's extents are left
  // unchanged.
  if (!box.isValidExtents())
    return eNullExtents;
  // The right-hand factor applies first: a corner is raised by the elevation along the plane's own
  // z axis, then turned into world space. Swapping the factors would shift along world z instead.
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(impl->m_normal) *
                               OdGeMatrix3d::translation(OdGeVector3d(0.0, 0.0, impl->m_elevation));
  const OdGePoint2d& low = box.minPoint();
  const OdGePoint2d& high = box.maxPoint();
  OdGeExtents3d world;
  // All four corners are needed, since after a rotation two opposite ones may no longer span the
  // box. With normal (0,0,1), elevation 3 and a box from (0,0) to (4,2), the result runs from
  // (0,0,3) to (4,2,3). On a tilted plane it can be larger than the loops themselves.
  for (const OdGePoint2d& corner :
       {low, OdGePoint2d(high.x, low.y), high, OdGePoint2d(low.x, high.y)})
    world.addPoint(OdGePoint3d(corner.x, corner.y, 0.0).transformBy(toWorld));
  extents = world;
  return eOk;
}

OdResult OdDbHatch::subTransformBy(const OdGeMatrix3d& transform) {
  // Checked before write access is requested, so a refused matrix leaves the hatch untouched.
  if (!transform.isUniformOrthogonal())
    return eCannotTransformByNonUniformScalingMatrix;
  requireOpenForWrite();
  const OdResult result = OdDbHatchImpl::getImpl(this)->transformBy(transform);
  // Extended data follows only a successful transform; otherwise it would no longer match the
  // geometry.
  if (result == eOk)
    transformXDataBy(transform);
  return result;
}
