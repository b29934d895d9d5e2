/*
 * Declares a curve handle that holds no data of its own: the constructor passes an implementation
 * object down to OdGeEntity3d, and the operations work on that. Positions along a curve are plain
 * double parameters inside the range that getInterval reports, so a typical path runs from paramOf
 * or getInterval to evalPoint, length or sampling. Results that do not fit the return value go
 * into reference arguments, and new objects come back as raw pointers. Tolerances default to
 * OdGeContext::tol, read at each call.
 */
#pragma once
// Base of the public 3d curves. Every operation forwards to the curve implementation; the ones a
// curve class does not provide report not implemented (OdError_GeNotImplemted).

#include "geometry/entities/OdGeEntity3d.h"
#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGePoint3dArray.h"

// Forward declarations are enough for references, pointers and even return types in a declaration.
// Code that calls boundBlock, for instance, must include the full definition of the returned type
// itself.
class OdGeBoundBlock3d;
// Declared ahead of the class because the pointer array alias below already names it. The array
// holds raw pointers, so emptying it does not delete the curves.
class OdGeCurve3d;
class OdGeInterval;
class OdGeLine3d;
class OdGePlane;
class OdGePointOnCurve3d;

using OdGeCurve3dPtrArray = OdArray<OdGeCurve3d*, OdMemoryAllocator<OdGeCurve3d*>>;

// Adds no fields to the entity base, so a derived class only has to supply the right
// implementation object.
class OdGeCurve3d : public OdGeEntity3d {
public:
  OdGeCurve3d(const OdGeCurve3d& source) = default;
  // Replaces the implementation by a copy of the other's.
  OdGeCurve3d& operator=(const OdGeCurve3d& curve);

  // The argument is output only; the curve itself does not change. Use setInterval to change the
  // range.
  void getInterval(OdGeInterval& interval) const;
  void getInterval(OdGeInterval& interval, OdGePoint3d& startPoint, OdGePoint3d& endPoint) const;
  OdGeCurve3d& reverseParam();
  // Back to the natural range.
  OdGeCurve3d& setInterval();
  // Unlike the form without arguments, this one returns a success flag instead of the curve, so it
  // cannot be chained and its result should be checked.
  bool setInterval(const OdGeInterval& interval);

  double distanceTo(const OdGePoint3d& point, const OdGeTol& tol = OdGeContext::tol) const;
  double distanceTo(const OdGeCurve3d& curve, const OdGeTol& tol = OdGeContext::tol) const;
  OdGePoint3d closestPointTo(const OdGePoint3d& point, const OdGeTol& tol = OdGeContext::tol) const;
  // The result is a pair: the returned point belongs to this curve, and its partner on the other
  // curve goes to pointOnOtherCurve.
  OdGePoint3d closestPointTo(const OdGeCurve3d& curve, OdGePoint3d& pointOnOtherCurve,
                             const OdGeTol& tol = OdGeContext::tol) const;
  // The point-on-curve results are bound to the curves first.
  void getClosestPointTo(const OdGePoint3d& point, OdGePointOnCurve3d& pointOnCurve,
                         const OdGeTol& tol = OdGeContext::tol) const;
  void getClosestPointTo(const OdGeCurve3d& curve, OdGePointOnCurve3d& pointOnThisCurve,
                         OdGePointOnCurve3d& pointOnOtherCurve,
                         const OdGeTol& tol = OdGeContext::tol) const;
  OdGePoint3d projClosestPointTo(const OdGePoint3d& point, const OdGeVector3d& projectDirection,
                                 const OdGeTol& tol = OdGeContext::tol) const;
  OdGePoint3d projClosestPointTo(const OdGeCurve3d& curve, const OdGeVector3d& projectDirection,
                                 OdGePoint3d& pointOnOtherCurve,
                                 const OdGeTol& tol = OdGeContext::tol) const;
  void getProjClosestPointTo(const OdGePoint3d& point, const OdGeVector3d& projectDirection,
                             OdGePointOnCurve3d& pointOnCurve,
                             const OdGeTol& tol = OdGeContext::tol) const;
  void getProjClosestPointTo(const OdGeCurve3d& curve, const OdGeVector3d& projectDirection,
                             OdGePointOnCurve3d& pointOnThisCurve,
                             OdGePointOnCurve3d& pointOnOtherCurve,
                             const OdGeTol& tol = OdGeContext::tol) const;
  // There may be no such point, so look at the return value before using pointOnCurve.
  bool getNormalPoint(const OdGePoint3d& point, OdGePointOnCurve3d& pointOnCurve,
                      const OdGeTol& tol = OdGeContext::tol) const;

  OdGeBoundBlock3d boundBlock() const;
  // The range is given in this curve's parameters, not in lengths or coordinates.
  OdGeBoundBlock3d boundBlock(const OdGeInterval& range) const;
  OdGeBoundBlock3d orthoBoundBlock() const;
  OdGeBoundBlock3d orthoBoundBlock(const OdGeInterval& range) const;

  // New entities the caller deletes, or null.
  OdGeEntity3d* project(const OdGePlane& projectionPlane, const OdGeVector3d& projectDirection,
                        const OdGeTol& tol = OdGeContext::tol) const;
  OdGeEntity3d* orthoProject(const OdGePlane& projectionPlane,
                             const OdGeTol& tol = OdGeContext::tol) const;

