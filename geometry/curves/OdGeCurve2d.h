/*
 * Declares a thin handle without data members: the curve itself lives in an implementation object
 * held by the entity base, and derived classes pass it in through the protected constructor.
 * Queries are const, while reversing and changing the interval modify the implementation. Results
 * come back by value, through reference arguments or as new objects, and the bool results tell
 * whether an operation applied.
 */
#pragma once
// Base of the public 2d curves. Every operation forwards to the curve implementation; the ones a
// curve class does not provide report not implemented (OdError_GeNotImplemted).

#include "geometry/entities/OdGeEntity2d.h"
#include "geometry/values/OdGeDoubleArray.h"
#include "runtime/containers/OdArray.h"

// Names alone are enough here, even for the block returned by value; code that calls those methods
// has to include the full headers.
class OdGeBoundBlock2d;
class OdGeInterval;
class OdGeLine2d;

using OdGePoint2dArray = OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>;
using OdGeVector2dArray = OdArray<OdGeVector2d, OdMemoryAllocator<OdGeVector2d>>;

// Declared ahead of the class because the pointer array below is used in the class's own
// signatures.
class OdGeCurve2d;
using OdGeCurve2dPtrArray = OdArray<OdGeCurve2d*, OdMemoryAllocator<OdGeCurve2d*>>;

// Several overloads differ only in taking a point, a curve or a range, and the tolerance defaults
// to the global OdGeContext::tol in each method that has one.
class OdGeCurve2d : public OdGeEntity2d {
public:
  // The default copies just the base part, which is all there is, so the base decides how the
  // implementation is duplicated.
  OdGeCurve2d(const OdGeCurve2d& source) = default;
  // Replaces the implementation by a copy of the other's.
  OdGeCurve2d& operator=(const OdGeCurve2d& curve);

  void getInterval(OdGeInterval& interval) const;
  void getInterval(OdGeInterval& interval, OdGePoint2d& startPoint, OdGePoint2d& endPoint) const;
  OdGeCurve2d& reverseParam();
  // Back to the natural range.
  OdGeCurve2d& setInterval();
  // The result tells whether the curve took the interval; the generic implementation returns
  // false.
  bool setInterval(const OdGeInterval& interval);

  double distanceTo(const OdGePoint2d& point, const OdGeTol& tol = OdGeContext::tol) const;
  double distanceTo(const OdGeCurve2d& curve, const OdGeTol& tol = OdGeContext::tol) const;
  OdGePoint2d closestPointTo(const OdGePoint2d& point, const OdGeTol& tol = OdGeContext::tol) const;
  // Returns the point on this curve; the partner point on the other one goes to pointOnOtherCurve.
  OdGePoint2d closestPointTo(const OdGeCurve2d& curve, OdGePoint2d& pointOnOtherCurve,
                             const OdGeTol& tol = OdGeContext::tol) const;

  using OdGeEntity2d::isOn;
  // `param` receives paramOf(point) whatever the answer.
  bool isOn(const OdGePoint2d& point, double& param, const OdGeTol& tol = OdGeContext::tol) const;
  bool isOn(double param, const OdGeTol& tol = OdGeContext::tol) const;
  double paramOf(const OdGePoint2d& point, const OdGeTol& tol = OdGeContext::tol) const;

  // New curves are appended to offsetCurves; the caller deletes them.
  void getTrimmedOffset(double distance, OdGeCurve2dPtrArray& offsetCurves, OdInt32 extensionType,
                        const OdGeTol& tol = OdGeContext::tol) const;
  bool isClosed(const OdGeTol& tol = OdGeContext::tol) const;
  bool isPeriodic(double& period) const;
  bool isLinear(OdGeLine2d& line, const OdGeTol& tol = OdGeContext::tol) const;

  double length(const OdGeTol& tol = OdGeContext::tol) const;
  // By default this is measured on a fine sampling, so it costs far more than a formula would
  // unless the curve class overrides it.
  double length(double fromParam, double toParam, const OdGeTol& tol = OdGeContext::tol) const;
  double paramAtLength(double datumParam, double length, bool forward = true,
                       const OdGeTol& tol = OdGeContext::tol) const;
  // In the generic implementation equal parameters stand for the whole outline, not for an empty
  // range.
  bool area(double startParam, double endParam, double& value,
            const OdGeTol& tol = OdGeContext::tol) const;

  bool isDegenerate(OdGeEntityKind& degenerateKind, const OdGeTol& tol = OdGeContext::tol) const;
  // A new entity the caller deletes, or null.
  bool isDegenerate(OdGeEntity2d*& degenerateEntity, const OdGeTol& tol = OdGeContext::tol) const;
  // New pieces the caller deletes, or null.
  void getSplitCurves(double param, OdGeCurve2d*& piece1, OdGeCurve2d*& piece2) const;
  bool explode(OdGeCurve2dPtrArray& explodedCurves, OdGeIntArray& newExplodedCurves) const;

  OdGeBoundBlock2d boundBlock() const;
  OdGeBoundBlock2d boundBlock(const OdGeInterval& range) const;
  OdGeBoundBlock2d orthoBoundBlock() const;
  OdGeBoundBlock2d orthoBoundBlock(const OdGeInterval& range) const;

  bool hasStartPoint(OdGePoint2d& startPoint) const;
  bool hasEndPoint(OdGePoint2d& endPoint) const;

  OdGePoint2d evalPoint(double param) const;
  OdGePoint2d evalPoint(double param, int derivativeCount, OdGeVector2dArray& derivatives) const;

  // Each empties the output arrays first.
  void getSamplePoints(double fromParam, double toParam, double approxEps, OdGePoint2dArray& points,
                       OdGeDoubleArray& params) const;
  // params may be null here when only the points are wanted.
  void getSamplePoints(double fromParam, double toParam, double approxEps, OdGePoint2dArray& points,
                       OdGeDoubleArray* params) const;
  void getSamplePoints(int count, OdGePoint2dArray& points) const;
  // In the generic implementation a closed curve yields count - 1 points, since its end would
  // repeat the start.
  void appendSamplePoints(int count, OdGePoint2dArray& points) const;
  void appendSamplePoints(double fromParam, double toParam, double approxEps,
                          OdGePoint2dArray& points, OdGeDoubleArray* params = nullptr) const;

protected:
  // Protected, so outside code can't attach an implementation to a bare curve.
  explicit constexpr OdGeCurve2d(OdGeEntity2dImpl* impl) : OdGeEntity2d(impl) {}
};
