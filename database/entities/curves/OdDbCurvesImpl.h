#pragma once
// Implementations of the curve entities.

#include "database/entities/base/OdDbEntityImpl.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"

class OdDbArc;
class OdDbCircle;
class OdDbEllipse;
class OdDbLine;

// Radius 0 and centre at the origin at construction.
class OdDbCircleImpl : public OdDbCurveImpl, public OdDb2dEntityImpl {
public:
  static OdDbCircleImpl* getImpl(const OdDbCircle* circle);

  double thickness() const override { return m_thickness; }
  void setThickness(double thickness) override { m_thickness = thickness; }
  // 137 (nothing changed) unless the matrix maps the OCS axes to perpendicular vectors of one
  // length; else the planar base transform, the centre as a point, the radius scaled.
  OdResult transformBy(const OdGeMatrix3d& transform) override;

  // The centre in the OCS of the normal.
  OdGePoint3d ocsCenter() const;
  // centre + radius·(cos a, sin a, 0) taken from the OCS to world coordinates.
  OdGePoint3d pointAtAngle(double angle) const;

  double m_radius = 0.0;
  OdGePoint3d m_center; // world coordinates
};

class OdDbArcImpl : public OdDbCircleImpl {
public:
  static OdDbArcImpl* getImpl(const OdDbArc* arc);

  // The circle's transform; the angles follow the end points, swapped by a mirror.
  OdResult transformBy(const OdGeMatrix3d& transform) override;
  double endParam() const;

  double m_startAngle = 0.0;
  double m_endAngle = 0.0;
};

// Both points at the origin at construction; world coordinates whatever the normal.
class OdDbLineImpl : public OdDbCurveImpl, public OdDb2dEntityImpl {
public:
  static OdDbLineImpl* getImpl(const OdDbLine* line);

  double thickness() const override { return m_thickness; }
  void setThickness(double thickness) override { m_thickness = thickness; }

  OdGePoint3d m_startPoint;
  OdGePoint3d m_endPoint;
};

// The unit circle of the geometry library at construction.
class OdDbEllipseImpl : public OdDbCurveImpl, public OdGeEllipArc3d {
public:
  static OdDbEllipseImpl* getImpl(const OdDbEllipse* ellipse);

  // The common conversion; up to release 12 the ellipse's exploded geometry takes its place.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;

  double radiusRatio() const;
  // Sets the arc from file data (centre, major axis vector, normal, ratio, parameters), with
  // the ratio refused without an audit info and the normal made perpendicular under one.
  void setFromFileData(OdDbEllipse* ellipse, const OdGePoint3d& center,
                       const OdGeVector3d& majorAxis, const OdGeVector3d& normal, double ratio,
                       double startParam, double endParam, OdAuditInfo* auditInfo);
  // The major axis vector, normal and ratio to file: those of the file data read last while the
  // arc still has the axes and radii they made (the split into unit axes and radii, and the
  // normal taken from the axes, may round), else the arc's own.
  void filedAxes(OdGeVector3d& majorAxis, OdGeVector3d& normal, double& ratio) const;
  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override;

private:
  struct FiledAxes {
    OdGeVector3d majorAxisVector;
    OdGeVector3d normal;
    double ratio = 1.0;
    // What the arc held after they were set.
    OdGeVector3d majorAxis;
    OdGeVector3d minorAxis;
    double majorRadius = 0.0;
    double minorRadius = 0.0;
  };
  FiledAxes m_filed;
  bool m_hasFiledAxes = false;
};
class OdDbSpline;

// The spline's data; the curve part is the NURBS curve of the geometry library. Fit data through
// (0, 0, 0) and (1, 0, 0) with both tangents (1, 0, 0) at construction.
class OdDbSplineImpl : public OdDbCurveImpl, public OdGeNurbCurve3d {
public:
  // Planarity flags: kPlanar alone planar, kRecompute alone to be recomputed, both linear.
  enum : OdUInt8 { kPlanar = 0x02, kRecompute = 0x04, kLinear = kPlanar | kRecompute };

  OdDbSplineImpl();
  static OdDbSplineImpl* getImpl(const OdDbSpline* spline);

