#pragma once
// Angle conversions of ellipses shared by the elliptical arcs and the ellipse entities.

// The ellipse parameter (eccentric angle) of the point whose polar angle, measured from the major
// axis, is `angle`, for an ellipse with minorRadius / majorRadius = ratio. Angles within 1e-10 of
// 0 and of 2pi map to exactly 0 and 2pi; otherwise the result lies within pi of the angle, so the
// turn the angle is in is kept.
double odgeEllipseParamOfPolarAngle(double angle, double ratio);

// The step angle of an arc sampler for a chord deviation relative to the radius: pi/16 for a
// ratio of 0 or less, 2pi/1000 below 5e-6, pi/2 when 1 - ratio <= -1, else
// min(2·acos(1 - ratio), pi/4).
double odgeChordStepAngle(double relativeDeviation);
