/*
 * Declares the implementation behind the 2d NURBS curve, which keeps no curve data of its own: its
 * one field points to a 3d curve that holds the definition. The class answers the entity, curve
 * and spline interfaces in 2d terms and adds operations for the definition, the fit data and
 * editing. Calls arrive through the virtual interface or directly on this class, and inner() gives
 * access to the 3d curve. A constructor must therefore set up the inner curve before other methods
 * can run.
 */
#pragma once
// The 2d NURBS curve: a wrapper around a 3d NURBS curve of dimension 2. Points and vectors get
// z = 0 on the way in and lose z on the way out.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeSplineEnt2dImpl.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/values/OdGePoint3dArray.h"

// Declared but not defined here, so code that needs the full type, such as creating or deleting
// the inner curve, has to stay out of this header.
class OdGe_NurbCurve3dImpl;
class OdGeLinearEnt2d;

// Nearly the whole spline interface is overridden; continuityAtKnot is not, so that query falls to
// the base default, which reports not implemented.
class OdGe_NurbCurve2dImpl : public OdGeSplineEnt2dImpl {
  ODGE_DECLARE_POOLED

public:
  OdGe_NurbCurve2dImpl();
  OdGe_NurbCurve2dImpl(const OdGe_NurbCurve2dImpl& source);
  // Takes the same arguments as the shorter set. There is no rational flag among them; weights are
  // passed as an array of their own.
  OdGe_NurbCurve2dImpl(int degree, const OdGeKnotVector& knots,
                       const OdGePoint2dArray& controlPoints, const OdGeDoubleArray& weights,
                       bool periodic);
  ~OdGe_NurbCurve2dImpl() override;
  OdGe_NurbCurve2dImpl& operator=(const OdGe_NurbCurve2dImpl& other);

  // Const on the wrapper covers the pointer and not the curve behind it, so a const method can
  // still change the inner curve through this reference. The pointer is not checked for null.
  OdGe_NurbCurve3dImpl& inner() const { return *m_inner; }

