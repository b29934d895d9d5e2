#pragma once
// The NURBS surface kept as a SISL surface record. The interface orders the control net with v
// running fastest; the record runs u fastest.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeSurfaceImpl.h"
#include "geometry/nurbs/OdGeKnotVector.h"

struct SISLSurf;
class OdGe_NurbCurve3dImpl;

class OdGeNurbSurfaceImpl : public OdGeSurfaceImpl {
  ODGE_DECLARE_POOLED

public:
  OdGeNurbSurfaceImpl() = default;
  OdGeNurbSurfaceImpl(const OdGeNurbSurfaceImpl& source);
  ~OdGeNurbSurfaceImpl() override;
  OdGeNurbSurfaceImpl& operator=(const OdGeNurbSurfaceImpl& other);

  // OdGeEntity3dImpl
  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;
  // Degrees, counts, property words and kind equal; control points within tol and weights within
  // its point part. Knot vectors are not compared.
  bool isEqualTo(const OdGeEntity3dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;

  // OdGeSurfaceImpl
  // Newton inversion; a negative point tolerance is the caller's own inversion tolerance.
  OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol& tol) const override;
  using OdGeSurfaceImpl::isOn;
  OdGePoint3d closestPointTo(const OdGePoint3d& point, const OdGeTol& tol) const override;
  void getClosestPointTo(const OdGePoint3d& point, OdGePointOnSurfaceImpl& result,
                         const OdGeTol& tol) const override;
  void getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const override;
  bool isClosedInU(const OdGeTol& tol) const override;
  bool isClosedInV(const OdGeTol& tol) const override;
  // Derivatives (Su, Sv) for order 1, (Su, Suu, Sv, Svv, Suv) for order 2.
  OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                        OdGeVector3dArray& derivatives, OdGeVector3d& normal) const override;
  OdGePoint3d evalPoint(const OdGePoint2d& param, int derivativeCount,
                        OdGeVector3dArray& derivatives) const override;
  OdGePoint3d evalPoint(const OdGePoint2d& param) const override;
  bool project(const OdGePoint3d& point, OdGePoint3d& projected) const override;

  // Own operations
  bool isRationalInU() const;
  bool isPeriodicInU(double& period) const;
  bool isRationalInV() const;
  bool isPeriodicInV(double& period) const;
  int propertiesInU() const { return m_propertiesInU; }
  int propertiesInV() const { return m_propertiesInV; }
  int degreeInU() const;
  int numControlPointsInU() const;
  int degreeInV() const;
  int numControlPointsInV() const;
  void getControlPoints(OdGePoint3dArray& controlPoints) const;
  bool getWeights(OdGeDoubleArray& weights) const;
  int numKnotsInU() const;
  void getUKnots(OdGeKnotVector& uKnots) const;
  int numKnotsInV() const;
  void getVKnots(OdGeKnotVector& vKnots) const;
  void getDefinition(int& degreeInU, int& degreeInV, int& propsInU, int& propsInV,
                     int& numControlPointsInU, int& numControlPointsInV,
                     OdGePoint3dArray& controlPoints, OdGeDoubleArray& weights,
                     OdGeKnotVector& uKnots, OdGeKnotVector& vKnots) const;
  void set(int degreeInU, int degreeInV, int propsInU, int propsInV, int numControlPointsInU,
           int numControlPointsInV, const OdGePoint3dArray& controlPoints,
           const OdGeDoubleArray& weights, const OdGeKnotVector& uKnots,
           const OdGeKnotVector& vKnots, const OdGeTol& tol);
  OdGePoint2d closestParamTo(const OdGePoint3d& point) const;

  int controlPointIndex(int indexInU, int indexInV) const {
    return indexInU * numControlPointsInV() + indexInV;
  }
  void updateProperties();
  void isoCurveAtU(double u, OdGe_NurbCurve3dImpl& curve) const;
  void isoCurveAtV(double v, OdGe_NurbCurve3dImpl& curve) const;

  double vectorTolerance() const { return m_vectorTolerance; }
  double fitTolerance() const { return m_fitTolerance; }
  const SISLSurf* record() const { return m_surface; }

private:
  void releaseRecord();
  // Raises a fit tolerance below 1e-4 to max(0.01 * half the control-box diagonal, 1e-4).
  void updateFitTolerance() const;
  bool controlBox(OdGePoint3d& low, OdGePoint3d& high) const;
  // Closed directions bring the parameter into the envelope by whole periods.
  OdGePoint2d wrapParam(const OdGePoint2d& param) const;
  void isoCurve(double value, int direction, OdGe_NurbCurve3dImpl& curve) const;

  OdInt32 m_propertiesInU = 0;
  OdInt32 m_propertiesInV = 0;
  double m_vectorTolerance = 1e-10;
  mutable double m_fitTolerance = 1e-10;
  SISLSurf* m_surface = nullptr;
};
