#pragma once
// Root of the 3d curve implementations, with the generic algorithms a curve inherits when it only
// knows how to evaluate itself: adaptive sampling by chord deviation, sampling by count, length as
// a sum of chords, parameter at a length, the closest point by sampling, the on-curve and
// closedness tests, and planarity, linearity, area and box through a polyline approximation.

#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/internal/OdGeEntity3dImpl.h"

class OdGeBoundBlock3d;
class OdGeInterval;
class OdGeLine3dImpl;
class OdGePlaneImpl;
class OdGePointOnCurve3dImpl;

class OdGeCurve3dImpl : public OdGeEntity3dImpl {
public:
  constexpr OdGeCurve3dImpl() = default;
  constexpr OdGeCurve3dImpl(const OdGeCurve3dImpl&) = default;
  OdGeCurve3dImpl& operator=(const OdGeCurve3dImpl&) = default;

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity3dImpl* copy() const override;
  // The generic on-curve test.
  bool isOn(const OdGePoint3d& point, const OdGeTol& tol = OdGeContext::tol) const override;

  virtual void getInterval(OdGeInterval& interval, OdGePoint3d& startPoint,
                           OdGePoint3d& endPoint) const;
  virtual void getInterval(OdGeInterval& interval) const;
  virtual OdGeCurve3dImpl& reverseParam();
  virtual bool setInterval(const OdGeInterval& interval);
  virtual OdGeCurve3dImpl& setInterval();
  virtual double distanceTo(const OdGeCurve3dImpl& curve, const OdGeTol& tol) const;
  // The distance to closestPointTo(point).
  virtual double distanceTo(const OdGePoint3d& point, const OdGeTol& tol) const;
  // Through getClosestPointTo; the points are evaluated at the parameters it finds.
  virtual OdGePoint3d closestPointTo(const OdGeCurve3dImpl& curve, OdGePoint3d& pointOnOtherCurve,
                                     const OdGeTol& tol) const;
  // The closest point of the sample polyline (no refinement on the curve).
  virtual OdGePoint3d closestPointTo(const OdGePoint3d& point, const OdGeTol& tol) const;
  virtual void getClosestPointTo(const OdGeCurve3dImpl& curve, OdGePointOnCurve3dImpl& pointOnThis,
                                 OdGePointOnCurve3dImpl& pointOnOther, const OdGeTol& tol) const;
  virtual void getClosestPointTo(const OdGePoint3d& point, OdGePointOnCurve3dImpl& pointOnCurve,
                                 const OdGeTol& tol) const;
  // Through getProjClosestPointTo.
  virtual OdGePoint3d projClosestPointTo(const OdGeCurve3dImpl& curve,
                                         const OdGeVector3d& projectDirection,
                                         OdGePoint3d& pointOnOtherCurve, const OdGeTol& tol) const;
  virtual OdGePoint3d projClosestPointTo(const OdGePoint3d& point,
                                         const OdGeVector3d& projectDirection,
                                         const OdGeTol& tol) const;
  virtual void getProjClosestPointTo(const OdGeCurve3dImpl& curve,
                                     const OdGeVector3d& projectDirection,
                                     OdGePointOnCurve3dImpl& pointOnThis,
                                     OdGePointOnCurve3dImpl& pointOnOther,
                                     const OdGeTol& tol) const;
  virtual void getProjClosestPointTo(const OdGePoint3d& point, const OdGeVector3d& projectDirection,
                                     OdGePointOnCurve3dImpl& pointOnCurve,
                                     const OdGeTol& tol) const;
  virtual bool getNormalPoint(const OdGePoint3d& point, OdGePointOnCurve3dImpl& pointOnCurve,
                              const OdGeTol& tol) const;
  virtual OdGeBoundBlock3d boundBlock(const OdGeInterval& range) const;
  virtual OdGeBoundBlock3d boundBlock() const;
  virtual OdGeBoundBlock3d orthoBoundBlock(const OdGeInterval& range) const;
  // The box of a polyline approximation (approximation tolerance 0).
  virtual OdGeBoundBlock3d orthoBoundBlock() const;
  virtual OdGeEntity3d* project(const OdGePlaneImpl& plane, const OdGeVector3d& projectDirection,
                                const OdGeTol& tol) const;
  virtual OdGeEntity3d* orthoProject(const OdGePlaneImpl& plane, const OdGeTol& tol) const;
  virtual bool isOn(double param, const OdGeTol& tol) const;
  // param = paramOf(point) with the global tolerance; then the end points, then the parameter.
  virtual bool isOn(const OdGePoint3d& point, double& param, const OdGeTol& tol) const;
  using OdGeEntity3dImpl::isOn;
  virtual double paramOf(const OdGePoint3d& point, const OdGeTol& tol) const;
  virtual void getTrimmedOffset(double distance, const OdGeVector3d& planeNormal,
                                OdGeCurve3dPtrArray& offsetCurves, OdInt32 extensionType,
                                const OdGeTol& tol) const;
  // Both end points exist and are equal within tol.
  virtual bool isClosed(const OdGeTol& tol) const;
  // The next three go through a polyline approximation of the whole (bounded) curve.
  virtual bool isPlanar(OdGePlaneImpl& plane, const OdGeTol& tol) const;
  virtual bool isLinear(OdGeLine3dImpl& line, const OdGeTol& tol) const;
  virtual bool isCoplanar(const OdGeCurve3dImpl& curve, OdGePlaneImpl& plane,
                          const OdGeTol& tol) const;
  virtual bool isPeriodic(double& period) const;
  virtual double length(const OdGeTol& tol) const;
  // The sum of the chords of the samples for approximation tolerance 0.
  virtual double length(double fromParam, double toParam, const OdGeTol& tol) const;
  virtual double paramAtLength(double datumParam, double length, bool positiveParamDir,
                               const OdGeTol& tol) const;
  virtual bool area(double startParam, double endParam, double& value, const OdGeTol& tol) const;
  virtual bool isDegenerate(OdGeEntityKind& degenerateKind, const OdGeTol& tol) const;
  virtual bool isDegenerate(OdGeEntity3d*& degenerateEntity, const OdGeTol& tol) const;
  virtual void getSplitCurves(double param, OdGeCurve3d*& piece1, OdGeCurve3d*& piece2) const;
  virtual bool explode(OdGeCurve3dPtrArray& explodedCurves, OdGeIntArray& newExplodedCurves) const;
  virtual void getLocalClosestPoints(const OdGePoint3d& point, OdGePointOnCurve3dImpl& approxPoint,
                                     const OdGeInterval* neighbourhood, const OdGeTol& tol) const;
  virtual void getLocalClosestPoints(const OdGeCurve3dImpl& curve,
                                     OdGePointOnCurve3dImpl& approxPointOnThis,
                                     OdGePointOnCurve3dImpl& approxPointOnOther,
                                     const OdGeInterval* neighbourhood1,
                                     const OdGeInterval* neighbourhood2, const OdGeTol& tol) const;
  virtual bool hasStartPoint(OdGePoint3d& startPoint) const;
  virtual bool hasEndPoint(OdGePoint3d& endPoint) const;
  virtual OdGePoint3d evalPoint(double param, int derivativeCount,
                                OdGeVector3dArray& derivatives) const;
  virtual OdGePoint3d evalPoint(double param) const;

