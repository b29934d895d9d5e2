#pragma once
// OdDbCurvePE: the protocol extension through which OdDbCurve answers the operations no curve
// class implements itself. A host attaches an object of a class derived from it to a curve class;
// the engine attaches none. Each operation takes the curve first; the base answers 3.
//
// OdDbSplinePE: the spline's protocol extension; registered, implemented by no engine class.

#include "database/entities/base/OdDbEntity.h"

class OdDbCurvePE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbCurvePE);

public:
  virtual OdResult getOrthoProjectedCurve(const OdDbCurve* curve, const OdGePlane& plane,
                                          OdDbCurvePtr& projectedCurve) const;
  virtual OdResult getProjectedCurve(const OdDbCurve* curve, const OdGePlane& plane,
                                     const OdGeVector3d& projectionDir,
                                     OdDbCurvePtr& projectedCurve) const;
  virtual OdResult getOffsetCurves(const OdDbCurve* curve, double offsetDist,
                                   OdDbEntityPtrArray& offsetCurves) const;
  virtual OdResult getOffsetCurvesGivenPlaneNormal(const OdDbCurve* curve,
                                                   const OdGeVector3d& normal, double offsetDist,
                                                   OdDbEntityPtrArray& offsetCurves) const;
  virtual OdResult getSplitCurves(const OdDbCurve* curve, const OdGePoint3dArray& points,
                                  OdDbEntityPtrArray& curveSegments) const;
  virtual OdResult getSplitCurves(const OdDbCurve* curve, const OdGeDoubleArray& params,
                                  OdDbEntityPtrArray& curveSegments) const;
  virtual OdResult extend(OdDbCurve* curve, bool extendStart, const OdGePoint3d& toPoint) const;
  virtual OdResult extend(OdDbCurve* curve, double newParam) const;
  virtual OdResult getSpline(const OdDbCurve* curve, OdSmartPtr<OdDbSpline>& spline) const;
  virtual OdResult getClosestPointTo(const OdDbCurve* curve, const OdGePoint3d& givenPoint,
                                     const OdGeVector3d& normal, OdGePoint3d& pointOnCurve,
                                     bool extend) const;
  virtual OdResult getClosestPointTo(const OdDbCurve* curve, const OdGePoint3d& givenPoint,
                                     OdGePoint3d& pointOnCurve, bool extend) const;
};
using OdDbCurvePEPtr = OdSmartPtr<OdDbCurvePE>;

class OdDbSplinePE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbSplinePE);

public:
  // Answer the spline's operations of the same names in its place; the base answers 3.
  virtual OdResult getParamAtPoint(const OdDbSpline* spline, const OdGePoint3d& point,
                                   double& param) const;
  virtual OdResult getArea(const OdDbSpline* spline, double& area) const;
};
using OdDbSplinePEPtr = OdSmartPtr<OdDbSplinePE>;
