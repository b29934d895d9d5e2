#pragma once
// A non-uniform rational B-spline curve kept as a SISL curve record, or given by fit data from
// which a cubic definition is interpolated on first use. With dimension 2 it is the engine of the
// 2d NURBS curve: two coordinates per control point, z dropped on write and 0 on read.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeSplineEnt3dImpl.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGePoint3dArray.h"

#include <vector>

struct SISLCurve;
class OdGeEllipArc3d;
class OdGeLineSeg3d;

class OdGe_NurbCurve3dImpl : public OdGeSplineEnt3dImpl {
  ODGE_DECLARE_POOLED

public:
  enum FitKnotRule : OdInt32 {
    kFitChord = 0,
    kFitSqrtChord = 1,
    kFitUniform = 2,
    kFitCustom = 15,
    kFitNoKnots = 16
  };

  explicit OdGe_NurbCurve3dImpl(int dimension = 3);
  OdGe_NurbCurve3dImpl(const OdGe_NurbCurve3dImpl& source);
  OdGe_NurbCurve3dImpl(int dimension, int degree, const OdGeKnotVector& knots,
                       const OdGePoint3dArray& controlPoints, bool periodic);
  OdGe_NurbCurve3dImpl(int dimension, int degree, const OdGeKnotVector& knots,
                       const OdGePoint3dArray& controlPoints, const OdGeDoubleArray& weights,
                       bool periodic);
  // Weight i is taken for point i while weightCount is not 0; fewer weights than points is an
  // index error.
  OdGe_NurbCurve3dImpl(int dimension, int degree, const OdGeKnotVector& knots,
                       const OdGePoint3d* controlPoints, int pointCount, const double* weights,
                       int weightCount, bool periodic);
  // Degree 1 with the knots t0 t0 t1 t1 of the segment's interval.
  OdGe_NurbCurve3dImpl(int dimension, const OdGeLineSeg3d& segment);
  // Rational quadratic in the arc's angle, at least minSpans spans.
  OdGe_NurbCurve3dImpl(int dimension, const OdGeEllipArc3d& arc, int minSpans);
  ~OdGe_NurbCurve3dImpl() override;
  OdGe_NurbCurve3dImpl& operator=(const OdGe_NurbCurve3dImpl& other);

  int dimension() const { return m_dimension; }

  // OdGeEntity3dImpl
  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;

  // Transforms the fit data when the matrix is a similarity without perspective and there is
  // fit data, else the definition (drops the fit data).
  OdGeEntity3dImpl& transformBy(const OdGeMatrix3d& matrix) override;

  // OdGeCurve3dImpl
  // Range [-e, -s]; the fit points stay, reversed, and the tangents are cleared.
  OdGeCurve3dImpl& reverseParam() override;
  void getInterval(OdGeInterval& interval, OdGePoint3d& startPoint,
                   OdGePoint3d& endPoint) const override;
  void getInterval(OdGeInterval& interval) const override;
  // Within the library's range unless the curve closes; the definition is not changed.
  bool setInterval(const OdGeInterval& interval) override;
  using OdGeCurve3dImpl::setInterval;
  // The box of the samples for tolerance 1e-6; an index error without a definition.
  OdGeBoundBlock3d orthoBoundBlock() const override;
  using OdGeCurve3dImpl::orthoBoundBlock;
  // Strictly inside the parameter range shrunk by the tolerance.
  bool isOn(double param, const OdGeTol& tol) const override;
  using OdGeCurve3dImpl::isOn;
  double paramOf(const OdGePoint3d& point, const OdGeTol& tol) const override;
  bool isClosed(const OdGeTol& tol) const override;
  bool isPlanar(OdGePlaneImpl& plane, const OdGeTol& tol) const override;
  bool isLinear(OdGeLine3dImpl& line, const OdGeTol& tol) const override;
  bool isPeriodic(double& period) const override;
  using OdGeCurve3dImpl::length;
  double length(double fromParam, double toParam, const OdGeTol& tol) const override;
  // Tolerance as a plain number (the library's epsilon); 0 without a definition.
  double length(double fromParam, double toParam, double tol) const;
  bool isDegenerate(OdGeEntityKind& degenerateKind, const OdGeTol& tol) const override;
  bool isDegenerate(OdGeEntity3d*& degenerateEntity, const OdGeTol& tol) const override;
  void getSplitCurves(double param, OdGeCurve3d*& piece1, OdGeCurve3d*& piece2) const override;
  bool hasStartPoint(OdGePoint3d& startPoint) const override;
  bool hasEndPoint(OdGePoint3d& endPoint) const override;
  OdGePoint3d evalPoint(double param, int derivativeCount,
                        OdGeVector3dArray& derivatives) const override;
  OdGePoint3d evalPoint(double param) const override;
  using OdGeCurve3dImpl::appendSamplePoints;
  void appendSamplePoints(double fromParam, double toParam, double approxEps,
                          OdGePoint3dArray& points, OdGeDoubleArray* params) const override;

