#pragma once
// The shapes a container's spatial index is queried with for a view: a box for a parallel view,
// a frustum for a perspective one, or the fixed shapes for all space and no space.

#include "graphics/system/nodes/OdSiBBox.h"
#include "spatialindex/OdSiVolume.h"

class OdGeExtents3d;
class OdGePoint2d;
class OdGsViewImpl;
struct OdGsDevicePoint;

// The storage a query shape is built in; the result of a build points into it or to a fixed
// shape.
struct OdGsQueryShapeStorage {
  OdSi::BBox box;
  OdSi::Volume volume;
};

// The shape of what the view can show of the extents, narrowed to an area of points in 2D eye
// coordinates when one is given (a count of 0 or null points: none).
const OdSiShape& odgsViewQueryShape(OdGsQueryShapeStorage& storage, const OdGsViewImpl& view,
                                    const OdGeExtents3d& extents, OdUInt32 count,
                                    const OdGePoint2d* points);
// As odgsViewQueryShape with an area of device points.
const OdSiShape& odgsViewQueryShapeFromDevicePoints(OdGsQueryShapeStorage& storage,
                                                    const OdGsViewImpl& view,
                                                    const OdGeExtents3d& extents, OdUInt32 count,
                                                    const OdGsDevicePoint* points);
// Replaces the box by its intersection with the extents when that is not empty.
void odgsNarrowBoxToExtents(const OdGeExtents3d& extents, OdSi::BBox& box);
// Restricts an area in 2D eye coordinates to the part of the view its device still has to
// redraw: false when nothing restricts it (the whole view is due, or fewer than 2 points, or an
// empty result); else `result` takes the lower-left and upper-right corners. Without points the
// area is the part due.
bool odgsClipAreaToUpdate(const OdGsViewImpl& view, OdUInt32 count, const OdGePoint2d* points,
                          OdGePoint2d result[2]);
