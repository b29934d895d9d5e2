// Viewport drawing and geometry: the border, the extents, the transformation and following the
// clip entity.

#include "database/entities/objects/OdDbViewport.h"

#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewportImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

constexpr double kZeroSize = 1e-10;
constexpr double kSizeChange = 1e-6;

OdDbViewportImpl* viewportImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbViewportImpl*>(impl);
}

// The overall viewport: the first of its layout's list.
bool isOverall(const OdDbViewport* viewport) {
  return !viewport->objectId().isNull() && oddbViewportNumber(viewport, /*skipErased=*/false) == 1;
}

} // namespace

bool OdDbViewport::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  const OdDbViewportImpl* impl = viewportImpl(requireOpenForRead());
  if (impl->hasFlag(OdDbViewportImpl::kNonRectClip) && !impl->m_clipEntityId.isNull() &&
      !impl->m_clipEntityId.openObjectOrNull(OdDb::kForRead).isNull())
    return true;
  if (isOverall(this))
    return true;
  OdDbDatabase* db = nullptr;
  if (worldDraw->context())
    db = OdDbDatabase::cast(worldDraw->context()->database()).get();
  if (!db)
    db = database();
  OdGiSubEntityTraits& traits = worldDraw->subEntityTraits();
  if (db)
    traits.setLineType(db->getLinetypeContinuousId().stub());
  traits.setLineWeight(OdDb::kLnWt000);
  traits.setFillType(kOdGiFillNever);
  const double cx = impl->m_centerPoint.x;
  const double cy = impl->m_centerPoint.y;
  const double w = impl->m_width / 2.0;
  const double h = impl->m_height / 2.0;
  const OdGePoint3d corners[4] = {
      OdGePoint3d(cx - w, cy - h, 0.0), OdGePoint3d(cx - w, cy + h, 0.0),
      OdGePoint3d(cx + w, cy + h, 0.0), OdGePoint3d(cx + w, cy - h, 0.0)};
  worldDraw->geometry().polygon(4, corners);
  return true;
}

OdResult OdDbViewport::subGetGeomExtents(OdGeExtents3d& extents) const {
  const OdDbViewportImpl* impl = viewportImpl(requireOpenForRead());
  if (isOverall(this))
    return eNullExtents;
  const OdGePoint3d& c = impl->m_centerPoint;
  extents = OdGeExtents3d();
  extents.addPoint(OdGePoint3d(c.x - impl->m_width / 2.0, c.y - impl->m_height / 2.0, c.z));
  extents.addPoint(OdGePoint3d(c.x + impl->m_width / 2.0, c.y + impl->m_height / 2.0, c.z));
  return extents.isValidExtents() ? eOk : eNullExtents;
}

OdResult OdDbViewport::subTransformBy(const OdGeMatrix3d& transform) {
  const OdDbViewportImpl* impl = viewportImpl(requireOpenForRead());
  OdGePoint3d center = impl->m_centerPoint;
  center.transformBy(transform);
  OdGeVector3d across(impl->m_width, 0.0, 0.0);
  OdGeVector3d up(0.0, impl->m_height, 0.0);
  across.transformBy(transform);
  up.transformBy(transform);
  const double width = across.length();
  const double height = up.length();
  if (width <= kZeroSize || height <= kZeroSize)
    return eInvalidInput;
  setCenterPoint(center);
  setHeight(height);
  setWidth(width);
  transformXDataBy(transform);
  return eOk;
}

void OdDbViewport::onErased(const OdDbObject* object, bool erasing) {
  const OdDbViewportImpl* impl = viewportImpl(requireOpenForRead());
  if (!object || object->objectId() != impl->m_clipEntityId || object->isUndoing())
    return;
  if (isErased() == erasing)
    return;
  if (!isWriteEnabled())
    upgradeToWrite();
  erase(erasing);
}

void OdDbViewport::onModifiedGraphics(const OdDbObject* object) {
  const OdDbViewportImpl* impl = viewportImpl(requireOpenForRead());
  OdDbDatabase* db = database();
  if (!object || object->objectId() != impl->m_clipEntityId || object->isUndoing() ||
      (db && OdDbDatabaseImpl::isLoading(db)))
    return;
  const OdDbEntity* clip = OdDbEntity::cast(object).get();
  OdGeExtents3d extents;
  if (!clip || clip->getGeomExtents(extents) != eOk)
    return;
  const double dx = extents.maxPoint().x - extents.minPoint().x;
  const double dy = extents.maxPoint().y - extents.minPoint().y;
  if (std::fabs(dx) <= kZeroSize || std::fabs(dy) <= kZeroSize)
    return;
  const OdGePoint3d center = extents.minPoint() + (extents.maxPoint() - extents.minPoint()) / 2.0;
  if (!isWriteEnabled())
    upgradeToWrite();
  OdDbViewportImpl* written = viewportImpl(m_pImpl);
  if (!written->hasFlag(OdDbViewportImpl::kPerspective) &&
      (std::fabs(dx - written->m_width) > kSizeChange ||
       std::fabs(dy - written->m_height) > kSizeChange || center != written->m_centerPoint)) {
    const bool noWidth = written->m_width == 0.0;
    const bool noHeight = written->m_height == 0.0;
    if (noWidth && noHeight) {
      written->m_height = dy;
      written->m_width = dx;
    } else if (noWidth || noHeight) {
      throw OdError(eInvalidInput);
    }
    // The view keeps the model where it was on paper: its target moves with the centre, scaled
    // from paper to model units.
    const OdGeVector3d direction = written->m_viewDirection.normal();
    OdGeVector3d up = OdGeVector3d::kYAxis;
    up.transformBy(OdGeMatrix3d::planeToWorld(direction));
    up.rotateBy(-written->m_twistAngle, direction);
    const OdGeVector3d xDirection = up.crossProduct(direction).normal();
    const double fieldHeight = written->m_viewHeight;
    const double newFieldHeight = fieldHeight * dy / written->m_height;
    const double scale = newFieldHeight / dy;
    const double moveX = (center.x - written->m_centerPoint.x) * scale;
    const double moveY = (center.y - written->m_centerPoint.y) * scale;
    written->m_target += xDirection * moveX + up.normal() * moveY;
    written->m_viewHeight = newFieldHeight;
  }
  written->m_centerPoint = center;
  written->m_height = dy;
  written->m_width = dx;
}
