/*
 * Gives callers one virtual interface to a 2d curve whatever its shape. The class declares no
 * data, so its generic methods learn the shape through virtual calls: sampling feeds the length,
 * and paramOf and the end points feed the on-curve test. Overriding one of these in a subclass can
 * therefore change the results of others that it inherits.
 */
#pragma once
// Root of the 2d curve implementations, with the generic algorithms every curve inherits when it
// only knows how to evaluate itself: on-curve and closedness tests, length as a sum of chords,
// parameter at a length and sampling by count.

#include "geometry/curves/OdGeCurve2d.h"
#include "geometry/internal/OdGeEntity2dImpl.h"

// Declarations may return this incomplete type by value, but code that calls or defines boundBlock
// needs its full definition.
class OdGeBoundBlock2d;
class OdGeInterval;
class OdGeLine2d;
class OdGePointOnCurve2dImpl;

// Abstract because of the pure appendSamplePoints at the end; the other methods declared here have
// a base version, so a subclass that forgets to override one still compiles and silently inherits
// it.
class OdGeCurve2dImpl : public OdGeEntity2dImpl {
public:
  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  // Cannot produce a plain OdGeCurve2dImpl, which is abstract, so a concrete curve needs its own
  // override.
  OdGeEntity2dImpl* copy() const override;
  // The generic on-curve test.
  bool isOn(const OdGePoint2d& point, const OdGeTol& tol = OdGeContext::tol) const override;

  // Overriding one form of an overloaded name hides the others in the subclass, which is why
  // OdGeCircArc2dImpl repeats the name in a using line.
  virtual void getInterval(OdGeInterval& interval, OdGePoint2d& startPoint,
                           OdGePoint2d& endPoint) const;
  virtual void getInterval(OdGeInterval& interval) const;
  // Works in place, so parameters found earlier go stale: on an arc with interval [0, pi/2], the
  // point at pi/6 is afterwards at pi/3.
  virtual OdGeCurve2dImpl& reverseParam();
  virtual bool setInterval(const OdGeInterval& interval);
  virtual OdGeCurve2dImpl& setInterval();
  virtual double distanceTo(const OdGeCurve2dImpl& curve, const OdGeTol& tol) const;
  virtual double distanceTo(const OdGePoint2d& point, const OdGeTol& tol) const;
  virtual OdGePoint2d closestPointTo(const OdGeCurve2dImpl& curve, OdGePoint2d& pointOnOtherCurve,
                                     const OdGeTol& tol) const;
  virtual OdGePoint2d closestPointTo(const OdGePoint2d& point, const OdGeTol& tol) const;
  virtual void getClosestPointTo(const OdGeCurve2dImpl& curve, OdGePointOnCurve2dImpl& pointOnThis,
                                 OdGePointOnCurve2dImpl& pointOnOther, const OdGeTol& tol) const;
  virtual void getClosestPointTo(const OdGePoint2d& point, OdGePointOnCurve2dImpl& pointOnCurve,
                                 const OdGeTol& tol) const;
  virtual bool getNormalPoint(const OdGePoint2d& point, OdGePointOnCurve2dImpl& pointOnCurve,
                              const OdGeTol& tol) const;
  virtual bool isOn(double param, const OdGeTol& tol) const;
  // The generic test: param = paramOf(point) first, then the end points, then the parameter.
  virtual bool isOn(const OdGePoint2d& point, double& param, const OdGeTol& tol) const;
  // The result may lie outside the interval. OdGeCircArc2dImpl gives an angle in [0, 2pi), so on
  // an arc with interval [0, pi/2] the point opposite the start gives pi; check the range before
  // using it.
  virtual double paramOf(const OdGePoint2d& point, const OdGeTol& tol) const;
  virtual void getTrimmedOffset(double distance, OdGeCurve2dPtrArray& offsetCurves,
                                OdInt32 extensionType, const OdGeTol& tol) const;
  // Both end points exist and are equal within tol.
  virtual bool isClosed(const OdGeTol& tol) const;
  virtual bool isPeriodic(double& period) const;
  virtual bool isLinear(OdGeLine2d& line, const OdGeTol& tol) const;
  // Chord sums fall short on curved shapes: a quarter circle of radius 1 cut into two equal chords
  // gives about 1.531 instead of 1.571.
  virtual double length(const OdGeTol& tol) const;
  // The sum of the chords of the samples for approximation tolerance 0.
  virtual double length(double fromParam, double toParam, const OdGeTol& tol) const;
  virtual double paramAtLength(double datumParam, double length, bool forward,
                               const OdGeTol& tol) const;
  virtual bool area(double startParam, double endParam, double& value, const OdGeTol& tol) const;
  virtual bool isDegenerate(OdGeEntityKind& degenerateKind, const OdGeTol& tol) const;
  virtual bool isDegenerate(OdGeEntity2d*& degenerateEntity, const OdGeTol& tol) const;
  // The arguments must be variables of exactly type OdGeCurve2d*, since a pointer to a subclass
  // does not bind to these references.
  virtual void getSplitCurves(double param, OdGeCurve2d*& piece1, OdGeCurve2d*& piece2) const;
  virtual bool explode(OdGeCurve2dPtrArray& explodedCurves, OdGeIntArray& newExplodedCurves) const;
  virtual void getLocalClosestPoints(const OdGePoint2d& point, OdGePointOnCurve2dImpl& approxPoint,
                                     const OdGeInterval* neighbourhood, const OdGeTol& tol) const;
  virtual void getLocalClosestPoints(const OdGeCurve2dImpl& curve,
                                     OdGePointOnCurve2dImpl& approxPointOnThis,
                                     OdGePointOnCurve2dImpl& approxPointOnOther,
                                     const OdGeInterval* neighbourhood1,
                                     const OdGeInterval* neighbourhood2, const OdGeTol& tol) const;
  virtual OdGeBoundBlock2d boundBlock(const OdGeInterval& range) const;
  virtual OdGeBoundBlock2d boundBlock() const;
  virtual OdGeBoundBlock2d orthoBoundBlock(const OdGeInterval& range) const;
  virtual OdGeBoundBlock2d orthoBoundBlock() const;
  // When this or hasEndPoint returns false, the generic isClosed is false as well.
  virtual bool hasStartPoint(OdGePoint2d& startPoint) const;
  virtual bool hasEndPoint(OdGePoint2d& endPoint) const;
  virtual OdGePoint2d evalPoint(double param, int derivativeCount,
                                OdGeVector2dArray& derivatives) const;
  virtual OdGePoint2d evalPoint(double param) const;
  virtual void getSamplePoints(double fromParam, double toParam, double approxEps,
                               OdGePoint2dArray& points, OdGeDoubleArray* params) const;
  virtual void getSamplePoints(int count, OdGePoint2dArray& points) const;
  // An array passed as params selects this form, while a pointer, including nullptr, selects the
  // one above.
  virtual void getSamplePoints(double fromParam, double toParam, double approxEps,
                               OdGePoint2dArray& points, OdGeDoubleArray& params) const;
  // Evenly spaced parameters over a bounded range; a closed curve leaves out its end point.
  virtual void appendSamplePoints(int count, OdGePoint2dArray& points) const;
  // Every concrete curve samples itself.
  virtual void appendSamplePoints(double fromParam, double toParam, double approxEps,
                                  OdGePoint2dArray& points, OdGeDoubleArray* params) const = 0;
};