  using OdGeEntity3d::isOn;
  // `param` receives paramOf(point) whatever the answer.
  bool isOn(const OdGePoint3d& point, double& param, const OdGeTol& tol = OdGeContext::tol) const;
  // Asks about a parameter instead of a point. Declaring isOn in this class would hide the
  // overloads of the base, which is why the using-declaration above brings them back.
  bool isOn(double param, const OdGeTol& tol = OdGeContext::tol) const;
  double paramOf(const OdGePoint3d& point, const OdGeTol& tol = OdGeContext::tol) const;
  // New curves are appended to offsetCurves; the caller deletes them.
  void getTrimmedOffset(double distance, const OdGeVector3d& planeNormal,
                        OdGeCurve3dPtrArray& offsetCurves, OdInt32 extensionType,
                        const OdGeTol& tol = OdGeContext::tol) const;

  bool isClosed(const OdGeTol& tol = OdGeContext::tol) const;
  // The return value is the answer and the plane is an extra result, so read the plane only after
  // true. The same holds for the line of isLinear.
  bool isPlanar(OdGePlane& plane, const OdGeTol& tol = OdGeContext::tol) const;
  bool isLinear(OdGeLine3d& line, const OdGeTol& tol = OdGeContext::tol) const;
  // Both curves planar and their planes coplanar; the plane receives this curve's plane.
  bool isCoplanar(const OdGeCurve3d& curve, OdGePlane& plane,
                  const OdGeTol& tol = OdGeContext::tol) const;
  bool isPeriodic(double& period) const;

  double length(const OdGeTol& tol = OdGeContext::tol) const;
  // Both limits are curve parameters; the result is a distance along the curve.
  double length(double fromParam, double toParam, const OdGeTol& tol = OdGeContext::tol) const;
  // The inverse of length: starts at datumParam, walks the given distance along the curve and
  // returns the parameter reached. positiveParamDir picks the side of datumParam to walk to.
  double paramAtLength(double datumParam, double length, bool positiveParamDir = true,
                       const OdGeTol& tol = OdGeContext::tol) const;
  // The bool tells whether an area could be found; the area itself goes to value.
  bool area(double startParam, double endParam, double& value,
            const OdGeTol& tol = OdGeContext::tol) const;

  // This overload only names the simpler kind and creates nothing, so there is nothing to delete,
  // unlike the overload below.
  bool isDegenerate(OdGeEntityKind& degenerateKind, const OdGeTol& tol = OdGeContext::tol) const;
  // A new entity the caller deletes, or null.
  bool isDegenerate(OdGeEntity3d*& degenerateEntity, const OdGeTol& tol = OdGeContext::tol) const;
  // New pieces the caller deletes, or null.
  void getSplitCurves(double param, OdGeCurve3d*& piece1, OdGeCurve3d*& piece2) const;
  bool explode(OdGeCurve3dPtrArray& explodedCurves, OdGeIntArray& newExplodedCurves) const;
  // approxPoint is a non-const reference, so the caller's object can be changed by the call. The
  // neighbourhood is optional and may be null.
  void getLocalClosestPoints(const OdGePoint3d& point, OdGePointOnCurve3d& approxPoint,
                             const OdGeInterval* neighbourhood = nullptr,
                             const OdGeTol& tol = OdGeContext::tol) const;
  void getLocalClosestPoints(const OdGeCurve3d& curve, OdGePointOnCurve3d& approxPointOnThis,
                             OdGePointOnCurve3d& approxPointOnOther,
                             const OdGeInterval* neighbourhood1 = nullptr,
                             const OdGeInterval* neighbourhood2 = nullptr,
                             const OdGeTol& tol = OdGeContext::tol) const;

  // The answer can be false because an unbounded curve, such as an infinite line, has no start.
  bool hasStartPoint(OdGePoint3d& startPoint) const;
  bool hasEndPoint(OdGePoint3d& endPoint) const;

  OdGePoint3d evalPoint(double param) const;
  OdGePoint3d evalPoint(double param, int derivativeCount, OdGeVector3dArray& derivatives) const;

  // The get forms empty their output arrays first. A null range is the curve's own; an
  // unbounded range samples nothing.
  void getSamplePoints(const OdGeInterval* range, double approxEps, OdGePoint3dArray& points,
                       OdGeDoubleArray* params = nullptr) const;
  // params has no default here, so a caller who wants only the points must pass nullptr. A pointer
  // selects this overload, while an array object selects the one below.
  void getSamplePoints(double fromParam, double toParam, double approxEps, OdGePoint3dArray& points,
                       OdGeDoubleArray* params) const;
  void getSamplePoints(double fromParam, double toParam, double approxEps, OdGePoint3dArray& points,
                       OdGeDoubleArray& params, bool forceResampling = false) const;
  void getSamplePoints(int count, OdGePoint3dArray& points) const;
  void getSamplePoints(int count, OdGePoint3dArray& points, OdGeDoubleArray& params) const;
  // What the arrays already hold is kept, so several ranges or curves can be collected into one
  // array.
  void appendSamplePoints(const OdGeInterval* range, double approxEps, OdGePoint3dArray& points,
                          OdGeDoubleArray* params = nullptr) const;
  void appendSamplePoints(double fromParam, double toParam, double approxEps,
                          OdGePoint3dArray& points, OdGeDoubleArray* params = nullptr) const;
  void appendSamplePoints(int count, OdGePoint3dArray& points,
                          OdGeDoubleArray* params = nullptr) const;

protected:
  // Protected, so only derived curve classes can create a curve from an implementation; explicit
  // keeps a bare pointer from turning into a curve unnoticed.
  explicit constexpr OdGeCurve3d(OdGeEntity3dImpl* impl) : OdGeEntity3d(impl) {}
};
