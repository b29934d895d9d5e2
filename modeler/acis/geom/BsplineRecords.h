#pragma once
// B-spline records of solid-model data: 2d and 3d B-spline curves, B-spline surfaces and the knot
// summaries that stand in for an approximation that was not saved. Each record starts with a form
// word: "nullbs" (nothing follows), "nubs" (non-rational) or "nurbs" (rational).

#include "modeler/acis/values/Enum.h"

#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/nurbs/OdGeNurbSurface.h"
#include "geometry/values/OdGeInterval.h"
#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdAnsiString.h"

#include <memory>

namespace ACIS {

class AUXStreamIn;
class AUXStreamOut;

// The knot list of a record: distinct values with multiplicities, the two ends stored one lower,
// a multiplicity above the degree split into entries of at most the degree, five to a line. A
// negative count or multiplicity, or more knots than the rest of the stream can give control
// points for, throws ABException 2 before anything is allocated.
void acisReadKnotEntries(AUXStreamIn& in, OdInt32 entries, OdInt32 degree, OdGeKnotVector& knots);
void acisWriteKnotList(AUXStreamOut& out, const OdGeKnotVector& knots, OdInt32 degree,
                       bool writeCount);
// The entries the list is written as (value, multiplicity), the end multiplicities lowered and
// the splits made.
void acisKnotEntries(const OdGeKnotVector& knots, OdInt32 degree, OdGeDoubleArray& values,
                     OdGeIntArray& multiplicities);

class BS_2_3_Curve {
public:
  explicit BS_2_3_Curve(OdInt32 dimension);
  virtual ~BS_2_3_Curve() = default;

  // 3d points; the 2d curve takes x and y, and then sets its form word and closure from the
  // curve. The weights are empty for a non-rational curve.
  virtual void set(int degree, const OdGeKnotVector& knots, const OdGePoint3dArray& points,
                   const OdGeDoubleArray& weights, bool periodic) = 0;
  // "nullbs" reads nothing more and leaves the curve and closure as they were. A negative degree,
  // a bad count or a curve the geometry library refuses throws ABException 2.
  virtual void read(AUXStreamIn& in);
  // Below version 103 throws ABException 6.
  virtual void write(AUXStreamOut& out) const;

  double paramLength() const;
  virtual int degree() const = 0;
  virtual OdGeKnotVector knots() const = 0;
  // 1 for a non-rational curve; 0 outside the control points.
  virtual double weightAt(int index) const = 0;
  virtual int numControlPoints() const = 0;
  double startParam() const;
  double endParam() const;
  virtual void writeControlPoints(AUXStreamOut& out) const = 0;

  OdInt32 dimension() const { return m_dimension; }
  const OdAnsiString& formWord() const { return m_formWord; }
  // "nullbs", "nubs" or "nurbs" in any case; any other text is ignored.
  void setFormWord(const char* word);
  bool isNull() const;
  const Enum::Bs_Form& closure() const { return m_closure; }
  void setClosure(OdInt32 value) { m_closure.setValue(value); }

protected:
  OdInt32 m_dimension;
  OdAnsiString m_formWord;
  Enum::Bs_Form m_closure;
};

class BS2_Curve : public BS_2_3_Curve {
public:
  BS2_Curve();

  void set(int degree, const OdGeKnotVector& knots, const OdGePoint3dArray& points,
           const OdGeDoubleArray& weights, bool periodic) override;
  int degree() const override;
  OdGeKnotVector knots() const override;
  double weightAt(int index) const override;
  int numControlPoints() const override;
  void writeControlPoints(AUXStreamOut& out) const override;

  // False without control points; else the least and greatest u and v of the control points.
  bool controlPointBox(double min[2], double max[2]) const;

  const OdGeNurbCurve2d& curve() const { return m_curve; }

private:
  OdGeNurbCurve2d m_curve;
};

class BS3_Curve : public BS_2_3_Curve {
public:
  BS3_Curve();
  // A copy of the curve: "nurbs" when rational, else "nubs"; "periodic", "closed" or "open".
  explicit BS3_Curve(const OdGeNurbCurve3d& curve);

  // Sets the curve only; the form word and closure stay.
  void set(int degree, const OdGeKnotVector& knots, const OdGePoint3dArray& points,
           const OdGeDoubleArray& weights, bool periodic) override;
  int degree() const override;
  OdGeKnotVector knots() const override;
  double weightAt(int index) const override;
  int numControlPoints() const override;
  void writeControlPoints(AUXStreamOut& out) const override;
  double paramOf(const OdGePoint3d& point) const;
  // False without knots; else whether the curve over its knot range closes within 1e-6.
  bool isClosed() const;

  const OdGeNurbCurve3d& curve() const { return m_curve; }

private:
  OdGeNurbCurve3d m_curve;
};

class BS3_Surface : public OdGeNurbSurface {
public:
  BS3_Surface();

  // Resets first; "nullbs" leaves an empty surface. A rational-direction word other than "both",
  // "u" or "v" throws ABException 6; bad counts and surfaces the geometry library refuses throw
  // ABException 2.
  virtual void read(AUXStreamIn& in);
  // Below version 103 throws ABException 3.
  virtual void write(AUXStreamOut& out) const;

  // An empty surface, forms "open", singularities "none".
  void reset();
  int numUKnots() const { return numKnotsInU(); }
  int numVKnots() const { return numKnotsInV(); }
  // The knot at an index of the full vector; 0 outside it.
  double uKnotAt(int index) const;
  double vKnotAt(int index) const;
  OdGeInterval uKnotRange() const;
  OdGeInterval vKnotRange() const;
  // The knots of the direction mapped linearly onto [lower, upper]; nothing changes unless
  // upper > lower.
  void setUKnotRange(double lower, double upper);
  void setVKnotRange(double lower, double upper);
  // The control points moved by the distance along the normals of the control net; false, the
  // surface unchanged, where the net has no normal or folds.
  bool offset(double distance);

  Enum::Bs_Form formU, formV;
  Enum::Bs_Sing singularityU, singularityV;

private:
  void setKnotRange(bool inU, double lower, double upper);
};

class Summary_BS3_Curve {
public:
  Summary_BS3_Curve() = default;
  Summary_BS3_Curve(const Summary_BS3_Curve& source);
  Summary_BS3_Curve& operator=(const Summary_BS3_Curve& source);
  virtual ~Summary_BS3_Curve() = default;

  // A negative or oversized count throws ABException 2.
  virtual void read(AUXStreamIn& in);
  virtual void write(AUXStreamOut& out) const;

  OdInt32 count() const { return m_count; }
  // 0 outside the range.
  double knotAt(int index) const;
  double firstKnot() const;
  double lastKnot() const;
  // A negative count is ignored; a new count keeps the first values; 0 frees the array.
  void setCount(int count);
  void setKnotAt(int index, double value);

private:
  OdInt32 m_count = 0;
  std::unique_ptr<double[]> m_knots;
};

class Summary_BS3_Surface {
public:
  virtual ~Summary_BS3_Surface() = default;

  virtual void read(AUXStreamIn& in);
  virtual void write(AUXStreamOut& out) const;

  // Shares the arrays.
  void set(const OdGeDoubleArray& uKnots, const OdGeDoubleArray& vKnots);
  // [first, last] of the u list when inU and it is not empty, else of the v list when that is not
  // empty, else unbounded; tolerance 1e-12.
  OdGeInterval range(bool inU) const;

  OdGeDoubleArray uKnots;
  OdGeDoubleArray vKnots;
};

} // namespace ACIS