  // OdGeSplineEnt3dImpl
  bool isRational() const override;
  int degree() const override;
  int order() const override;
  int numKnots() const override;
  // Fills the fit-knot buffer with every knot (tolerance 1e-9), interpolating the fit data first
  // when there is no definition yet, and returns it; so it also replaces custom fit knots.
  const OdGeKnotVector& knots() const override;
  int numControlPoints() const override;
  double startParam() const override;
  double endParam() const override;
  OdGePoint3d startPoint() const override;
  OdGePoint3d endPoint() const override;
  bool hasFitData() const override;
  double knotAt(int index) const override;
  // 144 when the knots would no longer be non-decreasing. Drops the fit data.
  OdGeSplineEnt3dImpl& setKnotAt(int index, double value) override;
  OdGePoint3d controlPointAt(int index) const override;
  OdGeSplineEnt3dImpl& setControlPointAt(int index, const OdGePoint3d& point) override;

  // Definition
  void set(int degree, const OdGeKnotVector& knots, const OdGePoint3dArray& controlPoints,
           const OdGeDoubleArray& weights, bool periodic);
  void set(int degree, const OdGeKnotVector& knots, const OdGePoint3dArray& controlPoints,
           const OdGeDoubleArray& weights, const OdGePoint3dArray& fitPoints,
           const OdGeVector3d& startTangent, const OdGeVector3d& endTangent,
           bool startTangentDefined, bool endTangentDefined, bool periodic, const OdGeTol& fitTol);
  void storeDefinition(int degree, const double* knots, int knotCount,
                       const OdGePoint3d* controlPoints, int pointCount, const double* weights,
                       bool periodic, bool dropFit);
  void getDefinitionData(int& degree, bool& rational, bool& periodic, OdGeKnotVector& knots,
                         OdGePoint3dArray& controlPoints, OdGeDoubleArray& weights) const;
  // What getDefinitionData gives, as one value (knot tolerance 1e-9).
  struct DefinitionData {
    int degree = 0;
    bool rational = false;
    bool periodic = false;
    OdGeKnotVector knots;
    OdGePoint3dArray controlPoints;
    OdGeDoubleArray weights;
  };
  DefinitionData definitionData() const;
  int weightCount() const;
  double weightAtIndex(int index) const;
  // Report not implemented.
  int evalMode() const;
  void setEvalMode(bool mode);
  void getParamsOfC1Discontinuity(OdGeDoubleArray& params, const OdGeTol& tol) const;
  void getParamsOfG1Discontinuity(OdGeDoubleArray& params, const OdGeTol& tol) const;
  void makeNonPeriodic();
  void makeOpen();
  // The library's piece [a, b] replaces the record; equal ends leave no definition; 5 outside
  // the range. Drops the fit data.
  void trimToRange(double a, double b);

