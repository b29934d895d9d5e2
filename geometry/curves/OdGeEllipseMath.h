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

// The speed |dP/da| of the curve P(a) = C + cos a·A + sin a·B (an elliptical arc with conjugate
// semi-diameters A and B, in any dimension), from |A|², |B|² and A·B; and the arc length it
// measures.
class OdGeEllipseSpeed {
public:
  OdGeEllipseSpeed(double aa, double bb, double ab) : m_aa(aa), m_bb(bb), m_ab(ab) {}

  double at(double angle) const;
  // The length from angle `from` to `to`, negative when `to` lies before `from`: adaptive
  // Gauss-Legendre quadrature to within `tolerance` (raised to what doubles can hold at the arc's
  // size).
  double length(double from, double to, double tolerance) const;
  // The inverse of length: the angle between `from` and `limit` (either side of it) whose length
  // from `from` is `length`, within `tolerance`; `limit` when the length reaches it, `from` for a
  // length of 0 or less.
  double angleAtLength(double from, double length, double limit, double tolerance) const;

private:
  double m_aa;
  double m_bb;
  double m_ab;
};

// The speed of the arc with unit axes and radii (A = majorAxis·majorRadius, B likewise).
template <class Vector>
OdGeEllipseSpeed odgeEllipseSpeed(const Vector& majorAxis, const Vector& minorAxis,
                                  double majorRadius, double minorRadius) {
  return OdGeEllipseSpeed(majorRadius * majorRadius, minorRadius * minorRadius,
                          majorAxis.dotProduct(minorAxis) * majorRadius * minorRadius);
}

// paramAtLength of an elliptical arc whose parameter t lies at angle offset + t, over the interval
// [lower, upper]: forward past the end gives the end; backward past the start reports 5 through
// the error function when the missing length exceeds the tolerance, and gives the start. A
// negative length goes the other way.
double odgeEllipseParamAtLength(const OdGeEllipseSpeed& speed, double offset, double lower,
                                double upper, double datum, double length, bool forward,
                                double tolerance);