  // A null range means the curve's own; nothing happens unless the range is bounded.
  virtual void getSamplePoints(const OdGeInterval* range, double approxEps,
                               OdGePoint3dArray& points, OdGeDoubleArray* params) const;
  // Empty the given arrays, then append.
  virtual void getSamplePoints(double fromParam, double toParam, double approxEps,
                               OdGePoint3dArray& points, OdGeDoubleArray* params) const;
  virtual void getSamplePoints(int count, OdGePoint3dArray& points, OdGeDoubleArray& params) const;
  virtual void getSamplePoints(int count, OdGePoint3dArray& points) const;
  // The flag is not used.
  virtual void getSamplePoints(double fromParam, double toParam, double approxEps,
                               OdGePoint3dArray& points, OdGeDoubleArray& params,
                               bool forceResampling) const;
  virtual void appendSamplePoints(const OdGeInterval* range, double approxEps,
                                  OdGePoint3dArray& points, OdGeDoubleArray* params) const;
  // Evenly spaced parameters over the bounded range; a closed curve leaves out its end point.
  virtual void appendSamplePoints(int count, OdGePoint3dArray& points,
                                  OdGeDoubleArray* params) const;
  // Adaptive: a span is split at its middle until its midpoint and two inner points lie within
  // approxEps of the chord (approxEps 0 stands for 1e-15), at most 20 levels deep.
  virtual void appendSamplePoints(double fromParam, double toParam, double approxEps,
                                  OdGePoint3dArray& points, OdGeDoubleArray* params) const;

private:
  void subdivide(double from, double to, int depth, const OdGeTol& flatness,
                 OdGePoint3dArray& points, OdGeDoubleArray* params) const;
};
