/*
 * Gives traces, solids, block references, viewports and cameras the points a user can drag, and
 * carries out the drag. The get and move methods meet only through grip indices: one fixes an
 * order of points, the other works out again what an index stands for, so the order can't change
 * in one alone. Traces and solids share one implementation, which reaches the entity through an
 * abstract redirector created on the stack for each call. Moving a viewport or camera grip can
 * also rewrite the view, through a view extension object.
 */
#include "modules/grippoints/OdDbGripPointsExtensions.h"

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/render/OdDbCamera.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <utility>

// The corners, thickness and normal of a trace or a solid.
class _DbTraceGPRedir {
public:
  virtual void getPointAt(OdInt32 index, OdGePoint3d& point) const = 0;
  virtual void setPointAt(OdInt32 index, const OdGePoint3d& point) = 0;
  virtual double thickness() const = 0;
  virtual void normal(OdGeVector3d& normal) const = 0;

protected:
  // Protected and not virtual, so outside code can't delete a redirector through this base. The
  // redirectors are local variables, destroyed as their concrete type.
  ~_DbTraceGPRedir() = default;
};

namespace {

// Traces and solids offer the same calls, but the shared code needs one type for both. This
// template forwards each virtual call to the smart pointer it holds.
template <class EntityPtr>
class _DbTraceGPRedirImpl final : public _DbTraceGPRedir {
public:
  explicit _DbTraceGPRedirImpl(EntityPtr entity) : m_entity(std::move(entity)) {}
  void getPointAt(OdInt32 index, OdGePoint3d& point) const override {
    m_entity->getPointAt(OdUInt16(index), point);
  }
  void setPointAt(OdInt32 index, const OdGePoint3d& point) override {
    m_entity->setPointAt(OdUInt16(index), point);
  }
  double thickness() const override { return m_entity->thickness(); }
  void normal(OdGeVector3d& normal) const override { normal = m_entity->normal(); }

private:
  EntityPtr m_entity;
};

template <class Entity>
_DbTraceGPRedirImpl<OdSmartPtr<Entity>> redirect(const OdDbEntity* entity) {
  return _DbTraceGPRedirImpl<OdSmartPtr<Entity>>(Entity::castChecked(entity));
}

constexpr double kTraceTolerance = 1e-10;

} // namespace

// ---------------------------------------------------------------------------------------------
// Traces and solids

OdResult OdDbTraceGripPointsPE_Base::getGripPoints(_DbTraceGPRedir& entity,
                                                   OdGePoint3dArray& gripPoints) const {
  // Points are written by index after the resize, not appended, so whatever the caller had in the
  // array is replaced. Slots 0 to 3 are the base corners.
  gripPoints.resize(4);
  for (OdInt32 i = 0; i < 4; ++i)
    entity.getPointAt(i, gripPoints[i]);
  const double thickness = entity.thickness();
  if (std::fabs(thickness) > kTraceTolerance) {
    OdGeVector3d normal;
    entity.normal(normal);
    // Normalised first, so that the length of the shift is the thickness alone. With normal (0, 0,
    // 1) and thickness 3, grip 5 lies three units above grip 1; a negative thickness puts it
    // below.
    const OdGeVector3d up = normal.normal() * thickness;
    gripPoints.resize(8);
    for (OdInt32 i = 0; i < 4; ++i)
      gripPoints[4 + i] = gripPoints[i] + up;
  }
  return eOk;
}

OdResult OdDbTraceGripPointsPE_Base::moveGripPointsAt(_DbTraceGPRedir& entity,
                                                      const OdGeIntArray& indices,
                                                      const OdGeVector3d& offset) const {
  // Splits the offset because its parts act on different corners: the in-plane part moves only the
  // selected ones, the part along the normal moves all four, so that the figure stays flat. With
  // normal (0, 0, 1), dragging corner 1 by (2, 0, 5) shifts corner 1 by (2, 0, 0) and then all
  // four by (0, 0, 5).
  OdGeVector3d normal;
  entity.normal(normal);
  const OdGeVector3d x = normal.perpVector().normal();
  const OdGeVector3d y = normal.crossProduct(x).normal();
  const double t = offset.dotProduct(x);
  const double s = offset.dotProduct(y);
  const double h = offset.dotProduct(normal);
  if (std::fabs(t) > kTraceTolerance || std::fabs(s) > kTraceTolerance) {
    // One flag per corner makes a corner move once even when its base grip and its thickness grip
    // are both selected, such as 1 and 5.
    bool selected[4] = {false, false, false, false};
    // Folds grips 4 to 7 onto their base corners, 6 onto 2 for instance. Adding 4 before the
    // second remainder keeps a negative index inside the array: -1 becomes 3.
    for (const OdInt32 index : indices)
      selected[((index % 4) + 4) % 4] = true;
    for (OdInt32 i = 0; i < 4; ++i) {
      if (!selected[i])
        continue;
      OdGePoint3d corner;
      entity.getPointAt(i, corner);
      entity.setPointAt(i, corner + x * t + y * s);
    }
  }
  if (std::fabs(h) > kTraceTolerance) {
    for (OdInt32 i = 0; i < 4; ++i) {
      OdGePoint3d corner;
      entity.getPointAt(i, corner);
      entity.setPointAt(i, corner + normal * h);
    }
  }
  return eOk;
}

