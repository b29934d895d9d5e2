#pragma once
// The point trackers of the drawing view's tools: each is an input tracker told the current point
// on every mouse move, and a drawable the tools' graphics view draws. RubberBand draws a line from
// its base point, RectFrame a screen-aligned rectangle, PolygonSelectionTracker the closed outline
// of the area tool and PenSelectionTracker the pen stroke; the two polyline trackers draw a point
// list that the view owns.

#include "geometry/values/OdGePoint3d.h"
#include "graphics/vectorise/OdGiDrawableImpl.h"
#include "runtime/containers/OdArray.h"
#include "runtime/system/EdInputTracker.h"

class OdGeMatrix3d;

// The tracker and drawable sides together: adds itself to a view with no graphics model.
class PointTrackerDrawable : public OdEdPointDefTracker, public OdGiDrawableImpl<OdGiDrawable> {
public:
  OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override;
  OdRxClass* getRxClass() const override;
  // Adds the drawable to the view; 1.
  OdInt32 addToView(OdGsView* view) override;
  void removeFromView(OdGsView* view) override;

protected:
  OdUInt32 subSetAttributes(OdGiDrawableTraits*) const override { return 1; }
};

class RectFrame : public PointTrackerDrawable {
public:
  explicit RectFrame(const OdGePoint3d& base);
  void trackPoint(const OdGePoint3d& point) override { m_corners[2] = point; }
  OdGePoint3d anchorPoint() const override { return m_corners[0]; }
  // Corner 0 the base, 2 the current point; 1 and 3 worked out at the last draw.
  const OdGePoint3d* corners() const { return m_corners; }

protected:
  bool subWorldDraw(OdGiWorldDraw*) const override { return false; }
  // The rectangle of base and current point aligned with the viewport's screen, never filled.
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;

private:
  mutable OdGePoint3d m_corners[4];
};

class RubberBand : public PointTrackerDrawable {
public:
  explicit RubberBand(const OdGePoint3d& base) : m_base(base), m_current(base) {}
  void trackPoint(const OdGePoint3d& point) override { m_current = point; }
  OdGePoint3d anchorPoint() const override { return m_base; }

protected:
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

private:
  OdGePoint3d m_base;
  OdGePoint3d m_current;
};

// A point list that the view owns (the tracker never does) and the current point.
class PolylineSelectionTracker : public PointTrackerDrawable {
public:
  // The start point is appended to the list.
  PolylineSelectionTracker(OdArray<OdGePoint3d>* points, const OdGePoint3d& start);
  void trackPoint(const OdGePoint3d& point) override { m_current = point; }
  // The list's first point; the origin when it is empty or missing.
  OdGePoint3d anchorPoint() const override;

protected:
  // The list as a polyline, then the line from its last point to the current point.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

  OdArray<OdGePoint3d>* m_points;
  OdGePoint3d m_current;
};

class PolygonSelectionTracker : public PolylineSelectionTracker {
public:
  using PolylineSelectionTracker::PolylineSelectionTracker;

protected:
  // As the polyline tracker, and the line from the current point back to the first.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
};

class PenSelectionTracker : public PolylineSelectionTracker {
public:
  using PolylineSelectionTracker::PolylineSelectionTracker;

protected:
  // The stroke only; the current point is not drawn.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
};
