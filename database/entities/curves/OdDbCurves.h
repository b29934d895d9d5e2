#pragma once
// Curve entities: arcs, circles, lines, ellipses, splines, rays, construction lines and leaders.
//
// Circles and arcs lie in the plane of their normal; the centre is kept in world coordinates and
// filed in the object coordinate system (OCS) of the normal. An arc runs counter-clockwise about
// its normal from its start to its end angle. A line keeps two world points and the normal and
// thickness of the planar part.

#include "database/entities/base/OdDbEntity.h"

class OdGePoint3d;
class OdGeVector3d;

class OdDbCircle : public OdDbCurve {
  OD_DB_DECLARE_CLASS(OdDbCircle)

public:
  OdGePoint3d center() const;
  void setCenter(const OdGePoint3d& center);
  double radius() const;
  void setRadius(double radius);
  double thickness() const;
  void setThickness(double thickness);
  OdGeVector3d normal() const;
  // The vector is stored divided by its length; a zero vector throws 5.
  void setNormal(const OdGeVector3d& normal);

  bool isPlanar() const override;
  // The plane through the centre with the normal; planarity 1.
  OdResult getPlane(OdGePlane& plane, OdInt32& planarity) const override;

  bool isClosed() const override;
  bool isPeriodic() const override;
  OdResult getStartParam(double& startParam) const override;
  OdResult getEndParam(double& endParam) const override;
  OdResult getStartPoint(OdGePoint3d& startPoint) const override;
  OdResult getEndPoint(OdGePoint3d& endPoint) const override;
  OdResult getPointAtParam(double param, OdGePoint3d& point) const override;
  OdResult getParamAtPoint(const OdGePoint3d& point, double& param) const override;
  OdResult getDistAtParam(double param, double& dist) const override;
  // 147 for a radius within 1e-10 (nothing written).
  OdResult getParamAtDist(double dist, double& param) const override;
  using OdDbCurve::getFirstDeriv;
  using OdDbCurve::getSecondDeriv;
  OdResult getFirstDeriv(double param, OdGeVector3d& firstDeriv) const override;
  OdResult getSecondDeriv(double param, OdGeVector3d& secondDeriv) const override;
  OdResult getArea(double& area) const override;

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbCircle(OdDbObjectImpl* impl) noexcept : OdDbCurve(impl) {}

  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // 137 (unchanged) for a matrix that does not scale the plane uniformly.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  OdResult subGetTransformedCopy(const OdGeMatrix3d& transform,
                                 OdSmartPtr<OdDbEntity>& copy) const override;
  // 4.
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;
};
using OdDbCirclePtr = OdSmartPtr<OdDbCircle>;

class OdDbArc : public OdDbCircle {
  OD_DB_DECLARE_CLASS(OdDbArc)

public:
  double startAngle() const;
  double endAngle() const;
  // Reduced into [0, 2π): a negative angle becomes fmod(angle, 2π) + 2π, one of 2π or more
  // fmod(angle, 2π).
  void setStartAngle(double angle);
  void setEndAngle(double angle);

  bool isClosed() const override;
  bool isPeriodic() const override;
  OdResult getStartParam(double& startParam) const override;
  // end − floor((end − start) / 2π)·2π: a value in [start, start + 2π).
  OdResult getEndParam(double& endParam) const override;
  OdResult getStartPoint(OdGePoint3d& startPoint) const override;
  OdResult getEndPoint(OdGePoint3d& endPoint) const override;
  // Parameters outside [start − 1e-10, end + 1e-10] give 5.
  OdResult getPointAtParam(double param, OdGePoint3d& point) const override;
  OdResult getParamAtPoint(const OdGePoint3d& point, double& param) const override;
  OdResult getDistAtParam(double param, double& dist) const override;
  OdResult getParamAtDist(double dist, double& param) const override;
  using OdDbCurve::getFirstDeriv;
  using OdDbCurve::getSecondDeriv;
  OdResult getFirstDeriv(double param, OdGeVector3d& firstDeriv) const override;
  OdResult getSecondDeriv(double param, OdGeVector3d& secondDeriv) const override;
  // The area between the arc and its chord.
  OdResult getArea(double& area) const override;

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbArc(OdDbObjectImpl* impl) noexcept : OdDbCircle(impl) {}

  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
};
using OdDbArcPtr = OdSmartPtr<OdDbArc>;