OdResult OdDbTraceGripPointsPE_Base::getStretchPoints(_DbTraceGPRedir& entity,
                                                      OdGePoint3dArray& stretchPoints) const {
  return getGripPoints(entity, stretchPoints);
}

OdResult OdDbTraceGripPointsPE_Base::moveStretchPointsAt(_DbTraceGPRedir& entity,
                                                         const OdGeIntArray& indices,
                                                         const OdGeVector3d& offset) const {
  return moveGripPointsAt(entity, indices, offset);
}

OdResult OdDbTraceGripPointsPE_Base::getOsnapPoints(_DbTraceGPRedir& entity,
                                                    OdDb::OsnapMode snapMode, OdGsMarker,
                                                    const OdGePoint3d&, const OdGePoint3d&,
                                                    const OdGeMatrix3d&,
                                                    OdGePoint3dArray& snapPoints) const {
  // Only the end snap yields points, and only the base corners, not those raised by the thickness.
  // Other modes return eOk and leave the array as it was.
  if (snapMode != OdDb::kOsnapEnd)
    return eOk;
  for (OdInt32 i = 0; i < 4; ++i) {
    OdGePoint3d corner;
    entity.getPointAt(i, corner);
    snapPoints.append(corner);
  }
  return eOk;
}

// The five operations of a four-corner class, each over a redirector of its entity.
#define OD_TRACE_GRIP_POINTS_PE(Extension, Entity)                                                 \
  OdResult Extension::getGripPoints(const OdDbEntity* entity, OdGePoint3dArray& gripPoints)        \
      const {                                                                                      \
    auto redirector = redirect<Entity>(entity);                                                    \
    return OdDbTraceGripPointsPE_Base::getGripPoints(redirector, gripPoints);                      \
  }                                                                                                \
  OdResult Extension::moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,            \
                                       const OdGeVector3d& offset) const {                         \
    auto redirector = redirect<Entity>(entity);                                                    \
    return OdDbTraceGripPointsPE_Base::moveGripPointsAt(redirector, indices, offset);              \
  }                                                                                                \
  OdResult Extension::getStretchPoints(const OdDbEntity* entity, OdGePoint3dArray& stretchPoints)  \
      const {                                                                                      \
    auto redirector = redirect<Entity>(entity);                                                    \
    return OdDbTraceGripPointsPE_Base::getGripPoints(redirector, stretchPoints);                   \
  }                                                                                                \
  OdResult Extension::moveStretchPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,         \
                                          const OdGeVector3d& offset) const {                      \
    auto redirector = redirect<Entity>(entity);                                                    \
    return OdDbTraceGripPointsPE_Base::moveGripPointsAt(redirector, indices, offset);              \
  }                                                                                                \
  OdResult Extension::getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,           \
                                     OdGsMarker selectionMarker, const OdGePoint3d& pickPoint,     \
                                     const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye, \
                                     OdGePoint3dArray& snapPoints, const OdGeMatrix3d&) const {    \
    auto redirector = redirect<Entity>(entity);                                                    \
    return OdDbTraceGripPointsPE_Base::getOsnapPoints(                                             \
        redirector, snapMode, selectionMarker, pickPoint, lastPoint, worldToEye, snapPoints);      \
  }

// The stretch methods defined here go straight to the shared grip methods, so a change to the base
// class's own stretch methods alone would not reach traces or solids.
OD_TRACE_GRIP_POINTS_PE(OdDbTraceGripPointsPE, OdDbTrace)
OD_TRACE_GRIP_POINTS_PE(OdDbSolidGripPointsPE, OdDbSolid)

#undef OD_TRACE_GRIP_POINTS_PE

// ---------------------------------------------------------------------------------------------
// Block reference

OdResult OdDbBlockReferenceGripPointsPE::getGripPoints(const OdDbEntity* entity,
                                                       OdGePoint3dArray& gripPoints) const {
  const OdDbBlockReferencePtr reference = OdDbBlockReference::castChecked(entity);
  // Grip 0 is the reference's position; attributes whose position isn't locked follow from 1 in
  // iteration order. A locked attribute takes no number, and moveGripPointsAt must count by the
  // same rule.
  gripPoints.append(reference->position());
  for (OdDbObjectIteratorPtr it = reference->attributeIterator(); !it->done(); it->step()) {
    const OdDbAttributePtr attribute = OdDbAttribute::castChecked(it->entity().get());
    if (!attribute->isPositionLocked())
      gripPoints.append(attribute->position());
  }
  return eOk;
}

