/*
 * Draws the temporary shapes that follow the cursor while points are being picked. A shared base
 * joins the tracker and drawable interfaces and puts itself into a view or takes it out again.
 * Moving the cursor only stores the current point; the shape is worked out from it at the next
 * draw. The polyline family also reads its owner's point list at draw time, so that list must
 * outlive the tracker.
 */
#include "app/drawing/PointTrackers.h"

#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGsView.h"

namespace {

void drawPolyline(OdGiWorldDraw* worldDraw, OdUInt32 count, const OdGePoint3d* points) {
  worldDraw->geometry().polyline(OdInt32(count), points, nullptr, -1);
}

} // namespace

// The tracker side answers first; the drawable side is asked only for classes it does not know.
OdRxObjectPtr PointTrackerDrawable::queryProtocol(const OdRxClass* protocolClass) const {
  OdRxObjectPtr result = OdEdPointDefTracker::queryProtocol(protocolClass);
  if (result.isNull())
    result = OdGiDrawableImpl<OdGiDrawable>::queryProtocol(protocolClass);
  return result;
}

OdRxClass* PointTrackerDrawable::getRxClass() const {
  return OdEdPointDefTracker::getRxClass();
}

OdInt32 PointTrackerDrawable::addToView(OdGsView* view) {
  // With two base classes the drawable part may have its own address, so adding and erasing both
  // cast to the same base to name the same object.
  view->add(static_cast<OdGiDrawable*>(this), nullptr);
  return 1;
}

void PointTrackerDrawable::removeFromView(OdGsView* view) {
  view->erase(static_cast<OdGiDrawable*>(this));
}

RectFrame::RectFrame(const OdGePoint3d& base) {
  for (OdGePoint3d& corner : m_corners)
    corner = base;
}

void RectFrame::subViewportDraw(OdGiViewportDraw* viewportDraw) const {
  const OdGiViewport& viewport = viewportDraw->viewport();
  const OdGeMatrix3d worldToEye = viewport.getWorldToEyeTransform();
  const OdGeMatrix3d eyeToWorld = viewport.getEyeToWorldTransform();
  // Worked out in eye space, where x and y follow the screen. Base (0,0) and current (4,3) give
  // corner 1 at (0,3) and corner 3 at (4,0), so the four run round the outline without crossing.
  // Both take the current point's depth.
  const OdGePoint3d base = worldToEye * m_corners[0];
  const OdGePoint3d current = worldToEye * m_corners[2];
  m_corners[1] = eyeToWorld * OdGePoint3d(base.x, current.y, current.z);
  m_corners[3] = eyeToWorld * OdGePoint3d(current.x, base.y, current.z);
  viewportDraw->subEntityTraits().setFillType(kOdGiFillNever);
  viewportDraw->geometry().polygon(4, m_corners);
}

bool RubberBand::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  const OdGePoint3d points[2] = {m_base, m_current};
  drawPolyline(worldDraw, 2, points);
  return true;
}

PolylineSelectionTracker::PolylineSelectionTracker(OdArray<OdGePoint3d>* points,
                                                   const OdGePoint3d& start)
    : m_points(points), m_current(start) {
  // The list thus starts with one point, enough for a line to the cursor before the next is added.
  if (m_points)
    m_points->append(start);
}

OdGePoint3d PolylineSelectionTracker::anchorPoint() const {
  if (!m_points || m_points->isEmpty())
    return OdGePoint3d::kOrigin;
  return (*m_points)[0];
}

bool PolylineSelectionTracker::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  if (!m_points)
    return true;
  if (m_points->length() > 1)
    drawPolyline(worldDraw, m_points->length(), m_points->asArrayPtr());
  if (!m_points->isEmpty()) {
    const OdGePoint3d toCursor[2] = {m_points->last(), m_current};
    drawPolyline(worldDraw, 2, toCursor);
  }
  return true;
}

bool PolygonSelectionTracker::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  PolylineSelectionTracker::subWorldDraw(worldDraw);
  // With a single point the closing line would only retrace the line to the cursor.
  if (m_points && m_points->length() > 1) {
    const OdGePoint3d back[2] = {m_current, (*m_points)[0]};
    drawPolyline(worldDraw, 2, back);
  }
  return true;
}

bool PenSelectionTracker::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  if (m_points && m_points->length() > 1)
    drawPolyline(worldDraw, m_points->length(), m_points->asArrayPtr());
  return true;
}
