// Viewport drawing and geometry: the border, the view traits, the extents, the transformation,
// following the clip entity, and what closing an edited viewport does to the drawing.

#include "database/entities/objects/OdDbViewport.h"

#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbLayoutImpl.h"
#include "database/entities/objects/OdDbViewportImpl.h"
#include "database/entities/render/OdDbRenderSettings.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGiToneOperatorParameters.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

// Serves as the smallest side length accepted for a viewport or a clip box, and also as the
// smallest twist angle that still counts as a turned view.
constexpr double kZeroSize = 1e-10;
// A clip box that differs from the viewport by no more than this in width and height, with an
// equal centre, leaves the view target and view height alone.
constexpr double kSizeChange = 1e-6;

OdDbViewportImpl* viewportImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbViewportImpl*>(impl);
}

// The overall viewport: the first of its layout's list.
bool isOverall(const OdDbViewport* viewport) {
  // The null test comes first, so a viewport without an object id is answered with false before
  // its number is looked up.
  return !viewport->objectId().isNull() && oddbViewportNumber(viewport, /*skipErased=*/false) == 1;
}

} // namespace

// Draws the border rectangle of a plain viewport. A viewport with a clip entity that can be
// opened, and the overall viewport, return true without drawing anything.
bool OdDbViewport::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  const OdDbViewportImpl* impl = viewportImpl(requireOpenForRead());
  // The flag alone is not enough: if the clip entity is null or cannot be opened, the code falls
  // through to the rectangle, so the viewport still shows a border.
  if (impl->hasFlag(OdDbViewportImpl::kNonRectClip) && !impl->m_clipEntityId.isNull() &&
      !impl->m_clipEntityId.openObjectOrNull(OdDb::kForRead).isNull())
    return true;
  if (isOverall(this))
    return true;
  // The database of the drawing context takes precedence over the viewport's own. With neither of
  // them the linetype is left as the traits already have it.
  OdDbDatabase* db = nullptr;
  if (worldDraw->context())
    db = OdDbDatabase::cast(worldDraw->context()->database()).get();
  if (!db)
    db = database();
  OdGiSubEntityTraits& traits = worldDraw->subEntityTraits();
  if (db)
    traits.setLineType(db->getLinetypeContinuousId().stub());
  // Traits apply to geometry drawn after them, so they have to be set before the polygon call.
  // Without the fill setting the closed border could come out as a filled area.
  traits.setLineWeight(OdDb::kLnWt000);
  traits.setFillType(kOdGiFillNever);
  // Corners lie half a size from the centre: centre (5, 4), width 6 and height 2 give (2, 3), (2,
  // 5), (8, 5) and (8, 3).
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

// Builds the box from the paper rectangle alone, whatever the view shows. The overall viewport
// reports eNullExtents, so it adds nothing to the extents of its block.
OdResult OdDbViewport::subGetGeomExtents(OdGeExtents3d& extents) const {
  const OdDbViewportImpl* impl = viewportImpl(requireOpenForRead());
  if (isOverall(this))
    return eNullExtents;
  const OdGePoint3d& c = impl->m_centerPoint;
  // addPoint grows the box it is called on, so the caller's box is emptied first; otherwise its
  // earlier contents would stay part of the result.
  extents = OdGeExtents3d();
  extents.addPoint(OdGePoint3d(c.x - impl->m_width / 2.0, c.y - impl->m_height / 2.0, c.z));
  extents.addPoint(OdGePoint3d(c.x + impl->m_width / 2.0, c.y + impl->m_height / 2.0, c.z));
  return extents.isValidExtents() ? eOk : eNullExtents;
}

// Moves the centre as a point and measures the new size on two transformed edge vectors, which
// ignore translation. Scaling by 2 turns a width of 6 into 12, while a rotation keeps the lengths,
// so the stored rectangle stays parallel to the axes.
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
  // Tested before the first setter runs, so a transform that flattens a side is refused with the
  // viewport unchanged.
  if (width <= kZeroSize || height <= kZeroSize)
    return eInvalidInput;
  setCenterPoint(center);
  setHeight(height);
  setWidth(width);
  transformXDataBy(transform);
  return eOk;
}

// Ties the viewport's erased state to that of its clip entity in both directions: erasing the
// entity erases the viewport, and unerasing it brings the viewport back. Notifications from other
// objects and those sent during undo are ignored.
void OdDbViewport::onErased(const OdDbObject* object, bool erasing) {
  const OdDbViewportImpl* impl = viewportImpl(requireOpenForRead());
  if (!object || object->objectId() != impl->m_clipEntityId || object->isUndoing())
    return;
  // Nothing to do when the viewport is already in the wanted state, which also avoids a needless
  // upgrade to write.
  if (isErased() == erasing)
    return;
  if (!isWriteEnabled())
    upgradeToWrite();
  erase(erasing);
}