OdResult OdDbBlockReferenceGripPointsPE::moveGripPointsAt(OdDbEntity* entity,
                                                          const OdGeIntArray& indices,
                                                          const OdGeVector3d& offset) const {
  const OdDbBlockReferencePtr reference = OdDbBlockReference::castChecked(entity);
  const OdGeMatrix3d translation = OdGeMatrix3d::translation(offset);
  for (const OdInt32 index : indices) {
    // Attributes hold positions of their own, so they are moved along with the reference, locked
    // ones too. Locking only withholds a separate grip.
    if (index == 0) {
      reference->setPosition(reference->position() + offset);
      for (OdDbObjectIteratorPtr it = reference->attributeIterator(); !it->done(); it->step())
        OdDbAttribute::castChecked(it->entity(OdDb::kForWrite).get())->transformBy(translation);
      continue;
    }
    // Finds the attribute by counting unlocked ones up to the index. With A locked and B and C
    // free, index 2 passes over A, counts B as 1 and moves C. The lock test stands first so that a
    // locked attribute never raises the count. An index with no match is ignored.
    OdInt32 count = 0;
    for (OdDbObjectIteratorPtr it = reference->attributeIterator(); !it->done(); it->step()) {
      const OdDbAttributePtr attribute = OdDbAttribute::castChecked(it->entity().get());
      if (attribute->isPositionLocked() || ++count != index)
        continue;
      attribute->upgradeToWrite();
      attribute->transformBy(translation);
      break;
    }
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Viewport

OdResult OdDbViewportGripPointsPE::getGripPoints(const OdDbEntity* entity,
                                                 OdGePoint3dArray& gripPoints) const {
  const OdDbViewportPtr viewport = OdDbViewport::castChecked(entity);
  if (viewport->isNonRectClipOn())
    return eOk;
  const OdGePoint3d c = viewport->centerPoint();
  const double w = viewport->width() / 2.0;
  const double h = viewport->height() / 2.0;
  // Counter-clockwise from the lower left: 0 lower left, 1 lower right, 2 upper right, 3 upper
  // left. moveGripPointsAt picks its edges by this order.
  gripPoints.append(c + OdGeVector3d(-w, -h, 0.0));
  gripPoints.append(c + OdGeVector3d(w, -h, 0.0));
  gripPoints.append(c + OdGeVector3d(w, h, 0.0));
  gripPoints.append(c + OdGeVector3d(-w, h, 0.0));
  return eOk;
}

OdResult OdDbViewportGripPointsPE::moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                                                    const OdGeVector3d& offset) const {
  const OdDbViewportPtr viewport = OdDbViewport::castChecked(entity);
  const OdGePoint3d c = viewport->centerPoint();
  const double w = viewport->width();
  const double h = viewport->height();
  // Works on edges, because dragging a corner moves two of them and leaves the opposite two in
  // place. Example: centre (5, 5), size 10 by 10, grip 2 dragged by (2, 4) takes right from 10 to
  // 12 and top from 10 to 14, so the new size is 12 by 14 and the new centre (6, 7).
  double left = c.x - w / 2.0;
  double bottom = c.y - h / 2.0;
  double right = c.x + w / 2.0;
  double top = c.y + h / 2.0;
  bool leftMoved = false;
  bool bottomMoved = false;
  bool rightMoved = false;
  bool topMoved = false;
  // Neighbouring corners share an edge, so an edge moves at its first mention only. Selecting 0
  // and 3 would otherwise shift the left edge twice.
  const auto moveEdge = [](double& edge, bool& moved, double by) {
    if (!moved)
      edge += by;
    moved = true;
  };
  for (const OdInt32 index : indices) {
    if (index < 0 || index > 3)
      continue;
    if (index == 0 || index == 3)
      moveEdge(left, leftMoved, offset.x);
    else
      moveEdge(right, rightMoved, offset.x);
    if (index == 0 || index == 1)
      moveEdge(bottom, bottomMoved, offset.y);
    else
      moveEdge(top, topMoved, offset.y);
  }
  // A corner dragged past the opposite one turns the edges round; the swap keeps width and height
  // from going negative. Left 0 dragged by 15 past right 10 ends as left 10, right 15.
  if (right < left)
    std::swap(left, right);
  if (top < bottom)
    std::swap(bottom, top);
  const double newWidth = right - left;
  const double newHeight = top - bottom;
  const OdGePoint3d newCenter(left + newWidth / 2.0, bottom + newHeight / 2.0, c.z);
  // The view is left alone in perspective, and when the new rectangle has no width or height,
  // since newHeight is a divisor below. The frame itself is still updated after this block.
  if (std::fabs(newWidth) > 1e-10 && std::fabs(newHeight) > 1e-10 && !viewport->isPerspectiveOn()) {
    // Keep the model where it is on the sheet.
    const OdAbstractViewPEPtr view = OdAbstractViewPE::castChecked(viewport.get());
    const OdGeVector3d direction = view->direction(viewport.get());
    const OdGeVector3d up = view->upVector(viewport.get());
    const double fieldHeight = view->fieldHeight(viewport.get());
    const OdGeVector3d x = up.crossProduct(direction).normal();
    // Keeps the number of model units per paper unit. In the example above, a field height of 20
    // over 10 paper units becomes 20 / 10 * 14 = 28, and 28 / 14 is still 2.
    const double newFieldHeight = fieldHeight / h * newHeight;
    const double newFieldWidth = newFieldHeight * w / h;
    const double perPaperUnit = newFieldHeight / newHeight;
    // The target follows the viewport's centre, with the paper shift converted to model units. In
    // the example the centre moves by (1, 2), so the target moves 2 along x and 4 along up.
    const OdGePoint3d target = view->target(viewport.get()) +
                               x * ((newCenter.x - c.x) * perPaperUnit) +
                               up * ((newCenter.y - c.y) * perPaperUnit);
    view->setView(viewport.get(), target, direction, up, newFieldWidth, newFieldHeight, false,
                  OdGeVector2d());
  }
  viewport->setCenterPoint(newCenter);
  viewport->setWidth(newWidth);
  viewport->setHeight(newHeight);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Cameras

OdResult OdDbCameraGripPointsPE::getGripPoints(const OdDbEntity* entity,
                                               OdGePoint3dArray& gripPoints) const {
  const OdDbCameraPtr camera = OdDbCamera::castChecked(entity);
  const OdDbViewTableRecordPtr view = camera->openView(OdDb::kForRead);
  if (view.isNull())
    return eOk;
  const OdAbstractViewPEPtr viewPE = OdAbstractViewPE::castChecked(view.get());
  const OdGePoint3d target = viewPE->target(view.get());
  const OdGeVector3d direction = viewPE->direction(view.get());
  // Grip 0 is the eye, 1 the point halfway, 2 the target. direction is the full vector from target
  // to eye, not a unit vector, so adding it reaches the eye.
  gripPoints.append(target + direction);
  gripPoints.append(target + direction * 0.5);
  gripPoints.append(target);
  return eOk;
}

OdResult OdDbCameraGripPointsPE::moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                                                  const OdGeVector3d& offset) const {
  const OdDbCameraPtr camera = OdDbCamera::castChecked(entity);
  if (indices.isEmpty())
    return eOk;
  // The middle grip, or several grips together, move the camera as a whole. The empty list has to
  // be ruled out before indices[0] is read.
  if (indices.length() > 1 || indices[0] == 1) {
    camera->transformBy(OdGeMatrix3d::translation(offset));
    return eOk;
  }
  const OdDbViewTableRecordPtr view = camera->openView(OdDb::kForWrite);
  if (view.isNull())
    return eOk;
  const OdAbstractViewPEPtr viewPE = OdAbstractViewPE::castChecked(view.get());
  OdGePoint3d target = viewPE->target(view.get());
  OdGePoint3d eye = target + viewPE->direction(view.get());
  // A single index other than 1 is left here. Zero moves the eye and keeps the target; any other
  // value moves the target and keeps the eye, so direction and distance both change.
  if (indices[0] == 0)
    eye += offset;
  else
    target += offset;
  // A position moved onto the target gives no direction to look along: the view stays.
  if ((eye - target).isZeroLength())
    return eOk;
  // setView takes a complete view, so the values the drag doesn't touch are read first and handed
  // back unchanged.
  const bool perspective = viewPE->isPerspective(view.get());
  const double fieldHeight = viewPE->fieldHeight(view.get());
  const double fieldWidth = viewPE->fieldWidth(view.get());
  const OdGeVector3d up = viewPE->upVector(view.get());
  viewPE->setView(view.get(), target, eye - target, up, fieldWidth, fieldHeight, perspective,
                  OdGeVector2d());
  // The drag was written to the view record, so this has to come after setView for the camera to
  // pick it up.
  camera->updateFromView();
  return eOk;
}

OdResult OdDbCameraGripPointsPE::getOsnapPoints(const OdDbEntity*, OdDb::OsnapMode, OdGsMarker,
                                                const OdGePoint3d&, const OdGePoint3d&,
                                                const OdGeMatrix3d&, OdGePoint3dArray&,
                                                const OdGeMatrix3d&) const {
  return eOk;
}
