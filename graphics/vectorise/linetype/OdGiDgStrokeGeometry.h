#pragma once
// Vector helpers of complex linetypes: the left normal of a segment, the mitre direction at a
// joint and the offset of a polyline.

#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "geometry/values/OdGeVector3d.h"

class OdGePolyline3d;

// The left normal of p→q about the normal (unit); a perpendicular of the normal when p = q.
OdGeVector3d odgiSegmentNormal(const OdGePoint3d& p, const OdGePoint3d& q,
                               const OdGeVector3d& normal);
// The direction from a joint to its mitre point for the side normals of the incoming and the
// outgoing segment; scaled so that lines offset by d meet at d times it (no limit).
OdGeVector3d odgiMitreDirection(const OdGeVector3d& incomingNormal,
                                const OdGeVector3d& outgoingNormal, const OdGeVector3d& normal,
                                const OdGeVector3d& incoming);
// One point per vertex: the polyline moved by the distance to its left, mitred at the corners;
// coincident vertices move together.
OdGePoint3dArray odgiOffsetPolyline(const OdGePolyline3d& polyline, const OdGeVector3d& normal,
                                    double distance);
// Keeps the first of every run of consecutive equal points (global tolerance), with its
// parameter.
void odgiRemoveCoincidentPoints(OdGePoint3dArray& points, OdGeDoubleArray& params);