// Fits the viewport to the bounding box of its changed clip entity and, outside perspective,
// shifts the target and view height to match. Notifications during undo or loading are ignored.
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
  // A flat box, such as that of a horizontal line, has no area to view through; the viewport then
  // keeps its last size and centre.
  if (std::fabs(dx) <= kZeroSize || std::fabs(dy) <= kZeroSize)
    return;
  const OdGePoint3d center = extents.minPoint() + (extents.maxPoint() - extents.minPoint()) / 2.0;
  if (!isWriteEnabled())
    upgradeToWrite();
  OdDbViewportImpl* written = viewportImpl(m_pImpl);
  if (!written->hasFlag(OdDbViewportImpl::kPerspective) &&
      (std::fabs(dx - written->m_width) > kSizeChange ||
       std::fabs(dy - written->m_height) > kSizeChange || center != written->m_centerPoint)) {
    // With both sizes zero there is no earlier rectangle to scale from, so the box size is taken
    // over first and the view height stays as it is. A single zero size is refused, and the later
    // division by the height relies on this.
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
    // Builds the view's axes in world space: Y is carried into the plane across the view
    // direction, then turned back by the twist. For a plan view without twist, up is Y and
    // xDirection is X.
    OdGeVector3d up = OdGeVector3d::kYAxis;
    up.transformBy(OdGeMatrix3d::planeToWorld(direction));
    up.rotateBy(-written->m_twistAngle, direction);
    const OdGeVector3d xDirection = up.crossProduct(direction).normal();
    const double fieldHeight = written->m_viewHeight;
    // The scale works out as old view height over old paper height. With height 5, view height 50
    // and a new height of 10, the view height becomes 100 and the scale 10, so a centre moved 2 to
    // the right moves the target 20 along xDirection.
    const double newFieldHeight = fieldHeight * dy / written->m_height;
    const double scale = newFieldHeight / dy;
    const double moveX = (center.x - written->m_centerPoint.x) * scale;
    const double moveY = (center.y - written->m_centerPoint.y) * scale;
    written->m_target += xDirection * moveX + up.normal() * moveY;
    written->m_viewHeight = newFieldHeight;
  }
  // The block above needs the old centre and height, so they are replaced last. A perspective
  // viewport comes straight here and has just its rectangle changed.
  written->m_centerPoint = center;
  written->m_height = dy;
  written->m_width = dx;
}

// Fills in the view settings when the traits object accepts viewport traits. The returned flags
// come from the base class and are not altered here.
OdUInt32 OdDbViewport::subSetAttributes(OdGiDrawableTraits* traits) const {
  const OdDbViewportImpl* impl = viewportImpl(requireOpenForRead());
  const OdUInt32 flags = OdDbEntity::subSetAttributes(traits);
  const OdGiViewportTraitsPtr viewportTraits =
      traits ? OdGiViewportTraits::cast(traits) : OdGiViewportTraitsPtr();
  if (viewportTraits.isNull())
    return flags;
  // The shade plot id is passed on when it opens as render settings. For another kind of object,
  // or one that cannot be opened, a null id goes to the view traits.
  OdDbObjectId renderSettings;
  if (!OdDbRenderSettings::cast(impl->m_shadePlotId.openObjectOrNull(OdDb::kForRead).get())
           .isNull())
    renderSettings = impl->m_shadePlotId;
  OdStaticRxObject<OdGiToneOperatorParameters> parameters;
  toneOperatorParameters(parameters);
  oddbSetViewTraits(viewportTraits, *impl, database(), renderSettings, parameters);
  return flags;
}

// --- close ---

namespace {

// The layout's sun step for the viewport.
void sunStep(OdDbViewport* viewport) {
  oddbEnsureSun(viewport);
}

// Plan view of the UCS: what a UCS-follow viewport without zoom locking turns to.
void followUcs(OdDbViewport* viewport, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis) {
  OdDbViewportImpl* impl = OdDbViewportImpl::getImpl(viewport);
  // Zoom locking outranks UCS follow. Both tests come before the write check, so a viewport that
  // stays as it is need not be open for write.
  if (!impl->hasFlag(OdDbViewportImpl::kUcsFollow) || impl->hasFlag(OdDbViewportImpl::kZoomLocked))
    return;
  viewport->requireOpenForWrite();
  const OdGeVector3d zAxis = xAxis.crossProduct(yAxis);
  impl->m_target = OdGePoint3d::kOrigin;
  impl->m_viewCenter = OdGePoint2d(0.0, 0.0);
  impl->m_viewDirection = zAxis;
  // The twist is the angle, seen along the new view direction, from the UCS X axis to the
  // perpendicular vector derived from that direction.
  impl->m_twistAngle = xAxis.angleTo(zAxis.perpVector(), zAxis);
  // The zoom goes through the viewport's view extension, when it has one.
  if (!OdDbAbstractViewportData::cast(viewport).isNull())
    oddbZoomViewportExtents(viewport);
}

} // namespace

