#pragma once
// Sweep-line event engine over 2d boundary segments. A line sweeps along one axis (a, the sweep
// coordinate; b, the cross coordinate); at every event (segment end or crossing) a client sees the
// edges that cross the strip ending there, ordered by increasing b. Between two events no two
// active edges change places.

#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGeTol.h"
#include "runtime/containers/OdArray.h"

class OdGeLineSeg2d;
using OdGeLineSeg2dArray = OdArray<OdGeLineSeg2d>;

// One edge of the table: the end with the smaller a first. slope is the largest finite double when
// the edge has no extent along a.
struct OdGeSweepEdge {
  double aMin;
  double bAtMin;
  double aMax;
  double bAtMax;
  double slope;

  // Clamped: the end values outside [aMin, aMax].
  double valueAt(double a) const {
    if (a > aMax)
      return bAtMax;
    if (a < aMin)
      return bAtMin;
    return (a - aMin) * slope + bAtMin;
  }
};
using OdGeSweepEdgeArray = OdArray<OdGeSweepEdge, OdMemoryAllocator<OdGeSweepEdge>>;

// One entry of an event. A crossing names the lower edge before the crossing first.
struct OdGeSweepSubEvent {
  enum Kind : OdInt32 { kStart = 0, kEnd = 1, kCrossing = 2 };
  OdInt32 kind;
  OdInt32 firstEdge;
  OdInt32 secondEdge; // -1 unless a crossing
};

class OdGeSwLnEventCatcher {
public:
  virtual ~OdGeSwLnEventCatcher() = default;
  // Called once per event before the active edges change for it: activeEdges are the edges of the
  // strip that ends at eventPoint (a, b), bottom to top; entries are the event's sub-events (a map
  // event lists one entry per edge, in ascending edge order).
  virtual void onEvent(const OdGePoint2d& eventPoint, const OdGeIntArray& activeEdges,
                       const OdGeSweepSubEvent* entries, OdUInt32 numEntries) = 0;
};

// Fills edges and edgeLoops with the segments whose extent along the axis (0: a = x, 1: a = y) is
// at least the point tolerance. sourceIndices, when given, gets one slot per segment; the first
// ones (one per kept edge) hold the kept edge's segment index.
void odgeBuildSweepEdges(const OdGeLineSeg2dArray& segments, OdGeSweepEdgeArray& edges,
                         OdGeIntArray& edgeLoops, OdGeIntArray* sourceIndices,
                         const OdGeIntArray& segmentLoops, const OdGeTol& tol, int axis);

void odgeSweepLine(OdGeSwLnEventCatcher& catcher, const OdGeSweepEdgeArray& edges,
                   const OdGeTol& tol);

// The point (a, b) strictly inside both edges where they cross; false when they are parallel
// within the vector tolerance or meet outside or at an end.
bool odgeSweepEdgesCross(const OdGeSweepEdge& edgeA, const OdGeSweepEdge& edgeB, const OdGeTol& tol,
                         OdGePoint2d& crossing);
