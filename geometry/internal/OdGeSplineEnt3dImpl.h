#pragma once
// Root of the 3d spline implementations (the polyline among them). It holds no data; its
// spline queries report not implemented for classes that do not provide them.

#include "geometry/internal/OdGeCurve3dImpl.h"
#include "geometry/nurbs/OdGeKnotVector.h"

class OdGeEntity3d;

class OdGeSplineEnt3dImpl : public OdGeCurve3dImpl {
public:
  OdGeSplineEnt3dImpl() = default;
  OdGeSplineEnt3dImpl(const OdGeSplineEnt3dImpl&) = default;
  // Copies the curve part unless the other object is this one.
  OdGeSplineEnt3dImpl& operator=(const OdGeSplineEnt3dImpl& other);

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  // Reports not implemented under this class's name and answers null.
  OdGeEntity3dImpl* copy() const override;

  // A new public object on the heap that owns `impl`; null for null. Throws std::bad_alloc
  // ("bad allocation") when the object cannot be allocated, after deleting `impl`.
  static OdGeEntity3d* wrapImplementation(OdGeEntity3dImpl* impl);

  // Each reports not implemented and answers false, 0, the origin, an empty knot vector or this
  // object. The knot vector returned by reference lives in the object (or is a shared empty one)
  // and is refilled by the next call.
  virtual bool isRational() const;
  virtual int degree() const;
  virtual int order() const;
  virtual int numKnots() const;
  virtual const OdGeKnotVector& knots() const;
  virtual int numControlPoints() const;
  virtual int continuityAtKnot(int index, const OdGeTol& tol) const;
  virtual double startParam() const;
  virtual double endParam() const;
  virtual OdGePoint3d startPoint() const;
  virtual OdGePoint3d endPoint() const;
  virtual bool hasFitData() const;
  virtual double knotAt(int index) const;
  virtual OdGeSplineEnt3dImpl& setKnotAt(int index, double value);
  virtual OdGePoint3d controlPointAt(int index) const;
  virtual OdGeSplineEnt3dImpl& setControlPointAt(int index, const OdGePoint3d& point);
};