// Tells in bits what keeps an overall viewport from being a plain plan view: 1 for direction or
// twist, 2 for a render mode other than 0, 4 for perspective. Other viewports and null give 0.
OdUInt32 oddbOverallViewportNonPlanFlags(const OdDbViewport* viewport) {
  if (!viewport || viewport->objectId().isNull() || !isOverall(viewport))
    return 0;
  OdUInt32 flags = 0;
  if (viewport->viewDirection() != OdGeVector3d::kZAxis ||
      std::fabs(viewport->twistAngle()) > kZeroSize)
    flags |= 1;
  if (viewport->renderMode() != 0)
    flags |= 2;
  if (viewport->isPerspectiveOn())
    flags |= 4;
  return flags;
}

// Takes the bits of oddbOverallViewportNonPlanFlags, and the two must agree on their meaning. A
// value of 5 resets direction, twist and perspective and leaves the render mode alone.
void oddbResetOverallViewport(OdDbViewport* viewport, OdUInt32 flags) {
  if (flags & 1) {
    viewport->setViewDirection(OdGeVector3d::kZAxis);
    viewport->setTwistAngle(0.0);
  }
  if (flags & 2)
    viewport->setRenderMode(0);
  if (flags & 4)
    viewport->setPerspectiveOff();
}

// Brings an overall viewport back to plan view, then copies the viewport's UCS to the paper-space
// settings of the database and, if that changed something, to the layout. The sun step runs in
// either case.
void oddbSyncPaperSpaceUcs(OdDbViewport* viewport) {
  if (const OdUInt32 flags = oddbOverallViewportNonPlanFlags(viewport)) {
    if (!viewport->isWriteEnabled())
      viewport->upgradeToWrite();
    oddbResetOverallViewport(viewport, flags);
  }
  const OdDbViewportImpl* impl = OdDbViewportImpl::getImpl(viewport);
  OdDbDatabase* db = viewport->database();
  if (impl->m_ucsPerViewport && db) {
    if (db->getPELEVATION() != impl->m_elevation)
      db->setPELEVATION(impl->m_elevation);
    // The orthographic type counts relative to a base UCS, so it is passed on when the viewport
    // and the database share that base, and 0 otherwise.
    const OdInt32 orthoView = impl->m_baseUcsId == db->getPUCSBASE() ? impl->m_orthographicType : 0;
    if (oddbSetPaperUcs(db, impl->m_origin, impl->m_xAxis, impl->m_yAxis, impl->m_namedUcsId,
                        orthoView)) {
      const OdDbBlockTableRecordPtr block =
          OdDbBlockTableRecord::cast(viewport->ownerId().openObjectOrNull(OdDb::kForRead).get());
      const OdDbLayoutPtr layout =
          block.isNull()
              ? OdDbLayoutPtr()
              : OdDbLayout::cast(block->getLayoutId().openObjectOrNull(OdDb::kForWrite).get());
      if (!layout.isNull()) {
        layout->requireOpenForWrite();
        // Both implementation classes contain an OdUCSInfo part. The casts confine the assignment
        // to it, so the rest of the layout is untouched.
        static_cast<OdUCSInfo&>(*OdDbLayoutImpl::getImpl(layout)) =
            static_cast<const OdUCSInfo&>(*impl);
      }
    }
  }
  sunStep(viewport);
}

// Model-space counterpart of oddbSyncPaperSpaceUcs, without the reset to plan view. When the UCS
// really changed and quiet is false, the layout's viewports that follow the UCS are turned to it.
void oddbSyncModelSpaceUcs(OdDbViewport* viewport, bool quiet) {
  const OdDbViewportImpl* impl = OdDbViewportImpl::getImpl(viewport);
  OdDbDatabase* db = viewport->database();
  if (impl->m_ucsPerViewport && db) {
    if (db->getELEVATION() != impl->m_elevation)
      db->setELEVATION(impl->m_elevation);
    const OdInt32 orthoView = impl->m_baseUcsId == db->getUCSBASE() ? impl->m_orthographicType : 0;
    const bool changed = oddbSetModelUcs(db, impl->m_origin, impl->m_xAxis, impl->m_yAxis,
                                         impl->m_namedUcsId, orthoView);
    if (changed && !quiet) {
      const OdGeVector3d xAxis = impl->m_xAxis;
      const OdGeVector3d yAxis = impl->m_yAxis;
      const OdDbBlockTableRecordPtr block =
          OdDbBlockTableRecord::cast(viewport->ownerId().openObjectOrNull(OdDb::kForRead).get());
      const OdDbLayoutPtr layout =
          block.isNull()
              ? OdDbLayoutPtr()
              : OdDbLayout::cast(block->getLayoutId().openObjectOrNull(OdDb::kForRead).get());
      if (!layout.isNull()) {
        for (const OdDbObjectId& id : layout->getViewportArray()) {
          // The viewport being synchronised is already held by the caller, so it is used directly
          // instead of being opened a second time.
          if (id == viewport->objectId()) {
            followUcs(viewport, xAxis, yAxis);
            continue;
          }
          const OdDbViewportPtr other =
              OdDbViewport::cast(id.openObjectOrNull(OdDb::kForWrite).get());
          if (!other.isNull())
            followUcs(other, xAxis, yAxis);
        }
      }
    }
  }
  sunStep(viewport);
}
