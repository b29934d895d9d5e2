#pragma once
// The control-net offset of a NURBS surface on the control points alone, so that it can run
// before the surface is read and written back.

#include "geometry/values/OdGePoint3dArray.h"

// The points are a net of uCount rows in u and vCount columns in v, the point of row i and column
// j at index i·vCount + j. Each is moved by distance × its averaged net normal: the sum of the
// normalised cross products of the edge vectors of the (up to four) quadrants around it. False,
// with the points unchanged, when some point gets a zero normal. OdError_InvalidIndex when the
// array is shorter than the net.
bool odgeOffsetControlNet(OdGePoint3dArray& points, int uCount, int vCount, double distance);
