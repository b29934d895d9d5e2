#pragma once
// Drawing calls the metafile player needs beyond the public ones: ellipses, arcs, Bézier curves
// and the path operations GDI has but no other caller uses.

#include "platform/fonts/WinGdiTypes.h"

namespace lumdex::gdi {

// Filled with the brush and outlined with the pen, within the rectangle (right and bottom edges
// out); added to the path while one is recorded.
bool drawEllipse(HDC hdc, int left, int top, int right, int bottom);
// The arc of the ellipse in the rectangle, counterclockwise on the device from the ray towards
// `start` to the ray towards `end` (the whole ellipse when they meet).
bool drawArc(HDC hdc, int left, int top, int right, int bottom, POINT start, POINT end);
// Cubic Bézier curves: from points[0] through triples of points; with `fromCurrent`, from the
// current position through triples, moving it to the last point.
bool drawBeziers(HDC hdc, const POINT* points, int count, bool fromCurrent);
// Lines from the current position through the points, moving it to the last one.
bool drawLinesTo(HDC hdc, const POINT* points, int count);
// Path operations: fill or stroke the recorded path (using it up), close its figure, drop it.
bool fillPath(HDC hdc);
bool strokePath(HDC hdc);
bool closeFigure(HDC hdc);
bool abortPath(HDC hdc);

// The transform that applies `first`, then `second`.
XFORM composeTransforms(const XFORM& first, const XFORM& second);
// Finite and invertible: a transform a device context can take.
bool usableTransform(const XFORM& transform);

} // namespace lumdex::gdi
