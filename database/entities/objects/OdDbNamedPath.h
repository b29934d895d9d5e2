#pragma once
// Named paths of scene animation: OdDbCurvePath ("AcDbCurvePath") follows a curve entity of the
// drawing, OdDbPointPath ("AcDbPointPath") is a single point. Both are filed with format version
// 1 (another version makes the object a proxy) and give their geometry as a new curve.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"

class OdGeCurve3d;

class OdDbNamedPath : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbNamedPath)

public:
  // A new curve the caller owns; eNotApplicable when the path has none.
  virtual OdResult getGeometry(OdGeCurve3d*& curve) const = 0;

  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

protected:
  explicit OdDbNamedPath(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbNamedPathPtr = OdSmartPtr<OdDbNamedPath>;

class OdDbCurvePath : public OdDbNamedPath {
  OD_DB_DECLARE_CLASS(OdDbCurvePath)

public:
  // eMakeMeProxy for a format version other than 1.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // As the motion path's; the last group 340 wins.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // The line, arc, circle, ellipse, polyline (lightweight, 2D, 3D; closed ones end at their
  // first point again) or spline as a geometry curve; eNotApplicable for another entity, a
  // curve that does not open or a polyline without vertices.
  OdResult getGeometry(OdGeCurve3d*& curve) const override;

  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

protected:
  explicit OdDbCurvePath(OdDbObjectImpl* impl) noexcept : OdDbNamedPath(impl) {}
};
using OdDbCurvePathPtr = OdSmartPtr<OdDbCurvePath>;

class OdDbPointPath : public OdDbNamedPath {
  OD_DB_DECLARE_CLASS(OdDbPointPath)

public:
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // As the motion path's; the last group 10 wins.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // A segment from the point to itself.
  OdResult getGeometry(OdGeCurve3d*& curve) const override;

  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

protected:
  explicit OdDbPointPath(OdDbObjectImpl* impl) noexcept : OdDbNamedPath(impl) {}
};
using OdDbPointPathPtr = OdSmartPtr<OdDbPointPath>;