class OdDbLine : public OdDbCurve {
  OD_DB_DECLARE_CLASS(OdDbLine)

public:
  OdGePoint3d startPoint() const;
  void setStartPoint(const OdGePoint3d& point);
  OdGePoint3d endPoint() const;
  void setEndPoint(const OdGePoint3d& point);
  double thickness() const;
  void setThickness(double thickness);
  OdGeVector3d normal() const;
  // The vector is stored divided by its length; a zero vector throws 5.
  void setNormal(const OdGeVector3d& normal);

  bool isPlanar() const override;
  // The plane through the start point with the normal; planarity 2 (linear).
  OdResult getPlane(OdGePlane& plane, OdInt32& planarity) const override;

  // The parameter is the distance from the start point.
  OdResult getStartParam(double& startParam) const override;
  OdResult getEndParam(double& endParam) const override;
  OdResult getStartPoint(OdGePoint3d& startPoint) const override;
  OdResult getEndPoint(OdGePoint3d& endPoint) const override;
  // 147 for a zero-length line; else the point is written, and 5 when outside [0, length].
  OdResult getPointAtParam(double param, OdGePoint3d& point) const override;
  // 147 for a zero-length line; 5 off the segment (the projection is written).
  OdResult getParamAtPoint(const OdGePoint3d& point, double& param) const override;
  OdResult getDistAtParam(double param, double& dist) const override;
  OdResult getParamAtDist(double dist, double& param) const override;
  using OdDbCurve::getFirstDeriv;
  using OdDbCurve::getSecondDeriv;
  // end − start at every parameter.
  OdResult getFirstDeriv(double param, OdGeVector3d& firstDeriv) const override;
  OdResult getSecondDeriv(double param, OdGeVector3d& secondDeriv) const override;
  OdResult getArea(double& area) const override;

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbLine(OdDbObjectImpl* impl) noexcept : OdDbCurve(impl) {}

  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  // Any affine matrix, non-uniform scaling included.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
};
using OdDbLinePtr = OdSmartPtr<OdDbLine>;

// An ellipse or elliptical arc in any plane. Angles are measured from the major axis in the
// ellipse's plane; parameters are the eccentric angles that the files store (tan angle = ratio ·
// tan parameter). The radius ratio lies in [1e-6, 1.0000000001].
class OdDbEllipse : public OdDbCurve {
  OD_DB_DECLARE_CLASS(OdDbEllipse)

public:
  OdGePoint3d center() const;
  // Unit major axis times the major radius; the minor axis likewise.
  OdGeVector3d majorAxis() const;
  OdGeVector3d minorAxis() const;
  // Major axis × minor axis, of unit length.
  OdGeVector3d normal() const;
  double radiusRatio() const;
  // From the start and end parameters; the start raised by 2π while negative, the end raised
  // by 2π while below the start.
  double startAngle() const;
  double endAngle() const;
  void get(OdGePoint3d& center, OdGeVector3d& unitNormal, OdGeVector3d& majorAxis,
           double& radiusRatio, double& startAngle, double& endAngle) const;
  // 5 (nothing changed) for a ratio outside [1e-6, 1.0000000001], a normal or major axis of
  // squared length below 1e-12 or a major axis not perpendicular to the normal within 1e-6.
  // Angles within 1e-7 of each other make a full ellipse.
  void set(const OdGePoint3d& center, const OdGeVector3d& unitNormal, const OdGeVector3d& majorAxis,
           double radiusRatio, double startAngle = 0.0, double endAngle = 6.283185307179586);
  // A parameter within 1e-7 of the other end changes nothing.
  void setStartParam(double param);
  void setEndParam(double param);

