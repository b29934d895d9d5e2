#pragma once
// A parameter range of a curve or surface, possibly unbounded on either side, with a tolerance of
// its own that widens containment.

class OdGeInterval {
public:
  // Unbounded on both sides.
  explicit constexpr OdGeInterval(double tol = 1e-12) : m_tolerance(tol) {}
  constexpr OdGeInterval(double lower, double upper, double tol = 1e-12)
      : m_tolerance(tol), m_upper(upper), m_lower(lower), m_boundedAbove(true),
        m_boundedBelow(true) {}

  // Unbounded on both sides; the tolerance stays.
  OdGeInterval& set();
  OdGeInterval& set(double lower, double upper);
  OdGeInterval& setUpper(double upper);
  OdGeInterval& setLower(double lower);
  OdGeInterval& setTolerance(double tol);

  double tolerance() const { return m_tolerance; }
  // The stored bounds, whatever the flags.
  double lowerBound() const { return m_lower; }
  double upperBound() const { return m_upper; }
  void getBounds(double& lower, double& upper) const;

  bool isBounded() const { return m_boundedAbove && m_boundedBelow; }
  bool isBoundedAbove() const { return m_boundedAbove; }
  bool isBoundedBelow() const { return m_boundedBelow; }
  // Unbounded on at least one side.
  bool isUnbounded() const { return !isBounded(); }

  // upper - lower when bounded on both sides, else -1.
  double length() const;
  // Each bound widened by the tolerance.
  bool contains(double value) const;

  // Equal flags and bounds within the fixed 1e-10 (bounds compared even when unbounded).
  bool operator==(const OdGeInterval& other) const;
  bool operator!=(const OdGeInterval& other) const { return !(*this == other); }

  // False (result untouched) when the two are apart; otherwise the common range goes to the
  // result's bounds and flags (its tolerance stays) and the answer is true.
  bool intersectWith(const OdGeInterval& other, OdGeInterval& result) const;

private:
  double m_tolerance;
  double m_upper = 0.0;
  double m_lower = 0.0;
  bool m_boundedAbove = false;
  bool m_boundedBelow = false;
};