  // Editing. Each changing operation drops the fit data, except the shape-preserving knot
  // insertion and degree raising.
  // A non-rational curve first becomes rational with weights 1.
  void changeWeight(int index, double weight);
  void assignUniformWeights(double weight);
  bool addControlPointAt(double knot, const OdGePoint3d& point, double weight);
  bool removeControlPoint(int index);
  void insertKnotIfNew(double knot);
  // 5 when the library cannot insert the knot (outside the range); the definition stays.
  void insertKnotValue(double knot);
  // 5 unless this curve's end meets the other's start and neither curve is closed.
  void appendCurve(const OdGe_NurbCurve3dImpl& other);
  void raiseDegree(int increment);
  // Closes an open curve with three more control points (or by closing its fit data) and flags
  // it periodic.
  void closeCurve();
  void makePeriodic();
  void transformControlPoints(const OdGeMatrix3d& matrix);
  void transformHomogeneous(const OdGeMatrix3d& matrix);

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
  void setFitData(const OdGePoint3dArray& fitPoints, const OdGeVector3d& startTangent,
                  const OdGeVector3d& endTangent, const OdGeTol& fitTol);
  void setFitData(const OdGePoint3dArray& fitPoints, const OdGeVector3d& startTangent,
                  const OdGeVector3d& endTangent, FitKnotRule rule, const OdGeTol& fitTol);
  void setFitData(int degree, const OdGePoint3dArray& fitPoints, const OdGeTol& fitTol);
  // Exactly fitPoints.length() + 6 knots, else 5.
  void setFitData(const OdGeKnotVector& fitKnots, const OdGePoint3dArray& fitPoints,
                  const OdGeVector3d& startTangent, const OdGeVector3d& endTangent,
                  const OdGeTol& fitTol, bool periodic);
  bool dropFitData();
  bool buildFitData(FitKnotRule rule);
  void interpolatePeriodicFitData();

  // The record, interpolated from the fit data first when missing; null without a definition.
  SISLCurve* definition() const;

private:
  void initFields(int dimension);
  void releaseDefinition();
  // Drops the definition so that the next read interpolates the fit data again.
  void dropDefinition();
  void interpolateFitData();
  // The open cubic interpolation of fitPoints into a definition (fit data kept).
  void interpolateOpen();
  // The knot vector n + 6 of the interpolations; false when there is none (rule 16).
  bool fitKnotVector(const OdGePoint3dArray& points, OdGeKnotVector& knots) const;
  void smoothFitData(const OdGeKnotVector& knots);
  static void clampEnds(int degree, std::vector<double>& knots, std::vector<OdGePoint3d>& points,
                        std::vector<double>& weights);
  bool isClosedForWrap(double eps) const;
  double wrapParam(double x) const;
  double controlExtent() const;
  void libraryRange(double& start, double& end) const;
  OdGePoint3d recordPoint(const double* coefficients) const;
  // Adopts a record as the definition, releasing the old one.
  void adoptRecord(SISLCurve* record);
  // The definition as plain arrays: knots, points, and the weights when rational (else empty).
  void readRecord(std::vector<double>& knots, std::vector<OdGePoint3d>& points,
                  std::vector<double>& weights) const;
  // A new record of this dimension; rational when weights are given. Null on failure.
  SISLCurve* makeRecord(int order, const std::vector<double>& knots,
                        const std::vector<OdGePoint3d>& points,
                        const std::vector<double>& weights) const;
  // makeRecord replacing the definition; 144 and the old record kept on failure.
  void replaceRecord(int order, const std::vector<double>& knots,
                     const std::vector<OdGePoint3d>& points, const std::vector<double>& weights);
  // readRecord, `edit(knots, points, weights)` on the arrays, then replaceRecord at the same
  // order. Needs a definition; defined with the editing operations, its only users.
  template <class Edit>
  void editRecord(Edit&& edit);

  SISLCurve* m_curve = nullptr;
  int m_dimension = 3;
  OdGeInterval m_interval{1e-12};
  mutable OdGeKnotVector m_fitKnots{1e-9};
  OdGePoint3dArray m_fitPoints;
  OdGeVector3d m_startTangent;
  OdGeVector3d m_endTangent;
  OdGeTol m_fitTol{1e-10, 1e-10};
  bool m_periodic = false;
  bool m_startTangentDefined = false;
  bool m_endTangentDefined = false;
  FitKnotRule m_fitKnotRule = kFitChord;
};