  bool isPlanar() const override;
  // The plane of the axes; planarity 1.
  OdResult getPlane(OdGePlane& plane, OdInt32& planarity) const override;

  // Closed when the sweep lies within 1e-10 of 2π.
  bool isClosed() const override;
  bool isPeriodic() const override;
  OdResult getStartParam(double& startParam) const override;
  OdResult getEndParam(double& endParam) const override;
  OdResult getStartPoint(OdGePoint3d& startPoint) const override;
  OdResult getEndPoint(OdGePoint3d& endPoint) const override;
  // No range check.
  OdResult getPointAtParam(double param, OdGePoint3d& point) const override;
  // 5 for a point off the arc.
  OdResult getParamAtPoint(const OdGePoint3d& point, double& param) const override;
  // The parameter is clamped to the arc.
  OdResult getDistAtParam(double param, double& dist) const override;
  OdResult getParamAtDist(double dist, double& param) const override;
  using OdDbCurve::getFirstDeriv;
  using OdDbCurve::getSecondDeriv;
  OdResult getFirstDeriv(double param, OdGeVector3d& firstDeriv) const override;
  OdResult getSecondDeriv(double param, OdGeVector3d& secondDeriv) const override;
  // Closed: π·a·b; else the area between the arc and its chord; 4 when not computable.
  OdResult getArea(double& area) const override;

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // Without an audit info a ratio out of range warns 83 to the host, erases the ellipse and
  // returns 83.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // Without an audit info a ratio out of range throws 5.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbEllipse(OdDbObjectImpl* impl) noexcept : OdDbCurve(impl) {}

  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // Any matrix; the axes are made principal again. 5 (unchanged) when both axes collapse.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
};
using OdDbEllipsePtr = OdSmartPtr<OdDbEllipse>;

// The angle from the major axis of the point at the parameter; within 1e-10 of 0 or 2π the
// parameter itself. The result lies within π of the parameter.
double oddbEllipseParamToAngle(double param, double radiusRatio);
// The inverse of oddbEllipseParamToAngle.
double oddbEllipseAngleToParam(double angle, double radiusRatio);
// x when within π of the reference, else x moved by the whole turns nearest to the difference
// (half a turn rounds up).
double oddbNearestTurn(double x, double reference);
// x moved by whole turns into [reference − tolerance, reference + 2π + tolerance].
double oddbParamIntoTurn(double reference, double tolerance, double x);

class OdGeKnotVector;

// The NURBS curve entity. Its geometry is defined either by control data (degree, knots, control
// points, weights) or by fit data (fit points, end tangents, fit tolerance) from which the
// control data is computed. Parameters are the curve's knot parameters. The spline flags (fit
// method, control frame, closed, parameterisation of the fit data) and the knot
// parameterisation (0 the default one of fit data, 15 defined by control data) are filed from
// AC1027 on and carried through older releases in extended data.
class OdDbSpline : public OdDbCurve {
  OD_DB_DECLARE_CLASS(OdDbSpline)

public:
  // Spline flags.
  enum : OdInt32 {
    kFitMethod = 0x01,
    kShowControlFrame = 0x02,
    kClosedSpline = 0x04,
    kFitParameterization = 0x08,
  };

  int degree() const;
  bool isRational() const;
  bool hasFitData() const;
  int numControlPoints() const;
  int numFitPoints() const;
  // 28 for an index outside the control points.
  OdResult controlPointAt(int index, OdGePoint3d& point) const;

