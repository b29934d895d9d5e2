#pragma once
// Input trackers: objects that draw feedback in a view while the user picks a value. The
// application's point trackers implement OdEdPointDefTracker; the database module registers the
// descriptors of all of them.

#include "runtime/objects/RxObject.h"

class OdGePoint3d;
class OdGsView;

class OdEdInputTracker : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdEdInputTracker);

public:
  // Adds the drawables that show the tracker's feedback to the view; answers how many.
  virtual OdInt32 addToView(OdGsView* view) = 0;
  // Takes them out of the view again.
  virtual void removeFromView(OdGsView* view) = 0;
};

class OdEdPointTracker : public OdEdInputTracker {
  OD_RX_DECLARE_CLASS(OdEdPointTracker);

public:
  // The point becomes the current pick point, used on the tracker's next drawing.
  virtual void trackPoint(const OdGePoint3d& point) = 0;
};

class OdEdPointDefTracker : public OdEdPointTracker {
  OD_RX_DECLARE_CLASS(OdEdPointDefTracker);

public:
  // The fixed point the tracker draws from (a rectangle's first corner, a rubber band's start,
  // a polyline's first vertex or the origin when it has none).
  virtual OdGePoint3d anchorPoint() const = 0;
};

// Trackers of other kinds of value; the engine calls none of their operations.
class OdEdColorTracker : public OdEdInputTracker {
  OD_RX_DECLARE_CLASS(OdEdColorTracker);
};

class OdEdIntegerTracker : public OdEdInputTracker {
  OD_RX_DECLARE_CLASS(OdEdIntegerTracker);
};

class OdEdRealTracker : public OdEdInputTracker {
  OD_RX_DECLARE_CLASS(OdEdRealTracker);
};

class OdEdStringTracker : public OdEdInputTracker {
  OD_RX_DECLARE_CLASS(OdEdStringTracker);
};

using OdEdInputTrackerPtr = OdSmartPtr<OdEdInputTracker>;
using OdEdPointTrackerPtr = OdSmartPtr<OdEdPointTracker>;
