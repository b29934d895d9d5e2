#pragma once
// A 3d non-uniform rational B-spline curve, defined by degree, knots, control points and optional
// weights, or by fit data (points it passes through, optional end tangents, a knot rule and a fit
// tolerance) from which a cubic is interpolated when the definition is first read.

#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeSplineEnt3d.h"

class OdGeEllipArc3d;
class OdGeLineSeg3d;
class OdGe_NurbCurve3dImpl;

class OdGeNurbCurve3d : public OdGeSplineEnt3d {
public:
  // How an interpolation chooses its knots: steps of the chord lengths, of their square roots,
  // of 1, the stored custom knots, or no interpolation at all.
  enum FitKnotRule : OdInt32 {
    kFitChord = 0,
    kFitSqrtChord = 1,
    kFitUniform = 2,
    kFitCustom = 15,
    kFitNoKnots = 16
  };

  // No definition.
  OdGeNurbCurve3d();
  OdGeNurbCurve3d(const OdGeNurbCurve3d& source);
  // The knot count is n + degree + 1, n (clamped from the given ends) or, periodic, n + 1.
  OdGeNurbCurve3d(int degree, const OdGeKnotVector& knots, const OdGePoint3dArray& controlPoints,
                  bool isPeriodic = false);
  OdGeNurbCurve3d(int degree, const OdGeKnotVector& knots, const OdGePoint3dArray& controlPoints,
                  const OdGeDoubleArray& weights, bool isPeriodic = false);
  OdGeNurbCurve3d(int degree, const OdGeKnotVector& knots, const OdGePoint3d* controlPoints,
                  int pointCount, const double* weights, int weightCount, bool isPeriodic = false);
  explicit OdGeNurbCurve3d(const OdGeLineSeg3d& segment);
  OdGeNurbCurve3d(const OdGeEllipArc3d& arc, int minSpans = 0);

  OdGeNurbCurve3d& operator=(const OdGeNurbCurve3d& curve);

  // Definition
  OdGeNurbCurve3d& set(int degree, const OdGeKnotVector& knots,
                       const OdGePoint3dArray& controlPoints, const OdGeDoubleArray& weights,
                       bool isPeriodic = false);
  OdGeNurbCurve3d& set(int degree, const OdGeKnotVector& knots,
                       const OdGePoint3dArray& controlPoints, const OdGeDoubleArray& weights,
                       const OdGePoint3dArray& fitPoints, const OdGeVector3d& startTangent,
                       const OdGeVector3d& endTangent, bool startTangentDefined,
                       bool endTangentDefined, bool isPeriodic, const OdGeTol& fitTol);
  void getDefinitionData(int& degree, bool& rational, bool& periodic, OdGeKnotVector& knots,
                         OdGePoint3dArray& controlPoints, OdGeDoubleArray& weights) const;
  int weightCount() const;
  double weightAtIndex(int index) const;
  // Not provided (not implemented).
  bool evalMode() const;
  OdGeNurbCurve3d& setEvalMode(bool mode = false);
  void getParamsOfC1Discontinuity(OdGeDoubleArray& params,
                                  const OdGeTol& tol = OdGeContext::tol) const;
  void getParamsOfG1Discontinuity(OdGeDoubleArray& params,
                                  const OdGeTol& tol = OdGeContext::tol) const;
  OdGeNurbCurve3d& makeNonPeriodic();
  OdGeNurbCurve3d& makeOpen();
  // Keeps the piece [newStartParam, newEndParam]; equal ends leave no definition.
  OdGeNurbCurve3d& trimToRange(double newStartParam, double newEndParam);

  // Editing. Every change drops the fit data, except knot insertion and degree raising, which
  // keep the shape.
  // A non-rational curve first becomes rational with weights 1.
  OdGeNurbCurve3d& changeWeight(int index, double weight);
  OdGeNurbCurve3d& assignUniformWeights(double weight);
  // Inserts the point and the knot; false for a knot outside the open range of the knots.
  bool addControlPointAt(double knot, const OdGePoint3d& point, double weight = 1.0);
  bool removeControlPoint(int index);
  // Nothing when the knot is there already (within 1e-9).
  OdGeNurbCurve3d& insertKnotIfNew(double knot);
  OdGeNurbCurve3d& insertKnotValue(double knot);
  // Joins the curve to this one's end; 5 unless they meet and neither is closed.
  OdGeNurbCurve3d& appendCurve(const OdGeNurbCurve3d& curve);
  OdGeNurbCurve3d& raiseDegree(int increment);
  // An open curve is closed (start = end) and flagged periodic.
  OdGeNurbCurve3d& closeCurve();
  OdGeNurbCurve3d& makePeriodic();

  // Fit data
  int fitPointCount() const;
  bool fitPointAt(int index, OdGePoint3d& point) const;
  bool fitTolerance(OdGeTol& fitTol) const;
  bool fitTangents(OdGeVector3d& startTangent, OdGeVector3d& endTangent) const;
  bool fitTangents(OdGeVector3d& startTangent, OdGeVector3d& endTangent, bool& startTangentDefined,
                   bool& endTangentDefined) const;
  bool getFitKnotParameterization(FitKnotRule& rule) const;
  bool getFitData(OdGePoint3dArray& fitPoints, OdGeTol& fitTol, bool& tangentsExist,
                  OdGeVector3d& startTangent, OdGeVector3d& endTangent) const;
  bool getFitData(OdGePoint3dArray& fitPoints, OdGeTol& fitTol, bool& tangentsExist,
                  OdGeVector3d& startTangent, OdGeVector3d& endTangent, FitKnotRule& rule) const;
  bool replaceFitPoint(int index, const OdGePoint3d& point);
  bool insertFitPoint(int index, const OdGePoint3d& point);
  bool removeFitPoint(int index);
  bool changeFitTolerance(const OdGeTol& fitTol);
  bool changeFitKnotRule(FitKnotRule rule);
  bool changeFitTangents(const OdGeVector3d& startTangent, const OdGeVector3d& endTangent);
  bool changeFitTangents(const OdGeVector3d& startTangent, const OdGeVector3d& endTangent,
                         bool startTangentDefined, bool endTangentDefined);
  OdGeNurbCurve3d& setFitData(const OdGePoint3dArray& fitPoints, const OdGeVector3d& startTangent,
                              const OdGeVector3d& endTangent,
                              const OdGeTol& fitTol = OdGeContext::tol);
  OdGeNurbCurve3d& setFitData(const OdGePoint3dArray& fitPoints, const OdGeVector3d& startTangent,
                              const OdGeVector3d& endTangent, FitKnotRule rule,
                              const OdGeTol& fitTol = OdGeContext::tol);
  // The degree is not used: interpolation is cubic.
  OdGeNurbCurve3d& setFitData(int degree, const OdGePoint3dArray& fitPoints,
                              const OdGeTol& fitTol = OdGeContext::tol);
  // Exactly fitPointCount + 6 knots, else 5 (invalid input).
  OdGeNurbCurve3d& setFitData(const OdGeKnotVector& fitKnots, const OdGePoint3dArray& fitPoints,
                              const OdGeVector3d& startTangent, const OdGeVector3d& endTangent,
                              const OdGeTol& fitTol, bool isPeriodic);
  bool dropFitData();
  // Fit data from a cubic definition (a lower degree is raised first).
  bool buildFitData(FitKnotRule rule);
  // A closed periodic cubic through the fit points.
  void interpolatePeriodicFitData();

private:
  explicit OdGeNurbCurve3d(OdGe_NurbCurve3dImpl* impl);
  friend class OdGe_NurbCurve3dImpl;
};
