#pragma once
// Root of the 2d spline implementations (the polyline and the NURBS curve). It holds no data; its
// spline queries report not implemented for classes that do not provide them. Abstract: it has
// no sampler of its own.

#include "geometry/internal/OdGeCurve2dImpl.h"
#include "geometry/nurbs/OdGeKnotVector.h"

class OdGeSplineEnt2dImpl : public OdGeCurve2dImpl {
public:
  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  // Reports not implemented and answers null.
  OdGeEntity2dImpl* copy() const override;

  // Each reports not implemented and answers false, 0, the origin, an empty knot vector or this
  // object.
  virtual bool isRational() const;
  virtual int degree() const;
  virtual int order() const;
  virtual int numKnots() const;
  virtual OdGeKnotVector knots() const;
  virtual int numControlPoints() const;
  virtual int continuityAtKnot(int index, const OdGeTol& tol) const;
  virtual double startParam() const;
  virtual double endParam() const;
  virtual OdGePoint2d startPoint() const;
  virtual OdGePoint2d endPoint() const;
  virtual bool hasFitData() const;
  virtual double knotAt(int index) const;
  virtual OdGeSplineEnt2dImpl& setKnotAt(int index, double value);
  virtual OdGePoint2d controlPointAt(int index) const;
  virtual OdGeSplineEnt2dImpl& setControlPointAt(int index, const OdGePoint2d& point);
};
