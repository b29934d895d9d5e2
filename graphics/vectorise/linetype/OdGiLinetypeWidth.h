#pragma once
// Width evaluators of wide lightweight polylines laid with a linetype: each answers, at a curve
// parameter and its point, half the width times the unit direction across the curve, so that a
// dash or dot of the centre line can be widened into an outline.

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "geometry/values/OdGeVector3d.h"

class OdGeCurve3d;

class LinetypeWidthEvaluator {
public:
  virtual OdGeVector3d offsetAt(double param, const OdGePoint3d& point) = 0;
  virtual ~LinetypeWidthEvaluator() = default;
};

// A straight segment: the width runs linearly from start to end over the segment parameter 0..1.
class LineSegWidthEvaluator : public LinetypeWidthEvaluator {
public:
  LineSegWidthEvaluator(const double widths[2], const OdGeLineSeg3d& segment,
                        const OdGeMatrix3d* transform);
  OdGeVector3d offsetAt(double param, const OdGePoint3d& point) override;

private:
  double m_startWidth;
  double m_endWidth;
  OdGeVector3d m_halfPerp;
};

// An arc: radial, the width linear over the parameter; widths clamped to the diameter.
class CircArcWidthEvaluator : public LinetypeWidthEvaluator {
public:
  CircArcWidthEvaluator(const double widths[2], const OdGeCircArc3d& arc,
                        const OdGeMatrix3d* transform, double totalParam);
  OdGeVector3d offsetAt(double param, const OdGePoint3d& point) override;

private:
  double m_startWidth;
  double m_endWidth;
  OdGeCircArc3d m_arc;
  const OdGeMatrix3d* m_pTransform;
  double m_totalParam;
  OdGeMatrix3d m_inverse;
};

// Any curve of one width: across the tangent in the plane of the normal.
class CurveWidthEvaluator : public LinetypeWidthEvaluator {
public:
  CurveWidthEvaluator(double width, const OdGeCurve3d* curve, const OdGeVector3d* normal,
                      const OdGeMatrix3d* transform);
  OdGeVector3d offsetAt(double param, const OdGePoint3d& point) override;
  virtual double width() const { return m_width; }
  virtual const OdGeCurve3d* curve() const { return m_pCurve; }

protected:
  double m_width;
  const OdGeCurve3d* m_pCurve;
  const OdGeMatrix3d* m_pTransform;
  const OdGeVector3d* m_pNormal;
  OdGeVector3dArray m_derivatives;
  OdGeMatrix3d m_inverse;
  OdGeVector3d m_localNormal;
};

// A polyline whose segments have their own widths: widths[k + 1] for segment k.
class CurveVarWidthEvaluator : public CurveWidthEvaluator {
public:
  CurveVarWidthEvaluator(const OdGeCurve3d* curve, const OdGeVector3d* normal,
                         const OdGeMatrix3d* transform, const OdGeDoubleArray* widths);
  OdGeVector3d offsetAt(double param, const OdGePoint3d& point) override;
  double width() const override { return m_currentWidth; }

private:
  const OdGeDoubleArray* m_pWidths;
  double m_currentWidth = 0.0;
};

// A composite of polylines: the current sub-curve (set by the dash and dot outputs) is the one
// evaluated.
class CompositeCurveWidthEvaluatorBase : public CurveWidthEvaluator {
public:
  CompositeCurveWidthEvaluatorBase(double width, const OdGeCurve3d* composite,
                                   const OdGeVector3d* normal, const OdGeMatrix3d* transform);
  void setCurrentCurve(OdInt32 index) { m_currentIndex = index; }
  OdGeVector3d offsetAt(double param, const OdGePoint3d& point) override;
  const OdGeCurve3d* curve() const override;

protected:
  OdInt32 m_currentIndex = 0;
};

class CompositeCurveVarWidthEvaluator : public CompositeCurveWidthEvaluatorBase {
public:
  CompositeCurveVarWidthEvaluator(const OdGeCurve3d* composite, const OdGeVector3d* normal,
                                  const OdGeMatrix3d* transform, const OdGeDoubleArray* widths);
  double width() const override;

private:
  const OdGeDoubleArray* m_pWidths;
};

// Points i become point i + offset i and point 2n - 1 - i point i - offset i: the closed outline
// of the run, left edge forward and right edge backward.
void odgiBuildWideOutline(const OdGePoint3dArray& points, const OdGeDoubleArray& params,
                          LinetypeWidthEvaluator& evaluator, OdGePoint3dArray& outline);