  // OdGeEntity2dImpl
  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity2dImpl* copy() const override;
  // Always false.
  bool isEqualTo(const OdGeEntity2dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  // The matrix read as a coordinate system in the plane z = 0.
  OdGeEntity2dImpl& transformBy(const OdGeMatrix2d& matrix) override;

  // OdGeCurve2dImpl
  void getInterval(OdGeInterval& interval, OdGePoint2d& startPoint,
                   OdGePoint2d& endPoint) const override;
  // Both overloads are overridden, because declaring one of them alone would hide the other in
  // this class.
  void getInterval(OdGeInterval& interval) const override;
  OdGeCurve2dImpl& reverseParam() override;
  // This declaration hides the base overloads of the same name; the using line after it brings
  // them back. Removing that line would break calls to them through this class.
  bool setInterval(const OdGeInterval& interval) override;
  using OdGeCurve2dImpl::setInterval;
  double paramOf(const OdGePoint2d& point, const OdGeTol& tol) const override;
  bool isClosed(const OdGeTol& tol) const override;
  bool isPeriodic(double& period) const override;
  bool isLinear(OdGeLine2d& line, const OdGeTol& tol) const override;
  using OdGeCurve2dImpl::length;
  // The using line before this keeps the base overloads of length visible beside the override with
  // a parameter range.
  double length(double fromParam, double toParam, const OdGeTol& tol) const override;
  void getSplitCurves(double param, OdGeCurve2d*& piece1, OdGeCurve2d*& piece2) const override;
  bool hasStartPoint(OdGePoint2d& startPoint) const override;
  bool hasEndPoint(OdGePoint2d& endPoint) const override;
  OdGePoint2d evalPoint(double param, int derivativeCount,
                        OdGeVector2dArray& derivatives) const override;
  OdGePoint2d evalPoint(double param) const override;
  using OdGeCurve2dImpl::appendSamplePoints;
  // The inner curve's samples appended after the points already in the array.
  void appendSamplePoints(double fromParam, double toParam, double approxEps,
                          OdGePoint2dArray& points, OdGeDoubleArray* params) const override;

  // OdGeSplineEnt2dImpl
  bool isRational() const override;
  int degree() const override;
  int order() const override;
  int numKnots() const override;
  // Returned by value, unlike the const reference of the 3d spline, so the caller holds its own
  // vector and not a view of the curve.
  OdGeKnotVector knots() const override;
  int numControlPoints() const override;
  double startParam() const override;
  double endParam() const override;
  OdGePoint2d startPoint() const override;
  OdGePoint2d endPoint() const override;
  bool hasFitData() const override;
  double knotAt(int index) const override;
  // Returns the spline base type, so a chained call continues with that interface and not with the
  // operations added below.
  OdGeSplineEnt2dImpl& setKnotAt(int index, double value) override;
  OdGePoint2d controlPointAt(int index) const override;
  OdGeSplineEnt2dImpl& setControlPointAt(int index, const OdGePoint2d& point) override;

  // Definition
  void set(int degree, const OdGeKnotVector& knots, const OdGePoint2dArray& controlPoints,
           const OdGeDoubleArray& weights, bool periodic);
  // Both tangent flags stay cleared and the fit tolerance keeps its value.
  void set(int degree, const OdGeKnotVector& knots, const OdGePoint2dArray& controlPoints,
           const OdGeDoubleArray& weights, bool periodic, const OdGePoint2dArray& fitPoints,
           const OdGeVector2d& startTangent, const OdGeVector2d& endTangent);
  // The counterpart of the shorter set, with the results written to the references. The rational
  // flag is an extra output that set does not take as input.
  void getDefinitionData(int& degree, bool& rational, bool& periodic, OdGeKnotVector& knots,
                         OdGePoint2dArray& controlPoints, OdGeDoubleArray& weights) const;
  int weightCount() const;
  double weightAtIndex(int index) const;

  // Fit data
  int fitPointCount() const;
  // Like the two queries after it, this writes its answer through references and returns a bool
  // beside it, so look at the result before using the output.
  bool fitPointAt(int index, OdGePoint2d& point) const;
  bool fitTolerance(OdGeTol& fitTol) const;
  bool fitTangents(OdGeVector2d& startTangent, OdGeVector2d& endTangent) const;
  bool replaceFitPoint(int index, const OdGePoint2d& point);
  bool insertFitPoint(int index, const OdGePoint2d& point);
  bool removeFitPoint(int index);
  bool changeFitKnotRule(OdInt32 rule);
  bool changeFitTolerance(const OdGeTol& fitTol);
  // Both tangent flags set.
  bool changeFitTangents(const OdGeVector2d& startTangent, const OdGeVector2d& endTangent);
  void setFitData(const OdGePoint2dArray& fitPoints, const OdGeVector2d& startTangent,
                  const OdGeVector2d& endTangent, const OdGeTol& fitTol);
  bool dropFitData();

  // Editing
  void removeControlPoint(int index);
  void insertKnotIfNew(double knot);
  void insertKnotValue(double knot);
  void changeWeight(int index, double weight);
  void appendCurve(const OdGe_NurbCurve2dImpl& other);
  void trimToRange(double a, double b);
  void assignUniformWeights(double weight);
  void closeCurve();
  void raiseDegree(int increment);

  // Intersections with the carrier line of a linear entity; false without any.
  bool intersectWithLine(const OdGeLinearEnt2d& line, OdGePoint2dArray& points, const OdGeTol& tol,
                         OdGeDoubleArray* params) const;

  // Not provided for the 2d curve (not implemented).
  void notProvided(const char* method) const { notImplemented(method); }

private:
  // Has no default initialiser: a constructor that left it unset would make inner() dereference an
  // indeterminate pointer.
  OdGe_NurbCurve3dImpl* m_inner;
};