  // Write gate. Sets the control data (weights only when rational) and the control-point
  // tolerance; a true closed flag then closes the curve. Geometry errors throw OdError.
  void setNurbsData(int degree, bool rational, bool closed, bool periodic,
                    const OdGePoint3dArray& controlPoints, const OdGeKnotVector& knots,
                    const OdGeDoubleArray& weights, double controlPtTol);
  void setNurbsData(int degree, bool rational, bool closed, bool periodic,
                    const OdGePoint3dArray& controlPoints, const OdGeDoubleArray& knots,
                    const OdGeDoubleArray& weights, double controlPtTol, double knotTol);
  // Read gate. `closed` is the closedness test: the first and last fit points (or control
  // points without fit data) lie closer than 1e-6; OdError 147 with neither.
  void getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic,
                    OdGePoint3dArray& controlPoints, OdGeKnotVector& knots,
                    OdGeDoubleArray& weights, double& controlPtTol) const;
  void getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic,
                    OdGePoint3dArray& controlPoints, OdGeDoubleArray& knots,
                    OdGeDoubleArray& weights, double& controlPtTol, double& knotTol) const;
  // Write gate. OdError 144 for a fit point farther than 1e31 from the origin or more than 1e16
  // from its predecessor. Tangents are normalised; a zero tangent is not set.
  void setFitData(const OdGePoint3dArray& fitPoints, int degree, double fitTolerance,
                  const OdGeVector3d& startTangent, const OdGeVector3d& endTangent);
  // Read gate; 147 without fit data (the outputs unchanged).
  OdResult getFitData(OdGePoint3dArray& fitPoints, int& degree, double& fitTolerance,
                      bool& tangentsExist, OdGeVector3d& startTangent,
                      OdGeVector3d& endTangent) const;

  // Planarity is recomputed from the fit points and tangents (or the control points) after a
  // change; a linear spline counts as planar.
  bool isPlanar() const override;
  // Linear: planarity 2 and 147; not planar: 0 and 146; planar: the plane through the first
  // fit (or control) point with the normal, planarity 1.
  OdResult getPlane(OdGePlane& plane, OdInt32& planarity) const override;

  bool isClosed() const override;
  bool isPeriodic() const override;
  // 147 without knots.
  OdResult getStartParam(double& startParam) const override;
  OdResult getEndParam(double& endParam) const override;
  // 147 without control points.
  OdResult getStartPoint(OdGePoint3d& startPoint) const override;
  OdResult getEndPoint(OdGePoint3d& endPoint) const override;
  // 5 outside the knot range (1e-10 to spare).
  OdResult getPointAtParam(double param, OdGePoint3d& point) const override;
  // The curve's parameter of the point is written; 5 when the point is off the curve.
  OdResult getParamAtPoint(const OdGePoint3d& point, double& param) const override;
  // The parameter is clamped to the curve.
  OdResult getDistAtParam(double param, double& dist) const override;
  OdResult getParamAtDist(double dist, double& param) const override;
  using OdDbCurve::getFirstDeriv;
  using OdDbCurve::getSecondDeriv;
  OdResult getFirstDeriv(double param, OdGeVector3d& firstDeriv) const override;
  OdResult getSecondDeriv(double param, OdGeVector3d& secondDeriv) const override;
  // 4 when the geometry gives none.
  OdResult getArea(double& area) const override;
  // Sorted parameters inside the curve cut it into new splines with this one's properties.
  OdResult getSplitCurves(const OdGeDoubleArray& params,
                          OdDbEntityPtrArray& curveSegments) const override;
  using OdDbCurve::getSplitCurves;
  void reverseCurve() override;

  // Nothing more for id, id-translation and purge filers. A failed read (a bad count or fit
  // point) erases the spline and answers 88.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  // Releases up to AC1009 hold no splines: the spline is replaced by what it explodes into (an
  // anonymous block reference, or the single piece).
  void convertForSave(OdDb::DwgVersion version, OdSmartPtr<OdDbObject>& replacement,
                      OdDbObjectId& replacementId, bool& exchangeXData) override;

protected:
  explicit OdDbSpline(OdDbObjectImpl* impl) noexcept : OdDbCurve(impl) {}

  // The NURBS primitive, and each control point as a point when the control frame is shown.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // Any matrix.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
};
using OdDbSplinePtr = OdSmartPtr<OdDbSpline>;

