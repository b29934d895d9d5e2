#pragma once
// A tensor-product NURBS surface in 3d: a degree, a knot vector and control points in each of
// the two parameter directions u and v, optional weights, and a property word per direction.
// Control point (i, j), i along u and j along v, stands at index i * numControlPointsInV() + j.

#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/surfaces/OdGeSurface.h"

class OdGeNurbCurve3d;
class OdGeNurbSurfaceImpl;

class OdGeNurbSurface : public OdGeSurface {
public:
  // Bits of a property word. The surface itself reads kClosed and kPeriodic.
  enum Properties : OdInt32 {
    kOpen = 0x01,
    kClosed = 0x02,
    kPeriodic = 0x04,
    kRational = 0x08,
    kNoPoles = 0x10,
    kPoleAtMin = 0x20,
    kPoleAtMax = 0x40,
    kPoleAtBoth = 0x80
  };

  // No definition.
  OdGeNurbSurface();
  OdGeNurbSurface(const OdGeNurbSurface& source);
  // As set.
  OdGeNurbSurface(int degreeInU, int degreeInV, int propsInU, int propsInV, int numControlPointsInU,
                  int numControlPointsInV, const OdGePoint3dArray& controlPoints,
                  const OdGeDoubleArray& weights, const OdGeKnotVector& uKnots,
                  const OdGeKnotVector& vKnots, const OdGeTol& tol = OdGeContext::tol);

  OdGeNurbSurface& operator=(const OdGeNurbSurface& surface);

  bool isRationalInU() const;
  bool isRationalInV() const;
  // The period is the length of the parameter range in that direction.
  bool isPeriodicInU(double& period) const;
  bool isPeriodicInV(double& period) const;
  int propertiesInU() const;
  int propertiesInV() const;
  int degreeInU() const;
  int degreeInV() const;
  int numControlPointsInU() const;
  int numControlPointsInV() const;
  int controlPointIndex(int indexInU, int indexInV) const;
  void getControlPoints(OdGePoint3dArray& controlPoints) const;
  // False, with the array emptied, for a non-rational surface.
  bool getWeights(OdGeDoubleArray& weights) const;
  int numKnotsInU() const;
  int numKnotsInV() const;
  void getUKnots(OdGeKnotVector& uKnots) const;
  void getVKnots(OdGeKnotVector& vKnots) const;
  void getDefinition(int& degreeInU, int& degreeInV, int& propsInU, int& propsInV,
                     int& numControlPointsInU, int& numControlPointsInV,
                     OdGePoint3dArray& controlPoints, OdGeDoubleArray& weights,
                     OdGeKnotVector& uKnots, OdGeKnotVector& vKnots) const;
  // The surface is rational when weights are given. Each knot vector needs at least
  // count + degree + 1 non-decreasing knots (5, invalid input, otherwise); fewer control points
  // or weights than numU * numV is an index error. Neither changes the surface. The point part
  // of tol is the inversion tolerance; the property words are recomputed from the shape.
  OdGeNurbSurface& set(int degreeInU, int degreeInV, int propsInU, int propsInV,
                       int numControlPointsInU, int numControlPointsInV,
                       const OdGePoint3dArray& controlPoints, const OdGeDoubleArray& weights,
                       const OdGeKnotVector& uKnots, const OdGeKnotVector& vKnots,
                       const OdGeTol& tol = OdGeContext::tol);
  // The parameter of the closest point, by iteration and, when that misses, by subdivision.
  OdGePoint2d closestParamTo(const OdGePoint3d& point) const;
  // Replaces the curve's definition by the surface's curve of constant u (v); nothing for a
  // surface without definition.
  void isoCurveAtU(double u, OdGeNurbCurve3d& curve) const;
  void isoCurveAtV(double v, OdGeNurbCurve3d& curve) const;
  // Moves the control points by the distance along the normals of the control net, as
  // odgeOffsetNurbSurfaceControlNet does; false, the surface unchanged, where it has none.
  bool offsetByControlPoints(double distance);

private:
  explicit OdGeNurbSurface(OdGeNurbSurfaceImpl* impl);
  friend class OdGeNurbSurfaceImpl;
};

// The property words of a surface for a tolerance: open or closed, periodic, rational and the
// poles at the two ends of each direction. False for a surface without definition.
bool odgeNurbSurfaceProperties(const OdGeNurbSurface& surface, double tol, OdInt32& propsInU,
                               OdInt32& propsInV);