  // After every change of the geometry.
  void invalidatePlanarity() { m_planarity = OdUInt8((m_planarity & ~kPlanar) | kRecompute); }
  // Recomputes the planarity flags and the normal when they are marked for it.
  void updatePlanarity();
  bool isLinear() const { return (m_planarity & kLinear) == kLinear; }
  // The first and last fit points (or control points) closer than 1e-6; OdError 147 with
  // neither.
  bool closedTest() const;
  // The curve's degree; 3 for a curve without a definition.
  int curveDegree() const;
  // The spline's own DWG fields (after the curve's). Reading throws OdError on bad data.
  void writeDwg(OdDbDwgFiler* filer) const;
  void readDwg(OdDbDwgFiler* filer);

  // Knots not decreasing and control points apart; else one error, erased in fix mode.
  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override;
  // "ACAD_SPLINE_DATA" (and "ACAD_SPLINE_DATA2") for DWG saves up to AC1024.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // The flags and parameterisation back from that extended data, which is then removed.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;

  OdUInt8 m_planarity = kPlanar;
  OdInt32 m_splineFlags = 0;
  OdInt32 m_knotParameterization = 0;
  double m_controlPtTol = 1e-10;
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
};

class OdDbHelix;

// The helix's parameters after the spline data.
class OdDbHelixImpl : public OdDbSplineImpl {
public:
  enum : OdUInt8 { kCounterClockwise = 0x01, kParamsLoaded = 0x02 };

  static OdDbHelixImpl* getImpl(const OdDbHelix* helix);

  // The entity's own preparation; for DXF of file-version codes 17 to 21 the helix hands its
  // identity to a plain spline.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // The spline from the parameters, only once they were read from a file. Skipped when there is
  // nothing to interpolate (no turns, or fewer than two fit points). 308 for a turn count out of
  // range.
  void rebuildCurve();
  // The fit points and the two unit end tangents of the rebuilt spline; false when skipped.
  bool fitData(OdGePoint3dArray& points, OdGeVector3d& startTangent,
               OdGeVector3d& endTangent) const;
  // The helix's own DWG fields (after the spline's): releases, points, axis, radius, turns,
  // height, sense and option.
  void writeDwg(OdDbDwgFiler* filer) const;
  void readDwg(OdDbDwgFiler* filer);

  bool counterClockwise() const { return (m_helixFlags & kCounterClockwise) != 0; }
  void setCounterClockwise(bool on) {
    m_helixFlags =
        OdUInt8(on ? (m_helixFlags | kCounterClockwise) : (m_helixFlags & ~kCounterClockwise));
  }
  bool paramsLoaded() const { return (m_helixFlags & kParamsLoaded) != 0; }
  void setParamsLoaded() { m_helixFlags |= kParamsLoaded; }

  OdInt32 m_majorRelease = 27;
  OdInt32 m_maintenanceRelease = 1;
  OdGePoint3d m_axisBasePoint;
  OdGePoint3d m_startPoint;
  OdGeVector3d m_axisVector = OdGeVector3d::kZAxis;
  double m_endRadius = 1.0;
  double m_turns = 1.0;
  double m_turnHeight = 1.0;
  OdUInt8 m_helixOption = 0;
  OdUInt8 m_helixFlags = kCounterClockwise;
};

// Base point at the origin, unit direction along Z. The ray's and the construction line's data
// and the operations they share.
class OdDbRayImpl : public OdDbCurveImpl {
public:
  static OdDbRayImpl* getImpl(const OdDbEntity* rayOrXline);

  // The common conversion; up to release 12 the ray's (or xline's) exploded geometry takes its
  // place.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;

  // The parameter of the point (see OdDbRay::getParamAtPoint); `bothSides` accepts points
  // behind the base point.
  OdResult paramAtPoint(const OdGePoint3d& point, double& param, bool bothSides) const;
  // The base point as a point, the direction as a vector normalised again; always eOk.
  OdResult transformBy(const OdGeMatrix3d& transform);
  void getPlane(OdGePlane& plane, OdInt32& planarity) const;
  void writeDwgFields(OdDbDwgFiler* filer) const;
  void readDwgFields(OdDbDwgFiler* filer);
  // The groups after the common ones, under the subclass marker.
  void writeDxfFields(OdDbDxfFiler* filer, const OdChar* marker) const;
  // `others` hands groups other than 10 and 11 to the common group reader; else they are
  // skipped.
  void readDxfFields(OdDbEntity* entity, OdDbDxfFiler* filer, const OdChar* marker, bool others);

  OdGePoint3d m_basePoint;
  OdGeVector3d m_unitDir = OdGeVector3d::kZAxis;
};

// A construction line keeps the data of a ray.
OD_DB_DECLARE_LEAST_IMPL(OdDbXlineImpl, OdDbRayImpl)