// A half-infinite line from a base point along a unit direction. The parameter is the signed
// distance from the base point; a ray has no end, no extents and no DXF form up to AC1009.
class OdDbRay : public OdDbCurve {
  OD_DB_DECLARE_CLASS(OdDbRay)

public:
  OdGePoint3d basePoint() const;
  void setBasePoint(const OdGePoint3d& point);
  OdGeVector3d unitDir() const;
  // Stores the vector divided by its length (OdGe error 5 for a zero vector).
  void setUnitDir(const OdGeVector3d& direction);
  // The point one unit along the direction.
  OdGePoint3d secondPoint() const;

  // The plane through the base point normal to the direction's perpendicular vector; planarity
  // 2 (linear).
  OdResult getPlane(OdGePlane& plane, OdInt32& planarity) const override;

  bool isClosed() const override;
  bool isPeriodic() const override;
  // 0.
  OdResult getStartParam(double& startParam) const override;
  // 4: a ray has no end.
  OdResult getEndParam(double& endParam) const override;
  OdResult getStartPoint(OdGePoint3d& startPoint) const override;
  OdResult getEndPoint(OdGePoint3d& endPoint) const override;
  // 5 for a parameter below -1e-10.
  OdResult getPointAtParam(double param, OdGePoint3d& point) const override;
  // The parameter is written from the largest usable coordinate of the direction; 5 for a point
  // off the ray (the parameter stays written); the base point gives 0.
  OdResult getParamAtPoint(const OdGePoint3d& point, double& param) const override;
  // |param|, also for parameters the ray does not have.
  OdResult getDistAtParam(double param, double& dist) const override;
  OdResult getParamAtDist(double dist, double& param) const override;
  using OdDbCurve::getFirstDeriv;
  using OdDbCurve::getSecondDeriv;
  // The direction at every parameter.
  OdResult getFirstDeriv(double param, OdGeVector3d& firstDeriv) const override;
  OdResult getSecondDeriv(double param, OdGeVector3d& secondDeriv) const override;
  OdResult getArea(double& area) const override;

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // Nothing at all up to AC1009.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbRay(OdDbObjectImpl* impl) noexcept : OdDbCurve(impl) {}

  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // 35: no extents.
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  // Any affine matrix; the direction is normalised again.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  // 4.
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;
};
using OdDbRayPtr = OdSmartPtr<OdDbRay>;

// An infinite construction line through a base point along a unit direction; the data and most
// operations are the ray's, every parameter is valid and there are no ends.
class OdDbXline : public OdDbCurve {
  OD_DB_DECLARE_CLASS(OdDbXline)

public:
  OdGePoint3d basePoint() const;
  void setBasePoint(const OdGePoint3d& point);
  OdGeVector3d unitDir() const;
  // Stores the vector divided by its length (OdGe error 5 for a zero vector).
  void setUnitDir(const OdGeVector3d& direction);
  OdGePoint3d secondPoint() const;

  OdResult getPlane(OdGePlane& plane, OdInt32& planarity) const override;

  bool isClosed() const override;
  bool isPeriodic() const override;
  // 4 for both parameters and both points.
  OdResult getStartParam(double& startParam) const override;
  OdResult getEndParam(double& endParam) const override;
  OdResult getStartPoint(OdGePoint3d& startPoint) const override;
  OdResult getEndPoint(OdGePoint3d& endPoint) const override;
  OdResult getPointAtParam(double param, OdGePoint3d& point) const override;
  // As the ray, accepting points on either side of the base point.
  OdResult getParamAtPoint(const OdGePoint3d& point, double& param) const override;
  OdResult getDistAtParam(double param, double& dist) const override;
  OdResult getParamAtDist(double dist, double& param) const override;
  using OdDbCurve::getFirstDeriv;
  using OdDbCurve::getSecondDeriv;
  OdResult getFirstDeriv(double param, OdGeVector3d& firstDeriv) const override;
  OdResult getSecondDeriv(double param, OdGeVector3d& secondDeriv) const override;
  OdResult getArea(double& area) const override;

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbXline(OdDbObjectImpl* impl) noexcept : OdDbCurve(impl) {}

  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override;
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;
};
using OdDbXlinePtr = OdSmartPtr<OdDbXline>;
