#pragma once
// A 2d non-uniform rational B-spline curve: the 3d NURBS curve kept with two coordinates per
// control point. Its definition, fit data and editing behave as those of OdGeNurbCurve3d.

#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeSplineEnt2d.h"

class OdGe_NurbCurve2dImpl;
class OdGeLinearEnt2d;

class OdGeNurbCurve2d : public OdGeSplineEnt2d {
public:
  // No definition.
  OdGeNurbCurve2d();
  OdGeNurbCurve2d(const OdGeNurbCurve2d& source);
  // The knot count is n + degree + 1, n (clamped from the given ends) or, periodic, n + 1.
  OdGeNurbCurve2d(int degree, const OdGeKnotVector& knots, const OdGePoint2dArray& controlPoints,
                  bool isPeriodic = false);
  OdGeNurbCurve2d(int degree, const OdGeKnotVector& knots, const OdGePoint2dArray& controlPoints,
                  const OdGeDoubleArray& weights, bool isPeriodic = false);

  OdGeNurbCurve2d& operator=(const OdGeNurbCurve2d& curve);

  // Definition
  OdGeNurbCurve2d& set(int degree, const OdGeKnotVector& knots,
                       const OdGePoint2dArray& controlPoints, const OdGeDoubleArray& weights,
                       bool isPeriodic = false);
  // The definition, then the fit points and both tangents; the tangent flags stay cleared.
  OdGeNurbCurve2d& set(int degree, const OdGeKnotVector& knots,
                       const OdGePoint2dArray& controlPoints, const OdGeDoubleArray& weights,
                       bool isPeriodic, const OdGePoint2dArray& fitPoints,
                       const OdGeVector2d& startTangent, const OdGeVector2d& endTangent);
  void getDefinitionData(int& degree, bool& rational, bool& periodic, OdGeKnotVector& knots,
                         OdGePoint2dArray& controlPoints, OdGeDoubleArray& weights) const;
  int weightCount() const;
  double weightAtIndex(int index) const;

  // Fit data
  int fitPointCount() const;
  bool fitPointAt(int index, OdGePoint2d& point) const;
  bool fitTolerance(OdGeTol& fitTol) const;
  bool fitTangents(OdGeVector2d& startTangent, OdGeVector2d& endTangent) const;
  bool replaceFitPoint(int index, const OdGePoint2d& point);
  bool insertFitPoint(int index, const OdGePoint2d& point);
  bool removeFitPoint(int index);
  bool changeFitKnotRule(OdInt32 rule);
  bool changeFitTolerance(const OdGeTol& fitTol);
  bool changeFitTangents(const OdGeVector2d& startTangent, const OdGeVector2d& endTangent);
  OdGeNurbCurve2d& setFitData(const OdGePoint2dArray& fitPoints, const OdGeVector2d& startTangent,
                              const OdGeVector2d& endTangent,
                              const OdGeTol& fitTol = OdGeContext::tol);
  bool dropFitData();

  // Editing
  OdGeNurbCurve2d& removeControlPoint(int index);
  OdGeNurbCurve2d& insertKnotIfNew(double knot);
  OdGeNurbCurve2d& insertKnotValue(double knot);
  OdGeNurbCurve2d& changeWeight(int index, double weight);
  OdGeNurbCurve2d& appendCurve(const OdGeNurbCurve2d& curve);
  OdGeNurbCurve2d& trimToRange(double newStartParam, double newEndParam);
  OdGeNurbCurve2d& assignUniformWeights(double weight);
  OdGeNurbCurve2d& closeCurve();
  OdGeNurbCurve2d& raiseDegree(int increment);

  // The points (and parameters) where the curve meets the carrier line of `line`; false when
  // there is none.
  bool intersectWithLine(const OdGeLinearEnt2d& line, OdGePoint2dArray& points,
                         const OdGeTol& tol = OdGeContext::tol,
                         OdGeDoubleArray* params = nullptr) const;

  // Not provided for the 2d curve (not implemented).
  bool getFitData(OdGePoint2dArray& fitPoints, OdGeTol& fitTol, bool& tangentsExist,
                  OdGeVector2d& startTangent, OdGeVector2d& endTangent) const;
  bool getFitData(OdGePoint2dArray& fitPoints, OdGeTol& fitTol, bool& tangentsExist,
                  OdGeVector2d& startTangent, OdGeVector2d& endTangent, OdInt32& rule) const;
  bool getFitKnotParameterization(OdInt32& rule) const;
  bool evalMode() const;
  OdGeNurbCurve2d& setEvalMode(bool mode = false);
  void getParamsOfC1Discontinuity(OdGeDoubleArray& params,
                                  const OdGeTol& tol = OdGeContext::tol) const;
  void getParamsOfG1Discontinuity(OdGeDoubleArray& params,
                                  const OdGeTol& tol = OdGeContext::tol) const;
  bool addControlPointAt(double knot, const OdGePoint2d& point, double weight = 1.0);
  OdGeNurbCurve2d& setFitData(const OdGePoint2dArray& fitPoints, const OdGeVector2d& startTangent,
                              const OdGeVector2d& endTangent, OdInt32 rule,
                              const OdGeTol& fitTol = OdGeContext::tol);
  OdGeNurbCurve2d& setFitData(int degree, const OdGePoint2dArray& fitPoints,
                              const OdGeTol& fitTol = OdGeContext::tol);
  OdGeNurbCurve2d& makePeriodic();
  OdGeNurbCurve2d& makeNonPeriodic();
  OdGeNurbCurve2d& makeOpen();

private:
  explicit OdGeNurbCurve2d(OdGe_NurbCurve2dImpl* impl);
  friend class OdGe_NurbCurve2dImpl;
};
